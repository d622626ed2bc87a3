#include "audio/sound_driver.h"

#include "base/memory_pool.h"
#include "sound/snd_sys.h"

namespace
{
const int kSoundHeapSize = 0x33000;
const int kSoundInitSize = 0x90600;
const int kMainSampleRate = 32000;
bool gSoundStarted = false;
} // namespace

// TODO: the game audio framework completes this (the audio pool, the sound manager and its
// registry, mix master and state managers); until then it starts the sound library with the
// sound manager's options on a heap of its own.
void InitializeSoundDriver()
{
    if (gSoundStarted)
        return;
    void *heap = bMalloc(kSoundHeapSize, 0);
    if (heap == nullptr)
        return;
    gSoundStarted = true;
    Snd::System::SetMaxBanks(32);
    Snd::System::SetOutputSampleRate(Snd::DEVICE_MAIN, kMainSampleRate);
    Snd::System::SetVoices(Snd::DEVICE_MAIN, 8);
    Snd::System::SetSndInitsAram(true);
    Snd::Memory::SetHeap(Snd::DEVICE_MAIN, heap, kSoundHeapSize);
    Snd::Memory::SetHeapThreshold(Snd::DEVICE_MAIN, 1.0f);
    Snd::System::Init(kSoundInitSize);
}
