/*
 * Turns float sequences into quantised animation records and appends them, big-endian, to a
 * section of an ELF image. An encoder fills a record struct with integer codes, and a Write
 * function lays that struct out and returns its offset, which later records take as a pointer
 * target within the same section. The structs decode their own codes, and the delta encoders call
 * that decoding while they choose each code, so rounding error is corrected from key to key.
 * Arrays that a record points to are written before it, because its own fields have to stay
 * contiguous. The offsets hold only for the writer and section that produced them.
 */
#pragma once
// Encoders of animation channel records from chosen value sequences, written into a section of
// an ELF image being built (records 4-byte aligned, pointers as relocated words, fields
// big-endian). Each encoder also keeps what it stored, decoded as the runtime must decode it,
// so tests can compare an evaluation with the exact value the data holds.
#include "support/elf32_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
// A DeltaCompressedData block: values[dof][frame], quantised to `bits` per delta.
struct DeltaBlock
{
    int bits = 8;
    std::vector<float> start, min, range;
    // One row fewer than there are frames: row r holds the step from frame r to frame r + 1.
    std::vector<std::vector<uint32_t>> q; // q[row][dof]

    int Dofs() const { return static_cast<int>(start.size()); }
    float Delta(int row, int dof) const { return static_cast<float>(q[row][dof]) * range[dof] + min[dof]; }
    // The stored value of a dof at a frame (or key): the start plus the deltas in row order.
    float Value(int dof, int frame) const
    {
        // Frame 0 is the start value itself. Frame 3 adds rows 0, 1 and 2 one after another, and
        // that order matters because float addition rounds after each step.
        float v = start[dof];
        for (int r = 0; r < frame; ++r)
            v += Delta(r, dof);
        return v;
    }
};

// Every dof needs at least one frame and as many frames as the first dof, whose length sets the
// row count. Example with 4 bits and the values 0, 1, 3: the deltas are 1 and 2, so min is 1 and
// range is 1/15. Row 0 gets code 0 (delta 1) and row 1 gets code 15 (delta 2).
inline DeltaBlock EncodeDeltas(const std::vector<std::vector<float>> &values, int bits)
{
    DeltaBlock b;
    b.bits = bits;
    const int dofs = static_cast<int>(values.size());
    const int rows = dofs == 0 ? 0 : static_cast<int>(values[0].size()) - 1;
    // The highest code a delta can take: 15 for 4 bits, 255 for 8 bits, 65535 for 16 bits.
    const uint32_t levels = bits >= 4 && bits <= 16 ? (1u << bits) - 1 : 255;
    b.q.assign(std::max(rows, 0), std::vector<uint32_t>(dofs, 0));
    for (int d = 0; d < dofs; ++d)
    {
        b.start.push_back(values[d][0]);
        float lo = 0, hi = 0;
        for (int r = 0; r < rows; ++r)
        {
            const float delta = values[d][r + 1] - values[d][r];
            // The first row replaces the initial 0, so the interval spans the real deltas only. A
            // dof that climbs by 5 to 6 per frame spends all its codes between 5 and 6.
            lo = r == 0 ? delta : std::min(lo, delta);
            hi = r == 0 ? delta : std::max(hi, delta);
        }
        // With equal deltas, or with a single frame, hi equals lo and the step would be 0. The
        // value 1 keeps the division below defined, and code 0 then gives exactly lo.
        const float range = hi > lo ? (hi - lo) / static_cast<float>(levels) : 1.0f;
        b.min.push_back(lo);
        b.range.push_back(range);
        // Quantise the running error away: each step aims at the true value of the next frame.
        float reached = values[d][0];
        for (int r = 0; r < rows; ++r)
        {
            const float want = (values[d][r + 1] - reached - lo) / range;
            const long q = std::lround(want);
            // The correction for earlier rounding can push the wanted code slightly below 0 or
            // above the top level, so it is clamped to what the bits can hold.
            b.q[r][d] = static_cast<uint32_t>(std::clamp<long>(q, 0, levels));
            // Delta reads min and range of this dof, so both must be pushed before this loop.
            // Adding the decoded delta instead of the true one keeps reached on the path that
            // Value follows.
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
    // The block starts with the dof count, the bit width and a zero byte, then 12 bytes per dof.
    // The rows follow without any alignment between them.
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
            // Even dofs take the low nibble and odd dofs the high one. The codes 3, 10, 5 become
            // 0xA3, 0xF5: the second byte keeps the preset 0xF in its unused half.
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
                // 16-bit codes go out high byte first. Other widths reach this point as a single
                // byte per code.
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
    // The data argument is the offset that WriteDeltaData returned for the same section. The
    // record stores no count of its indices.
    w.Align(section, 4);
    const uint32_t at = w.BE16(section, type);
    w.BE16(section, checkSum);
    w.PointerTo(section, section, data);
    w.BE16(section, numFrames);
    for (uint16_t i : indices)
        w.BE16(section, i);
    return at;
}

// A pointer word to `offset` of the same section where present is set, else a null word.
inline void WritePointerOrNull(Elf32Writer &w, int section, bool present, uint32_t offset)
{
    // Both branches take up one word, so the fields after it keep their places. The offset is
    // ignored when present is false, which lets callers pass the position of an empty array.
    if (present)
        w.PointerTo(section, section, offset);
    else
        w.LE32(section, 0);
}

// Key times of keys 1 to K - 1, big-endian u16.
inline uint32_t WriteKeyTimes(Elf32Writer &w, int section, const std::vector<uint16_t> &times)
{
    // Key 0 has no stored time. An empty list writes no times and just returns the aligned
    // position.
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
    // The times go in first, since writing them after the header had begun would split the
    // record's fields.
    const uint32_t times = WriteKeyTimes(w, section, keyTimes);
    w.Align(section, 4);
    const uint32_t at = w.BE16(section, type);
    w.BE16(section, 0xC5C5);
    w.PointerTo(section, section, data);
    w.PointerTo(section, section, times);
    // The count includes key 0, which is missing from the list: the times 5 and 9 describe three
    // keys.
    w.BE16(section, static_cast<uint16_t>(keyTimes.size() + 1));
    for (uint16_t i : indices)
        w.BE16(section, i);
    return at;
}

// A DeltaF1 (E = 1, type 21) or DeltaF3 (E = 3, type 20) record: values[entry][key][component],
// bins of 2^p keys, key times of keys 1 to K - 1 (empty: one key per frame), constants.
struct DeltaFRecord
{
    // Number of components per entry. The per-component arrays are flat and indexed by j = entry *
    // E + c, so with E = 3 component 1 of entry 2 is at 7.
    int E = 1;
    int p = 2;
    int keys = 0;
    std::vector<uint16_t> indices, times, constIndices;
    std::vector<float> constValues;        // E per constant
    std::vector<float> physMin, physRange; // per entry and component
    std::vector<uint16_t> qMin, qRange;
    std::vector<std::vector<uint16_t>> phys; // [bin][entry * E + c]
    // Sized to one row per key, though the last key of a bin and the last key of all have no step
    // to store. Their rows stay zero and are not written.
    std::vector<std::vector<uint8_t>> rows;  // [key k: the row from k to k + 1][entry * E + c]

    int Entries() const { return static_cast<int>(indices.size()); }
    // The runtime's decoding of the quantisation, in single precision.
    float PhysValue(int bin, int j) const
    {
        // The step size is formed before it is multiplied by the code. Grouping the factors
        // differently could change the last bits of the result, and tests compare exact values.
        return physMin[j] + static_cast<float>(phys[bin][j]) * (physRange[j] * (1.0f / 65535.0f));
    }
    float DeltaValue(int key, int j) const
    {
        // Both codes are relative to the physical range r. The minimum code runs over -r to +r and
        // the range code over 0 to 2r, since a step between two values of the span can go either
        // way by up to r. The range is then divided into 255 steps for the byte in the row.
        const float r = physRange[j];
        const float dMin = (2.0f * static_cast<float>(qMin[j]) * (1.0f / 65535.0f)) * r - r;
        const float dRange = (2.0f * static_cast<float>(qRange[j]) * (1.0f / 65535.0f)) * r * (1.0f / 255.0f);
        return dMin + static_cast<float>(rows[key][j]) * dRange;
    }
    // The stored value of a key: its bin's physical value plus the rows before it, in order.
    float Value(int entry, int c, int key) const
    {
        const int j = entry * E + c;
        // The first key of the bin, found by clearing the low p bits. With p = 2, key 6 lies in
        // bin 1, which starts at key 4, so the value is the physical one of bin 1 plus rows 4 and
        // 5.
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
    // The values are indexed [entry][key][component]. There must be one index per entry, and each
    // entry needs the key count of the first one, because the writer loops over the indices while
    // the arrays are sized from the values.
    DeltaFRecord r;
    r.E = E;
    r.p = p;
    r.indices = indices;
    r.times = times;
    r.constIndices = constIndices;
    r.constValues = constValues;
    const int entries = static_cast<int>(values.size());
    // A record holding constants only has no values to count, so its key count comes from the
    // times: one more than their number, or 1 without times.
    r.keys =
        entries > 0 ? static_cast<int>(values[0].size()) : (times.empty() ? 1 : static_cast<int>(times.size()) + 1);
    const int L = 1 << p;
    // Rounded up so that a partial last bin counts: 10 keys with p = 2 make three bins, for keys 0
    // to 3, 4 to 7 and 8 to 9.
    const int bins = (r.keys + L - 1) / L;
    r.phys.assign(bins, std::vector<uint16_t>(entries * E, 0));
    r.rows.assign(r.keys, std::vector<uint8_t>(entries * E, 0));
    for (int i = 0; i < entries; ++i)
        for (int c = 0; c < E; ++c)
        {
            // The delta bounds start at 0, so the interval always includes a step of zero. Steps
            // that cross a bin boundary widen it as well, although no row stores them.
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
            // A component that never changes would give a range of 0, which the code below divides
            // by.
            const float range = hi > lo ? hi - lo : 1.0f;
            r.physMin.push_back(lo);
            r.physRange.push_back(range);
            // Rounding the minimum down and the range up, plus one extra unit, makes the coded
            // interval cover dlo to dhi. For the values 0 and 1, qm is 32767 and qr is 32769, so
            // the reachable deltas run from just below 0 to about 1.00003.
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
                // At the start of a bin the value is stored absolutely and reached restarts from
                // its decoded form, so rounding error does not pass from one bin to the next.
                if ((k & (L - 1)) == 0)
                {
                    const long q = std::lround((values[i][k][c] - r.physMin[j]) / r.physRange[j] * 65535.0f);
                    r.phys[k >> p][j] = static_cast<uint16_t>(std::clamp<long>(q, 0, 65535));
                    reached = r.PhysValue(k >> p, j);
                }
                // A row is needed only if the next key exists and lies in the same bin. With p =
                // 2, key 3 gets none because key 4 starts a new bin; with p = 0 there are no rows
                // at all.
                if (k + 1 < r.keys && ((k + 1) & (L - 1)) != 0)
                {
                    // Aim each row at the next key's true value.
                    int best = 0;
                    float bestErr = 1e30f;
                    // Tries all 256 codes through DeltaValue, so the choice is made with the same
                    // arithmetic that Value uses. DeltaValue reads the row, which is why each
                    // candidate is stored there first. Of equally good codes the lowest wins.
                    for (int q = 0; q < 256; ++q)
                    {
                        r.rows[k][j] = static_cast<uint8_t>(q);
                        const float err = std::fabs(reached + r.DeltaValue(k, j) - values[i][k + 1][c]);
                        if (err < bestErr)
                            bestErr = err, best = q;
                    }
                    // The loop leaves 255 in the row, so the winner has to be put back before
                    // reached is advanced with it.
                    r.rows[k][j] = static_cast<uint8_t>(best);
                    reached = reached + r.DeltaValue(k, j);
                }
            }
        }
    return r;
}

// Writes the index and time arrays, then the header, the quantisation of each entry, the bins and
// finally the constants. The record must already be encoded, with phys and rows sized for its key
// count.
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
    WritePointerOrNull(w, section, entries > 0, indices);
    WritePointerOrNull(w, section, !r.times.empty(), times);
    w.BE16(section, static_cast<uint16_t>(r.keys));
    w.BE16(section, static_cast<uint16_t>(entries));
    const uint8_t small[4] = {static_cast<uint8_t>(r.p), static_cast<uint8_t>(r.constIndices.size()), 0, 0};
    w.Bytes(section, small, 4);
    // Each entry takes 12 * E bytes: the minimums and ranges as floats, then the two sets of u16
    // codes. The components of one kind stay together, so E = 3 gives x, y, z minimums before any
    // range.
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
        // The last key of this bin, which has no row of its own. With 10 keys and p = 2, bin 2 has
        // first 8 and last 9, so row 8 alone is written.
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
    // The constant indices are u16, so an odd number of them, or the end of the bins, can leave
    // the position off a 4-byte boundary, where the floats must start.
    w.Align(section, 4);
    for (float v : r.constValues)
        w.BEFloat(section, v);
    return at;
}

// Delta quaternion records: type 17 (x, y, z with w's sign), 18 (four 12-bit components) and 19
// (one axis component and w). comps[bone][key] holds x, y, z, w (type 19: the axis component in
// [0] and w in [3]). Decoded() gives the values the runtime reaches by summing a bin forward.
struct DeltaQRecord
{
    int type = 17;
    int p = 2;
    int keys = 0;
    std::vector<uint8_t> bones, constBones;
    std::vector<uint16_t> times;
    std::vector<std::array<uint16_t, 4>> mins, ranges;      // per bone, per component
    std::vector<std::array<uint16_t, 2>> consts;            // type 19: mConst0, mConst1 per bone
    std::vector<uint16_t> axes;                             // type 19: mIndex per bone
    // Three words per bone suffice for type 18 because each word holds 12 bits of one component
    // and 4 bits of w.
    std::vector<std::vector<std::array<uint16_t, 3>>> phys; // [bin][bone]: stored value (19: v, w in [0], [1])
    std::vector<std::vector<std::array<uint8_t, 3>>> rows;  // [key k: k to k + 1][bone]
    std::vector<std::array<uint16_t, 3>> constPhys;

    int Bones() const { return static_cast<int>(bones.size()); }
    // The number of components that have deltas. Type 17 has no delta for w, which is rebuilt from
    // the other three.
    int Comps() const { return type == 17 ? 3 : (type == 18 ? 4 : 2); }
    static float C16() { return 2.0f / 65535.0f; }
    float Min(int b, int c) const { return static_cast<float>(mins[b][c]) * C16() - 1.0f; }
    float Range(int b, int c) const { return static_cast<float>(ranges[b][c]) * C16(); }
    // The highest level of each delta. In type 17 the first component has 7 bits because the low
    // bit of its byte carries the sign of w. Type 18 has four times 6 bits in three bytes, and
    // type 19 two nibbles in one byte.
    int Levels(int c) const { return type == 17 ? (c == 0 ? 127 : 255) : (type == 18 ? 63 : 15); }
    // The component slot of delta component c (type 19: the axis, then w).
    int Slot(int b, int c) const { return type != 19 ? c : (c == 1 ? 3 : (axes[b] > 2 ? 2 : axes[b])); }
    // Unpacks one delta level from a row. In type 18 the level of w is spread over the two low
    // bits of the three bytes: level 39 is stored as 2, 1 and 3, and 2 * 16 + 1 * 4 + 3 gives 39
    // again.
    uint8_t Level(const std::array<uint8_t, 3> &d, int c) const
    {
        if (type == 17)
            return static_cast<uint8_t>(c == 0 ? d[0] >> 1 : d[c]);
        if (type == 18)
            return static_cast<uint8_t>(c < 3 ? d[c] >> 2 : ((d[0] & 3) << 4) | ((d[1] & 3) << 2) | (d[2] & 3));
        return static_cast<uint8_t>(c == 0 ? d[0] >> 4 : d[0] & 15);
    }
    float Delta(int b, int key, int c) const
    {
        return Range(b, c) * static_cast<float>(Level(rows[key][b], c)) * (1.0f / static_cast<float>(Levels(c))) +
               Min(b, c);
    }
    static void RebuildW(std::array<float, 4> &q, bool negative)
    {
        // For a unit quaternion w follows from the other three up to its sign: x = 0.6 with y = z
        // = 0 gives a w of about 0.8. Summed deltas can push the squares past 1, where the root
        // would not be real, so x, y and z are then scaled to unit length and w becomes 0,
        // whatever the sign flag.
        const float s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
        if (s <= 1.0f)
        {
            const float w = std::sqrt(1.0f - s);
            q[3] = negative ? -w : w;
            return;
        }
        const float inv = 1.0f / std::sqrt(s);
        for (int c = 0; c < 3; ++c)
            q[c] *= inv;
        q[3] = 0.0f;
    }
    std::array<float, 4> DecodePhys(int b, const std::array<uint16_t, 3> &v) const
    {
        // Components that the format does not store stay 0, which for type 19 means the two other
        // axes.
        std::array<float, 4> q{0, 0, 0, 0};
        if (type == 17)
        {
            q[0] = static_cast<float>(v[0] >> 1) * (2.0f / 32767.0f) - 1.0f;
            q[1] = static_cast<float>(v[1]) * C16() - 1.0f;
            q[2] = static_cast<float>(v[2]) * C16() - 1.0f;
            RebuildW(q, (v[0] & 1) != 0);
        }
        else if (type == 18)
        {
            const float c12 = 2.0f / 4095.0f;
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<float>(v[c] >> 4) * c12 - 1.0f;
            // The low nibbles of the three words are the high, middle and low four bits of w.
            q[3] = static_cast<float>(((v[0] & 15) << 8) | ((v[1] & 15) << 4) | (v[2] & 15)) * c12 - 1.0f;
        }
        else
        {
            q[Slot(b, 0)] = static_cast<float>(v[0]) * (2.0f / 255.0f) - 1.0f;
            q[3] = static_cast<float>(v[1]) * (2.0f / 255.0f) - 1.0f;
        }
        return q;
    }
    // Bone b's quaternion at a key (type 19: the single-axis one, before the constant rotations).
    std::array<float, 4> Decoded(int b, int key) const
    {
        const int first = (key >> p) << p;
        std::array<float, 4> q = DecodePhys(b, phys[key >> p][b]);
        for (int k = first; k < key; ++k)
            for (int c = 0; c < Comps(); ++c)
                q[Slot(b, c)] = q[Slot(b, c)] + Delta(b, k, c);
        // The summing above leaves w of type 17 at its value from the start of the bin. It is
        // rebuilt here from the new x, y and z with the sign held in the last row added. At the
        // first key of a bin DecodePhys has already done this.
        if (type == 17 && key > first)
            RebuildW(q, (rows[key - 1][b][0] & 1) != 0);
        return q;
    }
};

inline uint16_t QuantU16(float v, float lo, float step, long top)
{
    // Rounds to the nearest step above lo and clamps to 0 to top. With lo -1, step 2/255 and top
    // 255, the value -1 gives 0, while 1.2 would give more than 255 and is held there.
    return static_cast<uint16_t>(std::clamp<long>(std::lround((v - lo) / step), 0, top));
}

// Stores comps as well as the formats allow: each row aims at the next key's true value.
inline DeltaQRecord EncodeDeltaQ(int type, int p, const std::vector<std::vector<std::array<float, 4>>> &comps,
                                 const std::vector<uint8_t> &bones, const std::vector<uint16_t> &times = {},
                                 const std::vector<uint8_t> &constBones = {},
                                 const std::vector<std::array<float, 4>> &constQs = {},
                                 const std::vector<uint16_t> &axes = {},
                                 const std::vector<std::array<uint16_t, 2>> &consts = {})
{
    // The comps need one list per bone, all with the key count of the first. Type 19 also needs an
    // axis for each bone here and a pair of consts for each when the record is written. Type 17
    // expects unit quaternions, as it keeps only the sign of w.
    DeltaQRecord r;
    r.type = type;
    r.p = p;
    r.bones = bones;
    r.times = times;
    r.constBones = constBones;
    r.axes = axes;
    r.consts = consts;
    const int B = static_cast<int>(bones.size());
    r.keys = B > 0 ? static_cast<int>(comps[0].size()) : (times.empty() ? 1 : static_cast<int>(times.size()) + 1);
    const int L = 1 << p;
    // The inverse of DecodePhys. It reads the type and, for type 19, the axes of r, so both have
    // to be set before it is called.
    auto store = [&](int b, const std::array<float, 4> &q)
    {
        std::array<uint16_t, 3> v{0, 0, 0};
        if (type == 17)
        {
            // The x component has 15 bits and the sign of w the lowest one. For x = 0.6 and w =
            // -0.8 the code is 26214, and the stored word is 26214 * 2 + 1 = 52429.
            v[0] = static_cast<uint16_t>((QuantU16(q[0], -1.0f, 2.0f / 32767.0f, 32767) << 1) | (q[3] < 0 ? 1 : 0));
            v[1] = QuantU16(q[1], -1.0f, DeltaQRecord::C16(), 65535);
            v[2] = QuantU16(q[2], -1.0f, DeltaQRecord::C16(), 65535);
        }
        else if (type == 18)
        {
            uint16_t c12[4];
            for (int c = 0; c < 4; ++c)
                c12[c] = QuantU16(q[c], -1.0f, 2.0f / 4095.0f, 4095);
            // The 12 bits of w fill the low nibbles from the top down: a w code of 0xABC puts A in
            // the first word, B in the second and C in the third.
            v[0] = static_cast<uint16_t>((c12[0] << 4) | (c12[3] >> 8));
            v[1] = static_cast<uint16_t>((c12[1] << 4) | ((c12[3] >> 4) & 15));
            v[2] = static_cast<uint16_t>((c12[2] << 4) | (c12[3] & 15));
        }
        else
        {
            v[0] = QuantU16(q[r.Slot(b, 0)], -1.0f, 2.0f / 255.0f, 255);
            v[1] = QuantU16(q[3], -1.0f, 2.0f / 255.0f, 255);
        }
        return v;
    };
    r.mins.assign(B, {0, 0, 0, 0});
    r.ranges.assign(B, {0, 0, 0, 0});
    for (int b = 0; b < B; ++b)
        for (int c = 0; c < r.Comps(); ++c)
        {
            const int slot = r.Slot(b, c);
            float lo = 0, hi = 0;
            for (int k = 0; k + 1 < r.keys; ++k)
            {
                const float d = comps[b][k + 1][slot] - comps[b][k][slot];
                lo = k == 0 ? d : std::min(lo, d);
                hi = k == 0 ? d : std::max(hi, d);
            }
            r.mins[b][c] =
                static_cast<uint16_t>(std::clamp(std::floor((lo + 1.0f) / DeltaQRecord::C16()), 0.0f, 65535.0f));
            // Measured from the minimum as it was rounded, not from lo, so mins must be stored
            // first. Rounding up and adding one keeps hi within reach, and the lower limit of 1
            // keeps the range from being zero where it divides below.
            const float span = hi - r.Min(b, c);
            r.ranges[b][c] =
                static_cast<uint16_t>(std::clamp(std::ceil(span / DeltaQRecord::C16()) + 1.0f, 1.0f, 65535.0f));
        }
    const int bins = (r.keys + L - 1) / L;
    r.phys.assign(bins, std::vector<std::array<uint16_t, 3>>(B, {0, 0, 0}));
    r.rows.assign(r.keys, std::vector<std::array<uint8_t, 3>>(B, {0, 0, 0}));
    for (int b = 0; b < B; ++b)
        for (int k = 0; k < r.keys; ++k)
        {
            if ((k & (L - 1)) == 0)
                r.phys[k >> p][b] = store(b, comps[b][k]);
            if (k + 1 >= r.keys || ((k + 1) & (L - 1)) == 0)
                continue;
            // Decoded sums the rows of this bin before k, so keys must be handled in ascending
            // order, with each row complete before the next key.
            const std::array<float, 4> reached = r.Decoded(b, k);
            int level[4] = {0, 0, 0, 0};
            for (int c = 0; c < r.Comps(); ++c)
            {
                const int slot = r.Slot(b, c);
                // The wanted delta as a fraction of the range, 0 at the minimum and 1 at the top,
                // then scaled to the levels of this component.
                const float want = (comps[b][k + 1][slot] - reached[slot] - r.Min(b, c)) / r.Range(b, c);
                level[c] = static_cast<int>(std::clamp<long>(std::lround(want * r.Levels(c)), 0, r.Levels(c)));
            }
            std::array<uint8_t, 3> &d = r.rows[k][b];
            // The sign bit belongs to key k + 1, the key this row leads to, which is where Decoded
            // looks it up.
            if (type == 17)
                d = {static_cast<uint8_t>((level[0] << 1) | (comps[b][k + 1][3] < 0 ? 1 : 0)),
                     static_cast<uint8_t>(level[1]), static_cast<uint8_t>(level[2])};
            else if (type == 18)
                d = {static_cast<uint8_t>((level[0] << 2) | (level[3] >> 4)),
                     static_cast<uint8_t>((level[1] << 2) | ((level[3] >> 2) & 3)),
                     static_cast<uint8_t>((level[2] << 2) | (level[3] & 3))};
            else
                d = {static_cast<uint8_t>((level[0] << 4) | level[1]), 0, 0};
        }
    // The bone number given to store matters only for type 19, which looks up an axis with it.
    for (const std::array<float, 4> &q : constQs)
        r.constPhys.push_back(store(0, q));
    return r;
}

inline uint32_t WriteDeltaQ(Elf32Writer &w, int section, const DeltaQRecord &r, uint16_t checkSum = 0xC5C5)
{
    const int B = r.Bones();
    const uint32_t boneIdxs = w.Bytes(section, r.bones.data(), r.bones.size());
    const uint32_t times = WriteKeyTimes(w, section, r.times);
    w.Align(section, 4);
    const uint32_t at = w.BE16(section, static_cast<uint16_t>(r.type));
    w.BE16(section, checkSum);
    w.BE16(section, static_cast<uint16_t>(r.keys));
    // The second byte depends on the type: the bin power p for type 19, the number of constant
    // bones for 17 and 18. Those two store p in an extra pair of bytes after the pointers.
    const uint8_t counts[2] = {static_cast<uint8_t>(B),
                               static_cast<uint8_t>(r.type == 19 ? r.p : static_cast<int>(r.constBones.size()))};
    w.Bytes(section, counts, 2);
    WritePointerOrNull(w, section, !r.times.empty(), times);
    WritePointerOrNull(w, section, B > 0, boneIdxs);
    if (r.type != 19)
    {
        const uint8_t power[2] = {static_cast<uint8_t>(r.p), 0};
        w.Bytes(section, power, 2);
    }
    for (int b = 0; b < B; ++b)
    {
        // The quantisation takes 12 bytes per bone for type 17, 16 for type 18 and 14 for type 19,
        // whose two consts come first and whose axis comes last.
        if (r.type == 19)
        {
            w.BE16(section, r.consts[b][0]);
            w.BE16(section, r.consts[b][1]);
        }
        for (int c = 0; c < r.Comps(); ++c)
            w.BE16(section, r.mins[b][c]);
        for (int c = 0; c < r.Comps(); ++c)
            w.BE16(section, r.ranges[b][c]);
        if (r.type == 19)
            w.BE16(section, r.axes[b]);
    }
    const int L = 1 << r.p;
    // Type 19 uses just the first of a row's three bytes. A full type 17 bin with one bone and p =
    // 2 has 6 bytes of stored values and 3 rows of 3 bytes, 15 in all, and is padded to 16.
    const int rowBytes = r.type == 19 ? 1 : 3;
    for (size_t bin = 0; bin < r.phys.size(); ++bin)
    {
        const uint32_t start = w.Size(section);
        for (int b = 0; b < B; ++b)
        {
            if (r.type == 19)
            {
                const uint8_t v[2] = {static_cast<uint8_t>(r.phys[bin][b][0]), static_cast<uint8_t>(r.phys[bin][b][1])};
                w.Bytes(section, v, 2);
            }
            else
                for (uint16_t v : r.phys[bin][b])
                    w.BE16(section, v);
        }
        const int first = static_cast<int>(bin) * L;
        const int last = std::min(first + L, r.keys) - 1;
        for (int k = first; k < last; ++k)
            for (int b = 0; b < B; ++b)
                w.Bytes(section, r.rows[k][b].data(), static_cast<size_t>(rowBytes));
        // Full bins are padded to an even size; the partial last bin is not.
        if (last - first == L - 1 && (w.Size(section) - start) % 2 != 0)
            w.Zeros(section, 1);
    }
    if (!r.constBones.empty())
    {
        w.Bytes(section, r.constBones.data(), r.constBones.size());
        // The bone bytes, or a partial last bin before them, can end on an odd offset, and the u16
        // values after them need an even one. The offset is counted from the start of the record.
        const uint32_t offset = w.Size(section) - at;
        if (offset % 2 != 0)
            w.Zeros(section, 1);
        for (const std::array<uint16_t, 3> &v : r.constPhys)
            for (uint16_t c : v)
                w.BE16(section, c);
    }
    return at;
}

// The stateless compressed float and its inverse (nearest value; magnitudes below 2).
inline float Uncompress2Float(uint16_t v)
{
    // The 15 magnitude bits become bits 15 to 29 of a float and the sign goes to bit 31. Bit 30
    // stays 0, so no value reaches 2: 0x7F00 is 1.0, and the largest code, 0x7FFF, is 1.99609375.
    const uint32_t bits = (static_cast<uint32_t>(v & 0x8000u) << 16) | (static_cast<uint32_t>(v & 0x7FFFu) << 15);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}
inline uint16_t Compress2UShort(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, 4);
    const uint32_t sign = bits & 0x80000000u;
    // Adding 0x4000, half of the lowest bit kept, rounds to nearest, and a carry into the exponent
    // still gives the right neighbour. Larger magnitudes stop at 0x7FFF. For example, -0.5 becomes
    // 0xFE00.
    uint32_t magnitude = std::min<uint32_t>(((bits & 0x7FFFFFFFu) + 0x4000u) >> 15, 0x7FFFu);
    return static_cast<uint16_t>((sign >> 16) | magnitude);
}

// An attribute block holding the frames-per-second byte attribute (fps 0: no attribute).
inline uint32_t WriteFpsAttributes(Elf32Writer &w, int section, uint8_t fps)
{
    w.Align(section, 4);
    // The count word is 1 or 0, so the block is 12 bytes long with the attribute and 4 without.
    const uint32_t at = w.BE32(section, fps != 0 ? 1 : 0);
    if (fps != 0)
    {
        w.BE16(section, 1);
        w.BE16(section, 1);
        const uint8_t word[4] = {fps, 0, 0, 0};
        w.Bytes(section, word, 4);
    }
    return at;
}

// A StatelessF3 record (type 23): values[key][entry] as three floats, then C constant vectors.
struct StatelessF3Record
{
    std::vector<uint16_t> indices, constIndices, times;
    std::vector<std::array<float, 3>> ranges;              // per entry
    std::vector<std::vector<std::array<int16_t, 3>>> keys; // [key][entry]
    std::vector<std::array<float, 3>> constValues;
    uint32_t attributes = 0; // offset of an attribute block, 0 for none
    // The writer tests this flag and not the offset, so a block at offset 0 of the section can
    // also be referred to.
    bool hasAttributes = false;

    int Keys() const { return static_cast<int>(keys.size()); }
    int Entries() const { return static_cast<int>(indices.size()); }
    float Value(int key, int entry, int c) const { return ranges[entry][c] * static_cast<float>(keys[key][entry][c]); }
};

inline StatelessF3Record EncodeStatelessF3(const std::vector<std::vector<std::array<float, 3>>> &values,
                                           const std::vector<uint16_t> &indices,
                                           const std::vector<uint16_t> &times = {},
                                           const std::vector<uint16_t> &constIndices = {},
                                           const std::vector<std::array<float, 3>> &constValues = {})
{
    StatelessF3Record r;
    r.indices = indices;
    r.times = times;
    r.constIndices = constIndices;
    r.constValues = constValues;
    // The entry count comes from the indices, so each key must hold at least that many vectors.
    const int E = static_cast<int>(indices.size());
    const int K = static_cast<int>(values.size());
    r.ranges.assign(E, {1, 1, 1});
    for (int e = 0; e < E; ++e)
        for (int c = 0; c < 3; ++c)
        {
            float top = 0;
            for (int k = 0; k < K; ++k)
                top = std::max(top, std::fabs(values[k][e][c]));
            // The largest magnitude over all keys maps to 32767. With a peak of 3, the value 1 is
            // stored as 10922 and decodes to about 0.99997. A component that is 0 throughout gets
            // scale 1, which avoids dividing by zero.
            r.ranges[e][c] = top > 0 ? top / 32767.0f : 1.0f;
        }
    r.keys.assign(K, std::vector<std::array<int16_t, 3>>(E));
    for (int k = 0; k < K; ++k)
        for (int e = 0; e < E; ++e)
            for (int c = 0; c < 3; ++c)
                r.keys[k][e][c] = static_cast<int16_t>(
                    std::clamp<long>(std::lround(values[k][e][c] / r.ranges[e][c]), -32768, 32767));
    return r;
}

// Writes the 24 bytes of evaluator storage, then the record; gives the record's offset.
inline uint32_t WriteStatelessF3(Elf32Writer &w, int section, const StatelessF3Record &r, uint16_t checkSum = 0xC5C5)
{
    const int E = r.Entries();
    const int C = static_cast<int>(r.constIndices.size());
    w.Align(section, 2);
    // Entry indices and constant indices form one run behind a single pointer, so the constants'
    // indices begin right after the E entries.
    const uint32_t indices = w.Size(section);
    for (uint16_t i : r.indices)
        w.BE16(section, i);
    for (uint16_t i : r.constIndices)
        w.BE16(section, i);
    const uint32_t times = WriteKeyTimes(w, section, r.times);
    w.Align(section, 4);
    // This storage must end exactly where the record begins, so nothing may be written between the
    // two. The alignment comes before it and still holds after 24 bytes.
    w.Zeros(section, 24);
    const uint32_t at = w.BE16(section, 23);
    w.BE16(section, checkSum);
    WritePointerOrNull(w, section, r.hasAttributes, r.attributes);
    WritePointerOrNull(w, section, !r.times.empty(), times);
    WritePointerOrNull(w, section, E + C > 0, indices);
    w.BE16(section, static_cast<uint16_t>(r.Keys()));
    const uint8_t counts[6] = {static_cast<uint8_t>(E), static_cast<uint8_t>(C), 0, 0, 0, 0};
    w.Bytes(section, counts, 6);
    for (int e = 0; e < E; ++e)
    {
        // Each entry takes 32 bytes: four zero floats, then its three scales and a fourth zero.
        for (int c = 0; c < 4; ++c)
            w.BEFloat(section, 0.0f);
        for (int c = 0; c < 4; ++c)
            w.BEFloat(section, c < 3 ? r.ranges[e][c] : 0.0f);
    }
    for (const std::vector<std::array<int16_t, 3>> &key : r.keys)
        for (const std::array<int16_t, 3> &v : key)
            for (int16_t c : v)
                w.BE16(section, static_cast<uint16_t>(c));
    // A key takes 6 bytes per entry, so an odd product of keys and entries ends 2 bytes short of a
    // 4-byte boundary: one entry with three keys is 18 bytes.
    w.Align(section, 4);
    for (const std::array<float, 3> &v : r.constValues)
        for (float c : v)
            w.BEFloat(section, c);
    return at;
}

// A StatelessQ record (type 22): quats[key][bone] and C constant bones, each stored as four
// compressed floats; `attached` the offset of a StatelessF3 record of the same section, or 0.
struct StatelessQRecord
{
    std::vector<uint8_t> bones, constBones;
    std::vector<uint16_t> times;
    std::vector<std::vector<std::array<uint16_t, 4>>> keys; // [key][bone]
    std::vector<std::array<uint16_t, 4>> constValues;
    // Zero can stand for none because WriteStatelessF3 puts 24 bytes in front of its record, so
    // the offset it returns is never 0.
    uint32_t attached = 0;
    uint32_t attributes = 0;
    bool hasAttributes = false;
    uint8_t storageUseFps = 0, storageFps = 0; // the evaluator storage as the tools may leave it

    int Keys() const { return static_cast<int>(keys.size()); }
    float Value(int key, int bone, int c) const { return Uncompress2Float(keys[key][bone][c]); }
};

inline StatelessQRecord EncodeStatelessQ(const std::vector<std::vector<std::array<float, 4>>> &quats,
                                         const std::vector<uint8_t> &bones, const std::vector<uint16_t> &times = {},
                                         const std::vector<uint8_t> &constBones = {},
                                         const std::vector<std::array<float, 4>> &constQs = {})
{
    // There is no scaling and no link between keys: each component is compressed alone, and
    // components of magnitude 2 or more are held at the largest code.
    StatelessQRecord r;
    r.bones = bones;
    r.times = times;
    r.constBones = constBones;
    auto compress = [](const std::array<float, 4> &q) -> std::array<uint16_t, 4> {
        return {Compress2UShort(q[0]), Compress2UShort(q[1]), Compress2UShort(q[2]), Compress2UShort(q[3])};
    };
    for (const std::vector<std::array<float, 4>> &key : quats)
    {
        r.keys.emplace_back();
        for (const std::array<float, 4> &q : key)
            r.keys.back().push_back(compress(q));
    }
    for (const std::array<float, 4> &q : constQs)
        r.constValues.push_back(compress(q));
    return r;
}

inline uint32_t WriteStatelessQ(Elf32Writer &w, int section, const StatelessQRecord &r, uint16_t checkSum = 0xC5C5)
{
    const int B = static_cast<int>(r.bones.size());
    const int C = static_cast<int>(r.constBones.size());
    // The constant bones follow the animated ones directly, since the record has one pointer for
    // both lists.
    const uint32_t boneIdxs = w.Bytes(section, r.bones.data(), r.bones.size());
    w.Bytes(section, r.constBones.data(), r.constBones.size());
    const uint32_t times = WriteKeyTimes(w, section, r.times);
    w.Align(section, 4);
    // Together with the 6 bytes below this makes the 24 bytes of storage directly in front of the
    // record. The two fps bytes are at 18 and 19 of it.
    w.Zeros(section, 18);
    const uint8_t fps[6] = {r.storageUseFps, r.storageFps, 0, 0, 0, 0};
    w.Bytes(section, fps, 6);
    const uint32_t at = w.BE16(section, 22);
    w.BE16(section, checkSum);
    WritePointerOrNull(w, section, r.hasAttributes, r.attributes);
    WritePointerOrNull(w, section, !r.times.empty(), times);
    WritePointerOrNull(w, section, B + C > 0, boneIdxs);
    WritePointerOrNull(w, section, r.attached != 0, r.attached);
    w.BE16(section, static_cast<uint16_t>(r.Keys()));
    const uint8_t counts[2] = {static_cast<uint8_t>(B), static_cast<uint8_t>(C)};
    w.Bytes(section, counts, 2);
    for (const std::vector<std::array<uint16_t, 4>> &key : r.keys)
        for (const std::array<uint16_t, 4> &v : key)
            for (uint16_t c : v)
                w.BE16(section, c);
    for (const std::array<uint16_t, 4> &v : r.constValues)
        for (uint16_t c : v)
            w.BE16(section, c);
    return at;
}

// An "AnimationBank" object listing records of `data` by name (names sorted by the caller); its
// construction at loading makes the in-image evaluators of the stateless records.
inline uint32_t WriteAnimBank(Elf32Writer &w, int data, int names, const std::string &bankName,
                              const std::vector<std::pair<std::string, uint32_t>> &records)
{
    // The record pointers and the name pointers are parallel arrays in the order of the list, so a
    // record and its name share an index. The names' text goes to its own section, and the records
    // must already be in the data section.
    w.Align(data, 4);
    const uint32_t anims = w.Size(data);
    for (const auto &r : records)
        w.PointerTo(data, data, r.second);
    const uint32_t nameArray = w.Size(data);
    for (const auto &r : records)
        w.PointerTo(data, names, w.Text(names, r.first));
    const uint32_t bank = w.BE32(data, 28);
    w.BE32(data, static_cast<uint32_t>(records.size()));
    w.LE32(data, 0);
    w.LE32(data, 0);
    w.PointerTo(data, data, anims);
    w.PointerTo(data, data, nameArray);
    w.LE32(data, 0);
    // The symbol carries the object's type and name and marks the first word of the bank, not the
    // pointer arrays before it.
    w.Symbol(Elf32Writer::Typed("AnimationBank", bankName), data, bank);
    return bank;
}
} // namespace testsupport
