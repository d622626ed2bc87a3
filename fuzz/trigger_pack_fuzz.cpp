// World event trigger packs as the resource loader hands them on: the file's chunks are checked
// once with bVerifyChunks, every trigger pack goes to LoaderEventManager, the triggers of each
// loaded section are asked for at its trigger positions and a fixed point, and every chunk is
// unloaded again: no list entry, section record or event may stay.
#include "base/bprintf.h"
#include "base/bvector.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "track/event_manager.h"
#include "track/event_trigger_pack.h"
#include "track/track_chunk_loaders.h"
#include "track/visible_section.h"

#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "trigger_pack", what);
}

void Query(EventTriggerPack *pack, bVector3 point)
{
    emEvent **events = emTriggerEventsInSection(&point, pack->ScenerySectionNumber);
    int n = 0;
    EventTrigger *first = pack->GetTrigger(0);
    for (; events && events[n]; ++n)
        Check(first && events[n]->pEventTrigger >= first && events[n]->pEventTrigger < first + pack->NumEventTriggers,
              "an event of a trigger outside its pack");
    Check(n <= kMaxTriggerEvents, "more trigger events than the array holds");
}

void QueryList(eList32 &list)
{
    for (eNode32 *n = list.GetHead(); n && !list.EndOfList(n); n = n->Next)
    {
        EventTriggerPack *pack = reinterpret_cast<EventTriggerPack *>(n);
        Check(pack->Version == EventTriggerPack::kVersion && pack->NumEventTriggers >= 0, "unsound pack listed");
        if (GetEventTriggerPack(pack->ScenerySectionNumber) != pack)
            continue;
        Query(pack, bVector3(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < pack->NumEventTriggers && i < 16; ++i)
        {
            EventTrigger *t = pack->GetTrigger(i);
            if (t)
                Query(pack, bVector3(t->PositionX, t->PositionY, t->PositionZ));
        }
        emProcessAllEvents();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    emEventManagerInit();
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
    const int userInfos = TheVisibleSectionManager.GetNumAllocatedUserInfo();
    for (bChunk *chunk : chunks)
        if (chunk->GetID() == BCHUNK_EVENT_MANAGER)
            Check(LoaderEventManager(chunk) == 1, "a trigger pack refused");
    QueryList(EventTriggerPackList);
    QueryList(EmptyEventTriggerPackList);
    for (size_t i = chunks.size(); i-- > 0;)
        if (chunks[i]->GetID() == BCHUNK_EVENT_MANAGER)
            UnloaderEventManager(chunks[i]);
    Check(EventTriggerPackList.IsEmpty() && EmptyEventTriggerPackList.IsEmpty(), "pack left listed");
    Check(TheVisibleSectionManager.GetNumAllocatedUserInfo() == userInfos, "section record left behind");
    Check(EventManagerStats.NumEvents == 0, "event left queued");
    return 0;
}
