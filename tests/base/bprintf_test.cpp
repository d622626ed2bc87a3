/*
 * Pins the text and return values of the print family by comparing them with exact strings. Most
 * formatting tests send their arguments through Fmt into a fixed buffer and collect got and
 * expected pairs for CheckTable, while the truncation tests call bSNPrintf directly to see its
 * return value and the bytes near the end of the buffer. The separators, the print hook and the
 * print switch are process-wide state, so the tests that change them reset them through
 * LocaleGuard or the bReleasePrintfTest fixture. The remaining tests cover bBreak, pointer checks,
 * the bTabor calls and tick differences.
 */
#include "base/bprintf.h"

#include "base/blist.h"

#include "host/os_time.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Text past 2047 characters is cut by the buffer, so expected strings must stay shorter. The
// arguments travel through the ellipsis, where a float arrives as a double and a short as an int,
// so their types must suit what fmt reads.
std::string Fmt(const char *fmt, ...)
{
    char buf[2048];
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    return buf;
}

// Sets point, comma and groups of three on entry as well as on exit, so a test starts from known
// separators and leaves them behind even when an ASSERT returns early.
struct LocaleGuard
{
    LocaleGuard() { bPrintfSetLocaleInfo('.', ',', 3); }
    ~LocaleGuard() { bPrintfSetLocaleInfo('.', ',', 3); }
};

struct Case
{
    std::string got;
    const char *expected;
};

// The rows are already formatted when this runs, so a conversion sees the locale that was set
// before the table was built. EXPECT_EQ lets the later rows run after a failure, and the row
// number tells which one differed.
void CheckTable(const std::vector<Case> &cases)
{
    for (size_t i = 0; i < cases.size(); i++)
    {
        EXPECT_EQ(cases[i].got, cases[i].expected) << "row " << i;
    }
}

} // namespace

TEST(bPrintfEngine, IntegerConversions)
{
    // Zero fill counts the sign, so %05d of -42 gives three digits after the minus, but an
    // explicit precision turns the fill back to spaces. Precision 0 prints nothing for the value
    // 0. %hd keeps the low 16 bits: 0x18000 becomes 0x8000, which is -32768. A negative * width
    // means left alignment.
    CheckTable({
        {Fmt("%d", 123), "123"},
        {Fmt("%i", -45), "-45"},
        {Fmt("%+d %+d", 5, -5), "+5 -5"},
        {Fmt("% d", 5), " 5"},
        {Fmt("%5d|%-5d|", 42, 42), "   42|42   |"},
        {Fmt("%05d", -42), "-0042"},
        {Fmt("%.3d", 7), "007"},
        {Fmt("%05.3d", 7), "  007"},
        {Fmt("[%.0d]", 0), "[]"},
        {Fmt("%u", -1), "4294967295"},
        {Fmt("%ld", -7), "-7"},
        {Fmt("%hd", 0x18000), "-32768"},
        {Fmt("%hu", -1), "65535"},
        {Fmt("%I64d", -1234567890123LL), "-1234567890123"},
        {Fmt("%I64x", 0x123456789ABCDEFLL), "123456789abcdef"},
        {Fmt("%Iu", 7), "7"},
        {Fmt("%o %#o %#o", 8, 8, 0), "10 010 0"},
        {Fmt("%x %X %#x %#X %#x", 255, 255, 255, 255, 0), "ff FF 0xff 0XFF 0"},
        {Fmt("%b %08b", 5, 5), "101 00000101"},
        {Fmt("%p", reinterpret_cast<void *>(0xABCD)), "0000ABCD"},
        {Fmt("%*d|%*d|", 5, 42, -5, 42), "   42|42   |"},
    });
}

TEST(bPrintfEngine, HexWidthCutsNegativeValues)
{
    // For a negative value the width also limits the digits, at four bits each: width 2 keeps the
    // low 8 bits of -1 and prints ff. A positive value is not cut, so 0x12345678 keeps its eight
    // digits at width 4.
    CheckTable({
        {Fmt("%02x", -1), "ff"},
        {Fmt("%x", -1), "ffffffff"},
        {Fmt("%04x", static_cast<int>(0xFFFF1234u)), "1234"},
        {Fmt("%04x", 0x12345678), "12345678"},
        {Fmt("%02hx", -2), "fe"},
        {Fmt("%02X", -16), "F0"},
        // The cut never shows more bits than the argument has.
        {Fmt("%10x", -1), "  ffffffff"},
    });
}

TEST(bPrintfEngine, PointersPrintAsThirtyTwoBitValues)
{
    // The cut depends on bit 31 of the 32-bit value: 0xFFFF1234 counts as negative and shrinks to
    // four digits, while 0x7FFF1234 is positive and stays whole.
    CheckTable({
        {Fmt("%p", reinterpret_cast<void *>(0x80001234u)), "80001234"},
        // A game pointer's width cut works on its 32 bits, as for %x of the same value.
        {Fmt("%4.1p", reinterpret_cast<void *>(0xFFFF1234u)), "1234"},
        {Fmt("%4.1p", reinterpret_cast<void *>(0x7FFF1234u)), "7FFF1234"},
        // A host pointer above 4 GB prints in full.
        {Fmt("%p", reinterpret_cast<void *>(uintptr_t(0x12345678ABull))), "12345678AB"},
    });
}

TEST(bPrintfEngine, HugeWidthsAndPrecisionsAreBounded)
{
    char buf[16];
    // The value is right-aligned, so the padding alone fills the 15 usable characters and the
    // digits never reach the buffer.
    EXPECT_EQ(bSNPrintf(buf, sizeof(buf), "%600000000x", 0x12), 15);
    EXPECT_EQ(std::string(buf), std::string(15, ' '));
    // INT_MIN has no positive counterpart in an int, so turning it into a left-aligned width must
    // not rely on plain negation. The digits come first here and spaces fill the rest.
    EXPECT_EQ(bSNPrintf(buf, sizeof(buf), "%*X", INT_MIN, 0xAB), 15);
    EXPECT_EQ(std::string(buf), "AB" + std::string(13, ' '));
    EXPECT_EQ(bSNPrintf(buf, sizeof(buf), "%.2000000000d", 7), 15);
    EXPECT_EQ(std::string(buf), std::string(15, '0'));
    EXPECT_EQ(Fmt("%.*s|", INT_MAX, "abc"), "abc|");
}

TEST(bPrintfEngine, CharactersStringsAndLiterals)
{
    // The null needs the type const char *, because a bare nullptr passed through an ellipsis
    // arrives as a void *.
    const char *none = nullptr;
    // An unknown conversion such as %q prints its own letter. The rows without arguments also
    // require that the engine reads none for %q and %%, and %5% ignores its width.
    CheckTable({
        {Fmt("%c%3c", 'A', 'B'), "A  B"},
        {Fmt("%s|%.2s|%-5s|%5s", "abc", "abc", "ab", "ab"), "abc|ab|ab   |   ab"},
        {Fmt("%s", none), "(null)"},
        {Fmt("%q"), "q"},
        {Fmt("100%%"), "100%"},
        {Fmt("%5%"), "%"},
    });
}

TEST(bPrintfEngine, FloatingPoint)
{
    // The default precision is 3, not the 6 of the C library, and exact ties round away from zero:
    // 2.25 gives 2.3 and 2.5 gives 3. The exponent has three digits and is chosen before rounding,
    // so 9.9996 with %.3e becomes 10.000e+000. A negative precision from * means the default.
    // Positive infinity carries a trailing space, which makes it as long as the negative form.
    CheckTable({
        {Fmt("%5.1f", 2.25), "  2.3"},
        {Fmt("%f", 1.0), "1.000"},
        {Fmt("%e", 12345.0), "1.235e+004"},
        {Fmt("%g", 12345.0), "1.235e+004"},
        {Fmt("%E %G", 12345.0, 12345.0), "1.235E+004 1.235E+004"},
        {Fmt("%.3f", 9.9996), "10.000"},
        {Fmt("%.3e", 9.9996), "10.000e+000"},
        {Fmt("%.2f", 99.996), "100.00"},
        {Fmt("%f", -2.5), "-2.500"},
        {Fmt("%.0f %#.0f", 2.5, 2.0), "3 2."},
        {Fmt("%f %e", 0.0, 0.0), "0.000 0.000e+000"},
        {Fmt("%f", 0.25), "0.250"},
        {Fmt("%e", 0.00125), "1.250e-003"},
        {Fmt("%08.2f", -3.14159), "-0003.14"},
        {Fmt("%+.1f", 1.0), "+1.0"},
        {Fmt("%-7.1f|", 1.0), "1.0    |"},
        {Fmt("%f", 1e20), "100000000000000000000.000"},
        {Fmt("%.*f", -1, 1.5), "1.500"},
        {Fmt("%f", std::numeric_limits<double>::infinity()), "1.#INF "},
        {Fmt("%f", -std::numeric_limits<double>::infinity()), "-1.#INF"},
        {Fmt("%e", std::nan("")), "1.#QNAN"},
    });
    // The largest double finishes and prints all its integer digits.
    EXPECT_EQ(Fmt("%.0f", std::numeric_limits<double>::max()).size(), 309u);
}

TEST(bPrintfEngine, LocaleGrouping)
{
    LocaleGuard restore;
    // Grouping applies to the digits after rounding and leaves the sign out: 999999.996 first
    // becomes 1000000.00 and then gets two commas, and -1234 needs one.
    CheckTable({
        {Fmt("%$d", 1234567), "1,234,567"},
        {Fmt("%$d", -1234), "-1,234"},
        {Fmt("%$d", 123), "123"},
        {Fmt("%$.2f", 1234567.25), "1,234,567.25"},
        {Fmt("%$.2f", 999999.996), "1,000,000.00"},
        {Fmt("%$.1f", 99.96), "100.0"},
    });
    // The first argument is the decimal separator and the second the group separator. They apply
    // under the $ flag only, so plain %.2f still prints a point.
    bPrintfSetLocaleInfo(',', '.', 3);
    CheckTable({
        {Fmt("%$.2f", 1234567.25), "1.234.567,25"},
        {Fmt("%.2f", 1.5), "1.50"},
        {Fmt("%$u", 1000u), "1.000"},
    });
    // A group size of 0 switches grouping off even with the $ flag.
    bPrintfSetLocaleInfo('.', ',', 0);
    EXPECT_EQ(Fmt("%$d", 1234567), "1234567");
}

TEST(bPrintfEngine, FixedPointAndVectors)
{
    const float v3[3] = {1.0f, 2.0f, 3.0f};
    const float v2[2] = {1.25f, -2.0f};
    const float v4[4] = {0.5f, 0.0f, -0.5f, 10.0f};
    // %z reads a 16.16 fixed-point integer and prints two decimals by default: 98304 / 65536 is
    // 1.50, and 0x1FFFF, just under 2, rounds to 2.00. %v2 to %v4 take a pointer to that many
    // floats and apply width and precision to each element, with 8 and 2 as defaults. A missing or
    // unsupported element count prints nothing and reads no argument, though a digit after the v
    // is still consumed.
    CheckTable({
        {Fmt("%z", 98304), "1.50"},
        {Fmt("%z", -98304), "-1.50"},
        {Fmt("%.0z", 65536), "1"},
        {Fmt("%z", 0x1FFFF), "2.00"},
        {Fmt("%.3z", 0x4000), "0.250"},
        {Fmt("%.1z", 0x14000), "1.3"}, // the next digit, 5, rounds up
        {Fmt("%+z", 65536), "+1.00"},
        {Fmt("%z", 0x7FFFFFFF), "32768.00"},
        {Fmt("%v3", v3), "[    1.00,    2.00,    3.00]"},
        {Fmt("%5.1v2", v2), "[  1.3, -2.0]"},
        {Fmt("%.1v4", v4), "[0.5,0.0,-0.5,10.0]"},
        {Fmt("%v5x"), "x"},
        {Fmt("a%v"), "a"},
    });
}

TEST(bPrintfEngine, CountStoresProducedSoFar)
{
    int n = -1;
    EXPECT_EQ(Fmt("ab%ncd", &n), "abcd");
    EXPECT_EQ(n, 2);
    // Characters dropped by a full string are not counted.
    char buf[4];
    // Three characters fit beside the terminator, and both the return value and %n report 3. The
    // standard snprintf would return the untruncated length instead.
    EXPECT_EQ(bSNPrintf(buf, sizeof(buf), "abcde%n", &n), 3);
    EXPECT_EQ(n, 3);
}

TEST(bSNPrintf, TruncatesToSizeMinusOne)
{
    char buf[8];
    memset(buf, 'x', sizeof(buf));
    // The size passed is smaller than the array, so buf[4] shows whether anything was written past
    // the limit.
    EXPECT_EQ(bSNPrintf(buf, 4, "%s", "abcde"), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'x');

    // With a size of zero or less not even a terminator may be written, so the x must survive.
    memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(bSNPrintf(buf, 0, "abc"), 0);
    EXPECT_EQ(bSNPrintf(buf, -3, "abc"), 0);
    EXPECT_EQ(buf[0], 'x');

    EXPECT_EQ(bSNPrintf(buf, 1, "abc"), 0);
    EXPECT_STREQ(buf, "");
}

TEST(bSPrintf, ReturnsLengthAndCountsItsCalls)
{
    char buf[32];
    // The counter runs on across the whole process, so the test compares it with its value before
    // the call and not with a fixed number.
    int calls = bVSPrintfCount;
    EXPECT_EQ(bSPrintf(buf, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buf, "12-ab");
    EXPECT_EQ(bVSPrintfCount, calls + 1);
    EXPECT_GE(bVSPrintfTime, 0.0f);
}

namespace
{

// Channel and text of each hook call, in order. The text is copied so that it can be compared
// after the print has returned.
std::vector<std::pair<int, std::string>> g_hooked;
// The hook's answer: true means it has taken the text, false lets the text go on to the report
// channel.
bool g_hookTakes = true;

// Records first and prints second. If the nested print came back here, it would print again and
// recurse without end.
bool RecordingHook(int channel, const char *text)
{
    g_hooked.emplace_back(channel, text);
    // A print from inside the hook must not re-enter it.
    bReleasePrintf("nested");
    return g_hookTakes;
}

class bReleasePrintfTest : public testing::Test
{
  protected:
    // EnableReleasePrintf is left alone, so OffByDefault can see its value at rest, and tests that
    // need output must switch it on themselves.
    void SetUp() override
    {
        g_hooked.clear();
        g_hookTakes = true;
        bSetUserPutStringFunction(RecordingHook);
    }
    void TearDown() override
    {
        EnableReleasePrintf = 0;
        bSetUserPutStringFunction(nullptr);
    }
};

} // namespace

TEST_F(bReleasePrintfTest, OffByDefault)
{
    EXPECT_EQ(EnableReleasePrintf, 0);
    EXPECT_EQ(bReleasePrintf("hello %d", 1), 0);
    EXPECT_TRUE(g_hooked.empty());
}

TEST_F(bReleasePrintfTest, HookGetsEachLineBufferAndIsNotReentered)
{
    EnableReleasePrintf = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(bReleasePrintf("hello %d\n", 5), 8);
    std::string longText(200, 'a');
    EXPECT_EQ(bReleasePrintf("%s", longText.c_str()), 200);
    std::string err = testing::internal::GetCapturedStderr();

    // One call for the short line and two for the 200 characters, split 127 + 73. This is an
    // ASSERT because the lines below index the vector.
    ASSERT_EQ(g_hooked.size(), 3u);
    EXPECT_EQ(g_hooked[0], std::make_pair(0, std::string("hello 5\n")));
    // The 128-byte buffer sends 127 characters at a time.
    EXPECT_EQ(g_hooked[1].second, std::string(127, 'a'));
    EXPECT_EQ(g_hooked[2].second, std::string(73, 'a'));
    // Each nested print went straight to the report channel.
    EXPECT_EQ(err, "nestednestednested");
}

TEST_F(bReleasePrintfTest, UntakenTextGoesToReport)
{
    EnableReleasePrintf = 1;
    g_hookTakes = false;
    testing::internal::CaptureStderr();
    bReleasePrintf("x=%z", 65536);
    std::string err = testing::internal::GetCapturedStderr();
    // The nested text comes first because the hook runs before the refused text is passed on.
    EXPECT_EQ(err, "nestedx=1.00");
}

TEST(bBreakDeathTest, PanicsWithEmptyFileAndMessage)
{
    EXPECT_DEATH(bBreak(), "OSPanic: :0: \n");
}

TEST(bIsValidPointer, ChecksAlignment)
{
    // The array starts on a 16-byte boundary, so the offsets alone decide the outcome: +4 is a
    // multiple of 4 but not of 8. Null passes.
    alignas(16) unsigned char block[32];
    EXPECT_TRUE(bIsValidPointer(nullptr, 16));
    EXPECT_TRUE(bIsValidPointer(block, 16));
    EXPECT_TRUE(bIsValidPointer(block + 4, 4));
    EXPECT_FALSE(bIsValidPointer(block + 4, 8));
    EXPECT_FALSE(bIsValidPointer(block + 1, 2));
}

TEST(bTabor, LinkIsAbsent)
{
    // The preset value shows that a failed call leaves the reply buffer untouched.
    int reply = 1234;
    EXPECT_EQ(bTaborCallSync("DRAVEL", 22, "x", 2, &reply, sizeof(reply)), -5);
    EXPECT_EQ(reply, 1234);
    EXPECT_FALSE(bTaborDoesServerExist("tweaker"));
    EXPECT_TRUE(bTaborServerList.IsEmpty());
}

TEST(bGetTickerDifference, MillisecondsAcrossShortAndLongGaps)
{
    const unsigned perMs = OS_TIMER_CLOCK / 1000;
    EXPECT_EQ(bGetTickerDifference(1000u, 1000u), 0.0f);
    EXPECT_FLOAT_EQ(bGetTickerDifference(0u, 16 * perMs + perMs / 2), 16.5f);
    // Gaps past 2^29 ticks: a 40-s stall must read 40,000 ms.
    EXPECT_FLOAT_EQ(bGetTickerDifference(5000u, 5000u + 40u * OS_TIMER_CLOCK), 40000.0f);
    // The counter wraps at 2^32.
    EXPECT_FLOAT_EQ(bGetTickerDifference(0xFFFFFFFFu - perMs + 1, perMs), 2.0f);
    // The fixed-point form holds milliseconds times 65536. A 40-second gap would need 40000 *
    // 65536 = 2,621,440,000, which is more than an int can hold, so the result stops at INT_MAX.
    EXPECT_EQ(bGetFixTickerDifference(0u, 2 * perMs), 2 * 65536);
    EXPECT_EQ(bGetFixTickerDifference(0u, 40u * OS_TIMER_CLOCK), INT_MAX);
}

TEST(bGetTickerDifference, MeasuresFromNow)
{
    // With the test clock on, the gap is the amount advanced and not the time the machine took. It
    // is switched off again because the clock is shared with other tests.
    HostTestClockEnable(true);
    unsigned start = bGetTicker();
    HostTestClockAdvance(OSMillisecondsToTicks(250));
    EXPECT_FLOAT_EQ(bGetTickerDifference(start), 250.0f);
    HostTestClockEnable(false);
}
