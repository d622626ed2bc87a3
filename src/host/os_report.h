#pragma once
// Debug report channel and the panic stop of the console OS. The host sends both to stderr.
#include "host/os_types.h"

void OSReport(const char *msg, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void OSPanic(const char *file, int line, const char *msg, ...) __attribute__((format(printf, 3, 4)));
