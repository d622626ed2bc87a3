#include "physics/smackable_trigger.h"

#include "events/event_catalogue.h"
#include "main/event.h"
#include "main/event_queue.h"
#include "world/wtrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
HMODEL__ *Handle(uintptr_t value)
{
    return reinterpret_cast<HMODEL__ *>(value);
}

// Standing at (3, 4, 5), turned a quarter about y.
UMath::Matrix4 Turned()
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v0 = {0, 0, -1, 0};
    m.v2 = {1, 0, 0, 0};
    m.v3 = {3, 4, 5, 1};
    return m;
}

// Leaning 30 degrees about x.
UMath::Matrix4 Tilted()
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    m.v1 = {0, c, s, 0};
    m.v2 = {0, -s, c, 0};
    m.v3 = {1, 2, 3, 1};
    return m;
}

uint32_t Word(const unsigned char *block, unsigned int offset)
{
    uint32_t v;
    std::memcpy(&v, block + offset, 4);
    return v;
}

const ESpawnSmackable::StaticData &DataOf(const SmackableTrigger &t)
{
    return *reinterpret_cast<const ESpawnSmackable::StaticData *>(t.GetEventBlock() + 32);
}

void ExpectMatrixNear(const UMath::Matrix4 &a, const UMath::Matrix4 &b)
{
    const float *pa = &a.v0.x, *pb = &b.v0.x;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(pa[i], pb[i], 1e-5f) << i;
}
} // namespace

TEST(SmackableTrigger, EventBlockHoldsOneSpawnEvent)
{
    SmackableTrigger trigger(Handle(77), true, Turned(), {1, 2, 3}, kTriggerFlag_Silencable);
    const unsigned char *block = trigger.GetEventBlock();
    EXPECT_EQ(Word(block, 0), 1u);
    for (unsigned int off = 4; off < 16; off += 4)
        EXPECT_EQ(Word(block, off), 0u) << off;
    EXPECT_EQ(Word(block, 16), 0xEB626F77u);
    EXPECT_EQ(Word(block, 20), 56u);
    EXPECT_EQ(Word(block, 24), 16u);
    EXPECT_EQ(Word(block, 28), 0u);
    EXPECT_EQ(Word(block, 32), 0xEB626F77u);
    const ESpawnSmackable::StaticData &d = DataOf(trigger);
    EXPECT_EQ(d.fScenery, 77u);
    EXPECT_EQ(d.fVirginSpawn, 1u);
    EXPECT_EQ(d.fPosition.x, 3.0f);
    EXPECT_EQ(d.fPosition.y, 4.0f);
    EXPECT_EQ(d.fPosition.z, 5.0f);

    const WTrigger *w = trigger.GetTrigger();
    EXPECT_EQ(w->Flags(), 0x40143u | kTriggerFlag_Silencable);
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(w->fEvents), block);
    EXPECT_TRUE(trigger.IsEnabled());
    trigger.Disable();
    EXPECT_FALSE(trigger.IsEnabled());
    trigger.Enable();
    EXPECT_TRUE(trigger.IsEnabled());
}

TEST(SmackableTrigger, ObjectMatrixComesBackFromTheEventData)
{
    for (const UMath::Matrix4 &m : {Turned(), Tilted(), UMath::Matrix4::kIdentity})
    {
        SmackableTrigger trigger(Handle(5), false, m, {1, 1, 1}, 0);
        UMath::Matrix4 back;
        trigger.GetObjectMatrix(back);
        ExpectMatrixNear(back, m);
    }
}

TEST(SmackableTrigger, OnlyNonVirginTriggersFollowTheTilt)
{
    SmackableTrigger virgin(Handle(1), true, Tilted(), {1, 1, 1}, 0);
    EXPECT_EQ(virgin.GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    SmackableTrigger moved(Handle(2), false, Tilted(), {1, 1, 1}, 0);
    EXPECT_NE(moved.GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    EXPECT_EQ(DataOf(moved).fVirginSpawn, 0u);

    // Moving back upright clears it; the data follows the move.
    moved.Move(Turned(), {2, 2, 2}, true);
    EXPECT_EQ(moved.GetTrigger()->Flags() & kTriggerFlag_NonUpYVec, 0u);
    EXPECT_EQ(DataOf(moved).fVirginSpawn, 1u);
    EXPECT_EQ(DataOf(moved).fPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(moved.GetTrigger()->HalfDims().x, 2.0f);
    UMath::Matrix4 back;
    moved.GetObjectMatrix(back);
    ExpectMatrixNear(back, Turned());
}

TEST(SmackableTrigger, FireQueuesTheSpawnOnceAndDisables)
{
    EventManager::Init();
    SmackableTrigger trigger(Handle(9), true, Turned(), {1, 1, 1}, 0);
    trigger.Fire();
    ASSERT_TRUE(EventManager::EventsQueued());
    const ESpawnSmackable *event = reinterpret_cast<const ESpawnSmackable *>(EventManager::gDeletionPoint);
    EXPECT_STREQ(event->GetEventName(), "ESpawnSmackable");
    EXPECT_EQ(event->fScenery, 9u);
    EXPECT_FALSE(trigger.IsEnabled()); // one-shot
    EventManager::RunEvents();
    EXPECT_FALSE(EventManager::EventsQueued());
    EventManager::Reset();
}
