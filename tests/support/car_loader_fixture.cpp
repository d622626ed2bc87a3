/*
 * Sets up a small in-memory disc and car database, runs the real car loader against them and takes
 * everything down again. Set-up initialises the loading layers, writes the files, opens the shared
 * packs and then creates the memory pools; tear-down releases the cars before the packs and the
 * pools. Tests build rides from parts found by name hash and start a load, which advances only as
 * the service routine is called until a counting callback fires. Loader, part database and
 * callback counters are global, so they are reset for each test.
 */
#include "support/car_loader_fixture.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "render/solids.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "support/car_pack_writer.h"
#include "support/render_writer.h"
#include "track/track_streamer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace testsupport
{
namespace
{
struct RacerFiles
{
    CarType type;
    const char *name;
};
const RacerFiles kRacers[] = {{CARTYPE_RACER00, "RACER00"}, {CARTYPE_RACER02, "RACER02"}};

// Only hashes[0] is filled, so the part has a model at level A alone; Ride pins its detail levels
// to match.
CarPartDesc ModelPart(const char *type, const std::string &name, int partId, const std::string &model)
{
    CarPartDesc p(type, name, partId);
    p.hasModel = true;
    p.model.hashes[0] = bStringHash(model.c_str());
    return p;
}

// Each solid names the texture "ROAD", whichever car it belongs to.
std::vector<uint8_t> Solids(std::vector<std::string> names)
{
    SolidPackDesc pack;
    for (const std::string &name : names)
    {
        SolidDesc s;
        s.name = name;
        s.textures = {"ROAD"};
        pack.list.solids.push_back(s);
    }
    return StreamingSolidPackFile(pack);
}

std::vector<uint8_t> Textures(const std::string &filename, std::vector<std::string> names)
{
    TexturePackDesc pack;
    pack.name = filename;
    pack.filename = filename;
    for (const std::string &name : names)
        pack.textures.push_back(SolidTexture(name, 16, 10, 20, 30));
    return StreamingTexturePackFile(pack);
}
} // namespace

void CarLoaderTest::SetUp()
{
    FileLayerTest::SetUp();
    InitQueuedFiles();
    InitResourceLoader();
    eInitTextures();
    InitStreamingPacks();
    InitCarLoader();
    // The global loader is rebuilt in place, so state from an earlier test is dropped while its
    // address stays the same.
    std::destroy_at(&TheCarLoader);
    std::construct_at(&TheCarLoader);
    sCallbacks = 0;
    sWatchedHandle = 0;

    // The files and the database must exist before the packs below are opened from the disc.
    WriteCars();
    ASSERT_NE(CarTypeInfoArray, nullptr);

    ASSERT_TRUE(eLoadStreamingTexturePack("CARS\\TEXTURES.BIN", nullptr, nullptr, 0));
    ASSERT_TRUE(eLoadStreamingTexturePack("CARS\\WHEELS\\TEXTURES.BIN", nullptr, nullptr, 0));
    ASSERT_TRUE(eLoadStreamingSolidPack("CARS\\WHEELS\\GEOMETRY.BIN", nullptr, nullptr, 0));
    // Texture packs finish through the service routine; the limit of 50 rounds keeps a stuck load
    // from hanging the test run.
    for (int i = 0; i < 50 && !(eIsStreamingTexturePackLoaded("CARS\\TEXTURES.BIN") &&
                                eIsStreamingTexturePackLoaded("CARS\\WHEELS\\TEXTURES.BIN"));
         ++i)
        Service();
    eWaitForStreamingSolidPackLoading("CARS\\WHEELS\\GEOMETRY.BIN");

    // The cars pool takes its 1 MB from the 4 MB track-streaming pool, so the track pool has to
    // exist first.
    TheTrackStreamer.InitMemoryPool(kTrackPool);
    TheCarLoader.SetLoadingMode(CarLoader::MODE_IN_GAME, 0);
    TheCarLoader.SetMemoryPoolSize(kCarPool);
    ASSERT_GE(CarLoaderMemoryPoolNumber, 0);
}

void CarLoaderTest::WriteCars()
{
    std::vector<CarTypeInfo> types = DefaultCarTypes();
    CarPartPackDesc parts;
    for (const RacerFiles &r : kRacers)
    {
        const char *racer = r.name;
        CarTypeInfo &info = types[r.type];
        snprintf(info.GeometryFilename, sizeof(info.GeometryFilename), "CARS\\%s\\GEOMETRY.BIN", racer);
        const std::string name = racer;
        // Names must agree across database and disc: part "RACER00_BODY" has model
        // "RACER00_BODY_A", and that is the solid put in the car's geometry file.
        parts.parts.push_back(ModelPart(racer, name + "_BODY", CARPARTID_BODY, name + "_BODY_A"));
        CarPartDesc vinyl(racer, name + "_STRIPES", CARPARTID_VINYL);
        vinyl.attributes = {PartStringAttr("TEXTURE", "STRIPES")};
        parts.parts.push_back(vinyl);
        // Files are stored under forward slashes, while the game's own paths, as in
        // GeometryFilename, use backslashes.
        mem.Put("CARS/" + name + "/GEOMETRY.BIN", Solids({name + "_BODY_A"}));
        mem.Put("CARS/" + name + "/TEXTURES.BIN", Textures(name, {name + "_SKIN1", name + "_TIRE"}));
        mem.Put("CARS/" + name + "/VINYLS.BIN", Textures(name + "V", {name + "_STRIPES", name + "_STRIPES_MASK"}));
    }
    CarTypeInfo &taxi = types[CARTYPE_TRAFTAXI];
    snprintf(taxi.GeometryFilename, sizeof(taxi.GeometryFilename), "CARS\\TRAFTAXI\\GEOMETRY.BIN");
    taxi.UsageType = CAR_USAGE_TYPE_TRAFFIC;
    parts.parts.push_back(ModelPart("TRAFTAXI", "TRAFTAXI_BODY", CARPARTID_BODY, "TRAFTAXI_BODY_A"));
    // Traffic geometry is a plain solid list chunk, unlike the streaming packs that Solids makes
    // for the racers.
    SolidListDesc taxiSolids;
    taxiSolids.filename = "CARS\\TRAFTAXI\\GEOMETRY.BIN";
    taxiSolids.solids.push_back(SolidDesc{});
    taxiSolids.solids.back().name = "TRAFTAXI_BODY_A";
    taxiSolids.solids.back().textures = {"ROAD"};
    mem.Put("CARS/TRAFTAXI/GEOMETRY.BIN", SolidListChunk(taxiSolids));
    mem.Put("CARS/TRAFTAXI/TEXTURES.BIN", Textures("TRAFTAXI", {"TRAFTAXI_SKIN1"}));
    CarPartDesc wheel = ModelPart("WHEELS", "WHEEL_5", CARPARTID_WHEEL, "WHEEL5_A");
    wheel.attributes = {{kCarPartAttribTextureName, bStringHash("RIM5"), {}}};
    parts.parts.push_back(wheel);
    ChunkWriter w;
    WriteCarTypeChunk(w, types);
    WriteSlotTypeChunk(w);
    WriteCarPartPack(w, parts);
    // The database chunks stay owned by mData until tear-down, after the loader has let go of
    // every car.
    mData = std::make_unique<CarDataChunks>(w.Bytes());
    mem.Put("CARS/TEXTURES.BIN", Textures("CARS", {"AUDIO_SKIN"}));
    mem.Put("CARS/WHEELS/TEXTURES.BIN", Textures("WHEELS", {"RIM5_WHEEL"}));
    mem.Put("CARS/WHEELS/GEOMETRY.BIN", Solids({"WHEEL5_A"}));
}

// Works backwards through SetUp. The list checks come before the loader is rebuilt, since a fresh
// loader would hide a car left loaded.
void CarLoaderTest::TearDown()
{
    mem.Ungate();
    TheCarLoader.UnloadEverything();
    // Size 0 gives up the cars pool, confirmed by the pool number -1 below; this must precede
    // closing the track pool that it lies in.
    TheCarLoader.SetMemoryPoolSize(0);
    EXPECT_TRUE(TheCarLoader.LoadedRideInfoList.IsEmpty()) << "a car was left loaded";
    EXPECT_TRUE(TheCarLoader.LoadedSolidPackList.IsEmpty());
    EXPECT_TRUE(TheCarLoader.LoadedTexturePackList.IsEmpty());
    EXPECT_TRUE(TheCarLoader.LoadedSkinLayerList.IsEmpty());
    EXPECT_EQ(CarLoaderMemoryPoolNumber, -1);
    std::destroy_at(&TheCarLoader);
    std::construct_at(&TheCarLoader);
    eUnloadStreamingTexturePack("CARS\\TEXTURES.BIN");
    eUnloadStreamingTexturePack("CARS\\WHEELS\\TEXTURES.BIN");
    eUnloadStreamingSolidPack("CARS\\WHEELS\\GEOMETRY.BIN");
    EXPECT_TRUE(StreamingTexturePackLoader.LoadedStreamingPackList.IsEmpty());
    EXPECT_TRUE(StreamingSolidPackLoader.LoadedStreamingPackList.IsEmpty());
    // A few more rounds let work left by the unloads finish while the pool and the database still
    // exist.
    for (int i = 0; i < 4; ++i)
        Service();
    TheTrackStreamer.CloseMemoryPool();
    NumDelayedResourceCallbacks = 0;
    mData.reset();
    FileLayerTest::TearDown();
}

void CarLoaderTest::Service()
{
    // Waits for outstanding reads first, so that the resource service can act on their results in
    // the same round.
    BlockWhileQueuedFileBusy();
    ServiceResourceLoading();
}

CarPart *CarLoaderTest::Part(const char *name)
{
    // Compares hashes, not text, and returns the first match; an unknown name gives nullptr.
    for (int i = 0; i < CarPartDB.NumParts; ++i)
        if (CarPart *part = CarPartDB.GetCarPartByIndex(i); part && part->GetPartNameHash() == bStringHash(name))
            return part;
    return nullptr;
}

RideInfo CarLoaderTest::Ride(CarType type, bool wheel, CarRenderUsage usage)
{
    RideInfo ride;
    ride.Init(type, usage, 0, 0);
    ride.mMinLodLevel = ride.mMaxLodLevel = ride.mMinFELodLevel = ride.mMaxFELodLevel = CARPART_LOD_A;
    // For RACER00 this looks up "RACER00_BODY". A type without such a part gets a null body slot,
    // and no error is raised here.
    const std::string body = std::string(GetCarTypeName(type)) + "_BODY";
    ride.mPartsTable[CARSLOTID_BODY] = Part(body.c_str());
    if (wheel)
        ride.mPartsTable[CARSLOTID_FRONT_WHEEL] = Part("WHEEL_5");
    return ride;
}

RideInfo CarLoaderTest::CompositeRide(CarType type)
{
    RideInfo ride = Ride(type);
    ride.SkinType = SKIN_COMPOSITE;
    ride.SetCompositeSkinNameHash(bStringHash("DUMMY_SKIN1"));
    const std::string vinyl = std::string(GetCarTypeName(type)) + "_STRIPES";
    ride.mPartsTable[CARSLOTID_VINYL_LAYER0] = Part(vinyl.c_str());
    return ride;
}

void CarLoaderTest::CountCallback(unsigned int param)
{
    ++sCallbacks;
    sLastParam = param;
    // IsLoaded is sampled inside the callback, which shows whether the car was already usable when
    // the loader reported completion.
    if (sWatchedHandle != 0)
        sWatchedLoaded = TheCarLoader.IsLoaded(sWatchedHandle);
}

bool CarLoaderTest::LoadAll()
{
    // The count is compared with its value before the start, so earlier loads do not matter. If
    // the callback runs within BeginLoading, no service round is made.
    const int before = sCallbacks;
    TheCarLoader.BeginLoading(CountCallback, 7);
    for (int i = 0; i < 2000 && sCallbacks == before; ++i)
        Service();
    return sCallbacks > before;
}

int CarLoaderTest::ReadsOf(const std::string &name)
{
    // The lock guards the list of reads against a reader on another thread; names are matched
    // exactly, so the caller must use the recorded form.
    std::lock_guard<std::mutex> lock(mem.m);
    return static_cast<int>(std::count(mem.reads.begin(), mem.reads.end(), name));
}
} // namespace testsupport
