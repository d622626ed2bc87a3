#pragma once
// TireState: one wheel of a drawn car (wheel order front left, front right, rear right, rear left;
// owned by the car's render connection). It caches the road face under the tyre, knows the road
// surface, lays skid marks through its SkidMaker, and runs up to three particle effects chosen by
// the surface: slip, slide (skid) and plain driving. The surface's records switch for rain and a
// flat tyre. Groups are made on first need and orphaned (left to die out) when idle. Every live
// tyre state is in gTireStateList so a race restart cuts all marks. Small-object allocator; main
// thread only. Positions are render axes (x forward, y left, z up) unless a name says otherwise.
#include "base/blist.h"
#include "base/bvector.h"
#include "sim/sim_surface.h"
#include "track/skids.h"
#include "world/world_pos.h"

#include <cstddef>
#include <cstdint>

class EmitterGroup;
class WCollider;
struct TireEffectRecord;

class TireState : public bTNode<TireState>
{
  public:
    // One surface effect: a lazily made "emittergroup" whose intensity follows an input range.
    struct Effect
    {
        void Set(const TireEffectRecord &record);
        void LazyInit();
        // Orphans the group (it dies once its particles are gone) and asks for a new one.
        void FreeUpFX();
        // value is mapped from mMinVel..mMaxVel to intensity 0..1; velocity in world units per
        // second, position the group's place (render axes).
        void Update(float value, const bVector3 *velocity, const bMatrix4 *matrix, float dt, const bVector4 &position);

        bool mNeedsLazyInit = false;
        uint32_t mEmitterKey = 0; // "emittergroup" collection key; 0 none
        EmitterGroup *mGroup = nullptr;
        float mMinVel = 0.0f;
        float mMaxVel = 0.0f;
        int mZeroParticleFrameCount = 0; // updates in which the group had no particles
    };

    TireState();
    ~TireState();
    TireState(const TireState &) = delete;
    TireState &operator=(const TireState &) = delete;

    static void *operator new(std::size_t size);
    static void operator delete(void *state, std::size_t size);

    // Finds the face under mTirePos and re-selects the surface records when the face's surface
    // or the conditions changed.
    void UpdateWorld(const WCollider *collider, bool raining, bool flat);
    void SetSurface(const SimSurface &surface);
    // intensity 0..1; delta the tyre's motion over the last update (world units); width the
    // mark's full width (world units).
    void DoSkids(float intensity, const bVector3 *delta, const bMatrix4 *tyreMatrix, const bMatrix4 *renderMatrix,
                 float width);
    void DoFX(float slip, float skid, float speed, const bVector3 *velocity, const bMatrix4 *matrix, float dt);
    void KillSkids() { mSkidMaker.MakeNoSkid(); }

    bVector4 mPrevTirePos; // world position at the previous update
    WWorldPos mWPos;       // the road-face cache under the tyre
    SkidMaker mSkidMaker;
    bVector4 mTirePos;   // world position, set by the car connection
    bVector4 mGroundPos; // mTirePos with z on the road
    float mRoll;         // wheel spin, radians
    bool mRaining;
    bool mFlat;
    SimSurface mSurface;
    Effect mSlipFX;
    Effect mSkidFX;
    Effect mDriveFX;
};

extern bTList<TireState> gTireStateList;

// The group's deletion callback: the effect forgets the group and its record.
void NotifyTireStateEffectOfEmitterDelete(void *effect, EmitterGroup *group);
// Every tyre ends its skid, then every mark goes.
void KillSkidsOnRaceRestart();
