/*
 * Finds routes over the road network by A* search, spread over several simulation steps. FindPath
 * queues at most one search per navigator; the activity's task serves the queue from its head
 * within a time budget, and a search that ends writes its segments and any turn-around into the
 * navigator before it is deleted. Searches and nodes live in two slot pools owned by the activity,
 * so it must exist before a request is made. Step counts and times go through the input log, so
 * that a replay repeats the same work.
 */
#include "world/path_finder.h"

#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "input/joylog.h"
#include "sim/sim.h"
#include "world/road_nav_math.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// When set, a search prints its state and totals once, as it ends.
bool bPathFinderPrints = false;
PathFinder *PathFinder::pInstance = nullptr;
SlotPool *PathFinder::AStarNodeSlotPool = nullptr;
SlotPool *PathFinder::AStarSearchSlotPool = nullptr;

namespace
{
// Only places the goal on a segment when the caller gives no direction. pGoalNode then stays -1,
// so this vector never decides from which end the goal segment must be entered.
const UMath::Vector3 kDefaultGoalDirection = {1.0f, 0.0f, 0.0f};

Sim::IActivity::Prototype gPathFinderPrototype(UCrc32("PathFinder"), &PathFinder::Construct);

float Distance(int roadNode, const UMath::Vector3 &goal)
{
    return RoadMath::Distance(WRoadNetwork::GetNode(static_cast<unsigned int>(roadNode)).fPosition, goal);
}

// Copies the bits instead of converting the value, so a time of 1.37 ms comes back from the
// integer log exactly and not as 1.
unsigned int FloatBits(float f)
{
    unsigned int bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// The queue is walked by its nodes: its sentinel is no search.
AStarSearch *SearchOf(bNode *node)
{
    return static_cast<AStarSearch *>(static_cast<bTNode<AStarSearch> *>(node));
}

float BitsFloat(unsigned int bits)
{
    float f;
    memcpy(&f, &bits, sizeof(f));
    return f;
}
} // namespace

// Records --------------------------------------------------------------------------------------

void *AStarNode::operator new(std::size_t) noexcept
{
    // Without a pool, or when bMalloc returns null, the new expression gives null and skips the
    // constructor, because this operator is noexcept. Callers must therefore test the result of
    // new.
    SlotPool *pool = PathFinder::AStarNodeSlotPool;
    return pool != nullptr ? bMalloc(pool) : nullptr;
}

void AStarNode::operator delete(void *ptr)
{
    if (ptr != nullptr)
        bFree(PathFinder::AStarNodeSlotPool, ptr);
}

void *AStarSearch::operator new(std::size_t) noexcept
{
    SlotPool *pool = PathFinder::AStarSearchSlotPool;
    return pool != nullptr ? bMalloc(pool) : nullptr;
}

void AStarSearch::operator delete(void *ptr)
{
    if (ptr != nullptr)
        bFree(PathFinder::AStarSearchSlotPool, ptr);
}

// The search ------------------------------------------------------------------------------------

unsigned short AStarSearch::Cost(float metres)
{
    // Saturates at about 16 km instead of wrapping, so the open list stays in order.
    float units = std::floor(metres / ASTAR_METRIC_SCALE + 0.5f);
    // The clamp has to come before the cast: converting a float outside the range of unsigned
    // short is undefined.
    return static_cast<unsigned short>(std::min(std::max(units, 0.0f), 65535.0f));
}

// A search can be decided here already. It then owns no nodes, but it is still queued, and its
// first Service call skips the loop and only writes the outcome, so early and late results reach
// the navigator by the same path. The navigator and the allowance array are kept as plain pointers
// and must stay alive until the search ends or is cancelled.
AStarSearch::AStarSearch(WRoadNav *nav, const UMath::Vector3 &goal, const UMath::Vector3 *goalDirection,
                         const unsigned char *shortcutsAllowed)
    : nState(ASTAR_SEARCHING), pSolution(nullptr), nServices(0), nSteps(0), fSearchTime(0.0f), nShortcutCached(0),
      nShortcutAllowed(0), pShortcutAllowed(shortcutsAllowed), pRoadNav(nav), pGoalNode(-1), nGoalSegment(-1),
      vGoalPosition(goal)
{
    bool raceRoute = nav->fPathType == WRoadNav::kPathRaceRoute;
    unsigned int shortcut = nav->GetShortcutNumber();
    if (shortcut != WRoadNav::kNoShortcut)
    {
        // Shortcut 5 gives mask 32. Numbers from 32 up give no bit, since shifting a 32-bit value
        // that far is undefined.
        unsigned int bit = shortcut < 32 ? 1u << shortcut : 0u;
        nShortcutCached |= bit;
        nShortcutAllowed |= bit;
        if (raceRoute && (shortcutsAllowed == nullptr || shortcutsAllowed[shortcut] == 0))
        {
            nState = ASTAR_NO_WAY;
            return;
        }
    }
    // The goal is placed with the requester's own filters, so that it lands on a kind of road the
    // requester may use. The race filter is passed on only while the network has a valid one.
    WRoadNav goalNav;
    goalNav.SetPathType(nav->fPathType);
    goalNav.SetTrafficFilter(nav->bTrafficFilter);
    goalNav.SetCopFilter(nav->bCopFilter);
    goalNav.SetDecisionFilter(nav->bDecisionFilter);
    goalNav.SetRaceFilter(nav->bRaceFilter && WRoadNetwork::IsRaceFilterValid());
    goalNav.InitAtPoint(goal, goalDirection != nullptr ? *goalDirection : kDefaultGoalDirection, false, 0.0f);
    // A requester without a valid segment has no node to start from (its index would read past
    // the network), so it gets no way, as an unplaced goal does.
    if (!goalNav.IsValid() || !nav->OnRoad())
    {
        nState = ASTAR_NO_WAY;
        return;
    }
    nGoalSegment = goalNav.fSegmentInd;
    // The goal is handed to the navigator before the search has run, so it is already set if no
    // way is found later.
    nav->SetPathGoal(static_cast<unsigned short>(nGoalSegment), goalNav.fSegTime);
    // The trail runs from the car up to the navigator, so its newest cookies lie on the
    // navigator's own segment: a goal further along that segment is still ahead of the trail and
    // needs its route (the root node reaches it at once), or the car would measure no way to it.
    const bool aheadOnOwnSegment =
        nGoalSegment == nav->fSegmentInd &&
        RoadMath::Dot(RoadMath::Sub(goal, nav->fPosition), nav->fForwardVector) > 0.0f;
    // The goal lies on road already covered by the trail, so no route is needed. The state is a
    // full way, yet with no solution node zero segments are written, and a race route turns that
    // into no way.
    if (nav->IsSegmentInCookieTrail(nGoalSegment, false) && !aheadOnOwnSegment)
    {
        nState = ASTAR_FULL_WAY;
        return;
    }
    const WRoadSegment &goalSegment = WRoadNetwork::GetSegment(static_cast<unsigned int>(nGoalSegment));
    // With a direction given, the route must also arrive at the node the goal faces; entering the
    // goal segment towards its other node does not count.
    if (goalDirection != nullptr)
        pGoalNode = goalSegment.fNodeIndex[goalNav.fNodeInd];

    // A node stands for a segment together with the road node it is left by. The roots share the
    // car's segment and cost 0: the distance from the car to either end is not counted. Parent
    // slot -1 marks them as the start of the chain.
    const WRoadSegment &own = nav->Segment();
    int ahead = own.fNodeIndex[nav->fNodeInd], behind = own.fNodeIndex[1 - nav->fNodeInd];
    if (AStarNode *root = NewNode(-1, nav->fSegmentInd, ahead, 0.0f))
        InsertOpen(root);
    // Others may start by turning around.
    if (!raceRoute)
        if (AStarNode *root = NewNode(-1, nav->fSegmentInd, behind, 0.0f))
            InsertOpen(root);
}

// A solution node has been taken from the open list and never enters the closed one, so it must be
// deleted separately; together the three steps free each node once.
AStarSearch::~AStarSearch()
{
    delete pSolution;
    FreeList(lOpen);
    FreeList(lClosed);
}

void AStarSearch::FreeList(bTList<AStarNode> &list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// Takes the cost so far in metres and adds the straight-line distance to the goal as the estimate,
// both stored in cost units. Slot, segment and road node numbers are narrowed to short, so they
// must not exceed 32767. Returns null when no slot is free.
AStarNode *AStarSearch::NewNode(int parentSlot, int segment, int roadNode, float actual)
{
    AStarNode *node = new AStarNode;
    if (node == nullptr)
        return nullptr;
    node->nParentSlot = static_cast<short>(parentSlot);
    node->nSegmentIndex = static_cast<short>(segment);
    node->nRoadNode = static_cast<short>(roadNode);
    node->fActualCost = Cost(actual);
    node->fEstimatedCost = Cost(Distance(roadNode, vGoalPosition));
    return node;
}

bool AStarSearch::AStarCheckFlip(const AStarNode *a, const AStarNode *b)
{
    return a->Total() <= b->Total();
}

void AStarSearch::InsertOpen(AStarNode *node)
{
    // Descending totals; a node goes after every node whose total is not below its own, so the
    // last inserted of equal totals is taken first (kept on purpose: searches repeat exactly).
    AStarNode *at = lOpen.GetHead();
    // With totals 90, 70, 50 in the list, a new 70 stops at the 50 and goes in before it. The
    // tail, 50, is expanded first, then the new 70, then the old one.
    while (!lOpen.EndOfList(at) && AStarCheckFlip(node, at))
        at = at->GetNext();
    node->AddBefore(at);
}

// The key is the pair of road node and segment: the same road node reached over another segment is
// a separate entry with its own cost.
AStarNode *AStarSearch::FindOpenNode(int roadNode, int segment) const
{
    for (AStarNode *n = lOpen.GetHead(); !lOpen.EndOfList(n); n = n->GetNext())
        if (n->nRoadNode == roadNode && n->nSegmentIndex == segment)
            return n;
    return nullptr;
}

AStarNode *AStarSearch::FindClosedNode(int roadNode, int segment) const
{
    for (AStarNode *n = lClosed.GetHead(); !lClosed.EndOfList(n); n = n->GetNext())
        if (n->nRoadNode == roadNode && n->nSegmentIndex == segment)
            return n;
    return nullptr;
}

bool AStarSearch::IsGoal(const AStarNode *node) const
{
    return node->nSegmentIndex == nGoalSegment && (pGoalNode < 0 || node->nRoadNode == pGoalNode);
}

// Decides whether a route may enter a segment from the given end. Cops obey only one-way roads and
// may cross barriers; GPS takes any shortcut; a player only the shortcut it is already on; a race
// route only those its array allows. The racer case asks the navigator and passes the search's two
// shortcut masks along.
bool AStarSearch::Admissible(const WRoadSegment &segment, bool fromStart, WRoadNav::EPathType pathType)
{
    // A one-way segment runs from node 0 to node 1, so entering it at node 1 is the wrong way.
    bool wrongWay = segment.IsOneWay() && !fromStart;
    bool barrier = segment.CrossesBarrier() || segment.CrossesDriveThroughBarrier();
    unsigned int shortcut = WRoadNetwork::Get().GetSegmentShortcutNumber(segment);
    switch (pathType)
    {
        case WRoadNav::kPathCop:
            return !wrongWay;
        case WRoadNav::kPathRacer:
            if (!pRoadNav->MakeShortcutDecision(shortcut, nShortcutCached, nShortcutAllowed))
                return false;
            return !wrongWay && !barrier;
        case WRoadNav::kPathGPS:
            return !wrongWay && !barrier;
        case WRoadNav::kPathPlayer:
            if (shortcut != WRoadNav::kNoShortcut && shortcut != pRoadNav->GetShortcutNumber())
                return false;
            return !wrongWay && !barrier;
        case WRoadNav::kPathRaceRoute:
            if (shortcut != WRoadNav::kNoShortcut && (pShortcutAllowed == nullptr || pShortcutAllowed[shortcut] == 0))
                return false;
            return !barrier && !wrongWay;
        default: // kPathNone, kPathChopper
            return true;
    }
}

// Expects a node that is in neither list: it has just been taken from the open list and goes to
// the closed one afterwards. Its slot number becomes the parent link of its children, so it has to
// stay allocated for the route to be traced back.
void AStarSearch::Expand(AStarNode *node)
{
    const WRoadNode &at = WRoadNetwork::GetNode(static_cast<unsigned int>(node->nRoadNode));
    const WRoadSegment &own = WRoadNetwork::GetSegment(static_cast<unsigned int>(node->nSegmentIndex));
    WRoadNav::EPathType pathType = pRoadNav->fPathType;
    int slot = PathFinder::AStarNodeSlotPool->GetSlotNumber(node);
    for (unsigned int i = 0; i < at.fNumSegments; ++i)
    {
        unsigned int index = at.fSegmentIndex[i];
        if (index == static_cast<unsigned int>(node->nSegmentIndex) || index >= WRoadNetwork::GetNumSegments())
            continue;
        const WRoadSegment &s = WRoadNetwork::GetSegment(index);
        // Two decision segments may not follow each other, except for cops.
        if (s.IsDecision() && own.IsDecision() && pathType != WRoadNav::kPathCop)
            continue;
        bool fromStart = s.fNodeIndex[0] == static_cast<unsigned int>(node->nRoadNode);
        if (!Admissible(s, fromStart, pathType))
            continue;
        float g = node->fActualCost * ASTAR_METRIC_SCALE + s.GetLength();
        int next = s.fNodeIndex[fromStart ? 1 : 0];
        AStarNode *open = FindOpenNode(next, static_cast<int>(index));
        AStarNode *closed = FindClosedNode(next, static_cast<int>(index));
        // An entry for the same pair that is no dearer makes this way pointless. A dearer one is
        // dropped from its list first, which also returns its slot before the child asks for one.
        // Dropping a closed node can leave links to its slot behind; WriteRoute guards against
        // those.
        if ((open != nullptr && open->fActualCost * ASTAR_METRIC_SCALE <= g) ||
            (closed != nullptr && closed->fActualCost * ASTAR_METRIC_SCALE <= g))
            continue;
        if (open != nullptr)
            delete open->Remove();
        if (closed != nullptr)
            delete closed->Remove();
        if (AStarNode *child = NewNode(slot, static_cast<int>(index), next, g))
            InsertOpen(child);
    }
}

// Runs the search until it is decided or the budget is spent, and returns the milliseconds used.
// Progress stays in the two lists, so the next call carries on where this one stopped.
float AStarSearch::Service(float budgetMs)
{
    ++nServices;
    unsigned int start = bGetTicker();
    // A replay expands exactly the recorded number of nodes and reports the recorded time.
    bool replay = Joylog::IsReplaying();
    int stepBudget = 0;
    float replayedMs = 0.0f;
    if (replay)
    {
        // A recording that ends before the time of this call was read goes on live (its last
        // entry ending the replay is still good).
        stepBudget = Joylog::GetData(32, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT);
        replay = Joylog::IsReplaying();
        replayedMs = BitsFloat(static_cast<unsigned int>(Joylog::GetData(32, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT)));
    }
    int steps = 0;
    SlotPool *pool = PathFinder::AStarNodeSlotPool;
    while (nState == ASTAR_SEARCHING)
    {
        // This test must stay ahead of the budget test. If a recorded call emptied the list after
        // 5 nodes, its sixth pass found no way; a replay with a budget of 5 steps would otherwise
        // stop there still searching.
        if (lOpen.IsEmpty())
        {
            nState = ASTAR_NO_WAY;
            break;
        }
        if (replay ? steps >= stepBudget : bGetTickerDifference(start) > budgetMs)
            break;
        // The list descends, so the tail has the lowest total. The goal is tested when a node is
        // taken and not when it is inserted, because a cheaper way to it may still turn up while
        // it waits.
        AStarNode *node = lOpen.RemoveTail();
        ++nSteps;
        ++steps;
        if (IsGoal(node))
        {
            nState = ASTAR_FULL_WAY;
            pSolution = node;
            break;
        }
        int segments = WRoadNetwork::GetNode(static_cast<unsigned int>(node->nRoadNode)).fNumSegments;
        // Expand skips the segment it came along, so a road node with 4 segments needs up to 3 new
        // slots. Checking beforehand keeps a node from being expanded with some of its children
        // missing.
        if (bCountFreeSlots(pool) < segments - 1)
        {
            // A race route accepts no partial result, so the node joins the closed list and is
            // freed with it. Other types settle for the route to this node, the one with the
            // lowest total, which need not be the nearest to the goal.
            if (pRoadNav->fPathType == WRoadNav::kPathRaceRoute)
            {
                nState = ASTAR_NO_WAY;
                lClosed.AddHead(node);
            }
            else
            {
                nState = ASTAR_HALF_WAY;
                pSolution = node;
            }
            break;
        }
        Expand(node);
        lClosed.AddHead(node);
    }
    // Writing the route comes before the clock is read, so its cost counts towards the budget. It
    // can also change the state to no way.
    if (nState != ASTAR_SEARCHING)
        WriteRoute();
    float used = bGetTickerDifference(start);
    // The recorded time is returned in place of the measured one, so that the queue loop stops
    // after the same search as it did in the recording.
    if (replay)
        used = replayedMs;
    else if (Joylog::IsCapturing())
    {
        // Steps first, then time: the replay branch above reads them in this order.
        Joylog::AddData(steps, 32, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT);
        Joylog::AddData(static_cast<int>(FloatBits(used)), 32, JOYLOG_CHANNEL_PATHFINDER_TIMEOUT);
    }
    fSearchTime += used;
    if (bPathFinderPrints && nState != ASTAR_SEARCHING)
        bReleasePrintf("PathFinder: state %d after %d steps in %d services\n", static_cast<int>(nState), nSteps,
                       nServices);
    return used;
}

// Turns the parent chain into the navigator's segment list, ordered from the car to the goal, and
// turns the navigator round where the route leaves behind it. Also runs for searches that found
// nothing, which gives an empty list.
void AStarSearch::WriteRoute()
{
    WRoadNav &nav = *pRoadNav;
    SlotPool *pool = PathFinder::AStarNodeSlotPool;
    // The chain from the solution back to its root; a parent slot outside the pool, or a chain
    // longer than the pool (a slot reused after its node was dropped), ends it.
    static const AStarNode *chain[PathFinder::kNumNodes];
    int count = 0;
    for (const AStarNode *n = pSolution; n != nullptr && count < PathFinder::kNumNodes;)
    {
        chain[count++] = n;
        if (n->nParentSlot < 0 || n->nParentSlot >= pool->CountTotalSlots())
            break;
        n = static_cast<const AStarNode *>(pool->GetSlot(n->nParentSlot));
    }
    // The chain was gathered from the goal end. After the reversal the root comes first, so the
    // cut in the next line keeps the part nearest the car.
    std::reverse(chain, chain + count);
    count = std::min(count, static_cast<int>(WRoadNav::kMaxPathSegments)); // dropped from the goal end

    bool raceRoute = nav.fPathType == WRoadNav::kPathRaceRoute;
    bool goalBehind = false, leavesBehind = false, repeated = false;
    if (count > 0 && nav.OnRoad())
    {
        if (nav.fSegmentInd == nGoalSegment)
            goalBehind = RoadMath::Dot(RoadMath::Sub(vGoalPosition, nav.fPosition), nav.fForwardVector) < 0.0f;
        int behind = nav.Segment().fNodeIndex[1 - nav.fNodeInd];
        // Only the first entry on the car's own segment counts: its road node tells by which end
        // the route leaves.
        for (int i = 0; i < count; ++i)
            if (chain[i]->nSegmentIndex == nav.fSegmentInd)
            {
                leavesBehind = chain[i]->nRoadNode == behind;
                break;
            }
        for (int i = 0; i < count && !repeated; ++i)
            for (int j = i + 1; j < count && !repeated; ++j)
                repeated = chain[i]->nSegmentIndex == chain[j]->nSegmentIndex;
    }
    // A race route must lead straight ahead and use no segment twice, so one that is empty, starts
    // with a turn or repeats a segment is thrown away even if the goal was reached. The navigator
    // falls back to steering by direction.
    if (raceRoute && (count == 0 || goalBehind || leavesBehind || repeated))
    {
        nav.fNavType = WRoadNav::kTypeDirection;
        nav.nPathSegments = 0;
        nState = ASTAR_NO_WAY;
        delete pSolution;
        pSolution = nullptr;
        return;
    }
    unsigned short *path = nav.MaybeAllocatePathSegments();
    // An empty result leaves the navigation type as it was and only sets the segment count to
    // zero.
    if (count > 0)
    {
        nav.fNavType = WRoadNav::kTypePath;
        if (goalBehind)
            nav.Reverse();
    }
    nav.nPathSegments = count;
    for (int i = 0; i < count; ++i)
        path[i] = static_cast<unsigned short>(chain[i]->nSegmentIndex);
    // Asked again after a turn towards the goal: the node behind may have changed.
    if (count > 0 && nav.OnRoad())
    {
        int behind = nav.Segment().fNodeIndex[1 - nav.fNodeInd];
        for (int i = 0; i < count; ++i)
            if (chain[i]->nSegmentIndex == nav.fSegmentInd)
            {
                if (chain[i]->nRoadNode == behind)
                    nav.Reverse();
                break;
            }
    }
    // GPS shows a complete route or none, so the segments of a half way are dropped. The state
    // itself stays a half way.
    if (nav.fPathType == WRoadNav::kPathGPS && nState != ASTAR_FULL_WAY)
        nav.nPathSegments = 0;
}

// The activity ---------------------------------------------------------------------------------

Sim::IActivity *PathFinder::Construct(Sim::Param)
{
    // There is one finder at a time: a second request for the activity gets the existing one.
    if (pInstance == nullptr)
        pInstance = new PathFinder();
    return pInstance;
}

PathFinder::PathFinder() : Sim::Activity(0), mSimTask(nullptr)
{
    AStarNodeSlotPool = bNewSlotPool(sizeof(AStarNode), kNumNodes, "AStarNodeSlotPool", 0);
    AStarSearchSlotPool = bNewSlotPool(sizeof(AStarSearch), kNumSearches, "AStarSearchSlotPool", 0);
    mSimTask = AddTask(UCrc32("AIVehicle"), 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE);
    Sim::ProfileTask(mSimTask, "PathFinder");
    pInstance = this;
}

// Searches go first, since their destructors give nodes back to the node pool and their own
// storage to the search pool. Deleting the pools earlier would leave those frees without a pool.
PathFinder::~PathFinder()
{
    while (!lSearches.IsEmpty())
        delete lSearches.RemoveHead();
    bDeleteSlotPool(AStarNodeSlotPool);
    bDeleteSlotPool(AStarSearchSlotPool);
    AStarNodeSlotPool = AStarSearchSlotPool = nullptr;
    RemoveTask(mSimTask);
    mSimTask = nullptr;
    if (pInstance == this)
        pInstance = nullptr;
}

void *PathFinder::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "PathFinder");
}

void PathFinder::operator delete(void *ptr, std::size_t size)
{
    gFastMem.Free(ptr, static_cast<unsigned int>(size), "PathFinder");
}

bool PathFinder::OnTask(HSIMTASK__ *task, float)
{
    if (task != mSimTask)
        return false;
    Service(kServiceMs);
    return true;
}

// Replaces any queued search of this navigator, which is gone even if the new request is then
// refused. Returns null when refused. The result belongs to the queue and is valid only until the
// search ends or is cancelled.
AStarSearch *PathFinder::Submit(WRoadNav *nav, const UMath::Vector3 &goal, const UMath::Vector3 *goalDirection,
                                const unsigned char *shortcutsAllowed)
{
    Cancel(nav);
    // A race route reads its allowances for every shortcut it meets.
    if (nav->GetPathType() == WRoadNav::kPathRaceRoute && shortcutsAllowed == nullptr)
        return nullptr;
    // The constructor may create two roots, one for each direction, so at least two node slots
    // must be free.
    if (bIsSlotPoolFull(AStarSearchSlotPool) || bCountFreeSlots(AStarNodeSlotPool) <= 1)
        return nullptr;
    AStarSearch *search = new AStarSearch(nav, goal, goalDirection, shortcutsAllowed);
    if (search != nullptr)
        lSearches.AddTail(search);
    return search;
}

void PathFinder::Cancel(WRoadNav *nav)
{
    const bList &queue = lSearches;
    for (bNode *n = queue.GetHead(); !queue.EndOfList(n);)
    {
        // The successor is read first because deleting the search frees the links the walk would
        // follow. A cancelled search writes nothing to its navigator.
        bNode *next = n->GetNext();
        AStarSearch *s = SearchOf(n);
        if (s->GetRoadNav() == nav)
            delete s->Remove();
        n = next;
    }
}

AStarSearch *PathFinder::Pending(const WRoadNav *nav) const
{
    const bList &queue = lSearches;
    for (bNode *n = queue.GetHead(); !queue.EndOfList(n); n = n->GetNext())
        if (SearchOf(n)->GetRoadNav() == nav)
            return SearchOf(n);
    return nullptr;
}

// Each search gets the whole budget, not what is left of it: with 2 ms, a first search that ends
// after 1.5 ms lets a second start and use about 2 ms more. A live search that is still undecided
// has used more than the budget, which ends the loop and keeps it at the head for the next call.
float PathFinder::Service(float budgetMs)
{
    float used = 0.0f;
    while (!lSearches.IsEmpty() && used < budgetMs)
    {
        AStarSearch *search = SearchOf(static_cast<const bList &>(lSearches).GetHead());
        used += search->Service(budgetMs);
        if (search->GetState() != ASTAR_SEARCHING)
            delete search->Remove();
    }
    return used;
}

// Empties the queue completely, including searches of other navigators, and blocks until that is
// done.
void PathFinder::ServiceAll()
{
    while (!lSearches.IsEmpty())
        Service(1000.0f);
}

// The navigator's side --------------------------------------------------------------------------

bool WRoadNav::FindPath(const UMath::Vector3 &goal, const UMath::Vector3 *goalDirection,
                        const unsigned char *shortcutsAllowed)
{
    PathFinder *finder = PathFinder::Get();
    if (finder == nullptr)
        return false;
    MaybeAllocatePathSegments();
    // A search already under way is kept and the new goal is ignored. To change the goal, the
    // caller has to cancel first.
    if (finder->Pending(this) != nullptr)
        return true;
    return finder->Submit(this, goal, goalDirection, shortcutsAllowed) != nullptr;
}

bool WRoadNav::FindPathNow(const UMath::Vector3 &goal, const UMath::Vector3 *goalDirection,
                           const unsigned char *shortcutsAllowed)
{
    if (!FindPath(goal, goalDirection, shortcutsAllowed))
        return false;
    // The result below tells whether segments were written. It is also false when the goal lay on
    // the cookie trail, where the search ends as a full way without segments.
    PathFinder::Get()->ServiceAll();
    return nPathSegments > 0;
}

bool WRoadNav::FindingPath() const
{
    return PathFinder::Get() != nullptr && PathFinder::Get()->Pending(this) != nullptr;
}

void WRoadNav::CancelPathFinding()
{
    if (PathFinder::Get() != nullptr)
        PathFinder::Get()->Cancel(this);
    // The old segments stay in place: the remaining distance now reads 0, but FindClosestOnPath
    // can still use them, as it does not look at the type.
    if (fNavType == kTypePath)
        fNavType = kTypeDirection;
}

float WRoadNav::GetPathDistanceRemaining() const
{
    if (fNavType != kTypePath || nPathSegments == 0 || !OnRoad())
        return 0.0f;
    // Counting starts at the car's own segment; if the car has left the path, the result is 0.
    int first = FindPathIndex(static_cast<unsigned int>(fSegmentInd));
    if (first < 0)
        return 0.0f;
    float total = 0.0f;
    for (int i = first; i < nPathSegments; ++i)
    {
        if (pPathSegments[i] >= WRoadNetwork::GetNumSegments())
            break;
        const WRoadSegment &s = WRoadNetwork::GetSegment(pPathSegments[i]);
        bool goal = pPathSegments[i] == nPathGoalSegment;
        // A car at 0.25 of a 100 m segment, then a 40 m segment, then a goal at 0.5 of 60 m gives
        // 75 + 40 + 30 = 145 m.
        float start = i == first ? fSegTime : 0.0f;
        float end = goal ? fPathGoalParam : 1.0f;
        float share = std::max(0.0f, end - start) * s.GetLength();
        const WRoad *road = WRoadNetwork::GetSegmentRoad(s);
        if (s.IsShortcut() && road != nullptr)
            share *= static_cast<float>(road->nScale) / 256.0f;
        total += share;
        if (goal)
            break;
    }
    return total;
}

bool WRoadNav::FindClosestOnPath(const UMath::Vector3 &point, UMath::Vector3 &closestPoint,
                                 UMath::Vector3 &direction, short &segment, float &t) const
{
    // On failure none of the outputs is written.
    if (nPathSegments == 0 || pPathSegments == nullptr || !WRoadNetwork::Exists() || !WRoadNetwork::IsValid())
        return false;
    const WRoadNetwork &net = WRoadNetwork::Get();
    int best = -1;
    float bestDist = 0.0f;
    for (int i = 0; i < nPathSegments; ++i)
    {
        if (pPathSegments[i] >= WRoadNetwork::GetNumSegments())
            continue;
        UMath::Vector3 closest;
        float tt = net.GetSegmentPointIntersect(WRoadNetwork::GetSegment(pPathSegments[i]), point, closest, true);
        float d = RoadMath::Distance(point, closest);
        // The strict comparison keeps the earlier segment when two are equally near, as at a
        // shared node.
        if (best < 0 || d < bestDist)
        {
            best = i;
            bestDist = d;
            closestPoint = closest;
            t = tt;
        }
    }
    if (best < 0)
        return false;
    const WRoadSegment &s = WRoadNetwork::GetSegment(pPathSegments[best]);
    auto touches = [](unsigned int other, unsigned int node)
    {
        if (other >= WRoadNetwork::GetNumSegments())
            return false;
        const WRoadSegment &o = WRoadNetwork::GetSegment(other);
        return o.fNodeIndex[0] == node || o.fNodeIndex[1] == node;
    };
    // A segment's own direction is taken to run from node 0 to node 1. If the best segment has
    // nodes 7 and 8 and the next one touches 7, the path runs from 8 to 7 and the direction is
    // flipped. The previous segment touching node 1 shows the same. A path of one segment has no
    // neighbour to ask and keeps the segment's direction.
    bool reversed = (best + 1 < nPathSegments && touches(pPathSegments[best + 1], s.fNodeIndex[0])) ||
                    (best > 0 && touches(pPathSegments[best - 1], s.fNodeIndex[1]));
    UMath::Vector3 p;
    net.GetPointAndVecOnSegment(s, t, p, direction);
    if (reversed)
        direction = RoadMath::Scale(direction, -1.0f);
    segment = static_cast<short>(pPathSegments[best]);
    return true;
}
