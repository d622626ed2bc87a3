#pragma once
// uiRepSheetMilestones: the reputation sheet's list of the pursuit milestones and speed traps of
// the shown rival's bin, in "SafeHouseMilestones.fng" and "InGameMilestones.fng" (argument
// non-zero in game). The highlighted entry's goal and reward are shown and the map glides to its
// jump marker; a confirmed entry (after the pursuit tutorial, the first time) takes the player
// there: in game by a warp, from the safehouse by starting the career free roam at it. The grid
// owns its data; the screen owns its track-map streamer until an in-game tutorial deletes it.
// Main thread only.
#include "ui/array_scroller.h"

#include <cstdint>

class GMilestone;
class GSpeedTrap;
class UITrackMapStreamer;
struct FEMultiImage;

extern const char *gTUTORIAL_MOVIE_PURSUIT;

// One milestone of the list; activating it picks it unless it is completed.
class MilestoneDatum : public ArrayDatum
{
  public:
    MilestoneDatum(uint32_t icon, uint32_t description, GMilestone *milestone)
        : ArrayDatum(icon, description), my_milestone(milestone)
    {
    }
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    // 0 for a milestone, 1 for a speed trap.
    virtual int GetType() const { return 0; }
    // Where the jump goes.
    virtual uint32_t GetJumpMarker() const;

    GMilestone *my_milestone;
};

class SpeedTrapDatum : public MilestoneDatum
{
  public:
    SpeedTrapDatum(uint32_t icon, uint32_t description, GSpeedTrap *trap)
        : MilestoneDatum(icon, description, nullptr), my_speedtrap(trap)
    {
    }
    int GetType() const override { return 1; }
    uint32_t GetJumpMarker() const override;

    GSpeedTrap *my_speedtrap;
};

// The entry last activated; null when that entry was completed.
extern MilestoneDatum *theMilestone;

class uiRepSheetMilestones : public ArrayScrollerMenu
{
  public:
    static constexpr uint32_t kTutorialHint = 0x99344537;
    static constexpr uint32_t kMarkerArrow = 0xAF51DD73;
    static constexpr uint32_t kRewardString = 0xB21D69BD;
    static constexpr uint32_t kGoalString = 0x028049D6;
    static constexpr uint32_t kInGameBackgroundObject = 0x2716CDBF;
    static constexpr float kMapZoom = 0.27f;

    explicit uiRepSheetMilestones(ScreenConstructorData *sd);
    ~uiRepSheetMilestones() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void Setup();
    void RefreshTrack();
    void RefreshHeader() override;
    void AddMilestone(GMilestone *milestone);
    void AddSpeedtrap(GSpeedTrap *trap);
    // The goal text of a milestone, e.g. "12" (minutes for a time goal).
    static void GoalText(const GMilestone &milestone, char *text, int size);
    // The trigger speed of a trap in whole units with the unit's text.
    static void SpeedText(const GSpeedTrap &trap, bool metric, char *text, int size);

    bool bIsInGame;
    UITrackMapStreamer *TrackMapStreamer;
    FEMultiImage *TrackMap = nullptr;

  private:
    void PlayTutorialOrJump();
    void Jump();
    void PrintMilestone(const GMilestone &milestone);
    void PrintSpeedTrap(const GSpeedTrap &trap);
    void RefreshMedals();
};
