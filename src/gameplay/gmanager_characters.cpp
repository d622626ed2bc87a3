// The gameplay manager's active characters (serviced one spawn and one unspawn a tick) and its pool
// of stock cars, with its answers as a vehicle cache.
#include "ai/itraffic_mgr.h"
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/inis.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "sim/isimable.h"

#include <algorithm>

namespace
{
const uint32_t kChildrenKey = Attrib::StringToKey("Children");
const uint32_t kCarTypeKey = Attrib::StringToKey("CarType");
const uint32_t kCarTypeLowMemKey = Attrib::StringToKey("CarTypeLowMem");
const uint32_t kForcePreloadKey = Attrib::StringToKey("ForcePreload");

// Reads one 32-bit element of an attribute. The size of 4 passed to the read has to match the type
// dereferenced, so this suits only attributes whose elements are whole words. The index picks an
// element of an array attribute, as the walk over the children does.
uint32_t ReadWord(const Attrib::Instance &instance, uint32_t key, unsigned int index = 0)
{
    return *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(instance, key, index, 4));
}

// Compares the objects behind two interface pointers. A plain pointer comparison would not do,
// since an ISimable and an IVehicle of the same car can have different addresses.
bool SameObject(const UTL::COM::IUnknown *a, const UTL::COM::IUnknown *b)
{
    return UTL::COM::ComparePtr(a, b);
}
} // namespace

// ---- Active characters ----

void GManager::AttachCharacter(GCharacter *character)
{
    // Null and a character already listed are ignored, so each appears at most once. New ones go
    // to the back, which keeps the list in order of attachment; OnQueryVehicleCache relies on who
    // stands first.
    if (character != nullptr &&
        std::find(mActiveCharacters.begin(), mActiveCharacters.end(), character) == mActiveCharacters.end())
        mActiveCharacters.push_back(character);
}

void GManager::DetachCharacter(GCharacter *character)
{
    auto it = std::find(mActiveCharacters.begin(), mActiveCharacters.end(), character);
    if (it != mActiveCharacters.end())
        mActiveCharacters.erase(it);
}

void GManager::UnspawnAllCharacters()
{
    // The front is read afresh on every pass because Unspawn may itself take the character out of
    // the list. The check after it makes each pass shorten the list, so the loop ends.
    while (!mActiveCharacters.empty())
    {
        GCharacter *first = mActiveCharacters.front();
        first->Unspawn();
        // A character put in the list by hand is not marked as attached, and does not leave it.
        if (!mActiveCharacters.empty() && mActiveCharacters.front() == first)
            mActiveCharacters.erase(mActiveCharacters.begin());
    }
}

// A character still unspawned in the list found no car when it spawned; it is tried again here, so
// that it gets one once a car can be had.
void GManager::ServicePendingCharacters()
{
    // Stops at the first spawn that succeeds; a failed attempt lets the next character try in the
    // same call. Indexing with a fresh size check, rather than iterators, tolerates a list that
    // changes during an attempt.
    for (unsigned int i = 0; i < mActiveCharacters.size(); ++i)
    {
        GCharacter *character = mActiveCharacters[i];
        const bool waiting = character->SpawnPending() || character->GetState() == GCharacter::kCharState_Unspawned;
        if (waiting && character->AttemptSpawn())
            return;
    }
}

void GManager::UnspawnUselessCharacters()
{
    for (GCharacter *character : mActiveCharacters)
    {
        if (character->IsNoLongerUseful())
        {
            character->Unspawn();
            // Leaving at once is what limits this to one a call, and it is also needed because
            // Unspawn may alter the list the loop is walking.
            return;
        }
    }
}

// ---- Stock cars ----

void GManager::PreloadStockCarsForActivity(GActivity *activity)
{
    // The old pool goes before the null test, so passing null simply empties it.
    ClearStockCars();
    if (activity == nullptr)
        return;
    const GRaceParameters *race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromActivity(activity) : nullptr;
    // In a drag race every character reached has its car reserved, whatever its own ForcePreload
    // says.
    const bool force = race != nullptr && race->GetRaceType() == GRace::kRaceType_Drag;
    std::vector<GRuntimeInstance *> visited;
    RecursivePreloadCharacterCars(activity, force, visited);
}

void GManager::RecursivePreloadCharacterCars(GRuntimeInstance *instance, bool force,
                                             std::vector<GRuntimeInstance *> &visited)
{
    // Instances can refer to each other, so the visited list stops endless recursion and repeated
    // work. The instance is recorded before its children are walked, which also covers one that
    // leads back to itself.
    if (std::find(visited.begin(), visited.end(), instance) != visited.end())
        return;
    visited.push_back(instance);
    if (instance->GetType() == kGameplayObjType_Character)
    {
        const char *lowMem = ReadVaultText(*instance, kCarTypeLowMemKey);
        // A non-empty low-memory car type wins; otherwise the normal one is used. ReserveStockCar
        // ignores a null or empty name.
        const char *carType = lowMem != nullptr && *lowMem != '\0' ? lowMem : ReadVaultText(*instance, kCarTypeKey);
        if (force || ReadWord(*instance, kForcePreloadKey) != 0)
            ReserveStockCar(carType);
    }
    const unsigned int count = instance->Get(kChildrenKey).GetLength();
    for (unsigned int i = 0; i < count; ++i)
    {
        // Children are stored as keys, and one that resolves to no instance is skipped.
        if (GRuntimeInstance *child = FindInstance(ReadWord(*instance, kChildrenKey, i)))
            RecursivePreloadCharacterCars(child, force, visited);
    }
}

void GManager::ReserveStockCar(const char *carTypeName)
{
    if (carTypeName == nullptr || *carTypeName == '\0')
        return;
    const uint32_t key = Attrib::StringHash32(carTypeName);
    // The pool holds one car per type: three characters sharing a type lead to a single reserved
    // car.
    if (mStockCars.count(key) != 0)
        return;
    const UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    const UMath::Vector3 origin = {0.0f, 0.0f, 0.0f};
    VehicleParams params(DRIVER_NONE, key, forward, origin, nullptr, this, nullptr, 0);
    ISimable *car = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    if (car == nullptr)
        return;
    IVehicle *vehicle = nullptr;
    // The car waits in the pool deactivated until something takes it.
    if (car->QueryInterface(&vehicle))
        vehicle->Deactivate();
    mStockCars[key] = car;
}

bool GManager::StockCarsLoaded() const
{
    // An empty pool counts as loaded.
    for (const auto &entry : mStockCars)
    {
        IVehicle *vehicle = nullptr;
        if (entry.second != nullptr && entry.second->QueryInterface(&vehicle) && vehicle->IsLoading())
            return false;
    }
    return true;
}

void GManager::ClearStockCars()
{
    // Emptied first: a car that goes at once tells the caches, this one among them.
    std::map<unsigned int, ISimable *> cars;
    cars.swap(mStockCars);
    for (const auto &entry : cars)
    {
        if (entry.second != nullptr)
            entry.second->Kill();
    }
}

ISimable *GManager::GetStockCar(const char *carTypeName)
{
    auto it = mStockCars.find(Attrib::StringHash32(carTypeName));
    if (it == mStockCars.end())
        return nullptr;
    ISimable *car = it->second;
    // Taking a car removes it from the pool, so a second request for the same type gets null until
    // a car of that type is put back through ReleaseStockCar.
    mStockCars.erase(it);
    return car;
}

ISimable *GManager::GetRandomEmergencyStockCar()
{
    // With race parameters set, only a drag race may draw from here; without a race the pool is
    // open.
    if (GRaceStatus::Exists() && GRaceStatus::Get()->GetRaceParameters() != nullptr &&
        !GRaceStatus::Get()->IsDragRace())
        return nullptr;
    std::vector<std::map<unsigned int, ISimable *>::iterator> candidates;
    for (auto it = mStockCars.begin(); it != mStockCars.end(); ++it)
    {
        IArticulatedVehicle *articulated = nullptr;
        // Articulated vehicles are left out. With three pooled cars, one of them articulated, the
        // draw is between two.
        if (it->second != nullptr && !it->second->QueryInterface(&articulated))
            candidates.push_back(it);
    }
    if (candidates.empty())
        return nullptr;
    auto chosen = candidates[static_cast<unsigned int>(bRandom(static_cast<int>(candidates.size())))];
    ISimable *car = chosen->second;
    mStockCars.erase(chosen);
    return car;
}

void GManager::ReleaseStockCar(ISimable *car)
{
    // The car is filed under its attribute collection key, which must equal the hash of its type
    // name for GetStockCar to find it again.
    if (car != nullptr)
        mStockCars[car->GetAttributes().GetCollection()] = car;
}

// ---- The vehicle cache ----

eVehicleCacheResult GManager::OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *requester) const
{
    for (auto it = mStockCars.begin(); it != mStockCars.end(); ++it)
    {
        if (!SameObject(it->second, vehicle))
            continue;
        // The cut-scene takes the car: it leaves the pool. Without a cut-scene nobody can be one.
        if (INIS::Exists() && SameObject(requester, INIS::Get()))
        {
            // The erase invalidates the iterator, so the method must return straight after it.
            mStockCars.erase(it);
            return VCR_DONTCARE;
        }
        return VCR_WANT;
    }
    for (unsigned int i = 0; i < mActiveCharacters.size(); ++i)
    {
        const GCharacter *character = mActiveCharacters[i];
        IVehicle *own = character->GetSpawnedVehicle();
        if (own == nullptr || !SameObject(own, vehicle))
            continue;
        if (character->IsFlagSet(GCharacter::kCharFlag_UsingStockCar))
            return VCR_WANT;
        if (SameObject(requester, ITrafficMgr::Get()))
            return VCR_WANT;
        // Only the first character in the list gives up its car, and only once it has been off
        // screen. If the first two are both off screen, the first's car gets VCR_DONTCARE and the
        // second's VCR_WANT; when the first leaves the list, the second takes over its place.
        if (vehicle->GetOffscreenTime() != 0.0f)
            return i == 0 ? VCR_DONTCARE : VCR_WANT;
        return VCR_WANT;
    }
    return VCR_DONTCARE;
}

void GManager::OnRemovedVehicleCache(IVehicle *vehicle)
{
    // Drops the pool's pointer to a car that is going away, so that it is not handed out later. A
    // vehicle not in the pool changes nothing.
    for (auto it = mStockCars.begin(); it != mStockCars.end(); ++it)
    {
        if (SameObject(it->second, vehicle))
        {
            mStockCars.erase(it);
            return;
        }
    }
}
