/*
 * Runs cars and helicopters through the link between the simulation and their sound states, and
 * checks what each state holds after an exchange. Most tests build an AudioScenario from car
 * descriptions, step it so the commit, the asset load and the service exchange happen in order,
 * then read the JVX_CarState. Others open a connection through a SimClientFake of their own, or
 * drive a state directly, to control opening, closing or the time step. The request count of a
 * fake client shows whether an exchange took place at all.
 */
#include "attrib/attrib_classes.h"
#include "audio/audio_startup.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_conn.h"
#include "audio/sound_framework.h"
#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "support/audio_scenario.h"
#include "support/event_queue.h"
#include "support/sim_client_fake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using testsupport::AudioCarDesc;
using testsupport::AudioCarFrame;
using testsupport::AudioScenario;

constexpr float kDt = AudioScenario::kFrameTime;
// A scenario's first two frames commit the car and load its assets; exchanges start at frame 2.
constexpr int kFirstExchange = 2;

// Counts the service packets sent to the car's fake client. Zero means the connection held the
// exchange back, which the state alone could not show, since untouched fields look the same either
// way.
unsigned int Requests(AudioScenario &scene, int car)
{
    return scene.Client(car).Requests(SoundConn::Pkt_Car_Service::SType());
}

Sim::ConnStatus Status(AudioScenario &scene, int car)
{
    return Sim::CheckService(scene.Conn(car)->GetHandle());
}

// Counts events still waiting in the queue, so it has to be read before a Step drains them.
int QueuedCommits()
{
    return testsupport::CountQueuedEvents("ECommitAudioAssets");
}

const Attrib::Collection *EngineAudio(const char *name)
{
    return Attrib::FindCollection(Attrib::Gen::engineaudio::ClassKey(), Attrib::StringToKey(name));
}

const Attrib::Collection *Surface(const char *name)
{
    return Attrib::FindCollection(Attrib::StringToKey("simsurface"), Attrib::StringToKey(name));
}

// A script that holds one frame from the first exchange on.
std::vector<AudioCarFrame> From(const AudioCarFrame &frame)
{
    // The entries are identical, so a test that reads the value need not care which of these
    // frames its exchange falls on.
    return std::vector<AudioCarFrame>(kFirstExchange + 1, frame);
}

TEST(SoundConnTest, ACarIsInertUntilCommittedAndItsAssetsLoaded)
{
    AudioCarDesc racer("racer", Sound::CONTEXT_AIRACER);
    racer.script = From({.rpm = 0.5f});
    AudioScenario scene({racer});
    ASSERT_TRUE(scene.IsReady());
    CarSoundConn *conn = scene.Conn(0);
    EXPECT_EQ(QueuedCommits(), 1);
    EXPECT_FALSE(conn->mConnected);
    EXPECT_FALSE(scene.State(0)->mAssetsLoaded);
    EXPECT_EQ(Status(scene, 0), Sim::CONNSTATUS_CONNECTING);
    // Calling the update by hand, outside a frame, shows that the connection itself refuses to
    // exchange before the commit, rather than merely not being reached yet.
    conn->UpdateState(kDt);
    EXPECT_EQ(Requests(scene, 0), 0u) << "not committed";

    // The commit drains first in the frame; the assets count as loaded at the end of its update.
    scene.Step();
    EXPECT_TRUE(conn->mConnected);
    EXPECT_EQ(Requests(scene, 0), 0u) << "assets not loaded";
    EXPECT_TRUE(scene.State(0)->mAssetsLoaded);
    EXPECT_EQ(Status(scene, 0), Sim::CONNSTATUS_READY);
    scene.Step();
    // The assets became loaded only at the end of the previous step, so this second step is the
    // first that can send a request.
    EXPECT_EQ(Requests(scene, 0), 1u);
    EXPECT_FLOAT_EQ(scene.State(0)->mEngine.mRPMPct, 0.5f);
}

TEST(SoundConnTest, TrafficIsLoadedAtOnceButStillWaitsForTheCommit)
{
    // The loop checks the flag as the constructor leaves it: true for traffic, tractor and
    // trailer, false for player and cop. An AI racer's false start is covered by the test above.
    for (Sound::Context context : {Sound::CONTEXT_TRAFFIC, Sound::CONTEXT_TRACTOR, Sound::CONTEXT_TRAILER,
                                   Sound::CONTEXT_PLAYER, Sound::CONTEXT_COP})
    {
        SCOPED_TRACE(context);
        JVX_CarState state(context);
        EXPECT_EQ(state.mAssetsLoaded, context != Sound::CONTEXT_PLAYER && context != Sound::CONTEXT_COP);
    }
    AudioScenario scene({AudioCarDesc("van", Sound::CONTEXT_TRAFFIC)});
    ASSERT_TRUE(scene.IsReady());
    EXPECT_EQ(Status(scene, 0), Sim::CONNSTATUS_CONNECTING);
    scene.Conn(0)->UpdateState(kDt);
    EXPECT_EQ(Requests(scene, 0), 0u);
    // One step is enough here, against two for the racer: the assets already count as loaded, so
    // the commit is the last condition to be met.
    scene.Step();
    EXPECT_EQ(Requests(scene, 0), 1u) << "committed and loaded: exchanged in the commit's frame";
}

TEST(SoundConnTest, ASpooledCarPostsNoCommitAndWaitsForALaterOne)
{
    AudioCarDesc spooled("spooled", Sound::CONTEXT_COP);
    spooled.spoolLoad = true;
    AudioScenario scene({spooled});
    ASSERT_TRUE(scene.IsReady());
    EXPECT_EQ(QueuedCommits(), 0);
    // One step more than an ordinary car needs to reach its first exchange, so the zero below
    // cannot be put down to the usual delay.
    scene.Step(3);
    EXPECT_FALSE(scene.Conn(0)->mConnected);
    EXPECT_EQ(Requests(scene, 0), 0u);
    EXPECT_EQ(Status(scene, 0), Sim::CONNSTATUS_CONNECTING);

    // Constructing the event is what posts it, so the pointer is not kept. The first of the two
    // steps then commits and loads the car, and the second makes the single exchange counted
    // below.
    new ECommitAudioAssets();
    scene.Step(2);
    EXPECT_TRUE(scene.Conn(0)->mConnected);
    EXPECT_EQ(Requests(scene, 0), 1u);
    EXPECT_EQ(Status(scene, 0), Sim::CONNSTATUS_READY);
}

// The flag marks a difference from the gear of the previous exchange, not a gear value. The script
// goes from the default gear to G_FIRST + 1, holds it for a frame, then moves to G_FIRST + 2,
// which gives the flags 1, 0, 1.
TEST(SoundConnTest, AGearChangeShowsForExactlyOneFrame)
{
    AudioCarDesc racer("racer");
    racer.script = {{}, {}, {.gear = G_FIRST + 1}, {.gear = G_FIRST + 1}, {.gear = G_FIRST + 2}};
    AudioScenario scene({racer});
    ASSERT_TRUE(scene.IsReady());
    scene.Step(kFirstExchange);
    const int flags[] = {1, 0, 1};
    const int gears[] = {G_FIRST + 1, G_FIRST + 1, G_FIRST + 2};
    for (int i = 0; i < 3; ++i)
    {
        scene.Step();
        EXPECT_EQ(scene.State(0)->mDriveline.mGear, gears[i]) << i;
        EXPECT_EQ(scene.State(0)->mDriveline.mGearShiftFlag, flags[i]) << i;
    }
}

// A full turn is 65536 units, so one radian is 65536 / (2 * pi), about 10430.4, stored as 10430. A
// negative angle wraps round in the unsigned type: -1 radian becomes 65536 - 10430 = 55106, the
// same direction counted the other way.
TEST(SoundConnTest, SteeringRadiansBecomeSixteenBitAngles)
{
    const struct
    {
        float radians;
        unsigned short angle;
    } rows[] = {{1.0f, 10430}, {-1.0f, 65536 - 10430}, {0.0f, 0}, {0.5f, 5215}};
    JVX_CarState state(Sound::CONTEXT_TRAFFIC);
    for (const auto &row : rows)
    {
        SoundConn::Pkt_Car_Service packet(0.0f);
        packet.mSteering = row.radians;
        state.OnServiced(packet, bVector3(0.0f, 0.0f, 0.0f), kDt);
        EXPECT_EQ(state.mSteering, row.angle) << row.radians;
    }
}

// Every field of an answered packet lands in its place; an unanswered frame stops the car.
TEST(SoundConnTest, AnAnsweredFrameIsCopiedAndAFailedOneResetsTheCar)
{
    AudioCarDesc cop("cop", Sound::CONTEXT_COP);
    AudioCarFrame moving{.rpm = 0.7f, .throttle = 0.9f, .gear = G_FIRST, .speed = 20.0f};
    moving.surfaces = {"asphalt", "asphalt", "grass", "grass"};
    moving.slip = {bVector2(0.1f, 0.2f), bVector2(0.3f, 0.4f), bVector2(0.5f, 0.6f), bVector2(0.7f, 0.8f)};
    AudioCarFrame lost = moving;
    lost.answered = false;
    cop.script = {{}, {}, moving, moving, lost};
    AudioScenario scene({cop});
    ASSERT_TRUE(scene.IsReady());
    // The per-wheel values sit on different wheels (2, 1, 3 and 0), so a copy that used the wrong
    // index would show up in the expectations below.
    SoundConn::Pkt_Car_Service extras(0.0f);
    extras.mBrakePercent = 0.25f;
    extras.mEBrakePercent = 0.5f;
    extras.mTractionPct[2] = 0.75f;
    extras.mSirenState = SIREN_YELP;
    extras.mHotPursuit = true;
    extras.mOversteer = 0.125f;
    extras.mUndersteer = 0.375f;
    extras.mSlipAngle = 0.3f;
    extras.mHealth = 0.6f;
    extras.mWheelLoad[1] = 4000.0f;
    extras.mWheelZforce[3] = 0.05f;
    extras.mBlownTires[0] = 2;
    extras.mEngineBlown = 1;
    extras.mNOSFlag = true;
    extras.mNOSCapacity = 0.4f;
    extras.mTrailer = 77;
    extras.mTimeSinceSeen = 3.0f;
    extras.mDesiredSpeed = 30.0f;
    extras.mControlSource = CONTROL_AI;
    // The last of these steps exchanges the first moving frame. It fills the current wheel data,
    // which the next exchange must shift into the previous-value fields.
    scene.Step(kFirstExchange + 1);
    // The scripted fields come from the scenario; the rest from a second answer of the test's.
    testsupport::SimClientFake &client = scene.Client(0);
    // Both start at values the expectations reject, 0.45 and false being wanted, so the test also
    // fails if the handler never runs.
    float handed = -1.0f;
    bool handedPlayed = true;
    client.Script(SoundConn::Pkt_Car_Service::SType(),
                  [&](Sim::Packet &p)
                  {
                      // The cast holds because the handler is registered under this packet's own
                      // type.
                      auto &s = static_cast<SoundConn::Pkt_Car_Service &>(p);
                      // The outgoing fields must be read before the assignment of extras, which
                      // overwrites the whole packet, these two included.
                      handed = s.mAudibleRPMPct;
                      handedPlayed = s.mAudibleRPMPlayed;
                      s = extras;
                      s.mRPMPercent = 0.7f;
                      s.mWheelTerrain[0] = SimSurface(Surface("asphalt"));
                      s.mWheelOnGround[0] = 7;
                  });
    // Set before the step, because the packet that carries these values out is filled during it.
    scene.State(0)->mVisualRPM = 0.45f;
    scene.State(0)->mVisualRPMPlayed = false; // no engine controller has played the car
    scene.Step();
    // A reference to the live state, not a copy: the checks after the unanswered frame read the
    // new values through it.
    const JVX_CarState &car = *scene.State(0);
    EXPECT_TRUE(car.mSimUpdating);
    EXPECT_FLOAT_EQ(car.mEngine.mRPMPct, 0.7f);
    EXPECT_EQ(car.mEngine.mNOSFlag, 1);
    EXPECT_FLOAT_EQ(car.mEngine.mNOS, 0.4f);
    EXPECT_EQ(car.mEngine.mBlownFlag, 1);
    EXPECT_FLOAT_EQ(car.mBrake, 0.25f);
    EXPECT_FLOAT_EQ(car.mEBrake, 0.5f);
    EXPECT_EQ(car.mSirenState, SIREN_YELP);
    EXPECT_TRUE(car.mHotPursuit);
    EXPECT_FLOAT_EQ(car.mOversteer, 0.125f);
    EXPECT_FLOAT_EQ(car.mUndersteer, 0.375f);
    // The state holds the slip angle with its sign reversed, so the packet's 0.3 arrives as -0.3.
    EXPECT_FLOAT_EQ(car.mSlipAngle, -0.3f);
    EXPECT_FLOAT_EQ(car.mHealth, 0.6f);
    EXPECT_EQ(car.mTrailerID, 77u);
    EXPECT_FLOAT_EQ(car.mTimeSinceSeen, 3.0f);
    EXPECT_FLOAT_EQ(car.mDesiredSpeed, 30.0f);
    EXPECT_EQ(car.mControlSource, CONTROL_AI);
    // The state keeps the share of traction lost: 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(car.mWheel[2].mPercentFsFkTransfer, 0.25f);
    EXPECT_FLOAT_EQ(car.mWheel[1].mLoad, 4000.0f);
    EXPECT_FLOAT_EQ(car.mWheel[3].mWheelForceZ, 0.05f);
    EXPECT_EQ(car.mWheel[0].mBlownState, 2);
    // The scripted frame before this one had no blown tyre, so the previous state is still 0 while
    // the current one is 2.
    EXPECT_EQ(car.mWheel[0].mPrevBlownState, 0);
    EXPECT_EQ(car.mWheel[0].mWheelOnGround, 1) << "any non-zero value is on the ground";
    EXPECT_EQ(car.mWheel[1].mWheelOnGround, 0);
    EXPECT_EQ(car.mWheel[0].mTerrainType.GetConstCollection(), Surface("asphalt"));
    // Wheel 2 was on grass in the scripted frame, and the handler sets a terrain for wheel 0
    // alone. The old surface therefore moves to the previous field and the current one becomes
    // null.
    EXPECT_EQ(car.mWheel[2].mPrevTerrainType.GetConstCollection(), Surface("grass"));
    EXPECT_EQ(car.mWheel[2].mTerrainType, SimSurface::kNull);
    // The share the engine sound plays went out in the packet.
    EXPECT_FLOAT_EQ(handed, 0.45f);
    EXPECT_FALSE(handedPlayed);

    // A frame the car does not answer.
    scene.SetScript(0, {lost});
    scene.Step();
    EXPECT_FALSE(car.mSimUpdating);
    EXPECT_FLOAT_EQ(car.mFWSpeed, 0.0f);
    EXPECT_FLOAT_EQ(bLength(&car.mVel0), 0.0f);
    EXPECT_FLOAT_EQ(bLength(&car.mVel1), 0.0f);
    EXPECT_FLOAT_EQ(bLength(&car.mAccel), 0.0f);
    EXPECT_FLOAT_EQ(car.mEngine.mRPMPct, 0.0f);
    EXPECT_EQ(car.mEngine.mNOSFlag, 0);
    for (const Sound::Wheel &wheel : car.mWheel)
    {
        // A reset wheel counts as on the ground although its other values go to zero or null.
        // Wheel 1 was off the ground a frame ago, so this is a real change and not a leftover.
        EXPECT_EQ(wheel.mWheelOnGround, 1);
        EXPECT_EQ(wheel.mTerrainType, SimSurface::kNull);
        EXPECT_FLOAT_EQ(wheel.mWheelSlip.x, 0.0f);
        EXPECT_FLOAT_EQ(wheel.mLoad, 0.0f);
        EXPECT_EQ(wheel.mBlownState, 0);
    }
}

// The acceleration is the velocity change over dt; a frame of no time leaves it as it was.
TEST(SoundConnTest, AFrameOfNoTimeLeavesTheAccelerationAsItWas)
{
    AudioCarDesc racer("racer");
    racer.script = {{}, {}, {.speed = 10.0f}, {.speed = 12.0f}};
    AudioScenario scene({racer});
    ASSERT_TRUE(scene.IsReady());
    scene.Step(kFirstExchange + 1);
    JVX_CarState &car = *scene.State(0);
    // The car had no speed in the exchange before, so the whole 10 counts as change. The next step
    // goes from 10 to 12, which gives 2 / kDt.
    EXPECT_FLOAT_EQ(car.mAccel.x, 10.0f / kDt);
    EXPECT_FLOAT_EQ(car.mFWSpeed, 10.0f);
    // Speeds are in metres per second: 10 m/s times about 2.23699 is 22.3699 mph.
    EXPECT_NEAR(car.GetVelocityMagnitudeMPH(), 22.3699f, 1e-3f);
    scene.Step();
    const float before = car.mAccel.x;
    EXPECT_FLOAT_EQ(before, 2.0f / kDt);
    // A second exchange of the same frame, in no time: the velocities move on, the acceleration
    // does not turn into a division by zero.
    scene.Conn(0)->UpdateState(0.0f);
    EXPECT_TRUE(std::isfinite(car.mAccel.x));
    EXPECT_FLOAT_EQ(car.mAccel.x, before);
    EXPECT_FLOAT_EQ(car.mVel0.x, 12.0f);
    // mVel0 is the current velocity and mVel1 the previous one. Both read 12 because the repeated
    // exchange shifted the old value down and took in the same speed again.
    EXPECT_FLOAT_EQ(car.mVel1.x, 12.0f);

    JVX_HeliState heli;
    heli.mAccel = bVector3(1.0f, 2.0f, 3.0f);
    // The helicopter state has its own OnServiced, so the zero-time rule is checked there
    // separately: the acceleration set above survives while the speed follows the new velocity.
    heli.OnServiced(heli.mMatrix, bVector3(5.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(heli.mAccel.x, 1.0f);
    EXPECT_FLOAT_EQ(heli.mAccel.z, 3.0f);
    EXPECT_FLOAT_EQ(heli.mFWSpeed, 5.0f);
}

// Maps an upgrade level, out of a number of upgrades, to an index into a list of count engine
// entries. The index stays within the list: level 9 of 4 gives 2 with three entries, and level 3
// of 4 gives 1 with two. An empty list, a negative level, or fewer than two upgrades gives 0.
TEST(SoundConnTest, UpgradeIntervalsPickTheEngineEntry)
{
    const struct
    {
        int level, upgrades, count, expected;
    } rows[] = {
        {2, 4, 3, 1}, {0, 4, 3, 0},  {3, 4, 3, 2}, {9, 4, 3, 2}, {2, 4, 2, 1}, {3, 4, 2, 1}, // four levels
        {1, 2, 3, 1}, {0, 2, 3, 0},  {1, 3, 3, 0}, {2, 3, 3, 1},                             // two or three
        {4, 1, 3, 0}, {4, 0, 3, 0},                                                          // one or none
        {3, 4, 0, 0}, {-1, 4, 3, 0},                                                         // bounds
    };
    for (const auto &row : rows)
        EXPECT_EQ(JVX_CarState::UpgradeIntervals(row.level, row.upgrades, row.count), row.expected)
            << row.level << " " << row.upgrades << " " << row.count;
}

// The state's engine limits come from the engine record, its description from the upgrade levels:
// the player's installed level, an AI racer's the player's upgrade step; no entry gives the
// class default.
TEST(SoundConnTest, TheStateTakesTheEngineLimitsAndTheUpgradedEngineDescription)
{
    AudioCarDesc player("player", Sound::CONTEXT_PLAYER);
    player.car.Set("engine", "MAX_RPM", 8000.0f)
        .Set("engine", "IDLE", 900.0f)
        .Set("engine", "RED_LINE", 7500.0f)
        .SetArray("engine", "TORQUE", {300.0f, 420.0f, 380.0f})
        .Upgrades("engine", 2);
    player.engineCurrent = 1;
    player.engines = {"p_stock", "p_street", "p_race"};
    AudioCarDesc racer("racer", Sound::CONTEXT_AIRACER);
    // The racer's entry depends on PlayerUpgrade, a static shared by the states, so changing the
    // player's levels above also moves the entry expected for the racer.
    racer.car.Upgrades("engine", 4);
    racer.engines = {"r_stock", "r_street", "r_race"};
    // No engine list is given, which is the case that falls back to the class default.
    AudioCarDesc plain("plain", Sound::CONTEXT_COP);
    AudioScenario scene({player, racer, plain});
    ASSERT_TRUE(scene.IsReady());

    const JVX_CarState &p = *scene.State(0);
    EXPECT_FLOAT_EQ(p.mMaxRPM, 8000.0f);
    EXPECT_FLOAT_EQ(p.mMinRPM, 900.0f);
    EXPECT_FLOAT_EQ(p.mRedline, 7500.0f);
    // The largest value of the torque array, placed in the middle so that taking the first or the
    // last element would fail.
    EXPECT_FLOAT_EQ(p.mMaxTorque, 420.0f);
    EXPECT_EQ(p.mContext, Sound::CONTEXT_PLAYER);
    EXPECT_EQ(p.mWorldID, scene.WorldID(0));
    EXPECT_EQ(p.mAttributes.GetCollection(), Attrib::StringToKey("player"));
    // Two levels missing plus level 1 installed: step 3; the player plays entry 1 (2 + 1 >= 3).
    EXPECT_EQ(JVX_CarState::PlayerUpgrade, 3);
    EXPECT_EQ(p.mEngineInfo.GetConstCollection(), EngineAudio("p_street"));
    // The racer, four levels, none installed, sounds at step 3: entry 2.
    EXPECT_EQ(scene.State(1)->mEngineInfo.GetConstCollection(), EngineAudio("r_race"));
    EXPECT_EQ(scene.State(2)->mEngineInfo.GetConstCollection(), EngineAudio("default"));
}

TEST(SoundConnTest, ClosingReleasesTheCarFromItsSoundStateAndDeletesIt)
{
    AudioScenario scene({AudioCarDesc("racer", Sound::CONTEXT_AIRACER)});
    ASSERT_TRUE(scene.IsReady());
    // A separate client lets the test close this one car while the scenario, and the sound manager
    // it provides, stay up.
    testsupport::SimClientFake client;
    SoundConn::Pkt_Car_Open open(nullptr, 900, Sound::CONTEXT_TRAFFIC, true, nullptr);
    HSIMSERVICE__ *service = client.Open(open);
    ASSERT_NE(service, nullptr);
    JVX_CarState *state = CarSoundConn::Find(900)->mState;
    CSTATEMGR_Base *traffic = scene.Sound().m_pStateMgr[eMM_TRAFFIC];
    CSTATE_Base *attached = new ("test: traffic state") CSTATE_Base;
    traffic->AppendState(attached);
    attached->Attach(state);
    // Taken after the open, so the count includes car 900 and must drop by one. Once the client
    // closes, state points to a deleted object and must not be read; the checks go through
    // attached and Find instead.
    const unsigned int before = JVX_CarState::Count();
    client.Close(service);
    EXPECT_FALSE(attached->bIsAttached);
    EXPECT_EQ(JVX_CarState::Count(), before - 1);
    EXPECT_EQ(CarSoundConn::Find(900), nullptr);
    traffic->ExitWorld();
}

// Without a sound manager nothing is committed or ever loaded: the car waits for nothing, posts
// nothing, and its state still goes with it.
TEST(SoundConnTest, WithoutTheSoundManagerACarWaitsForNothing)
{
    // The pointer is global, so this test relies on earlier scenarios having cleared it. The
    // assertion stops the test at once if one is still set.
    ASSERT_EQ(g_pJVXSound, nullptr);
    const unsigned int before = JVX_CarState::Count();
    {
        testsupport::SimClientFake client;
        SoundConn::Pkt_Car_Open open(nullptr, 901, Sound::CONTEXT_AIRACER, false, nullptr);
        HSIMSERVICE__ *service = client.Open(open);
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(Sim::CheckService(service), Sim::CONNSTATUS_READY);
        EXPECT_EQ(JVX_CarState::Count(), before + 1);
        // Both conditions that normally hold an exchange back are forced open and a handler stands
        // ready to answer, so the zero requests below can come only from the absence of the sound
        // manager.
        CarSoundConn::Find(901)->mConnected = true;
        CarSoundConn::Find(901)->mState->mAssetsLoaded = true;
        client.Script(SoundConn::Pkt_Car_Service::SType(), [](Sim::Packet &) {});
        SoundConn::UpdateServices(kDt);
        EXPECT_EQ(client.Requests(SoundConn::Pkt_Car_Service::SType()), 0u);
    }
    // There is no explicit Close: leaving the scope destroys the client, and the car's state has
    // to go with it.
    EXPECT_EQ(JVX_CarState::Count(), before);
}

TEST(SoundConnTest, AHelicopterSpawnsItsSoundStateAndFollowsItsBody)
{
    AudioScenario scene(std::vector<AudioCarDesc>{});
    ASSERT_TRUE(scene.IsReady());
    CSTATEMGR_Base *helis = scene.Sound().m_pStateMgr[eMM_HELICOPTER];
    CSTATE_Base *heliState = new ("test: heli state") CSTATE_Base;
    // The state must be with its manager before the helicopter opens, because attachment is
    // expected from the open itself, with no frame stepped in between.
    helis->AppendState(heliState);
    // The body carries the same world ID as the open packet below, which is how the connection
    // finds the matrix and velocity to follow. The lock is paired with the UnlockID at the end,
    // after the helicopter has closed.
    WorldConn::Server::Body *body = WorldConn::_Server->LockID(950);
    body->matrix.v3 = bVector4(1.0f, 2.0f, 30.0f, 1.0f);
    body->velocity = bVector3(0.0f, 6.0f, 0.0f);
    {
        testsupport::SimClientFake client;
        SoundConn::Pkt_Heli_Open open(nullptr, 950);
        HSIMSERVICE__ *service = client.Open(open);
        ASSERT_NE(service, nullptr);
        HeliSoundConn *conn = HeliSoundConn::Find(950);
        ASSERT_NE(conn, nullptr);
        EXPECT_EQ(heliState->m_pAttachment, conn->mState);
        EXPECT_FALSE(conn->mState->mSimUpdating) << "not simulated until it answers";
        EXPECT_EQ(Sim::CheckService(service), Sim::CONNSTATUS_READY);

        // An empty handler is enough: it only has to answer, since position and velocity come from
        // the world body and not from the packet.
        client.Script(SoundConn::Pkt_Heli_Service::SType(), [](Sim::Packet &) {});
        conn->UpdateState(0.5f);
        EXPECT_TRUE(conn->mState->mSimUpdating);
        EXPECT_FLOAT_EQ(conn->mState->mMatrix.v3.z, 30.0f);
        EXPECT_FLOAT_EQ(conn->mState->mVel0.y, 6.0f);
        // The velocity went from 0 to 6 in half a second: 6 / 0.5 = 12.
        EXPECT_FLOAT_EQ(conn->mState->mAccel.y, 12.0f);
        EXPECT_FLOAT_EQ(conn->mState->mFWSpeed, 6.0f);
        client.SetAnswering(false);
        conn->UpdateState(0.5f);
        EXPECT_FALSE(conn->mState->mSimUpdating);
    }
    // The client's destruction at the end of the scope closed the connection, so the sound state
    // must be detached and the ID no longer found.
    EXPECT_FALSE(heliState->bIsAttached);
    EXPECT_EQ(HeliSoundConn::Find(950), nullptr);
    WorldConn::_Server->UnlockID(950);
    helis->ExitWorld();
}
} // namespace
