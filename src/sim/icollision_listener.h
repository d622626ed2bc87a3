#pragma once
// Sim::Collision::IListener: told of each collision it listens for. A plain abstract class, not a
// component-object interface.

namespace Sim
{
namespace Collision
{

struct Info;

class IListener
{
  public:
    virtual void OnCollision(const Info &info) = 0;

  protected:
    ~IListener() {}
};

} // namespace Collision
} // namespace Sim
