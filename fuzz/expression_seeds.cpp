// Seeds: expressions over every group of opcodes: literals and inputs, arithmetic and
// comparisons, negation and not, select, and functions of one to three arguments.
#include "base/string_hash.h"
#include "seeds.h"
#include "support/udata_writer.h"

#include <cstring>
#include <initializer_list>

namespace expression_seeds
{
using testsupport::UPayload;

uint32_t Bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

std::vector<uint8_t> Expression(std::initializer_list<uint32_t> params, std::initializer_list<uint8_t> ops)
{
    UPayload p;
    p.Word(static_cast<uint32_t>(ops.size())).Word(static_cast<uint32_t>(params.size()));
    for (uint32_t v : params)
        p.Word(v);
    for (uint8_t op : ops)
        p.Byte(op);
    return p.Data();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const uint32_t speed = stringhash32("speed");
    // (speed + 2) * 3 - 1 / 4, compared with 10
    seeds.push_back(
        Expression({speed, Bits(2), Bits(3), Bits(1), Bits(4), Bits(10)}, {2, 1, 3, 1, 5, 1, 1, 6, 4, 1, 16}));
    // and, or, equality (12 and 13), the orderings, negation and not, then select
    seeds.push_back(Expression({Bits(1), Bits(0), Bits(2), Bits(2), Bits(5), Bits(7)},
                               {1, 1, 10, 1, 1, 11, 12, 13, 14, 15, 17, 8, 9, 1, 1, 18, 0, 7}));
    // sqrt(abs(x)), atan2(x, y), hypot3d(x, y, z), pow with an unknown name
    seeds.push_back(Expression({speed, stringhash32("abs"), stringhash32("sqrt"), Bits(3), stringhash32("atan2"),
                                Bits(1), Bits(2), Bits(3), stringhash32("hypot3d"), stringhash32("nosuch")},
                               {2, 19, 19, 1, 20, 1, 1, 1, 21, 1, 22}));
}

fuzz::SeedRegistration reg("expression", &WriteSeeds);
} // namespace expression_seeds
