#pragma once
// ActionQueue: the actions of one consumer of controller input (player driving, HUD, front end,
// cameras, debug tools), bound to one controller port and one "controller" mapping collection.
// The input module fills every queue once per frame from the device on its port; the consumer pops
// the actions when it runs. Every action that enters a queue is also written to (or read back from)
// the input recording, addressed by the queue's unique id. The queues form a fixed registry of
// UTL::Limits::kActionQueues in creation order: a queue beyond it is refused with a report and
// gets no input. A queue is a ring of 50 actions that drops its oldest when full; nothing
// allocates per action. Queues come from the small-object allocator. Main thread only.
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "input/action_id.h"
#include "main/timer.h"

#include <cstddef>

class InputDevice;
class InputMapping;

struct ActionData
{
    int id;     // an ActionID
    int slot;   // the controller port the action came from
    float data; // 0..1 for analog actions, 1.0 or 0.0 for buttons
};
static_assert(sizeof(ActionData) == 12, "ActionData is 12 bytes");

class ActionRef
{
  public:
    explicit ActionRef(const ActionData *action = nullptr) : mAction(action) {}
    bool IsNull() const { return mAction == nullptr; }
    ActionID ID() const { return static_cast<ActionID>(mAction->id); }
    int Slot() const { return mAction->slot; }
    float Data() const { return mAction->data; }

  private:
    const ActionData *mAction;
};

// A ring of N elements: Head is the newest (-1 when empty), Tail the oldest. Adding to a full
// ring drops the oldest.
template <typename T, int N>
struct UCircularQueue
{
    int Size = 0;
    int Head = -1;
    int Tail = 0;
    int MaxSize = N;
    T Elements[N] = {};

    void Clear()
    {
        Tail = 0;
        Head = -1;
        Size = 0;
    }
    void AddHead(const T &element)
    {
        Head = (Head + 1) % MaxSize;
        if (++Size > MaxSize)
        {
            Tail = (Tail + 1) % MaxSize;
            Size = MaxSize;
        }
        Elements[Head] = element;
    }
    void RemoveTail()
    {
        if (Size > 0)
        {
            Tail = (Tail + 1) % MaxSize;
            --Size;
        }
    }
    const T *GetTail() const { return Size < 1 ? nullptr : &Elements[Tail]; }
};

class ActionQueue : public UTL::Collections::Listable<ActionQueue, UTL::Limits::kActionQueues>
{
  public:
    enum eState
    {
        AQS_DISABLED = 0,
        AQS_ENABLED = 1,
    };
    static constexpr int kQueueSize = 50;

    typedef UTL::Collections::Listable<ActionQueue, UTL::Limits::kActionQueues> Registry;

    explicit ActionQueue(bool required);
    ActionQueue(int port, unsigned int config, const char *name, bool required);
    ~ActionQueue();
    ActionQueue(const ActionQueue &) = delete;
    ActionQueue &operator=(const ActionQueue &) = delete;

    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    void SetPort(int port) { Init(port, mConfig); }
    void SetConfig(unsigned int config, const char *name);
    void Init(int port, unsigned int config);

    void Enable(bool enable);
    bool IsEnabled() const { return mState > AQS_DISABLED; }
    bool IsConnected() const { return mPort >= 0 && mConnected; }
    bool IsActive() const { return IsEnabled() && IsConnected() && mMappings != nullptr; }
    int GetPort() const { return mPort; }
    unsigned int GetConfig() const { return mConfig; }
    const char *GetName() const { return mQueueName; }
    int GetUniqueID() const { return mUniqueID; }
    bool IsRequired() const { return mRequired; }
    void SetRequired(bool required) { mRequired = required; }
    const Timer &LastActionTime() const { return mActionTime; }
    const Timer &ActivationTime() const { return mActivationTime; }
    static const Timer &LastAnyActionTime() { return mLastAnyActionTime; }
    int Size() const { return fQueue.Size; }
    InputMapping *GetMappings() const { return mMappings; }

    // Consumer side: while not IsEmpty(), read GetAction(), act on it, PopAction().
    bool IsEmpty() const { return fQueue.Size == 0; }
    ActionRef GetAction() const { return ActionRef(fQueue.GetTail()); }
    void PopAction() { fQueue.RemoveTail(); }
    void Flush();

    // Producer side: the input module only.
    void IO_UpdateFromDevice();
    void IO_SetConnected(bool connected);
    void IO_Flush();
    void FetchCurrentValues(InputDevice *device);
    // False when the action is addressed to another port (or the queue has none).
    bool ReceiveAction(const ActionData &action);

    static ActionQueue *FindActionQueue(int uniqueID);
    static int AssignUniqueID();
    static void BeginJoylogFrame();
    static void EndJoylogFrame();
    static bool InJoylogFrame() { return sInJoylogFrame; }
    // Whether this frame's actions came whole from the recording (up to its end-of-frame mark),
    // also when that mark was the recording's last entry.
    static bool FrameWasReplayed() { return sFrameReplayed; }

  private:
    void OnActivationChange();
    bool IsListed() const;
    void SendChangedEntries();

    UCircularQueue<ActionData, kQueueSize> fQueue;
    int mPort;
    eState mState;
    InputMapping *mMappings;
    unsigned int mConfig; // key of the mapping collection
    const char *mQueueName;
    int mUniqueID; // -1 for a queue the full registry refused: it is never recorded
    bool mConnected;
    bool mRequired; // the game cannot go on without this controller
    Timer mActionTime;
    Timer mActivationTime;

    static Timer mLastAnyActionTime;
    static bool sInJoylogFrame;
    static bool sFrameReplayed;
};

// Keys of the game's mapping collections.
namespace ActionQueueConfig
{
constexpr unsigned int kFrontEnd = 0x82d21520;    // "fe"
constexpr unsigned int kDebug = 0x98c7a2f5;       // "debug"
constexpr unsigned int kDrive = 0x73928352;       // "drive"
constexpr unsigned int kDriveAnalog = 0xad37e45a; // "drive_analog"
constexpr unsigned int kHud = 0x26190ac6;         // "hud"
constexpr unsigned int kHudAnalog = 0xcaae372f;   // "hud_analog"
} // namespace ActionQueueConfig
