/*
 * Exercises the per-type ring of live game instances, the connection table an instance can carry,
 * and the manager's hash map from key to instance. The plain TEST cases construct instances
 * directly; the fixture cases write a pack, load it through PutPack() and StartUp(), and find
 * instances through GManager. Construction links an instance into its ring and destruction takes
 * it out again. Ring heads are reached through a static call, so the expected contents hold only
 * if no earlier test left an instance of that type alive.
 */
#include "gameplay/gruntime_instance.h"

#include "attrib/attrib_key.h"
#include "gameplay/gactivity.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gtrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using testsupport::AttribValue;
using testsupport::CollectionKey;
using testsupport::GameplayPackWriter;

// The list is circular and has no null end, so the walk stops when the next link is the head
// again. An empty ring has a null head, which skips the loop and gives an empty vector.
std::vector<GRuntimeInstance *> Ring(GameplayObjType type)
{
    std::vector<GRuntimeInstance *> out;
    GRuntimeInstance *head = GRuntimeInstance::GetRingListHead(type);
    // The successor is compared with the head before the step is taken. A lone member links to
    // itself, so it is pushed once and the loop ends.
    for (GRuntimeInstance *at = head; at; at = at->GetNext() == head ? nullptr : at->GetNext())
        out.push_back(at);
    return out;
}

// Instances without a manager or a database: collections read as zeros, keys are 0.
TEST(GRuntimeInstanceRing, HeadIsTheOldestAndRemovalKeepsCreationOrder)
{
    auto a = std::make_unique<GActivity>(1);
    EXPECT_EQ(Ring(kGameplayObjType_Activity), (std::vector<GRuntimeInstance *>{a.get()}));
    EXPECT_EQ(a->GetNext(), a.get());
    EXPECT_TRUE(a->IsValidInstance());
    // Destruction is what unlinks an instance; holding it in a unique_ptr lets the test choose the
    // moment of removal.
    a.reset();
    EXPECT_EQ(GRuntimeInstance::GetRingListHead(kGameplayObjType_Activity), nullptr) << "the only member removed";

    auto b = std::make_unique<GActivity>(2);
    auto c = std::make_unique<GActivity>(3);
    auto d = std::make_unique<GActivity>(4);
    // A state living beside the activities must appear in the ring of its own type and leave the
    // activity ring alone.
    GState state(5);
    EXPECT_EQ(Ring(kGameplayObjType_Activity), (std::vector<GRuntimeInstance *>{b.get(), c.get(), d.get()}));
    EXPECT_EQ(Ring(kGameplayObjType_State), (std::vector<GRuntimeInstance *>{&state}));
    b.reset();
    EXPECT_EQ(Ring(kGameplayObjType_Activity), (std::vector<GRuntimeInstance *>{c.get(), d.get()}))
        << "the next member becomes the head";
    // The new member joins at the tail, so the order is c, d, e and removing d takes out a middle
    // member. With two left, the head's previous link wraps round to the tail, e.
    auto e = std::make_unique<GActivity>(6);
    d.reset();
    EXPECT_EQ(Ring(kGameplayObjType_Activity), (std::vector<GRuntimeInstance *>{c.get(), e.get()}));
    EXPECT_EQ(c->GetPrev(), e.get());
}

TEST(GRuntimeInstanceRing, IteratorStopsAtMembersSharingAMaskBit)
{
    {
        GObjectIterator<GTrigger> none(0xFFFFFFFFu);
        EXPECT_FALSE(none.IsValid()) << "an empty list";
    }
    // These triggers have no attributes, yet the all-ones mask below finds all three. The match
    // needs a shared bit, so a fresh trigger already has some flag set.
    GTrigger a(1), b(2), c(3);
    std::vector<GTrigger *> all;
    for (GObjectIterator<GTrigger> it(0xFFFFFFFFu); it.IsValid(); it.Advance())
        all.push_back(it.GetInstance());
    EXPECT_EQ(all, (std::vector<GTrigger *>{&a, &b, &c}));
    // The constructor itself searches for the first match: the iterator is already invalid here,
    // before any Advance().
    GObjectIterator<GTrigger> engage(GRuntimeInstance::kFlag_TriggerEngage);
    EXPECT_FALSE(engage.IsValid()) << "no member has the bit";
}

TEST(GRuntimeInstanceRing, OnlyMarkersAndTriggersHaveAPosition)
{
    // Nonzero marks tell an output that was left alone from one written with zeros, which is what
    // an instance without a collection reads.
    const UMath::Vector3 untouched{7.0f, 8.0f, 9.0f};
    GActivity activity(1);
    GState state(2);
    GHandler handler(3);
    GMarker marker(4);
    GTrigger trigger(5);
    for (const GRuntimeInstance *i :
         {static_cast<const GRuntimeInstance *>(&activity), static_cast<const GRuntimeInstance *>(&state),
          static_cast<const GRuntimeInstance *>(&handler)})
    {
        UMath::Vector3 p = untouched;
        EXPECT_FALSE(i->GetPosition(p));
        EXPECT_FALSE(i->GetDirection(p));
        EXPECT_EQ(p.x, 7.0f);
    }
    UMath::Vector3 p = untouched;
    // The cast to the base selects the form that fills an output vector and returns bool; GMarker
    // also has a GetPosition() that takes nothing and returns the position.
    EXPECT_TRUE(static_cast<GRuntimeInstance &>(marker).GetPosition(p));
    EXPECT_TRUE(static_cast<GRuntimeInstance &>(trigger).GetDirection(p));
    EXPECT_EQ(p.x, 0.0f);
}

TEST(GRuntimeInstanceConnections, TableCapacityIsKeptAndAnExtraConnectionRefused)
{
    GActivity owner(1), target(2);
    // The caller provides this storage and states its capacity. AllocateConnectionBuffer() further
    // down is the other case, where kFlag_OwnConnectBuffer marks the table as the instance's own.
    GRuntimeInstance::ConnectedInstance table[2];
    owner.SetConnectionBuffer(table, 2);
    EXPECT_EQ(owner.GetConnectedInstance(10, 0), nullptr) << "no connections";
    // The capture has to start before the third connection, whose refusal must be reported along
    // with the table's capacity.
    testsupport::ReportLog log;
    // Key 20 goes in before key 10, so finding key 10 at index 0 after LockConnections() shows
    // that locking sorts the table.
    EXPECT_TRUE(owner.ConnectToInstance(20, 1, &target));
    EXPECT_TRUE(owner.ConnectToInstance(10, 0, &target));
    EXPECT_FALSE(owner.ConnectToInstance(30, 0, &target));
    EXPECT_NE(log.Text().find("connection table of 2 full"), std::string::npos) << log.Text();
    EXPECT_EQ(owner.GetConnectionCount(), 2u);
    EXPECT_EQ(owner.GetConnectionAt(2), nullptr);
    owner.LockConnections();
    EXPECT_EQ(owner.GetConnectionAt(0)->mIndexedKey, GRuntimeInstance::MakePackedKey(10, 0)) << "sorted";
    EXPECT_EQ(owner.GetConnectedInstance(20, 1), &target);
    // The index is part of the packed key: the same attribute key with index 0 instead of 1 finds
    // nothing.
    EXPECT_EQ(owner.GetConnectedInstance(20, 0), nullptr);
    owner.ResetConnections();
    EXPECT_EQ(owner.GetConnectedInstance(20, 1), nullptr);

    owner.AllocateConnectionBuffer(1);
    EXPECT_TRUE(owner.GetFlags() & GRuntimeInstance::kFlag_OwnConnectBuffer);
    EXPECT_TRUE(owner.ConnectToInstance(20, 1, &target));
    EXPECT_FALSE(owner.ConnectToInstance(20, 2, &target));
}

// A pack whose objects refer to one another through attributes and children.
GameplayPackWriter ConnectionPack()
{
    // "handler" derives from "base_handler", which derives from "messagehandler". TargetActivity
    // is set on the template, Refs and Children on the collection, so the connection pass has to
    // read both levels.
    GameplayPackWriter pack;
    pack.Schema().Class("gameplay").Field("TargetActivity", "GCollectionKey").Array("Refs", "GCollectionKey");
    pack.Collection("gpcore", "goal", "activity");
    pack.Collection("gpcore", "other", "activity");
    pack.Collection("gpcore", "a/x", "state");
    pack.Collection("gpcore", "b\\x", "state");
    // One element more than an 8-bit index can tell apart. Elements 2 to 255 name no collection:
    // they count towards the capacity but connect nothing.
    std::vector<AttribValue> refs(257, CollectionKey("nothing"));
    refs[0] = CollectionKey("goal");
    refs[1] = CollectionKey("other");
    refs[256] = CollectionKey("other");
    pack.Template("base_handler", "messagehandler").Set("TargetActivity", CollectionKey("goal"));
    pack.Collection("gpcore", "handler", "base_handler")
        .SetArray("Refs", refs)
        .SetArray("Children",
                  std::vector<AttribValue>{CollectionKey("a/x"), CollectionKey("b\\x"), CollectionKey("missing")});
    return pack;
}

class GRuntimeInstancePackTest : public testsupport::GameplayTest
{
};

TEST_F(GRuntimeInstancePackTest, ConnectionPassFollowsReferencesParentsAndChildren)
{
    PutPack(ConnectionPack());
    StartUp();
    GManager *m = GManager::Get();
    // Nothing below connects anything by hand, so the table has to be filled and locked by the
    // time this returns.
    m->BeginGameplay();
    GRuntimeInstance *handler = m->FindInstance(Attrib::StringToKey("handler"));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetType(), kGameplayObjType_Handler);
    EXPECT_EQ(m->FindInstance(Attrib::StringToKey("base_handler")), nullptr) << "a Template collection";
    GRuntimeInstance *goal = m->FindInstance(Attrib::StringToKey("goal"));
    GRuntimeInstance *other = m->FindInstance(Attrib::StringToKey("other"));
    ASSERT_NE(goal, nullptr);
    // 257 array elements + TargetActivity in the parent + 3 children, missing ones included.
    EXPECT_EQ(handler->GetConnectionCapacity(), 261u);
    // This count works from the collection key alone and must agree with the capacity the instance
    // received; too small a table would refuse connections.
    EXPECT_EQ(GObjectBlock::CalcNumConnections(Attrib::StringToKey("handler")), 261u);

    const uint32_t target = Attrib::StringToKey("TargetActivity");
    const uint32_t refs = Attrib::StringToKey("Refs");
    EXPECT_EQ(handler->GetConnectedInstance(target, 0), goal) << "inherited from the parent";
    EXPECT_EQ(handler->GetConnectedInstance(refs, 1), other);
    // Only 8 bits of the index count: element 256 lands on element 0's packed key.
    EXPECT_EQ(GRuntimeInstance::MakePackedKey(refs, 256), GRuntimeInstance::MakePackedKey(refs, 0));
    // Elements 0 and 256 both resolve and share one packed key. Which of the two a lookup returns
    // is left open, so either passes.
    GRuntimeInstance *zero = handler->GetConnectedInstance(refs, 0);
    EXPECT_TRUE(zero == goal || zero == other);
    EXPECT_EQ(handler->GetConnectedInstance(refs, 2), nullptr) << "a missing instance is not connected";
    // Two children called "x": one packed key.
    const uint32_t x = Attrib::StringToKey("x");
    EXPECT_EQ(m->GetStrippedNameKey("a/x"), m->GetStrippedNameKey("b\\x"));
    GRuntimeInstance *child = handler->GetConnectedInstance(x, 0);
    EXPECT_TRUE(child == m->FindInstance(Attrib::StringToKey("a/x")) ||
                child == m->FindInstance(Attrib::StringToKey("b\\x")));
    // TargetActivity gives 1, Refs elements 0, 1 and 256 give 3, and the two children that exist
    // give 2. Entries with equal packed keys both stay in the table, so 6 of 261 places are used.
    EXPECT_EQ(handler->GetConnectionCount(), 1u + 3u + 2u) << "missing elements and children are skipped";
    EXPECT_TRUE(handler->GetFlags() & GRuntimeInstance::kFlag_ConnectionsLocked);

    // The search climbs the chain of parents, so the parent and the parent's parent both match,
    // while the instance's own key does not.
    EXPECT_TRUE(handler->IsDerivedFromTemplate(Attrib::StringToKey("base_handler")));
    EXPECT_TRUE(handler->IsDerivedFromTemplate(Attrib::StringToKey("messagehandler")));
    EXPECT_FALSE(handler->IsDerivedFromTemplate(Attrib::StringToKey("handler"))) << "the own key";
    EXPECT_FALSE(handler->IsDerivedFromTemplate(Attrib::StringToKey("activity")));
    EXPECT_EQ(GCollectionKey(handler).GetInstance(), handler);
    // The cast gives the null a pointer type, which picks the constructor taking an instance; it
    // yields key 0.
    EXPECT_EQ(GCollectionKey(static_cast<GRuntimeInstance *>(nullptr)).mCollectionKey, 0u);
    EXPECT_EQ(GRuntimeInstance::FindObject<GActivity>(Attrib::StringToKey("goal")), goal);
    // The key exists, but its instance is a handler and not an activity, so the typed lookup
    // returns null.
    EXPECT_EQ(GRuntimeInstance::FindObject<GActivity>(Attrib::StringToKey("handler")), nullptr);
    m->EndGameplay();
}

// Names whose keys share their low byte, so the second probes past the first's slot.
std::vector<std::string> CollidingNames()
{
    std::vector<std::string> out;
    // The first name, "c0", is taken unconditionally because the list is empty; later ones must
    // match its low byte. If the hash spreads evenly, about one name in 256 does.
    for (int i = 0; out.size() < 2; ++i)
    {
        const std::string name = "c" + std::to_string(i);
        if (out.empty() || (Attrib::StringToKey(name.c_str()) & 0xFF) == (Attrib::StringToKey(out[0].c_str()) & 0xFF))
            out.push_back(name);
    }
    return out;
}

TEST_F(GRuntimeInstancePackTest, AKeyThatProbedPastAFreedSlotIsStillFound)
{
    const std::vector<std::string> names = CollidingNames();
    GameplayPackWriter pack;
    for (const std::string &name : names)
        pack.Collection("gpcore", name.c_str());
    PutPack(pack);
    StartUp();
    GManager *m = GManager::Get();
    // Sharing the low byte means sharing a slot only while the table has 256 entries, so another
    // size ends the test here.
    ASSERT_EQ(m->GetInstanceHashTableSize(), 256u);
    const uint32_t first = Attrib::StringToKey(names[0].c_str());
    const uint32_t second = Attrib::StringToKey(names[1].c_str());
    // Creation order matters: the first key takes the shared slot and pushes the second one place
    // further, which the worst collision of 1 confirms.
    auto a = std::make_unique<GActivity>(first);
    GActivity b(second);
    EXPECT_EQ(m->GetWorstHashCollision(), 1u);
    a.reset();
    // A lookup that stopped at the slot just emptied would miss this instance; it has to probe on.
    EXPECT_EQ(m->FindInstance(second), &b);
    EXPECT_EQ(m->FindInstance(first), nullptr);
}

TEST_F(GRuntimeInstancePackTest, AFullMapReportsTheDroppedKey)
{
    GameplayPackWriter pack;
    pack.Collection("gpcore", "one");
    PutPack(pack);
    StartUp();
    GManager *m = GManager::Get();
    const uint32_t key = Attrib::StringToKey("one");
    std::vector<std::unique_ptr<GActivity>> many;
    // The map does not reject duplicates: the same key is stored again and again, each copy
    // probing further, until no slot is free.
    for (unsigned int i = 0; i < m->GetInstanceHashTableSize(); ++i)
        many.push_back(std::make_unique<GActivity>(key));
    testsupport::ReportLog log;
    GActivity extra(key);
    char expected[64];
    snprintf(expected, sizeof(expected), "instance 0x%08x dropped", key);
    EXPECT_NE(log.Text().find(expected), std::string::npos) << log.Text();
    // Empties the map while the extra instance is still alive, so a null lookup means that it
    // never got a slot.
    many.clear();
    EXPECT_EQ(m->FindInstance(key), nullptr) << "the dropped instance was never stored";
}
} // namespace
