/*
 * Checks the sound states that stand for cars: what a state picks when a car is attached, how it
 * reacts to messages and per-frame updates, and how the AI engine's mood changes. A test adds a
 * state to a fixture manager, attaches a hand-filled car record, calls the update and reads the
 * state's fields. The first car's shift and turbo choice, the clock, the camera position and the
 * player slot are process-wide, so the fixtures clear the ones they touch around each test. Order
 * matters: global services and loaded data come up before the states that use them and go away
 * after the states have left the world.
 */
#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/snd_ai_state.h"
#include "base/message.h"
#include "base/message_system.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "gameplay/gmessages.h"
#include "render/eview.h"
#include "sfx/sfx_controllers.h"
#include "sound_framework_fixture.h"
#include "support/vault_writer.h"
#include "track/event_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace car_sound_state_test
{
using sndfwtest::FixtureManager;
using testsupport::AttribValue;

// Expected names go through the same hash as the loaded data, so the tests compare 32-bit keys and
// never strings.
uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// One element of a vehicle's upgrade array: the description and the lowest level it serves.
AttribValue Upgrade(const char *className, const char *collection, uint8_t level)
{
    // The reference supplies the leading RefSpec bytes. The resize pads the value to a whole
    // UpgradeSpecs with zeros, and the level byte then goes directly behind the RefSpec. This
    // relies on Level being the first byte after the reference, so a change to that struct's
    // layout must be followed here.
    AttribValue v = AttribValue::Ref(className, collection);
    v.bytes.resize(sizeof(UpgradeSpecs), 0);
    v.bytes[sizeof(Attrib::RefSpec)] = level; // UpgradeSpecs::Level
    return v;
}

// The car states over the boot load's registry, with the shared shift and turbo choice and the
// frame clock cleared, one player car at the origin and no sound manager.
class CarSoundStateTest : public sndfwtest::FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // The two pointers are static and the first attached car fills them, so a value left by an
        // earlier test would decide the turbo of this one.
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
    }
    void TearDown() override
    {
        // The states leave the world first, while the framework and any loaded data still exist.
        // The manager itself is a fixture member and is destroyed only after TearDown has
        // returned.
        mManager.ExitWorld();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        // SndAIStateTest steps the running time by hand, so both clock values go back to zero for
        // the next test.
        SndBase::m_fRunningTime = SndBase::m_fDeltaTime = 0.0f;
        FrameworkTest::TearDown();
    }
    // Writes the translation row of the car's matrix, with w at 1 as for a point, and the current
    // velocity. The rest of the matrix, and with it the car's heading, stays as constructed.
    static void Place(JVX_CarState &car, bVector3 position, bVector3 velocity)
    {
        car.mMatrix.v3 = bVector4(position.x, position.y, position.z, 1.0f);
        car.mVel0 = velocity;
    }

    FixtureManager mManager;
};

// ---- descriptions chosen at attach ----

// Shift patterns and turbos for upgrade levels: the entries serve levels 0, 2, 3 (shift) and 0,
// 1, 3 (turbo); "odd" lists its shifts out of order; "bare" has neither array.
class CarDescriptionTest : public CarSoundStateTest
{
  protected:
    // Builds a small attribute database in memory: the schema first, then the collections, then
    // the pack that is loaded. References between collections are by class and collection name, so
    // a name used in an Upgrade or Ref must match one added here.
    void SetUp() override
    {
        CarSoundStateTest::SetUp();
        testsupport::VaultSchema schema;
        schema.AddCommonTypes().Type("UpgradeSpecs", sizeof(UpgradeSpecs));
        // The two upgrade counts are laid at fixed byte offsets inside the class layout, while the
        // installed levels are ordinary fields looked up by key. The offsets have to agree with
        // the generated pvehicle class, whose layout size is used for the whole block.
        schema.Class("pvehicle")
            .Laid("transmission_upgrades", "int", 44)
            .Laid("induction_upgrades", "int", 68)
            .LayoutSize(Attrib::Gen::pvehicle::GetLayoutSize())
            .Field("transmission_current", "int")
            .Field("induction_current", "int")
            .Array("#8AE8BEE0", "UpgradeSpecs")
            .Array("#0E9BFB66", "UpgradeSpecs");
        schema.Class("shiftpattern").Field("Gears", "int");
        schema.Class("turbosfx").Field("Vol_Spool", "int");
        schema.Class("acceltrans").Field("Rate", "float");
        schema.Class("engineaudio").Field("acceltrans", "Attrib::RefSpec");
        testsupport::VaultDesc db("db");
        db.ExportDatabase();
        for (const char *c : {"pvehicle", "shiftpattern", "turbosfx", "acceltrans", "engineaudio"})
            db.ExportClass(c);
        for (const char *name : {"stock", "sport", "race"})
            db.Collection("shiftpattern", name).Set("Gears", 5);
        for (const char *name : {"t0", "t1", "t2"})
            db.Collection("turbosfx", name).Set("Vol_Spool", 1);
        db.Collection("acceltrans", "fast").Set("Rate", 2.0f);
        // This collection has no acceleration reference, unlike "v8". That difference lets the
        // tests tell which engine description a state really used.
        db.Collection("engineaudio", "default");
        db.Collection("engineaudio", "v8").Set("acceltrans", AttribValue::Ref("acceltrans", "fast"));
        const std::vector<AttribValue> shifts = {Upgrade("shiftpattern", "stock", 0),
                                                 Upgrade("shiftpattern", "sport", 2),
                                                 Upgrade("shiftpattern", "race", 3)};
        const std::vector<AttribValue> turbos = {Upgrade("turbosfx", "t0", 0), Upgrade("turbosfx", "t1", 1),
                                                 Upgrade("turbosfx", "t2", 3)};
        // All level cars share the same two arrays and give transmission and induction the same
        // numbers, so a row differs from another only in its upgrade count and installed level.
        for (const Level &level : kLevels)
            db.Collection("pvehicle", level.name)
                .Set("transmission_upgrades", level.upgrades)
                .Set("induction_upgrades", level.upgrades)
                .Set("transmission_current", level.installed)
                .Set("induction_current", level.installed)
                .SetArray("#8AE8BEE0", shifts)
                .SetArray("#0E9BFB66", turbos);
        db.Collection("pvehicle", "odd")
            .Set("transmission_upgrades", 4)
            .Set("transmission_current", 2)
            .SetArray("#8AE8BEE0", {Upgrade("shiftpattern", "stock", 0), Upgrade("shiftpattern", "race", 3),
                                    Upgrade("shiftpattern", "sport", 1)});
        // An installed level without arrays makes the lookup run with nothing to choose from.
        db.Collection("pvehicle", "bare").Set("transmission_current", 2);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // database that did not load. TearDown still runs.
        ASSERT_NE(mLoader->Load("db"), nullptr);
    }
    void TearDown() override
    {
        // The base class takes the states out of the world before the pack is released, because
        // their attribute instances refer to collections inside it.
        CarSoundStateTest::TearDown();
        mLoader.reset();
    }
    // An AI racer's audio state on the vehicle and engine collections.
    struct Car : JVX_CarState
    {
        // Without an engine name the car keeps the engine description its base constructor gave
        // it, which is how the tests make a car that has none.
        explicit Car(const char *vehicle, const char *engine = nullptr) : JVX_CarState(Sound::CONTEXT_AIRACER)
        {
            mAttributes = Attrib::Instance(Attrib::FindCollection(Key("pvehicle"), Key(vehicle)), 0, nullptr);
            if (engine != nullptr)
                mEngineInfo = Attrib::Instance(Attrib::FindCollection(Key("engineaudio"), Key(engine)), 0, nullptr);
        }
    };

    struct Level
    {
        const char *name;
        int upgrades;  // levels the car can be upgraded by
        int installed; // the level it has
        const char *shift;
        const char *turbo;
    };
    // The rows fit a level counted from the top of four: installed + 4 - upgrades. With 2 upgrades
    // and 0 installed that is 0 + 4 - 2 = 2, which gives "sport" (serves 2) and "t1" (serves 1, as
    // the next entry needs 3). One installed gives 3, so "race" and "t2". An installed level of -1
    // lies below every entry and falls back to the first.
    static constexpr Level kLevels[] = {
        {"l4i0", 4, 0, "stock", "t0"}, {"l4i2", 4, 2, "sport", "t1"}, {"l4i3", 4, 3, "race", "t2"},
        {"l2i0", 2, 0, "sport", "t1"}, {"l2i1", 2, 1, "race", "t2"},  {"l4in", 4, -1, "stock", "t0"},
    };
    std::unique_ptr<testsupport::PackLoader> mLoader;
};

TEST_F(CarDescriptionTest, ShiftAndTurboFollowTheInstalledLevels)
{
    for (const Level &level : kLevels)
    {
        SCOPED_TRACE(level.name);
        // Without this reset each row after the first would get the first row's turbo, since a
        // recorded choice wins over the car's own.
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        auto *state = mManager.AddState<JVXAITunerCar>(0);
        Car car(level.name);
        state->Attach(&car);
        EXPECT_EQ(state->mShiftInfo.GetCollection(), Key(level.shift));
        EXPECT_EQ(state->mTurboInfo.GetCollection(), Key(level.turbo));
        // Compares addresses, not keys: the shared pointer is the very collection the state holds.
        EXPECT_EQ(JVXCar::g_ShiftInfo, state->mShiftInfo.GetConstCollection());
        EXPECT_EQ(JVXCar::g_TurboInfo, state->mTurboInfo.GetConstCollection());
        state->Detach();
    }
    // The walk stops at the first entry above the level (race, 3) though a later one fits.
    auto *state = mManager.AddState<JVXAITunerCar>(0);
    // The shared choice is still the last row's here. That does no harm, as only the shift pattern
    // is checked and each state picks that for its own car.
    Car odd("odd");
    state->Attach(&odd);
    EXPECT_EQ(state->mShiftInfo.GetCollection(), Key("stock"));
    state->Detach();
    Car bare("bare");
    state->Attach(&bare);
    EXPECT_FALSE(state->mShiftInfo.IsValid()) << "no array: its empty entry 0";
}

// Every later car keeps its own shift pattern but plays the first car's turbo, until the shared
// choice is cleared (a new game play).
TEST_F(CarDescriptionTest, TheFirstCarsChoiceIsShared)
{
    auto *first = mManager.AddState<JVXAITunerCar>(0);
    auto *second = mManager.AddState<JVXCopCar>(0);
    // "l4i2" resolves to "sport" and "t1", "l4i0" to "stock" and "t0". The turbo key therefore
    // shows whose choice the second state plays.
    Car sporty("l4i2");
    Car stock("l4i0");
    first->Attach(&sporty);
    second->Attach(&stock);
    EXPECT_EQ(second->mShiftInfo.GetCollection(), Key("stock"));
    EXPECT_EQ(second->mTurboInfo.GetCollection(), Key("t1"));
    EXPECT_EQ(JVXCar::g_ShiftInfo, first->mShiftInfo.GetConstCollection());
    EXPECT_EQ(JVXCar::g_TurboInfo, first->mTurboInfo.GetConstCollection());

    // The first state going to another car does not change what was recorded.
    first->Detach();
    // On its own this car would give "stock", so reading "sport" below proves the recorded pointer
    // was not overwritten.
    first->Attach(&stock);
    EXPECT_EQ(JVXCar::g_ShiftInfo->GetKey(), Key("sport"));

    second->Detach();
    JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
    // With both pointers clear, this attach counts as the first one: the car gets its own "t0" and
    // its choice becomes the shared one.
    second->Attach(&stock);
    EXPECT_EQ(second->mTurboInfo.GetCollection(), Key("t0"));
    EXPECT_EQ(JVXCar::g_ShiftInfo->GetKey(), Key("stock"));
}

// Goes through detached, attached, detached and attached again, because the fallback to "default"
// and the clearing of the acceleration both depend on what the state held before.
TEST_F(CarDescriptionTest, TheEngineGivesTheAccelerationAndTheFrontEndDescriptionWhileDetached)
{
    auto *state = mManager.AddState<JVXAITunerCar>(0);
    EXPECT_EQ(state->GetEngineAttributes().GetCollection(), Key("default"));
    Car v8("l4i0", "v8");
    state->Attach(&v8);
    EXPECT_EQ(state->GetEngineAttributes().GetCollection(), Key("v8"));
    // Found in two steps: the car's engine description names an acceltrans collection, and the
    // state resolves that reference during Attach.
    EXPECT_EQ(state->mAccelInfo.GetCollection(), Key("fast"));
    EXPECT_EQ(state->m_EngineType, eMANDOLO_ENG_SORQ) << "no Mandolo engine object";
    state->Detach();
    EXPECT_EQ(state->GetEngineAttributes().GetCollection(), Key("default"));
    // A car without an engine description does not inherit the last car's acceleration.
    Car plain("l4i0");
    state->Attach(&plain);
    EXPECT_FALSE(state->mAccelInfo.IsValid());
}

// A cop plays the V8 the engine banks reserve for cops, when one is reserved.
TEST_F(CarDescriptionTest, ACopTakesTheReservedCopV8)
{
    auto *cop = mManager.AddState<JVXCopCar>(0);
    Car own("l4i0", "default");
    // The list of reserved engines is empty at this point, so the car's own description must come
    // through unchanged.
    cop->Attach(&own);
    EXPECT_EQ(own.mEngineInfo.GetCollection(), Key("default")) << "no V8 reserved";
    cop->Detach();

    // The list is static and is read during Attach, so the entry has to be in place before the car
    // is attached.
    CSTATEMGR_CarState::FinalCopV8Engines.push_back(Key("v8"));
    Car reserved("l4i0", "default");
    cop->Attach(&reserved);
    // The banks are reset as soon as Attach is done. The checks below read what Attach stored in
    // the car and the state, not the list.
    CSTATEMGR_CarState::ResetCarBanks();
    // The choice is written into the car record itself: this car was built with "default" and
    // holds "v8" after the attach. The acceleration then follows from the replaced description.
    EXPECT_EQ(reserved.mEngineInfo.GetCollection(), Key("v8"));
    EXPECT_EQ(cop->GetEngineAttributes().GetCollection(), Key("v8"));
    EXPECT_EQ(cop->mAccelInfo.GetCollection(), Key("fast")) << "chosen from the V8's description";
}

// ---- messages, events and the traffic state ----

TEST_F(CarSoundStateTest, ThePlayerCarTakesBottomOutAndTrunkBounceRequests)
{
    auto *tuner = mManager.AddState<JVXTunerCar>(0);
    // A message the player state does not use for these effects must leave both request flags
    // down.
    tuner->SFXMessage(SFX_CHANGEGEAR, 0x1234, 0);
    EXPECT_FALSE(tuner->BottomOutPlay);
    EXPECT_FALSE(tuner->TrunkBouncePlay);
    tuner->SFXMessage(SFX_BOTTOMOUT, 0x1234, 0);
    EXPECT_TRUE(tuner->BottomOutPlay);
    // The intensity is the upper byte of the 16-bit parameter: 0x1234 >> 8 = 0x12.
    EXPECT_EQ(tuner->BottomOutIntensity, 0x12);
    const float intensity = 0.75f;
    int bits = 0;
    // The trunk bounce passes a float through an integer parameter, so its bits are copied and not
    // converted: 0.75f travels as 0x3F400000. A cast would send 0. Since no bit changes on the
    // way, the exact comparison below is valid.
    std::memcpy(&bits, &intensity, sizeof(bits));
    tuner->SFXMessage(SFX_TRUNKBOUNCE, bits, 0);
    EXPECT_TRUE(tuner->TrunkBouncePlay);
    EXPECT_EQ(tuner->TrunkBounceInstensity, 0.75f);

    auto *ai = mManager.AddState<JVXAITunerCar>(0);
    // The bottom-out message must not be mistaken for a gear change, the only message of the two
    // that sets this flag.
    ai->SFXMessage(SFX_BOTTOMOUT, 0x1234, 0);
    EXPECT_FALSE(ai->mPhysicsChangedGear);
    ai->SFXMessage(SFX_CHANGEGEAR, 0, 0);
    EXPECT_TRUE(ai->mPhysicsChangedGear);
    JVX_CarState car(Sound::CONTEXT_AIRACER);
    ai->Attach(&car);
    ai->UpdateParams(0.1f);
    EXPECT_FALSE(ai->mPhysicsChangedGear) << "the gear change lasts one frame";
}

TEST_F(CarSoundStateTest, AnAIStateHoldsASirenEventHandlerForItsLifetime)
{
    // The event manager must be up before the first AI state is created and must outlive the last
    // one, since the states register with it and unregister from it.
    emEventManagerInit();
    // Walks the global handler list for the entry that calls the AI car's event function and
    // returns null if there is none. It searches afresh on each call, so the check after the
    // states are gone does not touch a pointer to a removed handler.
    auto handler = []() -> const emEventHandler *
    {
        for (const emEventHandler *h = EventHandlerList.GetHead(); !EventHandlerList.EndOfList(h); h = h->GetNext())
            if (h->HandlerFunction == &JVXAITunerCar::ProcessEvent)
                return h;
        return nullptr;
    };
    {
        // A manager local to this block, unlike the fixture's, destroys its states at the closing
        // brace. The check after the block depends on that.
        FixtureManager manager;
        manager.AddState<JVXCopCar>(0);
        manager.AddState<JVXTruck>(0);
        const emEventHandler *h = handler();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->StreamMask, 0x40000u);
        // The cop and the truck share a single list entry that counts its users, so it disappears
        // only when both have gone.
        EXPECT_EQ(h->ReferenceCount, 2);
    }
    EXPECT_EQ(handler(), nullptr);
    emEventManagerShutdown();
}

TEST_F(CarSoundStateTest, ATrafficStateStartsEachCarAsSmall)
{
    auto *traffic = mManager.AddState<JVXTrafficCar>(0);
    JVX_CarState bus(Sound::CONTEXT_TRAFFIC, 1);
    JVX_CarState van(Sound::CONTEXT_TRAFFIC, 2);
    traffic->Attach(&bus);
    // Set by hand to stand for a large car. The flag survives in the state object, so the next
    // Attach has to clear it or the van would inherit it.
    traffic->IsLargeTrafficCar = true;
    traffic->Detach();
    EXPECT_EQ(traffic->GetPhysCar(), nullptr);
    traffic->Attach(&van);
    EXPECT_FALSE(traffic->IsLargeTrafficCar);
    EXPECT_EQ(traffic->GetPhysCar(), &van);
}

// ---- the player's point of view ----

class AnchoredMover : public CameraMover
{
  public:
    // Constructing a mover makes it the current one of the first player's view, which the test
    // below asserts right after creating the first.
    AnchoredMover(CameraMoverTypes type, CameraAnchor *anchor) : CameraMover(EVIEW_PLAYER1, type), mAnchor(anchor) {}
    // Returning a stored pointer lets a test choose the point of view, or give null for a mover
    // without an anchor.
    CameraAnchor *GetAnchor() override { return mAnchor; }
    // Borrowed: the anchor must outlive the mover.
    CameraAnchor *mAnchor;
};

TEST_F(CarSoundStateTest, ThePlayerCarFollowsTheFirstViewsCamera)
{
    eView &view = eViews[EVIEW_PLAYER1];
    Camera *savedCamera = view.pCamera;
    view.pCamera = nullptr; // the movers leave the players' camera alone
    auto *tuner = mManager.AddState<JVXTunerCar>(0);
    JVX_CarState car(Sound::CONTEXT_PLAYER);
    tuner->Attach(&car);
    // A value set beforehand shows that an update without a mover leaves the point of view as it
    // was instead of resetting it.
    tuner->m_PovType = POV_SUPER_FAR;
    tuner->UpdateParams(0.1f);
    EXPECT_FALSE(tuner->bFirstUpdate);
    EXPECT_EQ(tuner->m_IsDriveCamera, 0) << "no mover";
    EXPECT_EQ(tuner->m_PovType, POV_SUPER_FAR);
    EXPECT_EQ(tuner->m_Rotation, 0);
    {
        // Declared before the movers and therefore destroyed after them. The whole block ends
        // before the view's camera is restored, so the movers never see the saved one.
        CameraAnchor anchor(0);
        anchor.mPOV.Type = POV_HOOD;
        auto drive = std::make_unique<AnchoredMover>(CM_DRIVE_CUBIC, &anchor);
        ASSERT_EQ(view.GetCameraMover(), drive.get());
        tuner->UpdateParams(0.1f);
        EXPECT_EQ(tuner->m_IsDriveCamera, 1);
        EXPECT_EQ(tuner->m_PovType, POV_HOOD);
        EXPECT_TRUE(tuner->IsHoodCameraOn());
        EXPECT_FALSE(tuner->IsBumperCameraOn());
        // The newer mover takes over the view while the first one still exists. With no anchor to
        // ask, the state must report kPovNoAnchor and not keep the hood view of the update before.
        auto track = std::make_unique<AnchoredMover>(CM_TRACK_CAR, nullptr);
        tuner->UpdateParams(0.1f);
        EXPECT_EQ(tuner->m_IsDriveCamera, 0);
        EXPECT_EQ(tuner->m_PovType, kPovNoAnchor);
    }
    view.pCamera = savedCamera;

    // The other cars have no view of their own.
    auto *ai = mManager.AddState<JVXAITunerCar>(0);
    // Starts from 1 so that the 0 read below must come from UpdatePov.
    ai->m_IsDriveCamera = 1;
    ai->UpdatePov();
    ai->UpdateRotation();
    EXPECT_EQ(ai->m_IsDriveCamera, 0);
    EXPECT_EQ(ai->m_Rotation, 512);
}

// The player state's rear point: 2 m behind with a camera in or on the car, else at most 1 m short
// of the camera.
TEST_F(CarSoundStateTest, TheRearPointKeepsClearOfAnOutsideCamera)
{
    // Uses the real player manager, because the rear-position controller is one of the objects
    // that come with a state set up by it. Initialize and EnterWorld must both run before the
    // state and the controller can be fetched.
    std::unique_ptr<CSTATEMGR_PlayerCar> players(new ("test: manager") CSTATEMGR_PlayerCar);
    players->Initialize(eMM_PLAYERCAR);
    players->EnterWorld(SND_FREEROAM);
    auto *tuner = static_cast<JVXTunerCar *>(players->GetStateObj(0));
    ASSERT_NE(tuner, nullptr);
    auto *rear = static_cast<SFXCTL_3DRearPos *>(tuner->GetSFXCTLObject(SFXCTL_3DREAR));
    ASSERT_NE(rear, nullptr);
    JVX_CarState car(Sound::CONTEXT_PLAYER);
    Place(car, {10.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.0f});
    tuner->Attach(&car);
    EXPECT_EQ(tuner->m_EngineType, eMANDOLO_ENG_SINGLE);
    EXPECT_EQ(rear->m_pV3ObjPos, &rear->vRearPos);
    // The direction is a pointer into the car's own matrix and the position one into the
    // controller, so neither is a copy. The car has to stay alive for as long as the controller is
    // used.
    EXPECT_EQ(rear->m_pV3ObjDir, reinterpret_cast<const bVector3 *>(&car.mMatrix.v0));

    // The car stands at x 10 and z 3, and behind it means smaller x. In the third row the camera
    // is 10 - 8.5 = 1.5 m away on the ground, less 1 m gives 0.5. Counting its 6 m of height would
    // give a distance near 6.2 and the full 2 m. In the last row 10 - 1 = 9 is cut to 2. The first
    // two rows keep 2 m wherever the camera is.
    const struct
    {
        const char *what;
        int pov;
        bVector3 camera;
        float behind; // m
    } rows[] = {
        {"bumper, camera close", POV_BUMPER, {11.0f, 0.0f, 3.0f}, 2.0f},
        {"hood", POV_HOOD, {30.0f, 0.0f, 3.0f}, 2.0f},
        {"outside 1.5 m, height ignored", POV_OUTSIDE_CLOSE, {8.5f, 0.0f, 9.0f}, 0.5f},
        {"outside far", POV_OUTSIDE_FAR, {0.0f, 0.0f, 3.0f}, 2.0f},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        tuner->m_PovType = row.pov;
        SndCamera::m_CurCamPos[0] = row.camera;
        rear->UpdateParams(0.0f);
        EXPECT_FLOAT_EQ(rear->vRearPos.x, 10.0f - row.behind);
        EXPECT_FLOAT_EQ(rear->vRearPos.y, 0.0f);
        EXPECT_FLOAT_EQ(rear->vRearPos.z, 3.0f);
    }
    // Called here, and not left to the destructor, because the car is a later local and would be
    // destroyed before the manager.
    players->ExitWorld();
}

// ---- drive-bys of cops and trucks ----

std::vector<MGamePlayMoment> gMoments;
// A plain function, as the handler is built from a function pointer. It stores copies, so a test
// can look at the messages after the update that sent them.
void OnBlewByCop(const MGamePlayMoment &m)
{
    gMoments.push_back(m);
}

// Adds what a drive-by needs to the car fixture: a sound manager, a drive-by manager, a player to
// rush past and a listener for the game's message.
class DriveByTest : public CarSoundStateTest
{
  protected:
    void SetUp() override
    {
        CarSoundStateTest::SetUp();
        g_pJVXSound = &mSound;
        mDriveBys = std::make_unique<sndfwtest::DriveByManagerHold>(mSound);
        mPlayerState = mManager.AddState<JVXTunerCar>(0);
        // Set directly, without Attach, so the player state has a car but none of the descriptions
        // or shared choices that attaching would pick.
        mPlayerState->m_pCar = &mPlayer;
        // The passing cars find the player through this static slot. It holds a borrowed pointer
        // and is cleared in TearDown.
        SndCamera::m_PLayerCars[0] = mPlayerState;
        gMoments.clear();
        Vexil::System::Init();
        mHandler = Vexil::Handler(&OnBlewByCop)._AddToPort(UCrc32("BlewByCop"));
    }
    void TearDown() override
    {
        // Undone in reverse. The listener goes first so nothing more is recorded, then the
        // borrowed player pointers, then the drive-by manager while the sound object it was built
        // on is still registered. The base class comes last because the player state belongs to
        // its manager.
        Vexil::Handler::Destroy(mHandler);
        gMoments.clear();
        SndCamera::m_PLayerCars[0] = nullptr;
        mPlayerState->m_pCar = nullptr;
        mDriveBys.reset();
        g_pJVXSound = nullptr;
        CarSoundStateTest::TearDown();
    }
    JVXSound mSound;
    std::unique_ptr<sndfwtest::DriveByManagerHold> mDriveBys;
    JVX_CarState mPlayer{Sound::CONTEXT_PLAYER}; // at the origin, standing
    JVXTunerCar *mPlayerState = nullptr;
    Vexil::_h_HHANDLER__ *mHandler = nullptr;
};

TEST_F(DriveByTest, ACopOrTruckRushingPastThePlayerMakesADriveBy)
{
    // The first two rows pin the speed limit, with 15.0 m/s itself counting as fast enough. The
    // last row is twice that fast but too far away at 12 m.
    const struct
    {
        const char *what;
        bool cop;
        float x;     // m from the player
        float speed; // m/s towards the player
        bool driveBy;
    } rows[] = {
        {"cop at 14.9 m/s", true, 5.0f, 14.9f, false},
        {"cop at 15.0 m/s", true, 5.0f, 15.0f, true},
        {"truck at 15.0 m/s", false, 5.0f, 15.0f, true},
        {"cop 12 m away", true, 12.0f, 30.0f, false},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        gMoments.clear();
        // The two branches have different pointer types, so one is cast to the common base for the
        // conditional to compile.
        JVXAITunerCar *state =
            row.cop ? static_cast<JVXAITunerCar *>(mManager.AddState<JVXCopCar>(0)) : mManager.AddState<JVXTruck>(0);
        JVX_CarState car(row.cop ? Sound::CONTEXT_COP : Sound::CONTEXT_TRACTOR, 0x77);
        // The car stands on the positive x side, so moving towards the player at the origin takes
        // a negative velocity.
        Place(car, {row.x, 0.0f, 0.0f}, {-row.speed, 0.0f, 0.0f});
        state->Attach(&car);
        state->UpdateParams(0.1f);
        const std::vector<stDriveByInfo> playing = mDriveBys->Playing();
        ASSERT_EQ(playing.size(), row.driveBy ? 1u : 0u);
        if (!playing.empty())
        {
            const stDriveByInfo *played = &playing[0];
            EXPECT_EQ(played->eDriveByType, DRIVE_BY_AI_CAR);
            EXPECT_EQ(played->pJVXCar, state);
            // The player stands still, so the closing speed equals the car's whole speed.
            EXPECT_FLOAT_EQ(played->ClosingVelocity, row.speed);
            EXPECT_FLOAT_EQ(played->vLocation.x, row.x);
            EXPECT_NE(played->UniqueID, 0u);
            EXPECT_EQ(played->UniqueID, state->GetDriveByID());
        }
        // A truck makes the sound but sends no message, so the count depends on both columns.
        ASSERT_EQ(gMoments.size(), row.driveBy && row.cop ? 1u : 0u);
        if (!gMoments.empty())
        {
            EXPECT_EQ(gMoments[0].GethSimable(), 0x77u);
            EXPECT_EQ(gMoments[0].GetAttribKey(), 0u);
            // The car is at x 5, so the 0 here is the player's place and not the car's.
            EXPECT_EQ(gMoments[0].GetPosition().x, 0.0f);
        }
        state->Detach();
        // Ends the drive-by that is still playing, so the next row starts with an empty list and
        // its count is its own.
        for (int i = 0; i < mDriveBys->Get()->GetStateObjCount(); ++i)
            mDriveBys->Get()->GetStateObj(i)->Detach();
    }
}

// The ID ties a playing drive-by to the state that started it, so it has to be non-zero and differ
// between states of different classes as well.
TEST_F(DriveByTest, EachAIStateHasItsOwnDriveByID)
{
    auto *a = mManager.AddState<JVXCopCar>(0);
    auto *b = mManager.AddState<JVXTruck>(0);
    EXPECT_NE(a->GetDriveByID(), 0u);
    EXPECT_NE(a->GetDriveByID(), b->GetDriveByID());
}

// ---- the AI engine mood machine ----

TEST(SndAITriggerTest, BeginsOnTheAutoTriggerOrAfterTheSustainAndEndsAfterItsLength)
{
    // The inputs below are chosen around these limits: 0.5 is inside the threshold of 1.0, 2.0
    // lies between it and the auto-trigger of 3.0, and 4.0 is beyond both. The sustain and the
    // trigger length are both half a second, or five updates of 0.1 s.
    const SndAITriggerTuning tuning = {1, 1.0f, 3.0f, 0.5f, 0.5f, 1.0f};
    SndAITrigger trigger;
    EXPECT_EQ(trigger.CurSustain, -1.0f);
    EXPECT_EQ(trigger.fSign, 1.0f);
    trigger.Initialize(tuning.Samples);
    trigger.SetTuning(tuning, false);
    // A new trigger holds -1 here, so the countdown is given its full length before the first
    // update.
    trigger.CurSustain = trigger.t_fSustain;

    trigger.Update(4.0f, 0.1f);
    EXPECT_TRUE(trigger.IsTriggering()) << "beyond the auto-trigger at once";
    EXPECT_FLOAT_EQ(trigger.CurTriggerLength, 0.5f);
    for (int i = 0; i < 5; ++i)
        trigger.Update(0.5f, 0.1f);
    EXPECT_TRUE(trigger.IsTriggering()) << "0.5 s inside the threshold";
    // Going beyond the threshold refills the running length, so the trigger ends only after an
    // unbroken stretch inside it. The six updates that follow make 0.6 s and outlast the 0.5.
    trigger.Update(2.0f, 0.1f);
    EXPECT_FLOAT_EQ(trigger.CurTriggerLength, 0.5f) << "beyond the threshold again";
    for (int i = 0; i < 6; ++i)
        trigger.Update(0.5f, 0.1f);
    EXPECT_FALSE(trigger.IsTriggering());
    EXPECT_FLOAT_EQ(trigger.CurSustain, 0.5f);

    // Between threshold and auto-trigger: after the sustain time.
    for (int i = 0; i < 5; ++i)
        trigger.Update(2.0f, 0.1f);
    EXPECT_FALSE(trigger.IsTriggering());
    // One update inside the threshold discards the 0.5 s gathered so far, so six fresh updates are
    // needed below.
    trigger.Update(0.5f, 0.1f);
    EXPECT_FLOAT_EQ(trigger.CurSustain, 0.5f) << "inside the threshold starts the sustain again";
    for (int i = 0; i < 6; ++i)
        trigger.Update(2.0f, 0.1f);
    EXPECT_TRUE(trigger.IsTriggering());

    trigger.EndTrigger();
    // Starting by hand needs neither a value beyond the limit nor a finished sustain.
    trigger.BeginTrigger();
    EXPECT_TRUE(trigger.IsTriggering());

    // The mirrored monitor watches the other side.
    SndAITrigger right;
    right.Initialize(tuning.Samples);
    right.SetTuning(tuning, true);
    right.Update(4.0f, 0.1f);
    EXPECT_FALSE(right.IsTriggering());
    // With the mirror flag the same limits apply to negative values: -4 passes the auto-trigger
    // and +4 counts as inside. This is how one tuning serves both steering directions.
    right.Update(-4.0f, 0.1f);
    EXPECT_TRUE(right.IsTriggering());
}

// Drives the mood machine without a game: it reads speed and steering through a physics controller
// bound to a truck state, and the tests change only the car record and the clock.
class SndAIStateTest : public CarSoundStateTest
{
  protected:
    void SetUp() override
    {
        CarSoundStateTest::SetUp();
        mState = mManager.AddState<JVXTruck>(0);
        mState->m_pCar = &mCar;
        mPhysics.reset(new ("test: physics") SFXCTL_Physics);
        // The controller needs its state, and the state its car, before the mood machine is given
        // the controller. The machine borrows that pointer, so the controller stays alive until
        // the last update.
        mPhysics->SetupSFX(mState);
        mMood.Initialize(mPhysics.get());
        SndBase::m_fRunningTime = 0.0f;
    }
    void TearDown() override
    {
        mState->m_pCar = nullptr;
        mPhysics.reset();
        CarSoundStateTest::TearDown();
    }
    // One 0.1-s update with the speed changing by dv (m/s) and the steering at degrees.
    void Step(float dv, float degrees = 0.0f)
    {
        // The old velocity must be saved before the new one is written, since acceleration comes
        // from their difference: dv = -3 over 0.1 s is -30 m/s².
        mCar.mVel1 = mCar.mVel0;
        mCar.mVel0.x += dv;
        // A full turn is 65536 steps, so 10 degrees become 1820. The mask wraps negative angles:
        // -10 degrees give -1820 & 0xFFFF = 63716.
        mCar.mSteering = static_cast<unsigned short>(static_cast<int>(degrees * 65536.0f / 360.0f) & 0xFFFF);
        // The clock moves before the update, so a mood switch is stamped with the same time that
        // StepUntil returns.
        SndBase::m_fRunningTime += 0.1f;
        mMood.Update(0.1f);
    }
    // Steps until the mood is s (at most n); the running time then.
    float StepUntil(SND_AI_STATE s, float dv, float degrees = 0.0f, int n = 40)
    {
        // Takes no step if the mood is already there. The default limit of 40 steps is 4 s, and
        // running out of them is reported by the check below while the time is still returned.
        for (int i = 0; i < n && mMood.GetState() != s; ++i)
            Step(dv, degrees);
        EXPECT_EQ(mMood.GetState(), s);
        return SndBase::m_fRunningTime;
    }

    JVX_CarState mCar{Sound::CONTEXT_TRACTOR};
    JVXTruck *mState = nullptr;
    std::unique_ptr<SFXCTL_Physics> mPhysics;
    SndAIStateManager mMood;
};

// 65000 is past half a turn and so means a negative angle: (65000 - 65536) * 360 / 65536 = -2.94.
// Both monitors read the same signed value, as the mirroring lies in their triggers.
TEST_F(SndAIStateTest, SteeringReadsAsSignedDegrees)
{
    mCar.mSteering = 65000;
    mMood.Update(0.1f);
    EXPECT_NEAR(mMood.SteeringMonitorLeft.GetValue(), -2.94f, 0.01f);
    EXPECT_NEAR(mMood.SteeringMonitorRight.GetValue(), -2.94f, 0.01f);
}

// Accelerate lasts at least 1.0 s before decelerate; a corner at least 0.5 s.
TEST_F(SndAIStateTest, MoodsLastTheirSustainTimes)
{
    // Fast enough that the braking below leads to decelerate and corner moods and not to idling.
    mCar.mVel0 = {20.0f, 0.0f, 0.0f};
    EXPECT_EQ(mMood.GetState(), SND_AI_STATE_UNKNOWN);
    Step(0.0f);
    EXPECT_EQ(mMood.GetState(), SND_AI_STATE_ACCEL) << "from the first update";
    EXPECT_TRUE(mMood.bTransition);
    const float accelAt = mMood.m_tLastSwitch;
    Step(-3.0f);
    EXPECT_FALSE(mMood.bTransition);
    EXPECT_TRUE(mMood.DeccelMonitor.IsTriggering()) << "decelerating, but accelerate holds";
    const float decelAt = StepUntil(SND_AI_STATE_DECEL, -0.5f);
    EXPECT_GE(decelAt - accelAt, 1.0f);
    // The mood can only change on a step, so the upper limit allows one step of 0.1 s plus
    // rounding.
    EXPECT_LT(decelAt - accelAt, 1.0f + 0.15f);
    EXPECT_EQ(mMood.PrevState, SND_AI_STATE_ACCEL);

    // Steering left while decelerating: a left corner once decelerate has held half a second, then
    // back to decelerate after another half second.
    const float cornerAt = StepUntil(SND_AI_STATE_CORNER_LEFT, -0.5f, 10.0f);
    EXPECT_GE(cornerAt - decelAt, 0.5f);
    // Speed change and steering are the same as in the call before, so the corner ends because its
    // time is up and not because the wheel was straightened.
    const float backAt = StepUntil(SND_AI_STATE_DECEL, -0.5f, 10.0f);
    EXPECT_GE(backAt - cornerAt, 0.5f);
    EXPECT_LT(backAt - cornerAt, 0.5f + 0.15f);
}

// Even at 1 m/s the first mood is accelerate, so idling is reached only by keeping the speed
// constant for a while. The extra step then shows that idle is stable, and 4 m/s gained in one
// step ends it at once.
TEST_F(SndAIStateTest, ASlowCarIdlesUntilItAccelerates)
{
    mCar.mVel0 = {1.0f, 0.0f, 0.0f};
    Step(0.0f);
    ASSERT_EQ(mMood.GetState(), SND_AI_STATE_ACCEL);
    StepUntil(SND_AI_STATE_IDLE, 0.0f);
    Step(0.0f);
    EXPECT_EQ(mMood.GetState(), SND_AI_STATE_IDLE);
    Step(4.0f);
    EXPECT_EQ(mMood.GetState(), SND_AI_STATE_ACCEL) << "idle changes without waiting";
}
} // namespace car_sound_state_test
