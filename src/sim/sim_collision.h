#pragma once
// Collision dispatch: physics describes each contact in a Sim::Collision::Info and queues it
// (ECollision); Respond hands the record to every listener registered for object A, then, for an
// object-against-object contact, for object B. Objects take part as participants (physics objects
// on construction); listeners register per participant and are called in registration order.
// The dispatcher exists from Sim::Init to Sim::Shutdown; without it Respond does nothing and
// registrations are ignored. A listener may register or remove listeners (itself included) from
// inside OnCollision: removals take effect at once (a removed listener is not called again),
// registrations once the outermost dispatch is over. Storage from the small-object allocator.
// Main thread only.
#include "base/umath.h"
#include "base/utl_com.h"
#include "sim/icollision_listener.h"

#include <cstdint>

struct HSIMABLE__;
class IRigidBody;

namespace Attrib
{
class Collection;
}

namespace Sim
{
namespace Collision
{
struct Info
{
    enum CollisionType
    {
        NONE = 0,
        OBJECT = 1,
        WORLD = 2,
        GROUND = 3,
    };

    // Bits of the flags word.
    static constexpr uint32_t kTypeShift = 29;
    static constexpr uint32_t kObjAImmobile = 1u << 28;
    static constexpr uint32_t kObjADetached = 1u << 27;
    static constexpr uint32_t kObjBImmobile = 1u << 26;
    static constexpr uint32_t kObjBDetached = 1u << 25;
    static constexpr uint32_t kSliding = 1u << 24;

    // The signed 3-bit type in bits 31-29.
    CollisionType Type() const { return static_cast<CollisionType>(static_cast<int32_t>(flags) >> kTypeShift); }
    void SetType(CollisionType type)
    {
        flags = (flags & ~(7u << kTypeShift)) | ((static_cast<uint32_t>(type) & 7u) << kTypeShift);
    }

    UMath::Vector3 position; // contact point
    const Attrib::Collection *objAsurface;
    UMath::Vector3 normal;
    uint32_t flags;
    UMath::Vector3 closingVel;
    float force;
    UMath::Vector3 armA; // lever arm on A
    HSIMABLE__ *objA;    // always set
    UMath::Vector3 armB;
    HSIMABLE__ *objB; // null for world and ground contacts
    UMath::Vector3 objAVel;
    float impulseA;
    UMath::Vector3 objBVel;
    float impulseB;
    UMath::Vector3 slidingVel;
    const Attrib::Collection *objBsurface;
};

void AddParticipant(HSIMABLE__ *participant);
// Also removes every listener registration of the participant.
void RemoveParticipant(HSIMABLE__ *participant);
// Once per (listener, participant); name labels the registration.
void AddListener(IListener *listener, HSIMABLE__ *participant, const char *name);
// For the simable of object's component object; nothing when it has none.
void AddListener(IListener *listener, const UTL::COM::IUnknown *object, const char *name);
void RemoveListener(IListener *listener, const UTL::COM::IUnknown *object);
void RemoveListener(IListener *listener);
void Respond(const Info &info);

// Whether the participant, or the (listener, participant) registration, is known.
bool IsParticipant(HSIMABLE__ *participant);
bool IsListening(IListener *listener, HSIMABLE__ *participant);
} // namespace Collision

namespace Internal
{
// The dispatcher's lifetime, bound to the simulation's.
void CreateCollisionDispatcher();
void DestroyCollisionDispatcher();
} // namespace Internal
} // namespace Sim

// One bit per ordered body index: 0-63 the rigid bodies, 64-191 the simple rigid bodies (index
// - 64). Bit k lives in word k / 64, counted from the least significant end.
struct SimCollisionMap
{
    static constexpr unsigned int kRigidBodies = 64;
    static constexpr unsigned int kBits = 192;

    uint64_t fBitMap[3];

    void Clear() { fBitMap[0] = fBitMap[1] = fBitMap[2] = 0; }
    bool IsEmpty() const { return (fBitMap[0] | fBitMap[1] | fBitMap[2]) == 0; }
    bool Get(unsigned int index) const { return index < kBits && ((fBitMap[index >> 6] >> (index & 63)) & 1u) != 0; }
    void Set(unsigned int index)
    {
        if (index < kBits)
            fBitMap[index >> 6] |= uint64_t{1} << (index & 63);
    }

    static IRigidBody *GetRB(unsigned int index);
    static IRigidBody *GetSRB(unsigned int index);
    // Null for an index below 0 or without a body.
    static IRigidBody *GetOrderedBody(int index);
};
static_assert(sizeof(SimCollisionMap) == 24, "SimCollisionMap is 24 bytes");
