#pragma once
// GRaceDatabase: the race catalogue and the keeper of race progress, made once at start-up (Init)
// after the gameplay manager has loaded its resident vault. It owns one GRaceParameters with its
// index record per race collection and one GRaceBin per race bin (both arrays in the
// virtual-memory pool; the catalogue never changes), up to kMaxCustomRaces custom races (from
// FastMem), the start-up race and the score table (one GRaceSaveInfo per catalogued race, pool 0).
// Scores and bin progress travel in the saves through race_saves.h. Main thread only.
#include "attrib/attrib_classes.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_saves.h"

#include <cstdint>

using GRaceType = GRace::Type;
using GRace::kRaceType_Drag;

class GActivity;
class GVault;
namespace Attrib
{
class Class;
}

// A career tier: its collection, its own vault (marked as a race-bin vault) and its progress.
class GRaceBin
{
  public:
    struct BinStats
    {
        uint16_t mChallengesCompleted;
        uint16_t mRacesWon;
    };

    explicit GRaceBin(uint32_t collectionKey);

    uint32_t GetCollectionKey() const { return mBinRecord.GetCollection(); }
    GVault *GetChildVault() const { return mChildVault; }
    int GetBinNumber() const;
    float GetBaseOpenWorldHeat() const;
    float GetMaxOpenWorldHeat() const;
    float GetScaleOpenWorldHeat() const;
    int GetRequiredBounty() const;
    int GetRequiredChallenges() const;
    int GetRequiredRaceWins() const;

    unsigned int GetBossRaceCount() const;
    unsigned int GetWorldRaceCount() const;
    unsigned int GetBaselineUnlockCount() const;
    unsigned int GetBarrierCount() const;
    // The event hash of the race of entry i; 0 when no catalogued race has that key.
    uint32_t GetBossRaceHash(unsigned int i) const;
    uint32_t GetWorldRaceHash(unsigned int i) const;
    uint32_t GetBaselineUnlock(unsigned int i) const;
    // Entry i of "Barriers" without its leading "*" (which marks a flipped barrier); null when none.
    const char *GetBarrierName(unsigned int i) const;
    bool GetBarrierIsFlipped(unsigned int i) const;
    void EnableBarriers() const;
    void DisableBarriers() const;

    unsigned int GetCompletedChallenges() const { return mStats.mChallengesCompleted; }
    unsigned int GetAwardedRaceWins() const { return mStats.mRacesWon; }
    void SetCompletedChallenges(unsigned int n) { mStats.mChallengesCompleted = static_cast<uint16_t>(n); }
    void SetRacesWon(unsigned int n) { mStats.mRacesWon = static_cast<uint16_t>(n); }
    // The stats record, GRaceBinProgress::kStatsBytes bytes; both return that length.
    unsigned int Serialize(unsigned char *buffer) const;
    unsigned int Deserialize(const unsigned char *buffer);
    // Recounts races won and challenges completed.
    void RefreshProgress();

  private:
    const char *RawBarrier(unsigned int i) const;

    Attrib::Gen::gameplay mBinRecord;
    GVault *mChildVault = nullptr;
    BinStats mStats = {};
};

class GRaceDatabase
{
  public:
    enum ScoreFlags
    {
        kCompleted_ContextQuickRace = 1,
        kCompleted_ContextCareer = 2,
        kCompleted_ContextAny = 3,
        kUnlocked_QuickRace = 4,
        kUnlocked_Career = 8,
        kUnlocked_Online = 16,
    };
    static constexpr unsigned int kMaxCustomRaces = 4;
    // The most score records a profile save holds.
    static constexpr unsigned int kMaxSavedScores = 300;
    static constexpr unsigned int kNumDDayRaces = 5;
    static const char *const sDDayRaces[kNumDDayRaces];

    // Builds the bins, the races and the score table from the gameplay class's collections.
    GRaceDatabase();
    ~GRaceDatabase();
    GRaceDatabase(const GRaceDatabase &) = delete;
    GRaceDatabase &operator=(const GRaceDatabase &) = delete;

    static void Init();
    static void Shutdown();

    // Races: the catalogue first, then the custom races.
    unsigned int GetRaceCount() const { return mRaceCountStatic + mRaceCountDynamic; }
    GRaceParameters *GetRaceParameters(unsigned int index) const;
    GRaceParameters *GetRaceFromHash(uint32_t eventHash) const;
    GRaceParameters *GetRaceFromKey(uint32_t collectionKey) const;
    GRaceParameters *GetRaceFromActivity(const GActivity *activity) const;
    // The event ID of the first D-Day race not completed in the career, or null.
    const char *GetNextDDayRace();
    // Empty: the opening races' records would load the career's vault now, its reads' 16 ms shifting every later frame.
    void SimulateDDayComplete() {}
    // The races a win of race opens: each gains kUnlocked_Career, and kUnlocked_QuickRace unless
    // it is never in quick race.
    void UnlockRacesOf(const GRaceParameters &race);

    // Bins.
    unsigned int GetBinCount() const { return mBinCount; }
    GRaceBin *GetBin(unsigned int index) const { return index < mBinCount ? &mBins[index] : nullptr; }
    GRaceBin *GetBinNumber(int binNumber) const;
    void RefreshBinProgress();
    // The bin progress block: its length in bytes, or 0 (nothing written) when capacity is short.
    unsigned int SerializeBins(unsigned char *buffer, unsigned int capacity) const;
    // Reads a block of length bytes (outside input: read only within length); returns the bytes read.
    unsigned int DeserializeBins(const unsigned char *buffer, unsigned int length);

    // Custom races and the start-up race.
    GRaceCustom *AllocCustomRace(GRaceParameters *race);
    void FreeCustomRace(GRaceCustom *custom);
    void DestroyCustomRace(GRaceCustom *custom);
    void SetStartupRace(GRaceCustom *custom, GRace::Context context);
    GRaceCustom *GetStartupRace() const { return mStartupRace; }
    GRace::Context GetStartupRaceContext() const { return mStartupRaceContext; }
    void ClearStartupRace();

    // Scores.
    void ClearRaceScores();
    // The race's record; a hash without one claims the first free record; null on a full table.
    GRaceSaveInfo *GetScoreInfo(uint32_t eventHash);
    bool CheckRaceScoreFlags(uint32_t eventHash, uint32_t flags);
    void ResetCareerCompleteFlag(uint32_t eventHash);
    // Records the running race's result for its winning player.
    void UpdateRaceScore(bool completed);
    // Replaces the table by saved records; records of unknown races are dropped.
    void LoadBestScores(const GRaceSaveInfo *records, unsigned int count);
    unsigned int GetScoreCount() const { return mRaceCountStatic; }
    const GRaceSaveInfo *GetScoreTable() const { return mRaceScoreInfo; }

    // From the gameplay vaults.
    void NotifyVaultUnloading(GVault *vault);
    void NotifyVaultLoaded(GVault *vault);

    static inline GRaceDatabase *mObj = nullptr;

  private:
    void BuildBinList();
    void BuildRaceList();
    void BuildScoreList();
    void SetInitialUnlocks();
    void RecordBestResult(GRaceSaveInfo &record, GRace::Type type, const GRacerInfo &racer) const;
    unsigned int CountCollections(bool (*qualifies)(const Attrib::Collection *)) const;

    unsigned int mRaceCountStatic = 0;
    unsigned int mRaceCountDynamic = 0;
    GRaceIndexData *mRaceIndex = nullptr;
    GRaceParameters *mRaceParameters = nullptr;
    GRaceCustom *mRaceCustom[kMaxCustomRaces] = {};
    unsigned int mBinCount = 0;
    GRaceBin *mBins = nullptr;
    const Attrib::Class *mGameplayClass = nullptr;
    GRaceCustom *mStartupRace = nullptr;
    GRace::Context mStartupRaceContext = GRace::kRaceContext_QuickRace;
    GRaceSaveInfo *mRaceScoreInfo = nullptr;
};

// Free roam: the race status roams, or the race database starts no race.
bool IsFreeRoaming();
