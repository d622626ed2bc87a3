#include "audio/audio_startup.h"


void SoundConn::UpdateServices(float) {}
