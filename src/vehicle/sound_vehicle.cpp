/*
 * Feeds the sound side with the state of a vehicle and, for cars, takes back the engine speed it
 * plays. Each car behaviour caches interfaces of its owner and opens a service when built, and
 * closes the service when destroyed. A packet first reaches the public OnService, which vets it
 * and passes it to the protected virtual overload; there a subclass runs the common car part and
 * then adds or overrides fields. Because the packet is filled through the cached pointers,
 * OnBehaviorChange must renew them whenever a mechanic changes. The helicopter opens, accepts and
 * closes in the same way but fills nothing in.
 */
#include "vehicle/sound_vehicle.h"

#include "ai/ihuman_ai.h"
#include "ai/ivehicle_ai.h"
#include "gameplay/inis.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/vehicle_class.h"
#include "sim/isimable.h"
#include "vehicle/idamageable.h"
#include "vehicle/idamageable_vehicle.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/iinput.h"
#include "vehicle/inis_car_control.h"
#include "vehicle/input_controls.h"
#include "vehicle/ispikeable.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "vehicle/vehicle_fx.h"

namespace
{
Behavior::Prototype gSoundTrafficPrototype(UCrc32("SoundTraffic"), &SoundTraffic::Construct);
Behavior::Prototype gSoundCopPrototype(UCrc32("SoundCop"), &SoundCop::Construct);
Behavior::Prototype gSoundRacerPrototype(UCrc32("SoundRacer"), &SoundRacer::Construct);
Behavior::Prototype gSoundHeliPrototype(UCrc32("SoundHeli"), &SoundHeli::Construct);

// Converts an angle in turns to radians for the packet: a slip angle of 0.25 turn becomes about
// 1.57.
constexpr float kTwoPi = 6.2831855f;
// Share of a wheel's tolerated slip that the sound does not hear.
constexpr float kSlipDeadZone = 0.2f;

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

bool Is(const UCrc32 &mechanic, const Attrib::StringKey &key)
{
    return mechanic == MechanicKey(key);
}

const Attrib::Collection *VehicleSpec(const PhysicsObject *owner)
{
    return owner->GetAttributes().GetConstCollection();
}

// A missing object yields id 0, the same value SoundTraffic uses for "no trailer".
unsigned int WorldIDOf(const ISimable *simable)
{
    return simable != nullptr ? simable->GetWorldID() : 0;
}

HSIMABLE__ *HandleOf(const ISimable *simable)
{
    return simable != nullptr ? simable->GetInstanceHandle() : nullptr;
}
} // namespace

// ---- SoundCar ----

SoundCar::SoundCar(const BehaviorParams &params, Sound::Context context)
    : VehicleBehavior(params, 2), ICarAudio(params.fowner), IAudible(params.fowner), mSoundService(nullptr),
      mEngine(nullptr), mInput(nullptr), mTransmission(nullptr), mSuspension(nullptr), mAI(nullptr), mHumanAI(nullptr),
      mDamage(nullptr), mSoundRPM(0.0f), mNIS(nullptr), mEngineInfo(params.fowner->GetAttributes())
{
    mEngine = mOwner->Find<IEngine>();
    mTransmission = mOwner->Find<ITransmission>();
    mInput = mOwner->Find<IInput>();
    mSuspension = mOwner->Find<ISuspension>();
    mNIS = mOwner->Find<INISCarControl>();
    mDamage = mOwner->Find<IDamageable>();
    mAI = mOwner->Find<IVehicleAI>();
    mHumanAI = mOwner->Find<IHumanAI>();
    // Start at idle so that GetRPM has a sensible answer when there is no engine and no sound has
    // been played yet.
    mSoundRPM = mEngineInfo.IDLE();

    SoundConn::Pkt_Car_Open open(VehicleSpec(mOwner), WorldIDOf(mIOwner), context,
                                 mVehicle != nullptr && mVehicle->IsSpooled(), HandleOf(mIOwner));
    mSoundService = OpenService(UCrc32(SoundConn::kSoundServer), &open);
}

SoundCar::~SoundCar()
{
    // The handle may be null when no service was obtained, and then there is nothing to close.
    if (mSoundService != nullptr)
    {
        CloseService(mSoundService);
        mSoundService = nullptr;
    }
}

void SoundCar::OnBehaviorChange(const UCrc32 &mechanic)
{
    // The engine and the transmission are renewed together because ServiceEngine uses both. A
    // pointer left over from before the change would be followed by the next packet.
    if (Is(mechanic, BEHAVIOR_MECHANIC_ENGINE))
    {
        mEngine = mOwner->Find<IEngine>();
        mTransmission = mOwner->Find<ITransmission>();
    }
    else if (Is(mechanic, BEHAVIOR_MECHANIC_INPUT))
        mInput = mOwner->Find<IInput>();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_SUSPENSION))
    {
        // The cut-scene control is looked up again with the suspension; ServiceInput takes its
        // mere presence as the sign that a cut-scene drives the car.
        mSuspension = mOwner->Find<ISuspension>();
        mNIS = mOwner->Find<INISCarControl>();
    }
    else if (Is(mechanic, BEHAVIOR_MECHANIC_DAMAGE))
        mDamage = mOwner->Find<IDamageable>();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_AI))
    {
        mAI = mOwner->Find<IVehicleAI>();
        mHumanAI = mOwner->Find<IHumanAI>();
    }
}

float SoundCar::GetRPM() const
{
    // Once mSoundPlayed is set it stays set, so from then on the last reported speed is returned,
    // even if later packets bring no new one.
    if (!mSoundPlayed && mEngine != nullptr)
        return mEngine->GetRPM();
    return mSoundRPM;
}

bool SoundCar::IsAudible() const
{
    return Sim::CheckService(mSoundService) == Sim::CONNSTATUS_READY;
}

bool SoundCar::OnService(HSIMSERVICE__ *service, Sim::Packet *packet)
{
    // The null test is needed besides the comparison: without an open service mSoundService is
    // null too, and a null handle would otherwise match it.
    if (INIS::Exists() || service == nullptr || service != mSoundService || IsPaused())
        return false;
    // Our connection only ever sends the car packet; anything else is not ours to fill.
    if (packet == nullptr || packet->Type() != SoundConn::Pkt_Car_Service::SType())
        return false;
    // The type check above is what permits this cast. The call is virtual, so a subclass gets the
    // packet first and calls the common part itself.
    OnService(*static_cast<SoundConn::Pkt_Car_Service *>(packet));
    return true;
}

Sound::WheelConfig SoundCar::WheelSlot(unsigned int wheel)
{
    // Slots 0 and 1 have the same numbers as the front wheels. For the rear, parity picks the
    // side: wheel 2 is even and goes to RL, wheel 3 is odd and goes to RR.
    if (wheel <= 1)
        return static_cast<Sound::WheelConfig>(wheel);
    return (wheel & 1u) == 0 ? Sound::JVX4WD_RL : Sound::JVX4WD_RR;
}

float SoundCar::SlipBeyondDeadZone(float slip, float deadZone)
{
    // Subtracting the zone, rather than just cutting it out, keeps the result continuous at the
    // edge. With a zone of 0.4, a slip of 1.0 gives 0.6, -1.0 gives -0.6 and 0.3 gives 0.
    if (slip > deadZone)
        return slip - deadZone;
    if (slip < -deadZone)
        return slip + deadZone;
    return 0.0f;
}

void SoundCar::OnService(SoundConn::Pkt_Car_Service &packet)
{
    // The parts write separate fields, and each leaves its fields alone when an interface it needs
    // is missing. A destroyed car reports zero health whatever GetHealth would say.
    ServiceEngine(packet);
    ServiceInput(packet);
    if (mDamage != nullptr)
        packet.mHealth = mDamage->IsDestroyed() ? 0.0f : mDamage->GetHealth();
    if (mVehicle != nullptr)
        packet.mSlipAngle = mVehicle->GetSlipAngle() * kTwoPi;
    ServiceWheels(packet);
}

void SoundCar::ServiceEngine(SoundConn::Pkt_Car_Service &packet)
{
    if (mEngine == nullptr || mTransmission == nullptr)
        return;
    const float idle = mEngineInfo.IDLE();
    const float range = mEngineInfo.RED_LINE() - idle;
    // Position of the engine speed between idle and red line: with 800 and 6800 rpm, 3800 rpm
    // gives 0.5. Speeds outside are clamped, and an empty or negative range gives 0 instead of a
    // division by zero.
    packet.mRPMPercent = range > 0.0f ? Clamp((mEngine->GetRPM() - idle) / range, 0.0f, 1.0f) : 0.0f;
    if (packet.mAudibleRPMPlayed)
    {
        // The inverse of the formula above, applied to what the sound side wrote into the packet:
        // 0.25 with the same limits gives 2300 rpm. This value is not clamped.
        mSoundRPM = packet.mAudibleRPMPct * range + idle;
        mSoundPlayed = true;
    }
    packet.mNOSFlag = mEngine->IsNOSEngaged();
    packet.mNOSCapacity = mEngine->GetNOSCapacity();
    packet.mGear = mTransmission->GetGear();
}

void SoundCar::ServiceInput(SoundConn::Pkt_Car_Service &packet)
{
    if (mInput == nullptr)
        return;
    const InputControls &controls = mInput->GetControls();
    // The sound side gets pedals within 0 to 1 and steering within -1 to 1, even if the controls
    // go beyond these limits.
    packet.mThrottlePercent = Clamp(controls.fGas, 0.0f, 1.0f);
    packet.mBrakePercent = Clamp(controls.fBrake, 0.0f, 1.0f);
    packet.mEBrakePercent = Clamp(controls.fHandBrake, 0.0f, 1.0f);
    packet.mSteering = Clamp(controls.fSteering, -1.0f, 1.0f);

    // The order decides who counts as the driver: a cut-scene beats a remote driver, who beats a
    // local human. A human whose car is under AI control falls through to the AI case, the only
    // one that fills in a desired speed.
    if (mNIS != nullptr)
        packet.mControlSource = CONTROL_NIS;
    else if (mVehicle != nullptr && mVehicle->GetDriverClass() == DRIVER_REMOTE)
        packet.mControlSource = CONTROL_ONLINE;
    else if (mHumanAI != nullptr && !mHumanAI->GetAiControl())
        packet.mControlSource = CONTROL_HUMAN;
    else if (mAI != nullptr)
    {
        packet.mControlSource = CONTROL_AI;
        packet.mDesiredSpeed = mAI->GetDriveSpeed();
    }
}

void SoundCar::ServiceWheels(SoundConn::Pkt_Car_Service &packet)
{
    if (mSuspension == nullptr)
        return;
    // The packet has four slots; a suspension never reports more wheels.
    unsigned int wheels = mSuspension->GetNumWheels();
    if (wheels > SoundConn::kNumWheelSlots)
        wheels = SoundConn::kNumWheelSlots;
    // Suspension calls take the wheel index i, while the packet arrays are indexed by slot; the
    // two must not be mixed up.
    for (unsigned int i = 0; i < wheels; ++i)
    {
        const Sound::WheelConfig slot = WheelSlot(i);
        packet.mTractionPct[slot] = mSuspension->GetWheelTraction(i);
        // The dead zone grows with the tyre's tolerance: a tolerated slip of 5 gives a zone of 1,
        // so a slip of 3 is reported as 2.
        packet.mWheelSlip[slot].x =
            SlipBeyondDeadZone(mSuspension->GetWheelSlip(i), kSlipDeadZone * mSuspension->GetToleratedSlip(i));
        packet.mWheelSlip[slot].y = -mSuspension->GetWheelSkid(i);
        packet.mWheelTerrain[slot] = mSuspension->GetWheelRoadSurface(i);
        packet.mWheelOnGround[slot] = mSuspension->IsWheelOnGround(i);
        packet.mWheelLoad[slot] = mSuspension->GetWheelLoad(i);
        packet.mWheelZforce[slot] = mSuspension->GetCompression(i);
        packet.mOversteer = mSuspension->CalculateOversteerFactor();
        packet.mUndersteer = mSuspension->CalculateUndersteerFactor();
        // Subclass hook for per-tyre data. It gets both numbers because damage is asked for by
        // wheel and stored by slot.
        OnServiceTire(packet, i, slot);
    }
}

// ---- SoundTraffic ----

Behavior *SoundTraffic::Construct(const BehaviorParams &params)
{
    const IVehicle *vehicle = params.fowner->Find<IVehicle>();
    if (vehicle == nullptr)
        return nullptr;
    // The context is chosen once, from the vehicle class, and goes out with the open packet; any
    // class other than tractor or trailer counts as plain traffic.
    Sound::Context context = Sound::CONTEXT_TRAFFIC;
    if (vehicle->GetVehicleClass() == VehicleClass::TRACTOR)
        context = Sound::CONTEXT_TRACTOR;
    else if (vehicle->GetVehicleClass() == VehicleClass::TRAILER)
        context = Sound::CONTEXT_TRAILER;
    return new SoundTraffic(params, context);
}

SoundTraffic::SoundTraffic(const BehaviorParams &params, Sound::Context context)
    : SoundCar(params, context), mTrailer(0)
{
    LocateTrailer();
}

void SoundTraffic::LocateTrailer()
{
    // Cleared first, so that a vehicle that is not articulated, or has no trailer attached, ends
    // up with 0 rather than an old id.
    mTrailer = 0;
    const IArticulatedVehicle *articulated = mOwner->Find<IArticulatedVehicle>();
    const IVehicle *trailer = articulated != nullptr ? articulated->GetTrailer() : nullptr;
    if (trailer != nullptr)
        mTrailer = WorldIDOf(trailer->GetSimable());
}

void SoundTraffic::OnBehaviorChange(const UCrc32 &mechanic)
{
    SoundCar::OnBehaviorChange(mechanic);
    // The trailer id is a stored number, not a live link, so it is looked up again when the rigid
    // body changes.
    if (Is(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY))
        LocateTrailer();
}

void SoundTraffic::OnService(SoundConn::Pkt_Car_Service &packet)
{
    SoundCar::OnService(packet);
    packet.mTrailer = mTrailer;
}

// ---- SoundCop ----

Behavior *SoundCop::Construct(const BehaviorParams &params)
{
    return new SoundCop(params);
}

SoundCop::SoundCop(const BehaviorParams &params)
    : SoundCar(params, Sound::CONTEXT_COP), mPursuitAI(nullptr), mVehicleDamage(nullptr)
{
    mPursuitAI = mOwner->Find<IPursuitAI>();
    mVehicleDamage = mOwner->Find<IDamageableVehicle>();
}

void SoundCop::OnBehaviorChange(const UCrc32 &mechanic)
{
    SoundCar::OnBehaviorChange(mechanic);
    if (Is(mechanic, BEHAVIOR_MECHANIC_DAMAGE))
        mVehicleDamage = mOwner->Find<IDamageableVehicle>();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_AI))
        mPursuitAI = mOwner->Find<IPursuitAI>();
}

void SoundCop::OnService(SoundConn::Pkt_Car_Service &packet)
{
    // The common part runs first and the siren is decided afterwards. The light bar test comes
    // last and does not depend on the pursuit AI, so it overrides the state written from there.
    // mHotPursuit is only ever raised here; outside a formation the packet keeps its preset.
    SoundCar::OnService(packet);
    if (mPursuitAI != nullptr)
    {
        packet.mSirenState = mPursuitAI->GetSirenState();
        if (mPursuitAI->GetInFormation())
            packet.mHotPursuit = true;
        packet.mTimeSinceSeen = mPursuitAI->GetTimeSinceTargetSeen();
    }
    // A broken light bar silences the siren whatever the driver wants.
    if (mVehicleDamage != nullptr && mVehicleDamage->IsLightDamaged(VehicleFX::LIGHT_COPS))
        packet.mSirenState = SIREN_DIE;
}

// ---- SoundRacer ----

Behavior *SoundRacer::Construct(const BehaviorParams &params)
{
    const IVehicle *vehicle = params.fowner->Find<IVehicle>();
    if (vehicle == nullptr)
        return nullptr;
    // The driver class is read only at construction, so a later change of driver does not change
    // the context of this behaviour.
    const Sound::Context context =
        vehicle->GetDriverClass() == DRIVER_HUMAN ? Sound::CONTEXT_PLAYER : Sound::CONTEXT_AIRACER;
    return new SoundRacer(params, context);
}

SoundRacer::SoundRacer(const BehaviorParams &params, Sound::Context context)
    : SoundCar(params, context), mEngineDamage(nullptr), mSpikeDamage(nullptr)
{
    mEngineDamage = mOwner->Find<IEngineDamage>();
    mSpikeDamage = mOwner->Find<ISpikeable>();
}

void SoundRacer::OnBehaviorChange(const UCrc32 &mechanic)
{
    SoundCar::OnBehaviorChange(mechanic);
    if (Is(mechanic, BEHAVIOR_MECHANIC_ENGINE))
        mEngineDamage = mOwner->Find<IEngineDamage>();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_DAMAGE))
        mSpikeDamage = mOwner->Find<ISpikeable>();
}

void SoundRacer::OnService(SoundConn::Pkt_Car_Service &packet)
{
    // This call also fills the tyres, since ServiceWheels calls OnServiceTire. Spike damage is
    // therefore reported even when there is no engine damage interface and the function returns
    // below.
    SoundCar::OnService(packet);
    if (mEngineDamage == nullptr)
        return;
    if (mEngineDamage->IsBlown())
        packet.mEngineBlown = 1;
    // A sabotaged engine outranks a blown one.
    if (mEngineDamage->IsSabotaged())
        packet.mEngineBlown = 2;
}

void SoundRacer::OnServiceTire(SoundConn::Pkt_Car_Service &packet, unsigned int wheel, Sound::WheelConfig slot)
{
    // The damage is narrowed to one byte, so the tyre damage value has to fit in an unsigned char.
    if (mSpikeDamage != nullptr)
        packet.mBlownTires[slot] = static_cast<unsigned char>(mSpikeDamage->GetTireDamage(wheel));
}

// ---- SoundHeli ----

Behavior *SoundHeli::Construct(const BehaviorParams &params)
{
    return new SoundHeli(params);
}

SoundHeli::SoundHeli(const BehaviorParams &params)
    : VehicleBehavior(params, 1), IAudible(params.fowner), mSoundService(nullptr)
{
    SoundConn::Pkt_Heli_Open open(VehicleSpec(mOwner), WorldIDOf(mIOwner));
    mSoundService = OpenService(UCrc32(SoundConn::kSoundServer), &open);
}

SoundHeli::~SoundHeli()
{
    if (mSoundService != nullptr)
    {
        CloseService(mSoundService);
        mSoundService = nullptr;
    }
}

bool SoundHeli::OnService(HSIMSERVICE__ *service, Sim::Packet *)
{
    // Accepts the packet without reading or writing it; the null test keeps a null handle from
    // matching a service that was not opened.
    return service != nullptr && service == mSoundService && !IsPaused();
}

bool SoundHeli::IsAudible() const
{
    return Sim::CheckService(mSoundService) == Sim::CONNSTATUS_READY;
}
