// Compiled event lists as a loaded group holds them: the input is the payload of one event list,
// placed last in a block beside two texts and another list. The block's references are resolved
// (every event's static data checked against its item, its strings against their texts); a list
// that passes is fired one record at a time and drained, as triggers and sequencers fire it.
#include "base/bprintf.h"
#include "base/brisq.h"
#include "base/udata.h"
#include "game_buffer.h"
#include "main/event.h"
#include "main/event_queue.h"
#include "support/event_list_writer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    EventManager::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    testsupport::UPayload list;
    list.Bytes(data, size);
    const testsupport::EventListBlock layout(list);
    fuzz::GameBuffer block(layout.bytes.data(), layout.bytes.size());
    const unsigned int length = static_cast<unsigned int>(layout.bytes.size());
    UGroup *root = UGroup::Deserialize(block.Data(), length, true, 0);
    if (root == nullptr || !BRISQ::ResolveTagReferences(root, length, 0))
        return 0;
    const BRISQ::EventList *events = reinterpret_cast<const BRISQ::EventList *>(block.Data() + layout.listAt);
    for (unsigned int i = 0; i < events->fNumEvents; ++i)
    {
        EventManager::FireOneEvent(events, i, false);
        EventManager::RunEvents();
    }
    return 0;
}
