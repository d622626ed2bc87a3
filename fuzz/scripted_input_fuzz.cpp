// Scripted controller input files as --input hands them to the pad library: the whole file in a
// buffer of exactly its size. A file that parses is played back at the frames its lines name, and
// every port it reports must be a known kind with a sound sample.
#include "fuzz_check.h"
#include "host/pad_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Frames played per input, so that one input stays quick.
constexpr size_t kMaxFramesPlayed = 4096;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "scripted_input", what);
}

void CheckPorts(const HostPadPort ports[PAD_MAX_CONTROLLERS])
{
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        Check(ports[port].kind <= HostPadKind::Wheel, "unknown controller kind");
        s8 err = ports[port].status.err;
        Check(err == PAD_ERR_NONE || err == PAD_ERR_TRANSFER || err == PAD_ERR_NOT_READY, "unexpected sample error");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto *text = static_cast<unsigned char *>(malloc(size ? size : 1));
    memcpy(text, data, size);
    HostInputScript script;
    std::string error;
    bool parsed = HostParseInputScript(text, size, "fuzz", &script, &error);
    free(text);
    if (!parsed)
    {
        Check(!error.empty() && error.rfind("fuzz: line ", 0) == 0, "a failure without its place");
        Check(script.commands.empty(), "a failed file left commands");
        return 0;
    }
    u32 last = 0;
    for (const HostInputCommand &c : script.commands)
    {
        Check(c.frame >= last && c.frame <= kHostInputMaxFrame, "frames out of order");
        Check(c.port < PAD_MAX_CONTROLLERS, "port out of range");
        last = c.frame;
    }
    std::unique_ptr<HostPadSource> source = HostCreateScriptSource(script);
    HostPadPort ports[PAD_MAX_CONTROLLERS];
    size_t played = 0;
    for (size_t i = 0; i < script.commands.size() && played < kMaxFramesPlayed; ++i, ++played)
    {
        // Each named frame, and the one after it (when a one-frame error has passed).
        u32 frame = script.commands[i].frame;
        source->Sample(frame, ports);
        CheckPorts(ports);
        if (frame < kHostInputMaxFrame && (i + 1 == script.commands.size() || script.commands[i + 1].frame > frame))
        {
            source->Sample(frame + 1, ports);
            CheckPorts(ports);
        }
    }
    return 0;
}
