/*
 * Decodes delta-compressed channels, where the values at frame f are the start values plus rows 0
 * to f - 1. Binding checks the whole record once, so the evaluators follow its offsets without
 * testing them again. An evaluation first settles the bone mask, then brings the running sums to a
 * frame or key, and last copies them out or blends in part of the next row. The running sums, the
 * remembered frame and the group list belong together: a new record or mask must set the frame
 * back to -1, or stale sums would be carried on.
 */
#include "anim/jvgl4_delta_chan.h"

#include "anim/jvgl4_key_bins.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_record_check.h"

#include <cmath>

namespace JVGL4Anim
{
namespace
{
// Pool blocks are below 4096 bytes: larger tables cannot be served.
constexpr int kMaxPoolDofs = (MemoryPoolManager::kMaxBlockRequest - 1) / sizeof(float);

// Calls fn(dof) for every dof of the groups listed (null: groups 0 to count - 1).
template <typename Fn>
void ForEachDof(int perGroup, int count, const uint16_t *groups, Fn fn)
{
    for (int n = 0; n < count; ++n)
    {
        // A group is a run of consecutive dofs: group 2 of a quaternion channel, with 4 per group,
        // is dofs 8 to 11.
        const int first = (groups != nullptr ? groups[n] : n) * perGroup;
        for (int j = 0; j < perGroup; ++j)
            fn(first + j);
    }
}

int GroupOf(const uint16_t *groups, int n)
{
    return groups != nullptr ? groups[n] : n;
}
} // namespace

unsigned int DeltaCompressedData::RowBytes() const
{
    const unsigned int d = mNumDofs.Get();
    switch (mNumQuantBits)
    {
        case 4:
            // Two dofs share a byte and an odd last one takes a byte of its own: 5 dofs need 3
            // bytes.
            return (d + 1) / 2;
        case 8:
            return d;
        case 16:
            return 2 * d;
        default:
            return 0;
    }
}

float DeltaCompressedData::Delta(int row, int dof) const
{
    const unsigned char *r = Rows() + static_cast<size_t>(row) * RowBytes();
    unsigned int q;
    switch (mNumQuantBits)
    {
        case 4:
            // Even dofs sit in the low four bits and odd ones in the high four: dof 5 is the high
            // half of byte 2.
            q = (dof & 1) != 0 ? r[dof / 2] >> 4 : r[dof / 2] & 0x0F;
            break;
        case 8:
            q = r[dof];
            break;
        case 16:
            q = (static_cast<unsigned int>(r[2 * dof]) << 8) | r[2 * dof + 1];
            break;
        default:
            return 0.0f;
    }
    const DofInfo &info = Dofs()[dof];
    // q counts steps up from the minimum: with a minimum of -0.5 and a step of 0.1, q = 7 gives
    // 0.2.
    return static_cast<float>(q) * info.mQuantRange.Get() + info.mQuantMin.Get();
}

void DeltaCompressedData::DecompressValues(int valuesPerIndex, int numGroups, const uint16_t *groups, int *prevFrame,
                                           int currFrame, float *values) const
{
    int from = *prevFrame;
    if (currFrame == from)
        return;
    // Rows are added and never taken back, so an earlier frame starts over: from 3 to 5 adds rows
    // 3 and 4, from 5 to 3 reloads the start values and adds rows 0 to 2. A frame of -1 marks
    // values that were not filled yet.
    if (currFrame < from || currFrame == 0 || from == -1)
    {
        ForEachDof(valuesPerIndex, numGroups, groups, [&](int d) { values[d] = Dofs()[d].mStartValue.Get(); });
        from = 0;
    }
    // Without usable deltas each frame keeps the start values.
    if (RowBytes() != 0)
        for (int r = from; r < currFrame; ++r)
            ForEachDof(valuesPerIndex, numGroups, groups, [&](int d) { values[d] += Delta(r, d); });
    *prevFrame = currFrame;
}

void DeltaCompressedData::DecompressValuesIndexed(int valuesPerIndex, int numGroups, const uint16_t *groups, int frame,
                                                  const float *values, const beU16 *indices, float scale,
                                                  float *out) const
{
    for (int n = 0; n < numGroups; ++n)
    {
        const int g = GroupOf(groups, n);
        float *to = out + indices[g].Get();
        for (int j = 0; j < valuesPerIndex; ++j)
        {
            const int d = g * valuesPerIndex + j;
            // values is indexed by dof in record order, out by the group's own index. With frame 3
            // and scale 0.25 the result lies a quarter of the way from frame 3 to frame 4, while
            // values itself stays at frame 3.
            to[j] = frame < 0 ? Dofs()[d].mStartValue.Get() : values[d] + scale * Delta(frame, d);
        }
    }
}

// The value block is made at binding and the group list at the first masked evaluation; until then
// a frame of -1 says that nothing is summed.
FnDeltaChanBase::FnDeltaChanBase(AnimTypeId::Type type, int dofsPerGroup)
    : FnAnimMemoryMap(type), mPrevFrame(-1), mNumDofs(0), mPrevValues(nullptr), mDofMask(nullptr),
      mBoneMask(nullptr), mNumGroups(0), mDofsPerGroup(dofsPerGroup)
{
}

FnDeltaChanBase::~FnDeltaChanBase()
{
    MemoryPoolManager::DeleteBlock(mPrevValues);
    MemoryPoolManager::DeleteBlock(mDofMask);
}

void FnDeltaChanBase::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    // Without this the sums of the old record would be continued with rows of the new one.
    mPrevFrame = -1;
    // The group list belongs to the record it was built for.
    MemoryPoolManager::DeleteBlock(mDofMask);
    mDofMask = nullptr;
    mNumDofs = 0;
    if (anim == nullptr || !Accepts(anim))
    {
        mpAnim = nullptr; // a record that does not hold together is not evaluated
        return;
    }
    // Data() goes through mpAnim, which does not name the new record yet, so the block is taken
    // from anim, whose layout follows from its type.
    const DeltaCompressedData *data = anim->GetType() <= AnimTypeId::ANIM_DELTAQUAT
                                          ? static_cast<const DeltaChan *>(anim)->mData.Get()
                                          : static_cast<const KeyDeltaChan *>(anim)->mData.Get();
    const int dofs = data->NumDofs();
    // A smaller record keeps the block it has.
    if (mPrevValues != nullptr && dofs > mNumGroups * mDofsPerGroup)
    {
        // mNumGroups tells the size of the last record bound, not of the block: after records of
        // 40 and then 20 dofs, one of 30 makes a new block.
        MemoryPoolManager::DeleteBlock(mPrevValues);
        mPrevValues = nullptr;
    }
    if (mPrevValues == nullptr)
    {
        mPrevValues = static_cast<float *>(MemoryPoolManager::NewBlock(static_cast<unsigned int>(dofs) * sizeof(float)));
        mNumGroups = 0;
        if (mPrevValues == nullptr)
        {
            mpAnim = nullptr;
            return;
        }
    }
    // Set only once there is a block behind it: the evaluators take a non-null mpAnim to mean that
    // mPrevValues can be used.
    mpAnim = anim;
    mNumGroups = dofs / mDofsPerGroup;
}

bool FnDeltaChanBase::PrepareMask(const BoneMask *mask)
{
    // Masks are told apart by address, not by content.
    if (mask != mBoneMask)
    {
        mBoneMask = mask;
        mPrevFrame = -1;
        MemoryPoolManager::DeleteBlock(mDofMask);
        mDofMask = nullptr;
        mNumDofs = 0;
    }
    // Binding a record drops the list but keeps mBoneMask, so a missing list under an unchanged
    // mask has to be built again as well.
    if (mask == nullptr || mDofMask != nullptr || mNumGroups == 0)
        return true;
    mDofMask = static_cast<uint16_t *>(MemoryPoolManager::NewBlock(static_cast<unsigned int>(mNumGroups) * 2));
    if (mDofMask == nullptr)
    {
        mBoneMask = nullptr; // try again next time
        return false;
    }
    const beU16 *indices = Indices();
    // A group goes with the bone whose span of the pose buffer holds its output index. Groups left
    // out of the list are neither summed nor written, so their output keeps what it had.
    for (int g = 0; g < mNumGroups; ++g)
        if (mask->IsSet((indices[g].Get() / PoseBufferLengthPerBone) & 0xFF))
            mDofMask[mNumDofs++] = static_cast<uint16_t>(g);
    return true;
}

void FnDeltaChanBase::CopyOut(float *out) const
{
    const beU16 *indices = Indices();
    const uint16_t *groups = Groups();
    for (int n = 0; n < GroupCount(); ++n)
    {
        // Only the list is compacted under a mask; the values keep their places in record order.
        const int g = GroupOf(groups, n);
        float *to = out + indices[g].Get();
        for (int j = 0; j < mDofsPerGroup; ++j)
            to[j] = mPrevValues[g * mDofsPerGroup + j];
    }
}

namespace
{
// The data block, its rows and the record's output indices lie in the image; rows counts the
// rows the channel reads.
bool CheckData(RecordCheck &check, const DeltaCompressedData *data, int rows, int perGroup)
{
    // The order counts: the header has to lie inside the image before the dof count is read from
    // it, and that count places the dof table and the rows.
    if (!check.Holds(data, sizeof(DeltaCompressedData), "delta data lies outside the image"))
        return false;
    const int dofs = data->NumDofs();
    return check.Require(dofs <= kMaxPoolDofs, "more dofs than a pool block holds", data) &&
           check.Require(dofs % perGroup == 0, "dof count is not a whole number of groups", data) &&
           check.Holds(data->Dofs(), static_cast<size_t>(dofs) * sizeof(DeltaCompressedData::DofInfo),
                       "dof records run past the image") &&
           check.Holds(data->Rows(), static_cast<size_t>(rows) * data->RowBytes(), "delta rows run past the image");
}

bool CheckIndices(RecordCheck &check, const beU16 *indices, int groups, int perGroup)
{
    if (!check.Holds(indices, 2 * static_cast<size_t>(groups), "output indices run past the image"))
        return false;
    // CopyOut and the blends write perGroup floats at each index without a test of their own, so a
    // bad index has to be caught here.
    for (int g = 0; g < groups; ++g)
        if (!check.Output(indices[g].Get(), static_cast<unsigned int>(perGroup), indices + g))
            return false;
    return true;
}

} // namespace

bool FnDeltaChan::Accepts(const AnimMemoryMap *anim) const
{
    // These 10 bytes end where mDofIndices begins; the indices are checked below, when the group
    // count is known.
    RecordCheck check(anim, 10);
    if (!check.Ok())
        return false;
    const auto *record = static_cast<const DeltaChan *>(anim);
    const DeltaCompressedData *data = record->mData;
    const int frames = record->mNumFrames.Get();
    // The last frame has no row after it: 10 frames come with 9 rows, 0 to 8.
    return check.Require(frames > 0, "record has no frames", record) &&
           CheckData(check, data, frames - 1, mDofsPerGroup) &&
           CheckIndices(check, record->mDofIndices, data->NumDofs() / mDofsPerGroup, mDofsPerGroup);
}

bool FnDeltaChan::GetLength(float &length) const
{
    if (mpAnim == nullptr)
        return false;
    length = static_cast<float>(Record()->mNumFrames.Get());
    return true;
}

void FnDeltaChan::EvalToPrevValues(int frame)
{
    // Frames outside the clip are held at its first or last frame, so the sum stays within the
    // rows checked at binding.
    const int last = Record()->mNumFrames.Get() - 1;
    Accumulate(frame < 0 ? 0 : (frame > last ? last : frame));
}

bool FnDeltaChan::Evaluate(float time, float *out, const BoneMask *mask)
{
    // The mask comes first: the group list and the reset of mPrevFrame must be in place before
    // anything is summed.
    if (mpAnim == nullptr || !PrepareMask(mask))
        return false;
    const int frames = Record()->mNumFrames.Get();
    // Times of -1 or less give frame 0 (rows before row 0 do not exist).
    if (!(time > -1.0f))
        time = -1.0f;
    if (time > static_cast<float>(frames))
        time = static_cast<float>(frames);
    // The negated test above has turned NaN into -1, so the cast gets a value from -1 to the frame
    // count.
    const int f = static_cast<int>(time);
    EvalToPrevValues(f);
    // With 10 frames, 3.25 sums up to frame 3 and adds a quarter of row 3, while 9.5 has no row
    // left to blend and copies frame 9.
    if (time <= -1.0f || time == static_cast<float>(f) || f + 1 >= frames)
        CopyOut(out);
    else
        BlendOut(f, time - static_cast<float>(f), out);
    return true;
}

void FnDeltaLerpChan::Eval(float, float currTime, float *evalBuffer)
{
    // An unmasked evaluation covers every dof: a masked one before it leaves running values
    // that do not, so the mask change forgets them.
    Evaluate(currTime, evalBuffer, nullptr);
}

bool FnDeltaLerpChan::EvalSQT(float currTime, float *sqt, const BoneMask *boneMask)
{
    return Evaluate(currTime, sqt, boneMask);
}

bool FnDeltaLerpChan::EvalVel2D(float currTime, float *vel)
{
    Eval(currTime, currTime, vel);
    // With a null mask PrepareMask cannot fail, so a missing record is the one failure that Eval
    // could have hidden.
    return mpAnim != nullptr;
}

bool FnDeltaLerpChan::EvalWeights(float currTime, float *weights)
{
    Eval(currTime, currTime, weights);
    return mpAnim != nullptr;
}

void FnDeltaQuatChan::Eval(float, float currTime, float *evalBuffer)
{
    Evaluate(currTime, evalBuffer, nullptr);
}

bool FnDeltaQuatChan::EvalSQT(float currTime, float *sqt, const BoneMask *boneMask)
{
    return Evaluate(currTime, sqt, boneMask);
}

bool FnKeyDeltaChan::Accepts(const AnimMemoryMap *anim) const
{
    RecordCheck check(anim, 14);
    if (!check.Ok())
        return false;
    const auto *record = static_cast<const KeyDeltaChan *>(anim);
    const DeltaCompressedData *data = record->mData;
    const beU16 *times = record->mKeyTimes;
    // One time fewer than there are keys is stored, as key 0 has none. Two keys or more also make
    // sure of times[0], which FindLowerKey reads first.
    const int keys = record->mNumKeys.Get();
    // Key times rise strictly from key 0 at time 0: the blend divides by their differences.
    return check.Require(keys >= 2, "key channel has fewer than two keys", record) &&
           check.Holds(times, 2 * static_cast<size_t>(keys - 1), "key times run past the image") &&
           check.Require(KeyTimesRise(times, keys), "key times do not rise", times) &&
           CheckData(check, data, keys - 1, mDofsPerGroup) &&
           CheckIndices(check, record->mDofIndices, data->NumDofs() / mDofsPerGroup, mDofsPerGroup);
}

bool FnKeyDeltaChan::GetLength(float &length) const
{
    if (mpAnim == nullptr)
        return false;
    // A last key at time 30 gives a length of 31, the same as a per-frame record with frames 0 to
    // 30.
    length = KeyTime(NumKeys() - 1) + 1.0f;
    return true;
}

int FnKeyDeltaChan::FindLowerKey(float currTime) const
{
    const beU16 *times = Record()->mKeyTimes;
    // times[i] belongs to key i + 1, so anything before times[0] is key 0. The negated test sends
    // NaN there too.
    if (!(currTime >= static_cast<float>(times[0].Get())))
        return 0;
    const int keys = NumKeys();
    // Key times are whole 16-bit numbers, so dropping the fraction changes no comparison. The cap
    // is above the largest of them and keeps the cast in range.
    const unsigned int ti = currTime >= 65536.0f ? 65536u : static_cast<unsigned int>(currTime);
    int i = mPrevFrame <= 0 ? 0 : mPrevFrame - 1;
    if (times[i].Get() <= ti)
    {
        // With times 4, 9, 15 a time of 10 stops at i = 1, which is key 2 at time 9; a time of 20
        // stops at i = 2, the last key.
        while (i < keys - 2 && times[i + 1].Get() <= ti)
            ++i;
    }
    else
    {
        while (i > 0 && times[i].Get() > ti)
            --i;
    }
    return i + 1;
}

bool FnKeyDeltaChan::Evaluate(float time, float *out, const BoneMask *mask)
{
    if (mpAnim == nullptr || !PrepareMask(mask))
        return false;
    if (time != time)
        time = 0.0f;
    const int keys = NumKeys();
    const int k = FindLowerKey(time);
    Accumulate(k);
    const float t0 = KeyTime(k);
    // Once these cases are gone key k + 1 exists and lies later than key k, so the division below
    // is by a positive number.
    if (t0 == time || (k == keys - 1 && time > t0) || (k == 0 && time < 0.0f))
    {
        CopyOut(out);
        return true;
    }
    // Between keys at 9 and 15 a time of 10.5 gives 0.25.
    const float weight = (time - t0) / (KeyTime(k + 1) - t0);
    if (mDofsPerGroup == 1)
    {
        BlendOut(k, weight, out);
        return true;
    }
    // Quaternions: toward the nearer of the next key and its negation, then normalised.
    const DeltaCompressedData *data = Data();
    const beU16 *indices = Indices();
    const uint16_t *groups = Groups();
    for (int n = 0; n < GroupCount(); ++n)
    {
        const int g = GroupOf(groups, n);
        const float *q0 = mPrevValues + 4 * g;
        float q1[4];
        float dot = 0.0f;
        for (int j = 0; j < 4; ++j)
        {
            q1[j] = q0[j] + data->Delta(k, 4 * g + j);
            dot += q0[j] * q1[j];
        }
        // For a dot of 0 or less the step equals (1 - weight) * q0 - weight * q1, a blend toward
        // -q1, which stands for the same rotation as q1.
        float q[4];
        for (int j = 0; j < 4; ++j)
            q[j] = dot <= 0.0f ? q0[j] - weight * (q1[j] + q0[j]) : q0[j] + weight * (q1[j] - q0[j]);
        const float inv = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        float *to = out + indices[g].Get();
        for (int j = 0; j < 4; ++j)
            to[j] = q[j] * inv;
    }
    return true;
}

void FnKeyLerpChan::Eval(float, float currTime, float *evalBuffer)
{
    // The null mask makes sums left by a masked call start over, since those do not cover each
    // group.
    EvalSQT(currTime, evalBuffer, nullptr);
}

bool FnKeyLerpChan::EvalSQT(float currTime, float *sqt, const BoneMask *boneMask)
{
    return Evaluate(currTime, sqt, boneMask);
}

void FnKeyQuatChan::Eval(float, float currTime, float *evalBuffer)
{
    EvalSQT(currTime, evalBuffer, nullptr);
}

bool FnKeyQuatChan::EvalSQT(float currTime, float *sqt, const BoneMask *boneMask)
{
    return Evaluate(currTime, sqt, boneMask);
}
} // namespace JVGL4Anim
