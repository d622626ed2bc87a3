/*
 * Fills the showcase screen for one car and returns to the screen that opened it. The static
 * fields act as the call's parameters: the opener sets them before the screen is built, the
 * constructor picks the rival or stable layout from BlackListNumber, and Leave uses the return
 * fields and resets some of them. Leave also frees a rival's car record, so that record must not
 * be used after the visit.
 */
#include "menus/showcase.h"

#include "input/input_device.h"
#include "input/io_module.h"
#include "input/isteering_wheel.h"
#include "menus/garage_main_screen.h"
#include "menus/ui_rep_sheet_rival_streamer.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "render/video_mode.h"
#include "base/string_hash.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/feng.h"
#include "ui/language.h"

namespace
{
constexpr int kNumWheelPorts = 4;

// Follows each port from device to secondary device to steering wheel interface; a null at any
// step means that port has no wheel.
bool AnyWheelConnected()
{
    IOModule *io = IOModule::GetIOModule();
    if (io == nullptr)
        return false;
    for (int port = 0; port < kNumWheelPorts; ++port)
    {
        InputDevice *device = io->GetDevice(port);
        UTL::COM::Object *secondary = device ? device->GetSecondaryDevice() : nullptr;
        ISteeringWheel *wheel = secondary ? secondary->Find<ISteeringWheel>() : nullptr;
        if (wheel && wheel->IsConnected())
            return true;
    }
    return false;
}

// The shown record is freed with what it owns; a record outside the stable is only marked free.
void FreeShownCar(FECarRecord *car)
{
    if (FEDatabase)
    {
        FEPlayerCarDB &stable = FEDatabase->GetUserProfile(0)->PlayersCarStable;
        // The address tells whether the record belongs to the stable's table: the first entry is
        // inside, the one just past the last is not.
        if (car >= stable.CarTable && car < stable.CarTable + FEPlayerCarDB::kNumCars)
        {
            stable.FreeCar(*car);
            return;
        }
    }
    car->Handle = FECarRecord::kFreeHandle;
}
} // namespace

MenuScreen *CreateShowcase(ScreenConstructorData *sd)
{
    return new Showcase(sd);
}

// The screen argument carries the car pointer itself, so it must be a valid record or zero.
Showcase::Showcase(ScreenConstructorData *sd)
    : MenuScreen(sd), car(reinterpret_cast<FECarRecord *>(sd->Arg)),
      RivalStreamer(new uiRepSheetRivalStreamer(GetPackageName(), false))
{
    const char *package = GetPackageName();
    if (eIsWidescreen() && cFEng::mInstance)
        cFEng::mInstance->QueuePackageMessage(bStringHash("CURRENT_GEN_WIDESCREEN"), package, nullptr);
    // A rival needs both a car and a nonzero number. Without a car neither branch runs, and the
    // streamer is never initialised.
    if (car && BlackListNumber != 0)
    {
        char number[32];
        FECheckedSNPrintf(number, sizeof(number), GetLocalizedString(kRivalNumberLabel),
                          {FEFormatArg::Int(BlackListNumber)});
        FEPrintf(package, static_cast<int>(kRivalNumberString), "%s", number);
        if (cFEng::mInstance)
            cFEng::mInstance->QueuePackageMessage(FEHashUpper("Showcase"), package, nullptr);
        FEPrintf(package, static_cast<int>(kRivalNumberDigits), "%d", BlackListNumber);
        // Number 5 gives the label BLACKLIST_RIVAL_05_AKA.
        FEngSetLanguageHash(package, kRivalAliasString, FEngHashString("BLACKLIST_RIVAL_%02d_AKA", BlackListNumber));
        pTagImg = FEngFindImage(package, kRivalTagImage);
        RivalStreamer->Init(static_cast<unsigned int>(BlackListNumber), nullptr, pTagImg, nullptr);
    }
    else if (car)
    {
        if (FEImage *logo = FEngFindImage(package, kManufacturerLogoImage))
            FEngSetTextureHash(logo, car->GetManuLogoHash());
        if (FEImage *logo = FEngFindImage(package, kCarLogoImage))
            FEngSetTextureHash(logo, car->GetLogoHash());
        RivalStreamer->Init(1, nullptr, nullptr, nullptr);
    }
    // Each pair is an image object and the button texture it gets; an image missing from the
    // package is skipped.
    const uint32_t buttons[3][2] = {{0x66BE0542, 0xFBB0B78E}, {0x000005BC, 0x000005BC}, {0x00000682, 0x00000682}};
    for (const auto &button : buttons)
        if (FEImage *image = FEngFindImage(package, button[0]))
            FEngSetButtonTexture(image, button[1]);
    if (AnyWheelConnected())
        if (FEObject *hint = FEngFindObject(package, kWheelHint))
            FEngSetInvisible(hint);
}

Showcase::~Showcase()
{
    delete RivalStreamer;
}

void Showcase::Leave()
{
    // Queued before FromArgs is reset below, since the opener needs that value back. An empty
    // package name means no switch.
    if (cFEng::mInstance && FromPackage && FromPackage[0] != '\0')
        cFEng::mInstance->QueuePackageSwitch(FromPackage, FromArgs, 0, false);
    if (BlackListNumber != 0)
    {
        // The rival's car was made for this visit only.
        if (car)
            FreeShownCar(car);
        // The record has just been freed, so GetCar must not hand it out again.
        car = nullptr;
        if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
            garage->DisableCarRendering();
    }
    // These statics outlive the screen; a number left here would make the next stable car be
    // presented as a rival's.
    BlackListNumber = 0;
    FromArgs = 0;
}

void Showcase::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    // Accept and back do the same, as there is nothing to confirm on this screen.
    if (msg == FE_MSG_PAD_ACCEPT || msg == FE_MSG_PAD_BACK)
        Leave();
}
