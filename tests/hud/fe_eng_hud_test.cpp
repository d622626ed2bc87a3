// The HUD framework: the elements each HUD type builds, their start hidden, the HUD list, the
// feature set's empty-set conditions and its words per situation, toggling only what changed,
// one HUD action a frame, the rear-view mirror rule and the tachometer scale.
#include "camera/ice_manager.h"
#include "hud/hud_list_entry.h"
#include "hud_fixture.h"
#include "input/action_queue.h"
#include "main/game_flow.h"
#include "profile/memory_card.h"
#include "support/event_queue.h"
#include "support/hud_package_builder.h"
#include "support/report_log.h"
#include "track/track_info.h"

namespace
{
using namespace hudtest;

// Builds a HUD of some type, loads its resources and sets a race situation, then reads the feature
// word, the visibility of named objects in the package, or the events left in the queue.
// DetermineHudFeatures works the word out from the situation, SetHudFeatures applies a given word
// to the elements, and Update brings the HUD in line with the situation and takes a press from the
// action queue. Much of the situation is global state, such as the HUD list, the pause requests
// and the loaded track, so several tests save it and put it back. Queued events are counted and
// not carried out, so their counts add up within a test.
TEST_F(HudTest, EachTypeBuildsItsElements)
{
    struct Row
    {
        ePlayerHudType type;
        bool tach, drag, extension, breaker;
    };
    const Row rows[] = {
        {PHT_STANDARD, true, false, true, true},    {PHT_DRAG, false, true, false, true},
        {PHT_SPLIT1, true, false, true, false},     {PHT_SPLIT2, true, false, true, false},
        {PHT_DRAG_SPLIT1, false, true, false, false}, {PHT_DRAG_SPLIT2, false, true, false, false},
    };
    for (const Row &row : rows)
    {
        Build(row.type);
        const UTL::COM::Object *o = hud->GetCOMObject();
        EXPECT_NE(o->Find<ISpeedometer>(), nullptr) << row.type;
        EXPECT_NE(o->Find<ICountdown>(), nullptr) << row.type;
        EXPECT_NE(o->Find<IGenericMessage>(), nullptr) << row.type;
        EXPECT_NE(o->Find<IRaceOverMessage>(), nullptr) << row.type;
        EXPECT_NE(o->Find<IWrongWay>(), nullptr) << row.type;
        EXPECT_EQ(o->Find<ITachometerDrag>() != nullptr, row.drag) << row.type;
        EXPECT_EQ(o->Find<IShiftUpdater>() != nullptr, row.drag) << row.type;
        EXPECT_EQ(o->Find<IEngineTempGauge>() != nullptr, row.drag) << row.type;
        EXPECT_EQ(o->Find<ITimeExtension>() != nullptr, row.extension) << row.type;
        EXPECT_EQ(o->Find<ISpeedBreakerMeter>() != nullptr, row.breaker) << row.type;
        EXPECT_EQ(o->Find<ITachometer>() != nullptr, true) << row.type;
        const bool standard = row.type == PHT_STANDARD;
        EXPECT_EQ(o->Find<IPursuitBoard>() != nullptr, standard) << "the pursuit elements are the single player's";
        EXPECT_EQ(o->Find<IRadarDetector>() != nullptr, standard) << row.type;
        EXPECT_EQ(hud->GetMenuZoneTrigger() != nullptr, standard) << row.type;
        // Shares the speed breaker's column: the standard and drag types have both elements, the
        // four split types neither.
        EXPECT_EQ(o->Find<IGetAwayMeter>() != nullptr, row.breaker) << row.type;
        // Released inside the loop so that the next type is built with the first slot free again.
        hud->Release();
        hud = nullptr;
        EXPECT_EQ(TheHuds[0], nullptr) << "a released HUD leaves the list";
    }
}

// Fills both slots before building, so the HUD has to come up unlisted; its release must then
// leave the slots of others alone.
TEST_F(HudTest, AHudWithNoSlotLeftInTheListIsReported)
{
    IHud *const saved[MAX_HUDS] = {TheHuds[0], TheHuds[1]};
    // Only a recognisable non-null value to occupy a slot; the test compares this pointer and
    // calls nothing through it.
    IHud *const taken = reinterpret_cast<IHud *>(&player);
    for (IHud *&slot : TheHuds)
        slot = taken;
    testsupport::ReportLog log;
    Build();
    EXPECT_NE(log.Text().find("FEngHud: no HUD slot is free"), std::string::npos) << log.Text();
    hud->Release();
    hud = nullptr;
    EXPECT_EQ(TheHuds[0], taken) << "the list keeps its HUDs";
    EXPECT_EQ(TheHuds[1], taken);
    // The list is global, so the marker has to be taken out before another test looks for a free
    // slot.
    for (int i = 0; i < MAX_HUDS; ++i)
        TheHuds[i] = saved[i];
}

TEST_F(HudTest, EveryElementStartsHiddenAndTheHudIsListed)
{
    Build();
    EXPECT_EQ(TheHuds[0], hud);
    EXPECT_EQ(hud->GetCurrentHudFeatures(), 0u);
    EXPECT_FALSE(hud->IsHudVisible());
    for (const char *name : {"TAC_LINES_7500", "3rdPersonNeedle", "SPEED_DIGIT_1", "321_GO", "GENERICMESSAGE_TEXT"})
    {
        // Asserted first, so that a renamed or absent object fails here by name before its
        // visibility is asked.
        ASSERT_NE(Object(name), nullptr) << name;
        EXPECT_FALSE(Shown(Object(name))) << name;
    }
    EXPECT_TRUE(mFE.feng.IsPackagePushed(testsupport::HudLayout::kPackage));
    EXPECT_TRUE(hud->GetActionQueue()->IsEnabled());
}

// The ten conditions that empty the feature set, each on its own over a HUD that shows.
TEST_F(HudTest, EachEmptySetConditionGivesNoFeatures)
{
    Build();
    ASSERT_TRUE(LoadResources());
    Race(GRace::kRaceType_Circuit, true);
    // The baseline must be non-zero, otherwise a zero below would say nothing about the condition
    // being tried.
    ASSERT_NE(hud->DetermineHudFeatures(&player), 0u);
    struct Condition
    {
        const char *name;
        std::function<void()> set, clear;
    };
    // Each row pairs the change with its undoing, and the undoing must restore the state fully,
    // since the next row starts from it.
    const Condition conditions[] = {
        {"no camera", [&] { camera.reset(); }, [&] { camera = std::make_unique<DriveCamera>(EVIEW_PLAYER1); }},
        {"not the driving camera",
         [&] { camera = std::make_unique<DriveCamera>(EVIEW_PLAYER1, CameraMoverTypes(2)); },
         [&] { camera = std::make_unique<DriveCamera>(EVIEW_PLAYER1); }},
        {"looking back", [&] { camera->lookback = 0x8000; }, [&] { camera->lookback = 0; }},
        {"restarting", [] { FEngHud::bIsRestartingRace = true; }, [] { FEngHud::bIsRestartingRace = false; }},
        {"pause request", [] { FEManager::mPauseRequests = 1; }, [] { FEManager::mPauseRequests = 0; }},
        {"simulation idle", [&] { SetSimState(Sim::STATE_IDLE); }, [&] { SetSimState(Sim::STATE_ACTIVE); }},
        {"results screen", [&] { mFE.feng.PushNoControlPackage("PostRace_Results.fng", 50); },
         [&] { mFE.feng.PopNoControlPackage("PostRace_Results.fng"); }},
        {"widescreen changed",
         [&] { database.CurrentUserProfiles[0].TheOptionsSettings.TheVideoSettings.WideScreen = true; },
         [&] { database.CurrentUserProfiles[0].TheOptionsSettings.TheVideoSettings.WideScreen = false; }},
        {"camera editor", [] { TheICEManager.nState = 1; }, [] { TheICEManager.nState = 0; }},
        {"loading a track", [] { TheGameFlowManager.SetState(GAMEFLOW_STATE_LOADING_TRACK); },
         [] { TheGameFlowManager.SetState(GAMEFLOW_STATE_NONE); }},
    };
    for (const Condition &c : conditions)
    {
        c.set();
        EXPECT_EQ(hud->DetermineHudFeatures(&player), 0u) << c.name;
        c.clear();
        // Shows that the zero came from this condition alone and that it is gone before the next
        // one is set.
        EXPECT_NE(hud->DetermineHudFeatures(&player), 0u) << c.name;
    }
    // Comes last because nothing in this test loads the resources again.
    TheHudResourceManager.UnloadRequiredResources(PHT_STANDARD);
    EXPECT_EQ(hud->DetermineHudFeatures(&player), 0u) << "resources not loaded";
}

// The widescreen option: the HUD shows nothing in the frame it changes, then tells its package
// "WIDESCREEN_MODE", which moves the disc's corners out (the tachometer's to the right), and
// "NORMAL_MODE" once it is off again, each once a change.
TEST_F(HudTest, ChangingTheWidescreenOptionTellsThePackageOnceAndHidesTheHudAFrame)
{
    Build();
    ASSERT_TRUE(LoadResources());
    Race(GRace::kRaceType_Circuit, true);
    bool &wide = database.CurrentUserProfiles[0].TheOptionsSettings.TheVideoSettings.WideScreen;
    // Brings the HUD up under the old setting, so that the hidden frame below can only come from
    // the option changing.
    hud->Update(&player, 0.0f);
    mFE.Service();
    ASSERT_TRUE(hud->IsHudVisible());
    const FEObject *corner = Object("GaugeCluster");
    ASSERT_NE(corner, nullptr);
    for (const bool on : {true, false})
    {
        wide = on;
        const uint32_t message = on ? 0x62ED04ECu : 0x53EC068Cu;
        // The first update after the change finds the option different and hides the HUD; the
        // second, after the package has been serviced, shows it again.
        hud->Update(&player, 0.0f);
        EXPECT_FALSE(hud->IsHudVisible()) << on;
        mFE.Service();
        hud->Update(&player, 0.0f);
        mFE.Service();
        EXPECT_TRUE(hud->IsHudVisible()) << on;
        // Each direction has its own message, so the count is 1 in both rounds; a HUD that told
        // its package on each update would give 2.
        EXPECT_EQ(mFE.rig.Deliveries(message).size(), 1u) << on;
        EXPECT_FLOAT_EQ(corner->GetObjData()->Pos.x, on ? testsupport::hudpkg::Builder::kWideShift : 0.0f) << on;
    }
}

// Compares whole words first, so that one stray or missing bit fails, then masks out single bits
// where only those matter.
TEST_F(HudTest, FeatureWordsFollowTheSituation)
{
    Build();
    ASSERT_TRUE(LoadResources());
    struct Row
    {
        const char *name;
        GRace::Type type;
        bool racing;
        GRace::Context context;
        // The words need more than 32 bits: 0x739FC1C12 already reaches bit 34.
        unsigned long long features;
    };
    // The race rows differ from each other by a single bit: drag adds 0x40 to the circuit's word,
    // and the toll-booth race adds 0x2000000.
    const Row rows[] = {
        {"roaming in the career", GRace::kRaceType_None, false, GRace::kRaceContext_Career, 0x739FC1C12ull},
        {"circuit race", GRace::kRaceType_Circuit, true, GRace::kRaceContext_QuickRace, 0x33DEC0C3Aull},
        {"drag race", GRace::kRaceType_Drag, true, GRace::kRaceContext_QuickRace, 0x33DEC0C7Aull},
        {"toll-booth race", GRace::kRaceType_Tollbooth, true, GRace::kRaceContext_QuickRace, 0x33FEC0C3Aull},
    };
    for (const Row &row : rows)
    {
        Race(row.type, row.racing, row.context);
        EXPECT_EQ(hud->DetermineHudFeatures(&player), row.features) << row.name << std::hex;
    }
    // The open world's map: the heat meter and the minimap by the mode of the situation.
    TrackInfo openWorld{};
    // This track is a local object, so the global pointer to it has to be put back before the test
    // returns.
    openWorld.TrackNumber = 2000;
    TrackInfo *const savedTrack = TrackInfo::LoadedTrackInfo;
    TrackInfo::LoadedTrackInfo = &openWorld;
    GameplaySettings &gameplay = database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings;
    const GameplaySettings savedGameplay = gameplay;
    // Mode 2 is the one that turns the map off. Each row gives the other situation's setting the
    // opposite answer, so reading the exploring mode in a race, or the racing mode while roaming,
    // would fail.
    const struct
    {
        const char *name;
        GRace::Type type;
        int exploring, racing;
        bool map;
    } maps[] = {{"roaming", GRace::kRaceType_None, 0, 2, true},
                {"roaming, its map off", GRace::kRaceType_None, 2, 0, false},
                {"racing", GRace::kRaceType_Circuit, 2, 1, true},
                {"racing, its map off", GRace::kRaceType_Circuit, 0, 2, false}};
    for (const auto &row : maps)
    {
        gameplay.ExploringMiniMapMode = row.exploring;
        gameplay.RacingMiniMapMode = row.racing;
        Race(row.type, row.type != GRace::kRaceType_None, GRace::kRaceContext_Career);
        // The mask holds two bits, 0x10000 and 0x4000, and they have to come and go together.
        EXPECT_EQ(hud->DetermineHudFeatures(&player) & 0x14000, row.map ? 0x14000u : 0u) << row.name;
    }
    openWorld.TrackNumber = 2001;
    // Mode 0 while roaming gave the map on track 2000 above, so the track number alone accounts
    // for its absence here.
    gameplay.ExploringMiniMapMode = 0;
    Race(GRace::kRaceType_None, false, GRace::kRaceContext_Career);
    EXPECT_EQ(hud->DetermineHudFeatures(&player) & 0x14000, 0u) << "another track has no open-world map";
    TrackInfo::LoadedTrackInfo = savedTrack;
    gameplay = savedGameplay;
    Race(GRace::kRaceType_Tollbooth, true);

    hud->SetHasTurbo(true);
    // This is the toll-booth word from the table with 0x20000 added: 0x33FEC0C3A becomes
    // 0x33FEE0C3A.
    EXPECT_EQ(hud->DetermineHudFeatures(&player), 0x33FEE0C3Aull) << "the turbo meter with a turbo";
    Settings().PositionOn = false;
    Race(GRace::kRaceType_Drag, true);
    EXPECT_EQ(hud->DetermineHudFeatures(&player) & 0x8000000, 0u) << "a drag race's speedometer follows PositionOn";
    Settings().GaugesOn = false;
    // PositionOn goes back on while GaugesOn is off, so the missing bits can't be put down to the
    // setting tested just before.
    Settings().PositionOn = true;
    Race(GRace::kRaceType_Circuit, true);
    EXPECT_EQ(hud->DetermineHudFeatures(&player) & (0x8000000 | 0x2), 0u) << "elsewhere it follows GaugesOn";
}

// Tells an untouched element from one set again to the same state by altering an object behind the
// HUD's back and seeing whether the change survives.
TEST_F(HudTest, OnlyElementsWhoseBitsChangeAreToggled)
{
    Build();
    hud->SetHudFeatures(0x2);
    EXPECT_TRUE(Shown(Object("TAC_LINES_7500")));
    EXPECT_FALSE(Shown(Object("SPEED_DIGIT_1")));
    FEngSetVisible(Object("SPEED_DIGIT_1")); // shown from outside: its element's bit stays as it was
    // Only 0x400 is new. Applying the whole word afresh would hide the digit again, because the
    // speedometer's bit is still clear.
    hud->SetHudFeatures(0x2 | 0x400);
    EXPECT_TRUE(Shown(Object("321_GO")));
    EXPECT_TRUE(Shown(Object("SPEED_DIGIT_1"))) << "the speedometer's bit did not change";
    // Dropping 0x2 while keeping 0x400 hides the one element and leaves the other shown.
    hud->SetHudFeatures(0x400);
    EXPECT_FALSE(Shown(Object("TAC_LINES_7500")));
    EXPECT_TRUE(Shown(Object("321_GO")));
    hud->HideAll();
    EXPECT_FALSE(Shown(Object("321_GO")));
    EXPECT_FALSE(hud->IsHudVisible());
}

// Queues the same press twice before one update, so the event count tells how many were acted on
// and the queue tells whether the rest were kept.
TEST_F(HudTest, OneHudActionIsTakenAFrameAndTheRestDropped)
{
    Build();
    ASSERT_TRUE(LoadResources());
    Race(GRace::kRaceType_None, false, GRace::kRaceContext_Career);
    ActionQueue *queue = hud->GetActionQueue();
    hud->Update(&player, 0.0f); // the HUD's queue follows the player's port
    const ActionData right = {HUDACTION_PAD_RIGHT, 0, 1.0f};
    EXPECT_TRUE(queue->ReceiveAction(right));
    EXPECT_TRUE(queue->ReceiveAction(right));
    hud->Update(&player, 0.0f);
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), 1);
    EXPECT_TRUE(queue->IsEmpty());
    hud->Update(&player, 0.0f);
    // The count is a running total, as the first event is still queued; 2 would mean that the
    // second press had been held over.
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), 1) << "the second action was dropped";
    // Nothing is taken while the HUD shows nothing.
    FEManager::mPauseRequests = 1;
    EXPECT_TRUE(queue->ReceiveAction(right));
    hud->Update(&player, 0.0f);
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), 1);
}

// A press made while a screen over the game hides the HUD answered that screen: the HUD pops it
// without acting on it, and takes the next one once it shows again.
TEST_F(HudTest, PressesMadeWhileTheHudShowsNothingAreDropped)
{
    Build();
    ASSERT_TRUE(LoadResources());
    Race(GRace::kRaceType_None, false, GRace::kRaceContext_Career);
    ActionQueue *queue = hud->GetActionQueue();
    hud->Update(&player, 0.0f);
    ASSERT_TRUE(hud->IsHudVisible());
    FEManager::mPauseRequests = 1;
    hud->Update(&player, 0.0f);
    ASSERT_FALSE(hud->IsHudVisible());
    // The queue itself still accepts the press while the HUD is hidden; it is the next update that
    // throws it away.
    EXPECT_TRUE(queue->ReceiveAction({HUDACTION_PAD_RIGHT, 0, 1.0f}));
    hud->Update(&player, 0.0f);
    EXPECT_TRUE(queue->IsEmpty());
    FEManager::mPauseRequests = 0;
    hud->Update(&player, 0.0f);
    // Had the hidden press stayed in the queue, the update that showed the HUD again would have
    // acted on it and made this 1.
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), 0);
    EXPECT_TRUE(queue->ReceiveAction({HUDACTION_PAD_RIGHT, 0, 1.0f}));
    hud->Update(&player, 0.0f);
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), 1);
}

// A requested auto-save waits for the HUD: a shown HUD marks itself loaded after its elements,
// a hidden one or one with nothing requested leaves the card alone.
TEST_F(HudTest, AShownHudLetsARequestedAutoSaveRun)
{
    Build();
    ASSERT_TRUE(LoadResources());
    Race(GRace::kRaceType_None, false, GRace::kRaceContext_Career);
    MemoryCard card;
    MemoryCard::s_pThis = &card;
    hud->Update(&player, 0.0f);
    EXPECT_FALSE(card.m_bHUDLoaded) << "nothing requested";
    card.RequestAutoSave();
    // The request is already made here, so the hidden HUD is the only thing that holds the mark
    // back; the same request is then honoured once the pause is lifted.
    FEManager::mPauseRequests = 1;
    hud->Update(&player, 0.0f);
    EXPECT_FALSE(card.m_bHUDLoaded) << "the HUD shows nothing";
    FEManager::mPauseRequests = 0;
    hud->Update(&player, 0.0f);
    EXPECT_TRUE(card.m_bHUDLoaded);
    // The global points at a card on this test's stack, so it is cleared before the card goes out
    // of scope.
    MemoryCard::s_pThis = nullptr;
}

// While the card saves, or has a save requested, the HUD takes no press: each is dropped.
TEST_F(HudTest, PressesAreDroppedWhileAnAutoSaveRunsOrWaits)
{
    Build();
    ASSERT_TRUE(LoadResources());
    Race(GRace::kRaceType_None, false, GRace::kRaceContext_Career);
    MemoryCard card;
    MemoryCard::s_pThis = &card;
    ActionQueue *queue = hud->GetActionQueue();
    hud->Update(&player, 0.0f);
    for (int row = 0; row < 2; ++row)
    {
        // Row 0 has a save running and row 1 has one only requested, so each flag is shown to be
        // enough without the other.
        card.m_bInAutoSave = row == 0;
        card.m_bAutoSaveRequested = row == 1;
        EXPECT_TRUE(queue->ReceiveAction({HUDACTION_PAD_RIGHT, 0, 1.0f}));
        hud->Update(&player, 0.0f);
        EXPECT_TRUE(queue->IsEmpty()) << row;
        EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), 0) << row;
    }
    card.m_bInAutoSave = card.m_bAutoSaveRequested = false;
    // The same press now works, which proves that the drops above came from the card and not from
    // a HUD that wasn't taking presses.
    EXPECT_TRUE(queue->ReceiveAction({HUDACTION_PAD_RIGHT, 0, 1.0f}));
    hud->Update(&player, 0.0f);
    EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), 1);
    MemoryCard::s_pThis = nullptr;
}

// The pad's left and right open the world map and the phone only in free roam.
TEST_F(HudTest, LeftAndRightOpenTheMapAndThePhoneOnlyRoaming)
{
    Build();
    ASSERT_TRUE(LoadResources());
    for (bool racing : {true, false})
    {
        Race(racing ? GRace::kRaceType_Circuit : GRace::kRaceType_None, racing, GRace::kRaceContext_Career);
        hud->Update(&player, 0.0f);
        // Counted afresh in each round, since events stay queued; the checks below look only at
        // what this round added.
        const int maps = testsupport::CountQueuedEvents("EWorldMapOn");
        const int phones = testsupport::CountQueuedEvents("EShowSMS");
        ASSERT_TRUE(hud->GetActionQueue()->ReceiveAction({HUDACTION_PAD_LEFT, 0, 1.0f}));
        // The two presses need an update each: one update takes a single action and drops the
        // rest, so a right queued together with the left would be lost.
        hud->Update(&player, 0.0f);
        ASSERT_TRUE(hud->GetActionQueue()->ReceiveAction({HUDACTION_PAD_RIGHT, 0, 1.0f}));
        hud->Update(&player, 0.0f);
        EXPECT_EQ(testsupport::CountQueuedEvents("EWorldMapOn"), maps + (racing ? 0 : 1)) << racing;
        EXPECT_EQ(testsupport::CountQueuedEvents("EShowSMS"), phones + (racing ? 0 : 1)) << racing;
    }
}

// Bins 15 and 16 pin both sides of the limit, and the last row repeats the allowed bin 15 in a
// race to show that racing alone rules the sheet out.
TEST_F(HudTest, DownOpensTheRaceSheetOnlyRoamingUpToBinFifteen)
{
    Build();
    ASSERT_TRUE(LoadResources());
    const struct
    {
        int bin;
        bool racing;
        int sheets;
    } rows[] = {{15, false, 1}, {16, false, 0}, {1, false, 1}, {15, true, 0}};
    int sheets = testsupport::CountQueuedEvents("ERaceSheetOn");
    for (const auto &row : rows)
    {
        database.CurrentUserProfiles[0].TheCareerSettings.SetCurrentBin(static_cast<uint8_t>(row.bin));
        Race(row.racing ? GRace::kRaceType_Circuit : GRace::kRaceType_None, row.racing, GRace::kRaceContext_Career);
        hud->Update(&player, 0.0f);
        ASSERT_TRUE(hud->GetActionQueue()->ReceiveAction({HUDACTION_PAD_DOWN, 0, 1.0f})) << row.bin;
        hud->Update(&player, 0.0f);
        // The expected total runs along with the queue: over the four rows it goes 1, 1, 2, 2.
        sheets += row.sheets;
        EXPECT_EQ(testsupport::CountQueuedEvents("ERaceSheetOn"), sheets) << "bin " << row.bin;
    }
}

// Starts from a state where the mirror shows, then breaks one requirement at a time and restores
// it before the next, so each false has a single cause.
TEST_F(HudTest, TheMirrorShowsOnlyWithTheBumperOrHoodCameraOfAShownSingleRaceHud)
{
    Build();
    ASSERT_TRUE(LoadResources());
    Race(GRace::kRaceType_Circuit, true);
    Settings().CurCam = 0; // bumper
    hud->Update(&player, 0.0f);
    ASSERT_TRUE(hud->IsHudVisible());
    EXPECT_TRUE(FEngHud::ShouldRearViewMirrorBeVisible(EVIEW_PLAYER1));
    // The remaining camera settings, 2 to 6, all go without the mirror; only 0 and 1 have it.
    for (int cam = 2; cam <= 6; ++cam)
    {
        Settings().CurCam = cam;
        EXPECT_FALSE(FEngHud::ShouldRearViewMirrorBeVisible(EVIEW_PLAYER1)) << cam;
    }
    Settings().CurCam = 1; // hood
    EXPECT_TRUE(FEngHud::ShouldRearViewMirrorBeVisible(EVIEW_PLAYER1));
    // The hood camera is still chosen, so the player's own mirror option has to be what removes
    // it.
    database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.RearviewOn = false;
    EXPECT_FALSE(FEngHud::ShouldRearViewMirrorBeVisible(EVIEW_PLAYER1));
    database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.RearviewOn = true;
    camera->lookback = 0x8000;
    EXPECT_FALSE(FEngHud::ShouldRearViewMirrorBeVisible(EVIEW_PLAYER1)) << "looking back";
    camera->lookback = 0;
    // The camera, option and view are all in order again at this point, which leaves the hidden
    // HUD as the only reason.
    hud->HideAll();
    EXPECT_FALSE(FEngHud::ShouldRearViewMirrorBeVisible(EVIEW_PLAYER1)) << "the HUD is hidden";
}

TEST(HudScale, TheTachometerScaleIsTheFirstAboveTheMaximumRpm)
{
    // A scale has to lie strictly above the maximum: 6999 gives 7000, but 7000 itself moves up to
    // 8000. 10000 is the largest, so 12000 gets it too although it is lower.
    const float rows[][2] = {{0, 7000},     {6999, 7000},  {7000, 8000},  {7600, 8000},
                             {8000, 9000},  {8999, 9000},  {9000, 10000}, {12000, 10000}};
    for (const auto &row : rows)
        EXPECT_EQ(FEngHud::ChooseMaxRpmTextureNumber(row[0]), row[1]) << row[0];
}
} // namespace
