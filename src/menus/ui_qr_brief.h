#pragma once
// UIQRBrief: the quick-play brief of "Quick_Race_Brief.fng". It lists the cars of the first
// profile's stable that fit the career's progress and every race that may be raced outside the
// career, then spins a roulette over both for 30 ticks with random settings of the race's type,
// shows the draw (logos, race type, track, length, laps, opponents, traffic, AI skill, catch-up,
// performance bars) and starts the race on the scratch car record. Owns its lists. Main thread
// only.
#include "menus/qr_selectable.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_slider.h"
#include "ui/menu_screen.h"

#include <cstdint>

class FEPlayerCarDB;
struct FECarRecord;

namespace Physics::Info
{
struct Performance;
}

// The car's estimated performance with its customisation written in; false (performance left at
// its defaults) when the car has no attributes to rate.
bool QRCarPerformance(FEPlayerCarDB *stable, const FECarRecord *car, Physics::Info::Performance &performance);
// The label of the rival that unlocks a car, formatted with the rival's alias: n is the rival. A
// rival without an alias label is named by its number alone, with no gap left for the alias. The
// track select's locked race takes its own label (kQRRivalUnlocksRace) with the same arguments.
constexpr uint32_t kQRRivalUnlocksCar = 0x4EF2A115;
constexpr uint32_t kQRRivalUnlocksRace = 0xBD563BE5;
void QRRivalUnlockText(char *buffer, int size, int n, uint32_t label = kQRRivalUnlocksCar);

class UIQRBrief : public MenuScreen
{
  public:
    static constexpr int kRouletteSteps = 30;
    static constexpr uint32_t kUnlockNotice = 0xFE8FDBF7;
    static constexpr uint32_t kAISkillString = 0xB515499E;
    static constexpr uint32_t kCatchUpString = 0xB515499F;
    static constexpr uint32_t kMsgLoaderAppear = 0xA05A328E;

    explicit UIQRBrief(ScreenConstructorData *sd);
    ~UIQRBrief() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void BuildCarList();
    void BuildTrackList();
    // Pad button 5: a new draw; with no car or no race the brief goes back to the quick-race menu.
    void StartRoulette();
    // One tick of the roulette; the last one shows the drawn car.
    void StepRoulette();
    void RefreshDisplay();
    // The drawn settings: opponents, traffic (none shown for sprint and drag), AI skill, catch-up.
    static void ShowSettings(const char *package, int raceType, const RaceSettings &settings);
    // The race on the drawn car and race.
    void StartRace();
    // The drawn car into the scratch record and the drawn race as the start-up race; false when
    // nothing was drawn.
    bool CommitDraw();

    bTList<SelectableCar> FilteredCarsList;
    SelectableCar *pSelectedCar = nullptr;
    bTList<SelectableTrack> FilteredTracksList;
    SelectableTrack *pSelectedTrack = nullptr;
    RaceSettings raceSettings;
    int randomCount = 0;
    TwoStageSlider AccelerationSlider;
    TwoStageSlider TopSpeedSlider;
    TwoStageSlider HandlingSlider;

  private:
    void ShowDrawnCar();
    FECarRecord *SelectedCarRecord() const;
};
