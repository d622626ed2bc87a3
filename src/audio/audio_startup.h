#pragma once
// The game audio framework's entry points as start-up and the frame loop call them.
// TODO: the game audio framework completes these (the sound driver, the game sound manager and
// the sound connections); until then no sound manager exists and they do nothing.

void InitializeSoundDriver();

class JVXSound
{
  public:
    void Update(float seconds);
};
extern JVXSound *g_pJVXSound; // null: no game sound manager

namespace SoundConn
{
void UpdateServices(float seconds);
}
