#pragma once
// The running race as the layers below and the gameplay manager ask about it: a race's parameters
// (its type, its collection and its vaults) and the race status.
// TODO: the race parameters, race database and race status work completes this (the parameters
// read from the race's collection, custom races and their activities, the race status's progress,
// bins and barriers); until then a race is its type, its collection key and its two vaults, and
// the race status keeps only the race context and the bin it belongs to.
#include "base/umath.h"
#include "base/utl_listable.h"

#include <cstdint>
#include <vector>

class GVault;
class GRaceBin;

namespace GRace
{
enum Type
{
    kRaceType_None = -1,
    kRaceType_P2P = 0,
    kRaceType_Circuit = 1,
    kRaceType_Drag = 2,
    kRaceType_Knockout = 3,
    kRaceType_Tollbooth = 4,
    kRaceType_SpeedTrap = 5,
    kRaceType_Checkpoint = 6,
    kRaceType_CashGrab = 7,
    kRaceType_Challenge = 8,
    kRaceType_JumpToSpeedTrap = 9,
    kRaceType_JumpToMilestone = 10,
};

enum Context
{
    kRaceContext_QuickRace = 0,
    kRaceContext_Online = 1,
    kRaceContext_Career = 2,
    kRaceContext_Count = 3,
};
} // namespace GRace

class GRaceParameters
{
  public:
    GRaceParameters() = default;
    explicit GRaceParameters(GRace::Type type) : mRaceType(type) {}
    // The race of a gameplay collection: its own vault by its "gameplayvault" name, its parent
    // vault the one holding the collection.
    explicit GRaceParameters(uint32_t collectionKey);
    virtual ~GRaceParameters() = default;

    GRace::Type GetRaceType() const { return mRaceType; }
    uint32_t GetCollectionKey() const { return mCollectionKey; }
    GVault *GetChildVault() const { return mChildVault; }
    GVault *GetParentVault() const { return mParentVault; }

    GRace::Type mRaceType = GRace::kRaceType_Drag;

    // A shortcut marker or barrier exemption: a place and heading on the road; a shortcut also
    // carries its take-up chances (attributes LowSkillShortcutChance 0x4EFB950A and
    // HighSkillShortcutChance 0x16FABA11; above 1 they are percentages).
    // TODO: the race parameters work completes these from the race's marker collections; until
    // then a race has the markers its creator lists here.
    struct Marker
    {
        UMath::Vector3 mPosition;
        UMath::Vector3 mDirection;
        float mLowSkillShortcutChance = 0.0f;
        float mHighSkillShortcutChance = 0.0f;
    };
    unsigned int GetNumShortcuts() const { return static_cast<unsigned int>(mShortcuts.size()); }
    const Marker *GetShortcut(unsigned int i) const { return i < mShortcuts.size() ? &mShortcuts[i] : nullptr; }
    unsigned int GetNumBarrierExemptions() const { return static_cast<unsigned int>(mBarrierExemptions.size()); }
    const Marker *GetBarrierExemption(unsigned int i) const
    {
        return i < mBarrierExemptions.size() ? &mBarrierExemptions[i] : nullptr;
    }
    std::vector<Marker> mShortcuts;
    std::vector<Marker> mBarrierExemptions;

  private:
    uint32_t mCollectionKey = 0;
    GVault *mChildVault = nullptr;
    GVault *mParentVault = nullptr;
};

// The status of the race being run; the one instance exists while a race does.
class GRaceStatus : public UTL::Collections::Singleton<GRaceStatus>
{
  public:
    enum PlayMode
    {
        kPlayMode_Roaming = 0,
        kPlayMode_Racing = 1,
    };

    explicit GRaceStatus(GRaceParameters *parameters)
        : UTL::Collections::Singleton<GRaceStatus>(this), mRaceParameters(parameters)
    {
    }
    GRaceParameters *GetRaceParameters() const { return mRaceParameters; }

    void SetRaceContext(GRace::Context context) { mRaceContext = context; }
    GRace::Context GetRaceContext() const { return mRaceContext; }
    GRaceBin *GetCurrentBin() const { return mCurrentBin; }
    void SetCurrentBin(GRaceBin *bin) { mCurrentBin = bin; }
    void Update(float) {}
    void EnableBinBarriers() {}

    bool mRefreshBinAfterRace = false;
    PlayMode mPlayMode = kPlayMode_Roaming; // the scenery culling leaves out race-only pieces while roaming
    bool mActivelyRacing = false;           // the race is under way (not before the start or after the end)
    bool mScriptWaitingForLoad = false;     // the race script waits for a load to finish

  private:
    GRaceParameters *mRaceParameters;
    GRace::Context mRaceContext = GRace::kRaceContext_QuickRace;
    GRaceBin *mCurrentBin = nullptr;
};
