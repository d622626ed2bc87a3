#pragma once
// AITarget: what an AI driver aims at, another simable or a fixed point with an optional heading.
// Every live record is linked into TheAITargets and refreshed once per simulation step (TrackAll).
// TheValidTargets lists the simables that may be acquired at all (every vehicle).
#include "base/blist.h"
#include "base/umath.h"
#include "base/utl_vector.h"

class ISimable;

class AITarget : public bTNode<AITarget>
{
  public:
    // At most one entry per vehicle that may exist at once.
    static constexpr unsigned int kMaxValidTargets = 10;

    explicit AITarget(ISimable *owner);
    virtual ~AITarget();
    AITarget(const AITarget &) = delete;
    AITarget &operator=(const AITarget &) = delete;

    // Records from FastMem are freed with the size they were allocated with.
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    // Adds a simable to the acquirable ones; false (and nothing written) when the registry is full.
    static bool Register(ISimable *simable);
    // Removes a simable from the registry and clears every record aiming at it.
    static void UnRegister(ISimable *simable);
    static bool CanAquire(ISimable *simable);
    // Refreshes every record; run once per simulation step after the bodies have moved.
    static void TrackAll();
    // Refreshes every record following or owned by the simable (after it was placed elsewhere).
    static void Track(ISimable *simable);

    void Clear();
    void Aquire(ISimable *target);
    void Aquire(const UMath::Vector3 &position);
    void Aquire(const UMath::Vector3 &position, const UMath::Vector3 &direction);
    void Aquire(const AITarget *other);
    bool IsTarget(const AITarget *other) const;
    float GetSpeed() const;
    const UMath::Vector3 &GetLinearVelocity() const;

    bool IsValid() const { return mValid; }
    bool IsSimable() const { return mTargetSimable != nullptr; }
    ISimable *GetSimable() const { return mTargetSimable; }
    ISimable *GetOwner() const { return mOwner; }
    const UMath::Vector3 &GetPosition() const { return mTargetPosition; }
    const UMath::Vector3 &GetDirection() const { return mTargetDirection; }
    const UMath::Vector3 &GetDirTo() const { return mDirTo; }
    float GetDistTo() const { return mDistTo; }

    static bTList<AITarget> TheAITargets;
    static UTL::FixedVector<ISimable *, kMaxValidTargets, 16> TheValidTargets;

  private:
    void TrackInternal();

    ISimable *mOwner;
    UMath::Vector3 mTargetPosition;
    ISimable *mTargetSimable;
    UMath::Vector3 mTargetDirection;
    bool mValid;
    UMath::Vector3 mDirTo;
    float mDistTo;
};
