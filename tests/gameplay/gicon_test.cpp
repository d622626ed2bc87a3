/*
 * Takes a world icon through its life: built from a type, a position and a turn in degrees, then
 * spawned, enabled, disabled, unspawned or deleted. GIcon::sNumSpawned is shared by all icons, so
 * the tests compare it with the value they found at the start and expect to leave it there. One
 * fixture runs with no effect library, where an icon gets a model at most; a second loads a
 * library, so that the emitter group can be followed too; a third loads ground for icons to snap
 * to.
 */
#include "gameplay/gicon.h"

#include "render/emitter_system.h"
#include "render/models.h"
#include "support/emitter_writer.h"
#include "support/vault_writer.h"
#include "track/world_model.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{
// The balance check sits in TearDown because icons that are locals of a test body are destroyed by
// then. A destructor that forgot to uncount a spawned icon would therefore fail here, even in a
// test that never looks at the counter.
class GIconTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        eInitModels();
        mSpawnedBefore = GIcon::sNumSpawned;
    }
    void TearDown() override { EXPECT_EQ(GIcon::sNumSpawned, mSpawnedBefore); }
    int mSpawnedBefore = 0;
};
} // namespace

TEST_F(GIconTest, RotationIsSixteenBitsOfATurn)
{
    struct Row
    {
        float degrees;
        uint16_t angle;
    };
    // A full turn is 65536 steps and the fraction is dropped: 90 / 360 * 65536 = 16384, and 359.9
    // degrees gives 65517.8, stored as 65517. 360 wraps to 0 and 450 to the same angle as 90. The
    // huge last value must come out as 0.
    for (const Row &row : {Row{0, 0}, Row{90, 16384}, Row{359.9f, 65517}, Row{360, 0}, Row{450, 16384}, Row{1e12f, 0}})
    {
        GIcon icon(GIcon::kType_RaceSprint, {1, 2, 3}, row.degrees);
        EXPECT_EQ(icon.GetRotation(), row.angle) << row.degrees;
        EXPECT_EQ(icon.GetSectionID(), -1); // no sections loaded
        EXPECT_EQ(icon.GetCombinedSectionID(), -1);
    }
}

TEST_F(GIconTest, SpawnMakesWhatTheTypeHasAndCountsOnce)
{
    struct Row
    {
        GIcon::Type type;
        bool model, effect;
    };
    // The four rows cover each combination of having a model and having an effect, so neither part
    // may depend on the other being there.
    for (const Row &row : {Row{GIcon::kType_RaceSprint, true, true}, Row{GIcon::kType_PursuitBreaker, false, true},
                           Row{GIcon::kType_AreaUnlock, false, false}, Row{GIcon::kType_Checkpoint, true, false}})
    {
        GIcon icon(row.type, {1, 2, 3}, 0);
        icon.Unspawn(); // not spawned: nothing changes
        EXPECT_EQ(GIcon::sNumSpawned, mSpawnedBefore);
        icon.Spawn();
        // The second call meets an icon that is already spawned and must not count it again: the
        // counter stands one above the start after both calls.
        icon.Spawn();
        EXPECT_EQ(GIcon::sNumSpawned, mSpawnedBefore + 1);
        EXPECT_TRUE(icon.GetIsSpawned());
        EXPECT_EQ(icon.GetModel() != nullptr, row.model) << row.type;
        EXPECT_EQ(GIcon::kEffectInfo[row.type].mParticleHash != 0u, row.effect) << row.type;
        // No effect library is loaded here, so the emitter system refuses the group.
        EXPECT_EQ(icon.GetEmitter(), nullptr) << row.type;
        if (icon.GetModel() != nullptr)
        {
            EXPECT_EQ(icon.GetModel()->GetNameHash(), GIcon::kEffectInfo[row.type].mModelHash);
            // Spawning only makes the model. It stays hidden until Enable.
            EXPECT_FALSE(icon.GetModel()->IsVisible());
        }
        icon.Unspawn();
        EXPECT_EQ(GIcon::sNumSpawned, mSpawnedBefore);
        EXPECT_EQ(icon.GetModel(), nullptr);
        EXPECT_EQ(icon.GetEmitter(), nullptr);
    }
}

TEST_F(GIconTest, EnableOnlyWhileSpawned)
{
    GIcon icon(GIcon::kType_GateSafehouse, {10, 20, 5}, 90);
    // Enabling an icon that is not spawned has no effect and is not remembered: the spawn below
    // does not stand in for a second Enable call.
    icon.Enable();
    EXPECT_FALSE(icon.GetIsEnabled());
    icon.HideUntilRespawn();
    EXPECT_FALSE(icon.GetVisibleInWorld());
    icon.Spawn();
    EXPECT_TRUE(icon.GetVisibleInWorld()); // shown again by the spawn
    EXPECT_TRUE(icon.IsFlagClear(GIcon::kFlag_ShowOnSpawn));
    icon.Enable();
    ASSERT_TRUE(icon.GetIsEnabled());
    // This pointer is read again after RefreshEffects and Disable, so both must leave the model
    // object in place. Disable hides it; only Unspawn lets it go.
    const WorldModel *model = icon.GetModel();
    EXPECT_TRUE(model->IsVisible());
    EXPECT_TRUE(model->IsLit());
    // Turned a quarter about z, placed at the position.
    const bMatrix4 &m = *model->GetMatrix();
    // The first row is the icon's x axis, (cos 90, sin 90, 0) = (0, 1, 0). It passes through sine
    // and cosine and so gets a tolerance, while the position is carried over unchanged and is
    // compared exactly.
    EXPECT_NEAR(m.v0.x, 0.0f, 1e-6f);
    EXPECT_NEAR(m.v0.y, 1.0f, 1e-6f);
    EXPECT_EQ(m.v3.x, 10.0f);
    EXPECT_EQ(m.v3.z, 5.0f);

    // A refresh keeps the icon enabled.
    icon.RefreshEffects();
    EXPECT_TRUE(icon.GetIsEnabled());
    EXPECT_EQ(icon.GetEmitter(), nullptr);
    icon.Disable();
    EXPECT_FALSE(model->IsVisible());
    EXPECT_FALSE(icon.GetIsEnabled());
}

namespace
{
// The race icon's effect group, known to the game only by its key.
std::vector<uint8_t> IconEffectVault()
{
    char name[16];
    // A hash sign and eight hex digits take ten bytes with the terminator, so the sixteen of the
    // buffer are enough.
    std::snprintf(name, sizeof name, "#%08X", GIcon::kEffectInfo[GIcon::kType_RaceSprint].mParticleHash);
    return testsupport::SimpleEffectVault("db", {name});
}

// Adds a running emitter system and a loaded effect library to the base fixture, so that a spawned
// race icon really gets an emitter group.
class GIconEffects : public GIconTest
{
  protected:
    void SetUp() override
    {
        GIconTest::SetUp();
        EmitterSystem::Init();
        mVault = std::make_unique<testsupport::PackLoader>(IconEffectVault());
        // A failed assertion here skips the test body, but TearDown still runs, with mVault
        // already set.
        ASSERT_NE(mVault->Load("db"), nullptr);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the emitter system is reset while the effect data
        // is still loaded, then the data goes, and the spawn count is checked last.
        testsupport::ResetEmitterSystem();
        mVault.reset();
        GIconTest::TearDown();
    }
    std::unique_ptr<testsupport::PackLoader> mVault;
};
} // namespace

// The effect sits on the icon's placement, follows enabling, lets go when the emitter system
// destroys it; a refresh drops it and the next spawn makes it again.
TEST_F(GIconEffects, EffectFollowsTheIcon)
{
    GIcon icon(GIcon::kType_RaceSprint, {10, 20, 5}, 90);
    icon.Spawn();
    EmitterGroup *fx = icon.GetEmitter();
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->IsEnabled());
    icon.Enable();
    EXPECT_TRUE(fx->IsEnabled());
    const bMatrix4 &m = *fx->GetLocalWorld();
    EXPECT_NEAR(m.v0.y, 1.0f, 1e-6f); // turned a quarter about z
    EXPECT_EQ(m.v3.x, 10.0f);
    EXPECT_EQ(m.v3.y, 20.0f);
    EXPECT_EQ(m.v3.z, 5.0f);
    // From here on fx points to a destroyed group and must not be used. The icon has to drop its
    // own pointer as well, which is why the test asks the icon again each time.
    gEmitterSystem.DestroyAllGroups();
    EXPECT_EQ(icon.GetEmitter(), nullptr);
    // The icon is still spawned, yet calling Spawn again makes the missing effect. It must not add
    // to the counter, because the single Unspawn at the end has to bring it back to the start
    // value.
    icon.Spawn();
    ASSERT_NE(icon.GetEmitter(), nullptr);
    icon.RefreshEffects();
    EXPECT_EQ(icon.GetEmitter(), nullptr);
    EXPECT_TRUE(icon.GetIsEnabled());
    icon.Spawn();
    ASSERT_NE(icon.GetEmitter(), nullptr);
    // The icon already counts as enabled after the refresh, but this call must still reach the new
    // group and leave it switched on.
    icon.Enable();
    EXPECT_TRUE(icon.GetEmitter()->IsEnabled());
    EXPECT_EQ(icon.GetEmitter()->GetLocalWorld()->v3.x, 10.0f);
    icon.Disable();
    EXPECT_FALSE(icon.GetEmitter()->IsEnabled());
    icon.Unspawn();
    EXPECT_EQ(icon.GetEmitter(), nullptr);
}

TEST_F(GIconTest, SnapsOnlyWithAGridAndAtHeightZero)
{
    // No world grid: a hiding spot at height 0 stays unsnapped.
    GIcon spot(GIcon::kType_HidingSpot, {1, 2, 0}, 0);
    spot.Spawn();
    EXPECT_FALSE(spot.GetIsSnapped());
    EXPECT_EQ(spot.GetPosition().z, 0.0f);
    spot.Unspawn();
}

TEST_F(GIconTest, DestroyingASpawnedIconUncountsIt)
{
    // On the heap so that the test decides when the destructor runs. Unspawn is never called, and
    // the check after the delete is the one in TearDown.
    auto *icon = new GIcon(GIcon::kType_RaceDrag, {0, 0, 0}, 0);
    icon->Spawn();
    EXPECT_EQ(GIcon::sNumSpawned, mSpawnedBefore + 1);
    delete icon;
}

namespace
{
// A road deck 5 m up over runtime (-30, 30), nothing beneath it.
class GIconGround : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        testsupport::PackDesc pack(1);
        testsupport::ArticleDesc flat;
        flat.strips = {testsupport::GroundStrip(-8, -8, 8, 8, 0.0f)};
        flat.surfaces = {"asphalt"};
        testsupport::InstanceDesc deck;
        deck.article = pack.Article(flat);
        // The 5 m come from the placement, in runtime axes with y up; the strip itself lies at
        // height 0 around the deck's own origin.
        deck.position = {-30, 5, 30};
        pack.Instance(deck);
        testsupport::WorldDesc desc(-50, -50, 10, 10, 10);
        desc.FileInstances(pack);
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
    }
};
} // namespace

TEST_F(GIconGround, HidingSpotSnapsOnlyFromHeightZero)
{
    // This fixture does not derive from GIconTest, so the balance of the counter is checked by
    // hand at the end.
    const int spawned = GIcon::sNumSpawned;
    struct Row
    {
        GIcon::Type type;
        float z;
        bool snapped;
        float height;
    };
    // World-data (30, 30) is runtime (-30, z, 30).
    for (const Row &row :
         {Row{GIcon::kType_HidingSpot, 0.0f, true, 5.0f}, Row{GIcon::kType_HidingSpot, 1.0f, false, 1.0f},
          Row{GIcon::kType_RaceSprint, 0.0f, false, 0.0f}})
    {
        // World-data (x, y, z) becomes runtime (-y, z, x), which puts every row over the middle of
        // the deck. Only the hiding spot at height 0 is lifted to 5; at height 1 it keeps its own
        // height, and the race icon stays at 0 although the same deck is above it.
        GIcon icon(row.type, {30, 30, row.z}, 0);
        icon.Spawn();
        EXPECT_EQ(icon.GetIsSnapped(), row.snapped) << row.type << " at " << row.z;
        EXPECT_NEAR(icon.GetPosition().z, row.height, 1e-4f) << row.type << " at " << row.z;
        icon.Unspawn();
    }
    EXPECT_EQ(GIcon::sNumSpawned, spawned);
}
