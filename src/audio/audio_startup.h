#pragma once
// The game audio framework's start-up and connections as start-up and the frame loop call them.
// TODO: the game audio framework completes these (the sound connections);
// until then they do nothing.

#include "audio/sound_driver.h"

namespace SoundConn
{
void UpdateServices(float seconds);
}
