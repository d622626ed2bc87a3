/*
 * Feeds animation and skeleton chunks built in memory through the chunk loaders, then finds their
 * contents by name hash. A loaded bank or skeleton points into its chunk's bytes, so the fixture
 * owns the buffers and keeps them until the entries made from them are unloaded. Lookups walk
 * global lists in load order, which the tests share, so TearDown unloads what a test left behind
 * and checks that the lists are empty and the slot pools gone.
 */
#include "anim/anim_bank.h"

#include "anim/anim_chunk_loaders.h"
#include "anim/anim_ctrl.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_anim_fixture.h"
#include "anim/jvgl4_dynamic_loader.h"
#include "base/chunk.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "support/anim_chunk_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::ChunkBuffer;

namespace
{
// Keeps each chunk with a flag that says whether it still has to be unloaded. A test that unloads
// a chunk itself must clear the flag, or TearDown unloads it a second time.
class AnimBanks : public animtest::AnimLibrary
{
  protected:
    // This runs even after a failed ASSERT has ended the test early, so its chunks do not stay in
    // the global lists for the next one. The base class is torn down last, after the banks have
    // gone.
    void TearDown() override
    {
        for (auto &c : chunks)
            if (c.second)
                Unload(c.first.get());
        EXPECT_TRUE(g_loadedAnimBankList.IsEmpty());
        EXPECT_TRUE(g_loadedSkeletonList.IsEmpty());
        EXPECT_EQ(AnimBankSlotPool(), nullptr);
        EXPECT_EQ(AnimSkeletonSlotPool(), nullptr);
        animtest::AnimLibrary::TearDown();
    }
    // Offers the chunk to both loaders. Each answers 1 for its own chunk id and 0 for another, so
    // the two results joined give 1 when one of them took it; the bitwise operator makes sure both
    // are called.
    bChunk *Load(const std::vector<uint8_t> &bytes, size_t lead = 0)
    {
        chunks.emplace_back(std::make_unique<ChunkBuffer>(bytes, lead), true);
        bChunk *chunk = chunks.back().first->As<bChunk>();
        EXPECT_EQ(LoaderJVGLAnimations(chunk) | LoaderJVGLSkeletons(chunk), 1);
        return chunk;
    }
    static void Unload(ChunkBuffer *buffer)
    {
        bChunk *chunk = buffer->As<bChunk>();
        EXPECT_EQ(UnloaderJVGLAnimations(chunk) | UnloaderJVGLSkeletons(chunk), 1);
    }
    // The buffers are held by pointer so that they stay in place when the vector grows; the loaded
    // entries keep addresses inside them.
    std::vector<std::pair<std::unique_ptr<ChunkBuffer>, bool>> chunks;
};

std::vector<uint8_t> BankChunk(const std::vector<animtest::BankEntry> &entries, size_t pad = 8)
{
    return testsupport::ImageChunk(BCHUNK_JVGL_ANIMATIONS, animtest::BankImage(entries), pad);
}

TEST_F(AnimBanks, ImageStartsAtTheFirstSixteenByteBoundary)
{
    // The chunk lies at a boundary, so its data starts 8 bytes before the next one.
    bChunk *chunk = Load(BankChunk({{"idle", 15}, {"run", 22}}));
    ASSERT_FALSE(g_loadedAnimBankList.IsEmpty());
    CKRZAnimBank *bank = static_cast<CKRZAnimBank *>(g_loadedAnimBankList.GetHead());
    EXPECT_EQ(bank->Chunk, chunk);
    ASSERT_NE(bank->m_pDynLoader, nullptr);
    // With the chunk at offset 0, its 8-byte header puts the data at 8 and the image at 16. Those
    // 8 bytes of padding are also missing from the loader's size.
    EXPECT_EQ(bank->m_pDynLoader->ImageBegin(), reinterpret_cast<unsigned char *>(chunk->GetData()) + 8);
    EXPECT_EQ(bank->m_DynLoaderSize, chunk->GetSize() - 8);
    EXPECT_EQ(bank->m_internalDynLoader, 1);
    ASSERT_NE(bank->m_pAnimBank, nullptr);
    EXPECT_EQ(bank->m_pFnAnimBanks->GetNumAnims(), 2);
    EXPECT_STREQ(bank->m_pFnAnimBanks->GetAnimName(1), "run");
    EXPECT_EQ(bank->m_pFnAnimBanks->GetAnimIndex("run"), 1);
    EXPECT_EQ(bank->m_pFnAnimBanks->GetAnim("walk"), nullptr);
    EXPECT_EQ(bank->m_pFnAnimBanks->GetAnim("idle"), bank->m_pFnAnimBanks->GetAnim(0));
    // Index 2 is one past the last of the two animations and gives null, as an unknown name does.
    EXPECT_EQ(bank->m_pFnAnimBanks->GetAnim(2), nullptr);
    EXPECT_EQ(AnimBankSlotPool()->CountTotalSlots(), 81);
}

TEST_F(AnimBanks, EightDataBytesOrFewerMakeNoBank)
{
    // For a chunk on a boundary the first 8 data bytes are padding, so none of these sizes leaves
    // a byte for an image. The loader still answers 1 because the id is its own.
    for (size_t bytes : {0u, 5u, 8u})
    {
        // Stored with the flag set, so TearDown also checks that the unloader answers 1 for a
        // chunk that never made a bank.
        chunks.emplace_back(std::make_unique<ChunkBuffer>(
                                testsupport::DataChunk(BCHUNK_JVGL_ANIMATIONS, std::vector<uint8_t>(bytes, 0)), 0),
                            true);
        EXPECT_EQ(LoaderJVGLAnimations(chunks.back().first->As<bChunk>()), 1) << bytes;
        EXPECT_TRUE(g_loadedAnimBankList.IsEmpty()) << bytes;
        EXPECT_EQ(AnimBankSlotPool(), nullptr);
    }
}

TEST_F(AnimBanks, OtherIdsAreNotHandled)
{
    // Kept out of the fixture's list, whose unloading expects an answer of 1; this id gets 0.
    ChunkBuffer buffer(testsupport::DataChunk(0x00E34011, std::vector<uint8_t>(32, 0)), 0);
    bChunk *chunk = buffer.As<bChunk>();
    EXPECT_EQ(LoaderJVGLAnimations(chunk), 0);
    EXPECT_EQ(UnloaderJVGLAnimations(chunk), 0);
    EXPECT_EQ(LoaderJVGLSkeletons(chunk), 0);
    EXPECT_EQ(UnloaderJVGLSkeletons(chunk), 0);
}

TEST_F(AnimBanks, DuplicateNameResolvesToTheEarlierBank)
{
    // "run" has index 1 in both banks, so only the returned bank shows which one was found.
    Load(BankChunk({{"idle", 15}, {"run", 22}}));
    Load(BankChunk({{"jump", 15}, {"run", 22}}));
    CAnimBank *first = g_loadedAnimBankList.GetHead();
    CAnimBank *bank = nullptr;
    int index = -1;
    ASSERT_TRUE(GetAnimFromBankByNamehash(bStringHash("run"), bank, index));
    EXPECT_EQ(bank, first);
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(GetAnimFromBankByNamehash(bStringHash("jump"), bank, index));
    EXPECT_EQ(bank, first->GetNext());
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(GetAnimFromBankByNamehash(bStringHash("walk"), bank, index));
}

TEST_F(AnimBanks, UnloadingReleasesOnlyThatChunksBankAndThePoolGoesWithTheLast)
{
    Load(BankChunk({{"idle", 15}}));
    Load(BankChunk({{"run", 22}}));
    Unload(chunks[0].first.get());
    chunks[0].second = false;
    ASSERT_FALSE(g_loadedAnimBankList.IsEmpty());
    EXPECT_EQ(static_cast<CKRZAnimBank *>(g_loadedAnimBankList.GetHead())->Chunk, chunks[1].first->As<bChunk>());
    CAnimBank *bank = nullptr;
    int index = 0;
    EXPECT_FALSE(GetAnimFromBankByNamehash(bStringHash("idle"), bank, index));
    EXPECT_TRUE(GetAnimFromBankByNamehash(bStringHash("run"), bank, index));
    // The pool stays while one bank is left. That it goes with the last one is checked in
    // TearDown.
    EXPECT_EQ(AnimBankSlotPool()->CountAllocatedSlots(), 1);
    // An unknown chunk is still handled.
    ChunkBuffer other(BankChunk({{"x", 15}}), 0);
    EXPECT_EQ(UnloaderJVGLAnimations(other.As<bChunk>()), 1);
}

TEST_F(AnimBanks, RefusedImageGivesABankThatLookupsSkip)
{
    std::vector<uint8_t> image = animtest::BankImage({{"idle", 15}});
    testsupport::PutLE(image, 32, 0x7FFFFFF0); // section headers past the image
    Load(testsupport::ImageChunk(BCHUNK_JVGL_ANIMATIONS, image));
    ASSERT_FALSE(g_loadedAnimBankList.IsEmpty());
    // The bank is listed although its image was refused, so a lookup has to step over a null
    // m_pAnimBank.
    EXPECT_EQ(g_loadedAnimBankList.GetHead()->m_pAnimBank, nullptr);
    CAnimBank *bank = nullptr;
    int index = 0;
    EXPECT_FALSE(GetAnimFromBankByNamehash(bStringHash("idle"), bank, index));
}

TEST_F(AnimBanks, SkeletonsByNameInLoadOrder)
{
    bChunk *root = Load(testsupport::ImageChunk(BCHUNK_JVGL_SKELETONS, testsupport::SkeletonImage("ROOT")));
    Load(testsupport::ImageChunk(BCHUNK_JVGL_SKELETONS, testsupport::SkeletonImage("ROOT")));
    Load(testsupport::ImageChunk(BCHUNK_JVGL_SKELETONS, testsupport::SkeletonImage("Cop")));
    // Two skeletons share this name, and the chunk checked below shows that the one loaded first
    // is found.
    CAnimSkeleton *first = GetSkeletonFromList(skel_ROOT_hash);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mAssocChunk, root);
    EXPECT_STREQ(first->m_pName, "ROOT");
    EXPECT_EQ(first->m_NameHash, bStringHash("ROOT"));
    EXPECT_EQ(first->m_loaded, 1);
    EXPECT_TRUE(first->m_pDynLoader->Contains(first->m_pSkeleton, 16));
    EXPECT_EQ(first->m_pDynLoader->ImageBegin(), reinterpret_cast<unsigned char *>(root->GetData()) + 8);
    ASSERT_NE(GetSkeletonFromList(bStringHash("Cop")), nullptr);
    EXPECT_EQ(GetSkeletonFromList(bStringHash("Dog")), nullptr);
    EXPECT_EQ(AnimSkeletonSlotPool()->CountTotalSlots(), 8);
}

// A "ROOT" skeleton image whose record claims `claimed` bones and holds `written` of them (40
// bones run past the image of two), `lead` bytes into its section.
std::vector<uint8_t> SkeletonRecordImage(int32_t claimed, int written, uint32_t lead = 0)
{
    // The record is a header of four big-endian words, the third being the bone count, followed by
    // 112 bytes for each bone. A bone's parent index lies 12 bytes in: bone 0 gets -1 and each
    // later bone the one before it, which makes a single chain.
    testsupport::Elf32Writer w;
    const int data = w.Section(".data");
    w.Zeros(data, lead);
    const uint32_t at = w.BE32(data, 0x12340000u);
    w.BE32(data, 0);
    w.BE32(data, static_cast<uint32_t>(claimed));
    w.BE32(data, 0);
    for (int bone = 0; bone < written; ++bone)
    {
        w.Zeros(data, 12);
        w.BE32(data, static_cast<uint32_t>(bone - 1));
        w.Zeros(data, 112 - 16);
    }
    w.Symbol(testsupport::Elf32Writer::Typed("Skeleton", "ROOT"), data, at);
    return w.Build();
}

TEST_F(AnimBanks, ASkeletonRecordMustHoldItsBones)
{
    // A record for 40 bones needs 16 + 40 x 112 = 4496 bytes, but two bones fill only 240. The
    // pair 257 and 256 holds all the bones it claims, so it shows the upper limit on the count
    // itself. In the last case the record starts 2 bytes into its section, off a four-byte
    // boundary, and is refused though complete.
    const struct
    {
        int32_t claimed;
        int written;
        uint32_t lead;
        bool loads;
    } cases[] = {{2, 2, 0, true},      {40, 2, 0, false},   {-1, 1, 0, false},
                 {257, 257, 0, false}, {256, 256, 0, true}, {2, 2, 2, false}};
    for (const auto &c : cases)
    {
        Load(testsupport::ImageChunk(BCHUNK_JVGL_SKELETONS, SkeletonRecordImage(c.claimed, c.written, c.lead)));
        CAnimSkeleton *skeleton = GetSkeletonFromList(skel_ROOT_hash);
        // The name comes from the image's symbol and not from the record, so a refused record can
        // still be found by it.
        ASSERT_NE(skeleton, nullptr) << c.claimed << " listed by its name";
        EXPECT_EQ(skeleton->m_pSkeleton != nullptr, c.loads) << c.claimed << " of " << c.written << " at " << c.lead;
        EXPECT_EQ(skeleton->m_loaded, c.loads ? 1 : 0) << c.claimed;
        // A part must refuse a skeleton whose record was refused, and is purged before the chunk
        // goes.
        CAnimPart part;
        EXPECT_EQ(part.Init(skeleton), c.loads) << c.claimed;
        part.Purge();
        // Each round has to unload its chunk: all cases use the same name and the lookup returns
        // the earliest, so the next round would otherwise test this skeleton again.
        Unload(chunks.back().first.get());
        chunks.back().second = false;
    }
}

TEST_F(AnimBanks, ImageWithoutASkeletonIsListedAndSkipped)
{
    Load(testsupport::ImageChunk(BCHUNK_JVGL_SKELETONS, animtest::BankImage({{"idle", 15}})));
    ASSERT_FALSE(g_loadedSkeletonList.IsEmpty());
    // The chunk has a skeleton id but its image holds only animations. It is still given a list
    // entry, with a null m_pSkeleton that lookups must pass over.
    EXPECT_EQ(g_loadedSkeletonList.GetHead()->m_pSkeleton, nullptr);
    EXPECT_EQ(g_loadedSkeletonList.GetHead()->m_loaded, 0);
    EXPECT_EQ(GetSkeletonFromList(bStringHash("")), nullptr);
}
} // namespace

namespace
{
TEST_F(AnimBanks, ControllerTakesAnAnimationByNameAndGivesItBack)
{
    Load(BankChunk({{"idle", 15}, {"run", 22}}));
    CAnimCtrl c;
    ASSERT_TRUE(c.CreateFnAnimFromNamehash(bStringHash("idle"), 1));
    EXPECT_NE(c.m_pFnAnim[1], nullptr);
    EXPECT_EQ(c.m_isAllocated, 1);
    // The bank has two animations, so index 5 fails and leaves slot 0 empty, while the animation
    // already in slot 1 is untouched.
    EXPECT_FALSE(c.CreateFnAnimFromBank(g_loadedAnimBankList.GetHead(), 5, 0));
    EXPECT_EQ(c.m_pFnAnim[0], nullptr);
    // Evaluators go back before the bank's chunk unloads.
    c.Purge();
    EXPECT_EQ(c.m_pFnAnim[1], nullptr);
    EXPECT_EQ(c.m_isAllocated, 0);
}
} // namespace
