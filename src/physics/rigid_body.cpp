#include "physics/rigid_body.h"

unsigned int RigidBody::mCount = 0;
bool RigidBody::mOnSP = false;

// TODO: the rigid-body work steps its bodies here; with no bodies there is nothing to step.
void RigidBody::Update(float) {}

void RigidBody::PushSP(void *)
{
    mOnSP = true;
}

void RigidBody::PopSP()
{
    mOnSP = false;
}

// TODO: the rigid-body work answers from its slot table; no body exists yet.
IRigidBody *RigidBody::Get(unsigned int)
{
    return nullptr;
}

// TODO: the rigid-body work sets up and tears down its system here.
void RigidBody::InitRigidBodySystem() {}

void RigidBody::ShutdownRigidBodySystem() {}
