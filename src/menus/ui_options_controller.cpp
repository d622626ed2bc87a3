/*
 * Runs the page where a player picks a button layout and vibration while a streamed picture of the
 * matching pad shows what each button does. Rows write straight into the edited player's settings,
 * and the old values are kept aside so that a change can be detected or undone. The picture
 * follows the connected device: each tick compares the texture wanted with the one requested, and
 * on a difference drops the old one, hides the group and streams again. The load callback then
 * labels the buttons and shows the group. Leaving takes two messages: one asks the package to go,
 * and its exit-complete message marks the options dirty and switches screens.
 */
#include "menus/options_widgets.h"
#include "menus/ui_options.h"

#include "events/event_catalogue.h"
#include "input/io_module.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "profile/player_settings.h"
#include "render/texture.h"
#include "sim/sim.h"
#include "ui/dialog_interface.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"

namespace
{
constexpr uint32_t kMsgPadLTrigger = 0x5073EF13; // "PAD_LTRIGGER"
constexpr uint32_t kMsgPadRTrigger = 0xD9FEEC59; // "PAD_RTRIGGER"
constexpr uint32_t kCaptionYes = 0x70E01038;
constexpr uint32_t kCaptionNo = 0x417B25E4;
constexpr uint32_t kConfirmDiscard = 0xE9CB802F;
constexpr uint32_t kConfirmSwitchPlayer = 0xBA463431;
constexpr uint32_t kSplitScreenCue = 0x7DB7B6D7;
constexpr uint32_t kOutsideCareerCue = 0xDE511657;
constexpr uint32_t kPlayerLabelString = 0x53BF826D;
constexpr uint32_t kPlayerLabels[2] = {0x7B070984, 0x7B070985};
constexpr uint32_t kSteerImage = 0x4592229C;
constexpr uint32_t kAnalogSteerTexture = 0x00148E38;
constexpr uint32_t kDigitalSteerTexture = 0x0B30961B;
constexpr uint32_t kHidden[3] = {0x0F274B86, 0x673D77BC, 0x351AE442};
constexpr uint32_t kFaceImages[3] = {0x81B57400, 0x81B57401, 0x81B57402};
constexpr float kBackingOffsetX = -295.0f;

// The screen a streamed picture was asked for; a load that completes after the screen went
// finds nothing to call.
UIOptionsController *sLive = nullptr;

// Any stored value other than 1 reads as player 0, so the result can index the two-entry label
// table.
int EditedPlayer()
{
    return GetPlayerToEditForOptions() == 1 ? 1 : 0;
}

// The port of the edited player's controller; the player's index when no port is assigned.
int EditedPort()
{
    // Without a database the port reads as -1, which takes the same fallback as an unassigned
    // port: player 1 then gets port 1.
    const int port = FEDatabase != nullptr ? FEDatabase->GetPlayersJoystickPort(EditedPlayer()) : -1;
    return port >= 0 ? port : EditedPlayer();
}

void PictureLoadedCallback(void *screen)
{
    // The pointer is compared before it is cast or used, because by now it may belong to a screen
    // that has been destroyed.
    if (screen != nullptr && screen == sLive)
        static_cast<UIOptionsController *>(screen)->PictureLoaded();
}

void SetShown(const char *package, uint32_t hash, bool shown)
{
    FEObject *object = FEngFindObject(package, hash);
    if (object == nullptr)
        return;
    if (shown)
        FEngSetVisible(object);
    else
        FEngSetInvisible(object);
}

// Only asks the package to leave; the switch to the next screen waits for FE_MSG_EXIT_COMPLETE in
// NotificationMessage.
void Leave(const char *package)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(FE_MSG_LEAVE_SCREEN, package, nullptr);
}
} // namespace

UIOptionsController::UIOptionsController(ScreenConstructorData *sd)
    : UIWidgetMenu(sd), mCalledFromPauseMenu(sd != nullptr && sd->Arg != 0)
{
    // Must be set before Setup, which ends by requesting the picture: PictureLoadedCallback
    // ignores any screen that is not the live one.
    sLive = this;
    if (Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN)
    {
        if (cFEng *feng = cFEng::Get())
            feng->QueuePackageMessage(kSplitScreenCue, GetPackageName(), nullptr);
        SetPlayerLabel();
    }
    // Taken before the wheel values are forced below, so that RestoreOriginals brings back what
    // the player had and not the forced layout.
    RecordOriginals();
    CalcControllerTextureToLoad();
    if (isWheelConfig)
        if (PlayerSettings *p = OptionsPlayer())
        {
            p->Config = 0;
            p->DriveWithAnalog = true;
        }
    Setup();
}

UIOptionsController::~UIOptionsController()
{
    // The texture goes first, while WhichControllerTexture, whose address was given to the loader,
    // still exists. The rows are owned by this screen and are unlinked one by one before being
    // deleted.
    ClearLoadedControllerTexture();
    if (sLive == this)
        sLive = nullptr;
    while (!Options.IsEmpty())
        delete Options.GetHead()->Remove();
}

void UIOptionsController::RecordOriginals()
{
    if (const PlayerSettings *p = OptionsPlayer())
    {
        oldConfig = p->Config;
        oldVibration = p->Rumble;
        oldDriveWithAnalog = p->DriveWithAnalog;
    }
}

void UIOptionsController::SetPlayerLabel()
{
    FEngSetLanguageHash(GetPackageName(), kPlayerLabelString, kPlayerLabels[EditedPlayer()]);
}

void UIOptionsController::Setup()
{
    if (FEDatabase == nullptr || !FEDatabase->IsCareerMode())
        if (cFEng *feng = cFEng::Get())
            feng->QueuePackageMessage(kOutsideCareerCue, GetPackageName(), nullptr);
    // The layout row is added first and the vibration row second. Only the x of the backing offset
    // is replaced; each row keeps its own y.
    for (FEToggleWidget *row : {static_cast<FEToggleWidget *>(new COConfig()), static_cast<FEToggleWidget *>(new COVibration())})
    {
        row->SetBackingOffset(bVector2(kBackingOffsetX, row->GetBackingOffset().y));
        AddToggleOption(row);
    }
    SetPlayerLabel();
    SetInitialOption(1);
    // The group stays hidden until PictureLoaded, so the labels are not seen over a picture that
    // has not arrived.
    SetShown(GetPackageName(), kPictureGroup, false);
    PrepToShowControllerConfig();
}

// Besides returning the texture it rewrites isWheelConfig, so callers that test the flag must call
// this first. A wheel wins over the player's analog setting, and with no player settings the
// analog picture is chosen.
unsigned int UIOptionsController::CalcControllerTextureToLoad()
{
    isWheelConfig = 0;
    if (IsJoystickTypeWheel(static_cast<JoystickPort>(EditedPort())))
    {
        isWheelConfig = 1;
        return kWheelTexture;
    }
    const PlayerSettings *p = OptionsPlayer();
    return p == nullptr || p->DriveWithAnalog ? kAnalogTexture : kDigitalTexture;
}

void UIOptionsController::StreamPicture(unsigned int texture)
{
    // The loader is given the address of this member, not of the parameter, so the value has to
    // outlive the call and be in place before the request.
    WhichControllerTexture = texture;
    bTextureLoaded = false;
    if (FEImage *image = FEngFindImage(GetPackageName(), kPicture))
        FEngSetTextureHash(image, texture);
    eLoadStreamingTexture(&WhichControllerTexture, 1, PictureLoadedCallback, this, 0);
}

void UIOptionsController::PrepToShowControllerConfig()
{
    const unsigned int texture = CalcControllerTextureToLoad();
    if (isWheelConfig)
    {
        // A wheel has a single layout here: configuration 0 with analog steering. The refresh
        // message queued below makes the rows and labels follow the forced values.
        if (PlayerSettings *p = OptionsPlayer())
        {
            p->Config = 0;
            p->DriveWithAnalog = true;
        }
        if (cFEng *feng = cFEng::Get())
            feng->QueueGameMessage(FE_MSG_WIDGETS_REFRESH, GetPackageName(), 0xFF);
    }
    SetShown(GetPackageName(), kPictureGroup, false);
    StreamPicture(texture);
}

// Called through PictureLoadedCallback when the requested texture is in. The labels are set before
// the group appears, and set again afterwards so that the visibility of the single buttons is
// decided after that of the group.
void UIOptionsController::PictureLoaded()
{
    bTextureLoaded = true;
    SetupControllerConfig();
    SetShown(GetPackageName(), kPictureGroup, true);
    SetupControllerConfig();
}

void UIOptionsController::ClearLoadedControllerTexture()
{
    // Zero means that no picture is held, so a second call, or one before the first request,
    // unloads nothing.
    if (WhichControllerTexture != 0)
        eUnloadStreamingTexture(&WhichControllerTexture, 1);
    WhichControllerTexture = 0;
    bTextureLoaded = false;
}

// Runs on each tick and at the start of SetupControllerConfig. If the pad is swapped for a wheel,
// the wanted texture becomes kWheelTexture while the analog one is still recorded, so the old one
// is released and the new one requested. When both match it returns at once, which also keeps the
// refresh queued for a wheel from starting another load.
void UIOptionsController::DetectControllers()
{
    if (CalcControllerTextureToLoad() == WhichControllerTexture)
        return;
    ClearLoadedControllerTexture();
    PrepToShowControllerConfig();
}

void UIOptionsController::SetupControllerConfig()
{
    DetectControllers();
    const PlayerSettings *p = OptionsPlayer();
    if (p == nullptr)
        return;
    const char *package = GetPackageName();
    // Object names count from 1 but the lookup counts from 0: k = 1 fills "CButton_1" and
    // "BUTTON_1" from index 0, and k = 17 uses index 16. A hash of 0 means the layout has nothing
    // for that button, so its label and marker are both hidden; otherwise both are shown again,
    // since an earlier layout may have hidden them.
    for (int k = 1; k <= kNumButtons; ++k)
    {
        char name[32];
        FEngSNPrintf(name, sizeof(name), "CButton_%d", k);
        FEString *label = FEngFindString(package, FEHashUpper(name));
        FEngSNPrintf(name, sizeof(name), "BUTTON_%d", k);
        FEObject *button = FEngFindObject(package, FEHashUpper(name));
        const unsigned int hash = FindButtonNameHashForFEString(p->Config, k - 1, EditedPlayer());
        if (hash != 0)
        {
            if (label != nullptr)
            {
                FEngSetVisible(label);
                FEngSetLanguageHash(label, hash);
            }
            if (button != nullptr)
                FEngSetVisible(button);
        }
        else
        {
            if (label != nullptr)
                FEngSetInvisible(label);
            if (button != nullptr)
                FEngSetInvisible(button);
        }
    }
    if (FEImage *steer = FEngFindImage(package, kSteerImage))
    {
        if (p->DriveWithAnalog)
            FEngSetTextureHash(steer, kAnalogSteerTexture);
        else
            FEngSetButtonTexture(steer, kDigitalSteerTexture);
    }
    for (uint32_t hash : kHidden)
        SetShown(package, hash, false);
    const uint32_t faces[3] = {0x02959349, 0x6851AAF5, FEHashUpper("start")};
    for (int i = 0; i < 3; ++i)
        if (FEImage *image = FEngFindImage(package, kFaceImages[i]))
            FEngSetTextureHash(image, faces[i]);
}

// With no player settings nothing can have changed, so this returns true and leaving asks no
// question.
bool UIOptionsController::OptionsDidNotChange() const
{
    const PlayerSettings *p = OptionsPlayer();
    return p == nullptr ||
           (p->Config == oldConfig && p->Rumble == oldVibration && p->DriveWithAnalog == oldDriveWithAnalog);
}

// Writes to the player being edited now, so it has to run before TogglePlayer moves on to the
// other one.
void UIOptionsController::RestoreOriginals()
{
    if (PlayerSettings *p = OptionsPlayer())
    {
        p->Config = oldConfig;
        p->Rumble = oldVibration;
        p->DriveWithAnalog = oldDriveWithAnalog;
    }
}

void UIOptionsController::TogglePlayer()
{
    // The player is switched first because the copies, label, rows and button names that follow
    // are all read for the edited player. RecordOriginals replaces the previous player's copies,
    // which can no longer be restored after this.
    SetPlayerToEditForOptions(EditedPlayer() == 0 ? 1 : 0);
    RecordOriginals();
    SetPlayerLabel();
    RefreshWidgets();
    SetupControllerConfig();
}

void UIOptionsController::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The pad that moves a row becomes the edited player's pad. This comes before the base class
    // handles the message, so the row already works with the new port.
    if ((msg == FE_MSG_PAD_LEFT || msg == FE_MSG_PAD_RIGHT) && FEDatabase != nullptr)
        FEDatabase->SetPlayersJoystickPort(EditedPlayer(), FEngMapJoyParamToJoyport(param1));
    UIWidgetMenu::NotificationMessage(msg, object, param1, param2);
    // Computed after the base class has handled the message, so that a change made by this very
    // message counts.
    const bool unchanged = OptionsDidNotChange();
    switch (msg)
    {
        case FE_MSG_PAD_BACK:
            if (unchanged)
                Leave(GetPackageName());
            else
                DialogInterface::ShowTwoButtons(GetPackageName(), "", dialog_alert, kCaptionYes, kCaptionNo,
                                                kOptionsDiscardYes, dialog_message_no, dialog_message_no,
                                                first_dialog_button2, kConfirmDiscard);
            return;
        case kOptionsDiscardYes:
            // Restoring before leaving also means that the later exit-complete message finds the
            // settings unchanged and does not mark the options dirty on their account.
            RestoreOriginals();
            Leave(GetPackageName());
            return;
        case kMsgPadLTrigger:
        case kMsgPadRTrigger:
            if (unchanged)
            {
                // With nothing to ask, the screen sends itself the message that the dialog's yes
                // button would send, so both ways end in the same case below.
                if (cFEng *feng = cFEng::Get())
                    feng->QueueGameMessage(kOptionsSwitchPlayerKeep, GetPackageName(), 0xFF);
            }
            else
                DialogInterface::ShowTwoButtons(GetPackageName(), mCalledFromPauseMenu ? "InGameDialog.fng" : "Dialog.fng",
                                                dialog_alert, kCaptionYes, kCaptionNo, kOptionsSwitchPlayerKeep,
                                                kOptionsSwitchPlayerDiscard, dialog_message_no, first_dialog_button2,
                                                kConfirmSwitchPlayer, {FEFormatArg::Int(EditedPlayer() + 1)});
            return;
        case kOptionsSwitchPlayerKeep:
            // The flag is only ever raised here: dirty stays dirty when this player changed
            // nothing, and a clean flag turns dirty if he did. It must be set before TogglePlayer,
            // which takes new copies.
            if (FEDatabase != nullptr)
                FEDatabase->SetOptionsDirty(FEDatabase->IsOptionsDirty() || !unchanged);
            TogglePlayer();
            return;
        case kOptionsSwitchPlayerDiscard:
            RestoreOriginals();
            TogglePlayer();
            return;
        case FE_MSG_WIDGETS_REFRESH:
            SetupControllerConfig();
            return;
        case FE_MSG_TICK:
            DetectControllers();
            return;
        case FE_MSG_PAD_START:
            if (mCalledFromPauseMenu)
                new EUnPause();
            return;
        case FE_MSG_EXIT_COMPLETE:
            if (FEDatabase != nullptr)
                FEDatabase->SetOptionsDirty(FEDatabase->IsOptionsDirty() || !unchanged);
            // The pause menu is reopened with argument 1 and the main menu with 0. The controller
            // mask is carried over from this package, or is 0xFF when there is no package.
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageSwitch(mCalledFromPauseMenu ? "Pause_Main.fng" : "MainMenu_Sub.fng",
                                         mCalledFromPauseMenu ? 1 : 0, GetPackage() ? GetPackage()->Controllers : 0xFF,
                                         false);
            return;
        default:
            return;
    }
}
