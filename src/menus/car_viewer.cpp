/*
 * Keeps one shared copy of the car on show and the reason it was set, and forwards requests to the
 * garage screen while its package is pushed. SetRideInfo stores first and forwards second, so
 * GetRideInfo still has the car when no garage is up. Hiding and showing go out as queued messages
 * to the garage package instead of direct calls.
 */
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "ui/feng.h"

RideInfo TopOrFullScreenRide;
CarViewer::eSetRideInfoReasons TopOrFullScreenLoadingReason = CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR;

namespace
{
constexpr int kGaragePriority = 100;
constexpr unsigned int kAllPackages = 255;

bool GarageIsPushed()
{
    // A null cFEng instance counts as not pushed, so FindWhichScreenToUpdate then yields null and
    // its callers do nothing.
    return cFEng::mInstance && cFEng::mInstance->IsPackagePushed(GarageMainScreen::kPackage);
}
} // namespace

void CarViewer::SetRideInfo(const RideInfo *ride, eSetRideInfoReasons reason, eCarViewerWhichCar which)
{
    if (ride == nullptr)
        return;
    TopOrFullScreenRide = *ride;
    TopOrFullScreenLoadingReason = reason;
    // The garage is given the address of the shared copy, not of the caller's object.
    if (GarageMainScreen *garage = FindWhichScreenToUpdate(which))
        garage->SetRideInfo(&TopOrFullScreenRide, reason);
}

void CarViewer::CancelCarLoad(eCarViewerWhichCar which)
{
    if (GarageMainScreen *garage = FindWhichScreenToUpdate(which))
        garage->CancelCarLoad();
}

RideInfo *CarViewer::GetRideInfo(eCarViewerWhichCar)
{
    return &TopOrFullScreenRide;
}

void CarViewer::HideAllCars()
{
    if (cFEng::mInstance)
        cFEng::mInstance->QueueGameMessage(GarageMainScreen::kMsgHide, GarageMainScreen::kPackage, kAllPackages);
}

void CarViewer::ShowAllCars()
{
    if (cFEng::mInstance)
        cFEng::mInstance->QueueGameMessage(GarageMainScreen::kMsgShow, GarageMainScreen::kPackage, kAllPackages);
}

void CarViewer::ShowCarScreen()
{
    // The pushed test keeps a repeated call from stacking a second garage package.
    if (cFEng::mInstance && !GarageIsPushed())
        cFEng::mInstance->PushNoControlPackage(GarageMainScreen::kPackage, kGaragePriority);
}

GarageMainScreen *CarViewer::FindWhichScreenToUpdate(eCarViewerWhichCar)
{
    return GarageIsPushed() ? GarageMainScreen::GetInstance() : nullptr;
}
