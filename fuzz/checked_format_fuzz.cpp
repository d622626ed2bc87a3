// Localised texts used as formats: the bytes are a text from a language file, printed through the
// checked formatter with the arguments a screen passes (an int, a string, a float). Whatever the
// text holds, nothing is read past the arguments or written past the buffer, and a text that does
// not match comes out as it stands.
#include "fuzz_check.h"
#include "ui/fe_checked_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr int kOutSize = 48;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "checked_format", what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    // The text as the language table holds it: zero-terminated, in a buffer of exactly its size.
    auto *text = static_cast<char *>(malloc(size + 1));
    if (size > 0)
        memcpy(text, data, size);
    text[size] = '\0';
    auto *out = static_cast<char *>(malloc(kOutSize));
    const FEFormatArg args[] = {FEFormatArg::Int(-1234), FEFormatArg::String("ARG"), FEFormatArg::Float(2.5)};
    for (int numArgs = 0; numArgs <= 3; ++numArgs)
    {
        const int written = FECheckedSNPrintf(out, kOutSize, text, args, numArgs);
        Check(written >= 0 && written < kOutSize, "a count outside the buffer");
        Check(memchr(out, 0, kOutSize) != nullptr, "an unterminated result");
        if (!FEIsFormatValidFor(text, args, numArgs))
            Check(strncmp(out, text, static_cast<size_t>(kOutSize - 1)) == 0,
                  "a refused text not printed as it stands");
    }
    free(out);
    free(text);
    return 0;
}
