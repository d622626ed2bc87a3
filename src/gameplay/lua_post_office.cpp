/*
 * Carries a message from its C++ handler to the activities subscribed to its kind. DeliverMessage
 * makes the delivery record on its own stack, RouteMessage walks the subscribers, and the
 * message's table, if one of them had it built, is cut off the Lua stack at the end. The table's
 * stack index lives in the record, so one table serves the whole pass. CallScriptHandler is the
 * last step into a script function.
 */
#include "gameplay/lua_post_office.h"

#include "base/message.h"
#include "gameplay/gruntime_instance.h"
#include "gameplay/lua_runtime.h"
#include "main/event_queue.h"

#include <lua.hpp>

#include <algorithm>

LuaPostOffice *LuaPostOffice::fObj = nullptr;

LuaMessageDeliveryInfo::LuaMessageDeliveryInfo(UCrc32 kind, const Vexil::Message *message, LuaBuildTableFunc build)
    : UTL::COM::Object(1), IMessageFilterContext(this), mMessageKind(kind), mMessageBase(message),
      mBuildTableFunc(build)
{
}

void LuaMessageDeliveryInfo::BuildMessageTable()
{
    if (mLuaTableBuilt)
        return;
    if (mBuildTableFunc != nullptr)
        mBuildTableFunc(mLuaState, mMessageBase);
    else
        lua_pushnil(mLuaState);
    // A nil pushed for want of a builder counts as built too, so it is also popped after the
    // delivery.
    mLuaTableBuilt = true;
    // An absolute index stays right while handlers push and pop above it; a relative one would
    // not.
    mLuaTableIndex = lua_gettop(mLuaState);
}

void LuaPostOffice::Init()
{
    if (fObj == nullptr)
        fObj = new LuaPostOffice();
}

void LuaPostOffice::Shutdown()
{
    delete fObj;
    fObj = nullptr;
}

LuaPostOffice::LuaPostOffice()
{
    EventManager::BindMessagesToLua(mBindingHandlers);
    // Scripts hear every message of their kinds, whatever its ID.
    for (Vexil::_h_HHANDLER__ *handle : mBindingHandlers)
        Vexil::Handler::SetIDFilter(handle, false);
}

LuaPostOffice::~LuaPostOffice()
{
    for (Vexil::_h_HHANDLER__ *handle : mBindingHandlers)
        Vexil::Handler::Destroy(handle);
}

void LuaPostOffice::RegisterHandler(UCrc32 kind, ILuaMessageSubscriber *activity)
{
    std::vector<ILuaMessageSubscriber *> &subscribers = mSubscribers[kind.GetValue()];
    if (std::find(subscribers.begin(), subscribers.end(), activity) == subscribers.end())
        subscribers.push_back(activity);
}

void LuaPostOffice::UnregisterHandler(UCrc32 kind, ILuaMessageSubscriber *activity)
{
    // For a kind not seen before this adds an empty list, which RouteMessage treats as no
    // subscribers. Removal keeps the order of the others.
    std::vector<ILuaMessageSubscriber *> &subscribers = mSubscribers[kind.GetValue()];
    subscribers.erase(std::remove(subscribers.begin(), subscribers.end(), activity), subscribers.end());
}

std::vector<ILuaMessageSubscriber *> LuaPostOffice::GetSubscribers(UCrc32 kind) const
{
    auto it = mSubscribers.find(kind.GetValue());
    return it != mSubscribers.end() ? it->second : std::vector<ILuaMessageSubscriber *>();
}

void LuaPostOffice::RouteMessage(LuaMessageDeliveryInfo &delivery)
{
    const std::vector<ILuaMessageSubscriber *> &subscribers = mSubscribers[delivery.GetKind().GetValue()];
    if (subscribers.empty())
        return;
    // The instance and its key are read before the first handler runs, because an activity
    // destroyed during the pass can no longer be asked for them.
    struct Subscriber
    {
        ILuaMessageSubscriber *mActivity;
        const GRuntimeInstance *mInstance;
        uint32_t mKey;
    };
    std::vector<Subscriber> pass;
    pass.reserve(subscribers.size());
    for (ILuaMessageSubscriber *activity : subscribers)
    {
        const GRuntimeInstance *instance = activity->GetSubscriberInstance();
        pass.push_back({activity, instance, instance ? instance->GetCollection() : 0u});
    }
    delivery.SetLuaState(LuaRuntime::Get() != nullptr ? LuaRuntime::Get()->GetState() : nullptr);
    // Taken before the first handler runs, so that it stands for the moment the pointers in the
    // pass were collected.
    const uint32_t destroyed = GRuntimeInstance::GetDestroyedCount();
    for (const Subscriber &s : pass)
    {
        // An earlier handler may have loaded a vault, destroying the activities of the one evicted.
        if (s.mInstance && !GRuntimeInstance::IsLive(s.mInstance, kGameplayObjType_Activity, s.mKey, destroyed))
            continue;
        delivery.SetActivity(s.mActivity);
        s.mActivity->HandleMessage(delivery);
    }
}

void LuaPostOffice::DeliverMessage(UCrc32 kind, const Vexil::Message *message, LuaBuildTableFunc build)
{
    LuaRuntime *runtime = LuaRuntime::Get();
    if (fObj == nullptr || runtime == nullptr)
        return;
    LuaMessageDeliveryInfo delivery(kind, message, build);
    runtime->BeginDelivery();
    fObj->RouteMessage(delivery);
    // Cuts the stack to just below the table, which also drops whatever was left above it: a table
    // at index 4 gives lua_settop(3). A nested delivery thus leaves the outer one's values in
    // place.
    if (delivery.IsTableBuilt())
        lua_settop(runtime->GetState(), delivery.GetTableIndex() - 1);
    // Comes after the table is popped, since ending the outermost delivery may reset the heap the
    // table lives in.
    runtime->EndDelivery();
}

bool LuaPostOffice::CallScriptHandler(lua_State *L, const char *name, int nargs)
{
    lua_getglobal(L, name);
    // lua_pcall wants the function below its arguments. With two arguments the stack a, b, f
    // becomes f, a, b, as -3 is where a was. An unknown name puts nil there, and the protected
    // call reports the error.
    lua_insert(L, -(nargs + 1));
    return LuaRuntime::ProtectedCall(L, nargs, 0, name);
}
