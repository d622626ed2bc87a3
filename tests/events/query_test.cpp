/*
 * Exercises the query registry: looking a function up by id, registering one, invoking one and
 * preparing a static record. A single known id, the hash of QSimTime, has a function that writes
 * the current simulation time into a four-byte result. Tests that need a clock load a simulation
 * harness, make its kernel active and step it, so that the time read back is above zero.
 */
#include "events/query.h"

#include "base/string_hash.h"
#include "sim/sim.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Written out as a number, so the first test catches a change in either the hash function or the
// key table.
constexpr unsigned int kSimTime = 0xBF50744Eu;

// Invoke stores a float's bits in an unsigned int; copying them keeps the pattern, where a numeric
// cast would change the value.
float AsFloat(unsigned int bits)
{
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}

TEST(QueryRegistry, SimTimeIsTheOneQueryAtTheTreesRoot)
{
    EXPECT_EQ(stringhash32("QSimTime"), kSimTime);
    EXPECT_EQ(Query::gQueryKeyOrderTable[0], kSimTime);
    EXPECT_EQ(Query::LookupQueryFunc(kSimTime), &Query::QSimTime);
    EXPECT_EQ(Query::LookupQueryFunc(kSimTime + 1), nullptr);
    // A game query's id is never registered again.
    EXPECT_FALSE(Query::Register(kSimTime, nullptr, nullptr));
    EXPECT_EQ(Query::LookupQueryFunc(kSimTime), &Query::QSimTime);
}

TEST(QueryRegistry, InvokeWritesTheSimulationTimeAndUnknownIdsWriteNothing)
{
    testsupport::SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    sim.Kernel()->mState = Sim::STATE_ACTIVE;
    sim.Step(3);
    ASSERT_GT(Sim::GetTime(), 0.0f);

    const unsigned int record[2] = {kSimTime, 0x12345678u};
    const unsigned int untouched = 0xDEADBEEFu;
    // A count of 7 claims more words than the two in record, so the query must leave the data
    // unread.
    for (unsigned int count : {0u, 1u, 7u})
    {
        unsigned int result = untouched;
        EXPECT_EQ(Query::Invoke(kSimTime, nullptr, nullptr, record, count, &result), 1u) << count;
        EXPECT_EQ(AsFloat(result), Sim::GetTime());
    }
    // No object lives at 0x40: the pointer may be passed along but not followed.
    const UTL::COM::IUnknown *context = reinterpret_cast<const UTL::COM::IUnknown *>(uintptr_t{0x40});
    unsigned int result = untouched;
    EXPECT_EQ(Query::Invoke(kSimTime, context, context, nullptr, 1, &result), 1u) << "contexts and data are ignored";
    EXPECT_EQ(AsFloat(result), Sim::GetTime());

    // Id 0, a neighbouring id and another name's hash have no function, so the return is 0 and the
    // marker stays.
    for (unsigned int other : {0u, kSimTime - 1, stringhash32("QSpeed")})
    {
        result = untouched;
        EXPECT_EQ(Query::Invoke(other, nullptr, nullptr, record, 1, &result), 0u) << other;
        EXPECT_EQ(result, untouched);
    }
}

// A message handler's filter: swap once, look the function up once, then call it per message with
// the delivery context, no second context, a count of 1 and a result preset to 1.
TEST(QueryRegistry, SimTimeServesAsAHandlerFilter)
{
    testsupport::SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    sim.Kernel()->mState = Sim::STATE_ACTIVE;
    sim.Step(2);

    unsigned int record[1] = {kSimTime};
    Query::ByteSwapStaticData(record);
    Query::ResolveStaticData(record, nullptr);
    EXPECT_EQ(record[0], kSimTime) << "QSimTime's record has nothing to swap or resolve";
    Query::InvokeFunction filter = Query::LookupQueryFunc(record[0]);
    ASSERT_NE(filter, nullptr);
    float result = 1.0f;
    EXPECT_NE(filter(nullptr, nullptr, record, 1, &result), 0u);
    EXPECT_EQ(result, Sim::GetTime());
    sim.Step(1);
    EXPECT_NE(filter(nullptr, nullptr, record, 1, &result), 0u);
    EXPECT_EQ(result, Sim::GetTime()) << "read again at every message";

    // A filter whose query is unknown keeps its preset result.
    unsigned int unknown[1] = {kSimTime ^ 1};
    Query::ByteSwapStaticData(unknown);
    EXPECT_EQ(unknown[0], kSimTime ^ 1);
    EXPECT_EQ(Query::LookupQueryFunc(unknown[0]), nullptr);
}
} // namespace
