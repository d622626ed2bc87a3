#pragma once
// Speech::Observer: what the police speech hears of the player's driving (here: the player's
// jumps, from the jump camera). Owned by the sound AI activity. Main thread only.
// TODO: the speech work completes this (the cop with line of sight calls "SuspectAirborne" when
// the jump is high and long enough, and the observer's other watches); until then it only keeps
// the last jump it was told of.

namespace Speech
{
class Observer
{
  public:
    // height in m above the road, time in s of hang time.
    void NotifyAirborne(float height, float time);

    int mNumAirborne = 0;        // jumps told so far
    float mLastAirHeight = 0.0f; // m
    float mLastAirTime = 0.0f;   // s
};
} // namespace Speech
