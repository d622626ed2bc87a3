/*
 * Drives Sim::Effect against a ConnectionLog that records every connection and one-shot packet the
 * effect causes. Set opens a connection, and the test then plays the serving side by calling
 * Service on it to see what the effect answers. Counts of connections and closes tell a move from
 * a restart. The log deletes its connections when it goes, so each effect has to be stopped or
 * destroyed first.
 */
#include "sim/sim_connections.h"
#include "sim/sim_effect.h"
#include "sim/world_conn_effect.h"

#include <gtest/gtest.h>

using simtest::ConnectionLog;

namespace
{
// Collections are only compared by address here: any distinct addresses do.
const Attrib::Collection *Group(int i)
{
    // Static storage gives the same address on each call, so Group(0) equals Group(0) and differs
    // from Group(1). Only indexes 0 to 3 are inside the array.
    static const char groups[4] = {};
    return reinterpret_cast<const Attrib::Collection *>(&groups[i]);
}

const UMath::Vector3 kAt{1.0f, 2.0f, 3.0f};
const UMath::Vector3 kThere{4.0f, 5.0f, 6.0f};
const UMath::Vector3 kUp{0.0f, 1.0f, 0.0f};
} // namespace

TEST(SimEffect, SameGroupMovesANewGroupContextOrActeeRestarts)
{
    struct Case
    {
        const char *change;
        int group, context;
        unsigned int actee;
        bool restarts;
    };
    const Case cases[] = {
        {"nothing", 0, 1, 5, false},
        {"group", 2, 1, 5, true},
        {"context", 0, 3, 5, true},
        {"actee", 0, 1, 6, true},
    };
    for (const Case &c : cases)
    {
        // A fresh log for each case starts the counts at zero again.
        ConnectionLog log;
        Sim::Effect *effect = new Sim::Effect(0x10, Group(3));
        effect->Set(Group(0), kAt, kUp, Group(1), true, 5);
        ASSERT_EQ(log.connections.size(), 1u);
        const WorldConn::Pkt_Effect_Open &open = log.Last()->mEffectOpen;
        EXPECT_EQ(open.mEffectGroup, Group(0));
        EXPECT_EQ(open.mOwner, 0x10u);
        EXPECT_EQ(open.mOwnerAttributes, Group(3));
        EXPECT_EQ(open.mContext, Group(1));
        EXPECT_EQ(open.mActee, 5u);
        EXPECT_EQ(log.Last()->mServer, UCrc32(WorldConn::kEffectServer));

        // The position changes in each case, so it alone must not restart. For "group", 0 becomes
        // 2: the first connection closes once and a second opens, giving two made and one open.
        effect->Set(Group(c.group), kThere, kUp, Group(c.context), true, c.actee);
        EXPECT_EQ(log.connections.size(), c.restarts ? 2u : 1u) << c.change;
        EXPECT_EQ(log.connections[0]->mCloses, c.restarts ? 1 : 0) << c.change;
        EXPECT_EQ(log.Open(), 1u) << c.change;
        EXPECT_EQ(effect->GetEffect(), Group(c.group));
        EXPECT_EQ(effect->GetPosition().x, kThere.x);

        delete effect; // destroying stops it
        EXPECT_EQ(log.Open(), 0u) << c.change;
    }
}

TEST(SimEffect, StopPauseAndTracking)
{
    ConnectionLog log;
    // Both effects ask for tracking with the same arguments. Only the owner differs, 0 here and
    // 0x20 below, and only the owned one tracks.
    Sim::Effect unowned(0, nullptr);
    unowned.Set(Group(0), kAt, kUp, nullptr, true, 0);
    EXPECT_FALSE(unowned.IsTracking()); // nothing to follow

    Sim::Effect effect(0x20, nullptr);
    effect.Set(Group(0), kAt, kUp, nullptr, true, 0);
    EXPECT_TRUE(effect.IsTracking());
    simtest::TestConnection *connection = log.Last();

    WorldConn::Pkt_Effect_Service state;
    EXPECT_TRUE(connection->Service(&state));
    EXPECT_EQ(state.mPosition.z, kAt.z);
    EXPECT_TRUE(state.mTracking);
    EXPECT_EQ(state.mMagnitude.y, 1.0f);

    effect.Pause(true);
    // A new packet is used because the earlier one already holds a position. Its z staying 0
    // instead of 3 shows that a paused effect writes nothing.
    WorldConn::Pkt_Effect_Service paused;
    EXPECT_FALSE(connection->Service(&paused)); // the connection stays, the answers stop
    EXPECT_EQ(effect.GetService(), connection->GetHandle());
    EXPECT_EQ(paused.mPosition.z, 0.0f);
    effect.Pause(false);
    EXPECT_FALSE(effect.OnService(nullptr, &state)); // not its handle

    effect.Set(nullptr, kAt, kUp, nullptr, false, 0);
    EXPECT_EQ(connection->mCloses, 1);
    EXPECT_EQ(effect.GetService(), nullptr);
    EXPECT_EQ(effect.GetEffect(), nullptr);
    effect.Stop(); // already stopped
    EXPECT_EQ(connection->mCloses, 1);
}

TEST(SimEffect, WithoutAWorldLayerEverySetTriesAgain)
{
    // Declared before the log, the effect is destroyed after it, which is why it has to be stopped
    // by hand at the end.
    Sim::Effect effect(0x30, nullptr);
    effect.Set(Group(0), kAt, kUp, nullptr, false, 0);
    EXPECT_EQ(effect.GetService(), nullptr);
    ConnectionLog log;
    effect.Set(Group(0), kThere, kUp, nullptr, false, 0);
    EXPECT_NE(effect.GetService(), nullptr);
    EXPECT_EQ(log.connections.size(), 1u);
    effect.Stop(); // before the serving layer goes
    EXPECT_EQ(log.Last()->mCloses, 1);
}

TEST(SimEffect, FireSendsOneShotUnlessThereIsNoGroup)
{
    ConnectionLog log;
    Sim::Effect::Fire(nullptr, kAt, kUp, 1, nullptr, nullptr, 2);
    EXPECT_TRUE(log.sent.empty());
    Sim::Effect::Fire(Group(0), kAt, kUp, 1, Group(1), Group(2), 3);
    ASSERT_EQ(log.sent.size(), 1u);
    const WorldConn::Pkt_Effect_Send &sent = log.sent[0];
    EXPECT_EQ(sent.mEffectGroup, Group(0));
    EXPECT_EQ(sent.mOwnerAttributes, Group(1));
    EXPECT_EQ(sent.mContext, Group(2));
    EXPECT_EQ(sent.mOwner, 1u);
    EXPECT_EQ(sent.mActee, 3u);
    EXPECT_EQ(sent.mPosition.y, kAt.y);
    // A one-shot effect is a single packet and leaves no connection to close.
    EXPECT_TRUE(log.connections.empty());
}
