/*
 * Shows the bill after an arrest and settles it, and fills the overlay text that sums the arrest
 * up. The bill's constructor takes the amount due and the cash once; a button press then runs
 * through ButtonPressed to PayFine or UseMarker and on to Settle, which impounds the car or queues
 * the switch to car select. An impound ends on a dialog whose OK returns through
 * NotificationMessage and makes the switch. Settle reads the strike result PayFine leaves, so
 * paying comes first. The overlay does its work in its constructor, where ArrestLabel picks the
 * text for the pursuit's figures.
 */
#include "hud/post_pursuit_screens.h"

#include "base/string_hash.h"
#include "data/resource_file.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/inis.h"
#include "hud/in_game_screen_creators.h"
#include "hud/post_race_pursuit_screen.h"
#include "main/timer.h"
#include "profile/career_awards.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "render/texture.h"
#include "ui/dialog_interface.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

namespace
{
constexpr const char *kCarSelect = "Car_Select.fng";
// The hashes down to kButton1Text name objects in the screen's package, which are printed into or
// greyed out. The three after them are text labels for dialogs.
constexpr uint32_t kThisPursuitCost = 0xBD66334A;
constexpr uint32_t kThisPursuitCount = 0xB967F64D;
constexpr uint32_t kUnservedCost = 0xA4C79522;
constexpr uint32_t kUnservedCount = 0x5344F2A6;
constexpr uint32_t kNumMarkers = 0x5B875870;
constexpr uint32_t kMarkerBloom = 0xea8aecd9;
constexpr uint32_t kTotalCost = 0x854AF1F4;
constexpr uint32_t kCash = 0x1930B057;
constexpr uint32_t kMarkerGroup = 0x6B6973C1;
constexpr uint32_t kMarkersGroup = 0x39F11E5C;
constexpr uint32_t kButton1Text = 0xF9363F30;
constexpr uint32_t kFirstBustText = 0x9C14B5F1;
constexpr uint32_t kStrikeLimitText = 0x78F0E298;
constexpr uint32_t kNoFundsText = 0x1ECFFA6E;
// The question before a fine the cash cannot cover is paid: paying it impounds the car.
constexpr uint32_t kPayShortText = 0xEF4CDF3A; // "BILL_PAY_SHORT"
constexpr uint32_t kPayShortYes = 0x70E01038;
constexpr uint32_t kPayShortNo = 0x417B25E4;

// The stamp textures by language ("BUSTED_" and a three-letter code); any other is English's.
constexpr const char *kStampCodes[] = {"ENG", "FRE", "GER", "ITA", "SPA", "DUT", "SWE",
                                       "DAN", "KOR", "CHI", "JAP", "THA", "POL", "FIN"};

FEMarkerManager::ePossibleMarker GetOutOfJail()
{
    return FEMarkerManager::MARKER_GET_OUT_OF_JAIL;
}

// Null when there is no front-end database, so callers check the result before using it.
CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

// Changes the look only. An object that must also stop taking input needs its button state cleared
// as well.
void Grey(const char *package, uint32_t object)
{
    FEngSetScript(package, object, FE_SCRIPT_GREY, true);
}

void SwitchToCarSelect(unsigned int arg)
{
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackageSwitch(kCarSelect, arg, 0, false);
}
} // namespace

PostPursuitInfractionsScreen::PostPursuitInfractionsScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    const char *package = GetPackageName();
    CareerSettings *career = Career();
    if (career != nullptr)
    {
        // The flag is read before it is set below, so the gift and the introductory dialog come on
        // the first bust alone. Markers are added only when none is held, and this has to happen
        // before the count is read further down, or the marker button would start out disabled.
        if (!career->HasBeenBustedOnce())
        {
            if (TheFEMarkerManager.GetNumMarkers(GetOutOfJail(), 0) <= 0)
                for (int i = 0; i < kFirstBustMarkers; ++i)
                    TheFEMarkerManager.AddMarkerToInventory(GetOutOfJail(), 0);
            bFirstTimeBusted = true;
        }
        career->SetBeenBustedOnce();
    }
    // The stamp is hidden and given its texture hash before streaming starts. It becomes visible
    // in NotifyBustedTextureLoaded, so it is not drawn while the texture is still missing.
    FEObject *stamp = FEngFindObject(package, kBustedStamp);
    FEngSetInvisible(stamp);
    BustedTexture = CalcBustedTexture();
    if (stamp != nullptr && stamp->Type == FE_Image)
        FEngSetTextureHash(static_cast<FEImage *>(stamp), BustedTexture);
    // The loader is handed this screen as the callback's context, which is why the destructor
    // waits for loading to finish.
    eLoadStreamingTexture(&BustedTexture, 1, &TextureLoadedCallback, this, 0);

    if (career != nullptr)
    {
        FEPlayerCarDB &stable = FEDatabase->GetUserProfile(0)->PlayersCarStable;
        const FECarRecord *car = stable.GetCarRecordByHandle(career->GetCurrentCar());
        WorkingCareerRecord = car != nullptr ? stable.GetCareerRecordByHandle(car->CareerHandle) : nullptr;
    }
    mThisPursuitInfractions = GInfractionManager::Get() != nullptr ? GInfractionManager::Get()->mInfractions : 0u;
    const FEInfractionsData thisPursuit(mThisPursuitInfractions);
    FEPrintf(package, static_cast<int>(kThisPursuitCost), "%$d", static_cast<int>(thisPursuit.GetFineValue()));
    FEPrintf(package, static_cast<int>(kThisPursuitCount), "%d", static_cast<int>(thisPursuit.NumInfractions()));
    if (WorkingCareerRecord != nullptr)
    {
        // The car's unserved total is taken to include this pursuit already, so the row for
        // earlier fines is the difference while the bill is the whole. With 5000 unserved and 2000
        // from this pursuit, the row shows 3000 and AmountToPay is 5000.
        const FEInfractionsData &unserved = WorkingCareerRecord->UnservedInfractions;
        FEPrintf(package, static_cast<int>(kUnservedCost), "%$d",
                 static_cast<int>(unserved.GetFineValue()) - static_cast<int>(thisPursuit.GetFineValue()));
        FEPrintf(package, static_cast<int>(kUnservedCount), "%d",
                 static_cast<int>(unserved.NumInfractions()) - static_cast<int>(thisPursuit.NumInfractions()));
        AmountToPay = static_cast<int>(unserved.GetFineValue());
    }
    else
    {
        // A car without a career record has no earlier fines: its row says 0, not nothing.
        FEPrintf(package, static_cast<int>(kUnservedCost), "%$d", 0);
        FEPrintf(package, static_cast<int>(kUnservedCount), "%d", 0);
    }
    const int markers = TheFEMarkerManager.GetNumMarkers(GetOutOfJail(), 0);
    bHasMarker = markers > 0;
    ShowMarkers(markers);
    if (bHasMarker)
        FEngSetScript(package, kMarkersGroup, FE_SCRIPT_NORMAL, true);
    else
    {
        Grey(package, kButton1Text);
        Grey(package, kMarkerGroup);
        Grey(package, kMarkersGroup);
        FEngSetButtonState(package, kButtonMarker, false);
    }
    // Taken once and not refreshed after paying. Settle depends on that, since it compares the
    // bill with the cash held before the payment.
    AmountPlayerHas = career != nullptr ? static_cast<int>(career->GetCash()) : 0;
    FEPrintf(package, static_cast<int>(kTotalCost), "%$d", AmountToPay);
    FEPrintf(package, static_cast<int>(kCash), "%$d", AmountPlayerHas);
}

PostPursuitInfractionsScreen::~PostPursuitInfractionsScreen()
{
    eUnloadStreamingTexture(&BustedTexture, 1);
    // The texture callback must not reach this screen once it is gone.
    WaitForResourceLoadingComplete();
}

MenuScreen *PostPursuitInfractionsScreen::Create(ScreenConstructorData *sd)
{
    return new PostPursuitInfractionsScreen(sd);
}

// The language number indexes kStampCodes, so the order of that table must follow the language
// numbering. Number 3 gives "BUSTED_ITA"; a number below 0 or past the last entry falls back to
// "BUSTED_ENG". The longest name needs 11 bytes with its terminator, which fits the buffer.
unsigned int PostPursuitInfractionsScreen::CalcBustedTexture()
{
    const int language = static_cast<int>(CurrentLanguage);
    const char *code = language >= 0 && language < static_cast<int>(sizeof(kStampCodes) / sizeof(kStampCodes[0]))
                           ? kStampCodes[language]
                           : kStampCodes[0];
    char name[16];
    FEngSNPrintf(name, sizeof(name), "BUSTED_%s", code);
    return bStringHash(name);
}

void PostPursuitInfractionsScreen::TextureLoadedCallback(void *screen)
{
    static_cast<PostPursuitInfractionsScreen *>(screen)->NotifyBustedTextureLoaded();
}

void PostPursuitInfractionsScreen::NotifyBustedTextureLoaded()
{
    FEngSetVisible(FEngFindObject(GetPackageName(), kBustedStamp));
}

// The count is drawn by two objects, the text and its bloom, and both must be given the same
// number.
void PostPursuitInfractionsScreen::ShowMarkers(int markers)
{
    FEPrintf(GetPackageName(), static_cast<int>(kNumMarkers), "%d", markers);
    FEPrintf(GetPackageName(), static_cast<int>(kMarkerBloom), "%d", markers);
}

void PostPursuitInfractionsScreen::NotificationMessage(uint32_t msg, FEObject *object, uint32_t, uintptr_t)
{
    const char *package = GetPackageName();
    switch (msg)
    {
        case FE_MSG_INIT_COMPLETE:
            if (bFirstTimeBusted)
            {
                // On a first bust the marker button is preselected. The dialog answers with the
                // cancelled message, which falls to the default case and leaves the player on the
                // bill; the ok message would leave for car select as if the car had been
                // impounded.
                FEngSetCurrentButton(package, kButtonMarker);
                DialogInterface::ShowOneButton(package, "", dialog_alert, text_hash_ok, dialog_message_cancelled,
                                               kFirstBustText);
            }
            else
                FEngSetCurrentButton(package, kButtonPay);
            return;
        case FE_MSG_BUTTON_PRESSED:
            if (object != nullptr)
                ButtonPressed(object->NameHash);
            return;
        // On this screen the ok message comes from the impound notice that Settle raises, so the
        // car is already impounded by now.
        case dialog_message_ok:
            SwitchToCarSelect(kArgImpounded);
            return;
        // The answer to the question ButtonPressed asks when the cash falls short. A no reaches
        // the default case, so nothing is spent and the bill stays up.
        case dialog_message_yes:
            if (WorkingCareerRecord != nullptr)
            {
                PayFine();
                Settle(false);
            }
            return;
        default:
            return;
    }
}

void PostPursuitInfractionsScreen::ButtonPressed(uint32_t button)
{
    // Without the career car's record there is nothing to pay, waive or impound; the marker is
    // still spent, as on any bill.
    if (WorkingCareerRecord == nullptr)
    {
        if (button == kButtonMarker)
            UseMarker();
        SwitchToCarSelect(button == kButtonMarker ? kArgMarker : kArgPaid);
        return;
    }
    if (button == kButtonPay)
    {
        // A fine above the cash impounds the car, which may end the career at one press: the
        // player is asked first, no the answer at hand, and yes pays as the button always did.
        if (AmountToPay > AmountPlayerHas)
        {
            DialogInterface::ShowTwoButtons(GetPackageName(), "", dialog_confirmation, kPayShortYes, kPayShortNo,
                                            dialog_message_yes, dialog_message_no, dialog_message_no, first_dialog_button2,
                                            kPayShortText);
            return;
        }
        PayFine();
        Settle(false);
    }
    else if (button == kButtonMarker)
    {
        UseMarker();
        Settle(true);
    }
    else
        Settle(false);
}

void PostPursuitInfractionsScreen::PayFine()
{
    // The amount is held at 0 or above before the cast, because a negative value would turn into a
    // huge unsigned one: -1 would become 4294967295.
    if (CareerSettings *career = Career())
        career->SpendCash(static_cast<unsigned int>(AmountToPay > 0 ? AmountToPay : 0));
    // Paying takes the strike even when there is nothing to pay.
    bStrikeLimitReached = WorkingCareerRecord->TheImpoundData.NotifyBusted();
    WorkingCareerRecord->ServeAllIncractions();
    WorkingCareerRecord->SetVehicleHeat(1.0f);
}

// Waives only this pursuit's infractions; earlier ones stay on the car's record. No strike is
// taken here, since NotifyBusted is called from PayFine alone.
void PostPursuitInfractionsScreen::UseMarker()
{
    TheFEMarkerManager.UtilizeMarker(GetOutOfJail(), 0);
    const int markers = TheFEMarkerManager.GetNumMarkers(GetOutOfJail(), 0);
    ShowMarkers(markers);
    if (markers <= 0)
    {
        Grey(GetPackageName(), kMarkerGroup);
        Grey(GetPackageName(), kMarkersGroup);
    }
    if (WorkingCareerRecord != nullptr)
        WorkingCareerRecord->WaiveIncractions(mThisPursuitInfractions);
}

// Decides how the bill ends. The strike limit is tested first, so it is the reason given even when
// the cash is short too. The cash test uses the amounts taken at construction: with 5000 in cash
// and a bill of 4000 the car is kept, whereas the 1000 left after paying would look like too
// little. A marker skips the cash test, so earlier fines above the cash do not impound the car on
// that path.
void PostPursuitInfractionsScreen::Settle(bool usedMarker)
{
    FEImpoundData::eImpoundReasons reason = FEImpoundData::IMPOUND_REASON_NONE;
    uint32_t label = 0;
    if (bStrikeLimitReached)
    {
        reason = FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED;
        label = kStrikeLimitText;
    }
    else if (!usedMarker && AmountToPay > AmountPlayerHas)
    {
        reason = FEImpoundData::IMPOUND_REASON_INSUFFICIENT_FUNDS;
        label = kNoFundsText;
    }
    if (reason != FEImpoundData::IMPOUND_REASON_NONE)
    {
        // The car is impounded before the notice appears, and the screen stays up until its OK
        // arrives. Returning here keeps the switch below from being queued as well.
        WorkingCareerRecord->TheImpoundData.BecomeImpounded(reason);
        DialogInterface::ShowOneButton(GetPackageName(), "", dialog_alert, text_hash_ok, dialog_message_ok, label);
        return;
    }
    SwitchToCarSelect(usedMarker ? kArgMarker : kArgPaid);
}

// ---- the busted overlay ----

BustedOverlayScreen::BustedOverlayScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    INIS *nis = INIS::Get();
    if (nis == nullptr)
        return;
    if (nis->GetType() == 0) // the intro
    {
        FEngSetLanguageHash(GetPackageName(), kTicker, 0x626AC047);
        return;
    }
    if (nis->GetType() != 1) // only the arrest sums the pursuit up
        return;
    const PursuitData &d = PostRacePursuitScreen::mPursuitData;
    char time[32];
    Timer().SetTime(d.mPursuitLength).PrintToString(time, 0);
    // The infraction count comes from the infraction manager, not from the pursuit data, and is 0
    // without a manager.
    const int infractions =
        GInfractionManager::Get() != nullptr ? static_cast<int>(GInfractionManager::Get()->GetNumInfractions()) : 0;
    const uint32_t label = ArrestLabel();
    const char *format = GetLocalizedString(label);
    using A = FEFormatArg;
    const char *pkg = GetPackageName();
    // Each label's text expects its own arguments in its own order, so a case here must change
    // together with the localized string and with ArrestLabel. The default case serves 0x626AC043,
    // the label for an arrest with nothing notable.
    switch (label)
    {
        case 0x626AC042:
            FECheckedPrintf(pkg, kTicker, format,
                            {A::Int(d.mNumCopsDamaged), A::Int(d.mNumCopsDestroyed), A::Int(d.mNumRoadblocksDodged),
                             A::Int(d.mCostToStateAchieved), A::String(time)});
            break;
        case 0x626AC044:
            FECheckedPrintf(
                pkg, kTicker, format,
                {A::String(time), A::Int(d.mNumCopsDamaged), A::Int(d.mNumCopsDestroyed), A::Int(infractions)});
            break;
        case 0x626AC045:
            FECheckedPrintf(pkg, kTicker, format,
                            {A::String(time), A::Int(d.mNumSpikeStripsDodged), A::Int(d.mNumRoadblocksDodged),
                             A::Int(infractions)});
            break;
        case 0x626AC046:
            FECheckedPrintf(pkg, kTicker, format,
                            {A::String(time), A::Int(d.mCostToStateAchieved), A::Int(infractions)});
            break;
        default:
            FECheckedPrintf(pkg, kTicker, format, {A::String(time), A::Int(infractions)});
            break;
    }
}

// The tests run in order of priority and the first match wins. Two roadblocks dodged give
// 0x626AC042, or 0x626AC045 with two spike strips as well, however many cops were destroyed. One
// roadblock and three destroyed cops give 0x626AC044. The limits are exclusive: a cost of exactly
// 10000 does not count and, with nothing else, ends at 0x626AC043.
uint32_t BustedOverlayScreen::ArrestLabel()
{
    const PursuitData &d = PostRacePursuitScreen::mPursuitData;
    if (d.mNumRoadblocksDodged > 1)
        return d.mNumSpikeStripsDodged > 1 ? 0x626AC045 : 0x626AC042;
    if (d.mNumCopsDestroyed > 1)
        return 0x626AC044;
    if (d.mCostToStateAchieved > 10000)
        return 0x626AC046;
    return 0x626AC043;
}

MenuScreen *CreateBustedOverlayScreen(ScreenConstructorData *sd)
{
    return new BustedOverlayScreen(sd);
}
