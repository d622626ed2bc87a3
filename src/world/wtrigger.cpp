/*
 * Builds, moves and fires an oriented box that sets off an event list. The box is kept as two axes
 * with full sizes in their w parts, plus a centre and bounding radius; the third axis is rebuilt
 * on demand. UpdateBox and UpdatePos save the old centre before changing it, so that the grid can
 * re-file the trigger. Firing passes its context through the global gEventDynamicData.
 */
#include "world/wtrigger.h"

#include "base/bptr32.h"
#include "base/fastmem.h"
#include "events/event_dynamic_data.h"
#include "main/event.h"
#include "main/event_queue.h"
#include "world/wgrid.h"
#include "world/wtrigger_manager.h"

#include <cmath>
#include <new>

WTrigger::WTrigger(const UMath::Matrix4 &matrix, const UMath::Vector3 &halfDims, BRISQ::EventList *events,
                   unsigned int flags)
{
    SetBox(matrix, halfDims);
    SetFlags(flags);
    fEvents = events;
}

WTrigger::~WTrigger()
{
    // Unless flagged unmanaged, the trigger owns its list and frees it as raw memory, so the list
    // must come from the global operator new.
    if ((Flags() & kTriggerFlag_UnManaged) == 0 && fEvents != nullptr)
        ::operator delete(fEvents);
    fEvents = nullptr;
    if (WTriggerManager::Exists())
        WTriggerManager::Get().DeleteRefs(this);
}

void *WTrigger::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "WTrigger");
}

void WTrigger::operator delete(void *trigger, std::size_t size)
{
    gFastMem.Free(trigger, static_cast<unsigned>(size), "WTrigger");
}

uint32_t WTrigger::GridID() const
{
    bPtr32<const WTrigger> id;
    id = this;
    return id.Raw();
}

void WTrigger::SetBox(const UMath::Matrix4 &matrix, const UMath::Vector3 &halfDims)
{
    fMatRow0Width = {matrix.v0.x, matrix.v0.y, matrix.v0.z, 2.0f * halfDims.x};
    fMatRow2Length = {matrix.v2.x, matrix.v2.y, matrix.v2.z, 2.0f * halfDims.z};
    // Half sizes 2, 1 and 3 give width 4, height 2, length 6 and radius sqrt(14), about 3.74,
    // which reaches the corners.
    float radius = std::sqrt(halfDims.x * halfDims.x + halfDims.y * halfDims.y + halfDims.z * halfDims.z);
    fPosRadius = {matrix.v3.x, matrix.v3.y, matrix.v3.z, radius};
    fHeight = 2.0f * halfDims.y;
    SetShape(kTriggerShape_Box);
    SetType(kTriggerType_Undefined);
    fIterStamp = 0;
    fFingerprint = 0;
}

void WTrigger::FireEvents(HSIMABLE__ *hSimable)
{
    if (fEvents != nullptr)
    {
        gEventDynamicData = EventDynamicData{};
        gEventDynamicData.fPosition = {fPosRadius.x, fPosRadius.y, fPosRadius.z, 1.0f};
        gEventDynamicData.fTrigger = this;
        gEventDynamicData.fTriggerStimulus =
            WTriggerManager::Exists() ? WTriggerManager::Get().GetCurrentStimulus() : 0;
        gEventDynamicData.fhSimable = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(hSimable));
        EventManager::FireEventList(fEvents, false);
    }
    // Runs after the events and even without a list, so a one-shot trigger with no events is spent
    // too.
    if (Flags() & kTriggerFlag_OneShot)
        Disable();
}

bool WTrigger::HasEvent(unsigned int eventId, const BRISQ::EventStaticData **found) const
{
    if (fEvents == nullptr)
        return false;
    return EventManager::ListHasEvent(fEvents, eventId, found);
}

bool WTrigger::TestDirection(const UMath::Vector3 &v) const
{
    return fMatRow2Length.x * v.x + fMatRow2Length.y * v.y + fMatRow2Length.z * v.z >= 0.0f;
}

void WTrigger::UpdateBox(const UMath::Matrix4 &matrix, const UMath::Vector3 &halfDims)
{
    UMath::Vector4 old = fPosRadius;
    unsigned int flags = Flags();
    BRISQ::EventList *events = fEvents;
    // Flags and events are put back afterwards; type, stamp and fingerprint stay reset.
    SetBox(matrix, halfDims);
    // For a unit axis the limit is a tilt of about 2.6 degrees: 2 degrees gives 0.9994 and counts
    // as upright, 3 gives 0.9986 and sets the flag.
    if (matrix.v1.y >= 0.999f)
        flags &= ~kTriggerFlag_NonUpYVec;
    else
        flags |= kTriggerFlag_NonUpYVec;
    SetFlags(flags);
    fEvents = events;
    WGridManagedDynamicElem::AddElem(&old, &fPosRadius, WGrid_kTrigger, GridID());
}

bool WTrigger::UpdatePos(const UMath::Vector3 &position, unsigned int id)
{
    UMath::Vector4 old = fPosRadius;
    fPosRadius.x = position.x;
    fPosRadius.y = position.y;
    fPosRadius.z = position.z;
    WGridManagedDynamicElem::AddElem(&old, &fPosRadius, WGrid_kTrigger, id);
    return true;
}

void WTrigger::MakeMatrix(UMath::Matrix4 &matrix) const
{
    const UMath::Vector4 &x = fMatRow0Width;
    const UMath::Vector4 &z = fMatRow2Length;
    matrix.v0 = {x.x, x.y, x.z, 0.0f};
    // The cross product of the length and width axes restores the up axis: z = (0, 0, 1) and x =
    // (1, 0, 0) give (0, 1, 0).
    if (Flags() & kTriggerFlag_NonUpYVec)
        matrix.v1 = {z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x, 0.0f};
    else
        matrix.v1 = {0.0f, 1.0f, 0.0f, 0.0f};
    matrix.v2 = {z.x, z.y, z.z, 0.0f};
    matrix.v3 = {fPosRadius.x, fPosRadius.y, fPosRadius.z, 1.0f};
}
