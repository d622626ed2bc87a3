/*
 * Runs one player's in-race HUD: construction loads resources, pushes the package and builds the
 * elements that suit the HUD type. Each Update computes a 64-bit feature mask from camera, race,
 * pause and profile state, toggles the elements whose bits changed, updates the visible ones and
 * then handles at most one button press. The mask kept in CurrentHudFeatures is the shared state:
 * zero means hidden, which also stops element updates and button actions. HUDs register themselves
 * in the global slot table TheHuds, through which all of them can be hidden at once.
 */
#include "hud/fe_eng_hud.h"

#include "ai/ivehicle_ai.h"
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "base/bprintf.h"
#include "camera/camera_mover.h"
#include "camera/ice_manager.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/inis.h"
#include "gameplay/race_parameters.h"
#include "hud/fade_screen.h"
#include "hud/hide_hud_entry.h"
#include "hud/hud_gauges.h"
#include "hud/hud_list_entry.h"
#include "hud/hud_pursuit_elements.h"
#include "hud/hud_race_elements.h"
#include "hud/hud_resource_manager.h"
#include "hud/imenu_zone_trigger.h"
#include "hud/menu_zone_trigger.h"
#include "hud/mini_map.h"
#include "hud/radar_detector.h"
#include "input/action_queue.h"
#include "input/isteering_wheel.h"
#include "main/game_flow.h"
#include "physics/ivehicle.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "profile/player_settings.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "track/track_info.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"

namespace
{
constexpr int kHudPackagePriority = 102;
constexpr unsigned int kFadeOffScript = 0x014035FB;
constexpr int kOpenWorldTrack = 2000;
constexpr int MMM_OFF = 2;
constexpr int SPLIT_OFF = 4;

GRaceStatus *Race()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
}

// The second split-screen HUD neither loads nor unloads resources. Constructor and destructor must
// both ask this, or loads and unloads would no longer pair up.
bool SharesPlayerOneResources(ePlayerHudType type)
{
    return type == PHT_SPLIT2 || type == PHT_DRAG_SPLIT2;
}

bool IsDragType(ePlayerHudType type)
{
    return type == PHT_DRAG || type == PHT_DRAG_SPLIT1 || type == PHT_DRAG_SPLIT2;
}

bool ProfileWideScreen()
{
    return FEDatabase != nullptr && FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheVideoSettings.WideScreen;
}

// The player's render view's driving camera, looking ahead; null for anything else.
CameraMover *ViewDriveCamera(int renderPort)
{
    // The port indexes the views, so it is range-checked first. The camera's type is not tested
    // here: callers compare it with CM_DRIVE_CUBIC and check the look-back angle themselves.
    if (renderPort < 0 || renderPort >= NUM_EVIEWS)
        return nullptr;
    CameraMover *mover = eGetView(renderPort)->GetCameraMover();
    return mover;
}
} // namespace

// The order matters: resources and package come before BuildElements, because the elements are
// handed the package name, and the feature toggles come last because they need the elements to
// exist.
FEngHud::FEngHud(ePlayerHudType type, const char *packageName, IPlayer *player, int settingsIndex)
    : UTL::COM::Object(32), IHud(), mPlayerHudType(type), pPackageName(packageName), pPlayer(player),
      PlayerNumber(settingsIndex), mActionQ(new ActionQueue(true))
{
    EnterList();
    if (!SharesPlayerOneResources(type))
        TheHudResourceManager.LoadRequiredResources(type, packageName);
    if (cFEng::Get() != nullptr)
        cFEng::Get()->PushNoControlPackage(packageName, kHudPackagePriority);
    FEngSetAllObjectsInPackageVisibility(packageName, false);
    BuildElements();
    FEngSetInvisible(FEngFindObject(packageName, 0xC18C12FD));
    FEngSetInvisible(FEngFindObject(packageName, 0xC18C12FE));
    // Every low-word element toggled on and off again: all start hidden.
    CurrentHudFeatures = 0;
    // From a mask of 0, setting the low 32 bits marks each of them as changed, and setting 0 marks
    // them changed again, so each element with a low bit gets two Toggle calls. The milestone
    // board and infractions use bits 32 and up and are not touched by this pair.
    SetHudFeatures(0x00000000FFFFFFFFull);
    SetHudFeatures(0);
    JoyEnable();
}

// Undoes the constructor: elements go first, while their package is still pushed, then the
// package, the resources and the action queue. The slot is given up last. Elements that this HUD
// type did not build must be null here, since deleting null does nothing.
FEngHud::~FEngHud()
{
    HudElement *elements[] = {pSpeedometer, pTachometer, pTachometerDrag, pShiftUpdater, pCostToState,
                              pReputation, pHeatMeter, pTurboMeter, pEngineTemp, pNitrous,
                              pSpeedBreakerMeter, pRaceOverMessage, pGenericMessage, pAutoSaveIcon,
                              pRaceInformation, pLeaderBoard, pPursuitBoard, pMilestoneBoard,
                              pBustedMeter, pTimeExtension, pWrongWIndi, pOnlineSupport, p321Go,
                              pRadarDetector, pMinimap, pGetAwayMeter, pMenuZoneTrigger, pInfractions};
    for (HudElement *element : elements)
        delete element;
    if (cFEng::Get() != nullptr)
        cFEng::Get()->PopNoControlPackage(pPackageName);
    if (!SharesPlayerOneResources(mPlayerHudType))
        TheHudResourceManager.UnloadRequiredResources(mPlayerHudType);
    delete mActionQ;
    LeaveList();
}

// Takes the first empty slot. With the table full the HUD still works for its player, but code
// that walks TheHuds does not reach it.
void FEngHud::EnterList()
{
    for (IHud *&slot : TheHuds)
        if (slot == nullptr)
        {
            slot = this;
            return;
        }
    bReleasePrintf("FEngHud: no HUD slot is free (%d taken); the race start and loading miss this HUD\n", MAX_HUDS);
}

void FEngHud::LeaveList()
{
    for (IHud *&slot : TheHuds)
        if (slot == this)
            slot = nullptr;
}

// Which elements exist depends on the type, so other methods must test a pointer before using it.
// For example PHT_DRAG gets the drag tachometer, shift updater and engine temperature but no
// minimap, while PHT_SPLIT1 gets the plain tachometer and a minimap but no speed breaker meter.
void FEngHud::BuildElements()
{
    const ePlayerHudType t = mPlayerHudType;
    const char *p = pPackageName;
    const int n = PlayerNumber;
    pSpeedometer = new Speedometer(this, p, n);
    pRaceInformation = new RaceInformation(this, p, n);
    pLeaderBoard = new LeaderBoard(this, p, n);
    pNitrous = new NitrousGauge(this, p, n);
    pRaceOverMessage = new RaceOverMessage(this, p, n);
    pGenericMessage = new GenericMessage(this, p, n);
    pTurboMeter = new TurboMeter(this, p, n);
    pWrongWIndi = new WrongWIndi(this, p, n);
    p321Go = new Countdown(this, p, n);
    if (IsDragType(t))
    {
        pEngineTemp = new EngineTempGauge(this, p, n);
        pTachometerDrag = new DragTachometer(this, p, n);
        pShiftUpdater = new ShiftUpdater(this, p, n);
    }
    else
    {
        pTimeExtension = new TimeExtension(this, p, n);
        pTachometer = new Tachometer(this, p, n);
    }
    if (t == PHT_STANDARD)
    {
        // The reputation display is built only if the race context is already career when the HUD
        // is constructed; a later change of context does not add it.
        GRaceStatus *race = Race();
        if (race != nullptr && race->GetRaceContext() == GRace::kRaceContext_Career)
            pReputation = new Reputation(this, p, n);
        pHeatMeter = new HeatMeter(this, p, n);
        pCostToState = new CostToState(this, p, n);
        pPursuitBoard = new PursuitBoard(this, p, n);
        pMilestoneBoard = new MilestoneBoard(this, p, n);
        pBustedMeter = new BustedMeter(this, p, n);
        pMenuZoneTrigger = new MenuZoneTrigger(this, p, n);
        pInfractions = new Infractions(this, p, n);
        pRadarDetector = new RadarDetector(this, p, n);
    }
    if (t == PHT_STANDARD || t == PHT_SPLIT1)
        pMinimap = new Minimap(p, n);
    if (t == PHT_STANDARD || t == PHT_DRAG)
    {
        pSpeedBreakerMeter = new SpeedBreakerMeter(this, p, n);
        pGetAwayMeter = new GetAwayMeter(this, p, n);
    }
}

IMenuZoneTrigger *FEngHud::GetMenuZoneTrigger()
{
    // Null for the types that build no zone trigger, as the cast keeps a null pointer null;
    // callers must check.
    return static_cast<MenuZoneTrigger *>(pMenuZoneTrigger);
}

void FEngHud::RefreshMiniMapItems()
{
    if (pMinimap != nullptr)
        static_cast<Minimap *>(pMinimap)->RefreshMapItems();
}

bool FEngHud::AreResourcesLoaded() const
{
    return TheHudResourceManager.AreResourcesLoaded(mPlayerHudType);
}

// The HUD must come from new, and nothing may touch it after this call.
void FEngHud::Release()
{
    delete this;
}

void FEngHud::FadeAll(bool fade)
{
    cFEng *feng = cFEng::Get();
    if (feng == nullptr)
        return;
    feng->QueuePackageMessage(fade ? 0xBCC00F05u : 0x54C20A66u, pPackageName, nullptr);
    feng->QueuePackageMessage(FEHashUpper(fade ? "DEACTIVATE" : "ACTIVATE"), pPackageName, nullptr);
}

void FEngHud::JoyEnable()
{
    if (mActionQ->IsEnabled())
        return;
    // The port is set before enabling, and the flush afterwards drops whatever was queued, so old
    // presses do not act on the HUD. Port -1 stands for no player.
    mActionQ->SetPort(pPlayer != nullptr ? pPlayer->GetControllerPort() : -1);
    mActionQ->Enable(true);
    mActionQ->Flush();
}

void FEngHud::JoyDisable()
{
    if (!mActionQ->IsEnabled())
        return;
    mActionQ->Enable(false);
    mActionQ->Flush();
}

// Picks the dial whose top lies strictly above maxRpm, up to a limit of 10000: 6500 gives 7000,
// exactly 7000 gives 8000, and 12000 gives 10000.
float FEngHud::ChooseMaxRpmTextureNumber(float maxRpm)
{
    if (maxRpm < 7000.0f)
        return 7000.0f;
    if (maxRpm < 8000.0f)
        return 8000.0f;
    if (maxRpm < 9000.0f)
        return 9000.0f;
    return 10000.0f;
}

// Builds the mask in two stages: any condition that hides the whole HUD returns 0 at once, then
// the player's options and the race type add bits. The bit meanings are those of the table in
// SetHudFeatures.
unsigned long long FEngHud::DetermineHudFeatures(IPlayer *player) const
{
    CameraMover *mover = player != nullptr ? ViewDriveCamera(player->GetRenderPort()) : nullptr;
    // Anything but the driving camera looking ahead hides the HUD. A null player ends here too,
    // which is why player can be used unchecked further down.
    if (mover == nullptr || mover->GetType() != CM_DRIVE_CUBIC || mover->GetLookbackAngle() != 0)
        return 0;
    GRaceStatus *race = Race();
    const bool racing = race != nullptr && race->GetPlayMode() == GRaceStatus::kPlayMode_Racing;
    if (racing && bIsRestartingRace)
        return 0;
    if (FEManager::GetNumPauseRequests() > 0 || Sim::GetState() != Sim::STATE_ACTIVE)
        return 0;
    if (cFEng *feng = cFEng::Get())
        if (feng->IsPackagePushed("Pause_Main.fng") || feng->IsPackagePushed("MC_Main_GC.fng") ||
            feng->IsPackagePushed("PostRace_Results.fng"))
            return 0;
    // A widescreen setting that differs from the profile hides the HUD for this frame only: Update
    // calls SetWideScreenMode after this, which makes the two equal, so the next frame passes the
    // test.
    if (!AreResourcesLoaded() || INIS::Exists() || mCurrentWidescreenSetting != ProfileWideScreen() ||
        TheICEManager.IsEditorOn() || TheGameFlowManager.IsLoading())
        return 0;

    // Without a profile the options stand at their defaults.
    static const PlayerSettings kDefaultPlayer;
    static const GameplaySettings kDefaultGameplay;
    // The profile holds settings for two players; any other number falls back to the first.
    const int index = PlayerNumber >= 0 && PlayerNumber < 2 ? PlayerNumber : 0;
    const PlayerSettings &P =
        FEDatabase != nullptr ? FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.ThePlayerSettings[index]
                              : kDefaultPlayer;
    const GameplaySettings &G =
        FEDatabase != nullptr ? FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings
                              : kDefaultGameplay;
    const GRaceParameters *parms = race != nullptr ? race->GetRaceParameters() : nullptr;
    const GRace::Type type = parms != nullptr ? parms->GetRaceType() : GRace::kRaceType_None;
    const bool pursuitRace = parms != nullptr && parms->GetIsPursuitRace();
    const bool roaming = race != nullptr && race->GetPlayMode() == GRaceStatus::kPlayMode_Roaming;

    unsigned long long f = 0;
    // Having race parameters, not the play mode, decides which of the two minimap options counts.
    const int miniMapMode = parms != nullptr ? G.RacingMiniMapMode : G.ExploringMiniMapMode;
    // The heat meter (0x4000) and the minimap (0x10000) come and go together, and only on the
    // open-world track.
    if (TrackInfo::LoadedTrackInfo != nullptr && TrackInfo::LoadedTrackInfo->TrackNumber == kOpenWorldTrack &&
        miniMapMode != MMM_OFF)
        f |= 0x4000 | 0x10000;
    // The speedometer follows the position option in a drag race and the gauges option elsewhere,
    // so a drag race with gauges off can still show it.
    if (type == GRace::kRaceType_Drag ? P.PositionOn : P.GaugesOn)
        f |= 0x8000000;
    if (P.GaugesOn)
    {
        f |= 0x2;
        if (mHasTurbo)
            f |= 0x20000;
        if (type == GRace::kRaceType_Drag)
            f |= 0x40;
        f |= 0x800 | 0x40000;
    }
    // Leaderboard and race information belong to ordinary races; the pursuit and milestone boards
    // belong to roaming and pursuit races. A pursuit race in racing mode fails the first test and
    // so lands in the second branch.
    if (racing && !pursuitRace)
    {
        if (P.LeaderboardOn)
            f |= 0x8;
        if (P.PositionOn)
            f |= 0x4000000;
    }
    else if (roaming || pursuitRace)
        f |= 0x100000 | (0x4ull << 32);
    if (P.SplitTimeType != SPLIT_OFF)
        f |= 0x10;
    if (type == GRace::kRaceType_Tollbooth)
        f |= 0x2000000;
    const PlayerSettings *own = player->GetSettings();
    // One bit serves both the cost to state and the reputation displays, so they switch together
    // where both exist.
    if (own != nullptr && own->ScoreOn && race != nullptr &&
        (race->GetRaceContext() == GRace::kRaceContext_Career || pursuitRace))
        f |= 0x1000;
    if (racing)
        f |= 0x20;
    const IRaceOverMessage *raceOver = Find<IRaceOverMessage>();
    if (raceOver != nullptr && raceOver->ShouldShowRaceOverMessage())
        f |= 0x4;
    // The always-on bits are added only here, after the early returns, so a result of 0 still
    // means that the whole HUD is hidden.
    return f | kAlwaysOn;
}

void FEngHud::SetHudFeatures(unsigned long long features)
{
    // XOR leaves just the bits that differ. Going from 0x802 to 0x800 gives 0x2, so only the
    // tachometers are toggled and the nitrous gauge (0x800) is left alone.
    const unsigned long long changed = features ^ CurrentHudFeatures;
    struct Entry
    {
        HudElement *element;
        unsigned long long bits;
    };
    // An entry may list several bits, as the leaderboard does with 0x8 and 0x10; a change in
    // either one toggles it. Toggle receives the full new mask, not the difference, so the element
    // can see which of its bits are set.
    const Entry order[] = {{pSpeedometer, 0x8000000},      {pTachometer, 0x2},
                           {pTachometerDrag, 0x2},         {pShiftUpdater, 0x20000000},
                           {pTurboMeter, 0x20000},         {pEngineTemp, 0x40},
                           {pNitrous, 0x800},              {pSpeedBreakerMeter, 0x40000},
                           {pHeatMeter, 0x4000},           {pMinimap, 0x10000},
                           {pGetAwayMeter, 0x200},         {pMenuZoneTrigger, 0x400000},
                           {pRaceInformation, 0x4000000},  {pLeaderBoard, 0x8 | 0x10},
                           {pPursuitBoard, 0x100000},      {pMilestoneBoard, 0x4ull << 32},
                           {pBustedMeter, 0x800000},       {pTimeExtension, 0x2000000},
                           {pCostToState, 0x1000},         {pReputation, 0x1000},
                           {pWrongWIndi, 0x20},            {pRaceOverMessage, 0x4},
                           {pGenericMessage, 0x1000000},   {pRadarDetector, 0x200000},
                           {p321Go, 0x400},                {pInfractions, 0x2ull << 32}};
    for (const Entry &e : order)
        if (e.element != nullptr && (changed & e.bits) != 0)
            e.element->Toggle(features);
    CurrentHudFeatures = features;
}

// Hidden elements are skipped, except for the online support, which is updated regardless of
// visibility.
void FEngHud::UpdateElements(IPlayer *player)
{
    HudElement *const order[] = {pSpeedometer,    pTachometer,     pTachometerDrag,   pShiftUpdater,  pMinimap,
                                 pRaceInformation, pLeaderBoard,   pPursuitBoard,     pMilestoneBoard, pBustedMeter,
                                 pTimeExtension,  pCostToState,    pReputation,       pHeatMeter,     pNitrous,
                                 pSpeedBreakerMeter, pGetAwayMeter, pRaceOverMessage, pGenericMessage, pTurboMeter,
                                 pEngineTemp,     p321Go,          pRadarDetector,    pMenuZoneTrigger, pWrongWIndi};
    for (HudElement *element : order)
        if (element != nullptr && element->IsElementVisible())
            element->Update(player);
    if (pOnlineSupport != nullptr)
        pOnlineSupport->Update(player);
    if (pInfractions != nullptr && pInfractions->IsElementVisible())
        pInfractions->Update(player);
    // The HUD is up: a requested auto-save may now run.
    if (MemoryCard::s_pThis != nullptr && MemoryCard::s_pThis->m_bAutoSaveRequested)
        MemoryCard::s_pThis->SetHUDLoaded(true);
}

// The mask is applied before the elements update, so they run with this frame's visibility.
// Buttons come last and are handled even with an empty mask, which lets JoyHandle drain presses
// made while the HUD is hidden.
void FEngHud::Update(IPlayer *player, float)
{
    const unsigned long long features = DetermineHudFeatures(player);
    if (features != CurrentHudFeatures)
        SetHudFeatures(features);
    if (mActionQ->IsEnabled() && !TheGameFlowManager.IsLoading() && !bIsRestartingRace && !INIS::Exists())
    {
        // Reaching this point with the fade still up means loading is over, so its removal is
        // requested. The request is repeated each frame until the black image's script is no
        // longer "APPEAR".
        if (FadeScreen::IsFadeScreenOn())
            new EFadeScreenOff(static_cast<int>(kFadeOffScript));
        else if (IsSoundControlStateOn(SNDSTATE_MINILOAD))
        {
            // A fade that never showed is never taken down, and its short load would keep the
            // sound paused for the whole race: end the load's sound state as the fade's end does.
            new ESndGameState(eLOAD_BustedLoading, false);
            SetSoundControlState(false, SNDSTATE_MINILOAD, "FEngHud");
        }
    }
    SetWideScreenMode();
    if (features != 0)
        UpdateElements(player);
    JoyHandle(player);
}

void FEngHud::SetWideScreenMode()
{
    const bool wide = ProfileWideScreen();
    // Returning when nothing changed keeps the package message and the minimap adjustment to one
    // per switch.
    if (wide == mCurrentWidescreenSetting)
        return;
    mCurrentWidescreenSetting = wide;
    if (cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackageMessage(wide ? 0x62ED04ECu : 0x53EC068Cu, pPackageName, nullptr);
    if (pMinimap != nullptr)
        static_cast<Minimap *>(pMinimap)->AdjustForWidescreen(wide);
}

namespace
{
// The engage button: the safe house in a cool-down, the race or pursuit results, or the event
// of the trigger the car stands in.
void EngageEvent(IPlayer *player, IHud &hud, bool inPursuit, int port)
{
    // The button does nothing in LAN and online games.
    if (FEDatabase != nullptr && (FEDatabase->IsLANMode() || FEDatabase->IsOnlineMode()))
        return;
    IMenuZoneTrigger *zone = hud.GetMenuZoneTrigger();
    ISimable *simable = player->GetSimable();
    IVehicle *vehicle = nullptr;
    if (simable != nullptr)
        simable->QueryInterface(&vehicle);
    IVehicleAI *ai = vehicle != nullptr ? vehicle->GetAIVehiclePtr() : nullptr;
    IPursuit *pursuit = ai != nullptr ? ai->GetPursuit() : nullptr;
    GRaceStatus *race = Race();
    const bool racing = race != nullptr && race->GetPlayMode() == GRaceStatus::kPlayMode_Racing;
    const bool pursuitRace = race != nullptr && race->GetRaceParameters() != nullptr &&
                             race->GetRaceParameters()->GetIsPursuitRace();
    // The branches below are ordered by priority, and only the first match acts. In a cool-down
    // inside a safe house trigger the pursuit ends there; the same cool-down outside it falls
    // through to the pursuit results if inPursuit is set.
    const bool inside = zone != nullptr && zone->IsPlayerInsideTrigger();
    if (pursuit != nullptr && pursuit->GetPursuitStatus() == PS_COOL_DOWN && inside && zone->IsType("safehouse"))
        pursuit->EndPursuitEnteringSafehouse();
    else if (racing && !pursuitRace)
        new EShowResults(0, true); // FERESULTTYPE_RACE
    else if (inPursuit)
        new EShowResults(1, true); // FERESULTTYPE_PURSUIT
    else if (inside)
    {
        zone->RequestEventInfoDialog(port);
        zone->RequestZoneInfoDialog(port);
    }
}
} // namespace

void FEngHud::JoyHandle(IPlayer *player)
{
    if (player == nullptr || player->GetSettings() == nullptr)
    {
        // Without a player or settings the queue is detached from any controller; the port and
        // configuration are set again on the first call that has both.
        mActionQ->SetPort(-1);
        mActionQ->SetConfig(0, "FEngHud");
        return;
    }
    ISteeringWheel *wheel = player->GetSteeringDevice();
    const bool usingWheel = wheel != nullptr && wheel->IsConnected();
    // Port and configuration are refreshed on each call, so a changed controller, a plugged-in
    // wheel or new settings take effect without rebuilding the HUD.
    mActionQ->SetPort(player->GetControllerPort());
    mActionQ->SetConfig(player->GetSettings()->GetControllerAttribs(CA_HUD, usingWheel), "FEngHud");
    const MemoryCard *card = MemoryCard::s_pThis;
    const bool saving = card != nullptr && (card->m_bInAutoSave || card->m_bAutoSaveRequested);
    // During a pending or running auto-save, or with the HUD hidden, nothing is acted on, yet the
    // loop at the end still empties the queue, so those presses are lost rather than delayed.
    if (!mActionQ->IsEmpty() && !saving && CurrentHudFeatures != 0)
    {
        GRaceStatus *race = Race();
        const bool roaming = race != nullptr && race->GetPlayMode() == GRaceStatus::kPlayMode_Roaming;
        // GetAction only reads the front entry; removal is left to the loop below. EngageEvent can
        // therefore still ask the queue for its port.
        switch (mActionQ->GetAction().ID())
        {
        case HUDACTION_PAUSEREQUEST:
            new EPause(player->GetSettingsIndex(), 0, 0);
            break;
        case HUDACTION_ENGAGE_EVENT:
            EngageEvent(player, *this, mInPursuit, mActionQ->GetPort());
            break;
        case HUDACTION_PAD_LEFT:
            if (roaming)
                new EWorldMapOn();
            break;
        case HUDACTION_PAD_DOWN:
            if (roaming && FEDatabase != nullptr &&
                FEDatabase->CurrentUserProfiles[0].TheCareerSettings.GetCurrentBin() <= 15)
                new ERaceSheetOn(0);
            break;
        case HUDACTION_PAD_RIGHT:
            if (roaming)
                new EShowSMS(-1);
            break;
        default:
            break;
        }
    }
    // One action a frame: the rest are dropped.
    while (!mActionQ->IsEmpty())
        mActionQ->PopAction();
}

// Each test can only rule the mirror out; what remains is the single-race package being pushed.
// The HUD test looks at the first local player, whichever view is asked about.
bool FEngHud::ShouldRearViewMirrorBeVisible(EVIEW_ID view)
{
    IPlayer *first = IPlayer::First(PLAYER_LOCAL);
    IHud *hud = first != nullptr ? first->GetHud() : nullptr;
    if (hud != nullptr && !hud->IsHudVisible())
        return false;
    CameraMover *mover = ViewDriveCamera(view);
    if (mover != nullptr && mover->GetType() == CM_DRIVE_CUBIC && mover->GetLookbackAngle() != 0)
        return false;
    if (FEManager::ShouldPauseSimulation(true) || FEDatabase == nullptr)
        return false;
    if (!FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.RearviewOn)
        return false;
    // Views count from 1 and player settings from 0: view 1 reads settings 0 and view 2 reads
    // settings 1. Other views have no settings and get no mirror.
    const int index = static_cast<int>(view) - 1;
    if (index < 0 || index > 1)
        return false;
    const int cam = FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.ThePlayerSettings[index].CurCam;
    if (cam >= 2 && cam <= 6) // PSC_CLOSE ... PSC_PURSUIT
        return false;
    return cFEng::Get() != nullptr && cFEng::Get()->IsPackagePushed("HUD_SingleRace.fng");
}

// Reaches only HUDs that hold a slot in TheHuds; empty slots can lie between used ones, so the
// whole table is walked.
void HideEverySingleHud()
{
    for (IHud *hud : TheHuds)
        if (hud != nullptr)
            hud->HideAll();
}
