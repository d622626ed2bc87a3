// The cut-scene stream object over the cut-scene sound-effect module with its data loaded: the
// selection each scene makes, its triggers and the music object's cut-scene flag, the stream
// started only once both the animation and the buffered stream are ready (in either order), the
// clock fed back to the scene, and the scenes that must not wait for a stream.
#include "audio/sound_control.h"
#include "audio/sound_framework.h"
#include "audio/sound_state.h"
#include "base/string_hash.h"
#include "sfx/sfxobj_nisstream.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "sound/snd_strm.h"
#include "speech/sed_nissfx.h"
#include "speech/speech_module_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sfxobj_nisstream_test
{
constexpr int kOn = 32767;

// One call of a selection function with its three fields in order.
struct Selection
{
    std::string function;
    int a, b, c;
    bool operator==(const Selection &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Selection &s)
{
    return os << s.function << " {" << std::hex << s.a << ", " << s.b << ", " << s.c << "}";
}

std::vector<std::pair<unsigned, int>> gClock;
void Clock(unsigned anim, int ms)
{
    gClock.push_back({anim, ms});
}

unsigned Hash(const char *scene)
{
    return bStringHash(scene);
}

// A piece of about a second for each selection function that has an event.
speechtest::SpeechData Pieces(bool withEnd = true)
{
    speechtest::SpeechData data;
    data.nisEvents = {{"NIS_Select_Start", 2}, {"NIS_Select_Blacklist", 3}};
    if (withEnd)
        data.nisEvents.push_back({"NIS_Select_End", 4});
    data.nisBanks = {testsupport::SpeechBankOf({testsupport::SpeechLine(22050)})};
    return data;
}

// Speech module 0 loaded with the pieces; a main state holding the stream object (initialised,
// so registered with the module) and a music state holding the music object; every call of the
// three cut-scene functions logged.
class NISStreamTest : public speechtest::SpeechModuleTest
{
  protected:
    void SetUp() override
    {
        SpeechModuleTest::SetUp();
        mAudioStreaming = IsAudioStreamingEnabled;
        IsNISAudioEnabled = IsAudioStreamingEnabled = 1;
        IsSpeechEnabled = 0;
        g_ActiveCtlStates = g_ActiveSFXStates = 0;
        g_laststartanimid = 0;
        g_bWasLastNISaStart = false;
        gClock.clear();
    }
    void TearDown() override
    {
        mMain.ExitWorld();
        mMusicMgr.ExitWorld();
        g_pJVXSound->m_pStateMgr[eMM_MAIN] = g_pJVXSound->m_pStateMgr[eMM_MUSIC] = nullptr;
        g_ActiveCtlStates = g_ActiveSFXStates = 0;
        SFXObj_NISStream::m_bNISAudioStreamReady = SFXObj_NISStream::m_bIsButtonThrough = false;
        SFXObj_NISStream::m_mstimeelapsed = SFXObj_NISStream::m_mslengthofstream = -1;
        IsAudioStreamingEnabled = mAudioStreaming;
        SpeechModuleTest::TearDown();
    }

    void Load(const speechtest::SpeechData &data = Pieces())
    {
        LoadModule(data, Speech::NISSFX_MODULE);
        ASSERT_FALSE(HasFatalFailure());
        LogSelections();
        mNIS = new ("test: cut-scene stream") SFXObj_NISStream;
        Hold(mMain, eMM_MAIN, mNIS, SFXOBJ_NISPROJ_STRMS);
        mMusic = new ("test: music") SFXObj_WLMelvix;
        Hold(mMusicMgr, eMM_MUSIC, mMusic, SFXOBJ_WLMELVIX);
        mNIS->SetOutputsPtr(mWords);
        mNIS->SetInputsPtr(mMix);
        mNIS->InitSFX();
        ASSERT_EQ(Module()->m_pSFXOBJ_NISStream, mNIS);
    }
    // The state of a manager of kind group holds object as its type index.
    void Hold(CSTATEMGR_Base &manager, eMAINMAPSTATES group, SFX_Base *object, int index)
    {
        manager.Initialize(group);
        auto *state = new ("test: state") CSTATE_Base;
        manager.AppendState(state);
        object->SetObjectID(SndID::Make(group, 0, index));
        state->m_pHeadSFXObj = object;
        state->m_NumLoadedSFXObj = 1;
        g_pJVXSound->m_pStateMgr[group] = &manager;
    }
    void LogSelections()
    {
        for (int i = 0; i < 3; ++i)
        {
            const Plexo::InterfaceId *id = kSelections[i];
            mClientLogs[i] = {this, id->pString};
            mClients[i].pClientFunc = &NISStreamTest::Logged;
            mClients[i].pClientData = &mClientLogs[i];
            Plexo::FunctionHandle h;
            ASSERT_EQ(h.Set(id), Plexo::RESULT_OK) << id->pString;
            ASSERT_EQ(Plexo::Function::Subscribe(&h, &mClients[i]), Plexo::RESULT_OK);
        }
    }
    static void Logged(Plexo::Parameter *data, void *client)
    {
        auto *log = static_cast<ClientLog *>(client);
        log->test->mSelections.push_back({log->function, data[0].iVal, data[1].iVal, data[2].iVal});
    }

    static Speech::SED_NISSFX *Module() { return Speech::NISSFX(); }
    static int Played() { return Module()->m_strm->GetCurrentTime(); }
    bool MusicNISPlaying() const { return (mMusic->m_Flags & NIS_ISPLAYING) != 0; }
    // One frame of the game for the cut-scene: speech, then the object's update.
    void SoundFrame()
    {
        Frame();
        mNIS->UpdateParams(kFrameTime);
    }
    template <typename Done>
    bool SoundFramesUntil(Done done, int most = 300)
    {
        for (int i = 0; i < most && !done(); ++i)
            SoundFrame();
        return done();
    }

    struct ClientLog
    {
        NISStreamTest *test;
        const char *function;
    };
    static inline const Plexo::InterfaceId *const kSelections[3] = {
        &Plexo::NIS_Select_StartId, &Plexo::NIS_Select_BlacklistId, &Plexo::NIS_Select_EndId};

    CSTATEMGR_Main mMain;
    CSTATEMGR_Base mMusicMgr;
    SFXObj_NISStream *mNIS = nullptr;
    SFXObj_WLMelvix *mMusic = nullptr;
    int mWords[SndBase::kBlockWords] = {};
    int mMix[SndBase::kBlockWords] = {};
    Plexo::FunctionClient mClients[3] = {};
    ClientLog mClientLogs[3] = {};
    std::vector<Selection> mSelections;
    int mAudioStreaming = 1;
};

struct SelectCase
{
    const char *scene;
    int track;
    bool buttonThrough;
    Selection selection;
    int word; // the trigger set: 6 for start and blacklist scenes, 7 for end scenes
    int value;
    bool musicNIS;
    bool start; // g_bWasLastNISaStart after it
};

TEST_F(NISStreamTest, EachKindOfSceneSelectsItsStreamAndSetsItsTrigger)
{
    const SelectCase cases[] = {
        {"GenericStart", 3, false, {"NIS_Select_Start", 0x40000, 4, 1}, 6, kOn, true, true},
        {"GenericStart", 1, false, {"NIS_Select_Start", 0x40000, 1, 1}, 6, kOn, true, true},
        {"GenericStart", 13, false, {"NIS_Select_Start", 0x40000, 0x1000, 1}, 6, kOn, true, true},
        {"GenericStart", 14, false, {"NIS_Select_Start", 0x40000, 0x2000, 1}, 6, kOn, true, true},
        {"GenericStart", 0, false, {"NIS_Select_Start", 0x40000, 0x2000, 1}, 6, kOn, true, true},
        {"GenericStart", -1, false, {"NIS_Select_Start", 0x40000, 0x2000, 1}, 6, kOn, true, true},
        {"IntroNis03", 3, false, {"NIS_Select_Start", 4, 0x2000, 1}, 6, kOn, true, true},
        {"OPMRivalIntro", 2, true, {"NIS_Select_Start", 0x8000, 0x2000, 4}, 6, 0, false, true},
        {"IntroNisBL06End", 3, false, {"NIS_Select_Blacklist", 0x2000, 1, 0x20}, 6, kOn, true, true},
        {"IntroNisBL16", 5, true, {"NIS_Select_Blacklist", 0x2000, 4, 0x8000}, 6, 0, false, true},
        {"ArrestM07b", 3, false, {"NIS_Select_End", 0x8000, 0x2000, 1}, 7, kOn, true, false},
        {"ArrestF02", 1, true, {"NIS_Select_End", 0x80, 0x2000, 1}, 7, kOn, true, false},
        {"EndingNis04", 3, false, {"NIS_Select_End", 0x100000, 0x2000, 1}, 7, kOn, true, false},
    };
    Load();
    for (const SelectCase &c : cases)
    {
        SCOPED_TRACE(std::string(c.scene) + " track " + std::to_string(c.track) + (c.buttonThrough ? " skipped" : ""));
        mSelections.clear();
        mNIS->NISActivityDone();
        g_laststartanimid = 0;
        // The opposite of the expected flag, so that the scene must set or clear it.
        mMusic->m_Flags = c.musicNIS ? 0u : static_cast<uint32_t>(NIS_ISPLAYING);
        EXPECT_TRUE(mNIS->QueueNISStream(Hash(c.scene), c.track, c.buttonThrough, true));
        EXPECT_EQ(mSelections, std::vector<Selection>{c.selection});
        EXPECT_EQ(mWords[c.word], c.value);
        EXPECT_EQ(mWords[c.word == 6 ? 7 : 6], 0);
        EXPECT_EQ(MusicNISPlaying(), c.musicNIS);
        EXPECT_EQ(g_bWasLastNISaStart, c.start);
        EXPECT_EQ(g_laststartanimid, c.start ? Hash(c.scene) : 0u);
        EXPECT_EQ(SFXObj_NISStream::m_bIsButtonThrough, c.buttonThrough);
        EXPECT_FALSE(SFXObj_NISStream::m_bNISAudioStreamReady) << "waits for the buffer";
        EXPECT_EQ(Module()->m_SyncObject.id, c.start ? Speech::STRM_NIS_RACE_START : Speech::STRM_NIS_BUSTED);
    }
}

TEST_F(NISStreamTest, AnUnknownSceneSelectsNothingAndClearsTheCutSceneStates)
{
    Load();
    for (eSNDCTLSTATE s : {SNDSTATE_NIS_STORY, SNDSTATE_NIS_INTRO, SNDSTATE_NIS_321, SNDSTATE_NIS_BLK,
                           SNDSTATE_NIS_ARREST, SNDSTATE_PAUSE})
        SetSoundControlState(true, s, "test");
    g_laststartanimid = 0x55;
    g_bWasLastNISaStart = true;
    EXPECT_FALSE(mNIS->QueueNISStream(Hash("NoSuchNis"), 3, false, true));
    EXPECT_TRUE(mSelections.empty());
    EXPECT_EQ(Module()->m_SyncObject.id, Speech::STRM_NONE) << "nothing queued";
    EXPECT_TRUE(SFXObj_NISStream::m_bNISAudioStreamReady) << "the scene runs silent";
    EXPECT_EQ(g_ActiveCtlStates, 1u << SNDSTATE_PAUSE) << "only the cut-scene states go";
    EXPECT_EQ(mNIS->m_animid, Hash("NoSuchNis"));
    EXPECT_EQ(g_laststartanimid, 0x55u);
    EXPECT_TRUE(g_bWasLastNISaStart);
    EXPECT_EQ(mWords[6], 0);
    EXPECT_FALSE(MusicNISPlaying());
}

TEST_F(NISStreamTest, ASkippedStartClearsTheCountdownStateAndPurgesTheStream)
{
    Load();
    SetSoundControlState(true, SNDSTATE_NIS_321, "test");
    SetSoundControlState(true, SNDSTATE_NIS_INTRO, "test");
    ASSERT_TRUE(mNIS->QueueNISStream(Hash("IntroNis01"), 1, false, true));
    const int held = Module()->m_SyncObject.handle;
    EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_NIS_321)) << "a normal start leaves it";
    ASSERT_TRUE(mNIS->QueueNISStream(Hash("IntroNis01"), 1, true, true));
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_NIS_321));
    EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_NIS_INTRO));
    SNDREQUESTSTATUS status = {};
    Module()->m_strm->GetRequestStatus(held, &status);
    EXPECT_EQ(status.state, 3) << "the first request was purged";
}

TEST_F(NISStreamTest, ASkipAfterAnEndSceneStopsItsStream)
{
    Load();
    g_pJVXSound->QueueNISStream(Hash("ArrestM06"), 1, &Clock);
    ASSERT_FALSE(g_bWasLastNISaStart);
    const int held = Module()->m_SyncObject.handle;
    mSelections.clear();
    g_pJVXSound->QueueNISButtonThrough(Hash("ArrestM06"), 2);
    EXPECT_TRUE(mSelections.empty()) << "nothing queued";
    SNDREQUESTSTATUS status = {};
    Module()->m_strm->GetRequestStatus(held, &status);
    EXPECT_EQ(status.state, 3) << "purged";
}

TEST_F(NISStreamTest, TheAnimationWaitsForTheBufferedStream)
{
    Load();
    mNIS->QueueNISStream(Hash("GenericStart"), 3, &Clock, false);
    ASSERT_EQ(Module()->m_SyncObject.id, Speech::STRM_NIS_RACE_START);
    EXPECT_FALSE(g_pJVXSound->IsNISStreamQueued());
    mNIS->StartNIS();
    EXPECT_TRUE(mNIS->m_bNISAnimationReady);

    // Buffered, but only the object's next update starts it.
    ASSERT_TRUE(RunUntil([] { return SFXObj_NISStream::m_bNISAudioStreamReady; }, 300));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(Played(), 0) << "the early StartNIS released nothing";
    mNIS->UpdateParams(kFrameTime);
    EXPECT_FALSE(mNIS->m_bNISAnimationReady);
    EXPECT_FALSE(SFXObj_NISStream::m_bNISAudioStreamReady);
    EXPECT_FALSE(mNIS->m_bBackupStreamCleared);
    EXPECT_GT(SFXObj_NISStream::m_mslengthofstream, 0);
    ASSERT_TRUE(SoundFramesUntil([&] { return Played() > 0; }, 100)) << "released";

    // From then on the scene's clock follows the stream.
    gClock.clear();
    for (int i = 0; i < 20; ++i)
        SoundFrame();
    ASSERT_FALSE(gClock.empty());
    EXPECT_EQ(gClock.front().first, Hash("GenericStart"));
    EXPECT_GT(gClock.back().second, gClock.front().second);
    EXPECT_EQ(gClock.back().second, SFXObj_NISStream::m_mstimeelapsed);
}

TEST_F(NISStreamTest, ABufferedStreamWaitsForTheAnimation)
{
    Load();
    mNIS->QueueNISStream(Hash("ArrestM07b"), 1, &Clock, false);
    ASSERT_EQ(Module()->m_SyncObject.id, Speech::STRM_NIS_BUSTED);
    ASSERT_TRUE(SoundFramesUntil([] { return SFXObj_NISStream::m_bNISAudioStreamReady; }));
    EXPECT_TRUE(g_pJVXSound->IsNISStreamQueued());
    EXPECT_EQ(SFXObj_NISStream::m_mslengthofstream, 0) << "a held stream has no length yet";
    for (int i = 0; i < 30; ++i)
        SoundFrame();
    EXPECT_EQ(Played(), 0) << "held until the animation starts";
    EXPECT_TRUE(SFXObj_NISStream::m_bNISAudioStreamReady);

    mNIS->StartNIS();
    EXPECT_FALSE(SFXObj_NISStream::m_bNISAudioStreamReady);
    ASSERT_TRUE(SoundFramesUntil([&] { return Played() > 0; }, 100)) << "started at once";
    EXPECT_GT(SFXObj_NISStream::m_mslengthofstream, 0) << "measured by the clock";

    // The stream's end ends the cut-scene's triggers, clock and music flag.
    mMusic->m_Flags |= 1u;
    ASSERT_TRUE(SoundFramesUntil([] { return Module()->m_SyncObject.id == Speech::STRM_NONE; }, 400));
    EXPECT_EQ(mWords[7], 0);
    EXPECT_EQ(mNIS->m_mselapsedtimecb, nullptr);
    EXPECT_EQ(SFXObj_NISStream::m_mstimeelapsed, -1);
    EXPECT_FALSE(MusicNISPlaying());
    EXPECT_NE(mMusic->m_Flags & 1u, 0u) << "only the cut-scene flag goes";
    const size_t ticks = gClock.size();
    SoundFrame();
    EXPECT_EQ(gClock.size(), ticks);
}

TEST_F(NISStreamTest, AStreamTheModuleRefusesIsNotWaitedForAndLeavesNoStaleReadyFlag)
{
    Load(Pieces(false));
    EXPECT_FALSE(mNIS->QueueNISStream(Hash("ArrestM01"), 1, false, false)) << "no end piece";
    EXPECT_TRUE(g_pJVXSound->IsNISStreamQueued());
    EXPECT_EQ(mWords[7], kOn);
    EXPECT_TRUE(MusicNISPlaying());

    // The scene never started; the next one must still wait for its own stream.
    ASSERT_TRUE(mNIS->QueueNISStream(Hash("IntroNis02"), 1, false, false));
    EXPECT_FALSE(g_pJVXSound->IsNISStreamQueued());
    mNIS->StartNIS();
    EXPECT_EQ(Module()->m_SyncObject.holdtime, -1) << "still held for the buffer";
    ASSERT_TRUE(SoundFramesUntil([&] { return Played() > 0; }));
}

TEST_F(NISStreamTest, TheSoundManagersRequestKeepsTheClockOnlyWhenAsked)
{
    Load();
    mNIS->QueueNISStream(Hash("IntroNis02"), 1, &Clock, false);
    EXPECT_EQ(mNIS->m_mselapsedtimecb, &Clock);
    EXPECT_EQ(SFXObj_NISStream::m_mstimeelapsed, 0);
    mNIS->QueueNISStream(Hash("IntroNis02"), 1, false, false);
    EXPECT_EQ(mNIS->m_mselapsedtimecb, nullptr);
}

TEST_F(NISStreamTest, WithoutAMusicObjectTheFlagIsLeftAlone)
{
    Load();
    mMusicMgr.ExitWorld();
    g_pJVXSound->m_pStateMgr[eMM_MUSIC] = nullptr;
    EXPECT_TRUE(mNIS->QueueNISStream(Hash("ArrestM01"), 1, false, true));
    EXPECT_EQ(mWords[7], kOn);
    mNIS->NISActivityDone();
    EXPECT_EQ(mWords[7], 0);
}

TEST_F(NISStreamTest, TheObjectLeavesTheModuleWhenItGoes)
{
    Load();
    mMain.ExitWorld();
    EXPECT_EQ(Module()->m_pSFXOBJ_NISStream, nullptr);
    g_pJVXSound->m_pStateMgr[eMM_MAIN] = nullptr;
}
} // namespace sfxobj_nisstream_test
