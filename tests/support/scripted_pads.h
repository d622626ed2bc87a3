#pragma once
// Drives the pad library from a test. Installs a pad source: either a scripted input file (text as
// ScriptedInputWriter builds it) or live ports that the test sets between samples. Automatic
// sampling is off while it lives, so only Sample() takes samples and every run repeats exactly;
// the motor and reset records start clear. On destruction the ports are empty again (no source)
// and automatic sampling is back on.
#include "host/lg_wheels.h"
#include "host/pad.h"
#include "host/pad_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
class ScriptedPads
{
  public:
    // Live ports, all empty.
    ScriptedPads()
    {
        auto source = std::make_unique<LiveSource>();
        mLive = source.get();
        Install(std::move(source));
    }
    // The scripted input file in text; a file that fails to parse fails the test.
    explicit ScriptedPads(const std::string &text)
    {
        HostInputScript script;
        std::string error;
        bool parsed = HostParseInputScript(reinterpret_cast<const unsigned char *>(text.data()), text.size(),
                                           "test script", &script, &error);
        EXPECT_TRUE(parsed) << error;
        Install(HostCreateScriptSource(std::move(script)));
    }
    ~ScriptedPads()
    {
        HostPadSetSource(nullptr);
        HostPadClearRecords();
        HostPadSetAutoSampling(true);
    }
    ScriptedPads(const ScriptedPads &) = delete;
    ScriptedPads &operator=(const ScriptedPads &) = delete;

    // A live port's state for the next samples (live ports only).
    HostPadPort &Port(int port) { return mLive->ports[port]; }
    // Plugs a standard pad into a live port with everything released.
    void Plug(int port, HostPadKind kind = HostPadKind::Standard)
    {
        Port(port) = HostPadPort{};
        Port(port).kind = kind;
    }
    void Unplug(int port) { Port(port) = HostPadPort{}; }

    // Takes count samples; the sampling callback runs after each.
    void Sample(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            HostPadSampleNow();
    }
    // Motor commands that reached the source, in order, as {port, command} (live ports only).
    const std::vector<std::pair<int, u32>> &MotorCommands() const { return mLive->motor; }
    // Wheel forces that reached the source, in order, as {port, forces} (live ports only).
    const std::vector<std::pair<int, LGWheelForces>> &WheelForces() const { return mLive->forces; }

  private:
    struct LiveSource final : HostPadSource
    {
        HostPadPort ports[PAD_MAX_CONTROLLERS];
        std::vector<std::pair<int, u32>> motor;
        std::vector<std::pair<int, LGWheelForces>> forces;
        void Sample(u32, HostPadPort out[PAD_MAX_CONTROLLERS]) override
        {
            for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
                out[port] = ports[port];
        }
        void Motor(int port, u32 command) override { motor.emplace_back(port, command); }
        void WheelForces(int port, const LGWheelForces &f) override { forces.emplace_back(port, f); }
    };

    void Install(std::unique_ptr<HostPadSource> source)
    {
        HostPadSetAutoSampling(false);
        HostPadSetSource(std::move(source));
        HostPadClearRecords();
    }

    LiveSource *mLive = nullptr;
};
} // namespace testsupport
