#pragma once
// PostRaceResultsScreen ("PostRace_Results.fng"): the finished race in three views, the results
// table, one racer's statistics and one racer's laps (splits, laps, speed traps or toll booths by
// race type), each built from the race status when it is shown and never written back. Rows are
// RaceStat widgets bound to the numbered line objects of the package (11 lines) and owned by a
// StatsPanel; a row past the last line is kept but draws nothing. Without a player among the racers
// the racer views stay empty until a trigger picks a racer. Main thread only.
#include "base/blist.h"
#include "main/timer.h"
#include "ui/fe_widget.h"
#include "ui/menu_screen.h"

#include <cstdint>

class GRacerInfo;
struct FEString;
struct ScreenConstructorData;

enum PostRaceScreenMode
{
    POSTRACESCREENMODE_RESULTS = 0,
    POSTRACESCREENMODE_STATS = 1,
    POSTRACESCREENMODE_LAPSTATS = 2,
    POSTRACESCREENMODE_NUMMODES = 3,
};

// One row: a title and a data string of its line.
class RaceStat : public FEStatWidget
{
  public:
    RaceStat(FEString *title, FEString *data) : FEStatWidget(true)
    {
        pTitle = title;
        pData = data;
    }
};

class InfoStat : public RaceStat
{
  public:
    InfoStat(FEString *title, FEString *data, uint32_t titleHash, uint32_t infoHash)
        : RaceStat(title, data), TitleHash(titleHash), InfoHash(infoHash)
    {
    }
    void Draw() override;
    uint32_t TitleHash;
    uint32_t InfoHash;
};

class GenericStat : public RaceStat
{
  public:
    GenericStat(FEString *title, FEString *data, float value, uint32_t titleHash, uint32_t unitsHash,
                const char *format)
        : RaceStat(title, data), fData(value), TitleHash(titleHash), UnitsHash(unitsHash), DataFormat(format)
    {
    }
    void Draw() override;
    float fData;
    uint32_t TitleHash;
    uint32_t UnitsHash; // 0: no unit
    const char *DataFormat;
};

class TimerStat : public RaceStat
{
  public:
    TimerStat(FEString *title, FEString *data, float seconds, uint32_t titleHash)
        : RaceStat(title, data), TitleHash(titleHash)
    {
        Time.SetTime(seconds);
    }
    void Draw() override;
    Timer Time;
    uint32_t TitleHash;
};

// A row of the results table or of the lap view: a third string for the position.
class ResultStat : public RaceStat
{
  public:
    ResultStat(FEString *title, FEString *data, FEString *position, const GRacerInfo *racer)
        : RaceStat(title, data), Position(position), RacerInfo(racer)
    {
    }
    FEString *Position;
    const GRacerInfo *RacerInfo; // null on lap rows
};

class RaceResultStat : public ResultStat
{
  public:
    using ResultStat::ResultStat;
    void Draw() override;
};

class GenericResult : public ResultStat
{
  public:
    GenericResult(FEString *title, FEString *data, FEString *position, const GRacerInfo *racer, float value,
                  uint32_t unitsHash, const char *format)
        : ResultStat(title, data, position, racer), UnitsHash(unitsHash), fData(value), Format(format)
    {
    }
    void Draw() override;
    uint32_t UnitsHash;
    float fData;
    const char *Format;
};

class LapStat : public ResultStat
{
  public:
    LapStat(FEString *title, FEString *data, FEString *position, int lap, float seconds, int pos)
        : ResultStat(title, data, position, nullptr), LapNum(lap), PosNum(pos)
    {
        Time.SetTime(seconds);
    }
    void Draw() override;
    int LapNum;
    Timer Time;
    int PosNum; // -1: knocked out
};

class StageStat : public ResultStat
{
  public:
    StageStat(FEString *title, FEString *data, FEString *position, int stage, float seconds, int pos)
        : ResultStat(title, data, position, nullptr), StageNum(stage), PosNum(pos)
    {
        Time.SetTime(seconds);
    }
    void Draw() override;
    int StageNum;
    Timer Time;
    int PosNum;
};

class SpeedStat : public ResultStat
{
  public:
    SpeedStat(FEString *title, FEString *data, FEString *position, int trap, float speed, int pos)
        : ResultStat(title, data, position, nullptr), LapNum(trap), Speed(speed), PosNum(pos)
    {
    }
    void Draw() override;
    int LapNum;
    float Speed; // m/s
    int PosNum;
};

class TollboothStat : public ResultStat
{
  public:
    TollboothStat(FEString *title, FEString *data, FEString *position, int booth, float seconds, int pos)
        : ResultStat(title, data, position, nullptr), TollboothNum(booth), PosNum(pos)
    {
        Time.SetTime(seconds);
    }
    void Draw() override;
    int TollboothNum;
    Timer Time;
    int PosNum; // -1: knocked out
};

// The rows of one view, in the order added, on lines 1, 2, ... of ParentPkg. Owns the rows.
class StatsPanel
{
  public:
    StatsPanel() = default;
    virtual ~StatsPanel();
    StatsPanel(const StatsPanel &) = delete;
    StatsPanel &operator=(const StatsPanel &) = delete;

    void Reset();
    void AddStat(RaceStat *row);
    void AddInfoStat(uint32_t titleHash, uint32_t infoHash);
    void AddGenericStat(float value, uint32_t titleHash, uint32_t unitsHash, const char *format);
    void AddTimerStat(float seconds, uint32_t titleHash);
    // count: the race's racers; the racer's name shows only with more than one.
    void Draw(unsigned int count);
    // The string of a column (1 to 3) of a line; null when the package lacks it.
    FEString *LineString(int column, int line) const;
    int GetNumStats() const { return TheStats.CountElements(); }

    bTList<FEWidget> TheStats;
    int iWidgetToAdd = 1;
    const char *RacerName = "";
    const char *ParentPkg = "";

  private:
    void InitLine();
};

class PostRaceResultsScreen : public MenuScreen
{
  public:
    static constexpr int kMaxRacers = 16;
    static constexpr int kLines = 11;
    static constexpr uint32_t kViewTitle = 0x2D691760;
    static constexpr uint32_t kHeaders[3] = {0x586AB4A6, 0x44AC8987, 0x30EE5E68};
    static constexpr uint32_t kRacerNameGroup = 0x8A41F5B9;
    static constexpr uint32_t kRacerName = 0xEB43CCB0;
    static constexpr uint32_t kViewButton = 0x5CED1D04;
    static constexpr uint32_t kContinueButton = 0x47FF4E7C;
    static constexpr uint32_t kButtonBar = 0x445A862B;
    static constexpr uint32_t kInputBlocker = 0x57EFB2FB;
    static constexpr uint32_t kMsgConfirmQuit = 0x30ED2368;
    static constexpr uint32_t kMsgRestartConfirmed = 0xE1A57D51;

    explicit PostRaceResultsScreen(ScreenConstructorData *sd);
    ~PostRaceResultsScreen() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;

    void Setup();
    void SetupResults();
    void SetupRacerStats(int racer, GRacerInfo *record);
    void SetupLapStats(int racer, GRacerInfo *record);

    void SetupStat_TopSpeed(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_AverageSpeed(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_NosUsed(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_TimeBehind(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_LapVariance(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_TrafficCollisions(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_ZeroToSixty(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_QuarterMile(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_PerfectShifts(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_AccumulatedSpeed(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_SpeedVariance(StatsPanel &panel, const GRacerInfo &r);
    void SetupStat_SpeedBehind(StatsPanel &panel, const GRacerInfo &r);

    StatsPanel RacerStats[kMaxRacers];
    StatsPanel RaceResults;
    int mNumberOfRacers = 0;
    int mIndexOfWinner = -1;
    int mIndexOfCurrentRacer = -1;
    int mNumberOfLaps = 0;
    int mNumberOfStats = 0;
    int mRaceType = -1; // GRace::Type
    PostRaceScreenMode mPostRaceScreenMode = POSTRACESCREENMODE_RESULTS;
    GRacerInfo *mPlayerRacerInfo = nullptr;
    int mMaxSlotsLeftSide = kLines;
    uint32_t m_RaceButtonHash = kViewButton;
    int m_lastErrorKind = 0;
    int m_lastErrorCode = 0;
    bool m_raceResultsUploaded = false;

  private:
    bool HasCurrentRacer() const { return mIndexOfCurrentRacer >= 0 && mIndexOfCurrentRacer < mNumberOfRacers; }
    const GRacerInfo *Winner() const;
    bool PlayerEnded() const;
    void ShowHeaders(uint32_t c1, uint32_t c2, uint32_t c3);
    void AskQuitOrRestart(uint32_t message1, uint32_t label);
    void ExitComplete();
};
