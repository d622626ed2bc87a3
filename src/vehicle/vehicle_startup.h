#pragma once
// The vehicle physics information as start-up calls it.
// TODO: the vehicle-handling work completes this; until then it does nothing.

namespace Physics
{
namespace Info
{
void Init();
}
} // namespace Physics
