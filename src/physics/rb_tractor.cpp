/*
 * Couples a truck to a second vehicle that it creates, and keeps the pair in step while a joint
 * holds them. The constructor creates the trailer and hitches it; from then on a periodic task
 * copies the brakes, tests whether the pair has tipped and times how long either lacks wheel
 * contact. SetHitch is the one place that makes the joint, and it starts and stops the task as
 * well. The trailer is reached through mTrailer, and its other interfaces are queried anew at each
 * use, so a trailer that lacks one just skips that work.
 */
#include "physics/rb_tractor.h"

#include "events/event_catalogue.h"
#include "physics/articulation.h"
#include "physics/collision_bounds.h"
#include "physics/collision_response.h"
#include "physics/icollision_body.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/pvehicle.h"
#include "sim/isimable.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/isuspension.h"

#include <cstdint>

namespace
{
Behavior::Prototype gRBTractorPrototype(UCrc32("RBTractor"), &RBTractor::Construct);
Behavior::Prototype gRBTrailerPrototype(UCrc32("RBTrailer"), &RBTrailer::Construct);

const UCrc32 kFifthWheel("5THWHEEL");

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Keeps the low 32 bits of the handle where pointers are wider.
unsigned int HandleWord(HSIMABLE__ *handle)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(handle));
}

// A fixed object never takes the whole impulse of a truck or trailer.
void ReactAgainstFixed(const RigidBody &other, Dynamics::Collision::Moment &moment)
{
    if (other.IsImmobile())
        moment.MakeImmobile(false, 0.0f);
}
} // namespace

Behavior *RBTractor::Construct(const BehaviorParams &params)
{
    return ConstructAs<RBTractor>(params);
}

Behavior *RBTrailer::Construct(const BehaviorParams &params)
{
    return ConstructAs<RBTrailer>(params);
}

RBTractor::RBTractor(const BehaviorParams &params, const RBComplexParams &rb)
    : RBVehicle(params, rb), IArticulatedVehicle(params.fowner), IVehicleCache(params.fowner), mTrailer(nullptr),
      mIInput(params.fowner->Find<IInput>()), mTrailerTask(nullptr),
      mHitched(false), m5thWheel{0.0f, 0.0f, 0.0f}, mTrailer5thWheel{0.0f, 0.0f, 0.0f}, mDetachTimer(0.0f)
{
    // Comes last because hitching reads and writes the fields initialised above.
    CreateTrailer();
}

RBTractor::~RBTractor()
{
    // The joint is released while the trailer still exists; the trailer is killed next, and
    // mTrailer is cleared only afterwards because TrailerSimable reads it.
    if (mHitched)
    {
        Dynamics::Articulation::Release(static_cast<Dynamics::IEntity *>(this));
        mHitched = false;
    }
    if (ISimable *trailer = TrailerSimable())
        trailer->Kill();
    mTrailer = nullptr;
    if (mTrailerTask != nullptr)
    {
        RemoveTask(mTrailerTask);
        mTrailerTask = nullptr;
    }
}

// Leaves mTrailer null, and so the truck without a trailer, when there is no vehicle, the
// attributes name no known trailer, or creation fails.
void RBTractor::CreateTrailer()
{
    if (GetVehicle() == nullptr)
        return;
    const unsigned int trailerKey = GetVehicle()->GetVehicleAttributes().Trailer().GetCollectionKey();
    if (trailerKey == 0 || Attrib::FindCollection(Attrib::Gen::pvehicle::ClassKey(), trailerKey) == nullptr)
        return;
    const UMath::Vector3 forward = GetForwardVector();
    const UMath::Vector3 position = RigidBody::GetPosition();
    VehicleParams params(DRIVER_NONE, trailerKey, forward, position, nullptr, this, nullptr, 0);
    ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    if (simable == nullptr)
        return;
    IVehicle *trailer = nullptr;
    if (!simable->QueryInterface(&trailer))
    {
        // An object that is no vehicle cannot serve as a trailer, and nothing else here would hold
        // on to it.
        simable->Kill();
        return;
    }
    // Set before SetHitch, which finds the trailer's bounds through it.
    mTrailer = trailer;
    mIOwner->Attach(simable);
    SetHitch(true);
}

ISimable *RBTractor::TrailerSimable() const
{
    return mTrailer != nullptr ? mTrailer->GetSimable() : nullptr;
}

template <typename T>
T *RBTractor::TrailerInterface() const
{
    ISimable *simable = TrailerSimable();
    T *found = nullptr;
    return simable != nullptr && simable->QueryInterface(&found) ? found : nullptr;
}

// Hitching

void RBTractor::SetHitch(bool hitched)
{
    if (hitched)
    {
        CollisionGeometry::IBoundable *theirs = TrailerInterface<CollisionGeometry::IBoundable>();
        // A pair already joined is left as it is, so repeated calls make no second joint.
        // CreateJoint also fills in the two hitch points, which Pose needs.
        if (mTrailer != nullptr && !mHitched && theirs != nullptr)
        {
            mHitched = CollisionGeometry::CreateJoint(this, kFifthWheel, theirs, kFifthWheel, &m5thWheel,
                                                      &mTrailer5thWheel, 0);
            if (mHitched)
                Pose();
        }
        // Started even when no joint could be made; until the next SetHitch(false) the task then
        // holds the trailer's brakes at zero.
        if (mTrailerTask == nullptr)
            mTrailerTask = AddTask(UCrc32("Physics"), kTrailerTaskRate, 0.0f, Sim::TASK_FRAME_FIXED);
        return;
    }
    if (mHitched && mTrailer != nullptr)
    {
        // The task that copies the brakes ends below, so without this a trailer let go under
        // braking would keep its last brake values.
        if (IInput *input = TrailerInterface<IInput>())
        {
            input->SetControlBrake(0.0f);
            input->SetControlHandBrake(0.0f);
        }
        Dynamics::Articulation::Release(static_cast<Dynamics::IEntity *>(this));
        mHitched = false;
        // One event for each half of the pair, the truck first.
        new EJointDetached(HandleWord(mIOwner->GetInstanceHandle()));
        new EJointDetached(HandleWord(TrailerSimable()->GetInstanceHandle()));
    }
    if (mTrailerTask != nullptr)
    {
        RemoveTask(mTrailerTask);
        mTrailerTask = nullptr;
    }
}

bool RBTractor::PoseTrailer()
{
    if (!mHitched || mTrailer == nullptr)
        return false;
    mDetachTimer = 0.0f;
    // The trailer's origin in the truck's frame: the hitch points must coincide, and the trailer
    // gets the truck's heading, so one subtraction is enough. Hitch points at z = -2 and z = 4 put
    // the origin at z = -6.
    UMath::Vector3 offset = {m5thWheel.x - mTrailer5thWheel.x, m5thWheel.y - mTrailer5thWheel.y,
                             m5thWheel.z - mTrailer5thWheel.z};
    ConvertLocalToWorld(offset, true);
    return mTrailer->SetVehicleOnGround(offset, GetForwardVector());
}

// The trailer task

bool RBTractor::OnTask(HSIMTASK__ *task, float dT)
{
    // The null test matters because mTrailerTask is itself null while no task runs, and a null
    // task would then match.
    if (task != mTrailerTask || task == nullptr)
        return false;
    if (mTrailer != nullptr && mTrailer->IsActive())
        UpdateTrailer(dT);
    return true;
}

// The joint is tested a second time because the tip-over check may just have released it. Brakes
// go first, so an unhitching in the same step still ends with them at zero.
void RBTractor::UpdateTrailer(float dT)
{
    CopyBrakes();
    if (mHitched && ShouldUnhitch())
        SetHitch(false);
    if (mHitched)
        UpdateDetachTimer(dT);
}

void RBTractor::CopyBrakes()
{
    IInput *theirs = TrailerInterface<IInput>();
    if (mIInput == nullptr || theirs == nullptr)
        return;
    const InputControls &mine = mIInput->GetControls();
    theirs->SetControlBrake(mHitched ? mine.fBrake : 0.0f);
    theirs->SetControlHandBrake(mHitched ? mine.fHandBrake : 0.0f);
}

// With unit vectors, an up.y of 0.75 is a lean of about 41 degrees, and a dot of 0.8 is about 37
// degrees between the two up vectors. A turn about the vertical alone leaves that dot unchanged,
// so a sharp corner on level ground does not unhitch.
bool RBTractor::ShouldUnhitch() const
{
    const UMath::Vector3 &up = GetUpVector();
    if (up.y < kMinUpright)
        return true;
    const ICollisionBody *trailerBody = TrailerInterface<ICollisionBody>();
    if (trailerBody == nullptr)
        return false;
    const UMath::Vector3 &trailerUp = trailerBody->GetUpVector();
    return trailerUp.y < kMinUpright || Dot(up, trailerUp) < kMinUpAlignment;
}

void RBTractor::UpdateDetachTimer(float dT)
{
    const ISuspension *theirs = TrailerInterface<ISuspension>();
    const ISuspension *mine = GetSuspension();
    if (theirs == nullptr || mine == nullptr)
        return;
    // Either vehicle being short of wheels is enough to run the timer, and one update with both
    // well grounded sets it back to zero, so short hops do not add up.
    if (theirs->GetNumWheelsOnGround() < kMinWheels || mine->GetNumWheelsOnGround() < kMinWheels)
        mDetachTimer += dT;
    else
        mDetachTimer = 0.0f;
    if (mDetachTimer > kMaxAirborneTime)
        SetHitch(false);
}

// Overrides

void RBTractor::PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position)
{
    // The truck must be in its new place first, because Pose derives the trailer's place from it.
    RBVehicle::PlaceObject(orientation, position);
    if (mTrailer != nullptr)
    {
        SetHitch(true);
        // SetHitch poses the trailer only when it makes a new joint; a pair that was already
        // hitched needs this call to follow the truck.
        Pose();
    }
}

bool RBTractor::CanCollideWith(const RigidBody &other) const
{
    // The trailer is let through only while hitched; once released it collides like any other
    // body.
    if (mHitched && mTrailer != nullptr && other.GetOwner() == TrailerSimable())
        return false;
    return RBVehicle::CanCollideWith(other);
}

void RBTractor::ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                                Dynamics::Collision::Moment &moment)
{
    RBVehicle::ModifyCollision(other, plane, moment);
    // Follows the base call so that its MakeImmobile(false) comes last, even when the base has
    // made an animating vehicle's moment immobile.
    ReactAgainstFixed(other, moment);
}

void RBTrailer::ModifyCollision(const RigidBody &other, const Dynamics::Collision::Plane &plane,
                                Dynamics::Collision::Moment &moment)
{
    RBVehicle::ModifyCollision(other, plane, moment);
    ReactAgainstFixed(other, moment);
}

void RBTractor::SetInvulnerability(eInvulnerablitiy state, float time)
{
    if (mHitched)
        if (IRBVehicle *trailer = TrailerInterface<IRBVehicle>())
            trailer->SetInvulnerability(state, time);
    RBVehicle::SetInvulnerability(state, time);
}

void RBTractor::OnBehaviorChange(const UCrc32 &mechanic)
{
    // The input behavior may have been replaced, so the cached pointer is looked up again;
    // CopyBrakes accepts null.
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_INPUT))
        mIInput = mOwner->Find<IInput>();
    RBVehicle::OnBehaviorChange(mechanic);
}

void RBTractor::OnOwnerDetached(IAttachable *attachable)
{
    // Other attachments may be detached from the owner too; only the trailer's detachment is acted
    // on.
    if (mTrailer == nullptr || !UTL::COM::ComparePtr(attachable, TrailerSimable()))
        return;
    TrailerSimable()->Kill();
    mTrailer = nullptr;
}

// IVehicleCache

eVehicleCacheResult RBTractor::OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *) const
{
    return UTL::COM::ComparePtr(vehicle, mTrailer) ? VCR_WANT : VCR_DONTCARE;
}

void RBTractor::OnRemovedVehicleCache(IVehicle *vehicle)
{
    // The trailer is being removed by others, so the pointer is only dropped and nothing is
    // killed.
    if (UTL::COM::ComparePtr(vehicle, mTrailer))
        mTrailer = nullptr;
}
