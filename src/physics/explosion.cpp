#include "physics/explosion.h"

// TODO: the explosions work builds the explosion here.
ISimable *Explosion::Construct(Sim::Param)
{
    return nullptr;
}
