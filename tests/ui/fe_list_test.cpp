/*
 * Checks lists whose nodes carry their own links, and who has to delete those nodes. A linked node
 * is deleted by the list's Purge, while a removed node goes back to the caller; nodes that count
 * their destructions make the difference visible. On top of that come searches by name hash, and
 * lists that only read the nodes of another list.
 */
#include "ui/fe_hash.h"
#include "ui/fe_list.h"

#include <gtest/gtest.h>

namespace fe_list_test
{
// Counts its destructions, so that a test sees which nodes a list deleted.
struct CountedNode : public FEMinNode
{
    // The node writes through this pointer when it dies, so the counter must outlive it; the tests
    // declare the counter before the list.
    explicit CountedNode(int *deaths) : mDeaths(deaths) {}
    ~CountedNode() override { ++*mDeaths; }
    int *mDeaths;
};

FEMinNode *Unlinked()
{
    // The marker is a value to compare with, not a node, and must not be dereferenced.
    return reinterpret_cast<FEMinNode *>(FE_UNLINKED_NODE);
}
} // namespace fe_list_test

using namespace fe_list_test;

TEST(FEMinList, AddsAtHeadAfterNodesAndAfterTheTail)
{
    int deaths = 0;
    FEMinList list;
    auto *a = new CountedNode(&deaths);
    auto *b = new CountedNode(&deaths);
    auto *c = new CountedNode(&deaths);
    list.AddNode(nullptr, a); // empty list: head and tail
    EXPECT_EQ(list.GetHead(), a);
    EXPECT_EQ(list.GetTail(), a);
    EXPECT_EQ(a->prev, nullptr);
    EXPECT_EQ(a->next, nullptr);
    list.AddNode(a, c); // after the tail: the new tail
    EXPECT_EQ(list.GetTail(), c);
    list.AddNode(a, b); // in the middle
    EXPECT_EQ(list.GetNumElements(), 3u);
    EXPECT_EQ(list.FindNode(0), a);
    EXPECT_EQ(list.FindNode(1), b);
    EXPECT_EQ(list.FindNode(2), c);
    EXPECT_EQ(list.FindNode(3), nullptr);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(c->prev, b);
    // A null node is ignored and the count stays at 3.
    list.AddNode(nullptr, nullptr);
    EXPECT_EQ(list.GetNumElements(), 3u);
}

TEST(FEMinList, RemovedNodesReadTheUnlinkedMarkerAndPurgeDeletes)
{
    int deaths = 0;
    FEMinList list;
    auto *a = new CountedNode(&deaths);
    auto *b = new CountedNode(&deaths);
    auto *c = new CountedNode(&deaths);
    EXPECT_EQ(a->next, Unlinked());
    list.AddTail(a);
    list.AddTail(b);
    list.AddTail(c);
    // Removing unlinks the node without deleting it; from here on it belongs to the test, which
    // deletes it at the end.
    EXPECT_EQ(list.RemNode(b), b);
    EXPECT_EQ(b->next, Unlinked());
    EXPECT_EQ(b->prev, Unlinked());
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    EXPECT_EQ(list.RemNode(nullptr), nullptr);
    EXPECT_EQ(list.RemHead(), a);
    EXPECT_EQ(list.GetHead(), c);
    EXPECT_EQ(c->prev, nullptr);
    EXPECT_EQ(list.GetNumElements(), 1u);
    list.Purge();
    EXPECT_TRUE(list.IsListEmpty());
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.RemHead(), nullptr);
    // Only c was still linked when the list was purged.
    EXPECT_EQ(deaths, 1);
    delete a;
    delete b;
}

TEST(FEList, FindsByNameIgnoringCaseAndFromAStartNode)
{
    FEList list;
    auto *unnamed = new FENode;
    auto *first = new FENode;
    auto *second = new FENode;
    first->SetName("Pause_Main");
    second->SetName("PAUSE_MAIN");
    list.AddTail(unnamed);
    list.AddTail(first);
    list.AddTail(second);
    EXPECT_EQ(unnamed->GetNameHash(), 0u);
    EXPECT_EQ(first->GetNameHash(), FEHashUpper("PAUSE_MAIN"));
    EXPECT_EQ(list.FindNode("pause_main"), first);
    // The search includes the start node itself.
    EXPECT_EQ(list.FindNode("pause_main", second), second);
    EXPECT_EQ(list.FindNode("pause_mai"), nullptr);
    // A null name ends at the node that was never named.
    EXPECT_EQ(list.FindNode(static_cast<const char *>(nullptr)), unnamed);
    EXPECT_EQ(list.FindNode(0), unnamed);
    first->SetName(nullptr);
    // A name taken away reads differently from one never set, which gives 0.
    EXPECT_EQ(first->GetNameHash(), 0xFFFFFFFFu);
    EXPECT_EQ(list.FindNode("pause_main"), second);
}

TEST(FERefList, AReferenceReadsItsSourceAndOwnsNothing)
{
    int deaths = 0;
    FERefList source;
    source.AddTail(new CountedNode(&deaths));
    source.AddTail(new CountedNode(&deaths));
    {
        FERefList own;
        own.AddTail(new CountedNode(&deaths));
        own.ReferenceList(&source); // its own node is deleted first
        EXPECT_EQ(deaths, 1);
        EXPECT_TRUE(own.IsReference());
        EXPECT_EQ(own.GetRefSource(), &source);
        EXPECT_EQ(own.GetHead(), source.GetHead());
        EXPECT_EQ(own.GetNumElements(), 2u);
        auto *stray = new CountedNode(&deaths);
        // While the list is a reference it takes no nodes, so the test still owns this one and
        // deletes it.
        own.AddTail(stray); // not taken: the head word is the source
        EXPECT_EQ(source.GetNumElements(), 2u);
        EXPECT_EQ(own.RemHead(), nullptr);
        delete stray;
        EXPECT_EQ(deaths, 2);

        FERefList chained;
        chained.ReferenceList(&own);
        // The lookup follows the chain through own to the list that holds the nodes.
        EXPECT_EQ(chained.GetHead(), source.GetHead());
        // A reference that would lead back to itself is refused.
        source.ReferenceList(&chained);
        EXPECT_FALSE(source.IsReference());
        EXPECT_EQ(source.GetNumElements(), 2u);

        // Referring to null turns the list back into a plain, empty one; the nodes of the source
        // are untouched.
        own.ReferenceList(nullptr);
        EXPECT_FALSE(own.IsReference());
        EXPECT_EQ(own.GetHead(), nullptr);
        EXPECT_EQ(own.GetNumElements(), 0u);
        chained.ReferenceList(nullptr);
    }
    EXPECT_EQ(deaths, 2); // destroying the references deleted nothing
    source.Purge();
    // The first two deaths were the node of own and the stray one; the two nodes of the source
    // make four.
    EXPECT_EQ(deaths, 4);
}
