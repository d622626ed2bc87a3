// Module banks as a game hands them to the library: the bytes in game memory of exactly their
// size, added at once with the bank kept in place. A bank that is accepted must be safe to run:
// its modules get an instance of the published SIREN class, the update tick runs their node
// programs, the instance is released and the bank removed, leaving nothing behind.
#include "game_buffer.h"
#include "host/ax.h"
#include "sound/plexo.h"
#include "sound/snd_sorq.h"
#include "sound/snd_sys.h"
#include "support/plexo_writer.h"
#include "support/speech_heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
Plexo::ClassHandle *gSiren;

void *InPlace(ModuleBank *bank, int, int)
{
    return bank;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Plexo::System::SetAllocator(&testsupport::gPlexoHeap);
    Plexo::System::Init();
    testsupport::PlexoBlockWriter w;
    w.systemCrc = 0x1234;
    w.functions = {{"HORN", 0x11}};
    w.classes = {{"SIREN", 0x0362}, {"ENGINE", 0x22}};
    w.globals = {{"SPEED", 0x33, 77}};
    std::vector<uint8_t> b = w.Write();
    auto *block = new unsigned char[b.size()];
    memcpy(block, b.data(), b.size());
    Plexo::System::Subscribe(block, static_cast<unsigned>(b.size()));
    gSiren = new Plexo::ClassHandle;
    const Plexo::InterfaceId siren = {"SIREN", 0x1234, 0x0362};
    gSiren->Set(&siren);
    AXHostStopClock(true);
    static unsigned char *heap = new unsigned char[512 * 1024];
    Snd::Memory::SetHeap(Snd::DEVICE_MAIN, heap, 512 * 1024);
    Snd::System::Init(0);
    Snd::System::VectorToPlexoMutex();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    fuzz::GameBuffer buffer(data, size);
    auto *bank = reinterpret_cast<ModuleBank *>(buffer.Data());
    int h = size >= sizeof(ModuleBank) ? SNDSORQI_addmodulebanksized(bank, size, nullptr, 0, InPlace) : -1;
    if (h > 0)
    {
        // The class's member data is as long as its interface says; a module may read up to 255 values.
        int32_t params[256];
        for (int i = 0; i < 256; ++i)
            params[i] = i + 1;
        Plexo::Class *c = nullptr;
        Plexo::Class::CreateInstance(gSiren, params, &c);
        SNDSYS_entercritical();
        for (int i = 0; i < 4; ++i)
            SNDSORQI_timerupdate(nullptr);
        SNDSYS_leavecritical();
        if (c)
            c->Release();
        SNDSYS_entercritical();
        SNDSORQI_timerupdate(nullptr);
        SNDSYS_leavecritical();
        if (SNDSORQ_removemodulebank(h) != 0)
        {
            fprintf(stderr, "sorq_bank: an accepted bank could not be removed\n");
            abort();
        }
    }
    if (sndsorq.modulebank.phead != nullptr || sndsorq.timerclient.phead != nullptr)
    {
        fprintf(stderr, "sorq_bank: a bank or an instance was left behind\n");
        abort();
    }
    return 0;
}
