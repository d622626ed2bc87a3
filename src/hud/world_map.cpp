/*
 * Shows the career map with a cursor, markers and a legend that filters them. Setup picks view and
 * zoom, wraps objects of the screen package in MapItems and adds legend toggles for the kinds
 * found. A tick reads the stick, advances the streamer's zoom and pan, moves or snaps the cursor,
 * then places the markers by that zoom and pan. InitialPos is a marker's screen place at zoom 1,
 * from which the zoomed place is worked out afresh. Button messages change the mode, view, zoom or
 * GPS route, and RefreshHeader redraws the texts from the resulting state. SelectedItem points
 * into the marker list and must not outlive it.
 */
#include "hud/world_map.h"

#include "ai/gps.h"
#include "ai/ivehicle_ai.h"
#include "audio/jvx_sound.h"
#include "base/bmath.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gicon.h"
#include "gameplay/gmanager.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_parameters.h"
#include "hud/ihud.h"
#include "hud/in_game_screen_creators.h"
#include "input/action_queue.h"
#include "menus/ui_track_map_streamer.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "track/track_info.h"
#include "track/world_service.h"
#include "ui/dialog_interface.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

#include <cmath>

namespace
{
constexpr const char *kDialogPackage = "InGameDialog.fng";
constexpr uint32_t kButtonPromptImages[] = {0x000005BC, 0x00000682, 0xFBB0B78E};
constexpr uint32_t kPursuitHidden[] = {0xA808E057, 0x95FDFC4E}; // the pursuit view's arrow ("ARROW_FLASHER")

// Legend labels of the police and road blocks.
constexpr uint32_t kLabelCopHeli = 0xead9bd85;    // "WM_COP_HELI"
constexpr uint32_t kLabelCopCars = 0xead6ef6c;    // "WM_COP_CARS"
constexpr uint32_t kLabelRoadBlocks = 0x411F1F86; // "WM_ROADBLOCKS"
// Legend icons that do not copy a package object.
constexpr uint32_t kTexPlayerCar = 0xADA85247; // "MINIMAP_ICON_CAR"
constexpr uint32_t kTexCopCar = 0xDAC364E9;    // "MINIMAP_ICON_COPCAR"
constexpr uint32_t kTexRoadBlock = 0x123F07E2; // "MINIMAP_ICON_ROADBLOCK"

// Header labels.
constexpr uint32_t kViewTitles[] = {0xBF55E8B2, 0xDFD23484, 0xF74B357D, 0xFEA872D4}; // by eWorldMapView
// RefreshHeader indexes this table with CurrentZoom unchecked, so SetupMap and ScrollZoom must
// keep the zoom within the four levels.
constexpr uint32_t kZoomTitles[] = {0x213587BF, 0x0A9BE7D7, 0x0A9BE7D8, 0x0A9BE7DA}; // by eWorldMapZoomLevels
constexpr uint32_t kLabelKms = 0x8569A26A;                                           // "HUD_KMS"
constexpr uint32_t kLabelMiles = 0x867DCFD9;                                         // "HUD_MILES"
constexpr uint32_t kLabelHideIcon = 0x2C35EC64;                                      // "WM_HIDE_ICON"
constexpr uint32_t kLabelShowIcon = 0xBA0A6A2B;                                      // "WM_SHOW_ICON"
constexpr uint32_t kLabelDone = 0x58B828ED;                                          // "KEY_DONE"
constexpr uint32_t kLabelActivateGPS = 0x43512519;                                   // "ACTIVATE_GPS"
constexpr uint32_t kLabelDeactivateGPS = 0xF1D0D8A5;                                 // "WM_DEACTIVATE_GPS"
constexpr uint32_t kLabelBack = 0x001335F0;                                          // "BACK"

// GPS dialogs.
constexpr uint32_t kCaptionYes = 0x70E01038;    // "COMMON_YES"
constexpr uint32_t kCaptionNo = 0x417B25E4;     // "COMMON_NO"
constexpr uint32_t kCaptionOk = 0x417B2601;     // "COMMON_OK"
constexpr uint32_t kCaptionCancel = 0x1A294DAD; // "COMMON_CANCEL"
constexpr uint32_t kTextSetGPS = 0x96AC0A32;
constexpr uint32_t kTextClearGPS = 0xA6BE2EBB;
constexpr uint32_t kTextNoRoute = 0x7AFDF4CC;

constexpr float kMetresToKms = 0.001f;
constexpr float kMetresToMiles = 0.000625f;

// The view's gameplay locations, in the order they are added.
constexpr int kNavigationIcons[] = {GIcon::kType_GateCustomShop, GIcon::kType_GateSafehouse, GIcon::kType_GateCarLot};
constexpr int kEventIcons[] = {GIcon::kType_RaceSprint,   GIcon::kType_RaceCircuit,   GIcon::kType_RaceDrag,
                               GIcon::kType_RaceKnockout, GIcon::kType_RaceTollbooth, GIcon::kType_RaceSpeedtrap,
                               GIcon::kType_RaceRival,    GIcon::kType_SpeedTrap,     GIcon::kType_SpeedTrapInRace};
constexpr int kPursuitIcons[] = {GIcon::kType_GateSafehouse, GIcon::kType_PursuitBreaker, GIcon::kType_HidingSpot};

IPlayer *FirstPlayer()
{
    return IPlayer::First(PLAYER_LOCAL);
}

ISimable *FirstPlayerSimable()
{
    IPlayer *player = FirstPlayer();
    return player != nullptr ? player->GetSimable() : nullptr;
}

bVector2 CentreOf(FEObject *object)
{
    float x = 0.0f, y = 0.0f;
    FEngGetCenter(object, x, y);
    return bVector2(x, y);
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float Distance(const bVector2 &a, const bVector2 &b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// A simulation position (x, y, z) on the map plane, as the minimap reads vehicles.
bVector2 MapPlane(const UMath::Vector3 &p)
{
    // The height p.y is dropped. Position (10, 2, 30) becomes (30, -10) on the map; OnGPS turns a
    // map position back the other way.
    return bVector2(p.z, -p.x);
}

// The markers in list order (the list's head is no marker: never cast it).
MapItem *FirstItem(const bTList<MapItem> &list)
{
    return list.IsEmpty() ? nullptr : list.GetHead();
}

// The item must still be linked when this is called, so a loop over the markers must not delete
// the one it stands on. ClearItems takes the head again and again for that reason.
MapItem *NextItem(const bTList<MapItem> &list, MapItem *item)
{
    bNode *next = static_cast<bNode *>(item)->GetNext();
    return list.bList::EndOfList(next) ? nullptr : static_cast<MapItem *>(next);
}

// The message is queued, so its effect comes after the caller has finished. Without an interface
// engine it is dropped.
void SendToPackage(uint32_t msg, const char *package)
{
    if (cFEng::Get() != nullptr)
        cFEng::Get()->QueuePackageMessage(msg, package, nullptr);
}
} // namespace

// ---- markers ----

MapItem::MapItem(FEObject *icon, eWorldMapItemType type, const bVector2 &worldPos, const bVector2 &initialPos,
                 float rot, GIcon *gameplayIcon)
    : pIcon(icon), InitialPos(initialPos), WorldPos(worldPos), Rot(rot), TheType(type), TheIcon(gameplayIcon)
{
    // The size is read from the package object as it is now, so the object must be at its unscaled
    // size when a marker is built. ClearItems sees to that with ResetSize.
    FEngGetSize(pIcon, InitialSize.x, InitialSize.y);
}

void MapItem::UpdatePos(bVector2 &pos)
{
    FEngSetCenter(pIcon, pos.x, pos.y);
}

// Scales from the stored size and not the present one, so a call on each tick does not build up.
void MapItem::UpdateScale(float scale)
{
    FEngSetSize(pIcon, InitialSize.x * scale, InitialSize.y * scale);
}

void MapItem::Show()
{
    FEngSetVisible(pIcon);
}

void MapItem::Hide()
{
    FEngSetInvisible(pIcon);
}

void MapItem::ResetSize()
{
    FEngSetSize(pIcon, InitialSize.x, InitialSize.y);
}

// Flashes the marker in a cycle of eight ticks: 1 and 2 give 0xFF0000FF, 5 and 6 give 0xFFA00000,
// and the others the light grey. The count goes on while the marker is hidden, so a car switched
// back on keeps its place in the cycle.
void CopItem::Draw()
{
    if (!bHidden)
    {
        unsigned int colour = 0xFFCCCCCC;
        if (FlashTimer <= 2)
            colour = 0xFF0000FF;
        else if (FlashTimer == 5 || FlashTimer == 6)
            colour = 0xFFA00000;
        FEngSetColor(pIcon, colour);
    }
    if (++FlashTimer > 8)
        FlashTimer = 1;
}

HeliItem::HeliItem(FEObject *icon, FEImage *viewCone, const bVector2 &worldPos, const bVector2 &initialPos, float rot)
    : CopItem(icon, WMIT_COP_HELI, worldPos, initialPos, rot, nullptr), pViewCone(viewCone)
{
    // Replaces the size read by the base constructor with the icon's scale factors. In this class
    // InitialSize is therefore a scale, which is why UpdateScale and ResetSize are both
    // overridden; the base versions would use it as a width and height.
    InitialSize = bVector2(FEngGetScaleX(pIcon), FEngGetScaleY(pIcon));
}

void HeliItem::UpdatePos(bVector2 &pos)
{
    FEngSetCenter(pIcon, pos.x, pos.y);
    FEngSetCenter(pViewCone, pos.x, pos.y);
}

// Only the icon grows with the zoom. The view cone's width belongs to Draw.
void HeliItem::UpdateScale(float scale)
{
    FEngSetScaleX(pIcon, InitialSize.x * scale);
    FEngSetScaleY(pIcon, InitialSize.y * scale);
}

void HeliItem::Draw()
{
    if (!bHidden && pViewCone != nullptr)
    {
        float w = 0.0f, h = 0.0f;
        FEngGetSize(pViewCone, w, h);
        const float t = RealTimer.GetSeconds();
        // The cone's width swings between 0 and 64 with the sine of the real time in seconds, so
        // one sweep takes about 6.3 seconds whatever the tick rate. The height is written back as
        // it was read.
        FEngSetSize(pViewCone, 32.0f + 32.0f * std::sin(t), h);
    }
    if (++FlashTimer > 32)
        FlashTimer = 1;
}

void HeliItem::Show()
{
    FEngSetVisible(pIcon);
    FEngSetVisible(pViewCone);
}

void HeliItem::Hide()
{
    FEngSetInvisible(pIcon);
    FEngSetInvisible(pViewCone);
}

void HeliItem::ResetSize()
{
    FEngSetScaleX(pIcon, InitialSize.x);
    FEngSetScaleY(pIcon, InitialSize.y);
}

// ---- legend entries ----

ItemTypeToggle::ItemTypeToggle(unsigned int nameHash, eWorldMapItemType type, bool visible)
    : FEButtonWidget(true), ItemType(type), NameHash(nameHash), bVisibility(visible)
{
}

// Flips the kind's visibility and stores it in the first profile, where AddItem and
// AddMapItemOption read it when a view is built. The markers already on the map are not touched
// here: NotificationMessage updates them after this call.
void ItemTypeToggle::Act(const char *, unsigned int message)
{
    if (message != FE_MSG_BUTTON_PRESSED)
        return;
    bVisibility = !bVisibility;
    if (FEDatabase != nullptr)
        FEDatabase->GetUserProfile(0)->TheOptionsSettings.TheGameplaySettings.SetMapItem(ItemType, bVisibility);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->PlayUISoundFX(UISND_COMMON_LEFT);
    Draw();
}

void ItemTypeToggle::CheckMouse(const char *package, float x, float y)
{
    // A click on the title is queued as a button press instead of calling Act, so it takes the
    // same path through NotificationMessage as the pad.
    if (pTitle != nullptr && FEngTestForIntersection(x, y, pTitle) && cFEng::Get() != nullptr)
        cFEng::Get()->QueueGameMessage(FE_MSG_BUTTON_PRESSED, package, 0xFF);
}

void ItemTypeToggle::Draw()
{
    if (pTitle != nullptr)
        FEngSetLanguageHash(pTitle, NameHash);
    const uint32_t script = bVisibility ? FE_SCRIPT_NORMAL : FE_SCRIPT_GREY;
    if (pIconGroup != nullptr)
        FEngSetScript(pIconGroup, script, true);
    // A title that is highlighted keeps its highlight; otherwise toggling the entry under the
    // focus would make it look unfocused. The icon group shows the new state at once in either
    // case.
    if (pTitle != nullptr && !FEngIsScriptSet(pTitle, FE_SCRIPT_HIGHLIGHT))
        FEngSetScript(pTitle, script, true);
}

void ItemTypeToggle::Position()
{
    FEButtonWidget::Position();
    // The icon group sits 22 units left of the entry's corner and 11 below it: an entry at (100,
    // 50) puts it at (78, 61). The base call comes first because vTopLeft is read afterwards.
    if (pIconGroup != nullptr)
        FEngSetTopLeft(pIconGroup, vTopLeft.x - 22.0f, vTopLeft.y + 11.0f);
}

void ItemTypeToggle::Show()
{
    FEButtonWidget::Show();
    FEngSetVisible(pIcon);
}

void ItemTypeToggle::Hide()
{
    FEButtonWidget::Hide();
    FEngSetInvisible(pIcon);
}

// An entry whose kind is switched off goes back to grey when it loses the focus, not to the normal
// look. ClearItems sets bExiting so that even such an entry leaves through the normal path, since
// the next view's entries may use the same package objects.
void ItemTypeToggle::UnsetFocus()
{
    if (bVisibility || bExiting)
    {
        FEButtonWidget::UnsetFocus();
        if (pIconGroup != nullptr)
            FEngSetScript(pIconGroup, FE_SCRIPT_NORMAL, true);
        return;
    }
    for (FEObject *object : {static_cast<FEObject *>(pTitle), pIconGroup, pBacking})
        if (object != nullptr)
            FEngSetScript(object, FE_SCRIPT_GREY, true);
}

// ---- the screen ----

void WorldMap::SetGPSing(GIcon *icon)
{
    ClearGPSing();
    if (icon == nullptr)
        return;
    icon->SetGPSing();
    mGPSingIcon = icon;
}

void WorldMap::ClearGPSing()
{
    if (mGPSingIcon != nullptr)
        mGPSingIcon->ClearGPSing();
    mGPSingIcon = nullptr;
}

float WorldMap::GetZoomFactor(eWorldMapZoomLevels level)
{
    switch (level)
    {
        case WMZ_LEVEL_1:
            return 2.0f;
        case WMZ_LEVEL_2:
            return 3.3f;
        case WMZ_LEVEL_4:
            return 5.0f;
        case WMZ_ALL:
        default:
            return 1.0f;
    }
}

const Minimap::GameplayIconInfo &WorldMap::RowFor(eWorldMapItemType type)
{
    // Rows of icon types that the map does not show carry WMIT_NONE, so a search for WMIT_NONE
    // would match one of them; it is sent to row 0 instead. A type with no row also gets row 0, so
    // callers need no null test.
    for (const Minimap::GameplayIconInfo &row : Minimap::kGameplayIconInfo)
        if (type != WMIT_NONE && row.mItemType == type)
            return row;
    return Minimap::kGameplayIconInfo[0];
}

// The header comes after SetupMap because its texts are made from the view, zoom and selection
// chosen there. Without a profile database the stick is read from port 0.
WorldMap::WorldMap(ScreenConstructorData *sd) : UIWidgetMenu(sd)
{
    iMaxWidgetsOnScreen = 10;
    const int port = FEDatabase != nullptr ? FEDatabase->PlayerJoyports[0] : 0;
    mActionQ = new ActionQueue(port, ActionQueueConfig::kFrontEnd, "WorldMapMain", false);
    mActionQ->Enable(true);
    SetupMap();
    RefreshHeader();
}

WorldMap::~WorldMap()
{
    delete mActionQ;
    delete MapStreamer;
    // The filters may have changed: the minimap shows what the legend now allows.
    if (IPlayer *player = FirstPlayer())
        if (IHud *hud = player->GetHud())
            hud->RefreshMiniMapItems();
    // Remove unlinks the head before it is deleted, so the list moves on with each pass. The
    // package objects behind the markers are not deleted: a MapItem only points to its object.
    while (!TheMapItems.IsEmpty())
        delete TheMapItems.GetHead()->Remove();
    while (!Options.IsEmpty())
        delete Options.GetHead()->Remove();
}

GameplaySettings *WorldMap::Settings() const
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheOptionsSettings.TheGameplaySettings : nullptr;
}

void WorldMap::SetupMap()
{
    const char *package = GetPackageName();
    Reposition();
    for (uint32_t hash : kButtonPromptImages)
        if (FEImage *image = FEngFindImage(package, hash))
            FEngSetButtonTexture(image, hash);

    // The map's corner and size must be read before any marker is added, because ConvertPos turns
    // world positions into screen positions with them.
    FEObject *map = FEngFindObject(package, kTrackMap);
    TrackMap = map != nullptr && map->Type == FE_MultiImage ? static_cast<FEMultiImage *>(map) : nullptr;
    FEngGetTopLeft(TrackMap, MapTopLeft.x, MapTopLeft.y);
    FEngGetSize(TrackMap, MapSize.x, MapSize.y);
    Cursor = FEngFindObject(package, kCursor);

    // The map's unlock stage follows the career, as the minimap's does.
    const int bin = FEDatabase != nullptr ? FEDatabase->GetUserProfile(0)->TheCareerSettings.CurrentBin : 16;
    // Bins above 12 give variant 1, bins 9 to 12 give 2, and lower ones 0: bin 16 gives 1, bin 10
    // gives 2, bin 5 gives 0. Without a profile the bin counts as 16.
    const int variant = bin > 12 ? 1 : (bin >= 9 ? 2 : 0);
    GRaceParameters *race = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
    MapStreamer = new UITrackMapStreamer;
    MapStreamer->Init(race, TrackMap, 0, variant);
    MapStreamer->SetZoomSpeed(0.5f);
    MapStreamer->SetPanSpeed(0.5f);
    MapStreamer->ResetZoom(false);
    MapStreamer->ResetPan(false);

    CurrentRaceType = race != nullptr ? static_cast<int>(race->GetRaceType()) : -1;
    // The track must be known before AddPlayerCar, since ConvertPos passes it to the minimap's
    // conversion. The player's marker is added before those of the view and so stands first in the
    // list.
    pCurrentTrack = TrackInfo::GetTrackInfo(TheRaceParameters.TrackNumber);
    AddPlayerCar();

    const GameplaySettings *settings = Settings();
    ISimable *simable = FirstPlayerSimable();
    IVehicle *vehicle = nullptr;
    if (simable != nullptr)
        simable->QueryInterface(&vehicle);
    IVehicleAI *ai = vehicle != nullptr ? vehicle->GetAIVehiclePtr() : nullptr;
    // A running pursuit overrides the stored view. The pursuit view is not written to LastMapView,
    // so the player's own choice is still there when the map is opened after the chase.
    if (ai != nullptr && ai->GetPursuit() != nullptr)
        CurrentView = WMV_PURSUIT;
    else
    {
        // A stored view from a damaged save reads as the navigation view.
        const int stored = settings != nullptr ? settings->LastMapView : 0;
        CurrentView = stored == WMV_EVENT || stored == WMV_RACE ? static_cast<eWorldMapView>(stored) : WMV_NAVIGATION;
    }
    const int zoom = settings == nullptr          ? 0
                     : CurrentView == WMV_PURSUIT ? settings->LastPursuitMapZoom
                                                  : settings->LastMapZoom;
    // A stored zoom outside the known levels reads as the whole map, because the value goes on to
    // index the zoom titles.
    CurrentZoom = zoom >= WMZ_ALL && zoom <= WMZ_LEVEL_4 ? static_cast<eWorldMapZoomLevels>(zoom) : WMZ_ALL;
    SetupView();

    // Needs CurrentZoom, since the zoom decides how far the pan may go from the middle.
    PanToPlayer();
    const float f = GetZoomFactor(CurrentZoom);
    MapStreamer->SetZoom(bVector2(1.0f / f, 1.0f / f));
    SetInitialOption(1);
}

// Adds the markers and legend entries of the current view and clears nothing, so a change of view
// must call ClearItems first. The race view adds none of its own.
void WorldMap::SetupView()
{
    switch (CurrentView)
    {
        case WMV_NAVIGATION:
            FEngSetVisible(Cursor);
            for (int type : kNavigationIcons)
                AddGameplayIcons(type);
            break;
        case WMV_EVENT:
            FEngSetVisible(Cursor);
            for (int type : kEventIcons)
                AddGameplayIcons(type);
            break;
        case WMV_PURSUIT:
            for (uint32_t hash : kPursuitHidden)
                FEngSetInvisible(FEngFindObject(GetPackageName(), hash));
            for (int type : kPursuitIcons)
                AddGameplayIcons(type);
            AddPolice();
            AddRoadBlocks();
            break;
        case WMV_RACE:
            break;
    }
}

// Takes ownership of the marker: the list deletes it in ClearItems or in the destructor. A kind
// switched off in the settings starts hidden; without settings everything is allowed. An allowed
// marker is not shown here: PlaceItem does that on the next tick, once it knows the marker lies
// inside the zoomed view.
MapItem *WorldMap::AddItem(MapItem *item)
{
    const GameplaySettings *settings = Settings();
    item->bHidden = settings != nullptr && !settings->IsMapItemEnabled(item->TheType);
    FEngSetCenter(item->pIcon, item->InitialPos.x, item->InitialPos.y);
    FEngSetRotationZ(item->pIcon, item->Rot);
    if (item->bHidden)
        item->Hide();
    TheMapItems.AddTail(item);
    return item;
}

void WorldMap::AddPlayerCar()
{
    FEObject *icon = FEngFindObject(GetPackageName(), kPlayerCar);
    if (icon == nullptr)
        return;
    // Without a player vehicle these defaults stand, which puts the marker at the world's origin.
    bVector2 pos(0.0f, 0.0f), dir(1.0f, 0.0f);
    if (ISimable *simable = FirstPlayerSimable())
        Minimap::GetVehicleVectors(pos, dir, simable);
    bVector2 screen = pos;
    ConvertPos(screen);
    AddItem(new MapItem(icon, WMIT_PLAYER_CAR, pos, screen, ConvertRot(dir), nullptr));
}

// Pairs the visible icons of one type with the package objects made for that type. The legend
// entry is added once, after the loop, and only if a marker was made, so the legend does not list
// a kind with nothing to show. The range check protects the table lookup, and type 0 is refused
// with the rest.
void WorldMap::AddGameplayIcons(int iconType)
{
    GManager *manager = GManager::Get();
    if (manager == nullptr || iconType <= 0 || iconType >= Minimap::kNumIconTypes)
        return;
    const Minimap::GameplayIconInfo &row = Minimap::kGameplayIconInfo[iconType];
    if (row.mItemType == WMIT_NONE)
        return;
    GIcon *icons[GManager::kMaxIcons];
    const unsigned int n = manager->GatherVisibleIcons(icons, FirstPlayer());
    int count = 0;
    bool added = false;
    for (unsigned int i = 0; i < n && i < GManager::kMaxIcons; ++i)
    {
        GIcon *icon = icons[i];
        if (icon == nullptr || static_cast<int>(icon->GetType()) != iconType)
            continue;
        // Objects are numbered from 0 per type: the third icon of the type takes number 2. The
        // number moves on even when the object is not found, and icons beyond the objects in the
        // package get no marker.
        FEObject *object = FEngFindObject(GetPackageName(), FEngHashString(row.mElementString, count++));
        if (object == nullptr)
            continue;
        bVector2 world(0.0f, 0.0f);
        icon->GetPosition2D(world.x, world.y);
        bVector2 screen = world;
        ConvertPos(screen);
        AddItem(new MapItem(object, row.mItemType, world, screen, 0.0f, icon));
        added = true;
    }
    if (added)
        AddMapItemOption(row.mWorldMapTitle, row.mItemType);
}

// Shows the active police vehicles whose pursuit AI reports that they were within the engagement
// radius. The helicopter has one fixed object with a view cone, while cars take numbered objects;
// the count rises for cars alone, so a helicopter in the list leaves no gap in their numbers.
void WorldMap::AddPolice()
{
    const char *package = GetPackageName();
    int count = 0;
    bool carAdded = false;
    for (IVehicle *cop : IVehicle::GetList(VEHICLE_AICOPS))
    {
        if (!cop->IsActive() || cop->GetSimable() == nullptr)
            continue;
        ISimable *simable = cop->GetSimable();
        IPursuitAI *pai = nullptr;
        simable->QueryInterface(&pai);
        if (pai == nullptr || !pai->WasWithinEngagementRadius())
            continue;
        bVector2 pos(0.0f, 0.0f), dir(1.0f, 0.0f);
        Minimap::GetVehicleVectors(pos, dir, simable);
        bVector2 screen = pos;
        ConvertPos(screen);
        const float rot = ConvertRot(dir);
        if (cop->GetVehicleClass() == VehicleClass::CHOPPER)
        {
            FEObject *icon = FEngFindObject(package, kHeli);
            if (icon == nullptr)
                continue;
            AddMapItemOption(kLabelCopHeli, WMIT_COP_HELI);
            FEImage *cone = FEngFindImage(package, kHeliViewCone);
            AddItem(new HeliItem(icon, cone, pos, screen, rot));
            if (cone != nullptr)
            {
                // AddItem places and turns only the marker's own icon, so the cone is set to the
                // same place and angle here. Later ticks move it through HeliItem::UpdatePos.
                FEngSetCenter(cone, screen.x, screen.y);
                FEngSetRotationZ(cone, rot);
            }
            continue;
        }
        FEObject *icon = FEngFindObject(package, FEngHashString("MMICON_COPCAR_%d", count++));
        if (icon == nullptr)
            continue;
        AddItem(new CopItem(icon, WMIT_COP_CAR, pos, screen, rot, nullptr));
        carAdded = true;
    }
    if (carAdded)
        AddMapItemOption(kLabelCopCars, WMIT_COP_CAR);
}

void WorldMap::AddRoadBlocks()
{
    int count = 0;
    bool added = false;
    for (IRoadBlock *block : IRoadBlock::GetList())
    {
        FEObject *icon = FEngFindObject(GetPackageName(), FEngHashString("MMICON_ROADBLOCK_%d", count++));
        if (icon == nullptr)
            continue;
        // The block's centre and its direction both go through MapPlane, so that marker and
        // rotation use the same axes as the vehicles.
        const bVector2 pos = MapPlane(block->GetRoadBlockCentre());
        bVector2 screen = pos;
        ConvertPos(screen);
        AddItem(
            new MapItem(icon, WMIT_ROADBLOCK, pos, screen, ConvertRot(MapPlane(block->GetRoadBlockDir())), nullptr));
        added = true;
    }
    if (added)
        AddMapItemOption(kLabelRoadBlocks, WMIT_ROADBLOCK);
}

// Builds the legend entry of one kind, with its state taken from the settings so that it agrees
// with what AddItem did to the markers. Its picture is a fixed texture for cars and road blocks.
// Other kinds copy texture and colour from their object number 0 in the package, so the legend
// matches the map without a second table.
void WorldMap::AddMapItemOption(unsigned int label, eWorldMapItemType type)
{
    const GameplaySettings *settings = Settings();
    auto *toggle = new ItemTypeToggle(label, type, settings == nullptr || settings->IsMapItemEnabled(type));
    toggle->pIcon = GetCurrentFEImage("OPTION_ICON_");
    toggle->pIconGroup = GetCurrentFEObject("ICON_VIS_GROUP_");
    if (toggle->pIcon != nullptr)
    {
        unsigned int texture = 0;
        unsigned int colour = 0xFFFFFFFF;
        switch (type)
        {
            case WMIT_PLAYER_CAR:
                texture = kTexPlayerCar, colour = 0xFFABDA4D;
                break;
            case WMIT_COP_CAR:
                texture = kTexCopCar;
                break;
            case WMIT_ROADBLOCK:
                texture = kTexRoadBlock, colour = 0xFFFFED00;
                break;
            default:
                if (FEImage *model = FEngFindImage(GetPackageName(), FEngHashString(RowFor(type).mElementString, 0)))
                {
                    texture = FEngGetTextureHash(model);
                    colour = FEngGetObjectColor(model);
                }
                break;
        }
        FEngSetTextureHash(toggle->pIcon, texture);
        FEngSetColor(toggle->pIcon, colour);
    }
    AddButtonOption(toggle);
}

void WorldMap::ClearItems()
{
    while (!TheMapItems.IsEmpty())
    {
        // The package object outlives the marker and may be wrapped again by the next view, so it
        // is hidden and put back to its own size first. Without ResetSize, a marker dropped at
        // scale 1.5 would be measured at that size by the next MapItem and then grow to 2.25 times
        // the real one.
        MapItem *item = TheMapItems.GetHead()->Remove();
        item->Hide();
        item->ResetSize();
        delete item;
    }
    SelectedItem = nullptr;
    for (FEWidget *w = First(); w; w = Next(w))
        static_cast<ItemTypeToggle *>(w)->bExiting = true;
    ClearWidgets();
}

// Gives the place at zoom 1 without pan. With the map's corner at (100, 40) and a size of 400 by
// 400, the normalised point (0.5, 0.25) becomes (300, 140).
void WorldMap::ConvertPos(bVector2 &pos) const
{
    bVector2 normalised(0.0f, 0.0f);
    Minimap::ConvertPos(pos, normalised, pCurrentTrack);
    pos = bVector2(normalised.x * MapSize.x + MapTopLeft.x, normalised.y * MapSize.y + MapTopLeft.y);
}

float WorldMap::ConvertRot(const bVector2 &dir)
{
    // bATan gives an angle with 65536 steps to the turn, and the rotation is wanted in degrees:
    // 16384 becomes 90.
    return static_cast<float>(bATan(dir.y, dir.x)) * 360.0f / 65536.0f;
}

// Returns whether the point lay outside the bounds. PlaceItem uses just this answer, on a copy of
// the marker's centre; UpdateCursor uses the changed coordinates.
bool WorldMap::ClampToMapBounds(float &x, float &y) const
{
    const float left = MapTopLeft.x + kBoundLeft;
    const float right = MapTopLeft.x + MapSize.x - kBoundRight;
    const float top = MapTopLeft.y + kBoundTop;
    const float bottom = MapTopLeft.y + MapSize.y - kBoundBottom;
    if (x < left)
        x = left;
    else if (x > right)
        x = right;
    else if (y < top)
        y = top;
    else if (y > bottom)
        y = bottom;
    else
        return false;
    return true;
}

// True until both axes of both the zoom and the pan have arrived. While it is true the stick does
// not move the cursor.
bool WorldMap::IsAnimating() const
{
    return MapStreamer != nullptr && !(MapStreamer->ZoomCubic.x.HasArrived() && MapStreamer->ZoomCubic.y.HasArrived() &&
                                       MapStreamer->PanCubic.x.HasArrived() && MapStreamer->PanCubic.y.HasArrived());
}

void WorldMap::PlaceItem(MapItem &item, float z, float zmax, const bVector2 &p, const bVector2 &c)
{
    // Scales the distance from the map's centre by the zoom, then shifts by the pan, a fraction of
    // the map's size. With the centre at 300, a marker at 350, zoom 2, pan 0.1 and a width of 400:
    // 300 + 50 * 2 - 0.1 * 400 * 2 = 320.
    bVector2 pos(c.x + (item.InitialPos.x - c.x) * z - p.x * MapSize.x * z,
                 c.y + (item.InitialPos.y - c.y) * z - p.y * MapSize.y * z);
    item.UpdatePos(pos);
    // Markers grow far less than the map: factor 1 at zoom 1, 1.125 at zoom 2 and 1.5 at the
    // highest zoom of 5.
    item.UpdateScale(1.0f + 0.5f * (z - 1.0f) / (zmax - 1.0f));
    bVector2 centre = CentreOf(item.pIcon);
    // A marker beyond the zoomed view is hidden while the legend still lists its kind: the map
    // centred on a car a few blocks from the safehouse shows none of the shop and car lot it names.
    if (ClampToMapBounds(centre.x, centre.y))
        item.Hide();
    else if (!item.bHidden)
        item.Show();
    item.Draw();
}

// The first cursor call reads the stick and follows a running animation. The second runs after the
// streamer has advanced, so the cursor matches the new zoom and pan, and it alone may move or snap
// the cursor. The markers come last because MoveCursor may pan the map as well.
void WorldMap::Tick()
{
    UpdateCursor(false);
    if (MapStreamer != nullptr)
        MapStreamer->UpdateAnimation();
    UpdateCursor(true);
    const float z = MapStreamer != nullptr ? MapStreamer->GetZoomFactor() : 1.0f;
    const float zmax = GetZoomFactor(WMZ_LEVEL_4);
    bVector2 p(0.0f, 0.0f);
    if (MapStreamer != nullptr)
        MapStreamer->GetPan(p);
    const bVector2 c = CentreOf(TrackMap);
    for (MapItem *item = FirstItem(TheMapItems); item; item = NextItem(TheMapItems, item))
        PlaceItem(*item, z, zmax, p, c);
}

// Empties the queue into CurrentVelocity. Each axis keeps its value until another action for it
// arrives, so a stick held still goes on moving the cursor. Up is negative because screen y grows
// downwards. In toggle mode the queue is left alone.
void WorldMap::UpdateAnalogInput()
{
    if (bInToggleMode || mActionQ == nullptr)
        return;
    while (!mActionQ->IsEmpty())
    {
        const ActionRef action = mActionQ->GetAction();
        const float v = action.Data();
        switch (action.ID())
        {
            case FRONTENDACTION_RUP:
                CurrentVelocity.y = -kStickSpeed * v;
                break;
            case FRONTENDACTION_RDOWN:
                CurrentVelocity.y = kStickSpeed * v;
                break;
            case FRONTENDACTION_RLEFT:
                CurrentVelocity.x = -kStickSpeed * v;
                break;
            case FRONTENDACTION_RRIGHT:
                CurrentVelocity.x = kStickSpeed * v;
                break;
            default:
                break;
        }
        mActionQ->PopAction();
    }
}

// Drops the selection but leaves the header as it is, so the caller must refresh it.
void WorldMap::Unsnap()
{
    FEngSetScript(Cursor, kUnsnap, true);
    SelectedItem = nullptr;
}

void WorldMap::UpdateCursor(bool move)
{
    UpdateAnalogInput();
    if (IsAnimating())
    {
        FEngGetTopLeft(TrackMap, MapTopLeft.x, MapTopLeft.y);
        const float z = MapStreamer->GetZoomFactor();
        bVector2 p(0.0f, 0.0f);
        MapStreamer->GetPan(p);
        const bVector2 c = CentreOf(TrackMap);
        // Holds the cursor over the same point of the map while the map zooms and pans.
        // CursorMoveFrom is that point at zoom 1, set by PanToCursor, and the formula is the one
        // PlaceItem uses for markers.
        bVector2 pos(c.x + (CursorMoveFrom.x - c.x) * z - p.x * MapSize.x * z,
                     c.y + (CursorMoveFrom.y - c.y) * z - p.y * MapSize.y * z);
        ClampToMapBounds(pos.x, pos.y);
        FEngSetCenter(Cursor, pos.x, pos.y);
        return;
    }
    if (!move)
        return;
    const char *package = GetPackageName();
    if (CurrentVelocity.x != 0.0f || CurrentVelocity.y != 0.0f)
    {
        if (!bCursorMoving)
            SendToPackage(kCursorActive, package);
        bCursorMoving = true;
        MoveCursor(CurrentVelocity.x, CurrentVelocity.y);
        // The selection is let go at fSnapDist or more, and SnapCursor takes markers closer than
        // fSnapDist, so the same distance decides both.
        if (SelectedItem != nullptr && Distance(CentreOf(Cursor), CentreOf(SelectedItem->pIcon)) >= fSnapDist)
        {
            Unsnap();
            RefreshHeader();
        }
        return;
    }
    // The idle message is sent once, when the cursor comes to rest. Snapping waits for that too;
    // otherwise the cursor would be pulled back to a marker while the player steers away from it.
    if (bCursorMoving)
        SendToPackage(kCursorIdle, package);
    bCursorMoving = false;
    if (SnapCursor())
        RefreshHeader();
}

// Moves the cursor by one step. When zoomed in, a step past the edge pans the map as well, and the
// cursor itself is held at the edge by the clamps at the end.
void WorldMap::MoveCursor(float dx, float dy)
{
    bVector2 n = CentreOf(Cursor);
    n.x += dx, n.y += dy;
    if (CurrentZoom != WMZ_ALL && (dx != 0.0f || dy != 0.0f) && MapStreamer != nullptr)
    {
        const float left = MapTopLeft.x + kBoundLeft, right = MapTopLeft.x + MapSize.x - kBoundRight;
        const float top = MapTopLeft.y + kBoundTop, bottom = MapTopLeft.y + MapSize.y - kBoundBottom;
        bVector2 panMove(0.0f, 0.0f);
        bool panning = true;
        if (n.x < left || n.x > right)
            panMove.x = dx / MapSize.x;
        else if (n.y < top || n.y > bottom)
            panMove.y = dy / MapSize.y;
        else
            panning = false;
        if (panning)
        {
            const float z = MapStreamer->GetZoomFactor();
            // The farthest the pan may go from the middle before the view would leave the map:
            // 0.25 at zoom 2, 0.4 at zoom 5, and 0 at zoom 1.
            const float limit = 0.5f - 0.5f / z;
            bVector2 pan(0.0f, 0.0f);
            MapStreamer->GetPan(pan);
            const bVector2 target(Clamp(pan.x + panMove.x, -limit, limit), Clamp(pan.y + panMove.y, -limit, limit));
            // GetPan counts from the middle of the map and SetPan from its corner, hence the 0.5.
            // The new pan lies halfway between the present one and the target: from 0.1 with a
            // target of 0.12, SetPan gets 0.61.
            MapStreamer->SetPan(bVector2(0.5f + (target.x + pan.x) / 2.0f, 0.5f + (target.y + pan.y) / 2.0f));
        }
    }
    n.x = Clamp(n.x, MapTopLeft.x + kBoundLeft, MapTopLeft.x + MapSize.x - kBoundRight);
    n.y = Clamp(n.y, MapTopLeft.y + kBoundTop, MapTopLeft.y + MapSize.y - kBoundBottom);
    FEngSetCenter(Cursor, n.x, n.y);
}

// Puts the cursor on the nearest allowed marker within reach and returns whether the selection
// changed, so that the header is redrawn only then. The cursor is centred again even on the marker
// already selected. With equal distances the marker earlier in the list wins, since a later one
// must be strictly nearer.
bool WorldMap::SnapCursor()
{
    const bVector2 cursor = CentreOf(Cursor);
    MapItem *nearest = nullptr;
    float best = fSnapDist;
    for (MapItem *item = FirstItem(TheMapItems); item; item = NextItem(TheMapItems, item))
    {
        if (item->bHidden)
            continue;
        const float d = Distance(cursor, CentreOf(item->pIcon));
        if (d < best)
            best = d, nearest = item;
    }
    if (nearest != nullptr)
    {
        const bVector2 at = CentreOf(nearest->pIcon);
        FEngSetCenter(Cursor, at.x, at.y);
        if (nearest == SelectedItem)
            return false;
        SelectedItem = nearest;
        FEngSetScript(Cursor, kSnap, true);
        return true;
    }
    if (SelectedItem == nullptr)
        return false;
    Unsnap();
    return true;
}

// Steps through the levels and wraps at both ends: back from the whole map goes to the highest
// zoom. The casts rely on the levels being consecutive numbers. Another direction leaves the zoom
// as it is and ends early.
void WorldMap::ScrollZoom(eScrollDir dir)
{
    const eWorldMapZoomLevels before = CurrentZoom;
    if (dir == eSD_PREV)
        CurrentZoom = CurrentZoom == WMZ_ALL ? WMZ_LEVEL_4 : static_cast<eWorldMapZoomLevels>(CurrentZoom - 1);
    else if (dir == eSD_NEXT)
        CurrentZoom = CurrentZoom == WMZ_LEVEL_4 ? WMZ_ALL : static_cast<eWorldMapZoomLevels>(CurrentZoom + 1);
    if (CurrentZoom == before)
        return;
    RefreshHeader();
    const float f = GetZoomFactor(CurrentZoom);
    if (MapStreamer != nullptr)
        MapStreamer->ZoomTo(bVector2(1.0f / f, 1.0f / f));
    PanToCursor(f);
    if (GameplaySettings *settings = Settings())
    {
        // Navigation and event views share one stored zoom and the pursuit view has its own,
        // matching what SetupMap reads. In the race view nothing is stored.
        if (CurrentView == WMV_NAVIGATION || CurrentView == WMV_EVENT)
            settings->LastMapZoom = static_cast<uint8_t>(CurrentZoom);
        else if (CurrentView == WMV_PURSUIT)
            settings->LastPursuitMapZoom = static_cast<uint8_t>(CurrentZoom);
    }
}

// Pans so that the point under the cursor comes to the middle, as far as the map's edges allow; f
// is the zoom being approached. The size check guards the divisions below.
void WorldMap::PanToCursor(float f)
{
    if (MapStreamer == nullptr || MapSize.x == 0.0f || MapSize.y == 0.0f)
        return;
    bVector2 pan(0.0f, 0.0f);
    MapStreamer->GetPan(pan);
    pan.x += 0.5f, pan.y += 0.5f;
    const float z = MapStreamer->GetZoomFactor();
    const bVector2 k = CentreOf(Cursor);
    const bVector2 c = CentreOf(TrackMap);
    // The cursor's offset from the centre is divided by the present zoom to get map units. With
    // pan 0.5, zoom 2, a width of 400 and the cursor 100 to the right, the target is 0.5 + 0.25 /
    // 2 = 0.625.
    bVector2 target(pan.x + (k.x - c.x) / MapSize.x / z, pan.y + (k.y - c.y) / MapSize.y / z);
    // Kept before the clamp: near an edge the map stops short, and the cursor must still follow
    // the point it was on.
    CursorMoveFrom = bVector2(target.x * MapSize.x + MapTopLeft.x, target.y * MapSize.y + MapTopLeft.y);
    // Half the visible width must fit on either side of the target. At factor 2 the range is 0.25
    // to 0.75; at factor 1 it shrinks to 0.5, so zooming all the way out centres the map.
    target.x = Clamp(target.x, 0.5f / f, 1.0f - 0.5f / f);
    target.y = Clamp(target.y, 0.5f / f, 1.0f - 0.5f / f);
    MapStreamer->PanTo(target);
}

void WorldMap::PanToPlayer()
{
    if (MapStreamer == nullptr)
        return;
    bVector2 pos(0.0f, 0.0f), dir(1.0f, 0.0f), normalised(0.0f, 0.0f);
    if (ISimable *simable = FirstPlayerSimable())
        Minimap::GetVehicleVectors(pos, dir, simable);
    Minimap::ConvertPos(pos, normalised, pCurrentTrack);
    const float f = GetZoomFactor(CurrentZoom);
    // Uses the same limits as PanToCursor, so a player near the edge of the world appears off the
    // middle instead of the view leaving the map.
    MapStreamer->SetPan(
        bVector2(Clamp(normalised.x, 0.5f / f, 1.0f - 0.5f / f), Clamp(normalised.y, 0.5f / f, 1.0f - 0.5f / f)));
}

ItemTypeToggle *WorldMap::CurrentToggle() const
{
    // The cast holds because AddMapItemOption fills the legend with ItemTypeToggle entries. A
    // widget of another class must not be added to this menu without changing this and ClearItems.
    return static_cast<ItemTypeToggle *>(GetCurrentOption());
}

bool WorldMap::CanUseGPS() const
{
    return FirstPlayerSimable() != nullptr;
}

void WorldMap::SwitchView()
{
    // The selection is dropped first, while its marker still exists. ClearItems must come before
    // the new markers, as it empties the whole list, which is also why the player's car has to be
    // added again.
    Unsnap();
    ClearItems();
    AddPlayerCar();
    CurrentView = CurrentView == WMV_NAVIGATION ? WMV_EVENT : WMV_NAVIGATION;
    SetupView();
    SetInitialOption(1);
    if (GameplaySettings *settings = Settings())
        settings->LastMapView = static_cast<uint8_t>(CurrentView);
    // Outside toggle mode no legend entry should look selected, so the focus is taken off the
    // entry just chosen.
    if (FEWidget *current = GetCurrentOption())
        current->UnsetFocus();
    RefreshHeader();
}

void WorldMap::EnterToggleMode()
{
    SendToPackage(kToggleOn, GetPackageName());
    // The mode is set before RefreshHeader, which picks the button prompts by it.
    bInToggleMode = true;
    if (FEWidget *current = GetCurrentOption())
        current->SetFocus(GetPackageName());
    RefreshHeader();
}

void WorldMap::LeaveToggleMode()
{
    SendToPackage(kToggleOff, GetPackageName());
    bInToggleMode = false;
    if (FEWidget *current = GetCurrentOption())
        current->UnsetFocus();
    RefreshHeader();
}

// Both questions answer yes with the same FEMSG_GPS; OnGPS then tells setting from clearing by
// looking at the selection again. With neither a selected location nor a marked one, no dialog
// opens.
void WorldMap::ShowGPSDialog()
{
    const char *package = GetPackageName();
    if (SelectedItem != nullptr && SelectedItem->TheIcon != nullptr)
        DialogInterface::ShowTwoButtons(package, kDialogPackage, dialog_confirmation, kCaptionYes, kCaptionNo,
                                        FEMSG_GPS, dialog_message_cancelled, dialog_message_cancelled,
                                        first_dialog_button2, kTextSetGPS);
    else if (mGPSingIcon != nullptr)
        DialogInterface::ShowTwoButtons(package, kDialogPackage, dialog_confirmation, kCaptionOk, kCaptionCancel,
                                        FEMSG_GPS, dialog_message_cancelled, dialog_message_cancelled,
                                        first_dialog_button2, kTextClearGPS);
}

void WorldMap::OnGPS()
{
    const char *package = GetPackageName();
    // The old route ends first in either case. If a location is selected a new one is tried next;
    // if not, clearing was the whole request. When no route is found, the old one is already gone.
    if (GPS_IsEngaged())
    {
        GPS_Disengage();
        ClearGPSing();
    }
    if (SelectedItem != nullptr && SelectedItem->TheIcon != nullptr)
    {
        GIcon *icon = SelectedItem->TheIcon;
        const UMath::Vector3 &p = icon->GetPosition();
        // The icon's position has its height in z, while the GPS wants simulation axes. (30, -10,
        // 2) becomes (10, 2, 30), the reverse of MapPlane.
        if (!GPS_Engage(UMath::Vector3{-p.y, p.z, p.x}, 0.0f))
            DialogInterface::ShowOneButton(package, "", dialog_alert, kCaptionOk, dialog_message_ok, kTextNoRoute);
        else
        {
            SetGPSing(icon);
            FEngSetLastButton(package, 0);
            // A set route closes the map by the same path as the back button. The dialog is opened
            // only outside toggle mode, so back means leaving the screen here.
            SendToPackage(FE_MSG_PAD_BACK, package);
        }
    }
    RefreshHeader();
}

void WorldMap::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // Presses are handled below alone. Up and down reach the base menu only in toggle mode, so the
    // legend's selection does not wander while the player is using the cursor.
    const bool toBase =
        msg != FE_MSG_BUTTON_PRESSED && (bInToggleMode || (msg != FE_MSG_PAD_UP && msg != FE_MSG_PAD_DOWN));
    if (toBase)
        UIWidgetMenu::NotificationMessage(msg, object, param1, param2);
    const char *package = GetPackageName();
    switch (msg)
    {
        case FE_MSG_INIT_COMPLETE:
            if (FEWidget *current = GetCurrentOption())
                current->UnsetFocus();
            break;
        case FE_MSG_TICK:
            // While a dialog has control the map stands still, cursor and animation included.
            if (cFEng::Get() != nullptr && cFEng::Get()->IsPackageInControl(package))
                Tick();
            break;
        case FE_MSG_BUTTON_PRESSED:
            if (!bInToggleMode)
            {
                if (CanUseGPS())
                    ShowGPSDialog();
            }
            else if (ItemTypeToggle *toggle = CurrentToggle())
            {
                toggle->Act(package, FE_MSG_BUTTON_PRESSED);
                for (MapItem *item = FirstItem(TheMapItems); item; item = NextItem(TheMapItems, item))
                {
                    if (item->TheType != toggle->ItemType)
                        continue;
                    // Hiding the object alone would not last: PlaceItem shows again on the next
                    // tick any marker inside the view whose bHidden is not set.
                    item->bHidden = !toggle->bVisibility;
                    if (item->bHidden)
                        item->Hide();
                    else
                        item->Show();
                }
                RefreshHeader();
            }
            break;
        case FEMSG_GPS:
            OnGPS();
            break;
        case FE_MSG_PAD_START:
            FEngSetLastButton(package, 0);
            [[fallthrough]];
        case FE_MSG_PAD_BACK:
            if (bInToggleMode)
                LeaveToggleMode();
            else
                SendToPackage(kLeaveScreen, package);
            break;
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            // The pursuit view cannot be left for another one; outside it, left and right do the
            // same, as SwitchView has two views to alternate between.
            if (!bInToggleMode && CurrentView != WMV_PURSUIT)
                SwitchView();
            break;
        case kPadButton4:
            if (bInToggleMode)
                LeaveToggleMode();
            else
                EnterToggleMode();
            break;
        case kPadLTrigger:
        case kPadRTrigger:
            if (!bInToggleMode)
                ScrollZoom(msg == kPadLTrigger ? eSD_PREV : eSD_NEXT);
            break;
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
            RefreshHeader();
            break;
        case FE_MSG_EXIT_COMPLETE:
            new EWorldMapOff();
            break;
        default:
            break;
    }
}

// Rebuilds the header and the button prompts from the present state, so it has to be called after
// each change of view, zoom, selection, mode or GPS mark.
void WorldMap::RefreshHeader()
{
    const char *package = GetPackageName();
    const int view = CurrentView >= WMV_NAVIGATION && CurrentView <= WMV_PURSUIT ? CurrentView : WMV_NAVIGATION;
    FEngSetLanguageHash(package, kViewTitle, kViewTitles[view]);
    FEngSetLanguageHash(package, kZoomLevel, kZoomTitles[CurrentZoom]);
    FEString *title = FEngFindString(package, kItemTitle);
    FEString *distance = FEngFindString(package, kItemDistance);
    if (SelectedItem != nullptr)
    {
        const Minimap::GameplayIconInfo &row = RowFor(SelectedItem->TheType);
        // A kind with no title in the table hides the text instead of leaving that of the marker
        // selected before.
        if (row.mWorldMapTitle != 0)
        {
            FEngSetLanguageHash(title, row.mWorldMapTitle);
            FEngSetVisible(title);
        }
        else
            FEngSetInvisible(title);
        if (SelectedItem->TheType == WMIT_PLAYER_CAR)
            FEngSetInvisible(distance);
        else
        {
            bVector2 player(0.0f, 0.0f), dir(1.0f, 0.0f);
            if (ISimable *simable = FirstPlayerSimable())
                Minimap::GetVehicleVectors(player, dir, simable);
            // The straight line on the map plane from the player to the marker, measured in world
            // positions, so zoom and pan do not affect it.
            const float metres = Distance(player, SelectedItem->WorldPos);
            const GameplaySettings *settings = Settings();
            const bool metric = settings != nullptr && settings->SpeedoUnits == 1;
            const char *unit = GetLocalizedString(metric ? kLabelKms : kLabelMiles);
            FEPrintf(package, static_cast<int>(kItemDistance), "%$.1f %s",
                     metres * (metric ? kMetresToKms : kMetresToMiles), unit != nullptr ? unit : "");
            FEngSetVisible(distance);
        }
        if (FEImage *icon = FEngFindImage(package, kItemIcon))
        {
            if (row.mworldIconTexHash != 0)
            {
                FEngSetTextureHash(icon, row.mworldIconTexHash);
                FEngSetVisible(icon);
            }
            else
                FEngSetInvisible(icon);
        }
    }
    else
    {
        FEPrintf(package, static_cast<int>(kItemTitle), "");
        FEPrintf(package, static_cast<int>(kItemDistance), "");
    }

    ItemTypeToggle *toggle = CurrentToggle();
    if (bInToggleMode && toggle != nullptr)
    {
        FEngSetScript(package, kPromptGroup, FE_SCRIPT_NORMAL, true);
        // The prompt names what a press will do and not the present state: a visible kind offers
        // to hide.
        FEngSetLanguageHash(package, kPromptGPS, toggle->bVisibility ? kLabelHideIcon : kLabelShowIcon);
        FEngSetLanguageHash(package, kPromptBack, kLabelDone);
        return;
    }
    if (!CanUseGPS())
        return;
    // With a location selected the prompt offers to activate the GPS, even if another is marked
    // already. With only a marked one it offers to deactivate. With neither, the activate label
    // stays but is grey, matching ShowGPSDialog, which then opens nothing.
    uint32_t label = kLabelActivateGPS;
    uint32_t script = FE_SCRIPT_GREY;
    if (SelectedItem != nullptr && SelectedItem->TheIcon != nullptr)
        script = FE_SCRIPT_NORMAL;
    else if (mGPSingIcon != nullptr)
        label = kLabelDeactivateGPS, script = FE_SCRIPT_NORMAL;
    FEngSetLanguageHash(package, kPromptGPS, label);
    FEngSetScript(package, kPromptGPS, script, true);
    FEngSetLanguageHash(package, kPromptBack, kLabelBack);
}

MenuScreen *CreateWorldMap(ScreenConstructorData *sd)
{
    return new WorldMap(sd);
}
