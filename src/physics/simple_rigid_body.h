#pragma once
// The simple rigid bodies as the simulation steps them: their program-wide count and the per-step
// update of all of them.
// TODO: the simple-rigid-body work completes this: the bodies, their table and Get(index), and
// the integration and collisions of Update; until then none exists and mCount stays 0.

class IRigidBody;

class SimpleRigidBody
{
  public:
    // The body of a slot (0-95), or null.
    static IRigidBody *Get(unsigned int slot);
    // Steps every simple rigid body by dT seconds; the workspace is null when none is given.
    static void Update(float dT, void *workspace);

    static unsigned int mCount; // simple rigid bodies in existence
};
