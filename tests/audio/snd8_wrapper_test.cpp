/*
 * Runs the sound library wrapper against a probe that records library calls as text, so that whole
 * lists of calls can be compared, order and arguments included. Three things must agree after a
 * mode change: the wrapper's current mode, the console's sound setting and the library's output
 * mode. A render mode reaches the library at once, while a mode from the memory card changes the
 * first two and waits for ReInit to reach the third. With sound disabled the same entry points
 * must make no library call.
 */
#include "audio/snd8_wrapper.h"
#include "audio/sound_switches.h"
#include "audio_fixture.h"
#include "base/slot_pool.h"
#include "host/os_settings.h"
#include "sound/snd_sys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using audiotest::AudioTest;
using Calls = std::vector<std::string>;

class SndWrapperTest : public AudioTest
{
  protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        mWrapper = new ("JVXSND8Wrapper") JVXSND8Wrapper;
        ASSERT_NE(mWrapper, nullptr);
    }
    // The library is shut down before the wrapper goes, because deleting the wrapper also deletes
    // the slot pool from which the library holds a slot. After the destructor test the pointer is
    // null and the delete does nothing.
    void TearDown() override
    {
        mProbe.ShutDown();
        delete mWrapper;
    }

    JVXSND8Wrapper *mWrapper = nullptr;
};

// The calls before and after the output mode, which depends on the console's setting.
Calls InitializeCalls(const Calls &outputMode)
{
    Calls calls = {
        "bNewSlotPool(" + std::to_string(kPlexoSlotSize) + ", 256, \"AUD:Plexo SlotPools\", audio pool)",
        "Plexo::System::SetAllocator(g_PLEXOCoreAllocator)",
        "Plexo::System::Init()",
        "Snd::System::VectorToPlexoMutex()",
        "Snd::System::VectorToTern6()",
        "Snd::System::SetMaxBanks(32)",
        "Snd::System::SetOutputSampleRate(DEVICE_MAIN, 32000)",
    };
    // The output mode belongs between the first sample rate call and the voice count. The main
    // device's sample rate is expected twice, once before this point and once after the IOP's.
    calls.insert(calls.end(), outputMode.begin(), outputMode.end());
    for (const char *call :
         {"Snd::System::SetVoices(DEVICE_MAIN, 8)", "Snd::System::SetOutputSampleRate(DEVICE_IOP, 32000)",
          "Snd::System::SetOutputSampleRate(DEVICE_MAIN, 32000)", "Snd::System::SetSndInitsAram(true)",
          "Snd::Memory::SetHeap(DEVICE_MAIN, audio pool, 208896)", "Snd::Memory::SetHeapThreshold(DEVICE_MAIN, 1.00)",
          "Snd::System::Init(591360)"})
        calls.push_back(call);
    return calls;
}

// Mono takes three calls: stereo is set and serviced before the switch to mono.
const Calls kMonoOutput = {"Snd::System::SetOutputMode(OUTPUTMODE_STEREO)", "SNDSYS_service()",
                           "Snd::System::SetOutputMode(OUTPUTMODE_MONO)"};
// Expected for both the stereo and the surround audio mode, which differ in the wrapper but not in
// the library's output.
const Calls kSurroundOutput = {"Snd::System::SetOutputMode(OUTPUTMODE_MATRIX2)"};

TEST_F(SndWrapperTest, InitializeMakesItsCallsInOrderOnAStereoConsole)
{
    ASSERT_TRUE(mWrapper->Initialize());
    EXPECT_EQ(mProbe.CallTexts(), InitializeCalls(kSurroundOutput));
    EXPECT_TRUE(Snd::System::IsInited());
    EXPECT_EQ(sndgs.sso.set.maxbanks, 32);
    EXPECT_EQ(sndgs.sso.set.voicesmaincpu, 8);
    EXPECT_EQ(sndgs.sso.set.initaram, 1);
    EXPECT_EQ(Snd::outputmode, Snd::OUTPUTMODE_MATRIX2);
    // 0x33000 is 208896, the size in the expected SetHeap call.
    EXPECT_EQ(mWrapper->m_nHeapSize, 0x33000);
    EXPECT_EQ(Snd::pheap, mWrapper->m_pSoundHeap);
    EXPECT_EQ(mWrapper->m_eCurrentAudioMode, AUDIO_MODE_STEREO);
    EXPECT_EQ(mWrapper->m_eLastAudioMode, AUDIO_MODE_STEREO);
    EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_STEREO);
    // Asserted, because the pool is read through this pointer next.
    ASSERT_NE(pPlexoSlotPools, nullptr);
    // The registry's own allocator adaptor took the first slot.
    EXPECT_EQ(pPlexoSlotPools->NumAllocatedSlots, 1);
    for (const testsupport::SoundCall &call : mProbe.Calls())
        EXPECT_FALSE(call.inLock) << call.text;
}

TEST_F(SndWrapperTest, InitializeOnAMonoConsoleReachesMonoThroughStereo)
{
    // Must come before Initialize, which takes its starting mode from the console's setting.
    OSSetSoundMode(OS_SOUND_MODE_MONO);
    ASSERT_TRUE(mWrapper->Initialize());
    EXPECT_EQ(mProbe.CallTexts(), InitializeCalls(kMonoOutput));
    EXPECT_EQ(Snd::outputmode, Snd::OUTPUTMODE_MONO);
    EXPECT_EQ(mWrapper->m_eCurrentAudioMode, AUDIO_MODE_MONO);
    EXPECT_EQ(mWrapper->m_eLastAudioMode, AUDIO_MODE_MONO);
    EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_MONO);
}

TEST_F(SndWrapperTest, DestructorDeletesTheSlotPool)
{
    ASSERT_TRUE(mWrapper->Initialize());
    // Copied now, since the wrapper that holds it is about to be deleted.
    void *heap = mWrapper->m_pSoundHeap;
    mProbe.ShutDown();
    delete mWrapper;
    // Keeps TearDown from deleting the wrapper a second time.
    mWrapper = nullptr;
    EXPECT_EQ(pPlexoSlotPools, nullptr);
    // The library heap stays.
    EXPECT_EQ(testsupport::SoundProbe::PoolOf(heap), "audio pool");
}

TEST_F(SndWrapperTest, OutputModeOfEachAudioMode)
{
    struct Row
    {
        int mode;
        Calls calls;
        u32 console;
    };
    // The rows run in order on one wrapper. The value 3 belongs to no mode: it makes no library
    // call, yet it is stored and returned like the others, and the console's stereo may simply be
    // left from the row before.
    const Row rows[] = {
        {AUDIO_MODE_MONO, kMonoOutput, OS_SOUND_MODE_MONO},
        {AUDIO_MODE_STEREO, kSurroundOutput, OS_SOUND_MODE_STEREO},
        {AUDIO_MODE_SURROUND, kSurroundOutput, OS_SOUND_MODE_STEREO},
        {3, {}, OS_SOUND_MODE_STEREO},
    };
    for (const Row &row : rows)
    {
        mProbe.ClearCalls();
        auto mode = static_cast<eSndAudioMode>(row.mode);
        EXPECT_EQ(mWrapper->SetAudioRenderMode(mode), mode);
        EXPECT_EQ(mProbe.CallTexts(), row.calls) << row.mode;
        EXPECT_EQ(mWrapper->m_eCurrentAudioMode, mode);
        EXPECT_EQ(OSGetSoundMode(), row.console) << row.mode;
    }
}

TEST_F(SndWrapperTest, MemoryCardModeIsLimitedByTheConsole)
{
    struct Row
    {
        u32 console;
        int stored;
        eSndAudioMode applied;
    };
    // A mono console turns every stored mode into mono. A stereo console keeps stereo and
    // surround, but a stored mono becomes stereo.
    const Row rows[] = {
        {OS_SOUND_MODE_MONO, AUDIO_MODE_MONO, AUDIO_MODE_MONO},
        {OS_SOUND_MODE_MONO, AUDIO_MODE_STEREO, AUDIO_MODE_MONO},
        {OS_SOUND_MODE_MONO, AUDIO_MODE_SURROUND, AUDIO_MODE_MONO},
        {OS_SOUND_MODE_STEREO, AUDIO_MODE_MONO, AUDIO_MODE_STEREO},
        {OS_SOUND_MODE_STEREO, AUDIO_MODE_STEREO, AUDIO_MODE_STEREO},
        {OS_SOUND_MODE_STEREO, AUDIO_MODE_SURROUND, AUDIO_MODE_SURROUND},
        // A value no mode has (from a damaged card) keeps the console's own.
        {OS_SOUND_MODE_STEREO, 9, AUDIO_MODE_STEREO},
        {OS_SOUND_MODE_STEREO, -1, AUDIO_MODE_STEREO},
    };
    for (const Row &row : rows)
    {
        // Set again for each row, because applying a mode can also write the console's setting.
        OSSetSoundMode(row.console);
        mProbe.ClearCalls();
        EXPECT_EQ(mWrapper->SetAudioModeFromMemoryCard(static_cast<eSndAudioMode>(row.stored)), row.applied)
            << row.console << " " << row.stored;
        EXPECT_EQ(mWrapper->m_eCurrentAudioMode, row.applied);
        EXPECT_EQ(OSGetSoundMode(), row.applied == AUDIO_MODE_MONO ? OS_SOUND_MODE_MONO : OS_SOUND_MODE_STEREO);
        // The library output waits for the next ReInit.
        EXPECT_TRUE(mProbe.CallTexts().empty()) << row.console << " " << row.stored;
    }
}

TEST_F(SndWrapperTest, ReInitAppliesTheModeInForce)
{
    ASSERT_TRUE(mWrapper->Initialize());
    EXPECT_EQ(mWrapper->SetAudioModeFromMemoryCard(AUDIO_MODE_SURROUND), AUDIO_MODE_SURROUND);
    mProbe.ClearCalls();
    mWrapper->ReInit();
    // The output mode has to be set before the library starts again, so the order of the two calls
    // matters.
    EXPECT_EQ(mProbe.CallTexts(), (Calls{"Snd::System::SetOutputMode(OUTPUTMODE_MATRIX2)", "Snd::System::ReInit()"}));
    EXPECT_TRUE(Snd::System::IsInited());
    mWrapper->Update();
    // Still the two calls from ReInit: Update added none.
    EXPECT_TRUE(mProbe.CallTexts().size() == 2);
}

TEST_F(SndWrapperTest, SoundDisabledTurnsTheFeaturesOffAndTouchesNothing)
{
    IsSoundEnabled = 0;
    // The console says mono, yet the default below is stereo, which shows that the console's
    // setting is not used while sound is off.
    OSSetSoundMode(OS_SOUND_MODE_MONO);
    EXPECT_EQ(mWrapper->GetDefaultPlatformAudioMode(), AUDIO_MODE_STEREO);
    EXPECT_EQ(IsAudioStreamingEnabled, 0);
    EXPECT_EQ(IsNISAudioEnabled, 0);
    EXPECT_EQ(IsSpeechEnabled, 0);

    // Switched on again, so that Initialize is seen to clear all three by itself.
    IsAudioStreamingEnabled = IsNISAudioEnabled = IsSpeechEnabled = 1;
    EXPECT_FALSE(mWrapper->Initialize());
    EXPECT_EQ(IsAudioStreamingEnabled + IsNISAudioEnabled + IsSpeechEnabled, 0);
    // While sound is off the requested mode comes back unchanged: surround is not cut down to
    // mono, as it would be on this console with sound on.
    EXPECT_EQ(mWrapper->SetAudioModeFromMemoryCard(AUDIO_MODE_SURROUND), AUDIO_MODE_SURROUND);
    EXPECT_EQ(mWrapper->SetAudioRenderMode(AUDIO_MODE_MONO), AUDIO_MODE_MONO);
    mWrapper->ReInit();
    EXPECT_TRUE(mProbe.CallTexts().empty());
    EXPECT_EQ(pPlexoSlotPools, nullptr);
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_EQ(OSGetSoundMode(), OS_SOUND_MODE_MONO);
}
} // namespace
