/*
 * Tests the pool that serves evaluators and variable-sized blocks, and the animation bank that
 * draws on it. Pool usage, compared before and after a call, shows whether a request carved new
 * memory or took a deleted block again. The bank tests load a small image, look the bank up
 * through the loader and ask it for animations by index: compounds come from the pool, while
 * codecs live in the image beside their records. The last test searches a hand-built attribute
 * block.
 */
#include "anim/jvgl4_memory_pool.h"

#include "anim/jvgl4_anim_fixture.h"
#include "anim/jvgl4_channels.h"
#include "anim/jvgl4_dynamic_loader.h"
#include "anim/jvgl4_pose_ops.h"

#include <gtest/gtest.h>

using JVGL4::DynamicLoader;
using JVGL4Anim::AnimBank;
using JVGL4Anim::AnimMemoryMap;
using JVGL4Anim::AnimTypeId;
using JVGL4Anim::FnAnim;
using JVGL4Anim::MemoryPoolManager;
using testsupport::ElfImage;

namespace
{
using AnimPool = animtest::AnimLibrary;

// A deleted block is kept for its own type. The graft therefore gets another address, the next
// cycle evaluator gets the old one back, and in the end only the graft has added to the usage.
TEST_F(AnimPool, DeletedEvaluatorBlockIsReusedByItsType)
{
    FnAnim *first = MemoryPoolManager::NewFnAnim(AnimTypeId::ANIM_CYCLE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetType(), AnimTypeId::ANIM_CYCLE);
    const unsigned int usage = MemoryPoolManager::GetMemoryPoolUsage();
    EXPECT_EQ(usage, sizeof(JVGL4Anim::FnCycle));
    MemoryPoolManager::DeleteFnAnim(first);
    FnAnim *other = MemoryPoolManager::NewFnAnim(AnimTypeId::ANIM_GRAFT);
    EXPECT_NE(static_cast<void *>(other), static_cast<void *>(first));
    EXPECT_EQ(MemoryPoolManager::NewFnAnim(AnimTypeId::ANIM_CYCLE), first);
    EXPECT_EQ(MemoryPoolManager::GetMemoryPoolUsage(), usage + sizeof(JVGL4Anim::FnGraft));
}

// A request falls into class size / 16 and takes (size / 16 + 1) * 16 bytes plus 4 more: 0 and 15
// cost 20 bytes, 16 already costs 36.
TEST_F(AnimPool, VariableBlocksUseSixteenByteClasses)
{
    const unsigned int start = MemoryPoolManager::GetMemoryPoolUsage();
    void *zero = MemoryPoolManager::NewBlock(0);
    EXPECT_EQ(MemoryPoolManager::GetMemoryPoolUsage(), start + 16 + 4);
    void *fifteen = MemoryPoolManager::NewBlock(15);
    EXPECT_EQ(MemoryPoolManager::GetMemoryPoolUsage(), start + 2 * (16 + 4));
    void *sixteen = MemoryPoolManager::NewBlock(16);
    EXPECT_EQ(MemoryPoolManager::GetMemoryPoolUsage(), start + 2 * (16 + 4) + 32 + 4);
    ASSERT_TRUE(zero && fifteen && sixteen);

    MemoryPoolManager::DeleteBlock(zero);
    EXPECT_EQ(MemoryPoolManager::NewBlock(15), zero) << "0 and 15 share class 0";
    MemoryPoolManager::DeleteBlock(sixteen);
    // Class 1 serves sizes 16 to 31. The requests for 15 and 32 sit just outside on either side
    // and must leave the deleted block alone, so that 31 can still find it.
    EXPECT_NE(MemoryPoolManager::NewBlock(15), sixteen);
    EXPECT_NE(MemoryPoolManager::NewBlock(32), sixteen);
    EXPECT_EQ(MemoryPoolManager::NewBlock(31), sixteen);

    // Resetting takes back every block at once, including those never deleted. Pointers handed out
    // earlier must not be used afterwards, since the same addresses are given out again.
    MemoryPoolManager::ResetPool();
    EXPECT_EQ(MemoryPoolManager::GetMemoryPoolUsage(), 0u);
    EXPECT_EQ(MemoryPoolManager::NewBlock(0), zero) << "reset carves from the start again";
}

TEST_F(AnimPool, RefusesWhatCannotBeServed)
{
    // 4095 / 16 = 255 is the highest class served; 4096 would need class 256.
    EXPECT_EQ(MemoryPoolManager::NewBlock(4096), nullptr);
    EXPECT_NE(MemoryPoolManager::NewBlock(4095), nullptr);
    for (int type : {int(AnimTypeId::ANIM_STATELESSQ), int(AnimTypeId::ANIM_STATELESSF3),
                     int(AnimTypeId::ANIM_POSEANIM), int(AnimTypeId::ANIM_INVALID), int(AnimTypeId::ANIM_MAX)})
        EXPECT_EQ(MemoryPoolManager::NewFnAnim(static_cast<AnimTypeId::Type>(type)), nullptr) << type;

    // Exhaustion: blocks until the pool is full, then null; the usage never passes the pool.
    const unsigned int total = MemoryPoolManager::GetMemoryPoolUsage() + MemoryPoolManager::GetFreePoolSize();
    EXPECT_EQ(total, JVGL4Anim::HostPoolSize(JVGL4Anim::kAnimPoolSize));
    int blocks = 0;
    while (MemoryPoolManager::NewFnAnim(AnimTypeId::ANIM_POSEBLENDER) != nullptr)
        ++blocks;
    EXPECT_GT(blocks, 0);
    // The pool may refuse an evaluator while some bytes remain, but fewer than one evaluator plus
    // 8.
    EXPECT_LT(MemoryPoolManager::GetFreePoolSize(), sizeof(JVGL4Anim::FnPoseBlender) + 8);
    // The smallest blocks then use up the rest. Each takes 16 + 4 bytes, so the loop can only end
    // with fewer than 20 left.
    while (MemoryPoolManager::NewBlock(0) != nullptr)
        ;
    EXPECT_LT(MemoryPoolManager::GetFreePoolSize(), 20u);
    EXPECT_LE(MemoryPoolManager::GetMemoryPoolUsage(), total);
}

TEST_F(AnimPool, BankGivesCompoundsAndInImageCodecs)
{
    std::vector<uint32_t> records;
    // The helper also reports where each record starts, as byte offsets into the image, which the
    // pointer checks below rely on.
    ElfImage image(animtest::BankImage({{"idle", 15}, {"pose", 0}, {"run", 22}}, "Bank", &records));
    DynamicLoader *loader = DynamicLoader::Load(image.Data(), image.Size(), nullptr);
    ASSERT_NE(loader, nullptr);
    int index = 0;
    void *address = nullptr;
    ASSERT_TRUE(loader->GetNextAddr(JVGL4::AnimBankType, index, address));
    const AnimBank *bank = static_cast<const AnimBank *>(address);
    ASSERT_EQ(bank->NumAnims(), 3);

    EXPECT_EQ(bank->GetAnimIndex("idle"), 0);
    EXPECT_EQ(bank->GetAnimIndex("run"), 2);
    // The misses fall before the first name, between two names ("jump" after "idle") and after the
    // last, so the search is tried at both ends and in the middle.
    for (const char *absent : {"aaa", "jump", "zzz", ""})
        EXPECT_EQ(bank->GetAnimIndex(absent), -1) << absent;

    // Type 15: a fresh compound each call, bound to its record.
    FnAnim *a = bank->NewFnAnim(0);
    FnAnim *b = bank->NewFnAnim(0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetType(), AnimTypeId::ANIM_COMPOUND);
    auto *compound = static_cast<JVGL4Anim::FnCompoundChannel *>(a);
    EXPECT_EQ(compound->GetAnimMemoryMap(), reinterpret_cast<AnimMemoryMap *>(image.Data() + records[0]));
    EXPECT_EQ(compound->GetTargetCheckSum(), 0xC5C5);
    EXPECT_FALSE(compound->UsesFPS());
    EXPECT_EQ(compound->SubAnims(), nullptr);

    EXPECT_EQ(bank->NewFnAnim(1), nullptr) << "type 0 is no top-level animation";
    // With three records the valid indices are 0 to 2; one past the end and a negative index both
    // give null.
    EXPECT_EQ(bank->NewFnAnim(3), nullptr);
    EXPECT_EQ(bank->NewFnAnim(-1), nullptr);

    // Type 22 lives beside its record; the image's bytes before the record stay as loaded.
    FnAnim *codec = bank->NewFnAnim(2);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->GetType(), AnimTypeId::ANIM_STATELESSQ);
    EXPECT_EQ(MemoryPoolManager::NewFnAnim(reinterpret_cast<AnimMemoryMap *>(image.Data() + records[2])), codec);
    for (int i = 1; i <= 24; ++i)
        EXPECT_EQ(image.Data()[records[2] - i], 0) << i;
    const unsigned int usage = MemoryPoolManager::GetMemoryPoolUsage();
    // An in-image codec does not come from the pool, so deleting it leaves the usage alone and the
    // next request for its record returns the same address.
    MemoryPoolManager::DeleteFnAnim(codec);
    EXPECT_EQ(MemoryPoolManager::GetMemoryPoolUsage(), usage);
    EXPECT_EQ(bank->NewFnAnim(2), codec);
    MemoryPoolManager::DeleteFnAnim(a);
    EXPECT_EQ(MemoryPoolManager::NewFnAnim(AnimTypeId::ANIM_COMPOUND), a);
    // Deleting the loader also ends the lookup of its in-image codecs. The image buffer itself is
    // still alive, so the record address passed below stays valid as a key.
    delete loader;
    EXPECT_EQ(MemoryPoolManager::FindInImageFnAnim(reinterpret_cast<AnimMemoryMap *>(image.Data() + records[2])),
              nullptr);
}

TEST_F(AnimPool, BankOutsideItsImageIsRefused)
{
    // The intact image is loaded first because only the loader tells where the bank lies. That
    // address points into the probe's buffer, so subtracting the buffer's start gives an offset
    // that also holds for the changed copy.
    std::vector<uint8_t> bytes = animtest::BankImage({{"idle", 15}, {"run", 22}});
    // The bank's count word: make it claim far more records than the image holds.
    ElfImage probe(bytes);
    DynamicLoader *loader = DynamicLoader::Load(probe.Data(), probe.Size(), nullptr);
    ASSERT_NE(loader, nullptr);
    int index = 0;
    void *address = nullptr;
    ASSERT_TRUE(loader->GetNextAddr(JVGL4::AnimBankType, index, address));
    const size_t countAt = static_cast<unsigned char *>(address) - probe.Data() + 4;
    delete loader;

    bytes[countAt] = 0x10;
    ElfImage image(bytes);
    DynamicLoader::LoadError error;
    EXPECT_EQ(DynamicLoader::Load(image.Data(), image.Size(), nullptr, &error), nullptr);
    EXPECT_STREQ(error.what, "object does not fit the image");
    // The error names the start of the bank, four bytes before the count word that was changed.
    EXPECT_EQ(error.offset, countAt - 4);
}

TEST(AttributeBlock, FindsIdsByBisection)
{
    std::vector<uint8_t> bytes;
    animtest::PutBE(bytes, uint32_t(3));
    // Ids must ascend for the bisection to work. Each one sits in the upper half of a big-endian
    // word, and 300 needs both bytes of that half. With the count in front, the block is 4 + 3 * 8
    // = 28 bytes.
    for (uint32_t id : {1u, 128u, 300u})
    {
        animtest::PutBE(bytes, (id << 16) | 4u);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(0);
    }
    // Copying into an array of words gives the block the alignment of uint32_t, which a byte
    // vector's type does not ask for.
    std::unique_ptr<uint32_t[]> words(new uint32_t[bytes.size() / 4]);
    memcpy(words.get(), bytes.data(), bytes.size());
    auto *block = reinterpret_cast<const JVGL4Anim::AttributeBlock *>(words.get());
    for (unsigned short id : {1, 128, 300})
    {
        const JVGL4Anim::Attribute *found = block->FindAttribute(id);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(found->mId.mId.Get(), id);
    }
    // One id below the first, two in the gaps, and the largest 16-bit value above the last.
    for (unsigned short id : {0, 2, 200, 65535})
        EXPECT_EQ(block->FindAttribute(id), nullptr) << id;
    // Starts as a non-null marker: a miss must leave it untouched, while a hit overwrites it, here
    // with null.
    void *data = &bytes;
    EXPECT_FALSE(block->GetAttribute(2, data));
    EXPECT_EQ(data, &bytes);
    EXPECT_TRUE(block->GetAttribute(128, data));
    EXPECT_EQ(data, nullptr);
    EXPECT_STREQ(JVGL4Anim::AttributeDictionary::sReserved[1].mName, "FPS");
    EXPECT_EQ(JVGL4Anim::AttributeDictionary::sReserved[1].mId.mId.Get(), 1);
}
} // namespace
