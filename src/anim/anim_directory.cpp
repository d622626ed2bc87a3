/*
 * Takes the cut-scene directory out of a loaded container chunk and answers lookups on it.
 * LoaderAnimDirectoryData walks the sub-chunks twice, first checking sizes, alignment and counts,
 * then pointing TheAnimDirectory and TheAnimCandidateData straight at the records inside the
 * chunk. Nothing is copied, so the chunk must stay in memory until UnloaderAnimDirectoryData has
 * cleared the pointers. Lookups start from a scene hash and lead to its file ranges, or through a
 * moment type and a marker name to the best placed track marker.
 */
#include "anim/anim_directory.h"

#include "anim/anim_chunk_loaders.h"
#include "base/bmath.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "core/debug.h"
#include "track/track_marker.h"

#include <cstdint>
#include <cstring>

AnimDirectory *TheAnimDirectory = nullptr;
CAnimCandidateData *TheAnimCandidateData = nullptr;
// Headings differ by half a turn at most, so the largest penalty GetClosestMarker adds is 12.5.
const float AngleBonusValue = 25.0f;

// The row number is the moment type, so the order matters: row 12 is MOMENT_MARKER_BUSTED.
// GetClosestMarker hashes these strings to match NameHash, so a changed spelling finds other
// markers or none.
const char MarkerNameList[NUM_MOMENT_MARKER_TYPES][28] = {
    "CameraCutMoment",           "GasStationMoment",          "FirehallMoment",
    "PoliceStationMoment",       "WaterTowerMoment",          "PorchCollapseMoment",
    "SignageCollapseMoment",     "ScaffoldingCollapseMoment", "GazeboCollapseMoment",
    "FishMarketMoment",          "BoatKnockdownMoment",       "CopHitsObstructionMoment",
    "BustedMomentMarker",        "TollboothMarker",           "GarageMarker",
    "PoliceStationGroundMoment", "DriveInMoment",             "TrailerParkMoment",
    "TorusRoofMoment",           "AmphitheatreMoment",        "StripMallMoment",
};

namespace
{
// Both records are read as 32-bit words where they lie.
constexpr uintptr_t kRecordAlignment = 4;

void Refuse(bChunk *chunk, int offset, const char *reason)
{
    PRINT_string(PRINT_ALERT, "AnimDirectory: chunk 0x%08X refused at offset %d: %s\n", chunk->GetID(), offset,
                 reason);
}

// The sub-chunk at `offset` of the container, or null (with the reason) when its header or its
// data runs past the container.
bChunk *SubChunkAt(bChunk *container, int offset, const char *&reason)
{
    const int size = container->GetSize();
    if (size - offset < static_cast<int>(sizeof(bChunk)))
    {
        reason = "sub-chunk header runs past the container";
        return nullptr;
    }
    bChunk *sub = reinterpret_cast<bChunk *>(container->GetData() + offset);
    // Comparing with the bytes left after the header keeps a huge size from overflowing a sum. A
    // negative size would send the walk in ForEachSubChunk backwards.
    if (sub->GetSize() < 0 || sub->GetSize() > size - offset - static_cast<int>(sizeof(bChunk)))
    {
        reason = "sub-chunk runs past the container";
        return nullptr;
    }
    return sub;
}

// Testing start first keeps capacity - start from wrapping below zero. With capacity 256, start
// 250 and count 6 fit while count 7 does not; an empty run at 256 passes.
bool Fits(unsigned int start, unsigned int count, unsigned int capacity)
{
    return start <= capacity && count <= capacity - start;
}

const char *CheckSceneLoadData(const AnimDirectory &d)
{
    if (d.mAnimSceneCount > AnimDirectory::kMaxScenes)
        return "more scenes than the directory holds";
    if (d.mAnimFileCount > AnimDirectory::kMaxFiles)
        return "more files than the directory holds";
    for (unsigned int i = 0; i < d.mAnimSceneCount; ++i)
    {
        // Ranges are held to the name table's capacity, not to mAnimFileCount: start 200 with
        // count 100 is refused because 56 rows remain.
        const AnimSceneLoadInfo &s = d.mAnimSceneLoadInfo[i];
        if (!Fits(s.mSharedFileStartIndex, s.mSharedFileCount, AnimDirectory::kMaxFiles) ||
            !Fits(s.mSceneFileStartIndex, s.mSceneFileCount, AnimDirectory::kMaxFiles))
            return "a scene's files run past the name table";
    }
    return nullptr;
}

// Looks at the counts alone. Values inside the records, such as a moment type, are not checked, so
// GetMomentMarkerName needs its own range test.
const char *CheckCandidateData(const CAnimCandidateData &c)
{
    if (c.mRaceStartAnimCandidateCount > CAnimCandidateData::kMaxRaceStart ||
        c.mRaceEndAnimCandidateCount > CAnimCandidateData::kMaxRaceEnd ||
        c.mOnlineRaceStartAnimCandidateCount > CAnimCandidateData::kMaxOnlineRaceStart ||
        c.mForwardTrackRaceAnimEnableMaskCount > CAnimCandidateData::kMaxTrackMasks ||
        c.mReverseTrackRaceAnimEnableMaskCount > CAnimCandidateData::kMaxTrackMasks ||
        c.mMomentAnimCount > CAnimCandidateData::kMaxMoments ||
        c.mSpecialCarListCount > CAnimCandidateData::kMaxSpecialCarLists)
        return "a candidate count exceeds its table";
    return nullptr;
}

// Why a sub-chunk the directory uses cannot be taken, or null.
const char *CheckSubChunk(bChunk *sub)
{
    const uint32_t id = sub->GetID();
    if (id != BCHUNK_ANIM_SCENE_LOAD_DATA && id != BCHUNK_ANIM_CANDIDATE_DATA)
        return nullptr;
    const int need = id == BCHUNK_ANIM_SCENE_LOAD_DATA ? static_cast<int>(sizeof(AnimDirectory))
                                                       : static_cast<int>(sizeof(CAnimCandidateData));
    // The size must be known before the casts below read any count; extra bytes after the record
    // are accepted.
    if (sub->GetSize() < need)
        return "sub-chunk smaller than its record";
    if (!sub->VerifyAlignment(kRecordAlignment))
        return "record not 4-byte aligned";
    if (id == BCHUNK_ANIM_SCENE_LOAD_DATA)
        return CheckSceneLoadData(*reinterpret_cast<const AnimDirectory *>(sub->GetData()));
    return CheckCandidateData(*reinterpret_cast<const CAnimCandidateData *>(sub->GetData()));
}

// Calls f on every sub-chunk; false (with the reason and offset) at the first one that does not
// fit the container or that f refuses.
template <typename F> bool ForEachSubChunk(bChunk *container, F f, const char *&reason, int &offset)
{
    // An empty container succeeds without calling f. On failure offset still names the refused
    // sub-chunk, for Refuse to print; otherwise it moves by header plus data, so a sub-chunk
    // without data still advances the walk.
    for (offset = 0; offset < container->GetSize();)
    {
        bChunk *sub = SubChunkAt(container, offset, reason);
        if (sub == nullptr)
            return false;
        reason = f(sub);
        if (reason != nullptr)
            return false;
        offset += static_cast<int>(sizeof(bChunk)) + sub->GetSize();
    }
    return true;
}

bool InChunk(const void *p, bChunk *chunk)
{
    const char *c = static_cast<const char *>(p);
    return c >= chunk->GetData() && c < chunk->GetData() + chunk->GetSize();
}
} // namespace

// The fields are little-endian on disc, as on this host: taking them in place converts nothing.
int LoadSceneLoadData(bChunk *chunk)
{
    TheAnimDirectory = reinterpret_cast<AnimDirectory *>(chunk->GetData());
    return 1;
}

int UnloadSceneLoadData(bChunk *)
{
    // Clears without looking at the chunk, so the caller first has to make sure the pointer
    // belongs to it.
    TheAnimDirectory = nullptr;
    return 1;
}

int LoadSceneCandidateData(bChunk *chunk)
{
    TheAnimCandidateData = reinterpret_cast<CAnimCandidateData *>(chunk->GetData());
    return 1;
}

int UnloadSceneCandidateData(bChunk *)
{
    TheAnimCandidateData = nullptr;
    return 1;
}

int LoaderAnimDirectoryData(bChunk *chunk)
{
    // 0 means the chunk is of another kind; a refused directory still returns 1.
    if (chunk->GetID() != BCHUNK_ANIM_DIRECTORY_DATA)
        return 0;
    const char *reason = nullptr;
    int offset = 0;
    // Everything is checked before any record is taken: a bad chunk registers nothing.
    if (!ForEachSubChunk(chunk, CheckSubChunk, reason, offset))
    {
        Refuse(chunk, offset, reason);
        return 1;
    }
    // The result can be ignored: the first pass has walked the same sub-chunks to the end, and
    // this function refuses none.
    ForEachSubChunk(
        chunk,
        [](bChunk *sub) -> const char * {
            if (sub->GetID() == BCHUNK_ANIM_SCENE_LOAD_DATA)
                LoadSceneLoadData(sub);
            else if (sub->GetID() == BCHUNK_ANIM_CANDIDATE_DATA)
                LoadSceneCandidateData(sub);
            return nullptr;
        },
        reason, offset);
    return 1;
}

int UnloaderAnimDirectoryData(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_ANIM_DIRECTORY_DATA)
        return 0;
    // Only records taken from this chunk are let go: a refused chunk, or one replaced by a later
    // directory, leaves the loaded ones alone.
    if (TheAnimDirectory != nullptr && InChunk(TheAnimDirectory, chunk))
        UnloadSceneLoadData(chunk);
    // Tested apart from the scene data because the two pointers can come from different chunks,
    // when a later directory carried just one of the records.
    if (TheAnimCandidateData != nullptr && InChunk(TheAnimCandidateData, chunk))
        UnloadSceneCandidateData(chunk);
    return 1;
}

int CAnimCandidateData::GetSceneMomentMarkerType(unsigned int sceneHash) const
{
    // The first match wins when a scene is listed twice.
    for (unsigned int i = 0; i < mMomentAnimCount && i < kMaxMoments; ++i)
        if (mMomentAnim[i].mSceneHash == sceneHash)
            return static_cast<int>(mMomentAnim[i].mMomentType);
    return -1;
}

const char *CAnimCandidateData::GetMomentMarkerName(int type)
{
    // The cast turns -1 into a huge unsigned number, so one comparison rejects both ends.
    if (static_cast<unsigned int>(type) >= NUM_MOMENT_MARKER_TYPES)
        return "";
    return MarkerNameList[type];
}

namespace
{
// The difference of two headings on the 16-bit circle, 0 to 0x8000.
unsigned int HeadingDifference(unsigned short a, unsigned short b)
{
    // The mask wraps the subtraction round the circle, and a result past half a turn is taken the
    // other way. For 0xF000 and 0x1000 the first subtraction gives 0xE000, the second 0x2000.
    unsigned int d = (static_cast<unsigned int>(a) - b) & 0xFFFFu;
    if (d > 0x8000u)
        d = (static_cast<unsigned int>(b) - a) & 0xFFFFu;
    return d;
}
} // namespace

TrackPositionMarker *CAnimCandidateData::GetClosestMarker(unsigned int sceneHash, const bVector3 &position, int *index,
                                                          float *score, unsigned short heading) const
{
    // On a null return index and score keep whatever the caller put in them.
    const int type = GetSceneMomentMarkerType(sceneHash);
    if (type == -1)
        return nullptr;
    const char *name = GetMomentMarkerName(type);
    if (name[0] == '\0')
        return nullptr;
    const unsigned int hash = bStringHash(name);
    TrackPositionMarker *best = nullptr;
    float bestScore = 0.0f;
    int n = 0;
    if (TrackPositionMarkerList.IsEmpty())
        return nullptr;
    for (eNode32 *node = TrackPositionMarkerList.GetHead(); !TrackPositionMarkerList.EndOfList(node);
         node = node->Next)
    {
        TrackPositionMarker *marker = static_cast<TrackPositionMarker *>(node);
        if (marker->NameHash != hash)
            continue;
        // Lower is better. A marker 30 units off and facing the opposite way scores 30 + 12.5 =
        // 42.5 and loses to an aligned one at 40.
        const float s = bDistBetween(&marker->Position, &position) +
                        static_cast<float>(HeadingDifference(marker->Angle, heading)) * AngleBonusValue / 65536.0f;
        // The null test lets the first match in while bestScore is still 0. The strict comparison
        // keeps the earlier marker on a tie.
        if (best == nullptr || s < bestScore)
        {
            best = marker;
            bestScore = s;
            if (index != nullptr)
                *index = n;
            if (score != nullptr)
                *score = s;
        }
        // Reached just for markers of the right name, so the second such marker has index 1
        // however many others precede it.
        ++n;
    }
    return best;
}

const AnimSceneLoadInfo *FindAnimSceneLoadInfo(unsigned int sceneHash)
{
    const AnimDirectory *dir = TheAnimDirectory;
    if (dir == nullptr)
        return nullptr;
    const unsigned int count =
        dir->mAnimSceneCount < AnimDirectory::kMaxScenes ? dir->mAnimSceneCount : AnimDirectory::kMaxScenes;
    for (unsigned int i = 0; i < count; ++i)
        if (dir->mAnimSceneLoadInfo[i].mAnimSceneHash == sceneHash)
            return &dir->mAnimSceneLoadInfo[i];
    return nullptr;
}

void GetAnimFileName(unsigned int index, char (&name)[AnimDirectory::kFileNameLength + 1])
{
    name[0] = '\0';
    if (TheAnimDirectory == nullptr || index >= AnimDirectory::kMaxFiles)
        return;
    // A name may fill all 64 bytes of its row with no terminator, hence the extra byte in the
    // buffer.
    memcpy(name, TheAnimDirectory->mAnimFileNameTable[index], AnimDirectory::kFileNameLength);
    name[AnimDirectory::kFileNameLength] = '\0';
}
