#pragma once
// The chase actions of a cop car. AIActionPursuitOffRoad ("AIActionPursuitOffRoad", score 0.01)
// steers on or off the road to the slot the pursuit gave the car (its pursuit offset), matching
// the target's speed of a reaction time ago, pushed off walls, other cars and the road edges, and
// copies the target's nitrous after a pause. AIActionRam ("AIActionRam", score 0.1) drives at the
// in-position offset around the target, and in the pull-over goal stops beside a stopped target.
// AIActionHeadOnRam ("AIActionHeadOnRam", score 0.1) aims at the interception point at 100 km/h.
// Interfaces of the owner are looked up at construction and again when a behaviour is replaced;
// a target without an IPerpetrator, IVehicleAI, IInput or IEngine is chased by what its target
// record alone tells. No allocation after construction; FastMem like every action. Main thread only.
#include "ai/ai_action.h"
#include "base/umath.h"

#include <cmath>

class IInput;
class IPursuitAI;
class IRigidBody;
class ITransmission;
class IPerpetrator;
class WRoadNav;
struct NavCookie;

// The delay line's shape for target speeds: 2 s over 16 samples.
struct speed_delay_traits
{
    static constexpr float kMaxDelay = 2.0f; // s
    static constexpr unsigned int kSamples = 16;
};

// What a value was a given time ago: a ring of samples one resolution apart, the newest written
// offset seconds before the last sample given. Fixed size; constant time apart from add_sample's
// new slots.
template <typename Traits>
struct time_delay_filter
{
    static constexpr unsigned int kSamples = Traits::kSamples;

    Traits traits;
    float samples[kSamples];
    float lastsample;    // the newest value given
    float offset;        // s since the newest ring slot was written; 0 <= offset < resolution()
    unsigned int cursor; // the newest ring slot

    time_delay_filter() : traits(), samples{}, lastsample(0.0f), offset(0.0f), cursor(0) {}

    static constexpr float resolution() { return Traits::kMaxDelay / static_cast<float>(kSamples); }

    void reset(float value)
    {
        cursor = 0;
        offset = 0.0f;
        lastsample = value;
        for (float &s : samples)
            s = value;
    }

    // The new slots lie on the straight line from the previous value to this one, one every
    // resolution; dT in seconds.
    void add_sample(float value, float dT)
    {
        const float R = resolution();
        const float steps = (dT + offset) / R;
        const int n = steps > 0.0f ? static_cast<int>(steps) : 0;
        for (int i = 1; i <= n; ++i)
        {
            cursor = (cursor + 1) % kSamples;
            samples[cursor] = lastsample + (value - lastsample) * (static_cast<float>(i) * R - offset) / dT;
        }
        lastsample = value;
        offset = offset + dT - static_cast<float>(n) * R;
    }

    // The value delay seconds ago; delays beyond the ring give its oldest slot.
    float get_sample(float delay) const
    {
        const float R = resolution();
        if (delay <= offset)
        {
            if (offset < 1e-4f)
                return lastsample;
            return samples[cursor] + (offset - delay) / offset * (lastsample - samples[cursor]);
        }
        const float steps = std::floor((delay - offset) / R);
        // A delay past the ring (or not a number, from bad tuning data) reads the oldest slot.
        if (!(steps + 1.0f <= static_cast<float>(kSamples - 1)))
            return samples[(cursor + 1) % kSamples];
        const unsigned int k = static_cast<unsigned int>(steps);
        const float newer = samples[(cursor + kSamples - k) % kSamples];
        const float older = samples[(cursor + kSamples - k - 1) % kSamples];
        return older + (static_cast<float>(k + 1) * R + offset - delay) / R * (newer - older);
    }
};

// Helpers the chase actions share; vectors in world space (m, m/s), y up.
namespace PursuitSteer
{
// A start speed for a cop that has just spawned: 60 mph.
constexpr float kSpawnSpeed = 60.0f * 0.44703f;
// The interfaces of a chased simable, each null when it lacks it (or there is no simable).
struct TargetInterfaces
{
    IVehicleAI *ai = nullptr;
    IPerpetrator *perp = nullptr;
    IInput *input = nullptr;
    bool nosEngaged = false; // the target's engine reports nitrous engaged
};
TargetInterfaces FindTarget(ISimable *target);
// Side vector (r.z, 0, -r.x) of r, normalised.
UMath::Vector3 Side(const UMath::Vector3 &r);
// The part of seek along push is kept by f = clamp((gain - opp) / range, 0, 1), where opp is how
// hard push works against seek; the rest of seek stays whole.
void Yield(UMath::Vector3 &seek, const UMath::Vector3 &push, float gain, float range);
} // namespace PursuitSteer

class AIActionPursuitOffRoad : public AIAction
{
  public:
    static constexpr float kScore = 0.01f;
    static constexpr float kRange = 60.0f;                    // m of leash before the target's distance off road
    static constexpr float kMaxClosing = 140.0f * 0.2777778f; // m/s of closing speed the chase takes
    static constexpr float kNOSPause = 1.5f;                  // s the cop holds its nitrous after the target's

    static AIAction *Construct(AIActionParams *params);
    explicit AIActionPursuitOffRoad(AIActionParams *params);
    ~AIActionPursuitOffRoad() override;

    // AIAction
    bool CanBeAttempted(float dT) override;
    bool IsFinished() override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void BeginAction(float dT) override;
    void FinishAction(float) override {}
    void Update(float dT) override;
    virtual void OnDebugDraw() {}

    bool ShouldDoIt();
    // Each writes its force (m/s) into force.
    void UpdateSeek(UMath::Vector3 &force);
    void UpdateAvoidWalls(UMath::Vector3 &force);
    void UpdateSeparation(UMath::Vector3 &force);
    void UpdateRoadAffinity(UMath::Vector3 &force);

    // The push (m/s) back between a cookie's edges for a car at position moving at velocity.
    static UMath::Vector3 RoadAffinity(const NavCookie &cookie, const UMath::Vector3 &position,
                                       const UMath::Vector3 &velocity);
    // Slows a desired velocity that turns away from the present one.
    static void CapTurn(const UMath::Vector3 &velocity, UMath::Vector3 &desired);

    const time_delay_filter<speed_delay_traits> &GetSpeedDelay() const { return mSpeedDelay; }
    const performance_limiter &GetLimiter() const { return mLimiter; }
    float GetNOSCountDown() const { return mNOSCountDown; } // s
    bool GetUserNOSLastTime() const { return mUserNOSLastTime; }
    bool GetBrakeLeft() const { return mBrakeLeft; }

  private:
    // The chase speed ceiling (m/s); feeds the limiter when the target has a vehicle AI.
    float SpeedCeiling(float dT, const PursuitSteer::TargetInterfaces &target);
    void UpdateNOS(float dT, bool previous);
    // Lane keeping of the seek point S on the drive-to navigator; false asks for a navigator reset.
    bool KeepLane(UMath::Vector3 &S, const UMath::Vector3 &r, const PursuitSteer::TargetInterfaces &target);
    void ResetNav(int selection);
    float ReactionDelay(const PursuitSteer::TargetInterfaces &target) const; // s

    IVehicleAI *mIVehicleAI;
    IRigidBody *mIRigidBody;
    IVehicle *mIVehicle;
    IPursuitAI *mIPursuitAI;
    ITransmission *mITransmission;
    IInput *mIInput;
    time_delay_filter<speed_delay_traits> mSpeedDelay; // the target's speed, m/s
    performance_limiter mLimiter;
    bool mBrakeLeft;
    float mNOSCountDown;   // s before the cop may use nitrous again; 0 or below: no pause
    bool mUserNOSLastTime; // the target's nitrous button at the last think
};

class AIActionRam : public AIAction
{
  public:
    static constexpr float kScore = 0.1f;

    static AIAction *Construct(AIActionParams *params);
    explicit AIActionRam(AIActionParams *params);
    ~AIActionRam() override;

    // AIAction
    bool CanBeAttempted(float dT) override;
    bool IsFinished() override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void BeginAction(float dT) override;
    void FinishAction(float) override {}
    void Update(float dT) override;
    virtual void OnDebugDraw() {}

    bool ShouldDoIt();
    // The slot at the in-position offset; in the pull-over goal a way that passes through the
    // target swings around its side.
    void GetSeekPosition(UMath::Vector3 &out, bool pullOver);
    // The pursuit force (m/s) towards the slot, leading it by the target's motion.
    void UpdateSeek(UMath::Vector3 &out, UMath::Vector3 &seekPoint, bool pullOver);

    const performance_limiter &GetLimiter() const { return mLimiter; }
    bool GetBrakeLeft() const { return mBrakeLeft; }

  private:
    float Aggression(const PursuitSteer::TargetInterfaces &target) const;
    void YieldToSeparation(UMath::Vector3 &desired, float aggression);
    // The drive speed bounded by the pursuit target's performance.
    float BoundSpeed(float speed, float dT);
    void StopBeside();

    IVehicleAI *mIVehicleAI;
    IRigidBody *mIRigidBody;
    IVehicle *mIVehicle;
    IPursuitAI *mIPursuitAI;
    ITransmission *mITransmission;
    IInput *mIInput;
    bool mBrakeLeft;
    performance_limiter mLimiter;
};

class AIActionHeadOnRam : public AIAction
{
  public:
    static constexpr float kScore = 0.1f;
    static constexpr float kRamSpeed = 100.0f * 0.2777778f; // m/s

    static AIAction *Construct(AIActionParams *params);
    explicit AIActionHeadOnRam(AIActionParams *params);
    ~AIActionHeadOnRam() override;

    // AIAction
    bool CanBeAttempted(float dT) override;
    bool IsFinished() override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void BeginAction(float dT) override;
    void FinishAction(float) override {}
    void Update(float dT) override;
    virtual void OnDebugDraw() {}

    void GetSeekPosition(UMath::Vector3 &out);
    // m/s at which to close on the seek point.
    float GetDesiredSpeed(UMath::Vector3 &seekPoint);

    bool GetBrakeLeft() const { return mBrakeLeft; }

  private:
    IVehicleAI *mIVehicleAI;
    IRigidBody *mIRigidBody;
    IVehicle *mIVehicle;
    IPursuitAI *mIPursuitAI;
    ITransmission *mITransmission;
    bool mBrakeLeft;
};
