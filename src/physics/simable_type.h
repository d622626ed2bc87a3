#pragma once
// The kinds of simulated object, as ISimable::GetSimableType and IRigidBody::GetSimableType
// report them. The interfaces declare the type opaquely; code that compares kinds includes this.

enum SimableType : int
{
    SIMABLE_INVALID = 0,
    SIMABLE_VEHICLE = 1,
    SIMABLE_SMACKABLE = 2,
    SIMABLE_EXPLOSION = 3,
    SIMABLE_HUMAN = 4,
};
