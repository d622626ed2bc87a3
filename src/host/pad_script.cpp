/*
 * Turns the text of an input script into a list of checked commands, then plays that list back as
 * controller state. Loading reads the whole file into memory and hands it to the parser, where one
 * reader splits each line into words, turns them into a command and appends it. The playback
 * source takes the finished list, keeps a cursor into it and a running state per port, and at each
 * sample applies the commands that have come due. Playback does no range checks of its own: it
 * relies on the parser for valid ports, values that fit their fields and frames in rising order.
 */
#include "host/pad_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace
{
struct ButtonName
{
    const char *name;
    u16 bit;
};

const ButtonName kButtons[] = {
    {"left", PAD_BUTTON_LEFT}, {"right", PAD_BUTTON_RIGHT}, {"down", PAD_BUTTON_DOWN}, {"up", PAD_BUTTON_UP},
    {"z", PAD_TRIGGER_Z},      {"r", PAD_TRIGGER_R},        {"l", PAD_TRIGGER_L},      {"a", PAD_BUTTON_A},
    {"b", PAD_BUTTON_B},       {"x", PAD_BUTTON_X},         {"y", PAD_BUTTON_Y},       {"start", PAD_BUTTON_START},
};
// Release masks with the complement, so this value clears the whole button word whatever was held.
constexpr u16 kAllButtons = 0xFFFF;

// Room for frame, port, command and thirteen arguments: all twelve button names and "all" still
// fit on one release line.
constexpr int kMaxTokens = 16;

// A word of the current line. The view points into the caller's text and copies nothing, so that
// text must outlive the reader.
struct Token
{
    std::string_view text;
    size_t offset; // from the start of the file
};

// One reader for the whole file: the first failure is kept with its line and offset.
class ScriptReader
{
  public:
    ScriptReader(const unsigned char *text, size_t size, const char *name) : mText(text), mSize(size), mName(name) {}

    bool Read(HostInputScript *script);
    const std::string &Error() const { return mError; }

  private:
    bool Fail(size_t offset, const std::string &reason);
    bool Tokenise(size_t begin, size_t end);
    bool ParseLine(HostInputCommand *command);
    bool Number(const Token &token, long low, long high, const char *what, long *value);
    bool Buttons(int first, bool allowAll, u16 *buttons);
    bool Arguments(int count);

    const unsigned char *mText;
    size_t mSize;
    const char *mName;
    std::string mError;
    u32 mLine = 0;
    // The first mNumTokens entries belong to the current line; those after them may be left over
    // from earlier lines, so the count is checked before an argument is used.
    Token mTokens[kMaxTokens];
    int mNumTokens = 0;
    // Offset of the line's newline, or of the end of the text. Reports of a missing word point
    // here, as there is no word to point at.
    size_t mLineEnd = 0;
    u32 mLastFrame = 0;
};

// Returns false in every case, so that a check can report and leave in one statement.
bool ScriptReader::Fail(size_t offset, const std::string &reason)
{
    if (mError.empty())
        mError = std::string(mName) + ": line " + std::to_string(mLine) + " (byte " + std::to_string(offset) +
                 "): " + reason;
    return false;
}

bool ScriptReader::Tokenise(size_t begin, size_t end)
{
    mNumTokens = 0;
    size_t at = begin;
    while (at < end)
    {
        unsigned char c = mText[at];
        // A comment may start right after a word: "5#x" gives the word "5". The bytes after the #
        // are not looked at, so a comment may hold non-ASCII text.
        if (c == '#')
            break;
        // Skipping the carriage return lets files with CRLF line ends parse like the others.
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++at;
            continue;
        }
        if (c < 0x21 || c > 0x7E)
        {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "0x%02X", c);
            return Fail(at, std::string("unexpected byte ") + hex);
        }
        size_t start = at;
        // The word also ends at a byte outside printable ASCII; the next turn of the outer loop
        // then reports that byte at its own offset.
        while (at < end && mText[at] > 0x20 && mText[at] < 0x7F && mText[at] != '#')
            ++at;
        // Tested before the store, so a seventeenth word fails the line instead of writing past
        // mTokens.
        if (mNumTokens == kMaxTokens)
            return Fail(start, "too many words on the line");
        mTokens[mNumTokens++] = Token{{reinterpret_cast<const char *>(mText + start), at - start}, start};
    }
    return true;
}

// Takes decimal digits with an optional minus sign; a plus sign, a hex prefix or a lone "-" is
// refused. Both ends of the range are allowed, and *value is written on success only.
bool ScriptReader::Number(const Token &token, long low, long high, const char *what, long *value)
{
    std::string_view s = token.text;
    bool negative = !s.empty() && s[0] == '-';
    if (negative)
        s.remove_prefix(1);
    // Ten digits are enough for the largest frame, 2147483647. The length excludes the sign but
    // includes leading zeros.
    if (s.empty() || s.size() > 10)
        return Fail(token.offset, std::string("bad ") + what + " \"" + std::string(token.text) + "\"");
    long v = 0;
    for (char c : s)
    {
        if (c < '0' || c > '9')
            return Fail(token.offset, std::string("bad ") + what + " \"" + std::string(token.text) + "\"");
        v = v * 10 + (c - '0');
    }
    v = negative ? -v : v;
    if (v < low || v > high)
        return Fail(token.offset, std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(low) +
                                      " to " + std::to_string(high));
    *value = v;
    return true;
}

// Wants exactly count words after frame, port and command. It must pass before ParseLine reads
// mTokens[3] or later.
bool ScriptReader::Arguments(int count)
{
    if (mNumTokens == 3 + count)
        return true;
    // With too many words the report points at the first extra one: "0 1 steer 5 6" has five words
    // where four are due, so it names the offset of "6".
    size_t at = mNumTokens > 3 + count ? mTokens[3 + count].offset : mLineEnd;
    // Built in steps: GCC 12 at -O3 takes the chained concatenation for an overlapping copy.
    std::string reason = "\"";
    reason.append(mTokens[2].text).append("\" takes ").append(std::to_string(count));
    reason.append(count == 1 ? " argument" : " arguments");
    return Fail(at, reason);
}

bool ScriptReader::Buttons(int first, bool allowAll, u16 *buttons)
{
    if (mNumTokens <= first)
        return Fail(mLineEnd, "no buttons named");
    *buttons = 0;
    for (int i = first; i < mNumTokens; ++i)
    {
        std::string_view word = mTokens[i].text;
        // The loop goes on after "all", so "release all foo" still fails on "foo". For press,
        // "all" is an unknown button.
        if (allowAll && word == "all")
        {
            *buttons = kAllButtons;
            continue;
        }
        u16 bit = 0;
        // No name in the table has a zero bit, so zero after the loop means no match. Names are
        // compared exactly, in lower case.
        for (const ButtonName &b : kButtons)
            bit = word == b.name ? b.bit : bit;
        if (!bit)
            return Fail(mTokens[i].offset, "unknown button \"" + std::string(word) + "\"");
        *buttons |= bit;
    }
    return true;
}

bool ScriptReader::ParseLine(HostInputCommand *command)
{
    if (mNumTokens < 3)
        return Fail(mNumTokens ? mTokens[mNumTokens - 1].offset : mLineEnd, "expected <frame> <port> <command>");
    long frame = 0;
    long port = 0;
    if (!Number(mTokens[0], 0, kHostInputMaxFrame, "frame", &frame) ||
        !Number(mTokens[1], 0, PAD_MAX_CONTROLLERS - 1, "port", &port))
        return false;
    // An equal frame passes. Sample stops at the first command that is not yet due, so a frame
    // going back would hold up the commands behind it.
    if (static_cast<u32>(frame) < mLastFrame)
        return Fail(mTokens[0].offset,
                    "frame " + std::to_string(frame) + " goes back from frame " + std::to_string(mLastFrame));
    mLastFrame = static_cast<u32>(frame);
    *command = HostInputCommand{
        static_cast<u32>(frame), static_cast<u8>(port), HostInputOp::Plug, HostPadKind::None, 0, 0, 0, PAD_ERR_NONE};
    std::string_view op = mTokens[2].text;
    long a = 0;
    long b = 0;
    // The operation is already Plug from the values set above, so this branch fills in the kind
    // alone.
    if (op == "plug")
    {
        if (!Arguments(1))
            return false;
        std::string_view kind = mTokens[3].text;
        if (kind == "pad")
            command->kind = HostPadKind::Standard;
        else if (kind == "wireless")
            command->kind = HostPadKind::Wireless;
        else if (kind == "wheel")
            command->kind = HostPadKind::Wheel;
        else
            return Fail(mTokens[3].offset, "unknown controller \"" + std::string(kind) + "\"");
        return true;
    }
    if (op == "unplug")
    {
        command->op = HostInputOp::Unplug;
        return Arguments(0);
    }
    if (op == "press" || op == "release")
    {
        command->op = op == "press" ? HostInputOp::Press : HostInputOp::Release;
        return Buttons(3, op == "release", &command->buttons);
    }
    if (op == "stick" || op == "cstick")
    {
        command->op = op == "stick" ? HostInputOp::Stick : HostInputOp::CStick;
        if (!Arguments(2) || !Number(mTokens[3], -128, 127, "x", &a) || !Number(mTokens[4], -128, 127, "y", &b))
            return false;
    }
    else if (op == "triggers" || op == "pedals" || op == "paddles")
    {
        command->op = op == "triggers" ? HostInputOp::Triggers
                      : op == "pedals" ? HostInputOp::Pedals
                                       : HostInputOp::Paddles;
        if (!Arguments(2) || !Number(mTokens[3], 0, 255, "first value", &a) ||
            !Number(mTokens[4], 0, 255, "second value", &b))
            return false;
    }
    else if (op == "steer")
    {
        command->op = HostInputOp::Steer;
        if (!Arguments(1) || !Number(mTokens[3], -128, 127, "rotation", &a))
            return false;
    }
    else if (op == "error")
    {
        command->op = HostInputOp::Error;
        if (!Arguments(1))
            return false;
        std::string_view kind = mTokens[3].text;
        if (kind == "transfer")
            command->err = PAD_ERR_TRANSFER;
        else if (kind == "notready")
            command->err = PAD_ERR_NOT_READY;
        else
            return Fail(mTokens[3].offset, "unknown error \"" + std::string(kind) + "\"");
        return true;
    }
    else
        return Fail(mTokens[2].offset, "unknown command \"" + std::string(op) + "\"");
    // Reached by the commands with numeric arguments. Their ranges lie within -128 to 255, so s16
    // holds them; steer has one argument and leaves y at 0.
    command->x = static_cast<s16>(a);
    command->y = static_cast<s16>(b);
    return true;
}

bool ScriptReader::Read(HostInputScript *script)
{
    if (mSize > kHostInputMaxBytes)
        return Fail(0, "file of " + std::to_string(mSize) + " bytes is over the limit of " +
                           std::to_string(kHostInputMaxBytes));
    size_t begin = 0;
    // Text without a final newline still yields its last line: "a\nb" has lines ending at 1 and 3,
    // after which begin is 4 and the loop ends. Empty text is a valid script with no commands.
    while (begin < mSize)
    {
        ++mLine;
        const void *newline = std::memchr(mText + begin, '\n', mSize - begin);
        mLineEnd = newline ? static_cast<size_t>(static_cast<const unsigned char *>(newline) - mText) : mSize;
        if (!Tokenise(begin, mLineEnd))
            return false;
        if (mNumTokens > 0)
        {
            HostInputCommand command;
            if (!ParseLine(&command))
                return false;
            script->commands.push_back(command);
        }
        begin = mLineEnd + 1;
    }
    return true;
}

class ScriptSource final : public HostPadSource
{
  public:
    explicit ScriptSource(HostInputScript script) : mScript(std::move(script)) {}

    void Sample(u32 frame, HostPadPort ports[PAD_MAX_CONTROLLERS]) override;
    void Motor(int, u32) override {}

  private:
    void Apply(const HostInputCommand &command, u32 frame);

    HostInputScript mScript;
    size_t mNext = 0;
    // State built up by the commands so far. Its err stays at none; errors are kept apart in
    // mFrameError because they must not carry over to the next sample.
    HostPadPort mPorts[PAD_MAX_CONTROLLERS];
    s8 mFrameError[PAD_MAX_CONTROLLERS] = {};
};

void ScriptSource::Apply(const HostInputCommand &command, u32 frame)
{
    HostPadPort &port = mPorts[command.port];
    PADStatus &s = port.status;
    switch (command.op)
    {
        case HostInputOp::Plug:
            // Only the kind changes. Buttons or sticks set while the port was empty are kept and
            // show once it is plugged in.
            port.kind = command.kind;
            break;
        case HostInputOp::Unplug:
            // Resets the wheel state as well, so separatePedals goes back to false until the next
            // pedals command.
            port = HostPadPort{};
            break;
        case HostInputOp::Press:
            s.button = static_cast<u16>(s.button | command.buttons);
            break;
        case HostInputOp::Release:
            // Clears the named bits and keeps the rest: 0x0300 with 0x0100 released leaves 0x0200.
            s.button = static_cast<u16>(s.button & ~command.buttons);
            break;
        case HostInputOp::Stick:
            s.stickX = static_cast<s8>(command.x);
            s.stickY = static_cast<s8>(command.y);
            break;
        case HostInputOp::CStick:
            s.substickX = static_cast<s8>(command.x);
            s.substickY = static_cast<s8>(command.y);
            break;
        case HostInputOp::Triggers:
            s.triggerLeft = static_cast<u8>(command.x);
            s.triggerRight = static_cast<u8>(command.y);
            break;
        case HostInputOp::Steer:
            port.wheel.rotation = static_cast<s8>(command.x);
            break;
        case HostInputOp::Pedals:
            port.wheel.separatePedals = true;
            port.wheel.pedal[0] = static_cast<u8>(command.x);
            port.wheel.pedal[1] = static_cast<u8>(command.y);
            break;
        case HostInputOp::Paddles:
            port.wheel.paddle[0] = static_cast<u8>(command.x);
            port.wheel.paddle[1] = static_cast<u8>(command.y);
            break;
        case HostInputOp::Error:
            // A failed sample belongs to its own frame only.
            if (command.frame == frame)
                mFrameError[command.port] = command.err;
            break;
    }
}

void ScriptSource::Sample(u32 frame, HostPadPort ports[PAD_MAX_CONTROLLERS])
{
    // Cleared before the commands run, so an error lasts for one sample. With two errors for a
    // port in one frame, the later line wins.
    for (s8 &err : mFrameError)
        err = PAD_ERR_NONE;
    // Commands of earlier frames that are still waiting are applied too, so state catches up if
    // the frame number jumps; a late error command is consumed without effect.
    while (mNext < mScript.commands.size() && mScript.commands[mNext].frame <= frame)
        Apply(mScript.commands[mNext++], frame);
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        ports[port] = mPorts[port];
        ports[port].status.err = mFrameError[port];
    }
}
} // namespace

bool HostParseInputScript(const unsigned char *text, size_t size, const char *name, HostInputScript *script,
                          std::string *error)
{
    script->commands.clear();
    ScriptReader reader(text, size, name);
    if (reader.Read(script))
        return true;
    // Lines before the bad one have already been added, so they are dropped here.
    script->commands.clear();
    if (error)
        *error = reader.Error();
    return false;
}

bool HostLoadInputScript(const char *path, HostInputScript *script, std::string *error)
{
    script->commands.clear();
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
    {
        if (error)
            *error = std::string(path) + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    size_t got = 0;
    bool tooBig = false;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
    {
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Stops at the first chunk that passes the limit, so a huge file costs at most one chunk
        // of memory beyond it.
        if (bytes.size() > kHostInputMaxBytes)
        {
            tooBig = true;
            break;
        }
    }
    // fread returns 0 both at the end of the file and on an error. ferror tells them apart and has
    // to be asked before the file is closed.
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError)
    {
        if (error)
            *error = std::string(path) + ": read failed";
        return false;
    }
    if (tooBig)
    {
        if (error)
            *error = std::string(path) + ": over the limit of " + std::to_string(kHostInputMaxBytes) + " bytes";
        return false;
    }
    // The commands hold plain values and no views, so the script stays valid after bytes is freed
    // on return.
    return HostParseInputScript(bytes.data(), bytes.size(), path, script, error);
}

std::unique_ptr<HostPadSource> HostCreateScriptSource(HostInputScript script)
{
    return std::make_unique<ScriptSource>(std::move(script));
}
