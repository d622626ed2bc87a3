// Movie playback per frame at 640 x 480, against the 30-fps budget of 33.3 ms (the front end's own
// frame needs its time too): VP6 decoding through the adapter and libavcodec, MAD decoding, and
// the display (upload and draw of the three planes on the headless GL context, then waiting for
// the GPU), each and together. Two streams each: DC-only frames (flat blocks; real footage costs
// more, so these figures understate decoding) and a busier one (VP6: key frames of random tokens;
// MAD: every block coded with several AC coefficients and inter frames of copies and coded blocks).
#include "host/gx_backend.h"
#include "host/gx_context.h"
#include "menus/movie_gc.h"
#include "menus/vidra_mad.h"
#include "menus/vidra_vp6_codec.h"
#include "support/movie_writer.h"
#include "support/vp6_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Both sizes are multiples of 16, so a frame divides exactly into 40 x 30 = 1200 macroblocks, the
// count both stream builders rely on.
constexpr int kW = 640, kH = 480, kFrames = 30;

// Aligns user + offset rather than the returned address, and keeps malloc's own pointer in the
// bytes just before that address so that Free can find it. With align 16, offset 4 and 8-byte
// pointers, a raw block at 0x1000 starts the search at 0x1008 and returns 0x100C, since 0x100C + 4
// is a multiple of 16.
void *Alloc(const char *, int size, int alignment, int offset, int)
{
    size_t align = alignment > 16 ? size_t(alignment) : 16;
    // The search moves forward by at most align - 1 bytes, so this slack covers it together with
    // the stored pointer.
    uint8_t *raw = static_cast<uint8_t *>(std::malloc(size_t(size) + align + sizeof(void *)));
    uintptr_t user = uintptr_t(raw) + sizeof(void *);
    while ((user + size_t(offset)) % align != 0)
        ++user;
    // Copied bytewise because an odd offset can leave this slot unaligned for a pointer.
    std::memcpy(reinterpret_cast<void *>(user - sizeof(void *)), &raw, sizeof(raw));
    return reinterpret_cast<void *>(user);
}
// Takes only addresses that came from Alloc, as it reads the malloc pointer stored in front of
// them.
void Free(void *p)
{
    void *raw;
    std::memcpy(&raw, static_cast<uint8_t *>(p) - sizeof(void *), sizeof(raw));
    std::free(raw);
}

std::vector<std::vector<uint8_t>> MadStream(bool busy)
{
    using namespace testsupport;
    std::vector<std::vector<uint8_t>> chunks;
    for (int i = 0; i < kFrames; ++i)
    {
        // Frames 0, 10 and 20 are key frames. As the stream starts on one, wrapping from frame 29
        // back to 0 needs no earlier picture.
        bool key = i % 10 == 0;
        MadBitstreamWriter b;
        for (int mb = 0; mb < (kW / 16) * (kH / 16); ++mb)
        {
            // Copies refer to an earlier picture, so they occur only in inter frames: there every
            // third macroblock is a copy and the rest are coded.
            if (!key && busy && mb % 3 == 0)
            {
                const int d[6] = {1, -1, 0, 2, 0, 1};
                b.CopyAll(mb % 5 - 2, 1, d);
                continue;
            }
            // Inter frames mark each coded macroblock as such before its blocks; key frames hold
            // nothing else and carry no mark.
            if (!key)
                b.IntraInInter();
            for (int j = 0; j < 6; ++j)
            {
                if (busy)
                    b.Block(mb % 50 - 25, {{0, 2}, {0, -1}, {1, 1}, {0, 3}, {2, -1}, {4, 20, true}});
                else
                    b.Block(mb % 50 - 25);
            }
        }
        MovieFileWriter w;
        w.Chunk(key ? "MADk" : (i % 2 ? "MADe" : "MADm"), MadPayload(kW, kH, 2184500, 4, b.Finish()));
        chunks.push_back(w.Data());
    }
    return chunks;
}

// Returns 31 chunks for 30 frames, because the head goes first in a chunk of its own; Loop::Get
// tells the two kinds of stream apart by that extra chunk.
std::vector<std::vector<uint8_t>> Vp6Stream(bool busy)
{
    using namespace testsupport;
    std::vector<std::vector<uint8_t>> chunks;
    MovieFileWriter h;
    h.Head(kW, kH, 30, 1);
    chunks.push_back(h.Data());
    Vp6FrameSpec spec;
    spec.mbCols = kW / 16;
    spec.mbRows = kH / 16;
    spec.partitionBytes = 8192; // room for every macroblock's decisions
    spec.secondPartitionBytes = busy ? 96 * 1024 : 32 * 1024;
    for (int i = 0; i < kFrames; ++i)
    {
        MovieFileWriter w;
        bool key = busy || i % 10 == 0;
        // The busy seeds run from 1 to 30, so each frame gets different tokens and none gets the 0
        // of the flat stream.
        spec.noiseSeed = busy ? uint32_t(i + 1) : 0;
        w.Vp6Frame(key, key ? Vp6KeyFrame(spec) : Vp6InterFrame(spec));
        chunks.push_back(w.Data());
    }
    return chunks;
}

// Feeds the chunks round and round (after the first pass the head is skipped).
struct Loop
{
    std::vector<std::vector<uint8_t>> chunks;
    size_t next = 0;
    // Two descriptors used in turn: the one handed out last stays intact while the next is filled,
    // and is overwritten by the call after that.
    Vidra::CHUNK pool[2];
    int slot = 0;
    // Holds the address of this Loop, which Get casts back, so a Loop must stay where it was built
    // and not be copied.
    Vidra::STREAMER streamer{this};
    static void Get(Vidra::DECODER *, Vidra::STREAMER *s, Vidra::CHUNK **out)
    {
        Loop *l = static_cast<Loop *>(s->m_Streamer);
        // VP6 has 31 chunks, more than kFrames, and restarts at 1; MAD has exactly 30 and restarts
        // at 0.
        if (l->next >= l->chunks.size())
            l->next = l->chunks.size() > size_t(kFrames) ? 1 : 0;
        Vidra::CHUNK *c = &l->pool[l->slot ^= 1];
        c->m_DataToDecode = l->chunks[l->next++].data();
        // The size comes from the chunk's own header, the little-endian word after its
        // four-character tag.
        c->m_DataToDecodeSize = Vidra::ReadU32LE(c->m_DataToDecode + 4);
        *out = c;
    }
    // Nothing to give back: the bytes belong to chunks and the descriptors to pool.
    static void Release(Vidra::DECODER *, Vidra::STREAMER *, Vidra::CHUNK *) {}
};

// The backend is looked for once, on the first call; later calls reuse the outcome, so a failure
// is printed a single time.
bool UseGL()
{
    static HostGXBackend *backend = [] {
        std::string why;
        HostGXBackend *b = HostGXTestBackend(&why);
        if (!b)
            std::fprintf(stderr, "movie_bench: no headless GL (%s): the display is not measured\n", why.c_str());
        else
            HostGXSetBackend(b);
        return b;
    }();
    return backend != nullptr;
}

// Waits for the GPU, so that an iteration's time includes the drawing and not just its submission.
void Finish()
{
    HostGXBackend &b = HostGXGetBackend();
    b.Flush();
    if (u64 fence = b.InsertFence())
        b.WaitFence(fence, 1000);
}

// Bits, so that Run can be given either step or both.
enum Work
{
    DECODE = 1,
    DRAW = 2,
};

// Builds the stream, picks the codec and decodes the first frame before timing starts; each
// iteration then decodes the next frame, draws the current one, or does both.
void Run(benchmark::State &state, bool vp6, bool busy, int work)
{
    Vidra::vidra_sys.AllocMemFunc = &Alloc;
    Vidra::vidra_sys.FreeMemFunc = &Free;
    if ((work & DRAW) && !UseGL())
    {
        state.SkipWithError("no headless GL");
        return;
    }
    Loop loop;
    loop.chunks = vp6 ? Vp6Stream(busy) : MadStream(busy);
    Vidra::CODEC_IDATA idata;
    idata.m_Streamer = &loop.streamer;
    idata.m_GetDataFunc = &Loop::Get;
    idata.m_ReleaseDataFunc = &Loop::Release;
    {
        Vidra::DECODER decoder(&idata);
        Vidra::CHUNK *first = nullptr;
        // Takes the opening chunk by hand to choose the codec, which leaves the decoder's later
        // requests starting from the second chunk.
        Loop::Get(&decoder, &loop.streamer, &first);
        decoder.ChooseCodec(vp6 ? Vidra::VP6_CODEC_create() : Vidra::MAD_CODEC_create(), first);
        Vidra::FRAME *frame = decoder.GetFrame(0);
        if (!frame || !frame->m_Picture.planes[0])
        {
            state.SkipWithError("the stream does not decode");
            return;
        }
        // With DRAW alone this is the only frame ever set, and every iteration draws it again.
        if (work & DRAW)
            PlatSetFirstMovieFrame(nullptr, frame, vp6);
        unsigned int n = decoder.GetCurrentFrameNumber();
        for (auto _ : state)
        {
            if (work & DECODE)
            {
                Vidra::FRAME *next = decoder.GetFrame(n + 1);
                // Read back from the decoder instead of counted here, so the next request follows
                // the frame it actually reached.
                n = decoder.GetCurrentFrameNumber();
                decoder.ReleaseFrame(frame);
                frame = next;
                // The display is moved to the new frame before any drawing, so GCDrawMovie does
                // not run on the one just released.
                PlatSetMovieFrame(frame);
            }
            if (work & DRAW)
            {
                GCDrawMovie();
                Finish();
            }
            benchmark::DoNotOptimize(frame);
        }
        // The display is finished before the last frame it was given is released.
        PlatFinishMovie();
        decoder.ReleaseFrame(frame);
    }
    state.counters["budget_ms"] = 33.3;
}

void VP6DecodeDcOnly(benchmark::State &s) { Run(s, true, false, DECODE); }
void VP6DecodeBusy(benchmark::State &s) { Run(s, true, true, DECODE); }
void MADDecodeDcOnly(benchmark::State &s) { Run(s, false, false, DECODE); }
void MADDecodeBusy(benchmark::State &s) { Run(s, false, true, DECODE); }
void DisplayUploadDrawFinish(benchmark::State &s) { Run(s, false, false, DRAW); }
void VP6DecodeAndDisplayDcOnly(benchmark::State &s) { Run(s, true, false, DECODE | DRAW); }
void VP6DecodeAndDisplayBusy(benchmark::State &s) { Run(s, true, true, DECODE | DRAW); }
void MADDecodeAndDisplayDcOnly(benchmark::State &s) { Run(s, false, false, DECODE | DRAW); }
void MADDecodeAndDisplayBusy(benchmark::State &s) { Run(s, false, true, DECODE | DRAW); }
} // namespace

// Wall time is used throughout because waiting on the GPU fence may take little CPU time, which
// would make the display look cheaper than it is.
BENCHMARK(VP6DecodeDcOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VP6DecodeBusy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MADDecodeDcOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MADDecodeBusy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DisplayUploadDrawFinish)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VP6DecodeAndDisplayDcOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VP6DecodeAndDisplayBusy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MADDecodeAndDisplayDcOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MADDecodeAndDisplayBusy)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Runs first so that the library takes its own flags out of the arguments before the
    // benchmarks start.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nmovie_bench: times (wall) are per frame at %d x %d; the 30-fps budget is 33.3 ms a frame, and the "
                "front end's own frame needs part of it. The DC-only streams are flat blocks and understate "
                "what real footage costs to decode; the busy VP6 stream is random tokens, not footage.\n",
                kW, kH);
    benchmark::Shutdown();
    return 0;
}
