/*
 * Plays compressed rotation tracks by keeping two decoded rows of quaternions, one for the key at
 * or before the time and one for the key after it. Binding a record measures it from header to
 * last byte and forgets both keys; the first evaluation then makes the buffers and decodes the
 * per-bone ranges. EvalSQT finds the floor key, brings the first row there by swapping, adding or
 * subtracting delta rows or restarting from a bin, fills the second row if a blend needs it, and
 * writes the result. The two key numbers say what each row holds, so they must change together
 * with the rows.
 */
#include "anim/jvgl4_delta_q.h"

#include "anim/jvgl4_key_bins.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_record_check.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace JVGL4Anim
{
namespace
{
// These scale an unsigned field of 15, 16, 12 or 8 bits to 0 to 2; subtracting 1 then gives -1 to
// 1. With 8 bits, 0 gives -1, 255 gives 1, and 128 gives about 0.004, so zero has no exact code.
constexpr float kC15 = 2.0f / 32767.0f;
constexpr float kC16 = 2.0f / 65535.0f;
constexpr float kC12 = 2.0f / 4095.0f;
constexpr float kC8 = 2.0f / 255.0f;
constexpr float kPi = 3.14159265358979f;
constexpr float kCa = 2.0f * kPi / 65535.0f;

uint16_t U16(const unsigned char *p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

unsigned int Even(unsigned int n)
{
    return (n + 1) & ~1u;
}

// x, y, z from unit length: w rebuilt (negative when asked), or x, y, z normalised with w 0.
void RebuildW(float *q, bool negative)
{
    // Summed deltas can push x, y, z slightly past length 1, where 1 - s would be negative and its
    // root not a number; the second path handles that.
    const float s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    if (s <= 1.0f)
    {
        const float w = std::sqrt(1.0f - s);
        q[3] = negative ? -w : w;
        return;
    }
    // For x, y, z = 0.8, 0.8, 0 the sum s is 1.28, so both are scaled by about 0.884 to 0.707 and
    // w becomes 0. The sign request has no effect here.
    const float inv = 1.0f / std::sqrt(s);
    q[0] *= inv;
    q[1] *= inv;
    q[2] *= inv;
    q[3] = 0.0f;
}
int NumConstOf(const DeltaQ *record)
{
    return record->GetType() == AnimTypeId::ANIM_DELTASINGLEQ ? 0 : record->mNumConstBones;
}

// The constant rotations before and after a type 19 bone's keyed rotation.
void SingleAxisFrame(const unsigned char *table, float *pre, float *post)
{
    // The 14 table bytes of a type 19 bone are two angles, two minima, two ranges and the axis
    // number. An angle word maps 0 to 65535 onto -pi to pi.
    const float a0 = static_cast<float>(U16(table)) * kCa - kPi;
    const float a1 = static_cast<float>(U16(table + 2)) * kCa - kPi;
    const unsigned int axis = U16(table + 12);
    static const float kIdentity[4] = {0, 0, 0, 1};
    // The constants fill in the two axes that are not keyed, so that the turns come in the order
    // x, y, z. With y keyed, a0 turns about x before it and a1 about z after it. Any axis number
    // above 1 counts as z, as in DecodePhysical and AddRow.
    if (axis == 0)
    {
        memcpy(pre, kIdentity, sizeof(kIdentity));
        FnDeltaQBase::Euler(0, a0, a1, post);
    }
    else if (axis == 1)
    {
        FnDeltaQBase::Euler(a0, 0, 0, pre);
        FnDeltaQBase::Euler(0, 0, a1, post);
    }
    else
    {
        FnDeltaQBase::Euler(a0, a1, 0, pre);
        memcpy(post, kIdentity, sizeof(kIdentity));
    }
}
} // namespace

void FnDeltaQBase::DecodeQ(const unsigned char *p, float *q)
{
    // The lowest bit of the first word is the sign of w, which leaves 15 bits for x. A first word
    // of 0xFFFF therefore means x = 1 with a negative w.
    const uint16_t p0 = U16(p);
    q[0] = static_cast<float>(p0 >> 1) * kC15 - 1.0f;
    q[1] = static_cast<float>(U16(p + 2)) * kC16 - 1.0f;
    q[2] = static_cast<float>(U16(p + 4)) * kC16 - 1.0f;
    RebuildW(q, (p0 & 1) != 0);
}

void FnDeltaQBase::DecodeQFast(const unsigned char *p, float *q)
{
    const uint16_t p0 = U16(p), p1 = U16(p + 2), p2 = U16(p + 4);
    q[0] = static_cast<float>(p0 >> 4) * kC12 - 1.0f;
    q[1] = static_cast<float>(p1 >> 4) * kC12 - 1.0f;
    q[2] = static_cast<float>(p2 >> 4) * kC12 - 1.0f;
    // The low four bits of the three words join, highest first, into w. Nibbles A, B, C give 0xABC
    // = 2748, and so w is about 0.342. Nothing is normalised here.
    const unsigned int w = ((p0 & 15u) << 8) | ((p1 & 15u) << 4) | (p2 & 15u);
    q[3] = static_cast<float>(w) * kC12 - 1.0f;
}

void FnDeltaQBase::Euler(float ax, float ay, float az, float *q)
{
    // Half angles, as quaternions need. The products below amount to turning about x first, then
    // y, then z, each about fixed axes.
    const float cx = std::cos(ax / 2), sx = std::sin(ax / 2);
    const float cy = std::cos(ay / 2), sy = std::sin(ay / 2);
    const float cz = std::cos(az / 2), sz = std::sin(az / 2);
    q[3] = cx * cy * cz + sx * sy * sz;
    q[0] = sx * cy * cz - cx * sy * sz;
    q[1] = cx * sy * cz + sx * cy * sz;
    q[2] = cx * cy * sz - sx * sy * cz;
}

// All four results are computed before the first store, so r may be the same array as a or b.
void FnDeltaQBase::QuatMult(const float *a, const float *b, float *r)
{
    // b a (Hamilton): rotation a first, then b.
    const float x = b[3] * a[0] + b[0] * a[3] + b[1] * a[2] - b[2] * a[1];
    const float y = b[3] * a[1] - b[0] * a[2] + b[1] * a[3] + b[2] * a[0];
    const float z = b[3] * a[2] + b[0] * a[1] - b[1] * a[0] + b[2] * a[3];
    const float w = b[3] * a[3] - b[0] * a[0] - b[1] * a[1] - b[2] * a[2];
    r[0] = x;
    r[1] = y;
    r[2] = z;
    r[3] = w;
}

int FnDeltaQBase::Power() const
{
    // Type 19 keeps p in byte 7; types 17 and 18 at offset 16.
    const auto *base = reinterpret_cast<const unsigned char *>(Record());
    return Single() ? base[7] : base[16];
}

const unsigned char *FnDeltaQBase::Bin(int bin) const
{
    const DeltaQ *r = Record();
    const unsigned int bones = r->mNumBones;
    const unsigned int keys = 1u << Power();
    // A bin holds one full row and keys - 1 delta rows for all bones, padded to an even length.
    // For type 17 with 3 bones and 16 keys that is 3 * (6 + 3 * 15) = 153, so bins lie 154 bytes
    // apart. Must agree with the sizes in Accepts.
    const size_t size = Even(bones * (PhysBytes() + RowBytes() * (keys - 1)));
    return reinterpret_cast<const unsigned char *>(r) + BinsAt(r->mNumBones) + static_cast<size_t>(bin) * size;
}

bool FnDeltaQBase::Accepts(const DeltaQ *record) const
{
    // Types 17 and 18 have two bytes more than the DeltaQ structure, the first being the bin
    // length power; type 19 has its power inside the 16 bytes.
    RecordCheck check(record, Single() ? 16 : 18);
    if (!check.Ok())
        return false;
    const auto *base = reinterpret_cast<const unsigned char *>(record);
    const int p = Single() ? base[7] : base[16];
    const int keys = record->mNumKeys.Get();
    const int bones = record->mNumBones;
    const beU16 *times = record->mTimes;
    // The order matters: each test relies on those before it. The key count must be at least 1
    // before keys - 1 is used as a size, and the times must lie in the image before KeyTimesRise
    // reads them. Key 0 has no stored time.
    if (!check.Require(p <= 15, "bin length power is above 15", base + (Single() ? 7 : 16)) ||
        !check.Require(keys >= 1, "record has no keys", base + 4) ||
        !check.Require(bones <= kMaxBones, "more animated bones than a pool block holds", base + 6) ||
        (times != nullptr && !check.Holds(times, 2 * static_cast<size_t>(keys - 1), "key times run past the image")) ||
        !check.Require(KeyTimesRise(times, keys), "key times do not rise",
                       times != nullptr ? static_cast<const void *>(times) : record))
        return false;
    // Bone numbers are bytes: every one lies in a pose buffer of kMaxPoseBones.
    if (bones > 0 &&
        !check.Holds(record->mBoneIdxs.Get(), static_cast<size_t>(bones), "bone numbers run past the image"))
        return false;
    const size_t L = size_t(1) << p;
    const size_t fullBin =
        Even(static_cast<unsigned int>(bones) * (PhysBytes() + RowBytes() * (static_cast<unsigned int>(L) - 1)));
    const size_t left = static_cast<size_t>(keys) & (L - 1);
    // Full bins count with their padding, a shorter last bin without it. Type 17 with 2 bones, 4
    // keys per bin and 6 keys: bins start at 18 + 24 = 42, one full bin takes 30, and the 2 keys
    // left take 2 * (6 + 3) = 18, so the end is 90.
    size_t end = BinsAt(bones) + (static_cast<size_t>(keys) >> p) * fullBin;
    if (left != 0)
        end += static_cast<size_t>(bones) * (PhysBytes() + RowBytes() * (left - 1));
    // Each constant bone adds one number byte and, from the next even offset, a 6-byte value. With
    // the end at 90 and one constant, the value starts at 92 and the record ends at 98. EvalSQT
    // walks the same layout.
    const size_t constants = static_cast<size_t>(NumConstOf(record));
    if (constants > 0)
        end = ((end + constants + 1) & ~static_cast<size_t>(1)) + 6 * constants;
    return check.HoldsFromRecord(0, end, "bins run past the image");
}

void FnDeltaQBase::FreeBuffers()
{
    MemoryPoolManager::DeleteBlock(mQBlock);
    MemoryPoolManager::DeleteBlock(mMinRanges);
    MemoryPoolManager::DeleteBlock(mPrePost);
    // The two row pointers point into mQBlock and may have been swapped, so the block is freed
    // through mQBlock alone.
    mQBlock = mPrevQs = mNextQs = mMinRanges = mPrePost = nullptr;
}

void FnDeltaQBase::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    // Tables and running values belong to one record: another one makes them anew.
    if (anim != mpAnim)
        FreeBuffers();
    // Binding the same record again keeps its tables but still restarts the decoding from a bin.
    mPrevKey = -1;
    mNextKey = -1;
    mpAnim = anim != nullptr && Accepts(static_cast<const DeltaQ *>(anim)) ? anim : nullptr;
}

bool FnDeltaQBase::InitBuffers()
{
    const int bones = Record()->mNumBones;
    // Runs at each evaluation but does its work once per record. A record with no animated bones
    // needs no buffers, as it may consist of constant bones alone.
    if (bones == 0 || mQBlock != nullptr)
        return true;
    const unsigned int qs = static_cast<unsigned int>(bones) * 4 * sizeof(float);
    // Each block holds 8 floats per bone, so the limit of 127 bones makes 4064 bytes.
    mQBlock = static_cast<float *>(MemoryPoolManager::NewBlock(2 * qs));
    mMinRanges = static_cast<float *>(MemoryPoolManager::NewBlock(2 * qs));
    if (Single())
        mPrePost = static_cast<float *>(MemoryPoolManager::NewBlock(2 * qs));
    if (mQBlock == nullptr || mMinRanges == nullptr || (Single() && mPrePost == nullptr))
    {
        // Giving back what was obtained leaves mQBlock null, so the next evaluation tries again
        // from the start.
        FreeBuffers();
        return false;
    }
    mPrevQs = mQBlock;
    mNextQs = mQBlock + 4 * bones;
    // With no bones counted, BinsAt gives the header size, which is where the tables begin.
    const unsigned char *table = reinterpret_cast<const unsigned char *>(Record()) + BinsAt(0);
    for (int i = 0; i < bones; ++i, table += TableBytes())
    {
        float *m = mMinRanges + 8 * i;
        const unsigned char *minAt = table + (Single() ? 4 : 0);
        const int comps = Single() ? 2 : (mType == AnimTypeId::ANIM_DELTAQ ? 3 : 4);
        for (int c = 0; c < 4; ++c)
        {
            // Minima come first, then ranges: a minimum maps to -1 to 1, a range to 0 to 2.
            // Components that the type does not store get zeros.
            m[c] = c < comps ? static_cast<float>(U16(minAt + 2 * c)) * kC16 - 1.0f : 0.0f;
            m[4 + c] = c < comps ? static_cast<float>(U16(minAt + 2 * (comps + c))) * kC16 : 0.0f;
        }
        if (Single())
            SingleAxisFrame(table, mPrePost + 8 * i, mPrePost + 8 * i + 4);
    }
    return true;
}

void FnDeltaQBase::DecodePhysical(int bone, const unsigned char *p, float *q) const
{
    if (mType == AnimTypeId::ANIM_DELTAQ)
        DecodeQ(p, q);
    else if (mType == AnimTypeId::ANIM_DELTAQFAST)
        DecodeQFast(p, q);
    else
    {
        // The axis word ends the bone's table entry. Two bytes hold the sine part on that axis and
        // w; the other two components stay 0.
        const unsigned int axis = U16(reinterpret_cast<const unsigned char *>(Record()) + 16 + 14 * bone + 12);
        q[0] = q[1] = q[2] = 0.0f;
        q[axis > 2 ? 2 : axis] = static_cast<float>(p[0]) * kC8 - 1.0f;
        q[3] = static_cast<float>(p[1]) * kC8 - 1.0f;
    }
}

void FnDeltaQBase::LoadPhysical(int bin, float *qs, const bool *selected) const
{
    const unsigned char *p = Bin(bin);
    // Every bone has its place in the row, selected or not, so offsets go by the bone's index.
    // Unselected bones keep stale values in qs, which is why a change of mask must restart.
    for (int i = 0; i < Record()->mNumBones; ++i)
        if (selected == nullptr || selected[i])
            DecodePhysical(i, p + PhysBytes() * i, qs + 4 * i);
}

void FnDeltaQBase::AddRow(int bin, int row, const float *from, float *to, float sign, const bool *selected) const
{
    const int bones = Record()->mNumBones;
    // Row n leads from key n to key n + 1 of the bin, so a bin of 16 keys has rows 0 to 14. from
    // and to may be the same array; a sign of -1 takes the row back out.
    const unsigned char *p = Bin(bin) + PhysBytes() * bones + static_cast<size_t>(row) * RowBytes() * bones;
    for (int i = 0; i < bones; ++i)
    {
        if (selected != nullptr && !selected[i])
            continue;
        const float *m = mMinRanges + 8 * i;
        const float *f = from + 4 * i;
        float *t = to + 4 * i;
        const unsigned char *d = p + RowBytes() * i;
        float delta[4] = {0, 0, 0, 0};
        if (mType == AnimTypeId::ANIM_DELTAQ)
        {
            // The lowest bit of the first byte is the sign of w at the key the row leads to, so x
            // has 7 bits. The delta of w stays 0, and the caller rebuilds w.
            delta[0] = m[4] * static_cast<float>(d[0] >> 1) * (1.0f / 127.0f) + m[0];
            delta[1] = m[5] * static_cast<float>(d[1]) * (1.0f / 255.0f) + m[1];
            delta[2] = m[6] * static_cast<float>(d[2]) * (1.0f / 255.0f) + m[2];
        }
        else if (mType == AnimTypeId::ANIM_DELTAQFAST)
        {
            const unsigned int d0 = d[0], d1 = d[1], d2 = d[2];
            // Three 6-bit deltas, with the fourth made of the spare low bit pairs: pairs 1, 2, 3
            // give 16 + 8 + 3 = 27, so the w delta is its minimum plus 27/63 of its range.
            const unsigned int q[4] = {d0 >> 2, d1 >> 2, d2 >> 2, ((d0 & 3u) << 4) | ((d1 & 3u) << 2) | (d2 & 3u)};
            for (int c = 0; c < 4; ++c)
                delta[c] = m[4 + c] * static_cast<float>(q[c]) * (1.0f / 63.0f) + m[c];
        }
        else
        {
            const unsigned int axis = U16(reinterpret_cast<const unsigned char *>(Record()) + 16 + 14 * i + 12);
            // One byte carries both deltas: the high nibble for the axis component, the low one
            // for w.
            delta[axis > 2 ? 2 : axis] = m[4] * static_cast<float>(d[0] >> 4) * (1.0f / 15.0f) + m[0];
            delta[3] = m[5] * static_cast<float>(d[0] & 15) * (1.0f / 15.0f) + m[1];
        }
        for (int c = 0; c < 4; ++c)
            t[c] = f[c] + sign * delta[c];
    }
}

bool FnDeltaQBase::EvalSQT(float currTime, float *sqt, const BoneMask *boneMask)
{
    if (mpAnim == nullptr)
        return false;
    // Masks are told apart by address. Null counts as a mask of its own, meaning all bones.
    if (boneMask != mBoneMask)
    {
        // Running values summed under another mask miss the bones this one selects.
        mBoneMask = boneMask;
        mPrevKey = -1;
        mNextKey = -1;
    }
    if (!InitBuffers())
        return false;
    const DeltaQ *r = Record();
    const int bones = r->mNumBones;
    const int keys = r->mNumKeys.Get();
    const int p = Power();
    const int binMask = (1 << p) - 1;
    const uint8_t *boneIdxs = r->mBoneIdxs;

    // Indexed by the bone's place in the record, not by its bone number, so the decoders need no
    // look-up.
    bool table[256];
    const bool *selected = nullptr;
    if (boneMask != nullptr)
    {
        for (int i = 0; i < bones; ++i)
            table[i] = boneMask->IsSet(boneIdxs[i]);
        selected = table;
    }

    // mPrevKey still holds the key of the last evaluation here, which the search takes as its
    // starting hint.
    const FloorKey f = FindFloorKey(r->mTimes, keys, mPrevKey, currTime);
    const int bin = f.key >> p;
    const int deltaIdx = f.key & binMask;
    const unsigned int rowBytes = RowBytes() * static_cast<unsigned int>(bones);
    if (bones > 0)
    {
        // The time has moved into the next key, which is already decoded. With keys 4 and 5 held,
        // moving into key 5 swaps the rows; key 4 then counts as the next key until a blend asks
        // for key 6.
        if (f.key == mNextKey)
        {
            std::swap(mPrevQs, mNextQs);
            mNextKey = mPrevKey;
        }
        else
        {
            if (mPrevKey == f.key + 1)
            {
                // One key back: the current values are the next key's.
                memcpy(mNextQs, mPrevQs, static_cast<size_t>(bones) * 4 * sizeof(float));
                mNextKey = mPrevKey;
            }
            int position;
            const bool backward = f.key < mPrevKey;
            // The first key of a bin restarts from its stored value, except in type 18's masked
            // form, which subtracts back to it; type 19 has no reverse summation.
            const bool firstKeyRestarts = !Single() && !(mType == AnimTypeId::ANIM_DELTAQFAST && boneMask != nullptr);
            // Deltas are valid within one bin, so coming from another bin always means its stored
            // row and then summing up to deltaIdx.
            if (mPrevKey == -1 || (mPrevKey >> p) != bin || (deltaIdx == 0 && firstKeyRestarts) ||
                (backward && (Single() || !gReverseDeltaSumEnabled)))
            {
                LoadPhysical(bin, mPrevQs, selected);
                position = 0;
            }
            else
                position = mPrevKey & binMask;
            const bool moved = position != deltaIdx;
            // From position 5 to 8 this adds rows 5, 6 and 7.
            for (; position < deltaIdx; ++position)
                AddRow(bin, position, mPrevQs, mPrevQs, 1.0f, selected);
            // From position 8 to 5 this subtracts rows 7, 6 and 5. Position n was reached through
            // row n - 1.
            for (; position > deltaIdx; --position)
                AddRow(bin, position - 1, mPrevQs, mPrevQs, -1.0f, selected);
            // The sums of x, y, z do not use w, so rebuilding it once at the key reached is
            // enough. Its sign is in the row leading there, deltaIdx - 1; the first key of a bin
            // has its own sign bit, read by DecodeQ.
            if (moved && deltaIdx > 0 && mType == AnimTypeId::ANIM_DELTAQ)
            {
                const unsigned char *signRow = Bin(bin) + PhysBytes() * bones + (deltaIdx - 1) * rowBytes;
                for (int i = 0; i < bones; ++i)
                    if (selected == nullptr || selected[i])
                        RebuildW(mPrevQs + 4 * i, (signRow[3 * i] & 1) != 0);
            }
        }
    }
    mPrevKey = f.key;

    // While the time stays between the same two keys, the next row is already there and nothing is
    // decoded.
    if (f.blend && bones > 0 && f.key + 1 != mNextKey)
    {
        const int ceil = f.key + 1;
        if ((ceil >> p) == bin)
        {
            // The next key lies one delta row past the current one. Where the bin ends there is no
            // such row, and the first row of the following bin is loaded instead.
            AddRow(bin, deltaIdx, mPrevQs, mNextQs, 1.0f, selected);
            if (mType == AnimTypeId::ANIM_DELTAQ)
            {
                const unsigned char *signRow = Bin(bin) + PhysBytes() * bones + deltaIdx * rowBytes;
                for (int i = 0; i < bones; ++i)
                    if (selected == nullptr || selected[i])
                        RebuildW(mNextQs + 4 * i, (signRow[3 * i] & 1) != 0);
            }
        }
        else
            LoadPhysical(ceil >> p, mNextQs, selected);
        mNextKey = ceil;
    }

    for (int i = 0; i < bones; ++i)
    {
        if (selected != nullptr && !selected[i])
            continue;
        const float *a = mPrevQs + 4 * i;
        float q[4];
        if (f.blend)
        {
            const float *b = mNextQs + 4 * i;
            // A straight blend of the components, normalised afterwards. The signs are taken as
            // stored, with no flip to the shorter way round.
            for (int c = 0; c < 4; ++c)
                q[c] = a[c] + f.weight * (b[c] - a[c]);
            const float inv = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            for (float &c : q)
                c *= inv;
        }
        else
            memcpy(q, a, sizeof(q));
        float *out = sqt + PoseBufferLengthPerBone * boneIdxs[i] + POSE_Q;
        if (Single())
        {
            float t[4];
            // The constant rotation before comes first, then the keyed one, then the one after.
            QuatMult(mPrePost + 8 * i, q, t);
            QuatMult(t, mPrePost + 8 * i + 4, out);
        }
        else
            memcpy(out, q, sizeof(q));
    }

    // Constant bones: their numbers after the last bin, their values from the next even offset.
    const int constants = NumConst();
    if (constants > 0)
    {
        // Bin(keys >> p) is the start of the short last bin if there is one, otherwise the end of
        // the last full bin.
        const int left = keys & binMask;
        const unsigned char *end = Bin(keys >> p);
        if (left != 0)
            end += bones * (PhysBytes() + RowBytes() * (left - 1));
        const auto *base = reinterpret_cast<const unsigned char *>(r);
        const size_t valuesAt = Even(static_cast<unsigned int>(end - base) + constants);
        for (int j = 0; j < constants; ++j)
        {
            const int bone = end[j];
            if (boneMask != nullptr && !boneMask->IsSet(bone))
                continue;
            // Index 0 stands in for a bone, because types 17 and 18 ignore it and type 19 has no
            // constants.
            DecodePhysical(0, base + valuesAt + 6 * j, sqt + PoseBufferLengthPerBone * bone + POSE_Q);
        }
    }
    return true;
}

bool FnDeltaQBase::EvalSQTMasked(float currTime, const BoneMask *boneMask, float *sqt)
{
    return EvalSQT(currTime, sqt, boneMask);
}

void FnDeltaQBase::Eval(float, float currTime, float *evalBuffer)
{
    // The result is dropped: with no record bound, evalBuffer keeps its contents.
    EvalSQT(currTime, evalBuffer, nullptr);
}

bool FnDeltaQBase::GetLength(float &timeLength) const
{
    return mpAnim != nullptr && KeyLength(Record()->mTimes, Record()->mNumKeys.Get(), timeLength);
}
} // namespace JVGL4Anim
