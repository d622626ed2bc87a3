// Event databases as the speech manager hands them over: exactly the file's bytes in game memory,
// bound to channel 0 beside two small banks. Every event of a database that binds is raised with
// parameters, chosen and played, so every record it names is walked; nothing may read or write
// past its end, and all memory taken through the callbacks is returned.
#include "game_buffer.h"
#include "sound/plexo.h"
#include "sound/spch.h"
#include "sound/spch_internal.h"
#include "support/speech_heap.h"
#include "support/speech_writer.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace
{
int Request(SPCHType_SampleRequestData *)
{
    return 0;
}
int TestRule(EventSpec *, int rule, int, int)
{
    return rule % 3 - 1;
}
void SetRule(EventSpec *, int, int, int)
{
}

std::vector<std::vector<uint8_t>> *gBanks;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Plexo::System::SetAllocator(&testsupport::gPlexoHeap);
    Plexo::System::Init();
    gBanks = new std::vector<std::vector<uint8_t>>;
    // Banks of types 1 and 2 (2 a template of two sub-banks): six samples of two parameters.
    for (uint16_t type : {1, 2})
    {
        testsupport::SpeechBankWriter b;
        b.type = type;
        b.numParms = 2;
        b.repeat = 2;
        b.Samples(6, [](int i, int j) { return (i + j) % 4; });
        if (type == 2)
        {
            b.numSubBanks = 2;
            b.templateBits.assign(2 * 6, true);
        }
        gBanks->push_back(b.Write());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    SPCH_SetMemCallbacks(testsupport::SpeechHeapAlloc, testsupport::SpeechHeapFree);
    SPCH_Init(Request, 1, 4410);
    SPCH_InitRuleCallbacks(TestRule, SetRule);
    // The registry holds 32-bit pointers: it lives in game memory, as the global new gives.
    auto *registry = new spch::VoxBankInfo[4];
    SPCH_InitBankMem(4, reinterpret_cast<char *>(registry));
    std::vector<std::vector<uint8_t>> banks = *gBanks;
    for (auto &b : banks)
        SPCH_AddBank(reinterpret_cast<char *>(b.data()), static_cast<unsigned>(b.size()));
    fuzz::GameBuffer buffer(data, size);
    SPCHError error;
    if (SPCH_AddEventDB(reinterpret_cast<char *>(buffer.Data()), 0, static_cast<unsigned>(size), &error) == 1)
    {
        spch::Db db{buffer.Data()};
        for (int e = 0; e < db.NumEvents() && e < 64; ++e)
        {
            spch::Event ev{db.Event(e)};
            uint32_t spec = SPCH_MakeEventSpec(db.ProjectID(), db.DatID(), ev.ID());
            SPCH_AddEventV(static_cast<int>(spec), 3, 0x5u, 1u, 0xFFFFFFFFu);
            SPCH_Play(0);
        }
        for (int i = 0; i < 17; ++i)
            SPCH_Play(0);
    }
    SPCH_Init(Request, 0, 4410);
    delete[] registry;
    // The published events' links are the game heap's to free.
    testsupport::FreeSpeechHeap();
    return 0;
}
