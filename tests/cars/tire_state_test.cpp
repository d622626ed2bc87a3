/*
 * Checks how a tyre turns the road under it into particle effects and skid marks. Updating the
 * tyre's world finds the face below, and that face's surface picks one record each for slip, slide
 * and drive. An effect then makes, feeds or frees an emitter group as its input and the record's
 * range demand, while skids lay segments on the road. The emitter system, the skid pools, the tyre
 * list and the count of cops in view are global, so the fixture builds them in order and takes the
 * tyres down first.
 */
#include "cars/tire_state.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "render/e_init_engine.h"
#include "render/emitter_system.h"
#include "track/clans.h"
#include "track/skids.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace testsupport;

namespace
{
uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// A TireEffectRecord: the group reference, then the speed range.
AttribValue Fx(const char *group, float minSpeed, float maxSpeed)
{
    // Ref writes the leading bytes; growing the value to 20 keeps them and makes room for the two
    // floats at offsets 12 and 16, so the layout matches the size declared for TireEffectRecord.
    AttribValue v = AttribValue::Ref("emittergroup", group);
    v.bytes.resize(20);
    memcpy(&v.bytes[12], &minSpeed, 4);
    memcpy(&v.bytes[16], &maxSpeed, 4);
    return v;
}

// Surfaces with their tyre effects, and the effect groups they name (one particle-less emitter
// each, so a group stays empty).
void AddTyreVault(VaultSchema &schema, VaultDesc &db)
{
    schema.Type("TireEffectRecord", 20);
    schema.Class("simsurface")
        .Field("GROUND_FRICTION", "float")
        .Array("TireDriveEffects", "TireEffectRecord")
        .Array("TireSlideEffects", "TireEffectRecord")
        .Array("TireSlipEffects", "TireEffectRecord");
    schema.Class("emittergroup").Array("Emitters", "Attrib::RefSpec").Field("FarClip", "float");
    schema.Class("emitterdata").Field("Life", "float");
    db.ExportClass("simsurface").ExportClass("emittergroup").ExportClass("emitterdata");
    db.Collection("emitterdata", "puff").Set("Life", 1.0f);
    for (const char *group : {"slip_dry", "slip_rain", "slip_flat", "slide", "drive"})
        db.Collection("emittergroup", group)
            .Set("FarClip", 50.0f)
            .SetArray("Emitters", {AttribValue::Ref("emitterdata", "puff")});
    db.Collection("simsurface", "null").Set("GROUND_FRICTION", 0.25f);
    db.Collection("simsurface", "unknown").Set("GROUND_FRICTION", 0.5f);
    // The slip array is indexed by condition: 0 dry, 1 rain, 2 flat, with flat winning over rain.
    // Slide and drive have one record, used in every condition. The order of these entries
    // therefore matters.
    db.Collection("simsurface", "asphalt")
        .SetArray("TireSlipEffects", {Fx("slip_dry", 0, 10), Fx("slip_rain", 0, 10), Fx("slip_flat", 0, 10)})
        .SetArray("TireSlideEffects", {Fx("slide", 0, 10)})
        .SetArray("TireDriveEffects", {Fx("drive", 0, 10)});
    db.Collection("simsurface", "gravel").SetArray("TireSlipEffects", {Fx("slip_dry", 0, 10)});
    // Same group as asphalt's first slip record but with 3 as both ends of the range, so a change
    // to this surface alters the range without altering the key.
    db.Collection("simsurface", "still").SetArray("TireSlipEffects", {Fx("slip_dry", 3, 3)});
    db.Collection("simsurface", "plain").SetArray("TireSlipEffects", {Fx("default", 0, 10)});
}

// A world loaded as the world tests load theirs, on this test's own vault: asphalt at height 0
// over render x 0 to 8, gravel at 0.5 over render x -8 to 0, render y -8 to 8 (collision axes:
// x = -render y, y = render z, z = render x); the skid pools, the emitter system, and a tyre.
class TyreState : public ::testing::Test
{
  protected:
    // The order matters: surfaces, then the world and its packs, then the collider, then the
    // emitter and skid systems, and last the tyre that uses them all. A failed ASSERT leaves the
    // rest undone but TearDown still runs, so it tests the collider and the world for null.
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        SimSurface::InitSystem();
        WWorld::Init();
        PackDesc pack(1);
        ArticleDesc asphalt;
        asphalt.strips = {GroundStrip(-8, 0, 8, 8, 0.0f, 2)};
        asphalt.surfaces = {"asphalt"};
        ArticleDesc gravel;
        gravel.strips = {GroundStrip(-8, -8, 8, 0, 0.5f, 2)};
        gravel.surfaces = {"gravel"};
        for (const ArticleDesc *a : {&asphalt, &gravel})
        {
            InstanceDesc i;
            i.article = pack.Article(*a);
            pack.Instance(i);
        }
        WorldDesc desc(-50, -50, 10, 10, 10);
        desc.FileInstances(pack);
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
        collider = WCollider::Create(0, WCollider::kColliderShape_Sphere, WCollider::kCheck_Faces, 0);
        collider->Refresh({0, 0, 0}, 60.0f, false);
        EmitterSystem::Init();
        gEmitterSystem.DestroyAllGroups();
        InitClans();
        InitSkids(kNumSkidSets);
        savedCops = numCopsActiveView;
        numCopsActiveView = 0;
        tyre = std::make_unique<TireState>();
        bIdentity(&matrix);
    }
    void TearDown() override
    {
        // Tyres go while the skid pools and emitter groups still exist, since a tyre's destructor
        // unhooks its groups and would otherwise touch freed ones.
        tyre.reset();
        other.reset();
        CloseSkids();
        CloseClans();
        gEmitterSystem.DestroyAllGroups();
        gEmitterSystem.ReleaseAttribWrappers();
        numCopsActiveView = savedCops;
        if (collider)
            WCollider::Destroy(collider);
        // Packs are unloaded last to first and before the world they were loaded into. Each block
        // is popped after its unloader ran, because the unloader is given the block's own bytes.
        while (!packs.empty())
        {
            Unloader(0x3B801)(Chunk(*packs.back()));
            packs.pop_back();
        }
        if (world)
        {
            WWorld::Get()->Close();
            Unloader(0x3B800)(Chunk(*world));
        }
        if (WCollisionAssets::Exists())
            WCollisionAssets::Shutdown();
        SimSurface::ShutdownSystem();
        memset(SceneryGroupEnabledTable, 0, sizeof(SceneryGroupEnabledTable));
        SetTrackOBBs(nullptr, 0);
    }
    static bChunk *Chunk(UBlock &block) { return reinterpret_cast<bChunk *>(block.Data()); }
    static bChunkLoader::Function Loader(uint32_t id) { return bChunkLoader::FindLoader(id)->GetLoaderFunction(); }
    static bChunkLoader::Function Unloader(uint32_t id) { return bChunkLoader::FindLoader(id)->GetUnloaderFunction(); }
    // As the world tests load them (world_fixture.h), on this test's own vault.
    int LoadWorld(const WorldDesc &desc)
    {
        // The block is kept only when the loader took it; otherwise it is freed on return, world
        // stays null and TearDown has nothing to unload.
        auto block = std::make_unique<UBlock>(desc.Chunk());
        const int taken = Loader(0x3B800)(Chunk(*block));
        if (taken == 1)
            world = std::move(block);
        return taken;
    }
    int LoadPack(const PackDesc &desc)
    {
        packs.push_back(std::make_unique<UBlock>(desc.Chunk()));
        const int taken = Loader(0x3B801)(Chunk(*packs.back()));
        if (taken != 1)
            packs.pop_back();
        return taken;
    }

    // Declared first so that it is built before, and destroyed after, the members below that rely
    // on its attributes.
    SimHarness vault{SimTaskOrder(), SimSubSystemNames(), &AddTyreVault};
    std::unique_ptr<UBlock> world;
    std::vector<std::unique_ptr<UBlock>> packs;
    // The tyre at render (x, y), 0.3 above z, and its world updated.
    void Place(TireState &t, float x, float y, float z, bool raining = false, bool flat = false)
    {
        t.mTirePos = bVector4(x, y, z + 0.3f, 1.0f);
        t.UpdateWorld(collider, raining, flat);
    }
    static SimSurface Surf(const char *name) { return SimSurface(Key(name)); }
    void Slip(float value) { tyre->mSlipFX.Update(value, &velocity, &matrix, kDt, tyre->mGroundPos); }
    // A skid with the tyre at the render matrix's place, moving by delta.
    void Skid(TireState &t, float x, float y, const bVector3 &delta, float intensity, float width)
    {
        bMatrix4 tyreMatrix, render;
        bIdentity(&tyreMatrix);
        bIdentity(&render);
        // The height stays 0.3 even over the gravel at 0.5: a mark lies at the road's height, not
        // at this one.
        render[3] = bVector4(x, y, 0.3f, 1.0f);
        t.DoSkids(intensity, &delta, &tyreMatrix, &render, width);
    }

    static constexpr float kDt = 1.0f / 60.0f;
    WCollider *collider = nullptr;
    unsigned int savedCops = 0;
    std::unique_ptr<TireState> tyre;
    std::unique_ptr<TireState> other;
    bMatrix4 matrix;
    bVector3 velocity{1.0f, 2.0f, 3.0f};
};

TEST_F(TyreState, RecordsFollowRainAndAFlatTyreAndOneRecordServesAll)
{
    const struct
    {
        float x, z;
        bool raining, flat;
        const char *slip;
        uint32_t drive;
    } cases[] = {
        {4, 0, false, false, "slip_dry", Key("drive")}, {4, 0, true, false, "slip_rain", Key("drive")},
        {4, 0, false, true, "slip_flat", Key("drive")}, {4, 0, true, true, "slip_flat", Key("drive")},
        {-4, 0.5f, false, false, "slip_dry", 0},        {-4, 0.5f, true, false, "slip_dry", 0},
        {-4, 0.5f, false, true, "slip_dry", 0},         {-4, 0.5f, true, true, "slip_dry", 0},
    };
    // One tyre goes through all rows, so stepping from asphalt to gravel also checks that the old
    // slide and drive keys are cleared to 0 and not left over.
    for (const auto &c : cases)
    {
        Place(*tyre, c.x, 1.0f, c.z, c.raining, c.flat);
        ASSERT_TRUE(tyre->mWPos.OnValidFace()) << c.x;
        EXPECT_FLOAT_EQ(tyre->mGroundPos.z, c.z) << c.x;
        EXPECT_FLOAT_EQ(tyre->mGroundPos.x, c.x);
        EXPECT_EQ(tyre->mSlipFX.mEmitterKey, Key(c.slip)) << c.x << " " << c.raining << c.flat;
        EXPECT_EQ(tyre->mSkidFX.mEmitterKey, c.x > 0 ? Key("slide") : 0u) << "one slide record, or none";
        EXPECT_EQ(tyre->mDriveFX.mEmitterKey, c.drive) << "a missing record reads as zero";
        EXPECT_EQ(tyre->mRaining, c.raining);
        EXPECT_EQ(tyre->mFlat, c.flat);
    }
    EXPECT_EQ(tyre->mSurface.GetConstCollection(), worldtest::Surface("gravel"));
}

TEST_F(TyreState, AGroupIsMadeOnNeedAndAnEqualRangeFreesIt)
{
    tyre->SetSurface(Surf("asphalt"));
    Place(*tyre, 4, 0, 0);
    Slip(5.0f);
    EmitterGroup *group = tyre->mSlipFX.mGroup;
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsFlagSet(SURFACE_EFFECT));
    // An input of 5 in the range 0 to 10 lies halfway: 5 / 10 = 0.5.
    EXPECT_FLOAT_EQ(group->GetIntensity(), 0.5f);
    EXPECT_FLOAT_EQ(group->GetPosition()->x, 4.0f) << "placed at the ground point";
    EXPECT_FALSE(tyre->mSlipFX.mNeedsLazyInit);

    tyre->SetSurface(Surf("still")); // the same group, a range of nothing
    EXPECT_EQ(tyre->mSlipFX.mGroup, group);
    EXPECT_FLOAT_EQ(tyre->mSlipFX.mMinVel, tyre->mSlipFX.mMaxVel);
    // SetSurface swapped the range to 3..3 and kept the group; it is this update that finds an
    // empty range and lets the group go.
    Slip(5.0f);
    EXPECT_EQ(tyre->mSlipFX.mGroup, nullptr);
    EXPECT_TRUE(tyre->mSlipFX.mNeedsLazyInit);
    // Letting go does not delete the group: it is still readable here, marked old and without a
    // subscriber, and its end is left to the emitter system.
    EXPECT_TRUE(group->IsOldSurfaceEffect()) << "orphaned to die out";
    EXPECT_EQ(group->mSubscriber, nullptr);
}

TEST_F(TyreState, TheDefaultKeyMakesNoGroup)
{
    tyre->SetSurface(Surf("plain"));
    EXPECT_EQ(tyre->mSlipFX.mEmitterKey, Key("default"));
    Slip(5.0f);
    EXPECT_EQ(tyre->mSlipFX.mGroup, nullptr);
    EXPECT_EQ(gEmitterSystem.NumGroups(), 0u);
}

TEST_F(TyreState, AGroupEmptyForMoreThanTenUpdatesIsDropped)
{
    tyre->SetSurface(Surf("asphalt"));
    // The update that makes the group also counts, as it has no particles yet: ten calls give a
    // count of 10, which is still allowed. The eleventh goes over the limit.
    for (int i = 0; i < 10; ++i)
        Slip(5.0f);
    EmitterGroup *group = tyre->mSlipFX.mGroup;
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetNumParticles(), 0u);
    EXPECT_EQ(tyre->mSlipFX.mZeroParticleFrameCount, 10);
    Slip(5.0f);
    EXPECT_EQ(tyre->mSlipFX.mGroup, nullptr);
    EXPECT_TRUE(group->IsOldSurfaceEffect());
    Slip(5.0f);
    EXPECT_NE(tyre->mSlipFX.mGroup, nullptr) << "made again on the next need";
    // The dropped group still exists, so the new one cannot have its address.
    EXPECT_NE(tyre->mSlipFX.mGroup, group);
}

TEST_F(TyreState, AGroupDeletedByTheSystemIsForgottenAndADeadTyreLeavesNoSubscriber)
{
    tyre->SetSurface(Surf("asphalt"));
    Slip(5.0f);
    ASSERT_NE(tyre->mSlipFX.mGroup, nullptr);
    // Deletion by the system reports back to the effect, which drops its pointer and also clears
    // its key and range. With key 0 there is nothing to make a group from, so the surface has to
    // be set again below.
    gEmitterSystem.DestroyAllGroups();
    EXPECT_EQ(tyre->mSlipFX.mGroup, nullptr);
    EXPECT_EQ(tyre->mSlipFX.mEmitterKey, 0u);
    EXPECT_FLOAT_EQ(tyre->mSlipFX.mMaxVel, 0.0f);
    EXPECT_TRUE(tyre->mSlipFX.mNeedsLazyInit);

    tyre->SetSurface(Surf("asphalt"));
    Slip(5.0f);
    EmitterGroup *group = tyre->mSlipFX.mGroup;
    ASSERT_NE(group, nullptr);
    tyre.reset();
    EXPECT_EQ(group->mSubscriber, nullptr);
    EXPECT_EQ(group->mDeleteCallback, nullptr);
    gEmitterSystem.DestroyAllGroups(); // would call into the freed tyre otherwise
}

TEST_F(TyreState, TheDriveEffectIsSilentWithSeveralCopsInViewAndZeroInputsFreeEverything)
{
    Place(*tyre, 4, 0, 0);
    numCopsActiveView = 2;
    tyre->DoFX(5.0f, 5.0f, 5.0f, &velocity, &matrix, kDt);
    EXPECT_NE(tyre->mSlipFX.mGroup, nullptr);
    EXPECT_NE(tyre->mSkidFX.mGroup, nullptr);
    EXPECT_EQ(tyre->mDriveFX.mGroup, nullptr);
    numCopsActiveView = 1;
    tyre->DoFX(5.0f, 5.0f, 5.0f, &velocity, &matrix, kDt);
    EmitterGroup *drive = tyre->mDriveFX.mGroup;
    ASSERT_NE(drive, nullptr);
    EXPECT_FLOAT_EQ(drive->GetPosition()->z, 0.0f);

    // The third input is not exactly zero: 1e-8 is close enough to count as none, so all three
    // groups are released.
    tyre->DoFX(0.0f, 0.0f, 1e-8f, &velocity, &matrix, kDt);
    EXPECT_EQ(tyre->mSlipFX.mGroup, nullptr);
    EXPECT_EQ(tyre->mSkidFX.mGroup, nullptr);
    EXPECT_EQ(tyre->mDriveFX.mGroup, nullptr);
    EXPECT_TRUE(drive->IsOldSurfaceEffect());

    Place(*tyre, 40, 0, 0); // off the road mesh
    EXPECT_FALSE(tyre->mWPos.OnValidFace());
    tyre->DoFX(5.0f, 5.0f, 5.0f, &velocity, &matrix, kDt);
    EXPECT_EQ(tyre->mSlipFX.mGroup, nullptr);
}

TEST_F(TyreState, AnAxleAlongTheMotionKeepsHalfTheWidthAndAtLeastThreeTenths)
{
    Place(*tyre, 4, 0, 0);
    Skid(*tyre, 4, 0, bVector3(0, 1, 0), 0.9f, 0.4f); // sliding along the axle (render y)
    SkidSet *set = tyre->mSkidMaker.pSkidSet;
    ASSERT_NE(set, nullptr);
    const SkidSegment &s = set->SkidSegments[0];
    // Half of 0.4 is 0.2, and the axle lying along the motion halves that to 0.1; 0.1 x 64 = 6.4,
    // cut to a whole 6.
    EXPECT_EQ(s.DeltaPosition[0], -6) << "0.1 of 0.4: half the mark's width, x 64";
    EXPECT_EQ(s.DeltaPosition[1], 0);
    EXPECT_EQ(s.DeltaPosition[2], 0);
    // 0.3 x 255 = 76.5, stored as 76. The 0.9 passed in has been scaled down by the direction of
    // motion, to no less than this.
    EXPECT_EQ(s.Intensity, 76) << "0.3 at least";
    EXPECT_EQ(set->TheTerrainType, 1);
    tyre->KillSkids();

    Place(*tyre, -4, 0, 0.5f);
    Skid(*tyre, -4, 0, bVector3(1, 0, 0), 0.9f, 0.4f); // moving across the axle
    set = tyre->mSkidMaker.pSkidSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->SkidSegments[0].DeltaPosition[1], 12) << "0.2: the full width";
    // Across the axle nothing is scaled down: the width gives 0.2 x 64 = 12.8, cut to 12, and the
    // intensity 0.9 x 255 = 229.5, stored as 229.
    EXPECT_EQ(set->SkidSegments[0].Intensity, 229);
    EXPECT_FLOAT_EQ(set->SkidSegments[0].Position[2], 0.5f) << "on the road";
}

TEST_F(TyreState, ALowIntensityNoWidthOrNoFaceEndsTheSkid)
{
    Place(*tyre, 4, 0, 0);
    const struct
    {
        float intensity, width;
    } cases[] = {{0.3f, 0.4f}, {0.9f, 0.0f}};
    for (const auto &c : cases)
    {
        // A mark must be under way first, or the null check after the second call would prove
        // nothing.
        Skid(*tyre, 4, 0, bVector3(1, 0, 0), 0.9f, 0.4f);
        ASSERT_NE(tyre->mSkidMaker.pSkidSet, nullptr);
        Skid(*tyre, 5, 0, bVector3(1, 0, 0), c.intensity, c.width);
        EXPECT_EQ(tyre->mSkidMaker.pSkidSet, nullptr) << c.intensity << " " << c.width;
    }
    Skid(*tyre, 4, 0, bVector3(1, 0, 0), 0.9f, 0.4f);
    Place(*tyre, 40, 0, 0);
    Skid(*tyre, 40, 0, bVector3(1, 0, 0), 0.9f, 0.4f);
    EXPECT_EQ(tyre->mSkidMaker.pSkidSet, nullptr);
}

TEST_F(TyreState, NoSkidContinuesAcrossARaceRestart)
{
    other = std::make_unique<TireState>();
    // A tyre joins the end of gTireStateList when built and leaves it when destroyed, which is how
    // the restart call can reach tyres it is not given.
    EXPECT_EQ(gTireStateList.GetTail(), other.get());
    Place(*tyre, 2, 1, 0);
    Place(*other, 2, -1, 0);
    // The step from 2 to 6 matches the delta of 4, so the second call extends the first mark: one
    // segment, then two.
    for (float x : {2.0f, 6.0f})
    {
        Skid(*tyre, x, 1, bVector3(4, 0, 0), 0.9f, 0.4f);
        Skid(*other, x, -1, bVector3(4, 0, 0), 0.9f, 0.4f);
    }
    ASSERT_NE(tyre->mSkidMaker.pSkidSet, nullptr);
    EXPECT_EQ(tyre->mSkidMaker.pSkidSet->NumSkidSegments, 2);
    KillSkidsOnRaceRestart();
    EXPECT_EQ(tyre->mSkidMaker.pSkidSet, nullptr);
    EXPECT_EQ(other->mSkidMaker.pSkidSet, nullptr);
    EXPECT_TRUE(SkidSetList.IsEmpty());
    Skid(*tyre, 7, 1, bVector3(1, 0, 0), 0.9f, 0.4f);
    ASSERT_NE(tyre->mSkidMaker.pSkidSet, nullptr);
    EXPECT_EQ(tyre->mSkidMaker.pSkidSet->NumSkidSegments, 1) << "a new mark";
    other.reset();
    EXPECT_EQ(gTireStateList.GetTail(), tyre.get());
}
} // namespace
