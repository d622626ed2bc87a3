/*
 * Tests the intrusive lists and the pooled pointer lists: positions, removal, sorting and the life
 * of the node pool. Sorting tests give each Item its starting index as id, so the ids read back in
 * list order show what happened to equal keys. Counting callbacks measure the sorting work, and
 * LinksConsistent checks the chain in both directions.
 */
#include "base/blist.h"
#include "base/slot_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The links live in the object itself, so an Item must stay at its address while it is in a list.
struct Item : public bTNode<Item>
{
    int key = 0;
    int id = 0;
};

int gCompares = 0;

// Non-zero when a may stay ahead of b: equals keep their order.
int KeyAtMost(Item *a, Item *b)
{
    ++gCompares;
    return a->key <= b->key;
}
// Zero for equals: the merge takes the later run first.
int KeyBelow(Item *a, Item *b)
{
    ++gCompares;
    return a->key < b->key;
}
// For AddSorted: passes over elements while the new key is at least theirs.
int NewKeyAtLeast(Item *node, Item *e)
{
    return node->key >= e->key;
}

std::vector<int> Ids(bTList<Item> &list)
{
    std::vector<int> ids;
    for (Item *i = list.GetHead(); !list.EndOfList(i); i = i->GetNext())
        ids.push_back(i->id);
    return ids;
}

// The walk starts and ends at HeadNode, which closes the ring. The last test covers the tail's
// link back to it, and is the only one made for an empty list.
bool LinksConsistent(bList &list)
{
    for (bNode *n = list.HeadNode.Next; n != &list.HeadNode; n = n->Next)
    {
        if (n->Next->Prev != n || n->Prev->Next != n)
            return false;
    }
    return list.HeadNode.Prev->Next == &list.HeadNode;
}

struct ItemSet
{
    std::vector<Item> items;
    bTList<Item> list;
    // The vector gets its full size before any node is linked; growing it later would move the
    // items and leave the list pointing at old addresses.
    explicit ItemSet(std::vector<int> keys) : items(keys.size())
    {
        for (size_t i = 0; i < keys.size(); ++i)
        {
            items[i].key = keys[i];
            items[i].id = int(i);
            list.AddTail(&items[i]);
        }
    }
};
} // namespace

TEST(bList, NodesPositionsAndCounts)
{
    bTList<Item> empty;
    EXPECT_TRUE(empty.IsEmpty());
    // A position past the end gives the end marker, which EndOfList recognises.
    EXPECT_TRUE(empty.EndOfList(empty.GetNode(0)));

    ItemSet two({1, 2});
    EXPECT_EQ(two.list.GetNode(1), &two.items[1]);
    EXPECT_TRUE(two.list.EndOfList(two.list.GetNode(2)));

    ItemSet five({1, 2, 3, 4, 5});
    EXPECT_EQ(five.list.TraversebList(nullptr), 5);
    // GetNodeNumber counts from one while GetNode counts from zero, so items[3] is number 4.
    // TraversebList gives 0 for a node of another list.
    EXPECT_EQ(five.list.GetNodeNumber(&five.items[3]), 4);
    EXPECT_EQ(five.list.TraversebList(&two.items[0]), 0);
    EXPECT_EQ(five.list.GetNextCircular(&five.items[4]), &five.items[0]);
    EXPECT_EQ(five.list.GetPrevCircular(&five.items[0]), &five.items[4]);
    EXPECT_EQ(five.list.RemoveHead(), &five.items[0]);
    EXPECT_EQ(five.list.RemoveTail(), &five.items[4]);
    EXPECT_EQ(Ids(five.list), (std::vector<int>{1, 2, 3}));
}

TEST(bList, AddSortedKeepsNewNodesAfterTheirEquals)
{
    std::vector<Item> items(6);
    const int keys[] = {5, 1, 5, 3, 1, 9};
    bTList<Item> list;
    for (int i = 0; i < 6; ++i)
    {
        items[i].key = keys[i];
        items[i].id = i;
        list.AddSorted(NewKeyAtLeast, &items[i]);
    }
    // Item 4 (key 1) passes item 1, since 1 >= 1, and stops before key 3.
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 4, 3, 0, 2, 5}));
    EXPECT_TRUE(LinksConsistent(list));
}

TEST(bList, SortOfSortedListIsOnePass)
{
    ItemSet set({1, 2, 2, 3, 7, 8});
    gCompares = 0;
    set.list.Sort(KeyAtMost);
    // Six nodes have five neighbouring pairs, and one comparison of each is enough to find the
    // list in order.
    EXPECT_EQ(gCompares, 5);
    EXPECT_EQ(Ids(set.list), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    ItemSet one({4});
    gCompares = 0;
    one.list.Sort(KeyAtMost);
    one.list.MergeSort(KeyAtMost);
    EXPECT_EQ(gCompares, 0);
    EXPECT_EQ(Ids(one.list), (std::vector<int>{0}));
}

TEST(bList, SortIsStableOnlyForAtMostCallbacks)
{
    // Keys with runs of equals across the merge boundaries.
    const std::vector<int> keys = {3, 1, 2, 1, 3, 2, 1, 3, 2, 0, 2};
    ItemSet stable(keys);
    stable.list.Sort(KeyAtMost);
    EXPECT_EQ(Ids(stable.list), (std::vector<int>{9, 1, 3, 6, 2, 5, 8, 10, 0, 4, 7}));
    EXPECT_TRUE(LinksConsistent(stable.list));

    ItemSet strict(keys);
    strict.list.MergeSort(KeyBelow);
    std::vector<int> sortedKeys;
    for (Item *i = strict.list.GetHead(); !strict.list.EndOfList(i); i = i->GetNext())
        sortedKeys.push_back(i->key);
    // Only the keys are compared here, because this callback does not keep equals in their
    // starting order.
    EXPECT_EQ(sortedKeys, (std::vector<int>{0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3}));
    EXPECT_NE(Ids(strict.list), Ids(stable.list)); // equals taken from the later run first
    EXPECT_TRUE(LinksConsistent(strict.list));
}

TEST(bList, MergeSortOrdersLongLists)
{
    std::vector<int> keys;
    unsigned seed = 12345;
    for (int i = 0; i < 1000; ++i)
    {
        // A fixed seed repeats the same keys on every run. With 1000 nodes and only 100 possible
        // keys, equals are certain to occur.
        seed = seed * 1103515245u + 12345u;
        keys.push_back(int(seed >> 16) % 100);
    }
    ItemSet set(keys);
    set.list.Sort(KeyAtMost);
    EXPECT_EQ(set.list.CountElements(), 1000);
    EXPECT_TRUE(LinksConsistent(set.list));
    for (Item *i = set.list.GetHead(); !set.list.EndOfList(i->GetNext()); i = i->GetNext())
    {
        ASSERT_LE(i->key, i->GetNext()->key);
        if (i->key == i->GetNext()->key)
        {
            ASSERT_LT(i->id, i->GetNext()->id);
        }
    }
}

TEST(bPList, PooledNodesAndDeferredClose)
{
    // Closes any idle pool first, so the count of 3 below is for this list's nodes alone.
    bPListClose();
    int objects[3] = {10, 20, 30};
    bPList<int> list;
    for (int &o : objects)
        ASSERT_NE(list.AddTail(&o), nullptr);
    ASSERT_NE(bPNodeSlotPool, nullptr);
    EXPECT_EQ(bPNodeSlotPool->NumAllocatedSlots, 3);
    EXPECT_EQ(*static_cast<int *>(list.GetHead()->GetObject()), 10);

    bPListClose(); // nodes still in use: only remembered
    EXPECT_NE(bPNodeSlotPool, nullptr);
    // Remove takes the object's pointer, not the node's, and returns that object.
    EXPECT_EQ(list.Remove(&objects[1]), &objects[1]);
    EXPECT_EQ(list.RemoveHead(), &objects[0]);
    EXPECT_NE(bPNodeSlotPool, nullptr);
    EXPECT_EQ(list.RemoveTail(), &objects[2]); // the last node takes the pool with it
    EXPECT_EQ(bPNodeSlotPool, nullptr);
    EXPECT_EQ(bPListWantToClose, 0);
    EXPECT_EQ(list.RemoveHead(), nullptr);
}
