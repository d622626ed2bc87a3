/*
 * Passes named loading steps to the one installed sink, with the context stored beside it.
 */
#include "main/loading_trace.h"

namespace
{
LoadingTraceSink sSink = nullptr;
void *sContext = nullptr;
} // namespace

void SetLoadingTraceSink(LoadingTraceSink sink, void *context)
{
    sSink = sink;
    sContext = context;
}

void LoadingTrace(const char *call, const char *detail)
{
    if (sSink)
        sSink(sContext, call, detail);
}
