#include "physics/physics_object.h"

PhysicsObject::PhysicsObject(unsigned int extraInterfaces)
    : Sim::Object(extraInterfaces), UTL::Collections::GarbageNode<PhysicsObject, UTL::Limits::kPhysicsObjects>(this)
{
}

PhysicsObject::~PhysicsObject() {}

void PhysicsObject::Kill()
{
    ReleaseGC();
}
