// The music object over the path library and its controller: set-up and registration, the
// messages, starting licensed music, ambience and the pursuit score, the project swap, the mixer's
// volumes and triggers, and the pursuit-breaker filter.
#include "sfx/wlmelvix_fixture.h"

#include "hud/chyron.h"
#include "menus/movie_player.h"
#include "support/movie_player_rig.h"
#include "sound/snd_strm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace
{
using wlmtest::SongEvent;

// Serves as an index outside any event table, as the Wayloom5 argument that asks for the next
// song, and as the MelvixInit argument that also forgets the last song.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Provides two starting points, a song already heard and a score just started. The tests then send
// messages or set fields by hand and read the object's state, the path queues and the mixer
// outputs.
class WLMelvixTest : public wlmtest::MusicObjectTest
{
  protected:
    // Licensed music playing song 0 of a playlist of three, its first part reported.
    SFXObj_WLMelvix &PlayingFirstSong()
    {
        Playlist({ePLAY_ALL, ePLAY_ALL, ePLAY_ALL});
        SFXObj_WLMelvix &music = Make();
        // The stopped status makes the first Step choose and send song 0.
        Hold(WL_LICENSED_MUSIC, PATHTRACK_STOPPED);
        Step();
        EXPECT_EQ(music.m_CurPathEvent, SongEvent(0));
        Hold(WL_LICENSED_MUSIC, PATHTRACK_PLAYING);
        Send("PartUpdate", 0, 0, 3);
        // The report just raises m_bClearSkipUpdate, and it takes this Step to end the pending
        // state.
        Step();
        EXPECT_FALSE(music.m_bSkipUpdate);
        return music;
    }
    // The interactive score started from licensed music.
    SFXObj_WLMelvix &PlayingScore()
    {
        SFXObj_WLMelvix &music = Make(WL_INTERACTIVE_01);
        // Started directly, without a pursuit and without a frame, so nothing is queued on the
        // score's project yet when this returns.
        music.StartInteractiveMusic(WLMusic::kInteractiveStartEvent);
        EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_INTERACTIVE);
        return music;
    }
    // Handles are kept signed, while the library looks tracks up by an unsigned value.
    static PATHTRACK *Track(int32_t handle) { return PATHI_gettrackptr(static_cast<unsigned int>(handle)); }
};

TEST_F(WLMelvixTest, SetUpRegistersBothProjectsWithTheirHandles)
{
    SFXObj_WLMelvix &music = Make(WL_INTERACTIVE_02);
    EXPECT_EQ(mInputs[SndBase::kConnectedWord], 1);
    EXPECT_EQ(SFXCTL_Wayloom::m_curinteractive, WL_INTERACTIVE_02);
    const stWLParms &licensed = music.m_WLParms[WL_LICENSED_MUSIC];
    const stWLParms &interactive = music.m_WLParms[WL_INTERACTIVE_MUSIC];
    EXPECT_STREQ(licensed.mapfile, "ZEPH_Music.mpf");
    EXPECT_STREQ(licensed.musfile, "ZEPH_Music.mus");
    // Projects count from 0 and the file names from 1, so WL_INTERACTIVE_02 uses number 3.
    EXPECT_STREQ(interactive.mapfile, "ZEPH_Mus_3.mpf") << "named by the project the row maps follow";
    EXPECT_STREQ(interactive.musfile, "ZEPH_Mus_3.mus");
    // Project numbers are given out in the order of registration, the licensed one first.
    EXPECT_EQ(licensed.projnum, 0);
    EXPECT_EQ(interactive.projnum, 1);
    EXPECT_EQ(licensed.PATH_TRACK, 0x11000001);
    EXPECT_EQ(interactive.PATH_TRACK, 0x12000001);
    EXPECT_EQ(licensed.PATH_TRACKID, -1);
    EXPECT_EQ(licensed.procflags, WLPROC_TRACKSTATUS);
    EXPECT_TRUE(licensed.bdataloaded);
    EXPECT_TRUE(interactive.bdataloaded);
    EXPECT_NE(music.m_Flags & IS_PATH_INITED, 0u);
    // The score registered here is the one asked for, so no swap is left pending.
    EXPECT_EQ(music.m_Flags & SWAP_INTERACTIVE, 0u);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
    EXPECT_EQ(music.m_MelvixState, MELVIX_IG);

    // The music state re-initialises its objects whenever assets arrive.
    music.InitSFX();
    // Still the two from Make: a second InitSFX has to recognise projects that are already
    // registered.
    EXPECT_EQ(Controller().m_projrefcnt, 2) << "no project registered twice";
}

TEST_F(WLMelvixTest, TheFrontEndRegistersOnlyTheLicensedProjectAndStartsOnTheSplash)
{
    // Set before Make, because the mode decides which projects are registered and how the music
    // starts.
    mSound->m_eSndGameMode = SND_FRONTEND;
    SFXObj_WLMelvix &fe = Make();
    EXPECT_EQ(fe.m_MelvixState, MELVIX_FE);
    // -1 stands for a project that is not registered.
    EXPECT_EQ(fe.m_WLParms[WL_INTERACTIVE_MUSIC].projnum, -1);
    // The paths count as ready with the licensed project alone. Waiting for both would keep the
    // front end silent.
    EXPECT_NE(fe.m_Flags & IS_PATH_INITED, 0u);
    EXPECT_EQ(fe.m_MusicType, eMUSIC_TYPE_SPLASH) << "the front end starts on the splash";
}

TEST_F(WLMelvixTest, SplitScreenRegistersOnlyTheLicensedProject)
{
    mSound->m_ePlayerMixMode = JVXS3D_TWO_PLAYER_MIX;
    SFXObj_WLMelvix &music = Make(); // the interactive map is listed: only the mix keeps it out
    EXPECT_NE(music.m_Flags & IS_SPLITSCREEN, 0u);
    EXPECT_EQ(music.m_WLParms[WL_INTERACTIVE_MUSIC].projnum, -1);
    // One project instead of the usual two, and the paths still count as ready.
    EXPECT_EQ(Controller().m_projrefcnt, 1);
    EXPECT_NE(music.m_Flags & IS_PATH_INITED, 0u);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
}

TEST_F(WLMelvixTest, AMapWhoseTablesRunPastItsDataIsNotRegistered)
{
    std::vector<uint8_t> map = wlmtest::LicensedMap().Bytes();
    map.resize(map.size() / 2); // the header still claims the whole map
    // Listed under the same name before Make, so that registration meets the shortened data.
    List(WLMusic::kLicensedMap, map);
    SFXObj_WLMelvix &music = Make();
    EXPECT_EQ(music.m_WLParms[WL_LICENSED_MUSIC].projnum, -1);
    // The number is 0 and not the usual 1, because the refused licensed map did not use one up.
    EXPECT_EQ(music.m_WLParms[WL_INTERACTIVE_MUSIC].projnum, 0) << "the interactive one is still registered";
}

TEST_F(WLMelvixTest, WithoutStreamingNothingIsRegisteredOrSent)
{
    // Switched off before Make, so that registration already sees it.
    IsAudioStreamingEnabled = 0;
    Playlist({ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    EXPECT_EQ(music.m_WLParms[WL_LICENSED_MUSIC].projnum, -1);
    EXPECT_EQ(music.m_Flags & IS_PATH_INITED, 0u);
    // With streaming on, this index would start the splash and the next message would start a
    // song. Here both must leave the current event at 0.
    Send("Event", 16);
    Send("Wayloom5", SongEvent(1));
    Step(3);
    EXPECT_EQ(music.m_CurPathEvent, 0u);
    EXPECT_EQ(Controller().m_projrefcnt, 0);
}

TEST_F(WLMelvixTest, LicensedMusicStartsTheFirstSongAndSendsItOnce)
{
    Playlist({ePLAY_ALL, ePLAY_ALL, ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    // A stopped track is what makes the update look for a song to start.
    Hold(WL_LICENSED_MUSIC, PATHTRACK_STOPPED);
    Step();
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
    EXPECT_EQ(music.m_CurPathEvent, SongEvent(0));
    // The previous event catches up with the current one when the event is sent, so equal values
    // mean that nothing is waiting.
    EXPECT_EQ(music.m_PrevPathEvent, SongEvent(0)) << "sent";
    EXPECT_FALSE(music.m_bPathFAILED);
    // 0 means that no event is left to send. A request sets it to 1 until ProcessUpdate has passed
    // the event on.
    EXPECT_EQ(music.m_WLParms[WL_LICENSED_MUSIC].queue_next, 0);
    EXPECT_EQ(Queued(0), std::vector<uint32_t>{SongEvent(0)});
    EXPECT_TRUE(music.m_WLParms[WL_LICENSED_MUSIC].bAttached);
    EXPECT_TRUE(music.m_bSkipUpdate) << "silent until the first part is reported";
    EXPECT_EQ(mStreams->GetStreamChannel(STYPE_MUSIC)->m_vol, 0);
    // The caption is held back as well, until the song can be heard.
    EXPECT_EQ(music.m_Flags & CHYRON_SERVICED, 0u);
    EXPECT_NE(music.m_Flags & SWAP_INTERACTIVE, 0u) << "coming back to licensed music swaps the score";

    Send("PartUpdate", 0, 0, 7);
    // The report does not end the pending state itself. It sets this mark, and the next Step lifts
    // the mute and shows the caption.
    EXPECT_TRUE(music.m_bClearSkipUpdate);
    EXPECT_EQ(music.m_CurPart, 7);
    Step();
    EXPECT_FALSE(music.m_bSkipUpdate);
    EXPECT_NE(music.m_Flags & CHYRON_SERVICED, 0u);
    EXPECT_STREQ(GetChyronTexts().Song, "song 0");
}

TEST_F(WLMelvixTest, NoCaptionWhileAMovieRuns)
{
    testsupport::MoviePlayerRig movie;
    // The movie runs before the song starts, so the first chance to show the caption falls while
    // it is playing.
    movie.Play();
    PlayingFirstSong();
    EXPECT_EQ(Music().m_Flags & CHYRON_SERVICED, 0u);
    movie.PlayToEnd();
    ASSERT_EQ(gMoviePlayer->GetStatus(), MOVIEPLAYER_COMPLETED);
    // The flag stayed clear during the movie, so the caption was put off and not lost: one update
    // after the end shows it.
    Step();
    EXPECT_NE(Music().m_Flags & CHYRON_SERVICED, 0u);
}

TEST_F(WLMelvixTest, NextSongButtonStopsTheSongAndTheUpdateStartsTheNext)
{
    SFXObj_WLMelvix &music = PlayingFirstSong();
    Send("Wayloom5", kNone);
    // The message just clears the queue. Choosing song 1 is left to the next update that sees the
    // track stopped.
    EXPECT_TRUE(Queued(0).empty()) << "events cleared";
    Hold(WL_LICENSED_MUSIC, PATHTRACK_STOPPED); // the stop as the poll sees it
    Step();
    EXPECT_EQ(music.m_CurPathEvent, SongEvent(1));
    EXPECT_EQ(Queued(0), std::vector<uint32_t>{SongEvent(1)});

    // Ignored while the next song is pending, and without a song list to choose from.
    Send("Wayloom5", kNone);
    // Song 1 still waits for its first part, so a second press must not clear it from the queue.
    EXPECT_EQ(Queued(0), std::vector<uint32_t>{SongEvent(1)});
    // The report and the Step end the pending state, so that the missing song list is the one
    // reason for the next press to be ignored.
    Send("PartUpdate", 0, 0, 0);
    Hold(WL_LICENSED_MUSIC, PATHTRACK_PLAYING);
    Step();
    Settings().MelvixMode = 0;
    Send("Wayloom5", kNone);
    EXPECT_EQ(Queued(0), std::vector<uint32_t>{SongEvent(1)});
}

TEST_F(WLMelvixTest, AJukeboxPreviewPlaysItsSong)
{
    // Race songs alone leave the front end with no song of its own, so the preview has to play one
    // that the menu's jukebox would not choose.
    Playlist({ePLAY_RACE, ePLAY_RACE, ePLAY_RACE});
    mSound->m_eSndGameMode = SND_FRONTEND;
    SFXObj_WLMelvix &music = Make();
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_FE].TraxMask, 0u);
    Send("Wayloom5", SongEvent(2));
    // Bit 31 makes the mask non-zero although no song is enabled.
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_FE].TraxMask, 0x80000000u) << "a marker, no song";
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
    EXPECT_EQ(music.m_CurPathEvent, SongEvent(2));
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_FE].PlayTrackIndex, 2);
    EXPECT_TRUE(music.m_bSkipUpdate);
    // The message sets the current event and mutes the music. The event reaches the queue with
    // this update.
    Step();
    EXPECT_EQ(Queued(0), std::vector<uint32_t>{SongEvent(2)});
}

TEST_F(WLMelvixTest, StartingLicensedMusicFollowsTheSoundMode)
{
    // A street race needs NIS321_SET and must not have NIS_ISPLAYING. A challenge goes by the
    // interactive setting: refused when it is on, even with the flag, and allowed when it is off,
    // even without it. The front end and free roam need neither.
    struct Case
    {
        eSndGameMode mode;
        bool interactiveOn;
        uint32_t flags;
        bool starts;
    } cases[] = {
        {SND_FRONTEND, true, 0, true},
        {SND_FREEROAM, true, 0, true},
        {SND_CHALLENGERACE, true, NIS321_SET, false},
        {SND_CHALLENGERACE, false, 0, true},
        {SND_STREETRACE, true, 0, false},
        {SND_STREETRACE, true, NIS321_SET, true},
        {SND_STREETRACE, true, NIS321_SET | NIS_ISPLAYING, false},
        {SND_DRAGRACE, true, NIS321_SET, true},
    };
    Playlist({ePLAY_ALL, ePLAY_ALL, ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    for (const Case &c : cases)
    {
        mSound->m_eSndGameMode = c.mode;
        Settings().InteractiveMusicMode = c.interactiveOn ? 1 : 0;
        // The two scene flags are cleared before the row's own are added, so nothing is carried
        // over from the row before.
        music.m_Flags = (music.m_Flags & ~(NIS321_SET | NIS_ISPLAYING)) | c.flags;
        // The type and event start from known ambience values, so a refused start shows as both
        // being unchanged.
        music.m_MusicType = eMUSIC_TYPE_AMBIENCE;
        music.m_CurPathEvent = 0x0127205F;
        music.StartLicensedMusic(SongEvent(1));
        EXPECT_EQ(music.m_MusicType == eMUSIC_TYPE_LICENCED, c.starts) << c.mode << " " << c.flags;
        EXPECT_EQ(music.m_CurPathEvent, c.starts ? SongEvent(1) : 0x0127205Fu) << c.mode << " " << c.flags;
    }
}

TEST_F(WLMelvixTest, AnEventOfNoSongMarksSongZeroAndPlaysAsItIs)
{
    Playlist({ePLAY_ALL, ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    // Read after Make, when the jukebox has been built but no song has been taken yet.
    const uint32_t bits = SFXObj_WLMelvix::m_Melvix[MELVIX_IG].PlayBits;
    music.StartLicensedMusic(0x01C53FC7);
    EXPECT_EQ(music.m_CurPathEvent, 0x01C53FC7u);
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_IG].PlayTrackIndex, 0);
    // Song 0 is marked as played although it does not sound: with songs 0 and 1 still to play,
    // 0b11 becomes 0b10.
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_IG].PlayBits, bits ^ 1u);
    // The flag is set without a caption being shown, which keeps the update from showing one
    // later.
    EXPECT_NE(music.m_Flags & CHYRON_SERVICED, 0u) << "no caption for it";
}

TEST_F(WLMelvixTest, MusicEventsOutsideTheScore)
{
    struct Case
    {
        eMUSIC_TYPE type;
        uint32_t index;
        // The event expected in the licensed queue. Outside the score, just index 16 (splash
        // start) and index 9 (splash end) lead to one in these rows.
        uint32_t sent; // 0: nothing
    } cases[] = {
        {eMUSIC_TYPE_LICENCED, 16, WLMusic::kSplashStartEvent},
        {eMUSIC_TYPE_AMBIENCE, 9, WLMusic::kSplashEndEvent},
        {eMUSIC_TYPE_SPLASH, 9, WLMusic::kSplashEndEvent},
        {eMUSIC_TYPE_LICENCED, 3, 0},
        {eMUSIC_TYPE_LICENCED, 10, 0},
        {eMUSIC_TYPE_AMBIENCE, 14, 0},
        {eMUSIC_TYPE_LICENCED, 15, 0},
        {eMUSIC_TYPE_SPLASH, 17, 0},
        {eMUSIC_TYPE_LICENCED, 19, 0},
        {eMUSIC_TYPE_AMBIENCE, 20, 0},
        {eMUSIC_TYPE_LICENCED, 21, 0},
        {eMUSIC_TYPE_LICENCED, kNone, 0},
    };
    SFXObj_WLMelvix &music = Make();
    for (const Case &c : cases)
    {
        // Emptied for each row, so the queue holds nothing but what the row itself sent.
        PATH_clearallevents(static_cast<int>(PATH_ALLPROJECTS));
        music.m_MusicType = c.type;
        // Equal values mean that no event is waiting, so whatever changes afterwards comes from
        // the message.
        music.m_CurPathEvent = music.m_PrevPathEvent = 0x0127205F;
        // Cleared beforehand, so the check at the end of the row proves that the message asked for
        // no swap. While the score plays, index 19 does ask for one.
        music.m_Flags &= ~(SWAP_INTERACTIVE | LOAD_INTERACTIVE);
        Send("Event", c.index);
        EXPECT_EQ(Queued(0), c.sent ? std::vector<uint32_t>{c.sent} : std::vector<uint32_t>{})
            << c.type << " " << c.index;
        EXPECT_EQ(music.m_CurPathEvent, c.sent ? c.sent : 0x0127205Fu) << c.type << " " << c.index;
        EXPECT_EQ(music.m_Flags & SWAP_INTERACTIVE, 0u);
    }
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
    PATH_clearallevents(static_cast<int>(PATH_ALLPROJECTS));
    // Starts again with no current event, so that the first splash start is new and the second one
    // is a repeat.
    music.m_CurPathEvent = 0;
    Send("Event", 16);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_SPLASH) << "the splash start accepted";
    Send("Event", 16);
    EXPECT_EQ(Queued(0), std::vector<uint32_t>{WLMusic::kSplashStartEvent}) << "the same event is not sent again";
}

TEST_F(WLMelvixTest, ScoreEventsByRowAndOutOfRangeIndicesIgnored)
{
    SFXObj_WLMelvix &music = PlayingScore();
    const uint32_t start = music.m_CurPathEvent;
    // Four indices that have no score event: 21, the next one up, a large one and the highest
    // value of the type. None may change the current event or reach the queue.
    for (uint32_t index : {21u, 22u, 1000u, kNone})
    {
        Send("Event", index);
        EXPECT_EQ(music.m_CurPathEvent, start) << index;
        EXPECT_TRUE(Queued(1).empty()) << index;
    }
    Send("Event", 17);
    // The start event was already current but had not been sent, so row 17 puts it into the queue
    // for the first time.
    EXPECT_EQ(Queued(1), std::vector<uint32_t>{WLMusic::kInteractiveStartEvent});
    Send("Event", 13);
    // The new event joins the queue behind the first one and does not replace it.
    EXPECT_EQ(Queued(1), (std::vector<uint32_t>{WLMusic::kInteractiveStartEvent, 0x02B39639u}));
    EXPECT_EQ(music.m_PrevPathEvent, 0x02B39639u);

    // A project index past the four maps is ignored too.
    music.m_InteractiveProj = static_cast<eINTERACTIVE_PROJ_ID>(7);
    // Without a check on the project, row 12 would be read from a map that does not exist. The
    // current event therefore stays at the value from row 13.
    Send("Event", 12);
    EXPECT_EQ(music.m_CurPathEvent, 0x02B39639u);

    // The action events swap the score.
    music.m_InteractiveProj = WL_INTERACTIVE_01;
    Send("Event", 19);
    // The table is indexed by project and then by event row. Its values are signed, hence the
    // cast.
    EXPECT_EQ(music.m_CurPathEvent, static_cast<uint32_t>(WLXMAP[1][19].value));
    // Both flags are raised together. LOAD_INTERACTIVE goes first, when the old score is let go,
    // and SWAP_INTERACTIVE once the new one is registered.
    EXPECT_EQ(music.m_Flags & (SWAP_INTERACTIVE | LOAD_INTERACTIVE), SWAP_INTERACTIVE | LOAD_INTERACTIVE);
}

TEST_F(WLMelvixTest, ThePartReportEndsTheWaitForTheScore)
{
    SFXObj_WLMelvix &music = Make();
    // 8 is the last part that ends the wait and 9 the first that does not. -1 and 0 end it too, so
    // there is no lower limit.
    for (int part : {-1, 0, 4, 8, 9, 412})
    {
        music.m_Flags |= WAIT_4_COMPOSED;
        music.m_bClearSkipUpdate = false;
        // -1 travels as the highest unsigned value and has to arrive in m_CurPart as -1 again.
        Send("PartUpdate", 0, 0, static_cast<uint32_t>(part));
        EXPECT_EQ(music.m_CurPart, part);
        // Raised whatever the part number is. The limit of 8 concerns the wait for the score
        // alone.
        EXPECT_TRUE(music.m_bClearSkipUpdate);
        EXPECT_EQ((music.m_Flags & WAIT_4_COMPOSED) == 0, part <= 8) << part;
    }
}

TEST_F(WLMelvixTest, TheScoreStartsTheMusicFlowOnItsOwnTrack)
{
    SFXObj_WLMelvix &music = Make(WL_INTERACTIVE_01);
    Log();
    music.StartInteractiveMusic(WLMusic::kInteractiveStartEvent);
    // The whole log is compared, so the start must make this one call and no other.
    EXPECT_EQ(Log().Entries(), (std::vector<musictest::MusicEntry>{
                                   musictest::Flow("Init", static_cast<int32_t>(WLMusic::kInteractiveStartEvent))}));
    EXPECT_NE(music.m_Flags & WAIT_4_COMPOSED, 0u);
    EXPECT_EQ(music.m_ActiveProject, WL_INTERACTIVE_MUSIC);
    EXPECT_TRUE(music.m_WLParms[WL_INTERACTIVE_MUSIC].bAttached);
    // The attachment moves from one project to the other, so the two are not attached at once.
    EXPECT_FALSE(music.m_WLParms[WL_LICENSED_MUSIC].bAttached);

    // Not while a swap is pending or before the paths are registered.
    Log().Clear();
    // Set away from the score, so that a start that went through would show in the type.
    music.m_MusicType = eMUSIC_TYPE_AMBIENCE;
    music.SwapInteractiveProjects();
    music.StartInteractiveMusic(WLMusic::kInteractiveStartEvent);
    EXPECT_TRUE(Log().Empty());
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_AMBIENCE);
    // The swap flags are cleared together with IS_PATH_INITED, so the missing registration is the
    // one reason left to refuse.
    music.m_Flags &= ~(SWAP_INTERACTIVE | LOAD_INTERACTIVE | IS_PATH_INITED);
    music.StartInteractiveMusic(WLMusic::kInteractiveStartEvent);
    EXPECT_TRUE(Log().Empty()) << "not registered";
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_AMBIENCE);
}

TEST_F(WLMelvixTest, ControlSetsTheScoreIntensityOnce)
{
    SFXObj_WLMelvix &music = PlayingScore();
    // This is the handle of the interactive project, whose track takes the intensity.
    PATHTRACK *track = Track(0x12000001);
    ASSERT_NE(track, nullptr);
    Send("Control", 0, 64);
    EXPECT_EQ(music.m_CurIntensity, 64);
    EXPECT_EQ(track->control, 64);
    // Overwritten by hand, so that a second send of 64 would show. The object compares with the
    // value it remembers and not with the track.
    track->control = 0;
    Send("Control", 0, 64);
    EXPECT_EQ(track->control, 0) << "unchanged: not sent again";
    Send("Control", 0, 127);
    // The old value moves here when a new one is taken.
    EXPECT_EQ(music.m_PrevIntensity, 64);
    EXPECT_EQ(track->control, 127);

    music.m_MusicType = eMUSIC_TYPE_LICENCED;
    Send("Control", 0, 10);
    EXPECT_EQ(music.m_CurIntensity, 127) << "only the score takes it";
}

TEST_F(WLMelvixTest, SwapAndInteractiveDoneMessages)
{
    SFXObj_WLMelvix &music = PlayingScore();
    Send("Swap", 0);
    EXPECT_EQ(music.m_CurPathEvent, 0x0290B6DCu);
    EXPECT_EQ(music.m_PrevPathEvent, 0u);
    // The request waits: the previous event is cleared and the queue mark set, and ProcessUpdate
    // then sends it on the interactive project.
    EXPECT_EQ(music.m_WLParms[WL_INTERACTIVE_MUSIC].queue_next, 1);
    music.ProcessUpdate();
    EXPECT_EQ(Queued(1), std::vector<uint32_t>{0x0290B6DCu});

    WorldTimer = Timer(123456);
    Send("InteractiveDone", 0);
    // The time stamp is what later holds the ambience before licensed music may return.
    EXPECT_EQ(music.mT_ambienceStart, Timer(123456));
}

TEST_F(WLMelvixTest, AmbienceStartsSilentOnTheLicensedTrack)
{
    // Starting from the score makes the change of project, attachment and previous type visible.
    SFXObj_WLMelvix &music = PlayingScore();
    // A volume above zero, so the 0 checked below must come from StartAmbience.
    mStreams->GetStreamChannel(STYPE_MUSIC)->SetVol(100, false);
    music.StartAmbience(WLMusic::AmbientCrossMap[4]);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_AMBIENCE);
    EXPECT_EQ(music.m_PrevMusicType, eMUSIC_TYPE_INTERACTIVE);
    EXPECT_EQ(music.m_ActiveProject, WL_LICENSED_MUSIC);
    EXPECT_TRUE(music.m_WLParms[WL_LICENSED_MUSIC].bAttached);
    EXPECT_FALSE(music.m_WLParms[WL_INTERACTIVE_MUSIC].bAttached);
    EXPECT_EQ(mStreams->GetStreamChannel(STYPE_MUSIC)->m_vol, 0);
    EXPECT_TRUE(music.m_bSkipUpdate);
    music.ProcessUpdate();
    // The bed goes to project 0, the licensed one. It is sent while the music is still muted, as
    // the mute holds back the volume and not the event.
    EXPECT_EQ(Queued(0), std::vector<uint32_t>{WLMusic::AmbientCrossMap[4]});
}

TEST_F(WLMelvixTest, ARefusedEventStopsTheDecisionsUntilTheRaceRestarts)
{
    Playlist({ePLAY_ALL, ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    // Run once with licensed music and once with ambience, because the restart must clear the
    // failure whichever type is set.
    for (eMUSIC_TYPE type : {eMUSIC_TYPE_LICENCED, eMUSIC_TYPE_AMBIENCE})
    {
        music.StartAmbience(0x01DEAD00); // not in the map
        music.ProcessUpdate();
        EXPECT_TRUE(music.m_bPathFAILED);
        // The previous event stays at 0 because the refused event does not count as sent.
        EXPECT_EQ(music.m_PrevPathEvent, 0u);
        music.m_MusicType = type;
        // With no current event and a stopped track the update would normally start something, so
        // the 0 after three frames shows that it decides nothing.
        music.m_CurPathEvent = 0;
        Hold(WL_LICENSED_MUSIC, PATHTRACK_STOPPED);
        Step(3);
        EXPECT_EQ(music.m_CurPathEvent, 0u) << "no decisions";
        // Any time other than 0 will do: it shows that the restart clears the stamp along with the
        // failure.
        music.mT_ambienceStart = Timer(8000);
        music.RestartRace();
        EXPECT_FALSE(music.m_bPathFAILED) << "whatever was playing: " << type;
        EXPECT_EQ(music.mT_ambienceStart, Timer(0));
        // One frame after the restart the object chooses music again.
        Step();
        EXPECT_NE(music.m_CurPathEvent, 0u);
    }
}

TEST_F(WLMelvixTest, MixerVolumesByModeAndType)
{
    struct Case
    {
        eSndGameMode mode;
        eMUSIC_TYPE type;
        int output; // -1: none
    } cases[] = {
        {SND_FREEROAM, eMUSIC_TYPE_LICENCED, eVOL_IG_LICENSED},
        {SND_FREEROAM, eMUSIC_TYPE_SPLASH, eVOL_IG_LICENSED},
        {SND_STREETRACE, eMUSIC_TYPE_INTERACTIVE, eVOL_IG_COMPOSED},
        {SND_FREEROAM, eMUSIC_TYPE_AMBIENCE, eVOL_IG_AMBIENCE},
        {SND_FRONTEND, eMUSIC_TYPE_LICENCED, eVOL_FE_LICENSED},
        {SND_FRONTEND, eMUSIC_TYPE_SPLASH, eVOL_FE_LICENSED},
        {SND_FRONTEND, eMUSIC_TYPE_AMBIENCE, eVOL_FE_AMBIENCE},
        {SND_FRONTEND, eMUSIC_TYPE_INTERACTIVE, -1},
    };
    SFXObj_WLMelvix &music = Make();
    // Each output gets a level of its own, so the volume read back tells which output was used.
    for (int n : {eVOL_FE_LICENSED, eVOL_IG_LICENSED, eVOL_IG_COMPOSED, eVOL_FE_AMBIENCE, eVOL_IG_AMBIENCE})
        SetMixer(n, 3277 * (n + 1)); // 10 % per output number
    SetMixer(eFLT_MUSIC_FILTER, 4321);
    PATHTRACK *track = Track(0x11000001);
    ASSERT_NE(track, nullptr);
    for (const Case &c : cases)
    {
        mSound->m_eSndGameMode = c.mode;
        music.m_MusicType = c.type;
        // The volume follows the mixer if no song is pending and the track is playing, so both are
        // put right for each row.
        music.m_bSkipUpdate = false;
        music.m_WLParms[WL_LICENSED_MUSIC].track_status = PATHTRACK_PLAYING;
        music.ProcessUpdate();
        // The same integer scaling from 32768 to 100 as expected of the object. Output 0 gives
        // 3277 * 100 / 32768 = 10 and output 1 gives 20. 3277 is a tenth rounded up, so the
        // cut-off fraction does not turn 10 into 9.
        const int v = c.output < 0 ? 0 : 3277 * (c.output + 1) * 100 / 32768;
        EXPECT_EQ(music.m_Volume, v) << c.mode << " " << c.type;
        EXPECT_EQ(track->volscale, v) << c.mode << " " << c.type;
    }
    const int handle = Controller().GetHandle(0);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SNDSTRMI_stream(handle)->po.lowpasscutoff, 4321);

    // Held while a song is pending, and left alone while the track is not playing.
    SetMixer(eVOL_IG_LICENSED, 32767);
    mSound->m_eSndGameMode = SND_FREEROAM;
    music.m_MusicType = eMUSIC_TYPE_LICENCED;
    music.m_WLParms[WL_LICENSED_MUSIC].track_status = PATHTRACK_FADING;
    music.ProcessUpdate();
    // The last row of the table left 0 behind. The mixer now asks for nearly full volume, but a
    // fading track keeps what it had.
    EXPECT_EQ(music.m_Volume, 0);
    music.m_WLParms[WL_LICENSED_MUSIC].track_status = PATHTRACK_PLAYING;
    music.m_bSkipUpdate = true;
    music.ProcessUpdate();
    EXPECT_EQ(music.m_Volume, 0);
    music.m_bSkipUpdate = false;
    music.ProcessUpdate();
    // 32767 * 100 / 32768 is cut down to 99, so the highest mixer value does not quite reach 100.
    EXPECT_EQ(music.m_Volume, 99);
}

TEST_F(WLMelvixTest, MixerTriggersFollowThePlayStatus)
{
    SFXObj_WLMelvix &music = Make();
    music.m_Flags |= SYSTEM_UI_ISUP; // no decisions: the type stays as set
    struct Case
    {
        eMUSIC_TYPE type;
        int status;
        int on; // the trigger output on, -1 none
    } cases[] = {
        {eMUSIC_TYPE_LICENCED, PATHTRACK_PLAYING, eTRG_LICENSED_PLAYING},
        {eMUSIC_TYPE_LICENCED, PATHTRACK_QUEUEING, eTRG_LICENSED_PLAYING},
        {eMUSIC_TYPE_INTERACTIVE, PATHTRACK_FADING, eTRG_COMPOSED_PLAYING},
        {eMUSIC_TYPE_SPLASH, PATHTRACK_PLAYING, eTRG_COMPOSED_PLAYING},
        {eMUSIC_TYPE_AMBIENCE, PATHTRACK_PLAYING, eTRG_AMBIENCE_PLAYING},
        {eMUSIC_TYPE_AMBIENCE, PATHTRACK_STOPPED, -1},
        {eMUSIC_TYPE_LICENCED, PATHTRACK_READYFORNEXT, -1},
    };
    for (const Case &c : cases)
    {
        music.m_MusicType = c.type;
        // Written on the licensed track for all the types: the type is set by hand here, and the
        // active project stays the licensed one.
        music.m_WLParms[WL_LICENSED_MUSIC].track_status = c.status;
        music.UpdateParams(wlmtest::kFrameTime);
        // All three outputs are read in each row, so a trigger left on from the row before is
        // caught. Queueing and fading count as playing, and the splash shares the output of the
        // score.
        for (int word : {eTRG_LICENSED_PLAYING, eTRG_COMPOSED_PLAYING, eTRG_AMBIENCE_PLAYING})
            EXPECT_EQ(Output(word), word == c.on ? 0x7FFF : 0) << c.type << " " << c.status << " " << word;
    }
    // A paused track: nothing is decided or changed.
    music.m_WLParms[WL_LICENSED_MUSIC].track_status = PATHTRACK_PAUSED;
    music.m_Flags |= LOAD_INTERACTIVE;
    music.UpdateParams(wlmtest::kFrameTime);
    // An update that ran on would act on this flag and clear it, as no load is pending. That it
    // survives shows that the update stopped early.
    EXPECT_NE(music.m_Flags & LOAD_INTERACTIVE, 0u);
}

TEST_F(WLMelvixTest, ASwapWithLoadsPendingAdvancesOneProject)
{
    Playlist({}); // ambience: nothing else asks for a swap
    SFXObj_WLMelvix &music = Make(WL_INTERACTIVE_01);
    // Raises both swap flags. The work itself is done by later updates.
    music.SwapInteractiveProjects();
    LoadsPending(true);
    Step(10);
    EXPECT_EQ(music.m_InteractiveProj, WL_INTERACTIVE_01) << "waits for the loads";
    EXPECT_NE(music.m_Flags & LOAD_INTERACTIVE, 0u);
    // The old score stays registered while loads are pending, so it can still be played.
    EXPECT_EQ(music.m_WLParms[WL_INTERACTIVE_MUSIC].projnum, 1);

    LoadsPending(false);
    Step();
    EXPECT_EQ(music.m_InteractiveProj, WL_INTERACTIVE_02);
    EXPECT_EQ(SFXCTL_Wayloom::m_curinteractive, WL_INTERACTIVE_02);
    // The first half of the swap is done: the old score is gone and the names of the next are set.
    // SWAP_INTERACTIVE stays until the new map has arrived and is registered.
    EXPECT_EQ(music.m_Flags & (SWAP_INTERACTIVE | LOAD_INTERACTIVE), SWAP_INTERACTIVE);
    EXPECT_EQ(music.m_WLParms[WL_INTERACTIVE_MUSIC].projnum, -1) << "the old score destroyed";
    // Cleared together with the project, because the map it pointed to is unloaded.
    EXPECT_EQ(music.m_WLParms[WL_INTERACTIVE_MUSIC].pmapfile, nullptr);
    EXPECT_FALSE(IsListed("ZEPH_Mus_2.mpf")) << "and its map unloaded";
    EXPECT_STREQ(music.m_WLParms[WL_INTERACTIVE_MUSIC].mapfile, "ZEPH_Mus_3.mpf");
    EXPECT_STREQ(music.m_WLParms[WL_INTERACTIVE_MUSIC].musfile, "ZEPH_Mus_3.mus");
    EXPECT_EQ(music.m_WLParms[WL_LICENSED_MUSIC].projnum, 0) << "the licensed project stays";
    Step(5);
    // Five more frames with the swap still open must not move on to a third project.
    EXPECT_EQ(music.m_InteractiveProj, WL_INTERACTIVE_02);

    InteractiveArrives();
    EXPECT_EQ(music.m_Flags & SWAP_INTERACTIVE, 0u);
    // Just a valid number is asked for here, while the count below shows that the old score's
    // place was given back.
    EXPECT_GE(music.m_WLParms[WL_INTERACTIVE_MUSIC].projnum, 0);
    EXPECT_TRUE(music.m_WLParms[WL_INTERACTIVE_MUSIC].bdataloaded);
    EXPECT_EQ(Controller().m_projrefcnt, 2);
}

TEST_F(WLMelvixTest, NoSwapInTheFrontEndOrSplitScreen)
{
    SFXObj_WLMelvix &music = Make(WL_INTERACTIVE_03);
    // Keeps the music decisions out of the way, so that no other swap request comes in between.
    music.m_Flags |= SYSTEM_UI_ISUP;
    for (bool frontEnd : {true, false})
    {
        mSound->m_eSndGameMode = frontEnd ? SND_FRONTEND : SND_FREEROAM;
        // The first pass tests the front end by itself, the second split screen in free roam.
        music.m_Flags = (music.m_Flags & ~IS_SPLITSCREEN) | (frontEnd ? 0u : IS_SPLITSCREEN);
        music.SwapInteractiveProjects();
        Step(3);
        EXPECT_EQ(music.m_InteractiveProj, WL_INTERACTIVE_03);
    }
    // The requests made in the loop are still standing and the mode is already free roam, so
    // dropping this flag is enough for the swap to go ahead.
    music.m_Flags &= ~IS_SPLITSCREEN;
    Step();
    // From project 3 the next one is 3 + 1 = 4, which wraps to 0.
    EXPECT_EQ(music.m_InteractiveProj, WL_INTERACTIVE_00) << "wraps round the four";
}

TEST_F(WLMelvixTest, DestroyLetsGoOfTheScoreBeforeItsMap)
{
    SFXObj_WLMelvix &music = Make(WL_INTERACTIVE_00);
    ASSERT_TRUE(IsListed("ZEPH_Mus_1.mpf"));
    music.Destroy();
    EXPECT_EQ(music.m_MelvixState, MELVIX_UNINIT);
    EXPECT_EQ(music.m_WLParms[WL_INTERACTIVE_MUSIC].projnum, -1);
    EXPECT_FALSE(IsListed("ZEPH_Mus_1.mpf"));
    EXPECT_NE(Project(0), nullptr);
    // One entry is left in the library's table, that of the licensed project. An entry for the
    // score would point into the map that was just unloaded.
    EXPECT_EQ(
        std::count_if(std::begin(wlstates), std::end(wlstates), [](const WAYLOOMSTATE *p) { return p != nullptr; }), 1)
        << "the library holds no freed map";
    EXPECT_EQ(music.m_WLParms[WL_LICENSED_MUSIC].projnum, 0) << "nor is it shut down";
    // Destroying the music object lets go of its score, but the library and the licensed project
    // go on.
    EXPECT_TRUE(pathgs.inited);
}

TEST_F(WLMelvixTest, StopAndTheMessagesWhileOff)
{
    SFXObj_WLMelvix &music = PlayingFirstSong();
    music.Stop();
    EXPECT_EQ(music.m_MelvixState, MELVIX_OFF);
    // Stop clears the queued events as well as changing the state.
    EXPECT_TRUE(Queued(0).empty());
    Send("Wayloom5", SongEvent(1));
    EXPECT_NE(music.m_CurPathEvent, SongEvent(1)) << "off: the message only stops";
    // Not while a movie or a story scene holds the music; then the update finds the volumes up.
    g_ActiveCtlStates = 1u << SNDSTATE_FMV;
    // The volumes are up, so the active movie state is the one thing that keeps the object off in
    // this frame.
    Step();
    EXPECT_EQ(music.m_MelvixState, MELVIX_OFF);
    g_ActiveCtlStates = 0;
    Step();
    // No message is needed to come back: the update works the state out again once nothing holds
    // the music.
    EXPECT_EQ(music.m_MelvixState, MELVIX_IG);
}

TEST_F(WLMelvixTest, SongsListMessageRebuildsTheJukebox)
{
    Playlist({ePLAY_ALL, ePLAY_MENU});
    SFXObj_WLMelvix &music = Make();
    // Planted, so that the two forms of the message can be told apart below.
    SFXObj_WLMelvix::m_Melvix[MELVIX_IG].LastPlaylistSong = 1;
    Playlist({ePLAY_RACE, ePLAY_RACE, ePLAY_RACE});
    // Changing the profile does not touch the jukebox by itself, and this message makes it read
    // the list again.
    Send("MelvixInit", 0);
    // Race songs 0, 1 and 2 set the three lowest bits, which makes 7. Before the message just song
    // 0 was open in game.
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_IG].TraxMask, 7u);
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_IG].LastPlaylistSong, 1) << "kept";
    // With this argument the list is read again and the last song is forgotten too, so play starts
    // from the top.
    Send("MelvixInit", kNone);
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_IG].LastPlaylistSong, -1);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
}

TEST_F(WLMelvixTest, PursuitBreakerSweepsTheFilterDownAndBack)
{
    SFXObj_WLMelvix &music = Make();
    // Stops the music decisions, so the frames below move nothing but the filter.
    music.m_Flags |= SYSTEM_UI_ISUP;
    Step();
    EXPECT_EQ(music.m_FilterFreq, 0xFFFF);
    Mode(SND_PURSUITBREAKER);
    std::vector<int> down;
    for (int f = 0; f < 120; ++f)
    {
        Step();
        down.push_back(music.m_FilterFreq);
    }
    EXPECT_LT(down[0], 0xFFFF);
    // The first frame already moves the filter, but by less than 5536 from 65535: a sweep and not
    // a jump to the low value.
    EXPECT_GT(down[0], 60000);
    const auto low = std::min_element(down.begin(), down.end());
    EXPECT_EQ(*low, 630);
    // Index 59 is the sixtieth frame, with one frame allowed either way for rounding.
    EXPECT_NEAR(low - down.begin(), 59, 1) << "down over 1 s";
    EXPECT_TRUE(std::is_sorted(down.begin(), low, std::greater<int>()));
    EXPECT_TRUE(std::is_sorted(low, down.end())) << "then up";
    // The way up ends at 1800, far below the open value, so the music stays muffled while the mode
    // lasts. Ten units are allowed here for the last frame of the sweep.
    EXPECT_NEAR(down[119], 1800, 10);
    Step(30);
    EXPECT_EQ(music.m_FilterFreq, 1800) << "held while the mode lasts";

    Mode(SND_FREEROAM);
    std::vector<int> back;
    // One frame more than the sixty of the sweep, so the list includes the frame on which it has
    // to be finished.
    for (int f = 0; f < 61; ++f)
    {
        Step();
        back.push_back(music.m_FilterFreq);
    }
    EXPECT_TRUE(std::is_sorted(back.begin(), back.end()));
    EXPECT_GT(back[0], 1800);
    // Index 58 must still be on the way and index 60 must be there. The frame between them may
    // fall either way.
    EXPECT_LT(back[58], 0xFFFF);
    EXPECT_EQ(back[60], 0xFFFF) << "back over 1 s";
    Step();
    // The fade is let go in the frame after the sweep has ended, and the filter stays fully open
    // without it.
    EXPECT_EQ(music.m_FilterFade, nullptr);
    EXPECT_EQ(music.m_FilterFreq, 0xFFFF);
}

TEST_F(WLMelvixTest, LeavingThePursuitBreakerMidSweepStartsFromWhereItIs)
{
    SFXObj_WLMelvix &music = Make();
    music.m_Flags |= SYSTEM_UI_ISUP;
    Mode(SND_PURSUITBREAKER);
    // About half of the sixty frames of the way down, so the filter is still falling when the mode
    // ends.
    Step(30);
    const int mid = music.m_FilterFreq;
    EXPECT_GT(mid, 630);
    Mode(SND_FREEROAM);
    Step();
    // The way back starts at the value reached: the filter may neither drop below it nor jump
    // straight to fully open.
    EXPECT_GE(music.m_FilterFreq, mid);
    EXPECT_LT(music.m_FilterFreq, 0xFFFF);
    Run(1.0f);
    // The way back takes a second from the middle too, the same as from the held value.
    EXPECT_EQ(music.m_FilterFreq, 0xFFFF);
}
} // namespace
