/*
 * Gives input tests their bindings and their devices. Binding tables become "controller"
 * collections of fixed-size records, which ControllerVault packs and loads as a database. A
 * TestInputDevice holds values that a test stages by name and that reach the readers at the next
 * poll. InstalledDevices puts such devices into the input module's slots for its own lifetime and
 * then restores the module and the global real timer as they were.
 */
#include "support/input_fixture.h"

#include "input/action_id.h"
#include "input/io_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// The input module keeps its device slots private; tests reach them through this class alone.
class IOModuleTestAccess
{
  public:
    // The module must exist before any accessor here is used, since the pointer is dereferenced at
    // once.
    static IOModule &Module() { return *IOModule::GetIOModule(); }
    static InputDevice **Devices() { return Module().fDevices; }
    // This accessor and those below return references, so the fixture can both save a field and
    // write it in place.
    static int &Count() { return Module().fNumDevices; }
    static unsigned int &Disconnected() { return Module().fDisconnected; }
    static bool &Enabled() { return Module().fUpdateEnabled; }
    static Timer &Changed() { return Module().LastTimeDeviceChanged; }
};

namespace testsupport
{
// Lays a binding out as 32 bytes: the scalar's key from byte 0, the update type at 16, the lower
// zone at 20, the upper zone at 24, and zeros at 28 to 31. Without a scalar name the first 16
// bytes are zero.
AttribValue ControllerRecord(const std::string &scalar, InputUpdateType type, float lowerDZ, float upperDZ)
{
    AttribValue v =
        scalar.empty() ? AttribValue::Bytes("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16) : AttribValue::Key(scalar.c_str());
    // Copied into a fixed-width integer first, so that exactly four bytes are written whatever the
    // enum's own size.
    const int32_t updateType = type;
    const float zones[2] = {lowerDZ, upperDZ};
    // Must come before the copies below, which write up to byte 27; the added bytes are zero.
    v.bytes.resize(32, 0);
    memcpy(&v.bytes[16], &updateType, 4);
    memcpy(&v.bytes[20], zones, 8);
    return v;
}

void AddControllerClass(VaultSchema &schema)
{
    // The size has to match what ControllerRecord produces.
    schema.Type("ControllerDataRecord", 32);
    ClassDesc &cls = schema.Class("controller");
    // Declares an array for each action id, bound or not, so a collection can bind whichever of
    // them it likes.
    for (int id = 0; id < MAX_ACTIONID; ++id)
    {
        const char *name = getActionIDString(static_cast<ActionID>(id));
        // A name already in the class is skipped, so ids that share a string declare it once.
        if (cls.Find(name) == nullptr)
            cls.Array(name, "ControllerDataRecord");
    }
    if (cls.Find("Pauseable") == nullptr)
        cls.Field("Pauseable", "bool");
}

// Turns each named list of bindings into one collection of the class. A name in pauseable that
// matches no collection has no effect.
void AddControllerCollections(VaultSchema &schema, VaultDesc &db, const ControllerCollections &collections,
                              const std::vector<std::string> &pauseable)
{
    AddControllerClass(schema);
    db.ExportClass("controller");
    for (const auto &[name, bindings] : collections)
    {
        CollectionDesc &collection = db.Collection("controller", name.c_str());
        // Bindings are gathered by action first, because an action's array is set as a whole.
        // GAMEACTION_GAS on "A" and on "R" becomes one array of two records, in the order they
        // were listed.
        std::map<std::string, std::vector<AttribValue>> arrays;
        for (const ControllerBinding &b : bindings)
            arrays[b.action].push_back(ControllerRecord(b.scalar, b.type, b.lowerDZ, b.upperDZ));
        for (const auto &[action, records] : arrays)
            collection.SetArray(action.c_str(), records);
        // Only the collections named get the field; for the others it is not set at all.
        if (std::find(pauseable.begin(), pauseable.end(), name) != pauseable.end())
            collection.Set("Pauseable", 1);
    }
}

// Returns two complete sets that differ just in steering and lane changes; a change to the common
// list reaches both.
ControllerCollections DrivingControls()
{
    // The cross is the HUD's (its up, left, down and right): the camera and the look-back are on
    // the C-stick's left and right, beside its up and down that shift.
    const std::vector<ControllerBinding> common = {
        {"GAMEACTION_GAS", "A", kUpdate, 0.0f, 0.0f},
        {"GAMEACTION_GAS", "R", kUpdate, 0.05f, 0.0f},
        {"GAMEACTION_BRAKE", "B", kUpdate, 0.0f, 0.0f},
        {"GAMEACTION_BRAKE", "L", kUpdate, 0.05f, 0.0f},
        {"GAMEACTION_HANDBRAKE", "X", kUpdate, 0.0f, 0.0f},
        {"GAMEACTION_NOS", "Y", kUpdate, 0.0f, 0.0f},
        {"GAMEACTION_GAMEBREAKER", "Z", kPress, 0.0f, 0.0f},
        {"CAMERAACTION_CHANGE", "ARX_L", kPress, 0.5f, 0.05f},
        {"CAMERAACTION_LOOKBACK", "ARX_R", kUpdate, 0.5f, 0.05f},
        // The gears, for the drag's manual shifting: the C-stick up and down.
        {"GAMEACTION_SHIFTUP", "ARY_U", kPress, 0.5f, 0.05f},
        {"GAMEACTION_SHIFTDOWN", "ARY_D", kPress, 0.5f, 0.05f},
    };
    // The main stick steers, and pushed left or right changes the drag's lane.
    std::vector<ControllerBinding> analog = common;
    // Each side of the stick is bound twice. A push of 0.3 is past steering's lower zone of 0.1
    // but short of the lane change's 0.5, so gentle steering does not reach it.
    analog.push_back({"GAMEACTION_STEERLEFT", "ALX_L", kUpdate, 0.1f, 0.05f});
    analog.push_back({"GAMEACTION_STEERRIGHT", "ALX_R", kUpdate, 0.1f, 0.05f});
    analog.push_back({"GAMEACTION_TURNLEFT", "ALX_L", kPress, 0.5f, 0.05f});
    analog.push_back({"GAMEACTION_TURNRIGHT", "ALX_R", kPress, 0.5f, 0.05f});
    // Digital steering: the cross's left and right do both instead, and the HUD takes the stick's.
    std::vector<ControllerBinding> digital = common;
    // Buttons need no zones. Left and right are each bound to both steering and the lane change,
    // so one button serves the two.
    digital.push_back({"GAMEACTION_STEERLEFT", "DLeft", kUpdate, 0.0f, 0.0f});
    digital.push_back({"GAMEACTION_STEERRIGHT", "DRight", kUpdate, 0.0f, 0.0f});
    digital.push_back({"GAMEACTION_TURNLEFT", "DLeft", kPress, 0.0f, 0.0f});
    digital.push_back({"GAMEACTION_TURNRIGHT", "DRight", kPress, 0.0f, 0.0f});
    // The plain name "drive" is the digital set; the stick's set is "drive_analog".
    return {{"drive", digital}, {"drive_analog", analog}};
}

// One collection for the menus. The four directions work from the cross and from the main stick.
// Some inputs serve two actions: "Y" is both button 1 and button 4, and "ARY_U" both button 5 and
// RUP.
ControllerCollections FrontEndControls()
{
    return {{"fe",
             {
                 {"FRONTENDACTION_UP", "DUp", kUpdate, 0.0f, 0.0f},
                 {"FRONTENDACTION_UP", "ALY_U", kUpdate, 0.1f, 0.05f},
                 {"FRONTENDACTION_DOWN", "DDown", kUpdate, 0.0f, 0.0f},
                 {"FRONTENDACTION_DOWN", "ALY_D", kUpdate, 0.1f, 0.05f},
                 {"FRONTENDACTION_LEFT", "DLeft", kUpdate, 0.0f, 0.0f},
                 {"FRONTENDACTION_LEFT", "ALX_L", kUpdate, 0.1f, 0.05f},
                 {"FRONTENDACTION_RIGHT", "DRight", kUpdate, 0.0f, 0.0f},
                 {"FRONTENDACTION_RIGHT", "ALX_R", kUpdate, 0.1f, 0.05f},
                 {"FRONTENDACTION_ACCEPT", "A", kUpdate, 0.0f, 0.0f},
                 {"FRONTENDACTION_CANCEL", "B", kUpdate, 0.0f, 0.0f},
                 {"FRONTENDACTION_START", "Start", kUpdate, 0.0f, 0.0f},
                 {"FRONTENDACTION_BUTTON0", "X", kUpdate, 0.0f, 0.0f},
                 {"FRONTENDACTION_BUTTON1", "Y", kUpdate, 0.0f, 0.0f},
                 {"FRONTENDACTION_BUTTON2", "Z", kUpdate, 0.0f, 0.0f},
                 // Extra button 4 (the results of the end-of-race card, the world map's legend) is Y:
                 // the world map reads it beside the C-stick's down, so the two cannot share the stick.
                 {"FRONTENDACTION_BUTTON4", "Y", kUpdate, 0.0f, 0.0f},
                 // Restart, C-stick up: of RUP's readers the world map ignores button 5, no garage view rotates.
                 {"FRONTENDACTION_BUTTON5", "ARY_U", kUpdate, 0.1f, 0.05f},
                 // The world map's cursor and the garage's orbit: the C-stick in all four directions.
                 {"FRONTENDACTION_RLEFT", "ARX_L", kUpdate, 0.1f, 0.05f},
                 {"FRONTENDACTION_RRIGHT", "ARX_R", kUpdate, 0.1f, 0.05f},
                 {"FRONTENDACTION_RUP", "ARY_U", kUpdate, 0.1f, 0.05f},
                 {"FRONTENDACTION_RDOWN", "ARY_D", kUpdate, 0.1f, 0.05f},
                 {"FRONTENDACTION_LTRIGGER", "L", kUpdate, 0.05f, 0.0f},
                 {"FRONTENDACTION_RTRIGGER", "R", kUpdate, 0.05f, 0.0f},
             }}};
}

// Schema and description are needed only until the pack is built; the loader is a member and lives
// as long as this object.
ControllerVault::ControllerVault(const ControllerCollections &collections)
{
    VaultSchema schema;
    schema.AddCommonTypes();
    VaultDesc db("db");
    db.ExportDatabase();
    AddControllerCollections(schema, db, collections);
    mLoader = std::make_unique<PackLoader>(BuildVaultPack(schema, {db}));
    // Load is tried only if the pack opened. A failure is kept in mLoaded instead of being
    // reported here, so a test has to check it.
    mLoaded = mLoader->IsOpen() && mLoader->Load("db") != nullptr;
}

// Each array has one element more than there are names, so a device without scalars still has
// storage. The value arrays start at zero, with everything released.
TestInputDevice::TestInputDevice(int port, const std::vector<std::string> &names)
    : InputDevice(port), mNames(names), mScalars(new DeviceScalar[names.size() + 1]),
      mPrev(new float[names.size() + 1]()), mCurrent(new float[names.size() + 1]()),
      mNext(new float[names.size() + 1]())
{
    // Each scalar is given the addresses of its previous and current values, so the arrays must be
    // written in place and never replaced.
    for (size_t i = 0; i < names.size(); ++i)
        mScalars[i].InitializeDeviceScalar(kDigitalButton, names[i].c_str(), &mPrev[i], &mCurrent[i]);
    // The base class reads through plain pointers; the arrays still belong to this object's
    // members.
    fDeviceScalar = mScalars.get();
    fPrevValues = mPrev.get();
    fCurrentValues = mCurrent.get();
}

// Staged values stay until changed. After Set("A", 1) the first poll gives previous 0 and current
// 1, the second 1 and 1.
void TestInputDevice::PollDevice()
{
    for (size_t i = 0; i < mNames.size(); ++i)
    {
        // The old value must be saved before it is overwritten, or previous and current would be
        // equal and no press could be seen.
        mPrev[i] = mCurrent[i];
        mCurrent[i] = mNext[i];
    }
}

// The match is exact, including case.
int TestInputDevice::Index(const std::string &name) const
{
    for (size_t i = 0; i < mNames.size(); ++i)
        if (mNames[i] == name)
            return static_cast<int>(i);
    // This marks the test as failed but does not leave the function, so callers must handle the
    // -1.
    ADD_FAILURE() << "no scalar " << name;
    return -1;
}

// Takes effect at the next PollDevice; until then readers see the old value.
void TestInputDevice::Set(const std::string &name, float value)
{
    const int i = Index(name);
    if (i >= 0)
        mNext[i] = value;
}

void TestInputDevice::SetNow(const std::string &name, float value)
{
    const int i = Index(name);
    // The staged value is written too, or the next poll would bring the old one back. The previous
    // value is left alone, so the change shows at once as an edge.
    if (i >= 0)
        mNext[i] = mCurrent[i] = value;
}

float TestInputDevice::Current(const std::string &name) const
{
    const int i = Index(name);
    // An unknown name gives -1, besides the failure Index has recorded.
    return i >= 0 ? mCurrent[i] : -1.0f;
}

// The initialisers copy the module's state before the body overwrites it. The devices are
// borrowed: the caller keeps them alive while they are installed.
InstalledDevices::InstalledDevices(const std::vector<InputDevice *> &devices)
    : mSavedDevices(IOModuleTestAccess::Devices(), IOModuleTestAccess::Devices() + IOModule::kMaxDevices),
      mSavedCount(IOModuleTestAccess::Count()), mSavedDisconnected(IOModuleTestAccess::Disconnected()),
      mSavedEnabled(IOModuleTestAccess::Enabled()), mSavedChanged(IOModuleTestAccess::Changed()),
      mSavedRealTimer(RealTimer)
{
    InputDevice **slots = IOModuleTestAccess::Devices();
    unsigned int disconnected = 0;
    // Runs over all the slots, not just those given, so devices from before do not stay behind.
    for (int i = 0; i < IOModule::kMaxDevices; ++i)
    {
        slots[i] = i < static_cast<int>(devices.size()) ? devices[i] : nullptr;
        // One bit for each filled slot. A list of a device, null and a device sets bits 0 and 2,
        // which is 5, while the count below is 3.
        if (slots[i] != nullptr)
            disconnected |= 1u << i;
    }
    IOModuleTestAccess::Count() = static_cast<int>(devices.size());
    IOModuleTestAccess::Disconnected() = disconnected;
    IOModuleTestAccess::Enabled() = true;
}

// Nothing is deleted here. The change time and RealTimer are put back as well, though the
// constructor only saved them, as a test may have moved them on. Nested installations unwind
// correctly because the inner one is destroyed first.
InstalledDevices::~InstalledDevices()
{
    for (int i = 0; i < IOModule::kMaxDevices; ++i)
        IOModuleTestAccess::Devices()[i] = mSavedDevices[i];
    IOModuleTestAccess::Count() = mSavedCount;
    IOModuleTestAccess::Disconnected() = mSavedDisconnected;
    IOModuleTestAccess::Enabled() = mSavedEnabled;
    IOModuleTestAccess::Changed() = mSavedChanged;
    RealTimer = mSavedRealTimer;
}
} // namespace testsupport
