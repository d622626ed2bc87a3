#pragma once
// UIQRCarSelect: the car select of "Car_Select.fng", one screen for five situations told apart
// by the front-end mode: quick race (split screen once per player), online and LAN, customise,
// the career safehouse (strikes, heat, impound, sale) and the car dealership (purchase). It lists
// the stable's cars of one list filter, shows the highlighted car's name, logos and performance
// bars, and loads the car into the garage behind the menu a quarter of a second after the
// highlight settles; accept within that quarter second is ignored. The argument carries the
// player in bits 0 to 7 and the busted animation in bits 8 to 15. Owns its list, its strike
// panel, its heat meter and its bars. Main thread only.
#include "menus/customize_screens.h"
#include "menus/qr_car_select_busted_manager.h"
#include "menus/qr_selectable.h"
#include "main/timer.h"
#include "ui/fe_slider.h"
#include "ui/menu_screen.h"
#include "ui/scroll_dir.h"

#include <cstdint>

struct FECarRecord;
struct FEImage;
struct FEString;

// The car the list highlights when it is next set up (the showcase hands it back); 0xFFFFFFFF for
// none.
extern uint32_t ForceCar;
// The player whose car the current car select picks (0 or 1).
extern int gPlayerNum;

// Orders by the car's "frontend" UnlockedAt, larger first: the cars available earliest lead.
int SortCarsByUnlock(SelectableCar *a, SelectableCar *b);
// The limited build's cars (flag: GetTobrinBuild; filter: the list's filter bits).
bool IsValidTobrinCar(FECarRecord *car, unsigned int filter, int flag);

class UIQRCarSelect : public MenuScreen
{
  public:
    static constexpr unsigned int kListStock = 0x1, kListCareer = 0x2, kListQuickRace = 0x4, kListBonus = 0x8,
                                  kListPreset = 0x10, kListDebug = 0x20, kRegionAll = 0xF0000;
    static constexpr uint32_t kMsgSell = 0xA46253BA;
    static constexpr uint32_t kMsgBuyAndDrive = 0xD05FC3A3;
    static constexpr uint32_t kMsgBuy = 0xB1EE867D;
    static constexpr uint32_t kMsgManual = 0x5F5E3886;
    static constexpr uint32_t kMsgAuto = 0x1A2826E1;
    static constexpr uint32_t kMsgLoaderAppear = 0xA05A328E;
    static constexpr uint32_t kMsgLoaderLeave = 0x913FA282;
    static constexpr float kLoadDelay = 0.25f; // s the highlight rests before the car loads
    static constexpr int kMostPurchasedCars = 9;

    explicit UIQRCarSelect(ScreenConstructorData *sd);
    ~UIQRCarSelect() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void Setup();
    // The layout message of the situation.
    static uint32_t LayoutMessage();
    int GetFilterType() const;
    void SetupForPlayer(int player);
    void RefreshCarList();
    void RefreshBonusCarList();
    void ClearCarList();
    void SetSelectedCar(SelectableCar *node, int player);
    FECarRecord *GetSelectedCarRecord() const;
    void ScrollCars(eScrollDir dir);
    void ScrollLists(eScrollDir dir);
    void RefreshHeader();
    void UpdateSliders();
    void ChooseTransmission();
    void OnlineActOnSelect();
    bool IsCarImpounded(uint32_t handle) const;
    void CommitChangeStartRace(bool allowControllerError);
    // The delayed load: on the tick, once the highlight has rested long enough.
    void TickCarLoad();
    // True once the highlight has rested kLoadDelay since it last changed.
    bool HighlightSettled() const;
    static int GetBonusUnlockBinNumber(uint32_t handle);
    static uint32_t GetBonusUnlockText(uint32_t handle);

    void Accept(uint32_t param1);
    void Back();
    void Leave();
    void Sell();
    void SellConfirmed();
    void Purchase(bool makeCurrent);

    bTList<SelectableCar> FilteredCarsList;
    SelectableCar *pSelectedCar = nullptr;
    Timer tLastEventTimer;
    FEImage *pManuLogo = nullptr;
    FEImage *pCarBadge = nullptr;
    FEString *pCarName = nullptr;
    FEString *pCarNameShadow = nullptr;
    FEString *pFilter = nullptr;
    uint32_t ListHandles[6];
    uint32_t originalCar = 0xFFFFFFFF;
    QRCarSelectBustedManager TheBustedManager;
    CustomizeMeter TheHeatMeter;
    TwoStageSlider AccelerationSlider;
    TwoStageSlider TopSpeedSlider;
    TwoStageSlider HandlingSlider;
    bool bLoadingBarActive = false;
    bool bShowcaseMode = false;
    unsigned int filter = 0;
    uint32_t iPrevButtonMsg = 0;
    int iPlayerNum = 0;

  private:
    void WriteCurrentCar(uint32_t handle);
    uint32_t *SelectedCarSlot(int player) const;
    void CancelCarLoad();
    void ShowCarInGarage(uint32_t handle);
    void Alert(uint32_t label);
};
