#pragma once
// Explosion: the simulated blast that pushes and damages what it reaches; created by name
// ("Explosion") through the simable factory.
// TODO: the explosions work completes this class (Construct from its params, the blast's
// behaviours and its reach); until then the factory's prototype creates nothing.
#include "sim/sim_param.h"

class ISimable;

class Explosion
{
  public:
    static ISimable *Construct(Sim::Param params);
};
