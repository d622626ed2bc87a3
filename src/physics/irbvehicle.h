#pragma once
#include "base/utl_com.h"

// Invulnerability reasons; the vehicle bodies define them.
enum eInvulnerablitiy : int;

namespace Attrib
{
namespace Gen
{
class collisionreactions;
}
} // namespace Attrib

namespace UMath
{
struct Vector3;
}

// The rigid body of a vehicle: collision mass and centre of gravity, object collisions,
// invulnerability and the player's collision reactions.
class IRBVehicle : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IRBVehicle(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IRBVehicle() override {}

    virtual void SetCollisionMass(float mass) = 0;
    virtual void SetCollisionCOG(const UMath::Vector3 &cog) = 0;
    virtual void EnableObjectCollisions(bool enable) = 0;
    virtual void SetInvulnerability(eInvulnerablitiy state, float time) = 0;
    virtual eInvulnerablitiy GetInvulnerability() const = 0;
    virtual void SetPlayerReactions(const Attrib::Gen::collisionreactions &reactions) = 0;
    virtual const Attrib::Gen::collisionreactions &GetPlayerReactions() const = 0;
};
