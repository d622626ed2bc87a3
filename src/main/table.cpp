/*
 * Evaluates float curves: Table blends the two neighbouring entries that Locate picks, while Graph
 * settles its ends first and then scans its segments in order.
 */
#include "main/table.h"

float Table::GetValue(float x) const
{
    int i;
    float r;
    // r is set only when Locate succeeds, and then entry i + 1 exists.
    if (!Locate(x, i, r))
        return pTable[i];
    return (1.0f - r) * pTable[i] + r * pTable[i + 1];
}

float Graph::GetValue(float x) const
{
    if (NumPoints < 1)
        return 0.0f; // an empty graph has no first point to read
    if (NumPoints < 2)
        return Points[0].y;
    if (x <= Points[0].x)
        return Points[0].y;
    if (x >= Points[NumPoints - 1].x)
        return Points[NumPoints - 1].y;
    for (int i = 0; i < NumPoints - 1; ++i)
    {
        const bVector2 &a = Points[i];
        const bVector2 &b = Points[i + 1];
        if (a.x <= x && x < b.x)
        {
            float dx = b.x - a.x;
            if (dx > 0.000001f || dx < -0.000001f)
                return a.y + (x - a.x) / dx * (b.y - a.y);
            return a.y + 0.5f * (b.y - a.y);
        }
    }
    // A NaN argument also ends here, because it fails the comparisons above.
    return Points[0].y; // points not ascending
}
