// Spark effects: requests and their limit, bursts from "fuelcell_emitter" collections (whole and
// fractional counts, disabled groups), ageing, and the quads every player view draws.
#include "render/spark_effects.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "render/emitter_system.h"
#include "render/eview.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using testsupport::AttribValue;

UMath::Vector4 V4(float x, float y, float z, float w)
{
    // The components go through in order, so the first three are position, velocity or colour
    // parts as the field needs and w is passed on as given.
    return UMath::Vector4{x, y, z, w};
}

// Builds the whole attribute pack in memory: first the schema, then one database with the
// collections filled in, then the packed bytes that the fixture hands to its loader. A collection
// has to use fields its class declares here, so a new emitter setting needs a schema entry as well
// as a value.
std::vector<uint8_t> SparkVault()
{
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    schema.Type("UMath::Vector4", 16);
    schema.Class("fuelcell_effect").Array("NGEmitter", "Attrib::RefSpec");
    // Emitter fields sit at fixed byte offsets. The six vectors take 16 bytes each and end at 96,
    // the reference runs from 96 to 108, and the floats follow every 4 bytes. The last one ends at
    // 144, inside a layout of 148. Moving a field means moving the ones behind it too.
    schema.Class("fuelcell_emitter")
        .Laid("VolumeCenter", "UMath::Vector4", 0)
        .Laid("VolumeExtent", "UMath::Vector4", 16)
        .Laid("VelocityStart", "UMath::Vector4", 32)
        .Laid("VelocityInherit", "UMath::Vector4", 48)
        .Laid("VelocityDelta", "UMath::Vector4", 64)
        .Laid("Colour1", "UMath::Vector4", 80)
        .Laid("emitteruv", "Attrib::RefSpec", 96)
        .Laid("Life", "float", 108)
        .Laid("LifeVariance", "float", 112)
        .Laid("NumParticles", "float", 116)
        .Laid("NumParticlesVariance", "float", 120)
        .Laid("GravityStart", "float", 124)
        .Laid("GravityDelta", "float", 128)
        .Laid("HeightStart", "float", 132)
        .Laid("LengthStart", "float", 136)
        .Laid("LengthDelta", "float", 140)
        .LayoutSize(148);
    schema.Class("emitteruv").Field("StartU", "float").Field("StartV", "float");
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("fuelcell_effect").ExportClass("fuelcell_emitter").ExportClass("emitteruv");
    // StartU is left unset, so the 127 that a test later finds in uv[0] can be traced to this
    // value: 0.5 of 255 is 127.5, cut to 127.
    db.Collection("emitteruv", "contrail").Set("StartV", 0.5f);
    // Emitters made here differ in their count alone. The variances and the gravity fields are not
    // set, which keeps the expected numbers free of random spread.
    auto burst = [&](const char *name, float count)
    {
        db.Collection("fuelcell_emitter", name)
            .Set("VelocityStart", AttribValue::Of(V4(0.0f, 0.0f, 10.0f, 0.0f)))
            .Set("Colour1", AttribValue::Of(V4(1.0f, 0.5f, 0.0f, 1.0f)))
            .Set("emitteruv", AttribValue::Ref("emitteruv", "contrail"))
            .Set("Life", 1.0f)
            .Set("NumParticles", count)
            .Set("HeightStart", 64.0f)
            .Set("LengthStart", 204.8f);
    };
    burst("four", 4.0f);
    burst("fraction", 2.5f);
    // Each effect lists a single emitter of its own name, so the sparks of one request equal that
    // emitter's count.
    db.Collection("fuelcell_effect", "four").SetArray("NGEmitter", {AttribValue::Ref("fuelcell_emitter", "four")});
    db.Collection("fuelcell_effect", "fraction")
        .SetArray("NGEmitter", {AttribValue::Ref("fuelcell_emitter", "fraction")});
    return testsupport::BuildVaultPack(schema, {db});
}

class SparkEffects : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        mVault = std::make_unique<testsupport::PackLoader>(SparkVault());
        ASSERT_NE(mVault->Load("db"), nullptr);
        bIdentity(&mWorld);
        // A different number on each axis makes a swapped component show. The height of 3 comes
        // back in the expected positions below.
        mWorld.v3 = bVector4(1.0f, 2.0f, 3.0f, 1.0f);
    }
    // The effect queue, particle list, sprite buffer and group map are global and outlive the
    // fixture, so they are emptied by hand.
    void TearDown() override
    {
        ClearSparkEmitters();
        gParticleList.mNumParticles = 0;
        NGSpriteManager.Clear();
        // A fixed seed makes the random sequence of the next test independent of how many numbers
        // this one drew.
        randomSeed = 0xDEADBEEF;
        for (auto &e : gEmitterSystem.mEmitterGroupMap)
            delete e.second;
        // The map holds plain pointers. The groups were deleted just above, and clearing the map
        // keeps the freed addresses from being found again.
        gEmitterSystem.mEmitterGroupMap.clear();
        // The vault is released last, after the requests that were made from its collections have
        // been cleared.
        mVault.reset();
    }
    const Attrib::Collection *Effect(const char *name)
    {
        return Attrib::FindCollection(Attrib::StringToKey("fuelcell_effect"), Attrib::StringToKey(name));
    }
    // Queues one effect at mWorld with no inherited velocity. Nothing is spawned until
    // UpdateSparkEmitters runs, which lets a test change the group in between.
    void Request(const char *name, EmitterGroup *group = nullptr)
    {
        bVector3 still(0.0f, 0.0f, 0.0f);
        AddSparkEffect(group, Effect(name), &mWorld, &still);
    }

    std::unique_ptr<testsupport::PackLoader> mVault;
    bMatrix4 mWorld;
};

TEST_F(SparkEffects, BurstsSpawnTheWholePartOfTheirCount)
{
    struct Case
    {
        const char *effect;
        uint32_t sparks;
    };
    for (Case c : {Case{"four", 4}, Case{"fraction", 2}})
    {
        SCOPED_TRACE(c.effect);
        // Sparks of the first case would still be alive, so the list is emptied to let the second
        // count stand alone.
        gParticleList.mNumParticles = 0;
        Request(c.effect);
        // A step of zero spawns the burst without ageing it any further.
        UpdateSparkEmitters(0.0f);
        EXPECT_EQ(gParticleList.mNumParticles, c.sparks);
        EXPECT_EQ(NGSpriteManager.position, c.sparks);
    }
    // The list now holds the "fraction" burst, the last case, and index 1 is the second of its two
    // sparks.
    const NGParticle &p = gParticleList.mParticles[1];
    EXPECT_EQ(p.uv[0], 127); // the contrail
    // Colour (1, 0.5, 0, 1) is packed with alpha in the top byte and red in the lowest: FF, 00,
    // 7F, FF, where 0.5 * 255 is cut to 7F.
    EXPECT_EQ(p.color, 0xFF007FFFu);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.length, 204);
    EXPECT_EQ(p.life, 8191);
    // Sparks are spread over a thirtieth of a second, divided by the unrounded count. With 2.5 the
    // gap is about 0.0133 s, and spark 1 is one gap old. It has already risen 10 * 0.0133 from
    // height 3.
    EXPECT_FLOAT_EQ(p.age, 0.033333335f / 2.5f);
    EXPECT_FLOAT_EQ(p.initialPos.z, 3.0f + 10.0f * p.age);
}

TEST_F(SparkEffects, RequestsBeyondTwentyAndThoseOfDisabledGroupsMakeNone)
{
    for (int i = 0; i < 25; ++i)
        Request("four");
    EXPECT_EQ(gNGEffectList[0].mEffects.size(), 20u);
    EXPECT_GE(gNGEffectList[1].mEffects.capacity(), 20u);
    EXPECT_EQ(gNGEffectList[0].mEffects[0].mat.v3.z, 3.0f);
    // Without this the 20 queued requests would add 80 sparks to the counts below.
    ClearSparkEmitters();

    EmitterGroup group(nullptr, 0);
    Request("four", &group);
    // The group is disabled after its request was accepted, so the zero below shows that the
    // update looks at the group's state.
    group.Disable();
    UpdateSparkEmitters(0.0f);
    EXPECT_EQ(gParticleList.mNumParticles, 0u);
    // Enabling does not bring the skipped request back: the result is 4 sparks, not 8.
    group.Enable();
    Request("four", &group);
    UpdateSparkEmitters(0.0f);
    EXPECT_EQ(gParticleList.mNumParticles, 4u);
}

TEST_F(SparkEffects, SparksAgeOutInOrderAndTheListStopsAtItsSize)
{
    for (int i = 0; i < 20; ++i)
        Request("four");
    UpdateSparkEmitters(0.0f);
    EXPECT_EQ(gParticleList.mNumParticles, 80u);
    // A full second of life is 8191, so 100 is about 0.012 s, far less than the next step of 0.5
    // s. Sparks 0 and 2 therefore go, while spark 1 between them stays.
    gParticleList.mParticles[0].life = 100;
    gParticleList.mParticles[2].life = 100;
    UpdateSparkEmitters(0.5f);
    EXPECT_EQ(gParticleList.mNumParticles, 78u);
    // Slot 0 now holds the former spark 1, as survivors move down in order. Half a second takes
    // half of 8191, leaving 4095. Its age had started at one gap of a thirtieth over 4.
    EXPECT_EQ(gParticleList.mParticles[0].life, 4095);
    EXPECT_FLOAT_EQ(gParticleList.mParticles[0].age, 0.5f + 0.033333335f / 4.0f);
    // Five more bursts of 80 would bring the 78 survivors to 478, well past the 300 slots.
    for (int frame = 0; frame < 5; ++frame)
    {
        for (int i = 0; i < 20; ++i)
            Request("four");
        UpdateSparkEmitters(0.0f);
    }
    EXPECT_EQ(gParticleList.mNumParticles, 300u);
    EXPECT_EQ(gParticleList.GetNextParticle(), nullptr);
    // A spark stays while its life covers the frame: full life lasts exactly one second.
    UpdateSparkEmitters(1.0f);
    // Survivors of the first burst had about half a second left and are gone; those at full life
    // reach zero and still count.
    EXPECT_GT(gParticleList.mNumParticles, 0u);
    UpdateSparkEmitters(1.0f);
    EXPECT_EQ(gParticleList.mNumParticles, 0u);
    EXPECT_EQ(NGSpriteManager.position, 0u);
}

TEST_F(SparkEffects, QuadRunsFromHeadToTailAndLengthZeroMeetsItself)
{
    NGParticle p{};
    p.initialPos = bVector3(1.0f, 2.0f, 3.0f);
    p.vel = bVector3(10.0f, 0.0f, 0.0f);
    p.gravity = -5.0f;
    p.age = 1.0f;
    p.length = 0;
    p.width = 128;
    p.color = 0x11223344u;
    // At age 1 the head is at x = 1 + 10 * 1 = 11 and z = 3 - 5 * 1 = -2; the gravity term has no
    // factor of one half. With length 0 the tail uses the same time, so both ends match exactly.
    NGSpriteManager.AddSpark(p, nullptr);
    p.length = 204; // 0.1 s of travel
    NGSpriteManager.AddSpark(p, nullptr);
    ASSERT_EQ(NGSpriteManager.position, 2u);
    const SparkSprite &still = NGSpriteManager.mBuffer[0];
    EXPECT_EQ(still.head.x, still.tail.x);
    EXPECT_EQ(still.head.z, still.tail.z);
    EXPECT_FLOAT_EQ(still.head.x, 11.0f);
    EXPECT_FLOAT_EQ(still.head.z, -2.0f);
    // The sprite stores the colour with its four bytes in reverse order. Width is in units of
    // 1/2048, so 128 becomes 0.0625.
    EXPECT_EQ(still.colour, 0x44332211u);
    EXPECT_FLOAT_EQ(still.width, 0.0625f);
    const SparkSprite &streak = NGSpriteManager.mBuffer[1];
    // Length is a time in units of 1/2048 s added to the age, so the tail is where the spark will
    // be about 0.0996 s later.
    float t = 1.0f + 204.0f / 2048.0f;
    EXPECT_FLOAT_EQ(streak.tail.x, 1.0f + 10.0f * t);
    EXPECT_FLOAT_EQ(streak.tail.z, 3.0f - 5.0f * t * t);
}

TEST_F(SparkEffects, EveryPlayerViewOfAFrameDrawsTheSameQuads)
{
    Request("four");
    UpdateSparkEmitters(0.0f);
    ASSERT_EQ(NGSpriteManager.position, 4u);
    // Rendering must leave the quad count alone. If the first view emptied the buffer, the second
    // would have nothing to draw.
    NGSpriteManager.RenderAll(eGetView(EVIEW_PLAYER1));
    EXPECT_EQ(NGSpriteManager.position, 4u);
    NGSpriteManager.RenderAll(eGetView(EVIEW_PLAYER2));
    EXPECT_EQ(NGSpriteManager.position, 4u);
    // The next frame's quads replace them, once.
    UpdateSparkEmitters(0.0f);
    EXPECT_EQ(NGSpriteManager.position, 4u);
}
} // namespace
