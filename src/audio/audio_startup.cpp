#include "audio/audio_startup.h"

JVXSound *g_pJVXSound = nullptr;

void InitializeSoundDriver() {}

void JVXSound::Update(float) {}

void SoundConn::UpdateServices(float) {}
