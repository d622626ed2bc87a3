// The card's message table as the memory-card service loads it: the input is the ".loc" file, served
// from a memory device and read by MemoryCard::LoadLocale with its real size. A table the service
// keeps must answer every id with null or a string inside its 8,192-byte buffer; one it refuses
// leaves it without texts.
#include "fuzz_check.h"
#include "memory_file_system.h"
#include "profile/memory_card.h"
#include "support/memory_device.h"

#include <cstdint>
#include <vector>

namespace
{
constexpr int kMaxIds = 600;
constexpr const char *kTableFile = "memcard/LOCALE_ENGLISH.loc";

testsupport::MemoryDevice *gFuzzDevice = nullptr;
MemoryCard *gFuzzCard = nullptr;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "memcard_locale", what);
}

void Start()
{
    gFuzzDevice = new testsupport::MemoryDevice();
    Check(fuzz::StartFileSystemOver(*gFuzzDevice), "no file system over the memory device");
    TernFile::SetSearchPath("mem:");
    bInitFileSystem();
    gFuzzCard = new MemoryCard;
    MemoryCard::s_pThis = gFuzzCard;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (gFuzzDevice == nullptr)
        Start();
    // Past the table's size the file is refused before it is read into the table.
    if (size > 1u << 16)
        return 0;
    bFileFlushCachedFiles();
    gFuzzDevice->Put(kTableFile, std::vector<unsigned char>(data, data + size));
    MemoryCard::LoadLocale(eLANGUAGE_ENGLISH);
    Check(gFuzzCard->HasLocale() || MemoryCard::GetLocaleString(0) == nullptr, "a refused table answers texts");
    const auto *table = static_cast<const unsigned char *>(gFuzzCard->m_pLocaleFileHandler);
    for (int id = -1; id < kMaxIds; ++id)
    {
        const char16_t *text = MemoryCard::GetLocaleString(id);
        if (text == nullptr)
            continue;
        const auto *at = reinterpret_cast<const unsigned char *>(text);
        Check(at >= table && at + 2 <= table + MemoryCard::kLocaleTableSize, "a text outside the table");
        const size_t units = size_t(table + MemoryCard::kLocaleTableSize - at) / 2;
        bool ended = false;
        for (size_t i = 0; i < units && !ended; ++i)
            ended = text[i] == 0;
        Check(ended, "a text runs past the table");
    }
    return 0;
}
