// The reward markers: the inventory and the offers with their limits, matching, conversion of
// award texts, and awards paid out at once.
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "cars/car_part_names.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "support/profile_fixture.h"
#include "ui/fe_hash.h"

#include <gtest/gtest.h>

namespace fe_marker_manager_test
{
using M = FEMarkerManager;

// The inventory and the offers have separate limits but share one drop counter: the refused 64th
// marker makes mNumDropped 1 and the refused seventh offer makes it 2. Each entry gets its own
// number as parameter so that a later look-up can tell which ones were kept.
TEST(FEMarkerManager, TheInventoryHolds63AndReportsTheRest)
{
    M markers;
    for (int i = 0; i < M::kNumOwned; ++i)
        ASSERT_TRUE(markers.AddMarkerToInventory(M::MARKER_NOS, i));
    EXPECT_FALSE(markers.AddMarkerToInventory(M::MARKER_NOS, 99)) << "the 64th";
    EXPECT_EQ(markers.mNumDropped, 1);
    // 99 was the parameter of the refused marker only, so a count of 0 shows that the refusal
    // overwrote no slot.
    EXPECT_EQ(markers.GetNumMarkers(M::MARKER_NOS, 99), 0);
    for (int i = 0; i < M::kNumOffers; ++i)
        ASSERT_TRUE(markers.AddMarkerForLaterSelection(M::MARKER_CASH, i));
    EXPECT_FALSE(markers.AddMarkerForLaterSelection(M::MARKER_CASH, 7)) << "the 7th offer";
    EXPECT_EQ(markers.GetNumTempMarkers(), 6);
    EXPECT_EQ(markers.mNumDropped, 2);
    M::ePossibleMarker marker;
    int param;
    // Offers are read by an index from 0, and the call fills both marker and param, which hold
    // nothing until then. Index 5 is the last accepted offer; its parameter 5, not 7, shows that
    // the refused one did not replace it.
    markers.GetMarkerForLaterSelection(5, marker, param);
    EXPECT_EQ(marker, M::MARKER_CASH);
    EXPECT_EQ(param, 5);
}

TEST(FEMarkerManager, MatchingUsingAndCounting)
{
    M markers;
    // The order of the adds fixes the slots that the checks below rely on: vinyl 4 in slot 0, hood
    // 4 in slot 1, hood 0 in slot 2 and paint 0 in slot 3.
    markers.AddMarkerToInventory(M::MARKER_VINYL, 4);
    markers.AddMarkerToInventory(M::MARKER_HOOD, 4);
    markers.AddMarkerToInventory(M::MARKER_HOOD, 0);
    markers.AddMarkerToInventory(M::MARKER_PAINT, 0);
    EXPECT_TRUE(markers.IsMarkerAvailable(M::MARKER_VINYL, 0)) << "a vinyl asked with 0 matches any";
    // Only an asked 0 acts as a wildcard for vinyls; asking for 3 does not find the held 4.
    EXPECT_FALSE(markers.IsMarkerAvailable(M::MARKER_VINYL, 3));
    EXPECT_EQ(markers.GetNumMarkers(M::MARKER_HOOD, 0), 1) << "other kinds need the exact parameter";
    // The count follows the same matching with parameter 0: vinyl 4 counts through the wildcard,
    // hood 0 counts exactly, and hood 4 does not.
    EXPECT_EQ(markers.GetNumCustomizeMarkers(), 2) << "vinyl and hood 0; paint not counted";
    // A car slot is turned into its marker kind and used up with parameter 0, so hood 4 in slot 1
    // is passed over although it comes first.
    markers.UtilizeMarker(CARSLOTID_HOOD);
    EXPECT_EQ(markers.GetNumMarkers(M::MARKER_HOOD, 0), 0);
    EXPECT_EQ(markers.GetNumMarkers(M::MARKER_HOOD, 4), 1) << "only the slot of parameter 0";
    // Using up clears the slot in place and moves nothing down; otherwise the paint from slot 3
    // would now be here.
    EXPECT_EQ(markers.OwnedMarkers[2].Marker, M::MARKER_NONE);
    markers.AddMarkerToInventory(M::MARKER_ENGINE, 0);
    EXPECT_EQ(markers.OwnedMarkers[2].Marker, M::MARKER_ENGINE) << "the first free slot";
    // This argument is a performance type, not a car slot. Keep the enumerator: a bare integer
    // does not convert to the enum and would be read as a car slot.
    markers.UtilizeMarker(Physics::Upgrades::PUT_ENGINE);
    EXPECT_FALSE(markers.HasMarker(M::MARKER_ENGINE));
    markers.UtilizeMarker(CARSLOTID_DECAL_LEFT_DOOR_TEX0 + 6); // a door's number: no marker
    markers.UtilizeMarker(CARSLOTID_BASE_PAINT);
    EXPECT_FALSE(markers.HasMarker(M::MARKER_PAINT));
}

TEST(FEMarkerManager, AwardTextsIgnoreCase)
{
    // The first text chooses the kind of award. Only for "backroom" does the second text matter,
    // where it names the part; a cash bonus ignores it.
    EXPECT_EQ(M::ConvertBigBangMarkerAward("BACKROOM", "Brakes"), M::MARKER_BRAKES);
    EXPECT_EQ(M::ConvertBigBangMarkerAward("backroom", "vinyls"), M::MARKER_VINYL);
    EXPECT_EQ(M::ConvertBigBangMarkerAward("cash_bonus", "anything"), M::MARKER_CASH);
    EXPECT_EQ(M::ConvertBigBangMarkerAward("Pink_Slip", ""), M::MARKER_PINK_SLIP);
    // A part name that is not in the list gives MARKER_NONE, not some default part.
    EXPECT_EQ(M::ConvertBigBangMarkerAward("backroom", "wings"), M::MARKER_NONE);
    EXPECT_EQ(M::ConvertBigBangMarkerAward("", ""), M::MARKER_NONE);
}

TEST(FEMarkerManager, AwardsTakenNowOrOffered)
{
    testsupport::ProfileFixture fixture;
    ASSERT_TRUE(fixture.IsLoaded());
    cFrontendDatabase db;
    // The global only borrows this local object, so it has to be cleared again before the test
    // returns.
    FEDatabase = &db;
    db.Default();
    CareerSettings &career = db.GetUserProfile(0)->TheCareerSettings;
    // Bin 2 goes with the rival key BL2 that the pink slip offer is expected to carry further
    // down.
    career.CurrentBin = 2;
    FEPlayerCarDB &stable = db.GetUserProfile(0)->PlayersCarStable;
    const int before = stable.GetNumCareerCars();
    M markers;
    const Attrib::Gen::gameplay pink(Attrib::StringToKey("pf_award_pinkslip"));
    const Attrib::Gen::gameplay cash(Attrib::StringToKey("pf_award_cash"));
    const Attrib::Gen::gameplay nos(Attrib::StringToKey("pf_award_nos"));
    // With true the award is paid out at once, and each kind has its own destination: the pink
    // slip adds a car to the profile's stable, cash goes to the career, and the nos marker goes
    // into this manager's inventory.
    markers.AwardMarker(pink, true);
    EXPECT_EQ(stable.GetNumCareerCars(), before + 1) << "the rival's car at once";
    // Read after the pink slip was awarded, so the difference below comes from the cash award
    // alone.
    const unsigned int cashBefore = career.CurrentCash;
    markers.AwardMarker(cash, true);
    EXPECT_EQ(career.CurrentCash, cashBefore + 1500);
    markers.AwardMarker(nos, true);
    EXPECT_TRUE(markers.HasMarker(M::MARKER_NOS));
    // As offers: the rival's key and the cash amount are the parameters.
    markers.AwardMarker(pink, false);
    markers.AwardMarker(cash, false);
    M::ePossibleMarker marker;
    int param;
    // Offers keep the order of the calls, so the pink slip is at index 0 and the cash at index 1.
    // The awards taken at once left no offers in front of them.
    markers.GetMarkerForLaterSelection(0, marker, param);
    EXPECT_EQ(marker, M::MARKER_PINK_SLIP);
    // The key travels through a signed int parameter and is cast back, which keeps all its bits
    // for the comparison.
    EXPECT_EQ(static_cast<unsigned int>(param), FEHashUpper("BL2"));
    markers.GetMarkerForLaterSelection(1, marker, param);
    EXPECT_EQ(marker, M::MARKER_CASH);
    EXPECT_EQ(param, 1500);
    // db ends with this scope and the global would dangle after it. The one ASSERT of this test
    // stands before the pointer is set, so no early return skips this reset.
    FEDatabase = nullptr;
}
TEST(FEMarkerManager, TheMarkerOfEachSlotAndPackageType)
{
    // The rows probe the edges of the decal ranges. Windows and quarters reach offset 7, eight
    // slots each, while doors stop at offset 5: left door + 5 is a decal, + 6 is nothing.
    const struct
    {
        // A plain int, because rows such as the door's first slot + 6 are sums and not
        // enumerators.
        int slot;
        M::ePossibleMarker marker;
    } slots[] = {{CARSLOTID_BODY, M::MARKER_BODY},
                 {CARSLOTID_SPOILER, M::MARKER_SPOILER},
                 {CARSLOTID_ROOF, M::MARKER_ROOF_SCOOP},
                 {CARSLOTID_HOOD, M::MARKER_HOOD},
                 {CARSLOTID_FRONT_WHEEL, M::MARKER_RIMS},
                 {CARSLOTID_REAR_WHEEL, M::MARKER_NONE},
                 {CARSLOTID_BASE_PAINT, M::MARKER_PAINT},
                 {CARSLOTID_VINYL_LAYER0, M::MARKER_VINYL},
                 {CARSLOTID_CUSTOM_HUD, M::MARKER_CUSTOM_HUD},
                 {CARSLOTID_DECAL_FRONT_WINDOW_TEX0 - 1, M::MARKER_NONE},
                 {CARSLOTID_DECAL_FRONT_WINDOW_TEX0, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_FRONT_WINDOW_TEX0 + 7, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_REAR_WINDOW_TEX0 + 7, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_LEFT_DOOR_TEX0, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_LEFT_DOOR_TEX0 + 5, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_LEFT_DOOR_TEX0 + 6, M::MARKER_NONE},
                 {CARSLOTID_DECAL_RIGHT_DOOR_TEX0, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_RIGHT_DOOR_TEX0 + 5, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_RIGHT_DOOR_TEX0 + 6, M::MARKER_NONE},
                 {CARSLOTID_DECAL_RIGHT_DOOR_TEX0 + 7, M::MARKER_NONE},
                 {CARSLOTID_DECAL_LEFT_QUARTER_TEX0, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_LEFT_QUARTER_TEX0 + 7, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_RIGHT_QUARTER_TEX0 + 7, M::MARKER_DECAL},
                 {CARSLOTID_DECAL_RIGHT_QUARTER_TEX0 + 8, M::MARKER_NONE}};
    for (const auto &row : slots)
        EXPECT_EQ(M::GetMarkerForCarSlot(row.slot), row.marker) << "slot " << row.slot;
    using namespace Physics::Upgrades;
    // The position in the array is the type's value, so the order must follow the enum. If a type
    // is added before PUT_MAX without an entry here, its element is silently zero-initialised.
    const M::ePossibleMarker types[PUT_MAX] = {M::MARKER_TIRES,        M::MARKER_BRAKES, M::MARKER_CHASSIS,
                                               M::MARKER_TRANSMISSION, M::MARKER_ENGINE, M::MARKER_INDUCTION,
                                               M::MARKER_NOS};
    for (int type = 0; type < PUT_MAX; ++type)
        EXPECT_EQ(M::GetMarkerForPerfType(static_cast<Type>(type)), types[type]) << type;
    // PUT_MAX is the number of types and no type itself; it must give no marker instead of an
    // entry past the last one.
    EXPECT_EQ(M::GetMarkerForPerfType(PUT_MAX), M::MARKER_NONE);
}

TEST(FEMarkerManager, CustomizeMarkersRunFromBrakesToDecals)
{
    M markers;
    // Brakes and decals are the two ends of the counted range, and both belong to it. Brakes must
    // come first, since the checks below address them as slot 0.
    for (M::ePossibleMarker marker :
         {M::MARKER_BRAKES, M::MARKER_DECAL, M::MARKER_PAINT, M::MARKER_GET_OUT_OF_JAIL, M::MARKER_IMPOUND_RELEASE})
        ASSERT_TRUE(markers.AddMarkerToInventory(marker, 0));
    EXPECT_EQ(markers.GetNumCustomizeMarkers(), 2) << "brakes and decals; paint and the rest not";
    // Only the state changes and the kind stays in the slot, so the count has to look at both: two
    // customise markers become one.
    markers.OwnedMarkers[0].State = M::MARKER_STATE_USED;
    EXPECT_EQ(markers.GetNumCustomizeMarkers(), 1) << "a used marker is not owned";
    // This form takes the marker kind and the parameter directly. The slot matches in both but is
    // already used, so it must be left alone and not cleared to MARKER_NONE.
    markers.UtilizeMarker(M::MARKER_BRAKES, 0);
    EXPECT_EQ(markers.OwnedMarkers[0].Marker, M::MARKER_BRAKES) << "only an owned marker is used up";
}
} // namespace fe_marker_manager_test
