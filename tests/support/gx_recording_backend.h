/*
 * Draw appends to two public vectors, and the calls that touch pixels, copies, fences and metrics
 * pass through Null() to the shared null back end, whose results come back unchanged. A test
 * installs an object as the current back end, draws, reads the vectors, then puts the previous one
 * back. The vectors grow across draws until the test clears them.
 */
#pragma once
// A graphics back end for tests that look at what was sent rather than at pixels: the null back
// end with every drawn batch's primitive and vertices kept.
//
//   testsupport::GXRecordingBackend backend;
//   HostGXBackend *previous = HostGXSetBackend(&backend);
//   ... draw ...; backend.vertices[0].clr[0][3] ...
//   HostGXSetBackend(previous);
#include "host/gx_backend.h"
#include "host/gx_draw.h"

#include <vector>

namespace testsupport
{
class GXRecordingBackend : public HostGXBackend
{
  public:
    const char *Name() const override { return "recording"; }
    bool Draws() const override { return false; }
    bool AnyThread() const override { return false; }
    void SetPixelFmt(GXPixelFmt f, GXZFmt16 z) override { Null().SetPixelFmt(f, z); }
    void ClearEFB(GXColor c, u32 z) override { Null().ClearEFB(c, z); }
    void Draw(const HostGXBatch &batch) override
    {
        // One entry a batch, while the vertices below run on in one flat list without the batch's
        // count. After a batch of 4 and one of 3, primitives holds 2 entries and the second batch
        // starts at vertices[4].
        primitives.push_back(batch.primitive);
        // Copied, so the record does not depend on the batch's own array once the draw returns.
        vertices.insert(vertices.end(), batch.vertices, batch.vertices + batch.count);
    }
    bool ReadEFB(int x, int y, int w, int h, u8 *rgba) override { return Null().ReadEFB(x, y, w, h, rgba); }
    bool ReadDisplayBuffer(const void *xfb, int w, int h, u8 *rgba) override
    {
        return Null().ReadDisplayBuffer(xfb, w, h, rgba);
    }
    void Show(const void *xfb, int w, int h, bool black) override { Null().Show(xfb, w, h, black); }
    u64 InsertFence() override { return Null().InsertFence(); }
    bool FencePassed(u64 fence) override { return Null().FencePassed(fence); }
    bool WaitFence(u64 fence, u32 ms) override { return Null().WaitFence(fence, ms); }
    void Flush() override { Null().Flush(); }
    void CopyDisplay(const void *xfb, const CopyJob &job) override { Null().CopyDisplay(xfb, job); }
    u32 CopyTexture(u32 texture, const CopyJob &job) override { return Null().CopyTexture(texture, job); }
    bool ReadCopyTexture(u32 texture, int w, int h, u8 *rgba) override
    {
        return Null().ReadCopyTexture(texture, w, h, rgba);
    }
    void FreeCopyTexture(u32 texture) override { Null().FreeCopyTexture(texture); }
    void BeginPixMetric() override { Null().BeginPixMetric(); }
    void EndPixMetric() override { Null().EndPixMetric(); }
    bool ReadPixMetric(PixMetric *counts) override { return Null().ReadPixMetric(counts); }

    std::vector<GXPrimitive> primitives;
    std::vector<HostGXVertex> vertices;

  private:
    // Fences are inserted, asked about and waited for through this one instance, so their numbers
    // stay meaningful.
    static HostGXBackend &Null() { return HostGXNullBackend(); }
};
} // namespace testsupport
