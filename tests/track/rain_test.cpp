/*
 * Checks the parts of the rain state that can be seen without drawing: the values a new Rain
 * starts with, what Init fills in, and how the start of a world turns both players' rain inactive.
 * It also covers the code that reaches rain through a view's Precipitation pointer, namely the
 * tunnel query and the wind sway matrix, both of which must work when that pointer is null. Tests
 * that need rain attach a local Rain to the view themselves.
 */
#include "track/rain.h"

#include "base/bmath.h"
#include "render/ematrix.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "render/texture.h"
#include "support/view_fixture.h"
#include "track/tunnel.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::ViewTableTest;

class RainState : public ViewTableTest
{
  protected:
    void SetUp() override
    {
        ViewTableTest::SetUp();
        eInitTextures();
        view = eGetView(EVIEW_PLAYER1);
        // Tests start with no rain on the view, which is the case the null checks rely on.
        view->Precipitation = nullptr;
        bIdentity(&identity);
    }
    static void ExpectMatrix(const bMatrix4 &actual, const bMatrix4 &expected, const char *what,
                             float tolerance = 1e-6f)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(actual[r][c], expected[r][c], tolerance) << what << " row " << r << " column " << c;
    }
    // The sway expected for a 16-bit angle about an axis: the axis turn, then the same about z.
    static bMatrix4 Sway(const bVector3 &axis, unsigned short angle)
    {
        bMatrix4 m;
        // The order matters because rotations about different axes do not commute. The same angle
        // is used for both turns.
        eCreateAxisRotationMatrix(&m, axis, angle);
        eRotateZ(&m, &m, angle);
        return m;
    }
    eView *view = nullptr;
    bMatrix4 identity;
};

TEST_F(RainState, ConstructionClearsAndSetsTheDropQuads)
{
    Rain rain(view, INACTIVE);
    EXPECT_EQ(rain.MyView, view);
    // -1 marks rain whose points have not been set up; Init raises it to 350.
    EXPECT_EQ(rain.NumRainPoints, -1);
    EXPECT_EQ(rain.intensity, 0.0f);
    EXPECT_EQ(rain.CloudIntensity, twkCloudsMinAmount);
    EXPECT_EQ(rain.IsValidRainCurtainPos, CT_INACTIVE);
    EXPECT_EQ(rain.OSrain.GetNumOnScreen(), 0);
    EXPECT_EQ(rain.percentPrecip[RAIN], 0.0f);
    EXPECT_EQ(rain.GetAmount(INACTIVE), 1.0f);
    EXPECT_EQ(rain.PrevailingWindSpeed.x, 0.0f);
    EXPECT_EQ(rain.texture_info[RAIN], nullptr);
    // The drop quad takes a tenth of the texture's width and its full height, the same for each
    // type.
    const float uvs[4][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {0.1f, 0.0f}, {0.0f, 0.0f}};
    for (int corner = 0; corner < 4; ++corner)
    {
        EXPECT_EQ(rain.PRECIPpoly[0].Colours[corner], 0x80808080u);
        EXPECT_EQ(rain.PRECIPpoly[1].Colours[corner], 0x6464641Cu) << "(100, 100, 100, 28)";
        for (int k = 0; k < NUMTYPES; ++k)
        {
            EXPECT_EQ(rain.PRECIPpoly[k].UVs[corner][0], uvs[corner][0]);
            EXPECT_EQ(rain.PRECIPpoly[k].UVs[corner][1], uvs[corner][1]);
        }
    }
}

TEST_F(RainState, InitIgnoresItsIntensity)
{
    Rain a(view, RAIN), b(view, RAIN);
    // The two objects differ only in this argument, so equal results below show that it has no
    // effect.
    a.Init(RAIN, 0.0f);
    b.Init(RAIN, 17.0f);
    for (const Rain *r : {&a, &b})
    {
        EXPECT_EQ(r->NumRainPoints, 350);
        EXPECT_EQ(r->NumOfType[RAIN], 350u);
        EXPECT_EQ(r->NumOfType[INACTIVE], 0u);
        EXPECT_EQ(r->OldSwapBuffer, 1u);
        EXPECT_EQ(r->precipWindEffect[RAIN][0], 0.3f);
        EXPECT_EQ(r->precipWindEffect[RAIN][1], 0.15f);
        EXPECT_EQ(r->precipWindEffect[INACTIVE][1], 1.0f);
        EXPECT_EQ(r->precipRadius[RAIN].y, 0.45f);
        EXPECT_EQ(r->precipSpeedRange[RAIN].z, 0.03f);
        EXPECT_EQ(r->precipZconstant[RAIN], 0.35f);
        EXPECT_EQ(r->windType[RAIN], VECTOR_WIND);
        EXPECT_EQ(r->texture_info[RAIN], nullptr) << "the drop texture is not loaded";
        EXPECT_EQ(r->intensity, 0.0f);
    }
}

TEST_F(RainState, WorldStartLeavesBothPlayersDryAndInactive)
{
    Rain one(view, RAIN), two(eGetView(EVIEW_PLAYER2), RAIN);
    view->Precipitation = &one;
    eGetView(EVIEW_PLAYER2)->Precipitation = &two;
    // A nonzero start value makes the reset visible: player 1 must drop to 0, while player 2 keeps
    // 0.6 until rain is enabled for two players.
    one.RoadDampness = two.RoadDampness = 0.6f;
    EnableRainIn2P = 0;
    SetRainBase();
    EXPECT_EQ(one.GetRoadDampness(), 0.0f);
    // The 350 points are still there but are counted as INACTIVE, so the base state is dry without
    // being empty.
    EXPECT_EQ(one.NumOfType[INACTIVE], 350u);
    EXPECT_EQ(one.NumOfType[RAIN], 0u);
    EXPECT_EQ(one.GetRainIntensity(), 0.0f) << "readers see no rain";
    EXPECT_EQ(one.GetCloudIntensity(), 0.0f);
    EXPECT_EQ(two.GetRoadDampness(), 0.6f) << "player 2 has no rain of its own in split screen";
    EXPECT_EQ(two.NumRainPoints, -1);
    EnableRainIn2P = 1;
    SetRainBase();
    EXPECT_EQ(two.GetRoadDampness(), 0.0f);
    EXPECT_EQ(two.NumOfType[INACTIVE], 350u);
    // A view without rain is passed over.
    view->Precipitation = nullptr;
    SetRainBase();
}

TEST_F(RainState, TheTunnelTestReadsTheFlags)
{
    EXPECT_EQ(AmIinATunnel(view, 0), 0);
    EXPECT_EQ(AmIinATunnel(view, 1), 0);
    EXPECT_EQ(AmIinATunnel(static_cast<eView *>(nullptr), 1), 0);
    Rain rain(view, RAIN);
    view->Precipitation = &rain;
    struct Case
    {
        int inTunnel, inOverpass;
        int plain, withOverpass;
    };
    // With a second argument of 0 the answer is inTunnel itself, so 5 stays 5. With 1, a positive
    // tunnel or overpass flag gives 1, but an inTunnel of -1 comes back as -1 even though the
    // overpass flag is set.
    const Case cases[] = {{0, 0, 0, 0}, {5, 0, 5, 1}, {0, 3, 0, 1}, {-1, 1, -1, 1}};
    for (const Case &c : cases)
    {
        rain.inTunnel = c.inTunnel;
        rain.inOverpass = c.inOverpass;
        EXPECT_EQ(AmIinATunnel(view, 0), c.plain) << c.inTunnel << " " << c.inOverpass;
        EXPECT_EQ(AmIinATunnel(view, 1), c.withOverpass) << c.inTunnel << " " << c.inOverpass;
        // The overload that takes a view id answers yes or no, so -1 counts as yes here.
        EXPECT_EQ(AmIinATunnel(static_cast<int>(EVIEW_PLAYER1), 1), c.withOverpass != 0);
    }
    EXPECT_FALSE(AmIinATunnel(NUM_EVIEWS, 1)) << "a view id outside the table";
    EXPECT_FALSE(AmIinATunnel(-1, 1));
}

TEST_F(RainState, SwayFollowsThePhase)
{
    bMatrix4 instance = identity, out;
    instance[3] = bVector4(100.0f, 200.0f, 5.0f, 1.0f); // the position plays no part
    struct Case
    {
        int phase;
        // A full turn is 65536, so 273 is about 1.4996 degrees. Negative angles wrap: -273 is
        // stored as 65263, and 65532 stands for -4. The sway follows the sine of the phase in
        // degrees, which is why 0 and 180 both give no turn.
        unsigned short angle;
    };
    // 90: the largest sway, just under 1.5 degrees; -1 truncates toward zero at both steps
    // (-1715.8 -> -1715 -> -4, not -5).
    const Case cases[] = {{90, 273}, {0, 0}, {180, 0}, {-90, static_cast<unsigned short>(-273)}, {-1, 65532}};
    for (const Case &c : cases)
    {
        CreateWindRotMatrix(view, &out, c.phase, &instance);
        ExpectMatrix(out, Sway(bVector3(1, 0, 0), c.angle), "phase");
        EXPECT_EQ(windAxis.x, 1.0f) << "the x axis without rain";
    }
    // The table's cosine of 0 is 1 to within 4e-6.
    CreateWindRotMatrix(view, &out, 180, &instance);
    ExpectMatrix(out, identity, "phase 180", 1e-5f);
}

TEST_F(RainState, SwayTurnsAboutThePrevailingWindInTheInstancesFrame)
{
    Rain rain(view, RAIN);
    view->Precipitation = &rain;
    // The speed of 3 must not reach the axis, which is expected to have length 1.
    rain.PrevailingWindSpeed = bVector3(0.0f, 3.0f, 0.0f);
    bMatrix4 instance, out;
    eCreateRotationZ(&instance, 0x4000); // turned a quarter about z
    CreateWindRotMatrix(view, &out, 90, &instance);
    EXPECT_NEAR(windAxis.x, 1.0f, 1e-6f) << "world y is the instance's x";
    EXPECT_NEAR(windAxis.y, 0.0f, 1e-6f);
    EXPECT_NEAR(windAxis.z, 0.0f, 1e-6f);
    ExpectMatrix(out, Sway(windAxis, 273), "wind along y");
    // A still wind sways about x.
    rain.PrevailingWindSpeed = bVector3(0.0f, 0.0f, 0.0f);
    CreateWindRotMatrix(view, &out, 90, &identity);
    EXPECT_EQ(windAxis.x, 1.0f);
    EXPECT_EQ(windAxis.y, 0.0f);
}

TEST_F(RainState, TheOverrideIsOnlyStored)
{
    // The override is a global that outlives the test, so it is put back at the end.
    const float saved = rainOverrideIntensity;
    Rain rain(view, RAIN);
    view->Precipitation = &rain;
    SetOverRideRainIntensity(0.8f);
    EXPECT_EQ(rainOverrideIntensity, 0.8f);
    EXPECT_EQ(rain.GetRainIntensity(), 0.0f);
    // Attaching a curtain leaves its position inactive, even with rain on the view and an override
    // set.
    rain.AttachRainCurtain(0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1);
    EXPECT_EQ(rain.IsValidRainCurtainPos, CT_INACTIVE);
    rainOverrideIntensity = saved;
}
} // namespace
