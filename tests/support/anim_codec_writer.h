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

// A DeltaF1 (E = 1, type 21) or DeltaF3 (E = 3, type 20) record: values[entry][key][component],
// bins of 2^p keys, key times of keys 1 to K - 1 (empty: one key per frame), constants.
struct DeltaFRecord
{
    int E = 1;
    int p = 2;
    int keys = 0;
    std::vector<uint16_t> indices, times, constIndices;
    std::vector<float> constValues; // E per constant
    std::vector<float> physMin, physRange; // per entry and component
    std::vector<uint16_t> qMin, qRange;
    std::vector<std::vector<uint16_t>> phys; // [bin][entry * E + c]
    std::vector<std::vector<uint8_t>> rows;  // [key k: the row from k to k + 1][entry * E + c]

    int Entries() const { return static_cast<int>(indices.size()); }
    // The runtime's decoding of the quantisation, in single precision.
    float PhysValue(int bin, int j) const { return physMin[j] + static_cast<float>(phys[bin][j]) * (physRange[j] * (1.0f / 65535.0f)); }
    float DeltaValue(int key, int j) const
    {
        const float r = physRange[j];
        const float dMin = (2.0f * static_cast<float>(qMin[j]) * (1.0f / 65535.0f)) * r - r;
        const float dRange = (2.0f * static_cast<float>(qRange[j]) * (1.0f / 65535.0f)) * r * (1.0f / 255.0f);
        return dMin + static_cast<float>(rows[key][j]) * dRange;
    }
    // The stored value of a key: its bin's physical value plus the rows before it, in order.
    float Value(int entry, int c, int key) const
    {
        const int j = entry * E + c;
        const int first = (key >> p) << p;
        float v = PhysValue(key >> p, j);
        for (int k = first; k < key; ++k)
            v = v + DeltaValue(k, j);
        return v;
    }
};

inline DeltaFRecord EncodeDeltaF(int E, int p, const std::vector<std::vector<std::vector<float>>> &values,
                                 const std::vector<uint16_t> &indices, const std::vector<uint16_t> &times = {},
                                 const std::vector<uint16_t> &constIndices = {},
                                 const std::vector<float> &constValues = {})
{
    DeltaFRecord r;
    r.E = E;
    r.p = p;
    r.indices = indices;
    r.times = times;
    r.constIndices = constIndices;
    r.constValues = constValues;
    const int entries = static_cast<int>(values.size());
    r.keys = entries > 0 ? static_cast<int>(values[0].size()) : (times.empty() ? 1 : static_cast<int>(times.size()) + 1);
    const int L = 1 << p;
    const int bins = (r.keys + L - 1) / L;
    r.phys.assign(bins, std::vector<uint16_t>(entries * E, 0));
    r.rows.assign(r.keys, std::vector<uint8_t>(entries * E, 0));
    for (int i = 0; i < entries; ++i)
        for (int c = 0; c < E; ++c)
        {
            float lo = values[i][0][c], hi = lo, dlo = 0, dhi = 0;
            for (int k = 0; k < r.keys; ++k)
            {
                lo = std::min(lo, values[i][k][c]);
                hi = std::max(hi, values[i][k][c]);
                if (k > 0)
                {
                    const float d = values[i][k][c] - values[i][k - 1][c];
                    dlo = std::min(dlo, d);
                    dhi = std::max(dhi, d);
                }
            }
            const float range = hi > lo ? hi - lo : 1.0f;
            r.physMin.push_back(lo);
            r.physRange.push_back(range);
            const double qm = std::floor((dlo + range) / (2.0 * range) * 65535.0);
            const double qr = std::ceil((dhi - dlo) / (2.0 * range) * 65535.0) + 1.0;
            r.qMin.push_back(static_cast<uint16_t>(std::clamp(qm, 0.0, 65535.0)));
            r.qRange.push_back(static_cast<uint16_t>(std::clamp(qr, 1.0, 65535.0)));
        }
    for (int i = 0; i < entries; ++i)
        for (int c = 0; c < E; ++c)
        {
            const int j = i * E + c;
            float reached = 0;
            for (int k = 0; k < r.keys; ++k)
            {
                if ((k & (L - 1)) == 0)
                {
                    const long q = std::lround((values[i][k][c] - r.physMin[j]) / r.physRange[j] * 65535.0f);
                    r.phys[k >> p][j] = static_cast<uint16_t>(std::clamp<long>(q, 0, 65535));
                    reached = r.PhysValue(k >> p, j);
                }
                if (k + 1 < r.keys && ((k + 1) & (L - 1)) != 0)
                {
                    // Aim each row at the next key's true value.
                    int best = 0;
                    float bestErr = 1e30f;
                    for (int q = 0; q < 256; ++q)
                    {
                        r.rows[k][j] = static_cast<uint8_t>(q);
                        const float err = std::fabs(reached + r.DeltaValue(k, j) - values[i][k + 1][c]);
                        if (err < bestErr)
                            bestErr = err, best = q;
                    }
                    r.rows[k][j] = static_cast<uint8_t>(best);
                    reached = reached + r.DeltaValue(k, j);
                }
            }
        }
    return r;
}

inline uint32_t WriteDeltaF(Elf32Writer &w, int section, const DeltaFRecord &r, uint16_t checkSum = 0xC5C5)
{
    const int entries = r.Entries();
    const int E = r.E;
    w.Align(section, 2);
    const uint32_t indices = w.Size(section);
    for (uint16_t i : r.indices)
        w.BE16(section, i);
    const uint32_t times = WriteKeyTimes(w, section, r.times);
    w.Align(section, 4);
    const uint32_t at = w.BE16(section, static_cast<uint16_t>(E == 1 ? 21 : 20));
    w.BE16(section, checkSum);
    if (entries > 0)
        w.PointerTo(section, section, indices);
    else
        w.LE32(section, 0);
    if (!r.times.empty())
        w.PointerTo(section, section, times);
    else
        w.LE32(section, 0);
    w.BE16(section, static_cast<uint16_t>(r.keys));
    w.BE16(section, static_cast<uint16_t>(entries));
    const uint8_t small[4] = {static_cast<uint8_t>(r.p), static_cast<uint8_t>(r.constIndices.size()), 0, 0};
    w.Bytes(section, small, 4);
    for (int i = 0; i < entries; ++i)
    {
        for (int c = 0; c < E; ++c)
            w.BEFloat(section, r.physMin[i * E + c]);
        for (int c = 0; c < E; ++c)
            w.BEFloat(section, r.physRange[i * E + c]);
        for (int c = 0; c < E; ++c)
            w.BE16(section, r.qMin[i * E + c]);
        for (int c = 0; c < E; ++c)
            w.BE16(section, r.qRange[i * E + c]);
    }
    const int L = 1 << r.p;
    for (size_t b = 0; b < r.phys.size(); ++b)
    {
        const uint32_t start = w.Size(section);
        for (uint16_t v : r.phys[b])
            w.BE16(section, v);
        const int first = static_cast<int>(b) * L;
        const int last = std::min(first + L, r.keys) - 1;
        for (int k = first; k < last; ++k)
            w.Bytes(section, r.rows[k].data(), r.rows[k].size());
        // Bins are padded to an even size (the last one too).
        if ((w.Size(section) - start) % 2 != 0)
            w.Zeros(section, 1);
        if (last - first < L - 1 && static_cast<int>(b) + 1 < static_cast<int>(r.phys.size()))
            w.Zeros(section, static_cast<size_t>((L - 1 - (last - first)) * entries * E));
    }
    for (uint16_t i : r.constIndices)
        w.BE16(section, i);
    w.Align(section, 4);
    for (float v : r.constValues)
        w.BEFloat(section, v);
    return at;
}
} // namespace testsupport
