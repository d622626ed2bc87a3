/*
 * Holds the size and offset tables of the data blocks and the larger vector, quaternion, matrix
 * and colour operations. Matrices follow the row-vector convention throughout, so the rotation
 * GetMatrix builds can be passed straight to FEMultMatrix.
 */
#include "ui/fe_types.h"

#include "ui/fe_memory.h"
#include "ui/fe_wrap_math.h"

#include <cstring>

// Indexed by FEParamType. A bool fills a whole word, and a colour takes 16 bytes because its
// channels are four ints.
const uint32_t FEKeyTypeSize[PT_ParamTypeCount] = {4, 4, 4, 8, 12, 16, 16};

// In words, not bytes: entry 7 is 21, which is byte 84, where both FrameNum and the first vertex
// colour lie.
const int FETrackOffsets[Num_BaseFETracks] = {0, 4, 7, 10, 14, 17, 19, 21, 25, 29, 33};

float FEVector2::Length() const
{
    return FEngSqrt(Dot(*this));
}

void FEVector2::Normalize()
{
    const float length = Length();
    // A zero vector is left as it is instead of being divided by zero.
    if (length > 0.0f)
        *this = *this / length;
}

float FEVector3::Length() const
{
    return FEngSqrt(Dot(*this));
}

void FEVector3::Normalize()
{
    const float length = Length();
    if (length > 0.0f)
        *this = *this / length;
}

float FEVector4::Length() const
{
    return FEngSqrt(Dot(*this));
}

void FEVector4::Normalize()
{
    const float length = Length();
    if (length > 0.0f)
        *this = *this / length;
}

FEQuaternion FEQuaternion::operator*(const FEQuaternion &b) const
{
    const FEQuaternion &a = *this;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

void FEQuaternion::GetMatrix(FEMatrix4 *m) const
{
    // Expects a unit quaternion. With z = w = 0.7071 the first row becomes about (0, 1, 0), so the
    // x axis turns onto y.
    m->m11 = 1.0f - 2.0f * (y * y + z * z);
    m->m12 = 2.0f * (x * y + w * z);
    m->m13 = 2.0f * (x * z - w * y);
    m->m14 = 0.0f;
    m->m21 = 2.0f * (x * y - w * z);
    m->m22 = 1.0f - 2.0f * (x * x + z * z);
    m->m23 = 2.0f * (y * z + w * x);
    m->m24 = 0.0f;
    m->m31 = 2.0f * (x * z + w * y);
    m->m32 = 2.0f * (y * z - w * x);
    m->m33 = 1.0f - 2.0f * (x * x + y * y);
    m->m34 = 0.0f;
    m->m41 = 0.0f;
    m->m42 = 0.0f;
    m->m43 = 0.0f;
    m->m44 = 1.0f;
}

void FEMatrix4::Identify()
{
    *this = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

void FEMultMatrix(FEMatrix4 *out, const FEMatrix4 *a, const FEMatrix4 *b)
{
    float pa[16];
    float pb[16];
    memcpy(pa, a, sizeof(pa));
    memcpy(pb, b, sizeof(pb));
    // Into a temporary first: out may be a or b.
    float result[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += pb[i * 4 + k] * pa[k * 4 + j];
            result[i * 4 + j] = sum;
        }
    memcpy(out, result, sizeof(result));
}

void FEMultMatrix(FEVector3 *out, const FEMatrix4 *m, const FEVector3 *v)
{
    // Copied first, so out may be v itself.
    const FEVector3 p = *v;
    out->x = m->m11 * p.x + m->m21 * p.y + m->m31 * p.z + m->m41;
    out->y = m->m12 * p.x + m->m22 * p.y + m->m32 * p.z + m->m42;
    out->z = m->m13 * p.x + m->m23 * p.y + m->m33 * p.z + m->m43;
}

namespace
{
uint32_t FEClampChannel(int value)
{
    // Without the clamp, a channel such as 300 or -5 would spill into its neighbours' bits when
    // packed.
    return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}
} // namespace

FEColor::operator uint32_t() const
{
    return FEClampChannel(a) << 24 | FEClampChannel(r) << 16 | FEClampChannel(g) << 8 | FEClampChannel(b);
}

FEColor &FEColor::operator+=(const FEColor &o)
{
    b = FEWrapAdd(b, o.b);
    g = FEWrapAdd(g, o.g);
    r = FEWrapAdd(r, o.r);
    a = FEWrapAdd(a, o.a);
    return *this;
}

FEColor FEColor::operator-(const FEColor &o) const
{
    // Channels may go negative: 10 - 200 gives -190, and adding that to 200 returns 10.
    FEColor d;
    d.b = FEWrapSub(b, o.b);
    d.g = FEWrapSub(g, o.g);
    d.r = FEWrapSub(r, o.r);
    d.a = FEWrapSub(a, o.a);
    return d;
}
