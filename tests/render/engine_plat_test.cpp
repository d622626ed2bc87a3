/*
 * Checks platform-side rendering helpers one at a time: the sun visibility test, the garage
 * environment map's name and removal, the sky colour, the rain switch and the particle statistics.
 * Most of these helpers read or write program globals, so a case sets the globals, calls the
 * helper and compares the result. The sky, rain and statistics cases save what they change and put
 * it back at the end, since later tests in the same program share those globals. The sun cases
 * leave that to their fixture.
 */
#include "render/engine_plat.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "camera/camera_startup.h"
#include "render/eview.h"
#include "render/pixel_shading.h"
#include "render/render_target.h"
#include "render/sun.h"
#include "track/sky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <cstring>

namespace
{
// A player view with a camera at (10, 20) looking along +x, and the sun placed by each case.
class SunInView : public testing::Test
{
  protected:
    void SetUp() override
    {
        camera.CurrentKey.Position = bVector3(10.0f, 20.0f, 5.0f);
        camera.CurrentKey.Direction = bVector3(1.0f, 0.0f, 0.0f);
        view.pCamera = &camera;
        SunInfo = &sun;
    }
    // The sun is a member of the fixture, so the global pointer has to be dropped before the
    // fixture is destroyed or it would dangle.
    void TearDown() override { SunInfo = nullptr; }
    // The sun at 1000 units in plan, degrees off the view direction, at the given height.
    void PlaceSun(double degrees, float height)
    {
        // Degrees are measured from +x, the camera's direction, so 0 lies straight ahead:
        // PlaceSun(90, h) puts the sun at about (10, 1020, h).
        double radians = degrees * 3.14159265358979323846 / 180.0;
        sun.PositionX = 10.0f + static_cast<float>(1000.0 * std::cos(radians));
        sun.PositionY = 20.0f + static_cast<float>(1000.0 * std::sin(radians));
        sun.PositionZ = height;
    }
    Camera camera;
    eView view;
    SunChunkInfo sun;
};

// The angle is taken in x and y alone: at 30 degrees a sun a million units up still counts as in
// view, although its true direction is almost vertical. Both signs of 59.9 are tried because the
// limit is symmetric.
TEST_F(SunInView, InsideSixtyDegreesInPlanWhateverItsHeight)
{
    struct Case
    {
        double degrees;
        float height;
        bool inView;
    };
    const Case cases[] = {{0, 0, true},   {59.9, 0, true}, {-59.9, 0, true}, {60.1, 0, false},
                          {90, 0, false}, {180, 0, false}, {30, 1e6f, true}, {-120, -50, false}};
    for (const Case &c : cases)
    {
        PlaceSun(c.degrees, c.height);
        EXPECT_EQ(IsSunInFrustrum(&view), c.inView) << c.degrees << " degrees";
    }
}

TEST_F(SunInView, ExactlySixtyDegreesIsOutOfView)
{
    // Find a sun whose normalised direction has x exactly 0.5 (the dot product with the view
    // direction +x), stepping y through the floats near 1000 x sqrt 3.
    float y = 1732.0f;
    bVector2 s;
    // The answer lies near 1732.05. Floats in this range are 1/8192 apart, so it is reached after
    // some 400 steps, and the bound of 100000 merely stops a hopeless search.
    for (int i = 0; i < 100000; ++i, y = std::nextafter(y, 2000.0f))
    {
        s = bVector2(1000.0f, y);
        bNormalize(&s, &s);
        if (s.x == 0.5f)
            break;
    }
    ASSERT_EQ(s.x, 0.5f) << "no float sits exactly on the boundary";
    sun.PositionX = 10.0f + 1000.0f;
    // 20 + y stays below 2048, where floats have the same spacing as y itself, so the sum is exact
    // and taking the camera's 20 away again gives back the y that was found.
    sun.PositionY = 20.0f + y;
    EXPECT_FALSE(IsSunInFrustrum(&view)) << "the test is strictly greater than 0.5";
    // One unit nearer the axis gives x = 1000 / 1999.13, about 0.5002, just over the limit.
    sun.PositionY = 20.0f + y - 1.0f;
    EXPECT_TRUE(IsSunInFrustrum(&view));
}

TEST_F(SunInView, NoSunIsNeverInView)
{
    PlaceSun(0, 0);
    SunInfo = nullptr;
    EXPECT_FALSE(IsSunInFrustrum(&view));
}

TEST(FEEnvMapTexture, NameIsTheGaragePrefixAndTheSuffix)
{
    struct Case
    {
        eGarageType type;
        const char *name;
    };
    // The shop and its back room share one prefix, and a garage type of none leaves the prefix
    // empty but keeps the underscore.
    const Case cases[] = {
        {GARAGETYPE_MAIN_FE, "QRACE_CARSELECTENVMAP"},
        {GARAGETYPE_CAREER_SAFEHOUSE, "CAREER_CARSELECTENVMAP"},
        {GARAGETYPE_CUSTOMIZATION_SHOP, "CSHOP_CARSELECTENVMAP"},
        {GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM, "CSHOP_CARSELECTENVMAP"},
        {GARAGETYPE_CAR_LOT, "CARLOT_CARSELECTENVMAP"},
        {GARAGETYPE_NONE, "_CARSELECTENVMAP"},
    };
    for (const Case &c : cases)
    {
        char name[64];
        unsigned int hash = eGetFEEnvMapTextureName(c.type, name);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(hash, bStringHash(c.name));
    }
}

TEST(FEEnvMapTexture, RemovingLeavesNoTexture)
{
    FEManager *manager = FEManager::Get();
    manager->mGarageType = GARAGETYPE_CAR_LOT;
    manager->mPreviousGarageType = GARAGETYPE_MAIN_FE;
    eInitFEEnvMapPlat();
    eRemoveFEEnvMapPlat();
    EXPECT_EQ(pTextureInfoCarSelectEnvMap, nullptr);
    // FEManager::Get returns a shared manager, so both types go back to none for later tests.
    manager->mGarageType = manager->mPreviousGarageType = GARAGETYPE_NONE;
}

// The konstant colour written before each sky layer, from the layer's modulation.
TEST(SkyKonstants, PlayerLayersAreFullRangeButOvercastAndOtherViewsHalf)
{
    SkyLayerModifier saved[SKY_NUM_LAYERS][4];
    std::memcpy(saved, skylayer, sizeof(saved));
    // The same value under any cloud cover.
    auto set = [](SKY_LAYER layer, std::initializer_list<float> values) {
        int k = 0;
        for (float v : values)
            skylayer[layer][k++] = {v, v};
    };
    set(SKY_LAYER_BLUE, {0.5f, 0.25f, 1.0f, 1.0f});
    set(SKY_LAYER_CLOUDS, {0.5f, 0.25f, 1.0f, 1.0f});
    set(SKY_LAYER_OVERCAST, {1.0f, 0.5f, 0.999f, 1.0f});
    set(SKY_LAYER_LOWREZ, {1.0f, 0.5f, 0.25f, 0.5f});
    const GXColor savedSky = KColorSky;

    // The overcast layer is drawn last on the player views: 64 and 127, truncated.
    eRenderSky(eGetView(EVIEW_PLAYER1));
    // The overcast red of 1.0 becomes 64 and its blue of 0.999 becomes 63.9, cut to 63. These
    // values differ from those of the blue and cloud layers, so a wrong last layer would show.
    EXPECT_EQ(KColorSky.r, 64);
    EXPECT_EQ(KColorSky.g, 32);
    EXPECT_EQ(KColorSky.b, 63);
    EXPECT_EQ(KColorSky.a, 127);

    eRenderSky(eGetView(EVIEW_PLAYER1_RVM));
    // These follow the low-resolution layer's values: 0.25 x 127 = 31.75 is cut to 31, while alpha
    // uses twice the range, 0.5 x 255 = 127.5 giving 127.
    EXPECT_EQ(KColorSky.r, 127);
    EXPECT_EQ(KColorSky.g, 63);
    EXPECT_EQ(KColorSky.b, 31);
    EXPECT_EQ(KColorSky.a, 127);

    // A marker colour that no layer above produces, so an unchanged red shows that nothing was
    // written.
    KColorSky = GXColor{1, 2, 3, 4};
    eRenderSky(eGetView(EVIEW_PLAYER2_SPECULAR));
    EXPECT_EQ(KColorSky.r, 1) << "the specular views stuff their dome without a sky colour";

    KColorSky = savedSky;
    std::memcpy(skylayer, saved, sizeof(saved));
}

TEST(RainInSplitScreen, OffInTheSplitModesUnlessEnabled)
{
    const int savedMode = CurrentViewMode;
    struct Case
    {
        int mode, enabled;
        bool disabled;
    };
    // Rain is off just when a two-player mode meets a zero switch; the last row shows that the
    // switch does no harm in single view.
    const Case cases[] = {{EVIEWMODE_ONE, 0, false}, {EVIEWMODE_ONE_RVM, 0, false}, {EVIEWMODE_TWOH, 0, true},
                          {EVIEWMODE_TWOV, 0, true}, {EVIEWMODE_TWOH, 1, false},    {EVIEWMODE_ONE, 1, false}};
    for (const Case &c : cases)
    {
        CurrentViewMode = c.mode;
        EnableRainIn2P = c.enabled;
        EXPECT_EQ(IsRainDisabled(), c.disabled) << c.mode << " " << c.enabled;
    }
    EnableRainIn2P = 0;
    CurrentViewMode = savedMode;
}

TEST(ParticleStats, StoredInTheirOrder)
{
    const ParticleSystemStats saved = g_ParticleStats;
    // Eight different values, so that two swapped arguments or fields would be noticed.
    SetParticleSystemStats(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(g_ParticleStats.NumParticles, 1);
    EXPECT_EQ(g_ParticleStats.MaxNumParticles, 2);
    EXPECT_EQ(g_ParticleStats.NumActiveParticleTextures, 3);
    EXPECT_EQ(g_ParticleStats.MaxNumParticleTextures, 4);
    EXPECT_EQ(g_ParticleStats.NumEmitters, 5);
    EXPECT_EQ(g_ParticleStats.MaxNumEmitters, 6);
    EXPECT_EQ(g_ParticleStats.NumEmitterGroups, 7);
    EXPECT_EQ(g_ParticleStats.MaxNumEmitterGroups, 8);
    g_ParticleStats = saved;
}
} // namespace
