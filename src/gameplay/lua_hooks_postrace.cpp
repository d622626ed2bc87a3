// The script hooks that leave a race and open the screen that follows it.
#include "base/message.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "ai/iracer.h"
#include "gameplay/lua_hooks.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "hud/photo_finish_screen.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "speech/sound_ai.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"

namespace
{
// Metres per second in one km/h, 1 / 3.6: 100 km/h becomes about 27.78 m/s.
constexpr float kKmhToMps = 0.27778f;
constexpr int kWayloomPursuitWon = 14;
constexpr int kWayloomPursuitLost = 15;

// The card's push takes no pause: its slow motion runs on the street, slowed by the camera, and
// the card pauses the simulation itself when that ends, without the in-game backdrop under it.
// The pop that takes the card down lifts that one request.
void PushPhotoFinish(int arg)
{
    if (cFEng::mInstance == nullptr)
        return;
    // Only the first player's joyport is used; port 0 stands in when there is no front end
    // database.
    const int port = FEDatabase != nullptr ? FEDatabase->PlayerJoyports[0] : 0;
    cFEng::mInstance->QueuePackagePush("InGamePhotoMaster.fng", arg, FEngMapJoyportToJoyParam(port), true);
}

void ControlMusicPath(int pathEvent)
{
    // With no sound object, or while music is inactive, the path event is dropped and not kept for
    // later.
    SoundAI *sound = SoundAI::Get();
    if (sound == nullptr || !sound->IsMusicActive())
        return;
    MControlWayloom music(false, pathEvent, 0, 0);
    music.SetPort(UCrc32("Event"));
    music.Deliver();
}
} // namespace

// Stops the race without finalising its statistics. A caller that needs results has to finalise
// them first, as Game_EnterPostRaceFlow does.
void Game_AbandonRace()
{
    if (!GRaceStatus::Exists())
        return;
    GRaceStatus *status = GRaceStatus::Get();
    status->StopMasterTimer();
    status->SetNextCheckpointPos(nullptr);
    status->ClearCheckpoints();
    if (status->GetRaceContext() == GRace::kRaceContext_Career && GManager::Exists())
    {
        GManager::Get()->UnspawnAllCharacters();
        GManager::Get()->ClearStockCars();
    }
    for (unsigned int i = 0; i < status->GetRacerCount(); ++i)
    {
        // A racer's car may be gone while its record stays, so a null simable is passed over.
        ISimable *simable = status->GetRacerInfo(i)->GetSimable();
        IRacer *racer = nullptr;
        if (simable != nullptr && simable->QueryInterface(&racer))
            racer->QuitRace();
    }
}

void Game_EnterPostRaceFlow()
{
    GRaceStatus *status = GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
    // The figures are finalised while the master timer and the racers are still as the race left
    // them; Game_AbandonRace then stops both.
    if (status != nullptr)
        status->FinalizeRaceStats();
    Game_AbandonRace();
    GRaceParameters *race = status != nullptr ? status->GetRaceParameters() : nullptr;
    if (status != nullptr && status->GetRaceContext() == GRace::kRaceContext_Career && race != nullptr &&
        race->GetNoPostRaceScreen())
    {
        // A career race that wants no screen reports itself ready for the outro and is marked
        // complete here, since FE_ShowPostRaceScreen is never reached.
        MFlowReadyForOutro().Post(UCrc32("Gameplay"));
        GRaceSaveInfo *score = GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetScoreInfo(race->GetEventHash()) : nullptr;
        // The flag is added with OR, so whatever else the score entry has recorded stays.
        if (score != nullptr)
            score->mFlags |= GRaceDatabase::kCompleted_ContextCareer;
        return;
    }
    FE_ShowPostRaceScreen(true);
}

void FE_ShowWinningPostRaceScreen()
{
    FE_ShowPostRaceScreen(true);
}

void FE_ShowLosingPostRaceScreen()
{
    FE_ShowPostRaceScreen(false);
}

// No online screen is ever shown.
bool FE_ShowOnlinePostRaceScreen()
{
    return false;
}

void FE_ShowPostRaceScreen(bool won)
{
    if (!GRaceStatus::Exists())
        return;
    GRaceStatus *status = GRaceStatus::Get();
    // Reached through Game_EnterPostRaceFlow, this is the second finalising of the same race.
    status->FinalizeRaceStats();
    if (FE_ShowOnlinePostRaceScreen())
        return;
    GRaceParameters *race = status->GetRaceParameters();
    // Pursuit races are settled before the play mode is looked at, so they get their music and
    // event in any mode, and never the photo card.
    if (race != nullptr && race->GetIsPursuitRace())
    {
        ControlMusicPath(won ? kWayloomPursuitWon : kWayloomPursuitLost);
        if (won)
            new EShowMilestones(0);
        else
            new EPause(0, 1, 0);
        return;
    }
    if (status->GetPlayMode() != GRaceStatus::kPlayMode_Racing)
        return;
    // The photo card is for a win outside split screen. A loss, or any split-screen result, goes
    // straight to the results event.
    if (won && Sim::GetUserMode() != Sim::USER_SPLIT_SCREEN)
    {
        PhotoFinishScreen::mActive = 1;
        PushPhotoFinish(0);
    }
    else
        new EShowResults(0, false);
}

void FE_ShowSpeedTrapScreen(float speedKmh, int bounty)
{
    PhotoFinishScreen::mActive = 1;
    // The card's speed is kept in m/s: a pass at 180 km/h is stored as about 50.
    PhotoFinishScreen::mSpeedtrapSpeed = speedKmh * kKmhToMps;
    PhotoFinishScreen::mSpeedtrapBounty = bounty;
    // The same card as for a won race, pushed with argument 2 where the win passes 0.
    PushPhotoFinish(2);
}

void Game_ShowRaceOverSummary()
{
    if (Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN)
        return;
    if (IPlayer *player = IPlayer::First(PLAYER_LOCAL))
        new EShowRaceOverMessage(player);
}

void Game_HideRaceOverSummary() {}
