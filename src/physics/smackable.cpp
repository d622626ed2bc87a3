#include "physics/smackable.h"

const Attrib::StringKey Smackable::CYLINDER("CYLINDER");
const Attrib::StringKey Smackable::TUBE("TUBE");
const Attrib::StringKey Smackable::CONE("CONE");
const Attrib::StringKey Smackable::SPHERE("SPHERE");

// TODO: the props work builds the prop here.
ISimable *Smackable::Construct(Sim::Param)
{
    return nullptr;
}
