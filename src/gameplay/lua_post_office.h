#pragma once
// LuaPostOffice: connects the message system to the scripted activities. While it lives, every
// script-visible message class has a handler on the port "Gameplay"; a message delivered there is
// wrapped in a delivery record and passed to every activity subscribed to its kind, in order of
// subscription. Subscriptions are kept per kind and change whenever an activity's current state
// changes. Deliveries may nest (a message delivered at once from inside a script). Made by Init
// after the Lua runtime and destroyed by Shutdown before it. Main thread only.
#include "base/string_hash.h"
#include "base/utl_com.h"

#include <map>
#include <vector>

struct lua_State;
class GHandler;
class GRuntimeInstance;
class LuaMessageDeliveryInfo;
namespace Vexil
{
class Message;
struct _h_HHANDLER__;
} // namespace Vexil

// Pushes the Lua table of a message of one class (the class's BuildMessageTable).
typedef void (*LuaBuildTableFunc)(lua_State *L, const Vexil::Message *message);

// What the post office delivers to: an activity (GActivity) runs the handlers of its current
// state for the delivery's kind whose filters pass; it subscribes as its state changes and
// unsubscribes in its destructor.
class ILuaMessageSubscriber
{
  public:
    virtual void HandleMessage(LuaMessageDeliveryInfo &delivery) = 0;
    // The gameplay object behind the subscriber (an activity), which a pass checks is still alive
    // before each call; null for one that cannot be destroyed during a pass.
    virtual const GRuntimeInstance *GetSubscriberInstance() const { return nullptr; }

  protected:
    ~ILuaMessageSubscriber() = default;
};

// The context the filters of a script handler query.
class IMessageFilterContext : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IMessageFilterContext(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}

    virtual lua_State *GetLuaState() const = 0;
    virtual ILuaMessageSubscriber *GetActivity() const = 0;
    virtual GHandler *GetHandler() const = 0;
    virtual const Vexil::Message *GetMessage() const = 0;
};

// One delivery, on the stack of the code that delivers. Its interface is in its own list while it
// lives. The message table is built at most once, and only when a handler will use it.
class LuaMessageDeliveryInfo : public UTL::COM::Object, public IMessageFilterContext
{
  public:
    // message is null for an activity's local messages, build null for a class without a table.
    LuaMessageDeliveryInfo(UCrc32 kind, const Vexil::Message *message, LuaBuildTableFunc build);

    // Pushes the message's table (nil without a builder) on the first call only.
    void BuildMessageTable();
    bool IsTableBuilt() const { return mLuaTableBuilt; }
    // Absolute stack index of the table once built, else 0.
    int GetTableIndex() const { return mLuaTableIndex; }

    UCrc32 GetKind() const { return mMessageKind; }
    void SetLuaState(lua_State *L) { mLuaState = L; }
    void SetActivity(ILuaMessageSubscriber *activity) { mActivityContext = activity; }
    void SetHandler(GHandler *handler) { mHandlerContext = handler; }

    lua_State *GetLuaState() const override { return mLuaState; }
    ILuaMessageSubscriber *GetActivity() const override { return mActivityContext; }
    GHandler *GetHandler() const override { return mHandlerContext; }
    const Vexil::Message *GetMessage() const override { return mMessageBase; }

  private:
    UCrc32 mMessageKind;
    const Vexil::Message *mMessageBase;
    LuaBuildTableFunc mBuildTableFunc;
    bool mLuaTableBuilt = false;
    int mLuaTableIndex = 0;
    lua_State *mLuaState = nullptr;
    ILuaMessageSubscriber *mActivityContext = nullptr;
    GHandler *mHandlerContext = nullptr;
};

class LuaPostOffice
{
  public:
    static void Init();
    static void Shutdown();
    static bool Exists() { return fObj != nullptr; }
    static LuaPostOffice *Get() { return fObj; }

    // An activity is subscribed to a kind at most once.
    void RegisterHandler(UCrc32 kind, ILuaMessageSubscriber *activity);
    void UnregisterHandler(UCrc32 kind, ILuaMessageSubscriber *activity);
    // Hands the delivery to each activity subscribed to its kind, over a copy of the list, so
    // handlers may subscribe and unsubscribe activities during the pass. An activity destroyed
    // during the pass (its vault evicted by a load a handler made) is skipped.
    void RouteMessage(LuaMessageDeliveryInfo &delivery);
    // The subscribers of a kind, in order; empty for a kind never used.
    std::vector<ILuaMessageSubscriber *> GetSubscribers(UCrc32 kind) const;

    // The handlers this post office installed, in order of registration.
    const std::vector<Vexil::_h_HHANDLER__ *> &GetBindingHandlers() const { return mBindingHandlers; }

    // One whole delivery of a message to the scripts: the record, the runtime's delivery count
    // (the heap resets only after the outermost one), the routing and the table popped after.
    // Nothing without a post office or a runtime.
    static void DeliverMessage(UCrc32 kind, const Vexil::Message *message, LuaBuildTableFunc build);
    // Calls the global script function name with the nargs arguments on the stack under the
    // runtime's protected call; an error is reported with the handler's name and only that call is
    // dropped. The arguments are consumed either way.
    static bool CallScriptHandler(lua_State *L, const char *name, int nargs);

  private:
    LuaPostOffice();
    ~LuaPostOffice();
    LuaPostOffice(const LuaPostOffice &) = delete;
    LuaPostOffice &operator=(const LuaPostOffice &) = delete;

    static LuaPostOffice *fObj;

    std::map<unsigned int, std::vector<ILuaMessageSubscriber *>> mSubscribers;
    std::vector<Vexil::_h_HHANDLER__ *> mBindingHandlers;
};
