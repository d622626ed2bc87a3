/*
 * Panics with the address of a pointer too wide for bPtr32.
 */
#include "base/bptr32.h"

#include "host/os_report.h"

void bPtr32Overflow(const void *pointer)
{
    OSPanic(__FILE__, __LINE__, "pointer %p does not fit a 32-bit field", pointer);
}
