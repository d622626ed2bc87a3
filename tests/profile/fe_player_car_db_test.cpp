// The car stable: the default build, creation with rollback and limits, look-ups, sums, the impound
// life of a career car, and awarded rival cars.
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "profile/career_pursuit.h"
#include "profile/fe_database_entry.h"
#include "render/texture.h"
#include "support/profile_fixture.h"
#include "support/render_writer.h"
#include "ui/fe_hash.h"
#include "ui/language.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace fe_player_car_db_test
{
// Gives each test its own database, reachable through the global FEDatabase, with the stable of
// profile 0 in its default state. Tests may change the stable freely, since nothing carries over
// to the next one.
class StableTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here makes the test body be skipped, but TearDown still runs; it copes
        // because resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(mFixture.IsLoaded());
        mDatabase = std::make_unique<cFrontendDatabase>();
        FEDatabase = mDatabase.get();
        Stable().Default();
    }
    void TearDown() override
    {
        // The global is cleared before its owner frees the database, so it does not point at a
        // destroyed object in between.
        FEDatabase = nullptr;
        mDatabase.reset();
    }
    // The reference points into mDatabase and is valid only until TearDown.
    FEPlayerCarDB &Stable() { return mDatabase->GetUserProfile(0)->PlayersCarStable; }
    static uint32_t Key(const char *name) { return Attrib::StringToKey(name); }

    // Declared before mDatabase so that the loaded data is there first and goes last; members are
    // destroyed in reverse order.
    testsupport::ProfileFixture mFixture;
    std::unique_ptr<cFrontendDatabase> mDatabase;
};

TEST_F(StableTest, TheDefaultStableIsBuiltInOrderWithItsFilterBits)
{
    FEPlayerCarDB &stable = Stable();
    // Scratch, then the bonus presets (BL2..BL15, E3_DEMO_CAR) and the start preset in chunk order,
    // then the listed, instantiable stock cars with a model.
    std::vector<uint32_t> handles, filters;
    // Valid records are collected in table order, so the comparisons below check the order of the
    // build as well as its contents.
    for (const FECarRecord &car : stable.CarTable)
        if (car.IsValid())
        {
            handles.push_back(car.Handle);
            filters.push_back(car.FilterBits);
        }
    std::vector<uint32_t> wantHandles = {FEPlayerCarDB::kScratchHandle, FEHashUpper("HEROCAREERSTART")};
    // The upper half of the filter bits holds the regions, with 0xF for any, and the lower half
    // the kind: 0x20 for the scratch car, 0x10 for the start preset, 0x8 for a bonus car.
    std::vector<uint32_t> wantFilters = {0xF0020u, 0xF0010u};
    for (int i = 2; i <= 15; ++i)
    {
        wantHandles.push_back(FEHashUpper(("BL" + std::to_string(i)).c_str()));
        wantFilters.push_back(0xF0008u);
    }
    wantHandles.push_back(FEHashUpper("E3_DEMO_CAR"));
    wantFilters.push_back(0xF0008u);
    // 17 here: scratch, the start preset, the 14 rivals BL2 to BL15 and the demo car.
    const size_t firstStock = wantHandles.size();
    // The stock cars in class order, each with its own index as handle: pf_racer (region 0,
    // offered) and pf_lot (region 3, not offered); pf_template and pf_nomodel are left out.
    for (size_t i = firstStock; i < firstStock + 2; ++i)
    {
        wantHandles.push_back(static_cast<uint32_t>(i));
        // The region is a bit from bit 16 up: region 0 gives 0x10000 and region 3 gives 0x80000.
        // An offered car adds kind 0x1, one that is not offered adds 0x20. Choosing by VehicleKey
        // lets the two stock cars come in either order.
        wantFilters.push_back(stable.CarTable[i].VehicleKey == Key("pf_racer") ? 0x10001u : 0x80020u);
    }
    EXPECT_EQ(handles, wantHandles);
    EXPECT_EQ(filters, wantFilters);
    const FECarRecord &racer =
        stable.CarTable[stable.CarTable[firstStock].VehicleKey == Key("pf_racer") ? firstStock : firstStock + 1];
    EXPECT_EQ(racer.VehicleKey, Key("pf_racer"));
    EXPECT_EQ(racer.FEKey, Key("fe_racer"));
    // A stock car holds no customisation record; a car created from it needs one of its own.
    EXPECT_EQ(racer.Customization, FECarRecord::kNoCustomization);
    // Most later tests use this default car as their template, so their expected region, price and
    // name are those of pf_racer.
    EXPECT_EQ(mDatabase->GetDefaultCar(), racer.Handle);
    // "OTHERPRESET" is neither a bonus car nor the start: not in the stable.
    EXPECT_EQ(stable.GetCarRecordByHandle(FEHashUpper("OTHERPRESET")), nullptr);
    // A preset car's handle is its name's upper-case hash, not its index.
    const FECarRecord *start = stable.GetCarRecordByHandle(FEHashUpper("herocareerstart"));
    ASSERT_NE(start, nullptr);
    // The pointer difference is the table index, 1 for this car, whereas only stock cars use their
    // index as handle. Code must therefore look cars up by handle and not index the table with it.
    EXPECT_NE(start - stable.CarTable, static_cast<long>(start->Handle));
    EXPECT_TRUE(start->IsCustomized());
    EXPECT_EQ(stable.GetCustomizationRecordByHandle(start->Customization)->InstalledPhysics.Part[Physics::Upgrades::PUT_ENGINE], 1)
        << "the preset ride's upgrades";
    // The preset is remembered under bStringHashUpper, while the car's handle comes from
    // FEHashUpper; the two values are not interchangeable.
    EXPECT_EQ(stable.GetCustomizationRecordByHandle(start->Customization)->Preset,
              static_cast<int32_t>(bStringHashUpper("HEROCAREERSTART")));
}

TEST_F(StableTest, BonusKeysAreTheRivalsAndTheListedHashes)
{
    // These values fit hash * 33 + character, starting from -1: B gives 33, L gives 1165, and 2
    // gives 38495. BL1 would be 38494, so BL10 is 38494 * 33 + 48 = 1270350. The one-digit and
    // two-digit rivals thus form two separate ranges.
    EXPECT_EQ(FEHashUpper("BL2"), 38495u);
    EXPECT_EQ(FEHashUpper("BL9"), 38502u);
    EXPECT_EQ(FEHashUpper("BL10"), 1270350u);
    EXPECT_EQ(FEHashUpper("BL15"), 1270355u);
    // The lower-case name must be found too, as the hash folds case.
    for (const char *name : {"BL2", "bl15", "E3_DEMO_CAR"})
        EXPECT_TRUE(FEPlayerCarDB::IsBonusCar(name)) << name;
    // BL1 and BL16 lie just outside the rivals 2 to 15. The start car is a preset in the stable
    // but still no bonus car.
    for (const char *name : {"BL1", "BL16", "HEROCAREERSTART", ""})
        EXPECT_FALSE(FEPlayerCarDB::IsBonusCar(name)) << name;
}

TEST_F(StableTest, LookupsOfNoneAndOfFreeRecordsGiveNull)
{
    FEPlayerCarDB &stable = Stable();
    // Free records carry this very handle, so a plain search would return the first of them; the
    // look-up has to refuse the value itself.
    EXPECT_EQ(stable.GetCarRecordByHandle(FECarRecord::kFreeHandle), nullptr) << "not the first free record";
    // 0xFF is the handle of a free record, 75 is one past the last index, and 74 is a real index
    // whose record is unused. All three must give null.
    EXPECT_EQ(stable.GetCustomizationRecordByHandle(0xFF), nullptr);
    EXPECT_EQ(stable.GetCustomizationRecordByHandle(75), nullptr);
    EXPECT_EQ(stable.GetCustomizationRecordByHandle(74), nullptr) << "a free record";
    // Index 0 exists but is unused, while 25 is one past the end.
    EXPECT_EQ(stable.GetCareerRecordByHandle(0), nullptr) << "no career car yet";
    EXPECT_EQ(stable.GetCareerRecordByHandle(25), nullptr);
}

TEST_F(StableTest, CustomAndCareerCarsStopAtTheirLimits)
{
    FEPlayerCarDB &stable = Stable();
    const unsigned int stock = mDatabase->GetDefaultCar();
    ASSERT_NE(stock, FECarRecord::kFreeHandle);
    // The two kinds have separate limits, so 20 custom cars do not stop the 25 career cars. The 75
    // customisation records are not what ends either loop: 45 new cars and one record for each of
    // the 16 presets make 61.
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(stable.CreateNewCustomCar(stock), nullptr) << i;
    EXPECT_EQ(stable.CreateNewCustomCar(stock), nullptr) << "the 21st custom car";
    for (int i = 0; i < 25; ++i)
        ASSERT_NE(stable.CreateNewCareerCar(stock), nullptr) << i;
    EXPECT_EQ(stable.CreateNewCareerCar(stock), nullptr) << "the 26th career car";
    EXPECT_EQ(stable.GetNumQuickRaceCars(), 20);
    EXPECT_EQ(stable.GetNumCareerCars(), 25);
    // The 19 default cars take indices 0 to 18, the custom cars 19 to 38 and the career cars 39 to
    // 63, so index 60 is a career car.
    const FECarRecord *career = stable.GetCarRecordByHandle(stable.CarTable[60].Handle);
    ASSERT_NE(career, nullptr);
    // The racer's 0x10001 becomes 0x10002: the region half is copied and the kind is replaced, not
    // added.
    EXPECT_EQ(career->FilterBits, 0x10002u) << "the kind asked with the template's region";
}

TEST_F(StableTest, ACreateThatFailsHalfWayLeavesTheStableAsItWas)
{
    FEPlayerCarDB &stable = Stable();
    const unsigned int stock = mDatabase->GetDefaultCar();
    // Every customisation record but none taken: the car record would be made, then refused.
    std::vector<FECustomizationRecord *> taken;
    // Takes records until the creation returns null, and keeps the pointers so that one can be
    // given back later.
    while (FECustomizationRecord *record = stable.CreateNewCustomizationRecord())
        taken.push_back(record);
    // Both buffers start zero-filled and equal in size, so bytes that saving leaves untouched
    // cannot cause a difference. Comparing whole saves also catches a leftover that no getter
    // would show.
    std::vector<unsigned char> before(FEPlayerCarDB::kSaveBufferSize), after(before.size());
    stable.SaveToBuffer(before.data(), static_cast<int>(before.size()));
    EXPECT_EQ(stable.CreateNewCareerCar(stock), nullptr);
    EXPECT_EQ(stable.CreateNewCustomCar(stock), nullptr);
    EXPECT_EQ(stable.CreateNewPresetCar("OTHERPRESET"), nullptr);
    stable.SaveToBuffer(after.data(), static_cast<int>(after.size()));
    EXPECT_EQ(before, after);
    // With a customisation record but no career record the car and its record are freed again.
    taken.back()->Handle = 0xFF;
    // The mask accepts any region and the kinds in the low byte, so the number covers custom,
    // career, preset and stock cars together.
    const int cars = stable.GetNumCars(0xFFFF00FFu);
    // Uses up the career records directly, without cars. The career car limit is therefore not
    // reached, and the creation below fails only at its career record, after the car and its
    // customisation record were taken.
    for (int i = 0; i < 25; ++i)
        stable.CreateNewCareerRecord();
    EXPECT_EQ(stable.CreateNewCareerCar(stock), nullptr);
    EXPECT_EQ(stable.GetNumCars(0xFFFF00FFu), cars);
    // Exactly one customisation record was free, so it can be free now only if the failed creation
    // gave it back.
    EXPECT_TRUE(stable.CanCreateNewCustomizationRecord());
}

TEST_F(StableTest, DeletingKeepsTheSoldHistoryButNotTheFines)
{
    FEPlayerCarDB &stable = Stable();
    FECarRecord *car = stable.CreateNewCareerCar(mDatabase->GetDefaultCar());
    ASSERT_NE(car, nullptr);
    const unsigned int handle = car->Handle;
    FECareerRecord *record = stable.GetCareerRecordByHandle(car->CareerHandle);
    // The flag says whether the pursuit was evaded. This call adds the 500 bounty and one evaded
    // pursuit, the next one a busted pursuit; speeding then stands at 2 and racing at 1.
    record->CommitPursuitCarData(kFEInfraction_Speeding | kFEInfraction_Racing, 500, true);
    record->CommitPursuitCarData(kFEInfraction_Speeding, 0, false);
    // Speeding costs 100 and racing 250, so 2 * 100 + 250 = 450.
    EXPECT_EQ(stable.GetTotalFines(true), 2 * 100u + 250u);
    EXPECT_EQ(stable.GetTotalNumInfractions(true), 3);
    // The refusal must also leave the car in place, since the next call deletes it under the same
    // handle.
    EXPECT_FALSE(stable.DeleteCustomCar(handle)) << "a career car is not a custom car";
    // With true, the car's bounty, pursuits and infractions stay in the stable's totals. The
    // record pointer must not be used from here on, as its slot is free for another car.
    EXPECT_TRUE(stable.DeleteCareerCar(handle, true));
    EXPECT_EQ(stable.GetCarRecordByHandle(handle), nullptr);
    EXPECT_EQ(stable.GetTotalBounty(), 500u);
    EXPECT_EQ(stable.GetTotalEvadedPursuits(), 1);
    EXPECT_EQ(stable.GetTotalBustedPursuits(), 1);
    EXPECT_EQ(stable.GetNumInfraction(kFEInfraction_Speeding, true), 2);
    EXPECT_EQ(stable.GetTotalFines(true), 0u) << "fines do not follow a sold car";
    EXPECT_FALSE(stable.DeleteCareerCar(handle, true)) << "already gone";
}

// Each type's count times its own fine; a type without a fine collection (hit and run) adds nothing.
TEST_F(StableTest, FinesWeighEachInfractionTypeByItsOwnAmount)
{
    FEInfractionsData infractions;
    infractions.Reckless = 1;
    infractions.Assault = 2;
    infractions.HitAndRun = 3;
    // 1 * 400 + 2 * 700 = 1800; the three hit and runs add 0.
    EXPECT_EQ(infractions.GetFineValue(), 400u + 2u * 700u);
}

// Releasing a car from the impound costs a quarter of its price (the racer's 20000).
TEST_F(StableTest, TheReleaseFromTheImpoundCostsAQuarterOfTheCarsPrice)
{
    const FECarRecord *car = Stable().CreateNewCareerCar(mDatabase->GetDefaultCar());
    ASSERT_NE(car, nullptr);
    // Checked first as a precondition, because the 5000 below is a quarter of exactly this price.
    ASSERT_EQ(car->GetCost(), 20000u);
    EXPECT_EQ(car->GetReleaseFromImpoundCost(), 5000u);
}

TEST_F(StableTest, ACarHasARecordWithAPursuitOrAnInfraction)
{
    // One row per possible cause. A bounty alone makes no record, but one pursuit or one
    // infraction, served or not, is enough.
    struct Case
    {
        const char *what;
        uint32_t bounty;
        uint16_t evaded, busted, unserved, served;
        int cars;
    } cases[] = {{"clean", 0, 0, 0, 0, 0, 0},
                 {"a bounty alone", 1500, 0, 0, 0, 0, 0},
                 {"evaded, infractions waived", 1500, 2, 0, 0, 0, 1},
                 {"busted", 0, 0, 1, 0, 0, 1},
                 {"an unserved infraction", 0, 0, 0, 1, 0, 1},
                 {"a served infraction", 0, 0, 0, 0, 1, 1}};
    FEPlayerCarDB &stable = Stable();
    FECarRecord *car = stable.CreateNewCareerCar(mDatabase->GetDefaultCar());
    ASSERT_NE(car, nullptr);
    FECareerRecord *record = stable.GetCareerRecordByHandle(car->CareerHandle);
    ASSERT_NE(record, nullptr);
    for (const Case &c : cases)
    {
        // The same record is reused, so each row writes all five fields; a value left from the row
        // before would make a later row count for the wrong reason.
        record->Bounty = c.bounty;
        record->NumEvadedPursuits = c.evaded;
        record->NumBustedPursuits = c.busted;
        record->UnservedInfractions.Speeding = c.unserved;
        record->ServedInfractions.Racing = c.served;
        EXPECT_EQ(stable.GetNumCareerCarsWithARecord(), c.cars) << c.what;
    }
    // Each car counts once, however long its record.
    FECarRecord *second = stable.CreateNewCareerCar(mDatabase->GetDefaultCar());
    ASSERT_NE(second, nullptr);
    // The first car still has its served infraction from the last row and counts 1. The five
    // evades of the second car also count 1, which makes 2 and not 6.
    stable.GetCareerRecordByHandle(second->CareerHandle)->NumEvadedPursuits = 5;
    EXPECT_EQ(stable.GetNumCareerCarsWithARecord(), 2);
}

TEST_F(StableTest, ATieOfPursuitsKeepsTheFirstCar)
{
    // The car names exist in the language table.
    static const char kText[] = "name";
    StringRecord records[2];
    const unsigned int racerName = FEHashUpper("CARNAME_MAKER01_RACER");
    const unsigned int lotName = FEHashUpper("CARNAME_MAKER02_LOT");
    // The lower hash is put first, so the table is in ascending order whatever the two hashes are.
    // Both entries share one text because only the presence of the hash matters here.
    records[0].Hash = std::min(racerName, lotName);
    records[1].Hash = std::max(racerName, lotName);
    records[0].PackedString = kText;
    records[1].PackedString = kText;
    // The table is a local array behind a global pointer; both globals are reset at the end, and
    // no ASSERT in between can return early.
    RecordTable = records;
    NumStringRecords = 2;
    FEPlayerCarDB &stable = Stable();
    EXPECT_EQ(stable.GetPreferedCarName(), 0u) << "no pursuits";
    const unsigned int stock = mDatabase->GetDefaultCar();
    FECarRecord *first = stable.CreateNewCareerCar(stock);
    FECarRecord *second = stable.CreateNewCareerCar(stock);
    // Both cars come from the same template and would share a name; without another key the tie
    // could not show which car won.
    second->FEKey = Key("fe_lot"); // a second name
    // Evaded and busted pursuits weigh the same: 2 evades tie with 2 busts.
    stable.GetCareerRecordByHandle(first->CareerHandle)->NumEvadedPursuits = 2;
    stable.GetCareerRecordByHandle(second->CareerHandle)->NumBustedPursuits = 2;
    EXPECT_EQ(first->GetNameHash(), racerName);
    EXPECT_EQ(second->GetNameHash(), lotName);
    EXPECT_EQ(stable.GetPreferedCarName(), racerName) << "a tie keeps the first";
    // 3 against 2 now, so a later car takes over only with strictly more pursuits.
    stable.GetCareerRecordByHandle(second->CareerHandle)->NumBustedPursuits = 3;
    EXPECT_EQ(stable.GetPreferedCarName(), lotName);
    RecordTable = nullptr;
    NumStringRecords = 0;
}

// A car's logos are its maker's textures only while those are loaded; else the generic ones.
TEST_F(StableTest, LogosNameTheMakersTexturesOnlyWhenTheyExist)
{
    eInitTextures();
    FECarRecord *car = Stable().CreateNewCareerCar(mDatabase->GetDefaultCar());
    ASSERT_NE(car, nullptr);
    ASSERT_STREQ(car->GetManufacturerName(), "MAKER01");
    std::string model = Attrib::Gen::frontend(car->FEKey).CollectionName().Get();
    // The cast to unsigned char is needed because std::toupper is undefined for negative char
    // values.
    for (char &c : model)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The large logo is named after the car's frontend collection, the small one after its maker,
    // so the two look-ups can succeed or fail independently.
    const std::string badge = "SECONDARY_LOGO_" + model, maker = "CARSELECT_MANUFACTURER_MAKER01";
    // Works on a copy, so the car in the stable keeps its key for the other rows.
    FECarRecord nameless = *car;
    nameless.FEKey = Key("no_such_frontend"); // no maker, no collection name
    ASSERT_STREQ(nameless.GetManufacturerName(), "");
    struct Row
    {
        const char *what;
        const FECarRecord *car;
        bool loaded;
        unsigned int logo, manuLogo;
    } rows[] = {
        {"not loaded", car, false, FEHashUpper("GENERIC_LOGO_256"), FEHashUpper("GENERIC_LOGO_128")},
        {"loaded", car, true, FEHashUpper(badge.c_str()), FEHashUpper(maker.c_str())},
        {"no maker", &nameless, true, FEHashUpper("GENERIC_LOGO_256"), FEHashUpper("GENERIC_LOGO_128")},
    };
    testsupport::TexturePackDesc pack;
    pack.name = "LOGOS";
    pack.filename = "FRONTEND\\LOGOS.BIN";
    // "SECONDARY_LOGO_" is what a car without a maker would name: the maker decides, not the texture.
    for (const std::string &name : {badge, maker, std::string("SECONDARY_LOGO_")})
        pack.textures.push_back(testsupport::SolidTexture(name, 8, 200, 200, 200));
    for (const Row &r : rows)
    {
        // The chunks live for one row only. The first row therefore sees no textures, and each
        // later row loads the pack for itself.
        std::unique_ptr<testsupport::LoadedChunks> logos;
        if (r.loaded)
            logos = std::make_unique<testsupport::LoadedChunks>(testsupport::TexturePackChunk(pack));
        EXPECT_EQ(r.car->GetLogoHash(), r.logo) << r.what;
        EXPECT_EQ(r.car->GetManuLogoHash(), r.manuLogo) << r.what;
    }
}

TEST_F(StableTest, ACounterAtZeroWaivedStaysZero)
{
    // A record of its own, outside the stable; the counters work without a car.
    FECareerRecord record;
    record.CommitPursuitCarData(kFEInfraction_Racing, 0, false);
    // Racing goes from 1 to 0 and takes the one busted pursuit with it. Speeding was never
    // counted, and in an unsigned 16-bit counter 0 - 1 would wrap to 65535.
    record.WaiveIncractions(kFEInfraction_Racing | kFEInfraction_Speeding);
    EXPECT_EQ(record.UnservedInfractions.Racing, 0);
    EXPECT_EQ(record.UnservedInfractions.Speeding, 0) << "not 65535";
    EXPECT_EQ(record.NumBustedPursuits, 0);
    // Waiving again starts with both counters at 0 and must not push either below it.
    record.WaiveIncractions(kFEInfraction_Racing);
    EXPECT_EQ(record.NumBustedPursuits, 0);
    EXPECT_EQ(record.UnservedInfractions.Racing, 0);
}

TEST_F(StableTest, ServingAddsTheUnservedInfractionsToThoseServedBefore)
{
    FECareerRecord record;
    record.CommitPursuitCarData(kFEInfraction_Racing, 0, false);
    // Moves the unserved counts over and clears them. The second round then adds to the first:
    // racing 1 + 1 = 2, speeding 0 + 1 = 1. A plain copy would leave racing at 1.
    record.ServeAllIncractions();
    record.CommitPursuitCarData(kFEInfraction_Racing | kFEInfraction_Speeding, 0, false);
    record.ServeAllIncractions();
    EXPECT_EQ(record.ServedInfractions.Racing, 2);
    EXPECT_EQ(record.ServedInfractions.Speeding, 1);
    EXPECT_EQ(record.UnservedInfractions.NumInfractions(), 0);
}

TEST_F(StableTest, TheImpoundLifeOfACareerCar)
{
    FEImpoundData impound;
    // The result tells whether the limit, 3 at the start, has been reached; false means the car is
    // still free.
    EXPECT_FALSE(impound.NotifyBusted());
    EXPECT_FALSE(impound.NotifyBusted());
    // Three evades forgive one bust; a fourth starts a new count.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(impound.NotifyEvade());
    // Two busts less one forgiven. The third evade also sets the evade count back to 0, which is
    // why the next one gives 1.
    EXPECT_EQ(impound.TimesBusted, 1);
    EXPECT_FALSE(impound.NotifyEvade());
    EXPECT_EQ(impound.EvadeCount, 1);
    EXPECT_FALSE(impound.NotifyBusted());
    EXPECT_EQ(impound.EvadeCount, 0) << "a bust restarts the evade count";
    // The forgiven bust had brought the car to 1, so the last two busts make 2 and 3.
    EXPECT_TRUE(impound.NotifyBusted()) << "the third bust of three";
    // NotifyBusted only reports the limit; impounding is a separate step for the caller.
    impound.BecomeImpounded(FEImpoundData::IMPOUND_REASON_STRIKE_LIMIT_REACHED);
    // The limit is still 3 and could grow to 5, so it is the impounding that forbids a further
    // strike.
    EXPECT_FALSE(impound.CanAddMaxBusted());
    // Five days, counted by wins; the release comes once.
    for (int day = 0; day < 4; ++day)
        EXPECT_FALSE(impound.NotifyWin()) << day;
    // The fifth win takes the days from 1 to 0 and is the one that returns true, so a caller can
    // announce the release once. The car stays impounded until the player pays.
    EXPECT_TRUE(impound.NotifyWin());
    EXPECT_TRUE(impound.IsReleasable());
    EXPECT_FALSE(impound.NotifyWin()) << "released once";
    impound.NotifyPlayerPaidToRelease();
    EXPECT_FALSE(impound.IsImpounded());
    EXPECT_EQ(impound.TimesBusted, 0) << "paid off: a clean sheet";
    EXPECT_EQ(impound.DaysBeforeRelease, 0);
    impound.AddMaxBusted();
    EXPECT_EQ(impound.MaxBusted, 4);
    // The limit goes from 4 to 5 and then stays there; the surplus calls change nothing.
    for (int i = 0; i < 3; ++i)
        impound.AddMaxBusted();
    EXPECT_EQ(impound.MaxBusted, 5);
    EXPECT_FALSE(impound.CanAddMaxBusted());
}

// Evades forgive busts only while the car is free, and never below none; an impounded car's
// evades count as the wins that release it.
TEST_F(StableTest, EvadesForgiveOnlyAFreeCarsBusts)
{
    FEImpoundData clean;
    for (int i = 0; i < 3; ++i)
        clean.NotifyEvade();
    EXPECT_EQ(clean.TimesBusted, 0) << "nothing to forgive";
    // The evade count starts over after the third evade even when there was no bust to take off.
    EXPECT_EQ(clean.EvadeCount, 0);

    FEImpoundData impounded;
    impounded.BecomeImpounded(FEImpoundData::IMPOUND_REASON_BUSTED_BY_CROSS);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(impounded.NotifyEvade());
    // This car was never busted before, yet impounding sets its busts to the limit of 3, and the
    // evades do not lower them.
    EXPECT_EQ(impounded.TimesBusted, 3);
    EXPECT_EQ(impounded.EvadeCount, 0);
    // Impounding starts at five days, and three evades take off one day each.
    EXPECT_EQ(impounded.DaysBeforeRelease, 2);
}

TEST_F(StableTest, HeatFollowsTheAttributeFactors)
{
    FECareerRecord record;
    // Each step works on the result of the one before: the win halves 4 to 2, the evade takes a
    // quarter off, giving 1.5, and the vinyl leaves a quarter of that, 0.375. These values are
    // exact in binary, so comparing floats with EXPECT_EQ holds.
    record.SetVehicleHeat(4.0f);
    record.AdjustHeatOnEventWin();
    EXPECT_EQ(record.GetVehicleHeat(), 2.0f);
    record.AdjustHeatOnEvadePursuit();
    EXPECT_EQ(record.GetVehicleHeat(), 1.5f);
    record.AdjustHeatOnPaintApplied(2.0f);
    EXPECT_EQ(record.GetVehicleHeat(), 1.5f);
    record.AdjustHeatOnVinylApplied(1.0f);
    EXPECT_EQ(record.GetVehicleHeat(), 0.375f);
}

TEST_F(StableTest, AnAwardedRivalCarJoinsTheCareerUnlessTheStableIsFull)
{
    FEPlayerCarDB &stable = Stable();
    CareerSettings &career = mDatabase->GetUserProfile(0)->TheCareerSettings;
    const FECarRecord *rival = stable.AwardRivalCar(FEHashUpper("BL2"));
    ASSERT_NE(rival, nullptr);
    // Any region, 0xF0000, comes from the preset and 0x2 makes it a career car. The awarded flag
    // is added on top, so comparing the whole value with a kind alone would miss such cars.
    EXPECT_EQ(rival->FilterBits, 0xF0002u | FILTER_AWARDED) << "the career kind with the preset's any-region half";
    EXPECT_TRUE(rival->IsCareer());
    EXPECT_EQ(stable.GetCustomizationRecordByHandle(rival->Customization)->InstalledPhysics.Part[Physics::Upgrades::PUT_ENGINE], 2);
    EXPECT_FALSE(career.HasBeenAwardedEpicCar());
    // The awarded car already takes one place, so 24 more fill the stable. The ASSERT also ends
    // the loop if a creation fails, which would otherwise repeat for ever.
    while (stable.GetNumCareerCars() < FEPlayerCarDB::kMaxCareerCars)
        ASSERT_NE(stable.CreateNewCareerCar(mDatabase->GetDefaultCar()), nullptr);
    std::vector<unsigned char> before(FEPlayerCarDB::kSaveBufferSize), after(before.size());
    stable.SaveToBuffer(before.data(), static_cast<int>(before.size()));
    EXPECT_EQ(stable.AwardRivalCar(bStringHash("E3_DEMO_CAR")), nullptr);
    stable.SaveToBuffer(after.data(), static_cast<int>(after.size()));
    EXPECT_EQ(before, after) << "a full stable changes nothing";
    EXPECT_FALSE(career.HasBeenAwardedEpicCar()) << "the epic flag only on success";
    // Index 40 is a career car: the 19 default cars come first, then the awarded one at 19 and the
    // others at 20 to 43. Deleting it frees the place that the next award needs.
    stable.DeleteCareerCar(stable.CarTable[40].Handle, false);
    ASSERT_NE(stable.AwardRivalCar(bStringHash("E3_DEMO_CAR")), nullptr);
    EXPECT_TRUE(career.HasBeenAwardedEpicCar());
    // Checks the flag's bit by its number, so moving the constant to another bit is noticed as
    // well.
    EXPECT_EQ(career.SpecialFlags & CS_BEEN_AWARDED_EPIC_CAR, 0x100000u);
}

TEST_F(StableTest, StableEventsReachEveryCareerCar)
{
    FEPlayerCarDB &stable = Stable();
    FECarRecord *car = stable.CreateNewCareerCar(mDatabase->GetDefaultCar());
    FECareerRecord *record = stable.GetCareerRecordByHandle(car->CareerHandle);
    record->SetVehicleHeat(2.0f);
    AdjustStableHeat_EventWin(0);
    EXPECT_EQ(record->GetVehicleHeat(), 1.0f);
    record->TheImpoundData.BecomeImpounded(FEImpoundData::IMPOUND_REASON_BUSTED_BY_CROSS);
    // An impounded car starts with five days and each won event takes off one, so the fifth makes
    // it releasable.
    for (int i = 0; i < 5; ++i)
        AdjustStableImpound_EventWin(0);
    EXPECT_TRUE(record->TheImpoundData.IsReleasable());
    // The missing profile must be skipped without falling back to player 0, whose car keeps its
    // heat of 1.
    AdjustStableHeat_EvadePursuit(1); // no second profile: nothing
    EXPECT_EQ(record->GetVehicleHeat(), 1.0f);

    // The second player's profile, once there, has its own stable's events.
    mDatabase->CreateMultiplayerProfile(1);
    FEPlayerCarDB &second = mDatabase->GetMultiplayerProfile(1)->PlayersCarStable;
    FECarRecord *secondCar = second.CreateNewCareerCar(mDatabase->GetDefaultCar());
    ASSERT_NE(secondCar, nullptr);
    FECareerRecord *secondRecord = second.GetCareerRecordByHandle(secondCar->CareerHandle);
    secondRecord->SetVehicleHeat(2.0f);
    AdjustStableHeat_EvadePursuit(1);
    EXPECT_EQ(secondRecord->GetVehicleHeat(), 1.5f);
    // The evade lowered the second player's car from 2 to 1.5; the unchanged 1 here shows that the
    // event reached only the stable of the player it named.
    EXPECT_EQ(record->GetVehicleHeat(), 1.0f);
}
} // namespace fe_player_car_db_test
