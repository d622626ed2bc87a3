// Cinematic camera sets as the resource loader hands them on: the file's chunks are checked once
// with bVerifyChunks, every camera-set chunk goes to LoaderICECameras, every registered track is
// walked (its keys by parameter, as the cinematic camera reads them), and every chunk is unloaded
// again: no track of a chunk may stay listed.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "camera/ice_camera_loader.h"
#include "camera/ice_manager.h"
#include "fuzz_check.h"
#include "game_buffer.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "ice_camera_set", what);
}

bool IsCameraSet(uint32_t id)
{
    return id >= BCHUNK_ICE_CAMERA_SET_FIRST && id <= BCHUNK_ICE_CAMERA_SET_LAST;
}

// Tracks are checked by address: each must lie wholly within the half-open range from begin to
// end, which shows that the loader links the records in place instead of copying them. Each must
// also point back to the group whose list holds it.
void WalkGroups(ICEContext context, const unsigned char *begin, const unsigned char *end)
{
    int count = 0;
    ICEGroup *groups = TheICEManager.GetGroups(context, &count);
    for (int i = 0; i < count; ++i)
    {
        int n = 0;
        for (ICETrack *t = groups[i].TrackList.Head; t != nullptr; t = t->next, ++n)
        {
            const unsigned char *at = reinterpret_cast<const unsigned char *>(t);
            Check(at >= begin && at + t->GetRecordSize() <= end, "track outside the file");
            Check(t->Group.Get() == &groups[i], "track of another group");
            // The sum only gives the key reads a use; its value is never checked.
            float sum = 0.0f;
            // -0.5 and 2.0 lie outside the range 0 to 1 on purpose: GetKeyNumber must still answer
            // a usable key for them.
            for (float p : {-0.5f, 0.0f, 0.3f, 1.0f, 2.0f})
            {
                const int k = t->GetKeyNumber(p);
                // A track of 3 keys may answer 0 to 2; an empty one must answer 0, although it has
                // no such key.
                Check(k >= 0 && (t->NumKeys == 0 ? k == 0 : k < t->NumKeys), "key number outside the track");
                if (const ICEData *key = t->GetKey(k))
                {
                    ICE::Vector3 eye;
                    key->GetEye(1, &eye);
                    sum += eye.x + key->fLens[0];
                }
            }
            (void)std::isfinite(sum);
        }
        Check(n == groups[i].NumTracks, "track count differs from the list");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    // The size test returns before this call, so each Init is matched by the Shutdown at the end,
    // even when the chunks are not verified.
    TheICEManager.Init();
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (fuzz::VerifiedChunks(file, chunks))
    {
        for (bChunk *chunk : chunks)
            if (IsCameraSet(chunk->GetID()))
                Check(LoaderICECameras(chunk) == 1, "a camera set not taken");
        for (int c = eDCE_NIS; c < eDCE_NUM_CONTEXTS; ++c)
            WalkGroups(static_cast<ICEContext>(c), file.Data(), file.Data() + file.Size());
        // Unloads last to first: with 3 chunks i takes 2, 1, 0, and with none the body never runs.
        // Chunks that are no camera set are passed too, unlike when loading.
        for (size_t i = chunks.size(); i-- > 0;)
            UnloaderICECameras(chunks[i]);
        // The groups are fetched afresh, since unloading may have changed them; any that remain
        // must have both a zero count and an empty list.
        for (int c = eDCE_NIS; c < eDCE_NUM_CONTEXTS; ++c)
        {
            int count = 0;
            ICEGroup *groups = TheICEManager.GetGroups(static_cast<ICEContext>(c), &count);
            for (int i = 0; i < count; ++i)
                Check(groups[i].NumTracks == 0 && groups[i].TrackList.Head == nullptr, "track left behind");
        }
    }
    TheICEManager.Shutdown();
    return 0;
}
