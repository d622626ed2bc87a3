/*
 * Evaluates postfix byte code in one forward pass without jumps. A Machine made for each
 * evaluation holds the value stack and a cursor over the parameter words, which literals, input
 * names and function names consume in turn. Functions are looked up by name hash in one sorted
 * table per argument count, which InitializeTables must have filled and sorted before the first
 * call. Underflow, overflow or a missing parameter sets a flag that ends the run with 0.
 */
#include "base/expression.h"

#include "base/string_hash.h"

#include <algorithm>
#include <cmath>

namespace BRISQ
{
namespace
{
constexpr int kStackSize = 128;
constexpr int kMaxArgs = 5;
// Exactly the number of one-argument functions Fill adds. Add does not check the limit, so raise
// this before adding another.
constexpr int kMaxFunctions = 17;

typedef ExprValType (*Func)(const ExprValType *args);

struct FuncDesc
{
    unsigned int mNameHash;
    Func mFunc;
    bool operator<(const FuncDesc &other) const { return mNameHash < other.mNameHash; }
};

struct FuncTable
{
    FuncDesc mEntries[kMaxFunctions];
    int mCount;
};

// Indexed by argument count. Entries 0 and 4 stay empty, so a four-argument call finds no function
// and gives 0.
FuncTable gFunctions[kMaxArgs];
bool gInited;

ExprValType Value(float f)
{
    ExprValType v;
    v.f = f;
    return v;
}

float Round(float a)
{
    // Halves go away from zero.
    return std::trunc(a >= 0.0f ? a + 0.5f : a - 0.5f);
}

// Appends in call order; the binary search in Call works only after InitializeTables has sorted
// the table.
void Add(int args, const char *name, Func func)
{
    FuncTable &table = gFunctions[args];
    table.mEntries[table.mCount++] = FuncDesc{stringhash32(name), func};
}

#define EXPR_FUNC1(name, expr) Add(1, name, [](const ExprValType *a) { return Value(expr); })
#define EXPR_FUNC2(name, expr) Add(2, name, [](const ExprValType *a) { return Value(expr); })

void Fill()
{
    EXPR_FUNC1("sin", sinf(a[0].f));
    EXPR_FUNC1("cos", cosf(a[0].f));
    EXPR_FUNC1("tan", tanf(a[0].f));
    EXPR_FUNC1("asin", asinf(a[0].f));
    EXPR_FUNC1("acos", acosf(a[0].f));
    EXPR_FUNC1("atan", atanf(a[0].f));
    EXPR_FUNC1("sinh", sinhf(a[0].f));
    EXPR_FUNC1("cosh", coshf(a[0].f));
    EXPR_FUNC1("tanh", tanhf(a[0].f));
    EXPR_FUNC1("exp", expf(a[0].f));
    EXPR_FUNC1("log", logf(a[0].f));
    EXPR_FUNC1("log10", log10f(a[0].f));
    EXPR_FUNC1("sqrt", sqrtf(a[0].f));
    EXPR_FUNC1("ceil", ceilf(a[0].f));
    EXPR_FUNC1("abs", fabsf(a[0].f));
    EXPR_FUNC1("floor", floorf(a[0].f));
    EXPR_FUNC1("round", Round(a[0].f));
    EXPR_FUNC2("atan2", atan2f(a[0].f, a[1].f));
    EXPR_FUNC2("mod", fmodf(a[0].f, a[1].f));
    EXPR_FUNC2("pow", powf(a[0].f, a[1].f));
    EXPR_FUNC2("hypot", hypotf(a[0].f, a[1].f));
    Add(3, "hypot3d",
        [](const ExprValType *a) { return Value(sqrtf(a[0].f * a[0].f + a[1].f * a[1].f + a[2].f * a[2].f)); });
}

#undef EXPR_FUNC1
#undef EXPR_FUNC2

ExprValType Call(int args, unsigned int hash, const ExprValType *values)
{
    const FuncTable &table = gFunctions[args];
    const FuncDesc key{hash, nullptr};
    const FuncDesc *found = std::lower_bound(table.mEntries, table.mEntries + table.mCount, key);
    // lower_bound gives the first entry not below the hash, which may be a different name or the
    // end. An unknown name yields 0 and does not mark the expression malformed.
    if (found == table.mEntries + table.mCount || found->mNameHash != hash)
        return Value(0.0f);
    return found->mFunc(values);
}

float Truth(bool b)
{
    return b ? 1.0f : 0.0f;
}

// One run of the byte code; any step of a malformed expression stops it with mMalformed set.
class Machine
{
  public:
    Machine(const Expression *expr, ExprLookup lookup, const void *context, const ExprValType *inputs)
        : mExpr(expr), mLookup(lookup), mContext(context), mInputs(inputs)
    {
    }

    ExprValType Run()
    {
        const unsigned char *code = mExpr->OpCodes();
        for (unsigned int pc = 0; pc < mExpr->mNumOpCodes && !mMalformed; ++pc)
            Step(code[pc]);
        // Only the top value counts: anything left beneath it is ignored, and an expression that
        // leaves the stack empty gives 0.
        if (mMalformed || mTop == 0)
            return Value(0.0f);
        return mStack[mTop - 1];
    }

  private:
    bool Need(int count)
    {
        if (mTop < count)
            mMalformed = true;
        return !mMalformed;
    }
    void Push(ExprValType v)
    {
        if (mTop >= kStackSize)
            mMalformed = true;
        else
            mStack[mTop++] = v;
    }
    void Push(float f) { Push(Value(f)); }
    bool NextParam(unsigned int &word)
    {
        if (mParam >= mExpr->mNumParams)
        {
            mMalformed = true;
            return false;
        }
        word = mExpr->ParamNames()[mParam++];
        return true;
    }
    // Pops count values into args in stack order (args[0] the deepest).
    bool Pop(int count, ExprValType *args)
    {
        if (!Need(count))
            return false;
        // The values stay in place above the lowered top until the next push, so they can still be
        // copied out.
        mTop -= count;
        for (int i = 0; i < count; ++i)
            args[i] = mStack[mTop + i];
        return true;
    }

    void Binary(unsigned char op)
    {
        ExprValType v[2];
        if (!Pop(2, v))
            return;
        // The right operand was pushed last: pushing 7, then 2, then running opcode 4 gives 7 - 2
        // = 5.
        float a = v[0].f, b = v[1].f;
        switch (op)
        {
            case 3:
                Push(a + b);
                break;
            case 4:
                Push(a - b);
                break;
            case 5:
                Push(a * b);
                break;
            case 6:
                Push(a / b);
                break;
            case 7:
                Push(powf(a, b));
                break;
            case 10:
                // Both operands were computed before this opcode ran, so there is no short-circuit
                // evaluation.
                Push(Truth(a != 0.0f && b != 0.0f));
                break;
            case 11:
                Push(Truth(a != 0.0f || b != 0.0f));
                break;
            // Kept on purpose: 13 repeats 12's equality test (not "not equal"); compiled filters rely on it.
            case 12:
            case 13:
                Push(Truth(a == b));
                break;
            case 14:
                Push(Truth(a < b));
                break;
            case 15:
                Push(Truth(a <= b));
                break;
            case 16:
                Push(Truth(a > b));
                break;
            case 17:
                Push(Truth(a >= b));
                break;
            default:
                break;
        }
    }

    void Function(int args)
    {
        ExprValType v[4];
        unsigned int name = 0;
        // The arguments come off the stack before the name is read from the parameters; if either
        // step fails, nothing is pushed.
        if (!Pop(args, v) || !NextParam(name))
            return;
        Push(args < kMaxArgs ? Call(args, name, v) : Value(0.0f));
    }

    void Step(unsigned char op)
    {
        unsigned int word = 0;
        ExprValType v[3];
        switch (op)
        {
            case 0:
                break;
            case 1:
                if (NextParam(word))
                {
                    ExprValType literal;
                    // Stores the raw bits, so 0x3F800000 reads as 1.0 through f and an integer
                    // literal keeps its exact pattern.
                    literal.u = word;
                    Push(literal);
                }
                break;
            case 2:
                // Without a lookup every input reads as 0, but its parameter word is still
                // consumed so that later names stay in step.
                if (NextParam(word))
                    Push(mLookup ? mLookup(word, 0, mContext, mInputs) : Value(0.0f));
                break;
            case 8:
                if (Pop(1, v))
                    Push(-v[0].f);
                break;
            case 9:
                if (Pop(1, v))
                    Push(Truth(v[0].f == 0.0f));
                break;
            case 18:
                // Pushes the chosen union itself, so an integer's bits survive. With 1, 5 and 9
                // pushed in that order the result is 5; both choices were already computed.
                if (Pop(3, v))
                    Push(v[0].f != 0.0f ? v[1] : v[2]);
                break;
            case 19:
                Function(1);
                break;
            case 20:
                Function(2);
                break;
            case 21:
                Function(3);
                break;
            case 22:
                Function(4);
                break;
            default:
                // 8 and 9 have cases above and never arrive here. Opcodes beyond 22 do nothing,
                // like opcode 0.
                if (op >= 3 && op <= 17)
                    Binary(op);
                break;
        }
    }

    const Expression *mExpr;
    ExprLookup mLookup;
    const void *mContext;
    const ExprValType *mInputs;
    ExprValType mStack[kStackSize];
    int mTop = 0;
    unsigned int mParam = 0;
    bool mMalformed = false;
};
} // namespace

void InitializeTables()
{
    if (gInited)
        return;
    Fill();
    for (FuncTable &table : gFunctions)
        std::sort(table.mEntries, table.mEntries + table.mCount);
    gInited = true;
}

ExprValType ExpressionEvaluator(const Expression *expr, ExprLookup lookup, const void *context,
                                const ExprValType *inputs)
{
    InitializeTables();
    if (expr == nullptr)
        return Value(0.0f);
    // The state of a run lives in this object, so a lookup may itself evaluate another expression.
    Machine machine(expr, lookup, context, inputs);
    return machine.Run();
}
} // namespace BRISQ
