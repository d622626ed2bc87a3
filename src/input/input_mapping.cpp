/*
 * Builds the list that ties a device's scalars to actions. The constructor goes through the action
 * ids, and AddEntries uses each action's name as an attribute key, then matches the records found
 * there to the device's scalars by 32-bit name hash. The list owns its entries and the destructor
 * frees them.
 */
#include "input/input_mapping.h"

#include "attrib/attrib_classes.h"
#include "attrib/instance.h"
#include "base/fastmem.h"
#include "input/input_device.h"

void *InputMapEntry::operator new(size_t bytes)
{
    return gFastMem.Alloc(static_cast<unsigned>(bytes), "InputMapEntry");
}

void InputMapEntry::operator delete(void *pointer, size_t bytes)
{
    // The pool is given the byte count back along with the pointer, which is why the sized form of
    // delete is declared.
    gFastMem.Free(pointer, static_cast<unsigned>(bytes), "InputMapEntry");
}

void *InputMapping::operator new(size_t bytes)
{
    return gFastMem.Alloc(static_cast<unsigned>(bytes), "InputMapping");
}

void InputMapping::operator delete(void *pointer, size_t bytes)
{
    gFastMem.Free(pointer, static_cast<unsigned>(bytes), "InputMapping");
}

InputMapping::InputMapping(InputDevice *device, const Attrib::Collection *collection)
{
    if (collection == nullptr || device == nullptr)
        return;
    Attrib::Instance instance(collection, 0, nullptr);
    for (int id = 0; id < MAX_ACTIONID; ++id)
        AddEntries(device, static_cast<ActionID>(id), instance);
}

InputMapping::~InputMapping()
{
    // Each entry is unlinked before it is deleted, so the list does not hold a freed node.
    while (!mEntries.IsEmpty())
        delete mEntries.RemoveHead();
}

void InputMapping::AddEntries(InputDevice *device, ActionID action, const Attrib::Instance &instance)
{
    // An id without a name has no attribute to look up and adds nothing.
    const char *name = getActionIDString(action);
    if (name == nullptr)
        return;
    const uint32_t key = Attrib::StringToKey(name);
    const unsigned int length = instance.Get(key).GetLength();
    for (unsigned int j = 0; j < length; ++j)
    {
        // Read with the element size checked, so a record of the wrong size reads as empty.
        const auto &record = *static_cast<const ControllerDataRecord *>(
            Attrib::Gen::ReadAttribute(instance, key, j, sizeof(ControllerDataRecord)));
        if (record.mDeviceID.IsEmpty())
            continue;
        // Stays -1 when no scalar matches. The search stops at the first match, so of two scalars
        // with the same name hash the lower index is used.
        int scalar = -1;
        for (int k = 0; k < device->GetNumDeviceScalar(); ++k)
        {
            if (device->GetDeviceScalar(k).GetDeviceScalarName().GetValue() == record.mDeviceID.GetHash32())
            {
                scalar = k;
                break;
            }
        }
        // A mapping made for a wheel drops the records of pad-only scalars, and the other way round.
        if (scalar < 0)
            continue;
        InputMapEntry *entry = new InputMapEntry;
        entry->UpdateType = static_cast<InputUpdateType>(record.mUpdateType);
        entry->LowerDZ = record.mLowerDZ;
        entry->UpperDZ = record.mUpperDZ;
        entry->Action = action;
        entry->DeviceScalarIndex = scalar;
        // Scalar values lie in 0..1, so -1 cannot be mistaken for a reading.
        entry->PreviousValue = -1.0f;
        entry->CurrentValue = -1.0f;
        mEntries.AddTail(entry);
    }
}
