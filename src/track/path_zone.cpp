/*
 * Tests a point against a zone's polygon and finds the polygon edge to cross to get inside, both
 * in the world x-y plane. The edge search relies on the inside test, which tries the bounding box
 * before the polygon. Both read the zone's fields in place, so any byte swap has to come first.
 */
#include "track/path_zone.h"

#include "base/bmath.h"

#include <cmath>

namespace
{
constexpr float kNoSegmentDistance = 99999.0f;
constexpr float kCrossingStep = 1.1f;
} // namespace

bool TrackPathZone::IsPointInside(const bVector2 *point) const
{
    return bBoundingBoxIsInside(&BBoxMin, &BBoxMax, point, 0.0f) && bIsPointInPoly(point, Points, NumPoints);
}

float TrackPathZone::GetSegmentNextTo(bVector2 *point, bVector2 *a, bVector2 *b) const
{
    float best = kNoSegmentDistance;
    int bestEdge = -1;
    for (int i = 0; i < NumPoints; ++i)
    {
        const bVector2 &pi = Points[i];
        const bVector2 &pj = Points[(i + 1) % NumPoints];
        bVector2 n(pj.y - pi.y, pi.x - pj.x);
        const float length = bLength(&n);
        if (length <= 0.0f)
            continue; // a zero-length edge has no side
        n = bVector2(n.x / length, n.y / length);
        // Signed distance along the unit normal to the edge's whole line, not to the segment, so a
        // far edge can give a small d; the inside test below drops it.
        const float d = n.x * (pi.x - point->x) + n.y * (pi.y - point->y);
        if (!(std::fabs(d) < best))
            continue;
        const bVector2 back(point->x + n.x * (-kCrossingStep * d), point->y + n.y * (-kCrossingStep * d));
        // The step overshoots the line by a tenth: with d = 2 it is 2.2 long and ends 0.2 beyond
        // the edge.
        const bVector2 across(point->x + n.x * (kCrossingStep * d), point->y + n.y * (kCrossingStep * d));
        if (IsPointInside(&back) || IsPointInside(&across))
        {
            best = std::fabs(d);
            bestEdge = i;
        }
    }
    if (bestEdge < 0)
        return -1.0f;
    *a = Points[bestEdge];
    *b = Points[(bestEdge + 1) % NumPoints];
    return best;
}

void TrackPathZone::EndianSwap()
{
    bPlatEndianSwap(reinterpret_cast<int *>(&Type));
    bPlatEndianSwap(&Position);
    bPlatEndianSwap(&Direction);
    bPlatEndianSwap(&Elevation);
    bPlatEndianSwap(&VisitInfo);
    bPlatEndianSwap(&BBoxMin);
    bPlatEndianSwap(&BBoxMax);
    for (int &d : Data)
        bPlatEndianSwap(&d);
    bPlatEndianSwap(&NumPoints);
    bPlatEndianSwap(&MemoryImageSize);
}
