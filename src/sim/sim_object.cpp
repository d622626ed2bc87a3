/*
 * Forwards task and service requests to the simulation with this object as handler or client, and
 * counts the handles it was given. A failed add or open returns null and is not counted.
 */
#include "sim/sim_object.h"

namespace Sim
{
Object::Object(unsigned int extraInterfaces)
    : UTL::COM::Object(extraInterfaces + 2), IServiceable(this), ITaskable(this), mTaskCount(0), mServiceCount(0)
{
}

Object::~Object() {}

HSIMTASK__ *Object::AddTask(const UCrc32 &name, float rate, float phase, TaskMode mode)
{
    HSIMTASK__ *task = Sim::AddTask(name, rate, this, phase, mode);
    if (task != nullptr)
        ++mTaskCount;
    return task;
}

void Object::RemoveTask(HSIMTASK__ *task)
{
    if (task == nullptr)
        return;
    --mTaskCount;
    Sim::RemoveTask(task, this);
}

void Object::ModifyTask(HSIMTASK__ *task, float rate)
{
    Sim::ModifyTask(task, rate);
}

HSIMSERVICE__ *Object::OpenService(UCrc32 server, Packet *packet)
{
    HSIMSERVICE__ *service = Sim::OpenService(server, this, packet);
    if (service != nullptr)
        ++mServiceCount;
    return service;
}

void Object::CloseService(HSIMSERVICE__ *service)
{
    if (service == nullptr)
        return;
    // The count is unsigned and falls for any handle that is not null, so each handle must be
    // closed through here once only.
    --mServiceCount;
    Sim::CloseService(service);
}

ConnStatus Object::CheckService(HSIMSERVICE__ *service)
{
    return Sim::CheckService(service);
}

bool Object::OnService(HSIMSERVICE__ *, Packet *)
{
    return false;
}

bool Object::OnTask(HSIMTASK__ *, float)
{
    return false;
}
} // namespace Sim
