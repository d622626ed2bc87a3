#pragma once
// The screens a bust leaves: PostPursuitInfractionsScreen ("Infractions.fng"), the career bill of
// this pursuit's and earlier unpaid fines, paid with cash (the car may go to the impound) or
// waived with a get-out-of-jail marker, then on to "Car_Select.fng"; and BustedOverlayScreen
// ("BUSTED_OVERLAY.fng"), the ticker over the arrest cinematic that sums the pursuit up. Without
// a career car record the bill shows no figures and neither payment nor impound runs. Main thread
// only.
#include "ui/menu_screen.h"

class FECareerRecord;

class PostPursuitInfractionsScreen : public MenuScreen
{
  public:
    static constexpr uint32_t kButtonMarker = 0xB8A7C6CC; // "BUTTON1"
    static constexpr uint32_t kButtonPay = 0xB8A7C6CD;    // "BUTTON2"
    static constexpr uint32_t kBustedStamp = 0x2347122A;  // "BUSTED_STAMP"
    static constexpr int kMarkerGetOutOfJail = 17;
    static constexpr int kFirstBustMarkers = 4;
    static constexpr unsigned int kArgPaid = 256, kArgImpounded = 512, kArgMarker = 0;

    explicit PostPursuitInfractionsScreen(ScreenConstructorData *sd);
    ~PostPursuitInfractionsScreen() override;
    static MenuScreen *Create(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    // The stamp texture of the current language.
    static unsigned int CalcBustedTexture();
    static void TextureLoadedCallback(void *screen);
    void NotifyBustedTextureLoaded();

    FECareerRecord *WorkingCareerRecord = nullptr;
    bool bStrikeLimitReached = false;
    int AmountToPay = 0;
    int AmountPlayerHas = 0;
    bool bHasMarker = false;
    unsigned int BustedTexture = 0;
    bool bFirstTimeBusted = false;

  private:
    void ButtonPressed(uint32_t button);
    void PayFine();
    void UseMarker();
    // The impound decision after a payment or a marker, then the alert or the car select.
    void Settle(bool usedMarker);
    void ShowMarkers(int markers);
    unsigned int mThisPursuitInfractions = 0;
};

class BustedOverlayScreen : public MenuScreen
{
  public:
    static constexpr uint32_t kTicker = 0xF1ED545A; // "TICKER_DATA"
    explicit BustedOverlayScreen(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
    // The ticker's label for the pursuit record.
    static uint32_t ArrestLabel();
};
