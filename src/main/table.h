#pragma once
// Tuning curves: evenly spaced lookup tables (Table, tTable<T>) and piecewise-linear graphs over
// arbitrary points (Graph, tGraph<T>), both clamped at their ends. They point at constant data
// they do not own; lookups are O(1) for tables and linear in the point count for graphs.
#include "base/bvector.h"

class TableBase
{
  public:
    TableBase(int numEntries, float minArg, float maxArg) : NumEntries(numEntries), MinArg(minArg), MaxArg(maxArg)
    {
        CalcIndexMultiplier();
    }
    void SetMinMax(float minArg, float maxArg)
    {
        MinArg = minArg;
        MaxArg = maxArg;
        CalcIndexMultiplier();
    }
    void SetMinArg(float minArg)
    {
        MinArg = minArg;
        CalcIndexMultiplier();
    }
    void SetMaxArg(float maxArg)
    {
        MaxArg = maxArg;
        CalcIndexMultiplier();
    }
    int GetNumEntries() const { return NumEntries; }
    float GetMinArg() const { return MinArg; }
    float GetMaxArg() const { return MaxArg; }

  protected:
    void CalcIndexMultiplier() { IndexMultiplier = static_cast<float>(NumEntries - 1) / (MaxArg - MinArg); }
    // Entry index (first when below, last when at or above the end) and the weight of the next
    // entry; false when the argument is clamped to entry i alone. The position is clamped before
    // it becomes an index: far arguments take the nearer end, and NaN (a NaN argument, or the
    // argument at both ends of a table whose ends are equal) the first entry.
    bool Locate(float x, int &i, float &r) const
    {
        float f = IndexMultiplier * (x - MinArg);
        if (!(f >= 0.0f))
        {
            i = 0;
            return false;
        }
        if (f >= static_cast<float>(NumEntries - 1))
        {
            i = NumEntries - 1;
            return false;
        }
        i = static_cast<int>(f);
        r = f - static_cast<float>(i);
        return true;
    }

    int NumEntries;
    float MinArg;
    float MaxArg;
    float IndexMultiplier; // (NumEntries - 1) / (MaxArg - MinArg)
};

// out = a t + b (1 - t), component by component.
inline void Blend(float *out, const float *a, const float *b, float t)
{
    *out = *a * t + *b * (1.0f - t);
}
inline void Blend(bVector2 *out, const bVector2 *a, const bVector2 *b, float t)
{
    for (int i = 0; i < 2; ++i)
        (*out)[i] = (*a)[i] * t + (*b)[i] * (1.0f - t);
}
inline void Blend(bVector3 *out, const bVector3 *a, const bVector3 *b, float t)
{
    for (int i = 0; i < 3; ++i)
        (*out)[i] = (*a)[i] * t + (*b)[i] * (1.0f - t);
}
inline void Blend(bVector4 *out, const bVector4 *a, const bVector4 *b, float t)
{
    for (int i = 0; i < 4; ++i)
        (*out)[i] = (*a)[i] * t + (*b)[i] * (1.0f - t);
}

namespace TableDetail
{
// Unqualified, so that a Blend declared beside a record type (found by argument lookup) serves it.
template <typename T>
inline void BlendOf(T *out, const T *a, const T *b, float t)
{
    Blend(out, a, b, t);
}
} // namespace TableDetail

// NumEntries values; entry i at argument MinArg + i / IndexMultiplier.
template <typename T>
class tTable : public TableBase
{
  public:
    tTable(const T *table, int numEntries, float minArg, float maxArg)
        : TableBase(numEntries, minArg, maxArg), pTable(table)
    {
    }
    static void Blend(T *out, const T *a, const T *b, float t) { TableDetail::BlendOf(out, a, b, t); }
    void GetValue(float x, T *out) const
    {
        int i;
        float r;
        if (!Locate(x, i, r))
            *out = pTable[i];
        else
            Blend(out, &pTable[i + 1], &pTable[i], r);
    }

  protected:
    const T *pTable;
};

class Table : public tTable<float>
{
  public:
    Table(const float *table, int numEntries, float minArg, float maxArg) : tTable(table, numEntries, minArg, maxArg) {}
    // (1 - r) entry[i] + r entry[i + 1], clamped to the first and last entries.
    float GetValue(float x) const;
};

// A piecewise-linear function over points of ascending x.
class Graph
{
  public:
    Graph(bVector2 *points, int count) : Points(points), NumPoints(count) {}
    // First y at or below the first x, last y at or above the last x; a segment narrower than
    // 0.000001 gives its mid value; with one point its y, with none 0.
    float GetValue(float x) const;

    bVector2 *Points;
    int NumPoints;
};

template <typename T>
struct GraphData
{
    float x;
    T y;
};

// A graph whose values are of type T.
template <typename T>
class tGraph
{
  public:
    tGraph(const GraphData<T> *points, int count) : Points(points), NumPoints(count) {}
    static void Blend(T *out, const T *a, const T *b, float t) { TableDetail::BlendOf(out, a, b, t); }
    void GetValue(T *out, float x) const
    {
        if (NumPoints < 1)
        {
            *out = T{}; // an empty graph has no first point to read
            return;
        }
        if (NumPoints < 2 || x <= Points[0].x)
        {
            *out = Points[0].y;
            return;
        }
        if (x >= Points[NumPoints - 1].x)
        {
            *out = Points[NumPoints - 1].y;
            return;
        }
        for (int i = 0; i < NumPoints - 1; ++i)
        {
            const GraphData<T> &a = Points[i];
            const GraphData<T> &b = Points[i + 1];
            if (a.x <= x && x < b.x)
            {
                float dx = b.x - a.x;
                float t = (dx > 0.000001f || dx < -0.000001f) ? (x - a.x) / dx : 0.5f;
                Blend(out, &b.y, &a.y, t);
                return;
            }
        }
        *out = Points[0].y; // points not ascending
    }
    float GetValue(float x) const
    {
        T v;
        GetValue(&v, x);
        return v;
    }

    const GraphData<T> *Points;
    int NumPoints;
};
