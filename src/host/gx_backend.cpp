/*
 * Holds the process-wide pieces behind the GX calls: the state record, the pointer to the back end
 * in force, a back end that counts work and draws nothing, and the call log. Work goes to whatever
 * HostGXGetBackend returns, which is the null back end while the pointer is null. The record, the
 * log and the null back end are heap objects built on first use and not deleted, so references to
 * them outlive static destruction. The record and the log's vector have no lock of their own.
 */
#include "host/gx_backend.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Keeps the state and counts; every fence has passed at once, since nothing is drawn.
class NullBackend final : public HostGXBackend
{
  public:
    const char *Name() const override { return "null"; }
    bool Draws() const override { return false; }
    // Draw below reads the batch's count alone, so converted vertices would be wasted work.
    bool TakesVertices() const override { return false; }
    bool AnyThread() const override { return true; }
    void SetPixelFmt(GXPixelFmt, GXZFmt16) override { ++counts.pixelFormats; }
    void ClearEFB(GXColor, u32) override { ++counts.clears; }
    void Draw(const HostGXBatch &batch) override
    {
        ++counts.draws;
        counts.vertices += batch.count;
    }
    bool ReadEFB(int, int, int, int, u8 *) override
    {
        ++counts.reads;
        return false;
    }
    bool ReadDisplayBuffer(const void *, int, int, u8 *) override
    {
        ++counts.reads;
        return false;
    }
    void Show(const void *, int, int, bool) override { ++counts.shows; }
    u64 InsertFence() override
    {
        ++counts.fences;
        return 0;
    }
    bool FencePassed(u64) override { return true; }
    bool WaitFence(u64, u32) override { return true; }
    void Flush() override { ++counts.flushes; }

    // Copies are counted; no texture is kept, so a texture made on a copy draws as the default.
    void CopyDisplay(const void *, const CopyJob &) override { ++copyCounts.displayCopies; }
    u32 CopyTexture(u32, const CopyJob &) override
    {
        ++copyCounts.textureCopies;
        return 0;
    }
    bool ReadCopyTexture(u32, int, int, u8 *) override
    {
        ++copyCounts.copyReads;
        return false;
    }
    void FreeCopyTexture(u32) override {}
    void BeginPixMetric() override { ++copyCounts.metricClears; }
    void EndPixMetric() override {}
    bool ReadPixMetric(PixMetric *metric) override
    {
        ++copyCounts.metricReads;
        *metric = PixMetric{};
        // The metric is zeroed even though the read reports failure, so a caller that ignores the
        // result sees zeros.
        return false;
    }
};

struct LogState
{
    std::vector<std::string> calls;
};

LogState &Log()
{
    static LogState *log = new LogState;
    return *log;
}

std::atomic<HostGXBackend *> gBackend{nullptr};
} // namespace

GXState::Matrices::Matrices()
{
    for (int m = 0; m < 10; ++m)
    {
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 4; ++c)
            {
                // Ones on the diagonal: a 3 x 4 matrix gets an identity rotation and, in column 3,
                // a zero translation.
                pos[m][r][c] = r == c ? 1.0f : 0.0f;
                tex[m][r][c] = r == c ? 1.0f : 0.0f;
                if (c < 3)
                    nrm[m][r][c] = r == c ? 1.0f : 0.0f;
            }
        }
        texIs2x4[m] = false;
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            projection[r][c] = r == c ? 1.0f : 0.0f;
}

GXState &HostGXState()
{
    static GXState *state = new GXState;
    return *state;
}

void HostGXResetState()
{
    // Assigned in place, so references already taken from HostGXState stay valid; the Matrices
    // constructor makes the matrices identity again.
    HostGXState() = GXState{};
}

HostGXBackend &HostGXNullBackend()
{
    static NullBackend *backend = new NullBackend;
    return *backend;
}

HostGXBackend &HostGXGetBackend()
{
    HostGXBackend *backend = gBackend.load(std::memory_order_acquire);
    return backend ? *backend : HostGXNullBackend();
}

HostGXBackend *HostGXSetBackend(HostGXBackend *backend)
{
    // The exchange leaves no gap between reading the old pointer and storing the new one. The old
    // back end is not deleted, so a caller can pass the result back to restore it.
    HostGXBackend *old = gBackend.exchange(backend, std::memory_order_acq_rel);
    return old ? old : &HostGXNullBackend();
}

// Constant initialisation: a GX call made from another file's static constructor already reads
// false.
constinit std::atomic<bool> gHostGXLogOn{false};

void HostGXLogEnable(bool on)
{
    gHostGXLogOn.store(on, std::memory_order_relaxed);
}

const std::vector<std::string> &HostGXLogCalls()
{
    return Log().calls;
}

void HostGXLogClear()
{
    // The storage goes too: a long log's block would stay behind in the game's memory.
    std::vector<std::string>().swap(Log().calls);
}

void HostGXLogCall(const char *name, const char *format, ...)
{
    char args[256];
    va_list list;
    va_start(list, format);
    // Arguments past 255 characters are cut; the closing bracket is added afterwards and survives.
    // Name "F" with "%d, %d" and 1, 2 records "F(1, 2)".
    std::vsnprintf(args, sizeof(args), format, list);
    va_end(list);
    std::string call = name;
    call += '(';
    call += args;
    call += ')';
    Log().calls.push_back(std::move(call));
}
