#include "hud/chyron.h"

#include "base/bstring.h"

namespace
{
ChyronTexts gChyronTexts;

void Keep(char (&to)[ChyronTexts::kMaxText], const char *text)
{
    bSafeStrCpy(to, text, static_cast<int>(sizeof(to)));
}
} // namespace

void SummonChyron(const char *song, const char *artist, const char *album)
{
    if (song != nullptr && artist != nullptr && album != nullptr)
    {
        Keep(gChyronTexts.Song, song);
        Keep(gChyronTexts.Artist, artist);
        Keep(gChyronTexts.Album, album);
    }
    if (cFEng::mInstance == nullptr)
        return;
    DismissChyron();
    cFEng::mInstance->PushNoControlPackage(kChyronPackage, FE_PACKAGE_PRIORITY_CLOSEST);
}

const ChyronTexts &GetChyronTexts()
{
    return gChyronTexts;
}
