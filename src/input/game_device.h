#pragma once
// GameDevice: the console's input device, one per served controller port (0 and 1). It reads the
// standard pad through the core input library, or an attached wheel through the wheel device it
// owns, into one fixed table of 36 scalars; it drives the pad's rumble motor from short collision
// pulses and explicit vibration requests, and offers the simulation IFeedback. Made by the factory
// prototype "GameDevice". The first device alive creates the core input interface and the last one
// releases it; the per-port pad state is shared by all of them. Main thread only.
#include "input/ifeedback.h"
#include "input/input_device.h"

class SteeringWheelDevice;

namespace TernInput
{
class Effect;
}

// A rumble pulse in seconds: Time left of MaxTime; On is 1.0 while it runs.
struct EffectBinary
{
    float Time;
    float MaxTime;
};

struct InputEffectState
{
    EffectBinary CollisionNoise;
    float On;
    float Mag_right; // kept at 0
    bool Enabled;

    // Counts the pulse down by ms milliseconds.
    void Run(float ms);
    // Starts or stops the effect's motor to match the pulse.
    void Push(TernInput::Effect *effect);
};

class GameDevice : public InputDevice, public IFeedback
{
  public:
    static constexpr int kNumScalars = 36;
    static constexpr int kNumPadScalars = 20; // the wheel's scalars follow
    static constexpr int kNumPorts = 4;
    // An explicit vibration request lasts this long.
    static constexpr float kBuzzMilliseconds = 500.0f;

    explicit GameDevice(int port);
    ~GameDevice() override;

    static InputDevice *Construct(int port);

    // InputDevice
    bool IsConnected() const override;
    bool IsWheel() const override;
    void Initialize() override;
    void PollDevice() override;
    int GetNumDeviceScalar() const override { return mNumScalars; }
    void StartVibration() override;
    void StopVibration() override;
    UTL::COM::Object *GetInterfaces() override { return this; }
    UTL::COM::Object *GetSecondaryDevice() override;

    // IFeedback
    void PauseEffects() override;
    void ResumeEffects() override;
    void ResetEffects() override;
    void BeginUpdate() override;
    void EndUpdate() override {}
    void UpdateRoadNoise(bool, const SimSurface &, float) override {}
    void UpdateTireSkid(bool, const SimSurface &, float) override {}
    void UpdateTireSlip(bool, const SimSurface &, float) override {}
    void UpdateRPM(float, float, float) override {}
    void UpdateShiftPotential(ShiftPotential) override {}
    void UpdateNOS(bool, float) override {}
    void UpdateEngineBlown(bool) override {}
    void UpdateShifting(bool) override {}
    void ReportCollision(const Sim::Collision::Info &info, bool objectIsB) override;

    // When set, IsConnected also reads the pads (debug display of the ports).
    static bool gShowPortInfo;

  private:
    static void InitPads();
    static void InitEffects();
    static void UpdatePads(float ms);
    static void ReleasePads();
    void ReadPad();
    // The pad layer keeps state for ports 0 to 3 only.
    bool OnPort() const { return fDeviceIndex >= 0 && fDeviceIndex < kNumPorts; }

    DeviceScalar fPS2DeviceScalars[kNumScalars + 1];
    float fPS2PrevValues[kNumScalars + 1];
    float fPS2CurrentValues[kNumScalars + 1];
    int mNumScalars;
    SteeringWheelDevice *mWheelDevice;
};
