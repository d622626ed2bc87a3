/*
 * Runs a character's spawn as a state machine that AttemptSpawn pushes as far as it can go: obtain
 * a car, wait for its model, wait for ground, start it. mState holds the step reached. mVehicle is
 * set and cleared by the OnAttached and OnDetached callbacks, not by the spawn steps. Release goes
 * through OnDetached too, which settles the stock-car flag, clears mVehicle and calls Unspawn
 * again; that inner call finds nothing left to release.
 */
#include "gameplay/gcharacter.h"

#include "ai/ai_target.h"
#include "ai/itraffic_ai.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "main/config_item.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "sim/isimable.h"
#include "sim/sim_attachments.h"
#include "world/road_nav.h"
#include "world/wcollision_mgr.h"

#include <cstring>

namespace
{
const uint32_t kRacerNameKey = Attrib::StringToKey("RacerName");
const uint32_t kCarTypeKey = Attrib::StringToKey("CarType");
const uint32_t kCarTypeLowMemKey = Attrib::StringToKey("CarTypeLowMem");
const uint32_t kAllowInvisibleSpawnKey = Attrib::StringToKey("AllowInvisibleSpawn");
// The one car type ObtainVehicle treats as a cop; any other is traffic.
const char kCopCarType[] = "copmidsize";

const char *Text(const GRuntimeInstance &instance, uint32_t key)
{
    return GManager::Exists() ? GManager::Get()->ReadVaultText(instance, key) : nullptr;
}

IVehicle *VehicleOf(const UTL::COM::IUnknown *object)
{
    IVehicle *vehicle = nullptr;
    return object != nullptr && object->QueryInterface(&vehicle) ? vehicle : nullptr;
}
} // namespace

GCharacter::GCharacter(uint32_t collectionKey)
    : GRuntimeInstance(collectionKey, kType), UTL::COM::Object(1), IAttachable(this)
{
    mAttachments = new Sim::Attachments(this);
}

GCharacter::~GCharacter()
{
    // Must come before the delete: letting the vehicle go detaches it through mAttachments.
    Unspawn();
    delete mAttachments;
    mAttachments = nullptr;
}

uint32_t GCharacter::GetName() const
{
    const char *name = Text(*this, kRacerNameKey);
    return name != nullptr && *name != '\0' ? bStringHash(name) : 0;
}

const char *GCharacter::GetCarTypeName() const
{
    const char *lowMem = Text(*this, kCarTypeLowMemKey);
    if (lowMem != nullptr && *lowMem != '\0')
        return lowMem;
    const char *carType = Text(*this, kCarTypeKey);
    return carType != nullptr ? carType : "";
}

// ---- Spawning ----

void GCharacter::Spawn(const UMath::Vector3 &position, const UMath::Vector3 &direction, const GMarker *target,
                       float speedMph)
{
    // Leaves mState at Unspawned, the one state from which AttemptSpawn obtains a car.
    Unspawn();
    mSpawnPos = position;
    mSpawnDir = direction;
    // 60 mph is stored as 60 x 0.44703 = 26.82 m/s.
    mSpawnSpeed = speedMph * kMphToMps;
    // Without a marker the AI is not sent towards the world's origin.
    mHasTarget = target != nullptr;
    mTargetPos = mHasTarget ? target->GetPosition() : UMath::Vector3{};
    mTargetDir = mHasTarget ? target->GetDirection() : UMath::Vector3{};
    mCreateAttemptsMade = 0;
    AttemptSpawn();
    if (GManager::Exists())
    {
        // Done even when no car was obtained: the character is then still Unspawned, and a later
        // AttemptSpawn tries again.
        GManager::Get()->AttachCharacter(this);
        mCharFlags |= kCharFlag_AttachedToManager;
    }
}

bool GCharacter::AttemptSpawn()
{
    // Separate ifs, not a switch: a step that advances mState lets the next one run in the same
    // call, so a car whose model is loaded and whose ground is there spawns at once. A step that
    // cannot finish leaves mState alone and is repeated by the next call.
    if (mState == kCharState_Unspawned)
        ObtainVehicle();
    if (mState == kCharState_Spawning_WaitingForModel)
        WaitForModel();
    if (mState == kCharState_Spawning_WaitingForTrack)
        WaitForTrack();
    return IsSpawned();
}

void GCharacter::ObtainVehicle()
{
    const char *carType = GetCarTypeName();
    const bool cop = std::strcmp(carType, kCopCarType) == 0;
    const DriverClass driverClass = cop ? DRIVER_NONE : DRIVER_TRAFFIC;
    // The cop and traffic switches count only while SkipFE is set; the character then stays
    // Unspawned.
    if (SkipFE != 0 && (cop ? SkipFEDisableCops : SkipFEDisableTraffic) != 0)
        return;
    if (!GManager::Exists())
        return;
    GManager &manager = *GManager::Get();

    bool stock = true;
    ISimable *simable = manager.GetStockCar(carType);
    if (simable == nullptr)
    {
        // Counts only the tries at creating a new vehicle; cars taken from the pool are not
        // counted.
        ++mCreateAttemptsMade;
        VehicleParams params(driverClass, Attrib::StringHash32(carType), mSpawnDir, mSpawnPos, nullptr, &manager);
        simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
        stock = false;
    }
    if (simable == nullptr)
    {
        // Last resort when the pool had no car for this type and none could be created. It is a
        // pool car, so it must be released, not killed.
        simable = manager.GetRandomEmergencyStockCar();
        stock = true;
    }
    if (simable == nullptr)
        return;
    // Set before Attach, so that a detach from here on returns the car to the pool.
    if (stock)
        mCharFlags |= kCharFlag_UsingStockCar;
    // OnAttached sets mVehicle during this call, which makes mVehicle the test of success below.
    Attach(simable);
    if (mVehicle == nullptr)
    {
        // An object that cannot be attached (no vehicle, no attachments) is no car for us.
        mCharFlags &= ~kCharFlag_UsingStockCar;
        // ReleaseVehicle does nothing while mVehicle is null, so the car is given back or
        // destroyed here.
        if (stock)
            manager.ReleaseStockCar(simable);
        else
            simable->Kill();
        return;
    }
    mVehicle->SetDriverClass(driverClass);
    mState = kCharState_Spawning_WaitingForModel;
}

void GCharacter::WaitForModel()
{
    const bool invisible = *static_cast<const uint32_t *>(
                               Attrib::Gen::ReadAttribute(*this, kAllowInvisibleSpawnKey, 0, sizeof(uint32_t))) != 0;
    // A nonzero "AllowInvisibleSpawn" skips the wait for the model.
    if (!mVehicle->IsLoading() || invisible)
        mState = kCharState_Spawning_WaitingForTrack;
}

void GCharacter::WaitForTrack()
{
    float height = 0.0f;
    WCollisionMgr ground(0, 3);
    // Only whether ground is found matters; the height is not used.
    if (!ground.GetWorldHeightAtPointRigorous(mSpawnPos, height, nullptr))
        return;
    if (mVehicle->GetSimable() == nullptr)
        return;
    StartVehicle();
    mState = kCharState_Spawned;
}

void GCharacter::StartVehicle()
{
    ISimable *simable = mVehicle->GetSimable();
    if (IVehicleAI *ai = mVehicle->GetAIVehiclePtr())
    {
        if (AITarget *target = ai->GetTarget(); target != nullptr && mHasTarget)
            target->Aquire(mTargetPos, mTargetDir);
        if (WRoadNav *nav = ai->GetDriveToNav())
        {
            nav->SetVehicle(ai); // measures the vehicle's half width again
            nav->ResetCookieTrail();
        }
    }
    mVehicle->Activate();
    mVehicle->SetVehicleOnGround(mSpawnPos, mSpawnDir);
    // At zero speed the vehicle is given no speed and no message is posted.
    if (mSpawnSpeed > 0.0f)
    {
        mVehicle->SetSpeed(mSpawnSpeed);
        // The message takes miles per hour, while mSpawnSpeed is in m/s.
        const float mph = mSpawnSpeed * kMpsToMph;
        MSetTrafficSpeed speeds(mph, mph, 1);
        speeds.SetID(simable->GetWorldID());
        speeds.Post(UCrc32("AIAction"));
    }
    // Runs whatever the speed, zero included, but only for a vehicle with the traffic interface.
    ITrafficAI *traffic = nullptr;
    if (simable->QueryInterface(&traffic))
        traffic->StartDriving(mSpawnSpeed);
}

// ---- Unspawning ----

void GCharacter::Unspawn()
{
    if (IsFlagSet(kCharFlag_AttachedToManager))
    {
        if (GManager::Exists())
            GManager::Get()->DetachCharacter(this);
        // Cleared before ReleaseVehicle, whose detach re-enters Unspawn through OnDetached: the
        // inner call must not detach from the manager a second time.
        mCharFlags &= ~kCharFlag_AttachedToManager;
    }
    ReleaseVehicle();
    mState = kCharState_Unspawned;
}

void GCharacter::ReleaseVehicle()
{
    if (mVehicle == nullptr)
        return;
    // The vehicle, flag and simable are read before Detach, because OnDetached clears mVehicle and
    // the stock flag. Testing the flag afterwards would kill a car already handed back to the
    // pool.
    IVehicle *vehicle = mVehicle;
    const bool stock = IsFlagSet(kCharFlag_UsingStockCar);
    ISimable *simable = vehicle->GetSimable();
    // Detaching hands a stock car back to the pool (OnDetached).
    Detach(simable != nullptr ? static_cast<UTL::COM::IUnknown *>(simable) : vehicle);
    if (!stock && simable != nullptr)
        simable->Kill();
}

void GCharacter::UnspawnWhenOffscreen()
{
    if (SpawnPending())
        Unspawn();
    else if (IsSpawned())
    {
        // The waiting state still counts as spawned, so a repeated call tests the off-screen time
        // again; AttemptSpawn does not end it.
        if (mVehicle != nullptr && mVehicle->GetOffscreenTime() > 0.0f)
            Unspawn();
        else
            mState = kCharState_Unspawning_WaitingUntilOffscreen;
    }
}

bool GCharacter::IsNoLongerUseful() const
{
    if (!IsSpawned() || mVehicle == nullptr || mVehicle->GetOffscreenTime() < kUselessOffscreenTime)
        return false;
    const UMath::Vector3 &own = mVehicle->GetPosition();
    for (IVehicle *racer : IVehicle::GetList(VEHICLE_RACERS))
    {
        const ISimable *simable = racer->GetSimable();
        const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
        // Racers that are not human, or have no rigid body, keep no car alive. With no human racer
        // left to test, the result is true.
        if (racer->GetDriverClass() != DRIVER_HUMAN || body == nullptr)
            continue;
        UMath::Vector3 d;
        VU0_v3sub(own, body->GetPosition(), d);
        // Compares squares to avoid a root: 100 m becomes 10,000.
        if (VU0_v3lengthsquare(d) < kUsefulDistance * kUsefulDistance)
            return false;
        UMath::Vector3 forward, unit;
        body->GetForwardVector(forward);
        VU0_v3unit(d, unit);
        // d points from the racer to this car, so a positive product means the car is ahead. For a
        // racer facing +x, a car 150 m along +x gives 1 and stays useful; one 150 m behind gives
        // -1. Exactly abreast gives 0, which is not ahead.
        if (VU0_v3dotprod(unit, forward) > 0.0f)
            return false;
    }
    return true;
}

// ---- Attachments ----

bool GCharacter::Attach(UTL::COM::IUnknown *object)
{
    return mAttachments->Attach(object);
}

bool GCharacter::Detach(UTL::COM::IUnknown *object)
{
    return mAttachments->Detach(object);
}

bool GCharacter::IsAttached(const UTL::COM::IUnknown *object) const
{
    return mAttachments->IsAttached(object);
}

void GCharacter::OnAttached(IAttachable *other)
{
    if (IVehicle *vehicle = VehicleOf(other))
        mVehicle = vehicle;
}

void GCharacter::OnDetached(IAttachable *other)
{
    // Objects without a vehicle interface are ignored, as in OnAttached.
    IVehicle *vehicle = VehicleOf(other);
    if (vehicle == nullptr)
        return;
    if (mVehicle != nullptr)
    {
        if (IVehicleAI *ai = mVehicle->GetAIVehiclePtr())
            if (WRoadNav *nav = ai->GetDriveToNav())
                nav->CancelPathFinding();
        if (IsFlagSet(kCharFlag_UsingStockCar))
        {
            // A pool car outlives this character, so it is deactivated before it goes back.
            mVehicle->Deactivate();
            if (GManager::Exists() && mVehicle->GetSimable() != nullptr)
                GManager::Get()->ReleaseStockCar(mVehicle->GetSimable());
            mCharFlags &= ~kCharFlag_UsingStockCar;
        }
    }
    // Cleared before Unspawn, so that its ReleaseVehicle returns at once instead of detaching
    // again.
    mVehicle = nullptr;
    Unspawn();
}
