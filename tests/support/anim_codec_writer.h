#pragma once
// Encoders of animation channel records from chosen value sequences, written into a section of
// an ELF image being built (records 4-byte aligned, pointers as relocated words, fields
// big-endian). Each encoder also keeps what it stored, decoded as the runtime must decode it,
// so tests can compare an evaluation with the exact value the data holds.
#include "support/elf32_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace testsupport
{
// A DeltaCompressedData block: values[dof][frame], quantised to `bits` per delta.
struct DeltaBlock
{
    int bits = 8;
    std::vector<float> start, min, range;
    std::vector<std::vector<uint32_t>> q; // q[row][dof]

    int Dofs() const { return static_cast<int>(start.size()); }
    float Delta(int row, int dof) const { return static_cast<float>(q[row][dof]) * range[dof] + min[dof]; }
    // The stored value of a dof at a frame (or key): the start plus the deltas in row order.
    float Value(int dof, int frame) const
    {
        float v = start[dof];
        for (int r = 0; r < frame; ++r)
            v += Delta(r, dof);
        return v;
    }
};

inline DeltaBlock EncodeDeltas(const std::vector<std::vector<float>> &values, int bits)
{
    DeltaBlock b;
    b.bits = bits;
    const int dofs = static_cast<int>(values.size());
    const int rows = dofs == 0 ? 0 : static_cast<int>(values[0].size()) - 1;
    const uint32_t levels = bits >= 4 && bits <= 16 ? (1u << bits) - 1 : 255;
    b.q.assign(std::max(rows, 0), std::vector<uint32_t>(dofs, 0));
    for (int d = 0; d < dofs; ++d)
    {
        b.start.push_back(values[d][0]);
        float lo = 0, hi = 0;
        for (int r = 0; r < rows; ++r)
        {
            const float delta = values[d][r + 1] - values[d][r];
            lo = r == 0 ? delta : std::min(lo, delta);
            hi = r == 0 ? delta : std::max(hi, delta);
        }
        const float range = hi > lo ? (hi - lo) / static_cast<float>(levels) : 1.0f;
        b.min.push_back(lo);
        b.range.push_back(range);
        // Quantise the running error away: each step aims at the true value of the next frame.
        float reached = values[d][0];
        for (int r = 0; r < rows; ++r)
        {
            const float want = (values[d][r + 1] - reached - lo) / range;
            const long q = std::lround(want);
            b.q[r][d] = static_cast<uint32_t>(std::clamp<long>(q, 0, levels));
            reached += b.Delta(r, d);
        }
    }
    return b;
}

// Writes the block; the unused high nibble of 4-bit rows with an odd count is filled with 0xF.
inline uint32_t WriteDeltaData(Elf32Writer &w, int section, const DeltaBlock &b)
{
    w.Align(section, 4);
    const int dofs = b.Dofs();
    const uint32_t at = w.BE16(section, static_cast<uint16_t>(dofs));
    const uint8_t head[2] = {static_cast<uint8_t>(b.bits), 0};
    w.Bytes(section, head, 2);
    for (int d = 0; d < dofs; ++d)
    {
        w.BEFloat(section, b.min[d]);
        w.BEFloat(section, b.range[d]);
        w.BEFloat(section, b.start[d]);
    }
    for (const std::vector<uint32_t> &row : b.q)
    {
        std::vector<uint8_t> bytes;
        if (b.bits == 4)
        {
            bytes.assign((dofs + 1) / 2, 0xF0);
            for (int d = 0; d < dofs; ++d)
            {
                uint8_t &byte = bytes[d / 2];
                byte = (d & 1) != 0 ? static_cast<uint8_t>((byte & 0x0F) | (row[d] << 4))
                                    : static_cast<uint8_t>((byte & 0xF0) | row[d]);
            }
        }
        else
            for (uint32_t q : row)
            {
                if (b.bits == 16)
                    bytes.push_back(static_cast<uint8_t>(q >> 8));
                bytes.push_back(static_cast<uint8_t>(q));
            }
        w.Bytes(section, bytes.data(), bytes.size());
    }
    return at;
}

// A DeltaChan record (types 10, 11): one output index per group.
inline uint32_t WriteDeltaChan(Elf32Writer &w, int section, uint16_t type, uint32_t data, uint16_t numFrames,
                               const std::vector<uint16_t> &indices, uint16_t checkSum = 0xC5C5)
{
    w.Align(section, 4);
    const uint32_t at = w.BE16(section, type);
    w.BE16(section, checkSum);
    w.PointerTo(section, section, data);
    w.BE16(section, numFrames);
    for (uint16_t i : indices)
        w.BE16(section, i);
    return at;
}

// Key times of keys 1 to K - 1, big-endian u16.
inline uint32_t WriteKeyTimes(Elf32Writer &w, int section, const std::vector<uint16_t> &times)
{
    w.Align(section, 2);
    const uint32_t at = w.Size(section);
    for (uint16_t t : times)
        w.BE16(section, t);
    return at;
}

// A KeyDeltaChan record (types 12, 13).
inline uint32_t WriteKeyDeltaChan(Elf32Writer &w, int section, uint16_t type, uint32_t data,
                                  const std::vector<uint16_t> &keyTimes, const std::vector<uint16_t> &indices)
{
    const uint32_t times = WriteKeyTimes(w, section, keyTimes);
    w.Align(section, 4);
    const uint32_t at = w.BE16(section, type);
    w.BE16(section, 0xC5C5);
    w.PointerTo(section, section, data);
    w.PointerTo(section, section, times);
    w.BE16(section, static_cast<uint16_t>(keyTimes.size() + 1));
    for (uint16_t i : indices)
        w.BE16(section, i);
    return at;
}
} // namespace testsupport
