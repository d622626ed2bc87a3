// Car lights: the light table, the police flicker waves, the flares made from the models' light
// markers, the light-state textures, and the flares, the cut-scene light and the headlight beam of
// one draw, read back from the null back end's call log.
#include "cars/car_lights.h"

#include "base/bmath.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "cars/car_info.h"
#include "cars/car_render_info.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "host/gx_backend.h"
#include "main/game_flow.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/mesh_buckets.h"
#include "render/render_maths.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/car_writer.h"
#include "support/mesh_writer.h"
#include "support/flare_parameters.h"
#include "support/gx_logged_quads.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace car_lights_test
{
using namespace VehicleFX;

// Walks the whole table row by row, so the order of the entries is checked along with their
// contents, and then tries the lookup by name hash, which has to find single lamps and groups
// alike.
TEST(CarLightTable, NamesEachLampAndLinksTheSingleLampsToTheirMarkers)
{
    // The single lamps each own one bit, and the group rows are the OR of their members:
    // LIGHT_LSIGNAL is 0x100 | 0x400 = 0x500, LIGHT_BRAKELIGHTS is 0x8 | 0x10 | 0x20 = 0x38. A new
    // lamp bit has to be added to its group's mask as well.
    struct Row
    {
        const char *name;
        unsigned int id;
        // Null where the entry has no marker in the models, as with the turn signals and the
        // groups. The table holds a hash of 0 for these.
        const char *marker;
    } rows[kNumLightMaps] = {
        {"LIGHT_LHEAD", 0x1, "LEFT_HEADLIGHT"},      {"LIGHT_RHEAD", 0x2, "RIGHT_HEADLIGHT"},
        {"LIGHT_CHEAD", 0x4, "CENTRE_HEADLIGHT"},    {"LIGHT_LBRAKE", 0x8, "LEFT_BRAKELIGHT"},
        {"LIGHT_RBRAKE", 0x10, "RIGHT_BRAKELIGHT"},  {"LIGHT_CBRAKE", 0x20, "CENTRE_BRAKELIGHT"},
        {"LIGHT_LREVERSE", 0x40, "LEFT_REVERSE"},    {"LIGHT_RREVERSE", 0x80, "RIGHT_REVERSE"},
        {"LIGHT_LRSIGNAL", 0x100, nullptr},          {"LIGHT_RRSIGNAL", 0x200, nullptr},
        {"LIGHT_LFSIGNAL", 0x400, nullptr},          {"LIGHT_RFSIGNAL", 0x800, nullptr},
        {"LIGHT_COPRED", 0x1000, "COPLIGHTRED"},     {"LIGHT_COPBLUE", 0x2000, "COPLIGHTBLUE"},
        {"LIGHT_COPWHITE", 0x4000, "COPLIGHTWHITE"}, {"LIGHT_COPS", 0x7000, nullptr},
        {"LIGHT_LSIGNAL", 0x500, nullptr},           {"LIGHT_RSIGNAL", 0xA00, nullptr},
        {"LIGHT_HEADLIGHTS", 0x7, nullptr},          {"LIGHT_REVERSE", 0xC0, nullptr},
        {"LIGHT_BRAKELIGHTS", 0x38, nullptr},        {"", 0, nullptr},
    };
    const LightMap *maps = GetMaps();
    for (int i = 0; i < kNumLightMaps; ++i)
    {
        EXPECT_EQ(maps[i].mID, rows[i].id) << rows[i].name;
        EXPECT_STREQ(maps[i].mName.GetString(), rows[i].name);
        EXPECT_EQ(maps[i].mName.GetHash32(), Attrib::StringHash32(rows[i].name));
        EXPECT_EQ(maps[i].mFlareMarker, rows[i].marker ? bStringHash(rows[i].marker) : 0u) << rows[i].name;
    }
    EXPECT_EQ(LookupID(UCrc32("LIGHT_COPS")), LIGHT_COPS);
    EXPECT_EQ(LookupID(UCrc32("LIGHT_BRAKELIGHTS")), LIGHT_BRAKELIGHTS);
    EXPECT_EQ(LookupID(UCrc32("LIGHT_RFSIGNAL")), LIGHT_RFSIGNAL);
    // A name that is not in the table yields 0, which has no lamp bit set, so it acts as no light
    // at all when used as a mask.
    EXPECT_EQ(static_cast<unsigned int>(LookupID(UCrc32("LIGHT_FOG"))), 0u);
    EXPECT_EQ(static_cast<unsigned int>(LookupID(UCrc32(""))), 0u);
}

// Times at which cos(8 t) takes a value, chosen where cos(24 t) is a whole pulse or a known part.
float TimeAtBlink(float cosine)
{
    // With c = cos(8 t), cos(24 t) is 4c^3 - 3c. A cosine of 0.5 gives 0.5 - 1.5 = -1, squared a
    // full pulse of 1, while 0.21 gives about -0.593, squared about 0.35. The argument must lie in
    // -1 to 1 for acos to have a result.
    return std::acos(cosine) / 8.0f;
}

TEST(CarLightFlicker, RedAndBlueBlinkInOppositePhaseAndWhiteFollowsTheConstantFlicker)
{
    // The second argument shifts the time by 1.5 per step, which is 18 radians of phase, so lamps
    // with different numbers flicker out of step with one another.
    for (float t : {0.0f, 0.3f, 1.7f})
        for (int n : {0, 1, 3})
            EXPECT_NEAR(coplightflicker(t, n), std::cos(12.0f * (t + 1.5f * static_cast<float>(n))), 1e-4f);
    // The pairs 0.19 and 0.21, and their negatives, stand on both sides of the switching level.
    // Red is lit above it, blue below its negative, and in the band between them both are dark, so
    // the two are not lit at the same moment.
    struct Case
    {
        float cosine; // cos(8 t)
        bool red, blue;
    } cases[] = {{0.5f, true, false},   {-0.5f, false, true},   {0.21f, true, false},
                 {0.19f, false, false}, {-0.19f, false, false}, {-0.21f, false, true}};
    for (const Case &c : cases)
    {
        const float t = TimeAtBlink(c.cosine);
        // The pulse is squared, so it stays between 0 and 1 and peaks twice in each period of
        // cos(24 t).
        const float a = std::cos(24.0f * t) * std::cos(24.0f * t);
        // The second argument picks the colour: 0 red, 1 blue, 2 white. White has no dark band of
        // its own; it is the pulse multiplied by coplightflicker, for which the third argument is
        // the phase step.
        EXPECT_NEAR(coplightflicker2(t, 0, 0), c.red ? a : 0.0f, 1e-4f) << c.cosine;
        EXPECT_NEAR(coplightflicker2(t, 1, 0), c.blue ? a : 0.0f, 1e-4f) << c.cosine;
        EXPECT_NEAR(coplightflicker2(t, 2, 2), a * coplightflicker(t, 2), 1e-4f) << c.cosine;
    }
}

// A position marker of a car model: name, place (car space) and the direction its flare faces.
struct MarkerDesc
{
    const char *name;
    bVector3 position;
    bVector3 direction;
};

// Cars of the test car types whose part models carry only position markers, one camera at the
// origin looking along +x at them, flare textures loaded (the beam's texture among them), the
// null back end logging, frame memory of the test's own.
class CarLights : public ::testing::Test
{
  protected:
    // Globals are saved before they are overwritten, and TearDown puts them back. The car types
    // have to be loaded before a test builds a car, and the flare textures before the table below
    // can point at them.
    void SetUp() override
    {
        InitSlotPoolsEx();
        views.Save();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        InitCarRender();
        std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
        // The usage types are changed before the chunk is written, since the cars see the types
        // through the loaded chunk. They are what sets the traffic car and the police car apart
        // from a racer in the tests below.
        types[CARTYPE_TRAFHA].UsageType = CAR_USAGE_TYPE_TRAFFIC;
        types[CARTYPE_COPSUV].UsageType = CAR_USAGE_TYPE_COP;
        testsupport::ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, types);
        data = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
        ASSERT_TRUE(data->IsVerified());
        std::memcpy(savedParams, SingleLightFlareParameters, sizeof(savedParams));
        testsupport::UseStartingFlareParameters();
        std::memcpy(savedTextures, eLightFlareTextureInfos, sizeof(savedTextures));
        savedRig = ShaperLightsCharacters;
        eInitTextures();
        strings.Open();
        testsupport::TexturePackDesc pack;
        pack.name = "CARFLARES";
        pack.filename = "CARFLARES.BIN";
        pack.textures = {testsupport::SolidTexture("FLARE_A", 8, 31, 31, 31),
                         testsupport::SolidTexture("2PLAYERHEADLIGHT1", 8, 31, 31, 31)};
        textures = std::make_unique<testsupport::LoadedChunks>(testsupport::TexturePackChunk(pack));
        TextureInfo *flare = GetTextureInfo(bStringHash("FLARE_A"), 0, 0);
        ASSERT_NE(flare, nullptr);
        // All flare kinds share one texture, so a flare is not missing from the log for want of a
        // texture, and differences between quads come from the flare parameters and the intensity.
        for (TextureInfo *&t : eLightFlareTextureInfos)
            t = flare;
        for (EVIEW_ID id : {EVIEW_PLAYER1, EVIEW_PLAYER2})
        {
            eView *v = eGetView(id);
            v->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
            // With a zero normal the plane equation gives 1000 at any point, so where a car stands
            // makes no difference to its distance from these planes.
            for (bVector4 &plane : v->PlatInfo->ClippingPlanes)
                plane = bVector4(0, 0, 0, 1000.0f);
            v->H = 100.0f;
            v->pCamera = &camera;
        }
        // The matrix and the position of the camera key are separate fields and have to agree.
        // Both put the eye at the origin, with +x ahead and +z up.
        eCreateLookAtMatrix(&camera.CurrentKey.Matrix, bVector3(0, 0, 0), bVector3(1, 0, 0), bVector3(0, 0, 1));
        camera.CurrentKey.Position = bVector3(0, 0, 0);
        view = eGetView(EVIEW_PLAYER1);
        // The frame-memory pointers are global. They are aimed at a private block here, which
        // DrawFlares rewinds before each draw, and the old pair is kept for TearDown.
        savedPos = CurrentBufferPos, savedEnd = CurrentBufferEnd;
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        CurrentBufferPos = frame, CurrentBufferEnd = frame + kFrameBytes;
        previous = HostGXSetBackend(&HostGXNullBackend());
        vsVtxAttrFmt(0);
        // The vertex-shader cache may name descriptors a reset of the GX state since dropped.
        vsReset(0);
        HostGXLogClear();
        // Logging is switched on last, so the calls made while setting up do not appear in the
        // log.
        HostGXLogEnable(true);
    }
    void TearDown() override
    {
        HostGXLogEnable(false);
        HostGXLogClear();
        HostGXSetBackend(previous);
        vsReset(0);
        // The force switches are globals that tests set and may leave set, so they are cleared
        // here even when a test stops early on a failed assertion.
        ForceHeadlightsOn = ForceBrakelightsOn = ForceReverselightsOn = 0;
        // The cars go before the solids, because the models a car owns point into those blocks.
        // The rides are left to the fixture's destructor, so they are still there while the cars
        // are destroyed.
        cars.clear();
        for (unsigned char *block : solids)
            bFree(block);
        solids.clear();
        // The globals are moved off the private block before it is freed, so that they do not
        // point at released memory.
        CurrentBufferPos = savedPos, CurrentBufferEnd = savedEnd;
        bFree(frame);
        ShaperLightsCharacters = savedRig;
        // The flare table is restored before the texture chunk is unloaded, since its entries
        // point at a texture from that chunk.
        std::memcpy(eLightFlareTextureInfos, savedTextures, sizeof(savedTextures));
        std::memcpy(SingleLightFlareParameters, savedParams, sizeof(savedParams));
        textures.reset();
        strings.Close();
        data.reset();
        views.Restore();
    }

    // A car of the type whose models (at the minimum level) carry the markers, slot by slot, with
    // its flares made from them.
    CarRenderInfo &Build(CarType type, const std::vector<std::pair<int, std::vector<MarkerDesc>>> &slots)
    {
        // The car is constructed from a pointer to its ride, so the ride lives on the heap, where
        // its address stays the same when the vector grows.
        rides.push_back(std::make_unique<RideInfo>());
        RideInfo &ride = *rides.back();
        ride.Init(type, CarRenderUsage_AIRacer, 0, 0);
        ride.mMinLodLevel = CARPART_LOD_A, ride.mMaxLodLevel = CARPART_LOD_E;
        cars.push_back(std::make_unique<CarRenderInfo>(&ride));
        CarRenderInfo &car = *cars.back();
        for (const auto &slot : slots)
        {
            // One block holds the solid with its marker table directly behind it, so a single
            // bFree releases both. A slot with three markers takes sizeof(eSolid) + 3 *
            // sizeof(ePositionMarker) bytes.
            const size_t bytes = sizeof(eSolid) + slot.second.size() * sizeof(ePositionMarker);
            unsigned char *block = static_cast<unsigned char *>(bMalloc(static_cast<int>(bytes), 0x10));
            // Fields that are not filled in below read as zero, so apart from its markers the
            // solid is empty.
            std::memset(block, 0, bytes);
            solids.push_back(block);
            eSolid *solid = reinterpret_cast<eSolid *>(block);
            ePositionMarker *markers = reinterpret_cast<ePositionMarker *>(block + sizeof(eSolid));
            for (size_t i = 0; i < slot.second.size(); ++i)
            {
                const MarkerDesc &m = slot.second[i];
                markers[i].NameHash = bStringHash(m.name);
                bIdentity(&markers[i].Matrix);
                // The matrices are stored by rows: the third row is the way the flare faces and
                // the fourth is its place. The w of 0 marks a direction and the w of 1 a point.
                markers[i].Matrix.v2 = bVector4(m.direction.x, m.direction.y, m.direction.z, 0);
                markers[i].Matrix.v3 = bVector4(m.position.x, m.position.y, m.position.z, 1);
            }
            solid->PositionMarkerTable = markers;
            // The count is a signed byte, so a slot can carry at most 127 markers.
            solid->NumPositionMarkerTableEntries = static_cast<int8_t>(slot.second.size());
            // The model comes from the pool the car releases its models to, so it must not be made
            // with plain new or freed here as well.
            eModel *model = ::new (bMalloc(CarPartModelPool)) eModel(); // the car frees it
            model->Solid = solid;
            car.mCarPartModels[slot.first][CARPART_LOD_A].SetModel(model);
        }
        car.AABBMin = bVector3(-2, -1, 0), car.AABBMax = bVector3(2, 1, 1.5f);
        car.CarTimebaseStart = 0.0f;
        // Called once the models are attached, because the flares are made from the markers found
        // in them. A car built with no slots ends up without flares.
        car.CreateCarLightFlares();
        return car;
    }

    // Follows the car's list from its head, so the result is in list order, which the tests
    // compare by index. The cast needs the list node to sit at the start of the flare.
    static std::vector<eLightFlare *> Flares(CarRenderInfo &car)
    {
        std::vector<eLightFlare *> out;
        for (eNode32 *n = car.LightFlareList.GetHead(); n && !car.LightFlareList.EndOfList(n); n = n->Next)
            out.push_back(reinterpret_cast<eLightFlare *>(n));
        return out;
    }

    // Draws the car's flares 20 m ahead of the camera, its body matrix as given, after clearing
    // the log and the frame memory.
    void DrawFlares(CarRenderInfo &car, int force = 0, int reflexion = 0, int flags = 0,
                    const bMatrix4 &body = eMathIdentityMatrix)
    {
        // Clearing the log makes the counts of quads belong to this draw alone, and rewinding the
        // frame memory keeps repeated draws from using up the block.
        HostGXLogClear();
        CurrentBufferPos = frame;
        const bVector3 position(20.0f, 0, 0);
        // In the force argument bit 1 lights the headlights, 2 lights the brake lights and 8 puts
        // the headlights out. In the last argument 1 keeps just the police lights and 2 just the
        // brake lights; 0 draws them all.
        car.RenderFlaresOnCar(view, &position, &body, force, reflexion, flags);
    }

    // The colour of every quad drawn, in order.
    static std::vector<unsigned int> QuadColours()
    {
        std::vector<unsigned int> out;
        // Set by GXBegin and cleared by the next colour, so one colour is kept for each primitive
        // begun and those of its later vertices are skipped. The colours read as 0xRRGGBBAA.
        bool first = false;
        for (const std::string &call : HostGXLogCalls())
        {
            if (call.rfind("GXBegin(", 0) == 0)
                first = true;
            unsigned int c = 0;
            if (first && std::sscanf(call.c_str(), "GXColor1u32(0x%X)", &c) == 1)
            {
                out.push_back(c);
                first = false;
            }
        }
        return out;
    }
    // The colour the renderer gives a copy of the flare drawn by itself at that intensity.
    unsigned int DirectColour(const eLightFlare &flare, float intensity)
    {
        // The flare is copied so that whatever the renderer writes to it does not reach the car's
        // list. The placement matches the 20 m used by DrawFlares, otherwise the colours could not
        // be compared.
        eLightFlare copy = flare;
        bMatrix4 placed = eMathIdentityMatrix;
        placed.v3 = bVector4(20.0f, 0, 0, 1);
        // This wipes the log of an earlier draw, so a test has to take its QuadColours before it
        // asks for a direct colour.
        HostGXLogClear();
        eRenderLightFlare(view, &copy, &placed, intensity, REF_NONE, FLARE_NORM, 0.0f, 0, 1.0f);
        const std::vector<unsigned int> colours = QuadColours();
        // Just the first quad is reported, which matters for headlights, as they draw two. A
        // result of 0 means that nothing was drawn.
        return colours.empty() ? 0u : colours[0];
    }

    static constexpr int kFrameBytes = 65536;
    testsupport::ViewTableState views;
    std::unique_ptr<testsupport::CarDataChunks> data;
    testsupport::SharedStringPoolHold strings;
    std::unique_ptr<testsupport::LoadedChunks> textures;
    // Declared ahead of the cars: members are destroyed in reverse order, so the rides outlast any
    // car still in the list below.
    std::vector<std::unique_ptr<RideInfo>> rides;
    std::vector<std::unique_ptr<CarRenderInfo>> cars;
    std::vector<unsigned char *> solids;
    Camera camera;
    eView *view = nullptr;
    unsigned char *frame = nullptr;
    unsigned char *savedPos = nullptr, *savedEnd = nullptr;
    HostGXBackend *previous = nullptr;
    eLightFlareParams savedParams[NUM_SINGLE_LIGHT_FLARES];
    TextureInfo *savedTextures[NUM_LIGHT_FLARE_TEXTURES];
    eShaperLightRig savedRig;
};

// The cars stand on the +x side of the camera, so a flare facing along -x looks straight at it.
const bVector3 kTowardCamera(-1, 0, 0);
const bVector3 kUp(0, 0, 1);

TEST_F(CarLights, FlaresComeFromTheLightMarkersAndReverseLightsFromOneSlot)
{
    // The body carries a reverse light that must be ignored and a marker that is no light, while
    // the brake-light slot carries two reverse lights under one name. Different y values tell
    // markers of the same name apart.
    CarRenderInfo &car = Build(CARTYPE_COPSUV, {{CARSLOTID_BODY,
                                                 {{"LEFT_HEADLIGHT", bVector3(-2, 0.7f, 0.6f), kTowardCamera},
                                                  {"SPOILER", bVector3(1, 0, 1), kUp},
                                                  {"LEFT_REVERSE", bVector3(2, 0.5f, 0.5f), bVector3(1, 0, 0)},
                                                  {"COPLIGHTBLUE", bVector3(0, -0.3f, 1.5f), kUp}}},
                                                {CARSLOTID_BRAKELIGHT,
                                                 {{"LEFT_REVERSE", bVector3(2, 0.6f, 0.5f), bVector3(1, 0, 0)},
                                                  {"LEFT_REVERSE", bVector3(2, 0.4f, 0.5f), bVector3(1, 0, 0)},
                                                  {"RIGHT_BRAKELIGHT", bVector3(2, -0.6f, 0.7f), bVector3(1, 0, 0)}}}});
    // The expected order below rests on this: slots are walked from the highest number down, and
    // the markers within a slot in table order.
    ASSERT_GT(CARSLOTID_BRAKELIGHT, CARSLOTID_BODY) << "the brake-light slot is walked first";
    const std::vector<eLightFlare *> flares = Flares(car);
    struct Expected
    {
        const char *marker;
        signed char type, flags;
        float y;
    } expected[] = {
        {"LEFT_REVERSE", ELF_CAR_REVERSELIGHT, ELF_UNI_DIRECTIONAL, 0.6f},
        {"LEFT_REVERSE", ELF_CAR_REVERSELIGHT, ELF_UNI_DIRECTIONAL, 0.4f},
        {"RIGHT_BRAKELIGHT", ELF_CAR_BRAKELIGHT, ELF_UNI_DIRECTIONAL, -0.6f},
        {"LEFT_HEADLIGHT", ELF_CAR_HEADLIGHT, ELF_UNI_DIRECTIONAL, 0.7f},
        {"COPLIGHTBLUE", ELF_CAR_COPLIGHTBLUE, ELF_N_DIRECTIONAL, -0.3f},
    };
    ASSERT_EQ(flares.size(), std::size(expected)) << "the body's reverse light and its spoiler marker are left out";
    for (size_t i = 0; i < flares.size(); ++i)
    {
        EXPECT_EQ(flares[i]->NameHash, bStringHash(expected[i].marker)) << i;
        EXPECT_EQ(flares[i]->Type, expected[i].type) << i;
        EXPECT_EQ(flares[i]->Flags, expected[i].flags) << i;
        EXPECT_FLOAT_EQ(flares[i]->PositionY, expected[i].y) << i;
        // Creating a flare leaves its mirrored height at 0; it is filled in when the car is drawn
        // as a reflection.
        EXPECT_EQ(flares[i]->ReflectPosZ, 0.0f);
    }
    EXPECT_FLOAT_EQ(flares[3]->PositionX, -2.0f);
    EXPECT_FLOAT_EQ(flares[3]->DirectionX, -1.0f) << "the marker's third row";
    EXPECT_FLOAT_EQ(flares[4]->DirectionZ, 1.0f);
}

TEST_F(CarLights, BrakeTexturesFollowTheLampsAndTheHeadlightGlassTheWindscreen)
{
    CarRenderInfo &car = Build(CARTYPE_RACER00, {});
    UsedCarTextureInfo &u = car.mUsedTextureInfos;
    // The values are arbitrary names that differ from one another, so an entry that takes its
    // texture from the wrong source shows up in the comparison.
    const unsigned int off = 0x1111, on = 0x2222, glassOff = 0x3333, glassOn = 0x4444;
    u.ReplaceBrakelightHash[0] = off, u.ReplaceBrakelightHash[1] = on;
    u.ReplaceBrakelightGlassHash[0] = glassOff, u.ReplaceBrakelightGlassHash[1] = glassOn;
    u.ReplaceHeadlightHash[0] = 0x5555, u.ReplaceHeadlightHash[1] = 0x6666;
    u.ReplaceHeadlightGlassHash[1] = 0x7777;
    using T = CarRenderInfo;
    // The two tables agree on the headlamps but differ on the headlight glass: the master table
    // shows the windscreen's texture there, the carbon table the car's own lit glass.
    eReplacementTextureTable *m = car.MasterReplacementTextureTable, *c = car.CarbonReplacementTextureTable;
    // Each lamp entry answers its own lamp's texture name in the car's models.
    const struct
    {
        int id;
        const char *name;
    } names[] = {{T::REPLACETEX_OLD_HEADLIGHT_LEFT, "HEADLIGHT_LEFT"},
                 {T::REPLACETEX_OLD_HEADLIGHT_RIGHT, "HEADLIGHT_RIGHT"},
                 {T::REPLACETEX_OLD_HEADLIGHT_GLASS_LEFT, "HEADLIGHT_GLASS_LEFT"},
                 {T::REPLACETEX_OLD_HEADLIGHT_GLASS_RIGHT, "HEADLIGHT_GLASS_RIGHT"},
                 {T::REPLACETEX_OLD_BRAKELIGHT_LEFT, "BRAKELIGHT_LEFT"},
                 {T::REPLACETEX_OLD_BRAKELIGHT_RIGHT, "BRAKELIGHT_RIGHT"},
                 {T::REPLACETEX_OLD_BRAKELIGHT_CENTRE, "BRAKELIGHT_CENTRE"},
                 {T::REPLACETEX_OLD_BRAKELIGHT_GLASS_LEFT, "BRAKELIGHT_GLASS_LEFT"},
                 {T::REPLACETEX_OLD_BRAKELIGHT_GLASS_RIGHT, "BRAKELIGHT_GLASS_RIGHT"},
                 {T::REPLACETEX_OLD_BRAKELIGHT_GLASS_CENTRE, "BRAKELIGHT_GLASS_CENTRE"}};
    for (const auto &n : names)
        EXPECT_EQ(m[n.id].hOldNameHash, bStringHash(n.name)) << n.name;
    struct Case
    {
        // A lamp shows the lit texture when its bit is on and it is not broken. In the third case
        // 0x38 is on and 0x10 broken, so left and centre are lit and right is not.
        unsigned int onLights, broken;
        int forced;
        unsigned int left, right, centre;
    } cases[] = {
        {0, 0, 0, off, off, off},
        {LIGHT_BRAKELIGHTS, 0, 0, on, on, on},
        {LIGHT_BRAKELIGHTS, LIGHT_RBRAKE, 0, on, off, on},
        {0, LIGHT_LBRAKE, 1, on, on, off}, // forcing lights the sides, broken or not, never the centre
    };
    for (const Case &k : cases)
    {
        car.SetLights(k.onLights), car.SetBrokenLights(k.broken);
        ForceBrakelightsOn = k.forced;
        car.UpdateLightStateTextures();
        const unsigned int want[3] = {k.left, k.right, k.centre};
        for (int s = 0; s < 3; ++s)
        {
            // Adding s to the left entry reaches the right and centre ones, so the enum must keep
            // left, right and centre next to each other in all four groups.
            EXPECT_EQ(m[T::REPLACETEX_BRAKELIGHT_LEFT + s].hNewNameHash, want[s]) << s;
            EXPECT_EQ(m[T::REPLACETEX_OLD_BRAKELIGHT_LEFT + s].hNewNameHash, want[s]) << s;
            const unsigned int glass = want[s] == on ? glassOn : glassOff;
            EXPECT_EQ(m[T::REPLACETEX_BRAKELIGHT_GLASS_LEFT + s].hNewNameHash, glass) << s;
            EXPECT_EQ(m[T::REPLACETEX_OLD_BRAKELIGHT_GLASS_LEFT + s].hNewNameHash, glass) << s;
        }
    }
    // The last case above left the car with no lights on, so the lit texture found here does not
    // depend on the headlight bits.
    for (int id : {T::REPLACETEX_HEADLIGHT_LEFT, T::REPLACETEX_HEADLIGHT_RIGHT, T::REPLACETEX_OLD_HEADLIGHT_LEFT,
                   T::REPLACETEX_OLD_HEADLIGHT_RIGHT})
    {
        EXPECT_EQ(m[id].hNewNameHash, 0x6666u) << "headlamps always show lit";
        EXPECT_EQ(c[id].hNewNameHash, 0x6666u);
    }
    const unsigned int windscreen = m[T::REPLACETEX_WINDOW_FRONT].hNewNameHash;
    ASSERT_NE(windscreen, 0u);
    for (int id : {T::REPLACETEX_HEADLIGHT_GLASS_LEFT, T::REPLACETEX_HEADLIGHT_GLASS_RIGHT,
                   T::REPLACETEX_OLD_HEADLIGHT_GLASS_LEFT, T::REPLACETEX_OLD_HEADLIGHT_GLASS_RIGHT})
    {
        EXPECT_EQ(m[id].hNewNameHash, windscreen);
        EXPECT_EQ(c[id].hNewNameHash, 0x7777u);
    }
    // An unchanged name keeps the texture found for it; a changed one is looked up again.
    TextureInfo *found = GetTextureInfo(bStringHash("FLARE_A"), 0, 0);
    // A found texture is planted by hand so that a fresh lookup can be noticed. Both side lamps
    // are lit by force at this point, so the first update writes the same names and the planted
    // pointer has to survive it.
    m[T::REPLACETEX_BRAKELIGHT_LEFT].pTextureInfo = found;
    m[T::REPLACETEX_BRAKELIGHT_RIGHT].pTextureInfo = found;
    car.SetLights(LIGHT_RBRAKE), car.SetBrokenLights(0);
    ForceBrakelightsOn = 1;
    car.UpdateLightStateTextures();
    EXPECT_EQ(m[T::REPLACETEX_BRAKELIGHT_LEFT].pTextureInfo.Get(), found) << "still on";
    // Without the force and with no light on, the right lamp's name goes from lit to unlit. That
    // change has to drop the planted texture, or the lamp would go on showing the old one.
    ForceBrakelightsOn = 0;
    car.SetLights(0);
    car.UpdateLightStateTextures();
    EXPECT_TRUE(m[T::REPLACETEX_BRAKELIGHT_RIGHT].IsUnresolved());
}

// A racer with both headlights and the three brake lights, all facing the camera.
std::vector<std::pair<int, std::vector<MarkerDesc>>> RacerLights()
{
    return {{CARSLOTID_BODY,
             {{"LEFT_HEADLIGHT", bVector3(-2, 0.7f, 0.6f), kTowardCamera},
              {"RIGHT_HEADLIGHT", bVector3(-2, -0.7f, 0.6f), kTowardCamera},
              {"CENTRE_HEADLIGHT", bVector3(-2, 0, 0.6f), kTowardCamera},
              {"LEFT_BRAKELIGHT", bVector3(-2, 0.5f, 0.8f), kTowardCamera},
              {"RIGHT_BRAKELIGHT", bVector3(-2, -0.5f, 0.8f), kTowardCamera},
              {"CENTRE_BRAKELIGHT", bVector3(-2, 0, 0.9f), kTowardCamera}}}};
}

// Works up through the rules for a headlight: it is drawn without its light bit being set, bit 8
// of the force argument puts it out, ForceHeadlightsOn overrides that bit, and a broken lamp stays
// dark under both its own bit and a forced draw.
TEST_F(CarLights, ABrokenHeadlightStaysDarkEvenWhenForced)
{
    // Only the headlights draw (two quads each): the brake sets are turned off.
    SingleLightFlareParameters[ESLF_BRAKELIGHT_INNER].MinSize = 0.0f;
    SingleLightFlareParameters[ESLF_BRAKELIGHT_INNER].MaxSize = 0.0f;
    CarRenderInfo &car = Build(CARTYPE_RACER00, RacerLights());
    DrawFlares(car);
    // Two lamps at two quads each. The centre headlight has a marker in RacerLights but adds
    // nothing to the count.
    EXPECT_EQ(QuadColours().size(), 4u) << "both headlights, never the centre one";
    car.SetBrokenLights(LIGHT_LHEAD);
    DrawFlares(car, 1);
    EXPECT_EQ(QuadColours().size(), 2u);
    car.SetLights(LIGHT_LHEAD);
    DrawFlares(car, 1);
    EXPECT_EQ(QuadColours().size(), 2u) << "broken wins over on";
    car.SetBrokenLights(0), car.SetLights(0);
    DrawFlares(car, 8);
    EXPECT_TRUE(QuadColours().empty()) << "bit 8 puts the headlights off";
    ForceHeadlightsOn = 1;
    DrawFlares(car, 8);
    EXPECT_EQ(QuadColours().size(), 4u) << "forcing them on wins over bit 8";
}

// Measures intensity through colour: the flare is drawn directly at known levels first, and the
// car's own draws must then give the same colour. The car's levels are 16.5 when on, 1.5 when
// forced and 0.5 at rest, with 1.0 as the ceiling.
TEST_F(CarLights, BrakeLevelsAboveOneAreDrawnAtOne)
{
    // The brake light is seen at an angle, so its facing falloff shows what intensity it got.
    CarRenderInfo &car =
        Build(CARTYPE_RACER00, {{CARSLOTID_BODY, {{"LEFT_BRAKELIGHT", bVector3(0, 0, 0), bVector3(-0.6f, 0.8f, 0)}}}});
    const eLightFlare flare = *Flares(car)[0];
    const unsigned int atOne = DirectColour(flare, 1.0f), atHalf = DirectColour(flare, 0.5f);
    // These make sure the colour still changes above 1.0 at this angle. If it were already
    // saturated, a clamped and an unclamped level would look alike and the checks below would
    // prove nothing.
    ASSERT_NE(atOne, DirectColour(flare, 16.5f)) << "an unclamped level would draw brighter";
    ASSERT_NE(atOne, DirectColour(flare, 1.5f));
    car.SetLights(LIGHT_LBRAKE);
    DrawFlares(car);
    EXPECT_EQ(QuadColours(), std::vector<unsigned int>{atOne}) << "16.5 drawn at 1.0";
    car.SetLights(0);
    DrawFlares(car);
    EXPECT_EQ(QuadColours(), std::vector<unsigned int>{atHalf}) << "the resting level";
    DrawFlares(car, 2);
    EXPECT_EQ(QuadColours(), std::vector<unsigned int>{atOne}) << "1.5 forced on, drawn at 1.0";
    car.SetBrokenLights(LIGHT_LBRAKE);
    DrawFlares(car, 2);
    EXPECT_TRUE(QuadColours().empty());
}

TEST_F(CarLights, TrafficBrakeLightsDrawWithTheTrafficSetFromTheFirstPass)
{
    // Gives the traffic set a green of its own: 200 at the resting level of 0.5 comes out as 100,
    // which separates it from the ordinary brake-light set.
    SingleLightFlareParameters[ESLF_BRAKELIGHT_TRAFFIC_INNER].MaxColour[1] = 200.0f;
    CarRenderInfo &traffic =
        Build(CARTYPE_TRAFHA, {{CARSLOTID_BODY, {{"LEFT_BRAKELIGHT", bVector3(0, 0, 0), kTowardCamera}}}});
    CarRenderInfo &racer =
        Build(CARTYPE_RACER00, {{CARSLOTID_BODY, {{"LEFT_BRAKELIGHT", bVector3(0, 0, 0), kTowardCamera}}}});
    ASSERT_EQ(Flares(traffic)[0]->Type, ELF_CAR_BRAKELIGHT);
    DrawFlares(traffic, 0, 0, 2);
    // The draw rewrites the type in the car's own flare, so the change lasts beyond this draw.
    EXPECT_EQ(Flares(traffic)[0]->Type, ELF_CAR_TRAFFIC_BRAKELIGHT);
    const std::vector<unsigned int> trafficColours = QuadColours();
    ASSERT_EQ(trafficColours.size(), 1u);
    EXPECT_EQ((trafficColours[0] >> 16) & 0xFFu, 100u) << "green of the traffic set at the resting 0.5";
    DrawFlares(racer);
    EXPECT_EQ(Flares(racer)[0]->Type, ELF_CAR_BRAKELIGHT) << "only traffic cars";
    const std::vector<unsigned int> racerColours = QuadColours();
    ASSERT_EQ(racerColours.size(), 1u);
    EXPECT_NE(racerColours[0], trafficColours[0]);
}

TEST_F(CarLights, OnlyBrakeLightsWithFlagTwoAndOnlyPoliceLightsWithFlagOne)
{
    std::vector<std::pair<int, std::vector<MarkerDesc>>> slots = RacerLights();
    slots[0].second.push_back({"COPLIGHTORANGE", bVector3(0, 0, 1.5f), kUp});
    CarRenderInfo &car = Build(CARTYPE_COPSUV, slots);
    // The reverse and red police bits have no markers on this car. They draw nothing, because a
    // light bit switches flares that exist and does not make new ones.
    car.SetLights(LIGHT_HEADLIGHTS | LIGHT_REVERSE | LIGHT_COPRED);
    DrawFlares(car, 2);
    EXPECT_EQ(QuadColours().size(), 4u + 3u + 1u) << "headlights, brake lights, the orange lamp";
    DrawFlares(car, 2, 0, 2);
    // With flag 2 the three brake lights remain, at one quad each; the headlights and the orange
    // lamp drop out.
    EXPECT_EQ(QuadColours().size(), 3u);
    DrawFlares(car, 2, 0, 1);
    EXPECT_EQ(QuadColours().size(), 1u);
}

// Steps the car through the blink and checks two results of the same draw: the colour of the flare
// and the light in the characters' rig. The rig takes the lit lamp's colour and level, and goes
// back to its backup while both lamps are dark.
TEST_F(CarLights, RedAndBlueLampsBlinkInTurnAndLightTheCutSceneCharacters)
{
    CarRenderInfo &car =
        Build(CARTYPE_COPSUV,
              {{CARSLOTID_BODY,
                {{"COPLIGHTRED", bVector3(0, 0.3f, 1.5f), kUp}, {"COPLIGHTBLUE", bVector3(0, -0.3f, 1.5f), kUp}}}});
    enum Lit
    {
        kNone,
        kRed,
        kBlue
    };
    struct Case
    {
        float cosine; // cos(8 t)
        Lit colour;
    } cases[] = {{0.5f, kRed}, {-0.5f, kBlue}, {0.19f, kNone}, {-0.19f, kNone}, {0.21f, kRed}};
    view->NumCopsCherry = 0;
    for (const Case &c : cases)
    {
        // The blink is driven through the car's time base, so each case picks its moment by
        // setting this field and leaves the game clock alone.
        car.CarTimebaseStart = TimeAtBlink(c.cosine);
        car.SetLights(LIGHT_COPRED | LIGHT_COPBLUE);
        DrawFlares(car);
        const std::vector<unsigned int> colours = QuadColours();
        const eShaperLight &slot = ShaperLightsCharacters.Lights[Lightslot];
        if (c.colour == kNone)
        {
            EXPECT_TRUE(colours.empty()) << c.cosine;
            EXPECT_EQ(slot.CameraSpace, ShaperLightsCharactersBackup.Lights[Lightslot].CameraSpace);
            EXPECT_EQ(slot.Scale, ShaperLightsCharactersBackup.Lights[Lightslot].Scale) << "the rig is restored";
            continue;
        }
        ASSERT_EQ(colours.size(), 1u) << c.cosine;
        // Red is the top byte of the logged colour and blue the third, so a test for above zero
        // tells which lamp made the quad.
        const unsigned int red = colours[0] >> 24, blue = (colours[0] >> 8) & 0xFFu;
        EXPECT_EQ(red > 0, c.colour == kRed) << c.cosine;
        EXPECT_EQ(blue > 0, c.colour == kBlue) << c.cosine;
        const float t = car.CarTimebaseStart;
        // The light's scale is the pulse itself: 1 for a cosine of 0.5 and about 0.35 for 0.21.
        const float level = std::cos(24.0f * t) * std::cos(24.0f * t);
        EXPECT_EQ(slot.CameraSpace, LIGHT_WORLD_POSITION);
        EXPECT_NEAR(slot.Scale, level, 1e-4f) << "the running level of the lit colour";
        EXPECT_EQ(slot.Red, c.colour == kRed ? 0.8f : 0.2f);
        EXPECT_EQ(slot.Blue, c.colour == kRed ? 0.0f : 0.8f);
        // The rig is moved to the car, which DrawFlares puts at x = 20.
        EXPECT_FLOAT_EQ(ShaperLightsCharacters.position.x, 20.0f);
    }
    // The count goes up by one for each draw of the car, including those in the dark part of the
    // blink, so five cases give 5.
    EXPECT_EQ(view->NumCopsCherry, std::size(cases));
    // A car too small on screen draws no flares, yet its light bar is counted.
    const bVector3 far(200.0f, 0, 0);
    HostGXLogClear();
    car.RenderFlaresOnCar(view, &far, &eMathIdentityMatrix, 0, 0, 0);
    EXPECT_TRUE(QuadColours().empty());
    EXPECT_EQ(view->NumCopsCherry, std::size(cases) + 1);
    // Another view leaves the characters' rig alone.
    ShaperLightsCharacters = savedRig;
    // A moment when red is lit, so that a draw for the first player's view would change the rig.
    // An unchanged rig then shows that the choice of view made the difference.
    car.CarTimebaseStart = TimeAtBlink(0.5f);
    const bVector3 position(20.0f, 0, 0);
    car.RenderFlaresOnCar(eGetView(EVIEW_PLAYER2), &position, &eMathIdentityMatrix, 0, 0, 0);
    EXPECT_EQ(ShaperLightsCharacters.Lights[Lightslot].CameraSpace, savedRig.Lights[Lightslot].CameraSpace);
}

TEST_F(CarLights, ReflectionsDrawTheBeamUnlessTheCarIsTipped)
{
    CarRenderInfo &car =
        Build(CARTYPE_RACER00, {{CARSLOTID_BODY, {{"LEFT_BRAKELIGHT", bVector3(-2, 0, 0.8f), kTowardCamera}}}});
    car.mCar_elevation = 0.25f;
    DrawFlares(car, 0, 1);
    // The mirrored height is twice the elevation less the marker's own height: 0.5 - 0.8 = -0.3.
    EXPECT_FLOAT_EQ(Flares(car)[0]->ReflectPosZ, 2.0f * 0.25f - 0.8f) << "mirrored about the car's elevation";
    std::vector<unsigned int> colours = QuadColours();
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours[0], hcL) << "the beam comes first";
    std::vector<std::string> corners;
    // The beam is the first quad drawn, so the first four logged positions are its corners.
    for (const std::string &call : HostGXLogCalls())
        if (call.rfind("GXPosition3f32(", 0) == 0 && corners.size() < 4)
            corners.push_back(call);
    // The beam lies flat at z = 0, 20 long and 9.8 wide, centred on the car's line. The comparison
    // is on text, so it also depends on how the log prints its numbers.
    EXPECT_EQ(corners, (std::vector<std::string>{"GXPosition3f32(3, -4.9, 0)", "GXPosition3f32(23, -4.9, 0)",
                                                 "GXPosition3f32(23, 4.9, 0)", "GXPosition3f32(3, 4.9, 0)"}));
    DrawFlares(car);
    for (unsigned int c : QuadColours())
        EXPECT_NE(c, hcL) << "no beam outside reflections";
    // The third row is the car's up direction. Its z part is 0 here, and in the leaning case
    // further down it is cos 40 degrees, about 0.77, which still keeps the beam.
    bMatrix4 tipped = eMathIdentityMatrix; // on its side: up along -y
    tipped.v1 = bVector4(0, 0, 1, 0);
    tipped.v2 = bVector4(0, -1, 0, 0);
    DrawFlares(car, 0, 1, 0, tipped);
    for (unsigned int c : QuadColours())
        EXPECT_NE(c, hcL);
    bMatrix4 leaning = eMathIdentityMatrix; // 40 degrees over
    const float s = std::sin(0.6981317f), k = std::cos(0.6981317f);
    leaning.v1 = bVector4(0, k, s, 0);
    leaning.v2 = bVector4(0, -s, k, 0);
    DrawFlares(car, 0, 1, 0, leaning);
    colours = QuadColours();
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours[0], hcL);
}
// The car's light context takes the camera where it is in the world: its eye, in car space, then
// points from the car at the camera whichever way the car is turned.
TEST_F(CarLights, TheCarsLightContextLooksAtTheCameraFromTheCar)
{
    CarRenderInfo &car = Build(CARTYPE_RACER00, {});
    testsupport::MeshSolidDesc d;
    d.textures = {GetTextureInfo(bStringHash("FLARE_A"), 0, 0)};
    testsupport::MeshStripDesc strip;
    strip.numVerts = 4;
    d.strips.push_back(strip);
    testsupport::MeshSolid solid(d);
    eModel *model = ::new (bMalloc(CarPartModelPool)) eModel(); // the car frees it
    model->Solid = solid.solid;
    car.mCarPartModels[CARSLOTID_BODY][CARPART_LOD_A].SetModel(model);
    // The slot is enabled on the ride as well, since attaching a model to the car does not touch
    // the ride's parts.
    rides.back()->EnablePart(CARSLOTID_BODY);
    const int forced = ForceCarLOD;
    ForceCarLOD = CARPART_LOD_A;
    // The rows are the car's axes in the world. The camera lies at (-20, 0, 0) from the car;
    // against the first row that is 0 and against the second 20, so the eye in car space is near
    // (0, 20, 0).
    bMatrix4 body = eMathIdentityMatrix; // a quarter turn: the car's nose along world +y
    body.v0 = bVector4(0, 1, 0, 0);
    body.v1 = bVector4(-1, 0, 0, 0);
    const bVector3 position(20.0f, 0, 0);
    bMatrix4 tires[4], brakes[4];
    for (int i = 0; i < 4; ++i)
        tires[i] = brakes[i] = eMathIdentityMatrix;
    // Empties the buckets first, so that the search below meets what this draw queued and nothing
    // older.
    eFlushTextureBucketList();
    CurrentBufferPos = frame;
    const int drawn =
        car.Render(view, &position, &body, tires, brakes, nullptr, 0, 0, 0, 1.0f, CARPART_LOD_A, CARPART_LOD_A);
    // Put back before the assertion, which would leave the test on failure with the level of
    // detail still forced.
    ForceCarLOD = forced;
    ASSERT_EQ(drawn, 1);
    const eDynamicLightContext *light = nullptr;
    // The draw queues its work by texture, so the light context is reached through the buckets:
    // each list, each bucket in it, each render in the bucket, until one names this test's solid.
    for (bTList<eTextureBucket> &list : g_TextureBucketList)
        for (eTextureBucket *b = list.GetHead(); !list.EndOfList(b); b = b->GetNext())
            for (eDataRender *r = b->DataRenderList.GetHead(); !b->DataRenderList.EndOfList(r); r = r->GetNext())
                if (r->Solid == solid.solid)
                    light = static_cast<const eDynamicLightContext *>(r->LightContext);
    ASSERT_NE(light, nullptr);
    const bVector4 eye = light->LocalEyePosition;
    EXPECT_NEAR(eye.x, 0.0f, 1e-3f) << "the camera is straight off the car's side";
    EXPECT_GT(eye.y, 0.0f);
    // The queued renders point at the solid owned by this test, so they are dropped before it goes
    // out of scope.
    eFlushTextureBucketList();
}
// The width of every quad drawn, from its first two logged corners.
std::vector<float> QuadWidths()
{
    const std::vector<bVector3> corners = testsupport::LoggedPositions();
    std::vector<float> out;
    // Corners come in fours, and adding 3 to the index keeps the bound right for an empty log,
    // where subtracting from the unsigned size would wrap round.
    for (size_t i = 0; i + 3 < corners.size(); i += 4)
    {
        const bVector3 across = corners[i + 1] - corners[i];
        out.push_back(std::sqrt(bDot(&across, &across)));
    }
    return out;
}

TEST_F(CarLights, PoliceLightsForTheEnvironmentMapAreTenTimesTheSize)
{
    CarRenderInfo &car = Build(CARTYPE_COPSUV, {{CARSLOTID_BODY, {{"COPLIGHTORANGE", bVector3(0, 0, 1.5f), kUp}}}});
    DrawFlares(car, 0, 0, 1);
    // The widths are taken before the log is cleared for the direct draw, which serves as the
    // measure of normal size. Both draws use the same flare and place, so their ratio leaves just
    // the scaling done by the car.
    const std::vector<float> widths = QuadWidths();
    ASSERT_EQ(widths.size(), 1u);
    eLightFlare copy = *Flares(car)[0];
    bMatrix4 placed = eMathIdentityMatrix;
    placed.v3 = bVector4(20.0f, 0, 0, 1);
    HostGXLogClear();
    eRenderLightFlare(view, &copy, &placed, 1.0f, REF_NONE, FLARE_ENV, 0.0f, 0, 1.0f);
    const std::vector<float> plain = QuadWidths();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_NEAR(widths[0] / plain[0], 10.0f, 1e-3f);
}

TEST_F(CarLights, FlashingHeadlightsShareTheFlickerLeftAgainstRight)
{
    CarRenderInfo &car = Build(CARTYPE_COPSUV, {{CARSLOTID_BODY,
                                                 {{"LEFT_HEADLIGHT", bVector3(2, 0.5f, 0.6f), kTowardCamera},
                                                  {"RIGHT_HEADLIGHT", bVector3(2, -0.5f, 0.6f), kTowardCamera}}}});
    const std::vector<eLightFlare *> flares = Flares(car);
    ASSERT_EQ(flares.size(), 2u);
    // cos(12 t) is 0.25 at this time, which the left headlight takes as its level; the right one
    // takes the rest, 1 - 0.25 = 0.75.
    car.CarTimebaseStart = std::acos(0.25f) / 12.0f; // the white lamps' flicker at 0.25
    // The car has no white police marker. The bit alone is enough to set its headlights flashing.
    car.SetLights(LIGHT_COPWHITE);
    DrawFlares(car);
    const std::vector<unsigned int> colours = QuadColours();
    ASSERT_EQ(colours.size(), 4u) << "two quads each";
    for (int i = 0; i < 2; ++i)
    {
        const bool left = flares[i]->NameHash == bStringHash("LEFT_HEADLIGHT");
        // The quads come in the order of the flare list, two for each headlight, so flare i starts
        // at quad 2 * i. The colours were copied out above because DirectColour clears the log.
        EXPECT_EQ(colours[2 * i], DirectColour(*flares[i], left ? 0.25f : 0.75f)) << (left ? "left" : "right");
    }
}

} // namespace car_lights_test
