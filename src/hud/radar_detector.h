#pragma once
// The radar detector's static level, kept by the in-game interface for the sound's radar hiss:
// 0 (clear) to 1 (full static). Main thread only.
// TODO: the in-game interface's radar-detector element completes this (it sets the level from its
// target's distance each frame); until then the level stays as it was last set.
class RadarDetector
{
  public:
    static inline float mStaticRange = 0.0f;
};
