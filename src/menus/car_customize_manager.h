#pragma once
// CarCustomizeManager: the one owner of a customisation visit (gCarCustomizeManager). It holds the
// stable car being customised, a preview copy of its customisation record that the garage shows,
// a vehicle attribute instance carrying the previewed performance package, and the shopping cart
// with trade-ins. It prices parts and packages, checks out into the stable (cash, or reward
// markers in the back room), previews heat, and builds the lists of selectable parts the
// customisation screens show (the lists are the caller's to destroy). The cart owns its items and
// each item its parts. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/blist.h"
#include "profile/fe_customization_record.h"
#include "vehicle/upgrades.h"

#include <cstdint>

struct CarPart;
struct FECarRecord;
class FECareerRecord;

enum eCustomizeEntryPoint : int
{
    CEP_GAMEPLAY = 0,
    CEP_MAIN_MENU = 1,
    CEP_ONLINE_MENU = 2,
};

enum eCustomizePartState : int
{
    CPS_AVAILABLE = 1,
    CPS_LOCKED = 2,
    CPS_NEW = 3,
    CPS_GAME_STATE_MASK = 15,
    CPS_INSTALLED = 16,
    CPS_IN_CART = 32,
    CPS_PLAYER_STATE_MASK = 240,
};

enum eCustomizeCartTotals : int
{
    CCT_PART_PRICES = 0,
    CCT_TRADE_IN = 1,
    CCT_TOTAL = 2,
};

enum ePerformanceRatingType : int
{
    PRT_TOP_SPEED = 0,
    PRT_HANDLING = 1,
    PRT_ACCELERATION = 2,
};

enum ePerformancePkgLevels : int
{
    PPL_STOCK = 0,
    PPL_LEVEL_1 = 1,
    PPL_LEVEL_6 = 6,
    PPL_LEVEL_JUNKMAN = 7,
};

// Entry and room state of the customisation screens.
extern eCustomizeEntryPoint g_TheCustomizeEntryPoint;
extern FECarRecord *g_pCustomizeCarRecordToUse;
extern bool g_bCustomizeInBackRoom;
extern bool g_bCustomizeInPerformance;
extern bool g_bCustomizeInParts;
extern bool g_bCustomizeManagerHasControl;
// Development switch: every visit counts as career mode with one customise marker.
extern bool g_bTestCareerCustomization;
constexpr float gTradeInFactor = 0.25f; // share of a traded-in part's price credited back

// Clears the room flags, opens "CustomizeMain.fng" unless entered from the open world, and keeps
// the entry point and car for the main customisation screen.
void BeginCarCustomize(eCustomizeEntryPoint entry, FECarRecord *car);
inline bool CustomizeIsInBackRoom() { return g_bCustomizeInBackRoom; }
inline void CustomizeSetInBackRoom(bool on) { g_bCustomizeInBackRoom = on; }
inline bool CustomizeIsInPerformance() { return g_bCustomizeInPerformance; }
inline void CustomizeSetInPerformance(bool on) { g_bCustomizeInPerformance = on; }
inline bool CustomizeIsInParts() { return g_bCustomizeInParts; }
inline void CustomizeSetInParts(bool on) { g_bCustomizeInParts = on; }

// One choosable item: a car part in a slot, or a level of a performance package.
class SelectablePart : public bTNode<SelectablePart>
{
  public:
    SelectablePart(CarPart *part, int slot, unsigned int level, Physics::Upgrades::Type type, bool package,
                   eCustomizePartState state, int price, bool junkman)
        : ThePart(part), CarSlotID(slot), UpgradeLevel(level), PhysicsType(type), PerformancePkg(package),
          PartState(state), Price(price), JunkmanPart(junkman)
    {
    }
    // Copies the eight fields, not the list links.
    SelectablePart(const SelectablePart &other)
        : bTNode<SelectablePart>(), ThePart(other.ThePart), CarSlotID(other.CarSlotID),
          UpgradeLevel(other.UpgradeLevel), PhysicsType(other.PhysicsType), PerformancePkg(other.PerformancePkg),
          PartState(other.PartState), Price(other.Price), JunkmanPart(other.JunkmanPart)
    {
    }
    SelectablePart &operator=(const SelectablePart &) = delete;
    virtual ~SelectablePart() = default;

    CarPart *GetPart() const { return ThePart; }
    int GetSlotID() const { return CarSlotID; }
    unsigned int GetUpgradeLevel() const { return UpgradeLevel; }
    Physics::Upgrades::Type GetPhysicsType() const { return PhysicsType; }
    bool IsPerformancePkg() const { return PerformancePkg; }
    eCustomizePartState GetPartState() const { return PartState; }
    int GetPrice() const { return Price; }
    bool IsJunkmanPart() const { return JunkmanPart; }

    bool IsAvailable() const { return (PartState & CPS_GAME_STATE_MASK) == CPS_AVAILABLE; }
    bool IsLocked() const { return (PartState & CPS_GAME_STATE_MASK) == CPS_LOCKED; }
    bool IsNew() const { return (PartState & CPS_GAME_STATE_MASK) == CPS_NEW; }
    bool IsInstalled() const { return (PartState & CPS_INSTALLED) != 0; }
    bool IsInCart() const { return (PartState & CPS_IN_CART) != 0; }
    void SetPartState(eCustomizePartState state) { PartState = state; }
    void SetInCart() { PartState = static_cast<eCustomizePartState>(PartState | CPS_IN_CART); }
    void UnSetInCart() { PartState = static_cast<eCustomizePartState>(PartState & ~CPS_IN_CART); }
    void SetInstalled() { PartState = static_cast<eCustomizePartState>(PartState | CPS_INSTALLED); }
    void SetPrice(int price) { Price = price; }

    CarPart *ThePart;
    int CarSlotID;
    unsigned int UpgradeLevel;
    Physics::Upgrades::Type PhysicsType;
    bool PerformancePkg;
    eCustomizePartState PartState;
    int Price;
    bool JunkmanPart;
};

// One line of the cart; owns the part bought and the part traded in (null when none).
class ShoppingCartItem : public bTNode<ShoppingCartItem>
{
  public:
    ShoppingCartItem(SelectablePart *toBuy, SelectablePart *tradeIn) : ToBuy(toBuy), TradeIn(tradeIn) {}
    ShoppingCartItem(const ShoppingCartItem &) = delete;
    ShoppingCartItem &operator=(const ShoppingCartItem &) = delete;
    virtual ~ShoppingCartItem();

    SelectablePart *GetBuyingPart() const { return ToBuy; }
    SelectablePart *GetTradeInPart() const { return TradeIn; }
    int GetPartPrice() const { return ToBuy != nullptr ? ToBuy->GetPrice() : 0; }
    // What the traded-in part is worth: its price times gTradeInFactor, truncated.
    int GetTradeInPrice() const;
    void ToggleActive() { bActive = !bActive; }
    bool IsActive() const { return bActive; }

    SelectablePart *ToBuy;
    SelectablePart *TradeIn;
    bool bActive = true;
};

class CarCustomizeManager
{
  public:
    CarCustomizeManager();
    ~CarCustomizeManager();
    CarCustomizeManager(const CarCustomizeManager &) = delete;
    CarCustomizeManager &operator=(const CarCustomizeManager &) = delete;

    // Starts a visit on the car; false (and no control) for a null car or a car without a
    // customisation record. Ignored (true) while a visit is on.
    bool TakeControl(eCustomizeEntryPoint entry, FECarRecord *car);
    void RelinquishControl();
    bool HasControl() const { return g_bCustomizeManagerHasControl; }
    FECarRecord *GetTuningCar() const { return TuningCar; }
    FECustomizationRecord &GetPreviewRecord() { return PreviewRecord; }
    Attrib::Gen::pvehicle &GetPVehicle() { return ThePVehicle; }

    // The cart.
    ShoppingCartItem *AddToCart(SelectablePart *part);
    bool RemoveFromCart(ShoppingCartItem *item);
    void EmptyCart();
    ShoppingCartItem *IsPartTypeInCart(const SelectablePart *part);
    ShoppingCartItem *IsPartTypeInCart(int slot);
    ShoppingCartItem *IsPartTypeInCart(Physics::Upgrades::Type type);
    ShoppingCartItem *IsPartInCart(const SelectablePart *part);
    CarPart *GetActivePartFromSlot(int slot);
    bool DoesCartHaveActiveParts();
    int GetCartTotal(eCustomizeCartTotals kind);
    bTList<ShoppingCartItem> &GetCart() { return ShoppingCart; }
    int GetNumPartsInCart() const { return NumPartsInCart; }
    // The back room: false when some marker kind would be spent below zero (nothing then changes).
    bool CanAffordCheckout();
    // Pays and installs the active items; in the back room a checkout short of markers is
    // refused (false), with an alert over alertParent when one is given.
    bool Checkout(const char *alertParent = nullptr);
    bool CanTradeIn(const SelectablePart *part) const;
    int GetPartPrice(const SelectablePart *part);

    void SetTempColoredPart(SelectablePart *part);
    void ClearTempColoredPart() { SetTempColoredPart(nullptr); }
    SelectablePart *GetTempColoredPart() const { return TheTempColoredPart; }

    // Parts and packages on the car.
    CarPart *GetStockCarPart(int slot);
    void ResetToStockCarParts();
    void ResetPreview();
    void PreviewPart(int slot, CarPart *part);
    void InstallPart(int slot, CarPart *part);
    CarPart *GetInstalledCarPart(int slot);
    void PreviewPerfPkg(Physics::Upgrades::Type type, int level);
    void InstallPerfPkg(Physics::Upgrades::Type type, int level);
    int GetInstalledPerfPkg(Physics::Upgrades::Type type);
    bool IsJunkmanInstalled(Physics::Upgrades::Type type);
    static int GetMaxPackages(Physics::Upgrades::Type type);
    int GetNumPackages(Physics::Upgrades::Type type);
    // The unlock and cost level of the car's package level L.
    int GetMappedPackageLevel(Physics::Upgrades::Type type, int level);
    bool CanInstallJunkman(Physics::Upgrades::Type type);
    void MaxOutPerformance();
    float GetPerformanceRating(ePerformanceRatingType kind, bool preview);

    // Heat.
    void UpdateHeatOnVehicle(const SelectablePart *part, FECareerRecord *record);
    float GetActualHeat();
    float GetPreviewHeat(const SelectablePart *part);
    float GetCartHeat();

    // Unlocks.
    static int GetUnlockFilter();
    unsigned int GetUnlockHash(int category, int level);
    bool IsPartInstalled(const SelectablePart *part);
    bool IsPartLocked(const SelectablePart *part, int level);
    bool IsPartNew(const SelectablePart *part, int level);
    bool IsCategoryNew(int category);
    bool IsCategoryLocked(int category, bool backRoom);
    bool IsRimCategoryLocked(int category, bool backRoom);
    bool IsVinylCategoryLocked(int category, bool backRoom);

    int GetMinInnerRadius();
    int GetMaxInnerRadius();
    void GetCarPartList(int slot, bTList<SelectablePart> &list, unsigned int filter);
    void GetPerformancePartsList(Physics::Upgrades::Type type, bTList<SelectablePart> &list);
    static bool IsCareerMode();
    bool IsTurbo();
    bool IsRotaryCar();
    bool IsHeroCar();
    bool IsSponsorCar();
    static int GetNumCustomizeMarkers();

  private:
    FECustomizationRecord *GetStableRecord();
    FECareerRecord *GetCareerRecord();
    int GetCarType() const;
    // The stable's ride with the preview record written in, handed to the car viewer.
    void ShowPreview();
    eCustomizePartState ComputeState(const SelectablePart &part, int level);
    // A scratch career record at the car's heat, with each active cart item applied (except the
    // items of skipSlot); the heat it ends with.
    float HeatWithCart(float start, int skipSlot);

    eCustomizeEntryPoint EntryPoint = CEP_MAIN_MENU;
    FECarRecord *TuningCar = nullptr;
    Attrib::Gen::pvehicle ThePVehicle;
    FECustomizationRecord PreviewRecord;
    bTList<ShoppingCartItem> ShoppingCart;
    int NumPartsInCart = 0;
    SelectablePart *TheTempColoredPart = nullptr;
};

extern CarCustomizeManager gCarCustomizeManager;

// Frees every part of a list of selectable parts.
void DeleteSelectableParts(bTList<SelectablePart> &list);
