/*
 * Switches the game between languages: texts, font textures, number format and the settings that
 * follow them. InitLocalization prepares the memory pool and the texture pack that the fonts
 * stream from, so it has to run before SetCurrentLanguage if fonts are to load. SetCurrentLanguage
 * releases the old language through LoadLanguageResources and loads the new one the same way.
 * InstallStringTable checks a text chunk and points the shared globals into it; SearchForString
 * then finds packed texts by hash. WideCharHistogram converts between those packed bytes and
 * 16-bit characters, using the table that came with the chunk.
 */
#include "ui/language.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "core/platform.h"
#include "data/bfile.h"
#include "data/disc_report.h"
#include "data/resource_file.h"
#include "data/vm_file.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "ui/feng.h"

#include <cstring>

namespace
{
// The fields are the decimal sign, the group separator and the group length, as SetCurrentLanguage
// hands them to bPrintfSetLocaleInfo.
constexpr bPrintfLocaleInfo EnglishLocaleInfo = {'.', ',', 3};
constexpr bPrintfLocaleInfo FrenchLocaleInfo = {',', ' ', 3};
constexpr bPrintfLocaleInfo GermanLocaleInfo = {',', '.', 3};
constexpr bPrintfLocaleInfo ItalianLocaleInfo = {',', '.', 3};
constexpr bPrintfLocaleInfo SpanishLocaleInfo = {',', ' ', 0};
constexpr bPrintfLocaleInfo DutchLocaleInfo = {',', '.', 3};
constexpr bPrintfLocaleInfo SwedishLocaleInfo = {',', ' ', 3};
constexpr bPrintfLocaleInfo PolishLocaleInfo = {',', ' ', 3};
constexpr bPrintfLocaleInfo FinnishLocaleInfo = {',', ' ', 3};
constexpr bPrintfLocaleInfo DanishLocaleInfo = {',', '.', 3};

// Texture name hashes of the European fonts.
FontNameInfo EuropeanFontNameInfo = {
    {bStringHash("FONT_ZEPH_BODY"), 0xA87927BEu, 0x5B9D84DBu}, {0x01424892u}, {0xAB6215C1u, 0x0920075Cu}, 0, 0, 0,
};

// The pool holds the global fonts of the language and this much besides (the resource file).
constexpr int kLanguagePoolSlack = 16512;
// Bytes that must be free in the pool's largest block beyond the file's own size.
constexpr int kLanguageAllocRoom = 128;
constexpr const char *kLanguageTexturePackName = "LANGUAGES\\LANGUAGETEXTURES.BIN";

// The string chunk's header, offsets from the start of its data.
constexpr uint32_t kLanguageHeaderSize = 16;

WideCharHistogram LoadedHistogram;
// The chunk that RecordTable, PackedStringTable and the histogram's entries come from; null while
// no table is installed.
bChunk *InstalledChunk = nullptr;

// Reads byte by byte, so neither the alignment of the data nor the machine's byte order matters:
// 78 56 34 12 gives 0x12345678.
uint32_t ReadLittle32(const unsigned char *at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

} // namespace

extern FontSizeInfo FontSizeInfoTable[kNumFontSizeInfos];

namespace
{
// A hash without a row counts as 0 bytes, so an unlisted font adds nothing to the pool size.
int FontTextureSize(unsigned int hash)
{
    for (const FontSizeInfo &info : FontSizeInfoTable)
        if (info.Hash == hash)
            return info.Size;
    return 0;
}

void ReportMissingLanguageFile(const char *name)
{
    // One report a file (the language files and the texture pack): a disc without them runs
    // without texts.
    static const char *reported[2 * kNumLanguageInfos + 1];
    // Names are compared by pointer, not by text, so callers must pass the same pointer for the
    // same file each time, as the language table and the pack's constant do. Slots fill from the
    // front, so the first empty one proves that the name is new.
    for (const char *&slot : reported)
    {
        if (slot == name)
            return;
        if (slot == nullptr)
        {
            slot = name;
            bReleasePrintf("Language file \"%s\" is missing: texts stay unset\n", name);
            return;
        }
    }
}

// Picks the language pool if it exists and has room, else pool 0. A file of 16000 bytes needs a
// free block of at least 16128.
int LanguageAllocationPool(int size)
{
    if (LanguageMemoryPoolNumber > 0 && bLargestMalloc(LanguageMemoryPoolNumber) >= size + kLanguageAllocRoom)
        return LanguageMemoryPoolNumber;
    return 0;
}
} // namespace

// GetLanguageInfo searches by the Language field, so the order of the rows is free. The rows share
// one FontNameInfo, loaded flags included: what is loaded under one language counts as loaded
// under the next until it is unloaded.
LanguageInfo LanguageInfoTable[kNumLanguageInfos] = {
    {eLANGUAGE_ENGLISH, "ENGLISH", "LANGUAGES\\ENGLISH.BIN", "LANGUAGES\\ENGLISH_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &EnglishLocaleInfo},
    {eLANGUAGE_FRENCH, "FRENCH", "LANGUAGES\\FRENCH.BIN", "LANGUAGES\\FRENCH_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &FrenchLocaleInfo},
    {eLANGUAGE_GERMAN, "GERMAN", "LANGUAGES\\GERMAN.BIN", "LANGUAGES\\GERMAN_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &GermanLocaleInfo},
    {eLANGUAGE_ITALIAN, "ITALIAN", "LANGUAGES\\ITALIAN.BIN", "LANGUAGES\\ITALIAN_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &ItalianLocaleInfo},
    {eLANGUAGE_SPANISH, "SPANISH", "LANGUAGES\\SPANISH.BIN", "LANGUAGES\\SPANISH_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &SpanishLocaleInfo},
    {eLANGUAGE_DUTCH, "DUTCH", "LANGUAGES\\DUTCH.BIN", "LANGUAGES\\DUTCH_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &DutchLocaleInfo},
    {eLANGUAGE_SWEDISH, "SWEDISH", "LANGUAGES\\SWEDISH.BIN", "LANGUAGES\\SWEDISH_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &SwedishLocaleInfo},
    {eLANGUAGE_POLISH, "POLISH", "LANGUAGES\\POLISH.BIN", "LANGUAGES\\POLISH_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &PolishLocaleInfo},
    {eLANGUAGE_FINNISH, "FINNISH", "LANGUAGES\\FINNISH.BIN", "LANGUAGES\\FINNISH_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &FinnishLocaleInfo},
    {eLANGUAGE_DANISH, "DANISH", "LANGUAGES\\DANISH.BIN", "LANGUAGES\\DANISH_TEXTONLY.BIN", &EuropeanFontNameInfo,
     &DanishLocaleInfo},
};

// Sizes in bytes, used for the pool's size and not for loading. A font added to GlobalFonts needs
// a row here, or the pool is made without room for it.
FontSizeInfo FontSizeInfoTable[kNumFontSizeInfos] = {
    {bStringHash("FONT_ZEPH_BODY"), 0},
    {0x0920075Cu, 65536},
    {0x5B9D84DBu, 65536},
    {0x9583AA1Au, 262144},
    {0xA87927BEu, 65536},
    {0xAB6215C1u, 65536},
    {0xBBBA71C2u, 16384},
    {0xDCA5485Au, 262144},
    {0x833A8678u, 524288},
};

eLanguages CurrentLanguage = eLANGUAGE_NONE;
ResourceFile *pLanguageResourceFile = nullptr;
VMFile *pLanguageResourceFile_VM = nullptr;
// Stays -1 until InitLocalization has made the pool; code that allocates treats any value not
// above 0 as "use pool 0".
int LanguageMemoryPoolNumber = -1;
void *pLanguageMemoryPoolMemory = nullptr;
int LanguageMemoryPoolSize = 0;

int NumStringRecords = 0;
// Points into the installed chunk's data, so it is valid only while that chunk stays in memory.
StringRecord *RecordTable = nullptr;
const char *PackedStringTable = nullptr;
WideCharHistogram *pWideCharHistogram = nullptr;
// Nonzero makes both conversions ignore the histogram and map bytes straight to characters.
int DisableWideStringHistogram = 0;

int GetLanguageMemoryPoolSize(const LanguageInfo &info)
{
    int sum = 0;
    for (unsigned int hash : info.pFontNameInfo->GlobalFonts)
    {
        // The list ends at its first zero hash, or after its last element when it is full.
        if (hash == 0)
            break;
        sum += FontTextureSize(hash);
    }
    // Rounds down to a multiple of 64. The slack is itself such a multiple, so two fonts of 65536
    // give 131072 + 16512 = 147584 with nothing lost.
    return (sum + kLanguagePoolSlack) & ~63;
}

void InitLocalization()
{
    // Sized from the English row alone, which holds for the other languages as long as the rows
    // share their font info.
    LanguageMemoryPoolSize = GetLanguageMemoryPoolSize(*GetLanguageInfo(eLANGUAGE_ENGLISH));
    // The number is set only once the memory is there. With no free pool slot, or when the
    // allocation fails, it stays negative and later loads go to pool 0.
    if (LanguageMemoryPoolNumber < 0)
    {
        const int pool = bGetFreeMemoryPoolNum();
        if (pool > 0)
        {
            pLanguageMemoryPoolMemory = bMalloc(LanguageMemoryPoolSize, 0);
            if (pLanguageMemoryPoolMemory)
            {
                LanguageMemoryPoolNumber = pool;
                bInitMemoryPool(pool, pLanguageMemoryPoolMemory, LanguageMemoryPoolSize, "LanguageMemoryPool");
            }
        }
    }
    // Without the pack there is nothing to wait for: the fonts stay unloaded.
    if (!bFileExists(kLanguageTexturePackName))
    {
        ReportMissingLanguageFile(kLanguageTexturePackName);
        return;
    }
    // Waiting here matters because LoadFontGroup skips its work while the pack is not loaded.
    if (eLoadStreamingTexturePack(kLanguageTexturePackName, nullptr, nullptr, 0))
        WaitForResourceLoadingComplete();
}

void LoadCurrentLanguage()
{
    // If the system's language has no table row, the current selection stays as it is.
    SetCurrentLanguage(GC_GetOSLanguage());
}

void SetCurrentLanguage(eLanguages language)
{
    // Selecting the current language again does nothing, so it cannot serve to reload the texts.
    if (language == CurrentLanguage)
        return;
    // Without a row there are no files, fonts or number format to switch to.
    const LanguageInfo *info = GetLanguageInfo(language);
    if (language != eLANGUAGE_NONE && !info)
    {
        bReleasePrintf("Language %d has no table row: it cannot be selected\n", static_cast<int>(language));
        return;
    }
    // Must run before CurrentLanguage changes: LoadLanguageResources finds the fonts to unload
    // through the row of the current language.
    if (CurrentLanguage != eLANGUAGE_NONE)
        LoadLanguageResources(false, false, false, false);
    CurrentLanguage = language;
    if (CurrentLanguage == eLANGUAGE_NONE)
        return;
    // The fonts follow the game's present state, front end or in game. The call waits, so loading
    // is over before the packages are marked dirty and the default profile name is set below.
    LoadLanguageResources(true, TheGameFlowManager.IsInFrontend(), TheGameFlowManager.IsInGame(), true);
    const bPrintfLocaleInfo *locale = info->pbPrintfLocaleInfo;
    bPrintfSetLocaleInfo(locale->decimal_char, locale->group_char, locale->group_len);
    LanguageHasChanged(language);
    // The card's messages follow the language (nothing before the card service starts).
    MemoryCard::LoadLocale(language);
    // A profile that has no name yet takes the default name, in the new language.
    if (FEDatabase && FEDatabase->GetUserProfile(0)->GetProfileName()[0] == 0)
        FEDatabase->GetUserProfile(0)->SetProfileName(nullptr, true);
}

eLanguages GetCurrentLanguage()
{
    return CurrentLanguage;
}

// Returns the table's own row, not a copy, or null for a language without one. eLANGUAGE_NONE has
// no row.
LanguageInfo *GetLanguageInfo(eLanguages language)
{
    for (LanguageInfo &info : LanguageInfoTable)
        if (info.Language == language)
            return &info;
    return nullptr;
}

const char *GetLanguageName(eLanguages language)
{
    const LanguageInfo *info = GetLanguageInfo(language);
    return info ? info->Name : "UNKNOWN";
}

// Replaces the SpeedoUnits stored in user profile 0 and marks loaded packages dirty. Either part
// is skipped while its object does not exist yet.
void LanguageHasChanged(eLanguages language)
{
    if (FEDatabase)
        FEDatabase->GetUserProfile(0)->TheOptionsSettings.TheGameplaySettings.SpeedoUnits =
            language == eLANGUAGE_ENGLISH ? 0 : 1;
    if (cFEng::mInstance)
        cFEng::mInstance->MakeLoadedPackagesDirty();
}

namespace
{
int CountFontHashes(const unsigned int (&hashes)[8])
{
    int count = 0;
    while (count < 8 && hashes[count] != 0)
        ++count;
    return count;
}

// Streams a group of font textures into the language pool once; nothing while the language
// texture pack is not there to stream from.
void LoadFontGroup(unsigned int (&hashes)[8], int &loaded)
{
    // The flag stays 0 when the pack is not there, so a later call tries again.
    if (loaded || !eIsStreamingTexturePackLoaded(kLanguageTexturePackName))
        return;
    eLoadStreamingTexture(hashes, CountFontHashes(hashes), static_cast<eStreamingPackCallback>(nullptr), nullptr,
                          LanguageMemoryPoolNumber > 0 ? LanguageMemoryPoolNumber : 0);
    // Set as soon as the textures are requested, not when they have arrived; LoadLanguageResources
    // does the waiting when its caller asks for it.
    loaded = 1;
}

void UnloadFontGroup(unsigned int (&hashes)[8], int &loaded)
{
    if (!loaded)
        return;
    eUnloadStreamingTexture(hashes, CountFontHashes(hashes));
    loaded = 0;
}

// Clearing pLanguageResourceFile is what lets LoadLanguageResources load a text again, since it
// skips the load while the pointer is set.
void UnloadLanguageText()
{
    if (pLanguageResourceFile)
    {
        UnloadResourceFile(pLanguageResourceFile);
        pLanguageResourceFile = nullptr;
    }
    if (pLanguageResourceFile_VM)
    {
        UnloadFileFromVirtualMemory(pLanguageResourceFile_VM);
        pLanguageResourceFile_VM = nullptr;
    }
}

// The text-only file in auxiliary memory and the resource file of the language; false (reported
// once) when the language file is not on the disc.
bool LoadLanguageText(const LanguageInfo &info, bool wait)
{
    const int size = bFileSize(info.Filename);
    if (size == 0)
        DiscReportFileLeftOut(info.Filename, "the file is empty: texts stay unset");
    if (size <= 0)
    {
        ReportMissingLanguageFile(info.Filename);
        return false;
    }
    // The text-only file is optional: its absence is reported, and loading goes on with the main
    // file.
    if (!pLanguageResourceFile_VM)
    {
        if (bFileExists(info.FilenameTextOnly))
            pLanguageResourceFile_VM = LoadFileIntoVirtualMemory(info.FilenameTextOnly, false, false);
        else
            ReportMissingLanguageFile(info.FilenameTextOnly);
    }
    const int pool = LanguageAllocationPool(size);
    pLanguageResourceFile = CreateResourceFile(info.Filename, RESOURCE_FILE_LANGUAGE, 0, 0, 0);
    if (!pLanguageResourceFile)
        return false;
    // The pool number goes into the low four bits: pool 3 gives 0x2003.
    pLanguageResourceFile->SetAllocationParams((pool & 0xF) | 0x2000, info.Filename);
    pLanguageResourceFile->BeginLoading(nullptr, nullptr);
    if (wait)
        WaitForResourceLoadingComplete();
    // True means that loading has begun. Without wait the texts may arrive later.
    return true;
}
} // namespace

// The first three flags describe the wanted state: false unloads that part, true loads it unless
// it is already loaded. Unloading comes first, so a change from front-end to in-game fonts gives
// memory back before asking for more. The parts belong to CurrentLanguage, which must already be
// set.
void LoadLanguageResources(bool text, bool frontEndFonts, bool inGameFonts, bool wait)
{
    LanguageInfo *info = GetLanguageInfo(CurrentLanguage);
    // Stands before the row check, so texts can be released even when no language is selected.
    if (!text)
        UnloadLanguageText();
    if (!info)
        return;
    FontNameInfo &fonts = *info->pFontNameInfo;
    if (!text)
        UnloadFontGroup(fonts.GlobalFonts, fonts.GlobalFontsLoaded);
    if (!frontEndFonts)
        UnloadFontGroup(fonts.FrontendFonts, fonts.FrontendFontsLoaded);
    if (!inGameFonts)
        UnloadFontGroup(fonts.InGameFonts, fonts.InGameFontsLoaded);
    // The global fonts are requested only in a call that also starts loading the text; when the
    // language file cannot be loaded they are left out.
    if (text && !pLanguageResourceFile && LoadLanguageText(*info, wait))
        LoadFontGroup(fonts.GlobalFonts, fonts.GlobalFontsLoaded);
    if (frontEndFonts)
        LoadFontGroup(fonts.FrontendFonts, fonts.FrontendFontsLoaded);
    if (inGameFonts)
        LoadFontGroup(fonts.InGameFonts, fonts.InGameFontsLoaded);
    if (wait)
        eWaitForStreamingTexturePackLoading(kLanguageTexturePackName);
}

// Decodes packed bytes into at most count - 1 characters plus a terminator. Bytes below 0x80 stand
// for themselves; higher ones go through the histogram when there is one. False means that some
// code could not be decoded and became "_"; a text cut for lack of room still returns true. With
// count below 1 nothing is written.
bool WideCharHistogram::UnpackString(uint16_t *buffer, int count, const char *packed) const
{
    if (count < 1)
        return true;
    bool sound = true;
    const bool useHistogram = mEntries != nullptr && !DisableWideStringHistogram;
    const auto *at = reinterpret_cast<const unsigned char *>(packed);
    for (int stored = 0;; ++stored)
    {
        if (stored == count - 1)
        {
            buffer[stored] = 0;
            break;
        }
        const unsigned char b = *at++;
        uint32_t c = b;
        // Tells the real end of the text from a code that decoded to 0, which must become "_" and
        // not end the string early.
        bool fromZero = b == 0;
        if (b >= 0x80 && useHistogram)
        {
            // A code or an entry the table does not reach decodes as nothing (then "_").
            const uint32_t e = b < NumEntries ? GetEntry(b) : 0xFFFFFFFFu;
            if (e == 0xFFFFFFFFu)
                c = 0;
            else if (e >= 0x80)
                c = e;
            else if (e != 0)
            {
                const unsigned char n = *at;
                // The terminator is never taken as a second byte.
                if (n != 0)
                    ++at;
                // Pages hold 128 entries, and the second byte carries its high bit: page 3 with
                // byte 0x85 gives 384 + 133 - 128 = entry 389. A second byte without that bit, or
                // an index past the table, decodes to "_".
                const uint32_t index = e * 128 + n - 128;
                c = (n & 0x80) && index < NumEntries ? GetEntry(index) : 0;
            }
        }
        if (c == 0 && !fromZero)
        {
            c = '_';
            sound = false;
        }
        buffer[stored] = static_cast<uint16_t>(c);
        if (c == 0)
            break;
    }
    return sound;
}

// The reverse of UnpackString. A character without a code is left out and the rest is still
// packed; when room runs out, packing stops. Both cases return false, with the buffer holding a
// terminated text. A size below 1 returns false with nothing written.
bool WideCharHistogram::PackString(char *buffer, int size, const uint16_t *text) const
{
    if (size < 1)
        return false;
    bool sound = true;
    const bool useHistogram = mEntries != nullptr && !DisableWideStringHistogram;
    int used = 0;
    for (const uint16_t *at = text;; ++at)
    {
        uint32_t c = *at;
        if (c == 0)
            break;
        // Undoes the sign extension of a negative char widened to 16 bits: 0xFFE9 becomes 0xE9.
        if (c >= 0xFF80)
            c -= 0xFF00;
        unsigned char code[2];
        int length = 0;
        if (c <= 0x7F || (!useHistogram && c <= 0xFF))
        {
            code[0] = static_cast<unsigned char>(c);
            length = 1;
        }
        else if (useHistogram)
        {
            // The search starts at 128 because lower characters were handled above. An entry found
            // at 128 to 255 is its own one-byte code.
            uint32_t j = 128;
            while (j < NumEntries && GetEntry(j) != c)
                ++j;
            if (j < NumEntries && j <= 255)
            {
                code[0] = static_cast<unsigned char>(j);
                length = 1;
            }
            else if (j < NumEntries)
            {
                // Further up, a lead byte is needed whose entry names the page. Entry 389 lies at
                // 389 / 128 = page 3, place 5, so the code is the byte with entry 3 followed by
                // 0x85. If no byte leads to that page, the character has no code.
                for (uint32_t k = 128; k <= 255 && k < NumEntries; ++k)
                    if (GetEntry(k) == j / 128)
                    {
                        code[0] = static_cast<unsigned char>(k);
                        code[1] = static_cast<unsigned char>(0x80 | (j % 128));
                        length = 2;
                        break;
                    }
            }
        }
        if (length == 0)
        {
            sound = false;
            continue;
        }
        // Checked for the whole code, so a two-byte code is not split at the end of the buffer.
        if (used + length > size - 1)
        {
            sound = false;
            break;
        }
        memcpy(buffer + used, code, length);
        used += length;
    }
    buffer[used] = 0;
    return sound;
}

// Checks the complete chunk before changing anything. A refused chunk is left as it was, and the
// table installed before stays in use.
bool InstallStringTable(bChunk *chunk)
{
    const int chunkSize = chunk->GetSize();
    auto *data = reinterpret_cast<unsigned char *>(chunk->GetData());
    // Sums are made in 64 bits so that large offsets from the file cannot wrap: 0xFFFFFFFE + 4
    // would be 2 in 32 bits and pass the range check.
    const uint64_t size = chunkSize > 0 ? static_cast<uint64_t>(chunkSize) : 0;
    auto refuse = [](const char *why)
    {
        bReleasePrintf("Language chunk refused: %s\n", why);
        // The table comes from the language's own file, which the game then runs without.
        if (pLanguageResourceFile)
            DiscReportFileLeftOut(pLanguageResourceFile->Filename, "its text table is refused: texts stay unset");
        return false;
    };
    if (size < kLanguageHeaderSize)
        return refuse("no header");
    const uint64_t histogramAt = ReadLittle32(data);
    const uint64_t numRecords = ReadLittle32(data + 4);
    const uint64_t recordsAt = ReadLittle32(data + 8);
    const uint64_t stringsAt = ReadLittle32(data + 12);
    if (histogramAt + 4 > size)
        return refuse("histogram outside the chunk");
    const uint64_t numEntries = ReadLittle32(data + histogramAt);
    if (numEntries > WideCharHistogram::kMaxEntries || histogramAt + 4 + numEntries * 2 > size)
        return refuse("histogram entries outside the chunk");
    // The count must also fit the int NumStringRecords.
    if (numRecords > 0x7FFFFFFFu || recordsAt + numRecords * sizeof(StringRecord) > size)
        return refuse("records outside the chunk");
    // The records are later accessed as StringRecord objects, unlike the header, which is read
    // byte by byte.
    if ((reinterpret_cast<uintptr_t>(data + recordsAt) & 3) != 0)
        return refuse("records not aligned");
    if (stringsAt > size)
        return refuse("strings outside the chunk");
    // The records are rewritten in place: they may share no byte with the header, the histogram or
    // the strings.
    const uint64_t recordsEnd = recordsAt + numRecords * sizeof(StringRecord);
    const uint64_t histogramEnd = histogramAt + 4 + numEntries * 2;
    // The records must end where the strings begin or earlier, while the histogram may lie on
    // either side of them. For example, records at 16 to 96 clash with a histogram at 80. An empty
    // record list has nothing to overwrite and skips the test.
    if (numRecords > 0 && (recordsAt < kLanguageHeaderSize || recordsEnd > stringsAt ||
                           (recordsAt < histogramEnd && histogramAt < recordsEnd)))
        return refuse("records overlap other data");
    const uint64_t stringsSize = size - stringsAt;
    for (uint64_t i = 0; i < numRecords; ++i)
    {
        const uint64_t offset = ReadLittle32(data + recordsAt + i * sizeof(StringRecord) + 4);
        // Finding a terminator inside the chunk for each record lets later readers run to the zero
        // without knowing a length.
        if (offset >= stringsSize || !memchr(data + stringsAt + offset, 0, stringsSize - offset))
            return refuse("a record's string outside the chunk");
    }
    if (InstalledChunk)
        RemoveStringTable(InstalledChunk);
    auto *records = reinterpret_cast<StringRecord *>(data + recordsAt);
    const char *strings = reinterpret_cast<const char *>(data + stringsAt);
    for (uint64_t i = 0; i < numRecords; ++i)
    {
        // Raw and records[i] are the same bytes, so hash and offset are both read before either
        // field is written.
        const unsigned char *raw = data + recordsAt + i * sizeof(StringRecord);
        const uint32_t hash = ReadLittle32(raw);
        const uint32_t offset = ReadLittle32(raw + 4);
        records[i].Hash = hash;
        records[i].PackedString = strings + offset;
    }
    LoadedHistogram = WideCharHistogram(data + histogramAt + 4, static_cast<uint32_t>(numEntries));
    pWideCharHistogram = &LoadedHistogram;
    RecordTable = records;
    NumStringRecords = static_cast<int>(numRecords);
    PackedStringTable = strings;
    InstalledChunk = chunk;
    return true;
}

void RemoveStringTable(bChunk *chunk)
{
    // When a new table has already replaced this chunk's, removing the old chunk must not clear
    // the new one. The chunk's memory is not freed here.
    if (chunk != InstalledChunk)
        return;
    InstalledChunk = nullptr;
    pWideCharHistogram = nullptr;
    RecordTable = nullptr;
    NumStringRecords = 0;
    PackedStringTable = nullptr;
}

// A binary search, so the records must stand in ascending order of their unsigned hashes. Without
// a table high starts at -1, the loop does not run and the result is null.
const char *SearchForString(uint32_t hash)
{
    int low = 0;
    int high = RecordTable != nullptr ? NumStringRecords - 1 : -1;
    while (low <= high)
    {
        const int mid = low + (high - low) / 2;
        const uint32_t at = RecordTable[mid].Hash;
        if (at == hash)
            return RecordTable[mid].PackedString.Get();
        if (at < hash)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return nullptr;
}

bool DoesStringExist(uint32_t hash)
{
    return SearchForString(hash) != nullptr;
}

// Falls back to the text of kMissingStringLabel. The result is still null when that is missing
// too, for instance with no table installed, so callers have to check it.
const char *GetLocalizedString(uint32_t hash)
{
    const char *text = SearchForString(hash);
    return text != nullptr ? text : SearchForString(kMissingStringLabel);
}

const char *GetTranslatedString(uint32_t hash)
{
    return GetLocalizedString(hash);
}

void GetLocalizedString(char *buffer, int size, uint32_t hash)
{
    if (size <= 0)
        return;
    const char *text = GetLocalizedString(hash);
    // Copies the packed bytes undecoded; when no text is found, the buffer becomes an empty
    // string.
    bStrNCpy(buffer, text ? text : "", size - 1);
    buffer[size - 1] = 0;
}

bool PackedStringToWideString(uint16_t *buffer, int count, const char *packed)
{
    if (pWideCharHistogram)
        return pWideCharHistogram->UnpackString(buffer, count, packed);
    // With no table installed a default-constructed histogram does the conversion, so callers need
    // no check of their own.
    return WideCharHistogram().UnpackString(buffer, count, packed);
}

bool WideStringToPackedString(char *buffer, int size, const uint16_t *text)
{
    if (pWideCharHistogram)
        return pWideCharHistogram->PackString(buffer, size, text);
    return WideCharHistogram().PackString(buffer, size, text);
}

// Has no fallback label: for an unknown hash it returns false and leaves the buffer untouched.
// True means that the text was found, even if some of its codes became "_".
bool GetLocalizedWideString(uint16_t *buffer, int count, uint32_t hash)
{
    const char *packed = SearchForString(hash);
    if (!packed)
        return false;
    PackedStringToWideString(buffer, count, packed);
    return true;
}

const char *GetLocalizedPercentSign()
{
    // These five languages put a space before the sign, "50 %" instead of "50%". The others, and
    // no language at all, take the default.
    switch (CurrentLanguage)
    {
        case eLANGUAGE_FRENCH:
        case eLANGUAGE_GERMAN:
        case eLANGUAGE_SWEDISH:
        case eLANGUAGE_DANISH:
        case eLANGUAGE_FINNISH:
            return " %";
        default:
            return "%";
    }
}
