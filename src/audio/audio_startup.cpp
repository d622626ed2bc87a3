#include "audio/audio_startup.h"

void InitializeSoundDriver() {}

void SoundConn::UpdateServices(float) {}
