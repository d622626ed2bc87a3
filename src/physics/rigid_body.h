#pragma once
// The rigid-body system as the simulation steps it: the program-wide count of rigid bodies, the
// per-step update of all of them, and the scratch-workspace mark that brackets a step.
// TODO: the rigid-body work completes this: the bodies themselves, their table and Get(index),
// the grid update, integration, collision and articulations of Update, and what the sub-system's
// start and stop set up and tear down; until then no rigid body exists, mCount stays 0, Update
// steps nothing and the sub-system has no state.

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
    // Start and stop of the simulation sub-system "RigidBody".
    static void InitRigidBodySystem();
    static void ShutdownRigidBodySystem();

    static unsigned int mCount; // rigid bodies in existence
    static bool mOnSP;
};
