// A profile save buffer as the memory card hands it back: loaded as given (the digest nearly
// always refuses it), then signed again over the mutated bytes and loaded into player 1's and
// player 2's profiles, so that the parser behind the digest is reached. A refused buffer must leave both profiles,
// the unlock table and the marker inventory as they were; an accepted one must save again and
// load back to the same bytes. Each input starts from the same profiles.
#include "data/md5.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/save_buffer.h"
#include "profile_save_setup.h"

#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "profile_save", what);
}

cFrontendDatabase *sDatabase = nullptr;
std::vector<unsigned char> sBaseline[2];

// A player's profile as its own save image without the digest (profile 0's with the unlocks and
// markers); the digest is left out, as it is the target's time.
std::vector<unsigned char> Image(int player)
{
    std::vector<unsigned char> image(ProfileSave::kDigestOffset);
    sDatabase->GetUserProfile(player)->SaveToBuffer(image.data(), ProfileSave::kDigestOffset);
    return image;
}

void LoadOne(unsigned char *buffer, int size, int player, bool bothImages)
{
    const std::vector<unsigned char> before = Image(player);
    const std::vector<unsigned char> other = bothImages ? Image(1 - player) : std::vector<unsigned char>();
    if (!sDatabase->LoadUserProfileFromBuffer(buffer, size, player))
    {
        Check(Image(player) == before, "a refused buffer changed the profile");
        if (bothImages)
            Check(Image(1 - player) == other, "a refused buffer changed the other profile");
        return;
    }
    if (player == 0)
    {
        std::vector<unsigned char> saved(ProfileSave::kBufferSize);
        sDatabase->SaveUserProfileToBuffer(saved.data(), ProfileSave::kBufferSize);
        Check(sDatabase->LoadUserProfileFromBuffer(saved.data(), ProfileSave::kBufferSize, 0),
              "its own save did not load");
        Check(Image(0) == std::vector<unsigned char>(saved.begin(), saved.begin() + ProfileSave::kDigestOffset),
              "a save loaded and saved again came out otherwise");
    }
    // Player 2's load also hands its controls to profile 0: both go back.
    for (int p = 0; p <= player; ++p)
        Check(sDatabase->LoadUserProfileFromBuffer(sBaseline[p].data(), ProfileSave::kBufferSize, p),
              "the baseline did not load again");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    sDatabase = new cFrontendDatabase;
    FEDatabase = sDatabase;
    sDatabase->CreateMultiplayerProfile(1);
    sDatabase->iDefaultStableHash = fuzz::kProfileSaveStableHash;
    for (int p = 0; p < 2; ++p)
    {
        sBaseline[p].resize(ProfileSave::kBufferSize);
        sDatabase->GetUserProfile(p)->SaveToBuffer(sBaseline[p].data(), ProfileSave::kBufferSize);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 17)
        return 0;
    fuzz::GameBuffer buffer(data, size);
    const int length = static_cast<int>(buffer.Size());
    LoadOne(buffer.Data(), length, 0, false);
    if (length != ProfileSave::kBufferSize)
        return 0;
    MD5 digest;
    digest.Update(buffer.Data() + ProfileSave::kHeaderSize, ProfileSave::kDigestOffset - ProfileSave::kHeaderSize);
    memcpy(buffer.Data() + ProfileSave::kDigestOffset, digest.GetRaw(), ProfileSave::kDigestSize);
    for (int player = 0; player < 2; ++player)
        LoadOne(buffer.Data(), length, player, true);
    return 0;
}
