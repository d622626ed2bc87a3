#include "anim/jvgl4_channel_checks.h"
#include "anim/jvgl4_compound.h"
#include "anim/jvgl4_record_check.h"

#include "anim/jvgl4_codec_fixture.h"
#include "support/anim_channel_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using testsupport::Elf32Writer;
using testsupport::StateField;

namespace
{
using Writer = std::function<uint32_t(Elf32Writer &, int)>;

struct Row
{
    const char *what;
    bool loads;
    Writer record;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.what;
}

uint32_t Here(Elf32Writer &w, int s)
{
    w.Align(s, 4);
    return w.Size(s);
}

// Overwrites a big-endian word already written.
void PatchBE32(Elf32Writer &w, int s, uint32_t offset, uint32_t v)
{
    w.PatchLE32(s, offset, (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
}

const std::vector<std::vector<float>> kQuatTransFrame = {{0, 0, 0, 1, 1, 2, 3}};

const Row kRows[] = {
    {"a good raw pose", true,
     [](Elf32Writer &w, int s) {
         return testsupport::WriteRawPose(w, s, {{0, 2}}, kQuatTransFrame);
     }},
    {"an unknown signature code", false,
     [](Elf32Writer &w, int s) {
         return testsupport::WriteRawPose(w, s, {{0, 3}}, kQuatTransFrame);
     }},
    {"signatures that differ", false,
     [](Elf32Writer &w, int s)
     {
         const std::vector<int32_t> other = {2, 2, 0};
         return testsupport::WriteRawPose(w, s, {{0, 2}}, kQuatTransFrame, -1, &other);
     }},
    {"a group past the signature", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t at = testsupport::WriteRawPose(w, s, {{0, 2}}, kQuatTransFrame);
         // The group claims 3 codes of a 3-word signature, in both signatures.
         PatchBE32(w, s, at + 16, 3);
         PatchBE32(w, s, at + 28, 3);
         return at;
     }},
    {"a signature reading past its frame", false,
     [](Elf32Writer &w, int s) {
         return testsupport::WriteRawPose(w, s, {{0, 2}}, {{0, 0, 0, 1, 1, 2}}, 6);
     }},
    {"raw pose frames past the image", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t at = testsupport::WriteRawPose(w, s, {{2}}, {{1, 2, 3}});
         PatchBE32(w, s, at + 12, 0x7F000000);
         return at;
     }},
    {"raw linear frames past the image", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t at = testsupport::WriteRawLinear(w, s, {0, 1}, {{1, 2}});
         PatchBE32(w, s, at + 4, 0x0002FFFF);
         return at;
     }},
    {"a good state channel", true,
     [](Elf32Writer &w, int s) {
         return testsupport::WriteRawState(w, s, 4, {StateField(5, 4, 76), StateField(0, 3, 200)}, {{0.0f, {}}}, 9);
     }},
    {"a state destination past the record", false,
     [](Elf32Writer &w, int s) {
         return testsupport::WriteRawState(w, s, 4, {StateField(3, 1, 80)}, {{0.0f, {}}}, 8);
     }},
    {"a wide state destination past the record", false,
     [](Elf32Writer &w, int s) {
         return testsupport::WriteRawState(w, s, 4, {StateField(3, 4, 77)}, {{0.0f, {}}}, 8);
     }},
    {"a bit field across a byte", false,
     [](Elf32Writer &w, int s)
     {
         return testsupport::WriteRawState(
             w, s, 4,
             {StateField(1, 1, 0), StateField(1, 1, 1), StateField(1, 1, 2), StateField(0, 1, 3), StateField(1, 1, 4)},
             {{0.0f, {}}}, 8);
     }},
    {"state fields larger than a key", false,
     [](Elf32Writer &w, int s) {
         return testsupport::WriteRawState(w, s, 4, {StateField(5, 4, 0), StateField(0, 1, 4)}, {{0.0f, {}}}, 8);
     }},
    {"a bad stored form", false,
     [](Elf32Writer &w, int s) {
         return testsupport::WriteRawState(w, s, 4, {StateField(6, 1, 0)}, {{0.0f, {}}}, 8);
     }},
    {"state keys past the image", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t at = testsupport::WriteRawState(w, s, 4, {}, {{0.0f, {}}}, 8);
         PatchBE32(w, s, at + 4, 0x00047F00);
         return at;
     }},
    {"raw events past the image", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t at = testsupport::WriteRawEvents(w, s, {{0, 1.0f}});
         PatchBE32(w, s, at + 4, 0x01000000);
         return at;
     }},
    {"phase samples past the image", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t at = testsupport::WritePhase(w, s, 3, 0, 0, {}, {1, 2, 3});
         PatchBE32(w, s, at + 4, 0xFFFF0000);
         return at;
     }},
    {"a compound inside itself", false,
     [](Elf32Writer &w, int s)
     {
         const uint32_t at = Here(w, s);
         return testsupport::WriteCompound(w, s, 10, {at});
     }},
    {"compounds nested too deep", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t at = testsupport::WriteCompound(w, s, 10, {});
         for (int i = 0; i < JVGL4Anim::kMaxCompoundDepth; ++i)
             at = testsupport::WriteCompound(w, s, 10, {at});
         return at;
     }},
    {"compounds nested to the limit", true,
     [](Elf32Writer &w, int s)
     {
         uint32_t at = testsupport::WriteCompound(w, s, 10, {});
         for (int i = 1; i < JVGL4Anim::kMaxCompoundDepth; ++i)
             at = testsupport::WriteCompound(w, s, 10, {at, at});
         return at;
     }},
    {"a compound's attributes past the image", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t attributes = testsupport::WriteFpsAttributes(w, s, 30);
         PatchBE32(w, s, attributes, 0x40000000);
         return testsupport::WriteCompound(w, s, 10, {}, attributes);
     }},
    {"pose key times that fall", false,
     [](Elf32Writer &w, int s) {
         return testsupport::WritePoseAnim(w, s, 0, {0, 1}, {10, 5});
     }},
    {"a good sound-interface channel", true,
     [](Elf32Writer &w, int s)
     {
         uint32_t dict = testsupport::WritePlexoDictionary(w, s, {0}, {32}, {{1, 1, 7, 0}, {1, 999, 7, 5000}});
         return testsupport::WritePlexoEvents(w, s, dict, {0}, {1, 2, 3, 4}, {{0, 0, 1.0f}, {1, 0, 2.0f}});
     }},
    {"a parameter wider than 32 bits", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t dict = testsupport::WritePlexoDictionary(w, s, {0}, {33}, {{1, 1, 7, 0}});
         return testsupport::WritePlexoEvents(w, s, dict, {0}, {1, 2, 3, 4, 5}, {{0, 0, 1.0f}});
     }},
    {"an event past the dictionary", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t dict = testsupport::WritePlexoDictionary(w, s, {0}, {8}, {{1, 1, 7, 0}});
         return testsupport::WritePlexoEvents(w, s, dict, {0}, {1}, {{1, 0, 1.0f}});
     }},
    {"packed parameters past the image", false,
     [](Elf32Writer &w, int s)
     {
         uint32_t dict = testsupport::WritePlexoDictionary(w, s, {0}, {8}, {{1, 1, 7, 0}});
         return testsupport::WritePlexoEvents(w, s, dict, {0x7FFF}, {1}, {{0, 0, 1.0f}});
     }},
};

class RecordCheck : public animtest::CodecTest, public ::testing::WithParamInterface<Row>
{
};

TEST_P(RecordCheck, CreationTakesOnlyRecordsThatHoldTogether)
{
    const Row &row = GetParam();
    Elf32Writer w;
    int s = w.Section(".data");
    uint32_t rec = row.record(w, s);
    testsupport::WriteAnimBank(w, s, w.Section(".rodata"), "Bank", {{"anim", rec}});
    JVGL4Anim::ClearRecordError();
    Load(w, s);
    JVGL4Anim::FnAnim *fn = Make(rec);
    EXPECT_EQ(fn != nullptr, row.loads) << row.what;
    if (fn == nullptr)
    {
        EXPECT_NE(JVGL4Anim::LastRecordError().what, nullptr) << row.what;
    }
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
    // A bank gives its top-level animations (compounds, pose animations) on the same terms.
    int index = 0;
    void *bank = nullptr;
    ASSERT_TRUE(mLoader->GetNextAddr(JVGL4::AnimBankType, index, bank));
    const int type = Record(rec)->GetType();
    if (type == JVGL4Anim::AnimTypeId::ANIM_COMPOUND || type == JVGL4Anim::AnimTypeId::ANIM_POSEANIM)
    {
        fn = static_cast<JVGL4Anim::AnimBank *>(bank)->NewFnAnim(0);
        EXPECT_EQ(fn != nullptr, row.loads) << row.what;
        JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, RecordCheck, ::testing::ValuesIn(kRows));

using CompoundCheck = animtest::CodecTest;

TEST_F(CompoundCheck, ABadChannelIsRefusedWhenItsEvaluatorIsMade)
{
    Elf32Writer w;
    int s = w.Section(".data");
    uint32_t bad = testsupport::WriteRawPose(w, s, {{5}}, {{1, 2, 3}});
    uint32_t good = testsupport::WriteRawPose(w, s, {{2}}, {{1, 2, 3}});
    uint32_t rec = testsupport::WriteCompound(w, s, 1, {bad, good});
    Load(w, s);
    auto *fn = static_cast<JVGL4Anim::FnCompoundChannel *>(Make(rec));
    ASSERT_NE(fn, nullptr);
    std::vector<float> pose(12, 0.0f);
    EXPECT_TRUE(fn->EvalSQT(0.0f, pose.data(), nullptr));
    EXPECT_EQ(fn->SubAnims()[0].Get(), nullptr);
    EXPECT_NE(fn->SubAnims()[1].Get(), nullptr);
    EXPECT_EQ(pose[8], 1.0f);
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}
} // namespace
