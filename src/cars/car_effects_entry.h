#pragma once
// A car's effect positions and the standard debug model as car rendering reaches them.
// TODO: the front-end cars and car effect positions complete this (the 28 position lists from the
// body's markers, the effect-position pool, "DEBUG_LOD_CUBE"); until then a car has no effect
// positions, so no licence plate is placed, and a part without model draws nothing.

class CarRenderInfo;
class eModel;
struct bMatrix4;

enum CarEffectPosition : int
{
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
inline eModel *GetStandardDebugModel()
{
    return nullptr;
}
