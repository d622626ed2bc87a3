/*
 * Checks how events are laid out, made and fed, from compiled records and from scripts. Events are
 * built one after another in the buffer of EventManager, each taking its rounded size plus its
 * string copies, and RunEvents steps through them by that size. Their fields come from a record or
 * from the Lua stack, and the context fields come from the global gEventDynamicData. The last
 * tests build event lists in a loaded block, resolve the references in place and check which
 * records are refused. Since queue and context are global, the fixture resets both around a test.
 */
#include "events/event_catalogue.h"

#include "base/bprintf.h"
#include "base/brisq.h"
#include "base/udata.h"
#include "events/event_registry.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_attrib.h"
#include "main/event_queue.h"
#include "support/event_list_writer.h"
#include "support/report_log.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <memory>
#include <string>

using testsupport::EventListBlock;
using testsupport::EventListWriter;
using testsupport::EventRecord;
using testsupport::UBlock;
using testsupport::UIndexedTag;

namespace
{
// Game memory for records that hold 32-bit pointers.
alignas(16) char gText[4][64];

// Keeps the low 32 bits, the width of a pointer in a record, so that a resolved reference can be
// compared with the address it should hold.
uint32_t Address(const void *p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

class EventFormTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        EventManager::Init();
        gEventDynamicData = {};
    }
    void TearDown() override
    {
        // Pending events run before the script state closes, as one of them may still point at a
        // string that Lua owns.
        EventManager::RunEvents();
        gEventDynamicData = {};
        if (L != nullptr)
            lua_close(L);
    }

    // A fresh script state with the runtime-instance metatable the bindings recognise.
    lua_State *Lua()
    {
        // Kept in L so that TearDown closes it. A second call in one test would replace it, so
        // tests call this once.
        L = luaL_newstate();
        luaL_newmetatable(L, "GRuntimeInstance");
        // luaL_newmetatable leaves the table on the stack, where a binding would count it as an
        // argument.
        lua_pop(L, 1);
        return L;
    }
    template <typename C>
    static C *Make(const typename C::StaticData &data)
    {
        // Takes the same route as a compiled record: look the class up by its ID and hand its make
        // callback the static data. An ID that is not registered gives null.
        MakeEventCallback make = RegisterEvent::LookupEvent(C::kEventID);
        return make != nullptr ? static_cast<C *>(make(&data)) : nullptr;
    }
    // Calls the binding of C with what is on the stack; the event it made, or null.
    template <typename C>
    C *CallBinding()
    {
        EventLuaBinding binding = RegisterEvent::GetLuaBinding(C::kEventID);
        EXPECT_NE(binding, nullptr);
        // A binding returns no event, so the creation point tells: if it has moved, the new event
        // starts where it stood before; if not, the binding refused the arguments.
        unsigned char *at = EventManager::gCreationPoint;
        const int top = lua_gettop(L);
        EXPECT_EQ(binding(L), 0) << "a binding leaves no results";
        // The arguments stay on the stack, which is why the tests clear it with lua_settop before
        // the next call.
        EXPECT_EQ(lua_gettop(L), top);
        return EventManager::gCreationPoint != at ? reinterpret_cast<C *>(at) : nullptr;
    }

    // Stays null in tests without a script, and TearDown then has nothing to close.
    lua_State *L = nullptr;
};

// The events lie back to back: the shake takes 16 bytes, the pitch starts right behind it, and the
// push starts where the size of the pitch ends. A wrong size would send the drain into the middle
// of the next event.
TEST_F(EventFormTest, AnEventTakesItsClassSizeRoundedUpTo16)
{
    Event *none = new ECameraShake();
    EXPECT_EQ(none->fEventSize, 16u) << "a class without members";
    Event *pitch = Make<ENISCarPitch>({{ENISCarPitch::kEventID}, 1.0f, 2.0f});
    EXPECT_EQ(reinterpret_cast<unsigned char *>(pitch), reinterpret_cast<unsigned char *>(none) + 16);
    EXPECT_EQ(pitch->fEventSize, Event::RoundedSize(sizeof(ENISCarPitch)));
    // Six 4-byte fields, a handle and a trigger pointer: 40 bytes of members.
    EAccelerate *push = Make<EAccelerate>({{EAccelerate::kEventID}, 1.0f, 2.0f, 3.0f, 1, 0, 0});
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->fEventSize, 48u);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(push), reinterpret_cast<unsigned char *>(pitch) + pitch->fEventSize);
    Event *moment = new EMomentStrm({}, {}, {}, 0, nullptr, 0);
    EXPECT_EQ(moment->fEventSize, Event::RoundedSize(sizeof(EMomentStrm)));
    EXPECT_EQ(moment->fEventSize % 16, 0u);
    EXPECT_STREQ(moment->GetEventName(), "EMomentStrm");
}

TEST_F(EventFormTest, MakeTakesStaticFieldsThenContextInConstructorOrder)
{
    // A made-up address that the test just compares, to see that the pointer is passed on
    // unchanged.
    WTrigger *trigger = reinterpret_cast<WTrigger *>(uintptr_t{0x5000});
    gEventDynamicData.fhSimable = 9;
    gEventDynamicData.fTrigger = trigger;
    gEventDynamicData.fPosition = {1.0f, 2.0f, 3.0f, 1.0f};
    EAccelerate *push = Make<EAccelerate>({{EAccelerate::kEventID}, 1.5f, -2.0f, 3.0f, 1, 2, 3});
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->fAccelerationX, 1.5f);
    // Each field gets its own value, so two fields taken in the wrong order would show.
    EXPECT_EQ(push->fAccelerationY, -2.0f);
    EXPECT_EQ(push->fPALOnly, 3);
    EXPECT_EQ(push->fhSimable, 9u);
    EXPECT_EQ(push->fTrigger, trigger);
    // Compares member addresses: here the static fields come before the context fields, as the
    // constructor takes them.
    EXPECT_LT(reinterpret_cast<char *>(&push->fPALOnly), reinterpret_cast<char *>(&push->fhSimable));

    // The context leads where the class takes it first.
    EAIEngineRev *rev = Make<EAIEngineRev>({{EAIEngineRev::kEventID}, 4u, 5u});
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(rev->fhSimable, 9u);
    EXPECT_EQ(rev->fPatterPlay, 5u);
    EXPECT_LT(reinterpret_cast<char *>(&rev->fhSimable), reinterpret_cast<char *>(&rev->fCarID));
    // The same holds for the trigger event, where the stimulus from the context lies before the
    // key from the record.
    EGTriggerInternal *crossing = Make<EGTriggerInternal>({{EGTriggerInternal::kEventID}, 0xC0FFEEu});
    ASSERT_NE(crossing, nullptr);
    EXPECT_LT(reinterpret_cast<char *>(&crossing->fTriggerStimulus), reinterpret_cast<char *>(&crossing->fTriggerKey));

    // Names are hashes on disc, bools 4-byte words, vectors copied whole.
    EProcessAreaStimulus *area = Make<EProcessAreaStimulus>({{EProcessAreaStimulus::kEventID}, 1u, 2u, 3u, 40.0f});
    ASSERT_NE(area, nullptr);
    // The third word of the record, kept as the hash value it already is.
    EXPECT_EQ(area->fQueueMode.GetValue(), 3u);
    // The position is not in the record; it comes from the context set at the start of the test.
    EXPECT_EQ(area->fPosition.z, 3.0f);
    EXPECT_EQ(area->fPosition.w, 1.0f);
    ESndGameState *state = Make<ESndGameState>({{ESndGameState::kEventID}, 11, 2u});
    ASSERT_NE(state, nullptr);
    // The record holds 2, and a word other than 0 counts as true.
    EXPECT_TRUE(state->fTurningOn);
}

// A string length without its terminator, and the bytes its copy should take behind the event.
struct CopyCase
{
    int length;
    unsigned int copyBytes;
};

TEST_F(EventFormTest, AStringCopiedBehindGrowsTheEventAndTheDrainSkipsBoth)
{
    const unsigned int own = Event::RoundedSize(sizeof(EPlayEndNIS));
    // The terminator counts before rounding up to 16: 20 characters need 21 bytes and take 32, 15
    // need exactly 16, 16 need 17 and take 32, and the empty string still needs 1 and takes 16.
    for (const CopyCase &c : {CopyCase{20, 32}, CopyCase{15, 16}, CopyCase{16, 32}, CopyCase{0, 16}})
    {
        EventManager::Init();
        std::string name(static_cast<size_t>(c.length), 'n');
        strcpy(gText[0], name.c_str());
        EPlayEndNIS::StaticData data{{EPlayEndNIS::kEventID}, gText[0]};
        EPlayEndNIS *end = Make<EPlayEndNIS>(data);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->fEventSize, own + c.copyBytes) << c.length;
        // The copy starts directly after the rounded event, so the name pointer leads into the
        // event's own memory.
        EXPECT_EQ(reinterpret_cast<unsigned char *>(const_cast<char *>(end->fSceneName)),
                  reinterpret_cast<unsigned char *>(end) + own);
        // For the empty name this overwrites the terminator itself, and the copy must still read
        // as empty.
        gText[0][0] = 'x'; // the source may change or go: the event keeps its own copy
        EXPECT_EQ(std::string(end->fSceneName), name);
        // Made right after, to show that the next event begins beyond the copy and not just beyond
        // the class.
        Event *next = new ECameraShake();
        EXPECT_EQ(reinterpret_cast<unsigned char *>(next), reinterpret_cast<unsigned char *>(end) + end->fEventSize);
        EventManager::RunEvents();
        EXPECT_FALSE(EventManager::EventsQueued());
        // Once the queue is empty, building starts again at the front of the buffer.
        EXPECT_EQ(EventManager::gCreationPoint, EventManager::gMemoryBuffer);
    }
    // No name: no copy.
    EPlayEndNIS *none = Make<EPlayEndNIS>({{EPlayEndNIS::kEventID}, nullptr});
    ASSERT_NE(none, nullptr);
    // A null name keeps the size of the bare class, whereas an empty one adds 16 bytes.
    EXPECT_EQ(none->fEventSize, own);
    EXPECT_EQ(none->fSceneName, nullptr);
}

TEST_F(EventFormTest, ABindingTakesExactlyItsFieldCount)
{
    Lua();
    // The class has six static fields: one too few, one too many and none at all are refused
    // alike, without an event being made.
    for (int count : {5, 7, 0})
    {
        lua_settop(L, 0);
        for (int i = 0; i < count; ++i)
            lua_pushnumber(L, i + 1);
        EXPECT_EQ(CallBinding<EAccelerate>(), nullptr) << count << " arguments";
    }
    lua_settop(L, 0);
    // The six arguments in field order. The fourth and fifth go to integer fields and lose their
    // fraction: -2.7 becomes -2 and 2.9 becomes 2.
    for (double v : {1.5, -2.0, 3.0, -2.7, 2.9, 0.0})
        lua_pushnumber(L, v);
    // Not an argument: the handle comes from the context, so it does not count towards the six.
    gEventDynamicData.fhSimable = 4;
    EAccelerate *push = CallBinding<EAccelerate>();
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->fAccelerationX, 1.5f);
    EXPECT_EQ(push->fLocalToObject, -2) << "truncated toward zero";
    EXPECT_EQ(push->fLocalToTrigger, 2);
    EXPECT_EQ(push->fhSimable, 4u);

    // A class without static fields is made only with no arguments.
    lua_settop(L, 0);
    lua_pushnumber(L, 1);
    EXPECT_EQ(CallBinding<ECameraShake>(), nullptr);
    lua_settop(L, 0);
    EXPECT_NE(CallBinding<ECameraShake>(), nullptr);
}

TEST_F(EventFormTest, ScriptArgumentsConvertByFieldType)
{
    // One conversion for each kind of field: unsigned, int, bool and hashed name.
    Lua();
    lua_pushnumber(L, 4294967295.0); // unsigned keeps 2^31 and above
    ENISNitro *nitro = CallBinding<ENISNitro>();
    ASSERT_NE(nitro, nullptr);
    EXPECT_EQ(nitro->fOn, 0xFFFFFFFFu);
    lua_settop(L, 0);
    lua_pushnumber(L, 1e12); // out of an int's range
    ENISReattach *reattach = CallBinding<ENISReattach>();
    ASSERT_NE(reattach, nullptr);
    // A number that an int cannot hold becomes 0.
    EXPECT_EQ(reattach->fRepairDamage, 0);

    lua_settop(L, 0);
    lua_pushnumber(L, 11);
    lua_pushnumber(L, 0); // a number is true in a script
    ESndGameState *state = CallBinding<ESndGameState>();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->fTurningOn);
    lua_settop(L, 0);
    lua_pushnumber(L, 11);
    // A nil still takes up an argument place, so the count stays at two and only the value turns
    // false.
    lua_pushnil(L);
    state = CallBinding<ESndGameState>();
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->fTurningOn);

    lua_settop(L, 0);
    lua_pushstring(L, "LIGHT_LHEAD");
    EDamageLights *lights = CallBinding<EDamageLights>();
    ASSERT_NE(lights, nullptr);
    // The script gives the name as text and the field stores its hash, the form that records
    // already have.
    EXPECT_EQ(lights->fName.GetValue(), stringhash32("LIGHT_LHEAD"));
}

TEST_F(EventFormTest, AScriptMadeEventTakesTheContextTheLastFirerLeft)
{
    Lua();
    // A firer fills the context and fires; nothing clears it afterwards.
    gEventDynamicData.fhSimable = 77;
    gEventDynamicData.fPosition = {1.0f, 2.0f, 3.0f, 1.0f};
    gEventDynamicData.fVelocity = {0.0f, 0.0f, 9.0f, 0.0f};
    // Fired from a record and drained, so that the script events below run into a context left
    // over from it.
    Event *fired = Make<ENISCarPitch>({{ENISCarPitch::kEventID}, 0.0f, 0.0f});
    ASSERT_NE(fired, nullptr);
    EventManager::RunEvents();

    lua_pushnumber(L, 0.5);
    lua_pushnumber(L, 2.0);
    ENISCarPitch *pitch = CallBinding<ENISCarPitch>();
    ASSERT_NE(pitch, nullptr);
    // The script passes just the two pitch values; the handle 77 is the one left from the first
    // event.
    EXPECT_EQ(pitch->fhSimable, 77u);
    EXPECT_EQ(pitch->fPitch, 0.5f);

    lua_settop(L, 0);
    lua_pushstring(L, "moment_stream");
    lua_pushstring(L, "moment_key");
    // Two strings are enough for this class: position, velocity and handle are filled from the
    // context.
    EMomentStrm *moment = CallBinding<EMomentStrm>();
    ASSERT_NE(moment, nullptr);
    EXPECT_EQ(moment->fPosition.y, 2.0f);
    EXPECT_EQ(moment->fVelocity.z, 9.0f);
    EXPECT_EQ(moment->fhSimable, 77u);
    EXPECT_EQ(moment->fAttribKey, stringhash32("moment_key"));
}

TEST_F(EventFormTest, ScriptObjectsAreRuntimeInstancesOnly)
{
    Lua();
    // Locals of the test. Events queued below point at them, and the RunEvents calls in the last
    // loop drain those events while both objects still exist.
    GMarker marker(0x1234);
    GTrigger trigger(0x5678);
    // A string never names an object.
    lua_pushstring(L, "some_trigger");
    EDisableTrigger *disable = CallBinding<EDisableTrigger>();
    ASSERT_NE(disable, nullptr);
    // An object argument of the wrong kind does not stop the event: it is made with a null
    // pointer.
    EXPECT_EQ(disable->fTrigger, nullptr);
    lua_settop(L, 0);
    lua_pushstring(L, "race");
    EEnterEngagableTrigger *enter = CallBinding<EEnterEngagableTrigger>();
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->fRaceActivity, nullptr);

    lua_settop(L, 0);
    LuaAttributes::PushRuntimeInstance(L, &trigger);
    enter = CallBinding<EEnterEngagableTrigger>();
    ASSERT_NE(enter, nullptr);
    // The very object that was pushed, not a copy of it.
    EXPECT_EQ(enter->fRaceActivity, &trigger);
    // A runtime instance stands for a game object, never for compiled data.
    lua_settop(L, 0);
    LuaAttributes::PushRuntimeInstance(L, &trigger);
    disable = CallBinding<EDisableTrigger>();
    ASSERT_NE(disable, nullptr);
    EXPECT_EQ(disable->fTrigger, nullptr);
    // A marker field takes only a marker.
    for (GRuntimeInstance *instance :
         {static_cast<GRuntimeInstance *>(&marker), static_cast<GRuntimeInstance *>(&trigger)})
    {
        // Seven arguments in field order. The first is the marker under test; the third, a nil
        // given for a string, becomes a null scene type.
        lua_settop(L, 0);
        LuaAttributes::PushRuntimeInstance(L, instance);
        lua_pushstring(L, "scene");
        lua_pushnil(L);
        lua_pushnumber(L, 0);
        lua_pushnumber(L, 0);
        lua_pushnil(L);
        lua_pushnil(L);
        EPlayRaceNIS *play = CallBinding<EPlayRaceNIS>();
        ASSERT_NE(play, nullptr);
        // The trigger is a runtime instance as well, so the type of the instance is checked and
        // not just its metatable.
        EXPECT_EQ(play->fStartMarker, instance == &marker ? &marker : nullptr);
        EXPECT_STREQ(play->fSceneName, "scene");
        EXPECT_EQ(play->fSceneType, nullptr);
        EventManager::RunEvents();
    }
}

TEST_F(EventFormTest, AScriptStringHeldToTheDrainIsCopiedBehindTheEvent)
{
    Lua();
    lua_pushstring(L, "generic_group");
    lua_pushstring(L, "generic_track_name_xx");
    lua_pushnumber(L, 2.0);
    ECinematicMoment *moment = CallBinding<ECinematicMoment>();
    ASSERT_NE(moment, nullptr);
    const unsigned int own = Event::RoundedSize(sizeof(ECinematicMoment));
    // "generic_group" needs 14 bytes with its terminator and takes 16; "generic_track_name_xx"
    // needs 22 and takes 32. The copies follow the event in field order.
    EXPECT_EQ(moment->fEventSize, own + 16 + 32);
    unsigned char *self = reinterpret_cast<unsigned char *>(moment);
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(moment->fGenericGroupName), self + own);
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(moment->fGenericTrackName), self + own + 16);
    lua_settop(L, 0);
    // With the stack empty and a full collection done, Lua no longer keeps the strings alive, so
    // the checks below have to read the copies.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_STREQ(moment->fGenericGroupName, "generic_group");
    EXPECT_STREQ(moment->fGenericTrackName, "generic_track_name_xx");

    // An event done at once uses the script's string while the script still holds it.
    lua_pushstring(L, "Overlay.fng");
    lua_pushstring(L, "Show");
    ENISOverlayMessage *overlay = CallBinding<ENISOverlayMessage>();
    ASSERT_NE(overlay, nullptr);
    // The size is that of the class alone: nothing was copied behind it.
    EXPECT_EQ(overlay->fEventSize, Event::RoundedSize(sizeof(ENISOverlayMessage)));
}

// The block around a list, loaded.
struct ResolvedList
{
    static constexpr uint32_t kText = EventListBlock::kText;
    static constexpr uint32_t kUnterminated = EventListBlock::kUnterminated;
    static constexpr uint32_t kOtherList = EventListBlock::kOtherList;

    // The layout is declared before the block, because the block is made from its bytes.
    explicit ResolvedList(EventListWriter &list) : layout(list.Build()), block(std::make_unique<UBlock>(layout.bytes))
    {
        // Null if the bytes do not form a group; Resolve then reports failure.
        root = UGroup::Deserialize(block->Data(), block->Size(), true, 0);
    }
    // Replaces the references in the block with addresses, so a record read before this call still
    // holds its tags.
    bool Resolve() { return root != nullptr && BRISQ::ResolveTagReferences(root, block->Size(), 0); }
    // The data of record i, counted from 0. The caller names the type that matches the record's
    // event, as nothing checks it here.
    template <typename D>
    D *Record(const EventListWriter &list, size_t i)
    {
        return reinterpret_cast<D *>(block->Data() + layout.listAt + list.DataAt(i));
    }
    const BRISQ::EventList *List() { return reinterpret_cast<const BRISQ::EventList *>(block->Data() + layout.listAt); }
    const void *OtherList() { return block->Data() + layout.otherListAt; }

    // Holds the offsets of the two lists within the block; Record, List and OtherList add them to
    // its start.
    EventListBlock layout;
    std::unique_ptr<UBlock> block;
    UGroup *root = nullptr;
};

TEST_F(EventFormTest, ReferencesResolveInPlaceWhenTheGroupLoads)
{
    // Records 1 and 2 name the same list and must get the same address. Record 0 has a zero
    // reference and record 3 a tag with no match; both become null, and neither makes the load
    // fail.
    EventListWriter list;
    list.Add(EventRecord(EScheduleEvent::kEventID).Ref(0).Float(1.0f))
        .Add(EventRecord(EScheduleEvent::kEventID).Ref(ResolvedList::kOtherList).Float(2.0f))
        .Add(EventRecord(EScheduleEvent::kEventID).Ref(ResolvedList::kOtherList).Float(3.0f))
        .Add(EventRecord(EScheduleEvent::kEventID).Ref(UIndexedTag("el", 99)).Float(4.0f))
        .Add(EventRecord(ENISOverlayMessage::kEventID).Ref(ResolvedList::kText).Ref(0))
        .Add(EventRecord(EPlayerShift::kEventID).Word(0xFFFFFFFFu).Int(0).Word(1).Int(2).Int(3));
    ResolvedList t(list);
    ASSERT_TRUE(t.Resolve());
    EXPECT_EQ(t.Record<EScheduleEvent::StaticData>(list, 0)->fEventList.Get(), nullptr);
    EXPECT_EQ(t.Record<EScheduleEvent::StaticData>(list, 1)->fEventList.Raw(), Address(t.OtherList()));
    EXPECT_EQ(t.Record<EScheduleEvent::StaticData>(list, 2)->fEventList.Raw(), Address(t.OtherList()));
    EXPECT_EQ(t.Record<EScheduleEvent::StaticData>(list, 3)->fEventList.Get(), nullptr) << "a tag the group lacks";
    EXPECT_EQ(t.Record<EScheduleEvent::StaticData>(list, 3)->fTimeDelay, 4.0f);
    EXPECT_STREQ(t.Record<ENISOverlayMessage::StaticData>(list, 4)->fOverlayName.Get(), "Intro.fng");
    // In a reference field this word would name the group; in a handle field it is left as it is.
    EXPECT_EQ(t.Record<EPlayerShift::StaticData>(list, 5)->fhSimable, 0xFFFFFFFFu) << "handles are not references";

    // Fired, the events see plain pointers.
    EventManager::FireOneEvent(t.List(), 2, false);
    EScheduleEvent *schedule = reinterpret_cast<EScheduleEvent *>(EventManager::gMemoryBuffer);
    EXPECT_EQ(schedule->fEventList, t.OtherList());
    EXPECT_EQ(schedule->fTimeDelay, 3.0f);
}

// The reason is printed if the list is accepted after all.
struct BadRecord
{
    const char *why;
    EventRecord record;
};

TEST_F(EventFormTest, ABadRecordRefusesItsList)
{
    const BadRecord cases[] = {
        // The record ends the list: its delay would lie past the item.
        {"shorter than its class", EventRecord(EScheduleEvent::kEventID).Ref(0)},
        {"a string naming the group", EventRecord(EDebugPrint::kEventID).Ref(0xFFFFFFFFu)},
        {"a string naming an event list", EventRecord(EDebugPrint::kEventID).Ref(ResolvedList::kOtherList)},
        {"a string without its zero", EventRecord(EDebugPrint::kEventID).Ref(ResolvedList::kUnterminated)},
        // A text or the group walked as a list would give its bytes as the count.
        {"an event list naming the group", EventRecord(EScheduleEvent::kEventID).Ref(0xFFFFFFFFu).Float(1.0f)},
        {"an event list naming a text", EventRecord(EScheduleEvent::kEventID).Ref(ResolvedList::kText).Float(1.0f)},
        // A player exists only in memory: the file's item would be called as one.
        {"a player naming an item", EventRecord(EHideRaceOverMessage::kEventID).Ref(ResolvedList::kText)},
        // World triggers and collision objects are built by code; an item's bytes would be fired.
        {"a trigger naming an event list", EventRecord(EDisableTrigger::kEventID).Ref(ResolvedList::kOtherList)},
        {"a collision object naming an item",
         EventRecord(EEnableCollisionElement::kEventID).Int(1).Ref(ResolvedList::kText)},
    };
    for (const BadRecord &c : cases)
    {
        // A fresh list with one record per case, so the refusal can come from no other record.
        EventListWriter list;
        list.Add(c.record);
        ResolvedList t(list);
        EXPECT_FALSE(t.Resolve()) << c.why;
    }
    // The counterpart with nothing to refuse: a zero list reference, a proper text, a text tag
    // with no match and a null player all pass.
    EventListWriter whole;
    whole.Add(EventRecord(EScheduleEvent::kEventID).Ref(0).Float(1.0f))
        .Add(EventRecord(EDebugPrint::kEventID).Ref(ResolvedList::kText))
        .Add(EventRecord(EDebugPrint::kEventID).Ref(UIndexedTag("tx", 40)))
        .Add(EventRecord(EHideRaceOverMessage::kEventID).Ref(0));
    ResolvedList fits(whole);
    EXPECT_TRUE(fits.Resolve());
    EXPECT_EQ(fits.Record<EDebugPrint::StaticData>(whole, 2)->fDebugMsg.Get(), nullptr) << "a missing text is null";
}
// The size check must not depend on the resolve callback, since a class without one is read by its
// make callback just the same. Each kind is tried exact, a word short, and with all its data but a
// stated size one byte too small.
TEST_F(EventFormTest, ALoadedRecordMustHoldItsWholeClassWithOrWithoutAResolveCallback)
{
    // EChangeState has only a make callback; EScheduleEvent also resolves its list reference. The
    // record ends its list, so a missing word would be read past the item.
    struct Case
    {
        const char *why;
        EventRecord record;
        int sizeChange; // to the record's stated size
        bool accepted;
    };
    const Case cases[] = {
        {"make only, exact", EventRecord(EChangeState::kEventID).Word(5).Word(6), 0, true},
        {"make only, a word short", EventRecord(EChangeState::kEventID).Word(5), 0, false},
        {"make only, stated a byte short", EventRecord(EChangeState::kEventID).Word(5).Word(6), -1, false},
        {"resolving, exact", EventRecord(EScheduleEvent::kEventID).Ref(ResolvedList::kOtherList).Float(2.0f), 0, true},
        {"resolving, a word short", EventRecord(EScheduleEvent::kEventID).Ref(ResolvedList::kOtherList), 0, false},
        {"resolving, stated a byte short",
         EventRecord(EScheduleEvent::kEventID).Ref(ResolvedList::kOtherList).Float(2.0f), -1, false},
        // A message pointer only code can give: a file's word is no address.
        {"made by code only", EventRecord(EDeliverMessage::kEventID).Word(0x10000040u).Word(0), 0, false},
    };
    for (const Case &c : cases)
    {
        EventListWriter list;
        // A good record goes first, so the one under test has index 1 and a check that looked only
        // at the start of the list would miss it.
        list.Add(EventRecord(EChangeState::kEventID).Word(1).Word(2)).Add(c.record);
        ResolvedList t(list);
        // Points at the record itself and not at its data; the stated size is the 4-byte word at
        // offset 4.
        unsigned char *record = t.block->Data() + t.layout.listAt + EventListWriter::RecordAt(1);
        const uint32_t stated = static_cast<uint32_t>(static_cast<int>(c.record.Data().Size()) + c.sizeChange);
        memcpy(record + 4, &stated, 4);
        const char *name = RegisterEvent::GetEventName(c.record.EventId());
        const bool resolving = c.record.EventId() == EScheduleEvent::kEventID;
        // Has to exist before Resolve, to catch the report that a refusal writes.
        testsupport::ReportLog log;
        // An assertion that ends the test, because a record accepted by mistake would be fired
        // below.
        ASSERT_EQ(t.Resolve(), c.accepted) << c.why;
        uint32_t second;
        // The word after the event ID. In a schedule event that is the list reference, which shows
        // whether it was resolved.
        memcpy(&second, t.block->Data() + t.layout.listAt + list.DataAt(1) + 4, 4);
        if (!c.accepted)
        {
            // The report names the class and the offset of its data within the list, enough to
            // find the record.
            const std::string report = std::string(name) + " data at byte " + std::to_string(list.DataAt(1));
            EXPECT_NE(log.Text().find(report), std::string::npos) << c.why << ": " << log.Text();
            if (resolving)
            {
                EXPECT_EQ(second, ResolvedList::kOtherList) << c.why << ": the list stays unresolved";
            }
            // A refused record is not fired.
            continue;
        }
        if (resolving)
        {
            // Once accepted, the same word holds the address of the other list.
            EXPECT_EQ(second, Address(t.OtherList())) << c.why;
        }
        EventManager::FireOneEvent(t.List(), 1, false);
        const Event *made = reinterpret_cast<const Event *>(EventManager::gMemoryBuffer);
        EXPECT_STREQ(made->GetEventName(), name) << c.why;
        // Drains while the block that the event may point into still exists, and lets the next
        // case find its event at the start of the buffer again.
        EventManager::RunEvents();
    }
}
} // namespace
