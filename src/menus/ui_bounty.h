#pragma once
// uiRepSheetBounty: the reputation sheet's list of bounty spawn points, places where a pursuit
// can be started for bounty, in "SafeHouseBounty.fng" and "InGameBounty.fng" (argument non-zero
// in game). More points open as regions unlock (bins 12 and 8). The map glides to the highlighted
// point; a confirmed point (after the bounty tutorial, the first time) takes the player there
// with a pursuit: in game by a warp, from the safehouse by starting the career free roam at it.
// The grid owns its data; the screen owns its track-map streamer until an in-game tutorial
// deletes it. Main thread only.
#include "ui/array_scroller.h"

#include <cstdint>

class UITrackMapStreamer;
struct FEMultiImage;

extern const char *gTUTORIAL_MOVIE_BOUNTY;

// One spawn point of the list: its index in the gameplay manager's list.
class BountyDatum : public ArrayDatum
{
  public:
    BountyDatum(uint32_t icon, uint32_t description, int spawnIndex) : ArrayDatum(icon, description), index(spawnIndex)
    {
    }
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    int index;
};

// The marker key of the spawn point last activated.
extern uint32_t theMarker;

class uiRepSheetBounty : public ArrayScrollerMenu
{
  public:
    static constexpr int kMaxTags = 128;
    static constexpr int kAlwaysListed = 4;
    static constexpr int kListedFromFirstRegion = 8;
    static constexpr int kFirstRegionBin = 12;
    static constexpr int kSecondRegionBin = 8;

    explicit uiRepSheetBounty(ScreenConstructorData *sd);
    ~uiRepSheetBounty() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void Setup();
    void RefreshTrack();
    void RefreshHeader() override;
    // Whether the j-th spawn point in tag order (from 0) is offered at the career's bin.
    static bool IsListed(int j, int currentBin);

    bool bIsInGame;
    UITrackMapStreamer *TrackMapStreamer;
    FEMultiImage *TrackMap = nullptr;
    // Entry t - 1: the index of the spawn point tagged t; -1 when no point has that tag.
    signed char orderedList[kMaxTags];
    bool tutorialPlaying = false;

  private:
    void PlayTutorialOrJump();
    void Jump();
};
