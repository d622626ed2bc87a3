#pragma once
// Showcase: the screen of "Showcase.fng" that presents one car, the screen's argument: a car of
// the player's stable, or a blacklist rival's car with the rival's number, alias and tag. The
// screens that open it set where it returns to (FromPackage, FromArgs) and the rival's number;
// the customisation screens also park their highlighted entry, filter and vinyl colours here
// across the visit. A rival's car record is temporary: leaving frees it with its customisation
// and career records. Owns its rival streamer. Main thread only.
#include "ui/menu_screen.h"

#include <cstdint>

struct FECarRecord;
struct FEImage;
class SelectablePart;
class uiRepSheetRivalStreamer;

class Showcase : public MenuScreen
{
  public:
    static constexpr uint32_t kRivalNumberLabel = 0x3A64DE21;
    static constexpr uint32_t kRivalNumberString = 0x242657CE;
    static constexpr uint32_t kRivalNumberDigits = 0xB695A891;
    static constexpr uint32_t kRivalAliasString = 0x7AC3D0C9;
    static constexpr uint32_t kRivalTagImage = 0xF5A2A087;
    static constexpr uint32_t kManufacturerLogoImage = 0x3E01AD1D;
    static constexpr uint32_t kCarLogoImage = 0xB05DD708;
    static constexpr uint32_t kWheelHint = 0xD86AACF8;

    explicit Showcase(ScreenConstructorData *sd);
    ~Showcase() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    FECarRecord *GetCar() const { return car; }
    uiRepSheetRivalStreamer *GetRivalStreamer() const { return RivalStreamer; }

    static inline const char *FromPackage = "";
    static inline int FromArgs = 0;
    static inline int FromIndex = 0;
    static inline int BlackListNumber = 0; // 1 to 15, or 0 for a stable car
    static inline int FromFilter = -1;
    static inline SelectablePart *FromColor[3] = {};

  private:
    void Leave();

    FECarRecord *car;
    FEImage *pTagImg = nullptr;
    uiRepSheetRivalStreamer *RivalStreamer;
};
