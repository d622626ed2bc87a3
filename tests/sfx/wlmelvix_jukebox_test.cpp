// The music object's decisions over a music world: the music type the settings and the pursuit
// ask for, the moves among licensed songs, pursuit score and ambience, and the jukebox's choice of
// the next song.
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "hud/chyron.h"
#include "sfx/wlmelvix_fixture.h"
#include "sound/path_core.h"
#include "speech/sound_ai_fixture.h"
#include "ui/fe_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using wlmtest::SongEvent;

// Adds two ways to drive the music object. StartSongs and Draw call its methods directly, with no
// frames run, while EventsOver and Play step it frame by frame with the licensed track held at one
// status.
class WLMelvixJukeboxTest : public wlmtest::MusicObjectTest
{
  protected:
    // The front end's ambience follows the garage: each case starts in none and gives back the
    // front-end manager it found.
    void SetUp() override
    {
        // The base set-up runs first and the copy is taken before the garage type is changed, so
        // TearDown gives back the value from before this fixture touched it.
        MusicObjectTest::SetUp();
        mSavedManager = *FEManager::Get();
        FEManager::Get()->SetGarageType(GARAGETYPE_NONE);
    }
    void TearDown() override
    {
        *FEManager::Get() = mSavedManager;
        // Cases that open the rap sheet write this field of the shared database, so it is put back
        // before the base fixture is torn down.
        mDatabase.FEGameMode = eFE_GAME_MODE_NONE;
        MusicObjectTest::TearDown();
    }
    // A whole copy, not a pointer: the assignment in TearDown restores the manager itself.
    FEManager mSavedManager;
    // The first part of what was queued is reported, as the controller does.
    void PartReported() { Send("PartUpdate"); }
    // The record is looked up again on each call from the state the object is in now, so the same
    // call reads another record after a mode change. The pointer is dereferenced unchecked, so
    // call it only in a mode that has a record.
    stMelvixParms &Jukebox() { return *SFXObj_WLMelvix::ModeParms(Music().m_MelvixState); }

    // The song the music object wants now, -1 for an event of no song.
    int CurrentSong() { return wlmtest::SongOfEvent(Music().m_CurPathEvent); }
    // n songs started one after the other the way the update starts the next song.
    std::vector<int> StartSongs(int n)
    {
        std::vector<int> songs;
        for (int i = 0; i < n; ++i)
        {
            // Event 0 names no song and leaves the choice to the jukebox. A song event passed here
            // would start that song instead.
            Music().StartLicensedMusic(0);
            songs.push_back(CurrentSong());
        }
        return songs;
    }
    // n choices of the jukebox alone.
    std::vector<int> Draw(int n)
    {
        std::vector<int> songs;
        for (int i = 0; i < n; ++i)
        {
            // The choice is left in the record's PlayTrackIndex. Nothing is started or sent, so
            // many draws can follow one another without part reports.
            Music().GenNextMusicTrackID();
            songs.push_back(Jukebox().PlayTrackIndex);
        }
        return songs;
    }
    // Frames with the licensed track at status, each queued song or bed reported as playing; every
    // event the object wanted over them, in order, without repeats.
    std::vector<uint32_t> EventsOver(int frames, int status = PATHTRACK_PLAYING)
    {
        std::vector<uint32_t> events;
        // The status stays held for the whole run. A stopped track invites the object to start
        // something on any frame, a playing one lets the current piece go on.
        Hold(WL_LICENSED_MUSIC, status);
        for (int f = 0; f < frames; ++f)
        {
            Step();
            // Compared with the last entry alone, so a return to an earlier event is kept: A, A,
            // B, A gives A, B, A.
            if (events.empty() || events.back() != Music().m_CurPathEvent)
                events.push_back(Music().m_CurPathEvent);
            // A queued piece keeps m_bSkipUpdate set until its first part is reported. The report
            // is sent after the frame's event has been noted and takes effect in the next Step.
            // Without it the object would stay pending for the rest of the run.
            if (Music().m_bSkipUpdate)
                PartReported();
        }
        return events;
    }
    // The same frames, the events not kept.
    void Play(int frames, int status = PATHTRACK_PLAYING) { EventsOver(frames, status); }
    // SongOfEvent gives a negative number for an event of no song, so ambience beds do not count.
    static bool AnySong(const std::vector<uint32_t> &events)
    {
        return std::any_of(events.begin(), events.end(), [](uint32_t e) { return wlmtest::SongOfEvent(e) >= 0; });
    }
};

// ---- the music type ----

TEST_F(WLMelvixJukeboxTest, MusicTypeFollowsTheModeTheSettingsAndThePursuit)
{
    // Marks a row in which no pursuit AI exists at all, which is a different case from an AI that
    // exists and is inactive.
    constexpr int kNoAI = -1;
    struct Case
    {
        eMELVIXSTATES state;
        float igMusic, feMusic;
        bool userTunes;
        int pursuit; // SoundAI::PursuitState, or kNoAI
        eMUSIC_TYPE expected;
    };
    // User tunes give licensed music in the in-game, front-end and off states even at zero volume,
    // but not before initialisation. Without them a zero volume gives ambience, and the two modes
    // read separate volumes: in-game 0.0 with front-end 0.8 is still licensed in the front end. A
    // pursuit asks for the score in game alone, and just while it is active or searching.
    const Case cases[] = {
        {MELVIX_IG, 0.8f, 0.8f, false, kNoAI, eMUSIC_TYPE_LICENCED},
        {MELVIX_IG, 0.8f, 0.8f, false, SoundAI::kActive, eMUSIC_TYPE_INTERACTIVE},
        {MELVIX_IG, 0.8f, 0.8f, false, SoundAI::kSearching, eMUSIC_TYPE_INTERACTIVE},
        {MELVIX_IG, 0.8f, 0.8f, false, SoundAI::kInactive, eMUSIC_TYPE_LICENCED},
        {MELVIX_IG, 0.8f, 0.8f, false, SoundAI::kOtherTarget, eMUSIC_TYPE_LICENCED},
        {MELVIX_IG, 0.8f, 0.8f, true, SoundAI::kActive, eMUSIC_TYPE_LICENCED},
        {MELVIX_IG, 0.0f, 0.8f, false, SoundAI::kActive, eMUSIC_TYPE_AMBIENCE},
        {MELVIX_IG, 0.0f, 0.8f, true, kNoAI, eMUSIC_TYPE_LICENCED},
        {MELVIX_FE, 0.0f, 0.8f, false, kNoAI, eMUSIC_TYPE_LICENCED},
        {MELVIX_FE, 0.8f, 0.0f, false, kNoAI, eMUSIC_TYPE_AMBIENCE},
        {MELVIX_FE, 0.8f, 0.0f, true, kNoAI, eMUSIC_TYPE_LICENCED},
        {MELVIX_OFF, 0.8f, 0.8f, false, SoundAI::kActive, eMUSIC_TYPE_AMBIENCE},
        {MELVIX_OFF, 0.8f, 0.8f, true, kNoAI, eMUSIC_TYPE_LICENCED},
        {MELVIX_UNINIT, 0.8f, 0.8f, true, kNoAI, eMUSIC_TYPE_AMBIENCE},
    };
    SFXObj_WLMelvix &music = Make();
    // The AI world is built when a row first needs it and destroyed again for a row without one,
    // so the row after an active pursuit does not inherit that pursuit.
    std::optional<soundaitest::SoundAIWorld> world;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " music " << c.igMusic << "/" << c.feMusic
                                        << " tunes " << c.userTunes << " pursuit " << c.pursuit);
        if (c.pursuit == kNoAI)
            world.reset();
        else
        {
            if (!world)
                world.emplace();
            world->ai->mPursuitState = static_cast<SoundAI::PursuitState>(c.pursuit);
        }
        music.m_MelvixState = c.state;
        Settings().IGMusicVol = c.igMusic;
        Settings().FEMusicVol = c.feMusic;
        // The flag has to be cleared as well as set, because the same music object serves all the
        // rows.
        music.m_Flags = c.userTunes ? music.m_Flags | USER_TUNES : music.m_Flags & ~USER_TUNES;
        // GenMusicType works the type out from the state, settings and flags just written, so no
        // frame has to run in between.
        EXPECT_EQ(music.GenMusicType(), c.expected);
    }
}

TEST_F(WLMelvixJukeboxTest, MasterVolumeAndSoundModeGiveTheJukeboxMode)
{
    SFXObj_WLMelvix &music = Make();
    EXPECT_EQ(music.GenMelvixState(), MELVIX_IG);
    Mode(SND_FRONTEND);
    EXPECT_EQ(music.GenMelvixState(), MELVIX_FE);
    // The sound mode is still the front end here, so the change to off comes from the master
    // volume alone.
    Settings().MasterVol = 0.0f;
    EXPECT_EQ(music.GenMelvixState(), MELVIX_OFF);
}

// ---- ambience ----

struct OffCase
{
    eSndGameMode mode;
    uint32_t bed; // the zone's ambience
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of OffCase.
// Without it a failing case is printed as raw bytes.
void PrintTo(const OffCase &c, std::ostream *os)
{
    *os << "sound mode " << c.mode;
}
// Each OffCase runs as a test of its own, with its own SetUp and TearDown.
class EveryEntryOff : public WLMelvixJukeboxTest, public testing::WithParamInterface<OffCase>
{
};

TEST_P(EveryEntryOff, PlaysAmbienceAndNeverASong)
{
    Mode(GetParam().mode);
    // The list is full of entries that are switched off, which is a different input from an empty
    // playlist. It is written before Make so that the jukebox starts from it.
    Playlist(std::vector<eSongPlayability>(wlmtest::kMaxSongs, ePLAY_OFF));
    Make();
    Send("Wayloom5", 0); // the sound manager's word as the mode starts
    // With the track held stopped for 120 frames the object has a chance to start a song on each
    // of them.
    const std::vector<uint32_t> events = EventsOver(120, PATHTRACK_STOPPED);
    EXPECT_FALSE(AnySong(events));
    EXPECT_EQ(Music().m_MusicType, eMUSIC_TYPE_AMBIENCE);
    EXPECT_EQ(Music().m_CurPathEvent, GetParam().bed);
    // -1 means that the jukebox has no chosen song, so none was picked and then dropped.
    EXPECT_EQ(Jukebox().PlayTrackIndex, -1);
}
// In game without an ambience map the zone is 0; the front end's plain screens are zone 11.
INSTANTIATE_TEST_SUITE_P(WLMelvixJukebox, EveryEntryOff,
                         testing::Values(OffCase{SND_FREEROAM, WLMusic::AmbientCrossMap[0]},
                                         OffCase{SND_FRONTEND, WLMusic::AmbientCrossMap[11]}));

TEST_F(WLMelvixJukeboxTest, FrontEndAmbienceFollowsTheScreen)
{
    struct Case
    {
        eGarageType garage;
        bool rapSheet;
        int zone;
    };
    // The last row repeats the car lot, which alone gives zone 12, with the rap sheet open. Its 13
    // shows that the game mode wins over the garage.
    const Case cases[] = {
        {GARAGETYPE_CAREER_SAFEHOUSE, false, 9},
        {GARAGETYPE_CUSTOMIZATION_SHOP, false, 10},
        {GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM, false, 10},
        {GARAGETYPE_CAR_LOT, false, 12},
        {GARAGETYPE_MAIN_FE, false, 11},
        {GARAGETYPE_NONE, false, 11},
        {GARAGETYPE_CAR_LOT, true, 13},
    };
    Mode(SND_FRONTEND);
    SFXObj_WLMelvix &music = Make();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "garage " << c.garage << " rap sheet " << c.rapSheet);
        FEManager::Get()->SetGarageType(c.garage);
        mDatabase.FEGameMode = c.rapSheet ? eFE_GAME_MODE_RAP_SHEET : eFE_GAME_MODE_NONE;
        // Called directly, so the zone is read afresh from the garage type and game mode for each
        // row, without a frame in which the music type could change too.
        music.UpdateAmbience(0.0f);
        EXPECT_EQ(music.m_nAmbientZone, c.zone);
        EXPECT_EQ(music.AmbientEvent(), WLMusic::AmbientCrossMap[c.zone]);
    }
}

TEST_F(WLMelvixJukeboxTest, TheRapSheetPlaysItsBedMarkedWithTheScoreInUse)
{
    testsupport::MusicMapWriter licensed = wlmtest::LicensedMap();
    // Appended last, so that the variable can be found further down as the last named one of the
    // registered map.
    licensed.vars.push_back({"rapsheet", 0});
    // The changed map has to be listed before Make, which registers the project from it.
    List(WLMusic::kLicensedMap, licensed.Bytes());
    Mode(SND_FRONTEND);
    Playlist({ePLAY_MENU});
    SFXObj_WLMelvix &music = Make(WL_INTERACTIVE_02);
    Send("Wayloom5", 0);
    // The song allowed in menus starts the front end on licensed music, so the ambience seen after
    // the next frame is due to the rap sheet.
    ASSERT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
    mDatabase.FEGameMode = eFE_GAME_MODE_RAP_SHEET;
    Play(1, PATHTRACK_STOPPED);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_AMBIENCE);
    EXPECT_EQ(music.m_CurPathEvent, WLMusic::AmbientCrossMap[13]);
    const WAYLOOMSTATE *project = Project(0);
    ASSERT_NE(project, nullptr);
    // Named variables are counted from 0, so the one appended above has the index count - 1.
    const int var = PATHMAP_numnamedvars(project->pmap) - 1;
    // Project 2 gives (2 + 1) & 3 = 3, read as 2; the value is one more.
    EXPECT_EQ(PATHNAMEDVAR_value(PATHMAP_namedvar(project->pmap, var)), 3);
}

TEST_F(WLMelvixJukeboxTest, AZoneNotYetReadPlaysTheCitysDefaultBed)
{
    SFXObj_WLMelvix &music = Make();
    ASSERT_EQ(music.m_nAmbientZone, -1);
    // The unread zone is -1, which must not be used as an index into the bed table. It is taken as
    // zone 0.
    EXPECT_EQ(music.AmbientEvent(), WLMusic::AmbientCrossMap[0]);
}

// ---- licensed music after a pursuit, and the races without it ----

TEST_F(WLMelvixJukeboxTest, AfterAnInteractivePieceAmbiencePlaysFortySecondsBeforeTheNextSong)
{
    Playlist({ePLAY_ALL, ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    // This message stamps mT_ambienceStart with the world time, and the forty seconds count from
    // that stamp. Without it the ambience would give way at once, as in the next test.
    Send("InteractiveDone");
    music.StartAmbience(music.AmbientEvent());
    const uint32_t bed = music.m_CurPathEvent;
    Play(1);
    // The cast drops a part of a frame, and the single frame played before makes up for it, so the
    // check falls close to 39.5 s.
    Play(static_cast<int>(39.5f / wlmtest::kFrameTime));
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_AMBIENCE) << "39.5 s after the piece";
    EXPECT_EQ(music.m_CurPathEvent, bed);
    // One more second brings the clock to about 40.5 s, so the two checks enclose the limit with
    // half a second on either side.
    Play(static_cast<int>(1.0f / wlmtest::kFrameTime));
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED) << "40.5 s after the piece";
    EXPECT_EQ(CurrentSong(), 0);
    // The stamp is cleared with the start of the song, so a later ambience is not held back by
    // this piece.
    EXPECT_EQ(music.mT_ambienceStart.GetPackedTime(), 0);
}

TEST_F(WLMelvixJukeboxTest, WithoutAPursuitAmbienceGivesWayToASongAtOnce)
{
    Playlist({ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    // No piece was reported done, so there is no stamp to wait for and a few frames are enough to
    // reach a song.
    music.StartAmbience(music.AmbientEvent());
    Play(3);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
    EXPECT_EQ(CurrentSong(), 0);
}

struct RaceCase
{
    const char *name;
    eSndGameMode mode;
    GRace::Type type;
    bool dDay;
    // Goes into InteractiveMusicMode as it is: 1 for on, 0 for off.
    int interactiveMusic;
    bool songs; // licensed music plays
};
void PrintTo(const RaceCase &c, std::ostream *os)
{
    *os << c.name;
}
class RaceMusic : public WLMelvixJukeboxTest, public testing::WithParamInterface<RaceCase>
{
};

TEST_P(RaceMusic, PlaysSongsOnlyWhereTheRaceAllowsThem)
{
    const RaceCase &c = GetParam();
    // The race is given the address of this entry before the entry is filled in. The locals are
    // destroyed in reverse order, so the status goes first, then the race, and the entry last.
    GRaceIndexData index{};
    GRaceParameters race(0, &index);
    index.mRaceType = static_cast<int8_t>(c.type);
    index.mFlags = c.dDay ? static_cast<uint32_t>(GRaceIndexData::kFlag_IsDDayRace) : 0u;
    // Nothing hands the race to the music object, so this object has to be alive while the frames
    // run, although it is not named again.
    GRaceStatus status(&race);
    Mode(c.mode);
    Settings().InteractiveMusicMode = c.interactiveMusic;
    Playlist(std::vector<eSongPlayability>(wlmtest::kMaxSongs, ePLAY_ALL));
    SFXObj_WLMelvix &music = Make();
    // The race modes refuse licensed music until this flag is set. Without it the rows that expect
    // no song would pass for the wrong reason.
    music.m_Flags |= NIS321_SET;
    EXPECT_EQ(AnySong(EventsOver(120, PATHTRACK_STOPPED)), c.songs);
    // For drag and D-Day races the bed is checked too. The challenge row without songs is held
    // just to the absence of a song.
    if (c.type == GRace::kRaceType_Drag || c.dDay)
    {
        EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_AMBIENCE);
        EXPECT_EQ(music.m_CurPathEvent, WLMusic::AmbientCrossMap[0]);
    }
}
// The on and off rows show the difference between two race types: a drag race has no songs either
// way, while a challenge gets them once interactive music is off. The last argument names the
// cases, and GoogleTest needs those names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    WLMelvixJukebox, RaceMusic,
    testing::Values(RaceCase{"street", SND_STREETRACE, GRace::kRaceType_P2P, false, 1, true},
                    RaceCase{"drag", SND_DRAGRACE, GRace::kRaceType_Drag, false, 1, false},
                    RaceCase{"drag_interactive_off", SND_DRAGRACE, GRace::kRaceType_Drag, false, 0, false},
                    RaceCase{"dday", SND_STREETRACE, GRace::kRaceType_P2P, true, 1, false},
                    RaceCase{"challenge", SND_CHALLENGERACE, GRace::kRaceType_Challenge, false, 1, false},
                    RaceCase{"challenge_interactive_off", SND_CHALLENGERACE, GRace::kRaceType_Challenge, false, 0,
                             true}),
    [](const testing::TestParamInfo<RaceCase> &info) { return std::string(info.param.name); });

// ---- the jukebox ----

TEST_F(WLMelvixJukeboxTest, PlaylistGivesEachModeItsSongs)
{
    Settings().PlayState = eRANDOM;
    Playlist({ePLAY_MENU, ePLAY_RACE, ePLAY_ALL, ePLAY_OFF});
    Profile().Playlist[4] = {40, ePLAY_ALL}; // a song past the masks' 32 bits counts, with no bit
    // A planted value, so that both keeping it and resetting it can be seen.
    SFXObj_WLMelvix::m_Melvix[MELVIX_FE].LastPlaylistSong = 5;
    InitializeMelvix(false);
    // References to the static records, so the second InitializeMelvix below shows through them.
    const stMelvixParms &fe = SFXObj_WLMelvix::m_Melvix[MELVIX_FE];
    const stMelvixParms &ig = SFXObj_WLMelvix::m_Melvix[MELVIX_IG];
    // Bit n stands for song n. Menu song 0 and the everywhere song 2 give 0b101 here, race song 1
    // and song 2 give 0b110 in game.
    EXPECT_EQ(fe.TraxMask, 0b101u);
    EXPECT_EQ(ig.TraxMask, 0b110u);
    EXPECT_EQ(fe.PlayBits, fe.TraxMask);
    EXPECT_EQ(ig.PlayBits, ig.TraxMask);
    // Songs 0, 2 and 40: the count goes by playlist entries, so it can be higher than the number
    // of bits set in the mask.
    EXPECT_EQ(fe.NumEnabledSongs, 3u);
    EXPECT_EQ(ig.NumEnabledSongs, 3u);
    EXPECT_EQ(fe.PBMode, eRANDOM);
    EXPECT_EQ(fe.LastPlaylistSong, 5) << "kept without a reset";
    InitializeMelvix(true);
    EXPECT_EQ(fe.LastPlaylistSong, -1);
}

TEST_F(WLMelvixJukeboxTest, ALongerSongListStillReadsOnlyThePlaylist)
{
    Playlist({});
    // What lies after the playlist would read as song 5 playing everywhere.
    const JukeboxEntry beyond = {5, ePLAY_ALL};
    // The planted entry must fit inside the member it is written over.
    static_assert(sizeof(Profile().PlayersCarStable) >= sizeof(beyond));
    // If the car stable did not start where the playlist ends, the planted entry would lie
    // elsewhere and the test would prove nothing.
    ASSERT_EQ(static_cast<const void *>(Profile().Playlist + kMaxPlaylistSongs),
              static_cast<const void *>(&Profile().PlayersCarStable))
        << "the profile's car stable follows its playlist";
    std::memcpy(static_cast<void *>(&Profile().PlayersCarStable), &beyond, sizeof(beyond));
    // The song count now exceeds the playlist by one. A loop bounded by it alone would read the
    // planted entry and set bit 5, giving 0x20 in both masks.
    g_MaxSongs = kMaxPlaylistSongs + 1;
    InitializeMelvix(true);
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_FE].TraxMask, 0u);
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_IG].TraxMask, 0u);
}

struct SequenceCase
{
    const char *name;
    eSndGameMode mode;
    // Song number and playability for each place in the playlist, written into the profile as they
    // stand.
    std::vector<JukeboxEntry> playlist;
    // The songs expected in order. The length also sets how many are started, and it runs past one
    // full cycle in each case below.
    std::vector<int> songs;
};
void PrintTo(const SequenceCase &c, std::ostream *os)
{
    *os << c.name;
}
class SequentialPlay : public WLMelvixJukeboxTest, public testing::WithParamInterface<SequenceCase>
{
};

TEST_P(SequentialPlay, FollowsThePlaylistAndStartsOver)
{
    Mode(GetParam().mode);
    Playlist({});
    // Playlist takes playabilities by place and cannot reorder songs, so the entries are copied
    // over the emptied list. This comes before Make, which builds the jukebox from them.
    std::copy(GetParam().playlist.begin(), GetParam().playlist.end(), Profile().Playlist);
    Make();
    EXPECT_EQ(StartSongs(static_cast<int>(GetParam().songs.size())), GetParam().songs);
}
// In the in_game case song 1 is off and song 2 is for menus, which leaves 0, 3 and 4. After 4 the
// search wraps to the top of the list and gives 0 again.
INSTANTIATE_TEST_SUITE_P(
    WLMelvixJukebox, SequentialPlay,
    testing::Values(
        SequenceCase{"in_order", SND_FREEROAM, {{0, ePLAY_ALL}, {1, ePLAY_ALL}, {2, ePLAY_ALL}}, {0, 1, 2, 0, 1, 2, 0}},
        SequenceCase{"in_game",
                     SND_FREEROAM,
                     {{0, ePLAY_ALL}, {1, ePLAY_OFF}, {2, ePLAY_MENU}, {3, ePLAY_RACE}, {4, ePLAY_ALL}},
                     {0, 3, 4, 0, 3, 4}},
        SequenceCase{"front_end", SND_FRONTEND, {{0, ePLAY_MENU}, {1, ePLAY_RACE}, {2, ePLAY_ALL}}, {0, 2, 0, 2}},
        // The playlist's order, not the song numbers', decides.
        SequenceCase{"reordered",
                     SND_FREEROAM,
                     {{2, ePLAY_ALL}, {0, ePLAY_ALL}, {3, ePLAY_ALL}, {1, ePLAY_ALL}},
                     {2, 0, 3, 1, 2, 0, 3, 1}},
        SequenceCase{"one_song", SND_FREEROAM, {{3, ePLAY_ALL}}, {3, 3, 3}}),
    [](const testing::TestParamInfo<SequenceCase> &info) { return std::string(info.param.name); });

TEST_F(WLMelvixJukeboxTest, RandomPlayTakesEachSongOncePerCycleAndNeverRepeatsOne)
{
    constexpr int n = wlmtest::kMaxSongs;
    Settings().PlayState = eRANDOM;
    Playlist(std::vector<eSongPlayability>(n, ePLAY_ALL));
    Make();
    // Seeded after Make and right before the draws, so that they come out the same on each run.
    SoundRandomSeed = 12345;
    // One full cycle of n and five of n - 1. For n = 8 that would be 8 + 35 = 43 draws.
    const std::vector<int> songs = Draw(n + 5 * (n - 1));
    const std::set<int> first(songs.begin(), songs.begin() + n);
    EXPECT_EQ(first.size(), static_cast<size_t>(n)) << "the first cycle plays every song";
    // Kept on purpose: the song that closes a cycle sits out the next, so later cycles hold n - 1.
    for (size_t start = n; start + (n - 1) <= songs.size(); start += n - 1)
    {
        const std::set<int> cycle(songs.begin() + start, songs.begin() + start + (n - 1));
        EXPECT_EQ(cycle.size(), static_cast<size_t>(n - 1)) << "cycle from draw " << start;
        // songs[start - 1] is the draw that closed the cycle before, and it must be missing from
        // this one.
        EXPECT_EQ(cycle.count(songs[start - 1]), 0u) << "cycle from draw " << start;
    }
    for (size_t i = 1; i < songs.size(); ++i)
        EXPECT_NE(songs[i], songs[i - 1]) << "draw " << i;
    for (int s : songs)
        EXPECT_TRUE(s >= 0 && s < n);
}

TEST_F(WLMelvixJukeboxTest, RandomPlayRepeatsItsOrderOnAReplay)
{
    Settings().PlayState = eRANDOM;
    Playlist(std::vector<eSongPlayability>(wlmtest::kMaxSongs, ePLAY_ALL));
    Make();
    auto run = [&](unsigned seed)
    {
        // The reset forgets the last song and fills the play bits again, so each run starts from
        // the same state. The seed is set after it.
        InitializeMelvix(true);
        SoundRandomSeed = seed;
        return StartSongs(20);
    };
    const std::vector<int> first = run(777);
    // A replay happens later on the clock: the order must not follow the tick counter.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(run(777), first);
    // Guards against an order that is merely fixed: it has to change with the seed.
    EXPECT_NE(run(778), first) << "the order comes from the sound manager's generator";
}

TEST_F(WLMelvixJukeboxTest, NoSongIsChosenWithoutEnabledSongs)
{
    Playlist({});
    Make();
    SFXObj_WLMelvix::m_Melvix[MELVIX_IG].TraxMask = 0x80000000u; // a marker only, as a preview leaves
    Music().GenNextMusicTrackID();
    EXPECT_EQ(Jukebox().PlayTrackIndex, -1);
    // The marker bit is not taken for a song, and the attempt to choose clears it.
    EXPECT_EQ(Jukebox().TraxMask, 0u);
    // Off has no record: neither mode's song 0, there to be taken, is chosen.
    for (stMelvixParms &p : SFXObj_WLMelvix::m_Melvix)
    {
        // Both records get song 0 enabled and not yet played, so a choice made from either would
        // show as PlayTrackIndex leaving -1.
        p.TraxMask = p.PlayBits = 1u;
        p.NumEnabledSongs = 1;
        p.LastPlaylistSong = p.PlayTrackIndex = -1;
    }
    Music().m_MelvixState = MELVIX_OFF;
    Music().GenNextMusicTrackID();
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_IG].PlayTrackIndex, -1);
    EXPECT_EQ(SFXObj_WLMelvix::m_Melvix[MELVIX_FE].PlayTrackIndex, -1);
}

// ---- one song after another ----

// The track reports stopped once its walk has queued a song's last bars; the next song is sent
// then and queues behind them.
TEST_F(WLMelvixJukeboxTest, AnEndedSongIsHeardToItsEndWhileTheNextOneIsPending)
{
    Playlist({ePLAY_ALL, ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    // Both licensed outputs are near full scale, so the level kept below is above zero and can be
    // told from silence.
    SetMixer(eVOL_FE_LICENSED, 32767);
    SetMixer(eVOL_IG_LICENSED, 32767);
    JVXS_StreamChannel *channel = mStreams->GetStreamChannel(STYPE_MUSIC);
    // One stopped frame starts song 0. The playing frames after it use up the part report and end
    // the pending state.
    Play(1, PATHTRACK_STOPPED);
    Play(3);
    ASSERT_EQ(CurrentSong(), 0);
    ASSERT_FALSE(music.m_bSkipUpdate);
    const int level = music.m_Volume;
    ASSERT_GT(level, 0);
    PATHTRACK *track = PATHI_gettrackptr(static_cast<unsigned>(music.m_WLParms[WL_LICENSED_MUSIC].PATH_TRACK));
    ASSERT_NE(track, nullptr);
    // A known volume on the channel that any muting would overwrite.
    channel->SetVol(100, false);

    Hold(WL_LICENSED_MUSIC, PATHTRACK_STOPPED);
    // Step and not Play, because Play would report the part by itself and end the pending state
    // that is checked here.
    Step(3);
    EXPECT_EQ(CurrentSong(), 1);
    EXPECT_EQ(Queued(0), std::vector<uint32_t>{SongEvent(1)});
    EXPECT_TRUE(music.m_bSkipUpdate) << "pending until its first part is reported";
    EXPECT_EQ(channel->m_vol, 100) << "the ended song's last bars are heard";
    EXPECT_EQ(track->volscale, level);

    PartReported();
    Hold(WL_LICENSED_MUSIC, PATHTRACK_PLAYING);
    Step();
    EXPECT_FALSE(music.m_bSkipUpdate);
    EXPECT_EQ(music.m_Volume, level);

    // A preview cuts into the song that plays: silent until the preview's first part.
    Send("Wayloom5", SongEvent(0));
    Step();
    EXPECT_TRUE(music.m_bSkipUpdate);
    // The opposite of the change at a song's end, where the channel kept its 100: a preview mutes
    // both the channel and the track.
    EXPECT_EQ(channel->m_vol, 0);
    EXPECT_EQ(track->volscale, 0);
}

// ---- the caption ----

TEST_F(WLMelvixJukeboxTest, TheCaptionNamesTheSongNowPlaying)
{
    // Songs 0 and 1 are off, so the caption "song 2" must come from the song chosen and not from a
    // default of 0.
    Playlist({ePLAY_OFF, ePLAY_OFF, ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    Play(1, PATHTRACK_STOPPED);
    Play(4);
    ASSERT_EQ(CurrentSong(), 2);
    EXPECT_STREQ(GetChyronTexts().Song, "song 2");
    EXPECT_NE(music.m_Flags & CHYRON_SERVICED, 0u);

    // A song index outside the list shows nothing.
    music.m_Flags &= ~CHYRON_SERVICED;
    // kMaxSongs is one past the last valid index. The old text stays and the flag stays clear, so
    // the caption does not count as shown.
    Jukebox().PlayTrackIndex = wlmtest::kMaxSongs;
    music.NotifyChyron();
    EXPECT_STREQ(GetChyronTexts().Song, "song 2");
    EXPECT_EQ(music.m_Flags & CHYRON_SERVICED, 0u);
}

// ---- the pursuit score ----

TEST_F(WLMelvixJukeboxTest, APursuitTakesLicensedMusicToTheScore)
{
    Playlist({ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    Play(1, PATHTRACK_STOPPED);
    Play(2);
    ASSERT_EQ(CurrentSong(), 0);
    // The first song swapped the interactive project; the next one is in.
    InteractiveArrives();
    // The score does not start while a swap is pending, so the pursuit would have no effect before
    // this point.
    ASSERT_EQ(music.m_Flags & (SWAP_INTERACTIVE | LOAD_INTERACTIVE), 0u);
    soundaitest::SoundAIWorld world;
    world.ai->mPursuitState = SoundAI::kActive;
    // Drops what was logged so far, so the Init entry below belongs to the one frame that follows.
    Log().Clear();
    // The track is held as playing: the pursuit does not wait for the song to end.
    Play(1, PATHTRACK_PLAYING);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_INTERACTIVE);
    EXPECT_EQ(Log().On("Init"), (std::vector<musictest::MusicEntry>{
                                    musictest::Flow("Init", static_cast<int32_t>(WLMusic::kInteractiveStartEvent))}));
}
TEST_F(WLMelvixJukeboxTest, TheScoreWithoutItsFlowFallsBackToAmbience)
{
    Playlist({ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    music.StartInteractiveMusic(WLMusic::kInteractiveStartEvent);
    ASSERT_EQ(music.m_MusicType, eMUSIC_TYPE_INTERACTIVE);
    // The score's track plays while no music flow runs for it, and one update is enough to leave
    // the score.
    Hold(WL_INTERACTIVE_MUSIC, PATHTRACK_PLAYING);
    Step();
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_AMBIENCE);
    EXPECT_EQ(music.m_CurPathEvent, WLMusic::AmbientCrossMap[0]);
}

TEST_F(WLMelvixJukeboxTest, SwitchingInteractiveMusicOffDuringTheScoreStartsASong)
{
    // Song 0 is off, so the 1 expected at the end has to be a real choice of the jukebox.
    Playlist({ePLAY_OFF, ePLAY_ALL});
    SFXObj_WLMelvix &music = Make();
    music.StartInteractiveMusic(WLMusic::kInteractiveStartEvent);
    // Changed after the score has started, so the running score has to notice it.
    Settings().InteractiveMusicMode = 0;
    Hold(WL_INTERACTIVE_MUSIC, PATHTRACK_STOPPED);
    Play(3, PATHTRACK_STOPPED);
    EXPECT_EQ(music.m_MusicType, eMUSIC_TYPE_LICENCED);
    EXPECT_EQ(music.m_ActiveProject, WL_LICENSED_MUSIC);
    EXPECT_EQ(CurrentSong(), 1);
}
} // namespace
