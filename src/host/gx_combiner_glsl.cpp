// GLSL 330 generation for one combiner program key. The vertex stage transforms the fetched
// vertex (gx_draw.h) through matrix memory, lights the colour channels and generates the texture
// coordinates; the fragment stage runs the combiner stages in the console's integer arithmetic
// (8-bit inputs, 11-bit signed registers, the c + c/128 weight so that 255 is one), then the alpha
// compare and fog.
#include "host/gx_combiner.h"
#include "host/gx_combiner_key.h"
#include "host/gx_raster.h"
#include "host/gx_texture.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
class Out
{
  public:
    explicit Out(std::string *text) : m_text(text) {}
    void operator()(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[512];
        va_list list;
        va_start(list, format);
        std::vsnprintf(line, sizeof(line), format, list);
        va_end(list);
        *m_text += line;
    }

  private:
    std::string *m_text;
};

const char *kVertexHead = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec3 aBinormal;
layout(location = 3) in vec3 aTangent;
layout(location = 4) in vec4 aClr0;
layout(location = 5) in vec4 aClr1;
layout(location = 6) in vec2 aTex0;
layout(location = 7) in vec2 aTex1;
layout(location = 8) in vec2 aTex2;
layout(location = 9) in vec2 aTex3;
layout(location = 10) in vec2 aTex4;
layout(location = 11) in vec2 aTex5;
layout(location = 12) in vec2 aTex6;
layout(location = 13) in vec2 aTex7;
layout(location = 14) in float aPosMtxIdx;
layout(location = 15) in vec4 aTexMtxIdx0;
layout(location = 16) in vec4 aTexMtxIdx1;
uniform vec4 uMtx[64];   // matrix memory by row: position 0..29, texture 30..59, identity 60..62
uniform vec3 uNrm[30];   // normal matrices by row
uniform mat4 uProj;
uniform int uPosIdx;
uniform int uGenMtx[8];
uniform vec4 uPost[24];  // each coordinate's post-transform matrix, 3 rows
uniform vec4 uAmb[2];
uniform vec4 uMat[2];
uniform vec4 uLightClr[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec3 uLightA[8];
uniform vec3 uLightK[8];
out vec4 vChan0;
out vec4 vChan1;
vec3 Xform(int row, vec4 v)
{
    return vec3(dot(uMtx[row], v), dot(uMtx[row + 1], v), dot(uMtx[row + 2], v));
}
int Row(float index, int last)
{
    return clamp(int(index + 0.5), 0, last);
}
)";

const char *kFragmentHead = R"(#version 330 core
in vec4 vChan0;
in vec4 vChan1;
uniform ivec4 uReg[4];
uniform ivec4 uKonst[4];
uniform vec3 uIndMtx[6];
uniform ivec2 uAlphaRef;
uniform vec3 uFog;
uniform vec3 uFogColour;
uniform int uZTexBias;
uniform ivec2 uFetchOrigin; // the fetched rectangle's top left pixel
out vec4 oColour;
ivec4 Unorm8(vec4 v)
{
    return ivec4(clamp(v, 0.0, 1.0) * 255.0 + 0.5);
}
// A unorm texture's value is within [0, 1] already.
ivec4 Texel8(vec4 v)
{
    return ivec4(v * 255.0 + 0.5);
}
bool Compare(ivec3 a, ivec3 b, int op)
{
    a &= 255;
    b &= 255;
    int x = a.r, y = b.r;
    if (op >= 10)
    {
        x |= a.g << 8;
        y |= b.g << 8;
    }
    if (op >= 12)
    {
        x |= a.b << 16;
        y |= b.b << 16;
    }
    return (op & 1) == 0 ? x > y : x == y;
}
ivec3 Limit3(ivec3 v, bool clampOn)
{
    return clampOn ? clamp(v, 0, 255) : clamp(v, -1024, 1023);
}
int Limit1(int v, bool clampOn)
{
    return clampOn ? clamp(v, 0, 255) : clamp(v, -1024, 1023);
}
ivec3 TevCompare3(ivec3 a, ivec3 b, ivec3 c, ivec3 d, int op, bool clampOn)
{
    c &= 255;
    if (op >= 14)
    {
        bvec3 hit = (op & 1) == 0 ? greaterThan(a & 255, b & 255) : equal(a & 255, b & 255);
        return Limit3(d + ivec3(hit) * c, clampOn);
    }
    return Limit3(Compare(a, b, op) ? d + c : d, clampOn);
}
int TevCompare1(ivec3 ca, ivec3 cb, int a, int b, int c, int d, int op, bool clampOn)
{
    c &= 255;
    bool hit = op >= 14 ? ((op & 1) == 0 ? (a & 255) > (b & 255) : (a & 255) == (b & 255)) : Compare(ca, cb, op);
    return Limit1(hit ? d + c : d, clampOn);
}
)";

// 8/8 .. 1/8 as the hardware gives them: n x 32 - 1 at the top, n x 32 from one half down.
const char *kKonstFraction[8] = {"255", "223", "191", "159", "128", "96", "64", "32"};

const char *ColorArg(u8 arg)
{
    static const char *names[16] = {"R0.rgb",     "ivec3(R0.a)", "R1.rgb",  "ivec3(R1.a)",  "R2.rgb",  "ivec3(R2.a)",
                                    "R3.rgb",     "ivec3(R3.a)", "tex.rgb", "ivec3(tex.a)", "ras.rgb", "ivec3(ras.a)",
                                    "ivec3(255)", "ivec3(128)",  "kc",      "ivec3(0)"};
    return names[arg & 15];
}

const char *AlphaArg(u8 arg)
{
    static const char *names[8] = {"R0.a", "R1.a", "R2.a", "R3.a", "tex.a", "ras.a", "ka", "0"};
    return names[arg & 7];
}

// What the generator can prove of a value's bounds: an input already within 8 bits needs no mask,
// a result within its clamp's bounds no clamp.
struct Range
{
    int lo, hi;
};
constexpr Range kByte = {0, 255};
constexpr Range kS11 = {-1024, 1023}; // the registers' 11-bit signed values

bool Within(Range r, Range bound)
{
    return r.lo >= bound.lo && r.hi <= bound.hi;
}

Range Point(int v)
{
    return Range{v, v};
}

// The bounds of each register's colour and alpha, PREV first, as the stages so far leave them.
struct RegRanges
{
    Range colour[4] = {kS11, kS11, kS11, kS11};
    Range alpha[4] = {kS11, kS11, kS11, kS11};
};

int KonstFraction(u8 sel)
{
    return std::atoi(kKonstFraction[sel]);
}

Range ColorArgRange(u8 arg, const RegRanges &regs, u8 kSel, bool rasZero)
{
    arg &= 15;
    if (arg < 8)
        return (arg & 1) ? regs.alpha[arg >> 1] : regs.colour[arg >> 1];
    switch (arg)
    {
        case GX_CC_RASC:
        case GX_CC_RASA:
            return rasZero ? Point(0) : kByte;
        case GX_CC_ONE:
            return Point(255);
        case GX_CC_HALF:
            return Point(128);
        case GX_CC_KONST:
            return kSel <= GX_TEV_KCSEL_1_8 ? Point(KonstFraction(kSel)) : kByte;
        case GX_CC_ZERO:
            return Point(0);
        default:
            return kByte; // the texel
    }
}

// konst: the konstant colours where the draw's values are known, else null.
Range AlphaArgRange(u8 arg, const RegRanges &regs, u8 kSel, bool rasZero, const GXColor *konst = nullptr,
                    bool texOpaque = false)
{
    arg &= 7;
    if (arg < 4)
        return regs.alpha[arg];
    switch (arg)
    {
        case GX_CA_RASA:
            return rasZero ? Point(0) : kByte;
        case GX_CA_KONST:
            if (kSel <= GX_TEV_KASEL_1_8)
                return Point(KonstFraction(kSel));
            if (konst)
            {
                const GXColor &k = konst[(kSel - GX_TEV_KASEL_K0_R) & 3];
                const u8 comp[4] = {k.r, k.g, k.b, k.a};
                return Point(comp[((kSel - GX_TEV_KASEL_K0_R) >> 2) & 3]);
            }
            return kByte;
        case GX_CA_ZERO:
            return Point(0);
        default:
            return texOpaque ? Point(255) : kByte; // the texel's alpha
    }
}

// The hardware reads a, b and c by their low 8 bits.
Range Masked(Range r)
{
    return Within(r, kByte) ? r : kByte;
}

int ScaleValue(int v, int scale)
{
    return scale == 3 ? (v + 256) >> 9 : (v * (1 << scale) + 128) >> 8;
}

int ClampValue(int v, Range bound)
{
    return v < bound.lo ? bound.lo : v > bound.hi ? bound.hi : v;
}

// d + ((1 - c) a + c b) (or d minus it) plus the bias, scaled and clamped, over the bounds of the
// inputs: the blend is linear in each input, so its extremes are at the corners.
Range BlendRange(Range a, Range b, Range c, Range d, bool sub, int bias, int scale, Range bound)
{
    a = Masked(a);
    b = Masked(b);
    c = Masked(c);
    const int cw[2] = {c.lo + (c.lo >> 7), c.hi + (c.hi >> 7)};
    int lo = 0, hi = 0;
    bool first = true;
    for (int av : {a.lo, a.hi})
        for (int bv : {b.lo, b.hi})
            for (int w : cw)
            {
                int lerp = av * (256 - w) + bv * w;
                lo = first || lerp < lo ? lerp : lo;
                hi = first || lerp > hi ? lerp : hi;
                first = false;
            }
    int vlo = d.lo * 256 + bias * 256 + (sub ? -hi : lo);
    int vhi = d.hi * 256 + bias * 256 + (sub ? -lo : hi);
    return Range{ClampValue(ScaleValue(vlo, scale), bound), ClampValue(ScaleValue(vhi, scale), bound)};
}

std::string KonstColor(u8 sel)
{
    char text[48];
    static const char comp[4] = {'r', 'g', 'b', 'a'};
    if (sel <= GX_TEV_KCSEL_1_8)
        std::snprintf(text, sizeof(text), "ivec3(%s)", kKonstFraction[sel]);
    else if (sel <= GX_TEV_KCSEL_K3)
        std::snprintf(text, sizeof(text), "uKonst[%d].rgb", sel - GX_TEV_KCSEL_K0);
    else
        std::snprintf(text, sizeof(text), "ivec3(uKonst[%d].%c)", (sel - GX_TEV_KCSEL_K0_R) & 3,
                      comp[(sel - GX_TEV_KCSEL_K0_R) >> 2]);
    return text;
}

std::string KonstAlpha(u8 sel)
{
    char text[48];
    static const char comp[4] = {'r', 'g', 'b', 'a'};
    if (sel <= GX_TEV_KASEL_1_8)
        std::snprintf(text, sizeof(text), "%s", kKonstFraction[sel]);
    else
        std::snprintf(text, sizeof(text), "uKonst[%d].%c", (sel - GX_TEV_KASEL_K0_R) & 3,
                      comp[(sel - GX_TEV_KASEL_K0_R) >> 2]);
    return text;
}

// The components a swap reads, as a swizzle (".rgba" for the identity).
std::string Swizzle(u8 swap)
{
    static const char comp[4] = {'r', 'g', 'b', 'a'};
    std::string text = ".";
    for (int c = 0; c < 4; ++c)
        text += comp[(swap >> (2 * c)) & 3];
    return text;
}

// --- Vertex stage

void LightChannel(Out &out, const HostGXProgramKey &key, int ch)
{
    const HostGXProgramKey::Chan &c = key.chan[ch];
    int index = ch & 1;
    bool alpha = ch >= 2;
    const char *part = alpha ? "a" : "rgb";
    const char *type = alpha ? "float" : "vec3";
    out("    %s mtl%d = %s.%s;\n", type, ch, c.matSrc ? (index ? "clr1" : "clr0") : (index ? "uMat[1]" : "uMat[0]"),
        part);
    if (!c.enable)
    {
        out("    %s chan%d = mtl%d;\n", type, ch, ch);
        return;
    }
    out("    %s sum%d = %s.%s;\n", type, ch, c.ambSrc ? (index ? "clr1" : "clr0") : (index ? "uAmb[1]" : "uAmb[0]"),
        part);
    for (int l = 0; l < 8; ++l)
    {
        if (!(c.lightMask & (1 << l)))
            continue;
        out("    {\n");
        out("        vec3 ldir = uLightPos[%d] - vpos;\n", l);
        out("        float dist2 = dot(ldir, ldir);\n");
        out("        float dist = sqrt(dist2);\n");
        out("        ldir = dist > 0.0 ? ldir / dist : vec3(0.0);\n");
        switch (c.diffFn)
        {
            case GX_DF_SIGN:
                out("        float diffuse = dot(ldir, vnrm);\n");
                break;
            case GX_DF_CLAMP:
                out("        float diffuse = max(dot(ldir, vnrm), 0.0);\n");
                break;
            default:
                out("        float diffuse = 1.0;\n");
                break;
        }
        switch (c.attnFn)
        {
            case GX_AF_SPOT:
                out("        float cosA = max(dot(ldir, uLightDir[%d]), 0.0);\n", l);
                out("        float ang = max(dot(uLightA[%d], vec3(1.0, cosA, cosA * cosA)), 0.0);\n", l);
                out("        float den = dot(uLightK[%d], vec3(1.0, dist, dist2));\n", l);
                out("        float attn = den > 0.0 ? ang / den : 0.0;\n");
                break;
            case GX_AF_SPEC:
                out("        float cosH = dot(vnrm, ldir) > 0.0 ? max(dot(vnrm, uLightDir[%d]), 0.0) : 0.0;\n", l);
                out("        float ang = max(dot(uLightA[%d], vec3(1.0, cosH, cosH * cosH)), 0.0);\n", l);
                out("        float den = dot(uLightK[%d], vec3(1.0, cosH, cosH * cosH));\n", l);
                out("        float attn = den > 0.0 ? ang / den : 0.0;\n");
                break;
            default:
                out("        float attn = 1.0;\n");
                break;
        }
        out("        sum%d += uLightClr[%d].%s * (diffuse * attn);\n", ch, l, part);
        out("    }\n");
    }
    out("    %s chan%d = mtl%d * clamp(sum%d, 0.0, 1.0);\n", type, ch, ch, ch);
}

void TexGen(Out &out, const HostGXProgramKey &key, int n)
{
    const HostGXProgramKey::Gen &g = key.gen[n];
    if (g.type == kKeyGenCopy)
    {
        if (g.src == kKeyNone)
            out("    vTex%d = vec3(0.0, 0.0, 1.0);\n", n);
        else
            out("    vTex%d = vTex%d;\n", n, g.src);
        return;
    }
    if (g.type == GX_TG_SRTG)
    {
        out("    vTex%d = vec3(vChan%d.rg, 1.0);\n", n, g.src == GX_TG_COLOR1 ? 1 : 0);
        return;
    }
    switch (g.src)
    {
        case GX_TG_POS:
            out("    vec4 src%d = vec4(aPos, 1.0);\n", n);
            break;
        case GX_TG_NRM:
            out("    vec4 src%d = vec4(aNrm, 1.0);\n", n);
            break;
        case GX_TG_BINRM:
            out("    vec4 src%d = vec4(aBinormal, 1.0);\n", n);
            break;
        case GX_TG_TANGENT:
            out("    vec4 src%d = vec4(aTangent, 1.0);\n", n);
            break;
        default:
            out("    vec4 src%d = vec4(aTex%d, 1.0, 1.0);\n", n, g.src - GX_TG_TEX0);
            break;
    }
    if (key.hasTexMtxIdx & (1 << (n / 4)))
        out("    int row%d = Row(aTexMtxIdx%d[%d], 61);\n", n, n / 4, n % 4);
    else
        out("    int row%d = clamp(uGenMtx[%d], 0, 61);\n", n, n);
    if (g.type == GX_TG_MTX3x4)
        out("    vec3 t%d = Xform(row%d, src%d);\n", n, n, n);
    else
        out("    vec3 t%d = vec3(dot(uMtx[row%d], src%d), dot(uMtx[row%d + 1], src%d), 1.0);\n", n, n, n, n, n);
    if (g.normalize)
        out("    t%d = dot(t%d, t%d) > 0.0 ? normalize(t%d) : t%d;\n", n, n, n, n, n);
    if (g.post)
        out("    t%d = vec3(dot(uPost[%d], vec4(t%d, 1.0)), dot(uPost[%d], vec4(t%d, 1.0)), dot(uPost[%d], vec4(t%d, "
            "1.0)));\n",
            n, n * 3, n, n * 3 + 1, n, n * 3 + 2, n);
    out("    vTex%d = t%d;\n", n, n);
}

void Vertex(const HostGXProgramKey &key, std::string *text)
{
    *text = kVertexHead;
    Out out(text);
    for (int n = 0; n < key.numTexGens; ++n)
        out("out vec3 vTex%d;\n", n);
    out("void main()\n{\n");
    if (key.hasPosMtxIdx)
        out("    int pm = Row(aPosMtxIdx, 27);\n");
    else
        out("    int pm = clamp(uPosIdx, 0, 27);\n");
    out("    vec3 vpos = Xform(pm, vec4(aPos, 1.0));\n");
    out("    vec3 vnrm = vec3(dot(uNrm[pm], aNrm), dot(uNrm[pm + 1], aNrm), dot(uNrm[pm + 2], aNrm));\n");
    out("    vec4 clip = uProj * vec4(vpos, 1.0);\n");
    // Rows are stored top first and depth runs from -w (near) to 0 (far) on the console.
    out("    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z + clip.w, clip.w);\n");
    out("    vec4 clr0 = %s;\n", key.hasClr[0] ? "aClr0" : "vec4(1.0)");
    out("    vec4 clr1 = %s;\n", key.hasClr[1] ? "aClr1" : "vec4(1.0)");
    for (int c = 0; c < 2; ++c)
    {
        if (c >= key.numChans)
        {
            out("    vChan%d = vec4(0.0);\n", c);
            continue;
        }
        LightChannel(out, key, c);
        LightChannel(out, key, c + 2);
        out("    vChan%d = vec4(chan%d, chan%d);\n", c, c, c + 2);
    }
    for (int n = 0; n < key.numTexGens; ++n)
        TexGen(out, key, n);
    out("}\n");
}

// --- Fragment stage

bool UsesMap(const HostGXProgramKey &key, int map)
{
    for (int s = 0; s < key.numStages; ++s)
        if (key.stage[s].map == map && !key.stage[s].indTable)
            return true;
    for (int i = 0; i < key.numIndStages; ++i)
        if (key.ind[i].map == map)
            return true;
    return false;
}

bool UsesIndStage(const HostGXProgramKey &key, int ind)
{
    for (int s = 0; s < key.numStages; ++s)
        if (key.stage[s].indMtx != GX_ITM_OFF && key.stage[s].indStage == ind)
            return true;
    return false;
}

// Whether the coordinate's third component is 1 at every vertex: a 2x4 transform without
// normalising or a post-transform, a coordinate made from a colour, or a copy of one of those.
bool UnitQ(const HostGXProgramKey &key, int coord)
{
    if (coord == kKeyNone)
        return true;
    const HostGXProgramKey::Gen &g = key.gen[coord];
    if (g.type == kKeyGenCopy)
        return g.src == kKeyNone || (g.src < coord && UnitQ(key, g.src));
    if (g.type == GX_TG_SRTG)
        return true;
    return g.type == GX_TG_MTX2x4 && !g.normalize && !g.post;
}

// The texture coordinate at a fragment; one whose third component is 1 everywhere is not divided
// by it, so the interpolated third component's rounding does not move it.
std::string Uv(const HostGXProgramKey &key, int coord)
{
    if (coord == kKeyNone)
        return "vec2(0.0)";
    char text[64];
    if (UnitQ(key, coord))
        std::snprintf(text, sizeof(text), "vTex%d.xy", coord);
    else
        std::snprintf(text, sizeof(text), "(vTex%d.xy / (vTex%d.z != 0.0 ? vTex%d.z : 1.0))", coord, coord, coord);
    return text;
}

// A plain lookup of map at coordinate coord (uv its value): the fragment's own texel where the
// draw put texel centres on pixel centres.
std::string Lookup(const HostGXProgramKey &key, int map, int coord, const char *uv)
{
    const std::string name = "uMap" + std::to_string(map);
    if (coord != kKeyNone && ((key.fetchCoords >> coord) & 1))
        return "texelFetch(" + name + ", ivec2(gl_FragCoord.xy) - uFetchOrigin, 0)";
    return "texture(" + name + ", " + uv + ")";
}

const char *Wrap(u8 wrap, char axis)
{
    static char text[64];
    static const char *sizes[6] = {"", "256.0", "128.0", "64.0", "32.0", "16.0"};
    if (wrap == GX_ITW_OFF)
        std::snprintf(text, sizeof(text), "tc.%c", axis);
    else if (wrap == GX_ITW_0)
        std::snprintf(text, sizeof(text), "0.0");
    else
        std::snprintf(text, sizeof(text), "mod(tc.%c, %s)", axis, sizes[wrap]);
    return text;
}

void Sample(Out &out, const HostGXProgramKey &key, int s, bool carry)
{
    const HostGXProgramKey::Stage &st = key.stage[s];
    if (st.map == kKeyNone)
    {
        out("        ivec4 tex = ivec4(255);\n");
        return;
    }
    if (!st.indirect)
    {
        out("        vec2 uv = %s;\n", Uv(key, st.coord).c_str());
        if (carry)
            out("        tevCoord = uv * vec2(textureSize(uMap%d, 0));\n", st.map);
        out("        ivec4 tex = Texel8(%s)%s;\n", Lookup(key, st.map, st.coord, "uv").c_str(),
            Swizzle(st.texSwap).c_str());
        return;
    }
    if (st.indTable)
    {
        // The lookup at the offset of the one component, as the table's row for this stage holds it.
        static const char *masks[4] = {"255", "31", "15", "7"};
        static const char comp[3] = {'x', 'y', 'z'};
        out("        int index = ind%d.%c & %s;\n", st.indStage, comp[st.indTable - 1], masks[st.indFormat]);
        out("        ivec4 tex = Texel8(texelFetch(uIndTable, ivec2(index, %d), 0))%s;\n", s,
            Swizzle(st.texSwap).c_str());
        return;
    }
    // Indirect: the coordinate in texels, wrapped, moved by the indirect offset.
    out("        vec2 size = vec2(textureSize(uMap%d, 0));\n", st.map);
    out("        vec2 tc = %s * size;\n", Uv(key, st.coord).c_str());
    std::string ws = Wrap(st.indWrapS, 'x');
    std::string wt = Wrap(st.indWrapT, 'y');
    out("        tc = vec2(%s, %s);\n", ws.c_str(), wt.c_str());
    if (st.indMtx != GX_ITM_OFF)
    {
        static const char *masks[4] = {"255", "31", "15", "7"};
        out("        ivec3 stu = ind%d & %s;\n", st.indStage, masks[st.indFormat]);
        const char *bias = st.indFormat == GX_ITF_8 ? "-128" : "1";
        out("        stu += ivec3(%s, %s, %s);\n", (st.indBias & 1) ? bias : "0", (st.indBias & 2) ? bias : "0",
            (st.indBias & 4) ? bias : "0");
        int m = st.indMtx - GX_ITM_0;
        out("        tc += vec2(dot(uIndMtx[%d], vec3(stu)), dot(uIndMtx[%d], vec3(stu)));\n", m * 2, m * 2 + 1);
    }
    if (st.indAddPrev)
        out("        tc += tevCoord;\n");
    if (carry)
        out("        tevCoord = tc;\n");
    out("        ivec4 tex = Texel8(texture(uMap%d, tc / size))%s;\n", st.map, Swizzle(st.texSwap).c_str());
}

// One blend of the stage, colour (three components) or alpha, in the hardware's arithmetic with
// the masks and the clamp it can be shown to need; range is the result's bounds.
bool IsPoint(Range r, int v)
{
    return r.lo == v && r.hi == v;
}

// The blend's share of the result at scales 1, 2 and 4: with the other terms a multiple of 256
// before the scale, the rounded shift splits into (d + bias) << scale plus the blend's own
// rounded shift, which is a or b alone where c is zero or one.
std::string BlendTerm(const std::string arg[3], const Range r[3], const char *name, bool sub, int scale)
{
    const std::string shift = std::to_string(scale);
    const Range c = Masked(r[2]);
    if (IsPoint(Masked(r[0]), 0) && IsPoint(Masked(r[1]), 0))
        return "";
    if (IsPoint(c, 0) || IsPoint(c, 255))
    {
        const std::string &kept = IsPoint(c, 0) ? arg[0] : arg[1];
        return (sub ? " - (" : " + (") + kept + " << " + shift + ")";
    }
    std::string lerp = "(" + arg[0] + " * (256 - " + name + "w) + " + arg[1] + " * " + name + "w)";
    if (sub)
        return " + ((128 - (" + lerp + " << " + shift + ")) >> 8)";
    return " + (((" + lerp + " << " + shift + ") + 128) >> 8)";
}

// One blend of the stage, colour (three components) or alpha, in the hardware's arithmetic with
// the masks and the clamp it can be shown to need; range is the result's bounds.
void Blend(Out &out, const char *type, const char *name, const char *const in[4], const Range r[4], u8 op, u8 bias,
           u8 scale, u8 clampOn, Range *range)
{
    static const int biasValue[3] = {0, 128, -128};
    const Range bound = clampOn ? kByte : kS11;
    const bool sub = op == GX_TEV_SUB;
    std::string arg[3];
    // Built in steps: GCC 12 at -O3 takes the chained concatenation for an overlapping copy.
    for (int i = 0; i < 3; ++i)
    {
        if (Within(r[i], kByte))
            arg[i] = in[i];
        else
            arg[i].append("(").append(in[i]).append(" & 255)");
    }
    const Range c = Masked(r[2]);
    const bool constantWeight = IsPoint(c, 0) || IsPoint(c, 255);
    if (!constantWeight)
    {
        out("        %s %sw = %s;\n", type, name, arg[2].c_str());
        out("        %sw += %sw >> 7;\n", name, name);
    }
    std::string scaled;
    if (scale == 3)
    {
        std::string w = constantWeight ? (IsPoint(c, 0) ? "0" : "256") : std::string(name) + "w";
        std::string v = "(" + std::string(in[3]) + " << 8) " + (sub ? "- " : "+ ") + "(" + arg[0] + " * (256 - " + w +
                        ") + " + arg[1] + " * " + w + ")";
        if (biasValue[bias] != 0)
            v += " + " + std::to_string(biasValue[bias] * 256);
        scaled = "((" + v + ") + 256) >> 9";
    }
    else
    {
        std::string base = std::string(in[3]);
        if (biasValue[bias] != 0)
            base = "(" + base + " + " + std::to_string(biasValue[bias]) + ")";
        if (scale != 0)
            base = "(" + base + " << " + std::to_string(scale) + ")";
        scaled = base + BlendTerm(arg, r, name, sub, scale);
    }
    const Range unclamped = BlendRange(r[0], r[1], r[2], r[3], sub, biasValue[bias], scale, Range{INT_MIN, INT_MAX});
    *range = BlendRange(r[0], r[1], r[2], r[3], sub, biasValue[bias], scale, bound);
    if (Within(unclamped, bound))
        out("        %s %s = %s;\n", type, name, scaled.c_str());
    else
        out("        %s %s = clamp(%s, %d, %d);\n", type, name, scaled.c_str(), bound.lo, bound.hi);
}

void Stage(Out &out, const HostGXProgramKey &key, int s, bool carry, RegRanges *regs)
{
    const HostGXProgramKey::Stage &st = key.stage[s];
    out("    {\n");
    Sample(out, key, s, carry);
    if (s == key.numStages - 1 && key.zTexOp != GX_ZT_DISABLE)
        out("        zTexel = tex;\n");
    const bool rasZero = st.chan == kKeyChanZero;
    if (rasZero)
        out("        ivec4 ras = ivec4(0);\n");
    else
        out("        ivec4 ras = ras%d%s;\n", st.chan, Swizzle(st.rasSwap).c_str());
    out("        ivec3 kc = %s;\n", KonstColor(st.kColorSel).c_str());
    out("        int ka = %s;\n", KonstAlpha(st.kAlphaSel).c_str());
    out("        ivec3 ca = %s, cb = %s, cc = %s, cd = %s;\n", ColorArg(st.colorIn[0]), ColorArg(st.colorIn[1]),
        ColorArg(st.colorIn[2]), ColorArg(st.colorIn[3]));
    out("        int aa = %s, ab = %s, ac = %s, ad = %s;\n", AlphaArg(st.alphaIn[0]), AlphaArg(st.alphaIn[1]),
        AlphaArg(st.alphaIn[2]), AlphaArg(st.alphaIn[3]));
    const char *cclamp = st.colorClamp ? "true" : "false";
    const char *aclamp = st.alphaClamp ? "true" : "false";
    Range cr[4], ar[4];
    for (int i = 0; i < 4; ++i)
    {
        cr[i] = ColorArgRange(st.colorIn[i], *regs, st.kColorSel, rasZero);
        ar[i] = AlphaArgRange(st.alphaIn[i], *regs, st.kAlphaSel, rasZero);
    }
    static const char *const colourIn[4] = {"ca", "cb", "cc", "cd"};
    static const char *const alphaIn[4] = {"aa", "ab", "ac", "ad"};
    Range colour, alpha;
    if (st.colorOp >= GX_TEV_COMP_R8_GT)
    {
        out("        ivec3 c = TevCompare3(ca, cb, cc, cd, %d, %s);\n", st.colorOp, cclamp);
        colour = st.colorClamp ? kByte : kS11;
    }
    else
        Blend(out, "ivec3", "c", colourIn, cr, st.colorOp, st.colorBias, st.colorScale, st.colorClamp, &colour);
    if (st.alphaOp >= GX_TEV_COMP_R8_GT)
    {
        out("        int a = TevCompare1(ca, cb, aa, ab, ac, ad, %d, %s);\n", st.alphaOp, aclamp);
        alpha = st.alphaClamp ? kByte : kS11;
    }
    else
        Blend(out, "int", "a", alphaIn, ar, st.alphaOp, st.alphaBias, st.alphaScale, st.alphaClamp, &alpha);
    out("        R%d.rgb = c;\n", st.colorOut);
    out("        R%d.a = a;\n", st.alphaOut);
    out("        outC = c;\n");
    out("        outA = a;\n");
    out("    }\n");
    regs->colour[st.colorOut & 3] = colour;
    regs->alpha[st.alphaOut & 3] = alpha;
}

const char *AlphaTest(u8 comp, const char *ref)
{
    static char text[2][48];
    static int slot = 0;
    slot ^= 1;
    static const char *ops[8] = {"false", "<", "==", "<=", ">", "!=", ">=", "true"};
    if (comp == GX_NEVER || comp == GX_ALWAYS)
        std::snprintf(text[slot], sizeof(text[slot]), "%s", ops[comp]);
    else
        std::snprintf(text[slot], sizeof(text[slot]), "(alpha %s %s)", ops[comp], ref);
    return text[slot];
}

void Fog(Out &out, u8 type)
{
    if (type == GX_FOG_NONE)
        return;
    if (type >= GX_FOG_ORTHO_LIN)
        out("    float f = uFog.x * zs - uFog.z;\n");
    else
    {
        // A / (B - zs) - C as it stands: with A = 0 (far plane 0) that is -C, no fog; a divisor of
        // 0 goes to the side A's sign gives.
        out("    float den = uFog.y - zs;\n");
        out("    float edge = uFog.x > 0.0 ? 1.0 : (uFog.x < 0.0 ? 0.0 : -uFog.z);\n");
        out("    float f = den != 0.0 ? uFog.x / den - uFog.z : edge;\n");
    }
    out("    f = clamp(f, 0.0, 1.0);\n");
    switch (type & 7)
    {
        case 4:
            out("    f = 1.0 - exp2(-8.0 * f);\n");
            break;
        case 5:
            out("    f = 1.0 - exp2(-8.0 * f * f);\n");
            break;
        case 6:
            out("    f = exp2(-8.0 * (1.0 - f));\n");
            break;
        case 7:
            out("    f = exp2(-8.0 * (1.0 - f) * (1.0 - f));\n");
            break;
        default:
            break;
    }
    out("    colour = ivec3(mix(vec3(colour), uFogColour * 255.0, f) + 0.5);\n");
}

void Fragment(const HostGXProgramKey &key, std::string *text)
{
    *text = kFragmentHead;
    Out out(text);
    if (key.depthOnly)
    {
        // The colour writes are masked and every fragment passes: only the rasterised depth is kept.
        out("void main()\n{\n    oColour = vec4(0.0);\n}\n");
        return;
    }
    for (int n = 0; n < key.numTexGens; ++n)
        out("in vec3 vTex%d;\n", n);
    for (int m = 0; m < GX_MAX_TEXMAP; ++m)
        if (UsesMap(key, m))
            out("uniform sampler2D uMap%d;\n", m);
    for (int s = 0; s < key.numStages; ++s)
        if (key.stage[s].indTable)
        {
            out("uniform sampler2D uIndTable;\n");
            break;
        }
    out("void main()\n{\n");
    out("    ivec4 R0 = uReg[0], R1 = uReg[1], R2 = uReg[2], R3 = uReg[3];\n");
    out("    ivec4 ras0 = Unorm8(vChan0);\n");
    out("    ivec4 ras1 = Unorm8(vChan1);\n");
    for (int i = 0; i < key.numIndStages; ++i)
    {
        if (!UsesIndStage(key, i))
            continue;
        // Unscaled, the lookup is the one a stage makes at the same coordinate, and the compiler
        // shares it.
        const HostGXProgramKey::Ind &ind = key.ind[i];
        std::string uv = Uv(key, ind.coord);
        if (ind.scaleS || ind.scaleT)
            uv += " / vec2(" + std::to_string(1u << ind.scaleS) + ".0, " + std::to_string(1u << ind.scaleT) + ".0)";
        // Scaled, the lookup falls between texels.
        const std::string lookup = ind.scaleS || ind.scaleT ? Lookup(key, ind.map, kKeyNone, uv.c_str())
                                                            : Lookup(key, ind.map, ind.coord, uv.c_str());
        out("    ivec4 indTex%d = Texel8(%s);\n", i, lookup.c_str());
        out("    ivec3 ind%d = ivec3(indTex%d.a, indTex%d.b, indTex%d.g);\n", i, i, i, i);
    }
    bool carry = false;
    for (int s = 0; s < key.numStages; ++s)
        carry = carry || key.stage[s].indAddPrev;
    if (carry)
        out("    vec2 tevCoord = vec2(0.0);\n");
    out("    ivec3 outC = ivec3(0);\n");
    out("    int outA = 0;\n");
    if (key.zTexOp != GX_ZT_DISABLE)
        out("    ivec4 zTexel = ivec4(0);\n");
    RegRanges regs;
    for (int s = 0; s < key.numStages; ++s)
        Stage(out, key, s, carry, &regs);
    const HostGXProgramKey::Stage &last = key.stage[key.numStages - 1];
    if (Within(regs.colour[last.colorOut & 3], kByte))
        out("    ivec3 colour = outC;\n");
    else
        out("    ivec3 colour = clamp(outC, 0, 255);\n");
    if (Within(regs.alpha[last.alphaOut & 3], kByte))
        out("    int alpha = outA;\n");
    else
        out("    int alpha = clamp(outA, 0, 255);\n");
    bool test = !(key.alphaComp0 == GX_ALWAYS && key.alphaComp1 == GX_ALWAYS && key.alphaOp == GX_AOP_AND);
    if (test)
    {
        std::string p0 = AlphaTest(key.alphaComp0, "uAlphaRef.x");
        std::string p1 = AlphaTest(key.alphaComp1, "uAlphaRef.y");
        static const char *ops[4] = {"&&", "||", "!=", "=="};
        out("    bool pass0 = %s;\n", p0.c_str());
        out("    bool pass1 = %s;\n", p1.c_str());
        out("    if (!(pass0 %s pass1))\n        discard;\n", ops[key.alphaOp]);
    }
    // The depth the fog reads and the compare sees: the rasterised one, or the last stage's texel
    // (its low 8 or 24 bits) plus the bias, added to the rasterised depth or in its place.
    if (key.zTexOp != GX_ZT_DISABLE)
    {
        if (key.zTexBits == 8)
            out("    int zt = zTexel.r;\n");
        else
            out("    int zt = (zTexel.r << 16) | (zTexel.g << 8) | zTexel.b;\n");
        if (key.zTexOp == GX_ZT_ADD)
            out("    zt += int(gl_FragCoord.z * 16777215.0 + 0.5);\n");
        out("    float zs = float(clamp(zt + uZTexBias, 0, 16777215)) / 16777215.0;\n");
        out("    gl_FragDepth = zs;\n");
    }
    else if (key.fogType != GX_FOG_NONE)
        out("    float zs = gl_FragCoord.z;\n");
    Fog(out, key.fogType);
    if (key.efbFormat == GX_PF_RGBA6_Z24)
    {
        out("    colour = ((colour >> 2) << 2) | (colour >> 6);\n");
        out("    alpha = ((alpha >> 2) << 2) | (alpha >> 6);\n");
    }
    else if (key.efbFormat == GX_PF_RGB565_Z16)
    {
        out("    ivec3 kept = colour >> ivec3(3, 2, 3);\n");
        out("    colour = (kept << ivec3(3, 2, 3)) | (kept >> ivec3(2, 4, 2));\n");
    }
    // The product rounds to the same byte in the colour buffer as the quotient would.
    out("    oColour = vec4(vec3(colour), float(alpha)) * (1.0 / 255.0);\n");
    out("}\n");
}
} // namespace

namespace
{
// The bounds of the pixel's alpha; unlit: with the rasterised alpha of channel 0 taken as zero.
Range PixelAlpha(const HostGXProgramKey &key, const GXState::Tev &tev, u8 opaqueMaps, bool unlit)
{
    static const int biasValue[3] = {0, 128, -128};
    RegRanges regs;
    for (int i = 0; i < 4; ++i)
        regs.alpha[i] = Point(tev.reg[i][3]);
    for (int s = 0; s < key.numStages; ++s)
    {
        const HostGXProgramKey::Stage &st = key.stage[s];
        const Range bound = st.alphaClamp ? kByte : kS11;
        Range a = bound;
        if (st.alphaOp < GX_TEV_COMP_R8_GT)
        {
            // The texel's alpha is its own (not another component swapped in) from an opaque map.
            const bool texOpaque = st.map < 8 && (opaqueMaps >> st.map & 1) && (st.texSwap >> 6) == 3;
            // Channel 0's alpha as the stage's own (not another component swapped in).
            const bool rasZero = st.chan == kKeyChanZero || (unlit && st.chan == 0 && (st.rasSwap >> 6) == 3);
            Range ar[4];
            for (int i = 0; i < 4; ++i)
                ar[i] = AlphaArgRange(st.alphaIn[i], regs, st.kAlphaSel, rasZero, tev.konst, texOpaque);
            a = BlendRange(ar[0], ar[1], ar[2], ar[3], st.alphaOp == GX_TEV_SUB, biasValue[st.alphaBias % 3],
                           st.alphaScale, bound);
        }
        regs.alpha[st.alphaOut & 3] = a;
    }
    const Range last = regs.alpha[key.stage[key.numStages - 1].alphaOut & 3];
    return Range{ClampValue(last.lo, kByte), ClampValue(last.hi, kByte)};
}
} // namespace

bool HostGXConstantAlpha(const HostGXProgramKey &key, const GXState::Tev &tev, int *alpha, u8 opaqueMaps)
{
    const Range out = PixelAlpha(key, tev, opaqueMaps, false);
    if (out.lo != out.hi)
        return false;
    *alpha = out.lo;
    return true;
}

bool HostGXUnlitAlphaZero(const HostGXProgramKey &key, const GXState::Tev &tev)
{
    const Range out = PixelAlpha(key, tev, 0, true);
    return out.lo == 0 && out.hi == 0;
}

void HostGXGenerateProgram(const HostGXProgramKey &key, HostGXProgramSource *source)
{
    Vertex(key, &source->vertex);
    Fragment(key, &source->fragment);
}
