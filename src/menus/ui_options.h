#pragma once
// The options screens. UIOptionsMain is the options menu ("MainMenu_Sub.fng" in options mode, or
// "Pause_Main.fng" from the pause menu): an icon carousel of the categories whose exit switches to
// the category's page. UIOptionsScreen is the settings page of the audio, video, gameplay and
// player categories: it builds the category's rows (options_widgets.h), keeps a copy of the
// category's settings taken when the page is built, asks before discarding changes and marks the
// options dirty when left changed, so that leaving the options menu offers to save. The
// controller screen (the edited player's layout and vibration over a streamed picture of the pad)
// and the empty trailers menu are reached from the same menu. Each screen owns its rows and copies.
// Main thread only.
#include "ui/icon_scroller.h"
#include "ui/widget_menu.h"

#include <cstdint>

struct AudioSettings;
struct GameplaySettings;
struct PlayerSettings;
struct VideoSettings;

// One category of the options menu; choosing it stores its category as the current one.
class OptionsCategoryOption : public IconOption
{
  public:
    OptionsCategoryOption(uint32_t icon, uint32_t name, int category)
        : IconOption(icon, name, 0), Category(category)
    {
    }
    void React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t param2) override;
    int Category;
};
class OMAudio : public OptionsCategoryOption
{
  public:
    OMAudio() : OptionsCategoryOption(0xF37AF144, 0xE76CD783, 0) {}
};
class OMVideo : public OptionsCategoryOption
{
  public:
    OMVideo() : OptionsCategoryOption(0x8A006328, 0xE8E24508, 1) {}
};
class OMGameplay : public OptionsCategoryOption
{
  public:
    OMGameplay() : OptionsCategoryOption(0x4DF98FB2, 0xD0CF6EE1, 3) {}
};
class OMPlayer : public OptionsCategoryOption
{
  public:
    OMPlayer() : OptionsCategoryOption(0xD708EFEF, 0xF760EABE, 4) {}
};
class OMController : public OptionsCategoryOption
{
  public:
    OMController() : OptionsCategoryOption(0xA04A7B26, 0x04DC6DB5, 5) {}
};
class OMMelvix : public OptionsCategoryOption
{
  public:
    OMMelvix() : OptionsCategoryOption(0xC52CCBF6, 0xDCFB6B36, 6) {}
};
class OMCredits : public OptionsCategoryOption
{
  public:
    OMCredits() : OptionsCategoryOption(0x51009E20, 0x0905101F, 8) {}
};

// The prompt the options menu leaves with when the options changed: ask to save, then go on.
constexpr uint32_t kMemcardPromptSaveOptions = 0x400B3;
// The options screens' shared messages.
constexpr uint32_t kOptionsDiscardYes = 0x775DBA97;
constexpr uint32_t kOptionsSwitchPlayerKeep = 0x9A5AD46D;
constexpr uint32_t kOptionsSwitchPlayerDiscard = 0xA2A07AC4;

class UIOptionsMain : public IconScrollerMenu
{
  public:
    static constexpr uint32_t kExitObject = 0x47FF4E7C;
    static constexpr uint32_t kForward = 0xDE6EFF34; // "FORWARD"

    explicit UIOptionsMain(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
    // Asks to save first when the options are dirty and the card is on; then to the package.
    void ExitOptions(const char *package);

    bool mCalledFromPauseMenu;

  private:
    void StartForward();
    void GoToCategory();
    void SwitchTo(const char *package, intptr_t arg);
};

class UIOptionsTrailers : public IconScrollerMenu
{
  public:
    explicit UIOptionsTrailers(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;
};

class UIOptionsScreen : public UIWidgetMenu
{
  public:
    explicit UIOptionsScreen(ScreenConstructorData *sd);
    ~UIOptionsScreen() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;

    // The gameplay page shows the auto-save row.
    static bool ShouldShowAutoSave();
    bool OptionsDidNotChange() const;
    void RestoreOriginals();
    void RestoreDefaults();
    // restore: throw the edited player's changes away first.
    void TogglePlayer(bool restore);

    // Whose player settings the player page and the controller screen edit (0 or 1).
    static inline int PlayerToEdit = 0;

    bool mCalledFromPauseMenu;
    bool NeedsColorCal = false;
    bool mInitialAutoSaveValue = false;
    AudioSettings *OriginalAudioSettings = nullptr;
    VideoSettings *OriginalVideoSettings = nullptr;
    GameplaySettings *OriginalGameplaySettings = nullptr;
    PlayerSettings *OriginalPlayerSettings = nullptr;

  private:
    int Category() const;
    void SetupAudio();
    void SetupVideo();
    void SetupGameplay();
    void SetupPlayer();
    void SetPlayerLabel();
    void Ask(uint32_t text, uint32_t yes, uint32_t no);
    void AddRow(FEToggleWidget *widget);
    void AddRow(FESliderWidget *widget);
    bool mLeftAudioPage = false;
};

class UIOptionsController : public UIWidgetMenu
{
  public:
    static constexpr uint32_t kPictureGroup = 0x3248E720;
    static constexpr uint32_t kPicture = 0x922A39C4;
    static constexpr uint32_t kWheelTexture = 0xB511476B;
    static constexpr uint32_t kAnalogTexture = 0xED543BAB;
    static constexpr uint32_t kDigitalTexture = 0xED543BAC;
    static constexpr int kNumButtons = 17;

    explicit UIOptionsController(ScreenConstructorData *sd);
    ~UIOptionsController() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup() override;

    // Sets isWheelConfig; the picture the edited controller should show.
    static unsigned int CalcControllerTextureToLoad();
    void PrepToShowControllerConfig();
    void SetupControllerConfig();
    void DetectControllers();
    void ClearLoadedControllerTexture();
    bool OptionsDidNotChange() const;
    void RestoreOriginals();
    void TogglePlayer();
    // The streamed picture has loaded.
    void PictureLoaded();

    static inline int isWheelConfig = 0;
    static inline int PortToConfigure = 0;

    unsigned int WhichControllerTexture = 0;
    bool bTextureLoaded = false;
    int oldConfig = 0;
    bool oldVibration = false;
    bool oldDriveWithAnalog = false;
    bool mCalledFromPauseMenu;

  private:
    void RecordOriginals();
    void SetPlayerLabel();
    void StreamPicture(unsigned int texture);
};
