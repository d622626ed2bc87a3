#pragma once
// Clans: spatial buckets of skid marks, one per 64 x 64 cell (render x and y) that holds the
// first point of a skid set. The display frame rejects a whole clan with one size and one box
// test; at most 40 clans exist (ClanSlotPool, main pool), and a new cell evicts the least recently
// used clan with all its sets. A clan owns its sets. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"

class SkidSet;
class SlotPool;
class eView;

constexpr int kNumClans = 40;
constexpr float kClanCellSize = 64.0f; // world units

class Clan : public bTNode<Clan>
{
  public:
    Clan(bVector3 *point, unsigned int hash);
    // Destroys every set filed here.
    ~Clan();
    Clan(const Clan &) = delete;
    Clan &operator=(const Clan &) = delete;

    // From ClanSlotPool; null when it has no slot.
    static void *operator new(size_t bytes) noexcept;
    static void operator delete(void *slot);

    bPList<SkidSet> SkidSetList;
    unsigned int Hash;
    int LastUpdateTime; // WorldTime (1/60 s frames) when last touched
    bVector3 Position;  // the point that made the clan
    bVector3 BBoxMin;
    bVector3 BBoxMax;
};

// Most recently used first.
extern bTList<Clan> ClanList;
extern SlotPool *ClanSlotPool;

// (iy << 16) + (ix & 0xFFFF) with ix = floor(x / 64), iy likewise.
unsigned int GetClanHash(const bVector3 *point);
void InitClans();
void FlushClans();
void CloseClans();
// The clan of the point's cell, made (evicting the least recently used when all 40 exist) when
// missing; null only without the pool.
Clan *GetClan(bVector3 *point);
void RenderClans(eView *view);
