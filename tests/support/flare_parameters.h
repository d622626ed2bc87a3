#pragma once
// The flare parameters the game starts with, taken as the test program starts (the table is
// constant-initialised, so before any case runs). A case that draws flares starts from them: a
// frame an earlier case ran reads the parameters once from whatever attribute database it had.
#include "render/lights.h"

#include <array>
#include <cstring>

namespace testsupport
{
inline const std::array<eLightFlareParams, NUM_SINGLE_LIGHT_FLARES> kStartingFlareParameters = [] {
    std::array<eLightFlareParams, NUM_SINGLE_LIGHT_FLARES> table;
    std::memcpy(table.data(), SingleLightFlareParameters, sizeof(SingleLightFlareParameters));
    return table;
}();

inline void UseStartingFlareParameters()
{
    std::memcpy(SingleLightFlareParameters, kStartingFlareParameters.data(), sizeof(SingleLightFlareParameters));
}
} // namespace testsupport
