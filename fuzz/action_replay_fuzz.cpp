// An input recording replayed into the action queues: the bytes served as "ReplayJoylog.jlg" (a
// memory file of exactly the input's size) and read frame by frame by the input module's replay
// loop into three queues (ports 0 and 1, and one without a port), whose consumers then drain
// them. Every queued action must be an action of the queue's port with a number for its value,
// and the replay must end by itself within the input.
#include "data/bfile.h"
#include "input/action_queue.h"
#include "input/io_module.h"
#include "input/joylog.h"

#include "base/shared_string.h"
#include "game_buffer.h"
#include "support/file_writers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void Fail(const char *what)
{
    fprintf(stderr, "action_replay: %s\n", what);
    abort();
}

// The input as the one file of a memory-file image.
std::vector<uint8_t> Image(const uint8_t *data, size_t size)
{
    return testsupport::MemoryFileImageWriter()
        .Add(JOYLOG_REPLAY_FILENAME, std::vector<uint8_t>(data, data + size))
        .Image();
}

void Drain(ActionQueue &queue)
{
    if (queue.Size() < 0 || queue.Size() > ActionQueue::kQueueSize)
        Fail("a queue holds more than its ring");
    for (; !queue.IsEmpty(); queue.PopAction())
    {
        ActionRef action = queue.GetAction();
        if (action.IsNull() || action.ID() < 0 || action.ID() >= MAX_ACTIONID)
            Fail("a queued action is no action");
        if (action.Slot() != queue.GetPort() || !std::isfinite(action.Data()))
            Fail("a queued action has another port or no number");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    bInitSharedStringPool(0x8000);
    bInitFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    std::vector<uint8_t> bytes = Image(data, size);
    fuzz::GameBuffer image(bytes.data(), bytes.size());
    if (!AddMemoryFile(image.Data(), static_cast<int>(image.Size())))
        Fail("the replay file was not registered");

    EnableJoylog = 1;
    Joylog::Init();
    if (Joylog::IsCapturing())
        Fail("capturing with a replay file present");
    {
        ActionQueue player(0, 0, "player", true), menu(1, 0, "menu", false), unbound(false);
        ActionQueue *queues[] = {&player, &menu, &unbound};
        IOModule::GetIOModule()->EnableUpdating(true);
        size_t frames = 0;
        for (; frames <= size && Joylog::IsReplaying(); ++frames)
        {
            IOModule::GetIOModule()->Update();
            for (ActionQueue *queue : queues)
                Drain(*queue);
        }
        if (Joylog::IsReplaying())
            Fail("the replay outlived its file");
        IOModule::GetIOModule()->EnableUpdating(false);
    }
    Joylog::Shutdown();
    EnableJoylog = 0;
    RemoveMemoryFile(image.Data());
    return 0;
}
