#pragma once
// The cop camera as the game mode asks it whether the simulation must idle.
// TODO: the camera work completes this (the cop-camera mover, which idles the simulation while it
// frames a cop); until then no such mover exists and sIdleSim stays false unless a test sets it.

class TrackCopCameraMover
{
  public:
    static inline bool sIdleSim = false;
};

inline bool TrackCopCameraMover_IdleSim()
{
    return TrackCopCameraMover::sIdleSim;
}
