#pragma once
// SpikeStrip ("SpikeStrip"): the behaviour of the spike-belt prop a road block lays across the
// road. It pins the prop's simple body (no motion, no prop-against-prop tests, an oriented test
// against full bodies) and, in every step some car's body touches it, punctures the undamaged
// tyres of that car's loaded wheels whose boxes, swept over the step, cross the strip. In the
// first step nothing touches it the prop goes back to its model's wake-up trigger and the
// simulated prop ends. Owns nothing; made by the behaviour factory for the props whose data name
// it. Main thread only.
#include "base/umath.h"
#include "physics/behavior.h"

class IRigidBody;
class ISimpleBody;

namespace Dynamics
{
namespace Collision
{
class Geometry;
}
} // namespace Dynamics

class SpikeStrip : public Behavior
{
  public:
    // Body flags: cleared SkipSRBCollisions | SkipRBCollisions | LinearMotion | AngularMotion,
    // then set SkipSRBCollisions | SOBBCollideWith_RB.
    static constexpr unsigned int kClearFlags = 523;
    static constexpr unsigned int kSetFlags = 32769;
    static constexpr float kTireHalfWidth = 0.15f; // m, half the width of a tyre's test box
    static constexpr int kMaxOrderedBodies = 160;  // full bodies, then simple ones
    static constexpr float kBoundsUnit = 0.001f;   // m per unit of the bounds' half-dimensions

    static Behavior *Construct(const BehaviorParams &params);

    explicit SpikeStrip(const BehaviorParams &params);
    ~SpikeStrip() override;

    void Reset() override {}
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    ISimpleBody *GetBody() const { return mBody; }

    // Punctures the tyres of body's car that the strip's box catches during a step of dT seconds.
    static void OnCollide(const Dynamics::Collision::Geometry &strip, IRigidBody *body, float dT);

  private:
    void FetchBody();
    // Nothing touches the strip: its model takes the place back and the prop ends.
    void HandBack();

    ISimpleBody *mBody; // null when the owner has no simple body
};
