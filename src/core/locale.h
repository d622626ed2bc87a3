#pragma once
// Compact multi-language string tables, used in place.
//
// A table is a little-endian file: a 16-byte header, the offsets of its language blocks, the
// blocks (each a 16-byte header and the offsets of its 16-bit, 0-terminated strings) and an
// optional index of {id, string index} pairs sorted by id. LOCALE_create checks every count,
// offset and string against the table's size and refuses a bad table (null, with the reason on
// PRINT_ALERT). Blocks, strings and the index must lie past the header and the language offsets
// (the header's language id changes at run time) and blocks must not overlap, so an accepted
// table stays sound in every language state; the other calls trust it. Multi-byte header
// fields are read byte by byte; after LOCALE_create the strings are in the processor's order.
#include <cstdint>

// A fixed type: a state the table does not know is asked for and answered, not undefined.
enum LOCALESTATE : int
{
    LOCALE_LANGUAGEID = 0,
    LOCALE_LANGUAGECOUNT = 1,
    LOCALE_STRINGCOUNT = 2,
    LOCALE_HASINDEX = 3
};

// Layouts of the table's parts as stored (little-endian).
struct LOCALE_HEADER
{
    uint32_t chunkid;
    uint32_t chunksize; // also the offset of the index chunk
    uint32_t flags;     // bit 0: the table has an index
    uint16_t languagecount;
    uint16_t languageid;
};
static_assert(sizeof(LOCALE_HEADER) == 16);

struct LOCALE_LANGUAGE
{
    uint32_t chunkid;
    uint32_t chunksize;
    uint32_t languageid;
    uint32_t stringcount;
};
static_assert(sizeof(LOCALE_LANGUAGE) == 16);

struct LOCALE_INDEX
{
    uint32_t chunkid;
    uint32_t chunksize;
    uint32_t stringcount;
    uint32_t pad;
};
static_assert(sizeof(LOCALE_INDEX) == 16);

// Checks a loaded table of size bytes (2-byte aligned) and, when swap is non-zero, converts its
// strings to the processor's order. Returns the table, or null when the table is bad.
void *LOCALE_create(void *table, int size, int swap);
int LOCALE_getstate(const void *table, LOCALESTATE state);
// Only LOCALE_LANGUAGEID is settable.
void LOCALE_setstate(void *table, LOCALESTATE state, int value);
// The string of the current language at index (with an index chunk: of id), or null.
const uint16_t *LOCALE_getstrA(const void *table, int index);
