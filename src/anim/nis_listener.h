#pragma once
// NISListenerActivity: the activity that waits for the player's arrest. It hears MPerpBusted on
// the port "NIS" and starts the arrest cut-scene (a cut-scene activity made by name) beside the
// player's car, or, with no road there, sends the player to the front end (outside a race) or
// pauses the game (in one). Lives in the small-object allocator; made by the activity factory as
// "NISListenerActivity". Main thread only.
#include "anim/inis_listener.h"
#include "sim/sim_activity.h"

#include <cstddef>

class MPerpBusted;
namespace Vexil
{
struct _h_HHANDLER__;
}

class NISListenerActivity : public Sim::Activity, public INISLISTENER
{
  public:
    static constexpr int kSceneNameCapacity = 32;

    static Sim::IActivity *Construct(Sim::Param params);
    NISListenerActivity();
    ~NISListenerActivity() override;

    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    int ArrestLevel() override { return 0; }
    void MessageBusted(const MPerpBusted &message);

  private:
    Vexil::_h_HHANDLER__ *mMessageBusted;
};
