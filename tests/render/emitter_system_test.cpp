#include "render/emitter_system.h"

#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "base/bmath.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "host/gx_backend.h"
#include "render/ematrix.h"
#include "render/engine_plat.h"
#include "render/texture.h"
#include "support/emitter_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "support/vault_writer.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using testsupport::AttribValue;
using testsupport::Vec4;

constexpr float kFrame = 0.5f; // seconds: a rate of 1 per second gives exactly 0.5 a frame

AttribValue Ref(const char *name)
{
    return AttribValue::Ref("emitterdata", name);
}

// A steady emitter: rate particles a second, white, full width 2 at every key.
testsupport::CollectionDesc &Steady(testsupport::VaultDesc &db, const char *name, float rate, float life)
{
    return db.Collection("emitterdata", name)
        .Set("NumParticles", rate)
        .Set("Life", life)
        .Set("Color1", 0xFFFFFFFFu)
        .Set("Color2", 0xFFFFFFFFu)
        .Set("Color3", 0xFFFFFFFFu)
        .Set("Color4", 0xFFFFFFFFu)
        .Set("Size", Vec4(2, 2, 2, 2))
        .Set("KeyPositions", Vec4(0, 1, 2, 3))
        .Set("Texture", testsupport::ParticleTexture(bStringHash("FX_SMK01_BLEND"), 11));
}

void Group(testsupport::VaultDesc &db, const char *name, const std::vector<AttribValue> &emitters)
{
    db.Collection("emittergroup", name).SetArray("Emitters", emitters).Set("FarClip", 1000.0f);
}

std::vector<uint8_t> BuildPack()
{
    testsupport::VaultSchema schema;
    testsupport::AddEmitterClasses(schema);
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("emittergroup").ExportClass("emitterdata");
    Steady(db, "half", 1.0f, 60.0f);
    Steady(db, "one_half", 3.0f, 60.0f);
    Steady(db, "long", 2.0f, 100.0f);
    Steady(db, "oneshot", 2.0f, 1.0f).Set("IsOneShot", 1).Set("OnCycle", 1.0f);
    Steady(db, "continuous", 2.0f, 0.75f).Set("OnCycle", 1.0f);
    Steady(db, "delayed", 4.0f, 60.0f)
        .Set("StartDelay", 1.0f)
        .Set("StartDelayRandomVariance", 1)
        .Set("TextureAnimation", AttribValue::Of(ParticleAnimationInfo{4, 10, 1, 0}));
    db.Collection("emitterdata", "curves")
        .Set("Life", 1.0f)
        .Set("Color1", 0x00000000u)
        .Set("Color2", 0x330066FFu)
        .Set("Color3", 0x99CC0033u)
        .Set("Color4", 0xFF00FF00u)
        .Set("Size", Vec4(2, 4, 6, 8))
        .Set("RelativeAngle", Vec4(0, 90, 180, 360))
        .Set("KeyPositions", Vec4(0, 0.5f, 2, 3));
    db.Collection("emitterdata", "flat_keys").Set("Size", Vec4(2, 4, 6, 8)).Set("KeyPositions", Vec4(0, 0, 2, 3));
    Steady(db, "cone", 3.0f, 60.0f).Set("Speed", 5.0f);
    Steady(db, "disc", 3.0f, 60.0f).Set("Speed", 5.0f).Set("SpreadAsDisc", 1).Set("SpreadAngle", 0.0f);
    Steady(db, "falling", 3.0f, 60.0f).Set("Gravity", 10.0f).Set("AccelStart", Vec4(0, 0, 50, 0));
    db.Collection("emitterdata", "faded")
        .Set("NumParticles", 3.0f)
        .Set("Life", 60.0f)
        .Set("AlphaToKillAt", AttribValue::Of<signed char>(0));
    db.Collection("emitterdata", "faded_kept").Set("NumParticles", 3.0f).Set("Life", 60.0f).Set("NoKillAtAlpha", 1);
    Group(db, "g_cone", {Ref("cone")});
    Group(db, "g_disc", {Ref("disc")});
    Group(db, "g_falling", {Ref("falling")});
    Group(db, "g_faded", {Ref("faded"), Ref("faded_kept")});
    Group(db, "g_half", {Ref("half")});
    Group(db, "g_one_half", {Ref("one_half")});
    Group(db, "g_long", {Ref("long")});
    Group(db, "g_oneshot", {Ref("oneshot")});
    Group(db, "g_continuous", {Ref("continuous")});
    Group(db, "g_delayed", {Ref("delayed")});
    Group(db, "g_unresolved", {Ref("half"), Ref("missing")});
    Group(db, "default", {Ref("half")});
    Group(db, "g_empty", {});
    db.Collection("emittergroup", "g_mismatch")
        .SetArray("Emitters", {Ref("one_half"), Ref("one_half")})
        .SetArray("IntensityRanges", {testsupport::IntensityRange(0.5f, 0.6f)})
        .Set("FarClip", 1000.0f);
    db.Collection("emittergroup", "g_ranged")
        .SetArray("Emitters", {Ref("one_half"), Ref("one_half")})
        .SetArray("IntensityRanges", {testsupport::IntensityRange(0.5f, 0.6f), testsupport::IntensityRange(0.6f, 0.5f)})
        .Set("FarClip", 1000.0f);
    std::vector<AttribValue> hundred(100, Ref("half"));
    Group(db, "g_hundred", hundred);
    return testsupport::BuildVaultPack(schema, {db});
}

class EmitterSystemTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        views.Save();
        EmitterSystem::Init();
        gEmitterSystem.DestroyAllGroups();
        pack = BuildPack();
        ASSERT_FALSE(pack.empty());
        loader = std::make_unique<testsupport::PackLoader>(pack);
        ASSERT_NE(loader->Load("db"), nullptr);
        eViews[EVIEW_PLAYER1].pCamera = &Player1Camera;
        eViews[EVIEW_PLAYER2].pCamera = &Player2Camera;
        Place(Player1Camera, bVector3(0, 0, 0));
        Place(Player2Camera, bVector3(0, 0, 0));
        CurrentViewMode = EVIEWMODE_ONE;
        gEmitterSystem.UpdateInterestPoints();
    }
    void TearDown() override
    {
        EmitterSystem_OnEndNis();
        gEmitterSystem.DestroyAllGroups();
        gEmitterSystem.ReleaseAttribWrappers();
        loader.reset();
        views.Restore();
    }
    static void Place(Camera &camera, const bVector3 &position)
    {
        *camera.GetPosition() = position;
        *camera.GetDirection() = bVector3(1, 0, 0);
    }
    // A group 10 units ahead of player 1's camera.
    static EmitterGroup *Make(const char *name, unsigned int flags = 0)
    {
        EmitterGroup *g = gEmitterSystem.CreateEmitterGroup(Attrib::StringToKey(name), flags);
        if (g)
        {
            bMatrix4 m;
            bIdentity(&m);
            m[3] = bVector4(10, 0, 0, 1);
            g->SetLocalWorld(&m);
        }
        return g;
    }
    static Emitter *First(EmitterGroup *g) { return g->mEmitters.GetHead(); }

    testsupport::ViewTableState views;
    std::vector<uint8_t> pack;
    std::unique_ptr<testsupport::PackLoader> loader;
};

TEST_F(EmitterSystemTest, CreationRefusesWhatCannotBeBuilt)
{
    EXPECT_EQ(Make("g_unresolved"), nullptr) << "one unresolvable emitter: no group at all";
    EXPECT_EQ(Make("default"), nullptr);
    EXPECT_EQ(Make("no_such_group"), nullptr);
    EXPECT_EQ(gEmitterSystem.CreateEmitterGroup(static_cast<const Attrib::Collection *>(nullptr), 0), nullptr);
    EXPECT_EQ(gEmitterSystem.NumGroups(), 0u);
    EXPECT_EQ(gEmitterSystem.NumEmitters(), 0u);

    EmitterGroup *g = Make("g_half", WORLD_EFFECT);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->IsEnabled());
    EXPECT_TRUE(g->IsLoaded());
    EXPECT_FLOAT_EQ(g->GetIntensity(), 1.0f);
    EXPECT_FLOAT_EQ(g->GetFarClip(), 1000.0f);
    EXPECT_EQ(First(g)->mFlags & 0xFFFF0000u, static_cast<uint32_t>(WORLD_EFFECT));
    EXPECT_EQ(First(g)->mListIndex, 13);
    EXPECT_EQ(gEmitterSystem.NumEmitters(), 1u);

    EmitterGroup *empty = Make("g_empty");
    ASSERT_NE(empty, nullptr) << "no emitters: made but not loaded";
    EXPECT_FALSE(empty->IsLoaded());
    gEmitterSystem.Update(kFrame);
    EXPECT_EQ(gEmitterSystem.NumGroups(), 1u) << "an empty group is removed by the update";
}

TEST_F(EmitterSystemTest, IntensityRangesApplyOnlyWithOneEntryPerEmitter)
{
    // Near the top of the open range a frame would spawn over a million particles: a short step
    // spawns a few.
    struct Case
    {
        float intensity;
        float dt;
        bool spawns;
    } mismatched[] = {{0.0f, kFrame, false},
                      {0.7f, kFrame, true},
                      {5.0f, kFrame, true},
                      {999999.0f, kFrame * 1e-5f, true},
                      {1000001.0f, kFrame * 1e-5f, false}};
    for (const Case &c : mismatched)
    {
        EmitterGroup *g = Make("g_mismatch");
        ASSERT_NE(g, nullptr);
        g->SetIntensity(c.intensity);
        g->Update(c.dt);
        EXPECT_EQ(g->GetNumParticles() > 0, c.spawns) << c.intensity;
        delete g;
    }
    EmitterGroup *g = Make("g_ranged");
    ASSERT_NE(g, nullptr);
    Emitter *a = First(g);
    Emitter *b = a->GetNext();
    EXPECT_FLOAT_EQ(a->mMinIntensity, 0.5f);
    EXPECT_FLOAT_EQ(a->mMaxIntensity, 0.6f);
    EXPECT_FLOAT_EQ(b->mMinIntensity, 0.0f) << "a reversed range reads 0..1";
    EXPECT_FLOAT_EQ(b->mMaxIntensity, 1.0f);
    g->SetIntensity(0.9f);
    g->Update(kFrame);
    EXPECT_EQ(a->mNumParticles, 0);
    EXPECT_EQ(b->mNumParticles, 1);
}

TEST_F(EmitterSystemTest, CountsAccumulateUntilTheyPassOne)
{
    struct Case
    {
        const char *group;
        std::vector<int> totals; // after each frame
    } cases[] = {
        {"g_half", {0, 0, 1, 1, 2, 2, 3}},     // 0.5 a frame: 1.0 is not enough
        {"g_one_half", {1, 2, 3, 4, 5, 6, 7}}, // 1.5 a frame: one each, the half dropped
    };
    for (const Case &c : cases)
    {
        EmitterGroup *g = Make(c.group);
        ASSERT_NE(g, nullptr);
        std::vector<int> totals;
        for (size_t f = 0; f < c.totals.size(); ++f)
        {
            g->Update(kFrame);
            totals.push_back(static_cast<int>(g->GetNumParticles()));
        }
        EXPECT_EQ(totals, c.totals) << c.group;
        delete g;
    }
    EXPECT_EQ(gEmitterSystem.NumParticles(), 0) << "destroying a group kills its particles";
}

TEST_F(EmitterSystemTest, LifeIsCappedAtSixtySeconds)
{
    EmitterGroup *g = Make("g_long");
    ASSERT_NE(g, nullptr);
    g->Update(kFrame);
    ASSERT_GT(g->GetNumParticles(), 0u);
    for (EmitterParticle *p = First(g)->mParticles.GetHead(); !First(g)->mParticles.EndOfList(p); p = p->GetNext())
    {
        EXPECT_EQ(p->mLife, 60 * 1024);
        EXPECT_FLOAT_EQ(p->mSize, 1.0f) << "half the full width";
        EXPECT_EQ(p->mColour, 0xFFFFFFFFu);
        EXPECT_EQ(p->mUVStart, 0u);
        EXPECT_EQ(p->mUVEnd, 0xFFFFFFFFu);
    }
}

TEST_F(EmitterSystemTest, OneShotEndsOffAndItsRecordGoesWithItsLastParticle)
{
    EmitterGroup *g = Make("g_oneshot");
    ASSERT_NE(g, nullptr);
    g->SetAutoUpdate(true);
    Emitter *e = First(g);
    gEmitterSystem.Update(kFrame); // on cycle: one particle
    EXPECT_EQ(e->mControl.mState, ECS_ON_CYCLE);
    gEmitterSystem.Update(kFrame); // the on time runs out: the rest of it still spawns
    EXPECT_EQ(e->mControl.mState, ECS_OFF);
    EXPECT_EQ(g->CurrentNumEmitters(), 1);
    gEmitterSystem.Update(kFrame); // the last particle dies after the group's update
    ASSERT_EQ(g->CurrentNumEmitters(), 1) << "kept while a particle lived at its update";
    EXPECT_EQ(e->mNumParticles, 0);
    EXPECT_TRUE(e->mFlags & Emitter::ALREADY_ORPHANED_PARTICLES);

    int deleted = 0;
    g->SubscribeToDeletion(&deleted, [](void *owner, EmitterGroup *) { ++*static_cast<int *>(owner); });
    gEmitterSystem.Update(kFrame);
    EXPECT_EQ(deleted, 1) << "the spent group is destroyed and its owner told";
    EXPECT_EQ(gEmitterSystem.NumGroups(), 0u);
    EXPECT_EQ(gEmitterSystem.NumEmitters(), 0u);
}

TEST_F(EmitterSystemTest, OnTimeWithoutOffTimeNeverStops)
{
    EmitterGroup *g = Make("g_continuous");
    ASSERT_NE(g, nullptr);
    g->SetAutoUpdate(true);
    for (int f = 0; f < 200; ++f)
        gEmitterSystem.Update(kFrame);
    EXPECT_EQ(First(g)->mControl.mState, ECS_ON);
    EXPECT_EQ(g->GetNumParticles(), 1u) << "one new each frame, the last one's life over";
}

// Emitters update once a drawn frame: their random delays and start frames leave the default
// seed, whose sequence the simulation draws from, where it was.
TEST_F(EmitterSystemTest, RandomDelaysAndStartFramesLeaveTheDefaultSeed)
{
    EmitterGroup *g = Make("g_delayed");
    ASSERT_NE(g, nullptr);
    g->SetAutoUpdate(true);
    const unsigned int seed = bDefaultSeed;
    for (int f = 0; f < 8; ++f)
        gEmitterSystem.Update(kFrame);
    EXPECT_EQ(First(g)->mControl.mState, ECS_ON) << "the delay is over";
    EXPECT_GT(g->GetNumParticles(), 1u) << "animated particles were spawned";
    EXPECT_EQ(bDefaultSeed, seed);
}

TEST_F(EmitterSystemTest, ControlWalksDelayOnAndOffCycles)
{
    EmitterGroup *g = Make("g_half");
    ASSERT_NE(g, nullptr);
    Emitter *e = First(g);
    e->mControl.mState = ECS_DELAYING;
    e->mControl.mTime = 0.2f;
    float adjust = 1.0f;
    // Without a cycle the end of the delay turns the emitter on, with the late part of the frame.
    EXPECT_TRUE(e->mControl.Update(kFrame, e, adjust));
    EXPECT_EQ(e->mControl.mState, ECS_ON);
    EXPECT_FLOAT_EQ(adjust, -0.3f);
    g->Disable();
    EXPECT_FALSE(e->mControl.Update(kFrame, e, adjust));
    g->Enable();
    EnableParticleSystem = 0;
    EXPECT_FALSE(e->mControl.Update(kFrame, e, adjust));
    EXPECT_EQ(Make("g_half"), nullptr) << "switched off: nothing is created";
    EnableParticleSystem = 1;
    e->mControl.mState = ECS_OFF;
    EXPECT_FALSE(e->mControl.Update(kFrame, e, adjust));
}

TEST_F(EmitterSystemTest, LifeCurvesPassThroughTheirFourKeys)
{
    const Attrib::Collection *c =
        Attrib::FindCollection(Attrib::StringToKey("emitterdata"), Attrib::StringToKey("curves"));
    ASSERT_NE(c, nullptr);
    EmitterDataAttribWrapper *w = gEmitterSystem.GetEmitterData(c);
    EXPECT_EQ(gEmitterSystem.GetEmitterData(c), w) << "one wrapper per collection";
    const float times[4] = {0.0f, 0.5f / 3.0f, 2.0f / 3.0f, 1.0f};
    const uint32_t colours[4] = {0x00000000u, 0x330066FFu, 0x99CC0033u, 0xFF00FF00u};
    const float halfSizes[4] = {1, 2, 3, 4};
    const float angles[4] = {0, 90, 180, 360};
    for (int i = 0; i < 4; ++i)
    {
        bVector4 colour, extra;
        hermite_parameter(&colour, &w->mColourBasis, times[i]);
        hermite_parameter(&extra, &w->mExtraBasis, times[i]);
        EXPECT_NEAR(colour.x, ((colours[i] >> 24) & 0xFF) / 255.0f, 1e-4f) << i;
        EXPECT_NEAR(colour.y, ((colours[i] >> 16) & 0xFF) / 255.0f, 1e-4f) << i;
        EXPECT_NEAR(colour.z, ((colours[i] >> 8) & 0xFF) / 255.0f, 1e-4f) << i;
        EXPECT_NEAR(colour.w, (colours[i] & 0xFF) / 255.0f, 1e-4f) << i;
        EXPECT_NEAR(extra.x, halfSizes[i], 1e-3f) << i;
        EXPECT_NEAR(extra.y, angles[i] * 65536.0f / 360.0f, 0.5f) << i;
    }
    // Two equal key times: the keys are spaced evenly instead of a singular solve.
    const Attrib::Collection *flat =
        Attrib::FindCollection(Attrib::StringToKey("emitterdata"), Attrib::StringToKey("flat_keys"));
    ASSERT_NE(flat, nullptr);
    EmitterDataAttribWrapper *f = gEmitterSystem.GetEmitterData(flat);
    for (int i = 0; i < 4; ++i)
    {
        bVector4 extra;
        hermite_parameter(&extra, &f->mExtraBasis, i / 3.0f);
        EXPECT_NEAR(extra.x, halfSizes[i], 1e-3f) << i;
    }
}

TEST_F(EmitterSystemTest, AtTheEmitterLimitGameplayEvictsPlainWorldEffectsOthersAreRefused)
{
    EmitterGroup *triggered = Make("g_hundred", WORLD_EFFECT | TRIGGERED_EFFECT);
    EmitterGroup *plain = Make("g_hundred", WORLD_EFFECT);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Make("g_hundred", WORLD_EFFECT), nullptr);
    ASSERT_NE(triggered, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(gEmitterSystem.NumEmitters(), 500u);

    EXPECT_EQ(Make("g_half", CAR_EFFECT), nullptr) << "a non-gameplay effect is refused";
    int deleted = 0;
    plain->SubscribeToDeletion(&deleted, [](void *owner, EmitterGroup *) { ++*static_cast<int *>(owner); });
    EmitterGroup *gameplay = Make("g_half", WORLD_EFFECT | GAMEPLAY_EFFECT);
    ASSERT_NE(gameplay, nullptr);
    EXPECT_EQ(deleted, 1) << "the oldest plain world effect went, not the triggered one";
    EXPECT_EQ(gEmitterSystem.Groups().GetHead(), triggered);
    EXPECT_EQ(gEmitterSystem.NumEmitters(), 401u);
    EXPECT_EQ(gEmitterSystem.NumGroups(), 5u);
}

TEST_F(EmitterSystemTest, CutScenesLiftTheLimitsAndGrowThePools)
{
    EmitterSystem_OnStartNIS();
    ASSERT_TRUE(IsInNIS);
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(Make("g_hundred", WORLD_EFFECT), nullptr);
    EmitterGroup *extra = Make("g_half", CAR_EFFECT);
    ASSERT_NE(extra, nullptr) << "no limit inside a cut-scene";
    EXPECT_EQ(gEmitterSystem.NumEmitters(), 501u);
    EXPECT_GT(EmitterSystem::EmitterSlotPool->CountTotalSlots(), kMaxEmitters);
    EmitterSystem_OnEndNis();
    EXPECT_FALSE(IsInNIS);
    EXPECT_EQ(gEmitterSystem.NumGroups(), 0u);
    EXPECT_EQ(EmitterSystem::EmitterSlotPool->CountTotalSlots(), kMaxEmitters) << "the grown slots go back";
}

TEST_F(EmitterSystemTest, NearnessCountsPlayerTwoOnlyInTheHorizontalSplit)
{
    EmitterGroup *g = Make("g_half");
    ASSERT_NE(g, nullptr);
    bMatrix4 m;
    bIdentity(&m);
    m[3] = bVector4(0, 2000, 0, 1); // beyond the far clip of player 1
    g->SetLocalWorld(&m);
    Place(Player2Camera, bVector3(-10, 2000, 0)); // 10 units behind it, looking at it
    gEmitterSystem.UpdateInterestPoints();
    struct Case
    {
        int mode;
        bool near;
    } cases[] = {{EVIEWMODE_ONE, false}, {EVIEWMODE_TWOV, false}, {EVIEWMODE_TWOH, true}};
    for (const Case &c : cases)
    {
        CurrentViewMode = c.mode;
        EXPECT_EQ(gEmitterSystem.IsCloseEnough(g, false, 0.0f), c.near) << c.mode;
        EXPECT_EQ(gEmitterSystem.IsCloseEnough(g, true, 0.7f), c.near) << c.mode;
    }
    Place(Player2Camera, bVector3(10, 2000, 0)); // near but looking away
    gEmitterSystem.UpdateInterestPoints();
    EXPECT_TRUE(gEmitterSystem.IsCloseEnough(g, false, 0.0f));
    EXPECT_FALSE(gEmitterSystem.IsCloseEnough(g, true, 0.7f));

    CurrentViewMode = EVIEWMODE_ONE;
    g->Update(kFrame);
    g->Update(kFrame);
    g->Update(kFrame);
    EXPECT_EQ(g->GetNumParticles(), 0u) << "out of range: no spawning";
    g->SetFlag(FRONTEND_EFFECT);
    EXPECT_TRUE(gEmitterSystem.IsCloseEnough(g, true, 0.7f)) << "front-end effects are always near";
}

TEST_F(EmitterSystemTest, KillingKeepsStaticGroupsAndMatchesFlags)
{
    EmitterGroup *world = Make("g_half", WORLD_EFFECT);
    EmitterGroup *car = Make("g_half", CAR_EFFECT);
    EmitterGroup *still = Make("g_half", CAR_EFFECT);
    ASSERT_TRUE(world && car && still);
    still->SetFlag(EmitterGroup::IS_STATIC);
    gEmitterSystem.CleanParticlesOnRaceRestart();
    EXPECT_EQ(gEmitterSystem.NumGroups(), 1u) << "world effects stay, car effects go";
    EXPECT_EQ(gEmitterSystem.Groups().GetHead(), world);
    still = Make("g_half", EmitterGroup::IS_STATIC);
    ASSERT_NE(still, nullptr);
    still->SetFlag(EmitterGroup::IS_STATIC);
    gEmitterSystem.KillEverything();
    EXPECT_EQ(gEmitterSystem.NumGroups(), 1u);
    EXPECT_EQ(gEmitterSystem.Groups().GetHead(), still);
}

TEST_F(EmitterSystemTest, SpeedSendsParticlesAlongTheConeOrAcrossTheDisc)
{
    bMatrix4 m;
    bIdentity(&m);
    eRotateY(&m, &m, 0x4000); // the emitter's forward axis (row z) is turned off world z
    m[3] = bVector4(10, 0, 0, 1);
    const bVector3 forward(m[2].x, m[2].y, m[2].z);
    for (const char *name : {"g_cone", "g_disc"})
    {
        EmitterGroup *g = Make(name);
        ASSERT_NE(g, nullptr);
        g->SetLocalWorld(&m);
        for (int f = 0; f < 4; ++f)
            g->Update(kFrame);
        Emitter *e = First(g);
        ASSERT_EQ(e->mNumParticles, 4) << name;
        for (EmitterParticle *p = e->mParticles.GetHead(); !e->mParticles.EndOfList(p); p = p->GetNext())
        {
            bVector3 v = ExpandVector(p->mVel);
            EXPECT_NEAR(p->mVel.magnitude, 5.0f, 1e-3f) << name;
            float along = (v.x * forward.x + v.y * forward.y + v.z * forward.z) / bLength(&v);
            if (std::string(name) == "g_cone")
                EXPECT_NEAR(along, 1.0f, 0.03f) << "no spread: straight along the forward axis";
            else
                EXPECT_NEAR(along, 0.0f, 0.03f) << "a flat disc lies across the forward axis";
        }
    }
}

TEST_F(EmitterSystemTest, GravityReplacesAccelerationAndFadedParticlesDie)
{
    EmitterGroup *g = Make("g_falling", WORLD_EFFECT);
    ASSERT_NE(g, nullptr);
    g->SetAutoUpdate(true);
    gEmitterSystem.Update(kFrame);
    ASSERT_EQ(g->GetNumParticles(), 1u);
    EmitterParticle *p = First(g)->mParticles.GetHead();
    bVector3 v = ExpandVector(p->mVel);
    EXPECT_NEAR(v.z, -10.0f * kFrame, 0.05f) << "gravity, not the upward acceleration";
    EXPECT_NEAR(p->mPosZ, -10.0f * kFrame * kFrame, 0.05f);

    EmitterGroup *faded = Make("g_faded", WORLD_EFFECT);
    ASSERT_NE(faded, nullptr);
    faded->SetAutoUpdate(true);
    gEmitterSystem.Update(kFrame);
    Emitter *killed = First(faded);
    EXPECT_EQ(killed->mNumParticles, 0) << "alpha 0 is at the kill level";
    EXPECT_EQ(killed->GetNext()->mNumParticles, 1);
}

TEST_F(EmitterSystemTest, RenderDrawsOneQuadPerParticleAndReportsTheCounts)
{
    eInitTextures();
    testsupport::SharedStringPoolHold stringPool;
    stringPool.Open();
    testsupport::TexturePackDesc texturePack;
    texturePack.name = "FXTEX";
    texturePack.filename = "TRACKS\\FXTEX.BIN";
    texturePack.textures = {testsupport::SolidTexture("FX_SMK01_BLEND", 8, 31, 31, 31)};
    auto textures = std::make_unique<testsupport::LoadedChunks>(testsupport::TexturePackChunk(texturePack));
    ASSERT_NE(GetTextureInfo(bStringHash("FX_SMK01_BLEND"), 0, 0), nullptr);
    HostGXBackend *previous = HostGXSetBackend(&HostGXNullBackend());

    EmitterGroup *a = Make("g_one_half");
    EmitterGroup *b = Make("g_half");
    ASSERT_TRUE(a && b);
    for (int f = 0; f < 3; ++f)
    {
        a->Update(kFrame);
        b->Update(kFrame);
    }
    ASSERT_EQ(gEmitterSystem.NumParticles(), 4); // three and one
    HostGXLogEnable(true);
    HostGXLogClear();
    gEmitterSystem.Render(&eViews[EVIEW_PLAYER1]);
    int quads = 0;
    for (const std::string &call : HostGXLogCalls())
        quads += call.rfind("GXBegin(128", 0) == 0;
    HostGXLogEnable(false);
    HostGXLogClear();
    EXPECT_EQ(quads, 4);
    EXPECT_EQ(g_ParticleStats.NumParticles, 4);
    EXPECT_EQ(g_ParticleStats.NumActiveParticleTextures, 2) << "the emitters drawn";
    EXPECT_EQ(g_ParticleStats.MaxNumParticles, kMaxParticles);
    EXPECT_EQ(g_ParticleStats.NumEmitters, 2);
    EXPECT_EQ(g_ParticleStats.NumEmitterGroups, 2);

    gEmitterSystem.DestroyAllGroups();
    HostGXSetBackend(previous);
    textures.reset();
    stringPool.Close();
}

TEST(EmitterVectors, CompressionKeepsDirectionAndLength)
{
    smVector3 c;
    CompressVector(c, bVector3(3, 0, -4));
    EXPECT_FLOAT_EQ(c.magnitude, 5.0f);
    EXPECT_EQ(c.x, 76); // 0.6 x 127 truncated
    EXPECT_EQ(c.z, -101);
    bVector3 v = ExpandVector(c);
    EXPECT_NEAR(v.x, 3.0f, 0.05f);
    EXPECT_NEAR(v.z, -4.0f, 0.05f);
    CompressVector(c, bVector3(1e-6f, 0, 0));
    EXPECT_EQ(c.magnitude, 0.0f);
    EXPECT_EQ(c.x, 0);
}

TEST(EmitterVectors, AnimationCellsTileTheRectangle)
{
    uint32_t start = 0, end = 0xFFFFFFFFu;
    GetAnimatedUVs(4, 6, start, end); // column 2, row 1 of a 4 x 4 grid
    EXPECT_NEAR((start >> 16) / 65535.0f, 0.5f, 1e-4f);
    EXPECT_NEAR((start & 0xFFFF) / 65535.0f, 0.25f, 1e-4f);
    EXPECT_NEAR((end >> 16) / 65535.0f, 0.75f, 1e-4f);
    EXPECT_NEAR((end & 0xFFFF) / 65535.0f, 0.5f, 1e-4f);
    uint32_t s = 1, e = 2;
    GetAnimatedUVs(0, 3, s, e);
    EXPECT_EQ(s, 1u);
    EXPECT_EQ(e, 2u);
}
} // namespace
