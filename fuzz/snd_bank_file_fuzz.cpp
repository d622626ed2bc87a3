// Sample banks read from a file as the game's bank loader reads them: the bytes as a file on the
// memory device, loaded through the library's read buffers on its file service, the header
// checked, the sample part downloaded and the addresses resolved. A bank that loads is removed
// again, leaving the table empty.
#include "snd_file_start.h"
#include "sound/snd_bank.h"
#include "sound/snd_bank_async.h"

#include <cstdlib>
#include <new>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartSoundOverFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    fuzz::ForgetFileRecords();
    fuzz::SoundFiles().Put("bank.bin", std::vector<unsigned char>(data, data + size));
    int h = SNDBANK_asyncload("mem:bank.bin", 0, fuzz::LoadBuffer(), fuzz::kLoadBufSize, fuzz::TakeLoaderBlock);
    for (int i = 0; i < 4000 && h >= 0 && SNDBANK_asyncdone() == 0; ++i)
        fuzz::SoundStep();
    for (int i = 0; i < 400 && sndbas.pi != nullptr; ++i)
        fuzz::SoundStep();
    if (h >= 0 && SNDBANKI_valid(h) == 0)
        SNDbankremove(h);
    fuzz::FreeLoaderBlocks();
    return 0;
}
