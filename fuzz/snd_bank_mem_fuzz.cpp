// Sample banks loaded from memory in the background, as music sub-banks are: the bytes in a block
// of exactly their size (8-byte aligned), checked, downloaded 64 KB a tick by the library's
// 100-Hz client and resolved there. A bank that loads is removed again.
#include "snd_file_start.h"
#include "sound/snd_bank.h"
#include "sound/snd_bank_async.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartSoundOverFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    auto *bytes = static_cast<uint8_t *>(aligned_alloc(8, (size + 7) & ~size_t(7)));
    memcpy(bytes, data, size);
    auto *bank = reinterpret_cast<BANKVER5 *>(bytes);
    int h = -1;
    // The loader hands over only what its size check let through: a bank claiming more than the
    // bytes it has is refused there.
    if (SNDBANKI_check(bank, size) == 0 && SNDBANK_asyncloadmem(&h, bank) >= 0)
    {
        for (int i = 0; i < 400 && !SNDBANK_asyncloadmemdone(); ++i)
            fuzz::SoundStep();
        if (SNDBANKI_valid(h) == 0)
            SNDbankremove(h);
    }
    free(bytes);
    return 0;
}
