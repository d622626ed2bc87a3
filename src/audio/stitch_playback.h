#pragma once
// Stitched samples: short composite sounds (crashes, wooshes, bursts of static) put together at run
// time from several samples of a bank. cSTICH_PlayBack keeps the loaded stitch records in three
// lists by kind and starts queued samples once a frame; a cStichWrapper is one playing stitch and
// each of its samples a cSampleWarpper driving one instance of the kind's sound class. Sample
// wrappers come from a fixed pool of 129 slots (null when it is full), stitch wrappers from a
// pool of 45 that grows; at most 43 samples of a kind wait in its queue and 25 are live per kind
// (more of priority above 10). The records are used in place in their loaded chunk and go with
// it. Main thread only.
#include "audio/audio_memory.h"
#include "base/blist.h"
#include "base/bptr32.h"
#include "base/utl_listable.h"
#include "base/utl_vector.h"
#include "sound/plexo.h"

#include <cstdint>

struct bChunk;
class SlotPool;

enum STICH_TYPE : int
{
    STICH_TYPE_UNKNOWN = -1,
    STICH_TYPE_COLLISION = 0,
    STICH_TYPE_WOOSH = 1,
    STICH_TYPE_STATIC = 2,
    MAX_NUM_STICH_TYPE = 3,
};

enum STICH_ROLLOFF_TYPE : int
{
    STICH_ROLLOFF_UNKNOWN = -1,
    STICH_ROLLOFF_CLOSE = 0,
    STICH_ROLLOFF_MEDIUM = 1,
    STICH_ROLLOFF_FAR = 2,
};

enum eSTITCH_PLAY_STATUS : int
{
    eSTITCH_PLAY_STATUS_OFF = 0,
    eSTITCH_PLAY_STATUS_QUEUED = 1,
    eSTITCH_PLAY_STATUS_PLAYING = 2,
};

// One sample of a stitch, as it lies in the reference chunk (little-endian on disc).
struct SND_SampleRef
{
    uint8_t SampleIndex;  // the sample within the bank
    int8_t eStichType;    // STICH_TYPE: the sound class and the live list of the sample
    uint16_t Volume;      // Q15
    uint16_t Pitch;       // 4096 = unchanged
    uint16_t Offset;      // start offset in the sample; at most 4000 is used
    uint16_t Az;          // 16-bit angle added to the stitch's azimuth
    uint16_t RND_Vol;     // the volume drops by a random amount below this
    int16_t RND_Pitch;    // the pitch drops by a random amount below its magnitude
    uint8_t Priority;     // 0 is pruned first; above 10 never
    uint8_t eRollOffType; // STICH_ROLLOFF_TYPE
};
static_assert(sizeof(SND_SampleRef) == 16, "SND_SampleRef is 16 bytes");

// One stitch, as it lies in the stitch chunk (little-endian on disc).
struct SND_Stich
{
    static constexpr int kMaxSampleRefs = 18;

    uint32_t NameHash;
    uint16_t Volume;
    uint16_t StichIndex;
    int8_t eStichType;      // STICH_TYPE: the list the stitch goes into
    uint8_t Num_SampleRefs; // at most kMaxSampleRefs and what the reference chunk holds, once loaded
    int16_t RND_Pitch;
    uint16_t RND_Vol;
    uint16_t _Reserved;
    // The disc's 4-byte address of the first sample reference cannot hold a pointer here: once
    // loaded it is the byte offset of the reference chunk's data from the container's header.
    uint32_t pSampleRefList;

    // The sample references, for a record loaded from container; null when it has none.
    const SND_SampleRef *GetSampleRefList(const bChunk *container) const;
};
static_assert(sizeof(SND_Stich) == 20, "SND_Stich is 20 bytes");

// How a stitch is played: volume Q15, pitch offset (4096 = none), azimuth as a 16-bit angle,
// magnitude, reverb send Q15.
struct SND_Params
{
    int ID;
    int Vol;
    int Pitch;
    int Az;
    int Mag;
    int RVerb;
};

namespace Plexo
{
// The member data of the stitch sound classes, in the order the classes take it.
struct SORQ_StichMembers
{
    int32_t type;   // STICH_TYPE of the sample, 0..16
    int32_t iD;     // sample index, at most 1023
    int32_t vol;    // 0..32767
    int32_t pitch;  // 0..8192
    int32_t az;     // 0..65536
    int32_t offset; // at most 4000
    int32_t filter_DryFX;
    int32_t filter_WetFX; // reverb send, 0..32767
    int32_t filter_LoPass;
    int32_t filter_HiPass;
};
// An instance of one of the stitch classes: the registry's instance, then its member data.
struct SORQ_Stich
{
    bPtr32<Class> pClass;
    SORQ_StichMembers data;
};
static_assert(sizeof(SORQ_Stich) == 44, "a stitch instance record is 44 bytes");
struct SORQ_StichCollision : SORQ_Stich
{
};
struct SORQ_StichWoosh : SORQ_Stich
{
};
struct SORQ_StichStatic : SORQ_Stich
{
};
} // namespace Plexo

class cSampleWarpper;
class cStichWrapper;

struct SampleQueueItem
{
    cSampleWarpper *pSample;
    cStichWrapper *pStitch;
    bool operator==(const SampleQueueItem &other) const { return pSample == other.pSample && pStitch == other.pStitch; }
};

// The label of the sound library's allocations for stitch instances (empty for every kind).
const char *GetStichTypeName(STICH_TYPE type);

class cSTICH_PlayBack : public AudioMemBase
{
  public:
    static constexpr unsigned int kQueueSize = 43;
    static constexpr int kSampleSlots = 129;
    static constexpr int kStitchSlots = 45;

    // One loaded stitch: its record in the chunk and the container the record came from.
    // From the audio pool.
    struct StichNode : public bTNode<StichNode>
    {
        SND_Stich *pStich;
        const bChunk *pContainer;
        static void *operator new(std::size_t size) noexcept;
        static void operator delete(void *mem);
    };
    typedef UTL::FixedVector<SampleQueueItem, kQueueSize, 16> SampleQueue;

    cSTICH_PlayBack();
    ~cSTICH_PlayBack() override;
    cSTICH_PlayBack(const cSTICH_PlayBack &) = delete;
    cSTICH_PlayBack &operator=(const cSTICH_PlayBack &) = delete;

    // Appends the record to its kind's list; false for an unknown kind or no node memory.
    bool AddStich(STICH_TYPE type, SND_Stich &stich, const bChunk *container);
    // The index-th stitch of the kind in load order, or null.
    SND_Stich *GetStich(STICH_TYPE type, int index);
    const bTList<StichNode> *GetStichList(STICH_TYPE type) const;
    int GetNumStichs(STICH_TYPE type) const;
    // The sample references of a loaded record, or of a copy of one; null for a record of no
    // loaded container.
    const SND_SampleRef *GetSampleRefList(const SND_Stich &stich) const;

    void QueueSampleRequest(SampleQueueItem &item);
    void RemoveFromList(SampleQueueItem item);
    int Prune(STICH_TYPE type, int priority, int count);
    void Update(float dt);
    void DestroyAllStichs();
    // As DestroyAllStichs, but only the stitches loaded from container leave their lists, so
    // that unloading one bundle keeps another's.
    void RemoveStichs(const bChunk *container);

    static unsigned int NumQueued(STICH_TYPE type);

    bTList<StichNode> StichList[MAX_NUM_STICH_TYPE];

    static SampleQueue mQueuedSampleList[MAX_NUM_STICH_TYPE];
    static SlotPool *mSampleRefSlotPool;
    static SlotPool *mStitchSlotPool;
};

// One playing stitch: one sample wrapper per sample reference.
class cStichWrapper : public AudioMemBase
{
  public:
    explicit cStichWrapper(const SND_Stich &stich);
    ~cStichWrapper() override;
    cStichWrapper(const cStichWrapper &) = delete;
    cStichWrapper &operator=(const cStichWrapper &) = delete;

    // From the stitch slot pool; null when it cannot grow.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *mem);

    void Play(int vol, int pitch, int az);
    void Play(const SND_Params *params);
    void Update(const SND_Params *params);
    bool IsPlaying() const { return bIsPlaying; }
    void Destroy();

    SND_Params SndParams;
    SND_Stich StichData;
    bool bIsPlaying;
    cSampleWarpper *ActiveSamplesRefs[SND_Stich::kMaxSampleRefs];

  private:
    void CapLiveSamples(STICH_TYPE type);
};

class cSampleWarpper : public UTL::Collections::ListableSet<cSampleWarpper, 25, STICH_TYPE, MAX_NUM_STICH_TYPE>
{
  public:
    static constexpr unsigned int kMaxLive = 25;
    static constexpr int kNeverPruned = 10; // priorities above this are never pruned

    explicit cSampleWarpper(const SND_SampleRef &ref);
    ~cSampleWarpper();
    cSampleWarpper(const cSampleWarpper &) = delete;
    cSampleWarpper &operator=(const cSampleWarpper &) = delete;

    // From the sample slot pool; null when all its slots are in use.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *mem);

    void Initialize() { m_eIsPlaying = eSTITCH_PLAY_STATUS_QUEUED; }
    void Play(const SND_Params *params);
    void Update(const SND_Params *params);
    void Destroy();
    static int Prune(STICH_TYPE type, int priority, int count);
    static void KillSample(cSampleWarpper *sample) { sample->Destroy(); }

    eSTITCH_PLAY_STATUS GetStatus() const { return m_eIsPlaying; }
    Plexo::SORQ_Stich *GetInstance() const;

    eSTITCH_PLAY_STATUS m_eIsPlaying = eSTITCH_PLAY_STATUS_OFF;
    SND_SampleRef SampleRefData;
    Plexo::SORQ_StichCollision *SORQ_ActiveSampleCol = nullptr;
    Plexo::SORQ_StichWoosh *SORQ_ActiveSampleWsh = nullptr;
    Plexo::SORQ_StichStatic *SORQ_ActiveSampleStatic = nullptr;
    int m_nLocalVolume = 0;
    int m_nLocalPitch = 0;

  private:
    void FillMembers(Plexo::SORQ_StichMembers &members, const SND_Params &params, int az, int vol, int pitch) const;
};

// One collision stitch replayed at a fixed interval (ms) for a continuous texture, at most two
// copies at a time. Its stitch and interval come from an aud_stitch_loop collection.
class cStitchLoop
{
  public:
    explicit cStitchLoop(unsigned int key);
    ~cStitchLoop();
    cStitchLoop(const cStitchLoop &) = delete;
    cStitchLoop &operator=(const cStitchLoop &) = delete;

    void Update(const SND_Params *params, float dt);
    int NumCopies() const;

    unsigned int m_StitchAttribKey;
    SND_Stich m_StichData{};
    bool m_bHasStich = false;
    cStichWrapper *m_Stitch[2] = {};
    short m_tOverlap = 0;
    short m_tTimeBeforeRepeat = 0;

  private:
    void Start(int slot);
};
