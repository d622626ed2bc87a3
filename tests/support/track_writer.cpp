/*
 * Turns spec structs into binary track records by appending one field at a time with small Put
 * helpers, then wraps the finished records in chunks through ChunkWriter. WriteTrackStream lays
 * out the section bytes first, because its table, bundle and info records store the offsets and
 * sizes that come out of that layout. SquareBoundary, DrivableSection and PredictionZone work
 * differently: they overlay the real structs on a zeroed buffer and return objects in the host's
 * layout, without a chunk around them. A chunk loader registered at start-up appends to one shared
 * event log, which keeps growing until ClearTrackChunkEvents empties it.
 */
#include "support/track_writer.h"

#include "base/chunk.h"
#include "data/resource_file.h"
#include "support/chunk_writer.h"
#include "track/path_zone.h"
#include "track/track_info.h"
#include "track/track_marker.h"
#include "track/track_obb.h"
#include "track/track_path.h"
#include "track/track_streamer.h"
#include "track/visible_section.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace testsupport
{
namespace
{
// Both the spacing of sections in the stream file and the unit of the member offsets in a bundle
// record, so the two uses have to change together.
constexpr int kSectionAlignment = 128;

// Reads the number back from the tree that WriteTrackSectionTree builds, or gives -1 when the
// container does not have that shape. The 12 bytes are the inner chunk's 8-byte header and the
// 4-byte number, so the size is checked before the inner chunk is touched.
int SectionNumberOf(bChunk *chunk)
{
    if (chunk->GetSize() < 12)
        return -1;
    bChunk *data = chunk->GetFirstChunk();
    if (data->GetID() != kTrackSectionDataChunk || data->GetSize() < 4)
        return -1;
    int number;
    memcpy(&number, data->GetData(), 4);
    return number;
}

// Returns 0 and logs nothing for a chunk with another id, and 1 once the event is stored. The
// movement offset is a global, so its value is copied into the event during the call.
int Record(bChunk *chunk, TrackChunkEvent::Kind kind)
{
    if (chunk->GetID() != kTrackSectionChunk)
        return 0;
    TrackChunkEvents().push_back(
        {kind, SectionNumberOf(chunk), reinterpret_cast<uintptr_t>(chunk), ChunkMovementOffset});
    return 1;
}

int LoaderTestSection(bChunk *chunk)
{
    return Record(chunk, TrackChunkEvent::LOAD);
}

int UnloaderTestSection(bChunk *chunk)
{
    return Record(chunk, TrackChunkEvent::UNLOAD);
}

// Constructing this object is what registers the two functions for the container's id; nothing
// calls them directly.
bChunkLoader gLoaderTestSection(kTrackSectionChunk, LoaderTestSection, UnloaderTestSection);

// Rounds the size up to the next multiple and fills with zeros: 300 bytes aligned to 128 become
// 384, while 256 or 0 bytes stay as they are.
void PadTo(std::vector<uint8_t> &bytes, size_t alignment)
{
    bytes.resize((bytes.size() + alignment - 1) / alignment * alignment, 0);
}

// Shifting puts the low byte first whatever the host's byte order: 0x34110 is stored as 10 41 03
// 00.
void PutWord(std::vector<uint8_t> &bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutHalf(std::vector<uint8_t> &bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Copies the bit pattern instead of converting the value, so 1.0f is stored as 00 00 80 3F.
void PutFloat(std::vector<uint8_t> &bytes, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    PutWord(bytes, bits);
}

// Writes exactly size bytes. A shorter name is filled up with zeros; one that is as long or longer
// is cut and has no terminator, so a caller that needs one passes a smaller size and adds the zero
// itself.
void PutName(std::vector<uint8_t> &bytes, const std::string &name, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// One 92-byte entry of the section table. The fields are written strictly in the record's order,
// so adding, dropping or resizing one shifts everything after it.
std::vector<uint8_t> SectionRecord(const TrackSectionSpec &spec, int offset, int size)
{
    std::vector<uint8_t> r;
    PutName(r, TrackSectionName(spec.number), 8);
    PutHalf(r, static_cast<uint16_t>(spec.number));
    r.push_back(0); // WasRendered
    r.push_back(0); // CurrentlyVisible
    PutWord(r, UNLOADED);
    PutWord(r, TRACK_STREAMING_FILE_REGION);
    PutWord(r, static_cast<uint32_t>(offset));
    PutWord(r, static_cast<uint32_t>(size));
    PutWord(r, static_cast<uint32_t>(size)); // stored plain
    PutWord(r, static_cast<uint32_t>(size)); // PermSize
    PutWord(r, static_cast<uint32_t>(spec.priority));
    PutFloat(r, spec.centre.x);
    PutFloat(r, spec.centre.y);
    PutFloat(r, spec.radius);
    PutWord(r, 0);      // Checksum
    PutWord(r, 0);      // LastNeededTimestamp
    PutWord(r, 0);      // UnactivatedFrameCount
    PutWord(r, 0);      // LoadedTime
    PutWord(r, static_cast<uint32_t>(spec.baseLoadingPriority));
    for (int i = 0; i < 5; ++i)
        PutWord(r, 0); // LoadingPriority, pMemory, pDiscBundle, LoadedSize, pBoundary
    return r;
}
} // namespace

// A function-local static is created on first use, so the log exists however early a loader runs.
// The loader and the tests share this one vector by reference.
std::vector<TrackChunkEvent> &TrackChunkEvents()
{
    static std::vector<TrackChunkEvent> events;
    return events;
}

// Swapping with an empty temporary also releases the storage, which clear() would keep. The vector
// object itself stays, so references from TrackChunkEvents remain valid.
void ClearTrackChunkEvents()
{
    std::vector<TrackChunkEvent>().swap(TrackChunkEvents());
}

// The hundreds choose the letter and the rest is printed without a leading zero: 315 gives "C15"
// and 305 gives "C5". Numbers from 100 to 2699 cover A to Z.
std::string TrackSectionName(int number)
{
    return std::string(1, static_cast<char>(number / 100 + 'A' - 1)) + std::to_string(number % 100);
}

// The number has to be the first word of the inner chunk, as SectionNumberOf reads it there. The
// filler counts up from the number's low byte and wraps at 256, so sections whose low bytes differ
// get different contents.
std::vector<uint8_t> WriteTrackSectionTree(const TrackSectionSpec &section)
{
    ChunkWriter w;
    w.Begin(kTrackSectionChunk).Begin(kTrackSectionDataChunk).Word(static_cast<uint32_t>(section.number));
    for (int i = 0; i < section.dataBytes; ++i)
        w.Byte(static_cast<uint8_t>(section.number + i));
    w.End().End();
    return w.Bytes();
}

TrackStreamFiles WriteTrackStream(const std::vector<TrackSectionSpec> &sections,
                                  const std::vector<TrackBundleSpec> &bundles,
                                  const std::vector<bVector2> &barrierPoints)
{
    TrackStreamFiles files;
    std::vector<uint8_t> table;
    for (const TrackSectionSpec &spec : sections)
    {
        // A spec with its own bytes is stored as given, and dataBytes then has no effect.
        std::vector<uint8_t> tree = spec.bytes.empty() ? WriteTrackSectionTree(spec) : spec.bytes;
        // Padding comes before the offset is taken, so each section starts on a multiple of 128.
        // The size recorded is the unpadded one: after a 300-byte section at 0, the next starts at
        // 384, yet the first is still listed as 300 bytes.
        PadTo(files.streamFile, kSectionAlignment);
        const int offset = static_cast<int>(files.streamFile.size());
        files.streamFile.insert(files.streamFile.end(), tree.begin(), tree.end());
        files.sectionOffsets.push_back(offset);
        files.sectionSizes.push_back(static_cast<int>(tree.size()));
        std::vector<uint8_t> record = SectionRecord(spec, offset, static_cast<int>(tree.size()));
        table.insert(table.end(), record.begin(), record.end());
    }
    // Pads the end of the last section too. The info chunk below stores this padded length.
    PadTo(files.streamFile, kSectionAlignment);

    std::vector<uint8_t> bundleBytes;
    for (const TrackBundleSpec &bundle : bundles)
    {
        int first = -1;
        int last = -1;
        std::vector<int> indices;
        // Translates section numbers into positions in the sections list. Each member must match
        // exactly one section, since indices is later read in step with members, and a bundle
        // needs at least one member for front() and back().
        for (int number : bundle.members)
            for (size_t i = 0; i < sections.size(); ++i)
                if (sections[i].number == number)
                    indices.push_back(static_cast<int>(i));
        // The bundle's range runs from the start of its first member to the unpadded end of its
        // last, which is why members are given in file order. Two 300-byte sections at 0 and 384
        // make a range of 684 bytes.
        first = files.sectionOffsets[indices.front()];
        last = files.sectionOffsets[indices.back()] + files.sectionSizes[indices.back()];
        PutWord(bundleBytes, static_cast<uint32_t>(first));
        PutWord(bundleBytes, static_cast<uint32_t>(last - first));
        PutName(bundleBytes, "BUNDLE", 11);
        bundleBytes.push_back(static_cast<uint8_t>(bundle.members.size()));
        for (size_t m = 0; m < bundle.members.size(); ++m)
        {
            PutHalf(bundleBytes, static_cast<uint16_t>(bundle.members[m]));
            // Counted in 128-byte units from the bundle's start, so a member 384 bytes in is
            // stored as 3. The division is exact because every section offset is aligned.
            PutHalf(bundleBytes, static_cast<uint16_t>((files.sectionOffsets[indices[m]] - first) / kSectionAlignment));
            PutWord(bundleBytes, 0);
        }
    }

    std::vector<uint8_t> info;
    PutWord(info, 0);
    PutWord(info, static_cast<uint32_t>(files.streamFile.size()));
    std::vector<uint8_t> barriers;
    for (const bVector2 &p : barrierPoints)
    {
        PutFloat(barriers, p.x);
        PutFloat(barriers, p.y);
    }

    ChunkWriter w;
    w.Align(16).Data(BCHUNK_TRACK_STREAMING_SECTIONS, table);
    w.Align(16).Data(BCHUNK_TRACK_STREAMING_INFO, info);
    // Barriers and bundles are optional: with none given, the chunk is left out altogether instead
    // of being written empty.
    if (!barriers.empty())
        w.Align(16).Data(BCHUNK_TRACK_STREAMING_BARRIERS, barriers);
    if (!bundleBytes.empty())
        w.Align(16).Data(BCHUNK_TRACK_STREAMING_DISC_BUNDLES, bundleBytes);
    files.trackChunks = w.Bytes();
    return files;
}

// The points go round the square from min through (max.x, min.y), max and (min.x, max.y).
// SquareOutline and PredictionZone use the same order.
std::vector<uint8_t> SquareBoundary(int sectionNumber, bVector2 min, bVector2 max)
{
    std::vector<uint8_t> bytes(sizeof(VisibleSectionBoundary), 0);
    VisibleSectionBoundary *b = reinterpret_cast<VisibleSectionBoundary *>(bytes.data());
    b->SectionNumber = static_cast<short>(sectionNumber);
    b->NumPoints = 4;
    b->BBoxMin = min;
    b->BBoxMax = max;
    b->Centre = bVector2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    b->Points[0] = min;
    b->Points[1] = bVector2(max.x, min.y);
    b->Points[2] = max;
    b->Points[3] = bVector2(min.x, max.y);
    return bytes;
}

// Sized by hand because the section list at the end has a variable length: three visible sections
// take 20 + 6 + 2 = 28 bytes. The boundary is stored as a pointer, so it must outlive the returned
// bytes. The counts go through signed char, which holds at most 127.
std::vector<uint8_t> DrivableSection(int sectionNumber, VisibleSectionBoundary *boundary,
                                     const std::vector<short> &visible)
{
    std::vector<uint8_t> bytes(20 + 2 * visible.size() + 2, 0);
    DrivableScenerySection *d = reinterpret_cast<DrivableScenerySection *>(bytes.data());
    d->pBoundary = boundary;
    d->SectionNumber = static_cast<short>(sectionNumber);
    d->MaxVisibleSections = static_cast<signed char>(visible.size());
    d->MostVisibleSections = static_cast<signed char>(visible.size());
    d->NumVisibleSections = static_cast<short>(visible.size());
    memcpy(d->VisibleSections, visible.data(), visible.size() * sizeof(short));
    return bytes;
}

std::vector<uint8_t> PredictionZone(bVector2 min, bVector2 max, const std::vector<int> &sections, float elevation)
{
    const int numPoints = 4;
    std::vector<uint8_t> bytes(TrackPathZone::kHeaderSize + 8 * numPoints, 0);
    TrackPathZone *z = reinterpret_cast<TrackPathZone *>(bytes.data());
    z->Type = TRACK_PATH_ZONE_STREAMER_PREDICTION;
    z->Elevation = elevation;
    z->BBoxMin = min;
    z->BBoxMax = max;
    // Sections after the fourth are dropped, and unused slots keep the zero from the buffer.
    for (size_t i = 0; i < sections.size() && i < 4; ++i)
        z->Data[i] = sections[i];
    z->NumPoints = numPoints;
    z->MemoryImageSize = static_cast<short>(bytes.size());
    z->Points[0] = min;
    z->Points[1] = bVector2(max.x, min.y);
    z->Points[2] = max;
    z->Points[3] = bVector2(min.x, max.y);
    return bytes;
}

namespace
{
// Writes min x, min y, max x, max y. Without points the box is all zeros, as there is no first
// point to start from.
void PutBox(std::vector<uint8_t> &bytes, const std::vector<bVector2> &points)
{
    bVector2 min = points.empty() ? bVector2(0, 0) : points[0];
    bVector2 max = min;
    for (const bVector2 &p : points)
    {
        min = bVector2(std::min(min.x, p.x), std::min(min.y, p.y));
        max = bVector2(std::max(max.x, p.x), std::max(max.y, p.y));
    }
    PutFloat(bytes, min.x);
    PutFloat(bytes, min.y);
    PutFloat(bytes, max.x);
    PutFloat(bytes, max.y);
}

void PutPoints(std::vector<uint8_t> &bytes, const std::vector<bVector2> &points)
{
    for (const bVector2 &p : points)
    {
        PutFloat(bytes, p.x);
        PutFloat(bytes, p.y);
    }
}

// The filler lies inside the chunk, so the chunk's size includes it. With an 8-byte header at the
// start of the buffer, eight zeros follow and the records begin at byte 16.
std::vector<uint8_t> AlignedChunk(uint32_t id, const std::vector<uint8_t> &records)
{
    ChunkWriter w;
    w.Begin(id);
    // Pad inside the chunk to the first 16-byte boundary after its header (buffer-relative).
    while (w.Bytes().size() % 16 != 0)
        w.Byte(0);
    w.Bytes(records.data(), records.size());
    w.End();
    return w.Bytes();
}
} // namespace

BoundarySpec SquareOutline(int number, bVector2 min, bVector2 max)
{
    return {number, {min, bVector2(max.x, min.y), max, bVector2(min.x, max.y)}};
}

std::vector<uint8_t> WriteVisibleSections(const VisibilitySpec &spec)
{
    std::vector<uint8_t> info;
    PutWord(info, static_cast<uint32_t>(spec.lodOffset));
    PutWord(info, static_cast<uint32_t>(spec.drivableInRegion.size()));
    for (short n : spec.drivableInRegion)
        PutHalf(info, static_cast<uint16_t>(n));
    // An odd number of shorts leaves the size off a word boundary: three make 8 + 6 = 14 bytes,
    // padded to 16. The count written above still says 3, so the filler is not counted as an
    // entry.
    while (info.size() % 4 != 0)
        info.push_back(0);

    std::vector<uint8_t> boundaries;
    for (const BoundarySpec &b : spec.boundaries)
    {
        // Each record takes 36 bytes plus 8 per point, so a square takes 68. The point count is a
        // single byte.
        PutWord(boundaries, 0);
        PutWord(boundaries, 0);
        PutHalf(boundaries, static_cast<uint16_t>(b.number));
        boundaries.push_back(static_cast<uint8_t>(b.points.size()));
        boundaries.push_back(0);
        PutBox(boundaries, b.points);
        PutWord(boundaries, 0); // Centre
        PutWord(boundaries, 0);
        PutPoints(boundaries, b.points);
    }

    std::vector<uint8_t> drivables;
    for (const DrivableSpec &d : spec.drivables)
    {
        // Capacity sets how many slots are written, and the visible count how many are in use: 3
        // visible with capacity 5 gives three numbers and two zeros. A given capacity must not be
        // below the visible count, because the count is stored unclipped.
        const int capacity = d.capacity < 0 ? static_cast<int>(d.visible.size()) : d.capacity;
        for (int i = 0; i < 3; ++i)
            PutWord(drivables, 0); // links, pBoundary
        PutHalf(drivables, static_cast<uint16_t>(d.number));
        drivables.push_back(static_cast<uint8_t>(d.visible.size()));
        drivables.push_back(static_cast<uint8_t>(capacity));
        PutHalf(drivables, static_cast<uint16_t>(d.visible.size()));
        for (int i = 0; i < capacity; ++i)
            PutHalf(drivables, i < static_cast<int>(d.visible.size()) ? static_cast<uint16_t>(d.visible[i]) : 0);
        PutHalf(drivables, 0); // Padding
    }

    std::vector<uint8_t> loading;
    for (const LoadingSectionSpec &l : spec.loading)
    {
        PutWord(loading, 0);
        PutWord(loading, 0);
        // Fifteen characters at most, so the zero pushed next always terminates the name.
        PutName(loading, l.name, 15);
        loading.push_back(0);
        PutHalf(loading, static_cast<uint16_t>(l.drivable.size()));
        // Both lists have a fixed number of slots, so every loading record has the same size. The
        // stored counts are not clipped to the slots, so a list must stay within its maximum.
        for (int i = 0; i < LOADING_SECTION_MAX_DRIVABLE; ++i)
            PutHalf(loading, i < static_cast<int>(l.drivable.size()) ? static_cast<uint16_t>(l.drivable[i]) : 0);
        PutHalf(loading, static_cast<uint16_t>(l.extra.size()));
        for (int i = 0; i < LOADING_SECTION_MAX_EXTRA; ++i)
            PutHalf(loading, i < static_cast<int>(l.extra.size()) ? static_cast<uint16_t>(l.extra[i]) : 0);
    }

    ChunkWriter w;
    w.Begin(BCHUNK_VISIBLE_SECTION_MANAGER);
    w.Data(BCHUNK_VISIBLE_SECTION_INFO, info);
    w.Data(BCHUNK_VISIBLE_SECTION_BOUNDARIES, boundaries);
    w.Align(4).Data(BCHUNK_DRIVABLE_SCENERY_SECTIONS, drivables);
    // Drivable records can end off a word boundary, for instance 26 bytes with a capacity of 3, so
    // the alignment is set again before this chunk.
    w.Align(4).Data(BCHUNK_LOADING_SECTIONS, loading);
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> WriteVisibleSectionOverlay(const std::string &name, const std::vector<OverlayEntrySpec> &entries)
{
    std::vector<uint8_t> o;
    PutWord(o, 0);
    PutWord(o, 0);
    PutName(o, name, 40);
    PutWord(o, static_cast<uint32_t>(entries.size()));
    for (const OverlayEntrySpec &e : entries)
    {
        o.push_back(e.add ? 1 : 0);
        o.push_back(0);
        PutHalf(o, static_cast<uint16_t>(e.drivable));
        PutHalf(o, static_cast<uint16_t>(e.section));
    }
    // The header takes 52 bytes and each entry 6, so an odd number of entries needs two more
    // bytes: one entry makes 58, padded to 60.
    while (o.size() % 4 != 0)
        o.push_back(0);
    ChunkWriter w;
    w.Data(BCHUNK_VISIBLE_SECTION_OVERLAY, o);
    return w.Bytes();
}

// Each record is 48 bytes, a multiple of 16, so once AlignedChunk has aligned the first, the
// others are aligned as well.
std::vector<uint8_t> WriteTrackPositionMarkers(const std::vector<MarkerSpec> &markers)
{
    std::vector<uint8_t> r;
    for (const MarkerSpec &m : markers)
    {
        PutWord(r, 0);
        PutWord(r, 0);
        PutWord(r, m.nameHash);
        PutWord(r, static_cast<uint32_t>(m.param));
        PutFloat(r, m.position.x);
        PutFloat(r, m.position.y);
        PutFloat(r, m.position.z);
        PutWord(r, 0);
        PutHalf(r, m.angle);
        PutHalf(r, 0);
        PutWord(r, static_cast<uint32_t>(m.trackNumber));
        PutWord(r, 0);
        PutWord(r, 0);
    }
    return AlignedChunk(BCHUNK_TRACK_POSITION_MARKERS, r);
}

std::vector<uint8_t> WriteTrackInfo(const std::vector<TrackInfoSpec> &tracks)
{
    std::vector<uint8_t> r;
    for (const TrackInfoSpec &t : tracks)
    {
        // Starting from a zeroed record leaves all fields not set here at 0. It also terminates
        // the strings, which are cut one byte short of 32 and 8.
        std::vector<uint8_t> rec(sizeof(TrackInfo), 0);
        memcpy(rec.data(), t.name.data(), std::min<size_t>(t.name.size(), 31));
        memcpy(rec.data() + 64, t.region.data(), std::min<size_t>(t.region.size(), 7));
        const uint16_t number = static_cast<uint16_t>(t.trackNumber);
        // Written byte by byte, low byte first, whereas the memcpy calls below store their values
        // in the host's byte order.
        rec[138] = static_cast<uint8_t>(number);
        rec[139] = static_cast<uint8_t>(number >> 8);
        memcpy(rec.data() + 152, &t.trackLength, 4);
        memcpy(rec.data() + 156, &t.timeToBeatForwards, 4);
        memcpy(rec.data() + offsetof(TrackInfo, TrackMapCalibrationUpperLeft), &t.mapUpperLeft.x, 4);
        memcpy(rec.data() + offsetof(TrackInfo, TrackMapCalibrationUpperLeft) + 4, &t.mapUpperLeft.y, 4);
        memcpy(rec.data() + offsetof(TrackInfo, TrackMapCalibrationMapWidthMetres), &t.mapWidthMetres, 4);
        r.insert(r.end(), rec.begin(), rec.end());
    }
    ChunkWriter w;
    w.Data(BCHUNK_TRACK_INFO, r);
    return w.Bytes();
}

std::vector<uint8_t> WriteTrackPath(const std::vector<ZoneSpec> &zones)
{
    std::vector<uint8_t> r;
    for (const ZoneSpec &z : zones)
    {
        PutWord(r, static_cast<uint32_t>(z.type));
        for (int i = 0; i < 5; ++i)
            PutWord(r, 0); // Position, Direction, Elevation
        r.push_back(0);   // ZoneSource
        r.push_back(0);   // CachedIndex
        PutHalf(r, 0);    // VisitInfo
        PutWord(r, 0);    // pUserData
        PutBox(r, z.points);
        for (int i = 0; i < 4; ++i)
            PutWord(r, i < static_cast<int>(z.data.size()) ? static_cast<uint32_t>(z.data[i]) : 0);
        PutHalf(r, static_cast<uint16_t>(z.points.size()));
        // The record's full size, header and points. The fields written before the points come to
        // 68 bytes and have to agree with kHeaderSize, or the stored size would not match the
        // record.
        PutHalf(r, static_cast<uint16_t>(TrackPathZone::kHeaderSize + 8 * z.points.size()));
        PutPoints(r, z.points);
    }
    ChunkWriter w;
    w.Begin(BCHUNK_TRACK_PATH).Data(BCHUNK_TRACK_PATH_ZONES, r).End();
    return w.Bytes();
}

std::vector<uint8_t> WriteTrackPathBarriers(const std::vector<BarrierSpec> &barriers)
{
    std::vector<uint8_t> r;
    for (const BarrierSpec &b : barriers)
    {
        // Two points, a word of flags left at zero and the group hash make 24 bytes per barrier.
        PutPoints(r, {b.a, b.b});
        PutWord(r, 0); // Enabled, Pad, PlayerBarrier, LeftHanded
        PutWord(r, b.groupHash);
    }
    ChunkWriter w;
    w.Data(BCHUNK_TRACK_PATH_BARRIERS, r);
    return w.Bytes();
}

std::vector<uint8_t> WriteTrackOBBs(const std::vector<TrackOBBSpec> &boxes)
{
    std::vector<uint8_t> r;
    for (const TrackOBBSpec &b : boxes)
    {
        // The hash and three zero words fill 16 bytes, so the matrix starts on a 16-byte boundary.
        // The whole record is 96 bytes, which keeps that true for the boxes that follow.
        PutWord(r, b.typeNameHash);
        for (int i = 0; i < 3; ++i)
            PutWord(r, 0);
        // The position sits in the last group of four floats, with 1 as its fourth, after the
        // three unit axes.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, b.position.x, b.position.y, b.position.z, 1};
        for (float f : m)
            PutFloat(r, f);
        PutFloat(r, b.dims.x);
        PutFloat(r, b.dims.y);
        PutFloat(r, b.dims.z);
        PutFloat(r, 0.0f);
    }
    return AlignedChunk(BCHUNK_TRACK_OBB, r);
}
} // namespace testsupport
