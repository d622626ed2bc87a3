#pragma once
// The fade screen package as the race code asks it: whether the screen is faded out or fading out.
// TODO: the in-game interface completes this (the fade package's black object and its appearing
// and disappearing scripts, driven by the fade events); until then the flag says it, and nothing
// but its setter changes it.
class FadeScreen
{
  public:
    static bool IsFadeScreenOn() { return mFadeScreenOn; }
    static void SetFadeScreenOn(bool on) { mFadeScreenOn = on; }

  private:
    static inline bool mFadeScreenOn = false;
};
