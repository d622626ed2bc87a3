#pragma once
// The base library's formatted print, debug output, ticker and fatal stop.
// TODO: the formatted-print work completes this module (engine, line buffer, hook, ticker).

extern int EnableReleasePrintf;

int bSPrintf(char *dst, const char *fmt, ...);
int bSNPrintf(char *dst, int size, const char *fmt, ...);
int bReleasePrintf(const char *fmt, ...);

// Halts the program through the OS panic call; does not return.
[[noreturn]] void bBreak();
