// Camera shakes as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, every shake chunk goes to LoaderICECameras, every shake track is found again by
// the hash of its name and its samples read, and every chunk is unloaded again: no track may stay.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "camera/ice_camera_loader.h"
#include "camera/ice_manager.h"
#include "fuzz_check.h"
#include "game_buffer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "ice_camera_shakes", what);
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
    TheICEManager.Init();
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (fuzz::VerifiedChunks(file, chunks))
    {
        for (bChunk *chunk : chunks)
            if (chunk->GetID() == BCHUNK_ICE_CAMERA_SHAKES)
                Check(LoaderICECameras(chunk) == 1, "a shake chunk not taken");
        ICEShakeGroup *group = TheICEManager.GetShakeGroup();
        int n = 0;
        for (ICEShakeTrack *t = group->TrackList.Head; t != nullptr; t = t->next, ++n)
        {
            const unsigned char *at = reinterpret_cast<const unsigned char *>(t);
            Check(at >= file.Data() && at + t->GetRecordSize() <= file.Data() + file.Size(), "track outside the file");
            char name[sizeof(t->Name) + 1] = {};
            memcpy(name, t->Name, sizeof(t->Name));
            // A name hashing to 0 (such as "!") is never asked for: 0 means no shake.
            const unsigned int hash = bStringHash(name);
            Check(hash == 0 || TheICEManager.GetShakeTrack(hash) != nullptr, "a track not found by its name");
            float sum = 0.0f;
            for (int k = 0; k < t->NumKeys; ++k)
                sum += t->GetKeys()[k].q.x + t->GetKeys()[k].p.z;
            (void)std::isfinite(sum);
        }
        Check(n == group->NumTracks, "track count differs from the list");
        for (size_t i = chunks.size(); i-- > 0;)
            UnloaderICECameras(chunks[i]);
        Check(group->NumTracks == 0 && group->TrackList.Head == nullptr, "track left behind");
    }
    TheICEManager.Shutdown();
    return 0;
}
