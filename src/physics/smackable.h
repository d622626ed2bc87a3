#pragma once
// Smackable: a breakable prop taken over from the scenery when something hits it; created by name
// ("Smackable") through the simable factory. Its shape names are the prop data's own keys.
// TODO: the props work completes this class (Construct from its params, its body and behaviours,
// its table of live props and its manager); until then the factory's prototype creates nothing.
#include "attrib/attrib_key.h"
#include "sim/sim_param.h"

class ISimable;

class Smackable
{
  public:
    static ISimable *Construct(Sim::Param params);

    static const Attrib::StringKey CYLINDER;
    static const Attrib::StringKey TUBE;
    static const Attrib::StringKey CONE;
    static const Attrib::StringKey SPHERE;
};
