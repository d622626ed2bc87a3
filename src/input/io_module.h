#pragma once
// IOModule: owns the game's input devices (one slot per controller port, a slot may be null) and
// moves their state into the action queues once per frame, right after the polled main-thread
// tasks. Consumers read controllers only through action queues; the only direct device questions
// are whether a port holds a wheel and when input last changed. Built on first use, lives until
// exit. While a recording is replayed the devices are not read at all. Main thread only.
#include "main/timer.h"

class InputDevice;

enum JoystickPort
{
    JOYSTICK_PORT_NONE = -1,
    JOYSTICK_PORT1 = 0,
    JOYSTICK_PORT2 = 1,
    JOYSTICK_PORT3 = 2,
    JOYSTICK_PORT4 = 3,
    JOYSTICK_PORT_ALL = 4,
};

class IOModule
{
  public:
    static constexpr int kMaxDevices = 16;
    // Only two pad ports are served, although the console has four.
    static constexpr int kNumPadPorts = 2;

    static IOModule *GetIOModule();

    // Creates the devices through the input-device factory. Once, at start-up.
    void Initialize();
    void EnableUpdating(bool enable) { fUpdateEnabled = enable; }
    void Update();

    void PollDevices();
    void UpdateAllDevices();
    // True while a required controller is missing.
    bool CheckUnplugged();
    bool HaveAnyDevicesChanged() const;

    int GetNumDevices() const { return fNumDevices; }
    // Null for a port without a device or outside the slots in use.
    InputDevice *GetDevice(int port) const;
    // The slots whose device was unplugged at the last check.
    unsigned int IsUnplugged() const { return fDisconnected; }
    const Timer &GetLastTimeAnyInputRecieved() const { return LastTimeDeviceChanged; }

    IOModule(const IOModule &) = delete;
    IOModule &operator=(const IOModule &) = delete;

  private:
    IOModule();
    ~IOModule();
    friend class IOModuleTestAccess;

    void AddDevice(InputDevice *device, int port);

    bool fUpdateEnabled;
    int fNumDevices;
    InputDevice *fDevices[kMaxDevices];
    unsigned int fDisconnected;
    Timer LastTimeDeviceChanged;
};

// True only for a port in use whose device is a wheel.
bool IsJoystickTypeWheel(JoystickPort port);
