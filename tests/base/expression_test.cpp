/*
 * Builds small stack programs by hand and checks the float BRISQ::ExpressionEvaluator returns for
 * them. Code lays the parameter words and opcode bytes out in memory, and Evaluate runs the result
 * with Inputs as the lookup callback. Opcodes consume parameters in order, so the order of the
 * words matters as much as that of the opcodes. Malformed programs are expected to give 0 rather
 * than fail.
 */
#include "base/expression.h"

#include "base/string_hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace expression_test
{

using BRISQ::ExprValType;

namespace
{
// Parameters are untyped words, so a float goes in as its bit pattern: 2.0f becomes 0x40000000,
// not the integer 2.
uint32_t Bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// A compiled expression in 4-byte aligned storage.
class Code
{
  public:
    Code(std::vector<uint32_t> params, std::vector<unsigned char> ops)
    {
        // Two count words, the parameters, the opcodes rounded up to whole words, and one spare
        // zero word. Two parameters and three opcodes take 2 + 2 + 1 + 1 = 6 words, with the
        // opcodes starting at word 4.
        mWords.resize(2 + params.size() + (ops.size() + 3) / 4 + 1);
        mWords[0] = static_cast<uint32_t>(ops.size());
        mWords[1] = static_cast<uint32_t>(params.size());
        // An empty vector may hand out a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (!params.empty())
            memcpy(&mWords[2], params.data(), params.size() * 4);
        if (!ops.empty())
            memcpy(&mWords[2 + params.size()], ops.data(), ops.size());
    }
    // Points into mWords, so the result is good for no longer than this Code lives.
    const BRISQ::Expression *Get() const { return reinterpret_cast<const BRISQ::Expression *>(mWords.data()); }

  private:
    std::vector<uint32_t> mWords;
};

// Uses the name word directly as an array index. The context is a marker that is compared but not
// dereferenced; it shows that the evaluator passes it through unchanged.
ExprValType Inputs(unsigned int name, unsigned int index, const void *context, const ExprValType *inputs)
{
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(context, reinterpret_cast<const void *>(0x1234));
    ExprValType v;
    v.f = inputs[name].f;
    return v;
}

float Evaluate(const Code &code, const ExprValType *inputs = nullptr)
{
    return BRISQ::ExpressionEvaluator(code.Get(), Inputs, reinterpret_cast<const void *>(0x1234), inputs).f;
}

struct Case
{
    const char *name;
    std::vector<float> params;
    std::vector<unsigned char> ops;
    float expected;
};
} // namespace

// Opcode 1 pushes the next parameter. For "subtract", 2 and then 3 are pushed, and the top value 3
// is the right operand: 2 - 3 = -1. Select expects the condition pushed first, then the value for
// true, then the one for false.
TEST(ExpressionEvaluator, OperatorsTakeTheRightOperandFromTheTop)
{
    const Case cases[] = {
        {"add", {2, 3}, {1, 1, 3}, 5},
        {"subtract", {2, 3}, {1, 1, 4}, -1},
        {"multiply", {2, 3}, {1, 1, 5}, 6},
        {"divide", {3, 2}, {1, 1, 6}, 1.5f},
        {"power", {2, 3}, {1, 1, 7}, 8},
        {"negate", {2}, {1, 8}, -2},
        {"not 0", {0}, {1, 9}, 1},
        {"not 2", {2}, {1, 9}, 0},
        {"and", {1, 0}, {1, 1, 10}, 0},
        {"or", {1, 0}, {1, 1, 11}, 1},
        {"equal", {2, 2}, {1, 1, 12}, 1},
        {"opcode 13 is equality too", {2, 2}, {1, 1, 13}, 1},
        {"opcode 13 unequal", {2, 3}, {1, 1, 13}, 0},
        {"less", {2, 3}, {1, 1, 14}, 1},
        {"less or equal", {3, 3}, {1, 1, 15}, 1},
        {"greater", {2, 3}, {1, 1, 16}, 0},
        {"greater or equal", {3, 3}, {1, 1, 17}, 1},
        {"select false", {0, 7, 9}, {1, 1, 1, 18}, 9},
        {"select true", {1, 7, 9}, {1, 1, 1, 18}, 7},
        {"no-ops and unknown codes", {4}, {0, 1, 99, 0}, 4},
    };
    for (const Case &c : cases)
    {
        std::vector<uint32_t> params;
        for (float p : c.params)
            params.push_back(Bits(p));
        EXPECT_EQ(Evaluate(Code(params, c.ops)), c.expected) << c.name;
    }
}

TEST(ExpressionEvaluator, FunctionsByNameHash)
{
    struct Call
    {
        const char *function;
        std::vector<float> args;
        float expected;
    };
    const Call calls[] = {
        {"round", {-1.2f}, -1}, {"round", {-1.5f}, -2}, {"round", {2.5f}, 3},      {"abs", {-4}, 4},
        {"floor", {1.7f}, 1},   {"sqrt", {9}, 3},       {"mod", {7, 3}, 1},        {"pow", {2, 10}, 1024},
        {"atan2", {0, 1}, 0},   {"hypot", {3, 4}, 5},   {"hypot3d", {1, 2, 2}, 3}, {"nosuch", {1}, 0},
        {"hypot3d", {1, 2}, 0}, // a three-argument name among the two-argument ones
    };
    for (const Call &c : calls)
    {
        std::vector<uint32_t> params;
        std::vector<unsigned char> ops;
        for (float a : c.args)
        {
            params.push_back(Bits(a));
            ops.push_back(1);
        }
        // The name hash follows the arguments because the call opcode reads it after they have
        // been pushed. The opcode is 18 plus the argument count, so mod of 7 and 3 runs as 1, 1,
        // 20. A count of zero would collide with select.
        params.push_back(stringhash32(c.function));
        ops.push_back(static_cast<unsigned char>(18 + c.args.size()));
        EXPECT_FLOAT_EQ(Evaluate(Code(params, ops)), c.expected) << c.function << " of " << c.args.size();
    }
    // Four-argument calls find nothing.
    EXPECT_EQ(Evaluate(Code({Bits(1), Bits(1), Bits(1), Bits(1), stringhash32("sin")}, {1, 1, 1, 1, 22})), 0.0f);
}

TEST(ExpressionEvaluator, InputsComeFromTheLookup)
{
    ExprValType inputs[3];
    inputs[0].f = 10;
    inputs[2].f = 4;
    // Names are plain integers here, not float bits. Input 2 is pushed before input 0, giving 4 -
    // 10 = -6; the unset inputs[1] is not read.
    EXPECT_EQ(Evaluate(Code({2, 0}, {2, 2, 4}), inputs), -6.0f);
}

TEST(ExpressionEvaluator, MalformedExpressionsYieldZero)
{
    std::vector<unsigned char> overflow(129, 1);
    // As many parameters as pushes, so that the 129th push fails on the stack limit and not for
    // want of a parameter.
    std::vector<uint32_t> many(129, Bits(1));
    std::vector<unsigned char> full(128, 1);
    const struct
    {
        const char *name;
        Code code;
    } cases[] = {
        {"empty", Code({}, {})},
        {"only no-ops", Code({}, {0, 0})},
        {"pops an empty stack", Code({Bits(1)}, {1, 3})},
        {"select with two values", Code({Bits(1), Bits(2)}, {1, 1, 18})},
        {"reads past its parameters", Code({Bits(1)}, {1, 1, 3})},
        {"function without a name word", Code({Bits(1)}, {1, 19})},
        {"pushes past 128 values", Code(many, overflow)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Evaluate(c.code), 0.0f) << c.name;
    // Exactly 128 values fit.
    EXPECT_EQ(Evaluate(Code(std::vector<uint32_t>(128, Bits(1)), full)), 1.0f);
}

} // namespace expression_test
