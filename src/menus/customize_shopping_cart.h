#pragma once
// The shopping cart of a customisation visit: one row per cart item (vinyl colours, the number
// digits and HUD colours ride on their parent's row), each ticked or not, with prices, trade-ins,
// totals and cash (or the back room's markers), and the checkout through gCarCustomizeManager.
// It is pushed over the screen that opened it and tells that screen how it closed:
// FEMSG_FROM_CART after a purchase or an empty checkout, FEMSG_BACK_OUT when backed out of.
// Main thread only.
#include "menus/customize_screens.h"
#include "ui/widget_menu.h"

#include <cstdint>

class ShoppingCartItem;

// One row: the item's name and price in the stat widget's strings, its tick and trade-in.
class FEShoppingCartItem : public FEStatWidget
{
  public:
    static constexpr uint32_t kTickedTexture = 0x696ae039;
    static constexpr uint32_t kUntickedTexture = 0xe719881c;

    explicit FEShoppingCartItem(ShoppingCartItem *item);
    void Draw() override;
    void SetFocus(const char *package) override;
    void UnsetFocus() override;

    void DrawPartName();
    void SetCheckScripts();
    void SetActiveScripts();

    // The row's name text: the category label, the separator of the language and the part's
    // own text.
    static void BuildPartName(const ShoppingCartItem *item, char *out, int size);
    // Items that ride on another row (vinyl colours, three of the number digits, HUD colours).
    static bool IsListedSlot(int slot);
    static bool IsNumberDigitSlot(int slot);

    FEImage *pCheckIcon = nullptr;
    FEString *pTradeInPrice = nullptr;
    ShoppingCartItem *TheItem;
};

class CustomizeShoppingCart : public UIWidgetMenu
{
  public:
    static constexpr uint32_t kNotEnoughCash = 0x0a984a42;
    static constexpr uint32_t kConfirmed = 0xd05fc3a3;
    static constexpr uint32_t kDeclined = 0x34dc1bcf;
    static constexpr uint32_t kPadButton5 = 0xc519bfc4;

    explicit CustomizeShoppingCart(ScreenConstructorData *sd);
    ~CustomizeShoppingCart() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;

    // Records the opener and pushes the cart over it.
    static void ShowShoppingCart(const char *parentPackage);
    // Leaves the back room if open and returns to the main customisation screen.
    static void ExitShoppingCart();

    void AddItem(ShoppingCartItem *item);
    void ToggleChecked();
    void UncheckAllItems();
    void ClearUncheckedItems();
    bool CanCheckout();
    void SetMarkerAmounts();
    void SetMarkerImages();
    void RefreshHeader();
    FEShoppingCartItem *GetSelectedRow() const { return static_cast<FEShoppingCartItem *>(GetCurrentOption()); }

    static inline const char *pParentPkg = nullptr;
    CustomizeMeter HeatMeter;

  private:
    void CloseWith(uint32_t message);
    void RedrawRows();
};
