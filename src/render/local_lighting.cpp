// Lighting of car strips on the main processor: each vertex's colour entry is lit once from the
// dynamic light context and the strip's material, into a diffuse table (0) and a specular and
// environment table (1), both in half range (128 is 1.0).
#include "render/local_lighting.h"

#include "host/gx_combiner.h"
#include "main/game_flow.h"
#include "render/lights.h"
#include "render/lights_plat.h"

#include <cmath>
#include <cstring>

bVector3 MyLightPos[kNumLocalLights];
// Positions and colours for the hardware lights that gx_Lighting loads. The per-vertex path
// ignores them and takes its lights from the context.
bVector3 eLpos[kNumLocalLights];
bVector4 eLdiff[kNumLocalLights];

namespace
{
// Kept in the lowest bit of table 0's red byte, at a cost of at most one step of red. Entries must
// have this bit clear before a strip is lit, or they are skipped as done.
constexpr unsigned char kLitMark = 1;
constexpr int kDisplayListHeader = 3; // command byte and vertex count before a display list's indices
constexpr int kDescDisplayList = 0x80;
constexpr int kDescThreeIndices = 32; // position, normal and colour indices only
constexpr int kDescPosition16 = 16, kDescNormal16 = 8, kDescColour16 = 4, kDescTexCoord16 = 2;
// A stored 2048 is 1.0, so 16-bit positions span -16 to just under 16.
constexpr float kPositionScale = 1.0f / 2048.0f; // 11 fraction bits
constexpr float kNormalScale = 1.0f / 64.0f;     // 6 fraction bits
constexpr float kHalfRange = 128.0f;
constexpr float kSilverPaintScale = 0.7f;

// The series form of exp(-x) that gives the falloff weights.
constexpr float testl1 = 2.0f / 3.0f, testl2 = 0.4f, testl3 = 2.0f / 7.0f;
constexpr float teste1 = 0.24999869f, teste2 = 0.031257585f, teste3 = 0.0025913713f;
constexpr float testc0 = 0.0f, testc1 = 1.0f;

// Where one vertex's indices lie in its record of the index stream.
struct IndexLayout
{
    int stride;
    int position, normal, colour; // byte offsets
    bool positionWide, normalWide, colourWide;
};

// Description 20 (wide position and colour) gives widths 2, 1 and 2, so offsets 0, 2 and 3.
// Without the three-index flag the stride is 2 + 1 + 4 + 1 = 8.
IndexLayout LayoutOf(int description)
{
    IndexLayout l;
    l.positionWide = (description & kDescPosition16) != 0;
    l.normalWide = (description & kDescNormal16) != 0;
    l.colourWide = (description & kDescColour16) != 0;
    const int pos = l.positionWide ? 2 : 1, nrm = l.normalWide ? 2 : 1, col = l.colourWide ? 2 : 1;
    l.position = 0;
    l.normal = pos;
    l.colour = pos + nrm;
    // Longer records carry a second index of colour width and a texture coordinate index. Neither
    // is read here, but the stride must step over them.
    if (description & kDescThreeIndices)
        l.stride = pos + nrm + col;
    else
        l.stride = pos + nrm + 2 * col + ((description & kDescTexCoord16) ? 2 : 1);
    return l;
}

// Indices are in the graphics processor's big-endian order.
int ReadIndex(const unsigned char *at, bool wide)
{
    // Built from bytes, so the result does not depend on the host's byte order: 0x01, 0x02 gives
    // 258.
    return wide ? (at[0] << 8 | at[1]) : at[0];
}

struct V3
{
    float x, y, z;
};

float Dot(const V3 &a, const V3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

V3 Normalised(const V3 &v)
{
    const float squared = Dot(v, v);
    // An eye exactly on the vertex has no direction; the zero vector avoids a division by zero and
    // makes the facing term 0.
    if (squared <= 0.0f)
        return V3{0.0f, 0.0f, 0.0f};
    const float inverse = 1.0f / std::sqrt(squared);
    return V3{v.x * inverse, v.y * inverse, v.z * inverse};
}

V3 PositionAt(const unsigned short *positions, int index)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(positions) + 6 * index;
    // The int16_t cast restores the sign: bytes 0xF8, 0x00 are -2048, which scales to -1.0.
    auto s16 = [](const unsigned char *b) { return static_cast<float>(static_cast<int16_t>(b[0] << 8 | b[1])); };
    return V3{s16(p) * kPositionScale, s16(p + 2) * kPositionScale, s16(p + 4) * kPositionScale};
}

V3 NormalAt(const int *normals, int index)
{
    // Entries are four bytes apart, with signed x, y and z in the first three; the fourth is
    // skipped.
    const signed char *n = reinterpret_cast<const signed char *>(normals) + 4 * index;
    return V3{n[0] * kNormalScale, n[1] * kNormalScale, n[2] * kNormalScale};
}

// What every vertex of the strip shares.
struct StripLighting
{
    // A copy, so the alpha override in Prepare stays with this strip and leaves the material's
    // shared record alone.
    eLightMaterialPlatInfo plat;
    V3 eye;
    V3 direction[3];
    V3 colour[3]; // scaled
    float specularScale;
};

bool Racing()
{
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
}

StripLighting Prepare(const eLightMaterial *material, const eDynamicLightContext &ctx)
{
    StripLighting s;
    // Without a material or record the zeros stay, giving black diffuse and specular with no
    // diffuse alpha, unless the alpha override is on.
    std::memset(static_cast<void *>(&s.plat), 0, sizeof(s.plat));
    if (material && material->PlatInfo)
        s.plat = *material->PlatInfo;
    float scale = hack_LightColourScale;
    // In a race these two paints get 0.8 x 0.7 = 0.56 of the light colour with the default scale.
    if (material && Racing() &&
        (material->NameHash == ELMID_METPAINTSILVER || material->NameHash == ELMID_REGPAINTWHITE))
        scale *= kSilverPaintScale;
    s.specularScale = Racing() ? hack_SpecScale_InGame : hack_SpecScale;
    if (arn_HackAlpha)
    {
        s.plat.DiffuseMinA = arn_AlphaMin;
        s.plat.DiffuseRngA = arn_AlphaMax - arn_AlphaMin;
    }
    const bMatrix4 &d = ctx.LocalDirectionMatrix;
    const bMatrix4 &c = ctx.LocalColourMatrix;
    for (int k = 0; k < 3; ++k)
    {
        // The matrices are laid out differently: light k's direction is column k, one component
        // per row, while its colour is row k.
        s.direction[k] = V3{d[0][k], d[1][k], d[2][k]};
        s.colour[k] = V3{c[k].x * scale, c[k].y * scale, c[k].z * scale};
    }
    s.eye = V3{ctx.LocalEyePosition.x, ctx.LocalEyePosition.y, ctx.LocalEyePosition.z};
    return s;
}

// 1 at grazing view (f 0), falling as the surface turns to face the eye; sharper with power.
float FalloffWeight(float power, float f)
{
    // The polynomial e approximates exp(x / 4), and its fourth power in the divisor gives about
    // exp(-x). With power 2 and f 1, x is about 2.70 and the weight about 0.068.
    const float x = power * (testl1 * f + testl2 * f * f + testl3 * f * f * f);
    const float e = 1.0f + teste1 * x + teste2 * x * x + teste3 * x * x * x;
    const float e2 = e * e;
    float w = 1.0f / (e2 * e2);
    if (!(w >= testc0))
        w = testc0;
    if (w > testc1)
        w = testc1;
    return w;
}

float Clamp(float v, float lo, float hi)
{
    // Written negated so that NaN becomes lo instead of passing through.
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// x to the power p from the bits of x: bits x p + bias, read back as a float.
float BitPower(float x, float power, float bias)
{
    int32_t bits;
    std::memcpy(&bits, &x, 4);
    // Scaling the bits roughly scales the logarithm. For 0.5 with power 2, 1056964608 x 2 -
    // 1065353216 = 1048576000, the bits of 0.25. The clamp keeps the integer cast in range and
    // turns a negative result into 0.0.
    const float scaled = Clamp(static_cast<float>(bits) * power + bias, 0.0f, 2139095039.0f);
    const int32_t out = static_cast<int32_t>(scaled);
    float result;
    std::memcpy(&result, &out, 4);
    return result;
}

// The specular highlight of light 0 along the reflection: grows with R.L0, sharpens with the
// specular power and stays at or below 0.5.
float Highlight(const StripLighting &s, const V3 &reflection)
{
    float p = Dot(reflection, s.direction[0]);
    // A reflection pointing away from the light would otherwise give a positive sixth power, a
    // highlight on the wrong side.
    if (p < 0.0f)
        p = 0.0f;
    const float p3 = p * p * p;
    const float direct = p3 * p3;
    // The floor of 0.01 keeps the input to the bit trick positive. A perfect reflection gives 1 x
    // 1 x 0.5 = 0.5, while p = 0 still gives 0 because direct multiplies the result.
    const float sharp = Clamp(BitPower(Clamp(direct, 0.01f, 1.0f), s.plat.SpecularPower, s.plat.SpecularPowerBias),
                              0.01f, 1.0f);
    return direct * sharp * 0.5f;
}

unsigned char HalfRangeByte(float v)
{
    // 1.0 becomes 128, and values from about 1.99 upwards saturate at 255.
    const float scaled = v * kHalfRange;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<unsigned char>(scaled);
}

void LightVertex(const StripLighting &s, const V3 &position, const V3 &normal, unsigned char *c0, unsigned char *c1)
{
    const eLightMaterialPlatInfo &m = s.plat;
    const V3 v = Normalised(V3{s.eye.x - position.x, s.eye.y - position.y, s.eye.z - position.z});
    const float nv = Dot(normal, v);
    // The weights use the clamped f, but the reflection below needs the signed nv, or it would be
    // wrong for normals facing away from the eye.
    const float f = nv > 0.0f ? nv : 0.0f;
    // Mirrors the view vector about the normal, 2(N.V)N - V, which assumes the stored normal has
    // unit length.
    const V3 r = {2.0f * nv * normal.x - v.x, 2.0f * nv * normal.y - v.y, 2.0f * nv * normal.z - v.z};
    V3 sum = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; ++k)
    {
        float d = Dot(normal, s.direction[k]);
        // Lights behind the surface add nothing instead of subtracting from the others.
        d = d > 0.0f ? d : 0.0f;
        sum = V3{sum.x + d * s.colour[k].x, sum.y + d * s.colour[k].y, sum.z + d * s.colour[k].z};
    }
    // The summed light is multiplied by a material colour that depends on the view: the minimum at
    // grazing angles, minimum plus range when faced.
    c0[0] = HalfRangeByte(sum.x * (m.DiffuseMinR + m.DiffuseRngR * f));
    c0[1] = HalfRangeByte(sum.y * (m.DiffuseMinG + m.DiffuseRngG * f));
    c0[2] = HalfRangeByte(sum.z * (m.DiffuseMinB + m.DiffuseRngB * f));
    c0[3] = HalfRangeByte(m.DiffuseMinA + m.DiffuseRngA * f);
    // These weights run opposite to f: they are 1 at grazing view, so specular reaches minimum
    // plus range there and nears its minimum when faced.
    const float ws = FalloffWeight(m.SpecularPower, f);
    const float we = FalloffWeight(m.EnvmapPower, f);
    const float h = Highlight(s, r) * s.specularScale;
    c1[0] = HalfRangeByte(s.colour[0].x * h * (m.SpecularMinR + m.SpecularRngR * ws));
    c1[1] = HalfRangeByte(s.colour[0].y * h * (m.SpecularMinG + m.SpecularRngG * ws));
    c1[2] = HalfRangeByte(s.colour[0].z * h * (m.SpecularMinB + m.SpecularRngB * ws));
    // Doubled before the half-range step, so a weight of 0.5 stores 128 and the grazing weight of
    // 1 saturates at 255.
    c1[3] = HalfRangeByte(2.0f * we);
    if (!arn_EnableDiffuse)
        c0[0] = c0[1] = c0[2] = 0;
    if (!arn_EnableAlpha)
        c0[3] = 0;
    if (!arn_EnableSpec)
        c1[0] = c1[1] = c1[2] = 0;
    if (!arn_EnableEnv)
        c1[3] = 0;
    // Set last, because the diffuse switch clears this byte and would erase the mark. A black
    // entry therefore holds red 1.
    c0[0] |= kLitMark;
}
} // namespace

void epCalculateLocalDirectionalPOS16(unsigned int *colours0, unsigned int *colours1, int count,
                                      unsigned short *positions, int *normals, unsigned char *strip_data,
                                      int description, int vertex_count, eLightMaterial *material,
                                      eLightContext *context)
{
    // Type 0 has to be checked before the cast to eDynamicLightContext below. A null material is
    // accepted, as Prepare handles it.
    if (!context || context->Type != 0 || !colours0 || !colours1 || !positions || !normals || !strip_data ||
        vertex_count <= 0)
        return;
    const StripLighting s = Prepare(material, *static_cast<const eDynamicLightContext *>(context));
    const IndexLayout layout = LayoutOf(description);
    const unsigned char *stream = strip_data + ((description & kDescDisplayList) ? kDisplayListHeader : 0);
    for (int i = 0; i < vertex_count; ++i)
    {
        const unsigned char *record = stream + i * layout.stride;
        const int colour = ReadIndex(record + layout.colour, layout.colourWide);
        // An index past the tables lights nothing rather than writing beyond them.
        if (colour >= count)
            continue;
        unsigned char *c0 = reinterpret_cast<unsigned char *>(&colours0[colour]);
        // Vertices sharing a colour entry are lit once, with the position and normal of the first
        // one met.
        if (c0[0] & kLitMark)
            continue;
        const V3 position = PositionAt(positions, ReadIndex(record + layout.position, layout.positionWide));
        const V3 normal = NormalAt(normals, ReadIndex(record + layout.normal, layout.normalWide));
        LightVertex(s, position, normal, c0, reinterpret_cast<unsigned char *>(&colours1[colour]));
    }
}

void gx_Lighting()
{
    for (int i = 0; i < kNumLocalLights; ++i)
    {
        GXLightObj light;
        GXInitLightPos(&light, eLpos[i].x, eLpos[i].y, eLpos[i].z);
        GXInitLightColor(&light, gx_LightColour(eLdiff[i]));
        // Entry i goes to hardware light 1 << i. Colours here are 0 to 255, not half range, and
        // later changes to the arrays need another call to reach the hardware.
        GXLoadLightObjImm(&light, GetLightID(i));
    }
}
