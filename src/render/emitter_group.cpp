// Groups, emitters, their on/off cycle and the emitter data's life curves.
#include "attrib/collection.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/slot_pool.h"
#include "render/ematrix.h"
#include "render/emitter_system.h"

namespace
{
// The shared seed new emitters draw their own seeds from, and the seed of the start delays and
// cycle times. Emitters update once a drawn frame, so none of their draws is on the default seed,
// whose sequence the traffic's spawns and turns draw from in simulation steps.
unsigned int EmitterRandomSeed = 0x23985727;
unsigned int EmitterCycleSeed = 0xFEED0123;

// Splits a packed colour, top byte first, into x, y, z, w from 0 to 1: 0xFF0000FF gives (1, 0, 0,
// 1).
bVector4 UnpackColour(uint32_t c)
{
    return bVector4(static_cast<float>((c >> 24) & 0xFF) / 255.0f, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f);
}

// The cubic through the four rows of keys at the four key times (T^-1 K; the Hermite product H C
// is the identity). Equal key times make T singular: the keys are then spaced evenly instead.
void CubicThroughKeys(bMatrix4 *basis, const float times[4], const bMatrix4 &keys)
{
    // Row i holds t^3, t^2, t, 1 for key i, so the basis solves T * basis = keys and its rows are
    // the coefficients of t^3 down to the constant.
    bMatrix4 t;
    for (int i = 0; i < 4; ++i)
        t[i] = bVector4(times[i] * times[i] * times[i], times[i] * times[i], times[i], 1.0f);
    bMatrix4 inverse;
    if (!eInvertMatrix(&inverse, &t))
    {
        // Four different times always give an invertible matrix, so the second inversion's result
        // needs no check.
        const float even[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
        for (int i = 0; i < 4; ++i)
            t[i] = bVector4(even[i] * even[i] * even[i], even[i] * even[i], even[i], 1.0f);
        eInvertMatrix(&inverse, &t);
    }
    eMulMatrix(basis, &inverse, &keys);
}
} // namespace

// --- Attribute wrapper

EmitterDataAttribWrapper::EmitterDataAttribWrapper(const Attrib::Collection *collection) : mAttributes(collection)
{
    memset(&mColourBasis, 0, sizeof(mColourBasis));
    memset(&mExtraBasis, 0, sizeof(mExtraBasis));
    if (collection)
        CalculateBases();
}

// Prepares the two life curves in advance, so a particle needs just one evaluation of each. Key
// positions are divided by 3: 0, 1, 2, 3 become 0, 1/3, 2/3, 1.
void EmitterDataAttribWrapper::CalculateBases()
{
    const UMath::Vector4 &k = mAttributes.KeyPositions();
    const float times[4] = {k.x / 3.0f, k.y / 3.0f, k.z / 3.0f, k.w / 3.0f};
    bMatrix4 colours;
    colours[0] = UnpackColour(mAttributes.Color1());
    colours[1] = UnpackColour(mAttributes.Color2());
    colours[2] = UnpackColour(mAttributes.Color3());
    colours[3] = UnpackColour(mAttributes.Color4());
    CubicThroughKeys(&mColourBasis, times, colours);
    const UMath::Vector4 &size = mAttributes.Size();
    const UMath::Vector4 &angle = mAttributes.RelativeAngle();
    bMatrix4 extra;
    // x carries half the size and y the relative angle in 16-bit units: a size of 4 gives 2, and
    // 90 degrees gives 16384.
    for (int i = 0; i < 4; ++i)
        extra[i] = bVector4(size[i] * 0.5f, angle[i] * (65536.0f / 360.0f), 0.0f, 0.0f);
    CubicThroughKeys(&mExtraBasis, times, extra);
}

// --- Emitter control

namespace
{
struct CycleTimes
{
    float on, onVar, off, offVar;
    bool cycles;
};

CycleTimes ReadCycle(const Emitter *emitter)
{
    const Attrib::Gen::emitterdata &d = emitter->Data();
    CycleTimes c{d.OnCycle(), d.OnCycleVariance(), d.OffCycle(), d.OffCycleVariance(), false};
    // An on time is always needed, and an off time too unless the emitter is one-shot, since that
    // one stops after its first on period. A repeating emitter with on 2 and off 0 does not cycle
    // and stays in ECS_ON.
    c.cycles = (c.on != 0.0f || c.onVar != 0.0f) && (emitter->IsOneShot() || c.off != 0.0f || c.offVar != 0.0f);
    return c;
}

float OnTime(const CycleTimes &c)
{
    return c.on + bRandom(c.onVar, &EmitterCycleSeed);
}

float OffTime(const CycleTimes &c)
{
    return c.off + bRandom(c.offVar, &EmitterCycleSeed);
}
} // namespace

// Advances the emitter's on/off state by dt and returns whether it may spawn this frame; the
// caller adds adjust to dt for the spawn time. mTime is what remains of the current delay or
// period. A disabled emitter returns before either is touched, so its timers stand still.
bool EmitterControl::Update(float dt, Emitter *emitter, float &adjust)
{
    adjust = 0.0f;
    if (!EnableParticleSystem || !(emitter->mFlags & Emitter::EMITTER_ENABLED))
        return false;
    const Attrib::Gen::emitterdata &d = emitter->Data();
    // With the variance flag set this draws from EmitterCycleSeed on every enabled update,
    // whatever the state, so moving it into ECS_NOT_STARTED would change the sequence the emitters
    // share.
    float delay = d.StartDelayRandomVariance() ? bRandom(d.StartDelay(), &EmitterCycleSeed) : d.StartDelay();
    CycleTimes c = ReadCycle(emitter);
    switch (mState)
    {
        case ECS_NOT_STARTED:
            if (delay != 0.0f)
            {
                mTime = delay - dt;
                mState = ECS_DELAYING;
                return false;
            }
            if (c.cycles)
            {
                mState = ECS_ON_CYCLE;
                float t = OnTime(c) - dt;
                // An on period shorter than this frame is held at 0: the emitter still spawns now,
                // and the next update ends the period.
                mTime = t > 0.0f ? t : 0.0f;
                return true;
            }
            mState = ECS_ON;
            mTime = 0.0f;
            return true;
        case ECS_DELAYING:
            mTime -= dt;
            if (mTime > 0.0f)
                return false;
            adjust = mTime;
            if (c.cycles)
            {
                mState = ECS_ON_CYCLE;
                // mTime is zero or negative here, so adding the period carries the overshoot over:
                // -0.01 plus 0.5 leaves 0.49, and the cycle does not drift with the frame rate.
                mTime += OnTime(c);
            }
            else
            {
                mState = ECS_ON;
                mTime = 0.0f;
            }
            return true;
        case ECS_ON_CYCLE:
            mTime -= dt;
            if (mTime > 0.0f)
                return true;
            adjust = mTime + dt;
            if (emitter->IsOneShot())
            {
                mState = ECS_OFF;
                mTime = 0.0f;
            }
            else
            {
                mState = ECS_OFF_CYCLE;
                mTime += OffTime(c);
            }
            return true;
        case ECS_OFF_CYCLE:
            mTime -= dt;
            if (mTime > 0.0f)
                return false;
            adjust = mTime;
            mState = ECS_ON_CYCLE;
            mTime += OnTime(c);
            return true;
        case ECS_ON:
            return true;
        default:
            return false;
    }
}

// --- Emitter

void *Emitter::operator new(size_t) noexcept
{
    // Because this is noexcept, a null return makes the new expression skip the constructor and
    // yield null, which SetEmitters tests for.
    return EmitterSystem::EmitterSlotPool ? EmitterSystem::EmitterSlotPool->Malloc() : nullptr;
}

void Emitter::operator delete(void *slot)
{
    if (slot)
        EmitterSystem::EmitterSlotPool->Free(slot);
}

// Every emitter draws a seed of its own, so its particles' values do not depend on how often
// others spawn. Just the upper 16 bits of the group's flags are taken over. data must not be null,
// as its texture index is read here.
Emitter::Emitter(EmitterGroup *group, EmitterDataAttribWrapper *data, unsigned int groupFlags)
    : mRandomSeed(static_cast<uint32_t>(bRandom(0x7FFFFFFF, &EmitterRandomSeed))), mFlags(groupFlags & 0xFFFF0000u),
      mInheritVelocity(0.0f, 0.0f, 0.0f), mDynamicData(data), mGroup(group)
{
    mListIndex = static_cast<uint16_t>(data->mAttributes.Texture().mIndex + 2);
    bIdentity(&mLocalWorld);
}

Emitter::~Emitter()
{
    KillParticles();
    if (mTexPageTokenNode)
    {
        mTexPageTokenNode->Remove();
        mTexPageTokenNode = nullptr;
    }
}

bool Emitter::IsOneShot() const
{
    return Data().IsOneShot() || (mFlags & FORCED_ALL_TO_ONESHOT) != 0;
}

void Emitter::KillParticles()
{
    // Relies on KillParticle unlinking the head; otherwise the loop would never end.
    while (!mParticles.IsEmpty())
        gEmitterSystem.KillParticle(this, mParticles.GetHead());
}

void Emitter::OrphanParticles()
{
    // Marks without removing anything. Repeating it changes nothing for those already marked, so
    // Update can call it each frame while the emitter waits for its last particle.
    for (EmitterParticle *p = mParticles.GetHead(); !mParticles.EndOfList(p); p = p->GetNext())
        p->mFlags |= EmitterParticle::ORPHANED;
    mFlags |= ALREADY_ORPHANED_PARTICLES;
}

// --- Group

void *EmitterGroup::operator new(size_t) noexcept
{
    return EmitterSystem::EmitterGroupSlotPool ? EmitterSystem::EmitterGroupSlotPool->Malloc() : nullptr;
}

void EmitterGroup::operator delete(void *slot)
{
    if (slot)
        EmitterSystem::EmitterGroupSlotPool->Free(slot);
}

// Makes an enabled group without emitters; SetEmitters adds them. A null collection gets key 0.
// The null links mark a group that is in no list yet, which DestroyEmitter reads when it keeps the
// system's count.
EmitterGroup::EmitterGroup(const Attrib::Collection *collection, unsigned int flags)
    : mGroupKey(collection ? collection->GetKey() : 0), mFlags(flags | ENABLED),
      mDynamicData(gEmitterSystem.GetEmitterGroup(collection)), mCreationTimeStamp(bGetTicker())
{
    Next = Prev = nullptr;
    bIdentity(&mLocalWorld);
}

EmitterGroup::~EmitterGroup()
{
    // The emitters go while the group's links still show whether the system counted them, then the
    // group leaves the system. The subscriber is told last and gets a pointer to a group already
    // being destroyed.
    UnloadEmitters(true);
    gEmitterSystem.RemoveEmitterGroup(this);
    if (mSubscriber && mDeleteCallback)
        mDeleteCallback(mSubscriber, this);
}

// Creates one emitter for each reference in the group's data that resolves. collection is only
// tested for null; the list comes from mDynamicData. False means nothing to create or no emitter
// slot, and in the latter case the emitters made so far stay in the group.
bool EmitterGroup::SetEmitters(const Attrib::Collection *collection)
{
    const Attrib::Gen::emittergroup &attributes = mDynamicData->mAttributes;
    unsigned int n = attributes.Num_Emitters();
    if (!collection || n == 0)
        return false;
    // The ranges count only when there is one per emitter; otherwise each emitter stays open from
    // 0 to 999999.
    bool perEmitterRanges = attributes.Num_IntensityRanges() == n;
    for (unsigned int i = 0; i < n; ++i)
    {
        const Attrib::Collection *data = attributes.Emitters(i).GetCollection();
        if (!data)
            continue;
        Emitter *emitter = new Emitter(this, gEmitterSystem.GetEmitterData(data), mFlags);
        if (!emitter)
            return false;
        emitter->SetLocalWorld(&mLocalWorld);
        emitter->mMinIntensity = 0.0f;
        emitter->mMaxIntensity = 999999.0f;
        if (perEmitterRanges)
        {
            const EmitterIntensityRange &r = attributes.IntensityRanges(i);
            // An empty or reversed range, such as 0.5 to 0.5, becomes 0 to 1. SpawnParticles
            // compares the intensity with these limits.
            bool ordered = r.Min < r.Max;
            emitter->mMinIntensity = ordered ? r.Min : 0.0f;
            emitter->mMaxIntensity = ordered ? r.Max : 1.0f;
        }
        mEmitters.AddTail(emitter);
        mNumEmitters += 1;
    }
    mFarClip = attributes.FarClip();
    return true;
}

void EmitterGroup::SetLocalWorld(const UMath::Matrix4 &m)
{
    static_assert(sizeof(bMatrix4) == sizeof(UMath::Matrix4), "both are four rows of four floats");
    bMatrix4 local;
    std::memcpy(&local, &m, sizeof(local));
    SetLocalWorld(&local);
}

void EmitterGroup::SetLocalWorld(const bMatrix4 *m)
{
    mLocalWorld = *m;
    for (Emitter *e = mEmitters.GetHead(); !mEmitters.EndOfList(e); e = e->GetNext())
        e->SetLocalWorld(m);
}

void EmitterGroup::SetInheritVelocity(const bVector3 *v)
{
    // Stored in the emitters alone: one added afterwards starts with zero velocity until the next
    // call.
    for (Emitter *e = mEmitters.GetHead(); !mEmitters.EndOfList(e); e = e->GetNext())
        e->mInheritVelocity = *v;
}

void EmitterGroup::Enable()
{
    mFlags |= ENABLED;
    for (Emitter *e = mEmitters.GetHead(); !mEmitters.EndOfList(e); e = e->GetNext())
        e->mFlags |= Emitter::EMITTER_ENABLED;
}

void EmitterGroup::Disable()
{
    mFlags &= ~static_cast<uint32_t>(ENABLED);
    for (Emitter *e = mEmitters.GetHead(); !mEmitters.EndOfList(e); e = e->GetNext())
        e->mFlags &= ~static_cast<uint32_t>(Emitter::EMITTER_ENABLED);
}

// Marks the emitters whose data says one-shot, or all of them with force, and returns whether one
// was marked. SpawnCount reads the mark.
bool EmitterGroup::MakeOneShot(bool force)
{
    bool any = false;
    for (Emitter *e = mEmitters.GetHead(); !mEmitters.EndOfList(e); e = e->GetNext())
    {
        if (force || e->Data().IsOneShot())
        {
            e->mFlags |= Emitter::ONE_SHOT;
            any = true;
        }
    }
    return any;
}

unsigned int EmitterGroup::GetNumParticles() const
{
    unsigned int n = 0;
    for (Emitter *e = mEmitters.GetHead(); !mEmitters.EndOfList(e); e = e->GetNext())
        n += e->mNumParticles;
    return n;
}

unsigned int EmitterGroup::NumEmitters() const
{
    // The count in the data, which can exceed mNumEmitters, the number actually in the group.
    return mDynamicData ? mDynamicData->mAttributes.Num_Emitters() : 0;
}

void EmitterGroup::DestroyEmitter(Emitter *emitter)
{
    // Unlinked before its slot goes back to the pool, or the list would run through freed memory.
    emitter->Remove();
    delete emitter;
    mNumEmitters -= 1;
    // A group not in the system's list was never counted there.
    if (Next && gEmitterSystem.mNumEmitters > 0)
        gEmitterSystem.mNumEmitters -= 1;
}

void EmitterGroup::DeleteEmitters()
{
    while (!mEmitters.IsEmpty())
        DestroyEmitter(mEmitters.GetHead());
}

void EmitterGroup::UnloadEmitters(bool killParticles)
{
    while (!mEmitters.IsEmpty())
    {
        Emitter *e = mEmitters.GetHead();
        if (killParticles)
            e->KillParticles();
        else
            e->OrphanParticles();
        DestroyEmitter(e);
    }
}

void EmitterGroup::Update(float dt)
{
    if (!EnableParticleSystem || !IsEnabled())
        return;
    bool near = gEmitterSystem.IsCloseEnough(this, !IsFlagSet(GAMEPLAY_EFFECT), 0.7f);
    for (Emitter *e = mEmitters.GetHead(); !mEmitters.EndOfList(e);)
    {
        Emitter *next = e->GetNext();
        float adjust = 0.0f;
        // The control is called first so that its timers advance even when the group is too far
        // away to spawn; testing near first would freeze the cycle at a distance.
        if (e->mControl.Update(dt, e, adjust) && near && dt + adjust > 0.0f)
            e->SpawnParticles(dt + adjust, mIntensity);
        // A finished emitter is kept until its last particle is gone. With DEAD_SURFACE_EFFECT an
        // emitter goes as soon as it has no particles, whatever its state.
        if (e->mControl.mState == ECS_OFF)
        {
            e->OrphanParticles();
            if (e->mNumParticles == 0)
                DestroyEmitter(e);
        }
        else if (IsFlagSet(DEAD_SURFACE_EFFECT) && e->mNumParticles == 0)
            DestroyEmitter(e);
        e = next;
    }
}
