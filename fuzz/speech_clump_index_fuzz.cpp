// Clump indexes as a speech module holds them: exactly the file's bytes. An index the reader
// accepts must give every bank of its types a header that lies inside the file.
#include "game_buffer.h"
#include "speech/speech_clump_index.h"
#include "speech/speech_manager.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    fuzz::GameBuffer file(data, size);
    CLUMP_IDX_FILEtag *idx = ReadClumpIndex(file.Data(), static_cast<uint32_t>(size), "fuzz");
    if (idx == nullptr)
        return 0;
    std::vector<unsigned char> copy;
    const int banks = GetClumpNumBanks(*idx);
    for (int type = 0; type <= kClumpMaxTypes; ++type)
    {
        for (int index = 0; index < banks; ++index)
        {
            SPEECH_BANK bank;
            int t = type;
            int i = index;
            if (Speech::Manager::LoadSpeechBank(idx, t, i, &bank) == 0)
            {
                // What the module copies before it hands the header over.
                copy.assign(reinterpret_cast<unsigned char *>(bank.mem),
                            reinterpret_cast<unsigned char *>(bank.mem) + bank.bank);
            }
        }
    }
    for (uint32_t i = 0; i < idx->count; ++i)
        FindClumpItem(*idx, idx->item[i].key);
    FreeClumpIndex(idx);
    return 0;
}
