#pragma once
// ECollision: carries one collision record from the physics step to the collision dispatch. The
// record is copied at construction; when the drain destroys the event, the copy goes to
// Sim::Collision::Respond, so listeners see the step's collisions in the order they happened.
// TODO: the event catalogue gives ECollision its compiled record and its listing; until then it
// is made only by the physics, never from event data.
#include "main/event.h"
#include "sim/sim_collision.h"

class ECollision : public Event
{
  public:
    explicit ECollision(const Sim::Collision::Info &info);
    ~ECollision() override;
    const char *GetEventName() const override { return "ECollision"; }

    static unsigned int GetEventID();
    const Sim::Collision::Info &GetInfo() const { return fInfo; }

  private:
    Sim::Collision::Info fInfo;
};
