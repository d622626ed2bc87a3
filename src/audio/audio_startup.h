#pragma once
// The game audio framework's start-up and connections as start-up and the frame loop call them.

#include "audio/sound_driver.h"

namespace SoundConn
{
// World load and track unload: the connections come and go with their vehicles, so there is
// nothing to set up or restore.
void InitServices();
void RestoreServices();
// Every frame, seconds of real time: each car sound connection pulls its car's state in list
// order, then each helicopter's (audio/sound_conn.h).
void UpdateServices(float seconds);
} // namespace SoundConn
