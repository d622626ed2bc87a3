#pragma once
// Channelled debug printing and the fatal-error path of the core library.
//
// A text printed on a channel reaches every enabled device, in table order, when the channel is
// enabled; every channel and device starts disabled, so nothing prints unless a build enables
// them. Texts are formatted with the C library's conventions (these are not the base library's
// printf formats) and cut at 2047 characters. The tables are plain, unguarded data.
#include <cstdarg>

enum PRINTCHANNEL
{
    PRINT_ALL = 0,
    PRINT_TERN = 1,
    PRINT_ALERT = 2,
    PRINT_DEBUG = 3,
    PRINT_STD = 4,
    PRINT_SYSTEM = 5,
    PRINT_CODEC = 6,
    PRINT_MATH = 7,
    PRINT_MEM = 8,
    PRINT_FILE = 9,
    PRINT_STREAM = 10,
    PRINT_INPUT = 11,
    PRINT_JVGLCORE = 12,
    PRINT_JVGLANIM = 13,
    PRINT_JVGLREND = 14,
    // The first of the channels left to applications.
    PRINT_USER_CHANNEL = 32
};

struct PRINTCHANNELINFO
{
    const char *name;
    bool enabled;
    bool library_channel;
};

struct PRINTDEVICEINFO
{
    const char *name;
    void (*func)(PRINTCHANNEL channel, const char *text);
    bool enabled;
};

const int PRINT_MAXCHANNELS = 64;
const int PRINT_MAXDEVICES = 8;
// Size of the formatting buffers of printing and of the fatal-error path.
const int PRINT_BUFFERSIZE = 2048;

extern PRINTCHANNELINFO PRINTchannellist[PRINT_MAXCHANNELS];
extern PRINTDEVICEINFO PRINTdevicelist[PRINT_MAXDEVICES];

void PRINT_string(PRINTCHANNEL channel, const char *format, ...) __attribute__((format(printf, 2, 3)));
void PRINT_vstring(PRINTCHANNEL channel, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
// The console device: the text goes to the OS report output.
void PRINT_console(PRINTCHANNEL channel, const char *text);

// Receives the formatted abort text; SYSTEM_abortmessage unless replaced.
extern void (*abort_handler_fn)(const char *format, ...);

// Formats once into its own buffer and hands the text to abort_handler_fn as "%s".
void TERN_abortmessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Prints "ERROR: <text>" on PRINT_ALERT, then stops the game.
[[noreturn]] void SYSTEM_abortmessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Stops the game through the OS panic call; does not return.
[[noreturn]] void DEBUG_break();
