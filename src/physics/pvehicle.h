#pragma once
// PVehicle: the simulated vehicle (every car, cop car, helicopter, traffic car and trailer). It owns
// no physics of its own: it picks one behaviour class per mechanic, loads them through the
// behaviour factory, caches the interfaces they publish and answers IVehicle for the rest of the
// game. Created by name ("PVehicle") through the simable factory from a VehicleParams record named
// "BASE"; creation first makes room in the car memory pool and under the ten-vehicle limit
// (vehicle_resources.cpp). Every vehicle is in mInstances and VEHICLE_ALL from construction to
// destruction. Owns its attribute instance, its copy of the customisation record, its override map
// and its event sequencer. Allocated from the small-object allocator. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/blist.h"
#include "base/string_hash.h"
#include "base/utl_vector.h"
#include "main/event_sequencer.h"
#include "physics/behavior.h"
#include "physics/iexplodeable.h"
#include "physics/ivehicle.h"
#include "physics/ivehicle_cache.h"
#include "physics/physics_object.h"
#include "sim/sim_param.h"
#include "vehicle/performance_info.h"

#include <map>

class IArticulatedVehicle;
class IAudible;
class ICollisionBody;
class IDamageable;
class IEngine;
class IInput;
class IRenderable;
class ISuspension;
class ITransmission;
class IVehicleAI;
class IVehicleCache;

namespace CollisionGeometry
{
struct Bounds;
}

enum eVehicleParamFlags
{
    VPF_SPOOL_RESOURCES = 1,
    VPF_SNAP_TO_GROUND = 2,
    VPF_REMOVE_NOS = 4,
    VPF_COMPUTE_PERFORMANCE = 8,
    VPF_FORCE_NOS = 16,
};

// Development tweaks: a human's tunings become a neutral set with this aerodynamics value.
extern int Tweak_UseTweakerTunings;
extern float Tweak_TuningAero;

// What a vehicle is created from; the references and pointers are read during creation only.
struct VehicleParams : public BehaviorParamRecord<VehicleParams>
{
    VehicleParams(DriverClass driverClass, unsigned int type, const UMath::Vector3 &direction,
                  const UMath::Vector3 &position, const FECustomizationRecord *customizationRecord = nullptr,
                  IVehicleCache *cache = nullptr, const Physics::Info::Performance *match = nullptr,
                  unsigned int flags = 0)
        : carClass(driverClass), carType(type), initialVec(direction), initialPos(position),
          customization(customizationRecord), VehicleCache(cache), matched(match), Flags(flags)
    {
    }
    static UCrc32 TypeName();

    DriverClass carClass;
    unsigned int carType; // key of the pvehicle collection
    const UMath::Vector3 &initialVec;
    const UMath::Vector3 &initialPos;
    const FECustomizationRecord *customization;
    IVehicleCache *VehicleCache;
    const Physics::Info::Performance *matched;
    unsigned int Flags; // eVehicleParamFlags
};

class PVehicle : public PhysicsObject,
                 public bTNode<PVehicle>,
                 public IVehicle,
                 public EventSequencer::IContext,
                 public IExplodeable
{
  public:
    // The car memory a vehicle holds.
    struct Resource
    {
        enum eFlags
        {
            VALID = 1,             // the cost is not 0 and the vehicle counts
            SPOOL = 2,             // its resources are streamed in
            NEEDS_COMPOSITING = 4, // the type has a composited skin
        };

        Resource() : Type(static_cast<CarType>(-1)), Cost(0), Flags(0) {}
        Resource(const Attrib::Gen::pvehicle &attributes, bool spool, bool isPlayer);

        bool IsValid() const { return (Flags & VALID) != 0; }

        CarType Type;
        unsigned int Cost; // bytes of the car pool
        unsigned int Flags;
    };
    // The resources of one creation: the vehicle's and its trailer's.
    typedef UTL::FixedVector<Resource, 2, 16> ResourceList;

    // One existing vehicle while room is made.
    struct ManageNode
    {
        PVehicle *vehicle;
        Resource resource;
        eVehicleCacheResult result;
        unsigned int instancecount; // removal candidates of the same car type
    };
    typedef UTL::FixedVector<ManageNode, UTL::Limits::kVehiclesPerList, 16> ManagementList;

    struct LaunchState
    {
        float Time;   // seconds of boost left
        float Amount; // quality of the launch
    };

    static constexpr unsigned int kMaxVehicles = UTL::Limits::kVehiclesPerList;

    static ISimable *Construct(Sim::Param params);

    // True when the requested resources fit the car pool and the vehicle limit, after removing
    // vehicles that no cache wants if needed. Removed vehicles are destroyed at once.
    static bool MakeRoom(IVehicleCache *requester, const ResourceList &requested);
    // Pool bytes the existing vehicles use; a type that shares its cost counts once.
    static unsigned int CountResources();
    // Destroys every dead vehicle now.
    static void CleanResources();
    static bool CanInstancesShareResourceCost(CarType type);

    // Every vehicle, in creation order.
    static bTList<PVehicle> mInstances;
    // Walks mInstances without touching its sentinel: null when empty or past the last vehicle.
    static PVehicle *FirstInstance() { return InstanceAt(mInstances.HeadNode.Next); }
    PVehicle *NextInstance() const { return InstanceAt(Next); }

    PVehicle(DriverClass driverClass, const Attrib::Gen::pvehicle &attributes, const UMath::Vector3 &initialVec,
             const UMath::Vector3 &initialPos, const CollisionGeometry::Bounds *bounds,
             const FECustomizationRecord *customization, const Resource &resource,
             const Physics::Info::Performance *performance, const char *cacheName);
    ~PVehicle() override;

    // The signature of the behaviour the mechanic gets now; null for none.
    UCrc32 LookupBehaviorSignature(const Attrib::StringKey &mechanic) const;
    // Keeps every behaviour whose signature did not change.
    void ReloadBehaviors();
    bool IsOverrideDirty() const { return mOverrideDirty; }
    const Resource &GetResources() const { return mResources; }
    bool IsDead() const { return IsDirty(); }

    // PhysicsObject
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;
    // The "FX" task: head, brake and reverse lights.
    void OnTaskFX(float dT);

    // ISimable
    void Kill() override;
    EventSequencer::IEngine *GetEventSequencer() override { return mSequencer; }
    IModel *GetModel() override;
    const IModel *GetModel() const override;

    // IVehicle
    ISimable *GetSimable() override { return this; }
    const ISimable *GetSimable() const override { return this; }
    const UMath::Vector3 &GetPosition() const override { return PhysicsObject::GetPosition(); }
    void SetBehaviorOverride(UCrc32 mechanic, UCrc32 signature) override;
    void RemoveBehaviorOverride(UCrc32 mechanic) override;
    void CommitBehaviorOverrides() override;
    void SetStaging(bool staging) override;
    bool IsStaging() const override { return mStaging; }
    void Launch() override;
    float GetPerfectLaunch() const override;
    void SetDriverStyle(DriverStyle style) override;
    DriverStyle GetDriverStyle() const override { return mDriverStyle; }
    void SetPhysicsMode(PhysicsMode mode) override;
    PhysicsMode GetPhysicsMode() const override { return mPhysicsMode; }
    CarType GetModelType() const override { return mResources.Type; }
    bool IsSpooled() const override { return (mResources.Flags & Resource::SPOOL) != 0; }
    const UCrc32 &GetVehicleClass() const override { return mClass; }
    const Attrib::Gen::pvehicle &GetVehicleAttributes() const override { return mAttributes; }
    const char *GetVehicleName() const override;
    unsigned int GetVehicleKey() const override { return mAttributes.GetCollection(); }
    void SetDriverClass(DriverClass driverClass) override;
    DriverClass GetDriverClass() const override { return mDriverClass; }
    bool IsLoading() const override;
    float GetOffscreenTime() const override { return mOffScreenTime; }
    float GetOnScreenTime() const override { return mOnScreenTime; }
    bool SetVehicleOnGround(const UMath::Vector3 &position, const UMath::Vector3 &direction) override;
    void ForceStopOn(char mask) override;
    void ForceStopOff(char mask) override;
    char GetForceStop() const override { return mForceStop; }
    float InShock() const override;
    bool IsDestroyed() const override;
    void Activate() override;
    void Deactivate() override;
    bool IsActive() const override { return mPhysicsMode != PHYSICS_MODE_INACTIVE; }
    float GetSpeedometer() const override { return mSpeedometer; }
    float GetSpeed() const override { return mSpeed; }
    void SetSpeed(float speed) override;
    float GetAbsoluteSpeed() const override { return mAbsSpeed; }
    bool IsGlareOn(VehicleFX::ID lights) const override { return (mGlareState & lights) != 0; }
    void GlareOn(VehicleFX::ID lights) override { mGlareState |= lights; }
    void GlareOff(VehicleFX::ID lights) override { mGlareState &= ~static_cast<unsigned int>(lights); }
    bool IsCollidingWithSoftBarrier() const override { return false; }
    IVehicleAI *GetAIVehiclePtr() const override { return mAI; }
    float GetSlipAngle() const override { return mSlipAngle; }
    const UMath::Vector3 &GetLocalVelocity() const override { return mLocalVel; }
    void ComputeHeading(UMath::Vector3 *heading) override;
    bool IsAnimating() const override { return mAnimating; }
    void SetAnimating(bool animating) override;
    bool IsOffWorld() const override { return mOffWorld; }
    const FECustomizationRecord *GetCustomizations() const override { return mCustomization; }
    const Physics::Tunings *GetTunings() const override;
    void SetTunings(const Physics::Tunings &tunings) override;
    bool GetPerformance(Physics::Info::Performance &performance) const override;
    const char *GetCacheName() const override { return mCacheName; }

    // EventSequencer::IContext
    bool SetDynamicData(const EventSequencer::System *system, EventDynamicData *data) override;

    // IExplodeable
    bool OnExplosion(const UMath::Vector3 &normal, const UMath::Vector3 &point, float dT,
                     IExplosion *explosion) override;

  private:
    static PVehicle *InstanceAt(bNode *node)
    {
        return node == &mInstances.HeadNode ? nullptr : static_cast<PVehicle *>(static_cast<bTNode<PVehicle> *>(node));
    }

    typedef std::map<UCrc32, UCrc32, std::less<UCrc32>, FastMemAllocator<std::pair<const UCrc32, UCrc32>>>
        OverrideMap;

    void LoadBehaviors(const UMath::Vector3 &position, const UMath::Matrix4 &orientation);
    void UpdateListing();
    static constexpr unsigned int kGroundWheels = 4;
    static constexpr float kPlacementRetryTime = 2.0f;  // s
    static constexpr float kPlacementRetryRange = 1.0f; // m the car may drift from the asked place
    static constexpr float kPlacementRetrySpeed = 1.0f; // m/s it may move along the ground meanwhile

    // Steps of the vehicle's own part of the simulation step.
    void UpdateScreenTime(float dT);
    void OnTaskSimulated(float dT);
    void UpdateWheelsOnGround(float dT);
    void UpdateLaunch(float dT);
    void DoStaging();
    void UpdateLocalVelocities();
    void CheckOffWorld();
    unsigned int WheelsOverNoGround() const;
    // A vehicle has nothing to do when its body starts or stops modeling.
    void OnEnableModeling() {}
    void OnDisableModeling() {}
    bool FitToGround(const UMath::Vector3 &position, const UMath::Vector3 &dimension, UMath::Matrix4 &orientation,
                     UMath::Vector3 &placed) const;
    static void FitOrientation(const UMath::Vector3 (&points)[kGroundWheels], UMath::Matrix4 &orientation);
    // Puts the body at the place, fitted to the ground when found; false without a body.
    bool PlaceBody(const UMath::Vector3 &position, const UMath::Vector3 &direction, bool &grounded);
    void RetryPlacement(float dT);
    void OnBeginMode(PhysicsMode mode);
    void OnEndMode(PhysicsMode mode);
    void PauseModeBehaviors(bool pause);
    // Rigid-body velocity along the body's forward vector; 0 without a collision body.
    float ForwardSpeed() const;

    Attrib::Gen::pvehicle mAttributes;
    FECustomizationRecord *mCustomization;
    IInput *mInput;
    ICollisionBody *mCollisionBody;
    ISuspension *mSuspension;
    IEngine *mEngine;
    IDamageable *mDamage;
    ITransmission *mTranny;
    IVehicleAI *mAI;
    IArticulatedVehicle *mArticulation;
    IRenderable *mRenderable;
    IAudible *mAudible;
    EventSequencer::IEngine *mSequencer;
    HSIMTASK__ *mTaskFX;
    UCrc32 mClass;
    float mSpeed;
    float mAbsSpeed;
    float mSpeedometer;
    float mTimeInAir;
    float mSlipAngle;
    unsigned int mWheelsOnGround;
    UMath::Vector3 mLocalVel;
    DriverClass mDriverClass;
    DriverStyle mDriverStyle;
    unsigned int mGlareState;
    float mStartingNOS;
    float mBrakeTime;
    char mForceStop;
    PhysicsMode mPhysicsMode;
    bool mAnimating;
    bool mStaging;
    LaunchState mPerfectLaunch;
    OverrideMap mBehaviorOverrides;
    bool mOverrideDirty;
    const CollisionGeometry::Bounds *mBounds;
    bool mIsModeling;
    float mOffScreenTime;
    float mOnScreenTime;
    bool mOffWorld;
    // A placement that found no ground under it (the road there not yet streamed in), retried each
    // step for kPlacementRetryTime while the car still hangs where it was put.
    struct PendingPlacement
    {
        UMath::Vector3 position;
        UMath::Vector3 direction;
        float time; // s left to retry; 0: none pending
    } mPendingPlacement;
    Resource mResources;
    Physics::Info::Performance mPerformance;
    bool mPerformanceValid;
    const char *mCacheName;
};
