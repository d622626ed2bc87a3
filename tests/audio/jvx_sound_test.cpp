/*
 * Drives the sound manager through its whole life over a probed sound library and an in-memory
 * file layer: driver start, boot load, front end and in-game loads, game play starts, restarts,
 * updates and unloads. The fixture builds a manager for each test, makes it the global one, and
 * returns the module's many globals to their load values before and after, since loads, pauses and
 * restarts are all tracked in them. Control is observed in two ways: recording managers write
 * their enter, update and exit calls to a shared log, and the probe lists the library calls as
 * text. A game play start follows an in-game load, and the update after it is skipped, so many
 * tests spend one update before they measure anything. Tests that start a game play also remove
 * the task it scheduled.
 */
#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/loading_sound_entry.h"
#include "audio/mix_master.h"
#include "audio/snd_camera.h"
#include "audio/snd_stream_manager.h"
#include "audio/sorq_manager.h"
#include "audio/sound_control.h"
#include "audio/sound_framework.h"
#include "audio/sound_players.h"
#include "audio/sound_switches.h"
#include "base/message_system.h"
#include "data/file_fixture.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "main/scheduler.h"
#include "profile/fe_database_entry.h"
#include "sfx/sfxobj_reverb.h"
#include "sim/sim.h"
#include "sim/sim_system.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "snd_camera_fixture.h"
#include "support/audio_data_writer.h"
#include "support/audio_scenario.h"
#include "support/file_writers.h"
#include "support/mix_map_writer.h"
#include "support/sound_manager_hooks.h"
#include "support/sound_probe.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What the recording managers were asked, in order: "<index> enter", "<index> params <dt>",
// "<index> process", "<index> exit", and "mixer <ms>" for a mixing pass seen between them.
std::vector<std::string> gLog;
// Whether the main mix map was still ready at each of the recording managers' exits.
std::vector<bool> gMapReadyAtExit;

// Each override writes its log entry and then calls the base class, so the manager still behaves
// like a plain one. The name is the manager's index, which is known only after Initialize has been
// called.
class RecordingManager : public CSTATEMGR_Base
{
  public:
    void EnterWorld(eSndGameMode mode) override
    {
        gLog.push_back(Name() + " enter");
        CSTATEMGR_Base::EnterWorld(mode);
    }
    void UpdateParams(float dt) override
    {
        // The time is cut to four characters, so 0.1 (printed as 0.100000) is logged as "0.10".
        gLog.push_back(Name() + " params " + std::to_string(dt).substr(0, 4));
        CSTATEMGR_Base::UpdateParams(dt);
    }
    void ProcessUpdate() override
    {
        // The mix master's pass runs between the parameter and the process updates.
        const KRZMixMap *map = g_pJVXSound->m_pKRZMixMaster->m_pMainMixMap;
        // The main manager stands first in the table, so its process update is the first chance to
        // see that the mixer has run. A pass is recognized by a changed delta time, so two passes
        // in a row of equal length give one entry; tests that expect an entry use a different time
        // from the pass before.
        if (m_eStateType == eMM_MAIN && map != nullptr && map->m_msDeltaTime != mLastMixMs)
        {
            mLastMixMs = map->m_msDeltaTime;
            // The half added before the cast rounds to the nearest millisecond, so a float just
            // under 100 is still logged as 100.
            gLog.push_back("mixer " + std::to_string(static_cast<int>(mLastMixMs + 0.5f)));
        }
        gLog.push_back(Name() + " process");
        CSTATEMGR_Base::ProcessUpdate();
    }
    void ExitWorld() override
    {
        gLog.push_back(Name() + " exit");
        // The map's state is noted before the base class leaves the world, and a manager may also
        // exit when the global sound manager is gone, which counts as not ready.
        const KRZMixMaster *mixer = g_pJVXSound != nullptr ? g_pJVXSound->m_pKRZMixMaster : nullptr;
        gMapReadyAtExit.push_back(mixer != nullptr && mixer->m_bMapReady);
        CSTATEMGR_Base::ExitWorld();
    }

  private:
    std::string Name() const { return std::to_string(m_eStateType); }
    float mLastMixMs = 0.0f;
};

int gCallbackValue = -1;
int gCallbacks = 0;
void LoadDone(int value)
{
    gCallbackValue = value;
    ++gCallbacks;
}

// A mix map file is read whole; its size (the length of its empty state table) tells which one
// was read.
std::vector<uint8_t> MapBytes(eRACETYPE type)
{
    // The count is one more than the race type's number, so each type gives a file of its own
    // length, and the size the mix master reports can be compared with MapBytes of the expected
    // type.
    testsupport::MixMapWriter map;
    map.numStates = 1 + static_cast<int>(type);
    return map.Bytes();
}

// The sound manager over the real library (through the probe) and the file layer, started as the
// driver start does, with the module state back at its load values afterwards.
class JVXSoundTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        // The globals are reset before anything is built, so that the manager does not start on
        // flags left by some other test in the same process.
        ResetModuleState();
        // The pool has to exist before the manager is allocated, since the manager and its parts
        // are expected to lie inside it.
        gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, 0x11F000);
        ASSERT_GE(AudioMemoryPool, 0);
        mSound = new ("AUD:JVXSound") JVXSound;
        ASSERT_NE(mSound, nullptr);
        // The mixer's callbacks are static and are given no manager, so the global has to name
        // this one before the driver start hands them out.
        g_pJVXSound = mSound;
        mSound->InitializeDriver();
        ASSERT_EQ(IsSoundEnabled, 1);
        // A game play start adds its audio world test to the scheduler's simulation-rate list, so
        // every test needs a scheduler, and the one that was there before is kept for the
        // teardown.
        mPreviousScheduler = Scheduler::fgScheduler;
        mScheduler = std::make_unique<Scheduler>(1.0f / 60.0f);
        Scheduler::fgScheduler = mScheduler.get();
    }
    void TearDown() override
    {
        // The global pointer is put back before the fixture's scheduler is destroyed, so it does
        // not point to a dead object. The module state is reset after the manager is gone, because
        // that reset also clears g_pJVXSound.
        Scheduler::fgScheduler = mPreviousScheduler;
        mScheduler.reset();
        testsupport::DestroySoundManager(mSound, mProbe);
        ResetModuleState();
        FileLayerTest::TearDown();
    }
    static void ResetModuleState()
    {
        g_pJVXSound = nullptr;
        IsSoundEnabled = IsAudioStreamingEnabled = IsSpeechEnabled = IsNISAudioEnabled = 1;
        DisableSoundUpdate = gb_DORESTART_RACE = gb_Is321 = false;
        bIsAnFEToIngameTransition = bHasStartNewGameOccured = bIsMapInQueuedFileLoad = false;
        gnHasStartLoadFEBeenProcessed = 0;
        gbHasStartNewGamePlayBeenProcessed = false;
        bHasDataLoadOccured = false;
        // The bank loader's queue is emptied together with its callback; a callback left here
        // would be called by the first update of the next test.
        gSORQMgr.m_ExternalLoadCallback = nullptr;
        gSORQMgr.m_ExternalLoadCallbackParam = 0;
        gSORQMgr.m_nCurLoadedBankIndex = -1;
        gSORQMgr.m_nEndOfList = 0;
        gSORQMgr.m_pCurLoadSDLP = nullptr;
        gSORQMgr.m_ItemsPendingAsyncResolve = 0;
        gSORQMgr.m_IsWaitingForFileCB = false;
        gSORQMgr.mWaitForResolve.Clear();
        gSORQMgr.ClearAssetList();
        // The boot load fills the type registry; every test starts without it.
        CSTATEMGR_Base::ClearClassLists();
        JVXSorqManager::m_RequiredSlots[eBANK_SLOT_WAYLOOM] = 0;
        g_ActiveCtlStates = g_PrevActiveCtlStates = g_ActiveSFXStates = g_PrevActiveSFXStates = 0;
        SndBase::m_fRunningTime = SndBase::m_fDeltaTime = 0.0f;
        sndcamtest::ResetSndCamera();
        for (int &word : GameFlowSndState)
            word = 0;
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
        gLog.clear();
        gCallbacks = 0;
        gCallbackValue = -1;
    }
    // Recording managers in place of the driver's in the given slots.
    void Record(std::initializer_list<int> slots)
    {
        // The table owns its managers, so the driver's one is deleted before its slot is filled.
        // Initialize passes on the slot number, from which the recording manager's log name is
        // made.
        for (int i : slots)
        {
            delete mSound->m_pStateMgr[i];
            mSound->m_pStateMgr[i] = new ("test: manager") RecordingManager;
            mSound->m_pStateMgr[i]->Initialize(static_cast<eMAINMAPSTATES>(i));
        }
    }
    void AddMap(eRACETYPE type)
    {
        // The file is added under the name the sound code looks up for this race type, so the
        // tests go through the real file path instead of handing the map over.
        ASSERT_TRUE(AddImage(testsupport::MemoryFileImageWriter().Add(szMixMapFiles[type], MapBytes(type)).Image()));
    }
    int LibraryServices() const
    {
        // The probe keeps its calls as text, so one service of the library is one entry that
        // matches this string exactly.
        std::vector<std::string> calls = mProbe.CallTexts();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "SNDSYS_service()"));
    }
    // Whether one update reached the library service.
    bool UpdateServices(float t)
    {
        // Earlier calls are dropped first, so the count belongs to this update alone. The result
        // is true for exactly one service call; a skipped frame has none.
        mProbe.ClearCalls();
        mSound->Update(t);
        return LibraryServices() == 1;
    }
    KRZMixMaster &Mixer() { return *mSound->m_pKRZMixMaster; }

    testsupport::SoundProbe mProbe;
    JVXSound *mSound = nullptr;
    Scheduler *mPreviousScheduler = nullptr;
    std::unique_ptr<Scheduler> mScheduler;
};

TEST_F(JVXSoundTest, DriverStartBuildsTheFrameworkInTheAudioPool)
{
    // The range is half open: the pool's first byte belongs to it, the byte just behind its end
    // does not.
    auto inPool = [](const void *p)
    {
        auto a = reinterpret_cast<uintptr_t>(p);
        auto base = reinterpret_cast<uintptr_t>(gAudioMemoryManager.m_pMemoryPoolMem);
        return a >= base && a < base + static_cast<uintptr_t>(gAudioMemoryManager.m_memoryPoolSize);
    };
    EXPECT_TRUE(inPool(mSound));
    ASSERT_NE(mSound->m_pJVXSND8Wrapper, nullptr);
    EXPECT_TRUE(inPool(mSound->m_pJVXSND8Wrapper));
    ASSERT_NE(mSound->m_pKRZMixMaster, nullptr);
    EXPECT_TRUE(inPool(mSound->m_pKRZMixMaster));
    EXPECT_NE(mSound->m_pSTICH_Playback, nullptr);
    ASSERT_NE(g_pNISRevMgr, nullptr);
    EXPECT_TRUE(inPool(g_pNISRevMgr));
    // The table in index order, each manager told its own index; no plane or train manager.
    const bool present[13] = {true, true, true, true, true, true, true, true, true, false, false, true, true};
    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(mSound->m_pStateMgr[i] != nullptr, present[i]);
        if (present[i])
        {
            EXPECT_EQ(mSound->m_pStateMgr[i]->m_eStateType, i);
            EXPECT_TRUE(inPool(mSound->m_pStateMgr[i]));
        }
    }
    // The cars share one manager class and differ by context, so the cast alone would not tell the
    // cop slot from another car slot; the context is checked as well.
    auto *cops = dynamic_cast<CSTATEMGR_CarState *>(mSound->m_pStateMgr[eMM_COPCAR]);
    ASSERT_NE(cops, nullptr);
    EXPECT_EQ(cops->m_CarContext, Sound::CONTEXT_COP);
    EXPECT_NE(dynamic_cast<CSTATEMGR_Truck *>(mSound->m_pStateMgr[eMM_TRUCK]), nullptr);
    // The mix master reaches the manager through these three function pointers: one tells that a
    // map is ready, one finds an object's mixer block and one counts the states of a manager.
    EXPECT_EQ(Mixer().m_MapReady, &JVXSound::MixMapReadyCallback);
    EXPECT_EQ(Mixer().m_GetPointer, &JVXSound::GetPointerCallback);
    EXPECT_EQ(Mixer().m_StateRefCountCB, &JVXSound::GetStateRefCount);
}

TEST(JVXSoundLocale, LanguagesMapToTheAudioLocales)
{
    // Six languages have a locale of their own, 0 to 5. The others in the table, among them
    // eLANGUAGE_NONE, fall back to locale 0, the English one.
    const struct
    {
        eLanguages language;
        int locale;
    } rows[] = {{eLANGUAGE_ENGLISH, 0}, {eLANGUAGE_FRENCH, 1},  {eLANGUAGE_GERMAN, 2},
                {eLANGUAGE_ITALIAN, 3}, {eLANGUAGE_SPANISH, 4}, {eLANGUAGE_JAPANESE, 5},
                {eLANGUAGE_DUTCH, 0},   {eLANGUAGE_KOREAN, 0},  {eLANGUAGE_NONE, 0}};
    for (const auto &row : rows)
        EXPECT_EQ(JVXSound::LocaleIndex(row.language), row.locale) << row.language;
}

// The boot load reads "kestrune" and the collection its Locales names for the language.
TEST_F(JVXSoundTest, BootLoadReadsTheAudioSystemAndTheLocaleOfTheLanguage)
{
    testsupport::VaultSchema schema;
    testsupport::AddAudioSystemClass(schema);
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("audiosystem");
    testsupport::AudioSystemDesc english, german, sys;
    english.name = "kestrune_en";
    english.plxPath = "en.plx";
    german.name = "kestrune_de";
    german.plxPath = "de.plx";
    // The array is indexed by locale and has three entries: 0 and 1 both name the English
    // collection and 2 the German one. French would therefore load English data, and locales 3 to
    // 5 have no entry.
    sys.locales = {"kestrune_en", "kestrune_en", "kestrune_de"};
    testsupport::AddAudioSystemCollection(db, english);
    testsupport::AddAudioSystemCollection(db, german);
    testsupport::AddAudioSystemCollection(db, sys);
    // The pack has to be loaded before the boot load, which looks its collections up by key.
    testsupport::PackLoader loader(testsupport::BuildVaultPack(schema, {db}));
    ASSERT_NE(loader.Load("db"), nullptr);
    const eLanguages saved = CurrentLanguage;
    // The path is read afresh at each call, since a refresh can change the local attributes. A
    // null string is turned into an empty one, because std::string may not be built from null.
    auto plx = [&]
    {
        const char *text =
            mSound->mLocalAttr->Get(Attrib::StringToKey("PLXPath")).Get<Attrib::StringKey>(0).GetString();
        return std::string(text ? text : "");
    };

    CurrentLanguage = eLANGUAGE_GERMAN;
    mSound->InitializeSoundBootLoad();
    // The type registry is filled: the managers can now make the music object.
    EXPECT_EQ(CSTATEMGR_Base::ChooseSFXType(eMM_MUSIC, SFXOBJ_WLMELVIX), &SFXObj_WLMelvix::s_TypeInfo);
    // Entering and leaving the front end world checks the registry in use: the manager has to
    // create the music object itself, and the object is then found by its id.
    mSound->m_pStateMgr[eMM_MUSIC]->EnterWorld(SND_FRONTEND);
    EXPECT_NE(dynamic_cast<SFXObj_WLMelvix *>(mSound->GetSFXBase_Object(SFXObj_WLMelvix::kObjectID)), nullptr);
    mSound->m_pStateMgr[eMM_MUSIC]->ExitWorld();
    ASSERT_NE(mSound->mAttributes, nullptr);
    EXPECT_EQ(mSound->mAttributes->GetCollection(), Attrib::StringToKey("kestrune"));
    ASSERT_NE(mSound->mLocalAttr, nullptr);
    EXPECT_EQ(plx(), "de.plx");
    CurrentLanguage = eLANGUAGE_ITALIAN; // locale 3: past the array, so default data
    mSound->RefreshLocalAttr();
    EXPECT_EQ(mSound->mLocalAttr->GetCollection(), 0u);
    EXPECT_EQ(plx(), "");
    // Polish maps to locale 0, so the refresh goes from the default data back to the first entry,
    // and the path is "en.plx" again.
    CurrentLanguage = eLANGUAGE_POLISH;
    mSound->RefreshLocalAttr();
    EXPECT_EQ(plx(), "en.plx");
    CurrentLanguage = saved;
    // The attribute objects refer to the pack's data, so they are deleted while the loader is
    // still alive, and the pointers are cleared so that the teardown does not find deleted
    // objects.
    delete mSound->mAttributes;
    delete mSound->mLocalAttr;
    mSound->mAttributes = mSound->mLocalAttr = nullptr;
}

// With sound off every entry point does nothing; the loads complete at once.
TEST_F(JVXSoundTest, SoundOffCompletesLoadsAtOnceAndDoesNothingElse)
{
    IsSoundEnabled = 0;
    // A player is put in place although sound is off, so that an interface sound that got through
    // would be seen in its list.
    auto *common = new testsupport::RecordingCommonPlayer;
    mSound->m_pCmnSnd = common;
    mProbe.ClearCalls();
    // The callback runs inside the call itself with its own parameter, and no stream manager is
    // made. Whoever waits for the load can go on without a single update.
    LoadSorqFrontEnd(LoadDone, 7);
    EXPECT_EQ(gCallbackValue, 7);
    EXPECT_EQ(mSound->m_pStreamManager, nullptr);
    LoadSorqInGame(LoadDone, 8);
    EXPECT_EQ(gCallbackValue, 8);
    EXPECT_EQ(mSound->m_pStreamManager, nullptr);
    mSound->StartNewGamePlay();
    mSound->ReStartRace(true);
    mSound->PlayUISoundFX(UISND_COMMON_SELECT);
    mSound->Update(0.1f);
    UnloadSorqInGame();
    CloseSound();
    // With sound off the cut scene stream counts as queued, so a cut scene waiting for its audio
    // is not held up.
    EXPECT_TRUE(mSound->IsNISStreamQueued());
    EXPECT_TRUE(mProbe.CallTexts().empty());
    EXPECT_TRUE(common->played.empty());
    EXPECT_FALSE(gb_DORESTART_RACE);
    EXPECT_FALSE(gbHasStartNewGamePlayBeenProcessed);
    EXPECT_EQ(mSound->m_eSndGameMode, SND_MODE_NONE);
}

TEST_F(JVXSoundTest, UpdateSkipsANegativeTimeAndTheFramesAfterLoadsAndStarts)
{
    // A negative time returns before the library is serviced; the next normal time goes through,
    // so nothing stays blocked by it.
    EXPECT_FALSE(UpdateServices(-1.0f));
    EXPECT_TRUE(UpdateServices(0.1f));

    LoadSorqFrontEnd(LoadDone, 3);
    EXPECT_EQ(gCallbacks, 0) << "the bank loader calls back from an update";
    // A front end load makes the next two updates return early. The callback comes from the bank
    // loader inside an update that runs, so it arrives with the third one.
    EXPECT_FALSE(UpdateServices(0.1f));
    EXPECT_FALSE(UpdateServices(0.1f));
    EXPECT_EQ(gCallbacks, 0);
    EXPECT_TRUE(UpdateServices(0.1f));
    EXPECT_EQ(gCallbackValue, 3);

    mSound->StartNewGamePlay();
    // A game play start costs one update, against the two after a front end load.
    EXPECT_FALSE(UpdateServices(0.1f));
    EXPECT_TRUE(UpdateServices(0.1f));

    DisableSoundUpdate = true;
    EXPECT_FALSE(UpdateServices(0.1f));
}

// Before the main map is ready only the bank loader, the sound cameras and the library run.
TEST_F(JVXSoundTest, NothingButLoaderCamerasAndLibraryRunsBeforeTheMapIsReady)
{
    Record({eMM_MAIN, eMM_MUSIC});
    // The managers enter the world before the log is cleared, so that the entries below come from
    // updates alone.
    for (int i : {eMM_MAIN, eMM_MUSIC})
        mSound->m_pStateMgr[i]->EnterWorld(SND_FREEROAM);
    gLog.clear();
    // With nothing queued the bank loader calls back at its first run, so the callback value shows
    // that it ran. The camera count serves the same purpose for the cameras: it drops from 1 to 0.
    gSORQMgr.m_ExternalLoadCallback = LoadDone;
    gSORQMgr.m_ExternalLoadCallbackParam = 5;
    EXPECT_EQ(SndCamera::NumPlayers, 1);
    EXPECT_TRUE(UpdateServices(0.1f));
    EXPECT_EQ(gCallbackValue, 5);
    EXPECT_EQ(SndCamera::NumPlayers, 0) << "the cameras found no player";
    EXPECT_TRUE(gLog.empty());
    EXPECT_FLOAT_EQ(SndBase::m_fRunningTime, 0.0f);
    EXPECT_EQ(Mixer().m_pMainMixMap, nullptr);

    AddMap(eRACE_CIRCUIT);
    // Creating the map reads its file and InitMixMap makes it usable; from the next update on the
    // managers and the running time take part.
    Mixer().CreateMainMainMap(eRACE_CIRCUIT);
    Mixer().InitMixMap(0);
    ASSERT_TRUE(Mixer().m_bMapReady);
    EXPECT_TRUE(UpdateServices(0.1f));
    // The order is fixed: all parameter updates, then one mixing pass, then all process updates.
    // The mixer therefore works with this frame's parameters, and the process updates see its
    // results. 0.1 seconds reach the mixer as 100 ms.
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"0 params 0.10", "1 params 0.10", "mixer 100", "0 process", "1 process"}));
    EXPECT_FLOAT_EQ(SndBase::m_fRunningTime, 0.1f);

    // Paused: the managers stand still, the mixer and the process updates go on.
    gLog.clear();
    // The update takes 0.25 seconds, but the managers are handed a time of 0 while the mixer gets
    // the full 250 ms. The main manager's own time stays at 0.1 for the same reason.
    SetSoundControlState(true, SNDSTATE_PAUSE, "test");
    EXPECT_TRUE(UpdateServices(0.25f));
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"0 params 0.00", "1 params 0.00", "mixer 250", "0 process", "1 process"}));
    EXPECT_FLOAT_EQ(mSound->m_pStateMgr[eMM_MAIN]->m_CurTime, 0.1f);
    SetSoundControlState(false, SNDSTATE_PAUSE, "test");

    // A disc error runs one update of its own, a tenth of a second long, each way.
    const float before = SndBase::m_fRunningTime;
    gLog.clear();
    SetSoundControlState(true, SNDSTATE_ERROR, "GC Error");
    EXPECT_FLOAT_EQ(SndBase::m_fRunningTime, before + 0.1f);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "mixer 100"), 1);
    SetSoundControlState(false, SNDSTATE_ERROR, "GC Error");
    EXPECT_FLOAT_EQ(SndBase::m_fRunningTime, before + 0.2f);
}

// The countdown revs the rev manager queues.
int gQueuedRevs = 0;
void CountQueuedRevs(const MAIEngineRev &)
{
    ++gQueuedRevs;
}

TEST_F(JVXSoundTest, ARestartHappensOnTheNextUpdateAndTheCountdownOneLater)
{
    gQueuedRevs = 0;
    // The message system has to be up before a handler can be added to the port; the handler then
    // counts each rev message sent to "QRev".
    Vexil::System::Init();
    Vexil::_h_HHANDLER__ *queued = Vexil::Handler(&CountQueuedRevs)._AddToPort(UCrc32("QRev"));
    Record({eMM_MAIN, eMM_MUSIC, eMM_PLAYERCAR});
    AddMap(eRACE_CIRCUIT);
    LoadSorqInGame(LoadDone, 0);
    mSound->StartNewGamePlay();
    ASSERT_TRUE(Mixer().m_bMapReady);
    EXPECT_EQ(mScheduler->fSchedule_SimRate->CountTasks(0), 1) << "the audio world test";
    UpdateServices(0.1f); // skipped after the start
    // A pause menu is left open on purpose, in both places that record it, so that the test can
    // show the restart closing it.
    GameFlowSndState[eFE_PauseMenu] = kGameFlowSndStateOn;
    SetSoundControlState(true, SNDSTATE_PAUSE, "PauseMenu");
    gLog.clear();

    mSound->ReStartRace(true);
    // The music manager keeps its states; the others leave the world at once.
    EXPECT_EQ(gLog, (std::vector<std::string>{"0 exit", "2 exit"}));
    // The music is stopped by a control state and not by leaving the world, which is why manager 1
    // has no exit in the log.
    EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_STOP_MUSIC));
    gLog.clear();
    gMapReadyAtExit.clear();

    // ReStartRace only sets the restart up; the map is destroyed and built again in this update,
    // which returns before the library is serviced.
    EXPECT_FALSE(UpdateServices(0.1f)) << "the restart frame ends after the restart";
    // They leave again before the map goes (the race's new start may have entered them since).
    EXPECT_EQ(gLog, (std::vector<std::string>{"0 exit", "2 exit", "0 enter", "2 enter"}));
    EXPECT_EQ(gMapReadyAtExit, (std::vector<bool>{true, true})) << "their map was still there";
    EXPECT_TRUE(Mixer().m_bMapReady);
    EXPECT_FALSE(gb_DORESTART_RACE);
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_PAUSE));
    EXPECT_EQ(GameFlowSndState[eFE_PauseMenu], 0);
    EXPECT_EQ(mScheduler->fSchedule_SimRate->CountTasks(0), 1) << "removed and added again";
    EXPECT_EQ(gQueuedRevs, 0);

    // The rev count was still 0 after the restart's own update, so the countdown rev belongs to
    // this one, when the managers and the new map are in place.
    EXPECT_TRUE(UpdateServices(0.1f));
    EXPECT_EQ(gQueuedRevs, 1);
    Vexil::Handler::Destroy(queued);
    EXPECT_FALSE(gb_Is321);
    // The scheduled task belongs to this sound manager, so it is taken off the list before the
    // teardown, and the id is cleared because the task it names is gone.
    EXPECT_TRUE(mScheduler->fSchedule_SimRate->RemoveTask(mSound->mEventID));
    mSound->mEventID = 0;
    SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "test");
}

// The race's new start enters the world again between the restart and its update: the states
// made then write into the map the update destroys, so each manager leaves the world before it
// enters again, and never holds a second set of states beside a stale one.
TEST_F(JVXSoundTest, ARestartAfterTheRacesNewStartEntersEachManagerOnce)
{
    Record({eMM_MAIN, eMM_MUSIC, eMM_PLAYERCAR});
    AddMap(eRACE_CIRCUIT);
    LoadSorqInGame(LoadDone, 0);
    mSound->StartNewGamePlay();
    UpdateServices(0.1f); // skipped after the start
    gLog.clear();

    // The restart is requested first, and the new start comes before any update. The first update
    // is skipped because of that start, so the restart is still pending after it and is carried
    // out by the second.
    mSound->ReStartRace(true);
    mSound->StartNewGamePlay();
    UpdateServices(0.1f); // skipped after the start
    ASSERT_TRUE(gb_DORESTART_RACE);
    EXPECT_FALSE(UpdateServices(0.1f)) << "the restart's frame";
    EXPECT_FALSE(gb_DORESTART_RACE);
    EXPECT_TRUE(Mixer().m_bMapReady);
    for (const char *manager : {"0", "2"})
    {
        std::vector<std::string> moves;
        // Parameter, process and mixer entries and the other managers are left out, so moves holds
        // just this manager's way in and out of the world.
        for (const std::string &entry : gLog)
            if (entry == std::string(manager) + " enter" || entry == std::string(manager) + " exit")
                moves.push_back(entry.substr(entry.find(' ') + 1));
        // The first exit comes from ReStartRace. The new start adds an exit and an enter, and the
        // restart's update adds another pair. An enter without an exit before it would mean two
        // sets of states at once.
        EXPECT_EQ(moves, (std::vector<std::string>{"exit", "exit", "enter", "exit", "enter"})) << "manager " << manager;
    }
    mScheduler->fSchedule_SimRate->RemoveTask(mSound->mEventID);
    mSound->mEventID = 0;
    SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "test");
}

// The restart's update empties the cop speech's stream: a call queued before the restart is not
// heard at the race's new start.
TEST_F(JVXSoundTest, ARestartPurgesTheCopSpeech)
{
    AddMap(eRACE_CIRCUIT);
    LoadSorqInGame(LoadDone, 0);
    mSound->StartNewGamePlay();
    UpdateServices(0.1f); // skipped after the start
    JVXS_StreamChannel *stream = mSound->m_pStreamManager->GetStreamChannel(STYPE_COPSPEECH);
    ASSERT_NE(stream, nullptr);
    const std::string purge = "SNDSTRM_purge(" + std::to_string(stream->m_handle) + ")";
    // The module slot is global and will point to a local object, so its old value is kept and put
    // back before that object goes out of scope.
    Speech::Module *saved = Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE];
    Speech::GameSpeech cop;
    cop.m_strm = stream;
    long purges[2] = {};
    // The restart purges the stream even with no speech module, so one purge proves nothing. The
    // first round counts those purges with an empty slot, and the second has to count more with
    // the speech in place.
    for (int withCop = 0; withCop < 2; ++withCop)
    {
        Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = withCop ? &cop : nullptr;
        mSound->ReStartRace(true);
        EXPECT_FALSE(UpdateServices(0.1f)) << "the restart's frame";
        // UpdateServices clears the probe first, so the purges made by ReStartRace itself are not
        // counted, only those of the update that carries the restart out.
        const std::vector<std::string> calls = mProbe.CallTexts();
        purges[withCop] = std::count(calls.begin(), calls.end(), purge);
    }
    Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = saved;
    EXPECT_GT(purges[1], purges[0]);
    mScheduler->fSchedule_SimRate->RemoveTask(mSound->mEventID);
    mSound->mEventID = 0;
    SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "test");
}

TEST_F(JVXSoundTest, InterfaceSoundsGoToTheirPlayerByTrigger)
{
    auto *common = new testsupport::RecordingCommonPlayer;
    auto *fe = new testsupport::RecordingFrontEndPlayer;
    mSound->m_pCmnSnd = common;
    mSound->m_pFESnd = fe;
    // The numbers sit on the borders. From -1 to 22 a trigger goes to the common player unchanged;
    // from 23 to 159 it goes to the front end player less 23, so 23 becomes 0 and 159 becomes 136.
    // The numbers 160, 1000 and -2 reach neither player.
    for (int trigger : {-1, 22, 23, 159, 160, 1000, -2})
    {
        mSound->PlayUISoundFX(static_cast<eMenuSoundTriggers>(trigger));
        mSound->StopUISoundFX(static_cast<eMenuSoundTriggers>(trigger));
    }
    EXPECT_EQ(common->played, (std::vector<int>{-1, 22}));
    EXPECT_EQ(common->stopped, (std::vector<int>{-1, 22}));
    EXPECT_EQ(fe->played, (std::vector<int>{0, 136}));
    EXPECT_EQ(fe->stopped, (std::vector<int>{0, 136})) << "160 stops nothing";
}

TEST_F(JVXSoundTest, FrontEndMusicIsDeliveredToTheMusicPortAtOnce)
{
    Vexil::System::Init();
    // The handler has to be a plain function pointer, so its lambda cannot capture anything; the
    // vector is static for that reason and is cleared for a repeated run.
    static std::vector<bool> licenced;
    licenced.clear();
    Vexil::_h_HHANDLER__ *key = Vexil::Handler(+[](const MControlWayloom &m) {
                                    licenced.push_back(m.GetLicenced());
                                })._AddToPort(UCrc32("Wayloom5"));
    mSound->PlayFEMusic(3);
    // No update lies between the call and the removal of the handler, so a message that was merely
    // queued would not be in the list.
    Vexil::Handler::Destroy(key);
    EXPECT_EQ(licenced, std::vector<bool>{true});
}

TEST_F(JVXSoundTest, ObjectsAreFoundByIdAndTheMixerCallbacksUseThem)
{
    // The mixer buffers outlive the hook: leaving the world detaches the state, which writes to
    // the input buffer it was given.
    int out[16], in[16];
    testsupport::NISStreamHook hook(*mSound);
    SFXObj_NISStream &nis = hook.mNIS;
    // The rows show how an id is put together. The top digits give the kind, 0x40 here. The next
    // byte is the manager, so 0x40090050 asks for manager 9. The bit 0x800 stands for state 1, and
    // the digit above the last is the object, so 0x50 is object 5 and 0x60 object 6.
    EXPECT_EQ(mSound->GetSFXBase_Object(0x40000050), &nis);
    EXPECT_EQ(mSound->GetSndBase_Object(0x40000050), &nis);
    EXPECT_EQ(mSound->GetSFXBase_Object(0x60000050), nullptr) << "a controller id";
    EXPECT_EQ(mSound->GetSFXBase_Object(0x20000050), nullptr) << "another kind";
    EXPECT_EQ(mSound->GetSFXBase_Object(0x40000850), nullptr) << "no state 1";
    EXPECT_EQ(mSound->GetSFXBase_Object(0x40090050), nullptr) << "no plane manager";
    EXPECT_EQ(mSound->GetSFXBase_Object(0x40FF0050), nullptr) << "past the table";
    EXPECT_EQ(mSound->GetSFXBase_Object(0x40000060), nullptr) << "no object 6";

    // An id without an object gives a shared dummy block instead of null, so the mixer has a block
    // to work with either way.
    EXPECT_EQ(JVXSound::GetPointerCallback(0x40000060), g_DMIX_DummyInputBlock);
    // The 9 is a marker: words that turn to 0 were cleared by the callback, and a 9 that stays was
    // not touched.
    std::fill(std::begin(out), std::end(out), 9);
    JVXSound::SetSFXOutCallback(0x40000050, out);
    EXPECT_EQ(JVXSound::GetPointerCallback(0x40000050), out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[14], 0);
    EXPECT_EQ(out[15], 9) << "only the first 15 words are cleared";
    // The object needs a state behind it before the input callback is used, because the callback's
    // answer depends on whether that state is attached.
    nis.m_pStateBase = mSound->m_pStateMgr[eMM_MAIN]->GetStateObj(0);
    EXPECT_EQ(JVXSound::SetSFXInputCallback(0x40000050, in), 0) << "the state is not attached";
    EXPECT_EQ(in[15], 1);
    // Attaching null is enough to mark the state as attached, and the same call that gave 0 before
    // now gives 1. An object that does not exist gives 0 as well.
    nis.m_pStateBase->Attach(nullptr);
    EXPECT_EQ(JVXSound::SetSFXInputCallback(0x40000050, in), 1);
    EXPECT_EQ(JVXSound::SetSFXInputCallback(0x40000060, in), 0);
    EXPECT_EQ(JVXSound::GetStateRefCount(eMM_MAIN), 1);
    // The count is that of the states a manager holds, one from the hook here, and an empty slot
    // in the table counts as 0.
    EXPECT_EQ(JVXSound::GetStateRefCount(eMM_PLANE), 0);
}

TEST_F(JVXSoundTest, CutSceneHooksQueueThroughTheStreamObject)
{
    testsupport::NISStreamHook hook(*mSound);
    g_laststartanimid = 0x0D0E5A9Du; // "IntroNisDD"
    mSound->QueueNISButtonThrough(0x1234, -1);
    EXPECT_EQ(hook.mNIS.m_animid, 0u) << "no stream for the intro";
    EXPECT_EQ(hook.ButtonThroughs(), 1) << "scheduled speech cleared all the same";
    g_laststartanimid = 0x55;
    // With -1 as the second argument and 0x55 as the last started animation, the stream is queued
    // for 0x55 and not for the 0x1234 passed in.
    mSound->QueueNISButtonThrough(0x1234, -1);
    EXPECT_EQ(hook.mNIS.m_animid, 0x55u);
    EXPECT_TRUE(SFXObj_NISStream::m_bIsButtonThrough);
    g_bWasLastNISaStart = true;
    // Here the animation passed in, 0x77, is the one that reaches the stream object.
    mSound->QueueNISButtonThrough(0x77, 2);
    EXPECT_EQ(hook.mNIS.m_animid, 0x77u);
    mSound->QueueNISStream(0x88, 1, nullptr);
    EXPECT_EQ(hook.mNIS.m_animid, 0x88u);
    EXPECT_FALSE(SFXObj_NISStream::m_bIsButtonThrough);

    SFXObj_NISStream::m_bNISAudioStreamReady = false;
    EXPECT_FALSE(mSound->IsNISStreamQueued());
    IsAudioStreamingEnabled = 0;
    // The ready flag is still false, so the answer comes from the streaming switch alone: with
    // streaming off a cut scene has nothing to wait for.
    EXPECT_TRUE(mSound->IsNISStreamQueued());
    mSound->QueueNISStream(0x99, 1, nullptr);
    EXPECT_EQ(hook.mNIS.m_animid, 0x88u) << "streaming off";
    IsAudioStreamingEnabled = 1;

    // Two different cut scene states are switched on, and one call has to clear both, so the whole
    // word of control states is compared with 0.
    SetSoundControlState(true, SNDSTATE_NIS_INTRO, "test");
    SetSoundControlState(true, SNDSTATE_NIS_ARREST, "test");
    mSound->NISFinished();
    EXPECT_EQ(g_ActiveCtlStates, 0u);
}

TEST_F(JVXSoundTest, HelicopterAndCarStatesComeFromTheirManagers)
{
    CSTATEMGR_Base *helis = mSound->m_pStateMgr[eMM_HELICOPTER];
    // The manager connects a helicopter to a state it already holds, so the test gives it exactly
    // one. The first spawn takes that state, and the second finds none free and returns null.
    helis->AppendState(new ("test: heli state") CSTATE_Base);
    JVX_HeliState heli;
    CSTATE_Base *state = mSound->SpawnHelicopter(&heli);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->bIsAttached);
    EXPECT_EQ(mSound->SpawnHelicopter(&heli), nullptr) << "one helicopter state";
    mSound->DestroyJVXHeli(&heli);
    EXPECT_FALSE(state->bIsAttached);

    // Each context is served by one manager, but trailer and tractor share the truck manager, so
    // there are six contexts and five managers.
    struct Case
    {
        Sound::Context context;
        eMAINMAPSTATES manager;
    } cases[] = {{Sound::CONTEXT_PLAYER, eMM_PLAYERCAR}, {Sound::CONTEXT_AIRACER, eMM_AIRACECAR},
                 {Sound::CONTEXT_COP, eMM_COPCAR},       {Sound::CONTEXT_TRAFFIC, eMM_TRAFFIC},
                 {Sound::CONTEXT_TRAILER, eMM_TRUCK},    {Sound::CONTEXT_TRACTOR, eMM_TRUCK}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.context);
        CSTATE_Base *carState = new ("test: car state") CSTATE_Base;
        mSound->m_pStateMgr[c.manager]->AppendState(carState);
        auto *car = new ("test: car") JVX_CarState(c.context);
        carState->Attach(car);
        // DestroyJVXCar detaches the state and leaves the car object alive, so the count does not
        // change and the test has to delete the car itself.
        const unsigned before = JVX_CarState::Count();
        mSound->DestroyJVXCar(car);
        EXPECT_FALSE(carState->bIsAttached);
        EXPECT_EQ(JVX_CarState::Count(), before) << "the connection destroys the car state";
        delete car;
        // Leaving the world removes the state just appended. Without this the tractor row would
        // find the trailer row's state still in the truck manager.
        mSound->m_pStateMgr[c.manager]->ExitWorld();
    }
}

// A ready map attaches the player cars in list order: one in a single-player game, two in split
// screen; other cars are passed over.
TEST_F(JVXSoundTest, AReadyMapAttachesThePlayerCars)
{
    for (bool split : {false, true})
    {
        SCOPED_TRACE(split);
        CSTATEMGR_Base *players = mSound->m_pStateMgr[eMM_PLAYERCAR];
        CSTATE_Base *first = new ("test: player state") CSTATE_Base;
        CSTATE_Base *second = new ("test: player state") CSTATE_Base;
        players->AppendState(first);
        players->AppendState(second);
        // The order of construction is the list order, so the traffic car comes before the first
        // player car and the cop between the first and the second. The third player car shows that
        // no more than two are taken even in split screen.
        JVX_CarState traffic(Sound::CONTEXT_TRAFFIC), one(Sound::CONTEXT_PLAYER), cop(Sound::CONTEXT_COP),
            two(Sound::CONTEXT_PLAYER), three(Sound::CONTEXT_PLAYER);
        Sim::Internal::mUserMode = split ? Sim::USER_SPLIT_SCREEN : Sim::USER_SINGLE;
        bIsMapInQueuedFileLoad = true;
        // The callback is called directly, with no map loaded. It clears the waiting flag and
        // connects the cars: one to the first state, and two to the second state only in split
        // screen.
        JVXSound::MixMapReadyCallback();
        EXPECT_FALSE(bIsMapInQueuedFileLoad);
        EXPECT_EQ(first->m_pAttachment, &one);
        EXPECT_EQ(second->bIsAttached, split);
        EXPECT_EQ(second->m_pAttachment, split ? &two : nullptr);
        // The states are dropped here because the cars they point to are locals that end with this
        // round.
        players->ExitWorld();
    }
}

// The mix map follows the race: drag races the drag map, everything else the circuit map, the
// two-player maps in split screen.
TEST_F(JVXSoundTest, GamePlayStartChoosesTheModeAndMixMapByRace)
{
    for (eRACETYPE t : {eRACE_CIRCUIT, eRACE_DRAG, eRACE_TWOCIRC, eRACE_TWODRG})
        AddMap(t);
    struct Case
    {
        const char *what;
        GRace::Type type; // kRaceType_None: free roam
        bool split;
        eSndGameMode mode;
        eRACETYPE map;
    } cases[] = {
        {"drag", GRace::kRaceType_Drag, false, SND_DRAGRACE, eRACE_DRAG},
        {"split-screen drag", GRace::kRaceType_Drag, true, SND_DRAGRACE, eRACE_TWODRG},
        {"circuit", GRace::kRaceType_Circuit, false, SND_STREETRACE, eRACE_CIRCUIT},
        {"split-screen circuit", GRace::kRaceType_Circuit, true, SND_STREETRACE, eRACE_TWOCIRC},
        {"challenge", GRace::kRaceType_Challenge, false, SND_CHALLENGERACE, eRACE_CIRCUIT},
        {"speed trap", GRace::kRaceType_SpeedTrap, false, SND_STREETRACE, eRACE_CIRCUIT},
        {"free roam", GRace::kRaceType_None, false, SND_FREEROAM, eRACE_CIRCUIT},
    };
    // One load serves all rows; the game play start alone has to pick the mode and change the map
    // each time.
    LoadSorqInGame(LoadDone, 0);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<GRaceParameters> race;
        if (c.type != GRace::kRaceType_None)
            race = std::make_unique<GRaceParameters>(c.type);
        // A status without race parameters is what free roam looks like to the sound manager. Both
        // objects live for one row, so the next row starts without the race of the last.
        auto status = std::make_unique<GRaceStatus>(race.get());
        Sim::Internal::mUserMode = c.split ? Sim::USER_SPLIT_SCREEN : Sim::USER_SINGLE;
        mSound->StartNewGamePlay();
        EXPECT_EQ(mSound->m_eSndGameMode, c.mode);
        EXPECT_TRUE(Mixer().m_bMapReady);
        // The file sizes differ by race type, so the size alone shows which of the four maps was
        // read.
        EXPECT_EQ(Mixer().m_nMainMixMapSize, static_cast<int>(MapBytes(c.map).size()));
        EXPECT_FALSE(bIsMapInQueuedFileLoad);
    }
    mScheduler->fSchedule_SimRate->RemoveTask(mSound->mEventID);
    mSound->mEventID = 0;
    SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "test");
}

TEST_F(JVXSoundTest, AMissingMixMapLeavesTheMasterNotReadyAndIsAskedForAgain)
{
    LoadSorqInGame(LoadDone, 0);
    // No map file exists yet. The start goes through without one, and since the waiting flag is
    // cleared the failure does not block the next attempt, which finds the file and succeeds.
    mSound->StartNewGamePlay();
    EXPECT_FALSE(Mixer().m_bMapReady);
    EXPECT_FALSE(bIsMapInQueuedFileLoad) << "the failed map is not waited for";
    AddMap(eRACE_CIRCUIT);
    mSound->StartNewGamePlay();
    EXPECT_TRUE(Mixer().m_bMapReady);
    mScheduler->fSchedule_SimRate->RemoveTask(mSound->mEventID);
    mSound->mEventID = 0;
    SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "test");
}

// A second game play stops every channel but the music; a restart stops and resumes them all.
TEST_F(JVXSoundTest, GamePlayRestartsStopTheStreamChannels)
{
    AddMap(eRACE_CIRCUIT);
    LoadSorqInGame(LoadDone, 0);
    JVXS_StreamManager *streams = mSound->m_pStreamManager;
    ASSERT_NE(streams, nullptr);
    // The handles are read once at the start so that the expected calls can be written as text, in
    // the order cop speech, music, cut scene effects.
    const int cop = streams->GetStreamChannel(STYPE_COPSPEECH)->m_handle;
    const int music = streams->GetStreamChannel(STYPE_MUSIC)->m_handle;
    const int nis = streams->GetStreamChannel(STYPE_NISSFX)->m_handle;
    auto streamCalls = [&]
    {
        std::vector<std::string> out;
        // Only purges and pitch changes are kept, since those are the calls by which a channel is
        // stopped, paused or resumed; the search from position 0 matches them by the beginning of
        // the text.
        for (const std::string &call : mProbe.CallTexts())
            if (call.rfind("SNDSTRM_purge", 0) == 0 || call.rfind("SNDSTRM_pitchmult", 0) == 0)
                out.push_back(call);
        return out;
    };
    auto purge = [](int h) { return "SNDSTRM_purge(" + std::to_string(h) + ")"; };
    auto resume = [](int h) { return "SNDSTRM_pitchmult(" + std::to_string(h) + ", 4096)"; };

    mProbe.ClearCalls();
    mSound->StartNewGamePlay();
    // The first game play after the load only stops the music (its control state pauses it).
    EXPECT_EQ(streamCalls(), std::vector<std::string>{"SNDSTRM_pitchmult(" + std::to_string(music) + ", 0)"});
    mProbe.ClearCalls();
    mSound->StartNewGamePlay();
    // Each stopped channel is purged twice, and the music's handle does not appear at all, so the
    // music plays on through a new game play.
    EXPECT_EQ(streamCalls(), (std::vector<std::string>{purge(cop), purge(cop), purge(nis), purge(nis)}));
    EXPECT_TRUE(Mixer().m_bMapReady) << "the map is built again";

    mProbe.ClearCalls();
    mSound->ReStartRace(false);
    // Unlike the start above, the restart includes the music and gives each channel a resume after
    // its two purges; the calls are complete when ReStartRace returns, with no update in between.
    EXPECT_EQ(streamCalls(), (std::vector<std::string>{purge(cop), purge(cop), resume(cop), purge(music), purge(music),
                                                       resume(music), purge(nis), purge(nis), resume(nis)}));
    EXPECT_EQ(mSound->m_pCmnSnd, nullptr);
    mScheduler->fSchedule_SimRate->RemoveTask(mSound->mEventID);
    mSound->mEventID = 0;
    SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "test");
}

// The music's volume is the master volume times the front end's or the game's music slider.
TEST_F(JVXSoundTest, MusicVolumeFollowsTheSliderOfTheMode)
{
    AudioSettings settings;
    settings.MasterVol = 0.5f;
    settings.FEMusicVol = 0.8f;
    settings.IGMusicVol = 0.4f;
    mSound->m_pCurAudioSettings = &settings;
    mSound->m_eSndGameMode = SND_FRONTEND;
    // 0.5 * 0.8 = 0.4 with the front end slider, and 0.5 * 0.4 = 0.2 with the game's slider once
    // the mode is a race. Without settings the volume is 0, not a default.
    EXPECT_FLOAT_EQ(mSound->GetCurMusicVolume(), 0.4f);
    mSound->m_eSndGameMode = SND_STREETRACE;
    EXPECT_FLOAT_EQ(mSound->GetCurMusicVolume(), 0.2f);
    mSound->m_pCurAudioSettings = nullptr;
    EXPECT_EQ(mSound->GetCurMusicVolume(), 0.0f);
}

TEST_F(JVXSoundTest, FrontEndLoadEntersTheMainAndMusicManagersOnly)
{
    Record({eMM_MAIN, eMM_MUSIC, eMM_PLAYERCAR, eMM_COLLISION});
    AddMap(eRACE_CIRCUIT);
    cFrontendDatabase database;
    // The load reads the profile from this global, so it is set for the length of the call. The
    // sound manager keeps a pointer into the database afterwards, which is why that pointer is
    // cleared below, before the local database ends.
    FEDatabase = &database;
    LoadSorqFrontEnd(LoadDone, 1);
    FEDatabase = nullptr;
    // Player car and collision managers (2 and 7) are recorded too, so their absence shows that
    // the front end leaves them out.
    EXPECT_EQ(gLog, (std::vector<std::string>{"0 enter", "1 enter"}));
    EXPECT_EQ(mSound->m_eSndGameMode, SND_FRONTEND);
    EXPECT_EQ(mSound->m_pCurAudioSettings, &database.CurrentUserProfiles[0].TheOptionsSettings.TheAudioSettings);
    EXPECT_EQ(JVXSorqManager::m_RequiredSlots[eBANK_SLOT_WAYLOOM], 1);
    EXPECT_TRUE(Mixer().m_bMapReady);
    ASSERT_NE(mSound->m_pStreamManager, nullptr);
    EXPECT_NE(mSound->m_pStreamManager->GetStreamChannel(STYPE_COPSPEECH), nullptr);
    EXPECT_NE(mSound->m_pCmnSnd, nullptr);
    EXPECT_NE(mSound->m_pFESnd, nullptr);
    mSound->m_pCurAudioSettings = nullptr;

    gLog.clear();
    UnloadSorqFrontEnd();
    // The unload makes every recorded manager exit, whether or not it had entered, so an exit has
    // to work on a manager without states.
    EXPECT_EQ(gLog, (std::vector<std::string>{"0 exit", "1 exit", "2 exit", "7 exit"}));
    EXPECT_EQ(mSound->m_pStreamManager, nullptr);
    EXPECT_FALSE(Mixer().m_bMapReady);
    EXPECT_EQ(mSound->m_pCmnSnd, nullptr);
    EXPECT_EQ(mSound->m_pFESnd, nullptr);
}

TEST_F(JVXSoundTest, TwoPlayerInGameLoadHasNoCopSpeechAndTurnsSpeechOff)
{
    cFrontendDatabase database;
    // A quick race with two players is what makes the load choose split screen: no cop speech
    // channel, the two-player mix and speech switched off.
    database.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
    database.iNumPlayers = 2;
    database.CurrentUserProfiles[0].TheOptionsSettings.TheAudioSettings.AudioMode = AUDIO_MODE_MONO;
    FEDatabase = &database;
    mProbe.ClearCalls();
    LoadSorqInGame(LoadDone, 4);
    FEDatabase = nullptr;
    ASSERT_NE(mSound->m_pStreamManager, nullptr);
    EXPECT_EQ(mSound->m_pStreamManager->GetStreamChannel(STYPE_COPSPEECH), nullptr);
    EXPECT_NE(mSound->m_pStreamManager->GetStreamChannel(STYPE_MUSIC), nullptr);
    EXPECT_EQ(mSound->m_ePlayerMixMode, JVXS3D_TWO_PLAYER_MIX);
    EXPECT_EQ(IsSpeechEnabled, 0);
    EXPECT_EQ(Speech::Manager::m_speechMode, Speech::SPEECH_SPLITSCREEN_MODE);
    EXPECT_EQ(mSound->m_eSndGameMode, SND_STREETRACE);
    EXPECT_TRUE(bHasDataLoadOccured);
    // The library starts again in the profile's mode.
    EXPECT_EQ(mSound->m_pJVXSND8Wrapper->m_eCurrentAudioMode, AUDIO_MODE_MONO);
    std::vector<std::string> calls = mProbe.CallTexts();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Snd::System::SetOutputMode(OUTPUTMODE_MONO)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Snd::System::ReInit()"), calls.end());
    mSound->m_pCurAudioSettings = nullptr;
    // The load itself has not called back yet. After an in-game load the first update is enough,
    // whereas the front end load lets two updates pass.
    EXPECT_EQ(gCallbacks, 0);
    UpdateServices(0.1f);
    EXPECT_EQ(gCallbackValue, 4);

    // The unload turns speech on again and leaves the reverb presets to the bank loader.
    char presets[SFXObj_Reverb::kNumPresets][4];
    for (int i = 0; i < SFXObj_Reverb::kNumPresets; ++i)
        SFXObj_Reverb::m_pFXEditPatch[i] = presets[i];
    UnloadSorqInGame();
    EXPECT_EQ(IsSpeechEnabled, 1);
    EXPECT_EQ(mSound->m_pStreamManager, nullptr);
    EXPECT_FALSE(bHasDataLoadOccured);
    for (void *preset : SFXObj_Reverb::m_pFXEditPatch)
        EXPECT_EQ(preset, nullptr);
}

// A read that never completes does not hang an unload: after the bound the record is given up.
TEST_F(JVXSoundTest, AnUnloadWaitIsBoundedAndFailsTheRecordStillLoading)
{
    // The loader's fields are set by hand to look like a read in progress: one record in the list,
    // and that record is the current one. No file stands behind it, so nothing will ever complete
    // it.
    gSORQMgr.m_nEndOfList = 1;
    gSORQMgr.m_nCurLoadedBankIndex = 0;
    g_SndAssetList[0].AssetDescription.FileName = Attrib::StringKey("never.abk");
    gSORQMgr.m_pCurLoadSDLP = &g_SndAssetList[0];
    ASSERT_TRUE(mSound->AreResourceLoadsPending());
    mProbe.ClearCalls();
    CloseSound();
    EXPECT_FALSE(mSound->AreResourceLoadsPending());
    EXPECT_EQ(gSORQMgr.IsAssetInList(Attrib::StringKey("never.abk")), -1) << "given up and removed";
    EXPECT_EQ(gSORQMgr.m_nEndOfList, 0);
    // The wait services the library once per round, so the number of service calls is the number
    // of rounds, and equality shows that the wait ran to its limit and no further.
    EXPECT_EQ(LibraryServices(), JVXSound::kMaxUnloadWaitUpdates);
}

// A new game play forgets the first car's shift and turbo descriptions, so that its first car
// chooses again.
TEST_F(JVXSoundTest, ANewGamePlayForgetsTheSharedCarDescriptions)
{
    // The test needs two different addresses that are not null, nothing more; the bytes are
    // aligned so that they can pass as collection pointers.
    alignas(8) static const unsigned char kFirstCar[2][8] = {};
    JVXCar::g_ShiftInfo = reinterpret_cast<const Attrib::Collection *>(kFirstCar[0]);
    JVXCar::g_TurboInfo = reinterpret_cast<const Attrib::Collection *>(kFirstCar[1]);
    LoadSorqInGame(LoadDone, 0);
    mSound->StartNewGamePlay();
    EXPECT_EQ(JVXCar::g_ShiftInfo, nullptr);
    EXPECT_EQ(JVXCar::g_TurboInfo, nullptr);
    mScheduler->fSchedule_SimRate->RemoveTask(mSound->mEventID);
    mSound->mEventID = 0;
    SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "test");
}
} // namespace
