/*
 * Builds track chunks in memory, loads them, and checks what the loaders leave in global scenery
 * lists, lookup tables and the model pool. A test fills a description, a writer function turns it
 * into bytes, and a LoadedChunks object loads them and unloads them again when destroyed. Sections
 * hold pointers into override, group and hierarchy data, so those chunks are loaded before the
 * section and released after it. The preculler tests instead run script text against a global bit
 * field. Because this state is shared by the whole process, the fixtures save and restore what
 * they change.
 */
#include "track/scenery.h"

#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "base/vell_script.h"
#include "data/resource_file.h"
#include "physics/scenery_model.h"
#include "render/models.h"
#include "support/render_writer.h"
#include "support/report_log.h"
#include "support/scenery_writer.h"
#include "track/loading_track_entry.h"
#include "track/scenery_group.h"
#include "track/scenery_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace
{
using namespace testsupport;

constexpr uint32_t kHigh = 0x1001, kMedium = 0x1002, kLow = 0x1003;

// Models come from the renderer's pool; every test leaves no scenery loaded and the group table
// as it found it.
class Scenery : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The pool has to exist before its slots can be counted, and the count has to be taken
        // before a test loads anything, since TearDown compares against it.
        eInitModels();
        mModelsBefore = eModelSlotPool->CountAllocatedSlots();
        memcpy(mGroups, SceneryGroupEnabledTable, sizeof(mGroups));
    }
    void TearDown() override
    {
        // Unloading comes first: the checks below look at the globals after the last chunk has
        // gone, so a leaked model or a stale list head fails the test that caused it.
        mChunks.clear();
        EXPECT_EQ(ScenerySectionHeaderList, nullptr);
        EXPECT_EQ(SceneryOverrideInfoTable, nullptr);
        EXPECT_EQ(SceneryGroupList, nullptr);
        EXPECT_EQ(eModelSlotPool->CountAllocatedSlots(), mModelsBefore);
        memcpy(SceneryGroupEnabledTable, mGroups, sizeof(mGroups));
    }
    // The returned reference stays valid when later loads make the vector grow, because the vector
    // moves only the owning pointers and not the LoadedChunks objects.
    LoadedChunks &Load(const std::vector<uint8_t> &bytes)
    {
        mChunks.push_back(std::make_unique<LoadedChunks>(bytes));
        return *mChunks.back();
    }
    // kind is an index into the description's kinds list, so At(1, 5, 0) places the second kind at
    // x = 5. Fields not set here keep the description's defaults.
    static SceneryInstanceDesc At(int kind, float x, float y, uint32_t flags = 0)
    {
        SceneryInstanceDesc s;
        s.kind = kind;
        s.position[0] = x;
        s.position[1] = y;
        s.flags = flags;
        return s;
    }

    std::vector<std::unique_ptr<LoadedChunks>> mChunks;
    int mModelsBefore = 0;
    unsigned char mGroups[kNumSceneryGroups];
};

// Ties the numeric constants to the hash function. The order matters too: index 0 is the specular
// name and index 1 the dome.
TEST_F(Scenery, ReservedHashesAreTheSkysModelNames)
{
    EXPECT_EQ(bStringHash("SKY_SPECULAR"), kSceneryReservedModelHashes[0]);
    EXPECT_EQ(bStringHash("SKYDOME"), kSceneryReservedModelHashes[1]);
}

TEST_F(Scenery, SectionBindsOneModelPerDistinctHashWithFallbacks)
{
    ScenerySectionDesc d;
    d.sectionNumber = 305;
    // The four hashes stand for the high, medium, low and reflection levels, and 0 means no model
    // named. The kinds cover one level filled, one hash used twice, and reserved hashes only.
    d.kinds = {{"MEDIUM_ONLY", {0, kMedium, 0, 0}},
               {"SHARED", {kHigh, kMedium, kHigh, 0}},
               {"SKY", {kSceneryReservedModelHashes[1], kSceneryReservedModelHashes[0], 0, 0}}};
    d.instances = {At(0, 0, 0), At(1, 5, 0), At(2, 9, 0)};
    Load(ScenerySectionChunk(d));
    ScenerySectionHeader *h = GetScenerySectionHeader(305);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ChunksLoaded, 1);
    EXPECT_EQ(h->NumSceneryInfo, 3);
    EXPECT_EQ(h->NumSceneryInstances, 3);
    EXPECT_EQ(h->NumSceneryTreeNodes, 1);
    // Medium only: the medium model stands in for high and low.
    const SceneryInfo &medium = h->pSceneryInfo[0];
    ASSERT_NE(medium.pModel[SCENERY_DETAIL_MEDIUM], nullptr);
    EXPECT_EQ(medium.pModel[SCENERY_DETAIL_MEDIUM]->GetNameHash(), kMedium);
    EXPECT_EQ(medium.pModel[SCENERY_DETAIL_HIGH].Get(), medium.pModel[SCENERY_DETAIL_MEDIUM].Get());
    EXPECT_EQ(medium.pModel[SCENERY_DETAIL_LOW].Get(), medium.pModel[SCENERY_DETAIL_MEDIUM].Get());
    EXPECT_EQ(medium.pModel[SCENERY_DETAIL_REFLECTION], nullptr);
    // The same hash on two levels shares one model.
    const SceneryInfo &shared = h->pSceneryInfo[1];
    EXPECT_EQ(shared.pModel[SCENERY_DETAIL_LOW].Get(), shared.pModel[SCENERY_DETAIL_HIGH].Get());
    EXPECT_NE(shared.pModel[SCENERY_DETAIL_MEDIUM].Get(), shared.pModel[SCENERY_DETAIL_HIGH].Get());
    // Reserved hashes are not zero, yet they get no model on any level.
    for (const bPtr32<eModel> &m : h->pSceneryInfo[2].pModel)
        EXPECT_EQ(m, nullptr);
    // Sharing works within a kind, not across kinds: the first kind owns one model, the second
    // owns two (kHigh and its own kMedium), the sky kind none, so 1 + 2 + 0 = 3.
    EXPECT_EQ(eModelSlotPool->CountAllocatedSlots(), mModelsBefore + 3);
    EXPECT_EQ(FindSceneryInfo(kHigh), &h->pSceneryInfo[1]);
    EXPECT_EQ(FindSceneryInstance(kHigh), &h->pSceneryInstance[1]);
    EXPECT_EQ(FindSceneryInfo(kLow), nullptr);
}

TEST_F(Scenery, MovedSectionRelinksKeepingItsModels)
{
    ScenerySectionDesc d;
    d.kinds = {{"K", {kHigh, kMedium, 0, 0}}};
    d.instances = {At(0, 3, 4)};
    LoadedChunks &chunks = Load(ScenerySectionChunk(d));
    ScenerySectionHeader *h = GetScenerySectionHeader(d.sectionNumber);
    ASSERT_NE(h, nullptr);
    eModel *high = h->pSceneryInfo[0].pModel[SCENERY_DETAIL_HIGH];
    const int models = eModelSlotPool->CountAllocatedSlots();
    // A non-zero offset tells the unloader that the chunk is being moved: it unlinks the header
    // but leaves the models allocated. The bytes stay in place here, so the relinked header must
    // have the same address as h.
    ChunkMovementOffset = 64;
    EXPECT_EQ(UnloaderScenery(chunks.First()), 1);
    EXPECT_EQ(GetScenerySectionHeader(d.sectionNumber), nullptr);
    EXPECT_EQ(eModelSlotPool->CountAllocatedSlots(), models);
    EXPECT_EQ(LoaderScenery(chunks.First()), 1);
    // Reset before the ASSERT below, which can leave the test early. With the offset still set,
    // the unload in TearDown would keep the models and the slot count would be wrong.
    ChunkMovementOffset = 0;
    ASSERT_EQ(GetScenerySectionHeader(d.sectionNumber), h);
    EXPECT_EQ(h->pSceneryInfo[0].pModel[SCENERY_DETAIL_HIGH].Get(), high);
    EXPECT_EQ(eModelSlotPool->CountAllocatedSlots(), models);
    EXPECT_FLOAT_EQ(h->pSceneryInstance[0].Position[1], 4.0f);
}

TEST_F(Scenery, LetterZSectionsGoFirstOthersInLoadOrder)
{
    // 2601 is section 1 of letter 26, Z. It is loaded second but must come out at the head of the
    // list, while 101 and 102 keep their load order.
    for (int number : {101, 2601, 102})
    {
        ScenerySectionDesc d;
        d.sectionNumber = number;
        Load(ScenerySectionChunk(d));
    }
    std::vector<int> order;
    for (ScenerySectionHeader *h = ScenerySectionHeaderList; h != nullptr; h = h->Next)
        order.push_back(h->SectionNumber);
    EXPECT_EQ(order, (std::vector<int>{2601, 101, 102}));
    // Index 1 is the chunk of section 2601, the current list head, so this covers unlinking the
    // head. The null pointer left in the vector is harmless to the clear() in TearDown.
    mChunks[1].reset();
    EXPECT_EQ(GetScenerySectionHeader(2601), nullptr);
    EXPECT_EQ(ScenerySectionHeaderList->SectionNumber, 101);
}

TEST_F(Scenery, SectionWithIndicesPastItsTablesIsRefused)
{
    struct Case
    {
        const char *name;
        void (*damage)(ScenerySectionDesc &);
        const char *reason;
    };
    // The undamaged section has one kind and one instance, so only index 0 is valid in either
    // table. In tree children, a value of 0 or more is an instance and -n is node n. With one
    // node, -1 therefore points past the table; with two, {-1, -1} names node 1 twice. In the loop
    // case node 1 is a child of node 0 and of itself, so it is also reported as having two
    // parents.
    const Case cases[] = {
        {"kind", [](ScenerySectionDesc &d) { d.instances[0].kind = 1; }, "object kind past the table"},
        {"preculler", [](ScenerySectionDesc &d) { d.instances[0].precullerIndex = 0; }, "preculler bits past"},
        {"tree instance", [](ScenerySectionDesc &d) { d.tree = {{{}, {}, {0, 2}}}; }, "instance past the table"},
        {"tree node", [](ScenerySectionDesc &d) { d.tree = {{{}, {}, {-1}}}; }, "node past the table"},
        {"two parents", [](ScenerySectionDesc &d) { d.tree = {{{}, {}, {-1, -1}}, {{}, {}, {0}}}; }, "two parents"},
        {"loop", [](ScenerySectionDesc &d) { d.tree = {{{}, {}, {-1}}, {{}, {}, {-1}}}; }, "two parents"},
        {"child count", [](ScenerySectionDesc &d) { d.tree = {{{}, {}, {0, 0, 0, 0, 0, 0}}}; }, "child count"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ScenerySectionDesc d;
        d.kinds = {{"K", {kHigh, 0, 0, 0}}};
        d.instances = {At(0, 0, 0)};
        c.damage(d);
        // Created before the load so that it captures the loader's report.
        ReportLog log;
        LoadedChunks chunks(ScenerySectionChunk(d));
        EXPECT_EQ(GetScenerySectionHeader(d.sectionNumber), nullptr);
        EXPECT_NE(log.Text().find(c.reason), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("refused at offset"), std::string::npos);
        // Checked while the chunk object is still alive: the refusal itself must leave no models
        // behind, without help from an unload.
        EXPECT_EQ(eModelSlotPool->CountAllocatedSlots(), mModelsBefore);
    }
}

// Instance 0 may be mirrored; its group holds override entry 1.
class SceneryGroups : public Scenery
{
  protected:
    void SetUp() override
    {
        Scenery::SetUp();
        ScenerySectionDesc d;
        d.sectionNumber = 101;
        d.kinds = {{"DOOR", {kHigh, 0, 0, 0}}};
        // 0x20000 is an extra bit outside the low 16. The tests use it to show that enabling a
        // group preserves the instance's other flags.
        d.instances = {At(0, 0, 0, SCENERY_FLAG_MIRRORABLE | 0x20000), At(0, 4, 0)};
        // Elements 0, 3 and 6 form the first column: 0, -8192, -32768. The last is the one int16_t
        // value whose negation does not fit, so mirroring has to clamp it.
        d.instances[0].rotation = {0, 8192, 0, -8192, 0, 0, -32768, 0, 8192};
        d.hookups = {{0, 1}};
        // Load order fixes the indices used later: mChunks[0] holds the overrides, mChunks[1] the
        // groups, and the section comes last.
        Load(SceneryOverridesChunk({{101, 1, SCENERY_FLAG_HIDDEN}, {101, 0, 0}, {102, 0, 0}}));
        Load(SceneryGroupsChunk({{"SCENERY_GROUP_DOOR", 7, {1}, true, true}, {"SCENERY_GROUP_EMPTY", 9, {}}}));
        Load(ScenerySectionChunk(d));
        header = GetScenerySectionHeader(101);
        ASSERT_NE(header, nullptr);
        door = &header->pSceneryInstance[0];
    }
    void TearDown() override
    {
        // The standard does not specify the order in which clear() destroys elements, so the
        // section is removed explicitly.
        mChunks.pop_back(); // the section before the tables it refers to
        Scenery::TearDown();
    }
    std::array<int16_t, 3> FirstColumn() const { return {door->Rotation[0], door->Rotation[3], door->Rotation[6]}; }

    const unsigned int kDoor = bStringHash("SCENERY_GROUP_DOOR");
    ScenerySectionHeader *header = nullptr;
    SceneryInstance *door = nullptr;
};

TEST_F(SceneryGroups, LoadAppliesTheSectionsHookedUpEntries)
{
    EXPECT_EQ(header->pSceneryInstance[1].ExcludeFlags, SCENERY_FLAG_HIDDEN);
    EXPECT_EQ(door->ExcludeFlags, SCENERY_FLAG_MIRRORABLE | 0x20000);
    // Each slot holds the index of the first entry whose section number is not below the slot's.
    // Section 101 thus owns entries 0 and 1, from slot 101 up to slot 102, and section 102 owns
    // entry 2. Slots after the last section hold the entry count, 3.
    EXPECT_EQ(SceneryOverrideHashTable[0], 0);
    EXPECT_EQ(SceneryOverrideHashTable[101], 0);
    EXPECT_EQ(SceneryOverrideHashTable[102], 2);
    EXPECT_EQ(SceneryOverrideHashTable[103], 3);
    EXPECT_EQ(SceneryOverrideHashTable[256], 3);
    EXPECT_EQ(FindSceneryGroup(kDoor)->GroupNumber, 7);
    EXPECT_EQ(FindSceneryGroup(bStringHash("NO_SUCH_GROUP")), nullptr);
}

TEST_F(SceneryGroups, MirroringFlipsOnceAndDisablingHidesWithoutFlipping)
{
    EnableSceneryGroup(kDoor, true);
    // Only the first column is negated: 0, -8192, -32768 becomes 0, 8192, 32767, the last value
    // clamped from 32768.
    EXPECT_EQ(FirstColumn(), (std::array<int16_t, 3>{0, 8192, 32767}));
    EXPECT_EQ(door->Rotation[1], 8192); // other columns kept
    EXPECT_EQ(door->ExcludeFlags, SCENERY_FLAG_MIRRORABLE | 0x20000 | SCENERY_FLAG_MIRRORED);
    EXPECT_EQ(SceneryGroupEnabledTable[7], SCENERY_GROUP_ENABLED | SCENERY_GROUP_MIRRORED | SCENERY_GROUP_DRIVE_THROUGH);
    // Enabling again with the same mirror setting must not flip back; the MIRRORED flag on the
    // instance records that the flip was done.
    EnableSceneryGroup(kDoor, true);
    EXPECT_EQ(FirstColumn(), (std::array<int16_t, 3>{0, 8192, 32767}));
    DisableSceneryGroup(kDoor);
    EXPECT_EQ(FirstColumn(), (std::array<int16_t, 3>{0, 8192, 32767}));
    // The table entry drops to 0, but the instance keeps MIRRORED, since its rotation is still
    // flipped. The next enable relies on that flag to know whether to flip.
    EXPECT_EQ(door->ExcludeFlags & 0xFFFF, SCENERY_FLAG_MIRRORED | SCENERY_FLAG_HIDDEN);
    EXPECT_EQ(SceneryGroupEnabledTable[7], 0);
    EnableSceneryGroup(kDoor, false);
    // Flipping back negates the clamped value, so the column ends at -32767 rather than the
    // original -32768.
    EXPECT_EQ(FirstColumn(), (std::array<int16_t, 3>{0, -8192, -32767}));
    EXPECT_EQ(door->ExcludeFlags & 0xFFFF, 0u);
    EXPECT_EQ(SceneryGroupEnabledTable[7], SCENERY_GROUP_ENABLED | SCENERY_GROUP_DRIVE_THROUGH);
}

TEST_F(SceneryGroups, DisableAllHidesEnabledGroupsAndUnknownHashesChangeNothing)
{
    EnableSceneryGroup(bStringHash("NO_SUCH_GROUP"), true);
    EXPECT_EQ(door->ExcludeFlags, SCENERY_FLAG_MIRRORABLE | 0x20000);
    EnableSceneryGroup(kDoor, false);
    DisableAllSceneryGroups();
    EXPECT_EQ(door->ExcludeFlags & 0xFFFF, SCENERY_FLAG_HIDDEN);
    EXPECT_EQ(SceneryGroupEnabledTable[7], 0);
    // Unloading the groups leaves only group 0 on.
    SceneryGroupEnabledTable[7] = 1;
    // Slot 7 was set by hand just before, because disabling had already zeroed it and the unload
    // would otherwise have nothing to clear.
    mChunks[1]->Unload();
    EXPECT_EQ(SceneryGroupEnabledTable[0], SCENERY_GROUP_ENABLED);
    EXPECT_EQ(SceneryGroupEnabledTable[7], 0);
}

TEST_F(Scenery, GroupPastItsChunkIsRefusedKeepingTheOnesBefore)
{
    std::vector<uint8_t> bytes = SceneryGroupsChunk({{"FIRST", 1, {0}}, {"SECOND", 2, {0, 1}}});
    // 8 bytes of chunk header, 24 for the first group's record including its one entry, then 14
    // into the second record. The group really holds 2 entries, so a count of 64 runs past the
    // chunk's end.
    bytes[8 + 24 + 14] = 0x40; // the second group's NumObjects: 64
    ReportLog log;
    Load(bytes);
    EXPECT_NE(FindSceneryGroup(bStringHash("FIRST")), nullptr);
    EXPECT_EQ(FindSceneryGroup(bStringHash("SECOND")), nullptr);
    // The reported offset is counted from the data after the chunk header, so the second group is
    // at 24, not 32.
    EXPECT_NE(log.Text().find("offset 24: more objects than the chunk holds"), std::string::npos) << log.Text();
}

TEST_F(Scenery, HierarchiesBindTheirNodesAndFirstOfANameWins)
{
    const uint32_t kTree = 0xABCD;
    // Both hierarchies share a name; the node count of 2 below shows that the first was kept.
    Load(SceneryHeirarchiesChunk({{kTree, {{1, kHigh}, {2, 0}}}, {kTree, {{3, kLow}}}}));
    const ModelHeirarchy *h = FindSceneryHeirarchyByName(kTree);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->mNumNodes, 2);
    ASSERT_NE(h->GetNodes()[0].mModel.Get(), nullptr);
    EXPECT_EQ(static_cast<eModel *>(h->GetNodes()[0].mModel.Get())->GetNameHash(), kHigh);
    EXPECT_EQ(h->GetNodes()[1].mModel.Get(), nullptr);
    // Only the kHigh node adds a model. The node with hash 0 has none, and the duplicate
    // hierarchy's kLow node does not allocate one.
    EXPECT_EQ(eModelSlotPool->CountAllocatedSlots(), mModelsBefore + 1);

    ScenerySectionDesc d;
    d.kinds = {{"BREAKABLE", {kMedium, 0, 0, 0}, 1.0f, kTree}};
    d.instances = {At(0, 0, 0)};
    // The hierarchies must already be loaded, because loading the section turns the kind's
    // hierarchy hash into a pointer.
    Load(ScenerySectionChunk(d));
    EXPECT_EQ(GetScenerySectionHeader(d.sectionNumber)->pSceneryInfo[0].mHeirarchy.Get(), h);
    // The section goes first, as it points into the hierarchy chunk. After the second pop h
    // dangles, so the last check looks up by name only.
    mChunks.pop_back();
    mChunks.pop_back();
    EXPECT_EQ(FindSceneryHeirarchyByName(kTree), nullptr);
}

TEST_F(Scenery, LightContextsFillTheirTableUnlessPastIt)
{
    ReportLog log;
    // A table of 4 takes context numbers 0 to 3. Number 2 fills its slot; number 4 is the first
    // one past the end and is reported without stopping the load.
    Load(SceneryLightingChunk(4, {{2, 1}, {4, 0}}));
    ASSERT_EQ(MaxSceneryLightContexts, 4);
    EXPECT_NE(LightTable, nullptr);
    EXPECT_NE(SceneryLightContextTable[2].Get(), nullptr);
    EXPECT_EQ(SceneryLightContextTable[0].Get(), nullptr);
    EXPECT_NE(log.Text().find("context number past the table"), std::string::npos) << log.Text();
    // Unloads early so the test can see the table pointer and size reset; TearDown then finds an
    // empty vector.
    mChunks.clear();
    EXPECT_EQ(SceneryLightContextTable, nullptr);
    EXPECT_EQ(MaxSceneryLightContexts, 0);
}

class PrecullerScript : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The bits are saved but not cleared, so a test that needs an empty field has to apply its
        // script with reset set.
        memcpy(mSaved, gPrecullerBooBooManager.BitField, sizeof(mSaved));
        mTrack = TrackInfo::LoadedTrackInfo;
        memset(&track, 0, sizeof(track));
        strcpy(track.RegionName, "L2RA");
        // The global points at a fixture member, so TearDown must put the old pointer back before
        // the fixture is destroyed.
        TrackInfo::LoadedTrackInfo = &track;
    }
    void TearDown() override
    {
        memcpy(gPrecullerBooBooManager.BitField, mSaved, sizeof(mSaved));
        TrackInfo::LoadedTrackInfo = mTrack;
    }
    static void Apply(const std::string &text, bool reset)
    {
        VellScript script;
        script.Init("TRACKS\\PrecullerBooBooScript.hoo", text.c_str(), static_cast<int>(text.size()));
        ApplyPrecullerBooBooScript(script, reset);
    }
    // Goes from world position to cell number to bit, so two positions in the same cell give the
    // same answer.
    static bool IsSet(float x, float y)
    {
        return gPrecullerBooBooManager.IsSet(PrecullerBooBooManager::GetSectionNumber(bVector3(x, y, 0.0f)));
    }

    TrackInfo track;
    TrackInfo *mTrack = nullptr;
    unsigned char mSaved[sizeof(PrecullerBooBooManager::BitField)];
};

TEST_F(PrecullerScript, CellsOfTheLoadedRegionAreSetAndCleared)
{
    // Cell 771 lies in byte 771 / 8 = 96, with remainder 3. GetBit returns the mask 1 << 3 = 8,
    // not the bit's index.
    EXPECT_EQ(PrecullerBooBooManager::GetSectionNumber(bVector3(100.0f, 200.0f, 0.0f)), 771);
    EXPECT_EQ(PrecullerBooBooManager::GetByte(771), 96);
    EXPECT_EQ(PrecullerBooBooManager::GetBit(771), 8);
    gPrecullerBooBooManager.Set(5, true);
    // Commands run in order. The region name matches regardless of case, another region's line and
    // the unknown FLIP are skipped, and the CLR at (1010, 2010) clears the cell set from (1000,
    // 2000), since both positions fall in one cell.
    Apply(PrecullerScriptText({{"l2ra", "SET", 100, 200, 0},
                               {"L2RA", "SET", 1000, 2000, 0},
                               {"OTHER", "SET", 300, 300, 0},
                               {"L2RA", "FLIP", 600, 600, 0},
                               {"L2RA", "CLR", 1010, 2010, 5}}),
          true);
    EXPECT_FALSE(gPrecullerBooBooManager.IsSet(5)); // reset first
    EXPECT_TRUE(IsSet(100, 200));
    EXPECT_FALSE(IsSet(1000, 2000));
    EXPECT_FALSE(IsSet(300, 300));
    EXPECT_FALSE(IsSet(600, 600));
    // Without reset, the cell set by the previous script survives beside the new one.
    Apply(PrecullerScriptText({{"L2RA", "SET", 0, 0, 0}}), false);
    EXPECT_TRUE(IsSet(100, 200));
    EXPECT_TRUE(IsSet(0, 0));
}

TEST_F(PrecullerScript, ShortCommandAndNoTrackChangeNothing)
{
    // The first line lacks its coordinates and the second even its command. Had missing
    // coordinates been read as 0, the cell at the origin would be set.
    Apply("BOOBOO: L2RA 0 SET\nBOOBOO: L2RA\n", true);
    for (unsigned char b : gPrecullerBooBooManager.BitField)
        ASSERT_EQ(b, 0);
    TrackInfo::LoadedTrackInfo = nullptr;
    // With no track loaded there is no region to match, so even a well-formed command sets
    // nothing.
    Apply(PrecullerScriptText({{"L2RA", "SET", 0, 0, 0}}), true);
    EXPECT_FALSE(IsSet(0, 0));
}
} // namespace
