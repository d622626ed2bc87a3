#pragma once
// UITrackMapStreamer: shows a map of the city, or of one race's part of it, in a multi-image of a
// UI package. The maps are textures of the streaming pack "TRACKS\L2RA\TrackMaps.bin"; exactly
// one map texture is resident at a time (the race's, a region-unlock map or the whole city), and
// two cubics animate which part of it is shown (zoom: extent in texture units, pan: centre). In
// a race (game-flow state 6) it borrows 0x60000 bytes of the track-streaming pool (7) and holds
// the track streamer's zone switching while it lives. One streamer at a time; its owner forwards
// the tick to UpdateAnimation. Main thread only; the callbacks arrive during the frame.
#include "base/bvector.h"
#include "main/cubic.h"

#include <cstdint>

class GRaceParameters;
struct FEMultiImage;

class UITrackMapStreamer
{
  public:
    static constexpr const char *kPackName = "TRACKS\\L2RA\\TrackMaps.bin";
    static constexpr int kInGamePoolBytes = 0x60000;
    static constexpr int kInGamePool = 7;
    static constexpr float kBoundsMargin = 0.125f;

    UITrackMapStreamer();
    virtual ~UITrackMapStreamer();
    UITrackMapStreamer(const UITrackMapStreamer &) = delete;
    UITrackMapStreamer &operator=(const UITrackMapStreamer &) = delete;

    // Chooses the map: the race's, else region unlock n (not 0), else the city. The third
    // argument is not used.
    void Init(GRaceParameters *race, FEMultiImage *image, int, int regionUnlock);
    // Advances both cubics by this frame's real time and shows the rectangle.
    void UpdateAnimation();
    void UpdateMap();
    void ZoomTo(const bVector2 &zoom);
    void PanTo(const bVector2 &pan);
    void SetZoom(const bVector2 &zoom);
    void SetPan(const bVector2 &pan);
    void ZoomToTrack();
    void PanToTrack();
    void ResetZoom(bool useTrack);
    void ResetPan(bool useTrack);
    void SetZoomSpeed(float seconds);
    void SetPanSpeed(float seconds);
    // 1 / zoom x; 1 for a zoom of 0.
    float GetZoomFactor() const;
    // The pan less (0.5, 0.5).
    void GetPan(bVector2 &pan) const;
    unsigned int CalcMapTextureHash() const;
    // a and b come preset to (0, 0) and (1, 1); with a race its box widened by kBoundsMargin.
    void CalcBoundsForRace(bVector2 &a, bVector2 &b) const;
    void SetMapPackLoaded();
    void SetMapLoaded(unsigned int hash);
    void MakeSpaceInPoolCallback();

    // The pack's and the pool's callbacks carry the streamer's handle, never its address.
    static void MapPackLoadCallback(void *handle);
    static void MapLoadCallback(int hash);
    static void MakeSpaceInPoolCallbackBridge(int handle);
    static UITrackMapStreamer *GetInstance() { return pInstance; }

    bool bMapPackLoaded = false;
    bool bMakeSpaceInPoolComplete = false;
    bool bLoadingMap = false;
    bool bUseTrackStreamerMem = false;
    int MemPoolNum = 0;
    GRaceParameters *pCurrentTrack = nullptr;
    FEMultiImage *TrackMap = nullptr;
    unsigned int MapHash = 0;
    int RegionUnlock = 0;
    tCubic2D ZoomCubic;
    tCubic2D PanCubic;
    bool bUsingTrackForAnim = true;

  private:
    void RequestPack();
    void RequestMap();

    int mHandle = 0;
    bool mTearingDown = false;
    static inline UITrackMapStreamer *pInstance = nullptr;
};
