// String chunks of a language file: the bytes are the chunk's data, held behind its 8-byte header
// in game memory as the resource loader holds a file. A table the loader installs must stay sound:
// every record's string lies inside the chunk and ends there, every string unpacks and packs
// again within its buffers, and the unloader leaves no table behind.
#include "base/bprintf.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/language.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kFuzzMaxRecordsWalked = 4096;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "fe_language", what);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    std::vector<uint8_t> bytes(8 + size);
    const uint32_t header[2] = {0x00039000u, static_cast<uint32_t>(size)};
    memcpy(bytes.data(), header, 8);
    if (size > 0)
        memcpy(bytes.data() + 8, data, size);
    fuzz::GameBuffer file(bytes.data(), bytes.size());
    auto *chunk = reinterpret_cast<bChunk *>(file.Data());
    Check(LoaderLanguage(chunk) == 1, "the language chunk was not taken");
    const char *begin = reinterpret_cast<const char *>(file.Data());
    const char *end = begin + file.Size();
    for (int i = 0; RecordTable && i < NumStringRecords && i < kFuzzMaxRecordsWalked; ++i)
    {
        const char *text = RecordTable[i].PackedString.Get();
        Check(text >= begin && text < end, "a string outside the chunk");
        Check(memchr(text, 0, static_cast<size_t>(end - text)) != nullptr, "a string runs past the chunk");
        uint16_t wide[64];
        PackedStringToWideString(wide, 64, text);
        char packed[64];
        WideStringToPackedString(packed, 64, wide);
        Check(memchr(packed, 0, sizeof(packed)) != nullptr, "a packed string is not terminated");
        char copy[16];
        GetLocalizedString(copy, sizeof(copy), RecordTable[i].Hash);
        Check(memchr(copy, 0, sizeof(copy)) != nullptr, "a copied string is not terminated");
    }
    Check(UnloaderLanguage(chunk) == 1, "the language chunk was not released");
    Check(RecordTable == nullptr && NumStringRecords == 0 && pWideCharHistogram == nullptr, "a table stayed");
    return 0;
}
