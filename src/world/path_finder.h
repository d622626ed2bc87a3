#pragma once
// PathFinder: the simulation activity that finds routes over the road graph for navigators. It
// queues one AStarSearch per requesting navigator and services the queue for 1.0 ms on each run
// of its task "AIVehicle", so a long search spreads over several steps; a finished search writes
// its route into the navigator. Nodes (3,072) and searches (16) come from two slot pools that the
// single instance creates and deletes. While input is recorded the node count and time of each
// service are logged, and a replay expands exactly the recorded counts. Main thread only.
#include "base/blist.h"
#include "base/umath.h"
#include "sim/sim_activity.h"
#include "world/road_nav.h"

#include <cstddef>

class SlotPool;
struct HSIMTASK__;
struct WRoadSegment;

enum AStarSearchState
{
    ASTAR_SEARCHING = 0,
    ASTAR_FULL_WAY = 1, // goal reached
    ASTAR_HALF_WAY = 2, // out of node slots: the best node so far is used
    ASTAR_NO_WAY = 3,
};

// Costs are held in units of this many metres.
constexpr float ASTAR_METRIC_SCALE = 0.25f;

// One state of a search: a road node reached over a segment. Slot-pool record.
struct AStarNode : public bTNode<AStarNode>
{
    short nParentSlot;   // slot of the parent in the node pool, -1 for a root
    short nSegmentIndex; // the segment driven to reach the node
    short nRoadNode;     // the road node reached
    unsigned short fActualCost;    // cost so far, 0.25-m units
    unsigned short fEstimatedCost; // straight-line distance to the goal, 0.25-m units

    float Total() const { return (static_cast<float>(fActualCost) + fEstimatedCost) * ASTAR_METRIC_SCALE; }

    // Null when the pool is empty.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *ptr);
};

// One navigator's search. Slot-pool record; its nodes go back to the node pool when it goes.
class AStarSearch : public bTNode<AStarSearch>
{
  public:
    AStarSearch(WRoadNav *nav, const UMath::Vector3 &goal, const UMath::Vector3 *goalDirection,
                const unsigned char *shortcutsAllowed);
    virtual ~AStarSearch();
    AStarSearch(const AStarSearch &) = delete;
    AStarSearch &operator=(const AStarSearch &) = delete;

    // Expands nodes for up to budgetMs milliseconds; the milliseconds used.
    float Service(float budgetMs);
    bool IsGoal(const AStarNode *node) const;
    AStarNode *FindOpenNode(int roadNode, int segment) const;
    AStarNode *FindClosedNode(int roadNode, int segment) const;
    // The open list's order: a's total cost is not above b's.
    static bool AStarCheckFlip(const AStarNode *a, const AStarNode *b);
    bool Admissible(const WRoadSegment &segment, bool fromStart, WRoadNav::EPathType pathType);

    AStarSearchState GetState() const { return nState; }
    const AStarNode *GetSolution() const { return pSolution; }
    WRoadNav *GetRoadNav() const { return pRoadNav; }
    int GetServices() const { return nServices; }
    int GetSteps() const { return nSteps; }
    float GetSearchTime() const { return fSearchTime; }
    int GetGoalSegment() const { return nGoalSegment; }

    // Null when the pool is empty.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *ptr);

  private:
    static unsigned short Cost(float metres);
    AStarNode *NewNode(int parentSlot, int segment, int roadNode, float actual);
    void InsertOpen(AStarNode *node);
    void Expand(AStarNode *node);
    // The route into the navigator once the search has ended.
    void WriteRoute();
    void FreeList(bTList<AStarNode> &list);

    AStarSearchState nState;
    AStarNode *pSolution;
    int nServices;
    int nSteps;
    float fSearchTime;
    unsigned int nShortcutCached;
    unsigned int nShortcutAllowed;
    const unsigned char *pShortcutAllowed;
    WRoadNav *pRoadNav;
    int pGoalNode; // road node by which the goal segment must be left, -1: either
    int nGoalSegment;
    UMath::Vector3 vGoalPosition;
    bTList<AStarNode> lOpen;
    bTList<AStarNode> lClosed;
};

class PathFinder : public Sim::Activity
{
  public:
    static constexpr int kNumNodes = 3072;
    static constexpr int kNumSearches = 16;
    static constexpr float kServiceMs = 1.0f;

    // The activity factory's entry: the single instance, made on the first call.
    static Sim::IActivity *Construct(Sim::Param params);
    PathFinder();
    ~PathFinder() override;

    bool OnTask(HSIMTASK__ *task, float dT) override;
    // Cancels the navigator's searches, then queues a new one; null when refused (16 queued, the
    // node pool nearly empty, or a race route without its shortcut allowances).
    AStarSearch *Submit(WRoadNav *nav, const UMath::Vector3 &goal, const UMath::Vector3 *goalDirection,
                        const unsigned char *shortcutsAllowed);
    void Cancel(WRoadNav *nav);
    AStarSearch *Pending(const WRoadNav *nav) const;
    // Services queued searches, first first, while this call has used less than budgetMs.
    float Service(float budgetMs);
    void ServiceAll();
    int NumSearches() const { return lSearches.CountElements(); }

    static PathFinder *Get() { return pInstance; }
    static SlotPool *AStarNodeSlotPool;
    static SlotPool *AStarSearchSlotPool;

    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

  private:
    static PathFinder *pInstance;
    HSIMTASK__ *mSimTask;
    bTList<AStarSearch> lSearches;
};

// Diagnostic prints of each search's time and steps.
extern bool bPathFinderPrints;
