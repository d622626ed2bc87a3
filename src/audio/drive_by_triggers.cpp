/*
 * Looks for sound sources around the players' cars on each update and gives them states. For
 * drive-bys, the prop and roadside searches each fill a record, and StartDriveBy passes it through
 * GetFreeState, which refuses repeats and settles who gets a state when all are busy. For fixed
 * world objects, each listed source is attached or detached by its distance from the nearest
 * player car. Both managers create their states in EnterWorld, and both finish an update with the
 * base class's own.
 */
#include "audio/drive_by_triggers.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/snd_camera.h"
#include "audio/sound_control.h"
#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "events/event_catalogue.h"
#include "main/event.h"
#include "sim/imodel.h"
#include "track/event_manager.h"
#include "track/event_trigger_pack.h"
#include "track/visible_section.h"
#include "world/wtrigger.h"
#include "world/wtrigger_manager.h"

#include <cstdint>

namespace
{
// Render axes (x, y, z) are simulation axes (-y, z, x).
UMath::Vector3 ToSimulation(const bVector3 &v)
{
    // The inverse of ToRender: render (1, 2, 3) becomes (-2, 3, 1) here, and ToRender turns that
    // back into (1, 2, 3).
    return {-v.y, v.z, v.x};
}

bVector3 ToRender(const UMath::Vector4 &v)
{
    return bVector3(v.z, -v.x, v.y);
}

// Null when the trigger spawns no prop or its entry is too short. The offset is compared with the
// size first, so that the subtraction after it cannot go below zero.
const ESpawnSmackable::StaticData *SpawnDataOf(const WTrigger &trigger)
{
    const BRISQ::EventStaticData *entry = nullptr;
    if (!trigger.HasEvent(ESpawnSmackable::kEventID, &entry) || entry == nullptr)
        return nullptr;
    // The entry comes with the world data: its static data must lie inside it.
    if (entry->fDataOffset > entry->fEventSize ||
        entry->fEventSize - entry->fDataOffset < sizeof(ESpawnSmackable::StaticData))
        return nullptr;
    return static_cast<const ESpawnSmackable::StaticData *>(entry->GetData());
}

IModel *ModelOf(unsigned int handle)
{
    // The world data holds the handle as a plain integer, which is widened to pointer size before
    // it is cast to the handle type.
    return IModel::FindInstance(reinterpret_cast<HMODEL__ *>(static_cast<uintptr_t>(handle)));
}

const uint32_t kIsWooshableKey = Attrib::StringHash32("IsWooshable");
const uint32_t kWooshTypeKey = Attrib::StringHash32("WooshType");
} // namespace

// ---- drive-bys ----

void CSTATEMGR_DriveBy::EnterWorld(eSndGameMode mode)
{
    CreateStates(kNumStates, 0x1); // the whoosh
    CSTATEMGR_Base::EnterWorld(mode);
}

CSTATE_Base *CSTATEMGR_DriveBy::GetFreeState(void *pAttachment)
{
    // The untyped pointer is cast unchecked, so callers must pass an stDriveByInfo and nothing
    // else.
    const auto *info = static_cast<const stDriveByInfo *>(pAttachment);
    if (info == nullptr || g_JVXIsPaused())
        return nullptr;
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
    {
        if (!state->IsAttached())
            continue;
        const stDriveByInfo &held = static_cast<CSTATE_DriveBy *>(state)->m_DriveByInfo;
        // Position alone decides here, whatever the type: two reports less than half a metre apart
        // count as one object.
        if (bDistBetween(&held.vLocation, &info->vLocation) < kSameObjectDistance)
            return nullptr;
        // An id of 0 means none, so such reports are matched by position only. The type must match
        // as well, which lets a prop that sounded while standing sound again as a camera-by once
        // it is knocked over.
        if (info->UniqueID != 0 && info->UniqueID == held.UniqueID && info->eDriveByType == held.eDriveByType)
            return nullptr;
    }
    if (CSTATE_Base *free = CSTATEMGR_Base::GetFreeState(pAttachment))
        return free;
    // Types rank by their number: the first-created state of equal or lower rank gives way.
    for (CSTATE_Base *state = m_pHeadStateObj; state != nullptr; state = state->m_pNextState)
        if (static_cast<CSTATE_DriveBy *>(state)->m_DriveByInfo.eDriveByType <= info->eDriveByType)
        {
            // Detached here so that the caller can attach the new drive-by at once. If every state
            // holds a higher type than the request, none gives way and the result is null.
            state->Detach();
            return state;
        }
    return nullptr;
}

void CSTATEMGR_DriveBy::StartDriveBy(const stDriveByInfo &info)
{
    // GetFreeState and Attach take a non-const pointer, hence the copy. It is a local, so its
    // address is good only until this function returns.
    stDriveByInfo record = info;
    if (CSTATE_Base *state = GetFreeState(&record))
        state->Attach(&record);
}

void CSTATEMGR_DriveBy::UpdateParams(float dt)
{
    if (bIsInitialized)
    {
        // Props are searched for all players before any roadside trigger, so they get the first
        // pick of the free states.
        for (int player = 0; player < SndCamera::CountedPlayers(); ++player)
            UpdateSmackables(player);
        for (int player = 0; player < SndCamera::CountedPlayers(); ++player)
            UpdateRoadside(player);
    }
    // Runs 4, 3, 2, 1, 0 and then starts again at 4, so ShouldPerformWooshCheck holds on one
    // update in five.
    if (--WooshCheckFrameCntr < 0)
        WooshCheckFrameCntr = kFrameCycle;
    CSTATEMGR_Base::UpdateParams(dt);
}

void CSTATEMGR_DriveBy::UpdateSmackables(int player)
{
    if (SndCamera::m_WorldCarVel[player] < kPropSearchSpeed || !WTriggerManager::Exists())
        return;
    WTriggerList found;
    WTriggerManager::Get().GetIntersectingTriggers(ToSimulation(SndCamera::m_v3WorldCarPos[player]), kPropSearchRadius,
                                                   &found);
    // Triggers beyond the first 128 are ignored for this update.
    const unsigned int count = found.size() < kMaxPropTriggers ? found.size() : kMaxPropTriggers;
    for (unsigned int i = 0; i < count; ++i)
    {
        const ESpawnSmackable::StaticData *data = found[i] != nullptr ? SpawnDataOf(*found[i]) : nullptr;
        IModel *model = data != nullptr ? ModelOf(data->fScenery) : nullptr;
        if (model != nullptr && !model->IsHidden())
            TestSmackableForWoosh(model, player);
    }
}

void CSTATEMGR_DriveBy::TestSmackableForWoosh(IModel *model, int player)
{
    // The method is public, so it repeats checks that UpdateSmackables has already made; the
    // player number indexes the camera arrays below.
    if (IsSoundEnabled == 0 || model == nullptr || model->IsHidden() || player < 0 || player >= SndCamera::kMaxPlayers)
        return;
    const Attrib::Instance &attributes = model->GetAttributes();
    // The class is checked before the woosh keys are read, as they are looked up on smackable
    // props only.
    if (!attributes.IsValid() || attributes.GetClass() != Attrib::Gen::smackable::ClassKey())
        return;
    if (!attributes.Get(kIsWooshableKey).Get<bool>(0))
        return;
    JVXCar *car = SndCamera::m_PLayerCars[player];
    const JVX_CarState *physics = car != nullptr ? car->GetPhysCar() : nullptr;
    if (physics == nullptr)
        return;

    UMath::Matrix4 transform;
    model->GetTransform(transform);
    const bVector3 at = ToRender(transform.v3);
    stDriveByInfo info;
    // This is the vertical part of the prop's up axis: 1 when upright, and 0.8 at a tilt of about
    // 37 degrees. Beyond that tilt the prop counts as knocked over.
    if (transform.v1.y > kUprightUp)
    {
        // Height is left out, so only ground distance counts: a prop 7 m and 9 m away along the
        // two axes is 11.4 m off and passes the 12 m limit.
        const bVector3 offset(at.x - SndCamera::m_WorldCarPos[player].x, at.y - SndCamera::m_WorldCarPos[player].y,
                              0.0f);
        if (Sound::ExactLength(SndCamera::m_v3WorldCarVel[player]) < kUprightMinSpeed ||
            Sound::ExactLength(offset) > kUprightRadius)
            return;
        // The number read from the prop is also its rank when GetFreeState has to take over a busy
        // state.
        info.eDriveByType = static_cast<eDRIVE_BY_TYPE>(attributes.Get(kWooshTypeKey).Get<uint32_t>(0));
    }
    else
    {
        bVector3 camera;
        bScaleAdd(&camera, &SndCamera::m_CurCamPos[player], &SndCamera::m_CurCamDir[player], CAMERA_WOOSH_OFFSET);
        // The prop's transform is in simulation axes, so the camera point is converted before the
        // two are subtracted.
        const UMath::Vector3 point = ToSimulation(camera);
        const bVector3 apart(transform.v3.x - point.x, transform.v3.y - point.y, transform.v3.z - point.z);
        if (Sound::ExactLength(apart) > kCameraByRadius)
            return;
        info.eDriveByType = DRIVE_BY_CAMERA_BY;
    }
    info.pJVXCar = car;
    info.ClosingVelocity = Sound::ExactLength(physics->mVel0);
    info.vLocation = at;
    // Lets GetFreeState recognise the same prop on later updates while its drive-by still plays.
    info.UniqueID = model->GetWorldID();
    StartDriveBy(info);
}

void CSTATEMGR_DriveBy::UpdateRoadside(int player)
{
    if (SndCamera::m_WorldCarVel[player] < kRoadsideSpeed || SndCamera::m_PLayerCars[player] == nullptr)
        return;
    bVector3 ahead;
    // The distance looked ahead grows with speed: 0.15 s at 40 m/s is 6 m.
    bScaleAdd(&ahead, &SndCamera::m_v3WorldCarPos[player], &SndCamera::m_v3WorldCarVel[player], kRoadsideLookAhead);
    const bVector2 ground(ahead.x, ahead.y);
    const DrivableScenerySection *section = TheVisibleSectionManager.FindDrivableSection(&ground);
    if (section == nullptr)
        return;
    emEvent **events = emTriggerEventsInSection(&ahead, section->SectionNumber);
    // The event list may be null, and it ends at its first null entry.
    for (int i = 0; events != nullptr && events[i] != nullptr; ++i)
    {
        const EventTrigger *trigger = events[i]->pEventTrigger;
        if (events[i]->ID != kRoadsideEventID || trigger == nullptr)
            continue;
        stDriveByInfo info;
        // Lamp posts, pillars, traffic lights, signs and the rest share one woosh.
        info.eDriveByType = trigger->NameHash == kTreeNameHash ? DRIVE_BY_TREE : DRIVE_BY_LAMPPOST;
        info.pJVXCar = SndCamera::m_PLayerCars[player];
        info.ClosingVelocity = SndCamera::m_WorldCarVel[player];
        info.vLocation = bVector3(trigger->PositionX, trigger->PositionY, trigger->PositionZ);
        // These triggers are reported without an id, so a repeat is caught by its position alone.
        info.UniqueID = 0;
        StartDriveBy(info);
    }
}

// ---- world objects ----

CSTATEMGR_Enviro::CSTATEMGR_Enviro()
{
    ClearWorldObjects();
    RegisterWorldObjects();
}

CSTATEMGR_Enviro::~CSTATEMGR_Enviro()
{
    ClearWorldObjects();
}

void CSTATEMGR_Enviro::RegisterWorldObjects()
{
    AddWorldObject(4734.0f, 933.0f, 17.0f, WORLDOBJECT_FOUNTAIN);
    AddWorldObject(3415.0f, 1024.0f, 76.0f, WORLDOBJECT_FOUNTAIN);
    AddWorldObject(3550.0f, 1359.0f, 92.0f, WORLDOBJECT_FOUNTAIN);
    AddWorldObject(3582.0f, 1079.0f, 85.0f, WORLDOBJECT_FOUNTAIN);
}

void CSTATEMGR_Enviro::ClearWorldObjects()
{
    // The manager owns these objects. The list is emptied right after the deletes, so no dangling
    // pointer is left for a later clear.
    for (WorldObject *object : m_WorldObjects)
        delete object;
    m_WorldObjects.clear();
}

WorldObject *CSTATEMGR_Enviro::AddWorldObject(float x, float y, float z, WORLDOBJECT_TYPES type)
{
    // The limit is both the vector's capacity and the number of ISndAttachable objects that may be
    // listed, so it is checked before one is constructed.
    if (m_WorldObjects.size() >= kMaxObjects)
        return nullptr;
    WorldObject *object = new ("SND: WorldObject") WorldObject(x, y, z, type);
    if (object != nullptr)
        m_WorldObjects.push_back(object);
    return object;
}

void CSTATEMGR_Enviro::EnterWorld(eSndGameMode mode)
{
    CreateStates(kNumStates, 0x1); // the world object's sound
    CSTATEMGR_Base::EnterWorld(mode);
}

void CSTATEMGR_Enviro::UpdateParams(float dt)
{
    if (bIsInitialized && SndCamera::NumPlayers > 0)
    {
        // Walks every listed source, not just the objects this manager made.
        for (ISndAttachable *source : ISndAttachable::GetList())
        {
            const bVector3 *position = source->GetPosition();
            const bool near = IsCarInRadius(GetClosestPlayerCar(position), position, kAttachRadius);
            // A state is looked up by the source's address. Attach below must get the same
            // ISndAttachable pointer, because a pointer to another base could have a different
            // address.
            CSTATE_Base *state = GetStateObj(static_cast<void *>(source));
            if (state != nullptr && !near)
                state->Detach();
            else if (state == nullptr && near)
            {
                // With no state to be had, the source stays silent and is tried again on the next
                // update while a car is near.
                if (CSTATE_Base *free = GetFreeState(source))
                    free->Attach(source);
            }
        }
    }
    CSTATEMGR_Base::UpdateParams(dt);
}
