#pragma once
// The base library's formatted print, debug output, ticker and fatal stop.
//
// The printf engine is the base library's own (no C library formatting): besides the usual
// conversions it prints base 2 (%b), 16.16 fixed point (%z), float vectors (%v2, %v3, %v4) and
// groups digits by the print locale ('$' flag). Floating point defaults to precision 3.
// Debug output (bReleasePrintf, bVPrintf) goes through a 128-byte line buffer to an optional
// user hook and then to OSReport; it is dropped while EnableReleasePrintf is 0 (its default).
// The line buffer and the locale are unguarded globals: print from the main thread.
#include <cstdarg>

class bList;

// Switch for debug output; nothing in the program sets it.
extern int EnableReleasePrintf;

// Time spent in bVSPrintf (milliseconds) and its number of calls.
extern float bVSPrintfTime;
extern int bVSPrintfCount;

// Where _bOutput sends its characters: a string of DestStringLen bytes (terminator included),
// or the debug channel's line buffer when StdOut is set.
struct bOutputInfo
{
    char *DestString;
    int DestStringLen;
    bool StdOut;
    int TerminalChannel;
};

// Formats into info's sink; returns the characters counted (dropped characters are not).
int _bOutput(bOutputInfo *info, const char *fmt, va_list args);

// Unbounded: the caller supplies room. Returns the characters written, terminator excluded.
int bSPrintf(char *dst, const char *fmt, ...);
int bVSPrintf(char *dst, const char *fmt, va_list args);
// At most size - 1 characters and a terminator; size below 1 writes nothing and returns 0.
int bSNPrintf(char *dst, int size, const char *fmt, ...);
int bVSNPrintf(char *dst, int size, const char *fmt, va_list args);

// One argument-taking step of a format as _bOutput reads it: a conversion (its letter in type,
// the component count of 'v' in count) or, with type 0, a conversion cut short after a '*'.
// start is the offset of its '%', end one past its last character; stars counts the '*' widths
// and precisions, each of which takes an int.
struct bFormatConversion
{
    int start;
    int end;
    char type;
    char count;
    bool shortSize; // 'h'
    bool int64Size; // "I64"
    int stars;
};
// Calls visit for each conversion of fmt in order, and for each cut-short conversion that
// took a '*'; stops, returning false, when visit returns false.
bool bScanFormat(const char *fmt, bool (*visit)(const bFormatConversion &conversion, void *context), void *context);

// Debug channel output (channel 0). bReleasePrintf does nothing unless EnableReleasePrintf.
int bReleasePrintf(const char *fmt, ...);
int bVPrintf(const char *fmt, va_list args);

// Decimal point, group separator and group size used by the '$' flag. Defaults '.', ',', 3.
void bPrintfSetLocaleInfo(char decimalPoint, char separator, char groupSize);

void bBufferedPutChar(char c);
void bFlushBufferedPutChar();
// Offers text to the user hook (unless the hook is already running), else sends it to OSReport.
// Nothing happens while EnableReleasePrintf is 0.
void bReleasePutString(char channel, const char *text);
// The hook returns true when it has consumed the text.
void bSetUserPutStringFunction(bool (*fn)(int channel, const char *text));

// Halts the program through the OS panic call; does not return.
[[noreturn]] void bBreak();

// True when p is a multiple of alignment (a power of two); null passes.
bool bIsValidPointer(void *p, int alignment);

// The time-base counter (a quarter of the bus clock) and millisecond differences of it.
unsigned int bGetTicker();
float bGetTickerDifference(unsigned int start, unsigned int end);
float bGetTickerDifference(unsigned int start);
// The same milliseconds in 16.16 fixed point (truncated, clamped to the int range).
int bGetFixTickerDifference(unsigned int start, unsigned int end);

// No effect in this program.
void bInitTicker(float);
void bQuillInit();
void bMathTimingTest();
void bRefreshTweaker();

// Host debug link to development tools. It is not present in this program: asynchronous calls
// do nothing, synchronous calls fail with -5 and write no reply.
void bTaborCallASync(const char *server, int command, const void *data, int size);
int bTaborCallSync(const char *server, int command, const void *data, int size, void *reply, int replySize);
bool bTaborDoesServerExist(const char *server);
// The servers known on the link: always empty here.
extern bList bTaborServerList;
