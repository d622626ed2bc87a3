// The script hooks of career progression: race unlocks and bin progress, the one-time tutorials
// and the safehouse introduction, the special reward car, and the exits to the car lot and the
// safehouse garage.
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "gameplay/lua_hooks.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "gameplay/race_saves.h"
#include "hud/ihud.h"
#include "main/config_item.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "track/time_of_day.h"
#include "ui/fe_manager.h"

namespace
{
// The preset of the special reward car, found by its name's hash.
const char *const kSpecialRewardCarPreset = "E3_DEMO_CAR";

// The race of an activity instance, or null for nil, a non-activity or an activity that is no race.
GRaceParameters *RaceOf(GRuntimeInstance *instance)
{
    if (instance == nullptr || instance->GetType() != kGameplayObjType_Activity || GRaceDatabase::mObj == nullptr)
        return nullptr;
    return GRaceDatabase::mObj->GetRaceFromActivity(static_cast<GActivity *>(instance));
}

bool RaceHasFlags(GRuntimeInstance *instance, uint32_t flags)
{
    GRaceParameters *race = RaceOf(instance);
    return race != nullptr && GRaceDatabase::mObj->CheckRaceScoreFlags(race->GetEventHash(), flags);
}

CareerSettings *Career(int settingsIndex)
{
    if (FEDatabase == nullptr || settingsIndex < 0 || settingsIndex > 1)
        return nullptr;
    return &FEDatabase->GetUserProfile(settingsIndex)->TheCareerSettings;
}

// The career of the first local player's profile, or null without one.
CareerSettings *FirstLocalCareer()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? Career(player->GetSettingsIndex()) : nullptr;
}

// The tutorial movie of the race type, once per profile: the flag is set as it is chosen.
const char *TutorialMovie(CareerSettings &career, GRace::Type type)
{
    struct Tutorial
    {
        GRace::Type type;
        unsigned int flag;
        const char *movie;
    };
    static const Tutorial kTutorials[] = {
        {GRace::kRaceType_Drag, CS_TUTORIAL_DRAG, "drag_tutorial"},
        {GRace::kRaceType_Tollbooth, CS_TUTORIAL_TOLLBOOTH, "tollbooth_tutorial"},
        {GRace::kRaceType_SpeedTrap, CS_TUTORIAL_SPEEDTRAP, "speedtrap_tutorial"},
    };
    for (const Tutorial &tutorial : kTutorials)
    {
        if (tutorial.type != type || (career.SpecialFlags & tutorial.flag) != 0)
            continue;
        career.SpecialFlags |= tutorial.flag;
        return tutorial.movie;
    }
    return nullptr;
}

GRaceBin *Bin(int binIndex)
{
    return GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetBinNumber(binIndex) : nullptr;
}
} // namespace

void Game_UnlockRace(GRuntimeInstance *activityInstance)
{
    GRaceParameters *race = RaceOf(activityInstance);
    GRaceSaveInfo *score = race != nullptr ? GRaceDatabase::mObj->GetScoreInfo(race->GetEventHash()) : nullptr;
    if (score == nullptr)
        return;
    if (!race->GetNeverInQuickRace())
        score->mFlags |= GRaceDatabase::kUnlocked_QuickRace;
    score->mFlags |= GRaceDatabase::kUnlocked_Career;
    if (IPlayer *player = IPlayer::First(PLAYER_LOCAL))
        if (IHud *hud = player->GetHud())
            hud->RefreshMiniMapItems();
    if (GManager::Exists())
        GManager::Get()->RefreshEngageTriggerIcons();
}

bool Game_IsRaceUnlocked(GRuntimeInstance *activityInstance)
{
    return RaceHasFlags(activityInstance, GRaceDatabase::kUnlocked_Career);
}

bool Game_IsRaceCompleted(GRuntimeInstance *activityInstance)
{
    return RaceHasFlags(activityInstance, GRaceDatabase::kCompleted_ContextCareer);
}

int Bin_GetNumChallengesPassed(int binIndex)
{
    const GRaceBin *bin = Bin(binIndex);
    return bin != nullptr ? static_cast<int>(bin->GetCompletedChallenges()) : 0;
}

int Bin_GetNumRacesWon(int binIndex)
{
    const GRaceBin *bin = Bin(binIndex);
    return bin != nullptr ? static_cast<int>(bin->GetAwardedRaceWins()) : 0;
}

bool Game_SkipCareerIntro()
{
    if (SkipFE || SkipCareerIntro == 1)
        return true;
    const CareerSettings *career = FirstLocalCareer();
    return career == nullptr || (career->SpecialFlags & CS_INTRO_DONE) != 0;
}

void Game_SetHasRapSheet()
{
    if (CareerSettings *career = Career(0))
        career->SpecialFlags |= CS_HAS_RAP_SHEET;
}

void Game_PlayTutorial()
{
    const char *movie = nullptr;
    const GRaceStatus *status = GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
    CareerSettings *career = FirstLocalCareer();
    if (status != nullptr && !SkipFE && status->GetRaceContext() == GRace::kRaceContext_Career && career != nullptr)
        if (const GRaceParameters *race = status->GetRaceParameters())
            movie = TutorialMovie(*career, race->GetRaceType());
    if (movie != nullptr)
        new EPlayRaceMovie(movie);
    else
        // A script waiting for the movie goes on.
        MNotifyMovieFinished().Post(UCrc32("Gameplay"));
}

void Game_DoSafeHouseIntro(GRuntimeInstance *respawnMarker)
{
    if (respawnMarker != nullptr && GManager::Exists())
    {
        const uint32_t key = respawnMarker->GetCollection();
        GManager *manager = GManager::Get();
        manager->SetStartingFreeRoamFromSafeHouse(true);
        manager->SetFreeRoamFromSafeHouseStartMarker(key);
        manager->SetFreeRoamStartMarker(key);
    }
    if (CareerSettings *career = Career(0))
        career->CurrentBin = 16;
    FEAnyMovieScreen::PlaySafehouseIntroMovie();
    SetCurrentTimeOfDay(0.0f);
    new EQuitToFE(GARAGETYPE_CAREER_SAFEHOUSE, FEAnyMovieScreen::GetFEngPackageName());
}

// Awards the special reward car once. The award sets CS_BEEN_AWARDED_EPIC_CAR itself, so a second
// call awards nothing: left to the scripts, the car would be given twice.
bool Game_DoSpecialSetup(GRuntimeInstance *race)
{
    const GRaceParameters *parms = RaceOf(race);
    CareerSettings *career = Career(0);
    if (parms == nullptr || !parms->GetIsEpicPursuitRace() || career == nullptr ||
        (career->SpecialFlags & CS_BEEN_AWARDED_EPIC_CAR) != 0)
        return false;
    FEPlayerCarDB &stable = FEDatabase->GetUserProfile(0)->PlayersCarStable;
    const FECarRecord *car = stable.AwardRivalCar(bStringHash(kSpecialRewardCarPreset));
    if (car == nullptr)
        return false;
    career->CurrentCar = stable.GetHandle(car);
    career->SetHasBeenAwardedEpicCar();
    return true;
}

void Game_JumpToCarLot()
{
    SetCurrentTimeOfDay(0.0f);
    new EQuitToFE(GARAGETYPE_CAR_LOT, "Car_Select.fng");
}

void Game_JumpToSafeHouse()
{
    new EQuitToFE(GARAGETYPE_CAREER_SAFEHOUSE, "MainMenu_Sub.fng");
}

void Game_IntroduceRival() {}
void Game_DoSpecialFinalization(GRuntimeInstance *) {}
