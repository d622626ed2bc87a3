#pragma once
// The front end's pad input: one "FEng" action queue for each of the two front-end ports, turned
// into the held state of the UI engine's pad buttons (GetJoyPadMask), the music button, and the
// check that a pad a player needs is still plugged in (which raises the front-end manager's
// controller error). Per-port calls take port 0 or 1, or JOYSTICK_PORT_ALL (4) for both; other
// ports are refused, since only two queues exist. One instance (mInstance), made by
// FEManager::InitInput and never destroyed; the queues come from the small-object allocator.
// Main thread only.
#include <cstdint>

class ActionQueue;
class MenuScreen;
struct ScreenConstructorData;

// The controller mask bit of a joystick port: 1, 2, 4, 8 for ports 0-3, 0 for any other.
unsigned long FEngMapJoyportToJoyParam(int joyport);
// The port of the lowest of the bits 0x1, 0x2, 0x4, 0x8 set in a controller mask, or -1.
int FEngMapJoyParamToJoyport(unsigned long feng_param);

// The language labels naming the pad button (or wheel control) of each on-screen control string
// (17 rows) in each controller configuration (5). Rows 0-16 and configurations 0-4 are the
// callers' to keep to.
constexpr int kNumButtonNameStrings = 17;
constexpr int kNumControllerConfigs = 5;
extern const unsigned int ButtonNameHashesPad[kNumButtonNameStrings][kNumControllerConfigs];
extern const unsigned int ButtonNameHashesWheel[kNumButtonNameStrings][kNumControllerConfigs];
unsigned int FindButtonNameHashForFEString(int config, int string_number, int player);

class cFEngJoyInput
{
  public:
    static constexpr int kPortAll = 4; // JOYSTICK_PORT_ALL
    static constexpr int kNumPorts = 2;
    static constexpr int kNumPadRows = 16;
    // An analogue action at or above this holds its button.
    static constexpr float kHeldThreshold = 0.5f;

    static cFEngJoyInput *mInstance; // null before the front end starts

    cFEngJoyInput();
    ~cFEngJoyInput();
    cFEngJoyInput(const cFEngJoyInput &) = delete;
    cFEngJoyInput &operator=(const cFEngJoyInput &) = delete;

    // Once a frame: every queued action of both ports, then the unplug check.
    void HandleJoy();
    // The FE pad bits held on the pad (port).
    uint32_t GetJoyPadMask(unsigned char pPadIndex) const;
    // Empties both queues and releases every held button.
    void FlushActions();
    // True when a needed pad is missing (the manager's controller error is raised).
    bool CheckUnplugged();

    // On mInstance's queues; nothing without an instance.
    static void JoyEnable(int port, bool do_flush);
    static void JoyDisable(int port, bool do_flush);
    static bool IsJoyEnabled(int port);
    static bool IsJoyPluggedIn(int port);
    static void SetRequiredJoy(int port, bool required);
    static bool IsJoyRequired(int port);

    ActionQueue *GetQueue(int port) const { return port >= 0 && port < kNumPorts ? mActionQ[port] : nullptr; }

  private:
    void HandleAction(int port, int action, float value);
    void HandlePlugged(int port);
    // Whether two local players are active (split screen, or a two-player quick race).
    static bool TwoPlayersActive();
    // A needed pad that is gone: one seen on its port earlier in the run. The host may run with no
    // pad on a port at all (headless, or a pad script without one), and such a race runs on.
    bool IsJoyPulledOut(int port);

    ActionQueue *mActionQ[kNumPorts] = {};
    int mState[kNumPadRows][kNumPorts] = {};
    bool mSeenPlugged[kNumPorts] = {};
};

// The creator of "ControllerUnplugged.fng"'s screen.
MenuScreen *CreateControllerUnplugged(ScreenConstructorData *sd);
