#include "core/memory_card_imp.h"
#include "core/pad_reader.h"
#include "core/platform.h"

#include "audio/sound_control.h"
#include "core/file_async.h"
#include "core/filesys.h"
#include "core/systask.h"
#include "core/threads.h"
#include "core/timer.h"
#include "host/dvd.h"
#include "host/host_options.h"
#include "host/os_reset.h"
#include "host/os_time.h"
#include "host/vi.h"
#include "main/game_flow.h"
#include "menus/movie_player.h"
#include "profile/memory_card.h"
#include "profile/memory_card_helper.h"
#include "profile/ternmc_iface_impl.h"
#include "profile/ternmc_gc_driver.h"
#include "render/display.h"
#include "track/track_streamer.h"
#include "ui/fe_manager.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "input/action_queue.h"
#include "input/io_module.h"
#include "input/joylog.h"
#include "ui/feng.h"
#include "ui/feng_render.h"
#include "ui/feng_joy_input.h"
#include "ui/menu_screen.h"

#include "base/memory_pool.h"
#include "support/card_game_fixture.h"
#include "support/death_test_style.h"
#include "support/scratch_folder.h"
#include "support/scripted_pads.h"

#include "support/feng_queue_rig.h"
#include "support/own_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::ScriptedPads;

const char *Text(int language, int message)
{
    return GetDiscErrorMessage(language, message);
}

TEST(DiscErrorMessages, PicksTheLanguageAndFallsBackToEnglish)
{
    EXPECT_STREQ(Text(GCN_DVD_ENGLISH, GCN_DVD_STATE_READING_DISC), "Loading...");
    EXPECT_STREQ(Text(GCN_DVD_FRENCH, GCN_DVD_STATE_COVER_OPEN),
                 "Le couvercle est ouvert. ^Pour continuer \xE0 jouer, ^veuillez fermer le couvercle.");
    EXPECT_STREQ(Text(GCN_DVD_SWEDISH, GCN_DVD_STATE_READING_DISC), "Laddar...");
    EXPECT_STREQ(Text(GCN_DVD_GERMAN, GCN_DVD_STATE_NO_DISK), Text(GCN_DVD_GERMAN, GCN_DVD_STATE_WRONG_DISK));
    EXPECT_STREQ(Text(GCN_DVD_ENGLISH, GCN_DVD_STATE_NO_DISK), "Please insert the ^Ortavel\x99 Kestrune Game Disc.");
    // A region whose language lies outside the table (the Japanese build's 10) reads English.
    for (int language : {-1, 7, int(eLANGUAGE_JAPANESE), 1000})
    {
        EXPECT_STREQ(Text(language, GCN_DVD_STATE_COVER_OPEN), Text(GCN_DVD_ENGLISH, GCN_DVD_STATE_COVER_OPEN))
            << language;
    }
}

TEST(DiscErrorMessages, OnlyDriveErrorsAreValidErrorStates)
{
    struct Row
    {
        s32 state;
        s32 expected;
    } rows[] = {{DVD_STATE_END, 0},
                {DVD_STATE_BUSY, 0},
                {DVD_STATE_WAITING, 0},
                {DVD_STATE_NO_DISK, DVD_STATE_NO_DISK},
                {DVD_STATE_COVER_OPEN, DVD_STATE_COVER_OPEN},
                {DVD_STATE_WRONG_DISK, DVD_STATE_WRONG_DISK},
                {DVD_STATE_MOTOR_STOPPED, 0},
                {DVD_STATE_CANCELED, 0},
                {DVD_STATE_RETRY, DVD_STATE_RETRY},
                {DVD_STATE_FATAL_ERROR, DVD_STATE_FATAL_ERROR}};
    for (const Row &row : rows)
        EXPECT_EQ(DVDValidErrorState(row.state), row.expected) << row.state;
}

TEST(PlatformDisplay, EuropeanSixtyHertzChoiceSetsModeOne)
{
    unsigned char saved = bEURGB60;
    int savedSystem = eGetDisplaySystem();
    bEURGB60 = 0;
    InitDisplaySystem();
    EXPECT_EQ(eGetDisplaySystem(), MODE_PAL) << "the European build's own mode";
    bEURGB60 = 1;
    InitDisplaySystem();
    EXPECT_EQ(eGetDisplaySystem(), MODE_PAL60);
    bEURGB60 = saved;
    eSetDisplaySystem(savedSystem);
    EXPECT_EQ(GC_GetOSLanguage(), eLANGUAGE_ENGLISH);
    EXPECT_STREQ(gVMStatsManager_LS.DebugName, "Loading");
    EXPECT_EQ(gVMStatsManager_IG.mFrameStats.mServiceTimeMin, 0xFFFFFFFFu);
}

// The card library with its console half scripted: the test says when the library may not be
// reset (a save under way), and every update's elapsed time is kept.
class ScriptedCardLibrary : public Ternmc::Interface
{
  public:
    explicit ScriptedCardLibrary(MemoryCard &card) : mCard(card)
    {
        Ternmc::SystemInterface system;
        system.Clear();
        system.mAllocator = gMemoryAllocator;
        system.mMutex = mMutex;
        TernmcIface::GameInfo info(u"Kestrune", 0, false, false);
        mLibrary = TernmcIface::MemcardInterface::CreateInstance(&system, &mGame, &info);
        TernmcIface::MemcardInterfaceImpl *impl = mLibrary->GetImpl();
        mOriginal = impl->mIMemcard;
        impl->mIMemcard = this;
        impl->mActiveTask = TernmcIface::TASK_SAVE; // so that each update asks for a message
        card.m_pIMemcard = mLibrary;
    }
    ~ScriptedCardLibrary() override
    {
        mCard.m_pIMemcard = nullptr;
        TernmcIface::MemcardInterfaceImpl *impl = mLibrary->GetImpl();
        impl->mIMemcard = mOriginal;
        impl->mActiveTask = TernmcIface::TASK_NONE;
        impl->mIsResettable = true;
        TernmcIface::MemcardInterface::DestroyInstance();
        while (Ternmc::gInterface != nullptr)
            Ternmc::gInterface->Release();
        mMutex->Release();
    }
    // A save starts and ends within a call of the library: the service sees it after one.
    void SetSaving(bool saving)
    {
        mLibrary->GetImpl()->mIsResettable = !saving;
        mCard.Tick(0);
    }
    uint32_t elapsedMs = 0;

    const Ternmc::Message *GetMessage(uint32_t ms) override
    {
        elapsedMs += ms;
        return nullptr;
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    void TrcStartGame(const Ternmc::StartGameInfo &) override {}
    void TrcCardExists(Ternmc::CardID) override {}
    void TrcGetCardInfo(Ternmc::CardID) override {}
    void TrcLoadFile(Ternmc::CardID, const Ternmc::FileInfo &) override {}
    void TrcSaveFile(Ternmc::CardID, const Ternmc::FileInfo &, Ternmc::SaveTaskType, uint32_t, uint32_t) override {}
    void TrcDeleteFile(Ternmc::CardID, const Ternmc::FileInfo &) override {}
    void TrcListFiles(Ternmc::CardID, const Ternmc::FileInfo &, Ternmc::ListTaskType) override {}
    void CardExists(Ternmc::CardID) override {}
    void GetCardInfo(Ternmc::CardID) override {}
    void OpenFile(Ternmc::CardID, Ternmc::FileInfo *, Ternmc::FileOpenMode) override {}
    void CloseFile(Ternmc::OpenFileDescriptor *) override {}
    void DeleteFile(Ternmc::CardID, const char *, const char *) override {}
    void Read(Ternmc::OpenFileDescriptor *, void *, int) override {}
    void Write(Ternmc::OpenFileDescriptor *, const void *, int) override {}
    void Seek(Ternmc::OpenFileDescriptor *, int, Ternmc::SeekFrom) override {}
    void Flush(Ternmc::OpenFileDescriptor *) override {}
    void SetFileAttribute(Ternmc::CardID, const char *, const char *, Ternmc::FileAttribute) override {}
    void FindFile(Ternmc::CardID, const char *, const char *) override {}
    void SendMessage(Ternmc::UserMessage, int) override {}
    bool IsBusy() override { return false; }
    const char16_t *GetCardName(Ternmc::CardID) override { return u"A"; }
    int GetBlockSize(Ternmc::CardID) override { return 8192; }
    Ternmc::BlockCalculator *GetBlockCalculator() override { return nullptr; }
    void Mount(Ternmc::CardID) override {}
    void Unmount(Ternmc::CardID) override {}
    bool CheckForAutosaveCardRemoval() override { return false; }
    void ResetAutosaveCardDetection() override {}
    void ClearTask() override {}

  private:
    MemoryCard &mCard;
    MyMutex *mMutex = new MyMutex;
    testsupport::ScriptedCardGame mGame;
    TernmcIface::MemcardInterface *mLibrary = nullptr;
    Ternmc::Interface *mOriginal = nullptr;
};

// The disc-error handler with an empty disc folder, live pads, the test clock and every callee
// it reaches in place: front end, front-end input, movie player, memory card and wheel reader.
class DiscErrorTask : public testing::Test
{
  protected:
    void SetUp() override
    {
        THREAD_init();
        // The handler runs from the test, not as the polled task that start-up registers.
        for (const SYSTEMTASK &task : systemtasksubs)
            registered = registered || task.func == &DVDErrorTask;
        SYNCTASK_del(&DVDErrorTask);
        HostTestClockEnable(true);
        savedOptions = HostGetOptions();
        HostOptions options = savedOptions;
        options.discDir = disc.Path();
        HostSetOptions(options);
        DVDInit();
        HostDVDSetDriveStatus(DVD_STATE_END);

        cFEngJoyInput::mInstance = &joyInput;
        gMoviePlayer = movie.get();
        MemoryCard::s_pThis = &card;
        g_pJVXSound = &sound;
        ResetState();
        PlatformInitJoystick();
    }
    void TearDown() override
    {
        SYNCTASK_del(&DiscErrorTask::Script);
        HostDVDSetDriveStatus(DVD_STATE_END);
        HostSetResetSwitchState(0);
        HostSetOptions(savedOptions);
        DVDInit();
        cFEngJoyInput::mInstance = nullptr;
        gMoviePlayer = nullptr;
        MemoryCard::s_pThis = nullptr;
        SetSoundControlState(false, SNDSTATE_ERROR, "GC Error");
        g_pJVXSound = nullptr;
        ResetState();
        JoystickInitialized = false;
        HostTestClockEnable(false);
        if (registered)
            SYNCTASK_add(&DVDErrorTask, kDVDErrorTaskRate, 0, nullptr);
    }
    static void ResetState()
    {
        g_discErrorOccured = false;
        g_discErrorNumber = 0;
        bResetButtonPressed = false;
        bQueuedResetWhileSaving = false;
        ResetMode = -1;
        bSoftResetComboStarted = false;
        NumQueuedResets = 0;
        std::memset(HardwarePadStatus, 0, sizeof(HardwarePadStatus));
    }

    // What the screen showed at the end of a pass, seen at the start of the next.
    struct Seen
    {
        std::string text;
        int packages;
        bool paused;
        bool errorState;
        int renders;
    };

    // A polled task: the frozen handler runs it once a pass; it notes what the previous pass left
    // and sets the drive state of the coming pass from the script.
    static void Script(void *self, int)
    {
        auto *t = static_cast<DiscErrorTask *>(self);
        if (FEPackage *screen = t->feng.FindPackage(kDiscErrorPackage))
            t->errorScreen = screen;
        if (t->movie->GetStatus() == MOVIEPLAYER_INTERRUPTED)
        {
            ++t->movieStops;
            t->movie = std::make_unique<MoviePlayer>(0);
            gMoviePlayer = t->movie.get();
        }
        t->seen.push_back(Seen{t->fe.Text(kDiscErrorPackage, kDiscErrorTextHash), t->feng.GetNumErrorPackages(),
                               g_JVXIsPaused(),
                               IsSoundControlStateOn(SNDSTATE_ERROR),
                               t->ErrorScreenDraws()});
        size_t next = t->seen.size();
        HostDVDSetDriveStatus(next < t->drive.size() ? t->drive[next] : DVD_STATE_END);
        t->pads.Sample();
    }
    void RunScript(std::vector<s32> states)
    {
        drive = std::move(states);
        ASSERT_TRUE(SYNCTASK_add(&DiscErrorTask::Script, -1, 0, this));
        HostDVDSetDriveStatus(drive[0]);
        DVDErrorTask(nullptr, 0);
    }
    void HoldSoftReset()
    {
        pads.Plug(0);
        pads.Port(0).status.button = kSoftResetButtons;
        // The first pass finds the new pad and resets its port; the second reads the buttons
        // and starts timing them.
        pads.Sample();
        DVDErrorTask(nullptr, 0);
        pads.Sample();
        DVDErrorTask(nullptr, 0);
    }
    static void Advance(int ms) { HostTestClockAdvance(OSMillisecondsToTicks(ms)); }
    // The lengths of the runs of one reading-disc text from pass `from` on, checking that each
    // run shows the next text of the ellipsis' cycle.
    std::vector<int> EllipsisRuns(size_t from)
    {
        const std::vector<std::string> cycle = {"Loading   ", "Loading.  ", "Loading.. ", "Loading..."};
        std::vector<int> runs;
        size_t previous = cycle.size();
        for (size_t pass = from; pass < seen.size(); ++pass)
        {
            size_t at = 0;
            while (at < cycle.size() && cycle[at] != seen[pass].text)
                ++at;
            EXPECT_LT(at, cycle.size()) << "pass " << pass << ": \"" << seen[pass].text << "\"";
            if (at == previous)
                ++runs.back();
            else
            {
                if (previous < cycle.size())
                {
                    EXPECT_EQ(at, (previous + 1) % cycle.size()) << "pass " << pass;
                }
                runs.push_back(1);
            }
            previous = at;
            EXPECT_TRUE(seen[pass].paused) << "sound stays paused while reading";
            EXPECT_EQ(seen[pass].packages, 1);
        }
        return runs;
    }

    ScriptedPads pads;
    testsupport::FEngQueueRig fe;
    cFEng &feng = fe.feng;
    const FEPackage *errorScreen = nullptr; // compared, never read: it is gone after the error
    cFEngJoyInput joyInput;
    JVXSound sound;
    // A stop leaves the player interrupted: the script counts it and puts a fresh player up.
    std::unique_ptr<MoviePlayer> movie = std::make_unique<MoviePlayer>(0);
    int movieStops = 0;
    int MovieStops() const { return movieStops + (movie->GetStatus() == MOVIEPLAYER_INTERRUPTED); }
    MemoryCard card;
    ScriptedCardLibrary library{card};
    HostOptions savedOptions;
    testsupport::ScratchFolder disc{"platform_test_disc"};
    std::vector<s32> drive;
    std::vector<Seen> seen;
    bool registered = false;

    // The passes on which the front end drew the disc-error screen.
    int ErrorScreenDraws() const
    {
        return errorScreen ? static_cast<int>(std::count(fe.rig.rendering.begin(), fe.rig.rendering.end(), errorScreen))
                           : 0;
    }
};

TEST_F(DiscErrorTask, ReturnsAtOnceWhileTheDriveWorks)
{
    // A pad action queued for the front end is taken by the one pass.
    ActionQueue *queue = joyInput.GetQueue(0);
    queue->IO_SetConnected(true);
    queue->ReceiveAction(ActionData{FRONTENDACTION_ACCEPT, 0, 1.0f});
    DVDErrorTask(nullptr, 0);
    EXPECT_FALSE(g_discErrorOccured);
    EXPECT_EQ(feng.GetNumErrorPackages(), 0);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(joyInput.GetJoyPadMask(0), 0x10u);
    EXPECT_EQ(MovieStops(), 0);
    EXPECT_FALSE(g_JVXIsPaused());
}

// The pass runs as often as the waits around it last: while an input recording is captured its
// frames of the input module would not repeat in the replay, so the pass leaves the module to the
// frame loop, whose update records the frame's end.
TEST_F(DiscErrorTask, WhileARecordingRunsThePassLeavesTheInputModuleToTheFrameLoop)
{
    IOModule *io = IOModule::GetIOModule();
    io->EnableUpdating(true);
    JoylogBuffer *capture = new JoylogBuffer("unused.jlg", 0);
    Joylog::pCapturingBuffer = capture;
    Joylog::CapturingFlag = true;
    DVDErrorTask(nullptr, 0);
    const int afterPass = capture->CurrentPosition;
    io->Update();
    const int afterFrame = capture->CurrentPosition;
    Joylog::CapturingFlag = false;
    Joylog::pCapturingBuffer = nullptr;
    delete capture;
    io->EnableUpdating(false);
    EXPECT_EQ(afterPass, 0);
    EXPECT_EQ(afterFrame, 2) << "the frame loop's update ends its frame with a mark";
}

// A capture writes its file, and its replay reads it, at other points of the run: while the
// recording waits on its own file the pass takes no pad action and does not tick the busy card,
// and once the recording goes on it does both again.
TEST_F(DiscErrorTask, WhileTheRecordingWaitsOnItsFileThePassTakesNoInputAndTicksNoCard)
{
    ActionQueue *queue = joyInput.GetQueue(0);
    queue->IO_SetConnected(true);
    queue->ReceiveAction(ActionData{FRONTENDACTION_ACCEPT, 0, 1.0f});
    library.SetSaving(true);
    const uint32_t elapsed = library.elapsedMs;
    Joylog::PausedFlag = true;
    DVDErrorTask(nullptr, 0);
    Joylog::PausedFlag = false;
    EXPECT_FALSE(queue->IsEmpty());
    EXPECT_EQ(joyInput.GetJoyPadMask(0), 0u);
    EXPECT_EQ(library.elapsedMs, elapsed);
    DVDErrorTask(nullptr, 0);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(joyInput.GetJoyPadMask(0), 0x10u);
    EXPECT_EQ(library.elapsedMs, elapsed + 16u);
    library.SetSaving(false);
}

TEST_F(DiscErrorTask, FreezesOnCoverOpenAndResumesOnceTheDriveIsIdle)
{
    pads.Plug(0, HostPadKind::Wheel);
    pads.Port(0).wheel.rotation = 40;
    pads.Sample();
    plat_lgwheels->ReadAll();
    plat_lgwheels->PlayConstantForce(0, 100, 270);

    // A package that stays loaded through the error, to be redrawn after it.
    feng.PushNoControlPackage("Hud.fng", FE_PACKAGE_PRIORITY_FIFTH_CLOSEST);
    FEObject *hud = FEngFindObject("Hud.fng", testsupport::kScreenBlack);
    ASSERT_NE(hud, nullptr);
    hud->Flags &= ~FF_DirtyCode;
    // A render object the back end keeps for it: making the package dirty drops it, so the next
    // frame rebuilds the object (the flag itself is the engine's to clear on its next update).
    ASSERT_NE(cFEngRender::Get()->CreateCachedRender(hud, nullptr), nullptr);

    std::vector<s32> states = {DVD_STATE_COVER_OPEN, DVD_STATE_COVER_OPEN};
    states.insert(states.end(), 80, DVD_STATE_BUSY);
    states.push_back(DVD_STATE_END);
    RunScript(states);

    // One call of the handler ran every pass: the game stayed frozen until the drive recovered.
    ASSERT_EQ(seen.size(), states.size() - 1);
    const std::string coverOpen = Text(GCN_DVD_ENGLISH, GCN_DVD_STATE_COVER_OPEN);
    for (int pass : {0, 1})
    {
        EXPECT_EQ(seen[pass].text, coverOpen);
        EXPECT_EQ(seen[pass].packages, 1) << "\"DiscError.fng\" is pushed once";
        EXPECT_TRUE(seen[pass].paused);
        EXPECT_TRUE(seen[pass].errorState);
        EXPECT_EQ(seen[pass].renders, pass + 1) << "one front-end frame a pass";
    }
    EXPECT_EQ(g_discErrorNumber, DVD_STATE_COVER_OPEN);

    // Recovering: "Loading" with 0 to 3 dots padded with spaces, one step every 16 passes.
    std::vector<int> runs = EllipsisRuns(2);
    ASSERT_GE(runs.size(), 5u);
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs[i], 16);

    // Recovered: sound back, the movie stopped again with its message, packages redrawn, the
    // error screen popped, and the handler returned.
    EXPECT_FALSE(g_discErrorOccured);
    EXPECT_FALSE(g_JVXIsPaused());
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_ERROR));
    EXPECT_EQ(feng.GetNumErrorPackages(), 0);
    EXPECT_FALSE(feng.IsPackagePushed(kDiscErrorPackage));
    EXPECT_EQ(hud->Cached, nullptr) << "loaded packages made dirty";
    ASSERT_NE(errorScreen, nullptr);
    std::vector<testsupport::FERig::Recorded> fromErrorScreen;
    for (const auto &queued : fe.rig.queued)
        if (queued.package == errorScreen)
            fromErrorScreen.push_back(queued);
    ASSERT_EQ(fromErrorScreen.size(), 1u);
    EXPECT_EQ(fromErrorScreen[0].msgID, kDiscErrorRecoveredMessage);
    EXPECT_EQ(fromErrorScreen[0].target, FE_MSG_TARGET_GAME) << "a game message";
    int delivered = 0;
    for (const auto &notification : fe.rig.notifications)
        delivered += notification.package == errorScreen && notification.msgID == kDiscErrorRecoveredMessage;
    EXPECT_EQ(delivered, 1) << "delivered before the screen went";
    EXPECT_EQ(MovieStops(), 3) << "stopped on both error passes and on recovery";
    EXPECT_EQ(ErrorScreenDraws(), static_cast<int>(states.size()) - 1);
    EXPECT_EQ(library.elapsedMs, 16u * static_cast<uint32_t>(seen.size() + 80));

    // Frozen passes stop the motors hard and hold the wheel where it stands.
    EXPECT_GT(HostPadGetMotorRecord(0).hardStopCount, 0u);
    LGWheelForces forces = plat_lgwheels->GetForces(0);
    EXPECT_FALSE(forces.constantPlaying);
    EXPECT_TRUE(forces.springPlaying);
    EXPECT_EQ(forces.springOffset, 40);
    EXPECT_EQ(forces.springSaturation, 180);
    EXPECT_EQ(forces.springCoefficient, 180);
}

TEST_F(DiscErrorTask, RacingStepsTheEllipsisEverySixtyFourPasses)
{
    GameFlowState saved = TheGameFlowManager.GetState();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    std::vector<s32> states = {DVD_STATE_COVER_OPEN};
    states.insert(states.end(), 300, DVD_STATE_BUSY);
    states.push_back(DVD_STATE_END);
    RunScript(states);
    TheGameFlowManager.SetState(saved);
    std::vector<int> runs = EllipsisRuns(1);
    ASSERT_GE(runs.size(), 4u);
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        EXPECT_EQ(runs[i], 64);
    EXPECT_FALSE(g_discErrorOccured);
}

// The drive is idle again but the track streamer still has loading to do: the game stays frozen
// on the reading text while the handler services the streamer, and resumes once it is done.
TEST_F(DiscErrorTask, RecoveryServicesTheTrackStreamerUntilItsLoadingIsDone)
{
    TheTrackStreamer.SetLoadingPhase(TrackStreamer::LOADING_REGULAR_SECTIONS);
    ASSERT_TRUE(TheTrackStreamer.IsLoadingInProgress());
    RunScript({DVD_STATE_COVER_OPEN, DVD_STATE_END});
    EXPECT_FALSE(TheTrackStreamer.IsLoadingInProgress()) << "serviced to its end by the handler";
    ASSERT_EQ(seen.size(), 2u) << "one more frozen pass than with nothing streaming";
    EXPECT_EQ(seen[0].text, Text(GCN_DVD_ENGLISH, GCN_DVD_STATE_COVER_OPEN));
    EXPECT_EQ(seen[1].text.rfind("Loading", 0), 0u) << seen[1].text;
    EXPECT_TRUE(seen[1].paused);
    EXPECT_FALSE(g_discErrorOccured);
    EXPECT_FALSE(g_JVXIsPaused());
}

TEST_F(DiscErrorTask, ShowsEachDriveErrorsMessage)
{
    RunScript({DVD_STATE_NO_DISK, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY, DVD_STATE_FATAL_ERROR, DVD_STATE_END});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].text, Text(GCN_DVD_ENGLISH, GCN_DVD_STATE_NO_DISK));
    EXPECT_EQ(seen[1].text, Text(GCN_DVD_ENGLISH, GCN_DVD_STATE_WRONG_DISK));
    EXPECT_EQ(seen[2].text, Text(GCN_DVD_ENGLISH, GCN_DVD_STATE_RETRY));
    EXPECT_EQ(seen[3].text, Text(GCN_DVD_ENGLISH, GCN_DVD_STATE_FATAL_ERROR));
    EXPECT_FALSE(g_discErrorOccured);
}

TEST_F(DiscErrorTask, SoftResetHeldForLessThanHalfASecondDoesNothing)
{
    HoldSoftReset();
    Advance(400);
    DVDErrorTask(nullptr, 0);
    EXPECT_EQ(HardwarePadStatus[0].button, kSoftResetButtons);
    EXPECT_TRUE(bSoftResetComboStarted);
    EXPECT_EQ(ResetMode, -1);

    // Releasing starts the timing again.
    pads.Port(0).status.button = 0;
    pads.Sample();
    DVDErrorTask(nullptr, 0);
    EXPECT_FALSE(bSoftResetComboStarted);
}

TEST_F(DiscErrorTask, ResetsWaitForACardOperation)
{
    library.SetSaving(true);
    HoldSoftReset();
    Advance(600);
    DVDErrorTask(nullptr, 0);
    EXPECT_TRUE(bQueuedResetWhileSaving) << "the soft reset waits for the save";
    EXPECT_EQ(NumQueuedResets, 1);
    pads.Port(0).status.button = 0;
    pads.Sample();
    DVDErrorTask(nullptr, 0);
    EXPECT_EQ(NumQueuedResets, 1);
    HostSetResetSwitchState(1);
    DVDErrorTask(nullptr, 0);
    EXPECT_EQ(NumQueuedResets, 2) << "the reset button too";
    EXPECT_EQ(library.elapsedMs, 5u * 16u) << "the card is ticked on every pass";

    HostVIState before = HostVIGetState();
    CheckReset(0);
    EXPECT_EQ(HostVIGetState().flushCount, before.flushCount) << "no reset during a card operation";
}

using DiscErrorTaskDeathTest = DiscErrorTask;

TEST_F(DiscErrorTaskDeathTest, SoftResetHeldForMoreThanHalfASecondRestarts)
{
    HoldSoftReset();
    Advance(600);
    // The fixture's clock runs the alarm thread: a fork could inherit a lock it holds.
    testsupport::ChooseDeathTestStyle();
    EXPECT_EXIT(DVDErrorTask(nullptr, 0), testing::ExitedWithCode(0), "OSResetSystem: reset 0, code 1, menu 0");
}

TEST_F(DiscErrorTaskDeathTest, ResetPressedDuringASaveRestartsOnceItIsDone)
{
    library.SetSaving(true);
    HostSetResetSwitchState(1);
    DVDErrorTask(nullptr, 0);
    HostSetResetSwitchState(0);
    DVDErrorTask(nullptr, 0);
    ASSERT_TRUE(bQueuedResetWhileSaving);
    library.SetSaving(false);
    // As above, the alarm thread runs by now.
    testsupport::ChooseDeathTestStyle();
    EXPECT_EXIT(DVDErrorTask(nullptr, 0), testing::ExitedWithCode(0), "OSResetSystem: reset 0, code 1");
}

// The save description of a save request.
class MemoryCardSaveInfo : public testing::Test
{
  protected:
    void SetUp() override
    {
        std::memcpy(savedName, gDisplayName, sizeof(savedName));
        card.m_pRMIcon = &icon;
        card.m_pRMBanner = &banner;
        MemoryCard::s_pThis = &card;
        fe.feng.PushNoControlPackage("MC_Bootup.fng", FE_PACKAGE_PRIORITY_FIFTH_CLOSEST);
        fe.rig.ClearLogs();
    }
    void TearDown() override
    {
        std::memcpy(gDisplayName, savedName, sizeof(savedName));
        MemoryCard::s_pThis = nullptr;
    }

    char savedName[kSaveDisplayNameSize];
    Ternmc::GCIconDataInfo icon{};
    Ternmc::GCBannerDataInfo banner{};
    MemoryCard card;
    testsupport::FEngQueueRig fe;
    MemoryCardImp imp;
};

TEST_F(MemoryCardSaveInfo, DescribesASaveWithTheProfileNameCutToItsBuffer)
{
    EXPECT_STREQ(MemoryCardImp::GetPrefix(), "RORORUR");
    const std::string longName(40, 'N');
    imp.ConstructSaveInfo(MemoryCard::ST_PROFILE, longName.c_str(), 0x6000);
    const TernmcIface::SaveInfo *info = imp.m_SaveReq.mSaveInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mGcSaveInfo.mComment1, gComment1);
    EXPECT_EQ(info->mGcSaveInfo.mComment1Size, std::strlen(gComment1));
    EXPECT_EQ(std::string(info->mGcSaveInfo.mComment2), longName.substr(0, kSaveDisplayNameSize - 1));
    EXPECT_EQ(info->mGcSaveInfo.mComment2Size, uint32_t(kSaveDisplayNameSize - 1));
    EXPECT_EQ(info->mGcSaveInfo.mIconDataInfo, &icon);
    EXPECT_EQ(info->mGcSaveInfo.mBannerDataInfo, &banner);
    EXPECT_EQ(info->mHeaderSize, 8u);
    EXPECT_EQ(info->mBodySize, 0x6000u);
    // Wide names: the profile type's is empty until the card service gives it its text.
    EXPECT_EQ(info->mTypeName, gSaveType0);
    EXPECT_EQ(std::u16string(info->mTypeName), u"");
    EXPECT_EQ(info->mContentName, gContentName);

    // A picture's description keeps the last profile name.
    imp.ConstructSaveInfo(MemoryCard::ST_PROFILE, "Rei", 10);
    imp.ConstructSaveInfo(MemoryCard::ST_IMAGE, "ignored", 20);
    EXPECT_STREQ(imp.m_SaveReq.mSaveInfo->mGcSaveInfo.mComment2, "Rei");
    EXPECT_EQ(imp.m_SaveReq.mSaveInfo->mTypeName, gSaveType2);
    imp.DestructSaveInfo();
    EXPECT_EQ(imp.m_SaveReq.mSaveInfo, nullptr);
}

TEST_F(MemoryCardSaveInfo, RepeatedBootCheckTellsTheCardScreen)
{
    struct BootScreen : MenuScreen
    {
        using MenuScreen::MenuScreen;
        void NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
    };
    ScreenConstructorData data;
    data.PackageFilename = "MC_Bootup.fng";
    BootScreen screen(&data);
    card.m_pFEScreen = &screen;
    imp.BootupCheckDone(TernmcIface::CardStatus(1), nullptr);
    EXPECT_EQ(fe.rig.queued.size(), 0u) << "only a repeated boot check";
    card.m_bRetryBootCheck = true;
    const struct
    {
        int status;
        unsigned message;
    } rows[] = {{TernmcIface::STATUS_OK, kBootCheckOtherMessage},
                {TernmcIface::STATUS_NO_CARD, kBootCheckCardProblemMessage},
                {TernmcIface::STATUS_CARD_CHANGED, kBootCheckOtherMessage},
                {TernmcIface::STATUS_CARD_REMOVED, kBootCheckOtherMessage},
                {TernmcIface::STATUS_CARD_UNFORMATTED, kBootCheckCardProblemMessage},
                {TernmcIface::STATUS_CARD_DAMAGED, kBootCheckCardProblemMessage},
                {TernmcIface::STATUS_WRONG_DEVICE, kBootCheckCardProblemMessage},
                {TernmcIface::STATUS_CARD_ERROR, kBootCheckOtherMessage},
                {TernmcIface::STATUS_UNKNOWN, kBootCheckOtherMessage}};
    for (const auto &row : rows)
    {
        const size_t before = fe.rig.queued.size();
        imp.BootupCheckDone(TernmcIface::CardStatus(row.status), nullptr);
        ASSERT_EQ(fe.rig.queued.size(), before + 1);
        EXPECT_EQ(fe.rig.queued[before].msgID, row.message) << row.status;
        EXPECT_STREQ(fe.rig.queued[before].package->GetName(), "MC_Bootup.fng");
    }
}

// Start-up in a process of its own: the console comes up once.
TEST(PlatformOwnProcessTest, InitPlatformBringsTheConsoleUp)
{
    SKIP_IN_A_SHARED_PROCESS();
    setenv("CITYDRIVE_DISK_ID", "GKRE69", 1);
    InitPlatform();
    EXPECT_EQ(g_GC_Disk_GameName, 0x474B5245u) << "\"GKRE\" as one big-endian word";
    EXPECT_NE(arenaLo, nullptr);
    EXPECT_TRUE(HostVIGetState().initialised);
    EXPECT_EQ(TIMER_init(0), 100);
    EXPECT_NE(MemoryPools[0], nullptr);
    EXPECT_EQ(gFileSysOpts.allocator, gMemoryAllocator);
    EXPECT_EQ(gFileSysOpts.MaxOpenFiles, 32);
    EXPECT_EQ(gFileSysOpts.MaxFileOps, 64);
    EXPECT_EQ(gFileSysOpts.DiscType, 1);
    EXPECT_EQ(FILE_init(nullptr, 0), 0) << "the file system is already up";
    const SYSTEMTASK *task = nullptr;
    for (const SYSTEMTASK &t : systemtasksubs)
    {
        if (t.func == &DVDErrorTask)
            task = &t;
    }
    ASSERT_NE(task, nullptr) << "the disc-error handler is a polled task";
    EXPECT_EQ(task->rate, 2);
    const u32 gqr[8] = {0, 0, 0x00040004, 0x00050005, 0x00060006, 0x0B070B07, 0x07040704, 0x06060606};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GQRValues[i], gqr[i]) << "GQR" << i;
}
} // namespace
