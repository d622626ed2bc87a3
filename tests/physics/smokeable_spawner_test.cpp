/*
 * Drives the loading and unloading of prop spawner packs against a small simulated world, and the
 * queue that remembers per section which props were broken. The fixture supplies one physics
 * class, one bounds entry and a table of scenery overrides; tests build pack bytes, sometimes
 * corrupt them, load them, then read the results through model counts, override flags and the
 * spawners inside the loaded block. Breaking a prop and unloading its pack leaves a record in the
 * global section queue, which the next load of that section consults. That queue, the overrides
 * and the movement offset are global state, so setup and teardown restore them around the tests.
 */
#include "physics/smokeable_spawner.h"

#include "attrib/attrib_key.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "gameplay/g_race_status.h"
#include "physics/bounds_loader.h"
#include "physics/scenery_model.h"
#include "support/bounds_writer.h"
#include "support/render_writer.h"
#include "support/report_log.h"
#include "support/scenery_writer.h"
#include "support/sim_fixture.h"
#include "support/spawner_writer.h"
#include "support/udata_writer.h"
#include "track/scenery_lookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace testsupport;

namespace
{
// "cone" is the one collection defined, so a spawner whose attribute key names anything else finds
// no attributes and gets no model.
void AddSmackables(VaultSchema &schema, VaultDesc &db)
{
    schema.Class("smackable").Field("MASS", "float");
    db.ExportClass("smackable");
    db.Collection("smackable", "cone").Set("MASS", 5.0f);
}

// Shared by the packs and the override entries; tests also use it to look up the section's record
// in the queue.
constexpr int kSection = 7;

class PropMemory : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        BoundsWriter bounds;
        // The name must match the one Cones() hashes into collisionName; without these bounds a
        // spawner gets no model.
        bounds.Add({"cone", {BoundsBox("ROOT", {0.3f, 0.5f, 0.3f}, {0, 0, 0}, 0)}, {}});
        mBounds = std::make_unique<UBlock>(bounds.Chunk());
        ASSERT_EQ(LoaderBounds(BoundsChunk()), 1);
        // The largest pack here has 258 spawners and spawner i uses entry i, so 300 entries give
        // each its own visibility flags.
        mOverrides = std::make_unique<LoadedChunks>(
            SceneryOverridesChunk(std::vector<SceneryOverrideDesc>(300, SceneryOverrideDesc{kSection, 0, 0})));
        ASSERT_NE(GetSceneryOverrideInfo(299), nullptr);
        TheSmokeableSections.ResetPropTimers();
    }
    void TearDown() override
    {
        // With a non-zero offset an unload counts as a move and keeps the models alive, so it must
        // be zero before the packs below are unloaded.
        ChunkMovementOffset = 0;
        // Unloading reads and writes the pack's own memory, so the blocks are freed afterwards.
        // The zero count then proves that no model outlived its pack, while overrides and bounds
        // are still present.
        for (auto &pack : mPacks)
            SmokeableSpawnerPack::Unloader(Chunk(*pack));
        mPacks.clear();
        EXPECT_EQ(SceneryModel::GetSceneryCount(), 0);
        mOverrides.reset();
        TheSmokeableSections.ResetPropTimers();
        UnloaderBounds(BoundsChunk());
    }

    bChunk *BoundsChunk() { return reinterpret_cast<bChunk *>(mBounds->Data()); }
    static bChunk *Chunk(UBlock &block) { return reinterpret_cast<bChunk *>(block.Data()); }
    // Spawners lie back to back in the pack, so the address of the first can be indexed like an
    // array.
    static SmokeableSpawner *Spawners(UBlock &block)
    {
        return reinterpret_cast<SmokeableSpawner *>(block.Data() + SpawnerPackWriter::SpawnerOffset(0));
    }
    // A pack of n cones, spawner i on override entry i.
    static std::vector<uint8_t> Cones(int n, int count = -1)
    {
        SpawnerPackWriter pack(kSection);
        for (int i = 0; i < n; ++i)
        {
            SpawnerDesc s;
            s.collisionName = stringhash32("cone");
            s.attributes = Attrib::StringToKey("cone");
            s.overrideInfo = static_cast<uint32_t>(i);
            s.uniqueID = static_cast<uint32_t>(100 + i);
            pack.Add(s);
        }
        // A count other than -1 goes into the header in place of the real number, which lets a
        // test claim 3 spawners while supplying 2.
        return pack.Chunk(count);
    }
    // Copies the bytes, so one vector can be loaded repeatedly in its unswapped file form. Blocks
    // are held by pointer, so the returned reference survives growth of mPacks and ends at
    // Unload(). A result of 1 means the chunk was recognised, not that its contents were accepted.
    UBlock &Load(const std::vector<uint8_t> &bytes)
    {
        mPacks.push_back(std::make_unique<UBlock>(bytes));
        EXPECT_EQ(SmokeableSpawnerPack::Loader(Chunk(*mPacks.back())), 1);
        return *mPacks.back();
    }
    void Unload(UBlock &block)
    {
        EXPECT_EQ(SmokeableSpawnerPack::Unloader(Chunk(block)), 1);
        // Erasing invalidates the iterator, hence the break. The caller's reference to the block
        // dangles from here on.
        for (auto it = mPacks.begin(); it != mPacks.end(); ++it)
            if (it->get() == &block)
            {
                mPacks.erase(it);
                break;
            }
    }
    bool Visible(int i) const { return (GetSceneryOverrideInfo(i)->ExcludeFlags & 0x10) == 0; }

    // Declared first and therefore destroyed last, after the packs, overrides and bounds.
    SimHarness sim{SimTaskOrder(), SimSubSystemNames(), &AddSmackables};
    std::unique_ptr<UBlock> mBounds;
    std::unique_ptr<LoadedChunks> mOverrides;
    std::vector<std::unique_ptr<UBlock>> mPacks;
};
} // namespace

TEST_F(PropMemory, BrokenPropsStayBrokenFor180Seconds)
{
    std::vector<uint8_t> bytes = Cones(3);
    UBlock *pack = &Load(bytes);
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 3);
    EXPECT_TRUE(Visible(0) && Visible(1) && Visible(2));
    EXPECT_EQ(Spawners(*pack)[2].mSimModel->GetSpawnerID(), 102);

    Spawners(*pack)[1].mSimModel->StartOverride(); // knocked over
    Unload(*pack);
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 0);
    SmokeableSection *record = TheSmokeableSections.Find(kSection);
    ASSERT_NE(record, nullptr);
    // Bit i stands for spawner i and is set once that prop has been broken. The record outlives
    // the pack, which is already freed here.
    EXPECT_TRUE(record->Rebuilds.Test(1));
    EXPECT_FALSE(record->Rebuilds.Test(0));

    // The two ages straddle the 180 second limit. Backdating LastLoadTime replaces running the
    // clock: at 179 the cone still gets a model but stays hidden, at 181 it is visible again.
    for (float ago : {179.0f, 181.0f})
    {
        SCOPED_TRACE(ago);
        TheSmokeableSections.Find(kSection)->LastLoadTime = Sim::GetTime() - ago;
        pack = &Load(bytes);
        EXPECT_EQ(SceneryModel::GetSceneryCount(), 3);
        EXPECT_EQ(Visible(1), ago > 180.0f);
        EXPECT_TRUE(Visible(0) && Visible(2));
        EXPECT_EQ(Spawners(*pack)[1].mSimModel->IsInstanceVisible(), ago > 180.0f);
        Unload(*pack);
    }
    // Expiry clears the bit itself, so the cone has to be broken again for the racing case below.
    EXPECT_FALSE(TheSmokeableSections.Find(kSection)->Rebuilds.Test(1));

    // While a race is actively running the memory never expires.
    pack = &Load(bytes);
    Spawners(*pack)[1].mSimModel->StartOverride();
    Unload(*pack);
    GRaceStatus race(nullptr);
    race.SetActivelyRacing(true);
    // 1000 seconds is far beyond the limit, so the race alone keeps the cone hidden. The race
    // status object must still be in scope when the pack loads.
    TheSmokeableSections.Find(kSection)->LastLoadTime = Sim::GetTime() - 1000.0f;
    pack = &Load(bytes);
    EXPECT_FALSE(Visible(1));
    EXPECT_TRUE(Visible(0));
    Unload(*pack);
}

TEST_F(PropMemory, SpawnersBeyond255AreAlwaysRebuiltAndExcludedOnesHidden)
{
    // Spawners 2 to 255 name no attributes (so the 256-model cap is not reached).
    std::vector<uint8_t> bytes = Cones(258);
    for (size_t i = 2; i < 256; ++i)
        reinterpret_cast<SmokeableSpawner *>(bytes.data() + SpawnerPackWriter::SpawnerOffset(i))->mAttributes = 1;
    UBlock *pack = &Load(bytes);
    // Models exist for spawners 0, 1, 256 and 257.
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 4);
    // One broken prop on either side of the 256 remembered bits: index 1 is recalled on the next
    // load, index 257 has no bit and comes back whole.
    Spawners(*pack)[1].mSimModel->StartOverride();
    Spawners(*pack)[257].mSimModel->StartOverride();
    Unload(*pack);
    pack = &Load(bytes);
    EXPECT_FALSE(Visible(1));
    EXPECT_TRUE(Visible(257));
    Unload(*pack);

    // Racing leaves out the props flagged 4.
    bytes = Cones(2);
    reinterpret_cast<SmokeableSpawner *>(bytes.data() + SpawnerPackWriter::SpawnerOffset(1))->mExcludeFlags = 4;
    mPacks.push_back(std::make_unique<UBlock>(bytes));
    // Performs the load by hand so that the exclusion mode can be passed to OnLoad directly. The
    // swap comes first because OnLoad works on the converted fields.
    SmokeableSpawnerPack *raw = SmokeableSpawnerPack::FromChunk(Chunk(*mPacks.back()), false);
    ASSERT_NE(raw, nullptr);
    raw->EndianSwap();
    raw->OnLoad(SmokeableSpawner::kExcludeRacing);
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 1);
    EXPECT_TRUE(Visible(0));
    EXPECT_FALSE(Visible(1));
    // A prop remembered as broken still gets a model, as the 179 second pass shows, so the null
    // pointer is what marks this one as excluded.
    EXPECT_EQ(raw->Spawners()[1].mSimModel, nullptr);
}

TEST_F(PropMemory, RelocationOnlyRepointsAndSwapsOnce)
{
    UBlock &pack = Load(Cones(2));
    EXPECT_EQ(pack.Data()[SpawnerPackWriter::kPackOffset + 14], 1); // swapped flag set
    SceneryModel *first = Spawners(pack)[0].mSimModel;

    // Copied after loading, so the copy carries live model pointers and the swapped flag, as a
    // moved block would.
    std::vector<uint8_t> moved(pack.Data(), pack.Data() + pack.Size());
    mPacks.push_back(std::make_unique<UBlock>(moved));
    UBlock &copy = *mPacks.back();
    // The non-zero offset turns the following unload and load into a move: the old block releases
    // nothing and the new one adopts the same models. It returns to zero before the final
    // Unload(), which must really delete them.
    ChunkMovementOffset = 64;
    EXPECT_EQ(SmokeableSpawnerPack::Unloader(Chunk(pack)), 1);
    EXPECT_EQ(SmokeableSpawnerPack::Loader(Chunk(copy)), 1);
    ChunkMovementOffset = 0;
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 2);
    EXPECT_EQ(Spawners(copy)[0].mSimModel, first);
    EXPECT_EQ(first->GetSpawner(), &Spawners(copy)[0]);
    // The first entry is the old block, already unloaded, so it is erased directly. The reference
    // to the copy stays valid because the vector moves pointers, not blocks.
    mPacks.erase(mPacks.begin()); // the old place is gone
    Unload(copy);
}

TEST_F(PropMemory, BadPacksAreRefusedWithAReport)
{
    struct Case
    {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *reason;
    };
    std::vector<uint8_t> shortHeader = Cones(0);
    shortHeader.resize(SpawnerPackWriter::kPackOffset + 8);
    // Byte 4 starts the chunk's size field, which leaves out the 8 byte chunk header. It has to
    // shrink with the data so that the pack header, not the chunk, is what comes up short.
    shortHeader[4] = static_cast<uint8_t>(shortHeader.size() - 8);
    // 0xFFFF reads as -1 in a signed 16-bit count, which is how the second case becomes negative.
    std::vector<Case> cases = {
        {"count past the end", Cones(2, 3), "spawners past the chunk's end"},
        {"negative count", Cones(1, 0xFFFF), "negative spawner count"},
        {"short header", shortHeader, "header past the chunk's end"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ReportLog log;
        UBlock block(c.bytes);
        // A refused pack still returns 1, because the chunk type was recognised; the report and
        // the absent models show the refusal. Unloading it must also succeed and leave no section
        // record behind.
        EXPECT_EQ(SmokeableSpawnerPack::Loader(Chunk(block)), 1);
        EXPECT_NE(log.Text().find(c.reason), std::string::npos) << log.Text();
        EXPECT_EQ(SceneryModel::GetSceneryCount(), 0);
        EXPECT_EQ(SmokeableSpawnerPack::Unloader(Chunk(block)), 1);
        EXPECT_EQ(TheSmokeableSections.GetSize(), 0);
    }
    UBlock other(Cones(1));
    // The contents remain a valid pack, so the changed ID alone makes the loader decline with 0.
    Chunk(other)->ID = 0x34028;
    EXPECT_EQ(SmokeableSpawnerPack::Loader(Chunk(other)), 0);
}

TEST(SmokeableSectionQ, FoundSectionMovesToTheHeadKeepingTheOthers)
{
    SmokeableSectionQ q;
    // Section s gets bit s, so a record whose contents were mixed up while moving would show.
    for (int s = 1; s <= 5; ++s)
        q.FindOrAdd(s)->Rebuilds.Set(static_cast<unsigned int>(s), true);
    SmokeableSection *two = q.FindOrAdd(2);
    EXPECT_EQ(two->SectionID, 2);
    EXPECT_TRUE(two->Rebuilds.Test(2));
    EXPECT_EQ(q.GetSize(), 5);
    for (int s = 1; s <= 5; ++s)
    {
        ASSERT_NE(q.Find(s), nullptr) << s;
        EXPECT_TRUE(q.Find(s)->Rebuilds.Test(static_cast<unsigned int>(s))) << s;
    }
    // Order now 1, 3, 4, 5, 2: the 92nd newer section pushes out only 1, the oldest.
    for (int s = 100; s < 192; ++s)
        q.FindOrAdd(s);
    // 5 + 92 = 97 sections against a capacity of 96, so exactly one is dropped.
    EXPECT_EQ(q.GetSize(), 96);
    EXPECT_EQ(q.Find(1), nullptr);
    EXPECT_NE(q.Find(2), nullptr);
    EXPECT_NE(q.Find(3), nullptr);
}

TEST(SmokeableSectionQ, A97thSectionDropsTheOldest)
{
    SmokeableSectionQ q;
    for (int s = 1; s <= 97; ++s)
        q.FindOrAdd(s);
    EXPECT_EQ(q.GetSize(), 96);
    EXPECT_EQ(q.Find(1), nullptr);
    EXPECT_NE(q.Find(2), nullptr);
    EXPECT_NE(q.Find(97), nullptr);
    // Resetting forgets the sections altogether, not just their times: 2 was found a moment ago
    // and is now gone.
    q.ResetPropTimers();
    EXPECT_EQ(q.Find(2), nullptr);
}

TEST_F(PropMemory, ASpawnerWithoutAttributesOrBoundsGetsNoModelAndIsHidden)
{
    std::vector<uint8_t> bytes = Cones(3);
    SmokeableSpawner *raw = reinterpret_cast<SmokeableSpawner *>(bytes.data() + SpawnerPackWriter::SpawnerOffset(0));
    // Spawner 1 fails on attributes alone and spawner 2 on bounds alone; spawner 0 stays intact
    // for comparison.
    raw[1].mAttributes = Attrib::StringToKey("missing");
    raw[2].mCollisionName = UCrc32(stringhash32("missing"));
    UBlock &pack = Load(bytes);
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 1);
    EXPECT_TRUE(Visible(0));
    EXPECT_FALSE(Visible(1));
    EXPECT_FALSE(Visible(2));
    UMath::Matrix4 m;
    ASSERT_TRUE(Spawners(pack)[0].mSimModel->GetSceneryTransform(m));
    EXPECT_EQ(m.v3.w, 1.0f);
    // No render mesh is supplied for the cone, so the spawner reports the fallback and no
    // hierarchy.
    EXPECT_EQ(Spawners(pack)[0].GetRenderMesh(), SmokeableSpawner::kFallbackRenderMesh);
    EXPECT_EQ(Spawners(pack)[0].GetRenderHeirarchy(), nullptr);
}

// A file's mSimModel word is never taken for a model: neither for a prop left out in this mode
// nor for a pack loaded before the simulation exists (swapped flag set or not).
TEST_F(PropMemory, AFilesRunTimeWordsAreClearedOnLoad)
{
    std::vector<uint8_t> bytes = Cones(2);
    SmokeableSpawner *raw = reinterpret_cast<SmokeableSpawner *>(bytes.data() + SpawnerPackWriter::SpawnerOffset(0));
    raw[1].mExcludeFlags = SmokeableSpawner::kExcludeSplitScreen;
    for (int i = 0; i < 2; ++i)
    {
        // Recognisable non-null words, different per spawner, planted where a live pointer would
        // sit after loading.
        raw[i].mSimModel.SetRaw(0x00BAD000u + static_cast<uint32_t>(i));
        raw[i].pad = 0xFFFFFFFFu;
    }
    // Keeps the process alive on a failure: a word left in place would be deleted by the unload.
    auto expectCleared = [](SmokeableSpawner &spawner) {
        EXPECT_EQ(spawner.mSimModel.Raw(), 0u);
        EXPECT_EQ(spawner.pad, 0u);
        // The range covers just the two planted values, so a genuine model pointer is never
        // overwritten and leaked.
        if (spawner.mSimModel.Raw() >= 0x00BAD000u && spawner.mSimModel.Raw() <= 0x00BAD001u)
            spawner.mSimModel = nullptr;
    };

    sim.Shutdown();
    // Split screen leaves out spawner 1, while spawner 0 gets a real model, hence the count of 1.
    sim.Init(SimTestKernel::Name(), Sim::USER_SPLIT_SCREEN);
    UBlock *pack = &Load(bytes);
    EXPECT_EQ(SceneryModel::GetSceneryCount(), 1);
    EXPECT_FALSE(Visible(1));
    expectCleared(Spawners(*pack)[1]);
    Unload(*pack);

    // A set flag must not make the loader trust the pointers. Unlike the relocation test, the
    // movement offset is zero here, so this is a fresh load even when the flag is 1.
    for (uint8_t swapped : {0, 1})
    {
        SCOPED_TRACE(swapped);
        bytes[SpawnerPackWriter::kPackOffset + 14] = swapped;
        // The pack loads with no simulation running, so no models are built, and starting the
        // simulation afterwards does not create them. Both words must therefore be zero before the
        // unload.
        sim.Shutdown();
        pack = &Load(bytes);
        sim.Init();
        for (int i = 0; i < 2; ++i)
            expectCleared(Spawners(*pack)[i]);
        Unload(*pack);
        EXPECT_EQ(SceneryModel::GetSceneryCount(), 0);
    }
}
