#pragma once
// One racer of the race status (gameplay/g_race_status.h).

class GCharacter;
class ISimable;

// One racer of the race status, as the score table reads it.
// TODO: the racer info work completes this (the racer's simulation object by handle, its
// character, progress, clocks and statistics, updated every tick); until then whoever runs the
// race sets the results here.
class GRacerInfo
{
  public:
    ISimable *GetSimable() const { return mSimable; }
    int GetIndex() const { return mIndex; }
    int GetRanking() const { return mRanking; }
    bool IsFinishedRacing() const { return mFinishedRacing; }
    float GetTopSpeed() const { return mTopSpeed; }
    float GetDistDriven() const { return mDistanceDriven; }
    float GetPointTotal() const { return mPointTotal; }
    float GetRaceTime() const { return mRaceTime; }
    // m/s; 0 before the race clock runs.
    float CalcAverageSpeed() const { return mRaceTime > 0.0f ? mDistanceDriven / mRaceTime : 0.0f; }

    float mPctRaceComplete = 0.0f; // percent of the race driven, 0 .. 100
    int mNumTrafficCarsHit = 0;    // traffic cars rammed during the race

    ISimable *mSimable = nullptr;
    int mIndex = -1;
    int mRanking = 0; // 1 = leading
    bool mFinishedRacing = false;
    float mDistanceDriven = 0.0f; // m
    float mTopSpeed = 0.0f;       // m/s
    float mPointTotal = 0.0f;     // points, never below 0
    float mRaceTime = 0.0f;       // s on the racer's race clock
    GCharacter *mGameCharacter = nullptr; // an AI racer's gameplay character; null for a human racer
};
