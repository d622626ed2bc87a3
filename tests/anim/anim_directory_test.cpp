/*
 * Loads hand-built animation directory chunks through LoaderAnimDirectoryData, checks the two
 * globals it sets, and then queries candidate records for moment markers. The loader points the
 * globals into the chunk's own bytes, so a ChunkBuffer must stay alive while TheAnimDirectory or
 * TheAnimCandidateData is read. Scenes and Candidates build sub-chunks with an 8-byte header of
 * their own; DirectoryChunk wraps them in a container that adds another. The MomentMarkerList
 * tests empty the global TrackPositionMarkerList, thread their own markers on it and put the old
 * head back at the end.
 */
#include "anim/anim_directory.h"

#include "anim/anim_chunk_loaders.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "support/anim_chunk_writer.h"
#include "track/track_marker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using testsupport::CandidateData;
using testsupport::CandidateSpec;
using testsupport::ChunkBuffer;
using testsupport::DataChunk;
using testsupport::DirectoryChunk;
using testsupport::SceneLoadData;

namespace
{
class AnimDirectoryLoad : public ::testing::Test
{
  protected:
    // The buffers are locals of the test bodies and are gone by now, so a global still pointing
    // into one would dangle into the next test.
    void TearDown() override
    {
        TheAnimDirectory = nullptr;
        TheAnimCandidateData = nullptr;
    }
};

// One scene record and two file names. UINT32_MAX leaves the true counts, 1 and 2; another value
// is written as the claimed count without adding entries, which is how the refusal rows make a
// count disagree with the table.
std::vector<uint8_t> Scenes(uint32_t sceneCount = UINT32_MAX, uint32_t fileCount = UINT32_MAX,
                            uint8_t sharedStart = 0, uint8_t sharedCount = 1)
{
    return DataChunk(BCHUNK_ANIM_SCENE_LOAD_DATA,
                     SceneLoadData({{0x1234, sharedCount, sharedStart, 1, 1}}, {"shared.bun", "scene.bun"}, sceneCount,
                                   fileCount));
}

// One race start and two moments, tying scene 0x77 to marker type 12 and scene 0x88 to type 3. A
// countIndex of 0 or more overwrites one count after the good ones are set, so the rest of the
// record stays valid.
std::vector<uint8_t> Candidates(int countIndex = -1, uint32_t count = 0)
{
    CandidateSpec spec;
    spec.counts[0] = 1;
    spec.counts[5] = 2;
    spec.raceStarts = {{0xABCD, 3}};
    spec.moments = {{0x77, 12}, {0x88, 3}};
    if (countIndex >= 0)
        spec.counts[countIndex] = count;
    return DataChunk(BCHUNK_ANIM_CANDIDATE_DATA, CandidateData(spec));
}

TEST_F(AnimDirectoryLoad, TakesBothRecordsInPlaceAndSkipsOtherIds)
{
    // The unknown sub-chunk comes first on purpose: its 8-byte header and 4 data bytes push the
    // scene record 12 bytes in, so the pointer check below also proves that the loader stepped
    // over it by its size.
    ChunkBuffer buffer(DirectoryChunk({DataChunk(0x00037099, {1, 2, 3, 4}), Scenes(), Candidates()}), 0);
    bChunk *chunk = buffer.As<bChunk>();
    EXPECT_EQ(LoaderAnimDirectoryData(chunk), 1);
    ASSERT_NE(TheAnimDirectory, nullptr);
    EXPECT_EQ(reinterpret_cast<char *>(TheAnimDirectory), chunk->GetData() + 12 + 8);
    EXPECT_EQ(TheAnimDirectory->mAnimSceneCount, 1u);
    EXPECT_EQ(TheAnimDirectory->mAnimSceneLoadInfo[0].mAnimSceneHash, 0x1234u);
    EXPECT_EQ(TheAnimDirectory->mAnimFileCount, 2u);
    EXPECT_STREQ(TheAnimDirectory->mAnimFileNameTable[1], "scene.bun");
    ASSERT_NE(TheAnimCandidateData, nullptr);
    EXPECT_EQ(TheAnimCandidateData->mRaceStartAnimCandidates[0].mSceneHash, 0xABCDu);
    EXPECT_EQ(TheAnimCandidateData->mRaceStartAnimCandidates[0].mCameraTrack, 3);
    EXPECT_EQ(UnloaderAnimDirectoryData(chunk), 1);
    EXPECT_EQ(TheAnimDirectory, nullptr);
    EXPECT_EQ(TheAnimCandidateData, nullptr);
}

TEST_F(AnimDirectoryLoad, FilesEndingAtTheTableEndAreTaken)
{
    // The limits are inclusive: 256 scenes, 256 files, and a shared range that starts at 255 with
    // a length of 1 and so ends exactly at 256. The refusal rows below go one further with 257
    // scenes and with a range of 255 + 2.
    ChunkBuffer buffer(DirectoryChunk({Scenes(256, 256, 255, 1)}), 0);
    EXPECT_EQ(LoaderAnimDirectoryData(buffer.As<bChunk>()), 1);
    EXPECT_NE(TheAnimDirectory, nullptr);
}

TEST_F(AnimDirectoryLoad, EmptyContainerIsAccepted)
{
    ChunkBuffer buffer(DirectoryChunk({}), 0);
    EXPECT_EQ(LoaderAnimDirectoryData(buffer.As<bChunk>()), 1);
    EXPECT_EQ(TheAnimDirectory, nullptr);
    // A return of 0 means that the chunk ID is not the loader's. An empty container of its own ID
    // still gives 1, although nothing is taken from it.
    ChunkBuffer other(DataChunk(0x80037051, {}), 0);
    EXPECT_EQ(LoaderAnimDirectoryData(other.As<bChunk>()), 0);
}

TEST_F(AnimDirectoryLoad, BadChunksAreRefusedWithNothingTaken)
{
    const std::vector<uint8_t> scenes = SceneLoadData({}, {});
    // Keeps the header's size field honest but cuts the record itself short, so only a check of
    // the payload against the record size can catch it.
    const std::vector<uint8_t> truncated =
        DataChunk(BCHUNK_ANIM_SCENE_LOAD_DATA, std::vector<uint8_t>(scenes.begin(), scenes.begin() + 18436));
    std::vector<uint8_t> overrun = DirectoryChunk({Candidates()});
    // Offset 12 is the sub-chunk's size field: 8 bytes of container header, then 4 bytes of
    // sub-chunk ID.
    testsupport::PutLE(overrun, 12, 4181); // the sub-chunk claims a byte past its container
    // Where a row has two records, the good one comes first. A loader that set each global as it
    // walked would leave that one behind, so these rows demand that the whole container is checked
    // before anything is taken.
    struct Row
    {
        const char *what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"file count 300", DirectoryChunk({Candidates(), Scenes(UINT32_MAX, 300)})},
        {"scene count 257", DirectoryChunk({Candidates(), Scenes(257)})},
        {"shared files past the table", DirectoryChunk({Candidates(), Scenes(UINT32_MAX, UINT32_MAX, 255, 2)})},
        {"race start count 9", DirectoryChunk({Scenes(), Candidates(0, 9)})},
        {"forward mask count 121", DirectoryChunk({Scenes(), Candidates(3, 121)})},
        {"moment count 65", DirectoryChunk({Scenes(), Candidates(5, 65)})},
        {"special car list count 56", DirectoryChunk({Scenes(), Candidates(6, 56)})},
        {"record shorter than its size", DirectoryChunk({Candidates(), truncated})},
        {"sub-chunk past the container", overrun},
        {"header past the container", DirectoryChunk({Candidates(), {0x60, 0x70}})},
    };
    for (Row &row : rows)
    {
        ChunkBuffer buffer(row.bytes, 0);
        // Snapshot for the memcmp below: a refused chunk must come out of the loader byte for byte
        // as it went in.
        std::vector<uint8_t> before(buffer.Bytes(), buffer.Bytes() + row.bytes.size());
        // The result is 1 even for refused content, because it says whose chunk it is and not
        // whether the load succeeded. Callers have to look at the globals.
        EXPECT_EQ(LoaderAnimDirectoryData(buffer.As<bChunk>()), 1) << row.what;
        EXPECT_EQ(TheAnimDirectory, nullptr) << row.what;
        EXPECT_EQ(TheAnimCandidateData, nullptr) << row.what;
        EXPECT_EQ(memcmp(before.data(), buffer.Bytes(), before.size()), 0) << row.what;
        EXPECT_EQ(UnloaderAnimDirectoryData(buffer.As<bChunk>()), 1) << row.what;
    }
}

// Loading b moves the global from a to b. Unloading a afterwards must clear the global only if it
// still points into a, or the newer directory would be lost.
TEST_F(AnimDirectoryLoad, UnloadingAReplacedDirectoryKeepsTheNewOne)
{
    ChunkBuffer a(DirectoryChunk({Scenes()}), 0);
    ChunkBuffer b(DirectoryChunk({Scenes()}), 0);
    LoaderAnimDirectoryData(a.As<bChunk>());
    LoaderAnimDirectoryData(b.As<bChunk>());
    UnloaderAnimDirectoryData(a.As<bChunk>());
    EXPECT_EQ(reinterpret_cast<char *>(TheAnimDirectory), b.As<bChunk>()->GetData() + 8);
}

TEST(MomentMarkers, NamesAndSceneTypes)
{
    EXPECT_STREQ(CAnimCandidateData::GetMomentMarkerName(0), "CameraCutMoment");
    EXPECT_STREQ(CAnimCandidateData::GetMomentMarkerName(12), "BustedMomentMarker");
    EXPECT_STREQ(CAnimCandidateData::GetMomentMarkerName(20), "StripMallMoment");
    EXPECT_STREQ(CAnimCandidateData::GetMomentMarkerName(21), "");
    EXPECT_STREQ(CAnimCandidateData::GetMomentMarkerName(-1), "");
    // No container here, so the record starts after a single 8-byte header. An unknown scene hash
    // gives type -1, which GetMomentMarkerName also accepts.
    ChunkBuffer buffer(Candidates(), 0);
    const CAnimCandidateData *c = buffer.As<CAnimCandidateData>(8);
    EXPECT_EQ(c->GetSceneMomentMarkerType(0x88), 3);
    EXPECT_EQ(c->GetSceneMomentMarkerType(0x99), -1);
}

// Markers threaded on the track's list for one test (the list is restored after).
class MomentMarkerList : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Only the head's Next and Prev are restored later, so a test must not touch markers that
        // were on the list before.
        mSaved = TrackPositionMarkerList;
        TrackPositionMarkerList.Init();
    }
    void TearDown() override
    {
        // Unlinking writes to the neighbours, the head among them, so the test's markers must go
        // before the saved links are put back.
        for (TrackPositionMarker *m : mMarkers)
        {
            m->Remove();
            delete m;
        }
        TrackPositionMarkerList.Next = mSaved.Next.Get();
        TrackPositionMarkerList.Prev = mSaved.Prev.Get();
    }
    // The lookup goes by name hash. With y and z at 0, the distance from the origin is just the
    // size of x. The fixture keeps ownership of the marker.
    TrackPositionMarker *Add(const char *name, float x, unsigned short angle)
    {
        TrackPositionMarker *m = new TrackPositionMarker{};
        m->NameHash = bStringHash(name);
        m->Position = bVector3(x, 0.0f, 0.0f);
        m->Angle = angle;
        TrackPositionMarkerList.AddTail(m);
        mMarkers.push_back(m);
        return m;
    }
    eList32 mSaved;
    std::vector<TrackPositionMarker *> mMarkers;
};

TEST_F(MomentMarkerList, ClosestMarkerWeighsTheHeading)
{
    ChunkBuffer buffer(Candidates(), 0);
    const CAnimCandidateData *c = buffer.As<CAnimCandidateData>(8);
    const bVector3 origin(0.0f, 0.0f, 0.0f);
    int index = -1;
    float score = -1;
    EXPECT_EQ(c->GetClosestMarker(0x77, origin, &index, &score, 0), nullptr);
    // Same place and heading as the query but another name: it is neither chosen nor counted,
    // which is why the winner's index below is 1 and not 2.
    Add("GasStationMoment", 0.0f, 0);
    Add("BustedMomentMarker", 10.0f, 0);
    // Heading 0xC000 is 0x4000, a quarter turn, away from 0 by the short way. At distance 0 that
    // costs 6.25, still less than the marker 10 units off that faces the right way.
    TrackPositionMarker *quarter = Add("BustedMomentMarker", 0.0f, 0xC000);
    EXPECT_EQ(c->GetClosestMarker(0x77, origin, &index, &score, 0), quarter);
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(score, 6.25f);
    // The circle's other way round gives the same difference.
    EXPECT_EQ(c->GetClosestMarker(0x77, origin, &index, &score, 0x8000), quarter);
    EXPECT_FLOAT_EQ(score, 6.25f);
    EXPECT_EQ(c->GetClosestMarker(0x99, origin, &index, &score, 0), nullptr);
}

TEST_F(MomentMarkerList, TiesKeepTheEarlierMarker)
{
    ChunkBuffer buffer(Candidates(), 0);
    const CAnimCandidateData *c = buffer.As<CAnimCandidateData>(8);
    // Both markers are 3 units away with the same heading, so a later one must score strictly
    // lower to win. The score pointer may be null.
    TrackPositionMarker *first = Add("BustedMomentMarker", 3.0f, 0);
    Add("BustedMomentMarker", -3.0f, 0);
    int index = -1;
    EXPECT_EQ(c->GetClosestMarker(0x77, bVector3(0, 0, 0), &index, nullptr, 0), first);
    EXPECT_EQ(index, 0);
}

TEST(MomentMarkers, ATypeOutsideTheTableGivesNoMarker)
{
    // Type 21 is one past the last named type, 20. The record is built without a chunk header,
    // hence no offset in As, and both output pointers may be null.
    CandidateSpec spec;
    spec.counts[5] = 1;
    spec.moments = {{0x55, 21}};
    ChunkBuffer buffer(CandidateData(spec), 0);
    EXPECT_EQ(buffer.As<CAnimCandidateData>()->GetClosestMarker(0x55, bVector3(0, 0, 0), nullptr, nullptr, 0),
              nullptr);
}
} // namespace
