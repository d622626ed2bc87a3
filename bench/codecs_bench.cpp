// Decoding speed of the container codecs against zlib's inflate, over the same few megabytes of
// text-like and binary-like data made here. Prints MB/s per codec and data kind.
#include "data/compressed_container.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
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

const Bytes &Data(int kind)
{
    static const Bytes text = MakeTextLike();
    static const Bytes binary = MakeBinaryLike();
    return kind == 0 ? text : binary;
}

enum Codec
{
    CODEC_JDLZ,
    CODEC_HUFF,
    CODEC_ZLIB
};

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
    static const char *codecs[] = {"JDLZ", "HUFF", "zlib"};
    state.SetLabel(std::string(codecs[codec]) + (state.range(1) == 0 ? " text" : " binary"));
}
} // namespace

BENCHMARK(BM_Decode)
    ->ArgsProduct({{CODEC_JDLZ, CODEC_HUFF, CODEC_ZLIB}, {0, 1}})
    ->ArgNames({"codec", "data"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
