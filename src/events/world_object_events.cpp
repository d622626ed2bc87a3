// The work of the world-object, sequencer, effect and fragment events (explosions: body_events.cpp;
// props: prop_events.cpp).
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/instance.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "events/body_events.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "main/event_sequencer.h"
#include "physics/collision_bounds.h"
#include "physics/irigidbody.h"
#include "physics/iscenery_model.h"
#include "physics/ivehicle.h"
#include "physics/smackable.h"
#include "physics/vehicle_class.h"
#include "physics/world_conn_body.h"
#include "sim/iattachable.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_attachments.h"
#include "sim/sim_effect.h"
#include "sim/sim_service.h"
#include "track/track_path.h"
#include "track/world_service.h"
#include "vehicle/idamageable.h"

#include <algorithm>
#include <cstdint>

namespace
{
IModel *FindModel(unsigned int handle)
{
    return IModel::FindInstance(reinterpret_cast<HMODEL__ *>(static_cast<uintptr_t>(handle)));
}

ISimable *FindSimable(unsigned int handle)
{
    return ISimable::FindInstance(reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(handle)));
}

EventSequencer::IEngine *FindEngine(unsigned int handle)
{
    return EventSequencer::IEngine::FindInstance(
        reinterpret_cast<EventSequencer::HENGINE__ *>(static_cast<uintptr_t>(handle)));
}

unsigned int HandleOf(const EventSequencer::IEngine *engine)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(engine->GetInstanceHandle()));
}

// "this" names the sequencer system that fired the list.
unsigned int SystemNameOf(UCrc32 name, unsigned int firingSystem)
{
    static const UCrc32 kThis("this");
    return name == kThis ? firingSystem : name.GetValue();
}

// The queue mode a stimulus record names; no name allows queueing. A key of no mode is a data
// error: reported, and the stimulus still goes with QUEUE_ALLOW.
EventSequencer::QueueMode QueueModeOf(UCrc32 key)
{
    struct Mode
    {
        const char *name;
        EventSequencer::QueueMode mode;
    };
    static const Mode kModes[] = {
        {"QUEUE_DISABLE", EventSequencer::QUEUE_DISABLE}, {"QUEUE_SHALLOW", EventSequencer::QUEUE_SHALLOW},
        {"QUEUE_ALLOW", EventSequencer::QUEUE_ALLOW},     {"QUEUE_FLUSH", EventSequencer::QUEUE_FLUSH},
        {"QUEUE_ABORT", EventSequencer::QUEUE_ABORT},
    };
    if (key.GetValue() == 0)
        return EventSequencer::QUEUE_ALLOW;
    for (const Mode &m : kModes)
        if (key == UCrc32(m.name))
            return m.mode;
    bReleasePrintf("EProcessStimulus: data error: unknown queue mode key 0x%08x, QUEUE_ALLOW used\n", key.GetValue());
    return EventSequencer::QUEUE_ALLOW;
}

UMath::Vector3 PositionOf(const UMath::Matrix4 &m)
{
    return {m.v3.x, m.v3.y, m.v3.z};
}

UMath::Vector3 Scaled(const UMath::Vector3 &v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}
} // namespace

void EHideObject::ActAtDrain()
{
    if (IModel *model = FindModel(fhModel))
        model->HideModel();
}

void EKillObject::ActAtDrain()
{
    if (ISimable *simable = FindSimable(fhSimable))
        simable->Kill();
}

// A sleeping prop wakes through its trigger; a parked car is put back into the simulation.
void EWakeObject::ActAtDrain()
{
    IModel *model = FindModel(fhModel);
    if (model == nullptr)
        return;
    ISceneryModel *scenery = nullptr;
    if (model->QueryInterface(&scenery))
    {
        scenery->WakeUp();
        return;
    }
    ISimable *simable = model->GetSimable();
    IVehicle *vehicle = nullptr;
    if (simable != nullptr && simable->QueryInterface(&vehicle))
        vehicle->Activate();
}

void EShockObject::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    IDamageable *damage = nullptr;
    if (simable != nullptr && simable->QueryInterface(&damage))
        damage->SetInShock(fAmount);
}

void EStopObjectEffect::ActAtDrain()
{
    if (fID.GetValue() == 0)
        return;
    if (IModel *model = FindModel(fhModel))
        model->StopEffect(fID);
}

void EStopObjectEffects::ActAtDrain()
{
    if (IModel *model = FindModel(fhModel))
        model->StopEffects();
}

// A named system takes the stimulus alone; without a name (or "this" outside a sequencer) every
// system of the engine is offered it.
void EProcessStimulus::ActAtDrain()
{
    EventSequencer::IEngine *engine = FindEngine(fEventSeqEngine);
    if (engine == nullptr)
        return;
    const unsigned int name = SystemNameOf(fSystemName, fEventSeqSystem);
    const EventSequencer::QueueMode mode = QueueModeOf(fQueueMode);
    if (name == 0)
    {
        engine->ProcessStimulus(fStimulus.GetValue(), Sim::GetTime(), nullptr, mode);
        return;
    }
    if (EventSequencer::System *system = engine->FindSystem(name))
        system->ProcessStimulus(fStimulus.GetValue(), Sim::GetTime(), nullptr, mode);
}

// One stimulus event per sequenced model strictly inside the radius; they run later in this drain.
void EProcessAreaStimulus::ActAtDrain()
{
    const float radiusSquared = fRadius * fRadius;
    const UMath::Vector3 centre = {fPosition.x, fPosition.y, fPosition.z};
    for (IModel *model : IModel::GetList())
    {
        EventSequencer::IEngine *engine = model->GetEventSequencer();
        if (engine == nullptr)
            continue;
        UMath::Matrix4 transform;
        model->GetTransform(transform);
        if (VU0_v3distancesquare(PositionOf(transform), centre) < radiusSquared)
            new EProcessStimulus(fSystemName, fStimulus, fQueueMode, HandleOf(engine), 0);
    }
}

void EResetSequencer::ActAtDrain()
{
    if (EventSequencer::IEngine *engine = FindEngine(fEventSeqEngine))
        engine->Reset(Sim::GetTime());
}

// Unlike the stimulus, a reset without a system name resets nothing.
void EResetSystem::ActAtDrain()
{
    EventSequencer::IEngine *engine = FindEngine(fEventSeqEngine);
    const unsigned int name = SystemNameOf(fSystemName, fEventSeqSystem);
    if (engine == nullptr || name == 0)
        return;
    if (EventSequencer::System *system = engine->FindSystem(name))
        system->Reset(Sim::GetTime(), system->GetActionRate(), nullptr);
}

void EResetProps::ActAtDrain()
{
    World_RestoreProps();
}

// The zones lie in the world's 2-D axes: the simulation's (x, z) is the world's (z, -x).
void EDynamicRegion::ActAtDrain()
{
    const bVector2 point(fPosition.z, -fPosition.x);
    const short visit = fOn != 0 ? 1 : 0;
    for (TrackPathZone *zone = TheTrackPathManager.FindZone(&point, TRACK_PATH_ZONE_DYNAMIC, nullptr); zone != nullptr;
         zone = TheTrackPathManager.FindZone(&point, TRACK_PATH_ZONE_DYNAMIC, zone))
        zone->VisitInfo = visit;
}

// Every tractor pulling the object that lost its load is told to stop where it is.
void ELoadLost::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    Sim::Attachments *attachments = simable != nullptr ? simable->GetAttachments() : nullptr;
    if (attachments == nullptr)
        return;
    for (unsigned int i = 0; i < attachments->Count(); ++i)
    {
        IVehicle *vehicle = nullptr;
        IAttachable *attached = attachments->At(i);
        if (attached == nullptr || !attached->QueryInterface(&vehicle) ||
            vehicle->GetVehicleClass() != VehicleClass::TRACTOR || vehicle->GetSimable() == nullptr)
            continue;
        MSetTrafficSpeed stop(0.0f, 0.0f, 1);
        stop.SetID(vehicle->GetSimable()->GetWorldID());
        stop.Post(UCrc32("AIAction"));
    }
}

void EPlayObjectEffect::ActAtDrain()
{
    if (fEffect == nullptr)
        return;
    const Attrib::Collection *effect = Attrib::FindCollection(stringhash32("effects"), Attrib::StringToKey(fEffect));
    IModel *model = FindModel(fhModel);
    if (effect == nullptr || model == nullptr || (fAllowHiddenSpawn == 0 && model->IsHidden()))
        return;
    const float intensity = std::clamp(fIntensity, 0.0f, 1.0f);
    UMath::Matrix4 transform;
    model->GetTransform(transform);

    // Without a point the effect plays at the model and points up the world, whatever its tilt.
    UMath::Vector3 position = PositionOf(transform);
    UMath::Vector3 direction = {0.0f, intensity, 0.0f};
    if (fPosition.GetValue() != 0)
    {
        const CollisionGeometry::Bounds *point = BodyEvents::FindNamedBound(*model, fPosition);
        if (point == nullptr)
            return;
        VU0_MATRIX4_vect3mult(BodyEvents::BoundPivot(*point), transform, position);
        UMath::Matrix4 local;
        BodyEvents::BoundMatrix(*point, local);
        VU0_MATRIX3x4_vect3mult({local.v1.x, local.v1.y, local.v1.z}, transform, direction);
        direction = Scaled(direction, intensity);
    }

    if (fID.GetValue() == 0)
    {
        Sim::Effect::Fire(effect, position, direction, model->GetWorldID(), model->GetAttributes().GetConstCollection(),
                          nullptr, 0);
        return;
    }
    // A tracking effect is held in the model's own frame and follows it.
    if (fTracking != 0)
    {
        UMath::Matrix4 inverse = transform;
        OrthoInverse(inverse);
        const UMath::Vector3 worldPosition = position, worldDirection = direction;
        VU0_MATRIX4_vect3mult(worldPosition, inverse, position);
        VU0_MATRIX3x4_vect3mult(worldDirection, inverse, direction);
    }
    model->PlayEffect(fID, effect, position, direction, fTracking != 0);
}

// A named part of the model breaks off as its own child model: a smackable with physics, or a
// world body placed once without. A player's car never keeps a fragment jointed to it.
void ESpawnFragment::ActAtDrain()
{
    IModel *parent = FindModel(fhModel);
    if (parent == nullptr || (fAllowHiddenSpawn == 0 && !parent->IsPartVisible(fPartName)) ||
        (fAllowDupes == 0 && parent->GetChildModel(fPartName) != nullptr))
        return;
    IModel *child = parent->SpawnModel(fPartName, fCollisionName, fAttributeName);
    if (child == nullptr)
        return;
    const CollisionGeometry::Bounds *bound = child->GetCollisionGeometry();
    if (bound == nullptr)
    {
        child->ReleaseModel();
        return;
    }
    UMath::Matrix4 local, parentTransform, world;
    BodyEvents::BoundMatrix(*bound, local);
    parent->GetTransform(parentTransform);
    BodyEvents::Multiply(local, parentTransform, world);

    ISimable *fragment = nullptr;
    if (fNoPhysics == 0)
    {
        const SmackableParams params(world, false, child, fSimplePhysics != 0);
        fragment = ISimable::CreateInstance(UCrc32("Smackable"), params);
        if (fragment == nullptr)
        {
            child->ReleaseModel();
            return;
        }
    }
    else
    {
        WorldConn::Pkt_Body_Send place(world, child->GetWorldID());
        Sim::SendService(UCrc32("WORLD"), &place);
    }
    if (fHidePart != 0)
        parent->HidePart(fPartName);
    if (fHideParent != 0)
        parent->HideModel();
    if (fragment == nullptr)
        return;

    if (fInheritVelocity > 0.0f)
        if (IRigidBody *body = fragment->GetRigidBody())
        {
            body->SetLinearVelocity(Scaled({fVelocity.x, fVelocity.y, fVelocity.z}, fInheritVelocity));
            body->SetAngularVelocity(
                Scaled({fAngularVelocity.x, fAngularVelocity.y, fAngularVelocity.z}, fInheritVelocity));
        }
    ISimable *owner = parent->GetSimable();
    CollisionGeometry::IBoundable *ownerBounds = nullptr, *fragmentBounds = nullptr;
    if (owner != nullptr && !owner->IsPlayer() && fJointName.GetValue() != 0 &&
        fragment->QueryInterface(&fragmentBounds) && owner->QueryInterface(&ownerBounds))
        CollisionGeometry::CreateJoint(ownerBounds, fJointName, fragmentBounds, fJointName, nullptr, nullptr,
                                       Dynamics::Articulation::JF_IMMOBILE_FEMALE);
}
