#pragma once
// A car's effect positions and the standard debug model as car rendering reaches them.
// TODO: the front-end cars and car effect positions complete this (the 28 position lists from the
// body's markers, the effect-position pool, "DEBUG_LOD_CUBE"); until then a car has no effect
// positions, so no licence plate is placed and no exhaust or engine effect starts, and a part
// without model draws nothing.

class CarRenderInfo;
class eModel;
struct bMatrix4;

enum CarEffectPosition : int
{
    CARFXPOS_ENGINE = 9,
    CARFXPOS_EXHAUST = 10,
    CARFXPOS_LICENSE_PLATE_REAR = 27,
    NUM_CARFXPOS = 28,
};

inline void FreeCarEffectPositions(CarRenderInfo *) {}
inline void RefreshCarEffectPositions(CarRenderInfo *) {}
// Marker matrix n of the list, null past its end.
inline const bMatrix4 *GetCarEffectPositionMatrix(CarRenderInfo *, CarEffectPosition, int)
{
    return nullptr;
}
struct bVector4;
// Builds the car's effect positions once, from its wheels (front left, front right, rear right,
// rear left, car space) and its models' markers.
inline void InitCarEmitterPositions(CarRenderInfo *, const bVector4 *) {}
// Placement n of the list in car space (the marker's matrix, else identity moved to the
// position); false past the list's end.
inline bool GetCarEffectPlacement(CarRenderInfo *, CarEffectPosition, int, bMatrix4 *)
{
    return false;
}
inline eModel *GetStandardDebugModel()
{
    return nullptr;
}
