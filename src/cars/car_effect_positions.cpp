/*
 * Places a car's effects in car space: nodes taken from one shared slot pool are hung on the
 * per-position lists of the render info. InitCarEffects has to make the pool first;
 * InitCarEmitterPositions then fills the lists once, either from the four wheel points or from
 * position markers in the part models. The look-ups walk a list to node n and prefer the marker's
 * matrix over the stored point. RefreshCarEffectPositions has to run after the models move,
 * because nodes keep pointers to markers inside them.
 */
#include "cars/car_effect_positions.h"

#include "base/bmath.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "cars/car_render_info.h"
#include "render/defrag_fixer.h"
#include "render/models.h"
#include "render/solids.h"

SlotPool *CarEmitterPositionSlotPool = nullptr;
eModel StandardCubeModel;
eModel StandardDebugModel;

namespace
{
// Stands in marker_count for "take the wheels instead", so a real marker count must stay below
// 255.
constexpr uint8_t kComputed = 255;

constexpr CarFXPosInfo kComputedPosition = {{0, 0, 0, 0}, kComputed};
constexpr CarFXPosInfo kNoMarkers = {{0, 0, 0, 0}, 0};
// "EXHAUST", "LEFT_EXHAUST", "RIGHT_EXHAUST"
constexpr CarFXPosInfo kExhaust = {{0xA5B28001, 0xBCF8A18B, 0xBD7CF15E, 0}, 3};

const CarFXPosInfo &FXMarkerNameHashMappings(CarEffectPosition position)
{
    if (position == CARFXPOS_EXHAUST)
        return kExhaust;
    // The enum order matters here: values up to CARFXPOS_ENGINE (9) are computed, CARFXPOS_NONE
    // included, and those from 11 on have no markers and stay empty.
    return position <= CARFXPOS_ENGINE ? kComputedPosition : kNoMarkers;
}

// Returns the address of the null link at the end. For an empty list that is the head itself, so
// appending needs no special case.
CarEmitterPosition **ListTail(CarEmitterPosition **list)
{
    while (*list != nullptr)
        list = &(*list)->Next;
    return list;
}

// Returns false and leaves the list untouched when there is no pool or no free slot. A null marker
// records a computed position.
bool AppendPosition(CarEmitterPosition **list, float x, float y, float z, ePositionMarker *marker)
{
    if (CarEmitterPositionSlotPool == nullptr)
        return false;
    auto *node = static_cast<CarEmitterPosition *>(bOMalloc(CarEmitterPositionSlotPool));
    if (node == nullptr)
        return false;
    *node = CarEmitterPosition{nullptr, x, y, z, marker};
    *ListTail(list) = node;
    return true;
}

bVector4 Mid(const bVector4 &a, const bVector4 &b)
{
    return bVector4((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 0.0f);
}

bVector4 ComputedPoint(CarEffectPosition p, const bVector4 *t)
{
    switch (p)
    {
        case CARFXPOS_FRONT_TIRES:
            return Mid(t[0], t[1]);
        case CARFXPOS_REAR_TIRES:
            return Mid(t[2], t[3]);
        case CARFXPOS_LEFT_TIRES:
            return Mid(t[0], t[3]);
        case CARFXPOS_RIGHT_TIRES:
            return Mid(t[1], t[2]);
        case CARFXPOS_TIRE_FL:
        case CARFXPOS_TIRE_FR:
        case CARFXPOS_TIRE_RR:
        case CARFXPOS_TIRE_RL:
            // The four wheel values follow the order of the array: CARFXPOS_TIRE_RR is 7, so 7 - 5
            // picks t[2], the rear right wheel.
            return t[p - CARFXPOS_TIRE_FL];
        case CARFXPOS_ENGINE:
        {
            // The middle of the front axle, raised by a fifth of the front track.
            bVector4 engine = Mid(t[0], t[1]);
            // With the front wheels at y = 0.8 and y = -0.8 the track is 1.6 and the point rises
            // by 0.32.
            engine.z += 0.2f * (t[0].y - t[1].y);
            return engine;
        }
        default:
            return bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    }
}
} // namespace

void InitCarEffects()
{
    // A second call keeps the existing pool, since live nodes may still lie in it.
    if (CarEmitterPositionSlotPool == nullptr)
        CarEmitterPositionSlotPool = bNewSlotPool(sizeof(CarEmitterPosition), kCarEmitterPositionSlots,
                                                  "CarEmitterPositionSlotPool", GetVirtualMemoryAllocParams());
    bIdentity(&CarScaleMatrix);
}

void CloseCarEffects()
{
    if (CarEmitterPositionSlotPool != nullptr)
        bDeleteSlotPool(CarEmitterPositionSlotPool);
    CarEmitterPositionSlotPool = nullptr;
}

eModel *GetStandardDebugModel()
{
    return &StandardDebugModel;
}

bool GetNumCarEffectMarkerHashes(CarEffectPosition position, int &count)
{
    count = 0;
    const CarFXPosInfo &info = FXMarkerNameHashMappings(position);
    if (info.marker_count == kComputed)
        return false;
    count = info.marker_count;
    return true;
}

const CarFXPosInfo &GetCarEffectMarkerHashes(CarEffectPosition position)
{
    return FXMarkerNameHashMappings(position);
}

int GetCarEmitterPositions(CarRenderInfo *car, CarEmitterPosition **list, const unsigned int *hashes, int count)
{
    if (car->pCarTypeInfo == nullptr)
        return 0;
    int added = 0;
    for (int slot = 0; slot < CARSLOTID_MODEL_NUM; ++slot)
    {
        // Only the model at the car's minimum LOD level is searched, and slots without one are
        // skipped.
        eModel *model = car->mCarPartModels[slot][car->mMinLodLevel].GetModel();
        if (model == nullptr)
            continue;
        for (ePositionMarker *m = model->GetPostionMarker(nullptr); m != nullptr; m = model->GetPostionMarker(m))
            for (int h = 0; h < count; ++h)
                if (m->NameHash == hashes[h] && AppendPosition(list, m->Matrix.v3.x, m->Matrix.v3.y, m->Matrix.v3.z, m))
                    ++added;
    }
    return added;
}

void InitCarEmitterPositions(CarRenderInfo *car, const bVector4 *tire_positions)
{
    // The flag keeps a second call from appending the same positions again; FreeCarEffectPositions
    // clears it so that the lists can be rebuilt.
    if (car == nullptr || car->pCarTypeInfo == nullptr || car->mEmitterPositionsInitialized)
        return;
    for (int p = 0; p < NUM_CARFXPOS; ++p)
    {
        const CarEffectPosition position = static_cast<CarEffectPosition>(p);
        CarEmitterPosition **list = &car->EmitterPositionList[p];
        int n = 0;
        if (GetNumCarEffectMarkerHashes(position, n))
        {
            if (n > 0)
                GetCarEmitterPositions(car, list, GetCarEffectMarkerHashes(position).position_marker_hashes, n);
            continue;
        }
        const bVector4 point = ComputedPoint(position, tire_positions);
        AppendPosition(list, point.x, point.y, point.z, nullptr);
    }
    car->mEmitterPositionsInitialized = true;
}

void FreeCarEffectPositions(CarRenderInfo *car)
{
    // The head is taken by reference, so clearing it changes the car's own list.
    for (CarEmitterPosition *&head : car->EmitterPositionList)
    {
        // A pool closed before the render info took its slots with it; the nodes are gone.
        while (head != nullptr && CarEmitterPositionSlotPool != nullptr)
        {
            // Read before the free, because the node's memory goes back to the pool.
            CarEmitterPosition *next = head->Next;
            bFree(CarEmitterPositionSlotPool, head);
            head = next;
        }
        head = nullptr;
    }
    car->mEmitterPositionsInitialized = false;
}

void RefreshCarEffectPositions(CarRenderInfo *car)
{
    // Only the pointers need fixing; X, Y and Z are copies and stay valid when the models move.
    for (CarEmitterPosition *node : car->EmitterPositionList)
        for (; node != nullptr; node = node->Next)
            node->PositionMarker = static_cast<ePositionMarker *>(gDefragFixer.Fix(node->PositionMarker));
}

const CarEmitterPosition *GetCarEffectPosition(const CarRenderInfo *car, CarEffectPosition list, int n)
{
    if (car == nullptr || list < 0 || list >= NUM_CARFXPOS)
        return nullptr;
    const CarEmitterPosition *node = car->EmitterPositionList[list];
    // n counts from 0, and a negative n gives the first node just as 0 does.
    for (; node != nullptr && n > 0; --n)
        node = node->Next;
    return node;
}

const bMatrix4 *GetCarEffectPositionMatrix(CarRenderInfo *car, CarEffectPosition list, int n)
{
    const CarEmitterPosition *node = GetCarEffectPosition(car, list, n);
    return node != nullptr && node->PositionMarker != nullptr ? &node->PositionMarker->Matrix : nullptr;
}

bool GetCarEffectPlacement(CarRenderInfo *car, CarEffectPosition list, int n, bMatrix4 *out)
{
    const CarEmitterPosition *node = GetCarEffectPosition(car, list, n);
    if (node == nullptr)
        return false;
    if (node->PositionMarker != nullptr)
    {
        *out = node->PositionMarker->Matrix;
        return true;
    }
    bIdentity(out);
    // A computed node has no orientation, so only the translation row of the identity is replaced.
    out->v3 = bVector4(node->X, node->Y, node->Z, 1.0f);
    return true;
}
