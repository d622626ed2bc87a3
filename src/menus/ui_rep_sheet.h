#pragma once
// The reputation sheet: the career's page per blacklist rival, in a safehouse package and an
// in-game package each (the screen argument is 0 in the front end, non-zero in game). The
// overview (uiRepSheetMain) shows the rival the career faces, the requirements met and the boss
// challenge; from it the race sheet, the milestone and bounty sheets (ui_milestone.h,
// ui_bounty.h), the rival challenge and the rival biography open. The rival challenge,
// biography and region unlock also serve as steps of the beaten-rival flow. The rival shown is
// the front-end database's iCurrentViewBin. Each screen owns its streamers. Main thread only.
#include "menus/ui_rep_sheet_rival_streamer.h"
#include "menus/ui_track_map_streamer.h"
#include "ui/array_scroller.h"
#include "ui/icon_scroller.h"
#include "ui/scroll_dir.h"

#include <cstdint>

struct CareerSettings;
class GRaceParameters;
struct FEImage;
struct FEMultiImage;

// The race last activated on the race sheet; null when the race sheet is built.
extern GRaceParameters *theRace;

namespace RepSheet
{
constexpr uint32_t kRivalImage = 0xC1F62308;
constexpr uint32_t kTagImage = 0xF5A2A087;
constexpr uint32_t kBackgroundImage = 0x2CBE1DD0;
constexpr uint32_t kStampImage = 0x7FE4020F;
constexpr uint32_t kStampBackgroundImage = 0x26869897;
constexpr uint32_t kSelectSoundMessage = 0x7B6B89D7;
constexpr uint32_t kPadButton0 = 0xC519BFBF; // + k for pad button k
constexpr uint32_t kPadButton4 = kPadButton0 + 4;
constexpr uint32_t kPositionString = 0x5A856A34;
constexpr uint32_t kCountString = 0x2D4D22C8;
constexpr uint32_t kHeaderIconImage = 0xF97EC5D5;
constexpr uint32_t kGridTitle = 0xBDE82FCC;
constexpr uint32_t kLockedMedal = 0x0018ED48;
constexpr uint32_t kCheckedMedal = 0x028FEADD;
constexpr uint32_t kKmhLabel = 0x8569A25F;
constexpr uint32_t kMphLabel = 0x8569AB44;
constexpr float kMsToKmh = 3.6f;
constexpr float kMsToMph = 2.23699f;
constexpr int kLastRivalBin = 15;
// The milestone and bounty sheets' tutorial hint, and the in-game background behind their movie.
constexpr uint32_t kTutorialHint = 0x99344537;
constexpr uint32_t kInGameBackgroundObject = 0x2716CDBF;
constexpr const char *kInGameBackground = "InGameBackground.fng";

// The first profile's career; null without the front-end database.
CareerSettings *Career();
void SetVisible(const char *package, uint32_t hash, bool visible);
// A sheet's tutorial movie the first time (done false): launched over the sheet (in game, the
// sheet's map streamer goes and the background hides), the hint and the map hidden; true then.
// Done before, the movie-finished message is queued at once, so that the jump follows; false.
bool PlaySheetTutorial(const char *package, bool inGame, const char *movie, bool done, UITrackMapStreamer **streamer);

// The rival's beaten stamp in the language; the challenge sheet keeps the English stamp on the
// Asian languages, whose own stamps only the overview has.
uint32_t DefeatedTexture(int language, bool rivalChallenge);
// A speed in m/s in the unit shown: km/h when metric, else mph.
float SpeedInUnits(float metresPerSecond, bool metric);
// Whether the first profile shows speeds and lengths in metric units.
bool IsMetric();
// The rival bin after scrolling from view: rivals from the current one up to the last, wrapping.
int StepViewBin(int view, int current, eScrollDir dir);

void PrintBountyAndCash(const char *package);
void PrintSheetTitle(const char *package, bool inGame);
void ShowConfirmation(const char *package, bool inGame, uint32_t textLabel);
void BackToOverview(bool inGame);
void StartRace(GRaceParameters *race, bool inGame);
// Player 1 plays from the pad that sent the message (param1 of a pad message).
void TakeSendersPort(uint32_t param1);
int ViewBin();
} // namespace RepSheet

// One option of the overview's carousel; activating it remembers which sheet to open.
class RepSheetIcon : public IconOption
{
  public:
    RepSheetIcon(uint32_t icon, uint32_t name, uint32_t optionId) : IconOption(icon, name, 0), id(optionId) {}
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;

    uint32_t id;
};

class uiRepSheetMain : public IconScrollerMenu
{
  public:
    static constexpr uint32_t kRaceWinsMark = 0x4C3B1536;
    static constexpr uint32_t kChallengesMark = 0x4C3B1537;
    static constexpr uint32_t kBountyMark = 0x4C3B1538;
    static constexpr uint32_t kMarkScript = 0xE6361F46;
    static constexpr uint32_t kChallengeObject = 0x55F6AA1A;
    static constexpr uint32_t kBeatenObject = 0x34D4433B;
    static constexpr uint32_t kMsgBeaten = 0xB4C144B1;
    static constexpr uint32_t kScrollArrows[2] = {0x47B22FCA, 0x72AD598C};

    explicit uiRepSheetMain(ScreenConstructorData *sd);
    ~uiRepSheetMain() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void Setup() override;
    void UpdateInfo();
    void ScrollRival(eScrollDir dir);
    uint32_t GetDefeatedTexture() const;
    void NotifyTextureLoaded();
    static void TextureLoadedCallback(void *screen);

    bool bIsInGame;
    bool bBossAvailable = false;
    bool bBossBeaten = false;
    FEImage *pRivalImg = nullptr;
    FEImage *pTagImg = nullptr;
    uint32_t DefeatedTextureHash = 0;
    uiRepSheetRivalStreamer RivalStreamer;

  private:
    void ShowRequirementMark(uint32_t mark, int value, int required);
    void OpenSelection();
};

// One race of the race sheet; activating it picks the race unless it is locked.
class RaceDatum : public ArrayDatum
{
  public:
    RaceDatum(uint32_t icon, uint32_t description, GRaceParameters *r) : ArrayDatum(icon, description), race(r) {}
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    GRaceParameters *race;
};

class UISafehouseRaceSheet : public ArrayScrollerMenu
{
  public:
    static constexpr uint32_t kAverageSpeedString = 0xEBD7F926;
    static constexpr uint32_t kTopSpeedString = 0xDE9145FB;
    static constexpr uint32_t kBestTimeString = 0x8FD41BB4;
    static constexpr uint32_t kNoBestTimeLabel = 0x472AA00A;

    explicit UISafehouseRaceSheet(ScreenConstructorData *sd);
    ~UISafehouseRaceSheet() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void Setup();
    bool AddRace(GRaceParameters *race);
    void RefreshHeader() override;
    void ToggleList() {}
    // A recorded speed word (hundredths of m/s) in the unit shown.
    static float RecordedSpeed(uint16_t word, bool metric);

    UITrackMapStreamer TrackMapStreamer;
    FEMultiImage *TrackMap = nullptr;
    bool bIsInGame;
    bool currentEvents = true;
    int currentIndex = 0;

  private:
    void PrintRace(GRaceParameters *race);
    void PrintRecords(GRaceParameters *race, bool metric);
    void RefreshMedals();
};

class uiRepSheetRival : public MenuScreen
{
  public:
    enum UIREPSHEETRIVAL
    {
        UIREPSHEETRIVAL_FE = 0,
        UIREPSHEETRIVAL_INGAME = 1,
        UIREPSHEETRIVAL_INGAME_MIDFLOW = 2,
        UIREPSHEETRIVAL_INGAME_ONEOFF = 3,
    };
    static constexpr uint32_t kMsgMidFlow = 0x34297CB0;
    static constexpr uint32_t kMsgPostRival = 0x0B21A45F;
    static constexpr uint32_t kMsgOrdinary = 0xAF922178;

    explicit uiRepSheetRival(ScreenConstructorData *sd);
    ~uiRepSheetRival() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void Setup();
    void RefreshHeader();
    void SetupRace(unsigned int index, GRaceParameters *race);
    uint32_t GetDefeatedTexture() const;
    void NotifyTextureLoaded();
    static void TextureLoadedCallback(void *screen);

    bool bIsInGame;
    bool bMidRivalFlow;
    bool bOneOff;
    GRaceParameters *launch_race = nullptr;
    FEImage *pRivalImg = nullptr;
    FEImage *pDefeatedImg = nullptr;
    FEImage *pDefeatedImgBG = nullptr;
    FEImage *pTagImg = nullptr;
    FEImage *pBGImg = nullptr;
    uiRepSheetRivalStreamer RivalStreamer;
};

class uiRepSheetRivalBio : public MenuScreen
{
  public:
    static constexpr const char *kFirstRivalPreset = "E3_DEMO_CAR";

    explicit uiRepSheetRivalBio(ScreenConstructorData *sd);
    ~uiRepSheetRivalBio() override = default;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();
    void RefreshHeader();
    // The preset of the rival's car: rival 1 drives the demo car, the others their own.
    static void PresetName(int bin, char *name, int size);

    bool bIsInGame;
    FEImage *pRivalImg = nullptr;
    FEImage *pTagImg = nullptr;
    FEImage *pBGImg = nullptr;
    uiRepSheetRivalStreamer RivalStreamer;

  private:
    void ShowRivalCar();
};

class uiSafehouseRegionUnlock : public MenuScreen
{
  public:
    static constexpr uint32_t kNoticeString = 0xD6C0E097;

    explicit uiSafehouseRegionUnlock(ScreenConstructorData *sd);
    ~uiSafehouseRegionUnlock() override = default;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();

    FEImage *pRivalImg = nullptr;
    FEImage *pTagImg = nullptr;
    FEImage *pBGImg = nullptr;
    uiRepSheetRivalStreamer RivalStreamer;
};
