#pragma once
// The console's pad library on the host. Four controller ports; each pad sample reads every port
// from the current pad source (the scripted input file, SDL2's game controllers and keyboard, or
// nothing), and then runs the sampling callback holding the interrupt lock, as the console runs it
// in interrupt context. Samples come from an OS alarm at the retrace rate once PADInit has run, or,
// with automatic sampling off (tests), only from HostPadSampleNow.
//
// As on the console, a port whose controller was plugged in reads "no controller" until PADReset
// names it; PADClamp applies the library's dead zones and limits. Motor commands go to the source
// (SDL2 rumble where the controller has it) and are recorded per port in every case.
#include "host/os_types.h"

#include <memory>

struct LGWheelForces;

constexpr int PAD_MAX_CONTROLLERS = 4;

// Port masks of PADReset and PADRecalibrate.
constexpr u32 PAD_CHAN0_BIT = 0x80000000u;
constexpr u32 PAD_CHAN1_BIT = 0x40000000u;
constexpr u32 PAD_CHAN2_BIT = 0x20000000u;
constexpr u32 PAD_CHAN3_BIT = 0x10000000u;

// Bits of PADStatus::button. Bit 7 is not used.
constexpr u16 PAD_BUTTON_LEFT = 0x0001;
constexpr u16 PAD_BUTTON_RIGHT = 0x0002;
constexpr u16 PAD_BUTTON_DOWN = 0x0004;
constexpr u16 PAD_BUTTON_UP = 0x0008;
constexpr u16 PAD_TRIGGER_Z = 0x0010;
constexpr u16 PAD_TRIGGER_R = 0x0020;
constexpr u16 PAD_TRIGGER_L = 0x0040;
constexpr u16 PAD_BUTTON_A = 0x0100;
constexpr u16 PAD_BUTTON_B = 0x0200;
constexpr u16 PAD_BUTTON_X = 0x0400;
constexpr u16 PAD_BUTTON_Y = 0x0800;
constexpr u16 PAD_BUTTON_START = 0x1000;

// PADStatus::err.
constexpr s8 PAD_ERR_NONE = 0;
constexpr s8 PAD_ERR_NO_CONTROLLER = -1;
constexpr s8 PAD_ERR_NOT_READY = -2;
constexpr s8 PAD_ERR_TRANSFER = -3;

// PADControlMotor commands.
constexpr u32 PAD_MOTOR_STOP = 0;
constexpr u32 PAD_MOTOR_RUMBLE = 1;
constexpr u32 PAD_MOTOR_STOP_HARD = 2;

// The library's limits after PADClamp: the sticks' dead zones and reach, the triggers' dead zone
// and full press. Values inside a dead zone read 0; the others keep their value up to the reach.
constexpr int PAD_STICK_DEADZONE = 10;
constexpr int PAD_MAIN_STICK_REACH = 72;
constexpr int PAD_SUB_STICK_REACH = 59;
constexpr int PAD_TRIGGER_DEADZONE = 20;
constexpr int PAD_TRIGGER_REACH = 150;

// One port's sample. Stick y is positive upwards.
struct PADStatus
{
    u16 button;
    s8 stickX;
    s8 stickY;
    s8 substickX;
    s8 substickY;
    u8 triggerLeft;
    u8 triggerRight;
    u8 analogA;
    u8 analogB;
    s8 err;
};

typedef void (*PADSamplingCallback)();

// Starts the library once (later calls do nothing) and returns TRUE.
BOOL PADInit();
// Reads the latest sample of the four ports.
u32 PADRead(PADStatus status[PAD_MAX_CONTROLLERS]);
// Applies the dead zones and limits to every port whose err is PAD_ERR_NONE.
void PADClamp(PADStatus status[PAD_MAX_CONTROLLERS]);
// Resets the ports in mask; a plugged controller reads from the next sample on. Always accepted.
BOOL PADReset(u32 mask);
void PADSetAnalogMode(u32 mode);
// Installs the callback run after each sample (null: none) and returns the previous one.
PADSamplingCallback PADSetSamplingCallback(PADSamplingCallback callback);
void PADControlMotor(s32 chan, u32 command);
// commands: one PAD_MOTOR_ command per port.
void PADControlAllMotors(const u32 commands[PAD_MAX_CONTROLLERS]);

// --- Host only ---

// What a pad source reports for one port at one sample.
enum class HostPadKind : u8
{
    None,     // nothing plugged in
    Standard, // a standard pad
    Wireless, // a wireless pad's receiver
    Wheel,    // a steering wheel (not a pad)
};

// A wheel's own controls (its buttons are the PADStatus button word).
struct HostWheelState
{
    s8 rotation = 0;             // -128 (full left) to 127 (full right)
    bool separatePedals = false; // the pedal unit reports each pedal on its own
    u8 pedal[2] = {};            // accelerator, brake
    u8 paddle[2] = {};           // left, right
};

struct HostPadPort
{
    HostPadKind kind = HostPadKind::None;
    PADStatus status{}; // raw values, before PADClamp; err other than none makes a failed sample
    HostWheelState wheel;
};

// A supplier of controller state. Sample runs with the interrupt lock held, once per pad sample;
// frame counts the samples taken since the source was installed (0 first).
class HostPadSource
{
  public:
    virtual ~HostPadSource() = default;
    virtual void Sample(u32 frame, HostPadPort ports[PAD_MAX_CONTROLLERS]) = 0;
    // A motor command for a port; the library has recorded it already.
    virtual void Motor(int port, u32 command) = 0;
    // The forces of a port's wheel as last set (lg_wheels.h), which a device with force feedback
    // plays; a source without one has nothing to do.
    virtual void WheelForces(int, const LGWheelForces &) {}
};

// Installs the source of the samples (null: no controllers), replacing and destroying the previous
// one. Until a source is installed, PADInit picks one: the scripted input file of the host options
// when one is named (a file that fails to load is reported and gives no controllers), otherwise
// SDL2's game controllers and keyboard.
void HostPadSetSource(std::unique_ptr<HostPadSource> source);
// The source PADInit picks (above): null when the named file fails to load, after a report.
std::unique_ptr<HostPadSource> HostPadCreateDefaultSource();
// Whether a source is in place (an installed null or a failed pick is none).
bool HostPadHasSource();
// Takes one sample now, on the calling thread.
void HostPadSampleNow();
// Automatic sampling (on by default) runs a sample at each retrace-rate alarm after PADInit.
void HostPadSetAutoSampling(bool on);

// The latest sample of a port that has a wheel: false (and *wheel untouched) for other ports.
bool HostPadReadWheel(int port, HostWheelState *wheel, u16 *buttons);
// Hands a port's wheel forces to the source (holding the interrupt lock, as the samples run).
void HostPadWheelForces(int port, const LGWheelForces &forces);

// The motor commands a port has received, for the tests and the headless runs.
struct HostPadMotorRecord
{
    u32 lastCommand = PAD_MOTOR_STOP;
    u32 rumbleCount = 0;   // PAD_MOTOR_RUMBLE commands
    u32 stopCount = 0;     // PAD_MOTOR_STOP commands
    u32 hardStopCount = 0; // PAD_MOTOR_STOP_HARD commands
};
HostPadMotorRecord HostPadGetMotorRecord(int port);
// Resets of each port by PADReset since the records were last cleared.
u32 HostPadGetResetCount(int port);
// Clears the motor and reset records.
void HostPadClearRecords();
