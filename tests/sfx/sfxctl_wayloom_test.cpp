// The interactive music controller over the music world: project registration and handles, the
// stream attach, the bounded project table, the library's shutdown and the callbacks' messages.
#include "sfx/sfxctl_wayloom.h"

#include "sound/path_bind.h"
#include "sound/snd_sys.h"
#include "support/report_log.h"
#include "wlmelvix_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{
using musictest::Flow;
using musictest::MusicEntry;
using musictest::Wayloom;

// The game's platform binding, noting whether the sound library's lock was held when the music
// library let it go (its shutdown).
class WitnessTern : public PathToTern6
{
  public:
    // The witness stores 0 or 1, so a value of -1 afterwards means this destructor never ran. The
    // value is static because it has to be read after the object itself is gone.
    ~WitnessTern() override { sLockedAtShutdown = sndgs.incritical > 0; }
    static inline int sLockedAtShutdown = -1;
};

// The fixture owns the maps and parameter blocks that the controller is given by pointer, so they
// have to stay in place while projects are registered.
class WayloomTest : public wlmtest::MusicObjectTest
{
  protected:
    // A controller set up and initialised as the music state does it, without the music object.
    SFXCTL_Wayloom &MakeController()
    {
        mController = new ("test: controller") SFXCTL_Wayloom;
        mController->SetupSFX(nullptr);
        mController->InitSFX();
        return *mController;
    }
    // A block for a map of the project id given (a refused map when bytes are given instead).
    stWLParms &Block(int projectID, const char *bank = "ZEPH_Music.mus", std::vector<uint8_t> bytes = {})
    {
        // An empty byte vector selects a small generated map for the project id. With bytes given,
        // the id is ignored.
        if (bytes.empty())
            bytes = testsupport::SmallMap(projectID).Bytes();
        // The map is stored as 64-bit words so that its start is aligned for them. Dividing by 8
        // rounds down, so one word is added to cover the remainder: 64 bytes get 9 words, 72 bytes
        // in all.
        mMaps.emplace_back(bytes.size() / 8 + 1);
        memcpy(mMaps.back().data(), bytes.data(), bytes.size());
        // Growing a deque at its end leaves references to earlier elements valid. Tests hold
        // several blocks at once and compare their addresses with the controller's table, which a
        // vector could break when it reallocates.
        mBlocks.emplace_back();
        stWLParms &b = mBlocks.back();
        b.musfile = bank;
        // This flag asks UpdateParams to poll the track status. A test that wants the status left
        // alone clears it afterwards.
        b.procflags = WLPROC_TRACKSTATUS;
        b.pmapfile = reinterpret_cast<char *>(mMaps.back().data());
        return b;
    }
    static int TrackCount() { return PATH_numtracks(PATH_ALLPROJECTS | PATH_ALLTRACKS); }
    static int MusicChannelHandle() { return gpJVXS_StrmMgr->GetStreamChannel(STYPE_MUSIC)->m_handle; }

    std::deque<std::vector<uint64_t>> mMaps;
    std::deque<stWLParms> mBlocks;
};

// The expected handles follow from the map's project id. Id 0 gives project 0x01000000, id 1 gives
// 0x02000000; the voice adds 0x10000000 to that, and the track is the voice plus 1, as in
// 0x12000000 and 0x12000001.
TEST_F(WayloomTest, ProjectsGetTheirHandlesAndOnlyTheFirstIsAttached)
{
    SFXCTL_Wayloom &c = MakeController();
    EXPECT_EQ(g_pSFXCTL_Wayloom, &c);
    EXPECT_EQ(pathgs.songprogress, &SFXCTL_Wayloom::SongProgressCallback);
    EXPECT_EQ(pathgs.eventaction, &SFXCTL_Wayloom::EventActionCallback);
    stWLParms &licensed = Block(0);
    stWLParms &interactive = Block(1, "ZEPH_Mus_1.mus");
    ASSERT_EQ(c.InitWLParms(&licensed, 0, 0), 0);
    ASSERT_EQ(c.InitWLParms(&interactive, 1, 0), 1);

    struct Case
    {
        const stWLParms &block;
        int32_t project, voice, track;
        bool attached;
    } cases[] = {{licensed, 0x01000000, 0x11000000, 0x11000001, true},
                 {interactive, 0x02000000, 0x12000000, 0x12000001, false}};
    for (const Case &k : cases)
    {
        SCOPED_TRACE(k.project);
        EXPECT_EQ(k.block.PATH_PROJECT, k.project);
        EXPECT_EQ(k.block.PATH_VOICE, k.voice);
        EXPECT_EQ(k.block.PATH_TRACK, k.track);
        EXPECT_TRUE(k.block.bdataloaded);
        EXPECT_EQ(k.block.bAttached, k.attached);
        EXPECT_NE(PATH_gettrackimp(k.track), nullptr);
    }
    EXPECT_EQ(c.m_projrefcnt, 2);
    EXPECT_EQ(SFXCTL_Wayloom::m_pWLParms[1], &interactive);
    EXPECT_EQ(c.GetHandle(0), MusicChannelHandle()) << "the licensed stream plays on the music channel";
    EXPECT_EQ(c.GetHandle(1), -1) << "the interactive one waits to be attached";
    // Index 4 lies just past the four-entry project table and has to give -1 like an unattached
    // project.
    EXPECT_EQ(c.GetHandle(4), -1);
    EXPECT_EQ(std::string(PATHI_gettrackptr(0x11000001)->musicfilename), "sound\\WLData\\ZEPH_Music.mus");

    // There is one music channel for both projects, so its handle moves from entry 0 to entry 1
    // here.
    c.DetachStreamInstance(&licensed);
    c.AttachStreamInstance(&interactive);
    EXPECT_FALSE(licensed.bAttached);
    EXPECT_EQ(c.GetHandle(0), -1);
    EXPECT_EQ(c.GetHandle(1), MusicChannelHandle());

    licensed.procflags = 0;
    // -7 is a marker that shows whether UpdateParams wrote to the block. The interactive block
    // keeps its flag and so shows that polling did take place in the same call.
    licensed.track_status = -7;
    c.UpdateParams(0.0f);
    EXPECT_EQ(licensed.track_status, -7) << "not polled without its flag";
    EXPECT_EQ(interactive.track_status, PATHTRACK_STOPPED);
}

TEST_F(WayloomTest, RefusedMapsBadNamesAndDisabledStreamingMakeNoTrack)
{
    SFXCTL_Wayloom &c = MakeController();
    // A refused map still takes a table entry and counts as a project, so the return value of 0
    // does not prove that a track exists; bdataloaded tells the two apart.
    stWLParms &refused = Block(0, "ZEPH_Music.mus", std::vector<uint8_t>(64, 0xEE));
    EXPECT_EQ(c.InitWLParms(&refused, 0, 0), 0);
    EXPECT_FALSE(refused.bdataloaded) << "registered without a track";
    EXPECT_EQ(c.m_projrefcnt, 1);
    EXPECT_EQ(c.GetHandle(0), -1);

    testsupport::ReportLog reports;
    const std::string longName(200, 'm');
    stWLParms &tooLong = Block(1, longName.c_str());
    EXPECT_EQ(c.InitWLParms(&tooLong, 1, 0), 1);
    // Here bdataloaded is true although no track was made: the map was accepted and only the music
    // file name was turned down.
    EXPECT_TRUE(tooLong.bdataloaded);
    EXPECT_EQ(PATHI_gettrackptr(0x12000001), nullptr) << "no track under a cut name";
    EXPECT_NE(reports.Text().find("too long"), std::string::npos) << reports.Text();

    IsAudioStreamingEnabled = 0;
    stWLParms &off = Block(2);
    // With streaming disabled the call returns 0, the same value as a registration in entry 0. The
    // projnum of -1 and the unchanged count show that nothing was registered.
    EXPECT_EQ(c.InitWLParms(&off, 2, 0), 0);
    EXPECT_EQ(off.projnum, -1);
    EXPECT_EQ(c.m_projrefcnt, 2);
}

TEST_F(WayloomTest, AFifthProjectIsRefusedWithAReport)
{
    SFXCTL_Wayloom &c = MakeController();
    for (int p = 0; p < 4; ++p)
        ASSERT_EQ(c.InitWLParms(&Block(p), p, 0), p);
    EXPECT_EQ(TrackCount(), 4);

    testsupport::ReportLog reports;
    stWLParms &fifth = Block(0);
    // The block is given a map file name because the report is expected to quote it.
    fifth.mapfile = "ZEPH_Mus_4.mpf";
    EXPECT_EQ(c.InitWLParms(&fifth, 0, 1), -1);
    EXPECT_EQ(fifth.projnum, -1);
    EXPECT_EQ(c.m_projrefcnt, 4);
    EXPECT_EQ(TrackCount(), 4) << "nothing was handed to the library";
    // The blocks were made in table order, so block p belongs in entry p; the refused fifth is
    // block 4 and must not have replaced any of them.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(SFXCTL_Wayloom::m_pWLParms[p], &mBlocks[static_cast<size_t>(p)]);
    EXPECT_NE(reports.Text().find("ZEPH_Mus_4.mpf"), std::string::npos) << reports.Text();
}

TEST_F(WayloomTest, TheLibraryShutsDownUnderTheLockOnlyWithTheLastProject)
{
    SFXCTL_Wayloom &c = MakeController();
    // The binding lives in the library's own memory, so it is destroyed by an explicit destructor
    // call and freed with PATHI_memfree. The replacement is built the same way, so that the
    // library can dispose of it at shutdown.
    pathgs.ternimp->~IPathToTern();
    PATHI_memfree(pathgs.ternimp);
    pathgs.ternimp = new (PATHI_memalloc(sizeof(WitnessTern))) WitnessTern();
    // The static would otherwise keep its value if the test ran again in the same process.
    WitnessTern::sLockedAtShutdown = -1;
    stWLParms &licensed = Block(0);
    stWLParms &interactive = Block(1, "ZEPH_Mus_1.mus");
    c.InitWLParms(&licensed, 0, 0);
    c.InitWLParms(&interactive, 1, 0);
    c.AttachStreamInstance(&interactive);
    c.DetachStreamInstance(&licensed);

    c.DestroyTrack(&interactive);
    EXPECT_EQ(c.m_projrefcnt, 1);
    EXPECT_EQ(WitnessTern::sLockedAtShutdown, -1) << "the licensed project keeps the library up";
    EXPECT_TRUE(pathgs.inited);
    EXPECT_EQ(PATH_gettrackimp(0x12000001), nullptr);
    EXPECT_NE(PATH_gettrackimp(0x11000001), nullptr);
    EXPECT_EQ(c.GetHandle(1), -1);
    EXPECT_NE(MusicChannelHandle(), -1) << "the attached stream was given back to the music channel";

    // Another project takes the free entry, never the licensed one's.
    stWLParms &next = Block(1, "ZEPH_Mus_2.mus");
    EXPECT_EQ(c.InitWLParms(&next, 1, 0), 1);
    EXPECT_EQ(SFXCTL_Wayloom::m_pWLParms[0], &licensed);
    // Entry 0 is now empty while entry 1 is in use, so the count of 1 cannot serve as the index of
    // the next free entry.
    c.DestroyTrack(&licensed);
    EXPECT_EQ(c.m_projrefcnt, 1);
    EXPECT_EQ(c.InitWLParms(&licensed, 0, 0), 0) << "the gap is filled first";
    EXPECT_EQ(SFXCTL_Wayloom::m_pWLParms[1], &next);

    c.DestroyTrack(&next);
    c.DestroyTrack(&licensed);
    // 1 means the binding was destroyed with the lock held; 0 would mean destroyed without it.
    EXPECT_EQ(WitnessTern::sLockedAtShutdown, 1);
    EXPECT_FALSE(pathgs.inited);
    EXPECT_EQ(c.m_projrefcnt, 0);
    // A second destroy must leave the count at 0, not take it to -1.
    c.DestroyTrack(&licensed);
    EXPECT_EQ(c.m_projrefcnt, 0) << "a project no longer registered is not counted again";
}

// On the licensed voice, 0x11000000, the node number is passed on unchanged whatever the map. On
// the interactive voice it is looked up for the current map, so node 409 gives part 0 in map 0 but
// no message in map 1.
TEST_F(WayloomTest, SongProgressReportsThePartOfTheCurrentInteractiveMap)
{
    MakeController();
    struct Case
    {
        int map, voice, node;
        std::vector<MusicEntry> heard;
    } cases[] = {
        {0, 0x11000000, 7, {Wayloom("PartUpdate", false, 0, 0, 7)}},
        {2, 0x11000000, 355, {Wayloom("PartUpdate", false, 0, 0, 355)}},
        {0, 0x12000000, 0, {Flow("PartUpdate", 4)}},
        {1, 0x12000000, 0, {Flow("PartUpdate", 4)}},
        {2, 0x12000000, 0, {Flow("PartUpdate", 4)}},
        {3, 0x12000000, 0, {Flow("PartUpdate", 4)}},
        {0, 0x12000000, 409, {Flow("PartUpdate", 0)}},
        {1, 0x12000000, 313, {Flow("PartUpdate", 8)}},
        {3, 0x12000000, 166, {Flow("PartUpdate", 3)}},
        {1, 0x12000000, 409, {}},                      // map 0's node, not map 1's
        {7, 0x12000000, 412, {Flow("PartUpdate", 8)}}, // no such map: map 0
        {0, 0x12000000, 999, {}},
    };
    for (const Case &k : cases)
    {
        SCOPED_TRACE(testing::Message() << "map " << k.map << " node " << k.node);
        SFXCTL_Wayloom::m_curinteractive = k.map;
        // A new log for each case keeps messages of earlier cases out of the comparison.
        musictest::MusicMessageLog log;
        SFXCTL_Wayloom::SongProgressCallback(k.voice, k.node);
        EXPECT_EQ(log.Entries(), k.heard);
    }
}

TEST_F(WayloomTest, SongProgressNodesAreKeptByTheProjectsThatAskForThem)
{
    SFXCTL_Wayloom &c = MakeController();
    stWLParms &licensed = Block(0);
    stWLParms &interactive = Block(1, "ZEPH_Mus_1.mus");
    c.InitWLParms(&licensed, 0, 0);
    c.InitWLParms(&interactive, 1, 0);
    // The flag is set after registration, so the callback has to read it from the block at the
    // time of the call.
    licensed.procflags |= WLPROC_NODES;
    SFXCTL_Wayloom::SongProgressCallback(0x12000000, 5);
    EXPECT_EQ(licensed.curnodeparm, -1) << "another voice";
    EXPECT_EQ(interactive.curnodeparm, -1) << "not asked for";
    SFXCTL_Wayloom::SongProgressCallback(0x11000000, 5);
    EXPECT_EQ(licensed.curnodeparm, 5);
}

// Code 2 sends two messages, and their order is compared too. Code 3 maps parameters 0 and 1 to
// events 19 and 20, and parameter 2 sends nothing.
TEST_F(WayloomTest, ActionCallbacksEndThePieceOrSendTheActionEvents)
{
    MakeController();
    struct Case
    {
        int code, param;
        std::vector<MusicEntry> heard;
    } cases[] = {
        {2, 0, {Wayloom("InteractiveDone", false, 0, 0, 0), Flow("InteractiveDone", 0)}},
        {3, 0, {Wayloom("Event", false, 19, 0, 0)}},
        {3, 1, {Wayloom("Event", false, 20, 0, 0)}},
        {3, 2, {}},
        {1, 0, {}},
        {4, 1, {}},
    };
    for (const Case &k : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << k.code << " param " << k.param);
        musictest::MusicMessageLog log;
        SFXCTL_Wayloom::EventActionCallback(0, k.code, k.param);
        EXPECT_EQ(log.Entries(), k.heard);
    }
}

TEST_F(WayloomTest, TheDestructorLetsEveryProjectAndTheLibraryGo)
{
    SFXCTL_Wayloom &c = MakeController();
    c.InitWLParms(&Block(0), 0, 0);
    c.InitWLParms(&Block(1, "ZEPH_Mus_1.mus"), 1, 0);
    // Both projects are still registered here, so the destructor itself has to release them and
    // shut the library down. From here on the reference c is dangling, and the checks below use
    // only statics and globals.
    delete mController;
    mController = nullptr;
    EXPECT_EQ(g_pSFXCTL_Wayloom, nullptr);
    EXPECT_FALSE(pathgs.inited);
    for (stWLParms *p : SFXCTL_Wayloom::m_pWLParms)
        EXPECT_EQ(p, nullptr);
    EXPECT_NE(MusicChannelHandle(), -1) << "the music channel keeps its stream";
}

} // namespace
