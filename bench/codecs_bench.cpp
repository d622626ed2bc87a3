// Decoding speed of the container codecs against zlib's inflate, over the same few megabytes of
// data made here: text-like, binary-like, long runs and short literals. Prints MB/s per codec and
// data kind, then each codec's median MB/s beside inflate's from the same run
// (--benchmark_repetitions=N gives N runs of each to take the median of).
#include "data/compressed_container.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

constexpr size_t kDataSize = 4 << 20;

// Words, spaces and line breaks, as in script and text files.
Bytes MakeTextLike()
{
    static const char *words[] = {"vehicle", "pursuit", "heat",    "race", "engine", "the",    "a",
                                  "street",  "corner",  "nitrous", "gear", "track",  "police", "city",
                                  "rival",   "speed",   "=",       "1.0",  "0",      "{",      "}"};
    std::mt19937 rng(11);
    Bytes b;
    b.reserve(kDataSize);
    while (b.size() < kDataSize)
    {
        const char *w = words[rng() % (sizeof(words) / sizeof(words[0]))];
        b.insert(b.end(), w, w + strlen(w));
        b.push_back(rng() % 8 == 0 ? '\n' : ' ');
    }
    b.resize(kDataSize);
    return b;
}

// Vertex-like records: slowly changing floats, small indices, zero padding.
Bytes MakeBinaryLike()
{
    struct Record
    {
        float Position[3];
        float Normal[3];
        uint16_t Index[2];
        uint32_t Colour;
        uint32_t Pad;
    };
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> step(-0.05f, 0.05f);
    Bytes b(kDataSize);
    Record r{};
    for (size_t at = 0; at + sizeof(Record) <= b.size(); at += sizeof(Record))
    {
        for (float &p : r.Position)
            p += step(rng);
        r.Normal[0] = 0.0f;
        r.Normal[1] = (rng() % 4 == 0) ? 0.7071f : 1.0f;
        r.Normal[2] = 0.0f;
        r.Index[0] = static_cast<uint16_t>((at / sizeof(Record)) & 0xFFFF);
        r.Index[1] = static_cast<uint16_t>(rng() % 16);
        r.Colour = (rng() % 3 == 0) ? 0xFF808080u : 0xFFFFFFFFu;
        memcpy(&b[at], &r, sizeof(r));
    }
    return b;
}

// Runs of one byte, from a few bytes to thousands, between short stretches of other bytes: what
// cleared buffers and padded tables look like. HUFF codes most of it as escape and number.
Bytes MakeLongRuns()
{
    std::mt19937 rng(13);
    Bytes b;
    b.reserve(kDataSize);
    while (b.size() < kDataSize)
    {
        unsigned char value = static_cast<unsigned char>(rng() % 4 == 0 ? rng() : 0);
        b.insert(b.end(), 16 + rng() % (rng() % 4 == 0 ? 4000 : 200), value);
        for (unsigned n = 1 + rng() % 6; n > 0; --n)
            b.push_back(static_cast<unsigned char>(rng()));
    }
    b.resize(kDataSize);
    return b;
}

// A few byte values of skewed frequency and no byte equal to the one before: every byte a plain
// code of two to six bits.
Bytes MakeShortLiterals()
{
    std::mt19937 rng(14);
    std::geometric_distribution<int> geometric(0.35);
    Bytes b(kDataSize);
    unsigned char last = 0xFF;
    for (auto &x : b)
    {
        unsigned char v = static_cast<unsigned char>('a' + geometric(rng) % 12);
        x = last = v == last ? static_cast<unsigned char>('a' + 12) : v;
    }
    return b;
}

enum DataKind
{
    DATA_TEXT,
    DATA_BINARY,
    DATA_LONG_RUNS,
    DATA_SHORT_LITERALS,
    DATA_KINDS
};
const char *const kDataNames[DATA_KINDS] = {"text", "binary", "long runs", "short literals"};

const Bytes &Data(int kind)
{
    static const Bytes text = MakeTextLike();
    static const Bytes binary = MakeBinaryLike();
    static const Bytes runs = MakeLongRuns();
    static const Bytes literals = MakeShortLiterals();
    const Bytes *sets[DATA_KINDS] = {&text, &binary, &runs, &literals};
    return *sets[kind];
}

enum Codec
{
    CODEC_JDLZ,
    CODEC_HUFF,
    CODEC_ZLIB,
    CODECS
};
const char *const kCodecNames[CODECS] = {"JDLZ", "HUFF", "zlib"};

Bytes Compress(Codec codec, const Bytes &data)
{
    Bytes out;
    if (codec == CODEC_ZLIB)
    {
        uLongf size = compressBound(data.size());
        out.resize(size);
        if (compress2(out.data(), &size, data.data(), data.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
            std::abort();
        out.resize(size);
        return out;
    }
    out.resize(LZGetMaxCompressedSize(unsigned(data.size())) + 4096);
    int size = codec == CODEC_JDLZ ? JLZCompress(data.data(), unsigned(data.size()), out.data(), unsigned(out.size()))
                                   : HUFFCompress(data.data(), unsigned(data.size()), out.data(), unsigned(out.size()));
    if (size <= 0)
        std::abort();
    out.resize(size_t(size));
    return out;
}

bool Decode(Codec codec, const Bytes &packed, Bytes &out)
{
    if (codec == CODEC_ZLIB)
    {
        uLongf size = out.size();
        return uncompress(out.data(), &size, packed.data(), packed.size()) == Z_OK && size == out.size();
    }
    return LZDecompress(packed.data(), unsigned(packed.size()), out.data(), unsigned(out.size())) == int(out.size());
}

void BM_Decode(benchmark::State &state)
{
    Codec codec = static_cast<Codec>(state.range(0));
    const Bytes &data = Data(int(state.range(1)));
    Bytes packed = Compress(codec, data);
    Bytes out(data.size());
    if (!Decode(codec, packed, out) || out != data)
    {
        state.SkipWithError("decoded data differs");
        return;
    }
    for (auto _ : state)
    {
        Decode(codec, packed, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["ratio"] = double(packed.size()) / double(data.size());
    state.SetLabel(std::string(kCodecNames[codec]) + " " + kDataNames[state.range(1)]);
}

// The console report, then per data kind each codec's median MB/s and its ratio to inflate's.
class SummaryReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
        {
            auto rate = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && rate != run.counters.end())
                mRates[run.report_label].push_back(rate->second.value / (1 << 20)); // as the console prints them
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printf("\nMedian MB/s (runs), beside zlib inflate's in this run:\n");
        printf("%-16s %-6s %10s %10s %8s\n", "data", "codec", "MB/s", "inflate", "ratio");
        for (const char *data : kDataNames)
        {
            double inflate = Median(std::string("zlib ") + data);
            for (const char *codec : kCodecNames)
            {
                std::string key = std::string(codec) + " " + data;
                if (mRates.count(key) == 0 || std::string(codec) == "zlib")
                    continue;
                double rate = Median(key);
                printf("%-16s %-6s %10.1f %10.1f %7.2fx  (%zu)\n", data, codec, rate, inflate,
                       inflate > 0 ? rate / inflate : 0.0, mRates[key].size());
            }
        }
    }

  private:
    double Median(const std::string &key)
    {
        auto found = mRates.find(key);
        if (found == mRates.end() || found->second.empty())
            return 0;
        std::vector<double> v = found->second;
        std::sort(v.begin(), v.end());
        size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> mRates;
};
} // namespace

BENCHMARK(BM_Decode)
    ->ArgsProduct({{CODEC_JDLZ, CODEC_HUFF, CODEC_ZLIB}, {DATA_TEXT, DATA_BINARY, DATA_LONG_RUNS, DATA_SHORT_LITERALS}})
    ->ArgNames({"codec", "data"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
