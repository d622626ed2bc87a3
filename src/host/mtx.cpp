/*
 * Builds, multiplies and inverts float matrices stored row by row, 3 x 4 for affine transforms and
 * 4 x 4 for projections. Products, transposes and inverses are worked out in local storage before
 * the output is written, which is what lets an output be one of the inputs. The inverses report a
 * singular matrix through their return value, so a caller must test it before using the output.
 * The vector helpers serve C_MTXLookAt.
 */
#include "host/mtx.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

Vec Sub(const Vec &a, const Vec &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec Cross(const Vec &a, const Vec &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vec &a, const Vec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec Normalise(const Vec &v)
{
    float length = std::sqrt(Dot(v, v));
    // A zero vector comes back unchanged, which avoids 0 / 0.
    if (length == 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

void Zero44(Mtx44 m)
{
    std::memset(m, 0, sizeof(Mtx44));
}

void Zero34(Mtx m)
{
    std::memset(m, 0, sizeof(Mtx));
}
} // namespace

void PSMTX44Identity(Mtx44 m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void PSMTX44Transpose(const Mtx44 src, Mtx44 xPose)
{
    Mtx44 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[c][r] = src[r][c];
    std::memcpy(xPose, t, sizeof(Mtx44));
}

void PSMTX44Copy(const Mtx44 src, Mtx44 dst)
{
    std::memmove(dst, src, sizeof(Mtx44));
}

u32 C_MTX44Inverse(const Mtx44 m, Mtx44 inv)
{
    // Gauss-Jordan with partial pivoting on [m | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            a[r][c] = m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // Even the largest candidate is near zero, so m counts as singular. The limit is absolute,
        // not relative to the size of m's entries.
        if (std::fabs(a[pivot][col]) < 1e-12)
            return 0;
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        double scale = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] *= scale;
        // Rows above the pivot are cleared as well as those below, so the left half ends as the
        // identity and no back substitution is needed.
        for (int r = 0; r < 4; ++r)
        {
            if (r == col || a[r][col] == 0.0)
                continue;
            // Copied first, because the loop turns a[r][col] into 0 when c reaches col.
            double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inv[r][c] = static_cast<float>(a[r][c + 4]);
    return 1;
}

void PSMTXIdentity(Mtx m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void PSMTXConcat(const Mtx a, const Mtx b, Mtx ab)
{
    Mtx t;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
            // The implied last row of b adds a's translation to column 3 alone: moves of 1 in a
            // and 2 in b along x give 2 + 1 = 3.
            t[r][c] = c == 3 ? sum + a[r][3] : sum;
        }
    }
    std::memcpy(ab, t, sizeof(Mtx));
}

void PSMTXScale(Mtx m, float xS, float yS, float zS)
{
    Zero34(m);
    m[0][0] = xS;
    m[1][1] = yS;
    m[2][2] = zS;
}

void PSMTXTrans(Mtx m, float xT, float yT, float zT)
{
    PSMTXIdentity(m);
    m[0][3] = xT;
    m[1][3] = yT;
    m[2][3] = zT;
}

void PSMTXTransApply(const Mtx src, Mtx dst, float xT, float yT, float zT)
{
    Mtx t;
    std::memcpy(t, src, sizeof(Mtx));
    t[0][3] += xT;
    t[1][3] += yT;
    t[2][3] += zT;
    std::memcpy(dst, t, sizeof(Mtx));
}

void PSMTXRotRad(Mtx m, char axis, float rad)
{
    float s = std::sin(rad);
    float c = std::cos(rad);
    PSMTXIdentity(m);
    switch (axis)
    {
    case 'x':
    case 'X':
        m[1][1] = c;
        m[1][2] = -s;
        m[2][1] = s;
        m[2][2] = c;
        break;
    case 'y':
    case 'Y':
        m[0][0] = c;
        m[0][2] = s;
        m[2][0] = -s;
        m[2][2] = c;
        break;
    case 'z':
    case 'Z':
        m[0][0] = c;
        m[0][1] = -s;
        m[1][0] = s;
        m[1][1] = c;
        break;
    default:
        break;
    }
}

u32 PSMTXInvXpose(const Mtx src, Mtx invX)
{
    // The inverse of the 3 x 3 is its adjugate over the determinant; the transpose of that is the
    // cofactor matrix over the determinant.
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Taking the next two indices cyclically builds the cofactor's sign in: r = 0, c = 1
            // gives src[1][2] * src[2][0] - src[1][0] * src[2][2], already negated.
            int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
            cof[r][c] = src[r0][c0] * src[r1][c1] - src[r0][c1] * src[r1][c0];
        }
    }
    float det = src[0][0] * cof[0][0] + src[0][1] * cof[0][1] + src[0][2] * cof[0][2];
    if (det == 0.0f)
        return 0;
    float inv = 1.0f / det;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            invX[r][c] = cof[r][c] * inv;
        invX[r][3] = 0.0f;
    }
    return 1;
}

void C_MTXOrtho(Mtx44 m, float t, float b, float l, float r, float n, float f)
{
    Zero44(m);
    m[0][0] = 2.0f / (r - l);
    m[0][3] = -(r + l) / (r - l);
    m[1][1] = 2.0f / (t - b);
    m[1][3] = -(t + b) / (t - b);
    // z = -n gives (n - f) / (f - n) = -1 and z = -f gives 0. n and f must differ, as must l and
    // r, and t and b.
    m[2][2] = -1.0f / (f - n);
    m[2][3] = -f / (f - n);
    m[3][3] = 1.0f;
}

void C_MTXPerspective(Mtx44 m, float fovY, float aspect, float n, float f)
{
    float cot = 1.0f / std::tan(fovY * 0.5f * kDegToRad);
    Zero44(m);
    m[0][0] = cot / aspect;
    m[1][1] = cot;
    m[2][2] = -n / (f - n);
    m[2][3] = -(f * n) / (f - n);
    // w becomes -z, so dividing by it shrinks distant points. Depth at z = -n is -n / n = -1, and
    // at z = -f it is 0.
    m[3][2] = -1.0f;
}

void C_MTXLightPerspective(Mtx m, float fovY, float aspect, float scaleS, float scaleT, float transS, float transT)
{
    float cot = 1.0f / std::tan(fovY * 0.5f * kDegToRad);
    Zero34(m);
    m[0][0] = cot / aspect * scaleS;
    // Column 2 is multiplied by z and the result divided by -z, so -transS arrives as +transS.
    // With scaleS and transS at 0.5, -1 to 1 maps to 0 to 1.
    m[0][2] = -transS;
    m[1][1] = cot * scaleT;
    m[1][2] = -transT;
    m[2][2] = -1.0f;
}

void C_MTXLightFrustum(Mtx m, float t, float b, float l, float r, float n, float scaleS, float scaleT, float transS,
                       float transT)
{
    Zero34(m);
    m[0][0] = 2.0f * n / (r - l) * scaleS;
    // The first term shifts an off-centre window; for l = -r it is 0 and the row has the form used
    // in C_MTXLightPerspective.
    m[0][2] = (r + l) / (r - l) * scaleS - transS;
    m[1][1] = 2.0f * n / (t - b) * scaleT;
    m[1][2] = (t + b) / (t - b) * scaleT - transT;
    m[2][2] = -1.0f;
}

void C_MTXLookAt(Mtx m, const Point3d *camPos, const Vec *camUp, const Point3d *target)
{
    Vec look = Normalise(Sub(*camPos, *target)); // the camera's +z points back at the eye
    // camUp need not be perpendicular to the view, only not parallel to it: a parallel one makes
    // right and up zero.
    Vec right = Normalise(Cross(*camUp, look));
    Vec up = Cross(look, right);
    const Vec *rows[3] = {&right, &up, &look};
    for (int r = 0; r < 3; ++r)
    {
        m[r][0] = rows[r]->x;
        m[r][1] = rows[r]->y;
        m[r][2] = rows[r]->z;
        // Moves the eye to the origin: with camPos (0, 0, 5) and the target at the origin, look is
        // (0, 0, 1) and row 2 gets -5.
        m[r][3] = -Dot(*camPos, *rows[r]);
    }
}
