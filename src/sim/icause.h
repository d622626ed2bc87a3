#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class IExplosion;
class ISimable;
struct HCAUSE__;

namespace Sim
{
namespace Collision
{
struct Info;
}
} // namespace Sim

// A cause: the driver that is blamed for the collisions and explosions of its objects; at most 10
// at once, each with a handle.
class ICause : public UTL::COM::IUnknown,
               public UTL::Collections::Instanceable<HCAUSE__ *, ICause, UTL::Limits::kCauses>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ICause(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()),
          UTL::Collections::Instanceable<HCAUSE__ *, ICause, UTL::Limits::kCauses>(this)
    {
    }
    ~ICause() override {}

    virtual void OnCausedCollision(const Sim::Collision::Info &info, ISimable *from, ISimable *to) = 0;
    virtual void OnCausedExplosion(IExplosion *explosion, ISimable *to) = 0;
};
