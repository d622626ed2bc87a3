/*
 * Puts a trigger box in the world around a prop and builds the one event it fires. The event block
 * is a single raw allocation that holds the list header, one entry and, from byte 32, the static
 * data SetEventData rewrites in place. The WTrigger points into that block and the grid points
 * into the WTrigger, so construction goes block, trigger, grid, and the destructor undoes the
 * links before it frees what they lead to.
 */
#include "physics/smackable_trigger.h"

#include "base/fastmem.h"
#include "events/event_catalogue.h"
#include "main/event.h"
#include "physics/rigid_body.h"
#include "world/wgrid.h"
#include "world/wtrigger.h"

#include <cstddef>
#include <cstring>

// The event block's static data, as the event reads it in place.
struct SmackableTrigger::SpawnData : ESpawnSmackable::StaticData
{
};
static_assert(sizeof(ESpawnSmackable::StaticData) == 40, "ESpawnSmackable static data is 40 bytes");
static_assert(SmackableTrigger::kEventDataOffset + sizeof(ESpawnSmackable::StaticData) ==
                  SmackableTrigger::kEventBlockBytes,
              "the smackable trigger's event block is 72 bytes");
static_assert(sizeof(BRISQ::EventList) + sizeof(BRISQ::EventStaticData) == SmackableTrigger::kEventDataOffset,
              "the static data follows the list header and its one entry");

namespace
{
static_assert(ESpawnSmackable::kEventID == 0xEB626F77u, "the spawn event's id");
constexpr unsigned int kSpawnSmackableID = ESpawnSmackable::kEventID;
// With 40 bytes of static data the entry itself takes 16, which leaves 72 - 56 = 16 bytes for the
// list header in front.
constexpr unsigned int kSpawnEntrySize = 56; // the entry plus its static data
} // namespace

void *SmackableTrigger::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SmackableTrigger");
}

void SmackableTrigger::operator delete(void *trigger, std::size_t size)
{
    gFastMem.Free(trigger, static_cast<unsigned>(size), "SmackableTrigger");
}

SmackableTrigger::SmackableTrigger(HMODEL__ *model, bool virgin, const UMath::Matrix4 &matrix,
                                   const UMath::Vector3 &halfDims, unsigned int flags)
    : mTrigger(nullptr), mEventBlock(static_cast<unsigned char *>(gFastMem.Alloc(kEventBlockBytes, "SmackTrigger"))),
      mModel(model)
{
    BRISQ::EventList list = {1, {}};
    BRISQ::EventStaticData entry = {kSpawnSmackableID, kSpawnEntrySize, 16, 0};
    std::memcpy(mEventBlock, &list, sizeof(list));
    std::memcpy(mEventBlock + sizeof(list), &entry, sizeof(entry));
    Data()->fEventID = kSpawnSmackableID;

    mTrigger = new WTrigger(matrix, halfDims, reinterpret_cast<BRISQ::EventList *>(mEventBlock), flags | kFlags);
    WGridManagedDynamicElem::AddElem(nullptr, &mTrigger->fPosRadius, WGrid_kTrigger, mTrigger->GridID());
    // A virgin prop keeps the box the WTrigger constructor made; any other has it set again from
    // the same matrix.
    if (!virgin)
        mTrigger->UpdateBox(matrix, halfDims);
    SetEventData(matrix, virgin);
    mTrigger->Enable();
}

SmackableTrigger::~SmackableTrigger()
{
    // Cleared first, so that nothing reached through the trigger can follow the pointer into the
    // freed block.
    mTrigger->fEvents = nullptr;
    gFastMem.Free(mEventBlock, kEventBlockBytes, "SmackTrigger");
    mEventBlock = nullptr;
    // The grid holds the address of a member of the trigger, so the element comes out before the
    // delete.
    WGridManagedDynamicElem::AddElem(&mTrigger->fPosRadius, nullptr, WGrid_kTrigger, mTrigger->GridID());
    delete mTrigger;
}

SmackableTrigger::SpawnData *SmackableTrigger::Data() const
{
    return reinterpret_cast<SpawnData *>(mEventBlock + kEventDataOffset);
}

void SmackableTrigger::SetEventData(const UMath::Matrix4 &matrix, bool virgin)
{
    SpawnData *data = Data();
    data->fScenery = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mModel));
    data->fVirginSpawn = virgin ? 1u : 0u;
    UMath::Vector4 q;
    VU0_m4toquat(matrix, q);
    data->fOrientation = q;
    data->fPosition = {matrix.v3.x, matrix.v3.y, matrix.v3.z};
}

void SmackableTrigger::Move(const UMath::Matrix4 &matrix, const UMath::Vector3 &halfDims, bool virgin)
{
    // Box and event data describe one placement and must change together, or the prop would spawn
    // away from its box.
    mTrigger->UpdateBox(matrix, halfDims);
    SetEventData(matrix, virgin);
}

void SmackableTrigger::Fire()
{
    mTrigger->FireEvents(nullptr);
}

void SmackableTrigger::Enable()
{
    mTrigger->Enable();
}

void SmackableTrigger::Disable()
{
    mTrigger->Disable();
}

bool SmackableTrigger::IsEnabled() const
{
    return mTrigger->IsEnabled();
}

void SmackableTrigger::GetObjectMatrix(UMath::Matrix4 &matrix) const
{
    const SpawnData *data = Data();
    // The position is written after the conversion, so row 3 does not depend on what the
    // conversion leaves there.
    RigidBody::QuaternionToMatrix(data->fOrientation, matrix);
    matrix.v3 = {data->fPosition.x, data->fPosition.y, data->fPosition.z, 1.0f};
}
