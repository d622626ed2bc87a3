#pragma once
// Builds compressed containers and the data sets that exercise their codecs, for tests and fuzz
// seeds: containers with any header (to damage one), a small greedy COMP writer (the format is
// only read at run time), and data with the shapes the codecs meet (text, runs, skewed bytes).
#include "data/compressed_container.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace testsupport
{
using LZBytes = std::vector<unsigned char>;

inline LZBytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    LZBytes b(n);
    for (auto &x : b)
        x = static_cast<unsigned char>(rng());
    return b;
}

// Words with spaces and line breaks: what text files and scripts look like.
inline LZBytes TextLike(size_t n, unsigned seed)
{
    static const char *words[] = {"the",    "car",  "police",  "pursuit", "heat",  "race",   "street",
                                  "engine", "gear", "nitrous", "city",    "rival", "corner", "speed"};
    std::mt19937 rng(seed);
    LZBytes b;
    while (b.size() < n)
    {
        const char *w = words[rng() % (sizeof(words) / sizeof(words[0]))];
        b.insert(b.end(), w, w + strlen(w));
        b.push_back(rng() % 9 == 0 ? '\n' : ' ');
    }
    b.resize(n);
    return b;
}

// Runs of every length around the codecs' limits, between stretches of noise.
inline LZBytes RunsAndNoise(unsigned seed)
{
    std::mt19937 rng(seed);
    LZBytes b;
    const unsigned lengths[] = {1, 2, 3, 4, 17, 34, 35, 251, 252, 4098, 4099, 30001, 30002, 30003, 70000};
    for (unsigned length : lengths)
    {
        unsigned char value = static_cast<unsigned char>(rng());
        b.insert(b.end(), length, value);
        for (int i = 0; i < 40; ++i)
            b.push_back(static_cast<unsigned char>(rng() % 4));
    }
    return b;
}

// Every byte value, the rarest ones once: the escape is then a value that occurs.
inline LZBytes AllValues(unsigned seed)
{
    std::mt19937 rng(seed);
    LZBytes b;
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 1 + (v % 7) * 3; ++k)
            b.push_back(static_cast<unsigned char>(v));
    std::shuffle(b.begin(), b.end(), rng);
    return b;
}

// Fibonacci frequencies 1, 2, 3, 5, ... (with the escape's 1 in front) make a Huffman tree
// that is a chain 24 levels deep. No byte repeats the one before it, so no runs change the counts.
inline LZBytes FibonacciFrequencies()
{
    unsigned left[24];
    unsigned f0 = 1, f1 = 2;
    size_t total = 0;
    for (unsigned &count : left)
    {
        count = f0;
        total += f0;
        unsigned next = f0 + f1;
        f0 = f1;
        f1 = next;
    }
    LZBytes b;
    int last = -1;
    while (b.size() < total)
    {
        int pick = -1;
        for (int s = 0; s < 24; ++s)
            if (s != last && left[s] > 0 && (pick < 0 || left[s] > left[pick]))
                pick = s;
        b.push_back(static_cast<unsigned char>(pick * 7));
        --left[pick];
        last = pick;
    }
    return b;
}

// Skewed but without repeats: Huffman's ground, little for LZ.
inline LZBytes Skewed(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::geometric_distribution<int> geometric(0.3);
    LZBytes b(n);
    for (auto &x : b)
        x = static_cast<unsigned char>(geometric(rng) % 64);
    return b;
}

struct LZDataSet
{
    const char *Name;
    LZBytes Data;
};

inline std::vector<LZDataSet> LZDataSets()
{
    return {
        {"Empty", {}},
        {"OneByte", {0x5A}},
        {"TwoEqual", {7, 7}},
        {"ThreeEqual", {9, 9, 9}},
        {"Zeros1000", LZBytes(1000, 0)},
        {"Random5000", RandomBytes(5000, 1)},
        {"Text20000", TextLike(20000, 2)},
        {"RunsAndNoise", RunsAndNoise(3)},
        {"AllValues", AllValues(4)},
        {"Fibonacci", FibonacciFrequencies()},
        {"Skewed", Skewed(8000, 6)},
        {"Escapes", LZBytes{0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
    };
}

// A header with the fields given, then the payload.
inline LZBytes LZContainer(uint32_t id, uint8_t version, uint16_t flags, uint32_t uncompressed,
                           uint32_t compressedField, const LZBytes &payload)
{
    LZBytes b(LZ_HEADER_SIZE);
    LZWriteHeader(b.data(), LZHeader{id, version, LZ_HEADER_SIZE, flags, uncompressed, compressedField});
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline LZBytes HuffContainer(const LZBytes &stream, uint32_t uncompressed)
{
    return LZContainer(LZ_ID_HUFF, LZ_VERSION_HUFF, 0, uncompressed, uint32_t(stream.size()), stream);
}

inline LZBytes JdlzContainer(const LZBytes &payload, uint32_t uncompressed)
{
    return LZContainer(LZ_ID_JDLZ, LZ_VERSION_JDLZ, 0, uncompressed, uint32_t(LZ_HEADER_SIZE + payload.size()),
                       payload);
}

inline LZBytes CompContainer(const LZBytes &payload, uint32_t uncompressed, uint16_t flags = 0)
{
    return LZContainer(LZ_ID_COMP, LZ_VERSION_COMP, flags, uncompressed, uint32_t(LZ_HEADER_SIZE + payload.size()),
                       payload);
}

// Greedy COMP: references of distance 1-4095 and length 3-18, one flag word per 16 tokens.
inline LZBytes CompEncode(const LZBytes &data)
{
    LZBytes out;
    size_t flagAt = 0;
    int token = 16;
    for (size_t i = 0; i < data.size();)
    {
        if (token == 16)
        {
            flagAt = out.size();
            out.push_back(0);
            out.push_back(0);
            token = 0;
        }
        size_t bestLength = 0, bestDistance = 0;
        for (size_t d = 1; d <= 4095 && d <= i; ++d)
        {
            size_t m = 0;
            while (m < 18 && i + m < data.size() && data[i + m - d] == data[i + m])
                ++m;
            if (m > bestLength)
            {
                bestLength = m;
                bestDistance = d;
            }
        }
        if (bestLength >= 3)
        {
            unsigned flags = out[flagAt] | (out[flagAt + 1] << 8) | (1u << token);
            out[flagAt] = static_cast<unsigned char>(flags);
            out[flagAt + 1] = static_cast<unsigned char>(flags >> 8);
            out.push_back(static_cast<unsigned char>(((bestDistance >> 8) << 4) | (bestLength - 3)));
            out.push_back(static_cast<unsigned char>(bestDistance));
            i += bestLength;
        }
        else
        {
            out.push_back(data[i++]);
        }
        ++token;
    }
    return CompContainer(out, uint32_t(data.size()));
}

// A container made by one of the codec's compressors (HUFFCompress, JLZCompress, RAWCompress,
// LZCompress); empty when it answers 0.
inline LZBytes LZEncode(int (*compress)(const unsigned char *, unsigned, unsigned char *, unsigned),
                        const LZBytes &data, unsigned slack = 0)
{
    LZBytes out(LZGetMaxCompressedSize(unsigned(data.size())) + slack);
    int size = compress(data.data(), unsigned(data.size()), out.data(), unsigned(out.size()));
    out.resize(size > 0 ? size_t(size) : 0);
    return out;
}
} // namespace testsupport
