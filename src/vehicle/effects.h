#pragma once
// Effects: the EFFECTS behaviour that turns its owner's collisions into world effects. Per contact
// it fires a one-shot hit effect or keeps one continuous scrape effect running, choosing the
// effect from the owner's tables (attributes named after the events, "OnHitWorld" ...) by the
// surface hit, its parent surfaces, then the "default" surface, and scaling it by the contact's
// speed. The scrape pauses itself 0.2 s after its last refresh. Prototypes: "EffectsVehicle",
// "EffectsCar" and "EffectsPlayer" (vehicles; cars also bottom out), "EffectsSmackable" (props,
// which also fire "OnDetached" when knocked loose) and "EffectsFragment". Main thread only.
#include "attrib/refspec.h"
#include "base/umath.h"
#include "physics/behavior.h"
#include "sim/icollision_listener.h"
#include "sim/sim_effect.h"

#include <cstdint>

class ICollisionBody;
class ISuspension;
class SimSurface;
struct EffectLinkageRecord;
struct HSIMABLE__;

namespace Attrib
{
class Attribute;
class Collection;
class Instance;
} // namespace Attrib

// One cached choice of effect: for an owner's collection, a table key and a surface collection,
// the chosen effect and its speed range (m/s). All zero until the first choice.
class EffectLookup
{
  public:
    EffectLookup();

    // The first element of the table whose surface has this collection key, or null.
    static const EffectLinkageRecord *Find(uint32_t surfaceKey, const Attrib::Attribute &table);

    // Makes the choice for these keys unless it is already cached.
    void Choose(const Attrib::Instance &owner, uint32_t dataKey, const SimSurface &surface);

    const Attrib::Collection *GetEffect() const { return mEffect.GetCollection(); }
    uint32_t GetDataKey() const { return mDataKey; }
    float GetMinSpeed() const { return mMinSpeed; }
    float GetMaxSpeed() const { return mMaxSpeed; }

  private:
    void Take(const EffectLinkageRecord &record);

    Attrib::RefSpec mEffect;
    const Attrib::Collection *mSourceKey;
    uint32_t mDataKey;
    const Attrib::Collection *mSurfaceKey;
    float mMinSpeed;
    float mMaxSpeed;
};

class Effects : public Behavior, public Sim::Collision::IListener
{
  public:
    static constexpr float kScrapeTimeOut = 0.2f; // s a scrape runs past its last refresh

    static Behavior *Construct(const BehaviorParams &params);

    explicit Effects(const BehaviorParams &params);
    ~Effects() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void OnPause() override;

    // Speeds in m/s (hits: the contact's impulse as the collision reports it), positions and
    // vectors in world space; other is null for the world and the ground.
    virtual void OnHitWorld(const SimSurface &surface, float speed, const UMath::Vector3 &position,
                            const UMath::Vector3 &closingVel, const UMath::Vector3 &normal);
    virtual void OnScrapeWorld(const SimSurface &surface, const UMath::Vector3 &position,
                               const UMath::Vector3 &slidingVel, const UMath::Vector3 &normal);
    virtual void OnHitObject(const SimSurface &surface, float speed, const UMath::Vector3 &position,
                             const UMath::Vector3 &closingVel, const UMath::Vector3 &normal, HSIMABLE__ *other);
    virtual void OnScrapeObject(const SimSurface &surface, const UMath::Vector3 &position,
                                const UMath::Vector3 &slidingVel, const UMath::Vector3 &normal, HSIMABLE__ *other);
    virtual void OnHitGround(const SimSurface &surface, float speed, const UMath::Vector3 &position,
                             const UMath::Vector3 &closingVel, const UMath::Vector3 &normal);
    virtual void OnScrapeGround(const SimSurface &surface, const UMath::Vector3 &position,
                                const UMath::Vector3 &slidingVel, const UMath::Vector3 &normal);

    // Sim::Collision::IListener
    void OnCollision(const Sim::Collision::Info &info) override;

    // True when an effect fired (hit) or the scrape runs (scrape). dataKey: the table's name hash.
    bool DoHit(const SimSurface &surface, float speed, const UMath::Vector3 &position, const UMath::Vector3 &velocity,
               const UMath::Vector3 &direction, uint32_t dataKey, HSIMABLE__ *other);
    bool DoScrape(const SimSurface &surface, const UMath::Vector3 &position, const UMath::Vector3 &velocity,
                  const UMath::Vector3 &direction, uint32_t dataKey, HSIMABLE__ *other);

    const Sim::Effect &GetScrape() const { return mScrape; }
    const EffectLookup &GetHitLookup() const { return mHitEffects; }
    const EffectLookup &GetScrapeLookup() const { return mScrapeEffects; }
    float GetScrapeTimeOut() const { return mScrapeTimeOut; }

    // The tables' keys.
    static uint32_t TableKey(const char *name);

  protected:
    ICollisionBody *mIRBComplex;

  private:
    EffectLookup mHitEffects;
    EffectLookup mScrapeEffects;
    Sim::Effect mScrape;
    float mScrapeTimeOut; // s
};

class EffectsVehicle : public Effects
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit EffectsVehicle(const BehaviorParams &params) : Effects(params) {}
};

// A car: a ground contact with more than two wheels down and the body upright is its underside
// bottoming out or scraping, placed under the rear half of the body.
class EffectsCar : public EffectsVehicle
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit EffectsCar(const BehaviorParams &params);

    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void OnHitGround(const SimSurface &surface, float speed, const UMath::Vector3 &position,
                     const UMath::Vector3 &closingVel, const UMath::Vector3 &normal) override;
    void OnScrapeGround(const SimSurface &surface, const UMath::Vector3 &position, const UMath::Vector3 &slidingVel,
                        const UMath::Vector3 &normal) override;

  private:
    // The underside point when the contact is the car's underside, else false.
    bool UndersidePoint(const UMath::Vector3 &normal, UMath::Vector3 &point) const;

    ISuspension *mSuspension;
};

class EffectsPlayer : public EffectsCar
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit EffectsPlayer(const BehaviorParams &params) : EffectsCar(params) {}
};

class EffectsSmackable : public Effects
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit EffectsSmackable(const BehaviorParams &params) : Effects(params) {}

    void OnCollision(const Sim::Collision::Info &info) override;
};

class EffectsFragment : public Effects
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit EffectsFragment(const BehaviorParams &params) : Effects(params) {}
};
