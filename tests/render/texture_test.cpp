/*
 * Checks the life of a texture: a pack chunk attaches its records to TexturePackList, a VRAM
 * chunk, memory block or streamed entry gives them image data, look-up finds them by name hash,
 * and unloading takes it all back. The support writers build the chunks in memory, and
 * LoadedChunks passes most of them through the loaders. The lists, the loaded-count table, the
 * look-up cache and the default texture are globals, so a test must unload what it loads, and the
 * fixture checks that nothing stays behind. Animation tests set the global clocks by hand, and the
 * last tests cover the scroll and table-scan helpers alone.
 */
#include "render/render_loaders.h"
#include "render/texture.h"

#include "base/chunk.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "data/resource_file.h"
#include "host/gx_texture.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "render/engine_plat.h"
#include "render/texture_plat.h"
#include "render/texture_scan.h"
#include "support/chunk_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
using namespace testsupport;

// Texture start-up and the animation frame pool; every pack a test loads it unloads again.
class Textures : public testing::Test
{
  protected:
    void SetUp() override
    {
        eInitTextures();
        stringPool.Open();
        // A pool is made only if none exists, and ownAnimPool remembers that, so TearDown deletes
        // just the one made here.
        if (!eAnimTextureSlotPool)
        {
            eAnimTextureSlotPool = bNewSlotPool(8, 256, "eAnimTextureSlotPool", 0);
            ownAnimPool = true;
        }
        HostGXResetTextureState();
    }
    void TearDown() override
    {
        // A test's local chunks are unloaded when its body returns, before this runs, so whatever
        // is still on these lists was not taken back by an unload.
        EXPECT_TRUE(TexturePackList.IsEmpty()) << "a pack was left loaded";
        EXPECT_TRUE(TextureAnimPackList.IsEmpty());
        EXPECT_EQ(TextureVRAMDataHeaderList, nullptr);
        EXPECT_EQ(DefaultTextureInfo, nullptr);
        EXPECT_EQ(TextureLoadedTable.NumLoaded, 0);
        EXPECT_EQ(PrevLoadedTexturePack, nullptr);
        if (ownAnimPool)
        {
            bDeleteSlotPool(eAnimTextureSlotPool);
            eAnimTextureSlotPool = nullptr;
        }
        stringPool.Close();
        HostGXResetTextureState();
    }

    static TexturePackDesc Pack(const std::string &name, std::vector<TextureDesc> textures)
    {
        TexturePackDesc pack;
        pack.name = name;
        pack.filename = "TRACKS\\" + name + ".BIN";
        pack.textures = std::move(textures);
        return pack;
    }
    static unsigned int Hash(const char *name) { return bStringHash(name); }

    bool ownAnimPool = false;
    testsupport::SharedStringPoolHold stringPool;
};

// The data chunk of the VRAM chunk inside a loaded pack list: its first 128-aligned byte.
unsigned char *VRAMDataStart(bChunk *packList)
{
    for (bChunk *c = packList->GetFirstChunk(); c < packList->GetLastChunk(); c = c->GetNext())
    {
        if (c->GetID() != BCHUNK_TEXTURE_VRAM_DATA)
            continue;
        // The image block is the third chunk inside the VRAM container. Its aligned start depends
        // on where the chunk lies in memory, so it must be worked out from the loaded copy.
        bChunk *data = c->GetFirstChunk()->GetNext()->GetNext();
        return reinterpret_cast<unsigned char *>(data->GetAlignedData(128));
    }
    return nullptr;
}

TEST_F(Textures, PackAttachesItsTexturesAndItsVRAMChunkAssignsDataAt128AlignedStart)
{
    TexturePackDesc desc = Pack("CITY", {SolidTexture("ROAD", 8, 255, 0, 0), SolidTexture("WALL", 16, 0, 255, 0)});
    // The expected offsets come from the writer's side and not from the loaded records, so a
    // placement that the loader reads wrongly cannot agree with itself.
    std::vector<PlacedTexture> placed = PlaceTextures(desc);
    LoadedChunks chunks(TexturePackChunk(desc));

    ASSERT_FALSE(TexturePackList.IsEmpty());
    TexturePack *pack = TexturePackList.GetHead();
    EXPECT_STREQ(pack->Name, "CITY");
    EXPECT_EQ(pack->NameHash, Hash("CITY"));
    EXPECT_EQ(pack->NumTextures, 2);
    EXPECT_EQ(pack->TextureDataSize, static_cast<int>(TexturePackData(desc).size()));
    unsigned char *start = VRAMDataStart(chunks.First());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % 128, 0u);
    for (const PlacedTexture &p : placed)
    {
        TextureInfo *t = pack->GetTexture(p.hash);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->pTexturePack.Get(), pack);
        EXPECT_EQ(t->pImageParent.Get(), t);
        EXPECT_EQ(t->ImageData.Get(), start + p.imagePlacement);
        EXPECT_EQ(GetTextureInfo(p.hash, 0, 0), t);
        EXPECT_EQ(t->UsedFlag, 1);
    }
    EXPECT_EQ(TextureLoadedTable.NumLoaded, 2);
    chunks.Unload();
    EXPECT_EQ(GetTextureInfo(Hash("ROAD"), 0, 0), nullptr);
}

TEST_F(Textures, VRAMChunkLoadedFirstWaitsForItsPackAndLeavesTheListWhenUnclaimed)
{
    TexturePackDesc desc = Pack("SOLO", {SolidTexture("SIGN", 8, 1, 2, 3)});
    // The pack is written without VRAM data, so its image can only come from the separate chunk.
    // That chunk finds no pack yet and has to wait on TextureVRAMDataHeaderList until the pack
    // claims it.
    desc.vramData = false;
    {
        LoadedChunks vram(TextureVRAMDataChunk(desc));
        ASSERT_NE(TextureVRAMDataHeaderList, nullptr);
        LoadedChunks pack(TexturePackChunk(desc));
        EXPECT_EQ(TextureVRAMDataHeaderList, nullptr) << "claimed";
        EXPECT_NE(GetTextureInfo(Hash("SIGN"), 0, 0), nullptr);
        pack.Unload();
    }
    {
        // Never claimed: unloading it takes the header off the waiting list.
        LoadedChunks vram(TextureVRAMDataChunk(desc));
        EXPECT_NE(TextureVRAMDataHeaderList, nullptr);
    }
}

TEST_F(Textures, PackWithoutHeaderOrWithMismatchedTablesMakesNoPack)
{
    TexturePackDesc noHeader = Pack("A", {SolidTexture("X1", 8, 0, 0, 0)});
    noHeader.header = false;
    noHeader.vramData = false;
    TexturePackDesc mismatch = Pack("B", {SolidTexture("X2", 8, 0, 0, 0)});
    // One platform record more than there are textures, so the two tables no longer match in
    // length.
    mismatch.extraPlatRecords = 1;
    mismatch.vramData = false;
    for (const TexturePackDesc *desc : {&noHeader, &mismatch})
    {
        // Refused as damage, so a streamed section holding it is not activated round the hole.
        const unsigned int refused = RefusedChunkCount();
        LoadedChunks chunks(TexturePackChunk(*desc));
        EXPECT_TRUE(TexturePackList.IsEmpty()) << desc->name;
        EXPECT_EQ(TextureLoadedTable.NumLoaded, 0);
        EXPECT_EQ(RefusedChunkCount(), refused + 1) << desc->name;
    }
    const unsigned int refused = RefusedChunkCount();
    LoadedChunks good(TexturePackChunk(Pack("C", {SolidTexture("X3", 8, 0, 0, 0)})));
    EXPECT_FALSE(TexturePackList.IsEmpty());
    EXPECT_EQ(RefusedChunkCount(), refused);
}

// An image or palette gets its pointer only if its whole range, from placement to placement plus
// size, lies in the block. A texture that fails this stays in the pack's table without data,
// look-up passes over it, and the rest of the pack still loads.
TEST_F(Textures, OnlyImagesAndPalettesWhollyInsideTheBlockAreAssigned)
{
    TextureDesc fits = SolidTexture("FITS", 8, 9, 9, 9);
    TextureDesc longer = SolidTexture("LONGER", 8, 9, 9, 9);
    longer.imageSize = 4096; // starts inside the block, ends past it
    TextureDesc outside = SolidTexture("OUTSIDE", 8, 9, 9, 9);
    outside.imagePlacement = 1 << 20;
    TextureDesc shortPalette = PaletteTexture("PAL", GX_TF_C4, std::vector<uint16_t>(16, 0x8000));
    TexturePackDesc desc = Pack("EDGE", {fits, longer, outside, shortPalette});
    LoadedChunks chunks(TexturePackChunk(desc));
    ASSERT_FALSE(TexturePackList.IsEmpty());
    TexturePack *pack = TexturePackList.GetHead();

    EXPECT_NE(pack->GetTexture(Hash("FITS"))->ImageData.Get(), nullptr);
    EXPECT_EQ(pack->GetTexture(Hash("LONGER"))->ImageData.Get(), nullptr);
    EXPECT_EQ(pack->GetTexture(Hash("OUTSIDE"))->ImageData.Get(), nullptr);
    TextureInfo *pal = pack->GetTexture(Hash("PAL"));
    EXPECT_NE(pal->PaletteData.Get(), nullptr);
    EXPECT_EQ(GetTextureInfo(Hash("LONGER"), 0, 0), nullptr) << "not loaded";

    // A block that ends one byte before the palette's end takes the image but not the palette.
    pack->UnAssignTextureData(0, pack->TextureDataSize);
    unsigned char *base = pack->GetTexture(Hash("FITS"))->ImageData;
    EXPECT_EQ(base, nullptr);
    std::vector<unsigned char> block(TexturePackData(desc));
    pack->AssignTextureData(reinterpret_cast<char *>(block.data()), 0, pal->PalettePlacement + pal->PaletteSize - 1);
    EXPECT_NE(pal->ImageData.Get(), nullptr);
    EXPECT_EQ(pal->PaletteData.Get(), nullptr);
    EXPECT_EQ(GetTextureInfo(Hash("PAL"), 0, 0), nullptr) << "a palette texture without its palette is not loaded";
    // The assigned pointers lead into block, which is destroyed before the pack is unloaded, so
    // they must be cleared first.
    pack->UnAssignTextureData(0, static_cast<int>(block.size()));
}

// Names whose hashes share the low byte (the cache slot) but differ.
std::pair<std::string, std::string> SameSlotNames()
{
    // The loop needs no end condition: there are only 256 low bytes, so among T0 to T256 two names
    // must share one, and the inner window is wide enough to pair them.
    for (int i = 0;; ++i)
    {
        std::string a = "T" + std::to_string(i);
        for (int j = i + 1; j < i + 600; ++j)
        {
            std::string b = "T" + std::to_string(j);
            if ((bStringHash(a.c_str()) & 0xFF) == (bStringHash(b.c_str()) & 0xFF))
                return {a, b};
        }
    }
}

// The cache has one entry per low byte of the hash, with the full hash beside it in
// TextureInfoCacheSafety to tell names in the same slot apart. Two such names in two packs evict
// each other, and the order of the pack list shows whether a look-up searched the packs.
TEST_F(Textures, LookUpCachesMovesPacksToFrontAndEvictsByLowByte)
{
    auto [a, b] = SameSlotNames();
    LoadedChunks first(TexturePackChunk(Pack("FIRST", {SolidTexture(a, 8, 1, 1, 1)})));
    LoadedChunks second(TexturePackChunk(Pack("SECOND", {SolidTexture(b, 8, 2, 2, 2)})));
    TexturePack *packA = TexturePackList.GetHead();
    TexturePack *packB = packA->GetNext();
    ASSERT_STREQ(packB->Name, "SECOND");
    unsigned int hashA = Hash(a.c_str()), hashB = Hash(b.c_str());
    int slot = hashA & 0xFF;

    TextureInfo *tb = GetTextureInfo(hashB, 0, 0);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(TexturePackList.GetHead(), packB) << "the pack found moves to the front";
    EXPECT_EQ(TextureInfoCache[slot], tb);
    EXPECT_EQ(TextureInfoCacheSafety[slot], hashB);

    TextureInfo *ta = GetTextureInfo(hashA, 0, 0);
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(TexturePackList.GetHead(), packA);
    EXPECT_EQ(TextureInfoCache[slot], ta) << "the equal low byte evicts the other";

    // A hit comes from the cache: no search, so the list keeps its order.
    TexturePackList.Remove(packB);
    TexturePackList.AddHead(packB);
    EXPECT_EQ(GetTextureInfo(hashA, 0, 0), ta);
    EXPECT_EQ(TexturePackList.GetHead(), packB);
    // The slot holds the other texture by now, so this look-up misses the cache and searches the
    // packs again.
    EXPECT_EQ(GetTextureInfo(hashB, 0, 0), tb) << "both still resolve";
    second.Unload();
    first.Unload();
}

TEST_F(Textures, ZeroCounterStopsTheSearchBeforeAnyPack)
{
    LoadedChunks chunks(TexturePackChunk(Pack("P", {SolidTexture("KERB", 8, 5, 5, 5)})));
    unsigned int hash = Hash("KERB");
    // Counts are bytes indexed by the low 13 bits of the hash, so different names can share one.
    // Zero therefore proves that a texture is absent, while another value only means that it may
    // be there.
    unsigned char *count = TextureLoadedTable.GetPtr(hash);
    EXPECT_EQ(*count, 1);
    EXPECT_EQ(count, &TextureLoadedTable.Counts[hash & 0x1FFF]);
    // With the counter cleared the attached, loaded texture is not searched for.
    *count = 0;
    // This is the test's first look-up of the hash, so no answer cached by the test can stand in
    // for the search.
    EXPECT_EQ(GetTextureInfo(hash, 0, 0), nullptr);
    EXPECT_EQ(TexturePackList.GetHead()->GetLoadedTexture(hash), nullptr);
    *count = 1;
    EXPECT_NE(GetTextureInfo(hash, 0, 0), nullptr);
    chunks.Unload();
}

// The second argument of GetTextureInfo chooses what a failed look-up gives: DefaultTextureInfo
// for 1, null for 0. Attaching DEFAULTALPHA sets that global and unloading clears it, so even a
// caller that asks for the default can get null.
TEST_F(Textures, DefaultAlphaIsTheFallBackAndHashZeroGoesStraightToIt)
{
    EXPECT_EQ(GetTextureInfo(Hash("NONE"), 1, 0), nullptr) << "no default texture attached";
    LoadedChunks chunks(TexturePackChunk(Pack("FE", {SolidTexture("DEFAULTALPHA", 8, 0, 0, 0)})));
    ASSERT_EQ(Hash("DEFAULTALPHA"), kDefaultAlphaTextureHash);
    ASSERT_NE(DefaultTextureInfo, nullptr);
    EXPECT_EQ(DefaultTextureInfo->NameHash, kDefaultAlphaTextureHash);
    EXPECT_EQ(GetTextureInfo(0, 1, 0), DefaultTextureInfo);
    EXPECT_EQ(GetTextureInfo(0, 0, 0), nullptr);
    EXPECT_EQ(GetTextureInfo(Hash("NONE"), 1, 0), DefaultTextureInfo);
    EXPECT_EQ(GetTextureInfo(Hash("NONE"), 0, 0), nullptr);
    chunks.Unload();
    EXPECT_EQ(DefaultTextureInfo, nullptr);
}

TEST_F(Textures, UnassignedTextureLeavesTheCacheAndFallsBack)
{
    LoadedChunks def(TexturePackChunk(Pack("DEF", {SolidTexture("DEFAULTALPHA", 8, 0, 0, 0)})));
    LoadedChunks chunks(TexturePackChunk(Pack("P", {SolidTexture("GONE", 8, 5, 5, 5)})));
    unsigned int hash = Hash("GONE");
    // Puts the texture into the cache, so that the check after the unassign can show its slot
    // being cleared. A stale slot would go on handing out a texture without data.
    TextureInfo *t = GetTextureInfo(hash, 0, 0);
    ASSERT_NE(t, nullptr);
    TexturePack *pack = t->pTexturePack;
    pack->UnAssignTextureData(0, pack->TextureDataSize);
    EXPECT_EQ(TextureInfoCache[hash & 0xFF], nullptr);
    EXPECT_EQ(GetTextureInfo(hash, 0, 0), nullptr);
    EXPECT_EQ(GetTextureInfo(hash, 1, 0), DefaultTextureInfo);

    // Holders follow: unloading re-points to the default, loading again back to the texture.
    EXPECT_EQ(FixupTextureInfo(t, hash, pack, false), DefaultTextureInfo);
    EXPECT_EQ(FixupTextureInfoNull(t, hash, pack, false), nullptr);
    pack->AssignTextureData(reinterpret_cast<char *>(VRAMDataStart(chunks.First())), 0, pack->TextureDataSize);
    EXPECT_EQ(FixupTextureInfo(DefaultTextureInfo, hash, pack, true), t);
    EXPECT_EQ(FixupTextureInfoNull(nullptr, hash, pack, true), t);
    EXPECT_EQ(FixupTextureInfo(t, hash, pack, false), t) << "still loaded";
    chunks.Unload();
    def.Unload();
}

// Loading turns the fields from disc order into host order inside the chunk itself, so a moved
// chunk arrives already swapped. A second swap would turn the width 8 into 0x0800, which is 2048.
// The image pointer must also be worked out anew from the data's aligned start at the new address.
TEST_F(Textures, MovedPackIsSwappedOnceAndPointsIntoItsNewPlace)
{
    TexturePackDesc desc = Pack("MOVE", {SolidTexture("BRICK", 8, 7, 7, 7)});
    std::vector<uint8_t> bytes = TexturePackChunk(desc);
    LoadedChunks chunks(bytes);
    // Given false, the bytes are not run through the loaders. The target only provides room for
    // the move, and the test has to unload the moved copy itself.
    LoadedChunks target(bytes, false);
    ASSERT_TRUE(MoveChunks(target.First(), chunks.First(), chunks.Size(), "test move"));
    TextureInfo *t = GetTextureInfo(Hash("BRICK"), 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ImageData.Get(), VRAMDataStart(target.First()) + t->ImagePlacement);
    EXPECT_EQ(t->Width, 8) << "fields not swapped a second time";
    EXPECT_EQ(t->NameHash, Hash("BRICK"));
    // The moved copy is the loaded one now.
    UnloadChunks(target.First(), target.Size(), "test move");
    EXPECT_EQ(GetTextureInfo(Hash("BRICK"), 0, 0), nullptr);
    chunks.Unload(); // nothing left loaded under the old address
}

class TextureAnimations : public Textures
{
  protected:
    void SetUp() override
    {
        Textures::SetUp();
        savedState = TheGameFlowManager.GetState();
        savedWorldFrames = WorldTimeFrames;
        savedRealFrames = RealTimeFrames;
        savedElapsed = WorldTimeElapsed;
        // Starts outside the front end, where animations stand still while no world time passes.
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
    }
    void TearDown() override
    {
        TheGameFlowManager.SetState(savedState);
        WorldTimeFrames = savedWorldFrames;
        RealTimeFrames = savedRealFrames;
        WorldTimeElapsed = savedElapsed;
        Textures::TearDown();
    }
    // The frame shown follows from the clock totals and is not added up from step to step, so one
    // call can jump to any time. An elapsed time of 0 stands for a paused world.
    void Step(int worldFrames, int realFrames, float elapsed)
    {
        WorldTimeFrames = worldFrames;
        RealTimeFrames = realFrames;
        WorldTimeElapsed = elapsed;
        UpdateTextureAnimations();
    }
    GameFlowState savedState;
    int savedWorldFrames, savedRealFrames;
    float savedElapsed;
};

TEST_F(TextureAnimations, FourFramesAtTwoPerSecondShowFrameThreeAfterOnePointSixSeconds)
{
    TexturePackDesc desc = Pack("ANIM", {SolidTexture("F0", 8, 10, 0, 0), SolidTexture("F1", 8, 20, 0, 0),
                                         SolidTexture("F2", 8, 30, 0, 0), SolidTexture("F3", 8, 40, 0, 0)});
    LoadedChunks pack(TexturePackChunk(desc));
    LoadedChunks anims(TextureAnimPackChunk({{"FLASH", {"F0", "F1", "F2", "F3"}, 2, 0}}));
    ASSERT_FALSE(TextureAnimPackList.IsEmpty());
    TextureAnimPack *ap = TextureAnimPackList.GetHead();
    ASSERT_EQ(ap->NumTextureAnims, 1);
    TextureAnim &anim = ap->TextureAnimTable[0];
    EXPECT_EQ(anim.Valid, 1);
    TextureInfo *f[4];
    unsigned char *images[4];
    for (int i = 0; i < 4; ++i)
    {
        // The images are noted before the first step, because the update exchanges ImageData and
        // the records then no longer hold their own.
        f[i] = GetTextureInfo(Hash(("F" + std::to_string(i)).c_str()), 0, 0);
        images[i] = f[i]->ImageData;
    }

    Step(96, 0, 1.0f / 60); // 1.6 s of world time
    // 96 world frames at 60 a second are 1.6 s, and 1.6 times 2 is 3.2, so frame 3.
    EXPECT_EQ(anim.CurrentFrame, 3);
    // With frame 3 current, texture 0 shows image 3 and texture 1 wraps round to image 0.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(f[j]->ImageData.Get(), images[(3 + j) % 4]) << "all textures of the cycle rotate together";

    // Paused outside the front end: no world time moved, even a real-time animation stands.
    anim.TimeBase = 1;
    // 30 real frames would give frame 1, so staying on 3 shows that the animation did not run.
    Step(96, 30, 0.0f);
    EXPECT_EQ(anim.CurrentFrame, 3);
    // In the front end it runs on real time: 0.5 s at 2 fps is frame 1.
    TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
    // The clocks are those of the paused step, so the game state alone makes the difference.
    Step(96, 30, 0.0f);
    EXPECT_EQ(anim.CurrentFrame, 1);
    EXPECT_EQ(f[0]->ImageData.Get(), images[1]);
    anims.Unload();
    pack.Unload();
}

// Valid is 0 in all three cases for different reasons: a frame name that no loaded pack has, a
// count of 50 that the table cannot hold, and no frames at all. The update must then leave alone
// even the frame it could find, G0.
TEST_F(TextureAnimations, MissingFrameOrImpossibleFrameCountKeepsTheAnimationStill)
{
    LoadedChunks pack(TexturePackChunk(Pack("ANIM", {SolidTexture("G0", 8, 1, 0, 0), SolidTexture("G1", 8, 2, 0, 0)})));
    TextureAnimDesc missing{"MISSING", {"G0", "NOPE"}, 4, 0};
    TextureAnimDesc tooMany{"TOOMANY", {"G0"}, 4, 0};
    tooMany.numFramesOverride = 50;
    TextureAnimDesc none{"NONE", {}, 4, 0};
    const unsigned int refused = RefusedChunkCount();
    LoadedChunks anims(TextureAnimPackChunk({missing, tooMany, none}));
    // Only the count past the table is damage; a frame missing from the packs loaded is not.
    EXPECT_EQ(RefusedChunkCount(), refused + 1);
    TextureAnimPack *ap = TextureAnimPackList.GetHead();
    ASSERT_EQ(ap->NumTextureAnims, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ap->TextureAnimTable[i].Valid, 0) << i;
    unsigned char *g0 = GetTextureInfo(Hash("G0"), 0, 0)->ImageData;
    Step(60, 60, 1.0f);
    EXPECT_EQ(GetTextureInfo(Hash("G0"), 0, 0)->ImageData.Get(), g0);
    anims.Unload();
    pack.Unload();
}

// What a streamed section must not be activated round: an animation pack or VRAM data chunk
// without its header, an animation with more frames than the table holds. An empty animation is
// only still.
TEST_F(TextureAnimations, DamagedAnimationAndVRAMChunksCountAsRefused)
{
    LoadedChunks pack(TexturePackChunk(Pack("ANIM", {SolidTexture("G0", 8, 1, 0, 0)})));
    TextureAnimDesc tooMany{"TOOMANY", {"G0"}, 4, 0};
    tooMany.numFramesOverride = 50;
    const TextureAnimDesc none{"NONE", {}, 4, 0};
    // Writes a chunk with the given id and nothing inside, so there is no header for its loader to
    // find.
    const auto bare = [](uint32_t id) { return testsupport::ChunkWriter().Begin(id).End().Bytes(); };
    const struct
    {
        const char *name;
        std::vector<uint8_t> chunk;
        unsigned int refused;
    } rows[] = {{"animation past its table", TextureAnimPackChunk({tooMany}), 1},
                {"empty animation", TextureAnimPackChunk({none}), 0},
                {"animation pack without its header", bare(BCHUNK_TEXTURE_ANIM_PACK), 1},
                {"VRAM data without its header", bare(BCHUNK_TEXTURE_VRAM_DATA), 1}};
    for (const auto &row : rows)
    {
        const unsigned int before = RefusedChunkCount();
        // The chunk is unloaded at the end of each pass, so unloading has to cope with one that
        // was refused.
        LoadedChunks chunk(row.chunk);
        EXPECT_EQ(RefusedChunkCount() - before, row.refused) << row.name;
    }
    pack.Unload();
}

TEST_F(TextureAnimations, PackUnloadedUnderItsAnimationsStopsThem)
{
    // Held by pointer so that the pack can be dropped while the animations stay loaded.
    auto pack = std::make_unique<LoadedChunks>(TexturePackChunk(Pack("ANIM", {SolidTexture("H0", 8, 1, 0, 0),
                                                                             SolidTexture("H1", 8, 2, 0, 0)})));
    LoadedChunks anims(TextureAnimPackChunk({{"BLINK", {"H0", "H1"}, 4, 0}}));
    TextureAnimPack *ap = TextureAnimPackList.GetHead();
    EXPECT_EQ(ap->TextureAnimTable[0].Valid, 1);
    pack.reset();
    EXPECT_EQ(ap->TextureAnimTable[0].Valid, 0);
    Step(90, 90, 1.0f); // must not write through the textures that went
    anims.Unload();
}

// A streamed pack comes in two parts. The header yields the pack and a table of entries, and each
// entry then brings one texture: image first, palette right behind it, and the TextureInfo and
// platform records at the very end. Unloading must turn those records back into disc order, or
// loading the same memory again would swap them the wrong way.
TEST_F(Textures, StreamedEntryAssignsItsImageAndPaletteAndGivesThemBack)
{
    TextureDesc plain = SolidTexture("STREAMED", 8, 3, 4, 5);
    TextureDesc paletted = PaletteTexture("STREAMPAL", GX_TF_C4, std::vector<uint16_t>(16, 0xFC00));
    TexturePackDesc desc = Pack("STREAM", {plain, paletted});
    LoadedChunks header(StreamingTexturePackHeaderChunk(desc), false);
    eStreamingEntry *entries = nullptr;
    int numEntries = 0;
    TexturePackHeader *packHeader = nullptr;
    ASSERT_TRUE(
        TextureLoadingStreamingPackPhase2(header.First(), header.Size(), &entries, &numEntries, &packHeader));
    EXPECT_EQ(numEntries, 2);
    EXPECT_NE(entries, nullptr);
    ASSERT_NE(packHeader->pTexturePack.Get(), nullptr);

    for (const TextureDesc *t : {&plain, &paletted})
    {
        std::vector<uint8_t> bytes = StreamedTextureEntry(*t, 0x2000);
        // An entry is bare data and not a chunk, so it is only held here and passed to the
        // callback by hand.
        LoadedChunks entry(bytes, false);
        ASSERT_TRUE(TextureLoadedStreamingEntryCallback(entry.Data(), entry.Size(), packHeader));
        TextureInfo *info = GetTextureInfo(Hash(t->name.c_str()), 0, 0);
        ASSERT_NE(info, nullptr) << t->name;
        EXPECT_EQ(info->ImageData.Get(), entry.Data()) << "the entry begins with the image";
        if (t->palette.empty())
        {
            // A placement of 0 is a real offset, so -1 marks a texture without a palette.
            EXPECT_EQ(info->PalettePlacement, -1);
            EXPECT_EQ(info->PaletteData.Get(), nullptr);
        }
        else
        {
            EXPECT_EQ(info->PaletteData.Get(), entry.Data() + t->image.size());
        }
        TextureUnloadedStreamingEntryCallback(entry.Data(), entry.Size(), packHeader);
        EXPECT_EQ(GetTextureInfo(Hash(t->name.c_str()), 0, 0), nullptr);
        // The fields on disc are back in disc order (run-time fields keep what they were given).
        size_t records = bytes.size() - sizeof(TextureInfo) - sizeof(TextureInfoPlatInfo);
        // Only member addresses are taken from this record, to get offsets; no field is read after
        // the unload. The compared range starts at NameHash and stops just before BiasLevel.
        const TextureInfo &layout = *info;
        const char *origin = reinterpret_cast<const char *>(&layout);
        size_t from = reinterpret_cast<const char *>(&layout.NameHash) - origin;
        size_t to = reinterpret_cast<const char *>(&layout.BiasLevel) - origin;
        EXPECT_EQ(memcmp(entry.Data() + records + from, bytes.data() + records + from, to - from), 0);
    }
    // An entry too short for its records, or whose image claims more than it holds, is refused.
    std::vector<uint8_t> tooShort(100, 0);
    LoadedChunks shortEntry(tooShort, false);
    EXPECT_FALSE(TextureLoadedStreamingEntryCallback(shortEntry.Data(), shortEntry.Size(), packHeader));
    TextureDesc liar = plain;
    // The claimed size runs past the entry, so accepting it would give the texture an image that
    // reads beyond its memory.
    liar.imageSize = 4096;
    LoadedChunks liarEntry(StreamedTextureEntry(liar, 0), false);
    EXPECT_FALSE(TextureLoadedStreamingEntryCallback(liarEntry.Data(), liarEntry.Size(), packHeader));
    EXPECT_EQ(TextureLoadedTable.NumLoaded, 0);
    // Phase 2 was called directly and the header was never run through the loaders, so the test
    // has to undo it by hand before the header's memory goes.
    TextureUnloadingStreamingPack(header.First());
}

TEST_F(Textures, StreamingPackPhaseOneFindsTheHeaderContainer)
{
    // A streaming pack file: a container of one chunk, then the header container.
    ChunkWriter w;
    w.Begin(0x80000011);
    w.Begin(0x00000012).Word(1).Word(2).Word(3).End();
    w.End();
    size_t at = w.Size();
    std::vector<uint8_t> header = StreamingTexturePackHeaderChunk(Pack("S", {SolidTexture("Q", 8, 0, 0, 0)}));
    w.Bytes(header.data(), header.size());
    std::vector<uint8_t> file = w.Bytes();
    int offset = 0, length = 0;
    ASSERT_TRUE(TextureLoadingStreamingPackPhase1(file.data(), static_cast<int>(file.size()), &offset, &length));
    // The outer container's header takes 8 bytes, the inner chunk's header another 8 and its three
    // words 12, so the header container starts at 28.
    EXPECT_EQ(offset, 16 + 12);
    EXPECT_EQ(static_cast<size_t>(offset), at);
    // The length leaves out the container's own 8-byte chunk header and adds 16 bytes.
    EXPECT_EQ(static_cast<size_t>(length), header.size() - 8 + 16);
    // The file is cut four bytes into the container's chunk header, so its size word is missing
    // and the search must fail without reading on.
    EXPECT_FALSE(TextureLoadingStreamingPackPhase1(file.data(), offset + 4, &offset, &length));
}

TEST(TextureScroll, SnapSmoothAndNone)
{
    struct Case
    {
        float time, speed;
        int type;
        float step, expected;
    };
    const Case cases[] = {
        {3.0f, 0.25f, TEXSCROLL_NONE, 1.0f, 0.0f},        {3.0f, 0.25f, TEXSCROLL_SMOOTH, 1.0f, 0.75f},
        {5.5f, 0.5f, TEXSCROLL_SMOOTH, 1.0f, 0.75f},      {5.5f, 0.5f, TEXSCROLL_OFFSETSCALE, 1.0f, 0.75f},
        {2.9f, 0.25f, TEXSCROLL_SNAP, 1.0f, 0.5f},        {2.9f, -0.25f, TEXSCROLL_SNAP, 1.0f, -0.5f},
        {1.3f, 1.0f / 8, TEXSCROLL_SNAP, 0.5f, 2.0f / 8}, {-1.5f, 0.5f, TEXSCROLL_SMOOTH, 1.0f, -0.75f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(TextureInfo::GetScroll(c.time, c.speed, c.type, c.step), c.expected)
            << c.time << " " << c.speed << " type " << c.type;
}

// The last two arguments are the key's offset in a record and the record's size. The tables are
// sorted by key, and of equal keys the first record must come back, not just one that matches: 5
// stands at 1, 2 and 3, and the answer is 1.
TEST(TextureScan, FirstOfEqualKeysAndRefusals)
{
    struct Rec
    {
        uint32_t pad;
        uint32_t key;
    };
    // Read as signed, the last key would be -16 and the table out of order.
    Rec table[] = {{0, 3}, {1, 5}, {2, 5}, {3, 5}, {4, 9}, {5, 0xFFFFFFF0u}};
    EXPECT_EQ(ScanHashTableKey32(5, table, 6, 4, 8), &table[1]);
    EXPECT_EQ(ScanHashTableKey32(3, table, 6, 4, 8), &table[0]);
    EXPECT_EQ(ScanHashTableKey32(0xFFFFFFF0u, table, 6, 4, 8), &table[5]) << "unsigned order";
    EXPECT_EQ(ScanHashTableKey32(4, table, 6, 4, 8), nullptr);
    EXPECT_EQ(ScanHashTableKey32(10, table, 6, 4, 8), nullptr);
    EXPECT_EQ(ScanHashTableKey32(5, nullptr, 6, 4, 8), nullptr);
    EXPECT_EQ(ScanHashTableKey32(5, table, 0, 4, 8), nullptr);
    // A four-byte key at offset 4 ends at byte 8, so a record of 7 cannot hold it.
    EXPECT_EQ(ScanHashTableKey32(5, table, 6, 4, 7), nullptr) << "record too short for its key";
    unsigned char bytes[] = {1, 2, 2, 7};
    EXPECT_EQ(ScanHashTableKey8(2, bytes, 4, 0, 1), &bytes[1]);
    EXPECT_EQ(ScanHashTableKey8(3, bytes, 4, 0, 1), nullptr);
}
} // namespace
