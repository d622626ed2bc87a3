#pragma once
// RBTractor: the rigid body of a truck that pulls a trailer ("RBTractor"). When built it creates
// the trailer its vehicle attributes name (a second vehicle, attached to the owner), joins the
// two at their "5THWHEEL" bounds nodes and, from a periodic task, passes its brakes to the
// trailer and unhitches it when either tips over or loses the ground for too long. Without a
// trailer or a fifth wheel it is a plain vehicle body. It owns the trailer (killed with it), the
// joint and the task, and is one of the vehicle caches, so the trailer is kept while the resource
// management frees vehicles. RBTrailer ("RBTrailer") is the trailer's own body. Main thread only.
#include "physics/iarticulated_vehicle.h"
#include "physics/ivehicle_cache.h"
#include "physics/rb_vehicle.h"

class IInput;
struct HSIMTASK__;

class RBTractor : public RBVehicle, public IArticulatedVehicle, public IVehicleCache
{
  public:
    static constexpr float kMinUpright = 0.75f;     // up.y below: tipped over
    static constexpr float kMinUpAlignment = 0.8f;  // the two up vectors' dot below: jackknifed
    static constexpr float kMaxAirborneTime = 2.0f; // s on fewer than kMinWheels before unhitching
    static constexpr int kMinWheels = 2;
    static constexpr float kTrailerTaskRate = 0.1f;

    static Behavior *Construct(const BehaviorParams &params);
    RBTractor(const BehaviorParams &params, const RBComplexParams &rb);
    ~RBTractor() override;

    // Behavior
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void OnOwnerDetached(IAttachable *attachable) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;

    // RigidBody
    void PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position) override;
    bool CanCollideWith(const RigidBody &other) const override;
    void ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                         Dynamics::Collision::Moment &moment) override;
    using RBVehicle::ModifyCollision;

    // IRBVehicle
    void SetInvulnerability(eInvulnerablitiy state, float time) override;

    // IArticulatedVehicle
    IVehicle *GetTrailer() const override { return mTrailer; }
    void SetHitch(bool hitched) override;
    void Pose() override { PoseTrailer(); }
    bool IsHitched() const override { return mHitched; }

    // IVehicleCache
    const char *GetCacheName() const override { return "RBTractor"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *requester) const override;
    void OnRemovedVehicleCache(IVehicle *vehicle) override;

    HSIMTASK__ *GetTrailerTask() const { return mTrailerTask; }
    float GetDetachTimer() const { return mDetachTimer; } // s
    const UMath::Vector3 &GetFifthWheel() const { return m5thWheel; }
    const UMath::Vector3 &GetTrailerFifthWheel() const { return mTrailer5thWheel; }

  private:
    // Puts the trailer on the ground hitched behind the tractor; false when not hitched or when
    // the trailer could not be put down.
    bool PoseTrailer();
    void CreateTrailer();
    // The trailer task's work: brakes, then the three tip-over tests, then the ground timer.
    void UpdateTrailer(float dT);
    void CopyBrakes();
    bool ShouldUnhitch() const;
    void UpdateDetachTimer(float dT);
    ISimable *TrailerSimable() const;
    // The trailer object's interface of class T, or null.
    template <typename T>
    T *TrailerInterface() const;

    IVehicle *mTrailer;
    IInput *mIInput;
    HSIMTASK__ *mTrailerTask;
    bool mHitched;
    UMath::Vector3 m5thWheel;        // the tractor's hitch point, its body frame, m
    UMath::Vector3 mTrailer5thWheel; // the trailer's hitch point, its body frame, m
    float mDetachTimer;              // s
};

// The trailer's rigid body: a vehicle body that always reacts against fixed objects.
class RBTrailer : public RBVehicle
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    RBTrailer(const BehaviorParams &params, const RBComplexParams &rb) : RBVehicle(params, rb) {}

    void ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                         Dynamics::Collision::Moment &moment) override;
    using RBVehicle::ModifyCollision;
};
