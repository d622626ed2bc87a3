#pragma once
// The core library's input interface (TernInput): one interface object, created on first use and
// reference counted, that owns the devices it enumerates, updates them once per frame and reports
// connect, disconnect, press, release and change events through a fixed ring of events, plus
// force-feedback effects. This build has the console back end only: a standard pad on each of the
// four controller ports, with the rumble motor as its one effect (input_gc.h).
// All memory comes from the allocator handed in at creation. Main thread only, but for the pad
// library's sampling callback, which writes the shared pad status with interrupts disabled.
#include <cstdint>

namespace JV
{
namespace Allocator
{
class IAllocator;
}
} // namespace JV

namespace TernInput
{
enum Platform
{
    PLATFORM_PC = 0,
    PLATFORM_PS2 = 1,
    PLATFORM_XBOX = 2,
    PLATFORM_GC = 3,
};

enum RiResult
{
    RI_OK = 0,
    RI_EVENT_QUEUE_FULL = 1,
    RI_EVENT_NOT_FOUND = 2,
    RI_FUNCTION_NOT_IMPLEMENTED = 3,
    RI_ACQUIRE_FAILED = 4,
    RI_NO_DIRECTINPUT_DEVICE = 5,
    RI_FAILED_GETTING_DEVICE_STATE = 6,
    RI_NO_EFFECT = 7,
};

// Pad button indices: entry 6 + n of the pad data.
enum GcDigitalPresses
{
    SC_DLEFT = 0,
    SC_DRIGHT = 1,
    SC_DDOWN = 2,
    SC_DUP = 3,
    SC_DZ = 4,
    SC_DR = 5,
    SC_DL = 6,
    SC_DA = 7,
    SC_DB = 8,
    SC_DX = 9,
    SC_DY = 10,
    SC_DSTART = 11,
};
enum GcAnalogPresses
{
    SC_ALTRIG = 12,
    SC_ARTRIG = 13,
};

enum GcControllerID
{
    CT_NOTCONNECTED = 0,
    CT_STANDARD = 1,
    CT_WAVEBIRD = 2,
};

// The pad's ranges after the pad library's clamp. Stick y maxima are upwards, hence negative.
enum GcPadDefines
{
    PD_NUM_PORTS = 4,
    PD_ALSTICKXMIN = -72,
    PD_ALSTICKXMAX = 72,
    PD_ALSTICKYMIN = 72,
    PD_ALSTICKYMAX = -72,
    PD_ARSTICKXMIN = -59,
    PD_ARSTICKXMAX = 59,
    PD_ARSTICKYMIN = 59,
    PD_ARSTICKYMAX = -59,
    PD_TRIGGERMAX = 150,
};

class Device;
class Interface;

class Effect
{
  public:
    enum Status
    {
        STATUS_STOPPED = 0,
        STATUS_PLAYING = 1,
    };
    // For the pad's rumble, Value is the full-stop flag: a stop then stops the motor hard.
    struct Info
    {
        uint32_t Value;
    };

    virtual ~Effect() = default;
    virtual RiResult Start() = 0;
    virtual RiResult Stop() = 0;
    virtual Status GetStatus() = 0;
    virtual Device *GetDevice() = 0;
    virtual const Info *GetInfo() = 0;
    virtual RiResult SetInfo(const Info *info) = 0;
};

class Device
{
  public:
    enum Type
    {
        TYPE_UNKNOWN = 0,
        TYPE_KEYBOARD = 1,
        TYPE_MOUSE = 2,
        TYPE_PAD = 3,
    };

    struct DeviceInfo
    {
        Platform mPlatform;
        Type mType;
        uint32_t mControllerId; // GcControllerID for pads
        uint32_t mPortNumber;
    };

    static constexpr uint32_t CAPS_CONNECTED = 0x80000000u;
    static constexpr uint32_t CAPS_HAS_RUMBLE = 0x40000000u;
    struct DeviceCapabilities
    {
        uint32_t mNumButtons;
        uint32_t mNumDirectional;
        uint32_t mFlags; // CAPS_ bits
    };

    // Pad data entries (32-bit integers).
    static constexpr int DATA_COUNT = 70;
    static constexpr int DATA_MAIN_X = 0;
    static constexpr int DATA_MAIN_Y = 1;
    static constexpr int DATA_SUB_X = 3;
    static constexpr int DATA_SUB_Y = 4;
    static constexpr int DATA_BUTTON = 6;     // + button index (GcDigitalPresses, GcAnalogPresses)
    static constexpr int DATA_LAST_AXIS = 38; // + axis (main x, main y, C x, C y): last reported value

    Device() = default;
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    virtual ~Device() = default;
    virtual int *GetData() { return mData; }
    virtual int Acquire() { return 0; }
    virtual int Release() { return 0; }
    // 0 on success.
    virtual int Update() { return 0; }
    virtual Effect *CreateEffect(const Effect::Info *) { return nullptr; }
    virtual Effect *GetEffect() { return nullptr; }
    virtual int GetKeyState(unsigned) { return 0; }

    bool IsConnected() const { return (mCapabilities.mFlags & CAPS_CONNECTED) != 0; }

    DeviceInfo mInfo{};
    DeviceCapabilities mCapabilities{};
    int mData[DATA_COUNT] = {};
};

class DeviceImp : public Device
{
};

class Event
{
  public:
    enum Type
    {
        TYPE_CONNECTED = 0,
        TYPE_DISCONNECTED = 1,
        TYPE_PRESSED = 2,
        TYPE_RELEASED = 3,
        TYPE_CHANGE = 4,
    };
    enum Object
    {
        OBJECT_UNKNOWN = 0,
        OBJECT_BUTTON = 1,
        OBJECT_MDIRECTION = 2,
        OBJECT_DIRECTIONLEFT = 3,
        OBJECT_DIRECTIONRIGHT = 4,
    };

    Device *mpDevice = nullptr;
    Type mType = TYPE_RELEASED;
    Object mObject = OBJECT_UNKNOWN;
    uint32_t mObjectIndex = 0;
    uint32_t mTimestamp = 0; // core timer ticks
    uint32_t mVirtKey = 0;
    uint32_t mASCIIKey = 0;
    uint32_t mKeyState = 0;
};

// A fixed ring of mQueueSize event containers linked through their next pointers. The head is the
// next container to write, the tail the next to read, so at most mQueueSize - 1 events are readable.
class EventQueue
{
  public:
    struct Container
    {
        Event mEvent;
        Container *mpNext;
    };

    // containers: storage for size containers (size >= 1), owned by the caller.
    EventQueue(Container *containers, uint32_t size);

    // Copies e into the head container; when the ring is full the head does not move, so the event
    // is not readable and the next one overwrites it.
    RiResult AddEvent(const Event &e);
    // The oldest unread event, or null.
    Event *GetEvent();
    // Drops every unread event.
    void Clear() { mpTail = mpHead; }

    uint32_t mQueueSize;
    Container *mpQueue;
    Container *mpHead;
    Container *mpTail;
};

typedef bool (*EnumDevicesCallback)(Device *device, unsigned userData, Interface *inputInterface);

struct ConfigOptions
{
    JV::Allocator::IAllocator *mAllocator = nullptr;
    EnumDevicesCallback mpEnumDevicesCallback = nullptr; // false: destroy the device
    unsigned mEnumDevicesCallbackUserData = 0;
    unsigned mEventQueueSize = 0; // 0: 32
    unsigned mMaxNumEffects = 0;
};

class Interface
{
  public:
    // The first call installs the allocator and builds the interface; later calls return it.
    static Interface *CreateInstance(const ConfigOptions &options);

    virtual int AddRef() = 0;
    // At 0 the interface destroys itself and its devices and releases the allocator.
    virtual int Release() = 0;
    // Drops the events not read since the last update, then updates every device.
    virtual int Update() = 0;
    virtual Device *GetPad() = 0;
    virtual Device *GetMouse() = 0;
    virtual Device *GetKeyboard() = 0;
    virtual Event *GetEvent() = 0;
    virtual ~Interface() = default;
};

class InterfaceImp : public Interface
{
  public:
    static constexpr int MAX_DEVICES = 32;
    static constexpr unsigned DEFAULT_EVENT_QUEUE_SIZE = 32;

    explicit InterfaceImp(const ConfigOptions &options);
    ~InterfaceImp() override;

    int AddRef() override;
    int Release() override;
    int Update() override;
    Device *GetPad() override { return mpPad; }
    Device *GetMouse() override { return mpMouse; }
    Device *GetKeyboard() override { return mpKeyboard; }
    Event *GetEvent() override;

    // Adds a device to the list; false (not registered) when the list is full.
    bool RegisterDevice(Device *device);
    void UnregisterDevice(Device *device);
    EventQueue *GetEventQueue() { return mpEventQueue; }
    const ConfigOptions &GetOptions() const { return mOptions; }
    int GetNumDevices() const { return mNumDevices; }
    Device *GetDevice(int index) const { return index >= 0 && index < mNumDevices ? mpDeviceList[index] : nullptr; }

  protected:
    // The back end destroys its devices in its own destructor, while they may still reach it.
    ConfigOptions mOptions;
    int mRefcount = 1;
    Device *mpDeviceList[MAX_DEVICES] = {};
    int mNumDevices = 0;
    Device *mpMouse = nullptr;
    Device *mpKeyboard = nullptr;
    Device *mpPad = nullptr;
    EventQueue *mpEventQueue = nullptr;
};

// The module's allocator: SetAllocator releases the previous one and keeps and add-refs the new.
void SetAllocator(JV::Allocator::IAllocator *allocator);
JV::Allocator::IAllocator *GetAllocator();
void ReleaseAllocator();
// Passes name, alignment, front offset and flags as tags 1 to 4; null without an allocator.
void *AllocateMemSize(const char *name, int size, int alignment, int offset, int flags);
void FreeMemSize(void *memory, int size);

// Builds a T in memory from the module allocator (null when it fails); Delete destroys and frees it.
template <class T, class... Args>
T *New(const char *name, Args &&...args);
template <class T>
void Delete(T *object);

class ITimer
{
  public:
    // The core timer's tick count.
    static uint32_t GetTime();
};

// The interface instance, or null (for the tests and the pad layer).
Interface *GetInstance();
} // namespace TernInput

#include <new>
#include <utility>

namespace TernInput
{
template <class T, class... Args>
T *New(const char *name, Args &&...args)
{
    void *memory = AllocateMemSize(name, static_cast<int>(sizeof(T)), static_cast<int>(alignof(T)), 0, 0);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void Delete(T *object)
{
    if (!object)
        return;
    object->~T();
    FreeMemSize(object, static_cast<int>(sizeof(T)));
}
} // namespace TernInput
