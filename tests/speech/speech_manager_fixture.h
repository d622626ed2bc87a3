#pragma once
// The speech manager over a test's speech collections: a sound manager with audio settings (speech
// volume 1), the speech cache's event pool, the speech and cut-scene switches on, the PLEXO
// registry started, and a log of the messages the manager delivers on "Gameplay". Start() loads
// the collections and initialises the manager in the front-end mode (no modules); Publish() binds
// an event database, its PLEXO speech block and a bank to the game channel, so that dispatched
// events choose sentences. Everything is put back when the test ends.
#include "audio/audio_memory.h"
#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/sound_switches.h"
#include "base/message.h"
#include "base/message_system.h"
#include "base/slot_pool.h"
#include "gameplay/gmessages.h"
#include "main/timer.h"
#include "sound/plexo.h"
#include "sound/spch.h"
#include "speech/speech_cache.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_manager.h"
#include "speech_manager_reset.h"
#include "support/speech_data_writer.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace speechtest
{
using testsupport::SpeechAttribs;

inline Timer Seconds(float s)
{
    return Timer().SetTime(s);
}

// A speech collection of an interface, built up by field.
struct Speech_ : SpeechAttribs
{
    Speech_(const char *interfaceName, uint32_t speechId)
    {
        name = interfaceName;
        id = speechId;
    }
    Speech_ &Expiry(float s) { return expiry = s, *this; }
    Speech_ &Priority(uint16_t p) { return priority = p, *this; }
    Speech_ &Range(float m) { return cullingRange = m, *this; }
    Speech_ &Back(float s) { return backTime = s, *this; }
    Speech_ &NoDropout() { return doNotDropout = true, *this; }
    Speech_ &Follows(std::vector<std::string> names) { return depFollow = std::move(names), *this; }
    Speech_ &Recalls(std::vector<std::string> names) { return recallList = std::move(names), *this; }
    Speech_ &With(const char *attribute, const testsupport::AttribValue &value)
    {
        Set(attribute, value);
        return *this;
    }
};

class SpeechManagerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        mSwitches = {IsSoundEnabled, IsSpeechEnabled, IsNISAudioEnabled};
        IsSoundEnabled = IsSpeechEnabled = 1;
        IsNISAudioEnabled = 0;
        mSavedWorld = WorldTimer;
        WorldTimer = Timer(4000000); // 1000 s
        mSound.m_pCurAudioSettings = &mSettings;
        g_pJVXSound = &mSound;
        gSpeechCache.Init(0x1B000);
        ASSERT_NE(gSpeechCache.GetEventPool(), nullptr);
        Plexo::System::SetAllocator(&g_PLEXOCoreAllocator);
        Plexo::System::Init();
        Vexil::System::Init();
        mHandlers.push_back(Vexil::Handler(this, &SpeechManagerTest::OnStarted)._AddToPort(UCrc32("Gameplay")));
        mHandlers.push_back(Vexil::Handler(this, &SpeechManagerTest::OnComplete)._AddToPort(UCrc32("Gameplay")));
        mHandlers.push_back(Vexil::Handler(this, &SpeechManagerTest::OnStatus)._AddToPort(UCrc32("Gameplay")));
    }
    void TearDown() override
    {
        for (Vexil::_h_HHANDLER__ *key : mHandlers)
            Vexil::Handler::Destroy(key);
        speechtest::ResetSpeechManager();
        for (void *block : mBlocks)
            Plexo::System::Unsubscribe(block);
        for (unsigned char *p : mKept)
            gAudioMemoryManager.FreeMemory(p);
        Plexo::System::Shutdown();
        mLoader.reset();
        gSpeechCache.Dump();
        g_pJVXSound = nullptr;
        mSound.m_pCurAudioSettings = nullptr;
        IsSoundEnabled = mSwitches[0];
        IsSpeechEnabled = mSwitches[1];
        IsNISAudioEnabled = mSwitches[2];
        WorldTimer = mSavedWorld;
    }

    // The collections, then the manager in front-end mode.
    void Start(const std::vector<SpeechAttribs> &events, float rampX = 0.0f, float rampY = 0.0f)
    {
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::SpeechVaultPack(events, rampX, rampY));
        ASSERT_NE(mLoader->Load("db"), nullptr);
        Speech::Manager::mHashMap.clear();
        Speech::Manager::Init(Speech::SPEECH_FRONTEND_MODE);
    }

    // The events' database, their PLEXO block and one bank of `samples` lines on the game channel.
    void Publish(const std::vector<testsupport::SpeechEventDesc> &events, int samples = 1)
    {
        std::vector<std::string> names;
        for (const testsupport::SpeechEventDesc &e : events)
            names.push_back(e.name);
        std::vector<uint8_t> block = testsupport::SpeechPlexoBlock(names);
        unsigned char *plx = Keep(block);
        ASSERT_EQ(Plexo::System::Subscribe(plx, static_cast<unsigned>(block.size())), Plexo::RESULT_OK);
        mBlocks.push_back(plx);
        std::vector<uint8_t> db = testsupport::SpeechDatabase(events).Write();
        ASSERT_EQ(SPCH_AddEventDB(reinterpret_cast<char *>(Keep(db)), GAME_CHANNEL, static_cast<unsigned>(db.size())),
                  1);
        std::vector<std::vector<uint8_t>> lines(static_cast<size_t>(samples), testsupport::SpeechLine(100));
        testsupport::SpeechFiles files = testsupport::LayOutSpeechFiles({testsupport::SpeechBankOf(lines)});
        std::vector<uint8_t> header = files.index.banks.at(0).header;
        unsigned char *bankMem = Keep(std::vector<uint8_t>(static_cast<size_t>(SPCH_GetBankPtrMemSize(1)), 0));
        SPCH_InitBankMem(1, reinterpret_cast<char *>(bankMem));
        ASSERT_GE(SPCH_AddBank(reinterpret_cast<char *>(Keep(header)), static_cast<unsigned>(header.size())), 0);
        Speech::SetSpeechHandles();
    }

    unsigned char *Keep(const std::vector<uint8_t> &bytes)
    {
        auto *p = static_cast<unsigned char *>(
            gAudioMemoryManager.AllocateMemory(static_cast<int>(bytes.size() ? bytes.size() : 1), "test", false));
        std::copy(bytes.begin(), bytes.end(), p);
        mKept.push_back(p);
        return p;
    }

    static Speech::SchedSpchEvents &Queue(Speech::SchedSpeechEventTypes q) { return Speech::Manager::mEvents[q]; }
    // Event ids queued in q, in order.
    static std::vector<int> Ids(Speech::SchedSpeechEventTypes q)
    {
        std::vector<int> ids;
        for (const Speech::ScheduledSpeechEvent *ev : Queue(q))
            ids.push_back(static_cast<int>(ev->ID));
        return ids;
    }

    std::vector<std::string> mLog;
    AudioSettings mSettings;

  private:
    void OnStarted(const MNotifyCellCallStarted &) { mLog.push_back("cell started"); }
    void OnComplete(const MNotifyCellCallComplete &) { mLog.push_back("cell complete"); }
    void OnStatus(const MNotifySpeechStatus &m)
    {
        mLog.push_back("status " + std::to_string(m.GetEvent() != nullptr ? static_cast<int>(m.GetEvent()->ID) : -1));
    }

    JVXSound mSound;
    std::vector<int> mSwitches;
    Timer mSavedWorld;
    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::vector<Vexil::_h_HHANDLER__ *> mHandlers;
    std::vector<void *> mBlocks;
    std::vector<unsigned char *> mKept;
};
} // namespace speechtest
