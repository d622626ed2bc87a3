/*
 * Creates, updates, draws and destroys particle effects, with their memory taken from slot pools
 * that Init makes. Creation checks the data and the limits, fills a group with emitters and links
 * it into one list, which the frame update and the drawing then walk. Gameplay effects take
 * precedence: when emitters, groups or particles run out, other groups are deleted for them.
 * Deletion can therefore strike in the middle of an update, so the loop's next group is kept in a
 * member that removal moves on. The particle, emitter and group counts are running totals that
 * must change in step with the lists.
 */
#include "render/emitter_system.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/particles.h"
#include "render/render_target.h"
#include "render/texture.h"

int EnableParticleSystem = 1;
bool IsInNIS = false;

EmitterSystem gEmitterSystem;
SlotPool *EmitterSystem::ParticleSlotPool = nullptr;
SlotPool *EmitterSystem::EmitterSlotPool = nullptr;
SlotPool *EmitterSystem::EmitterGroupSlotPool = nullptr;
TexturePageRange *EmitterSystem::mTextureRanges = nullptr;
int EmitterSystem::mNumTextureRanges = 0;

namespace
{
// "emittergroup" collections that must never be created.
const uint32_t BlockedEffectKeys[3] = {0x378D447E, 0xF8170EED, 0x0B9204CE};
constexpr uint32_t kEmitterGroupClassKey = 0xABA86E60;
constexpr uint32_t kDefaultCollectionKey = 0xEEC2271A;
// Set once a limit or the emitter pool refused something; nothing is printed.
bool WarnedOverLimits = false;

// The order is the index that GetParticleTextureHash takes. The array has a fixed size, so one
// name too few would leave a null pointer at the end for bStringHash to read.
const char *const ParticleTextureNames[kNumParticleTextures] = {
    "FX_BEAN_ADDITIVE",       "FX_BEAN_BLEND",           "FX_DEBRIS02_BLEND",     "FX_FIRE01_ADDITIVE",
    "FX_FIRE01_BLEND",        "FX_FIRE02_ADDITIVE",      "FX_FIRE02_BLEND",       "FX_FIRE03_ADDITIVE",
    "FX_GLOW01_ADDITIVE",     "FX_GLOW02_ADDITIVE",      "FX_LEAF01_BLEND",       "FX_SMK01_BLEND",
    "FX_SMK02_BLEND",         "FX_SMK03_BLEND",          "FX_SMK04_ADDITIVE",     "FX_SMK04_BLEND",
    "FX_SMK05_BLEND",         "FX_SMK06_BLEND",          "FX_SPARK01_ADDITIVE",   "FX_SPARK02_ADDITIVE",
    "FX_SPARK03_ADDITIVE",    "FX_SPARK04_ADDITIVE",     "FX_SPARK05_ADDITIVE",   "FX_WATER01_BLEND",
    "FX_WATER02_BLEND",       "FX_WATER03_BLEND",        "FX_RINGWAVEA",          "FX_SPARK01_ADDITIVE_ANIM",
    "FX_BIRD01_BLEND_ANIM",   "FX_LEAF01_BLEND_ANIM",    "FX_HIDE_CAR_ICON",      "FX_MILESTONE_SPEEDTRAP",
    "FX_MILESTONE_TOLLBOOTH", "FX_MODE_ICON_CIRCUIT",    "FX_MODE_ICON_DRAG",     "FX_MODE_ICON_LAP_KNOCKOUT",
    "FX_MODE_ICON_SPRINT",    "FX_RIVAL_RACE",           "FX_GRASS01_BLEND_ANIM", "FX_DEBRIS01_BLEND_ANIM",
    "FX_WORLD_CARLOT",        "FX_WORLD_PURSUITBREAKER", "FX_WORLD_SAFEHOUSE",    "FX_WORLD_CHOP_SHOP",
    "FX_MARKER_BG",           "FX_GLASS01_BLEND_ANIM",
};

bool IsBlockedEffect(uint32_t key)
{
    for (uint32_t blocked : BlockedEffectKeys)
    {
        if (blocked == key)
            return true;
    }
    return false;
}

// IsFlagSet is true when either bit of a combined mask is set, so the negated test needs both to
// be clear. A group with WORLD_EFFECT | TRIGGERED_EFFECT (0xC000000) is not plain and is not among
// the first to be given up.
bool IsPlainWorldEffect(const EmitterGroup *group)
{
    return group->IsFlagSet(WORLD_EFFECT) && !group->IsFlagSet(GAMEPLAY_EFFECT | TRIGGERED_EFFECT);
}

void ReportStats(int drawn)
{
    SetParticleSystemStats(gEmitterSystem.NumParticles(), kMaxParticles, drawn, kNumParticleTextures,
                           static_cast<int>(gEmitterSystem.NumEmitters()), kMaxEmitters,
                           static_cast<int>(gEmitterSystem.NumGroups()), kMaxEmitterGroups);
}

void SetPoolOverflow(SlotPool *pool, bool on)
{
    // Null until Init has run, or when the pool could not be made.
    if (!pool)
        return;
    if (on)
    {
        pool->SetFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
        pool->ClearFlag(SLOTPOOL_FLAG_WARN_IF_OVERFLOW);
        return;
    }
    pool->ClearFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
    pool->SetFlag(SLOTPOOL_FLAG_WARN_IF_OVERFLOW);
    // A total that differs from the base count means the pool has grown. The cut-scene end
    // destroys all groups before it comes here, so no effect still lives in the slots being given
    // back.
    if (pool->CountTotalSlots() != pool->NumSlots)
        pool->CleanupExpandedSlotPools();
}

SlotPool *NewEffectPool(int slotSize, int slots, const char *name)
{
    SlotPool *pool = bNewSlotPool(slotSize, slots, name, 0);
    if (pool)
    {
        pool->ClearFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
        // Slots come back with whatever they held before, so each user must set its own memory;
        // GetNewParticle clears the particle itself.
        pool->ClearFlag(SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY);
    }
    return pool;
}
} // namespace

unsigned int GetParticleTextureHash(int index)
{
    if (index < 0 || index >= kNumParticleTextures)
        return 0;
    return bStringHash(ParticleTextureNames[index]);
}

int GetNumParticleTextures()
{
    return kNumParticleTextures;
}

void CompressVector(smVector3 &out, const bVector3 &v)
{
    float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    // Guards the division below: a vector shorter than about 0.000007 is stored as exactly zero.
    if (sq <= 5e-11f)
    {
        out = smVector3{0, 0, 0, 0, 0.0f};
        return;
    }
    float length = bSqrt(sq);
    float scale = 127.0f / length;
    // The casts cut towards zero, so precision is lost but no component grows past 127. For (3, 0,
    // 4) the length is 5 and the scale 25.4, which stores 76 and 101; ExpandVector gives back
    // about (2.99, 0, 3.98).
    out.x = static_cast<signed char>(static_cast<int>(v.x * scale));
    out.y = static_cast<signed char>(static_cast<int>(v.y * scale));
    out.z = static_cast<signed char>(static_cast<int>(v.z * scale));
    out.pad = 0;
    out.magnitude = length;
}

bVector3 ExpandVector(const smVector3 &v)
{
    float scale = v.magnitude / 127.0f;
    return bVector3(v.x * scale, v.y * scale, v.z * scale);
}

EmitterSystem::EmitterSystem()
{
    for (int i = 0; i < 2; ++i)
    {
        mInterestPoints[i] = bVector3(0.0f, 0.0f, 0.0f);
        mInterestVectors[i] = bVector3(0.0f, 0.0f, 0.0f);
    }
    // Room for 400 entries without reallocation; it is not a limit.
    mLibs.reserve(400);
}

void EmitterSystem::Init()
{
    // Start-up runs once; a second call keeps the pools it made.
    if (!ParticleSlotPool)
        ParticleSlotPool = NewEffectPool(sizeof(EmitterParticle), kMaxParticles, "ParticleSlotPool");
    if (!EmitterSlotPool)
        EmitterSlotPool = NewEffectPool(sizeof(Emitter), kMaxEmitters, "EmitterSlotPool");
    if (!EmitterGroupSlotPool)
        EmitterGroupSlotPool = NewEffectPool(sizeof(EmitterGroup), kMaxEmitterGroups, "EmitterGroupSlotPool");
}

// --- Creation and limits

bool EmitterSystem::OverLimits(unsigned int newEmitters) const
{
    // The emitter test counts the newcomers: 498 present plus 3 new is 501, over the 500. The
    // group test asks for one free place, so it is true once 200 groups exist.
    return mNumEmitters + newEmitters > static_cast<unsigned int>(kMaxEmitters) ||
           mNumEmitterGroups > static_cast<unsigned int>(kMaxEmitterGroups - 1);
}

void EmitterSystem::MakeRoomForGameplay(unsigned int newEmitters)
{
    // The number of emitters that must go: 495 present plus 8 new gives 3. When only the group
    // limit is hit this is zero or negative, and the first plain world group deleted below already
    // ends the search.
    int excess = static_cast<int>(mNumEmitters + newEmitters) - kMaxEmitters;
    for (EmitterGroup *g = mEmitterGroups.GetHead(); !mEmitterGroups.EndOfList(g);)
    {
        EmitterGroup *next = g->GetNext();
        if (IsPlainWorldEffect(g))
        {
            excess -= g->CurrentNumEmitters();
            delete g;
            if (excess <= 0)
                return;
        }
        g = next;
    }
    // Reached when the plain world groups did not free enough. At most one further group is given
    // up here, the oldest in the list without GAMEPLAY_EFFECT, so the caller has to test the
    // limits again.
    for (EmitterGroup *g = mEmitterGroups.GetHead(); !mEmitterGroups.EndOfList(g); g = g->GetNext())
    {
        if (!g->IsFlagSet(GAMEPLAY_EFFECT))
        {
            delete g;
            return;
        }
    }
}

// Returns null when the effect is refused. A returned group stays in the system's hands and may be
// deleted later to make room or when it has finished, so whoever keeps the pointer should use
// SubscribeToDeletion.
EmitterGroup *EmitterSystem::CreateEmitterGroup(const Attrib::Collection *collection, unsigned int flags)
{
    if (!EnableParticleSystem || !collection)
        return nullptr;
    uint32_t key = collection->GetKey();
    if (IsBlockedEffect(key) || key == kDefaultCollectionKey || key == 0)
        return nullptr;
    Attrib::Gen::emittergroup attributes(collection);
    unsigned int n = attributes.Num_Emitters();
    // One reference that does not resolve refuses the whole effect, before anything is allocated
    // or another group is sacrificed for it.
    for (unsigned int i = 0; i < n; ++i)
    {
        if (!attributes.Emitters(i).GetCollection())
            return nullptr;
    }
    if (OverLimits(n) && (flags & GAMEPLAY_EFFECT))
        MakeRoomForGameplay(n);
    // Tested anew because MakeRoomForGameplay may have freed enough, or too little.
    if (!IsInNIS && OverLimits(n))
    {
        WarnedOverLimits = true;
        return nullptr;
    }
    EmitterGroup *group = new EmitterGroup(collection, flags);
    // The class's operator new is noexcept, so an exhausted pool yields null here and no
    // constructor runs.
    if (!group)
        return nullptr;
    // A failure does not stop the creation: the group is still linked and returned, only without
    // its LOADED flag.
    if (group->SetEmitters(collection))
        group->SetLoadedFlag();
    else
        group->ClearLoadedFlag();
    group->Enable();
    bVector3 still(0.0f, 0.0f, 0.0f);
    group->SetInheritVelocity(&still);
    ApplyLibraryPlacement(group, key);
    // Must follow SetEmitters, because AddEmitterGroup adds the group's emitter count as it stands
    // at that moment to the system's total.
    AddEmitterGroup(group);
    return group;
}

EmitterGroup *EmitterSystem::CreateEmitterGroup(const unsigned int &key, unsigned int flags)
{
    const Attrib::Collection *collection = Attrib::FindCollection(kEmitterGroupClassKey, key);
    return collection ? CreateEmitterGroup(collection, flags) : nullptr;
}

EmitterGroup *EmitterSystem::CreateEmitterGroup(const Attrib::StringKey &key, unsigned int flags)
{
    unsigned int hash = key.GetHash32();
    return CreateEmitterGroup(hash, flags);
}

void EmitterSystem::AddEmitterGroup(EmitterGroup *group)
{
    // A non-null Next marks a group that is already linked, so adding it twice neither corrupts
    // the list nor counts it twice.
    if (!group || group->Next)
        return;
    mEmitterGroups.AddTail(group);
    mNumEmitterGroups += 1;
    mNumEmitters += group->CurrentNumEmitters();
}

void EmitterSystem::RemoveEmitterGroup(EmitterGroup *group)
{
    if (!group || !group->Next)
        return;
    // Must come before the unlinking, while the group still knows its successor; otherwise the
    // loop in Update would continue from a deleted group.
    if (group == mUpdateNext)
        mUpdateNext = group->GetNext();
    group->Remove();
    // Restores the unlinked mark that both this method and AddEmitterGroup test. The emitter total
    // is left alone here, since DestroyEmitter lowers it for each emitter.
    group->Next = group->Prev = nullptr;
    mNumEmitterGroups -= 1;
}

EmitterDataAttribWrapper *EmitterSystem::GetEmitterData(const Attrib::Collection *collection)
{
    // All null collections share the entry for key 0. The wrapper is owned by the map and is
    // handed out again for the same key until ReleaseAttribWrappers deletes it.
    uint32_t key = collection ? collection->GetKey() : 0;
    auto it = mEmitterDataMap.find(key);
    if (it != mEmitterDataMap.end())
        return it->second;
    EmitterDataAttribWrapper *wrapper = new EmitterDataAttribWrapper(collection);
    mEmitterDataMap.emplace(key, wrapper);
    return wrapper;
}

EmitterGroupAttribWrapper *EmitterSystem::GetEmitterGroup(const Attrib::Collection *collection)
{
    uint32_t key = collection ? collection->GetKey() : 0;
    auto it = mEmitterGroupMap.find(key);
    if (it != mEmitterGroupMap.end())
        return it->second;
    EmitterGroupAttribWrapper *wrapper = new EmitterGroupAttribWrapper(collection);
    mEmitterGroupMap.emplace(key, wrapper);
    return wrapper;
}

EmitterLibrary *EmitterSystem::FindLibrary(uint32_t key) const
{
    // Binary search for the first entry not below the key, so mLibs must be sorted by ascending
    // Key. With keys 10, 20, 30 and a search for 20, hi drops to 1, then lo rises to 1, and entry
    // 1 matches. A search for 40 ends with lo at 3, past the end, and gives null.
    size_t lo = 0;
    size_t hi = mLibs.size();
    while (lo < hi)
    {
        size_t mid = lo + (hi - lo) / 2;
        if (mLibs[mid].Key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < mLibs.size() && mLibs[lo].Key == key ? mLibs[lo].Lib : nullptr;
}

void EmitterSystem::ReleaseAttribWrappers()
{
    // Emitters and groups hold plain pointers to these wrappers, so nothing is released while a
    // group exists.
    if (!mEmitterGroups.IsEmpty())
        return;
    for (auto &entry : mEmitterDataMap)
        delete entry.second;
    for (auto &entry : mEmitterGroupMap)
        delete entry.second;
    mEmitterDataMap.clear();
    mEmitterGroupMap.clear();
}

// --- Destruction

void EmitterSystem::KillEverything()
{
    for (EmitterGroup *g = mEmitterGroups.GetHead(); !mEmitterGroups.EndOfList(g);)
    {
        // Read before the delete, which takes the group and its links away.
        EmitterGroup *next = g->GetNext();
        if (!g->IsStatic())
            delete g;
        g = next;
    }
    ReportStats(0);
}

void EmitterSystem::DestroyAllGroups()
{
    // Ends only because the destructor takes each group out of the list.
    while (!mEmitterGroups.IsEmpty())
        delete mEmitterGroups.GetHead();
}

void EmitterSystem::KillEffectsMatchingFlag(unsigned int mask)
{
    for (EmitterGroup *g = mEmitterGroups.GetHead(); !mEmitterGroups.EndOfList(g);)
    {
        EmitterGroup *next = g->GetNext();
        // One shared bit is enough, and static groups are not spared. With the race restart mask
        // 0xF7000000 a CAR_EFFECT group goes, while a group whose only context is WORLD_EFFECT
        // stays.
        if (g->GetFlags() & mask)
            delete g;
        g = next;
    }
}

void EmitterSystem_OnStartNIS()
{
    // A repeated start does nothing; without this test it would wipe the effects of the cut-scene
    // already running.
    if (IsInNIS)
        return;
    gEmitterSystem.DestroyAllGroups();
    SetPoolOverflow(EmitterSystem::ParticleSlotPool, true);
    SetPoolOverflow(EmitterSystem::EmitterSlotPool, true);
    SetPoolOverflow(EmitterSystem::EmitterGroupSlotPool, true);
    gEmitterSystem.RefreshWorldEffects();
    IsInNIS = true;
}

void EmitterSystem_OnEndNis()
{
    if (!IsInNIS)
        return;
    gEmitterSystem.DestroyAllGroups();
    SetPoolOverflow(EmitterSystem::ParticleSlotPool, false);
    SetPoolOverflow(EmitterSystem::EmitterSlotPool, false);
    SetPoolOverflow(EmitterSystem::EmitterGroupSlotPool, false);
    gEmitterSystem.RefreshWorldEffects();
    IsInNIS = false;
}

// --- Particles

EmitterParticle *EmitterSystem::GetNewParticle(Emitter *emitter)
{
    // Only a gameplay emitter may push others out. Both searches skip groups with GAMEPLAY_EFFECT,
    // so the victim is never the emitter's own group and the emitter stays valid after the delete.
    if (mTotalNumParticles == kMaxParticles && emitter->mGroup && emitter->mGroup->IsFlagSet(GAMEPLAY_EFFECT))
    {
        EmitterGroup *victim = nullptr;
        for (EmitterGroup *g = mEmitterGroups.GetHead(); !mEmitterGroups.EndOfList(g) && !victim; g = g->GetNext())
        {
            if (g->GetNumParticles() > 0 && IsPlainWorldEffect(g))
                victim = g;
        }
        // Second choice: the first group without GAMEPLAY_EFFECT, even one that has no particles
        // to give back.
        for (EmitterGroup *g = mEmitterGroups.GetHead(); !mEmitterGroups.EndOfList(g) && !victim; g = g->GetNext())
        {
            if (!g->IsFlagSet(GAMEPLAY_EFFECT))
                victim = g;
        }
        if (victim)
            delete victim;
    }
    void *slot = ParticleSlotPool ? ParticleSlotPool->Malloc() : nullptr;
    if (!slot)
        return nullptr;
    EmitterParticle *p = new (slot) EmitterParticle();
    // Has to precede AddTail, since it clears the list links as well.
    memset(static_cast<void *>(p), 0, sizeof(*p));
    // Keeps the creation context bits and drops the emitter's own low flags, whose values have
    // other meanings for a particle.
    p->mFlags = emitter->mFlags & 0xFFFF0000u;
    emitter->mParticles.AddTail(p);
    mTotalNumParticles += 1;
    // KillParticle lowers the same counter, so mListIndex must not change while the emitter has
    // particles. The emitter's mNumParticles is not raised here, though KillParticle lowers it;
    // that is left to the spawning side.
    mParticleListCounts[emitter->mListIndex % kNumParticleLists] += 1;
    return p;
}

void EmitterSystem::KillParticle(Emitter *emitter, EmitterParticle *particle)
{
    particle->Remove();
    mTotalNumParticles -= 1;
    mParticleListCounts[emitter->mListIndex % kNumParticleLists] -= 1;
    emitter->mNumParticles -= 1;
    ParticleSlotPool->Free(particle);
}

// --- Nearness

void EmitterSystem::UpdateInterestPoints()
{
    for (int i = 0; i < 2; ++i)
    {
        Camera *camera = eGetView(EVIEW_PLAYER1 + i)->GetCamera();
        // Without a camera the view keeps its last known point and direction.
        if (!camera)
            continue;
        mInterestPoints[i] = *camera->GetPosition();
        mInterestVectors[i] = *camera->GetDirection();
    }
}

bool EmitterSystem::IsCloseEnough(const EmitterGroup *group, bool directionTest, float cosine) const
{
    if (group->IsFlagSet(FRONTEND_EFFECT))
        return true;
    int points = eGetCurrentViewMode() == EVIEWMODE_TWOH ? 2 : 1;
    const bVector3 &pos = *group->GetPosition();
    for (int i = 0; i < points; ++i)
    {
        bVector3 offset = pos - mInterestPoints[i];
        float d = bLength(&offset);
        // The far clip distance itself counts as too far, and so does a distance that is not a
        // number.
        if (!(d < group->GetFarClip()))
            continue;
        if (!directionTest)
            return true;
        const bVector3 &dir = mInterestVectors[i];
        // The cosine of the angle between the view direction, taken as unit length, and the way to
        // the group. An offset of (18, 0, 24) has length 30; looking along z gives 24 / 30 = 0.8,
        // which passes a limit of 0.5. At distance zero there is no direction, so 0 is used.
        float dot = d > 0.0f ? (offset.x * dir.x + offset.y * dir.y + offset.z * dir.z) / d : 0.0f;
        if (dot > cosine)
            return true;
    }
    return false;
}

// --- Frame update

void EmitterSystem::UpdateGroup(EmitterGroup *group, float dt)
{
    if (group->IsAutoUpdate())
        group->Update(dt);
    else if (group->IsFlagSet(SURFACE_EFFECT) && !group->IsFlagSet(DEAD_SURFACE_EFFECT) &&
             group->GetNumParticles() == 0)
    {
        group->IncZeroParticleFrame();
        // True at the eleventh counted frame without particles. The emitters are then unloaded,
        // and the checks below can delete the group in the same frame.
        if (group->GetNumZeroParticleFrames() > 10)
            group->UnloadEmitters(true);
    }
    // A finished group goes whoever updates it, so a spent one-shot frees its slot.
    if (group->mEmitters.IsEmpty() && !group->IsStatic())
        delete group;
    else if (group->IsFlagSet(DEAD_SURFACE_EFFECT) && group->GetNumParticles() == 0)
        delete group;
}

void EmitterSystem::Update(float dt)
{
    if (!EnableParticleSystem)
        return;
    ServiceWorldEffects();
    HandleFXTriggers();
    UpdateInterestPoints();
    for (EmitterGroup *g = mEmitterGroups.GetHead(); !mEmitterGroups.EndOfList(g); g = mUpdateNext)
    {
        // Taken before the update, which may delete this group. It is a member rather than a local
        // so that RemoveEmitterGroup can move it on when the group it points to is deleted
        // meanwhile.
        mUpdateNext = g->GetNext();
        UpdateGroup(g, dt);
    }
    mUpdateNext = nullptr;
    UpdateParticles(dt);
    UpdateSparkEmitters(dt);
}

// --- Drawing

void EmitterSystem::RenderEmitter(eView *view, Emitter *emitter, const bMatrix4 &camera)
{
    const Attrib::Gen::emitterdata &data = emitter->Data();
    mCurrentTexture = GetTextureInfo(data.Texture().mEnum, 1, 0);
    if (!mCurrentTexture)
        return;
    UMath::Vector3 right, up, forward;
    PlatGetViewVectors(view, right, up, forward);
    // When the batch is not started, PlatEndParticleRender must not be called either, hence the
    // return.
    if (!PlatStartParticleRender(view, mCurrentTexture, emitter->mNumParticles))
        return;
    int constraint = data.AxisConstraint();
    for (EmitterParticle *p = emitter->mParticles.GetHead(); !emitter->mParticles.EndOfList(p); p = p->GetNext())
    {
        bVector4 a, b;
        // The axes are filled in only when this is true; otherwise they hold nothing usable and
        // null is passed on in their place.
        bool constrained = constraint != 0 && GetConstraintBasis(constraint, &a, &b, p->mAngle, &camera);
        unsigned int flags = 0;
        if (constrained)
        {
            // The basis gives directions only; the size, half the particle's width, turns them
            // into its real extent.
            a = a * p->mSize;
            b = b * p->mSize;
            flags = 2;
        }
        UMath::Vector3 rotRight, rotUp;
        PlatRotateScaleParticle(p, right, up, forward, rotRight, rotUp);
        PlatAddParticle(*p, rotRight, rotUp, flags, constrained ? &a : nullptr, constrained ? &b : nullptr);
    }
    PlatEndParticleRender();
}

void EmitterSystem::Render(eView *view)
{
    if (!EnableParticleSystem)
        return;
    if (mTotalNumParticles > 0 && view)
    {
        const bMatrix4 &camera = afxGetWorldViewMatrix(view);
        int drawn = 0;
        for (EmitterGroup *g = mEmitterGroups.GetHead(); !mEmitterGroups.EndOfList(g); g = g->GetNext())
        {
            for (Emitter *e = g->mEmitters.GetHead(); !g->mEmitters.EndOfList(e); e = e->GetNext())
            {
                if (e->mNumParticles == 0)
                    continue;
                // Counts emitters that have particles, not particles, and includes those that
                // RenderEmitter leaves out for want of a texture.
                drawn += 1;
                RenderEmitter(view, e, camera);
            }
        }
        ReportStats(drawn);
    }
    // Outside the test above, so spark bursts are drawn even when no ordinary particle exists.
    DrawSparkEmitters(view);
}
