#pragma once
// Test data of the animation library: the library started on hooked allocations for one test,
// bank images (records with the in-image space before them), skeleton records, and an evaluator
// that gives a fixed pose.
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_fixture.h"
#include "anim/jvgl4_fn_anim.h"
#include "anim/jvgl4_skeleton.h"
#include "support/elf32_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace animtest
{
class AnimLibrary : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(JVGL4Anim::Initializer::InitInternal(JVGL4Anim::kAnimPoolSize, false)); }
    void TearDown() override { JVGL4Anim::Initializer::ShutdownInternal(); }
    HookedAllocations hooks;
};

struct BankEntry
{
    std::string name; // entries sorted by name
    uint16_t type;
};

// One bank "__AnimationBank:::<bankName>" whose records each have 24 free bytes before them.
inline std::vector<uint8_t> BankImage(const std::vector<BankEntry> &entries, const std::string &bankName = "Bank",
                                      std::vector<uint32_t> *recordOffsets = nullptr)
{
    using testsupport::Elf32Writer;
    Elf32Writer w;
    int data = w.Section(".data");
    int names = w.Section(".rodata");
    std::vector<uint32_t> records;
    for (const BankEntry &e : entries)
    {
        w.Zeros(data, 24);
        records.push_back(w.BE16(data, e.type));
        w.BE16(data, 0xC5C5);
        if (e.type == 22 || e.type == 23)
        {
            // The smallest stateless record that holds together: one key, no bones.
            w.Zeros(data, e.type == 22 ? 16 : 12);
            w.BE16(data, 1);
            w.Zeros(data, e.type == 22 ? 2 : 6);
        }
        else
            w.Zeros(data, 12);
    }
    uint32_t anims = w.Size(data);
    for (uint32_t r : records)
        w.PointerTo(data, data, r);
    uint32_t nameArray = w.Size(data);
    for (const BankEntry &e : entries)
        w.PointerTo(data, names, w.Text(names, e.name));
    uint32_t bank = w.BE32(data, 28);
    w.BE32(data, static_cast<uint32_t>(entries.size()));
    w.LE32(data, 0);
    w.LE32(data, 0);
    w.PointerTo(data, data, anims);
    w.PointerTo(data, data, nameArray);
    w.LE32(data, 0);
    w.Symbol(Elf32Writer::Typed("AnimationBank", bankName), data, bank);
    Elf32Writer::Layout layout;
    std::vector<uint8_t> image = w.Build(&layout);
    if (recordOffsets != nullptr)
        for (uint32_t r : records)
            recordOffsets->push_back(layout.offset[data] + r);
    return image;
}

struct BoneSpec
{
    float s[3];
    int parent;
    float q[4];
    float t[3];
    int mirror;
};

inline void PutBE(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutBE(std::vector<uint8_t> &b, float f)
{
    uint32_t v;
    memcpy(&v, &f, 4);
    PutBE(b, v);
}

// A skeleton record as an image holds it (big-endian, no inverse bone scales).
class SkeletonRecord
{
  public:
    explicit SkeletonRecord(const std::vector<BoneSpec> &bones)
    {
        std::vector<uint8_t> b;
        PutBE(b, uint32_t(0x12340000u | bones.size()));
        PutBE(b, uint32_t(0));
        PutBE(b, uint32_t(bones.size()));
        PutBE(b, uint32_t(0));
        for (const BoneSpec &bone : bones)
        {
            for (float f : bone.s)
                PutBE(b, f);
            PutBE(b, uint32_t(bone.parent));
            for (float f : bone.q)
                PutBE(b, f);
            for (float f : bone.t)
                PutBE(b, f);
            PutBE(b, uint32_t(bone.mirror));
            for (int i = 0; i < 16; ++i)
                PutBE(b, i % 5 == 0 ? 1.0f : 0.0f);
        }
        mBytes.reset(new uint32_t[b.size() / 4]);
        memcpy(mBytes.get(), b.data(), b.size());
    }
    const JVGL4Anim::Skeleton *Get() const { return reinterpret_cast<const JVGL4Anim::Skeleton *>(mBytes.get()); }

  private:
    std::unique_ptr<uint32_t[]> mBytes;
};

// Gives its pose for every time (all bones, or the masked ones), and remembers the last time.
class FixedPose : public JVGL4Anim::FnAnim
{
  public:
    explicit FixedPose(std::vector<float> pose) : FnAnim(JVGL4Anim::AnimTypeId::ANIM_RAWPOSE), mPose(std::move(pose)) {}
    void Eval(float, float toTime, float *out) override
    {
        lastTime = toTime;
        memcpy(out, mPose.data(), mPose.size() * sizeof(float));
    }
    bool EvalSQT(float time, float *sqt, const JVGL4Anim::BoneMask *mask) override
    {
        lastTime = time;
        for (size_t bone = 0; bone < mPose.size() / 12; ++bone)
            if (JVGL4Anim::BoneSelected(mask, static_cast<int>(bone)))
                memcpy(sqt + bone * 12, mPose.data() + bone * 12, 12 * sizeof(float));
        return true;
    }
    float lastTime = -1000.0f;

  private:
    std::vector<float> mPose;
};

// One bone's 12 words.
inline std::vector<float> Bone(std::vector<float> q, std::vector<float> t, std::vector<float> s = {1, 1, 1})
{
    return {s[0], s[1], s[2], 1, q[0], q[1], q[2], q[3], t[0], t[1], t[2], 1};
}
} // namespace animtest
