// The dynamic mixer's construction: the counting pass, the one burst of allocations, the state
// instances with their records, the input block pool, the channels and the resolution of every
// identifier. The counting pass is the only bound on the fill cursors, so every record is walked
// with the same expansion rule (Expansion) in both passes, and every cursor is still checked
// before it is taken.
#include "audio/dynamic_mixer.h"

#include "audio/mix_shape.h"

#include <algorithm>
#include <cstring>
#include <new>

// Every reference starts out pointing here and stays here when its identifier cannot be resolved,
// so readers need no null test. It is a full block long because a 3D control reads a whole block
// through its pointer. All maps share it, so nothing may write to it.
int DUMMYINPUT[kDMixBlockWords] = {};

namespace
{
// The curve of a control the counting pass did not foresee: it reads DUMMYINPUT and stays full.
stCurveDataProc s_DummyCurve = {0, DUMMYINPUT, 0, KRZMixShape::kQ15One};

// Returns zeroed memory, or null when the count is zero or negative or the allocation fails. A
// null block with a zero count is normal: the matching Take() then finds no room and the block is
// never indexed.
template <typename T>
T *AllocBlock(int count, const char *label)
{
    if (count <= 0)
        return nullptr;
    const int bytes = static_cast<int>(sizeof(T)) * count;
    void *mem = gAudioMemoryManager.AllocateMemory(bytes, label, false);
    if (mem != nullptr)
        memset(mem, 0, static_cast<size_t>(bytes));
    return static_cast<T *>(mem);
}

// Clearing the caller's pointer lets DestroyMainMixMap() run again, from InitMixMap() or the
// destructor, without releasing the same block twice.
template <typename T>
void FreeMixBlock(T *&block)
{
    gAudioMemoryManager.FreeMemory(block);
    block = nullptr;
}

// Takes the next slot of a counted block, or -1 when the block is used up.
int Take(int &cursor, int capacity, int n = 1)
{
    // All or nothing: a request that does not fit leaves the cursor where it was. With cursor 6
    // and capacity 8, n = 3 returns -1 and the cursor stays 6, while n = 2 returns 6 and moves it
    // to 8. A request for 0 succeeds even on a full block.
    if (cursor + n > capacity)
        return -1;
    const int at = cursor;
    cursor += n;
    return at;
}

// Reads the low 16 bits as a signed number and ignores whatever is packed above them: 0x0001FFF6
// gives -10.
int SignedLow(int word)
{
    return static_cast<int16_t>(static_cast<uint16_t>(word & 0xFFFF));
}

// Master-mix records in a row with the same SFXOBJID share one output array.
int OutputRuns(int32_t *rec, int count)
{
    // Only neighbours are compared, so object ids A, A, B, A make 3 runs, not 2.
    // CreateMasterMixChannels() starts a new array by the same test, and the two must stay in
    // step. The record pointer is a copy, so the caller's own walk is not moved.
    int runs = 0;
    int prev = 0;
    for (int c = 0; c < count; ++c)
    {
        const int obj = reinterpret_cast<stMasterMixChParams *>(rec)->SFXOBJID;
        runs += c == 0 || obj != prev;
        prev = obj;
        rec += MixRecord::MasterMixWords(rec);
    }
    return runs;
}

// True for the two kinds whose values live in blocks outside the map's own controls and channels.
// These are the ones that may need a block from the input pool.
bool IsObjectKind(int id)
{
    const int type = MixID::Type(id);
    return type == MIX_OBJ_TYPE_SFX || type == MIX_OBJ_TYPE_SFXCTL;
}
} // namespace

// The callbacks are shared by all maps. stateRefCount has to be in place before InitMixMap(),
// because without it every state counts zero instances and nothing is built. The pointer, output
// and input callbacks are used during BuildMainMap().
void KRZMixMap::AssignSFXCallbacks(DMixGetPointerCB getPointer, DMixSetBlockCB setOut, DMixSetInputCB setInput,
                                   DMixStateRefCountCB stateRefCount, DMixMapReadyCB mapReady)
{
    s_GetPointer = getPointer;
    s_SetOut = setOut;
    s_SetInput = setInput;
    s_StateRefCount = stateRefCount;
    s_MapReady = mapReady;
}

KRZMixMap::~KRZMixMap()
{
    DestroyMainMixMap();
}

bool KRZMixMap::InitMixMap(const void *fileBytes, int bytes, const char *name, KRZMixMap *master)
{
    // The old map goes first, so after a failed load this object is empty and does not still hold
    // the previous map.
    DestroyMainMixMap();
    m_Fault = MixMapFault{};
    m_Fault.file = name;
    // The returned image is a block from the audio memory manager. Until it is stored in m_pMixMap
    // this method has to free it itself; from then on DestroyMainMixMap() does.
    int32_t *image = MixMapHostImage(fileBytes, bytes, m_Fault);
    if (image == nullptr)
        return false;
    if (!MixMapCheck(image, bytes, m_Fault))
    {
        gAudioMemoryManager.FreeMemory(image);
        return false;
    }
    m_pMixMap = image;
    m_nMixMapBytes = bytes;
    m_pMMHdr = reinterpret_cast<stMixMapHeader *>(image);
    m_MapType = m_pMMHdr->MixMapID;
    m_pMasterMixMap = master;
    // This only counts. The blocks and instances do not exist until BuildMainMap() is called.
    PreProcessMixMap();
    return true;
}

// Gives how many references one identifier in a record turns into. An instance sees only itself in
// its own state, but every instance of any other state. For a record of state 2, an id in state 2
// gives 1, and an id in state 5 with 4 instances gives 4. A state number out of range gives 0, so
// the id vanishes from the list.
int KRZMixMap::Expansion(int home, int id) const
{
    const int s = MixID::State(id);
    if (s == home)
        return 1;
    return s < kDMixStates ? m_StateRefCount[s] : 0;
}

int KRZMixMap::GetMapStateCopies(int state) const
{
    // A state past the NumStates of the loaded header counts as absent, and so does any state
    // while no map is loaded.
    if (state < 0 || state >= kDMixStates || m_pMMHdr == nullptr || state >= m_pMMHdr->NumStates)
        return 0;
    return m_StateRefCount[state];
}

void KRZMixMap::PreProcessMixMap()
{
    // Totals and fill cursors are reset together. A cursor left over from an earlier build would
    // make Take() start part way into the new blocks.
    m_nStateMapCount = m_SharedMixCtlCount = m_MixCtlsAdded = m_ScaleParamsAdded = 0;
    m_Shared3DMixCtlCount = m_3DMixCtlsAdded = m_SharedEvtMixCtlCount = m_EventCtlsAdded = 0;
    m_SharedSubMixCount = m_SubMixChannelsAdded = m_nTotalSubChannelInputs = 0;
    m_SharedMasterMixCount = m_MasterChannelsAdded = m_nTotalMasterChannelInputs = 0;
    m_nTotalMaster3DInputs = m_nTotalUniqueMasterChannels = m_nCurveProcs = 0;
    m_nAssignedSharedMixCtls = m_nAssignedMixCtls = m_nAssignedShared3D = m_nAssigned3D = 0;
    m_nAssignedSharedEvt = m_nAssignedEvt = m_nAssignedSharedSub = m_nAssignedSub = 0;
    m_nAssignedSharedMaster = m_nAssignedMaster = m_ScaleParamsIDCount = 0;
    m_nAssignedInputBlocks = m_nInputBlocks = m_CurrentStateProcBlockOffset = 0;
    m_CurrentMasterInputBlockOffset = m_CurrentMaster3DInputOffset = 0;
    m_CurrentSubInputBlockOffset = m_CurrentMasterOutputBlockOffset = 0;
    m_msDeltaTime = 0.0f;
    m_CurCamState = m_PrevCamState = DMIX_DEFAULT_CAM;
    for (int s = 0; s < MAX_SHAPE_TYPES; ++s)
        m_CurveProcsAdded[s] = m_CurveProcsTotal[s] = 0;
    // All instance counts must be known before the first CountState() call, because Expansion()
    // asks for the counts of other states, including later ones.
    for (int i = 0; i < kDMixStates; ++i)
    {
        int n = 0;
        // A state with no entry in the map keeps 0 instances, even if the callback would report
        // some.
        if (MixMapState(m_pMixMap, i) != nullptr && s_StateRefCount != nullptr)
            n = s_StateRefCount(i);
        // Bits 11-15 of an identifier name the instance: no more than 32 can be told apart.
        m_StateRefCount[i] = std::clamp(n, 0, MixID::kMaxInstances);
        m_nStateMapCount += m_StateRefCount[i];
    }
    for (int i = 0; i < kDMixStates; ++i)
        if (m_StateRefCount[i] > 0)
            CountState(i);
    // Curves are counted by shape because the curve block is laid out as one range per shape; the
    // sum is the size of the whole block.
    for (int s = 0; s < MAX_SHAPE_TYPES; ++s)
        m_nCurveProcs += m_CurveProcsAdded[s];
}

// Adds one state's needs to the totals. Data shared by all instances is counted once per record,
// and data owned by an instance R times. With 3 instances and 4 mix controls that is 4 shared
// entries and 12 unique ones.
void KRZMixMap::CountState(int i)
{
    const int R = m_StateRefCount[i];
    stMixMapStateHdr *hdr = MixMapState(m_pMixMap, i);
    int n = 0;
    int32_t *rec = MixMapSection(hdr, MIXSEC_MIXCTL, &n);
    int32_t *first = rec;
    m_SharedMixCtlCount += n;
    m_MixCtlsAdded += R * n;
    for (int c = 0; c < n; ++c, rec += MixRecord::MixCtlWords(rec))
    {
        auto *p = reinterpret_cast<stMixCtlParams *>(rec);
        bool seen = false;
        // Only the first record in the section with a given input adds curves, since later ones
        // reuse them. The result is an upper limit: CreateMixCtls() searches all the curves built
        // so far for the shape, so it may need fewer.
        for (int32_t *e = first; e != rec && !seen; e += MixRecord::MixCtlWords(e))
            seen = e[0] == p->nINPUTID;
        if (!seen)
            m_CurveProcsAdded[MixID::Shape(p->nINPUTID)] += R;
        // Mix controls expand their scales relative to the state named in the input id, not
        // relative to i. CreateMixCtls() passes the same home; if the two differed, the reserved
        // space would not match the references written.
        const int home = MixID::State(p->nINPUTID);
        // The scale count sits in bits 16 to 19, above the signed swing, so a record has at most
        // 15 scale ids.
        for (int s = 0; s < ((p->nUScaleCntSwing >> 16) & 0xF); ++s)
            m_ScaleParamsAdded += R * Expansion(home, p->ScaleIDs()[s]);
    }
    // Only the low 8 bits of this section's count are the number of controls. Create3DMixCtls()
    // applies the same mask.
    MixMapSection(hdr, MIXSEC_3DMIXCTL, &n);
    m_Shared3DMixCtlCount += n & 0xFF;
    m_3DMixCtlsAdded += R * (n & 0xFF);

    rec = MixMapSection(hdr, MIXSEC_EVENT, &n);
    m_SharedEvtMixCtlCount += n;
    m_EventCtlsAdded += R * n;
    for (int c = 0; c < n; ++c, rec += MixRecord::EventWords(rec))
    {
        auto *p = reinterpret_cast<stMixEvtParams *>(rec);
        for (int s = 0; s < ((p->nUScaleCntSwing >> 16) & 0xF); ++s)
            m_ScaleParamsAdded += R * Expansion(i, p->ScaleIDs()[s]);
    }
    rec = MixMapSection(hdr, MIXSEC_SUBMIX, &n);
    m_SharedSubMixCount += n;
    m_SubMixChannelsAdded += R * n;
    // The input count is in bits 16 to 23 of word 0 and the ids start at word 2: 0x00030000 means
    // three ids, in words 2 to 4. Master-mix records have their ids one word later.
    for (int c = 0; c < n; ++c, rec += MixRecord::SubMixWords(rec))
        for (int s = 0; s < ((rec[0] >> 16) & 0xFF); ++s)
            m_nTotalSubChannelInputs += R * Expansion(i, rec[2 + s]);

    rec = MixMapSection(hdr, MIXSEC_MASTERMIX, &n);
    m_SharedMasterMixCount += n;
    m_MasterChannelsAdded += R * n;
    // Sized from the records, not NumUniqueSFXOBJs: a count in the file that is too small would
    // hand out arrays past the block.
    m_nTotalUniqueMasterChannels += R * OutputRuns(rec, n);
    for (int c = 0; c < n; ++c, rec += MixRecord::MasterMixWords(rec))
        for (int s = 0; s < ((rec[0] >> 16) & 0xFF); ++s)
        {
            // 3D controls are counted apart because they go into an array of their own, with one
            // entry per instance and no expansion.
            const int id = rec[3 + s];
            if (MixID::Type(id) == MIX_OBJ_TYPE_3DMIXCTL)
                m_nTotalMaster3DInputs += R;
            else
                m_nTotalMasterChannelInputs += R * Expansion(i, id);
        }
}

// The order matters. Controls come first because the input pool is sized from the identifiers they
// hold. Resolving comes last, because any record may name a control or channel of any state, and
// all of them must have their final address by then.
void KRZMixMap::BuildMainMap()
{
    if (m_pMixMap == nullptr)
        return;
    AllocateMixerMemory();
    // The inner loop runs over instances so that those of one state land next to each other, which
    // CreateMainMapState() insists on.
    for (int i = 0; i < kDMixStates; ++i)
        for (int k = 0; k < m_StateRefCount[i]; ++k)
            CreateMainMapState(i, m_StateRefCount[i], k);
    AllocateInputArrays();
    for (int i = 0; i < kDMixStates; ++i)
        for (int k = 0; k < m_StateRefCount[i]; ++k)
            if (KRZMixMapState *state = GetInstance(i, k))
            {
                state->CreateSubMixChannels();
                state->CreateMasterMixChannels();
            }
    InitMainMapStates();
}

// Makes every block from the totals of PreProcessMixMap(), except the input pool, whose size is
// only known once the controls exist. The blocks are never resized, so pointers into them stay
// valid until DestroyMainMixMap().
void KRZMixMap::AllocateMixerMemory()
{
    if (m_pMixMap == nullptr)
        return;
    if (m_pStateProcs == nullptr)
        m_pStateProcs = AllocBlock<KRZMixMapState *>(kDMixStates, "Dyn Mix Proc Array");
    m_pMasterChannelInputs = AllocBlock<stMixInputRef>(m_nTotalMasterChannelInputs, "Master Channel Input Array Block");
    m_pMaster3DInputs = AllocBlock<st3DInputRef>(m_nTotalMaster3DInputs, "Master Channel 3D Input Array Block");
    m_pSubChannelInputs = AllocBlock<stMixInputRef>(m_nTotalSubChannelInputs, "Sub Channel Input Array Block");
    // One output block per run of records with the same object, not one per channel.
    m_pMasterChannelOutputArrayBlock =
        AllocBlock<int>(kDMixBlockWords * m_nTotalUniqueMasterChannels, "Master Channel Output Array Block");
    m_pStateProcMemBlock = AllocBlock<KRZMixMapState>(m_nStateMapCount, "KRZMixMapState Object Memory");
    // With no instance memory the count drops to 0, so Take() refuses every instance and the rest
    // of the build finds nothing to do.
    if (m_pStateProcMemBlock == nullptr)
        m_nStateMapCount = 0;
    // The block is raw memory, so each instance is constructed in place. CreateMainMapState()
    // fills them in later.
    for (int i = 0; i < m_nStateMapCount; ++i)
        new (&m_pStateProcMemBlock[i]) KRZMixMapState;
    m_pScalePtrArray = AllocBlock<stMixInputRef>(m_ScaleParamsAdded, "Scale Input Ptr Array Block");
    m_pCurveDataArray = AllocBlock<stCurveDataProc>(m_nCurveProcs, "Curve Proc Data Array");
    m_pMixCtlShared = AllocBlock<stMixCtlSharedData>(m_SharedMixCtlCount, "KRZMixCtl Shared Data Array");
    m_pMixCtlUnique = AllocBlock<stMixCtlUniqueData>(m_MixCtlsAdded, "KRZMixCtl Unique Data Array");
    m_pMixCtlProcs = AllocBlock<stMixCtlProc>(m_MixCtlsAdded, "KRZMixCtl Process Data Array");
    m_pSubShared = AllocBlock<stMixChSharedData>(m_SharedSubMixCount, "SubMix Shared Data Block");
    m_pSubUnique = AllocBlock<stMixChUniqueData>(m_SubMixChannelsAdded, "SubMix Unique Data Block");
    m_pSubProcs = AllocBlock<stSubMixChProc>(m_SubMixChannelsAdded, "SubMix Proc Data Block");
    m_pMasterShared = AllocBlock<stMasterMixChSharedData>(m_SharedMasterMixCount, "MasterMix Shared Data Block");
    m_pMasterUnique = AllocBlock<stMasterMixChUniqueData>(m_MasterChannelsAdded, "MasterMix Unique Data Block");
    m_pMasterProcs = AllocBlock<stMasterMixChProc>(m_MasterChannelsAdded, "MasterMix Proc Data Block");
    m_p3DShared = AllocBlock<st3DMixCtlSharedData>(m_Shared3DMixCtlCount, "3DMixCtl Shared Data Block");
    m_p3DUnique = AllocBlock<st3DMixCtlUniqueData>(m_3DMixCtlsAdded, "3DMixCtl Unique Data Block");
    m_p3DProcs = AllocBlock<st3DMixCtlProc>(m_3DMixCtlsAdded, "3DMixCtl Proc Data Block");
    m_pEvtShared = AllocBlock<stEvtMixCtlSharedData>(m_SharedEvtMixCtlCount, "EvtMixCtl Shared Data Block");
    m_pEvtUnique = AllocBlock<stEvtMixCtlUniqueData>(m_EventCtlsAdded, "EvtMixCtl Unique Data Block");
    m_pEvtProcs = AllocBlock<stEvtMixCtlProc>(m_EventCtlsAdded, "EvtMixCtl Proc Data Block");
}

KRZMixMapState *KRZMixMap::GetInstance(int state, int instance) const
{
    if (state < 0 || state >= kDMixStates || m_pStateProcs == nullptr || m_pStateProcs[state] == nullptr ||
        instance < 0 || instance >= m_StateRefCount[state])
        return nullptr;
    // Being in range is not enough: a slot may have been constructed but never initialized. The
    // instance must name this map and its own index before it is handed out.
    KRZMixMapState *inst = m_pStateProcs[state] + instance;
    return inst->m_pKRZMixMap == this && inst->m_ObjectIndex == instance ? inst : nullptr;
}

// Must be called for instance 0, 1, 2 and so on without a gap, and with the full instance count of
// the state. Any other call returns before the instance is initialized.
void KRZMixMap::CreateMainMapState(int state, int instances, int instance)
{
    if (m_pStateProcs == nullptr || state < 0 || state >= kDMixStates || instance < 0 ||
        instance >= m_StateRefCount[state] || instances != m_StateRefCount[state])
        return;
    const int slot = Take(m_CurrentStateProcBlockOffset, m_nStateMapCount);
    if (slot < 0)
        return;
    KRZMixMapState *inst = &m_pStateProcMemBlock[slot];
    if (m_pStateProcs[state] == nullptr)
    {
        // The first slot taken for a state becomes the base for all its instances, so it can only
        // belong to instance 0.
        if (instance != 0)
            return;
        m_pStateProcs[state] = inst;
    }
    // All instances of a state are made in a row: instance k is the first plus k.
    if (inst != m_pStateProcs[state] + instance)
        return;
    // Has to be set before Initialize(), which would otherwise make the instance its own first.
    // The create calls below also depend on it, since later instances take their shared data from
    // the first.
    inst->m_pFirstInstance = m_pStateProcs[state];
    inst->Initialize(this, state, instances, instance);
    // The three create calls find their records through this header, so it must be set before
    // them.
    inst->m_pMMStateHdr = MixMapState(m_pMixMap, state);
    inst->CreateMixCtls();
    inst->Create3DMixCtls();
    inst->CreateEvtMixCtls();
}

void KRZMixMapState::AddMixState(int instance, KRZMixMapState *first)
{
    m_pFirstInstance = first;
    m_ObjectIndex = instance;
}

void KRZMixMapState::Initialize(KRZMixMap *map, int state, int copies, int instance)
{
    m_pKRZMixMap = map;
    m_StateIndex = state;
    m_NumStateCopies = copies;
    // Keeps a first instance that is already set, and falls back to this one for an instance
    // initialized on its own.
    AddMixState(instance, m_pFirstInstance != nullptr ? m_pFirstInstance : this);
    if (instance == 0)
    {
        m_ThisStateRefCnt = 1;
        return;
    }
    // Every instance made so far ends up with the same count. For three instances the values go 1,
    // then 2 2, then 3 3 3. The loop indexes from the first instance, so it needs them side by
    // side in memory.
    m_ThisStateRefCnt = ++m_pFirstInstance->m_ThisStateRefCnt;
    for (int i = 0; i < instance; ++i)
        m_pFirstInstance[i].m_ThisStateRefCnt = m_ThisStateRefCnt;
}

// Reserves one unbroken run for all the references the ids expand to, writes them, and returns
// their number with the start in first. If the list expands to nothing or the run does not fit, it
// returns 0 and first is null, never a partial list.
int KRZMixMapState::AddScaleIDs(int32_t *ids, int n, int home, stMixInputRef **first)
{
    *first = nullptr;
    KRZMixMap &map = *m_pKRZMixMap;
    int total = 0;
    for (int s = 0; s < n; ++s)
        total += map.Expansion(home, ids[s]);
    const int at = total > 0 ? Take(map.m_ScaleParamsIDCount, map.m_ScaleParamsAdded, total) : -1;
    if (at < 0)
        return 0;
    stMixInputRef *out = &map.m_pScalePtrArray[at];
    for (int s = 0; s < n; ++s)
    {
        const int copies = map.Expansion(home, ids[s]);
        const bool own = MixID::State(ids[s]) == home;
        // An id of the home state takes this object's own instance number; any other state gets
        // one entry per instance. For instance 1 with one home id and one id of a state with 3
        // instances, the entries carry instances 1, 0, 1, 2. The values stay on DUMMYINPUT until
        // ConnectMixMap().
        for (int j = 0; j < copies; ++j)
            *out++ = {DUMMYINPUT, MixID::WithInstance(ids[s], own ? m_ObjectIndex : j)};
    }
    *first = &map.m_pScalePtrArray[at];
    return total;
}

// Builds this instance's mix controls, one per record and in record order. Instance 0 also fills
// the shared data, which later instances borrow by record index, so element c must always belong
// to record c. That is why a failure ends the loop and does not skip a record.
void KRZMixMapState::CreateMixCtls()
{
    KRZMixMap &map = *m_pKRZMixMap;
    int n = 0;
    int32_t *rec = MixMapSection(m_pMMStateHdr, MIXSEC_MIXCTL, &n);
    // Marks where this instance's run starts. The slots taken below follow on from it, so
    // pMixCtlProc[c] is the control of record c.
    m_MixStateParams.pMixCtlProc = map.m_pMixCtlProcs + map.m_nAssignedMixCtls;
    for (int c = 0; c < n; ++c, rec += MixRecord::MixCtlWords(rec))
    {
        auto *p = reinterpret_cast<stMixCtlParams *>(rec);
        // The map's m_MixCtlsAdded is the capacity from the counting pass. The instance has a
        // member of the same name, raised at the end of the loop, which counts the controls really
        // built.
        const int idx = Take(map.m_nAssignedMixCtls, map.m_MixCtlsAdded);
        if (idx < 0)
            break;
        stMixCtlSharedData *shared = nullptr;
        if (m_ObjectIndex == 0)
        {
            const int s = Take(map.m_nAssignedSharedMixCtls, map.m_SharedMixCtlCount);
            if (s < 0)
            {
                // Hands back the slot just taken, so the cursor counts only finished controls and
                // the next instance starts right after them.
                --map.m_nAssignedMixCtls;
                break;
            }
            shared = &map.m_pMixCtlShared[s];
            const unsigned int in = static_cast<unsigned int>(p->nINPUTID);
            shared->pstMixCtlParms = p;
            // Keeps bits 16 to 27 of the input id, moves its top three bits down to bits 13 to 15,
            // and puts the map type from bit 8 and the record index at the bottom. Input
            // 0x45230011 with map type 1 and record 3 gives 0x05234103.
            shared->MIXCTLOBJID =
                static_cast<int>((in & 0x0FFF0000u) | ((in >> 29) << 13) |
                                 (static_cast<unsigned int>(map.m_MapType) << 8) | static_cast<unsigned int>(c));
            const int S = SignedLow(p->nUScaleCntSwing);
            shared->nOffset = S < 0 ? 0 : S;
            // The ratio uses the size of the swing whatever its sign, while the offset keeps only
            // a positive swing. Swings of 600 and -600 both convert -600 here, but their offsets
            // are 600 and 0.
            shared->nRatio = KRZMixShape::kQ15One - KRZMixShape::GetQ15FromHundredthsdB(S < 0 ? S : -S);
        }
        else if (c < m_pFirstInstance->m_MixCtlsAdded)
            shared = m_pFirstInstance->m_MixStateParams.pMixCtlProc[c].psdata;
        else
        {
            // The first instance built no control for this record, so there is no shared data to
            // borrow and this instance stops at the same place.
            --map.m_nAssignedMixCtls;
            break;
        }

        // One curve per (input, shape, instance).
        const int key = MixID::WithInstance(p->nINPUTID, m_ObjectIndex);
        const int shape = MixID::Shape(key);
        // Finds the start of this shape's range by adding up the reserved sizes of the shapes
        // before it. With 3, 2 and 4 curves reserved, shape 2 starts at 5. The sum must use the
        // reserved sizes, not the filled ones, or the ranges would overlap.
        int base = 0;
        for (int s = 0; s < shape; ++s)
            base += map.m_CurveProcsAdded[s];
        stCurveDataProc *curve = nullptr;
        for (int e = 0; e < map.m_CurveProcsTotal[shape] && curve == nullptr; ++e)
            if (map.m_pCurveDataArray[base + e].nINPUTID == key)
                curve = &map.m_pCurveDataArray[base + e];
        // A new curve is taken only while its shape's range has room, so it cannot run into the
        // next shape. Otherwise the control falls back to s_DummyCurve.
        if (curve == nullptr && map.m_CurveProcsTotal[shape] < map.m_CurveProcsAdded[shape])
        {
            curve = &map.m_pCurveDataArray[base + map.m_CurveProcsTotal[shape]++];
            *curve = {key, DUMMYINPUT, 0, KRZMixShape::kQ15One};
        }

        stMixCtlUniqueData *u = &map.m_pMixCtlUnique[idx];
        u->pstCurveData = curve != nullptr ? curve : &s_DummyCurve;
        // The home state comes from the input id, as in CountState().
        u->nScaleCount =
            AddScaleIDs(p->ScaleIDs(), (p->nUScaleCntSwing >> 16) & 0xF, MixID::State(p->nINPUTID), &u->ppScaleRatios);
        u->CmpdBOut = 0;
        map.m_pMixCtlProcs[idx] = {shared, u};
        // Raised only once the control is complete. GetObjectPtr() uses this count as its limit
        // when an identifier names a mix control.
        ++m_MixCtlsAdded;
    }
}

// Follows the same pattern as CreateMixCtls(): shared data from instance 0, slots in record order,
// and a stop at the first record that cannot be placed.
void KRZMixMapState::Create3DMixCtls()
{
    KRZMixMap &map = *m_pKRZMixMap;
    int n = 0;
    int32_t *rec = MixMapSection(m_pMMStateHdr, MIXSEC_3DMIXCTL, &n);
    n &= 0xFF;
    m_MixStateParams.p3DProc = map.m_p3DProcs + map.m_nAssigned3D;
    for (int c = 0; c < n; ++c, rec += MixRecord::ThreeDWords(rec))
    {
        auto *p = reinterpret_cast<st3DMixCtlParams *>(rec);
        const int idx = Take(map.m_nAssigned3D, map.m_3DMixCtlsAdded);
        if (idx < 0)
            break;
        st3DMixCtlSharedData *shared = nullptr;
        if (m_ObjectIndex == 0)
        {
            const int s = Take(map.m_nAssignedShared3D, map.m_Shared3DMixCtlCount);
            if (s < 0)
            {
                --map.m_nAssigned3D;
                break;
            }
            shared = &map.m_p3DShared[s];
            *shared = {p, p->Sets(), DMIX_DEFAULT_CAM, DMIX_DEFAULT_CAM, 0};
        }
        else if (c < m_pFirstInstance->m_3DMixCtlsAdded)
            shared = m_pFirstInstance->m_MixStateParams.p3DProc[c].psdata;
        else
        {
            --map.m_nAssigned3D;
            break;
        }
        st3DMixCtlUniqueData *u = &map.m_p3DUnique[idx];
        const int id = MixID::WithInstance(p->nINPUTID, m_ObjectIndex);
        // Word 0: the mixer reads the controller's whole block from there.
        const int ctl = static_cast<int>((static_cast<unsigned int>(id) & 0x1FFFFFF0u) | 0x60000000u);
        *u = {id, ctl, DUMMYINPUT, 0, 0, KRZMixShape::kQ15One, 0, 1.0f, 1.0f};
        map.m_p3DProcs[idx] = {shared, u};
        ++m_3DMixCtlsAdded;
    }
}

// Same pattern as the other controls, with the trigger and scale references bound to this
// instance. Both point at DUMMYINPUT or nothing until they are resolved.
void KRZMixMapState::CreateEvtMixCtls()
{
    KRZMixMap &map = *m_pKRZMixMap;
    int n = 0;
    int32_t *rec = MixMapSection(m_pMMStateHdr, MIXSEC_EVENT, &n);
    m_MixStateParams.pEvtProc = map.m_pEvtProcs + map.m_nAssignedEvt;
    for (int c = 0; c < n; ++c, rec += MixRecord::EventWords(rec))
    {
        auto *p = reinterpret_cast<stMixEvtParams *>(rec);
        const int idx = Take(map.m_nAssignedEvt, map.m_EventCtlsAdded);
        if (idx < 0)
            break;
        stEvtMixCtlSharedData *shared = nullptr;
        if (m_ObjectIndex == 0)
        {
            const int s = Take(map.m_nAssignedSharedEvt, map.m_SharedEvtMixCtlCount);
            if (s < 0)
            {
                --map.m_nAssignedEvt;
                break;
            }
            shared = &map.m_pEvtShared[s];
            shared->pMapParms = p;
        }
        else if (c < m_pFirstInstance->m_EvtMixCtlsAdded)
            shared = m_pFirstInstance->m_MixStateParams.pEvtProc[c].psdata;
        else
        {
            --map.m_nAssignedEvt;
            break;
        }
        stEvtMixCtlUniqueData *u = &map.m_pEvtUnique[idx];
        *u = {};
        // The zeroed record is not a neutral start for these two fields: the reset level begins at
        // silence and the linear output at full scale.
        u->reset_level = KRZMixShape::kSilencedB;
        u->qoutput = KRZMixShape::kQ15One;
        u->nTriggerID = MixID::WithInstance(p->nTriggerID, m_ObjectIndex);
        u->pTriggerPtr = DUMMYINPUT;
        // Events expand their scales relative to the state they belong to, unlike mix controls,
        // which use the state of their input.
        u->nScaleCount = AddScaleIDs(p->ScaleIDs(), (p->nUScaleCntSwing >> 16) & 0xF, m_StateIndex, &u->ppScaleRatios);
        map.m_pEvtProcs[idx] = {shared, u};
        ++m_EvtMixCtlsAdded;
    }
}

// Sizes the input pool by collecting the object identifiers of all curves, scales, 3D controls and
// event triggers, and counting the different ones. It must run after every instance has its
// controls, because it reads only entries already filled.
void KRZMixMap::AllocateInputArrays()
{
    int candidates = m_ScaleParamsIDCount + m_nAssigned3D + m_nAssignedEvt;
    for (int s = 0; s < MAX_SHAPE_TYPES; ++s)
        candidates += m_CurveProcsTotal[s];
    if (candidates == 0)
        return;
    auto *keys = static_cast<unsigned int *>(gAudioMemoryManager.AllocateMemory(
        candidates * static_cast<int>(sizeof(unsigned int)), "DMIX input keys", true));
    if (keys == nullptr)
        return;
    int n = 0;
    auto add = [&](int id)
    {
        // Identifiers that differ only in word or shape share one block, so both are masked out:
        // 0x65230410 and 0x60230413 both become 0x60230410. Other kinds of identifier resolve
        // inside the map and need no block.
        if (IsObjectKind(id))
            keys[n++] = static_cast<unsigned int>(id) & 0xE0FFFFF0u; // no word, no shape
    };
    int base = 0;
    // Steps by the reserved size of each shape but reads only the curves in use, since a range may
    // be partly empty.
    for (int s = 0; s < MAX_SHAPE_TYPES; base += m_CurveProcsAdded[s], ++s)
        for (int e = 0; e < m_CurveProcsTotal[s]; ++e)
            add(m_pCurveDataArray[base + e].nINPUTID);
    for (int i = 0; i < m_ScaleParamsIDCount; ++i)
        add(m_pScalePtrArray[i].nID);
    for (int i = 0; i < m_nAssigned3D; ++i)
        add(m_p3DUnique[i].nCTLID);
    for (int i = 0; i < m_nAssignedEvt; ++i)
        add(m_pEvtUnique[i].nTriggerID);
    // Sorting brings equal keys together, which std::unique needs to drop all the repeats.
    std::sort(keys, keys + n);
    m_nInputBlocks = static_cast<int>(std::unique(keys, keys + n) - keys);
    gAudioMemoryManager.FreeMemory(keys);
    m_pDynMixInputBlocks = AllocBlock<int>(kDMixBlockWords * m_nInputBlocks, "DMIX SFXOBJ, SFXCTL Input Block");
    // Without the pool NextInputBlock() always returns null, and the references that needed it
    // stay on DUMMYINPUT.
    if (m_pDynMixInputBlocks == nullptr)
        m_nInputBlocks = 0;
}

// Hands out the next cleared block, or null when none is left. The map still owns the block after
// it is announced through s_SetOut, and frees it with the pool.
int *KRZMixMap::NextInputBlock()
{
    const int at = Take(m_nAssignedInputBlocks, m_nInputBlocks);
    if (at < 0)
        return nullptr;
    int *block = m_pDynMixInputBlocks + kDMixBlockWords * at;
    memset(block, 0, sizeof(int) * kDMixBlockWords);
    return block;
}

// Makes the channels without their inputs; InitializeSubChannels() attaches those later. Shared
// data and slot order work as for the mix controls.
void KRZMixMapState::CreateSubMixChannels()
{
    KRZMixMap &map = *m_pKRZMixMap;
    int n = 0;
    int32_t *rec = MixMapSection(m_pMMStateHdr, MIXSEC_SUBMIX, &n);
    m_MixStateParams.pSubMixProc = map.m_pSubProcs + map.m_nAssignedSub;
    for (int c = 0; c < n; ++c, rec += MixRecord::SubMixWords(rec))
    {
        auto *p = reinterpret_cast<stSubMixChParams *>(rec);
        const int idx = Take(map.m_nAssignedSub, map.m_SubMixChannelsAdded);
        if (idx < 0)
            break;
        stMixChSharedData *shared = nullptr;
        if (m_ObjectIndex == 0)
        {
            const int s = Take(map.m_nAssignedSharedSub, map.m_SharedSubMixCount);
            if (s < 0)
            {
                --map.m_nAssignedSub;
                break;
            }
            shared = &map.m_pSubShared[s];
            // Bits 8 to 15 of MIXCHID move up to bits 16 to 23, the sub-mix flag is kept, and the
            // record index goes at the bottom. Without the flag, 0x00030500 at record 2 gives
            // 0x20050002, and the 3 in bits 16 to 23 is the number of input ids.
            const unsigned int ch = static_cast<unsigned int>(p->MIXCHID);
            *shared = {p,
                       static_cast<int>(0x20000000u | (ch & MixID::kSubMixFlag) | (((ch >> 8) & 0xFF) << 16) |
                                        static_cast<unsigned int>(c)),
                       (p->MIXCHID >> 16) & 0xFF};
        }
        else if (c < m_pFirstInstance->m_SubMixChannelsAdded)
            shared = m_pFirstInstance->m_MixStateParams.pSubMixProc[c].psdata;
        else
        {
            --map.m_nAssignedSub;
            break;
        }
        stMixChUniqueData *u = &map.m_pSubUnique[idx];
        *u = {nullptr, 0};
        map.m_pSubProcs[idx] = {shared, u};
        ++m_SubMixChannelsAdded;
    }
}

// Makes the master channels and gives each run of records with the same object one output array.
// All the arrays of the instance are reserved at once, and if they do not fit, it gets no master
// channels at all.
void KRZMixMapState::CreateMasterMixChannels()
{
    KRZMixMap &map = *m_pKRZMixMap;
    int n = 0;
    int32_t *rec = MixMapSection(m_pMMStateHdr, MIXSEC_MASTERMIX, &n);
    m_MixStateParams.pMasterMixProc = map.m_pMasterProcs + map.m_nAssignedMaster;
    const int runs = OutputRuns(rec, n);
    const int arrays = Take(map.m_CurrentMasterOutputBlockOffset, map.m_nTotalUniqueMasterChannels, runs);
    if (arrays < 0)
        return;
    m_pChOutArrays = map.m_pMasterChannelOutputArrayBlock + kDMixBlockWords * arrays;
    m_nChOutArrays = runs;
    int *array = nullptr;
    int used = 0;
    for (int c = 0; c < n; ++c, rec += MixRecord::MasterMixWords(rec))
    {
        auto *p = reinterpret_cast<stMasterMixChParams *>(rec);
        const int idx = Take(map.m_nAssignedMaster, map.m_MasterChannelsAdded);
        if (idx < 0)
            break;
        stMasterMixChSharedData *shared = nullptr;
        if (m_ObjectIndex == 0)
        {
            const int s = Take(map.m_nAssignedSharedMaster, map.m_SharedMasterMixCount);
            if (s < 0)
            {
                --map.m_nAssignedMaster;
                break;
            }
            shared = &map.m_pMasterShared[s];
            const unsigned int ch = static_cast<unsigned int>(p->MIXCHID);
            *shared = {p,
                       static_cast<int>(0x20000000u | (ch & MixID::kSubMixFlag) | (((ch >> 8) & 0xFF) << 16) |
                                        static_cast<unsigned int>(c)),
                       (p->MIXCHID >> 16) & 0xFF, nullptr};
        }
        else if (c < m_pFirstInstance->m_MasterChannelsAdded)
            shared = m_pFirstInstance->m_MixStateParams.pMasterMixProc[c].psdata;
        else
        {
            --map.m_nAssignedMaster;
            break;
        }
        stMasterMixChUniqueData *u = &map.m_pMasterUnique[idx];
        *u = {MixID::WithInstance(p->SFXOBJID, m_ObjectIndex), nullptr, KRZMixShape::kSilencedB, nullptr, nullptr};
        // The entry at idx - 1 is the previous record of this same instance, since its slots
        // follow each other and c is above 0. The first record never matches, so array is set
        // before it is used.
        const bool same = c > 0 && map.m_pMasterProcs[idx - 1].psdata->pMapParams->SFXOBJID == p->SFXOBJID;
        if (!same && used < runs)
            array = m_pChOutArrays + kDMixBlockWords * used++;
        u->pOutputs = array;
        // Called for every record, also for those that share an array. The array is cleared after
        // the call, so values written by the callback would not survive.
        const int attached = KRZMixMap::s_SetInput != nullptr ? KRZMixMap::s_SetInput(u->outputID, array) : 0;
        for (int w = 0; w < kDMixBlockWords - 1; ++w)
            array[w] = 0;
        // The last word tells whether the output was attached. When records share an array, the
        // answer for the last of them is the one that stays.
        array[kDMixBlockWords - 1] = attached != 0 ? 1 : 0;
        map.m_pMasterProcs[idx] = {shared, u};
        ++m_MasterChannelsAdded;
    }
}

// Writes the references by the same rule as AddScaleIDs() but has no limit of its own. The caller
// must already have reserved as many entries as Expansion() adds up to for these ids.
int KRZMixMapState::ExpandInputs(const int32_t *ids, int n, stMixInputRef *out)
{
    int written = 0;
    for (int s = 0; s < n; ++s)
    {
        const int copies = m_pKRZMixMap->Expansion(m_StateIndex, ids[s]);
        const bool own = MixID::State(ids[s]) == m_StateIndex;
        for (int j = 0; j < copies; ++j)
            out[written++] = {DUMMYINPUT, MixID::WithInstance(ids[s], own ? m_ObjectIndex : j)};
    }
    return written;
}

void KRZMixMapState::InitializeSubChannels()
{
    KRZMixMap &map = *m_pKRZMixMap;
    for (int c = 0; c < m_SubMixChannelsAdded; ++c)
    {
        stSubMixChProc &proc = m_MixStateParams.pSubMixProc[c];
        stSubMixChParams *p = proc.psdata->pMapParams;
        const int m = (p->MIXCHID >> 16) & 0xFF;
        int total = 0;
        // Two ids of this state and one of a state with 4 instances need 2 + 4 = 6 entries.
        for (int s = 0; s < m; ++s)
            total += map.Expansion(m_StateIndex, p->Inputs()[s]);
        const int at = total > 0 ? Take(map.m_CurrentSubInputBlockOffset, map.m_nTotalSubChannelInputs, total) : -1;
        proc.pudata->pInputs = at >= 0 ? &map.m_pSubChannelInputs[at] : nullptr;
        // NumInputs is shared by all instances of the state. It had held the number of ids in the
        // record and now becomes the number of expanded references.
        proc.psdata->NumInputs = at >= 0 ? ExpandInputs(p->Inputs(), m, proc.pudata->pInputs) : 0;
    }
}

// Attaches inputs and presets to the master channels. The preset list runs parallel to the
// master-mix records, one entry per channel, so it has to advance on every pass of the loop.
void KRZMixMapState::InitializeMasterChannels()
{
    KRZMixMap &map = *m_pKRZMixMap;
    int dummy = 0;
    int32_t *list = MixMapSection(m_pMMStateHdr, MIXSEC_PRESET, &dummy);
    for (int c = 0; c < m_MasterChannelsAdded; ++c, list += MixRecord::PresetWords(list))
    {
        stMasterMixChProc &proc = m_MixStateParams.pMasterMixProc[c];
        stMasterMixChParams *p = proc.psdata->pMapParams;
        proc.psdata->pPRESETS = list;
        const int m = (p->MIXCHID >> 16) & 0xFF;
        int n3 = 0;
        // Splits off the 3D controls at the head of the id list; the first id of another kind ends
        // the group, and everything after it is expanded as an ordinary input.
        while (n3 < m && MixID::Type(p->Inputs()[n3]) == MIX_OBJ_TYPE_3DMIXCTL)
            ++n3;
        int total = 0;
        for (int s = n3; s < m; ++s)
            total += map.Expansion(m_StateIndex, p->Inputs()[s]);
        const int at =
            total > 0 ? Take(map.m_CurrentMasterInputBlockOffset, map.m_nTotalMasterChannelInputs, total) : -1;
        const int at3 = n3 > 0 ? Take(map.m_CurrentMaster3DInputOffset, map.m_nTotalMaster3DInputs, n3) : -1;
        proc.pudata->pInputs = at >= 0 ? &map.m_pMasterChannelInputs[at] : nullptr;
        const int others = at >= 0 ? ExpandInputs(p->Inputs() + n3, m - n3, proc.pudata->pInputs) : 0;
        proc.pudata->p3DData = at3 >= 0 ? &map.m_pMaster3DInputs[at3] : nullptr;
        // With no room for the 3D references the count must drop to 0 as well, or the loop below
        // would write through a null pointer.
        if (at3 < 0)
            n3 = 0;
        for (int s = 0; s < n3; ++s)
            proc.pudata->p3DData[s] = {nullptr, MixID::WithInstance(p->Inputs()[s], m_ObjectIndex)};
        // Two counts share the word: ordinary inputs in the low half, 3D inputs in the high half.
        // Five ordinary and two 3D inputs give 0x00020005.
        proc.psdata->NumInputs = others | (n3 << 16);
    }
}

void KRZMixMap::InitMainMapStates()
{
    if (m_pStateProcMemBlock == nullptr)
        return;
    // The cursor counts the slots taken, in the order the instances were made. A slot that was
    // never initialized has no channels to walk.
    for (int i = 0; i < m_CurrentStateProcBlockOffset; ++i)
    {
        m_pStateProcMemBlock[i].InitializeSubChannels();
        m_pStateProcMemBlock[i].InitializeMasterChannels();
    }
    ConnectMixMap();
}

// Replaces the placeholder pointers with real addresses. Curves, scales, 3D controls and events
// ask for the linear value, channel inputs for the decibel one. Each loop stops at its fill
// cursor, so unused reserved entries are left alone.
void KRZMixMap::ConnectMixMap()
{
    int base = 0;
    for (int s = 0; s < MAX_SHAPE_TYPES; base += m_CurveProcsAdded[s], ++s)
        for (int e = 0; e < m_CurveProcsTotal[s]; ++e)
            m_pCurveDataArray[base + e].pInputParam = GetObjectPtr(m_pCurveDataArray[base + e].nINPUTID, false);
    for (int i = 0; i < m_ScaleParamsIDCount; ++i)
        m_pScalePtrArray[i].pValue = GetObjectPtr(m_pScalePtrArray[i].nID, false);
    for (int i = 0; i < m_nAssigned3D; ++i)
        m_p3DUnique[i].pInputs = GetObjectPtr(m_p3DUnique[i].nCTLID, false);
    for (int i = 0; i < m_nAssignedEvt; ++i)
        m_pEvtUnique[i].pTriggerPtr = GetObjectPtr(m_pEvtUnique[i].nTriggerID, false);
    for (int i = 0; i < m_CurrentSubInputBlockOffset; ++i)
        m_pSubChannelInputs[i].pValue = GetObjectPtr(m_pSubChannelInputs[i].nID, true);
    for (int i = 0; i < m_CurrentMasterInputBlockOffset; ++i)
        m_pMasterChannelInputs[i].pValue = GetObjectPtr(m_pMasterChannelInputs[i].nID, true);
    for (int i = 0; i < m_CurrentMaster3DInputOffset; ++i)
        m_pMaster3DInputs[i].pData = Get3DData(m_pMaster3DInputs[i].nID);
}

// Returns null for another kind of identifier, a missing instance or an index past the controls
// really built, so the caller has to test the result.
st3DMixCtlUniqueData *KRZMixMap::Get3DData(int id)
{
    if (MixID::Type(id) != MIX_OBJ_TYPE_3DMIXCTL)
        return nullptr;
    KRZMixMapState *inst = GetInstance(MixID::State(id), MixID::Instance(id));
    if (inst == nullptr || MixID::Index(id) >= inst->m_3DMixCtlsAdded)
        return nullptr;
    return inst->m_MixStateParams.p3DProc[MixID::Index(id)].pudata;
}

// Turns an identifier into the address of its value and never returns null; whatever cannot be
// found gives DUMMYINPUT. The dB flag picks between the decibel and the linear output where a
// control has both. Objects and channels ignore it.
int *KRZMixMap::GetObjectPtr(int id, bool dB)
{
    const int type = MixID::Type(id);
    if (type == MIX_OBJ_TYPE_SFX || type == MIX_OBJ_TYPE_SFXCTL)
    {
        if (s_GetPointer == nullptr)
            return DUMMYINPUT;
        // An existing block is asked for first, so the pool is used only for objects that have
        // none yet.
        int *block = s_GetPointer(id);
        if (block == nullptr)
        {
            block = NextInputBlock();
            if (block == nullptr)
                return DUMMYINPUT; // the pool is used up
            // Announcing the block lets a later s_GetPointer call for the same object find it. The
            // pool has one block per object, so it depends on that.
            if (s_SetOut != nullptr)
                s_SetOut(id, block);
        }
        // The low four bits of the identifier choose the word: an id ending in 3 reads the fourth
        // word of the block.
        return block + (id & 0xF);
    }
    if (type == MIX_OBJ_TYPE_3DMIXCTL)
    {
        st3DMixCtlUniqueData *d = Get3DData(id);
        return d == nullptr ? DUMMYINPUT : dB ? &d->dBRolloff : &d->q15Rolloff;
    }
    KRZMixMapState *inst = GetInstance(MixID::State(id), MixID::Instance(id));
    const int idx = MixID::Index(id);
    if (inst == nullptr)
        return DUMMYINPUT;
    const stMixStateParams &procs = inst->m_MixStateParams;
    switch (type)
    {
        case MIX_OBJ_TYPE_MIXCTL:
            if (idx >= inst->m_MixCtlsAdded)
                return DUMMYINPUT;
            // The decibel value belongs to this control alone, but the linear value comes from its
            // curve, which other controls with the same input may share.
            return dB ? &procs.pMixCtlProc[idx].pudata->CmpdBOut
                      : &procs.pMixCtlProc[idx].pudata->pstCurveData->Q15Output;
        case MIX_OBJ_TYPE_MIXCH:
            // Sub-mix and master channels have the same kind of identifier, and only this flag
            // says which of the two lists the index belongs to.
            if (static_cast<unsigned int>(id) & MixID::kSubMixFlag)
                return idx < inst->m_SubMixChannelsAdded ? &procs.pSubMixProc[idx].pudata->Output : DUMMYINPUT;
            return idx < inst->m_MasterChannelsAdded ? &procs.pMasterMixProc[idx].pudata->Output : DUMMYINPUT;
        case MIX_OBJ_TYPE_EVT:
            if (idx >= inst->m_EvtMixCtlsAdded)
                return DUMMYINPUT;
            return dB ? &procs.pEvtProc[idx].pudata->output : &procs.pEvtProc[idx].pudata->qoutput;
        default:
            return DUMMYINPUT;
    }
}

// Frees every block, including the file image, and may be called on an empty map. References
// between the blocks are not followed, so the order of the calls does not matter.
void KRZMixMap::DestroyMainMixMap()
{
    FreeMixBlock(m_pMasterChannelInputs);
    FreeMixBlock(m_pMaster3DInputs);
    FreeMixBlock(m_pSubChannelInputs);
    FreeMixBlock(m_pMasterChannelOutputArrayBlock);
    FreeMixBlock(m_pStateProcMemBlock); // the instances hold nothing to release
    FreeMixBlock(m_pStateProcs);
    FreeMixBlock(m_pScalePtrArray);
    FreeMixBlock(m_pCurveDataArray);
    FreeMixBlock(m_pDynMixInputBlocks);
    FreeMixBlock(m_pMixCtlShared);
    FreeMixBlock(m_pMixCtlUnique);
    FreeMixBlock(m_pMixCtlProcs);
    FreeMixBlock(m_pSubShared);
    FreeMixBlock(m_pSubUnique);
    FreeMixBlock(m_pSubProcs);
    FreeMixBlock(m_pMasterShared);
    FreeMixBlock(m_pMasterUnique);
    FreeMixBlock(m_pMasterProcs);
    FreeMixBlock(m_p3DShared);
    FreeMixBlock(m_p3DUnique);
    FreeMixBlock(m_p3DProcs);
    FreeMixBlock(m_pEvtShared);
    FreeMixBlock(m_pEvtUnique);
    FreeMixBlock(m_pEvtProcs);
    FreeMixBlock(m_pMixMap);
    // The header lies inside the image just freed.
    m_pMMHdr = nullptr;
    m_nMixMapBytes = 0;
    // With all counts at 0, GetInstance() finds nothing and BuildMainMap() has no states to make.
    for (int &n : m_StateRefCount)
        n = 0;
    // The fill cursors return to 0 so that no loop walks a freed block. The capacities, such as
    // m_MixCtlsAdded, keep their old values until PreProcessMixMap() resets them for the next map.
    m_nStateMapCount = m_nAssignedSharedMixCtls = m_nAssignedMixCtls = m_nAssignedShared3D = m_nAssigned3D = 0;
    m_nAssignedSharedEvt = m_nAssignedEvt = m_nAssignedSharedSub = m_nAssignedSub = 0;
    m_nAssignedSharedMaster = m_nAssignedMaster = m_ScaleParamsIDCount = m_nAssignedInputBlocks = 0;
    m_nInputBlocks = m_CurrentStateProcBlockOffset = m_CurrentMasterInputBlockOffset = 0;
    m_CurrentMaster3DInputOffset = m_CurrentSubInputBlockOffset = m_CurrentMasterOutputBlockOffset = 0;
    for (int s = 0; s < MAX_SHAPE_TYPES; ++s)
        m_CurveProcsTotal[s] = 0;
}
