#pragma once
// Scripted controller input: a plain text file that stands for the controllers in tests and
// headless runs (--input FILE). It is outside input: every line is checked, and the first bad one
// fails the whole file with its line and byte offset.
//
//   # a comment runs to the end of the line; blank lines are skipped
//   <frame> <port> <command> [arguments]
//
// frame is the pad sample number, counted from 0 when the script is installed; frames never go
// down from one line to the next, and lines of one frame apply in order. port is 0 to 3. A command
// sets the port's state from that frame on, until a later line changes it:
//
//   plug pad|wireless|wheel   a controller is plugged in (every port starts empty)
//   unplug                    the port is empty again; held buttons, sticks and triggers clear
//   press BUTTON...           BUTTON: left right down up z r l a b x y start
//   release BUTTON...|all
//   stick X Y                 main stick, raw -128 to 127, y positive upwards
//   cstick X Y                C-stick, likewise
//   triggers L R              analog triggers, raw 0 to 255
//   steer X                   a wheel's rotation, -128 (full left) to 127 (full right)
//   pedals A B                a wheel's separate accelerator and brake pedals, 0 to 255
//   paddles L R               a wheel's two analog paddles, 0 to 255
//   error transfer|notready   the port's sample of this one frame fails with that error
//
// Raw values go through the pad library's clamp (pad.h) like a real pad's; a wheel's buttons are
// pressed and released by the same names.
#include "host/pad.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

enum class HostInputOp : u8
{
    Plug,
    Unplug,
    Press,
    Release,
    Stick,
    CStick,
    Triggers,
    Error,
    Steer,
    Pedals,
    Paddles,
};

struct HostInputCommand
{
    u32 frame;
    u8 port;
    HostInputOp op;
    HostPadKind kind; // Plug
    u16 buttons;      // Press, Release: PAD_BUTTON_ bits
    s16 x;            // Stick, CStick: x; Triggers, Pedals, Paddles: the first; Steer: the rotation
    s16 y;            // Stick, CStick: y; Triggers, Pedals, Paddles: the second
    s8 err;           // Error: PAD_ERR_TRANSFER or PAD_ERR_NOT_READY
};

struct HostInputScript
{
    std::vector<HostInputCommand> commands; // in frame order
};

constexpr u32 kHostInputMaxFrame = 0x7FFFFFFFu;
// Larger files are refused: a script is typed or written by a test, not recorded.
constexpr size_t kHostInputMaxBytes = 16u << 20;

// Parses size bytes of text; on failure returns false with "<name>: line L (byte B): reason" in
// *error and leaves *script empty.
bool HostParseInputScript(const unsigned char *text, size_t size, const char *name, HostInputScript *script,
                          std::string *error);
// Reads and parses the file at path.
bool HostLoadInputScript(const char *path, HostInputScript *script, std::string *error);

// A pad source that plays the script back, one frame per sample; after the last line the ports
// keep their final state.
std::unique_ptr<HostPadSource> HostCreateScriptSource(HostInputScript script);
