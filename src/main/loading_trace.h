#pragma once
// The loading chains' call log. While a sink is installed (a test, a load profiler), each step of
// the front-end, region and track chains and each entry point they call in another subsystem
// names itself, with its file or detail, in call order. Without a sink nothing is recorded.
// Main thread only.

using LoadingTraceSink = void (*)(void *context, const char *call, const char *detail);

void SetLoadingTraceSink(LoadingTraceSink sink, void *context);
// detail may be null.
void LoadingTrace(const char *call, const char *detail = nullptr);

// Runs one call of a loading chain into another subsystem, naming it to the call log first (as
// written, arguments included).
#define LOADING_CALL(call) ((void)LoadingTrace(#call), (void)(call))
