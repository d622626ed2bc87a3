/*
 * Lets the player tune a car with one slider per tuning path and three stored settings to switch
 * between. Setup copies the car's customization record into TempTuningRecord and builds the rows;
 * pad steps change only that copy, and StoreSettings writes it back when the player accepts. The
 * base menu handles a message first and moves the slider, after which the screen reads the
 * slider's new value. Leaving has two steps: Leave queues the closing message, and the
 * exit-complete message then picks the next screen.
 */
#include "hud/custom_tuning_screen.h"

#include "attrib/attrib_classes.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "cars/ride_info.h"
#include "events/event_catalogue.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_font.h"
#include "ui/text_scroller.h"
#include "vehicle/performance_info.h"
#include "vehicle/upgrades.h"

#include <algorithm>
#include <cmath>

namespace
{
// Any quick-race type past the last one names the current race mode's settings.
constexpr int kRaceType_NumTypes = 11;
// These slots index InstalledPartIndices, so a renumbering of the enum should stop the build here.
static_assert(CARSLOTID_SPOILER == 44 && CARSLOTID_BODY == 23, "the aerodynamic parts' slots");

constexpr const char *kPauseMainPackage = "Pause_Main.fng";
constexpr const char *kDialogPackage = "InGameDialog.fng";
constexpr uint32_t kMsgPadLTrigger = 0x5073EF13; // "PAD_LTRIGGER"
constexpr uint32_t kMsgPadRTrigger = 0xD9FEEC59; // "PAD_RTRIGGER"
constexpr uint32_t kMsgPadButton5 = 0xC519BFC4;  // "PAD_BUTTON5"
constexpr uint32_t kMsgLeaveScreen = 0x587C018B; // "LEAVE_SCREEN"
constexpr uint32_t kCaptionYes = 0x70E01038;     // "COMMON_YES"
constexpr uint32_t kCaptionNo = 0x417B25E4;      // "COMMON_NO"
constexpr uint32_t kConfirmDiscard = 0xE9CB802F;
constexpr uint32_t kSettingName = 0x05CDDED4; // "SETUP_TEXT"
constexpr uint32_t kSettingLabels[CTT_NUM_SETTINGS] = {0x40230063, 0x40230064, 0x40230065}; // "CT_SETTING_1" ..
constexpr int kHelpLines = 7;
constexpr const char *kHelpLineName = "HELP_TEXT_LINE%d";
constexpr uint32_t kHelpFirstLine = 0x46BE6BE4; // "HELP_TEXT_LINE1"

// Language hashes of one row: its title, its help, and the help shown when the car lacks the
// upgrade.
struct PathLabels
{
    uint32_t name;
    uint32_t help;
    uint32_t helpLocked;
};
// By path; the induction path's last two rows: turbocharger, supercharger.
constexpr PathLabels kPathLabels[] = {
    {0xC56C5B36, 0x4A1F18BE, 0x221D7E85}, // "CT_STEERING"
    {0xFCEEBE1A, 0x81A17BA2, 0x18C12069}, // "CT_HANDLING"
    {0x2EE2A74D, 0x473862D5, 0xC213A6DC}, // "CT_BRAKES"
    {0xCF6215D1, 0xD6C24659, 0xB6D02C60}, // "CT_RIDE_HEIGHT"
    {0x7196ACB4, 0x64FCEE3C, 0xC6A99483}, // "CT_AERODYNAMICS"
    {0x934FCFA9, 0xB65CFC31, 0xB8124038}, // "CT_NITROUS"
    {0x86945521, 0xB5DCBFA9, 0xB7D6F7B0}, // "CT_TURBO"
    {0xE3A932E0, 0xD70F7468, 0xE3F577AF}, // "CT_SUPERCHARGER"
};

// Paths below INDUCTION index the table directly, so its rows must follow the order of the Path
// enum. An unknown path gets the steering row.
const PathLabels &LabelsFor(Physics::Tunings::Path path, bool turbo)
{
    if (path == Physics::Tunings::INDUCTION)
        return kPathLabels[turbo ? 6 : 7];
    return kPathLabels[path >= 0 && path < Physics::Tunings::INDUCTION ? path : 0];
}

// A part other than the car's stock one sits in the slot.
bool NonStockPart(const FECarRecord *car, const FECustomizationRecord *record, CAR_SLOT_ID slot)
{
    // A negative index means that no part is recorded for the slot, which counts as stock.
    const int installed = record->InstalledPartIndices[slot];
    if (installed < 0)
        return false;
    // Builds a stock ride of the same car type, only to learn which part the slot has from the
    // factory.
    RideInfo stock;
    stock.Init(static_cast<CarType>(car->GetType()), CarRenderUsage_Player, 0, 0);
    stock.SetStockParts();
    const CarPart *part = stock.GetPart(slot);
    // If the car has no stock part in the slot, any installed part counts as an upgrade.
    return part == nullptr || CarPartDB.GetPartIndex(part) != installed;
}
} // namespace

// ---- the slider ----

TuningSlider::TuningSlider(Physics::Tunings::Path path, unsigned int title, unsigned int help, bool active)
    : FEToggleWidget(true), Title(title), HelpBlurb(help), bActive(active), TuningPath(path)
{
}

// Sets up two half bars that meet at the middle. The left one works on a mirrored value so that it
// fills as Current falls: with limits -1 and 1, a Current of -0.4 gives it -0.6, which is 40
// percent of the way from -1 to 0. The right one takes Current itself, which then lies below its
// range.
void TuningSlider::SetSliderValues(float min, float max, float increment, float current)
{
    Min = min;
    Max = max;
    Increment = increment;
    Current = std::clamp(current, min, max);
    const float mid = (min + max) * 0.5f;
    Negative.InitValues(min, mid, increment, mid + min - Current, -kBarLength);
    Positive.InitValues(mid, max, increment, Current, kBarLength);
}

// Uses the same mirroring as SetSliderValues; the two formulas have to stay alike.
void TuningSlider::SetBarValues()
{
    const float mid = (Min + Max) * 0.5f;
    Negative.SetValue(mid + Min - Current);
    Positive.SetValue(Current);
}

void TuningSlider::InitSliderObjects(const char *package, const char *name)
{
    char bar[64];
    FEngSNPrintf(bar, sizeof(bar), "LEFT_%s", name);
    Negative.InitObjects(package, bar);
    FEngSNPrintf(bar, sizeof(bar), "RIGHT_%s", name);
    Positive.InitObjects(package, bar);
}

void TuningSlider::SetSliderGroup(const char *package, unsigned int hash)
{
    pSliderGroup = FEngFindObject(package, hash);
}

// Moves the value one increment for a left or right press. A locked slider ignores the pad, so its
// value cannot change.
void TuningSlider::Act(const char *, unsigned int message)
{
    if (!bActive || (message != FE_MSG_PAD_LEFT && message != FE_MSG_PAD_RIGHT))
        return;
    const float before = Current;
    float value = Current + (message == FE_MSG_PAD_RIGHT ? Increment : -Increment);
    // Steps land on the increment's grid about the middle, so that ten steps come back to where
    // they started and the neutral value stays exactly neutral.
    const float mid = (Min + Max) * 0.5f;
    if (Increment > 0.0f)
    {
        const double steps = std::round((static_cast<double>(value) - mid) / Increment);
        const float snapped = static_cast<float>(mid + steps * Increment);
        // Only rounding noise is snapped away. With a step of 0.2 about 0, a stored 0.25 moves to
        // 0.45; the nearest grid value 0.4 is too far off, so 0.45 stays and the odd offset is
        // kept.
        if (std::fabs(snapped - value) < Increment * 1e-3f)
            value = snapped;
    }
    Current = std::clamp(value, Min, Max);
    SetBarValues();
    // Compared after the clamp, so a press against either end counts as no movement, though the
    // arrows still blink.
    bMovedLastUpdate = Current != before;
    BlinkArrows(message);
    Draw();
}

// Maps the range to 0 to 10 whatever the path's limits are: 0.2 between -1 and 1 reads 6.0. Equal
// limits give 0 rather than a division by zero.
float TuningSlider::DisplayValue() const
{
    return Max > Min ? 10.0f * (Current - Min) / (Max - Min) : 0.0f;
}

void TuningSlider::PlayStateScripts()
{
    if (bActive)
    {
        PlayScript(pTitle, FE_SCRIPT_UNHIGHLIGHT);
        PlayScript(pSliderGroup, FE_SCRIPT_INIT);
    }
    else
    {
        PlayScript(pTitle, FE_SCRIPT_GREY);
        PlayScript(pSliderGroup, FE_SCRIPT_GREY);
    }
}

void TuningSlider::Draw()
{
    if (pTitle != nullptr)
        FEngSetLanguageHash(pTitle, Title);
    if (pData != nullptr)
        FEPrintf(pData, "%2.1f", DisplayValue());
    PlayStateScripts();
    Negative.Draw();
    Positive.Draw();
}

void TuningSlider::SetFocus(const char *package)
{
    // A locked row becomes the current button too, so the player can reach it and read its locked
    // help; only its scripts are left alone.
    if (pTitle != nullptr)
        FEngSetCurrentButton(package, pTitle->NameHash);
    if (bActive)
        PlayStateScripts();
}

void TuningSlider::UnsetFocus()
{
    PlayStateScripts();
}

// ---- the screen ----

CustomTuningScreen::CustomTuningScreen(ScreenConstructorData *sd) : UIWidgetMenu(sd)
{
    bHasScrollBar = false;
    iMaxWidgetsOnScreen = 8;
    // The defaults give the sliders something to show when no customization record is found.
    TempTuningRecord.Default();
    TempTuningRecord.Handle = 0xFF;
    HelpScrollBar = new FEScrollBar(GetPackageName(), "Scrollbar", true, true, false);
    Setup();
}

CustomTuningScreen::~CustomTuningScreen()
{
    // The scroller goes first because it was given the scroll bar to use.
    delete HelpTextScroller;
    delete HelpScrollBar;
    // The package's objects may already be going: the widgets are only deleted.
    while (!Options.IsEmpty())
        delete Options.GetHead()->Remove();
}

// Loads the working copy, then adds the rows, then gives them values. The order matters:
// SetSlidersForType walks the sliders already in the menu and reads from the copy and
// CurrentTuningType.
void CustomTuningScreen::Setup()
{
    FEPlayerCarDB *stable = nullptr;
    FECarRecord *car = CarInUse(stable);
    // A car is found only through a stable, so stable is not null whenever car is not.
    TuningRecord = car != nullptr ? stable->GetCustomizationRecordByHandle(car->Customization) : nullptr;
    if (TuningRecord != nullptr)
    {
        TempTuningRecord = *TuningRecord;
        // A damaged save's choice reads as the first setting rather than past the three.
        const int active = TuningRecord->ActiveTuning;
        CurrentTuningType = active >= CTT_SETTING_1 && active < CTT_NUM_SETTINGS ? active : CTT_SETTING_1;
    }
    for (int path = Physics::Tunings::STEERING; path <= Physics::Tunings::NOS; ++path)
        AddTuningSlider(stable, car, static_cast<Physics::Tunings::Path>(path), false);
    // Induction is added apart from the loop because its labels depend on whether the car takes a
    // turbocharger or a supercharger.
    AddTuningSlider(stable, car, Physics::Tunings::INDUCTION, IsTurbo(car));
    SetSlidersForType();
    SetInitialOption(1);
}

// Finds the car of the first profile, by the career's current car or the quick race's selection.
// The stable may be set even when the result is null.
FECarRecord *CustomTuningScreen::CarInUse(FEPlayerCarDB *&stable)
{
    stable = nullptr;
    if (FEDatabase == nullptr)
        return nullptr;
    UserProfile *profile = FEDatabase->GetUserProfile(0);
    stable = &profile->PlayersCarStable;
    const unsigned int handle = FEDatabase->IsCareerMode()
                                    ? profile->TheCareerSettings.GetCurrentCar()
                                    : FEDatabase->GetQuickRaceSettings(kRaceType_NumTypes)->SelectedCar[0];
    return stable->GetCarRecordByHandle(handle);
}
// Decides whether a row is unlocked. Most paths need an installed upgrade level above 0, and one
// chassis upgrade opens steering, handling and ride height together. Without a car or its record
// every path is locked.
bool CustomTuningScreen::IsTuningAvailable(FEPlayerCarDB *stable, const FECarRecord *car, Physics::Tunings::Path path)
{
    const FECustomizationRecord *record =
        stable != nullptr && car != nullptr ? stable->GetCustomizationRecordByHandle(car->Customization) : nullptr;
    if (record == nullptr)
        return false;
    const int32_t *level = record->InstalledPhysics.Part;
    using Physics::Tunings;
    using namespace Physics::Upgrades;
    switch (path)
    {
        case Tunings::STEERING:
        case Tunings::HANDLING:
        case Tunings::RIDEHEIGHT:
            return level[PUT_CHASSIS] > 0;
        case Tunings::BRAKES:
            return level[PUT_BRAKES] > 0;
        case Tunings::NOS:
            return level[PUT_NOS] > 0;
        case Tunings::INDUCTION:
            return level[PUT_INDUCTION] > 0;
        case Tunings::AERODYNAMICS:
            // Aerodynamics depends on fitted parts, not on an upgrade level: a changed spoiler or
            // a changed body is enough.
            return NonStockPart(car, record, CARSLOTID_SPOILER) || NonStockPart(car, record, CARSLOTID_BODY);
        default:
            return false;
    }
}

unsigned int CustomTuningScreen::GetNameForPath(Physics::Tunings::Path path, bool turbo)
{
    return LabelsFor(path, turbo).name;
}

unsigned int CustomTuningScreen::GetHelpForPath(Physics::Tunings::Path path, bool active, bool turbo)
{
    const PathLabels &labels = LabelsFor(path, turbo);
    return active ? labels.help : labels.helpLocked;
}

bool CustomTuningScreen::IsTurbo(const FECarRecord *car)
{
    if (car == nullptr)
        return false;
    Attrib::Gen::pvehicle vehicle(car->VehicleKey);
    // Induction is raised to level 1 on this local vehicle before its type is read, so a car
    // without the upgrade still gets a label for the kind it would take. The player's record is
    // not touched.
    Physics::Upgrades::SetLevel(vehicle, Physics::Upgrades::PUT_INDUCTION, 1);
    const bool turbo = Physics::Info::InductionType(vehicle) == Physics::Info::INDUCTION_TURBO_CHARGER;
    Physics::Upgrades::Clear(vehicle);
    return turbo;
}

void CustomTuningScreen::AddTuningSlider(FEPlayerCarDB *stable, FECarRecord *car, Physics::Tunings::Path path,
                                         bool turbo)
{
    const bool active = IsTuningAvailable(stable, car, path);
    auto *slider = new TuningSlider(path, GetNameForPath(path, turbo), GetHelpForPath(path, active, turbo), active);
    const char *package = GetPackageName();
    // The row number picks the package's objects by name, so everything for this row is looked up
    // before Append hands the slider to the menu.
    const int row = static_cast<int>(iIndexToAdd);
    slider->SetDataObject(GetCurrentFEString(pDataName));
    slider->SetBacking(GetCurrentFEObject(pBackingName));
    BindStatRow(slider, iIndexToAdd);
    char name[64];
    FEngSNPrintf(name, sizeof(name), "%s%d", pSliderName, row);
    slider->InitSliderObjects(package, name);
    slider->SetSliderGroup(package, FEngHashString("%sGROUP%d", pSliderName, row));
    Append(slider);
    Present(slider);
    float w = 0.0f, h = 0.0f;
    FEngGetSize(slider->GetRightImage(), w, h);
    // A mirrored image can have a negative width; only its magnitude is wanted.
    slider->SetWidth(std::fabs(w));
}

// Reloads every slider from the working copy of the current setting. It runs at set-up and after
// each change of setting, and relies on pad steps having been written to the copy, since the
// sliders' own values are overwritten here.
void CustomTuningScreen::SetSlidersForType()
{
    DrawSettingName(static_cast<unsigned int>(CurrentTuningType));
    const Physics::Tunings &setting = TempTuningRecord.Tunings[CurrentTuningType];
    for (FEWidget *widget = First(); widget != nullptr; widget = Next(widget))
    {
        // The cast holds because this screen adds no widgets other than TuningSliders.
        auto *slider = static_cast<TuningSlider *>(widget);
        const Physics::Tunings::Path path = slider->GetPath();
        const float min = Physics::Tunings::LowerLimit(path);
        const float max = Physics::Tunings::UpperLimit(path);
        // A step is a tenth of the range, so each press moves the displayed number by 1.0 and ten
        // presses cross the whole bar.
        slider->SetSliderValues(min, max, (max - min) * 0.1f, setting.Value[path]);
        slider->Draw();
    }
}

// Steps through the settings in a ring: next after the third is the first, previous before the
// first is the third. It does nothing while the help is up, because the help text belongs to the
// focused row.
void CustomTuningScreen::ScrollTypes(eScrollDir dir)
{
    if (HelpVisible)
        return;
    const int before = CurrentTuningType;
    if (dir == eSD_NEXT)
        CurrentTuningType = CurrentTuningType >= CTT_SETTING_3 ? CTT_SETTING_1 : CurrentTuningType + 1;
    else if (dir == eSD_PREV)
        CurrentTuningType = CurrentTuningType <= CTT_SETTING_1 ? CTT_SETTING_3 : CurrentTuningType - 1;
    if (CurrentTuningType == before)
        return;
    SetSlidersForType();
    // The redraw greys every row the car cannot tune, the focused one too: it is lit again.
    if (TuningSlider *slider = CurrentSlider())
        slider->SetFocus(GetPackageName());
}

void CustomTuningScreen::DrawSettingName(unsigned int type)
{
    // The parameter is unsigned, so a negative setting would wrap to a large number and fail this
    // test as well.
    if (type < CTT_NUM_SETTINGS)
        FEngSetLanguageHash(GetPackageName(), kSettingName, kSettingLabels[type]);
}

void CustomTuningScreen::ShowHelpBlurb()
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(kShowHelp, GetPackageName(), nullptr);
    TuningSlider *slider = CurrentSlider();
    if (slider != nullptr)
        slider->UnsetFocus();
    // The scroller is made when the help opens and deleted when it closes. The first help line
    // supplies the wrapping width and the font for all lines; without that line they are 0 and
    // null.
    if (HelpTextScroller == nullptr)
    {
        FEString *line = FEngFindString(GetPackageName(), kHelpFirstLine);
        HelpTextScroller = new CTextScroller();
        HelpTextScroller->Initialise(this, line != nullptr ? static_cast<int>(line->MaxWidth) : 0, kHelpLines,
                                     kHelpLineName,
                                     line != nullptr ? FindFont(static_cast<unsigned int>(line->Handle)) : nullptr);
        HelpTextScroller->UseScrollBar(HelpScrollBar);
    }
    if (slider != nullptr)
        HelpTextScroller->SetTextHash(slider->GetHelpBlurb());
    // From here on the flag blocks slider moves, setting changes and accepting until HideHelpBlurb
    // clears it.
    HelpVisible = true;
}

void CustomTuningScreen::HideHelpBlurb()
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(kHideHelp, GetPackageName(), nullptr);
    // Gives the row back the focus that ShowHelpBlurb took from it.
    if (TuningSlider *slider = CurrentSlider())
        slider->SetFocus(GetPackageName());
    delete HelpTextScroller;
    // The null makes the next opening build a new scroller and keeps the destructor from deleting
    // this one twice.
    HelpTextScroller = nullptr;
    HelpVisible = false;
}

void CustomTuningScreen::StoreSettings()
{
    // Without the car's record there is nothing to store, nor a setting to tune the car with.
    if (TuningRecord == nullptr)
        return;
    // All three settings are written, since the player may have edited several before accepting.
    // Only the tunings and the active choice are copied; the record's other fields stay as they
    // are.
    for (int type = CTT_SETTING_1; type < CTT_NUM_SETTINGS; ++type)
        TuningRecord->Tunings[type] = TempTuningRecord.Tunings[type];
    TuningRecord->ActiveTuning = static_cast<eCustomTuningType>(CurrentTuningType);
    // The event is given the setting inside the car's record, not the working copy, which goes
    // away with this screen.
    new ETuneVehicle(0, &TuningRecord->Tunings[CurrentTuningType]);
}

// Tells whether leaving would lose anything; merely choosing another setting counts as a change.
// Without a record nothing could be stored, so the answer is true and Back leaves without asking.
bool CustomTuningScreen::SettingsDidNotChange() const
{
    if (TuningRecord == nullptr)
        return true;
    if (TuningRecord->ActiveTuning != CurrentTuningType)
        return false;
    // The values are compared exactly. This works because TuningSlider::Act snaps to its grid, so
    // stepping away and back restores the same number instead of one off by a rounding error.
    for (int type = CTT_SETTING_1; type < CTT_NUM_SETTINGS; ++type)
        for (int path = 0; path < Physics::Tunings::MAX_TUNINGS; ++path)
            if (TuningRecord->Tunings[type].Value[path] != TempTuningRecord.Tunings[type].Value[path])
                return false;
    return true;
}

void CustomTuningScreen::Leave()
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(kMsgLeaveScreen, GetPackageName(), nullptr);
}

void CustomTuningScreen::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    const bool pad = msg == FE_MSG_PAD_UP || msg == FE_MSG_PAD_DOWN || msg == FE_MSG_PAD_LEFT || msg == FE_MSG_PAD_RIGHT;
    // The scroller sees the message before the switch below, where Back or the help button may
    // delete it.
    if (HelpVisible && HelpTextScroller != nullptr)
        HelpTextScroller->HandleNotificationMessage(msg);
    // The help keeps the pad's directions to itself.
    if (!HelpVisible || !pad)
        UIWidgetMenu::NotificationMessage(msg, object, param1, param2);

    switch (msg)
    {
        case FE_MSG_INIT_COMPLETE:
            // Unfocusing each row plays its normal or grey script, so locked rows look locked from
            // the start.
            for (FEWidget *widget = First(); widget != nullptr; widget = Next(widget))
                widget->UnsetFocus();
            break;
        case kMsgPadLTrigger:
            ScrollTypes(eSD_PREV);
            break;
        case kMsgPadRTrigger:
            ScrollTypes(eSD_NEXT);
            break;
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            // The base menu has already moved the slider by now, so its current value goes into
            // the working copy. On a locked row this writes back the value it was showing.
            if (!HelpVisible)
                if (TuningSlider *slider = CurrentSlider())
                    TempTuningRecord.Tunings[CurrentTuningType].Value[slider->GetPath()] = slider->GetCurrent();
            break;
        case kMsgPadButton5:
            if (HelpVisible)
                HideHelpBlurb();
            else
                ShowHelpBlurb();
            break;
        case FE_MSG_PAD_BACK:
            // Back undoes one layer at a time: it closes the help if that is up, leaves if nothing
            // changed, and otherwise asks whether to discard the changes.
            if (HelpVisible)
                HideHelpBlurb();
            else if (SettingsDidNotChange())
                Leave();
            else
                DialogInterface::ShowTwoButtons(GetPackageName(), kDialogPackage, dialog_alert, kCaptionYes, kCaptionNo,
                                                kDialogYes, dialog_message_no, dialog_message_no, first_dialog_button2,
                                                kConfirmDiscard);
            break;
        case kDialogYes:
            // Leaves without StoreSettings, so the edits vanish with the working copy.
            Leave();
            break;
        case FE_MSG_PAD_START:
            // Tested before ExitWithStart is set; otherwise a Start press under the help would
            // make a later exit by Back unpause the game.
            if (HelpVisible)
                break;
            ExitWithStart = true;
            [[fallthrough]];
        case FE_MSG_PAD_ACCEPT:
            if (HelpVisible)
                break;
            StoreSettings();
            Leave();
            break;
        case FE_MSG_EXIT_COMPLETE:
            // Start goes straight back to the game. Accept and Back return to the pause menu,
            // passing on this package's controllers, or 0xFF when there is no package.
            if (ExitWithStart)
                new EUnPause();
            else if (cFEng *feng = cFEng::Get())
                feng->QueuePackageSwitch(kPauseMainPackage, 0, GetPackage() != nullptr ? GetPackage()->Controllers : 0xFF,
                                         false);
            break;
        default:
            break;
    }
}
