#pragma once
// The car shadows as the car drawing reaches them: the ambient shadow under the car and the
// projected silhouette shadow.
// TODO: car shadows complete this (the 4 x 4 ground grid and the projected hull on the ground from
// WWorldPos); until then no shadow is drawn.
#include "cars/car_part_names.h"

class CarRenderInfo;
class eView;
struct bMatrix4;
struct bVector3;

inline void DrawAmbientShadow(CarRenderInfo *, eView *, const bVector3 *, float, const bMatrix4 *, const bMatrix4 *,
                              const bMatrix4 *)
{
}
inline void DrawBrillProjShadow(CarRenderInfo *, eView *, const bVector3 *, const bMatrix4 *, const bMatrix4 *,
                                const bMatrix4 *, CARPART_LOD)
{
}
