#pragma once
// Two small screens of the career story. The engage-event dialog ("EngageEventDialog.fng")
// offers a career event reached in the world: its kind, track, laps, length, police, the
// player's best scores on it, the prize and its track map; the answer goes to the gameplay
// scripts as a message and the dialog closes. The time-lapse screen ("SixDaysLater.fng") shows
// a story caption over a fade, closes itself when the caption's animation ends and tells the
// scripts. Main thread only.
#include "ui/menu_screen.h"

class GRaceParameters;
class GRuntimeInstance;
class UITrackMapStreamer;
struct FEMultiImage;
struct FEString;
struct GRaceSaveInfo;

namespace nsEngageEventDialog
{
class EngageEventDialog : public MenuScreen
{
  public:
    static constexpr const char *kPackage = "EngageEventDialog.fng";
    static constexpr uint32_t kAcceptButton = 0xD72F002A;  // "ACCEPT_BUTTON"
    static constexpr uint32_t kDeclineButton = 0x694B896E; // "DECLINE_BUTTON"
    static constexpr uint32_t kRaceIcon = 0xAD9E232A;
    static constexpr uint32_t kEventName = 0xA01B9361; // "EVENT_NAME"
    static constexpr uint32_t kTrackName = 0xF601F2D4; // "TRACK_NAME"
    static constexpr uint32_t kLaps = 0x644AB208;      // "LAPS_DATA"
    static constexpr uint32_t kDistance = 0xBCE13923;  // "DISTANCE_DATA"
    static constexpr uint32_t kPolice = 0x762F1D7A;
    static constexpr uint32_t kBestTime = 0x8FD41BB4;     // "BEST_TIME_DATA"
    static constexpr uint32_t kAverageSpeed = 0x35D1AB83; // "AVERAGE_SPEED_DATA"
    static constexpr uint32_t kTopSpeed = 0xDE9145FB;     // "TOP_SPEED_DATA"
    static constexpr uint32_t kCash = 0x45276F1F;
    static constexpr uint32_t kTrackMap = 0x0F365871; // "TRACK_MAP"
    // Labels.
    // The police row reads the track options' traffic levels: "high" for a race with police,
    // "none" for one without. The level "low" (0x73C615A3) there would tell the player of police
    // in a race that has none.
    static constexpr uint32_t kPoliceOn = 0x61D1C5A5;
    static constexpr uint32_t kPoliceOff = 0x8CDC3937;
    static constexpr uint32_t kNoBestTime = 0x472AA00A;
    static constexpr uint32_t kKilometres = 0x8569A26A; // "HUD_KMS"
    static constexpr uint32_t kMiles = 0x867DCFD9;      // "HUD_MILES"
    static constexpr uint32_t kKph = 0x8569A25F;
    static constexpr uint32_t kMph = 0x8569AB44;

    explicit EngageEventDialog(ScreenConstructorData *sd);
    ~EngageEventDialog() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    static void NotifyTheGameAcceptEvent();
    static void NotifyTheGameDeclineEvent();

    GRuntimeInstance *mpRaceActivity;
    UITrackMapStreamer *MapStreamer = nullptr;
    FEMultiImage *TrackMap = nullptr;
    // No race for the activity: the dialog closes without answering.
    bool mNoRace = false;

  private:
    void ShowRace(GRaceParameters &race, bool metric);
    void ShowScores(GRaceParameters &race, const GRaceSaveInfo *scores, bool metric);
    void Close();
};
} // namespace nsEngageEventDialog

class SixDaysLater : public MenuScreen
{
  public:
    static constexpr const char *kPackage = "SixDaysLater.fng";
    static constexpr uint32_t kCaption = 0xB769701E;
    static constexpr uint32_t kBackdrop = 0x53D9EB7E;
    static constexpr uint32_t kFadeScript = 0x014035FB;
    static constexpr uint32_t kAppear = 0x5079C8F8;  // "APPEAR"
    static constexpr uint32_t kAnimate = 0x5A8E4EBE; // "ANIMATE"

    // The argument is the caption's number less one.
    explicit SixDaysLater(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    FEString *mpDataMainString = nullptr;
    int mStringMode;
    bool mDone = false;
};
