#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

namespace UMath
{
struct Matrix4;
struct Vector3;
} // namespace UMath

// Where traffic is centred: a camera action gives the basis (transform and velocity) around which
// traffic spawns; at most 8 at once. A plain abstract class outside the component objects: the
// basis comes first in its table, the destructor second.
class ITrafficCenter : public UTL::Collections::Listable<ITrafficCenter, UTL::Limits::kTrafficCenters>
{
  public:
    ITrafficCenter() : UTL::Collections::Listable<ITrafficCenter, UTL::Limits::kTrafficCenters>(this) {}

    virtual bool GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) = 0;
    virtual ~ITrafficCenter() {}
};
