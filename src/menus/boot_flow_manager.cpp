#include "menus/boot_flow_manager.h"

#include "cars/ride_info.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"

namespace
{
// The end of the boot flow: the garage comes up under the menus with the player's car.
void ShowGarage()
{
    RideInfo ride;
    ride.Init(static_cast<CarType>(-1), static_cast<CarRenderUsage>(0), 0, 0);
    CarViewer::ShowCarScreen();
    if (FEDatabase)
        FEDatabase->BuildCurrentRideForPlayer(0, &ride);
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR, CarViewer::eCARVIEWER_PLAYER1_CAR);
    CarViewer::haveLoadedOnce = true;
    CarViewer::ShowAllCars();
}
} // namespace

void BootFlowManager::Init()
{
    if (!mInstance)
        mInstance = new BootFlowManager;
    FEManager::Get()->SetFirstScreen(kHeadScreen, 0, 0);
    ShowGarage();
}

void BootFlowManager::Destroy()
{
    delete mInstance;
    mInstance = nullptr;
}

void BootFlowManager::JumpToHead()
{
    if (cFEng::mInstance)
        cFEng::mInstance->QueuePackageSwitch(kHeadScreen, 0, 0, false);
}
