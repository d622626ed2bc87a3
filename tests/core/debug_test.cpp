/*
 * Checks formatted printing and the abort path. PRINT_string sends a text to the enabled devices
 * if its channel is enabled; PrintCapture adds a device that records into g_printed.
 * TERN_abortmessage goes through abort_handler_fn, which one test replaces and the death test
 * leaves alone.
 */
#include "core/debug.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{

std::vector<std::pair<int, std::string>> g_printed;

void RecordingDevice(PRINTCHANNEL channel, const char *text)
{
    g_printed.emplace_back(channel, text);
}

// Enables one channel and a recording device in slot 1; restores both tables afterwards.
class PrintCapture
{
  public:
    // Channel and device are both switched on, since a text needs both. The destructor leaves the
    // channel disabled, the state the test expects at its start.
    explicit PrintCapture(PRINTCHANNEL channel) : mChannel(channel)
    {
        g_printed.clear();
        mSavedDevice = PRINTdevicelist[1];
        PRINTdevicelist[1] = {"test", RecordingDevice, true};
        PRINTchannellist[channel].enabled = true;
    }
    ~PrintCapture()
    {
        PRINTchannellist[mChannel].enabled = false;
        PRINTdevicelist[1] = mSavedDevice;
    }

  private:
    PRINTCHANNEL mChannel;
    PRINTDEVICEINFO mSavedDevice;
};

} // namespace

TEST(PRINT_string, ReachesEnabledDevicesOfEnabledChannels)
{
    EXPECT_STREQ(PRINTchannellist[PRINT_MEM].name, "print_ch_memory");
    EXPECT_STREQ(PRINTdevicelist[0].name, "print_dev_console");
    for (const PRINTCHANNELINFO &channel : PRINTchannellist)
        EXPECT_FALSE(channel.enabled);

    PrintCapture capture(PRINT_FILE);
    PRINT_string(PRINT_DEBUG, "disabled %d", 1);
    PRINT_string(PRINT_FILE, "open %s failed (%d)", "dvd:x", -2);
    ASSERT_EQ(g_printed.size(), 1u);
    EXPECT_EQ(g_printed[0], std::make_pair(int(PRINT_FILE), std::string("open dvd:x failed (-2)")));

    // Long texts are cut at 2047 characters.
    std::string text(3000, 'a');
    PRINT_string(PRINT_FILE, "%s", text.c_str());
    EXPECT_EQ(g_printed.back().second.size(), 2047u);
}

namespace
{
std::string g_aborted;
// Formats its arguments again, as a real handler would, so a message passed on as a bare format
// would show up changed.
void RecordingAbortHandler(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char buf[PRINT_BUFFERSIZE];
    vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    g_aborted = buf;
}
} // namespace

TEST(TERN_abortmessage, ExpandsOnceAndGoesToTheHandler)
{
    void (*saved)(const char *, ...) = abort_handler_fn;
    abort_handler_fn = RecordingAbortHandler;
    // The %d passed as an argument has to survive: a second expansion would read an argument that
    // isn't there.
    TERN_abortmessage("bad chunk %d (100%% sure) %s", 7, "%d");
    EXPECT_EQ(g_aborted, "bad chunk 7 (100% sure) %d");
    abort_handler_fn = saved;
}

TEST(SYSTEM_abortmessageDeathTest, PrintsErrorThenHalts)
{
    // The statement runs in a child process, so the tables enabled here stay untouched in the
    // parent.
    EXPECT_DEATH(
        {
            PRINTchannellist[PRINT_ALERT].enabled = true;
            PRINTdevicelist[0].enabled = true;
            TERN_abortmessage("movie %s missing", "intro");
        },
        "ERROR: movie intro missing(.|\n)*OSPanic: :0: ");
}
