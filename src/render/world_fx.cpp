/*
 * Loads placed particle effects from chunks into gEmitterSystem and decides which of them have a
 * live emitter group. A library chunk is bounds-checked, byte-swapped in place and entered in the
 * key-sorted mLibs, and the triggers of its enabled libraries are listed. ServiceWorldEffects then
 * makes and deletes groups by distance, while HandleFXTriggers makes them when a local player's
 * look-ahead point enters an armed sphere. These paths meet in a library's mGroup:
 * CreateLibraryGroup sets it, the deletion callback clears it, and it is tested before a group is
 * created.
 */
#include "render/world_fx.h"

#include "attrib/attrib_classes.h"
#include "base/blist.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "gameplay/gmanager.h"
#include "gameplay/iplayer.h"
#include "main/timer.h"
#include "physics/irigidbody.h"
#include "render/emitter_system.h"
#include "render/render_loaders.h"
#include "sim/isimable.h"

#include <algorithm>

unsigned int gWorldFXTriggerSeed = 0x69247365;

namespace
{
constexpr int kLibraryAlignment = 16;
constexpr float kNearCosine = 0.55f;
constexpr float kNearExtraClip = 20.0f; // world units beyond the group's FarClip
constexpr float kLookAheadTime = 0.15f; // seconds of the player's velocity
constexpr uint32_t kEmitterGroupClassKey = Attrib::Gen::emittergroup::ClassKey();

bool Refuse(bChunk *chunk, int offset, const char *why)
{
    bReleasePrintf("EmitterSystem::Loader: chunk 0x%08X refused at byte %d of its payload: %s\n",
                   static_cast<unsigned int>(chunk->GetID()), offset, why);
    NoteChunkRefused();
    return false;
}

// A library and its triggers are one run of bytes: two triggers give 80 + 2 * 48 = 176.
// mNumTriggers must be in the processor's order.
size_t LibrarySize(const EmitterLibrary *lib)
{
    return sizeof(EmitterLibrary) + sizeof(WorldFXTrigger) * lib->mNumTriggers;
}

// Whether every library and trigger the header counts lies inside size bytes. The counts are read
// in the processor's order, as the swap leaves them.
bool CheckLibraries(bChunk *chunk, EmitterLibraryHeader *header, int size)
{
    if (header->NumEmitterLibraries < 0)
        return Refuse(chunk, 8, "negative library count");
    size_t at = sizeof(EmitterLibraryHeader);
    for (int i = 0; i < header->NumEmitterLibraries; ++i)
    {
        if (at + sizeof(EmitterLibrary) > static_cast<size_t>(size))
            return Refuse(chunk, static_cast<int>(at), "library runs past the chunk");
        EmitterLibrary *lib = reinterpret_cast<EmitterLibrary *>(reinterpret_cast<char *>(header) + at);
        // The count is swapped only for the size sum and swapped straight back, so that
        // SwapLibraries, or a refusal, finds the bytes as loaded.
        if (header->EndianSwapped == 0)
            bEndianSwap16(&lib->mNumTriggers);
        size_t next = at + LibrarySize(lib);
        if (header->EndianSwapped == 0)
            bEndianSwap16(&lib->mNumTriggers);
        if (next > static_cast<size_t>(size))
            return Refuse(chunk, static_cast<int>(at), "triggers run past the chunk");
        at = next;
    }
    return true;
}

// Takes a checked header only. The order matters: NumEmitterLibraries bounds the loop, GetLibrary
// steps over earlier libraries by their swapped counts, and a library is swapped before its
// triggers are counted.
void SwapLibraries(EmitterLibraryHeader *header)
{
    bEndianSwap32(&header->Version);
    bEndianSwap32(&header->NumEmitterLibraries);
    bEndianSwap32(&header->SectionNumber);
    for (int i = 0; i < header->NumEmitterLibraries; ++i)
    {
        EmitterLibrary *lib = header->GetLibrary(i);
        lib->EndianSwap();
        WorldFXTrigger *triggers = EmitterLibraryHeader::GetLibraryTriggers(lib);
        for (int t = 0; t < lib->mNumTriggers; ++t)
            triggers[t].EndianSwap();
    }
    header->EndianSwapped = 1;
}

// Creates the library's group with flags; it is subscribed, placed and kept in mGroup.
EmitterGroup *CreateLibraryGroup(EmitterLibrary *lib, unsigned int flags)
{
    unsigned int key = lib->GroupKey;
    EmitterGroup *group = gEmitterSystem.CreateEmitterGroup(key, flags);
    if (!group)
        return nullptr;
    // Without this subscription mGroup would dangle once the group is deleted; UpdateTriggers also
    // relies on it being cleared to see that an effect has ended.
    group->SubscribeToDeletion(lib, NotifyLibOfDeletion);
    lib->mGroup = group;
    group->SetLocalWorld(&lib->LocalWorld);
    group->SetAutoUpdate(true);
    return group;
}

// Sets the run-time fields over whatever was loaded there and hangs each trigger on a node of its
// own; DisarmTriggers later finds these nodes through mLib.
void ArmTriggers(EmitterSystem &system, EmitterLibrary *lib)
{
    WorldFXTrigger *triggers = EmitterLibraryHeader::GetLibraryTriggers(lib);
    for (int t = 0; t < lib->mNumTriggers; ++t)
    {
        WorldFXTrigger *trigger = &triggers[t];
        trigger->mState = WorldFXTrigger::ARMED;
        trigger->mLib = lib;
        trigger->mFlags = 0;
        trigger->mLastEnd = 0.0f;
        bPNode *node = new bPNode;
        if (!node)
        {
            bReleasePrintf("EmitterSystem::Loader: no list node for a trigger of library 0x%08X\n", lib->GroupKey);
            continue;
        }
        node->Object = trigger;
        system.mWorldTriggers.AddTail(node);
        system.mNumTriggers += 1;
    }
}

void DisarmTriggers(EmitterSystem &system, EmitterLibrary *lib)
{
    bNode *node = system.mWorldTriggers.GetHead();
    while (!system.mWorldTriggers.EndOfList(node))
    {
        bNode *next = node->Next;
        bPNode *p = static_cast<bPNode *>(node);
        if (static_cast<WorldFXTrigger *>(p->Object)->mLib.Get() == lib)
        {
            system.mWorldTriggers.Remove(p);
            delete p;
            system.mNumTriggers -= 1;
        }
        node = next;
    }
}

// Section 0 libraries are listed but get neither triggers nor a group. Of the others, one with
// triggers has them armed, and a front-end one without triggers gets its group at once.
void LoadLibraries(EmitterLibraryHeader *header)
{
    for (int i = 0; i < header->NumEmitterLibraries; ++i)
    {
        EmitterLibrary *lib = header->GetLibrary(i);
        // EmitterLibrary::EndianSwap leaves GroupKey out; it has to be in order before AddLibrary
        // sorts by it and a group is created from it.
        bEndianSwap32(&lib->GroupKey);
        // A run-time slot: whatever the file holds there is no group of ours.
        lib->mGroup = nullptr;
        AddLibrary(gEmitterSystem, lib);
        if (lib->SectionNumber == 0)
            continue;
        if (lib->mNumTriggers > 0)
            ArmTriggers(gEmitterSystem, lib);
        else if (lib->SectionNumber == kFrontEndEffectSection)
            CreateLibraryGroup(lib, WORLD_EFFECT | FRONTEND_EFFECT);
    }
}

// Undoes LoadLibraries while the records are still readable: the group's deletion callback writes
// to the library, and the list entry is found by its GroupKey.
void UnloadLibraries(EmitterLibraryHeader *header)
{
    for (int i = 0; i < header->NumEmitterLibraries; ++i)
    {
        EmitterLibrary *lib = header->GetLibrary(i);
        if (lib->mGroup)
            delete lib->mGroup.Get();
        DisarmTriggers(gEmitterSystem, lib);
        RemoveLibrary(gEmitterSystem, lib);
    }
}

// The FarClip of the library's "emittergroup" collection, 0 when it is missing.
float LibraryFarClip(const EmitterLibrary *lib)
{
    const Attrib::Collection *collection = Attrib::FindCollection(kEmitterGroupClassKey, lib->GroupKey);
    if (!collection)
        return 0.0f;
    return gEmitterSystem.GetEmitterGroup(collection)->mAttributes.FarClip();
}

// The nearness test of a group placed at the library, with the room given to world effects.
bool IsLibraryNear(const EmitterLibrary *lib)
{
    // A temporary group without a collection, there to carry a matrix and a clip distance into
    // IsCloseEnough. A FarClip of 100 is tested as 120; a missing collection leaves 20.
    EmitterGroup probe(nullptr, 0);
    probe.mLocalWorld = lib->LocalWorld;
    probe.mFarClip = LibraryFarClip(lib) + kNearExtraClip;
    return gEmitterSystem.IsCloseEnough(&probe, true, kNearCosine);
}

bool IsServicedByDistance(const EmitterLibrary *lib)
{
    return lib->SectionNumber != 0 && lib->SectionNumber != kFrontEndEffectSection;
}

// The two end values are settled without a draw and leave the seed as it was. Between them one
// number is drawn: 16384 fires about one time in four.
bool RollProbability(uint16_t probability)
{
    if (probability == 0)
        return false;
    if (probability == 0xFFFF)
        return true;
    return bRandom(65535, &gWorldFXTriggerSeed) < probability;
}

// The look-ahead point of the player's body in world axes, false when it has none.
bool PlayerLookAhead(const IPlayer *player, bVector3 &point)
{
    ISimable *simable = player->GetSimable();
    IRigidBody *body = simable ? simable->GetRigidBody() : nullptr;
    if (!body)
        return false;
    const UMath::Vector3 &p = body->GetPosition();
    const UMath::Vector3 &v = body->GetLinearVelocity();
    float x = v.x * kLookAheadTime + p.x;
    float y = v.y * kLookAheadTime + p.y;
    float z = v.z * kLookAheadTime + p.z;
    // Physics axes turn into world axes here: (x, y, z) becomes (z, -x, y). A body at (10, 2, 30)
    // moving at (0, 0, 40) looks ahead to (10, 2, 36), giving the point (36, -10, 2).
    point = bVector3(z, -x, y);
    return true;
}
} // namespace

// --- Records

void EmitterLibrary::EndianSwap()
{
    bEndianSwap16(&SectionNumber);
    bEndianSwap16(&mNumTriggers);
    bPlatEndianSwap(&LocalWorld);
}

void WorldFXTrigger::EndianSwap()
{
    bEndianSwap32(&mTriggerRadius);
    for (float &f : mWorldPos)
        bEndianSwap32(&f);
    bEndianSwap32(&mResetTime);
    bEndianSwap16(&mProbability);
}

// Libraries vary in length, so each call walks from the first one. The counts passed over must be
// swapped, and index is not checked.
EmitterLibrary *EmitterLibraryHeader::GetLibrary(int index)
{
    char *at = reinterpret_cast<char *>(this) + sizeof(EmitterLibraryHeader);
    for (int i = 0; i < index; ++i)
        at += LibrarySize(reinterpret_cast<EmitterLibrary *>(at));
    return reinterpret_cast<EmitterLibrary *>(at);
}

WorldFXTrigger *EmitterLibraryHeader::GetLibraryTriggers(EmitterLibrary *lib)
{
    if (lib->mNumTriggers == 0)
        return nullptr;
    return reinterpret_cast<WorldFXTrigger *>(reinterpret_cast<char *>(lib) + sizeof(EmitterLibrary));
}

EmitterLibraryHeader *GetEmitterLibraryHeader(bChunk *chunk)
{
    int size = chunk->GetAlignedSize(kLibraryAlignment);
    if (size < static_cast<int>(sizeof(EmitterLibraryHeader)))
    {
        Refuse(chunk, 0, "no room for the library header");
        return nullptr;
    }
    auto *header = reinterpret_cast<EmitterLibraryHeader *>(chunk->GetAlignedData(kLibraryAlignment));
    if (header->EndianSwapped == 0)
    {
        // The counts are checked before anything is swapped, so a refused chunk stays as loaded.
        int32_t count = header->NumEmitterLibraries;
        // CheckLibraries expects this count in the processor's order, but SwapLibraries swaps it
        // itself, so the loaded value is put back right after the check.
        bEndianSwap32(&header->NumEmitterLibraries);
        bool sound = CheckLibraries(chunk, header, size);
        header->NumEmitterLibraries = count;
        if (!sound)
            return nullptr;
        SwapLibraries(header);
        return header;
    }
    return CheckLibraries(chunk, header, size) ? header : nullptr;
}

// --- The library list

void AddLibrary(EmitterSystem &system, EmitterLibrary *lib)
{
    // Inserting at the upper bound keeps mLibs sorted and puts a library after those with the same
    // key, so duplicates stay in load order.
    auto at = std::upper_bound(system.mLibs.begin(), system.mLibs.end(), lib->GroupKey,
                               [](uint32_t key, const EmitterSystem::LibEntry &e) { return key < e.Key; });
    system.mLibs.insert(at, EmitterSystem::LibEntry{lib->GroupKey, lib});
}

// Several libraries may share a key: the search finds the first of the run, and the pointer picks
// the one to erase. A library that was not listed changes nothing.
void RemoveLibrary(EmitterSystem &system, EmitterLibrary *lib)
{
    auto first = std::lower_bound(system.mLibs.begin(), system.mLibs.end(), lib->GroupKey,
                                  [](const EmitterSystem::LibEntry &e, uint32_t key) { return e.Key < key; });
    for (auto it = first; it != system.mLibs.end() && it->Key == lib->GroupKey; ++it)
    {
        if (it->Lib == lib)
        {
            system.mLibs.erase(it);
            return;
        }
    }
}

void NotifyLibOfDeletion(void *lib, EmitterGroup *)
{
    static_cast<EmitterLibrary *>(lib)->mGroup = nullptr;
}

void EmitterSystem::ApplyLibraryPlacement(EmitterGroup *group, uint32_t key)
{
    EmitterLibrary *lib = FindLibrary(key);
    if (lib)
        group->SetLocalWorld(&lib->LocalWorld);
}

// --- Chunk loaders

int EmitterSystem::Loader(bChunk *chunk)
{
    if (chunk->GetID() == BCHUNK_EMITTER_SYSTEM)
        return 1;
    if (chunk->GetID() != BCHUNK_EMITTER_LIBRARY)
        return 0;
    EmitterLibraryHeader *header = GetEmitterLibraryHeader(chunk);
    if (header)
        LoadLibraries(header);
    // The chunk counts as handled even when its header was refused; 0 is returned only for other
    // ids.
    return 1;
}

int EmitterSystem::Unloader(bChunk *chunk)
{
    if (chunk->GetID() == BCHUNK_EMITTER_SYSTEM)
        return 1;
    if (chunk->GetID() != BCHUNK_EMITTER_LIBRARY)
        return 0;
    // A chunk refused at load was never listed; its header check fails the same way here.
    EmitterLibraryHeader *header = GetEmitterLibraryHeader(chunk);
    if (header)
        UnloadLibraries(header);
    return 1;
}

// Swaps the ranges in place and keeps a pointer into the chunk. No marker records the swap, so
// each call needs the payload in file order.
int EmitterSystem::TexturePageLoader(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_EMITTER_TEXTURE_PAGE)
        return 0;
    int size = chunk->GetAlignedSize(kLibraryAlignment);
    int count = size > 0 ? size / static_cast<int>(sizeof(TexturePageRange)) : 0;
    auto *ranges = reinterpret_cast<TexturePageRange *>(chunk->GetAlignedData(kLibraryAlignment));
    for (int i = 0; i < count; ++i)
    {
        bEndianSwap32(&ranges[i].u0);
        bEndianSwap32(&ranges[i].u1);
        bEndianSwap32(&ranges[i].v0);
        bEndianSwap32(&ranges[i].v1);
        bEndianSwap32(&ranges[i].flags);
        bEndianSwap32(&ranges[i].texture_namehash);
    }
    mTextureRanges = count > 0 ? ranges : nullptr;
    mNumTextureRanges = count;
    return 1;
}

int EmitterSystem::TexturePageUnloader(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_EMITTER_TEXTURE_PAGE)
        return 0;
    mTextureRanges = nullptr;
    mNumTextureRanges = 0;
    return 1;
}

// --- Per-frame steps

void EmitterSystem::ServiceWorldEffects()
{
    // Index walk: creating or destroying a group leaves mLibs as it is.
    for (size_t i = 0; i < mLibs.size(); ++i)
    {
        EmitterLibrary *lib = mLibs[i].Lib;
        if (!IsServicedByDistance(lib))
            continue;
        bool near = IsLibraryNear(lib);
        // Near with a group and far without one both need nothing. Deleting clears mGroup through
        // the callback, so the group can be made again later.
        if (near && !lib->mGroup)
            CreateLibraryGroup(lib, WORLD_EFFECT);
        else if (!near && lib->mGroup)
            delete lib->mGroup.Get();
    }
}

// A trigger rolls once per visit to its sphere. One that fails its roll keeps EVALUATED_THIS_VISIT
// and is passed over until the point is found outside; without the mark it would roll on every
// call.
int GetEmitterGroupsToTrigger(EmitterSystem &system, const bVector3 &point, EmitterLibrary **out, int max)
{
    int count = 0;
    for (bNode *n = system.mWorldTriggers.GetHead(); !system.mWorldTriggers.EndOfList(n) && count < max; n = n->Next)
    {
        WorldFXTrigger *t = static_cast<WorldFXTrigger *>(static_cast<bPNode *>(n)->Object);
        // Fired and waiting triggers keep their visit flags, so one that re-arms with the point
        // still inside does not roll until the point has left.
        if (t->mState != WorldFXTrigger::ARMED)
            continue;
        float dx = point.x - t->mWorldPos[0];
        float dy = point.y - t->mWorldPos[1];
        float dz = point.z - t->mWorldPos[2];
        // A point exactly on the sphere counts as outside: with radius 5, an offset of (3, 4, 0)
        // gives 25 < 25, which fails.
        if (!(dx * dx + dy * dy + dz * dz < t->mTriggerRadius * t->mTriggerRadius))
        {
            t->mFlags &= ~(WorldFXTrigger::EVALUATED_THIS_VISIT | WorldFXTrigger::FIRED_THIS_VISIT);
            continue;
        }
        if (t->mFlags & WorldFXTrigger::EVALUATED_THIS_VISIT)
            continue;
        bool fire = RollProbability(t->mProbability);
        t->mFlags |= WorldFXTrigger::EVALUATED_THIS_VISIT | (fire ? WorldFXTrigger::FIRED_THIS_VISIT : 0);
        if (!fire)
            continue;
        t->mState = WorldFXTrigger::FIRED;
        out[count++] = t->mLib;
    }
    return count;
}

void FireTriggeredLibraries(EmitterLibrary **libs, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Two triggers of one library may both be collected; the first entry creates the group and
        // the second stops here.
        if (libs[i]->mGroup)
            continue;
        EmitterGroup *group = CreateLibraryGroup(libs[i], TRIGGERED_EFFECT | WORLD_EFFECT);
        if (group)
            group->MakeOneShot(false);
    }
}

// A trigger moves at most one step per call. A group that could not be created looks like one that
// has ended, so its trigger also waits out the reset time.
void UpdateTriggers(EmitterSystem &system, float now)
{
    for (bNode *n = system.mWorldTriggers.GetHead(); !system.mWorldTriggers.EndOfList(n); n = n->Next)
    {
        WorldFXTrigger *t = static_cast<WorldFXTrigger *>(static_cast<bPNode *>(n)->Object);
        if (t->mState == WorldFXTrigger::FIRED && !t->mLib->mGroup)
        {
            // With mResetTime 5, a group seen gone at 100 seconds has its trigger re-armed on the
            // first call after 105.
            t->mState = WorldFXTrigger::WAITING;
            t->mLastEnd = now;
        }
        else if (t->mState == WorldFXTrigger::WAITING && now - t->mLastEnd > t->mResetTime)
            t->mState = WorldFXTrigger::ARMED;
    }
}

void EmitterSystem::HandleFXTriggers()
{
    const auto &players = IPlayer::GetList(PLAYER_LOCAL);
    for (unsigned int i = 0; i < players.size(); ++i)
    {
        bVector3 point;
        if (!PlayerLookAhead(players[i], point))
            continue;
        EmitterLibrary *fired[kMaxTriggeredLibraries];
        int count = GetEmitterGroupsToTrigger(*this, point, fired, kMaxTriggeredLibraries);
        FireTriggeredLibraries(fired, count);
    }
    // Has to come after firing: between collection and group creation a fired trigger may have no
    // group, and would be taken for one that ended.
    UpdateTriggers(*this, WorldTimer.GetSeconds());
}

void EmitterSystem::RefreshWorldEffects()
{
    for (bNode *n = mWorldTriggers.GetHead(); !mWorldTriggers.EndOfList(n); n = n->Next)
    {
        WorldFXTrigger *t = static_cast<WorldFXTrigger *>(static_cast<bPNode *>(n)->Object);
        t->mState = WorldFXTrigger::ARMED;
        t->mLastEnd = 0.0f;
    }
    for (size_t i = 0; i < mLibs.size(); ++i)
    {
        EmitterLibrary *lib = mLibs[i].Lib;
        // No distance is tested here, so far groups are made too; ServiceWorldEffects deletes
        // those out of range when it next runs, apart from front-end ones.
        if (lib->SectionNumber != 0 && !lib->mGroup)
            CreateLibraryGroup(lib, WORLD_EFFECT);
    }
    if (GManager::Exists())
        GManager::Get()->RefreshWorldParticleEffects();
}
