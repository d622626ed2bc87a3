/*
 * Builds a list of vehicle names in the constructor and steps the local player through it on
 * request. Service polls ChangePlayerVehicle, advances mSelectionIndex and hands the name to
 * SwitchPlayerVehicle, which builds the new vehicle where the old one stands and then kills the
 * old one. Init makes the instance, kept in mThis, that Service works on.
 */
#include "track/debug_vehicle_selection.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "base/bprintf.h"
#include "base/umath.h"
#include "gameplay/iplayer.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "sim/isimable.h"

DebugVehicleSelection *DebugVehicleSelection::mThis = nullptr;
int DebugVehicleSelection::mOnOff = 0;
int ChangePlayerVehicle = 0;

namespace
{
constexpr unsigned int kPlayerCarParentKey = 0xA6ABC921;
constexpr unsigned int kVehicleParamFlags = 2;
} // namespace

DebugVehicleSelection::DebugVehicleSelection() : UTL::COM::Object(1), IVehicleCache(this)
{
    mSelectionList.reserve(32);
    InitSelectionList();
    mOnOff = 1;
}

DebugVehicleSelection::~DebugVehicleSelection()
{
    mOnOff = 0;
    if (mThis == this)
        mThis = nullptr;
}

void DebugVehicleSelection::Init()
{
    if (mThis == nullptr)
        mThis = new DebugVehicleSelection();
}

void DebugVehicleSelection::InitSelectionList()
{
    Attrib::Class *vehicles = Attrib::Gen::pvehicle::GetClass();
    if (vehicles == nullptr)
        return;
    mSelectionList.reserve(vehicles->GetNumCollections());
    for (uint32_t key = vehicles->GetFirstCollection(); key != 0; key = vehicles->GetNextCollection(key))
    {
        const Attrib::Gen::pvehicle vehicle(key);
        // Keeps collections that have a model and whose parent key equals the player-car one.
        if (vehicle.MODEL().GetHash64() == 0 || vehicle.GetParent() != kPlayerCarParentKey)
            continue;
        // The list holds this pointer, not a copy, so the collection's name must outlive the list.
        const char *name = vehicle.CollectionName().Get();
        if (name != nullptr)
            mSelectionList.push_back(name);
    }
}

void DebugVehicleSelection::Service()
{
    if (ChangePlayerVehicle == 0)
        return;
    // An empty list names no vehicle to switch to.
    if (!mSelectionList.empty())
    {
        // Steps before use: from index 0 a list of three gives entries 1, 2, 0, 1.
        mSelectionIndex = (mSelectionIndex + 1) % static_cast<unsigned int>(mSelectionList.size());
        SwitchPlayerVehicle(mSelectionList[mSelectionIndex]);
    }
    // Cleared even when the switch failed, so one request makes one attempt.
    ChangePlayerVehicle = 0;
    bRefreshTweaker();
}

bool DebugVehicleSelection::SwitchPlayerVehicle(const char *name)
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *old = player != nullptr ? player->GetSimable() : nullptr;
    IVehicle *vehicle = nullptr;
    if (old == nullptr || !old->QueryInterface(&vehicle))
        return false;
    UMath::Matrix4 transform;
    old->GetTransform(transform);
    const UMath::Vector3 forward = {transform.v2.x, transform.v2.y, transform.v2.z};
    const UMath::Vector3 position = {transform.v3.x, transform.v3.y, transform.v3.z};
    VehicleParams params(DRIVER_HUMAN, Attrib::StringToKey(name), forward, position, nullptr, this, nullptr,
                         kVehicleParamFlags);
    // Created before the old vehicle is killed, so a failure leaves the player in the old one.
    ISimable *created = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    if (created == nullptr)
        return false;
    created->Attach(player);
    old->Kill();
    return true;
}
