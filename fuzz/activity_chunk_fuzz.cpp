// A message handler's vault data as the handler reads it: the input is a little-endian u32 byte
// count, that many bytes of "bytecode" blob (a precompiled chunk, plain or in a compressed
// container), then the handler's filter records, each a length byte and that many bytes. The
// chunk is expanded and loaded (not run: the interpreter's own checks stand between data and
// execution); each record is resolved and run twice against an MNotifyTimer and once without a
// message. Every blob and record lies in its own exact-size buffer, so a read past it stops the
// run. The heap goes back to its snapshot after each input, so nothing stays.
#include "fuzz_check.h"
#include "game_buffer.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmessages.h"
#include "gameplay/lua_runtime.h"

#include <lua.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "activity_chunk", what);
}

uint32_t Word(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void RunRecord(const uint8_t *bytes, size_t size)
{
    fuzz::GameBuffer record(bytes, size);
    GHandler::ResolvedFilter filter;
    // In game memory, as a posted message is.
    std::unique_ptr<MNotifyTimer> message = std::make_unique<MNotifyTimer>("fuzz");
    for (int pass = 0; pass < 2; ++pass)
    {
        LuaMessageDeliveryInfo delivery(MNotifyTimer::_GetKind(), message.get(), nullptr);
        GHandler::RunFilter(record.Data(), static_cast<unsigned int>(record.Size()), filter, delivery);
    }
    LuaMessageDeliveryInfo local(MStateEnter::_GetKind(), nullptr, nullptr);
    GHandler::RunFilter(record.Data(), static_cast<unsigned int>(record.Size()), filter, local);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    LuaRuntime::Init();
    Check(LuaRuntime::Get()->TakeResetSnapshot(), "no snapshot");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 1u << 16)
        return 0;
    const uint32_t chunkBytes = Word(data);
    if (chunkBytes > size - 4)
        return 0;
    LuaRuntime *runtime = LuaRuntime::Get();
    lua_State *L = runtime->GetState();
    {
        fuzz::GameBuffer blob(data + 4, chunkBytes);
        const GHandlerChunk chunk(blob.Data(), static_cast<unsigned int>(blob.Size()), "fuzz");
        if (chunk.GetData() && runtime->LoadChunk(chunk.GetData(), chunk.GetSize(), "Handler"))
            lua_pop(L, 1);
    }
    for (size_t at = 4 + size_t(chunkBytes); at < size;)
    {
        const size_t length = data[at++];
        if (length > size - at)
            break;
        RunRecord(data + at, length);
        at += length;
    }
    Check(lua_gettop(L) == 0, "something was left on the stack");
    runtime->ResetHeap();
    return 0;
}
