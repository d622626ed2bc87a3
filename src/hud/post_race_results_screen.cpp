#include "hud/post_race_results_screen.h"

#include "audio/jvx_sound.h"
#include "base/message.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_parameters.h"
#include "hud/photo_finish_screen.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

#include <cmath>

namespace
{
constexpr uint32_t kScriptInit = 0x001744B3;   // "INIT"
constexpr uint32_t kScriptHide = 0x0016A259;   // "HIDE"
constexpr uint32_t kScriptAppear = 0x5079C8F8; // "APPEAR"
constexpr uint32_t kScriptContinue = 0x001335F0;
constexpr uint32_t kPadAccept = 0x406415E3;
constexpr uint32_t kPadLTrigger = 0x5073EF13;
constexpr uint32_t kPadRTrigger = 0xD9FEEC59;
constexpr uint32_t kPadButton4 = 0xC519BFC3;
constexpr uint32_t kPadButton5 = 0xC519BFC4;
constexpr uint32_t kConfirmCancelled = 0xB4623F67;
constexpr uint32_t kCancelledToPackage = 0xC6341FF6;
constexpr uint32_t kStartMessage = 0x35F8620B;
constexpr uint32_t kExitComplete = 0xE1FDE1D1;
constexpr uint32_t kOnlineHide = 0x812A09D4;
constexpr uint32_t kOnlineShow = 0x05D85A9F;
constexpr uint32_t kSoundLeft = 0x4A805994;  // "UISND_COMMON_LEFT"
constexpr uint32_t kSoundRight = 0x9AFA53A7; // "UISND_COMMON_RIGHT"
constexpr uint32_t kSoundAccept = 0x7B6B89D7;
constexpr uint32_t kTriggerIcons[2] = {0x5BC, 0x682};

constexpr uint32_t kLabelNotAvailable = 0x0FC1BF40;
constexpr uint32_t kLabelKnockedOut = 0x5D82DBA2;
constexpr uint32_t kLabelMph = 0x8569AB44;
constexpr uint32_t kLabelKmh = 0x8569A25F;
constexpr uint32_t kLabelPounds = 0xC173E1BB;
constexpr uint32_t kLabelKilograms = 0xC173DE1F;
constexpr uint32_t kLabelCash = 0xB7F2B3C8;
constexpr uint32_t kLabelQuitBossRace = 0x9887EB98;
constexpr uint32_t kLabelRestart = 0x4D3399A8;

constexpr float kMpsToMph = 2.23699f;
constexpr float kMphToKmh = 1.60931f;
constexpr float kMpsToKmh = 3.6f;
constexpr float kKmhToMps = 0.27778f;
constexpr float kPoundsToKg = 0.45359f;
constexpr const char *kWholeNumber = "%$0.0f";
constexpr const char *kPhotoFinish = "InGamePhotoMaster.fng";
constexpr const char *kDialogPackage = "InGameDialog.fng";

// A label's text; "" when the language has none.
const char *Localized(uint32_t label)
{
    const char *text = GetLocalizedString(label);
    return text != nullptr ? text : "";
}

bool Metric()
{
    return FEDatabase != nullptr &&
           FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.SpeedoUnits == 1;
}

uint32_t SpeedUnit()
{
    return Metric() ? kLabelKmh : kLabelMph;
}

// A speed kept in m/s in the speed unit.
float ShownSpeed(float metresPerSecond)
{
    return metresPerSecond * kMpsToMph * (Metric() ? kMphToKmh : 1.0f);
}

// The speed-trap point total, kept in km/h, in the speed unit.
float ShownPoints(float kmh)
{
    return Metric() ? kmh : kmh * kKmhToMps * kMpsToMph;
}

bool OnlineOrLan()
{
    return FEDatabase != nullptr && FEDatabase->MatchesGameMode(eFE_GAME_MODE_ONLINE | eFE_GAME_MODE_LAN);
}

GRaceStatus *Race()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
}

float ElapsedRaceTime()
{
    const GRaceStatus *race = Race();
    return race != nullptr ? race->GetRaceTimeElapsed() : 0.0f;
}

bool StatsReady(const GRacerInfo &r)
{
    return ElapsedRaceTime() > 0.0f && r.AreStatsReady();
}

// Stopped by the time limit counts: that racer's race is over as surely as a knock-out's, and
// leaving the results must end it rather than hand the player back a race with no clock.
bool Ended(const GRacerInfo &r)
{
    return r.mFinishedRacing || r.mTotalled || r.mEngineBlown || r.mKnockedOut || r.mBusted || r.mOutOfTime;
}

void TimeText(const Timer &t, char (&text)[32])
{
    t.PrintToString(text, 0);
}

void Ensure(FEObject *object, uint32_t script)
{
    if (object != nullptr && !FEngIsScriptSet(object, script))
        FEngSetScript(object, script, true);
}

FEString *ColumnString(const char *package, int column, int line)
{
    char name[32];
    FEngSNPrintf(name, sizeof(name), "%s%d",
                 column == 1   ? "COLUMN1_DATA"
                 : column == 2 ? "COLUMN2_DATA"
                               : "COLUMN3_DATA",
                 line);
    return FEngFindString(package, FEHashUpper(name));
}

FEObject *LineGroup(const char *package, int line)
{
    char name[32];
    FEngSNPrintf(name, sizeof(name), "LINE%d_GROUP", line);
    return FEngFindObject(package, FEHashUpper(name));
}

void Label(FEString *text, uint32_t label)
{
    if (text != nullptr)
        FEngSetLanguageHash(text, label);
}

// The value, by format, followed by the unit's text when there is one.
void PrintValue(FEString *text, float value, const char *format, uint32_t unitsHash)
{
    char number[32];
    FEngSNPrintf(number, sizeof(number), format, value);
    if (unitsHash != 0)
        FEPrintf(text, "%s %s", number, Localized(unitsHash));
    else
        FEPrintf(text, "%s", number);
}

// Lap-row states shared by the lap, stage, speed and toll-booth rows: true when the row showed a
// state label instead of its value.
bool LapRowState(FEString *data, FEString *position, int posNum, bool knockOutRow, bool zero)
{
    if (knockOutRow && posNum == -1)
    {
        Label(data, kLabelKnockedOut);
        Label(position, kLabelKnockedOut);
        return true;
    }
    if (zero)
    {
        Label(data, kLabelNotAvailable);
        Label(position, kLabelNotAvailable);
        return true;
    }
    FEPrintf(position, "%d", posNum);
    return false;
}
} // namespace

// ---- rows ----

void InfoStat::Draw()
{
    Label(pTitle, TitleHash);
    Label(pData, InfoHash);
}

void GenericStat::Draw()
{
    Label(pTitle, TitleHash);
    PrintValue(pData, fData, DataFormat, UnitsHash);
}

void TimerStat::Draw()
{
    Label(pTitle, TitleHash);
    char text[32];
    TimeText(Time, text);
    FEPrintf(pData, "%s", text);
}

void RaceResultStat::Draw()
{
    if (RacerInfo == nullptr)
        return;
    const GRacerInfo &r = *RacerInfo;
    FEPrintf(pTitle, "%s", r.GetName() != nullptr ? r.GetName() : "");
    FEPrintf(Position, "%d", r.GetRanking());
    if (const uint32_t ended = RacerEndLabel(r))
        Label(pData, ended);
    else
    {
        char text[32];
        TimeText(Timer().SetTime(r.GetRaceTime()), text);
        FEPrintf(pData, "%s", text);
    }
}

void GenericResult::Draw()
{
    if (RacerInfo == nullptr)
        return;
    const GRacerInfo &r = *RacerInfo;
    FEPrintf(pTitle, "%s", r.GetName() != nullptr ? r.GetName() : "");
    FEPrintf(Position, "%d", r.GetRanking());
    const GRaceStatus *race = Race();
    const bool speedTrap = race != nullptr && race->IsSpeedTrapRace();
    if (!r.mFinishedRacing && !speedTrap)
        Label(pData, kLabelNotAvailable);
    else
        PrintValue(pData, fData, Format, UnitsHash);
}

void LapStat::Draw()
{
    FEPrintf(pTitle, "%d", LapNum);
    if (LapRowState(pData, Position, PosNum, true, Time.GetPackedTime() == 0))
        return;
    char text[32];
    TimeText(Time, text);
    FEPrintf(pData, "%s", text);
}

void StageStat::Draw()
{
    FEPrintf(pTitle, "%d%s", (StageNum + 1) * 20, GetLocalizedPercentSign());
    if (LapRowState(pData, Position, PosNum, false, Time.GetPackedTime() == 0))
        return;
    char text[32];
    TimeText(Time, text);
    FEPrintf(pData, "%s", text);
}

void SpeedStat::Draw()
{
    FEPrintf(pTitle, "%d", LapNum);
    if (LapRowState(pData, Position, PosNum, false, Speed == 0.0f))
        return;
    FEPrintf(pData, "%0.0f", Speed * (Metric() ? kMpsToKmh : kMpsToMph));
}

void TollboothStat::Draw()
{
    FEPrintf(pTitle, "%d", TollboothNum);
    if (LapRowState(pData, Position, PosNum, true, Time.GetPackedTime() == 0))
        return;
    char text[32];
    TimeText(Time, text);
    FEPrintf(pData, "+%s", text);
}

// ---- the panel ----

StatsPanel::~StatsPanel()
{
    TheStats.DeleteAllElements();
}

void StatsPanel::Reset()
{
    TheStats.DeleteAllElements();
    iWidgetToAdd = 1;
}

FEString *StatsPanel::LineString(int column, int line) const
{
    return ColumnString(ParentPkg, column, line);
}

void StatsPanel::InitLine()
{
    if (FEObject *group = LineGroup(ParentPkg, iWidgetToAdd))
        FEngSetScript(group, kScriptInit, true);
}

void StatsPanel::AddStat(RaceStat *row)
{
    InitLine();
    TheStats.AddTail(row);
    ++iWidgetToAdd;
}

void StatsPanel::AddInfoStat(uint32_t titleHash, uint32_t infoHash)
{
    InitLine();
    TheStats.AddTail(new InfoStat(LineString(1, iWidgetToAdd), LineString(3, iWidgetToAdd), titleHash, infoHash));
    ++iWidgetToAdd;
}

void StatsPanel::AddGenericStat(float value, uint32_t titleHash, uint32_t unitsHash, const char *format)
{
    InitLine();
    TheStats.AddTail(
        new GenericStat(LineString(1, iWidgetToAdd), LineString(3, iWidgetToAdd), value, titleHash, unitsHash, format));
    ++iWidgetToAdd;
}

void StatsPanel::AddTimerStat(float seconds, uint32_t titleHash)
{
    InitLine();
    TheStats.AddTail(new TimerStat(LineString(1, iWidgetToAdd), LineString(3, iWidgetToAdd), seconds, titleHash));
    ++iWidgetToAdd;
}

void StatsPanel::Draw(unsigned int count)
{
    FEObject *group = FEngFindObject(ParentPkg, PostRaceResultsScreen::kRacerNameGroup);
    if (count > 1 && RacerName != nullptr && RacerName[0] != '\0')
    {
        Ensure(group, kScriptAppear);
        for (uint32_t icon : kTriggerIcons)
            if (FEImage *image = FEngFindImage(ParentPkg, icon))
                FEngSetButtonTexture(image, icon);
        FEPrintf(ParentPkg, static_cast<int>(PostRaceResultsScreen::kRacerName), "%s", RacerName);
    }
    else
        Ensure(group, kScriptHide);
    // Walked as plain nodes: the list's head node is no widget.
    for (bNode *node = TheStats.HeadNode.GetNext(); !TheStats.bList::EndOfList(node); node = node->GetNext())
        static_cast<FEWidget *>(node)->Draw();
}

// ---- the screen ----

PostRaceResultsScreen::PostRaceResultsScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    GRaceStatus *race = Race();
    const GRaceParameters *parms = race != nullptr ? race->GetRaceParameters() : nullptr;
    mNumberOfRacers = race != nullptr ? static_cast<int>(race->GetRacerCount()) : 0;
    mNumberOfLaps = parms != nullptr ? parms->GetNumLaps() : 0;
    mRaceType = parms != nullptr ? parms->GetRaceType() : GRace::kRaceType_None;
    mPostRaceScreenMode =
        mRaceType == GRace::kRaceType_Tollbooth ? POSTRACESCREENMODE_LAPSTATS : POSTRACESCREENMODE_RESULTS;
    if (race != nullptr)
    {
        mIndexOfCurrentRacer = FindPlayerRacerIndex(*race);
        if (mIndexOfCurrentRacer >= 0)
            mPlayerRacerInfo = race->GetRacerInfo(static_cast<unsigned int>(mIndexOfCurrentRacer));
    }
    for (StatsPanel &panel : RacerStats)
        panel.ParentPkg = GetPackageName();
    RaceResults.ParentPkg = GetPackageName();
    Setup();
}

const GRacerInfo *PostRaceResultsScreen::Winner() const
{
    const GRaceStatus *race = Race();
    return race != nullptr && mIndexOfWinner >= 0 ? race->GetRacerInfo(static_cast<unsigned int>(mIndexOfWinner))
                                                  : nullptr;
}

bool PostRaceResultsScreen::PlayerEnded() const
{
    return mPlayerRacerInfo != nullptr && Ended(*mPlayerRacerInfo);
}

void PostRaceResultsScreen::ShowHeaders(uint32_t c1, uint32_t c2, uint32_t c3)
{
    const char *package = GetPackageName();
    const uint32_t labels[3] = {c1, c2, c3};
    for (int i = 0; i < 3; ++i)
    {
        FEObject *header = FEngFindObject(package, kHeaders[i]);
        if (header == nullptr)
            continue;
        if (labels[i] == 0)
            continue;
        FEngSetVisible(header);
        FEngSetLanguageHash(package, kHeaders[i], labels[i]);
    }
}

void PostRaceResultsScreen::Setup()
{
    const char *package = GetPackageName();
    GRaceStatus *race = Race();
    for (int i = 0; race != nullptr && i < mNumberOfRacers; ++i)
    {
        const GRacerInfo *r = race->GetRacerInfo(static_cast<unsigned int>(i));
        if (r != nullptr && r->mFinishedRacing && r->GetRanking() == 1)
        {
            mIndexOfWinner = i;
            break;
        }
    }
    const bool hidePosition =
        mPostRaceScreenMode == POSTRACESCREENMODE_STATS ||
        (mPostRaceScreenMode == POSTRACESCREENMODE_LAPSTATS && mRaceType == GRace::kRaceType_Tollbooth);
    for (int n = 1; n <= mMaxSlotsLeftSide; ++n)
    {
        if (FEObject *group = LineGroup(package, n))
            FEngSetScript(group, kScriptHide, true);
        if (FEString *column2 = ColumnString(package, 2, n))
        {
            if (hidePosition)
                FEngSetInvisible(column2);
            else
                FEngSetVisible(column2);
        }
    }
    for (uint32_t header : kHeaders)
        if (FEObject *object = FEngFindObject(package, header))
            FEngSetInvisible(object);

    switch (mPostRaceScreenMode)
    {
        case POSTRACESCREENMODE_RESULTS:
            RaceResults.Reset();
            SetupResults();
            RaceResults.Draw(static_cast<unsigned int>(mNumberOfRacers));
            break;
        case POSTRACESCREENMODE_STATS:
        case POSTRACESCREENMODE_LAPSTATS:
        {
            // No player among the racers: the racer views stay empty until a trigger picks one.
            if (!HasCurrentRacer())
                break;
            StatsPanel &panel = RacerStats[mIndexOfCurrentRacer];
            panel.Reset();
            GRacerInfo *record = race->GetRacerInfo(static_cast<unsigned int>(mIndexOfCurrentRacer));
            if (mPostRaceScreenMode == POSTRACESCREENMODE_STATS)
                SetupRacerStats(mIndexOfCurrentRacer, record);
            else
                SetupLapStats(mIndexOfCurrentRacer, record);
            panel.Draw(static_cast<unsigned int>(mNumberOfRacers));
            break;
        }
        default:
            break;
    }
    if (!OnlineOrLan())
        Ensure(FEngFindObject(package, kButtonBar), kScriptAppear);
}

void PostRaceResultsScreen::SetupResults()
{
    const char *package = GetPackageName();
    if (mRaceType >= GRace::kRaceType_P2P && mRaceType <= GRace::kRaceType_Knockout)
        ShowHeaders(0x96B05F47, 0xCE678AD3, 0xB67DA102);
    else if (mRaceType == GRace::kRaceType_SpeedTrap || mRaceType == GRace::kRaceType_Checkpoint)
        ShowHeaders(0x96B05F47, 0xCE678AD3, 0x7540FB04);
    else if (mRaceType == GRace::kRaceType_CashGrab)
        ShowHeaders(0x96B05F47, 0xCE678AD3, kLabelCash);
    else
        for (uint32_t header : kHeaders)
            if (FEObject *object = FEngFindObject(package, header))
                FEngSetVisible(object);
    FEngSetLanguageHash(package, kViewTitle, 0xFF115FFF);
    FEngSetLanguageHash(package, m_RaceButtonHash, 0xD0B8AA33);

    GRaceStatus *race = Race();
    if (race == nullptr)
        return;
    const bool timed = mRaceType >= GRace::kRaceType_P2P && mRaceType <= GRace::kRaceType_Tollbooth;
    const bool speedTrap = mRaceType == GRace::kRaceType_SpeedTrap;
    // Checkpoint and cash-grab racers are scored by what they collected, not by a time: their rows
    // give the points or the cash, as the score table keeps them, rather than leave the table of
    // a finished race empty.
    const bool collected = mRaceType == GRace::kRaceType_Checkpoint || mRaceType == GRace::kRaceType_CashGrab;
    if (!timed && !speedTrap && !collected)
        return;
    for (int place = 1; place <= mNumberOfRacers; ++place)
    {
        const GRacerInfo *racer = nullptr;
        for (int i = 0; i < mNumberOfRacers && racer == nullptr; ++i)
            if (race->GetRacerInfo(static_cast<unsigned int>(i))->GetRanking() == place)
                racer = race->GetRacerInfo(static_cast<unsigned int>(i));
        // A place nobody holds is left out: the status ranks every racer 1 to N.
        if (racer == nullptr)
            continue;
        const int line = RaceResults.iWidgetToAdd;
        FEString *title = RaceResults.LineString(2, line);
        FEString *data = RaceResults.LineString(3, line);
        FEString *position = RaceResults.LineString(1, line);
        if (timed)
            RaceResults.AddStat(new RaceResultStat(title, data, position, racer));
        else if (collected)
            RaceResults.AddStat(new GenericResult(title, data, position, racer, racer->mPointTotal, 0, kWholeNumber));
        else // a speed trap's points are its traps' speeds added up, so they read as a speed
            RaceResults.AddStat(new GenericResult(title, data, position, racer, ShownPoints(racer->mPointTotal),
                                                  SpeedUnit(), kWholeNumber));
    }
}

void PostRaceResultsScreen::SetupRacerStats(int racer, GRacerInfo *record)
{
    const char *package = GetPackageName();
    FEngSetLanguageHash(package, kViewTitle, 0x4E706980);
    uint32_t caption = 0;
    switch (mRaceType)
    {
        case GRace::kRaceType_P2P:
        case GRace::kRaceType_Drag:
            caption = 0x1135F776;
            break;
        case GRace::kRaceType_Circuit:
        case GRace::kRaceType_Knockout:
            caption = 0x7B8F45DF;
            break;
        case GRace::kRaceType_SpeedTrap:
            caption = 0xAEF51E9D;
            break;
        case GRace::kRaceType_Tollbooth:
            caption = 0xAC23368C;
            break;
        case GRace::kRaceType_Checkpoint:
        case GRace::kRaceType_CashGrab:
            caption = 0x8159A0B2; // back to the results: these races keep no lap rows
            break;
        default:
            break;
    }
    if (caption != 0)
        FEngSetLanguageHash(package, m_RaceButtonHash, caption);
    if (record == nullptr || racer < 0 || racer >= kMaxRacers)
        return;
    StatsPanel &panel = RacerStats[racer];
    panel.RacerName = record->GetName() != nullptr ? record->GetName() : "";
    const GRacerInfo &r = *record;
    const bool online = OnlineOrLan();
    switch (mRaceType)
    {
        case GRace::kRaceType_P2P:
        case GRace::kRaceType_Circuit:
        case GRace::kRaceType_Knockout:
            SetupStat_TopSpeed(panel, r);
            SetupStat_AverageSpeed(panel, r);
            if (online)
                SetupStat_NosUsed(panel, r);
            else
            {
                SetupStat_TimeBehind(panel, r);
                if (mRaceType != GRace::kRaceType_P2P)
                    SetupStat_LapVariance(panel, r);
                SetupStat_TrafficCollisions(panel, r);
            }
            break;
        case GRace::kRaceType_Drag:
            SetupStat_ZeroToSixty(panel, r);
            SetupStat_QuarterMile(panel, r);
            SetupStat_PerfectShifts(panel, r);
            if (online)
                SetupStat_NosUsed(panel, r);
            else
            {
                SetupStat_TimeBehind(panel, r);
                SetupStat_TrafficCollisions(panel, r);
            }
            break;
        case GRace::kRaceType_Tollbooth:
        case GRace::kRaceType_Checkpoint:
        case GRace::kRaceType_CashGrab:
            SetupStat_TopSpeed(panel, r);
            SetupStat_AverageSpeed(panel, r);
            SetupStat_TrafficCollisions(panel, r);
            break;
        case GRace::kRaceType_SpeedTrap:
            SetupStat_AccumulatedSpeed(panel, r);
            SetupStat_SpeedVariance(panel, r);
            SetupStat_SpeedBehind(panel, r);
            break;
        default:
            break;
    }
}

void PostRaceResultsScreen::SetupStat_TopSpeed(StatsPanel &panel, const GRacerInfo &r)
{
    if (!StatsReady(r))
        panel.AddInfoStat(0x0EF34382, kLabelNotAvailable);
    else
        panel.AddGenericStat(ShownSpeed(r.mTopSpeed), 0x0EF34382, SpeedUnit(), kWholeNumber);
}

void PostRaceResultsScreen::SetupStat_AverageSpeed(StatsPanel &panel, const GRacerInfo &r)
{
    if (!StatsReady(r))
        panel.AddInfoStat(0x57F4140A, kLabelNotAvailable);
    else
        panel.AddGenericStat(ShownSpeed(r.CalcAverageSpeed()), 0x57F4140A, SpeedUnit(), kWholeNumber);
}

void PostRaceResultsScreen::SetupStat_NosUsed(StatsPanel &panel, const GRacerInfo &r)
{
    if (!StatsReady(r))
        panel.AddInfoStat(0x114E759F, kLabelNotAvailable);
    else if (Metric())
        panel.AddGenericStat(r.mPoundsNOSUsed * kPoundsToKg, 0x114E759F, kLabelKilograms, kWholeNumber);
    else
        panel.AddGenericStat(r.mPoundsNOSUsed, 0x114E759F, kLabelPounds, kWholeNumber);
}

void PostRaceResultsScreen::SetupStat_TimeBehind(StatsPanel &panel, const GRacerInfo &r)
{
    const GRacerInfo *winner = Winner();
    if (winner == nullptr || winner == &r)
        panel.AddInfoStat(0xAB44ED8B, kLabelNotAvailable);
    else
        panel.AddTimerStat(std::fabs(winner->GetRaceTime() - r.GetRaceTime()), 0xAB44ED8B);
}

void PostRaceResultsScreen::SetupStat_LapVariance(StatsPanel &panel, const GRacerInfo &r)
{
    const GRaceStatus *race = Race();
    if (race == nullptr || r.mLapsCompleted <= 1)
        panel.AddInfoStat(0x4121E8C4, kLabelNotAvailable);
    else
        panel.AddTimerStat(race->GetWorstLapTime(&r) - race->GetBestLapTime(&r), 0x4121E8C4);
}

void PostRaceResultsScreen::SetupStat_TrafficCollisions(StatsPanel &panel, const GRacerInfo &r)
{
    if (ElapsedRaceTime() <= 0.0f)
        panel.AddInfoStat(0x094BFDFC, kLabelNotAvailable);
    else
        panel.AddGenericStat(static_cast<float>(r.mNumTrafficCarsHit), 0x094BFDFC, 0, kWholeNumber);
}

void PostRaceResultsScreen::SetupStat_ZeroToSixty(StatsPanel &panel, const GRacerInfo &r)
{
    const uint32_t title = Metric() ? 0xB8CF16FC : 0xCCBC22B3;
    if (r.mZeroToSixtyTime <= 0.0f || !r.AreStatsReady())
        panel.AddInfoStat(title, kLabelNotAvailable);
    else
        panel.AddTimerStat(r.mZeroToSixtyTime, title);
}

void PostRaceResultsScreen::SetupStat_QuarterMile(StatsPanel &panel, const GRacerInfo &r)
{
    const uint32_t title = Metric() ? 0x1C6F2A82 : 0x49FD5DCB;
    if (r.mQuarterMileTime <= 0.0f || !r.AreStatsReady())
        panel.AddInfoStat(title, kLabelNotAvailable);
    else
        panel.AddTimerStat(r.mQuarterMileTime, title);
}

void PostRaceResultsScreen::SetupStat_PerfectShifts(StatsPanel &panel, const GRacerInfo &r)
{
    if (!StatsReady(r))
        panel.AddInfoStat(0x680AC597, kLabelNotAvailable);
    else
        panel.AddGenericStat(static_cast<float>(r.mNumPerfectShifts), 0x680AC597, 0, kWholeNumber);
}

void PostRaceResultsScreen::SetupStat_AccumulatedSpeed(StatsPanel &panel, const GRacerInfo &r)
{
    if (ElapsedRaceTime() <= 0.0f)
        panel.AddInfoStat(0xD57E02AB, kLabelNotAvailable);
    else
        panel.AddGenericStat(ShownPoints(r.mPointTotal), 0xD57E02AB, SpeedUnit(), kWholeNumber);
}

void PostRaceResultsScreen::SetupStat_SpeedVariance(StatsPanel &panel, const GRacerInfo &r)
{
    const GRaceStatus *race = Race();
    const float worst = race != nullptr ? race->GetWorstSpeedTrapSpeed(&r) : 0.0f;
    const float best = race != nullptr ? race->GetBestSpeedTrapSpeed(&r) : 0.0f;
    if (worst <= 0.0f || best <= 0.0f)
        panel.AddInfoStat(0x6EEABE8C, kLabelNotAvailable);
    else
        panel.AddGenericStat(std::fabs(worst - best) * (Metric() ? kMpsToKmh : kMpsToMph), 0x6EEABE8C, SpeedUnit(),
                             kWholeNumber);
}

void PostRaceResultsScreen::SetupStat_SpeedBehind(StatsPanel &panel, const GRacerInfo &r)
{
    const GRacerInfo *winner = Winner();
    if (winner == nullptr)
        panel.AddInfoStat(0x2E54B7ED, kLabelNotAvailable);
    else
        panel.AddGenericStat(std::fabs(ShownPoints(winner->mPointTotal) - ShownPoints(r.mPointTotal)), 0x2E54B7ED,
                             SpeedUnit(), kWholeNumber);
}

void PostRaceResultsScreen::SetupLapStats(int racer, GRacerInfo *record)
{
    const char *package = GetPackageName();
    FEngSetLanguageHash(package, m_RaceButtonHash, 0x8159A0B2);
    GRaceStatus *race = Race();
    if (record == nullptr || race == nullptr || racer < 0 || racer >= kMaxRacers)
        return;
    StatsPanel &panel = RacerStats[racer];
    const GRacerInfo &r = *record;
    const unsigned int index = static_cast<unsigned int>(racer);
    const auto line = [&panel](int column) { return panel.LineString(column, panel.iWidgetToAdd); };
    switch (mRaceType)
    {
        case GRace::kRaceType_P2P:
        case GRace::kRaceType_Drag:
            FEngSetLanguageHash(package, kViewTitle, 0x34BA50FF);
            ShowHeaders(0xE8B7D527, 0x96B05F47, 0xB67DA102);
            for (int s = 0; s < GRacerInfo::kNumSplits; ++s)
                panel.AddStat(new StageStat(line(1), line(3), line(2), s, r.mSplitTimes[s], r.mSplitRankings[s]));
            panel.AddStat(new StageStat(line(1), line(3), line(2), GRacerInfo::kNumSplits,
                                        r.mFinishedRacing ? r.GetRaceTime() : 0.0f, r.GetRanking()));
            break;
        case GRace::kRaceType_Circuit:
        case GRace::kRaceType_Knockout:
        {
            FEngSetLanguageHash(package, kViewTitle, 0x9C8D7FE8);
            ShowHeaders(0x0000BF9C, 0x96B05F47, 0xB67DA102);
            const int laps = race->GetRaceParameters() != nullptr ? race->GetRaceParameters()->GetNumLaps() : 0;
            for (int l = 0; l < laps; ++l)
            {
                int pos = race->GetLapPosition(static_cast<unsigned int>(l), index, true);
                if (r.mKnockedOut && pos <= 1)
                    pos = -1;
                panel.AddStat(new LapStat(line(1), line(3), line(2), l + 1,
                                          race->GetLapTime(static_cast<unsigned int>(l), index, false), pos));
            }
            break;
        }
        case GRace::kRaceType_SpeedTrap:
            FEngSetLanguageHash(package, kViewTitle, 0xECD0E6A6);
            ShowHeaders(0xEE1EDC76, 0x96B05F47, 0x7540FB04);
            race->SortCheckPointRankings();
            for (unsigned int t = 0; t < race->GetNumRaceSpeedTraps(); ++t)
                panel.AddStat(new SpeedStat(line(1), line(3), line(2), static_cast<int>(t) + 1,
                                            race->GetRaceSpeedTrapSpeed(t, index),
                                            race->GetRaceSpeedTrapPosition(t, index)));
            break;
        case GRace::kRaceType_Tollbooth:
        {
            FEngSetLanguageHash(package, kViewTitle, 0xD10A8EA2);
            ShowHeaders(0xA15E4505, 0, 0xB67DA102);
            FEngSetLanguageHash(package, m_RaceButtonHash, 0xD0B8AA33);
            const int booths = race->GetNumRaceTollbooths();
            for (int b = 0; b < booths; ++b)
                panel.AddStat(new TollboothStat(line(1), line(3), line(2), b + 1,
                                                race->GetRaceTollboothTime(static_cast<unsigned int>(b), index), 1));
            panel.AddStat(new TollboothStat(line(1), line(3), line(2), booths + 1,
                                            r.mFinishedRacing ? race->GetRaceTimeRemaining() : 0.0f, 1));
            break;
        }
        default:
            break;
    }
    panel.RacerName = r.GetName() != nullptr ? r.GetName() : "";
}

void PostRaceResultsScreen::AskQuitOrRestart(uint32_t message1, uint32_t label)
{
    DialogInterface::ShowTwoButtons(GetPackageName(), kDialogPackage, dialog_alert, text_hash_ok, text_hash_cancel,
                                    message1, kConfirmCancelled, kConfirmCancelled, first_dialog_button2, label);
}

void PostRaceResultsScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    const char *package = GetPackageName();
    cFEng *feng = cFEng::mInstance;
    const bool blocked = FEngIsScriptSet(package, kInputBlocker, kScriptHide);
    switch (msg)
    {
        case kStartMessage:
            if (OnlineOrLan())
            {
                FEngSetScript(package, kOnlineHide, kScriptHide, true);
                FEngSetScript(package, kOnlineShow, kScriptAppear, true);
            }
            return;
        case kPadAccept:
        {
            if (blocked)
                return;
            const GRaceStatus *race = Race();
            const GRaceParameters *parms = race != nullptr ? race->GetRaceParameters() : nullptr;
            if (race != nullptr && race->GetRaceContext() == GRace::kRaceContext_Career && parms != nullptr &&
                parms->GetIsBossRace() && PlayerEnded() && mPlayerRacerInfo->GetRanking() != 1)
                AskQuitOrRestart(kMsgConfirmQuit, kLabelQuitBossRace);
            else
                NotificationMessage(kMsgConfirmQuit, nullptr, 0, 0);
            return;
        }
        case kMsgConfirmQuit:
            FEngSetScript(package, kContinueButton, kScriptContinue, true);
            return;
        case kConfirmCancelled:
            if (feng != nullptr)
                feng->QueuePackageMessage(kCancelledToPackage, package, nullptr);
            return;
        case kPadLTrigger:
        case kPadRTrigger:
            if (mPostRaceScreenMode == POSTRACESCREENMODE_RESULTS || mNumberOfRacers <= 0)
                return;
            if (msg == kPadLTrigger)
                mIndexOfCurrentRacer = mIndexOfCurrentRacer <= 0 ? mNumberOfRacers - 1 : mIndexOfCurrentRacer - 1;
            else
                mIndexOfCurrentRacer = mIndexOfCurrentRacer + 1 >= mNumberOfRacers ? 0 : mIndexOfCurrentRacer + 1;
            Setup();
            return;
        case kPadButton4:
            if (mRaceType == GRace::kRaceType_Tollbooth)
                mPostRaceScreenMode = mPostRaceScreenMode == POSTRACESCREENMODE_LAPSTATS ? POSTRACESCREENMODE_STATS
                                                                                         : POSTRACESCREENMODE_LAPSTATS;
            else if (mRaceType == GRace::kRaceType_Checkpoint || mRaceType == GRace::kRaceType_CashGrab)
                // No lap view to step through: it would be an empty page.
                mPostRaceScreenMode = mPostRaceScreenMode == POSTRACESCREENMODE_RESULTS ? POSTRACESCREENMODE_STATS
                                                                                        : POSTRACESCREENMODE_RESULTS;
            else
                mPostRaceScreenMode =
                    static_cast<PostRaceScreenMode>((mPostRaceScreenMode + 1) % POSTRACESCREENMODE_NUMMODES);
            Setup();
            return;
        case kPadButton5:
            if (!OnlineOrLan())
                AskQuitOrRestart(kMsgRestartConfirmed, kLabelRestart);
            return;
        case kMsgRestartConfirmed:
            new EUnPause();
            if (feng != nullptr && feng->IsPackagePushed(kPhotoFinish))
                PhotoFinishScreen::mRestartSelected = 1;
            else
                new ERestartRace();
            return;
        case kExitComplete:
            ExitComplete();
            return;
        default:
            return;
    }
}

void PostRaceResultsScreen::ExitComplete()
{
    if (OnlineOrLan())
        return;
    cFEng *feng = cFEng::mInstance;
    if (feng != nullptr && feng->IsPackagePushed(kPhotoFinish))
    {
        // Back to the photo finish under this screen: this one goes, and the backdrop its button
        // brought between them, but not one the card's own push brought under it.
        const int above = feng->NumScreensAbove(kPhotoFinish);
        feng->QueuePackagePop(above > 0 ? above : 1);
        return;
    }
    GRaceStatus *race = Race();
    const GRaceParameters *parms = race != nullptr ? race->GetRaceParameters() : nullptr;
    const bool ended = PlayerEnded();
    if (race != nullptr && race->GetRaceContext() == GRace::kRaceContext_Career &&
        !(parms != nullptr && parms->GetIsDDayRace()))
    {
        if (ended)
        {
            race->RaceAbandoned();
            MNotifyRaceAbandoned().Post(UCrc32("Gameplay"));
        }
        new EUnPause();
        return;
    }
    if (ended)
        new EQuitToFE(GARAGETYPE_MAIN_FE, nullptr);
    else
        new EUnPause();
}

eMenuSoundTriggers PostRaceResultsScreen::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    const bool sideways = msg == kSoundLeft || msg == kSoundRight;
    if (sideways && (mNumberOfRacers <= 1 || mPostRaceScreenMode == POSTRACESCREENMODE_RESULTS))
        return UISND_NONE;
    if ((sideways || msg == kSoundAccept) && FEngIsScriptSet(GetPackageName(), kInputBlocker, kScriptHide))
        return UISND_NONE;
    return MenuScreen::NotifySoundMessage(msg, trigger);
}
