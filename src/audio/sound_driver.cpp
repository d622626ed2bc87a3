/*
 * Creates the single sound manager and passes bank loads and unloads on to it.
 * InitializeSoundDriver has to run first; until then the other calls skip the manager, and the
 * loads still run their callbacks so that a waiting caller can go on.
 */
#include "audio/sound_driver.h"

#include "audio/audio_memory.h"
#include "audio/jvx_sound.h"
#include "audio/loading_sound_entry.h"
#include "audio/mix_shape.h"
#include "audio/sound_switches.h"

namespace
{
constexpr int kAudioPoolSize = 0x11F000;
constexpr int kAudioPoolSizeSoundOff = 0x4000; // room for the sound manager alone
} // namespace

void InitializeSoundDriver()
{
    // Comes before the early return, so the tables are set up on each call, while the pool and
    // manager are made once.
    KRZMixShape::InitTables();
    if (g_pJVXSound != nullptr)
        return;
    gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, IsSoundEnabled ? kAudioPoolSize : kAudioPoolSizeSoundOff);
    g_pJVXSound = new ("AUD:JVXSound") JVXSound;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->InitializeDriver();
}

void InitializeSoundLoad()
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->InitializeSoundBootLoad();
}

// Sound that is off (or has no manager) completes a bank load at once.
void LoadSorqFrontEnd(SorqLoadCallback callback, int param)
{
    // With sound off the callback runs inside this call, so the caller must be ready for it before
    // it returns.
    if (IsSoundEnabled == 1 && g_pJVXSound != nullptr)
        g_pJVXSound->LoadFrontEndSoundBanks(callback, param);
    else if (callback != nullptr)
        callback(param);
}

void UnloadSorqFrontEnd()
{
    if (IsSoundEnabled == 1 && g_pJVXSound != nullptr)
        g_pJVXSound->UnloadFrontEndSoundBanks();
}

void LoadSorqInGame(SorqLoadCallback callback, int param)
{
    if (IsSoundEnabled == 1 && g_pJVXSound != nullptr)
        g_pJVXSound->LoadInGameSoundBanks(callback, param);
    else if (callback != nullptr)
        callback(param);
}

void UnloadSorqInGame()
{
    if (IsSoundEnabled == 1 && g_pJVXSound != nullptr)
        g_pJVXSound->UnLoadInGameSoundBanks();
}

void CloseSound()
{
    if (IsSoundEnabled && g_pJVXSound != nullptr)
        g_pJVXSound->CloseSound();
}
