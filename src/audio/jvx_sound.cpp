/*
 * Runs the game's sound behind one JVXSound object. InitializeDriver starts the sound driver and
 * builds the mixer and a table of state managers; InitializeSoundBootLoad then loads attributes
 * and registers the sound classes. Update drives each frame: loads and cameras, then the managers'
 * parameters, the mix map and the managers' processing, with global flags that can skip a frame or
 * turn it into a race restart. The mixer finds sound objects through static callbacks that decode
 * an identifier into manager, instance and object. Other methods attach cars and helicopters and
 * route menu sounds and NIS streams.
 */
#include "audio/jvx_sound.h"

#include "attrib/attrib_key.h"
#include "attrib/refspec.h"
#include "audio/audio_settings.h"
#include "audio/mix_master.h"
#include "audio/snd_camera.h"
#include "audio/sorq_manager.h"
#include "audio/sound_control.h"
#include "audio/sound_framework.h"
#include "audio/sound_players.h"
#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "gameplay/gmessages.h"
#include "sfx/sfx_registry.h"
#include "sfx/sfxctl.h"
#include "sim/sim.h"
#include "sound/snd_sys.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "ui/language.h"

#include <cstdio>

// The mixer's static callbacks have no object of their own and reach it through this pointer,
// testing for null.
JVXSound *g_pJVXSound = nullptr;
int GameFlowSndState[NUM_GAMEFLOW_SND_STATES] = {};

bool DisableSoundUpdate = false;
bool gb_DORESTART_RACE = false;
bool gb_Is321 = false;
bool bIsAnFEToIngameTransition = false;
bool bHasStartNewGameOccured = false;
bool bIsMapInQueuedFileLoad = false;
int gnHasStartLoadFEBeenProcessed = 0;
bool gbHasStartNewGamePlayBeenProcessed = false;
bool gIsPauseForPause = false;
bool bHasDataLoadOccured = false;
// Both Random overloads draw on this one seed, so a call to either shifts the other's sequence.
unsigned int SoundRandomSeed = 0;
float g_SliderValue = -1.0f;

namespace
{
struct ManagerEntry
{
    CSTATEMGR_Base *(*make)();
};

template <typename T>
CSTATEMGR_Base *MakeManager(const char *label)
{
    return new (label) T;
}

constexpr unsigned int kKindMask = 0xE0000000u;
constexpr unsigned int kKindSoundObject = 0x40000000u;
constexpr unsigned int kKindController = 0x60000000u;
} // namespace

JVXSound::JVXSound() = default;

JVXSound::~JVXSound()
{
    gSpeechCache.Dump();
    delete mAttributes;
    delete mLocalAttr;
    mAttributes = mLocalAttr = nullptr;
    delete m_pCmnSnd;
    delete m_pFESnd;
    delete m_pJVXSND8Wrapper;
    m_pCmnSnd = nullptr;
    m_pFESnd = nullptr;
    m_pJVXSND8Wrapper = nullptr;
    delete g_pNISRevMgr;
    // The pointer may name another object by now, so it is cleared only while it names this one.
    if (g_pJVXSound == this)
        g_pJVXSound = nullptr;
}

void JVXSound::InitializeDriver()
{
    if (!IsSoundEnabled)
        return;
    m_pJVXSND8Wrapper = new ("JVXSND8Wrapper") JVXSND8Wrapper;
    // Sound that cannot start stays off until the program ends.
    if (m_pJVXSND8Wrapper == nullptr || !m_pJVXSND8Wrapper->Initialize())
    {
        IsSoundEnabled = 0;
        return;
    }
    gSORQMgr.InitSPUram();
    m_pKRZMixMaster = new ("KRZMixMaster") KRZMixMaster;
    m_pSTICH_Playback = new ("STICH_PlayBack") cSTICH_PlayBack;
    new ("NISRevMan") NIS_RevManager; // registers itself as g_pNISRevMgr
    for (CSTATEMGR_Base *&slot : m_pStateMgr)
        slot = nullptr;
    // A maker's position is the eMAINMAPSTATES value passed to Initialize and the index of later
    // lookups, so it must not move without the enum. A null entry leaves its slot null, which is
    // why the loops over m_pStateMgr test each one.
    CSTATEMGR_Base *(*const makers[kNumStateMgrs])() = {
        [] { return MakeManager<CSTATEMGR_Main>("SND: CSTATEMGR_MAIN"); },
        [] { return MakeManager<CSTATEMGR_Music>("SND: CSTATEMGR_Music"); },
        [] { return MakeManager<CSTATEMGR_PlayerCar>("SND: CSTATEMGR_PlyrCar"); },
        [] { return MakeManager<CSTATEMGR_AICar>("SND: CSTATEMGR_AICar"); },
        [] { return MakeManager<CSTATEMGR_CopCar>("SND: CSTATEMGR_CarState"); },
        [] { return MakeManager<CSTATEMGR_TrafficCar>("SND: CSTATEMGR_TrafficCar"); },
        [] { return MakeManager<CSTATEMGR_Enviro>("SND: CSTATEMGR_ENVIRO"); },
        [] { return MakeManager<CSTATEMGR_Collision>("SND: CSTATEMGR_Collision"); },
        [] { return MakeManager<CSTATEMGR_DriveBy>("SND: CSTATEMGR_DriveBy"); },
        nullptr, // no plane sounds
        nullptr, // no train sounds
        [] { return MakeManager<CSTATEMGR_Helicopter>("SND: CSTATEMGR_Helicopter"); },
        [] { return MakeManager<CSTATEMGR_Truck>("SND: CSTATEMGR_Truck"); },
    };
    for (int i = 0; i < kNumStateMgrs; ++i)
    {
        if (makers[i] == nullptr)
            continue;
        m_pStateMgr[i] = makers[i]();
        if (m_pStateMgr[i] != nullptr)
            m_pStateMgr[i]->Initialize(static_cast<eMAINMAPSTATES>(i));
    }
    if (m_pKRZMixMaster != nullptr)
        m_pKRZMixMaster->AssignSFXCallbacks(GetPointerCallback, SetSFXOutCallback, SetSFXInputCallback,
                                            GetStateRefCount, MixMapReadyCallback);
}

// The result indexes the Locales list that RefreshLocalAttr reads, so the numbers must match that
// list's order. Other languages fall back to entry 0.
int JVXSound::LocaleIndex(int language)
{
    switch (language)
    {
        case eLANGUAGE_FRENCH:
            return 1;
        case eLANGUAGE_GERMAN:
            return 2;
        case eLANGUAGE_ITALIAN:
            return 3;
        case eLANGUAGE_SPANISH:
            return 4;
        case eLANGUAGE_JAPANESE:
            return 5;
        default:
            return 0;
    }
}

void JVXSound::InitializeSoundBootLoad()
{
    if (!IsSoundEnabled)
        return;
    delete mAttributes;
    mAttributes = new Attrib::Gen::audiosystem(Attrib::StringToKey("kestrune"));
    RefreshLocalAttr();
    gSORQMgr.Init();
    gSpeechCache.Init(0x1B000);
    CSTATEMGR_Base::ClearClassLists();
    RegisterStates();
    RegisterSFX();
}

void JVXSound::RefreshLocalAttr()
{
    delete mLocalAttr;
    mLocalAttr = nullptr;
    const unsigned int locale = static_cast<unsigned int>(LocaleIndex(GetCurrentLanguage()));
    // Made even when there is nothing to read, so that mLocalAttr is an object in either case. A
    // locale past the end of the list leaves it at its default.
    mLocalAttr = new Attrib::Gen::audiosystem();
    if (mAttributes == nullptr)
        return;
    Attrib::Attribute locales = mAttributes->Get(Attrib::StringToKey("Locales"));
    if (locale < locales.GetLength())
        mLocalAttr->Change(locales.Get<Attrib::RefSpec>(locale).GetCollection());
}

bool JVXSound::AreResourceLoadsPending()
{
    return gSORQMgr.AreResourceLoadsPending();
}

void JVXSound::Update(float t)
{
    if (!IsSoundEnabled || t < 0.0f)
        return;
    // Each skipped call lowers the count by one, so 3 skips three calls; a negative value skips
    // one and becomes 0. The count runs down even while DisableSoundUpdate is set.
    if (gnHasStartLoadFEBeenProcessed != 0)
    {
        if (--gnHasStartLoadFEBeenProcessed < 0)
            gnHasStartLoadFEBeenProcessed = 0;
        return;
    }
    if (gbHasStartNewGamePlayBeenProcessed)
    {
        gbHasStartNewGamePlayBeenProcessed = false;
        return;
    }
    if (DisableSoundUpdate)
        return;
    // The stream layer's diagnostic tick stamps change nothing and are not kept.
    if (gb_DORESTART_RACE)
    {
        RemoveWorldTestTask();
        JVXCar::g_ShiftInfo = nullptr;
        JVXCar::g_TurboInfo = nullptr;
        // The race's new start has entered the world again since the restart was asked: its
        // states write into the map about to go, so they leave before it and are made anew.
        LeaveWorldForRestart();
        if (m_pKRZMixMaster != nullptr)
            m_pKRZMixMaster->DestroyMap();
        // Comes between the two map calls: the map is sized by the number of states each manager
        // holds, so the new states have to exist before InitMixMap.
        InitializeInGame();
        if (m_pKRZMixMaster != nullptr)
            m_pKRZMixMaster->InitMixMap(0);
        if (Speech::Module *cop = Speech::Manager::GetSpeechModule(Speech::COPSPEECH_MODULE))
            cop->PurgeSpeech();
        if (auto *music = SFXObj_WLMelvix::Get(*this))
        {
            music->RestartRace();
            SetMusicPlayerMixFlag();
        }
        for (int &word : GameFlowSndState)
            word = 0;
        // Cleared so that the restart runs once. The return below skips the rest of this frame,
        // including the driver service.
        gb_DORESTART_RACE = false;
        SetSoundControlState(false, SNDSTATE_PAUSE, "PauseMenu");
        return;
    }
    if (gb_Is321)
    {
        if (g_pNISRevMgr != nullptr)
            g_pNISRevMgr->Start321Reving();
        gb_Is321 = false;
    }
    if (GameFlowSndState[eFE_SMSMessaging] != 0)
        Speech::Manager::Deduce();
    // These run without a ready map, so that pending loads can finish and the camera state is
    // current when ProcessMixMap reads it.
    gSORQMgr.Update();
    SndCamera::UpdateCameras();
    if (m_pJVXSND8Wrapper != nullptr)
        m_pJVXSND8Wrapper->Update();
    if (g_pNISRevMgr != nullptr)
        g_pNISRevMgr->Update(t);
    if (m_pKRZMixMaster != nullptr && m_pKRZMixMaster->m_bMapReady)
    {
        if (m_pSTICH_Playback != nullptr)
            m_pSTICH_Playback->Update(t);
        Speech::Manager::Update(t);
        if (m_pFESnd != nullptr)
            m_pFESnd->Update(nullptr);
        // The static times are set before the managers run. Running time takes the full t, so it
        // goes on during a pause.
        SndBase::m_fDeltaTime = t;
        SndBase::m_fRunningTime += t;
        // A pause gives the managers a step of 0, while the mixer below still gets t and its
        // envelopes run on.
        const float managerTime = g_JVXIsPaused() ? 0.0f : t;
        for (CSTATEMGR_Base *manager : m_pStateMgr)
            if (manager != nullptr)
                manager->UpdateParams(managerTime);
        // The mixer reads the objects' output blocks and fills their input blocks, so it stands
        // between UpdateParams and ProcessUpdate; in another order objects would work with the
        // last frame's mix. The first camera alone sets the mix.
        m_pKRZMixMaster->ProcessMixMap(t, SndCamera::m_CurCamState[0]);
        for (CSTATEMGR_Base *manager : m_pStateMgr)
            if (manager != nullptr)
                manager->ProcessUpdate();
        if (m_pCmnSnd != nullptr)
            m_pCmnSnd->Update(nullptr);
    }
    m_prevSndGameMode = m_eSndGameMode;
    if (!AreResourceLoadsPending())
        for (CarSoundConn *conn : CarSoundConn::GetList())
            CarSoundConn::SetAssetsLoaded(conn);
    // Outside the map test, so the sound system is serviced also while no map is ready.
    SNDSYS_service();
}

CSTATE_Base *JVXSound::GetPlayerTunerCar(int nindex)
{
    CSTATEMGR_Base *manager = m_pStateMgr[eMM_PLAYERCAR];
    return manager != nullptr ? manager->GetStateObj(nindex) : nullptr;
}

// Front-end and in-game music have separate volumes, both scaled by the master: 0.8 with 0.5 gives
// 0.4. Without settings the result is 0.
float JVXSound::GetCurMusicVolume()
{
    if (m_pCurAudioSettings == nullptr)
        return 0.0f;
    const AudioSettings &s = *m_pCurAudioSettings;
    return s.MasterVol * (m_eSndGameMode == SND_FRONTEND ? s.FEMusicVol : s.IGMusicVol);
}

void JVXSound::UpdateVolumes(AudioSettings *paudiosettings, float NewValue)
{
    // The pointer is kept, not a copy, so the caller's structure must outlive its use in
    // GetCurMusicVolume. It is set first so that ReInitMasterVolumes runs with the new settings in
    // place.
    m_pCurAudioSettings = paudiosettings;
    ReInitMasterVolumes();
    g_SliderValue = NewValue;
}

eSndAudioMode JVXSound::GetDefaultPlatformAudioMode()
{
    return m_pJVXSND8Wrapper != nullptr ? m_pJVXSND8Wrapper->GetDefaultPlatformAudioMode() : AUDIO_MODE_STEREO;
}

eSndAudioMode JVXSound::SetAudioModeFromMemoryCard(eSndAudioMode mode)
{
    return m_pJVXSND8Wrapper != nullptr ? m_pJVXSND8Wrapper->SetAudioModeFromMemoryCard(mode) : mode;
}

void JVXSound::PlayFEMusic(int)
{
    MControlWayloom music(true, 0, 0, 0);
    music.SetPort(UCrc32("Wayloom5"));
    music.Deliver();
}

// A trigger outside -1..159 plays and stops nothing; stopping has the same bound as playing, so
// a trigger past the front end's reaches no player.
void JVXSound::PlayUISoundFX(eMenuSoundTriggers etriggertype)
{
    if (!IsSoundEnabled || etriggertype < UISND_NONE || etriggertype > UISND_LAST)
        return;
    // Triggers up to UISND_MAP_ZOOM_OUT go to the common player under their own number; later ones
    // go to the front-end player, renumbered so that UISND_FIRST_FE becomes 0.
    if (etriggertype <= UISND_MAP_ZOOM_OUT)
    {
        if (m_pCmnSnd != nullptr)
            m_pCmnSnd->Play(etriggertype);
    }
    else if (m_pFESnd != nullptr)
        m_pFESnd->Play(static_cast<eMenuSoundTriggers>(etriggertype - UISND_FIRST_FE));
}

// Splits the range as PlayUISoundFX does, so a stop reaches the player that was given the play.
void JVXSound::StopUISoundFX(eMenuSoundTriggers etriggertype)
{
    if (!IsSoundEnabled || etriggertype < UISND_NONE || etriggertype > UISND_LAST)
        return;
    if (etriggertype <= UISND_MAP_ZOOM_OUT)
    {
        if (m_pCmnSnd != nullptr)
            m_pCmnSnd->Stop(etriggertype);
    }
    else if (m_pFESnd != nullptr)
        m_pFESnd->Stop(static_cast<eMenuSoundTriggers>(etriggertype - UISND_FIRST_FE));
}

// Keeps the pointer without copying, so the string must stay alive while the name is in use.
void JVXSound::SetPlexoName(const char *pcsAllocName)
{
    g_pcsPLEXOAllocString = pcsAllocName;
}

void JVXSound::SetPlexoName(SndBase *, const char *typeName, int objectID)
{
    // Formatting into a member buffer keeps the pointer valid after the return, until the next
    // call overwrites the text. An overlong name is cut to fit.
    std::snprintf(m_PlexoNameBuffer, sizeof(m_PlexoNameBuffer), "%s, 0x%x", typeName ? typeName : "",
                  static_cast<unsigned>(objectID));
    SetPlexoName(m_PlexoNameBuffer);
}

// Routes by state first, then by type. In the main state a listed type reaches its speech module
// or the menu players; in the collision state every type goes to the NISSFX module; other states
// are ignored.
void JVXSound::SetSFXBaseObject(SFX_Base *psb, eMAINMAPSTATES estate, int ntype, int)
{
    if (estate == eMM_MAIN)
    {
        switch (ntype)
        {
            case SFXOBJ_SPEECH:
                Speech::Manager::AttachSFXOBJ(Speech::COPSPEECH_MODULE, SFXOBJ_SPEECH, psb);
                break;
            case SFXOBJ_NISPROJ_STRMS:
            case SFXOBJ_MOMENT_STRMS:
                Speech::Manager::AttachSFXOBJ(Speech::NISSFX_MODULE, ntype, psb);
                break;
            case SFXOBJ_FEHUD:
                if (m_pFESnd != nullptr)
                    m_pFESnd->AttachSFXOBJ(psb, ntype);
                if (m_pCmnSnd != nullptr)
                    m_pCmnSnd->AttachSFXOBJ(psb, ntype);
                break;
            default:
                break;
        }
    }
    else if (estate == eMM_COLLISION)
        Speech::Manager::AttachSFXOBJ(Speech::NISSFX_MODULE, ntype, psb);
}

int JVXSound::Random(int range)
{
    return bRandom(range, &SoundRandomSeed);
}

float JVXSound::Random(float range)
{
    return bRandom(range, &SoundRandomSeed);
}

CSTATE_Base *JVXSound::GetState(int nID)
{
    // Bits 16 to 23 name the manager, 11 to 15 the instance, 4 to 10 the object and 29 to 31 the
    // kind. 0x40020810 is a sound object: manager 2, instance 1, object 1.
    const unsigned int id = static_cast<unsigned int>(nID);
    const unsigned int manager = (id >> 16) & 0xFF;
    if (manager >= kNumStateMgrs || m_pStateMgr[manager] == nullptr)
        return nullptr;
    return m_pStateMgr[manager]->GetStateObj(static_cast<int>((id >> 11) & 0x1F));
}

SFX_Base *JVXSound::GetSFXBase_Object(int nID)
{
    CSTATE_Base *state = GetState(nID);
    if (state == nullptr || (static_cast<unsigned int>(nID) & kKindMask) != kKindSoundObject)
        return nullptr;
    return state->GetSFXObject(static_cast<int>((static_cast<unsigned int>(nID) >> 4) & 0x7F));
}

SndBase *JVXSound::GetSndBase_Object(int nID)
{
    CSTATE_Base *state = GetState(nID);
    if (state == nullptr)
        return nullptr;
    const int index = static_cast<int>((static_cast<unsigned int>(nID) >> 4) & 0x7F);
    switch (static_cast<unsigned int>(nID) & kKindMask)
    {
        case kKindSoundObject:
            return state->GetSFXObject(index);
        case kKindController:
            return state->GetSFXCTLObject(index);
        default:
            return nullptr;
    }
}

int *JVXSound::GetPointerCallback(int nid)
{
    SndBase *object = g_pJVXSound != nullptr ? g_pJVXSound->GetSndBase_Object(nid) : nullptr;
    // An identifier with no object gets the shared dummy block, so the mixer still has memory to
    // read.
    if (object == nullptr)
        return g_DMIX_DummyInputBlock;
    return object->m_pOutPutBlock;
}

void JVXSound::SetSFXOutCallback(int nid, int *ptr)
{
    SndBase *object = g_pJVXSound != nullptr ? g_pJVXSound->GetSndBase_Object(nid) : nullptr;
    if (object == nullptr)
        return;
    object->m_pOutPutBlock = ptr;
    // The last word is left alone: the mixer uses word 15 of its 16-word blocks for flags.
    if (ptr != nullptr)
        for (int i = 0; i < SndBase::kBlockWords - 1; ++i)
            ptr[i] = 0;
}

int JVXSound::SetSFXInputCallback(int nid, int *ptr)
{
    SndBase *object = g_pJVXSound != nullptr ? g_pJVXSound->GetSndBase_Object(nid) : nullptr;
    if (object == nullptr)
        return 0;
    object->m_pInputBlock = ptr;
    // Sets bit 0 of the last word, which ProcessMasterMix tests before it mixes a channel.
    if (ptr != nullptr)
        ptr[SndBase::kBlockWords - 1] = 1;
    // The result tells the mixer whether the object's state is attached at present.
    return object->m_pStateBase != nullptr && object->m_pStateBase->bIsAttached ? 1 : 0;
}

// The mixer sizes its records by this count, so a state without a manager takes no room.
int JVXSound::GetStateRefCount(int nstate)
{
    if (g_pJVXSound == nullptr || nstate < 0 || nstate >= kNumStateMgrs || g_pJVXSound->m_pStateMgr[nstate] == nullptr)
        return 0;
    return g_pJVXSound->m_pStateMgr[nstate]->m_CurNumStates;
}

void JVXSound::MixMapReadyCallback()
{
    bIsMapInQueuedFileLoad = false;
    if (g_pJVXSound == nullptr)
        return;
    for (CSTATEMGR_Base *manager : g_pJVXSound->m_pStateMgr)
        if (manager != nullptr)
            manager->SafeConnectOrphanObjects();
    g_pJVXSound->AttachPlayerCars();
}

void JVXSound::AttachPlayerCars()
{
    CSTATEMGR_Base *manager = m_pStateMgr[eMM_PLAYERCAR];
    if (manager == nullptr)
        return;
    // Split screen takes two player cars, other modes one. Cars of other contexts are passed over
    // without counting.
    const int wanted = Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN ? 2 : 1;
    int players = 0;
    for (JVX_CarState *car : JVX_CarState::GetList())
    {
        if (car->mContext != Sound::CONTEXT_PLAYER)
            continue;
        ++players;
        CSTATE_Base *state = manager->GetFreeState(car);
        if (state == nullptr)
            continue;
        state->Attach(car);
        if (players >= wanted)
            break;
    }
}

// Returns null when sound is off, when there is no helicopter manager or when no state is free, so
// a caller must test the result.
CSTATE_Base *JVXSound::SpawnHelicopter(JVX_HeliState *pHeli)
{
    CSTATEMGR_Base *manager = m_pStateMgr[eMM_HELICOPTER];
    if (!IsSoundEnabled || manager == nullptr)
        return nullptr;
    CSTATE_Base *state = manager->GetFreeState(pHeli);
    if (state != nullptr)
        state->Attach(pHeli);
    return state;
}

void JVXSound::DestroyJVXHeli(JVX_HeliState *pHeli)
{
    CSTATEMGR_Base *manager = m_pStateMgr[eMM_HELICOPTER];
    if (!IsSoundEnabled || manager == nullptr)
        return;
    // The cast picks the lookup by attached object; GetStateObj with an int takes an instance
    // index.
    if (CSTATE_Base *state = manager->GetStateObj(static_cast<void *>(pHeli)))
        state->Detach();
}

void JVXSound::DestroyJVXCar(JVX_CarState *pCar)
{
    if (!IsSoundEnabled || pCar == nullptr)
        return;
    eMAINMAPSTATES kind;
    // The manager to search follows from the car's context; a context not listed counts as a
    // truck.
    switch (pCar->mContext)
    {
        case Sound::CONTEXT_PLAYER:
            kind = eMM_PLAYERCAR;
            break;
        case Sound::CONTEXT_AIRACER:
            kind = eMM_AIRACECAR;
            break;
        case Sound::CONTEXT_COP:
            kind = eMM_COPCAR;
            break;
        case Sound::CONTEXT_TRAFFIC:
            kind = eMM_TRAFFIC;
            break;
        default:
            kind = eMM_TRUCK;
            break;
    }
    if (CSTATEMGR_Base *manager = m_pStateMgr[kind])
        if (CSTATE_Base *state = manager->GetStateObj(static_cast<void *>(pCar)))
            state->Detach();
    // Comes after the detach, so the state found above has let go of the car before it is
    // destroyed.
    CSTATEMGR_CarState::DestroyCar(pCar);
}

namespace
{
bool NISAudioOn()
{
    return IsSoundEnabled && IsAudioStreamingEnabled;
}
} // namespace

void JVXSound::QueueNISStream(unsigned anim_id, int camera_track_number, void (*setmstimecb)(unsigned, int))
{
    if (!NISAudioOn())
        return;
    if (auto *nis = static_cast<SFXObj_NISStream *>(GetSFXBase_Object(SFXObj_NISStream::kObjectID)))
        nis->QueueNISStream(anim_id, camera_track_number, setmstimecb, false);
}

bool JVXSound::IsNISStreamQueued()
{
    // Reports ready when NIS audio is off, so that a caller waiting for the stream does not wait
    // for ever.
    if (!NISAudioOn())
        return true;
    return SFXObj_NISStream::m_bNISAudioStreamReady;
}

void JVXSound::PlayNIS()
{
    if (!NISAudioOn())
        return;
    if (auto *nis = static_cast<SFXObj_NISStream *>(GetSFXBase_Object(SFXObj_NISStream::kObjectID)))
        nis->StartNIS();
    // Raised even when no NIS stream object exists. NISFinished lowers the same pause reason, so
    // the two calls must pair up.
    SoundPause(true, eSNDPAUSE_NISON);
}

void JVXSound::NISFinished()
{
    if (!NISAudioOn())
        return;
    if (auto *nis = static_cast<SFXObj_NISStream *>(GetSFXBase_Object(SFXObj_NISStream::kObjectID)))
        nis->NISActivityDone();
    SoundPause(false, eSNDPAUSE_NISON);
    // Which of these states was set is not tracked here, so all four are cleared.
    SetSoundControlState(false, SNDSTATE_NIS_STORY, "JVXSound::NISFinished");
    SetSoundControlState(false, SNDSTATE_NIS_INTRO, "JVXSound::NISFinished");
    SetSoundControlState(false, SNDSTATE_NIS_BLK, "JVXSound::NISFinished");
    SetSoundControlState(false, SNDSTATE_NIS_ARREST, "JVXSound::NISFinished");
}

void JVXSound::QueueNISButtonThrough(unsigned anim_id, int camera_track_number)
{
    if (!NISAudioOn())
        return;
    constexpr unsigned kIntroNisDD = 0x0D0E5A9Du;
    constexpr unsigned kIntroNisDDEnd = 0xCBFF6594u;
    auto *nis = static_cast<SFXObj_NISStream *>(GetSFXBase_Object(SFXObj_NISStream::kObjectID));
    if (nis != nullptr)
    {
        // A track of -1 asks for the last start animation again, unless it is one of the two ids
        // above. Otherwise the given animation is queued if the last NIS was a start, and the
        // stream is stopped if not.
        if (camera_track_number == -1)
        {
            if (g_laststartanimid != kIntroNisDD && g_laststartanimid != kIntroNisDDEnd)
                nis->QueueNISStream(g_laststartanimid, -1, nullptr, true);
        }
        else if (g_bWasLastNISaStart)
            nis->QueueNISStream(anim_id, camera_track_number, nullptr, true);
        else
            SFXObj_NISStream::StopStream();
    }
    Speech::Manager::ClearPlayback();
    if (Speech::Module *cop = Speech::Manager::GetSpeechModule(Speech::COPSPEECH_MODULE))
        cop->ReleaseResource();
}

void JVXSound::START_321Countdown()
{
    if (!NISAudioOn())
        return;
    // The flag is added to the music object's others before the stream starts. Unlike PlayNIS,
    // this does not pause other sound.
    if (auto *music = SFXObj_WLMelvix::Get(*this))
        music->m_Flags |= NIS321_SET;
    if (auto *nis = static_cast<SFXObj_NISStream *>(GetSFXBase_Object(SFXObj_NISStream::kObjectID)))
        nis->StartNIS();
}

void JVXSound::CommitAssets()
{
    if (!IsSoundEnabled)
        return;
    // Car banks are resolved before a connection is marked as connected. Loading is reported
    // separately, through SetAssetsLoaded in Update.
    CSTATEMGR_CarState::ResolveCarBanks();
    for (CarSoundConn *conn : CarSoundConn::GetList())
        conn->mConnected = true;
}
