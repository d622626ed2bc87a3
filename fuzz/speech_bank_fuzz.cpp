// Speech banks as the speech manager hands them over: exactly the file's bytes in game memory.
// A bank the registry accepts must answer every sample's size, parameters and recent-play age
// without reading or writing past its end.
#include "game_buffer.h"
#include "sound/spch.h"
#include "sound/spch_internal.h"

#include <cstdlib>
#include <new>

namespace
{
void *Alloc(unsigned size)
{
    return ::operator new(size);
}
void Free(void *p)
{
    ::operator delete(p);
}
int Request(SPCHType_SampleRequestData *)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    SPCH_SetMemCallbacks(Alloc, Free);
    SPCH_Init(Request, static_cast<unsigned>(size), 4410);
    // The registry holds 32-bit pointers: it lives in game memory, as the global new gives.
    auto *registry = new spch::VoxBankInfo[4];
    SPCH_InitBankMem(4, reinterpret_cast<char *>(registry));
    fuzz::GameBuffer buffer(data, size);
    SPCHError error;
    if (SPCH_AddBank(reinterpret_cast<char *>(buffer.Data()), static_cast<unsigned>(size), &error) >= 0)
    {
        spch::Bank bank{buffer.Data()};
        for (int i = 0; i <= bank.NumSamples(); ++i)
        {
            int offset, bytes;
            iSPCH_GetSampleSizeData(bank, i, &offset, &bytes);
            for (int j = 0; j <= bank.NumParms(); ++j)
                iSPCH_SampleParm(bank, i, j);
            iSPCH_AddRecent(bank, i);
            iSPCH_RecentAge(bank, i);
        }
    }
    SPCH_Init(Request, 0, 4410);
    delete[] registry;
    return 0;
}
