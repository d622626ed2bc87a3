/*
 * Drives the trigger-side events through the real event queue and checks what they leave behind.
 * MemList lays out event lists in memory, and a registered note event writes each firing and its
 * context into gNoted, which the tests compare with the expected tags. Events made with a bare new
 * take effect when RunEvents drains the queue, so expectations follow a drain; FireEventList
 * instead goes through a list on the spot. The fixture resets the generator, the notes and the
 * global event context around each test, because all three are shared.
 */
#include "events/trigger_events.h"

#include "base/message_system.h"
#include "events/event_catalogue.h"
#include "events/event_dynamic_data.h"
#include "events/event_registry.h"
#include "hud/ihud.h"
#include "hud/imenu_zone_trigger.h"
#include "main/event_queue.h"
#include "sim/sim_fakes.h"
#include "world/wcollision.h"
#include "world/wtrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A test event that notes its tag (its first static word) and the context it saw.
constexpr unsigned int kNote = 0x7A16E0A1;
struct Noted
{
    uint32_t tag;
    unsigned int hSimable;
    const WTrigger *trigger;
};
std::vector<Noted> gNoted;
// Notes at the moment the list is fired, not at the drain: it creates no event and returns null,
// so the order of gNoted is the order in which the records are reached. Word 0 is the record's id
// and word 1 the tag.
Event *MakeNote(const void *data)
{
    const auto *words = static_cast<const uint32_t *>(data);
    gNoted.push_back({words[1], gEventDynamicData.fhSimable, gEventDynamicData.fTrigger});
    return nullptr;
}
RegisterEvent gRegisterNote(kNote, MakeNote, nullptr, nullptr);

// A compiled list in game memory: each record is an id and its words, data 16-aligned behind the
// records. Kept alive by the test.
class MemList
{
  public:
    MemList &Add(std::vector<uint32_t> record)
    {
        mRecords.push_back(std::move(record));
        return *this;
    }
    MemList &Note(uint32_t tag) { return Add({kNote, tag}); }
    // Lays out four header words with the count first, then four words per record (id, byte size,
    // byte offset of the data counted from that entry), then the data padded to a multiple of four
    // words. Two notes give data at words 12 and 16 of 20, so both entries hold the offset 32. A
    // second Build replaces the block, and pointers to the earlier list then dangle.
    const BRISQ::EventList *Build()
    {
        size_t words = 4 + 4 * mRecords.size();
        std::vector<size_t> at;
        for (const auto &r : mRecords)
        {
            at.push_back(words);
            words += (r.size() + 3) & ~size_t(3);
        }
        mWords.reset(new uint32_t[words]());
        mWords[0] = static_cast<uint32_t>(mRecords.size());
        for (size_t i = 0; i < mRecords.size(); ++i)
        {
            uint32_t *entry = &mWords[4 + 4 * i];
            entry[0] = mRecords[i][0];
            entry[1] = static_cast<uint32_t>(4 * mRecords[i].size());
            entry[2] = static_cast<uint32_t>(4 * (at[i] - (4 + 4 * i)));
            std::copy(mRecords[i].begin(), mRecords[i].end(), &mWords[at[i]]);
        }
        return reinterpret_cast<const BRISQ::EventList *>(mWords.get());
    }
    static uint32_t Address(const void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

  private:
    std::vector<std::vector<uint32_t>> mRecords;
    std::unique_ptr<uint32_t[]> mWords;
};

class TriggerEvents : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        RRandom::Reset();
        gNoted.clear();
        gEventDynamicData = EventDynamicData{};
    }
    void TearDown() override
    {
        // Drained before the clearing below, since events still queued may add notes or read the
        // context.
        EventManager::RunEvents();
        RRandom::Reset();
        gNoted.clear();
        gEventDynamicData = EventDynamicData{};
    }

    std::vector<uint32_t> Tags() const
    {
        std::vector<uint32_t> tags;
        for (const Noted &n : gNoted)
            tags.push_back(n.tag);
        return tags;
    }

    // A world trigger whose list notes tag.
    struct NoteTrigger
    {
        explicit NoteTrigger(uint32_t tag)
        {
            list.Note(tag);
            trigger.reset(new WTrigger(UMath::Matrix4::kIdentity, {1, 1, 1},
                                       const_cast<BRISQ::EventList *>(list.Build()),
                                       kTriggerFlag_Enabled | kTriggerFlag_UnManaged));
        }
        BRISQ::Trigger *Record() const { return reinterpret_cast<BRISQ::Trigger *>(trigger.get()); }
        // Declared before the trigger so that it is destroyed after it: the trigger was given a
        // pointer into this list's memory.
        MemList list;
        std::unique_ptr<WTrigger> trigger;
    };
};

class Body : public UTL::COM::Object, public simtest::FakeISimable, public simtest::FakeIRigidBody
{
  public:
    explicit Body(bool rigid) : UTL::COM::Object(2), FakeISimable(this), FakeIRigidBody(this), mRigid(rigid) {}
    // Null for a body built with rigid false, although the object implements the interface, so one
    // class serves both cases of the speed test.
    IRigidBody *GetRigidBody() override { return mRigid ? this : nullptr; }
    const IRigidBody *GetRigidBody() const override { return mRigid ? this : nullptr; }
    const UMath::Vector3 &GetLinearVelocity() const override { return mVel; }
    using simtest::FakeISimable::GetLinearVelocity; // the simable's own, into a vector
    unsigned int Handle() const { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())); }
    bool mRigid;
    UMath::Vector3 mVel{};
};
} // namespace

TEST_F(TriggerEvents, GeneratorKeepsItsFirstDrawAndThenVaries)
{
    // 0x74AF is 29871, which is 45.58 percent of 65536; the random trigger test relies on this
    // same first draw.
    EXPECT_EQ(RRandom::Draw(), 0x74AFu);
    std::vector<unsigned int> later;
    for (int i = 0; i < 8; ++i)
        later.push_back(RRandom::Draw());
    bool varies = false;
    for (unsigned int r : later)
    {
        EXPECT_LE(r, 0xFFFFu);
        varies = varies || r != later[0];
    }
    EXPECT_TRUE(varies);
}

TEST_F(TriggerEvents, FireEventListAtOnceOrAtTheNextDrain)
{
    MemList inner;
    inner.Note(3);
    const BRISQ::EventList *innerList = inner.Build();
    for (uint32_t delayed : {0u, 1u})
    {
        gNoted.clear();
        MemList outer;
        // The second record carries its id, the inner list's address, the delay flag and a zero.
        // With the flag at 0 the inner list fires between the outer notes, giving 1, 3, 2; with 1
        // it waits in the queue and gives 1, 2 and then 3.
        outer.Note(1).Add({EFireEventList::kEventID, MemList::Address(innerList), delayed, 0}).Note(2);
        gEventDynamicData.fhSimable = 77;
        EventManager::FireEventList(outer.Build(), false);
        if (delayed == 0)
        {
            EXPECT_EQ(Tags(), (std::vector<uint32_t>{1, 3, 2}));
            EXPECT_EQ(gNoted[1].hSimable, 77u); // the firer's context
        }
        else
        {
            EXPECT_EQ(Tags(), (std::vector<uint32_t>{1, 2}));
            EventManager::RunEvents();
            ASSERT_EQ(Tags(), (std::vector<uint32_t>{1, 2, 3}));
            EXPECT_EQ(gNoted[2].hSimable, 0u); // a cleared context
        }
        EventManager::RunEvents();
    }
    // No list: nothing.
    new EFireEventList(nullptr, 1, 0);
    EventManager::RunEvents();
}

TEST_F(TriggerEvents, ListThatFiresItselfStopsBeforeTheBufferFills)
{
    // The list goes on after its own firing, too: each level of the chain then fires the rest of
    // its list as the deeper levels return.
    for (bool fireFirst : {false, true})
        for (uint32_t delayed : {1u, 0u})
        {
            gNoted.clear();
            MemList self;
            if (!fireFirst)
                self.Note(1);
            self.Add({EFireEventList::kEventID, 0, delayed, 0});
            if (fireFirst)
                self.Note(1).Note(2).Note(3);
            const BRISQ::EventList *list = self.Build();
            // The record names its own list, as a resolved reference to the list's own tag would.
            auto *words = const_cast<uint32_t *>(
                reinterpret_cast<const uint32_t *>(list->GetEntry(fireFirst ? 0 : 1)->GetData()));
            // Patched after Build, because the list's address does not exist until the block is
            // allocated. Word 0 of the data is the id, word 1 the list to fire.
            words[1] = MemList::Address(list);
            EventManager::FireEventList(list, false);
            EventManager::RunEvents();
            // The list dies at the end of this round, so nothing that points to it may remain
            // queued.
            EXPECT_FALSE(EventManager::EventsQueued());
            // Fired again and again until half the buffer is taken, then dropped. Fired at once
            // before its notes, the chain goes deep first and only the outermost notes fit.
            EXPECT_GT(gNoted.size(), fireFirst && delayed == 0 ? 2u : 16u) << fireFirst << delayed;
            EXPECT_LT(gNoted.size(), static_cast<size_t>(EventManager::kBufferSize / 16)) << fireFirst << delayed;
        }
    // The rewound buffer takes lists again, one firing another included.
    MemList inner;
    inner.Note(3);
    const BRISQ::EventList *innerList = inner.Build();
    MemList outer;
    outer.Add({EFireEventList::kEventID, MemList::Address(innerList), 1, 0});
    gNoted.clear();
    EventManager::FireEventList(outer.Build(), false);
    EventManager::RunEvents();
    EXPECT_EQ(Tags(), (std::vector<uint32_t>{3}));
}

TEST_F(TriggerEvents, RandomEventListPicksOneRecord)
{
    MemList list;
    list.Note(0).Note(1).Note(2).Note(3);
    const BRISQ::EventList *built = list.Build();
    gEventDynamicData.fhSimable = 5;
    std::vector<uint32_t> picks;
    for (int i = 0; i < 12; ++i)
    {
        gNoted.clear();
        new ERandomEventList(built);
        EventManager::RunEvents();
        ASSERT_EQ(gNoted.size(), 1u);
        EXPECT_EQ(gNoted[0].hSimable, 0u);
        picks.push_back(gNoted[0].tag);
    }
    // The first draw after a reset is 0x74AF; scaled to four records it is 29871 * 4 / 65536 =
    // 1.82, so record 1. A remainder by 4 would give 3.
    EXPECT_EQ(picks[0], 1u);
    bool varies = false;
    for (size_t i = 2; i < picks.size(); ++i)
        varies = varies || picks[i] != picks[1];
    EXPECT_TRUE(varies);

    // An empty list draws nothing.
    MemList empty;
    RRandom::Reset();
    gNoted.clear();
    new ERandomEventList(empty.Build());
    EventManager::RunEvents();
    EXPECT_TRUE(gNoted.empty());
    EXPECT_EQ(RRandom::fastRandom, RRandom::kInitialState);
}

TEST_F(TriggerEvents, RandomTriggerByRunningChances)
{
    NoteTrigger t1(1), t2(2), t3(3), t4(4);
    struct Row
    {
        const char *name;
        uint32_t state;
        float chances[4];
        std::vector<uint32_t> fired;
    };
    // The draw becomes a percentage x, and the first trigger whose running sum of chances reaches
    // x fires. For x = 45.58 the sums 25, 50, 75, 100 select the second, while 10, 20, 30, 40 stay
    // below it. In the tie row x is 50 and the sums are 0, 0, 50, 100, so the third fires.
    const Row rows[] = {
        {"first draw, 45.58 in the second quarter", RRandom::kInitialState, {25, 25, 25, 25}, {2}},
        {"x of 0 with chances 0: the first (0 <= 0)", 0, {0, 0, 0, 0}, {1}},
        {"x above 0 with chances 0: none", 0x100, {0, 0, 0, 0}, {}},
        {"past the sum: none", RRandom::kInitialState, {10, 10, 10, 10}, {}},
        {"tie goes to the earlier", 0x00800000u, {0, 0, 50, 50}, {3}},
    };
    for (const Row &row : rows)
    {
        gNoted.clear();
        RRandom::fastRandom = row.state;
        new EFireRandomTrigger(t1.Record(), row.chances[0], t2.Record(), row.chances[1], t3.Record(), row.chances[2],
                               t4.Record(), row.chances[3], 9);
        EventManager::RunEvents();
        EXPECT_EQ(Tags(), row.fired) << row.name;
        if (!gNoted.empty())
        {
            EXPECT_EQ(gNoted[0].hSimable, 9u) << row.name;
        }
    }
}

TEST_F(TriggerEvents, SpeedConditionIsStrictInBothModes)
{
    NoteTrigger t(1);
    Body rigid(true), bodiless(false);
    struct Row
    {
        float speed;
        int below;
        bool fires;
    };
    // With the mode at 1 the trigger fires below 20, with 0 above it; a speed of exactly 20 fires
    // in neither.
    for (const Row &row : {Row{20, 1, false}, Row{20, 0, false}, Row{19.5f, 1, true}, Row{19.5f, 0, false},
                           Row{20.5f, 0, true}, Row{20.5f, 1, false}})
    {
        gNoted.clear();
        // The factors 0.6 and 0.8 keep the length equal to the row's speed: 20 gives (0, 12, 16).
        // Splitting it over two axes shows that the whole length counts, not one component.
        rigid.mVel = {0, row.speed * 0.6f, row.speed * 0.8f};
        new EFireTriggerSpeedCondition(t.Record(), 20.0f, row.below, rigid.Handle());
        EventManager::RunEvents();
        EXPECT_EQ(gNoted.size(), row.fires ? 1u : 0u) << row.speed << " below " << row.below;
    }
    // No rigid body, no handle, an unknown handle, no trigger: nothing.
    gNoted.clear();
    new EFireTriggerSpeedCondition(t.Record(), 20.0f, 1, bodiless.Handle());
    new EFireTriggerSpeedCondition(t.Record(), 20.0f, 1, 0);
    new EFireTriggerSpeedCondition(t.Record(), 20.0f, 1, 0x7FFFF);
    new EFireTriggerSpeedCondition(nullptr, 20.0f, 1, rigid.Handle());
    EventManager::RunEvents();
    EXPECT_TRUE(gNoted.empty());
}

TEST_F(TriggerEvents, SwitchesTouchOnlyTheirBit)
{
    NoteTrigger t(1);
    t.trigger->SetType(kTriggerType_Standard);
    t.trigger->SetShape(kTriggerShape_Cylinder);
    t.trigger->SetFlags(0x4810D);
    // Read after type, shape and flags are set, so the comparisons below cover all of them in the
    // one word. 0x4810D has bit 0 set, which gives the disabling something to clear.
    const uint32_t word = t.trigger->fTypeShapeFlags;
    new EDisableTrigger(t.Record());
    EventManager::RunEvents();
    EXPECT_EQ(t.trigger->fTypeShapeFlags, word & ~1u);
    new EEnableTrigger(t.Record());
    new EDisableTrigger(nullptr);
    EventManager::RunEvents();
    EXPECT_EQ(t.trigger->fTypeShapeFlags, word);

    WCollisionObject object{};
    object.fFlags = 0x21;
    object.fRenderInstanceInd = 0xBEEF;
    auto *record = reinterpret_cast<BRISQ::CollisionObject *>(&object);
    // The first argument 2 clears bit 0x20 and 0 sets it, so fFlags goes from 0x21 to 0x01 and
    // back. Bit 0x01 and the object's other field must survive.
    new EEnableCollisionElement(2, record);
    EventManager::RunEvents();
    EXPECT_EQ(object.fFlags, 0x01);
    new EEnableCollisionElement(0, record);
    new EEnableCollisionElement(0, nullptr);
    EventManager::RunEvents();
    EXPECT_EQ(object.fFlags, 0x21);
    EXPECT_EQ(object.fRenderInstanceInd, 0xBEEF);
}

namespace
{
class Zone : public IMenuZoneTrigger
{
  public:
    // Logs only whether a race came along and does not dereference it, since the test passes a
    // pointer that is not a race.
    void EnterTrigger(GRuntimeInstance *race) override { log.push_back(race != nullptr ? "enter race" : "enter"); }
    void ExitTrigger() override { log.push_back("exit"); }
    std::vector<std::string> log;
};
class Hud : public IHud
{
  public:
    void JoyEnable() override {}
    IMenuZoneTrigger *GetMenuZoneTrigger() override { return zone; }
    IMenuZoneTrigger *zone = nullptr;
};
class LocalPlayer : public UTL::COM::Object, public simtest::FakeIPlayer
{
  public:
    // Joining PLAYER_LOCAL is what lets the events find this player, so constructing one is enough
    // to end the no-player case.
    LocalPlayer() : UTL::COM::Object(1), FakeIPlayer(this) { AddToList(PLAYER_LOCAL); }
    IHud *GetHud() const override { return hud; }
    IHud *hud = nullptr;
};
} // namespace

TEST_F(TriggerEvents, EngageTriggersReachTheLocalHud)
{
    // No local player: nothing.
    new EEnterEngagableTrigger(nullptr);
    EventManager::RunEvents();

    // Declared in this order so that the player is destroyed first, while the HUD and zone it
    // leads to still exist.
    Zone zone;
    Hud hud;
    LocalPlayer player;
    new EEnterEngagableTrigger(nullptr); // no HUD
    EventManager::RunEvents();
    player.hud = &hud;
    new EExitEngagableTrigger(nullptr); // a HUD without the offer
    EventManager::RunEvents();
    hud.zone = &zone;
    auto *race = reinterpret_cast<GRuntimeInstance *>(&zone); // only passed on, never read
    new EEnterEngagableTrigger(race);
    new EExitEngagableTrigger(race);
    EventManager::RunEvents();
    EXPECT_EQ(zone.log, (std::vector<std::string>{"enter race", "exit"}));
}
