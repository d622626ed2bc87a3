#pragma once
// The console back end of the core input library: GcInterface enumerates a GcPad for each of the
// four controller ports, reads them through the pad library's shared status (written by the pad
// sampling callback) and gives each connected pad one rumble effect from a fixed effect table.
// Main thread only; the status is copied with interrupts disabled.
#include "core/input.h"

struct PADStatus;

namespace TernInput
{
class GcPad;

class EffectImp : public Effect
{
  public:
    RiResult Start() override { return RI_FUNCTION_NOT_IMPLEMENTED; }
    RiResult Stop() override { return RI_FUNCTION_NOT_IMPLEMENTED; }
    Status GetStatus() override { return mStatus; }
    Device *GetDevice() override { return mpDevice; }
    const Info *GetInfo() override { return &mInfo; }
    RiResult SetInfo(const Info *info) override;
    virtual RiResult Init(Device *device, const Info *info);
    // Gives the effect's slot back.
    virtual void Release();

    bool IsInUse() const { return mInUse; }

  protected:
    Info mInfo{};
    Device *mpDevice = nullptr;
    Status mStatus = STATUS_STOPPED;
    bool mInUse = false;
};

// The rumble motor of one port: start turns it on, stop turns it off (hard when full-stop is set).
class GcEffect : public EffectImp
{
  public:
    RiResult Start() override;
    RiResult Stop() override;
    Status GetStatus() override { return mPlaying ? STATUS_PLAYING : STATUS_STOPPED; }
    RiResult SetInfo(const Info *info) override;
    RiResult Init(Device *device, const Info *info) override;

  private:
    bool mPlaying = false;
    int mPort = 0;
    bool mUseFullStop = false;
};

class GcInterface : public InterfaceImp
{
  public:
    explicit GcInterface(const ConfigOptions &options);
    ~GcInterface() override;

    // A free slot of the effect table (marked in use by its Init), or null.
    GcEffect *GetFreeEffect();

  private:
    void Enumerate();

    GcEffect *mpEffectTable = nullptr;
    EventQueue::Container *mpEventContainers = nullptr;
};

class GcDevice : public DeviceImp
{
  public:
    GcDevice(GcInterface *owner, int port) : mpInterface(owner), mPortNum(port) {}
    int GetPortNum() const { return mPortNum; }
    void SetPortNum(int port) { mPortNum = port; }

  protected:
    GcInterface *mpInterface;
    int mPortNum;
};

class GcPad : public GcDevice
{
  public:
    // Binds to the port's shared status entry and registers with the interface (a full device
    // list leaves it unregistered).
    GcPad(GcInterface *owner, int port);
    ~GcPad() override;

    int Update() override;
    Effect *CreateEffect(const Effect::Info *info) override;
    Effect *GetEffect() override { return mpEffect; }

    static constexpr uint32_t RESET_BIT_PORT0 = 0x80000000u;

  private:
    void QueueEvent(Event &e, Event::Type type, Event::Object object, uint32_t index);
    void ReadPresent(Event &e);
    void ReadSample(const PADStatus &status, Event &e);
    void ReadAxes(const PADStatus &status, Event &e);
    void ReadTriggers(const PADStatus &status, Event &e);
    void ReadButtons(const PADStatus &status, Event &e);
    void ReadAbsent(Event &e);
    void ReleaseEffect();

    PADStatus *mPadStat;
    uint32_t mResetBit;
    GcEffect *mpEffect = nullptr;
    bool mInitialized = false;
};

// The pad library's sampling callback: reads and clamps all four pads and copies every port whose
// sample did not fail in transfer into the shared status. Runs with interrupts disabled.
void GCPADVBLUpdate();
} // namespace TernInput
