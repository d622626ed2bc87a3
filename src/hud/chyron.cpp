/*
 * Brings up the music caption in two stages. SummonChyron keeps the texts, replaces the package
 * and stamps the new screen's timer; the screen then checks that timer whenever a message reaches
 * it and calls Start once it is due. Start measures the texts to choose the size, then queues the
 * size, position and layout messages. The texts and the screen's memory block are shared by
 * successive captions, so the old screen has to be gone before a new one is built.
 */
#include "hud/chyron.h"

#include "base/bstring.h"
#include "base/memory_pool.h"
#include "camera/ice_manager.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "hud/in_game_screen_creators.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "ui/fe_hash.h"
#include "ui/fe_package_manager.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_font.h"

#include <algorithm>
#include <new>

namespace
{
ChyronTexts gChyronTexts;
// The one caption screen's memory, reserved once.
void *ChyronScreenPtr = nullptr;

// Taking the array by reference makes sizeof give its 64 bytes rather than the size of a pointer.
void Keep(char (&to)[ChyronTexts::kMaxText], const char *text)
{
    bSafeStrCpy(to, text, static_cast<int>(sizeof(to)));
}

bool InFrontEnd()
{
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_IN_FRONTEND;
}

// The width of the text in its string's own font; 0 without the string or its font.
float TextWidth(const char *package, uint32_t stringHash, const char *text)
{
    const FEString *string = FEngFindString(package, stringHash);
    const FEngFont *font = string != nullptr ? FindFont(static_cast<unsigned int>(string->Handle)) : nullptr;
    if (font == nullptr)
        return 0.0f;
    uint16_t wide[256];
    bStrNCpy(wide, text, 255);
    // Ends the text even if the copy filled all 255 places.
    wide[255] = 0;
    return font->GetTextWidth(wide, string->Format);
}

// Each text shown as it stands, never as a format.
void ShowText(const char *package, uint32_t stringHash, const char *text)
{
    if (FEString *string = FEngFindString(package, stringHash))
        FEngSetPrintedText(string, text);
}

// In the game the caption moves aside while a D-day race's auto-save shows.
bool AutoSavingDDayRace()
{
    // A save that is only requested counts too, so the caption is already out of the way when it
    // begins.
    const MemoryCard *card = MemoryCard::s_pThis;
    if (card == nullptr || !(card->m_bInAutoSave || card->m_bAutoSaveRequested) || !GRaceStatus::Exists())
        return false;
    const GRaceParameters *race = GRaceStatus::Get()->GetRaceParameters();
    return race != nullptr && race->GetIsDDayRace();
}

bool WideScreen()
{
    return FEDatabase != nullptr && FEDatabase->GetUserProfile(0)->GetOptions()->TheVideoSettings.WideScreen;
}

void Queue(const char *name, const char *package)
{
    cFEng::mInstance->QueuePackageMessage(FEHashUpper(name), package, nullptr);
}
} // namespace

void DismissChyron()
{
    if (cFEng::mInstance != nullptr && cFEng::mInstance->IsPackagePushed(kChyronPackage))
        cFEng::mInstance->PopNoControlPackage(kChyronPackage);
}

void SummonChyron(const char *song, const char *artist, const char *album)
{
    // This comes before the texts are kept, so a song summoned while the editor is on is not
    // remembered either.
    if (TheICEManager.nState > 0)
        return;
    // Keeping the texts does not need the front-end engine, so a later summon with null texts can
    // still show them.
    if (song != nullptr && artist != nullptr && album != nullptr)
    {
        Keep(gChyronTexts.Song, song);
        Keep(gChyronTexts.Artist, artist);
        Keep(gChyronTexts.Album, album);
    }
    if (cFEng::mInstance == nullptr)
        return;
    DismissChyron();
    // Asked again after the dismissal: if the package still counts as pushed, no second push is
    // made and the screen found below just gets a new start time.
    if (!cFEng::mInstance->IsPackagePushed(kChyronPackage))
        cFEng::mInstance->PushNoControlPackage(kChyronPackage, FE_PACKAGE_PRIORITY_CLOSEST);
    if (Chyron *screen = static_cast<Chyron *>(FEngFindScreen(kChyronPackage)))
    {
        // A real time of 0 would read as unset and the caption would never start.
        const int now = RealTimer.GetPackedTime();
        screen->mDelayTimer.SetPackedTime(now != 0 && now != 0x7FFFFFFF ? now : 1);
    }
}

const ChyronTexts &GetChyronTexts()
{
    return gChyronTexts;
}

void InitChyron()
{
    if (ChyronScreenPtr == nullptr)
        ChyronScreenPtr = bMalloc(static_cast<int>(sizeof(Chyron)), 0);
}

MenuScreen *CreateChyronScreen(ScreenConstructorData *sd)
{
    // Reserves the block here if start-up did not; otherwise the call does nothing. The screen is
    // built in place, over the previous caption's memory.
    InitChyron();
    return ChyronScreenPtr != nullptr ? new (ChyronScreenPtr) Chyron(sd) : nullptr;
}

// The limits are inclusive: a width of 185 is small, 185.5 and 250 are medium, 251 is large.
const char *Chyron::SizeMessage(float widest)
{
    if (widest <= kSmallWidth)
        return "MELVIX_SML";
    return widest <= kMediumWidth ? "MELVIX_MED" : "MELVIX_LARGE";
}

// What the message says does not matter: each one is just an occasion to look at the timer. The
// front end starts at the first message after the summon, the game at the first one after the
// delay has passed.
void Chyron::NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t)
{
    if (!IsWaiting())
        return;
    if (InFrontEnd() || (RealTimer - mDelayTimer).GetSeconds() >= kInGameDelay)
        Start();
}

void Chyron::Start()
{
    // Unsetting the timer ends the waiting state, so later messages do not start the caption
    // again.
    mDelayTimer.SetPackedTime(0);
    if (cFEng::mInstance == nullptr)
        return;
    const char *package = GetPackageName();
    const ChyronTexts &t = gChyronTexts;
    float widest = TextWidth(package, kTrackTitle, t.Song);
    widest = std::max(widest, TextWidth(package, kArtistName, t.Artist));
    widest = std::max(widest, TextWidth(package, kAlbumTitle, t.Album));
    // One size serves all three lines, so the widest decides.
    Queue(SizeMessage(widest), package);
    ShowText(package, kTrackTitle, t.Song);
    ShowText(package, kArtistName, t.Artist);
    ShowText(package, kAlbumTitle, t.Album);
    const bool frontEnd = InFrontEnd();
    // The front end's position takes precedence; the auto-save is only looked at in the game.
    Queue(frontEnd ? "MELVIX_POS_2" : AutoSavingDDayRace() ? "MELVIX_POS_3" : "MELVIX_POS_1", package);
    const char *layout = frontEnd ? (WideScreen() ? "WIDESCREEN_MODE" : "NORMAL_MODE")
                                  : (WideScreen() ? "WIDESCREEN_MODEHUD" : "NORMAL_MODEHUD");
    // This message names no package, whereas the size and position are addressed to the caption's
    // own.
    cFEng::mInstance->QueuePackageMessage(FEHashUpper(layout), nullptr, nullptr);
}
