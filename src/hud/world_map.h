#pragma once
// The world map, the screen of "WorldMapMain.fng": the city map streamed into the package's map
// image, with markers for the player's car, the police, the road blocks and the gameplay
// locations of the view (navigation, event or pursuit), a cursor moved by the analogue stick
// that snaps to nearby markers, four zoom levels with a pan that follows the cursor against the
// map's edge, and a legend whose entries (in toggle mode) filter each kind of marker, stored in
// the profile. A confirmed marker becomes the GPS's route target, which is class-wide: it
// outlives the screen, and gameplay sets and clears it too. The screen owns its markers, its
// legend widgets, its action queue and the map streamer. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"
#include "hud/mini_map.h"
#include "main/timer.h"
#include "ui/fe_widget.h"
#include "ui/scroll_dir.h"
#include "ui/widget_menu.h"

#include <cstdint>

class ActionQueue;
struct GameplaySettings;
class GIcon;
class UITrackMapStreamer;
struct FEMultiImage;
struct TrackInfo;

enum eWorldMapView
{
    WMV_NAVIGATION = 0,
    WMV_EVENT = 1,
    WMV_RACE = 2,
    WMV_PURSUIT = 3,
};

enum eWorldMapZoomLevels
{
    WMZ_ALL = 0,
    WMZ_LEVEL_1 = 1,
    WMZ_LEVEL_2 = 2,
    WMZ_LEVEL_4 = 3,
};

// One marker on the map: its package object placed at its unzoomed centre, scaled with the zoom.
class MapItem : public bTNode<MapItem>
{
  public:
    MapItem(FEObject *icon, eWorldMapItemType type, const bVector2 &worldPos, const bVector2 &initialPos, float rot,
            GIcon *gameplayIcon);
    virtual ~MapItem() = default;
    MapItem(const MapItem &) = delete;
    MapItem &operator=(const MapItem &) = delete;

    virtual void UpdatePos(bVector2 &pos);
    virtual void UpdateScale(float scale);
    virtual void Draw() {}
    virtual void Show();
    virtual void Hide();
    virtual void ResetSize();

    FEObject *pIcon;
    bVector2 InitialPos;        // unzoomed screen pixels
    bVector2 InitialSize{0, 0}; // the object's package size
    bVector2 WorldPos;          // map plane, m
    float Rot;                  // degrees
    eWorldMapItemType TheType;
    GIcon *TheIcon;       // gameplay locations only
    bool bHidden = false; // hidden by the legend's filters
};

// A police car: flashes blue, red and grey while shown.
class CopItem : public MapItem
{
  public:
    using MapItem::MapItem;
    void Draw() override;
    int FlashTimer = -1;
};

// The helicopter: its icon is scaled (not sized), and its view cone pulses with real time.
class HeliItem : public CopItem
{
  public:
    HeliItem(FEObject *icon, FEImage *viewCone, const bVector2 &worldPos, const bVector2 &initialPos, float rot);
    void UpdatePos(bVector2 &pos) override;
    void UpdateScale(float scale) override;
    void Draw() override;
    void Show() override;
    void Hide() override;
    void ResetSize() override;

    FEImage *pViewCone;
};

// A legend entry: one kind of marker, shown or hidden; in toggle mode a press flips it and stores
// the choice in the profile.
class ItemTypeToggle : public FEButtonWidget
{
  public:
    ItemTypeToggle(unsigned int nameHash, eWorldMapItemType type, bool visible);

    void Act(const char *package, unsigned int message) override;
    void CheckMouse(const char *package, float x, float y) override;
    void Draw() override;
    void Position() override;
    void Show() override;
    void Hide() override;
    void UnsetFocus() override;

    eWorldMapItemType ItemType;
    unsigned int NameHash;
    FEImage *pIcon = nullptr;
    FEObject *pIconGroup = nullptr;
    bool bVisibility;
    bool bExiting = false;
};

class WorldMap : public UIWidgetMenu
{
  public:
    static constexpr const char *kPackage = "WorldMapMain.fng";
    static constexpr uint32_t kCursor = 0xF156F6C5;
    static constexpr uint32_t kTrackMap = 0x0F365871; // "TRACK_MAP"
    static constexpr uint32_t kPlayerCar = 0xDD9EF5FF;
    static constexpr uint32_t kHeli = 0xE26BE422;
    static constexpr uint32_t kHeliViewCone = 0x21390E47; // "HELICOPTER_LINE_OF_SIGHT"
    // Messages to the package and from the dialogs.
    static constexpr uint32_t kCursorActive = 0x9F710838; // "CURSOR_ACTIVE"
    static constexpr uint32_t kCursorIdle = 0x7E6687DA;   // "CURSOR_IDLE"
    static constexpr uint32_t kLeaveScreen = 0x587C018B;  // "LEAVE_SCREEN"
    static constexpr uint32_t kToggleOn = 0x5C28136D;     // "EDIT_KEY"
    static constexpr uint32_t kToggleOff = 0x947E6205;    // "EDIT_KEY_COMPLETE"
    static constexpr uint32_t FEMSG_GPS = 0xA16CA7BD;
    static constexpr uint32_t kPadButton4 = 0xC519BFC3;
    static constexpr uint32_t kPadButton5 = 0xC519BFC4;
    static constexpr uint32_t kPadLTrigger = 0x5073EF13;
    static constexpr uint32_t kPadRTrigger = 0xD9FEEC59;
    // Scripts.
    static constexpr uint32_t kSnap = 0x001CBF71;   // "SNAP"
    static constexpr uint32_t kUnsnap = 0x7EFE8FF4; // "UNSNAP"
    // Header texts.
    static constexpr uint32_t kViewTitle = 0xD259525F;
    static constexpr uint32_t kZoomLevel = 0xCB76CE5B;    // "ZOOM_LEVEL"
    static constexpr uint32_t kItemTitle = 0x9331FD4F;    // "ITEM_TITLE"
    static constexpr uint32_t kItemDistance = 0xFEEEB39B; // "RACE_LENGTH"
    static constexpr uint32_t kItemIcon = 0x9A5AB124;     // "ICON_INDICATOR"
    static constexpr uint32_t kPromptGroup = 0x32490131;
    static constexpr uint32_t kPromptGPS = 0x29456CC8;  // "TXT_GPS"
    static constexpr uint32_t kPromptBack = 0x51F0064F; // "TXT_BACK"
    // Allowed area of the cursor and markers: inside the map by these margins, in pixels.
    static constexpr float kBoundLeft = 8.0f;
    static constexpr float kBoundRight = 8.0f;
    static constexpr float kBoundTop = 26.0f;
    static constexpr float kBoundBottom = 32.0f;
    static constexpr float kStickSpeed = 14.0f; // pixels per update at full deflection

    explicit WorldMap(ScreenConstructorData *sd);
    ~WorldMap() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    // Marks the icon as the target, the previous one no longer; null clears the target.
    static void SetGPSing(GIcon *icon);
    // Unmarks the target and forgets it.
    static void ClearGPSing();
    static GIcon *GetGPSingIcon() { return mGPSingIcon; }

    static float GetZoomFactor(eWorldMapZoomLevels level);
    // World (map plane) to unzoomed screen pixels, in place.
    void ConvertPos(bVector2 &pos) const;
    static float ConvertRot(const bVector2 &dir);
    // Clamps the first bound broken (left, right, top, bottom) and says whether one was.
    bool ClampToMapBounds(float &x, float &y) const;
    // The minimap's row for a kind of marker; row 0 (nothing) for a kind no row has.
    static const Minimap::GameplayIconInfo &RowFor(eWorldMapItemType type);

    void ScrollZoom(eScrollDir dir);
    void MoveCursor(float dx, float dy);
    bool SnapCursor();
    void UpdateCursor(bool move);
    void UpdateAnalogInput();
    void PanToCursor(float factor);
    void PanToPlayer();
    void RefreshHeader();
    void Tick();
    // A legend entry for the kind, its filter read from the profile.
    void AddMapItemOption(unsigned int label, eWorldMapItemType type);
    // Takes the marker: placed, filtered by the profile and listed.
    MapItem *AddItem(MapItem *item);

    FEObject *Cursor = nullptr;
    ActionQueue *mActionQ = nullptr;
    bVector2 CurrentVelocity{0.0f, 0.0f};
    Timer TimeSinceLastMove;
    bVector2 CursorMoveFrom{0.0f, 0.0f};
    const TrackInfo *pCurrentTrack = nullptr;
    FEMultiImage *TrackMap = nullptr;
    bVector2 MapTopLeft{0.0f, 0.0f};
    bVector2 MapSize{0.0f, 0.0f};
    bTList<MapItem> TheMapItems;
    MapItem *SelectedItem = nullptr;
    UITrackMapStreamer *MapStreamer = nullptr;
    eWorldMapView CurrentView = WMV_NAVIGATION;
    eWorldMapZoomLevels CurrentZoom = WMZ_ALL;
    int CurrentRaceType = -1;
    bool bInToggleMode = false;
    bool bCursorOn = true;
    bool bCursorMoving = false;
    bool bLeftHeldOnMap = false;
    float fSnapDist = 20.0f; // pixels

  private:
    void SetupMap();
    void SetupView();
    void AddPlayerCar();
    void AddGameplayIcons(int iconType);
    void AddPolice();
    void AddRoadBlocks();
    void ClearItems();
    void SwitchView();
    void EnterToggleMode();
    void LeaveToggleMode();
    void ShowGPSDialog();
    void OnGPS();
    void Unsnap();
    void PlaceItem(MapItem &item, float zoom, float maxZoom, const bVector2 &pan, const bVector2 &centre);
    bool IsAnimating() const;
    bool CanUseGPS() const;
    ItemTypeToggle *CurrentToggle() const;
    GameplaySettings *Settings() const;

    static inline GIcon *mGPSingIcon = nullptr;
};
