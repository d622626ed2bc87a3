#include "host/os_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// The SDK's report and panic calls are printf-like; the host stands in with the C library.
void OSReport(const char *msg, ...)
{
    va_list args;
    va_start(args, msg);
    vfprintf(stderr, msg, args);
    va_end(args);
    fflush(stderr);
}

void OSPanic(const char *file, int line, const char *msg, ...)
{
    fprintf(stderr, "OSPanic: %s:%d: ", file ? file : "", line);
    va_list args;
    va_start(args, msg);
    vfprintf(stderr, msg, args);
    va_end(args);
    fputc('\n', stderr);
    fflush(stderr);
    abort();
}
