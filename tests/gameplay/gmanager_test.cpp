/*
 * Builds small gameplay packs in memory and checks how GManager starts up from them, streams
 * vaults in and out, and begins and ends gameplay. A pack is two files: the pack itself, from
 * which vaults are loaded, and a compressed twin, from which they are measured at start-up. gpcore
 * stays resident, while bins and races take turns in one bin slot and one race slot sized from the
 * largest measured footprint. Tests make the two files disagree to provoke a load failure after a
 * successful start-up. The damaged-pack table at the end checks that each refusal gives its reason
 * and leaves none of the transient vaults registered.
 */
#include "gameplay/gmanager.h"

#include "attrib/asset.h"
#include "attrib/attrib_key.h"
#include "gameplay/gactivity.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/lua_hooks.h"
#include "main/config_item.h"
#include "support/race_writer.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
using testsupport::AttribValue;
using testsupport::CollectionKey;
using testsupport::GameplayPackWriter;

// gpcore: three world activities; two bins, each with an activity, the first with a race whose
// own vault holds the race's activity.
GameplayPackWriter StreamingPack(uint32_t stateTableReserve = 0)
{
    // The names tie the parts together: Bin("bin_1", "bin1") pairs a bin collection with the vault
    // that holds its objects, and Race puts race_a's own collection in bin1 while its objects sit
    // in the vault race_a. The race can therefore be found as soon as bin1 is loaded, before its
    // own vault is.
    GameplayPackWriter pack;
    pack.Collection("gpcore", "world/auto", "activity").Set("AutoStart", 1);
    pack.Collection("gpcore", "world/freeroam", "activity").Set("AutoStart", 1).Set("FreeRoamOnly", 1);
    pack.Collection("gpcore", "world/manual", "activity");
    pack.Bin("bin_1", "bin1");
    pack.Bin("bin_2", "bin2");
    pack.Collection("bin1", "bin1/act", "activity");
    pack.Collection("bin1", "bin1/marker", "marker");
    pack.Race("bin1", "race_a", "race_a");
    pack.Collection("bin2", "bin2/act", "activity");
    testsupport::CollectionDesc &state = pack.Collection("bin2", "bin2/state", "state");
    // A reserve makes bin2/state ask for a larger table without adding an object. Tests put a pack
    // built with 40 beside a twin built with 0 to get a bin2 that fails to load as measured.
    if (stateTableReserve)
        state.TableReserve(stateTableReserve);
    pack.Collection("bin2", "bin2/trigger", "trigger");
    pack.Collection("race_a", "race_a/handler", "messagehandler");
    return pack;
}

using MapSnapshot = std::vector<std::pair<uint32_t, const GRuntimeInstance *>>;

// Copies the instance map bucket by bucket, empty ones included, so two snapshots are equal only
// when the same keys lie in the same buckets and point to the same addresses.
MapSnapshot SnapshotMap()
{
    MapSnapshot out;
    const GManager *m = GManager::Get();
    for (unsigned int i = 0; i < m->GetInstanceHashTableSize(); ++i)
        out.emplace_back(m->GetInstanceMap()[i].mKey32, m->GetInstanceMap()[i].mInstance);
    return out;
}

// Walks each type's ring from its head and keeps the order. Two snapshots differ if an object was
// added, lost, moved within its ring or made at another address.
std::vector<std::vector<const GRuntimeInstance *>> SnapshotRings()
{
    std::vector<std::vector<const GRuntimeInstance *>> out(kGameplayObjType_Count);
    for (int t = 0; t < kGameplayObjType_Count; ++t)
    {
        const GRuntimeInstance *head = GRuntimeInstance::GetRingListHead(static_cast<GameplayObjType>(t));
        // The list is circular, so the walk ends when the next node is the head again. A null
        // head, meaning no object of that type, skips the loop and leaves an empty vector.
        for (const GRuntimeInstance *at = head; at; at = at->GetNext() == head ? nullptr : at->GetNext())
            out[t].push_back(at);
    }
    return out;
}

// Looks an activity up by the hash of its collection name. It gives null when the object does not
// exist, which the tests use to see that a vault has been evicted.
GActivity *Activity(const char *name)
{
    return GRuntimeInstance::FindObject<GActivity>(Attrib::StringToKey(name));
}

class GManagerPackTest : public testsupport::GameplayTest
{
};

TEST_F(GManagerPackTest, StartUpLoadsTheCoreAndSizesTheSlotsFromTheLargestFootprints)
{
    PutPack(StreamingPack());
    Attrib::VaultError error;
    ASSERT_TRUE(GManager::Init("GLOBAL\\GAMEPLAY.BIN", &error)) << error.mText;
    GManager *m = GManager::Get();
    ASSERT_EQ(m->GetVaultCount(), 4u);
    EXPECT_STREQ(m->GetVault(0)->GetName(), "bin1"); // name order
    EXPECT_TRUE(Vault("gpcore")->IsResident());
    // The transient vaults are still loaded after Init, because that is how they are measured.
    // They stay so until InitializeRaceStreaming takes them out, and the race database is built in
    // between.
    for (const char *name : {"bin1", "bin2", "race_a"})
    {
        ASSERT_TRUE(Vault(name)->IsLoaded()) << name << " is measured loaded";
        EXPECT_GT(Vault(name)->GetAttribObjSize(), 0u) << name;
    }
    EXPECT_EQ(m->FindVaultContaining(Attrib::StringToKey("bin2/state")), Vault("bin2"));
    EXPECT_EQ(m->FindVaultContaining(Attrib::StringToKey("nothing")), nullptr);
    // Vault names are matched with their case.
    EXPECT_EQ(m->FindVault("GPCORE"), nullptr);

    GRaceDatabase::Init();
    ASSERT_EQ(GRaceDatabase::mObj->GetBinCount(), 2u);
    EXPECT_TRUE(Vault("bin1")->IsRaceBin());
    EXPECT_FALSE(Vault("race_a")->IsRaceBin());
    m->InitializeRaceStreaming();
    EXPECT_FALSE(Vault("bin1")->IsLoaded());
    EXPECT_FALSE(Vault("race_a")->IsLoaded());
    // This FindVault asks the attribute system by file name, unlike GManager::FindVault. An
    // evicted vault stays known to the manager but is gone here.
    EXPECT_EQ(FindVault("bin1.vlt"), nullptr);
    // There is one slot for all the bins, so it has to hold the largest of them. The buffer for
    // load data serves bins and races alike, so its size is the maximum over all three vaults.
    EXPECT_EQ(m->GetBinSlotSize(), std::max(Vault("bin1")->GetFootprint(), Vault("bin2")->GetFootprint()));
    EXPECT_EQ(m->GetRaceSlotSize(), Vault("race_a")->GetFootprint());
    EXPECT_EQ(m->GetTempLoadDataSize(), std::max({Vault("bin1")->GetLoadDataSize(), Vault("bin2")->GetLoadDataSize(),
                                                  Vault("race_a")->GetLoadDataSize()}));
    // gpcore's 3 objects + 2 x the 3 of bin2.
    EXPECT_EQ(m->GetMaxObjects(), 9u);
    EXPECT_EQ(m->GetInstanceHashTableSize(), 256u);
}

// With gpcore alone there is nothing to take a maximum over, and all three sizes come out as 0.
TEST_F(GManagerPackTest, APackWithoutTransientVaultsGivesEmptySlots)
{
    GameplayPackWriter pack;
    pack.Collection("gpcore", "world/auto", "activity");
    PutFiles(pack.Pack(), pack.Lzc(true)); // the JDLZ twin
    LoadClasses(pack);
    StartUp();
    EXPECT_EQ(GManager::Get()->GetBinSlotSize(), 0u);
    EXPECT_EQ(GManager::Get()->GetRaceSlotSize(), 0u);
    EXPECT_EQ(GManager::Get()->GetTempLoadDataSize(), 0u);
}

TEST_F(GManagerPackTest, TheTwinIsNamedWithLzcInPlaceOfBinWhateverItsCase)
{
    GameplayPackWriter pack;
    pack.Collection("gpcore", "world/auto", "activity");
    // The pack is stored with a lower-case extension and its twin with an upper-case one. Init is
    // handed only the first name and has to derive the second from it.
    mem.Put("GLOBAL/gameplay.bin", pack.Pack());
    mem.Put("GLOBAL/gameplay.LZC", pack.Lzc());
    LoadClasses(pack);
    Attrib::VaultError error;
    ASSERT_TRUE(GManager::Init("GLOBAL\\gameplay.bin", &error)) << error.mText;
    EXPECT_TRUE(GManager::Get()->FindVault("gpcore")->IsResident());
}

// The transient share is twice the largest vault even when there is only one: 300 resident objects
// and a bin of 100 give 300 + 2 x 100 = 500, and a table of 1024. With no bin the limit is the 100
// resident objects, and the table has 256 entries.
TEST_F(GManagerPackTest, InstanceMapIsSizedForTheResidentAndTwoLargestTransientVaults)
{
    struct Case
    {
        int resident, transient;
        unsigned int maxObjects, tableSize;
    };
    for (const Case c : {Case{300, 100, 500, 1024}, Case{100, 0, 100, 256}})
    {
        GameplayPackWriter pack;
        for (int i = 0; i < c.resident; ++i)
            pack.Collection("gpcore", ("core" + std::to_string(i)).c_str(), "marker");
        if (c.transient)
            pack.Bin("bin_1", "bin1");
        for (int i = 0; i < c.transient; ++i)
            pack.Collection("bin1", ("bin" + std::to_string(i)).c_str(), "marker");
        PutPack(pack);
        StartUp();
        EXPECT_EQ(GManager::Get()->GetMaxObjects(), c.maxObjects);
        EXPECT_EQ(GManager::Get()->GetInstanceHashTableSize(), c.tableSize);
        // Each round starts up afresh within one fixture, so it has to undo the last one itself:
        // the race database goes first, then the manager, then the classes.
        GRaceDatabase::Shutdown();
        GManager::Shutdown();
        mClasses.reset();
    }
}

TEST_F(GManagerPackTest, LoadingABinEvictsTheRaceAndTheOldBin)
{
    PutPack(StreamingPack());
    StartUp();
    GManager *m = GManager::Get();
    // The bin is loaded before its race, since loading a bin empties the race slot too. The other
    // order would leave race_a evicted.
    ASSERT_TRUE(Load("bin1"));
    ASSERT_TRUE(Load("race_a"));
    EXPECT_EQ(m->GetBinVaultInSlot(), Vault("bin1"));
    EXPECT_EQ(m->GetRaceVaultInSlot(), Vault("race_a"));
    EXPECT_TRUE(Vault("bin1")->IsLoaded()) << "a race leaves the bin loaded";
    EXPECT_NE(FindVault("race_a.vlt"), nullptr);

    ASSERT_TRUE(Load("bin2"));
    EXPECT_FALSE(Vault("race_a")->IsLoaded());
    EXPECT_FALSE(Vault("bin1")->IsLoaded());
    EXPECT_EQ(m->GetRaceVaultInSlot(), nullptr);
    EXPECT_EQ(m->GetBinVaultInSlot(), Vault("bin2"));
    EXPECT_EQ(FindVault("race_a.vlt"), nullptr);
    // A count of -1 means the file is not registered at all, as opposed to registered with no
    // users.
    EXPECT_EQ(GetDepFileRefCount("bin1.bin"), -1);
    EXPECT_NE(Attrib::FindCollection(Attrib::StringToKey("gameplay"), Attrib::StringToKey("bin2/state")), nullptr);
}

TEST_F(GManagerPackTest, AVaultThatOutgrowsTheClassTableIsRefusedAndTheTableKept)
{
    // 3 objects at most give the class a table of 9 nodes; the bin brings 60 collections more.
    GameplayPackWriter pack;
    pack.Collection("gpcore", "world/auto", "activity");
    pack.Bin("bin_1", "bin1");
    pack.Collection("bin1", "bin1/act", "activity");
    // These collections are given no object type, so they do not raise the object limit of 1 + 2 x
    // 1 = 3, from which the class table is sized. They still need a node each, which forces the
    // table to grow during the load.
    for (int i = 0; i < 60; ++i)
        pack.Collection("bin1", ("bin1/data" + std::to_string(i)).c_str());
    PutPack(pack);
    StartUp();
    testsupport::ReportLog log;
    Attrib::VaultError error;
    // The load fails because the table grew, not because the vault is damaged. The same vault
    // therefore loads at the second try, further down.
    EXPECT_FALSE(GManager::Get()->LoadVaultSync(Vault("bin1"), &error));
    EXPECT_NE(std::string(error.mText).find("does not load as it was measured"), std::string::npos) << error.mText;
    EXPECT_FALSE(Vault("bin1")->IsLoaded());
    EXPECT_EQ(Attrib::FindCollection(Attrib::StringToKey("gameplay"), Attrib::StringToKey("bin1/data3")), nullptr);
    // The grown table was moved out of the slot, which the next load overwrites; having grown, it
    // now holds the vault, which loads as measured.
    ASSERT_TRUE(Load("bin1"));
    EXPECT_NE(Attrib::FindCollection(Attrib::StringToKey("gameplay"), Attrib::StringToKey("world/auto")), nullptr);
    EXPECT_NE(Attrib::FindCollection(Attrib::StringToKey("gameplay"), Attrib::StringToKey("bin1/data3")), nullptr);
    // Empties the bin slot. gpcore's collection must still be found afterwards, which would fail
    // if the class table lived in the slot's memory.
    GManager::Get()->GetAvailableBinSlot();
    EXPECT_NE(Attrib::FindCollection(Attrib::StringToKey("gameplay"), Attrib::StringToKey("world/auto")), nullptr);
}

TEST_F(GManagerPackTest, RepeatedLoadsAndGameplayCyclesLeaveRingListsAndMapAsTheyWere)
{
    PutPack(StreamingPack());
    StartUp();
    GManager *m = GManager::Get();
    m->BeginGameplay();
    ASSERT_TRUE(m->GetInGameplay());
    // The baseline is taken with gameplay running and no transient vault loaded, so it holds
    // gpcore's objects only. Later snapshots have to be taken in the same state to compare equal.
    const MapSnapshot map = SnapshotMap();
    const auto rings = SnapshotRings();
    ASSERT_EQ(rings[kGameplayObjType_Activity].size(), 3u);
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        ASSERT_TRUE(Load("bin1"));
        ASSERT_TRUE(Load("race_a"));
        // Streamed in during gameplay: objects made and connected at once.
        EXPECT_NE(m->FindInstance(Attrib::StringToKey("race_a/handler")), nullptr);
        EXPECT_NE(Activity("bin1/act"), nullptr);
        EXPECT_NE(Activity("race_a"), nullptr) << "a race is an activity";
        // Loading bin2 evicts race_a and bin1 together, and their objects must leave the map and
        // the rings with them. An object left behind would point into a slot that is being
        // overwritten.
        ASSERT_TRUE(Load("bin2"));
        EXPECT_EQ(m->FindInstance(Attrib::StringToKey("race_a/handler")), nullptr);
        EXPECT_EQ(Activity("bin1/act"), nullptr);
        // bin2 is still in the slot here. Asking for the slot evicts it, which brings the map back
        // to gpcore's objects before the comparison.
        m->GetAvailableBinSlot();
        EXPECT_EQ(SnapshotMap(), map) << "cycle " << cycle;
        EXPECT_EQ(SnapshotRings(), rings) << "cycle " << cycle;
        // Ending gameplay destroys the resident objects as well, though their vault stays.
        // Beginning again must put them at the same addresses and in the same ring order, as the
        // snapshots compare pointers.
        m->EndGameplay();
        EXPECT_EQ(GRuntimeInstance::GetRingListHead(kGameplayObjType_Activity), nullptr);
        EXPECT_EQ(m->FindInstance(Attrib::StringToKey("world/auto")), nullptr);
        m->BeginGameplay();
        EXPECT_EQ(SnapshotMap(), map) << "cycle " << cycle;
        EXPECT_EQ(SnapshotRings(), rings) << "cycle " << cycle;
    }
    m->EndGameplay();
}

// The streaming pack with a trigger of gpcore that names bin1's activity.
GameplayPackWriter LinkedStreamingPack(uint32_t stateTableReserve)
{
    GameplayPackWriter pack = StreamingPack(stateTableReserve);
    // The field has to be declared in the schema before a collection can set it. The link runs
    // from the resident vault into a transient one, so its target comes and goes while the trigger
    // stays.
    pack.Schema().Class("gameplay").Field("TargetActivity", "GCollectionKey");
    pack.Collection("gpcore", "world/link", "trigger").Set("TargetActivity", CollectionKey("bin1/act"));
    return pack;
}

TEST_F(GManagerPackTest, ObjectsAreConnectedAgainAfterAStreamedLoadAndAfterAFailedOne)
{
    // The file's bin2 asks for a larger table than was measured: its load fails after bin1 went.
    const GameplayPackWriter measured = LinkedStreamingPack(0);
    // The file is built with a reserve of 40 and the twin with 0. Start-up measures the smaller
    // tables and succeeds, and the difference shows only when bin2 is loaded.
    PutFiles(LinkedStreamingPack(40).Pack(), measured.Lzc());
    LoadClasses(measured);
    StartUp();
    GManager *m = GManager::Get();
    m->BeginGameplay();
    const uint32_t target = Attrib::StringToKey("TargetActivity");
    GRuntimeInstance *link = m->FindInstance(Attrib::StringToKey("world/link"));
    ASSERT_NE(link, nullptr);
    // The target's vault is not loaded yet, so the connection is empty rather than an error.
    EXPECT_EQ(link->GetConnectedInstance(target, 0), nullptr);
    ASSERT_TRUE(Load("bin1"));
    ASSERT_NE(Activity("bin1/act"), nullptr);
    EXPECT_EQ(link->GetConnectedInstance(target, 0), Activity("bin1/act")) << "connected after a streamed load";

    testsupport::ReportLog log;
    Attrib::VaultError error;
    // bin1 is evicted before bin2 is found not to fit, so the failure leaves the slot empty and
    // does not bring bin1 back. The connections must be resolved again on this path too, or the
    // trigger would keep a pointer to bin1's old activity.
    EXPECT_FALSE(m->LoadVaultSync(Vault("bin2"), &error));
    EXPECT_FALSE(Vault("bin1")->IsLoaded());
    EXPECT_EQ(link->GetConnectedInstance(target, 0), nullptr) << "nothing points into the evicted block";
    m->EndGameplay();
}

// The script's hook loads a race's vault before it runs the race, and runs no race whose vault
// cannot be loaded: it would run without its objects.
TEST_F(GManagerPackTest, TheRunHookStartsARaceOnlyOnceItsVaultLoads)
{
    // The file's race vault asks for a larger table than was measured when reserve is given.
    auto withRaceState = [](uint32_t reserve)
    {
        GameplayPackWriter pack = StreamingPack();
        testsupport::CollectionDesc &state = pack.Collection("race_a", "race_a/state", "state");
        if (reserve)
            state.TableReserve(reserve);
        return pack;
    };
    // With 0 the file and the twin agree and the race's vault loads. With 40 they disagree and it
    // does not. All else is the same, so the result depends on the load alone.
    for (const uint32_t reserve : {0u, 40u})
    {
        SCOPED_TRACE(reserve);
        const GameplayPackWriter measured = withRaceState(0);
        PutFiles(withRaceState(reserve).Pack(), measured.Lzc());
        LoadClasses(measured);
        StartUp();
        GManager *m = GManager::Get();
        m->BeginGameplay();
        ASSERT_TRUE(Load("bin1"));
        // The race's activity comes from bin1, so it exists and can be run while the vault race_a,
        // with the objects the race needs, is still out.
        GActivity *race = Activity("race_a");
        ASSERT_NE(race, nullptr);
        ASSERT_FALSE(race->IsRunning());
        ASSERT_FALSE(Vault("race_a")->IsLoaded());
        testsupport::ReportLog log;
        Activity_Run(race);
        const bool loads = reserve == 0;
        EXPECT_EQ(Vault("race_a")->IsLoaded(), loads);
        EXPECT_EQ(race->IsRunning(), loads);
        m->EndGameplay();
        GRaceDatabase::Shutdown();
        GManager::Shutdown();
        mClasses.reset();
    }
}

// SetRestartEvent keeps only the hash of an event ID. PreBeginGameplay looks up the race with that
// hash, makes it the start-up race and clears the request, and without a request it leaves the
// start-up race unset.
TEST_F(GManagerPackTest, ARestartOnReloadMakesTheRaceTheStartUpCareerRaceOnce)
{
    GameplayPackWriter pack;
    testsupport::RaceBinDesc bin;
    bin.name = "bin_1";
    bin.vault = "bin1";
    bin.binIndex = 1;
    bin.races = {testsupport::RaceDesc("race_q", "1.1.0"), testsupport::RaceDesc("race_r", "1.4.0")};
    testsupport::AddRaceBin(pack, bin);
    PutPack(pack);
    StartUp();
    GManager *m = GManager::Get();
    GRaceDatabase *db = GRaceDatabase::mObj;
    m->PreBeginGameplay();
    EXPECT_EQ(db->GetStartupRace(), nullptr) << "nothing pending, nothing set";

    // "1.4.0" is the event ID of race_r, the second race of the bin, so taking simply the first
    // race would fail the test.
    m->SetRestartEvent(Attrib::StringHash32("1.4.0"));
    ASSERT_TRUE(m->GetHasPendingRestartEvent());
    m->PreBeginGameplay();
    EXPECT_FALSE(m->GetHasPendingRestartEvent()) << "taken once";
    ASSERT_NE(db->GetStartupRace(), nullptr);
    EXPECT_EQ(db->GetStartupRace()->GetEventHash(), Attrib::StringHash32("1.4.0"));
    EXPECT_EQ(db->GetStartupRaceContext(), GRace::kRaceContext_Career);
}

TEST_F(GManagerPackTest, BeginGameplayStartsTheAutoStartActivities)
{
    PutPack(StreamingPack());
    StartUp();
    GManager *m = GManager::Get();
    ASSERT_TRUE(Load("bin1"));
    // BeginGameplay is not passed this object, yet the race context it sets is read from it below.
    // It is therefore constructed before gameplay begins and kept through all three rounds.
    GRaceStatus status(nullptr);
    // Finds the bin by the vault it names, so the test does not depend on the order of bins in the
    // database.
    for (unsigned int i = 0; i < GRaceDatabase::mObj->GetBinCount(); ++i)
    {
        if (GRaceDatabase::mObj->GetBin(i)->GetChildVault() == Vault("bin1"))
            status.SetCurrentBin(GRaceDatabase::mObj->GetBin(i));
    }
    ASSERT_NE(status.GetCurrentBin(), nullptr);

    // Free roam: every AutoStart activity, and the current bin's activity.
    m->BeginGameplay();
    EXPECT_TRUE(Activity("world/auto")->IsRunning());
    EXPECT_TRUE(Activity("world/freeroam")->IsRunning());
    EXPECT_FALSE(Activity("world/manual")->IsRunning());
    // bin1/act sets no AutoStart, and lying in the current bin's vault is not enough to start it.
    EXPECT_FALSE(Activity("bin1/act")->IsRunning());
    m->EndGameplay();

    // A career race of the current bin: the world without the free-roam-only activities.
    GRaceParameters *race = GRaceDatabase::mObj->GetRaceFromKey(Attrib::StringToKey("race_a"));
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->GetParentVault(), Vault("bin1"));
    // The custom race is freed right after it is made the start-up race, but is still read through
    // custom below. The test relies on it staying alive while it is the start-up race.
    GRaceCustom *custom = GRaceDatabase::mObj->AllocCustomRace(race);
    GRaceDatabase::mObj->SetStartupRace(custom, GRace::kRaceContext_Career);
    GRaceDatabase::mObj->FreeCustomRace(custom);
    m->BeginGameplay();
    ASSERT_NE(custom->GetRaceActivity(), nullptr);
    EXPECT_TRUE(custom->GetRaceActivity()->IsRunning());
    EXPECT_TRUE(Activity("world/auto")->IsRunning());
    EXPECT_FALSE(Activity("world/freeroam")->IsRunning());
    EXPECT_EQ(status.GetRaceContext(), GRace::kRaceContext_Career);
    EXPECT_FALSE(status.mRefreshBinAfterRace);
    m->EndGameplay();
    // EndGameplay clears the start-up race, so the next round has to allocate a custom race and
    // set it again.
    EXPECT_EQ(GRaceDatabase::mObj->GetStartupRace(), nullptr);

    // A quick race: only the race activity.
    custom = GRaceDatabase::mObj->AllocCustomRace(race);
    GRaceDatabase::mObj->SetStartupRace(custom, GRace::kRaceContext_QuickRace);
    GRaceDatabase::mObj->FreeCustomRace(custom);
    m->BeginGameplay();
    ASSERT_NE(custom->GetRaceActivity(), nullptr);
    EXPECT_TRUE(custom->GetRaceActivity()->IsRunning());
    // world/auto has AutoStart and ran in the career race. The quick-race context alone keeps it
    // from starting.
    EXPECT_FALSE(Activity("world/auto")->IsRunning());
    m->EndGameplay();
}

TEST_F(GManagerPackTest, StartWorldActivitiesWithoutFreeRoamSkipsFreeRoamOnly)
{
    PutPack(StreamingPack());
    StartUp();
    GManager *m = GManager::Get();
    // SkipFE is a global shared with other tests. It is needed only while BeginGameplay runs, so
    // it is restored straight after, before the first check.
    const int savedSkipFE = SkipFE;
    SkipFE = 1; // nothing starts with gameplay
    m->BeginGameplay();
    SkipFE = savedSkipFE;
    EXPECT_FALSE(Activity("world/auto")->IsRunning());
    m->StartWorldActivities(false);
    EXPECT_TRUE(Activity("world/auto")->IsRunning());
    EXPECT_FALSE(Activity("world/freeroam")->IsRunning());
    EXPECT_FALSE(Activity("world/manual")->IsRunning());
    // world/auto is already running at this second call, which adds the free-roam-only activity.
    m->StartWorldActivities(true);
    EXPECT_TRUE(Activity("world/freeroam")->IsRunning());
    m->EndGameplay();
}

// --- damaged packs ---

enum Damage
{
    kBadEntryCount,
    kNameOutsideBlock,
    kBlobPastFileEnd,
    kNoCore,
    kNoTwin,
    kNameTwice,
    // The one case that start-up does not notice: the twin is sound and the file differs, so Init
    // succeeds and LoadVaultSync reports the error.
    kBinDiffersFromMeasure,
    kDependsOnAnotherVault,
    kNamesAnotherVaultsBin,
};

struct DamageCase
{
    const char *name;
    Damage damage;
    const char *reason; // part of the error text
};

// Overwrites four bytes in the host's byte order. The copy works at unaligned offsets, and the
// caller must see that at + 4 does not pass the end of the vector.
void PutWord(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    memcpy(&b[at], &v, 4);
}

class GManagerDamagedPackTest : public testsupport::GameplayTest, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(GManagerDamagedPackTest, IsRefusedWithItsReasonAndNothingRegistered)
{
    const DamageCase &c = GetParam();
    GameplayPackWriter pack = StreamingPack();
    // A vault's blobs go with it: another vault that used them would read freed memory.
    if (c.damage == kDependsOnAnotherVault)
        pack.Vault("race_a").DependOn("bin1");
    if (c.damage == kNamesAnotherVaultsBin)
    {
        // "aaa" lists no ".bin" of its own, so its file is free for "bbb" to take.
        pack.Vault("aaa").BinFileName("none.bin");
        pack.Vault("bbb").BinFileName("aaa.bin");
    }
    // The images are taken after the dependency changes above and before packing, so a vault can
    // still be renamed here without touching any offsets.
    std::vector<testsupport::VaultImages> images = pack.Images();
    if (c.damage == kNoCore)
    {
        for (testsupport::VaultImages &image : images)
        {
            if (image.name == "gpcore")
                image.name = "core";
        }
    }
    std::vector<uint8_t> bin = GameplayPackWriter::Pack(images);
    // The twin is made from the intact pack. The cases below then replace the twin or shorten the
    // file, so that just one of the two is damaged.
    std::vector<uint8_t> lzc = GameplayPackWriter::Lzc(bin);
    switch (c.damage)
    {
        case kBadEntryCount:
        {
            std::vector<uint8_t> image = bin;
            // The word at offset 4 is the entry count. 0x10000 entries of 20 bytes would take
            // 1,310,720 bytes, far more than this pack has.
            PutWord(image, 4, 0x10000);
            lzc = GameplayPackWriter::Lzc(image);
            break;
        }
        case kNameOutsideBlock:
        {
            std::vector<uint8_t> image = bin;
            // Entries follow a 16-byte header and are 20 bytes each, so entry 2 starts at 16 + 20
            // * 2 = 56, the offset the expected error text quotes. Its first word is the offset of
            // its name, and 0x7FFF points past the names.
            PutWord(image, 16 + 20 * 2, 0x7FFF);
            lzc = GameplayPackWriter::Lzc(image);
            break;
        }
        case kNameTwice:
        {
            std::vector<uint8_t> image = bin;
            memcpy(&image[16 + 20], &image[16], 4); // entry 1 ("bin2") named as entry 0 ("bin1")
            lzc = GameplayPackWriter::Lzc(image);
            break;
        }
        case kBlobPastFileEnd:
            // The twin was made from the full file, so its last blob now ends beyond the shortened
            // one.
            bin.resize(bin.size() - 64);
            break;
        case kNoTwin:
            // A twin file is present, but its three bytes are no compressed pack.
            lzc = {1, 2, 3};
            break;
        default:
            break;
    }
    if (c.damage == kBinDiffersFromMeasure)
    {
        // The file's bin2 lies where the twin says, but one collection asks for a larger table
        // than was measured.
        PutFiles(StreamingPack(40).Pack(), lzc);
    }
    else
        PutFiles(bin, lzc);
    LoadClasses(pack);

    testsupport::ReportLog log;
    Attrib::VaultError error;
    if (c.damage != kBinDiffersFromMeasure)
    {
        // A refused Init must leave no manager behind, not one that is half built.
        EXPECT_FALSE(GManager::Init("GLOBAL\\GAMEPLAY.BIN", &error));
        EXPECT_EQ(GManager::Get(), nullptr);
    }
    else
    {
        ASSERT_TRUE(GManager::Init("GLOBAL\\GAMEPLAY.BIN", &error)) << error.mText;
        GRaceDatabase::Init();
        GManager::Get()->InitializeRaceStreaming();
        EXPECT_FALSE(GManager::Get()->LoadVaultSync(Vault("bin2"), &error));
        EXPECT_FALSE(Vault("bin2")->IsLoaded());
        EXPECT_EQ(GManager::Get()->GetBinVaultInSlot(), nullptr);
        EXPECT_EQ(Attrib::FindCollection(Attrib::StringToKey("gameplay"), Attrib::StringToKey("bin2/state")), nullptr);
        ASSERT_TRUE(Load("bin1")) << "the slot still serves a vault that loads as measured";
        // Evicts bin1 again, since the loop below expects no transient vault to be registered in
        // any of the cases.
        GManager::Get()->GetAvailableBinSlot();
    }
    EXPECT_NE(error.mStatus, Attrib::kVaultOk);
    EXPECT_NE(std::string(error.mText).find(c.reason), std::string::npos) << error.mText;
    for (const char *name : {"bin1", "bin2", "race_a"})
    {
        EXPECT_EQ(FindVault((std::string(name) + ".vlt").c_str()), nullptr) << name;
        EXPECT_EQ(GetDepFileRefCount((std::string(name) + ".bin").c_str()), -1) << name;
    }
    // In the remaining case start-up succeeded, so gpcore is rightly still registered.
    if (c.damage != kBinDiffersFromMeasure)
    {
        EXPECT_EQ(FindVault("gpcore.vlt"), nullptr);
    }
}

// Each reason is matched as a part of the error text. The dependency cases stop at "asset 0x", so
// the table does not have to spell out the hash that follows.
INSTANTIATE_TEST_SUITE_P(
    Table, GManagerDamagedPackTest,
    testing::Values(DamageCase{"BadEntryCount", kBadEntryCount, "entries do not fit"},
                    DamageCase{"NameOutsideBlock", kNameOutsideBlock, "entry 2 (offset 56) has its name outside"},
                    DamageCase{"BlobPastFileEnd", kBlobPastFileEnd, "lie outside the"},
                    DamageCase{"NoCore", kNoCore, "no vault \"gpcore\""},
                    DamageCase{"NoTwin", kNoTwin, "GLOBAL\\GAMEPLAY.LZC: no compressed vault pack"},
                    DamageCase{"NameTwice", kNameTwice, "entry 1 (offset 36) names vault \"bin1\" a second time"},
                    DamageCase{"BinDiffersFromMeasure", kBinDiffersFromMeasure,
                               "vault \"bin2\" does not load as it was measured"},
                    DamageCase{"DependsOnAnotherVault", kDependsOnAnotherVault,
                               "race_a.vlt: dependency 2 (asset 0x"},
                    DamageCase{"NamesAnotherVaultsBin", kNamesAnotherVaultsBin,
                               "bbb.vlt: dependency 1 (asset 0x"}),
    [](const testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });
} // namespace
