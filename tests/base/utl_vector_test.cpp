/*
 * Tests one vector interface over two kinds of storage: a fast vector that allocates and grows,
 * and a fixed vector whose elements live inside the object and which refuses to exceed its
 * capacity. A recording subclass logs growth requests and returned buffers, so the tests can see
 * reallocations as well as contents. The rest checks order-keeping edits and that constructions
 * and destructions balance.
 */
#include "base/utl_vector.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A fast vector that records the storage it gives back and the growth hook.
class RecordingFastVector : public UTL::FastVector<int, 16>
{
  public:
    std::vector<unsigned int> freedCapacities;
    std::vector<unsigned int> growRequests;

  protected:
    // Forwards to the base after recording, so that the buffer is still really released.
    void FreeVectorSpace(int *buffer, size_type count) override
    {
        freedCapacities.push_back(count);
        UTL::FastVector<int, 16>::FreeVectorSpace(buffer, count);
    }
    void OnGrowRequest(size_type n) override { growRequests.push_back(n); }
};

// The registries are static fixed vectors: they must be constant-initialised.
constinit UTL::FixedVector<int *, 4, 16> gStaticTable;

} // namespace

TEST(UtlFastVector, GrowsByHalfAndKeepsElements)
{
    RecordingFastVector v;
    // From empty the capacity becomes 1, then each step adds half the old capacity rounded up: 3
    // to 5, 5 to 8, 8 to 12. The 27 appends exactly fill the last step.
    const unsigned int expected[] = {1, 2, 3, 5, 8, 12, 18, 27};
    std::vector<unsigned int> capacities;
    for (int i = 0; i < 27; ++i)
    {
        ASSERT_TRUE(v.push_back(i * 7));
        if (capacities.empty() || capacities.back() != v.capacity())
            capacities.push_back(v.capacity());
        // Recheck all elements after every append, so that a growth which loses or shifts one is
        // caught at once.
        for (int j = 0; j <= i; ++j)
            ASSERT_EQ(v[j], j * 7);
    }
    EXPECT_EQ(capacities, std::vector<unsigned int>(std::begin(expected), std::end(expected)));
    // Each growth gave back the previous storage with its old capacity.
    EXPECT_EQ(v.freedCapacities, std::vector<unsigned int>({1, 2, 3, 5, 8, 12, 18}));
    // The hook receives the new capacity of each growth, including the first from empty.
    EXPECT_EQ(v.growRequests, std::vector<unsigned int>(std::begin(expected), std::end(expected)));
}

TEST(UtlFastVector, ReserveIsExactAndOnlyGrows)
{
    RecordingFastVector v;
    ASSERT_TRUE(v.reserve(100));
    EXPECT_EQ(v.capacity(), 100u);
    EXPECT_TRUE(v.reserve(50));
    EXPECT_TRUE(v.reserve(100));
    EXPECT_EQ(v.capacity(), 100u);
    // Requests at or below the current capacity are accepted without growing, so only the first
    // was recorded.
    EXPECT_EQ(v.growRequests, std::vector<unsigned int>({100}));
    EXPECT_TRUE(v.freedCapacities.empty());
}

TEST(UtlFastVector, MakeEmptyGivesStorageBack)
{
    RecordingFastVector v;
    for (int i = 0; i < 4; ++i)
        v.push_back(i);
    v.make_empty();
    // Four appends lead to capacity 5, and the buffer is returned with that capacity, not with the
    // size of 4.
    EXPECT_EQ(v.freedCapacities.back(), 5u);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.begin(), nullptr);
}

TEST(UtlFixedVector, FullCapacityInsideTheObject)
{
    UTL::FixedVector<int, 8, 16> v;
    EXPECT_EQ(v.capacity(), 8u);
    EXPECT_EQ(v.max_size(), 8u);
    const unsigned char *self = reinterpret_cast<const unsigned char *>(&v);
    const unsigned char *data = reinterpret_cast<const unsigned char *>(v.begin());
    // The data pointer must fall within the object's own bytes, which rules out a separate
    // allocation.
    EXPECT_GE(data, self);
    EXPECT_LT(data, self + sizeof(v));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    EXPECT_EQ(gStaticTable.capacity(), 4u);
}

TEST(UtlFixedVector, AppendBeyondCapacityIsRefused)
{
    UTL::FixedVector<int, 3, 16> v;
    const int *storage = v.begin();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(v.push_back(i));
    EXPECT_FALSE(v.push_back(99));
    EXPECT_FALSE(v.reserve(4));
    EXPECT_FALSE(v.insert(v.begin(), 98));
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(v.capacity(), 3u);
    // The refused calls must leave no trace: same storage, same size and the old elements in
    // place.
    EXPECT_EQ(v.begin(), storage);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[2], 2);
}

TEST(UtlFixedVector, MakeEmptyThenAppendReattachesInlineSpace)
{
    UTL::FixedVector<int, 4, 16> v;
    int *storage = v.begin();
    v.push_back(1);
    v.make_empty();
    EXPECT_EQ(v.begin(), nullptr);
    EXPECT_EQ(v.capacity(), 0u);
    ASSERT_TRUE(v.push_back(2));
    // make_empty detached the vector from its inline space; the next append has to find the same
    // address again.
    EXPECT_EQ(v.begin(), storage);
    EXPECT_EQ(v.capacity(), 4u);
    EXPECT_EQ(v[0], 2);
}

TEST(UtlVector, EraseRemoveInsertKeepOrder)
{
    UTL::FixedVector<int, 8, 16> v;
    for (int x : {1, 2, 3, 2, 4})
        v.push_back(x);
    v.erase(v.begin() + 1);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), std::vector<int>({1, 3, 2, 4}));
    // remove works by value and returns how many it took out, so a missing value gives 0.
    EXPECT_EQ(v.remove(2), 1u);
    EXPECT_EQ(v.remove(7), 0u);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), std::vector<int>({1, 3, 4}));
    ASSERT_TRUE(v.insert(v.begin() + 1, 9));
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), std::vector<int>({1, 9, 3, 4}));
    EXPECT_EQ(v.indexof(3), 2u);
    EXPECT_FALSE(v.Contains(2));
}

TEST(UtlVector, ElementsAreDestroyedOnClearAndDestruction)
{
    // Static because a local struct's members can't use an automatic variable of the enclosing
    // function.
    static int live = 0;
    struct Tracked
    {
        Tracked() { ++live; }
        Tracked(const Tracked &) { ++live; }
        // Assignment neither creates nor ends an object, so it must not touch the count.
        Tracked &operator=(const Tracked &) = default;
        ~Tracked() { --live; }
    };
    {
        UTL::FastVector<Tracked, 16> fast;
        UTL::FixedVector<Tracked, 4, 16> fixed;
        Tracked t;
        for (int i = 0; i < 6; ++i)
            fast.push_back(t);
        fixed.push_back(t);
        fixed.push_back(t);
        // 6 in fast, 2 in fixed and t itself make 9. Copies left behind by the growth of fast
        // would push it higher.
        EXPECT_EQ(live, 9);
        fixed.clear();
        EXPECT_EQ(live, 7);
    }
    // Leaving the scope destroys both vectors and t, so a missed or doubled destructor call shows
    // as a nonzero count.
    EXPECT_EQ(live, 0);
}
