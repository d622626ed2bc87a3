#include "audio/audio_memory.h"
#include "audio/sound_driver.h"
#include "audio/sound_switches.h"
#include "base/slot_pool.h"
#include "sound/snd_sys.h"
#include "support/sound_probe.h"

#include <gtest/gtest.h>

// The driver starts once a process, so each case has a process of its own.
TEST(SoundDriverOwnProcessTest, StartOpensTheAudioPoolAndStartsTheLibraryOnce)
{
    testsupport::SoundProbe probe;
    InitializeSoundDriver();
    EXPECT_EQ(IsSoundEnabled, 1);
    ASSERT_GE(AudioMemoryPool, 0);
    EXPECT_EQ(gAudioMemoryManager.m_memoryPoolSize, 0x11F000);
    EXPECT_TRUE(Snd::System::IsInited());
    ASSERT_NE(pPlexoSlotPools, nullptr);
    std::vector<std::string> calls = probe.CallTexts();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(),
              "bNewSlotPool(" + std::to_string(kPlexoSlotSize) + ", 256, \"AUD:Plexo SlotPools\", audio pool)");
    EXPECT_EQ(calls.back(), "Snd::System::Init(591360)");

    probe.ClearCalls();
    InitializeSoundDriver();
    EXPECT_TRUE(probe.CallTexts().empty());
    EXPECT_EQ(gAudioMemoryManager.m_memoryPoolSize, 0x11F000);
}

TEST(SoundDriverOffOwnProcessTest, SoundOffOpensASmallPoolAndLeavesTheLibraryAlone)
{
    testsupport::SoundProbe probe;
    IsSoundEnabled = 0;
    InitializeSoundDriver();
    ASSERT_GE(AudioMemoryPool, 0);
    EXPECT_EQ(gAudioMemoryManager.m_memoryPoolSize, 0x4000);
    EXPECT_TRUE(probe.CallTexts().empty());
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_EQ(pPlexoSlotPools, nullptr);
}
