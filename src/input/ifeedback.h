#pragma once
#include "base/utl_com.h"
#include "input/shift_potential.h"

class SimSurface;

namespace Sim
{
namespace Collision
{
struct Info;
}
} // namespace Sim


// The force feedback of a controller device: the local player reports its car's state between
// BeginUpdate and EndUpdate once per simulation task, and each collision of its car; the input
// pause pauses and resumes the effects. Found on the device's GetInterfaces() object.
class IFeedback : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IFeedback(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IFeedback() override {}

    virtual void PauseEffects() = 0;
    virtual void ResumeEffects() = 0;
    virtual void ResetEffects() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void UpdateRoadNoise(bool front, const SimSurface &surface, float speed) = 0;
    virtual void UpdateTireSkid(bool front, const SimSurface &surface, float amount) = 0;
    virtual void UpdateTireSlip(bool front, const SimSurface &surface, float amount) = 0;
    virtual void UpdateRPM(float rpmFraction, float value, float throttle) = 0;
    virtual void UpdateShiftPotential(ShiftPotential potential) = 0;
    virtual void UpdateNOS(bool engaged, float capacity) = 0;
    virtual void UpdateEngineBlown(bool blown) = 0;
    virtual void UpdateShifting(bool shifting) = 0;
    // objectIsB: the reporting car is object B of the collision.
    virtual void ReportCollision(const Sim::Collision::Info &info, bool objectIsB) = 0;
};
