// Sound control states: the SFX states each control state suppresses, the stream channels they
// pause and resume (as the sound library's streams show it), the paused set, the disc-error
// update, the requests that are ignored, and the front-end packages' states.
#include "audio/sound_control.h"
#include "game_stream_fixture.h"
#include "main/config_item.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"

#include <string>
#include <vector>

namespace
{
// The state's enum value is its bit position in the control masks, so whole masks can be compared
// by or-ing these together.
constexpr uint32_t Bit(eSNDCTLSTATE state)
{
    return 1u << state;
}

class SoundControl : public audiotest::GameStreamTest
{
  protected:
    // The state masks are globals that outlive a test, so they are cleared here before anything is
    // switched. The update counter is loaded with kSkips so that Updates() starts at 0.
    void SetUp() override
    {
        GameStreamTest::SetUp();
        ClearStates();
        mSound.m_eSndGameMode = SND_STREETRACE;
        g_pJVXSound = &mSound;
        // Each sound update that gets past its first guard counts this down.
        gnHasStartLoadFEBeenProcessed = kSkips;
        // A race has all three channels, cop speech included, which the "cmn" expectations rely
        // on.
        Manage(SNDGM_RACE);
    }
    // Puts back the globals that tests change, so a test cut short by a fatal assertion can't
    // leave its switches to the next one. Two of the pointers may refer to objects that die with
    // the test, mSound and the race sheet test's local speech module, so both are set to null.
    void TearDown() override
    {
        gnHasStartLoadFEBeenProcessed = 0;
        g_pJVXSound = nullptr;
        Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = nullptr;
        IsSoundEnabled = 1;
        RUN_SOUND_STATE = 1;
        ClearStates();
        GameStreamTest::TearDown();
    }
    // Hands over the manager after Make has run. The control code finds the channels through
    // m_pStreamManager: with it null, the same switch changes the masks and no stream.
    void Manage(eGAMEMODE mode)
    {
        Make(mode);
        mSound.m_pStreamManager = mManager;
    }
    static void ClearStates()
    {
        g_ActiveCtlStates = g_PrevActiveCtlStates = g_ActiveSFXStates = g_PrevActiveSFXStates = 0;
    }
    // The channels whose library stream stands frozen: c cop speech, m music, n cut-scene sound.
    std::string Paused()
    {
        std::string paused;
        // Letters are added in this fixed order, so a full pause reads "cmn" whatever order the
        // channels were paused in. Pitches() is the helper that shows the order.
        for (auto [type, letter] : {std::pair{STYPE_COPSPEECH, 'c'}, {STYPE_MUSIC, 'm'}, {STYPE_NISSFX, 'n'}})
            if (JVXS_StreamChannel *c = Channel(type); c != nullptr && Lib(c)->po.pitchmult == 0)
                paused += letter;
        return paused;
    }
    // The pitch changes of a log, each as the channel's letter and the pitch: "m0 c0 n4096".
    std::string Pitches(const std::vector<streamlog::Call> &calls)
    {
        // Keeps the order of the log and finds each letter by matching the call's handle to a
        // channel's current handle. The channels must therefore still be the ones that were there
        // when the calls were logged.
        std::string out;
        for (const streamlog::Call &call : streamlog::Only(calls, "pitchmult"))
        {
            // Stays '?' when the handle belongs to none of the three channels, so a stray call
            // shows up as a failed comparison and is not dropped.
            char letter = '?';
            for (auto [type, l] : {std::pair{STYPE_COPSPEECH, 'c'}, {STYPE_MUSIC, 'm'}, {STYPE_NISSFX, 'n'}})
                if (Channel(type) != nullptr && Channel(type)->m_handle == call.handle)
                    letter = l;
            out += (out.empty() ? "" : " ") + std::string(1, letter) + std::to_string(call.arg);
        }
        return out;
    }
    // The pitch changes one switch makes.
    std::string Switch(bool on, eSNDCTLSTATE state)
    {
        // Logging spans just this one call, so an empty result means the switch touched no pitch,
        // not that the channels are running.
        streamlog::Start();
        SetSoundControlState(on, state, "test");
        return Pitches(streamlog::Stop());
    }

    static constexpr int kSkips = 10;
    // The counter runs down from kSkips: after two updates it stands at 8 and this gives 2.
    static int Updates() { return kSkips - gnHasStartLoadFEBeenProcessed; }
    JVXSound mSound;
};

// Pause suppresses 0x3F and the movie 0x7F, which contains it. Switching the movie on therefore
// adds one category and no channel, and switching the pause off leaves 0x7F active, so the streams
// stay frozen until the movie ends too.
TEST_F(SoundControl, PauseThenMoviePausesAndResumesEachChannelOnceInCategoryOrder)
{
    // The order follows the mask bits: by the rows of the next test, bit 0 goes with the music,
    // bit 1 with cop speech and bit 2 with cut-scene sound.
    EXPECT_EQ(Switch(true, SNDSTATE_PAUSE), "m0 c0 n0");
    EXPECT_EQ(Paused(), "cmn");
    EXPECT_EQ(Switch(true, SNDSTATE_FMV), "") << "already suppressed";
    EXPECT_EQ(Switch(false, SNDSTATE_PAUSE), "") << "the movie still suppresses them";
    EXPECT_EQ(Paused(), "cmn");
    // A resume sets the pitch to 4096, the counterpart of the 0 that freezes a stream.
    EXPECT_EQ(Switch(false, SNDSTATE_FMV), "m4096 c4096 n4096");
    EXPECT_EQ(Paused(), "");
    EXPECT_EQ(g_ActiveCtlStates, 0u);
    EXPECT_EQ(g_ActiveSFXStates, 0u);
}

TEST_F(SoundControl, EachStateSuppressesItsCategoriesAndPausesTheirChannels)
{
    struct Row
    {
        eSNDCTLSTATE state;
        // The channel letters follow from the low three bits. 0xBE has bits 1 and 2 set but not
        // bit 0, giving "cn"; 0x33 has bits 0 and 1, giving "cm"; 0x38 has none of the three, so
        // no channel pauses.
        uint32_t sfx;
        const char *paused;
        // Can't be worked out from the SFX mask: SNDSTATE_FMV and SNDSTATE_GAMESTARTRACE both
        // suppress 0x7F, yet just the first counts as paused. SNDSTATE_MINILOAD counts as paused
        // without freezing a channel.
        bool soundPaused;
    } rows[] = {
        {SNDSTATE_OFF, 0xFFFFFFFF, "cmn", true},   {SNDSTATE_PAUSE, 0x3F, "cmn", true},
        {SNDSTATE_INGAME, 0, "", false},           {SNDSTATE_FE, 0x1C, "n", true},
        {SNDSTATE_FE_UPSCREEN, 0xBE, "cn", true},  {SNDSTATE_FE_SMS_MESSAGE, 0xBC, "n", true},
        {SNDSTATE_NIS_STORY, 0x479, "m", false},   {SNDSTATE_NIS_INTRO, 0x121, "m", false},
        {SNDSTATE_NIS_321, 0x200, "", false},      {SNDSTATE_NIS_BLK, 0x33, "cm", false},
        {SNDSTATE_NIS_ARREST, 0x838, "", false},   {SNDSTATE_FMV, 0x7F, "cmn", true},
        {SNDSTATE_STOP_MUSIC, 0x1, "m", false},    {SNDSTATE_GAMESTARTRACE, 0x7F, "cmn", false},
        {SNDSTATE_MINILOAD, 0x38, "", true},       {SNDSTATE_FADEOUT, 0x1000, "", false},
        {SNDSTATE_ERROR, 0xFFFFFFFF, "cmn", true}, {SNDSTATE_SYSTEM_HUD, 0xFFFFFFFF, "cmn", true},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.state);
        EXPECT_EQ(g_CtlStateActions[row.state], row.sfx);
        SetSoundControlState(true, row.state, "test");
        // Exact equality works because the row before switched its own state off again, so one
        // state is on at a time.
        EXPECT_EQ(g_ActiveCtlStates, Bit(row.state));
        EXPECT_EQ(g_ActiveSFXStates, row.sfx);
        EXPECT_EQ(Paused(), row.paused);
        EXPECT_EQ(g_JVXIsPaused(), row.soundPaused);
        SetSoundControlState(false, row.state, "test");
        // The previous masks hold what was active before the latest switch, so after switching off
        // they show the row's own state and categories.
        EXPECT_EQ(g_PrevActiveCtlStates, Bit(row.state));
        EXPECT_EQ(g_PrevActiveSFXStates, row.sfx);
        EXPECT_EQ(g_ActiveSFXStates, 0u);
        EXPECT_EQ(Paused(), "");
        EXPECT_FALSE(g_JVXIsPaused());
    }
}

// An ordinary state such as the pause leaves the update count at 0. The error state runs an update
// at once when it goes on and again when it goes off, but not when a request repeats what is
// already set.
TEST_F(SoundControl, TheErrorStateRunsOneUpdateEachWay)
{
    SetSoundControlState(true, SNDSTATE_PAUSE, "test");
    EXPECT_EQ(Updates(), 0);
    SetSoundControlState(true, SNDSTATE_ERROR, "GC Error");
    EXPECT_EQ(Updates(), 1);
    SetSoundControlState(true, SNDSTATE_ERROR, "GC Error");
    EXPECT_EQ(Updates(), 1) << "already on";
    SetSoundControlState(false, SNDSTATE_ERROR, "GC Error");
    EXPECT_EQ(Updates(), 2);
}

TEST_F(SoundControl, RequestsAreIgnoredWithoutSoundOrForNoState)
{
    struct Row
    {
        const char *what;
        void (*set)(JVXSound *);
        eSNDCTLSTATE state;
    } rows[] = {
        {"no sound manager", [](JVXSound *) { g_pJVXSound = nullptr; }, SNDSTATE_PAUSE},
        {"sound switched off", [](JVXSound *) { IsSoundEnabled = 0; }, SNDSTATE_PAUSE},
        {"the master switch off", [](JVXSound *) { RUN_SOUND_STATE = 0; }, SNDSTATE_ERROR},
        {"a number past the states", [](JVXSound *) {}, static_cast<eSNDCTLSTATE>(31)},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.what);
        row.set(&mSound);
        streamlog::Start();
        SetSoundControlState(true, row.state, "test");
        EXPECT_TRUE(streamlog::Stop().empty());
        EXPECT_EQ(g_ActiveCtlStates, 0u);
        EXPECT_EQ(g_ActiveSFXStates, 0u);
        // Matters most for the master switch row: it asks for the error state, which would
        // otherwise run an update immediately.
        EXPECT_EQ(Updates(), 0);
        // Undone inside the loop, since a condition left over from one row would block the next
        // row's request and hide whether its own condition does.
        g_pJVXSound = &mSound;
        IsSoundEnabled = 1;
        RUN_SOUND_STATE = 1;
    }
}

TEST_F(SoundControl, WithoutChannelsOnlyTheMasksChange)
{
    mSound.m_pStreamManager = nullptr;
    streamlog::Start();
    SetSoundControlState(true, SNDSTATE_PAUSE, "test");
    EXPECT_TRUE(streamlog::Stop().empty());
    EXPECT_EQ(g_ActiveSFXStates, 0x3Fu);
    EXPECT_EQ(Paused(), "");

    // In split screen there is no cop-speech channel to pause.
    mSound.m_pStreamManager = mManager;
    // The pause must be off before the channels are made again. If its bits stayed set, the next
    // switch would find the categories already suppressed and log no pitch change.
    SetSoundControlState(false, SNDSTATE_PAUSE, "test");
    Manage(SNDGM_SPLITSCREEN);
    EXPECT_EQ(Switch(true, SNDSTATE_PAUSE), "m0 n0");
    EXPECT_EQ(Switch(false, SNDSTATE_PAUSE), "m4096 n4096");
}

TEST_F(SoundControl, ScreensSwitchTheStatesOfTheirKind)
{
    struct Row
    {
        // Picks the game mode, because the same name can mean different states: "Career_Map.fng"
        // switches SNDSTATE_FE_UPSCREEN in game and nothing in the front end.
        bool frontEnd;
        const char *name;
        uint32_t shown; // the control states on while shown
        // Not zero for the two in-game movie rows: the movie state goes off, but
        // SNDSTATE_STOP_MUSIC is on afterwards and keeps the music suppressed.
        uint32_t gone;  // and after it goes
    } rows[] = {
        {false, "Pause_Main.fng", Bit(SNDSTATE_PAUSE), 0},
        {false, "Pause_Performance_Tuning.fng", Bit(SNDSTATE_PAUSE), 0},
        {false, "InGamePhotoMaster.fng", Bit(SNDSTATE_PAUSE), 0},
        {false, "InGame_MC_Main.fng", Bit(SNDSTATE_PAUSE), 0},
        {false, "SixDaysLater.fng", Bit(SNDSTATE_PAUSE) | Bit(SNDSTATE_OFF), 0},
        {false, "FadeScreen.fng", 0, 0},
        {false, "InGameDialog.fng", 0, 0},
        {false, "InGameAnyMovie.fng", Bit(SNDSTATE_FMV), Bit(SNDSTATE_STOP_MUSIC)},
        {false, "WS_CITY_LS_AttractFMV.fng", Bit(SNDSTATE_FMV), Bit(SNDSTATE_STOP_MUSIC)},
        {false, "InGameAnyTutorial.fng", Bit(SNDSTATE_FMV) | Bit(SNDSTATE_STOP_MUSIC), 0},
        {false, "PostRace_Pursuit.fng", Bit(SNDSTATE_FE_SMS_MESSAGE), 0},
        {false, "Game_StartRace", Bit(SNDSTATE_STOP_MUSIC), 0},
        {false, "InGameBounty.fng", Bit(SNDSTATE_FE_UPSCREEN), 0},
        {false, "Career_Map.fng", Bit(SNDSTATE_FE_UPSCREEN), 0},
        {false, "InGame_MC_Main_GC.fng", Bit(SNDSTATE_PAUSE), 0},
        {false, nullptr, Bit(SNDSTATE_FE_UPSCREEN), 0},
        {true, "Pause_Main.fng", 0, 0},
        {true, "SixDaysLater.fng", 0, 0},
        {true, "Career_Map.fng", 0, 0},
        {true, "InGameAnyMovie.fng", Bit(SNDSTATE_FMV), 0},
        {true, "FEAnyTutorial.fng", Bit(SNDSTATE_FMV), 0},
        {true, "InGameAnyTutorial.fng", Bit(SNDSTATE_FMV), 0},
        {true, "PostRace_MilestoneRewards.fng", Bit(SNDSTATE_FMV), 0},
        {true, "Game_StartRace", Bit(SNDSTATE_FMV), 0},
        {true, "InGameRaceSheet.fng", Bit(SNDSTATE_FMV), 0},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name != nullptr ? row.name : "(null)");
        SCOPED_TRACE(row.frontEnd ? "front end" : "in game");
        // Needed because some rows end with a state still on. It zeroes the masks without resuming
        // any stream, so this test compares masks and doesn't ask Paused().
        ClearStates();
        mSound.m_eSndGameMode = row.frontEnd ? SND_FRONTEND : SND_FREEROAM;
        FESoundControl(true, row.name);
        EXPECT_EQ(g_ActiveCtlStates, row.shown);
        FESoundControl(false, row.name);
        EXPECT_EQ(g_ActiveCtlStates, row.gone);
    }
}

// Both names of the in-game card screen; the game shows the second.
TEST_F(SoundControl, TheMemoryCardScreenOverThePauseScreenLeavesThePauseAlone)
{
    // A control state is a single bit and not a count, so both screens share the one pause. Hiding
    // the card screen must not clear it while the pause screen is up, or all three channels would
    // resume under an open menu.
    for (const char *card : {"InGame_MC_Main.fng", "InGame_MC_Main_GC.fng"})
    {
        SCOPED_TRACE(card);
        FESoundControl(true, "Pause_Main.fng");
        EXPECT_TRUE(mSound.m_bPause_MainFNG);
        FESoundControl(true, card);
        FESoundControl(false, card);
        EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_PAUSE)) << "the pause menu is still up";
        EXPECT_EQ(Paused(), "cmn");
        FESoundControl(false, "Pause_Main.fng");
        // The flag and the pause state both drop with the pause screen, so the part below starts
        // with nothing left of it.
        EXPECT_FALSE(mSound.m_bPause_MainFNG);
        EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_PAUSE));
        EXPECT_EQ(Paused(), "");

        // Alone it pauses, the music with the rest.
        FESoundControl(true, card);
        EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_PAUSE));
        EXPECT_EQ(Paused(), "cmn");
        FESoundControl(false, card);
        EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_PAUSE));
        EXPECT_EQ(Paused(), "");
    }
}

TEST_F(SoundControl, ARaceSheetPurgesTheCopSpeechQueue)
{
    Speech::GameSpeech module;
    module.m_strm = Channel(STYPE_COPSPEECH);
    std::vector<uint8_t> data = audiotest::PcmRequest(2, 500);
    // Fatal, because the counts below mean nothing unless a request was really queued.
    ASSERT_GE(module.m_strm->AddToStream(-1, data.data(), static_cast<int>(data.size()), 0), 0);
    FESoundControl(true, "InGameRaceSheet.fng");
    EXPECT_EQ(Outstanding(module.m_strm), 1) << "no cop speech module yet";
    FESoundControl(false, "InGameRaceSheet.fng");

    Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = &module;
    FESoundControl(true, "Career_Map.fng");
    // This screen switches on the same control state as the race sheet, so the purge depends on
    // which screen is shown and not on SNDSTATE_FE_UPSCREEN.
    EXPECT_EQ(Outstanding(module.m_strm), 1) << "other screens purge nothing";
    FESoundControl(false, "Career_Map.fng");
    FESoundControl(true, "InGameRaceSheet.fng");
    EXPECT_EQ(Outstanding(module.m_strm), 0);
    EXPECT_TRUE(IsSoundControlStateOn(SNDSTATE_FE_UPSCREEN));
    FESoundControl(false, "InGameRaceSheet.fng");
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_FE_UPSCREEN));
}

TEST_F(SoundControl, ScreensDoNothingBeforeTheSoundManagerExists)
{
    g_pJVXSound = nullptr;
    FESoundControl(true, "Pause_Main.fng");
    // mSound still exists but is no longer reachable through the global, so an unchanged flag
    // shows that the call returned without recording the screen.
    EXPECT_FALSE(mSound.m_bPause_MainFNG);
    EXPECT_EQ(g_ActiveCtlStates, 0u);
}
} // namespace
