/*
 * Passes the frame's seconds on to the car and helicopter connections; the other services do
 * nothing.
 */
#include "audio/audio_startup.h"

#include "audio/sound_conn.h"

void SoundConn::InitServices() {}

void SoundConn::RestoreServices() {}

void SoundConn::UpdateServices(float seconds)
{
    CarSoundConn::UpdateAll(seconds);
    HeliSoundConn::UpdateAll(seconds);
}
