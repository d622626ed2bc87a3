/*
 * Covers the fixed-capacity instance lists, handles, garbage collector and singleton, and the
 * search over a packed tree. Objects join their class-wide list on construction and leave it on
 * destruction, except set members, which are added to each list by call. That state is shared by
 * all instances of a class, so every test has to leave its lists empty for the next. Garbage nodes
 * go through two steps: a release marks them dirty, and a later collect deletes them.
 */
#include "base/packed_binary_tree.h"
#include "base/utl_listable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct HTHING__;

class Thing : public UTL::Collections::Listable<Thing, 3>
{
  public:
    explicit Thing(int id) : Listable(this), mId(id) {}
    int mId;
};

// Its own kind, so that no other test takes handles from its count.
class Numbered : public UTL::Collections::Instanceable<HTHING__ *, Numbered, 3>
{
  public:
    Numbered() : Instanceable(this) {}
};

// Walks the list in its stored order, so comparisons check order as well as membership.
std::vector<int> ListedIds()
{
    std::vector<int> ids;
    for (Thing *t : Thing::GetList())
        ids.push_back(t->mId);
    return ids;
}

enum eTestList
{
    TEST_ALL = 0,
    TEST_RED = 1,
    TEST_MAX = 2,
};

class Member : public UTL::Collections::ListableSet<Member, 2, eTestList, TEST_MAX>
{
};

} // namespace

TEST(UtlListable, OrderKeptAndFirstLast)
{
    EXPECT_EQ(Thing::First(), nullptr);
    EXPECT_EQ(Thing::Last(), nullptr);
    {
        Thing a(1);
        EXPECT_EQ(Thing::First(), &a);
        EXPECT_EQ(Thing::Last(), &a);
        Thing b(2);
        {
            Thing c(3);
            EXPECT_EQ(ListedIds(), std::vector<int>({1, 2, 3}));
            // The table is full: a fourth is refused, never written past the table.
            Thing d(4);
            EXPECT_EQ(Thing::Count(), 3u);
        }
        // d is destroyed before c. Though it was refused, its destructor must leave the listed
        // entries alone.
        EXPECT_EQ(ListedIds(), std::vector<int>({1, 2}));
        Thing e(5);
        // The freed slot is used again, and the newcomer goes to the end.
        EXPECT_EQ(ListedIds(), std::vector<int>({1, 2, 5}));
    }
    EXPECT_EQ(Thing::Count(), 0u);
}

TEST(UtlInstanceable, HandlesFromOneNeverReused)
{
    auto *a = new Numbered;
    auto *b = new Numbered;
    HTHING__ *ha = a->GetInstanceHandle();
    HTHING__ *hb = b->GetInstanceHandle();
    // Counted from 1 for the kind; a repeated run in this process carries on from the last one.
    const uintptr_t first = reinterpret_cast<uintptr_t>(ha);
    EXPECT_GE(first, 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(hb), first + 1);
    EXPECT_EQ(Numbered::FindInstance(ha), a);
    EXPECT_EQ(Numbered::FindInstance(hb), b);
    EXPECT_EQ(Numbered::FindInstance(nullptr), nullptr);
    delete a;
    EXPECT_EQ(Numbered::FindInstance(ha), nullptr);
    EXPECT_EQ(Numbered::FindInstance(hb), b);
    auto *c = new Numbered;
    // The count moves on past the deleted a, so the old handle ha cannot come to mean c.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c->GetInstanceHandle()), first + 2);
    EXPECT_EQ(Numbered::FindInstance(ha), nullptr);
    EXPECT_EQ(Numbered::InstanceCount(), 2u);
    delete b;
    delete c;
    EXPECT_EQ(Numbered::InstanceCount(), 0u);
}

namespace
{

struct HCROWD__;

// A separate kind with room for two, giving it a list and a handle count apart from Numbered.
class Crowded : public UTL::Collections::Instanceable<HCROWD__ *, Crowded, 2>
{
  public:
    Crowded() : Instanceable(this) {}
};

} // namespace

TEST(UtlInstanceable, FullListRefusesWithoutOverrun)
{
    Crowded a;
    Crowded b;
    Crowded c; // beyond the capacity: issued a handle, but not listed
    EXPECT_EQ(Crowded::InstanceCount(), 2u);
    EXPECT_EQ(Crowded::FindInstance(a.GetInstanceHandle()), &a);
    EXPECT_EQ(Crowded::FindInstance(b.GetInstanceHandle()), &b);
    EXPECT_EQ(Crowded::FindInstance(c.GetInstanceHandle()), nullptr);
    EXPECT_NE(c.GetInstanceHandle(), b.GetInstanceHandle());
}

TEST(UtlKeyedNode, SearchIsExactLowerBound)
{
    UTL::Collections::_KeyedNode nodes[] = {{2, nullptr}, {5, nullptr}, {9, nullptr}};
    EXPECT_EQ(UTL::Collections::_KeyedNode::Search(nodes, nodes + 3, 5), &nodes[1]);
    EXPECT_EQ(UTL::Collections::_KeyedNode::Search(nodes, nodes + 3, 9), &nodes[2]);
    // The first key not below 4 is 5. As it isn't equal, the result is null rather than that
    // neighbour.
    EXPECT_EQ(UTL::Collections::_KeyedNode::Search(nodes, nodes + 3, 4), nullptr);
    EXPECT_EQ(UTL::Collections::_KeyedNode::Search(nodes, nodes + 3, 10), nullptr);
    // An empty range, with begin equal to end, finds nothing.
    EXPECT_EQ(UTL::Collections::_KeyedNode::Search(nodes, nodes, 2), nullptr);
}

TEST(UtlListableSet, ListsAreSeparateAndUnListRemovesAll)
{
    Member a;
    Member b;
    EXPECT_EQ(Member::First(TEST_RED), nullptr);
    EXPECT_TRUE(a.AddToList(TEST_ALL));
    EXPECT_TRUE(b.AddToList(TEST_ALL));
    EXPECT_TRUE(a.AddToList(TEST_RED));
    // Adding the same member again succeeds and takes a second slot. That is why b is refused
    // next, with only a in the list.
    EXPECT_TRUE(a.AddToList(TEST_RED));
    EXPECT_FALSE(b.AddToList(TEST_RED)); // capacity 2 per list
    // TEST_MAX is the number of lists, one past the last valid index, and is refused.
    EXPECT_FALSE(b.AddToList(TEST_MAX));
    EXPECT_EQ(Member::First(TEST_ALL), &a);
    EXPECT_EQ(Member::Last(TEST_ALL), &b);
    a.UnList(TEST_RED);
    // One UnList call removed both entries of a, and left the other list untouched.
    EXPECT_EQ(Member::Count(TEST_RED), 0u);
    EXPECT_EQ(Member::Count(TEST_ALL), 2u);
    b.AddToList(TEST_RED);
    // Without an argument, the member leaves every list it is in.
    b.UnList();
    EXPECT_EQ(Member::Count(TEST_RED), 0u);
    EXPECT_EQ(Member::First(TEST_ALL), &a);
    EXPECT_EQ(Member::Last(TEST_ALL), &a);
}

namespace
{

int gDeleted;

class Junk : public UTL::Collections::GarbageNode<Junk, 4>
{
  public:
    Junk() : GarbageNode(this) {}
    virtual ~Junk()
    {
        ++gDeleted;
        // Releasing the child from the destructor adds a dirty node while Collect is still
        // running, the case tested further down.
        if (mChild != nullptr)
            mChild->ReleaseGC();
    }
    Junk *mChild = nullptr;
};

} // namespace

TEST(UtlGarbageNode, ReleaseTwiceCollectsOnce)
{
    gDeleted = 0;
    auto &gc = Junk::GetGC();
    Junk *a = new Junk;
    Junk *b = new Junk;
    // Expects the collector to start empty, so a node left over from another test would fail here.
    EXPECT_EQ(gc.Size(), 2u);
    a->ReleaseGC();
    // The second release must not queue the node again, or Collect would delete it twice.
    a->ReleaseGC();
    EXPECT_TRUE(a->IsDirty());
    EXPECT_FALSE(b->IsDirty());
    EXPECT_EQ(gc.DirtyCount(), 1u);
    EXPECT_EQ(gDeleted, 0); // release never deletes at once
    gc.Collect();
    EXPECT_EQ(gDeleted, 1);
    EXPECT_EQ(gc.Size(), 1u);
    gc.Collect();
    EXPECT_EQ(gDeleted, 1);
    b->ReleaseGC();
    gc.Collect();
    EXPECT_EQ(gDeleted, 2);
    EXPECT_EQ(gc.Size(), 0u);
}

TEST(UtlGarbageNode, ReleasedDuringCollectDieInTheSamePass)
{
    gDeleted = 0;
    auto &gc = Junk::GetGC();
    Junk *parent = new Junk;
    parent->mChild = new Junk;
    parent->ReleaseGC();
    gc.Collect();
    // Deleting the parent releases the child, and the same Collect call must pick it up: two
    // deletions, nothing left dirty.
    EXPECT_EQ(gDeleted, 2);
    EXPECT_EQ(gc.Size(), 0u);
    EXPECT_EQ(gc.DirtyCount(), 0u);
}

TEST(UtlGarbageNode, ShutdownCollectsEverythingAlive)
{
    gDeleted = 0;
    auto &gc = Junk::GetGC();
    Junk *a = new Junk;
    // No pointer is kept, so this node can be freed only through the collector.
    new Junk;
    a->ReleaseGC();
    gc.Shutdown();
    // Shutdown makes the unreleased node dirty too and counts the already released one once. The
    // deletions are checked after Collect.
    EXPECT_EQ(gc.DirtyCount(), 2u);
    gc.Collect();
    EXPECT_EQ(gDeleted, 2);
    EXPECT_EQ(gc.Size(), 0u);
    // The clean list re-attaches its storage for the next instance.
    Junk *c = new Junk;
    c->ReleaseGC();
    EXPECT_EQ(gc.DirtyCount(), 1u);
    gc.Collect();
    EXPECT_EQ(gDeleted, 3);
}

namespace
{

class Only : public UTL::Collections::Singleton<Only>, public UTL::Collections::Countable<Only>
{
  public:
    Only() : Singleton(this) {}
};

} // namespace

TEST(UtlSingleton, DestructorClearsEvenALaterInstance)
{
    EXPECT_FALSE(Only::Exists());
    auto *first = new Only;
    EXPECT_EQ(Only::Get(), first);
    auto *second = new Only;
    // The later instance takes over as the current one; the earlier stays alive, as the count of 2
    // shows.
    EXPECT_EQ(Only::Get(), second);
    EXPECT_EQ(Only::Count(), 2u);
    delete first;
    // Destroying first clears the shared pointer although it referred to second, so Exists can be
    // false while an instance is alive.
    EXPECT_FALSE(Only::Exists());
    EXPECT_EQ(Only::Count(), 1u);
    delete second;
    EXPECT_EQ(Only::Count(), 0u);
}

TEST(SearchPackedBinaryTree, ImplicitTreePositions)
{
    const unsigned int keys[] = {4, 2, 6};
    struct Case
    {
        unsigned int key;
        unsigned int position;
    };
    // The array is a tree by level: the children of position i are at 2i + 1 and 2i + 2. A miss
    // returns the empty position where the search fell off, which is at least the count. For key
    // 5: right of 4 to position 2, left of 6 to position 5.
    const Case cases[] = {{4, 0}, {2, 1}, {6, 2}, {5, 5}, {1, 3}, {3, 4}, {7, 6}};
    for (const Case &c : cases)
        EXPECT_EQ(SearchPackedBinaryTree(3, keys, c.key), c.position) << c.key;
    // With no keys the root position 0 is returned. It equals the count, so it still reads as a
    // miss.
    EXPECT_EQ(SearchPackedBinaryTree(0, keys, 4), 0u);
    // Unsigned comparison: a key above 2^31 sits right of the root.
    const unsigned int high[] = {0x10, 0x08, 0x80000000u};
    EXPECT_EQ(SearchPackedBinaryTree(3, high, 0x80000000u), 2u);

    struct Query
    {
        unsigned int mQueryName;
        unsigned int mInputName;
    };
    const Query queries[] = {{100, 40}, {101, 20}, {102, 60}};
    EXPECT_EQ(SearchPackedBinaryTree(3, queries, 60u), 2u);
    // The search compares mInputName. 100 occurs only as a mQueryName, so it ends past the three
    // entries.
    EXPECT_GE(SearchPackedBinaryTree(3, queries, 100u), 3u);
}
