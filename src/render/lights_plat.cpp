#include "render/lights_plat.h"

#include "host/gx_combiner.h"

// TODO: the platform lighting work gives the renderer's start-up ambient colour here.
bVector4 eLamb = bVector4(0.0f, 0.0f, 0.0f, 0.0f);

namespace
{
u8 LightByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<u8>(v);
}
} // namespace

GXColor gx_LightColour(const bVector4 &c)
{
    return GXColor{LightByte(c.x), LightByte(c.y), LightByte(c.z), 255};
}

void gx_LightAmbient(int lit)
{
    GXSetChanAmbColor(GX_COLOR0A0, lit ? gx_LightColour(eLamb) : GXColor{0, 0, 0, 255});
}
