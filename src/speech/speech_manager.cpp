/*
 * Queues spoken lines requested by gameplay and connects them to the sentence library and to two
 * modules, cop speech and cut-scene sound effects. Init sets up the library and creates the
 * modules, then Init2 is tried until their files have arrived and the banks can load.
 * ScheduleSpeechPartII filters a request and puts it in a queue, the library asks for samples
 * through SampleRequestCallback, and Update releases sample requests that had to wait for the
 * disc. NotifyEventCompletion feeds the histories that later decide whether a line may repeat. The
 * state is static and shared, and events are raw pointers that must leave their queue when they
 * are deleted.
 */
#include "speech/speech_manager.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "audio/audio_memory.h"
#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/snd_stream_manager.h"
#include "audio/sound_control.h"
#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "police/ipursuit.h"
#include "sound/plexo.h"
#include "speech/jvx_character.h"
#include "speech/sed_nissfx.h"
#include "speech/sound_ai.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_module.h"
#include "track/track_streamer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <new>

// Loading backlog at or above this value marks the current event BW_DEFERRED in
// SampleRequestCallback; once the backlog is below it, Update clears the mark and lets the waiting
// samples go.
float TRACKSTREAMER_BACKLOG_THRESH = 1.0f;

namespace Speech
{
// The queues own their events through raw pointers. Whoever erases an entry must delete it or pass
// it on, as Expire does.
SchedSpchEvents Manager::mEvents[MAX_SPCHEVT_TYPES];
// Newest first and cut to kMaxEvtHistory entries, so it answers "said recently", while
// mGlobalHistory keeps the counts used for the repeat draw.
SPCHEventList Manager::mEvtHistory;
// Maps the key of a speech collection to its event ID and back. It is filled once and survives
// Destroy.
SpeechHashIDMap Manager::mHashMap;
EventHistory Manager::mGlobalHistory;
// Samples that still have to be loaded. Each entry points back to its owner event, so no entry may
// outlive that event.
SampleReqList Manager::mSampleRequests;

namespace
{
// Bumped from its first seed on every later Init, so that each session varies its sentences.
unsigned int gSpeechSeed = 0;
// The last message of the speech library's abort hook; it is kept, never printed.
char gSpchLibAbortText[512];
constexpr unsigned kMaxEvtHistory = 10;

uint32_t TickerVec()
{
    return static_cast<uint32_t>(Manager::GetTicker());
}

void DeliverOnGameplay(Vexil::Message &&message)
{
    message.SetPort(UCrc32("Gameplay"));
    message.Deliver();
}

bool CanBeHeard()
{
    // The pointer tests must stay in this order, since the volume is read through both of them.
    return IsSpeechEnabled != 0 && Manager::m_speechMode != SPEECH_SPLITSCREEN_MODE && g_pJVXSound != nullptr &&
           g_pJVXSound->m_pCurAudioSettings != nullptr && g_pJVXSound->m_pCurAudioSettings->SpeechVol != 0.0f;
}

// A line said before may be scheduled again only with the repeat probability. The draw comes from
// the sound's own generator: the simulation's generator must replay the same way with or without
// speech.
bool CanPlayback(const Attrib::Gen::speech &att)
{
    // A line with no count in the history passes without a draw.
    if (Manager::mGlobalHistory.GetCount(static_cast<SPCHType_1_EventID>(att.SpeechID())) == 0)
        return true;
    const int r = JVXSound::Random(65536);
    // With mProbPlayback at 0.25, a draw of 16384 gives exactly 0.25 and passes, while 16385
    // fails. Because equality passes, a draw of 0 is accepted even at probability 0.
    return Manager::mProbPlayback >= static_cast<float>(r) / 65536.0f;
}

// The first queued event with this id, in queue order; null when none.
ScheduledSpeechEvent *FindQueued(SPCHType_1_EventID id)
{
    for (SchedSpchEvents &queue : Manager::mEvents)
        for (ScheduledSpeechEvent *ev : queue)
            if (ev->ID == id)
                return ev;
    return nullptr;
}

// A queued duplicate keeps its place; another actor (or a renewed actorless line) takes it over.
void TakeOver(ScheduledSpeechEvent &queued, unsigned size, const void *data, JVXCharacter *actor)
{
    // With actor A queued, a call for B takes over, but a second call for A or one without an
    // actor changes nothing. With no actor queued, only another actorless call renews the line.
    const bool takeOver = actor != nullptr ? queued.actor != nullptr && queued.actor != actor : queued.actor == nullptr;
    if (!takeOver)
        return;
    queued.actor = actor;
    queued.entry_time = WorldTimer;
    // Relies on the caller having checked size against kMaxSpeechPayload, because the queued event
    // keeps the slot it was given when first scheduled. Its priority and flags stay as they were.
    if (size != 0)
        memcpy(queued.GetData(nullptr), data, size);
}

void RecallListed(const Attrib::Gen::speech &att)
{
    // Lines that the new one makes obsolete are deleted from every queue. This runs before the new
    // event is queued, so a line that lists itself does not remove its own new event.
    for (unsigned int i = 0; i < att.Num_RecallList(); ++i)
    {
        const auto id = static_cast<SPCHType_1_EventID>(Attrib::Gen::speech(att.RecallList(i)).SpeechID());
        if (Manager::IsQueued(id, MAX_SPCHEVT_TYPES))
            Manager::RecallSpeechEvent(id);
    }
}

void InitNISSFXModule()
{
    if (!IsNISAudioEnabled)
        return;
    SED_NISSFX *nis = new ("AUD:NISSFXModule") SED_NISSFX;
    Manager::m_SpeechModule[NISSFX_MODULE] = nis;
    if (nis != nullptr)
        nis->Init(NISSFX_CHANNEL);
}

void InitGameModules()
{
    // Cleared so that Init2 hands the data of the new modules to the library again.
    Manager::m_gameSpeechInitted = 0;
    Manager::m_NISAudioInitted = 0;
    if (IsSpeechEnabled)
    {
        GameSpeech *cop = new ("AUD:GameSpeech") GameSpeech;
        Manager::m_SpeechModule[COPSPEECH_MODULE] = cop;
        if (cop != nullptr)
            cop->Init(GAME_CHANNEL);
    }
    InitNISSFXModule();
}

// Hands a loaded cop speech module's data to the library once; false while its files are out.
bool HandOverCopSpeech()
{
    Module *cop = Manager::m_SpeechModule[COPSPEECH_MODULE];
    // True means that nothing is left to wait for, which includes speech being switched off or the
    // module not existing.
    if (!IsSpeechEnabled || cop == nullptr)
        return true;
    // Init2 may come through here several times while the other module is still loading; this flag
    // keeps the banks from being counted and the event data from being added twice.
    if (Manager::m_gameSpeechInitted)
        return true;
    if (!cop->IsDataLoaded())
        return false;
    Manager::m_numberSpeechBanks += cop->GetNumBanks();
    Plexo::System::Subscribe(cop->GetPLXptr(), cop->GetPLXSize());
    SetSpeechHandles();
    SPCH_AddEventDB(cop->GetEventDat(), static_cast<unsigned>(cop->GetChannel()), cop->GetEventDatSize());
    Manager::m_gameSpeechInitted = 1;
    return true;
}

// The same for the cut-scene sound-effect module; a module whose reads are over without its data
// is never handed over and holds nothing back.
bool HandOverNISSFX()
{
    SED_NISSFX *nis = NISSFX();
    if (!IsNISAudioEnabled || nis == nullptr || Manager::m_NISAudioInitted)
        return true;
    // Still loading gives false and makes Init2 wait. Loading over without data gives true, but
    // m_NISAudioInitted stays 0, and Init2 then skips LoadBanks for this module.
    if (!nis->IsDataLoaded())
        return !nis->IsLoading();
    Manager::m_numberSpeechBanks += nis->GetNumBanks();
    Plexo::System::Subscribe(nis->GetPLXptr(), nis->GetPLXSize());
    SetNISSFXHandles();
    SPCH_AddEventDB(nis->GetEventDat(), static_cast<unsigned>(nis->GetChannel()), nis->GetEventDatSize());
    Manager::m_NISAudioInitted = 1;
    return true;
}

void DestroyQueue(SchedSpchEvents &queue)
{
    // Destroying an event edits mSampleRequests, never a queue, so the walk stays valid.
    for (ScheduledSpeechEvent *ev : queue)
        delete ev;
    queue.clear();
}
} // namespace

float SecondsSince(const Timer &t)
{
    // One second is 4000 packed units, so a difference of 8000 gives 2.0.
    return static_cast<float>((WorldTimer - t).GetPackedTime()) * 0.00025f;
}

bool Coin()
{
    return bRandom(1.0f) > 0.5f;
}

bool InCoolDown(const IPursuit *pursuit)
{
    return pursuit != nullptr && pursuit->GetPursuitStatus() == PS_COOL_DOWN;
}

bool CopSpeechIdle()
{
    return !Manager::IsCopSpeechBusy();
}

GameSpeech *CopSpeech()
{
    // The cast holds because InitGameModules puts nothing but a GameSpeech in this slot. The
    // result is null when speech is off, in split screen and after Destroy, so callers test it.
    return static_cast<GameSpeech *>(Manager::GetSpeechModule(COPSPEECH_MODULE));
}

// ---------------------------------------------------------------- lifecycle

void Manager::Init(SPEECH_MODE mode)
{
    if (!IsSoundEnabled)
        return;
    // This drops only the pointers. Deleting leftover events is the work of ClearPlayback, which
    // Destroy calls.
    mEvtHistory.clear();
    for (SchedSpchEvents &queue : mEvents)
        queue.clear();
    mGlobalHistory.clear();
    mSampleRequests.reserve(20);
    mSampleRequests.clear();
    m_numberSpeechBanks = 0;
    m_speechMode = mode;

    const int dataRate = SPCH_GetSampleDataRate(22050, 16, kSPCH_Compression_Parlix);
    // Zero stands for "not drawn yet", so the first Init takes a random seed and later ones count
    // up from it.
    if (gSpeechSeed != 0)
        ++gSpeechSeed;
    else
        gSpeechSeed = static_cast<unsigned int>(JVXSound::Random(-1));
    SPCH_SetMemCallbacks(PLEXOAllocatorMemAlloc, PLEXOAllocatorMemFree);
    // The magnitude of the seed as a signed number, taken without overflow.
    const unsigned seed = static_cast<int>(gSpeechSeed) < 0 ? 0u - gSpeechSeed : gSpeechSeed;
    SPCH_Init(SampleRequestCallback, seed, dataRate);
    SPCHType_ExtVecs *vecs = SPCH_GetExtVecs();
    vecs->spchGetTick = TickerVec;
    vecs->spchAbortMessage = SpchLibAbort;
    SPCH_InitRuleCallbacks(TestSentenceRuleCallback, SetSentenceRuleCallback);
    SPCH_InitEventRuleCallback(EventRuleCallback);
    SPCH_InitReparmCallback(ReparmCallback);

    // Split screen gets the cut-scene effects without cop speech; any other mode creates no module
    // at all.
    if (mode == SPEECH_GAME_MODE)
        InitGameModules();
    else if (mode == SPEECH_SPLITSCREEN_MODE)
    {
        m_gameSpeechInitted = 0;
        m_NISAudioInitted = 0;
        InitNISSFXModule();
    }
    PopulateHashMap();
    mGlobalHistory.Init();
}

void Manager::PopulateHashMap()
{
    // Later sessions keep the map of the first. If the class was not found, the map stays empty
    // and the next Init tries again.
    if (!mHashMap.empty())
        return;
    const Attrib::Class *speechClass = Attrib::Gen::speech::GetClass();
    if (speechClass == nullptr)
        return;
    for (uint32_t key = speechClass->GetFirstCollection(); key != 0; key = speechClass->GetNextCollection(key))
        mHashMap.Add(key, static_cast<SPCHType_1_EventID>(Attrib::Gen::speech(key).SpeechID()));
}

void Manager::Init2()
{
    // Returns early, with m_SPEECH_initted still 0, while a module's files are being read, so it
    // has to be called again until that flag is 1.
    if (!IsSoundEnabled)
        return;
    const bool game = m_speechMode == SPEECH_GAME_MODE;
    if (!game && m_speechMode != SPEECH_SPLITSCREEN_MODE)
        return;
    // Both modules are handed over before either waits for the other.
    const bool copReady = !game || HandOverCopSpeech();
    if (!HandOverNISSFX() || !copReady)
        return;

    // The size depends on the banks of both modules, so it can be computed only after both were
    // handed over: 3 cop banks and 2 effect banks need room for 5 pointers.
    m_SPEECH_bankPtrMem = gAudioMemoryManager.AllocateMemoryChar(SPCH_GetBankPtrMemSize(m_numberSpeechBanks),
                                                                 "AUD:Speech Bank Ptrs", false);
    SPCH_InitBankMem(m_numberSpeechBanks, m_SPEECH_bankPtrMem);
    if (game && IsSpeechEnabled && m_SpeechModule[COPSPEECH_MODULE] != nullptr)
        m_SpeechModule[COPSPEECH_MODULE]->LoadBanks();
    if (IsNISAudioEnabled && m_NISAudioInitted && m_SpeechModule[NISSFX_MODULE] != nullptr)
        m_SpeechModule[NISSFX_MODULE]->LoadBanks();
    m_SPEECH_initted = 1;
}

void Manager::Destroy()
{
    // The cop speech module goes first.
    for (int index : {COPSPEECH_MODULE, NISSFX_MODULE})
    {
        // Each slot is set to null right after its delete, so code that looks up a module during
        // the rest of the teardown finds none instead of a dangling pointer.
        delete m_SpeechModule[index];
        m_SpeechModule[index] = nullptr;
    }
    gAudioMemoryManager.FreeMemory(m_SPEECH_bankPtrMem);
    m_SPEECH_bankPtrMem = nullptr;
    ClearPlayback();
    mEvtHistory.clear();
    mGlobalHistory.clear();
    mSampleRequests.clear();
    m_SPEECH_initted = 0;
    // With these flags back at 0, the next session's modules are handed over afresh.
    m_gameSpeechInitted = 0;
    m_NISAudioInitted = 0;
}

void Manager::CalcProbPlayback()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    // The longer the pursuit, the rarer the repeats: full probability before x, none after y, and
    // a straight line between. With x = 60, y = 180 and a duration of 90, the result is 1 - 30 /
    // 120 = 0.75. Without a SoundAI the last value stays.
    const float d = ai->mPursuitDuration;
    const float x = ai->mTune.SpeechDropoffRamp().x;
    const float y = ai->mTune.SpeechDropoffRamp().y;
    if (d < x)
        mProbPlayback = 1.0f;
    else if (d > y)
        mProbPlayback = 0.0f;
    else
        mProbPlayback = 1.0f - (d - x) / (y - x);
}

void Manager::Update(float dt)
{
    m_timestep = dt;
    m_frameindex = 0;
    if (m_speechMode == SPEECH_GAME_MODE || m_speechMode == SPEECH_SPLITSCREEN_MODE)
    {
        if (Module *nis = m_SpeechModule[NISSFX_MODULE]; nis != nullptr && IsNISAudioEnabled)
            nis->Update();
    }
    if (m_speechMode != SPEECH_GAME_MODE)
        return;
    Module *cop = m_SpeechModule[COPSPEECH_MODULE];
    if (cop == nullptr || !IsSpeechEnabled)
        return;
    // Seconds of silence from cop speech. While a line plays, GetTimeSinceLastEvent returns the
    // current time, so this is 0; a pause counts as a very long silence.
    m_deadair = g_JVXIsPaused() ? 65535.0f : SecondsSince(GetTimeSinceLastEvent(COPSPEECH_MODULE));
    CalcProbPlayback();
    // The marks are cleared on all queued events before the module is called, because the disc has
    // room again for the samples that were held back.
    if (!mSampleRequests.empty() && TheTrackStreamer.GetLoadingBacklog() < TRACKSTREAMER_BACKLOG_THRESH)
    {
        for (SchedSpchEvents &queue : mEvents)
            for (ScheduledSpeechEvent *ev : queue)
                ev->flags &= static_cast<uint16_t>(~BW_DEFERRED);
        cop->SampleRequestCallback(nullptr);
    }
    cop->Update();
}

// ---------------------------------------------------------------- scheduling

ScheduledSpeechEvent *Manager::ScheduleSpeechPartII(unsigned size, void *data, const Plexo::InterfaceId &iid,
                                                    Plexo::FunctionHandle &fh, JVXCharacter *actor)
{
    // The tap sees every call, including those that are turned down or merged below.
    if (mScheduleTap != nullptr)
        mScheduleTap(size, data, iid, actor);
    // The lower-cased interface name is the key both to the event ID and to the line's attributes.
    const uint32_t key = Attrib::StringToLowerCaseKey(iid.pString);
    const SPCHType_1_EventID id = mHashMap.GetID(key);
    if (!CanBeHeard())
    {
        // A call nobody can hear still ends, so that its script goes on.
        if (id == kSPCH1_EventID_CellCall)
        {
            DeliverOnGameplay(MNotifyCellCallStarted());
            DeliverOnGameplay(MNotifyCellCallComplete());
        }
        return nullptr;
    }
    SlotPool *pool = gSpeechCache.GetEventPool();
    if (pool == nullptr || pool->IsFull())
        return nullptr;
    // The payload shares the event's slot; a larger one would run past it.
    if (size > kMaxSpeechPayload)
        return nullptr;
    const Attrib::Gen::speech att(Attrib::FindCollectionWithDefault(Attrib::Gen::speech::ClassKey(), key));
    // At most one event per ID is queued through here. The pool test comes first, so a full pool
    // turns the call down before a duplicate can be taken over.
    if (ScheduledSpeechEvent *queued = FindQueued(id))
    {
        TakeOver(*queued, size, data, actor);
        // Null here means that the queued event stands for this call, not that the line is lost.
        // Callers can't read null as "will not be said".
        return nullptr;
    }
    // Lines marked DoNotDropout skip the repeat draw and are queued however often they were said.
    if (!att.DoNotDropout() && !CanPlayback(att))
        return nullptr;
    RecallListed(att);

    ScheduledSpeechEvent *ev = new (size) ScheduledSpeechEvent;
    if (ev == nullptr)
        return nullptr;
    // The addresses of the caller's objects are kept, so iid and fh must live as long as the
    // event. The payload is copied below and may be gone after this call.
    ev->iid = &iid;
    ev->fh = &fh;
    ev->actor = actor;
    ev->ID = id;
    ev->priority = static_cast<uint8_t>(att.priority() & 0xFF);
    // An interrupting line with priority 20 gets 120. The sum is held in 8 bits, so the priority
    // in the data must not exceed 155 for such lines.
    if (att.interrupt())
        ev->priority = static_cast<uint8_t>(ev->priority + 100);
    if (att.InitDelay() > 0.0f)
        ev->flags |= DELAYED;
    mEvents[kRequests].push_back(ev);
    if (size != 0)
        memcpy(ev->GetData(nullptr), data, size);
    return ev;
}

// Empties every queue, not just the playback one, and deletes the events in them.
void Manager::ClearPlayback()
{
    for (SchedSpchEvents &queue : mEvents)
        DestroyQueue(queue);
    mSampleRequests.clear();
}

bool Manager::RecallSpeechEvent(SPCHType_1_EventID id)
{
    bool found = false;
    for (SchedSpchEvents &queue : mEvents)
        for (auto it = queue.begin(); it != queue.end();)
        {
            if ((*it)->ID != id)
            {
                ++it;
                continue;
            }
            // The pointer is saved before erase makes the iterator invalid, and the event leaves
            // its queue before it is deleted, so no queue holds a dead pointer.
            ScheduledSpeechEvent *ev = *it;
            it = queue.erase(it);
            delete ev;
            found = true;
        }
    return found;
}

bool Manager::IsQueued(SPCHType_1_EventID id, int queue)
{
    // MAX_SPCHEVT_TYPES as the queue number means "search them all". Any other number outside the
    // range gives false.
    const int first = queue == MAX_SPCHEVT_TYPES ? 0 : queue;
    const int last = queue == MAX_SPCHEVT_TYPES ? MAX_SPCHEVT_TYPES - 1 : queue;
    if (first < 0 || last >= MAX_SPCHEVT_TYPES)
        return false;
    for (int q = first; q <= last; ++q)
        for (const ScheduledSpeechEvent *ev : mEvents[q])
            if (ev->ID == id)
                return true;
    return false;
}

ScheduledSpeechEvent *Manager::Expire(ScheduledSpeechEvent *ev)
{
    if (ev == nullptr)
        return nullptr;
    SchedSpchEvents &playback = mEvents[kPlayback];
    auto it = std::find(playback.begin(), playback.end(), ev);
    if (it != playback.end())
        playback.erase(it);
    // The event is returned undeleted, and is the caller's to handle from here on. It comes back
    // even if it wasn't in the playback queue.
    return ev;
}

int Manager::FlushSpeechForActor(JVXCharacter *actor)
{
    // Events hold their actor as a raw pointer, so this must run before the actor goes away. The
    // events themselves stay queued and go on without an actor.
    if (actor == nullptr)
        return 0;
    int changed = 0;
    for (SchedSpchEvents &queue : mEvents)
        for (ScheduledSpeechEvent *ev : queue)
            if (ev->actor == actor)
            {
                ev->actor = nullptr;
                ++changed;
            }
    // The current events may no longer be in a queue, so they are checked separately. They don't
    // add to the returned count.
    if (mCurrentEvent != nullptr && mCurrentEvent->actor == actor)
        mCurrentEvent->actor = nullptr;
    if (GameSpeech *cop = CopSpeech();
        cop != nullptr && cop->m_currEvent != nullptr && cop->m_currEvent->actor == actor)
        cop->m_currEvent->actor = nullptr;
    return changed;
}

bool Manager::HoldsSample(const SpeechSampleData *s)
{
    if (s == nullptr)
        return false;
    auto holds = [s](const ScheduledSpeechEvent *ev)
    {
        return ev != nullptr &&
               std::find(std::begin(ev->assoc_samples), std::end(ev->assoc_samples), s) != std::end(ev->assoc_samples);
    };
    for (const SchedSpchEvents &queue : mEvents)
        if (std::any_of(queue.begin(), queue.end(), holds))
            return true;
    const GameSpeech *cop = CopSpeech();
    // An event being built or spoken can hold a sample while it is in no queue, so both current
    // events count as holders.
    return holds(mCurrentEvent) || (cop != nullptr && holds(cop->m_currEvent));
}

bool Manager::HasBeenSaid(SPCHType_1_EventID id)
{
    // Looks at the last ten entries only; an older line reads as not said.
    return std::find(mEvtHistory.begin(), mEvtHistory.end(), id) != mEvtHistory.end();
}

void Manager::ResetGlobalHistory()
{
    mGlobalHistory.Reset();
    mEvtHistory.clear();
}

// ---------------------------------------------------------------- queries

bool Manager::IsPlaying(SpeechModuleIndex m)
{
    Module *module = GetSpeechModule(m);
    return module != nullptr && module->m_strm != nullptr && module->m_strm->IsPlaying();
}

bool Manager::IsCopSpeechPlaying(SPCHType_1_EventID id)
{
    const GameSpeech *cop = CopSpeech();
    return cop != nullptr && cop->m_currEvent != nullptr && cop->m_currEvent->ID == id;
}

bool Manager::IsCopSpeechBusy()
{
    Module *cop = GetSpeechModule(COPSPEECH_MODULE);
    // Busy covers the module's own kBusy flag as well as sound still playing. Without a module the
    // answer is false, so CopSpeechIdle is true.
    return cop != nullptr && ((cop->m_flags & Module::kBusy) != 0 || !cop->DonePlaying());
}

Timer Manager::GetTimeSinceLastEvent(SpeechModuleIndex m)
{
    Module *module = GetSpeechModule(m);
    // Despite the name, this is a point in time, not a duration; callers pass it to SecondsSince.
    // The current time stands for "no silence yet", also when there is no module.
    if (module == nullptr || IsPlaying(m))
        return WorldTimer;
    return module->mLastEventTimestamp;
}

void Manager::AttachSFXOBJ(SpeechModuleIndex m, int type, SFX_Base *obj)
{
    if (Module *module = GetSpeechModule(m))
        module->AttachSFXOBJ(obj, static_cast<eSFXOBJ_MAIN_TYPES>(type));
}

bool Manager::IsCacheable(SPCHType_1_EventID id)
{
    const uint32_t key = mHashMap.GetHash(id);
    // Key 0 means that the map has no collection for this ID, which counts as not cacheable.
    if (key == 0)
        return false;
    const Attrib::Gen::speech att(key);
    return att.IsValid() && att.cache_OnCreate() != 0;
}

// ---------------------------------------------------------------- speech library hooks

int Manager::SampleRequestCallback(SPCHType_SampleRequestData *req)
{
    if (m_speechDisable || req == nullptr)
        return 0;
    if (req->channel == GAME_CHANNEL)
    {
        GameSpeech *cop = CopSpeech();
        ScheduledSpeechEvent *ev = mCurrentEvent;
        // The request doesn't name the event it is for, so mCurrentEvent must be set while the
        // library builds a sentence. Otherwise the sample is dropped here.
        if (cop == nullptr || ev == nullptr)
            return 0;
        if (TheTrackStreamer.GetLoadingBacklog() >= TRACKSTREAMER_BACKLOG_THRESH)
            ev->flags |= BW_DEFERRED;
        // Three ways to a sample: take it from the cache, queue a load if the line is cacheable
        // but not there yet, or fetch it uncached.
        if (gSpeechCache.IsCached(req, false))
        {
            if (SpeechSampleData *sample = gSpeechCache.GetSample(cop, req))
                ev->AddSample(sample, 255);
        }
        else if (IsCacheable(static_cast<SPCHType_1_EventID>(req->eventSpec.eventID)))
        {
            SPCHSampleRequest request;
            // The request is copied as a value, because it is worked on after this callback has
            // returned.
            request.data = *req;
            request.owner = ev;
            // Position of the sample counted from the bank's own offset: a bank at 40000 and a
            // sample at 1200 in it give 41200.
            request.offset = static_cast<uint32_t>(cop->GetBankOffset(req->bankNum) + req->sampleOffset);
            // The place in the event is reserved now, so that the sample can be filled in later at
            // its own position in the sentence.
            request.sample_index = ev->ReserveSample();
            mSampleRequests.push_back(request);
        }
        else if (SpeechSampleData *sample = gSpeechCache.GetUncached(cop, req))
            ev->AddSample(sample, 255);
    }
    else if (req->channel == NISSFX_CHANNEL)
    {
        if (Module *nis = m_SpeechModule[NISSFX_MODULE])
            return nis->SampleRequestCallback(req);
    }
    return 0;
}

int Manager::GetTicker()
{
    // Counts 60 frames to the second: 600 frames give about 10000 ms. The library reads its clock
    // through this by way of TickerVec.
    m_clock_in_ms = static_cast<float>(RealTimeFrames) * 0.016666668f * 1000.0f;
    return TruncateToInt(m_clock_in_ms);
}

void Manager::SpchLibAbort(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // Longer text is cut to fit the buffer with its terminator, and each message overwrites the
    // last.
    vsnprintf(gSpchLibAbortText, sizeof(gSpchLibAbortText), fmt, args);
    va_end(args);
}

int Manager::TestSentenceRuleCallback(EventSpec *, int, int, int)
{
    // This and the next three hooks give fixed answers, so the game adds no rules of its own to
    // the library's choice of sentences.
    return 0;
}

void Manager::SetSentenceRuleCallback(EventSpec *, int, int, int) {}

int Manager::ReparmCallback(int, unsigned *)
{
    return 0;
}

SPCHType_EventRuleResult Manager::EventRuleCallback(EventSpec *)
{
    return kSPCH_EventRule_OK;
}

// ---------------------------------------------------------------- completion

void Manager::NotifyEventCompletion(ScheduledSpeechEvent *ev, bool finished)
{
    if (ev == nullptr)
        return;
    // Speaker 0 stands for an event without an actor, which is also what FlushSpeechForActor
    // leaves behind. IDs 0 and 1 never replace mLastSpeakerID.
    const uint16_t speaker = ev->actor != nullptr ? static_cast<uint16_t>(ev->actor->GetSpeakerID() & 0xFFFF) : 0;
    if (speaker > 1)
        mLastSpeakerID = speaker;
    if (!finished)
    {
        // The histories are written by the call with finished false, and it sends no message.
        // Without it, CanPlayback and HasBeenSaid would not know about the line.
        mGlobalHistory.Touch(ev->ID, speaker);
        mEvtHistory.push_front(ev->ID);
        if (mEvtHistory.size() > kMaxEvtHistory)
            mEvtHistory.pop_back();
        return;
    }
    // The message is built from the event itself, so ev must still be alive when this is called.
    DeliverOnGameplay(MNotifySpeechStatus(ev));
    // The same closing message that ScheduleSpeechPartII sends at once for a call that can't be
    // heard, so a script waiting for the end gets it either way.
    if (ev->ID == kSPCH1_EventID_CellCall)
        DeliverOnGameplay(MNotifyCellCallComplete());
}
} // namespace Speech
