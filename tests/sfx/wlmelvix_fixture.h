#pragma once
// A music world for the music object: the sound manager (headless library, its settings the first
// profile's audio settings, free roam), the game's stream channels, the bank loader's list holding
// the licensed map "ZEPH_Music.mpf" and the four interactive maps as loaded (made with the
// music-map writer), the profile's playlist over a song list of the fixture's, the interactive
// music controller and the music object made, attached and initialised as the music state does.
// A frame is the controller's poll, then the object's UpdateParams and ProcessUpdate; the test may
// hold a project's play status over the poll. WorldTimer moves with the frames. Everything is put
// back afterwards.
//
//   class MyTest : public wlmtest::MusicObjectTest {};
//   TEST_F(MyTest, X) {
//       Playlist({ePLAY_ALL, ePLAY_OFF});            // songs 0 and 1
//       Make();                                      // controller, object, registered projects
//       Hold(WL_LICENSED_MUSIC, PATHTRACK_STOPPED);  // what the poll reports from now on
//       Step(3);
//       EXPECT_EQ(Music().m_MusicType, eMUSIC_TYPE_LICENCED);
//   }
#include "audio/audio_memory.h"
#include "audio/audio_settings.h"
#include "audio/dynamic_mixer.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/snd8_wrapper.h"
#include "audio/snd_stream_manager.h"
#include "audio/sorq_manager.h"
#include "audio/sound_control.h"
#include "audio/sound_framework_fixture.h"
#include "audio/sound_switches.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "profile/jukebox.h"
#include "sfx/sfxctl_wayloom.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "sfx/sound_manager_fixture.h"
#include "sound/path_core.h"
#include "sound/path_map.h"
#include "support/music_assets.h"
#include "support/music_map_writer.h"
#include "support/music_message_log.h"
#include "support/sound_probe.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wlmtest
{
constexpr int kAudioPoolSize = 0x400000;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kMaxSongs = 8;
// Song s of the fixture's list plays the licensed event kSongEvent + s.
constexpr uint32_t kSongEvent = 0x01A00000;
constexpr uint32_t kLicensedBit = 0x01000000;
constexpr uint32_t kInteractiveBit = 0x02000000;

inline uint32_t SongEvent(int s)
{
    return kSongEvent + static_cast<uint32_t>(s);
}
// The song an event plays, -1 for an event of no song.
inline int SongOfEvent(uint32_t e)
{
    return e >= kSongEvent && e < kSongEvent + kMaxSongs ? static_cast<int>(e - kSongEvent) : -1;
}

// A map of the project (0 licensed, 1 interactive) that knows the events given.
inline testsupport::MusicMapWriter ProjectMap(int projectID, const std::vector<uint32_t> &events)
{
    testsupport::MusicMapWriter m = testsupport::SmallMap(projectID);
    m.events.clear();
    for (uint32_t e : events)
    {
        testsupport::MapEvent ev;
        ev.eventID = static_cast<int>(e & PATH_ALLTRACKS);
        m.events.push_back(ev);
    }
    return m;
}

// The licensed project: the ambience of every zone, both splash events, the songs of the list
// and the two action events of each interactive project.
inline testsupport::MusicMapWriter LicensedMap(int songs = kMaxSongs)
{
    std::vector<uint32_t> events(std::begin(WLMusic::AmbientCrossMap), std::end(WLMusic::AmbientCrossMap));
    events.push_back(WLMusic::kSplashStartEvent);
    events.push_back(WLMusic::kSplashEndEvent);
    for (int s = 0; s < songs; ++s)
        events.push_back(SongEvent(s));
    for (const auto &map : WLXMAP)
        for (int row : {19, 20})
            events.push_back(static_cast<uint32_t>(map[row].value));
    return ProjectMap(0, events);
}

// An interactive project: the rows of its WLXMAP map that are interactive events.
inline testsupport::MusicMapWriter InteractiveMap(int project)
{
    std::vector<uint32_t> events;
    for (int row = 9; row < kWLXMapRows; ++row)
    {
        const auto value = static_cast<uint32_t>(WLXMAP[project][row].value);
        if ((value & kInteractiveBit) != 0)
            events.push_back(value);
    }
    return ProjectMap(1, events);
}

class MusicObjectTest : public sndfwtest::SoundManagerTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        Vexil::System::Init();
        KRZMixShape::InitTables();
        ASSERT_NO_FATAL_FAILURE(OpenSoundManager(kAudioPoolSize, &Settings()));
        mSound->m_eSndGameMode = mSound->m_prevSndGameMode = SND_FREEROAM;
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedStreaming = IsAudioStreamingEnabled;
        IsAudioStreamingEnabled = 1;
        mSavedWorldTimer = WorldTimer;
        WorldTimer = Timer(4000);
        mSavedCtlStates = g_ActiveCtlStates;
        mSavedSFXStates = g_ActiveSFXStates;
        g_ActiveCtlStates = g_ActiveSFXStates = 0;
        mStreams = new JVXS_StreamManager;
        mStreams->InitializeStreams(SNDGM_FREEROAM);
        mSavedSongs = Songs;
        mSavedMaxSongs = g_MaxSongs;
        for (int s = 0; s < kMaxSongs; ++s)
        {
            mSongNames[s] = "song " + std::to_string(s);
            mSongInfo[s] = {mSongNames[s].c_str(), "artist", "album", "", static_cast<int32_t>(SongEvent(s))};
            mSongList[s] = &mSongInfo[s];
        }
        Songs = mSongList;
        g_MaxSongs = kMaxSongs;
        ResetJukebox();
        PATH_hostreset();
        gSORQMgr.ClearAssetList();
        List(WLMusic::kLicensedMap, LicensedMap().Bytes());
        for (int p = 0; p < kWLXMaps; ++p)
            List(WLMusic::kInteractiveMaps[p], InteractiveMap(p).Bytes());
    }

    void TearDown() override
    {
        mLog.reset();
        // The music state deletes its controllers first, then its objects.
        delete mController;
        mController = nullptr;
        delete mMusic;
        mMusic = nullptr;
        PATH_hostreset();
        gSORQMgr.ClearAssetList();
        ResetJukebox();
        SFXCTL_Wayloom::m_curinteractive = 0;
        Songs = mSavedSongs;
        g_MaxSongs = mSavedMaxSongs;
        delete mStreams;
        mStreams = nullptr;
        gpJVXS_StrmMgr = nullptr;
        g_ActiveCtlStates = mSavedCtlStates;
        g_ActiveSFXStates = mSavedSFXStates;
        WorldTimer = mSavedWorldTimer;
        IsAudioStreamingEnabled = mSavedStreaming;
        FEDatabase = mSavedDatabase;
        CloseSoundManager();
        FrameworkTest::TearDown();
    }

    // The first profile's audio settings (the sound manager's).
    AudioSettings &Settings() { return mDatabase.GetUserProfile(0)->TheOptionsSettings.TheAudioSettings; }
    UserProfile &Profile() { return *mDatabase.GetUserProfile(0); }
    // Playlist position i holds song i with the playability given; the rest are off.
    void Playlist(const std::vector<eSongPlayability> &entries)
    {
        for (int i = 0; i < kMaxPlaylistSongs; ++i)
            Profile().Playlist[i] = {static_cast<uint32_t>(i),
                                     i < static_cast<int>(entries.size()) ? entries[i] : ePLAY_OFF};
    }

    // The sound mode now and the one before.
    void Mode(eSndGameMode mode)
    {
        mSound->m_prevSndGameMode = mSound->m_eSndGameMode;
        mSound->m_eSndGameMode = mode;
    }

    // The controller and the object as the music state makes them: set up, controller attached,
    // their loads asked for and initialised with the maps listed; with interactive set the
    // object's first interactive project is that one. Builds the jukebox masks first.
    SFXObj_WLMelvix &Make(std::optional<eINTERACTIVE_PROJ_ID> interactive = std::nullopt)
    {
        InitializeMelvix(true);
        mController = new ("test: controller") SFXCTL_Wayloom;
        mController->SetObjectID(SndID::Make(eMM_MUSIC, 0, SFXCTL_WAYLOOM5));
        mController->SetupSFX(nullptr);
        mController->InitSFX();
        mMusic = new ("test: music") SFXObj_WLMelvix;
        mMusic->SetObjectID(SndID::Make(eMM_MUSIC, 0, SFXOBJ_WLMELVIX));
        if (interactive)
            mMusic->m_InteractiveProj = *interactive;
        mMusic->SetupSFX(nullptr);
        EXPECT_EQ(mMusic->GetController(0), SFXCTL_WAYLOOM5);
        EXPECT_EQ(mMusic->GetController(1), -1);
        mMusic->AttachController(mController);
        mMusic->SetInputsPtr(mInputs);
        mMusic->SetOutputsPtr(mOutputs);
        mMusic->SetupLoadData();
        mMusic->InitSFX();
        return *mMusic;
    }
    SFXObj_WLMelvix &Music() { return *mMusic; }
    SFXCTL_Wayloom &Controller() { return *mController; }
    // Every music message from now on.
    musictest::MusicMessageLog &Log()
    {
        if (!mLog)
            mLog = std::make_unique<musictest::MusicMessageLog>();
        return *mLog;
    }

    // A message to the music object on port.
    static void Send(const char *port, uint32_t event = 0, uint32_t control = 0, uint32_t part = 0)
    {
        MControlWayloom msg(false, event, control, part);
        msg.SetPort(UCrc32(port));
        msg.Deliver();
    }
    // Both modes' jukebox records as before any playlist was read.
    static void ResetJukebox()
    {
        for (stMelvixParms &p : SFXObj_WLMelvix::m_Melvix)
            p = {0, 0xFFFFFFFFu, 0, -1, -1, -1};
    }

    // The poll reports status for the project from now on; nullopt gives it back to the library.
    void Hold(eWAYLOOM_PROJ project, std::optional<int> status) { mHeld[project] = status; }
    // Frames of the controller's poll, the object's decisions and its update; WorldTimer advances.
    void Step(int frames = 1, float dt = kFrameTime)
    {
        for (int f = 0; f < frames; ++f)
        {
            SndBase::m_fDeltaTime = dt;
            mController->UpdateParams(dt);
            for (int p = 0; p < 2; ++p)
                if (mHeld[p])
                    mMusic->m_WLParms[p].track_status = *mHeld[p];
            mMusic->UpdateParams(dt);
            mMusic->ProcessUpdate();
            WorldTimer += Timer().SetTime(dt);
        }
    }
    // Seconds of frames.
    void Run(float seconds) { Step(static_cast<int>(seconds / kFrameTime + 0.5f)); }

    // Mixer output n of the object's input block (volumes 0..32767, the filter in Hz).
    void SetMixer(int n, int value) { WriteMixHalfword(mInputs, n, value); }
    int Output(int word) const { return mOutputs[word]; }

    // The events queued in the library for the project (0 licensed, 1 interactive), with their
    // project bit.
    static std::vector<uint32_t> Queued(int projectID)
    {
        std::vector<uint32_t> events;
        if (const WAYLOOMSTATE *p = Project(projectID))
            for (int i = 0; i < p->eventindex; ++i)
                events.push_back(static_cast<uint32_t>(PATHEVENT_eventid(p->eventqueue[i])) |
                                 (kLicensedBit << projectID));
        return events;
    }
    // The library's state for the project whose map carries id, null when none is registered; a
    // second state of the same project (registered twice) fails the test.
    static WAYLOOMSTATE *Project(int id)
    {
        WAYLOOMSTATE *found = nullptr;
        for (WAYLOOMSTATE *p : wlstates)
        {
            if (p == nullptr || PATHMAP_projectid(p->pmap) != id)
                continue;
            if (found != nullptr)
                ADD_FAILURE() << "project " << id << " is registered twice";
            found = p;
        }
        return found;
    }

    // Resource loads pending (or not) for the bank loader from now on.
    static void LoadsPending(bool pending) { testsupport::MusicLoadsPending(pending); }
    // Lists name as loaded with a copy of bytes in the audio pool, where the bank loader's records
    // keep their data; the list has nothing pending afterwards.
    static void List(const char *name, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(testsupport::ListMusicAsset(name, bytes));
    }
    static bool IsListed(const char *name) { return gSORQMgr.IsAssetInList(Attrib::StringKey(name)) >= 0; }
    // The object's interactive map arrives (listed from the writer) and the music state
    // re-initialises the object, as when a swap's load completes.
    void InteractiveArrives()
    {
        const int p = mMusic->m_InteractiveProj;
        List(WLMusic::kInteractiveMaps[p], InteractiveMap(p).Bytes());
        mMusic->InitSFX();
    }

    JVXS_StreamManager *mStreams = nullptr;
    cFrontendDatabase mDatabase;
    SFXCTL_Wayloom *mController = nullptr;
    SFXObj_WLMelvix *mMusic = nullptr;
    int mInputs[SndBase::kBlockWords] = {};
    int mOutputs[SndBase::kBlockWords] = {};
    std::optional<int> mHeld[2];
    std::unique_ptr<musictest::MusicMessageLog> mLog;
    std::string mSongNames[kMaxSongs];
    stSongInfo mSongInfo[kMaxSongs] = {};
    const stSongInfo *mSongList[kMaxSongs] = {};

  private:
    cFrontendDatabase *mSavedDatabase = nullptr;
    int mSavedStreaming = 0;
    Timer mSavedWorldTimer;
    uint32_t mSavedCtlStates = 0, mSavedSFXStates = 0;
    const stSongInfo *const *mSavedSongs = nullptr;
    int mSavedMaxSongs = 0;
};
} // namespace wlmtest
