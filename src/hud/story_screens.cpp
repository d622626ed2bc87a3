/*
 * Offers a career event and reports the answer, and shows a timed caption over a fade. The dialog
 * resolves its activity to a race in the constructor, fills in the race and score rows once, and
 * hands the race to a map streamer that later ticks animate. Accept, decline or back posts a
 * message to "Gameplay" and queues the package's pop. The caption screen is driven by ticks alone:
 * it watches the caption's scripts and, when the animation has ended, queues its own pop and posts
 * the done message.
 */
#include "hud/story_screens.h"

#include "base/message.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "gameplay/gruntime_instance.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "gameplay/race_saves.h"
#include "hud/in_game_screen_creators.h"
#include "main/timer.h"
#include "menus/ui_track_map_streamer.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"

namespace nsEngageEventDialog
{
namespace
{
constexpr float kMetresToKilometres = 0.001f;
constexpr float kMetresToMiles = 0.0006213728f;
constexpr float kMpsToKph = 3.6f;
constexpr float kMpsToMph = 2.23699f;
constexpr float kStoredSpeedScale = 100.0f; // score records keep hundredths of m/s

// Without a profile database the units fall back to miles and mph.
bool IsMetric()
{
    return FEDatabase != nullptr &&
           FEDatabase->GetUserProfile(0)->TheOptionsSettings.TheGameplaySettings.SpeedoUnits == 1;
}

// Never returns null, since the result goes straight into a "%s" argument; a missing string prints
// as nothing.
const char *Label(uint32_t hash)
{
    const char *text = GetLocalizedString(hash);
    return text ? text : "";
}

// The kinds whose score record holds a best time.
bool HasBestTime(GRace::Type type)
{
    switch (type)
    {
        case GRace::kRaceType_P2P:
        case GRace::kRaceType_Circuit:
        case GRace::kRaceType_Drag:
        case GRace::kRaceType_Knockout:
        case GRace::kRaceType_Tollbooth:
            return true;
        default:
            return false;
    }
}

// The record is scaled back to m/s before the unit is applied. A stored 5000 is 50 m/s, which
// prints as 180 km/h or 112 mph.
void PrintSpeed(const char *package, uint32_t string, uint16_t stored, bool metric)
{
    const float mps = static_cast<float>(stored) / kStoredSpeedScale;
    FEPrintf(package, static_cast<int>(string), "%$0.0f %s", metric ? mps * kMpsToKph : mps * kMpsToMph,
             Label(metric ? EngageEventDialog::kKph : EngageEventDialog::kMph));
}
} // namespace

EngageEventDialog::EngageEventDialog(ScreenConstructorData *sd)
    : MenuScreen(sd), mpRaceActivity(reinterpret_cast<GRuntimeInstance *>(sd->Arg))
{
    GRaceDatabase *races = GRaceDatabase::mObj;
    GRaceParameters *race = races != nullptr && mpRaceActivity != nullptr
                                ? races->GetRaceFromKey(mpRaceActivity->GetCollection())
                                : nullptr;
    if (race == nullptr)
    {
        // An activity that is no race has nothing to offer: close rather than show an empty event.
        mNoRace = true;
        // The pop is only queued, so the screen lives on for a while with MapStreamer still null.
        // mNoRace keeps a press in that time from posting an answer.
        Close();
        return;
    }
    const bool metric = IsMetric();
    ShowRace(*race, metric);
    ShowScores(*race, races->GetScoreInfo(race->GetEventHash()), metric);
    FEObject *map = FEngFindObject(GetPackageName(), kTrackMap);
    // The type is checked before the cast because the package lookup returns a plain FEObject; an
    // object of another kind gives a null TrackMap.
    TrackMap = map != nullptr && map->Type == FE_MultiImage ? static_cast<FEMultiImage *>(map) : nullptr;
    MapStreamer = new UITrackMapStreamer;
    MapStreamer->Init(race, TrackMap, 0, 0);
}

EngageEventDialog::~EngageEventDialog()
{
    delete MapStreamer;
}

void EngageEventDialog::ShowRace(GRaceParameters &race, bool metric)
{
    const char *package = GetPackageName();
    const GRace::Type type = race.GetRaceType();
    if (FEImage *icon = FEngFindImage(package, kRaceIcon))
        FEngSetTextureHash(icon, cFrontendDatabase::GetRaceIconHash(type));
    // The event name depends on the kind of race alone, while the track name below is looked up
    // for this particular race.
    FEngSetLanguageHash(package, kEventName, cFrontendDatabase::GetRaceNameHash(type));
    FEngSetLanguageHash(package, kTrackName, cFrontendDatabase::CalcLanguageHash("TRACKNAME_", &race));
    FEPrintf(package, static_cast<int>(kLaps), "%d", race.GetNumLaps());
    const float metres = race.GetRaceLengthMeters();
    FEPrintf(package, static_cast<int>(kDistance), "%$0.1f %s",
             metric ? metres * kMetresToKilometres : metres * kMetresToMiles, Label(metric ? kKilometres : kMiles));
    FEngSetLanguageHash(package, kPolice, race.GetCopsEnabled() ? kPoliceOn : kPoliceOff);
    FEPrintf(package, static_cast<int>(kCash), "%$0.0f", race.GetCashValue());
}

void EngageEventDialog::ShowScores(GRaceParameters &race, const GRaceSaveInfo *scores, bool metric)
{
    // A race never run has no record yet: it shows as zeros.
    GRaceSaveInfo none{};
    const GRaceSaveInfo &s = scores != nullptr ? *scores : none;
    const char *package = GetPackageName();
    if (HasBestTime(race.GetRaceType()))
    {
        Timer best;
        // The timer serves as a formatter here: it takes the stored best time and writes it into
        // the local buffer, which FEPrintf then prints.
        best.SetTime(s.mHighScores.mBestTime);
        char text[32];
        best.PrintToString(text, 0);
        FEPrintf(package, static_cast<int>(kBestTime), "%s", text);
    }
    else
        FEngSetLanguageHash(package, kBestTime, kNoBestTime);
    PrintSpeed(package, kAverageSpeed, s.mAverageSpeed, metric);
    PrintSpeed(package, kTopSpeed, s.mTopSpeed, metric);
}

void EngageEventDialog::NotifyTheGameAcceptEvent()
{
    MAcceptEnterCareerEvent().Post(UCrc32("Gameplay"));
}

void EngageEventDialog::NotifyTheGameDeclineEvent()
{
    MDeclineEnterCareerEvent().Post(UCrc32("Gameplay"));
}

void EngageEventDialog::Close()
{
    if (cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackagePop(0);
}

// Ticks are handled first and end here. Of the rest, only an answer reaches the Close at the end:
// a press on either button, or back, which counts as declining. A press on another object leaves
// the dialog open.
void EngageEventDialog::NotificationMessage(uint32_t msg, FEObject *object, uint32_t, uintptr_t)
{
    if (msg == FE_MSG_TICK)
    {
        if (MapStreamer != nullptr)
            MapStreamer->UpdateAnimation();
        return;
    }
    if (mNoRace)
        return;
    if (msg == FE_MSG_BUTTON_PRESSED && object != nullptr && object->NameHash == kAcceptButton)
        NotifyTheGameAcceptEvent();
    else if ((msg == FE_MSG_BUTTON_PRESSED && object != nullptr && object->NameHash == kDeclineButton) ||
             msg == FE_MSG_PAD_BACK)
        NotifyTheGameDeclineEvent();
    else
        return;
    Close();
}
} // namespace nsEngageEventDialog

SixDaysLater::SixDaysLater(ScreenConstructorData *sd) : MenuScreen(sd), mStringMode(static_cast<int>(sd->Arg))
{
    mpDataMainString = FEngFindString(GetPackageName(), kCaption);
    // The argument counts from 0 and the string names from 1: argument 0 shows "DDAY_TIMELAPSE_1".
    if (mpDataMainString != nullptr)
        FEngSetLanguageHash(mpDataMainString, FEngHashString("DDAY_TIMELAPSE_%d", mStringMode + 1));
    new EFadeScreenOff(static_cast<int>(kFadeScript));
}

void SixDaysLater::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if (msg != FE_MSG_TICK || mpDataMainString == nullptr || mDone)
        return;
    const char *package = GetPackageName();
    // The backdrop follows the caption into its appear script. The second test keeps later ticks
    // from starting that script over again.
    if (FEngIsScriptSet(mpDataMainString, kAppear) && !FEngIsScriptSet(package, kBackdrop, kAppear))
        FEngSetScript(package, kBackdrop, kAppear, true);
    // A script that is set but no longer running has played to its end. Testing the running state
    // alone would also be true before the animation had begun.
    if (FEngIsScriptSet(mpDataMainString, kAnimate) && !FEngIsScriptRunning(mpDataMainString, kAnimate))
    {
        // Once: the pop is carried out only at the next update, and more ticks may come before it.
        mDone = true;
        if (cFEng::Get() != nullptr)
            cFEng::Get()->QueuePackagePop(0);
        MNotifyMessageDone().Post(UCrc32("Gameplay"));
    }
}

MenuScreen *CreateEngageEventDialog(ScreenConstructorData *sd)
{
    return new nsEngageEventDialog::EngageEventDialog(sd);
}

MenuScreen *CreateSixDaysLaterScreen(ScreenConstructorData *sd)
{
    return new SixDaysLater(sd);
}
