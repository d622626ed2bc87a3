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
} // namespace testsupport
