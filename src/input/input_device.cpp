/*
 * Answers change and activity questions from a device's previous and current value arrays, and
 * copies the current values out and back. The loops are bounded by GetNumDeviceScalar, so a device
 * that reports no scalars leaves the arrays unread, even while their pointers are still null.
 */
#include "input/input_device.h"

#include <cmath>

bool DeviceScalar::HasChanged() const
{
    return std::fabs(*fCurrentValue - *fPrevValue) > kChangeThreshold;
}

// Room for four interfaces: the feedback interface of a pad and whatever a platform adds.
InputDevice::InputDevice(int port) : UTL::COM::Object(4), fDeviceIndex(port), fControllerCurve(1.0f) {}

InputDevice::~InputDevice() {}

bool InputDevice::DeviceHasChanged() const
{
    for (int i = 0; i < GetNumDeviceScalar(); ++i)
        if (std::fabs(fCurrentValues[i] - fPrevValues[i]) > DeviceScalar::kChangeThreshold)
            return true;
    return false;
}

bool InputDevice::DeviceHasAnyActivity() const
{
    for (int i = 0; i < GetNumDeviceScalar(); ++i)
        if (fCurrentValues[i] != 0.0f)
            return true;
    return false;
}

float *InputDevice::SaveCurrentState() const
{
    const int count = GetNumDeviceScalar();
    // A device without scalars still gets a one-element array, whose content is left unset.
    float *values = new float[count > 0 ? count : 1];
    for (int i = 0; i < count; ++i)
        values[i] = fCurrentValues[i];
    return values;
}

void InputDevice::RestoreToState(float *values)
{
    for (int i = 0; i < GetNumDeviceScalar(); ++i)
        fCurrentValues[i] = values[i];
}
