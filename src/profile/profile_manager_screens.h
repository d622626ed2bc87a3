#pragma once
// The profile menus of the main menu: the profile manager ("MC_ProfileManager.fng": create, load,
// save, delete) and the delete-profile menu ("MC_Deleteprofile.fng": create, delete), icon
// carousels whose options hand over to the card screens with an operation code. They show the
// current profile's name and grey out "save" until a profile is loaded. Main thread only.
#include "ui/icon_scroller.h"

#include <cstdint>

// One card operation: React on "BUTTON_PRESSED" enters the card screens with it.
class PMOption : public IconOption
{
  public:
    PMOption(uint32_t icon, uint32_t name, uint32_t op, uint32_t extra1 = 0, uint32_t extra2 = 0)
        : IconOption(icon, name, 0), mOp(op), mExtra1(extra1), mExtra2(extra2)
    {
    }
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;

    uint32_t mOp;
    uint32_t mExtra1;
    uint32_t mExtra2;
};

class UIProfileManager : public IconScrollerMenu
{
  public:
    explicit UIProfileManager(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
    void Refresh();

    PMOption *mpSave = nullptr;
};

class UIDeleteProfile : public IconScrollerMenu
{
  public:
    explicit UIDeleteProfile(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
    void Refresh();
};
