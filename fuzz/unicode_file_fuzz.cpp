// UTF-16 text files as the credits screen reads them: the bytes of a whole file given to the
// reader, which keeps its own copy. Whatever the bytes, the lines it hands out (before and after
// wrapping) come in order, end before the copy does and together hold no more characters than the
// file.
#include "fuzz_check.h"
#include "ui/unicode_file.h"

#include <cstdlib>
#include <cstring>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "unicode_file", what);
}

void CheckLines(UnicodeFile &file, size_t characters)
{
    const uint16_t *last = nullptr;
    size_t walked = 0;
    for (uint16_t *line = file.First(); line; line = file.Next())
    {
        Check(last == nullptr || line > last, "lines out of order");
        size_t length = 0;
        while (line[length] != 0)
        {
            ++length;
            Check(walked + length <= characters, "a line runs past the file");
        }
        walked += length + 1;
        Check(walked <= characters + 1, "more characters than the file");
        last = line;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    void *bytes = malloc(size ? size : 1);
    if (size > 0)
        memcpy(bytes, data, size);
    UnicodeFile file;
    Check(file.LoadFromMemory(bytes, static_cast<int>(size)), "a file was refused");
    CheckLines(file, size / 2);
    file.LineWrap(size > 0 ? data[0] % 40 : 10);
    CheckLines(file, size / 2);
    file.Unload();
    Check(file.First() == nullptr, "lines after the unload");
    free(bytes);
    return 0;
}
