// World effect chunks as the resource loader hands them on: the file's chunks are checked once
// with bVerifyChunks, then every effect library (0x3BC00) and texture page (0x3BD00) chunk goes
// to its loader. What loaded is serviced and queried as a frame does (distance service, trigger
// spheres, refresh, look-ups by key) and everything is unloaded again: no library or trigger
// may stay listed.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "render/emitter_system.h"
#include "render/render_loaders.h"
#include "render/world_fx.h"

#include <cstdlib>
#include <vector>

namespace
{
volatile unsigned gSink;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "world_fx", what);
}

unsigned Query()
{
    unsigned sum = 0;
    for (const EmitterSystem::LibEntry &e : gEmitterSystem.mLibs)
    {
        Check(gEmitterSystem.FindLibrary(e.Key) != nullptr, "a listed library is not found");
        sum += e.Lib->SectionNumber;
    }
    gEmitterSystem.ServiceWorldEffects();
    for (bNode *n = gEmitterSystem.mWorldTriggers.GetHead(); !gEmitterSystem.mWorldTriggers.EndOfList(n); n = n->Next)
    {
        const WorldFXTrigger *t = static_cast<const WorldFXTrigger *>(static_cast<bPNode *>(n)->Object);
        bVector3 at(t->mWorldPos[0], t->mWorldPos[1], t->mWorldPos[2]);
        EmitterLibrary *fired[kMaxTriggeredLibraries];
        int count = GetEmitterGroupsToTrigger(gEmitterSystem, at, fired, kMaxTriggeredLibraries);
        Check(count >= 0 && count <= kMaxTriggeredLibraries, "more libraries fired than room");
        FireTriggeredLibraries(fired, count);
    }
    UpdateTriggers(gEmitterSystem, 1.0f);
    gEmitterSystem.RefreshWorldEffects();
    for (int i = 0; i < EmitterSystem::mNumTextureRanges; ++i)
        sum += EmitterSystem::mTextureRanges[i].texture_namehash;
    return sum;
}

int Dispatch(bChunk *chunk, bool load)
{
    if (chunk->GetID() == BCHUNK_EMITTER_TEXTURE_PAGE)
        return load ? EmitterSystem::TexturePageLoader(chunk) : EmitterSystem::TexturePageUnloader(chunk);
    return load ? EmitterSystem::Loader(chunk) : EmitterSystem::Unloader(chunk);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    EmitterSystem::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    if (bVerifyChunks(file.Data(), static_cast<int>(size)) >= 0)
        return 0;
    std::vector<bChunk *> chunks;
    unsigned char *end = file.Data() + size;
    for (unsigned char *at = file.Data(); at < end;
         at = reinterpret_cast<unsigned char *>(reinterpret_cast<bChunk *>(at)->GetNext()))
        chunks.push_back(reinterpret_cast<bChunk *>(at));
    for (bChunk *chunk : chunks)
        Dispatch(chunk, true);
    gSink = Query();
    for (size_t i = chunks.size(); i-- > 0;)
        Dispatch(chunks[i], false);
    Check(gEmitterSystem.mLibs.empty(), "a library left listed");
    Check(gEmitterSystem.mWorldTriggers.IsEmpty() && gEmitterSystem.mNumTriggers == 0, "a trigger left listed");
    Check(EmitterSystem::mTextureRanges == nullptr, "texture page ranges left behind");
    gEmitterSystem.DestroyAllGroups();
    return 0;
}
