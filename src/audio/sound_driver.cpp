#include "audio/sound_driver.h"

#include "audio/audio_memory.h"
#include "audio/snd8_wrapper.h"
#include "audio/sound_switches.h"

namespace
{
constexpr int kAudioPoolSize = 0x11F000;
constexpr int kAudioPoolSizeSoundOff = 0x4000; // room for the sound manager alone
const char kWrapperName[] = "JVXSND8Wrapper";

// TODO: the sound manager completes this: it holds the wrapper (m_pJVXSND8Wrapper); until it
// exists the driver start keeps it here.
JVXSND8Wrapper *gSndWrapper = nullptr;
bool gDriverStarted = false;
} // namespace

// TODO: the sound manager completes this: the JVXSound made in the audio pool ("AUD:JVXSound")
// and its driver start around the wrapper (the mix master, stitched-sample player and rev manager,
// the 11 state managers in their table and the five mixer callbacks). Until then the audio pool
// is opened and the sound library started.
void InitializeSoundDriver()
{
    if (gDriverStarted)
        return;
    gDriverStarted = true;
    gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, IsSoundEnabled ? kAudioPoolSize : kAudioPoolSizeSoundOff);
    if (!IsSoundEnabled)
        return;
    gSndWrapper = new (kWrapperName) JVXSND8Wrapper;
    // Sound that cannot start stays off until the program ends.
    if (gSndWrapper == nullptr || !gSndWrapper->Initialize())
        IsSoundEnabled = 0;
}
