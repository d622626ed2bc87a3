#pragma once
// Builds scripted controller input files (host/pad_script.h) for tests and fuzz seeds: one call a
// line, written as the format reads it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport
{
class ScriptedInputWriter
{
  public:
    ScriptedInputWriter &Comment(std::string_view text) { return Line("# " + std::string(text)); }
    ScriptedInputWriter &Plug(uint32_t frame, int port, std::string_view kind = "pad")
    {
        return Command(frame, port, "plug " + std::string(kind));
    }
    ScriptedInputWriter &Unplug(uint32_t frame, int port) { return Command(frame, port, "unplug"); }
    // buttons: names separated by spaces ("a start"); Release also takes "all".
    ScriptedInputWriter &Press(uint32_t frame, int port, std::string_view buttons)
    {
        return Command(frame, port, "press " + std::string(buttons));
    }
    ScriptedInputWriter &Release(uint32_t frame, int port, std::string_view buttons)
    {
        return Command(frame, port, "release " + std::string(buttons));
    }
    ScriptedInputWriter &Stick(uint32_t frame, int port, int x, int y) { return Pair(frame, port, "stick", x, y); }
    ScriptedInputWriter &CStick(uint32_t frame, int port, int x, int y) { return Pair(frame, port, "cstick", x, y); }
    ScriptedInputWriter &Triggers(uint32_t frame, int port, int left, int right)
    {
        return Pair(frame, port, "triggers", left, right);
    }
    ScriptedInputWriter &Steer(uint32_t frame, int port, int rotation)
    {
        return Command(frame, port, "steer " + std::to_string(rotation));
    }
    ScriptedInputWriter &Pedals(uint32_t frame, int port, int accelerator, int brake)
    {
        return Pair(frame, port, "pedals", accelerator, brake);
    }
    ScriptedInputWriter &Paddles(uint32_t frame, int port, int left, int right)
    {
        return Pair(frame, port, "paddles", left, right);
    }
    // kind: "transfer" or "notready".
    ScriptedInputWriter &Error(uint32_t frame, int port, std::string_view kind)
    {
        return Command(frame, port, "error " + std::string(kind));
    }
    // Any text, for malformed files.
    ScriptedInputWriter &Line(const std::string &line)
    {
        mText += line;
        mText += '\n';
        return *this;
    }

    const std::string &Text() const { return mText; }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(mText.begin(), mText.end()); }

  private:
    ScriptedInputWriter &Command(uint32_t frame, int port, const std::string &command)
    {
        return Line(std::to_string(frame) + " " + std::to_string(port) + " " + command);
    }
    ScriptedInputWriter &Pair(uint32_t frame, int port, const char *command, int a, int b)
    {
        return Command(frame, port, std::string(command) + " " + std::to_string(a) + " " + std::to_string(b));
    }

    std::string mText;
};
} // namespace testsupport
