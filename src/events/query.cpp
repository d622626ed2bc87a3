/*
 * Finds a query's functions by id in two places: the constant tables first, then the array that
 * Register fills. FindGameQuery yields one index that serves the parallel function tables, while
 * FindRegistered yields an entry carrying its own functions. Invoke gets the id as an argument;
 * ResolveStaticData and ByteSwapStaticData read it from the first word of the data. Registered
 * entries hold no byte-swap function, so ByteSwapStaticData searches the tables alone. Register
 * refuses an id that either place knows, so an id never has two meanings.
 */
#include "events/query.h"

#include "base/packed_binary_tree.h"
#include "sim/sim.h"

#include <cstring>

namespace Query
{
// One query: a packed tree of one node.
constinit const std::array<unsigned int, kNumQueries> gQueryKeyOrderTable = {0xBF50744Eu};
// Slot i here and in the next two tables belongs to the key in slot i of gQueryKeyOrderTable; the
// four must be reordered together.
constinit const std::array<InvokeFunction, kNumQueries> gQueryFunctionTable = {&QSimTime};
constinit const std::array<ResolveFunction, kNumQueries> gQueryResolverTable = {&QSimTime_Resolver};
constinit const std::array<ByteSwapFunction, kNumQueries> gQueryByteSwapperTable = {&QSimTime_ByteSwapper};

namespace
{
struct Entry
{
    unsigned int mId;
    InvokeFunction mInvoke;
    ResolveFunction mResolve;
};

// Constant-initialised, so registrations from any static constructor find it ready.
Entry gQueries[kMaxQueries];
int gNumQueries;

// Callers take a result of kNumQueries or more as "not found" and must test for it before indexing
// a table.
int FindGameQuery(unsigned int id)
{
    return static_cast<int>(SearchPackedBinaryTree(kNumQueries, gQueryKeyOrderTable.data(), id));
}

const Entry *FindRegistered(unsigned int id)
{
    for (int i = 0; i < gNumQueries; ++i)
        if (gQueries[i].mId == id)
            return &gQueries[i];
    return nullptr;
}

// Copies the bytes instead of reading through a cast pointer, so the record needs no particular
// alignment.
unsigned int FirstWord(const void *staticData)
{
    unsigned int id;
    memcpy(&id, staticData, sizeof(id));
    return id;
}
} // namespace

bool Register(unsigned int queryId, InvokeFunction invoke, ResolveFunction resolve)
{
    // With kMaxQueries at 32, the 33rd distinct id is refused, which keeps the write below inside
    // the array.
    if (FindGameQuery(queryId) < kNumQueries || FindRegistered(queryId) != nullptr || gNumQueries >= kMaxQueries)
        return false;
    gQueries[gNumQueries++] = Entry{queryId, invoke, resolve};
    return true;
}

InvokeFunction LookupQueryFunc(unsigned int queryId)
{
    int i = FindGameQuery(queryId);
    if (i < kNumQueries)
        return gQueryFunctionTable[i];
    const Entry *entry = FindRegistered(queryId);
    return entry != nullptr ? entry->mInvoke : nullptr;
}

unsigned int Invoke(unsigned int queryId, const UTL::COM::IUnknown *engineContext,
                    const UTL::COM::IUnknown *callerContext, const void *staticData, unsigned int count, void *results)
{
    InvokeFunction invoke = LookupQueryFunc(queryId);
    return invoke != nullptr ? invoke(engineContext, callerContext, staticData, count, results) : 0;
}

void ResolveStaticData(const void *staticData, const UGroup *group)
{
    const unsigned int id = FirstWord(staticData);
    int i = FindGameQuery(id);
    if (i < kNumQueries)
        return gQueryResolverTable[i](staticData, group);
    const Entry *entry = FindRegistered(id);
    // A query may be registered with a null resolver; its data is then left as it is.
    if (entry != nullptr && entry->mResolve != nullptr)
        entry->mResolve(staticData, group);
}

void ByteSwapStaticData(const void *staticData)
{
    int i = FindGameQuery(FirstWord(staticData));
    if (i < kNumQueries)
        gQueryByteSwapperTable[i](staticData);
}

unsigned int QSimTime(const UTL::COM::IUnknown *, const UTL::COM::IUnknown *, const void *, unsigned int,
                      void *results)
{
    const float time = Sim::GetTime();
    // The caller must provide room for one float at results; the copy makes no demand on its
    // alignment.
    memcpy(results, &time, sizeof(time));
    return 1;
}

void QSimTime_Resolver(const void *, const UGroup *) {}

void QSimTime_ByteSwapper(const void *) {}
} // namespace Query
