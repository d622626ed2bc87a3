#pragma once
// The rim screen (one brand's rims of one size, the size stepped with the triggers inside the car
// type's range) and the decal screen (the decals of one location or door position, in a black
// and a white variant, after an option standing for no decal). Options own their parts. Main
// thread only.
#include "menus/customize_screens.h"

#include <cstdint>

struct CarPart;

// The rim's size in inches (its attribute 0xeb0101e2, a signed byte); 0 without a part.
int GetRimSize(const CarPart *part);
// The size after a step of direction, wrapping inside [min, max].
int WrapRimSize(int size, int direction, int min, int max);

class CustomizeRims : public CustomizationScreen
{
  public:
    static constexpr uint32_t kTitleLabel = 0xe167f7c8;
    static constexpr uint32_t kRimIcon = 0x0294d2a3;
    static constexpr uint32_t kSizeText = 0xe6782841;

    explicit CustomizeRims(ScreenConstructorData *sd);

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup() override;

    unsigned int GetCategoryBrandHash() const;
    // index: the option to highlight (from 1); -1 the active rim's.
    void BuildRimsList(int index);
    void ScrollRimSizes(int direction);

    int InnerRadius = 0;
    int MinRadius = 0;
    int MaxRadius = 0;
};

class CustomizeDecals : public CustomizationScreen
{
  public:
    static constexpr uint32_t kDecalIcon = 0x697b4ad4;
    static constexpr uint32_t kNoDecalName = 0x60a662f5;
    static constexpr uint32_t kVariantText = 0x889bacb6;
    static constexpr uint32_t kBlackLabel = 0x41f0a3a5;
    static constexpr uint32_t kWhiteLabel = 0x436a98e9;

    explicit CustomizeDecals(ScreenConstructorData *sd);

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup() override;

    void BuildDecalList(unsigned int brand);
    int GetSlot() const { return Slot; }
    // The decal slot of a location or a door position (from the door it was opened from).
    static int GetSlotIDFromCategory(int category, int fromCategory);
    // Black: "NAME" equals the brand; white: "NAME" is the brand continued over "_WHITE".
    static bool IsDecalOfVariant(const CarPart *part, bool black);

    bool bIsBlack = true;
    static inline int CurrentDecalLocation = 1281; // CC_DECAL_WINDSHIELD

  private:
    int Slot = 0;
};
