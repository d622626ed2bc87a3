/*
 * Follows the road under a tyre and turns the tyre's motion into skid marks and particle effects.
 * UpdateWorld has to run before DoSkids and DoFX, because both depend on the face it caches and
 * DoFX places its emitter groups at the ground point it computes. SetSurface hands each effect a
 * record chosen by surface and conditions, and the effect makes, drives and releases its group as
 * its intensity rises and falls. A shared list of tyres lets a race restart end each tyre's skid.
 */
#include "cars/tire_state.h"

#include "attrib/attrib_classes.h"
#include "attrib/database.h"
#include "attrib/instance.h"
#include "base/bmath.h"
#include "base/fastmem.h"
#include "gameplay/inis.h"
#include "render/e_init_engine.h"
#include "render/ematrix.h"
#include "render/emitter_system.h"

#include <cfloat>
#include <cmath>

bTList<TireState> gTireStateList;

namespace
{
constexpr float kMinSkidIntensity = 0.3f;
constexpr float kMinAxleShare = 0.5f; // the narrowest mark is half the tyre's width
constexpr float kMinVelRange = 1e-6f;
// The count must exceed this, so a group is let go on the eleventh update that finds it without
// particles.
constexpr int kMaxZeroParticleFrames = 10;
constexpr unsigned int kMaxDriveFXCops = 1; // more police cars in view silence the drive effect
constexpr int kSkidTerrain = 1;

enum SurfaceRecord
{
    kDryRecord = 0,
    kRainRecord = 1,
    kFlatRecord = 2,
};

// The surface's tyre effect arrays, read by key as the generated class reads its keyed arrays: an
// element the array lacks reads as zero.
constexpr uint32_t kTireDriveEffects = Attrib::Gen::Hash32("TireDriveEffects");
constexpr uint32_t kTireSlideEffects = Attrib::Gen::Hash32("TireSlideEffects");
constexpr uint32_t kTireSlipEffects = Attrib::Gen::Hash32("TireSlipEffects");

// Render (x, y, z) as the simulation's (-y, z, x).
UMath::Vector3 SimPoint(float x, float y, float z)
{
    return UMath::Vector3{-y, z, x};
}

float RoadHeight(const WWorldPos &pos, const bVector3 &p)
{
    return pos.HeightAtPoint(SimPoint(p.x, p.y, p.z));
}

unsigned int RecordIndex(unsigned int count, bool raining, bool flat)
{
    // With two records, a flat tyre in rain fails this test (2 > 2) and gets the rain record. An
    // empty array still gives index 0, which reads as zeros.
    if (flat && count > kFlatRecord)
        return kFlatRecord;
    if (raining && count > kRainRecord)
        return kRainRecord;
    return kDryRecord;
}

// The record for the conditions: flat, else rain, else dry, each only when the array has it.
const TireEffectRecord &EffectRecord(const SimSurface &surface, uint32_t key, bool raining, bool flat)
{
    const unsigned int index = RecordIndex(surface.Get(key).GetLength(), raining, flat);
    return *static_cast<const TireEffectRecord *>(
        Attrib::Gen::ReadAttribute(surface, key, index, static_cast<unsigned int>(sizeof(TireEffectRecord))));
}

bVector3 Row(const bMatrix4 &m, int row)
{
    return bVector3(m[row].x, m[row].y, m[row].z);
}
} // namespace

// --- Effects

void TireState::Effect::Set(const TireEffectRecord &record)
{
    // The range is refreshed even when the key is unchanged, since two records can share an
    // emitter but differ in speeds; the running group is then kept.
    mMinVel = record.mMinSpeed;
    mMaxVel = record.mMaxSpeed;
    const uint32_t key = record.mEmitter.GetCollectionKey();
    if (key == mEmitterKey)
        return;
    mZeroParticleFrameCount = 0;
    mEmitterKey = key;
    mNeedsLazyInit = true;
}

void TireState::Effect::LazyInit()
{
    // The old group goes before the new key is looked at, so changing to a key without an emitter
    // also ends it.
    if (mGroup)
    {
        mGroup->SetOldSurfaceEffectFlag();
        mGroup->UnSubscribe();
        mGroup = nullptr;
    }
    // Leaving here, or when no collection is found, keeps the lazy flag set, so the next update
    // with some intensity looks again.
    if (mEmitterKey == 0 || mEmitterKey == Attrib::kDefaultCollectionKey)
        return;
    const Attrib::Collection *collection = Attrib::FindCollection(Attrib::Gen::emittergroup::ClassKey(), mEmitterKey);
    if (!collection)
        return;
    mGroup = gEmitterSystem.CreateEmitterGroup(collection, SURFACE_EFFECT);
    if (mGroup)
    {
        mGroup->Enable();
        // The emitter system can delete the group first; the callback then clears mGroup so that
        // it never dangles. It holds this effect's address, so the effect must not move while
        // subscribed.
        mGroup->SubscribeToDeletion(this, &NotifyTireStateEffectOfEmitterDelete);
    }
    // A group that could not be made is not asked for again until the key changes.
    mZeroParticleFrameCount = 0;
    mNeedsLazyInit = false;
}

void TireState::Effect::FreeUpFX()
{
    if (mGroup)
    {
        mGroup->SetOldSurfaceEffectFlag();
        // Unsubscribing comes before the pointer is dropped: a late callback would wipe the
        // effect's state, perhaps after it had gained a newer group.
        mGroup->UnSubscribe();
    }
    mZeroParticleFrameCount = 0;
    mNeedsLazyInit = true;
    mGroup = nullptr;
}

void TireState::Effect::Update(float value, const bVector3 *velocity, const bMatrix4 *matrix, float dt,
                               const bVector4 &position)
{
    // For a range of 10 to 30, a value of 15 gives 0.25 and 40 is clamped to 1. An all-zero record
    // has no range, so the division is skipped and the effect stays off.
    const float range = mMaxVel - mMinVel;
    float intensity = 0.0f;
    if (range > kMinVelRange)
        intensity = std::fmin(std::fmax((value - mMinVel) / range, 0.0f), 1.0f);
    if (intensity <= 0.0f)
    {
        if (mGroup)
            FreeUpFX();
        return;
    }
    if (mNeedsLazyInit)
        LazyInit();
    if (!mGroup)
        return;
    // The group keeps the tyre's orientation but sits at the given position.
    bMatrix4 world = *matrix;
    world[3] = bVector4(position.x, position.y, position.z, 1.0f);
    mGroup->SetLocalWorld(&world);
    mGroup->SetInheritVelocity(velocity);
    mGroup->SetIntensity(intensity);
    mGroup->Update(dt);
    if (mGroup->GetNumParticles() != 0)
        return;
    // Kept as the system has it: the count is not reset when particles come back.
    if (++mZeroParticleFrameCount > kMaxZeroParticleFrames)
        FreeUpFX();
}

void NotifyTireStateEffectOfEmitterDelete(void *effect, EmitterGroup *)
{
    TireState::Effect *fx = static_cast<TireState::Effect *>(effect);
    fx->mGroup = nullptr;
    // Clearing the key makes the next Set with a real emitter see a change and request a new
    // group; until then the zeroed range keeps the effect off.
    fx->mEmitterKey = 0;
    fx->mMinVel = 0.0f;
    fx->mMaxVel = 0.0f;
    fx->mZeroParticleFrameCount = 0;
    fx->mNeedsLazyInit = true;
}

// --- The tyre

void *TireState::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "TireState");
}

void TireState::operator delete(void *state, std::size_t size)
{
    gFastMem.Free(state, static_cast<unsigned>(size), "TireState");
}

TireState::TireState()
    : mPrevTirePos(0.0f, 0.0f, 0.0f, 0.0f), mWPos(WWorldPos::kDefaultTolerance), mTirePos(0.0f, 0.0f, 0.0f, 0.0f),
      mGroundPos(0.0f, 0.0f, 0.0f, 0.0f), mRoll(0.0f), mRaining(false), mFlat(false)
{
    if (SimSurface::mNullSpec)
        mSurface.Change(SimSurface::mNullSpec);
    // Picks the null surface's dry records; the rain and flat flags it reads are already false
    // from the initialiser list.
    SetSurface(SimSurface::kNull);
    gTireStateList.AddTail(this);
}

TireState::~TireState()
{
    KillSkids();
    gTireStateList.Remove(this);
    // A group can outlive the tyre, so its callback into the effect is withdrawn before the
    // effect's memory goes.
    for (Effect *fx : {&mSlipFX, &mSkidFX, &mDriveFX})
        if (fx->mGroup)
            fx->mGroup->UnSubscribe();
    mSurface.Change(static_cast<const Attrib::Collection *>(nullptr));
    mSkidMaker.MakeNoSkid();
}

void TireState::UpdateWorld(const WCollider *collider, bool raining, bool flat)
{
    const UMath::Vector3 at = SimPoint(mTirePos.x, mTirePos.y, mTirePos.z);
    mWPos.FindClosestFace(collider, at, true);
    if (mWPos.GetSurface() != mSurface.GetConstCollection() || raining != mRaining || flat != mFlat)
    {
        // Both flags must be stored before SetSurface, which reads them to pick the records.
        mRaining = raining;
        mFlat = flat;
        SetSurface(SimSurface(mWPos.GetSurface()));
    }
    // Done on each call, even on an unchanged surface, because the road height varies as the tyre
    // moves across a face.
    mGroundPos = bVector4(mTirePos.x, mTirePos.y, mWPos.HeightAtPoint(at), mTirePos.w);
}

void TireState::SetSurface(const SimSurface &surface)
{
    const TireEffectRecord &slip = EffectRecord(surface, kTireSlipEffects, mRaining, mFlat);
    const TireEffectRecord &drive = EffectRecord(surface, kTireDriveEffects, mRaining, mFlat);
    const TireEffectRecord &slide = EffectRecord(surface, kTireSlideEffects, mRaining, mFlat);
    mSurface.Change(surface.GetConstCollection());
    mSlipFX.Set(slip);
    mDriveFX.Set(drive);
    mSkidFX.Set(slide);
}

void TireState::DoSkids(float intensity, const bVector3 *delta, const bMatrix4 *tyreMatrix,
                        const bMatrix4 *renderMatrix, float width)
{
    if (!mWPos.OnValidFace() || intensity <= kMinSkidIntensity || width <= 0.0f)
    {
        mSkidMaker.MakeNoSkid();
        return;
    }
    bMatrix4 w;
    eMulMatrix(&w, tyreMatrix, renderMatrix);
    // Across the tyre's motion, on the ground plane.
    bVector3 side(-delta->y, delta->x, 0.0f);
    bNormalize(&side, &side);
    const bVector3 axle = Row(w, 1);
    // a is 1 when the tyre rolls straight and 0 when it slides fully sideways. A width of 0.3 then
    // gives a half width of 0.15 or, through the floor on a, 0.075.
    const float a = std::fabs(bDot(&axle, &side));
    const float half = width * std::fmax(a, kMinAxleShare) * 0.5f;
    side = side * half;
    const bVector3 centre = Row(w, 3);
    // The road is sampled under both edges so the mark lies along its slope: heights of 0.10 and
    // 0.06 put the centre at 0.08 and raise side by 0.02.
    const float hL = RoadHeight(mWPos, centre + side);
    const float hR = RoadHeight(mWPos, centre - side);
    bVector3 point(centre.x, centre.y, (hL + hR) * 0.5f);
    side.z = (hL - hR) * 0.5f;
    // Adding z lengthened the vector; scaling it back to half keeps the mark's width the same on a
    // slope.
    bNormalize(&side, &side, half);
    mSkidMaker.MakeSkid(nullptr, &point, &side, kSkidTerrain, std::fmax(a * intensity, kMinSkidIntensity));
}

void TireState::DoFX(float slip, float skid, float speed, const bVector3 *velocity, const bMatrix4 *matrix, float dt)
{
    if (std::fabs(slip) <= FLT_EPSILON && std::fabs(skid) <= FLT_EPSILON && std::fabs(speed) <= FLT_EPSILON)
    {
        mDriveFX.FreeUpFX();
        mSlipFX.FreeUpFX();
        mSkidFX.FreeUpFX();
        return;
    }
    // Off a valid face the effects are neither updated nor released.
    if (!mWPos.OnValidFace())
        return;
    // Repeated on each call so that an effect cleared by the deletion callback gets its key and
    // range back. With unchanged keys the groups carry on.
    SetSurface(SimSurface(mWPos.GetSurface()));
    mSlipFX.Update(slip, velocity, matrix, dt, mGroundPos);
    mSkidFX.Update(skid, velocity, matrix, dt, mGroundPos);
    if (numCopsActiveView <= kMaxDriveFXCops && !INIS::Exists())
        mDriveFX.Update(speed, velocity, matrix, dt, mGroundPos);
}

void KillSkidsOnRaceRestart()
{
    // Each tyre ends its running mark first, so that none goes on extending a mark that is about
    // to be deleted.
    for (TireState *t = gTireStateList.GetHead(); !gTireStateList.EndOfList(t); t = t->GetNext())
        t->KillSkids();
    DeleteAllSkids();
}
