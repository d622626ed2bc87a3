#include "render/local_lighting.h"

#include "host/gx_combiner.h"
#include "render/lights_plat.h"

bVector3 MyLightPos[kNumLocalLights];
bVector3 eLpos[kNumLocalLights];
bVector4 eLdiff[kNumLocalLights];

namespace
{
constexpr unsigned char kHalfRangeOne = 128;
constexpr unsigned char kLitMark = 1;
} // namespace

void epCalculateLocalDirectionalPOS16(unsigned int *colours0, unsigned int *colours1, int count, unsigned short *,
                                      int *, unsigned char *, int, int, eLightMaterial *, eLightContext *context)
{
    if (!context || !colours0 || !colours1)
        return;
    for (int i = 0; i < count; ++i)
    {
        unsigned char *c0 = reinterpret_cast<unsigned char *>(&colours0[i]);
        if (c0[0] & kLitMark)
            continue;
        c0[0] = kHalfRangeOne | kLitMark;
        c0[1] = c0[2] = c0[3] = kHalfRangeOne;
        colours1[i] = 0;
    }
}

void gx_Lighting()
{
    for (int i = 0; i < kNumLocalLights; ++i)
    {
        GXLightObj light;
        GXInitLightPos(&light, eLpos[i].x, eLpos[i].y, eLpos[i].z);
        GXInitLightColor(&light, gx_LightColour(eLdiff[i]));
        GXLoadLightObjImm(&light, static_cast<GXLightID>(1 << i));
    }
}
