#pragma once
// BRISQ::ExpressionEvaluator: runs a compiled postfix expression on a fixed stack of 128 values.
// Named inputs come from the caller's lookup; named maths functions from tables keyed by the name
// hash, built on the first evaluation. A malformed expression (popping an empty stack, pushing a
// full one, reading past its parameters) yields 0. Nothing is allocated per evaluation. Main
// thread only: the tables are filled without a lock.
#include <cstdint>

namespace BRISQ
{
union ExprValType
{
    float f;
    unsigned int u;
    int i;
    bool b;
};
static_assert(sizeof(ExprValType) == 4, "ExprValType is 4 bytes");

// In compiled data: the header, mNumParams parameter words, then mNumOpCodes one-byte opcodes.
struct Expression
{
    uint32_t mNumOpCodes;
    uint32_t mNumParams;

    const uint32_t *ParamNames() const { return reinterpret_cast<const uint32_t *>(this + 1); }
    const unsigned char *OpCodes() const { return reinterpret_cast<const unsigned char *>(ParamNames() + mNumParams); }
    // Bytes of the whole expression (64-bit, so damaged counts cannot wrap).
    unsigned long long Size() const
    {
        return sizeof(Expression) + 4ull * mNumParams + static_cast<unsigned long long>(mNumOpCodes);
    }
};
static_assert(sizeof(Expression) == 8, "Expression header is 8 bytes");

typedef ExprValType (*ExprLookup)(unsigned int name, unsigned int index, const void *context,
                                  const ExprValType *inputs);

ExprValType ExpressionEvaluator(const Expression *expr, ExprLookup lookup, const void *context,
                                const ExprValType *inputs);

// Fills the function tables once; every evaluation calls it.
void InitializeTables();
} // namespace BRISQ
