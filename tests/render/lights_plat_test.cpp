// Platform lighting: light ids and colours, the platform records of light materials with their
// per-material tweaks, and the lighting of car strips into the two colour tables.
#include "render/lights_plat.h"

#include "base/string_hash.h"
#include "main/game_flow.h"
#include "render/lights.h"
#include "render/local_lighting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
TEST(PlatformLights, LightIdsAndColours)
{
    // The id is a single bit, 1 shifted left by the index: 3 gives 8 and 7 gives 128. Indices
    // outside 0 to 7 give 0, which selects no light.
    EXPECT_EQ(GetLightID(0), GX_LIGHT0);
    EXPECT_EQ(static_cast<int>(GetLightID(3)), 8);
    EXPECT_EQ(static_cast<int>(GetLightID(7)), 128);
    EXPECT_EQ(static_cast<int>(GetLightID(8)), 0);
    EXPECT_EQ(static_cast<int>(GetLightID(-1)), 0);
    // Each colour channel is limited to 0 to 255 and cut to a whole number. The alpha passed in is
    // ignored: it is 0 here and comes out as 255.
    const GXColor c = gx_LightColour(bVector4(300.0f, -5.0f, 127.9f, 0.0f));
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 127);
    EXPECT_EQ(c.a, 255);
    // Bytes are copied in and out of the word so that the expected reversal is stated in memory
    // order, whatever the byte order of the machine.
    const unsigned char in[4] = {1, 2, 3, 4};
    unsigned int word;
    std::memcpy(&word, in, 4);
    const unsigned int converted = PlatConvertColor(word);
    unsigned char out[4];
    std::memcpy(out, &converted, 4);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{4, 3, 2, 1}));
}

// A material with every scale 1, diffuse min (0.2, 0.3, 0.4) and max (0.6, 0.7, 0.8), alpha 0.4 to
// 0.8, environment min (0.5, 0.5, 0.5) and max (1, 1, 1), powers 4 and 3.
class PlatInfoRecords : public testing::Test
{
  protected:
    void SetUp() override { elInitPlat(); }
    void TearDown() override { material.DestroyPlatInfo(); }
    const eLightMaterialPlatInfo &Update(unsigned int hash)
    {
        // This must come before the memset, which would wipe the pointer to the old record and
        // leave it unreleased. On the first call the material is all zero and has no record yet.
        material.DestroyPlatInfo();
        std::memset(static_cast<void *>(&material), 0, sizeof(material));
        material.NameHash = hash;
        eLightMaterialData &d = material.feData;
        d.DiffuseMinScale = d.DiffuseMaxScale = d.SpecularMinScale = d.SpecularMaxScale = 1.0f;
        d.EnvmapMinScale = d.EnvmapMaxScale = 1.0f;
        d.DiffuseMinR = 0.2f, d.DiffuseMinG = 0.3f, d.DiffuseMinB = 0.4f;
        d.DiffuseMaxR = 0.6f, d.DiffuseMaxG = 0.7f, d.DiffuseMaxB = 0.8f;
        d.DiffuseMinA = 0.4f, d.DiffuseMaxA = 0.8f;
        d.EnvmapMinR = d.EnvmapMinG = d.EnvmapMinB = 0.5f;
        d.EnvmapMaxR = d.EnvmapMaxG = d.EnvmapMaxB = 1.0f;
        d.SpecularPower = 4.0f;
        d.EnvmapPower = 3.0f;
        // The record must exist before BuildData fills it from the data set above.
        EXPECT_EQ(material.CreatePlatInfo(), 1);
        material.BuildData();
        // The reference holds until the next Update or TearDown, either of which destroys the
        // record.
        return *material.PlatInfo;
    }
    eLightMaterial material{};
};

TEST_F(PlatInfoRecords, OtherMaterialsTakeATenthOfTheirEnvironmentColours)
{
    const eLightMaterialPlatInfo &p = Update(bStringHash("CHROME"));
    // Colours are packed at 128 for 1.0, with the low byte left 0. A tenth of the maximum is 12.8,
    // cut to 0x0C, and a tenth of the minimum is 6.4, cut to 0x06.
    EXPECT_EQ(p.EnvmapMaxRGB, 0x0C0C0C00u);
    EXPECT_EQ(p.EnvmapMinRGB, 0x06060600u);
    EXPECT_FLOAT_EQ(p.DiffuseMinG, 0.3f);
    // The record stores the range, maximum less minimum, instead of the maximum: 0.8 - 0.4 for
    // blue.
    EXPECT_FLOAT_EQ(p.DiffuseRngB, 0.4f);
    EXPECT_FLOAT_EQ(p.DiffuseRngA, 0.4f);
    // The bias is (1 - power) times the constant, so a specular power of 4 gives the factor -3.
    EXPECT_EQ(p.SpecularPowerBias, -3.0f * 1065353216.0f);
    EXPECT_EQ(p.EnvmapPower, 3.0f);
    EXPECT_EQ(p.pLightMaterialScaleTextureInfo, nullptr);
}

TEST_F(PlatInfoRecords, GlassTintsAndPaintsGetTheirTweaks)
{
    // To read the rows, compare them with the untweaked values: alpha 0.4 with range 0.4, power 3,
    // red 0.2 with range 0.4, environment 0x40 to 0x80. The window mask's 0x33 is 0.4 x 128 = 51.2
    // cut to 51, and the custom paint has its diffuse ends exchanged, hence a start of 0.6 and a
    // negative range.
    struct Case
    {
        const char *name;
        float alphaMin, alphaRng, envmapPower, diffuseMinR, diffuseRngR;
        uint32_t envMin, envMax;
    } cases[] = {
        {"CLEARPLASTIC", 0.1f, 0.4f, 3.0f, 0.2f, 0.4f, 0x40404000u, 0x80808000u},
        {"HEADLIGHTGLASS", 0.2f, 0.4f, 3.0f, 0.2f, 0.4f, 0x40404000u, 0x40404000u},
        {"WINDOWMASK", 0.1f, 0.4f, 3.0f, 0.2f, 0.4f, 0x33333300u, 0x80808000u},
        {"WINDSHIELD", 0.1f, 0.844f, 2.0f, 0.2f, 0.4f, 0x40404000u, 0x80808000u},
        {"WINDSHIELD_TINT_L1_MRED", 0.1f, 0.844f, 8.0f, 0.2f, 0.4f, 0x40404000u, 0x80808000u},
        {"WINDSHIELD_TINT_L2_LIME", 0.22f, 0.86f, 6.0f, 0.2f, 0.4f, 0x40404000u, 0x80808000u},
        {"WINDSHIELD_TINT_L3_BLACK", 0.22f, 0.86f, 6.0f, 0.0f, 0.2f, 0x40404000u, 0x80808000u},
        {"WINDSHIELD_TINT_L3_PINK", 0.22f, 0.86f, 6.0f, 0.18f, 0.02f, 0x40404000u, 0x80808000u},
        {"CUSTOMPAINT_11", 0.4f, 0.4f, 3.0f, 0.6f, -0.4f, 0x40404000u, 0x80808000u},
    };
    for (const Case &c : cases)
    {
        const eLightMaterialPlatInfo &p = Update(bStringHash(c.name));
        EXPECT_NEAR(p.DiffuseMinA, c.alphaMin, 1e-6f) << c.name;
        EXPECT_NEAR(p.DiffuseRngA, c.alphaRng, 1e-6f) << c.name;
        EXPECT_EQ(p.EnvmapPower, c.envmapPower) << c.name;
        EXPECT_NEAR(p.DiffuseMinR, c.diffuseMinR, 1e-6f) << c.name;
        EXPECT_NEAR(p.DiffuseRngR, c.diffuseRngR, 1e-6f) << c.name;
        EXPECT_EQ(p.EnvmapMinRGB, c.envMin) << c.name;
        EXPECT_EQ(p.EnvmapMaxRGB, c.envMax) << c.name;
        // The tweaked power does not reach the bias: a level 1 tint has power 8, yet its bias
        // still comes from the 3 in the data.
        EXPECT_EQ(p.EnvmapPowerBias, -2.0f * 1065353216.0f) << c.name << ": from the data's power";
    }
    // The L3 black tint keeps no diffuse at all.
    const eLightMaterialPlatInfo &black = Update(bStringHash("WINDSHIELD_TINT_L3_BLACK"));
    EXPECT_EQ(black.DiffuseMinR, 0.0f);
    EXPECT_EQ(black.DiffuseMinG, 0.0f);
    EXPECT_EQ(black.DiffuseMinB, 0.0f);
}

// --- Strips

// One light along +x, white, and the eye 10 units up +z; the material's platform record is set by
// each test. Vertices sit at the origin unless a test moves them.
class StripLighting : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The game state is global, so it is remembered here and put back in TearDown.
        savedState = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_IN_FRONTEND);
        elResetLightContext(&context);
        // Row 0 of both matrices describes the one light: its direction here and its colour on the
        // next line.
        context.LocalDirectionMatrix[0][0] = 1.0f;
        context.LocalColourMatrix[0] = bVector4(1.0f, 1.0f, 1.0f, 0.0f);
        context.LocalEyePosition = bVector4(0.0f, 0.0f, 10.0f, 1.0f);
        // Zeroing first leaves the fields not set below, such as the specular range, at 0.
        std::memset(static_cast<void *>(&plat), 0, sizeof(plat));
        // The diffuse factor thus runs from 0.5 for a normal across the eye to 1.0 for one facing
        // it, and alpha from 0.25 to 0.75.
        plat.DiffuseMinR = plat.DiffuseMinG = plat.DiffuseMinB = 0.5f;
        plat.DiffuseRngR = plat.DiffuseRngG = plat.DiffuseRngB = 0.5f;
        plat.DiffuseMinA = 0.25f;
        plat.DiffuseRngA = 0.5f;
        plat.SpecularMinR = plat.SpecularMinG = plat.SpecularMinB = 1.0f;
        plat.SpecularPower = 4.0f;
        plat.SpecularPowerBias = -3.0f * 1065353216.0f;
        plat.EnvmapPower = 8.0f;
        material = eLightMaterial{};
        material.PlatInfo = &plat;
        colours0.assign(4, 0);
        colours1.assign(4, 0);
    }
    void TearDown() override
    {
        // The record is a member of this fixture and was not made by CreatePlatInfo, so the
        // material lets go of it.
        material.PlatInfo = nullptr;
        TheGameFlowManager.SetState(savedState);
    }
    // Vertex normals as s8 with 6 fraction bits; positions big-endian s16 with 11.
    void AddNormal(signed char x, signed char y, signed char z)
    {
        // With 6 fraction bits 64 stands for 1.0. The bytes are laid out in x, y, z order and
        // copied as they are, which keeps that order on any machine.
        unsigned char bytes[4] = {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                  static_cast<unsigned char>(z), 0};
        int word;
        std::memcpy(&word, bytes, 4);
        normals.push_back(word);
    }
    void AddPosition(int16_t x, int16_t y, int16_t z)
    {
        for (int16_t v : {x, y, z})
        {
            // High byte first: 2048, which is 1.0 with 11 fraction bits, is stored as 0x08, 0x00.
            const unsigned char be[2] = {static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8),
                                         static_cast<unsigned char>(v)};
            unsigned short s;
            std::memcpy(&s, be, 2);
            positions.push_back(s);
        }
    }
    void Light(const std::vector<unsigned char> &stream, int description, int vertices)
    {
        // The call takes a pointer to writable data, so it gets a copy of the constant stream.
        std::vector<unsigned char> data = stream;
        // The size passed is the number of colour entries; it is the limit against which colour
        // indices are checked.
        epCalculateLocalDirectionalPOS16(colours0.data(), colours1.data(), static_cast<int>(colours0.size()),
                                         positions.data(), normals.data(), data.data(), description, vertices,
                                         &material, &context);
    }
    std::vector<unsigned char> Entry0(int i) const
    {
        // The entry is read byte by byte in memory order: red, green, blue, alpha.
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&colours0[i]);
        return std::vector<unsigned char>(b, b + 4);
    }
    std::vector<unsigned char> Entry1(int i) const
    {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&colours1[i]);
        return std::vector<unsigned char>(b, b + 4);
    }

    GameFlowState savedState = GAMEFLOW_STATE_NONE;
    eDynamicLightContext context;
    eLightMaterialPlatInfo plat;
    eLightMaterial material{};
    std::vector<unsigned int> colours0, colours1;
    std::vector<unsigned short> positions;
    std::vector<int> normals;
};

// The normal is at right angles to the eye, so N.V is 0 and the diffuse colour and alpha stay at
// their minimum, alpha being 0.25 x 128 = 32. The environment weight is greatest at such an edge.
TEST_F(StripLighting, AnEdgeOnVertexGetsTheDiffuseMinimumAndBothWeightsOne)
{
    AddPosition(0, 0, 0);
    AddNormal(64, 0, 0); // along the light, across the eye
    Light({0, 0, 0}, 32, 1);
    // 0.8 light scale x 0.5 minimum x 128 = 51, the mark bit set on red.
    EXPECT_EQ(Entry0(0), (std::vector<unsigned char>{51, 51, 51, 32}));
    EXPECT_EQ(Entry1(0), (std::vector<unsigned char>{0, 0, 0, 255})) << "no highlight; alpha 2 x 1 saturates";
}

TEST_F(StripLighting, AFacedVertexTakesTheFullDiffuseAndTheEnvironmentWeightFalls)
{
    AddPosition(0, 0, 0);
    AddNormal(45, 0, 45); // halfway between the light and the eye
    Light({0, 0, 0}, 32, 1);
    const std::vector<unsigned char> e0 = Entry0(0);
    const float f = 45.0f / 64.0f;        // N.V
    const float light = 0.8f * 45.0f / 64.0f; // N.L x scale
    // In numbers: f is 0.703 and light 0.5625, so green is 0.5625 x 0.852 x 128, about 61, and
    // alpha is 0.602 x 128 = 77. The tolerance of 1 allows for the cut to whole bytes.
    EXPECT_NEAR(e0[1], light * (0.5f + 0.5f * f) * 128.0f, 1.0f);
    EXPECT_NEAR(e0[3], (0.25f + 0.5f * f) * 128.0f, 1.0f);
    EXPECT_LT(Entry1(0)[3], 64) << "power 8 turns the environment away when faced";
    // Reflecting the eye direction about this normal gives 2 x 0.703 x (0.703, 0, 0.703) - (0, 0,
    // 1), almost exactly +x, where the light is.
    EXPECT_GT(Entry1(0)[0], 0) << "the reflection meets the light";

    plat.EnvmapPower = 0.0f;
    // Clearing the first table also clears the mark bit in red; otherwise entry 0 would count as
    // already lit and the new power would have no effect.
    colours0.assign(4, 0);
    Light({0, 0, 0}, 32, 1);
    EXPECT_EQ(Entry1(0)[3], 255) << "power 0: weight 1, alpha saturates";
}

TEST_F(StripLighting, ASharedColourIndexIsLitOnceAndIndicesPastTheTablesAreSkipped)
{
    AddPosition(0, 0, 0);
    AddNormal(64, 0, 0);
    // This second normal is at right angles to the light, so lighting it would darken entry 0 and
    // the comparison below would fail.
    AddNormal(0, 0, 64);
    Light({0, 0, 0}, 32, 1);
    const std::vector<unsigned char> first = Entry0(0);
    colours0.assign(4, 0);
    // Vertex 0 and 1 share colour 0; vertex 2 names colour 9 of four.
    Light({0, 0, 0, 0, 1, 0, 0, 0, 9}, 32, 3);
    EXPECT_EQ(Entry0(0), first) << "the second vertex finds the mark";
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(colours0[i], 0u) << i;
}

// The description decides how many indices a vertex has and how wide they are. With 32 a vertex is
// three single bytes for position, normal and colour; the two values here widen the indices or add
// more of them. The mark in an entry's red shows which colour index was taken.
TEST_F(StripLighting, IndexRecordsFollowTheDescription)
{
    AddPosition(0, 0, 0);
    AddNormal(64, 0, 0);
    // Two-byte big-endian indices: colour 0x0002.
    Light({0, 0, 0, 0, 0, 2}, 60, 1);
    EXPECT_NE(Entry0(2)[0] & 1, 0);
    // Five one-byte indices behind a display list's three header bytes: colour 0 index is 3.
    Light({0x98, 0, 1, 0, 0, 3, 1, 0}, 0x80, 1);
    EXPECT_NE(Entry0(3)[0] & 1, 0);
    EXPECT_EQ(colours0[1], 0u) << "the colour-1 index selects nothing";
}

TEST_F(StripLighting, OnlyADynamicContextLightsAndTheEnablesClearTheirBytes)
{
    AddPosition(0, 0, 0);
    AddNormal(64, 0, 0);
    // Type 0 is the one that lights. With another type, or with no context at all, the table stays
    // entirely zero, without even a mark, so the later call with type 0 can reuse entry 0
    // uncleared.
    context.Type = 1;
    Light({0, 0, 0}, 32, 1);
    EXPECT_EQ(colours0[0], 0u);
    std::vector<unsigned char> stream = {0, 0, 0};
    epCalculateLocalDirectionalPOS16(colours0.data(), colours1.data(), 4, positions.data(), normals.data(),
                                     stream.data(), 32, 1, &material, nullptr);
    EXPECT_EQ(colours0[0], 0u);
    context.Type = 0;
    arn_EnableDiffuse = 0;
    arn_EnableEnv = 0;
    Light({0, 0, 0}, 32, 1);
    // Both switches are global and are turned on again at once for the tests that follow.
    arn_EnableDiffuse = 1;
    arn_EnableEnv = 1;
    // Switching diffuse off clears the colour but not the alpha of 32, and the mark bit alone
    // makes red 1.
    EXPECT_EQ(Entry0(0), (std::vector<unsigned char>{1, 0, 0, 32})) << "only the mark stays";
    EXPECT_EQ(Entry1(0)[3], 0);
}
} // namespace
