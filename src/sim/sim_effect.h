#pragma once
// Sim::Effect: a continuous world effect (a group of emitters the world's effect layer plays),
// held open as a service of that layer. The simulation moves it and changes its magnitude with
// Set; the world layer pulls position, tracking and magnitude every frame until Stop. A new
// effect group, context or actee restarts the effect; the same one only moves it. Fire sends a
// one-shot effect with no connection. Allocated from the small-object allocator; main thread only.
#include "base/blist.h"
#include "base/umath.h"
#include "base/utl_com.h"
#include "sim/iserviceable.h"

#include <cstddef>

struct HSIMSERVICE__;

namespace Attrib
{
class Collection;
}

namespace Sim
{
class Effect : public UTL::COM::Object, public bTNode<Effect>, public IServiceable
{
  public:
    static void *operator new(std::size_t size);
    static void operator delete(void *effect, std::size_t size);

    // owner: world id of the owner (0 for none; then the effect never tracks).
    Effect(unsigned int owner, const Attrib::Collection *participant);
    // Stops the effect.
    ~Effect() override;
    Effect(const Effect &) = delete;
    Effect &operator=(const Effect &) = delete;

    // A null effect stops; otherwise opens, moves or restarts the effect.
    void Set(const Attrib::Collection *effect, const UMath::Vector3 &position, const UMath::Vector3 &magnitude,
             const Attrib::Collection *context, bool tracking, unsigned int actee);
    void Stop();
    void Pause(bool pause) { mPaused = pause; }
    bool IsPaused() const { return mPaused; }

    bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) override;

    static void Fire(const Attrib::Collection *effect, const UMath::Vector3 &position, const UMath::Vector3 &magnitude,
                     unsigned int owner, const Attrib::Collection *ownerAttributes, const Attrib::Collection *context,
                     unsigned int actee);

    const UMath::Vector3 &GetPosition() const { return mPosition; }
    const UMath::Vector3 &GetMagnitude() const { return mMagnitude; }
    HSIMSERVICE__ *GetService() const { return mService; }
    const Attrib::Collection *GetEffect() const { return mEffect; }
    const Attrib::Collection *GetContext() const { return mContext; }
    bool IsTracking() const { return mTracking; }
    unsigned int GetOwner() const { return mOwner; }
    unsigned int GetActee() const { return mActee; }

  private:
    UMath::Vector3 mPosition;
    float mTime; // not used by the simulation
    UMath::Vector3 mMagnitude;
    HSIMSERVICE__ *mService;
    const Attrib::Collection *mParticipant;
    const Attrib::Collection *mContext;
    const Attrib::Collection *mEffect;
    bool mPaused;
    bool mTracking;
    const unsigned int mOwner;
    unsigned int mActee;
};
} // namespace Sim
