#pragma once
// The records the speech engine passes around: the scheduled speech event (record and payload in
// one slot of the speech cache's event pool), the speech sample (a 64-byte header in the cache's
// pool, its data behind it when held in memory), the deferred sample request, the histories of
// what was said, the map from speech event ids to their attribute collections, and the sound AI's
// map from simulation handles to cop voices, its formation list and the voices it still deals.
// The containers take their storage from FastMem and, when created with new, live in the audio
// pool. Main thread only.
#include "audio/audio_memory.h"
#include "base/utl_vector.h"
#include "main/timer.h"
#include "physics/fastmem_allocator.h"
#include "sound/spch.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace Plexo
{
struct InterfaceId;
class FunctionHandle;
} // namespace Plexo
class JVXCharacter;
class JVXCop;
struct HSIMABLE__;

// The speech event ids of the speech event database. The engine itself names only the cell-phone
// call and the end marker; the others are the events the police and gameplay code ask about.
enum SPCHType_1_EventID : uint32_t
{
    kSPCH1_EventID_Acknowledge = 0,
    kSPCH1_EventID_Spotter = 1,
    kSPCH1_EventID_SpotterReply = 3,
    kSPCH1_EventID_AttmptVehStp = 4,
    kSPCH1_EventID_DispGoAhead = 5,
    kSPCH1_EventID_ReInitPursuit = 9,
    kSPCH1_EventID_MoreDetails = 16,
    kSPCH1_EventID_LocationReport = 17,
    kSPCH1_EventID_Bullhorn = 19,
    kSPCH1_EventID_SelfStrategy = 20,
    kSPCH1_EventID_InitialCallForBU = 21,
    kSPCH1_EventID_CallForBU = 23,
    kSPCH1_EventID_BUReminder = 29,
    kSPCH1_EventID_CallForRB = 33,
    kSPCH1_EventID_DispRBReply = 36,
    kSPCH1_EventID_DispRBUpdate = 37,
    kSPCH1_EventID_RBEngage = 40,
    kSPCH1_EventID_InitStrategy = 48,
    kSPCH1_EventID_CallToPosition = 49,
    kSPCH1_EventID_CallToPositionRem = 50,
    kSPCH1_EventID_StrategyExecute = 51,
    kSPCH1_EventID_AnticipateSuccess = 53,
    kSPCH1_EventID_BullhornArrest = 56,
    kSPCH1_EventID_Arrest = 57,
    kSPCH1_EventID_DispArrestReply = 58,
    kSPCH1_EventID_CollisionWorld = 59,
    kSPCH1_EventID_CollWorld_Flip = 63,
    kSPCH1_EventID_DispPursuitUpdate = 64,
    kSPCH1_EventID_PursuitUpdateRep = 65,
    kSPCH1_EventID_Disp911Report = 66,
    kSPCH1_EventID_LostVisual = 72,
    kSPCH1_EventID_RegainVisual = 73,
    kSPCH1_EventID_LostSuspect = 74,
    kSPCH1_EventID_IntentToRam = 82,
    kSPCH1_EventID_OffroadMoment = 88,
    kSPCH1_EventID_Spotted = 89,
    kSPCH1_EventID_HeliLostVisual = 96,
    kSPCH1_EventID_HeliSpotter = 100,
    kSPCH1_EventID_HeliBullhornArrest = 104,
    kSPCH1_EventID_ExtraRBEngage = 128,
    kSPCH1_EventID_CellCall = 204,
    kSPCH1_EventID_MaxEventID = 264, // also "no event"
};

// The sample request channels of the speech library.
enum SPEECH_CHANNEL
{
    GAME_CHANNEL = 0,
    FRONTEND_CHANNEL = 1,
    NISSFX_CHANNEL = 2,
};

namespace Speech
{
class Module;
struct SpeechSampleData;

enum SpeechEventFlags : uint16_t
{
    BW_DEFERRED = 1, // a sample load waits for the world streamer's backlog
    DELAYED = 2,     // the event's InitDelay has not yet passed
};

constexpr int kMaxEventSamples = 7;        // sample slots of an event: the longest sentence
constexpr unsigned kMaxSpeechPayload = 64; // bytes of payload an event slot holds
constexpr int kNumSpeechEventSlots = 160;  // slots of the speech cache's event pool

// One queued or playing speech line. Only the event pool makes them (operator new), so a record
// and its payload always share one slot; the payload lies right behind the record.
class ScheduledSpeechEvent
{
  public:
    ScheduledSpeechEvent();
    // Unlocks the attached samples, withdraws the manager's sample requests it owns and stops being
    // the manager's current event.
    ~ScheduledSpeechEvent();

    // A slot of gSpeechCache's event pool; null when there is no pool, every slot is taken or the
    // payload is larger than a slot holds.
    static void *operator new(std::size_t size, unsigned payloadSize) noexcept;
    static void operator delete(void *mem);
    static void operator delete(void *mem, unsigned payloadSize);

    // The payload area; when size is given it receives the area's size.
    void *GetData(unsigned *size = nullptr);
    const void *GetData() const;
    // The next free sample slot, counted even when there is no slot left (the sentence is then
    // longer than the event holds and the event never becomes ready).
    unsigned char ReserveSample();
    // Locks s and puts it in slot index, or in the next free slot for 255. An index past the last
    // slot attaches nothing.
    void AddSample(SpeechSampleData *s, unsigned char index);
    // a goes first: higher priority, then earlier entry, then created earlier in the frame.
    static bool sort_nested_priority(const ScheduledSpeechEvent *a, const ScheduledSpeechEvent *b);

    const Plexo::InterfaceId *iid = nullptr;
    Plexo::FunctionHandle *fh = nullptr;
    SPCHType_1_EventID ID = kSPCH1_EventID_MaxEventID;
    JVXCharacter *actor = nullptr;
    Timer entry_time;    // entered the queues; renewed after its delay, when ready and on take-over
    Timer playback_time; // created
    Timer finish_time;   // the stream has played it; 0 before
    SpeechSampleData *assoc_samples[kMaxEventSamples] = {};
    uint8_t assoc_samples_count = 0; // samples of the chosen sentence
    uint8_t assoc_samples_prep = 0;  // all samples ready
    uint8_t curndx = 0;              // next free sample slot
    uint8_t priority = 0;            // speech priority's low byte, + 100 for an interrupt
    int16_t frameindex = 0;          // order of creation within the frame
    uint16_t flags = 0;              // SpeechEventFlags
};

// A slot holds the record and the largest payload.
constexpr int kSpeechEventSlotSize = static_cast<int>((sizeof(ScheduledSpeechEvent) + kMaxSpeechPayload + 15) & ~15u);
static_assert(sizeof(ScheduledSpeechEvent) + kMaxSpeechPayload <= static_cast<std::size_t>(kSpeechEventSlotSize),
              "an event slot holds the record and its payload");
static_assert(sizeof(ScheduledSpeechEvent) % 8 == 0, "the payload behind the record is 8-byte aligned");

// One speech sample in the speech cache's pool: a 64-byte header, and when cached its data right
// behind it (the record is 64-byte aligned, so the data is too).
struct SpeechSampleData
{
    static constexpr unsigned kHeaderSize = 64;

    // A record of the header, plus numBytes of data when withData; null when the cache cannot
    // hold it. Locked and not ready.
    static SpeechSampleData *Construct(SPCHType_SampleRequestData *req, unsigned key, bool withData);
    static void Destruct(SpeechSampleData *s);

    // The sample data behind the header (only a cached sample has any).
    unsigned char *GetData() { return reinterpret_cast<unsigned char *>(this) + kHeaderSize; }
    const unsigned char *GetData() const { return reinterpret_cast<const unsigned char *>(this) + kHeaderSize; }

    uint32_t size; // bytes of sample data
    bool ready;    // loaded, or for a streamed sample usable
    int age;       // times loaded or reused
    int speakerID; // subID of the request
    SPCHType_1_EventID eventID;
    int HSTRM;           // stream request while it plays; -1 before
    bool lock;           // in use by an event or the stream: never flushed
    bool cached;         // data held in memory, else streamed from the speech file
    Timer t_req;         // requested or last reused
    Timer t_load;        // loaded
    Timer t_play;        // started or finished playing
    uint32_t dataoffset; // byte offset of the data in the module's speech file
};
static_assert(sizeof(SpeechSampleData) <= SpeechSampleData::kHeaderSize, "the sample header fits its 64 bytes");

// A sample load held back until the world streamer allows it.
struct SPCHSampleRequest
{
    SPCHType_SampleRequestData data;
    ScheduledSpeechEvent *owner; // null once its event is gone
    uint32_t offset;             // in the speech file: bank offset + sample offset
    uint8_t sample_index;        // the slot reserved in the owner

    // Disc order: ascending offsets, read as unsigned.
    bool operator<(const SPCHSampleRequest &other) const { return offset < other.offset; }
};

struct History
{
    Timer time;        // last said
    uint16_t count;    // times said
    uint16_t speakers; // bit n: speaker n (0..9) said it
};

struct HistoryPair
{
    SPCHType_1_EventID id;
    History history;
};

// What was said, per speech event id, sorted by id; one entry per speech collection.
class EventHistory : public UTL::FixedVector<HistoryPair, kSPCH1_EventID_MaxEventID, 4>, public AudioMemBase
{
  public:
    // One empty entry for the SpeechID of every speech collection.
    void Init();
    History *Find(SPCHType_1_EventID id);
    // -1 when id has no entry.
    int GetCount(SPCHType_1_EventID id);
    // 0 when id has no entry.
    Timer GetTime(SPCHType_1_EventID id);
    // Records a saying now; speakers above 9 are counted but not recorded. Null when id has no entry.
    History *Touch(SPCHType_1_EventID id, unsigned short speaker);
    void Reset();

  private:
    // At its place by id, after equal ids; false when the history is full.
    bool Insert(const HistoryPair &pair);
};

struct SpeechEventPair
{
    uint32_t hash; // collection key of the event's speech collection
    SPCHType_1_EventID id;
};

// Speech collection keys by event id, sorted by id.
class SpeechHashIDMap : public UTL::FixedVector<SpeechEventPair, kSPCH1_EventID_MaxEventID, 4>, public AudioMemBase
{
  public:
    // At its place by id, after equal ids; false when the map is full.
    bool Add(unsigned hash, SPCHType_1_EventID id);
    // The id of the first pair with hash; kSPCH1_EventID_MaxEventID when none.
    SPCHType_1_EventID GetID(unsigned hash) const;
    // 0 when id has no pair.
    unsigned GetHash(SPCHType_1_EventID id) const;
};

struct copPair
{
    HSIMABLE__ *hsimable;
    JVXCop *cop;
};

// The cop voices by simulation handle, sorted by handle as an unsigned number.
class copMap : public UTL::FastVector<copPair, 16>, public AudioMemBase
{
  public:
    // After every pair whose handle is not greater.
    void Add(HSIMABLE__ *h, JVXCop *cop);
    // Removes the first pair with h and returns its cop; null (nothing removed) when absent.
    JVXCop *Remove(HSIMABLE__ *h);
    // The first pair with from takes handle to.
    void ModifyHandle(HSIMABLE__ *from, HSIMABLE__ *to);
    JVXCop *Find(HSIMABLE__ *h) const;
};

// The cop voices in a pursuit formation; the sound AI keeps it, the voices belong to its actor map.
class copList : public UTL::FastVector<JVXCop *, 16>, public AudioMemBase
{
};

// A growable list of speaker ids or call-sign bits.
class VoiceList : public UTL::FastVector<int, 16>, public AudioMemBase
{
  public:
    // For each index in order, swaps its element with one drawn by bRandom.
    void Shuffle();
};

// What the sound AI still has to deal: the free car speaker ids and, per battalion, the call signs
// (Type_speaker_call_sign_id bits) not yet given out.
struct VoiceUsage
{
    VoiceList voices;
    VoiceList cs_Rhino;
    VoiceList cs_SuperPursuit;
    VoiceList cs_City;
    VoiceList cs_Coastal;
    VoiceList cs_Rosewood;
    VoiceList cs_Alpine;
};

// One speech queue; it owns the events it holds.
class SchedSpchEvents : public UTL::FastVector<ScheduledSpeechEvent *, 16>, public AudioMemBase
{
};
class SampleReqList : public UTL::FastVector<SPCHSampleRequest, 16>, public AudioMemBase
{
};
class SpeechSampleVec : public UTL::FastVector<SpeechSampleData *, 16>, public AudioMemBase
{
};
class SPCHEventList : public std::list<SPCHType_1_EventID, FastMemAllocator<SPCHType_1_EventID>>, public AudioMemBase
{
};
} // namespace Speech
