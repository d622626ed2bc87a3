#pragma once
// The game audio framework's start-up and connections as start-up and the frame loop call them.
// TODO: the game audio framework completes these (the sound driver and the sound connections);
// until then they do nothing.

void InitializeSoundDriver();

namespace SoundConn
{
void UpdateServices(float seconds);
}
