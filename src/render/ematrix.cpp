/*
 * Multiplies, inverts and rotates 4x4 matrices for row vectors, with the translation in row 3.
 * Results are built in locals and copied out at the end, which is what lets dst be the same object
 * as an input. The three axis rotations share RotateColumns and differ in the column pair they
 * pass.
 */
#include "render/ematrix.h"

#include "base/bmath.h"

#include <cmath>

void eMulMatrix(bMatrix4 *dst, const bMatrix4 *a, const bMatrix4 *b)
{
    bMatrix4 r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            r[i][j] =
                (*a)[i][0] * (*b)[0][j] + (*a)[i][1] * (*b)[1][j] + (*a)[i][2] * (*b)[2][j] + (*a)[i][3] * (*b)[3][j];
        }
    }
    *dst = r;
}

void eMulVector(bVector4 *dst, const bMatrix4 *m, const bVector4 *v)
{
    bVector4 r;
    for (int j = 0; j < 4; ++j)
        r[j] = (*m)[0][j] * v->x + (*m)[1][j] * v->y + (*m)[2][j] * v->z + (*m)[3][j] * v->w;
    *dst = r;
}

void eMulVector(bVector3 *dst, const bMatrix4 *m, const bVector3 *v)
{
    bVector3 r;
    // Row 3 is added unscaled, so the translation applies in full.
    for (int j = 0; j < 3; ++j)
        r[j] = (*m)[0][j] * v->x + (*m)[1][j] * v->y + (*m)[2][j] * v->z + (*m)[3][j];
    r.pad = 0.0f;
    *dst = r;
}

bool eInvertMatrix(bMatrix4 *dst, const bMatrix4 *src)
{
    // The left half starts as src and the right half as the identity; the row steps that turn the
    // left into the identity turn the right into the inverse.
    float a[4][8];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            a[i][j] = (*src)[i][j];
            a[i][j + 4] = i == j ? 1.0f : 0.0f;
        }
    }
    for (int c = 0; c < 4; ++c)
    {
        int pivot = c;
        // The largest remaining entry in the column becomes the pivot, which limits rounding error
        // and finds a nonzero one whenever there is one.
        for (int r = c + 1; r < 4; ++r)
        {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        }
        // Only an exact zero counts as singular; dst has not been written yet.
        if (a[pivot][c] == 0.0f)
            return false;
        if (pivot != c)
        {
            for (int j = 0; j < 8; ++j)
            {
                float t = a[c][j];
                a[c][j] = a[pivot][j];
                a[pivot][j] = t;
            }
        }
        float inv = 1.0f / a[c][c];
        for (int j = 0; j < 8; ++j)
            a[c][j] *= inv;
        for (int r = 0; r < 4; ++r)
        {
            if (r == c || a[r][c] == 0.0f)
                continue;
            float f = a[r][c];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            (*dst)[i][j] = a[i][j + 4];
    }
    return true;
}

namespace
{
// Rotates the (p, q) columns of every row: p' = p c - q s, q' = p s + q c.
void RotateColumns(bMatrix4 *dst, const bMatrix4 *src, unsigned short angle, int p, int q)
{
    float s;
    float c;
    bSinCos(&s, &c, angle);
    bMatrix4 r = *src;
    for (int i = 0; i < 4; ++i)
    {
        float vp = r[i][p];
        float vq = r[i][q];
        r[i][p] = vp * c - vq * s;
        r[i][q] = vp * s + vq * c;
    }
    *dst = r;
}
} // namespace

void eRotateX(bMatrix4 *dst, const bMatrix4 *src, unsigned short angle)
{
    RotateColumns(dst, src, angle, 1, 2);
}

void eRotateY(bMatrix4 *dst, const bMatrix4 *src, unsigned short angle)
{
    // The pair is (2, 0) since the turn runs from z to x; (0, 2) would turn the other way.
    RotateColumns(dst, src, angle, 2, 0);
}

void eRotateZ(bMatrix4 *dst, const bMatrix4 *src, unsigned short angle)
{
    RotateColumns(dst, src, angle, 0, 1);
}
