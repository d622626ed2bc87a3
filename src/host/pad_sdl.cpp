#include "host/pad_sdl.h"

#include "host/lg_wheels.h"
#include "host/sdl_host.h"
#include "host/wheel_haptics.h"

#include <SDL.h>

#include <cstring>

namespace
{
// SDL's axes span -32768 to 32767 (triggers 0 to 32767); full reach maps past the pad library's
// limits so that the clamp, not the device, sets the pad's range.
constexpr int kStickRaw = 100;
constexpr int kTriggerRaw = 200;
// Past this raw trigger value the trigger's digital click is pressed.
constexpr int kTriggerClick = 180;
constexpr Uint32 kRumbleMs = 0xFFFFFFFFu;

struct ButtonMap
{
    SDL_GameControllerButton button;
    u16 bit;
};

const ButtonMap kControllerButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BUTTON_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BUTTON_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BUTTON_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BUTTON_UP},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_TRIGGER_Z},
    {SDL_CONTROLLER_BUTTON_A, PAD_BUTTON_A},
    {SDL_CONTROLLER_BUTTON_B, PAD_BUTTON_B},
    {SDL_CONTROLLER_BUTTON_X, PAD_BUTTON_X},
    {SDL_CONTROLLER_BUTTON_Y, PAD_BUTTON_Y},
    {SDL_CONTROLLER_BUTTON_START, PAD_BUTTON_START},
};

struct KeyMap
{
    SDL_Scancode key;
    u16 bit;
};

// Keyboard pad: arrows are the main stick, I J K L the C-stick, Q and E the triggers.
const KeyMap kKeyButtons[] = {
    {SDL_SCANCODE_F, PAD_BUTTON_LEFT},       {SDL_SCANCODE_H, PAD_BUTTON_RIGHT},  {SDL_SCANCODE_G, PAD_BUTTON_DOWN},
    {SDL_SCANCODE_T, PAD_BUTTON_UP},         {SDL_SCANCODE_SPACE, PAD_TRIGGER_Z}, {SDL_SCANCODE_X, PAD_BUTTON_A},
    {SDL_SCANCODE_C, PAD_BUTTON_B},          {SDL_SCANCODE_S, PAD_BUTTON_X},      {SDL_SCANCODE_D, PAD_BUTTON_Y},
    {SDL_SCANCODE_RETURN, PAD_BUTTON_START},
};

s8 StickFromAxis(Sint16 value, bool invert)
{
    int v = value * kStickRaw / 32768;
    return static_cast<s8>(invert ? -v : v);
}

u8 TriggerFromAxis(Sint16 value)
{
    int v = value < 0 ? 0 : value * kTriggerRaw / 32767;
    return static_cast<u8>(v);
}

s8 KeyAxis(const Uint8 *keys, SDL_Scancode negative, SDL_Scancode positive)
{
    return static_cast<s8>((keys[positive] ? kStickRaw : 0) - (keys[negative] ? kStickRaw : 0));
}

// A wheel's buttons in SDL's joystick order, then its hat as the pad's cross.
const u16 kWheelButtons[] = {PAD_BUTTON_A,     PAD_BUTTON_B,  PAD_BUTTON_X,  PAD_BUTTON_Y,
                             PAD_BUTTON_START, PAD_TRIGGER_Z, PAD_TRIGGER_L, PAD_TRIGGER_R};

// The effects a force-feedback wheel keeps, one per slot of wheel_haptics.h, made on first use
// and changed only when the forces change.
struct WheelEffects
{
    int id[HOST_WHEEL_NUM_EFFECTS] = {-1, -1, -1, -1, -1};
    bool running[HOST_WHEEL_NUM_EFFECTS] = {};
    SDL_HapticEffect last[HOST_WHEEL_NUM_EFFECTS] = {};
    u32 jolts = 0;
};

struct OpenController
{
    SDL_GameController *controller = nullptr;
    SDL_Joystick *wheel = nullptr; // a wheel is read as a joystick, not as a game controller
    SDL_Haptic *haptic = nullptr;
    SDL_JoystickID id = -1;
    WheelEffects effects;

    bool IsOpen() const { return controller || wheel; }
};

class DeviceSource final : public HostPadSource
{
  public:
    DeviceSource();
    ~DeviceSource() override;
    DeviceSource(const DeviceSource &) = delete;
    DeviceSource &operator=(const DeviceSource &) = delete;

    void Sample(u32 frame, HostPadPort ports[PAD_MAX_CONTROLLERS]) override;
    void Motor(int port, u32 command) override;
    void WheelForces(int port, const LGWheelForces &forces) override;

  private:
    void Close(OpenController &open);
    void DropDetached();
    void OpenNew();
    bool IsOpen(SDL_JoystickID id) const;
    void ReadController(const OpenController &open, HostPadPort *port) const;
    static void ReadWheel(const OpenController &open, HostPadPort *port);
    void OpenHaptic(OpenController *slot, SDL_Joystick *joystick, bool rumble) const;
    bool ReadKeyboard(HostPadPort *port) const;

    bool mRunning = false;
    bool mHaptics = false;
    OpenController mPorts[PAD_MAX_CONTROLLERS];
};

DeviceSource::DeviceSource()
{
    mRunning = HostSDLStart(HostSDLSubsystem::GameController);
    mHaptics = mRunning && HostSDLStart(HostSDLSubsystem::Haptic);
}

DeviceSource::~DeviceSource()
{
    for (OpenController &open : mPorts)
        Close(open);
}

void DeviceSource::Close(OpenController &open)
{
    if (open.haptic)
        SDL_HapticClose(open.haptic); // destroys its effects
    if (open.controller)
        SDL_GameControllerClose(open.controller);
    if (open.wheel)
        SDL_JoystickClose(open.wheel);
    open = OpenController{};
}

bool DeviceSource::IsOpen(SDL_JoystickID id) const
{
    for (const OpenController &open : mPorts)
    {
        if (open.IsOpen() && open.id == id)
            return true;
    }
    return false;
}

void DeviceSource::DropDetached()
{
    for (OpenController &open : mPorts)
    {
        if ((open.controller && !SDL_GameControllerGetAttached(open.controller)) ||
            (open.wheel && !SDL_JoystickGetAttached(open.wheel)))
            Close(open);
    }
}

void DeviceSource::OpenHaptic(OpenController *slot, SDL_Joystick *joystick, bool rumble) const
{
    if (!mHaptics || SDL_JoystickIsHaptic(joystick) != SDL_TRUE)
        return;
    slot->haptic = SDL_HapticOpenFromJoystick(joystick);
    if (slot->haptic && rumble && SDL_HapticRumbleInit(slot->haptic) != 0)
    {
        SDL_HapticClose(slot->haptic);
        slot->haptic = nullptr;
    }
}

void DeviceSource::OpenNew()
{
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        bool wheel = SDL_JoystickGetDeviceType(index) == SDL_JOYSTICK_TYPE_WHEEL;
        if ((!wheel && !SDL_IsGameController(index)) || IsOpen(SDL_JoystickGetDeviceInstanceID(index)))
            continue;
        OpenController *slot = nullptr;
        for (OpenController &open : mPorts)
            slot = !slot && !open.IsOpen() ? &open : slot;
        if (!slot)
            return;
        SDL_Joystick *joystick = nullptr;
        if (wheel)
            joystick = slot->wheel = SDL_JoystickOpen(index);
        else if ((slot->controller = SDL_GameControllerOpen(index)) != nullptr)
            joystick = SDL_GameControllerGetJoystick(slot->controller);
        if (!joystick)
            continue;
        slot->id = SDL_JoystickInstanceID(joystick);
        OpenHaptic(slot, joystick, !wheel);
    }
}

void DeviceSource::ReadController(const OpenController &open, HostPadPort *port) const
{
    SDL_GameController *c = open.controller;
    PADStatus &s = port->status;
    port->kind = HostPadKind::Standard;
    for (const ButtonMap &map : kControllerButtons)
    {
        if (SDL_GameControllerGetButton(c, map.button))
            s.button = static_cast<u16>(s.button | map.bit);
    }
    s.stickX = StickFromAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX), false);
    s.stickY = StickFromAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY), true);
    s.substickX = StickFromAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX), false);
    s.substickY = StickFromAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY), true);
    s.triggerLeft = TriggerFromAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.triggerRight = TriggerFromAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    if (s.triggerLeft >= kTriggerClick)
        s.button = static_cast<u16>(s.button | PAD_TRIGGER_L);
    if (s.triggerRight >= kTriggerClick)
        s.button = static_cast<u16>(s.button | PAD_TRIGGER_R);
}

void DeviceSource::ReadWheel(const OpenController &open, HostPadPort *port)
{
    SDL_Joystick *j = open.wheel;
    port->kind = HostPadKind::Wheel;
    HostWheelState &w = port->wheel;
    int rotation = SDL_JoystickGetAxis(j, 0) * 128 / 32768;
    w.rotation = static_cast<s8>(rotation > 127 ? 127 : rotation);
    // Pedals on axes of their own read from -32768 (up) to 32767 (pressed).
    w.separatePedals = SDL_JoystickNumAxes(j) >= 3;
    for (int pedal = 0; pedal < 2 && w.separatePedals; ++pedal)
        w.pedal[pedal] = static_cast<u8>((SDL_JoystickGetAxis(j, 1 + pedal) + 32768) >> 8);
    PADStatus &s = port->status;
    int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < static_cast<int>(sizeof(kWheelButtons) / sizeof(kWheelButtons[0])); ++b)
    {
        if (SDL_JoystickGetButton(j, b))
            s.button = static_cast<u16>(s.button | kWheelButtons[b]);
    }
    Uint8 hat = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickGetHat(j, 0) : SDL_HAT_CENTERED;
    s.button = static_cast<u16>(
        s.button | ((hat & SDL_HAT_LEFT) ? PAD_BUTTON_LEFT : 0) | ((hat & SDL_HAT_RIGHT) ? PAD_BUTTON_RIGHT : 0) |
        ((hat & SDL_HAT_DOWN) ? PAD_BUTTON_DOWN : 0) | ((hat & SDL_HAT_UP) ? PAD_BUTTON_UP : 0));
}

bool DeviceSource::ReadKeyboard(HostPadPort *port) const
{
    // The keyboard is plugged in from the window's opening on, so that a pad is there when the
    // game looks for one at start-up and stays there when the window loses the focus. Keys reach
    // SDL only through the window's events, which the video layer pumps, and count only while the
    // window has the focus.
    if (!HostSDLHasWindow())
        return false;
    port->kind = HostPadKind::Standard;
    if (!SDL_GetKeyboardFocus())
        return true;
    const Uint8 *held = SDL_GetKeyboardState(nullptr);
    bool pressed[SDL_NUM_SCANCODES] = {};
    HostSDLKeysPressed(pressed, SDL_NUM_SCANCODES);
    // A key counts as down when it is held or was pressed in the frame's events.
    Uint8 keys[SDL_NUM_SCANCODES];
    for (int key = 0; key < SDL_NUM_SCANCODES; ++key)
        keys[key] = held[key] || pressed[key] ? 1 : 0;
    PADStatus &s = port->status;
    for (const KeyMap &map : kKeyButtons)
    {
        if (keys[map.key])
            s.button = static_cast<u16>(s.button | map.bit);
    }
    s.stickX = KeyAxis(keys, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT);
    s.stickY = KeyAxis(keys, SDL_SCANCODE_DOWN, SDL_SCANCODE_UP);
    s.substickX = KeyAxis(keys, SDL_SCANCODE_J, SDL_SCANCODE_L);
    s.substickY = KeyAxis(keys, SDL_SCANCODE_K, SDL_SCANCODE_I);
    s.triggerLeft = keys[SDL_SCANCODE_Q] ? kTriggerRaw : 0;
    s.triggerRight = keys[SDL_SCANCODE_E] ? kTriggerRaw : 0;
    if (keys[SDL_SCANCODE_Q])
        s.button = static_cast<u16>(s.button | PAD_TRIGGER_L);
    if (keys[SDL_SCANCODE_E])
        s.button = static_cast<u16>(s.button | PAD_TRIGGER_R);
    return true;
}

void DeviceSource::Sample(u32, HostPadPort ports[PAD_MAX_CONTROLLERS])
{
    if (!mRunning)
        return;
    // Updates the controllers and finds the ones plugged in or out since the last sample.
    SDL_GameControllerUpdate(); // updates the joysticks beneath too
    DropDetached();
    OpenNew();
    // Nobody else reads the joystick and controller events; they would fill SDL's queue.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1);
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        if (mPorts[port].controller)
            ReadController(mPorts[port], &ports[port]);
        else if (mPorts[port].wheel)
            ReadWheel(mPorts[port], &ports[port]);
    }
    if (!mPorts[0].IsOpen())
        ReadKeyboard(&ports[0]);
}

void DeviceSource::Motor(int port, u32 command)
{
    OpenController &open = mPorts[port];
    if (!open.controller)
        return; // a wheel has no motor: its forces come through WheelForces
    bool on = command == PAD_MOTOR_RUMBLE;
    if (open.haptic)
    {
        if (on)
            SDL_HapticRumblePlay(open.haptic, 1.0f, SDL_HAPTIC_INFINITY);
        else
            SDL_HapticRumbleStop(open.haptic);
        return;
    }
    Uint16 strength = on ? 0xFFFF : 0;
    SDL_GameControllerRumble(open.controller, strength, strength, on ? kRumbleMs : 0);
}
void DeviceSource::WheelForces(int port, const LGWheelForces &forces)
{
    OpenController &open = mPorts[port];
    if (!open.wheel || !open.haptic)
        return;
    WheelEffects &e = open.effects;
    unsigned supported = SDL_HapticQuery(open.haptic);
    for (int slot = 0; slot < HOST_WHEEL_NUM_EFFECTS; ++slot)
    {
        if (!(supported & HostWheelEffectType(slot)))
            continue;
        SDL_HapticEffect effect;
        bool wanted = HostWheelEffect(forces, slot, &effect);
        if (slot == HOST_WHEEL_JOLT)
        {
            // A jolt is played once for each new frontal collision.
            wanted = wanted && forces.frontalCollisions != e.jolts;
            e.jolts = forces.frontalCollisions;
            e.running[slot] = false;
        }
        if (!wanted)
        {
            if (e.running[slot])
                SDL_HapticStopEffect(open.haptic, e.id[slot]);
            e.running[slot] = false;
            continue;
        }
        if (e.id[slot] < 0)
            e.id[slot] = SDL_HapticNewEffect(open.haptic, &effect);
        else if (std::memcmp(&effect, &e.last[slot], sizeof(effect)) != 0)
            SDL_HapticUpdateEffect(open.haptic, e.id[slot], &effect);
        else if (e.running[slot])
            continue;
        if (e.id[slot] < 0)
            continue;
        e.last[slot] = effect;
        e.running[slot] = SDL_HapticRunEffect(open.haptic, e.id[slot], 1) == 0;
    }
}
} // namespace

std::unique_ptr<HostPadSource> HostCreateDeviceSource()
{
    return std::make_unique<DeviceSource>();
}
