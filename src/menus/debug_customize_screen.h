#pragma once
// DebugCarCustomizeScreen: the development screen of "UI_DebugCarCustomize.fng" that tries every
// car part on every car of profile 0's stable through gCarCustomizeManager: it steps cars, slots
// and the parts fitting the slot (ten at a time while button 3 is held), previews, installs,
// resets to stock and prints the car as a preset. A car without a customisation record borrows
// the screen's scratch record while it is shown and gives it back when the screen moves on or
// closes; with no free record in the stable nothing is borrowed. Main thread only.
#include "ui/menu_screen.h"

#include <cstdint>
#include <vector>

struct CarPart;
struct FECarRecord;
struct FECustomizationRecord;


class DebugCarCustomizeScreen : public MenuScreen
{
  public:
    static constexpr uint32_t kCarRow = 0x036DB742;
    static constexpr uint32_t kSlotRow = 0x036DB743;
    static constexpr uint32_t kPartRow = 0x036DB746;
    static constexpr uint32_t kPadAccept = 0x406415E3;
    static constexpr uint32_t kPadBack = 0x911AB364;
    static constexpr uint32_t kPadLeft = 0x9120409E;
    static constexpr uint32_t kPadRight = 0xB5971BF1;
    static constexpr uint32_t kPadButton0 = 0xC519BFBF;
    static constexpr uint32_t kPadButton1 = 0xC519BFC0;
    static constexpr uint32_t kPadButton3 = 0xC519BFC2;
    static constexpr uint32_t kPadButton3Released = 0xE086D2E6;
    static constexpr int kFastScroll = 10;

    struct DebugCarOption
    {
        char String[64];
        int Intval;
    };

    explicit DebugCarCustomizeScreen(ScreenConstructorData *sd);
    ~DebugCarCustomizeScreen() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    void BuildOptionsLists();
    void LoadCurrentCar();
    void RebuildPartsList();
    void NewPreviewPart();
    void InstallPreviewingPart();
    void DumpPresetRide();
    void Redraw();

    FECarRecord *GetCurrentCar() const;
    int GetCurrentSlot() const;
    CarPart *GetCurrentPart() const;
    int GetFastScroll() const { return iFastScroll; }
    int GetNumCars() const { return static_cast<int>(FilteredCarsList.size()); }
    int GetCurrentCarIndex() const { return pDebugCar; }
    int GetNumParts() const { return static_cast<int>(InstallableParts.size()); }
    int GetCurrentPartIndex() const { return CurrentInstallablePart; }

  private:
    // Gives the scratch record back when the current car borrowed it.
    void DetachScratch();
    static int Step(int index, int by, int count);

    std::vector<uint32_t> FilteredCarsList; // car handles sorted by debug name
    int pDebugCar = 0;
    std::vector<DebugCarOption> CarTypeNameHashes;
    int CurrentCarTypeNameHash = 0;
    std::vector<DebugCarOption> LookupCarSlotIDs;
    int CurrentLookupSlotID = 0;
    std::vector<DebugCarOption> CarPartNameHashes;
    int CurrentPartNameHash = 0;
    std::vector<CarPart *> InstallableParts;
    int CurrentInstallablePart = 0;
    FECustomizationRecord *custom = nullptr;
    bool wasCarCustomized = false;
    int iFastScroll = 1;
};
