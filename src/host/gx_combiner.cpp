/*
 * Records colour channel, light, texture-coordinate, combiner, indirect, alpha-compare and fog
 * settings in the state that HostGXState() returns. Nothing is drawn here: a setting stays until a
 * later call overwrites it. Setters that take an id for a stage, channel or register turn it into
 * an array index first and leave the state alone when it names no slot, though the call is still
 * logged. Shorthands such as GXSetTevOp and GXSetTevDirect write through the full setters, so the
 * same id checks cover them. Lights take two steps: the GXInitLight functions fill a caller's
 * object, and GXLoadLightObjImm copies it into the state.
 */
#include "host/gx_combiner.h"

#include "host/gx_backend.h"
#include "host/gx_combiner_key.h"
#include "host/os_report.h"

#include <cmath>
#include <set>

GXState::TexGens::TexGens()
{
    // Generator n starts out reading texture coordinate n, so generator 3 takes its source from
    // GX_TG_TEX0 + 3.
    for (int n = 0; n < 8; ++n)
        gen[n].src = u8(GX_TG_TEX0 + n);
    // Each post matrix starts as a 3x4 identity with a zero translation column, so applying one
    // before it is loaded changes nothing.
    for (auto &m : post)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m[r][c] = r == c ? 1.0f : 0.0f;
}

GXState::Tev::Tev()
{
    // Only stage 0 is set up here. With a and d zero, the combiner's d + (1 - c) * a + c * b comes
    // down to b * c, texture times channel.
    Stage &first = stage[0];
    first.coord = GX_TEXCOORD0;
    first.chan = GX_COLOR0A0;
    // modulate: the map (white without one) times the channel
    first.colorIn[0] = GX_CC_ZERO;
    first.colorIn[1] = GX_CC_TEXC;
    first.colorIn[2] = GX_CC_RASC;
    first.colorIn[3] = GX_CC_ZERO;
    first.alphaIn[0] = GX_CA_ZERO;
    first.alphaIn[1] = GX_CA_TEXA;
    first.alphaIn[2] = GX_CA_RASA;
    first.alphaIn[3] = GX_CA_ZERO;
}

namespace
{
// Gives a pointer into the shared state, so writes through it take effect at once. Null means the
// id is out of range, and callers must test for it. The unsigned cast lets one comparison also
// reject negative ids, which become very large numbers.
GXState::Tev::Stage *TevStage(GXTevStageID stage)
{
    if (u32(stage) >= GX_MAX_TEVSTAGE)
        return nullptr;
    return &HostGXState().tev.stage[stage];
}

void SetCtrl(GXState::Channels::Ctrl &ctrl, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
             GXDiffuseFn diffFn, GXAttnFn attnFn)
{
    ctrl.enable = enable ? 1 : 0;
    ctrl.ambSrc = u8(ambSrc);
    ctrl.matSrc = u8(matSrc);
    // Narrowing to eight bits keeps one bit for each of the eight lights that GXLoadLightObjImm
    // can fill.
    ctrl.lightMask = u8(lightMask);
    ctrl.diffFn = u8(diffFn);
    ctrl.attnFn = u8(attnFn);
}

// Which of colour and alpha a channel id names, and of which channel (0 or 1); false for ids that
// name no register.
bool ChannelParts(GXChannelID chan, int *index, bool *colour, bool *alpha)
{
    // The outputs are written only on the paths that return true, so a caller must not read them
    // after false. GX_COLOR1A1 gives index 1 with both flags set, while GX_ALPHA0 gives index 0
    // with alpha alone.
    switch (chan)
    {
        case GX_COLOR0:
        case GX_COLOR1:
            *index = chan == GX_COLOR1;
            *colour = true;
            *alpha = false;
            return true;
        case GX_ALPHA0:
        case GX_ALPHA1:
            *index = chan == GX_ALPHA1;
            *colour = false;
            *alpha = true;
            return true;
        case GX_COLOR0A0:
        case GX_COLOR1A1:
            *index = chan == GX_COLOR1A1;
            *colour = true;
            *alpha = true;
            return true;
        default:
            return false;
    }
}

void SetChanColour(GXColor *regs, GXChannelID chan, GXColor colour)
{
    int index;
    bool rgb, alpha;
    if (!ChannelParts(chan, &index, &rgb, &alpha))
        return;
    // Colour and alpha are written separately because they may be set by separate calls: GX_COLOR0
    // must keep the alpha already stored, and GX_ALPHA0 must keep the red, green and blue.
    if (rgb)
    {
        regs[index].r = colour.r;
        regs[index].g = colour.g;
        regs[index].b = colour.b;
    }
    if (alpha)
        regs[index].a = colour.a;
}
} // namespace

// --- Colour channels and lights

void GXSetNumChans(u8 nChans)
{
    HOST_GX_LOG("GXSetNumChans", "%u", nChans);
    HostGXState().channels.count = nChans;
}

void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, u32 lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn)
{
    HOST_GX_LOG("GXSetChanCtrl", "%d, %u, %d, %d, 0x%x, %d, %d", int(chan), enable, int(ambSrc), int(matSrc), lightMask,
                int(diffFn), int(attnFn));
    GXState::Channels &channels = HostGXState().channels;
    int index;
    bool colour, alpha;
    if (!ChannelParts(chan, &index, &colour, &alpha))
        return;
    // The four control records hold the two colour channels first and the two alpha channels after
    // them. GX_COLOR1A1 therefore writes the same settings to ctrl[1] and ctrl[3], and GX_ALPHA0
    // writes only ctrl[2].
    if (colour)
        SetCtrl(channels.ctrl[index], enable, ambSrc, matSrc, lightMask, diffFn, attnFn);
    if (alpha)
        SetCtrl(channels.ctrl[2 + index], enable, ambSrc, matSrc, lightMask, diffFn, attnFn);
}

void GXSetChanAmbColor(GXChannelID chan, GXColor ambColor)
{
    HOST_GX_LOG("GXSetChanAmbColor", "%d, %u, %u, %u, %u", int(chan), ambColor.r, ambColor.g, ambColor.b, ambColor.a);
    SetChanColour(HostGXState().channels.amb, chan, ambColor);
}

void GXSetChanMatColor(GXChannelID chan, GXColor matColor)
{
    HOST_GX_LOG("GXSetChanMatColor", "%d, %u, %u, %u, %u", int(chan), matColor.r, matColor.g, matColor.b, matColor.a);
    SetChanColour(HostGXState().channels.mat, chan, matColor);
}

// Changes the caller's object alone. A light already loaded keeps its old values until
// GXLoadLightObjImm is called again; the same holds for the other GXInitLight functions.
void GXInitLightColor(GXLightObj *obj, GXColor color)
{
    obj->color = color;
}

void GXInitLightPos(GXLightObj *obj, float x, float y, float z)
{
    obj->pos[0] = x;
    obj->pos[1] = y;
    obj->pos[2] = z;
}

void GXInitLightDir(GXLightObj *obj, float nx, float ny, float nz)
{
    // The direction is stored negated, and the load copies it unchanged, so code reading dir from
    // the object or the state sees the opposite of what was passed: (0, -1, 0) is held as (0, 1,
    // 0).
    obj->dir[0] = -nx;
    obj->dir[1] = -ny;
    obj->dir[2] = -nz;
}

void GXInitLightAttn(GXLightObj *obj, float a0, float a1, float a2, float k0, float k1, float k2)
{
    // The two halves have setters of their own, so either the a or the k coefficients can be
    // replaced without disturbing the other three.
    GXInitLightAttnA(obj, a0, a1, a2);
    GXInitLightAttnK(obj, k0, k1, k2);
}

void GXInitLightAttnA(GXLightObj *obj, float a0, float a1, float a2)
{
    obj->a[0] = a0;
    obj->a[1] = a1;
    obj->a[2] = a2;
}

void GXInitLightAttnK(GXLightObj *obj, float k0, float k1, float k2)
{
    obj->k[0] = k0;
    obj->k[1] = k1;
    obj->k[2] = k2;
}

void GXLoadLightObjImm(const GXLightObj *obj, GXLightID light)
{
    HOST_GX_LOG("GXLoadLightObjImm", "0x%x", u32(light));
    u32 bits = u32(light) & 0xFF;
    // Accepts exactly one set bit. For 6 (binary 110), 6 & 5 is 4, not zero, so the load is
    // dropped. Zero needs its own test, since it would pass the second one and __builtin_ctz has
    // no defined result for it.
    if (bits == 0 || (bits & (bits - 1)) != 0)
        return; // one light a load
    // The position of the single bit is the slot number: 0x01 gives 0, 0x04 gives 2 and 0x80 gives
    // 7.
    int index = __builtin_ctz(bits);
    GXState::Lights::Light &dst = HostGXState().lights.light[index];
    dst.colour = obj->color;
    for (int i = 0; i < 3; ++i)
    {
        dst.a[i] = obj->a[i];
        dst.k[i] = obj->k[i];
        dst.pos[i] = obj->pos[i];
        dst.dir[i] = obj->dir[i];
    }
}

// --- Texture-coordinate generation

void GXSetNumTexGens(u8 nTexGens)
{
    HOST_GX_LOG("GXSetNumTexGens", "%u", nTexGens);
    HostGXState().texGens.count = nTexGens;
}

void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx, GXBool normalize, u32 postMtx)
{
    HOST_GX_LOG("GXSetTexCoordGen2", "%d, %d, %d, %u, %u, %u", int(dst), int(func), int(src), mtx, normalize, postMtx);
    // This check must come before the writes below, because dst indexes two arrays, the generators
    // and the current texture matrices.
    if (u32(dst) >= GX_MAX_TEXCOORD)
        return;
    GXState::TexGens::Gen &gen = HostGXState().texGens.gen[dst];
    gen.type = u8(func);
    gen.src = u8(src);
    // The matrix goes to the matrix index register, where the vertex's own index replaces it.
    HostGXState().matrices.currentTexMtx[dst] = mtx;
    gen.normalize = normalize ? 1 : 0;
    gen.postMtx = u8(postMtx);
}

void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx)
{
    // The short form means no normalising and an identity post matrix. It also overwrites whatever
    // an earlier GXSetTexCoordGen2 set for those two on the same coordinate.
    GXSetTexCoordGen2(dst, func, src, mtx, 0, GX_PTIDENTITY);
}

// --- Combiner stages

void GXSetNumTevStages(u8 nStages)
{
    HOST_GX_LOG("GXSetNumTevStages", "%u", nStages);
    HostGXState().tev.stages = nStages;
}

void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, u32 map, GXChannelID color)
{
    HOST_GX_LOG("GXSetTevOrder", "%d, %d, %u, %d", int(stage), int(coord), map, int(color));
    GXState::Tev::Stage *s = TevStage(stage);
    if (!s)
        return;
    s->coord = u8(coord);
    // The disable flag is tested on the full 32-bit value, before narrowing to a byte could lose
    // it. A map carrying the flag is stored as GX_TEXMAP_NULL, so its map number is not kept.
    s->map = (map & GX_TEX_DISABLE) ? u8(GX_TEXMAP_NULL) : u8(map);
    s->chan = u8(color);
}

void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d)
{
    HOST_GX_LOG("GXSetTevColorIn", "%d, %d, %d, %d, %d", int(stage), int(a), int(b), int(c), int(d));
    GXState::Tev::Stage *s = TevStage(stage);
    if (!s)
        return;
    // The order a, b, c, d matters: a and b are the ends of the blend, c is the weight towards b,
    // and d is added to the result.
    s->colorIn[0] = u8(a);
    s->colorIn[1] = u8(b);
    s->colorIn[2] = u8(c);
    s->colorIn[3] = u8(d);
}

void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d)
{
    HOST_GX_LOG("GXSetTevAlphaIn", "%d, %d, %d, %d, %d", int(stage), int(a), int(b), int(c), int(d));
    GXState::Tev::Stage *s = TevStage(stage);
    if (!s)
        return;
    s->alphaIn[0] = u8(a);
    s->alphaIn[1] = u8(b);
    s->alphaIn[2] = u8(c);
    s->alphaIn[3] = u8(d);
}

void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID outReg)
{
    HOST_GX_LOG("GXSetTevColorOp", "%d, %d, %d, %d, %u, %d", int(stage), int(op), int(bias), int(scale), clamp,
                int(outReg));
    GXState::Tev::Stage *s = TevStage(stage);
    if (!s)
        return;
    s->colorOp = u8(op);
    s->colorBias = u8(bias);
    s->colorScale = u8(scale);
    // Any nonzero GXBool becomes 1, so equal settings are stored as equal bytes.
    s->colorClamp = clamp ? 1 : 0;
    s->colorOut = u8(outReg);
}

void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID outReg)
{
    HOST_GX_LOG("GXSetTevAlphaOp", "%d, %d, %d, %d, %u, %d", int(stage), int(op), int(bias), int(scale), clamp,
                int(outReg));
    GXState::Tev::Stage *s = TevStage(stage);
    if (!s)
        return;
    s->alphaOp = u8(op);
    s->alphaBias = u8(bias);
    s->alphaScale = u8(scale);
    s->alphaClamp = clamp ? 1 : 0;
    s->alphaOut = u8(outReg);
}

// Each mode sets only inputs, and the two calls at the end set the operation for all of them.
// Texture order, constant selections, swap modes and indirect settings of the stage are left as
// they were.
void GXSetTevOp(GXTevStageID stage, GXTevMode mode)
{
    // The shorthand: the stage's inputs for one of five fixed blends, operation add into PREV.
    // Stage 0 reads the channel where the later stages read the previous stage.
    GXTevColorArg carg = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    GXTevAlphaArg aarg = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    switch (mode)
    {
        // Texture times the incoming value, for colour and alpha alike.
        case GX_MODULATE:
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_TEXC, carg, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aarg, GX_CA_ZERO);
            break;
        // Texture alpha is the weight between the incoming colour and the texture colour: incoming
        // 0.2, texture 0.8 and alpha 0.25 give 0.2 * 0.75 + 0.8 * 0.25 = 0.35. The incoming alpha
        // passes through in d.
        case GX_DECAL:
            GXSetTevColorIn(stage, carg, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aarg);
            break;
        // The texture colour is itself the weight, moving the incoming colour towards one:
        // incoming 0.5 and texture 0.25 give 0.5 * 0.75 + 0.25 = 0.625. Alpha is multiplied as in
        // GX_MODULATE.
        case GX_BLEND:
            GXSetTevColorIn(stage, carg, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_TEXA, aarg, GX_CA_ZERO);
            break;
        // With a, b and c zero only d is left, so the texture replaces both incoming colour and
        // alpha.
        case GX_REPLACE:
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
            break;
        case GX_PASSCLR:
        // An unknown mode behaves as GX_PASSCLR: the incoming colour and alpha go through and the
        // texture is not used.
        default:
            GXSetTevColorIn(stage, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, carg);
            GXSetTevAlphaIn(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, aarg);
            break;
    }
    GXSetTevColorOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    GXSetTevAlphaOp(stage, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
}

void GXSetTevColor(GXTevRegID reg, GXColor color)
{
    // Widening first lets both setters share one path. Values from 0 to 255 lie inside the
    // register range, so the wrap in GXSetTevColorS10 leaves them as they are.
    GXColorS10 wide = {s16(color.r), s16(color.g), s16(color.b), s16(color.a)};
    GXSetTevColorS10(reg, wide);
}

void GXSetTevColorS10(GXTevRegID reg, GXColorS10 color)
{
    HOST_GX_LOG("GXSetTevColorS10", "%d, %d, %d, %d, %d", int(reg), color.r, color.g, color.b, color.a);
    // The id is used directly as the row of tev.reg, so anything past GX_TEVREG2 is dropped before
    // the write.
    if (u32(reg) > GX_TEVREG2)
        return;
    // Registers hold 11-bit signed values.
    auto wrap = [](s16 v) { return s16(((v + 1024) & 2047) - 1024); };
    // Out-of-range values wrap instead of clamping. 1023 stays 1023, but 1024 becomes (2048 &
    // 2047) - 1024 = -1024, and -1025 becomes 2047 - 1024 = 1023.
    s16 *dst = HostGXState().tev.reg[reg];
    dst[0] = wrap(color.r);
    dst[1] = wrap(color.g);
    dst[2] = wrap(color.b);
    dst[3] = wrap(color.a);
}

void GXSetTevKColor(GXTevKColorID id, GXColor color)
{
    HOST_GX_LOG("GXSetTevKColor", "%d, %u, %u, %u, %u", int(id), color.r, color.g, color.b, color.a);
    if (u32(id) > GX_KCOLOR3)
        return;
    HostGXState().tev.konst[id] = color;
}

void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel)
{
    HOST_GX_LOG("GXSetTevKColorSel", "%d, %d", int(stage), int(sel));
    if (GXState::Tev::Stage *s = TevStage(stage))
        s->kColorSel = u8(sel);
}

void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel)
{
    HOST_GX_LOG("GXSetTevKAlphaSel", "%d, %d", int(stage), int(sel));
    if (GXState::Tev::Stage *s = TevStage(stage))
        s->kAlphaSel = u8(sel);
}

void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel)
{
    HOST_GX_LOG("GXSetTevSwapMode", "%d, %d, %d", int(stage), int(rasSel), int(texSel));
    if (GXState::Tev::Stage *s = TevStage(stage))
    {
        // Selectors are masked to the four swap tables, so an out-of-range one wraps (5 selects
        // table 1) where a bad stage id is ignored.
        s->rasSwap = u8(rasSel) & 3;
        s->texSwap = u8(texSel) & 3;
    }
}

void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha)
{
    HOST_GX_LOG("GXSetTevSwapModeTable", "%d, %d, %d, %d, %d", int(table), int(red), int(green), int(blue), int(alpha));
    // The table number wraps in the same way, which keeps the row in range without an early
    // return. A table is shared by the stages that select it, so changing one affects them all.
    u8 *dst = HostGXState().tev.swapTable[u32(table) & 3];
    dst[0] = u8(red) & 3;
    dst[1] = u8(green) & 3;
    dst[2] = u8(blue) & 3;
    dst[3] = u8(alpha) & 3;
}

// --- Indirect stages

void GXSetNumIndStages(u8 nIndStages)
{
    HOST_GX_LOG("GXSetNumIndStages", "%u", nIndStages);
    HostGXState().indirect.stages = nIndStages;
}

void GXSetIndTexOrder(GXIndTexStageID indStage, GXTexCoordID coord, GXTexMapID map)
{
    HOST_GX_LOG("GXSetIndTexOrder", "%d, %d, %d", int(indStage), int(coord), int(map));
    if (u32(indStage) >= GX_MAX_INDTEXSTAGE)
        return;
    // Coordinate and map share this record with the scales from GXSetIndTexCoordScale. Each
    // function writes only its own pair, so the two may be called in either order.
    GXState::Indirect::Order &order = HostGXState().indirect.order[indStage];
    order.coord = u8(coord);
    order.map = u8(map);
}

void GXSetIndTexCoordScale(GXIndTexStageID indStage, GXIndTexScale scaleS, GXIndTexScale scaleT)
{
    HOST_GX_LOG("GXSetIndTexCoordScale", "%d, %d, %d", int(indStage), int(scaleS), int(scaleT));
    if (u32(indStage) >= GX_MAX_INDTEXSTAGE)
        return;
    GXState::Indirect::Order &order = HostGXState().indirect.order[indStage];
    order.scaleS = u8(scaleS);
    order.scaleT = u8(scaleT);
}

void GXSetIndTexMtx(GXIndTexMtxID mtxId, const float offset[2][3], s8 scaleExp)
{
    HOST_GX_LOG("GXSetIndTexMtx", "%d, %d", int(mtxId), scaleExp);
    int index;
    switch (mtxId)
    {
        case GX_ITM_0:
        case GX_ITM_1:
        case GX_ITM_2:
            // Ids are counted from GX_ITM_0, so GX_ITM_2 lands in slot 2. A stage's indMtx, by
            // contrast, keeps the id itself and not this slot number.
            index = mtxId - GX_ITM_0;
            break;
        default:
            return; // the dynamic matrices take no values
    }
    GXState::Indirect &ind = HostGXState().indirect;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            ind.mtx[index][r][c] = offset[r][c];
    // The exponent is kept beside the matrix and not multiplied in, so whoever reads the entries
    // has to apply it as well.
    ind.mtxScale[index] = scaleExp;
}

void GXSetTevIndirect(GXTevStageID tevStage, GXIndTexStageID indStage, GXIndTexFormat format, GXIndTexBiasSel biasSel,
                      GXIndTexMtxID matrixSel, GXIndTexWrap wrapS, GXIndTexWrap wrapT, GXBool addPrev, GXBool utcLod,
                      GXIndTexAlphaSel alphaSel)
{
    HOST_GX_LOG("GXSetTevIndirect", "%d, %d, %d, %d, %d, %d, %d, %u, %u, %d", int(tevStage), int(indStage), int(format),
                int(biasSel), int(matrixSel), int(wrapS), int(wrapT), addPrev, utcLod, int(alphaSel));
    GXState::Tev::Stage *s = TevStage(tevStage);
    if (!s)
        return;
    // These fields belong to the combiner stage, not to the indirect stage it names, so several
    // combiner stages can use one indirect stage with different formats, matrices and wraps.
    s->indStage = u8(indStage);
    s->indFormat = u8(format);
    s->indBias = u8(biasSel);
    s->indMtx = u8(matrixSel);
    s->indWrapS = u8(wrapS);
    s->indWrapT = u8(wrapT);
    s->indAddPrev = addPrev ? 1 : 0;
    s->indLod = utcLod ? 1 : 0;
    s->indAlpha = u8(alphaSel);
}

void GXSetTevDirect(GXTevStageID tevStage)
{
    // Turns the indirect offset off by resetting every indirect field of the stage, so no matrix,
    // wrap or add-previous setting survives from an earlier GXSetTevIndirect.
    GXSetTevIndirect(tevStage, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_OFF, GX_ITW_OFF, 0, 0,
                     GX_ITBA_OFF);
}

// --- Alpha compare and fog

void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1)
{
    HOST_GX_LOG("GXSetAlphaCompare", "%d, %u, %d, %d, %u", int(comp0), ref0, int(op), int(comp1), ref1);
    // Holds two comparisons and the operation joining them. They are replaced together, so a
    // caller changing one reference value must pass the other settings again.
    GXState::AlphaCompare &ac = HostGXState().alphaCompare;
    ac.comp0 = u8(comp0);
    ac.ref0 = ref0;
    ac.op = u8(op);
    ac.comp1 = u8(comp1);
    ac.ref1 = ref1;
}

void GXSetFog(GXFogType type, float startZ, float endZ, float nearZ, float farZ, GXColor color)
{
    HOST_GX_LOG("GXSetFog", "%d, %g, %g, %g, %g, %u, %u, %u", int(type), double(startZ), double(endZ), double(nearZ),
                double(farZ), color.r, color.g, color.b);
    GXState::Fog &fog = HostGXState().fog;
    fog.type = u8(type);
    fog.startZ = startZ;
    fog.endZ = endZ;
    fog.nearZ = nearZ;
    fog.farZ = farZ;
    fog.colour = color;
}

void HostGXSetFogColor(GXColor color)
{
    HOST_GX_LOG("HostGXSetFogColor", "%u, %u, %u", color.r, color.g, color.b);
    // Leaves the fog type and the four distances in place; a later GXSetFog replaces this colour
    // along with them.
    HostGXState().fog.colour = color;
}
