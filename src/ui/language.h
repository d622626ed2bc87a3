#pragma once
// The game's text language as the rest of the program asks for it, and the lookup of localised
// texts by 32-bit label hash in the loaded string table (records sorted by hash).
// TODO: the localised-text work completes this (the language table, selecting and loading a
// language, the string chunk 0x39000 with its wide-character histogram and packed strings); until
// then only the current-language query and the lookup over whatever table is installed exist.
#include "base/bptr32.h"

#include <cstdint>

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

extern eLanguages CurrentLanguage; // eLANGUAGE_NONE until a language is chosen

eLanguages GetCurrentLanguage();

// One label of the string table: its hash and its packed string (a pointer patched in place by the
// loader).
struct StringRecord
{
    uint32_t Hash;
    bPtr32<const char> PackedString;
};
static_assert(sizeof(StringRecord) == 8, "StringRecord keeps the chunk's record size");

// The label whose text stands in for a missing one.
constexpr uint32_t kMissingStringLabel = 0x9BB9CCC3u;

// The loaded string table: NumStringRecords records sorted by Hash ascending; none when null.
extern int NumStringRecords;
extern StringRecord *RecordTable;

// The label's text, else the text of kMissingStringLabel; null when that is missing too.
const char *GetLocalizedString(uint32_t hash);
const char *GetTranslatedString(uint32_t hash);
// The label is in the table (no stand-in).
bool DoesStringExist(uint32_t hash);
// The label's text or null (no stand-in).
const char *SearchForString(uint32_t hash);
