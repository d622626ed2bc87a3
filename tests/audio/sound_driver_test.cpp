/*
 * Checks what InitializeSoundDriver sets up with sound on and with sound off. With sound on it
 * opens the large audio pool, then makes the slot pools and starts the library, and the probe's
 * log shows the order of those steps. A second call must add nothing to the log and keep the same
 * sound manager. With sound off there is a small pool holding the sound manager, and the library
 * stays untouched.
 */
#include "audio/audio_memory.h"
#include "audio/jvx_sound.h"
#include "audio/loading_sound_entry.h"
#include "audio/sound_driver.h"
#include "audio/sound_switches.h"
#include "base/slot_pool.h"
#include "sound/snd_sys.h"
#include "support/own_process.h"
#include "support/sound_probe.h"

#include <gtest/gtest.h>

// The driver starts once a process, so each case has a process of its own.
TEST(SoundDriverOwnProcessTest, StartOpensTheAudioPoolAndStartsTheLibraryOnce)
{
    SKIP_IN_A_SHARED_PROCESS();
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
    // The library starts, then the stitch player makes its two pools in the audio pool.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "Snd::System::Init(591360)");
    // A match at position 0 means "starts with"; the slot size that follows is left open.
    EXPECT_EQ(calls[calls.size() - 2].rfind("bNewSlotPool(", 0), 0u);
    EXPECT_NE(calls[calls.size() - 2].find(", 129, \"SampleWrapper SlotPool\", audio pool)"), std::string::npos);
    EXPECT_NE(calls.back().find(", 45, \"Stitch SlotPool\", audio pool)"), std::string::npos);
    ASSERT_NE(g_pJVXSound, nullptr);
    EXPECT_NE(g_pJVXSound->m_pJVXSND8Wrapper, nullptr);
    EXPECT_NE(g_pJVXSound->m_pKRZMixMaster, nullptr);

    // Empties the log so that whatever the second start does would stand out.
    probe.ClearCalls();
    JVXSound *sound = g_pJVXSound;
    InitializeSoundDriver();
    EXPECT_TRUE(probe.CallTexts().empty());
    EXPECT_EQ(g_pJVXSound, sound);
    EXPECT_EQ(gAudioMemoryManager.m_memoryPoolSize, 0x11F000);
}

TEST(SoundDriverOffOwnProcessTest, SoundOffOpensASmallPoolAndLeavesTheLibraryAlone)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::SoundProbe probe;
    // Has to be set before the start, which chooses the pool size by it.
    IsSoundEnabled = 0;
    InitializeSoundDriver();
    ASSERT_GE(AudioMemoryPool, 0);
    EXPECT_EQ(gAudioMemoryManager.m_memoryPoolSize, 0x4000);
    EXPECT_TRUE(probe.CallTexts().empty());
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_EQ(pPlexoSlotPools, nullptr);
    // The sound manager alone, in the small pool; the loads complete at once.
    ASSERT_NE(g_pJVXSound, nullptr);
    // An address inside the pool's 0x4000 bytes shows that the sound manager was allocated there
    // and not on the general heap.
    auto at = reinterpret_cast<uintptr_t>(g_pJVXSound);
    auto base = reinterpret_cast<uintptr_t>(gAudioMemoryManager.m_pMemoryPoolMem);
    EXPECT_TRUE(at >= base && at < base + 0x4000);
    EXPECT_EQ(g_pJVXSound->m_pJVXSND8Wrapper, nullptr);
    EXPECT_EQ(g_pJVXSound->m_pStateMgr[0], nullptr);
    // Static so that the lambda needs no capture to reach it.
    static int value = 0;
    LoadSorqFrontEnd([](int v) { value = v; }, 7);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(g_pJVXSound->IsNISStreamQueued());
}
