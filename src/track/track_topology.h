#pragma once
// Topology: the ground height under a point of the track's render axes (x, y on the ground, z
// up), asked of world collision through a one-off probe. Main thread only.
#include "base/bvector.h"

enum TerrainType : int;

class TopologyCoordinate
{
  public:
    // The ground's z under the point, or the point's own z where no surface lies under it; the
    // flag (when asked) says whether one does. terrain and normal are not written.
    float GetElevation(const bVector3 *point, TerrainType *terrain, bVector3 *normal, bool *onTopology);
    // Whether any surface lies under (x, y).
    bool HasTopology(const bVector2 *point);
};
