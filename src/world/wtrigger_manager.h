#pragma once
// WTriggerManager: once per simulation step tests every rigid and simple body against the world
// triggers filed near it and fires the ones it overlaps; remembers (body, trigger) pairs whose
// events fire when the body leaves. One instance, made and destroyed with the world collision
// assets. Owns its pending-exit set (nodes from the small-object allocator); each trigger is
// tested at most once per body per step through the pass counter. Main thread only.
#include "world/wtrigger.h"

#include "base/umath.h"
#include "base/utl_vector.h"
#include "physics/fastmem_allocator.h"

#include <cstdint>
#include <set>

class IRigidBody;
struct HSIMABLE__;

// The result of an intersection query.
class WTriggerList : public UTL::FastVector<WTrigger *, 16>
{
};

class WTriggerManager
{
  public:
    struct FireOnExitRec
    {
        WTrigger *mTrigger;
        HSIMABLE__ *mhSimable;
    };
    // Ordered by simable handle, then by trigger address, both unsigned.
    struct FireOnExitLess
    {
        bool operator()(const FireOnExitRec &a, const FireOnExitRec &b) const;
    };
    typedef std::set<FireOnExitRec, FireOnExitLess, FastMemAllocator<FireOnExitRec>> FireOnExitList;

    static void Init();
    static void Shutdown();
    static bool Exists() { return fgTriggerManager != nullptr; }
    static WTriggerManager &Get() { return *fgTriggerManager; }

    WTriggerManager();
    ~WTriggerManager();
    static void *operator new(std::size_t size);
    static void operator delete(void *manager, std::size_t size);

    void Restart();
    // dT: the step (s).
    void Update(float dT);
    void ProcessRB(IRigidBody *body, float dT);
    void ProcessSRB(IRigidBody *body, float dT);
    bool CheckCollideRB(const IRigidBody *body, const WTrigger *trigger, float dT) const;
    bool CheckCollideSRB(const IRigidBody *body, const WTrigger *trigger, float dT) const;
    void SubmitForFire(WTrigger &trigger, HSIMABLE__ *hSimable);
    // Appends the triggers whose XZ bounding circle meets the circle of radius (m) around point.
    void GetIntersectingTriggers(const UMath::Vector3 &point, float radius, WTriggerList *out);
    void DeleteRefs(const WTrigger *trigger);
    void ClearAllFireOnExit();
    void EnableSilencables() { fSilencableEnabled = true; }
    void DisableSilencables() { fSilencableEnabled = false; }
    // 0 before the first update, 1 while bodies are tested, 2 in the exit pass; kept between updates.
    int GetCurrentStimulus() const { return fProcessingStimulus; }
    unsigned int NumPendingExits() const { return static_cast<unsigned int>(fgFireOnExitList->size()); }

  private:
    // Stamps and visits the triggers filed within radius of point, once each in this pass.
    template <typename Visit>
    void ForEachNearTrigger(const UMath::Vector3 &point, float radius, Visit visit);
    bool Accepts(const WTrigger &trigger, unsigned int mask) const;

    bool fSilencableEnabled = true;
    int fProcessingStimulus = 0;
    FireOnExitList *fgFireOnExitList = nullptr;
    uint16_t fIterCount = 0;

    static WTriggerManager *fgTriggerManager;
};
