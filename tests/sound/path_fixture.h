#pragma once
// The music library over a counting allocator and a clock the test sets; tear-down shuts the
// library down and checks that nothing it allocated is left.
#include "sound/path_bind.h"
#include "sound/path_core.h"
#include "support/music_map_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

namespace pathtest
{
class CountingAllocator : public JV::Allocator::IAllocator
{
  public:
    void *Alloc(unsigned int size, const JV::TagValuePair *) override
    {
        if (fail)
            return nullptr;
        ++live;
        return aligned_alloc(16, (size + 15) & ~15u);
    }
    void Free(void *p, unsigned int) override
    {
        --live;
        free(p);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int live = 0;
    bool fail = false;
};

// A platform binding whose clock is the test's.
class TestClock : public Path::IPathToTern
{
  public:
    uint32_t GetMilliseconds() override { return ms; }
    int GetMinStreamBufferSize(int) override { return minStreamBuffer; }
    char *LoadFile(const char *, int &, int) override { return nullptr; }
    int LoadFileDone(int, char *&) override { return 1; }
    char *LoadFileSync(const char *, int) override { return nullptr; }
    int FileExists(const char *) override { return 0; }
    int FileSize(const char *) override { return 0; }
    uint32_t ms = 0;
    int minStreamBuffer = 0;
};

class PathTest : public testing::Test
{
  protected:
    void SetUp() override { StartPath(); }
    void TearDown() override { StopPath(); }
    void StartPath()
    {
        PATH_hostreset();
        PATH_setallocator(&mAlloc, JV::TagValuePair{0, 0, nullptr});
        mClock = new (PATHI_memalloc(sizeof(TestClock))) TestClock();
        pathgs.ternimp = mClock;
    }
    void StopPath()
    {
        PATH_hostreset();
        EXPECT_EQ(mAlloc.live, 0);
        mMaps.clear();
    }
    int Add(testsupport::MusicMapWriter w)
    {
        std::vector<uint8_t> b = w.Bytes();
        mMaps.emplace_back(b.size() / 8 + 1);
        memcpy(mMaps.back().data(), b.data(), b.size());
        return PATH_addmapfile(reinterpret_cast<char *>(mMaps.back().data()));
    }
    CountingAllocator mAlloc;
    TestClock *mClock = nullptr;
    std::deque<std::vector<uint64_t>> mMaps;
};
} // namespace pathtest
