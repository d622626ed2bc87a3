#pragma once
// UIQRChallengeSeries: the screen of "ChallengeSeries.fng": the races of bin 19 of the race
// database as a grid of 4 by 3 icons with lock and completion marks, the highlighted race's
// reward, length, goal, lock text and track map, and the start of the chosen race after a
// confirmation and, when the profile asks for it, a transmission choice. Owns its data and its
// track-map streamer.
// TODO: the array scroller menu takes the grid over (its slots, scrolling and sounds); until then
// this screen keeps the selection itself and scrolls the grid by rows. Main thread only.
#include "ui/menu_screen.h"

#include <cstdint>

class GRaceParameters;
class UITrackMapStreamer;
struct FEMultiImage;

// One race of the grid.
struct ChallengeDatum
{
    uint32_t icon = 0;
    uint32_t description = 0;
    bool enabled = true;
    bool greyedOut = false;
    bool locked = false;
    bool checked = false;
    GRaceParameters *race = nullptr;

    // The activate message picks the race, or none when it is locked.
    void NotificationMessage(uint32_t msg);
};

// The race picked by the last activation in the grid; null when it was locked.
extern GRaceParameters *theChallengeRace;

// The tollbooth tutorial's movie.
extern const char *gTUTORIAL_MOVIE_TOLLBOOTH;

class UIQRChallengeSeries : public MenuScreen
{
  public:
    static constexpr int kWidth = 4;
    static constexpr int kHeight = 3;
    static constexpr int kMaxData = 128;
    static constexpr uint32_t kMsgTransmission1 = 0x5F5E3886;
    static constexpr uint32_t kMsgTransmission2 = 0x1A2826E1;
    static constexpr uint32_t kTutorialHint = 0x99344537;
    static constexpr uint32_t kTutorialDone = 0xC3960EB9;
    static constexpr uint32_t kLockString = 0x68215623;
    static constexpr uint32_t kGoalString = 0x7B230D64;

    explicit UIQRChallengeSeries(ScreenConstructorData *sd);
    ~UIQRChallengeSeries() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void Setup();
    void AddRace(GRaceParameters *race);
    void RefreshHeader();
    void ChooseTransmission();
    void StartRace();

    int GetNumData() const { return mNumData; }
    const ChallengeDatum *GetDatum(int i) const { return i >= 0 && i < mNumData ? &mData[i] : nullptr; }
    int GetSelected() const { return mSelected; }
    int GetStart() const { return mStart; }
    int GetNumSlots() const { return mNumSlots; }
    void SetSelected(int index);
    UITrackMapStreamer *GetTrackMapStreamer() const { return TrackMapStreamer; }
    // The lock text's label and its one or two race numbers for the datum at 1-based position n.
    static uint32_t LockText(int n, int *first, int *second);

    unsigned int prev_race_hash = 0;
    FEMultiImage *TrackMap = nullptr;

  private:
    void Move(int dx, int dy);
    void RefreshMarks();
    ChallengeDatum *Selected() { return mSelected >= 0 && mSelected < mNumData ? &mData[mSelected] : nullptr; }

    UITrackMapStreamer *TrackMapStreamer;
    ChallengeDatum mData[kMaxData];
    int mNumData = 0;
    int mSelected = -1;
    int mStart = 0; // the datum in the first slot
    int mNumSlots = 0;
    uint32_t mSlotImages[kWidth * kHeight] = {};
};
