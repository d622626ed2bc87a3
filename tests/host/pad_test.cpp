/*
 * Exercises the controller layer from script text to pad status: parsing, playback, clamping,
 * resets, the sampling callback, motor records and the SDL device source. ScriptedInputWriter
 * builds the text, HostParseInputScript turns it into commands, and ScriptedPads plays them, each
 * sample moving on one frame. PADRead and SIProbe then show what the game would see of that
 * sample. The installed source, the host options and the sampling callback outlast a single call,
 * so a test that sets them itself puts them back.
 */
#include "host/host_options.h"
#include "host/os_interrupt.h"
#include "host/pad.h"
#include "host/pad_script.h"
#include "host/pad_sdl.h"
#include "host/sdl_host.h"
#include "host/si.h"

#include "support/scripted_input_writer.h"
#include "support/scripted_pads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using testsupport::ScriptedInputWriter;
using testsupport::ScriptedPads;

// The length is passed explicitly, so the text need not end in a null byte. The name in.txt heads
// the error messages that the tests compare.
bool Parse(const std::string &text, HostInputScript *script, std::string *error)
{
    return HostParseInputScript(reinterpret_cast<const unsigned char *>(text.data()), text.size(), "in.txt", script,
                                error);
}

// Reads all ports and keeps one, so port has to be from 0 to PAD_MAX_CONTROLLERS - 1. It takes no
// sample: two calls in a row see the same frame.
PADStatus Read(int port)
{
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
    return status[port];
}

TEST(PadScript, ParsesEveryCommand)
{
    ScriptedInputWriter w;
    w.Comment("a session").Line("").Line("  # indented comment");
    w.Plug(0, 1, "wheel").Press(2, 1, "a b start").Release(2, 1, "all").Stick(3, 2, -128, 127);
    w.CStick(3, 2, 5, -5).Triggers(4, 3, 0, 255).Error(9, 0, "notready").Unplug(9, 0);
    // A raw line, to cover what the parser must accept besides plain spaces: a tab between words,
    // a comment after the command and a carriage return at the end.
    w.Line("10\t3 plug wireless   # trailing comment\r");
    HostInputScript script;
    std::string error;
    ASSERT_TRUE(Parse(w.Text(), &script, &error)) << error;
    // The comments and the empty line give no command: eight come from the writer's calls and one
    // from the raw line.
    ASSERT_EQ(script.commands.size(), 9u);
    const std::vector<HostInputCommand> &c = script.commands;
    EXPECT_EQ(c[0].kind, HostPadKind::Wheel);
    EXPECT_EQ(c[1].op, HostInputOp::Press);
    EXPECT_EQ(c[1].buttons, PAD_BUTTON_A | PAD_BUTTON_B | PAD_BUTTON_START);
    // For a release, "all" stands for the full 16-bit mask. A press refuses the same word, as the
    // table of bad scripts shows.
    EXPECT_EQ(c[2].buttons, 0xFFFF);
    EXPECT_EQ(c[3].x, -128);
    EXPECT_EQ(c[3].y, 127);
    EXPECT_EQ(c[4].op, HostInputOp::CStick);
    // Trigger values share the x and y fields with the sticks; the second value, 255, is in y.
    EXPECT_EQ(c[5].y, 255);
    EXPECT_EQ(c[6].err, PAD_ERR_NOT_READY);
    EXPECT_EQ(c[7].op, HostInputOp::Unplug);
    EXPECT_EQ(c[8].frame, 10u);
    EXPECT_EQ(c[8].port, 3);
    EXPECT_EQ(c[8].kind, HostPadKind::Wireless);
}

struct BadScript
{
    const char *text;
    const char *error; // the message expected, after the file name
};

class PadScriptErrors : public ::testing::TestWithParam<BadScript>
{
};

TEST_P(PadScriptErrors, NamesLineAndByte)
{
    HostInputScript script;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().text, &script, &error));
    EXPECT_EQ(error, std::string("in.txt: ") + GetParam().error);
    // Nothing is kept from a refused script, not even the good lines before the bad one.
    EXPECT_TRUE(script.commands.empty());
}

// Lines count from 1, bytes from 0 at the start of the text. In the second row the first line is
// 13 bytes long, so the port two bytes into the next line is at 15. A missing argument is reported
// at the end of the line: "0 0 stick 1" has 11 characters, hence byte 11. In the last row the
// buttons start at byte 10 and lie two apart, so byte 36 is the fourteenth. With the frame, port
// and command before it, that is the seventeenth word: sixteen are accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, PadScriptErrors,
    ::testing::Values(
        BadScript{"0 0 jump\n", "line 1 (byte 4): unknown command \"jump\""},
        BadScript{"0 0 plug pad\n0 4 unplug\n", "line 2 (byte 15): port 4 is outside 0 to 3"},
        BadScript{"5 0 unplug\n4 0 unplug\n", "line 2 (byte 11): frame 4 goes back from frame 5"},
        BadScript{"0 0 stick 200 0\n", "line 1 (byte 10): x 200 is outside -128 to 127"},
        BadScript{"0 0 triggers 1 -1\n", "line 1 (byte 15): second value -1 is outside 0 to 255"},
        BadScript{"0 0 steer 128\n", "line 1 (byte 10): rotation 128 is outside -128 to 127"},
        BadScript{"0 0 stick 1\n", "line 1 (byte 11): \"stick\" takes 2 arguments"},
        BadScript{"0 0 unplug now\n", "line 1 (byte 11): \"unplug\" takes 0 arguments"},
        BadScript{"0 0 plug pad now\n", "line 1 (byte 13): \"plug\" takes 1 argument"},
        BadScript{"0 0 press a q\n", "line 1 (byte 12): unknown button \"q\""},
        BadScript{"0 0 press all\n", "line 1 (byte 10): unknown button \"all\""},
        BadScript{"0 0 release\n", "line 1 (byte 11): no buttons named"},
        BadScript{"0 0 plug mouse\n", "line 1 (byte 9): unknown controller \"mouse\""},
        BadScript{"0 0 error lost\n", "line 1 (byte 10): unknown error \"lost\""},
        BadScript{"2147483648 0 unplug\n", "line 1 (byte 0): frame 2147483648 is outside 0 to 2147483647"},
        BadScript{"99999999999 0 unplug\n", "line 1 (byte 0): bad frame \"99999999999\""},
        BadScript{"0x1 0 unplug\n", "line 1 (byte 0): bad frame \"0x1\""},
        BadScript{"-\n", "line 1 (byte 0): expected <frame> <port> <command>"},
        BadScript{"0 12\n", "line 1 (byte 2): expected <frame> <port> <command>"},
        BadScript{"0 0 unplug\x7f\n", "line 1 (byte 10): unexpected byte 0x7F"},
        BadScript{"0 0 unplug\n0 0\x01 unplug\n", "line 2 (byte 14): unexpected byte 0x01"},
        BadScript{"0 0 press a b x y a b x y a b x y a b\n", "line 1 (byte 36): too many words on the line"}));

// A file of exactly the size limit is read; one byte more is refused before any line is. The
// text is the host's own memory: the game's pools are not made for a file of 16 MB.
TEST(PadScript, AFileOfTheLimitIsReadAndOneByteMoreIsNot)
{
    // One byte above the limit is allocated, so that the same buffer serves both the accepted and
    // the refused length.
    std::unique_ptr<unsigned char, void (*)(void *)> text(
        static_cast<unsigned char *>(std::malloc(kHostInputMaxBytes + 1)), std::free);
    ASSERT_NE(text, nullptr);
    const char line[] = "0 0 plug pad\n#";
    std::memcpy(text.get(), line, sizeof line - 1);
    // The array holds 14 characters and a terminator, so its size is 15. The dashes start at
    // offset 14, right after the #, and stop at kHostInputMaxBytes - 2, which leaves the last byte
    // within the limit for the newline. Nearly the whole file is thus one long comment.
    std::memset(text.get() + sizeof line - 1, '-', kHostInputMaxBytes - sizeof line);
    text.get()[kHostInputMaxBytes - 1] = '\n';
    text.get()[kHostInputMaxBytes] = '\n';
    HostInputScript script;
    std::string error;
    EXPECT_TRUE(HostParseInputScript(text.get(), kHostInputMaxBytes, "in.txt", &script, &error)) << error;
    EXPECT_EQ(script.commands.size(), 1u);
    EXPECT_FALSE(HostParseInputScript(text.get(), kHostInputMaxBytes + 1, "in.txt", &script, &error));
    EXPECT_EQ(error, "in.txt: line 0 (byte 0): file of " + std::to_string(kHostInputMaxBytes + 1) +
                         " bytes is over the limit of " + std::to_string(kHostInputMaxBytes));
    // script still held the command from the first parse; a refused file empties it.
    EXPECT_TRUE(script.commands.empty());
}

// The --input option names the file that stands for the controllers.
TEST(PadScript, InputOptionLoadsTheFileAndAMissingOneGivesNoSource)
{
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("pad_script_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::string text = ScriptedInputWriter().Plug(0, 2, "wireless").Stick(1, 2, 3, 4).Text();
    // Binary mode, so that the bytes on disk are exactly those of the text.
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    HostInputScript script;
    std::string error;
    EXPECT_TRUE(HostLoadInputScript(path.c_str(), &script, &error)) << error;
    EXPECT_EQ(script.commands.size(), 2u);

    // The options outlast this test, so the old ones are kept here and set again at the end.
    const HostOptions saved = HostGetOptions();
    HostOptions options = saved;
    options.inputFile = path.string();
    HostSetOptions(options);
    std::unique_ptr<HostPadSource> source = HostPadCreateDefaultSource();
    ASSERT_NE(source, nullptr);
    HostPadPort ports[PAD_MAX_CONTROLLERS];
    // Sampling frame 0 is enough: the plug on port 2 is due then, the stick only at frame 1.
    source->Sample(0, ports);
    EXPECT_EQ(ports[2].kind, HostPadKind::Wireless);
    std::filesystem::remove(path);

    EXPECT_FALSE(HostLoadInputScript(path.c_str(), &script, &error));
    EXPECT_NE(error.find(path.string() + ": cannot open"), std::string::npos) << error;
    // inputFile still names the removed file. The result is null, not a source for the real
    // devices, so a wrong path does not go unnoticed.
    EXPECT_EQ(HostPadCreateDefaultSource(), nullptr);
    HostSetOptions(saved);
}

// A plugged pad goes through three answers: no controller until it is reset, a transfer error
// until the next sample, then its data. Unplugging it starts this over. Buttons, sticks and
// triggers hold until a later command changes them, while an error lasts one frame.
TEST(PadScript, PlaysBackFrameByFrame)
{
    ScriptedInputWriter w;
    w.Plug(0, 0).Press(1, 0, "a").Stick(1, 0, 30, -30).Error(3, 0, "transfer").Triggers(3, 0, 9, 9);
    w.Release(4, 0, "a").Unplug(6, 0).Plug(7, 0, "wireless").Plug(7, 2, "wheel");
    ScriptedPads pads(w.Text());

    pads.Sample(); // frame 0: plugged, not reset yet
    EXPECT_EQ(Read(0).err, PAD_ERR_NO_CONTROLLER);
    // The probe reports the device as soon as it is plugged in; only PADRead waits for the reset.
    EXPECT_EQ(SIProbe(0), SI_GC_CONTROLLER);
    PADReset(PAD_CHAN0_BIT);
    EXPECT_EQ(HostPadGetResetCount(0), 1u);
    EXPECT_EQ(Read(0).err, PAD_ERR_TRANSFER) << "reset: no answer until its next sample";
    pads.Sample(); // frame 1
    PADStatus s = Read(0);
    EXPECT_EQ(s.err, PAD_ERR_NONE);
    EXPECT_EQ(s.button, PAD_BUTTON_A);
    EXPECT_EQ(s.stickX, 30);
    EXPECT_EQ(s.stickY, -30);
    pads.Sample(2); // frames 2, 3
    EXPECT_EQ(Read(0).err, PAD_ERR_TRANSFER);
    EXPECT_EQ(Read(0).triggerLeft, 9) << "raw: the clamp is the caller's";
    pads.Sample(); // frame 4: the error was for frame 3 only
    EXPECT_EQ(Read(0).err, PAD_ERR_NONE);
    EXPECT_EQ(Read(0).button, 0);
    // The unplug is due at frame 6, the second of these two samples.
    pads.Sample(2); // frames 5, 6
    EXPECT_EQ(Read(0).err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(SIProbe(0), SI_ERROR_NO_RESPONSE);
    PADReset(PAD_CHAN0_BIT); // of the empty port: the pad plugged in next needs one of its own
    EXPECT_EQ(Read(0).err, PAD_ERR_NO_CONTROLLER);
    pads.Sample(); // frame 7: replugged, so it needs a reset again
    EXPECT_EQ(Read(0).err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(SIProbe(0), SI_GC_WAVEBIRD);
    EXPECT_EQ(SIProbe(2), SI_GC_STEERING);
    // Port 2 holds a wheel and port 3 nothing. Resetting them together with port 0 must not make
    // either read as a pad.
    PADReset(PAD_CHAN0_BIT | PAD_CHAN2_BIT | PAD_CHAN3_BIT);
    EXPECT_EQ(Read(0).err, PAD_ERR_TRANSFER);
    EXPECT_EQ(Read(2).err, PAD_ERR_NO_CONTROLLER) << "a wheel is not a pad";
    EXPECT_EQ(Read(3).err, PAD_ERR_NO_CONTROLLER) << "an empty port stays empty";
    pads.Sample(5); // past the last line the state holds
    EXPECT_EQ(Read(0).err, PAD_ERR_NONE);
    EXPECT_EQ(Read(0).stickX, 0) << "unplugging cleared the stick";
    EXPECT_EQ(Read(2).err, PAD_ERR_NO_CONTROLLER) << "a wheel is not a pad";
    // Ports outside 0 to 3 answer like an empty one.
    EXPECT_EQ(SIProbe(-1), SI_ERROR_NO_RESPONSE);
    EXPECT_EQ(SIProbe(4), SI_ERROR_NO_RESPONSE);
}

TEST(PadLibrary, ClampAppliesDeadZonesAndReach)
{
    struct Row
    {
        int raw;
        int stick;  // main stick
        int cstick; // C-stick
    };
    // A raw 10 either way falls in the dead zone and gives 0. Past it the value is passed on
    // without subtracting the zone, so 11 stays 11, until it is cut at 72 for the main stick and
    // 59 for the C-stick: 100 becomes 72 and 59.
    const Row sticks[] = {{0, 0, 0},       {10, 0, 0},    {-10, 0, 0},   {11, 11, 11},
                          {-72, -72, -59}, {100, 72, 59}, {127, 72, 59}, {-128, -72, -59}};
    for (const Row &row : sticks)
    {
        PADStatus s[PAD_MAX_CONTROLLERS] = {};
        // Both axes get the same value. That 100 on each comes out as 72 on each shows the axes
        // are clamped one by one, not by their distance from the centre.
        s[1].stickX = s[1].stickY = static_cast<s8>(row.raw);
        s[1].substickX = s[1].substickY = static_cast<s8>(row.raw);
        PADClamp(s);
        EXPECT_EQ(s[1].stickX, row.stick) << row.raw;
        EXPECT_EQ(s[1].stickY, row.stick) << row.raw;
        EXPECT_EQ(s[1].substickX, row.cstick) << row.raw;
        EXPECT_EQ(s[1].substickY, row.cstick) << row.raw;
    }
    // The analog A and B buttons clamp as the triggers do.
    const int triggers[][2] = {{0, 0}, {20, 0}, {21, 21}, {75, 75}, {150, 150}, {255, 150}};
    // Same pattern as the sticks: 20 gives 0, 21 passes unchanged and 255 is cut at 150.
    for (const auto &row : triggers)
    {
        PADStatus s[PAD_MAX_CONTROLLERS] = {};
        s[0].triggerLeft = s[0].triggerRight = static_cast<u8>(row[0]);
        s[0].analogA = s[0].analogB = static_cast<u8>(row[0]);
        PADClamp(s);
        EXPECT_EQ(s[0].triggerLeft, row[1]) << row[0];
        EXPECT_EQ(s[0].triggerRight, row[1]) << row[0];
        EXPECT_EQ(s[0].analogA, row[1]) << row[0];
        EXPECT_EQ(s[0].analogB, row[1]) << row[0];
    }
    // A failed sample is left as it is.
    PADStatus s[PAD_MAX_CONTROLLERS] = {};
    // Without the error, 127 would come out as 72, so an unchanged value shows that the port was
    // passed over.
    s[2].stickX = 127;
    s[2].err = PAD_ERR_TRANSFER;
    PADClamp(s);
    EXPECT_EQ(s[2].stickX, 127);
}

// A reset asked for before the first sample stands for the pads plugged in at start: they read at
// once. PADRead answers the ports that read, port 0 in the top bit.
TEST(PadLibrary, AResetBeforeTheFirstSampleCountsForThePadsAlreadyIn)
{
    ScriptedPads pads;
    pads.Plug(1);
    pads.Plug(2);
    PADReset(PAD_CHAN1_BIT);
    pads.Sample();
    PADStatus status[PAD_MAX_CONTROLLERS];
    EXPECT_EQ(PADRead(status), PAD_CHAN1_BIT);
    EXPECT_EQ(status[1].err, PAD_ERR_NONE);
    EXPECT_EQ(status[2].err, PAD_ERR_NO_CONTROLLER) << "not reset: it came in unseen";
    // This reset comes after a sample, so unlike the one for port 1 it goes through the transfer
    // error and needs another sample before the pad reads.
    PADReset(PAD_CHAN2_BIT);
    EXPECT_EQ(PADRead(status), PAD_CHAN1_BIT) << "a pad being reset does not read yet";
    EXPECT_EQ(status[2].err, PAD_ERR_TRANSFER);
    pads.Sample();
    EXPECT_EQ(PADRead(status), PAD_CHAN1_BIT | PAD_CHAN2_BIT);
    // A pad plugged in later needs one sample to be seen, then the reset, then a second sample to
    // read.
    pads.Plug(0);
    pads.Sample();
    PADReset(PAD_CHAN0_BIT);
    pads.Sample();
    EXPECT_EQ(PADRead(status), PAD_CHAN0_BIT | PAD_CHAN1_BIT | PAD_CHAN2_BIT);
}

TEST(PadLibrary, SamplingCallbackRunsAfterEachSampleWithInterruptsOff)
{
    ScriptedPads pads;
    // The callback is a plain function pointer, which only a lambda without captures converts to,
    // so the counters are static. They are zeroed below because they keep their values if the test
    // runs again.
    static int calls;
    static int callsHolding;
    calls = callsHolding = 0;
    PADSamplingCallback previous = PADSetSamplingCallback(
        []
        {
            ++calls;
            BOOL level = OSDisableInterrupts(); // 0: they were off already
            // Adds 1 for each call that found interrupts off, so the total equals calls only if
            // that held for all three.
            callsHolding += level == 0;
            OSRestoreInterrupts(level);
        });
    pads.Sample(3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(callsHolding, 3);
    // Puts the former callback back. The call returns the one it replaces, here the lambda, hence
    // not null.
    EXPECT_NE(PADSetSamplingCallback(previous), nullptr);
}

TEST(PadLibrary, MotorCommandsAreRecordedAndPassedOn)
{
    ScriptedPads pads;
    PADControlMotor(1, PAD_MOTOR_RUMBLE);
    PADControlMotor(1, PAD_MOTOR_STOP);
    // One command for each port, indexed by port: port 1 rumbles again, which makes its second
    // rumble and its last command.
    const u32 all[PAD_MAX_CONTROLLERS] = {PAD_MOTOR_STOP_HARD, PAD_MOTOR_RUMBLE, PAD_MOTOR_STOP, PAD_MOTOR_STOP};
    PADControlAllMotors(all);
    PADControlMotor(4, PAD_MOTOR_RUMBLE); // no such port
    PADControlMotor(-1, PAD_MOTOR_RUMBLE);
    HostPadMotorRecord one = HostPadGetMotorRecord(1);
    EXPECT_EQ(one.rumbleCount, 2u);
    EXPECT_EQ(one.stopCount, 1u);
    EXPECT_EQ(one.lastCommand, PAD_MOTOR_RUMBLE);
    EXPECT_EQ(HostPadGetMotorRecord(0).hardStopCount, 1u);
    // Two single commands and four from PADControlAllMotors make 6; the calls for ports 4 and -1
    // add none.
    EXPECT_EQ(pads.MotorCommands().size(), 6u);
    HostPadClearRecords();
    EXPECT_EQ(HostPadGetMotorRecord(1).rumbleCount, 0u);
}

// The devices path on a machine with no controllers and no display: SDL2 starts (or reports why it
// cannot), and every port reads empty; rumble to an empty port is only recorded.
TEST(PadDevices, NoDeviceGivesEmptyPorts)
{
    std::unique_ptr<HostPadSource> source = HostCreateDeviceSource();
    ASSERT_NE(source, nullptr);
    // Compares the two answers with each other and not with true, so the test holds whether or not
    // SDL can start on this machine.
    EXPECT_EQ(HostSDLRunning(HostSDLSubsystem::GameController), HostSDLStart(HostSDLSubsystem::GameController));
    for (u32 frame = 0; frame < 3; ++frame)
    {
        HostPadPort ports[PAD_MAX_CONTROLLERS];
        source->Sample(frame, ports);
        for (const HostPadPort &port : ports)
            EXPECT_EQ(port.kind, HostPadKind::None);
    }
    // The source is called directly here, so these two commands go past the library and its motor
    // records.
    source->Motor(0, PAD_MOTOR_RUMBLE);
    source->Motor(0, PAD_MOTOR_STOP_HARD);

    // Installed in the library: nothing plugged in, the motor record still kept.
    HostPadSetAutoSampling(false);
    // Ownership moves to the library, so source is empty from here on. Automatic sampling was
    // turned off first, leaving HostPadSampleNow to take the sample that is read.
    HostPadSetSource(std::move(source));
    HostPadSampleNow();
    EXPECT_EQ(Read(0).err, PAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(SIProbe(0), SI_ERROR_NO_RESPONSE);
    PADControlMotor(0, PAD_MOTOR_RUMBLE);
    EXPECT_EQ(HostPadGetMotorRecord(0).rumbleCount, 1u);
    // Removes the device source, then clears the record and turns automatic sampling on again, so
    // that later tests do not start from this one's state.
    HostPadSetSource(nullptr);
    HostPadClearRecords();
    HostPadSetAutoSampling(true);
}
} // namespace
