// What the gameplay manager calls of the gameplay work that is built later: each group has the
// least behaviour its callers need.
#include "gameplay/gmanager.h"

#include "physics/ivehicle.h"
#include "sim/isimable.h"

// TODO: the stock cars and active characters work completes these; until then no character is
// spawned and no car reserved.
void GManager::UnspawnUselessCharacters() {}
void GManager::ServicePendingCharacters() {}
void GManager::UnspawnAllCharacters() {}
void GManager::ClearStockCars()
{
    mStockCars.clear();
}
// TODO: the stock cars and active characters work completes these (the characters' cars and the
// cop car reserved through the vehicle cache); until then nothing is reserved.
void GManager::PreloadStockCarsForActivity(GActivity *) {}
void GManager::ReserveStockCar(const char *) {}
bool GManager::StockCarsLoaded() const
{
    for (const auto &entry : mStockCars)
    {
        IVehicle *vehicle = nullptr;
        if (entry.second != nullptr && entry.second->QueryInterface(&vehicle) && vehicle->IsLoading())
            return false;
    }
    return true;
}
