/*
 * Prints formatted text through a table of channels and a table of devices, and carries fatal
 * errors to the OS panic. PRINT_string wraps PRINT_vstring, which formats once and passes the same
 * text to the devices. An abort runs from TERN_abortmessage through abort_handler_fn to, by
 * default, SYSTEM_abortmessage, which reports it and then calls DEBUG_break.
 */
#include "core/debug.h"

#include "host/os_report.h"

#include <cstdio>

// Entries without an initialiser are zero: a null name and disabled.
PRINTCHANNELINFO PRINTchannellist[PRINT_MAXCHANNELS] = {
    {"print_ch_all", false, false},      {"print_ch_tern", false, false},     {"print_ch_alert", false, false},
    {"print_ch_debug", false, false},    {"print_ch_std", false, false},      {"print_ch_system", false, false},
    {"print_ch_codec", false, false},    {"print_ch_math", false, false},     {"print_ch_memory", false, false},
    {"print_ch_file", false, false},     {"print_ch_stream", false, false},   {"print_ch_input", false, false},
    {"print_ch_jvglcore", false, false}, {"print_ch_jvglanim", false, false}, {"print_ch_jvglrend", false, false},
};

PRINTDEVICEINFO PRINTdevicelist[PRINT_MAXDEVICES] = {
    {"print_dev_console", PRINT_console, false},
};

void (*abort_handler_fn)(const char *format, ...) = SYSTEM_abortmessage;

namespace
{
// Two buffers, because the default handler formats AbortMsgBuffer's text into its own; with one
// buffer vsnprintf would read and write the same memory.
char AbortMsgBuffer[PRINT_BUFFERSIZE];
char SystemAbortBuffer[PRINT_BUFFERSIZE];

// Formats into a fixed buffer; a null format gives an empty text.
void FormatInto(char *buffer, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
void FormatInto(char *buffer, const char *format, va_list args)
{
    buffer[0] = '\0';
    if (format != nullptr)
        vsnprintf(buffer, PRINT_BUFFERSIZE, format, args);
}
} // namespace

void PRINT_vstring(PRINTCHANNEL channel, const char *format, va_list args)
{
    // The unsigned cast turns a negative channel into a huge value, so one comparison rejects both
    // ends of the range.
    if (static_cast<unsigned>(channel) >= static_cast<unsigned>(PRINT_MAXCHANNELS) ||
        !PRINTchannellist[channel].enabled)
        return;
    char text[PRINT_BUFFERSIZE];
    FormatInto(text, format, args);
    for (PRINTDEVICEINFO &device : PRINTdevicelist)
    {
        if (device.enabled && device.func != nullptr)
            device.func(channel, text);
    }
}

void PRINT_string(PRINTCHANNEL channel, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    PRINT_vstring(channel, format, args);
    va_end(args);
}

void PRINT_console(PRINTCHANNEL, const char *text)
{
    OSReport("%s", text);
}

void TERN_abortmessage(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormatInto(AbortMsgBuffer, format, args);
    va_end(args);
    // Passed as an argument, so a percent sign in the finished text is not taken for a conversion.
    abort_handler_fn("%s", AbortMsgBuffer);
}

void SYSTEM_abortmessage(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormatInto(SystemAbortBuffer, format, args);
    va_end(args);
    // The prefix takes 7 characters, so a full 2047-character text loses its last 7 here.
    PRINT_string(PRINT_ALERT, "ERROR: %s", SystemAbortBuffer);
    DEBUG_break();
}

void DEBUG_break()
{
    OSPanic("", 0, "%s", "");
}
