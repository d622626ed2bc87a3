/*
 * Drives the shared front-end manager through its frame update, pause counting, controller-error
 * scan and start and stop, with a rig providing the package queue its screens land on. The fixture
 * puts the manager and the globals around it into a known state before each test and undoes that
 * afterwards, since they outlive any single test. Update is observed in two ways: through the step
 * names its trace sink reports, and through the packages left on the rig's queue. The last test
 * leaves the fixture aside and wires up a game interface, engine and pad input of its own, to
 * follow one pad press until it switches packages.
 */
#include "ui/fe_manager.h"

#include "hud/fade_screen.h"
#include "main/game_flow.h"
#include "menus/boot_flow_manager.h"
#include "menus/in_game_screens_entry.h"
#include "menus/movie_player.h"
#include "support/movie_player_rig.h"
#include "host/os_time.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "ui/fe_package_manager.h"
#include "ui/feng_joy_input.h"
#include "ui/fengine.h"

#include "host/lg_wheels.h"
#include "input/steering_wheel_device.h"
#include "sim/sim.h"
#include "base/chunk.h"
#include "input/action_queue.h"
#include "support/event_queue.h"
#include "support/fe_package_chunk_writer.h"
#include "support/feng_queue_rig.h"
#include "support/fng_writer.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_game_interface.h"
#include "ui/menu_screen.h"
#include "ui/screen_factory.h"
#include "support/scripted_pads.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fe_manager_test
{
// Step names in the order in which the last updates reported them. Tests clear it between updates,
// so that back() speaks for the latest one.
std::vector<std::string> gSteps;

// The fixture registers this with a null context, so the first argument is ignored; the name is
// copied into a string.
void Record(void *, const char *step)
{
    gSteps.push_back(step);
}

// A fresh manager on the real package queue (whose rig loads a record for every screen package,
// the controller-unplugged screen among them), and a front-end database without player ports, so
// that only the tests raise controller errors.
class Manager : public ::testing::Test
{
  public:
    void SetUp() override
    {
        // The tests change the global game flow state freely, so the value found here is put back
        // in TearDown.
        mSavedFlow = TheGameFlowManager.GetState();
        *FEManager::Get() = FEManager();
        // The pause count is static, so assigning a fresh manager does not reset it.
        FEManager::mPauseRequests = 0;
        FEDatabase = &mDatabase;
        mDatabase.PlayerJoyports[0] = -1;
        mDatabase.PlayerJoyports[1] = -1;
        FEManager::SetUpdateTraceSink(Record, nullptr);
        gSteps.clear();
        // Zero keeps the caption step out of the trace; the order test sets it to 1 itself.
        SummonChyronNow = 0;
    }
    void TearDown() override
    {
        // Detached so that updates made after this test no longer write into gSteps.
        FEManager::SetUpdateTraceSink(nullptr, nullptr);
        TheGameFlowManager.SetState(mSavedFlow);
        *FEManager::Get() = FEManager();
        FEManager::mPauseRequests = 0;
        // The database is a member of the fixture and dies with it, so the global must not go on
        // pointing at it.
        FEDatabase = nullptr;
        // Tests point this and the memory card pointer at locals of their own bodies, which are
        // gone by the time TearDown runs.
        gMoviePlayer = nullptr;
        MemoryCard::s_pThis = nullptr;
        BootFlowManager::Destroy();
        SummonChyronNow = 1;
    }
    FEManager &fe() { return *FEManager::Get(); }

    testsupport::FEngQueueRig mFE;
    cFrontendDatabase mDatabase;
    GameFlowState mSavedFlow = GAMEFLOW_STATE_NONE;
};

TEST_F(Manager, UpdateRunsItsStepsInOrder)
{
    // The card, the playing movie, the caption flag and the front-end state are all set up so that
    // every optional step joins the one traced update.
    MemoryCard card;
    // A one-frame movie: the update's decode step finds its end.
    testsupport::MoviePlayerRig movie(1);
    movie.Play();
    ASSERT_EQ(gMoviePlayer->GetStatus(), MOVIEPLAYER_PLAYING);
    // Moves the clock 100 ms on, past the movie's single frame, so that one update is enough to
    // complete it.
    HostTestClockAdvance(OSMillisecondsToTicks(100));
    HostTestClockEnable(false); // the movie's end closes its stream on the running clock
    MemoryCard::s_pThis = &card;
    SummonChyronNow = 1;
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    fe().Update();
    // The order is part of the check, as whole vectors are compared: a step that moves, repeats or
    // drops out fails the test.
    const std::vector<std::string> full = {
        "MemoryCard::Tick",          "SteeringWheels_StopAllForces", "cFEngJoyInput::HandleJoy",
        "ControllerErrors",          "cFEng::Service",               "FEPackageManager::Tick",
        "UpdateGarageCarLoaders",    "MoviePlayer::Update",          "SummonChyron"};
    EXPECT_EQ(gSteps, full);
    EXPECT_EQ(gMoviePlayer->GetStatus(), MOVIEPLAYER_COMPLETED) << "updated";
    // The caption step resets its own request, which is why the next update does not show the
    // caption again.
    EXPECT_EQ(SummonChyronNow, 0);

    // The caption once only; outside the front end no garage loaders; an error screen takes the
    // error tick and ends the update.
    gSteps.clear();
    movie.ShutDown();
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    fe().Update();
    // Garage loaders, movie and caption all come after this step in the full list, so finding it
    // last shows that none of the three ran.
    EXPECT_EQ(gSteps.back(), "FEPackageManager::Tick");
    gSteps.clear();
    mFE.feng.PushErrorPackage("DiscError.fng", 0, 0xFF);
    fe().Update();
    EXPECT_EQ(gSteps.back(), "FEPackageManager::ErrorTick");
}

// A pause count above zero pauses whatever the other inputs are. With a count of zero, a wanted
// controller error pauses too, but only if errors are asked for, not suppressed and no movie
// exists. The rows {0, true, false, true, true} and {1, true, false, true, true} differ only in
// the count: the movie holds back the error in the first, while the request still pauses in the
// second.
TEST_F(Manager, ShouldPauseFollowsThePauseCountAndThePendingControllerError)
{
    struct Case
    {
        int requests;
        bool want;
        bool suppress;
        bool useErrors;
        bool movie;
        bool pause;
    } cases[] = {
        {0, false, false, true, false, false}, {1, false, false, true, false, true},
        {0, true, false, true, false, true},   {0, true, true, true, false, false},
        {2, true, true, true, false, true},    {0, true, false, false, false, false},
        {0, true, false, true, true, false},   {1, true, false, true, true, true},
    };
    // Nothing is played on it: having gMoviePlayer point at a player is enough to hold the error
    // back.
    MoviePlayer movie;
    for (const Case &c : cases)
    {
        FEManager::mPauseRequests = c.requests;
        // Written straight into the array, so that each row sets or clears the flag without
        // leaving anything from the row before; slot 5 shows that the check is not limited to the
        // first ports.
        fe().bWantControllerError[5] = c.want;
        fe().bSuppressControllerError = c.suppress;
        gMoviePlayer = c.movie ? &movie : nullptr;
        EXPECT_EQ(FEManager::ShouldPauseSimulation(c.useErrors), c.pause)
            << c.requests << c.want << c.suppress << c.useErrors << c.movie;
    }
}

TEST_F(Manager, PausingIsRefusedOneReasonAtATime)
{
    MemoryCard card;
    MemoryCard::s_pThis = &card;
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    // The baseline: with racing state and an idle card a pause is allowed, so each refusal below
    // comes from the one condition being held.
    ASSERT_TRUE(FEManager::IsOkayToRequestPauseSimulation(0, true, false));
    struct Refusal
    {
        const char *why;
        // Plain function pointers cannot capture, so each lambda gets the fixture as an argument
        // to reach its rig and manager.
        void (*hold)(Manager &);
        void (*release)(Manager &);
    } refusals[] = {
        {"the front end", [](Manager &) { TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND); },
         [](Manager &) { TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING); }},
        {"the photo finish", [](Manager &m) { m.mFE.feng.PushNoControlPackage("InGamePhotoMaster.fng", 100); },
         [](Manager &m) { m.mFE.feng.PopNoControlPackage("InGamePhotoMaster.fng"); }},
        {"an auto-save", [](Manager &) { MemoryCard::s_pThis->m_bInAutoSave = true; },
         [](Manager &) { MemoryCard::s_pThis->m_bInAutoSave = false; }},
        {"a fade", [](Manager &m) { m.mFE.ShowFadeScreen(); }, [](Manager &m) { m.mFE.HideFadeScreen(); }},
        {"the fade without bar", [](Manager &m) { m.mFE.feng.PushNoControlPackage("FadeScreenNoLoadingBar.fng", 103); },
         [](Manager &m) { m.mFE.feng.PopNoControlPackage("FadeScreenNoLoadingBar.fng"); }},
        {"a pause in force", [](Manager &) { FEManager::RequestPauseSimulation("menu"); },
         [](Manager &) { FEManager::RequestUnPauseSimulation("menu"); }},
        {"a controller error", [](Manager &m) { m.fe().WantControllerError(1); },
         [](Manager &m) { m.fe().ClearControllerError(1); }},
    };
    for (const Refusal &r : refusals)
    {
        r.hold(*this);
        EXPECT_FALSE(FEManager::IsOkayToRequestPauseSimulation(0, true, false)) << r.why;
        // Releasing and asking again proves that the condition is fully undone. Without this, a
        // leftover could make the next row pass for the wrong reason.
        r.release(*this);
        EXPECT_TRUE(FEManager::IsOkayToRequestPauseSimulation(0, true, false)) << r.why;
    }
    // The third argument lifts the auto-save refusal, though the card still reports a save in
    // progress.
    card.m_bInAutoSave = true;
    EXPECT_TRUE(FEManager::IsOkayToRequestPauseSimulation(0, true, true)) << "allowed during an auto-save";
    card.m_bInAutoSave = false;
    // The error stays wanted here; the second argument being false is what leaves it out of the
    // decision.
    fe().WantControllerError(1);
    EXPECT_TRUE(FEManager::IsOkayToRequestPauseSimulation(0, false, false)) << "controller errors not asked";
}

TEST_F(Manager, TheErrorScanTakesOnePortAFrameAndWaitsDuringAMovie)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    MoviePlayer movie;
    gMoviePlayer = &movie;
    // Raised in the order 3, 1, so that port 1 coming first below must be due to the scan and not
    // to the order of the requests.
    fe().WantControllerError(3);
    fe().WantControllerError(1);
    fe().Update();
    EXPECT_EQ(mFE.Count("ControllerUnplugged.fng"), 0) << "not during a movie";
    gMoviePlayer = nullptr;
    fe().Update();
    ASSERT_EQ(mFE.Count("ControllerUnplugged.fng"), 1);
    const int at = mFE.IndexOf("ControllerUnplugged.fng");
    // The mask is one bit per port: port 1 gives 1 << 1 = 0x2.
    EXPECT_EQ(mFE.Mask(at), 0x2ul) << "the lower port first, only its pad dismisses it";
    EXPECT_EQ(mFE.Arg(at), 1);
    // Port 3 is still waiting during this update, yet no second screen appears while the first is
    // up.
    fe().Update();
    EXPECT_EQ(mFE.Count("ControllerUnplugged.fng"), 1) << "never pushed twice";
    // Popping the screen with its port number also withdraws that port's request. Were it to stay
    // set, the scan would bring up port 1 again ahead of port 3.
    mFE.feng.PopErrorPackage(1);
    EXPECT_FALSE(fe().bWantControllerError[1]);
    fe().Update();
    fe().Update();
    ASSERT_EQ(mFE.Count("ControllerUnplugged.fng"), 1);
    // Port 3 gives 1 << 3 = 0x8, so its request survived both the movie and the other port's
    // screen.
    EXPECT_EQ(mFE.Mask(mFE.IndexOf("ControllerUnplugged.fng")), 0x8ul) << "then the second port";
}

TEST_F(Manager, APortWithoutAMaskBitGetsAScreenForEveryPad)
{
    TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    // Port 6 has no bit of its own in the mask, so the screen falls back to 0xFF; otherwise no pad
    // could dismiss it.
    fe().WantControllerError(6);
    fe().Update();
    ASSERT_EQ(mFE.Count("ControllerUnplugged.fng"), 1);
    EXPECT_EQ(mFE.Mask(mFE.IndexOf("ControllerUnplugged.fng")), 0xFFul);
}

TEST_F(Manager, GarageTypesNameTheirFilesAndPrefixes)
{
    struct Case
    {
        eGarageType type;
        const char *file;
        const char *prefix;
    } cases[] = {
        {GARAGETYPE_NONE, "", ""},
        {GARAGETYPE_MAIN_FE, "FRONTEND\\PLATFORMS\\PLATFORMCRIB.BIN", "QRACE"},
        {GARAGETYPE_CAREER_SAFEHOUSE, "FRONTEND\\PLATFORMS\\CAREER_SAFEHOUSE.BIN", "CAREER"},
        {GARAGETYPE_CUSTOMIZATION_SHOP, "FRONTEND\\PLATFORMS\\CUSTOMIZATION_SHOP.BIN", "CSHOP"},
        {GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM, "FRONTEND\\PLATFORMS\\CUSTOMIZATION_SHOP_BACKROOM.BIN", "CSHOP"},
        {GARAGETYPE_CAR_LOT, "FRONTEND\\PLATFORMS\\CAR_LOT.BIN", "CARLOT"},
    };
    for (const Case &c : cases)
    {
        // The file name comes from the type stored in the manager, so it has to be set first,
        // while the prefix is looked up from the argument alone. The shop and its backroom have
        // different files but share a prefix.
        fe().SetGarageType(c.type);
        EXPECT_STREQ(fe().GetGarageNameFromType(), c.file) << c.type;
        EXPECT_STREQ(FEManager::GetGaragePrefixFromType(c.type), c.prefix) << c.type;
    }
    // The loop ended on the car lot, so the previous type is the row before it in the table;
    // reordering the rows changes this expectation.
    EXPECT_EQ(fe().GetPreviousGarageType(), GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM);
}

TEST_F(Manager, PauseRequestsCountEveryReasonAndNeverGoBelowZero)
{
    // A release without a request must leave the count at 0. At -1, the next real request would
    // bring it only to 0 and fail to pause.
    FEManager::RequestUnPauseSimulation("unbalanced");
    EXPECT_EQ(FEManager::GetNumPauseRequests(), 0);
    EXPECT_FALSE(FEManager::IsPaused());
    // Ten requests overrun the eight recorded reasons: "h" lands in the last slot, 7, while "i"
    // and "j" only raise the count.
    const char *reasons[10] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (const char *reason : reasons)
        FEManager::RequestPauseSimulation(reason);
    EXPECT_EQ(FEManager::GetNumPauseRequests(), 10);
    EXPECT_STREQ(FEManager::GetPauseReason(7), "h");
    EXPECT_EQ(FEManager::GetPauseReason(8), nullptr) << "past the table: counted, not recorded";
    // The text "any" matches none of the requests, so a release is counted without looking for its
    // reason. All ten are needed, including those for the two unrecorded requests.
    for (int i = 0; i < 10; ++i)
        FEManager::RequestUnPauseSimulation("any");
    EXPECT_FALSE(FEManager::IsPaused());
}

TEST_F(Manager, TheFirstStartRunsTheBootFlowAndPushesItsFirstScreen)
{
    ASSERT_TRUE(fe().IsFirstBoot());
    EXPECT_EQ(fe().mFirstScreenMask, 0xFFu);
    // Leaves behind an allowed and wanted controller error and three pause requests, so that the
    // checks below show the start clearing them.
    fe().bAllowControllerError = true;
    fe().bWantControllerError[2] = true;
    FEManager::mPauseRequests = 3;
    fe().StartFE();
    EXPECT_FALSE(fe().IsFirstBoot());
    EXPECT_NE(BootFlowManager::Get(), nullptr);
    EXPECT_FALSE(fe().bAllowControllerError || fe().WaitingForControllerError());
    EXPECT_EQ(FEManager::mPauseRequests, 0);
    EXPECT_EQ(mFE.Top(), "MC_Bootup_GC.fng");
    EXPECT_EQ(mFE.Mask(mFE.IndexOf("MC_Bootup_GC.fng")), 0xFFul) << "mask 0 on an empty stack";
    // Stopping destroys the boot flow manager and turns off pad input on all ports.
    fe().StopFE();
    EXPECT_EQ(BootFlowManager::Get(), nullptr);
    EXPECT_FALSE(cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll));

    // Later starts push the screen chosen between races.
    mFE.Clear();
    // This start no longer counts as the first boot, so the name and argument given here decide
    // the screen instead of the boot flow.
    fe().SetFirstScreen("Car_Select.fng", 4, 0x1);
    fe().StartFE();
    EXPECT_EQ(BootFlowManager::Get(), nullptr);
    EXPECT_EQ(mFE.Top(), "Car_Select.fng");
    EXPECT_EQ(mFE.Arg(mFE.IndexOf("Car_Select.fng")), 4);
}

TEST_F(Manager, ALaterStartHandsTheGarageItsFirstCarOnce)
{
    // Both values are globals that the fixture does not restore, so this test saves them and puts
    // them back itself.
    const bool savedLoaded = CarViewer::haveLoadedOnce;
    const CarViewer::eSetRideInfoReasons savedReason = TopOrFullScreenLoadingReason;
    // Uses up the first boot, which goes through the boot flow, so that the starts below take the
    // later path.
    fe().StartFE();
    fe().StopFE();
    CarViewer::haveLoadedOnce = false;
    // Any reason other than the catch-all works as a marker: a changed value means that the start
    // handed over a car.
    TopOrFullScreenLoadingReason = CarViewer::SET_RIDE_INFO_REASON_VINYL;
    fe().StartFE();
    EXPECT_TRUE(CarViewer::haveLoadedOnce);
    EXPECT_EQ(TopOrFullScreenLoadingReason, CarViewer::SET_RIDE_INFO_REASON_CATCHALL);
    fe().StopFE();
    // The marker is set again, with haveLoadedOnce now true, so this start must leave it alone.
    TopOrFullScreenLoadingReason = CarViewer::SET_RIDE_INFO_REASON_VINYL;
    fe().StartFE();
    EXPECT_EQ(TopOrFullScreenLoadingReason, CarViewer::SET_RIDE_INFO_REASON_VINYL) << "loaded once already";
    fe().StopFE();
    CarViewer::haveLoadedOnce = savedLoaded;
    TopOrFullScreenLoadingReason = savedReason;
}
} // namespace fe_manager_test

namespace fe_manager_test
{
TEST_F(Manager, TheWheelsForcesStopOutsideAnActiveSimulationOnly)
{
    testsupport::ScriptedPads pads;
    // The wheel is plugged in and sampled before wheel support starts and polls, so that the poll
    // finds it on port 0.
    pads.Plug(0, HostPadKind::Wheel);
    pads.Sample();
    SteeringWheelDevice::InitWheelSupport();
    SteeringWheelDevice::PollWheels();
    LGWheels *wheels = SteeringWheelDevice::GetWheels();
    ASSERT_NE(wheels, nullptr);
    // A damper that is playing gives the update something to stop; without it the check below
    // would pass on an idle wheel.
    wheels->PlayDamperForce(0, 50);
    fe().Update();
    EXPECT_FALSE(wheels->GetForces(0).damperPlaying) << "no simulation: the wheel is centred";
    // Stopping does more than silence the wheel: a spring with a saturation of 200 takes over from
    // the damper.
    EXPECT_EQ(wheels->GetForces(0).springSaturation, 200);

    testsupport::SimHarness sim;
    // Initialising and stepping once brings the simulation to its active state, which is asserted
    // before the forces are tried again.
    sim.Init();
    sim.Step(1);
    ASSERT_EQ(Sim::GetState(), Sim::STATE_ACTIVE);
    wheels->PlayDamperForce(0, 50);
    fe().Update();
    EXPECT_TRUE(wheels->GetForces(0).damperPlaying) << "active play drives the wheel";
    // Wheel support is shared by later tests, so the wheel is removed and polled once more to let
    // it see the port empty.
    pads.Unplug(0);
    pads.Sample();
    SteeringWheelDevice::PollWheels();
}
} // namespace fe_manager_test

namespace fe_manager_test
{
// Used twice: as the parameter of the package's response and as the filter in the screen. The two
// must agree for the press to arrive.
constexpr uint32_t kToldGame = 0x0C0FFEE0;
int gSwitches = 0;

// Switches to "Loading.fng" when its package tells the game.
class SwitchingScreen : public MenuScreen
{
  public:
    using MenuScreen::MenuScreen;
    void NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t) override
    {
        if (msg != kToldGame)
            return;
        ++gSwitches;
        // The switch is only queued here and takes place in a later service pass, after this
        // callback has returned, so the screen is not torn down while its own code runs.
        cFEng::mInstance->QueuePackageSwitch("Loading.fng", 0, 0, false);
    }
};

MenuScreen *CreateSwitching(ScreenConstructorData *sd)
{
    return new SwitchingScreen(sd);
}

// The whole path of a pad press in the front end: an action on the front end's queue, the pad
// input's held bits read by the engine through the game's interface, the package's response telling
// the game, the package manager handing it to the package's screen, and the package queue's switch.
TEST(FrontEndFrame, AnAcceptOnThePadReachesTheScreenWhichSwitchesPackages)
{
    testsupport::EventBuffer events;
    FEPackageManager::Init();
    ScreenFactoryDatum saved[kNumScreenFactoryRows];
    // Registering the callback changes a table shared by the whole program, so all its rows are
    // saved and copied back at the end.
    memcpy(saved, ScreenFactoryData, sizeof(saved));
    FEngSetCreateCallback("MainMenu.fng", CreateSwitching);
    cFEngGameInterface game;
    cFEng feng(&game);
    // The interface and the engine need each other: the engine is constructed with the interface,
    // which is then given the engine.
    game.SetEngine(feng.mFEng);
    cFEng *savedFEng = cFEng::mInstance;
    cFEngJoyInput *savedInput = cFEngJoyInput::mInstance;
    cFEngGameInterface::pInstance = &game;
    cFEng::mInstance = &feng;
    cFEngJoyInput input;
    cFEngJoyInput::mInstance = &input;
    // The queue is marked connected before it is sent the action that the test depends on.
    input.GetQueue(0)->IO_SetConnected(true);

    testsupport::FngPackage menu;
    menu.name = menu.fileName = "MainMenu.fng";
    testsupport::FngObject object;
    object.type = FE_Image;
    object.guid = 1;
    object.scripts.push_back(testsupport::FngScript().Name("INIT").Header(0x001744B3, 1, 0, 0).Events(
        {{FE_MSG_INPUT_ON, static_cast<uint32_t>(FE_MSG_TARGET_INPUT_SWITCH), 0}}));
    menu.objects.push_back(object);
    // When the package gets the accept message, this command posts kToldGame to the game, which is
    // how the press leaves the package and reaches its screen.
    testsupport::FngMessage tell{FE_MSG_PAD_ACCEPT, {}, {}};
    tell.Command(MR_PostMessageToGame).Param(kToldGame);
    menu.packageResponses = {tell};
    testsupport::FngPackage loading;
    loading.name = loading.fileName = "Loading.fng";
    // One package is stored compressed and the other plain, so the loader has to handle both
    // forms.
    std::vector<uint8_t> chunks[2] = {testsupport::FECompressedPackageChunk("MainMenu.fng", menu.Write()),
                                      testsupport::FEPlainPackageChunk(loading.Write())};
    for (std::vector<uint8_t> &chunk : chunks)
        ASSERT_EQ(LoaderFEngPackage(reinterpret_cast<bChunk *>(chunk.data())), 1);

    feng.QueuePackagePush("MainMenu.fng", 0, 0x1, false);
    // A push is queued as well, and the package is expected to be in control after two service
    // passes.
    feng.ServiceFengOnly();
    feng.ServiceFengOnly();
    ASSERT_TRUE(feng.IsPackageInControl("MainMenu.fng"));
    feng.mFEng->Update(20, 0); // the start-up script turns the package's input on
    ASSERT_TRUE(feng.FindPackage("MainMenu.fng")->bInputEnabled);
    gSwitches = 0;
    // HandleJoy turns the queued action into a held bit, 0x10 for accept on pad 0, which the
    // engine reads in its next update.
    input.GetQueue(0)->ReceiveAction(ActionData{FRONTENDACTION_ACCEPT, 0, 1.0f});
    input.HandleJoy();
    EXPECT_EQ(game.GetJoyPadMask(0), 0x10u);
    feng.mFEng->Update(20, 0);
    // At least one notification is required, not exactly one, so the test does not depend on how
    // often the press is reported.
    EXPECT_GT(gSwitches, 0);
    feng.ServiceFengOnly();
    EXPECT_TRUE(feng.IsPackageInControl("Loading.fng"));
    EXPECT_EQ(FEPackageManager::FindScreen("MainMenu.fng"), nullptr) << "the switched-from screen is gone";

    // The chunk memory belongs to the local vectors, so the packages are unloaded before it is
    // freed.
    for (std::vector<uint8_t> &chunk : chunks)
        UnloaderFEngPackage(reinterpret_cast<bChunk *>(chunk.data()));
    // The globals point at locals of this test and must be reset before those go out of scope.
    cFEng::mInstance = savedFEng;
    cFEngJoyInput::mInstance = savedInput;
    cFEngGameInterface::pInstance = nullptr;
    memcpy(ScreenFactoryData, saved, sizeof(saved));
}
} // namespace fe_manager_test
