#pragma once
// The car sound objects over the real sound library, headless: the sound object framework, the
// audio pool at full size, the library started by the game's own set-up with a probe logging what
// it is asked, the message ports, and the banks' event classes the objects play published as a
// bank would publish them (the class handles start unbound, so every object's first creation binds
// them), and a sound manager in stereo. Blocks are withdrawn and everything is shut down
// afterwards.
#include "attrib/attrib_classes.h"
#include "audio/audio_memory.h"
#include "audio/audio_settings.h"
#include "audio/dynamic_mixer.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/snd8_wrapper.h"
#include "audio/sound_framework_fixture.h"
#include "base/message_system.h"
#include "base/slot_pool.h"
#include "sfx/sound_manager_fixture.h"
#include "support/sound_class_block.h"
#include "support/sound_probe.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace carsfxtest
{
constexpr int kAudioPoolSize = 0x11F000;

// The engine description's attributes as the car objects read them, in the data of a vault.
inline void DescribeEngineAudio(testsupport::VaultSchema &schema)
{
    schema.Class("engineaudio")
        .LayoutSize(Attrib::Gen::engineaudio::GetLayoutSize())
        .Field("MinRPM", "float")
        .Field("MaxRPM", "float")
        .Field("CarID", "int")
        .Field("Tranny", "bool")
        .Field("BankName_auxRAM", "Attrib::StringKey")
        .Field("BankName_mainRAM", "Attrib::StringKey")
        .Field("Filename_MandoloAccel", "Attrib::StringKey")
        .Field("Filename_MandoloDecel", "Attrib::StringKey")
        .Array("#EE501C6A", "Attrib::StringKey");
}

class CarSfxTest : public sndfwtest::SoundManagerTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        Vexil::System::Init();
        ASSERT_NO_FATAL_FAILURE(OpenSoundManager(kAudioPoolSize, &mSettings));
        ResetHandles();
        Publish(mMainBlock, "MAIN", {"FX_Camera", "FX_UVES"});
        Publish(mEngineBlock, "ENGINE", {"CAR", "CAR_TRANNY"});
        mProbe.ClearCalls();
    }
    void TearDown() override
    {
        Withdraw(mMainBlock);
        Withdraw(mEngineBlock);
        ResetHandles();
        CloseSoundManager();
        FrameworkTest::TearDown();
    }

    static void Publish(std::vector<uint8_t> &block, const char *system, std::vector<const char *> classes)
    {
        testsupport::PublishSoundClasses(block, system, classes);
    }
    static void Withdraw(std::vector<uint8_t> &block) { testsupport::WithdrawSoundClasses(block); }
    // The registry goes with the probe: handles bound in one test must not outlive it.
    static void ResetHandles()
    {
        for (Plexo::ClassHandle *h :
             {&Plexo::gFX_CameraHandle, &Plexo::gFX_UVESHandle, &Plexo::gCARHandle, &Plexo::gCAR_TRANNYHandle})
            *h = Plexo::ClassHandle{};
    }
    static int LiveSlots() { return pPlexoSlotPools->NumAllocatedSlots; }

    // Input n of a 16-word mixer input block holds value in its half of word n / 2.
    static void SetInput(int *block, int n, int value) { WriteMixHalfword(block, n, value); }

    AudioSettings mSettings; // stereo
    std::vector<uint8_t> mMainBlock;
    std::vector<uint8_t> mEngineBlock;
};

// Holds one reference on an instance, as the sound library does while the sound plays.
class PlayingReference
{
  public:
    explicit PlayingReference(Plexo::Class *instance) : mInstance(instance)
    {
        mClient = new Plexo::ClassDestructorClient{{nullptr, nullptr}, &OnDestroyed, nullptr};
        mInstance->SubscribeDestructor(mClient);
    }
    ~PlayingReference() { delete mClient; }
    PlayingReference(const PlayingReference &) = delete;
    PlayingReference &operator=(const PlayingReference &) = delete;
    // The sound ends: the library lets go of it.
    void End()
    {
        if (mInstance != nullptr)
            mInstance->UnsubscribeDestructor(mClient);
        mInstance = nullptr;
    }

  private:
    static void OnDestroyed(Plexo::Class *, void *) {}
    Plexo::Class *mInstance;
    Plexo::ClassDestructorClient *mClient = nullptr;
};
} // namespace carsfxtest
