/*
 * Evaluates channels stored in bins of 2^mBinLengthPower keys. A bin opens with absolute 16-bit
 * values for its first key and goes on with a row of byte deltas per further key, so a seek starts
 * at the head of a bin and not at key 0. EvalSQT brings mPrevValues to the key found for the time,
 * decodes the key after it into mNextValues when a blend is needed, and finally writes the
 * constants stored behind the bins. The buffers are made on first use, and their contents hold for
 * one record and one mask only.
 */
#include "anim/jvgl4_delta_f.h"

#include "anim/jvgl4_key_bins.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_record_check.h"

#include <utility>

namespace JVGL4Anim
{
namespace
{
constexpr float kInv65535 = 1.0f / 65535.0f;
constexpr float kInv255 = 1.0f / 255.0f;

size_t Even(size_t n)
{
    // Rounds up to an even size, 75 to 76, so that the 16-bit values of the next bin start at an
    // even offset.
    return (n + 1) & ~static_cast<size_t>(1);
}

uint16_t U16(const unsigned char *p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// An entry has E float minimums, E float ranges, E 16-bit delta minimums and E 16-bit delta
// ranges, which makes 12 bytes per component.
template <int E>
constexpr unsigned int kDofInfoBytes = E == 1 ? 12 : 36;
} // namespace

template <int E>
const unsigned char *FnDeltaFn<E>::Bin(int bin) const
{
    const DeltaF *r = Record();
    const unsigned int entries = r->mNumBones.Get();
    const unsigned int keys = 1u << r->mBinLengthPower;
    // For E = 3, 5 entries and 16 keys a bin is 30 bytes of absolute values plus 15 rows of 15
    // bytes, 255 in all, padded to 256. Only the last bin may be shorter, so this size finds the
    // start of each.
    const unsigned int size = Even(E * 2 * entries + (keys - 1) * E * entries);
    return reinterpret_cast<const unsigned char *>(r) + sizeof(DeltaF) + entries * kDofInfoBytes<E> +
           static_cast<size_t>(bin) * size;
}

template <int E>
bool FnDeltaFn<E>::Accepts(const DeltaF *record) const
{
    RecordCheck check(record, sizeof(DeltaF));
    if (!check.Ok())
        return false;
    const int entries = record->mNumBones.Get();
    const int keys = record->mNumFrames.Get();
    const int p = record->mBinLengthPower;
    const beU16 *times = record->mTimes;
    // The masked evaluation keeps the bone of every entry in a table of 80.
    if (!check.Require(entries <= kMaxMaskedEntries, "more animated entries than the masked bone table holds",
                       record) ||
        !check.Require(p <= 15, "bin length power is above 15", record) ||
        !check.Require(keys >= 1, "record has no keys", record) ||
        (times != nullptr && !check.Holds(times, 2 * static_cast<size_t>(keys - 1), "key times run past the image")) ||
        !check.Require(KeyTimesRise(times, keys), "key times do not rise",
                       times != nullptr ? static_cast<const void *>(times) : record))
        return false;
    const beU16 *indices = record->mDofIdxs;
    // Without entries the index pointer is not followed, so it is not checked either.
    if (entries > 0 && !check.Holds(indices, 2 * static_cast<size_t>(entries), "output indices run past the image"))
        return false;
    for (int i = 0; i < entries; ++i)
        if (!check.Output(indices[i].Get(), E, indices + i))
            return false;
    // The bins, then the constants' indices and (4-byte aligned) values.
    const size_t L = size_t(1) << p;
    // This layout has to agree with Bin() and with the constants step of EvalSQT, which read by it
    // unchecked.
    const size_t full =
        Even(static_cast<unsigned int>(E * 2 * entries) + static_cast<unsigned int>((L - 1) * E * entries));
    // Keys left over make a short last bin: 20 keys in bins of 16 leave 4, stored as one set of
    // absolute values and 3 rows.
    const size_t left = static_cast<size_t>(keys) & (L - 1);
    size_t end =
        sizeof(DeltaF) + static_cast<size_t>(entries) * kDofInfoBytes<E> + (static_cast<size_t>(keys) >> p) * full;
    if (left != 0)
        end += Even(static_cast<unsigned int>(E * 2 * entries) + static_cast<unsigned int>((left - 1) * E * entries));
    const size_t constants = record->mNumConstBones;
    if (!check.HoldsFromRecord(0, end + 2 * constants, "bins run past the image"))
        return false;
    const auto *base = reinterpret_cast<const unsigned char *>(record);
    for (size_t j = 0; j < constants; ++j)
        if (!check.Output(U16(base + end + 2 * j), E, base + end + 2 * j))
            return false;
    // The values start at the next multiple of 4 counted from the record: indices that end at
    // offset 514 put them at 516.
    const size_t valuesAt = (end + 2 * constants + 3) & ~static_cast<size_t>(3);
    return check.HoldsFromRecord(valuesAt, 4 * E * constants, "constants run past the image");
}

template <int E>
void FnDeltaFn<E>::FreeBuffers()
{
    // The blocks are freed through the mPrevVBlock and mNextVBlock pointers because EvalSQT swaps
    // mPrevValues and mNextValues, which only point into them.
    MemoryPoolManager::DeleteBlock(mPrevVBlock);
    MemoryPoolManager::DeleteBlock(mNextVBlock);
    MemoryPoolManager::DeleteBlock(mMinRangesf);
    mPrevVBlock = mPrevValues = mNextVBlock = mNextValues = nullptr;
    mMinRangesf = nullptr;
}

template <int E>
void FnDeltaFn<E>::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    // The buffers are sized and decoded for one record: another one makes them anew.
    if (anim != mpAnim)
        FreeBuffers();
    // The keys are forgotten even when the same record is bound again; only the buffers survive
    // that.
    mPrevKey = -1;
    mNextKey = -1;
    mpAnim = anim != nullptr && Accepts(static_cast<const DeltaF *>(anim)) ? anim : nullptr;
}

template <int E>
bool FnDeltaFn<E>::InitBuffersAsRequired()
{
    const int entries = Record()->mNumBones.Get();
    // A record with constants only needs no buffers. Otherwise a non-null mPrevValues means that
    // all three blocks are there.
    if (entries == 0 || mPrevValues != nullptr)
        return true;
    const unsigned int values = static_cast<unsigned int>(entries) * kStride * sizeof(float);
    mPrevVBlock = static_cast<float *>(MemoryPoolManager::NewBlock(values));
    mNextVBlock = static_cast<float *>(MemoryPoolManager::NewBlock(values));
    mMinRangesf = static_cast<DeltaMinRange *>(
        MemoryPoolManager::NewBlock(static_cast<unsigned int>(entries) * E * sizeof(DeltaMinRange)));
    if (mPrevVBlock == nullptr || mNextVBlock == nullptr || mMinRangesf == nullptr)
    {
        // One failed block gives back the others, so the next evaluation tries again from nothing.
        FreeBuffers();
        return false;
    }
    mPrevValues = mPrevVBlock;
    mNextValues = mNextVBlock;
    const unsigned char *info = reinterpret_cast<const unsigned char *>(Record()) + sizeof(DeltaF);
    for (int i = 0; i < entries; ++i, info += kDofInfoBytes<E>)
        for (int c = 0; c < E; ++c)
        {
            const float physMin = JVGL4::ReadBEFloat(info + 4 * c);
            const float physRange = JVGL4::ReadBEFloat(info + 4 * (E + c));
            // The delta minimum and span are stored as fractions of the physical range: 0 to 65535
            // maps the minimum to -range to +range. With a range of 10, a stored minimum of 0 and
            // a stored span of 65535, byte 0 decodes to -10 and byte 255 to +10.
            const float qMin = U16(info + 8 * E + 2 * c);
            const float qRange = U16(info + 10 * E + 2 * c);
            DeltaMinRange &m = mMinRangesf[i * E + c];
            m.mPhysMin = physMin;
            m.mPhysRange = physRange * kInv65535;
            m.mDeltaMin = (2.0f * qMin * kInv65535) * physRange - physRange;
            m.mDeltaRange = (2.0f * qRange * kInv65535) * physRange * kInv255;
        }
    return true;
}

template <int E>
void FnDeltaFn<E>::LoadPhysical(int bin, float *values, const bool *selected)
{
    const int entries = Record()->mNumBones.Get();
    const unsigned char *p = Bin(bin);
    for (int i = 0; i < entries; ++i)
        if (selected == nullptr || selected[i])
            for (int c = 0; c < E; ++c)
            {
                const DeltaMinRange &m = mMinRangesf[i * E + c];
                // A stored 0 gives the physical minimum and 65535 the minimum plus the whole
                // range.
                values[i * kStride + c] = m.mPhysMin + static_cast<float>(U16(p + 2 * (i * E + c))) * m.mPhysRange;
            }
}

template <int E>
void FnDeltaFn<E>::AddRow(int bin, int row, const float *from, float *to, float sign, const bool *selected)
{
    const int entries = Record()->mNumBones.Get();
    // Rows follow the bin's absolute values; row r leads from key r of the bin to key r + 1.
    const unsigned char *p = Bin(bin) + 2 * E * entries + static_cast<size_t>(row) * E * entries;
    for (int i = 0; i < entries; ++i)
        if (selected == nullptr || selected[i])
            for (int c = 0; c < E; ++c)
            {
                const DeltaMinRange &m = mMinRangesf[i * E + c];
                const float delta = m.mDeltaMin + static_cast<float>(p[i * E + c]) * m.mDeltaRange;
                // from and to may be the same buffer, which steps the values in place; a sign of
                // -1 takes the row off again.
                to[i * kStride + c] = from[i * kStride + c] + sign * delta;
            }
}

template <int E>
bool FnDeltaFn<E>::EvalSQT(float currTime, float *sqt, const BoneMask *boneMask)
{
    if (mpAnim == nullptr)
        return false;
    if (boneMask != mBoneMask)
    {
        // Values summed under another mask do not cover the entries this one selects.
        mBoneMask = boneMask;
        mPrevKey = -1;
        mNextKey = -1;
    }
    if (!InitBuffersAsRequired())
        return false;
    const DeltaF *r = Record();
    const int entries = r->mNumBones.Get();
    const int keys = r->mNumFrames.Get();
    const int p = r->mBinLengthPower;
    const int binMask = (1 << p) - 1;
    const beU16 *indices = r->mDofIdxs;

    // Filled once per call, so that the decoding loops need not ask the mask for each entry again.
    bool table[kMaxMaskedEntries];
    const bool *selected = nullptr;
    if (boneMask != nullptr)
    {
        for (int i = 0; i < entries; ++i)
            table[i] = IndexSelected(boneMask, indices[i].Get());
        selected = table;
    }

    const FloorKey f = FindFloorKey(r->mTimes, keys, mPrevKey, currTime);
    // With bins of 16 keys, key 21 is key 5 of bin 1.
    const int bin = f.key >> p;
    const int deltaIdx = f.key & binMask;
    if (entries > 0)
    {
        if (f.key == mNextKey)
        {
            // The last blend decoded this key.
            std::swap(mPrevValues, mNextValues);
            // After the swap mNextValues holds the older key, so it must not pass for a decoded
            // next key.
            mNextKey = -1;
        }
        else
        {
            int position;
            // The sums can be carried on only within one bin, and backwards only when
            // gReverseDeltaSumEnabled is set. Anything else starts from the bin's absolute values.
            if (mPrevKey == -1 || (mPrevKey >> p) != bin || deltaIdx == 0 ||
                (f.key < mPrevKey && !gReverseDeltaSumEnabled))
            {
                LoadPhysical(bin, mPrevValues, selected);
                position = 0;
            }
            else
                position = mPrevKey & binMask;
            // Going from key 18 to 21 in bins of 16 adds rows 2, 3 and 4 of bin 1.
            for (; position < deltaIdx; ++position)
                AddRow(bin, position, mPrevValues, mPrevValues, 1.0f, selected);
            // Going back from key 21 to 19 takes off rows 4 and 3.
            for (; position > deltaIdx; --position)
                AddRow(bin, position - 1, mPrevValues, mPrevValues, -1.0f, selected);
        }
    }
    mPrevKey = f.key;

    if (f.blend && entries > 0)
    {
        const int ceil = f.key + 1;
        // mNextValues is a full copy and not a difference, so it stays good for its key while the
        // time moves between the same two keys.
        if (ceil != mNextKey)
        {
            // From key 15 in bins of 16 the next key is the first of bin 1, which has absolute
            // values and no row leading to it.
            if ((ceil >> p) == bin)
                AddRow(bin, deltaIdx, mPrevValues, mNextValues, 1.0f, selected);
            else
                LoadPhysical(bin + 1, mNextValues, selected);
            mNextKey = ceil;
        }
    }
    for (int i = 0; i < entries; ++i)
    {
        // Entries not selected were not decoded either; their output is left as it was.
        if (selected != nullptr && !selected[i])
            continue;
        float *out = sqt + indices[i].Get();
        const float *prev = mPrevValues + i * kStride;
        const float *next = mNextValues + i * kStride;
        for (int c = 0; c < E; ++c)
            out[c] = f.blend ? prev[c] + (next[c] - prev[c]) * f.weight : prev[c];
    }

    // Constants: their indices after the bins, their values from the next 4-byte boundary.
    const int constants = r->mNumConstBones;
    if (constants > 0)
    {
        const int fullBins = keys >> p;
        const int left = keys & binMask;
        // With no keys left over this is already the end of the bins; otherwise it is the start of
        // the short last bin, whose size is added below.
        const unsigned char *end = Bin(fullBins);
        if (left != 0)
            end += Even(E * 2 * entries + (left - 1) * E * entries);
        const auto *base = reinterpret_cast<const unsigned char *>(r);
        const size_t at = static_cast<size_t>(end - base);
        const size_t valuesAt = (at + 2 * static_cast<size_t>(constants) + 3) & ~static_cast<size_t>(3);
        for (int j = 0; j < constants; ++j)
        {
            const unsigned int index = U16(end + 2 * j);
            // Constants follow the mask as well, but are tested one by one because the table
            // covers animated entries only.
            if (!IndexSelected(boneMask, index))
                continue;
            for (int c = 0; c < E; ++c)
                sqt[index + c] = JVGL4::ReadBEFloat(base + valuesAt + 4 * (j * E + c));
        }
    }
    return true;
}

template <int E>
void FnDeltaFn<E>::Eval(float, float currTime, float *evalBuffer)
{
    EvalSQT(currTime, evalBuffer, nullptr);
}

template <int E>
bool FnDeltaFn<E>::GetLength(float &timeLength) const
{
    return mpAnim != nullptr && KeyLength(Record()->mTimes, Record()->mNumFrames.Get(), timeLength);
}

template <int E>
bool FnDeltaFn<E>::EvalVel2D(float currTime, float *vel)
{
    Eval(currTime, currTime, vel);
    return true;
}

template <int E>
bool FnDeltaFn<E>::EvalWeights(float currTime, float *weights)
{
    Eval(currTime, currTime, weights);
    return true;
}

// The member templates are defined in this source file, so each E in use has to be instantiated
// here.
template class FnDeltaFn<1>;
template class FnDeltaFn<3>;
} // namespace JVGL4Anim
