#pragma once
// Builds a region's streaming data for tests: the stream file (each section a small chunk tree
// whose loader, registered here, records loads, unloads and moves), and the track chunks with
// the section table (0x34110), info (0x34111), barriers (0x34112) and disc bundles (0x34113),
// little-endian as on disc. Also square boundaries, drivable sections and prediction zones
// for the visible-section and track-path managers.
#include "base/bvector.h"

#include <cstdint>
#include <string>
#include <vector>

struct VisibleSectionBoundary;
struct DrivableScenerySection;
struct TrackPathZone;

namespace testsupport
{
// The chunk of a test section's tree: a container holding one data chunk with the number.
constexpr uint32_t kTrackSectionChunk = 0x8003FF10;
constexpr uint32_t kTrackSectionDataChunk = 0x0003FF11;

struct TrackChunkEvent
{
    enum Kind
    {
        LOAD,
        UNLOAD
    };
    Kind kind;
    int sectionNumber;
    uintptr_t address;  // of the container chunk
    int movementOffset; // ChunkMovementOffset during the call
    bool operator==(const TrackChunkEvent &o) const
    {
        return kind == o.kind && sectionNumber == o.sectionNumber && address == o.address &&
               movementOffset == o.movementOffset;
    }
};
// What the section loader saw, in order; tests clear it.
std::vector<TrackChunkEvent> &TrackChunkEvents();
void ClearTrackChunkEvents();

struct TrackSectionSpec
{
    int number;          // letter index x 100 + n
    int dataBytes = 256; // filler inside the tree
    int priority = 0;    // SectionPriority
    bVector2 centre{0.0f, 0.0f};
    int baseLoadingPriority = 0;
    float radius = 50.0f;
    // The section's real bytes (its chunks, 128-aligned inside); empty: the test tree above.
    std::vector<uint8_t> bytes = {};
};

// Names the members by section number, in file order.
struct TrackBundleSpec
{
    std::vector<int> members;
};

struct TrackStreamFiles
{
    std::vector<uint8_t> streamFile;  // the region stream file
    std::vector<uint8_t> trackChunks; // the streaming chunks, each data start 16-aligned
    std::vector<int> sectionOffsets;  // of each section in the stream file
    std::vector<int> sectionSizes;
};

// Sections are stored 128-aligned and back to back, bundles' members consecutive.
TrackStreamFiles WriteTrackStream(const std::vector<TrackSectionSpec> &sections,
                                  const std::vector<TrackBundleSpec> &bundles = {},
                                  const std::vector<bVector2> &barrierPoints = {});
// The section tree alone (what a section's bytes in the stream file are).
std::vector<uint8_t> WriteTrackSectionTree(const TrackSectionSpec &section);
// "%c%d".
std::string TrackSectionName(int number);

// Records built in memory, owned by the caller (the vectors hold the bytes).
std::vector<uint8_t> SquareBoundary(int sectionNumber, bVector2 min, bVector2 max);
std::vector<uint8_t> DrivableSection(int sectionNumber, VisibleSectionBoundary *boundary,
                                     const std::vector<short> &visible);
// One streamer-prediction zone (a box) listing up to four section numbers.
std::vector<uint8_t> PredictionZone(bVector2 min, bVector2 max, const std::vector<int> &sections,
                                    float elevation = 0.0f);

// The track data's chunks, little-endian as on disc. Each buffer starts with its chunk (data
// 16-aligned where the format aligns it, with a padding chunk before when needed); load it
// whole with LoadChunks.
struct BoundarySpec
{
    int number;
    std::vector<bVector2> points; // the box is theirs
};
// An axis-aligned square outline.
BoundarySpec SquareOutline(int number, bVector2 min, bVector2 max);
struct DrivableSpec
{
    int number;
    std::vector<short> visible;
    int capacity = -1; // MaxVisibleSections; -1: the visible count
};
struct LoadingSectionSpec
{
    std::string name;
    std::vector<short> drivable;
    std::vector<short> extra;
};
struct VisibilitySpec
{
    int lodOffset = 10;
    std::vector<short> drivableInRegion;
    std::vector<BoundarySpec> boundaries;
    std::vector<DrivableSpec> drivables;
    std::vector<LoadingSectionSpec> loading;
};
// Container 0x80034150: info, boundaries, drivable sections, loading sections.
std::vector<uint8_t> WriteVisibleSections(const VisibilitySpec &spec);
struct OverlayEntrySpec
{
    bool add;
    short drivable;
    short section;
};
// Chunk 0x34158.
std::vector<uint8_t> WriteVisibleSectionOverlay(const std::string &name, const std::vector<OverlayEntrySpec> &entries);

struct MarkerSpec
{
    unsigned int nameHash;
    int trackNumber = 0;
    bVector3 position{0.0f, 0.0f, 0.0f};
    uint16_t angle = 0;
    int param = 0;
};
// Chunk 0x34146.
std::vector<uint8_t> WriteTrackPositionMarkers(const std::vector<MarkerSpec> &markers);
struct TrackInfoSpec
{
    int trackNumber;
    std::string region;
    std::string name = "";
    unsigned int trackLength = 0; // stored unswapped
    float timeToBeatForwards = 0.0f;
    // The map's calibration: the map-plane point of its upper-left corner and its width (m); 0
    // leaves the track without a map.
    bVector2 mapUpperLeft{0.0f, 0.0f};
    float mapWidthMetres = 0.0f;
};
// Chunk 0x34201.
std::vector<uint8_t> WriteTrackInfo(const std::vector<TrackInfoSpec> &tracks);
struct ZoneSpec
{
    int type;
    std::vector<bVector2> points; // the box is theirs
    std::vector<int> data = {};
};
// Container 0x80034147 with its zones (0x3414A), in the order given.
std::vector<uint8_t> WriteTrackPath(const std::vector<ZoneSpec> &zones);
struct BarrierSpec
{
    bVector2 a, b;
    unsigned int groupHash;
};
// Chunk 0x3414D.
std::vector<uint8_t> WriteTrackPathBarriers(const std::vector<BarrierSpec> &barriers);
struct TrackOBBSpec
{
    unsigned int typeNameHash;
    bVector3 position;
    bVector3 dims;
};
// Chunk 0x34191 (identity rotation).
std::vector<uint8_t> WriteTrackOBBs(const std::vector<TrackOBBSpec> &boxes);
} // namespace testsupport
