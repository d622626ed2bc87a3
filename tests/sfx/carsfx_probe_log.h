#pragma once
// Reading the sound probe's log of PLEXO instances: what an object last sent to its class.
#include "support/sound_probe.h"

#include <sstream>
#include <string>
#include <vector>

namespace carsfxtest
{
// The member data the probe last logged for the watched class name, or nothing.
inline std::vector<int> LastMemberData(const testsupport::SoundProbe &probe, const std::string &name)
{
    const std::string prefix = "member data " + name + " #";
    for (auto it = probe.Calls().rbegin(); it != probe.Calls().rend(); ++it)
    {
        if (it->text.rfind(prefix, 0) != 0)
            continue;
        std::istringstream words(it->text.substr(it->text.find(':') + 1));
        std::vector<int> data;
        for (int w; words >> w;)
            data.push_back(w);
        return data;
    }
    return {};
}

// The logged calls that begin with prefix.
inline int CountCalls(const testsupport::SoundProbe &probe, const std::string &prefix)
{
    int n = 0;
    for (const auto &call : probe.Calls())
        n += call.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}
} // namespace carsfxtest
