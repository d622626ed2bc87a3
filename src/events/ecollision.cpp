#include "events/ecollision.h"

#include "base/string_hash.h"

unsigned int ECollision::GetEventID()
{
    static const unsigned int id = stringhash32("ECollision");
    return id;
}

ECollision::ECollision(const Sim::Collision::Info &info) : Event(sizeof(ECollision)), fInfo(info) {}

ECollision::~ECollision()
{
    Sim::Collision::Respond(fInfo);
}
