/*
 * Draws the strike boxes, stamp and release status of one career car, and turns dialog answers
 * into changes to its impound record. SetSelectedCar stores the two working records that the other
 * methods rely on, then calls RefreshHeader to redraw from them. The stamp texture arrives
 * separately: LoadImpoundTexture requests it, and either TextureLoadedCallback or a later refresh
 * shows it. The Maybe methods only open dialogs; the record changes when the chosen button's
 * message comes back to NotificationMessage. Flags holds one pending animation, which is reset
 * once it has been played.
 */
#include "menus/qr_car_select_busted_manager.h"

#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "render/texture.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_script.h"
#include "ui/dialog_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"

int CheatImpounded = 0;
int CheatBustedCount = 0;
// Read only together with CheatImpounded or CheatBustedCount; set alone it changes nothing.
int CheatMaxBusted = 0;
int CheatReleasable = 0;
int CheatCanAddImpoundBox = 0;
int CheatReleaseFromImpoundMarker = 0;

namespace
{
constexpr uint32_t kStampImage2 = 0x5B8F2A45;
constexpr uint32_t kStampGroup = 0x64F3A49C;
constexpr uint32_t kPanel = 0x75721326;
constexpr uint32_t kFourthBox = 0x5BC78037;
constexpr uint32_t kFifthBox = 0x48095518;
constexpr uint32_t kCaptionOk = 0x417B2601;
constexpr uint32_t kCaptionCancel = 0x1A294DAD;
constexpr uint32_t kNothing = 0x5EE58948;
constexpr uint32_t kCancelled = 0xB4EDEB6D;
constexpr int kStreamPool = 0;
constexpr int kMostReleaseSteps = 256;

// The manager whose stamp is streaming in; one car select at a time.
QRCarSelectBustedManager *gLoadingManager = nullptr;

// Null until the database exists, so callers have to test the result.
UserProfile *Profile()
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0) : nullptr;
}

// Points into the user profile and is not owned by the caller; null when there is no profile.
CareerSettings *Career()
{
    UserProfile *profile = Profile();
    return profile != nullptr ? &profile->TheCareerSettings : nullptr;
}

// The switch counts as a marker wherever this is asked: in the status text, the release dialogs
// and the game-over check.
bool OwnsReleaseMarker()
{
    return CheatReleaseFromImpoundMarker != 0 ||
           TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0) > 0;
}

void Script(const char *package, uint32_t object, uint32_t script)
{
    FEngSetScript(package, object, script, true);
}

void SetImage(const char *package, uint32_t object, uint32_t texture)
{
    if (FEImage *image = FEngFindImage(package, object))
        FEngSetTextureHash(image, texture);
}
} // namespace

QRCarSelectBustedManager::QRCarSelectBustedManager(const char *parentPkg, int flags) : Flags(flags), ParentPkg(parentPkg)
{
}

// The pointer is cleared so that a load finishing after this finds no manager instead of a
// destroyed one. A nonzero hash means that a load was requested, not that it has finished, so the
// unload covers both states.
QRCarSelectBustedManager::~QRCarSelectBustedManager()
{
    if (gLoadingManager == this)
        gLoadingManager = nullptr;
    if (ImpoundStampHash != 0)
        eUnloadStreamingTexture(&ImpoundStampHash, 1);
}

bool QRCarSelectBustedManager::IsImpoundInfoVisible()
{
    return FEDatabase != nullptr && FEDatabase->IsCareerMode() && !FEDatabase->IsCarLotMode();
}

uint32_t QRCarSelectBustedManager::StampTextureFor(int language)
{
    // Indexed directly by language: 2 gives 0xCE1849E1, while -1 or 14 falls outside the table and
    // gives entry 0.
    static constexpr uint32_t kStamps[14] = {0xCE18427D, 0xCE184740, 0xCE1849E1, 0xCE185441, 0xCE187E47,
                                             0xCE183F30, 0xCE187F32, 0xCE183C96, 0xCE185C2F, 0xCE183937,
                                             0xCE18561E, 0xCE188180, 0xCE18716E, 0xCE184620};
    return language >= 0 && language < 14 ? kStamps[language] : kStamps[0];
}

// Any count other than 4 or 5 gets layout 1, so an unexpected value still yields a valid position.
int QRCarSelectBustedManager::LayoutFor(int maxBusted)
{
    if (maxBusted == 4)
        return 2;
    return maxBusted == 5 ? 3 : 1;
}

bool QRCarSelectBustedManager::ShowImpoundedTexture() const
{
    return WorkingCareerRecord != nullptr && WorkingCareerRecord->TheImpoundData.IsImpounded();
}

void QRCarSelectBustedManager::LoadImpoundTexture()
{
    if (!IsImpoundInfoVisible())
        return;
    // The hash is kept in the member because the loader is given its address and the destructor
    // needs it for the unload.
    ImpoundStampHash = StampTextureFor(GetCurrentLanguage());
    // Set before the load starts, because the callback receives only an int and finds its manager
    // through this pointer.
    gLoadingManager = this;
    eLoadStreamingTexture(&ImpoundStampHash, 1, &TextureLoadedCallbackAccessor, 0, kStreamPool);
}

void QRCarSelectBustedManager::TextureLoadedCallbackAccessor(int)
{
    if (gLoadingManager != nullptr)
        gLoadingManager->TextureLoadedCallback();
}

// The first image is addressed by the same number as entry 0 of the stamp table, but here it names
// the object, so it stays the same in every language and only the texture changes. Both images get
// their texture before the script runs.
void QRCarSelectBustedManager::SetStamp(uint32_t script)
{
    SetImage(ParentPkg, 0xCE18427D, ImpoundStampHash);
    SetImage(ParentPkg, kStampImage2, ImpoundStampHash);
    Script(ParentPkg, kStamp, script);
}

void QRCarSelectBustedManager::TextureLoadedCallback()
{
    if (!IsImpoundInfoVisible())
        return;
    // The selection may have changed while the texture was loading, so the state is read again
    // here rather than remembered from the request.
    if (!ShowImpoundedTexture())
    {
        Script(ParentPkg, kStamp, FE_SCRIPT_HIDE);
        return;
    }
    if (Flags == BUSTED_ANIM_SHOW_IMPOUNDED)
    {
        SetStamp(kScriptAnimate);
        // Resetting the flag makes the stamp animation play once; a later callback shows the stamp
        // with the normal script.
        Flags = BUSTED_ANIM_NOTHING;
    }
    else
        SetStamp(FE_SCRIPT_NORMAL);
}

// A null car, or a missing profile, leaves no career record, and RefreshHeader then returns
// without touching the panel. The car pointer is stored, not copied, so the record must outlive
// its selection.
void QRCarSelectBustedManager::SetSelectedCar(FECarRecord *car)
{
    if (!IsImpoundInfoVisible())
        return;
    WorkingCarRecord = car;
    UserProfile *profile = Profile();
    WorkingCareerRecord = car != nullptr && profile != nullptr
                              ? profile->PlayersCarStable.GetCareerRecordByHandle(car->CareerHandle)
                              : nullptr;
    if (FECareerRecord *career = WorkingCareerRecord)
    {
        FEImpoundData &impound = career->TheImpoundData;
        // CheatImpounded takes precedence over CheatBustedCount. It writes the same number to both
        // counters, so the car stands at its full strikes before it is impounded. The mask keeps
        // the low byte: 0x103 would be stored as 3.
        if (CheatImpounded != 0)
        {
            impound.TimesBusted = static_cast<int8_t>(CheatMaxBusted & 0xFF);
            impound.MaxBusted = static_cast<uint8_t>(CheatMaxBusted & 0xFF);
            impound.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
            Flags = BUSTED_ANIM_SHOW_IMPOUNDED;
        }
        else if (CheatBustedCount != 0)
        {
            impound.TimesBusted = static_cast<int8_t>(CheatBustedCount & 0xFF);
            impound.MaxBusted = static_cast<uint8_t>(CheatMaxBusted & 0xFF);
            Flags = BUSTED_ANIM_SHOW_STRIKE;
        }
        // Bounded: a hold that never reports its release ends the loop all the same.
        if (CheatReleasable != 0 && impound.IsImpounded())
            for (int step = 0; step < kMostReleaseSteps && !impound.NotifyWin(); ++step)
            {
            }
    }
    // Comes last so that the panel shows the record as the switches above left it.
    RefreshHeader();
}

void QRCarSelectBustedManager::RefreshHeader()
{
    if (!IsImpoundInfoVisible() || WorkingCareerRecord == nullptr)
        return;
    const char *package = ParentPkg;
    const FEImpoundData &impound = WorkingCareerRecord->TheImpoundData;
    const CareerSettings *career = Career();
    if (impound.IsImpounded())
    {
        // The stamp is drawn here only if its texture is already present; otherwise the load
        // callback draws it when it arrives.
        if (ImpoundStampHash != 0 && GetTextureInfo(ImpoundStampHash, 0, 0) != nullptr)
        {
            SetStamp(FE_SCRIPT_NORMAL);
            Script(package, kStampGroup, FEHashUpper("APPEAR"));
        }
        const unsigned int cost = WorkingCarRecord != nullptr ? WorkingCarRecord->GetReleaseFromImpoundCost() : 0;
        // The default text serves an impounded car that cannot be released now, and also a car
        // that is not impounded. Paying is tested before the marker: with a cost of 500 and
        // exactly 500 in cash a releasable car gets the first text, even if a marker is owned too.
        uint32_t status = 0x2B65A216;
        if (impound.IsReleasable() && career != nullptr && career->GetCash() >= cost)
            status = 0x281DEE8A;
        else if (OwnsReleaseMarker())
            status = 0xF9C73CC2;
        FEngSetLanguageHash(package, kStatus, status);
    }
    else
    {
        FEngSetLanguageHash(package, kStatus, 0x2B65A216);
        Script(package, kStampGroup, FE_SCRIPT_HIDE);
    }
    if (FEObject *panel = FEngFindObject(package, kPanel))
        FEngSetVisible(panel);
    // With MaxBusted 4 the layout is 2, so the object POS2 gets the position scripts, the fourth
    // box is shown and the fifth is hidden.
    const int layout = LayoutFor(impound.MaxBusted);
    Script(package, kFourthBox, impound.MaxBusted >= 4 ? FE_SCRIPT_SHOW : FE_SCRIPT_HIDE);
    Script(package, kFifthBox, impound.MaxBusted >= 5 ? FE_SCRIPT_SHOW : FE_SCRIPT_HIDE);
    const uint32_t position = FEngHashString("POS%d", layout);
    Script(package, position, 0xF9A5CE86);
    Script(package, position, 0xEBF0016E);
    // Runs before the loop below, which recognises the animation by its script and leaves it
    // alone. With TimesBusted 2 it plays on IMPOUND_STATE_2, the latest strike. Clearing the flag
    // keeps the next refresh from playing it again.
    if (Flags == BUSTED_ANIM_SHOW_STRIKE)
    {
        Script(package, FEngHashString("IMPOUND_STATE_%d", impound.TimesBusted), kScriptAnimate);
        Flags = BUSTED_ANIM_NOTHING;
    }
    // Boxes count from 1. With two strikes out of three, boxes 1 and 2 are shown and box 3 is
    // hidden; a box missing from the package is skipped.
    for (int i = 1; i <= impound.MaxBusted; ++i)
    {
        FEObject *box = FEngFindObject(package, FEngHashString("IMPOUND_STATE_%d", i));
        if (box == nullptr)
            continue;
        if (i > impound.TimesBusted)
            FEngSetScript(box, FE_SCRIPT_HIDE, true);
        else if (box->pCurrentScript == nullptr || box->pCurrentScript->ID != kScriptAnimate)
            FEngSetScript(box, FE_SCRIPT_SHOW, true);
    }
}

// Both conditions must hold: no available career car and no release marker. Without a profile no
// car counts as left, so the marker alone decides.
bool QRCarSelectBustedManager::CalcGameOver() const
{
    UserProfile *profile = Profile();
    const bool carLeft = profile != nullptr && profile->PlayersCarStable.GetNumAvailableCareerCars() > 0;
    return !carLeft && !OwnsReleaseMarker();
}

// Opens one of four dialogs and changes nothing itself. Paying needs a releasable car and enough
// cash, whereas the marker is offered in either case. The kNothing answers match no case in
// NotificationMessage, so they leave the record as it is.
void QRCarSelectBustedManager::MaybeReleaseCar()
{
    if (!IsImpoundInfoVisible() || WorkingCareerRecord == nullptr || WorkingCarRecord == nullptr)
        return;
    const int cost = static_cast<int>(WorkingCarRecord->GetReleaseFromImpoundCost());
    const CareerSettings *career = Career();
    const bool affordable = career != nullptr && static_cast<int>(career->GetCash()) >= cost;
    const bool markers = OwnsReleaseMarker();
    char costText[16];
    FEngSNPrintf(costText, sizeof(costText), "%$d", cost);
    const DialogInterface::Args args = {FEFormatArg::String(costText)};
    if (WorkingCareerRecord->TheImpoundData.IsReleasable() && affordable)
    {
        // With both ways open the player chooses between marker, payment and cancel, and the
        // second button is the one selected at first.
        if (markers)
            DialogInterface::ShowThreeButtons(ParentPkg, "", dialog_confirmation, 0xF9C73CC2, 0x4EB9591F,
                                              kCaptionCancel, kMsgUseMarker, kMsgPay, kNothing, kNothing,
                                              first_dialog_button2, 0xB715AE8F, args);
        else
            DialogInterface::ShowTwoButtons(ParentPkg, "", dialog_confirmation, kCaptionOk, kCaptionCancel, kMsgPay,
                                            kNothing, kNothing, first_dialog_button1, 0xCAD5722E, args);
        return;
    }
    // Paying is not possible at this point, so the choice is the marker or a plain alert.
    if (markers)
        DialogInterface::ShowTwoButtons(ParentPkg, "", dialog_confirmation, kCaptionOk, kCaptionCancel, kMsgUseMarker,
                                        kNothing, kNothing, first_dialog_button1, 0xED4DD591);
    else
        DialogInterface::ShowOneButton(ParentPkg, "", dialog_alert, kCaptionOk, kNothing, 0xE96FA0C5);
}

void QRCarSelectBustedManager::MaybeAddImpoundBox()
{
    if (!IsImpoundInfoVisible() || WorkingCareerRecord == nullptr)
        return;
    const FEImpoundData &impound = WorkingCareerRecord->TheImpoundData;
    const bool marker = TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0) > 0;
    // The switch bypasses both the marker and the CanAddMaxBusted test. When the offer is not
    // made, a record already at the maximum gets an information dialog, and one below it gets no
    // dialog at all.
    if ((impound.CanAddMaxBusted() && marker) || CheatCanAddImpoundBox != 0)
        DialogInterface::ShowTwoButtons(ParentPkg, "", dialog_confirmation, kCaptionOk, kCaptionCancel, kMsgAddBox,
                                        kCancelled, kCancelled, first_dialog_button1, 0x0CEBDA20);
    else if (impound.MaxBusted >= FEImpoundData::kMaximumMaximumTimesBusted)
        DialogInterface::ShowOneButton(ParentPkg, "", dialog_info, kCaptionOk, kNothing, 0xBCAE8539);
}

// Receives the messages the dialogs above send for their buttons. The working records are tested
// again because an answer comes in a later call than the one that opened the dialog.
void QRCarSelectBustedManager::NotificationMessage(uint32_t message, void *, uint32_t, uintptr_t)
{
    if (!IsImpoundInfoVisible())
        return;
    CareerSettings *career = Career();
    switch (message)
    {
        case kMsgAddBox:
            if (WorkingCareerRecord == nullptr)
                return;
            TheFEMarkerManager.UtilizeMarker(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0);
            WorkingCareerRecord->TheImpoundData.AddMaxBusted();
            // Redrawn after the count has changed, so that the new box and its layout appear at
            // once.
            RefreshHeader();
            return;
        case kMsgPay:
            if (WorkingCareerRecord == nullptr || WorkingCarRecord == nullptr)
                return;
            WorkingCareerRecord->TheImpoundData.NotifyPlayerPaidToRelease();
            // Both ways of release, cash and marker, also bring the vehicle's heat down to zero.
            WorkingCareerRecord->SetVehicleHeat(0.0f);
            if (career != nullptr)
                career->SpendCash(WorkingCarRecord->GetReleaseFromImpoundCost());
            RefreshHeader();
            return;
        case kMsgUseMarker:
            if (WorkingCareerRecord == nullptr)
                return;
            WorkingCareerRecord->TheImpoundData.NotifyPlayerUsedMarkerToRelease();
            WorkingCareerRecord->SetVehicleHeat(0.0f);
            TheFEMarkerManager.UtilizeMarker(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0);
            RefreshHeader();
            return;
        case kMsgCarImpounded:
            // An impounded car matters here only if it leaves the player with no car and no
            // marker; otherwise the message is ignored.
            if (!CalcGameOver())
                return;
            // The career is marked as over before the dialog opens, so this does not depend on the
            // player's answer. The button then sends kMsgGameOverOk, which is handled below.
            if (career != nullptr)
                career->Set(CS_GAME_OVER);
            DialogInterface::ShowOneButton(ParentPkg, "GameOver.fng", dialog_alert, kCaptionOk, kMsgGameOverOk,
                                           0x164BED94);
            return;
        case kMsgGameOverOk:
            if (FEManager *manager = FEManager::Get())
                manager->SetGarageType(GARAGETYPE_MAIN_FE);
            // FEDatabase needs no test here, because IsImpoundInfoVisible has already returned
            // false for a null one.
            FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
            FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER_MANAGER);
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageSwitch("MainMenu_Sub.fng", 0, 0, false);
            return;
        default:
            return;
    }
}
