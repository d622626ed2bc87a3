/*
 * Packs UI colours for the renderer and tints a child's colour by its group's. Modulated channels
 * are not clamped; FEngColorToEpolyColor clamps when it packs.
 */
#include "ui/feng_render_colour.h"

namespace
{
uint32_t HalvedChannel(int channel)
{
    const int clamped = channel < 0 ? 0 : (channel > 255 ? 255 : channel);
    return static_cast<uint32_t>(clamped / 2);
}

int ModulatedChannel(int channel, int group)
{
    // Adding 128 rounds to nearest: 3 by 128 gives 512 >> 8 = 2, not 1.
    return (channel * group + 128) >> 8;
}
} // namespace

uint32_t FEngColorToEpolyColor(const FEColor &colour)
{
    return HalvedChannel(colour.r) << 24 | HalvedChannel(colour.g) << 16 | HalvedChannel(colour.b) << 8 |
           HalvedChannel(colour.a);
}

FEColor FEngModulateColor(const FEColor &colour, const FEColor &group)
{
    FEColor out;
    out.b = ModulatedChannel(colour.b, group.b);
    out.g = ModulatedChannel(colour.g, group.g);
    out.r = ModulatedChannel(colour.r, group.r);
    out.a = ModulatedChannel(colour.a, group.a);
    return out;
}
