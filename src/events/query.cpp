#include "events/query.h"

#include <cstring>

namespace Query
{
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

const Entry *Find(unsigned int id)
{
    for (int i = 0; i < gNumQueries; ++i)
        if (gQueries[i].mId == id)
            return &gQueries[i];
    return nullptr;
}
} // namespace

bool Register(unsigned int queryId, InvokeFunction invoke, ResolveFunction resolve)
{
    if (Find(queryId) != nullptr || gNumQueries >= kMaxQueries)
        return false;
    gQueries[gNumQueries++] = Entry{queryId, invoke, resolve};
    return true;
}

unsigned int Invoke(unsigned int queryId, const UTL::COM::IUnknown *engineContext,
                    const UTL::COM::IUnknown *callerContext, const void *staticData, unsigned int count, void *results)
{
    const Entry *entry = Find(queryId);
    if (entry == nullptr || entry->mInvoke == nullptr)
        return 0;
    unsigned int written = entry->mInvoke(engineContext, callerContext, staticData, count, results);
    return written < count ? written : count;
}

void ResolveStaticData(const void *staticData, const UGroup *group)
{
    unsigned int id;
    memcpy(&id, staticData, sizeof(id));
    const Entry *entry = Find(id);
    if (entry != nullptr && entry->mResolve != nullptr)
        entry->mResolve(staticData, group);
}
} // namespace Query
