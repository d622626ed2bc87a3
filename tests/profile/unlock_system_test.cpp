// The unlock table and its queries: levels by context, the career's next level, "new" marks,
// cars, the back room, prices and events.
#include "profile/unlock_system.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "profile/build_switches.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "support/profile_fixture.h"
#include "ui/fe_hash.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a newly loaded profile database. Datum returns a reference into the global
// TheUnlockData, so what a test writes there is what the UnlockSystem queries read.
class UnlockSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(mProfile.IsLoaded()); }
    CareerSettings &Career() { return mProfile.Db().GetUserProfile(0)->TheCareerSettings; }
    UnlockDatum &Datum(eUnlockableEntity e) { return TheUnlockData[e]; }

    testsupport::ProfileDatabase mProfile;
};

// The upgrade level sits in the top three bits, above a five-bit group number that is 3 here.
// Level 2 gives 0x43 and level 7 gives 0xE3; 7 is the highest that fits, as 8 would be cut off by
// the cast and read as level 0.
CarPart PartOfLevel(int level)
{
    CarPart part{};
    part.GroupNumber_UpgradeLevel = static_cast<uint8_t>((level << 5) | 3);
    return part;
}

TEST_F(UnlockSystemTest, DefaultsFillTheTopLevels)
{
    // The top levels differ by entity, and the 5 for spoilers is the one that the test of the
    // career's next level depends on. What the career has unlocked is a separate value and starts
    // at 0.
    EXPECT_EQ(gMaxPartLevels[UNLOCKABLE_THING_PUT_TIRES], 3);
    EXPECT_EQ(gMaxPartLevels[UNLOCKABLE_THING_PUT_BRAKES], 4);
    EXPECT_EQ(gMaxPartLevels[UNLOCKABLE_THING_SPOILERS], 5);
    EXPECT_EQ(gMaxPartLevels[UNLOCKABLE_VINYLS_GROUP_BODY], 6);
    EXPECT_EQ(gMaxPartLevels[UNLOCKABLE_THING_LICENSE_PLATE], 0);
    EXPECT_EQ(Datum(UNLOCKABLE_THING_SPOILERS).CareerUnlockLevel, 0);
}

TEST_F(UnlockSystemTest, StockPartsAreUnlockedInEveryContextAndHigherLevelsByTheirTable)
{
    const CarPart stock = PartOfLevel(0), level2 = PartOfLevel(2);
    for (int filter : {UNLOCK_QUICK_RACE, UNLOCK_CAREER_MODE, UNLOCK_ONLINE})
    {
        EXPECT_TRUE(UnlockSystem::IsCarPartUnlocked(filter, CARSLOTID_SPOILER, &stock, 0, false)) << filter;
        EXPECT_FALSE(UnlockSystem::IsCarPartUnlocked(filter, CARSLOTID_SPOILER, &level2, 0, false)) << filter;
    }
    // Quick race and online both follow this level, while the career has its own. The filter is a
    // set of bits, and one context that allows the part is enough: career alone says no, career
    // with quick race says yes.
    Datum(UNLOCKABLE_THING_SPOILERS).QuickRaceUnlockLevel = 2;
    EXPECT_TRUE(UnlockSystem::IsCarPartUnlocked(UNLOCK_QUICK_RACE, CARSLOTID_SPOILER, &level2, 0, false));
    EXPECT_TRUE(UnlockSystem::IsCarPartUnlocked(UNLOCK_ONLINE, CARSLOTID_SPOILER, &level2, 0, false));
    EXPECT_FALSE(UnlockSystem::IsCarPartUnlocked(UNLOCK_CAREER_MODE, CARSLOTID_SPOILER, &level2, 0, false));
    EXPECT_TRUE(
        UnlockSystem::IsCarPartUnlocked(UNLOCK_CAREER_MODE | UNLOCK_QUICK_RACE, CARSLOTID_SPOILER, &level2, 0, false));
    // A beaten career opens every quick-race level, and the development switch every query.
    Career().SetHasBeatenCareer();
    // Level 7 is far above the 2 set for quick race, so only the beaten career can open it.
    const CarPart level7 = PartOfLevel(7);
    EXPECT_TRUE(UnlockSystem::IsCarPartUnlocked(UNLOCK_QUICK_RACE, CARSLOTID_SPOILER, &level7, 0, false));
    // Takes the beaten-career flag away again, so that the last check rests on the development
    // switch alone.
    Career().SpecialFlags = 0;
    UnlockAllThings = 1;
    EXPECT_TRUE(UnlockSystem::IsPerfPackageUnlocked(UNLOCK_CAREER_MODE, Physics::Upgrades::PUT_NOS, 7, 0, false));
}

TEST_F(UnlockSystemTest, TheCareerOffersTheNextLevelAndAtTheTopEveryLevel)
{
    // With 2 unlocked, the next rule reaches 2 + 1 = 3 and no further, so 4 stays closed.
    Datum(UNLOCKABLE_THING_SPOILERS).CareerUnlockLevel = 2;
    const auto unlocked = [](int level, bool next)
    { return UnlockSystem::IsUnlockableUnlocked(UNLOCK_CAREER_MODE, UNLOCKABLE_THING_SPOILERS, level, 0, next); };
    EXPECT_TRUE(unlocked(2, false));
    EXPECT_FALSE(unlocked(3, false));
    EXPECT_TRUE(unlocked(3, true));
    EXPECT_FALSE(unlocked(4, true));
    // At the spoilers' top level (5) the next rule opens every level up to unique.
    Datum(UNLOCKABLE_THING_SPOILERS).CareerUnlockLevel = 5;
    EXPECT_TRUE(unlocked(7, true));
    EXPECT_FALSE(unlocked(7, false));
    // One level below the top the wide rule does not apply yet: 4 + 1 = 5 is still less than 7.
    Datum(UNLOCKABLE_THING_SPOILERS).CareerUnlockLevel = 4;
    EXPECT_FALSE(unlocked(7, true));
    // A career completed once opens level 7 even without the next rule, although the table still
    // says 4.
    mProfile.Db().GetUserProfile(0)->CareerModeHasBeenCompletedAtLeastOnce = true;
    EXPECT_TRUE(unlocked(7, false));
}

TEST_F(UnlockSystemTest, UnlockingAndVisitsMarkNewThenOld)
{
    // Awards are one-way between the contexts: a quick race award leaves the career's level alone,
    // while a career award also raises quick race's if it is higher. Here quick race goes 3, 3, 4
    // as the career gets 0 and then 4.
    UnlockUnlockableThing(UNLOCKABLE_THING_HOODS, UNLOCK_QUICK_RACE, 3, "");
    EXPECT_EQ(Datum(UNLOCKABLE_THING_HOODS).QuickRaceUnlockLevel, 3);
    EXPECT_EQ(Datum(UNLOCKABLE_THING_HOODS).CareerUnlockLevel, 0);
    UnlockUnlockableThing(UNLOCKABLE_THING_HOODS, UNLOCK_CAREER_MODE, -4, "");
    EXPECT_EQ(Datum(UNLOCKABLE_THING_HOODS).CareerUnlockLevel, 0) << "a negative level counts as stock";
    EXPECT_EQ(Datum(UNLOCKABLE_THING_HOODS).QuickRaceUnlockLevel, 3) << "a lower career award keeps quick race's";
    UnlockUnlockableThing(UNLOCKABLE_THING_HOODS, UNLOCK_CAREER_MODE, 4, "");
    EXPECT_EQ(Datum(UNLOCKABLE_THING_HOODS).QuickRaceUnlockLevel, 4);
    EXPECT_EQ(Datum(UNLOCKABLE_THING_HOODS).CareerIsNewPart, 4);

    // The question comes before the mark, so the part is still new on the fourth visit and turns
    // old with the fourth mark. The counter then goes back to 0, ready for the next award.
    for (int visit = 1; visit <= 4; ++visit)
    {
        EXPECT_TRUE(UnlockSystem::IsUnlockableNew(UNLOCK_CAREER_MODE, UNLOCKABLE_THING_HOODS, 4)) << visit;
        MarkUnlockableThingSeen(UNLOCKABLE_THING_HOODS, UNLOCK_CAREER_MODE);
    }
    EXPECT_FALSE(UnlockSystem::IsUnlockableNew(UNLOCK_CAREER_MODE, UNLOCKABLE_THING_HOODS, UNLOCK_LEVEL_ANY));
    EXPECT_EQ(Datum(UNLOCKABLE_THING_HOODS).CareerTimesSeen, 0);
    EXPECT_EQ(Datum(UNLOCKABLE_THING_HOODS).QuickRaceTimesSeen, 0);

    // A career award at quick race's own level marks it new there again.
    Datum(UNLOCKABLE_THING_HOODS).QuickRaceIsNewPart = UNLOCK_IS_OLD;
    UnlockUnlockableThing(UNLOCKABLE_THING_HOODS, UNLOCK_CAREER_MODE, 4, "");
    EXPECT_EQ(Datum(UNLOCKABLE_THING_HOODS).QuickRaceIsNewPart, 4);
}

TEST_F(UnlockSystemTest, NewWithAnyLevelAsksQuickRaceFirstAndWithALevelTheCareer)
{
    // The two contexts get different marks, so each answer shows which of them was asked. Quick
    // race is old and the career is new at level 2.
    UnlockDatum &d = Datum(UNLOCKABLE_THING_ROOF_SCOOPS);
    d.QuickRaceIsNewPart = UNLOCK_IS_OLD;
    d.CareerIsNewPart = 2;
    const int both = UNLOCK_QUICK_RACE | UNLOCK_CAREER_MODE;
    EXPECT_FALSE(UnlockSystem::IsUnlockableNew(both, UNLOCKABLE_THING_ROOF_SCOOPS, UNLOCK_LEVEL_ANY));
    EXPECT_TRUE(UnlockSystem::IsUnlockableNew(UNLOCK_CAREER_MODE, UNLOCKABLE_THING_ROOF_SCOOPS, UNLOCK_LEVEL_ANY));
    // Now both are new, at 3 and at 2. With a level given, the combined filter answers for the
    // career: 2 is new and 3 is not, although 3 is what quick race alone reports.
    d.QuickRaceIsNewPart = 3;
    EXPECT_TRUE(UnlockSystem::IsUnlockableNew(both, UNLOCKABLE_THING_ROOF_SCOOPS, 2));
    EXPECT_FALSE(UnlockSystem::IsUnlockableNew(both, UNLOCKABLE_THING_ROOF_SCOOPS, 3));
    EXPECT_TRUE(UnlockSystem::IsUnlockableNew(UNLOCK_QUICK_RACE, UNLOCKABLE_THING_ROOF_SCOOPS, 3));
    // The roof scoops belong to this category, so their marks are enough to flag it. After the
    // clearing no entity in it may still be new.
    EXPECT_TRUE(DoesCategoryHaveNewUnlock(UNLOCKABLE_THING_CUSTOMIZE_PARTS));
    UnlockSystem::ClearNewUnlock(UNLOCKABLE_THING_ROOF_SCOOPS, UNLOCK_CAREER_MODE);
    ClearAllNewStatus();
    EXPECT_FALSE(DoesCategoryHaveNewUnlock(UNLOCKABLE_THING_CUSTOMIZE_PARTS));
    EXPECT_EQ(d.QuickRaceIsNewPart, UNLOCK_IS_OLD);
}

TEST_F(UnlockSystemTest, CarsByBinTypeAndBonusRules)
{
    FEPlayerCarDB &stable = mProfile.Db().GetUserProfile(0)->PlayersCarStable;
    // The racer's front-end record opens it from bin 16; stock records match 0xF0007.
    const FECarRecord *racer = nullptr;
    // More than one record can carry the same vehicle key, so the filter has to match as well. The
    // loop does not stop at a hit, so the last matching record is the one used.
    for (const FECarRecord &car : stable.CarTable)
        if (car.IsValid() && car.VehicleKey == Attrib::StringToKey("pf_racer") && car.MatchesFilter(0xF0001u))
            racer = &car;
    ASSERT_NE(racer, nullptr);
    // Bins count down as the career goes on: a car that opens at 16 is open at 16 and still closed
    // at 17.
    Career().CurrentBin = 16;
    EXPECT_TRUE(UnlockSystem::IsCarUnlocked(UNLOCK_QUICK_RACE, racer->Handle, 0));
    EXPECT_TRUE(UnlockSystem::IsCarUnlocked(UNLOCK_CAREER_MODE, racer->Handle, 0));
    Career().CurrentBin = 17;
    EXPECT_FALSE(UnlockSystem::IsCarUnlocked(UNLOCK_QUICK_RACE, racer->Handle, 0));
    EXPECT_FALSE(UnlockSystem::IsCarUnlocked(UNLOCK_CAREER_MODE, racer->Handle, 0));

    // A car available only from bin 2 is locked, unless it is one of the ten always-unlocked types.
    Career().CurrentBin = 16;
    stable.CarTable[150] = {150,      Attrib::StringToKey("fe_late"), Attrib::StringToKey("pf_racer05"),
                            0x10001u, FECarRecord::kNoCustomization,  FECarRecord::kNoCareerHandle,
                            0};
    // A copy that differs only in its handle and vehicle type. Both cars are too early for bin 16,
    // so the different answers below come from the type. The handle has to change too, because the
    // queries look cars up by it.
    stable.CarTable[151] = stable.CarTable[150];
    stable.CarTable[151].Handle = 151;
    stable.CarTable[151].VehicleKey = Attrib::StringToKey("pf_racer");
    EXPECT_TRUE(UnlockSystem::IsCarUnlocked(UNLOCK_QUICK_RACE, 150, 0));
    EXPECT_FALSE(UnlockSystem::IsCarUnlocked(UNLOCK_QUICK_RACE, 151, 0));
    EXPECT_FALSE(UnlockSystem::IsCarUnlocked(UNLOCK_CAREER_MODE, 150, 0)) << "the career goes by the bin only";

    // The rival cars open once their rival is beaten.
    const unsigned int bl5 = FEHashUpper("BL5");
    ASSERT_NE(stable.GetCarRecordByHandle(bl5), nullptr);
    // Being in bin 4 means that the rival of bin 5 is beaten, so the car is open at 4 and closed
    // at 5.
    for (int bin : {4, 5})
    {
        Career().CurrentBin = static_cast<uint8_t>(bin);
        EXPECT_EQ(UnlockSystem::IsCarUnlocked(UNLOCK_QUICK_RACE, bl5, 0), bin == 4) << bin;
    }
    const unsigned int demo = bStringHash("E3_DEMO_CAR");
    ASSERT_NE(stable.GetCarRecordByHandle(demo), nullptr);
    // This car goes by the beaten career, not by the bin, which is still 5 from the loop above.
    EXPECT_FALSE(UnlockSystem::IsCarUnlocked(UNLOCK_QUICK_RACE, demo, 0));
    Career().SetHasBeatenCareer();
    EXPECT_TRUE(UnlockSystem::IsCarUnlocked(UNLOCK_QUICK_RACE, demo, 0));
}

TEST_F(UnlockSystemTest, TheBackRoomNeedsAMarkerEvenWithEverythingUnlocked)
{
    UnlockAllThings = 1;
    // The switch that opens every other query does not open this one, as there is no marker yet.
    EXPECT_FALSE(UnlockSystem::IsBackroomAvailable(UNLOCK_CAREER_MODE, UNLOCKABLE_THING_CUSTOMIZE_PERFORMANCE, 0));
    // Puts the marker inventory into its default state, so that the answers below depend on the
    // markers added here.
    TheFEMarkerManager.Default();
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_NOS, 0));
    // One marker opens its own entity and the category above it, but only in the career. It does
    // nothing for the visual category, which has to wait for the vinyl marker.
    EXPECT_TRUE(UnlockSystem::IsBackroomAvailable(UNLOCK_CAREER_MODE, UNLOCKABLE_THING_PUT_NOS, 0));
    EXPECT_TRUE(UnlockSystem::IsBackroomAvailable(UNLOCK_CAREER_MODE, UNLOCKABLE_THING_CUSTOMIZE_PERFORMANCE, 0));
    EXPECT_FALSE(UnlockSystem::IsBackroomAvailable(UNLOCK_QUICK_RACE, UNLOCKABLE_THING_PUT_NOS, 0));
    EXPECT_FALSE(UnlockSystem::IsBackroomAvailable(UNLOCK_CAREER_MODE, UNLOCKABLE_THING_CUSTOMIZE_VISUAL, 0));
    ASSERT_TRUE(TheFEMarkerManager.AddMarkerToInventory(FEMarkerManager::MARKER_VINYL, 7));
    EXPECT_TRUE(UnlockSystem::IsBackroomAvailable(UNLOCK_CAREER_MODE, UNLOCKABLE_VINYLS_GROUP_TRIBAL, 0));
    EXPECT_TRUE(UnlockSystem::IsBackroomAvailable(UNLOCK_CAREER_MODE, UNLOCKABLE_THING_CUSTOMIZE_VISUAL, 0));
}

TEST_F(UnlockSystemTest, PricesComeFromTheCarPartsCollections)
{
    const CarPart spoiler1 = PartOfLevel(1), spoiler2 = PartOfLevel(2), spoiler3 = PartOfLevel(3);
    // The price is looked up by the part's own level. Level 3 has none and costs 0; it does not
    // fall back to the 2500 of level 2.
    EXPECT_EQ(UnlockSystem::GetCarPartCost(UNLOCK_CAREER_MODE, CARSLOTID_SPOILER, &spoiler1, 0), 1500);
    EXPECT_EQ(UnlockSystem::GetCarPartCost(UNLOCK_CAREER_MODE, CARSLOTID_SPOILER, &spoiler2, 0), 2500);
    EXPECT_EQ(UnlockSystem::GetCarPartCost(UNLOCK_CAREER_MODE, CARSLOTID_SPOILER, &spoiler3, 0), 0);
    EXPECT_EQ(UnlockSystem::GetPerfPackageCost(UNLOCK_CAREER_MODE, Physics::Upgrades::PUT_ENGINE, 3, 0), 7000);
    // The body kits' collection is not a "carparts" one; a slot mapping to nothing costs nothing.
    EXPECT_EQ(UnlockSystem::GetCarPartCost(UNLOCK_CAREER_MODE, CARSLOTID_BODY, &spoiler1, 0), 0);
    EXPECT_EQ(UnlockSystem::GetCarPartCost(UNLOCK_CAREER_MODE, CARSLOTID_MISC, &spoiler1, 0), 0);
}

TEST_F(UnlockSystemTest, UpgradeAwardsByPartName)
{
    // The entity and level that an award should unlock. The last row expects nothing: its level is
    // 0, so the check below wants 0 for the whole table.
    struct Case
    {
        const char *award;
        eUnlockableEntity entity;
        int level;
    } cases[] = {{"pf_upgrade_decals1", UNLOCKABLE_DECAL_WINDSHIELD, 1},
                 {"pf_upgrade_decals3", UNLOCKABLE_DECAL_LEFT_QP, 3},
                 {"pf_upgrade_decals5", UNLOCKABLE_DECAL_HOOD, 5},
                 {"pf_upgrade_Tires", UNLOCKABLE_THING_UNKNOWN, 0}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.award);
        // Awards stay in the global table, so it is reset for each row; otherwise the level from
        // decals1 would still be there when decals3 is checked.
        DefaultUnlockData();
        AwardUnlockUpgrade(Attrib::Gen::gameplay(Attrib::StringToKey(c.award)));
        // Goes through every entity, so an award that also raised a second one would fail.
        for (int e = 0; e < NUM_UNLOCKABLES; ++e)
            EXPECT_EQ(TheUnlockData[e].CareerUnlockLevel, e == c.entity ? c.level : 0) << e;
    }
}

TEST_F(UnlockSystemTest, EventsAvailability)
{
    // An event that cannot be found counts as not available.
    EXPECT_FALSE(UnlockSystem::IsEventAvailable(Attrib::StringHash32("99.1.1")));
    EXPECT_TRUE(UnlockSystem::IsEventAvailable(Attrib::StringHash32("19.8.31")));
    EXPECT_TRUE(UnlockSystem::IsEventAvailable(Attrib::StringHash32("1.1.1")));
    Career().Set(CS_BEATEN_SPECIAL_CHALLENGE_EVENT); // the other challenge's flag
    EXPECT_TRUE(UnlockSystem::IsEventAvailable(Attrib::StringHash32("19.8.31")));
    Career().SetHasBeatenSpecialChallengeEvent();
    EXPECT_FALSE(UnlockSystem::IsEventAvailable(Attrib::StringHash32("19.8.31")));
    // The beaten challenge closes the track for the career only; quick race may still use it.
    EXPECT_TRUE(UnlockSystem::IsTrackUnlocked(UNLOCK_QUICK_RACE, Attrib::StringHash32("19.8.31"), 0));
    EXPECT_FALSE(UnlockSystem::IsTrackUnlocked(UNLOCK_CAREER_MODE, Attrib::StringHash32("19.8.31"), 0));
}

// A plain TEST, since the mapping works on the slot or package number and needs no profile.
TEST(UnlockMappings, SlotsAndPackagesMapToTheirEntities)
{
    // The rows sit mostly at the edges of slot ranges: the last vinyl colour is still a vinyl, and
    // the slot after it is already a windshield decal. The right side shares the left side's
    // entities, and the door numbers have one of their own.
    struct Case
    {
        int slot;
        eUnlockableEntity entity;
    } cases[] = {{CARSLOTID_BODY, UNLOCKABLE_THING_BODY_KIT},
                 {CARSLOTID_REAR_WHEEL, UNLOCKABLE_THING_RIM_BRANDS},
                 {CARSLOTID_PAINT_RIM, UNLOCKABLE_THING_PAINTABLE_BODY},
                 {CARSLOTID_VINYL_COLOUR_LAST, UNLOCKABLE_VINYLS_GROUP_BODY},
                 {CARSLOTID_VINYL_COLOUR_LAST + 1, UNLOCKABLE_DECAL_WINDSHIELD},
                 {CARSLOTID_DECAL_REAR_WINDOW_TEX0, UNLOCKABLE_DECAL_WINDSHIELD},
                 {CARSLOTID_DECAL_FRONT_WINDOW_TEX0 + 1, UNLOCKABLE_THING_UNKNOWN},
                 {CARSLOTID_DECAL_LEFT_DOOR_TEX0 + 5, UNLOCKABLE_DECAL_LEFT_DOOR},
                 {CARSLOTID_DECAL_LEFT_DOOR_LNUMBER, UNLOCKABLE_DECAL_NUMBERS},
                 {CARSLOTID_DECAL_RIGHT_DOOR_TEX0 + 5, UNLOCKABLE_DECAL_LEFT_DOOR},
                 {CARSLOTID_DECAL_RIGHT_DOOR_RNUMBER, UNLOCKABLE_DECAL_NUMBERS},
                 {CARSLOTID_DECAL_RIGHT_QUARTER_TEX0, UNLOCKABLE_DECAL_LEFT_QP},
                 {CARSLOTID_WINDOW_TINT, UNLOCKABLE_THING_WINDOW_TINT},
                 {CARSLOTID_CUSTOM_HUD, UNLOCKABLE_THING_CUSTOM_HUD},
                 {CARSLOTID_MISC, UNLOCKABLE_THING_UNKNOWN}};
    // The part is passed as null, so for these slots the answer has to come from the slot alone.
    for (const Case &c : cases)
        EXPECT_EQ(MapCarPartToUnlockable(c.slot, nullptr), c.entity) << c.slot;
    EXPECT_EQ(MapPerfPkgToUnlockable(Physics::Upgrades::PUT_TIRES), UNLOCKABLE_THING_PUT_TIRES);
    EXPECT_EQ(MapPerfPkgToUnlockable(Physics::Upgrades::PUT_NOS), UNLOCKABLE_THING_PUT_NOS);
    // PUT_MAX is the end marker and not a package, so it maps to the unknown entity.
    EXPECT_EQ(MapPerfPkgToUnlockable(Physics::Upgrades::PUT_MAX), UNLOCKABLE_THING_UNKNOWN);
}
} // namespace
