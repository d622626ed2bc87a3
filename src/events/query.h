#pragma once
// Query: the registry of the queries that stimulus filters run on the owner of an engine (speed,
// damage and the like), keyed by the query's 32-bit id. Each query class registers once at static
// construction; a query writes at most count result values. Main thread only.
// TODO: the event catalogue's query classes complete this registry (their registrations and the
// packed-tree key table); until then it holds the queries registered at run time.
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
typedef unsigned int (*InvokeFunction)(const UTL::COM::IUnknown *engineContext, const UTL::COM::IUnknown *callerContext,
                                       const void *staticData, unsigned int count, void *results);
typedef void (*ResolveFunction)(const void *staticData, const UGroup *group);

constexpr int kMaxQueries = 32;

// False for an id already present or a full registry.
bool Register(unsigned int queryId, InvokeFunction invoke, ResolveFunction resolve);
// Runs the query of that id; 0, writing nothing, for an id that is not registered.
unsigned int Invoke(unsigned int queryId, const UTL::COM::IUnknown *engineContext,
                    const UTL::COM::IUnknown *callerContext, const void *staticData, unsigned int count, void *results);
// staticData starts with the query id; resolves its references when that query has a resolver.
void ResolveStaticData(const void *staticData, const UGroup *group);
} // namespace Query
