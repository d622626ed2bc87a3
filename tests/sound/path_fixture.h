/*
 * Runs tests against a library whose memory, time and track output are fakes that the test
 * controls. StartPath resets the library, hands it the counting allocator and only then places the
 * clock in library memory. A test then calls Add to register a map and Track to hang a fake
 * implementation on a slot. The library calls into the fakes, which record requests or answer with
 * values the test has set. Objects built on PATHI_memalloc are left for the library to release, so
 * StopPath frees nothing itself and expects a live count of 0 after the reset.
 */
#pragma once
// The music library over a counting allocator and a clock the test sets; tear-down shuts the
// library down and checks that nothing it allocated is left.
#include "sound/path_bind.h"
#include "sound/path_core.h"
#include "sound/path_track.h"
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
        // Refuses before counting, so a failed request needs no matching Free to bring live back
        // to 0.
        if (fail)
            return nullptr;
        ++live;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 20 becomes 32, and 32 stays 32.
        return aligned_alloc(16, (size + 15) & ~15u);
    }
    void Free(void *p, unsigned int) override
    {
        --live;
        free(p);
    }
    // The allocator is a member of the fixture and is not reference counted, so both calls return
    // a constant.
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

// A track implementation that records its play requests and reports the status the test sets;
// its sub-bank slots finish loading when the test says so.
class FakeTrack : public Path::IPathTrack
{
  public:
    struct Request
    {
        int node;
        unsigned sample;
        int beat;
        unsigned duration;
    };
    // subbanks may be 0 to 4, the length of slots; with 0 the track has no slot table at all.
    explicit FakeTrack(int subbanks = 0)
    {
        mMaxSubBanks = subbanks;
        mSubBanks = subbanks ? slots : nullptr;
        for (PATHSUBBANKSTATUS &s : slots)
        {
            s = PATHSUBBANKSTATUS{};
            // A sub-bank number of -1 marks a free slot, which is what GetAvailSubBankPtr searches
            // for.
            s.subbanknum = s.bankhandle = -1;
        }
    }
    ~FakeTrack() override
    {
        for (PATHSUBBANKSTATUS &s : slots)
            PATHI_memfree(s.filedata);
    }
    int Stop() override
    {
        ++stops;
        return 0;
    }
    int Pause(int on) override
    {
        pausedNow = on;
        return 0;
    }
    int CheckStatus() override { return 0; }
    int GetPathStatus(PATHSTATUS *out) override
    {
        if (out != nullptr)
            *out = status;
        return 1;
    }
    int ReadyForNewRequest() override { return ready; }
    int TimeRemaining(int i) override { return i == 0 ? remaining : -1; }
    int Play(int node, unsigned int sample, int beat, int, unsigned int duration) override
    {
        // A refused request is not recorded, so plays holds accepted requests only.
        if (playResult < 0)
            return playResult;
        plays.push_back({node, sample, beat, duration});
        // The handle is the new length of plays, so it is 1 or more and cannot be mistaken for the
        // 0 or negative results of the callers.
        return static_cast<int>(plays.size());
    }
    int SetVolume(int v) override { return mVolume = v; }
    int SetDryLevel(int v) override { return mDryLevel = v; }
    int SetFXSendLevel(int, int level) override { return mFXSendLevel = level; }
    int GetPitchMult() override { return 4096; }
    int SetPitchMult(int) override { return 0; }
    int GetStretchMult() override { return 4096; }
    int SetStretchMult(int) override { return 0; }
    void SetName(const char *) override {}
    PATHSUBBANKSTATUS *GetSubBankPtr(int n) override
    {
        // The scan stops at mMaxSubBanks, so a test can lower that field to make the track run out
        // of slots.
        for (int i = 0; i < mMaxSubBanks; ++i)
            if (slots[i].subbanknum == n)
                return &slots[i];
        return nullptr;
    }
    PATHSUBBANKSTATUS *GetAvailSubBankPtr() override { return GetSubBankPtr(-1); }
    int AddSubBank(int n, void *) override
    {
        // The slot must already carry number n. The handle shows which sub-bank was added:
        // sub-bank 0 gets 40.
        GetSubBankPtr(n)->bankhandle = 40 + n;
        return 7;
    }
    int AddSubBankDone(int) override { return bankDone; }
    int DetachSubBankHeader(int, int) override { return 0; }
    int RemoveSubBank(int n) override
    {
        PATHSUBBANKSTATUS *s = GetSubBankPtr(n);
        // The file must be freed before the slot is cleared, or its pointer would be lost and the
        // live count would stay above 0.
        PATHI_memfree(s->filedata);
        *s = PATHSUBBANKSTATUS{};
        s->subbanknum = s->bankhandle = -1;
        removed.push_back(n);
        return 0;
    }

    PATHSTATUS status{};
    // By default the track takes requests and finishes sub-banks at once; a test changes a value
    // to hold a step back.
    int ready = 1, remaining = 0, playResult = 0, stops = 0, pausedNow = 0, bankDone = 1;
    std::vector<Request> plays;
    std::vector<int> removed;
    PATHSUBBANKSTATUS slots[4];
};

class PathTest : public testing::Test
{
  protected:
    void SetUp() override { StartPath(); }
    void TearDown() override { StopPath(); }
    void StartPath()
    {
        // Resetting first lets a test call StartPath again to get a new library in the middle of
        // its run.
        PATH_hostreset();
        PATH_setallocator(&mAlloc, JV::TagValuePair{0, 0, nullptr});
        mClock = new (PATHI_memalloc(sizeof(TestClock))) TestClock();
        pathgs.ternimp = mClock;
    }
    void StopPath()
    {
        PATH_hostreset();
        EXPECT_EQ(mAlloc.live, 0);
        // The map buffers go last, so they are still valid while the library shuts down.
        mMaps.clear();
    }
    int Add(testsupport::MusicMapWriter w)
    {
        std::vector<uint8_t> b = w.Bytes();
        // Whole 64-bit words give the map 8-byte alignment, and the extra word covers a remainder:
        // 20 bytes take 3 words.
        mMaps.emplace_back(b.size() / 8 + 1);
        memcpy(mMaps.back().data(), b.data(), b.size());
        return PATH_addmapfile(reinterpret_cast<char *>(mMaps.back().data()));
    }
    // A track in the slot of project slot 0 with a fake implementation; wlstate is that project.
    FakeTrack *Track(int slot, bool bank = false, int subbanks = 0, uint32_t idflags = 0x11000000)
    {
        // The high bits of idflags name the project and one low bit names the slot: slot 1 of
        // 0x11000000 gives 0x11000002.
        EXPECT_EQ(PATH_createstreamtrack(static_cast<int>(idflags | (1u << slot)), "song.mus", 100), slot);
        auto *imp = new (PATHI_memalloc(sizeof(FakeTrack))) FakeTrack(subbanks);
        PATHTRACK *t = PATHI_gettrackptr(idflags | (1u << slot));
        t->trackimp = imp;
        imp->SetTrackInfo(PATHMAP_trackinfo(t == nullptr ? nullptr : Project(idflags)->pmap, slot));
        t->ramtrack = bank;
        wlstate = Project(idflags);
        return imp;
    }
    static WAYLOOMSTATE *Project(uint32_t idflags)
    {
        // Entries of wlstates can be null, so each is tested before its flags are compared; the
        // result is null when no project matches.
        for (WAYLOOMSTATE *p : wlstates)
            if (p != nullptr && p->idflags == idflags)
                return p;
        return nullptr;
    }
    CountingAllocator mAlloc;
    TestClock *mClock = nullptr;
    std::deque<std::vector<uint64_t>> mMaps;
};
} // namespace pathtest
