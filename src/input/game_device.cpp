/*
 * Turns one controller port, pad or steering wheel, into a flat array of control values, and
 * drives that port's rumble. The state of the pads sits in file-level arrays shared by all
 * GameDevice objects: the first one built opens the pad layer and the last one destroyed releases
 * it. Polling the device on port 0 updates every port, so it has to be polled before the others
 * for them to read fresh data. Collision reports only store a timed pulse; a later pad update
 * starts and stops the motor from it. A separate timed buzz takes precedence over that pulse while
 * it lasts.
 */
#include "input/game_device.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/umath.h"
#include "core/input.h"
#include "host/pad.h"
#include "input/steering_wheel_device.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "sim/sim_collision.h"

#include <cmath>

bool GameDevice::gShowPortInfo = false;

namespace
{
struct DeviceScalarInfo
{
    DeviceScalarType type;
    const char *name;
    int system_index; // into the pad's data; -1 for the wheel's scalars
    float ramp_min;
    float ramp_max;
};

// The row number is also the index into the value arrays, so the order is fixed. ReadPad writes
// rows 0 to 7 by literal index and the other pad rows in a loop, and the wheel fills its rows from
// kNumPadScalars on. The index given in the stick rows is not used by ReadPad, which names the
// stick data directly. The row with the null name ends the loop in Initialize.
const DeviceScalarInfo kScalarTable[] = {
    {kJoyAxis, "ALX_L", 0, 0, 0},
    {kJoyAxis, "ALX_R", 0, 0, 0},
    {kJoyAxis, "ALY_U", 0, 0, 0},
    {kJoyAxis, "ALY_D", 0, 0, 0},
    {kJoyAxis, "ARX_L", 1, 0, 0},
    {kJoyAxis, "ARX_R", 1, 0, 0},
    {kJoyAxis, "ARY_U", 1, 0, 0},
    {kJoyAxis, "ARY_D", 1, 0, 0},
    {kDigitalButton, "DUp", TernInput::SC_DUP, 0, 0},
    {kDigitalButton, "DDown", TernInput::SC_DDOWN, 0, 0},
    {kDigitalButton, "DLeft", TernInput::SC_DLEFT, 0, 0},
    {kDigitalButton, "DRight", TernInput::SC_DRIGHT, 0, 0},
    {kDigitalButton, "Start", TernInput::SC_DSTART, 0, 0},
    {kDigitalButton, "Y", TernInput::SC_DY, 0, 0},
    {kDigitalButton, "A", TernInput::SC_DA, 0, 0},
    {kDigitalButton, "B", TernInput::SC_DB, 0, 0},
    {kDigitalButton, "X", TernInput::SC_DX, 0, 0},
    {kDigitalButton, "Z", TernInput::SC_DZ, 0, 0},
    // Ramped over the first half of the travel: a half-pressed trigger already reads 1.0.
    {kAnalogButton, "L", TernInput::SC_ALTRIG, 0.0f, 0.5f},
    {kAnalogButton, "R", TernInput::SC_ARTRIG, 0.0f, 0.5f},
    {kAnalogButton, "W_DPAD_DOWN", -1, 0, 0},
    {kAnalogButton, "W_DPAD_UP", -1, 0, 0},
    {kAnalogButton, "W_DPAD_LEFT", -1, 0, 0},
    {kAnalogButton, "W_DPAD_RIGHT", -1, 0, 0},
    {kAnalogButton, "W_TRIGGER_LEFT", -1, 0, 0},
    {kAnalogButton, "W_TRIGGER_RIGHT", -1, 0, 0},
    {kAnalogButton, "W_X", -1, 0, 0},
    {kAnalogButton, "W_Y", -1, 0, 0},
    {kAnalogButton, "W_A", -1, 0, 0},
    {kAnalogButton, "W_B", -1, 0, 0},
    {kAnalogButton, "W_Z", -1, 0, 0},
    {kJoyAxis, "W_LEFT", -1, 0, 0},
    {kJoyAxis, "W_RIGHT", -1, 0, 0},
    {kAnalogButton, "W_START", -1, 0, 0},
    {kAnalogButton, "W_X_ALT", -1, 0, 0},
    {kAnalogButton, "W_Y_ALT", -1, 0, 0},
    {kJoyAxis, nullptr, -1, 0, 0},
};
// 37 rows: 36 scalars and the terminator. A new control needs its row here and a matching
// kNumScalars.
static_assert(sizeof(kScalarTable) / sizeof(kScalarTable[0]) == GameDevice::kNumScalars + 1, "36 scalars");

// The pad layer's state of the four ports, shared by every GameDevice.
TernInput::Interface *inputsys = nullptr;
TernInput::Device *input_devices[GameDevice::kNumPorts];
int input_connected[GameDevice::kNumPorts];
TernInput::Effect *input_effects[GameDevice::kNumPorts];
// Above 0 while a StartVibration buzz runs. Unlike this, the collision pulse in effect_states is
// timed in seconds.
float input_buzz[GameDevice::kNumPorts]; // milliseconds
InputEffectState effect_states[GameDevice::kNumPorts];
int gNumGameDevices = 0;
// Meaningful only once gPolledBefore is true; before that there is no earlier tick to measure
// from.
unsigned int gLastPollTick = 0;
bool gPolledBefore = false;
float gLastPollMilliseconds = 0.0f;

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

bool IsPad(const TernInput::Device *device)
{
    return device != nullptr && device->mInfo.mType == TernInput::Device::TYPE_PAD;
}

// Gives -1 for a device that is on no port. The null test matters because empty ports hold null
// too, and a null device would otherwise match the first of them.
int PortOf(const TernInput::Device *device)
{
    for (int port = 0; port < GameDevice::kNumPorts; ++port)
        if (device != nullptr && input_devices[port] == device)
            return port;
    return -1;
}

void SetFullStop(TernInput::Effect *effect, uint32_t fullStop)
{
    const TernInput::Effect::Info info = {fullStop};
    effect->SetInfo(&info);
}

// Stops the motor hard, as the pad's "stop" with the full-stop flag set does.
void HardStop(TernInput::Effect *effect)
{
    // Null is accepted, so callers can pass a port's effect without checking whether one was ever
    // created.
    if (effect == nullptr)
        return;
    // The flag has to be set before Stop for the stop to be a hard one. Push and StartVibration
    // pass 0 again before they start the motor.
    SetFullStop(effect, 1);
    effect->Stop();
}

// Callback handed to the pad layer in InitPads. It is what fills input_devices; a device whose
// port number is outside the arrays is left out, and a second device on the same port replaces the
// first.
bool EnumerateDevice(TernInput::Device *device, unsigned, TernInput::Interface *)
{
    const int port = static_cast<int>(device->mInfo.mPortNumber);
    if (port >= 0 && port < GameDevice::kNumPorts)
    {
        input_devices[port] = device;
        input_connected[port] = device->IsConnected() ? 1 : 0;
    }
    return true;
}

// Reached from a connect event or from the raw pad status. The effect is created only while the
// port has none, so a pad that is unplugged and plugged in again keeps its effect, because
// MarkDisconnected leaves the pointer in place.
void MarkConnected(int port)
{
    input_connected[port] = 1;
    input_buzz[port] = 0.0f;
    TernInput::Device *device = input_devices[port];
    if (input_effects[port] == nullptr && device != nullptr)
    {
        effect_states[port].CollisionNoise = EffectBinary{0.0f, 0.0f};
        const TernInput::Effect::Info info = {1};
        input_effects[port] = device->CreateEffect(&info);
    }
}

void MarkDisconnected(int port)
{
    input_connected[port] = 0;
    input_buzz[port] = 0.0f;
}

// The device must not be null; UpdatePads has checked it. With 20 ms left and updates of 16 ms,
// the first call leaves 4 and the second reaches -12 and stops the motor. From then on the port
// goes back to its collision pulse.
void CountDownBuzz(int port, float ms)
{
    input_buzz[port] -= ms;
    if (input_buzz[port] <= 0.0f)
        HardStop(input_devices[port]->GetEffect());
}

// One axis of a stick: the two halves from the raw value and the pad's limits.
void ReadAxis(int raw, int min, int max, float *positive, float *negative)
{
    // The raw minimum gives v = 1 and the raw maximum gives -1, so the "positive" half belongs to
    // low raw values: left for X, up for Y. With limits 0 and 200, a raw 50 gives (0.25 - 0.5) *
    // -2 = 0.5, so positive is 0.5 and negative is 0. Values beyond the limits are clamped. The
    // limits must differ, or this divides by zero.
    const float v = ((static_cast<float>(raw - min) / static_cast<float>(max - min)) - 0.5f) * -2.0f;
    *positive = Clamp01(v);
    *negative = Clamp01(-v);
}

float Length(const UMath::Vector3 &v)
{
    return VU0_sqrt(VU0_v3lengthsquare(v));
}

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    UMath::Vector3 d;
    VU0_v3sub(a, b, d);
    return Length(d);
}

// Rumble strength of a collision between two cars that were barely closing: a side-swipe of two
// cars moving the same way.
float SideSwipeStrength(const Sim::Collision::Info &info, ISimable *other, float speed, float otherSpeed)
{
    // The pointer is not used further; the query only tests whether the other object is a vehicle.
    IVehicle *vehicle = nullptr;
    if (other != nullptr && other->QueryInterface(&vehicle))
    {
        UMath::Vector3 a, b;
        VU0_v3unit(info.objAVel, a);
        VU0_v3unit(info.objBVel, b);
        // Unit vectors make this the cosine of the angle between the two paths, so 0.1 admits
        // anything up to about 84 degrees apart.
        if (VU0_v3dotprod(a, b) > 0.1f)
        {
            // Half the slower car's speed. Speeds of 30 and 40 give h = 15 and a strength of (15 -
            // 5) * 0.05 = 0.5. When h is 5 or less, the test below decides instead.
            const float h = 0.5f * std::fmin(Length(info.objAVel), Length(info.objBVel));
            if (h > 5.0f)
                return std::fmin((h - 5.0f) * 0.05f, 1.0f);
        }
    }
    // Nothing up to a speed of 20, then rising to full strength at 50: a speed of 35 gives 0.5.
    if (speed > 2.0f && otherSpeed > 2.0f)
        return Clamp01((speed - 20.0f) / 30.0f);
    return 0.0f;
}
} // namespace

// Counts the pulse down and raises On for the next Push. On drops only in the call after the time
// has run out: 0.02 s with 16 ms updates goes to 0.004, then to -0.012 with On still 1, and the
// third call clears it. While the state is disabled nothing is counted, so a paused pulse keeps
// its remaining time.
void InputEffectState::Run(float ms)
{
    if (ms <= 0.0f || !Enabled)
        return;
    if (CollisionNoise.Time <= 0.0f || CollisionNoise.MaxTime <= 0.0f)
    {
        On = 0.0f;
        return;
    }
    CollisionNoise.Time -= ms / 1000.0f;
    On = 1.0f;
}

// Brings the motor in line with On and Enabled. It acts only when the two differ, so a motor that
// is already playing is not started again on each update.
void InputEffectState::Push(TernInput::Effect *effect)
{
    if (effect == nullptr)
        return;
    const bool want = Enabled && On > 0.1f;
    const bool playing = effect->GetStatus() == TernInput::Effect::STATUS_PLAYING;
    if (playing && !want)
    {
        HardStop(effect);
    }
    else if (!playing && want)
    {
        SetFullStop(effect, 0);
        effect->Start();
    }
}

InputDevice *GameDevice::Construct(int port)
{
    return new GameDevice(port);
}

namespace
{
// Constructed during static initialisation with the device's name and its factory function.
InputDevice::Prototype gGameDevicePrototype(UCrc32("GameDevice"), &GameDevice::Construct);
}

GameDevice::GameDevice(int port)
    : InputDevice(port), IFeedback(this), fPS2PrevValues{}, fPS2CurrentValues{}, mNumScalars(0), mWheelDevice(nullptr)
{
    // The pad layer and wheel support must be up before the wheel device below is created.
    if (gNumGameDevices == 0)
    {
        InitPads();
        InitEffects();
    }
    ++gNumGameDevices;
    // The base class works through these pointers into arrays inside this object, so they are
    // valid only as long as the object stays where it is.
    fDeviceScalar = fPS2DeviceScalars;
    fPrevValues = fPS2PrevValues;
    fCurrentValues = fPS2CurrentValues;
    mWheelDevice = new SteeringWheelDevice(port);
}

GameDevice::~GameDevice()
{
    // The wheel goes first, while the pad layer is still open.
    delete mWheelDevice;
    if (--gNumGameDevices == 0)
        ReleasePads();
}

void GameDevice::InitPads()
{
    TernInput::ConfigOptions options;
    options.mAllocator = gMemoryAllocator;
    options.mpEnumDevicesCallback = &EnumerateDevice;
    options.mEnumDevicesCallbackUserData = 0;
    options.mEventQueueSize = 32;
    options.mMaxNumEffects = 4;
    inputsys = TernInput::Interface::CreateInstance(options);
    SteeringWheelDevice::InitWheelSupport();
}

void GameDevice::InitEffects()
{
    for (int port = 0; port < kNumPorts; ++port)
    {
        TernInput::Device *device = input_devices[port];
        // A null entry is what later makes MarkConnected create an effect for the port.
        if (!IsPad(device) || !device->IsConnected())
            input_effects[port] = nullptr;
    }
}

// The devices and their effects go with the interface: the per-port state is cleared with it, so
// that a later first device starts afresh.
void GameDevice::ReleasePads()
{
    if (inputsys != nullptr)
        inputsys->Release();
    inputsys = nullptr;
    for (int port = 0; port < kNumPorts; ++port)
    {
        input_devices[port] = nullptr;
        input_connected[port] = 0;
        input_effects[port] = nullptr;
        input_buzz[port] = 0.0f;
        effect_states[port] = InputEffectState{};
    }
    gPolledBefore = false;
    gLastPollMilliseconds = 0.0f;
}

// Ties each table row to its slot in the previous and current value arrays. Until this has run,
// mNumScalars is 0.
void GameDevice::Initialize()
{
    int i = 0;
    for (; kScalarTable[i].name != nullptr; ++i)
        fPS2DeviceScalars[i].InitializeDeviceScalar(kScalarTable[i].type, kScalarTable[i].name, &fPS2PrevValues[i],
                                                    &fPS2CurrentValues[i]);
    mNumScalars = i;
}

bool GameDevice::IsConnected() const
{
    if (gShowPortInfo)
    {
        PADStatus scratch[PAD_MAX_CONTROLLERS];
        PADRead(scratch);
    }
    // A connected wheel counts by itself, whatever the pad state of the port says.
    if (mWheelDevice->IsConnected())
        return true;
    return OnPort() && input_connected[fDeviceIndex] != 0;
}

bool GameDevice::IsWheel() const
{
    return mWheelDevice->IsConnected();
}

UTL::COM::Object *GameDevice::GetSecondaryDevice()
{
    return mWheelDevice;
}

void GameDevice::PollDevice()
{
    if (fDeviceIndex == 0)
    {
        const unsigned int tick = bGetTicker();
        // The first poll has no earlier tick, so it reports 0 ms; timers then stand still instead
        // of jumping.
        gLastPollMilliseconds = gPolledBefore ? bGetTickerDifference(gLastPollTick, tick) : 0.0f;
        gLastPollTick = tick;
        gPolledBefore = true;
        UpdatePads(gLastPollMilliseconds);
    }
    for (int i = 0; i < kNumPadScalars; ++i)
        fPS2CurrentValues[i] = 0.0f;
    mWheelDevice->ReadInput(&fPS2CurrentValues[kNumPadScalars]);
    // With a wheel connected the pad scalars stay at the zeros written above.
    if (mWheelDevice->IsConnected())
        return;
    if (!OnPort() || !IsPad(input_devices[fDeviceIndex]))
        return;
    // Kept in this order on purpose: the pad scalars were cleared above, so their previous values
    // read 0 and a held control counts as changed input every frame.
    for (int i = 0; i < kNumScalars + 1; ++i)
        fPS2PrevValues[i] = fPS2CurrentValues[i];
    ReadPad();
}

void GameDevice::ReadPad()
{
    using TernInput::Device;
    const int *data = input_devices[fDeviceIndex]->GetData();
    float *v = fPS2CurrentValues;
    ReadAxis(data[Device::DATA_MAIN_X], TernInput::PD_ALSTICKXMIN, TernInput::PD_ALSTICKXMAX, &v[0], &v[1]);
    ReadAxis(data[Device::DATA_MAIN_Y], TernInput::PD_ALSTICKYMIN, TernInput::PD_ALSTICKYMAX, &v[2], &v[3]);
    ReadAxis(data[Device::DATA_SUB_X], TernInput::PD_ARSTICKXMIN, TernInput::PD_ARSTICKXMAX, &v[4], &v[5]);
    ReadAxis(data[Device::DATA_SUB_Y], TernInput::PD_ARSTICKYMIN, TernInput::PD_ARSTICKYMAX, &v[6], &v[7]);
    for (int i = 8; i < kNumPadScalars; ++i)
    {
        const DeviceScalarInfo &row = kScalarTable[i];
        if (row.system_index < 0)
            continue;
        // The button data starts at DATA_BUTTON, and the row's index is counted from there.
        const int raw = data[Device::DATA_BUTTON + row.system_index];
        if (row.type == kDigitalButton)
        {
            v[i] = raw != 0 ? 1.0f : 0.0f;
            continue;
        }
        float value = static_cast<float>(raw) / static_cast<float>(TernInput::PD_TRIGGERMAX);
        // Only L and R have a ramp. With 0 to 0.5, a quarter press reads 0.25 / 0.5 = 0.5, and
        // anything from half travel on is clamped to 1.0. A row with equal limits skips this,
        // which also avoids a division by zero.
        if (row.ramp_max > row.ramp_min)
            value = Clamp01((value - row.ramp_min) / (row.ramp_max - row.ramp_min));
        v[i] = value;
    }
}

void GameDevice::UpdatePads(float ms)
{
    if (inputsys == nullptr)
        return;
    inputsys->Update();
    for (int port = 0; port < kNumPorts; ++port)
    {
        TernInput::Device *device = input_devices[port];
        if (device == nullptr)
            continue;
        // A failed update marks the port unplugged and skips its rumble, so the remaining buzz or
        // pulse time does not run down here.
        if (device->Update() != 0)
        {
            input_connected[port] = 0;
            continue;
        }
        if (input_buzz[port] > 0.0f)
        {
            CountDownBuzz(port, ms);
        }
        else if (IsPad(device))
        {
            // Push comes before Run, so it acts on the On value left by the previous update: a new
            // pulse reaches the motor one update after Run first sees it.
            effect_states[port].Push(input_effects[port]);
            effect_states[port].Run(ms);
        }
    }
    bool connectedNow[kNumPorts] = {};
    while (TernInput::Event *event = inputsys->GetEvent())
    {
        const int port = PortOf(event->mpDevice);
        if (port < 0)
            continue;
        // Follows the port's last event in the queue, so a connect followed by a disconnect ends
        // as false.
        connectedNow[port] = event->mType == TernInput::Event::TYPE_CONNECTED;
        if (event->mType == TernInput::Event::TYPE_CONNECTED)
            MarkConnected(port);
        else if (event->mType == TernInput::Event::TYPE_DISCONNECTED)
            MarkDisconnected(port);
    }
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
    for (int port = 0; port < 2; ++port)
    {
        // A pad that connected in this update was reset just now: the raw status still holds the
        // sample taken before the reset, which reads "no controller", and must not unplug it again.
        if (input_connected[port] == 0 && status[port].err == PAD_ERR_TRANSFER)
            MarkConnected(port);
        else if (input_connected[port] != 0 && status[port].err == PAD_ERR_NO_CONTROLLER && !connectedNow[port])
            MarkDisconnected(port);
    }
    SteeringWheelDevice::PollWheels();
}

// Starts or restarts the fixed-length buzz. While it runs, UpdatePads neither plays nor counts
// down the port's collision pulse. Does nothing when a wheel is connected.
void GameDevice::StartVibration()
{
    if (mWheelDevice->IsConnected() || !OnPort())
        return;
    TernInput::Device *device = input_devices[fDeviceIndex];
    if (device == nullptr)
        return;
    TernInput::Effect *effect = device->GetEffect();
    const TernInput::Effect::Info info = {0};
    if (effect == nullptr)
        effect = device->CreateEffect(&info);
    else
        effect->SetInfo(&info);
    if (effect == nullptr)
        return;
    effect->Start();
    input_buzz[fDeviceIndex] = kBuzzMilliseconds;
}

// Leaves a tiny positive time rather than 0: UpdatePads enters CountDownBuzz, which stops the
// motor, only while the value is above 0.
void GameDevice::StopVibration()
{
    // The next pad update then stops the motor.
    if (OnPort() && input_buzz[fDeviceIndex] > 0.0f)
        input_buzz[fDeviceIndex] = 0.00001f;
}

void GameDevice::PauseEffects()
{
    if (!OnPort())
        return;
    effect_states[fDeviceIndex].Enabled = false;
    // Pushed at once so that the motor stops now and does not wait for a further pad update.
    effect_states[fDeviceIndex].Push(input_effects[fDeviceIndex]);
    SteeringWheels_StopAllForces();
}

void GameDevice::ResumeEffects()
{
    if (!OnPort())
        return;
    effect_states[fDeviceIndex].Enabled = true;
    effect_states[fDeviceIndex].Push(input_effects[fDeviceIndex]);
}

void GameDevice::ResetEffects()
{
    if (!OnPort())
        return;
    HardStop(input_effects[fDeviceIndex]);
    effect_states[fDeviceIndex] = InputEffectState{};
    effect_states[fDeviceIndex].Push(input_effects[fDeviceIndex]);
    SteeringWheels_StopAllForces();
}

// Lowers On until the next Run finds pulse time left and raises it again. The pulse itself is
// kept.
void GameDevice::BeginUpdate()
{
    if (!OnPort())
        return;
    effect_states[fDeviceIndex].On = 0.0f;
}

// Converts a collision into seconds of rumble for the object this device follows. objectIsB tells
// which side of the record that is. The other object may be gone, but without its own object there
// is no velocity to measure and the report is dropped.
void GameDevice::ReportCollision(const Sim::Collision::Info &info, bool objectIsB)
{
    if (!OnPort())
        return;
    InputEffectState &state = effect_states[fDeviceIndex];
    if (mWheelDevice->IsConnected() || !state.Enabled)
        return;
    ISimable *me = ISimable::FindInstance(objectIsB ? info.objB : info.objA);
    ISimable *other = ISimable::FindInstance(objectIsB ? info.objA : info.objB);
    if (me == nullptr)
        return;
    // The other object's slot of the record: its velocity as the collision saw it.
    const UMath::Vector3 &recorded = objectIsB ? info.objAVel : info.objBVel;
    UMath::Vector3 velocity;
    me->GetLinearVelocity(velocity);
    const float speed = Length(velocity);
    // How far this object's present velocity is from the one recorded for the other side; the
    // strengths below are scaled from it.
    const float closing = Distance(velocity, recorded);
    float otherSpeed = 0.0f;
    if (other != nullptr)
    {
        UMath::Vector3 otherVelocity;
        other->GetLinearVelocity(otherVelocity);
        otherSpeed = Distance(otherVelocity, recorded);
    }
    float s = 0.0f;
    switch (info.Type())
    {
        case Sim::Collision::Info::WORLD:
            s = std::fmin(closing / 30.0f, 1.0f);
            break;
        case Sim::Collision::Info::GROUND:
            // Below a closing speed of 1 this is negative, which Run treats as no pulse.
            s = std::fmin((closing - 1.0f) / 3.0f, 1.0f);
            break;
        case Sim::Collision::Info::OBJECT:
            s = closing >= 5.0f ? std::fmin((closing - 5.0f) * 0.05f, 1.0f)
                                : SideSwipeStrength(info, other, speed, otherSpeed);
            break;
        default:
            break;
    }
    // The cap is reached at a closing speed of 15 for WORLD and OBJECT and at 2.5 for GROUND;
    // harder hits do not rumble longer.
    s = std::fmin(s, 0.5f); // seconds of rumble
    EffectBinary &pulse = state.CollisionNoise;
    if (pulse.Time > 0.0f)
    {
        // A hit during a running pulse can extend it but never shorten it: with 0.3 s left, a 0.1
        // s hit changes nothing and a 0.5 s hit raises it to 0.5.
        pulse.MaxTime = std::fmax(pulse.MaxTime, s);
        pulse.Time = std::fmax(pulse.Time, s);
    }
    else
    {
        pulse.Time = pulse.MaxTime = s;
    }
}
