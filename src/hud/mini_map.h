#pragma once
// The minimap: the tile streamer that keeps the map's compressed tiles ("chops") from their
// chunks and decompresses the 2 x 2 nearest the car, and the HUD element that places the tiles
// and the icons of police, racers and gameplay locations around the car. Main thread only.
#include "base/bvector.h"
#include "hud/hud_element.h"
#include "ui/fe_types.h"

#include <cstdint>

struct bChunk;
struct TrackInfo;
class IPlayer;
class ISimable;
class IVehicle;
class GIcon;

constexpr uint32_t BCHUNK_MINI_MAP = 0x0003A100;

// The kinds of the world map and minimap, one bit each (the profile's map filter keeps one bit
// per kind).
enum eWorldMapItemType : unsigned int
{
    WMIT_NONE = 0,
    WMIT_PLAYER_CAR = 0x1,
    WMIT_COP_CAR = 0x2,
    WMIT_COP_HELI = 0x4,
    WMIT_ROADBLOCK = 0x8,
    WMIT_SPRINT_RACE = 0x10,
    WMIT_CIRCUIT_RACE = 0x20,
    WMIT_DRAG_RACE = 0x40,
    WMIT_LAP_KO_RACE = 0x80,
    WMIT_TOLLBOOTH_RACE = 0x100,
    WMIT_SPEED_TRAP_RACE = 0x200,
    WMIT_RIVAL_RACE = 0x400,
    WMIT_SAFEHOUSE = 0x800,
    WMIT_CAR_LOT = 0x1000,
    WMIT_SHOP = 0x2000,
    WMIT_HIDING_SPOT = 0x4000,
    WMIT_PURSUIT_BREAKER = 0x8000,
    WMIT_SPEED_TRAP = 0x10000,
    WMIT_TOKEN = 0x20000,
};

// ChoppedMiniMapManager: the map's 8 x 8 tiles. Each tile chunk (0x3A100) holds one compressed
// container whose bytes are a chunk stream with the tile's texture "<map header>_CHOP<n>"; the
// manager keeps a pointer into the loaded chunk (not owned: the chunk stays in its resource
// file) and decompresses at most NumSections tiles into buffers of its own (128-aligned, main
// pool), whose chunks it loads and unloads as embedded chunks. Tiles are numbered by load order;
// a tile chunk that is damaged, or one more than the table holds, is refused with a report and
// nothing kept. One instance, made once by the front end's start-up and never destroyed.
class ChoppedMiniMapManager
{
  public:
    static constexpr int kNumChops = 64;
    static constexpr int kChopsPerRow = 8;
    static constexpr int kDefaultSections = 9;
    // The most bytes one tile decompresses to: a 256 x 256 32-bit texture with its pack.
    static constexpr uint32_t kMaxUncompressedChop = 0x48000;

    struct UncompressedMiniMap
    {
        int ChopNum = -1;
        bChunk *Chunks = nullptr; // owned; null: the slot is free
        int SizeofChunks = 0;
    };

    static void Init()
    {
        if (!gInstance)
            gInstance = new ChoppedMiniMapManager(kDefaultSections);
    }
    static ChoppedMiniMapManager *Get() { return gInstance; }

    explicit ChoppedMiniMapManager(int slots);
    ~ChoppedMiniMapManager();
    ChoppedMiniMapManager(const ChoppedMiniMapManager &) = delete;
    ChoppedMiniMapManager &operator=(const ChoppedMiniMapManager &) = delete;

    // 1 for a tile chunk (kept or refused), 0 for any other chunk.
    int Loader(bChunk *chunk);
    int Unloader(bChunk *chunk);
    // At most 63 characters of name are kept.
    void SetMapHeader(const char *name);
    const char *GetMapHeader() const { return map_header; }
    void GetTextureName(char *buf, int size, int chop) const;
    // Afterwards exactly the listed chops that exist are decompressed; (null, 0) frees every slot.
    void UncompressMaps(const short *chops, int count);

    int GetLoadingChopNum() const { return LoadingChopNum; }
    bool IsChopLoaded(int chop) const { return chop >= 0 && chop < kNumChops && CompressedMiniMaps[chop] != nullptr; }
    // The slot's chop, or -1 for a free slot.
    int GetSlotChop(int slot) const;
    bool IsChopDecompressed(int chop) const;
    int GetNumSections() const { return NumSections; }

  private:
    int Refuse(bChunk *chunk, const char *why);
    void FreeSlot(UncompressedMiniMap &slot);
    void Decompress(UncompressedMiniMap &slot, int chop);

    static inline ChoppedMiniMapManager *gInstance = nullptr;

    int LoadingChopNum = 0;
    int NumSections;
    char map_header[64] = {};
    // Per chop, the container inside its loaded chunk (its header is read from these bytes, never
    // swapped in place) and the container's size as checked against the chunk.
    const unsigned char *CompressedMiniMaps[kNumChops] = {};
    unsigned CompressedSizes[kNumChops] = {};
    UncompressedMiniMap *UncompressedMiniMaps;
};

int LoaderMiniMap(bChunk *chunk);
int UnloaderMiniMap(bChunk *chunk);

// Minimap: the HUD element of the map window (mask 0x40010000). It picks the 2 x 2 tiles whose
// shared corner is nearest the car, moves and turns them so the car stays at the map's home
// position, and places up to eight police cars, the helicopter, up to eight racers, the second
// local player and up to eight icons of each gameplay type, fading them towards the rim. Built by
// FEngHud with the HUD package; the HUD reaches it directly (no interface). Main thread only.
class Minimap : public HudElement
{
  public:
    static constexpr unsigned long long kMask = 0x40010000ull;
    static constexpr int kMaxCops = 8;
    static constexpr int kMaxRacers = 8;
    static constexpr int kMaxIconsPerType = 8;
    static constexpr int kNumIconTypes = 17;
    static constexpr float kTilePixels = 128.0f;
    static constexpr float kRim = 0.06f;        // map units from the car where icons stop
    static constexpr float kFadeStart = 0.125f; // beyond it icons fade ...
    static constexpr float kFadeEnd = 0.23f;    // ... to nothing here
    static constexpr float kIconScale = 1024.0f; // pixels per map unit

    struct GameplayIconInfo
    {
        int mIconType; // GIcon::Type
        eWorldMapItemType mItemType;
        const char *mElementString;
        unsigned int mWorldMapTitle;
        unsigned int mworldIconTexHash;
    };
    static const GameplayIconInfo kGameplayIconInfo[kNumIconTypes];

    // Tweakables.
    static inline int MinimapShowNonPursuitCops = 0;
    static inline int MinimapShowPursuitCops = 1;
    static inline float MinimapPivotX = 0.0f;
    static inline float MinimapPivotY = 0.0f;
    static inline float MinimapMaxSpeed = 100.0f; // m/s

    Minimap(const char *package, int player);
    ~Minimap() override;

    void Update(IPlayer *player) override;
    void RefreshMapItems();
    void AdjustForWidescreen(bool wide);

    // A world-plane point (m) in map coordinates, 0..1 across the track's calibrated map square,
    // y growing downwards. Without track information, or with a map width that is not a positive
    // number, the point is (0, 0).
    static void ConvertPos(const bVector2 &source, bVector2 &destination, const TrackInfo *track);
    // The map-plane position (z, -x) of the object and its forward direction, which stays as the
    // caller set it when the object has no collision body.
    static void GetVehicleVectors(bVector2 &pos, bVector2 &dir, const ISimable *obj);
    // The 2 x 2 chops (top-left, top-right, bottom-left, bottom-right) around a normalised map
    // position and the car's offset from their shared corner, in tiles. False, nothing written,
    // for a position that is not a number or lies more than kMaxMapsAway maps off the map.
    static bool ChooseChops(const bVector2 &normalised, short chops[4], bVector2 &offset);
    static constexpr float kMaxMapsAway = 64.0f;
    // The distance fade of an icon r map units from the car.
    static float IconAlpha(float r, bool gpsTarget);
    // Whether the icon is drawn as the GPS's target; clears its GPS flag once the GPS is off.
    static bool TakeGPSTarget(GIcon &icon);

    // Placement of one icon: a world position and direction (map plane) and whether it is the
    // GPS's target.
    void UpdateElementArt(const bVector2 &worldPos, const bVector2 &worldDir, FEObject *element, bool gpsTarget);

    bool IsRotatingWithPlayer() const { return MinimapRotateWithPlayer != 0; }
    float GetPolyRotation() const { return mPolyRotation; }
    const bVector2 &GetTrackTargetNormalized() const { return mTrackTargetNormalized; }
    const FEVector2 &GetTrackMapCentre() const { return mTrackMapCentre; }
    int GetCopFlashCounter() const { return mCopFlashCounter; }
    float GetSpeedZoomScale() const { return mSpeedZoomScale; }
    // The car's map position, heading and track as the last update left them, set from outside
    // for placements measured from a known point.
    void SetTrackTarget(const bVector2 &normalised, float rotationDegrees, const TrackInfo *track)
    {
        mTrackTargetNormalized = normalised;
        mPolyRotation = rotationDegrees;
        CurrentTrack = track;
        mSpeedZoomScale = 1.0f;
    }

  private:
    struct MiniMapItem
    {
        FEImage *pIcon;
        bVector2 ItemPosition;
        unsigned int ItemType;
        bool bHidden;
    };

    void SetupMinimap(IPlayer *player);
    void UpdateTrackMapArt();
    void UpdateCopElements(IVehicle *playerVehicle);
    void UpdateRacerElements();
    void UpdateSecondPlayer();
    void UpdateStaticItems();
    void UpdateGameplayIcons(IPlayer *player);
    void UpdateIconElement(FEImage *image, GIcon &icon);
    void HideHeli();
    void InitStaticMiniMapItems() {}

    MiniMapItem *StaticMiniMapItems = nullptr; // never filled: no static items exist
    int NumStaticMiniMapItems = 0;
    FEObject *TrackmapLayout;
    FEMultiImage *TrackmapArt[4];
    FEVector2 TrackmapArtUVs[4][2] = {};
    FEImage *TrackmapNorth;
    FEImage *mPlayerCarIndicator;
    FEImage *mPlayerCarIndicator2;
    const TrackInfo *CurrentTrack = nullptr;
    FEVector3 mMapDefaultPos{0.0f, 0.0f, 0.0f};
    float mSpeedZoomScale = 0.0f;
    float mPolyRotation = 0.0f; // degrees
    bVector2 mTrackTargetNormalized{0.0f, 0.0f};
    FEVector2 mTrackMapCentre{0.0f, 0.0f}; // pixels
    int mCopFlashCounter = -1;
    int MinimapRotateWithPlayer = 0;
    FEObject *mHeliElementArt;
    FEObject *mHeliLineOfSiteArt;
    FEImage *mCopElementArt[kMaxCops];
    FEImage *mRacerElementArt[kMaxRacers];
    FEImage *mCheckpointElementArt;
    FEImage *mGPSSelectionElementArt;
    FEImage *mGameplayIcons[kNumIconTypes][kMaxIconsPerType] = {};
};
