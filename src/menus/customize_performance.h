#pragma once
// The performance screen: the package levels of one performance type (and the junkman part where
// the rules allow it), the car's acceleration, handling and top-speed ratings now and with the
// highlighted level previewed, up to three description lines with brand logos, and the level's
// name. Options own their packages. Main thread only.
#include "menus/customize_screens.h"
#include "ui/fe_slider.h"
#include "vehicle/upgrades.h"

#include <cstdint>

class CustomizePerformance : public CustomizationScreen
{
  public:
    static constexpr int kNumDescLines = 3;
    static constexpr uint32_t kPackageIcon = 0xb8c8c0d4;
    static constexpr uint32_t kJunkmanName = 0xedd14807;
    static constexpr uint32_t kMsgNotCareer = 0xde511657;
    static constexpr uint32_t kLevelName = 0x5e7b09c9; // "ICON_TITLE"

    explicit CustomizePerformance(ScreenConstructorData *sd);

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void RefreshHeader() override;
    void Setup() override;

    Physics::Upgrades::Type GetType() const;
    // The description label of line (1 to 3) of a level (0: the junkman part or the back room).
    static uint32_t GetPerfPkgDesc(Physics::Upgrades::Type type, int level, int line, bool turbo, bool sponsor,
                                   bool rotary);
    // The logo texture of line (1 to 3) of a level; 0 for none.
    uint32_t GetPerfPkgBrand(Physics::Upgrades::Type type, int level, int line);
    // The level's name label: "PN_LEVEL_%d" with level - count + 6 (the top level is always 6).
    static uint32_t GetLevelNameHash(int level, int numPackages);
    // Whether the list ends with the junkman part.
    bool OffersJunkman();
    static eMenuSoundTriggers GetInstallSound(int category);

    FEString *DescLines[kNumDescLines] = {};
    FEImage *DescBullets[kNumDescLines] = {};
    TwoStageSlider AccelSlider;
    TwoStageSlider HandlingSlider;
    TwoStageSlider TopSpeedSlider;

  private:
    void BuildOptions();
    void ShowDescription(SelectablePart *part);
};
