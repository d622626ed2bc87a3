#pragma once
// UIQRChallengeSeries: the screen of "ChallengeSeries.fng": the races of bin 19 of the race
// database on the array scroller's grid of 4 by 3 image slots ("EVENT_ICON_<k>") with lock and
// completion marks, the highlighted race's reward, length, goal, lock text and track map, and the
// start of the chosen race after a confirmation and, when the profile asks for it, a transmission
// choice. The grid owns its data; the screen owns its track-map streamer. Main thread only.
#include "ui/array_scroller.h"

#include <cstdint>

class GRaceParameters;
class UITrackMapStreamer;
struct FEMultiImage;

// One race of the grid.
class ChallengeDatum : public ArrayDatum
{
  public:
    ChallengeDatum(uint32_t icon, uint32_t description, GRaceParameters *r) : ArrayDatum(icon, description), race(r) {}
    // The activate message picks the race, or none when it is locked.
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    GRaceParameters *race;
};

// The race picked by the last activation in the grid; null when it was locked.
extern GRaceParameters *theChallengeRace;

// The tollbooth tutorial's movie.
extern const char *gTUTORIAL_MOVIE_TOLLBOOTH;

class UIQRChallengeSeries : public ArrayScrollerMenu
{
  public:
    static constexpr int kWidth = 4;
    static constexpr int kHeight = 3;
    static constexpr uint32_t kGridDescription = 0x0790CE49;
    static constexpr uint32_t kMsgTransmission1 = 0x5F5E3886;
    static constexpr uint32_t kMsgTransmission2 = 0x1A2826E1;
    static constexpr uint32_t kTutorialHint = 0x99344537;
    static constexpr uint32_t kTutorialDone = 0xC3960EB9;
    static constexpr uint32_t kPositionString = 0x5A856A34;
    static constexpr uint32_t kCountString = 0x2D4D22C8;
    static constexpr uint32_t kCashString = 0x0013C45E;
    static constexpr uint32_t kLockString = 0x68215623;
    static constexpr uint32_t kGoalString = 0x7B230D64;

    explicit UIQRChallengeSeries(ScreenConstructorData *sd);
    ~UIQRChallengeSeries() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void RefreshHeader() override;
    void Setup();
    void AddRace(GRaceParameters *race);
    void ChooseTransmission();
    void StartRace();

    ChallengeDatum *GetSelectedDatum() const { return static_cast<ChallengeDatum *>(GetCurrentDatum()); }
    UITrackMapStreamer *GetTrackMapStreamer() const { return TrackMapStreamer; }
    // The lock text's label and its one or two race numbers for the datum at 1-based position n.
    static uint32_t LockText(int n, int *first, int *second);

    unsigned int prev_race_hash = 0;
    FEMultiImage *TrackMap = nullptr;

  private:
    void RefreshMarks();

    UITrackMapStreamer *TrackMapStreamer;
};
