#pragma once
// Skid marks: the dark tyre streaks on the road. A SkidMaker (one per tyre) adds cross-sections to
// its current SkidSet while the tyre slides; a set holds up to 8 and is filed in the clan of its
// first point (clans.h), which culls and draws it. Sets come from SkidSetSlotPool (made by
// InitSkids in auxiliary memory, never grown); when it is full the set least recently created or
// drawn is dropped, so a new mark never fails. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"

class Car;
class Clan;
class SlotPool;
class eView;
struct TextureInfo;

constexpr int kNumSkidSegments = 8;
constexpr int kNumSkidTerrainTypes = 29;
constexpr int kNumSkidSets = 512; // the world's pool size

// One cross-section of a mark: the centre point and the half-width vector across the track.
struct SkidSegment
{
    float Position[3];            // world units, render axes
    signed char DeltaPosition[3]; // half-width vector x 64
    unsigned char Intensity;      // darkness, 255 x the intensity given

    // Half-width components of 127/64 or more are held at 127/64 rather than wrapping sign.
    void SetPoints(const bVector3 *point, const bVector3 *delta);
    // delta may be null.
    void GetPoints(bVector3 *point, bVector3 *delta) const;
    // point + half-width and point - half-width.
    void GetEndPoints(bVector3 *left, bVector3 *right) const;
};
static_assert(sizeof(SkidSegment) == 16, "a skid cross-section is 16 bytes");

class SkidSet;

class SkidMaker
{
  public:
    SkidMaker() = default;
    // A set never outlives the maker it points back to.
    ~SkidMaker() { MakeNoSkid(); }
    SkidMaker(const SkidMaker &) = delete;
    SkidMaker &operator=(const SkidMaker &) = delete;

    // Adds a point: point and delta (half-width) in world units, terrain an index into the skid
    // textures, intensity 0..1. The car is not used.
    void MakeSkid(Car *car, bVector3 *point, bVector3 *delta, int terrain, float intensity);
    // Finishes the current set, when there is one.
    void MakeNoSkid();

    SkidSet *pSkidSet = nullptr;
};

class SkidSet : public bTNode<SkidSet>
{
  public:
    SkidSet(SkidMaker *maker, bVector3 *point, bVector3 *delta, int terrain, float intensity);
    ~SkidSet();
    SkidSet(const SkidSet &) = delete;
    SkidSet &operator=(const SkidSet &) = delete;

    // 1 when the set is full (the point was not taken), else 0.
    int AddSegment(bVector3 *point, bVector3 *delta, bool unused, float intensity);
    void FinishedAddingSkids();
    // fade is taken from every section's intensity.
    void Render(eView *view, unsigned char fade);

    // From SkidSetSlotPool; null when it has no slot.
    static void *operator new(size_t bytes) noexcept;
    static void operator delete(void *slot);

    bVector3 LastNormal;     // unit direction of the last segment added
    float LastSegmentLength; // world units gathered into the last segment
    Clan *pClan;
    bPNode *pClanNode;     // this set's node in its clan's list
    SkidMaker *pSkidMaker; // null once the set is finished
    int TheTerrainType;
    bVector3 Position; // the first point
    bVector3 BBoxMax;
    bVector3 BBoxMin;
    SkidSegment SkidSegments[kNumSkidSegments];
    int NumSkidSegments;
    bVector3 BBoxCentre;
};

// Most recently created or drawn first.
extern bTList<SkidSet> SkidSetList;
extern SlotPool *SkidSetSlotPool;
extern TextureInfo *SkidTextureInfo[kNumSkidTerrainTypes];

void InitSkids(int numSets);
void CloseSkids();
// A set for the maker from its first point, filed in its clan; null (nothing made) without the
// pool or a clan to file it in.
SkidSet *CreateNewSkidSet(SkidMaker *maker, bVector3 *point, bVector3 *delta, int terrain, float intensity);
void DeleteThisSkid(SkidSet *set);
void DeleteAllSkids();
// Draws the clan's visible sets, fading them out between 10 and 4 pixels.
void RenderSkids(eView *view, Clan *clan);
// The fade a set of that pixel size gets: 0 above 10 pixels, up to 213 at 5.
unsigned char SkidFadeForPixelSize(int pixels);
