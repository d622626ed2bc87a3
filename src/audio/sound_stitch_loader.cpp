/*
 * Turns a loaded chunk container into stitches that can be played, working directly on the chunk's
 * own memory. LoaderSoundStichs picks the container by its ID and passes it to the walk, which
 * steps through the chunk pairs and bounds-checks each header with ChunkWithin before trusting its
 * size. LoadPair then swaps the records, limits the reference count and lists the stitch under the
 * container's address. UnloaderSoundStichs hands that same address back to have the stitches
 * removed.
 */
#include "audio/sound_stitch_loader.h"

#include "audio/jvx_sound.h"
#include "audio/sound_switches.h"
#include "audio/stitch_playback.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"

// LoadPair adds to this for each reference it swaps, even when there is no playback object to list
// the stitch in.
int GlobalStichSizes = 0;

namespace
{
constexpr int kStichSize = static_cast<int>(sizeof(SND_Stich));
constexpr int kSampleRefSize = static_cast<int>(sizeof(SND_SampleRef));

cSTICH_PlayBack *Playback()
{
    return g_pJVXSound != nullptr ? g_pJVXSound->m_pSTICH_Playback : nullptr;
}

void Report(const bChunk *container, const void *at, const char *what)
{
    bReleasePrintf("Sound stitches: the pair at byte %d of the container %s; skipped\n",
                   static_cast<int>(static_cast<const char *>(at) - reinterpret_cast<const char *>(container)), what);
}

// The chunk at `at` when its header and data lie before end, else null.
bChunk *ChunkWithin(char *at, const char *end)
{
    // The cast keeps the comparison signed: an address past end gives a negative distance and so
    // null, not a huge unsigned one.
    if (end - at < static_cast<long>(sizeof(bChunk)))
        return nullptr;
    bChunk *chunk = reinterpret_cast<bChunk *>(at);
    // The size is compared with the room left instead of being added to the pointer first. With 40
    // bytes left, 40 passes and 41 fails; a negative size would send the walk backwards.
    if (chunk->GetSize() < 0 || chunk->GetSize() > end - chunk->GetData())
        return nullptr;
    return chunk;
}

// pSampleRefList is not swapped because LoadPair overwrites it. The swap is in place, so a second
// pass over the same record would undo it wherever swapping changes the bytes.
void SwapStich(SND_Stich &stich)
{
    bPlatEndianSwap(&stich.NameHash);
    bPlatEndianSwap(&stich.Volume);
    bPlatEndianSwap(&stich.StichIndex);
    bPlatEndianSwap(&stich.RND_Pitch);
    bPlatEndianSwap(&stich.RND_Vol);
}

void SwapSampleRef(SND_SampleRef &ref)
{
    bPlatEndianSwap(&ref.Volume);
    bPlatEndianSwap(&ref.Pitch);
    bPlatEndianSwap(&ref.Offset);
    bPlatEndianSwap(&ref.Az);
    bPlatEndianSwap(&ref.RND_Vol);
    bPlatEndianSwap(&ref.RND_Pitch);
}

// Readies one pair; false when it is skipped.
bool LoadPair(bChunk *container, bChunk *stitchChunk, bChunk *refChunk, cSTICH_PlayBack *playback)
{
    if (stitchChunk->GetSize() < kStichSize)
    {
        Report(container, stitchChunk, "has a stitch record shorter than 20 bytes");
        return false;
    }
    // Both size and alignment are checked before the first write, so a skipped pair keeps its
    // bytes as they were loaded.
    if (!stitchChunk->VerifyAlignment(alignof(SND_Stich)) || !refChunk->VerifyAlignment(alignof(SND_SampleRef)))
    {
        Report(container, stitchChunk, "is not aligned for its records");
        return false;
    }
    auto &stich = *reinterpret_cast<SND_Stich *>(stitchChunk->GetData());
    SwapStich(stich);
    // A count beyond the records present (or the stitch's 18 slots) would read past the chunk.
    int count = stich.Num_SampleRefs;
    // With 25 references named and 12 present, this limit gives 18 and the next one 12. The
    // reduced count is written back, so later readers of the record see only the references that
    // were swapped.
    if (count > SND_Stich::kMaxSampleRefs)
        count = SND_Stich::kMaxSampleRefs;
    if (count > refChunk->GetSize() / kSampleRefSize)
        count = refChunk->GetSize() / kSampleRefSize;
    if (count != stich.Num_SampleRefs)
        bReleasePrintf("Sound stitches: stitch 0x%08x names %d sample references, %d are loaded\n", stich.NameHash,
                       stich.Num_SampleRefs, count);
    stich.Num_SampleRefs = static_cast<uint8_t>(count);
    // Stored as a byte offset from the container's header, not as a pointer, so it fits 32 bits. A
    // reader needs the container's address to find the references.
    stich.pSampleRefList = static_cast<uint32_t>(refChunk->GetData() - reinterpret_cast<char *>(container));
    auto *refs = reinterpret_cast<SND_SampleRef *>(refChunk->GetData());
    for (int i = 0; i < count; ++i)
    {
        SwapSampleRef(refs[i]);
        GlobalStichSizes += kSampleRefSize;
    }
    if (playback != nullptr)
        playback->AddStich(static_cast<STICH_TYPE>(stich.eStichType), stich, container);
    return true;
}
} // namespace

int LoadSoundStichContainer(bChunk *container, cSTICH_PlayBack *playback)
{
    if (container->GetSize() < 0)
        return 0;
    const char *end = container->GetData() + container->GetSize();
    char *at = container->GetData();
    int loaded = 0;
    while (bChunk *stitchChunk = ChunkWithin(at, end))
    {
        // Another kind of chunk ends the walk without a report, and the pairs already readied stay
        // listed.
        if (stitchChunk->GetID() != BCHUNK_SOUND_STICH)
            break;
        bChunk *refChunk = ChunkWithin(stitchChunk->GetData() + stitchChunk->GetSize(), end);
        if (refChunk == nullptr)
        {
            Report(container, stitchChunk, "has no whole sample-reference chunk");
            break;
        }
        // A stitch chunk where the references should be: this stitch has none to read.
        if (refChunk->GetID() == BCHUNK_SOUND_STICH)
        {
            Report(container, stitchChunk, "has no sample-reference chunk");
            // The misplaced chunk becomes the first half of the next pair. It lies past the
            // current header, so the walk still moves forward.
            at = reinterpret_cast<char *>(refChunk);
            continue;
        }
        if (LoadPair(container, stitchChunk, refChunk, playback))
            ++loaded;
        at = refChunk->GetData() + refChunk->GetSize();
    }
    // Reports only leftover bytes that hold no whole chunk. After the breaks above, a whole chunk
    // still lies at this position, so nothing is reported twice.
    if (at != end && ChunkWithin(at, end) == nullptr && at < end)
        Report(container, at, "runs past the container's end");
    return loaded;
}

int LoaderSoundStichs(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SOUND_STICHS)
        return 0;
    // The count of stitches is dropped: the 1 returned below says that the chunk was recognised,
    // even if no pair could be used.
    LoadSoundStichContainer(chunk, Playback());
    return 1;
}

int UnloaderSoundStichs(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SOUND_STICHS)
        return 0;
    if (IsSoundEnabled)
        if (cSTICH_PlayBack *playback = Playback())
            playback->RemoveStichs(chunk);
    return 1;
}
