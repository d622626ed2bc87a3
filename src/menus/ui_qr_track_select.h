#pragma once
// UIQRTrackSelect: the track select of "Track_Select.fng". It lists every race of the current
// race mode that may be raced outside the career, by career bin (21, then 15 down to 1, world
// races before boss races) and city region, marks the races not yet unlocked, shows the
// highlighted race's track map, length and record, and writes the accepted race into the
// quick-race settings of its type. Owns its list and its track-map streamer. Main thread only.
#include "menus/qr_selectable.h"
#include "ui/menu_screen.h"
#include "ui/scroll_dir.h"

#include <cstdint>

struct FEMultiImage;
class UITrackMapStreamer;

class UIQRTrackSelect : public MenuScreen
{
  public:
    static constexpr uint32_t kTitle = 0xB71B576D;
    static constexpr uint32_t kLockString = 0x68215623;
    static constexpr uint32_t kAcceptHint = 0xE08434FC;
    static constexpr uint32_t kLockGroup = 0x6B67D70B;
    static constexpr uint32_t kLengthString = 0xB5154999;
    static constexpr uint32_t kRecordString = 0xB515499C;

    explicit UIQRTrackSelect(ScreenConstructorData *sd);
    ~UIQRTrackSelect() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();
    void BuildPresetTrackList();
    void TryToAddTrack(GRaceParameters *race, int unlockFilter, int bin);
    void SetSelectedTrack(GRaceParameters *race);
    void ScrollTracks(eScrollDir dir);
    void ScrollRegions(eScrollDir dir);
    void RefreshHeader();

    // The limited build's races (flag: GetTobrinBuild).
    static bool IsLimitedBuildRace(int flag, const char *eventId);
    // Region filter after one step: 0 to 3 with wrap.
    static int StepRegion(int bits, int dir);
    // The race length in the shown unit (km or miles).
    static float LengthInUnits(float metres, bool metric);
    // A stored top speed (km/h) in the shown unit.
    static float TopSpeedInUnits(float kmh, bool metric);
    static uint32_t TitleLabel(int raceMode);

    UITrackMapStreamer *TrackMapStreamer;
    bTList<SelectableTrack> Tracks;
    SelectableTrack *pCurrentNode = nullptr;
    GRaceParameters *pCurrentTrack = nullptr;
    FEMultiImage *TrackMap = nullptr;
    uint32_t MapHash = 0;

  private:
    void RestartMap();
    void ShowRecord(GRaceParameters *race, bool metric);
    void LeaveToOptions();
};
