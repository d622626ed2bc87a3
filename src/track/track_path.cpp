#include "track/track_path.h"

namespace
{
float Cross(const bVector2 &o, const bVector2 &a, const bVector2 &b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool Within(float a, float b, float v)
{
    return (a <= b) ? (v >= a && v <= b) : (v >= b && v <= a);
}

// Collinear p on the segment's box.
bool OnSegment(const bVector2 &a, const bVector2 &b, const bVector2 &p)
{
    return Within(a.x, b.x, p.x) && Within(a.y, b.y, p.y);
}
} // namespace

bool DoLinesIntersect(const bVector2 &a0, const bVector2 &a1, const bVector2 &b0, const bVector2 &b1)
{
    float d1 = Cross(b0, b1, a0);
    float d2 = Cross(b0, b1, a1);
    float d3 = Cross(a0, a1, b0);
    float d4 = Cross(a0, a1, b1);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && OnSegment(b0, b1, a0)) || (d2 == 0 && OnSegment(b0, b1, a1)) ||
           (d3 == 0 && OnSegment(a0, a1, b0)) || (d4 == 0 && OnSegment(a0, a1, b1));
}
