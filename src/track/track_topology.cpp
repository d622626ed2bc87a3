/*
 * Answers ground-height queries by turning a render-space point into simulation axes, probing
 * world collision there and falling back to the point's own height when the probe finds no valid
 * face.
 */
#include "track/track_topology.h"

#include "world/world_pos.h"

namespace
{
constexpr float kTopologyTolerance = 0.025f;
constexpr float kHasTopologyHeight = 99999.1f;
} // namespace

float TopologyCoordinate::GetElevation(const bVector3 *point, TerrainType *, bVector3 *, bool *onTopology)
{
    // Render (x, y, z) is simulation (-y, z, x).
    const UMath::Vector3 sim{-point->y, point->z, point->x};
    WWorldPos probe(kTopologyTolerance);
    UMath::Vector4 normal;
    probe.Update(sim, normal, false, nullptr, false);
    const bool found = probe.OnValidFace();
    if (onTopology != nullptr)
        *onTopology = found;
    return found ? probe.HeightAtPoint(sim) : point->z;
}

bool TopologyCoordinate::HasTopology(const bVector2 *point)
{
    const bVector3 from(point->x, point->y, kHasTopologyHeight);
    bool found = false;
    // The returned height is dropped; the flag alone carries the answer.
    GetElevation(&from, nullptr, nullptr, &found);
    return found;
}
