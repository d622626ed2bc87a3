/*
 * Turns the drive target and drive speed into wheel and pedal inputs through two feedback loops,
 * each with its own error record. OnSteering measures the flat angle from the nose to mDest, lets
 * the adaptive controller tune itself on it and scales the output to the steering range.
 * OnGasBrake takes a combined pedal value from ComputeThrottleBrake, which normally builds on the
 * previous one in mThrottleBrake, and splits it into gas and brake.
 */
#include "ai/ai_vehicle_pid.h"

#include "ai/adaptive_pid_controller.h"
#include "ai/ai_tables.h"
#include "base/fastmem.h"
#include "main/average.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "vehicle/iinput.h"
#include "vehicle/isuspension.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kDegreesPerRadian = 57.2957764f;
constexpr float kStandingSpeed = 1.0f;     // m/s ground-plane speed below which a car counts as standing
constexpr float kPidFrequency = 30.0f;     // samples a second the integral terms are scaled to
constexpr float kSteeringWindow = 0.1f;    // s of rates the steering controller averages
constexpr float kSteeringTimeSlice = 0.1f; // s each term is tuned in turn
constexpr float kSteeringGain = 0.00001f;
constexpr float kSteeringThreshold = 0.01f;
constexpr float kBodyIntegralClamp = 0.5f;
constexpr float kBodyDerivativeClamp = 10.0f;
constexpr float kNoLyapunovInput = -99999.0f;
constexpr float kBrakeDriveSpeed = 0.5f;   // m/s below which the car brakes fully
constexpr float kReverseGasSpeed = 1.0f;   // m/s forward at or below which reversing gives gas
constexpr float kRollingBackSpeed = -1.0f; // m/s below which a forward gear brakes
constexpr float kThrottleP = 0.4f;
constexpr float kThrottleI = 0.01f;
constexpr float kThrottleD = 0.1f;
constexpr float kThrottleIntegralClamp = 5.0f;
constexpr float kThrottleDerivativeClamp = 10.0f;
constexpr char kPidLabel[] = "AIVehiclePid";

// Coefficient ranges of the steering terms P, I, D.
constexpr float kDragHumanClamp[NUM_PID_TERMS][2] = {{0.6f, 1.2f}, {0.05f, 0.5f}, {0.02f, 0.6f}};
constexpr float kOtherClamp[NUM_PID_TERMS][2] = {{0.4f, 1.0f}, {0.01f, 0.1f}, {0.1f, 0.4f}};

PidError *NewPidError(int integralSamples, int derivativeSamples)
{
    void *memory = gFastMem.Alloc(sizeof(PidError), kPidLabel);
    return new (memory) PidError(integralSamples, derivativeSamples, kPidFrequency);
}

void DeletePidError(PidError *error)
{
    if (error == nullptr)
        return;
    // Placement new leaves the destructor to be called by hand, and the size and label given to
    // Free match those given to Alloc.
    error->~PidError();
    gFastMem.Free(error, sizeof(PidError), kPidLabel);
}

// Drops the height part so that slopes don't count as heading error. A target straight above or
// below the car gives a zero vector, which OnSteering reads as an angle of 0.
UMath::Vector3 FlatUnit(const UMath::Vector3 &v)
{
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    return l > 0.0f ? UMath::Vector3{v.x / l, 0.0f, v.z / l} : UMath::Vector3{0.0f, 0.0f, 0.0f};
}
} // namespace

AIVehiclePid::AIVehiclePid(const BehaviorParams &params, float update_rate, float stagger, Sim::TaskMode taskmode)
    : AIVehicle(params, update_rate, stagger, taskmode),
      pBodyError(NewPidError(nBodyIntegralTerms, nBodyDerivativeTerms)),
      pVelocityError(NewPidError(nThrottleIntegralTerms, nThrottleDerivativeTerms)),
      pSteeringController(new AdaptivePIDControllerComplicated(eMIT_RULE, kSteeringWindow)), mThrottleBrake(0.0f)
{
    SetUpSteeringController();
}

AIVehiclePid::~AIVehiclePid()
{
    DeletePidError(pBodyError);
    pBodyError = nullptr;
    DeletePidError(pVelocityError);
    pVelocityError = nullptr;
    delete pSteeringController;
    pSteeringController = nullptr;
}

void AIVehiclePid::SetUpSteeringController()
{
    // A person's drag car holds its lane harder than any other car.
    const bool dragHuman =
        mVehicle != nullptr && mVehicle->GetDriverStyle() == STYLE_DRAG && mVehicle->GetDriverClass() == DRIVER_HUMAN;
    const float(*clamp)[2] = dragHuman ? kDragHumanClamp : kOtherClamp;
    pSteeringController->SetTimeSlice(kSteeringTimeSlice);
    for (int i = 0; i < NUM_PID_TERMS; ++i)
    {
        const ePIDTerm term = static_cast<ePIDTerm>(i);
        pSteeringController->SetAdaptationGain(term, kSteeringGain);
        pSteeringController->SetTuningThreshold(term, kSteeringThreshold);
        pSteeringController->SetCoefficientClamp(term, clamp[i][0], clamp[i][1]);
    }
}

void AIVehiclePid::Reset()
{
    mThrottleBrake = 0.0f;
    ResetDriveToNav(SELECT_CURRENT_LANE);
}

void AIVehiclePid::OnSteering(float dT)
{
    // While the override holds, the base class steers alone and no heading error is recorded here.
    if (GetReverseOverride())
    {
        AIVehicle::OnSteering(dT);
        return;
    }
    if ((mDriveFlags & kDriveSteering) == 0 || mIInput == nullptr || mISuspension == nullptr)
        return;
    // Centred before the remaining exits, so a car without a body, or one standing with no drive
    // speed, doesn't keep the last step's wheel angle.
    mIInput->SetControlSteering(0.0f);
    mIInput->SetControlSteeringVertical(0.0f);
    IRigidBody *body = Body();
    if (body == nullptr)
        return;
    const float v = body->GetSpeedXZ();
    if (mDriveSpeed == 0.0f && v < kStandingSpeed)
        return;

    const UMath::Vector3 &position = body->GetPosition();
    const UMath::Vector3 d = FlatUnit({mDest.x - position.x, 0.0f, mDest.z - position.z});
    UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    body->GetForwardVector(forward);
    const UMath::Vector3 f = FlatUnit(forward);
    // The cross product of two flat unit vectors gives the sine of the angle between them: nose
    // (0, 0, 1) and target direction (0.5, 0, 0.866) give 0.5, about 0.52 rad to the right. The
    // clamp keeps rounding just past 1 from making asin return NaN.
    const float angle = std::asin(std::clamp(f.z * d.x - f.x * d.z, -1.0f, 1.0f));
    pBodyError->Record(angle, dT, false, false);

    const float p = angle;
    const float i = std::clamp(pBodyError->GetErrorIntegral(), -kBodyIntegralClamp, kBodyIntegralClamp);
    const float dd = std::clamp(pBodyError->GetErrorDerivative(), -kBodyDerivativeClamp, kBodyDerivativeClamp);
    // The sign is relative to the error's own side: p = -0.2 with dd = -1 swings further left and
    // gives +1, while p = 0.2 with dd = -1 is closing and gives -1.
    const float rate = p * dd >= 0.0f ? std::fabs(dd) : -std::fabs(dd); // + while the error grows
    pSteeringController->SetTerm(eP_TERM, p);
    pSteeringController->SetTerm(eI_TERM, i);
    pSteeringController->SetTerm(eD_TERM, dd);
    const float model = HeadingErrorModelGraph.GetValue(std::fabs(p) * kDegreesPerRadian);
    pSteeringController->Update(model, rate * kDegreesPerRadian, dT, kNoLyapunovInput);
    // Forced after Update and before GetOutput, so at low speed the table gains replace whatever
    // the adaptation has just set.
    if (v < kAdaptiveSteeringSpeed)
    {
        pSteeringController->ForceCoefficient(eP_TERM, PidProportionalTable.GetValue(v));
        pSteeringController->ForceCoefficient(eI_TERM, PidIntegralTable.GetValue(v));
        pSteeringController->ForceCoefficient(eD_TERM, PidDerivativeTable.GetValue(v));
    }

    const float output = pSteeringController->GetOutput();
    const float range = 2.0f * kPi * mISuspension->GetMaxSteering();
    // Without a steering range the wheel goes to full lock, never to a division by zero.
    float steer = range > 0.0f ? output / range : (output > 0.0f ? 1.0f : (output < 0.0f ? -1.0f : 0.0f));
    mSteeringBehind = false;
    // In reverse gear the wheel is all or nothing: centred until the car moves backwards, then
    // full lock opposite to the computed steer, since backing up swings the nose the other way.
    if (IsTransmissionReversing())
    {
        if (mVehicle == nullptr || mVehicle->GetSpeed() >= 0.0f)
            steer = 0.0f;
        else
            steer = steer >= 0.0f ? -1.0f : 1.0f;
    }
    mIInput->SetControlSteering(std::clamp(steer, -1.0f, 1.0f));
}

// Needs mVehicle and mIInput, which OnGasBrake checks first.
float AIVehiclePid::ComputeThrottleBrake(float dT)
{
    if (mVehicle->IsStaging())
        return kStagingThrottle;
    if (!mReversingSpeed && mSteeringBehind)
    {
        mIInput->SetControlHandBrake(1.0f);
        return 1.0f;
    }
    const float v = mVehicle->GetSpeed();
    const float e = v - mDriveSpeed;
    // Recorded before the exits below, so braking and reversing steps still enter the error
    // history.
    pVelocityError->Record(e, dT, false, false);
    if (mDriveSpeed < kBrakeDriveSpeed)
        return -1.0f;
    // In reverse gear gas pushes the car backwards, so a car still rolling forward faster than 1
    // m/s is braked first.
    if (IsTransmissionReversing())
        return v <= kReverseGasSpeed ? 1.0f : -1.0f;
    if (v < kRollingBackSpeed)
        return -1.0f;
    const float i = std::clamp(pVelocityError->GetErrorIntegral(), -kThrottleIntegralClamp, kThrottleIntegralClamp);
    const float d =
        std::clamp(pVelocityError->GetErrorDerivative(), -kThrottleDerivativeClamp, kThrottleDerivativeClamp);
    // Adjusts the last pedal value rather than computing it afresh: 0.5 m/s too fast, with the
    // other terms at zero, takes 0.4 x 0.5 = 0.2 off. The clamps limit the integral part to 0.05
    // and the derivative part to 1 per step.
    return mThrottleBrake - kThrottleP * e - kThrottleI * i - kThrottleD * d;
}

void AIVehiclePid::OnGasBrake(float dT)
{
    if ((mDriveFlags & kDriveGasBrake) == 0 || mIInput == nullptr || mVehicle == nullptr)
        return;
    // The handbrake has to be cleared before ComputeThrottleBrake, which can pull it.
    mIInput->SetControlGas(0.0f);
    mIInput->SetControlBrake(0.0f);
    mIInput->SetControlHandBrake(0.0f);
    mIInput->SetControlSteeringVertical(0.0f);
    // The clamped value is what carries over, so a long pull up to speed can't wind the pedal up
    // past full gas and delay braking. A value of -0.3 gives gas 0 and brake 0.3.
    mThrottleBrake = std::clamp(ComputeThrottleBrake(dT), -1.0f, 1.0f);
    mIInput->SetControlGas(std::clamp(mThrottleBrake, 0.0f, 1.0f));
    mIInput->SetControlBrake(std::clamp(-mThrottleBrake, 0.0f, 1.0f));
}
