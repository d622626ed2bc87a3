/*
 * Turns a piece of scenery into a simulated prop and runs it until it rests, sinks, leaves the
 * world or loses its model. Construct checks the limits and builds the prop, whose constructor
 * loads either a full body or a simple one; OnBehaviorChange then refreshes the two body pointers
 * that the other methods test for null. OnTaskSimulate handles aging and sinking with the physics
 * step, while a slower task calls Manage for death, off-world checks and the simplification
 * weight. The shared Manager sorts the props by that weight and swaps full bodies for simple ones
 * when too many exist. Collisions and explosions go to the model's event sequencer as stimuli.
 * RBSmackable, at the end, is the counted full body with reduced world testing.
 */
#include "physics/smackable.h"

#include "base/bprintf.h"
#include "base/fastmem.h"
#include "cars/damage_zone_keys.h"
#include "events/event_dynamic_data.h"
#include "physics/articulation.h"
#include "physics/collision_bounds.h"
#include "physics/icollision_body.h"
#include "physics/iexplosion.h"
#include "physics/iplaceable_scenery.h"
#include "physics/irigidbody.h"
#include "physics/iscenery_model.h"
#include "physics/isimple_body.h"
#include "physics/itriggerable_model.h"
#include "physics/simable_type.h"
#include "physics/simple_rigid_body.h"
#include "sim/icause.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "world/world_pos.h"

#include <cmath>

namespace
{
// The name here must match the one the Smackable constructor passes to LoadBehavior for props that
// are not persistent.
Behavior::Prototype gRBSmackablePrototype(UCrc32("RBSmackable"), &RBSmackable::Construct);

// Interfaces a prop adds to its physics object's.
constexpr unsigned int kSmackableInterfaces = 10;
// Flags a simple body of a prop gets, and those it loses when the prop dies.
constexpr unsigned int kSimpleBodyFlags = SimpleRigidBody::SkipSRBCollisions | SimpleRigidBody::SkipRBCollisions |
                                          SimpleRigidBody::LinearMotion | SimpleRigidBody::AngularMotion;
constexpr unsigned int kDeadSimpleBodyFlags =
    SimpleRigidBody::LinearMotion | SimpleRigidBody::CanHitTriggers | SimpleRigidBody::AngularMotion;
// The first sum is 1 + 2 + 8 + 512 = 523 = 0x20B, the second 8 + 256 + 512 = 776 = 0x308. The two
// skip flags are not in the second set, so a dead simple body still collides with nothing.
static_assert(kSimpleBodyFlags == 0x20B && kDeadSimpleBodyFlags == 0x308, "the prop's simple-body flags");

const UMath::Vector3 kZero3 = {0.0f, 0.0f, 0.0f};

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Row3(const UMath::Matrix4 &m)
{
    return {m.v3.x, m.v3.y, m.v3.z};
}

const UCrc32 &RigidBodyMechanic()
{
    // A function-local static is built on first use, so the key does not depend on the
    // initialisation order of other globals.
    static const UCrc32 key = MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY);
    return key;
}

const UCrc32 &EffectsMechanic()
{
    static const UCrc32 key = MechanicKey(BEHAVIOR_MECHANIC_EFFECTS);
    return key;
}
} // namespace

const Attrib::StringKey Smackable::CYLINDER("CYLINDER");
const Attrib::StringKey Smackable::TUBE("TUBE");
const Attrib::StringKey Smackable::CONE("CONE");
const Attrib::StringKey Smackable::SPHERE("SPHERE");

UCrc32 SmackableParams::TypeName()
{
    static const UCrc32 name("SmackableParams");
    return name;
}

// Creation

ISimable *Smackable::Construct(Sim::Param param)
{
    const SmackableParams *params = Behavior::FetchParams<SmackableParams>(param);
    if (params == nullptr || params->fScenery == nullptr)
        return nullptr;
    IModel *model = params->fScenery;
    const Attrib::Gen::smackable attributes(model->GetAttributes());
    if (attributes.GetConstCollection() == nullptr)
        return nullptr;
    IPlaceableScenery *placeable = nullptr;
    const bool persistant = model->QueryInterface(&placeable);
    // Either the prop's attributes or the caller can ask for the simple body; neither can veto the
    // other.
    const bool simple = attributes.SimplePhysics() || params->fSimplePhysics;
    // At the limit, a new full body has to win its place by having an existing prop simplified.
    // Simple props take no such place, and persistent ones are exempt because their body is not an
    // RBSmackable and so is not in the count.
    if (!simple && !persistant && RBSmackable::GetRigidCount() >= kMaxFreeRigidBodies && !TrySimplify())
        return nullptr;
    const CollisionGeometry::Bounds *geometry = model->GetCollisionGeometry();
    // Written as a negated comparison so that a NaN mass is refused along with one at or below the
    // minimum.
    if (geometry == nullptr || !(attributes.MASS() > kMinMass))
        return nullptr;
    const UMath::Vector3 position = Row3(params->fMatrix);
    if (simple ? !Sim::CanSpawnSimpleRigidBody(position, false) : !Sim::CanSpawnRigidBody(position, false))
        return nullptr;
    Manager *manager = Manager::Get();
    if (manager == nullptr)
    {
        manager = new Manager();
        if (manager->GetSortTask() == nullptr)
            manager->Release();
    }
    // Without its task the population would never be kept.
    if (manager->GetSortTask() == nullptr)
        return nullptr;
    Smackable *smackable =
        new Smackable(params->fMatrix, attributes, geometry, params->fVirginSpawn, model, simple, persistant);
    return smackable;
}

Smackable::Smackable(const UMath::Matrix4 &matrix, const Attrib::Gen::smackable &attributes,
                     const CollisionGeometry::Bounds *geometry, bool virgin, IModel *model, bool simple,
                     bool persistant)
    : PhysicsObject(attributes, SIMABLE_SMACKABLE, model->GetWorldID(), kSmackableInterfaces), IDisposable(this),
      IRenderable(this), Table(this), IExplodeable(this), EventSequencer::IContext(this), mAttributes(attributes),
      mSimplifyWeight(0.0f), mAge(0.0f), mLife(kRestLife), mDropTimer(0.0f), mDropOutTimerMax(GetDropTimer(attributes)),
      mOffWorldTimer(0.0f), mAutoSimplify(attributes.AUTO_SIMPLIFY()), mVirgin(virgin), mModel(model),
      mGeometry(geometry), mManageTask(nullptr), mDroppingOut(false), mPersistant(persistant), mCollisionBody(nullptr),
      mSimpleBody(nullptr), mLastImpactSpeed(kZero3), mRBSpecs(), mLastCollisionPosition({0.0f, 0.0f, 0.0f, 0.0f}),
      mHalfDims(kZero3), mRadius(0.0f), mListening(false)
{
    // The members set in the initialiser list and here must be ready before the first LoadBehavior
    // below, since OnBehaviorChange reads mVirgin, mGeometry and mAttributes.
    mRBSpecs = RigidBodySpecs::Resolve(mAttributes);
    const int16_t extents[3] = {geometry->fHalfDimensions.x, geometry->fHalfDimensions.y, geometry->fHalfDimensions.z};
    mHalfDims = HalfDimensions(extents);
    // Half the box's diagonal, so the sphere encloses the whole box: half extents of 1, 2 and 2
    // give a radius of 3.
    mRadius = std::sqrt(Dot(mHalfDims, mHalfDims));
    const float mass = mAttributes.MASS();
    const UMath::Vector3 position = Row3(matrix);
    if (!simple)
    {
        const UMath::Vector3 inertia = BoxInertia(mHalfDims, mass, mAttributes.MOMENT());
        RBComplexParams body(position, kZero3, kZero3, matrix, mass, inertia, mHalfDims, !virgin || persistant,
                             geometry, 0);
        // A persistent prop gets the plain RigidBody, which leaves it out of sRigidCount and
        // without the thinned world tests of RBSmackable.
        LoadBehavior(RigidBodyMechanic(), UCrc32(persistant ? "RigidBody" : "RBSmackable"), body);
        LoadBehavior(EffectsMechanic(), UCrc32("EffectsSmackable"), Sim::Param());
    }
    else
    {
        RBSimpleParams body(position, kZero3, kZero3, matrix, mRadius, mass);
        LoadBehavior(RigidBodyMechanic(), UCrc32("SimpleRigidBody"), body);
    }
    for (unsigned int i = 0; i < mAttributes.Num_BEHAVIORS(); ++i)
    {
        // One hashed name serves as both the mechanic and the behaviour, so each listed behaviour
        // occupies a mechanic of its own. Empty entries are skipped.
        const Attrib::StringKey &name = mAttributes.BEHAVIORS(i);
        if (!name.IsEmpty())
            LoadBehavior(UCrc32(name.GetHash32()), UCrc32(name.GetHash32()), Sim::Param());
    }
    Attach(mModel);
    mManageTask = AddTask(UCrc32("Physics"), kManageRate, 0.0f, Sim::TASK_FRAME_FIXED);
    // Gives the prop a real weight at once; otherwise the manager could sort it by the initial
    // zero until the first Manage.
    CalcSimplificationWeight();
    if (!mAttributes.EventSequencer().IsEmpty())
    {
        Sim::Collision::AddListener(this, GetInstanceHandle(), "Smackable");
        // Remembered so that the destructor removes the listener exactly when one was added,
        // whatever the attributes or model say by then.
        mListening = true;
    }
}

Smackable::~Smackable()
{
    if (mManageTask != nullptr)
    {
        RemoveTask(mManageTask);
        mManageTask = nullptr;
    }
    if (mModel != nullptr)
    {
        IModel *model = mModel;
        // Cleared before Detach so that OnDetached no longer recognises the model and does not try
        // to kill a prop already being destroyed.
        mModel = nullptr;
        Detach(model);
    }
    ReleaseBehavior(EffectsMechanic());
    ReleaseBehavior(RigidBodyMechanic());
    if (mListening)
        Sim::Collision::RemoveListener(this);
    DetachAll();
}

float Smackable::GetDropTimer(const Attrib::Gen::smackable &attributes)
{
    // Entry 0 of DROPOUT is the duration and entry 1 the sinking speed, which ProcessDropout reads
    // again.
    return GetDropTimer(attributes.DROPOUT(0), attributes.DROPOUT(1));
}

// The manager

Smackable::Manager::Manager() : Sim::Activity(0), UTL::Collections::Singleton<Manager>(this), mSortTask(nullptr)
{
    mSortTask = AddTask(UCrc32("WorldUpdate"), kRate, 0.0f, Sim::TASK_FRAME_FIXED);
}

Smackable::Manager::~Manager()
{
    if (mSortTask != nullptr)
        RemoveTask(mSortTask);
    mSortTask = nullptr;
}

void *Smackable::Manager::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "Smackable::Manager");
}

void Smackable::Manager::operator delete(void *ptr, std::size_t size)
{
    // The size must be the one given to Alloc, which is why the sized form of operator delete is
    // used.
    gFastMem.Free(ptr, static_cast<unsigned>(size), "Smackable::Manager");
}

bool Smackable::Manager::OnTask(HSIMTASK__ *task, float dT)
{
    if (task != mSortTask || mSortTask == nullptr)
        return Sim::Activity::OnTask(task, dT);
    // Sorting comes first because TrySimplify takes the first prop in list order that agrees. At
    // most one prop is simplified per tick, so an excess of five full bodies needs at least five
    // ticks to clear.
    Table::Sort(&Smackable::SimplifySort);
    if (RBSmackable::GetRigidCount() > kManagedRigidBodies)
        TrySimplify();
    return true;
}

// Body change and the step

void Smackable::OnBehaviorChange(const UCrc32 &mechanic)
{
    PhysicsObject::OnBehaviorChange(mechanic);
    if (!(mechanic == RigidBodyMechanic()))
        return;
    // Both pointers are looked up again after each change of body. When a simple body replaces a
    // full one, this sets mCollisionBody to null, and that null is what turns off the rest,
    // drop-out and auto-simplify paths.
    mCollisionBody = Find<ICollisionBody>();
    if (mCollisionBody != nullptr)
    {
        const float detachForce = mAttributes.DETACH_FORCE();
        // Only an untouched prop is fixed to the world. A zero DETACH_FORCE leaves it free, while
        // a negative one still attaches it, with a force of 0: -5 passes 0, 200 passes 200.
        if (mVirgin && detachForce != 0.0f)
            mCollisionBody->AttachedToWorld(true, detachForce > 0.0f ? detachForce : 0.0f);
        const CollisionGeometry::Collection *collection = mGeometry->GetCollection();
        // A child bounds named COG overrides the centre of gravity; without one the body works out
        // its own mass distribution.
        const CollisionGeometry::Bounds *cog =
            collection != nullptr ? collection->GetChild(mGeometry, UCrc32("COG")) : nullptr;
        if (cog != nullptr)
        {
            UMath::Vector3 centre;
            cog->fPosition.Decompress(centre);
            mCollisionBody->SetCenterOfGravity(centre);
        }
        else
            mCollisionBody->DistributeMass();
    }
    mSimpleBody = Find<ISimpleBody>();
    if (mSimpleBody != nullptr)
    {
        // Clears nothing and adds the flags, so the body moves and turns but is skipped in overlap
        // tests against rigid and simple bodies.
        mSimpleBody->ModifyFlags(0, kSimpleBodyFlags);
        ReleaseBehavior(EffectsMechanic());
    }
}

void Smackable::OnTaskSimulate(float dT)
{
    mAge += dT;
    // A successful Simplify nulls mCollisionBody, which ends these attempts. A refused one is
    // repeated at the next step, because mAge stays above the limit. An AUTO_SIMPLIFY of zero or
    // less turns this off.
    if (mCollisionBody != nullptr && mAutoSimplify > 0.0f && mAge > mAutoSimplify)
        Simplify();
    mDroppingOut = ProcessDropout(dT);
    // Fetched after Simplify, which may just have replaced the body; a pointer taken earlier could
    // refer to the old one.
    IRigidBody *body = GetRigidBody();
    // The simple body is given its gravity here as a force, hence the factor of mass.
    if (mSimpleBody != nullptr && body != nullptr)
        body->ResolveForce({0.0f, mRBSpecs.GRAVITY() * body->GetMass(), 0.0f});
}

bool Smackable::OnTask(HSIMTASK__ *task, float dT)
{
    if (task == nullptr || task != mManageTask)
        return PhysicsObject::OnTask(task, dT);
    if (!IsDirty())
        Manage(dT);
    return true;
}

void Smackable::Manage(float dT)
{
    // ProcessDeath may kill the prop, so ProcessOffWorld tests IsDirty again for itself before
    // doing anything.
    ProcessDeath(dT);
    ProcessOffWorld(dT);
    CalcSimplificationWeight();
}

// Rest, drop-out and the world

bool Smackable::ShouldDie()
{
    // While sinking, the prop has modelling disabled and would meet the test below, so this guard
    // leaves its end to ProcessDropout. A simple body has no sleep state to test and does not die
    // by resting.
    if (mDroppingOut || mCollisionBody == nullptr)
        return false;
    return (mCollisionBody->IsSleeping() && !mCollisionBody->HasHadObjectCollision()) || !mCollisionBody->IsModeling();
}

bool Smackable::CanRetrigger() const
{
    return mCollisionBody != nullptr && GetWPos().OnValidFace() && mCollisionBody->IsSleeping();
}

void Smackable::ProcessDeath(float dT)
{
    if (IsDirty())
        return;
    if (!ShouldDie())
    {
        // Any interruption restarts the full rest time, so the prop must stay at rest without a
        // break to be removed.
        mLife = kRestLife;
        return;
    }
    if (mLife > 0.0f)
    {
        // The timer may reach zero here, but the prop is dealt with on a later call: 0.5 left and
        // a dT of 0.5 give 0 now, and the next call goes on to Dropout.
        mLife -= dT;
        return;
    }
    // When the drop-out starts, the prop stays alive and keeps its model while it sinks;
    // ProcessDropout calls Kill at the end.
    if (Dropout())
        return;
    if (mModel != nullptr)
    {
        if (CanRetrigger())
            HandBack();
        else
            ReleaseModel();
    }
    Kill();
}

void Smackable::HandBack()
{
    // A prop that was never knocked loose goes back to being scenery in its original place. If the
    // model has no scenery interface, mModel stays set and the Kill that follows releases it.
    if (mVirgin && mCollisionBody->IsAttachedToWorld())
    {
        ISceneryModel *scenery = nullptr;
        if (mModel->QueryInterface(&scenery))
        {
            scenery->RestoreScene();
            mModel = nullptr;
        }
        return;
    }
    ITriggerableModel *triggerable = nullptr;
    if (!mModel->QueryInterface(&triggerable))
        return;
    UMath::Matrix4 transform;
    GetTransform(transform);
    // The model becomes a trigger where the prop came to rest, so the transform has to be read
    // while the body still exists.
    triggerable->PlaceTrigger(transform, true);
    IModel *model = mModel;
    // Cleared first so that the detach does not come back through OnDetached as a lost model and
    // start another Kill.
    mModel = nullptr;
    Detach(model);
}

void Smackable::ReleaseModel()
{
    // A persistent prop keeps its model through Kill; the destructor merely detaches it.
    if (mPersistant || mModel == nullptr)
        return;
    IModel *model = mModel;
    // Ownership is dropped before the call, so a detach caused by the release finds mModel null
    // and a second call does nothing.
    mModel = nullptr;
    model->ReleaseModel();
}

bool Smackable::Dropout()
{
    // Without a drop time, without a full body or while still fixed to the world, the prop does
    // not sink and ProcessDeath removes it directly.
    if (mCollisionBody == nullptr || !(mDropOutTimerMax > 0.0f) || mCollisionBody->IsAttachedToWorld())
        return false;
    mCollisionBody->DisableModeling();
    mCollisionBody->DisableTriggering();
    mDropTimer = mDropOutTimerMax;
    return true;
}

bool Smackable::ProcessDropout(float dT)
{
    if (!(mDropOutTimerMax > 0.0f) || !(mDropTimer > 0.0f))
        return false;
    mDropTimer -= dT;
    if (IRigidBody *body = GetRigidBody())
        body->ModifyYPos(-mAttributes.DROPOUT(1) * dT);
    if (mDropTimer <= 0.0f)
    {
        Kill();
        mDropTimer = 0.0f;
    }
    // Still true on the step that kills the prop, so mDroppingOut also covers that last step.
    return true;
}

bool Smackable::ValidateWorld()
{
    const UMath::Vector3 position = GetPosition();
    WWorldPos &wpos = GetWPos();
    wpos.FindClosestFace(position, true);
    // The radius gives slack for a prop partly below the surface. With y at 10 and a radius of 1,
    // ground at 10.8 passes, while ground at 11.5 means the prop has fallen through.
    return wpos.OnValidFace() && wpos.HeightAtPoint(position) <= position.y + mRadius;
}

void Smackable::ProcessOffWorld(float dT)
{
    if (IsDirty() || mAttributes.ALLOW_OFF_WORLD())
        return;
    if (ValidateWorld())
    {
        // Time off the world does not add up across separate spells; a single valid check starts
        // the count again.
        mOffWorldTimer = 0.0f;
        return;
    }
    mOffWorldTimer += dT;
    if (mOffWorldTimer >= kOffWorldLimit)
    {
        ReleaseModel();
        Kill();
    }
}

void Smackable::Kill()
{
    // The task goes first, so Manage cannot run again on a dying prop. The null checks here let
    // Kill follow HandBack or ReleaseModel, which have already cleared mModel.
    if (mManageTask != nullptr)
    {
        RemoveTask(mManageTask);
        mManageTask = nullptr;
    }
    ReleaseModel();
    if (mCollisionBody != nullptr)
    {
        mCollisionBody->DisableModeling();
        mCollisionBody->DisableTriggering();
    }
    // Stops the simple body's motion and trigger hits; the body itself remains until its behaviour
    // is released.
    if (mSimpleBody != nullptr)
        mSimpleBody->ModifyFlags(kDeadSimpleBodyFlags, 0);
    PhysicsObject::Kill();
}

void Smackable::OnDetached(IAttachable *other)
{
    // The two pointers have different interface types, so they are compared as objects and not by
    // address. Detaches made by this class clear mModel beforehand and do not match, which leaves
    // the case of the model going away by itself.
    if (mModel != nullptr && UTL::COM::ComparePtr(other, mModel))
    {
        mModel = nullptr;
        if (!IsDirty())
            Kill();
    }
    PhysicsObject::OnDetached(other);
}

// Simplification

void Smackable::CalcSimplificationWeight()
{
    mSimplifyWeight = SimplificationWeight(Sim::DistanceToCamera(GetPosition()),
                                           static_cast<float>(mAttributes.CAN_SIMPLIFY()), InView(), mRadius);
}

bool Smackable::Simplify()
{
    IRigidBody *body = GetRigidBody();
    // Returning false changes nothing, so TrySimplify can move on to the next prop. A prop that is
    // already simple fails here because mCollisionBody is null.
    if (mCollisionBody == nullptr || mPersistant || body == nullptr || IsDirty())
        return false;
    const UMath::Vector3 position = body->GetPosition();
    if (!Sim::CanSpawnSimpleRigidBody(position, true))
        return false;
    // Copies: the body that holds them goes while the new one is made.
    const UMath::Vector3 velocity = body->GetLinearVelocity();
    const UMath::Vector3 angular = body->GetAngularVelocity();
    UMath::Matrix4 orientation;
    body->GetMatrix4(orientation);
    const float mass = body->GetMass();
    RBSimpleParams params(position, velocity, angular, orientation, mRadius, mass);
    // Loading into the same mechanic replaces the full body, and OnBehaviorChange then swaps the
    // pointers and releases the effects. The local body pointer must not be used after this line.
    LoadBehavior(RigidBodyMechanic(), UCrc32("SimpleRigidBody"), params);
    return true;
}

bool Smackable::TrySimplify()
{
    const Table::List &list = Table::GetList();
    // The list is in the order of the manager's last sort, heaviest weight first, and the search
    // ends at the first prop that can be simplified.
    for (unsigned int i = 0; i < list.size(); ++i)
        if (list[i]->Simplify())
            return true;
    return false;
}

bool Smackable::SimplifySort(const Smackable *a, const Smackable *b)
{
    return SimplifyBefore(a->mSimplifyWeight, a->GetInstanceHandle(), b->mSimplifyWeight, b->GetInstanceHandle());
}

// Impacts and explosions

void Smackable::OnCollision(const Sim::Collision::Info &info)
{
    if (GetEventSequencer() == nullptr)
        return;
    const float speed = std::sqrt(Dot(info.closingVel, info.closingVel));
    if (speed < kMinImpactSpeed)
        return;
    // Kept for SetDynamicData, which hands it to the sequencer's events, so it must be stored
    // before OnImpact sends any stimulus. The 1 in w marks a point, not a direction.
    mLastCollisionPosition = {info.position.x, info.position.y, info.position.z, 1.0f};
    HSIMABLE__ *self = GetInstanceHandle();
    // The prop can be either side of the contact; it takes the velocity and impulse of its own
    // side and looks up the other by handle. A null result is allowed and counts as an unknown
    // object.
    if (info.objA == self)
    {
        mLastImpactSpeed = info.objAVel;
        OnImpact(info.impulseA, speed, info.Type(), ISimable::FindInstance(info.objB));
    }
    else if (info.objB == self)
    {
        mLastImpactSpeed = info.objBVel;
        OnImpact(info.impulseB, speed, info.Type(), ISimable::FindInstance(info.objA));
    }
}

void Smackable::OnImpact(float impulse, float speed, Sim::Collision::Info::CollisionType type, ISimable *other)
{
    OtherBody body = {other != nullptr, other != nullptr && other->IsPlayer(),
                      other != nullptr && other->GetSimableType() == SIMABLE_VEHICLE};
    // Three entries are enough because an object hit, the largest case, writes at most the object,
    // player and vehicle systems.
    ImpactStimulus impacts[3];
    const int count = ChooseImpacts(type, impulse, speed, body, impacts);
    for (int i = 0; i < count; ++i)
        DoImpactStimulus(impacts[i].system, impacts[i].level);
}

void Smackable::DoImpactStimulus(unsigned int system, float level)
{
    EventSequencer::IEngine *engine = GetEventSequencer();
    if (engine == nullptr)
        return;
    // The engine finds the system by its key; a sequencer without it takes nothing.
    const int top = TopImpactLevel(level);
    // Sends each level from 0 up to the top one, so a hard impact also sets off whatever reacts to
    // lighter ones. Passing this as the context lets the engine ask for the impact position.
    for (int i = 0; i <= top; ++i)
        engine->ProcessStimulus(system, DamageZone::GetImpactStimulus(static_cast<unsigned int>(i)), Sim::GetTime(),
                                static_cast<EventSequencer::IContext *>(this), EventSequencer::QUEUE_ALLOW);
}

bool Smackable::OnExplosion(const UMath::Vector3 &normal, const UMath::Vector3 &point, float dT, IExplosion *explosion)
{
    const float effect = mAttributes.ExplosionEffect();
    if (explosion == nullptr || (explosion->GetTargets() & EXPLOSION_TARGET_SMACKABLES) == 0 || !(effect > 0.0f))
        return false;
    if (IRigidBody *body = GetRigidBody())
    {
        UMath::Vector3 velocity;
        // Uses the velocity at the blast point, including spin, so that a side already moving away
        // fast enough gets no further push.
        body->GetPointVelocity(point, velocity);
        UMath::Vector3 force;
        if (ExplosionForce(velocity, normal, explosion->GetExpansionSpeed() * effect, body->GetMass(), dT, force))
            body->ResolveForce(force, point);
    }
    if (EventSequencer::IEngine *engine = GetEventSequencer())
    {
        engine->ProcessStimulus(kStimulus_Explosion, Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
        if (explosion->HasDamage())
            engine->ProcessStimulus(kStimulus_ExplosionDamage, Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
    }
    // The explosion's cause is credited only if the prop has no cause of its own yet, so an
    // earlier one is kept.
    if (GetCausality() == nullptr && explosion->GetCausality() != nullptr)
        if (ICause *cause = ICause::FindInstance(explosion->GetCausality()))
            cause->OnCausedExplosion(explosion, this);
    return true;
}

// Small answers

EventSequencer::IEngine *Smackable::GetEventSequencer()
{
    return mModel != nullptr ? mModel->GetEventSequencer() : nullptr;
}

bool Smackable::SetDynamicData(const EventSequencer::System *, EventDynamicData *data)
{
    data->fPosition = mLastCollisionPosition;
    return true;
}

bool Smackable::InView() const
{
    return mModel != nullptr && mModel->InView();
}

float Smackable::DistanceToView() const
{
    return mModel != nullptr ? mModel->DistanceToView() : 0.0f;
}

HMODEL__ *Smackable::GetModelHandle() const
{
    return mModel != nullptr ? mModel->GetInstanceHandle() : nullptr;
}

// The prop's rules

float Smackable::GetDropTimer(float dropTime, float dropSpeed)
{
    // Both values must be positive, otherwise the result is 0, which Dropout and ProcessDropout
    // read as no drop-out: (2, 0.5) gives 2, (2, 0) gives 0.
    return dropTime > 0.0f && dropSpeed > 0.0f ? dropTime : 0.0f;
}

UMath::Vector3 Smackable::HalfDimensions(const int16_t extentsMm[3])
{
    float half[3];
    for (int i = 0; i < 3; ++i)
    {
        // Millimetres to metres, then raised to the minimum: 1500 becomes 1.5. The floor keeps
        // flat shapes from having no thickness and keeps the radius, a divisor in
        // SimplificationWeight, above zero.
        const float m = static_cast<float>(extentsMm[i]) * 0.001f;
        half[i] = m < kMinHalfExtent ? kMinHalfExtent : m;
    }
    return {half[0], half[1], half[2]};
}

UMath::Vector3 Smackable::BoxInertia(const UMath::Vector3 &half, float mass, const UMath::Vector3 &moment)
{
    const float x = 2.0f * half.x;
    const float y = 2.0f * half.y;
    const float z = 2.0f * half.z;
    // With a mass of 6 this is 1, so half extents 0.5, 1 and 1.5 (sides 1, 2 and 3) give an
    // inertia of 13, 10 and 5.
    const float k = mass * 2.0f / 12.0f;
    UMath::Vector3 inertia = {(y * y + z * z) * k, (x * x + z * z) * k, (x * x + y * y) * k};
    // MOMENT scales each axis separately; a zero or negative entry leaves that axis as computed.
    if (moment.x > 0.0f)
        inertia.x *= moment.x;
    if (moment.y > 0.0f)
        inertia.y *= moment.y;
    if (moment.z > 0.0f)
        inertia.z *= moment.z;
    return inertia;
}

float Smackable::SimplificationWeight(float cameraDistance, float canSimplify, bool inView, float radius)
{
    // Being out of view doubles the attribute's share. At distance 50, with CAN_SIMPLIFY 10 and
    // radius 2, the weight is 30 in view and 35 out of view, so far, small and unseen props are
    // simplified first.
    const float c = inView ? canSimplify : canSimplify * 2.0f;
    return (cameraDistance + c) / radius;
}

bool Smackable::SimplifyBefore(float weightA, const HSIMABLE__ *handleA, float weightB, const HSIMABLE__ *handleB)
{
    if (weightA != weightB)
        return weightA > weightB;
    // The handle breaks ties, so different props with equal weights still have a fixed order and
    // the sort does not shuffle them.
    return handleA < handleB;
}

int Smackable::ChooseImpacts(Sim::Collision::Info::CollisionType type, float impulse, float closingSpeed,
                             const OtherBody &other, ImpactStimulus out[3])
{
    if (closingSpeed < kMinImpactSpeed)
        return 0;
    int n = 0;
    switch (type)
    {
        case Sim::Collision::Info::WORLD:
            out[n++] = {kSystem_World, closingSpeed / kImpactFullScale};
            break;
        case Sim::Collision::Info::OBJECT:
            // The cases add up: a vehicle driven by the player yields all three stimuli at the
            // same level. Object hits are scaled by impulse, world and ground hits by closing
            // speed.
            if (other.known)
                out[n++] = {kSystem_Object, impulse / kImpactFullScale};
            if (other.player)
                out[n++] = {kSystem_Player, impulse / kImpactFullScale};
            if (other.vehicle)
                out[n++] = {kSystem_Vehicle, impulse / kImpactFullScale};
            break;
        case Sim::Collision::Info::GROUND:
            out[n++] = {kSystem_Ground, closingSpeed * kGroundImpactScale};
            break;
        default:
            break;
    }
    return n;
}

int Smackable::TopImpactLevel(float level)
{
    const float clamped = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    // The cast rounds down, so the top level, kImpactLevels itself, is reached only at a full 1.0.
    // A level of zero or less still gives 0, and the caller then sends the lowest stimulus.
    return static_cast<int>(clamped * static_cast<float>(kImpactLevels));
}

bool Smackable::ExplosionForce(const UMath::Vector3 &velocity, const UMath::Vector3 &normal, float targetSpeed,
                               float mass, float dT, UMath::Vector3 &force)
{
    // A step without length would divide by zero; such a step pushes nothing.
    if (!(dT > 0.0f))
        return false;
    const float along = Dot(velocity, normal);
    if (!(along < targetSpeed))
        return false;
    // The force that brings the speed along the normal up to the target in one step. Target 20,
    // current 5, mass 2 and dT 0.5 give 15 * 2 / 0.5 = 60, which over that step adds 15. A prop
    // already at the target is not slowed.
    const float k = (targetSpeed - along) * mass / dT;
    force = {normal.x * k, normal.y * k, normal.z * k};
    return true;
}

// The full body

int RBSmackable::sRigidCount = 0;

Behavior *RBSmackable::Construct(const BehaviorParams &params)
{
    const RBComplexParams *rb = FetchParams<RBComplexParams>(params.fparams);
    if (rb == nullptr)
        return nullptr;
    // The constructor reads its specs through the owner, so a missing owner has to be caught
    // before anything is built.
    if (params.fowner == nullptr)
    {
        bReleasePrintf("RBSmackable: no owner to publish the body in\n");
        return nullptr;
    }
    if (AssignSlot() >= kMaxBodies)
    {
        bReleasePrintf("RBSmackable: all %u slots are taken\n", kMaxBodies);
        return nullptr;
    }
    return new RBSmackable(params, *rb);
}

RBSmackable::RBSmackable(const BehaviorParams &params, const RBComplexParams &rb)
    : RigidBody(params, rb), mSpecs(), mFrame(0)
{
    mSpecs = RigidBodySpecs::Resolve(mIOwner->GetAttributes());
    // Paired with the decrement in the destructor; Smackable::Construct and the manager compare
    // this count with their limits.
    ++sRigidCount;
}

RBSmackable::~RBSmackable()
{
    --sRigidCount;
}

bool RBSmackable::WorldTestDue(float speedSquared, unsigned int frame)
{
    // Slow bodies are tested on frames 0, 4, 8 and so on, medium ones on even frames and fast ones
    // on each frame, since a fast body covers more ground between tests.
    if (speedSquared < kSlowSpeedSquared)
        return (frame & 3u) == 0;
    if (speedSquared < kFastSpeedSquared)
        return (frame & 1u) == 0;
    return true;
}

void RBSmackable::OnTaskSimulate(float dT)
{
    RigidBody::OnTaskSimulate(dT);
    // Advanced after the step, so all world-test decisions within one step see the same frame
    // number.
    ++mFrame;
}

bool RBSmackable::ShouldSleep() const
{
    // A joined body is kept awake, because its partner may still move it.
    if (Dynamics::Articulation::IsJoined(this))
        return false;
    return RigidBody::ShouldSleep();
}

bool RBSmackable::CanCollideWith(const RigidBody &other) const
{
    // Joined bodies may overlap at the joint, so the pair is excluded; each can still collide with
    // others.
    if (Dynamics::Articulation::IsJoined(this, &other))
        return false;
    return RigidBody::CanCollideWith(other);
}

bool RBSmackable::CanCollideWithWorld() const
{
    if (IsAttachedToWorld())
        return false;
    // The thinning applies until the first collision. After that the frame count is ignored and
    // the base class alone decides.
    if (!HasHadCollision())
    {
        const UMath::Vector3 &v = RigidBody::GetLinearVelocity();
        if (!WorldTestDue(Dot(v, v), mFrame))
            return false;
    }
    return RigidBody::CanCollideWithWorld();
}

bool RBSmackable::CanCollideWithGround() const
{
    if (IsAttachedToWorld())
        return false;
    return RigidBody::CanCollideWithGround();
}
