#pragma once
// The world effect layer's packets: opening a continuous effect ("WorldEffectConn"), its
// per-frame state, and the one-shot effect ("World_OneShotEffect"). They live in memory only, so
// their pointer fields are native and Size() is the host size of the class.
#include "base/string_hash.h"
#include "base/umath.h"
#include "sim/sim_service.h"

namespace Attrib
{
class Collection;
}

namespace WorldConn
{
// The server key that goes with both the opening and the one-shot packet.
constexpr unsigned int kEffectServer = 0x998C21C0;

class Pkt_Effect_Open : public Sim::Packet
{
  public:
    Pkt_Effect_Open(const Attrib::Collection *effectGroup, unsigned int owner,
                    const Attrib::Collection *ownerAttributes, const Attrib::Collection *context, unsigned int actee)
        : mEffectGroup(effectGroup), mOwner(owner), mOwnerAttributes(ownerAttributes), mContext(context), mActee(actee)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    const Attrib::Collection *mEffectGroup;
    unsigned int mOwner;
    const Attrib::Collection *mOwnerAttributes;
    const Attrib::Collection *mContext;
    unsigned int mActee;
};

class Pkt_Effect_Service : public Sim::Packet
{
  public:
    Pkt_Effect_Service() : mPosition{0.0f, 0.0f, 0.0f}, mTracking(false), mMagnitude{0.0f, 0.0f, 0.0f} {}
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    UMath::Vector3 mPosition;
    bool mTracking;
    UMath::Vector3 mMagnitude;
};

class Pkt_Effect_Send : public Sim::Packet
{
  public:
    Pkt_Effect_Send(const UMath::Vector3 &position, unsigned int owner, const UMath::Vector3 &magnitude,
                    const Attrib::Collection *effectGroup, const Attrib::Collection *ownerAttributes,
                    const Attrib::Collection *context, unsigned int actee)
        : mPosition(position), mOwner(owner), mMagnitude(magnitude), mEffectGroup(effectGroup),
          mOwnerAttributes(ownerAttributes), mContext(context), mActee(actee)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    UMath::Vector3 mPosition;
    unsigned int mOwner;
    UMath::Vector3 mMagnitude;
    const Attrib::Collection *mEffectGroup;
    const Attrib::Collection *mOwnerAttributes;
    const Attrib::Collection *mContext;
    unsigned int mActee;
};
} // namespace WorldConn
