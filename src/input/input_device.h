#pragma once
// InputDevice: one controller turned into a fixed vector of named scalars (axis halves, buttons,
// triggers, wheel controls), each a float in 0..1. The concrete device owns the scalar records and
// the two value arrays (previous and current) they point into; devices are made by name through
// the factory from a controller port number, once by the input module, and live until exit.
// Main thread only.
#include "base/string_hash.h"
#include "base/utl_com.h"

enum DeviceScalarType
{
    kJoyAxis = 0,       // one direction of an analog axis, 0..1
    kAnalogButton = 1,  // pressure, 0..1
    kDigitalButton = 2, // 0 or 1
};

class DeviceScalar
{
  public:
    // A scalar whose value moved by more than this counts as changed input.
    static constexpr float kChangeThreshold = 0.03f;

    void InitializeDeviceScalar(DeviceScalarType type, const char *name, float *prev, float *current)
    {
        fType = type;
        fName = UCrc32(name);
        fPrevValue = prev;
        fCurrentValue = current;
    }

    DeviceScalarType GetScalarType() const { return fType; }
    const UCrc32 &GetDeviceScalarName() const { return fName; }
    float GetValue() const { return *fCurrentValue; }
    float GetPrevValue() const { return *fPrevValue; }
    bool HasChanged() const;
    void OverwriteValue(float value) { *fCurrentValue = value; }
    void OverwritePrevValue(float value) { *fPrevValue = value; }

    DeviceScalarType fType = kJoyAxis;
    UCrc32 fName;
    float *fPrevValue = nullptr;
    float *fCurrentValue = nullptr;
};

class InputDevice : public UTL::COM::Object, public UTL::COM::Factory<int, InputDevice, UCrc32>
{
  public:
    explicit InputDevice(int port);
    virtual ~InputDevice();

    virtual bool IsConnected() const { return false; }
    virtual bool IsWheel() const { return false; }
    virtual void Initialize() = 0;
    virtual void PollDevice() = 0;
    virtual int GetNumDeviceScalar() const = 0;
    virtual void StartVibration() = 0;
    virtual void StopVibration() = 0;
    // The component object that carries IFeedback, or null.
    virtual UTL::COM::Object *GetInterfaces() { return nullptr; }
    // The component object of an attached wheel (carries ISteeringWheel), or null.
    virtual UTL::COM::Object *GetSecondaryDevice() { return nullptr; }
    virtual bool DeviceHasChanged() const;
    virtual bool DeviceHasAnyActivity() const;
    // A new array (delete[] by the caller) holding a copy of the current values.
    virtual float *SaveCurrentState() const;
    virtual void RestoreToState(float *values);

    int GetDeviceIndex() const { return fDeviceIndex; }
    const DeviceScalar &GetDeviceScalar(int index) const { return fDeviceScalar[index]; }
    DeviceScalar &GetDeviceScalar(int index) { return fDeviceScalar[index]; }
    float GetControllerCurve() const { return fControllerCurve; }
    void SetControllerCurve(float curve) { fControllerCurve = curve; }

    InputDevice(const InputDevice &) = delete;
    InputDevice &operator=(const InputDevice &) = delete;

  protected:
    DeviceScalar *fDeviceScalar = nullptr;
    float *fPrevValues = nullptr;
    float *fCurrentValues = nullptr;
    int fDeviceIndex;       // controller port, and the slot of every action the device produces
    float fControllerCurve; // kept for consumers; nothing here reads it
};
