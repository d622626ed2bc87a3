/*
 * Brings the sound library up once and afterwards changes only its output mode. Initialize builds
 * the slot pool and the library heap, sets the options and starts the library last. Mode changes
 * go two ways: the console's stored setting through OSSetSoundMode, and the library's output
 * through SetSnd8RenderMode. SetAudioRenderMode does both, ReInit only the library side, and the
 * memory-card path only the console side. Every operation first asks SoundIsOff, which also clears
 * the dependent feature flags.
 */
#include "audio/snd8_wrapper.h"

#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/sound_switches.h"
#include "base/slot_pool.h"
#include "host/os_settings.h"
#include "sound/plexo.h"
#include "sound/snd_sys.h"

namespace
{
constexpr int kMaxBanks = 32;
constexpr int kHeapSize = 0x33000;
constexpr int kMainVoices = 8;
constexpr int kIopSampleRate = 32000;
constexpr float kHeapThreshold = 1.0f;
constexpr int kLibraryInitSize = 0x90600;
const char kSlotPoolName[] = "AUD:Plexo SlotPools";
const char kHeapName[] = "SND Heap";

// With sound off every operation clears the features that hang on it and does nothing more.
bool SoundIsOff()
{
    if (IsSoundEnabled)
        return false;
    IsAudioStreamingEnabled = 0;
    IsNISAudioEnabled = 0;
    IsSpeechEnabled = 0;
    return true;
}

// The console setting has only two values, so surround is stored as stereo. Reading it back
// through GetDefaultPlatformAudioMode therefore gives stereo, never surround.
u32 ConsoleSoundMode(eSndAudioMode mode)
{
    return mode == AUDIO_MODE_MONO ? OS_SOUND_MODE_MONO : OS_SOUND_MODE_STEREO;
}

// Takes an int so that a stored number outside the enum can be tested: 0 to 2 pass, while -1 or 3
// fail.
bool IsAudioMode(int mode)
{
    return mode >= AUDIO_MODE_MIN && mode <= AUDIO_MODE_MAX;
}
} // namespace

JVXSND8Wrapper::JVXSND8Wrapper()
    : m_pSoundHeap(nullptr), m_pStreamBuff(nullptr), m_nHeapSize(0), m_nStreamSize(0),
      m_eCurrentAudioMode(AUDIO_MODE_STEREO), m_eLastAudioMode(AUDIO_MODE_STEREO)
{
    nPlexoSlotPoolSizes = kPlexoSlotSize;
    pPlexoSlotPools = nullptr;
}

JVXSND8Wrapper::~JVXSND8Wrapper()
{
    // The pool is null when Initialize never ran or returned early because sound was off.
    if (pPlexoSlotPools != nullptr)
        bDeleteSlotPool(pPlexoSlotPools);
    pPlexoSlotPools = nullptr;
}

// The order matters: the slot pool and the allocator are in place before PLEXO's Init, and the
// voices, rates, output mode and heap are all set before Snd::System::Init, which comes last. A
// new option that the library reads at start-up belongs above that call.
bool JVXSND8Wrapper::Initialize()
{
    if (SoundIsOff())
        return false;
    pPlexoSlotPools = bNewSlotPool(nPlexoSlotPoolSizes, kPlexoSlotCount, kSlotPoolName, AudioMemoryPool);
    Plexo::System::SetAllocator(&g_PLEXOCoreAllocator);
    Plexo::System::Init();
    Snd::System::VectorToPlexoMutex();
    Snd::System::VectorToTern6();
    Snd::System::SetMaxBanks(kMaxBanks);
    m_nHeapSize = kHeapSize;
    m_pSoundHeap = gAudioMemoryManager.AllocateMemory(m_nHeapSize, kHeapName, false);
    Snd::System::SetOutputSampleRate(Snd::DEVICE_MAIN, MAIN_SAMPLERATE);
    // Both fields start from the console's setting. Later mode changes touch only
    // m_eCurrentAudioMode, so m_eLastAudioMode keeps the start-up value.
    m_eCurrentAudioMode = m_eLastAudioMode = GetDefaultPlatformAudioMode();
    SetAudioRenderMode(m_eCurrentAudioMode);
    Snd::System::SetVoices(Snd::DEVICE_MAIN, kMainVoices);
    Snd::System::SetOutputSampleRate(Snd::DEVICE_IOP, kIopSampleRate);
    Snd::System::SetOutputSampleRate(Snd::DEVICE_MAIN, MAIN_SAMPLERATE);
    Snd::System::SetSndInitsAram(true);
    Snd::Memory::SetHeap(Snd::DEVICE_MAIN, m_pSoundHeap, m_nHeapSize);
    Snd::Memory::SetHeapThreshold(Snd::DEVICE_MAIN, kHeapThreshold);
    Snd::System::Init(kLibraryInitSize);
    return true;
}

void JVXSND8Wrapper::ReInit()
{
    if (SoundIsOff())
        return;
    // The sound manager's current settings choose the mode; a stored value that names no mode
    // keeps the one in force.
    if (g_pJVXSound != nullptr && g_pJVXSound->m_pCurAudioSettings != nullptr &&
        IsAudioMode(g_pJVXSound->m_pCurAudioSettings->AudioMode))
        m_eCurrentAudioMode = g_pJVXSound->m_pCurAudioSettings->AudioMode;
    // The console's stored mode is left alone here; only the library follows the settings, before
    // it is re-initialised.
    SetSnd8RenderMode(m_eCurrentAudioMode);
    Snd::System::ReInit();
}

void JVXSND8Wrapper::Update()
{
    // Called for its side effect: while sound is off, the three feature flags are cleared again on
    // each update.
    SoundIsOff();
}

eSndAudioMode JVXSND8Wrapper::GetDefaultPlatformAudioMode()
{
    if (SoundIsOff())
        return AUDIO_MODE_STEREO;
    return OSGetSoundMode() != OS_SOUND_MODE_MONO ? AUDIO_MODE_STEREO : AUDIO_MODE_MONO;
}

eSndAudioMode JVXSND8Wrapper::SetAudioRenderMode(eSndAudioMode mode)
{
    if (SoundIsOff())
        return mode;
    OSSetSoundMode(ConsoleSoundMode(mode));
    m_eCurrentAudioMode = mode;
    return SetSnd8RenderMode(mode);
}

eSndAudioMode JVXSND8Wrapper::SetSnd8RenderMode(eSndAudioMode mode)
{
    if (SoundIsOff())
        return mode;
    switch (mode)
    {
        case AUDIO_MODE_MONO:
            // Mono is reached through stereo, with one library service between the two.
            Snd::System::SetOutputMode(Snd::OUTPUTMODE_STEREO);
            SNDSYS_service();
            Snd::System::SetOutputMode(Snd::OUTPUTMODE_MONO);
            break;
        case AUDIO_MODE_STEREO:
        case AUDIO_MODE_SURROUND:
            // Stereo is played as matrix surround too, which folds down to two speakers.
            Snd::System::SetOutputMode(Snd::OUTPUTMODE_MATRIX2);
            break;
        default:
            break;
    }
    return mode;
}

// The console's setting has the last word. If it is mono, the result is mono whatever the profile
// asks for. If it is stereo, a profile's surround is kept, and its mono is raised to stereo.
eSndAudioMode JVXSND8Wrapper::SetAudioModeFromMemoryCard(eSndAudioMode mode)
{
    if (SoundIsOff())
        return mode;
    eSndAudioMode platform = GetDefaultPlatformAudioMode();
    m_eCurrentAudioMode = platform;
    eSndAudioMode result = platform;
    // A stored value that names no mode (the card is outside data) leaves the platform's own.
    if (platform == AUDIO_MODE_STEREO && IsAudioMode(mode))
        result = mode == AUDIO_MODE_MONO ? AUDIO_MODE_STEREO : mode;
    OSSetSoundMode(ConsoleSoundMode(result));
    m_eCurrentAudioMode = result;
    return result;
}
