#include "sim/sim.h"

namespace Sim
{
// TODO: the simulation-system work returns the system's mTime.
float GetTime()
{
    return 0.0f;
}

// TODO: the simulation-system work returns the system's speed; until then it runs at normal speed.
float GetSpeed()
{
    return 1.0f;
}
} // namespace Sim
