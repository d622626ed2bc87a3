#pragma once
// The game audio framework as the loading chains reach it: the sound manager, the sound banks of
// the front end and the game, the sound connections, pauses and control states.
// TODO: the game audio framework completes these (the sound banks' loads through the resource
// files, the connections, the pause reasons and control states); until then each bank load
// completes at once and there is no sound manager.

#include "audio/sound_control.h"

using SorqLoadCallback = void (*)(int param);

inline void InitializeSoundLoad() {}
inline void LoadSorqFrontEnd(SorqLoadCallback callback, int param)
{
    if (callback)
        callback(param);
}
inline void LoadSorqInGame(SorqLoadCallback callback, int param)
{
    if (callback)
        callback(param);
}
inline void UnloadSorqFrontEnd() {}
inline void UnloadSorqInGame() {}
inline void CloseSound() {}
inline bool DisableSoundUpdate = false;

namespace SoundConn
{
inline void InitServices() {}
inline void RestoreServices() {}
} // namespace SoundConn
