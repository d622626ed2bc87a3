#pragma once
// SoundManagerTest: a framework test with the sound manager up: the audio pool, the library
// wrapper and a JVXSound on the test's audio settings as g_pJVXSound, with the probe that sees
// the library's calls. SetUp opens it (ASSERT_NO_FATAL_FAILURE), TearDown closes it.
#include "audio/audio_memory.h"
#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/snd8_wrapper.h"
#include "audio/sound_framework_fixture.h"
#include "support/sound_probe.h"

#include <gtest/gtest.h>

namespace sndfwtest
{
class SoundManagerTest : public FrameworkTest
{
  protected:
    void OpenSoundManager(int poolSize, AudioSettings *settings)
    {
        gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, poolSize);
        ASSERT_GE(AudioMemoryPool, 0);
        mWrapper = new ("JVXSND8Wrapper") JVXSND8Wrapper;
        ASSERT_TRUE(mWrapper->Initialize());
        mSound = new ("test: JVXSound") JVXSound;
        mSound->m_pCurAudioSettings = settings;
        g_pJVXSound = mSound;
    }
    void CloseSoundManager()
    {
        g_pJVXSound = nullptr;
        if (mSound != nullptr)
            mSound->m_pCurAudioSettings = nullptr;
        delete mSound;
        mSound = nullptr;
        mProbe.ShutDown();
        delete mWrapper;
        mWrapper = nullptr;
    }

    testsupport::SoundProbe mProbe;
    JVXSND8Wrapper *mWrapper = nullptr;
    JVXSound *mSound = nullptr;
};
} // namespace sndfwtest
