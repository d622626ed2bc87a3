#pragma once
// Speech::Manager: the static speech manager (no instances). Voices and scripted speech schedule
// speech events here; the manager keeps them in four queues (it owns every queued event),
// validates them against their "speech" attributes and the game state, hands them to the speech
// library, which chooses a sentence and asks for its samples, and lets the cop speech module play
// them. Said lines go into its histories and are reported on the port "Gameplay". The scheduled
// events live in the speech cache's slot pool. Main thread only; the speech library calls its
// hooks synchronously from inside the manager's own library calls.
#include "main/timer.h"
#include "sound/spch.h"
#include "speech/speech_cache.h"
#include "speech/speech_types.h"

#include <cstdint>

class IPursuit;
class SFX_Base;
class JVXCharacter;
struct CLUMP_IDX_FILEtag;
struct SPEECH_BANK;
namespace Plexo
{
struct InterfaceId;
class FunctionHandle;
} // namespace Plexo

// The track streamer's loading backlog (s) at and above which speech sample loads wait.
extern float TRACKSTREAMER_BACKLOG_THRESH;

namespace Speech
{
class Module;
class GameSpeech;

enum SPEECH_MODE : int32_t
{
    SPEECH_NONE_MODE = 0,
    SPEECH_GAME_MODE = 1,
    SPEECH_FRONTEND_MODE = 2,
    SPEECH_SPLITSCREEN_MODE = 3,
};

enum SpeechModuleIndex
{
    NISSFX_MODULE = 0,
    COPSPEECH_MODULE = 1,
};

// The four queues of mEvents.
enum SchedSpeechEventTypes
{
    kRequests = 0,   // new events and events waiting to be validated again
    kFiltered = 1,   // accepted by the first validation, handed to the library this frame
    kPlayback = 2,   // handed to the library, waiting for the cop speech module
    kInterrupts = 3, // interrupts that passed every check
    MAX_SPCHEVT_TYPES = 4,
};

// What a validation decides.
enum SpeechValRtnType : int32_t
{
    kKeepEvt = 0,
    kIntEvt = 1,
    kDitchEvt = 2,
    kEvtNotFound = 3,
    kDeferEvt = 4,
};

// The check bits of PostValidate.
enum SpeechCheckBits : unsigned
{
    kCheckExpiry = 0x001,
    kCheckMaxPlayback = 0x002,
    kCheckDeadAir = 0x004,
    kCheckInterval = 0x008,
    kCheckCulling = 0x010,
    kCheckDepFollow = 0x020,
    kCheckOnScreen = 0x040,
    kCheckLOS = 0x080,
    kCheckHeat = 0x100,
    kCheckSpeed = 0x200,
    kCheckAll = 0xFFFFFFFF,
};

class Manager
{
  public:
    // Lifecycle, from the sound manager.
    static void Init(SPEECH_MODE mode);
    // Second stage, from each module once its data files are in.
    static void Init2();
    static void Destroy();
    static void Update(float dt);

    // Queues a speech event with its payload struct T.
    template <typename T>
    static void ScheduleSpeech(T &data, const Plexo::InterfaceId &iid, Plexo::FunctionHandle &fh, JVXCharacter *actor)
    {
        ScheduleSpeechPartII(static_cast<unsigned>(sizeof(T)), &data, iid, fh, actor);
    }
    // The new event, or null when refused (inaudible, pool full, duplicate, repeat refused).
    static ScheduledSpeechEvent *ScheduleSpeechPartII(unsigned size, void *data, const Plexo::InterfaceId &iid,
                                                      Plexo::FunctionHandle &fh, JVXCharacter *actor);
    // Sees every speech request as it arrives, before it is judged; for speech logs and tools.
    using ScheduleTap = void (*)(unsigned size, const void *data, const Plexo::InterfaceId &iid, JVXCharacter *actor);
    static inline ScheduleTap mScheduleTap = nullptr;
    static void ClearPlayback();
    static bool RecallSpeechEvent(SPCHType_1_EventID id);
    // queue is a SchedSpeechEventTypes, or MAX_SPCHEVT_TYPES for any queue.
    static bool IsQueued(SPCHType_1_EventID id, int queue);
    // Takes ev out of kPlayback without destroying it.
    static ScheduledSpeechEvent *Expire(ScheduledSpeechEvent *ev);
    static int FlushSpeechForActor(JVXCharacter *actor);
    static bool HasBeenSaid(SPCHType_1_EventID id);
    // Whether a live event (queued, the library's current one or the one on the cop speech
    // stream) still has the sample in one of its slots.
    static bool HoldsSample(const SpeechSampleData *s);
    static void ResetGlobalHistory();

    // Queries.
    static Module *GetSpeechModule(int index) { return index == 0 || index == 1 ? m_SpeechModule[index] : nullptr; }
    static bool IsPlaying(SpeechModuleIndex m);
    static bool IsCopSpeechPlaying(SPCHType_1_EventID id);
    static bool IsCopSpeechBusy();
    // A time stamp: WorldTimer while the module is absent or playing, else its last event's end.
    static Timer GetTimeSinceLastEvent(SpeechModuleIndex m);
    static void AttachSFXOBJ(SpeechModuleIndex m, int type, SFX_Base *obj);
    static bool IsCacheable(SPCHType_1_EventID id);

    // Speech library hooks.
    static int SampleRequestCallback(SPCHType_SampleRequestData *req);
    static int GetTicker();
    static void SpchLibAbort(const char *fmt, ...);
    static int TestSentenceRuleCallback(EventSpec *, int, int, int);
    static void SetSentenceRuleCallback(EventSpec *, int, int, int);
    static int ReparmCallback(int, unsigned *);
    static SPCHType_EventRuleResult EventRuleCallback(EventSpec *);

    // From the cop speech module: finished false once the line counts as said, true at its end.
    static void NotifyEventCompletion(ScheduledSpeechEvent *ev, bool finished);

    // Validation and dispatch.
    static void Deduce();
    static SpeechValRtnType PreValidate(ScheduledSpeechEvent &ev);
    static SpeechValRtnType PostValidate(ScheduledSpeechEvent *ev, unsigned mask);
    static void ServiceFilteredEvents();
    static bool ServiceInterruptEvents();
    // The PLEXO call's result, -5 when no sentence was chosen, -2 when nothing can be played.
    static int IndirectSpeechEvent(ScheduledSpeechEvent *ev, bool chooseOnly);
    static ScheduledSpeechEvent *GetNextEvent();
    // Seconds of enforced silence still due after ev ended, or -1.
    static float IsEventDead(ScheduledSpeechEvent *ev);

    // Banks of the modules' clump indexes (defined with the modules).
    static int LoadSpeechBank(CLUMP_IDX_FILEtag *idx, int &type, int &index, SPEECH_BANK *out);
    static void AddHeaders(char **block, SPEECH_BANK *banks, int n, Module *module);

    static inline Module *m_SpeechModule[2] = {};
    static inline SPEECH_MODE m_speechMode = SPEECH_NONE_MODE;
    static inline int m_numberSpeechBanks = 0;
    static inline int m_SPEECH_initted = 0;
    static inline char *m_SPEECH_bankPtrMem = nullptr;
    // Every sample request is refused while set; never set by the game.
    static inline int m_speechDisable = 0;
    static inline int m_gameSpeechInitted = 0;
    static inline int m_NISAudioInitted = 0;
    static inline float m_clock_in_ms = 0.0f;
    static inline float m_timestep = 0.0f; // s
    static inline float m_deadair = 0.0f;  // s since the cop speech stream last finished an event
    static inline ScheduledSpeechEvent *mCurrentEvent = nullptr;
    static inline int16_t m_frameindex = 0;
    static inline float mProbPlayback = 1.0f;
    static inline uint16_t mLastSpeakerID = 0;
    static SchedSpchEvents mEvents[MAX_SPCHEVT_TYPES];
    static SPCHEventList mEvtHistory;
    static SpeechHashIDMap mHashMap;
    static EventHistory mGlobalHistory;
    static SampleReqList mSampleRequests;

  private:
    static void PopulateHashMap();
    static void CalcProbPlayback();
};

// Destroys ev and answers true when it is an interrupt out of its initial delay.
bool InteruptedAndNotDelayed(ScheduledSpeechEvent *ev);

// Seconds of world time since t.
float SecondsSince(const Timer &t);
// One line or the other: a fair draw of the simulation's generator.
bool Coin();
// The pursuit is there and cooling down.
bool InCoolDown(const IPursuit *pursuit);
// No cop speech is playing or due to play.
bool CopSpeechIdle();
// The cop speech module, or null.
GameSpeech *CopSpeech();
} // namespace Speech
