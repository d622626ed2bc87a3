#pragma once
// The back ends behind the GX front end. The front end (the GX calls) keeps the state record and
// hands each piece of work to the back end in force: OpenGL draws the picture; the null back end
// keeps the state, counts the work and draws nothing (benchmarks, logic tests, --video none). The
// call log sits beside either: when a test switches it on, every GX call the front end takes is
// recorded by name with its arguments, so call orders can be compared.
// The back end in force is chosen by the context (gx_context.h); it is the null back end until a
// context is made. Main thread only, unless AnyThread() says otherwise.
#include "host/gx_draw.h"
#include "host/gx_state.h"

#include <atomic>
#include <string>
#include <vector>

// Work counted by every back end, whether or not it draws.
struct HostGXCounts
{
    u32 pixelFormats; // EFB format changes
    u32 clears;       // EFB clears
    u32 reads;        // EFB or display-buffer read-backs
    u32 fences;       // completion points put in the command stream
    u32 flushes;      // command-stream flushes
    u32 shows;        // display buffers shown
    u32 draws;        // primitives drawn
    u32 vertices;     // vertices in them
    u32 leftOut;      // triangles left out as writing no pixel (HostGXUnlitCorners)
};

class HostGXBackend
{
  public:
    virtual ~HostGXBackend() = default;
    virtual const char *Name() const = 0;
    // True when the back end makes pixels.
    virtual bool Draws() const = 0;
    // False when Draw reads no more than the batch's primitive, count and attributes: the vertex
    // module then validates each primitive without converting its vertices.
    virtual bool TakesVertices() const { return true; }
    // True when its calls may come from any thread (the null back end); else from the drawing
    // thread only.
    virtual bool AnyThread() const = 0;

    // Makes the EFB the given format; its contents are undefined afterwards, as on the console.
    virtual void SetPixelFmt(GXPixelFmt format, GXZFmt16 zFormat) = 0;
    // Fills the whole EFB with colour and depth z (24-bit).
    virtual void ClearEFB(GXColor colour, u32 z) = 0;
    // Draws one primitive into the EFB with the raster state and the combiner's program.
    virtual void Draw(const HostGXBatch &batch) = 0;
    // Reads an EFB rectangle as RGBA8, top row first (y 0 at the top, as the console counts).
    virtual bool ReadEFB(int x, int y, int width, int height, u8 *rgba) = 0;

    // The display buffer at the console address xfb, made on first use at width x height.
    // Reads it as RGBA8, top row first.
    virtual bool ReadDisplayBuffer(const void *xfb, int width, int height, u8 *rgba) = 0;
    // Shows a display buffer on the window (black: a black picture); no-op without a window.
    virtual void Show(const void *xfb, int width, int height, bool black) = 0;

    // A completion point after the work issued so far; 0 when the back end has none.
    virtual u64 InsertFence() = 0;
    // True once the work before the fence is done; the fence is freed once it has passed.
    virtual bool FencePassed(u64 fence) = 0;
    // Waits up to timeoutMs for the fence (no spinning); true when it passed.
    virtual bool WaitFence(u64 fence, u32 timeoutMs) = 0;
    virtual void Flush() = 0;

    HostGXCounts counts{};
    // False while the frame in progress is one no output will show (gx_context.h,
    // HostGXFrameCopied): a drawing back end then skips its pixel work, keeping the state, the
    // counts and the textures' existence.
    bool drawing = true;
    // False when the display buffer's last copy came from a frame that was not drawn.
    virtual bool DisplayBufferDrawn(const void *xfb) const
    {
        (void)xfb;
        return true;
    }

    // Copies out of the EFB (gx_copy.h). Every copy reads the source rectangle of the EFB, runs
    // each row through the vertical filter (weights of the rows above, at and below, in 1/64;
    // rows past the rectangle repeat its edge), takes each 2 x 2 block's mean when halving, and
    // writes the result converted as the format stores it; a copy that clears then fills the
    // source rectangle with the clear colour and depth, through the raster state's write masks.
    struct CopyJob
    {
        int srcX, srcY, srcWidth, srcHeight;
        int dstWidth, dstHeight; // of the destination
        int rows;                // destination rows written (from the top)
        u32 rowStep;             // source rows per destination row in 1/256 (256: one for one)
        u32 format;              // GXTexFmt of a texture copy; kDisplayFormat for the display copy
        bool halve;              // 2 x 2 box filter
        u8 filter[3];            // rows above, at and below
        bool filterOn;           // false: rows as they stand
        bool alphaOpaque;        // the EFB format keeps no alpha: it reads as 255
        float gamma;             // display copies: 1.0, 1.7 or 2.2
        bool clear;
        GXColor clearColour;
        u32 clearZ;
        // What the clear writes: as the colour, alpha and depth updates of the raster state allow.
        bool clearRGB, clearAlpha, clearDepth;
    };
    static constexpr u32 kDisplayFormat = ~0u;
    // Copies into the display buffer at the console address xfb (made at dstWidth x dstHeight).
    virtual void CopyDisplay(const void *xfb, const CopyJob &job) = 0;
    // Copies into the back end's texture (0: a new one; one of another size is made again) and
    // returns the texture that now holds the copy, 0 when the back end keeps none.
    virtual u32 CopyTexture(u32 texture, const CopyJob &job) = 0;
    // Reads a copy texture as RGBA8, top row first.
    virtual bool ReadCopyTexture(u32 texture, int width, int height, u8 *rgba) = 0;
    virtual void FreeCopyTexture(u32 texture) = 0;

    // Pixel metrics (gx_metric.h): between Begin and End every draw is counted twice, once as it
    // is drawn (pixels passing the depth test) and once with the depth test off and every write
    // masked (pixels entering it), at the top of the pipe when its depth compare comes before
    // texturing, else at the bottom. ReadPixMetric waits for the counts of the draws so far.
    struct PixMetric
    {
        u32 topIn, topOut, bottomIn, bottomOut;
    };
    virtual void BeginPixMetric() = 0;
    virtual void EndPixMetric() = 0;
    virtual bool ReadPixMetric(PixMetric *counts) = 0;

    struct CopyCounts
    {
        u32 displayCopies;
        u32 textureCopies;
        u32 copyReads;
        u32 metricClears; // BeginPixMetric calls
        u32 metricReads;
    } copyCounts{};
};

// The back end in force.
HostGXBackend &HostGXGetBackend();
// Puts a back end in force (the context and tests); null puts the null back end back. Returns the
// one that was in force.
HostGXBackend *HostGXSetBackend(HostGXBackend *backend);
HostGXBackend &HostGXNullBackend();

// The call log.
void HostGXLogEnable(bool on);
// Read by every GX call: a flag of its own, inline, so that a log that is off costs one load.
extern std::atomic<bool> gHostGXLogOn;
inline bool HostGXLogOn()
{
    return gHostGXLogOn.load(std::memory_order_relaxed);
}
// The calls recorded since the log was switched on, one "Name(arg, arg)" a call.
const std::vector<std::string> &HostGXLogCalls();
void HostGXLogClear();
// Records a call; the front end calls this through the macro below so that a log that is off costs
// one test. args is the argument list already formatted.
void HostGXLogCall(const char *name, const char *format, ...) __attribute__((format(printf, 2, 3)));
#define HOST_GX_LOG(name, ...)                                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        if (HostGXLogOn())                                                                                             \
            HostGXLogCall(name, __VA_ARGS__);                                                                          \
    } while (0)
