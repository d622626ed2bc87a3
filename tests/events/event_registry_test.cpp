/*
 * These tests check how an event class is found by the hash of its name and how an event made that
 * way lives and dies. EventRegistryTable packs ids into a binary search tree stored in an array,
 * and one index gives the key and its three callbacks. The first tests fill such tables
 * themselves, the next ones check the fixed catalogue arrays, and the later ones check classes
 * registered at run time through RegisterEvent. Events are built in the EventManager's buffer, so
 * Init comes before a make callback and RunEvents finishes what was made. The last test covers
 * binding message classes to Lua.
 */
#include "events/event_registry.h"

#include "base/message.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "main/event.h"
#include "main/event_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The event catalogue's 161 classes: their ids lay out the registry's tree.
const char *const kCatalogue[] = {
    "E911Call",
    "EAIEngineRev",
    "EAccelerate",
    "EAddSMS",
    "EAudioRigidBodyTest",
    "EAudioSmackableTest",
    "EAudioWorldTest",
    "EAutoSave",
    "EAwardUpgrade",
    "EBailPursuit",
    "EBecomeAiCar",
    "EBecomePlayerCar",
    "EBecomePursuitCar",
    "EBreakerStopCops",
    "ECameraPhotoFinish",
    "ECameraShake",
    "ECellCall",
    "EChangeState",
    "ECinematicMoment",
    "ECollision",
    "ECommitAudioAssets",
    "ECommitRenderAssets",
    "EDDaySpeech",
    "EDamageLights",
    "EDebugPrint",
    "EDebugScreenMessage",
    "EDeliverMessage",
    "EDestroyVehicle",
    "EDisablePursuitVehicle",
    "EDisableTrigger",
    "EDispIntroRace",
    "EDynamicRegion",
    "EEnableAIPhysics",
    "EEnableCollisionElement",
    "EEnableModeling",
    "EEnableTrigger",
    "EEndCarStop",
    "EEngineBlown",
    "EEnterBin",
    "EEnterEngagableTrigger",
    "EExitEngagableTrigger",
    "EFadeScreenNoLoadingBarOff",
    "EFadeScreenNoLoadingBarOn",
    "EFadeScreenOff",
    "EFadeScreenOn",
    "EFireEventList",
    "EFireRandomTrigger",
    "EFireTriggerSpeedCondition",
    "EForceCarStop",
    "EGPSFinished",
    "EGPSLost",
    "EGTriggerInternal",
    "EHideObject",
    "EHidePart",
    "EHideRaceOverMessage",
    "EJointDetached",
    "EJumpToStrategyFlow",
    "EKillJoint",
    "EKillObject",
    "EKnockoutRacer",
    "ELoadLost",
    "ELoadingScreenOff",
    "ELoadingScreenOn",
    "EMissShift",
    "EMomentStrm",
    "ENISAeroDynamics",
    "ENISBrakelock",
    "ENISBurnout",
    "ENISCarDamageReset",
    "ENISCarPitch",
    "ENISCarRoll",
    "ENISCarShake",
    "ENISConstraint",
    "ENISCopCarDoors",
    "ENISCopLights",
    "ENISDetach",
    "ENISDetail",
    "ENISFakeFar",
    "ENISFreeze",
    "ENISHideCharacter",
    "ENISLights",
    "ENISMotionBlur",
    "ENISNeutralRev",
    "ENISNitro",
    "ENISNukeSmack",
    "ENISOverlayMessage",
    "ENISPixelate",
    "ENISPlayEffect",
    "ENISRain",
    "ENISReattach",
    "ENISRoadNoise",
    "ENISScreenFlash",
    "ENISSteering",
    "ENISStopEffects",
    "ENISTimeOfDay",
    "ENISVisualLook",
    "ENISWolrdGeometry",
    "ENISWorldAnimTrigger",
    "EPause",
    "EPerfectLaunch",
    "EPerfectShift",
    "EPlayEndNIS",
    "EPlayObjectEffect",
    "EPlayRaceMovie",
    "EPlayRaceNIS",
    "EPlayerAirborne",
    "EPlayerShift",
    "EPlayerTriggeredNOS",
    "EProcessAreaStimulus",
    "EProcessStimulus",
    "EPursuitBreaker",
    "EQuitDemo",
    "EQuitToFE",
    "ERaceSheetOff",
    "ERaceSheetOn",
    "ERandomEventList",
    "ERandomExplosion",
    "EReloadGame",
    "EReloadHud",
    "EReportInfraction",
    "EReportMilestoneAtStake",
    "ERequestEventInfoDialog",
    "EResetPlayerCar",
    "EResetProps",
    "EResetSequencer",
    "EResetSystem",
    "ERestartRace",
    "EScheduleEvent",
    "EScheduleEventUpdate",
    "ESetCopAutoSpawnMode",
    "ESetPlayerCarReset",
    "ESetPlayerCollisionCache",
    "ESetSimRate",
    "EShockObject",
    "EShowMarketingScreen",
    "EShowMessageScreen",
    "EShowMilestones",
    "EShowRaceCountdown",
    "EShowRaceOverMessage",
    "EShowResults",
    "EShowSMS",
    "EShowTimeExtension",
    "ESimulate",
    "ESndGameState",
    "ESpawnExplosion",
    "ESpawnFragment",
    "ESpawnSmackable",
    "EStopObjectEffect",
    "EStopObjectEffects",
    "ETerminateMusic",
    "ETips",
    "ETireBlown",
    "ETirePunctured",
    "ETriggerMomentNIS",
    "ETuneVehicle",
    "EUnPause",
    "EVehicleDestroyed",
    "EVehicleReset",
    "EWakeObject",
    "EWorldMapOff",
    "EWorldMapOn",
};
// The slots expected below, such as 80, 254 and 255, hold for exactly this many ids. Adding or
// removing a name changes the shape of the tree, so those numbers have to be worked out again.
static_assert(sizeof(kCatalogue) / sizeof(kCatalogue[0]) == 161);

// Distinct callbacks to tell the entries apart.
Event *MakeA(const void *)
{
    return nullptr;
}
Event *MakeB(const void *)
{
    return nullptr;
}
// Like the make callbacks above, these are only compared by address; no test calls them.
void ResolveA(void *, const UGroup *) {}
int LuaA(lua_State *)
{
    return 0;
}

// A packed search tree has just one arrangement for a given set of keys, so the expected slots
// depend on the ids alone and not on the order in which the names are added.
TEST(EventRegistryTable, CatalogueIdsLayOutAsPackedTree)
{
    // Two known hashes are checked first: if the hash function changes, this fails next to the
    // cause, and not only as a wrong slot further down.
    EXPECT_EQ(stringhash32("EAccelerate"), 0x148F983Eu);
    EXPECT_EQ(stringhash32("ESimulate"), 0x522D67DBu);

    static EventRegistryTable table; // large: kept off the stack
    // A static object keeps its contents when the test is repeated in one process, and leftover
    // ids would be refused as duplicates. The assignment starts each run from an empty table.
    table = EventRegistryTable();
    for (const char *name : kCatalogue)
    {
        // The std::string makes this compare characters; == on two char pointers would compare
        // addresses.
        bool collision = std::string(name) == "ECollision";
        bool makeOnly = std::string(name) == "EFadeScreenOn";
        // Three shapes of entry are added: ECollision with no callback, EFadeScreenOn with make
        // only, and the rest with all three. Null callbacks do not stop an id from being accepted.
        ASSERT_TRUE(table.Add(stringhash32(name), collision ? nullptr : MakeA,
                              collision || makeOnly ? nullptr : ResolveA, collision || makeOnly ? nullptr : LuaA))
            << name;
    }
    // This has to stop the test on failure, because the loop below reads all 161 slots.
    ASSERT_EQ(table.Count(), 161);
    // The root holds the 98th smallest id: the last level's 34 entries sit at its left end.
    EXPECT_EQ(table.KeyAt(0), 0x88281A34u);
    EXPECT_EQ(table.Find(0x88281A34u), 0);
    // The children of slot i are 2i+1 and 2i+2, so the search for slot 80 visits 0, 1, 4, 9, 19,
    // 39 and 80. Slot 80 is also the first leaf, since its left child would be 161, one past the
    // end.
    EXPECT_EQ(table.Find(stringhash32("ECollision")), 80);
    std::vector<unsigned int> keys;
    for (int i = 0; i < 161; ++i)
    {
        keys.push_back(table.KeyAt(i));
        // Finding each key at the slot it was read from shows that every entry can be reached from
        // the root.
        EXPECT_EQ(table.Find(table.KeyAt(i)), i);
        // Every key of the left subtree is smaller, of the right larger.
        if (2 * i + 1 < 161)
        {
            EXPECT_LT(table.KeyAt(2 * i + 1), table.KeyAt(i));
        }
        // Checked apart from the left child because a last parent may have only one. With 161
        // entries the last parent is slot 79, with children 159 and 160.
        if (2 * i + 2 < 161)
        {
            EXPECT_GT(table.KeyAt(2 * i + 2), table.KeyAt(i));
        }
    }
    // The smallest and largest ids are pinned here because the misses below use the values just
    // outside them.
    EXPECT_EQ(*std::min_element(keys.begin(), keys.end()), 0x00EB198Bu);
    EXPECT_EQ(*std::max_element(keys.begin(), keys.end()), 0xFC382D92u);
    // Misses leave the tree below its last level: 8 levels, the left and right ends.
    EXPECT_EQ(table.Find(0x00EB198Au), 255);
    // A miss returns the first slot past the end that the descent reaches, not -1. Going right
    // visits 0, 2, 6, 14, 30, 62, 126 and then 254; going left visits 0, 1, 3, 7, 15, 31, 63, 127
    // and then 255. Callers must therefore compare the result with Count().
    EXPECT_EQ(table.Find(0xFC382D93u), 254);
    EXPECT_EQ(table.LookupEvent(0x00EB198Au), nullptr);

    EXPECT_EQ(table.LookupEvent(0x88281A34u), MakeA);
    // A null result has two meanings: the id is unknown, or it is known without this callback.
    // Only Find tells them apart, as it gives 80 here.
    EXPECT_EQ(table.LookupEvent(0x65012BC5u), nullptr) << "ECollision is made only by code";
    EXPECT_EQ(table.ResolveEvent(0x65012BC5u), nullptr);
    EXPECT_EQ(table.GetLuaBinding(0x65012BC5u), nullptr);
    EXPECT_EQ(table.GetLuaBinding(stringhash32("EFadeScreenOn")), nullptr);
    EXPECT_EQ(table.LookupEvent(stringhash32("EFadeScreenOn")), MakeA);
    EXPECT_EQ(table.GetLuaBinding(stringhash32("EFadeScreenNoLoadingBarOn")), LuaA);
    EXPECT_EQ(table.ResolveEvent(stringhash32("EFadeScreenNoLoadingBarOn")), ResolveA);
}

// Both refusals must leave the table as it was, so each one is followed by lookups of earlier
// entries.
TEST(EventRegistryTable, DuplicateOrFullIsRefused)
{
    static EventRegistryTable table;
    table = EventRegistryTable();
    // Slot 0 equals the count of 0 here, so the rule that a miss is never below Count() holds for
    // an empty table too.
    EXPECT_EQ(table.Find(7), 0) << "an empty table misses at once";
    EXPECT_EQ(table.LookupEvent(7), nullptr);
    EXPECT_TRUE(table.Add(7, MakeA, nullptr, nullptr));
    EXPECT_FALSE(table.Add(7, MakeB, nullptr, nullptr));
    EXPECT_EQ(table.LookupEvent(7), MakeA) << "the first registration stays";
    for (unsigned int id = 100; table.Count() < EventRegistryTable::kMaxEvents; ++id)
        ASSERT_TRUE(table.Add(id, MakeB, nullptr, nullptr));
    // Id 1 has not been used, so only the lack of room can refuse it.
    EXPECT_FALSE(table.Add(1, MakeB, nullptr, nullptr));
    EXPECT_EQ(table.LookupEvent(1), nullptr);
    EXPECT_EQ(table.LookupEvent(7), MakeA);
    // Id 7 takes one place, so the loop adds kMaxEvents - 1 ids starting at 100, and this is the
    // last of them.
    EXPECT_EQ(table.LookupEvent(100 + EventRegistryTable::kMaxEvents - 2), MakeB);
}

// The classes the catalogue gives the make callback only.
const char *const kMakeOnly[] = {
    "EAudioRigidBodyTest", "EAudioSmackableTest", "EAudioWorldTest", "EAwardUpgrade", "EChangeState",
    "ECommitAudioAssets", "ECommitRenderAssets", "EDeliverMessage", "EEnableAIPhysics", "EEngineBlown",
    "EFadeScreenOff", "EFadeScreenOn", "EGPSFinished", "EGPSLost", "EGTriggerInternal",
    "EJointDetached", "EKnockoutRacer", "ELoadingScreenOff", "ELoadingScreenOn", "EMissShift",
    "EPause", "EPerfectLaunch", "EPerfectShift", "EPlayerAirborne", "EPlayerShift",
    "EPlayerTriggeredNOS", "EPursuitBreaker", "EQuitDemo", "EQuitToFE", "ERaceSheetOff",
    "ERaceSheetOn", "EReportInfraction", "ERestartRace", "EScheduleEventUpdate", "EShowMilestones",
    "EShowResults", "ESimulate", "ESpawnSmackable", "ETireBlown", "ETirePunctured",
    "ETuneVehicle", "EUnPause", "EVehicleDestroyed", "EVehicleReset", "EWorldMapOff",
};
// Together with the 115 classes that have all callbacks and the one that has none, these 45 make
// up the 161.
static_assert(sizeof(kMakeOnly) / sizeof(kMakeOnly[0]) == 45);

TEST(EventCatalogue, TheProgramsRegistryHoldsTheGamesClasses)
{
    ASSERT_EQ(kNumEventClasses, 161);
    // A copy is sorted, because the order of the real table is the search tree itself and sorting
    // it would break every lookup.
    std::vector<unsigned int> keys(gEventKeyOrderTable.begin(), gEventKeyOrderTable.end());
    std::vector<unsigned int> ids;
    for (const char *name : kCatalogue)
        ids.push_back(stringhash32(name));
    // With both lists sorted, the comparison ignores tree order but still catches a missing, extra
    // or repeated id.
    std::sort(keys.begin(), keys.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(keys, ids) << "the key table holds exactly the catalogue's ids";

    // The root holds EScheduleEvent: found in one comparison.
    EXPECT_EQ(gEventKeyOrderTable[0], 0x88281A34u);
    EXPECT_EQ(FindCatalogueEvent(0x88281A34u), 0);
    EXPECT_NE(RegisterEvent::LookupEvent(0x88281A34u), nullptr);
    for (int i = 0; i < kNumEventClasses; ++i)
        EXPECT_EQ(FindCatalogueEvent(gEventKeyOrderTable[i]), i);
    EXPECT_EQ(FindCatalogueEvent(0x00EB198Au), 255);
    EXPECT_EQ(FindCatalogueEvent(0xFC382D93u), 254);

    // ECollision has its id and no callbacks.
    EXPECT_EQ(FindCatalogueEvent(0x65012BC5u), 80);
    // The callback arrays run parallel to the key table, so the slot found for an id indexes all
    // of them.
    EXPECT_EQ(gMakeEventCallbacks[80], nullptr);
    EXPECT_EQ(gResolveEventCallbacks[80], nullptr);
    EXPECT_EQ(gEventLuaBindings[80], nullptr);
    EXPECT_EQ(RegisterEvent::LookupEvent(0x65012BC5u), nullptr);

    // Each slot falls into one group; `other` catches any mixed set, such as make and resolve
    // without a Lua binding.
    int all = 0, makeOnly = 0, none = 0, other = 0;
    for (int i = 0; i < kNumEventClasses; ++i)
    {
        const bool make = gMakeEventCallbacks[i], resolve = gResolveEventCallbacks[i], lua = gEventLuaBindings[i];
        if (make && resolve && lua)
            ++all;
        else if (make && !resolve && !lua)
            ++makeOnly;
        else if (!make && !resolve && !lua)
            ++none;
        else
            ++other;
    }
    EXPECT_EQ(all, 115);
    EXPECT_EQ(makeOnly, 45);
    EXPECT_EQ(none, 1);
    EXPECT_EQ(other, 0);
    // The totals say how many classes are make-only, not which ones, so each listed name is looked
    // up as well.
    for (const char *name : kMakeOnly)
    {
        EXPECT_NE(RegisterEvent::LookupEvent(stringhash32(name)), nullptr) << name;
        EXPECT_EQ(RegisterEvent::ResolveEvent(stringhash32(name)), nullptr) << name;
    }
    EXPECT_EQ(RegisterEvent::GetLuaBinding(stringhash32("EFadeScreenOn")), nullptr);
    EXPECT_NE(RegisterEvent::GetLuaBinding(stringhash32("EFadeScreenNoLoadingBarOn")), nullptr);
}

TEST(EventCatalogue, EachClassIsNamedAfterItsId)
{
    // Every class made from a zeroed record names itself; its name hashes to its id.
    EventManager::Init();
    // The record stands in for an event's static data: the id in the first four bytes and zero in
    // every other field. Only the id is rewritten on each pass.
    alignas(16) unsigned char record[64] = {};
    for (int i = 0; i < kNumEventClasses; ++i)
    {
        MakeEventCallback make = gMakeEventCallbacks[i];
        // ECollision has no make callback, so there is nothing to build for it.
        if (make == nullptr)
            continue;
        memcpy(record, &gEventKeyOrderTable[i], 4);
        Event *event = make(record);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(stringhash32(event->GetEventName()), gEventKeyOrderTable[i]) << event->GetEventName();
        EXPECT_EQ(event->fEventSize % 16, 0u);
        // Draining on every pass finishes each event before the next is made, so 160 events do not
        // pile up in the buffer.
        EventManager::RunEvents();
    }
}

// RegisterEvent consults the fixed catalogue as well as its run-time table, and an id in the
// catalogue must not be taken over by a later registration.
TEST(EventCatalogue, ACatalogueIdIsNotRegisteredAgain)
{
    const unsigned int id = stringhash32("EShowSMS");
    EventLuaBinding binding = RegisterEvent::GetLuaBinding(id);
    ASSERT_NE(binding, nullptr);
    RegisterEvent again(id, MakeB, nullptr, LuaA);
    EXPECT_EQ(RegisterEvent::GetLuaBinding(id), binding);
    EXPECT_NE(RegisterEvent::LookupEvent(id), MakeB);
    // The id is absent from the run-time table, so the binding found above comes from the
    // catalogue.
    EXPECT_GE(RegisterEvent::GetTable().Find(id), RegisterEvent::GetTable().Count());
}

// An event class of the catalogue's form, registered by its static object.
class ETestRegistered : public Event
{
  public:
    struct StaticData : Event::StaticData
    {
        int fValue;
    };

    explicit ETestRegistered(int value) : Event(sizeof(ETestRegistered)), fValue(value) {}
    // The destructor leaves the value in a static, so a test can see that the event was destroyed
    // without touching its memory afterwards.
    ~ETestRegistered() override { sLastValue = fValue; }
    const char *GetEventName() const override { return "ETestRegistered"; }

    int fValue;
    static int sLastValue;
};
int ETestRegistered::sLastValue = 0;

Event *ETestRegistered_MakeEvent_Callback(const void *data)
{
    // The data must really be an ETestRegistered::StaticData, as the cast is unchecked. The caller
    // does not delete the event; RunEvents destroys it.
    return new ETestRegistered(static_cast<const ETestRegistered::StaticData *>(data)->fValue);
}
// Objects in one source file are initialised in order of declaration, so the id must stay above
// the registration that uses it.
const unsigned int kTestRegisteredID = stringhash32("ETestRegistered");
RegisterEvent gRegisterETestRegistered(kTestRegisteredID, ETestRegistered_MakeEvent_Callback, nullptr, nullptr);

TEST(RegisterEvent, CreatesRegisteredEventsById)
{
    EventManager::Init();
    MakeEventCallback make = RegisterEvent::LookupEvent(kTestRegisteredID);
    ASSERT_EQ(make, ETestRegistered_MakeEvent_Callback);
    EXPECT_EQ(RegisterEvent::ResolveEvent(kTestRegisteredID), nullptr);
    EXPECT_EQ(RegisterEvent::GetLuaBinding(kTestRegisteredID), nullptr);
    // A slot below Count() means a hit, so this class sits in the run-time table, unlike those of
    // the catalogue.
    EXPECT_LT(RegisterEvent::GetTable().Find(kTestRegisteredID), RegisterEvent::GetTable().Count());

    ETestRegistered::StaticData data{};
    data.fEventID = kTestRegisteredID;
    data.fValue = 42;
    Event *event = make(&data);
    // Right after Init the queue is empty, so the first event lies at the very start of the
    // buffer.
    EXPECT_EQ(reinterpret_cast<unsigned char *>(event), EventManager::gMemoryBuffer);
    EXPECT_STREQ(event->GetEventName(), "ETestRegistered");
    EXPECT_EQ(event->fEventSize, 16u);
    // Cleared first, so that the 42 below can only come from this event's destructor.
    ETestRegistered::sLastValue = 0;
    EventManager::RunEvents();
    EXPECT_EQ(ETestRegistered::sLastValue, 42);
    // Registering the id again is refused and reported; the first class stays.
    RegisterEvent again(kTestRegisteredID, nullptr, nullptr, nullptr);
    EXPECT_EQ(RegisterEvent::LookupEvent(kTestRegisteredID), ETestRegistered_MakeEvent_Callback);
}

TEST(EventManagerBindMessages, AppendsOneHandlerPerMessageClassOnGameplayInTableOrder)
{
    Vexil::System::Init();
    const UCrc32 gameplay("Gameplay");
    EXPECT_EQ(gameplay.GetValue(), 0x20D60DBFu);
    // A made-up handle that is only compared, never followed. The loops below start at 1 to leave
    // it out.
    Vexil::_h_HHANDLER__ *const earlier = reinterpret_cast<Vexil::_h_HHANDLER__ *>(uintptr_t{0xE0});
    std::vector<Vexil::_h_HHANDLER__ *> handles{earlier};
    EventManager::BindMessagesToLua(handles);
    ASSERT_EQ(handles.size(), 66u);
    EXPECT_EQ(handles[0], earlier) << "appended behind what the vector held";

    std::vector<UCrc32> kinds;
// The list macro expands in table order, so kinds[i - 1] belongs to handles[i]; the offset of one
// is the made-up handle in front.
#define GMESSAGE_KIND(C, PORTS) kinds.push_back(C::_GetKind());
    GMESSAGE_CLASSES(GMESSAGE_KIND)
#undef GMESSAGE_KIND
    Vexil::System *system = Vexil::System::Get();
    for (size_t i = 1; i < handles.size(); ++i)
    {
        ASSERT_NE(handles[i], nullptr);
        if (i > 1)
        {
            EXPECT_GT(reinterpret_cast<uintptr_t>(handles[i]), reinterpret_cast<uintptr_t>(handles[i - 1]))
                << "registration order";
        }
        const Vexil::PortKey *entry = system->FindPortKey(handles[i]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, Vexil::System::CreateKey(gameplay, kinds[i - 1])) << i;
        // One handler per port and kind: a second would mean that two classes share a key or that
        // a class was bound twice.
        ASSERT_EQ(entry->pm->Count(), 1u);
        EXPECT_TRUE(entry->pm->At(0)->IsFiltered()) << "registered with the ID filter on";
        EXPECT_EQ(entry->pm->At(0)->GetID(), 0u);
    }
    std::vector<unsigned int> distinct;
    for (const UCrc32 &kind : kinds)
        distinct.push_back(kind.GetValue());
    // std::unique only finds equal neighbours, so the values have to be sorted first.
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "65 different kinds";
    for (size_t i = 1; i < handles.size(); ++i)
        Vexil::Handler::Destroy(handles[i]);
}
} // namespace
