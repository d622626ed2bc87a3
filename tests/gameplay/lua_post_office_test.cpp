/*
 * Sends messages through LuaPostOffice and checks which subscribers hear them and what the Lua
 * handlers see. A message on the Gameplay port reaches a binding handler, then the subscribed
 * activities, which ask for the message table on demand and call their script handlers; the tests
 * read what those recorded from the Lua global Trace. Some tests call DeliverMessage directly to
 * choose the table builder or the message themselves. The message system, the event manager and
 * the Lua runtime start before the post office, and the post office shuts down first.
 */
#include "gameplay/lua_post_office.h"

#include "base/message.h"
#include "base/message_system.h"
#include "gameplay/gmessages.h"
#include "gameplay/lua_runtime.h"
#include "main/event_queue.h"
#include "support/lua_chunks.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

namespace
{
// An activity whose current state has the named handlers for every kind it is subscribed to;
// each runs as the activity code runs it, once the state's filters pass.
class ScriptedActivity : public ILuaMessageSubscriber
{
  public:
    explicit ScriptedActivity(std::vector<std::string> handlers = {}) : mHandlers(std::move(handlers)) {}

    // The order matters to the tests: the count and mOnMessage come first, whether or not the
    // filters pass, and the message table is requested only for a handler that will run.
    void HandleMessage(LuaMessageDeliveryInfo &delivery) override
    {
        ++mReceived;
        EXPECT_EQ(delivery.GetActivity(), this);
        if (mOnMessage)
            mOnMessage(delivery);
        lua_State *L = delivery.GetLuaState();
        for (const std::string &name : mHandlers)
        {
            if (!mFiltersPass)
                continue;
            // Requested again for each handler; the delivery keeps the table it built the first
            // time, so later requests cost no rebuild.
            delivery.BuildMessageTable();
            lua_pushnil(L);
            // The call consumes its three arguments, so it gets a copy of the table reference and
            // the original stays for the next handler. The index has to be absolute, since the nil
            // pushed just before shifts relative ones.
            lua_pushvalue(L, delivery.GetTableIndex());
            lua_newtable(L);
            LuaPostOffice::CallScriptHandler(L, name.c_str(), 3);
            if (mAfterHandler)
                mAfterHandler(delivery);
        }
    }

    std::vector<std::string> mHandlers;
    bool mFiltersPass = true;
    int mReceived = 0;
    std::function<void(LuaMessageDeliveryInfo &)> mOnMessage;
    std::function<void(LuaMessageDeliveryInfo &)> mAfterHandler;
};

int gTablesBuilt = 0;
void CountingBuilder(lua_State *L, const Vexil::Message *message)
{
    ++gTablesBuilt;
    MNotifySimTick::BuildMessageTable(L, message);
}

class LuaPostOfficeTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        LuaRuntime::Init();
        L = LuaRuntime::Get()->GetState();
        std::vector<uint8_t> chunk = testsupport::LuaChunk("post_office_handlers");
        ASSERT_TRUE(LuaRuntime::Get()->RunChunk(chunk.data(), chunk.size(), "post_office_handlers"));
        // Taken before Init, which creates the binding handlers, so that TearDown can compare
        // against the count without them.
        mHandlersBefore = Vexil::TotalNumVexilHandlers;
        LuaPostOffice::Init();
        gTablesBuilt = 0;
    }
    void TearDown() override
    {
        // The post office goes before the Lua runtime because its handlers deliver into that
        // runtime's state.
        LuaPostOffice::Shutdown();
        EXPECT_EQ(Vexil::TotalNumVexilHandlers, mHandlersBefore) << "every binding handler destroyed";
        LuaRuntime::Shutdown();
        EventManager::Reset();
    }

    LuaPostOffice *Office() { return LuaPostOffice::Get(); }
    std::string Trace()
    {
        lua_getglobal(L, "Trace");
        // If Trace holds no string, lua_tostring returns null, which std::string must not be
        // given. The text is copied before the pop, after which Lua may collect it.
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
    static void Send(Vexil::Message &&message, const char *port = "Gameplay")
    {
        message.SetPort(UCrc32(port));
        message.Deliver();
    }

    lua_State *L = nullptr;
    int mHandlersBefore = 0;
};

TEST_F(LuaPostOfficeTest, EveryClassHasAHandlerOnGameplayThatHearsEveryID)
{
    EXPECT_EQ(Office()->GetBindingHandlers().size(), 65u);
    EXPECT_EQ(Vexil::TotalNumVexilHandlers, mHandlersBefore + 65);
    ScriptedActivity activity({"RecordTick"});
    Office()->RegisterHandler(MNotifySimTick::_GetKind(), &activity);

    MNotifySimTick tick(12.5f, 1.0f / 60.0f);
    tick.SetID(9);
    Send(std::move(tick));
    EXPECT_EQ(activity.mReceived, 1) << "the ID filter is off";
    Send(MNotifySimTick(3.0f, 0.0f), "AICopManager");
    EXPECT_EQ(activity.mReceived, 1) << "other ports never reach scripts";
    EXPECT_EQ(Trace(), "tick 12.5;");
    EXPECT_EQ(lua_gettop(L), 0) << "the table popped at the end of the delivery";
    EXPECT_EQ(LuaRuntime::Get()->GetDeliveryDepth(), 0);

    // TearDown calls Shutdown again, so a second call must leave the handler count as it is.
    LuaPostOffice::Shutdown();
    EXPECT_EQ(Vexil::TotalNumVexilHandlers, mHandlersBefore);
    Send(MNotifySimTick(1.0f, 0.0f));
    EXPECT_EQ(activity.mReceived, 1);
}

TEST_F(LuaPostOfficeTest, RegisteringTwiceKeepsOneSubscriptionAndUnregisteringOnceRemovesIt)
{
    ScriptedActivity a, b;
    const UCrc32 kind = MNotifyTimer::_GetKind();
    Office()->RegisterHandler(kind, &a);
    Office()->RegisterHandler(kind, &b);
    // The repeated registration adds nothing and keeps the first position, so the list is a, b.
    // Registrations are not counted either: one unregister below removes a altogether.
    Office()->RegisterHandler(kind, &a);
    EXPECT_EQ(Office()->GetSubscribers(kind), (std::vector<ILuaMessageSubscriber *>{&a, &b}));
    Send(MNotifyTimer("t"));
    EXPECT_EQ(a.mReceived, 1);
    Office()->UnregisterHandler(kind, &a);
    EXPECT_EQ(Office()->GetSubscribers(kind), (std::vector<ILuaMessageSubscriber *>{&b}));
    Send(MNotifyTimer("t"));
    EXPECT_EQ(a.mReceived, 1);
    EXPECT_EQ(b.mReceived, 2);
}

TEST_F(LuaPostOfficeTest, AnActivityLeavingItsStateDuringADeliveryDoesNotStopTheOthers)
{
    const UCrc32 kind = MNotifySimTick::_GetKind();
    ScriptedActivity leaving, second, third, joining;
    // Both changes hit the subscriber list while a delivery is walking the subscribers. With the
    // live list indexed directly, removing entry 0 would move second into its place and the next
    // step would skip to third; the appended joining would also be reached in the same pass.
    leaving.mOnMessage = [&](LuaMessageDeliveryInfo &)
    {
        Office()->UnregisterHandler(kind, &leaving);
        Office()->RegisterHandler(kind, &joining);
    };
    Office()->RegisterHandler(kind, &leaving);
    Office()->RegisterHandler(kind, &second);
    Office()->RegisterHandler(kind, &third);
    Send(MNotifySimTick(1.0f, 0.0f));
    EXPECT_EQ(second.mReceived, 1);
    EXPECT_EQ(third.mReceived, 1);
    EXPECT_EQ(joining.mReceived, 0) << "subscribed during the pass: hears the next message";
    Send(MNotifySimTick(2.0f, 0.0f));
    EXPECT_EQ(leaving.mReceived, 1);
    EXPECT_EQ(joining.mReceived, 1);
}

TEST_F(LuaPostOfficeTest, TheTableIsBuiltOnceAndOnlyWhenAFilterPasses)
{
    const UCrc32 kind = MNotifySimTick::_GetKind();
    ScriptedActivity a({"RecordTick", "RecordTick"}), b({"RecordTick"});
    Office()->RegisterHandler(kind, &a);
    Office()->RegisterHandler(kind, &b);
    const MNotifySimTick tick(4.0f, 0.0f);

    a.mFiltersPass = b.mFiltersPass = false;
    // A marker below whatever the deliveries push: it must survive them, which shows that just the
    // message table is popped.
    lua_pushinteger(L, 77);
    LuaPostOffice::DeliverMessage(kind, &tick, &CountingBuilder);
    EXPECT_EQ(gTablesBuilt, 0);
    EXPECT_EQ(lua_gettop(L), 1) << "nothing built, nothing popped";
    EXPECT_EQ(lua_tointeger(L, 1), 77);
    EXPECT_EQ(Trace(), "");

    a.mFiltersPass = b.mFiltersPass = true;
    LuaPostOffice::DeliverMessage(kind, &tick, &CountingBuilder);
    EXPECT_EQ(gTablesBuilt, 1);
    EXPECT_EQ(Trace(), "tick 4;tick 4;tick 4;");
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_tointeger(L, 1), 77) << "only the message table popped";

    // A kind nobody listens to.
    LuaPostOffice::DeliverMessage(MNotifyTimer::_GetKind(), &tick, &CountingBuilder);
    EXPECT_EQ(gTablesBuilt, 1);
    lua_pop(L, 1);
}

TEST_F(LuaPostOfficeTest, WithoutABuilderTheHandlersGetNil)
{
    ScriptedActivity a({"RecordNil"});
    Office()->RegisterHandler(MStateEnter::_GetKind(), &a);
    LuaPostOffice::DeliverMessage(MStateEnter::_GetKind(), nullptr, nullptr);
    EXPECT_EQ(Trace(), "message nil;");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaPostOfficeTest, AScriptErrorInOneHandlerLeavesTheNextHandlerRunning)
{
    ScriptedActivity a({"FaultyHandler", "RecordTick"}), b({"RecordTick"});
    Office()->RegisterHandler(MNotifySimTick::_GetKind(), &a);
    Office()->RegisterHandler(MNotifySimTick::_GetKind(), &b);
    testing::internal::CaptureStderr();
    Send(MNotifySimTick(12.5f, 1.0f / 60.0f));
    const std::string report = testing::internal::GetCapturedStderr();
    // FaultyHandler writes no tick. The two entries come from the second handler of a and from b,
    // so the error ended neither the activity's loop nor the pass.
    EXPECT_EQ(Trace(), "tick 12.5;tick 12.5;");
    EXPECT_NE(report.find("FaultyHandler"), std::string::npos) << report;
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(LuaRuntime::Get()->GetDeliveryDepth(), 0);
}

TEST_F(LuaPostOfficeTest, ANestedDeliveryKeepsTheOuterMessageTable)
{
    ScriptedActivity outer({"RecordTick", "RecordTick"}), inner({"RecordTimer"});
    int depthInside = 0;
    bool once = false;
    // Runs after both handlers of outer, so the flag limits the nested send to the first;
    // otherwise a second timer entry would follow the last tick.
    outer.mAfterHandler = [&](LuaMessageDeliveryInfo &)
    {
        if (once)
            return;
        once = true;
        Send(MNotifyTimer("inner"));
    };
    inner.mOnMessage = [&](LuaMessageDeliveryInfo &) { depthInside = LuaRuntime::Get()->GetDeliveryDepth(); };
    Office()->RegisterHandler(MNotifySimTick::_GetKind(), &outer);
    Office()->RegisterHandler(MNotifyTimer::_GetKind(), &inner);
    Send(MNotifySimTick(2.5f, 0.0f));
    EXPECT_EQ(Trace(), "tick 2.5;timer inner;tick 2.5;");
    // One level for the tick delivery and one for the timer delivery inside it.
    EXPECT_EQ(depthInside, 2);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(LuaRuntime::Get()->GetDeliveryDepth(), 0);
}

TEST_F(LuaPostOfficeTest, TheDeliveryIsTheFilterContextOfItsHandlers)
{
    ScriptedActivity a;
    const MNotifyTimer timer("ctx");
    a.mOnMessage = [&](LuaMessageDeliveryInfo &delivery)
    {
        IMessageFilterContext *context = nullptr;
        ASSERT_TRUE(static_cast<IMessageFilterContext &>(delivery).QueryInterface(&context));
        EXPECT_EQ(context->GetLuaState(), L);
        EXPECT_EQ(context->GetActivity(), &a);
        EXPECT_EQ(context->GetHandler(), nullptr);
        EXPECT_EQ(context->GetMessage(), &timer);
    };
    Office()->RegisterHandler(MNotifyTimer::_GetKind(), &a);
    LuaPostOffice::DeliverMessage(MNotifyTimer::_GetKind(), &timer, &MNotifyTimer::BuildMessageTable);
    // The checks sit in the callback and would pass unnoticed if it never ran; the count shows
    // that it did.
    EXPECT_EQ(a.mReceived, 1);
}
} // namespace
