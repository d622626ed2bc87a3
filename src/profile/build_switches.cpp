/*
 * Defines two global build switches, both starting at 0.
 */
#include "profile/build_switches.h"

int UnlockAllThings = 0;
int TobrinBuild = 0;

int GetTobrinBuild()
{
    return TobrinBuild;
}
