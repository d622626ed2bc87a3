#pragma once
// The item screens chosen from a plain list: body kits, hoods, roof scoops, window tints, the
// vinyls of one group and the custom HUDs (CustomizeParts), spoilers by style filter
// (CustomizeSpoiler) and the three colour layers of a custom HUD (CustomizeHUDColor). The HUD list
// streams the eleven HUD looks' texture packs one after another (a pack, then its five textures)
// and keeps accept and back held until the chain has ended; the textures stay resident while the
// player moves between the HUD list and its colour screen. Options own their parts. Main thread
// only.
#include "menus/customize_screens.h"

#include <cstdint>

struct CarPart;

constexpr uint32_t kCustomizePadLeftTrigger = 0x5073ef13;
constexpr uint32_t kCustomizePadRightTrigger = 0xd9feec59;

// The tachometer scale of a red line (rpm): 7000, 8000, 9000 or 10000.
int GetCustomizeTachScale(float redline);
// 0xFF000000 | R << 16 | G << 8 | B of the part's "RED", "GREEN" and "BLUE" (low byte of each).
uint32_t GetCustomizePartColor(const CarPart *part);
// The part's "CARBONFIBRE" is non-zero.
bool IsCarbonFibrePart(const CarPart *part);
// The label of the part's "LANGUAGEHASH", 0 without one.
uint32_t GetPartLanguageHash(const CarPart *part);
// The part's display name into the item screen's part name ("ICON_TITLE"): its text label when it
// has one, else its name; nothing for an option without a car part.
void ShowPartName(const char *package, const SelectablePart *part);

class CustomizeParts : public CustomizationScreen
{
  public:
    static constexpr int kNumHudPacks = 11;
    static constexpr int kNumHudTextures = 5; // eCustomizeHUDTextures
    // A pack or texture request whose answer has not come by then counts as done.
    static constexpr float kHudLoadTimeoutSeconds = 10.0f;

    // Package objects, besides the icon row every icon menu binds ("OPTION_MASTER", "option_1" on,
    // "ICON_SCROLL_REGION") and the header's.
    static constexpr uint32_t kHudPreview = 0xdee8632b;
    static constexpr uint32_t kHudTachFill = 0x05d19f25;
    static constexpr uint32_t kHudTachLines = 0xc0721eb9;
    static constexpr uint32_t kHudTurboLines = 0xc62ad685; // "TURBO_LINES"
    static constexpr uint32_t kHudOtherLines = 0xb8f1f802;
    static constexpr uint32_t kHudTachNeedle = 0xd312f0cb;
    static constexpr uint32_t kHudTurboNeedle = 0x8fe2a217;
    static constexpr uint32_t kHudTurboGroup = 0xc5d551b7; // "TURBO_GROUP"
    static constexpr uint32_t kVinylColorHint = 0xb94139f4;
    static constexpr uint32_t kPartName = 0x5e7b09c9; // "ICON_TITLE"
    // Messages to the own package: the HUD preview is ready, the HUD textures are loading.
    static constexpr uint32_t kMsgHudReady = 0x8cb81f09;
    static constexpr uint32_t kMsgHudLoading = 0x13fd3296;
    static constexpr uint32_t kScriptAppear = 0x5079c8f8;

    static constexpr uint32_t kDefaultFillColor = 0xffffc373;
    static constexpr uint32_t kDefaultNeedleColor = 0xffffae40;
    static constexpr uint32_t kDefaultLineColor = 0xffffffff;

    explicit CustomizeParts(ScreenConstructorData *sd);
    ~CustomizeParts() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup() override;

    void LoadHudTextures();
    void LoadNextHudTexturePack();
    void TexturePackLoadedCallback();
    void TextureLoadedCallback();
    void ShowHudObjects();
    void SetHUDTextures();
    void SetHUDColors();
    static void UnLoadCustomHUDPacksAndTextures();
    // "GLOBAL\HUDS_Custom_%2.2d.bin"; name holds 32 characters.
    static void GetHudPackName(int index, char *name);
    // The five texture hashes of HUD look index at the tachometer scale.
    static void GetHudTextureHashes(int index, int tachRPM, unsigned int *hashes);
    // A load chain step is outstanding.
    bool IsLoadingHudTextures() const { return bLoading; }

    int GetSlot() const { return Slot; }
    int GetTachRPM() const { return TachRPM; }

    int PacksLoadedCount = 0;
    int TexturesLoadedCount = 0;
    int TachRPM = 7000;
    bool bTexturesNeedUnload = false;

    static inline bool TexturePackLoaded = false;
    static inline bool CustomizeHUDTexPackResources[kNumHudPacks] = {};
    static inline unsigned int CustomizeHUDTexTextureResources[kNumHudPacks][kNumHudTextures] = {};

  private:
    static void PackLoadedBridge(void *param);
    static void TexturesLoadedBridge(void *param);
    // The next request's token; an answer carrying an older one (timed out, or for a screen that
    // is gone) is dropped.
    void *NextRequest();
    void HudStepDone();
    bool IsCustomHud() const;
    bool IsVinylGroup() const;
    void AcceptHud();
    bool AcceptVinyl();
    void Back();
    static void ClearHudResourceTables();

    int Slot = 0;
    uint32_t Icon = 0;
    uint32_t CarbonIcon = 0;
    unsigned int VinylGroup = 0;
    bool bLoading = false;
    bool bWaitingForPack = false; // else the pack's textures are awaited
    Timer RequestTime;

    static inline CustomizeParts *sLoadingScreen = nullptr;
    static inline uintptr_t sRequestSerial = 0;
};

enum eCustomizeSpoilerFilter : int
{
    CSF_SPORT = 0,
    CSF_TUNER = 1,
    CSF_SPORT_CARBON = 2,
    CSF_TUNER_CARBON = 3,
    CSF_NUM_FILTERS = 4,
};

class CustomizeSpoiler : public CustomizationScreen
{
  public:
    static constexpr int kEveryFilterGroup = 4; // spoilers listed under every filter
    static constexpr uint32_t kFilterName = 0x78008599;

    explicit CustomizeSpoiler(ScreenConstructorData *sd);

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup() override;

    void BuildPartOptionListFromFilter(CarPart *activeSpoiler);
    void ScrollFilters(int direction);

    eCustomizeSpoilerFilter TheFilter = CSF_SPORT;
    int SelectedIndex[CSF_NUM_FILTERS] = {1, 1, 1, 1};
};

class HUDLayerOption : public CustomizePartOption
{
  public:
    HUDLayerOption(int slot, uint32_t icon, uint32_t name);
    ~HUDLayerOption() override;

    int HUDLayer;
    bTList<SelectablePart> TheColors;
    SelectablePart *SelectedPart = nullptr; // one of TheColors, or none
};

class HUDColorOption : public IconOption
{
  public:
    HUDColorOption(SelectablePart *part, uint32_t color);
    void React(const char *, uint32_t, FEObject *, uint32_t, uint32_t) override {}

    SelectablePart *ThePart; // not owned
    uint32_t color;
};

class CustomizeHUDColor : public CustomizationScreen
{
  public:
    static constexpr uint32_t kTitleLabel = 0xb1b0e8af;
    static constexpr uint32_t kCursor = 0xb893252a;
    static constexpr float kCursorOffsetX = 69.0f;
    static constexpr float kCursorOffsetY = 56.0f;
    static constexpr uint32_t kPadUp = 0x72619778;
    static constexpr uint32_t kPadDown = 0x911c0a4b;

    explicit CustomizeHUDColor(ScreenConstructorData *sd);
    ~CustomizeHUDColor() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void RefreshHeader() override;
    void Setup() override;

    void AddLayerOption(int slot, uint32_t icon, uint32_t name);
    void BuildColorOptions();
    void ScrollColors(int direction);
    void SetHUDTextures();
    void SetInitialColors();
    HUDLayerOption *GetCurrentLayer();
    // The swatch chosen, or null.
    HUDColorOption *GetSelectedColor() const { return SelectedColor; }
    int GetNumColors() const { return ColorOptions.CountElements(); }

    bTList<HUDColorOption> ColorOptions;
    HUDColorOption *SelectedColor = nullptr;
    FEObject *Cursor = nullptr;
    bool bTexturesNeedUnload = false;

  private:
    void MoveCursor();
    void ApplyLayerColor(int slot, uint32_t color);
    void AddToCart();
    void Leave();
};
