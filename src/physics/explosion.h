#pragma once
// Explosion: a short-lived sphere that grows at a fixed speed from its start radius and, every
// step, offers each explodeable body it touches a push (IExplodeable::OnExplosion). Its body is a
// simple rigid body whose contact map says what it overlaps; the step that would take it past its
// maximum radius kills it. Created by name ("Explosion") through the simable factory from an
// ExplosionParams record named "BASE"; listed among the IExplosion objects (at most 96) while it
// lives. Allocated from the small-object allocator. Main thread only.
#include "base/umath.h"
#include "physics/behavior.h"
#include "physics/iexplosion.h"
#include "physics/physics_object.h"
#include "sim/sim_param.h"

class ISimpleBody;
struct HCAUSE__;
struct HMODEL__;

namespace Dynamics
{
namespace Collision
{
class Geometry;
}
} // namespace Dynamics

// What an explosion is created from; the position is read during creation only.
struct ExplosionParams : public BehaviorParamRecord<ExplosionParams>
{
    ExplosionParams(const UMath::Vector3 &position, float expansionSpeed, float radius, float startRadius,
                    HMODEL__ *source, bool effectSource, bool damage, unsigned int targets)
        : fPosition(position), fExpansionSpeed(expansionSpeed), fRadius(radius), fStartRadius(startRadius),
          fSource(source), fEffectSource(effectSource), fDamage(damage), fTargets(targets)
    {
    }
    static UCrc32 TypeName();

    const UMath::Vector3 &fPosition; // centre, world
    float fExpansionSpeed;           // growth of the radius, m/s
    float fRadius;                   // maximum radius, m
    float fStartRadius;              // m
    HMODEL__ *fSource;               // the model that caused it, or null
    bool fEffectSource;              // the source is hit too
    bool fDamage;
    unsigned int fTargets; // ExplosionTargets bits
};

class Explosion : public PhysicsObject, public IExplosion
{
  public:
    static constexpr float kMinStartRadius = 0.01f; // m
    static constexpr float kBodyMass = 1.0f;        // kg, of the sphere
    // Bodies of the contact map an explosion looks at: every rigid and simple body slot.
    static constexpr int kMaxOrderedBodies = 160;

    // Null when the record is not an ExplosionParams or no further simple body may be made.
    static ISimable *Construct(Sim::Param params);

    explicit Explosion(const ExplosionParams &params);
    ~Explosion() override;

    // PhysicsObject
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // ISimable
    IModel *GetModel() override { return nullptr; }
    const IModel *GetModel() const override { return nullptr; }
    void SetCausality(HCAUSE__ *cause, float time) override;
    HCAUSE__ *GetCausality() const override { return mCausality; }
    float GetCausalityTime() const override { return mCauseTime; }

    // IExplosion
    const UMath::Vector3 &GetOrigin() const override;
    float GetExpansionSpeed() const override { return mExpansionSpeed; }
    float GetMaximumRadius() const override { return mExpansionRadius; }
    float GetRadius() const override;
    bool HasDamage() const override { return mDamages; }
    unsigned int GetTargets() const override { return mTargets; }
    HMODEL__ *GetSource() const override { return mSource; }

  private:
    // Offers the push to every body of the contact map but the source (unless it is affected).
    void TestCollisions(float dT);
    void OnCollide(IRigidBody *body, float dT, float radius, const Dynamics::Collision::Geometry &sphere);
    // Whether the body's object draws the source model.
    bool IsSource(const IRigidBody &body) const;

    const float mExpansionSpeed;  // m/s
    const float mExpansionRadius; // maximum radius, m
    HMODEL__ *mSource;
    ISimpleBody *mIRBSimple;
    bool mEffectSource;
    HCAUSE__ *mCausality;
    float mCauseTime; // s, simulation time
    const bool mDamages;
    const unsigned int mTargets;
};
