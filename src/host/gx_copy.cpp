/*
 * Turns the copy settings that the GX setters leave in HostGXState into a CopyJob and hands it to
 * the back end in force. A display copy passes straight through and then ends the frame with
 * HostGXFrameCopied. A texture copy is also entered in a fixed table keyed by destination address,
 * which HostGXFindCopyTarget and HostGXReadCopy search later. The setters do little checking, so
 * clipping and the refusal of empty or unsupported copies happen when GXCopyDisp or GXCopyTex
 * runs. The table has no lock.
 */
#include "host/gx_copy.h"

#include "base/bptr32.h"
#include "host/gx_backend.h"
#include "host/gx_context.h"
#include "host/gx_tex_decode.h"
#include "host/gx_vertex.h"
#include "host/os_report.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Copy targets are few (the capture buffers of the renderer): a fixed table, the oldest recycled.
constexpr u32 kMaxCopyTargets = 64;

// A slot of targets means something only while the same index of live is true, and liveCount must
// equal the number of true entries. TargetFor and Forget keep the three in step, so slots should
// be taken and released through them.
struct CopyTargets
{
    HostGXCopyTarget targets[kMaxCopyTargets];
    bool live[kMaxCopyTargets];
    u32 liveCount; // so that the texture cache's look-up costs one test while there are none
    // Goes up by one with each texture copy and is stamped into lastCopy, so the smallest stamp
    // marks the slot to recycle.
    u32 clock;
};

CopyTargets &Targets()
{
    // Host bookkeeping, kept out of the game's pools.
    static CopyTargets targets{};
    return targets;
}

// The table key. GXCopyTex and HostGXReadCopy both convert through here, so the same destination
// pointer finds the same slot.
u32 AddressOf(const void *pointer)
{
    return bPtr32<void>(const_cast<void *>(pointer)).Raw();
}

// The gate in front of the table: a format refused here never becomes a target, which is why
// EncodeTexel can let its default case stand for RGBA8.
bool IsCopyFormat(u32 format)
{
    switch (format)
    {
        case GX_TF_I8:
        case GX_TF_Z8:
        case GX_CTF_A8:
        case GX_TF_IA8:
        case GX_TF_RGB565:
        case GX_TF_RGB5A3:
        case GX_TF_RGBA8:
        case GX_TF_Z24X8:
            return true;
        default:
            return false;
    }
}

// Clips a rectangle to the EFB; false when nothing of it is left.
bool ClipToEFB(const u16 rect[4], HostGXBackend::CopyJob *job)
{
    // The origin is clamped first and the far edge is measured from the clamped origin, so a
    // rectangle starting past the edge ends up with width 0 rather than a negative one. A source
    // 200 wide that starts 100 short of the right edge keeps 100 columns.
    int left = rect[0] < kHostEFBWidth ? rect[0] : kHostEFBWidth;
    int top = rect[1] < kHostEFBHeight ? rect[1] : kHostEFBHeight;
    int right = left + rect[2] < kHostEFBWidth ? left + rect[2] : kHostEFBWidth;
    int bottom = top + rect[3] < kHostEFBHeight ? top + rect[3] : kHostEFBHeight;
    job->srcX = left;
    job->srcY = top;
    job->srcWidth = right - left;
    job->srcHeight = bottom - top;
    if (right - left != rect[2] || bottom - top != rect[3])
        OSReport("GX: copy source %u,%u %ux%u reaches past the EFB; clipped\n", rect[0], rect[1], rect[2], rect[3]);
    return job->srcWidth > 0 && job->srcHeight > 0;
}

// What every copy shares: the filter, the clear and how the EFB's format reads.
HostGXBackend::CopyJob JobFromState(GXBool clear)
{
    const GXState &state = HostGXState();
    const GXState::Copy &copy = state.copy;
    HostGXBackend::CopyJob job{};
    job.filterOn = copy.verticalFilter;
    // Seven weights fold into three, for the row above, the row itself and the row below. The
    // pass-through set 0, 0, 21, 22, 21, 0, 0 gives 0, 64, 0. With six-bit weights the largest sum
    // is 3 * 63 = 189, which still fits a u8.
    job.filter[0] = u8(copy.vfilter[0] + copy.vfilter[1]);
    job.filter[1] = u8(copy.vfilter[2] + copy.vfilter[3] + copy.vfilter[4]);
    job.filter[2] = u8(copy.vfilter[5] + copy.vfilter[6]);
    // Of the EFB formats, RGBA6_Z24 is the one whose stored alpha is used; with another format the
    // copy reads as opaque.
    job.alphaOpaque = state.pixel.format != GX_PF_RGBA6_Z24;
    // 256 is one source row per output row. GXCopyDisp replaces this and the gamma; a texture copy
    // keeps both.
    job.rowStep = 256;
    job.gamma = 1.0f;
    job.clear = clear != 0;
    job.clearColour = state.copyClear.colour;
    job.clearZ = state.copyClear.z;
    // The clear obeys the colour, alpha and depth update switches, so a plane whose updates are
    // off keeps its contents.
    job.clearRGB = state.raster.colourUpdate != 0;
    job.clearAlpha = state.raster.alphaUpdate != 0;
    job.clearDepth = state.raster.depthUpdate != 0;
    return job;
}

// Display rows that a source of height rows fills at rowStep source rows per display row (1/256).
u32 DisplayRows(u32 height, u32 rowStep)
{
    // Counts the steps that still land inside the source, plus the first row. 240 rows at step 128
    // give 239 * 256 / 128 + 1 = 479, not 480; at step 256 they give 240. A height of 0 is caught
    // first because height - 1 would wrap.
    return height ? ((height - 1) * 256) / rowStep + 1 : 0;
}

// The index must be live, or liveCount goes wrong. The texture is freed through the back end that
// made it, so that back end has to outlive its targets.
void Forget(CopyTargets &all, u32 index)
{
    HostGXCopyTarget &t = all.targets[index];
    if (t.owner && t.view.copyTexture)
        t.owner->FreeCopyTexture(t.view.copyTexture);
    t = HostGXCopyTarget{};
    all.live[index] = false;
    --all.liveCount;
}

// The target of address, made (recycling the oldest when the table is full) when there is none.
u32 TargetFor(CopyTargets &all, u32 address)
{
    u32 freeSlot = kMaxCopyTargets;
    u32 oldest = 0;
    for (u32 i = 0; i < kMaxCopyTargets; ++i)
    {
        if (all.live[i] && all.targets[i].address == address)
            return i;
        if (!all.live[i] && freeSlot == kMaxCopyTargets)
            freeSlot = i;
        // The result is used only when no slot is free, and then all slots are live, so starting
        // the search from slot 0 is sound.
        if (all.live[i] && all.targets[i].lastCopy < all.targets[oldest].lastCopy)
            oldest = i;
    }
    if (freeSlot == kMaxCopyTargets)
    {
        OSReport("GX: more than %u copy targets; the copy at 0x%08x is forgotten\n", kMaxCopyTargets,
                 all.targets[oldest].address);
        Forget(all, oldest);
        freeSlot = oldest;
    }
    all.live[freeSlot] = true;
    ++all.liveCount;
    // Starts from a zeroed target: with no owner and no texture, GXCopyTex asks the back end for a
    // new texture instead of reusing one.
    all.targets[freeSlot] = HostGXCopyTarget{};
    all.targets[freeSlot].address = address;
    return freeSlot;
}

// Texels of 16 bits are stored high byte first whatever the host's byte order.
inline void PutBe16(u8 *p, u32 v)
{
    p[0] = u8(v >> 8);
    p[1] = u8(v);
}

// Writes one texel (RGBA8 as the format decodes) at texel index i of its tile.
void EncodeTexel(u32 layout, const u8 *c, u32 i, u8 *tile)
{
    switch (layout)
    {
        case GX_TF_I8:
            // Z8 and A8 copies arrive here as I8 too, so red carries the value for all three.
            tile[i] = c[0];
            break;
        case GX_TF_IA8:
            tile[2 * i] = c[3];
            tile[2 * i + 1] = c[0];
            break;
        case GX_TF_RGB565:
            PutBe16(tile + 2 * i, (u32(c[0] >> 3) << 11) | (u32(c[1] >> 2) << 5) | (c[2] >> 3));
            break;
        case GX_TF_RGB5A3:
            // Full alpha selects the form with the top bit set and five bits a colour: 255, 128, 0
            // becomes 0xFE00. Any lower alpha takes the other form, three bits of alpha and four a
            // colour, so alpha 254 is stored as 7 and costs colour precision.
            if (c[3] == 0xFF)
                PutBe16(tile + 2 * i, 0x8000 | (u32(c[0] >> 3) << 10) | (u32(c[1] >> 3) << 5) | (c[2] >> 3));
            else
                PutBe16(tile + 2 * i, (u32(c[3] >> 5) << 12) | (u32(c[0] >> 4) << 8) | (u32(c[1] >> 4) << 4) | (c[2] >> 4));
            break;
        default: // RGBA8: alpha-red pairs, then green-blue pairs
            tile[2 * i] = c[3];
            tile[2 * i + 1] = c[0];
            tile[32 + 2 * i] = c[1];
            tile[32 + 2 * i + 1] = c[2];
            break;
    }
}

// Encodes a width x height RGBA8 picture in the tiled layout of format; out holds its image size.
void EncodeImage(u32 format, const u8 *rgba, u32 width, u32 height, u8 *out)
{
    u32 layout = HostGXCopyLayoutFormat(format);
    HostGXTileShape tile{};
    HostGXGetTileShape(layout, &tile);
    for (u32 ty = 0; ty < height; ty += tile.height)
    {
        for (u32 tx = 0; tx < width; tx += tile.width, out += tile.bytes)
        {
            // Tiles are written whole even where the picture ends inside one. With tiles 4 texels
            // wide, a picture 6 wide takes two across, and the last two columns of the second stay
            // zero.
            std::memset(out, 0, tile.bytes);
            for (u32 y = 0; y < tile.height && ty + y < height; ++y)
                for (u32 x = 0; x < tile.width && tx + x < width; ++x)
                    EncodeTexel(layout, rgba + (size_t(ty + y) * width + tx + x) * 4, y * tile.width + x, out);
        }
    }
}
} // namespace

void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht)
{
    HOST_GX_LOG("GXSetDispCopySrc", "%u, %u, %u, %u", left, top, wd, ht);
    u16 *src = HostGXState().copy.dispSrc;
    src[0] = left;
    src[1] = top;
    src[2] = wd;
    src[3] = ht;
}

void GXSetDispCopyDst(u16 wd, u16 ht)
{
    HOST_GX_LOG("GXSetDispCopyDst", "%u, %u", wd, ht);
    HostGXState().copy.dispDstWidth = wd;
    HostGXState().copy.dispDstHeight = ht;
}

u32 GXSetDispCopyYScale(float vscale)
{
    HOST_GX_LOG("GXSetDispCopyYScale", "%g", double(vscale));
    // The scaler steps through the source in 1/256 of a row, 1 to 511 of them a display row.
    float step = vscale > 0.0f ? 256.0f / vscale : 0.0f;
    // The fraction is dropped: scale 2 gives step 128, and 1.5 gives 170. A scale that is zero,
    // negative or not a number ends at step 1; the negated range test below reports those as well.
    u32 rowStep = step < 1.0f ? 1u : step > 511.0f ? 511u : u32(step);
    if (!(vscale >= 256.0f / 511.0f && vscale <= 256.0f))
        OSReport("GX: display copy scale %g cannot be made; %g used\n", double(vscale), 256.0 / rowStep);
    GXState::Copy &copy = HostGXState().copy;
    copy.dispYScale = rowStep;
    // Uses the source height as set, before clipping, so GXSetDispCopySrc has to come first for
    // the answer to fit the coming copy.
    return DisplayRows(copy.dispSrc[3], rowStep);
}

void GXSetDispCopyGamma(GXGamma gamma)
{
    HOST_GX_LOG("GXSetDispCopyGamma", "%d", int(gamma));
    HostGXState().copy.dispGamma = u8(gamma <= GX_GM_2_2 ? gamma : GX_GM_1_0);
}

void GXSetCopyFilter(GXBool aa, const u8 sample_pattern[12][2], GXBool vf, const u8 vfilter[7])
{
    HOST_GX_LOG("GXSetCopyFilter", "%u, pattern, %u, %u %u %u %u %u %u %u", aa, vf, vf && vfilter ? vfilter[0] : 0,
                vf && vfilter ? vfilter[1] : 0, vf && vfilter ? vfilter[2] : 0, vf && vfilter ? vfilter[3] : 0,
                vf && vfilter ? vfilter[4] : 0, vf && vfilter ? vfilter[5] : 0, vf && vfilter ? vfilter[6] : 0);
    GXState::Copy &copy = HostGXState().copy;
    copy.antiAlias = aa != 0;
    if (aa && sample_pattern)
        std::memcpy(copy.samplePattern, sample_pattern, sizeof(copy.samplePattern));
    // Asking for the filter without weights counts as filter off.
    copy.verticalFilter = vf != 0 && vfilter != nullptr;
    static const u8 kPassThrough[7] = {0, 0, 21, 22, 21, 0, 0};
    std::memcpy(copy.vfilter, copy.verticalFilter ? vfilter : kPassThrough, sizeof(copy.vfilter));
    for (u8 &weight : copy.vfilter)
        weight &= 0x3F; // six bits a weight
}

void GXSetFieldMode(GXBool field_mode, GXBool half_aspect_ratio)
{
    HOST_GX_LOG("GXSetFieldMode", "%u, %u", field_mode, half_aspect_ratio);
    HostGXState().copy.fieldMode = field_mode != 0;
    HostGXState().copy.halfAspectRatio = half_aspect_ratio != 0;
}

void GXCopyDisp(void *dest, GXBool clear)
{
    HOST_GX_LOG("GXCopyDisp", "%p, %u", dest, clear);
    HostGXKeepLastPrimitive(); // the frame's arrays may be used again once it is copied out
    const GXState::Copy &copy = HostGXState().copy;
    HostGXBackend::CopyJob job = JobFromState(clear);
    // A skipped copy does no clear and does not end the frame either. ClipToEFB also fills the
    // job's source rectangle, which the lines below read.
    if (!dest || !ClipToEFB(copy.dispSrc, &job) || copy.dispDstWidth == 0 || copy.dispDstHeight == 0)
    {
        OSReport("GX: GXCopyDisp to %p with nothing to copy; skipped\n", dest);
        return;
    }
    static const float kGamma[3] = {1.0f, 1.7f, 2.2f};
    job.dstWidth = copy.dispDstWidth;
    job.dstHeight = copy.dispDstHeight;
    job.rowStep = copy.dispYScale;
    u32 rows = DisplayRows(u32(job.srcHeight), job.rowStep);
    // The rows are recounted from the clipped source and capped by the buffer: 479 scaled rows
    // into a buffer 448 high write 448.
    job.rows = int(rows < copy.dispDstHeight ? rows : copy.dispDstHeight);
    job.format = HostGXBackend::kDisplayFormat;
    job.gamma = kGamma[copy.dispGamma <= GX_GM_2_2 ? copy.dispGamma : 0];
    HostGXGetBackend().CopyDisplay(dest, job);
    HostGXFrameCopied();
}

void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht)
{
    HOST_GX_LOG("GXSetTexCopySrc", "%u, %u, %u, %u", left, top, wd, ht);
    u16 *src = HostGXState().copy.texSrc;
    src[0] = left;
    src[1] = top;
    src[2] = wd;
    src[3] = ht;
}

void GXSetTexCopyDst(u16 wd, u16 ht, GXTexFmt fmt, GXBool mipmap)
{
    HOST_GX_LOG("GXSetTexCopyDst", "%u, %u, %d, %u", wd, ht, int(fmt), mipmap);
    GXState::Copy &copy = HostGXState().copy;
    copy.texDstWidth = wd;
    copy.texDstHeight = ht;
    copy.texFormat = u32(fmt);
    copy.texHalve = mipmap != 0;
}

void GXCopyTex(void *dest, GXBool clear)
{
    HOST_GX_LOG("GXCopyTex", "%p, %u", dest, clear);
    const GXState::Copy &copy = HostGXState().copy;
    HostGXBackend::CopyJob job = JobFromState(clear);
    if (!IsCopyFormat(copy.texFormat))
    {
        OSReport("GX: GXCopyTex into format 0x%x, which copies do not write; skipped\n", copy.texFormat);
        return;
    }
    u32 imageSize = HostGXTexImageSize(copy.texFormat, copy.texDstWidth, copy.texDstHeight, 1);
    if (!dest || imageSize == 0 || !ClipToEFB(copy.texSrc, &job))
    {
        OSReport("GX: GXCopyTex to %p of %ux%u with nothing to copy; skipped\n", dest, copy.texDstWidth,
                 copy.texDstHeight);
        return;
    }
    job.dstWidth = copy.texDstWidth;
    job.dstHeight = copy.texDstHeight;
    job.rows = job.dstHeight;
    job.format = copy.texFormat;
    job.halve = copy.texHalve;

    CopyTargets &all = Targets();
    HostGXCopyTarget &t = all.targets[TargetFor(all, AddressOf(dest))];
    HostGXBackend &backend = HostGXGetBackend();
    // A repeated copy to one address offers the back end its earlier texture; 0 means there is
    // none. If another back end made the old texture, that one frees it, since a handle means
    // nothing outside its owner.
    u32 texture = t.owner == &backend ? t.view.copyTexture : 0;
    if (t.owner && t.owner != &backend && t.view.copyTexture)
        t.owner->FreeCopyTexture(t.view.copyTexture);
    t.owner = &backend;
    t.width = job.dstWidth;
    t.height = job.dstHeight;
    t.format = job.format;
    t.imageSize = imageSize;
    // The hash below is taken at this invalidation count, so look-ups need not hash again until
    // the count moves.
    t.checkedInvalidate = HostGXGetTextureState().invalidates;
    t.lastCopy = ++all.clock;
    t.view.width = t.width;
    t.view.height = t.height;
    t.view.levels = 1;
    t.view.format = t.format;
    t.view.pixels = nullptr;
    ++t.view.version;
    t.view.copyTexture = backend.CopyTexture(texture, job);
    // The bytes the address holds now: a later change to them means the CPU put an image there.
    // Only a kept copy is found again, so a back end that keeps none (the null one) needs no hash.
    t.contents = t.view.copyTexture ? HostGXHashBytes(dest, imageSize) : 0;
}

// The result points into the table, so it holds only until that slot is forgotten, recycled or
// copied to again.
const HostGXCachedTexture *HostGXFindCopyTarget(u32 address, u32 width, u32 height, u32 format)
{
    CopyTargets &all = Targets();
    for (u32 i = 0; i < kMaxCopyTargets && all.liveCount != 0; ++i)
    {
        HostGXCopyTarget &t = all.targets[i];
        if (!all.live[i] || t.address != address)
            continue;
        // A back end that keeps no copy (the null one) leaves the memory's bytes to be drawn.
        if (t.width != width || t.height != height || !t.view.copyTexture ||
            (format != t.format && format != HostGXCopyLayoutFormat(t.format)))
            return nullptr;
        u32 invalidates = HostGXGetTextureState().invalidates;
        if (t.checkedInvalidate != invalidates)
        {
            // Recorded before the hash, so an unchanged image is hashed at most once per
            // invalidation count, however often it is drawn.
            t.checkedInvalidate = invalidates;
            if (HostGXHashBytes(reinterpret_cast<const void *>(uintptr_t(address)), t.imageSize) != t.contents)
            {
                Forget(all, i);
                return nullptr;
            }
        }
        return &t.view;
    }
    return nullptr;
}

bool HostGXReadCopy(const void *dest, u8 *out, u32 size)
{
    CopyTargets &all = Targets();
    u32 address = AddressOf(dest);
    for (u32 i = 0; i < kMaxCopyTargets; ++i)
    {
        const HostGXCopyTarget &t = all.targets[i];
        if (!all.live[i] || t.address != address)
            continue;
        // Checked against the whole tiled image size, because EncodeImage writes full tiles
        // without knowing the size of out. On any failure out is left untouched.
        if (size < t.imageSize || !t.owner || !t.view.copyTexture)
            return false;
        // Host memory, not the game's pools: the read-back has no counterpart on the console.
        u8 *rgba = static_cast<u8 *>(std::malloc(size_t(t.width) * t.height * 4));
        bool read = rgba && t.owner->ReadCopyTexture(t.view.copyTexture, int(t.width), int(t.height), rgba);
        if (read)
            EncodeImage(t.format, rgba, t.width, t.height, out);
        std::free(rgba);
        return read;
    }
    return false;
}

u32 HostGXCopyLayoutFormat(u32 copyFormat)
{
    switch (copyFormat)
    {
        case GX_TF_Z8:
        case GX_CTF_A8:
            return GX_TF_I8;
        case GX_TF_Z24X8:
            return GX_TF_RGBA8;
        default:
            return copyFormat;
    }
}

void HostGXResetCopyTargets()
{
    CopyTargets &all = Targets();
    for (u32 i = 0; i < kMaxCopyTargets; ++i)
        if (all.live[i])
            Forget(all, i);
    // Restarting the clock is sound only with the table empty; surviving targets would hold higher
    // stamps and make new copies look the oldest.
    all.clock = 0;
}
