// Weather-region chunks as the resource loader hands them on: the file's chunks are checked once
// with bVerifyChunks, every 0x34250 chunk goes to LoaderWeatherMan, a camera over a lattice of
// points asks for the fog of every kind and for the nearest bloom region in view, and every chunk
// is unloaded again: no region may stay listed.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "render/eview.h"
#include "track/track_chunk_loaders.h"
#include "track/weather_region.h"

#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "weather_region", what);
}

// A mover that only lends the view its camera, so that the view has a target.
class EyeMover : public CameraMover
{
  public:
    explicit EyeMover(Camera *camera) : CameraMover(-1, CM_NONE_TYPE) { pCamera = camera; }
};

Camera *gCamera = nullptr;

bool InsideAny(const GenericRegion *r, const std::vector<bChunk *> &chunks)
{
    const char *at = reinterpret_cast<const char *>(r);
    for (bChunk *c : chunks)
        if (c->GetID() == BCHUNK_WEATHER_MAN && at >= c->GetData() &&
            at + sizeof(GenericRegion) <= c->GetData() + c->GetSize())
            return true;
    return false;
}

void CheckLists(const std::vector<bChunk *> &chunks)
{
    for (int type = 0; type < NUM_REGION_TYPES; ++type)
    {
        const eList32 &list = RegionLists[type];
        if (list.IsEmpty())
            continue;
        for (eNode32 *n = list.GetHead(); !list.EndOfList(n); n = n->Next.Get())
        {
            const GenericRegion *r = static_cast<GenericRegion *>(n);
            Check(InsideAny(r, chunks), "a listed region outside its chunk");
            Check(r->Type == type, "a region on another kind's list");
        }
    }
}

void Ask(eView *view)
{
    for (float x = -200.0f; x <= 200.0f; x += 50.0f)
        for (float y = -200.0f; y <= 200.0f; y += 50.0f)
        {
            gCamera->CurrentKey.Position = bVector3(x, y, 0.0f);
            gCamera->CurrentKey.Direction = bVector3(x < 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
            for (int type = NULL_REGION; type <= ALL_REGIONS; ++type)
            {
                RegionQuery q;
                q.CalculateRegionInfo(view, static_cast<RegionType>(type), 0);
                Check((q.DistFogColour & 0xFF000000u) == 0x80000000u, "fog colour without its top byte");
            }
            bVector3 position;
            float facing = 0.0f;
            GenericRegion *bloom = GetClosestRegionInView(view, &position, &facing);
            Check(bloom == nullptr || bloom->Type == REGION_BLOOM, "a bloom region of another kind");
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    gCamera = new Camera;
    eView *view = eGetView(EVIEW_PLAYER1);
    view->pCamera = gCamera;
    view->AttachCameraMover(new EyeMover(gCamera));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    for (bChunk *chunk : chunks)
        if (chunk->GetID() == BCHUNK_WEATHER_MAN)
            Check(LoaderWeatherMan(chunk) == 1, "its own chunk refused by id");
    CheckLists(chunks);
    eView *view = eGetView(EVIEW_PLAYER1);
    Ask(view);
    FogControlOverRide = 1;
    Ask(view);
    FogControlOverRide = 0;
    for (size_t i = chunks.size(); i-- > 0;)
        if (chunks[i]->GetID() == BCHUNK_WEATHER_MAN)
            UnloaderWeatherMan(chunks[i]);
    for (const eList32 &list : RegionLists)
        Check(list.IsEmpty(), "a region left listed");
    return 0;
}
