#pragma once
// InputMapping: which device scalar drives which action, and how, built from one "controller"
// attribute collection for one device. The collection holds one array attribute per action name,
// each element a ControllerDataRecord naming a scalar; records naming scalars the device lacks are
// dropped. Entries come from the small-object allocator, in ascending action id and, within one
// action, in the order of the array. Owned by one action queue; main thread only.
#include "attrib/attrib_key.h"
#include "base/blist.h"
#include "input/action_id.h"

#include <cstddef>

class InputDevice;

namespace Attrib
{
class Collection;
class Instance;
} // namespace Attrib

enum InputUpdateType : int
{
    kUpdate = 0,        // every change of the value is an action carrying it
    kPress = 1,         // rising edge through 0.5
    kRelease = 2,       // falling edge through 0.5
    kAnalogPress = 3,   // rising edge; the lower dead zone is the press threshold
    kAnalogRelease = 4, // falling edge, likewise
    kCenterControl = 5, // accepted in data, produces nothing
};

// One element of an action's array in a "controller" collection, used in place from vault data.
struct ControllerDataRecord
{
    Attrib::StringKey mDeviceID; // the scalar's name
    int mUpdateType;             // an InputUpdateType
    float mLowerDZ;
    float mUpperDZ;
};
static_assert(sizeof(ControllerDataRecord) == 32, "ControllerDataRecord is 32 bytes");

struct InputMapEntry : public bTNode<InputMapEntry>
{
    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    InputUpdateType UpdateType;
    float LowerDZ;
    float UpperDZ;
    ActionID Action;
    int DeviceScalarIndex;
    float PreviousValue; // -1.0: no value yet (after building and after a flush)
    float CurrentValue;
};

class InputMapping
{
  public:
    // A null collection gives an empty mapping.
    InputMapping(InputDevice *device, const Attrib::Collection *collection);
    ~InputMapping();
    InputMapping(const InputMapping &) = delete;
    InputMapping &operator=(const InputMapping &) = delete;

    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    bTList<InputMapEntry> &GetEntries() { return mEntries; }
    const bTList<InputMapEntry> &GetEntries() const { return mEntries; }

  private:
    void AddEntries(InputDevice *device, ActionID action, const Attrib::Instance &instance);

    bTList<InputMapEntry> mEntries;
};
