/*
 * Runs the story flow as a state machine on mStage. Next moves one stage on and either opens that
 * stage's screen or movie, or calls itself at once when the stage has nothing to show. The
 * career's current bin decides which stages are skipped and which movie plays. The last stage
 * resets mStage and opens the reputation sheet, which waits for FadeScreenOff if the fade screen
 * is still on.
 */
#include "menus/rep_sheet_rival_flow.h"

#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "hud/fade_screen.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "ui/feng.h"
#include "ui/ui_startup.h"

#include <cstdio>

// Indexed by Stage, so the order must match that enum.
const char *const uiRepSheetRivalFlow::ScreenNames[8] = {
    "SafeHouseRivalChallenge.fng",
    "SafeHouseMarkers.fng",
    "SafeHouseRegionUnlock.fng",
    "MC_Main_GC.fng",
    "SafeHouseRivalBio.fng",
    "",
    "",
    "SafeHouseReputationOverview.fng",
};

namespace
{
void Switch(const char *package)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageSwitch(package, 0, 0, false);
}

void PlayMovie(const char *name)
{
    FEAnyMovieScreen::SetMovieName(name);
    Switch(FEAnyMovieScreen::GetFEngPackageName());
}

CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}
} // namespace

void uiRepSheetRivalFlow::Next()
{
    // Only the screens of stages up to free roam call on; anything later ends the flow.
    if (mStage >= IN_GAME_BLACKLIST)
    {
        mStage = -1;
        return;
    }
    ++mStage;
    CareerSettings *career = Career();
    // Without a database the bin is 0, which matches none of the special bins below.
    const int bin = career != nullptr ? career->GetCurrentBin() : 0;
    switch (mStage)
    {
        case CHALLENGE_SCREEN:
        case MARKER_SELECTION:
        case BIO_NEW_RIVAL:
            Switch(ScreenNames[mStage]);
            break;
        case REGION_UNLOCK:
            // Bins 8 and 12 show the unlock screen. For any other, say bin 10, the nested call
            // goes from stage 2 to 3 straight away, so the caller never sees a blank stage.
            if (bin == 8 || bin == 12)
                Switch(ScreenNames[REGION_UNLOCK]);
            else
                Next();
            break;
        case SAVE_FLOW:
            // With no memory card, or no autosave due, the flow goes straight to the new rival's
            // biography.
            if (MemoryCard *card = GetMemcard(); card != nullptr && card->ShouldDoAutoSave(false))
                MemcardEnter(nullptr, ScreenNames[BIO_NEW_RIVAL], MCE_RivalFlow | MCO_AutoSave | MCF_Switch, nullptr,
                             nullptr, 0, 0);
            else
                Next();
            break;
        case BIO_MOVIE:
        {
            char name[64];
            // Padded to two digits: bin 9 plays blacklist_09.
            std::snprintf(name, sizeof(name), "blacklist_%02d", bin);
            PlayMovie(name);
            break;
        }
        case BACK_TO_FREE_ROAM:
            // Bin 15 does not start free roam from here: the game mode changes from post-rival to
            // career, the queued pop comes before the push of the overview, and the flow ends.
            if (bin == 15)
            {
                if (FEDatabase != nullptr)
                {
                    FEDatabase->ClearGameMode(eFE_GAME_MODE_POST_RIVAL);
                    FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
                }
                CarViewer::ShowAllCars();
                if (career != nullptr)
                    career->SetHasDoneCareerIntro();
                if (cFEng *feng = cFEng::Get())
                {
                    feng->QueuePackagePop(-1);
                    feng->QueuePackagePush(ScreenNames[IN_GAME_BLACKLIST], 0, 0, false);
                }
                mStage = -1;
            }
            else if (career != nullptr && !career->HasRapSheet() && bin == 13)
            {
                // Once per career: the rap-sheet story comes before free roam, whose stage its
                // end enters again.
                mStage = BIO_MOVIE;
                // Set before the movie starts, because stage 6 is entered again afterwards and
                // this branch must not be taken a second time.
                career->SetHasRapSheet();
                PlayMovie("storyfmv_rap30");
            }
            else
                RaceStarter::StartCareerFreeRoam(); // the stage stays: the free roam's loading screen ends it
            break;
        case IN_GAME_BLACKLIST:
            MFlowReadyForOutro().Post(UCrc32("Gameplay"));
            if (FEDatabase != nullptr)
                FEDatabase->ClearGameMode(eFE_GAME_MODE_POST_RIVAL);
            // The flow counts as ended even if the sheet still has to wait for the fade.
            mStage = -1;
            OpenInGameSheet();
            break;
        default:
            break;
    }
}

void uiRepSheetRivalFlow::OpenInGameSheet()
{
    if (FadeScreen::IsFadeScreenOn())
        mSheetAwaitsFade = true;
    else
        new ERaceSheetOn(0);
}

// Does nothing unless a sheet is waiting and the fade is really off. The flag is cleared first, so
// repeated calls open the sheet once.
void uiRepSheetRivalFlow::FadeScreenOff()
{
    if (!mSheetAwaitsFade || FadeScreen::IsFadeScreenOn())
        return;
    mSheetAwaitsFade = false;
    new ERaceSheetOn(0);
}
