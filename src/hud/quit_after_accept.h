#pragma once
// A quit to the front end that an accept asked for, made once the accept has been heard: the quit
// tears the game's sound down at once, so it waits kSeconds of real time (the accept's own sound
// lasts about 0.13 s). The screen that owns it asks on its per-frame tick whether the wait is over,
// then quits. Main thread only.
#include "events/event_catalogue.h"
#include "main/timer.h"

class QuitAfterAccept
{
  public:
    static constexpr float kSeconds = 0.25f;

    // Starts the wait for a quit to that garage (eGarageType) and first screen (null: none).
    void Ask(int garage, const char *firstScreen)
    {
        mGarage = garage;
        mFirstScreen = firstScreen;
        // Tick 0 would read as nothing asked.
        mAsked = RealTimer.GetPackedTime() == 0 ? Timer(1) : RealTimer;
    }
    bool Pending() const { return mAsked.GetPackedTime() != 0 && mAsked.GetPackedTime() != Timer::kNoTime; }
    // The wait is over: true once, and the quit is no longer pending.
    bool Due()
    {
        if (!Pending() || (RealTimer - mAsked).GetSeconds() < kSeconds)
            return false;
        mAsked = Timer(0);
        return true;
    }
    void Quit() const { new EQuitToFE(mGarage, mFirstScreen); }

  private:
    Timer mAsked{0};
    int mGarage = 0;
    const char *mFirstScreen = nullptr;
};
