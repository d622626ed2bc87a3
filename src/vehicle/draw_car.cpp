/*
 * Keeps a render-server connection for a car or helicopter and answers its requests with the
 * vehicle's current state. The constructor looks up the owner's other behaviours and opens the
 * service; after that the render side drives the flow, sending a packet to OnService, which
 * rejects it while the model is hidden and otherwise fills it in. For cars the filling is a chain
 * of FillPacket overrides, in which a derived class runs its base first and then adds its own
 * fields. Cached behaviour pointers are refreshed through OnBehaviorChange. The helicopter also
 * runs a task that places its wash effect on the ground below.
 */
#include "vehicle/draw_car.h"

#include "base/string_hash.h"
#include "base/umath.h"
#include "cars/car_lights.h"
#include "cars/smackable_render_conn.h"
#include "physics/articulation.h"
#include "physics/icollision_body.h"
#include "physics/idynamics_entity.h"
#include "physics/irbvehicle.h"
#include "physics/physics_object.h"
#include "physics/rb_vehicle.h"
#include "police/iai_helicopter.h"
#include "render/render_conn.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "vehicle/idamageable.h"
#include "vehicle/idamageable_vehicle.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/inis_car_control.h"
#include "vehicle/ispikeable.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "world/world_pos.h"

#include <cmath>

namespace
{
// Each prototype pairs a behaviour name with the Construct function that builds it.
Behavior::Prototype gDrawTrafficPrototype(UCrc32("DrawTraffic"), &DrawTraffic::Construct);
Behavior::Prototype gDrawNISCarPrototype(UCrc32("DrawNISCar"), &DrawNISCar::Construct);
Behavior::Prototype gDrawCopCarPrototype(UCrc32("DrawCopCar"), &DrawCopCar::Construct);
Behavior::Prototype gDrawRaceCarPrototype(UCrc32("DrawRaceCar"), &DrawRaceCar::Construct);
Behavior::Prototype gDrawHeliPrototype(UCrc32("DrawHeli"), &DrawHeli::Construct);

constexpr float kPi = 3.14159265f;
constexpr unsigned int kMaxWheels = 4;

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// Lets the OnBehaviorChange overrides compare a mechanic with a string key, which has to go
// through MechanicKey first.
bool Is(const UCrc32 &mechanic, const Attrib::StringKey &key)
{
    return mechanic == MechanicKey(key);
}

// bStringHash of the vehicle's MODEL name, of "" when it has none.
uint32_t ModelHash(const IVehicle *vehicle)
{
    const char *name = vehicle != nullptr ? vehicle->GetVehicleAttributes().MODEL().GetString() : nullptr;
    return bStringHash(name != nullptr ? name : "");
}

unsigned int WorldIDOf(const ISimable *owner)
{
    return owner != nullptr ? owner->GetWorldID() : 0u;
}
} // namespace

// ---- DrawCar ----

DrawCar::DrawCar(const BehaviorParams &params, CarRenderUsage usage)
    : DrawVehicle(params, 0), mRenderService(nullptr), mSuspension(nullptr), mDamage(nullptr), mVehicleDamage(nullptr),
      mRBVehicle(nullptr), mNIS(nullptr), mSpikeDamage(nullptr), mParts(), mInView(false), mDistanceToView(0.0f),
      mHidden(false)
{
    FindSuspension();
    FindDamage();
    mRBVehicle = mOwner->Find<IRBVehicle>();
    // A car without a suspension opens no service. A suspension that arrives later only refreshes
    // the pointers and does not open one.
    if (mSuspension == nullptr)
        return;
    RenderConn::Pkt_Car_Open open(ModelHash(mVehicle), WorldIDOf(mIOwner), usage,
                                  mVehicle != nullptr ? mVehicle->GetCustomizations() : nullptr,
                                  GetAttributes().GetCollection(), mVehicle != nullptr && mVehicle->IsSpooled());
    mRenderService = OpenService(UCrc32(RenderConn::kRenderServer), &open);
}

DrawCar::~DrawCar()
{
    // The connection belongs to this object, which closes it here or earlier in ReleaseModel; the
    // pointer is nulled each time so that it is not used after closing.
    CloseService(mRenderService);
    mRenderService = nullptr;
}

// The NIS control is looked up together with the suspension, so a change of suspension refreshes
// both.
void DrawCar::FindSuspension()
{
    mSuspension = mOwner->Find<ISuspension>();
    mNIS = mOwner->Find<INISCarControl>();
}

void DrawCar::FindDamage()
{
    mDamage = mOwner->Find<IDamageable>();
    mVehicleDamage = mOwner->Find<IDamageableVehicle>();
    mSpikeDamage = mOwner->Find<ISpikeable>();
}

void DrawCar::OnBehaviorChange(const UCrc32 &mechanic)
{
    // The base class gets every change first. The pointers cached here belong to other behaviours
    // of the owner and would dangle if one were replaced without a new lookup.
    DrawVehicle::OnBehaviorChange(mechanic);
    if (Is(mechanic, BEHAVIOR_MECHANIC_SUSPENSION))
        FindSuspension();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY))
        mRBVehicle = mOwner->Find<IRBVehicle>();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_DAMAGE))
        FindDamage();
}

bool DrawCar::IsRenderable() const
{
    return Sim::CheckService(mRenderService) == Sim::CONNSTATUS_READY;
}

bool DrawCar::IsHidden() const
{
    // A paused car counts as hidden too, so OnService turns requests down for as long as the pause
    // lasts.
    return mHidden || DrawVehicle::IsHidden() || IsPaused();
}

void DrawCar::HideModel()
{
    DrawVehicle::HideModel();
    mHidden = true;
}

void DrawCar::ReleaseModel()
{
    // The qualified call skips DrawCar's own override, so the hide counts in mParts survive here,
    // while ReleaseChildModels clears them.
    DrawVehicle::ReleaseChildModels();
    CloseService(mRenderService);
    mRenderService = nullptr;
}

void DrawCar::ReleaseChildModels()
{
    DrawVehicle::ReleaseChildModels();
    mParts.clear();
}

void DrawCar::HidePart(const UCrc32 &partName)
{
    // A new entry starts at 0 and becomes 1. Hides are counted, so a part hidden twice must be
    // shown twice before it appears again.
    ++mParts[partName];
}

void DrawCar::ShowPart(const UCrc32 &partName)
{
    PartMap::iterator it = mParts.find(partName);
    // Showing a part that is not hidden does nothing. The entry is erased once its count reaches
    // 0, which keeps the rule that being in the map means hidden; IsPartVisible and FillPacket
    // test for nothing else.
    if (it != mParts.end() && --it->second <= 0)
        mParts.erase(it);
}

bool DrawCar::IsPartVisible(const UCrc32 &partName) const
{
    return mParts.find(partName) == mParts.end();
}

int DrawCar::GetHideCount(const UCrc32 &partName) const
{
    PartMap::const_iterator it = mParts.find(partName);
    return it != mParts.end() ? it->second : 0;
}

bool DrawCar::OnService(HSIMSERVICE__ *service, Sim::Packet *packet)
{
    // The null test matters because mRenderService is itself null when no service is open, and a
    // null service must not match it.
    if (service == nullptr || service != mRenderService)
        return DrawVehicle::OnService(service, packet);
    if (IsHidden())
    {
        // Cleared by hand, since no packet is read while hidden and the last view state would
        // otherwise linger.
        mInView = false;
        return false;
    }
    // The type is checked before the cast below, which performs no check of its own.
    if (packet == nullptr || packet->Type() != RenderConn::Pkt_Car_Service::SType())
        return false;
    FillPacket(*static_cast<RenderConn::Pkt_Car_Service *>(packet));
    return true;
}

void DrawCar::FillPacket(RenderConn::Pkt_Car_Service &packet)
{
    // These two fields travel the other way: the render side fills them in and the car keeps them.
    // The rest of the packet is written for the renderer.
    mInView = packet.mInView;
    mDistanceToView = packet.mDistanceToView;
    if (mRBVehicle != nullptr)
    {
        const eInvulnerablitiy state = mRBVehicle->GetInvulnerability();
        packet.mFlashing = state == INVULNERABLE_FROM_MANUAL_RESET || state == INVULNERABLE_FROM_RESET;
    }
    FillLights(packet);
    FillBodyMotion(packet);
    // A missing behaviour leaves its fields as they came in the packet; the same holds for the
    // other optional sources in this method.
    if (mDamage != nullptr)
    {
        packet.mDamageInfo = mDamage->GetZoneDamage();
        packet.mHealth = mDamage->GetHealth();
    }
    for (const PartMap::value_type &part : mParts)
        packet.HidePart(part.first);
    FillWheels(packet);
    if (mNIS != nullptr)
    {
        packet.mAnimatedCarPitch = mNIS->GetAnimPitch();
        packet.mAnimatedCarRoll = mNIS->GetAnimRoll();
        packet.mAnimatedCarShake = mNIS->GetAnimShake();
    }
}

void DrawCar::FillLights(RenderConn::Pkt_Car_Service &packet) const
{
    // Only the single lamps carry a car part; the signals and the groups are not reported.
    for (const VehicleFX::LightMap *map = VehicleFX::GetMaps(); map->mID != 0; ++map)
    {
        if (map->mFlareMarker == 0)
            continue;
        const VehicleFX::ID id = static_cast<VehicleFX::ID>(map->mID);
        // Damage outranks the lamp's switch: a broken lamp is reported as broken and its bit in
        // mLights is left alone. With DamageVehicle behind the pointer, a destroyed car reports
        // all these lamps as broken.
        if (mVehicleDamage != nullptr && mVehicleDamage->IsLightDamaged(id))
            packet.mBrokenLights |= map->mID;
        else if (mVehicle != nullptr && mVehicle->IsGlareOn(id))
            packet.mLights |= map->mID;
        else if (mVehicle != nullptr)
            packet.mLights &= ~map->mID;
    }
}

void DrawCar::FillBodyMotion(RenderConn::Pkt_Car_Service &packet) const
{
    if (mSuspension == nullptr)
        return;
    const IDynamicsEntity *entity = mOwner->Find<IDynamicsEntity>();
    const bool joined =
        entity != nullptr && Dynamics::Articulation::IsJoined(static_cast<const Dynamics::IEntity *>(entity));
    // While the body is joined to another by an articulation the extra motion is held at zero;
    // otherwise roll and pitch both receive the same value.
    const float motion = joined ? 0.0f : mSuspension->GetRenderMotion();
    packet.mExtraBodyRoll = motion;
    packet.mExtraBodyPitch = motion;
}

void DrawCar::FillWheels(RenderConn::Pkt_Car_Service &packet) const
{
    if (mSuspension == nullptr)
        return;
    const unsigned int count = mSuspension->GetNumWheels();
    // Stops at four wheels even if the suspension has more, which bounds the indices used below.
    for (unsigned int i = 0; i < count && i < kMaxWheels; ++i)
    {
        // The suspension is read by wheel index i, but the packet is written by slot, both in its
        // arrays and in its bit masks. Mixing the two would give one wheel the state of another.
        const unsigned int slot = WheelSlot(i);
        const int bit = 1 << slot;
        const float radius = mSuspension->GetWheelRadius(i);
        // Compression is taken relative to the ride height and then raised by the radius: 0.1 -
        // 0.3 + 0.35 gives 0.15.
        packet.mCompressions[slot] = mSuspension->GetCompression(i) - mSuspension->GetRideHeight(i) + radius;
        // Angular velocity times radius is the speed at the tread: 50 with a radius of 0.35 gives
        // 17.5.
        packet.mWheelSpeed[slot] = mSuspension->GetWheelAngularVelocity(static_cast<int>(i)) * radius;
        if (mSuspension->IsWheelOnGround(i))
        {
            // Only slip beyond what the tyre tolerates is reported, whatever its direction: -3
            // with a tolerance of 1 gives 2, while 0.5 gives 0.
            const float slip = std::fabs(mSuspension->GetWheelSlip(i)) - mSuspension->GetToleratedSlip(i);
            packet.mTireSkid[slot] = std::fabs(mSuspension->GetWheelSkid(i));
            packet.mTireSlip[slot] = slip > 0.0f ? slip : 0.0f;
            packet.mGroundState |= bit;
        }
        else
        {
            // A wheel in the air is written out as zeros and its ground bit cleared, so values
            // already in the packet cannot pass for current ones.
            packet.mTireSkid[slot] = 0.0f;
            packet.mTireSlip[slot] = 0.0f;
            packet.mGroundState &= ~bit;
        }
        // Only the first two wheels report steering. The value is multiplied by a full turn in
        // radians, limited to half a turn either way and negated: 0.1 becomes about -0.63.
        if (i < 2)
            packet.mSteering[slot] = -Clamp(mSuspension->GetWheelSteer(i) * (2.0f * kPi), -kPi, kPi);
        if (mSpikeDamage != nullptr && mSpikeDamage->GetTireDamage(i) == TIRE_DAMAGE_BLOWN)
            packet.mBlowOuts |= bit;
    }
}

// ---- The cars ----

Behavior *DrawTraffic::Construct(const BehaviorParams &params)
{
    return new DrawTraffic(params);
}

DrawPerformanceCar::DrawPerformanceCar(const BehaviorParams &params, CarRenderUsage usage)
    : DrawCar(params, usage), mTransmission(nullptr), mEngine(nullptr)
{
    FindEngine();
}

void DrawPerformanceCar::FindEngine()
{
    mTransmission = mOwner->Find<ITransmission>();
    mEngine = mOwner->Find<IEngine>();
}

void DrawPerformanceCar::OnBehaviorChange(const UCrc32 &mechanic)
{
    DrawCar::OnBehaviorChange(mechanic);
    // The engine mechanic is the one change that refreshes the transmission pointer as well,
    // because FindEngine looks up both.
    if (Is(mechanic, BEHAVIOR_MECHANIC_ENGINE))
        FindEngine();
}

float DrawPerformanceCar::RangeFraction(float value, float min, float max)
{
    const float range = max - min;
    // Guards the division: an empty, reversed or NaN range gives 0. Otherwise 4000 between 1000
    // and 7000 gives 0.5, and values outside the range stop at 0 or 1.
    if (!(range > kMinRange))
        return 0.0f;
    return Clamp((value - min) / range, 0.0f, 1.0f);
}

void DrawPerformanceCar::FillPacket(RenderConn::Pkt_Car_Service &packet)
{
    DrawCar::FillPacket(packet);
    // Both are required, as gear and shift come from the transmission and the rest from the
    // engine; without either one the packet keeps only what DrawCar wrote.
    if (mEngine == nullptr || mTransmission == nullptr)
        return;
    const GearID gear = mTransmission->GetGear();
    packet.mGear = gear;
    packet.mShift = mTransmission->GetShiftStatus();
    packet.mNos = mEngine->IsNOSEngaged();
    // In a forward gear the render side keeps its own needle and load.
    const bool staging = Vehicle() != nullptr && Vehicle()->IsStaging();
    // Engine speed and power are written in reverse, in neutral, and in any gear while staging.
    // Otherwise both fields are left untouched.
    if (gear != G_REVERSE && gear != G_NEUTRAL && !staging)
        return;
    packet.mEngineSpeed = RangeFraction(mEngine->GetRPM(), mEngine->GetMinRPM(), mEngine->GetMaxRPM());
    packet.mEnginePower =
        RangeFraction(mEngine->GetHorsePower(), mEngine->GetMinHorsePower(), mEngine->GetMaxHorsePower());
}

Behavior *DrawNISCar::Construct(const BehaviorParams &params)
{
    return new DrawNISCar(params);
}

Behavior *DrawCopCar::Construct(const BehaviorParams &params)
{
    return new DrawCopCar(params);
}

Behavior *DrawRaceCar::Construct(const BehaviorParams &params)
{
    // The usage passed to the constructor depends on the driver class, so without a vehicle no
    // behaviour is made.
    const IVehicle *vehicle = params.fowner != nullptr ? params.fowner->Find<IVehicle>() : nullptr;
    if (vehicle == nullptr)
        return nullptr;
    return new DrawRaceCar(params, UsageFor(vehicle->GetDriverClass()));
}

DrawRaceCar::DrawRaceCar(const BehaviorParams &params, CarRenderUsage usage)
    : DrawPerformanceCar(params, usage), mEngineDamage(nullptr)
{
    mEngineDamage = mOwner->Find<IEngineDamage>();
}

CarRenderUsage DrawRaceCar::UsageFor(DriverClass driver)
{
    switch (driver)
    {
        case DRIVER_HUMAN:
            return CarRenderUsage_Player;
        case DRIVER_REMOTE:
            return CarRenderUsage_RemotePlayer;
        // Any other driver class, DRIVER_COP included, is drawn as an AI racer.
        default:
            return CarRenderUsage_AIRacer;
    }
}

void DrawRaceCar::OnBehaviorChange(const UCrc32 &mechanic)
{
    DrawPerformanceCar::OnBehaviorChange(mechanic);
    // Repeats the base class's test because the engine damage pointer is cached at this level and
    // the base does not know of it.
    if (Is(mechanic, BEHAVIOR_MECHANIC_ENGINE))
        mEngineDamage = mOwner->Find<IEngineDamage>();
}

void DrawRaceCar::FillPacket(RenderConn::Pkt_Car_Service &packet)
{
    DrawPerformanceCar::FillPacket(packet);
    if (mEngineDamage != nullptr)
        packet.mEngineBlown = mEngineDamage->IsBlown();
}

// ---- DrawHeli ----

Behavior *DrawHeli::Construct(const BehaviorParams &params)
{
    return new DrawHeli(params);
}

DrawHeli::DrawHeli(const BehaviorParams &params)
    : DrawVehicle(params, 0), mRenderService(nullptr), mEffect(nullptr), mWash(Attrib::StringToKey("heliwash")),
      mWashTask(nullptr), mInView(false), mDistanceToView(0.0f), mIAIHelicopter(nullptr), mCollisionBody(nullptr)
{
    RenderConn::Pkt_Heli_Open open(ModelHash(mVehicle), WorldIDOf(mIOwner),
                                   mVehicle != nullptr && mVehicle->IsSpooled());
    mRenderService = OpenService(UCrc32(RenderConn::kRenderServer), &open);
    mWashTask = AddTask(UCrc32("Physics"), 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE);
    Sim::ProfileTask(mWashTask, "HeliWash");
    mCollisionBody = mOwner->Find<ICollisionBody>();
    // UpdateWash uses the effect without a null test, so it has to exist before the wash task
    // first runs.
    mEffect = new Sim::Effect(WorldIDOf(mIOwner), GetAttributes().GetConstCollection());
}

DrawHeli::~DrawHeli()
{
    // The task goes before the effect is deleted, since UpdateWash would otherwise still reach for
    // it.
    if (mWashTask != nullptr)
        RemoveTask(mWashTask);
    mWashTask = nullptr;
    CloseService(mRenderService);
    mRenderService = nullptr;
    // Destroying the effect stops it.
    delete mEffect;
    mEffect = nullptr;
}

// Full strength up to kWashFullHeight, then a straight fall to 0 over the next kWashFade of
// height; halfway through that band the result is 0.5. The clamp keeps altitudes below the band at
// 1 and those above it at 0.
float DrawHeli::WashStrength(float altitude)
{
    return 1.0f - Clamp((altitude - kWashFullHeight) / kWashFade, 0.0f, 1.0f);
}

void DrawHeli::OnBehaviorChange(const UCrc32 &mechanic)
{
    DrawVehicle::OnBehaviorChange(mechanic);
    if (Is(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY))
        mCollisionBody = mOwner->Find<ICollisionBody>();
}

bool DrawHeli::IsRenderable() const
{
    return Sim::CheckService(mRenderService) == Sim::CONNSTATUS_READY;
}

bool DrawHeli::OnService(HSIMSERVICE__ *service, Sim::Packet *packet)
{
    if (service == nullptr || service != mRenderService)
        return DrawVehicle::OnService(service, packet);
    if (IsHidden())
    {
        mInView = false;
        return false;
    }
    if (packet == nullptr || packet->Type() != RenderConn::Pkt_Heli_Service::SType())
        return false;
    RenderConn::Pkt_Heli_Service *heli = static_cast<RenderConn::Pkt_Heli_Service *>(packet);
    mInView = heli->mInView;
    mDistanceToView = heli->mDistanceToView;
    // Looked up afresh for each packet, because OnBehaviorChange refreshes only the collision
    // body.
    mIAIHelicopter = mOwner->Find<IAIHelicopter>();
    if (mIAIHelicopter != nullptr)
    {
        heli->mShadowScale = mIAIHelicopter->GetShadowScale();
        heli->mDustStorm = mIAIHelicopter->GetDustStormIntensity();
    }
    return true;
}

bool DrawHeli::OnTask(HSIMTASK__ *task, float dT)
{
    // A null task goes to the base class, so it cannot match mWashTask when that is null.
    if (task != mWashTask || task == nullptr)
        return DrawVehicle::OnTask(task, dT);
    UpdateWash();
    return true;
}

void DrawHeli::UpdateWash()
{
    if (IsHidden() || mCollisionBody == nullptr)
    {
        // A hidden helicopter, or one with no body to give a ground normal, stops the effect
        // outright. The cases below, with no ground face or too much height, only pause it, and it
        // is resumed once the helicopter is back in range.
        mEffect->Stop();
        return;
    }
    const WWorldPos &wpos = mIOwner->GetWPos();
    // The height lookup below needs a valid face under the helicopter.
    if (!wpos.OnValidFace())
    {
        mEffect->Pause(true);
        return;
    }
    const UMath::Vector3 &position = mIOwner->GetPosition();
    const float ground = wpos.HeightAtPoint(position);
    const float strength = WashStrength(position.y - ground);
    if (!(strength > 0.0f))
    {
        mEffect->Pause(true);
        return;
    }
    const UMath::Vector4 &normal = mCollisionBody->GetGroundNormal();
    // The effect sits at ground level straight below the helicopter, not at the helicopter itself.
    const UMath::Vector3 below = {position.x, ground, position.z};
    // Strength travels as the length of the ground normal: 0.25 over flat ground with normal (0,
    // 1, 0) gives (0, 0.25, 0).
    const UMath::Vector3 magnitude = {normal.x * strength, normal.y * strength, normal.z * strength};
    mEffect->Pause(false);
    mEffect->Set(mWash.GetConstCollection(), below, magnitude, nullptr, false, 0);
}
