// The driver-facing half of SuspensionRacer: steering from the pad, the wheel or the AI, the wall
// nudges, and the per-step tyre tuning (brake balance, hand-brake yaw control, yaw grip, burnout,
// drifting) that gives the racer its handling.
#include "ai/ihuman_ai.h"
#include "base/umath.h"
#include "gameplay/iplayer.h"
#include "input/isteering_wheel.h"
#include "main/average.h"
#include "main/table.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/uvector3.h"
#include "profile/player_settings.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_collision.h"
#include "vehicle/itransmission.h"
#include "vehicle/suspension_racer.h"
#include "vehicle/tunings.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = 0.017453294f;
constexpr float kMphPerMetrePerSecond = 2.23699f;

// Steering tables over the forward speed (m/s) or the averaged input.
const float SteeringRangeData[] = {40.0f, 20.0f, 10.0f, 5.5f, 4.5f, 3.25f, 2.9f, 2.9f, 2.9f, 2.9f};
const float SteeringWheelRangeData[] = {45.0f, 15.0f, 11.0f, 8.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f};
const float SteeringInputRangeData[] = {1.0f, 1.0f, 1.1f, 1.2f, 1.25f, 1.35f};
const float SteeringSpeedData[] = {1.0f, 1.0f, 1.0f, 0.56f, 0.5f, 0.35f, 0.3f, 0.3f, 0.3f, 0.3f};
const float SteeringInputSpeedData[] = {1.0f, 1.05f, 1.1f, 1.5f, 2.2f, 3.1f};
const float SteeringInputData[] = {1.0f, 1.05f, 1.1f, 1.2f, 1.3f, 1.4f};
const float JoystickInputToSteerRemap1[] = {-1.0f,  -0.712f, -0.453f, -0.303f, -0.216f, -0.148f, -0.116f,
                                            -0.08f, -0.061f, -0.034f, 0.0f,    0.034f,  0.061f,  0.08f,
                                            0.116f, 0.148f,  0.216f,  0.303f,  0.453f,  0.712f,  1.0f};
// The first value of each pair is how far the car has recovered from a hit (1 - CollisionTimer),
// the second the share of the steering lock left at high speed: 0.5 recovered keeps 0.7.
bVector2 PostCollisionSteerReductionData[] = {{0.0f, 0.2f}, {0.2f, 0.5f}, {0.5f, 0.7f}, {0.7f, 1.0f}};
// Tyre slip in m/s against friction. Burnout::Update derives both the burnout's traction and its
// number of fish-tails from the one value read here.
bVector2 BurnoutFrictionData[] = {{0.0f, 1.0f},    {5.0f, 0.8f},   {9.0f, 0.9f},
                                  {12.6f, 0.833f}, {17.1f, 0.72f}, {25.0f, 0.65f}};
bVector2 DriftStabilizerData[] = {{0.0f * kDegToRad, 0.0f},   {15.0f * kDegToRad, 0.1f},  {30.0f * kDegToRad, 0.45f},
                                  {45.0f * kDegToRad, 0.85f}, {60.0f * kDegToRad, 0.95f}, {89.0f * kDegToRad, 1.15f},
                                  {90.0f * kDegToRad, 0.0f}};
// Read with a mix of yaw rate, slip angle and steering scaled by Drift::Value, not with a speed:
// the deeper the drift, the further along the table and the less grip the rear tyres keep.
const float DriftRearFrictionData[] = {1.1f, 0.95f, 0.87f, 0.77f, 0.67f, 0.6f, 0.51f, 0.43f, 0.37f, 0.34f};

const Table SteeringRangeTable(SteeringRangeData, 10, 0.0f, 160.0f);
const Table SteeringWheelRangeTable(SteeringWheelRangeData, 10, 0.0f, 160.0f);
const Table SteeringRangeCoeffTable(SteeringInputRangeData, 6, 0.0f, 1.0f);
const Table SteeringSpeedTable(SteeringSpeedData, 10, 0.0f, 160.0f);
const Table SteeringInputSpeedCoeffTable(SteeringInputSpeedData, 6, 0.0f, 10.0f);
const Table SteeringInputCoeffTable(SteeringInputData, 6, 0.0f, 1.0f);
const Table SteerInputRemapTables[] = {Table(JoystickInputToSteerRemap1, 21, -1.0f, 1.0f)};
// Objects of one source file are initialised in the order they are defined, so the tables and
// graphs must stay below the arrays they are built from.
const Graph PostCollisionSteerReductionTable(PostCollisionSteerReductionData, 4);
const Graph BurnoutFrictionTable(BurnoutFrictionData, 6);
const Graph DriftStabilizerTable(DriftStabilizerData, 7);
const Table DriftRearFrictionTable(DriftRearFrictionData, 10, 0.0f, 1.0f);

const float BrakeSteeringRangeMultiplier = 1.45f;
const float BurnOutCancelSlipValue = 0.5f;
const float BurnOutYawCancel = 0.5f; // radians
const float BurnOutAllowTime = 1.0f; // s
const float BurnOutMaxSpeed = 20.0f; // mph
const float BurnOutFishTailTime = 2.0f;
const int BurnOutFishTails = 6;
const float EBrakeYawControlMin = 0.5f;
const float EBrakeYawControlOnSpeed = 1.0f;   // per second
const float EBrakeYawControlOffSpeed = 20.0f; // per second
const float EBrake180Yaw = 0.3f;              // radians
const float EBrake180Speed = 80.0f;           // mph
const float LowSpeedSpeed = 0.0f;
const float HighSpeedSpeed = 30.0f;
const float LowSpeedYawBoost = 0.0f;
const float HighSpeedYawBoost = 1.0f;
const float MaxYawBonus = 0.35f;
const float YawEBrakeThreshold = 0.5f;
const float YawAngleThreshold = 20.0f; // degrees

constexpr float kMaxLock = 45.0f;          // degrees
constexpr float kGameBreakerLock = 60.0f;  // degrees
constexpr float kWallSteerRate = 0.125f;   // rad/s per unit of steer and gas
constexpr float kDriftSpeed = 13.4109f;    // 30 mph
constexpr float kDriftSlip = 0.033333335f; // 12 degrees, in turns
constexpr float kChargeSpeed = 15.64605f;  // 35 mph
constexpr float kChargeYaw = 0.52358997f;  // 30 degrees

float Clamp(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return VU0_v3dotprod(a, b);
}
} // namespace

float YawFrictionBoost(float yaw, float handBrake, float speed, float limit, float pitch)
{
    // With the hand brake past half and less than 20 degrees of yaw the bonus is withheld, which
    // lets the tail step out. Beyond that angle it returns and helps to hold the slide.
    if (handBrake > YawEBrakeThreshold && std::fabs(yaw) < YawAngleThreshold * kDegToRad)
        return 1.0f + std::fabs(pitch);
    // The speed ratio is deliberately left unclamped; only the bonus is capped.
    float bonus = std::fabs(yaw) * limit *
                  (LowSpeedYawBoost +
                   (HighSpeedYawBoost - LowSpeedYawBoost) * (speed - LowSpeedSpeed) / (HighSpeedSpeed - LowSpeedSpeed));
    if (bonus > MaxYawBonus)
        bonus = MaxYawBonus;
    return 1.0f + std::fabs(pitch) + bonus;
}

// ---- Burnout ----

void SuspensionRacer::Burnout::Update(float dT, float mph, float slip, int index, float slipAngle, bool held)
{
    // A burnout is the spin of a car held in place: on the start line, or by the brake under the
    // gas. Its uneven grip on one side would steer a car driving off with the wheel centred, where
    // a fish-tail only swings the tail, so a free launch starts none and a released car ends one.
    // The wheels it left spinning start no new one; the next may begin once they grip again.
    if (mSpent)
    {
        if (slip >= BurnOutCancelSlipValue)
            return;
        mSpent = false;
    }
    // Must come before the start test below, so that a released car cannot count down or restart a
    // burnout in the same step. mSpent is raised after Reset so that nothing Reset stores can
    // overwrite it.
    if (mState != 0 && !held)
    {
        Reset();
        mSpent = true;
        return;
    }
    if (mState == 0)
    {
        if (held && mph < BurnOutMaxSpeed && slip > 0.5f)
        {
            // Slip 5 gives f = 0.8, so traction is about 0.57 and the state is 6 * 0.7 = 4.2, cut
            // to 4 for an even tyre; an odd tyre gives 5. As f stays at or below 1 in the data,
            // the state starts at 3 or more and cannot be mistaken for 0, which means no burnout.
            const float f = BurnoutFrictionTable.GetValue(slip);
            mTraction = f * 0.71428573f; // f / 1.4
            mBurnOutTime = BurnOutFishTailTime;
            mState =
                static_cast<int>(static_cast<float>(BurnOutFishTails) * (1.5f - f) + static_cast<float>(index & 1));
            mBurnOutAllow = 0.0f;
        }
        return;
    }
    // Above 5 mph, a body slip of more than 0.5 rad (about 29 degrees) ends the burnout: the car
    // is already sideways. slipAngle is in turns, hence the 2 * pi.
    if (mph > 5.0f && std::fabs(slipAngle * 2.0f * kPi) > BurnOutYawCancel)
    {
        // Cleared: nothing further counts down this step.
        Reset();
        return;
    }
    if (slip >= BurnOutCancelSlipValue)
    {
        // Any step of spin restarts the grip timer, so only an unbroken second of grip ends the
        // burnout. The fish-tail timer runs only while the tyres spin; each 2 s of spin lowers
        // mState by one, so a burnout begun at 4 reaches 0 after about 8 s of spin.
        mBurnOutAllow = 0.0f;
        mBurnOutTime -= dT;
        if (mBurnOutTime < 0.0f)
        {
            // The next fish-tail swings the other way.
            mBurnOutTime = BurnOutFishTailTime;
            mState -= 1;
        }
    }
    else
    {
        mBurnOutAllow += dT;
        if (mBurnOutAllow > BurnOutAllowTime)
            Reset();
    }
}

// ---- Steering ----

ISteeringWheel::SteeringType SuspensionRacer::SteeringType() const
{
    // A missing owner, player or device, or a device that is unplugged, falls back to the pad,
    // which is the type whose steering is rate-limited.
    IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr;
    ISteeringWheel *device = player != nullptr ? player->GetSteeringDevice() : nullptr;
    if (device != nullptr && device->IsConnected())
        return device->GetSteeringType();
    return ISteeringWheel::kGamePad;
}

// The steering angle arrives in turns and becomes one heading per front wheel, with that wheel's
// angle in w. Wheels[0] is the left wheel although the right heading is the first output. The wall
// nudge does not alter the headings; it turns the body through state.angular_vel.
void SuspensionRacer::DoSteering(Chassis::State &state, UMath::Vector3 &right, UMath::Vector3 &left)
{
    const float steering =
        mHumanAI != nullptr && mHumanAI->IsPlayerSteering() ? DoHumanSteering(state) : DoAISteering(state);
    UMath::Vector4 leftHeading, rightHeading;
    ComputeAckerman(steering, state, &leftHeading, &rightHeading);
    mSteering.Wheels[0] = leftHeading.w;
    mSteering.Wheels[1] = rightHeading.w;
    right = UMath::Vector3{rightHeading.x, rightHeading.y, rightHeading.z};
    left = UMath::Vector3{leftHeading.x, leftHeading.y, leftHeading.z};
    DoWallSteer(state);
}

float SuspensionRacer::DoAISteering(Chassis::State &state)
{
    // The AI has no rate limit and no speed-dependent lock. With a STEERING() of 1, half input
    // gives 45 * 0.5 / 360 = 0.0625 turns, or 22.5 degrees.
    mSteering.Maximum = state.driver_style == STYLE_DRAG ? kMaxLock : mTireInfo.STEERING() * kMaxLock;
    return mSteering.Maximum * state.steer_input * (1.0f / 360.0f);
}

float SuspensionRacer::DoHumanSteering(Chassis::State &state)
{
    // Brings a stored angle of 180 to 360 degrees into the signed range, so that the rate limit
    // below works on the short way round: 350 becomes -10.
    float previous = mSteering.Previous;
    if (previous >= 180.0f)
        previous -= 360.0f;
    float input = state.steer_input;
    const ISteeringWheel::SteeringType type = SteeringType();
    const float scale = mTireInfo.STEERING();

    // The target angle uses the raw input. The pad remap further down changes only what is stored
    // in LastInput and averaged, and so affects the angle through later steps' lock and steering
    // speed.
    float angle = Clamp(input * CalculateMaxSteering(state, type) * scale, -kMaxLock, kMaxLock);
    if (type == ISteeringWheel::kGamePad)
    {
        // A pad turns the wheels gradually; a wheel controller sets them at once.
        input = SteerInputRemapTables[0].GetValue(input);
        // The most the angle may move in this step, in degrees: 180 degrees/s over a step of 0.02
        // s allows 3.6. CalculateSteeringSpeed compares the input with LastInput, so LastInput may
        // be overwritten only after this call.
        const float rate = CalculateSteeringSpeed(state) * scale * state.time;
        angle = Clamp(angle, previous - rate, previous + rate);
    }
    mSteering.LastInput = input;
    // Stored before the game-breaker blend, so that the wider angle does not become the starting
    // point of the next step's rate limit.
    mSteering.Previous = angle;

    float out = angle;
    // Blends from the normal angle towards input * 60 degrees, past the usual 45. An angle of 10
    // at full input with mGameBreaker at 0.5 gives 10 + (60 - 10) * 0.5 = 35.
    if (mGameBreaker > 0.0f)
        out = angle + (state.steer_input * kGameBreakerLock - angle) * mGameBreaker;
    // Recorded last, so the lock and the steering speed of this step were worked out from the
    // average up to the previous step.
    mSteering.InputAverage->Record(input, Sim::GetTime());
    return out * (1.0f / 360.0f);
}

// Returns the lock in degrees, before the caller applies the car's STEERING() scale. The order
// counts: the factors multiply first, then the slide and held-turn rules can only raise the
// result, and the 45 degree cap comes last.
float SuspensionRacer::CalculateMaxSteering(Chassis::State &state, ISteeringWheel::SteeringType type)
{
    if (type == ISteeringWheel::kWheelSpeedInsensitive)
        return kMaxLock;
    const float v = state.local_vel.z;
    float lock = type == ISteeringWheel::kWheelSpeedSensitive ? SteeringWheelRangeTable.GetValue(v)
                                                              : SteeringRangeTable.GetValue(v);

    // Braking without throttle widens the lock.
    const float b = 1.0f - 0.5f * (state.gas_input + 1.0f - 0.5f * (state.brake_input + state.ebrake_input));
    // b comes to 0.5 - 0.5 * gas + 0.25 * (brake + ebrake): 0 at full gas without brakes, 0.5 when
    // coasting, 0.75 with the foot brake down and 1 with both brakes. At a standstill, where the
    // speed table gives 1, the foot brake alone thus multiplies the lock by 1 + 1.45 * 0.75 =
    // 2.09.
    lock *= 1.0f + BrakeSteeringRangeMultiplier * b * SteeringSpeedTable.GetValue(v);
    const float inputAverage = std::fabs(mSteering.InputAverage->GetValue());
    lock *= SteeringRangeCoeffTable.GetValue(inputAverage);

    const Physics::Tunings *tunings = mVehicle != nullptr ? mVehicle->GetTunings() : nullptr;
    if (tunings != nullptr)
        lock *= 1.0f + 0.2f * Physics::Tunings::Get(tunings, Physics::Tunings::STEERING);

    const float recovered = 1.0f - mSteering.CollisionTimer;
    if (mSteering.CollisionTimer > 0.0f && recovered > 0.0f && recovered < 1.0f)
    {
        // Full reduction at about 119 mph, none at standstill.
        const float g = PostCollisionSteerReductionTable.GetValue(recovered);
        const float fast = v / (170.0f * kOneMPH * 0.7f);
        // With g = 0.7 the factor is 1 at a standstill, 0.85 at half the full-reduction speed and
        // 0.7 from that speed up, so a hit hardly hinders slow manoeuvring.
        lock *= g + (1.0f - g) * (1.0f - (fast < 1.0f ? fast : 1.0f));
    }

    const float rearLeft = mTires[2]->GetSlipAngle() * 360.0f;
    const float rearRight = mTires[3]->GetSlipAngle() * 360.0f;
    // Slip angles are signed, so steering right looks at the right rear tyre and steering left at
    // the left one. A lock of 12 degrees with that tyre at 30 is raised to 30, enough to point the
    // front wheels along the slide.
    if (state.steer_input > 0.0f && rearRight > 0.0f)
        lock = std::fmin(kMaxLock, std::fmax(lock, rearRight)); // counter-steer into the slide
    else if (state.steer_input < 0.0f && rearLeft < 0.0f)
        lock = std::fmin(kMaxLock, std::fmax(lock, -rearLeft));
    else if (inputAverage >= 0.5f)
        lock = std::fmax(lock, mSteering.LastMaximum); // a held turn keeps its lock as speed rises

    if (lock > kMaxLock)
        lock = kMaxLock;
    // Read by the held-turn branch in the next step. While the averaged input stays at 0.5 or more
    // the lock can therefore grow but not shrink; once the driver eases off it follows the speed
    // again.
    mSteering.LastMaximum = lock;
    return lock;
}

// Call it once per step, since each call adds a sample to the average. state.time must not be zero
// because it divides the change of input. A quick flick of the stick raises the coefficient, so
// the wheels follow it faster than a slow push.
float SuspensionRacer::CalculateSteeringSpeed(Chassis::State &state)
{
    const float rate = std::fabs((state.steer_input - mSteering.LastInput) / state.time);
    mSteering.InputSpeedCoeffAverage->Record(SteeringInputSpeedCoeffTable.GetValue(rate), Sim::GetTime());
    return SteeringSpeedTable.GetValue(state.local_vel.z) * 180.0f * mSteering.InputSpeedCoeffAverage->GetValue() *
           SteeringInputCoeffTable.GetValue(std::fabs(mSteering.InputAverage->GetValue()));
}

void SuspensionRacer::DoWallSteer(Chassis::State &state)
{
    if (mRB == nullptr)
        return;
    const UMath::Vector3 &up = state.GetUpVector();
    if (mSteering.WallNoseTurn != 0.0f && mNumWheelsOnGround > 2 && state.gas_input > 0.0f)
    {
        const float k = state.steer_input * state.gas_input * kWallSteerRate;
        // Steering against the cue gets no help, and the return skips the reversing case below as
        // well.
        if (mSteering.WallNoseTurn * k < 0.0f)
            return;
        // With a cue of 0.8, full steer and full gas this adds 0.1 rad/s about the body's up axis.
        // The new spin goes into both the step's state and the rigid body to keep the two in
        // agreement.
        state.angular_vel = UVector3(state.angular_vel) + UVector3(up) * (k * std::fabs(mSteering.WallNoseTurn));
        mRB->SetAngularVelocity(state.angular_vel);
    }
    if (mSteering.WallSideTurn * state.steer_input * state.gas_input > 0.0f && mNumWheelsOnGround > 2 &&
        state.gear == G_REVERSE)
    {
        // The sign is turned round because a car in reverse yaws the opposite way for the same
        // steering. The condition above lets this through only when the steering has the same sign
        // as the cue.
        const float k = -state.steer_input * state.gas_input * kWallSteerRate * std::fabs(mSteering.WallSideTurn);
        state.angular_vel = UVector3(state.angular_vel) + UVector3(up) * k;
        mRB->SetAngularVelocity(state.angular_vel);
    }
}

void SuspensionRacer::OnCollision(const Sim::Collision::Info &info)
{
    const Sim::Collision::Info::CollisionType type = info.Type();
    if (type == Sim::Collision::Info::GROUND)
    {
        mLastGroundCollision = Sim::GetTime();
        return;
    }
    if (type != Sim::Collision::Info::OBJECT && type != Sim::Collision::Info::WORLD)
        return;

    // Finds which party of the collision this car is; without a match to objB it counts as A. The
    // impulse and the immobile flag must both come from that same side.
    const bool isB = mIOwner != nullptr && info.objB != nullptr && info.objB == mIOwner->GetInstanceHandle();
    float impulse = isB ? info.impulseB : info.impulseA;
    if ((info.flags & (isB ? Sim::Collision::Info::kObjBImmobile : Sim::Collision::Info::kObjAImmobile)) != 0)
        impulse = 0.0f;
    // Impulses up to 10 are ignored, 25 sets the timer to 0.5, and 40 or more to 1. Taking the
    // larger value keeps a light scrape from shortening the recovery from a harder hit.
    if (impulse > 10.0f)
        mSteering.CollisionTimer = std::fmax(mSteering.CollisionTimer, Clamp((impulse - 10.0f) / 30.0f, 0.0f, 1.0f));

    // What follows concerns only world surfaces that stand almost upright, whose normal is nearly
    // level, and then only slow contacts, with a closing speed below 7.5 m/s.
    if (type != Sim::Collision::Info::WORLD || std::fabs(info.normal.y) >= 0.1f || mRBComplex == nullptr)
        return;
    if (VU0_v3lengthsquare(info.closingVel) >= 7.5f * 7.5f)
        return;
    const UMath::Vector3 &forward = mRBComplex->GetForwardVector();
    const UMath::Vector3 &right = mRBComplex->GetRightVector();
    const float reach = 0.75f * mRBComplex->GetDimension().z;
    const float along = Dot(UVector3(info.position) - mRBComplex->GetPosition(), forward);
    const float side = Dot(info.normal, right);
    // The cue is strongest for a square hit and fades as the wall turns side-on: side 0.3 gives 1
    // - 0.3 = 0.7, side -0.3 gives -0.7. The contact must lie well ahead of the body's position.
    // Testing for 0 first means that the first contact sets the cue and later ones leave it alone.
    if (mSteering.WallNoseTurn == 0.0f && VU0_v3lengthsquare(info.objAVel) < 2.5f * 2.5f &&
        Dot(info.normal, forward) <= 0.0f && along > reach)
        mSteering.WallNoseTurn = (side > 0.0f ? 1.0f : -1.0f) - side;
    // Either end of the car may touch here, hence the absolute distance. A side of almost zero is
    // refused because 0 stands for no cue.
    if (mSteering.WallSideTurn == 0.0f && mVehicle != nullptr && mVehicle->GetSpeed() < 0.0f &&
        std::fabs(side) > 0.000001f && std::fabs(along) > reach)
        mSteering.WallSideTurn = side;
}

// ---- Tyre tuning ----

float SuspensionRacer::CalcYawControlLimit(float speed) const
{
    const unsigned int n = mTireInfo.Num_YAW_CONTROL();
    if (mTransmission != nullptr)
    {
        // A top speed of zero or less would spoil the division below, so it yields no yaw control
        // at all.
        const float top = mTransmission->GetMaxSpeedometer();
        if (top <= 0.0f)
            return 0.0f;
        if (n > 1)
        {
            const float ratio = std::fabs(speed) / top;
            const float x = static_cast<float>(n - 1) * (ratio < 1.0f ? ratio : 1.0f);
            const unsigned int i = static_cast<unsigned int>(x);
            // At or above top speed x is n - 1 and i is already the last entry, so j is held there
            // to stay inside the array. With five entries and 0.6 of top speed, x is 2.4 and the
            // result lies 0.4 of the way from entry 2 to entry 3.
            const unsigned int j = i + 1 < n - 1 ? i + 1 : n - 1;
            return mTireInfo.YAW_CONTROL(i) +
                   (mTireInfo.YAW_CONTROL(j) - mTireInfo.YAW_CONTROL(i)) * (x - static_cast<float>(i));
        }
    }
    // Reached without a gearbox or with fewer than two entries; an empty list gives 0.
    return n > 0 ? mTireInfo.YAW_CONTROL(0) : 0.0f;
}

void SuspensionRacer::TuneWheelParams(Chassis::State &state)
{
    const float dT = state.time;
    const float e = state.ebrake_input;
    const float mph = state.local_vel.z * kMphPerMetrePerSecond;
    const float yaw = state.slipangle * 2.0f * kPi;
    const bool drag = state.driver_style == STYLE_DRAG;

    // Pulling the hand brake takes the control from 1 to 0.5 in 0.025 s, while letting go needs
    // half a second to restore it, so the rear grip returns gradually.
    if (e < 0.5f)
        mSteering.YawControl = std::fmin(1.0f, mSteering.YawControl + EBrakeYawControlOnSpeed * dT);
    else
        mSteering.YawControl = std::fmax(EBrakeYawControlMin, mSteering.YawControl - EBrakeYawControlOffSpeed * dT);

    const Physics::Tunings *tunings = mVehicle != nullptr ? mVehicle->GetTunings() : nullptr;
    const float b = state.brake_input;
    float pedal[2] = {b, b};
    if (tunings != nullptr)
    {
        // Moves braking between the axles without changing the sum: a setting of 0.4 gives the
        // front 1.2 and the rear 0.8 of the pedal.
        const float balance = Physics::Tunings::Get(tunings, Physics::Tunings::BRAKES);
        pedal[0] = b + b * 0.5f * balance;
        pedal[1] = b - b * 0.5f * balance;
    }

    float yawLimit = CalcYawControlLimit(state.speed);
    if (drag)
        yawLimit = 0.1f;
    else
    {
        IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr;
        const PlayerSettings *settings = player != nullptr ? player->GetSettings() : nullptr;
        // A higher limit makes the yaw grip build up at smaller angles. It does not raise the
        // peak, which YawFrictionBoost caps.
        if (settings != nullptr && settings->Handling == 0)
            yawLimit += 2.5f;
    }

    const float handling = Physics::Tunings::Get(tunings, Physics::Tunings::HANDLING);
    const float pitch = state.GetForwardVector().y;
    float maxSlip = 0.0f;
    int maxSlipIndex = 0;
    // Both pedals hold the car while the driven wheels spin.
    const bool pedalsHold = state.gas_input > 0.8f && state.brake_input > 0.5f && std::fabs(mph) < 10.0f;
    for (unsigned int i = 0; i < 4; ++i)
    {
        Tire &tire = *mTires[i];
        const bool rear = i >= 2;
        // Eases the brake off the driven wheels so that they can spin while the other wheels hold
        // the car. It is 0 at a standstill and comes back with speed, reaching 0.25 at 5 mph.
        if (pedalsHold && IsDriveWheel(i))
            tire.SetBrake(std::fabs(mph) * 0.05f);
        else
            tire.SetBrake(pedal[i / 2]);

        // A harder pull once the car has begun to turn; the signed tests are the system's own, so
        // only a positive slip angle qualifies and any reversing speed passes.
        float handBrake = 0.0f;
        if (rear)
            handBrake = e > 0.2f && yaw > EBrake180Yaw && mph < EBrake180Speed ? e + 0.5f : e;
        tire.SetEBrake(handBrake);

        float traction = 1.0f;
        // Only the part of the boost above 1 is scaled: a boost of 1.2 with YawControl 0.5 and
        // drift 0.4 gives 1 + 0.5 * 0.6 * 0.2 = 1.06. A full drift removes it entirely. The drift
        // value is the previous step's, as DoDrifting runs at the end.
        if (rear)
            traction = mSteering.YawControl * (1.0f - mDrift.Value) *
                           (YawFrictionBoost(yaw, handBrake, state.speed, yawLimit, pitch) - 1.0f) +
                       1.0f;
        float lateral = 1.0f;
        if (!rear && mGameBreaker > 0.0f)
        {
            lateral = 1.0f + mGameBreaker * std::fabs(state.steer_input) * 0.75f;
            traction *= lateral;
        }
        // ScaleTractionBoost multiplies what the tyre already holds, so the factors of this method
        // pile up, and a second run on the same boost would apply them twice.
        tire.ScaleTractionBoost(traction);
        tire.SetLateralBoost(lateral);
        if (tunings != nullptr)
            tire.SetTractionCircle(bVector2(1.0f + 0.2f * handling, 1.0f - 0.2f * handling));
        tire.ScaleTractionBoost(state.nos_boost * state.shift_boost);

        // Bit i stands for wheel i. This has to follow the normal brake settings because it
        // replaces them: the burst tyre drags at full foot brake, ignores the hand brake and keeps
        // 0.3 of its traction.
        if ((state.blown_tires & (1 << i)) != 0)
        {
            tire.SetEBrake(0.0f);
            tire.SetBrake(1.0f);
            tire.ScaleTractionBoost(0.3f);
        }
        // Starting from 0 with a strict comparison, negative slips are passed over and the lowest
        // index wins a tie. The burnout uses whether this index is odd or even to choose its first
        // swing.
        if (tire.GetCurrentSlip() > maxSlip)
        {
            maxSlip = tire.GetCurrentSlip();
            maxSlipIndex = static_cast<int>(i);
        }
    }

    if (drag || state.gear != G_FIRST || state.gas_input < 1.0f)
    {
        // A gear change under full gas (up at the limiter, back down to first) does not re-arm a
        // burnout the release ended: the wheels it left spinning start none until they grip.
        const bool spent = mBurnOut.mSpent && !drag && state.gas_input >= 1.0f && maxSlip >= BurnOutCancelSlipValue;
        // The flag is worked out before Reset and put back after it, so that it outlasts the
        // reset.
        mBurnOut.Reset();
        mBurnOut.mSpent = spent;
    }
    else
        mBurnOut.Update(dT, mph, maxSlip, maxSlipIndex, state.slipangle,
                        pedalsHold || (state.flags & Chassis::State::IS_STAGING) != 0);

    if ((state.flags & Chassis::State::IS_STAGING) != 0)
        for (Tire *tire : mTires)
            tire->ScaleTractionBoost(0.25f);

    DoDrifting(state);
}

void SuspensionRacer::DoDrifting(const Chassis::State &state)
{
    if ((state.flags & Chassis::State::IS_STAGING) != 0 || state.driver_style == STYLE_DRAG)
    {
        // Staging and drag cars do not drift, so a drift in progress is dropped at once instead of
        // fading out.
        if (mDrift.State != Drift::D_OUT)
        {
            mDrift.State = Drift::D_OUT;
            mDrift.Value = 0.0f;
        }
        return;
    }

    const float dT = state.time;
    const bool rising = mDrift.State == Drift::D_ENTER || mDrift.State == Drift::D_IN;
    // A drift builds up fully in an eighth of a second and fades in half a second. Reaching either
    // end also settles the state, which the tests below may then change for the next step.
    mDrift.Value += dT * (rising ? 8.0f : -2.0f);
    if (mDrift.Value >= 1.0f)
    {
        mDrift.Value = 1.0f;
        mDrift.State = Drift::D_IN;
    }
    else if (mDrift.Value <= 0.0f)
    {
        mDrift.Value = 0.0f;
        mDrift.State = Drift::D_OUT;
    }

    const float s = state.slipangle;
    const float w = state.local_angular_vel.y;
    const bool fast = state.speed > kDriftSpeed;
    // A drift starts only above 30 mph, by hand brake or by more than 12 degrees of slip. Once it
    // is in or on its way out, the gas keeps it alive: full gas at 0.05 turns (18 degrees) passes
    // the 0.033 test, half gas gives 0.025 and leads to the exit unless an earlier branch holds
    // it. An exiting drift can thus be caught again.
    if (mDrift.State == Drift::D_OUT || mDrift.State == Drift::D_ENTER)
    {
        if (fast && (state.ebrake_input > 0.5f || std::fabs(s) > kDriftSlip))
            mDrift.State = Drift::D_ENTER;
    }
    else if (w * s < 0.0f && std::fabs(s) <= 0.25f && fast && mSteering.InputAverage->GetValue() * s <= 0.0f &&
             std::fabs(s) > kDriftSlip)
        mDrift.State = Drift::D_IN; // rotating back while counter-steered
    else if (state.gas_input * state.steer_input * s > kDriftSlip && fast)
        mDrift.State = Drift::D_IN;
    else if (state.gas_input * std::fabs(s) > kDriftSlip)
        mDrift.State = Drift::D_ENTER;
    else
        mDrift.State = Drift::D_EXIT;

    if (mDrift.Value <= 0.0f)
        return;
    const float yaw = s * 2.0f * kPi;
    // Drifts charge the game breaker only while it is not in use, and only above 35 mph and 30
    // degrees. The charge is at most 0.5 per second, scaled by the depth of the drift.
    if (mGameBreaker <= 0.0f && state.speed > kChargeSpeed && std::fabs(yaw) > kChargeYaw)
    {
        IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr;
        if (player != nullptr)
            player->ChargeGameBreaker(dT * mDrift.Value * 0.5f);
    }
    // Opposite signs mean that the body is turning back into line with its travel. At least two
    // wheels must be on the ground, so the torque does not act on a car in the air.
    if (yaw * w < 0.0f && mNumWheelsOnGround > 1 && mRB != nullptr)
    {
        // Slows the snap back out of the drift.
        const float k = mDrift.Value * -w * DriftStabilizerTable.GetValue(std::fabs(yaw)) * 4.0f * state.inertia.y;
        // The torque opposes the yaw rate and includes the inertia, so heavy and light cars are
        // slowed alike: at 1 rad/s, 45 degrees and full drift, by 0.85 * 4 = 3.4 rad/s per second.
        mRB->ResolveTorque(UVector3(state.GetUpVector()) * k);
    }
    // Steering counts only when its sign matches the slip angle's, and with its weight of 4 it
    // soon outweighs the other terms. Without it, a yaw rate of 0.4 and a slip of 0.4 rad at full
    // drift read the table at 0.4.
    const float c = state.steer_input * yaw > 0.0f ? std::fabs(state.steer_input) : 0.0f;
    const float friction =
        DriftRearFrictionTable.GetValue((std::fabs(w) * 0.5f + std::fabs(yaw) * 0.5f + 4.0f * c) * mDrift.Value);
    // Both rear tyres get the same value, so the loss of grip itself does not pull the car to one
    // side.
    mTires[2]->SetDriftFriction(friction);
    mTires[3]->SetDriftFriction(friction);
}
