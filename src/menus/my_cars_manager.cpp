// The my-cars page: the grid of custom cars, the performance bars, the delayed car load, delete,
// showcase, add, customise, and the way out through the save prompt.
#include "menus/my_cars_manager.h"

#include "audio/jvx_sound.h"
#include "cars/ride_info.h"
#include "main/config_item.h"
#include "menus/car_customize_manager.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "menus/showcase.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "ui/dialog_interface.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_node_list.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/icon_scroller.h"
#include "vehicle/performance_info.h"

namespace
{
// Used both to count cars against the limit and to fill the grid, so the two agree on what a
// custom car is.
constexpr unsigned int kCustomCars = FILTER_ANY_REGION | FILTER_CUSTOM;
constexpr uint32_t kDescLabel = 0xB271B295;
constexpr uint32_t kAddIcon = 0x91D3A6BA;
constexpr uint32_t kAddLabel = 0x29AE0714;
constexpr uint32_t kLogo = 0xB05DD708;
constexpr uint32_t kButtonHelp = 0xBFA25765;
constexpr uint32_t kButtonHelpAdd = 0xC2598BD8;
constexpr uint32_t kButtonHelpCar = 0xC9847935;
constexpr uint32_t kMsgAddHighlighted = 0x42ea22dd;
constexpr uint32_t kMsgCarHighlighted = 0x06D41CCC;
constexpr uint32_t kMsgShowNoCar = 0x913FA282;
constexpr uint32_t kMsgShowCar = 0xA05A328E;
constexpr uint32_t kPosition = 0x6F25A248;
constexpr uint32_t kCount = 0xB2037BDC;
constexpr uint32_t kDeleteText = 0x4F68196E;
constexpr uint32_t kYes = 0x70E01038;
constexpr uint32_t kNo = 0x417B25E4;
constexpr uint32_t kSoundBack = 0x480C9A58;
constexpr uint32_t kPadButton0 = 0xC519BFBF;
// Five columns by two rows make ten slots, matching the objects CAR_ICON_1 to CAR_ICON_10 that
// Setup looks up.
constexpr int kGridColumns = 5;
constexpr int kGridRows = 2;
constexpr float kBarWidth = 160.0f;
constexpr const char *kMainMenu = "MainMenu.fng";

// The car stable of profile 0, or null while there is no database; callers check for that.
FEPlayerCarDB *Stable()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->PlayersCarStable : nullptr;
}

GarageMainScreen *Garage()
{
    return GarageMainScreen::GetInstance();
}

void StopGarageCar()
{
    if (GarageMainScreen *garage = Garage())
        garage->DisableCarRendering();
}

void SendToPackage(uint32_t msg)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(msg, MyCarsManager::kPackage, nullptr);
}

// Limits a value to the slider's range: on a 0 to 1 bar, 1.3 becomes 1 and -0.2 becomes 0.
float Clamp(const cSlider &slider, float v)
{
    return v < slider.GetMin() ? slider.GetMin() : (v > slider.GetMax() ? slider.GetMax() : v);
}
} // namespace

// Acts on an accept or button press: the add entry leads to car selection in customise mode, and a
// car entry opens customisation for that car.
void CarDatum::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if ((msg != FE_MSG_BUTTON_PRESSED && msg != FE_MSG_PAD_ACCEPT) || bActed || FEDatabase == nullptr)
        return;
    // Set before acting, so a second press while the package switch is pending does nothing. It is
    // not cleared here; a rebuilt list gets fresh entries.
    bActed = true;
    if (IsAddEntry())
    {
        FEDatabase->SetGameMode(eFE_GAME_MODE_CUSTOMIZE);
        if (cFEng *feng = cFEng::Get())
            feng->QueuePackageSwitch("Car_Select.fng", 0, 0, false);
        return;
    }
    FECarRecord *car = Stable()->GetCarRecordByHandle(Handle);
    // A record without customisation is not edited itself: a new custom car is made from it. If
    // none can be made, car is null and nothing opens.
    if (car != nullptr && !car->IsCustomized())
        car = Stable()->CreateNewCustomCar(Handle);
    if (car != nullptr)
        BeginCarCustomize(CEP_MAIN_MENU, car);
}

MyCarsManager::MyCarsManager(ScreenConstructorData *sd) : ArrayScrollerMenu(sd, kGridColumns, kGridRows, true)
{
    Setup();
}

// Builds the page in order: slots first, then the list that fills them, then the bars.
// RefreshHeader comes last because it ends up setting and drawing the bars, which must be
// initialised by then.
void MyCarsManager::Setup()
{
    for (int i = 1; i <= kGridColumns * kGridRows; ++i)
        AddSlot(new ImageArraySlot(FEngFindObject(GetPackageName(), FEngHashString("CAR_ICON_%d", i))));
    SetDescLabel(kDescLabel);
    RefreshCarList();
    AccelerationSlider.Init(GetPackageName(), "ACCELERATION", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, kBarWidth);
    TopSpeedSlider.Init(GetPackageName(), "TOPSPEED", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, kBarWidth);
    HandlingSlider.Init(GetPackageName(), "HANDLING", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, kBarWidth);
    RefreshHeader();
}

// The limit on cars is not enough by itself: a new car also needs a free customisation record and
// a free car record. Without a stable the answer is false.
bool MyCarsManager::CanAddMoreCars()
{
    const FEPlayerCarDB *stable = Stable();
    return stable != nullptr && stable->GetNumCars(kCustomCars) < kMaxCustomCars &&
           stable->CanCreateNewCustomizationRecord() && stable->CanCreateNewCarRecord();
}

// Rebuilds the entries from the stable and puts the highlight back on the selected car. Entries
// held from before the call must not be used afterwards.
void MyCarsManager::RefreshCarList()
{
    ClearData();
    FEPlayerCarDB *stable = Stable();
    if (stable == nullptr)
        return;
    const uint32_t selected = FEDatabase->GetQuickRaceSettings(11)->SelectedCar[0];
    // Stays 0, the first entry, when the selected car is not among the custom cars.
    int initial = 0;
    for (FECarRecord &car : stable->CarTable)
    {
        if (!car.IsValid() || !car.MatchesFilter(kCustomCars))
            continue;
        // Read before the entry is added, the count equals the index it will get: with two entries
        // present, the new one is at index 2.
        if (car.Handle == selected)
            initial = GetNumDatum();
        AddDatum(new CarDatum(car.GetManuLogoHash(), car.GetNameHash(), car.Handle));
    }
    // Added after the cars, so the add entry is always last, and it is left out when no further
    // car fits.
    if (CanAddMoreCars())
        AddDatum(new CarDatum(kAddIcon, kAddLabel, CarDatum::kAddCarHandle));
    SetInitialPosition(initial);
    StopGarageCar();
    UpdateCar();
}

// Brings the texts, logo, selection, bars and shown car in line with the highlighted entry; called
// after each move and after a delete.
void MyCarsManager::RefreshHeader()
{
    ArrayScrollerMenu::RefreshHeader();
    CarDatum *datum = GetHighlighted();
    if (datum != nullptr && FEDatabase != nullptr)
    {
        const char *pkg = GetPackageName();
        if (datum->IsAddEntry())
        {
            FEngSetLanguageHash(pkg, kButtonHelp, kButtonHelpAdd);
            SendToPackage(kMsgAddHighlighted);
        }
        else
        {
            if (FECarRecord *car = Stable()->GetCarRecordByHandle(datum->Handle))
                FEngSetTextureHash(FEngFindImage(pkg, kLogo), car->GetLogoHash());
            FEngSetLanguageHash(pkg, kButtonHelp, kButtonHelpCar);
            SendToPackage(kMsgCarHighlighted);
            // The highlighted car becomes the choice for every race type. Highlighting the add
            // entry leaves the earlier choice alone.
            for (int type = 0; type < cFrontendDatabase::kNumRaceTypes; ++type)
                FEDatabase->GetQuickRaceSettings(type)->SelectedCar[0] = datum->Handle;
        }
        // The index starts at 0 and the display at 1. The total includes the add entry, so three
        // cars and that entry read as 4.
        FEPrintf(pkg, static_cast<int>(kPosition), "%d", GetCurrentDatumNum() + 1);
        FEPrintf(pkg, static_cast<int>(kCount), "%d", GetNumDatum());
    }
    UpdateSliders();
    UpdateCar();
}

void MyCarsManager::UpdateSliders()
{
    CarDatum *datum = GetHighlighted();
    // On the add entry the bars are left as they were last drawn.
    if (datum == nullptr || datum->IsAddEntry() || Stable() == nullptr)
        return;
    FECarRecord *car = Stable()->GetCarRecordByHandle(datum->Handle);
    if (car == nullptr)
        return;
    Attrib::Gen::pvehicle vehicle(car->VehicleKey);
    // The car's record is written over the base vehicle data before the estimate, so the bars show
    // the car as customised, not as stock.
    Stable()->WriteRecordIntoPhysics(car->Handle, vehicle);
    Physics::Info::Performance performance;
    performance.Default();
    Physics::Info::EstimatePerformance(vehicle, performance);
    const struct
    {
        TwoStageSlider &slider;
        float value;
    } bars[] = {{AccelerationSlider, performance.Acceleration},
                {TopSpeedSlider, performance.TopSpeed},
                {HandlingSlider, performance.Handling}};
    for (const auto &bar : bars)
    {
        bar.slider.SetValue(bar.value);
        // The bar's value is passed on as estimated, while the preview value is held within the
        // range.
        bar.slider.SetPreviewValue(Clamp(bar.slider, bar.value));
        bar.slider.Draw();
    }
}

// Follows the highlight with the car on show, but only starts a timer: the load itself waits for
// the tick. A null record stands for the add entry, which hides the car and cancels a load.
void MyCarsManager::UpdateCar()
{
    CarDatum *datum = GetHighlighted();
    FECarRecord *highlighted = datum != nullptr && !datum->IsAddEntry() && Stable() != nullptr
                                   ? Stable()->GetCarRecordByHandle(datum->Handle)
                                   : nullptr;
    // Without this exit, a refresh on the same car would hide it and start the delay again.
    if (datum == nullptr || highlighted == pSelectedCar)
        return;
    StopGarageCar();
    if (highlighted == nullptr)
    {
        SendToPackage(kMsgShowNoCar);
        pSelectedCar = nullptr;
        CarViewer::CancelCarLoad(CarViewer::eCARVIEWER_PLAYER1_CAR);
    }
    else
    {
        SendToPackage(kMsgShowCar);
        pSelectedCar = highlighted;
    }
    // Each change of car restarts the delay, so moving quickly across the grid loads only the car
    // the highlight rests on.
    tCarLoadTimer = RealTimer;
}

void MyCarsManager::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base class handles the message first, so that the highlight has moved before
    // RefreshHeader reads it.
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    cFEng *feng = cFEng::Get();
    switch (msg)
    {
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            RefreshHeader();
            break;
        case FE_MSG_INIT_COMPLETE:
            if (FEDatabase != nullptr)
                FEDatabase->BackupCarStable();
            break;
        case FE_MSG_TICK:
            // A packed time of zero means no load is waiting. The add entry starts the timer too,
            // but has no selected car and so loads nothing.
            if (tCarLoadTimer.GetPackedTime() != 0 &&
                (RealTimer - tCarLoadTimer).GetSeconds() >= kCarLoadDelaySeconds && pSelectedCar != nullptr &&
                Stable() != nullptr)
            {
                RideInfo ride;
                Stable()->BuildRideForPlayer(pSelectedCar->Handle, 0, &ride);
                CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR,
                                       CarViewer::eCARVIEWER_PLAYER1_CAR);
                // Cleared so that the car is loaded once and not again on every tick.
                tCarLoadTimer = Timer(0);
            }
            break;
        case kPadButton0:
            // Going to the showcase takes two steps: the page is told to leave here, and the
            // switch is made when its exit is complete.
            if (pSelectedCar != nullptr)
            {
                SendToPackage(FE_MSG_LEAVE_SCREEN);
                bGoToShowcase = true;
            }
            break;
        case kPadButton5:
            // The answer comes back as a message to this same method. Declining has no case of its
            // own, so it changes nothing.
            if (CarDatum *datum = GetHighlighted(); datum != nullptr && !datum->IsAddEntry())
                DialogInterface::ShowTwoButtons(GetPackageName(), "", dialog_confirmation, kYes, kNo, kDeleteConfirmed,
                                                kDeleteDeclined, kDeleteDeclined, first_dialog_button2, kDeleteText);
            break;
        case kDeleteConfirmed:
            if (CarDatum *datum = GetHighlighted(); datum != nullptr && !datum->IsAddEntry() && Stable() != nullptr)
            {
                // The handle is copied out because RefreshCarList clears the entries, including
                // the one datum points to.
                const uint32_t handle = datum->Handle;
                // The database hears of the delete while the record still exists.
                FEDatabase->NotifyDeleteCar(handle);
                Stable()->DeleteCustomCar(handle);
                RefreshCarList();
                // Fetched again from the rebuilt list. Fewer than two entries, or the add entry,
                // means no car is selected.
                CarDatum *now = GetHighlighted();
                if (GetNumDatum() < 2 || now == nullptr || now->IsAddEntry())
                    pSelectedCar = nullptr;
                else
                    pSelectedCar = Stable()->GetCarRecordByHandle(now->Handle);
                RefreshHeader();
            }
            break;
        case FE_MSG_PAD_BACK:
            if (FEDatabase == nullptr || feng == nullptr)
                break;
            if (pSelectedCar == nullptr)
                FEDatabase->RefreshCurrentRide();
            // The stable is compared once per leave.
            if (FEDatabase->IsCarStableDirty() && IsMemcardEnabled != 0)
                MemcardEnter(kPackage, kMainMenu, kMemcardSaveOp, nullptr, nullptr, 0, 0);
            else
                feng->QueuePackageSwitch(kMainMenu, 0, 0, false);
            break;
        case FE_MSG_EXIT_COMPLETE:
            // The flag separates the way to the showcase from other exits, which have queued their
            // own switch already.
            if (bGoToShowcase && feng != nullptr)
            {
                // The way back is stored before the switch is queued, so the showcase can return
                // to this page.
                Showcase::FromPackage = kPackage;
                Showcase::FromArgs = 0;
                Showcase::FromIndex = 0;
                feng->QueuePackageSwitch("Showcase.fng", reinterpret_cast<intptr_t>(pSelectedCar), 0, false);
            }
            break;
        default:
            break;
    }
}

// The base class is called for every message, and its answer is replaced only for kSoundBack.
eMenuSoundTriggers MyCarsManager::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    const eMenuSoundTriggers base = ArrayScrollerMenu::NotifySoundMessage(msg, trigger);
    return msg == kSoundBack ? UISND_COMMON_BACK : base;
}
