// Streaming memory: which needed sections get memory in each allocating phase, what is unloaded
// or jettisoned when they do not fit, and hole filling, which compacts the pool by moving loaded
// sections after planning the moves on the pool's node list alone.
#include "track/track_streamer.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "data/resource_file.h"
#include "host/os_cache.h"
#include "render/display_frame.h"
#include "render/draw_sync.h"
#include "render/solids.h"
#include "render/texture.h"
#include "track/ts_memory_pool.h"

#include <algorithm>
#include <cstring>

// Runs the memory step of an allocating phase: HandleMemoryAllocation repeats a trial in which
// AllocateSectionMemory hands out blocks and FreeSectionMemory takes them back, until the trial
// leaves nothing missing or no remedy is left. Between trials it evicts, jettisons or compacts, in
// that order of preference. Compaction goes through DoHoleFilling, which asks HolePlanner for a
// list of moves and then has MoveSectionMemory carry them out. The parts share the pool's node
// list, each section's Status and pMemory, and the needed list, so a block and its section record
// must change together. Trials and plans work on the real pool and records, and each must be
// undone before the next begins.
int ForceHoleFillerMethod = -1;

namespace
{
constexpr int kSectionAllocFlags = 0x2087; // pool 7, best fit, 128-byte alignment
constexpr int kBundleProbeFlags = 0x2087;  // the same, for the probe of a whole bundle
constexpr int kSectionsPerAllocation = 99999;
constexpr int kMaxSectionsMovedPerPass = 15;
constexpr int kJettisonMargin = 16384; // bytes
constexpr int kNoAmountLimit = 0x7FFFFFFF;
constexpr int kMaxBlocksBetweenHoles = 32;
constexpr int kMethod1StartingSmallestBetween = 4096000; // bytes
// In the jettison scores the highest goes first and 0 means never. One is added for a section that
// is neither LOADED nor ACTIVATED, so the scores only order sections together with that step.
constexpr int kJettisonScoreShared = 1;
constexpr int kJettisonScoreSharedKind = 2;
constexpr int kJettisonScoreActivatedInPhase = 10000;
constexpr int kJettisonScoreScenery = 100;
constexpr int kJettisonScorePerClass = 10;

// The shared sections pass in every phase, and the regular phase takes whatever is still without
// memory. For example 2512 (letter Y) passes in the texture and regular phases but not in the
// geometry phase, while 2400 passes in all three.
bool QualifiesInPhase(int number, TrackStreamer::eLoadingPhase phase)
{
    if (IsRegionSharedSection(number))
        return true;
    if (phase == TrackStreamer::ALLOCATING_TEXTURE_SECTIONS)
        return IsTextureSection(number);
    if (phase == TrackStreamer::ALLOCATING_GEOMETRY_SECTIONS)
        return IsGeometrySection(number);
    return true;
}

uintptr_t AddressOf(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

void *PointerAt(uintptr_t address)
{
    return reinterpret_cast<void *>(address);
}
} // namespace

// --- Giving memory ---

// Places a whole bundle: a best-fit probe of its size, given back at once, then each member at
// its offset inside it, so that one read fills them all. False (nothing kept) when a member
// cannot be placed.
static bool AllocateDiscBundle(TSMemoryPool *pool, DiscBundleSection *bundle)
{
    // The probe only finds an address where the whole bundle fits. Nothing else may allocate from
    // the pool between giving it back and placing the members, or the address could be taken.
    void *probe = bQuillMalloc(bundle->FileSize, bundle->SectionName, 0, kBundleProbeFlags);
    if (probe == nullptr)
        return false;
    bFree(probe);
    const uintptr_t base = AddressOf(probe);
    for (int i = 0; i < bundle->NumMembers; ++i)
    {
        TrackStreamingSection *section = bundle->Members[i].pSection;
        // Member offsets count 128-byte units, so an offset of 3 places the member 384 bytes above
        // the base.
        const uintptr_t at = base + uintptr_t(bundle->Members[i].FileOffset) * DISC_BUNDLE_FILE_OFFSET_UNIT;
        const uintptr_t block = pool->Malloc(section->Size, section->SectionName, false, false, at);
        if (block == 0)
        {
            bReleasePrintf("TrackStreamer: member %s of bundle %s does not fit its place\n", section->SectionName,
                           bundle->SectionName);
            // Only members before the failing one hold a block. Returning them to UNLOADED lets
            // the caller's section loop still place them one by one.
            for (int j = 0; j < i; ++j)
            {
                TrackStreamingSection *given = bundle->Members[j].pSection;
                pool->Free(AddressOf(given->pMemory.Get()));
                given->pMemory = nullptr;
                given->pDiscBundle = nullptr;
                given->Status = UNLOADED;
            }
            return false;
        }
        section->pMemory = PointerAt(block);
        section->pDiscBundle = bundle;
        section->Status = ALLOCATED;
    }
    return true;
}

// One member that is not needed, or that already has memory, rules out the whole bundle:
// AllocateDiscBundle overwrites pMemory and Status of each member, so a member already in memory
// would lose its block.
static bool IsBundleWanted(const DiscBundleSection *bundle)
{
    for (int i = 0; i < bundle->NumMembers; ++i)
    {
        const TrackStreamingSection *section = bundle->Members[i].pSection;
        if (section->CurrentlyVisible == 0 || section->Status != UNLOADED)
            return false;
    }
    return true;
}

// Returns the bytes that found no place, 0 when everything eligible fitted. totalNeeded receives
// the bytes wanted, placed or not, for sections that were UNLOADED on entry. Blocks already given
// stay given when others are missing, so a caller that only measures must call FreeSectionMemory
// afterwards.
int TrackStreamer::AllocateSectionMemory(int *totalNeeded)
{
    int total = 0;
    int missing = 0;
    int given = 0;
    if (LoadingPhase == ALLOCATING_REGULAR_SECTIONS && pMemoryPool != nullptr)
    {
        // Bundles go first, while large free blocks are still unbroken. Their members become
        // ALLOCATED, so the section loop below skips them and their bytes are counted once,
        // through FileSize.
        for (DiscBundleSection *bundle = pDiscBundleSections; bundle != nullptr && bundle < pLastDiscBundleSection;
             bundle = bundle->GetNext())
        {
            if (!IsBundleWanted(bundle) || bundle->FileSize > bLargestMalloc(TRACK_STREAMER_MEMORY_POOL))
                continue;
            if (AllocateDiscBundle(pMemoryPool, bundle))
                total += bundle->FileSize;
        }
    }
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        TrackStreamingSection *section = CurrentStreamingSections[i];
        if (section->Status != UNLOADED || !QualifiesInPhase(section->SectionNumber, LoadingPhase))
            continue;
        total += section->Size;
        void *memory = nullptr;
        if (bLargestMalloc(TRACK_STREAMER_MEMORY_POOL) >= section->Size)
            memory = bQuillMalloc(section->Size, section->SectionName, 0, kSectionAllocFlags);
        // The pool can also refuse when its nodes are all in use.
        if (memory == nullptr)
        {
            // A miss does not end the loop: smaller sections later in the list may still fit. With
            // free blocks of 300 and needs of 500 and 200, the 200 is placed and 500 is returned.
            ++NumSectionsOutOfMemory;
            missing += section->Size;
            continue;
        }
        section->pMemory = memory;
        section->Status = ALLOCATED;
        if (++given >= kSectionsPerAllocation)
        {
            CurrentZoneAllocatedButIncomplete = true;
            return missing;
        }
    }
    CurrentZoneAllocatedButIncomplete = false;
    if (totalNeeded != nullptr)
        *totalNeeded = total;
    return missing;
}

// Takes back memory only from sections whose read has not started; LOADING, LOADED and ACTIVATED
// ones keep theirs. Resetting the out-of-memory count makes it describe the latest trial alone.
void TrackStreamer::FreeSectionMemory()
{
    NumSectionsOutOfMemory = 0;
    for (int i = 0; i < NumTrackStreamingSections; ++i)
    {
        TrackStreamingSection &section = pTrackStreamingSections[i];
        if (section.Status != ALLOCATED)
            continue;
        bFree(section.pMemory);
        section.Status = UNLOADED;
        section.pMemory = nullptr;
        section.pDiscBundle = nullptr;
    }
}

// Returns true when allocation is settled, even if some sections stay without memory, and false
// when it must be called again to go on. On true, the sections that fitted are left ALLOCATED,
// ready for reading.
bool TrackStreamer::HandleMemoryAllocation()
{
    while (UnloadLeastRecentlyUsedSection() != 0)
    {
    }
    NumSectionsMoved = 0;
    int needed = 0;
    int missing = 0;
    for (;;)
    {
        // Each pass starts from a pool without trial blocks, including those left by an earlier
        // call that returned false.
        FreeSectionMemory();
        missing = AllocateSectionMemory(&needed);
        if (missing == 0)
            break;
        // The copying of a large compaction is spread over frames.
        if (NumSectionsMoved > kMaxSectionsMovedPerPass)
            return false;
        FreeSectionMemory();
        if (UnloadLeastRecentlyUsedSection() != 0)
            continue;
        // Compares total free memory, not the largest block, because hole filling can join holes
        // but cannot create bytes. With 3000000 needed, jettisoning goes on until 3016384 are free
        // or nothing can be chosen.
        while (bCountFreeMemory(TRACK_STREAMER_MEMORY_POOL) < needed + kJettisonMargin)
        {
            CurrentZoneOutOfMemory = true;
            if (!JettisonLeastImportantSection())
                break;
            // This trial only measures the need again: the jettisoned section has left the needed
            // list, so the total may have dropped.
            AllocateSectionMemory(&needed);
            FreeSectionMemory();
        }
        if (DoHoleFilling(0))
            continue;
        CurrentZoneOutOfMemory = true;
        // The rest is tried before another section is thrown out: when the jettisoning above has
        // made room for it, no further needed section goes.
        missing = AllocateSectionMemory(&needed);
        if (missing == 0)
            break;
        FreeSectionMemory();
        if (JettisonLeastImportantSection())
            continue;
        // Nothing more can be jettisoned, so whatever fits is kept and the shortfall enters the
        // safety margin below.
        missing = AllocateSectionMemory(&needed);
        break;
    }
    int unneededPerm = 0;
    for (int i = 0; i < NumTrackStreamingSections; ++i)
    {
        const TrackStreamingSection &section = pTrackStreamingSections[i];
        if (section.CurrentlyVisible == 0 && section.Status != UNLOADED)
            unneededPerm += section.PermSize;
    }
    // Missing and jettisoned bytes count as debt, while the permanent part of unneeded sections
    // counts as recoverable. With 500000 free, none missing, 200000 jettisoned and 100000
    // unneeded, the margin is 400000. A negative margin means the needed sections exceed the pool.
    MemorySafetyMargin = bCountFreeMemory(TRACK_STREAMER_MEMORY_POOL) - (missing + AmountJettisoned) + unneededPerm;
    return true;
}

// --- Making room ---

int TrackStreamer::UnloadLeastRecentlyUsedSection()
{
    TrackStreamingSection *oldest = nullptr;
    for (int i = 0; i < NumTrackStreamingSections; ++i)
    {
        TrackStreamingSection &section = pTrackStreamingSections[i];
        if (section.Status == LOADED && section.CurrentlyVisible == 0 &&
            (oldest == nullptr || section.LastNeededTimestamp < oldest->LastNeededTimestamp))
            oldest = &section;
    }
    if (oldest == nullptr)
        return 0;
    // The size is read first because unloading may change the record.
    const int size = oldest->LoadedSize;
    UnloadSection(oldest);
    return size;
}

bool TrackStreamer::JettisonLeastImportantSection()
{
    // A full list ends jettisoning until it is emptied: the list must not overflow.
    if (NumJettisonedSections >= MAX_JETTISONED_SECTIONS)
        return false;
    TrackStreamingSection *section = ChooseSectionToJettison();
    if (section == nullptr)
        return false;
    JettisonSection(section);
    return true;
}

// Rates how readily a needed section is given up. In the texture phase without split screen, an
// ACTIVATED texture section scores 10000, a LOADED one 2 and an UNLOADED one 3; a LOADED scenery
// section of class 4 scores 140. Sections matching no branch, such as 2600, stay at 0.
static int JettisonScore(TrackStreamer &streamer, TrackStreamingSection *section)
{
    const int number = section->SectionNumber;
    const bool inPhaseActivated = section->Status == ACTIVATED && !streamer.SplitScreen;
    int score = 0;
    if (number == 2300 || number == 2400 || number == 2500)
        score = kJettisonScoreShared;
    else if (IsTextureSection(number))
        score = streamer.LoadingPhase == TrackStreamer::ALLOCATING_TEXTURE_SECTIONS && inPhaseActivated
                    ? kJettisonScoreActivatedInPhase
                    : kJettisonScoreSharedKind;
    else if (IsGeometrySection(number))
        score = streamer.LoadingPhase == TrackStreamer::ALLOCATING_GEOMETRY_SECTIONS && inPhaseActivated
                    ? kJettisonScoreActivatedInPhase
                    : kJettisonScoreSharedKind;
    else if (IsScenerySectionLetter(number))
    {
        int priorityClass = streamer.GetLoadingPriority(section, &streamer.StreamingPositionEntries[0], true);
        // With two positions the lower class counts, so a section that matters to either of them
        // is protected by that one.
        if (streamer.SplitScreen)
            priorityClass = std::min(priorityClass,
                                     streamer.GetLoadingPriority(section, &streamer.StreamingPositionEntries[1], true));
        score = kJettisonScoreScenery + kJettisonScorePerClass * priorityClass;
    }
    if (score != 0 && section->Status != LOADED && section->Status != ACTIVATED)
        ++score;
    return score;
}

TrackStreamingSection *TrackStreamer::ChooseSectionToJettison()
{
    TrackStreamingSection *best = nullptr;
    int bestScore = 0;
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        const int score = JettisonScore(*this, CurrentStreamingSections[i]);
        // Starting from 0 with a strict comparison keeps sections of score 0 from being chosen,
        // and leaves ties to the one listed first. Null is returned when nothing scores.
        if (score > bestScore)
        {
            best = CurrentStreamingSections[i];
            bestScore = score;
        }
    }
    return best;
}

// Takes a section off the needed list and remembers it for UnJettisonSections. AmountJettisoned
// grows by the full Size even if the section held no memory, since it records demand that was
// dropped.
void TrackStreamer::JettisonSection(TrackStreamingSection *section)
{
    if (NumJettisonedSections >= MAX_JETTISONED_SECTIONS)
    {
        bReleasePrintf("TrackStreamer: jettison list full, %s kept\n", section->SectionName);
        return;
    }
    AmountJettisoned += section->Size;
    JettisonedSections[NumJettisonedSections++] = section;
    if (section->Status == ACTIVATED)
        UnactivateSection(section);
    // The status is read again, so a section that UnactivateSection has just left LOADED is
    // unloaded in the same call.
    if (section->Status == LOADED)
        UnloadSection(section);
    section->CurrentlyVisible = 0;
    for (int i = 0; i < NumCurrentStreamingSections; ++i)
    {
        if (CurrentStreamingSections[i] != section)
            continue;
        // Closing the gap by shifting keeps the list's order, which is the order in which
        // AllocateSectionMemory hands out memory.
        for (int j = i + 1; j < NumCurrentStreamingSections; ++j)
            CurrentStreamingSections[j - 1] = CurrentStreamingSections[j];
        --NumCurrentStreamingSections;
        break;
    }
}

// Puts the jettisoned sections back at the end of the needed list without giving them memory; a
// later allocating pass does that, after the sections listed before them.
void TrackStreamer::UnJettisonSections()
{
    for (int i = 0; i < NumJettisonedSections; ++i)
    {
        if (NumCurrentStreamingSections >= MAX_CURRENT_STREAMING_SECTIONS)
        {
            bReleasePrintf("TrackStreamer: needed list full, jettisoned %s not restored\n",
                           JettisonedSections[i]->SectionName);
            continue;
        }
        JettisonedSections[i]->CurrentlyVisible = 1;
        CurrentStreamingSections[NumCurrentStreamingSections++] = JettisonedSections[i];
    }
    NumJettisonedSections = 0;
    AmountJettisoned = 0;
}

// --- Hole filling ---

namespace
{
// One plan of hole filling, made by moving blocks in the pool's node list (never the data) and
// undone at the end, so that the pool is left as it was found.
class HolePlanner
{
  public:
    HolePlanner(TrackStreamer &streamer, TSMemoryPool &pool, HoleMovement *moves, int capacity, int method,
                int targetSize, int amountLimit)
        : mStreamer(streamer), mPool(pool), mMoves(moves), mCapacity(capacity), mMethod(method),
          mTargetSize(targetSize), mAmountLimit(amountLimit)
    {
    }

    // The number of moves, or -1 when the plan failed; the amount moved either way.
    int Run(int *amountMoved)
    {
        // Tracing is off for the planned moves and their undoing, as neither is a real allocation;
        // the earlier setting comes back after Undo.
        const bool tracing = mPool.EnableTracing(false);
        const bool planned = Plan();
        Undo();
        mPool.EnableTracing(tracing);
        if (amountMoved != nullptr)
            *amountMoved = mAmountMoved;
        return planned ? mNumMoves : -1;
    }

  private:
    // Done ends a plan successfully although the goal may not be met, and its moves count. Fail
    // discards the plan.
    enum class Step
    {
        Move,
        Done,
        Fail,
    };

    // The goal is tested before each move, so a pool that already satisfies it gives a plan of no
    // moves.
    bool Plan()
    {
        for (;;)
        {
            if (GoalMet())
                return true;
            // With one hole or none there is nothing left to join, so methods 1 to 5 accept the
            // plan as it stands. Method 0 stops through Done instead.
            if (mMethod >= 1 && CountFreeBlocks() <= 1)
                return true;
            if (mNumMoves >= mCapacity)
                return false;
            HoleMovement move{};
            const Step step = PickMove(move);
            if (step == Step::Done)
                return true;
            if (step == Step::Fail || !Apply(move))
                return false;
            if (mAmountMoved > mAmountLimit)
                return false;
        }
    }

    // With a byte target, one free block of that size is enough. Without one, the goal is that
    // every needed section fits, found by a real trial allocation in the rearranged pool.
    bool GoalMet()
    {
        if (mTargetSize > 0)
            return mPool.GetLargestFreeBlock() >= mTargetSize;
        const int missing = mStreamer.AllocateSectionMemory(&mNeeded);
        // The trial blocks must go at once, or they would occupy the holes the next move is
        // planned into.
        mStreamer.FreeSectionMemory();
        return missing == 0;
    }

    int CountFreeBlocks()
    {
        int n = 0;
        for (TSMemoryNode *f = mPool.GetFirstFreeNode(); f; f = mPool.GetNextFreeNode(true, f))
            ++n;
        return n;
    }

    // Blocks already moved by this plan are sections' too: only those are ever moved.
    bool IsSectionBlock(const TSMemoryNode *node)
    {
        // A plan leaves section records alone, so a block it has moved is still recorded at its
        // old address and only the move list knows the new one. Lent blocks match neither test and
        // stay put.
        for (int i = 0; i < mNumMoves; ++i)
        {
            if (mMoves[i].DestAddress == node->Address)
                return true;
        }
        return mStreamer.FindSectionByAddress(node->Address) != nullptr;
    }

    Step PickMove(HoleMovement &move)
    {
        switch (mMethod)
        {
            case 0:
            case 2:
            case 3:
                return PickNeighbour(move);
            case 4:
            case 5:
                return PickBestScored(move);
            case 1:
                return PickBetweenHoles(move);
            default:
                return Step::Fail;
        }
    }

    static HoleMovement MoveTo(const TSMemoryNode *block, uintptr_t dest)
    {
        return HoleMovement{block->Address, dest, block->Size, 0};
    }

    // Methods 0, 2 and 3: the block next to the highest (0, 2) or lowest (3) hole slides into it.
    Step PickNeighbour(HoleMovement &move)
    {
        const bool up = mMethod == 3;
        TSMemoryNode *hole = mPool.GetNextFreeNode(up, nullptr);
        TSMemoryNode *block = hole ? mPool.GetNextAllocatedNode(up, hole) : nullptr;
        if (block == nullptr || !IsSectionBlock(block))
            return mMethod == 0 ? Step::Done : Step::Fail;
        // Going down, the block ends flush with the top of the hole: a 200-byte block at 800 below
        // a 300-byte hole at 1000 goes to 1100, and the free span becomes 800 to 1100. Going up,
        // it starts at the hole's address.
        move = MoveTo(block, up ? hole->Address : hole->Address + hole->Size - block->Size);
        return Step::Move;
    }

    static int FreeNeighbourSize(TSMemoryNode *neighbour)
    {
        return neighbour != nullptr && !neighbour->Allocated ? neighbour->Size : 0;
    }

    // Methods 4 and 5: of the blocks beyond the highest (4) or lowest (5) hole that still have
    // free memory beyond them, the one that frees the largest span.
    Step PickBestScored(HoleMovement &move)
    {
        const bool up = mMethod == 5;
        TSMemoryNode *hole = mPool.GetNextFreeNode(up, nullptr);
        TSMemoryNode *farthestFree = mPool.GetNextFreeNode(!up, nullptr);
        // A single hole has no other to be joined with.
        if (hole == nullptr || farthestFree == hole)
            return Step::Fail;
        TSMemoryNode *best = nullptr;
        int bestScore = 0;
        for (TSMemoryNode *block = mPool.GetNextAllocatedNode(up, hole); block;
             block = mPool.GetNextAllocatedNode(up, block))
        {
            const bool freeBeyond =
                up ? block->Address < farthestFree->Address : block->Address > farthestFree->Address;
            if (!freeBeyond)
                break;
            // The hole's own neighbour may be larger than the hole: it slides over it.
            const bool fits = block->Size <= hole->Size || mPool.GetNextNode(up, hole) == block;
            if (!fits || !IsSectionBlock(block))
                continue;
            // The score is the free span left if the block goes elsewhere: 400 bytes with 100 free
            // below and 50 free above score 550. Ties keep the block nearer the hole.
            const int score = block->Size + FreeNeighbourSize(mPool.GetNextNode(false, block)) +
                              FreeNeighbourSize(mPool.GetNextNode(true, block));
            if (best == nullptr || score > bestScore)
            {
                best = block;
                bestScore = score;
            }
        }
        if (best == nullptr)
            return Step::Fail;
        move = MoveTo(best, up ? hole->Address : hole->Address + hole->Size - best->Size);
        return Step::Move;
    }

    // Method 1: empties the gap between two consecutive holes whose blocks can each go to another
    // hole, preferring the pair that joins enough memory while moving the fewest bytes.
    Step PickBetweenHoles(HoleMovement &move)
    {
        TSMemoryNode *holes[TS_MEMORY_POOL_NUM_NODES];
        int numHoles = 0;
        for (TSMemoryNode *f = mPool.GetFirstFreeNode(); f; f = mPool.GetNextFreeNode(true, f))
            holes[numHoles++] = f;
        TSMemoryNode *bestBlock = nullptr;
        uintptr_t bestDest = 0;
        int bestGain = 0;
        int bestBetween = kMethod1StartingSmallestBetween;
        bool enoughFound = false;
        for (int k = 0; k + 1 < numHoles; ++k)
        {
            Gap gap;
            if (!EvaluateGap(holes, numHoles, k, gap))
                continue;
            const int joined = holes[k]->Size + holes[k + 1]->Size;
            // Emptying the gap yields both holes plus what lay between: holes of 300 and 200
            // around 100 bytes give 600. Among gaps that reach the need, the one with fewest bytes
            // to move wins. Until such a gap turns up, the best net gain is kept, here 500 - 100 =
            // 400; afterwards gains no longer count.
            if (joined + gap.between >= mNeeded && gap.between < bestBetween)
            {
                enoughFound = true;
                bestBetween = gap.between;
            }
            else if (enoughFound || joined - gap.between <= bestGain)
                continue;
            else
                bestGain = joined - gap.between;
            bestBlock = gap.largest;
            bestDest = gap.largestDest;
        }
        if (bestBlock == nullptr || !IsSectionBlock(bestBlock))
            return Step::Fail;
        // Only the gap's largest block moves in this step. The remaining ones are considered
        // afresh in the next round of Plan.
        move = MoveTo(bestBlock, bestDest);
        return Step::Move;
    }

    struct Gap
    {
        int between = 0; // bytes of the blocks looked at
        TSMemoryNode *largest = nullptr;
        uintptr_t largestDest = 0;
    };

    // The blocks between holes k and k + 1 (at most 32 looked at), and whether each, largest
    // first, gets another hole of its own at least as large, the first such in address order.
    bool EvaluateGap(TSMemoryNode *const *holes, int numHoles, int k, Gap &gap)
    {
        TSMemoryNode *blocks[kMaxBlocksBetweenHoles];
        int numBlocks = 0;
        for (TSMemoryNode *n = mPool.GetNextNode(true, holes[k]);
             n && n != holes[k + 1] && numBlocks < kMaxBlocksBetweenHoles; n = mPool.GetNextNode(true, n))
        {
            blocks[numBlocks++] = n;
            gap.between += n->Size;
        }
        // Large blocks choose first so that small ones do not use up the only hole that fits. With
        // blocks of 100 and 300 and holes of 350 and 120, the 300 takes the 350 and the 100 takes
        // the 120; the other way round the 300 would have no place.
        std::stable_sort(blocks, blocks + numBlocks,
                         [](const TSMemoryNode *a, const TSMemoryNode *b) { return a->Size > b->Size; });
        bool taken[TS_MEMORY_POOL_NUM_NODES] = {};
        // The two holes around the gap are excluded, since filling either would defeat joining
        // them.
        taken[k] = taken[k + 1] = true;
        for (int b = 0; b < numBlocks; ++b)
        {
            int j = 0;
            while (j < numHoles && (taken[j] || holes[j]->Size < blocks[b]->Size))
                ++j;
            if (j == numHoles)
                return false;
            taken[j] = true;
            if (b == 0)
            {
                gap.largest = blocks[0];
                gap.largestDest = holes[j]->Address;
            }
        }
        // False when no block lies between the holes, as there is then nothing to move.
        return gap.largest != nullptr;
    }

    bool Apply(const HoleMovement &move)
    {
        TSMemoryNode *block = mPool.GetFirstAllocatedNode();
        while (block && block->Address != move.SourceAddress)
            block = mPool.GetNextAllocatedNode(true, block);
        if (block == nullptr)
            return false;
        // The name is copied because freeing the block gives up its node, and the failure path
        // below needs the name again.
        char name[sizeof(block->DebugName)];
        memcpy(name, block->DebugName, sizeof(name));
        // Freeing before allocating lets the destination overlap the source, as it does when a
        // block slides into a hole smaller than itself.
        mPool.Free(move.SourceAddress);
        if (mPool.Malloc(move.Size, "HoleMovement", false, false, move.DestAddress) == 0)
        {
            // Out of nodes: the block goes back where it was and the plan ends.
            mPool.Malloc(move.Size, name, false, false, move.SourceAddress);
            return false;
        }
        mMoves[mNumMoves] = move;
        mMoves[mNumMoves].Checksum = mPool.GetPoolChecksum();
        ++mNumMoves;
        mAmountMoved += move.Size;
        return true;
    }

    void Undo()
    {
        // Undoing runs backwards because a later move may occupy space an earlier one vacated. If
        // A left 1000 and B then moved to 1000, B must leave before A can return.
        for (int i = mNumMoves - 1; i >= 0; --i)
        {
            const HoleMovement &move = mMoves[i];
            mPool.Free(move.DestAddress);
            // A block moved twice has an intermediate address that no section record holds, so it
            // gets the stand-by name until its first move is undone too.
            const TrackStreamingSection *section = mStreamer.FindSectionByAddress(move.SourceAddress);
            mPool.Malloc(move.Size, section ? section->SectionName : "UndoHoleMovement", false, false,
                         move.SourceAddress);
        }
    }

    TrackStreamer &mStreamer;
    TSMemoryPool &mPool;
    HoleMovement *mMoves;
    int mCapacity;
    int mMethod;
    int mTargetSize;
    int mAmountLimit;
    // Written only by the trial allocation in GoalMet. With a byte target it stays -1, so method
    // 1's size test passes for every gap and the fewest bytes between holes decide.
    int mNeeded = -1;
    int mNumMoves = 0;
    int mAmountMoved = 0;
};

// Rendering may still be reading the data about to move. One wait serves all moves made under the
// same frame counter.
void WaitForRenderingOncePerFrame(TrackStreamer &streamer)
{
    const unsigned int frame = static_cast<unsigned int>(eFrameCounter);
    if (streamer.LastWaitUntilRenderingDoneFrameCount == frame)
        return;
    eWaitUntilRenderingDone();
    streamer.LastWaitUntilRenderingDoneFrameCount = frame;
}

// Carries out one planned move: the block in the pool, then the section's data. False (nothing
// changed) when the move cannot be made.
bool MoveSectionMemory(TrackStreamer &streamer, const HoleMovement &move)
{
    TSMemoryPool &pool = *streamer.pMemoryPool;
    TrackStreamingSection *section = streamer.FindSectionByAddress(move.SourceAddress);
    // Plans move section memory only; anything else here is lent memory, never moved.
    if (section == nullptr)
    {
        bReleasePrintf("TrackStreamer: hole movement from a block that is no section's, stopped\n");
        return false;
    }
    WaitForRenderingOncePerFrame(streamer);
    pool.Free(move.SourceAddress);
    if (pool.Malloc(move.Size, section->SectionName, false, false, move.DestAddress) == 0)
    {
        pool.Malloc(move.Size, section->SectionName, false, false, move.SourceAddress);
        return false;
    }
    bChunk *dest = static_cast<bChunk *>(PointerAt(move.DestAddress));
    bChunk *source = static_cast<bChunk *>(PointerAt(move.SourceAddress));
    if (section->Status == ACTIVATED)
    {
        // Duplicate checks are relaxed only around MoveChunks, and both settings are restored
        // before its result is examined, so the failure path leaves them as they were.
        ++AllowDuplicateSolids;
        const int textureWarning = DuplicateTextureWarningEnabled;
        SetDuplicateTextureWarning(0);
        const bool moved = MoveChunks(dest, source, section->LoadedSize, section->SectionName);
        SetDuplicateTextureWarning(textureWarning);
        --AllowDuplicateSolids;
        if (!moved)
        {
            // The data stayed where it was: so does its block.
            pool.Free(move.DestAddress);
            pool.Malloc(move.Size, section->SectionName, false, false, move.SourceAddress);
            return false;
        }
        DCStoreRange(dest, static_cast<u32>(section->LoadedSize));
    }
    else
    {
        eWaitUntilRenderingDone();
        // Source and destination can overlap when a block slides by less than its own size, which
        // memcpy does not allow.
        memmove(dest, source, static_cast<size_t>(section->LoadedSize));
    }
    // The record follows only after the data has arrived. A later move of the same block in this
    // plan starts from this address and finds its section through it.
    section->pMemory = dest;
    ++streamer.NumSectionsMoved;
    PPCSync();
    return true;
}
} // namespace

// Fills moves and returns their number, 0 when the goal is already met and -1 when the plan failed
// or there is no pool. The entries are usable only when the result is positive, and only while the
// pool keeps its present layout.
int TrackStreamer::BuildHoleMovements(HoleMovement *moves, int capacity, int method, int targetSize, int *amountMoved,
                                      int amountLimit)
{
    if (pMemoryPool == nullptr)
    {
        if (amountMoved != nullptr)
            *amountMoved = 0;
        return -1;
    }
    HolePlanner planner(*this, *pMemoryPool, moves, capacity, method, targetSize, amountLimit);
    return planner.Run(amountMoved);
}

// Returns true when a plan was found and begun, which tells the caller to try allocating again.
// False means that no method produced a move, or that planning was ruled out beforehand.
bool TrackStreamer::DoHoleFilling(int targetSize)
{
    if (pMemoryPool == nullptr)
        return false;
    const char *lentBetweenHoles = nullptr;
    CountUserAllocations(&lentBetweenHoles);
    if (lentBetweenHoles != nullptr)
        return false;

    HoleMovement moves[MAX_HOLE_MOVEMENTS];
    int method = -1;
    int amountMoved = 0;
    if (ForceHoleFillerMethod >= 0)
    {
        if (BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, ForceHoleFillerMethod, targetSize, &amountMoved,
                               kNoAmountLimit) > 0)
            method = ForceHoleFillerMethod;
    }
    else
    {
        int best = kNoAmountLimit;
        for (int m = 1; m <= 5; ++m)
        {
            // The best amount so far is the limit for the next method, so a costlier plan is cut
            // short: after one that moves 900000 bytes, another fails as soon as it exceeds that.
            // The strict comparison gives ties to the lower method number.
            if (BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, m, targetSize, &amountMoved, best) > 0 &&
                amountMoved < best)
            {
                method = m;
                best = amountMoved;
            }
        }
    }
    if (method < 0)
        return false;
    // The winning plan is built again because later methods have overwritten the shared array.
    // Each plan was undone, so the pool is unchanged and the same moves result.
    const int numMoves =
        BuildHoleMovements(moves, MAX_HOLE_MOVEMENTS, method, targetSize, &amountMoved, kNoAmountLimit);
    for (int i = 0; i < numMoves; ++i)
    {
        // Later moves count on the space earlier ones vacated, so the first that cannot be made
        // ends the plan; those already made remain valid.
        if (!MoveSectionMemory(*this, moves[i]))
            break;
    }
    return true;
}
