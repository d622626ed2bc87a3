#include "profile/build_switches.h"

int UnlockAllThings = 0;

bool GetTobrinBuild()
{
    return false;
}
