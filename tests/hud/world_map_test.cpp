// The world map on a written package over the front-end rig: zoom levels and their wrap, the pan
// against the map's edge, the cursor's snap, the markers' bounds, the legend's filters kept in
// the profile, the GPS dialogs, the header's distance and the fixed pursuit view.
#include "hud/world_map.h"

#include "gameplay/gicon.h"
#include "menus/ui_track_map_streamer.h"
#include "profile/fe_database_entry.h"
#include "sim/sim_fakes.h"
#include "support/player_fake.h"
#include "track/track_info.h"
#include "track/world_service.h"
#include "ui/dialog_interface.h"
#include "ui/fe_screen_fixture.h"
#include "ui/language.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace world_map_test
{
using namespace fe_screen_fixture;

// Builds a WorldMap over one written package and drives it through messages or its own methods,
// then checks marker objects, streamer, dialogs and stored settings. The fixture replaces three
// globals, the database, the track table and the GPS target, and puts them in order again
// afterwards. Make() may run several times in a test on the same package and profile, which is how
// restored settings are checked. Positions are screen pixels from the centre with y growing
// downwards, while pans are fractions of the map. Marker objects follow zoom, pan and filters only
// when the screen ticks, so tests call Tick() before they measure them.
constexpr const char *kPkg = WorldMap::kPackage;
constexpr uint32_t kShopTitle = 0xE0C8090F; // the shop row's title
constexpr uint32_t kMilesText = 0x867DCFD9; // "HUD_MILES"
constexpr uint32_t kKmsText = 0x8569A26A;   // "HUD_KMS"

// The map: 400 x 400 pixels centred on the screen, so its top-left is (-200, -200).
std::vector<uint8_t> MapPackage()
{
    ScreenPackageBuilder b(kPkg);
    b.MultiImage(WorldMap::kTrackMap, 0, 0, 400, 400);
    // The extra scripts go to the objects written after the call, so the empty list that follows
    // keeps them off the other images.
    b.ExtraScripts({WorldMap::kSnap, WorldMap::kUnsnap}).Image(WorldMap::kCursor, 0, 0, 10, 10).ExtraScripts({});
    b.Image(WorldMap::kPlayerCar, 0, 0, 10, 10);
    // Spare images for Shop(): marker n is drawn with the object SHOP_n, so a test can place up to
    // three shops.
    for (int i = 0; i < 3; ++i)
        b.Image("SHOP_" + std::to_string(i), 0, 0, 10, 10);
    // The legend's rows are found by name and count from 1, each with a text, an icon and a
    // visibility mark.
    for (int row = 1; row <= 4; ++row)
    {
        b.String("OPTION_NAME_" + std::to_string(row), 200, 20.0f * static_cast<float>(row));
        b.Image("OPTION_ICON_" + std::to_string(row), 180, 20.0f * static_cast<float>(row), 8, 8);
        b.Image("ICON_VIS_GROUP_" + std::to_string(row), 180, 20.0f * static_cast<float>(row), 8, 8);
    }
    // Put at y -220, above the map's upper edge at -200, since only their texts matter here.
    for (uint32_t s : {WorldMap::kViewTitle, WorldMap::kZoomLevel, WorldMap::kItemTitle, WorldMap::kItemDistance,
                       WorldMap::kPromptGPS, WorldMap::kPromptBack})
        b.String(s, 0, -220);
    b.Image(WorldMap::kItemIcon, 0, 0, 8, 8).Image(WorldMap::kPromptGroup, 0, 0, 8, 8);
    return b.Write();
}

// The player's car at a simulation position.
class Car : public UTL::COM::Object, public simtest::FakeISimable
{
  public:
    explicit Car(const UMath::Vector3 &p) : UTL::COM::Object(1), simtest::FakeISimable(this), position(p) {}
    const UMath::Vector3 &GetPosition() const override { return position; }
    UMath::Vector3 position;
};

// Puts a car under a player. The tests never hand it to the map; it is enough that the player
// exists while the map looks for one. The car is declared first in each test and so outlives the
// player that points to it.
class Player : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    explicit Player(ISimable *car) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, car) {}
};

// Holds the database, a one-entry track table and the screen under test. The screen is held by
// pointer so that a test can destroy it and make it again over the same profile.
class WorldMapTest : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        // A map 1000 m across with its upper-left corner at the map plane's origin.
        track.TrackNumber = static_cast<short>(TheRaceParameters.TrackNumber);
        track.TrackMapCalibrationUpperLeft = bVector2(0.0f, 0.0f);
        track.TrackMapCalibrationMapWidthMetres = 1000.0f;
        mSavedTable = TrackInfo::TrackInfoTable;
        mSavedCount = TrackInfo::NumTrackInfo;
        // Pointer and count belong together: the table is now a single entry, and a larger count
        // would let a search run past it.
        TrackInfo::TrackInfoTable = &track;
        TrackInfo::NumTrackInfo = 1;
        // The GPS target is static and not part of the screen, so one set by an earlier test would
        // still be there.
        WorldMap::ClearGPSing();
        Gameplay().LastMapZoom = WMZ_ALL; // markers stay where they are put unless a test zooms
    }
    void TearDown() override
    {
        // The screen goes first, while its package, the track table and the database it was built
        // with are all still in place.
        screen.reset();
        DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
        mFE.Clear();
        WorldMap::ClearGPSing();
        TrackInfo::TrackInfoTable = mSavedTable;
        TrackInfo::NumTrackInfo = mSavedCount;
        FEDatabase = mSavedDatabase;
    }
    GameplaySettings &Gameplay() { return mDatabase.GetUserProfile(0)->TheOptionsSettings.TheGameplaySettings; }
    void Make()
    {
        // The package is pushed only the first time, so a second Make() puts a new screen on the
        // objects already there.
        if (mFE.feng.FindPackage(kPkg) == nullptr)
            ASSERT_NE(PushOver(kPkg, MapPackage()), nullptr);
        data = ScreenConstructorData{kPkg, mFE.feng.FindPackage(kPkg), 0};
        // Callers reset the old screen before they call Make() again. The assignment alone would
        // build the new map while the old one still exists.
        screen = std::make_unique<WorldMap>(&data);
    }
    void Send(uint32_t msg) { screen->NotificationMessage(msg, nullptr, 0, 0); }
    // A marker of the shop kind whose unzoomed centre is at (x, y) pixels, with a gameplay icon.
    MapItem *Shop(int n, float x, float y, GIcon *icon = nullptr)
    {
        // The world position is left at the origin, so a test about distance has to set WorldPos
        // itself. The new item is handed to the screen, and the tests never delete it.
        FEObject *object = FEngFindObject(kPkg, FEHashUpper(("SHOP_" + std::to_string(n)).c_str()));
        return screen->AddItem(new MapItem(object, WMIT_SHOP, bVector2(0, 0), bVector2(x, y), 0.0f, icon));
    }
    bVector2 Centre(FEObject *o)
    {
        float x = 0, y = 0;
        FEngGetCenter(o, x, y);
        return bVector2(x, y);
    }
    void PutCursor(float x, float y) { FEngSetCenter(screen->Cursor, x, y); }
    // The offset from the middle of the map: SetPan(0.5, 0.5) reads back here as (0, 0).
    bVector2 Pan()
    {
        bVector2 p(0, 0);
        screen->MapStreamer->GetPan(p);
        return p;
    }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    TrackInfo track = {};
    TrackInfo *mSavedTable = nullptr;
    int mSavedCount = 0;
    ScreenConstructorData data;
    std::unique_ptr<WorldMap> screen;
};

TEST_F(WorldMapTest, ZoomStepsWrapBetweenTheWholeMapAndTheClosestLevel)
{
    // Level and factor are different things: the steps are uneven, and the closest level is called
    // 4 but magnifies 5 times.
    const struct
    {
        eWorldMapZoomLevels level;
        float factor;
    } factors[] = {{WMZ_ALL, 1.0f}, {WMZ_LEVEL_1, 2.0f}, {WMZ_LEVEL_2, 3.3f}, {WMZ_LEVEL_4, 5.0f}};
    for (const auto &f : factors)
        EXPECT_FLOAT_EQ(WorldMap::GetZoomFactor(f.level), f.factor);

    Gameplay().LastMapZoom = WMZ_ALL;
    Make();
    EXPECT_FLOAT_EQ(screen->MapStreamer->GetZoomFactor(), 1.0f);
    Send(WorldMap::kPadLTrigger);
    EXPECT_EQ(screen->CurrentZoom, WMZ_LEVEL_4) << "out from the whole map wraps to the closest";
    // The streamer works with the visible share of the map, so factor 5 is held as 1/5. The target
    // value is checked, since a zoom step glides there over time; a newly made map starts at its
    // factor at once.
    EXPECT_FLOAT_EQ(screen->MapStreamer->ZoomCubic.x.ValDesired, 1.0f / 5.0f);
    EXPECT_EQ(Gameplay().LastMapZoom, WMZ_LEVEL_4);
    Send(WorldMap::kPadRTrigger);
    EXPECT_EQ(screen->CurrentZoom, WMZ_ALL) << "in from the closest wraps to the whole map";
    Send(WorldMap::kPadRTrigger);
    EXPECT_EQ(screen->CurrentZoom, WMZ_LEVEL_1);
    EXPECT_EQ(Gameplay().LastMapZoom, WMZ_LEVEL_1);
    EXPECT_EQ(Gameplay().LastPursuitMapZoom, 2) << "the pursuit view's level is its own";

    // The level comes back with the next map; one a damaged save holds reads as the whole map.
    screen.reset();
    Make();
    EXPECT_EQ(screen->CurrentZoom, WMZ_LEVEL_1);
    EXPECT_FLOAT_EQ(screen->MapStreamer->GetZoomFactor(), 2.0f);
    screen.reset();
    // Neither value is a valid level or view. The map must check both before use and fall back to
    // its defaults.
    Gameplay().LastMapZoom = 9;
    Gameplay().LastMapView = 7;
    Make();
    EXPECT_EQ(screen->CurrentZoom, WMZ_ALL);
    EXPECT_EQ(screen->CurrentView, WMV_NAVIGATION);
}

TEST_F(WorldMapTest, TheCursorPansTheMapAgainstItsEdgeOnlyWhenZoomedIn)
{
    Gameplay().LastMapZoom = WMZ_LEVEL_1;
    Make();
    // SetPan counts from the map's corner, so one half is the middle.
    screen->MapStreamer->SetPan(bVector2(0.5f, 0.5f));
    // The cursor starts 7 pixels short of its limit at 192, so the first step of 14 already
    // reaches it and the rest of the movement has to go into the pan. Forty steps are enough to
    // run into the pan's own limit.
    PutCursor(185.0f, 0.0f);
    for (int i = 0; i < 40; ++i)
        screen->MoveCursor(14.0f, 0.0f);
    // At factor 2 half of the map is visible, so its middle can lie between 0.25 and 0.75, which
    // is 0.25 either way from the centre.
    EXPECT_LE(Pan().x, 0.25f) << "at factor 2 the pan stops a quarter from the middle";
    EXPECT_NEAR(Pan().x, 0.25f, 1e-3f);
    EXPECT_FLOAT_EQ(Centre(screen->Cursor).x, 192.0f) << "the cursor stays 8 pixels inside the right edge";
    PutCursor(0.0f, -170.0f);
    for (int i = 0; i < 40; ++i)
        screen->MoveCursor(0.0f, -14.0f);
    EXPECT_NEAR(Pan().y, -0.25f, 1e-3f);
    EXPECT_FLOAT_EQ(Centre(screen->Cursor).y, -174.0f) << "26 pixels below the top";

    screen.reset();
    Gameplay().LastMapZoom = WMZ_ALL;
    Make();
    screen->MapStreamer->SetPan(bVector2(0.5f, 0.5f));
    // Both axes run into their limits here, 192 and 168, but with the whole map visible there is
    // nothing left to pan to.
    PutCursor(185.0f, 160.0f);
    for (int i = 0; i < 10; ++i)
        screen->MoveCursor(14.0f, 14.0f);
    EXPECT_FLOAT_EQ(Pan().x, 0.0f) << "the whole map never pans";
    EXPECT_FLOAT_EQ(Pan().y, 0.0f);
    EXPECT_FLOAT_EQ(Centre(screen->Cursor).y, 168.0f) << "32 pixels above the bottom";
}

TEST_F(WorldMapTest, TheCursorSnapsBelowTwentyPixelsAndUnsnapsAtTwenty)
{
    Make();
    MapItem *shop = Shop(0, 50.0f, 50.0f);
    // The snap measures to the marker's object, and it takes a tick to bring that object to its
    // place.
    screen->Tick();
    const struct
    {
        float dx;
        bool snaps;
    } cases[] = {{19.9f, true}, {20.0f, false}, {-19.9f, true}, {25.0f, false}};
    for (const auto &c : cases)
    {
        // A snap changes both the selection and the cursor's position, so each case sets them
        // afresh. The y values are equal, which makes dx the whole distance.
        screen->SelectedItem = nullptr;
        PutCursor(50.0f + c.dx, 50.0f);
        EXPECT_EQ(screen->SnapCursor(), c.snaps) << c.dx;
        EXPECT_EQ(screen->SelectedItem, c.snaps ? shop : nullptr) << c.dx;
        if (c.snaps)
            EXPECT_FLOAT_EQ(Centre(screen->Cursor).x, 50.0f) << "centred on the marker";
    }
    // Snapped; moving 20 pixels away lets go.
    screen->SelectedItem = nullptr;
    // The snap pulls the cursor from 55 to 50, so the distance counts from there: the velocity of
    // 10 takes it to 60 in the first update and to 70 in the second, where the limit of 20 is
    // reached.
    PutCursor(55.0f, 50.0f);
    ASSERT_TRUE(screen->SnapCursor());
    screen->CurrentVelocity = bVector2(10.0f, 0.0f);
    screen->UpdateCursor(true);
    EXPECT_EQ(screen->SelectedItem, shop) << "10 pixels away";
    screen->UpdateCursor(true);
    EXPECT_EQ(screen->SelectedItem, nullptr) << "20 pixels away";
    EXPECT_EQ(Playing(kPkg, WorldMap::kCursor), WorldMap::kUnsnap);

    // A marker the filters hide is never snapped to.
    shop->bHidden = true;
    // The velocity is cleared and the cursor put right on the marker, so the hidden flag is the
    // one thing left that can refuse the snap.
    screen->CurrentVelocity = bVector2(0.0f, 0.0f);
    PutCursor(50.0f, 50.0f);
    EXPECT_FALSE(screen->SnapCursor());
}

TEST_F(WorldMapTest, MarkersOutsideTheMapsMarginsAreHiddenForTheFrame)
{
    // The limits themselves still count as inside. On a map from -200 to 200 the margins are 8
    // pixels left and right, 26 at the top and 32 at the bottom, which gives 192, -174 and 168.
    const struct
    {
        float x, y;
        bool clamped;
    } bounds[] = {
        {-192.1f, 0.0f, true}, {-192.0f, 0.0f, false}, {192.1f, 0.0f, true}, {192.0f, 0.0f, false},
        {0.0f, -174.1f, true}, {0.0f, -174.0f, false}, {0.0f, 168.1f, true}, {0.0f, 168.0f, false},
    };
    Make();
    for (const auto &b : bounds)
    {
        float x = b.x, y = b.y;
        EXPECT_EQ(screen->ClampToMapBounds(x, y), b.clamped) << b.x << ", " << b.y;
    }
    // Still on the map's picture, whose edge is at -200, but 6 pixels above the limit of -174. The
    // other shop is 4 pixels below that limit.
    MapItem *nearTop = Shop(0, 0.0f, -180.0f);
    MapItem *inside = Shop(1, 0.0f, -170.0f);
    screen->Tick();
    EXPECT_NE(nearTop->pIcon->Flags & FEOBJ_HIDDEN, 0u) << "within 26 pixels of the top, though shops are shown";
    EXPECT_EQ(inside->pIcon->Flags & FEOBJ_HIDDEN, 0u);
}

TEST_F(WorldMapTest, TheLegendsFiltersAreStoredInTheProfileAndRestored)
{
    // Stored before the map is made, so the marker and the legend row must both take their first
    // state from the profile.
    Gameplay().SetMapItem(WMIT_SHOP, false);
    Make();
    MapItem *shop = Shop(0, 10.0f, 10.0f);
    screen->AddMapItemOption(kShopTitle, WMIT_SHOP);
    // The first option added is widget 1. The cast holds because AddMapItemOption makes an
    // ItemTypeToggle for the row.
    auto *toggle = static_cast<ItemTypeToggle *>(screen->GetWidget(1));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(shop->bHidden);
    EXPECT_FALSE(toggle->bVisibility);
    screen->SetInitialOption(1);

    Send(FE_MSG_BUTTON_PRESSED);
    EXPECT_FALSE(Gameplay().IsMapItemEnabled(WMIT_SHOP)) << "outside toggle mode a press is the GPS's";
    // The same button press means two things, and this message switches between them. Once in
    // toggle mode a press must change the row's mark, the profile and the marker's object
    // together.
    Send(WorldMap::kPadButton4);
    ASSERT_TRUE(screen->bInToggleMode);
    Send(FE_MSG_BUTTON_PRESSED);
    EXPECT_TRUE(toggle->bVisibility);
    EXPECT_TRUE(Gameplay().IsMapItemEnabled(WMIT_SHOP));
    EXPECT_FALSE(shop->bHidden);
    EXPECT_EQ(shop->pIcon->Flags & FEOBJ_HIDDEN, 0u);
    Send(FE_MSG_PAD_BACK);
    EXPECT_FALSE(screen->bInToggleMode) << "back leaves toggle mode, not the map";

    screen.reset();
    Make();
    screen->AddMapItemOption(kShopTitle, WMIT_SHOP);
    EXPECT_TRUE(static_cast<ItemTypeToggle *>(screen->GetWidget(1))->bVisibility) << "restored from the profile";
}

TEST_F(WorldMapTest, TheGPSDialogAsksAndAFailedRouteShowsTheAlert)
{
    Car car({-500.0f, 0.0f, 500.0f});
    Player player(&car);
    Make();
    // The icon is a local of the test while the GPS target is static, so the target has to be
    // cleared before the test ends; TearDown would come too late for that.
    GIcon icon(GIcon::kType_GateCustomShop, {600.0f, 400.0f, 0.0f}, 0.0f);
    Shop(0, 30.0f, 30.0f, &icon);
    PutCursor(30.0f, 30.0f);
    // The snap selects the shop, which makes the next press ask about this marker.
    ASSERT_TRUE(screen->SnapCursor());

    Send(FE_MSG_BUTTON_PRESSED);
    const feDialogConfig &ask = DialogInterface::GetCurrentConfig();
    EXPECT_EQ(ask.NumButtons, 2);
    EXPECT_EQ(ask.Button1PressedMessage, WorldMap::FEMSG_GPS);
    // The focus starts on the second button and not on the one that sends FEMSG_GPS.
    EXPECT_EQ(ask.FirstButton, static_cast<unsigned>(first_dialog_button2));
    EXPECT_EQ(ask.Title, dialog_confirmation);
    DialogInterface::DismissDialog(ask.DialogHandle);

    // No route can be made here: the alert, and the map stays open with no target.
    Send(WorldMap::FEMSG_GPS);
    const feDialogConfig &alert = DialogInterface::GetCurrentConfig();
    EXPECT_EQ(alert.NumButtons, 1);
    EXPECT_EQ(alert.Title, dialog_alert);
    EXPECT_EQ(alert.Button1PressedMessage, static_cast<unsigned>(dialog_message_ok));
    // The target may be stored only once a route exists, so after the failure both the map and the
    // icon must be without one.
    EXPECT_EQ(WorldMap::GetGPSingIcon(), nullptr);
    EXPECT_FALSE(icon.GetIsGPSing());
    DialogInterface::DismissDialog(alert.DialogHandle);

    // With a target and nothing selected the dialog offers to clear it.
    WorldMap::SetGPSing(&icon);
    // The selection comes first when a button is pressed; the offer to clear the target appears
    // only when no marker is selected.
    screen->SelectedItem = nullptr;
    Send(FE_MSG_BUTTON_PRESSED);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1TextHash, 0x417B2601u) << "COMMON_OK";
    WorldMap::ClearGPSing();
    EXPECT_FALSE(icon.GetIsGPSing());
}

TEST_F(WorldMapTest, TheHeaderShowsTheMarkersDistanceInTheProfilesUnits)
{
    HeldLanguage texts({{kMilesText, "MI"}, {kKmsText, "KM"}});
    // The simulation's y is height and is dropped, and its x changes sign on the map plane.
    Car car({-500.0f, 0.0f, 500.0f}); // the map plane's (500, 500)
    Player player(&car);
    const struct
    {
        int units;
        const char *shown;
    } cases[] = {{0, "1.0 MI"}, {1, "1.6 KM"}};
    for (const auto &c : cases)
    {
        Gameplay().SpeedoUnits = c.units;
        Make();
        MapItem *shop = Shop(0, 40.0f, 40.0f);
        // Only the y values differ: 2100 less 500 is 1600 m, which is 0.99 miles, shown as 1.0, or
        // 1.6 km. The point may lie outside the 1000 m map, since the header takes the distance
        // from the world positions alone.
        shop->WorldPos = bVector2(500.0f, 2100.0f); // 1600 m away
        screen->SelectedItem = shop;
        screen->RefreshHeader();
        EXPECT_EQ(mFE.Text(kPkg, WorldMap::kItemDistance), c.shown) << c.units;
        screen.reset();
    }
}

TEST_F(WorldMapTest, LeftAndRightSwitchNavigationAndEventButNotThePursuitView)
{
    Gameplay().LastMapView = WMV_NAVIGATION;
    Make();
    ASSERT_EQ(screen->CurrentView, WMV_NAVIGATION);
    Send(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(screen->CurrentView, WMV_EVENT);
    EXPECT_EQ(Gameplay().LastMapView, WMV_EVENT);
    // A change of view builds the list of markers again. No others are set up here, so the count
    // of one is the car.
    EXPECT_EQ(screen->TheMapItems.CountElements(), 1) << "the player's car is put back";
    Send(FE_MSG_PAD_LEFT);
    EXPECT_EQ(screen->CurrentView, WMV_NAVIGATION);

    // Set directly, without a message, so the profile still holds the navigation view and must go
    // on holding it.
    screen->CurrentView = WMV_PURSUIT;
    Send(FE_MSG_PAD_LEFT);
    Send(FE_MSG_PAD_RIGHT);
    EXPECT_EQ(screen->CurrentView, WMV_PURSUIT);
    EXPECT_EQ(Gameplay().LastMapView, WMV_NAVIGATION);
}
} // namespace world_map_test

namespace world_map_test
{
TEST_F(WorldMapTest, MarkersFollowTheZoomAndThePanAndGrowWithTheZoom)
{
    Make();
    MapItem *shop = Shop(0, 50.0f, 50.0f);
    // The map is 400 pixels wide, so at factor 2 a pan of 0.1 shifts a marker by 0.1 x 400 x 2 =
    // 80 pixels: x is 100 - 80 = 20, while y stays at 100. The size grows evenly from 1 at factor
    // 1 to 1.5 at factor 5, so factor 2 gives 11.25 pixels.
    const struct
    {
        float zoom, panX;
        float x, y, size;
    } cases[] = {
        {1.0f, 0.0f, 50.0f, 50.0f, 10.0f},
        {2.0f, 0.1f, 20.0f, 100.0f, 10.0f * (1.0f + 0.5f / 4.0f)}, // 2 x 50 less 0.1 of the map at factor 2
        {5.0f, 0.0f, 250.0f, 250.0f, 15.0f},                       // the closest level: half as large again
    };
    // All cases use the same marker, so the size must be worked out from the original 10 pixels
    // each time. Growing the current size would make the last case too large.
    for (const auto &c : cases)
    {
        // SetZoom takes the visible share, the reciprocal of the factor.
        screen->MapStreamer->SetZoom(bVector2(1.0f / c.zoom, 1.0f / c.zoom));
        screen->MapStreamer->SetPan(bVector2(0.5f + c.panX, 0.5f));
        screen->Tick();
        EXPECT_NEAR(Centre(shop->pIcon).x, c.x, 1e-3f) << c.zoom;
        EXPECT_NEAR(Centre(shop->pIcon).y, c.y, 1e-3f) << c.zoom;
        float w = 0, h = 0;
        FEngGetSize(shop->pIcon, w, h);
        EXPECT_NEAR(w, c.size, 1e-3f) << c.zoom;
    }
}

TEST_F(WorldMapTest, APoliceCarFlashesBlueRedAndGrey)
{
    Make();
    FEObject *object = FEngFindObject(kPkg, FEHashUpper("SHOP_0"));
    // Borrows a shop's object and is never added to the screen, so its colour changes only through
    // the Draw() calls below.
    CopItem cop(object, WMIT_COP_CAR, bVector2(0, 0), bVector2(0, 0), 0.0f, nullptr);
    // FlashTimer from -1: blue to 2, grey at 3 and 4, red at 5 and 6, grey at 7 and 8, then from 1.
    const uint32_t expected[] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFFCCCCCC, 0xFFCCCCCC,
                                 0xFFA00000, 0xFFA00000, 0xFFCCCCCC, 0xFFCCCCCC, 0xFF0000FF};
    // Each Draw() moves the timer on by one. The first blue phase lasts four draws, as it starts
    // from -1; the eleventh draw is the first after the timer has gone back to 1, from where a
    // full round takes eight.
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        cop.Draw();
        EXPECT_EQ(static_cast<uint32_t>(FEngGetObjectColor(object)), expected[i]) << i;
    }
}
} // namespace world_map_test
