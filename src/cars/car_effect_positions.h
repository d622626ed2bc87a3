#pragma once
// A car's effect positions: per CarEffectPosition a singly linked list of CarEmitterPosition
// nodes, built once per render info from the wheels and the models' position markers. Every node
// comes from CarEmitterPositionSlotPool (250 slots, virtual-memory pool), which lives from
// InitCarEffects to CloseCarEffects and so must outlive the render infos built meanwhile; a full
// pool leaves the remaining positions out. Also the two standard models (InitStandardModels is in cars/cars_startup.h).
// Main thread only.
#include <cstdint>

class CarRenderInfo;
class SlotPool;
class eModel;
struct bMatrix4;
struct bVector4;
struct ePositionMarker;

enum CarEffectPosition : int
{
    CARFXPOS_NONE = 0,
    CARFXPOS_FRONT_TIRES = 1,
    CARFXPOS_REAR_TIRES = 2,
    CARFXPOS_LEFT_TIRES = 3,
    CARFXPOS_RIGHT_TIRES = 4,
    CARFXPOS_TIRE_FL = 5,
    CARFXPOS_TIRE_FR = 6,
    CARFXPOS_TIRE_RR = 7,
    CARFXPOS_TIRE_RL = 8,
    CARFXPOS_ENGINE = 9,
    CARFXPOS_EXHAUST = 10,
    CARFXPOS_RADIATOR = 11,
    CARFXPOS_WINDSHIELD = 12,
    CARFXPOS_WINDOW_REAR = 13,
    CARFXPOS_WINDOW_LEFT_FRONT = 14,
    CARFXPOS_WINDOW_LEFT_REAR = 15,
    CARFXPOS_WINDOW_RIGHT_FRONT = 16,
    CARFXPOS_WINDOW_RIGHT_REAR = 17,
    CARFXPOS_HEADLIGHT = 18,
    CARFXPOS_HEADLIGHT_LEFT = 19,
    CARFXPOS_HEADLIGHT_RIGHT = 20,
    CARFXPOS_BRAKELIGHT = 21,
    CARFXPOS_BRAKELIGHT_LEFT = 22,
    CARFXPOS_BRAKELIGHT_RIGHT = 23,
    CARFXPOS_SIDE_MIRROR_LEFT = 24,
    CARFXPOS_SIDE_MIRROR_RIGHT = 25,
    CARFXPOS_LICENSE_PLATE_FRONT = 26,
    CARFXPOS_LICENSE_PLATE_REAR = 27,
    NUM_CARFXPOS = 28,
};

// One effect position, car space, render axes. Lives only in memory (native pointers).
struct CarEmitterPosition
{
    CarEmitterPosition *Next;
    float X, Y, Z;
    ePositionMarker *PositionMarker; // the marker it came from; null for computed positions
};

struct CarFXPosInfo
{
    uint32_t position_marker_hashes[4]; // bStringHash of the marker names
    uint8_t marker_count;               // 255: computed from the wheels
};

constexpr int kCarEmitterPositionSlots = 250;
extern SlotPool *CarEmitterPositionSlotPool;
extern eModel StandardCubeModel;
extern eModel StandardDebugModel;

void InitCarEffects();
void CloseCarEffects();

// count = 0; false for a position computed from the wheels, else count = its marker count.
bool GetNumCarEffectMarkerHashes(CarEffectPosition position, int &count);
const CarFXPosInfo &GetCarEffectMarkerHashes(CarEffectPosition position);

// Appends a node for every marker of the car's models (part slot, then marker order) whose name
// hash is one of the given; the number appended.
int GetCarEmitterPositions(CarRenderInfo *car, CarEmitterPosition **list, const unsigned int *hashes, int count);
// Builds the car's lists once, from its wheels (front left, front right, rear right, rear left,
// car space) and its models' markers.
void InitCarEmitterPositions(CarRenderInfo *car, const bVector4 *tire_positions);
void FreeCarEffectPositions(CarRenderInfo *car);
// Re-fixes the marker pointers after the car pool moved.
void RefreshCarEffectPositions(CarRenderInfo *car);
// Node n of the list, null past its end.
const CarEmitterPosition *GetCarEffectPosition(const CarRenderInfo *car, CarEffectPosition list, int n);
// Marker matrix of node n of the list, null past its end or for a computed node.
const bMatrix4 *GetCarEffectPositionMatrix(CarRenderInfo *car, CarEffectPosition list, int n);
// Placement n of the list in car space (the marker's matrix, else identity moved to the
// position); false past the list's end.
bool GetCarEffectPlacement(CarRenderInfo *car, CarEffectPosition list, int n, bMatrix4 *out);
eModel *GetStandardDebugModel();
