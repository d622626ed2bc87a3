// Locale tables as the memory-card layer loads them: a buffer of exactly the file's size (2-byte
// aligned) given to LOCALE_create. A table it accepts must stay sound in every language state:
// each string that LOCALE_getstrA returns lies inside the table and ends there.
#include "core/locale.h"
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Language states and indices tried per table: enough for the ids a table can hold, bounded so
// that one input stays quick.
constexpr int kMaxLanguages = 300;
constexpr int kMaxStrings = 2000;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "locale", what);
}

void CheckString(const unsigned char *table, size_t size, const uint16_t *s)
{
    if (s == nullptr)
        return;
    const unsigned char *at = reinterpret_cast<const unsigned char *>(s);
    Check(at >= table && at + 2 <= table + size, "string outside the table");
    size_t units = (size - static_cast<size_t>(at - table)) / 2;
    for (size_t i = 0; i < units; ++i)
        if (s[i] == 0)
            return;
    Check(false, "string runs past the table");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    // malloc: exactly sized for the sanitizer, and the table holds no 32-bit pointers.
    auto *table = static_cast<unsigned char *>(malloc(size ? size : 1));
    memcpy(table, data, size);
    void *t = LOCALE_create(table, static_cast<int>(size), 1);
    if (t != nullptr)
    {
        Check(t == table, "LOCALE_create answered another table");
        int languages = LOCALE_getstate(t, LOCALE_LANGUAGECOUNT);
        bool indexed = LOCALE_getstate(t, LOCALE_HASINDEX) != 0;
        for (int language = 0; language <= languages && language < kMaxLanguages; ++language)
        {
            LOCALE_setstate(t, LOCALE_LANGUAGEID, language);
            int strings = LOCALE_getstate(t, LOCALE_STRINGCOUNT);
            Check(strings >= 0, "negative string count");
            // With an index the argument is an id; ids are 16-bit.
            int last = indexed ? 0xFFFF : strings;
            for (int i = -1; i <= last && i < kMaxStrings; ++i)
                CheckString(table, size, LOCALE_getstrA(t, i));
        }
        LOCALE_setstate(t, LOCALE_LANGUAGEID, 0xFFFF);
        Check(LOCALE_getstrA(t, 0) == nullptr || languages > 0xFFFF, "a string of a language the table lacks");
    }
    free(table);
    return 0;
}
