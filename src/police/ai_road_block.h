#pragma once
// AIRoadBlock ("AIRoadBlock"): one road block across a chased driver's road: its cops, held by
// attachment in attachment order, the sawhorse and spike-strip props it owns and destroys, the
// pursuit it serves, and where it stands. It watches how long the target loiters near it. Every
// live road block is in IRoadBlock's registry (8 at most). Made through the activity factory by
// the cop manager, which also releases it; allocated from FastMem. Main thread only.
//
// PickRoadblockSetup chooses the layout a road of a given width takes.
#include "base/umath.h"
#include "police/iroad_block.h"
#include "sim/sim_activity.h"
#include "sim/sim_param.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct RoadblockSetup;

class IRoadBlock::VehicleList : public std::vector<IVehicle *>
{
};

class IRoadBlock::SmackableList : public std::vector<IPlaceableScenery *>
{
};

class AIRoadBlock : public Sim::Activity, public IRoadBlock
{
  public:
    static constexpr float kEngageRadius = 300.0f;      // m: cops this near the target engage it
    static constexpr float kCheatCopRange = 200.0f;     // m beyond the engage radius a cop still watches
    static constexpr float kPerpCheatTime = 20.0f;      // s of loitering before the target counts as cheating
    static constexpr float kLevelHeight = 1.5f;         // m of height difference for the flat distance
    static constexpr float kNoPursuitDistance = 200.0f; // m answered without a pursuit or target

    explicit AIRoadBlock(Sim::Param params);
    ~AIRoadBlock() override;

    static Sim::IActivity *Construct(Sim::Param params);
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    // IRoadBlock
    void AddVehicle(IVehicle *vehicle) override;
    void AddSmackable(IPlaceableScenery *smackable, bool isSpikeStrip) override;
    void RemoveVehicle(IVehicle *vehicle) override;
    void ReleaseAllSmackables() override;
    int GetNumCops() const override { return static_cast<int>(mVehicleList.size()); }
    void SetPursuit(IPursuit *pursuit) override;
    IPursuit *GetPursuit() const override { return mPursuit; }
    void SetDodged(bool dodged) override { mDodged = dodged; }
    bool GetDodged() const override { return mDodged; }
    int GetNumCopsDamaged() const override { return mNumCopsDamaged; }
    int GetNumCopsDestroyed() const override { return mNumCopsDestroyed; }
    void IncNumCopsDamaged() override { ++mNumCopsDamaged; }
    void IncNumCopsDestroyed() override { ++mNumCopsDestroyed; }
    const UMath::Vector3 &GetRoadBlockCentre() const override { return mRoadBlockCentre; }
    const UMath::Vector3 &GetRoadBlockDir() const override { return mRoadBlockDir; }
    void SetRoadBlockCentre(const UMath::Vector3 &centre, const UMath::Vector3 &direction) override;
    // The 3-D distance (m) from the nearest active, undestroyed cop to the target; distanceXZ gets
    // the flat distance of the nearest cop level with it (FLT_MAX when none). With dT > 0 the
    // loiter clock runs.
    float GetMinDistanceToTarget(float dT, float &distanceXZ, IVehicle **nearest) override;
    int GetNumSpikeStrips() const override { return mNumSpikeStrips; }
    bool IsPerpCheating() const override { return mPerpCheating; }
    const VehicleList &GetVehicles() const override { return mVehicleList; }
    const SmackableList &GetSmackables() const override { return mRoadblockSmackableList; }
    IVehicle *IsComprisedOf(HSIMABLE__ *object) override;

    // Activity hooks.
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;

    float GetPerpCheatTime() const { return mPerpCheatTime; }
    const UMath::Vector3 &GetPerpCheatPoint() const { return mPerpCheatPoint; }

  private:
    // Where the pursuit's target is; false without a pursuit or a valid target.
    bool TargetPosition(UMath::Vector3 &position) const;
    void UpdateLoitering(float dT, float distanceXZ, const UMath::Vector3 &target);

    VehicleList mVehicleList;
    SmackableList mRoadblockSmackableList;
    IPursuit *mPursuit;
    bool mDodged;
    int16_t mNumCopsDamaged;
    int16_t mNumCopsDestroyed;
    int16_t mNumSpikeStrips;
    UMath::Vector3 mRoadBlockCentre; // world m, on the road
    UMath::Vector3 mRoadBlockDir;    // unit, the road's forward direction at the centre
    UMath::Vector3 mPerpCheatPoint;  // world m, where the target last was far away
    float mPerpCheatTime;            // s the target has loitered near the block
    bool mPerpCheating;
};

// The layout of the spike table (bSpikeStrips) or the plain one that covers the most of
// widthToCover (m) while narrower than it, needing at most numCarsAvailable cars; the first of
// equal fits. Null when none fits.
const RoadblockSetup *PickRoadblockSetup(float widthToCover, int numCarsAvailable, bool bSpikeStrips);
