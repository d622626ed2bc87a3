/*
 * Pins how a command line becomes a HostOptions record. One table lists accepted and refused lines
 * with part of the expected error text. Further tests cover the stored values, the defaults, the
 * choice of clock, the record shared through HostSetOptions and HostGetOptions, and the usage
 * text. The parsing tests go through Parse, which puts a program name in front before calling
 * HostParseOptions. The test of stored values reuses one HostOptions for several lines, so it also
 * shows that settings do not carry over from one parse to the next.
 */
#include "host/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One row of the grammar table. The error is matched by a fragment rather than in full, so a
// message can gain words around the fragment without breaking the row.
struct OptionCase
{
    // Arguments without the program name, which Parse adds. An empty list stands for a start with
    // no options.
    std::vector<const char *> args;
    bool ok;
    const char *errorHas; // part of the error text for a refused line
};

// Builds argv with a program name in slot 0, so {"--disc", "d"} is passed as three entries. No
// null pointer follows the last argument, so the parser has to stop by the count. The vector holds
// only pointers; the strings belong to the caller and must outlive the call.
bool Parse(const std::vector<const char *> &args, HostOptions *options, std::string *error)
{
    std::vector<const char *> argv{"citydrive"};
    argv.insert(argv.end(), args.begin(), args.end());
    return HostParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(HostOptionsParse, AcceptsAndRefusesLines)
{
    // Many rows sit on either side of a limit: 2043 card blocks pass and 2044 fail; 2147483647
    // frames, the largest 32-bit signed int, pass and one more fails. A screenshot list must rise
    // strictly from 1 or more, so "5,5", "9,5", "0,5" and the unfinished "5," are refused. A
    // missing value and an empty one give different errors, and a switch given a value, such as
    // --headless=1, counts as an unknown option. Conflicting pairs of screenshot options are
    // refused in either order.
    const OptionCase cases[] = {
        {{}, true, ""},
        {{"--disc", "d"}, true, ""},
        {{"--disc=d"}, true, ""},
        {{"--audio", "none", "--video", "png:out"}, true, ""},
        {{"--help"}, true, ""},
        {{"--frobnicate"}, false, "unknown option '--frobnicate'"},
        {{"disc"}, false, "unknown option 'disc'"},
        {{"--disc"}, false, "needs a value"},
        {{"--disc="}, false, "bad value"},
        {{"--audio", "loud"}, false, "bad value 'loud' for option '--audio'"},
        {{"--audio", "wav:"}, false, "bad value"},
        {{"--video", "png:"}, false, "bad value"},
        {{"--video", "screen"}, false, "bad value"},
        {{"--help=yes"}, false, "unknown option"},
        {{"--frames", "600", "--headless"}, true, ""},
        {{"--frames", "0"}, false, "bad value '0' for option '--frames'"},
        {{"--frames", "-5"}, false, "bad value"},
        {{"--frames", "12x"}, false, "bad value"},
        {{"--frames", "99999999999"}, false, "bad value"},
        {{"--headless=1"}, false, "unknown option"},
        {{"--clock", "stepped"}, true, ""},
        {{"--clock=real"}, true, ""},
        {{"--clock", "fast"}, false, "bad value 'fast' for option '--clock'"},
        {{"--record", "a.jlg", "--replay", "b.jlg"}, false, "--record and --replay"},
        {{"--input", "pads.txt", "--replay", "b.jlg"}, false, "--input and --replay"},
        {{"--input", "pads.txt", "--record", "a.jlg"}, true, ""},
        {{"--debug-print=1"}, false, "unknown option"},
        {{"--card-blocks", "2043"}, true, ""},
        {{"--card-blocks", "2044"}, false, "bad value '2044' for option '--card-blocks'"},
        {{"--card-blocks", "0"}, false, "bad value"},
        {{"--video", "window", "--screenshot-dir", "shots"}, true, ""},
        {{"--video", "png:out", "--screenshot-dir", "shots"}, false, "--screenshot-dir goes with a window"},
        {{"--video", "none", "--screenshot-dir", "shots"}, false, "--screenshot-dir goes with a window"},
        {{"--frames", "2147483647"}, true, ""},
        {{"--frames", "2147483648"}, false, "bad value '2147483648'"},
        {{"--screenshot-frames", "1,2,40"}, true, ""},
        {{"--screenshot-frames", "5,5"}, false, "bad value '5,5' for option '--screenshot-frames'"},
        {{"--screenshot-frames", "9,5"}, false, "bad value"},
        {{"--screenshot-frames", "0,5"}, false, "bad value"},
        {{"--screenshot-frames", "5,"}, false, "bad value"},
        {{"--screenshot-every", "0"}, false, "bad value"},
        {{"--screenshot-every", "3", "--screenshot-frames", "5"}, false,
         "--screenshot-every and --screenshot-frames cannot be given together"},
        {{"--screenshot-frames", "5", "--screenshot-every", "3"}, false, "cannot be given together"},
        {{"--draw", "written"}, true, ""},
        {{"--draw", "some"}, false, "bad value 'some' for option '--draw'"},
    };
    for (const OptionCase &c : cases)
    {
        // A fresh record and error string for each row, so a message from a refused line cannot
        // leak into the checks of the next one.
        HostOptions options;
        std::string error;
        // The failure label holds just the first argument, so rows that start with the same option
        // share it. The error text printed below helps to tell them apart.
        std::string line = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(Parse(c.args, &options, &error), c.ok) << line;
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << line << ": " << error;
        // Ties the message to the result both ways: an accepted line leaves no error text, and a
        // refused one must supply some.
        EXPECT_EQ(error.empty(), c.ok) << line;
    }
}

TEST(HostOptionsParse, StoresEveryOption)
{
    HostOptions options;
    std::string error;
    // Mixes the two spellings, a separate value and one joined by an equals sign. The assertion
    // ends the test on a refusal, because the field checks below would mean nothing.
    ASSERT_TRUE(
        Parse({"--disc", "/d", "--card=/c", "--audio", "wav:out.wav", "--video", "png:frames", "--input", "pads.txt"},
              &options, &error));
    EXPECT_EQ(options.discDir, "/d");
    EXPECT_EQ(options.cardDir, "/c");
    // The line has no --card-blocks, so this is the default.
    EXPECT_EQ(options.cardBlocks, 59);
    // One argument fills two fields: "wav:out.wav" gives the kind Wav and the file out.wav, just
    // as "png:frames" gives Png and the folder frames.
    EXPECT_EQ(options.audio, HostAudioOutput::Wav);
    EXPECT_EQ(options.audioFile, "out.wav");
    EXPECT_EQ(options.video, HostVideoOutput::Png);
    EXPECT_EQ(options.videoDir, "frames");
    EXPECT_EQ(options.inputFile, "pads.txt");
    EXPECT_FALSE(options.help);
    // Zero can only mean that no frame count was given, since --frames 0 is refused.
    EXPECT_EQ(options.frames, 0);

    // Headless keeps the WAV and the PNG frames; only the sound device becomes none.
    ASSERT_TRUE(
        Parse({"--video", "png:frames", "--headless", "--audio", "wav:a.wav", "--frames=600"}, &options, &error));
    // Here --headless stands before --audio, while in the clock table it also follows --video, so
    // its effect must not depend on its place in the line.
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.video, HostVideoOutput::Png);
    EXPECT_EQ(options.videoDir, "frames");
    EXPECT_EQ(options.audio, HostAudioOutput::Wav);
    EXPECT_EQ(options.audioFile, "a.wav");
    EXPECT_EQ(options.frames, 600);
    ASSERT_TRUE(Parse({"--headless"}, &options, &error));
    // Without --audio on the line, headless yields None. The Wav that the previous parse left in
    // this object must not survive.
    EXPECT_EQ(options.audio, HostAudioOutput::None);
    // PNG frames beside the window: the window stays the picture's output, on the real clock.
    ASSERT_TRUE(Parse({"--screenshot-dir", "shots", "--screenshot-frames", "5,9"}, &options, &error));
    EXPECT_EQ(options.video, HostVideoOutput::Window);
    EXPECT_EQ(options.screenshotDir, "shots");
    // An earlier parse stored "frames" in this same object, so an empty folder shows that the
    // parser clears old values.
    EXPECT_TRUE(options.videoDir.empty());
    EXPECT_EQ(options.clock, HostClockMode::Real);
    EXPECT_EQ(options.screenshotFrames, (std::vector<unsigned>{5, 9}));
    ASSERT_TRUE(Parse({"--video", "png:f", "--draw", "written"}, &options, &error));
    EXPECT_TRUE(options.drawWrittenOnly);
    ASSERT_TRUE(Parse({"--video", "png:f", "--draw", "all"}, &options, &error));
    // The previous line set this flag, so the check covers the way back to false as well.
    EXPECT_FALSE(options.drawWrittenOnly);

    ASSERT_TRUE(Parse({"--record", "in.jlg", "--debug-print"}, &options, &error));
    EXPECT_EQ(options.recordFile, "in.jlg");
    EXPECT_TRUE(options.replayFile.empty());
    EXPECT_TRUE(options.debugPrint);
    ASSERT_TRUE(Parse({"--replay=in.jlg"}, &options, &error));
    EXPECT_EQ(options.replayFile, "in.jlg");
    // Was true after the line before; leaving the switch out must turn it off again.
    EXPECT_FALSE(options.debugPrint);

    // Defaults, and a later option overriding an earlier one.
    ASSERT_TRUE(Parse({"--audio", "wav:a.wav", "--audio", "device", "--help"}, &options, &error));
    EXPECT_EQ(options.audio, HostAudioOutput::Device);
    // Choosing the device later in the line must also drop the file name a.wav stored by the
    // earlier choice, not just change the kind.
    EXPECT_TRUE(options.audioFile.empty());
    EXPECT_EQ(options.video, HostVideoOutput::Window);
    EXPECT_TRUE(options.discDir.empty());
    EXPECT_TRUE(options.help);
}

// The clock steps unless the picture goes to a window; --clock says otherwise either way.
TEST(HostOptionsParse, ClockDefaultsToSteppedOutsideAWindow)
{
    struct ClockCase
    {
        std::vector<const char *> args;
        HostClockMode clock;
    };
    // Headless outweighs even an explicit --video window, giving Stepped, while an explicit
    // --clock outweighs headless, giving Real. The empty line gives Real because the window is the
    // default picture output.
    const ClockCase cases[] = {
        {{}, HostClockMode::Real},
        {{"--headless"}, HostClockMode::Stepped},
        {{"--video", "png:f"}, HostClockMode::Stepped},
        {{"--video", "none"}, HostClockMode::Stepped},
        {{"--video", "window", "--headless"}, HostClockMode::Stepped},
        {{"--clock", "stepped"}, HostClockMode::Stepped},
        {{"--headless", "--clock", "real"}, HostClockMode::Real},
    };
    for (const ClockCase &c : cases)
    {
        HostOptions options;
        std::string error;
        // A refused line ends the whole test here, unlike in the grammar table, where the
        // remaining rows still run.
        ASSERT_TRUE(Parse(c.args, &options, &error)) << error;
        EXPECT_EQ(options.clock, c.clock) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

TEST(HostOptionsParse, RecordIsSharedAndUsageNamesEveryOption)
{
    HostOptions options;
    options.discDir = "disc-folder";
    HostSetOptions(options);
    EXPECT_EQ(HostGetOptions().discDir, "disc-folder");
    // Puts a default record back, so later tests in the same process do not find "disc-folder".
    // The check above does not stop the test on failure, so this reset still runs.
    HostSetOptions(HostOptions{});
    EXPECT_TRUE(HostGetOptions().discDir.empty());
    std::string usage = HostUsageText();
    // Looks for the bare option names only, so the wording and layout of the usage text can change
    // freely.
    for (const char *name : {"--disc", "--card", "--audio", "--video", "--input", "--frames", "--headless", "--help",
                             "--clock", "--record", "--replay", "--debug-print", "--card-blocks"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}
} // namespace
