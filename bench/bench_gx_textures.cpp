// Texture decoding to RGBA8: throughput per format in bytes of RGBA8 written, for a 512 x 512
// level made by the texture writer from a random picture, beside a straight memcpy of the same
// 1 MB of output (the floor that any decoder pays to write its result).
#include "host/gx_tex_decode.h"
#include "host/gx_texture.h"
#include "support/gx_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t kSide = 512;

// The table holds a raw pointer into the palette's heap buffer. Moving a Source keeps that pointer
// good, since a moved vector hands over its buffer; a copy's table would still point into the
// original's palette.
struct Source
{
    std::vector<uint8_t> image;
    std::vector<uint8_t> palette;
    HostGXPalette table{};
};

Source Make(uint32_t format, uint32_t tlutFormat)
{
    using namespace testsupport;
    Source s;
    if (format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2)
    {
        // C14X2 gets a palette of 4096 entries, and the indices are reduced to the same count
        // below, so no index reaches past the palette's end.
        uint32_t entries = format == GX_TF_C4 ? 16 : format == GX_TF_C8 ? 256 : 4096;
        GXRgbaImage colours = GXRandomImage(entries, 1, 7);
        std::vector<uint16_t> indices(kSide * kSide);
        GXRgbaImage noise = GXRandomImage(kSide, kSide, 3);
        // The first two bytes of a noise pixel form a 16-bit number, low byte first: 0x34 and 0x12
        // give 0x1234, which becomes 4 for C4, 52 for C8 and 564 for C14X2. The entry counts are
        // powers of two, so the remainder favours no index.
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<uint16_t>((noise.pixels[4 * i] | noise.pixels[4 * i + 1] << 8) % entries);
        s.image = GXEncodeIndices(format, kSide, kSide, indices);
        s.palette = GXEncodePalette(tlutFormat, colours.pixels);
        // Filled in last, because the pointer and the byte size are only right once the palette
        // has its final buffer.
        s.table = {s.palette.data(), static_cast<u32>(s.palette.size()), tlutFormat, entries};
    }
    else
    {
        // Direct formats leave the palette empty and the table zeroed; BM_Decode passes the
        // table's address either way.
        s.image = GXEncodeLevel(format, GXRandomImage(kSide, kSide, 3));
    }
    return s;
}

// Returns a static buffer that the next call overwrites, so the text must be used or copied before
// then; SetLabel copies it.
const char *FormatName(uint32_t format, uint32_t tlutFormat)
{
    // Indexed by the palette format; the remainder by 3 keeps the index inside the array.
    static const char *const kTlut[] = {"IA8", "RGB565", "RGB5A3"};
    static char name[32];
    const char *base = format == GX_TF_I4       ? "I4"
                       : format == GX_TF_I8     ? "I8"
                       : format == GX_TF_IA4    ? "IA4"
                       : format == GX_TF_IA8    ? "IA8"
                       : format == GX_TF_RGB565 ? "RGB565"
                       : format == GX_TF_RGB5A3 ? "RGB5A3"
                       : format == GX_TF_RGBA8  ? "RGBA8"
                       : format == GX_TF_CMPR   ? "CMPR"
                       : format == GX_TF_C4     ? "C4"
                       : format == GX_TF_C8     ? "C8"
                                                : "C14X2";
    bool indexed = format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2;
    snprintf(name, sizeof(name), "%s%s%s", base, indexed ? "/" : "", indexed ? kTlut[tlutFormat % 3] : "");
    return name;
}

// Throughput in MB (10^6 bytes) of RGBA8 output a second, the figure the summary sets beside memcpy's.
void ReportOutput(benchmark::State &state, size_t outputBytes, const char *label)
{
    // Multiplied in 64 bits: at 1 MB an iteration, 4,096 iterations already pass the 32-bit range.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(outputBytes));
    // SummaryReporter finds this counter by its name, "MB", so the two must change together.
    state.counters["MB"] =
        benchmark::Counter(double(state.iterations()) * double(outputBytes) / 1e6, benchmark::Counter::kIsRate);
    state.SetLabel(label);
}

void BM_Decode(benchmark::State &state)
{
    uint32_t format = static_cast<uint32_t>(state.range(0));
    uint32_t tlutFormat = static_cast<uint32_t>(state.range(1));
    Source s = Make(format, tlutFormat);
    // Allocated and zeroed before the loop, so neither the allocation nor the first touch of its
    // pages is timed.
    std::vector<uint8_t> out(HostGXDecodedSize(kSide, kSide, 1));
    for (auto _ : state)
    {
        HostGXDecodeStatus status = HostGXDecodeTexture(s.image.data(), static_cast<u32>(s.image.size()), format, kSide,
                                                        kSide, 1, &s.table, out.data(), static_cast<u32>(out.size()));
        if (status != HOSTGX_DECODE_OK)
            state.SkipWithError(HostGXDecodeStatusName(status));
        // Together these make the compiler assume that the output is read, so it can't drop the
        // decoder's writes.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    ReportOutput(state, out.size(), FormatName(format, tlutFormat));
}

void BM_Memcpy(benchmark::State &state)
{
    // Both buffers are written before timing starts, so the copy isn't charged for first-touch
    // page faults.
    std::vector<uint8_t> from(kSide * kSide * 4, 0x5A);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state)
    {
        memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    // Finalize looks for exactly this label to find the yardstick rate.
    ReportOutput(state, to.size(), "memcpy");
}

BENCHMARK(BM_Memcpy);
// The second argument matters only to the indexed formats; FormatName leaves it out of the label
// for the others.
BENCHMARK(BM_Decode)
    ->ArgNames({"format", "tlut"})
    ->Args({GX_TF_I4, 0})
    ->Args({GX_TF_I8, 0})
    ->Args({GX_TF_IA4, 0})
    ->Args({GX_TF_IA8, 0})
    ->Args({GX_TF_RGB565, 0})
    ->Args({GX_TF_RGB5A3, 0})
    ->Args({GX_TF_RGBA8, 0})
    ->Args({GX_TF_CMPR, 0})
    ->Args({GX_TF_C4, GX_TL_RGB565})
    ->Args({GX_TF_C8, GX_TL_IA8})
    ->Args({GX_TF_C8, GX_TL_RGB5A3})
    ->Args({GX_TF_C14X2, GX_TL_RGB5A3});
} // namespace

namespace
{
// The usual console report, then a summary: each format's MB/s of RGBA8 output and its share of
// memcpy's over the same output size.
class SummaryReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
        {
            // The library has already divided the counter by the elapsed time here, so the value
            // is MB per second. Runs without the counter get no row.
            auto found = run.counters.find("MB");
            if (found != run.counters.end())
                m_rows.emplace_back(run.report_label, double(found->second));
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // The yardstick is found in a pass of its own, so its row may stand anywhere. If a filter
        // leaves memcpy out, the rate stays 0 and the shares print as 0.0% instead of dividing by
        // zero. Otherwise 3,000 MB/s beside 12,000 prints as 25.0%.
        double memcpyRate = 0;
        for (const auto &[label, rate] : m_rows)
            if (label == "memcpy")
                memcpyRate = rate;
        printf("\n%-14s %10s %10s\n", "output of", "MB/s", "of memcpy");
        for (const auto &[label, rate] : m_rows)
            printf("%-14s %10.0f %9.1f%%\n", label.c_str(), rate, memcpyRate > 0 ? 100.0 * rate / memcpyRate : 0.0);
    }

  private:
    std::vector<std::pair<std::string, double>> m_rows;
};
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so whatever is left is a mistake and ends
    // the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // BENCHMARK_MAIN would run with the default reporter; a main of its own is needed to pass this
    // one in.
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
