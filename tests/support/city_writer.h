#pragma once
// The city of the synthesised disc: region "QR" of track 2000, a grid of blocks and streets cut
// into streamed sections, with its roads, collision, scenery, textures and look. Test and demo
// data in the game's own formats; the disc writer composes it.
//
//   AddCityAttributes(schema, db)      the looks, the cameras, the road surfaces in "db"
//   CityFiles city = WriteCity();      "TRACKS\QR.BUN", "TRACKS\STREAMQR.BUN", "GLOBAL\DYNTEX.BIN"
//
// Simulation coordinates (x across, y up, z north); the track data's ground plane is (z, -x).
// The grid: 5 x 5 tiles of 100 m, rows along +z lettered A to E from z = -50, columns 1 to 5
// along +x from x = -250. Each tile is one scenery section (row letter x 100 + column), with a
// 20 m street along each of its centre lines and a building in each quarter, so the streets run
// along x = -200, -100, 0, 100, 200 and z = 0, 100, ... 400 and the blocks between them are
// 6 x 6. The north-south avenue at x = 0 runs through column 3 (sections A3 to E3), from z = -50
// to z = 450, where the quick race "qr.1.0" starts at z = 40.
#include "base/umath.h"
#include "support/track_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
class VaultSchema;
class VaultDesc;

struct CityLayout
{
    static constexpr int kRows = 5;
    static constexpr int kColumns = 5;
    static constexpr float kTile = 100.0f;     // m
    static constexpr float kMinX = -250.0f;    // the grid's west edge
    static constexpr float kMinZ = -50.0f;     // its south edge
    static constexpr float kStreetHalf = 10.0f; // half a street's width (two lanes each way)
    static constexpr float kBuildingNear = 15.0f; // a building's sides from its tile's centre lines
    static constexpr float kBuildingFar = 45.0f;
    // A street's width from building to building, the pavements with the road: as wide as a car
    // can drive, and so as wide as a race's gate across it must be.
    static constexpr float kBetweenBuildings = 2.0f * kBuildingNear;
    static constexpr float kLaneWidth = 3.5f;
    static constexpr float kLampHeight = 6.0f; // the lamp posts' lights, m above the pavement
    static constexpr int kTrack = 2000;
    // The shared sections, always resident: geometry (the lamp post) and textures.
    static constexpr int kSharedGeometry = 2400;
    static constexpr int kSharedTextures = 2500;
    // Their twins, which a split-screen race streams in their place (U00 and W00).
    static constexpr int kSplitScreenSharedGeometry = 2100;
    static constexpr int kSplitScreenSharedTextures = 2300;
    // The zone of the long view down the avenue: it lists every section of the city.
    static constexpr int kDenseZone = 203; // B3

    static int Section(int row, int column) { return (row + 1) * 100 + column + 1; }
    static float CentreX(int column) { return kMinX + (static_cast<float>(column) + 0.5f) * kTile; }
    static float CentreZ(int row) { return kMinZ + (static_cast<float>(row) + 0.5f) * kTile; }
    // A building's height, m (they differ from tile to tile).
    static float BuildingHeight(int row, int column) { return 20.0f + static_cast<float>((row * 3 + column) % 4) * 5.0f; }
};

// The colours of the city's textures (8-bit red, green, blue): each texture is its base colour
// with a grid of lines in the second every `period` texels.
struct CityTexture
{
    const char *kind;
    uint16_t size;
    uint8_t base[3];
    uint8_t line[3];
    int period;
};
extern const CityTexture kCityRoad, kCityPavement, kCityWall, kCityRoof;
// The sky's six textures, as the sky names them (main and cap of each layer; no overcast pair).
constexpr int kNumCitySkyTextures = 6;
extern const CityTexture kCitySkyTextures[kNumCitySkyTextures];

struct CitySection
{
    int number;
    int bytes; // its size in the stream file
};

struct CityFiles
{
    std::vector<uint8_t> region; // "TRACKS\QR.BUN"
    std::vector<uint8_t> stream; // "TRACKS\STREAMQR.BUN"
    std::vector<uint8_t> dynamicTextures; // "GLOBAL\DYNTEX.BIN": the sky's streamed textures
    std::vector<CitySection> sections;
    // The region's section table chunk (0x34110) within region, for tests that damage it.
    size_t sectionTableAt = 0;
    size_t sectionTableSize = 0;
};

// The whole city; `zones` are track-path zones beside its streaming ones (in track coordinates).
CityFiles WriteCity(const std::vector<ZoneSpec> &zones = {});

// The city's vault content in "db": the "visuallook" collections "default", "sunset", "uves" and
// "copcam"; the "simsurface" collections "kerb" and "wall" beside the race's "asphalt" (the class
// must already declare the tyre grips); the "camerainfo" collections of the chase views and the
// "ecar" "default" record naming them (bumper, hood, near, far and high selectable, drift and
// pursuit not).
void AddCityAttributes(VaultSchema &schema, VaultDesc &db);
} // namespace testsupport
