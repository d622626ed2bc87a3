/*
 * Checks the event queue with its handlers and the trigger packs that feed it. Handlers register
 * with a mask of streams, events wait in a queue, and emProcessAllEvents hands each one to the
 * handlers whose mask fits; they log to gSeen, which the cases compare. The TriggerPacks cases
 * load a chunk built in memory through LoadedChunks and ask which triggers a point meets. The
 * scope of that object decides how long the pack stays loaded. Handlers and pools are global,
 * hence the init and shutdown around each case.
 */
#include "track/event_manager.h"

#include "base/bvector.h"
#include "main/volume_tree.h"
#include "support/render_writer.h"
#include "support/trigger_pack_writer.h"
#include "track/event_trigger_pack.h"
#include "track/visible_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace
{
using namespace testsupport;

std::string gSeen;

// Logs the low 16 bits of the ID, which repeat between streams: INITIATE_PURSUIT and START_SIREN
// both give 0, so A0 alone does not tell them apart.
void Record(const char *who, emEvent *event)
{
    gSeen += who;
    gSeen += std::to_string(event->ID & 0xFFFF);
    gSeen += ' ';
}
void HandlerA(emEvent *event)
{
    Record("A", event);
}
void HandlerB(emEvent *event)
{
    Record("B", event);
}
// Keeps the first event it sees for one more frame and makes a new event for every event.
void Maker(emEvent *event)
{
    Record("M", event);
    // Parameter0 is 0 in a new event and marks the first run. Setting it to 1 sends the second run
    // into the other branch, which lets the event go.
    if (event->ID == TRIGGER_EVENT_SOUND && event->Parameter0 == 0)
    {
        event->ReferenceCount = 1;
        event->Parameter0 = 1;
    }
    else
        event->ReferenceCount = 0;
    // Guide arrows make no event in turn; otherwise each would leave a successor and the queue
    // would never empty.
    if (event->ID != TRIGGER_EVENT_GUIDE_ARROW)
        emAddEvent(TRIGGER_EVENT_GUIDE_ARROW);
}

class EventManager : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gSeen.clear();
        emEventManagerInit();
    }
    void TearDown() override { emEventManagerShutdown(); }
};

TEST_F(EventManager, AHandlerRegisteredTwiceNeedsTwoRemovals)
{
    ASSERT_TRUE(emAddHandler(&HandlerA, kEventStreamEffects));
    ASSERT_TRUE(emAddHandler(&HandlerA, kEventStreamPursuit)) << "counted again, mask unchanged";
    EXPECT_EQ(EventManagerStats.NumEventHandlers, 1);
    emRemoveHandler(&HandlerA);
    emAddEvent(TRIGGER_EVENT_SOUND);
    // This event would be logged if the second registration had widened the mask; A7 alone shows
    // it did not.
    emAddEvent(TRIGGER_EVENT_INITIATE_PURSUIT);
    emProcessAllEvents();
    EXPECT_EQ(gSeen, "A7 ") << "still registered, on its first mask only";
    emRemoveHandler(&HandlerA);
    gSeen.clear();
    emAddEvent(TRIGGER_EVENT_SOUND);
    emProcessAllEvents();
    EXPECT_EQ(gSeen, "");
    EXPECT_EQ(EventManagerStats.NumEventHandlers, 0);
    // The last sound event met no handler, so events nobody takes are released too.
    EXPECT_EQ(EventManagerStats.NumEvents, 0) << "handled events go back to the pool";
}

TEST_F(EventManager, HandlersGetTheEventsOfTheirStreamsInRegistrationOrder)
{
    // Each event goes to B and then A before the next is taken. The sound event fits neither mask
    // and the siren event only A's, which gives the closing A0.
    ASSERT_TRUE(emAddHandler(&HandlerB, kEventStreamPursuit));
    ASSERT_TRUE(emAddHandler(&HandlerA, kEventStreamPursuit | kEventStreamSiren));
    for (uint32_t id :
         {TRIGGER_EVENT_SOUND, TRIGGER_EVENT_INITIATE_PURSUIT, TRIGGER_EVENT_CANCEL_PURSUIT, TRIGGER_EVENT_START_SIREN})
        ASSERT_NE(emAddEvent(id), nullptr);
    emProcessAllEvents();
    EXPECT_EQ(gSeen, "B0 A0 B8 A8 A0 ") << "mask 0x20000 gets pursuit events and not sound";
}

TEST_F(EventManager, HandlerRegistrationRefusesNullZeroMaskAndAFullPool)
{
    EXPECT_FALSE(emAddHandler(nullptr, kEventStreamEffects));
    EXPECT_FALSE(emAddHandler(&HandlerA, 0));
    EXPECT_EQ(EventManagerStats.NumEventHandlers, 0);
}

// Twenty distinct handler functions fill the pool.
template <int N>
void Numbered(emEvent *)
{
}
// Registers one function per index and adds up the accepted calls, true counting as 1. The
// functions must differ, since registering the same one again only raises its count and takes no
// new place in the pool.
template <int... I>
int AddNumbered(std::integer_sequence<int, I...>)
{
    return (static_cast<int>(emAddHandler(&Numbered<I>, kEventStreamEffects)) + ...);
}

TEST_F(EventManager, PoolsStayAtTheirSizes)
{
    // The pools hold 20 handlers and 60 events.
    EXPECT_EQ(AddNumbered(std::make_integer_sequence<int, 21>()), 20);
    EXPECT_EQ(EventManagerStats.EventHandlersHighWaterMark, 20);
    for (int i = 0; i < 60; ++i)
        ASSERT_NE(emAddEvent(TRIGGER_EVENT_SOUND), nullptr) << i;
    EXPECT_EQ(emAddEvent(TRIGGER_EVENT_SOUND), nullptr) << "the 61st event";
    EXPECT_EQ(EventManagerStats.EventQueueHighWaterMark, 60);
}

// Frame 1 runs sound and train, and each makes a guide arrow. Frame 2 runs the kept sound event,
// which makes a third arrow and is released, then the two waiting arrows. Frame 3 runs the third
// arrow and frame 4 has nothing left.
TEST_F(EventManager, AnEventMadeInAHandlerRunsNextFrameAfterTheKeptOnes)
{
    ASSERT_TRUE(emAddHandler(&Maker, kEventStreamEffects));
    emAddEvent(TRIGGER_EVENT_SOUND);
    emAddEvent(TRIGGER_EVENT_ACTIVATE_TRAIN);
    emProcessAllEvents();
    EXPECT_EQ(gSeen, "M7 M6 ") << "the two made inside wait";
    gSeen.clear();
    emProcessAllEvents();
    EXPECT_EQ(gSeen, "M7 M8 M8 ") << "the kept sound event first, then the two made last frame";
    gSeen.clear();
    emProcessAllEvents();
    EXPECT_EQ(gSeen, "M8 ") << "made by the kept event's second run";
    emProcessAllEvents();
    EXPECT_EQ(EventManagerStats.NumEvents, 0);
    EXPECT_EQ(CurrentEventQueue, &MasterEventQueue);
}

constexpr int kSection = 1207;

EventTriggerDesc Trigger(uint32_t id, float x, float radius)
{
    EventTriggerDesc t;
    t.eventID = id;
    t.position[0] = x;
    t.radius = radius;
    return t;
}

// Checks after each case that unloading left nothing registered. The chunks are locals of the test
// body, so they are gone before TearDown runs.
class TriggerPacks : public EventManager
{
  protected:
    void TearDown() override
    {
        EventManager::TearDown();
        EXPECT_EQ(GetEventTriggerPack(kSection), nullptr) << "the unload forgets the pack";
        EXPECT_TRUE(EventTriggerPackList.IsEmpty());
        EXPECT_TRUE(EmptyEventTriggerPackList.IsEmpty());
    }
};

TEST_F(TriggerPacks, APointStrictlyInsideASphereFiresAndOneOnItsSurfaceDoesNot)
{
    LoadedChunks chunk(EventTriggerPackChunk(OneLeafTriggerPack(
        kSection, {Trigger(TRIGGER_EVENT_SOUND, 0.0f, 2.0f), Trigger(TRIGGER_EVENT_ACTIVATE_TRAIN, 10.0f, 3.0f)})));
    EventTriggerPack *pack = GetEventTriggerPack(kSection);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->EndianSwapped, 1);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(pack->EventTree.Get()->NodeArray.Get()),
              reinterpret_cast<unsigned char *>(pack->EventTree.Get()) + 16);
    EXPECT_FALSE(EventTriggerPackList.IsEmpty());

    // The distance 2 equals the first radius, and the second sphere is 8 away with radius 3. When
    // nothing fires the result is null, not an empty list.
    bVector3 onSurface(2.0f, 0.0f, 0.0f);
    EXPECT_EQ(emTriggerEventsInSection(&onSurface, kSection), nullptr);
    bVector3 inBoth(8.0f, 0.0f, 0.0f); // 8 from the first (radius 2: out), 2 from the second
    emEvent **events = emTriggerEventsInSection(&inBoth, kSection);
    ASSERT_NE(events, nullptr);
    ASSERT_NE(events[0], nullptr);
    EXPECT_EQ(events[0]->ID, static_cast<uint32_t>(TRIGGER_EVENT_ACTIVATE_TRAIN));
    EXPECT_EQ(events[0]->pEventTrigger, pack->GetTrigger(1));
    EXPECT_EQ(events[1], nullptr);
    bVector3 outsideTree(500.0f, 0.0f, 0.0f);
    EXPECT_EQ(emTriggerEventsInSection(&outsideTree, kSection), nullptr);
    EXPECT_EQ(emTriggerEventsInSection(&inBoth, kSection + 1), nullptr) << "a section without a pack";
}

TEST_F(TriggerPacks, LeafIndicesOutsideThePackAndAnEmptyEventPoolFireNothing)
{
    EventTriggerPackDesc d = OneLeafTriggerPack(kSection, {Trigger(TRIGGER_EVENT_SOUND, 0.0f, 5.0f)});
    // A negative count marks a leaf, so -3 has three indices read: the valid one already in place,
    // then 7 and -2, which must be skipped.
    d.nodes[1].numChildren = -3;
    d.nodes[1].children[1] = 7;
    d.nodes[1].children[2] = -2;
    LoadedChunks chunk(EventTriggerPackChunk(d));
    bVector3 origin(0.0f, 0.0f, 0.0f);
    emEvent **events = emTriggerEventsInSection(&origin, kSection);
    ASSERT_NE(events, nullptr);
    EXPECT_NE(events[0], nullptr);
    EXPECT_EQ(events[1], nullptr) << "indices 7 and -2 name no trigger of a one-trigger pack";
    // Uses up the rest of the pool, so the trigger the point still meets has no event to take.
    while (emAddEvent(TRIGGER_EVENT_SOUND) != nullptr)
    {
    }
    EXPECT_EQ(emTriggerEventsInSection(&origin, kSection), nullptr) << "no event to make";
}

TEST_F(TriggerPacks, ASecondPackOfASectionLeavesTheFirstAndTakesNoRecord)
{
    const int records = TheVisibleSectionManager.GetNumAllocatedUserInfo();
    auto first = std::make_unique<LoadedChunks>(
        EventTriggerPackChunk(OneLeafTriggerPack(kSection, {Trigger(TRIGGER_EVENT_SOUND, 0.0f, 5.0f)})));
    EventTriggerPack *pack = GetEventTriggerPack(kSection);
    ASSERT_NE(pack, nullptr);
    {
        // This pack names a section already taken and is not registered. Its unload at the end of
        // the block must not go by the section number alone, or it would remove the first pack's
        // record.
        LoadedChunks second(
            EventTriggerPackChunk(OneLeafTriggerPack(kSection, {Trigger(TRIGGER_EVENT_START_SIREN, 0.0f, 5.0f)})));
        EXPECT_EQ(GetEventTriggerPack(kSection), pack);
    }
    EXPECT_EQ(GetEventTriggerPack(kSection), pack) << "the second's unload leaves the first's record";
    first.reset();
    EXPECT_EQ(TheVisibleSectionManager.GetNumAllocatedUserInfo(), records);
}

TEST_F(TriggerPacks, APackOfAnotherVersionIsIgnored)
{
    EventTriggerPackDesc d = OneLeafTriggerPack(kSection, {Trigger(TRIGGER_EVENT_SOUND, 0.0f, 5.0f)});
    // A version mismatch leaves neither a section record nor a list entry, so a query behaves as
    // if nothing had been loaded.
    d.version = 1;
    LoadedChunks chunk(EventTriggerPackChunk(d));
    EXPECT_EQ(GetEventTriggerPack(kSection), nullptr);
    EXPECT_TRUE(EventTriggerPackList.IsEmpty());
    bVector3 origin(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(emTriggerEventsInSection(&origin, kSection), nullptr);
}

TEST_F(TriggerPacks, CountsBeyondTheirChunksAreRefusedAndPacksWithoutPartsListedAsEmpty)
{
    struct Row
    {
        const char *name;
        // -1 leaves the count to the writer, as the sound row shows; 3 and 2 claim more than the
        // chunks hold.
        int totalNodes, numTriggers;
        bool negativeCount, withTree, withTriggers;
        // A loaded pack can be found by its section. It is full with both tree and triggers;
        // lacking one, it goes into the empty list, and a refused pack into neither.
        bool loaded, full;
        bool staleLinks = false; // marked as already swapped, with links left in the file
    };
    for (const Row &r : {Row{"sound", -1, -1, false, true, true, true, true},
                         Row{"too many nodes", 3, -1, false, true, true, false, false},
                         Row{"too many triggers", -1, 2, false, true, true, false, false},
                         Row{"negative trigger count", -1, -1, true, true, true, false, false},
                         Row{"no tree", -1, -1, false, false, true, true, false},
                         Row{"no triggers chunk", -1, 0, false, true, false, true, false},
                         Row{"refused with stale links", -1, -1, true, true, true, false, false, true}})
    {
        EventTriggerPackDesc d = OneLeafTriggerPack(kSection, {Trigger(TRIGGER_EVENT_SOUND, 0.0f, 5.0f)});
        d.totalNodes = r.totalNodes;
        d.numTriggers = r.numTriggers;
        d.withTree = r.withTree;
        d.withTriggers = r.withTriggers;
        std::vector<uint8_t> bytes = EventTriggerPackChunk(d);
        // With -1 taken for the writer's own count, a negative one has to be patched into the
        // finished bytes.
        if (r.negativeCount)
        {
            // The count word: two chunk headers, then the pack's fifth word.
            const int32_t negative = -5;
            memcpy(&bytes[16 + 16], &negative, sizeof(negative));
        }
        if (r.staleLinks)
        {
            // The links are the pack's first two words and the swapped mark its seventh, at byte
            // 24. This row also has the negative count, so the pack is refused while its links
            // hold values that must not be followed.
            const uint32_t links[2] = {0xFFFFFFFEu, 0x10u}, swapped = 1;
            memcpy(&bytes[16], links, sizeof(links));
            memcpy(&bytes[16 + 24], &swapped, sizeof(swapped));
        }
        {
            LoadedChunks chunk(bytes);
            EXPECT_EQ(GetEventTriggerPack(kSection) != nullptr, r.loaded) << r.name;
            EXPECT_EQ(!EventTriggerPackList.IsEmpty(), r.full) << r.name;
            EXPECT_EQ(!EmptyEventTriggerPackList.IsEmpty(), r.loaded && !r.full) << r.name;
        }
        // Holds for refused packs as well: the block above has unloaded the chunk by now.
        EXPECT_EQ(GetEventTriggerPack(kSection), nullptr) << r.name;
    }
}
} // namespace
