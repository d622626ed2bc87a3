/*
 * Follows cars through the loader from request to eviction. Load makes a record and returns a
 * handle, BeginLoading starts the reads, and repeated service calls carry them on until the
 * callback reports. Each record refers to solid packs, texture packs and skin layers that are
 * counted and shared between cars. Unload releases a handle but keeps a loaded car as a cache,
 * which goes when records run short, when the pool is resized or on UnloadUnallocatedRideInfos.
 * The loader and the streaming pack loaders are globals, so tests that loop over cases empty the
 * cache between them.
 */
#include "cars/car_loader_entry.h"

#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "data/resource_file.h"
#include "render/solids.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "support/car_loader_fixture.h"
#include "support/car_pack_writer.h"
#include "support/eventually.h"
#include "support/report_log.h"
#include "track/track_streamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace car_loader_test
{
using testsupport::CarLoaderTest;

unsigned int H(const char *name)
{
    return bStringHash(name);
}

// Finds the record of a handle, or null once the record is gone. A released car that is still
// cached has a record too, so a non-null result does not mean the car is in use; IsLoaded tells
// the two apart.
LoadedRideInfo *Record(int handle)
{
    return TheCarLoader.FindLoadedRideInfo(handle);
}

TEST_F(CarLoaderTest, TwoLoadsOfOneRideShareTheirPacksAndTextures)
{
    RideInfo ride = Ride(CARTYPE_RACER00, true);
    const int a = TheCarLoader.Load(&ride);
    const int b = TheCarLoader.Load(&ride);
    ASSERT_GT(a, 0);
    EXPECT_EQ(b, a + 1) << "handles count up by one";
    EXPECT_FALSE(TheCarLoader.IsLoaded(a)) << "nothing is read before BeginLoading";
    ASSERT_TRUE(LoadAll());
    // LoadAll starts loading with the counting callback and the parameter 7, so seeing 7 here
    // shows that the callback ran with what it was given.
    EXPECT_EQ(sLastParam, 7u);
    EXPECT_TRUE(TheCarLoader.IsLoaded(a));
    EXPECT_TRUE(TheCarLoader.IsLoaded(b));

    LoadedRideInfo *ra = Record(a), *rb = Record(b);
    // Each load gets a record of its own, even for the same ride; sharing begins one level below,
    // at the packs.
    ASSERT_NE(ra, rb);
    EXPECT_EQ(TheCarLoader.NumLoadedRideInfos, 2);
    EXPECT_EQ(TheCarLoader.NumAllocatedRideInfos, 2);
    // The name is the car type with the handle in brackets, so handle 5 would give RACER00(5).
    EXPECT_STREQ(ra->Name, ("RACER00(" + std::to_string(a) + ")").c_str());
    ASSERT_EQ(ra->TheLoadedCar.pLoadedSolidPack, rb->TheLoadedCar.pLoadedSolidPack);
    EXPECT_EQ(ra->TheLoadedCar.pLoadedSolidPack->NumInstances, 2);
    ASSERT_EQ(ra->TheLoadedSkin.pLoadedTexturesPack, rb->TheLoadedSkin.pLoadedTexturesPack);
    EXPECT_EQ(ra->TheLoadedSkin.pLoadedTexturesPack->NumInstances, 2);
    // Each streamed entry is one buffer with a use per car (the wheel's model is asked by the
    // wheel and by the car's own list); the shared layers hold theirs once.
    for (const char *model : {"RACER00_BODY_A", "WHEEL5_A"})
    {
        eStreamingEntry *entry = StreamingSolidPackLoader.GetStreamingEntry(H(model));
        ASSERT_NE(entry, nullptr) << model;
        // Two cars with two askers each make 4 uses of the wheel model, while the body is asked
        // for once per car and stands at 2.
        EXPECT_EQ(entry->RefCount, std::string(model) == "WHEEL5_A" ? 4 : 2) << model;
        EXPECT_EQ(bGetMallocPool(entry->GetChunkData()), CarLoaderMemoryPoolNumber) << model;
        EXPECT_NE(eFindSolid(H(model)), nullptr) << model;
    }
    for (const char *texture : {"RACER00_SKIN1", "AUDIO_SKIN", "RIM5_WHEEL"})
    {
        LoadedSkinLayer *layer = TheCarLoader.FindLoadedSkinLayer(H(texture));
        ASSERT_NE(layer, nullptr) << texture;
        // Cars are counted on the layer and the layer alone holds the streamed entry, so two cars
        // give 2 instances here but a reference count of 1 below.
        EXPECT_EQ(layer->NumInstances, 2) << texture;
        EXPECT_EQ(layer->LoadState, CARLOADSTATE_LOADED) << texture;
        EXPECT_EQ(StreamingTexturePackLoader.GetStreamingEntry(H(texture))->RefCount, 1) << texture;
        EXPECT_NE(GetTextureInfo(H(texture), 0, 0), nullptr) << texture;
    }

    // A third load of the ride reads nothing more.
    const int geometryReads = ReadsOf("CARS/RACER00/GEOMETRY.BIN");
    const int textureReads = ReadsOf("CARS/RACER00/TEXTURES.BIN");
    // Without at least one read so far, the equal counts checked below would prove nothing.
    ASSERT_GT(geometryReads, 0);
    const int c = TheCarLoader.Load(&ride);
    ASSERT_TRUE(LoadAll());
    EXPECT_TRUE(TheCarLoader.IsLoaded(c));
    EXPECT_EQ(ReadsOf("CARS/RACER00/GEOMETRY.BIN"), geometryReads);
    EXPECT_EQ(ReadsOf("CARS/RACER00/TEXTURES.BIN"), textureReads);
}

TEST_F(CarLoaderTest, UnloadDropsAQueuedCarAndCachesALoadedOne)
{
    RideInfo ride = Ride(CARTYPE_RACER00);
    const int queued = TheCarLoader.Load(&ride);
    // Nothing has been read for this car yet, so there is nothing worth caching, and its record,
    // pack and layers go at once.
    TheCarLoader.Unload(queued);
    EXPECT_EQ(Record(queued), nullptr);
    EXPECT_EQ(TheCarLoader.NumLoadedRideInfos, 0);
    EXPECT_TRUE(TheCarLoader.LoadedSolidPackList.IsEmpty());
    EXPECT_TRUE(TheCarLoader.LoadedSkinLayerList.IsEmpty());

    const int loaded = TheCarLoader.Load(&ride);
    ASSERT_TRUE(LoadAll());
    TheCarLoader.Unload(loaded);
    TheCarLoader.Unload(loaded); // a second release of the handle changes nothing
    ASSERT_NE(Record(loaded), nullptr) << "kept as a cache";
    EXPECT_FALSE(TheCarLoader.IsLoaded(loaded)) << "a released handle is not loaded";
    // The difference between all records and those in use is the number of cached cars, here 1 -
    // 0. Had the second release been counted as well, the records in use would have dropped to -1
    // and the difference would be 2.
    EXPECT_EQ(TheCarLoader.NumLoadedRideInfos - TheCarLoader.NumAllocatedRideInfos, 1);
    EXPECT_NE(eFindSolid(H("RACER00_BODY_A")), nullptr) << "the cached car stays in memory";

    // This is where the memory is really given up: the models and textures found until now can no
    // longer be looked up by name.
    TheCarLoader.UnloadUnallocatedRideInfos(0);
    EXPECT_EQ(Record(loaded), nullptr);
    EXPECT_EQ(eFindSolid(H("RACER00_BODY_A")), nullptr);
    EXPECT_EQ(GetTextureInfo(H("RACER00_SKIN1"), 0, 0), nullptr);
    EXPECT_EQ(GetTextureInfo(H("AUDIO_SKIN"), 0, 0), nullptr) << "a shared texture goes with its last user";
    EXPECT_GT(TheCarLoader.MayNeedDefragmentation, 0);
}

TEST_F(CarLoaderTest, BeginLoadingWhileTheCallbackIsQueuedLoadsTheNewCarFirst)
{
    // With nothing to load the callback is queued at once.
    TheCarLoader.BeginLoading(CountCallback, 1);
    // LoadingInProgress is 2 while only the callback is outstanding, 1 while cars are being loaded
    // and 0 when idle. The new BeginLoading below has to take it from 2 back to 1.
    ASSERT_EQ(TheCarLoader.LoadingInProgress, 2);
    RideInfo ride = Ride(CARTYPE_RACER02, true);
    const int handle = TheCarLoader.Load(&ride);
    // The callback notes in sWatchedLoaded whether this handle was loaded at the moment of the
    // report. Checking after the loop could not show the order.
    sWatchedHandle = handle;
    TheCarLoader.BeginLoading(CountCallback, 2);
    EXPECT_EQ(TheCarLoader.LoadingInProgress, 1);
    // The limit of 2000 service calls turns a callback that never comes into a failed check and
    // not an endless loop.
    for (int i = 0; i < 2000 && sCallbacks == 0; ++i)
        Service();
    EXPECT_EQ(sCallbacks, 1) << "reported once";
    EXPECT_TRUE(sWatchedLoaded) << "the car queued in between was loaded before the report";
    EXPECT_EQ(sLastParam, 1u) << "the first run's callback and parameter stand";
    EXPECT_EQ(TheCarLoader.LoadingInProgress, 0);
    // The callback is cleared after the report, so a later service call cannot report the same run
    // again.
    EXPECT_EQ(TheCarLoader.pCallback, nullptr);
}

TEST_F(CarLoaderTest, ATrafficCarComesWithItsGeometryFile)
{
    RideInfo taxi = Ride(CARTYPE_TRAFTAXI);
    const int handle = TheCarLoader.Load(&taxi);
    ASSERT_TRUE(LoadAll());
    EXPECT_TRUE(TheCarLoader.IsLoaded(handle));
    LoadedSolidPack *pack = Record(handle)->TheLoadedCar.pLoadedSolidPack;
    ASSERT_NE(pack->pResourceFile, nullptr);
    // This pack holds its geometry through a resource file and has no streaming pack, so code that
    // walks solid packs must allow for either pointer being null.
    EXPECT_EQ(pack->pStreamingPack, nullptr);
    EXPECT_EQ(bGetMallocPool(pack->pResourceFile->pFirstChunk), CarLoaderMemoryPoolNumber);
    EXPECT_NE(eFindSolid(H("TRAFTAXI_BODY_A")), nullptr);
    // Packs are looked up by file name with backslashes, while the read counter in the first test
    // takes the path with forward slashes.
    EXPECT_EQ(StreamingSolidPackLoader.GetLoadedStreamingPack("CARS\\TRAFTAXI\\GEOMETRY.BIN"), nullptr);
    TheCarLoader.Unload(handle);
    TheCarLoader.UnloadUnallocatedRideInfos(0);
    EXPECT_EQ(eFindSolid(H("TRAFTAXI_BODY_A")), nullptr);
}

TEST_F(CarLoaderTest, TheFrontEndDropsOtherCarsTemporariesBeforeStartingItsOwn)
{
    // The mode is set before the first Load because it decides how long the temporary textures
    // live and which pool they are read into.
    TheCarLoader.SetLoadingMode(CarLoader::MODE_FRONT_END, 0);
    RideInfo first = CompositeRide(CARTYPE_RACER00);
    const int a = TheCarLoader.Load(&first);
    ASSERT_TRUE(LoadAll());
    ASSERT_TRUE(TheCarLoader.IsLoaded(a));
    // Car a is never released in this test, so its record stays and the reference can be read
    // again after the second car has loaded.
    LoadedSkin &skin = Record(a)->TheLoadedSkin;
    EXPECT_EQ(skin.NumLoadedSkinLayersTemp, 2) << "kept for the front end";
    EXPECT_NE(skin.pLoadedVinylsPack, nullptr);
    ASSERT_NE(GetTextureInfo(H("RACER00_STRIPES"), 0, 0), nullptr);

    RideInfo second = CompositeRide(CARTYPE_RACER02);
    const int b = TheCarLoader.Load(&second);
    ASSERT_TRUE(LoadAll());
    EXPECT_TRUE(TheCarLoader.IsLoaded(b));
    EXPECT_EQ(Record(b)->TheLoadedSkin.NumLoadedSkinLayersTemp, 2);
    // Starting the second car's temporaries took away those of the first, so the front end does
    // not hold two sets at once.
    EXPECT_EQ(skin.NumLoadedSkinLayersTemp, 0);
    EXPECT_EQ(skin.pLoadedVinylsPack, nullptr);
    EXPECT_EQ(GetTextureInfo(H("RACER00_STRIPES"), 0, 0), nullptr);
    // The finished skin no longer needs the layers it was made from, which is why losing them does
    // not make the car count as unloaded.
    EXPECT_TRUE(TheCarLoader.IsLoaded(a)) << "a composited car stays drawable";
}

TEST_F(CarLoaderTest, InGameTheTemporariesGoOnceTheSkinIsComposited)
{
    RideInfo ride = CompositeRide(CARTYPE_RACER00);
    const int handle = TheCarLoader.Load(&ride);
    ASSERT_TRUE(LoadAll());
    EXPECT_TRUE(TheCarLoader.IsLoaded(handle));
    LoadedSkin &skin = Record(handle)->TheLoadedSkin;
    // Composition has to come first: the layers and the vinyls pack are its input, and they may go
    // only once DoneComposite is set.
    EXPECT_EQ(skin.DoneComposite, 1);
    EXPECT_EQ(skin.NumLoadedSkinLayersTemp, 0);
    EXPECT_EQ(skin.pLoadedVinylsPack, nullptr);
    EXPECT_EQ(GetTextureInfo(H("RACER00_STRIPES_MASK"), 0, 0), nullptr);
    EXPECT_FALSE(StreamingTexturePackLoader.GetLoadedStreamingPack("CARS\\RACER00\\VINYLS.BIN"));
}

TEST_F(CarLoaderTest, TheTwentyFirstCarInUseIsRefused)
{
    testsupport::ReportLog log;
    RideInfo ride = Ride(CARTYPE_RACER00);
    std::vector<int> handles;
    for (int i = 0; i < kNumCarLoadedRideInfoSlots; ++i)
        handles.push_back(TheCarLoader.Load(&ride));
    // 0 is the handle of a refused load, so finding no zero means that all 20 loads were accepted.
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 0), 0);
    EXPECT_EQ(TheCarLoader.Load(&ride), 0) << "nothing can be freed";
    EXPECT_NE(log.Text().find("all 20 car records are in use"), std::string::npos) << log.Text();
    EXPECT_EQ(TheCarLoader.NumLoadedRideInfos, kNumCarLoadedRideInfoSlots);

    // Once a car is only cached, its record makes way.
    ASSERT_TRUE(LoadAll());
    TheCarLoader.Unload(handles[3]);
    const int more = TheCarLoader.Load(&ride);
    EXPECT_GT(more, 0);
    EXPECT_EQ(Record(handles[3]), nullptr);
    // One record out and one in keeps the total at 20.
    EXPECT_EQ(TheCarLoader.NumLoadedRideInfos, kNumCarLoadedRideInfoSlots);
}

TEST_F(CarLoaderTest, WithNineOrFewerFreeRecordsTheCacheIsTrimmed)
{
    // d cached of n records, f = 20 - n free: at f <= 9 the cache keeps d - min(10 - f, d) - 1
    // (the trim unloads while that many or more are cached), none when that is 0.
    struct TrimCase
    {
        int records;
        int cached;
        int cachedAfter;
    };
    const TrimCase cases[] = {
        {10, 5, 5}, // ten free: no trim
        {11, 5, 3}, // nine free: k = 1, keep 4
        {12, 5, 2}, // eight free: k = 2, keep 3
        {12, 1, 0}, // k = d: keep 0, everything cached goes
    };
    RideInfo ride = Ride(CARTYPE_RACER00);
    for (const TrimCase &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.records) + " records, " + std::to_string(c.cached) + " cached");
        // Load hands out handles in order, and the first c.cached of them are the ones released
        // below.
        std::vector<int> handles;
        for (int i = 0; i < c.records; ++i)
            handles.push_back(TheCarLoader.Load(&ride));
        ASSERT_TRUE(LoadAll());
        for (int i = 0; i < c.cached; ++i)
            TheCarLoader.Unload(handles[i]);
        // Releasing alone does not trim; the cached count is still complete until the service call
        // below.
        ASSERT_EQ(TheCarLoader.NumLoadedRideInfos - TheCarLoader.NumAllocatedRideInfos, c.cached);
        // For 11 records with 5 cached the limit is 4: at 5 cached one goes, at 4 another goes,
        // and at 3 the trim stops. For 12 with 1 cached the limit is 0, and the one cached car
        // goes.
        TheCarLoader.ServiceLoading();
        EXPECT_EQ(TheCarLoader.NumLoadedRideInfos - TheCarLoader.NumAllocatedRideInfos, c.cachedAfter);
        EXPECT_EQ(TheCarLoader.NumAllocatedRideInfos, c.records - c.cached) << "cars in use stay";
        // The rest is released and evicted so that the next case counts its free records from an
        // empty loader.
        for (int i = c.cached; i < c.records; ++i)
            TheCarLoader.Unload(handles[i]);
        TheCarLoader.UnloadUnallocatedRideInfos(0);
        ASSERT_EQ(TheCarLoader.NumLoadedRideInfos, 0);
    }
}

// Which pool a block lies in: the "Cars" pool, the rest of the track-streaming pool, or neither.
const char *CarLoaderTestPoolOf(const void *block)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    const uintptr_t cars = reinterpret_cast<uintptr_t>(TheCarLoader.MemoryPoolMem);
    const uintptr_t track = reinterpret_cast<uintptr_t>(TheTrackStreamer.pMemoryPoolMem);
    // The Cars pool lies inside the track-streaming pool, so it has to be tested first; otherwise
    // its blocks would be named after the outer pool. Both ranges leave out their end address, so
    // a block starting right behind the Cars pool is not counted as being in it.
    if (at >= cars && at < cars + uintptr_t(TheCarLoader.MemoryPoolSize))
        return "Cars";
    if (at >= track && at < track + uintptr_t(TheTrackStreamer.MemoryPoolSize))
        return "track streaming";
    return "main";
}

TEST_F(CarLoaderTest, TemporarySkinTexturesAreReadIntoThePoolOfTheLoadingMode)
{
    struct TempPoolCase
    {
        CarLoader::eLoadingMode mode;
        const char *pool;
    };
    const TempPoolCase cases[] = {
        {CarLoader::MODE_FRONT_END, "main"},
        {CarLoader::MODE_LOADING_GAME, "track streaming"},
        {CarLoader::MODE_IN_GAME, "Cars"},
    };
    for (const TempPoolCase &c : cases)
    {
        SCOPED_TRACE(c.pool);
        TheCarLoader.SetLoadingMode(c.mode, 0);
        RideInfo ride = CompositeRide(CARTYPE_RACER00);
        const int handle = TheCarLoader.Load(&ride);
        // The callback counter runs on from case to case, so the end of this load is told by a
        // rise above the value taken here.
        const int before = sCallbacks;
        // The buffer is taken when the read is asked for, and outside the front end the
        // temporaries go again as soon as the skin is composited: the services run without
        // waiting for the reads, so the read in flight is seen.
        const char *pool = nullptr;
        TheCarLoader.BeginLoading(CountCallback, 7);
        const bool done = testsupport::Eventually(
            [&]
            {
                // The record and the entry are looked up anew on every pass, since the entry may
                // not exist yet or may already be gone again.
                LoadedRideInfo *record = Record(handle);
                eStreamingEntry *entry = StreamingTexturePackLoader.GetStreamingEntry(H("RACER00_STRIPES"));
                // Only the first sighting is kept. A buffer counts only while the temporaries are
                // loading, the state in which the read is in flight.
                if (!pool && record && record->TheLoadedSkin.LoadStateTemp == CARLOADSTATE_LOADING && entry &&
                    entry->GetChunkData())
                    pool = CarLoaderTestPoolOf(entry->GetChunkData());
                ServiceResourceLoading();
                return sCallbacks > before;
            });
        ASSERT_TRUE(done);
        // Without a sighting the comparison below would have nothing to compare; this tells a
        // missed read apart from a wrong pool.
        ASSERT_NE(pool, nullptr) << "no temporary read seen";
        EXPECT_STREQ(pool, c.pool);
        TheCarLoader.Unload(handle);
        // Evicting the car makes the next case read its temporaries again, in its own mode; a
        // cached car could hide that read.
        TheCarLoader.UnloadUnallocatedRideInfos(0);
    }
}

TEST_F(CarLoaderTest, ACarTypeWithoutItsTextureFileIsRefused)
{
    testsupport::ReportLog log;
    RideInfo ride = Ride(CARTYPE_RACER01);
    // The refusal has to undo everything: the checks below want no record and no entry left in
    // either pack list.
    EXPECT_EQ(TheCarLoader.Load(&ride), 0);
    EXPECT_NE(log.Text().find("CARS\\RACER01\\TEXTURES.BIN"), std::string::npos) << log.Text();
    EXPECT_EQ(TheCarLoader.NumLoadedRideInfos, 0);
    EXPECT_TRUE(TheCarLoader.LoadedSolidPackList.IsEmpty());
    EXPECT_TRUE(TheCarLoader.LoadedTexturePackList.IsEmpty());
}

TEST_F(CarLoaderTest, ARecordNameIsCutToFit)
{
    // A car type name of the full 16 characters, with no terminator in the record.
    CarTypeInfo &info = CarTypeInfoArray[CARTYPE_RACER00];
    // CarTypeInfoArray is shared by the whole test program, so the original bytes are kept here
    // and put back at the end.
    char saved[sizeof(info.CarTypeName)];
    memcpy(saved, info.CarTypeName, sizeof(saved));
    // The literal has 17 bytes with its terminator and the copy takes only the field's size, so
    // the name fills the field to its last byte. A reader that looked for a terminator would run
    // into the next field.
    memcpy(info.CarTypeName, "ABCDEFGHIJKLMNOP", sizeof(info.CarTypeName));
    // The texture file has to exist under the changed name, because a car type without one is
    // refused.
    mem.Put("CARS/ABCDEFGHIJKLMNOP/TEXTURES.BIN", testsupport::StreamingTexturePackFile({}));
    RideInfo ride = Ride(CARTYPE_RACER00);
    const int handle = TheCarLoader.Load(&ride);
    ASSERT_GT(handle, 0);
    const std::string full = "ABCDEFGHIJKLMNOP(" + std::to_string(handle) + ")";
    // The whole text is at least 19 characters, 16 for the type, two brackets and a digit or more.
    // What does not fit is cut at the end, with one byte kept for the terminator.
    EXPECT_EQ(std::string(Record(handle)->Name), full.substr(0, sizeof(Record(handle)->Name) - 1));
    EXPECT_STREQ(Record(handle)->TheLoadedSkin.pLoadedTexturesPack->Filename, "CARS\\ABCDEFGHIJKLMNOP\\TEXTURES.BIN");
    TheCarLoader.Unload(handle);
    memcpy(info.CarTypeName, saved, sizeof(saved));
}

struct PoolSizeCase
{
    const char *mode;
    int kilobytes;
};

// Joins the loader fixture with a test parameter, so that each size runs on a freshly set up
// fixture.
class CarPoolSizeTest : public CarLoaderTest, public ::testing::WithParamInterface<PoolSizeCase>
{
};

TEST_P(CarPoolSizeTest, OpensTheCarsPoolInsideTheTrackStreamingPool)
{
    const int bytes = GetParam().kilobytes * 1024;
    TheCarLoader.SetMemoryPoolSize(bytes);
    const int pool = CarLoaderMemoryPoolNumber;
    ASSERT_GE(pool, 0);
    EXPECT_EQ(bGetMemoryPoolNum("Cars"), pool);
    EXPECT_EQ(TheCarLoader.MemoryPoolSize, bytes);
    const uintptr_t block = reinterpret_cast<uintptr_t>(TheCarLoader.MemoryPoolMem);
    const uintptr_t track = reinterpret_cast<uintptr_t>(TheTrackStreamer.pMemoryPoolMem);
    EXPECT_GE(block, track);
    // The end may coincide with the end of the track-streaming pool but not pass it, hence less or
    // equal.
    EXPECT_LE(block + static_cast<uintptr_t>(bytes), track + static_cast<uintptr_t>(TheTrackStreamer.MemoryPoolSize));
    EXPECT_LE(bCountFreeMemory(pool), bytes);
    // The pool's own bookkeeping may take less than 256 bytes. For 1494 KB, which is 1529856
    // bytes, more than 1529600 must be free.
    EXPECT_GT(bCountFreeMemory(pool), bytes - 256);
    TheCarLoader.SetMemoryPoolSize(bytes); // unchanged: the same pool
    EXPECT_EQ(CarLoaderMemoryPoolNumber, pool);
}

// The emergency rows come to 3244 and 1494 KB. Test names are built from the kilobytes alone, such
// as 3244KB, so two rows may not have the same size: GoogleTest wants unique names.
INSTANTIATE_TEST_SUITE_P(Modes, CarPoolSizeTest,
                         ::testing::Values(PoolSizeCase{"one player", 3500}, PoolSizeCase{"two players", 1750},
                                           PoolSizeCase{"two-player drag", 1850},
                                           PoolSizeCase{"one player, emergency", 3500 - 256},
                                           PoolSizeCase{"two players, emergency", 1750 - 256}),
                         [](const ::testing::TestParamInfo<PoolSizeCase> &info)
                         { return std::to_string(info.param.kilobytes) + "KB"; });

TEST_F(CarLoaderTest, APoolHoldingCarsInUseKeepsItsSize)
{
    testsupport::ReportLog log;
    RideInfo ride = Ride(CARTYPE_RACER00);
    const int handle = TheCarLoader.Load(&ride);
    ASSERT_TRUE(LoadAll());
    const int pool = CarLoaderMemoryPoolNumber;
    // A new size would need the pool reopened and the car's blocks lost, so with a car in use the
    // call changes nothing and reports it.
    TheCarLoader.SetMemoryPoolSize(2 * kCarPool);
    EXPECT_EQ(TheCarLoader.MemoryPoolSize, kCarPool);
    EXPECT_EQ(CarLoaderMemoryPoolNumber, pool);
    EXPECT_TRUE(TheCarLoader.IsLoaded(handle));
    EXPECT_NE(log.Text().find("its size stays"), std::string::npos) << log.Text();
    // Without users the cache goes and the pool takes the new size.
    TheCarLoader.Unload(handle);
    // No explicit eviction is needed before this call; the resize empties the cache itself, as the
    // record count below shows.
    TheCarLoader.SetMemoryPoolSize(2 * kCarPool);
    EXPECT_EQ(TheCarLoader.MemoryPoolSize, 2 * kCarPool);
    EXPECT_EQ(TheCarLoader.NumLoadedRideInfos, 0);
}
} // namespace car_loader_test
