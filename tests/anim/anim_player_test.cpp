// The animation player: what it refuses to load, where a scene's block comes from, its files read
// one after another into the block, unloading every file before the block, instances by handle,
// the cop-car doors and the library's allocation hooks.
#include "anim/anim_player.h"

#include "anim/anim_directory.h"
#include "anim/anim_scene.h"
#include "anim/anim_scene_data.h"
#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_anim_fixture.h"
#include "anim/jvgl4_skeleton.h"
#include "anim/krz_anim_engine.h"
#include "anim/nis_anim.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "cars/car_render_info.h"
#include "data/bfile.h"
#include "data/disc_report.h"
#include "data/file_fixture.h"
#include "data/resource_file.h"
#include "support/anim_scene_writer.h"
#include "track/space_node.h"
#include "track/track_streamer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Drives the animation player against files held in memory, with a private directory that says
// which files make up which scene. The fixture swaps that directory in for the global one, opens a
// track streamer pool when there is none, and puts everything back afterwards. Load only starts
// the reading, so the cases call Finish to pump the resource loader before they look at the
// result. The player's state is global: teardown unloads whatever is still held and then fails the
// case if a block or registered scene data remains. The door and allocation hook cases at the end
// use no fixture and tidy up after themselves.
void eInitModels();

namespace
{
using testsupport::SceneHeaderSpec;

// A file of exactly `size` bytes: a scene data container holding the header of `hash` (0: none)
// and a filler sub-chunk, or a single unknown chunk when too small for a header.
std::vector<uint8_t> SceneFile(uint32_t hash, size_t size)
{
    // The smallest file with a header is 96 bytes: container 8, header chunk 8 + 64, filler 8 + 8.
    // Anything shorter becomes one chunk with size - 8 bytes of payload, so 17 gives 9; size must
    // be at least 8, or the unsigned subtraction wraps.
    if (hash == 0 || size < 8 + 8 + 64 + 8 + 8)
    {
        std::vector<uint8_t> b = testsupport::DataChunk(0x00012345, std::vector<uint8_t>(size - 8, 0));
        return b;
    }
    SceneHeaderSpec h;
    h.hash = hash;
    h.name = "Load";
    h.description = "";
    testsupport::SceneDataWriter w;
    w.Header(h);
    // What stands ahead of the filler: 80 bytes. A 200-byte file therefore gets a filler payload
    // of 200 - 80 - 8 = 112 bytes, and the total comes out exact.
    const size_t used = 8 + 8 + 64;
    w.Add(testsupport::DataChunk(0x00037099, std::vector<uint8_t>(size - used - 8, 0)));
    return w.Build();
}

class AnimPlayerTest : public testsupport::FileLayerTest
{
  protected:
    // 3 MiB, well above the 900000 bytes of the largest block these cases load from the pool.
    static constexpr int kTrackPoolSize = 3 << 20;

    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitResourceLoader();
        eInitModels();
        mDirectory = std::make_unique<AnimDirectory>();
        *mDirectory = AnimDirectory{};
        mSavedDirectory = TheAnimDirectory;
        TheAnimDirectory = mDirectory.get();
        // Saved because Unload clears this flag, which would otherwise leak into later cases.
        mSavedZoneSwitching = TheTrackStreamer.ZoneSwitchingDisabled;
        // The pool is opened only if nobody has opened or overridden it. Otherwise
        // mTrackPoolMemory stays null, and that tells TearDown to leave the pool alone.
        if (MemoryPools[TRACK_STREAMER_MEMORY_POOL] == nullptr &&
            MemoryPoolInfoTable[TRACK_STREAMER_MEMORY_POOL].OverrideInfo == nullptr)
        {
            mTrackPoolMemory = bMalloc(kTrackPoolSize, MAIN_MEMORY_POOL);
            bInitMemoryPool(TRACK_STREAMER_MEMORY_POOL, mTrackPoolMemory, kTrackPoolSize, "TrackStreamer");
        }
    }
    void TearDown() override
    {
        // Reading has to end first, since the player refuses to unload while a load is in
        // progress.
        Finish();
        // A case may end with a scene still loaded; the loader's own record gives the hash to
        // unload, so the case need not.
        if (gAnimLoader_MemPointer != nullptr)
            TheAnimPlayer.Unload(gAnimLoader_Info.mAnimSceneHash);
        EXPECT_EQ(gAnimLoader_MemPointer, nullptr);
        EXPECT_TRUE(g_loadedAnimSceneDataList.IsEmpty());
        // The directory dies with the fixture, so the global must stop pointing at it here.
        TheAnimDirectory = mSavedDirectory;
        TheTrackStreamer.ZoneSwitchingDisabled = mSavedZoneSwitching;
        if (mTrackPoolMemory != nullptr)
        {
            // The pool lives inside mTrackPoolMemory, so it is closed before that memory is freed.
            bCloseMemoryPool(TRACK_STREAMER_MEMORY_POOL);
            bFree(mTrackPoolMemory);
        }
        ServiceSpaceNodes();
        FileLayerTest::TearDown();
    }

    // A file in the directory's table (and on the disc unless bytes is null); its index.
    int File(const char *name, const std::vector<uint8_t> *bytes)
    {
        // The index is the count before it grows, ready to be passed to Scene as a start.
        const int index = static_cast<int>(mDirectory->mAnimFileCount++);
        std::snprintf(mDirectory->mAnimFileNameTable[index], AnimDirectory::kFileNameLength, "%s", name);
        // A null pointer lists a file the disc lacks, while an empty vector puts a file of zero
        // bytes there; the player treats the two differently in what it reports.
        if (bytes != nullptr)
            mem.Put(name, *bytes);
        return index;
    }
    void Scene(uint32_t hash, int sharedStart, int sharedCount, int sceneStart, int sceneCount)
    {
        // The record takes each count before its start, the reverse of this method's parameters.
        // All four are narrowed to bytes, so 255 is the largest index a case can use.
        mDirectory->mAnimSceneLoadInfo[mDirectory->mAnimSceneCount++] =
            AnimSceneLoadInfo{hash, static_cast<uint8_t>(sharedCount), static_cast<uint8_t>(sharedStart),
                              static_cast<uint8_t>(sceneCount), static_cast<uint8_t>(sceneStart)};
    }
    // A scene of one file of `size` bytes holding its header.
    void SizedScene(uint32_t hash, size_t size)
    {
        const std::vector<uint8_t> bytes = SceneFile(hash, size);
        // The hash is part of the name, so scenes made in one case do not overwrite each other's
        // file: hash 11 gives NIS_S11_A.BUN.
        const std::string name = "NIS_S" + std::to_string(hash) + "_A.BUN";
        Scene(hash, 0, 0, File(name.c_str(), &bytes), 1);
    }
    // Services the resource loader until the player has read every file.
    static bool Finish()
    {
        // Waits for both the player and the resource loader, and gives up after 20000 rounds so
        // that a stuck load fails the case instead of hanging it. With nothing pending it returns
        // at once, which lets TearDown call it unconditionally.
        for (int i = 0; i < 20000 && (gAnimLoader_InProgress || !IsResourceLoadingComplete()); ++i)
        {
            ServiceResourceLoading();
            bThreadYield(1);
        }
        return !gAnimLoader_InProgress;
    }
    static int CountNISFiles()
    {
        // Counts cut-scene files only, so resource files of other types do not disturb the
        // numbers.
        int count = 0;
        for (ResourceFile *f = ResourceFileList.GetHead(); !ResourceFileList.EndOfList(f); f = f->GetNext())
            count += f->Type == RESOURCE_FILE_NIS ? 1 : 0;
        return count;
    }

    std::unique_ptr<AnimDirectory> mDirectory;
    AnimDirectory *mSavedDirectory = nullptr;
    bool mSavedZoneSwitching = false;
    // Set only when this fixture opened the pool itself.
    void *mTrackPoolMemory = nullptr;
};

TEST_F(AnimPlayerTest, RefusalsLeaveNothingBehind)
{
    SizedScene(1, 200);
    const std::vector<uint8_t> empty;
    Scene(2, 0, 0, File("NIS_MISSING_A.BUN", nullptr), 1);
    Scene(3, 0, 0, File("NIS_EMPTY_A.BUN", &empty), 1);
    // The bytes are a valid scene and are on the disc under that very name, which leaves the name
    // as the only ground for refusal.
    const std::vector<uint8_t> fine = SceneFile(4, 200);
    Scene(4, 0, 0, File("../CARD/SAVE.BIN", &fine), 1);
    Scene(5, 0, 0, 200, 1); // past the file table
    Scene(6, 0, 0, 0, 0);   // lists no file

    // Returns 1 for a load that has started, not for one that is complete.
    ASSERT_EQ(TheAnimPlayer.Load(1, 0, false), 1);
    struct Case
    {
        const char *what;
        unsigned int hash;
        bool withDirectory;
    } inProgress[] = {{"a load in progress", 1, true}},
      afterLoad[] = {
          {"already loaded", 1, true},        {"no directory", 1, false},  {"an unknown hash", 99, true},
          {"a missing file", 2, true},        {"an empty file", 3, true},  {"not a plain file name", 4, true},
          {"a file past the table", 5, true}, {"no file at all", 6, true},
      };
    for (const Case &c : inProgress)
    {
        EXPECT_EQ(TheAnimPlayer.Load(c.hash, 0, false), 0) << c.what;
        EXPECT_EQ(TheAnimPlayer.IsLoaded(1), 0) << "nothing is loaded while loading";
        EXPECT_EQ(TheAnimPlayer.Unload(1), 0) << "nor unloaded";
    }
    ASSERT_TRUE(Finish());
    EXPECT_EQ(TheAnimPlayer.IsLoaded(1), 1);
    // Taken once the scene is in, as the state each refusal below must leave untouched.
    void *const block = gAnimLoader_MemPointer;
    const int files = CountNISFiles();
    for (const Case &c : afterLoad)
    {
        // The directory is taken away for one case only and is set anew on every pass.
        TheAnimDirectory = c.withDirectory ? mDirectory.get() : nullptr;
        EXPECT_EQ(TheAnimPlayer.Load(c.hash, 0, false), 0) << c.what;
        EXPECT_EQ(gAnimLoader_InProgress, 0) << c.what;
        // No instance plays from the block, so a successful load could replace it. A refusal must
        // therefore be decided before the old scene is let go.
        EXPECT_EQ(gAnimLoader_MemPointer, block) << c.what << ": the loaded scene's block stays";
        EXPECT_EQ(CountNISFiles(), files) << c.what << ": no file started";
        EXPECT_EQ(gAnimLoader_ResourceFileList.CountElements(), 1) << c.what;
    }
    TheAnimDirectory = mDirectory.get();
    EXPECT_EQ(TheAnimPlayer.IsLoaded(1), 1);
}

// A scene file on the disc that is empty is said, naming it, once; a scene whose file is missing
// is not (the disc need not carry every listed scene), and a scene whose files were read but hold
// none of it is said by its file as it is given up.
TEST_F(AnimPlayerTest, AnUnusableSceneFileIsSaid)
{
    const std::vector<uint8_t> empty;
    Scene(2, 0, 0, File("NIS_MISSING_A.BUN", nullptr), 1);
    Scene(3, 0, 0, File("NIS_EMPTY_A.BUN", &empty), 1);
    const std::vector<uint8_t> other = SceneFile(0x31, 200);
    Scene(0x30, 0, 0, File("NIS_OTHER_A.BUN", &other), 1);
    DiscReportForget();
    // The captured text is compared as a whole, so a stray line on stderr fails the case, as would
    // a report for the missing file.
    testing::internal::CaptureStderr();
    EXPECT_EQ(TheAnimPlayer.Load(2, 0, false), 0);
    EXPECT_EQ(TheAnimPlayer.Load(3, 0, false), 0);
    // Refused again, but the expected text holds a single line for this file.
    EXPECT_EQ(TheAnimPlayer.Load(3, 0, false), 0);
    // The file exists and is not empty, so the load starts; only after reading does it show that
    // the file holds 0x31 and not 0x30.
    ASSERT_EQ(TheAnimPlayer.Load(0x30, 0, false), 1);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(TheAnimPlayer.IsLoadGivenUp(0x30));
    // Asking twice gives the same answer and adds no second line.
    EXPECT_TRUE(TheAnimPlayer.IsLoadGivenUp(0x30));
    const std::string said = testing::internal::GetCapturedStderr();
    DiscReportForget();
    EXPECT_EQ(said, "disc: \"NIS_EMPTY_A.BUN\": the file is empty; the game goes on without it\n"
                    "disc: \"NIS_OTHER_A.BUN\": the cut-scene is not in it; the game goes on without it\n");
    // A scene given up still holds its block and files, and has to be unloaded like any other.
    EXPECT_EQ(TheAnimPlayer.Unload(0x30), 1);
}

// Walks both limits. Up to 20000 bytes the block is from the main pool, above that from the track
// streamer's, and above 900000 the load is refused. Sizes count after rounding up to 16, so 899999
// becomes 900000 and still loads.
TEST_F(AnimPlayerTest, TheBlockComesFromThePoolItsSizeAllows)
{
    struct Case
    {
        size_t size;
        bool loads;
        // Not looked at when loads is false.
        CAnimResourceFileProxy::MemoryPool pool;
    } cases[] = {{20000, true, CAnimResourceFileProxy::Main},
                 {20016, true, CAnimResourceFileProxy::TrackStream},
                 {900000, true, CAnimResourceFileProxy::TrackStream},
                 {900016, false, CAnimResourceFileProxy::Main},
                 {899999, true, CAnimResourceFileProxy::TrackStream}};
    uint32_t hash = 10;
    for (const Case &c : cases)
    {
        SizedScene(++hash, c.size);
        ASSERT_EQ(TheAnimPlayer.Load(hash, 0, false), c.loads ? 1 : 0) << c.size;
        if (!c.loads)
        {
            EXPECT_EQ(gAnimLoader_MemPointer, nullptr);
            continue;
        }
        EXPECT_EQ(gAnimLoader_UsingMemoryPool, c.pool) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(gAnimLoader_MemPointer) % 128, 0u) << c.size;
        // The allocator is asked as well, so the player's own note of the pool cannot be wrong
        // unnoticed.
        const int pool = bGetMallocPool(gAnimLoader_MemPointer);
        EXPECT_EQ(pool, c.pool == CAnimResourceFileProxy::Main ? MAIN_MEMORY_POOL : TRACK_STREAMER_MEMORY_POOL)
            << c.size;
        ASSERT_TRUE(Finish());
        EXPECT_EQ(TheAnimPlayer.IsLoaded(hash), 1) << c.size;
        // Frees the block, so each size starts with nothing held.
        EXPECT_EQ(TheAnimPlayer.Unload(hash), 1) << c.size;
    }
}

TEST_F(AnimPlayerTest, FilesAreReadOneAfterAnotherIntoOneBlock)
{
    // Seventeen bytes is one past a multiple of 16, so any missing alignment shows in the offsets
    // below.
    const std::vector<uint8_t> small = SceneFile(0, 17);
    const int a = File("NIS_SHARED_A.BUN", &small);
    File("NIS_SHARED_B.BUN", &small);
    // Two shared files and none of its own: a scene may consist of shared files alone.
    Scene(7, a, 2, 0, 0);
    // 0 + 17 rounds up to 32, then 32 + 17 = 49 rounds up to 64, which is the room both files
    // need.
    EXPECT_EQ(AnimLoader_IncrementAndAlignUp(AnimLoader_IncrementAndAlignUp(0, 17), 17), 64);
    ASSERT_EQ(TheAnimPlayer.Load(7, 0, false), 1);
    EXPECT_EQ(bGetMallocSize(gAnimLoader_MemPointer) >= 64, true);
    ASSERT_EQ(gAnimLoader_ResourceFileList.CountElements(), 1) << "the second waits for the first";
    CAnimResourceFileProxy *first = gAnimLoader_ResourceFileList.GetHead();
    EXPECT_EQ(first->mMemPointer, gAnimLoader_MemPointer);
    ASSERT_TRUE(Finish());
    ASSERT_EQ(gAnimLoader_ResourceFileList.CountElements(), 2);
    CAnimResourceFileProxy *second = first->GetNext();
    EXPECT_EQ(static_cast<char *>(second->mMemPointer) - static_cast<char *>(first->mMemPointer), 32);
    // The moving pointer ends past the last file, rounded up, and so matches the 64 computed
    // above.
    EXPECT_EQ(gAnimLoader_MovingPointer - static_cast<char *>(gAnimLoader_MemPointer), 64);
    EXPECT_EQ(TheAnimPlayer.IsLoaded(7), 0) << "neither file holds the scene's data";
    EXPECT_TRUE(TheAnimPlayer.IsLoadGivenUp(7)) << "so it never loads";
    // Its block still goes with the scene.
    EXPECT_EQ(TheAnimPlayer.Unload(7), 1);
    EXPECT_EQ(CountNISFiles(), 0);
}

TEST_F(AnimPlayerTest, UnloadReleasesEveryFileBeforeTheBlock)
{
    const std::vector<uint8_t> shared = SceneFile(0x21, 400);
    const std::vector<uint8_t> own = SceneFile(0x20, 600);
    const int s = File("NIS_SHARED_P.BUN", &shared);
    const int f = File("NIS_SCENE_A.BUN", &own);
    Scene(0x20, s, 1, f, 1);
    // Set by hand, so that the two unloads can be told apart: the refused one leaves it, the real
    // one clears it.
    TheTrackStreamer.ZoneSwitchingDisabled = true;
    EXPECT_EQ(TheAnimPlayer.Unload(0x20), 0) << "nothing held";
    EXPECT_TRUE(TheTrackStreamer.ZoneSwitchingDisabled) << "a refused unload changes nothing";
    ASSERT_EQ(TheAnimPlayer.Load(0x20, 0, false), 1);
    EXPECT_FALSE(TheAnimPlayer.IsLoadGivenUp(0x20)) << "still loading";
    ASSERT_TRUE(Finish());
    ASSERT_EQ(TheAnimPlayer.IsLoaded(0x20), 1);
    EXPECT_FALSE(TheAnimPlayer.IsLoadGivenUp(0x20));
    // The shared file registers a scene of its own, so there are two entries to remove, not just
    // the one asked for by hash.
    ASSERT_NE(CAnimSceneData::FindAnimSceneData(0x21), nullptr) << "the shared file's data";
    EXPECT_EQ(CountNISFiles(), 2);
    // Registered scene data points into file bytes inside the block. The files are unloaded while
    // those bytes are still there; freeing the block first would leave the unloaders and the list
    // with dangling pointers.
    EXPECT_EQ(TheAnimPlayer.Unload(0x20), 1);
    EXPECT_FALSE(TheTrackStreamer.ZoneSwitchingDisabled);
    EXPECT_TRUE(g_loadedAnimSceneDataList.IsEmpty()) << "no chunk of either file stays registered";
    EXPECT_EQ(CountNISFiles(), 0);
    EXPECT_TRUE(gAnimLoader_ResourceFileList.IsEmpty());
    EXPECT_EQ(gAnimLoader_MemPointer, nullptr);
    EXPECT_EQ(TheAnimPlayer.Unload(0x20), 0);
}

TEST_F(AnimPlayerTest, InstancesByHandle)
{
    SizedScene(0x30, 300);
    EXPECT_EQ(TheAnimPlayer.CreateAndPlayAnim(0x30, 0, 3, 0), 0) << "not loaded";
    ASSERT_EQ(TheAnimPlayer.Load(0x30, 0, false), 1);
    ASSERT_TRUE(Finish());
    // The second argument comes back as the camera track number. A handle of 0 means failure, as
    // in the call before loading.
    const int handle = TheAnimPlayer.CreateAndPlayAnim(0x30, 2, 3, 0);
    ASSERT_NE(handle, 0);
    CAnimScene *scene = TheAnimPlayer.FindAnimScene(handle);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsPlaying());
    EXPECT_EQ(scene->GetCameraTrackNumber(), 2);
    EXPECT_EQ(scene->GetSceneHash(), 0x30u);
    // No instance has this handle, so both calls return 0 and the real one keeps playing.
    EXPECT_EQ(TheAnimPlayer.Stop(handle + 1, true), 0);
    EXPECT_EQ(TheAnimPlayer.Play(handle + 1), 0);
    EXPECT_EQ(TheAnimPlayer.CountAnimScenes(), 1);
    // A scene playing from the block keeps it when another scene is asked for.
    SizedScene(0x31, 300);
    EXPECT_EQ(TheAnimPlayer.Load(0x31, 0, false), 0);
    // With false the instance stops but can still be found; with true, below, it is removed as
    // well.
    EXPECT_EQ(TheAnimPlayer.Stop(handle, false), 1);
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_EQ(TheAnimPlayer.FindAnimScene(handle), scene);
    EXPECT_EQ(TheAnimPlayer.Stop(handle, true), 1);
    EXPECT_EQ(TheAnimPlayer.FindAnimScene(handle), nullptr);
    EXPECT_EQ(TheAnimPlayer.CountAnimScenes(), 0);
    // A block nobody unloaded goes when the next scene loads.
    ASSERT_EQ(TheAnimPlayer.Load(0x31, 0, false), 1);
    EXPECT_EQ(CAnimSceneData::FindAnimSceneData(0x30), nullptr);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(TheAnimPlayer.IsLoaded(0x31), 1);
}

TEST(CopCarDoors, StartAndAdvance)
{
    // The door arrays are global and no fixture resets them, so they are cleared here and again at
    // the end.
    for (int i = 0; i < 4; ++i)
        gCopCarDoorAnim_AnimLength[i] = NISCopCarDoorOpenAmount[i] = 0.0f;
    // Doors run from 0 to 3; an index on either side is ignored and writes nothing.
    StartCopDoorAnim(4, 0.5f, 1.0f, 1.0f);
    StartCopDoorAnim(-1, 0.5f, 1.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(NISCopCarDoorOpenAmount[i], 0.0f);
    // The arguments are door, starting amount, length and final amount. The starting amount is
    // written at once, and a length of 0 leaves nothing to advance.
    StartCopDoorAnim(1, 0.25f, 0.0f, 1.0f);
    EXPECT_EQ(NISCopCarDoorOpenAmount[1], 0.25f);
    StartCopDoorAnim(2, 0.0f, 2.0f, 1.0f);
    TheAnimPlayer.UpdateTime(1.0f);
    EXPECT_EQ(NISCopCarDoorOpenAmount[1], 0.25f) << "no length: it stays";
    // One second of a two-second move from 0 to 1: 1.0 / 2.0 = 0.5.
    EXPECT_FLOAT_EQ(NISCopCarDoorOpenAmount[2], 0.5f);
    TheAnimPlayer.UpdateTime(1.5f);
    // 2.5 seconds have passed of 2, and the amount stops at the final value instead of running on
    // to 1.25.
    EXPECT_EQ(NISCopCarDoorOpenAmount[2], 1.0f);
    EXPECT_EQ(gCopCarDoorAnim_AnimLength[2], 0.0f) << "finished: idle";
    // An idle door is no longer written, so a value set from elsewhere survives the next update.
    NISCopCarDoorOpenAmount[2] = 0.3f;
    TheAnimPlayer.UpdateTime(1.0f);
    EXPECT_EQ(NISCopCarDoorOpenAmount[2], 0.3f);
    for (int i = 0; i < 4; ++i)
        gCopCarDoorAnim_AnimLength[i] = NISCopCarDoorOpenAmount[i] = 0.0f;
}

TEST(AnimEngineHooks, TheEvaluatorPoolLivesInVirtualMemory)
{
    // The label alone decides the pool: this one goes to virtual memory, while another label or
    // none goes to the main pool.
    void *pool = MyJVGLMallocOverride(4096, "JVGL4Anim Memory Pool");
    void *other = MyJVGLMallocOverride(64, "JVGL4::Whatever");
    void *unlabelled = MyJVGLMallocOverride(64, nullptr);
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(unlabelled, nullptr);
    EXPECT_EQ(bGetMallocPool(pool), GetVirtualMemoryPoolNumber());
    EXPECT_EQ(bGetMallocPool(other), MAIN_MEMORY_POOL);
    EXPECT_EQ(bGetMallocPool(unlabelled), MAIN_MEMORY_POOL);
    EXPECT_EQ(MyJVGLMallocOverride(0x7FFFFFF0u, nullptr), nullptr) << "too large: null, not a halt";
    for (void *p : {pool, other, unlabelled})
        MyJVGLFreeOverride(p, 0);
}

TEST(AnimEngineHooks, TransformArraysCarryTheirCount)
{
    animtest::HookedAllocations hooks;
    JVGL4::Transform *t = AnimBridgeNewTransform("Car", 3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(animtest::HookedAllocations::Count(), 1u);
    // Index 2 of 3, and the last of its 16 floats.
    t[2].m[15] = 1.0f;            // the last matrix is inside the block
    AnimBridgeDeleteTransform(t); // the hooks check the size passed
    // Zero elements give null, and so does 1 << 30, whose byte size at 64 bytes a matrix is 2^36
    // and does not fit in 32 bits.
    EXPECT_EQ(AnimBridgeNewTransform("Car", 0), nullptr);
    EXPECT_EQ(AnimBridgeNewTransform("Car", 1 << 30), nullptr);
    AnimBridgeDeleteTransform(nullptr);
}
} // namespace
