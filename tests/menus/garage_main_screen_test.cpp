// The garage screen: the menu camera keys with their fallbacks, the placement table, the wheel
// fallback, the turntable and its 300-tick return, the backdrop reload on a garage change, and
// the garage hidden behind a story movie.
#include "menus/garage_main_screen.h"
#include "menus/garage_car_loader.h"

#include "attrib/attrib_key.h"
#include "camera/camera.h"
#include "camera/select_car_camera_mover.h"
#include "cars/front_end_car.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "input/action_queue.h"
#include "profile/fe_database_entry.h"
#include "render/eview.h"
#include "render/models.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "render/solids.h"
#include "base/string_hash.h"
#include "support/car_writer.h"
#include "support/fe_disc_writer.h"
#include "support/event_queue.h"
#include "support/feng_queue_rig.h"
#include "support/vault_writer.h"
#include "ui/fe_package_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace garage_main_screen_test
{
using namespace testsupport;

unsigned int Key(const char *name)
{
    return Attrib::StringToLowerCaseKey(name);
}

// The disc's camera views and the collections the key table looks for.
void Cameras(VaultSchema &schema, VaultDesc &db)
{
    AddGarageCameraAttributes(schema, db);
    db.ExportClass("frontend");
    for (const char *name : {"career_mainmenu", "quickrace_mainmenu", "online_mainmenu", "options_mainmenu",
                             "carlot_mainmenu", "career_manager", "customize_paint", "customize_paint_2"})
        db.Collection("frontend", name);
    db.Collection("frontend", "cam_turn").Set("cam_anim_speed", 0.5f).Set("cam_orbit_radius", 7.0f);
    db.Collection("frontend", "quickracemain_mainmenu").Set("cam_angle", AttribValue::Ref("frontend", "cam_turn"));
    db.Collection("frontend", "turntable")
        .Set("cam_angle", AttribValue::Ref("frontend", "cam_turn"))
        .Set("cam_user_rotate", 1);
}

class GarageScreen : public FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        InitResourceLoader();
        eInitTextures();
        InitStreamingPacks();
        EventManager::Init();
        eInitModels();
        mVault = std::make_unique<CarVault>(std::vector<CarDesc>{}, Cameras);
        ASSERT_TRUE(mVault->IsLoaded());
        mSavedDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        mSavedType = FEManager::Get()->GetGarageType();
        FEManager::Get()->SetGarageType(GARAGETYPE_MAIN_FE);
        bAutoMovement = bPass1 = false;
        sNumTicksSinceUserMovedCamera = 0;
    }
    void TearDown() override
    {
        screen.reset();
        mFE.Clear();
        if (ResourceFile *file = FEManager::Get()->GetGarageBackground())
        {
            FEManager::Get()->SetGarageBackground(nullptr);
            UnloadResourceFile(file);
        }
        FEManager::Get()->SetGarageType(mSavedType);
        FEDatabase = mSavedDatabase;
        EventManager::Reset();
        mVault.reset();
        FileLayerTest::TearDown();
    }
    // The garage under a menu package, as the front end has it.
    void Open(const char *menu)
    {
        mFE.feng.QueuePackagePush(menu, 0, 0xFF, false);
        mFE.Service();
        data = ScreenConstructorData{GarageMainScreen::kPackage, nullptr, 0};
        RideInfo none;
        screen = std::make_unique<GarageMainScreen>(&data, EVIEW_PLAYER1, &none, 0);
    }
    // A front-end tick, then the camera's update of the frame.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            screen->NotificationMessage(FE_MSG_TICK, nullptr, 0, 0);
            screen->GetCameraMover()->Update(1.0f / 60.0f);
        }
    }
    void Plug() { screen->GetActionQueue(0)->ReceiveAction(ActionData{ACTION_PLUGGED, 0, 1.0f}); }
    void Stick(int id, float value) { screen->GetActionQueue(0)->ReceiveAction(ActionData{id, 0, value}); }
    static void Service()
    {
        BlockWhileQueuedFileBusy();
        ServiceResourceLoading();
    }

    FEngQueueRig mFE;
    cFrontendDatabase mDatabase;
    cFrontendDatabase *mSavedDatabase = nullptr;
    eGarageType mSavedType = GARAGETYPE_NONE;
    std::unique_ptr<CarVault> mVault;
    ScreenConstructorData data;
    std::unique_ptr<GarageMainScreen> screen;
};

struct KeyCase
{
    const char *name;
    unsigned int mode;
    const char *package;
    int index;
    const char *key; // null: the fallback
};

TEST_F(GarageScreen, TheMenuKeyFollowsTheModeAndFallsBack)
{
    const KeyCase cases[] = {
        {"plain name", 0, "MainMenu.fng", -1, "mainmenu"},
        {"career", eFE_GAME_MODE_CAREER, "MainMenu.fng", -1, "career_mainmenu"},
        {"mode select", eFE_GAME_MODE_QUICK_RACE | eFE_GAME_MODE_MODE_SELECT, "MainMenu.fng", -1, "quickrace_mainmenu"},
        {"quick race", eFE_GAME_MODE_QUICK_RACE, "MainMenu.fng", -1, "quickracemain_mainmenu"},
        {"online", eFE_GAME_MODE_ONLINE, "MainMenu.fng", -1, "online_mainmenu"},
        {"lan", eFE_GAME_MODE_LAN, "MainMenu.fng", -1, "online_mainmenu"},
        {"options", eFE_GAME_MODE_OPTIONS, "MainMenu.fng", -1, "options_mainmenu"},
        {"car lot before career", eFE_GAME_MODE_CAR_LOT | eFE_GAME_MODE_CAREER, "MainMenu.fng", -1,
         "carlot_mainmenu"},
        {"career manager", eFE_GAME_MODE_CAREER_MANAGER, "Anything.fng", -1, "career_manager"},
        {"customise with category", eFE_GAME_MODE_CUSTOMIZE, "Paint.fng", 2, "customize_paint_2"},
        {"category without a view", eFE_GAME_MODE_CUSTOMIZE, "Paint.fng", 5, "customize_paint"},
        {"no category", eFE_GAME_MODE_CUSTOMIZE, "Paint.fng", -1, "customize_paint"},
        {"customise, no view", eFE_GAME_MODE_CUSTOMIZE, "Other.fng", 1, nullptr},
        {"missing view", eFE_GAME_MODE_CAREER, "Other.fng", -1, nullptr},
        {"three letters", 0, "Abc.fng", -1, nullptr},
        {"no name", 0, nullptr, -1, nullptr},
    };
    for (const KeyCase &c : cases)
    {
        mDatabase.FEGameMode = c.mode;
        EXPECT_EQ(FindScreenInfo(c.package, c.index), c.key ? Key(c.key) : kGarageFallbackScreenKey) << c.name;
    }
    mDatabase.FEGameMode = 0;
    EXPECT_EQ(FindScreenCameraInfo(Key("turntable")), Key("cam_turn"));
    EXPECT_EQ(FindScreenCameraInfo(Key("nothing_here")), kGarageFallbackCameraKey);
    EXPECT_EQ(FindGarageEntryCameraInfo(), Key("angle_entry_main_fe"));
    EXPECT_EQ(FindGarageFinalCameraInfo(), Key("angle_final_main_fe"));
    FEManager::Get()->SetGarageType(GARAGETYPE_CAR_LOT);
    EXPECT_STREQ(GetCurrentGarageName(), "car_lot");
    EXPECT_EQ(FindGarageEntryCameraInfo(), kGarageFallbackCameraKey);
}

struct PlacementCase
{
    eGarageType type;
    float carX, carY, carZ, backdropAngle, backdropY;
};

TEST_F(GarageScreen, EachGarageHasItsPlacementAndAnglesBecomeSixteenBits)
{
    const PlacementCase cases[] = {
        {GARAGETYPE_CAR_LOT, -0.379623f, -0.000193f, 340.0f, 0.0f, 0.075f},
        {GARAGETYPE_CAREER_SAFEHOUSE, 0, 0, 304.96979f, 302.85309f, 0},
        {GARAGETYPE_CUSTOMIZATION_SHOP, 0, 0, 304.96979f, 0.0f, 0},
        {GARAGETYPE_MAIN_FE, 0, 0, 304.96979f, 134.41251f, 0},
        {GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM, 0, 0, 304.96979f, 134.41251f, 0},
        {GARAGETYPE_NONE, 0, 0, 304.96979f, 134.41251f, 0},
    };
    for (const PlacementCase &c : cases)
    {
        FEManager::Get()->SetGarageType(c.type);
        EXPECT_FLOAT_EQ(GarageMainScreen::GetCarRotationX(), c.carX) << c.type;
        EXPECT_FLOAT_EQ(GarageMainScreen::GetCarRotationY(), c.carY) << c.type;
        EXPECT_FLOAT_EQ(GarageMainScreen::GetCarRotationZ(), c.carZ) << c.type;
        EXPECT_FLOAT_EQ(GarageMainScreen::GetGeometryZAngle(), c.backdropAngle) << c.type;
        EXPECT_FLOAT_EQ(GarageMainScreen::GetGeometryYPos(), c.backdropY) << c.type;
    }
    // (int)(degrees x 65536) / 360: the product is cut first, then divided as an integer.
    EXPECT_EQ(GarageAngle(340.0f), 61895);
    EXPECT_EQ(GarageAngle(21.6723f), 3945);
    EXPECT_EQ(GarageAngle(134.41251f), 24469);
}

TEST_F(GarageScreen, ACarWithoutWheelDataStandsOnWheelsOfRadiusOneAndAHalf)
{
    Open("MainMenu.fng");
    screen->NotificationMessage(GarageMainScreen::kMsgShow, nullptr, 0, 0);
    FrontEndRenderingCar *car = screen->GetRenderingCar();
    car->mRideInfo.Type = CARTYPE_RACER00; // no render info: no wheel positions or radii
    FEManager::Get()->SetGarageType(GARAGETYPE_CAR_LOT);
    screen->PlaceCar();
    EXPECT_NEAR(car->Position.z, 1.5f - 0.025f, 1e-6f);
    EXPECT_NEAR(car->Position.x, 0.0f, 1e-6f);
    // Front wheels turned by the steer angle, the rear ones straight, all at the origin.
    const float steer = static_cast<float>(GarageAngle(CarSelectTireSteerAngle)) * 6.2831853f / 65536.0f;
    EXPECT_NEAR(car->TireMatrices[0].v0.y, std::sin(steer), 1e-4f);
    EXPECT_NEAR(car->TireMatrices[1].v0.y, std::sin(steer), 1e-4f);
    EXPECT_NEAR(car->TireMatrices[2].v0.y, 0.0f, 1e-6f);
    EXPECT_NEAR(car->TireMatrices[3].v3.x, 0.0f, 1e-6f);
    // The car lot turns the body to 340 degrees (the tilt is below a thousandth).
    const float turn = static_cast<float>(GarageAngle(340.0f)) * 6.2831853f / 65536.0f;
    EXPECT_NEAR(car->BodyMatrix.v0.x, std::cos(turn), 1e-3f);
    EXPECT_NEAR(car->BodyMatrix.v0.y, std::sin(turn), 1e-3f);
    EXPECT_TRUE(screen->IsCarRendering());

    // No car type, or the garage hidden: the car is not drawn.
    screen->NotificationMessage(GarageMainScreen::kMsgHide, nullptr, 0, 0);
    screen->NotificationMessage(GarageMainScreen::kMsgShow, nullptr, 0, 0);
    car->mRideInfo.Type = CARTYPE_NONE;
    screen->PlaceCar();
    EXPECT_FALSE(screen->IsCarRendering());
}

TEST_F(GarageScreen, TheTurntableStartsAfterTheCameraReturnsAndStickInputStopsIt)
{
    Open("Turntable.fng");
    Plug();
    SelectCarCameraMover *camera = screen->GetCameraMover();
    // The menu's view takes 0.5 s: the countdown is 30 ticks, then once more before the turn.
    EXPECT_EQ(sNumTicksSinceUserMovedCamera, 30);
    EXPECT_TRUE(screen->bUserRotate);
    Tick(30);
    EXPECT_FALSE(bAutoMovement);
    EXPECT_TRUE(bPass1);
    Tick(30);
    EXPECT_TRUE(bAutoMovement);
    EXPECT_FLOAT_EQ(camera->OrbitHSpeed, CarRotateSpeed);

    // Left and right replace the turn without stopping the turntable.
    Stick(FRONTENDACTION_RLEFT, 0.25f);
    Tick();
    EXPECT_TRUE(bAutoMovement);
    EXPECT_FLOAT_EQ(camera->OrbitHSpeed, 0.25f);
    EXPECT_EQ(sNumTicksSinceUserMovedCamera, sNumTicksBeforeCamMovesBackToScreenPosition);
    // Any other stick input stops it.
    Stick(FRONTENDACTION_RUP, 0.5f);
    Tick();
    EXPECT_FALSE(bAutoMovement);
    EXPECT_FLOAT_EQ(camera->OrbitHSpeed, 0.0f);
    EXPECT_FLOAT_EQ(screen->mOrbitV, 0.5f);

    // Sticks let go: 300 ticks later the camera goes back to the menu's view.
    Stick(FRONTENDACTION_RUP, 0.0f);
    Stick(FRONTENDACTION_RLEFT, 0.0f);
    Tick();
    EXPECT_EQ(sNumTicksSinceUserMovedCamera, 299);
    Tick(298);
    EXPECT_EQ(sNumTicksSinceUserMovedCamera, 1);
    EXPECT_FALSE(bPass1);
    Tick();
    EXPECT_TRUE(bPass1) << "re-aimed at the menu's view";
    EXPECT_EQ(camera->ControlMode, 0) << "a move towards it";
    EXPECT_FLOAT_EQ(camera->GoalAnimCameraData.Radius, 7.0f);
}

// Back from a race to a quick-race menu the garage is a new screen, and showing it in quick-race
// mode runs no entry move: its camera must face the menu's view from the first frame, not glide
// in from the world origin inside the car. Later menus still glide from there.
TEST_F(GarageScreen, ANewGarageFacesItsMenusViewAtOnceAndLaterMenusGlide)
{
    Camera viewCamera;
    eView *view = eGetView(EVIEW_PLAYER1);
    Camera *savedCamera = view->pCamera;
    view->pCamera = &viewCamera;
    mDatabase.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
    Open("MainMenu.fng");
    screen->NotificationMessage(GarageMainScreen::kMsgShow, nullptr, 0, 0);
    SelectCarCameraMover *camera = screen->GetCameraMover();
    EXPECT_FLOAT_EQ(camera->GetZoom(), 7.0f) << "placed at the quick-race menu's view";
    const bVector3 *eye = camera->GetCamera()->GetPosition();
    EXPECT_NEAR(sqrtf(eye->x * eye->x + eye->y * eye->y + eye->z * eye->z), 7.0f, 1e-3f)
        << "the view's camera is set before the first frame draws it";
    Tick(5);
    EXPECT_FLOAT_EQ(camera->GetZoom(), 7.0f) << "nothing to move to";

    mDatabase.FEGameMode = 0; // the base menu's view becomes the main menu's
    Tick();
    EXPECT_EQ(camera->ControlMode, 0) << "a move";
    EXPECT_GT(camera->GetZoom(), 7.0f);
    EXPECT_LT(camera->GetZoom(), fedisc::kGarageCameraRadius) << "from the last view, not a cut";
    Tick(30);
    EXPECT_FLOAT_EQ(camera->GetZoom(), fedisc::kGarageCameraRadius);
    screen.reset();
    view->pCamera = savedCamera;
}

// The garage shown outside the quick race pushes in from its entry view and holds that course: the
// menus' own views wait until a menu's camera cue takes the push (the main menu's does), and the
// cue without a push pending leaves the camera where it is.
TEST_F(GarageScreen, APushedCameraHoldsItsCourseUntilAMenusCue)
{
    Camera viewCamera;
    eView *view = eGetView(EVIEW_PLAYER1);
    Camera *savedCamera = view->pCamera;
    view->pCamera = &viewCamera;
    mDatabase.FEGameMode = 0;
    Open("MainMenu.fng");
    screen->NotificationMessage(GarageMainScreen::kMsgShow, nullptr, 0, 0);
    SelectCarCameraMover *camera = screen->GetCameraMover();
    EXPECT_FLOAT_EQ(camera->GetZoom(), fedisc::kGarageCameraRadius + 4.0f) << "at the entry view";
    Tick(40);
    EXPECT_FLOAT_EQ(camera->GetZoom(), fedisc::kGarageCameraRadius) << "pushed in to the final view";

    mDatabase.FEGameMode = eFE_GAME_MODE_QUICK_RACE; // a menu with a view of its own
    Tick(40);
    EXPECT_FLOAT_EQ(camera->GetZoom(), fedisc::kGarageCameraRadius) << "the push still holds the camera";

    mDatabase.FEGameMode = 0;
    screen->UpdateCurrentCameraView(false); // the main menu's camera cue
    EXPECT_FLOAT_EQ(camera->GetZoom(), fedisc::kGarageCameraRadius + 4.0f) << "the cue runs the push";
    Tick(40);
    mDatabase.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
    Tick(40);
    EXPECT_FLOAT_EQ(camera->GetZoom(), 7.0f) << "the next menu's view is taken";
    screen->UpdateCurrentCameraView(false);
    Tick();
    EXPECT_FLOAT_EQ(camera->GetZoom(), 7.0f) << "no push pending: the cue changes nothing";
    screen.reset();
    view->pCamera = savedCamera;
}

TEST_F(GarageScreen, AGarageChangeReloadsTheBackdrop)
{
    const std::vector<uint8_t> backdrop = GarageBackdropFile();
    mem.Put("FRONTEND/PLATFORMS/PLATFORMCRIB.BIN", backdrop);
    Open("MainMenu.fng");
    for (int i = 0; i < 200 && screen->GetGeometryModels().GetNumModels() == 0; ++i)
        Service();
    ResourceFile *first = FEManager::Get()->GetGarageBackground();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_NE(eFindSolid(bStringHash("BACKDROP_FLOOR")), nullptr);
    EXPECT_STREQ(first->Filename, "FRONTEND\\PLATFORMS\\PLATFORMCRIB.BIN");
    EXPECT_EQ(screen->GetGeometryModels().GetNumModels(), 2) << "the floor and the walls";
    Tick();
    EXPECT_EQ(FEManager::Get()->GetGarageBackground(), first) << "the same garage is not loaded again";

    EventManager::Reset();
    FEManager::Get()->SetGarageType(GARAGETYPE_CAR_LOT);
    Tick();
    EXPECT_EQ(CountQueuedEvents("EFadeScreenOn"), 1) << "the change happens behind a fade";
    ResourceFile *second = FEManager::Get()->GetGarageBackground();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->Filename, "FRONTEND\\PLATFORMS\\CAR_LOT.BIN");
    EXPECT_EQ(screen->GetGeometryModels().GetNumModels(), 0) << "the old backdrop went with its file";
    for (int i = 0; i < 50; ++i)
        Service();
}
} // namespace garage_main_screen_test

namespace garage_main_screen_test
{
TEST_F(GarageScreen, TheCarViewerPushesTheGarageOnceAndHandsItTheRide)
{
    CarViewer::ShowCarScreen();
    CarViewer::ShowCarScreen();
    mFE.Service();
    EXPECT_EQ(mFE.Count(GarageMainScreen::kPackage), 1);
    EXPECT_EQ(CarViewer::FindWhichScreenToUpdate(CarViewer::eCARVIEWER_PLAYER1_CAR), nullptr) << "no screen yet";
    Open("MainMenu.fng");
    EXPECT_EQ(CarViewer::FindWhichScreenToUpdate(CarViewer::eCARVIEWER_PLAYER2_CAR), screen.get());
    RideInfo ride;
    ride.Type = CARTYPE_RACER01;
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_CATCHALL, CarViewer::eCARVIEWER_PLAYER1_CAR);
    EXPECT_EQ(CarViewer::GetRideInfo(CarViewer::eCARVIEWER_PLAYER1_CAR)->Type, CARTYPE_RACER01);
    EXPECT_EQ(TopOrFullScreenLoadingReason, CarViewer::SET_RIDE_INFO_REASON_CATCHALL);
    EXPECT_EQ(screen->TheGarageCarLoader->LoadingRideInfo.Type, CARTYPE_RACER01) << "the garage loads it";
    EXPECT_EQ(screen->CarState, 0);
    CarViewer::CancelCarLoad(CarViewer::eCARVIEWER_PLAYER1_CAR);
    EXPECT_EQ(screen->CarState, 1);
    EXPECT_FALSE(screen->TheGarageCarLoader->IsLoading());
    CarViewer::HideAllCars();
    EXPECT_EQ(static_cast<int>(mFE.rig.Deliveries(GarageMainScreen::kMsgHide).size()), 0);
    mFE.Service();
    EXPECT_EQ(static_cast<int>(mFE.rig.Deliveries(GarageMainScreen::kMsgHide).size()), 1);
    // The front end unloading deletes its screens: no garage is left to reach.
    screen.reset();
    EXPECT_EQ(GarageMainScreen::GetInstance(), nullptr);
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR, CarViewer::eCARVIEWER_PLAYER1_CAR);
    EXPECT_EQ(CarViewer::FindWhichScreenToUpdate(CarViewer::eCARVIEWER_PLAYER1_CAR), nullptr);
}

// A story movie over the garage: its car is hidden while the movie plays and shown again once the
// movie's screen goes; a garage already hidden is left alone, so the movie's end does not bring
// it back.
TEST_F(GarageScreen, AStoryMovieHidesTheGarageWhileItPlaysAndShowsItAfter)
{
    // Both screens come from their packages, as in the front end.
    mFE.rig.makeScreens = true;
    mFE.feng.QueuePackagePush("Opener.fng", 0, 0xFF, false);
    CarViewer::ShowCarScreen();
    mFE.Service();
    auto *garage = dynamic_cast<GarageMainScreen *>(FEngFindScreen(GarageMainScreen::kPackage));
    ASSERT_NE(garage, nullptr);
    size_t hidden = 0, shown = 0;
    // The rig hands no message on to a screen: the front end delivers the garage's ones to it.
    const auto deliver = [this, garage](uint32_t msg, size_t &seen)
    {
        mFE.Service();
        const size_t count = mFE.rig.Deliveries(msg).size();
        for (; seen < count; ++seen)
            garage->NotificationMessage(msg, nullptr, 0, 0);
        return seen;
    };
    const char *movie = FEAnyMovieScreen::GetFEngPackageName();
    const auto playMovie = [this, movie]
    {
        FEAnyMovieScreen::SetMovieName("storyfmv_test");
        mFE.feng.QueuePackagePush(movie, 0, 0xFF, false);
        mFE.Service();
        EXPECT_NE(dynamic_cast<FEAnyMovieScreen *>(FEngFindScreen(movie)), nullptr);
    };
    const auto endMovie = [this, movie]
    {
        mFE.feng.QueuePackagePop(1);
        mFE.Service();
        EXPECT_EQ(FEngFindScreen(movie), nullptr);
    };

    garage->NotificationMessage(GarageMainScreen::kMsgShow, nullptr, 0, 0);
    ASSERT_TRUE(garage->IsCarRendering());
    playMovie();
    EXPECT_EQ(deliver(GarageMainScreen::kMsgHide, hidden), 1u);
    EXPECT_FALSE(garage->IsCarRendering());
    EXPECT_EQ(garage->HideEntireScreen, 1);
    endMovie();
    EXPECT_EQ(deliver(GarageMainScreen::kMsgShow, shown), 1u);
    EXPECT_TRUE(garage->IsCarRendering());
    EXPECT_EQ(garage->HideEntireScreen, 0);

    // Hidden before the movie: neither message, and it stays hidden after.
    garage->NotificationMessage(GarageMainScreen::kMsgHide, nullptr, 0, 0);
    playMovie();
    EXPECT_EQ(deliver(GarageMainScreen::kMsgHide, hidden), 1u);
    endMovie();
    EXPECT_EQ(deliver(GarageMainScreen::kMsgShow, shown), 1u);
    EXPECT_FALSE(garage->IsCarRendering());
    EXPECT_EQ(garage->HideEntireScreen, 1);
}
} // namespace garage_main_screen_test
