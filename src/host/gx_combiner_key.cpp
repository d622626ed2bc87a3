/*
 * Builds the byte key that stands for one combiner program, and hashes it. HostGXMakeProgramKey
 * zeroes the key, then fills channels, texture coordinates, stages and raster settings in that
 * order: a stage looks at the channel and coordinate counts already in the key, and the raster
 * step at the last stage's map. Settings out of range are replaced on the way and noted in a
 * shared set, which later calls consult and HostGXResetCombinerReports empties. Many fields that
 * have no effect under the other settings stay zero, so that states drawing alike can share a
 * program.
 */
#include "host/gx_combiner_key.h"
#include "host/gx_combiner.h"
#include "host/gx_raster.h"
#include "host/gx_texture.h"
#include "host/os_report.h"

#include <cmath>
#include <cstddef>
#include <set>

namespace
{
// What was reported, so that each unknown setting is reported once: kind << 16 | value.
std::set<u32> &Reported()
{
    // Allocated once and not freed, so the set outlives static destruction and a draw late in
    // shutdown can still report.
    static std::set<u32> *reported = new std::set<u32>;
    return *reported;
}

// Settings that share a kind are told apart by a tag such as 0x100 or 0x200 or'ed into the value.
enum UnknownKind : u32
{
    kUnknownChanCount = 1,
    kUnknownChanSetting,
    kUnknownGenCount,
    kUnknownGenType,
    kUnknownGenSource,
    kUnknownStageCount,
    kUnknownOrder,
    kUnknownColorArg,
    kUnknownAlphaArg,
    kUnknownOp,
    kUnknownKSel,
    kUnknownIndCount,
    kUnknownIndirect,
    kUnknownAlphaCompare,
    kUnknownFog,
    kUnknownZTexture,
};

// Reports a setting once; `nearest` says how it is drawn.
void Unknown(UnknownKind kind, u32 value, const char *what, const char *nearest)
{
    // insert().second is false for a number already in the set, which ends the call without a
    // message. Coordinate 5 not generated has kind 7 and value 0x105, stored as 0x00070105.
    if (!Reported().insert((u32(kind) << 16) | (value & 0xFFFF)).second)
        return;
    OSReport("GX: combiner: %s %u is not drawn; drawn as %s\n", what, value, nearest);
}

// Loops and array accesses further on rely on this bound: a coordinate count of 9 with room for 8
// is reported and comes back as 8.
u8 Limit(u8 value, u8 most, UnknownKind kind, const char *what)
{
    if (value <= most)
        return value;
    Unknown(kind, value, what, "the largest count");
    return most;
}

void MakeChannels(const GXState::Channels &in, HostGXProgramKey *key)
{
    key->numChans = Limit(in.count, 2, kUnknownChanCount, "colour channel count");
    for (int c = 0; c < 4; ++c)
    {
        // The four controls run COLOR0, COLOR1, ALPHA0, ALPHA1, so c & 1 is the channel number.
        // With one channel, entries 0 and 2 are filled and 1 and 3 stay zero; with none, all four
        // stay zero.
        if ((c & 1) >= key->numChans)
            continue; // COLOR1 and ALPHA1 only with two channels
        const GXState::Channels::Ctrl &ctrl = in.ctrl[c];
        HostGXProgramKey::Chan &out = key->chan[c];
        out.enable = ctrl.enable ? 1 : 0;
        out.ambSrc = ctrl.ambSrc & 1;
        out.matSrc = ctrl.matSrc & 1;
        if (ctrl.ambSrc > 1 || ctrl.matSrc > 1)
            Unknown(kUnknownChanSetting, ctrl.ambSrc > 1 ? ctrl.ambSrc : ctrl.matSrc, "channel colour source",
                    "its low bit");
        // With lighting off the light mask and functions have no use. Left at zero, they cannot
        // give two otherwise equal states different keys.
        if (!out.enable)
            continue;
        out.lightMask = ctrl.lightMask;
        out.diffFn = ctrl.diffFn;
        out.attnFn = ctrl.attnFn;
        if (ctrl.diffFn > GX_DF_CLAMP)
        {
            Unknown(kUnknownChanSetting, 0x100 | ctrl.diffFn, "diffuse function", "clamped");
            out.diffFn = GX_DF_CLAMP;
        }
        if (ctrl.attnFn > GX_AF_NONE)
        {
            Unknown(kUnknownChanSetting, 0x200 | ctrl.attnFn, "attenuation function", "none");
            out.attnFn = GX_AF_NONE;
        }
    }
}

void MakeTexGens(const GXState::TexGens &in, HostGXProgramKey *key)
{
    key->numTexGens = Limit(in.count, 8, kUnknownGenCount, "texture coordinate count");
    for (int n = 0; n < key->numTexGens; ++n)
    {
        const GXState::TexGens::Gen &gen = in.gen[n];
        HostGXProgramKey::Gen &out = key->gen[n];
        u8 type = gen.type;
        u8 src = gen.src;
        if (type >= GX_TG_BUMP0 && type <= GX_TG_BUMP7)
        {
            // Emboss offsets need the light's direction in texture space, which no setup uses:
            // the coordinate it reads is drawn unmoved.
            Unknown(kUnknownGenType, type, "bump-map texture coordinate", "the coordinate it reads");
            out.type = kKeyGenCopy;
            // A bump coordinate copies one with a lower number than its own. For n = 2,
            // GX_TG_TEXCOORD1 gives 1, while GX_TG_TEXCOORD2 or a source that is no coordinate
            // gives kKeyNone.
            out.src = (src >= GX_TG_TEXCOORD0 && src <= GX_TG_TEXCOORD6 && src - GX_TG_TEXCOORD0 < n)
                          ? u8(src - GX_TG_TEXCOORD0)
                          : kKeyNone;
            continue;
        }
        // The type is settled before the source, because which sources are accepted depends on the
        // type, a replaced one included.
        if (type != GX_TG_MTX3x4 && type != GX_TG_MTX2x4 && type != GX_TG_SRTG)
        {
            Unknown(kUnknownGenType, type, "texture coordinate type", "a 2x4 transform");
            type = GX_TG_MTX2x4;
        }
        if (type == GX_TG_SRTG)
        {
            if (src != GX_TG_COLOR0 && src != GX_TG_COLOR1)
            {
                Unknown(kUnknownGenSource, src, "colour coordinate source", "colour 0");
                src = GX_TG_COLOR0;
            }
        }
        else if (src > GX_TG_TEX7)
        {
            Unknown(kUnknownGenSource, src, "texture coordinate source", "texture coordinate 0");
            src = GX_TG_TEX0;
        }
        out.type = type;
        out.src = src;
        // A coordinate made from a colour goes through no matrix, so normalize and post stay zero
        // whatever the state holds.
        if (type != GX_TG_SRTG)
        {
            out.normalize = gen.normalize ? 1 : 0;
            // Normalising counts as a post-transform even when the post matrix is the identity.
            out.post = gen.postMtx != GX_PTIDENTITY || gen.normalize;
        }
    }
}

// A combiner input the generator knows; unknown ones read zero.
u8 ColorArg(u8 arg)
{
    // GX_CC_ZERO is the highest colour input, so one comparison covers the whole list; AlphaArg
    // does the same with GX_CA_ZERO.
    if (arg <= GX_CC_ZERO)
        return arg;
    Unknown(kUnknownColorArg, arg, "colour input", "zero");
    return GX_CC_ZERO;
}

u8 AlphaArg(u8 arg)
{
    if (arg <= GX_CA_ZERO)
        return arg;
    Unknown(kUnknownAlphaArg, arg, "alpha input", "zero");
    return GX_CA_ZERO;
}

// Writes five bytes in a row from dst. The fields from colorOp to colorOut, and from alphaOp to
// alphaOut, must therefore stay adjacent and in this order in HostGXProgramKey::Stage.
void Operation(u8 op, u8 bias, u8 scale, u8 clamp, u8 outReg, u8 *dst)
{
    // Add and subtract are the lowest codes and the comparisons form a block further up; the codes
    // between them are unknown.
    if (op > GX_TEV_SUB && (op < GX_TEV_COMP_R8_GT || op > GX_TEV_COMP_RGB8_EQ))
    {
        Unknown(kUnknownOp, op, "combiner operation", "add");
        op = GX_TEV_ADD;
    }
    if (bias > GX_TB_SUBHALF)
    {
        Unknown(kUnknownOp, 0x100 | bias, "combiner bias", "no bias");
        bias = GX_TB_ZERO;
    }
    dst[0] = op;
    // A comparison uses neither bias nor scale. Both are zeroed, so the same comparison makes one
    // key whatever the state holds there.
    dst[1] = op >= GX_TEV_COMP_R8_GT ? 0 : bias;
    dst[2] = op >= GX_TEV_COMP_R8_GT ? 0 : scale & 3;
    dst[3] = clamp ? 1 : 0;
    dst[4] = outReg & 3;
}

// The constant fractions and the register selectors are two ranges with a gap between them, hence
// two tests.
bool KnownKSel(u8 sel)
{
    return sel <= GX_TEV_KCSEL_1_8 || (sel >= GX_TEV_KCSEL_K0 && sel <= GX_TEV_KCSEL_K3_A);
}

// Coordinates a stage or an indirect stage reads: one the state generates, or none.
u8 Coordinate(u8 coord, const HostGXProgramKey &key)
{
    if (coord == GX_TEXCOORD_NULL)
        coord = GX_TEXCOORD0; // a stage without a coordinate of its own samples with coordinate 0
    // Counts on numTexGens, so MakeTexGens has to run first. With two coordinates generated, 1
    // passes and 5 becomes kKeyNone.
    if (coord >= key.numTexGens)
    {
        if (coord < GX_MAX_TEXCOORD)
            Unknown(kUnknownOrder, 0x100 | coord, "coordinate not generated:", "(0, 0)");
        else
            Unknown(kUnknownOrder, 0x200 | coord, "texture coordinate", "(0, 0)");
        return kKeyNone;
    }
    return coord;
}

// Expects a zeroed stage and the channel and coordinate counts in place. It leaves rasSwap and
// texSwap as table numbers, which MakeStages then turns into packed components.
void MakeStage(const GXState::Tev::Stage &in, HostGXProgramKey *key, HostGXProgramKey::Stage *out)
{
    if (in.map != GX_TEXMAP_NULL)
    {
        if (in.map < GX_MAX_TEXMAP)
        {
            out->map = in.map;
            out->coord = Coordinate(in.coord, *key);
        }
        else
        {
            Unknown(kUnknownOrder, in.map, "texture map", "no texture");
            out->map = kKeyNone;
            out->coord = kKeyNone;
        }
    }
    else
    {
        // The coordinate is dropped with the map, so untextured stages match whatever coordinate
        // the state names.
        out->map = kKeyNone;
        out->coord = kKeyNone;
    }
    // The colour, alpha and combined names of a channel all become one number, and a channel
    // beyond the count reads as zero.
    switch (in.chan)
    {
        case GX_COLOR0:
        case GX_ALPHA0:
        case GX_COLOR0A0:
            out->chan = key->numChans >= 1 ? 0 : kKeyChanZero;
            break;
        case GX_COLOR1:
        case GX_ALPHA1:
        case GX_COLOR1A1:
            out->chan = key->numChans >= 2 ? 1 : kKeyChanZero;
            break;
        case GX_COLOR_ZERO:
        case GX_COLOR_NULL:
            out->chan = kKeyChanZero;
            break;
        default:
            Unknown(kUnknownOrder, 0x300 | in.chan, "rasterised channel", "zero");
            out->chan = kKeyChanZero;
            break;
    }
    for (int i = 0; i < 4; ++i)
    {
        out->colorIn[i] = ColorArg(in.colorIn[i]);
        out->alphaIn[i] = AlphaArg(in.alphaIn[i]);
    }
    Operation(in.colorOp, in.colorBias, in.colorScale, in.colorClamp, in.colorOut, &out->colorOp);
    Operation(in.alphaOp, in.alphaBias, in.alphaScale, in.alphaClamp, in.alphaOut, &out->alphaOp);
    out->kColorSel = in.kColorSel;
    if (!KnownKSel(in.kColorSel))
    {
        Unknown(kUnknownKSel, in.kColorSel, "konst colour selector", "one");
        out->kColorSel = GX_TEV_KCSEL_8_8;
    }
    out->kAlphaSel = in.kAlphaSel;
    // K0 to K3 select a whole colour, which is no alpha value, so they are refused here although
    // KnownKSel accepts them.
    if (!KnownKSel(in.kAlphaSel) || (in.kAlphaSel >= GX_TEV_KCSEL_K0 && in.kAlphaSel <= GX_TEV_KCSEL_K3))
    {
        Unknown(kUnknownKSel, 0x100 | in.kAlphaSel, "konst alpha selector", "one");
        out->kAlphaSel = GX_TEV_KASEL_8_8;
    }
    out->rasSwap = in.rasSwap & 3;
    out->texSwap = in.texSwap & 3;
}

// A swap table as the key holds it: the source component of red, green, blue and alpha, two bits
// each, so that the program reads them in place of looking the table up per fragment.
u8 Swizzle(const u8 (&table)[4])
{
    // The table {0, 1, 2, 3}, which moves nothing, packs to 0 + 4 + 32 + 192 = 0xE4.
    return u8((table[0] & 3) | (table[1] & 3) << 2 | (table[2] & 3) << 4 | (table[3] & 3) << 6);
}

// The one offset component that matrix m reads (every other column zero), or -1.
int OnlyColumn(const GXState::Indirect &ind, int m)
{
    int only = -1;
    for (int c = 0; c < 3; ++c)
    {
        // Compares the elements as HostGXIndMtxValue rounds them: 0.0004 is 0.41 of 1/1024, rounds
        // to 0 and counts as zero.
        if (HostGXIndMtxValue(ind, m, 0, c) == 0.0f && HostGXIndMtxValue(ind, m, 1, c) == 0.0f)
            continue;
        if (only >= 0)
            return -1;
        only = c;
    }
    // A matrix of zeros gives the same offset whichever component is read, so component 0 is as
    // good as another and a table still works.
    return only < 0 ? 0 : only;
}

void MakeIndirect(const GXState::Tev::Stage &in, const GXState::Indirect &ind, HostGXProgramKey *key,
                  HostGXProgramKey::Stage *out)
{
    u8 mtx = in.indMtx;
    if (mtx != GX_ITM_OFF && (mtx < GX_ITM_0 || mtx > GX_ITM_2))
    {
        // The dynamic matrices (offsets along the coordinate's own s or t) are used by no setup.
        Unknown(kUnknownIndirect, mtx, "indirect matrix", "no offset");
        mtx = GX_ITM_OFF;
    }
    if (in.indAlpha != GX_ITBA_OFF)
        Unknown(kUnknownIndirect, 0x100 | in.indAlpha, "bump alpha", "no bump alpha");
    bool offset = mtx != GX_ITM_OFF;
    // The offset is switched off without leaving the function, since a wrap or the previous
    // coordinate can still act on the stage's own coordinate.
    if (offset && in.indStage >= key->numIndStages)
    {
        Unknown(kUnknownIndirect, 0x200 | in.indStage, "indirect stage not enabled:", "no offset");
        offset = false;
    }
    u8 wrapS = in.indWrapS <= GX_ITW_0 ? in.indWrapS : u8(GX_ITW_OFF);
    u8 wrapT = in.indWrapT <= GX_ITW_0 ? in.indWrapT : u8(GX_ITW_OFF);
    if (wrapS != in.indWrapS || wrapT != in.indWrapT)
        Unknown(kUnknownIndirect, 0x300 | (in.indWrapS > GX_ITW_0 ? in.indWrapS : in.indWrapT), "indirect wrap",
                "no wrap");
    // Nothing would change the coordinate, so the indirect fields stay zero and the stage remains
    // a plain lookup.
    if (!offset && wrapS == GX_ITW_OFF && wrapT == GX_ITW_OFF && !in.indAddPrev)
        return;
    out->indirect = 1;
    out->indWrapS = wrapS;
    out->indWrapT = wrapT;
    out->indAddPrev = in.indAddPrev ? 1 : 0;
    if (!offset)
        return;
    out->indStage = in.indStage;
    out->indFormat = in.indFormat & 3;
    out->indBias = in.indBias & 7;
    out->indMtx = mtx;
    // Wrapped to zero, the stage's own coordinate drops out and the offset alone is the coordinate.
    if (wrapS == GX_ITW_0 && wrapT == GX_ITW_0 && !in.indAddPrev)
    {
        // The matrix's elements reach the key through this test alone, so changing them can change
        // the program as well as its inputs.
        const int column = OnlyColumn(ind, mtx - GX_ITM_0);
        if (column >= 0)
            out->indTable = u8(1 + column);
    }
}

void MakeStages(const GXState &state, HostGXProgramKey *key)
{
    const GXState::Indirect &ind = state.indirect;
    key->numIndStages = Limit(ind.stages, 4, kUnknownIndCount, "indirect stage count");
    for (int i = 0; i < key->numIndStages; ++i)
    {
        HostGXProgramKey::Ind &out = key->ind[i];
        out.coord = Coordinate(ind.order[i].coord, *key);
        out.map = ind.order[i].map;
        if (out.map >= GX_MAX_TEXMAP)
        {
            Unknown(kUnknownOrder, 0x400 | out.map, "indirect texture map", "map 0");
            out.map = 0;
        }
        // A scale past GX_ITS_256 becomes 0, which divides by 1 << 0 = 1.
        out.scaleS = ind.order[i].scaleS > GX_ITS_256 ? 0 : ind.order[i].scaleS;
        out.scaleT = ind.order[i].scaleT > GX_ITS_256 ? 0 : ind.order[i].scaleT;
    }
    u8 stages = state.tev.stages;
    // Zero becomes 1 and 20 becomes 16, which keeps stage[] in bounds and gives MakeRaster a last
    // stage to look at.
    if (stages == 0 || stages > 16)
    {
        Unknown(kUnknownStageCount, stages, "combiner stage count", stages ? "16 stages" : "one stage");
        stages = stages ? 16 : 1;
    }
    key->numStages = stages;
    for (int s = 0; s < stages; ++s)
    {
        HostGXProgramKey::Stage &out = key->stage[s];
        MakeStage(state.tev.stage[s], key, &out);
        MakeIndirect(state.tev.stage[s], ind, key, &out);
        // Has to follow MakeStage, which left a table number in 0..3 here. The key ends up with
        // the table's contents, so two tables with equal entries make the same program.
        out.rasSwap = Swizzle(state.tev.swapTable[out.rasSwap]);
        out.texSwap = Swizzle(state.tev.swapTable[out.texSwap]);
    }
    // A stage that adds the previous stage's coordinate needs every coordinate worked out.
    bool addsPrevious = false;
    for (int s = 0; s < stages; ++s)
        addsPrevious = addsPrevious || key->stage[s].indAddPrev;
    // Waits until the stages are all built, because stage 3 may add the previous coordinate after
    // stage 1 was already given a table.
    for (int s = 0; addsPrevious && s < stages; ++s)
        key->stage[s].indTable = 0;
}

// The fog codes have gaps between them, so a range test would let unknown values through.
bool KnownFog(u8 type)
{
    switch (type)
    {
        case GX_FOG_NONE:
        case GX_FOG_PERSP_LIN:
        case GX_FOG_PERSP_EXP:
        case GX_FOG_PERSP_EXP2:
        case GX_FOG_PERSP_REVEXP:
        case GX_FOG_PERSP_REVEXP2:
        case GX_FOG_ORTHO_LIN:
        case GX_FOG_ORTHO_EXP:
        case GX_FOG_ORTHO_EXP2:
        case GX_FOG_ORTHO_REVEXP:
        case GX_FOG_ORTHO_REVEXP2:
            return true;
        default:
            return false;
    }
}

void MakeRaster(const GXState &state, HostGXProgramKey *key)
{
    const GXState::AlphaCompare &ac = state.alphaCompare;
    key->alphaComp0 = ac.comp0 & 7;
    key->alphaComp1 = ac.comp1 & 7;
    key->alphaOp = ac.op & 3;
    if (ac.comp0 > GX_ALWAYS || ac.comp1 > GX_ALWAYS || ac.op > GX_AOP_XNOR)
        Unknown(kUnknownAlphaCompare, (ac.comp0 << 8) | (ac.comp1 << 4) | ac.op, "alpha compare", "its low bits");
    if (key->alphaComp0 == GX_ALWAYS && key->alphaComp1 == GX_ALWAYS && key->alphaOp == GX_AOP_AND)
        key->alphaOp = 0; // passes everything: the same program as no test
    // The EFB keeps 8 bits a channel in every format; what a format drops is dropped here.
    if (state.pixel.format == GX_PF_RGBA6_Z24 || state.pixel.format == GX_PF_RGB565_Z16)
        key->efbFormat = u8(state.pixel.format);
    // The depth texture is the last stage's texel; without a texture there it has nothing to read.
    const u8 lastMap = key->numStages > 0 ? key->stage[key->numStages - 1].map : kKeyNone;
    // Reads what MakeStages wrote. When the test fails, zTexOp and zTexBits keep the zeros of the
    // cleared key.
    if (state.raster.zTexOp != GX_ZT_DISABLE && lastMap != kKeyNone)
    {
        key->zTexOp = state.raster.zTexOp == GX_ZT_ADD ? u8(GX_ZT_ADD) : u8(GX_ZT_REPLACE);
        if (state.raster.zTexOp > GX_ZT_REPLACE)
            Unknown(kUnknownZTexture, state.raster.zTexOp, "depth texture op", "replace");
        switch (state.raster.zTexFormat)
        {
            case GX_TF_Z8:
                key->zTexBits = 8;
                break;
            case GX_TF_Z24X8:
                key->zTexBits = 24;
                break;
            default:
                Unknown(kUnknownZTexture, state.raster.zTexFormat, "depth texture format", "24 bits");
                key->zTexBits = 24;
                break;
        }
    }
    key->fogType = state.fog.type;
    if (!KnownFog(state.fog.type))
    {
        Unknown(kUnknownFog, state.fog.type, "fog type", "no fog");
        key->fogType = GX_FOG_NONE;
    }
}
} // namespace

void HostGXMakeProgramKey(const GXState &state, HostGXAttribMask present, HostGXProgramKey *key)
{
    // Equality and hash work on raw bytes, and the helpers skip fields that have no use. Without
    // this, those fields would hold leftovers and equal states would get different keys.
    std::memset(key, 0, sizeof(*key));
    key->hasClr[0] = (present >> kHostGXAttribClr0) & 1;
    key->hasClr[1] = (present >> kHostGXAttribClr1) & 1;
    key->hasPosMtxIdx = (present >> kHostGXAttribPosMtxIdx) & 1;
    // Bit 0 stands for the first texture matrix index and bit 1 for the next; both present give 3.
    key->hasTexMtxIdx =
        u8(((present >> kHostGXAttribTexMtxIdx) & 1) | (((present >> (kHostGXAttribTexMtxIdx + 1)) & 1) << 1));
    MakeChannels(state.channels, key);
    MakeTexGens(state.texGens, key);
    MakeStages(state, key);
    MakeRaster(state, key);
}

namespace
{
// Takes eight bytes at a time and the remainder singly. The running value h goes in and comes out,
// so calls can be chained over separate ranges.
u64 HashBytes(u64 h, const u8 *bytes, size_t size)
{
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        u64 word;
        // Copied, not read through a u64 pointer, because the key has an alignment of 1 and may
        // start at any address.
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        // Multiplication carries bits upwards only; the shift brings high ones back down to affect
        // the next round's low bits.
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}
} // namespace

size_t HostGXHashProgramKey(const HostGXProgramKey &key)
{
    // The stages past the count are zero in every key: only the ones in use are hashed.
    const u8 *bytes = reinterpret_cast<const u8 *>(&key);
    // Needs numStages to be at most 16. A stage is 34 bytes, so a key with two stages leaves out
    // 14 * 34 = 476 bytes.
    size_t used = offsetof(HostGXProgramKey, stage) + size_t(key.numStages) * sizeof(HostGXProgramKey::Stage);
    // Runs from numIndStages to the end of the key, so a field added behind it is hashed with no
    // change here.
    size_t tail = offsetof(HostGXProgramKey, numIndStages);
    u64 h = HashBytes(0x9E3779B97F4A7C15ull, bytes, used);
    h = HashBytes(h, bytes + tail, sizeof(key) - tail);
    return size_t(h ^ (h >> 32));
}

float HostGXIndMtxValue(const GXState::Indirect &ind, int m, int row, int column)
{
    // An element of 0.5 becomes 512 and, with a scale exponent of 1, comes back as 1.0. An element
    // of 1.0 becomes 1024, is held to 1023 and gives 1023/1024 before scaling.
    float fixed = std::nearbyint(ind.mtx[m][row][column] * 1024.0f);
    fixed = fixed < -1024.0f ? -1024.0f : fixed > 1023.0f ? 1023.0f : fixed;
    return fixed / 1024.0f * std::ldexp(1.0f, ind.mtxScale[m]);
}

// Afterwards a setting reported earlier is reported again when next met, and the count restarts
// from zero.
void HostGXResetCombinerReports()
{
    Reported().clear();
}

// Counts distinct settings, not how often they were met.
u32 HostGXCombinerUnknowns()
{
    return u32(Reported().size());
}
