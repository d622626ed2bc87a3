// Sub-bank loading of bank tracks: budgets, purge modes, the two-stage completion and unloading.
#include "path_fixture.h"
#include "support/mus_writer.h"

#include <string>
#include <vector>

namespace
{
using pathtest::FakeTrack;
using testsupport::MapSubBank;
using testsupport::MusicMapWriter;

// Files come from memory; a name can be made to fail, and completion can be held back.
class FileClock : public pathtest::TestClock
{
  public:
    char *LoadFile(const char *name, int &fileop, int size) override
    {
        // The name is recorded before any failure, so names lists refused loads too.
        names.push_back(name);
        ++fileop;
        if (failNext)
        {
            // The failure clears itself, so the very next load succeeds.
            failNext = false;
            return nullptr;
        }
        const std::vector<uint8_t> &src = garbage ? bad : file;
        // The buffer is as large as the bigger of the requested size and the file. The copy
        // therefore always fits, and any space after it is zero.
        size_t n = static_cast<size_t>(size) > src.size() ? static_cast<size_t>(size) : src.size();
        // Uses library memory, because the fake track releases the file with PATHI_memfree.
        char *p = static_cast<char *>(PATHI_memalloc(static_cast<int>(n)));
        memset(p, 0, n);
        memcpy(p, src.data(), src.size());
        return p;
    }
    // While fileDone is 0 the file counts as still on its way, which holds a load in its first
    // stage.
    int LoadFileDone(int, char *&) override { return fileDone; }
    std::vector<uint8_t> file, bad = std::vector<uint8_t>(600, 0xEE);
    std::vector<std::string> names;
    bool failNext = false, garbage = false;
    int fileDone = 1;
};

class PathSubBankTest : public pathtest::PathTest
{
  protected:
    void SetUp() override
    {
        PathTest::SetUp();
        // The clock was built in library memory by placement new, so it is destroyed and freed by
        // hand; otherwise one block would stay live at tear-down.
        mClock->~TestClock();
        PATHI_memfree(mClock);
        mFiles = new (PATHI_memalloc(sizeof(FileClock))) FileClock();
        // Both pointers must name the new object: tests set the time through mClock and the
        // library reads it through ternimp.
        mClock = mFiles;
        pathgs.ternimp = mFiles;
        testsupport::BankWriter bank;
        testsupport::SndSample s;
        s.channels.push_back(std::vector<int16_t>(200, 1000));
        testsupport::SndPatch p;
        p.timbres.push_back(testsupport::SndTimbre().Sample(bank.AddSample(s)));
        bank.AddPatch(p);
        mFiles->file = testsupport::MusFile(bank);
    }
    // Track 0 plays node 0 from sub-bank 1; sub-banks of 4 + 4 KB with the given priorities.
    PATHTRACK *Load(int purgemode, std::vector<uint32_t> priorities, uint32_t budget = 8, int slots = 3)
    {
        MusicMapWriter m;
        m.nodes = {testsupport::MapNode{}};
        // Offset 0x10000 is 1 shifted left by 16, which places the sample in sub-bank 1.
        m.samples = {{0x10000, 2000}};
        testsupport::MapTrack info;
        info.purgemode = purgemode;
        // A budget of 8 holds two sub-banks of 4, so loading a third makes the purge mode matter.
        info.maxaram = info.maxmram = budget;
        for (uint32_t p : priorities)
            info.subbanks.push_back(MapSubBank{0, p, 4, 4});
        m.tracks.push_back(info);
        EXPECT_EQ(Add(m), 0);
        mFake = Track(0, true, slots);
        PATHTRACK *t = wlstates[0]->track[0];
        // The sub-bank number is added to this name, so sub-bank 0 is asked for as chase0.mus.
        strcpy(t->musicfilename, "music\\chase.mus");
        return t;
    }
    std::vector<int> Loaded()
    {
        std::vector<int> n;
        for (int i = 0; i < 8; ++i)
            if (mFake->GetSubBankPtr(i) != nullptr)
                n.push_back(i);
        return n;
    }
    FileClock *mFiles = nullptr;
    FakeTrack *mFake = nullptr;
};

TEST_F(PathSubBankTest, RefusedLoads)
{
    PATHTRACK *t = Load(0, {100, 100});
    // Two sub-banks exist, so 2 is just past the end and -1 just before the start.
    EXPECT_EQ(PATHI_loadbank(t, 2), PATHERR_BADARG);
    EXPECT_EQ(PATHI_loadbank(t, -1), PATHERR_BADARG);
    EXPECT_EQ(PATHI_loadbank(t, 0), 0);
    EXPECT_EQ(mFiles->names, (std::vector<std::string>{"music\\chase0.mus"}));
    // A sub-bank that is already attached is refused and its size is not charged again.
    EXPECT_EQ(PATHI_loadbank(t, 0), PATHERR_ATTACHED);
    EXPECT_EQ(t->subbankaramuse, 4u);
    EXPECT_EQ(t->subbankmramuse, 4u);
    EXPECT_EQ(PATHI_unloadbank(t, 1), PATHERR_BADARG);
    Path::IPathTrack *imp = t->trackimp;
    // The implementation is taken away for one call and put back, so that the library still holds
    // it at tear-down.
    t->trackimp = nullptr;
    EXPECT_EQ(PATHI_loadbank(t, 1), PATHERR_NOIMP);
    t->trackimp = imp;
    // No slot left: refused, the budgets unchanged.
    mFake->mMaxSubBanks = 1;
    // Sub-bank 0 fills the one slot left, so the load fails for lack of a slot although the budget
    // has room.
    EXPECT_EQ(PATHI_loadbank(t, 1), PATHERR_NOSLOT);
    EXPECT_EQ(t->subbankaramuse, 4u);
}

// Purge mode 2 gives up the lowest priority. The budget is full with priorities 100 and 50, so
// sub-bank 1 goes to make room for sub-bank 2.
TEST_F(PathSubBankTest, PurgeByPriority)
{
    PATHTRACK *t = Load(2, {100, 50, 70});
    ASSERT_EQ(PATHI_loadbank(t, 0), 0);
    ASSERT_EQ(PATHI_loadbank(t, 1), 0);
    EXPECT_EQ(PATHI_loadbank(t, 2), 0);
    EXPECT_EQ(mFake->removed, (std::vector<int>{1}));
    EXPECT_EQ(Loaded(), (std::vector<int>{0, 2}));
    // Usage is 8 again: 4 given back for sub-bank 1 and 4 charged for sub-bank 2.
    EXPECT_EQ(t->subbankaramuse, 8u);
}

// Purge mode 1 removes the sub-bank with the smallest lastplaytime: of 500 and 300 it is sub-bank
// 1, of 200 and 300 sub-bank 0. When both hold 0x7FFFFFF neither is removed, and the load still
// returns 0.
TEST_F(PathSubBankTest, PurgeLeastRecentlyPlayed)
{
    struct Case
    {
        int32_t played0, played1;
        int expect;
    } cases[] = {{500, 0, 1}, {500, 300, 1}, {200, 300, 0}, {0x7FFFFFF, 0x7FFFFFF, -1}};
    for (const Case &c : cases)
    {
        // StartPath resets the library before it sets it up, so the tracks of the last case are
        // gone.
        SetUp(); // a fresh library for each case
        PATHTRACK *t = Load(1, {100, 100, 100});
        ASSERT_EQ(PATHI_loadbank(t, 0), 0);
        ASSERT_EQ(PATHI_loadbank(t, 1), 0);
        mFake->GetSubBankPtr(0)->lastplaytime = c.played0;
        mFake->GetSubBankPtr(1)->lastplaytime = c.played1;
        EXPECT_EQ(PATHI_loadbank(t, 2), 0);
        EXPECT_EQ(mFake->removed, c.expect < 0 ? std::vector<int>{} : std::vector<int>{c.expect}) << c.played0;
    }
}

// A load has two stages, first the file and then the bank, and PATHI_servicetask moves it on.
// Holding back each stage in turn shows what is set in between.
TEST_F(PathSubBankTest, LoadFinishesOnTaskPasses)
{
    PATHTRACK *t = Load(0, {100, 100});
    t->node = 0;
    t->entryinfo = PATHMAP_node(wlstates[0]->pmap, 0);
    mFiles->fileDone = 0;
    // A result of 0 means the load has begun; loadingsubbank names it until the bank is done.
    EXPECT_EQ(PATHI_loadbank(t, 0), 0);
    EXPECT_EQ(t->loadingsubbank, 0);
    // One load runs at a time, so a second request has to be tried again later.
    EXPECT_EQ(PATHI_loadbank(t, 1), PATHERR_RETRY);
    mClock->ms = 50;
    PATHI_servicetask();
    EXPECT_EQ(t->loadingfile, 1);
    mFiles->fileDone = 1;
    mFake->bankDone = 0;
    PATHI_servicetask();
    EXPECT_EQ(t->loadingfile, 0);
    EXPECT_EQ(t->loadingsubbank, 0);
    // The file has arrived and the bank was handed to the track, which gave handle 40 + 0, but the
    // load stays open until the track reports it done.
    EXPECT_EQ(mFake->GetSubBankPtr(0)->bankhandle, 40);
    mFake->bankDone = 1;
    PATHI_servicetask();
    // Back to -1, so the track can start another load.
    EXPECT_EQ(t->loadingsubbank, -1);
    EXPECT_EQ(mFake->GetSubBankPtr(0)->ready, 1);
    EXPECT_EQ(t->fileop, static_cast<int32_t>(PATH_NOFILEOP));
}

TEST_F(PathSubBankTest, UnloadingTheCurrentSubBankStopsTheTrack)
{
    PATHTRACK *t = Load(0, {100, 100});
    ASSERT_EQ(PATHI_loadbank(t, 0), 0);
    ASSERT_EQ(PATHI_loadbank(t, 1), 0);
    t->node = 0; // its sample lies in sub-bank 1
    // The current node does not use sub-bank 0, so unloading it must leave the track playing.
    EXPECT_EQ(PATHI_unloadbank(t, 0), 0);
    EXPECT_EQ(t->node, 0);
    EXPECT_EQ(mFake->stops, 0);
    EXPECT_EQ(PATHI_unloadbank(t, 1), 0);
    // Sub-bank 1 holds the node's sample. The track has to stop, or it would go on playing from
    // memory that is being released.
    EXPECT_EQ(t->node, -1);
    EXPECT_EQ(mFake->stops, 1);
    EXPECT_EQ(t->subbankaramuse, 0u);
}

TEST_F(PathSubBankTest, FailedFileLoadReleasesTheSlot)
{
    PATHTRACK *t = Load(0, {100, 100});
    mFiles->failNext = true;
    EXPECT_EQ(PATHI_loadbank(t, 0), PATHERR_NOTLOADED);
    // The slot was taken before the file was asked for, so a failure has to give back both the
    // slot and the budget.
    EXPECT_EQ(mFake->GetSubBankPtr(0), nullptr);
    EXPECT_EQ(t->subbankaramuse, 0u);
    EXPECT_EQ(PATHI_loadbank(t, 0), 0);
    // Nothing is held back here, so the second load completes within the call.
    EXPECT_EQ(mFake->GetSubBankPtr(0)->ready, 1);
}

TEST_F(PathSubBankTest, FileWithoutABankIsRefused)
{
    PATHTRACK *t = Load(0, {100, 100});
    mFiles->garbage = true;
    // The file arrives but holds no bank, so the call fails just as it does for a missing file.
    EXPECT_EQ(PATHI_loadbank(t, 0), PATHERR_NOTLOADED);
    EXPECT_EQ(mFake->GetSubBankPtr(0), nullptr);
    EXPECT_EQ(t->loadingsubbank, -1);
    EXPECT_EQ(t->subbankaramuse, 0u);
    // Refused after the file arrived on a later pass: the budgets are given back too.
    mFiles->fileDone = 0;
    // The file is still on its way, so its content cannot be judged yet: the load counts as begun
    // and its 4 are charged at once.
    EXPECT_EQ(PATHI_loadbank(t, 1), 0);
    EXPECT_EQ(t->subbankaramuse, 4u);
    mFiles->fileDone = 1;
    PATHI_servicetask();
    // The refusal comes during the task pass, with no caller to tell, so the cleared slot and
    // fields are the only sign of it.
    EXPECT_EQ(mFake->GetSubBankPtr(1), nullptr);
    EXPECT_EQ(t->subbankaramuse, 0u);
    EXPECT_EQ(t->loadingsubbank, -1);
}
} // namespace
