// Compiled expressions as a stimulus filter holds them: the input is the expression (header,
// parameter words, opcodes) in a buffer of exactly its size, 4-byte aligned; it is evaluated when
// its counts fit the buffer, as the filter's resolver requires. Its named inputs read 64 values.
#include "base/expression.h"

#include <cstdlib>
#include <cstring>

namespace
{
BRISQ::ExprValType Lookup(unsigned int name, unsigned int index, const void *, const BRISQ::ExprValType *values)
{
    return values[(name + index) % 64];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < sizeof(BRISQ::Expression) || size > 1u << 16)
        return 0;
    // malloc: exactly sized for the sanitizer (and aligned for the words); no game pointers here.
    auto *bytes = static_cast<unsigned char *>(malloc(size));
    memcpy(bytes, data, size);
    const auto *expr = reinterpret_cast<const BRISQ::Expression *>(bytes);
    if (expr->Size() <= size)
    {
        BRISQ::ExprValType values[64];
        for (int i = 0; i < 64; ++i)
            values[i].f = static_cast<float>(i) - 20.5f;
        BRISQ::ExpressionEvaluator(expr, Lookup, nullptr, values);
        BRISQ::ExpressionEvaluator(expr, nullptr, nullptr, values);
    }
    free(bytes);
    return 0;
}
