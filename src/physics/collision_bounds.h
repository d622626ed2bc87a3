#pragma once
// CollisionGeometry::Bounds: one node of a collision-bounds tree as it lies in a collision pack
// (48 bytes, used in place; children are consecutive records).
// TODO: the collision-geometry work completes this: the packs' loader and resolver, the
// collections and the decompression of the packed fields; until then only the record exists.
#include "base/bptr32.h"

#include <cstdint>

namespace CollisionGeometry
{
class Collection;

struct Bounds
{
    int16_t fOrientation[4];    // quaternion x, y, z, w: v / 32767
    int16_t fPosition[3];       // millimetres, relative to the parent node
    uint16_t fFlags;            // BoundFlags
    int16_t fHalfDimensions[3]; // millimetres
    uint8_t fNumChildren;
    int8_t fPCloudIndex; // -1 for none
    int16_t fPivot[3];   // millimetres
    int16_t fChildIndex; // first child record, -1 for none
    float fRadius;
    uint32_t fSurface;              // UCrc32 of the surface name; 0 = inherit
    uint32_t fNameHash;             // UCrc32 of the node's name
    bPtr32<Collection> fCollection; // set on load
};
static_assert(sizeof(Bounds) == 48, "CollisionGeometry::Bounds is 48 bytes");
} // namespace CollisionGeometry
