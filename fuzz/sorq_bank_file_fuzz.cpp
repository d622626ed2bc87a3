// Module banks read from a file as the game loads them: the bytes as a file on the memory device,
// read in stages by the module-bank loader (its embedded sample banks through the sample-bank
// loads), resolved and entered. A bank that loads is removed again, leaving nothing behind.
#include "snd_file_start.h"
#include "sound/plexo.h"
#include "sound/snd_sorq.h"
#include "support/speech_heap.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Plexo::System::SetAllocator(&testsupport::gPlexoHeap);
    Plexo::System::Init();
    fuzz::StartSoundOverFiles();
    Snd::System::VectorToPlexoMutex();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    fuzz::ForgetFileRecords();
    fuzz::SoundFiles().Put("bank.abk", std::vector<unsigned char>(data, data + size));
    int h = SNDSORQ_asyncloadmodulebank("mem:bank.abk", 0, nullptr, 0, fuzz::LoadBuffer(), fuzz::kLoadBufSize,
                                        fuzz::TakeLoaderBlock);
    for (int i = 0; i < 4000 && h >= 0 && SNDSORQ_asyncloadmodulebankdone() == 0; ++i)
        fuzz::SoundStep();
    if (h >= 0 && SNDSORQ_asyncloadmodulebankdone() == 0)
    {
        // A load still running here would hold the loader for every later input.
        fprintf(stderr, "sorq_bank_file: a load did not finish\n");
        abort();
    }
    if (h > 0 && SNDSORQ_asyncloadmodulebankdone() == 1 && SNDSORQ_removemodulebank(h) != 0)
    {
        fprintf(stderr, "sorq_bank_file: a loaded bank could not be removed\n");
        abort();
    }
    fuzz::FreeLoaderBlocks();
    return 0;
}
