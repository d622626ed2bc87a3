#pragma once
// The customisation main screen ("CustomizeMain.fng": the parts, performance and visual branches
// and the switch between the front room, paid in cash, and the back room, paid in reward
// markers) and the category screen ("CustomizeCategory.fng", "CustomizeGenericTop.fng" and their
// back-room twins: the categories of a branch, the rim brands, the vinyl groups, the decal
// locations and the door decal positions). Main thread only.
#include "menus/customize_categories.h"
#include "menus/customize_screens.h"

#include <cstdint>

struct CarPart;

class CustomizeMain : public CustomizeCategoryScreen
{
  public:
    static constexpr uint32_t kEnterBackRoom = 0xa1caff8d; // "BACKROOM"
    static constexpr uint32_t kLeaveBackRoom = 0x005c01c5;
    static constexpr uint32_t kLeaving = 0x6d5d86a1;
    static constexpr uint32_t kMarkersWarningOk = 0x34dc1bec;
    static constexpr uint32_t kPadButton5 = 0xc519bfc4;
    static constexpr uint32_t kBackRoomPrompt = 0xdc6ee739;

    explicit CustomizeMain(ScreenConstructorData *sd);
    ~CustomizeMain() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup() override;

    void BuildOptionsList();
    void SetTitle(bool backRoom);
    void SwitchRooms();

    int iPerfIndex = 0;
    int invalidMarkers = 0;
};

class CustomizeSub : public CustomizeCategoryScreen
{
  public:
    static constexpr uint32_t kPlayerIcon = 0xd0582feb;
    static constexpr uint32_t kMaxOutPrompt = 0x5aec8d91;
    static constexpr uint32_t kStockRimsAlert = 0xbdb19a9f;

    explicit CustomizeSub(ScreenConstructorData *sd);
    ~CustomizeSub() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup() override;

    CustomizeMainOption *FindInCartOption();
    // The rim brand's option index (2 to 11; 1, the stock option, for any other brand).
    static int GetRimBrandIndex(const CarPart *rim);
    // The vinyl group's option index (group + 2; 1 for no vinyl).
    static int GetVinylGroupIndex(const CarPart *vinyl);

    int InstalledPartOptionIndex = 0;
    int InCartPartOptionIndex = 0;
    uint32_t TitleHash = 0;

  private:
    void SetupBranch();
    void SetupRimBrands();
    void SetupVinylGroups();
    void SetupDecalLocations();
    void SetupDoorPositions();
    // The installed and in-cart indices of the brand or group menu.
    void FindIndices();
    bool IsBrandOrGroupMenu() const { return Category == CC_RIM_BRANDS || Category == CC_VINYL_TYPES; }
    int StockSlot() const;
    void AddStockOption(SelectablePart *stock, uint32_t icon, int category);
    bool IsRimPaintHighlighted() const;
};
