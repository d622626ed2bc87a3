#pragma once
// Car damage as the car's picture shows it. The simulation reports one damage word (3 bits per
// zone); the player's and racers' cars show it with pre-modelled dented shells and broken window
// textures, police cars by swapping each damaged part for its damaged version, breaking glass and
// letting a damaged hood, trunk and rear bumper swing on a small spring. The part-damage behaviour
// lives as long as the police car's render info; its parts and zones come from two slot pools
// made by InitVehicleDamage at start-up. Main thread only.
#include "base/bvector.h"
#include "cars/car_part_names.h"
#include "cars/damage_zone_keys.h"

struct CarPart;
struct RideInfo;
struct eReplacementTextureTable;
class SlotPool;

// Name of the broken-glass texture.
constexpr unsigned int kBrokenGlassTextureHash = 0x0A155545;

// The seven window entries of the car's master replacement table, in the table's own order
// (REPLACETEX_WINDOW_FRONT to REPLACETEX_WINDOW_REAR_DEFOST).
enum CarGlassTexture : int
{
    CARGLASS_WINDOW_FRONT = 0,
    CARGLASS_WINDOW_REAR = 1,
    CARGLASS_WINDOW_LEFT_FRONT = 2,
    CARGLASS_WINDOW_LEFT_REAR = 3,
    CARGLASS_WINDOW_RIGHT_FRONT = 4,
    CARGLASS_WINDOW_RIGHT_REAR = 5,
    CARGLASS_WINDOW_REAR_DEFOST = 6,
    CARGLASS_NUM = 7,
};

// What the damage display reads and changes of the car it shows. The car's render info provides
// it; the damage code keeps no other link to the car.
class CarDamageTarget
{
  public:
    virtual RideInfo *GetRideInfo() const = 0;
    virtual CARPART_LOD GetMinLodLevel() const = 0;
    virtual CARPART_LOD GetMaxLodLevel() const = 0;
    // The hidden flag of the slot's model at the level (an empty slot is not hidden).
    virtual bool IsCarPartModelHidden(int slot, CARPART_LOD lod) const = 0;
    // Shows (on) or hides the models of slots first to last at every level.
    virtual void SetCarDamageState(bool on, unsigned int first, unsigned int last) = 0;
    // Rebuilds the part models from the ride.
    virtual void UpdateCarParts() = 0;
    // The master replacement-table entry of a window.
    virtual eReplacementTextureTable *GetGlassEntry(CarGlassTexture id) = 0;
    // The car's motion as the render connection last fed it (render axes): velocity in units per
    // second, angular velocity in radians per second, acceleration in units per second squared.
    virtual const bVector3 &GetVelocity() const = 0;
    virtual const bVector3 &GetAngularVelocity() const = 0;
    virtual const bVector3 &GetAcceleration() const = 0;
    virtual float GetDeltaTime() const = 0; // seconds

  protected:
    ~CarDamageTarget() = default;
};

// A window entry gets the broken or the intact name; its texture pointer is reset only when the
// name changes.
void SetCarGlassDamageState(eReplacementTextureTable *entry, bool broken, unsigned int intactName,
                            unsigned int brokenName);

// The dented shells and broken glass of a car without part damage. Nothing happens when info
// equals cache; else cache takes it.
void SetPlayerDamage(CarDamageTarget &car, DamageZone::Info &cache, const DamageZone::Info &info);

class IVehiclePartDamageBehaviour;
// A new damage word for the car: applied (the render info's mDamageZoneInfo) takes it when it
// differs and a behaviour resets (word 0) or takes the damage; without a behaviour the player
// damage is shown, through its own cache (the render info's mDamageInfoCache).
void SetDamageInfo(CarDamageTarget &car, IVehiclePartDamageBehaviour *behaviour, DamageZone::Info &applied,
                   DamageZone::Info &cache, const DamageZone::Info &info);

class IVehiclePartDamageBehaviour
{
  public:
    virtual ~IVehiclePartDamageBehaviour() = default;
    virtual void Init() = 0;
    virtual void Reset() = 0;
    virtual void Update(bMatrix4 *world) = 0;
    virtual void Pose(bMatrix4 *world) = 0;
    virtual void DamageVehicle(const DamageZone::Info &info) = 0;
    virtual bMatrix4 *GetPartMatrix(unsigned int slot) = 0;
    virtual bool IsPartHidden(unsigned int slot) = 0;
    virtual void HidePart(unsigned int slot) = 0;
    virtual void UnitTest() = 0;
};

// One part slot (CARSLOTID_BASE to CARSLOTID_DAMAGE_LEFT_REAR_DOOR) of a police car.
struct VehicleDamagePart
{
    unsigned short mDamageLevel; // 0 intact, 1 damaged
    int mSlotId;
    CarPart *mDamageParts[2]; // intact, damaged
    bVector3 mPivot;          // car space
    bMatrix4 mMatrix;         // the part's current matrix
    bool mAnimatable;
    bool mHidden;
    unsigned int mSlotHash;
};

// The slots one damage zone changes (a slot may be listed twice).
struct VehiclePartDamageZone
{
    static constexpr int kReservedSlots = 20;
    int mZoneId;
    unsigned short mDamageLevel;
    int mNumSlots;
    int mSlotIdList[kReservedSlots];
};

struct DamageZoneSlotMapDataType
{
    int mZoneId; // 0xFFFF ends the table
    int mSlotId;
};

struct BreakableWindowInfoDataType
{
    int mPartSlotId;
    unsigned int mOriginalHash;
    CarGlassTexture mReplaceTexId;
    int mReplaceTexId2; // the second window entry, carried and not consulted
};

// One loose part's spring: angle in turns, velocity in turns per second.
struct PartSpringState
{
    float mVel = 0.0f;
    float mAngle = 0.0f;
};

// Part damage of a police car: 23 parts, 10 zones, the loose hood, trunk and rear bumper.
class VehiclePartDamageBehaviour : public IVehiclePartDamageBehaviour
{
  public:
    static constexpr int kNumParts = CARSLOTID_DAMAGE_LEFT_REAR_DOOR + 1;
    static const DamageZoneSlotMapDataType mSlotZoneMapList[];
    static const BreakableWindowInfoDataType mBreakableWindowInfoList[5];

    explicit VehiclePartDamageBehaviour(CarDamageTarget *car);
    ~VehiclePartDamageBehaviour() override;
    VehiclePartDamageBehaviour(const VehiclePartDamageBehaviour &) = delete;
    VehiclePartDamageBehaviour &operator=(const VehiclePartDamageBehaviour &) = delete;

    void Init() override;
    void Reset() override;
    void Update(bMatrix4 *world) override;
    void Pose(bMatrix4 *world) override;
    void DamageVehicle(const DamageZone::Info &info) override;
    bMatrix4 *GetPartMatrix(unsigned int slot) override;
    bool IsPartHidden(unsigned int slot) override;
    void HidePart(unsigned int slot) override;
    void UnitTest() override;

    void DamageZone(int zone, unsigned int level);
    void ApplyDamage();
    void ManageGlassDamage();
    // Advances one loose part's spring by the car's frame time; returns its angle in turns.
    // maxAngle in turns, spring and damper per second squared and per second, inertia a divisor of
    // the car's acceleration.
    float CalcPartRotation(bMatrix4 *world, float maxAngle, float spring, float damper, float inertia,
                           PartSpringState &state);
    // rotation in degrees about x, y and z around the part's pivot.
    void AnimatePart(int slot, const bVector3 &rotation, bMatrix4 *world);
    VehicleDamagePart *GetPart(int slot) const
    {
        return slot >= 0 && slot < kNumParts ? mDamagePartList[slot] : nullptr;
    }

    CarDamageTarget *mCarRenderInfo;
    unsigned int mDamageZoneNum;
    VehiclePartDamageZone *mDamageZoneList[DamageZone::DZ_MAX];
    VehicleDamagePart *mDamagePartList[kNumParts];
    bVector3 linearAcc_ch, linearVel_ch, angularVel_ch; // angular velocity in turns per second
    // Each loose part springs on its own, so one part's motion does not depend on how many others
    // are damaged.
    PartSpringState mTrunk, mHood, mRearBumper;
    int mUnitTestDelay;
    unsigned int mUnitTestLevel;
};

inline SlotPool *VehicleDamagePartSlotPool = nullptr;
inline SlotPool *VehiclePartDamageZoneSlotPool = nullptr;
