#pragma once
// The racing-number screen: two digits chosen with up and down (left and right pick the digit
// edited), shown and bought for the right door; the left door carries the same number at no
// charge. Owns both digit lists. A plain menu screen with its own header display. Main thread
// only.
#include "base/blist.h"
#include "menus/customize_screens.h"
#include "ui/menu_screen.h"

#include <cstdint>

class SelectablePart;

class CustomizeNumbers : public MenuScreen
{
  public:
    static constexpr uint32_t kTitleLabel = 0x6857e5ac;
    static constexpr uint32_t kLeftDigit = 0x2a08ba92;
    static constexpr uint32_t kRightDigit = 0x1a88dc05;
    static constexpr uint32_t kPairGroup = 0x7a8355d9;

    explicit CustomizeNumbers(ScreenConstructorData *sd);
    ~CustomizeNumbers() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();
    void RefreshHeader();
    void ScrollNumbers(int direction);
    void UnsetShoppingCart();

    bTList<SelectablePart> LeftNumberList;
    bTList<SelectablePart> RightNumberList;
    SelectablePart *TheLeftNumber = nullptr;
    SelectablePart *TheRightNumber = nullptr;
    int Category;
    int FromCategory;
    short LeftDisplayValue = -1;
    short RightDisplayValue = -1;
    bool bLeft = true;
    CustomizationScreenHelper DisplayHelper;

    static inline bool bShowcaseOn = false;

  private:
    bool HasDigits() const { return LeftDisplayValue != -1 && RightDisplayValue != -1; }
    void Accept();
    void AddToCart();
    void RemoveNumbers();
    void ResetDigits();
    void PreviewDigits();
};
