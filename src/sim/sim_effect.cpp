/*
 * Holds a continuous effect open as a service and sends one-shot effects as single packets. Set
 * records the wanted state and opens the service when none is open; from then on the state is not
 * pushed but copied out in OnService whenever the service asks. The open service handle is the
 * mark of a running effect: Set, Stop and OnService all decide by it.
 */
#include "sim/sim_effect.h"

#include "base/fastmem.h"
#include "sim/world_conn_effect.h"

namespace WorldConn
{
// Each packet's type is the hash of its class name, made once; its address is the type.
UCrc32 Pkt_Effect_Open::ConnectionClass()
{
    static const UCrc32 key("WorldEffectConn");
    return key;
}

const void *Pkt_Effect_Open::SType()
{
    // The function's static gives one address for the whole run, so types can be told apart by
    // comparing pointers.
    static const UCrc32 type("Pkt_Effect_Open");
    return &type;
}

UCrc32 Pkt_Effect_Service::ConnectionClass()
{
    static const UCrc32 key("WorldEffectConn");
    return key;
}

const void *Pkt_Effect_Service::SType()
{
    static const UCrc32 type("Pkt_Effect_Service");
    return &type;
}

UCrc32 Pkt_Effect_Send::ConnectionClass()
{
    static const UCrc32 key("World_OneShotEffect");
    return key;
}

const void *Pkt_Effect_Send::SType()
{
    static const UCrc32 type("Pkt_Effect_Send");
    return &type;
}
} // namespace WorldConn

namespace Sim
{
namespace
{
const UMath::Vector3 kZero{0.0f, 0.0f, 0.0f};
} // namespace

void *Effect::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "Sim::Effect");
}

void Effect::operator delete(void *effect, std::size_t size)
{
    gFastMem.Free(effect, static_cast<unsigned>(size), "Sim::Effect");
}

Effect::Effect(unsigned int owner, const Attrib::Collection *participant)
    : UTL::COM::Object(1), IServiceable(this), mPosition(kZero), mTime(0.0f), mMagnitude(kZero), mService(nullptr),
      mParticipant(participant), mContext(nullptr), mEffect(nullptr), mPaused(false), mTracking(false), mOwner(owner),
      mActee(0)
{
    // Linked to itself until a list takes it.
    Next = Prev = this;
}

Effect::~Effect()
{
    Stop();
}

void Effect::Set(const Attrib::Collection *effect, const UMath::Vector3 &position, const UMath::Vector3 &magnitude,
                 const Attrib::Collection *context, bool tracking, unsigned int actee)
{
    // Only an owner can be followed.
    if (mOwner == 0)
        tracking = false;
    if (effect == nullptr)
    {
        Stop();
        return;
    }
    // A change of group, context or actee closes the service, and the test below then opens a new
    // one. Position, magnitude and tracking are left out because OnService hands them over anyway.
    if (mService != nullptr && (effect != mEffect || context != mContext || actee != mActee))
        Stop();
    mPosition = position;
    mMagnitude = magnitude;
    mTracking = tracking;
    mEffect = effect;
    mContext = context;
    mActee = actee;
    // If opening yields no handle, mService stays null and the next Set with an effect tries
    // again.
    if (mService == nullptr)
    {
        WorldConn::Pkt_Effect_Open open(effect, mOwner, mParticipant, context, actee);
        mService = Sim::OpenService(UCrc32(WorldConn::kEffectServer), this, &open);
    }
}

void Effect::Stop()
{
    if (mService == nullptr)
        return;
    Sim::CloseService(mService);
    mService = nullptr;
    // mContext and mActee keep their old values, which does no harm: Set compares them only while
    // a service is open, and overwrites them before opening one.
    mEffect = nullptr;
}

bool Effect::OnService(HSIMSERVICE__ *service, Sim::Packet *packet)
{
    // Pausing does not close the service; it only makes this answer false and leaves the packet
    // unfilled. The state recorded by Set meanwhile goes out at the first request after the pause.
    if (service != mService || mPaused || packet == nullptr)
        return false;
    WorldConn::Pkt_Effect_Service *state = static_cast<WorldConn::Pkt_Effect_Service *>(packet);
    state->mPosition = mPosition;
    state->mTracking = mTracking;
    state->mMagnitude = mMagnitude;
    return true;
}

void Effect::Fire(const Attrib::Collection *effect, const UMath::Vector3 &position, const UMath::Vector3 &magnitude,
                  unsigned int owner, const Attrib::Collection *ownerAttributes, const Attrib::Collection *context,
                  unsigned int actee)
{
    // Unlike Set, a null effect here has nothing to stop and sends nothing.
    if (effect == nullptr)
        return;
    WorldConn::Pkt_Effect_Send send(position, owner, magnitude, effect, ownerAttributes, context, actee);
    Sim::SendService(UCrc32(WorldConn::kEffectServer), &send);
}
} // namespace Sim
