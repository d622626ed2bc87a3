/*
 * Checks the scripted scene the other audio tests can stand on. AudioScenario takes car
 * descriptions, and each Step plays one script entry per car into that car's JVX_CarState, moving
 * its body as well. The second test covers the cameras, which the scenario puts into the global
 * player views and takes out again when it is destroyed.
 */
#include "audio/car_state.h"
#include "audio/snd_camera.h"
#include "render/eview.h"
#include "support/audio_scenario.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::AudioCarDesc;
using testsupport::AudioCarFrame;
using testsupport::AudioScenario;

// Two scripted cars drive their scripts into their own audio states, frame by frame.
TEST(AudioScenarioTest, ScriptedCarsArriveInTheirCarStates)
{
    AudioCarDesc player("player", Sound::CONTEXT_PLAYER);
    player.engines = {"stock"};
    AudioCarFrame cruise{.rpm = 0.4f, .throttle = 0.6f, .gear = G_FIRST + 2, .speed = 15.0f, .steering = 0.25f};
    cruise.surfaces = {"asphalt", "asphalt", "gravel", nullptr};
    cruise.slip[3] = bVector2(0.5f, -0.25f);
    // The two empty entries keep the car at rest, so the third frame is the first to carry the
    // cruise values.
    player.script = {{}, {}, cruise};
    AudioCarDesc cop("cop", Sound::CONTEXT_COP);
    cop.position = bVector3(50.0f, 0.0f, 0.0f);
    cop.script = {{}, {}, {.rpm = 0.9f, .gear = G_REVERSE}};
    AudioScenario scene({player, cop});
    ASSERT_TRUE(scene.IsReady());
    ASSERT_EQ(scene.NumCars(), 2);
    EXPECT_EQ(scene.State(0)->mEngineInfo.GetCollection(), Attrib::StringToKey("stock"));

    scene.Step(3);
    EXPECT_EQ(scene.Frame(), 3);
    const JVX_CarState &p = *scene.State(0);
    EXPECT_FLOAT_EQ(p.mEngine.mRPMPct, 0.4f);
    EXPECT_FLOAT_EQ(p.mEngine.mThrottle, 0.6f);
    EXPECT_EQ(p.mDriveline.mGear, G_FIRST + 2);
    // The angle is stored in 65536 steps per turn, so 0.25 radians times 10430.378 gives 2607.59,
    // cut to 2607.
    EXPECT_EQ(p.mSteering, static_cast<unsigned short>(0.25f * 10430.378f));
    EXPECT_FLOAT_EQ(p.mFWSpeed, 15.0f);
    EXPECT_FLOAT_EQ(p.mVel0.x, 15.0f);
    EXPECT_EQ(p.mWheel[0].mTerrainType.GetCollection(), Attrib::StringToKey("asphalt"));
    EXPECT_EQ(p.mWheel[2].mTerrainType.GetCollection(), Attrib::StringToKey("gravel"));
    // A null surface name in the script becomes the null surface, not a lookup of an empty name.
    EXPECT_EQ(p.mWheel[3].mTerrainType, SimSurface::kNull);
    EXPECT_FLOAT_EQ(p.mWheel[3].mWheelSlip.x, 0.5f);
    EXPECT_FLOAT_EQ(p.mWheel[3].mWheelSlip.y, -0.25f);
    // The body moved three frames of its speeds; the state holds the matrix published before the
    // frame's exchange.
    EXPECT_FLOAT_EQ(scene.Body(0).v3.x, 15.0f * AudioScenario::kFrameTime);
    EXPECT_FLOAT_EQ(p.mMatrix.v3.x, scene.Body(0).v3.x);
    const JVX_CarState &c = *scene.State(1);
    EXPECT_FLOAT_EQ(c.mEngine.mRPMPct, 0.9f);
    EXPECT_EQ(c.mDriveline.mGear, G_REVERSE);
    EXPECT_FLOAT_EQ(c.mMatrix.v3.x, 50.0f);
    // The last entry holds.
    scene.Step(2);
    EXPECT_FLOAT_EQ(scene.State(0)->mEngine.mRPMPct, 0.4f);
    EXPECT_EQ(scene.State(0)->mDriveline.mGearShiftFlag, 0);
}

TEST(AudioScenarioTest, CamerasArePlacedInThePlayerViewsAndPutBack)
{
    Camera *before[2] = {eViews[EVIEW_PLAYER1].pCamera, eViews[EVIEW_PLAYER2].pCamera};
    {
        // One car is enough: both player views get their camera whatever the number of cars.
        AudioScenario scene({AudioCarDesc("player")});
        ASSERT_TRUE(scene.IsReady());
        scene.PlaceCamera(0, bVector3(-6.0f, 0.0f, 2.0f), bVector3(0.0f, 0.0f, 1.0f));
        scene.PlaceCamera(1, bVector3(0.0f, 10.0f, 3.0f), bVector3(0.0f, 0.0f, 3.0f));
        for (int player = 0; player < 2; ++player)
            EXPECT_EQ(eViews[EVIEW_PLAYER1 + player].pCamera, &scene.PlayerCamera(player));
        const bVector3 &eye = *scene.PlayerCamera(0).GetPosition();
        EXPECT_NEAR(eye.x, -6.0f, 1e-4f);
        EXPECT_NEAR(eye.z, 2.0f, 1e-4f);
        // From (0, 10, 3) to (0, 0, 3) is (0, -10, 0), which normalises to a y of -1.
        const bVector3 &direction = *scene.PlayerCamera(1).GetDirection();
        EXPECT_NEAR(direction.y, -1.0f, 1e-4f);
        scene.Step();
    }
    EXPECT_EQ(eViews[EVIEW_PLAYER1].pCamera, before[0]);
    EXPECT_EQ(eViews[EVIEW_PLAYER2].pCamera, before[1]);
}
} // namespace
