#pragma once
// The cop speech module as the game runs it, over the sound library's file fixture: a sound
// manager with audio settings, the stream channels of a race, the speech cache, the PLEXO
// registry, and the speech data on the memory device (event database "speech.evt", PLEXO speech
// block "speech.plx", clump index "speech.idx", speech sample file "mem:speech.big") named by an
// "audiosystem" collection that is the sound manager's local attributes. Load() writes the data,
// starts the speech manager in game mode and runs the queued files until the module has its banks;
// Frame() is one frame of the game for speech: queued files (completed), the sound library's service and
// frames, WorldTimer, the speech manager's update and the posted messages. A log records the messages the speech
// delivers: "start <id>" (port "PlayStart"), "status <id>", "cell started", "cell complete"
// (port "Gameplay"). Everything is put back when the test ends.
#include "attrib/attrib_classes.h"
#include "audio/audio_memory.h"
#include "audio/audio_settings.h"
#include "audio/dynamic_mixer.h"
#include "audio/game_stream_fixture.h"
#include "audio/jvx_sound.h"
#include "audio/snd_base.h"
#include "audio/sound_switches.h"
#include "base/message.h"
#include "base/message_system.h"
#include "data/queued_file.h"
#include "gameplay/gmessages.h"
#include "main/event_queue.h"
#include "main/timer.h"
#include "sound/plexo.h"
#include "speech/speech_cache.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "speech_manager_reset.h"
#include "support/audio_data_writer.h"
#include "support/speech_data_writer.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace speechtest
{
// What Load() publishes: the speech collections, the events of the database, and the banks of
// the speech sample file (bank i: type 1, index i).
struct SpeechData
{
    std::vector<testsupport::SpeechAttribs> attribs;
    std::vector<testsupport::SpeechEventDesc> events;
    std::vector<testsupport::SpeechBankData> banks;
    testsupport::ClumpFault indexFault = testsupport::ClumpFault::kNone;
    // The cut-scene sound-effect data ("nis.evt", "nis.plx", "nis.idx", "mem:nis.big", database 2),
    // published with its events: the sound manager's attributes name it by "nissfxstreams".
    std::vector<testsupport::SpeechEventDesc> nisEvents;
    std::vector<testsupport::SpeechBankData> nisBanks;
};

class SpeechModuleTest : public audiotest::GameStreamTest
{
  protected:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    void SetUp() override
    {
        GameStreamTest::SetUp();
        mSwitches = {IsSoundEnabled, IsSpeechEnabled, IsNISAudioEnabled};
        IsSoundEnabled = IsSpeechEnabled = 1;
        IsNISAudioEnabled = 0;
        mSavedTime = WorldTimer;
        WorldTimer = Timer(4000);
        mSound.m_pCurAudioSettings = &mSettings;
        g_pJVXSound = &mSound;
        InitQueuedFiles();
        EventManager::Init();
        Vexil::System::Init();
        Make(SNDGM_RACE);
        gSpeechCache.Init(0x1B000);
        ASSERT_NE(gSpeechCache.GetEventPool(), nullptr);
        Plexo::System::SetAllocator(&g_PLEXOCoreAllocator);
        Plexo::System::Init();
        mHandlers.push_back(Vexil::Handler(this, &SpeechModuleTest::OnStart)._AddToPort(UCrc32("PlayStart")));
        mHandlers.push_back(Vexil::Handler(this, &SpeechModuleTest::OnStatus)._AddToPort(UCrc32("Gameplay")));
        mHandlers.push_back(Vexil::Handler(this, &SpeechModuleTest::OnStarted)._AddToPort(UCrc32("Gameplay")));
        mHandlers.push_back(Vexil::Handler(this, &SpeechModuleTest::OnComplete)._AddToPort(UCrc32("Gameplay")));
        mObject.SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_SPEECH));
        mObject.SetInputsPtr(mIn);
        mObject.SetOutputsPtr(mOut);
    }
    void TearDown() override
    {
        for (Vexil::_h_HHANDLER__ *key : mHandlers)
            Vexil::Handler::Destroy(key);
        mem.Ungate();
        BlockWhileQueuedFileBusy();
        ServiceQueuedFiles();
        EventManager::RunEvents();
        ResetSpeechManager();
        Plexo::System::Shutdown();
        mLoader.reset();
        gSpeechCache.Dump();
        delete mSound.mLocalAttr;
        mSound.mLocalAttr = nullptr;
        delete mSound.mAttributes;
        mSound.mAttributes = nullptr;
        g_pJVXSound = nullptr;
        mSound.m_pCurAudioSettings = nullptr;
        WorldTimer = mSavedTime;
        IsSoundEnabled = mSwitches[0];
        IsSpeechEnabled = mSwitches[1];
        IsNISAudioEnabled = mSwitches[2];
        GameStreamTest::TearDown();
    }

    // The data on the device, the manager in game mode, the module loaded and its speech object
    // attached. With attach false the object stays detached.
    void Load(const SpeechData &data, bool attach = true)
    {
        LoadModule(data, Speech::COPSPEECH_MODULE);
        if (attach && !HasFatalFailure())
            Speech::Manager::AttachSFXOBJ(Speech::COPSPEECH_MODULE, SFXOBJ_SPEECH, &mObject);
    }
    // The data on the device and the manager in game mode, run until the module has its data.
    void LoadModule(const SpeechData &data, int module)
    {
        Publish(data);
        Speech::Manager::Init(Speech::SPEECH_GAME_MODE);
        Speech::Module *loaded = Speech::Manager::GetSpeechModule(module);
        ASSERT_NE(loaded, nullptr);
        for (int i = 0; i < 200 && !Speech::Manager::m_SPEECH_initted; ++i)
        {
            BlockWhileQueuedFileBusy();
            ServiceQueuedFiles();
        }
        ASSERT_TRUE(loaded->IsDataLoaded());
    }

    // The files on the device and the attributes loaded (the sound manager's local attributes).
    void Publish(const SpeechData &data)
    {
        mFiles = testsupport::LayOutSpeechFiles(data.banks);
        mFiles.index.fault = data.indexFault;
        mem.Put("speech.big", mFiles.big);
        mem.Put("speech.idx", mFiles.index.Write());
        mem.Put("speech.evt", testsupport::SpeechDatabase(data.events).Write());
        std::vector<std::string> names;
        for (const testsupport::SpeechEventDesc &e : data.events)
            names.push_back(e.name);
        mem.Put("speech.plx", testsupport::SpeechPlexoBlock(names));
        if (!data.nisEvents.empty())
        {
            mNISFiles = testsupport::LayOutSpeechFiles(data.nisBanks);
            mem.Put("nis.big", mNISFiles.big);
            mem.Put("nis.idx", mNISFiles.index.Write());
            testsupport::SpeechDbWriter nisDb = testsupport::SpeechDatabase(data.nisEvents);
            nisDb.datID = 2;
            mem.Put("nis.evt", nisDb.Write());
            mem.Put("nis.plx", testsupport::NISSFXPlexoBlock());
        }

        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        testsupport::AddAudioSystemClass(schema);
        testsupport::AddSpeechClasses(schema);
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("audiosystem");
        testsupport::AudioSystemDesc sys;
        sys.name = "speechtest";
        sys.plxPath = "speech.plx";
        sys.bigPath = "mem:speech.big";
        sys.idxPath = "speech.idx";
        sys.evtPath = "speech.evt";
        if (!data.nisEvents.empty())
        {
            testsupport::AudioSystemDesc nis;
            nis.name = "nistest";
            nis.plxPath = "nis.plx";
            nis.bigPath = "mem:nis.big";
            nis.idxPath = "nis.idx";
            nis.evtPath = "nis.evt";
            testsupport::AddAudioSystemCollection(db, nis);
            sys.nisSfxStreams = nis.name;
        }
        testsupport::AddAudioSystemCollection(db, sys);
        testsupport::AddSpeechCollections(db, data.attribs);
        mLoader.reset();
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);
        delete mSound.mLocalAttr;
        mSound.mLocalAttr = new Attrib::Gen::audiosystem(Attrib::StringToKey("speechtest"));
        delete mSound.mAttributes;
        mSound.mAttributes = new Attrib::Gen::audiosystem(Attrib::StringToKey("speechtest"));
        Speech::Manager::mHashMap.clear();
    }

    static Speech::GameSpeech *Cop()
    {
        return static_cast<Speech::GameSpeech *>(Speech::Manager::GetSpeechModule(Speech::COPSPEECH_MODULE));
    }
    // Mixer value n of the speech object.
    void SetMixer(int n, int value) { WriteMixHalfword(mIn, n, value); }
    int Output(int word) const { return mOut[word]; }

    void Frame(float dt = kFrameTime)
    {
        // The device answers at once: a read queued in one frame has completed by the next.
        BlockWhileQueuedFileBusy();
        ServiceQueuedFiles();
        Step();
        WorldTimer.mStart += static_cast<int>(dt * Timer::kTicksPerSecond);
        Speech::Manager::Update(dt);
        EventManager::RunEvents();
    }
    // Frames until done() holds, at most most; whether it held.
    template <typename Done>
    bool RunUntil(Done done, int most = 2000)
    {
        for (int i = 0; i < most; ++i)
        {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    std::vector<std::string> mLog;
    AudioSettings mSettings;
    testsupport::SpeechFiles mFiles;
    testsupport::SpeechFiles mNISFiles;
    SFX_Base mObject;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};

  private:
    static std::string Id(const Speech::ScheduledSpeechEvent *ev)
    {
        return std::to_string(ev != nullptr ? static_cast<int>(ev->ID) : -1);
    }
    void OnStart(const MNotifySpeechStatus &m) { mLog.push_back("start " + Id(m.GetEvent())); }
    void OnStatus(const MNotifySpeechStatus &m) { mLog.push_back("status " + Id(m.GetEvent())); }
    void OnStarted(const MNotifyCellCallStarted &) { mLog.push_back("cell started"); }
    void OnComplete(const MNotifyCellCallComplete &) { mLog.push_back("cell complete"); }

    JVXSound mSound;
    std::vector<int> mSwitches;
    Timer mSavedTime;
    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::vector<Vexil::_h_HHANDLER__ *> mHandlers;
};
} // namespace speechtest
