/*
 * Creates vehicles and runs each one as a set of replaceable behaviours, one for each mechanic
 * key. Construct checks the request, the constructor loads the behaviours, and OnBehaviorChange
 * keeps the cached interface pointers in step with them. A new driver class, driver style,
 * animation state or override leads to LoadBehaviors again. OnTaskSimulate commits overrides,
 * measures speed and off-world state, and then acts on the physics mode. SetVehicleOnGround puts a
 * vehicle down, and RetryPlacement repeats the attempt in later steps when the ground was not
 * there.
 */
#include "physics/pvehicle.h"

#include "ai/ai_target.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "base/bprintf.h"
#include "camera/camera_ai.h"
#include "cars/fe_preset_cars.h"
#include "events/event_catalogue.h"
#include "events/event_dynamic_data.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "main/config_item.h"
#include "physics/collision_bounds.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle_cache.h"
#include "physics/physics_tables.h"
#include "physics/simable_type.h"
#include "physics/vehicle_class.h"
#include "profile/build_switches.h"
#include "profile/fe_customization_record.h"
#include "sim/imodel.h"
#include "sim/sim.h"
#include "sim/sim_surface.h"
#include "sim/sim_util.h"
#include "vehicle/iaudible.h"
#include "vehicle/idamageable.h"
#include "vehicle/iengine.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/irace_engine.h"
#include "vehicle/irenderable.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "vehicle/tunings.h"
#include "vehicle/upgrades.h"
#include "world/wcollision_mgr.h"
#include "world/world_pos.h"

#include <cmath>

#include <cstdint>

// The constructor links each vehicle in at the tail and the destructor takes it out.
bTList<PVehicle> PVehicle::mInstances;
// Nonzero makes GetTunings give a human driver one shared set, default but for the aerodynamics
// value of Tweak_TuningAero, in place of the customisation's own.
int Tweak_UseTweakerTunings = 0;
float Tweak_TuningAero = 0.0f;

namespace
{
// Interfaces of the vehicle's own beside its base's.
constexpr unsigned int kVehicleInterfaces = 24;

constexpr unsigned int kCopCollisionMask = 0x80;
constexpr unsigned int kAICollisionMask = 0x40;

// UpdateLaunch counts this down only while no gear change is under way, so the boost can last
// longer than this by the clock.
constexpr float kPerfectLaunchTime = 4.5f; // seconds

// Returned by LookupBehaviorSignature for a mechanic it leaves out: audio without sound, and reset
// while animating.
const UCrc32 kNullSignature;

constexpr float kPerfectLaunchSpeed = 26.8218f; // m/s (60 mph): the launch boost ends above it
constexpr float kBrakeLightDelay = 0.5f;        // seconds a computer driver brakes before the lights show
// One quarter for each of the four wheels, so that the weighted sum in FitToGround is the mean of
// their local positions.
constexpr float kWheelOffsetWeight = 0.25f;
constexpr uint32_t kGroundPrimitives = 3;

// Light bits the vehicle switches itself.
constexpr unsigned int kLightHeadlights = 7;
// The three light masks share no bit: 7 is bits 0 to 2, 0x38 is bits 3 to 5, and 192 is bits 6 and
// 7. One value can therefore hold all three groups side by side.
constexpr unsigned int kLightBrakes = 0x38;
constexpr unsigned int kLightReverse = 192;

VehicleFX::ID Light(unsigned int bits)
{
    return static_cast<VehicleFX::ID>(bits);
}

unsigned int HandleOf(const ISimable *simable)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(simable->GetInstanceHandle()));
}

// A world face or wheel over no surface: off the collision data.
bool IsNullSurface(const Attrib::Collection *surface)
{
    return surface == nullptr || surface == SimSurface::kNull.GetConstCollection();
}

// A string-key attribute by key; the zero key when absent.
const Attrib::StringKey &ReadKey(const Attrib::Instance &attributes, uint32_t key)
{
    return *static_cast<const Attrib::StringKey *>(
        Attrib::Gen::ReadAttribute(attributes, key, 0, sizeof(Attrib::StringKey)));
}

bool Is(const UCrc32 &mechanic, const Attrib::StringKey &key)
{
    return mechanic == MechanicKey(key);
}

// LoadBehaviors passes the result to the rigid body, so a new driver class brings its mask along
// with the reload in SetDriverClass. The default covers traffic, DRIVER_NIS and DRIVER_NONE.
unsigned int CollisionMaskOf(DriverClass driverClass)
{
    switch (driverClass)
    {
    case DRIVER_COP:
        return kCopCollisionMask;
    case DRIVER_HUMAN:
    case DRIVER_RACER:
    case DRIVER_REMOTE:
        return 0;
    default:
        return kAICollisionMask;
    }
}

// The scratch record of a default preset ride; one is enough, creation copies it.
FECustomizationRecord gPresetScratch;

// The customisation a new vehicle is built with: the given one, else its default preset ride's.
const FECustomizationRecord *ChooseCustomization(const VehicleParams &params, const Attrib::Gen::pvehicle &attributes)
{
    if (params.customization != nullptr)
        return params.customization;
    const char *presetName = attributes.DefaultPresetRide();
    if (presetName == nullptr || presetName[0] == '\0')
        return nullptr;
    PresetCar *preset = FindFEPresetCar(bStringHashUpper(presetName));
    if (preset == nullptr)
        return nullptr;
    // The record is shared between calls, so it is put back to its defaults before the preset is
    // written over it. The returned pointer holds this preset only until the next call that uses
    // one, which is why the constructor copies it.
    gPresetScratch.Default();
    gPresetScratch.BecomePreset(preset);
    return &gPresetScratch;
}

// Later steps act on the result of earlier ones: removal comes first, GetTobrinBuild may then
// raise the level to its maximum, and forcing acts last. Forcing only lifts level 0 to 1, so a car
// at level 2 stays at 2, and one whose maximum is 0 gets nothing.
void ApplyNitrousFlags(Attrib::Gen::pvehicle &attributes, unsigned int flags)
{
    using namespace Physics::Upgrades;
    if ((flags & VPF_REMOVE_NOS) != 0)
    {
        RemoveJunkman(attributes, PUT_NOS);
        RemovePart(attributes, PUT_NOS);
    }
    if (GetTobrinBuild())
        SetLevel(attributes, PUT_NOS, GetMaxLevel(attributes, PUT_NOS));
    if ((flags & VPF_FORCE_NOS) != 0 && GetLevel(attributes, PUT_NOS) == 0 && GetMaxLevel(attributes, PUT_NOS) > 0)
        SetLevel(attributes, PUT_NOS, 1);
}

// The vehicle's resource and, with a trailer, the trailer's; false when the vehicle's is invalid.
bool BuildResources(const Attrib::Gen::pvehicle &attributes, const VehicleParams &params,
                    PVehicle::Resource &resource, PVehicle::ResourceList &list)
{
    // Spooling applies to the vehicle and its trailer alike, but only the vehicle itself can be
    // marked as a human driver's. A trailer whose attributes are not valid is left off the list
    // without failing the build. The list goes to MakeRoom, which so sees both at once.
    const bool spool = (params.Flags & VPF_SPOOL_RESOURCES) != 0;
    resource = PVehicle::Resource(attributes, spool, params.carClass == DRIVER_HUMAN);
    if (!resource.IsValid())
        return false;
    list.push_back(resource);
    const Attrib::RefSpec &trailerRef = attributes.Trailer();
    if (trailerRef.GetCollectionKey() != 0)
    {
        Attrib::Gen::pvehicle trailer(
            Attrib::FindCollection(Attrib::Gen::pvehicle::ClassKey(), trailerRef.GetCollectionKey()));
        if (trailer.IsValid())
            list.push_back(PVehicle::Resource(trailer, spool, false));
    }
    return true;
}
} // namespace

UCrc32 VehicleParams::TypeName()
{
    static const UCrc32 name("VehicleParams");
    return name;
}

// Every refusal returns before anything is allocated that outlives the call; only MakeRoom acts
// on other vehicles, and only once the vehicle is known to be buildable.
ISimable *PVehicle::Construct(Sim::Param param)
{
    const VehicleParams *params = Behavior::FetchParams<VehicleParams>(param);
    if (params == nullptr)
        return nullptr;
    // The steps below change this local instance before the constructor receives it. Customisation
    // goes in first, matched performance is worked out on top of it, and the nitrous flags come
    // last so that neither of the others overrides them.
    Attrib::Gen::pvehicle attributes(params->carType);
    if (!attributes.IsValid())
        return nullptr;

    const FECustomizationRecord *customization = ChooseCustomization(*params, attributes);
    if (customization != nullptr && !customization->WriteRecordIntoPhysics(attributes))
        return nullptr;
    if (params->matched != nullptr && !Physics::Upgrades::MatchPerformance(attributes, *params->matched))
        return nullptr;
    ApplyNitrousFlags(attributes, params->Flags);

    const CollisionGeometry::Collection *geometry =
        CollisionGeometry::Lookup(UCrc32(attributes.MODEL().GetHash32()));
    const CollisionGeometry::Bounds *root = geometry != nullptr ? geometry->GetRoot() : nullptr;
    if (root == nullptr)
        return nullptr;
    // The rigid body divides by the mass.
    if (!(attributes.MASS() > 0.0f))
        return nullptr;

    Resource resource;
    ResourceList resources;
    if (!BuildResources(attributes, *params, resource, resources))
        return nullptr;
    if (!MakeRoom(params->VehicleCache, resources))
        return nullptr;

    Physics::Info::Performance computed;
    // Points at the caller's matched figures or at the local computed ones, so the constructor has
    // to copy them. Matched figures win, and nothing is computed then. With neither, the pointer
    // stays null and GetPerformance returns false.
    const Physics::Info::Performance *performance = params->matched;
    if (performance == nullptr && (params->Flags & VPF_COMPUTE_PERFORMANCE) != 0 &&
        Physics::Info::ComputePerformance(attributes, computed))
        performance = &computed;

    if (!Sim::CanSpawnRigidBody(params->initialPos, true))
        return nullptr;
    const char *cacheName = params->VehicleCache != nullptr ? params->VehicleCache->GetCacheName() : nullptr;

    PVehicle *vehicle = new PVehicle(params->carClass, attributes, params->initialVec, params->initialPos, root,
                                     customization, resource, performance, cacheName);
    // Needs the finished vehicle, because the fit to the ground reads the loaded body and
    // suspension. The result is not a reason to refuse: when no ground is found, a pending
    // placement is left for RetryPlacement.
    if ((params->Flags & VPF_SNAP_TO_GROUND) != 0)
        vehicle->SetVehicleOnGround(params->initialPos, params->initialVec);
    return vehicle;
}

PVehicle::PVehicle(DriverClass driverClass, const Attrib::Gen::pvehicle &attributes, const UMath::Vector3 &initialVec,
                   const UMath::Vector3 &initialPos, const CollisionGeometry::Bounds *bounds,
                   const FECustomizationRecord *customization, const Resource &resource,
                   const Physics::Info::Performance *performance, const char *cacheName)
    : PhysicsObject(attributes, SIMABLE_VEHICLE, 0, kVehicleInterfaces), IVehicle(this),
      EventSequencer::IContext(this), IExplodeable(this), mAttributes(attributes), mCustomization(nullptr),
      mInput(nullptr), mCollisionBody(nullptr), mSuspension(nullptr), mEngine(nullptr), mDamage(nullptr),
      mTranny(nullptr), mAI(nullptr), mArticulation(nullptr), mRenderable(nullptr), mAudible(nullptr),
      mSequencer(nullptr), mTaskFX(nullptr), mClass(), mSpeed(0.0f), mAbsSpeed(0.0f), mSpeedometer(0.0f),
      mTimeInAir(0.0f), mSlipAngle(0.0f), mWheelsOnGround(0), mLocalVel{0.0f, 0.0f, 0.0f}, mDriverClass(driverClass),
      mDriverStyle(STYLE_RACING), mGlareState(0), mStartingNOS(1.0f), mBrakeTime(0.0f), mForceStop(0),
      mPhysicsMode(PHYSICS_MODE_SIMULATED), mAnimating(false), mStaging(false), mPerfectLaunch{0.0f, 0.0f},
      mOverrideDirty(false), mBounds(bounds), mIsModeling(true), mOffScreenTime(0.0f), mOnScreenTime(0.0f),
      mOffWorld(false), mPendingPlacement{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.0f}, mResources(resource),
      mPerformance(), mPerformanceValid(false), mCacheName(cacheName)
{
    if (performance != nullptr)
    {
        mPerformance = *performance;
        mPerformanceValid = true;
    }
    mInstances.AddTail(this);
    AITarget::Register(this);
    // The vehicle owns its own copy, since the record passed in may be the shared preset scratch,
    // which a later vehicle overwrites.
    if (customization != nullptr)
        mCustomization = new FECustomizationRecord(*customization);
    // Set before UpdateListing and LoadBehaviors, because the trailer list and the choice of
    // behaviours both compare mClass.
    mClass = UCrc32(mAttributes.CLASS().GetHash32());
    IVehicle::AddToList(VEHICLE_ALL);
    UpdateListing();

    const float fxRate = driverClass == DRIVER_HUMAN ? 1.0f : driverClass == DRIVER_TRAFFIC ? 0.25f : 0.5f;
    mTaskFX = AddTask(UCrc32("FX"), fxRate, 0.0f, Sim::TASK_FRAME_FIXED);
    Reset();
    mGlareState = 0;

    UMath::Matrix4 orientation;
    Util_GenerateMatrix(orientation, initialVec, nullptr);
    LoadBehaviors(initialPos, orientation);
    SetOwnerObject(this);

    const Attrib::StringKey &sequencer = mAttributes.EventSequencer();
    if (!sequencer.IsEmpty())
        mSequencer = EventSequencer::Create(this, static_cast<EventSequencer::IContext *>(this),
                                            UCrc32(sequencer.GetHash32()), Sim::GetTime(), 1.0f);
    // Called directly because mPhysicsMode already holds this mode from the initialiser list;
    // SetPhysicsMode would see no change and skip the hook. It comes after LoadBehaviors, since it
    // needs the collision body and the behaviours it unpauses.
    OnBeginMode(PHYSICS_MODE_SIMULATED);
}

// Behaviours are released while the attributes are still attached, and the attributes are dropped
// only near the end. Owned pointers are set to null as they go, so that code reached later in the
// teardown finds null and not a dead object.
PVehicle::~PVehicle()
{
    DetachAll();
    AITarget::UnRegister(this);
    delete mCustomization;
    mCustomization = nullptr;
    ReleaseBehaviors();
    RemoveTask(mTaskFX);
    mTaskFX = nullptr;
    if (mSequencer != nullptr)
    {
        mSequencer->Release();
        mSequencer = nullptr;
    }
    bTNode<PVehicle>::Remove();
    CameraAI::RemoveAvoidable(this);
    mBehaviorOverrides.clear();
    mAttributes.Change(static_cast<const Attrib::Collection *>(nullptr));
    IVehicle::UnList();
}

// Works from the strongest rule to the weakest: sound switched off, an override, the animation
// cases, the driver's class and style, and last the vehicle's own attribute. Without overrides or
// animation, a human in a CAR with STYLE_DRAG gets InputPlayerDrag, DamageDragster and
// EngineDragster, while the suspension falls through to the attribute.
UCrc32 PVehicle::LookupBehaviorSignature(const Attrib::StringKey &mechanicKey) const
{
    const UCrc32 mechanic = MechanicKey(mechanicKey);
    // Tested before the overrides, so that an override cannot bring audio back while sound is off.
    if (Is(mechanic, BEHAVIOR_MECHANIC_AUDIO) && IsSoundEnabled == 0)
        return kNullSignature;
    OverrideMap::const_iterator found = mBehaviorOverrides.find(mechanic);
    if (found != mBehaviorOverrides.end())
        return found->second;
    const bool car = mClass == VehicleClass::CAR;
    const bool drag = mDriverStyle == STYLE_DRAG;
    // A CHOPPER keeps its usual suspension and engine while animating, but InputNIS and the null
    // reset apply to it as well. Mechanics not named in this block go on to the rules below, so
    // the AI, for one, is still chosen by driver class.
    if (mAnimating)
    {
        if (!(mClass == VehicleClass::CHOPPER))
        {
            if (Is(mechanic, BEHAVIOR_MECHANIC_SUSPENSION))
                return UCrc32("SuspensionSpline");
            if (Is(mechanic, BEHAVIOR_MECHANIC_ENGINE))
                return UCrc32("EngineSpline");
        }
        if (Is(mechanic, BEHAVIOR_MECHANIC_RESET))
            return kNullSignature;
        if (Is(mechanic, BEHAVIOR_MECHANIC_INPUT))
            return UCrc32("InputNIS");
    }
    // No prototype answers "RBRemote": a remote vehicle has no rigid body (online play is not built).
    if (Is(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY) && mDriverClass == DRIVER_REMOTE)
        return UCrc32("RBRemote");
    if (Is(mechanic, BEHAVIOR_MECHANIC_INPUT) && mDriverClass == DRIVER_HUMAN)
        return UCrc32(drag ? "InputPlayerDrag" : "InputPlayer");
    if (Is(mechanic, BEHAVIOR_MECHANIC_DAMAGE) && drag)
        return UCrc32("DamageDragster");
    if (Is(mechanic, BEHAVIOR_MECHANIC_ENGINE) && car && drag)
        return UCrc32("EngineDragster");
    if (Is(mechanic, BEHAVIOR_MECHANIC_SUSPENSION) && car &&
        (mDriverClass == DRIVER_RACER || mDriverClass == DRIVER_NONE || mDriverClass == DRIVER_REMOTE))
        return UCrc32("SuspensionSimple");
    if (Is(mechanic, BEHAVIOR_MECHANIC_AI))
        return FindAIBehavior(mDriverClass, mClass);
    if (Is(mechanic, BEHAVIOR_MECHANIC_EFFECTS) && (mDriverClass == DRIVER_HUMAN || IsPlayer()))
        return UCrc32("EffectsPlayer");
    // The mechanic's hash doubles as the attribute key: the vehicle's data names its behaviour in
    // the field called after the mechanic. An absent field reads as the zero key.
    return UCrc32(ReadKey(mAttributes, mechanic.GetValue()).GetHash32());
}

// Serves the first build and each later change alike, since it chooses all ten signatures afresh
// from the present class, style, animation state and overrides. The body's parameters carry zero
// linear and angular velocity.
void PVehicle::LoadBehaviors(const UMath::Vector3 &position, const UMath::Matrix4 &orientation)
{
    // Kill has released the draw and audio behaviours, and a reload would bring them back on a
    // dead vehicle.
    if (IsDead())
        return;
    // Remembers the nitrous across the swap, so that OnBehaviorChange can give the next engine the
    // same amount. On the first load there is no engine, and the 1.0 from the constructor stands.
    if (mEngine != nullptr)
        mStartingNOS = mEngine->GetNOSCapacity();

    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    const float mass = mAttributes.MASS();
    UMath::Vector3 dimension;
    // The bounds keep their half dimensions in packed form. The same unpacked values feed the
    // inertia and the body, so the two agree on the size.
    mBounds->fHalfDimensions.Decompress(dimension);
    const UMath::Vector4 &scale = mAttributes.TENSOR_SCALE();
    const UMath::Vector3 inertia =
        Util_GenerateCarTensor(mass, dimension.x, dimension.y, dimension.z, UMath::Vector3{scale.x, scale.y, scale.z});
    RBComplexParams rigidBody(position, zero, zero, orientation, mass, inertia, dimension, true, mBounds,
                              CollisionMaskOf(mDriverClass));
    EngineParams engine;
    SuspensionParams suspension;
    DamageParams damage;
    AIParams ai;

    struct Load
    {
        const Attrib::StringKey &mechanic;
        Sim::Param param;
    };
    // The rigid body stands first because the engine and the suspension match their speed to
    // mCollisionBody when OnBehaviorChange handles them. Placed ahead of it, they would find no
    // body on the first load and skip that step.
    const Load loads[] = {
        {BEHAVIOR_MECHANIC_RIGIDBODY, rigidBody}, {BEHAVIOR_MECHANIC_INPUT, Sim::Param()},
        {BEHAVIOR_MECHANIC_ENGINE, engine},       {BEHAVIOR_MECHANIC_SUSPENSION, suspension},
        {BEHAVIOR_MECHANIC_DAMAGE, damage},       {BEHAVIOR_MECHANIC_DRAW, Sim::Param()},
        {BEHAVIOR_MECHANIC_AUDIO, Sim::Param()},  {BEHAVIOR_MECHANIC_AI, ai},
        {BEHAVIOR_MECHANIC_EFFECTS, Sim::Param()}, {BEHAVIOR_MECHANIC_RESET, Sim::Param()},
    };
    for (const Load &load : loads)
        LoadBehavior(MechanicKey(load.mechanic), LookupBehaviorSignature(load.mechanic), load.param);

    // A second pass, so that each of these is reset with the whole set already in place. Draw,
    // audio, AI and reset are not part of it.
    for (const Attrib::StringKey *mechanic :
         {&BEHAVIOR_MECHANIC_RIGIDBODY, &BEHAVIOR_MECHANIC_INPUT, &BEHAVIOR_MECHANIC_SUSPENSION,
          &BEHAVIOR_MECHANIC_ENGINE, &BEHAVIOR_MECHANIC_DAMAGE, &BEHAVIOR_MECHANIC_EFFECTS})
        ResetBehavior(MechanicKey(*mechanic));
}

void PVehicle::ReloadBehaviors()
{
    UMath::Matrix4 orientation;
    GetTransform(orientation);
    // The last row holds the translation. LoadBehaviors takes the position as its own argument and
    // expects a matrix that only turns, so the row is put back to the origin.
    orientation[3] = UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    // Taken by value, because loading may replace the body that the position is read from.
    const UMath::Vector3 position = GetPosition();
    LoadBehaviors(position, orientation);
}

// The part of the velocity that lies along the facing: negative when rolling backwards, and 0
// without a body. Sliding sideways does not count, so 10 m/s at 60 degrees to the facing gives 5.
float PVehicle::ForwardSpeed() const
{
    if (mCollisionBody == nullptr)
        return 0.0f;
    return VU0_v3dotprod(mCollisionBody->GetLinearVelocity(), mCollisionBody->GetForwardVector());
}

// Looks up only the interfaces that the changed mechanic supplies. The cached pointers are
// borrowed from the behaviours, so one that is not refreshed here could outlive the object it
// points to. Each of them may be null, for which reason the other methods test them before use.
void PVehicle::OnBehaviorChange(const UCrc32 &mechanic)
{
    PhysicsObject::OnBehaviorChange(mechanic);
    if (Is(mechanic, BEHAVIOR_MECHANIC_AI))
        mAI = Find<IVehicleAI>();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_INPUT))
        mInput = Find<IInput>();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_RIGIDBODY))
    {
        mCollisionBody = Find<ICollisionBody>();
        mArticulation = Find<IArticulatedVehicle>();
        // A body loaded in the middle of an animation has to be told of it; SetAnimating speaks
        // only to the body present at that moment.
        if (mCollisionBody != nullptr)
            mCollisionBody->SetAnimating(mAnimating);
    }
    else if (Is(mechanic, BEHAVIOR_MECHANIC_DRAW))
        mRenderable = Find<IRenderable>();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_AUDIO))
        mAudible = Find<IAudible>();
    else if (Is(mechanic, BEHAVIOR_MECHANIC_SUSPENSION))
    {
        mSuspension = Find<ISuspension>();
        // Brings a suspension loaded on the move up to the car's present speed. The body is tested
        // too, as ForwardSpeed would otherwise report 0.
        if (mSuspension != nullptr && mCollisionBody != nullptr)
            mSuspension->MatchSpeed(ForwardSpeed());
    }
    else if (Is(mechanic, BEHAVIOR_MECHANIC_ENGINE))
    {
        mTranny = Find<ITransmission>();
        mEngine = Find<IEngine>();
        if (mEngine != nullptr)
        {
            // Charges the difference, which may be negative: with 0.4 remembered and a new engine
            // reporting 1.0, the charge is -0.6 and the driver gets no free refill.
            mEngine->ChargeNOS(mStartingNOS - mEngine->GetNOSCapacity());
            if (mCollisionBody != nullptr)
                mEngine->MatchSpeed(ForwardSpeed());
        }
    }
    else if (Is(mechanic, BEHAVIOR_MECHANIC_DAMAGE))
        mDamage = Find<IDamageable>();
}

// Leaves the lists from VEHICLE_PLAYERS on and joins again from the present state, so that a
// change of driver leaves no old entry behind. The inactive and trailer lists do not follow from
// the driver class, so they are restored separately after the switch.
void PVehicle::UpdateListing()
{
    for (unsigned int list = VEHICLE_PLAYERS; list < VEHICLE_MAX; ++list)
        IVehicle::UnList(static_cast<eVehicleList>(list));
    switch (mDriverClass)
    {
    case DRIVER_HUMAN:
        IVehicle::AddToList(VEHICLE_PLAYERS);
        IVehicle::AddToList(VEHICLE_RACERS);
        break;
    case DRIVER_TRAFFIC:
        IVehicle::AddToList(VEHICLE_AI);
        IVehicle::AddToList(VEHICLE_AITRAFFIC);
        break;
    case DRIVER_COP:
        IVehicle::AddToList(VEHICLE_AI);
        IVehicle::AddToList(VEHICLE_AICOPS);
        break;
    case DRIVER_RACER:
        IVehicle::AddToList(VEHICLE_AI);
        IVehicle::AddToList(VEHICLE_AIRACERS);
        IVehicle::AddToList(VEHICLE_RACERS);
        break;
    case DRIVER_REMOTE:
        IVehicle::AddToList(VEHICLE_PLAYERS);
        IVehicle::AddToList(VEHICLE_RACERS);
        IVehicle::AddToList(VEHICLE_REMOTE);
        break;
    case DRIVER_NONE:
    case DRIVER_NIS:
        break;
    }
    if (mPhysicsMode == PHYSICS_MODE_INACTIVE)
        IVehicle::AddToList(VEHICLE_INACTIVE);
    if (mClass == VehicleClass::TRAILER)
        IVehicle::AddToList(VEHICLE_TRAILERS);
}

// Only records the wish; the swap waits for CommitBehaviorOverrides in the next OnTaskSimulate, so
// several overrides set together cost one reload. A reload for another reason in between already
// picks the new entry up, because the lookup reads the same map. Nothing is recorded when the
// behaviour now loaded has that signature.
void PVehicle::SetBehaviorOverride(UCrc32 mechanic, UCrc32 signature)
{
    const Behavior *current = FindBehavior(mechanic);
    if (current != nullptr && current->GetSignature() == signature)
        return;
    mBehaviorOverrides[mechanic] = signature;
    mOverrideDirty = true;
}

void PVehicle::RemoveBehaviorOverride(UCrc32 mechanic)
{
    OverrideMap::iterator found = mBehaviorOverrides.find(mechanic);
    if (found == mBehaviorOverrides.end())
        return;
    mBehaviorOverrides.erase(found);
    mOverrideDirty = true;
}

void PVehicle::CommitBehaviorOverrides()
{
    if (!mOverrideDirty)
        return;
    // Cleared before the reload, so that an override set while the behaviours load marks the
    // vehicle for another commit and is not lost.
    mOverrideDirty = false;
    ReloadBehaviors();
}

void PVehicle::SetDriverClass(DriverClass driverClass)
{
    if (driverClass == mDriverClass)
        return;
    // Stored before the two calls below, as both the lists and the choice of behaviours, with the
    // collision mask, are worked out from it.
    mDriverClass = driverClass;
    UpdateListing();
    ReloadBehaviors();
}

void PVehicle::SetDriverStyle(DriverStyle style)
{
    if (style == mDriverStyle)
        return;
    mDriverStyle = style;
    ReloadBehaviors();
    // mLocalVel.z is the forward speed from the last UpdateLocalVelocities, so the engine of the
    // racing style takes over at the speed the car had.
    if (style == STYLE_RACING && mEngine != nullptr)
        mEngine->MatchSpeed(mLocalVel.z);
}

void PVehicle::SetAnimating(bool animating)
{
    if (animating == mAnimating)
        return;
    // An override outranks the animation's own signatures and would keep SuspensionSpline,
    // EngineSpline or InputNIS from loading. The entries are gone for good: the end of the
    // animation does not bring them back.
    mBehaviorOverrides.clear();
    mAnimating = animating;
    ReloadBehaviors();
    // Comes after the reload, so that the pause reaches the AI behaviour the reload leaves in
    // place.
    PauseBehavior(MechanicKey(BEHAVIOR_MECHANIC_AI), animating);
    if (mCollisionBody != nullptr)
        mCollisionBody->SetAnimating(animating);
}

const Physics::Tunings *PVehicle::GetTunings() const
{
    if (mDriverClass != DRIVER_HUMAN)
        return nullptr;
    if (Tweak_UseTweakerTunings != 0)
    {
        // Static, so that the returned pointer stays good after the call. It is filled again on
        // each call, so a changed tweak value shows at once, and callers share the one set.
        static Physics::Tunings tweaked;
        tweaked.Default();
        tweaked.Value[Physics::Tunings::AERODYNAMICS] = Tweak_TuningAero;
        return &tweaked;
    }
    return mCustomization != nullptr ? mCustomization->GetActiveTunings() : nullptr;
}

// Copies into the vehicle's own record and drops the values silently when there is no
// customisation or no active set. Unlike GetTunings it does not look at the driver class, so the
// record of a computer driver changes although GetTunings returns null for it.
void PVehicle::SetTunings(const Physics::Tunings &tunings)
{
    Physics::Tunings *active = mCustomization != nullptr ? mCustomization->GetActiveTunings() : nullptr;
    if (active == nullptr)
        return;
    for (int path = 0; path < Physics::Tunings::MAX_TUNINGS; ++path)
        active->Value[path] = tunings.Value[path];
}

// The output is written even when the result is false, so callers must go by the return value.
bool PVehicle::GetPerformance(Physics::Info::Performance &performance) const
{
    performance = mPerformance;
    return mPerformanceValid;
}

const char *PVehicle::GetVehicleName() const
{
    return mAttributes.CollectionName();
}

// A vehicle with no draw or audio behaviour counts as ready for that part; otherwise a car without
// sound would load for ever. The trailer is asked the same question, so a rig is ready only when
// both halves are.
bool PVehicle::IsLoading() const
{
    if (mRenderable != nullptr && !mRenderable->IsRenderable())
        return true;
    if (mAudible != nullptr && !mAudible->IsAudible())
        return true;
    const IVehicle *trailer = mArticulation != nullptr ? mArticulation->GetTrailer() : nullptr;
    return trailer != nullptr && trailer->IsLoading();
}

// The bits let separate reasons for a stop overlap: with 1 and 2 both on, ForceStopOff(1) leaves 2
// in force. Input is cleared on switching on and off alike, so that controls held before do not
// carry over.
void PVehicle::ForceStopOn(char mask)
{
    mForceStop = static_cast<char>(mForceStop | mask);
    if (mInput != nullptr)
        mInput->ClearInput();
}

void PVehicle::ForceStopOff(char mask)
{
    mForceStop = static_cast<char>(mForceStop & ~mask);
    if (mInput != nullptr)
        mInput->ClearInput();
}

// A truth value in the interface's float: 1 while in shock.
float PVehicle::InShock() const
{
    return mDamage != nullptr && mDamage->InShock() > 0.0f ? 1.0f : 0.0f;
}

bool PVehicle::IsDestroyed() const
{
    return mDamage != nullptr && mDamage->IsDestroyed();
}

IModel *PVehicle::GetModel()
{
    return mRenderable != nullptr ? mRenderable->GetModel() : nullptr;
}

const IModel *PVehicle::GetModel() const
{
    const IRenderable *renderable = mRenderable;
    return renderable != nullptr ? renderable->GetModel() : nullptr;
}

// Draw and audio go at once and do not wait for the destructor. Clearing VALID marks the vehicle's
// resource as given up.
void PVehicle::Kill()
{
    PhysicsObject::Kill();
    ReleaseBehavior(MechanicKey(BEHAVIOR_MECHANIC_DRAW));
    ReleaseBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO));
    mResources.Flags &= ~static_cast<unsigned int>(Resource::VALID);
}

// False means the vehicle is dead and data is untouched. Otherwise the handle and world ID are
// filled in, while the motion fields need a rigid body and the model handle a renderable; without
// those, the fields keep what the caller put there.
bool PVehicle::SetDynamicData(const EventSequencer::System *, EventDynamicData *data)
{
    if (IsDead())
        return false;
    data->fhSimable = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle()));
    data->fWorldID = GetWorldID();
    const IRigidBody *body = GetRigidBody();
    if (body != nullptr)
    {
        const UMath::Vector3 &p = body->GetPosition();
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        const UMath::Vector3 &v = body->GetLinearVelocity();
        const UMath::Vector3 &w = body->GetAngularVelocity();
        data->fPosition = UMath::Vector4{p.x, p.y, p.z, 0.0f};
        data->fVector = UMath::Vector4{forward.x, forward.y, forward.z, 0.0f};
        data->fVelocity = UMath::Vector4{v.x, v.y, v.z, 1.0f};
        data->fAngularVelocity = UMath::Vector4{w.x, w.y, w.z, 1.0f};
    }
    if (mRenderable != nullptr)
        data->fhModel = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(mRenderable->GetModelHandle()));
    return true;
}

bool PVehicle::OnTask(HSIMTASK__ *task, float dT)
{
    if (task == mTaskFX)
    {
        OnTaskFX(dT);
        return true;
    }
    return PhysicsObject::OnTask(task, dT);
}

void PVehicle::OnTaskFX(float dT)
{
    // The vehicle only ever switches its headlights on; cut-scenes and gameplay switch them off.
    if (!INIS::Exists())
        GlareOn(Light(kLightHeadlights));
    bool braking = mInput != nullptr && mInput->GetControls().fBrake > 0.0f;
    if (!IsPlayer())
    {
        // A computer driver's light taps on the brake would flicker.
        mBrakeTime = braking ? mBrakeTime + dT : 0.0f;
        // A computer driver braking for 0.3 s shows no light; held past 0.5 s the lights come on,
        // and the first step without brake sets the timer back to 0. A player's lights follow the
        // pedal directly.
        braking = mBrakeTime > kBrakeLightDelay;
    }
    if (braking)
        GlareOn(Light(kLightBrakes));
    else
        GlareOff(Light(kLightBrakes));
    if (mTranny != nullptr && mTranny->IsReversing())
        GlareOn(Light(kLightReverse));
    else
        GlareOff(Light(kLightReverse));
}

// Overrides are committed early so that the rest of the step works with the behaviours now in
// force. The speeds come before the mode's own work, because the emulated and simulated modes read
// mAbsSpeed for the speedometer.
void PVehicle::OnTaskSimulate(float dT)
{
    UpdateScreenTime(dT);
    CommitBehaviorOverrides();
    // Turns the body's modelling state into one call per change; mIsModeling remembers the state
    // last seen.
    if (mCollisionBody != nullptr && mCollisionBody->IsModeling() != mIsModeling)
    {
        mIsModeling = mCollisionBody->IsModeling();
        if (mIsModeling)
            OnEnableModeling();
        else
            OnDisableModeling();
    }
    if (mPhysicsMode != PHYSICS_MODE_INACTIVE)
    {
        UpdateLocalVelocities();
        CheckOffWorld();
    }
    switch (mPhysicsMode)
    {
    case PHYSICS_MODE_INACTIVE:
        mWheelsOnGround = 0;
        mSpeedometer = 0.0f;
        mTimeInAir = 0.0f;
        break;
    // No contact or gear is consulted in this mode, so all the wheels count as grounded and the
    // speedometer shows the true speed.
    case PHYSICS_MODE_EMULATED:
        mTimeInAir = 0.0f;
        mWheelsOnGround = mSuspension != nullptr ? mSuspension->GetNumWheels() : 0;
        mSpeedometer = mAbsSpeed;
        break;
    case PHYSICS_MODE_SIMULATED:
        OnTaskSimulated(dT);
        break;
    }
}

// At most one of the two timers is above 0, since counting one clears the other. Both are cleared
// while drawing is paused or the model is not ready, so that time in which the car could not be
// drawn does not count as time off screen.
void PVehicle::UpdateScreenTime(float dT)
{
    const Behavior *draw = FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_DRAW));
    if (draw == nullptr || draw->IsPaused() || mRenderable == nullptr || !mRenderable->IsRenderable())
    {
        mOffScreenTime = mOnScreenTime = 0.0f;
        return;
    }
    if (mRenderable->InView())
    {
        mOnScreenTime += dT;
        mOffScreenTime = 0.0f;
    }
    else
    {
        mOffScreenTime += dT;
        mOnScreenTime = 0.0f;
    }
}

void PVehicle::OnTaskSimulated(float dT)
{
    // A destroyed car whose body has come to rest needs no suspension. The same call resumes it
    // once the body wakes, as wrecked is worked out afresh each step. While it is paused,
    // CheckOffWorld asks the collision data instead.
    const bool wrecked = mCollisionBody != nullptr && mCollisionBody->IsSleeping() && IsDestroyed();
    PauseBehavior(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION), wrecked);

    // During a gear change neither branch runs, and the last reading is held until the change is
    // over.
    if (mTranny == nullptr)
        mSpeedometer = mAbsSpeed;
    else if (!mTranny->IsGearChanging())
        mSpeedometer = mTranny->GetSpeedometer();

    // Comes before the wheel count, so that a car put down in this step is counted after it has
    // moved.
    RetryPlacement(dT);
    UpdateWheelsOnGround(dT);
    if (mStaging)
        DoStaging();
    else
        UpdateLaunch(dT);
}

void PVehicle::UpdateWheelsOnGround(float dT)
{
    if (mSuspension == nullptr)
    {
        mTimeInAir += dT;
        return;
    }
    const unsigned int onGround = static_cast<unsigned int>(mSuspension->GetNumWheelsOnGround());
    // Fires on the step from some wheels down to none, so one jump gives one event.
    // mWheelsOnGround must still hold the last step's count here, which is why it is updated
    // below.
    if (onGround == 0 && mWheelsOnGround != 0 && mDriverClass == DRIVER_HUMAN)
        new EPlayerAirborne(HandleOf(this));
    mWheelsOnGround = onGround;
    mTimeInAir = onGround > 0 ? 0.0f : mTimeInAir + dT;
}

// The boost ends when its time runs out, when the speed passes kPerfectLaunchSpeed or, in
// STYLE_DRAG, at the first gear change. In the other styles a gear change only stops the clock.
void PVehicle::UpdateLaunch(float dT)
{
    if (mPerfectLaunch.Time <= 0.0f || mTranny == nullptr)
        return;
    if (!mTranny->IsGearChanging())
    {
        mPerfectLaunch.Time -= dT;
        if (mPerfectLaunch.Time <= 0.0f)
            mPerfectLaunch = LaunchState{0.0f, 0.0f};
    }
    else if (mDriverStyle == STYLE_DRAG)
        mPerfectLaunch = LaunchState{0.0f, 0.0f};
    if (GetSpeed() > kPerfectLaunchSpeed)
        mPerfectLaunch = LaunchState{0.0f, 0.0f};
}

void PVehicle::DoStaging()
{
    if (mPerfectLaunch.Time > 0.0f)
        return;
    // Cleared in each staging step, so that a driver who lets the revs leave the range loses what
    // was earned before.
    mPerfectLaunch.Amount = 0.0f;
    if (mEngine == nullptr)
        return;
    IRaceEngine *raceEngine = Find<IRaceEngine>();
    if (raceEngine == nullptr)
        return;
    float range = 0.0f;
    const float low = raceEngine->GetPerfectLaunchRange(range);
    if (!(range > 0.0f && low > 0.0f))
        return;
    const float into = mEngine->GetRPM() - low;
    // Maps the place within the range to a value between 0.5 and 1. With low at 5000 and a range
    // of 1000, 5500 RPM gives 0.75. Both ends are excluded, so exactly 5000 or 6000 leaves 0.
    if (into > 0.0f && into < range)
        mPerfectLaunch.Amount = (into / range) * 0.5f + 0.5f;
}

void PVehicle::UpdateLocalVelocities()
{
    const IRigidBody *body = GetRigidBody();
    if (body == nullptr || mCollisionBody == nullptr)
    {
        mLocalVel = UMath::Vector3{0.0f, 0.0f, 0.0f};
        mAbsSpeed = mSlipAngle = mSpeed = 0.0f;
        return;
    }
    const UMath::Vector3 &velocity = body->GetLinearVelocity();
    // Starts as a copy of the world velocity, because the conversion below works in place.
    mLocalVel = velocity;
    body->ConvertWorldToLocal(mLocalVel, false);
    // The forward part is taken without its sign, so the angle stays within 90 degrees to either
    // side in reverse as well: 3 sideways and 3 backwards give 45 degrees, not 135.
    mSlipAngle = VU0_Atan2(mLocalVel.x, std::fabs(mLocalVel.z));
    mSpeed = body->GetSpeed();
    // Motion against the facing makes mSpeed negative, so its sign tells reverse from forward,
    // while mAbsSpeed drops the sign again.
    if (VU0_v3dotprod(velocity, mCollisionBody->GetForwardVector()) < 0.0f)
        mSpeed = -mSpeed;
    mAbsSpeed = std::fabs(mSpeed);
}

// With the suspension running, a surface under the centre settles the matter, and the wheels are
// asked only when there is none. With it paused or absent, either sign is enough: no ground under
// the centre, or more than one wheel without it.
void PVehicle::CheckOffWorld()
{
    const Behavior *suspension = FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION));
    if (suspension == nullptr || suspension->IsPaused())
    {
        float height = 0.0f;
        WCollisionMgr world(0, kGroundPrimitives);
        mOffWorld = !world.GetWorldHeightAtPointRigorous(GetPosition(), height, nullptr) || WheelsOverNoGround() > 1;
        return;
    }
    if (!IsNullSurface(GetWPos().GetSurface()))
    {
        mOffWorld = false;
        return;
    }
    if (mSuspension == nullptr)
    {
        mOffWorld = true;
        return;
    }
    // One wheel over a gap in the world is a kerb or a seam; two are the car leaving it.
    unsigned int wheelsOff = 0;
    for (unsigned int i = 0; i < mSuspension->GetNumWheels(); ++i)
        if (IsNullSurface(mSuspension->GetWheelRoadSurface(i).GetConstCollection()))
            ++wheelsOff;
    mOffWorld = wheelsOff > 1;
}

// Without a running suspension the wheels' points are asked of the world as the centre is. A
// car whose centre has come back over loaded ground with its tail still over a section not
// loaded would otherwise return to full physics there and fall over the world's edge; two
// wheels keep it off the world, as they do with the suspension running.
unsigned int PVehicle::WheelsOverNoGround() const
{
    // Without wheels to ask about, 0 leaves the decision to the centre's own test in
    // CheckOffWorld.
    if (mSuspension == nullptr || mCollisionBody == nullptr)
        return 0;
    const UMath::Matrix4 &orientation = mCollisionBody->GetMatrix4();
    const UMath::Vector3 &position = GetPosition();
    WCollisionMgr world(0, kGroundPrimitives);
    unsigned int wheelsOff = 0;
    for (unsigned int i = 0; i < mSuspension->GetNumWheels(); ++i)
    {
        UMath::Vector3 point;
        VU0_MATRIX3x4_vect3mult(mSuspension->GetWheelLocalPos(i), orientation, point);
        VU0_v3add(point, position, point);
        float height = 0.0f;
        if (!world.GetWorldHeightAtPointRigorous(point, height, nullptr))
            ++wheelsOff;
    }
    return wheelsOff;
}

// AI and input are not in the list, so a change of mode does not pause them.
void PVehicle::PauseModeBehaviors(bool pause)
{
    for (const Attrib::StringKey *mechanic :
         {&BEHAVIOR_MECHANIC_DRAW, &BEHAVIOR_MECHANIC_SUSPENSION, &BEHAVIOR_MECHANIC_ENGINE,
          &BEHAVIOR_MECHANIC_RIGIDBODY, &BEHAVIOR_MECHANIC_EFFECTS, &BEHAVIOR_MECHANIC_RESET,
          &BEHAVIOR_MECHANIC_AUDIO, &BEHAVIOR_MECHANIC_DAMAGE})
        PauseBehavior(MechanicKey(*mechanic), pause);
}

// Together with OnEndMode this keeps the vehicle's state paired: what one mode's start switches
// on, its end switches off. Emulated needs no steps of its own, because leaving the simulated mode
// has already paused the behaviours, and they stay paused until that mode begins again.
void PVehicle::OnBeginMode(PhysicsMode mode)
{
    switch (mode)
    {
    case PHYSICS_MODE_INACTIVE:
        IVehicle::AddToList(VEHICLE_INACTIVE);
        if (mCollisionBody != nullptr)
            mCollisionBody->DisableTriggering();
        Reset();
        break;
    case PHYSICS_MODE_SIMULATED:
        if (mCollisionBody != nullptr)
            mCollisionBody->EnableModeling();
        CameraAI::AddAvoidable(this);
        PauseModeBehaviors(false);
        break;
    case PHYSICS_MODE_EMULATED:
        break;
    }
}

void PVehicle::OnEndMode(PhysicsMode mode)
{
    switch (mode)
    {
    case PHYSICS_MODE_INACTIVE:
        if (mCollisionBody != nullptr)
            mCollisionBody->EnableTriggering();
        Reset();
        IVehicle::UnList(VEHICLE_INACTIVE);
        break;
    case PHYSICS_MODE_SIMULATED:
        if (mCollisionBody != nullptr)
            mCollisionBody->DisableModeling();
        CameraAI::RemoveAvoidable(this);
        PauseModeBehaviors(true);
        break;
    case PHYSICS_MODE_EMULATED:
        break;
    }
}

// The end hook runs with the old mode still stored and the begin hook with the new one. The
// trailer receives the mode even when this vehicle did not change, so a trailer that has fallen
// out of step is brought back into line.
void PVehicle::SetPhysicsMode(PhysicsMode mode)
{
    if (mode != mPhysicsMode)
    {
        OnEndMode(mPhysicsMode);
        mPhysicsMode = mode;
        OnBeginMode(mode);
    }
    IVehicle *trailer = mArticulation != nullptr ? mArticulation->GetTrailer() : nullptr;
    if (trailer != nullptr)
        trailer->SetPhysicsMode(mode);
}

// Acts on an inactive vehicle only; an emulated one stays emulated.
void PVehicle::Activate()
{
    if (mPhysicsMode == PHYSICS_MODE_INACTIVE)
        SetPhysicsMode(PHYSICS_MODE_SIMULATED);
}

void PVehicle::Deactivate()
{
    SetPhysicsMode(PHYSICS_MODE_INACTIVE);
}

void PVehicle::SetStaging(bool staging)
{
    if (staging == mStaging)
        return;
    mStaging = staging;
    // SetSpeed also clears the launch state, so staging begins at rest with no boost left over.
    if (staging)
        SetSpeed(0.0f);
}

float PVehicle::GetPerfectLaunch() const
{
    // DoStaging fills in Amount ahead of the start. It counts as a boost only after staging has
    // ended and Launch has set the time running.
    if (mStaging || mPerfectLaunch.Time <= 0.0f)
        return 0.0f;
    return mPerfectLaunch.Amount;
}

// Uses the Amount that the last staging step left. An Amount of 0, from revs outside the range,
// gives neither boost nor event. The test on Time keeps a second call from starting a running
// boost again.
void PVehicle::Launch()
{
    if (mEngine == nullptr || mPerfectLaunch.Time > 0.0f)
        return;
    if (mDriverClass != DRIVER_HUMAN)
        mPerfectLaunch = LaunchState{0.0f, 0.0f};
    else if (mPerfectLaunch.Amount > 0.0f)
    {
        mPerfectLaunch.Time = kPerfectLaunchTime;
        new EPerfectLaunch(HandleOf(this), mPerfectLaunch.Amount);
    }
}

// Body, wheels, engine and trailer each hold a speed of their own, so all are set together; one
// left out would work against the others. The new velocity lies wholly along the facing, which
// drops any sideways or falling motion. The launch boost ends too.
void PVehicle::SetSpeed(float speed)
{
    mSpeed = speed;
    mPerfectLaunch = LaunchState{0.0f, 0.0f};
    if (mCollisionBody == nullptr)
        return;
    IRigidBody *body = GetRigidBody();
    if (body != nullptr)
    {
        UMath::Vector3 velocity;
        VU0_v3scale(mCollisionBody->GetForwardVector(), speed, velocity);
        body->SetLinearVelocity(velocity);
    }
    if (mSuspension != nullptr)
        mSuspension->MatchSpeed(speed);
    if (mEngine != nullptr)
        mEngine->MatchSpeed(speed);
    // Refreshes the local velocity and slip angle at once, so that they do not lag behind the new
    // speed until the next step.
    UpdateLocalVelocities();
    IVehicle *trailer = mArticulation != nullptr ? mArticulation->GetTrailer() : nullptr;
    if (trailer != nullptr)
        trailer->SetSpeed(speed);
}

// Blends the facing with the direction of travel, because near a standstill the velocity says
// little about where the car is heading. Without a body the result is the zero vector, not a unit
// one.
void PVehicle::ComputeHeading(UMath::Vector3 *heading)
{
    const IRigidBody *body = GetRigidBody();
    if (body == nullptr)
    {
        *heading = UMath::Vector3{0.0f, 0.0f, 0.0f};
        return;
    }
    const float speed = body->GetSpeed();
    UMath::Vector3 forward;
    body->GetForwardVector(forward);
    UMath::Vector3 travel = body->GetLinearVelocity();
    // A velocity near zero has no useful direction to scale up. Left as it is, it also weighs next
    // to nothing in the blend.
    if (speed > 0.01f)
        VU0_v3unit(travel, travel);
    // The speed itself, held between 0 and 1, is the weight of the travel: at 0.25 the heading is
    // three parts facing to one part travel, and from 1 upwards it is travel alone.
    const float t = speed < 0.0f ? 0.0f : speed > 1.0f ? 1.0f : speed;
    UMath::Vector3 blend;
    VU0_v3scale(forward, 1.0f - t, blend);
    VU0_v3scaleadd(travel, t, blend, blend);
    VU0_v3unit(blend, *heading);
}

// False covers two outcomes. Without a body nothing has changed; without ground the body does
// stand at the asked position, the vehicle counts as off the world, and the placement stays
// pending for RetryPlacement.
bool PVehicle::SetVehicleOnGround(const UMath::Vector3 &position, const UMath::Vector3 &direction)
{
    bool grounded = false;
    if (!PlaceBody(position, direction, grounded))
        return false;
    // These hold state from the old place, so they are reset once the body is at the new one.
    // SetSpeed then matches the wheels and the engine to a car at rest.
    for (const Attrib::StringKey *mechanic : {&BEHAVIOR_MECHANIC_SUSPENSION, &BEHAVIOR_MECHANIC_ENGINE,
                                              &BEHAVIOR_MECHANIC_AI, &BEHAVIOR_MECHANIC_RESET})
        ResetBehavior(MechanicKey(*mechanic));
    SetSpeed(0.0f);
    mOffWorld = !grounded;
    // Without ground under it the car would drop onto the road once it streams in, landing with
    // whatever its brakes did in the air (a race's start holds them on); it is put down again
    // at rest as soon as the ground is there.
    mPendingPlacement = {position, direction, grounded ? 0.0f : kPlacementRetryTime};
    AITarget::Track(this);
    return grounded;
}

// The return value says only whether there was a body to place; grounded says whether the ground
// was found.
bool PVehicle::PlaceBody(const UMath::Vector3 &position, const UMath::Vector3 &direction, bool &grounded)
{
    IRigidBody *body = GetRigidBody();
    if (body == nullptr || mCollisionBody == nullptr)
        return false;
    // The cameras cut to the new place instead of sweeping there.
    MJumpCut cut(GetWorldID());
    cut.SetPort(UCrc32("CameraMessagePort"));
    cut.Deliver();

    UMath::Vector3 dimension;
    body->GetDimension(dimension);
    UMath::Matrix4 orientation;
    Util_GenerateMatrix(orientation, direction, nullptr);
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    body->SetLinearVelocity(zero);
    body->SetAngularVelocity(zero);

    // Starts as the asked position, which is what remains when FitToGround fails, since it writes
    // placed and orientation only on success.
    UMath::Vector3 placed = position;
    grounded = FitToGround(position, dimension, orientation, placed);
    body->PlaceObject(orientation, placed);
    if (grounded && mArticulation != nullptr)
        mArticulation->Pose();
    return true;
}

void PVehicle::RetryPlacement(float dT)
{
    if (mPendingPlacement.time <= 0.0f)
        return;
    mPendingPlacement.time -= dT;
    IRigidBody *body = GetRigidBody();
    if (body == nullptr || mCollisionBody == nullptr)
        return;
    // Only a car still falling where it was put: one given a speed (a rolling start), driven or
    // pushed away keeps its own way.
    const UMath::Vector3 &at = body->GetPosition();
    const UMath::Vector3 &velocity = body->GetLinearVelocity();
    // Height is left out of both tests, because a car waiting for its ground falls, and ever
    // faster. Only movement across the ground shows that it has been taken elsewhere.
    const float dx = at.x - mPendingPlacement.position.x;
    const float dz = at.z - mPendingPlacement.position.z;
    if (dx * dx + dz * dz > kPlacementRetryRange * kPlacementRetryRange ||
        velocity.x * velocity.x + velocity.z * velocity.z > kPlacementRetrySpeed * kPlacementRetrySpeed)
    {
        mPendingPlacement.time = 0.0f;
        return;
    }
    UMath::Vector3 dimension;
    body->GetDimension(dimension);
    UMath::Matrix4 orientation;
    Util_GenerateMatrix(orientation, mPendingPlacement.direction, nullptr);
    // Probed before placing: every placement cuts the cameras.
    UMath::Vector3 placed;
    // A miss leaves the timer running, so the next step tries again until the time is used up.
    if (!FitToGround(mPendingPlacement.position, dimension, orientation, placed))
        return;
    // The wheels and the engine start again at rest on the ground (the brakes' locks of the drop
    // undone); the AI is left as its driver prepared it for this place.
    const PendingPlacement pending = mPendingPlacement;
    bool grounded = false;
    PlaceBody(pending.position, pending.direction, grounded);
    for (const Attrib::StringKey *mechanic :
         {&BEHAVIOR_MECHANIC_SUSPENSION, &BEHAVIOR_MECHANIC_ENGINE, &BEHAVIOR_MECHANIC_RESET})
        ResetBehavior(MechanicKey(*mechanic));
    SetSpeed(0.0f);
    mOffWorld = !grounded;
    // Ends the retries, so the car is not put down again once it starts to drive.
    mPendingPlacement.time = 0.0f;
    AITarget::Track(this);
}

// The place and facing that put the body (or its four wheels) on the ground under position;
// false, with placed and orientation as asked, when the ground or a wheel's face is not found.
bool PVehicle::FitToGround(const UMath::Vector3 &position, const UMath::Vector3 &dimension,
                           UMath::Matrix4 &orientation, UMath::Vector3 &placed) const
{
    WCollisionMgr world(0, kGroundPrimitives);
    float ground = 0.0f;
    // Raised by the half height, so that ground slightly above the asked position still lies below
    // the probe.
    const UMath::Vector3 probe = {position.x, position.y + dimension.y, position.z};
    if (!world.GetWorldHeightAtPointRigorous(probe, ground, nullptr))
        return false;
    // With no wheels to stand on, the body rests on its underside: ground at 10 and a half height
    // of 0.7 give 10.7. The facing is left as asked, without tilt to the slope.
    if (mSuspension == nullptr)
    {
        placed = UMath::Vector3{position.x, ground + dimension.y, position.z};
        return true;
    }
    // The weight of the whole car, from which GuessCompression estimates how far each spring is
    // pressed in at rest.
    const float weight = mCollisionBody->GetGravity() * GetRigidBody()->GetMass();
    UMath::Vector3 points[kGroundWheels];
    UMath::Vector3 offset = {0.0f, 0.0f, 0.0f};
    for (unsigned int i = 0; i < kGroundWheels; ++i)
    {
        UMath::Vector3 local = mSuspension->GetWheelLocalPos(i);
        // Only the wheel's place in plan is used; the height comes from the road under it and the
        // ride height.
        local.y = 0.0f;
        VU0_v3scaleadd(local, kWheelOffsetWeight, offset, offset);
        UMath::Vector3 point;
        VU0_MATRIX3x4_vect3mult(local, orientation, point);
        // Probed from the body's half height above the ground under the centre: a wheel on the
        // high side of a bank or slope has its road above that ground, and a face is only found
        // below the probe.
        point = UMath::Vector3{point.x + position.x, ground + dimension.y, point.z + position.z};
        // Each wheel is checked against its own face, so one wheel over a gap fails the whole fit,
        // and the caller's placed and orientation are still untouched at that point.
        WWorldPos face;
        if (!face.FindClosestFace(point, false) || !face.OnValidFace())
            return false;
        // Gives the height of the body above this wheel, not of the road: road at 10, half height
        // 0.7, ride height 0.3 and compression 0.1 make 10.9. Leaving out the compression would
        // set the car down too high and let it drop onto its springs.
        point.y = face.HeightAtPoint(point) + dimension.y +
                  (mSuspension->GetRideHeight(i) - mSuspension->GuessCompression(i, weight));
        points[i] = point;
    }
    // Has to come before the offset is turned below, which needs the new tilt and not the asked
    // one.
    FitOrientation(points, orientation);
    UMath::Vector3 centre;
    VU0_v3add(points[0], points[1], centre);
    VU0_v3add(centre, points[2], centre);
    VU0_v3add(centre, points[3], centre);
    VU0_v3scale(centre, 0.25f, centre);
    UMath::Vector3 turned;
    VU0_MATRIX3x4_vect3mult(offset, orientation, turned);
    // The centre of the four points is where the middle of the wheels belongs, which need not be
    // the body's origin. If the wheels' mean lies 0.1 ahead of the origin, the origin goes 0.1
    // behind the centre along the new facing.
    VU0_v3sub(centre, turned, placed);
    return true;
}

// Rows of the matrix from the four wheel points (0 and 1 the front axle, 0 and 2 one side).
void PVehicle::FitOrientation(const UMath::Vector3 (&points)[kGroundWheels], UMath::Matrix4 &orientation)
{
    UMath::Vector3 front, rear, left, right, forward, side, up;
    VU0_v3add(points[0], points[1], front);
    VU0_v3add(points[2], points[3], rear);
    VU0_v3add(points[1], points[3], right);
    VU0_v3add(points[0], points[2], left);
    // Sums of two points serve in place of means, because only the direction is kept once the
    // difference is made a unit vector.
    VU0_v3sub(front, rear, forward);
    VU0_v3unit(forward, forward);
    VU0_v3sub(right, left, side);
    VU0_v3unit(side, side);
    VU0_v3crossprod(forward, side, up);
    VU0_v3unit(up, up);
    // Four points on uneven ground need not give a side at right angles to forward. It is worked
    // out again from up and forward, so the three rows are perpendicular; forward keeps its
    // measured direction and side gives way.
    VU0_v3crossprod(up, forward, side);
    VU0_v3unit(side, side);
    // The three directions fill the first three rows; the fourth is left alone, as the position
    // travels separately in placed.
    orientation[0] = UMath::Vector4{side.x, side.y, side.z, 0.0f};
    orientation[1] = UMath::Vector4{up.x, up.y, up.z, 0.0f};
    orientation[2] = UMath::Vector4{forward.x, forward.y, forward.z, 0.0f};
}
