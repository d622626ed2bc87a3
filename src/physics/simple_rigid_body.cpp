#include "physics/simple_rigid_body.h"

unsigned int SimpleRigidBody::mCount = 0;

// TODO: the simple-rigid-body work steps its bodies here; with no bodies there is nothing to step.
void SimpleRigidBody::Update(float, void *) {}

// TODO: the simple-rigid-body work answers from its slot table; no body exists yet.
IRigidBody *SimpleRigidBody::Get(unsigned int)
{
    return nullptr;
}
