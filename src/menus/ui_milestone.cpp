/*
 * Lists the viewed rival's milestones and speed traps in one grid and starts the career roaming at
 * the chosen entry's marker. Both kinds share the MilestoneDatum base and are told apart by
 * GetType, 0 for a milestone and 1 for a speed trap. A press on an entry records it in
 * theMilestone; the screen then asks for confirmation, goes through the tutorial step and jumps
 * when the movie-finished message arrives. That global has to survive from the press to the jump,
 * and it points into the list, so the screen clears it when it opens and closes. The in-game flag
 * set at construction decides whether the jump warps the running game or starts a free roam.
 */
#include "menus/ui_milestone.h"

#include "audio/jvx_sound.h"
#include "base/bvector.h"
#include "events/event_catalogue.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmilestone.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/race_parameters.h"
#include "menus/in_game_screens_entry.h"
#include "menus/menu_screen_creators.h"
#include "menus/ui_rep_sheet.h"
#include "menus/ui_track_map_streamer.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"
#include "ui/ui_startup.h"

#include <cmath>

const char *gTUTORIAL_MOVIE_PURSUIT = "pursuit_tutorial";
MilestoneDatum *theMilestone = nullptr;

using RepSheet::Career;
using RepSheet::kInGameBackground;
using RepSheet::kInGameBackgroundObject;
using RepSheet::SetVisible;

namespace
{
constexpr uint32_t kSpeedTrapDescription = 0xF3B3D8DC;
constexpr uint32_t kGridDescription = 0xB5117FDE;
constexpr uint32_t kConfirmSpeedTrap = 0xBF1DCD38;
constexpr uint32_t kConfirmMilestone = 0xA5A8409A;
constexpr uint32_t kSpeedTrapGoalLabel = 0xB14018BD;
// One sixtieth, so 300 seconds become 5 minutes.
constexpr float kSecondsToMinutes = 0.016666668f;

const char *Text(uint32_t label)
{
    const char *text = GetLocalizedString(label);
    return text != nullptr ? text : "";
}

} // namespace

MenuScreen *CreateUISafeHouseMilestones(ScreenConstructorData *sd)
{
    return new uiRepSheetMilestones(sd);
}

// Records the pressed entry for the screen. A checked one, already awarded or completed, clears
// the pointer instead, and the screen then shows no confirmation.
void MilestoneDatum::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if (msg == FE_MSG_BUTTON_PRESSED)
        theMilestone = checked ? nullptr : this;
}

// Gives 0 when the entry has no milestone behind it, and callers pass that on as the marker key.
uint32_t MilestoneDatum::GetJumpMarker() const
{
    return my_milestone != nullptr ? my_milestone->GetJumpMarkerKey() : 0;
}

uint32_t SpeedTrapDatum::GetJumpMarker() const
{
    return my_speedtrap != nullptr ? my_speedtrap->GetJumpMarkerKey() : 0;
}

// The argument in the constructor data tells whether the screen was opened in game. The 3 by 3
// grid takes its slots from the images "EVENT_ICON_1" to "EVENT_ICON_9", and an image the package
// lacks adds no slot.
uiRepSheetMilestones::uiRepSheetMilestones(ScreenConstructorData *sd)
    : ArrayScrollerMenu(sd, 3, 3, true), bIsInGame(sd != nullptr && sd->Arg != 0),
      TrackMapStreamer(new UITrackMapStreamer)
{
    // Drops an entry left over from an earlier list before this screen can read it.
    theMilestone = nullptr;
    const char *package = GetPackageName();
    for (int k = 1; k <= 9; ++k)
        if (FEObject *image = FEngFindObject(package, FEngHashString("EVENT_ICON_%d", k)))
            AddSlot(new ImageArraySlot(image));
    FEObject *map = FEngFindObject(package, FEHashUpper("TRACK_MAP"));
    // The type is checked before the downcast; an object of another type counts as no map.
    TrackMap = map != nullptr && map->Type == FE_MultiImage ? static_cast<FEMultiImage *>(map) : nullptr;
    FEngSetLanguageHash(package, RepSheet::kGridTitle, bIsInGame ? 0x578B767B : 0x216F1B81);
    // Comes last because Setup refreshes the track map, which uses TrackMap and the streamer, and
    // the medals, which use the slots.
    Setup();
}

uiRepSheetMilestones::~uiRepSheetMilestones()
{
    delete TrackMapStreamer;
    // The entry goes with the list.
    theMilestone = nullptr;
}

void uiRepSheetMilestones::AddMilestone(GMilestone *milestone)
{
    auto *datum =
        new MilestoneDatum(cFrontendDatabase::GetMilestoneIconHash(milestone->GetTypeKey(), true),
                           cFrontendDatabase::GetMilestoneHeaderHash(milestone->GetLocalizationTag()), milestone);
    // These two flags also drive the medal thumbnails, and checked stops the entry from being
    // chosen.
    datum->locked = milestone->GetIsLocked();
    datum->checked = milestone->GetIsAwarded();
    AddDatum(datum);
}

// All speed traps share one icon and one description; what sets them apart is the speed and bounty
// printed in the header.
void uiRepSheetMilestones::AddSpeedtrap(GSpeedTrap *trap)
{
    auto *datum =
        new SpeedTrapDatum(cFrontendDatabase::GetRaceIconHash(GRace::kRaceType_SpeedTrap), kSpeedTrapDescription, trap);
    datum->locked = trap->GetIsLocked();
    datum->checked = trap->GetIsCompleted();
    AddDatum(datum);
}

// Rebuilds the list for the bin being viewed, milestones first and speed traps after them, so a
// trap's grid position depends on how many milestones the bin has. Without a manager the list
// stays empty.
void uiRepSheetMilestones::Setup()
{
    ClearData();
    const unsigned int bin = static_cast<unsigned int>(RepSheet::ViewBin());
    if (GManager *manager = GManager::Get())
    {
        for (GMilestone *m = manager->GetFirstMilestone(false, bin); m != nullptr;
             m = manager->GetNextMilestone(m, false, bin))
            AddMilestone(m);
        for (GSpeedTrap *t = manager->GetFirstSpeedTrap(false, bin); t != nullptr;
             t = manager->GetNextSpeedTrap(t, false, bin))
            AddSpeedtrap(t);
    }
    SetDescLabel(kGridDescription);
    // The position is set before the two refreshes because both read the current entry.
    SetInitialPosition(0);
    RefreshTrack();
    RefreshHeader();
}

void uiRepSheetMilestones::RefreshTrack()
{
    // The cast holds for both kinds, as speed trap entries derive from MilestoneDatum and the list
    // holds nothing else.
    auto *datum = static_cast<MilestoneDatum *>(GetCurrentDatum());
    if (datum == nullptr)
        return;
    float angle = 0.0f;
    if (TrackMapStreamer != nullptr)
    {
        // The streamer is initialised and its zoom reset before it gets a new target, so each
        // selection starts from the reset view. The movement itself is advanced on the tick
        // message.
        TrackMapStreamer->Init(nullptr, TrackMap, 0, 0);
        TrackMapStreamer->ResetZoom(false);
    }
    // Position and angle keep these zeros if there is no manager to fill them in.
    bVector2 position(0.0f, 0.0f);
    if (GManager *manager = GManager::Get())
        manager->CalcMapCoordsForMarker(datum->GetJumpMarker(), position, angle);
    if (TrackMapStreamer != nullptr)
    {
        TrackMapStreamer->PanTo(position);
        TrackMapStreamer->ZoomTo(bVector2(kMapZoom, kMapZoom));
    }
    if (FEObject *arrow = FEngFindObject(GetPackageName(), kMarkerArrow))
        FEngSetRotationZ(arrow, angle);
}

// Writes the goal as a number without decimals. Milestones in time format hold seconds and are
// shown in minutes: 300 becomes "5".
void uiRepSheetMilestones::GoalText(const GMilestone &milestone, char *text, int size)
{
    float goal = milestone.GetRequiredValue();
    if (cFrontendDatabase::IsMilestoneTimeFormat(milestone.GetTypeKey()))
        goal *= kSecondsToMinutes;
    FEngSNPrintf(text, size, "%$0.0f", goal);
}

void uiRepSheetMilestones::SpeedText(const GSpeedTrap &trap, bool metric, char *text, int size)
{
    // The fraction is cut off before formatting, which would otherwise round: 99.7 shows as 99 and
    // not as 100.
    const float speed = std::trunc(RepSheet::SpeedInUnits(trap.GetTriggerSpeed(), metric));
    FEngSNPrintf(text, size, "%$0.0f %s", speed, Text(metric ? RepSheet::kKmhLabel : RepSheet::kMphLabel));
}

void uiRepSheetMilestones::PrintMilestone(const GMilestone &milestone)
{
    const char *package = GetPackageName();
    if (FEImage *icon = FEngFindImage(package, RepSheet::kHeaderIconImage))
        FEngSetTextureHash(icon, cFrontendDatabase::GetMilestoneIconHash(milestone.GetTypeKey(), true));
    FEPrintf(package, static_cast<int>(kRewardString), "%$0.0f", milestone.GetBounty());
    char goal[32];
    GoalText(milestone, goal, sizeof(goal));
    char text[256];
    FECheckedSNPrintf(text, sizeof(text), Text(cFrontendDatabase::GetMilestoneDescHash(milestone.GetLocalizationTag())),
                      {FEFormatArg::String(goal), FEFormatArg::String(goal)});
    FEPrintf(package, static_cast<int>(kGoalString), "%s", text);
}

// Fills the same header icon, reward and goal strings as PrintMilestone, so moving between the two
// kinds of entry overwrites what the other left.
void uiRepSheetMilestones::PrintSpeedTrap(const GSpeedTrap &trap)
{
    const char *package = GetPackageName();
    if (FEImage *icon = FEngFindImage(package, RepSheet::kHeaderIconImage))
        FEngSetTextureHash(icon, cFrontendDatabase::GetRaceIconHash(GRace::kRaceType_SpeedTrap));
    FEPrintf(package, static_cast<int>(kRewardString), "%$0.0f", static_cast<float>(trap.GetBounty()));
    char speed[32];
    SpeedText(trap, RepSheet::IsMetric(), speed, sizeof(speed));
    char text[256];
    FECheckedSNPrintf(text, sizeof(text), Text(kSpeedTrapGoalLabel), {FEFormatArg::String(speed)});
    FEPrintf(package, static_cast<int>(kGoalString), "%s", text);
}

// Goes through the visible slots and not the whole list, so it has to run again when the grid
// scrolls; RefreshHeader does that.
void uiRepSheetMilestones::RefreshMedals()
{
    const char *package = GetPackageName();
    const int slots = GetNumSlots();
    for (int k = 1; k <= slots; ++k)
    {
        FEObject *medal = FEngFindObject(package, FEngHashString("MEDAL_THUMB_%d", k));
        if (medal == nullptr)
            continue;
        // Thumbnails are numbered from 1 and entries from 0, hence the - 1: with the first visible
        // entry at 3, thumbnail 2 shows the state of entry 4.
        const ArrayDatum *datum = GetDatumAt(GetStartDatumNum() + k - 1);
        // Covers slots past the end of the list too, whose thumbnails would otherwise keep an
        // earlier entry's medal.
        if (datum == nullptr || !(datum->locked || datum->checked))
        {
            FEngSetInvisible(medal);
            continue;
        }
        FEngSetVisible(medal);
        if (medal->Type == FE_Image)
            FEngSetTextureHash(static_cast<FEImage *>(medal),
                               datum->locked ? RepSheet::kLockedMedal : RepSheet::kCheckedMedal);
    }
}

void uiRepSheetMilestones::RefreshHeader()
{
    ArrayScrollerMenu::RefreshHeader();
    const char *package = GetPackageName();
    // The current index counts from 0, so the first entry is shown as 1.
    FEPrintf(package, static_cast<int>(RepSheet::kPositionString), "%d", GetCurrentDatumNum() + 1);
    FEPrintf(package, static_cast<int>(RepSheet::kCountString), "%d", GetNumDatum());
    RepSheet::PrintBountyAndCash(package);
    if (auto *datum = static_cast<MilestoneDatum *>(GetCurrentDatum()))
    {
        // An entry whose milestone or trap pointer is null prints nothing, and the strings keep
        // their earlier text.
        if (datum->GetType() == 0 && datum->my_milestone != nullptr)
            PrintMilestone(*datum->my_milestone);
        else if (datum->GetType() == 1)
            if (const GSpeedTrap *trap = static_cast<SpeedTrapDatum *>(datum)->my_speedtrap)
                PrintSpeedTrap(*trap);
    }
    RefreshMedals();
}

// Runs after the player confirms. It hands the tutorial step to PlaySheetTutorial and records the
// tutorial as done when that returns true; a missing career counts as already done. The jump is
// left to the movie-finished message.
void uiRepSheetMilestones::PlayTutorialOrJump()
{
    CareerSettings *career = Career();
    if (RepSheet::PlaySheetTutorial(GetPackageName(), bIsInGame, gTUTORIAL_MOVIE_PURSUIT,
                                    career == nullptr || career->HasDonePursuitTutorial(), &TrackMapStreamer))
        career->SetHasDonePursuitTutorial();
}

// Carries out the confirmed choice, either by warping in the running game or by starting a career
// free roam at the marker.
void uiRepSheetMilestones::Jump()
{
    if (bIsInGame)
        SetVisible(kInGameBackground, kInGameBackgroundObject, true);
    // Puts the hint back after pad button 4 has hidden it for the movie. This stands before the
    // null test because that movie can be started with no entry chosen, and then resetting the
    // hint is all there is to do.
    FEngSetScript(GetPackageName(), kTutorialHint, FE_SCRIPT_INIT, true);
    if (theMilestone == nullptr)
        return;
    const uint32_t marker = theMilestone->GetJumpMarker();
    // Only a milestone brings a pursuit with it; a speed trap just places the player at its
    // marker.
    const bool pursuit = theMilestone->GetType() == 0;
    GManager *manager = GManager::Get();
    if (bIsInGame)
    {
        new ERaceSheetOff;
        if (manager != nullptr)
            manager->WarpToMarker(marker, pursuit);
        return;
    }
    if (manager != nullptr)
    {
        // The marker and the pursuit are set up before the free roam starts, so that the start
        // finds them in place.
        manager->OverrideFreeRoamStartMarker(marker);
        if (pursuit)
            manager->QueueFreeRoamPursuit(0.0f);
    }
    RaceStarter::StartCareerFreeRoam();
}

// Silences the select sound in game and leaves every other message to the base class.
eMenuSoundTriggers uiRepSheetMilestones::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    if (bIsInGame && msg == RepSheet::kSelectSoundMessage)
        return UISND_NONE;
    return ArrayScrollerMenu::NotifySoundMessage(msg, trigger);
}

void uiRepSheetMilestones::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // Taken before the base class handles the message, since that call may move the selection.
    // Comparing afterwards shows whether it moved, so a press at the edge of the grid does not
    // restart the map animation.
    const int before = GetCurrentDatumNum();
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_TICK:
            if (TrackMapStreamer != nullptr)
                TrackMapStreamer->UpdateAnimation();
            break;
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            if (GetCurrentDatumNum() != before && GetCurrentDatum() != nullptr)
                RefreshTrack();
            break;
        case FE_MSG_BUTTON_PRESSED:
            // Null when the pressed entry was already checked, so no question is asked.
            if (theMilestone == nullptr)
                break;
            // Taking over the sender's pad port is needed only in the front end; in game that step
            // is skipped.
            if (!bIsInGame)
                RepSheet::TakeSendersPort(param1);
            // The wording depends on the kind of entry. A yes comes back as dialog_message_yes,
            // and theMilestone holds the choice until then.
            RepSheet::ShowConfirmation(GetPackageName(), bIsInGame,
                                       theMilestone->GetType() == 1 ? kConfirmSpeedTrap : kConfirmMilestone);
            break;
        case dialog_message_yes:
            PlayTutorialOrJump();
            break;
        case FE_MSG_MOVIE_FINISHED:
            Jump();
            break;
        case RepSheet::kPadButton4:
            // Replaying the tutorial by hand is offered in the front end only. The hint is hidden
            // first, and Jump restores it when the movie has finished.
            if (!bIsInGame)
            {
                FEngSetScript(GetPackageName(), kTutorialHint, FE_SCRIPT_HIDE, true);
                FEAnyTutorialScreen::LaunchMovie(gTUTORIAL_MOVIE_PURSUIT, GetPackageName());
            }
            break;
        case FE_MSG_PAD_BACK:
            RepSheet::BackToOverview(bIsInGame);
            break;
        default:
            break;
    }
}
