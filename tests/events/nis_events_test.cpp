// The cut-scene car, look, world and camera events, acting on fakes of what they reach.
#include "anim/anim_player.h"
#include "anim/anim_scene.h"
#include "anim/nis_anim.h"
#include "anim/world_anim_entry.h"
#include "attrib/attrib_key.h"
#include "base/message.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "camera/ice_manager.h"
#include "cars/car_lights.h"
#include "cars/car_render_info.h"
#include "events/event_catalogue.h"
#include "events/nis_event_rules.h"
#include "gameplay/gmessages.h"
#include "gameplay/nis_activity.h"
#include "main/camera_shake.h"
#include "main/event_queue.h"
#include "menus/in_game_screens_entry.h"
#include "physics/iscenery_model.h"
#include "render/lights.h"
#include "sim/icause.h"
#include "sim/sim.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"
#include "support/event_queue.h"
#include "support/nis_car_fake.h"
#include "ui/fe_hash.h"
#include "ui/fe_package.h"
#include "ui/feng.h"

#include "support/feng_queue_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using nistest::NISCarFake;

namespace nis_events_test
{
// Gives each test a fresh event queue, and at the end runs what is left before resetting it. A
// check with no RunEvents before it covers an effect due at construction. The NISEventRules tests
// do without this fixture because they call plain functions.
class NISEvents : public ::testing::Test
{
  protected:
    void SetUp() override { EventManager::Init(); }
    void TearDown() override
    {
        EventManager::RunEvents();
        EventManager::Reset();
    }
};

TEST_F(NISEvents, CarControlEventsReachTheCarOfTheHandleOnly)
{
    NISCarFake car;
    // The events carry no pointer to the car, only this handle, and have to find the car through
    // it.
    const unsigned int h = car.Handle();
    // Degrees times the single-precision 1/360 the data was authored against.
    new ENISSteering(90.0f, 0.5f, h);
    // 90 degrees over 360 is 0.25 of a turn. The comparison allows a small error because a rounded
    // 1/360 is multiplied in.
    EXPECT_NEAR(car.mSteering, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(car.mBlend, 0.5f);
    new ENISBrakelock(2, 0, h);
    // Any value other than 0 locks the brake: 2 locks the front, 0 leaves the rear free.
    EXPECT_TRUE(car.mBrakeFront);
    EXPECT_FALSE(car.mBrakeRear);
    // Switched off, the event must send zeros and not its own 0.7 and 30; the same values with 1
    // then get through.
    new ENISNeutralRev(0, 0.7f, 30.0f, h);
    EXPECT_FALSE(car.mRevOn);
    EXPECT_EQ(car.mRevThrottle, 0.0f);
    EXPECT_EQ(car.mRevSpeed, 0.0f);
    new ENISNeutralRev(1, 0.7f, 30.0f, h);
    EXPECT_TRUE(car.mRevOn);
    EXPECT_FLOAT_EQ(car.mRevThrottle, 0.7f);
    EXPECT_FLOAT_EQ(car.mRevSpeed, 30.0f);
    new ENISCarShake(1.0f, 2.0f, 3.0f, 4.0f, h);
    EXPECT_EQ(car.mShake[3], 4.0f);
    new ENISNitro(7, h);
    EXPECT_TRUE(car.mNitro);

    // No handle, or one no object has: nothing is touched.
    const int revCalls = car.mRevCalls;
    new ENISSteering(45.0f, 1.0f, 0);
    new ENISNeutralRev(1, 0.1f, 1.0f, 0);
    // A repair is counted in mRepairs, so a reset that reached this car in spite of the wrong
    // handle would show there.
    new ENISCarDamageReset(h + 1000);
    EXPECT_NEAR(car.mSteering, 0.25f, 1e-6f);
    EXPECT_EQ(car.mRevCalls, revCalls);
    EXPECT_EQ(car.mRepairs, 0);
}

TEST_F(NISEvents, DetachAndReattachWaitForTheDrainAfterTheAtOnceEventsOfTheirFiring)
{
    NISCarFake car;
    car.V().mAnimating = true;
    new ENISDetach(10.0f, car.Handle());
    // Created after the detach, yet it acts before it: the burnout is in place while the car still
    // animates, and the detach follows at the drain.
    new ENISBurnout(3.0f, car.Handle());
    EXPECT_TRUE(car.V().mAnimating);
    EXPECT_EQ(car.mBurnout, 3.0f);
    EventManager::RunEvents();
    EXPECT_FALSE(car.V().mAnimating);

    // The scene drives the car: its next position becomes a first one again.
    const CarAnimationState saved = gCarAnimationStates[0];
    // The array is global and the entry points at a car that dies with this test, so the old entry
    // is kept and put back at the end.
    gCarAnimationStates[0] = CarAnimationState{nullptr, car.Vehicle(), 3, 0};
    // The two reattaches differ only in the first argument, and together they must give a single
    // repair.
    new ENISReattach(0, car.Handle());
    new ENISReattach(1, car.Handle());
    EXPECT_FALSE(car.V().mAnimating);
    EventManager::RunEvents();
    EXPECT_TRUE(car.V().mAnimating);
    EXPECT_EQ(gCarAnimationStates[0].HaveLastCarPosition, 0);
    EXPECT_EQ(car.mRepairs, 1);
    gCarAnimationStates[0] = saved;
}

TEST_F(NISEvents, LightsAndCopLights)
{
    NISCarFake car;
    new ENISLights(1, 0, car.Handle());
    EXPECT_TRUE(car.V().IsGlareOn(VehicleFX::LIGHT_COPS));
    EXPECT_FALSE(car.V().IsGlareOn(VehicleFX::LIGHT_HEADLIGHTS));
    // The call is the mirror of the first: a 0 has to put out the cop lights that were on, and a 3
    // counts as on just like a 1.
    new ENISLights(0, 3, car.Handle());
    EXPECT_FALSE(car.V().IsGlareOn(VehicleFX::LIGHT_COPS));
    EXPECT_TRUE(car.V().IsGlareOn(VehicleFX::LIGHT_HEADLIGHTS));

    new ENISCopLights(1, 2.0f, 1.0f, 2.0f, 3.0f);
    // Switching off must keep the earlier setup: intensity stays 2 and the position's z stays 3,
    // and the nines are ignored.
    new ENISCopLights(0, 9.0f, 9.0f, 9.0f, 9.0f);
    EXPECT_EQ(gTWEAKER_NISLightEnabled, 0);
    EXPECT_EQ(gTWEAKER_NISLightIntensity, 2.0f);
    EXPECT_EQ(gTWEAKER_NISLightPosZ, 3.0f);
    new ENISCopLights(1, 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(gTWEAKER_NISLightEnabled, 1);
    EXPECT_EQ(gTWEAKER_NISLightIntensity, 0.5f);
    // The light tweakers are globals, so they are set back by hand for the tests that follow.
    gTWEAKER_NISLightEnabled = 0;
    gTWEAKER_NISLightIntensity = 1.0f;
}

TEST_F(NISEvents, CopCarDoorsOnlyZeroToThree)
{
    for (int i = 0; i < 4; ++i)
        gCopCarDoorAnim_AnimLength[i] = NISCopCarDoorOpenAmount[i] = 0.0f;
    // The nearest values on either side of the range; after both, the lengths of all four doors
    // must still read 0.
    new ENISCopCarDoors(-1, 0.5f, 1.0f, 1.0f);
    new ENISCopCarDoors(4, 0.5f, 1.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gCopCarDoorAnim_AnimLength[i], 0.0f);
    // The second argument lands in the open amount and the third in the animation length, both at
    // index 3, the last one accepted.
    new ENISCopCarDoors(3, 0.25f, 2.0f, 1.0f);
    EXPECT_EQ(NISCopCarDoorOpenAmount[3], 0.25f);
    EXPECT_EQ(gCopCarDoorAnim_AnimLength[3], 2.0f);
    gCopCarDoorAnim_AnimLength[3] = NISCopCarDoorOpenAmount[3] = 0.0f;
}

TEST_F(NISEvents, TwoVisualLooksGiveTheMaterialItsOwnScalesBack)
{
    // Listed materials live in game memory (their list links are 32-bit).
    eLightMaterial &material = *new eLightMaterial{};
    material.NameHash = 0x93c0eaf6u;
    // The look events are not handed the material, so it has to be in this list before the looks
    // that should change it.
    LightMaterialList.AddHead(&material.Node);
    // The remembered defaults are shared by every look: an out-of-range look first forgets what
    // earlier events kept.
    new ENISVisualLook(0.0f, 0.0f, 0.0f, 0, -1.0f, -1.0f);
    // These are the material's own scales, 0.8 and 0.3, which the first look in range has to
    // remember before it overwrites them.
    material.feData.EnvmapMaxScale = 0.8f;
    material.feData.EnvmapMinScale = 0.3f;
    new ENISVisualLook(0.0f, 0.0f, 0.0f, 0, 1.5f, 2.0f);
    EXPECT_EQ(material.feData.EnvmapMaxScale, 1.5f);
    EXPECT_EQ(material.feData.EnvmapMinScale, 2.0f);
    // Each scale is judged alone: 1.0 is accepted while 2.5 is too large, so the minimum returns
    // to 0.3. Getting 0.3 and not 2.0 shows that the remembered value comes from before the first
    // look, not from the look before this one.
    new ENISVisualLook(0.0f, 0.0f, 0.0f, 0, 1.0f, 2.5f);
    EXPECT_EQ(material.feData.EnvmapMaxScale, 1.0f);
    EXPECT_EQ(material.feData.EnvmapMinScale, 0.3f);
    new ENISVisualLook(0.0f, 0.0f, 0.0f, 0, -1.0f, -1.0f);
    EXPECT_EQ(material.feData.EnvmapMaxScale, 0.8f);
    EXPECT_EQ(material.feData.EnvmapMinScale, 0.3f);
    // 0 is a scale like any other.
    new ENISVisualLook(0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f);
    EXPECT_EQ(material.feData.EnvmapMaxScale, 0.0f);
    EXPECT_EQ(material.feData.EnvmapMinScale, 0.0f);
    // Gives the scales back and makes the looks forget them, so this material's values do not
    // carry over to another test.
    new ENISVisualLook(0.0f, 0.0f, 0.0f, 0, -1.0f, -1.0f);
    // Unlinked before it is deleted; otherwise the list would keep a link into freed memory.
    material.Node.Remove();
    delete &material;
}

TEST_F(NISEvents, OverlayMessageNeedsBothNames)
{
    testsupport::FEngQueueRig fe;
    fe.feng.PushNoControlPackage("NisOverlay.fng", FE_PACKAGE_PRIORITY_CLOSEST);
    // Drops whatever pushing the package logged, so the queue counts below start at 0.
    fe.rig.ClearLogs();
    // Each of these two lacks one name, once as an empty text and once as null; neither may queue
    // anything.
    new ENISOverlayMessage("NisOverlay.fng", "");
    new ENISOverlayMessage(nullptr, "FadeIn");
    EXPECT_EQ(fe.rig.queued.size(), 0u);
    new ENISOverlayMessage("NisOverlay.fng", "FadeIn");
    ASSERT_EQ(fe.rig.queued.size(), 1u);
    EXPECT_STREQ(fe.rig.queued[0].package->GetName(), "NisOverlay.fng");
    EXPECT_EQ(fe.rig.queued[0].msgID, FEHashUpper("FadeIn"));
    EXPECT_EQ(fe.rig.queued[0].target, FE_MSG_TARGET_PACKAGE);
}

TEST_F(NISEvents, SceneryGroupNameIsTheEventsOwnCopy)
{
    char name[] = "NIS_GROUP_A";
    // The event is read before the drain, while it still waits in the queue; TearDown runs it
    // later.
    const auto *event = new ENISWolrdGeometry(name, 0);
    // Overwrites the 11 letters and leaves the terminator, so an event that had kept the pointer
    // would now read a row of x.
    std::memset(name, 'x', sizeof(name) - 1);
    EXPECT_STREQ(event->fSceneryGroupName, "NIS_GROUP_A");
}

// A scenery prop whose hiding and release are recorded (the models' own release would hand it
// to the collector).
class NukableProp : public simtest::TestModel, public ISceneryModel
{
  public:
    explicit NukableProp(const UMath::Vector3 &at) : simtest::TestModel(1), ISceneryModel(this), mAt(at) {}
    void GetTransform(UMath::Matrix4 &m) const override
    {
        // No rotation, only the position in the last row, so distance is the one thing that
        // decides whether the prop is hit.
        m = UMath::Matrix4::kIdentity;
        m.v3 = UMath::Vector4{mAt.x, mAt.y, mAt.z, 1.0f};
    }
    // Counters, not flags, so that hiding or releasing the prop twice would be noticed.
    void HideModel() override { ++mHidden; }
    void ReleaseModel() override { ++mReleased; }
    bool GetSceneryTransform(UMath::Matrix4 &m) const override
    {
        GetTransform(m);
        return true;
    }
    void RestoreScene() override {}
    int GetSpawnerID() const override { return 0; }
    void WakeUp() override {}
    bool IsExcluded(unsigned int) const override { return false; }

    UMath::Vector3 mAt;
    int mHidden = 0;
    int mReleased = 0;
};

TEST_F(NISEvents, NukeSmackTakesRenderAxesAndActsAtTheDrain)
{
    // The smack below is given at (10, 20, 5) with radius 2. In the simulation's axes x is minus
    // the render y, y is the render z and z is the render x, which gives (-20, 5, 10). This prop
    // is 0.5 away and is hit; the other is 2.5 away and is spared.
    NukableProp near(UMath::Vector3{-20.0f, 5.0f, 10.5f});
    NukableProp far(UMath::Vector3{-20.0f, 5.0f, 12.5f});
    // Only has to exist: it is a model the smack may come across that offers no scenery interface.
    simtest::TestModel plain(0); // neither scenery nor part of a car
    new ENISNukeSmack(10.0f, 20.0f, 5.0f, 2.0f);
    EXPECT_EQ(near.mReleased, 0);
    EventManager::RunEvents();
    EXPECT_EQ(near.mHidden, 1);
    EXPECT_EQ(near.mReleased, 1);
    EXPECT_EQ(far.mReleased, 0);
}

// A driver to blame: a simable that may be the player, with its cause.
class Driver : public UTL::COM::Object, public simtest::FakeISimable, public ICause
{
  public:
    // The 2 given to the base object matches the two interfaces carried, ISimable and ICause; a
    // class with another interface needs that number changed with it.
    explicit Driver(bool player) : UTL::COM::Object(2), simtest::FakeISimable(this), ICause(this), mPlayer(player) {}
    bool IsPlayer() const override { return mPlayer; }
    void OnCausedCollision(const Sim::Collision::Info &, ISimable *, ISimable *) override {}
    void OnCausedExplosion(IExplosion *, ISimable *) override {}
    bool mPlayer;
};

TEST_F(NISEvents, OnlyThePlayerArmsAMomentThroughAModel)
{
    // Starts below 0 because the simulation time may itself be 0, and a time of 0 could not then
    // be told from an event that did nothing.
    g_TriggerMomentNISTime = -1.0f;
    simtest::TestModel model(0);
    // The event takes its handle as an unsigned int, so the pointer-sized handle is narrowed here.
    const unsigned int handle = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(model.GetInstanceHandle()));
    Driver traffic(false);
    // Blames the traffic driver first: the model is valid and has a cause, so only the driver not
    // being the player can keep the time at -1.
    model.SetCausality(static_cast<ICause &>(traffic).GetInstanceHandle(), 0.0f);
    new ETriggerMomentNIS("", handle);
    new ETriggerMomentNIS("", 0);
    EventManager::RunEvents();
    EXPECT_EQ(g_TriggerMomentNISTime, -1.0f);
    Driver player(true);
    model.SetCausality(static_cast<ICause &>(player).GetInstanceHandle(), 0.0f);
    new ETriggerMomentNIS("", handle);
    EventManager::RunEvents();
    EXPECT_EQ(g_TriggerMomentNISTime, Sim::GetTime());
    g_TriggerMomentNISTime = 0.0f;
}

TEST(NISEventRules, SceneKindsFromTheTypeText)
{
    // Case is ignored, so "outro" and "OUTRO" both give 2. Null counts as an intro, kind 0, while
    // an empty text is unknown; the two must not be treated alike.
    struct Case
    {
        const char *type;
        bool known;
        int kind;
    };
    const Case cases[] = {{"outro", true, 2}, {"OUTRO", true, 2}, {"Arrest", true, 1},   {"moment", true, 4},
                          {"Intro", true, 0}, {nullptr, true, 0}, {"Replay", false, -1}, {"", false, -1}};
    for (const Case &c : cases)
    {
        int kind = -1;
        EXPECT_EQ(NISEventRules::SceneKindOf(c.type, kind), c.known) << (c.type ? c.type : "null");
        // For an unknown text only the refusal is checked, not what is left in kind.
        if (c.known)
        {
            EXPECT_EQ(kind, c.kind) << (c.type ? c.type : "null");
        }
    }
}

TEST(NISEventRules, CopRangeDependsOnWhereTheCopIs)
{
    // With the player at the origin facing +z, the sign of a cop's z says whether it is ahead or
    // behind.
    const UMath::Vector3 player = {0.0f, 0.0f, 0.0f};
    const UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    // Behind a fleeing player: up to 80 m; straight ahead: up to 20 m.
    EXPECT_TRUE(NISEventRules::CopNearEnough(UMath::Vector3{0, 0, -79.0f}, player, forward, true));
    EXPECT_FALSE(NISEventRules::CopNearEnough(UMath::Vector3{0, 0, -81.0f}, player, forward, true));
    EXPECT_TRUE(NISEventRules::CopNearEnough(UMath::Vector3{0, 0, 19.0f}, player, forward, true));
    EXPECT_FALSE(NISEventRules::CopNearEnough(UMath::Vector3{0, 0, 21.0f}, player, forward, true));
    // The range itself is out of it.
    EXPECT_FALSE(NISEventRules::CopNearEnough(UMath::Vector3{0, 0, -80.0f}, player, forward, true));
    // Without a body the full range counts whatever the side; height does not count.
    EXPECT_TRUE(NISEventRules::CopNearEnough(UMath::Vector3{0, 50.0f, 79.0f}, player, forward, false));
    // Height is left out: with it, the cop accepted just above would be at about 93.5 m, the root
    // of 50² + 79², and be refused. This one is refused for its 80 m on the ground, since the
    // limit itself does not count.
    EXPECT_FALSE(NISEventRules::CopNearEnough(UMath::Vector3{0, 50.0f, 80.0f}, player, forward, false));
}

TEST_F(NISEvents, TutorialMoviesMatchWithoutCaseAndUnsafeNamesAreRefused)
{
    Vexil::System::Init();
    // Both names are static and shared, so they are emptied first; a name found later must come
    // from the events below.
    InGameAnyTutorialScreen::SetMovieName("");
    InGameAnyMovieScreen::SetMovieName("");
    gInGameMoviePlaying = 0;
    new EPlayRaceMovie("PURSUIT_TUTORIAL");
    EXPECT_STREQ(InGameAnyTutorialScreen::MovieFilename, "PURSUIT_TUTORIAL");
    EXPECT_STREQ(InGameAnyMovieScreen::MovieFilename, "");
    EXPECT_EQ(gInGameMoviePlaying, 1);
    new EPlayRaceMovie("intro_fmv");
    EXPECT_STREQ(InGameAnyMovieScreen::MovieFilename, "intro_fmv");
    // Nothing has been drained yet, so the fades of both movies are still in the queue and can be
    // counted.
    EXPECT_EQ(testsupport::CountQueuedEvents("EFadeScreenOn"), 2);

    // A name that leaves the movie folder plays nothing and ends at once.
    gInGameMoviePlaying = 0;
    // The names cover a climb out of the folder, a forward slash, a backslash and an empty text.
    // The last movie's name must survive them, so a refusal happens before anything is stored.
    for (const char *bad : {"../save/card", "movies/intro", "a\\b", ""})
        EXPECT_FALSE(InGameAnyMovieScreen::LaunchMovie(bad)) << bad;
    EXPECT_STREQ(InGameAnyMovieScreen::MovieFilename, "intro_fmv");
    EXPECT_EQ(gInGameMoviePlaying, 0);
    InGameAnyMovieScreen::SetMovieName("");
    InGameAnyTutorialScreen::SetMovieName("");
    // One message for each of the four refused names; the two movies that did launch add none.
    // They are left for TearDown to run.
    EXPECT_EQ(testsupport::CountQueuedEvents("EDeliverMessage"), 4);
}

void OnMoment(const MGamePlayMoment &m);
// Keeps the key of the last message heard, since a plain function has nowhere else to put it.
unsigned int gDeliveredKey = 0;
void OnMoment(const MGamePlayMoment &m)
{
    gDeliveredKey = m.GetAttribKey();
}

TEST_F(NISEvents, MomentStreamKeyPrecedence)
{
    Vexil::System::Init();
    gDeliveredKey = 0;
    Vexil::_h_HHANDLER__ *handler = Vexil::Handler(&OnMoment)._AddToPort(UCrc32("MomentStrm"));
    const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // Both a name and a key are given, and the key wins. With a key of 0, as in the next event,
    // the key is worked out from the name.
    new EMomentStrm(zero, zero, zero, 0u, "jump_moment", 0x1234u);
    EventManager::RunEvents();
    EXPECT_EQ(gDeliveredKey, 0x1234u);
    new EMomentStrm(zero, zero, zero, 0u, "jump_moment", 0u);
    EventManager::RunEvents();
    EXPECT_EQ(gDeliveredKey, Attrib::StringToKey("jump_moment"));
    // Taken off the port so that it hears no moments from later tests.
    Vexil::Handler::Destroy(handler);
}

// A player that is only a member of the player lists.
class ListedPlayer : public UTL::COM::Object, public simtest::FakeIPlayer
{
  public:
    ListedPlayer() : UTL::COM::Object(1), simtest::FakeIPlayer(this)
    {
        // Both lists are joined so that the object counts as a player and as a local one, which is
        // what the camera events look for.
        AddToList(PLAYER_ALL);
        AddToList(PLAYER_LOCAL);
    }
};

TEST_F(NISEvents, CameraShakeWantsOneLocalPlayer)
{
    ResetCameraShakers();
    new ECameraShake();
    EventManager::RunEvents();
    EXPECT_FALSE(CameraShakers[0].IsShaking()); // no player
    {
        // Two local players are refused just like none. They live in an inner block so that they
        // are gone before the single player is made; otherwise the last check would find three.
        ListedPlayer one;
        ListedPlayer two;
        new ECameraShake();
        EventManager::RunEvents();
        EXPECT_FALSE(CameraShakers[0].IsShaking());
    }
    ListedPlayer one;
    new ECameraShake();
    EventManager::RunEvents();
    EXPECT_TRUE(CameraShakers[0].IsShaking());
    // The shakers are global and one is still shaking here.
    ResetCameraShakers();
}

TEST_F(NISEvents, CinematicMomentWantsOneLocalPlayer)
{
    // Puts a known name in place, so a refused event shows as the group hash not having changed.
    TheICEManager.SetGenericCameraToPlay("", "");
    {
        ListedPlayer one;
        ListedPlayer two;
        new ECinematicMoment("cinematics", "Jump01", 50.0f);
        EventManager::RunEvents();
        EXPECT_EQ(TheICEManager.GetGenericGroupHash(), bStringHash(""));
    }
    ListedPlayer one;
    new ECinematicMoment("cinematics", "Jump01", 50.0f);
    EventManager::RunEvents();
    EXPECT_EQ(TheICEManager.GetGenericGroupHash(), bStringHash("cinematics"));
    EXPECT_STREQ(TheICEManager.GetGenericTrackName(), "Jump01");
    TheICEManager.SetGenericCameraToPlay(nullptr, nullptr);
}
} // namespace nis_events_test
