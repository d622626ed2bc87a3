// The sound manager's mode changes: the front-end and in-game bank loads and unloads, the start
// and restart of a game play, and closing sound when a track unloads.
#include "audio/jvx_sound.h"

#include "audio/audio_settings.h"
#include "audio/mix_master.h"
#include "audio/snd_stream_manager.h"
#include "audio/sorq_manager.h"
#include "audio/sound_control.h"
#include "audio/sound_framework.h"
#include "audio/sound_players.h"
#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/message.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_database_entry.h"
#include "main/scheduler.h"
#include "profile/fe_database_entry.h"
#include "sfx/sfxobj_reverb.h"
#include "sim/sim.h"
#include "speech/speech_manager.h"

namespace
{
// Does nothing while IsSpeechEnabled is zero. The in-game load clears that flag for two players,
// so its closing call skips the check, and UnLoadInGameSoundBanks sets the flag again before its
// own call.
void ValidateSpeechCache()
{
    if (IsSpeechEnabled)
        gSpeechCache.Validate();
}

// The pointer leads into the profile's own options, so callers must not free it. It is null while
// there is no front-end database, which leaves m_pCurAudioSettings null too.
AudioSettings *FirstProfileAudioSettings()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->GetOptions()->TheAudioSettings : nullptr;
}
} // namespace

// Once a race status exists its answer is final: the start-up race is not tried even if those
// parameters are null. StartNewGamePlay takes a null result as free roam.
const GRaceParameters *JVXSound::CurrentRace()
{
    if (GRaceStatus::Exists())
        return GRaceStatus::Get()->GetRaceParameters();
    return GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetStartupRace() : nullptr;
}

// Keeps one step of history, and setting the same mode twice loses it. After the front end, the
// in-game load sets SND_STREETRACE with SND_FRONTEND as previous; a circuit race then sets
// SND_STREETRACE again, and both fields hold it.
void JVXSound::SetGameMode(eSndGameMode mode)
{
    m_prevSndGameMode = m_eSndGameMode;
    m_eSndGameMode = mode;
}

// Steps the audio by hand so that loads can finish inside a blocking call. 600 updates of 0.1 s
// make 60 s of audio time, not of real time. With nothing pending it returns without a single
// update.
void JVXSound::WaitForPendingLoads()
{
    for (int i = 0; i < kMaxUnloadWaitUpdates && AreResourceLoadsPending(); ++i)
    {
        Update(0.1f);
        ServiceQueuedFiles();
    }
    // A read that never completes must not hang the game: what is still pending is given up.
    if (AreResourceLoadsPending())
    {
        bReleasePrintf("JVXSound: sound loads still pending after %d updates; given up\n", kMaxUnloadWaitUpdates);
        gSORQMgr.FailPendingLoads();
    }
}

// Every record from the front; a record that does not unload (not loaded) stops the walk rather
// than spinning on it.
void JVXSound::UnloadAllSndData()
{
    // Index 0 is unloaded each time because the list is expected to close up behind it: 3 records
    // become 2, then 1, then 0. If the count does not fall, the same record would be tried
    // forever.
    while (gSORQMgr.m_nEndOfList > 0)
    {
        const int before = gSORQMgr.m_nEndOfList;
        gSORQMgr.UnloadSndData(0);
        if (gSORQMgr.m_nEndOfList >= before)
        {
            bReleasePrintf("JVXSound: a sound asset that is not loaded stays listed\n");
            break;
        }
    }
}

void JVXSound::ClearAllCtlStatesUnlessSystemHUD()
{
    if (IsSoundControlStateOn(SNDSTATE_SYSTEM_HUD))
        return;
    // The current and previous words are cleared together, so they agree afterwards and no old
    // state is left in either.
    g_ActiveCtlStates = g_PrevActiveCtlStates = 0;
    g_ActiveSFXStates = g_PrevActiveSFXStates = 0;
}

// StartNewGamePlay passes false, false to spare the music channel. ReStartRace passes true, true
// to empty the music as well and leave each channel resumed. Types without a channel are skipped.
void JVXSound::StopStreamChannels(bool allTypes, bool resume)
{
    if (m_pStreamManager == nullptr)
        return;
    for (int type = 0; type < STYPE_MAX; ++type)
    {
        if (!allTypes && type == STYPE_MUSIC)
            continue;
        if (JVXS_StreamChannel *channel = m_pStreamManager->GetStreamChannel(type))
        {
            channel->Stop();
            channel->PurgeStream();
            if (resume)
                channel->Resume();
        }
    }
}

// The music manager keeps its states (the music plays on) and only lets go of the mix map.
void JVXSound::LeaveWorldForRestart()
{
    for (int i = 0; i < kNumStateMgrs; ++i)
    {
        if (m_pStateMgr[i] == nullptr)
            continue;
        if (i == eMM_MUSIC)
            m_pStateMgr[i]->DisconnectMixMap();
        else
            m_pStateMgr[i]->ExitWorld();
    }
}

// The flag is cleared as well as set because the music object can outlive a game play and would
// otherwise keep the flag of an earlier two-player session.
void JVXSound::SetMusicPlayerMixFlag()
{
    auto *music = SFXObj_WLMelvix::Get(*this);
    if (music == nullptr)
        return;
    if (m_ePlayerMixMode == JVXS3D_TWO_PLAYER_MIX)
        music->m_Flags |= IS_SPLITSCREEN;
    else
        music->m_Flags &= ~IS_SPLITSCREEN;
}

void JVXSound::RemoveWorldTestTask()
{
    if (mEventID != 0 && Scheduler::fgScheduler != nullptr)
        Scheduler::fgScheduler->fSchedule_SimRate->RemoveTask(mEventID);
    // Zero means that no task is registered. The id is dropped even when the scheduler is already
    // gone, so a stale id is never passed to a later scheduler.
    mEventID = 0;
}

void JVXSound::LoadFrontEndSoundBanks(SndLoadCallback callback, int callback_param)
{
    if (!IsSoundEnabled)
        return;
    ValidateSpeechCache();
    gIsPauseForPause = false;
    bSyncTaskRun();
    gnHasStartLoadFEBeenProcessed = 2;
    // The mode must be set before InitializeFrontEnd, which hands m_eSndGameMode to each state
    // manager as it enters the world.
    SetGameMode(SND_FRONTEND);
    gSORQMgr.ResetBankLoadParams();
    delete m_pStreamManager;
    m_pStreamManager = new JVXS_StreamManager;
    if (m_pStreamManager != nullptr)
        m_pStreamManager->InitializeStreams(SNDGM_FRONTEND);
    ClearAllCtlStatesUnlessSystemHUD();
    InitializeFrontEnd();
    // Both sound objects were made anew by InitializeFrontEnd just above, so they can be
    // initialized only from here on.
    if (m_pCmnSnd != nullptr)
        m_pCmnSnd->Initialize();
    if (m_pFESnd != nullptr)
        m_pFESnd->Initialize();
    if (m_pKRZMixMaster != nullptr)
    {
        m_pKRZMixMaster->CreateMainMainMap(eRACE_CIRCUIT);
        m_pKRZMixMaster->InitMixMap(0);
    }
    gSORQMgr.m_ExternalLoadCallback = callback;
    gSORQMgr.m_ExternalLoadCallbackParam = callback_param;
    bSyncTaskRun();
    ValidateSpeechCache();
}

// The two attribute objects are made on the first call and kept for later ones, while the common
// and front-end sound objects are replaced on every call.
void JVXSound::InitializeFrontEnd()
{
    if (mAttributes == nullptr)
        mAttributes = new Attrib::Gen::audiosystem(Attrib::StringToKey("kestrune"));
    if (mLocalAttr == nullptr)
    {
        Attrib::Attribute locales = mAttributes->Get(Attrib::StringToKey("Locales"));
        mLocalAttr = new Attrib::Gen::audiosystem();
        // Starts from the first locale in the list; with an empty list the new object stays as
        // constructed. RefreshLocalAttr runs later, once mLocalAttr is sure to exist.
        if (locales.GetLength() > 0)
            mLocalAttr->Change(locales.Get<Attrib::RefSpec>(0).GetCollection());
    }
    delete m_pCmnSnd;
    delete m_pFESnd;
    m_pCmnSnd = new JVXCommon;
    m_pFESnd = new RUDAvaziDev;
    RefreshLocalAttr();
    Speech::Manager::Init(Speech::SPEECH_FRONTEND_MODE);
    SoundRandomSeed = static_cast<unsigned int>(bRandom(-1));
    m_pCurAudioSettings = FirstProfileAudioSettings();
    ++JVXSorqManager::m_RequiredSlots[eBANK_SLOT_WAYLOOM];
    gSORQMgr.InitializeSlots(true);
    // The range includes eMM_MUSIC. Managers outside it do not enter the world here, whereas
    // InitializeInGame walks the whole table.
    for (int i = eMM_MAIN; i <= eMM_MUSIC; ++i)
        if (m_pStateMgr[i] != nullptr)
            m_pStateMgr[i]->EnterWorld(m_eSndGameMode);
}

// Works from users down to data: pending loads end first, then the states leave, then streams, mix
// map and sound objects go, and the sound data is unloaded last, when those objects no longer
// exist.
void JVXSound::UnloadFrontEndSoundBanks()
{
    if (!IsSoundEnabled)
        return;
    ValidateSpeechCache();
    gIsPauseForPause = false;
    WaitForPendingLoads();
    Speech::Manager::Destroy();
    if (m_pFESnd != nullptr)
        m_pFESnd->DestroyAllDriveOnSnds();
    for (CSTATEMGR_Base *manager : m_pStateMgr)
        if (manager != nullptr)
            manager->ExitWorld();
    delete m_pStreamManager;
    m_pStreamManager = nullptr;
    if (m_pKRZMixMaster != nullptr)
        m_pKRZMixMaster->DestroyMainMainMap();
    delete m_pFESnd;
    delete m_pCmnSnd;
    m_pFESnd = nullptr;
    m_pCmnSnd = nullptr;
    UnloadAllSndData();
    gSORQMgr.DestroySlots(false);
    gSORQMgr.ResetBankLoadParams();
    bSyncTaskRun();
    ValidateSpeechCache();
}

void JVXSound::LoadInGameSoundBanks(SndLoadCallback callback, int callback_param)
{
    if (!IsSoundEnabled)
        return;
    ValidateSpeechCache();
    gIsPauseForPause = false;
    // Lets the music manager enter the world in the next InitializeInGame, which then clears the
    // flag.
    bIsAnFEToIngameTransition = true;
    delete m_pStreamManager;
    m_pStreamManager = new JVXS_StreamManager;
    // Two players count only in quick race mode. That one test picks the stream layout, the mix
    // mode and the speech mode, so the three agree.
    const bool twoPlayers = FEDatabase != nullptr && FEDatabase->IsQuickRaceMode() && FEDatabase->iNumPlayers == 2;
    if (m_pStreamManager != nullptr)
        m_pStreamManager->InitializeStreams(twoPlayers ? SNDGM_SPLITSCREEN : SNDGM_FREEROAM);
    m_ePlayerMixMode = twoPlayers ? JVXS3D_TWO_PLAYER_MIX : JVXS3D_SINGLE_PLAYER_MIX;
    bHasDataLoadOccured = true;
    // Tells the next StartNewGamePlay that there is no earlier game play to tear down.
    bHasStartNewGameOccured = false;
    m_pCurAudioSettings = FirstProfileAudioSettings();
    if (m_pJVXSND8Wrapper != nullptr)
        m_pJVXSND8Wrapper->ReInit();
    // A provisional mode: StartNewGamePlay replaces it once the race type is known, unless a map
    // request is still outstanding.
    SetGameMode(SND_STREETRACE);
    gSORQMgr.ResetBankLoadParams();
    CSTATEMGR_CarState::ResetCarBanks();
    gSORQMgr.ClearAssetList();
    RefreshLocalAttr();
    IsSpeechEnabled = twoPlayers ? 0 : 1;
    Speech::Manager::Init(twoPlayers ? Speech::SPEECH_SPLITSCREEN_MODE : Speech::SPEECH_GAME_MODE);
    gSORQMgr.LoadCommonIngameFiles();
    ClearAllCtlStatesUnlessSystemHUD();
    gSORQMgr.m_ExternalLoadCallback = callback;
    gSORQMgr.m_ExternalLoadCallbackParam = callback_param;
    ValidateSpeechCache();
}

void JVXSound::StartNewGamePlay()
{
    if (!IsSoundEnabled)
        return;
    SetSoundControlState(true, SNDSTATE_STOP_MUSIC, "RestartRace");
    // From the second game play after a load, what the previous one left is removed first. The
    // banks stay loaded, and the music channel and the music states carry on.
    if (bHasStartNewGameOccured)
    {
        delete m_pCmnSnd;
        m_pCmnSnd = nullptr;
        StopStreamChannels(false, false);
        LeaveWorldForRestart();
        if (m_pKRZMixMaster != nullptr && m_pKRZMixMaster->m_bMapReady)
            m_pKRZMixMaster->DestroyMainMainMap();
        gSORQMgr.DestroySlots(false);
    }
    if (m_ePlayerMixMode != JVXS3D_TWO_PLAYER_MIX)
        ++JVXSorqManager::m_RequiredSlots[eBANK_SLOT_WAYLOOM];
    CSTATEMGR_AICar::QueueSlots();
    // True only for the first game play after an in-game load. The flag is therefore set below
    // this call, not above it.
    gSORQMgr.InitializeSlots(!bHasStartNewGameOccured);
    JVXCar::g_ShiftInfo = nullptr;
    JVXCar::g_TurboInfo = nullptr;
    bHasStartNewGameOccured = true;
    // While an earlier map request is outstanding, neither the mode nor the map is chosen again.
    if (!bIsMapInQueuedFileLoad)
    {
        bIsMapInQueuedFileLoad = true;
        const GRaceParameters *race = JVXSound::CurrentRace();
        const bool split = Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN;
        eRACETYPE map;
        if (race != nullptr && race->GetRaceType() == GRace::kRaceType_Drag)
        {
            SetGameMode(SND_DRAGRACE);
            map = split ? eRACE_TWODRG : eRACE_DRAG;
        }
        else
        {
            if (race != nullptr)
            {
                if (auto *music = SFXObj_WLMelvix::Get(*this))
                    music->RestartRace();
                SetGameMode(race->GetRaceType() == GRace::kRaceType_Challenge ? SND_CHALLENGERACE : SND_STREETRACE);
            }
            else
                SetGameMode(SND_FREEROAM);
            // Mode and map are separate choices. Free roam with one player gives SND_FREEROAM with
            // the eRACE_CIRCUIT map, and a split-screen challenge gives SND_CHALLENGERACE with
            // eRACE_TWOCIRC.
            map = split ? eRACE_TWOCIRC : eRACE_CIRCUIT;
        }
        if (m_pKRZMixMaster != nullptr)
            m_pKRZMixMaster->CreateMainMainMap(map);
    }
    // Comes after the mode choice because the state managers enter the world with m_eSndGameMode.
    InitializeInGame();
    if (m_pKRZMixMaster != nullptr)
        m_pKRZMixMaster->InitMixMap(0);
    // A map that could not be read or built is asked for again by the next game play.
    if (bIsMapInQueuedFileLoad && (m_pKRZMixMaster == nullptr || !m_pKRZMixMaster->m_bMapReady))
    {
        bIsMapInQueuedFileLoad = false;
        bReleasePrintf("JVXSound: the mix map of this game play could not be loaded\n");
    }
    // Must follow InitializeInGame, since on the first game play the music manager enters the
    // world only there.
    SetMusicPlayerMixFlag();
    gbHasStartNewGamePlayBeenProcessed = true;
}

void JVXSound::InitializeInGame()
{
    if (!IsSoundEnabled)
        return;
    delete m_pCmnSnd;
    m_pCmnSnd = new JVXCommon;
    m_pCmnSnd->Initialize();
    SoundRandomSeed = static_cast<unsigned int>(bRandom(-1));
    for (int i = 0; i < kNumStateMgrs; ++i)
    {
        // LeaveWorldForRestart only disconnects the music manager from the mix map, so on later
        // game plays it is still in the world and must not enter twice.
        if (m_pStateMgr[i] == nullptr || (i == eMM_MUSIC && !bIsAnFEToIngameTransition))
            continue;
        m_pStateMgr[i]->EnterWorld(m_eSndGameMode);
    }
    bIsAnFEToIngameTransition = false;
    // The old task goes first, so repeated game plays never leave two world-test tasks running.
    // Without a scheduler mEventID stays 0. The event id exceeds the int range, so the cast gives
    // a negative number with the same bits.
    RemoveWorldTestTask();
    if (Scheduler::fgScheduler != nullptr)
        mEventID = Scheduler::fgScheduler->fSchedule_SimRate->AddTask(static_cast<int>(kAudioWorldTestEventID), &mData,
                                                                      kAudioWorldTestPriority, true, 0, 0);
}

void JVXSound::ReStartRace(bool bIs321)
{
    if (!IsSoundEnabled)
        return;
    SetSoundControlState(true, SNDSTATE_STOP_MUSIC, "RestartRace");
    StopStreamChannels(true, true);
    delete m_pCmnSnd;
    m_pCmnSnd = nullptr;
    LeaveWorldForRestart();
    // Only the teardown happens here. The restart itself waits for the next frame update, and
    // until the sound is rebuilt m_pCmnSnd stays null.
    gb_DORESTART_RACE = true;
    gb_Is321 = bIs321;
}

// Takes the states out of the world and drops the mix map, but keeps the stream manager and the
// listed sound data, which UnLoadInGameSoundBanks releases.
void JVXSound::CloseSound()
{
    bHasDataLoadOccured = false;
    for (CSTATEMGR_Base *manager : m_pStateMgr)
        if (manager != nullptr)
            manager->ExitWorld();
    WaitForPendingLoads();
    if (m_pKRZMixMaster != nullptr)
        m_pKRZMixMaster->DestroyMainMainMap();
    if (g_pNISRevMgr != nullptr)
        g_pNISRevMgr->CloseNIS();
    bSyncTaskRun();
}

void JVXSound::UnLoadInGameSoundBanks()
{
    if (!IsSoundEnabled)
        return;
    // Undoes the two-player load, which turned speech off, so that the front end has speech again.
    IsSpeechEnabled = 1;
    gIsPauseForPause = false;
    WaitForPendingLoads();
    bHasDataLoadOccured = false;
    if (mmsgMRestartRace != nullptr)
        Vexil::Handler::Destroy(mmsgMRestartRace);
    mmsgMRestartRace = nullptr;
    ValidateSpeechCache();
    Speech::Manager::Destroy();
    bSyncTaskRun();
    // The main states leave before the map goes: leaving writes their objects' mixer blocks.
    if (m_pStateMgr[eMM_MAIN] != nullptr)
        m_pStateMgr[eMM_MAIN]->ExitWorld();
    if (m_pKRZMixMaster != nullptr)
        m_pKRZMixMaster->DestroyMainMainMap();
    delete m_pStreamManager;
    m_pStreamManager = nullptr;
    // The bank loader owns the preset memory and frees it with its assets; only the reverb
    // object's pointers are cleared here.
    for (void *&preset : SFXObj_Reverb::m_pFXEditPatch)
        preset = nullptr;
    delete m_pCmnSnd;
    m_pCmnSnd = nullptr;
    // Comes after the streams, the preset pointers and the common sound object are gone, because
    // this frees the memory they could refer to.
    UnloadAllSndData();
    gSORQMgr.DestroySlots(true);
    gSORQMgr.ResetBankLoadParams();
    bSyncTaskRun();
}
