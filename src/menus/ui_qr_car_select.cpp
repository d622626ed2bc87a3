/*
 * Runs the car select screen for quick race, split screen, online, customisation, the career
 * safehouse and the car lot; the game mode, read afresh through small helpers, decides which of
 * these it is. Setup picks a list filter, RefreshCarList fills the list from the player's stable,
 * SetupForPlayer picks the entry to highlight, and RefreshHeader redraws the screen from that
 * entry. A highlighted car is loaded into the garage a little later, from the tick message. Accept
 * and Back mostly just record the button and queue an exit animation; Leave then acts on the
 * recorded button once the exit is complete. Dialog answers come back as messages to
 * NotificationMessage. The highlight may be written to the profile at once, so originalCar is kept
 * to undo it.
 */
#include "menus/ui_qr_car_select.h"

#include "attrib/attrib_classes.h"
#include "audio/jvx_sound.h"
#include "base/string_hash.h"
#include "cars/ride_info.h"
#include "gameplay/race_parameters.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "menus/menu_screen_creators.h"
#include "menus/showcase.h"
#include "menus/ui_qr_brief.h"
#include "menus/ui_qr_menus.h"
#include "profile/build_switches.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "profile/unlock_system.h"
#include "ui/dialog_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"
#include "ui/ui_startup.h"
#include "vehicle/performance_info.h"

// Handle that the next SetupForPlayer must highlight, or 0xFFFFFFFF for none. Leave sets it before
// going to the showcase, so the screen built on return comes back to the same car; SetupForPlayer
// clears it after one use.
uint32_t ForceCar = 0xFFFFFFFF;
// Player whose stable SortCarsByUnlock reads. The comparator receives just two nodes, so the
// player has to reach it through a global, which the constructor sets before the first list is
// built.
int gPlayerNum = 0;

namespace
{
// Marks an empty handle: no remembered car in ListHandles, no car to force in ForceCar.
constexpr uint32_t kNoCar = 0xFFFFFFFF;
constexpr uint32_t kCaptionOk = 0x417B2601;
constexpr uint32_t kCaptionCancel = 0x1A294DAD;
constexpr uint32_t kCaptionYes = 0x70E01038;
constexpr uint32_t kCaptionNo = 0x417B25E4;
constexpr uint32_t kNothing = 0x5EE58948;
constexpr uint32_t kLockObject = 0xD0F7C7CC;
constexpr uint32_t kUnlockText = 0x2D25B2C4;
constexpr uint32_t kAcceptGroup = 0x7379349B;
constexpr uint32_t kShowcaseHint1 = 0x0E9ED0A2;
constexpr uint32_t kShowcaseHint2 = 0x18A4384F;
constexpr uint32_t kAddBoxMarker = 0x39DC21F9;
constexpr uint32_t kReleaseMarker = 0xE998FE99;
constexpr uint32_t kBountyData = 0x322B18F9;
constexpr uint32_t kCashData = 0x7044A5A4;
constexpr uint32_t kMsgPadButton0 = 0xC519BFBF;   // "PAD_BUTTON0"
constexpr uint32_t kMsgProfileChanged = 0x7E998E5E;
// A current bin above 15 takes paths of its own: another lot layout, a purchase dialog without the
// plain buy option, no Back out of the lot and no selling.
constexpr int kLastCareerBin = 15;
constexpr uint32_t kConditionalBonusCar = 0x34498EB2;

// One list the player can scroll to: its filter bit, the label of its name and its icon texture.
struct ListInfo
{
    unsigned int bit;
    uint32_t name;
    uint32_t icon;
};
// The index into this table is what GetFilterType returns, and it also indexes ListHandles, so the
// order and the count of six must stay in step with both.
constexpr ListInfo kLists[6] = {{0x1, 0xD9D6B954, 0x3A541F7F}, {0x2, 0xEE053562, 0xF0BDDECD},
                                {0x4, 0x2414DE28, 0x9996CA1E}, {0x8, 0xD8A058F7, 0xBE5AD8A2},
                                {0x10, 0x0D8500C3, 0x03704F3D}, {0x20, 0x3EC63978, 0x03704F3D}};

bool Mode(unsigned int bits)
{
    return FEDatabase != nullptr && FEDatabase->MatchesGameMode(bits);
}
bool IsCareer()
{
    return Mode(eFE_GAME_MODE_CAREER);
}
// The lot is a career mode with one more flag, so IsCareer is true here as well. Code that treats
// the two differently has to test IsCarLot or IsSafehouse, which exclude each other.
bool IsCarLot()
{
    return IsCareer() && Mode(eFE_GAME_MODE_CAR_LOT);
}
bool IsSafehouse()
{
    return IsCareer() && !Mode(eFE_GAME_MODE_CAR_LOT);
}
bool IsOnline()
{
    return Mode(eFE_GAME_MODE_ONLINE | eFE_GAME_MODE_LAN);
}
bool IsCustomize()
{
    return Mode(eFE_GAME_MODE_CUSTOMIZE);
}
bool IsSplit()
{
    return FEDatabase != nullptr && FEDatabase->IsSplitScreenMode();
}

// Career data is taken from profile 0 whichever player the screen belongs to; null without a
// database.
CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

int CurrentBin()
{
    const CareerSettings *career = Career();
    return career != nullptr ? career->GetCurrentBin() : CareerSettings::kFirstBin;
}

// The stable of a player: profile 0 or 1; null for any other.
FEPlayerCarDB *StableOf(int player)
{
    if (FEDatabase == nullptr || (player != 0 && player != 1))
        return nullptr;
    return &FEDatabase->GetUserProfile(player)->PlayersCarStable;
}

// Both players' settings sit in the options of profile 0, at index 0 or 1. This differs from
// StableOf, which goes to the player's own profile.
PlayerSettings *SettingsOf(int player)
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->GetOptions()->ThePlayerSettings[player != 0 ? 1 : 0]
                                 : nullptr;
}

cFEng *FE()
{
    return cFEng::Get();
}

void Queue(const char *package, uint32_t msg)
{
    if (cFEng *feng = FE())
        feng->QueuePackageMessage(msg, package, nullptr);
}

void SwitchTo(const char *package, intptr_t arg = 0, unsigned long mask = 0)
{
    if (cFEng *feng = FE())
        feng->QueuePackageSwitch(package, arg, mask, false);
}

void AllowControllerError(bool allow)
{
    if (FEManager *manager = FEManager::Get())
        manager->AllowControllerError(allow);
}

// An object the package lacks is skipped, so callers can pass hashes without checking that the
// current layout has them.
void Show(const char *package, uint32_t hash, bool shown)
{
    if (FEObject *object = FEngFindObject(package, hash))
        shown ? FEngSetVisible(object) : FEngSetInvisible(object);
}

// The value comes from the car's frontend attributes, looked up by FEKey. A missing record counts
// as 0.
int UnlockedAt(const FECarRecord *car)
{
    if (car == nullptr)
        return 0;
    const Attrib::Gen::frontend fe(car->FEKey);
    return fe.UnlockedAt();
}
} // namespace

// Negative when a has the lower unlock value: 3 against 7 gives -4. Without a stable every pair
// compares equal.
int SortCarsByUnlock(SelectableCar *a, SelectableCar *b)
{
    FEPlayerCarDB *stable = StableOf(gPlayerNum);
    if (stable == nullptr)
        return 0;
    return UnlockedAt(stable->GetCarRecordByHandle(a->mHandle)) - UnlockedAt(stable->GetCarRecordByHandle(b->mHandle));
}

// Narrows the lists for the special builds. Flag 1 drops car type 63 from every list; flag 2 cuts
// the stock list to six types and the preset list to one car, and leaves other lists whole. With
// both bits in the filter, the stock rule is the one applied.
bool IsValidTobrinCar(FECarRecord *car, unsigned int listFilter, int flag)
{
    if (car == nullptr)
        return false;
    const int type = car->GetType();
    if (flag == 1)
        return type != 63;
    if (flag != 2)
        return true;
    if (listFilter & UIQRCarSelect::kListStock)
        return type == 5 || type == 12 || type == 22 || type == 63 || type == 67 || type == 74;
    if (listFilter & UIQRCarSelect::kListPreset)
        return car->Handle == bStringHash("HEROCAREERSTART");
    return true;
}

MenuScreen *CreateQRCarSelect(ScreenConstructorData *sd)
{
    return new UIQRCarSelect(sd);
}

// The screen argument packs two values: the low byte is the player, the next byte goes to
// TheBustedManager. An argument of 0x0201 means player 1 and a manager value of 2. A null sd gives
// player 0 and value 0.
UIQRCarSelect::UIQRCarSelect(ScreenConstructorData *sd)
    : MenuScreen(sd), TheBustedManager(sd != nullptr ? sd->PackageFilename : nullptr,
                                       sd != nullptr ? static_cast<int>((sd->Arg >> 8) & 0xFF) : 0)
{
    const char *package = GetPackageName();
    iPlayerNum = sd != nullptr ? static_cast<int>(sd->Arg & 0xFF) : 0;
    for (uint32_t &handle : ListHandles)
        handle = kNoCar;
    pManuLogo = FEngFindImage(package, 0x3E01AD1D);
    pCarBadge = FEngFindImage(package, 0xB05DD708);
    pCarName = FEngFindString(package, 0xD6D32016);
    pCarNameShadow = FEngFindString(package, 0x79D6E45C);
    pFilter = FEngFindString(package, 0x5BA2F765);
    // Player 1's screen creates the second profile and player 0's screen removes it. This has to
    // happen before Setup, which reads the stable of iPlayerNum. IsSplit is true only with a
    // database, so FEDatabase is not checked again.
    if (IsSplit())
    {
        gPlayerNum = iPlayerNum;
        if (iPlayerNum == 1)
        {
            FEDatabase->CreateMultiplayerProfile(1);
            FEngSetLanguageHash(package, 0xE3FE27FE, 0x7B070985);
        }
        else
        {
            FEngSetLanguageHash(package, 0xE3FE27FE, 0x7B070984);
            FEDatabase->DeleteMultiplayerProfile(1);
        }
    }
    else
        gPlayerNum = 0;
    // Two of these four objects are the strings RefreshHeader fills with the player's cash and the
    // car's price, which it does in the lot alone.
    if (!IsCarLot())
        for (uint32_t hash : {0x19398802u, 0x1930B057u, 0x20D113DCu, 0x20C83C31u})
            Show(package, hash, false);
    if (IsOnline())
    {
        Show(package, kShowcaseHint1, false);
        Show(package, kShowcaseHint2, false);
    }
    if (QRCarSelectBustedManager::IsImpoundInfoVisible())
        TheBustedManager.LoadImpoundTexture();
    // The meter and the sliders must be initialised before Setup, because Setup ends in
    // RefreshHeader, which sets and draws them.
    TheHeatMeter.Init(package, "HEAT_METER", 1.0f, 5.0f, 1.0f, 1.0f);
    AccelerationSlider.Init(package, "ACCELERATION", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 160.0f);
    TopSpeedSlider.Init(package, "TOPSPEED", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 160.0f);
    HandlingSlider.Init(package, "HANDLING", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 160.0f);
    SetAsGarageScreen();
    Setup();
    if (!IsCarLot())
        if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
            garage->CameraPushRequested = false;
}

UIQRCarSelect::~UIQRCarSelect()
{
    ClearCarList();
}

// The order of the tests decides when several modes hold at once: the lot comes first, and split
// screen wins over quick race. The last value serves the safehouse and whatever mode no test
// matched.
uint32_t UIQRCarSelect::LayoutMessage()
{
    if (IsCarLot())
        return CurrentBin() > kLastCareerBin ? 0x3A12D2F5 : 0x5415E304;
    if (IsSplit())
        return 0x2CF6C390;
    if (Mode(eFE_GAME_MODE_QUICK_RACE))
        return 0xDE511657;
    if (IsOnline())
        return 0x70FBB1E4;
    if (IsCustomize())
        return 0xA936C3A2;
    return 0x5415C3F1;
}

// Points into the settings entry at kNumRaceTypes, which is kept apart from the entries of the
// single race types. Writing through the pointer changes the player's chosen car directly; null
// without a database.
uint32_t *UIQRCarSelect::SelectedCarSlot(int player) const
{
    if (FEDatabase == nullptr)
        return nullptr;
    return &FEDatabase->GetQuickRaceSettings(cFrontendDatabase::kNumRaceTypes)->SelectedCar[player != 0 ? 1 : 0];
}

// Chooses the starting list and stores originalCar, the car that backing out returns to, then
// builds the list. originalCar must be read before RefreshCarList, since highlighting a car can
// overwrite the very place it is read from.
void UIQRCarSelect::Setup()
{
    const char *package = GetPackageName();
    Queue(package, LayoutMessage());
    Show(package, 0x64F6D21F, false);
    CareerSettings *career = Career();
    if (IsCareer() && career != nullptr)
    {
        originalCar = career->GetCurrentCar();
        if (IsCarLot())
        {
            filter = kListStock | kRegionAll;
            // Until the cash bonus has been awarded the player cannot act here while old saves are
            // being listed. The kMsgProfileChanged case queues ENABLE_INPUTS, which undoes this.
            if (!career->Has(CS_CASH_BONUS_AWARDED))
            {
                Queue(package, FEHashUpper("DISABLE_INPUTS"));
                if (MemoryCard::s_pThis != nullptr)
                    MemoryCard::s_pThis->StartListingOldSaveFiles();
            }
        }
        else
            filter = kListCareer | kRegionAll;
    }
    else
    {
        const uint32_t *slot = SelectedCarSlot(iPlayerNum);
        originalCar = slot != nullptr ? *slot : kNoCar;
        FEPlayerCarDB *stable = StableOf(iPlayerNum);
        const FECarRecord *car = stable != nullptr ? stable->GetCarRecordByHandle(originalCar) : nullptr;
        // Customisation, the scratch record, the career's starting car and a handle without a
        // record all open on the stock list. Any other car opens on the list it belongs to, taken
        // from its low six filter bits: a car with just 0x2 opens on the second entry of kLists.
        if (IsCustomize() || originalCar == FEPlayerCarDB::kScratchHandle ||
            originalCar == FEHashUpper("HEROCAREERSTART") || car == nullptr)
            filter = kListStock | kRegionAll;
        else
            filter = (car->FilterBits & 0x3F) | kRegionAll;
    }
    // With no remembered cars, SetupForPlayer can match on the player's current car alone.
    for (uint32_t &handle : ListHandles)
        handle = kNoCar;
    RefreshCarList();
    RefreshHeader();
}

// The low 16 bits of the filter name the list, the high 16 the regions. The match is exact, so a
// mix such as 0x3 fits no entry and gives 0, the same as the first list; RefreshHeader compares
// the bit again to tell the two apart.
int UIQRCarSelect::GetFilterType() const
{
    const unsigned int bits = filter & 0xFFFF;
    for (int i = 0; i < 6; ++i)
        if (bits == kLists[i].bit)
            return i;
    return 0;
}

// pSelectedCar points at a node of this list, so it has to be cleared together with the nodes.
void UIQRCarSelect::ClearCarList()
{
    DeleteSelectables(FilteredCarsList);
    pSelectedCar = nullptr;
}

// Deletes the old nodes and builds new ones, so a SelectableCar pointer held across this call is
// dangling. It ends in SetupForPlayer, which selects a car and redraws the header, even when the
// list came out empty.
void UIQRCarSelect::RefreshCarList()
{
    ClearCarList();
    if (filter & kListBonus)
    {
        RefreshBonusCarList();
        return;
    }
    int unlockFilter = UNLOCK_QUICK_RACE;
    if (IsCareer())
        unlockFilter = UNLOCK_CAREER_MODE;
    else if (IsOnline())
        unlockFilter = 7;
    FEPlayerCarDB *stable = StableOf(iPlayerNum);
    const int flag = GetTobrinBuild();
    // The safehouse lists the career's own cars: the player holds each, so none waits behind a
    // rival, even one whose record opens it only in a later bin than the career's.
    const bool owned = IsSafehouse() && (filter & kListCareer) != 0;
    for (int i = 0; stable != nullptr && i < FEPlayerCarDB::kNumCars; ++i)
    {
        FECarRecord *car = stable->GetCarByIndex(i);
        if (!car->IsValid() || !car->MatchesFilter(filter))
            continue;
        if (flag != 0 && !IsValidTobrinCar(car, filter, flag))
            continue;
        // A locked car still goes into the list. RefreshHeader shows its lock and what opens it,
        // and Accept ignores it.
        const bool locked = !owned && !UnlockSystem::IsCarUnlocked(unlockFilter, car->Handle, iPlayerNum);
        FilteredCarsList.AddTail(new SelectableCar(car->Handle, locked));
    }
    // The remaining lists keep the order of the stable.
    if (filter & (kListStock | kListCareer | kListPreset))
        FilteredCarsList.MergeSort(&SortCarsByUnlock);
    SetupForPlayer(iPlayerNum);
}

// The bonus list is built from fixed handles rather than from filter bits, and its order is the
// order of the calls below. Locks are tested against the quick race rules in every mode.
void UIQRCarSelect::RefreshBonusCarList()
{
    FEPlayerCarDB *stable = StableOf(iPlayerNum);
    // lockedShown tells what to do with a car still locked: list it with its lock, or leave it
    // out.
    auto add = [&](uint32_t handle, bool lockedShown) {
        // Only cars the stable holds: a node names a record.
        if (stable == nullptr || stable->GetCarRecordByHandle(handle) == nullptr)
            return;
        const bool locked = !UnlockSystem::IsCarUnlocked(UNLOCK_QUICK_RACE, handle, iPlayerNum);
        if (locked && !lockedShown)
            return;
        FilteredCarsList.AddTail(new SelectableCar(handle, locked));
    };
    // Counting the handles down puts the highest bin first. With GetBonusUnlockBinNumber, this
    // loop gives bins 15 to 10 and the next one 9 to 2.
    for (uint32_t handle = 0x136253; handle >= 0x13624E; --handle)
        add(handle, true);
    for (uint32_t handle = 0x9666; handle >= 0x965F; --handle)
        add(handle, true);
    // These four have their own unlock labels in GetBonusUnlockText, so they can be listed while
    // locked.
    for (uint32_t handle : {bStringHash("E3_DEMO_CAR"), 0xCB6AAF2Fu, 0x2CF370F0u, 0x2CF385B2u})
        add(handle, true);
    // Hidden until it is unlocked. GetBonusUnlockText has no label for this handle, so a locked
    // entry would have nothing to say.
    add(kConditionalBonusCar, false);
    // Listed without a lock test, provided the stable holds a record for the handle.
    for (uint32_t handle : {0x634D1BD2u, 0xE1075862u, 0x02D642B8u, 0x03D3401Au, 0x03D8A6D1u, 0x54653C71u, 0xE115EAD0u,
                            0x54655133u, 0x582F21D9u, 0x363A1FEAu})
        if (stable != nullptr && stable->GetCarRecordByHandle(handle) != nullptr)
            FilteredCarsList.AddTail(new SelectableCar(handle, false));
    SetupForPlayer(iPlayerNum);
}

// Two runs of consecutive handles map onto bins 2 to 15: 0x965F is bin 2, 0x9666 is bin 9,
// 0x13624E is bin 10 and 0x136253 is bin 15. Any other handle gives -1.
int UIQRCarSelect::GetBonusUnlockBinNumber(uint32_t handle)
{
    if (handle >= 0x965F && handle <= 0x9666)
        return 2 + static_cast<int>(handle - 0x965F);
    if (handle >= 0x13624E && handle <= 0x136253)
        return 10 + static_cast<int>(handle - 0x13624E);
    return -1;
}

// kQRRivalUnlocksCar is a format that still needs the rival's number, so the caller must pass it
// through QRRivalUnlockText. Other labels can be shown as they are; 0 means there is none.
uint32_t UIQRCarSelect::GetBonusUnlockText(uint32_t handle)
{
    if (GetBonusUnlockBinNumber(handle) != -1)
        return kQRRivalUnlocksCar;
    if (handle == bStringHash("E3_DEMO_CAR"))
        return 0xBD8BAC93;
    switch (handle)
    {
        case 0x2CF370F0:
            return 0xBD8BAC94;
        case 0x2CF385B2:
            return 0xBD8BAC92;
        case 0xCB6AAF2F:
            return 0xBD8BAC91;
        default:
            return 0;
    }
}

// Picks the entry to highlight in a freshly built list: the forced car if one is set, else the car
// last highlighted in this list or the player's current car, else the head of the list. An empty
// list ends with no selection.
void UIQRCarSelect::SetupForPlayer(int player)
{
    SelectableCar *found = nullptr;
    const uint32_t listHandle = ListHandles[GetFilterType()];
    uint32_t current = kNoCar;
    if (IsCareer())
        current = Career() != nullptr ? Career()->GetCurrentCar() : kNoCar;
    else if (const uint32_t *slot = SelectedCarSlot(player))
        current = *slot;
    for (SelectableCar *node = FilteredCarsList.GetHead(); !FilteredCarsList.EndOfList(node); node = node->GetNext())
    {
        // Whichever of the remembered and the current car stands nearer the head wins, because the
        // loop stops at the first match. While a car is forced, neither of them counts.
        const bool match = ForceCar != kNoCar ? node->mHandle == ForceCar
                                              : node->mHandle == listHandle || node->mHandle == current;
        if (match)
        {
            found = node;
            break;
        }
    }
    // A forced car skips this block, so coming back from the showcase keeps the car that was
    // viewed. Otherwise originalCar becomes the first car on sale, replacing the career car stored
    // by Setup.
    if (IsCarLot() && ForceCar == kNoCar)
    {
        // The car dealership always starts on its first car.
        CancelCarLoad();
        found = nullptr;
        if (!FilteredCarsList.IsEmpty())
            originalCar = FilteredCarsList.GetHead()->mHandle;
    }
    // Cleared only after the search and the lot test above, which both read it. Left set, it would
    // override the choice at every later refresh.
    ForceCar = kNoCar;
    if (found == nullptr && !FilteredCarsList.IsEmpty())
        found = FilteredCarsList.GetHead();
    SetSelectedCar(found, iPlayerNum);
    RefreshHeader();
}

// Looks the record up by handle at each call instead of keeping a pointer. Null with no selection,
// no stable or no such record.
FECarRecord *UIQRCarSelect::GetSelectedCarRecord() const
{
    FEPlayerCarDB *stable = StableOf(iPlayerNum);
    return stable != nullptr && pSelectedCar != nullptr ? stable->GetCarRecordByHandle(pSelectedCar->mHandle) : nullptr;
}

// Makes the highlighted car the player's current one straight away, without waiting for Accept;
// Leave puts originalCar back when the player backs out. The lot and customisation write nothing
// here.
void UIQRCarSelect::WriteCurrentCar(uint32_t handle)
{
    if (IsSafehouse())
    {
        if (CareerSettings *career = Career())
            career->SetCurrentCar(handle);
    }
    else if (Mode(eFE_GAME_MODE_QUICK_RACE) && !IsCareer() && !IsCustomize())
    {
        if (uint32_t *slot = SelectedCarSlot(iPlayerNum))
            *slot = handle;
    }
}

// Moves the highlight and starts the wait before loading; the car itself is loaded by TickCarLoad.
// A null node clears the selection and leaves the remembered and current cars untouched.
void UIQRCarSelect::SetSelectedCar(SelectableCar *node, int)
{
    pSelectedCar = node;
    // pSelectedCar must already be set, since GetSelectedCarRecord reads it. The manager is told
    // about an empty selection too.
    if (QRCarSelectBustedManager::IsImpoundInfoVisible())
        TheBustedManager.SetSelectedCar(GetSelectedCarRecord());
    if (node == nullptr)
        return;
    ListHandles[GetFilterType()] = node->mHandle;
    // Rendering goes off and the loading bar comes up together; TickCarLoad takes the bar away
    // once the garage is rendering again.
    if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
        garage->DisableCarRendering();
    if (cFEng *feng = FE())
    {
        feng->QueuePackageMessage(kMsgLoaderAppear, nullptr, nullptr);
        feng->QueuePackageMessage(0x9C0A27EB, GetPackageName(), nullptr);
    }
    bLoadingBarActive = true;
    WriteCurrentCar(node->mHandle);
    // The wait starts anew at each change, so scrolling quickly past several cars loads just the
    // one the player stops on.
    tLastEventTimer = RealTimer;
}

// True when no load is waiting, which a timer of 0 or kNoTime marks, or when kLoadDelay seconds
// have passed since the last change. Accept uses it to ignore presses while the player is still
// scrolling.
bool UIQRCarSelect::HighlightSettled() const
{
    const int start = tLastEventTimer.GetPackedTime();
    if (start == 0 || start == Timer::kNoTime)
        return true;
    return (RealTimer - tLastEventTimer).GetPackedTime() >= static_cast<int>(kLoadDelay * Timer::kTicksPerSecond);
}

void UIQRCarSelect::ShowCarInGarage(uint32_t handle)
{
    FEPlayerCarDB *stable = StableOf(iPlayerNum);
    if (stable == nullptr)
        return;
    RideInfo ride;
    ride.Init(static_cast<CarType>(-1), static_cast<CarRenderUsage>(0), 0, 0);
    stable->BuildRideForPlayer(handle, iPlayerNum, &ride);
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR, CarViewer::eCARVIEWER_PLAYER1_CAR);
}

// Does two separate jobs each tick: it removes the loading bar when the garage renders, and it
// starts the load of the highlighted car once the wait is over.
void UIQRCarSelect::TickCarLoad()
{
    GarageMainScreen *garage = GarageMainScreen::GetInstance();
    if (garage != nullptr && garage->IsCarRendering() && bLoadingBarActive)
    {
        Queue(GetPackageName(), kMsgLoaderLeave);
        bLoadingBarActive = false;
    }
    const int start = tLastEventTimer.GetPackedTime();
    // The timer has to be tested here as well, because HighlightSettled also answers true when
    // nothing is waiting. Without that the same car would be loaded again every tick.
    if (start == 0 || start == Timer::kNoTime || !HighlightSettled() || pSelectedCar == nullptr)
        return;
    ShowCarInGarage(pSelectedCar->mHandle);
    // Zero marks the load as started, so it happens once per highlight.
    tLastEventTimer = Timer(0);
}

// Stops both a load the viewer has begun and one that is still waiting on the timer.
void UIQRCarSelect::CancelCarLoad()
{
    CarViewer::CancelCarLoad(CarViewer::eCARVIEWER_PLAYER1_CAR);
    tLastEventTimer = Timer(0);
}

// Wraps round at both ends. With fewer than two cars nothing happens, which avoids reloading the
// car already shown.
void UIQRCarSelect::ScrollCars(eScrollDir dir)
{
    if (pSelectedCar == nullptr || FilteredCarsList.CountElements() < 2)
        return;
    SelectableCar *next = dir == eSD_PREV ? FilteredCarsList.GetPrevCircular(pSelectedCar)
                                          : FilteredCarsList.GetNextCircular(pSelectedCar);
    SetSelectedCar(next, iPlayerNum);
    RefreshHeader();
}

// Moves to the neighbouring list and rebuilds. In the career and in customisation the list chosen
// by Setup is fixed.
void UIQRCarSelect::ScrollLists(eScrollDir dir)
{
    if (IsCareer() || IsCustomize())
        return;
    unsigned int list = filter & 0xFFFF;
    if (GetTobrinBuild() == 2)
    {
        static constexpr unsigned int kCycle[3] = {kListStock, kListQuickRace, kListPreset};
        int at = 0;
        for (int i = 0; i < 3; ++i)
            if (list == kCycle[i])
                at = i;
        // Adding 2 modulo 3 is one step back: from position 0 it gives 2, the preset list. A list
        // outside the cycle counts as position 0.
        list = kCycle[(at + (dir == eSD_PREV ? 2 : 1)) % 3];
    }
    else if (dir == eSD_NEXT)
        list = list >= kListBonus || list == 0 ? kListStock : list << 1;
    else
        list = list <= kListStock ? kListBonus : list >> 1;
    // Replaces the list bits and keeps the region bits in the upper half.
    filter = (filter & 0xFFFF0000u) | list;
    RefreshCarList();
    RefreshHeader();
}

// Shows the highlighted car's ratings, with a second value on each bar. Normally the two are
// equal; in the career up to bin 15 the second is the rating of originalCar, so the player can
// compare them.
void UIQRCarSelect::UpdateSliders()
{
    FEPlayerCarDB *stable = StableOf(iPlayerNum);
    Physics::Info::Performance value, preview;
    if (FECarRecord *car = GetSelectedCarRecord())
    {
        QRCarPerformance(stable, car, value);
        preview = value;
        if (IsCareer() && CurrentBin() <= kLastCareerBin && stable != nullptr)
            QRCarPerformance(stable, stable->GetCarRecordByHandle(originalCar), preview);
    }
    struct
    {
        TwoStageSlider &slider;
        float value, preview;
    } bars[] = {{AccelerationSlider, value.Acceleration, preview.Acceleration},
                {TopSpeedSlider, value.TopSpeed, preview.TopSpeed},
                {HandlingSlider, value.Handling, preview.Handling}};
    for (auto &bar : bars)
    {
        bar.slider.SetValue(bar.value);
        // The preview is held to the bars' range of 0 to 1, so a rating of 1.2 is passed on as 1.
        bar.slider.SetPreviewValue(bar.preview < 0.0f ? 0.0f : (bar.preview > 1.0f ? 1.0f : bar.preview));
        bar.slider.Draw();
    }
}

// Redraws everything that depends on the list or the highlighted car, and must be called after
// either changes. It returns early at three points: with no selection, with no record, and outside
// the safehouse, where the impound part below does not apply.
void UIQRCarSelect::RefreshHeader()
{
    const char *package = GetPackageName();
    UpdateSliders();
    const int list = GetFilterType();
    // GetFilterType gives 0 for a mixed filter as well. Comparing the bit keeps a mix from being
    // shown under the first list's name and icon.
    const bool singleList = (filter & 0xFFFF) == kLists[list].bit;
    FEngSetLanguageHash(package, 0xAA9834BC, singleList ? kLists[list].name : 0u);
    if (FEImage *icon = FEngFindImage(package, 0xE3B271B8); icon != nullptr && singleList)
        FEngSetTextureHash(icon, kLists[list].icon);
    if (!IsSafehouse())
    {
        Show(package, kAddBoxMarker, false);
        Show(package, kReleaseMarker, false);
    }
    // The lock starts hidden at every redraw and is shown again below if this car is locked, so it
    // cannot linger from the previous car.
    FEngSetScript(package, kLockObject, FE_SCRIPT_HIDE, true);
    // The unlock text belongs to the locked car it was written for.
    FEPrintf(package, static_cast<int>(kUnlockText), "");
    // Empty list: the accept prompt and the showcase hints go, and the quick race list gets a
    // message of its own.
    if (pSelectedCar == nullptr)
    {
        Show(package, kAcceptGroup, false);
        FEngSetLanguageHash(package, kUnlockText, 0x58BBED2A);
        Queue(package, 0xD9420CD5);
        FEngSetLanguageHash(package, 0x36C1E04D, (filter & kListQuickRace) ? 0x0DA87B01 : 0x58BBED2A);
        Show(package, kShowcaseHint1, false);
        Show(package, kShowcaseHint2, false);
        // A car highlighted before the list emptied could still be loading. It is cancelled and
        // the loading bar removed here, because no car will appear to make TickCarLoad remove it.
        CancelCarLoad();
        if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
            garage->DisableCarRendering();
        Queue(package, kMsgLoaderLeave);
        bLoadingBarActive = false;
        return;
    }
    if (!IsOnline())
    {
        Show(package, kShowcaseHint1, true);
        Show(package, kShowcaseHint2, true);
    }
    Show(package, kAcceptGroup, true);
    Queue(package, 0x7C4583DC);
    FEPrintf(package, static_cast<int>(0x6F25A248), "%d", FilteredCarsList.TraversebList(pSelectedCar));
    FEPrintf(package, static_cast<int>(0xB2037BDC), "%d", FilteredCarsList.CountElements());
    FECarRecord *car = GetSelectedCarRecord();
    if (pSelectedCar->bLocked && car != nullptr)
    {
        FEngSetScript(package, kLockObject, FE_SCRIPT_SHOW, true);
        char text[256];
        // A bonus car finds its rival through its handle; any other locked car uses its unlock
        // value plus one, so a value of 14 names rival 15.
        if (car->MatchesFilter(kListBonus | kRegionAll))
        {
            const uint32_t label = GetBonusUnlockText(car->Handle);
            if (label == kQRRivalUnlocksCar)
            {
                QRRivalUnlockText(text, sizeof(text), GetBonusUnlockBinNumber(car->Handle));
                // Passed as an argument to "%s", so a percent sign in the text is not read as a
                // format.
                FEPrintf(package, static_cast<int>(kUnlockText), "%s", text);
            }
            else
                FEngSetLanguageHash(package, kUnlockText, label);
        }
        else
        {
            QRRivalUnlockText(text, sizeof(text), UnlockedAt(car) + 1);
            FEPrintf(package, static_cast<int>(kUnlockText), "%s", text);
        }
    }
    if (pCarName != nullptr)
        FEngSetInvisible(pCarName);
    if (pCarNameShadow != nullptr)
        FEngSetInvisible(pCarNameShadow);
    if (car == nullptr)
        return;
    if (pManuLogo != nullptr)
        FEngSetTextureHash(pManuLogo, car->GetManuLogoHash());
    if (pCarBadge != nullptr)
        FEngSetTextureHash(pCarBadge, car->GetLogoHash());
    CareerSettings *career = Career();
    if (IsCarLot() && career != nullptr)
    {
        FEPrintf(package, static_cast<int>(0x1930B057), "%$d", career->GetCash());
        FEPrintf(package, static_cast<int>(0x20C83C31), "%$d", car->GetCost());
        FEngSetLanguageHash(package, 0xDC18C4D4, 0xA9950B93);
        FEngSetLanguageHash(package, 0xB94139F4, 0x7010BBF2);
    }
    FEPlayerCarDB *stable = StableOf(iPlayerNum);
    // Cars without a career record have no heat, bounty or impound data; for them the meter is
    // hidden and the rest is skipped.
    FECareerRecord *record = stable != nullptr ? stable->GetCareerRecordByHandle(car->CareerHandle) : nullptr;
    TheHeatMeter.SetVisibility(IsSafehouse() && record != nullptr);
    if (!IsSafehouse() || record == nullptr || career == nullptr)
        return;
    const FEImpoundData &impound = record->TheImpoundData;
    Show(package, kAddBoxMarker, false);
    Show(package, kReleaseMarker, false);
    const int boxMarkers = TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_ADD_IMPOUND_BOX, 0);
    // Having a marker is enough to show the prompt, impounded or not. The cheat shows it just for
    // a car that is not impounded.
    if (boxMarkers > 0 || (CheatCanAddImpoundBox != 0 && !impound.IsImpounded()))
    {
        Show(package, kAddBoxMarker, true);
        FEPrintf(package, static_cast<int>(0x5B875870), "%2d", boxMarkers);
        FEPrintf(package, static_cast<int>(0xEA8AECD9), "%2d", boxMarkers);
    }
    // The same two value fields serve three states. A car ready for release shows the release cost
    // and the player's cash, a free car its bounty and its fines, and an impounded car a fixed
    // label and the cash. Release is tested first, so such a car never reaches the other two
    // branches.
    if (impound.IsReleasable())
    {
        FEngSetLanguageHash(package, 0x72E7EA88, 0x9DB4DF7D);
        FEngSetLanguageHash(package, 0x9D974DF3, 0x073B79E0);
        FEPrintf(package, static_cast<int>(kBountyData), "%$0.0f", static_cast<float>(car->GetReleaseFromImpoundCost()));
        FEPrintf(package, static_cast<int>(kCashData), "%$d", career->GetCash());
        Show(package, kReleaseMarker, false);
    }
    else if (!impound.IsImpounded())
    {
        FEngSetLanguageHash(package, 0x72E7EA88, 0x9DB4DF7D);
        FEngSetLanguageHash(package, 0x9D974DF3, 0x073B79E0);
        if (!IsOnline())
            Show(package, kShowcaseHint1, true);
        FEPrintf(package, static_cast<int>(kBountyData), "%$d", record->GetBounty());
        FEPrintf(package, static_cast<int>(kCashData), "%$d", record->GetInfractions(true).GetFineValue());
    }
    else
    {
        FEngSetLanguageHash(package, 0x72E7EA88, 0x17574B0E);
        FEngSetLanguageHash(package, 0x9D974DF3, 0x915F4D26);
        FEngSetLanguageHash(package, kBountyData, 0xAEFEDAD9);
        FEPrintf(package, static_cast<int>(kCashData), "%$d", career->GetCash());
        // The showcase button is refused for an impounded car, so its hint goes too.
        Show(package, kShowcaseHint1, false);
        const int releaseMarkers = TheFEMarkerManager.GetNumMarkers(FEMarkerManager::MARKER_IMPOUND_RELEASE, 0);
        if (releaseMarkers > 0 || CheatReleaseFromImpoundMarker != 0)
        {
            Show(package, kReleaseMarker, true);
            FEPrintf(package, static_cast<int>(0xCC59B910), "%2d", releaseMarkers);
            FEPrintf(package, static_cast<int>(0xB8F9938A), "%2d", releaseMarkers);
        }
    }
    // Current and preview are set alike, as nothing on this screen previews a change in heat.
    TheHeatMeter.SetCurrent(record->GetVehicleHeat());
    TheHeatMeter.SetPreview(record->GetVehicleHeat());
    TheHeatMeter.Draw();
}

// A handle without a car record or without a career record counts as not impounded.
bool UIQRCarSelect::IsCarImpounded(uint32_t handle) const
{
    FEPlayerCarDB *stable = StableOf(iPlayerNum);
    const FECarRecord *car = stable != nullptr ? stable->GetCarRecordByHandle(handle) : nullptr;
    const FECareerRecord *record = car != nullptr ? stable->GetCareerRecordByHandle(car->CareerHandle) : nullptr;
    return record != nullptr && record->TheImpoundData.IsImpounded();
}

// Online, the choice is stored for circuit, sprint and drag alike, in the first player's slot.
void UIQRCarSelect::OnlineActOnSelect()
{
    if (pSelectedCar == nullptr || FEDatabase == nullptr)
        return;
    for (int type : {GRace::kRaceType_Circuit, GRace::kRaceType_P2P, GRace::kRaceType_Drag})
        FEDatabase->GetQuickRaceSettings(type)->SelectedCar[0] = pSelectedCar->mHandle;
}

void UIQRCarSelect::CommitChangeStartRace(bool allowControllerError)
{
    AllowControllerError(allowControllerError);
    if (FEDatabase != nullptr)
        FEDatabase->DeleteMultiplayerProfile(1);
    RaceStarter::StartRace();
}

// Only opens the question. The answer arrives later as kMsgManual or kMsgAuto in
// NotificationMessage, so callers return right after this call. The button matching the saved
// setting is preselected; missing settings count as automatic.
void UIQRCarSelect::ChooseTransmission()
{
    const PlayerSettings *settings = SettingsOf(iPlayerNum);
    const bool automatic = settings == nullptr || settings->Transmission == TRANSMISSION_AUTOMATIC;
    DialogInterface::ShowTwoButtons(GetPackageName(), "", dialog_confirmation, 0x317D3005, 0x8CD532A0, kMsgManual,
                                    kMsgAuto, dialog_message_no, automatic ? first_dialog_button2 : first_dialog_button1,
                                    0x6F5401D1u);
}

void UIQRCarSelect::Alert(uint32_t label)
{
    DialogInterface::ShowOneButton(GetPackageName(), "", dialog_alert, kCaptionOk, kNothing, label);
}

// Handles the accept button for each mode. A press is ignored while no car is selected, the car is
// locked or the highlight has not settled. Where the screen is to be left, it records the button
// in iPrevButtonMsg and queues the exit; Leave does the rest.
void UIQRCarSelect::Accept(uint32_t param1)
{
    if (pSelectedCar == nullptr || pSelectedCar->bLocked || !HighlightSettled())
        return;
    const char *package = GetPackageName();
    FECarRecord *car = GetSelectedCarRecord();
    CareerSettings *career = Career();
    if (IsOnline())
    {
        OnlineActOnSelect();
        iPrevButtonMsg = FE_MSG_PAD_ACCEPT;
        ChooseTransmission();
        return;
    }
    if (IsCarLot())
    {
        if (MemoryCard::IsCardBusy() || car == nullptr || career == nullptr)
            return;
        FEPlayerCarDB *stable = StableOf(0);
        // Cash is checked first, then room for another car, then the player is asked. Both
        // questions preselect the last button, which declines, so a second quick press does not
        // buy the car.
        if (car->GetCost() > career->GetCash())
            Alert(0x40FA955D);
        else if (stable->GetNumPurchasedCars() > kMostPurchasedCars)
            Alert(0x41030A1B);
        else if (CurrentBin() > kLastCareerBin)
            DialogInterface::ShowTwoButtons(package, "", dialog_alert, kCaptionYes, kCaptionNo, kMsgBuyAndDrive,
                                            kNothing, kNothing, first_dialog_button2, 0x74317CBCu);
        else
            DialogInterface::ShowThreeButtons(package, "", dialog_alert, 0x5B9D89D0, 0x889D822E, kCaptionCancel,
                                              kMsgBuyAndDrive, kMsgBuy, kNothing, kNothing, first_dialog_button3,
                                              0x8C451EBAu);
        return;
    }
    if (IsSafehouse())
    {
        // Accepting an impounded car starts its release instead of leaving with it.
        if (IsCarImpounded(pSelectedCar->mHandle))
        {
            TheBustedManager.MaybeReleaseCar();
            return;
        }
        iPrevButtonMsg = FE_MSG_PAD_ACCEPT;
        Queue(package, FE_MSG_LEAVE_ACCEPT);
        return;
    }
    if (IsCustomize())
    {
        iPrevButtonMsg = FE_MSG_PAD_ACCEPT;
        Queue(package, FE_MSG_LEAVE_ACCEPT);
        return;
    }
    const PlayerSettings *settings = SettingsOf(iPlayerNum);
    iPrevButtonMsg = FE_MSG_PAD_ACCEPT;
    // The question is skipped for drag races and when the player has turned the prompt off. When
    // it is asked, the kMsgManual and kMsgAuto case goes on from there, including the joystick
    // port.
    if (FEDatabase != nullptr && FEDatabase->RaceMode != GRace::kRaceType_Drag && settings != nullptr &&
        settings->TransmissionPromptOn)
    {
        ChooseTransmission();
        return;
    }
    if (FEDatabase != nullptr)
        FEDatabase->SetPlayersJoystickPort(iPlayerNum, FEngMapJoyParamToJoyport(param1));
    // After player 0 has chosen in split screen, the second player is asked to press start; in
    // other cases the screen plays its exit.
    if (IsSplit() && iPlayerNum == 0)
        SwitchTo("PressStart.fng", 1, 0xFF);
    else
        Queue(package, FE_MSG_LEAVE_ACCEPT);
}

// Backing out returns to originalCar, so in the safehouse it is refused with a message while that
// car is impounded. In the lot above bin 15 the button does nothing.
void UIQRCarSelect::Back()
{
    if (IsSafehouse() && IsCarImpounded(originalCar))
    {
        DialogInterface::ShowOk(GetPackageName(), "", dialog_alert, 0x630931B6u);
        return;
    }
    if (IsCarLot() && CurrentBin() > kLastCareerBin)
        return;
    // The garage may be showing another highlighted car, so the original one is loaded back.
    if (IsOnline())
        ShowCarInGarage(originalCar);
    iPrevButtonMsg = FE_MSG_PAD_BACK;
    Queue(GetPackageName(), FE_MSG_LEAVE_BACK);
}

// Checks whether the highlighted car may be sold and asks; SellConfirmed does the selling. An
// impounded car is refused, and so is the last available one, so the player is not left without a
// car.
void UIQRCarSelect::Sell()
{
    if (!IsSafehouse() || CurrentBin() > kLastCareerBin || pSelectedCar == nullptr)
        return;
    FECarRecord *car = GetSelectedCarRecord();
    FEPlayerCarDB *stable = StableOf(0);
    if (car == nullptr || stable == nullptr)
        return;
    if (car->IsCareer() && IsCarImpounded(car->Handle))
    {
        Alert(0x80E4F27C);
        return;
    }
    if (stable->GetNumAvailableCareerCars() <= 1)
    {
        Alert(0x9A772BD6);
        return;
    }
    char price[16];
    // Half the price, rounded down: a cost of 35001 offers 17500. SellConfirmed pays by the same
    // formula, so the two must change together.
    FEngSNPrintf(price, sizeof(price), "%$d", static_cast<int>(car->GetCost() >> 1));
    DialogInterface::ShowTwoButtons(GetPackageName(), "", dialog_confirmation, kCaptionYes, kCaptionNo, kMsgSell,
                                    kNothing, kNothing, first_dialog_button2, 0xB4A40135u,
                                    {FEFormatArg::String(price)});
}

// Runs on the dialog's yes. Handle and price are read before the deletion, because the record must
// not be used after it.
void UIQRCarSelect::SellConfirmed()
{
    FECarRecord *car = GetSelectedCarRecord();
    FEPlayerCarDB *stable = StableOf(0);
    CareerSettings *career = Career();
    if (car == nullptr || stable == nullptr || career == nullptr)
        return;
    const uint32_t handle = car->Handle;
    const unsigned int half = car->GetCost() >> 1;
    // Paid only for a car that is really gone.
    if (!stable->DeleteCareerCar(handle, true))
        return;
    career->AwardCash(half);
    RefreshCarList();
    // Selecting a car in the safehouse also makes it the current one, so originalCar is read after
    // SetupForPlayer. Otherwise backing out would restore the handle of the sold car.
    if (handle == originalCar)
    {
        SetupForPlayer(0);
        originalCar = career->GetCurrentCar();
    }
    RefreshHeader();
}

// Cash is spent only if the new career car was created, at the price in its record. The game
// returns to free roam either way; makeCurrent decides whether the player drives the new car.
void UIQRCarSelect::Purchase(bool makeCurrent)
{
    FEPlayerCarDB *stable = StableOf(0);
    CareerSettings *career = Career();
    if (stable != nullptr && career != nullptr && pSelectedCar != nullptr)
        if (FECarRecord *bought = stable->CreateNewCareerCar(pSelectedCar->mHandle))
        {
            career->SpendCash(bought->GetCost());
            if (makeCurrent)
                career->SetCurrentCar(bought->Handle);
        }
    RaceStarter::StartCareerFreeRoam();
}

// Runs when the exit animation is complete and picks the next screen from the mode and the
// recorded button.
void UIQRCarSelect::Leave()
{
    const char *package = GetPackageName();
    // The showcase button starts the same exit animation, so this is tested before iPrevButtonMsg.
    // Package and player are noted for the way back, and ForceCar keeps the highlight.
    if (bShowcaseMode)
    {
        ForceCar = pSelectedCar != nullptr ? pSelectedCar->mHandle : kNoCar;
        Showcase::FromPackage = package;
        Showcase::FromArgs = iPlayerNum;
        SwitchTo("Showcase.fng", reinterpret_cast<intptr_t>(GetSelectedCarRecord()));
        return;
    }
    ForceCar = kNoCar;
    const bool accept = iPrevButtonMsg == FE_MSG_PAD_ACCEPT;
    if (iPrevButtonMsg != FE_MSG_PAD_ACCEPT && iPrevButtonMsg != FE_MSG_PAD_BACK)
        return;
    // One leave per press: a repeated exit must not copy the car or switch again.
    iPrevButtonMsg = 0;
    CareerSettings *career = Career();
    if (IsOnline())
    {
        // An accepted car was already stored by OnlineActOnSelect, so only backing out has
        // something to write.
        if (!accept)
            if (uint32_t *slot = SelectedCarSlot(0))
                *slot = originalCar;
        SwitchTo("OL_MAIN.fng");
        return;
    }
    if (IsSafehouse())
    {
        // On accept the highlighted car is already current through WriteCurrentCar. Backing out
        // restores the original, unless it is impounded.
        if (!accept && career != nullptr && !IsCarImpounded(originalCar))
            career->SetCurrentCar(originalCar);
        SwitchTo("MainMenu_Sub.fng");
        return;
    }
    if (IsCustomize())
    {
        if (accept && pSelectedCar != nullptr && FEDatabase != nullptr)
        {
            FECarRecord *car = GetSelectedCarRecord();
            uint32_t handle = pSelectedCar->mHandle;
            // A car not yet customised gets a copy of its own, and the copy is selected. A car
            // already customised is used as it is, and so is the original handle if no copy could
            // be made.
            if (car != nullptr && !car->IsCustomized())
                if (FECarRecord *copy = StableOf(0)->CreateNewCustomCar(handle))
                    handle = copy->Handle;
            FEDatabase->GetQuickRaceSettings(cFrontendDatabase::kNumRaceTypes)->SelectedCar[0] = handle;
        }
        SwitchTo("MyCarsManager.fng");
        return;
    }
    // Leaving the lot without buying goes back to free roam.
    if (IsCarLot() && !accept)
    {
        RaceStarter::StartCareerFreeRoam();
        return;
    }
    if (!accept)
    {
        // Player 1 gives up the joystick port and returns to the press start screen for the same
        // player; player 0 returns to the one for player 0.
        if (IsSplit() && iPlayerNum == 1)
        {
            FEDatabase->SetPlayersJoystickPort(1, -1);
            SwitchTo("PressStart.fng", 1, 0xFF);
        }
        else if (IsSplit())
        {
            AllowControllerError(false);
            SwitchTo("PressStart.fng", 0, 0xFF);
        }
        else
        {
            // Highlighting wrote over the slot, so the original car is put back there and, below,
            // in the garage.
            if (uint32_t *slot = SelectedCarSlot(iPlayerNum))
                *slot = originalCar;
            AllowControllerError(false);
            SwitchTo("Track_Options.fng");
            ShowCarInGarage(originalCar);
        }
        return;
    }
    const PlayerSettings *settings = SettingsOf(iPlayerNum);
    // The same test as in Accept. For player 0 in split screen nothing more is done, since Accept
    // has already switched to the second player's press start screen.
    if (FEDatabase != nullptr && FEDatabase->RaceMode != GRace::kRaceType_Drag && settings != nullptr &&
        settings->TransmissionPromptOn)
        ChooseTransmission();
    else if (IsSplit() && iPlayerNum == 0)
        return;
    else
        CommitChangeStartRace(true);
}

// ScrollLists ignores list moves in the career and in customisation, so those moves make no sound
// there. Other triggers pass through unchanged.
eMenuSoundTriggers UIQRCarSelect::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    const bool listMove = msg == FE_MSG_PAD_UP || msg == FE_MSG_PAD_DOWN || msg == 0x480DF13F || msg == 0xB205316C;
    if (listMove && Mode(eFE_GAME_MODE_CUSTOMIZE | eFE_GAME_MODE_CAR_LOT | eFE_GAME_MODE_CAREER))
        return UISND_NONE;
    return trigger;
}

void UIQRCarSelect::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The manager sees each message first, so its impound changes are in place when the pay,
    // marker and box cases below redraw the header.
    if (QRCarSelectBustedManager::IsImpoundInfoVisible())
        TheBustedManager.NotificationMessage(msg, object, param1, param2);
    const char *package = GetPackageName();
    switch (msg)
    {
        case FE_MSG_PAD_LEFT:
            ScrollCars(eSD_PREV);
            return;
        case FE_MSG_PAD_RIGHT:
            ScrollCars(eSD_NEXT);
            return;
        case FE_MSG_PAD_UP:
            ScrollLists(eSD_PREV);
            return;
        case FE_MSG_PAD_DOWN:
            ScrollLists(eSD_NEXT);
            return;
        case kMsgPadButton0:
            // The showcase is closed to locked cars, to impounded cars in the safehouse and to
            // online play. bShowcaseMode then sends Leave to the showcase when the exit completes.
            if (pSelectedCar != nullptr && !pSelectedCar->bLocked && !IsOnline() &&
                !(IsSafehouse() && IsCarImpounded(pSelectedCar->mHandle)))
            {
                Queue(package, FEHashUpper("SHOWCASE"));
                bShowcaseMode = true;
            }
            return;
        case FE_MSG_BUTTON_PRESSED:
        case FE_MSG_PAD_ACCEPT:
            Accept(param1);
            return;
        case FE_MSG_PAD_BACK:
            Back();
            return;
        case FE_MSG_EXIT_COMPLETE:
            Leave();
            return;
        case FE_MSG_TICK:
            TickCarLoad();
            return;
        case FE_MSG_GARAGE_CAMERA_CUE:
            if (IsCarLot())
                if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
                    garage->UpdateCurrentCameraView(false);
            return;
        case FE_MSG_INIT_COMPLETE:
            if (IsSplit())
                Queue(package, 0x841D518A);
            return;
        case FE_MSG_PAD_BUTTON4:
            // Split screen opens the memory card screens and passes kMsgProfileChanged along, the
            // message whose case below rebuilds the list. In other modes the button may add an
            // impound box.
            if (IsSplit())
                MemcardEnter(package, package, iPlayerNum == 1 ? 0x20411 : 0x411, nullptr, nullptr,
                             kMsgProfileChanged, 0x8867412D);
            else if (QRCarSelectBustedManager::IsImpoundInfoVisible())
                TheBustedManager.MaybeAddImpoundBox();
            return;
        case kMsgProfileChanged:
            // The stable may hold other cars after a profile change, so the screen starts over on
            // the stock list.
            filter = kListStock | kRegionAll;
            RefreshCarList();
            RefreshHeader();
            Queue(package, FEHashUpper("ENABLE_INPUTS"));
            return;
        case FE_MSG_PAD_BUTTON5:
            Sell();
            return;
        case kMsgSell:
            SellConfirmed();
            return;
        case kMsgManual:
        case kMsgAuto:
            // The pad that answered the question becomes the player's pad. Player 0 in split
            // screen then hands over to the second player; otherwise the race starts.
            if (FEDatabase != nullptr)
            {
                FEDatabase->SetPlayersJoystickPort(iPlayerNum, FEngMapJoyParamToJoyport(param1));
                if (PlayerSettings *settings = SettingsOf(iPlayerNum))
                    settings->Transmission = msg == kMsgManual ? TRANSMISSION_MANUAL : TRANSMISSION_AUTOMATIC;
            }
            if (IsSplit() && iPlayerNum == 0)
                SwitchTo("PressStart.fng", 1, 0xFF);
            else
                CommitChangeStartRace(false);
            return;
        case kMsgBuyAndDrive:
            Purchase(true);
            return;
        case kMsgBuy:
            Purchase(false);
            return;
        case dialog_message_cancel:
            // In the career the screen is opened again from scratch for the same player.
            if (IsCareer())
                SwitchTo(package, iPlayerNum);
            else if (Mode(eFE_GAME_MODE_QUICK_RACE) && !IsSplit())
                AllowControllerError(false);
            return;
        case QRCarSelectBustedManager::kMsgPay:
        case QRCarSelectBustedManager::kMsgUseMarker:
        case QRCarSelectBustedManager::kMsgAddBox:
            RefreshHeader();
            return;
        default:
            return;
    }
}
