#pragma once
// The rigid-body system as the simulation steps it: the program-wide count of rigid bodies, the
// per-step update of all of them, and the scratch-workspace mark that brackets a step.
// TODO: the rigid-body work completes this: the bodies themselves, their table and Get(index),
// the grid update, integration, collision and articulations of Update; until then no rigid body
// exists, mCount stays 0 and Update steps nothing.

class IRigidBody;

class RigidBody
{
  public:
    // The body of a slot (0-63), or null.
    static IRigidBody *Get(unsigned int slot);
    // Steps every rigid body by dT seconds.
    static void Update(float dT);
    // Mark the system as working on the scratch workspace (mOnSP); the workspace itself is unused.
    static void PushSP(void *workspace);
    static void PopSP();

    static unsigned int mCount; // rigid bodies in existence
    static bool mOnSP;
};
