#pragma once
// A pursuit formation: a small table of slots around the chased car, each an offset in the
// target's frame (metres: x across, positive on the side of (d.z, 0, -d.x) for a heading d; y up;
// z along the heading, positive ahead) with the offset and goal a cop takes when the finisher
// springs. Built by the pursuit that owns it (AIPursuit::InitFormation), main thread only; holds
// its slots in a vector that grows with AddTargetOffset.
#include "base/string_hash.h"
#include "base/umath.h"

#include <vector>

class IPursuit;

class PursuitFormation
{
  public:
    struct TargetOffset
    {
        UMath::Vector3 mOffset;           // m, target frame: where the cop holds station
        UMath::Vector3 mInPositionOffset; // m, target frame: where its in-position goal takes it
        int mMinTargets;                  // slots with the lowest value are filled first
        UCrc32 mInPositionGoal;           // goal name key, 0 for none
    };

    PursuitFormation();
    virtual ~PursuitFormation();

    virtual void Update(float dT, IPursuit *pursuit);
    virtual float GetFinisherTolerance() const; // scales the 4 m in-position window
    virtual float GetFinisherTime() const;      // s the finisher runs
    virtual float GetTimeToFinisher() const;    // s of holding position before the finisher

    void AddTargetOffset(const UMath::Vector3 &offset, int minTargets, UCrc32 goal,
                         const UMath::Vector3 &inPositionOffset);
    void Reset();

    void SetMaxCops(unsigned int maxCops) { mMaxCops = maxCops; }
    unsigned int GetMaxCops() const { return mMaxCops; }
    void SetMinFinisherCops(unsigned int minCops) { mMinFinisherCops = minCops; }
    unsigned int GetMinFinisherCops() const { return mMinFinisherCops; }
    void SetHasFinisher(bool hasFinisher) { mHasFinisher = hasFinisher; }
    bool GetHasFinisher() const { return mHasFinisher; }
    std::vector<TargetOffset> &GetTargetOffsets() { return mTargetOffsets; }
    const std::vector<TargetOffset> &GetTargetOffsets() const { return mTargetOffsets; }

  protected:
    unsigned int mMaxCops;
    unsigned int mMinFinisherCops;
    bool mHasFinisher;
    std::vector<TargetOffset> mTargetOffsets;
};

// A four-cop formation whose rams squeeze the target by `tightness` when its finisher runs; its
// slots are scaled each tick from the unscaled table positions.
class SqueezeFormation : public PursuitFormation
{
  public:
    float GetFinisherTime() const override { return finishertime; }

  protected:
    SqueezeFormation(float tightness, float finishertime);
    // Keeps the table's positions and sets the four-cop, two-to-finish limits.
    void FinishTable();

    float tightness;                            // 0..1, from the perpetrator's heat level
    float finishertime;                         // s
    std::vector<UMath::Vector3> mBasePositions; // m, the unscaled slot offsets
};

// Four cops ahead, beside and behind; their slots close in as the finisher nears.
class BoxInFormation : public SqueezeFormation
{
  public:
    BoxInFormation(int copCount, IPursuit *pursuit);
    void Update(float dT, IPursuit *pursuit) override;
};

// A line of cops across the road ahead that brakes onto the target.
class RollingBlockFormation : public SqueezeFormation
{
  public:
    RollingBlockFormation(int copCount, IPursuit *pursuit);
    void Update(float dT, IPursuit *pursuit) override;
};

// Two rows of three behind the target; also the helicopter pursuit's formation.
class FollowFormation : public PursuitFormation
{
  public:
    explicit FollowFormation(int copCount);
};

// Three cops behind and three ahead, staggered across the road; the pursuit's first formation.
class StaggerFollowFormation : public PursuitFormation
{
  public:
    explicit StaggerFollowFormation(int copCount);
};

// One cop beside the target's rear that turns into it.
class PitFormation : public PursuitFormation
{
  public:
    explicit PitFormation(int copCount);
    float GetFinisherTolerance() const override { return 0.5f; }
    float GetTimeToFinisher() const override { return 1.2f; }
};

// A column of three on one side that pushes the target toward the road's edge.
class HerdFormation : public PursuitFormation
{
  public:
    explicit HerdFormation(int copCount);
    void Update(float dT, IPursuit *pursuit) override;
};
