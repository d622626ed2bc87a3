/*
 * Reads a steering wheel as game input and drives its force feedback from the car's motion. One
 * LGWheels object is shared by every device and created by InitWheelSupport; until then each port
 * counts as unconnected. PollWheels refreshes the wheel data, ReadInput turns a port's status
 * bytes into scalars, and UpdateForces gathers the car's state through ReadCar and hands it to the
 * Play methods. Speed and jolt time are kept per port between updates. When ReadCar yields
 * nothing, the effects stop and a plain centring spring remains.
 */
#include "input/steering_wheel_device.h"

#include "gameplay/g_race_status.h"
#include "gameplay/igame_state.h"
#include "gameplay/iplayer.h"
#include "host/lg_wheels.h"
#include "host/pad.h"
#include "main/timer.h"
#include "physics/ivehicle.h"
#include "profile/player_settings.h"
#include "sim/isimable.h"
#include "sim/istate_manager.h"
#include "vehicle/iinput.h"
#include "vehicle/isuspension.h"

#include <cmath>

// Null until InitWheelSupport runs. Methods that use it directly first pass IsConnected or
// WheelConnected, which also test this pointer.
LGWheels *SteeringWheelDevice::mWheels = nullptr;
// Speed at the end of the port's last full UpdateForces; PlayJolt measures the loss against it.
float SteeringWheelDevice::mPrevSpeed[kNumPorts] = {};
// WorldTimer seconds of the port's last jolt.
float SteeringWheelDevice::mLastCollisionTime[kNumPorts] = {};

namespace
{
constexpr u8 kStartSpring = 180;
constexpr u8 kFrontEndSpring = 200;
constexpr float kIdleSpring = 220.0f;
constexpr float kDragSpring = 187.0f;
constexpr float kFullForce = 100.0f;
constexpr float kFullJolt = 255.0f;
constexpr u16 kConstantDirection = 270;
// Speed (m/s) scaled to the full effect of speed: full from 20 m/s.
constexpr float kSpeedScale = 0.05f;
// A loss of speed above this (m/s per update) is a collision; full strength 15 m/s beyond it.
constexpr float kJoltSpeedLoss = 4.0f;
constexpr float kJoltFullLoss = 15.0f;
constexpr float kJoltInterval = 0.15f;
// With this scale a summed front skid of 2.55 already reaches kMaxSkid.
constexpr float kSkidScale = 100.0f;
constexpr float kMaxSkid = 255.0f;
constexpr float kSkidMinSpeed = 1.0f;

// Wheel status bytes (host/lg_wheels.h).
constexpr int kStatusRotation = 3;
constexpr int kStatusPedal0 = 4;
constexpr int kStatusPedal1 = 5;
constexpr int kStatusPaddle0 = 7;
constexpr int kStatusPaddle1 = 8;

float Clamp(float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// Leaves the spring force alone; both callers set a new spring straight afterwards.
void StopEffects(LGWheels *wheels, int port)
{
    wheels->StopConstantForce(port);
    wheels->StopSurfaceEffect(port);
    wheels->StopDamperForce(port);
    wheels->StopCarAirborne(port);
    wheels->StopSlipperyRoadEffect(port);
}

// Without a race status or race parameters the answer is false, so the ordinary forces apply.
bool IsDragRace()
{
    GRaceStatus *race = GRaceStatus::Get();
    GRaceParameters *parameters = race ? race->GetRaceParameters() : nullptr;
    return parameters && parameters->GetRaceType() == GRace::kRaceType_Drag;
}
} // namespace

// Filled by ReadCar and used within a single UpdateForces call; its contents count only when
// ReadCar returned true.
struct SteeringWheelDevice::CarState
{
    IVehicle *vehicle;
    ISuspension *suspension;
    float speed; // m/s
    float k;     // 0 at standstill to 1 from 20 m/s
};

// The port must lie below kNumPorts, since it indexes the static per-port arrays.
SteeringWheelDevice::SteeringWheelDevice(int port)
    : UTL::COM::Object(1), ISteeringWheel(this), mDeviceIndex(port), mManualTransmission(false), isActivated(true)
{
}

SteeringWheelDevice::~SteeringWheelDevice() {}

// Calls after the first do nothing. The start spring goes only to wheels connected at this moment.
void SteeringWheelDevice::InitWheelSupport()
{
    if (mWheels)
        return;
    mWheels = new LGWheels;
    mWheels->ReadAll();
    for (int port = 0; port < kNumPorts; ++port)
    {
        if (mWheels->IsConnected(port))
            mWheels->PlaySpringForce(port, 0, kStartSpring, kStartSpring);
    }
}

void SteeringWheelDevice::PollWheels()
{
    if (mWheels)
        mWheels->ReadAll();
}

bool SteeringWheelDevice::WheelConnected(int port)
{
    return mWheels && mWheels->IsConnected(port);
}

bool SteeringWheelDevice::IsConnected() const
{
    return WheelConnected(mDeviceIndex);
}

ISteeringWheel::SteeringType SteeringWheelDevice::GetSteeringType() const
{
    return IsConnected() ? kWheelSpeedSensitive : kGamePad;
}

// Maps the signed rotation byte to -1..1, with a cubic share that softens the response near the
// centre: x = 0.5 gives 0.4 + 0.025 = 0.425, while full lock still gives 1. The clamp matters for
// -128, which divided by 127 falls just below -1.
float SteeringWheelDevice::ConvertWheelRotation(int port)
{
    if (!mWheels)
        return 0.0f;
    float x = Clamp(static_cast<s8>(mWheels->GetStatus(port)[kStatusRotation]) / 127.0f, -1.0f, 1.0f);
    return 0.8f * x + 0.2f * x * x * x;
}

// values must have room for kNumWheelScalars floats; an unconnected wheel fills them all with
// zero.
void SteeringWheelDevice::ReadInput(float *values)
{
    if (!IsConnected())
    {
        for (int i = 0; i < kNumWheelScalars; ++i)
            values[i] = 0.0f;
        return;
    }
    isActivated = true;
    const int port = mDeviceIndex;
    const u8 *status = mWheels->GetStatus(port);
    auto button = [port](u16 mask) { return mWheels->ButtonIsPressed(port, mask) ? 1.0f : 0.0f; };
    auto byte = [status](int index) { return status[index] / 255.0f; };
    float r = ConvertWheelRotation(port);
    bool pedals = mWheels->PedalsConnected(port);
    // The order is the contract with the reader of values: each position is the scalar named
    // beside it. Rotation is split into two one-sided values, so r = -0.425 gives W_LEFT 0.425 and
    // W_RIGHT 0. Without pedals the paddles stand in for them, the right one on W_X_ALT and the
    // left one on W_Y_ALT.
    float v[kNumWheelScalars] = {
        button(PAD_BUTTON_DOWN),                       // W_DPAD_DOWN
        button(PAD_BUTTON_UP),                         // W_DPAD_UP
        button(PAD_BUTTON_LEFT),                       // W_DPAD_LEFT
        button(PAD_BUTTON_RIGHT),                      // W_DPAD_RIGHT
        byte(kStatusPaddle0),                          // W_TRIGGER_LEFT
        byte(kStatusPaddle1),                          // W_TRIGGER_RIGHT
        button(PAD_BUTTON_X),                          // W_X
        button(PAD_BUTTON_Y),                          // W_Y
        button(PAD_BUTTON_A),                          // W_A
        button(PAD_BUTTON_B),                          // W_B
        button(PAD_TRIGGER_Z),                         // W_Z
        Clamp(-r, 0.0f, 1.0f),                         // W_LEFT
        Clamp(r, 0.0f, 1.0f),                          // W_RIGHT
        button(PAD_BUTTON_START),                      // W_START
        byte(pedals ? kStatusPedal0 : kStatusPaddle1), // W_X_ALT
        byte(pedals ? kStatusPedal1 : kStatusPaddle0), // W_Y_ALT
    };
    for (int i = 0; i < kNumWheelScalars; ++i)
        values[i] = v[i];
}

void SteeringWheelDevice::StopAllForces()
{
    if (!IsConnected())
        return;
    StopEffects(mWheels, mDeviceIndex);
    // Going through int first keeps the narrowing defined; a float outside the u8 range may not be
    // converted directly.
    u8 spring = static_cast<u8>(static_cast<int>(ScaledForceParam(kIdleSpring)));
    mWheels->PlaySpringForce(mDeviceIndex, 0, spring, spring);
}

// Everything the forces are made from; false when a piece is missing or input is paused.
bool SteeringWheelDevice::ReadCar(IPlayer *player, CarState *car)
{
    if (!player)
        return false;
    PlayerSettings *settings = player->GetSettings();
    if (!settings || !settings->Rumble)
        return false;
    IGameState *gameState = IGameState::Get();
    Sim::IStateManager *stateManager = nullptr;
    if (!gameState || !gameState->QueryInterface(&stateManager) || stateManager->ShouldPauseInput())
        return false;
    ISimable *simable = player->GetSimable();
    if (!simable || !simable->QueryInterface(&car->vehicle) || !simable->QueryInterface(&car->suspension))
        return false;
    IInput *input = nullptr;
    // A car without an IInput interface counts as not manual, and the forces still play.
    mManualTransmission = simable->QueryInterface(&input) && !input->IsAutomaticShift();
    car->speed = car->vehicle->GetSpeed();
    // The absolute value makes reversing count like driving forward: 10 m/s either way gives 0.5.
    car->k = std::fmin(std::fabs(kSpeedScale * car->speed), 1.0f);
    return true;
}

void SteeringWheelDevice::UpdateForces(IPlayer *player)
{
    if (!IsConnected())
        return;
    CarState car{};
    if (!ReadCar(player, &car))
    {
        StopAllForces();
        return;
    }
    bool dragRace = IsDragRace();
    PlaySpring(car, dragRace);
    PlaySkidPull(car, dragRace);
    // Damping runs against the spring: strongest at standstill, half at 10 m/s, gone from 20 m/s.
    mWheels->PlayDamperForce(mDeviceIndex,
                             static_cast<s16>(static_cast<int>(ScaledForceParam(kFullForce) * (1.0f - car.k))));
    PlayAirborne(car);
    PlayJolt(car.speed);
    PlaySurface(car.suspension, car.k);
    // Must stay after PlayJolt, which needs the previous update's speed; stored earlier, the loss
    // would always be zero.
    mPrevSpeed[mDeviceIndex] = car.speed;
}

// Centring grows with speed; a drag race holds the wheel firmly straight.
void SteeringWheelDevice::PlaySpring(const CarState &car, bool dragRace)
{
    if (dragRace)
    {
        u8 spring = static_cast<u8>(static_cast<int>(kDragSpring));
        mWheels->PlaySpringForce(mDeviceIndex, 0, spring, spring);
        return;
    }
    // Only the saturation follows speed; the coefficient stays constant. At standstill the
    // saturation is 0.
    u8 saturation = static_cast<u8>(static_cast<int>(ScaledForceParam(kFullForce) * car.k));
    s16 coefficient = static_cast<s16>(static_cast<int>(ScaledForceParam(kFullForce)));
    mWheels->PlaySpringForce(mDeviceIndex, 0, saturation, coefficient);
}

// The front wheels' skid pulls the wheel; half as hard in the game breaker's slow motion.
void SteeringWheelDevice::PlaySkidPull(const CarState &car, bool dragRace)
{
    float s = car.suspension->GetWheelSkid(0) + car.suspension->GetWheelSkid(1);
    // The sign survives the clamp and sets which way the wheel is pulled, as the direction passed
    // on is constant. A skid sum of -3 becomes -300 and is held at -255.
    s = std::fabs(car.speed) <= kSkidMinSpeed ? 0.0f : Clamp(s * kSkidScale, -kMaxSkid, kMaxSkid);
    IPlayer *first = IPlayer::First(PLAYER_LOCAL);
    // Tested before the drag race, so slow motion keeps the pull even there.
    if (first && first->InGameBreaker())
        mWheels->PlayConstantForce(mDeviceIndex, static_cast<s16>(static_cast<int>(ScaledForceParam(s * 0.5f))),
                                   kConstantDirection);
    else if (dragRace)
        mWheels->StopConstantForce(mDeviceIndex);
    else
        mWheels->PlayConstantForce(mDeviceIndex, static_cast<s16>(static_cast<int>(ScaledForceParam(s))),
                                   kConstantDirection);
}

// One front wheel on the ground is enough to count as landed. Checking what is playing means the
// effect is started or stopped only on a change, not on every update.
void SteeringWheelDevice::PlayAirborne(const CarState &car)
{
    bool frontOnGround = car.suspension->IsWheelOnGround(0) || car.suspension->IsWheelOnGround(1);
    bool playing = mWheels->IsPlaying(mDeviceIndex, LG_TYPE_CAR_AIRBORNE);
    if (!frontOnGround && !playing)
        mWheels->PlayCarAirborne(mDeviceIndex);
    else if (frontOnGround && playing)
        mWheels->StopCarAirborne(mDeviceIndex);
}

// A sudden loss of speed jolts the wheel, at most once every 0.15 s. Only a loss counts: a gain of
// speed (a boost, a car shunted from behind) is no frontal collision.
void SteeringWheelDevice::PlayJolt(float speed)
{
    float dv = mPrevSpeed[mDeviceIndex] - speed;
    if (dv <= kJoltSpeedLoss)
        return;
    // A loss of 11.5 m/s gives (11.5 - 4) / 15 = 0.5, half strength; from 19 m/s the jolt is full.
    float m = std::fmin((dv - kJoltSpeedLoss) / kJoltFullLoss, 1.0f);
    float t = WorldTimer.GetSeconds();
    // A reference, so the assignments below update the port's stored time.
    float &last = mLastCollisionTime[mDeviceIndex];
    if (t < last)
    {
        // The world clock went back (a new race): start timing again.
        last = 0.0f;
        return;
    }
    if (t - last < kJoltInterval)
        return;
    last = t;
    mWheels->PlayFrontalCollisionForce(mDeviceIndex,
                                       static_cast<u8>(static_cast<int>(ScaledForceParam(kFullJolt) * m)));
}

// Needs no device object: it covers both ports and does nothing before InitWheelSupport. Unlike
// the member StopAllForces, it leaves a fixed spring that does not pass through ScaledForceParam.
void SteeringWheels_StopAllForces()
{
    LGWheels *wheels = SteeringWheelDevice::GetWheels();
    if (!wheels)
        return;
    for (int port = 0; port < 2; ++port)
    {
        if (!wheels->IsConnected(port))
            continue;
        StopEffects(wheels, port);
        wheels->PlaySpringForce(port, 0, kFrontEndSpring, kFrontEndSpring);
    }
}
