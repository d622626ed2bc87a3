/*
 * Checks the queue that places events one after another in a single buffer and later destroys them
 * in that order. An event does its work in its destructor, so creating one with new queues it and
 * RunEvents runs it; the tests never delete one. The test events log to gRan, which shows what ran
 * and in which order. Once the queue is empty, the creation and deletion points return to the
 * start of the buffer. The last tests build compiled event lists, whose ids are looked up among
 * the registered events.
 */
#include "main/event_queue.h"

#include "events/event_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace event_queue_test
{
// Filled by the destructors of the test events and shared by all tests, so SetUp clears it.
std::vector<std::string> gRan;

// Logs its name when the drain destroys it.
class ETestLogged : public Event
{
  public:
    // The record a list entry points at: the base part holds the event id, and the name follows
    // it.
    struct StaticData : Event::StaticData
    {
        char fName[12];
    };
    static constexpr unsigned int kID = 0x5C4EE001;

    // The class passes its own size to the base, which rounds it up to 16; the drain needs that
    // size to find the next event.
    explicit ETestLogged(const char *name) : Event(sizeof(ETestLogged))
    {
        // Copies at most 11 characters. The array starts zeroed, so a longer name is cut but still
        // terminated.
        std::memcpy(fName, name, std::min(std::strlen(name), sizeof(fName) - 1));
    }
    ~ETestLogged() override { gRan.push_back(fName); }
    const char *GetEventName() const override { return "ETestLogged"; }

    char fName[12] = {};
};

Event *ETestLogged_MakeEvent_Callback(const void *data)
{
    // The new event is already queued when this returns, so the pointer carries no duty to delete
    // it.
    return new ETestLogged(static_cast<const ETestLogged::StaticData *>(data)->fName);
}
// Registers at program start, through the constructor of a global object, so the id is known
// before a test fires a list.
RegisterEvent gRegisterETestLogged(ETestLogged::kID, ETestLogged_MakeEvent_Callback, nullptr, nullptr);

// Creates two more events when it runs.
class ETestSpawner : public Event
{
  public:
    ETestSpawner() : Event(sizeof(ETestSpawner)) {}
    ~ETestSpawner() override
    {
        gRan.push_back("spawner");
        new ETestLogged("child1");
        new ETestLogged("child2");
        // A drain asked for from inside an event leaves the work to the running drain.
        EventManager::RunEvents();
        // Still this event, which shows that the nested RunEvents call left the running drain
        // alone.
        mSawCurrent = EventManager::fgCurrentEvent == this;
    }
    const char *GetEventName() const override { return "ETestSpawner"; }
    // Static, because the event is gone by the time the test reads the result.
    static bool mSawCurrent;
};
bool ETestSpawner::mSawCurrent = false;

// Keeps a copy of a text behind itself.
class ETestText : public Event
{
  public:
    // The copy goes directly behind this event and enlarges its fEventSize, so no other event may
    // be created between the two steps.
    explicit ETestText(const char *text) : Event(sizeof(ETestText)) { fText = EventManager::EmbedField(this, text); }
    // A null text is logged as a word, since a std::string cannot be made from a null pointer.
    ~ETestText() override { gRan.push_back(fText ? fText : "(null)"); }
    const char *GetEventName() const override { return "ETestText"; }

    const char *fText;
};

// Size only: 16 bytes of base, then its own bytes.
template <int N>
class ETestSized : public Event
{
  public:
    ETestSized() : Event(sizeof(ETestSized)) {}
    const char *GetEventName() const override { return "ETestSized"; }
    unsigned char fBytes[N] = {};
};

class EventQueueTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        EventManager::Init();
        gRan.clear();
    }
    // Runs whatever a test left queued, so the next one starts with an empty buffer and can count
    // used bytes from 0. Names logged here are cleared by the next SetUp.
    void TearDown() override { EventManager::RunEvents(); }

    static long Used() { return EventManager::gCreationPoint - EventManager::gMemoryBuffer; }
};

TEST_F(EventQueueTest, BufferComesFromTheVirtualMemoryPoolAligned)
{
    ASSERT_NE(EventManager::gMemoryBuffer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(EventManager::gMemoryBuffer) % 16, 0u);
    unsigned char *buffer = EventManager::gMemoryBuffer;
    EventManager::Init();
    EXPECT_EQ(EventManager::gMemoryBuffer, buffer) << "taken once";
}

TEST_F(EventQueueTest, SizesRoundUpTo16)
{
    EXPECT_EQ(Event::RoundedSize(12), 16u);
    EXPECT_EQ(Event::RoundedSize(16), 16u);
    EXPECT_EQ(Event::RoundedSize(17), 32u);
    // The base takes 12 bytes and its alignment padding; 4 bytes of members fit a 16-byte event.
    static_assert(sizeof(ETestSized<4>) == 16);
    new ETestSized<4>;
    EXPECT_EQ(Used(), 16);
    new ETestSized<5>; // 17 bytes of class, 24 with alignment: 32 in the buffer
    EXPECT_EQ(Used(), 48);
    Event *e = new ETestSized<16>;
    EXPECT_EQ(e->fEventSize, 32u);
    EXPECT_EQ(Used(), 80);
    // The embedded text with its zero takes one more 16-byte unit; a 20-character one two.
    ETestText *t5 = new ETestText("abcde");
    EXPECT_EQ(t5->fEventSize, Event::RoundedSize(sizeof(ETestText)) + 16);
    EXPECT_STREQ(t5->fText, "abcde");
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(t5->fText),
              reinterpret_cast<unsigned char *>(t5) + Event::RoundedSize(sizeof(ETestText)));
    ETestText *t20 = new ETestText("abcdefghijklmnopqrst");
    EXPECT_EQ(t20->fEventSize, Event::RoundedSize(sizeof(ETestText)) + 32);
    // A null text embeds nothing: fText stays null and the event keeps its plain rounded size.
    ETestText *none = new ETestText(nullptr);
    EXPECT_EQ(none->fText, nullptr);
    EXPECT_EQ(none->fEventSize, Event::RoundedSize(sizeof(ETestText)));
    EXPECT_EQ(Used(), 80 + t5->fEventSize + t20->fEventSize + none->fEventSize);
    EventManager::RunEvents();
    // The drain steps over the copies together with their owners.
    EXPECT_EQ(gRan, (std::vector<std::string>{"abcde", "abcdefghijklmnopqrst", "(null)"}));
}

TEST_F(EventQueueTest, EventsCreatedWhileDrainingRunInTheSameDrainThenRewind)
{
    new ETestLogged("first");
    new ETestSpawner;
    new ETestLogged("last");
    EXPECT_TRUE(gRan.empty()) << "nothing runs before the drain";
    EXPECT_TRUE(EventManager::EventsQueued());
    EventManager::RunEvents();
    // The children are added at the end of the queue while the spawner runs, so they come after
    // "last", which was already waiting.
    EXPECT_EQ(gRan, (std::vector<std::string>{"first", "spawner", "last", "child1", "child2"}));
    EXPECT_TRUE(ETestSpawner::mSawCurrent);
    EXPECT_FALSE(EventManager::EventsQueued());
    EXPECT_EQ(EventManager::gCreationPoint, EventManager::gMemoryBuffer);
    EXPECT_EQ(EventManager::gDeletionPoint, EventManager::gMemoryBuffer);
    EXPECT_EQ(EventManager::fgCurrentEvent, nullptr);
    // The next event starts at the buffer's start again.
    Event *e = new ETestLogged("again");
    EXPECT_EQ(reinterpret_cast<unsigned char *>(e), EventManager::gMemoryBuffer);
}

TEST_F(EventQueueTest, FillingToTheEndExactlyFits)
{
    // Each ETestSized<16> takes 32 bytes, so this many end exactly at the end of the buffer. The
    // check for room must allow that.
    const int count = EventManager::kBufferSize / 32;
    for (int i = 0; i < count; ++i)
        new ETestSized<16>;
    EXPECT_EQ(Used(), EventManager::kBufferSize);
    EventManager::RunEvents();
    EXPECT_EQ(Used(), 0);
}

using EventQueueDeathTest = EventQueueTest;

TEST_F(EventQueueDeathTest, EventPastTheEndStopsWithAMessage)
{
    // The block runs in a child process, so the overflow ends that process and this one keeps its
    // empty buffer.
    EXPECT_DEATH(
        {
            for (int i = 0; i < EventManager::kBufferSize / 32 + 1; ++i)
                new ETestSized<16>;
        },
        "event buffer full");
}

TEST_F(EventQueueDeathTest, CopyPastTheEndStopsWithAMessage)
{
    // One event fewer leaves 32 bytes, enough for the ETestText object. It is the copy of its text
    // that no longer fits, so EmbedField must check for room too.
    EXPECT_DEATH(
        {
            for (int i = 0; i < EventManager::kBufferSize / 32 - 1; ++i)
                new ETestSized<16>;
            new ETestText("a text longer than the sixteen bytes left after it");
        },
        "event buffer full");
}

// A compiled event list: entries, then the records they point at.
struct CompiledList
{
    BRISQ::EventList header;
    BRISQ::EventStaticData entries[4];
    ETestLogged::StaticData records[4];
};

// Returning the list by value is fine because it holds no addresses, just distances inside itself.
CompiledList MakeList(const unsigned int (&ids)[4], const char *const (&names)[4])
{
    CompiledList list{};
    list.header.fNumEvents = 4;
    for (int i = 0; i < 4; ++i)
    {
        list.entries[i].fEventID = ids[i];
        list.entries[i].fEventSize = sizeof(ETestLogged::StaticData);
        // The offset counts from the entry itself, not from the start of the list, so each entry
        // has to work out its own.
        list.entries[i].fDataOffset = static_cast<uint32_t>(reinterpret_cast<unsigned char *>(&list.records[i]) -
                                                            reinterpret_cast<unsigned char *>(&list.entries[i]));
        list.records[i].fEventID = ids[i];
        // Copies one byte less than the field holds; the list starts zeroed, so the name stays
        // terminated.
        std::strncpy(list.records[i].fName, names[i], sizeof(list.records[i].fName) - 1);
    }
    return list;
}

constexpr unsigned int kUnknown = 0x5C4EE0FF;

TEST_F(EventQueueTest, FireEventListCreatesKnownEventsInOrder)
{
    CompiledList list =
        MakeList({ETestLogged::kID, kUnknown, ETestLogged::kID, ETestLogged::kID}, {"a", "b", "c", "d"});
    // Creates the events without running them. The unknown id of "b" is skipped and does not stop
    // "c" and "d".
    EventManager::FireEventList(&list.header, false);
    EXPECT_TRUE(gRan.empty());
    EventManager::RunEvents();
    EXPECT_EQ(gRan, (std::vector<std::string>{"a", "c", "d"}));

    gRan.clear();
    // The index counts from 0, so 2 is "c". The indices 4 and 0xFFFFFFFF must be refused before an
    // entry is read.
    EventManager::FireOneEvent(&list.header, 2, true);
    EventManager::FireOneEvent(&list.header, 1, false); // unknown id
    EventManager::FireOneEvent(&list.header, 4, false); // one past the end
    EventManager::FireOneEvent(&list.header, 0xFFFFFFFFu, false);
    EventManager::RunEvents();
    EXPECT_EQ(gRan, (std::vector<std::string>{"c"}));
}

TEST_F(EventQueueTest, ListHasEventFindsTheFirstEntry)
{
    // The id occurs at entries 1 and 2, so the search must stop at the first match.
    CompiledList list = MakeList({kUnknown, ETestLogged::kID, ETestLogged::kID, kUnknown}, {"a", "b", "c", "d"});
    const BRISQ::EventStaticData *found = nullptr;
    EXPECT_TRUE(EventManager::ListHasEvent(&list.header, ETestLogged::kID, &found));
    EXPECT_EQ(found, &list.entries[1]);
    // The result pointer may be null when just the answer matters. The id is found although it has
    // no registered event, because the search compares list entries alone.
    EXPECT_TRUE(EventManager::ListHasEvent(&list.header, kUnknown, nullptr));
    found = nullptr;
    EXPECT_FALSE(EventManager::ListHasEvent(&list.header, 0x12345678, &found));
    EXPECT_EQ(found, nullptr);
    // The entries are still in memory, but with a count of 0 none of them may be looked at.
    list.header.fNumEvents = 0;
    EXPECT_FALSE(EventManager::ListHasEvent(&list.header, kUnknown, nullptr));
}
} // namespace event_queue_test
