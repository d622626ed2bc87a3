#pragma once
// The quads the GX call log holds, four logged positions a quad, as drawn by the flare and light
// code (position 3 x f32 direct).
#include "base/bmath.h"
#include "host/gx_backend.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport
{
inline std::vector<bVector3> LoggedPositions()
{
    std::vector<bVector3> corners;
    for (const std::string &call : HostGXLogCalls())
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (std::sscanf(call.c_str(), "GXPosition3f32(%f, %f, %f)", &x, &y, &z) == 3)
            corners.push_back(bVector3(x, y, z));
    }
    return corners;
}
} // namespace testsupport
