#pragma once
// The my-cars page of the garage ("MyCarsManager.fng"): up to 20 quick-race custom cars of the
// stable on a 5 x 2 grid with an add-a-car entry after them, the highlighted car's performance
// bars, the highlighted car shown in the garage once the highlight has rested, and actions to
// customise, delete, show off in the showcase, or add a car. Leaving with a changed stable goes
// through the card's save prompt. Main thread only.
#include "main/timer.h"
#include "ui/array_scroller.h"
#include "ui/fe_slider.h"

#include <cstdint>

struct FECarRecord;

// One grid entry: a custom car by its handle, or the add-a-car entry.
class CarDatum : public ArrayDatum
{
  public:
    static constexpr uint32_t kAddCarHandle = 0xFFFFFFFFu;

    CarDatum(uint32_t icon, uint32_t label, uint32_t handle) : ArrayDatum(icon, label), Handle(handle) {}
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    bool IsAddEntry() const { return Handle == kAddCarHandle; }

    uint32_t Handle;

  private:
    bool bActed = false; // one press starts one visit, however many messages it sends
};

class MyCarsManager : public ArrayScrollerMenu
{
  public:
    static constexpr const char *kPackage = "MyCarsManager.fng";
    static constexpr int kMaxCustomCars = 20;
    static constexpr float kCarLoadDelaySeconds = 0.25f;
    static constexpr uint32_t kMemcardSaveOp = 0x2000B3;
    static constexpr uint32_t kDeleteConfirmed = 0xD05FC3A3;
    static constexpr uint32_t kDeleteDeclined = 0x34DC1BCF;
    static constexpr uint32_t kPadButton5 = 0xC519BFC4;

    explicit MyCarsManager(ScreenConstructorData *sd);
    ~MyCarsManager() override = default;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void RefreshHeader() override;

    void Setup();
    static bool CanAddMoreCars();
    void RefreshCarList();
    void UpdateSliders();
    void UpdateCar();
    CarDatum *GetHighlighted() const { return static_cast<CarDatum *>(GetCurrentDatum()); }

    TwoStageSlider AccelerationSlider;
    TwoStageSlider TopSpeedSlider;
    TwoStageSlider HandlingSlider;
    FECarRecord *pSelectedCar = nullptr;
    Timer tCarLoadTimer;
    bool bGoToShowcase = false;
};
