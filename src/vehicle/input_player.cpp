/*
 * Turns a player's queued actions into the control record of the vehicle. FetchInput drains the
 * queue; ApplyAction sorts each action into button values that persist between steps, or into a
 * Fetched that lasts one step; WriteControls then builds the record from both, passing it through
 * shifting, automatic reverse and automatic braking in that order. A block or a force stop ends
 * the fetch before the queue is applied, and under AI control the record is left to the AI. The
 * drag variant hooks in through OnAction, while PInput and InputNIS only hold a record that others
 * write.
 */
#include "vehicle/input_player.h"

#include "ai/ihuman_ai.h"
#include "camera/camera_ai.h"
#include "camera/cinematic_moment_camera.h"
#include "events/event_catalogue.h"
#include "gameplay/iplayer.h"
#include "hud/ihud.h"
#include "hud/imenu_zone_trigger.h"
#include "input/isteering_wheel.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "profile/player_settings.h"
#include "ui/fe_manager.h"
#include "vehicle/iresetable.h"
#include "vehicle/isport_shifter.h"
#include "vehicle/itransmission.h"
#include "vehicle/vehicle_system.h"

#include <cstdint>

namespace
{
// Each object ties the hash of a behaviour name to its factory during static initialisation, so
// changing a string changes the key.
Behavior::Prototype gPInputPrototype(UCrc32("PInput"), &PInput::Construct);
Behavior::Prototype gInputPlayerPrototype(UCrc32("InputPlayer"), &InputPlayer::Construct);
Behavior::Prototype gInputPlayerDragPrototype(UCrc32("InputPlayerDrag"), &InputPlayerDrag::Construct);
Behavior::Prototype gInputNISPrototype(UCrc32("InputNIS"), &InputNIS::Construct);

const char kQueueName[] = "InputPlayer";

// Force-stop reason that also kills the car's motion.
constexpr char kEventInstantStop = 2;

constexpr float kReverseExitSpeed = -5.0f;      // m/s: slower backwards than this, reverse may be left
constexpr float kReverseEntrySpeed = 2.5f;      // m/s: slower forwards than this, reverse may be entered
constexpr float kAutoBrakeForwardSpeed = 8.0f;  // m/s: auto braking ends here
constexpr float kAutoBrakeReverseSpeed = 10.0f; // m/s backwards: auto braking is least here
constexpr float kAutoBrakeEase = 0.75f;

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// A pedal near its ends reads as fully pressed or released.
float DeadZone(float value)
{
    if (value > 1.0f - VehicleSystem::PAD_DEAD_ZONE)
        return 1.0f;
    // The exact 0 matters: DoAutoReverse and DoAutoBraking compare the pedals with 0, so a pad
    // resting slightly off centre would otherwise keep automatic braking from starting.
    if (value < VehicleSystem::PAD_DEAD_ZONE)
        return 0.0f;
    // Not rescaled: a pedal jumps from 0 to about the dead zone's width as it leaves the zone.
    return value;
}

unsigned int HandleOf(const ISimable *simable)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(simable->GetInstanceHandle()));
}
} // namespace

Behavior *PInput::Construct(const BehaviorParams &params)
{
    return new PInput(params);
}

PInput::PInput(const BehaviorParams &params, unsigned int numInterfaces)
    : Behavior(params, numInterfaces), IInput(params.fowner), mControls{}
{
}

PInput::~PInput() {}

void PInput::ClearInput()
{
    mControls = InputControls{};
}

Behavior *InputPlayer::Construct(const BehaviorParams &params)
{
    return new InputPlayer(params);
}

InputPlayer::InputPlayer(const BehaviorParams &params)
    : PInput(params, 2), IInputPlayer(params.fowner), mVehicle(nullptr), mHumanAI(nullptr), mActionQ(false),
      mBanking(0.0f), mSteerRight(0.0f), mSteerLeft(0.0f), mGasButton(0.0f), mBrakeButton(0.0f), mLookBackButton(0.0f),
      mPullBackButton(0.0f), mBlocked(false), mTransmission(nullptr), mSportShifter(nullptr), mResetable(nullptr)
{
    // Looked up here only; CacheInterfaces does not refresh it.
    if (mOwner != nullptr)
        mVehicle = mOwner->Find<IVehicle>();
    // Behaviours added later are not found yet, so these pointers may be null until
    // OnBehaviorChange repeats the lookup.
    CacheInterfaces();
}

InputPlayer::~InputPlayer() {}

void InputPlayer::CacheInterfaces()
{
    if (mOwner == nullptr)
        return;
    mHumanAI = mOwner->Find<IHumanAI>();
    mTransmission = mOwner->Find<ITransmission>();
    mSportShifter = mOwner->Find<ISportShifter>();
    mResetable = mOwner->Find<IResetable>();
}

// Whichever behaviour changed, all four pointers are fetched again, so that none keeps pointing at
// a replaced one.
void InputPlayer::OnBehaviorChange(const UCrc32 &)
{
    CacheInterfaces();
}

void InputPlayer::Reset()
{
    mActionQ.Flush();
    // The base version clears the record but keeps the button values, so a gas pedal held at 1
    // through a reset drives again on the next fetch. ClearInput also zeroes the buttons.
    PInput::ClearInput();
}

void InputPlayer::ClearInput()
{
    PInput::ClearInput();
    mBanking = mSteerRight = mSteerLeft = mGasButton = mBrakeButton = mLookBackButton = mPullBackButton = 0.0f;
    mActionQ.Flush();
}

void InputPlayer::BlockInput(bool blocked)
{
    if (blocked == mBlocked)
        return;
    // The record is not cleared here: the last controls stay in force until something writes or
    // clears them.
    mBlocked = blocked;
    mActionQ.Enable(!blocked);
}

bool InputPlayer::IsAutomaticShift() const
{
    // AI control comes first and overrides even a player's manual setting.
    if (mHumanAI != nullptr && mHumanAI->GetAiControl())
        return true;
    const IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr;
    const PlayerSettings *settings = player != nullptr ? player->GetSettings() : nullptr;
    if (settings != nullptr && settings->Transmission == TRANSMISSION_MANUAL)
        return false;
    // Reached with an automatic setting or none at all: a drag race is still shifted by hand, and
    // a missing vehicle counts as automatic.
    return mVehicle == nullptr || mVehicle->GetDriverStyle() != STYLE_DRAG;
}

bool InputPlayer::OnAction(const ActionRef &)
{
    return true;
}

// Points the queue at the player's port and driving actions; false (queue detached) without a
// player or settings.
bool InputPlayer::BindQueue()
{
    // Looked up on every fetch, so a changed player, port, setting or wheel takes effect at the
    // next step.
    IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr;
    const PlayerSettings *settings = player != nullptr ? player->GetSettings() : nullptr;
    if (settings == nullptr)
    {
        mActionQ.SetPort(-1);
        mActionQ.SetConfig(0, kQueueName);
        return false;
    }
    const ISteeringWheel *wheel = player->GetSteeringDevice();
    mActionQ.SetPort(player->GetControllerPort());
    mActionQ.SetConfig(settings->GetControllerAttribs(CA_DRIVING, wheel != nullptr && wheel->IsConnected()),
                       kQueueName);
    return true;
}

// The game breaker and the reset are for the driving camera only.
bool InputPlayer::SpecialActionsAllowed() const
{
    const int mover = FirstPlayerCameraMoverType();
    if (mover != 0 && mover != kCameraMoverDriveCubic)
        return false;
    return gCinematicMomementCamera == 0;
}

// The pad's up is both the camera change and the HUD's engage: while the engage offer is up (the car
// in a zone's or an event's trigger) the press is the engage, and while a screen holds the game it
// belongs to the screen. Either way the driving camera stays as it was behind the dialog.
namespace
{
bool HudTakesCameraButton(IPlayer *player)
{
    if (FEManager::ShouldPauseSimulation(true))
        return true;
    IHud *hud = player != nullptr ? player->GetHud() : nullptr;
    IMenuZoneTrigger *zone = hud != nullptr ? hud->GetMenuZoneTrigger() : nullptr;
    return zone != nullptr && zone->IsPlayerInsideTrigger();
}
} // namespace

void InputPlayer::FetchInput()
{
    if (mBlocked)
    {
        mActionQ.Flush();
        return;
    }
    // This path leaves the queue and the button values alone; only the record is replaced, by full
    // brake and nothing else.
    if (mVehicle != nullptr && mVehicle->GetForceStop() != 0)
    {
        PInput::ClearInput();
        mControls.fBrake = 1.0f;
        return;
    }
    if (!BindQueue())
        return;

    const bool humanControl = mHumanAI == nullptr || !mHumanAI->GetAiControl();
    const bool special = SpecialActionsAllowed();
    // A shift lasts one step and starts at 0, but nitrous starts from the record, so a step
    // without a nitrous action keeps the button's state.
    Fetched fetched{0, mControls.fNOS};
    while (!mActionQ.IsEmpty())
    {
        const ActionRef action = mActionQ.GetAction();
        if (OnAction(action))
            ApplyAction(action, humanControl, special, fetched);
        // Popped only after use, so that the entry is still in the queue while the action is read.
        mActionQ.PopAction();
    }
    // Under AI control the pedal and steering values were still updated above, so a pedal already
    // held counts as soon as the human takes over.
    if (humanControl)
        WriteControls(fetched);
}

void InputPlayer::ApplyAction(const ActionRef &action, bool humanControl, bool special, Fetched &fetched)
{
    const float value = action.Data();
    switch (action.ID())
    {
        case GAMEACTION_SHIFTUP:
            // Presses do not add up: two up presses in one fetch shift one gear, and up followed
            // by down gives -1.
            fetched.shift = 1;
            break;
        case GAMEACTION_SHIFTDOWN:
            fetched.shift = -1;
            break;
        case GAMEACTION_GAS:
            mGasButton = value;
            break;
        case GAMEACTION_BRAKE:
            mBrakeButton = value;
            break;
        case GAMEACTION_STEERLEFT:
            mSteerLeft = value;
            break;
        case GAMEACTION_STEERRIGHT:
            mSteerRight = value;
            break;
        case GAMEACTION_HANDBRAKE:
            // Unlike the pedals, this goes straight into the record, so a change made under AI
            // control is not remembered.
            if (humanControl)
                mControls.fHandBrake = value < 0.0f ? 0.0f : value;
            break;
        case GAMEACTION_GAMEBREAKER:
            if (humanControl && special)
            {
                mControls.fActionButton = !mControls.fActionButton;
                IPlayer *player = mIOwner->GetPlayer();
                if (player != nullptr)
                    player->ToggleGameBreaker();
            }
            break;
        case GAMEACTION_RESET:
            if (humanControl && special && mVehicle != nullptr && !mVehicle->IsStaging() && mResetable != nullptr)
            {
                mResetable->ResetVehicle(true);
                CameraAI::Reset();
            }
            break;
        case GAMEACTION_NOS:
            fetched.nos = value > 0.0f;
            break;
        case CAMERAACTION_CHANGE:
        {
            IPlayer *player = mIOwner->GetPlayer();
            PlayerSettings *settings = player != nullptr ? player->GetSettings() : nullptr;
            if (settings != nullptr && !HudTakesCameraButton(player))
                settings->ScrollDriveCam(1);
            break;
        }
        case CAMERAACTION_LOOKBACK:
            mLookBackButton = value;
            break;
        case CAMERAACTION_PULLBACK:
            // When on, an action of whatever value turns it off; when off, the value is taken, so
            // a 0 leaves it off.
            mPullBackButton = mPullBackButton > 0.0f ? 0.0f : value;
            break;
        default:
            break;
    }
}

void InputPlayer::WriteControls(const Fetched &fetched)
{
    // An input pause (the cop camera, a cut-scene) clears fNOS and the held button's value comes
    // back after it, so a button held through one is pressed again: an empty bottle purges again.
    if (!mControls.fNOS && fetched.nos)
        new EPlayerTriggeredNOS(HandleOf(mIOwner));
    // Must follow the test above, which compares the old value with the new one to find the moment
    // of the press.
    mControls.fNOS = fetched.nos;

    const float gas = DeadZone(mGasButton);
    const float brake = DeadZone(mBrakeButton);
    mControls.fGas = gas;
    mControls.fBrake = brake;
    // The order counts: a shift can change the gear that DoAutoReverse reads, and DoAutoBraking
    // needs the gear that DoAutoReverse leaves. Both get the pedals as pressed, not the record,
    // which may already be swapped.
    DoShifting(fetched.shift);
    DoAutoReverse(gas, brake);
    DoAutoBraking(gas, brake);
    // Comes after automatic braking so that the handbrake cancels that brake too.
    if (mControls.fHandBrake != 0.0f)
        mControls.fBrake = 0.0f;
    // Opposite presses cancel: right 1 and left 1 give 0, while left 0.6 alone gives -0.6.
    mControls.fSteering = mSteerRight - mSteerLeft;
    mControls.fBanking = mBanking;
}

bool InputPlayer::DoShifting(int delta)
{
    if (delta == 0 || mTransmission == nullptr)
        return false;
    const int current = mTransmission->GetGear();
    int target = current + delta;
    // In top gear an up press is clamped back to the current gear and then refused below as no
    // change.
    if (target > mTransmission->GetTopGear())
        target = mTransmission->GetTopGear();
    // Shifting down stops at neutral; reverse is entered only through DoAutoReverse.
    if (target < G_NEUTRAL)
        target = G_NEUTRAL;
    // Leaving reverse is the auto reverse's work.
    if (current == G_REVERSE || target == current)
        return false;
    if (mVehicle != nullptr && mVehicle->IsStaging() && target != G_NEUTRAL && target != G_FIRST)
        return false;
    if (!IsAutomaticShift())
        return mTransmission->Shift(static_cast<GearID>(target));
    // With automatic shifting a press works only if the car has a sport shifter; otherwise it is
    // refused.
    return mSportShifter != nullptr && mSportShifter->SportShift(static_cast<GearID>(target));
}

void InputPlayer::DoAutoReverse(float gas, float brake)
{
    if (mVehicle == nullptr || mTransmission == nullptr)
        return;
    const float speed = mVehicle->GetSpeed();
    if (mTransmission->GetGear() == G_REVERSE)
    {
        // The pedal test is the exact opposite of the one for entering, so steady pedals cannot
        // flip the gear back and forth. With gas held at -8 m/s the car stays in reverse and the
        // swap below makes the gas brake it; once it is slower than 5 m/s backwards, first gear is
        // requested.
        if (speed > kReverseExitSpeed && (brake == 0.0f || gas > 0.0f))
            mTransmission->Shift(G_FIRST);
    }
    else if (speed < kReverseEntrySpeed && brake > 0.0f && gas == 0.0f)
        mTransmission->Shift(G_REVERSE);
    // In reverse the brake pedal drives backwards and the gas pedal brakes.
    if (mTransmission->GetGear() == G_REVERSE)
    {
        // The gear was asked for again because Shift can refuse. Brake 1 and gas 0 give fGas 1 and
        // fBrake 0 here.
        mControls.fGas = brake;
        mControls.fBrake = gas;
    }
}

// Let go below 8 m/s, the car brakes itself to rest and holds there, harder the slower it goes.
void InputPlayer::DoAutoBraking(float gas, float brake)
{
    if (mTransmission == nullptr || mVehicle == nullptr || gas > 0.0f || brake > 0.0f)
        return;
    const float speed = mVehicle->GetSpeed();
    // In reverse, -5 m/s gives 1 - 0.75 * 0.5 = 0.625, and 10 m/s backwards or faster gives 0.25.
    // In other gears, 4 m/s also gives 0.625, while rolling backwards clamps to 0 and brakes
    // fully.
    if (mTransmission->GetGear() < G_NEUTRAL)
        mControls.fBrake = 1.0f - kAutoBrakeEase * Clamp01(-speed / kAutoBrakeReverseSpeed);
    else if (speed < kAutoBrakeForwardSpeed)
        mControls.fBrake = 1.0f - kAutoBrakeEase * Clamp01(speed / kAutoBrakeForwardSpeed);
}

void InputPlayer::OnTaskSimulate(float)
{
    // Applies the stop here as well, because a blocked FetchInput returns before its own
    // force-stop test.
    if (mVehicle == nullptr || mVehicle->GetForceStop() == 0)
        return;
    ForceStop();
}

void InputPlayer::ForceStop()
{
    PInput::ClearInput();
    mControls.fBrake = 1.0f;
    // The reasons are bits: a value of 1 only brakes the car, while 3 contains this bit and also
    // zeroes its motion.
    if ((mVehicle->GetForceStop() & kEventInstantStop) == 0)
        return;
    IRigidBody *body = mIOwner->GetRigidBody();
    if (body == nullptr)
        return;
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    body->SetAngularVelocity(zero);
    body->SetLinearVelocity(zero);
}

Behavior *InputPlayerDrag::Construct(const BehaviorParams &params)
{
    return new InputPlayerDrag(params);
}

bool InputPlayerDrag::OnAction(const ActionRef &action)
{
    // Acts before ApplyAction sees the action; without a human AI the lane presses do nothing
    // here.
    if (mHumanAI != nullptr)
    {
        if (action.ID() == GAMEACTION_TURNLEFT)
            mHumanAI->ChangeDragLanes(true);
        else if (action.ID() == GAMEACTION_TURNRIGHT)
            mHumanAI->ChangeDragLanes(false);
    }
    return true;
}

Behavior *InputNIS::Construct(const BehaviorParams &params)
{
    return new InputNIS(params);
}
