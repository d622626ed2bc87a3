#pragma once
// The render side of the simulation's services: the packets with which a simulated car,
// helicopter or car fragment opens its render connection and the state the connection pulls from
// it once a frame (the prop's packets are in cars/smackable_render_conn.h), and the render layer's
// service entry points. Packets live in memory only: pointer fields are native and Size() is the
// host size of the class. ConnectionClass() and the packet type are hashes of the class names,
// made on first use. Main thread only.
#include "base/bit_array.h"
#include "base/string_hash.h"
#include "cars/damage_zone_keys.h"
#include "cars/ride_info.h"
#include "sim/sim_service.h"
#include "vehicle/itransmission.h"

#include <cstdint>

struct FECustomizationRecord;

namespace RenderConn
{
// The distance reported when no player or mirror view measured the object.
constexpr float kNoViewDistance = 999999.0f;

class Pkt_Car_Open : public Sim::Packet
{
  public:
    Pkt_Car_Open(uint32_t modelHash, unsigned int worldID, CarRenderUsage usage,
                 const FECustomizationRecord *customizations, uint32_t physicsKey, bool spoolLoad)
        : mModelHash(modelHash), mWorldID(worldID), mUsage(usage), mCustomizations(customizations),
          mPhysicsKey(physicsKey), mSpoolLoad(spoolLoad)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    uint32_t mModelHash;                          // name hash of the car type
    unsigned int mWorldID;                        // world id of the car's body
    CarRenderUsage mUsage;
    const FECustomizationRecord *mCustomizations; // parts to install; may be null
    uint32_t mPhysicsKey;                         // key of the car's "pvehicle" collection
    bool mSpoolLoad;                              // stream the render assets in rather than commit them at once
};

// Every field is preset on construction; the simulation overwrites what it knows. mInView and
// mDistanceToView go the other way: the render side's report for the simulation to read.
class Pkt_Car_Service : public Sim::Packet
{
  public:
    static constexpr unsigned int kNumPartBits = 76;

    Pkt_Car_Service(bool inView, float distanceToView);
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    // Hides the part kind the name stands for when its id is 1 to 75; answers the id.
    int HidePart(const UCrc32 &name);

    float mCompressions[4]; // m of suspension travel from rest, per wheel
    float mWheelSpeed[4];   // m/s of tread speed, per wheel
    float mTireSkid[4];
    float mTireSlip[4];
    float mSteering[2]; // rad, front left and front right
    int mGroundState;   // wheel mask: touching the ground
    DamageZone::Info mDamageInfo;
    BitArray<unsigned int, kNumPartBits> mPartState; // a set bit hides that part id
    uint32_t mLights;
    uint32_t mBrokenLights;
    bool mInView;          // in: drawn in a player or mirror view in the latest rendered frame
    float mDistanceToView; // in: m to the nearest player or mirror camera
    bool mFlashing;
    bool mNos;
    bool mEngineBlown;
    ShiftStatus mShift; // not read by the render side
    GearID mGear;
    float mEnginePower;     // load, 0 to 1
    float mEngineSpeed;     // fraction of the range, 0 to 1
    float mExtraBodyRoll;   // scale of the animated body roll
    float mExtraBodyPitch;  // scale of body pitch, rear wheel hop and flat-tyre wobble
    int mBlowOuts;          // wheel mask: blown tyres
    float mHealth;          // 1 = intact
    float mAnimatedCarPitch; // rad
    float mAnimatedCarRoll;  // non-zero: replaces the engine torque angle
    float mAnimatedCarShake; // non-zero: replaces the engine vibration angle
};

class Pkt_Heli_Open : public Sim::Packet
{
  public:
    Pkt_Heli_Open(uint32_t modelHash, unsigned int worldID, bool spoolLoad)
        : mModelHash(modelHash), mWorldID(worldID), mSpoolLoad(spoolLoad)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    uint32_t mModelHash;   // name hash of the car type
    unsigned int mWorldID; // world id of the helicopter's body
    bool mSpoolLoad;
};

// The render side sets only the two "in" fields; the others are the simulation's to fill.
class Pkt_Heli_Service : public Sim::Packet
{
  public:
    Pkt_Heli_Service(bool inView, float distanceToView)
        : mInView(inView), mDistanceToView(distanceToView), mShadowScale(0.0f), mDustStorm(0.0f)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    bool mInView;          // in
    float mDistanceToView; // in: m
    float mShadowScale;    // out: scale of the ground shadow
    float mDustStorm;      // out: intensity; the render side does not read it
};

class Pkt_VehicleFragment_Open : public Sim::Packet
{
  public:
    Pkt_VehicleFragment_Open(unsigned int vehicleWorldID, unsigned int worldID, UCrc32 partName, UCrc32 colName)
        : mVehicleWorldID(vehicleWorldID), mWorldID(worldID), mPartName(partName), mColName(colName)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    unsigned int mVehicleWorldID; // the car the fragment broke off
    unsigned int mWorldID;        // the fragment's own body
    UCrc32 mPartName;             // the car part slot it shows
    UCrc32 mColName;              // that part's bounds in the car's collision geometry
};

class Pkt_VehicleFragment_Service : public Sim::Packet
{
  public:
    Pkt_VehicleFragment_Service(bool inView, float distanceToView) : mInView(inView), mDistanceToView(distanceToView)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    bool mInView;          // in: the world model exists and was drawn
    float mDistanceToView; // in: m to the game view; 0 without a model
};

// World load: after WorldConn::InitServices, before the sound connections start.
void InitServices();
// Track unload: drops the spark requests still queued.
void RestoreServices();
// Every frame: finished car loads reach their connections.
void UpdateLoading();
// The frame's pull of render state, dt s of simulated time: props, vehicles and fragments, the
// emitter system, then the animation player's time.
void UpdateServices(float dt);
} // namespace RenderConn
