/*
 * Shows a damage word on a car in one of two ways, chosen by SetDamageInfo. With a behaviour, a
 * changed word goes to Reset or DamageVehicle, which swap ride parts and window textures zone by
 * zone and then rebuild the models once through ApplyDamage. Without one, SetPlayerDamage switches
 * shells and glass directly. Update gives the parts the car's matrix and then swings a damaged
 * hood and trunk on top of it. InitVehicleDamage has to run before a behaviour is built, since
 * parts and zones come from its pools; without them the behaviour's lists stay empty.
 */
#include "cars/car_damage.h"

#include "base/bmath.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "render/ematrix.h"
#include "render/models.h"
#include "render/render_maths.h"

#include <cmath>
#include <new>

namespace
{
constexpr int kEnd = 0xFFFF;
// Ten cars with a full set of records take 10 * 23 = 230 parts and 10 * 10 = 100 zones, which uses
// up the zone pool.
constexpr int kPoolParts = 240;
constexpr int kPoolZones = 100;
constexpr float kTwoPi = 6.2831855f;

// 16-bit angle of degrees, wrapping as the angle unit does.
unsigned short DegreesToAngle(float degrees)
{
    // The cast goes through int because converting a negative float straight to an unsigned type
    // is undefined. -10 degrees gives -1820, which wraps to 63716.
    return static_cast<unsigned short>(static_cast<int>(degrees * 65536.0f / 360.0f));
}

unsigned int ZoneLevel(const DamageZone::Info &info, int zone)
{
    return info.Get(static_cast<DamageZone::ID>(zone));
}

struct ShellSlot
{
    DamageZone::ID zone;
    int slot;
};
const ShellSlot kDentedShells[] = {
    {DamageZone::DZ_FRONT, CARSLOTID_DAMAGE0_FRONT},      {DamageZone::DZ_REAR, CARSLOTID_DAMAGE0_REAR},
    {DamageZone::DZ_LFRONT, CARSLOTID_DAMAGE0_FRONTLEFT}, {DamageZone::DZ_RFRONT, CARSLOTID_DAMAGE0_FRONTRIGHT},
    {DamageZone::DZ_LREAR, CARSLOTID_DAMAGE0_REARLEFT},   {DamageZone::DZ_RREAR, CARSLOTID_DAMAGE0_REARRIGHT},
};

struct PlayerGlass
{
    DamageZone::ID zone;
    CarGlassTexture id;
    const char *intact;
};
// Every side window takes the windscreen's name when whole: kept as the data expects it.
const PlayerGlass kPlayerGlass[] = {
    {DamageZone::DZ_FRONT, CARGLASS_WINDOW_FRONT, "WINDOW_FRONT"},
    {DamageZone::DZ_REAR, CARGLASS_WINDOW_REAR, "WINDOW_FRONT"},
    {DamageZone::DZ_LFRONT, CARGLASS_WINDOW_LEFT_FRONT, "WINDOW_FRONT"},
    {DamageZone::DZ_LREAR, CARGLASS_WINDOW_LEFT_REAR, "WINDOW_FRONT"},
    {DamageZone::DZ_RFRONT, CARGLASS_WINDOW_RIGHT_FRONT, "WINDOW_FRONT"},
    {DamageZone::DZ_RREAR, CARGLASS_WINDOW_RIGHT_REAR, "WINDOW_FRONT"},
    {DamageZone::DZ_REAR, CARGLASS_WINDOW_REAR_DEFOST, "REAR_DEFROSTER"},
};
} // namespace

void InitVehicleDamage()
{
    if (VehicleDamagePartSlotPool == nullptr)
        VehicleDamagePartSlotPool = bNewSlotPool(sizeof(VehicleDamagePart), kPoolParts, "VehicleDamagePartSlotPool", 0);
    if (VehiclePartDamageZoneSlotPool == nullptr)
        VehiclePartDamageZoneSlotPool =
            bNewSlotPool(sizeof(VehiclePartDamageZone), kPoolZones, "VehiclePartDamageZoneSlotPool", 0);
}

void SetCarGlassDamageState(eReplacementTextureTable *entry, bool broken, unsigned int intactName,
                            unsigned int brokenName)
{
    if (entry == nullptr)
        return;
    const unsigned int name = broken ? brokenName : intactName;
    if (entry->hNewNameHash != name)
        entry->SetNewNameHash(name);
}

void SetPlayerDamage(CarDamageTarget &car, DamageZone::Info &cache, const DamageZone::Info &info)
{
    if (info.Value == cache.Value)
        return;
    cache = info;
    // Shells and glass have different limits: at level 1 the shell is dented and the window still
    // whole, from level 2 both show damage. The full lists are set again for a new word, so a zone
    // that falls back to 0 also loses its dented shell.
    for (const ShellSlot &s : kDentedShells)
    {
        const unsigned int slot = static_cast<unsigned int>(s.slot);
        car.SetCarDamageState(info.Get(s.zone) != 0, slot, slot);
    }
    for (const PlayerGlass &g : kPlayerGlass)
        SetCarGlassDamageState(car.GetGlassEntry(g.id), info.Get(g.zone) > 1, bStringHash(g.intact),
                               kBrokenGlassTextureHash);
}

void SetDamageInfo(CarDamageTarget &car, IVehiclePartDamageBehaviour *behaviour, DamageZone::Info &applied,
                   DamageZone::Info &cache, const DamageZone::Info &info)
{
    if (info.Value != applied.Value)
    {
        applied = info;
        if (behaviour != nullptr && info.Value == 0)
            behaviour->Reset();
        else if (behaviour != nullptr)
            behaviour->DamageVehicle(info);
    }
    // Runs even when applied already equals info, because the player display decides by its own
    // cache. If that cache differs, shells and glass are set again.
    if (behaviour == nullptr)
        SetPlayerDamage(car, cache, info);
}

// clang-format off
#define DZ_LIGHTS(z)                                                                                                   \
    {z, CARSLOTID_DAMAGE_LEFT_BRAKELIGHT}, {z, CARSLOTID_DAMAGE_RIGHT_BRAKELIGHT}, {z, CARSLOTID_DAMAGE_LEFT_HEADLIGHT}, \
        {z, CARSLOTID_DAMAGE_RIGHT_HEADLIGHT}
#define DZ_WINDOWS(z)                                                                                                  \
    {z, CARSLOTID_DAMAGE_FRONT_WINDOW}, {z, CARSLOTID_DAMAGE_REAR_LEFT_WINDOW}, {z, CARSLOTID_DAMAGE_FRONT_LEFT_WINDOW}, \
        {z, CARSLOTID_DAMAGE_FRONT_RIGHT_WINDOW}, {z, CARSLOTID_DAMAGE_REAR_RIGHT_WINDOW}
// clang-format on

using namespace DamageZone;

// The rows may stand in any order, since the constructor scans the whole table for each zone. It
// takes at most 20 rows for one zone and drops the rest; DZ_TOP is the longest with 9 + 4 + 5 =
// 18. A repeated slot uses up a place but changes nothing, as the second visit arrives at the same
// level.
const DamageZoneSlotMapDataType VehiclePartDamageBehaviour::mSlotZoneMapList[] = {
    {DZ_FRONT, CARSLOTID_DAMAGE_FRONT_BUMPER},
    {DZ_FRONT, CARSLOTID_DAMAGE_BUSHGUARD},
    {DZ_FRONT, CARSLOTID_DAMAGE_BODY},
    {DZ_FRONT, CARSLOTID_DAMAGE_HOOD},
    {DZ_FRONT, CARSLOTID_DAMAGE_COP_LIGHTS},
    {DZ_FRONT, CARSLOTID_DAMAGE_BODY},
    DZ_LIGHTS(DZ_FRONT),
    DZ_WINDOWS(DZ_FRONT),
    {DZ_REAR, CARSLOTID_DAMAGE_TRUNK},
    {DZ_REAR, CARSLOTID_DAMAGE_REAR_BUMPER},
    {DZ_REAR, CARSLOTID_DAMAGE_BODY},
    DZ_LIGHTS(DZ_REAR),
    DZ_WINDOWS(DZ_REAR),
    {DZ_LEFT, CARSLOTID_DAMAGE_LEFT_DOOR},
    {DZ_LEFT, CARSLOTID_DAMAGE_LEFT_REAR_DOOR},
    {DZ_LEFT, CARSLOTID_DAMAGE_FRONT_LEFT_WINDOW},
    {DZ_LEFT, CARSLOTID_DAMAGE_REAR_LEFT_WINDOW},
    {DZ_LEFT, CARSLOTID_DAMAGE_COP_LIGHTS},
    {DZ_LEFT, CARSLOTID_DAMAGE_BODY},
    DZ_LIGHTS(DZ_LEFT),
    DZ_WINDOWS(DZ_LEFT),
    {DZ_RIGHT, CARSLOTID_DAMAGE_RIGHT_DOOR},
    {DZ_RIGHT, CARSLOTID_DAMAGE_RIGHT_REAR_DOOR},
    {DZ_RIGHT, CARSLOTID_DAMAGE_BODY},
    {DZ_RIGHT, CARSLOTID_DAMAGE_COP_LIGHTS},
    DZ_LIGHTS(DZ_RIGHT),
    DZ_WINDOWS(DZ_RIGHT),
    {DZ_LFRONT, CARSLOTID_DAMAGE_HOOD},
    {DZ_LFRONT, CARSLOTID_DAMAGE_BODY},
    DZ_LIGHTS(DZ_LFRONT),
    {DZ_LFRONT, CARSLOTID_DAMAGE_FRONT_LEFT_WINDOW},
    DZ_WINDOWS(DZ_LFRONT),
    {DZ_RFRONT, CARSLOTID_DAMAGE_HOOD},
    {DZ_RFRONT, CARSLOTID_DAMAGE_BODY},
    DZ_LIGHTS(DZ_RFRONT),
    DZ_WINDOWS(DZ_RFRONT),
    {DZ_LREAR, CARSLOTID_DAMAGE_TRUNK},
    {DZ_LREAR, CARSLOTID_DAMAGE_BODY},
    DZ_LIGHTS(DZ_LREAR),
    {DZ_LREAR, CARSLOTID_DAMAGE_REAR_LEFT_WINDOW},
    DZ_WINDOWS(DZ_LREAR),
    {DZ_RREAR, CARSLOTID_DAMAGE_TRUNK},
    {DZ_RREAR, CARSLOTID_DAMAGE_BODY},
    DZ_LIGHTS(DZ_RREAR),
    DZ_WINDOWS(DZ_RREAR),
    {DZ_TOP, CARSLOTID_DAMAGE_BUSHGUARD},
    {DZ_TOP, CARSLOTID_DAMAGE_COP_LIGHTS},
    {DZ_TOP, CARSLOTID_DAMAGE_HOOD},
    {DZ_TOP, CARSLOTID_DAMAGE_BODY},
    {DZ_TOP, CARSLOTID_DAMAGE_TRUNK},
    {DZ_TOP, CARSLOTID_DAMAGE_RIGHT_DOOR},
    {DZ_TOP, CARSLOTID_DAMAGE_RIGHT_REAR_DOOR},
    {DZ_TOP, CARSLOTID_DAMAGE_LEFT_DOOR},
    {DZ_TOP, CARSLOTID_DAMAGE_LEFT_REAR_DOOR},
    DZ_LIGHTS(DZ_TOP),
    DZ_WINDOWS(DZ_TOP),
    {kEnd, 0},
};
static_assert(sizeof(VehiclePartDamageBehaviour::mSlotZoneMapList) / sizeof(DamageZoneSlotMapDataType) == 120,
              "119 zone slots and the end record");

#undef DZ_LIGHTS
#undef DZ_WINDOWS

const BreakableWindowInfoDataType VehiclePartDamageBehaviour::mBreakableWindowInfoList[5] = {
    {CARSLOTID_DAMAGE_FRONT_WINDOW, bStringHash("WINDOW_FRONT"), CARGLASS_WINDOW_FRONT, CARGLASS_WINDOW_FRONT},
    {CARSLOTID_DAMAGE_FRONT_LEFT_WINDOW, bStringHash("WINDOW_LEFT_FRONT"), CARGLASS_WINDOW_LEFT_FRONT,
     CARGLASS_WINDOW_LEFT_FRONT},
    {CARSLOTID_DAMAGE_REAR_LEFT_WINDOW, bStringHash("WINDOW_LEFT_REAR"), CARGLASS_WINDOW_LEFT_REAR,
     CARGLASS_WINDOW_LEFT_REAR},
    {CARSLOTID_DAMAGE_FRONT_RIGHT_WINDOW, bStringHash("WINDOW_RIGHT_FRONT"), CARGLASS_WINDOW_RIGHT_FRONT,
     CARGLASS_WINDOW_RIGHT_FRONT},
    {CARSLOTID_DAMAGE_REAR_RIGHT_WINDOW, bStringHash("WINDOW_RIGHT_REAR"), CARGLASS_WINDOW_RIGHT_REAR,
     CARGLASS_WINDOW_RIGHT_REAR},
};

// The car must not be null and has to outlive this object, which keeps the pointer. The ride may
// be null; the parts then have no versions to swap.
VehiclePartDamageBehaviour::VehiclePartDamageBehaviour(CarDamageTarget *car)
    : mCarRenderInfo(car), mDamageZoneNum(0), mDamageZoneList(), mDamagePartList(), linearAcc_ch(0, 0, 0),
      linearVel_ch(0, 0, 0), angularVel_ch(0, 0, 0), mUnitTestDelay(400), mUnitTestLevel(0)
{
    RideInfo *ride = car->GetRideInfo();
    for (int i = 0; i < kNumParts; ++i)
    {
        // A full or missing pool leaves the slot without a part: it counts as hidden.
        void *slot = VehicleDamagePartSlotPool != nullptr ? bMalloc(VehicleDamagePartSlotPool) : nullptr;
        if (slot == nullptr)
            continue;
        // The empty parentheses zero the record first, so the part starts intact and not hidden
        // though neither field is set here.
        VehicleDamagePart *part = new (slot) VehicleDamagePart();
        part->mSlotId = i;
        part->mPivot = bVector3(0, 0, 0);
        bIdentity(&part->mMatrix);
        part->mAnimatable = true;
        CarPart *intact = ride != nullptr ? ride->GetPart(i) : nullptr;
        part->mDamageParts[0] = intact;
        // Both versions are looked up once, so Reset brings back the part the ride had at this
        // moment. Without an intact part there is nothing to search from, and both entries are
        // null.
        part->mDamageParts[1] = intact != nullptr ? CarPartDB.NewGetNextCarPart(intact, ride->Type, i, 0, -1) : nullptr;
        mDamagePartList[i] = part;
    }
    for (int z = 0; z < DZ_MAX; ++z)
    {
        void *slot = VehiclePartDamageZoneSlotPool != nullptr ? bMalloc(VehiclePartDamageZoneSlotPool) : nullptr;
        if (slot == nullptr)
            continue;
        VehiclePartDamageZone *zone = new (slot) VehiclePartDamageZone();
        zone->mZoneId = z;
        // mNumSlots starts at 0 from the zeroed record and serves as both the count and the next
        // free place; the bound keeps the write inside mSlotIdList.
        for (const DamageZoneSlotMapDataType *m = mSlotZoneMapList; m->mZoneId != kEnd; ++m)
            if (m->mZoneId == z && zone->mNumSlots < VehiclePartDamageZone::kReservedSlots)
                zone->mSlotIdList[zone->mNumSlots++] = m->mSlotId;
        mDamageZoneList[z] = zone;
        ++mDamageZoneNum;
    }
}

VehiclePartDamageBehaviour::~VehiclePartDamageBehaviour()
{
    for (VehicleDamagePart *&part : mDamagePartList)
        if (part != nullptr)
        {
            bFree(VehicleDamagePartSlotPool, part);
            part = nullptr;
        }
    for (VehiclePartDamageZone *&zone : mDamageZoneList)
        if (zone != nullptr)
        {
            bFree(VehiclePartDamageZoneSlotPool, zone);
            zone = nullptr;
        }
}

void VehiclePartDamageBehaviour::Init()
{
    // The model carries no pivot markers for these parts; the pivots are fixed.
    if (VehicleDamagePart *trunk = GetPart(CARSLOTID_DAMAGE_TRUNK))
        trunk->mPivot = bVector3(1.73f, -0.96f, 0.0f);
    if (VehicleDamagePart *hood = GetPart(CARSLOTID_DAMAGE_HOOD))
        hood->mPivot = bVector3(-1.13f, -0.86f, 0.0f);
}

// Marks one zone and the parts listed for it, but changes only the ride's parts and the glass
// textures; ApplyDamage has to follow to rebuild the models. A zone out of range or without a
// record is ignored.
void VehiclePartDamageBehaviour::DamageZone(int zoneId, unsigned int level)
{
    VehiclePartDamageZone *zone = zoneId >= 0 && zoneId < DZ_MAX ? mDamageZoneList[zoneId] : nullptr;
    if (zone == nullptr)
        return;
    zone->mDamageLevel = static_cast<unsigned short>(level);
    RideInfo *ride = mCarRenderInfo->GetRideInfo();
    for (int i = 0; i < zone->mNumSlots; ++i)
    {
        VehicleDamagePart *part = GetPart(zone->mSlotIdList[i]);
        if (part == nullptr)
            continue;
        // The part keeps the higher of its old and new levels, cut to 0 or 1 so that it can index
        // mDamageParts. Zones share slots: a body damaged at level 3 by one zone is stored as 1,
        // and another zone at 0 leaves it so, since max(1, 0) is 1. Lowering a part's level
        // therefore takes Reset.
        part->mDamageLevel = (part->mDamageLevel > level ? part->mDamageLevel : level) > 0 ? 1 : 0;
        if (ride != nullptr)
            ride->SetPart(part->mSlotId, part->mDamageParts[part->mDamageLevel], false);
    }
    ManageGlassDamage();
}

void VehiclePartDamageBehaviour::DamageVehicle(const DamageZone::Info &info)
{
    for (int z = 0; z < DZ_MAX; ++z)
        DamageZone(z, ZoneLevel(info, z));
    ApplyDamage();
}

void VehiclePartDamageBehaviour::ApplyDamage()
{
    if (RideInfo *ride = mCarRenderInfo->GetRideInfo())
        ride->UpdatePartsEnabled();
    mCarRenderInfo->UpdateCarParts();
}

void VehiclePartDamageBehaviour::Reset()
{
    // The part levels have to be cleared before the zone loop: DamageZone keeps the higher level,
    // so calling it with 0 first would leave the damaged versions in place. This is also where a
    // part hidden by HidePart is shown again.
    for (VehicleDamagePart *part : mDamagePartList)
        if (part != nullptr)
        {
            part->mDamageLevel = 0;
            part->mAnimatable = true;
            part->mHidden = false;
        }
    for (int z = 0; z < DZ_MAX; ++z)
    {
        if (mDamageZoneList[z] != nullptr)
            mDamageZoneList[z]->mDamageLevel = 0;
        DamageZone(z, 0);
    }
    ApplyDamage();
}

// Works from the parts' current levels and not from the zone just changed, so it can run after
// each zone. One damaged window of the five is enough to give the defroster entry the broken name
// too.
void VehiclePartDamageBehaviour::ManageGlassDamage()
{
    for (const BreakableWindowInfoDataType &w : mBreakableWindowInfoList)
    {
        const VehicleDamagePart *part = GetPart(w.mPartSlotId);
        if (part != nullptr && part->mDamageLevel != 0)
        {
            SetCarGlassDamageState(mCarRenderInfo->GetGlassEntry(w.mReplaceTexId), true, w.mOriginalHash,
                                   kBrokenGlassTextureHash);
            SetCarGlassDamageState(mCarRenderInfo->GetGlassEntry(CARGLASS_WINDOW_REAR_DEFOST), true, w.mOriginalHash,
                                   kBrokenGlassTextureHash);
        }
        else
        {
            SetCarGlassDamageState(mCarRenderInfo->GetGlassEntry(w.mReplaceTexId), false, w.mOriginalHash,
                                   kBrokenGlassTextureHash);
        }
    }
}

void VehiclePartDamageBehaviour::Pose(bMatrix4 *world)
{
    for (VehicleDamagePart *part : mDamagePartList)
        if (part != nullptr)
            part->mMatrix = *world;
}

void VehiclePartDamageBehaviour::Update(bMatrix4 *world)
{
    // In turns: 10 / 360 is about 0.0278, so a loose part opens by 10 degrees at most.
    constexpr float kMaxAngle = 10.0f / 360.0f;
    // Has to come before AnimatePart, whose matrix it would otherwise overwrite. Parts that do not
    // swing keep this matrix and move rigidly with the car.
    Pose(world);
    const VehicleDamagePart *trunk = GetPart(CARSLOTID_DAMAGE_TRUNK);
    if (trunk != nullptr && trunk->mDamageLevel != 0)
    {
        const float angle = CalcPartRotation(world, kMaxAngle, 2.4f, 0.2f, 80.0f, mTrunk) * 360.0f;
        AnimatePart(CARSLOTID_DAMAGE_TRUNK, bVector3(0, angle, 0), world);
    }
    const VehicleDamagePart *hood = GetPart(CARSLOTID_DAMAGE_HOOD);
    if (hood != nullptr && hood->mDamageLevel != 0)
    {
        const float angle = CalcPartRotation(world, kMaxAngle, 2.4f, 0.2f, 130.0f, mHood) * 360.0f;
        AnimatePart(CARSLOTID_DAMAGE_HOOD, bVector3(0, -angle, 0), world);
    }
    // The rear bumper's spring runs but its angle is applied to no part: kept as the car shows it.
    const VehicleDamagePart *bumper = GetPart(CARSLOTID_DAMAGE_REAR_BUMPER);
    if (bumper != nullptr && bumper->mDamageLevel != 0)
        CalcPartRotation(world, kMaxAngle, 2.4f, 0.2f, 80.0f, mRearBumper);
}

float VehiclePartDamageBehaviour::CalcPartRotation(bMatrix4 *world, float maxAngle, float spring, float damper,
                                                   float inertia, PartSpringState &state)
{
    linearVel_ch = mCarRenderInfo->GetVelocity();
    linearAcc_ch = mCarRenderInfo->GetAcceleration();
    const bVector3 &w = mCarRenderInfo->GetAngularVelocity();
    angularVel_ch = bVector3(w.x / kTwoPi, w.y / kTwoPi, w.z / kTwoPi);
    if (maxAngle <= 0.0f)
    {
        state.mAngle = 0.0f;
        return 0.0f;
    }
    // Upright, (*world)[2].z is 1 and g is 0.25, so at angle 0 the pull is 2.4 * -0.25 = -0.6
    // turns per second squared toward closed. Upside down the value is negative, g becomes 0 and
    // that constant pull is gone.
    float g = (*world)[2].z * 0.25f;
    if (g < 0.0f)
        g = 0.0f;
    float acc = spring * (-g - state.mAngle) - damper * state.mVel;
    // The limits in these three tests keep slight motion from shaking the part. A larger inertia
    // weakens the first two effects: an acceleration of -8 along x adds 8 / 80 = 0.1 for the trunk
    // but only about 0.06 for the hood at 130.
    if (std::fabs(linearAcc_ch.x) > 0.1f)
        acc -= linearAcc_ch.x / inertia;
    if (std::fabs(linearVel_ch.z) > 0.35f)
        acc -= 3.0f * linearVel_ch.z / inertia;
    if (std::fabs(angularVel_ch.y) > 0.01f)
        acc -= 36.0f * angularVel_ch.y;
    const float dt = mCarRenderInfo->GetDeltaTime();
    state.mVel += acc * dt;
    state.mAngle += state.mVel * dt;
    // At either stop the velocity is turned round and reduced, so the part bounces: 0.1 into the
    // open stop becomes -0.05, and -0.1 into the closed one becomes 0.02.
    if (state.mAngle < 0.0f)
    {
        state.mAngle = 0.0f;
        state.mVel = -0.2f * state.mVel;
    }
    else if (state.mAngle > maxAngle)
    {
        state.mAngle = maxAngle;
        state.mVel = -0.5f * state.mVel;
    }
    return state.mAngle;
}

void VehiclePartDamageBehaviour::AnimatePart(int slot, const bVector3 &rotation, bMatrix4 *world)
{
    // The constructor leaves the pivots at zero and does not call Init, so they are set here
    // before use.
    Init();
    VehicleDamagePart *part = GetPart(slot);
    if (part == nullptr)
        return;
    // The matrix comes out the same for each level, so the test at the first level decides: if the
    // model is hidden there, the part keeps the matrix from Pose.
    for (int lod = mCarRenderInfo->GetMinLodLevel(); lod <= mCarRenderInfo->GetMaxLodLevel(); ++lod)
    {
        if (mCarRenderInfo->IsCarPartModelHidden(slot, static_cast<CARPART_LOD>(lod)))
            break;
        // Row vectors: T(pivot) R T(-pivot) turns the part about minus the pivot, which is where the
        // fixed pivots put the hinges (the trunk's rear edge, the hood's front edge).
        bMatrix4 m;
        bIdentity(&m);
        eTranslate(&m, &m, &part->mPivot);
        eRotateX(&m, &m, DegreesToAngle(rotation.x));
        eRotateY(&m, &m, DegreesToAngle(rotation.y));
        eRotateZ(&m, &m, DegreesToAngle(rotation.z));
        const bVector3 back = -part->mPivot;
        eTranslate(&m, &m, &back);
        eMulMatrix(&part->mMatrix, &m, world);
    }
}

// The pointer leads into the part's own record, so what it shows changes with Pose and Update, and
// it is valid only as long as this object. It is null for a slot out of range or without a record.
bMatrix4 *VehiclePartDamageBehaviour::GetPartMatrix(unsigned int slot)
{
    VehicleDamagePart *part = GetPart(static_cast<int>(slot));
    return part != nullptr ? &part->mMatrix : nullptr;
}

bool VehiclePartDamageBehaviour::IsPartHidden(unsigned int slot)
{
    const VehicleDamagePart *part = GetPart(static_cast<int>(slot));
    return part == nullptr || part->mHidden;
}

void VehiclePartDamageBehaviour::HidePart(unsigned int slot)
{
    if (VehicleDamagePart *part = GetPart(static_cast<int>(slot)))
        part->mHidden = true;
}

void VehiclePartDamageBehaviour::UnitTest()
{
    // From a delay of 400, the first 399 calls only count down and the 400th acts; after that each
    // 30th call does. The level passed on is 1 the first time and then alternates with 0.
    if (--mUnitTestDelay > 0)
        return;
    mUnitTestDelay = 30;
    mUnitTestLevel = mUnitTestLevel != 0 ? 0 : 1;
    for (int z = 0; z < DZ_MAX; ++z)
        DamageZone(z, mUnitTestLevel);
    ApplyDamage();
}
