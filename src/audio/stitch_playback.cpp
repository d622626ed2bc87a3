/*
 * Plays composite sounds in two stages: a stitch first queues its samples, and the playback's
 * per-frame update then starts them as sound library instances. A stitch wrapper looks up the
 * references of its record, creates a sample wrapper for each one and places it in the static
 * queue of the stitch's kind. The queues hold bare pointers while the stitch wrapper keeps
 * ownership, so a waiting sample must leave its queue before it is deleted. Ending a sample only
 * turns its status off; the owning stitch frees it on its next update. Both wrapper types draw
 * memory from pools that the playback object creates, so that object must exist first.
 */
#include "audio/stitch_playback.h"

#include "attrib/attrib_classes.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "base/chunk.h"
#include "base/slot_pool.h"

#include <cstring>

// One queue per kind of stitch, chosen by the stitch's kind even when a sample's own kind differs.
// Entries own neither pointer.
cSTICH_PlayBack::SampleQueue cSTICH_PlayBack::mQueuedSampleList[MAX_NUM_STICH_TYPE];
// The pools are static because the wrappers' static operator new and delete must reach them
// without a playback object. Null means no playback object has them open.
SlotPool *cSTICH_PlayBack::mSampleRefSlotPool = nullptr;
SlotPool *cSTICH_PlayBack::mStitchSlotPool = nullptr;

namespace
{
constexpr int kUnityPitch = 4096;
constexpr int kMaxVolume = 32767;
constexpr int kMaxPitch = 8192;
// A full circle in the 16-bit angle scale, so a quarter turn is 0x4000.
constexpr int kTurn = 0x10000;
constexpr int kMaxOffset = 4000;
constexpr int kMaxSampleIndex = 1023;
constexpr int kMaxClassType = 16;
constexpr int kDryFX = 32767;
constexpr int kLoPass = 25000;
constexpr int kHiPass = 0;
// An instance the sound library still plays holds references beyond the registry's and ours.
constexpr int kPlayingRefs = 2;

bool ValidType(int type)
{
    return type >= 0 && type < MAX_NUM_STICH_TYPE;
}

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

Plexo::ClassHandle *HandleOf(int type)
{
    switch (type)
    {
        case STICH_TYPE_COLLISION:
            return &Plexo::gSORQ_StichCollisionHandle;
        case STICH_TYPE_WOOSH:
            return &Plexo::gSORQ_StichWooshHandle;
        case STICH_TYPE_STATIC:
            return &Plexo::gSORQ_StichStaticHandle;
        default:
            return nullptr;
    }
}

const Plexo::InterfaceId *IdOf(int type)
{
    switch (type)
    {
        case STICH_TYPE_COLLISION:
            return &Plexo::SORQ_StichCollisionId;
        case STICH_TYPE_WOOSH:
            return &Plexo::SORQ_StichWooshId;
        case STICH_TYPE_STATIC:
            return &Plexo::SORQ_StichStaticId;
        default:
            return nullptr;
    }
}

int PoolFlags()
{
    // A negative AudioMemoryPool selects the main memory pool instead.
    return AudioMemoryPool >= 0 ? AudioMemoryPool : MAIN_MEMORY_POOL;
}

SlotPool *NewPool(int slotSize, int slots, const char *name)
{
    SlotPool *pool = bNewSlotPool(slotSize, slots, name, PoolFlags());
    if (pool != nullptr)
    {
        // Growth matters to the stitch wrappers, which allocate with Malloc; sample wrappers use
        // FastMalloc.
        pool->SetFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
        pool->SetFlag(SLOTPOOL_FLAG_WARN_IF_OVERFLOW);
    }
    return pool;
}

cSTICH_PlayBack *Playback()
{
    // Null until the sound object and its playback both exist, so callers check the result before
    // use.
    return g_pJVXSound != nullptr ? g_pJVXSound->m_pSTICH_Playback : nullptr;
}
} // namespace

const char *GetStichTypeName(STICH_TYPE)
{
    return "";
}

const SND_SampleRef *SND_Stich::GetSampleRefList(const bChunk *container) const
{
    // A null result covers both a missing container and a stitch with no samples; callers treat
    // either as nothing to play.
    if (container == nullptr || Num_SampleRefs == 0)
        return nullptr;
    return reinterpret_cast<const SND_SampleRef *>(reinterpret_cast<const char *>(container) + pSampleRefList);
}

// ---- the playback ----

void *cSTICH_PlayBack::StichNode::operator new(std::size_t size) noexcept
{
    return gAudioMemoryManager.AllocateMemory(static_cast<int>(size), "StichNode", false);
}

void cSTICH_PlayBack::StichNode::operator delete(void *mem)
{
    gAudioMemoryManager.FreeMemory(mem);
}

cSTICH_PlayBack::cSTICH_PlayBack()
{
    mSampleRefSlotPool = NewPool(sizeof(cSampleWarpper), kSampleSlots, "SampleWrapper SlotPool");
    mStitchSlotPool = NewPool(sizeof(cStichWrapper), kStitchSlots, "Stitch SlotPool");
}

cSTICH_PlayBack::~cSTICH_PlayBack()
{
    // Waiting samples live in the sample pool, so the queues are emptied before the pools go.
    DestroyAllStichs();
    if (mSampleRefSlotPool != nullptr)
        bDeleteSlotPool(mSampleRefSlotPool);
    if (mStitchSlotPool != nullptr)
        bDeleteSlotPool(mStitchSlotPool);
    // With null pools, the wrappers' operator new returns null and their operator delete leaves
    // the memory alone.
    mSampleRefSlotPool = mStitchSlotPool = nullptr;
}

bool cSTICH_PlayBack::AddStich(STICH_TYPE type, SND_Stich &stich, const bChunk *container)
{
    if (!ValidType(type))
        return false;
    // Because this operator new is noexcept, a failed allocation gives null and skips the
    // constructor instead of throwing.
    StichNode *node = new StichNode;
    if (node == nullptr)
        return false;
    // The node borrows the record, which must stay in place in its chunk until RemoveStichs takes
    // the node out.
    node->pStich = &stich;
    node->pContainer = container;
    StichList[type].AddTail(node);
    return true;
}

SND_Stich *cSTICH_PlayBack::GetStich(STICH_TYPE type, int index)
{
    if (!ValidType(type) || index < 0)
        return nullptr;
    bTList<StichNode> &list = StichList[type];
    // Walks the list and counts index down, so the cost grows with the index. An index of 2 passes
    // two nodes and returns the third; one past the end gives null.
    for (StichNode *node = list.GetHead(); node != list.EndOfList(); node = node->GetNext())
        if (index-- == 0)
            return node->pStich;
    return nullptr;
}

const bTList<cSTICH_PlayBack::StichNode> *cSTICH_PlayBack::GetStichList(STICH_TYPE type) const
{
    return ValidType(type) ? &StichList[type] : nullptr;
}

int cSTICH_PlayBack::GetNumStichs(STICH_TYPE type) const
{
    return ValidType(type) ? StichList[type].CountElements() : 0;
}

const SND_SampleRef *cSTICH_PlayBack::GetSampleRefList(const SND_Stich &stich) const
{
    if (!ValidType(stich.eStichType))
        return nullptr;
    const bTList<StichNode> &list = StichList[stich.eStichType];
    // Callers hold copies of the records (a looping stitch keeps one), so a record is known by
    // its bytes, not its address.
    for (StichNode *node = list.GetHead(); node != list.EndOfList(); node = node->GetNext())
        if (node->pStich == &stich || std::memcmp(node->pStich, &stich, sizeof(SND_Stich)) == 0)
            return node->pStich->GetSampleRefList(node->pContainer);
    return nullptr;
}

void cSTICH_PlayBack::QueueSampleRequest(SampleQueueItem &item)
{
    const int type = item.pStitch->StichData.eStichType;
    // With an unknown kind or a full queue the sample is turned off at once. The stitch still
    // points at it and deletes it on its next update, so a full queue costs samples but does not
    // fail the stitch.
    if (!ValidType(type) || !mQueuedSampleList[type].push_back(item))
        item.pSample->Destroy();
}

// The item is taken by value on purpose: Prune passes a reference into the queue itself, and
// erasing would change that entry before the last line uses its sample.
void cSTICH_PlayBack::RemoveFromList(SampleQueueItem item)
{
    const int type = item.pStitch->StichData.eStichType;
    if (ValidType(type))
    {
        SampleQueue &queue = mQueuedSampleList[type];
        for (SampleQueueItem *it = queue.begin(); it != queue.end(); ++it)
            if (*it == item)
            {
                queue.erase(it);
                break;
            }
    }
    // Runs even when no entry matched, so the sample ends with its status off in every case.
    item.pSample->Destroy();
}

int cSTICH_PlayBack::Prune(STICH_TYPE type, int priority, int count)
{
    if (!ValidType(type))
        return 0;
    SampleQueue &queue = mQueuedSampleList[type];
    int removed = 0;
    // The index stays put after a removal, since erasing moves the next entry into the same
    // position. Entries with a priority equal to the limit are removed too.
    for (unsigned int i = 0; i < queue.size() && removed < count;)
    {
        if (queue[i].pSample->SampleRefData.Priority <= priority)
        {
            RemoveFromList(queue[i]);
            ++removed;
        }
        else
            ++i;
    }
    return removed;
}

void cSTICH_PlayBack::Update(float)
{
    for (int type = 0; type < MAX_NUM_STICH_TYPE; ++type)
    {
        SampleQueue &queue = mQueuedSampleList[type];
        while (!queue.empty())
        {
            // Copied and popped before playing, so the queue no longer refers to the sample once
            // it starts. Taking from the back means the last queued starts first: references 0, 1,
            // 2 start as 2, 1, 0.
            SampleQueueItem item = queue.back();
            queue.pop_back();
            // Reads the stitch's parameters at this moment, so changes made after queueing still
            // count for the start.
            item.pSample->Play(&item.pStitch->SndParams);
        }
    }
}

void cSTICH_PlayBack::DestroyAllStichs()
{
    RemoveStichs(nullptr);
}

void cSTICH_PlayBack::RemoveStichs(const bChunk *container)
{
    for (int type = 0; type < MAX_NUM_STICH_TYPE; ++type)
    {
        // Samples still waiting end, so that their stitches stop playing.
        for (SampleQueueItem &item : mQueuedSampleList[type])
            item.pSample->Destroy();
        // All kinds' queues are emptied whichever container is given; only the record lists are
        // filtered by it.
        mQueuedSampleList[type].make_empty();
        bTList<StichNode> &list = StichList[type];
        for (StichNode *node = list.GetHead(); node != list.EndOfList();)
        {
            // Fetched before the node may be deleted, as the walk could not continue from freed
            // memory.
            StichNode *next = node->GetNext();
            if (container == nullptr || node->pContainer == container)
                delete node->Remove();
            node = next;
        }
    }
}

unsigned int cSTICH_PlayBack::NumQueued(STICH_TYPE type)
{
    return ValidType(type) ? mQueuedSampleList[type].size() : 0;
}

// ---- a playing stitch ----

cStichWrapper::cStichWrapper(const SND_Stich &stich)
    : SndParams{0, kMaxVolume, kUnityPitch, 0, 0, 0}, StichData(stich), bIsPlaying(false), ActiveSamplesRefs{}
{
}

cStichWrapper::~cStichWrapper()
{
    Destroy();
}

void *cStichWrapper::operator new(std::size_t size) noexcept
{
    SlotPool *pool = cSTICH_PlayBack::mStitchSlotPool;
    // The size check turns away any object larger than a slot, which would otherwise run into its
    // neighbour.
    if (pool == nullptr || size > static_cast<std::size_t>(pool->SlotSize))
        return nullptr;
    return pool->Malloc();
}

void cStichWrapper::operator delete(void *mem)
{
    if (mem != nullptr && cSTICH_PlayBack::mStitchSlotPool != nullptr)
        cSTICH_PlayBack::mStitchSlotPool->Free(mem);
}

void cStichWrapper::Play(int vol, int pitch, int az)
{
    SndParams.Vol = vol;
    SndParams.Pitch = pitch;
    SndParams.Az = az;
    Play(&SndParams);
}

void cStichWrapper::Play(const SND_Params *params)
{
    if (params != nullptr)
    {
        // The other overload passes the address of SndParams itself, so that case needs no copy.
        if (params != &SndParams)
            SndParams = *params;
        // Widened to 64 bits so that the product cannot overflow. The scale is just under one:
        // 32767 becomes 32766 and 16384 becomes 16383.
        SndParams.Vol = static_cast<int>(static_cast<int64_t>(SndParams.Vol) * kMaxVolume >> 15);
    }
    cSTICH_PlayBack *playback = Playback();
    // Null when the record's container has been removed, in which case the stitch starts with no
    // samples.
    const SND_SampleRef *refs = playback != nullptr ? playback->GetSampleRefList(StichData) : nullptr;
    const int count = refs != nullptr ? StichData.Num_SampleRefs : 0;
    for (int i = 0; i < count && i < SND_Stich::kMaxSampleRefs; ++i)
    {
        cSampleWarpper *sample = new cSampleWarpper(refs[i]);
        ActiveSamplesRefs[i] = sample;
        // The pool is full. The slot stays null, which Update and Destroy skip, and later
        // references are still tried.
        if (sample == nullptr)
            continue;
        // Must come before queueing: the queued status makes Destroy take the sample out of the
        // queue, and a rejected request has to be able to turn it off again.
        sample->Initialize();
        SampleQueueItem item{sample, this};
        playback->QueueSampleRequest(item);
    }
    // Set even if no sample was made; the next Update then finds nothing alive and clears it.
    bIsPlaying = true;
    CapLiveSamples(static_cast<STICH_TYPE>(StichData.eStichType));
}

void cStichWrapper::CapLiveSamples(STICH_TYPE type)
{
    cSTICH_PlayBack *playback = Playback();
    if (playback == nullptr || !ValidType(type))
        return;
    // Waiting and live samples share one limit. With 20 waiting and 12 live the excess is 32 - 25
    // = 7; with 3 and 4 it is -18 and nothing is pruned.
    int excess = static_cast<int>(cSTICH_PlayBack::NumQueued(type) + cSampleWarpper::Count(type)) -
                 static_cast<int>(cSampleWarpper::kMaxLive);
    // Goes up from the lowest priority and, at each step, gives up waiting samples before stopping
    // live ones. From an excess of 7, dropping 3 waiting and 1 live at priority 0 leaves 3 to find
    // from priority 1 on. Samples above the last priority stay, so the limit can still be
    // exceeded.
    for (int priority = 0; excess > 0 && priority <= cSampleWarpper::kNeverPruned; ++priority)
    {
        excess -= playback->Prune(type, priority, excess);
        if (excess > 0)
            excess -= cSampleWarpper::Prune(type, priority, excess);
    }
}

void cStichWrapper::Update(const SND_Params *params)
{
    if (!bIsPlaying)
        return;
    if (params != nullptr && params != &SndParams)
        SndParams = *params;
    bool alive = false;
    // A reference to the array slot, so clearing it below empties the slot and not a copy.
    for (cSampleWarpper *&sample : ActiveSamplesRefs)
    {
        if (sample == nullptr)
            continue;
        sample->Update(&SndParams);
        // Checked after the sample's update, which may itself have ended it. A waiting sample has
        // no instance and keeps its queued status, so it counts as alive.
        if (sample->GetStatus() == eSTITCH_PLAY_STATUS_OFF)
        {
            delete sample;
            sample = nullptr;
        }
        else
            alive = true;
    }
    bIsPlaying = alive;
}

void cStichWrapper::Destroy()
{
    cSTICH_PlayBack *playback = Playback();
    for (cSampleWarpper *&sample : ActiveSamplesRefs)
    {
        if (sample == nullptr)
            continue;
        if (sample->GetStatus() == eSTITCH_PLAY_STATUS_QUEUED)
        {
            // The queue entry also points at this stitch, so leaving it would make the playback's
            // next update use freed memory.
            if (playback != nullptr)
                playback->RemoveFromList({sample, this});
            else
                sample->Destroy();
        }
        // The sample's destructor calls its Destroy again, which finds no instance left and does
        // nothing more.
        delete sample;
        sample = nullptr;
    }
    bIsPlaying = false;
}

// ---- one sample ----

cSampleWarpper::cSampleWarpper(const SND_SampleRef &ref) : SampleRefData(ref) {}

cSampleWarpper::~cSampleWarpper()
{
    Destroy();
}

void *cSampleWarpper::operator new(std::size_t size) noexcept
{
    SlotPool *pool = cSTICH_PlayBack::mSampleRefSlotPool;
    if (pool == nullptr || size > static_cast<std::size_t>(pool->SlotSize))
        return nullptr;
    // The sample pool never grows: a stitch plays without the samples it has no room for.
    return pool->FastMalloc();
}

void cSampleWarpper::operator delete(void *mem)
{
    if (mem != nullptr && cSTICH_PlayBack::mSampleRefSlotPool != nullptr)
        cSTICH_PlayBack::mSampleRefSlotPool->Free(mem);
}

Plexo::SORQ_Stich *cSampleWarpper::GetInstance() const
{
    // At most one of the three pointers is set, because Play sets the one for its kind and refuses
    // to run while an instance exists.
    if (SORQ_ActiveSampleCol != nullptr)
        return SORQ_ActiveSampleCol;
    if (SORQ_ActiveSampleWsh != nullptr)
        return SORQ_ActiveSampleWsh;
    return SORQ_ActiveSampleStatic;
}

void cSampleWarpper::FillMembers(Plexo::SORQ_StichMembers &members, const SND_Params &params, int az, int vol,
                                 int pitch) const
{
    // Clamping keeps record values the class does not accept from reaching it: an unknown kind of
    // -1 becomes 0, and an offset of 5000 becomes 4000.
    members.type = Clamp(SampleRefData.eStichType, 0, kMaxClassType);
    members.iD = Clamp(SampleRefData.SampleIndex, 0, kMaxSampleIndex);
    members.vol = Clamp(vol, 0, kMaxVolume);
    members.pitch = Clamp(pitch, 0, kMaxPitch);
    members.az = Clamp(az, 0, kTurn);
    members.offset = Clamp(SampleRefData.Offset, 0, kMaxOffset);
    members.filter_DryFX = kDryFX;
    members.filter_WetFX = Clamp(params.RVerb, 0, kMaxVolume);
    members.filter_LoPass = kLoPass;
    members.filter_HiPass = kHiPass;
}

void cSampleWarpper::Play(const SND_Params *params)
{
    if (GetInstance() != nullptr || params == nullptr)
        return;
    const int type = SampleRefData.eStichType;
    // Joins the live list before the start is known to succeed, so a failed start remains listed
    // as well.
    AddToList(static_cast<STICH_TYPE>(type));
    // The random drop is drawn once and kept, so later updates scale the same base volume instead
    // of making it flicker. Volume 30000 with a drop of 500 gives 29500, and a stitch volume of
    // 16384 then yields 14750.
    m_nLocalVolume = SampleRefData.Volume - (SampleRefData.RND_Vol != 0 ? JVXSound::Random(SampleRefData.RND_Vol) : 0);
    const int spread = SampleRefData.RND_Pitch < 0 ? -SampleRefData.RND_Pitch : SampleRefData.RND_Pitch;
    m_nLocalPitch = SampleRefData.Pitch - (spread != 0 ? JVXSound::Random(spread) : 0);
    const int vol = static_cast<int>(static_cast<int64_t>(m_nLocalVolume) * params->Vol >> 15);
    const int pitch =
        static_cast<int>(static_cast<int64_t>(m_nLocalPitch) * (kUnityPitch - params->Pitch) / kUnityPitch);
    // Adding a full turn before the remainder keeps small negative angles in range: -0x4000
    // becomes 0xC000.
    const int az = (params->Az + SampleRefData.Az + kTurn) % kTurn;

    // Set before the steps that can fail, so an early return leaves the sample off and its stitch
    // deletes it.
    m_eIsPlaying = eSTITCH_PLAY_STATUS_OFF;
    Plexo::ClassHandle *handle = HandleOf(type);
    if (handle == nullptr)
        return;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(GetStichTypeName(static_cast<STICH_TYPE>(type)));
    auto *record = static_cast<Plexo::SORQ_Stich *>(Plexo::System::Alloc(sizeof(Plexo::SORQ_Stich)));
    if (record == nullptr)
        return;
    record->pClass = nullptr;
    FillMembers(record->data, *params, az, vol, pitch);
    Plexo::Class *instance = nullptr;
    if (Plexo::Class::CreateInstance(handle, &record->data, &instance) != Plexo::RESULT_OK || instance == nullptr)
    {
        // The first attempt failed, so the handle is set again from the kind's id and creation is
        // tried once more.
        handle->Set(IdOf(type));
        if (Plexo::Class::CreateInstance(handle, &record->data, &instance) != Plexo::RESULT_OK)
            instance = nullptr;
    }
    if (instance == nullptr)
    {
        // No instance took hold, so the record is freed here; Destroy sees only records stored in
        // the three pointers.
        Plexo::System::Free(record);
        return;
    }
    record->pClass = instance;
    // From here the sample owns both the record and the instance, and Destroy gives them back.
    if (type == STICH_TYPE_COLLISION)
        SORQ_ActiveSampleCol = static_cast<Plexo::SORQ_StichCollision *>(record);
    else if (type == STICH_TYPE_WOOSH)
        SORQ_ActiveSampleWsh = static_cast<Plexo::SORQ_StichWoosh *>(record);
    else
        SORQ_ActiveSampleStatic = static_cast<Plexo::SORQ_StichStatic *>(record);
    int refs = 0;
    instance->GetRefCount(&refs);
    // Three or more references mean the library took the sound up. With two or fewer the status is
    // off, though the instance is kept until the sample is destroyed.
    m_eIsPlaying = refs > kPlayingRefs ? eSTITCH_PLAY_STATUS_PLAYING : eSTITCH_PLAY_STATUS_OFF;
}

void cSampleWarpper::Update(const SND_Params *params)
{
    Plexo::SORQ_Stich *record = GetInstance();
    // A sample still waiting in the queue has no instance yet and is left alone.
    if (record == nullptr || params == nullptr)
        return;
    int az = (params->Az + SampleRefData.Az + kTurn) % kTurn;
    // An angle more than a full turn negative survives the remainder as a negative: -0x18000 gives
    // -0x8000, which is set to 0.
    if (az < 0)
        az = 0;
    const int vol = static_cast<int>(static_cast<int64_t>(m_nLocalVolume) * params->Vol >> 15);
    // The pitch offset of the parameters counts only when the sample starts, as it always has.
    FillMembers(record->data, *params, az, vol, m_nLocalPitch);
    Plexo::Class *instance = record->pClass;
    instance->SetMemberData(&record->data);
    int refs = 0;
    instance->GetRefCount(&refs);
    // Starting needs more than two references but ending needs one or none besides ours, so a
    // count of two keeps a running sample going.
    if (refs <= 1)
        Destroy();
}

void cSampleWarpper::Destroy()
{
    Plexo::SORQ_Stich *records[] = {SORQ_ActiveSampleCol, SORQ_ActiveSampleWsh, SORQ_ActiveSampleStatic};
    for (Plexo::SORQ_Stich *record : records)
    {
        if (record == nullptr)
            continue;
        // The instance is released first, because the record that holds its pointer is freed next.
        if (Plexo::Class *instance = record->pClass)
            instance->Release();
        Plexo::System::Free(record);
    }
    SORQ_ActiveSampleCol = nullptr;
    SORQ_ActiveSampleWsh = nullptr;
    SORQ_ActiveSampleStatic = nullptr;
    // Tested before the status is cleared, since the status tells whether to unlist. A queued
    // sample has not joined the list yet. Repeated calls find null pointers and an off status, so
    // they change nothing.
    if (m_eIsPlaying == eSTITCH_PLAY_STATUS_PLAYING)
        UnList(static_cast<STICH_TYPE>(SampleRefData.eStichType));
    m_eIsPlaying = eSTITCH_PLAY_STATUS_OFF;
}

int cSampleWarpper::Prune(STICH_TYPE type, int priority, int count)
{
    int stopped = 0;
    for (unsigned int i = 0; i < Count(type) && stopped < count;)
    {
        cSampleWarpper *sample = GetList(type)[i];
        // Samples already off are passed over, so they do not count towards the number stopped.
        if (sample->m_eIsPlaying != eSTITCH_PLAY_STATUS_OFF && sample->SampleRefData.Priority <= priority)
        {
            const unsigned int before = Count(type);
            // Ends the sound without deleting the wrapper, which its stitch still points at. Once
            // unlisted, the same index holds another sample, so it is not advanced.
            sample->Destroy();
            ++stopped;
            if (Count(type) == before)
                ++i; // a sample that failed to start stays listed until it is deleted
        }
        else
            ++i;
    }
    return stopped;
}

// ---- a looping stitch ----

cStitchLoop::cStitchLoop(unsigned int key) : m_StitchAttribKey(key)
{
    Attrib::Gen::aud_stitch_loop loop(key);
    cSTICH_PlayBack *playback = Playback();
    const SND_Stich *stich = playback != nullptr ? playback->GetStich(STICH_TYPE_COLLISION, loop.stitch()) : nullptr;
    m_tOverlap = m_tTimeBeforeRepeat = static_cast<short>(loop.overlap() & 0xFFFF);
    if (stich == nullptr)
        return;
    // Keeps its own copy of the record, whose references are looked up again by content at each
    // start.
    m_StichData = *stich;
    m_bHasStich = true;
    // The first copy goes in slot 0, which is why Update tries slot 1 first.
    Start(0);
}

cStitchLoop::~cStitchLoop()
{
    for (cStichWrapper *&stitch : m_Stitch)
    {
        delete stitch;
        stitch = nullptr;
    }
}

void cStitchLoop::Start(int slot)
{
    if (!m_bHasStich)
        return;
    m_Stitch[slot] = new cStichWrapper(m_StichData);
    // Starts at zero volume; the real parameters arrive with the next Update. If no wrapper could
    // be made, the slot stays empty and can be tried at a later interval.
    if (m_Stitch[slot] != nullptr)
        m_Stitch[slot]->Play(0, 0, 0);
}

void cStitchLoop::Update(const SND_Params *params, float dt)
{
    for (cStichWrapper *&stitch : m_Stitch)
    {
        if (stitch == nullptr)
            continue;
        stitch->Update(params);
        // Finished copies are freed before the timer is checked, so their slot can be reused in
        // the same call.
        if (!stitch->IsPlaying())
        {
            delete stitch;
            stitch = nullptr;
        }
    }
    // Converts seconds to whole milliseconds and drops the fraction. At 0.0167 s a frame counts 16
    // ms, so an interval of 500 runs out on the 32nd frame, at -12.
    m_tTimeBeforeRepeat = static_cast<short>(m_tTimeBeforeRepeat - static_cast<int>(dt * 1000.0f));
    if (m_tTimeBeforeRepeat >= 0)
        return;
    // Restarts from the full interval without carrying the overshoot, and does so even when both
    // slots are busy; that repeat is then skipped.
    m_tTimeBeforeRepeat = m_tOverlap;
    if (m_Stitch[1] == nullptr)
        Start(1);
    else if (m_Stitch[0] == nullptr)
        Start(0);
}

int cStitchLoop::NumCopies() const
{
    return (m_Stitch[0] != nullptr ? 1 : 0) + (m_Stitch[1] != nullptr ? 1 : 0);
}
