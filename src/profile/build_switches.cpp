#include "profile/build_switches.h"

bool GetTobrinBuild()
{
    return false;
}
