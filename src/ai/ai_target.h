#pragma once
// AITarget: the records through which AI drivers follow a target (a car, a point).
// TODO: the AI-targets work completes this: the target records, their program-wide list and the
// tracking of each; until then no target exists and TrackAll updates nothing.

class AITarget
{
  public:
    // Updates every target record; run once per simulation step after the bodies have moved.
    static void TrackAll();
};
