#pragma once
// Query: the registry of the queries that compiled data runs on the game (stimulus filters of
// event sequencers, filters of gameplay message handlers), keyed by the query's 32-bit id (the
// stringhash32 of its name). The game's queries are four constant tables searched as a packed
// binary tree; queries outside them register beside them at static construction. A query's
// compiled record starts with its u32 id, then its own parameters. Main thread only.
#include <array>

namespace UTL
{
namespace COM
{
class IUnknown;
}
} // namespace UTL
class UGroup;

namespace Query
{
// Writes the result at results and returns nonzero when it produced one.
typedef unsigned int (*InvokeFunction)(const UTL::COM::IUnknown *engineContext, const UTL::COM::IUnknown *callerContext,
                                       const void *staticData, unsigned int count, void *results);
typedef void (*ResolveFunction)(const void *staticData, const UGroup *group);
typedef void (*ByteSwapFunction)(const void *staticData);

// The game's queries.
constexpr int kNumQueries = 1;
extern const std::array<unsigned int, kNumQueries> gQueryKeyOrderTable;
extern const std::array<InvokeFunction, kNumQueries> gQueryFunctionTable;
extern const std::array<ResolveFunction, kNumQueries> gQueryResolverTable;
extern const std::array<ByteSwapFunction, kNumQueries> gQueryByteSwapperTable;

// Room for the queries registered beside the game's.
constexpr int kMaxQueries = 32;

// False for an id already known or a full registry.
bool Register(unsigned int queryId, InvokeFunction invoke, ResolveFunction resolve);
// Runs the query of that id and returns its result; 0, writing nothing, for an unknown id.
unsigned int Invoke(unsigned int queryId, const UTL::COM::IUnknown *engineContext,
                    const UTL::COM::IUnknown *callerContext, const void *staticData, unsigned int count, void *results);
// The query function of that id, or null.
InvokeFunction LookupQueryFunc(unsigned int queryId);
// staticData starts with the query id (in its stored byte order for the byte swap); each calls the
// query's own helper when the id is known and does nothing otherwise.
void ResolveStaticData(const void *staticData, const UGroup *group);
void ByteSwapStaticData(const void *staticData);

// The simulation time in seconds, as a float; ignores its contexts, data and count.
unsigned int QSimTime(const UTL::COM::IUnknown *engineContext, const UTL::COM::IUnknown *callerContext,
                      const void *staticData, unsigned int count, void *results);
// QSimTime has no parameters: nothing to resolve or swap.
void QSimTime_Resolver(const void *staticData, const UGroup *group);
void QSimTime_ByteSwapper(const void *staticData);
} // namespace Query
