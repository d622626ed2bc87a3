/*
 * Gives callers an abstract handle on a helicopter's AI, attached to an owning COM object under a
 * key of its own. It holds no state itself: each operation is pure virtual, so the implementing
 * class keeps the height, look-at, path, fuel and dust values behind the accessors.
 */
#pragma once
#include "base/utl_com.h"

class WRoadNav;

namespace UMath
{
// A forward declaration is enough here, even for the by-value parameters and returns below; code
// that calls those methods needs the full type.
struct Vector3;
}

// The AI of a police helicopter: height over its destination, look-at point, paths, fuel (seconds)
// and the dust storm under it.
class IAIHelicopter : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IAIHelicopter(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IAIHelicopter() override {}

    virtual float GetDesiredHeightOverDest() const = 0;
    virtual void SetDesiredHeightOverDest(float height) = 0;
    virtual void SetLookAtPosition(UMath::Vector3 position) = 0;
    virtual UMath::Vector3 GetLookAtPosition() const = 0;
    virtual void SetDestinationVelocity(const UMath::Vector3 &velocity) = 0;
    virtual void SteerToNav(WRoadNav *navigator, float height, float speed, bool stopAtDestination) = 0;
    // The point is a non-const reference, so an implementation may change the caller's copy.
    virtual bool StartPathToPoint(UMath::Vector3 &point) = 0;
    virtual bool StrafeToDestIsSet() const = 0;
    virtual void SetStrafeToDest(bool strafe) = 0;
    virtual bool FilterHeliAltitude(UMath::Vector3 &point) = 0;
    virtual void RestrictPointToRoadNet(UMath::Vector3 &point) = 0;
    virtual void SetFuelFull() = 0;
    virtual float GetFuelTimeRemaining() const = 0;
    virtual void SetShadowScale(float scale) = 0;
    virtual float GetShadowScale() const = 0;
    virtual void SetDustStormIntensity(float intensity) = 0;
    virtual float GetDustStormIntensity() const = 0;
};
