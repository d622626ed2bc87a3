#pragma once
// Input fixtures: "controller" mapping collections written with the vault writer and loaded as
// the game loads its vaults, a device whose scalars a test sets by name, and the input module's
// device slots filled with such devices for one test and restored after it.
//
//   testsupport::ControllerVault vault({{"drive", {{"GAMEACTION_GAS", "R", kUpdate, 0.1f, 0.0f}}}});
//   testsupport::TestInputDevice pad(0, {"R", "A"});
//   testsupport::InstalledDevices devices({&pad});      // the module's slot 0 holds pad
//   ActionQueue queue(0, Attrib::StringToKey("drive"), "test", false);
//   pad.Set("R", 0.5f);
//   queue.IO_UpdateFromDevice();                        // one GAMEACTION_GAS with 0.444...
#include "input/input_device.h"
#include "input/input_mapping.h"
#include "main/timer.h"
#include "support/vault_writer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport
{
struct ControllerBinding
{
    std::string action; // the action's identifier text
    std::string scalar; // the device scalar's name; empty gives an empty record
    InputUpdateType type;
    float lowerDZ;
    float upperDZ;
};

// One ControllerDataRecord as vault data.
AttribValue ControllerRecord(const std::string &scalar, InputUpdateType type, float lowerDZ, float upperDZ);
// Declares the "ControllerDataRecord" type and the "controller" class with one array attribute
// per action name.
void AddControllerClass(VaultSchema &schema);

// One "controller" collection per entry in db (the class declared first), each binding an element
// of the action's array in the order given, and with "Pauseable" set for the names in pauseable.
using ControllerCollections = std::map<std::string, std::vector<ControllerBinding>>;
void AddControllerCollections(VaultSchema &schema, VaultDesc &db, const ControllerCollections &collections,
                              const std::vector<std::string> &pauseable = {});

// The pad's driving mappings, "drive" (digital steering: the cross's left and right steer) and
// "drive_analog" (the main stick steers): A or the right trigger is the gas, B or the left trigger
// the brake, X is the hand brake, Y the nitrous, Z the game breaker, the C-stick's left changes the
// camera and its right looks back. Both follow the simulation's pause.
ControllerCollections DrivingControls();

// The pad's front-end mapping, "fe": the cross and the main stick move, A accepts, B goes back,
// Start is start, X, Y and Z are the extra buttons 0 to 2, Y extra button 4 as well, the C-stick
// up extra button 5, the C-stick the right stick's four directions, and the triggers are the
// triggers. Every change is an action carrying the value, so a release clears the
// front end's pad bit. It does not follow the simulation's pause: the pause menu reads it.
ControllerCollections FrontEndControls();

// A loaded vault with one "controller" collection per entry, each binding an element of the
// action's array in the order given.
class ControllerVault
{
  public:
    explicit ControllerVault(const ControllerCollections &collections);
    bool IsLoaded() const { return mLoaded; }

  private:
    std::unique_ptr<PackLoader> mLoader;
    bool mLoaded = false;
};

// A device with named scalars (digital buttons unless named in analog); Set stages a value that
// the next PollDevice makes current, as a pad's reading does. SetNow changes it at once.
class TestInputDevice : public InputDevice
{
  public:
    TestInputDevice(int port, const std::vector<std::string> &names);

    void Initialize() override {}
    void PollDevice() override;
    int GetNumDeviceScalar() const override { return static_cast<int>(mNames.size()); }
    void StartVibration() override {}
    void StopVibration() override {}
    bool IsConnected() const override { return mConnected; }
    bool IsWheel() const override { return mWheel; }

    void Set(const std::string &name, float value);
    void SetNow(const std::string &name, float value);
    float Current(const std::string &name) const;
    void SetConnected(bool connected) { mConnected = connected; }
    void SetWheel(bool wheel) { mWheel = wheel; }

  private:
    int Index(const std::string &name) const;

    std::vector<std::string> mNames;
    std::unique_ptr<DeviceScalar[]> mScalars;
    std::unique_ptr<float[]> mPrev, mCurrent, mNext;
    bool mConnected = true;
    bool mWheel = false;
};

// Fills the input module's slots with these devices (null entries stay empty slots) as creation
// does, marking every present one unplugged-before so the first check sees a change; puts the
// module's previous state and the real-time clock back on destruction.
class InstalledDevices
{
  public:
    explicit InstalledDevices(const std::vector<InputDevice *> &devices);
    ~InstalledDevices();
    InstalledDevices(const InstalledDevices &) = delete;
    InstalledDevices &operator=(const InstalledDevices &) = delete;

  private:
    std::vector<InputDevice *> mSavedDevices;
    int mSavedCount;
    unsigned int mSavedDisconnected;
    bool mSavedEnabled;
    Timer mSavedChanged;
    Timer mSavedRealTimer;
};
} // namespace testsupport
