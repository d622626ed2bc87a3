#pragma once
// The race catalogue: every race and race bin of the gameplay data, and the race that the next
// world load starts. Made once at start-up, after the gameplay manager has loaded its resident
// vault. Main thread only.
// TODO: the race database work completes this (race index records, the score table, custom races,
// bin progress and unlocks, look-ups by event hash); until then it lists the bins and races with
// their vaults and keeps the start-up race.
#include "gameplay/g_race_status.h"

#include <cstdint>
#include <vector>

using GRaceType = GRace::Type;
using GRace::kRaceType_Drag;

class GVault;

// A career tier: its collection and its own vault (marked as a race-bin vault).
class GRaceBin
{
  public:
    explicit GRaceBin(uint32_t collectionKey);
    uint32_t GetCollectionKey() const { return mCollectionKey; }
    GVault *GetChildVault() const { return mChildVault; }

  private:
    uint32_t mCollectionKey;
    GVault *mChildVault = nullptr;
};

class GRaceDatabase
{
  public:
    GRaceDatabase() = default;
    ~GRaceDatabase();
    GRaceDatabase(const GRaceDatabase &) = delete;
    GRaceDatabase &operator=(const GRaceDatabase &) = delete;

    // Builds the bins, then the races, from the gameplay class's collections.
    static void Init();
    static void Shutdown();

    unsigned int GetRaceCount() const { return static_cast<unsigned int>(mRaces.size()); }
    GRaceParameters *GetRaceParameters(unsigned int index) const { return mRaces[index]; }
    GRaceParameters *GetRaceFromKey(uint32_t collectionKey) const;
    // TODO: the race database work finds races by the hash of their event ID; until then none.
    GRaceParameters *GetRaceFromHash(uint32_t) const { return nullptr; }
    unsigned int GetBinCount() const { return static_cast<unsigned int>(mBins.size()); }
    GRaceBin *GetBin(unsigned int index) const { return mBins[index]; }

    // Null when no race starts directly.
    GRaceParameters *GetStartupRace() { return mStartupRace; }
    GRace::Context GetStartupRaceContext() const { return mStartupRaceContext; }
    void SetStartupRace(GRaceParameters *race, GRace::Context context)
    {
        mStartupRace = race;
        mStartupRaceContext = context;
    }
    void ClearStartupRace() { SetStartupRace(nullptr, GRace::kRaceContext_QuickRace); }

    // The races of the vault take up or release their attribute records; a start-up race whose
    // vault goes is cleared.
    void NotifyVaultLoaded(GVault *vault);
    void NotifyVaultUnloading(GVault *vault);

    GRaceParameters *mStartupRace = nullptr;
    GRace::Context mStartupRaceContext = GRace::kRaceContext_QuickRace;
    static inline GRaceDatabase *mObj = nullptr;

  private:
    std::vector<GRaceBin *> mBins;
    std::vector<GRaceParameters *> mRaces;
};
