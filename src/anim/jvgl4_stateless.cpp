/*
 * Evaluates keyed records of compressed vectors and rotations straight from a bank image into pose
 * buffers. SetAnimMemoryMap binds a record only after Accepts has passed it, and the Output
 * methods then index its tables without further tests. EvalSQT scales the time, searches for the
 * floor key starting from the previous one, and hands key and weight on towards Output. A rotation
 * record can carry an attached vector record, which FnStatelessQ has evaluated with the same key
 * and weight.
 */
#include "anim/jvgl4_stateless.h"

#include "anim/jvgl4_key_bins.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_record_check.h"

#include <cstdint>
#include <cstring>

namespace JVGL4Anim
{
namespace
{
constexpr size_t kRecordBytes = 24;
constexpr size_t kEvaluatorBytes = 24; // the evaluator's storage in front of a record on the console

uint16_t U16(const unsigned char *p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Key times, when present, rise from above 0; key counts of at least one.
bool CheckKeys(RecordCheck &check, const beU16 *times, int keys)
{
    if (!check.Require(keys >= 1, "record has no keys", check.Base()))
        return false;
    // Key 0 has no stored time, so five keys have four times in 8 bytes. The range must be checked
    // before KeyTimesRise reads it.
    if (times != nullptr && !check.Holds(times, 2 * static_cast<size_t>(keys - 1), "key times run past the image"))
        return false;
    return check.Require(KeyTimesRise(times, keys), "key times do not rise", times);
}

bool CheckAttributes(RecordCheck &check, const AttributeBlock *block)
{
    if (block == nullptr)
        return true;
    if (!check.Holds(block, sizeof(AttributeBlock), "attribute block lies outside the image") ||
        !check.Require(reinterpret_cast<uintptr_t>(block) % 4 == 0, "attribute block is not 4-byte aligned", block))
        return false;
    // The count is signed: a negative one has to be refused before the cast to size_t would turn
    // it into a huge size.
    const int count = block->mNumAttributes.Get();
    return check.Require(count >= 0, "attribute count is negative", block) &&
           check.Holds(block, sizeof(AttributeBlock) + static_cast<size_t>(count) * sizeof(Attribute),
                       "attributes run past the image");
}

size_t Align4(size_t n)
{
    return (n + 3) & ~static_cast<size_t>(3);
}

// Where a vector record's constants start.
size_t F3ConstantsAt(const StatelessF3 *r)
{
    const size_t b = r->mNumBones;
    // Info and key rows come first, and an odd number of 6-byte triples ends off a 4-byte
    // boundary. One entry with 3 keys gives 24 + 32 + 18 = 74, so the constants start at 76.
    return Align4(kRecordBytes + 32 * b + 6 * b * r->mNumKeys.Get());
}
} // namespace

float StatelessQ::Uncompress2Float(uint16_t v)
{
    // The sign goes to bit 31 and the other 15 bits to bits 29-15. The top exponent bit stays
    // clear, so magnitudes are below 2. 0x7F00 becomes 0x3F800000, which is 1.0, and 0xFF00 gives
    // -1.0.
    const uint32_t bits = (static_cast<uint32_t>(v & 0x8000u) << 16) | (static_cast<uint32_t>(v & 0x7FFFu) << 15);
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

void FnStatelessBase::SetAnimMemoryMap(AnimMemoryMap *anim)
{
    if (anim == mpAnim)
        return;
    // A refused record leaves the evaluator unbound; EvalSQT and GetLength then return false.
    mpAnim = anim != nullptr && Accepts(anim) ? anim : nullptr;
    // The remembered key belongs to the former record and may lie beyond the new one's last key.
    mPrevKey = 0;
    mBoneMask = nullptr;
    if (mpAnim == nullptr)
        return;
    // The tools may have set the frames-per-second fields of the evaluator storage in front of
    // the record: they start as the image holds them.
    const auto *storage = reinterpret_cast<const unsigned char *>(anim) - kEvaluatorBytes;
    // Asked through Within, which records no error: a record at the very start of an image has no
    // room for such storage before it and is still valid.
    if (RecordCheck(anim, 0).Within(storage, kEvaluatorBytes))
    {
        mUseFPS = storage[18] != 0;
        mFPS = storage[19];
    }
}

const AttributeBlock *FnStatelessBase::Attributes() const
{
    // The cast does not look at mType, so it serves a rotation record only while both layouts keep
    // this pointer at the same offset.
    return static_cast<const StatelessF3 *>(mpAnim)->mAttributeBlock;
}

const beU16 *FnStatelessBase::Times() const
{
    return static_cast<const StatelessF3 *>(mpAnim)->mTimes;
}

int FnStatelessBase::NumKeys() const
{
    return mType == AnimTypeId::ANIM_STATELESSQ ? static_cast<const StatelessQ *>(mpAnim)->mNumKeys.Get()
                                                : static_cast<const StatelessF3 *>(mpAnim)->mNumKeys.Get();
}

void FnStatelessBase::UseFPS(bool u)
{
    mUseFPS = u;
    // A rate already known, such as one read from the storage before the record, takes precedence
    // over the attribute.
    if (mFPS != 0 || !u)
        return;
    const AttributeBlock *attributes = GetAttributes();
    if (attributes == nullptr)
        return;
    // An unsigned-byte attribute holds its value in the first byte of its data word.
    if (const Attribute *fps = attributes->FindAttribute(AttributeId::ID_FPS))
        mFPS = *reinterpret_cast<const unsigned char *>(&fps->mData);
}

float FnStatelessBase::ScaledTime(float currTime) const
{
    // No frames per second known (0) leaves the time as it is: scaling by 0 would hold frame 0.
    return mUseFPS && mFPS != 0 ? currTime * static_cast<float>(mFPS) : currTime;
}

void FnStatelessBase::Eval(float, float currTime, float *evalBuffer)
{
    EvalSQT(currTime, evalBuffer, nullptr);
}

bool FnStatelessBase::GetLength(float &timeLength) const
{
    return mpAnim != nullptr && KeyLength(Times(), NumKeys(), timeLength);
}

const AttributeBlock *FnStatelessBase::GetAttributes() const
{
    return mpAnim != nullptr ? Attributes() : nullptr;
}

bool FnStatelessF3::Check(const AnimMemoryMap *anim)
{
    RecordCheck check(anim, kRecordBytes);
    if (!check.Ok())
        return false;
    const auto *r = static_cast<const StatelessF3 *>(anim);
    const int entries = r->mNumBones;
    const int constants = r->mNumConstBones;
    const int keys = r->mNumKeys.Get();
    // The entry limit holds for every record, although the bone table is filled only under a mask,
    // because a mask can arrive with any later evaluation.
    if (!check.Require(r->GetType() == AnimTypeId::ANIM_STATELESSF3, "record is not a vector record", r) ||
        !CheckKeys(check, r->mTimes, keys) || !CheckAttributes(check, r->mAttributeBlock) ||
        !check.Require(entries <= kMaxMaskedEntries, "more animated entries than the masked bone table holds", r))
        return false;
    const beU16 *indices = r->mDofIdxs;
    if (entries + constants > 0)
    {
        if (!check.Holds(indices, 2 * static_cast<size_t>(entries + constants), "output indices run past the image"))
            return false;
        // Each index is the first of three consecutive output words, so a start too close to the
        // buffer's end is refused as well.
        for (int i = 0; i < entries + constants; ++i)
            if (!check.Output(indices[i].Get(), 3, indices + i))
                return false;
    }
    // Each entry has 32 bytes of info and 6 bytes per key: 2 entries with 10 keys need 64 + 120 =
    // 184 bytes after the header.
    return check.HoldsFromRecord(kRecordBytes,
                                 32 * static_cast<size_t>(entries) +
                                     6 * static_cast<size_t>(entries) * static_cast<size_t>(keys),
                                 "keys run past the image") &&
           check.HoldsFromRecord(F3ConstantsAt(r), 12 * static_cast<size_t>(constants), "constants run past the image");
}

void FnStatelessF3::Output(float *sqt, const BoneMask *boneMask, bool blend, int floorKey, float weight) const
{
    const StatelessF3 *r = Record();
    const int entries = r->mNumBones;
    const beU16 *indices = r->mDofIdxs;
    const auto *base = reinterpret_cast<const unsigned char *>(r);
    const auto *info = reinterpret_cast<const StatelessF3::DofInfo *>(base + kRecordBytes);
    const unsigned char *keys = base + kRecordBytes + 32 * static_cast<size_t>(entries);
    const size_t keyBytes = 6 * static_cast<size_t>(entries);

    uint8_t bones[kMaxMaskedEntries];
    // Check keeps each index inside a buffer of 256 bones, so the quotient fits a byte.
    if (boneMask != nullptr)
        for (int i = 0; i < entries; ++i)
            bones[i] = static_cast<uint8_t>(indices[i].Get() / PoseBufferLengthPerBone);
    for (int i = 0; i < entries; ++i)
    {
        if (boneMask != nullptr && !boneMask->IsSet(bones[i]))
            continue;
        // Keys are stored as whole rows, one triple per entry. With 4 entries a row is 24 bytes,
        // so entry 1 of key 2 starts at 48 + 6 = 54.
        const unsigned char *a = keys + floorKey * keyBytes + 6 * i;
        float *out = sqt + indices[i].Get();
        for (int c = 0; c < 3; ++c)
        {
            // Components are signed 16-bit multiples of the entry's range: a range of 0.001 and a
            // stored -500 give -0.5.
            const float range = info[i].mRange[c].Get();
            const float va = range * static_cast<float>(static_cast<int16_t>(U16(a + 2 * c)));
            // Without blending the next row is not touched. The last key has no next row, so a
            // caller may ask for blending only when floorKey + 1 is also a key of this record.
            if (!blend)
            {
                out[c] = va;
                continue;
            }
            const float vb = range * static_cast<float>(static_cast<int16_t>(U16(a + keyBytes + 2 * c)));
            out[c] = va + weight * (vb - va);
        }
    }
    const int constants = r->mNumConstBones;
    const unsigned char *values = base + F3ConstantsAt(r);
    for (int j = 0; j < constants; ++j)
    {
        const unsigned int index = indices[entries + j].Get();
        if (!IndexSelected(boneMask, index))
            continue;
        for (int c = 0; c < 3; ++c)
            sqt[index + c] = JVGL4::ReadBEFloat(values + 12 * j + 4 * c);
    }
}

bool FnStatelessF3::EvalSQT(float currTime, float *sqt, const BoneMask *boneMask)
{
    if (mpAnim == nullptr)
        return false;
    const FloorKey f = FindFloorKey(Times(), NumKeys(), mPrevKey, ScaledTime(currTime));
    EvalSQTfast(currTime, sqt, boneMask, f.blend, f.key, f.weight);
    return true;
}

// Makes no key search of its own, so floorKey must be valid for this record. The time argument
// does not affect the result, which is why EvalSQT can pass it unscaled.
void FnStatelessF3::EvalSQTfast(float currTime, float *sqt, const BoneMask *boneMask, bool slerpReqd, int floorKey,
                                float scale)
{
    if (mpAnim == nullptr)
        return;
    mPrevKey = floorKey;
    if (boneMask != nullptr)
    {
        EvalSQTMask(currTime, sqt, boneMask, slerpReqd, floorKey, scale);
        return;
    }
    mBoneMask = nullptr;
    Output(sqt, nullptr, slerpReqd, floorKey, scale);
}

void FnStatelessF3::EvalSQTMask(float, float *sqt, const BoneMask *boneMask, bool slerpReqd, int floorKey, float scale)
{
    mBoneMask = boneMask;
    Output(sqt, boneMask, slerpReqd, floorKey, scale);
}

bool FnStatelessQ::Accepts(const AnimMemoryMap *anim) const
{
    RecordCheck check(anim, kRecordBytes);
    if (!check.Ok())
        return false;
    const auto *r = static_cast<const StatelessQ *>(anim);
    const int bones = r->mNumBones;
    const int constants = r->mNumConstBones;
    const int keys = r->mNumKeys.Get();
    if (!check.Require(r->GetType() == AnimTypeId::ANIM_STATELESSQ, "record is not a rotation record", r) ||
        !CheckKeys(check, r->mTimes, keys) || !CheckAttributes(check, r->mAttributeBlock))
        return false;
    // Bone numbers are bytes: every one lies in a pose buffer of kMaxPoseBones.
    if (bones + constants > 0 &&
        !check.Holds(r->mBoneIdxs.Get(), static_cast<size_t>(bones + constants), "bone numbers run past the image"))
        return false;
    // A rotation is four 16-bit words: 10 bones, 5 keys and 3 constants take 8 x (50 + 3) = 424
    // bytes.
    if (!check.HoldsFromRecord(kRecordBytes, 8 * (static_cast<size_t>(keys) * bones + constants),
                               "keys run past the image"))
        return false;
    const AnimMemoryMap *attached = r->mF3Ptr;
    if (attached == nullptr)
        return true;
    // The attached record is read with this record's key index.
    if (!check.Holds(attached, kRecordBytes, "attached record lies outside the image") ||
        !check.Require(attached->GetType() == AnimTypeId::ANIM_STATELESSF3, "attached record is not a vector record",
                       attached) ||
        !check.Require(static_cast<const StatelessF3 *>(attached)->mNumKeys.Get() >= keys,
                       "attached record has fewer keys", attached))
        return false;
    // A fault in the attached record refuses the rotation record as well, and is reported under
    // the attached record's type.
    return FnStatelessF3::Check(attached);
}

AnimMemoryMap *FnStatelessQ::AttachedRecord() const
{
    return mpAnim != nullptr ? Record()->mF3Ptr.Get() : nullptr;
}

void FnStatelessQ::Output(float *sqt, const BoneMask *boneMask, bool blend, int floorKey, float weight) const
{
    const StatelessQ *r = Record();
    const int bones = r->mNumBones;
    const uint8_t *boneIdxs = r->mBoneIdxs;
    const auto *keys = reinterpret_cast<const unsigned char *>(r) + kRecordBytes;
    const size_t keyBytes = 8 * static_cast<size_t>(bones);
    for (int i = 0; i < bones; ++i)
    {
        const int bone = boneIdxs[i];
        if (boneMask != nullptr && !boneMask->IsSet(bone))
            continue;
        const unsigned char *a = keys + floorKey * keyBytes + 8 * i;
        float *out = sqt + PoseBufferLengthPerBone * bone + POSE_Q;
        for (int c = 0; c < 4; ++c)
        {
            const float va = StatelessQ::Uncompress2Float(U16(a + 2 * c));
            // Each component is blended on its own and the result is not normalised. Halfway
            // between the identity and a quarter turn its length is about 0.92.
            out[c] = blend ? va + weight * (StatelessQ::Uncompress2Float(U16(a + keyBytes + 2 * c)) - va) : va;
        }
    }
    // Constant rotations follow the last key row without padding, since every row is a multiple of
    // 8 bytes.
    const unsigned char *constants = keys + keyBytes * r->mNumKeys.Get();
    for (int j = 0; j < r->mNumConstBones; ++j)
    {
        const int bone = boneIdxs[bones + j];
        if (boneMask != nullptr && !boneMask->IsSet(bone))
            continue;
        float *out = sqt + PoseBufferLengthPerBone * bone + POSE_Q;
        for (int c = 0; c < 4; ++c)
            out[c] = StatelessQ::Uncompress2Float(U16(constants + 8 * j + 2 * c));
    }
}

bool FnStatelessQ::EvalSQT(float currTime, float *sqt, const BoneMask *boneMask)
{
    if (mpAnim == nullptr)
        return false;
    // Scaled once here. The attached evaluator receives the finished key and weight, so its own
    // frame rate plays no part.
    const float t = ScaledTime(currTime);
    const FloorKey f = FindFloorKey(Times(), NumKeys(), mPrevKey, t);
    mPrevKey = f.key;
    if (boneMask != nullptr)
        EvalSQTMask(t, sqt, boneMask, f.blend, f.key, f.weight);
    else
    {
        mBoneMask = nullptr;
        Output(sqt, nullptr, f.blend, f.key, f.weight);
    }
    // The attached vector record shares this key search.
    if (AnimMemoryMap *attached = Record()->mF3Ptr)
        if (FnAnim *f3 = MemoryPoolManager::FindInImageFnAnim(attached))
            if (f3->GetType() == AnimTypeId::ANIM_STATELESSF3) // another record's evaluator is never taken for it
                static_cast<FnStatelessF3 *>(f3)->EvalSQTfast(t, sqt, boneMask, f.blend, f.key, f.weight);
    // Also true when no evaluator is found for the attached record; its vectors then stay as the
    // buffer held them.
    return true;
}

void FnStatelessQ::EvalSQTMask(float, float *sqt, const BoneMask *boneMask, bool slerpReqd, int floorKey, float scale)
{
    mBoneMask = boneMask;
    Output(sqt, boneMask, slerpReqd, floorKey, scale);
}
} // namespace JVGL4Anim
