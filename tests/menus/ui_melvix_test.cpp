// The music playlist screen on a written "Mel_vix_Jukebox.fng" over the front-end rig, with a
// song list of its own: the rows, moving a grabbed song, playability and play order, the copy
// restored on discard, and the messages to the music system.
#include "menus/ui_melvix.h"

#include "audio/audio_settings.h"
#include "base/message.h"
#include "base/message_system.h"
#include "gameplay/gmessages.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_screen_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace ui_melvix_test
{
using namespace fe_screen_fixture;

constexpr const char *kPkg = "Mel_vix_Jukebox.fng";
constexpr uint32_t kLeave = 0x587C018B;
constexpr uint32_t kPadLTrigger = 0x5073EF13, kPadButton4 = 0xC519BFC3, kPadButton5 = 0xC519BFC4;
constexpr uint32_t kDiscardYes = 0x775DBA97;
// Hashes of the first row's number and song name. Row k, counted from 0, uses the hash plus k, so
// the third row's number is kNumber + 2.
constexpr uint32_t kNumber = 0xE454E9A5, kSongName = 0x2890C8AF;

struct Heard
{
    uint32_t port;
    uint32_t pathEvent;
};
// Global because the handlers are plain functions and have no fixture to write to. SetUp and Make
// empty it, so a test sees only what was sent after Make.
std::vector<Heard> gHeard;
// Each port has its own function, and the function writes down the port. That is how the log keeps
// the two kinds of message apart.
void HearReRead(const MControlWayloom &m)
{
    gHeard.push_back({stringhash32("MelvixInit"), m.GetPathEvent()});
}
void HearPreview(const MControlWayloom &m)
{
    gHeard.push_back({stringhash32("Wayloom5"), m.GetPathEvent()});
}

std::vector<uint8_t> JukeboxPackage()
{
    ScreenPackageBuilder b(kPkg);
    b.Image("ARRAY_SCROLL_REGION", 0, 0, 400, 120);
    for (int k = 0; k < 4; ++k)
    {
        // Four rows 30 apart, at -60, -30, 0 and 30. A list of five songs is thus longer than the
        // rows and has to scroll.
        const float y = -60.0f + 30.0f * static_cast<float>(k);
        for (uint32_t base : {0xE454E9A5u, 0x66646FC4u, 0x2890C8AFu, 0x77BD189Eu, 0xF3EBDC4Eu})
            b.String(base + static_cast<uint32_t>(k), 0, y);
        b.Image("MOUSE_REGION_" + std::to_string(k + 1), 0, y, 400, 28);
    }
    b.Image("ScrollBar_Backing", 210, 0, 10, 120).Image("ScrollBar_Handle", 210, -50, 10, 20);
    b.String(UIMelvixScreen::kTrackOrder, 0, -100);
    return b.Write();
}

// Replaces the global song list and the profile database, and listens on the two ports the screen
// posts to. The tests check the profile's playlist directly, because the screen edits it in place.
class MelvixTest : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSaved = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedSongs = Songs;
        mSavedMaxSongs = g_MaxSongs;
        // Runs only after the old list and count have been saved, because it overwrites both
        // globals.
        UseSongs(5);
        gHeard.clear();
        Vexil::System::Init(); // the post office lives for the program once made
        mReRead = Vexil::Handler(&HearReRead)._AddToPort(UCrc32("MelvixInit"));
        mPreview = Vexil::Handler(&HearPreview)._AddToPort(UCrc32("Wayloom5"));
    }
    void TearDown() override
    {
        screen.reset();
        // The discard test leaves its question open, and the dialog state is shared by the
        // program, so it is closed here.
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        // The ports outlive the fixture. A handler left in place would go on logging messages
        // during later tests.
        Vexil::Handler::Destroy(mReRead);
        Vexil::Handler::Destroy(mPreview);
        // Until this line the global list points into mPointers, which is about to be destroyed
        // with the fixture.
        Songs = mSavedSongs;
        g_MaxSongs = mSavedMaxSongs;
        FEDatabase = mSaved;
    }
    // n songs "Song 0" .. in a playlist in song order, every one playing everywhere.
    void UseSongs(int n)
    {
        mNames.clear();
        mInfos.clear();
        mPointers.clear();
        // Reserved up front because each stSongInfo keeps the c_str() of its name. If the vector
        // grew and moved its strings, those pointers would be left dangling, above all for names
        // as short as "Song 0".
        mNames.reserve(static_cast<size_t>(n));
        mInfos.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            mNames.push_back("Song " + std::to_string(i));
            // The last value is the song's event, 100 for song 0 and 103 for song 3, so a preview
            // message tells which song was meant.
            mInfos.push_back(stSongInfo{mNames.back().c_str(), "Artist", "Album", "ALL", 100 + i});
        }
        // Addresses are taken in a second pass, when mInfos is complete and will not move its
        // elements again.
        for (stSongInfo &info : mInfos)
            mPointers.push_back(&info);
        Songs = mPointers.data();
        g_MaxSongs = n;
        // Fills every playlist entry, not just n. With five songs the entries from 5 on hold song
        // 0, so no index points past the list.
        for (int i = 0; i < kMaxPlaylistSongs; ++i)
            Playlist()[i] = JukeboxEntry{static_cast<uint32_t>(i < n ? i : 0), ePLAY_ALL};
    }
    JukeboxEntry *Playlist() { return mDatabase.GetUserProfile(0)->Playlist; }
    AudioSettings &Audio() { return mDatabase.GetUserProfile(0)->GetOptions()->TheAudioSettings; }
    void Make()
    {
        ASSERT_NE(PushOver(kPkg, JukeboxPackage()), nullptr);
        data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
        screen = std::make_unique<UIMelvixScreen>(&data);
        Send(FE_MSG_INIT_COMPLETE);
        mFE.Service();
        // What the screen sends while it starts up is thrown away, so the counts in the tests
        // begin at zero.
        mFE.rig.ClearLogs();
        gHeard.clear();
    }
    void Send(uint32_t msg, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            screen->NotificationMessage(msg, nullptr, 0, 0);
    }
    std::string RowText(uint32_t base, int k) { return mFE.Text(kPkg, base + static_cast<uint32_t>(k)); }
    std::vector<uint32_t> Order(int n)
    {
        std::vector<uint32_t> order;
        for (int i = 0; i < n; ++i)
            order.push_back(Playlist()[i].SongIndex);
        return order;
    }
    // Counts re-read requests only: the MelvixInit port with path event 0. Previews arrive on the
    // other port and are left out.
    int ReReads() const
    {
        int n = 0;
        for (const Heard &h : gHeard)
            n += h.port == stringhash32("MelvixInit") && h.pathEvent == 0;
        return n;
    }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSaved = nullptr;
    const stSongInfo *const *mSavedSongs = nullptr;
    int mSavedMaxSongs = 0;
    std::vector<std::string> mNames;
    std::vector<stSongInfo> mInfos;
    std::vector<const stSongInfo *> mPointers;
    Vexil::_h_HHANDLER__ *mReRead = nullptr;
    Vexil::_h_HHANDLER__ *mPreview = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<UIMelvixScreen> screen;
};

TEST_F(MelvixTest, ALongerSongListKeepsToTheThirtyPlaylistEntries)
{
    // One song more than the playlist has entries, to reach the limit. SetUp already gave five,
    // and this call replaces them before the screen is built.
    UseSongs(31);
    Make();
    EXPECT_EQ(screen->NumSongs, 30);
    EXPECT_EQ(screen->Tracks.GetNumData(), 30u);
    // Forty presses for thirty rows: the highlight must stop on the last one and not wrap round.
    Send(FE_MSG_PAD_DOWN, 40);
    Send(kPadButton5);
    Send(FE_MSG_PAD_DOWN, 3);
    EXPECT_EQ(Order(30).back(), 29u) << "the last entry stays in place";
    Send(FE_MSG_PAD_LEFT);
    // The change lands on entry 29, which shows that the highlight stayed with the grabbed song at
    // the end.
    EXPECT_EQ(Playlist()[29].PlayabilityField, ePLAY_RACE);
}

TEST_F(MelvixTest, AGrabbedSongMovesUpAndTheRowsAreRenumbered)
{
    Make();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(RowText(kNumber, k), std::to_string(k + 1)) << "numbered from 1";
    Send(FE_MSG_PAD_UP);
    // Node indexes count from 1, so 1 is the first row.
    EXPECT_EQ(screen->Tracks.GetNodeIndex(screen->Tracks.GetSelectedDatum()), 1) << "no wrap past the first song";
    Send(FE_MSG_PAD_DOWN, 2);
    Send(kPadButton5);
    ASSERT_TRUE(screen->bTrackGrabbed);
    // Song 2 trades places with its upper neighbour at each press: 0 1 2 becomes 0 2 1 and then 2
    // 0 1. Each move posts one re-read, hence the 2 expected below.
    Send(FE_MSG_PAD_UP, 2);
    EXPECT_EQ(Order(5), (std::vector<uint32_t>{2, 0, 1, 3, 4})) << "in the profile at once";
    EXPECT_EQ(RowText(kSongName, 0), "Song 2");
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(RowText(kNumber, k), std::to_string(k + 1));
    EXPECT_EQ(ReReads(), 2);
    Send(kPadButton5);
    Send(FE_MSG_PAD_DOWN);
    EXPECT_EQ(Order(5), (std::vector<uint32_t>{2, 0, 1, 3, 4})) << "released: the highlight moves, not the song";
}

TEST_F(MelvixTest, PlayabilityAndPlayOrderRingAndBackRestoresTheCopy)
{
    // Set before Make, so the copy the screen takes for a discard holds "off" for the first entry.
    // The last checks rely on that.
    Playlist()[0].PlayabilityField = ePLAY_OFF;
    Make();
    Send(FE_MSG_PAD_LEFT);
    EXPECT_EQ(Playlist()[0].PlayabilityField, ePLAY_ALL) << "left from off";
    Send(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Playlist()[0].PlayabilityField, ePLAY_OFF) << "right from everywhere";
    Send(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(Playlist()[0].PlayabilityField, ePLAY_MENU);
    // Written behind the screen after it took its copy. The copy still holds the earlier 0, and
    // that is what the discard brings back.
    Audio().PlayState = 1;
    Send(kPadLTrigger);
    EXPECT_EQ(Audio().PlayState, 0) << "the order rings back";
    Send(kPadLTrigger);
    EXPECT_EQ(Audio().PlayState, 1);
    EXPECT_EQ(FEngFindString(kPkg, UIMelvixScreen::kTrackOrder)->GetLabelHash(), 0xA9C9C8F7u);
    Send(FE_MSG_PAD_DOWN);
    Send(kPadButton5);
    Send(FE_MSG_PAD_UP);
    ASSERT_EQ(Order(2), (std::vector<uint32_t>{1, 0}));

    // The song move above has already posted a re-read. Cleared here, so the 1 expected below is
    // the one sent by back.
    gHeard.clear();
    Send(FE_MSG_PAD_BACK);
    mFE.Service();
    EXPECT_TRUE(mFE.rig.Deliveries(kLeave).empty()) << "changed: asks";
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, kDiscardYes);
    EXPECT_EQ(ReReads(), 1);
    // The dialog's answer is sent to the screen by hand. Only now are order, playability and play
    // state restored and the leave posted.
    Send(kDiscardYes);
    EXPECT_EQ(Order(2), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Playlist()[0].PlayabilityField, ePLAY_OFF);
    EXPECT_EQ(Audio().PlayState, 0);
    mFE.Service();
    EXPECT_EQ(mFE.rig.Deliveries(kLeave).size(), 1u);
}

TEST_F(MelvixTest, BackUnchangedLeavesAtOnceAndTheExitTellsTheMusicSystem)
{
    Make();
    Send(FE_MSG_PAD_BACK);
    mFE.Service();
    EXPECT_EQ(mFE.rig.Deliveries(kLeave).size(), 1u);
    EXPECT_EQ(ReReads(), 1) << "re-read even without a change";
    Send(kPadButton4);
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard.back().port, stringhash32("Wayloom5"));
    EXPECT_EQ(gHeard.back().pathEvent, 100u) << "the highlighted song's event";
    // The mark is cleared right before the exit, so if it is set afterwards, the exit did it.
    mDatabase.SetOptionsDirty(false);
    Send(FE_MSG_EXIT_COMPLETE);
    // The exit's last message carries this value in place of a song's event. The test's songs use
    // 100 to 104, so it cannot be mistaken for a preview.
    EXPECT_EQ(gHeard.back().pathEvent, 0xFFFFFFFFu);
    EXPECT_FALSE(mDatabase.IsOptionsDirty());
    mFE.Service();
    EXPECT_EQ(mFE.Top(), "MainMenu_Sub.fng");
}

// Leaving any way but the discard keeps a change in the profile and marks the options changed, so
// that leaving the options menu asks to save them; a change put back by hand counts as none.
struct ExitCase
{
    // Also becomes the end of the test's name, so it must be unique among the cases and hold only
    // letters and digits.
    const char *name;
    std::vector<uint32_t> presses;
    bool dirty;
};

class MelvixExitTest : public MelvixTest, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(MelvixExitTest, TheExitKeepsTheProfileAndMarksAChange)
{
    // Fixed before Make, so the comparison at exit starts from a known play state and one press of
    // the trigger counts as a change.
    Audio().PlayState = 0;
    Make();
    for (uint32_t msg : GetParam().presses)
        Send(msg);
    // Order, playability and play state are noted after the presses and compared after the exit:
    // leaving this way must keep the edits, not put the copy back.
    const std::vector<uint32_t> order = Order(5);
    const uint8_t plays = Playlist()[0].PlayabilityField;
    const int playState = Audio().PlayState;
    mDatabase.SetOptionsDirty(false);
    Send(FE_MSG_EXIT_COMPLETE);
    EXPECT_EQ(mDatabase.IsOptionsDirty(), GetParam().dirty);
    EXPECT_EQ(Order(5), order);
    EXPECT_EQ(Playlist()[0].PlayabilityField, plays);
    EXPECT_EQ(Audio().PlayState, playState);
    mDatabase.SetOptionsDirty(true);
    // The second exit starts with the mark already set. The put-back case matters most here, as
    // the screen finds no change of its own and still must not clear it.
    Send(FE_MSG_EXIT_COMPLETE);
    EXPECT_TRUE(mDatabase.IsOptionsDirty()) << "an earlier page's change stays marked";
}

// In the song order case the highlight moves to song 1, grabs it and lifts it over song 0. In the
// last case, left and right cancel out and the entry is back at ePLAY_ALL.
INSTANTIATE_TEST_SUITE_P(Changes, MelvixExitTest,
                         ::testing::Values(ExitCase{"Playability", {FE_MSG_PAD_LEFT}, true},
                                           ExitCase{"PlayOrder", {kPadLTrigger}, true},
                                           ExitCase{"SongOrder", {FE_MSG_PAD_DOWN, kPadButton5, FE_MSG_PAD_UP}, true},
                                           ExitCase{"ChangedAndPutBack", {FE_MSG_PAD_LEFT, FE_MSG_PAD_RIGHT}, false}),
                         [](const ::testing::TestParamInfo<ExitCase> &info) { return std::string(info.param.name); });

TEST_F(MelvixTest, ASongThePlaylistNoLongerHoldsChangesNothing)
{
    Make();
    for (int i = 0; i < 5; ++i)
        Playlist()[i].SongIndex = 4; // replaced behind the screen
    // The entries now hold 4 4 4 4 3, so song 0 is nowhere in the playlist although its row is
    // still highlighted.
    Playlist()[4].SongIndex = 3;
    Send(FE_MSG_PAD_LEFT); // the highlighted row still shows song 0
    // All entries are checked, because a failed search that fell back to the first or last entry
    // would change just that one.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Playlist()[i].PlayabilityField, ePLAY_ALL) << i;
}
} // namespace ui_melvix_test
