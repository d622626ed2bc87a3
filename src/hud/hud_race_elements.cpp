/*
 * Runs the race side of the HUD: the start countdown, the central message, the race result, lap
 * and position figures, the leader board, toll-booth time messages and the wrong-way sign. Setters
 * store what the race feed reports, and Update turns it into text and scripts on the package's
 * objects. The result, lap, split and toll-booth messages share one slot, GenericMessage, which is
 * looked up through the player's HUD and guarded by a priority. Delays are measured against
 * WorldTimer, and Timer(0) marks a timer that is not running. Several steps therefore wait over
 * many updates instead of finishing in one call.
 */
#include "hud/hud_race_elements.h"

#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "camera/camera_mover.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_parameters.h"
#include "hud/ihud.h"
#include "physics/ivehicle.h"
#include "profile/fe_database_entry.h"
#include "render/eview.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <cmath>
#include <cstring>

namespace
{
using namespace HudScripts;

// Asks Exists before Get, so outside a race the result is null. Callers have to test it.
GRaceStatus *Race()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
}

GRace::Type RaceType()
{
    // A race status can exist before its parameters do, and both are needed for a type. The None
    // returned otherwise makes SplitStep give 0 and RaceInformation fall back to its lap display.
    GRaceStatus *race = Race();
    return race != nullptr && race->GetRaceParameters() != nullptr ? race->GetRaceType() : GRace::kRaceType_None;
}

// A time as the HUD prints it (timer text style 4).
void PrintTime(char *out, float seconds)
{
    // PrintToString is given no buffer size, so out must have room for the whole time. The callers
    // here pass 32 characters.
    Timer t;
    t.SetTime(seconds);
    t.PrintToString(out, 4);
}

bool MetricUnits()
{
    // Units come from profile 0 whichever player the HUD belongs to. Without a database the answer
    // is false, which means miles and feet.
    return FEDatabase != nullptr && FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.SpeedoUnits != 0;
}

bool WideScreenOn()
{
    return FEDatabase != nullptr && FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheVideoSettings.WideScreen;
}

// The message slot free to take a new message now.
IGenericMessage *FreeGenericMessage(IPlayer *player)
{
    // Null means either that there is no message element or that it is busy. Callers treat both
    // alike: split times and toll-booth bonuses stay pending for a later update, while a lap time
    // is dropped.
    IGenericMessage *message = HudGenericMessage(player);
    return message != nullptr && !message->IsGenericMessageShowing() ? message : nullptr;
}

// The icon texture of the lap, split and time messages.
unsigned int TimerIcon()
{
    return bStringHash("TIMER_ICON");
}
} // namespace

IGenericMessage *HudGenericMessage(IPlayer *player)
{
    // A null player gives a null HUD, and the result can be null as well, so callers check it
    // before use.
    IHud *hud = player != nullptr ? player->GetHud() : nullptr;
    return FindHudElement<IGenericMessage>(hud);
}

// ---- Countdown ----

Countdown::Countdown(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), ICountdown(owner)
{
    pMessageGroup = RegisterGroup(FEHashUpper("321_GO_GROUP"));
    pMessage = FindString(FEHashUpper("321_GO"));
    pMessageShadow = FindString(FEHashUpper("321_GO_SHADOW"));
}

void Countdown::BeginCountdown()
{
    // State 4 is never printed. The next Update with a valid world clock moves straight on to 3.
    // The sound state switched on here is switched off again when the count reaches GO.
    mCountdown = RACE_COUNTDOWN_NUMBER_4;
    SetSoundControlState(true, SNDSTATE_NIS_321, "Countdown");
}

float Countdown::GetSecondsBeforeRaceStart() const
{
    // State 4 has no running timer yet, so it reports the full 3 seconds. From then on the number
    // on show is the seconds left when it appeared: on 2, with 0.4 seconds gone, the result is
    // 1.6. After GO, and with no countdown, it is 0.
    if (mCountdown == RACE_COUNTDOWN_NUMBER_4)
        return 3.0f;
    if (mCountdown >= RACE_COUNTDOWN_NUMBER_1 && mCountdown <= RACE_COUNTDOWN_NUMBER_3)
        return static_cast<float>(mCountdown) - HudSecondsSince(mSecondTimer);
    return 0.0f;
}

void Countdown::TollBoothArms(int pause)
{
    // Called twice per countdown with the same four names: with pause 1 when the count reaches 3,
    // and with pause 0 at GO.
    static const char *const kArms[] = {"EN_TollBoothArm_01", "EN_TollBoothArm_02", "EN_TollBoothArm_03",
                                        "EN_TollBoothArm_04"};
    for (const char *arm : kArms)
        new ENISWorldAnimTrigger(arm, 0.0f, pause, 0);
}

void Countdown::Update(IPlayer *)
{
    // A package without the countdown's objects shows none of it, but the race still waits for
    // its GO: the count runs all the same (every call below takes a missing object).
    if (!HudTimeValid(WorldTimer))
    {
        // With no valid world clock the group is hidden but mCountdown is kept, so a count that
        // has begun carries on when the clock returns.
        HudSetScript(pMessageGroup, HIDE);
        mSecondTimer = Timer(0);
        return;
    }
    const int c = mCountdown;
    const float e = HudSecondsSince(mSecondTimer);
    // State 4 advances at once, 3 to 1 after a second each, and GO after 6 seconds. Any other
    // value is idle and never advances, so nothing happens until BeginCountdown.
    const bool advance = c == RACE_COUNTDOWN_NUMBER_4 || (c >= RACE_COUNTDOWN_NUMBER_1 && c <= RACE_COUNTDOWN_NUMBER_3 && e >= 1.0f) ||
                         (c == RACE_COUNTDOWN_NUMBER_GO && e >= 6.0f);
    if (!advance)
        return;
    mCountdown = c - 1;
    // Works on the new state, so each case runs once, on the update that enters it. That is what
    // keeps the sound, the arm triggers and the posted message from repeating.
    switch (mCountdown)
    {
    case RACE_COUNTDOWN_NUMBER_3:
        HudSetScript(pMessageGroup, THREE);
        TollBoothArms(1);
        if (g_pJVXSound != nullptr)
            g_pJVXSound->START_321Countdown();
        break;
    case RACE_COUNTDOWN_NUMBER_2:
        HudSetScript(pMessageGroup, TWO);
        break;
    case RACE_COUNTDOWN_NUMBER_1:
        HudSetScript(pMessageGroup, ONE);
        break;
    case RACE_COUNTDOWN_NUMBER_GO:
        HudSetScript(pMessageGroup, GO);
        FEngSetLanguageHash(pMessage, 0x61223AB5);
        FEngSetLanguageHash(pMessageShadow, 0x61223AB5);
        MCountdownDone().Post(UCrc32("Gameplay"));
        // GO returns early to keep the number printing below from replacing its label, so it has
        // to restart the timer itself for its 6 seconds.
        mSecondTimer = WorldTimer;
        TollBoothArms(0);
        SetSoundControlState(false, SNDSTATE_NIS_321, "NIS 321");
        return;
    default:
        // Reached when GO has had its time. The state is now one below GO, which the test above
        // does not match, so the countdown stays idle.
        HudSetScript(pMessageGroup, HIDE);
        mSecondTimer = Timer(0);
        return;
    }
    FEPrintf(pMessage, "%d", mCountdown);
    FEPrintf(pMessageShadow, "%d", mCountdown);
    // The second is counted from this update, not from when it was due. A late frame makes the
    // count a little longer and never cuts a number short.
    mSecondTimer = WorldTimer;
}

// ---- GenericMessage ----

GenericMessage::GenericMessage(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IGenericMessage(owner)
{
    mpMessageFirstLine = RegisterObject(kGroupHash);
    mpIcon = RegisterObject(0x6DD754EC); // "FLASHER_ICON"
    RegisterObject(0xCAEC9D04);
}

bool GenericMessage::RequestGenericMessage(const char *text, bool playOneFrame, unsigned int script,
                                           unsigned int iconTexture, unsigned int iconScript,
                                           GenericMessage_Priority priority)
{
    // A request with a lower priority value is refused before anything changes, so the message on
    // show stays whole. An equal one replaces it, which lets a caller refresh its own message.
    if (priority < mPriority)
        return false;
    // Brings the root back from the ZOOMOUT that RequestGenericMessageZoomOut may have left on it;
    // otherwise the new message would be drawn under a zoomed-out root.
    HudEnsureScript(FindObject(kRootHash), INIT);
    mPriority = priority;
    // Has to restart with every request. A one-frame message lasts through the first Update, which
    // sees 0, and is hidden by the second, which sees 1, unless a new request has reset the count
    // in between.
    mNumFramesPlayed = 0;
    mPlayOneFrame = playOneFrame;
    mFengHash = script;
    // With null text the old text and its script stay, although the priority, the frame count and
    // the script to watch have already changed.
    if (text != nullptr)
    {
        // 63 characters and the terminator: the buffer always ends its text.
        std::strncpy(mStringBuffer, text, kTextSize - 1);
        mStringBuffer[kTextSize - 1] = '\0';
        if (script != 0)
        {
            // A normal message restarts its script. A one-frame message is asked for again on each
            // update, as TimeExtension does, and restarting it every time would hold the animation
            // at its start.
            if (!playOneFrame)
                HudSetScript(mpMessageFirstLine, script);
            else
                HudEnsureScript(mpMessageFirstLine, script);
        }
        // The text goes through "%s" rather than serving as the format, so a percent sign in a
        // localized string prints as it is.
        FEPrintf(pPackageName, static_cast<int>(kGroupHash), "%s", mStringBuffer);
    }
    // Both the script and the texture are needed. If either is 0 the icon is hidden, so that the
    // icon of an earlier message does not stay beside the new text.
    if (iconScript != 0 && iconTexture != 0)
    {
        if (!playOneFrame)
            HudSetScript(mpIcon, iconScript);
        else
            HudEnsureScript(mpIcon, iconScript);
        // The cast to FEImage is valid for these two types alone, so an object of another type
        // keeps its texture.
        if (mpIcon != nullptr && (mpIcon->Type == FE_Image || mpIcon->Type == FE_MultiImage))
            FEngSetTextureHash(static_cast<FEImage *>(mpIcon), iconTexture);
    }
    else
        HudEnsureScript(mpIcon, HIDE);
    return true;
}

void GenericMessage::RequestGenericMessageZoomOut(unsigned int)
{
    // Changes the root's script and nothing else. Text and priority stay until Update ends the
    // message.
    HudEnsureScript(FindObject(kRootHash), ZOOMOUT);
}

void GenericMessage::Update(IPlayer *)
{
    if (mPriority < GenericMessage_Priority_5)
        return;
    // A message ends when its script stops running or, for a one-frame message, when nobody has
    // renewed it since the last update.
    if (!FEngIsScriptRunning(mpMessageFirstLine, mFengHash) || (mPlayOneFrame && mNumFramesPlayed != 0))
    {
        HudEnsureScript(mpMessageFirstLine, HIDE);
        // Dropping the priority to None lets requests of lower value in again. Without it, a
        // finished message would go on blocking them.
        mPriority = GenericMessage_Priority_None;
        mStringBuffer[0] = '\0';
        HudEnsureScript(mpIcon, HIDE);
    }
    ++mNumFramesPlayed;
}

// ---- RaceOverMessage ----

const unsigned int RaceOverMessage::RaceOverFinishStrings[8] = {0xE815BC6D, 0xC9A64EFB, 0x443FAB5A, 0xAC122037,
                                                               0x4342D430, 0x442E5F4F, 0xFFC2867C, 0xEAC720D3};

RaceOverMessage::RaceOverMessage(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IRaceOverMessage(owner)
{
}

// place counts from 1. Second of five takes table entry 1, and fourth of four takes the last-place
// label. A lone racer who finishes first of one still gets the first-place label, because last
// place requires a place above 1.
unsigned int RaceOverMessage::FinishLabel(int place, int racers)
{
    constexpr unsigned int kLastPlace = 0xEAC720D3;
    if (place > 1 && place == racers)
        return kLastPlace;
    // Places past the table's eight take the last-place label rather than reading beyond it.
    if (place < 1 || place > 8)
        return kLastPlace;
    return RaceOverFinishStrings[place - 1];
}

void RaceOverMessage::RequestRaceOverMessage(IPlayer *player)
{
    // Set before any lookup, so the race counts as over for the HUD even when the player has no
    // racer entry and no text is shown.
    bShowMessage = true;
    GRaceStatus *race = Race();
    GRacerInfo *racer = race != nullptr && player != nullptr ? race->GetRacerInfo(player->GetSimable()) : nullptr;
    IGenericMessage *message = HudGenericMessage(player);
    // A racer can only come from a race, so this one test also covers the uses of race below.
    if (racer == nullptr)
        return;
    const GRaceParameters *parms = race->GetRaceParameters();
    const float t = racer->GetRaceTime();
    const bool byPoints = parms != nullptr && parms->GetRankPlayersByPoints();
    const bool challenge = parms != nullptr && parms->GetRaceType() == GRace::kRaceType_Challenge;
    IVehicle *vehicle = racer->GetVehicle();
    char text[GenericMessage::kTextSize] = {};
    unsigned int script = ZOOMIN;
    if (vehicle != nullptr && vehicle->IsDestroyed())
    {
        // A destroyed car gets no text yet. Update shows it once the camera is the driving one, so
        // this check has to come before the cases that send a message at once.
        bShowTotalledMessage = true;
        return;
    }
    // The first matching case wins, so a blown engine is reported even for a car that is also
    // totalled or out of time. The finishing place is what remains when no failure applies.
    if (racer->GetIsEngineBlown())
        GetLocalizedString(text, sizeof(text), 0x7449D26D);
    else if (racer->GetIsTotalled())
        GetLocalizedString(text, sizeof(text), 0x4BA0D22F);
    else if (racer->GetIsKnockedOut())
        HudTwoLines(text, sizeof(text), GetLocalizedString(0x82E4DAFD), GetLocalizedString(0x1B59940C));
    else if (race->IsRacerOutOfTime(*racer) && !byPoints && !(challenge && racer->GetChallengeComplete()))
    {
        // Running out of time is no failure in a race ranked by points, or in a challenge already
        // completed; those go on to the later cases.
        GetLocalizedString(text, sizeof(text), 0x556ED1B2);
        script = 0x9D73BC15;
    }
    else if (challenge && !racer->GetChallengeComplete())
        HudTwoLines(text, sizeof(text), GetLocalizedString(0x82E4DAFD), GetLocalizedString(0xF8ED7926));
    else
    {
        char time[32] = {};
        PrintTime(time, t);
        char second[48] = {};
        // The localized string is itself the format, and the checked call fits it with one string
        // argument, the race time.
        FECheckedSNPrintf(second, sizeof(second), GetLocalizedString(0xC2878EBC), {FEFormatArg::String(time)});
        const int place = racer->GetRanking();
        HudTwoLines(text, sizeof(text), GetLocalizedString(FinishLabel(place, static_cast<int>(race->GetRacerCount()))),
                    second);
    }
    if (message != nullptr)
        message->RequestGenericMessage(text, false, script, 0, 0, GenericMessage_Priority_1);
    // Reached with or without a message slot, but not after the early returns above, so a
    // destroyed car leaves the pause menu open.
    if (cFEng::Get() != nullptr && cFEng::Get()->IsPackagePushed("Pause_Main.fng"))
        new EUnPause();
}

void RaceOverMessage::DismissRaceOverMessage()
{
    bShowMessage = false;
    // Cancels the waiting totalled message too; otherwise Update could show it after the
    // dismissal, when the camera changes back.
    bShowTotalledMessage = false;
}

void RaceOverMessage::Update(IPlayer *player)
{
    if (!bShowTotalledMessage || player == nullptr)
        return;
    const CameraMover *mover = eGetView(player->GetRenderPort())->GetCameraMover();
    // The flag stays set while another camera is active, so the message waits for as many updates
    // as that takes.
    if (mover == nullptr || mover->GetType() != CM_DRIVE_CUBIC)
        return;
    // Cleared before the lookup, so the message is tried once, even if there is no element to show
    // it.
    bShowTotalledMessage = false;
    if (IGenericMessage *message = HudGenericMessage(player))
        message->RequestGenericMessage(GetLocalizedString(0x4BA0D22F), false, ZOOMIN, 0, 0, GenericMessage_Priority_1);
}

// ---- RaceInformation ----

RaceInformation::RaceInformation(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IRaceInformation(owner)
{
    RegisterGroup(FEHashUpper("RaceInformationGroup"));
    // These are kept as plain FEObject pointers. Calls that need a string object check the type in
    // Update first.
    mDataCurrentLapTime = FindObject(FEHashUpper("CurrentLapTime"));
    mDataCompleteText = FindObject(FEHashUpper("Complete_Text"));
    mDataPositionGroup = FindObject(FEHashUpper("POSITION_GROUP"));
    mDataIconTollbooth = FindObject(FEHashUpper("Milestone_TollBooth"));
    mpDataTollboothNumTop = FindObject(0x1CDDD8D0);
    mpDataTollboothNumBot = FindObject(0x18A7ACD2);
    mpDataRacePosNum = FindObject(0x9C183BF8);
    mpDataRacerCount = FindObject(0x3BBD6268);
    mpDataPercentComplete = FindObject(0x9CB5C95D);
    mpDataPointTotal = FindObject(FEHashUpper("POINT_TOTAL"));
}

void RaceInformation::Update(IPlayer *)
{
    const GRace::Type type = RaceType();
    // Toll-booth races show booths passed out of the total in place of the position. Both groups
    // are set on each update, so a change of race type corrects itself.
    if (type == GRace::kRaceType_Tollbooth)
    {
        HudEnsureScript(mDataPositionGroup, HIDE);
        HudEnsureScript(mDataIconTollbooth, APPEAR);
        FEPrintf(pPackageName, mpDataTollboothNumTop, "%d", mPlayerTollboothNumber);
        FEPrintf(pPackageName, mpDataTollboothNumBot, "%d", mNumTollbooths);
    }
    else
    {
        HudEnsureScript(mDataPositionGroup, INIT);
        HudEnsureScript(mDataIconTollbooth, HIDE);
        FEPrintf(pPackageName, mpDataRacePosNum, "%d", mPlayerPosition);
        FEPrintf(pPackageName, mpDataRacerCount, "%d", mNumRacers);
    }
    // Null when the object is missing or is not a string, so a package with another kind of object
    // here is never cast wrongly.
    FEString *complete = mDataCompleteText != nullptr && mDataCompleteText->Type == FE_String
                             ? static_cast<FEString *>(mDataCompleteText)
                             : nullptr;
    // Checkpoint and cash-grab races run against their clock and have no laps: their completion
    // is the share of the clock gone (the feed's), and what the player collected shows below it.
    const bool collecting = type == GRace::kRaceType_Checkpoint || type == GRace::kRaceType_CashGrab;
    if (collecting)
    {
        FEngSetVisible(mpDataPointTotal);
        FEPrintf(pPackageName, mpDataPointTotal, "%s %$0.0f",
                 GetLocalizedString(type == GRace::kRaceType_CashGrab ? 0xB7F2B3C8 : 0x7540FB04), mPlayerPointTotal);
    }
    else
        FEngSetInvisible(mpDataPointTotal);
    if (type == GRace::kRaceType_P2P || type == GRace::kRaceType_Tollbooth || type == GRace::kRaceType_SpeedTrap ||
        collecting)
    {
        FEngSetLanguageHash(complete, 0x59BB1918);
        // The cast drops the fraction, so 99.9 prints as "99 %" and 100 appears only when the race
        // is really complete.
        FEPrintf(pPackageName, mpDataPercentComplete, "%d %%", static_cast<int>(mPlayerPercentComplete));
    }
    else
    {
        FEngSetLanguageHash(complete, 0xBF9C); // "LAP"
        FEPrintf(pPackageName, mpDataPercentComplete, "%d/%d", mPlayerLapNumber, mNumLaps);
    }
    if (mSuddenDeath)
    {
        // In sudden death the label takes the place of the lap time. The return below keeps the
        // time from being printed over it.
        if (mDataCurrentLapTime != nullptr && mDataCurrentLapTime->Type == FE_String)
            FEngSetLanguageHash(static_cast<FEString *>(mDataCurrentLapTime), 0x733C8147);
        return;
    }
    char time[32] = {};
    PrintTime(time, mPlayerLapTime);
    FEPrintf(pPackageName, mDataCurrentLapTime, "%s", time);
}

// ---- LeaderBoard ----

LeaderBoard::LeaderBoard(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), ILeaderBoard(owner)
{
    mDataLeaderboardGroup = RegisterGroup(FEHashUpper("LeaderBoardGroup"));
    for (int i = 0; i < kRows; ++i)
    {
        char name[32];
        bSNPrintf(name, sizeof(name), "LBData_%d", i + 1);
        mDataRacerText[i] = FindObject(FEHashUpper(name));
        bSNPrintf(name, sizeof(name), "LeaderText_%d", i + 1);
        mDataRacerNum[i] = FindObject(FEHashUpper(name));
        // The package counts the icons one ahead of the other objects: row 0 uses LBData_1,
        // LeaderText_1 and LBBacking_1, but OL_ICON_2.
        bSNPrintf(name, sizeof(name), "OL_ICON_%d", i + 2);
        mDataRacerIcon[i] = FindObject(FEHashUpper(name));
        bSNPrintf(name, sizeof(name), "LBBacking_%d", i + 1);
        mDataRacerTextBackings[i] = FindObject(FEHashUpper(name));
    }
}

void LeaderBoard::SetRacerName(int row, const char *name)
{
    if (!ValidRow(row))
        return;
    // Null is stored as an empty name and a long one is cut. strncpy adds no terminator when the
    // name fills the space, so the next line writes it.
    std::strncpy(mTopRacers[row].mRacerName, name != nullptr ? name : "", sizeof(mTopRacers[row].mRacerName) - 1);
    mTopRacers[row].mRacerName[sizeof(mTopRacers[row].mRacerName) - 1] = '\0';
}

void LeaderBoard::SetRacerNum(int row, int place)
{
    // As in the other row setters, a row outside the table is ignored, so a feed with more racers
    // than rows writes nothing out of bounds.
    if (ValidRow(row))
        mTopRacers[row].mRacerNum = place;
}

void LeaderBoard::SetRacerTotalPoints(int row, int points)
{
    // Kept as a float because PrintRow scales it for imperial units.
    if (ValidRow(row))
        mTopRacers[row].mTotalPoints = static_cast<float>(points);
}

void LeaderBoard::SetRacerHasHeadset(int row, bool on)
{
    if (ValidRow(row))
        mTopRacers[row].mHasHeadset = on;
}

void LeaderBoard::SetRacerIsBusted(int row, bool on)
{
    if (ValidRow(row))
        mTopRacers[row].mIsBusted = on;
}

void LeaderBoard::SetRacerIsKoed(int row, bool on)
{
    if (ValidRow(row))
        mTopRacers[row].mIsKoed = on;
}

namespace
{
// The split step of the race in percent of a lap: 50 (half laps) for circuits and knockouts, 25
// (quarters) for point-to-point and toll-booth races, 0 (none) otherwise.
// The hundredths of a lap covered at a percentage of the race: in 64 bits, so that no lap count
// overflows it, and 0 for a percentage that is not a number.
long long LapHundredths(float percent, int laps)
{
    // A percentage of the race times the laps gives hundredths of a lap: 37.5 percent of 4 laps is
    // 150, or one and a half laps.
    const double hundredths = static_cast<double>(percent) * laps;
    // The limit is tested before the cast, as converting a double too large for long long is
    // undefined. The cast drops the fraction, so 150.9 counts as 150.
    return std::fabs(hundredths) < 1e15 ? static_cast<long long>(hundredths) : 0;
}

int SplitStep(GRace::Type type)
{
    if (type == GRace::kRaceType_Circuit || type == GRace::kRaceType_Knockout)
        return 50;
    if (type == GRace::kRaceType_P2P || type == GRace::kRaceType_Tollbooth)
        return 25;
    // 0 switches splits off, so a caller has to test for it before dividing by the step.
    return 0;
}
} // namespace

void LeaderBoard::SetRacerPercentComplete(int row, float percent, float raceTime, IPlayer *)
{
    if (!ValidRow(row))
        return;
    LeaderBoardRacerData &data = mTopRacers[row];
    // The start and the finish are not splits. The percentage is still stored below in both cases.
    if (percent > 0.0f && percent < 100.0f)
    {
        const long long now = LapHundredths(percent, mNumLaps);
        const long long old = LapHundredths(data.mPercentComplete, mNumLaps);
        const int step = SplitStep(RaceType());
        // Progress must have grown since the last call, so a car standing on a split point does
        // not trigger it again. In a 3 lap circuit, going from 149 to 150 hundredths with a step
        // of 50 records segment 3.
        if (now > old && step > 0 && now % step == 0)
        {
            const long long segment = now / step;
            // A split past the table (more than 10 laps at half-lap splits) is not recorded.
            if (segment < kSegments && data.mRaceTimeOfSegment[segment] == 0.0f)
            {
                // A time of 0 means not recorded yet, so the first pass of a split is the one that
                // is kept.
                data.mRaceTimeOfSegment[segment] = raceTime;
                // A gap needs two times. If the player leads, it is known when the car in row 1
                // reaches the split; otherwise when the player does, the leader having passed
                // already.
                if (mPlayerIndex == 0 ? row == 1 : (mPlayerIndex >= 0 && row == mPlayerIndex))
                    mSplitTimeQueued = true;
            }
        }
    }
    // Must come last: the old progress above is worked out from the value this replaces.
    data.mPercentComplete = percent;
}

void LeaderBoard::SetRacerNumLapsCompleted(int row, int laps, float lapTime, IPlayer *player)
{
    if (!ValidRow(row))
        return;
    LeaderBoardRacerData &data = mTopRacers[row];
    // Only the player's own laps count, and not the last: in a 3 lap race, laps 1 and 2 ask for a
    // message and lap 3 does not. A repeated report of the same lap is ignored.
    if (laps > 0 && laps < mNumLaps && laps > data.mNumLapsCompleted && row == mPlayerIndex)
        ShowLapTime(player);
    data.mRaceTimeOfLastLap = lapTime;
    data.mNumLapsCompleted = laps;
}

// Returns true once the message has been requested. On false, Update keeps the split queued and
// tries again, except when the option is off, where the queue is emptied here.
bool LeaderBoard::ShowSplitTime(IPlayer *player)
{
    const PlayerSettings *settings = player != nullptr ? player->GetSettings() : nullptr;
    if (settings != nullptr && settings->SplitTimeType == 4) // SPLIT_OFF
    {
        mSplitTimeQueued = false;
        return false;
    }
    IGenericMessage *message = FreeGenericMessage(player);
    if (message == nullptr)
        return false;
    const GRace::Type type = RaceType();
    // Matches SplitStep for the race types that queue a split, but is never 0, so the division
    // below is always valid.
    const int step = type == GRace::kRaceType_P2P || type == GRace::kRaceType_Tollbooth ? 25 : 50;
    const bool leading = mPlayerIndex == 0;
    const int row = leading ? 1 : mPlayerIndex;
    if (!ValidRow(row))
        return false;
    // The last split passed: 62 percent of 4 laps is 248 hundredths, which at a step of 50 is
    // segment 4.
    long long segment = LapHundredths(mTopRacers[row].mPercentComplete, mNumLaps) / step;
    if (segment < 0 || segment >= kSegments)
        segment = 0; // beyond the table: no split was recorded there
    // Both branches take the leader's time from that of the chosen row. If row 1 passed at 65.2
    // seconds and row 0 at 63.9, the gap is 1.3. The sign comes from whether the player leads, so
    // the size alone is printed.
    const float gap = leading ? mTopRacers[1].mRaceTimeOfSegment[segment] - mTopRacers[0].mRaceTimeOfSegment[segment]
                              : mTopRacers[row].mRaceTimeOfSegment[segment] - mTopRacers[0].mRaceTimeOfSegment[segment];
    char time[32] = {};
    PrintTime(time, std::fabs(gap));
    char text[32] = {};
    bSNPrintf(text, sizeof(text), leading ? "%s\n+%s" : "%s\n-%s", GetLocalizedString(0x7771A159), time);
    message->RequestGenericMessage(text, false, leading ? 0xA19BB14C : 0x5230FAF6, 0, 0, GenericMessage_Priority_3);
    return true;
}

bool LeaderBoard::ShowLapTime(IPlayer *player)
{
    IGenericMessage *message = FreeGenericMessage(player);
    // A busy slot loses this lap time: the caller ignores the result and nothing is queued, unlike
    // split times.
    if (message == nullptr || !ValidRow(mPlayerIndex))
        return false;
    char time[32] = {};
    PrintTime(time, mTopRacers[mPlayerIndex].mRaceTimeOfLastLap);
    char text[32] = {};
    HudTwoLines(text, sizeof(text), GetLocalizedString(0x7A6F9F0A), time);
    message->RequestGenericMessage(text, false, ZOOMIN, TimerIcon(), TIMEBONUS, GenericMessage_Priority_3);
    return true;
}

void LeaderBoard::ToggleNamesAndGaps(int rows)
{
    --mNumFramesBeforeTogglingPlayerTimes;
    // Tests for exactly 0 so that LEAVE starts once. On later updates the counter is negative and
    // the code below waits for the script to end.
    if (mNumFramesBeforeTogglingPlayerTimes == 0)
        for (int i = 0; i < rows; ++i)
            HudSetScript(mDataRacerText[i], LEAVE);
    if (mNumFramesBeforeTogglingPlayerTimes >= 0)
        return;
    bool appeared = false;
    for (int i = 0; i < rows; ++i)
    {
        FEObject *text = mDataRacerText[i];
        // LEAVE set but no longer running means that the text has finished leaving and can be
        // brought back.
        if (FEngIsScriptSet(text, LEAVE) && !FEngIsScriptRunning(text, LEAVE) && !FEngIsScriptSet(text, APPEAR))
        {
            HudSetScript(text, APPEAR);
            appeared = true;
        }
    }
    if (appeared)
    {
        // The switch between names and gaps happens here, after the old text has left, so the
        // content does not change in full view. Until a row is ready the counter simply keeps
        // falling.
        mNumFramesBeforeTogglingPlayerTimes = kToggleFrames;
        mShowingRacerTimes = !mShowingRacerTimes;
    }
}

void LeaderBoard::PrintRow(int row, IPlayer *)
{
    const LeaderBoardRacerData &data = mTopRacers[row];
    // Names and places are one view, gaps the other. The gap view writes the text object alone, so
    // the place number keeps what it last showed.
    if (!mShowingRacerTimes)
    {
        FEPrintf(pPackageName, mDataRacerText[row], "%s", data.mRacerName);
        FEPrintf(pPackageName, mDataRacerNum[row], "%$d", data.mRacerNum);
        return;
    }
    FEString *text = mDataRacerText[row] != nullptr && mDataRacerText[row]->Type == FE_String
                         ? static_cast<FEString *>(mDataRacerText[row])
                         : nullptr;
    // Busted comes before knocked out, and both before any figure, so a racer who is out shows the
    // reason instead of a gap.
    if (data.mIsBusted)
    {
        FEngSetLanguageHash(text, 0x532B5186);
        return;
    }
    if (data.mIsKoed)
    {
        FEngSetLanguageHash(text, 0x5D82DBA2);
        return;
    }
    const bool metric = MetricUnits();
    if (RaceType() == GRace::kRaceType_SpeedTrap)
    {
        // Points in a speed-trap race are speeds in km/h. The factors go through metres per second
        // to miles per hour: 100 becomes about 62.
        const float points = metric ? data.mTotalPoints : data.mTotalPoints * 0.27778f * 2.23699f;
        FEPrintf(pPackageName, mDataRacerText[row], "%$0.0f %s", points, GetLocalizedString(metric ? 0x8569A25F : 0x8569AB44));
        return;
    }
    // The player's own row has no gap to itself, and with no valid player row there is nothing to
    // measure from, so dashes are shown.
    if (row == mPlayerIndex || !ValidRow(mPlayerIndex))
    {
        FEPrintf(pPackageName, mDataRacerText[row], "-----");
        return;
    }
    GRaceStatus *race = Race();
    const float length = race != nullptr ? race->GetRaceLength() : 0.0f;
    const float own = mTopRacers[mPlayerIndex].mPercentComplete;
    // The difference in progress is turned into distance: 40 against 38 percent of a 5000 metre
    // race is 100 metres, or 328 feet. With no race the length is 0, and so is the gap.
    float d = std::fabs(data.mPercentComplete - own) * 0.01f * length;
    if (!metric)
        d *= 3.2808f;
    // A gap that prints as 0 is level with the player: no sign, so a car just behind never reads "-0".
    char gap[32];
    FEngSNPrintf(gap, sizeof(gap), "%$0.0f", d);
    const char *sign = std::strcmp(gap, "0") == 0 ? "" : (data.mPercentComplete >= own ? "+" : "-");
    FEPrintf(pPackageName, mDataRacerText[row], "%s%s %s", sign, gap,
             GetLocalizedString(metric ? 0xE2078322 : 0x2E8496B1));
}

void LeaderBoard::Update(IPlayer *player)
{
    const PlayerSettings *settings = player != nullptr ? player->GetSettings() : nullptr;
    // Without settings the board counts as switched on. Switching it off hides the rows but not
    // split times, which are handled after this block.
    if (settings != nullptr && !settings->LeaderboardOn)
        HudEnsureScript(mDataLeaderboardGroup, HIDE);
    else
    {
        HudEnsureScript(mDataLeaderboardGroup, INIT);
        const int rows = mNumRacers < kRows ? mNumRacers : kRows;
        ToggleNamesAndGaps(rows);
        if (mNumRacers > 1)
            for (int row = 0; row < rows; ++row)
                PrintRow(row, player);
        // With a single racer this starts at 0 and hides the whole board. With three racers it
        // hides the rows from index 3 on.
        for (int row = mNumRacers > 1 ? mNumRacers : 0; row < kRows; ++row)
        {
            FEngSetInvisible(mDataRacerText[row]);
            FEngSetInvisible(mDataRacerNum[row]);
            FEngSetInvisible(mDataRacerIcon[row]);
            FEngSetInvisible(mDataRacerTextBackings[row]);
        }
        for (int row = 0; row < kRows; ++row)
            HudEnsureScript(mDataRacerTextBackings[row], row == mPlayerIndex ? HIGHLIGHT : INIT);
    }
    // The flag stays set while the message slot is busy, so the split appears as soon as the slot
    // is free.
    if (mSplitTimeQueued && ShowSplitTime(player))
        mSplitTimeQueued = false;
}

// ---- TimeExtension ----

TimeExtension::TimeExtension(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), ITimeExtension(owner)
{
}

void TimeExtension::RequestTimeExtensionMessage(IPlayer *player, float seconds)
{
    IGenericMessage *message = HudGenericMessage(player);
    // Sends the current message off. The bonus itself is only noted here, and Update shows it when
    // the slot is free.
    if (message != nullptr && message->IsGenericMessageShowing())
        message->RequestGenericMessageZoomOut(0);
    mTimeToShow = seconds;
    mScriptHash = 0;
}

void TimeExtension::Update(IPlayer *player)
{
    if (RaceType() != GRace::kRaceType_Tollbooth)
        return;
    char time[32] = {};
    char text[GenericMessage::kTextSize] = {};
    // The bonus goes first. While the slot is busy this returns with mTimeToShow untouched, so it
    // is tried again, and the warnings below wait behind it.
    if (mTimeToShow > 0.0f)
    {
        IGenericMessage *message = FreeGenericMessage(player);
        if (message == nullptr)
            return;
        mTimerTimeExtension = WorldTimer;
        // The bonus itself: the time left less it would read back the clock as it stood at the booth.
        PrintTime(time, mTimeToShow);
        bSNPrintf(text, sizeof(text), "%s\n+%s", GetLocalizedString(0x1C074E14), time);
        message->RequestGenericMessage(text, false, ZOOMIN, TimerIcon(), TIMEBONUS, GenericMessage_Priority_3);
        mTimeToShow = 0.0f;
        return;
    }
    // Two seconds after the bonus appeared, its timer hands over to mTimerNextTollbooth, which
    // opens the window for the next-booth message.
    if (HudTimeValid(mTimerTimeExtension) && HudSecondsSince(mTimerTimeExtension) >= 2.0f)
    {
        mTimerTimeExtension = Timer(0);
        mTimerNextTollbooth = WorldTimer;
        return;
    }
    if (mPlayerLapTime <= 0.0f)
        return;
    IGenericMessage *message = HudGenericMessage(player);
    PrintTime(time, mPlayerLapTime);
    if (mPlayerLapTime <= 10.0f)
    {
        bSNPrintf(text, sizeof(text), "%s!\n%s", GetLocalizedString(0x862A0519), time);
        // At 7 seconds left the warning script is chosen, and at 5 the last-seconds script
        // replaces it. A ZOOMIN left by the next-booth message is neither 0 nor the warning, so it
        // stays.
        if (mPlayerLapTime <= 5.0f)
        {
            if (mScriptHash == 0 || static_cast<unsigned int>(mScriptHash) == kWarningScript)
                mScriptHash = static_cast<int>(kLastSecondsScript);
        }
        else if (mScriptHash == 0)
            mScriptHash = static_cast<int>(kWarningScript);
        // Asked for again on every update as a one-frame message, so that the printed time keeps
        // running and the text goes away once the requests stop.
        if (message != nullptr)
            message->RequestGenericMessage(text, true, static_cast<unsigned int>(mScriptHash), 0, 0,
                                           GenericMessage_Priority_5);
        return;
    }
    // The clock is above 10 seconds again, for instance after a bonus, so the warning is forgotten
    // and can start afresh next time.
    if (static_cast<unsigned int>(mScriptHash) == kWarningScript ||
        static_cast<unsigned int>(mScriptHash) == kLastSecondsScript)
        mScriptHash = 0;
    if (!HudTimeValid(mTimerNextTollbooth))
    {
        mScriptHash = 0;
        return;
    }
    // The next-booth message has had its 2 seconds. Clearing the timer closes the window until
    // another bonus opens it.
    if (HudSecondsSince(mTimerNextTollbooth) >= 2.0f)
    {
        mTimerNextTollbooth = Timer(0);
        mScriptHash = 0;
        return;
    }
    mScriptHash = static_cast<int>(ZOOMIN);
    HudTwoLines(text, sizeof(text), GetLocalizedString(0x171471B4), time);
    if (message != nullptr)
        message->RequestGenericMessage(text, true, ZOOMIN, TimerIcon(), TIMEBONUS, GenericMessage_Priority_3);
}

// ---- WrongWIndi ----

WrongWIndi::WrongWIndi(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IWrongWay(owner)
{
    mpWrongWayImage = RegisterImage(FEHashUpper("WRONGWAYIMAGE"));
}

void WrongWIndi::SetWrongWay(bool wrong)
{
    // Repeating the same state must not restart a timer, or a caller reporting it on each update
    // would keep the 2 seconds from ever passing.
    if (wrong == mIsWrongWay)
        return;
    if (wrong)
    {
        mTimeBeforeClosing = Timer(0);
        mTimeBeforeDisplaying = WorldTimer;
    }
    else
    {
        // Only one of the two timers runs at a time. Turning wrong at 10 seconds and back at 11.5
        // cancels the display, so a short slip never shows the sign.
        mTimeBeforeDisplaying = Timer(0);
        mTimeBeforeClosing = WorldTimer;
    }
    mIsWrongWay = wrong;
}

void WrongWIndi::Update(IPlayer *)
{
    if (mIsWrongWay)
    {
        if (HudTimeValid(mTimeBeforeDisplaying) && HudSecondsSince(mTimeBeforeDisplaying) >= 2.0f)
        {
            // Cleared so that the script is chosen once per wrong turn; a change of the
            // wide-screen option takes effect the next time the sign appears.
            mTimeBeforeDisplaying = Timer(0);
            HudEnsureScript(mpWrongWayImage, WideScreenOn() ? kShowWideScript : kShowScript);
        }
    }
    else if (HudTimeValid(mTimeBeforeClosing) && HudSecondsSince(mTimeBeforeClosing) >= 2.0f)
    {
        // The sign stays for 2 seconds after the car is back on course, so a brief correction does
        // not make it flicker.
        mTimeBeforeClosing = Timer(0);
        HudEnsureScript(mpWrongWayImage, HIDE);
    }
}
