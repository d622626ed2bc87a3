#pragma once
// The game's text language: the table of languages (files, fonts, number formats), selecting and
// loading one, and the lookup of localised texts by 32-bit label hash in the string table that
// the language chunk 0x39000 installs (records sorted by hash, strings packed through the
// chunk's wide-character histogram).
#include "base/bptr32.h"

#include <cstdint>

struct bChunk;
class ResourceFile;
struct VMFile;

enum eLanguages
{
    eLANGUAGE_NONE = -1,
    eLANGUAGE_FIRST = 0,
    eLANGUAGE_ENGLISH = 0,
    eLANGUAGE_FRENCH = 1,
    eLANGUAGE_GERMAN = 2,
    eLANGUAGE_ITALIAN = 3,
    eLANGUAGE_SPANISH = 4,
    eLANGUAGE_DUTCH = 5,
    eLANGUAGE_SWEDISH = 6,
    eLANGUAGE_DANISH = 7,
    eLANGUAGE_KOREAN = 8,
    eLANGUAGE_CHINESE = 9,
    eLANGUAGE_JAPANESE = 10,
    eLANGUAGE_THAI = 11,
    eLANGUAGE_POLISH = 12,
    eLANGUAGE_FINNISH = 13,
    eLANGUAGE_LARGEST = 14,
    eLANGUAGE_LABELS = 15,
    eLANGUAGE_MAX = 16,
};

// The number format handed to formatted printing.
struct bPrintfLocaleInfo
{
    char decimal_char;
    char group_char;
    char group_len;
};

// The font textures of a language by name hash, streamed in three groups; a 0 ends a list early.
struct FontNameInfo
{
    unsigned int GlobalFonts[8];
    unsigned int InGameFonts[8];
    unsigned int FrontendFonts[8];
    int GlobalFontsLoaded;
    int InGameFontsLoaded;
    int FrontendFontsLoaded;
};

// The memory a font texture needs.
struct FontSizeInfo
{
    unsigned int Hash;
    int Size;
};

struct LanguageInfo
{
    eLanguages Language;
    const char *Name;
    const char *Filename;
    const char *FilenameTextOnly;
    FontNameInfo *pFontNameInfo;
    const bPrintfLocaleInfo *pbPrintfLocaleInfo;
};

constexpr int kNumLanguageInfos = 10;
extern LanguageInfo LanguageInfoTable[kNumLanguageInfos];
constexpr int kNumFontSizeInfos = 9;
extern FontSizeInfo FontSizeInfoTable[kNumFontSizeInfos];

extern eLanguages CurrentLanguage; // eLANGUAGE_NONE until a language is chosen
extern ResourceFile *pLanguageResourceFile;
extern VMFile *pLanguageResourceFile_VM; // the language's text-only file in auxiliary memory
extern int LanguageMemoryPoolNumber; // -1 until made; 0 keeps the language in the main pool
extern void *pLanguageMemoryPoolMemory;
extern int LanguageMemoryPoolSize;

void InitLocalization();
// The language of the build region.
void LoadCurrentLanguage();
void SetCurrentLanguage(eLanguages language);
eLanguages GetCurrentLanguage();
// The row of the language, or null.
LanguageInfo *GetLanguageInfo(eLanguages language);
// The row's name, or "UNKNOWN".
const char *GetLanguageName(eLanguages language);
// Loads (a flag set) or unloads (clear) the current language's text (its resource file, and its
// text-only file in auxiliary memory) and font groups (global fonts with the text, front-end and
// in-game fonts by their flags, streamed from the language texture pack into the language pool).
void LoadLanguageResources(bool text, bool frontEndFonts, bool inGameFonts, bool wait);
// Profile units and the loaded packages follow the new language.
void LanguageHasChanged(eLanguages language);
// The memory the language pool needs for the global fonts of a row.
int GetLanguageMemoryPoolSize(const LanguageInfo &info);

// One label of the string table: its hash and its packed string (a pointer patched in place by the
// loader).
struct StringRecord
{
    uint32_t Hash;
    bPtr32<const char> PackedString;
};
static_assert(sizeof(StringRecord) == 8, "StringRecord keeps the chunk's record size");

// The frequency table of the string chunk. Codes 0x80..0xFF are decoded through entries
// 128..255: an entry of 0x80 or more is the character, 0 the code itself, 1..127 the first byte of
// a two-byte code whose characters are entries p * 128 .. p * 128 + 127. The entries stay in the
// chunk, little-endian, and are read from it as they are needed.
class WideCharHistogram
{
  public:
    static constexpr uint32_t kMaxEntries = 3072;

    WideCharHistogram() = default;
    WideCharHistogram(const unsigned char *entries, uint32_t numEntries) : mEntries(entries), NumEntries(numEntries) {}

    uint32_t GetNumEntries() const { return NumEntries; }
    uint16_t GetEntry(uint32_t index) const
    {
        return static_cast<uint16_t>(mEntries[index * 2] | (mEntries[index * 2 + 1] << 8));
    }
    // Packs text (terminated) into at most size bytes, the last a terminator; false when a
    // character was left out.
    bool PackString(char *buffer, int size, const uint16_t *text) const;
    // Unpacks into at most count characters, the last a terminator; false when a character could
    // not be decoded (it becomes "_").
    bool UnpackString(uint16_t *buffer, int count, const char *packed) const;

  private:
    const unsigned char *mEntries = nullptr;
    uint32_t NumEntries = 0;
};

// The label whose text stands in for a missing one.
constexpr uint32_t kMissingStringLabel = 0x9BB9CCC3u;

// The loaded string table: NumStringRecords records sorted by Hash ascending; none when null.
extern int NumStringRecords;
extern StringRecord *RecordTable;
extern const char *PackedStringTable;
extern WideCharHistogram *pWideCharHistogram;
extern int DisableWideStringHistogram;

// The label's text, else the text of kMissingStringLabel; null when that is missing too.
const char *GetLocalizedString(uint32_t hash);
const char *GetTranslatedString(uint32_t hash);
// Copies GetLocalizedString(hash) (the empty text when there is none) into size bytes, always
// terminated.
void GetLocalizedString(char *buffer, int size, uint32_t hash);
// The label is in the table (no stand-in).
bool DoesStringExist(uint32_t hash);
// The label's text or null (no stand-in).
const char *SearchForString(uint32_t hash);
// Unpacks the label's text (no stand-in); false, with buffer untouched, when it is missing.
bool GetLocalizedWideString(uint16_t *buffer, int count, uint32_t hash);
// Unpacks with the loaded histogram, else widens each byte.
bool PackedStringToWideString(uint16_t *buffer, int count, const char *packed);
bool WideStringToPackedString(char *buffer, int size, const uint16_t *text);
// " %" where the language puts a space before the sign, else "%".
const char *GetLocalizedPercentSign();

// The string chunk's table installed once every offset and count in it has been checked against
// the chunk; a bad chunk is refused with a report and nothing is installed.
bool InstallStringTable(bChunk *chunk);
// Clears the table when it is the one this chunk installed.
void RemoveStringTable(bChunk *chunk);
