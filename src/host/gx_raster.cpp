/*
 * Keeps the raster settings and transform matrices that draws use. The raster, viewport and
 * projection calls write their fields of the shared state record directly. Position, normal and
 * texture matrices and the current matrix index are instead turned into words at transform-unit
 * addresses, which go either to the display list being recorded or to HostGXApplyXF. That function
 * decodes each address back into a matrix, row and column, so immediate loads and address-based
 * loads share one decoder. Matrix ids are row numbers, three rows to a matrix, and a refused id is
 * reported and changes nothing.
 */
#include "host/gx_raster.h"

#include "host/gx_backend.h"
#include "host/gx_displaylist.h"
#include "host/os_report.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr u32 kXFMatrixMemory = 0x000;     // 64 rows of 4 words
constexpr u32 kXFNormalMemory = 0x400;     // 32 rows of 3 words
constexpr u32 kXFPostMatrixMemory = 0x500; // 64 rows of 4 words
constexpr u32 kXFMatrixIndexA = 0x1018;
constexpr u32 kXFMatrixIndexB = 0x1019;

// memcpy copies the bit pattern without breaking the aliasing rules; 1.0f becomes 0x3F800000.
u32 FloatBits(float f)
{
    u32 bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

float BitsFloat(u32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Sends transform-unit words: into the list being recorded, else straight to the state.
void SendXF(u32 address, const u32 *words, u32 count)
{
    if (HostGXRecordingList())
        HostGXRecordXF(address, words, count);
    else
        HostGXApplyXF(address, words, count);
}

// Packs the top left rows x columns of mtx, row by row, and sends them as one load. The buffer
// holds 12 words, so 3 x 4 is the largest shape a caller may ask for.
void LoadRows(const Mtx mtx, u32 address, int rows, int columns)
{
    u32 words[12];
    u32 n = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            words[n++] = FloatBits(mtx[r][c]);
    SendXF(address, words, n);
}

// Stores one word by its address and returns false for an address with no field behind it. Rows 0
// to 29 are the ten position matrices and rows 30 to 59 the ten texture matrices; rows 60 to 63
// are ignored. For example, address 125 is row 31, column 1, which is tex[0][1][1].
bool ApplyMatrixWord(u32 address, u32 word)
{
    GXState::Matrices &m = HostGXState().matrices;
    float value = BitsFloat(word);
    if (address < kXFMatrixMemory + 0x100)
    {
        u32 row = address / 4, column = address % 4;
        if (row < 30)
            m.pos[row / 3][row % 3][column] = value;
        else if (row < 60)
            m.tex[(row - 30) / 3][(row - 30) % 3][column] = value;
        else
            return false;
        return true;
    }
    if (address >= kXFNormalMemory && address < kXFNormalMemory + 0x60)
    {
        // Normal rows are three words wide: address 0x409 gives index 9, row 3, column 0, so
        // nrm[1][0][0].
        u32 index = address - kXFNormalMemory, row = index / 3, column = index % 3;
        if (row >= 30)
            return false;
        m.nrm[row / 3][row % 3][column] = value;
        return true;
    }
    if (address >= kXFPostMatrixMemory && address < kXFPostMatrixMemory + 0x100)
    {
        // The base 0x500 is a multiple of 4, so the column can be taken from the whole address.
        u32 row = (address - kXFPostMatrixMemory) / 4, column = address % 4;
        if (row >= 60)
            return false;
        HostGXState().texGens.post[row / 3][row % 3][column] = value;
        return true;
    }
    if (address == kXFMatrixIndexA)
    {
        // Six bits per index: the position matrix lowest, then texture matrices 0 to 3. The second
        // register holds 4 to 7 from bit 0. HostGXMatrixIndexWords packs the same layout.
        m.currentPosMtx = word & 0x3F;
        for (int i = 0; i < 4; ++i)
            m.currentTexMtx[i] = (word >> (6 + 6 * i)) & 0x3F;
        return true;
    }
    if (address == kXFMatrixIndexB)
    {
        for (int i = 0; i < 4; ++i)
            m.currentTexMtx[4 + i] = (word >> (6 * i)) & 0x3F;
        return true;
    }
    return false;
}

// An id must be the first row of a matrix: 0, 3, 6 up to 57. This covers texture matrices as well,
// so callers that need a position/normal matrix also test for id below 30.
bool ValidPosMtx(u32 id)
{
    return id < 60 && id % 3 == 0;
}

void StoreViewport(float left, float top, float wd, float ht, float nearz, float farz)
{
    float *v = HostGXState().matrices.viewport;
    v[0] = left;
    v[1] = top;
    v[2] = wd;
    v[3] = ht;
    v[4] = nearz;
    v[5] = farz;
}

const char *Bool(GXBool b)
{
    return b ? "1" : "0";
}
} // namespace

bool HostGXApplyXF(u32 address, const u32 *words, u32 count)
{
    bool all = true;
    // The word is applied before all is tested, so an ignored word does not stop the ones after
    // it.
    for (u32 i = 0; i < count; ++i)
        all = ApplyMatrixWord(address + i, words[i]) && all;
    // A texture matrix loaded from its first row as two rows only is a 2 x 4 matrix.
    if (address >= 30 * 4 && address < 60 * 4 && (address / 4 - 30) % 3 == 0 && address % 4 == 0)
        HostGXState().matrices.texIs2x4[(address / 4 - 30) / 3] = count == 8;
    return all;
}

// The inverse of the two index cases in ApplyMatrixWord. With position matrix 0 and every texture
// matrix at 60 the words are 0x3CF3CF00 and 0x00F3CF3C.
void HostGXMatrixIndexWords(u32 *a, u32 *b)
{
    const GXState::Matrices &m = HostGXState().matrices;
    *a = m.currentPosMtx & 0x3F;
    *b = 0;
    for (int i = 0; i < 4; ++i)
    {
        *a |= (m.currentTexMtx[i] & 0x3F) << (6 + 6 * i);
        *b |= (m.currentTexMtx[4 + i] & 0x3F) << (6 * i);
    }
}

void GXSetCullMode(GXCullMode mode)
{
    HOST_GX_LOG("GXSetCullMode", "%d", int(mode));
    HostGXState().raster.cullMode = u8(mode & 3);
}

void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable)
{
    HOST_GX_LOG("GXSetZMode", "%s, %d, %s", Bool(compareEnable), int(func), Bool(updateEnable));
    GXState::Raster &r = HostGXState().raster;
    r.depthTest = compareEnable ? 1 : 0;
    r.depthFunc = u8(func & 7);
    r.depthUpdate = updateEnable ? 1 : 0;
}

void GXSetZCompLoc(GXBool beforeTex)
{
    HOST_GX_LOG("GXSetZCompLoc", "%s", Bool(beforeTex));
    HostGXState().raster.depthBeforeTexture = beforeTex ? 1 : 0;
}

void GXSetColorUpdate(GXBool updateEnable)
{
    HOST_GX_LOG("GXSetColorUpdate", "%s", Bool(updateEnable));
    HostGXState().raster.colourUpdate = updateEnable ? 1 : 0;
}

void GXSetAlphaUpdate(GXBool updateEnable)
{
    HOST_GX_LOG("GXSetAlphaUpdate", "%s", Bool(updateEnable));
    HostGXState().raster.alphaUpdate = updateEnable ? 1 : 0;
}

void GXSetBlendMode(GXBlendMode type, GXBlendFactor srcFactor, GXBlendFactor dstFactor, GXLogicOp op)
{
    HOST_GX_LOG("GXSetBlendMode", "%d, %d, %d, %d", int(type), int(srcFactor), int(dstFactor), int(op));
    GXState::Raster &r = HostGXState().raster;
    // Each value is masked to its register width, so the state holds 0 to 3 for the mode, 0 to 7
    // for the factors and 0 to 15 for the logic operation.
    r.blendMode = u8(type & 3);
    r.blendSrc = u8(srcFactor & 7);
    r.blendDst = u8(dstFactor & 7);
    r.logicOp = u8(op & 15);
}

void GXSetDither(GXBool dither)
{
    HOST_GX_LOG("GXSetDither", "%s", Bool(dither));
    HostGXState().raster.dither = dither ? 1 : 0;
}

void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht)
{
    HOST_GX_LOG("GXSetScissor", "%u, %u, %u, %u", left, top, wd, ht);
    u32 *s = HostGXState().raster.scissor;
    // The corner is clamped first because the size limits subtract it; unsigned subtraction would
    // wrap if it lay outside. Left 600 with width 100 gives width 40, and left 700 gives left 640
    // with width 0.
    s[0] = std::min<u32>(left, kHostEFBWidth);
    s[1] = std::min<u32>(top, kHostEFBHeight);
    s[2] = std::min<u32>(wd, kHostEFBWidth - s[0]);
    s[3] = std::min<u32>(ht, kHostEFBHeight - s[1]);
}

void GXGetScissor(u32 *left, u32 *top, u32 *wd, u32 *ht)
{
    const u32 *s = HostGXState().raster.scissor;
    *left = s[0];
    *top = s[1];
    *wd = s[2];
    *ht = s[3];
}

void GXSetViewport(float left, float top, float wd, float ht, float nearz, float farz)
{
    HOST_GX_LOG("GXSetViewport", "%g, %g, %g, %g, %g, %g", double(left), double(top), double(wd), double(ht),
                double(nearz), double(farz));
    StoreViewport(left, top, wd, ht, nearz, farz);
}

void GXSetViewportJitter(float left, float top, float wd, float ht, float nearz, float farz, u32 field)
{
    HOST_GX_LOG("GXSetViewportJitter", "%g, %g, %g, %g, %g, %g, %u", double(left), double(top), double(wd),
                double(ht), double(nearz), double(farz), field);
    // With top 0, field 0 stores -0.5 and any other field stores 0.
    StoreViewport(left, field == 0 ? top - 0.5f : top, wd, ht, nearz, farz);
}

void GXSetZTexture(GXZTexOp op, u32 fmt, u32 bias)
{
    HOST_GX_LOG("GXSetZTexture", "%d, %u, %u", int(op), fmt, bias);
    GXState::Raster &r = HostGXState().raster;
    r.zTexOp = u8(op);
    r.zTexFormat = u8(fmt);
    // Keeps the low 24 bits, so a larger bias wraps rather than saturates.
    r.zTexBias = bias & kHostGXMaxZ;
}

void GXSetProjection(const Mtx44 mtx, GXProjectionType type)
{
    HOST_GX_LOG("GXSetProjection", "%s", type == GX_ORTHOGRAPHIC ? "ortho" : "persp");
    GXState::Matrices &m = HostGXState().matrices;
    // Copies all 16 floats, so both projection types share one layout and the flag tells them
    // apart.
    std::memcpy(m.projection, mtx, sizeof(m.projection));
    m.orthographic = type == GX_ORTHOGRAPHIC;
}

void GXLoadPosMtxImm(const Mtx mtx, u32 id)
{
    HOST_GX_LOG("GXLoadPosMtxImm", "%u", id);
    if (!ValidPosMtx(id))
    {
        OSReport("GX: GXLoadPosMtxImm to matrix %u refused\n", id);
        return;
    }
    // Four words a row: id 3 starts at address 12 and fills pos[1]. An id from 30 up lands in a
    // texture matrix, which its 12 words mark as 3 x 4.
    LoadRows(mtx, kXFMatrixMemory + id * 4, 3, 4);
}

void GXLoadNrmMtxImm(const Mtx mtx, u32 id)
{
    HOST_GX_LOG("GXLoadNrmMtxImm", "%u", id);
    if (!ValidPosMtx(id) || id >= 30)
    {
        OSReport("GX: GXLoadNrmMtxImm to matrix %u refused\n", id);
        return;
    }
    // Three words a row, so the fourth column of mtx is left out.
    LoadRows(mtx, kXFNormalMemory + id * 3, 3, 3);
}

void GXLoadTexMtxImm(const Mtx mtx, u32 id, GXTexMtxType type)
{
    HOST_GX_LOG("GXLoadTexMtxImm", "%u, %d", id, int(type));
    // The row count also tells HostGXApplyXF the shape: 8 words mark the texture matrix as 2 x 4,
    // 12 words as 3 x 4.
    int rows = type == GX_MTX2x4 ? 2 : 3;
    // Post-transform ids are turned into rows counted from the first such id. Anything not matched
    // here must pass the ordinary matrix test below.
    if (id >= GX_PTTEXMTX0 && id <= GX_PTTEXMTX19 && (id - GX_PTTEXMTX0) % 3 == 0 && type == GX_MTX3x4)
    {
        LoadRows(mtx, kXFPostMatrixMemory + (id - GX_PTTEXMTX0) * 4, 3, 4);
        return;
    }
    if (!ValidPosMtx(id))
    {
        OSReport("GX: GXLoadTexMtxImm to matrix %u (type %d) refused\n", id, int(type));
        return;
    }
    LoadRows(mtx, kXFMatrixMemory + id * 4, rows, 4);
}

void GXSetCurrentMtx(u32 id)
{
    HOST_GX_LOG("GXSetCurrentMtx", "%u", id);
    if (!ValidPosMtx(id) || id >= 30)
    {
        OSReport("GX: GXSetCurrentMtx(%u) refused\n", id);
        return;
    }
    u32 a, b;
    // The register also carries texture matrix indices 0 to 3, so the word is rebuilt from the
    // current state and only its low six bits are replaced. Sending the bare id would set those
    // four indices to 0.
    HostGXMatrixIndexWords(&a, &b);
    a = (a & ~0x3Fu) | id;
    SendXF(kXFMatrixIndexA, &a, 1);
}
