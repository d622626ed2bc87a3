#pragma once
// The game audio over the real sound library: a sound probe logging what the audio asks of the
// library, and the audio pool open at its full size (the probe closes it again).
#include "audio/audio_memory.h"
#include "support/sound_probe.h"

#include <gtest/gtest.h>

namespace audiotest
{
constexpr int kAudioPoolSize = 0x11F000;

class AudioTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, kAudioPoolSize);
        ASSERT_GE(AudioMemoryPool, 0);
    }

    testsupport::SoundProbe mProbe;
};
} // namespace audiotest
