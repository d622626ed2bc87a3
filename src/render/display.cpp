/*
 * Stores the display system number and counts finished scenes; an end without a begin since the
 * last one leaves the count alone.
 */
#include "render/display.h"

unsigned char bProgressiveScan = 0;
unsigned char bEURGB60 = 0;

namespace
{
int gDisplaySystem = 0;
int gNumScenes = 0;
bool gInScene = false;
} // namespace

void eSetDisplaySystem(int mode)
{
    gDisplaySystem = mode;
}

int eGetDisplaySystem()
{
    return gDisplaySystem;
}

void eBeginScene()
{
    gInScene = true;
}

void eEndScene()
{
    if (gInScene)
        ++gNumScenes;
    gInScene = false;
}

int eGetNumScenes()
{
    return gNumScenes;
}
