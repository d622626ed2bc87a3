#include "render/lights.h"

#include "main/timer.h"

unsigned int blink[3] = {0, 0, 0};
float blinkTimers[3] = {0.0f, 0.0f, 0.0f};
eLightFlare PoolLightFlareList[kNumPoolLightFlares];
unsigned int PoolOfFlaresXcludeView[kNumPoolLightFlares];
int ActivePoolIndex = 0;

namespace
{
// Periods of the red, amber and green blinks, in seconds.
constexpr float kBlinkPeriods[3] = {0.5f, 0.4f, 0.45f};
} // namespace

void eResestLightFlarePool()
{
    for (int i = 0; i < 3; ++i)
    {
        blinkTimers[i] += WorldTimeElapsed;
        if (blinkTimers[i] > kBlinkPeriods[i])
        {
            blinkTimers[i] = 0.0f;
            blink[i] = ~blink[i];
        }
    }
    ActivePoolIndex = 0;
}

eLightFlare *eGetNextLightFlareInPool(unsigned int exclude_views)
{
    if (ActivePoolIndex >= kNumPoolLightFlares)
        return nullptr;
    PoolOfFlaresXcludeView[ActivePoolIndex] = exclude_views;
    return &PoolLightFlareList[ActivePoolIndex++];
}
