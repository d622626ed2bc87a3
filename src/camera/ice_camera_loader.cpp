/*
 * Takes camera tracks and shake tracks from loaded chunks and links them into the manager's groups
 * without copying them. A load makes two passes: the first only reads, checking that the headers,
 * tracks and keys lie inside the chunk, and the second converts the records in place and appends
 * them to their group. A refused chunk is therefore left unconverted and links nothing. Since
 * linked tracks are part of the chunk's memory, that memory must stay put until the matching
 * unload has unlinked them by address range.
 */
#include "camera/ice_camera_loader.h"

#include "base/bmath.h"
#include "base/chunk.h"
#include "camera/ice_manager.h"
#include "core/debug.h"

#include <cstddef>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the checks read the records' words as they lie on disc");

namespace
{
// Records hold 32-bit words and floats, read where they lie.
constexpr uintptr_t kRecordAlignment = 4;
// A camera set is a run of sub-chunks: id and size, then handle and track count, then the tracks.
// In the first one the size is at offset 4, the track count at 12 and the first track at 16.
constexpr int kSubChunkHeader = 8; // id, size
constexpr int kGroupHeader = 8;    // handle, track count

bool IsCameraSet(uint32_t id)
{
    // Both ends are included. Within this range the low byte of the id is the context number.
    return id >= BCHUNK_ICE_CAMERA_SET_FIRST && id <= BCHUNK_ICE_CAMERA_SET_LAST;
}

template <typename T>
T Read(const char *at)
{
    // Copying puts no alignment demand on the address, which matters because sizes are read before
    // the alignment of the data they describe has been checked.
    T v;
    memcpy(&v, at, sizeof(T));
    return v;
}

bool Aligned(const char *at)
{
    return (reinterpret_cast<uintptr_t>(at) & (kRecordAlignment - 1)) == 0;
}

// A check of one chunk: the first fault with its offset in the chunk's data.
struct Check
{
    const char *reason = nullptr;
    int offset = 0;

    // Returns false so that a check can record the fault and leave in one statement.
    bool Fail(int at, const char *why)
    {
        reason = why;
        offset = at;
        return false;
    }
};

// count records of a header of headerSize and keys of keySize each (the key count an i16 at
// countOffset) lie back to back within [at, end), aligned; `at` is the offset of base in the chunk.
bool CheckTracks(Check &check, const char *base, int at, int end, uint32_t count, int headerSize, int countOffset,
                 int keySize)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // The position never passes end, so this difference cannot be negative. Bytes left over
        // after the last track are accepted.
        if (end - at < headerSize)
            return check.Fail(at, "track header runs past its group");
        if (!Aligned(base + at))
            return check.Fail(at, "track is not 4-byte aligned");
        const int16_t keys = Read<int16_t>(base + at + countOffset);
        // A negative count would move the position backwards at the end of the loop.
        if (keys < 0)
            return check.Fail(at + countOffset, "negative key count");
        // Dividing the space left gives the number of whole keys that fit: with 100 bytes and
        // 24-byte keys that is 4, so a count of 5 is refused.
        if ((end - at - headerSize) / keySize < keys)
            return check.Fail(at + countOffset, "keys run past their group");
        at += headerSize + keySize * keys;
    }
    return true;
}

// Every sub-chunk of a camera set, and every track in it, lies within the chunk.
bool CheckCameraSet(Check &check, bChunk *chunk)
{
    const char *data = chunk->GetData();
    const int size = chunk->GetSize();
    if (size < 0)
        return check.Fail(0, "negative chunk size");
    if (!Aligned(data))
        return check.Fail(0, "chunk data is not 4-byte aligned");
    // An empty chunk passes with nothing to check. An accepted sub-chunk takes up at least 16
    // bytes, so the loop always moves on.
    for (int at = 0; at < size;)
    {
        if (size - at < kSubChunkHeader)
            return check.Fail(at, "sub-chunk header runs past the chunk");
        const int32_t subSize = Read<int32_t>(data + at + 4);
        // Compared against the space left, so a huge size cannot overflow a sum. In a 40-byte
        // chunk the first sub-chunk may hold at most 32 bytes.
        if (subSize < 0 || subSize > size - at - kSubChunkHeader)
            return check.Fail(at + 4, "sub-chunk runs past the chunk");
        const int start = at + kSubChunkHeader;
        const int end = start + subSize;
        if (subSize < kGroupHeader)
            return check.Fail(start, "sub-chunk too small for its group header");
        if (!Aligned(data + start))
            return check.Fail(start, "sub-chunk data is not 4-byte aligned");
        const uint32_t count = Read<uint32_t>(data + start + 4);
        // Tests the count against bare track headers before walking them. The subtraction cannot
        // wrap, because the group header is known to fit.
        if (count > static_cast<uint32_t>(subSize - kGroupHeader) / sizeof(ICETrack))
            return check.Fail(start + 4, "more tracks than the sub-chunk holds");
        if (!CheckTracks(check, data, start + kGroupHeader, end, count, sizeof(ICETrack), offsetof(ICETrack, NumKeys),
                         sizeof(ICEData)))
            return false;
        at = end;
    }
    return true;
}

// Shakes have no sub-chunks or handle: the track count is the first word and the tracks follow
// from offset 4 to the end.
bool CheckShakes(Check &check, bChunk *chunk)
{
    const char *data = chunk->GetData();
    const int size = chunk->GetSize();
    if (size < 4)
        return check.Fail(0, "chunk too small for its track count");
    if (!Aligned(data))
        return check.Fail(0, "chunk data is not 4-byte aligned");
    const uint32_t count = Read<uint32_t>(data);
    if (count > static_cast<uint32_t>(size - 4) / sizeof(ICEShakeTrack))
        return check.Fail(0, "more tracks than the chunk holds");
    return CheckTracks(check, data, 4, size, count, sizeof(ICEShakeTrack), offsetof(ICEShakeTrack, NumKeys),
                       sizeof(ICEShakeData));
}
} // namespace

bool ICEManager::Refuse(bChunk *chunk, int offset, const char *reason)
{
    mLoadError.ChunkID = chunk->GetID();
    mLoadError.Offset = offset;
    mLoadError.Reason = reason;
    PRINT_string(PRINT_ALERT, "ICEManager: chunk 0x%08X refused at offset %d: %s\n", chunk->GetID(), offset, reason);
    return false;
}

bool ICEManager::LoadCameraSet(bChunk *chunk)
{
    // Cleared first, so after a successful load no error from an earlier chunk remains.
    mLoadError = ICELoadError();
    Check check;
    if (!CheckCameraSet(check, chunk))
        return Refuse(chunk, check.offset, check.reason);
    const uint32_t id = chunk->GetID();
    // An id outside the camera set range can still be loaded by a direct call; its groups then go
    // under eDCE_NOCONTEXT.
    const ICEContext context = IsCameraSet(id) ? static_cast<ICEContext>(id & 0xFF) : eDCE_NOCONTEXT;
    char *data = chunk->GetData();
    for (int at = 0; at < chunk->GetSize();)
    {
        // Taken before the position advances. The advance itself comes before the group is
        // requested, so the continue below skips just this sub-chunk.
        char *sub = data + at + kSubChunkHeader;
        at += kSubChunkHeader + Read<int32_t>(data + at + 4);
        uint32_t *words = reinterpret_cast<uint32_t *>(sub);
        bPlatEndianSwap(&words[0]);
        bPlatEndianSwap(&words[1]);
        ICEGroup *group = AddCameraGroup(context, words[0]);
        if (group == nullptr)
            continue; // the context's table is full
        char *record = sub + kGroupHeader;
        for (uint32_t i = 0; i < words[1]; ++i)
        {
            // The record is used where it lies, which is why the check insists on 4-byte
            // alignment.
            ICETrack *track = reinterpret_cast<ICETrack *>(record);
            track->PlatEndianSwap();
            // A loaded track lives in its chunk: it is never freed as a run-time one.
            track->Allocated = 0;
            track->Group = group;
            group->TrackList.AddTail(track);
            ++group->NumTracks;
            // This step has to agree with the one in CheckTracks, the header plus its keys, or the
            // walk would leave the range that was checked.
            record += track->GetRecordSize();
        }
    }
    return true;
}

void ICEManager::UnloadCameraSet(bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    if (!IsCameraSet(id))
        return;
    int count = 0;
    ICEGroup *groups = GetGroups(static_cast<ICEContext>(id & 0xFF), &count);
    const char *begin = chunk->GetData();
    // A negative size counts as empty, so the range never runs backwards.
    const char *end = begin + (chunk->GetSize() > 0 ? chunk->GetSize() : 0);
    // Only the tracks inside this chunk go; another chunk's tracks of the same group stay listed.
    const char *playing = reinterpret_cast<const char *>(pPlaybackTrack);
    // Playback must let go of a track in this chunk, or the pointer would outlive the memory it
    // refers to.
    if (playing >= begin && playing < end)
        pPlaybackTrack = nullptr;
    for (int i = 0; i < count; ++i)
        groups[i].UnlinkTracksIn(begin, end);
    // Goes over all groups of the context, including those that had no track in this chunk.
    for (int i = 0; i < count; ++i)
        groups[i].FlushAllocatedTracks();
}

bool ICEManager::LoadCameraShakes(bChunk *chunk)
{
    mLoadError = ICELoadError();
    Check check;
    // The check comes before the group test, so a malformed chunk is refused even when there is no
    // shake group yet.
    if (!CheckShakes(check, chunk))
        return Refuse(chunk, check.offset, check.reason);
    if (pShakeGroup == nullptr)
        return true; // before Init: ignored
    char *data = chunk->GetData();
    uint32_t *count = reinterpret_cast<uint32_t *>(data);
    bPlatEndianSwap(count);
    char *record = data + 4;
    for (uint32_t i = 0; i < *count; ++i)
    {
        ICEShakeTrack *track = reinterpret_cast<ICEShakeTrack *>(record);
        // Converted before its size is asked for at the end of the loop, since the size depends on
        // the key count in the record.
        track->PlatEndianSwap();
        track->Allocated = 0;
        track->Group = pShakeGroup;
        pShakeGroup->TrackList.AddTail(track);
        ++pShakeGroup->NumTracks;
        record += track->GetRecordSize();
    }
    return true;
}

void ICEManager::UnloadCameraShakes(bChunk *chunk)
{
    if (pShakeGroup == nullptr)
        return;
    const char *begin = chunk->GetData();
    pShakeGroup->UnlinkTracksIn(begin, begin + (chunk->GetSize() > 0 ? chunk->GetSize() : 0));
    pShakeGroup->FlushAllocatedTracks();
}

// The result says whether the chunk id belongs here, not whether loading worked: a refused chunk
// also returns 1, and its failure shows in mLoadError and the printed alert.
int LoaderICECameras(bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    if (id == BCHUNK_ICE_CAMERA_SHAKES)
        TheICEManager.LoadCameraShakes(chunk);
    else if (IsCameraSet(id))
        TheICEManager.LoadCameraSet(chunk);
    else
        return 0;
    return 1;
}

// Tests the same ids as LoaderICECameras; the two must stay in step, or linked tracks would remain
// listed after their chunk is gone.
int UnloaderICECameras(bChunk *chunk)
{
    const uint32_t id = chunk->GetID();
    if (id == BCHUNK_ICE_CAMERA_SHAKES)
        TheICEManager.UnloadCameraShakes(chunk);
    else if (IsCameraSet(id))
        TheICEManager.UnloadCameraSet(chunk);
    else
        return 0;
    return 1;
}
