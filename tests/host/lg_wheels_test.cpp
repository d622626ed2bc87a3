/*
 * Drives LGWheels from scripted pads and checks what it reads and which forces it plays.
 * ScriptedPads supplies the input: Sample moves to the next frame, and ReadAll must follow before
 * LGWheels shows that frame. In the other direction, changes of force arrive in the list returned
 * by WheelForces, and HostWheelEffect turns such a record into an SDL haptic effect. The tests
 * therefore cover both the state kept for a wheel and the numbers handed to SDL.
 */
#include "host/lg_wheels.h"
#include "host/pad.h"
#include "host/wheel_haptics.h"

#include "support/scripted_input_writer.h"
#include "support/scripted_pads.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
using testsupport::ScriptedInputWriter;
using testsupport::ScriptedPads;

TEST(LGWheels, ReadsTheWheelOfAScriptedPort)
{
    ScriptedInputWriter w;
    // The first argument is the frame and the second the port. Port 1 gets a wheel at frame 0,
    // pedals at frame 1 and is pulled out at frame 2; port 0 holds an ordinary pad for contrast.
    w.Plug(0, 1, "wheel").Steer(0, 1, -128).Paddles(0, 1, 10, 250).Press(0, 1, "a up").Plug(0, 0);
    w.Pedals(1, 1, 200, 40).Unplug(2, 1);
    ScriptedPads pads(w.Text());
    LGWheels wheels;

    pads.Sample(); // frame 0
    wheels.ReadAll();
    EXPECT_FALSE(wheels.IsConnected(0)) << "a pad is not a wheel";
    ASSERT_TRUE(wheels.IsConnected(1));
    EXPECT_FALSE(wheels.PedalsConnected(1));
    const u8 *s = wheels.GetStatus(1);
    // The status bytes are unsigned, so full left arrives as 128 and needs the signed cast to read
    // as -128. Bytes 7 and 8 hold the paddles, and bytes 4 and 5 the pedals.
    EXPECT_EQ(static_cast<s8>(s[3]), -128);
    EXPECT_EQ(s[7], 10);
    EXPECT_EQ(s[8], 250);
    EXPECT_TRUE(wheels.ButtonIsPressed(1, PAD_BUTTON_A));
    // A mask matches when one of its buttons is down: up is held and B is not, yet the pair counts
    // as pressed.
    EXPECT_TRUE(wheels.ButtonIsPressed(1, PAD_BUTTON_UP | PAD_BUTTON_B));
    EXPECT_FALSE(wheels.ButtonIsPressed(1, PAD_BUTTON_B));

    pads.Sample(); // frame 1
    wheels.ReadAll();
    EXPECT_TRUE(wheels.PedalsConnected(1));
    EXPECT_EQ(wheels.GetStatus(1)[4], 200);
    EXPECT_EQ(wheels.GetStatus(1)[5], 40);

    pads.Sample(); // frame 2
    wheels.ReadAll();
    EXPECT_FALSE(wheels.IsConnected(1));
    // Pulling the wheel out must also clear its status, or the steering of -128 would remain.
    EXPECT_EQ(wheels.GetStatus(1)[3], 0);
    // Port numbers out of range must give an answer too: not connected, and a status that can
    // still be read and holds zero.
    EXPECT_FALSE(wheels.IsConnected(-1));
    EXPECT_FALSE(wheels.IsConnected(4));
    EXPECT_EQ(wheels.GetStatus(7)[2], 0);
}

TEST(LGWheels, ForcesReachOnlyAConnectedWheel)
{
    ScriptedPads pads(ScriptedInputWriter().Plug(0, 2, "wheel").Unplug(1, 2).Text());
    LGWheels wheels;
    pads.Sample();
    wheels.ReadAll();

    wheels.PlaySpringForce(2, -3, 180, 187);
    wheels.PlayConstantForce(2, -85, 270);
    wheels.PlayDamperForce(2, 42);
    wheels.PlaySurfaceEffect(2, 3, 60, 120);
    wheels.PlayCarAirborne(2);
    wheels.PlayFrontalCollisionForce(2, 216);
    wheels.PlayFrontalCollisionForce(2, 100);
    // Calibrates and leaves the spring on. The saturation of 180 set by PlaySpringForce is still
    // expected afterwards.
    wheels.PlayAutoCalibAndSpringForce(2);
    // A copy taken now, so the stop calls below do not alter it; later checks ask the wheel again.
    LGWheelForces f = wheels.GetForces(2);
    EXPECT_TRUE(f.springPlaying);
    EXPECT_EQ(f.springSaturation, 180);
    EXPECT_EQ(f.calibrations, 1u);
    EXPECT_EQ(f.constantMagnitude, -85);
    EXPECT_EQ(f.constantDirection, 270);
    EXPECT_EQ(f.damperCoefficient, 42);
    EXPECT_EQ(f.surfaceType, 3);
    EXPECT_EQ(f.surfacePeriod, 120);
    EXPECT_EQ(f.frontalCollisions, 2u);
    EXPECT_EQ(f.lastFrontalMagnitude, 100);
    EXPECT_TRUE(wheels.IsPlaying(2, LG_TYPE_CAR_AIRBORNE));
    // Collisions are counted and the last magnitude is kept, but they do not stay on as a playing
    // force, even after two calls.
    EXPECT_FALSE(wheels.IsPlaying(2, LG_TYPE_FRONTAL_COLLISION));

    wheels.StopCarAirborne(2);
    wheels.StopConstantForce(2);
    wheels.StopDamperForce(2);
    wheels.StopSurfaceEffect(2);
    wheels.StopSpringForce(2);
    wheels.StopSlipperyRoadEffect(2);
    for (int type : {LG_TYPE_SPRING, LG_TYPE_CONSTANT, LG_TYPE_DAMPER, LG_TYPE_SURFACE_EFFECT, LG_TYPE_CAR_AIRBORNE})
        EXPECT_FALSE(wheels.IsPlaying(2, type)) << type;
    EXPECT_EQ(wheels.GetForces(2).slipperyRoadStops, 1u);

    // No wheel on port 0; and once pulled out, port 2 plays nothing.
    wheels.PlaySpringForce(0, 0, 200, 200);
    EXPECT_FALSE(wheels.GetForces(0).springPlaying);
    // Starts the effect again after the earlier stop, so that the check after the unplug shows the
    // removal itself ending it.
    wheels.PlayCarAirborne(2);
    pads.Sample();
    wheels.ReadAll();
    EXPECT_FALSE(wheels.IsPlaying(2, LG_TYPE_CAR_AIRBORNE));
    wheels.PlayDamperForce(2, 10);
    EXPECT_FALSE(wheels.GetForces(2).damperPlaying);
}

// Every change of a wheel's forces reaches the pad source, which plays it on a force-feedback
// wheel as SDL2 haptic effects.
TEST(LGWheels, ForcesReachThePadSourceAsHapticEffects)
{
    ScriptedPads pads;
    pads.Plug(1, HostPadKind::Wheel);
    pads.Sample();
    LGWheels wheels;
    wheels.ReadAll();
    wheels.PlaySpringForce(0, 0, 200, 200); // no wheel there: nothing reaches the source
    EXPECT_TRUE(pads.WheelForces().empty());

    wheels.PlaySpringForce(1, 64, 255, -255);
    wheels.PlayDamperForce(1, 255);
    wheels.PlayConstantForce(1, -85, 270);
    wheels.PlaySurfaceEffect(1, 3, 60, 120);
    // Each of the four calls added one entry, a pair of port and forces. The assertion also guards
    // the back() calls below, which need a list that is not empty.
    ASSERT_EQ(pads.WheelForces().size(), 4u);
    EXPECT_EQ(pads.WheelForces().back().first, 1);
    LGWheelForces f = pads.WheelForces().back().second;
    // The newest entry carries the wheel's whole state, not just the last change, so all four
    // forces show up in it.
    EXPECT_TRUE(f.springPlaying && f.damperPlaying && f.constantPlaying && f.surfacePlaying);

    SDL_HapticEffect e;
    ASSERT_TRUE(HostWheelEffect(f, HOST_WHEEL_SPRING, &e));
    EXPECT_EQ(e.type, SDL_HAPTIC_SPRING);
    // Wheel units are scaled to SDL's range with integer division: 64 of 127 becomes 16512.
    // Saturation 255 becomes 65535, and coefficient -255 becomes -32767.
    EXPECT_EQ(e.condition.center[0], 64 * 32767 / 127);
    EXPECT_EQ(e.condition.right_sat[0], 65535);
    EXPECT_EQ(e.condition.left_coeff[0], -32767);
    // The spring has no end of its own; it plays until it is stopped or replaced.
    EXPECT_EQ(e.condition.length, SDL_HAPTIC_INFINITY);
    ASSERT_TRUE(HostWheelEffect(f, HOST_WHEEL_DAMPER, &e));
    EXPECT_EQ(e.condition.right_coeff[0], 32767);
    ASSERT_TRUE(HostWheelEffect(f, HOST_WHEEL_CONSTANT, &e));
    // Keeps its sign and rounds toward zero: -85 of 255 gives -10922.
    EXPECT_EQ(e.constant.level, -85 * 32767 / 255);
    EXPECT_EQ(e.constant.direction.type, SDL_HAPTIC_POLAR);
    // SDL counts polar directions in hundredths of a degree, so 270 degrees is 27000.
    EXPECT_EQ(e.constant.direction.dir[0], 27000);
    ASSERT_TRUE(HostWheelEffect(f, HOST_WHEEL_SURFACE, &e));
    EXPECT_EQ(e.type, SDL_HAPTIC_SINE);
    EXPECT_EQ(e.periodic.period, 120);
    EXPECT_EQ(e.periodic.magnitude, 60 * 32767 / 255);
    // A direction past a turn comes round again; a surface period of 0 plays as 1 ms.
    LGWheelForces turned = f;
    // 450 degrees must be reduced to 90 before scaling, giving 9000. The change is made on a copy,
    // because f is used again below.
    turned.constantDirection = 360 + 90;
    turned.surfacePeriod = 0;
    ASSERT_TRUE(HostWheelEffect(turned, HOST_WHEEL_CONSTANT, &e));
    EXPECT_EQ(e.constant.direction.dir[0], 9000);
    ASSERT_TRUE(HostWheelEffect(turned, HOST_WHEEL_SURFACE, &e));
    EXPECT_EQ(e.periodic.period, 1);
    EXPECT_FALSE(HostWheelEffect(f, HOST_WHEEL_JOLT, &e)) << "no collision yet";

    // In the air the wheel goes slack; a collision is a short full pulse.
    wheels.PlayCarAirborne(1);
    wheels.PlayFrontalCollisionForce(1, 255);
    // Takes the newest entry again, since the earlier copy knows nothing of the airborne state or
    // the collision. Spring and damper were never stopped, yet they must yield no effect now.
    f = pads.WheelForces().back().second;
    EXPECT_FALSE(HostWheelEffect(f, HOST_WHEEL_SPRING, &e));
    EXPECT_FALSE(HostWheelEffect(f, HOST_WHEEL_DAMPER, &e));
    ASSERT_TRUE(HostWheelEffect(f, HOST_WHEEL_JOLT, &e));
    EXPECT_EQ(e.constant.length, kHostWheelJoltMs);
    EXPECT_EQ(e.constant.level, 32767);

    wheels.StopConstantForce(1);
    EXPECT_FALSE(HostWheelEffect(pads.WheelForces().back().second, HOST_WHEEL_CONSTANT, &e));
    // Four forces, the airborne start, the collision and the stop make seven entries. The call for
    // port 0 added none.
    EXPECT_EQ(pads.WheelForces().size(), 7u);
}
} // namespace
