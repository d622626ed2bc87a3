// Plexo interface blocks as a publisher hands them over: a loaded block of exactly its file's
// size, in game memory, published with its size. A block the registry accepts must be sound:
// every name lies inside it and ends there, every description resolves, calls and instances
// work, and after withdrawal every handle into it answers -3 without reading it.
#include "fuzz_check.h"
#include "game_buffer.h"
#include "sound/plexo.h"
#include "support/speech_heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "plexo_block", what);
}

// Exercise zeroes this just before its single call, so calls counted for earlier inputs do not add
// to the result.
int gCalls;
void Count(Plexo::Parameter *, void *)
{
    ++gCalls;
}

// The range test comes before the search because the search length depends on it: in a 100-byte
// block, a name at offset 90 leaves 10 bytes in which memchr must find the terminator.
void CheckName(const unsigned char *block, size_t size, const char *name)
{
    const unsigned char *at = reinterpret_cast<const unsigned char *>(name);
    Check(at >= block && at < block + size, "name outside the block");
    Check(memchr(at, 0, size - static_cast<size_t>(at - block)) != nullptr, "name runs past the block");
}

// Follows the header's description pointers directly, so it may run only on a block that Subscribe
// has accepted. The block must stay in memory until this returns, as the header's counts are read
// again after withdrawal.
void Exercise(unsigned char *block, size_t size)
{
    auto *header = reinterpret_cast<Plexo::SystemDesc *>(block);
    auto *client = new Plexo::FunctionClient{{nullptr, nullptr}, Count, nullptr};
    // Declared outside the loops so that each handle keeps the last description it was set to; the
    // call and the checks after withdrawal use that one.
    Plexo::FunctionHandle f;
    Plexo::ClassHandle c;
    Plexo::GlobalVariableHandle g;
    for (int i = 0; i < header->numFunctions; ++i)
    {
        const Plexo::FunctionDesc &d = header->pFunctionDesc[i];
        CheckName(block, size, d.pStringId);
        // The id repeats the block's own name and crc values, cut to int16_t: a crc of 0xFFFF is
        // passed as -1.
        Plexo::InterfaceId id = {d.pStringId, static_cast<int16_t>(header->crc), static_cast<int16_t>(d.crc)};
        Check(f.Set(&id) == Plexo::RESULT_OK, "a published function does not resolve");
    }
    for (int i = 0; i < header->numClasses; ++i)
    {
        const Plexo::FunctionDesc &d = header->pClassDesc[i];
        CheckName(block, size, d.pStringId);
        Plexo::InterfaceId id = {d.pStringId, static_cast<int16_t>(header->crc), static_cast<int16_t>(d.crc)};
        Check(c.Set(&id) == Plexo::RESULT_OK, "a published class does not resolve");
        Plexo::Class *instance = nullptr;
        Plexo::Parameter p = {1};
        Check(Plexo::Class::CreateInstance(&c, &p, &instance) == Plexo::RESULT_OK, "no instance");
        // Released in the same pass, so no instance made here is still held when the block is
        // withdrawn.
        instance->Release();
    }
    for (int i = 0; i < header->numGlobalVariables; ++i)
    {
        const Plexo::GlobalVariableDesc &d = header->pGlobalVariableDesc[i];
        CheckName(block, size, d.pStringId);
        Plexo::InterfaceId id = {d.pStringId, static_cast<int16_t>(header->crc), static_cast<int16_t>(d.crc)};
        Check(g.SetFast(&id) == Plexo::RESULT_OK, "a published global does not resolve");
    }
    if (header->numFunctions > 0)
    {
        Plexo::Function::Subscribe(&f, client);
        Plexo::Parameter p = {2};
        gCalls = 0;
        Plexo::Function::Call(&f, &p);
        Check(gCalls == 1, "the client was not called once");
        // The client must come off the function before it is deleted at the end.
        Plexo::Function::UnsubscribeFast(&f, client);
    }
    Check(Plexo::System::Unsubscribe(block) == Plexo::RESULT_OK, "withdrawal failed");
    // With a count of zero the loop never set the handle, so there is no expiry to expect; the
    // same guard stands before each of the three checks.
    if (header->numFunctions > 0)
        Check(f.Valid() == Plexo::RESULT_ERR_HANDLEEXPIRED, "a withdrawn function handle is valid");
    if (header->numClasses > 0)
        Check(c.Valid() == Plexo::RESULT_ERR_HANDLEEXPIRED, "a withdrawn class handle is valid");
    if (header->numGlobalVariables > 0)
        Check(g.Valid() == Plexo::RESULT_ERR_HANDLEEXPIRED, "a withdrawn global handle is valid");
    delete client;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Runs once per process, so the registry carries over from one input to the next, and Exercise
    // has to withdraw each block it was given.
    Plexo::System::SetAllocator(&testsupport::gPlexoHeap);
    Plexo::System::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Blocks are small; the counts alone cap a valid one at 40 + 65535 x 40 bytes.
    if (size > (1u << 22))
        return 0;
    fuzz::GameBuffer buffer(data, size);
    Plexo::BlockError error;
    // A refusal must leave the block byte for byte as it came in, which the comparison with the
    // input proves.
    if (Plexo::System::Subscribe(buffer.Data(), static_cast<unsigned>(size), &error) == Plexo::RESULT_OK)
        Exercise(buffer.Data(), size);
    else
        Check(memcmp(buffer.Data(), data, size) == 0, "a refused block was changed");
    return 0;
}
