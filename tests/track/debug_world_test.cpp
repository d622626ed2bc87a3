/*
 * Checks the saved car positions of a region's .HOT file, the start location per region and the
 * debug switch of the player's car. The fixture puts its own TrackInfo behind
 * TrackInfo::LoadedTrackInfo, whose RegionName decides which file is meant. The save and jump
 * cases set a global slot number, run DebugWorld::Service for a frame and look at the vehicle, the
 * file and the setting afterwards. HotPositionTest adds the player vehicle they need.
 */
#include "track/debug_world.h"

#include "base/bmath.h"
#include "base/umath.h"
#include "data/file_fixture.h"
#include "sim/sim_fakes.h"
#include "support/ai_fixture.h"
#include "support/hot_position_writer.h"
#include "track/debug_vehicle_selection.h"
#include "track/track_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
using testsupport::HotLine;
using testsupport::HotPositionText;

// A loaded track of the region on the memory device; the settings idle.
class DebugWorldTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        std::memset(static_cast<void *>(&mTrack), 0, sizeof(mTrack));
        SetRegion("L2RA");
        TrackInfo::LoadedTrackInfo = &mTrack;
    }
    void TearDown() override
    {
        // mTrack dies with the fixture, so the global has to let go of it here or it would dangle.
        TrackInfo::LoadedTrackInfo = nullptr;
        // These are globals, and the case without a player vehicle ends with both still set; the
        // next case with a vehicle would act on them.
        SaveHotPosition = JumpToHotPosition = 0;
        SkipFEOverrideStartPosition = nullptr;
        FileLayerTest::TearDown();
    }
    // Writes n bytes of the name, or up to its terminator when n is 0. Zeroing the field first
    // ends a short name; one of 8 bytes fills the field and has no terminator.
    void SetRegion(const char *name, size_t n = 0)
    {
        std::memset(mTrack.RegionName, 0, sizeof(mTrack.RegionName));
        std::memcpy(mTrack.RegionName, name, n != 0 ? n : std::strlen(name));
    }
    static std::string Text(const std::vector<unsigned char> &bytes) { return std::string(bytes.begin(), bytes.end()); }
    static int Parse(const std::string &text, SavedHotPosition *items)
    {
        // The nines make a slot the parser leaves untouched show up, so a speed of 0 must come
        // from the parser.
        for (int i = 0; i < kMaxHotPositions; ++i)
            items[i] = SavedHotPosition{bVector3(9, 9, 9), 9, 9.0f};
        return ParseHotPositionScript("t.HOT", text.data(), static_cast<int>(text.size()), items, kMaxHotPositions);
    }

    TrackInfo mTrack;
};

TEST_F(DebugWorldTest, WrittenPositionsReadBackAndALineWithoutSpeedReadsZero)
{
    SavedHotPosition items[kMaxHotPositions] = {{bVector3(12.5f, -3.25f, 7), 0x4000, 21.5f},
                                                {bVector3(-100, 0, 0.5f), 0xFFFF, 0}};
    char name[64];
    ASSERT_TRUE(GetHotPositionFileName(name, sizeof(name)));
    EXPECT_STREQ(name, "TRACKS\\HotPositionL2RA.HOT");
    SaveHotPositionScript(name, items, 2);
    const std::string written = Text(mem.Get("TRACKS/HotPositionL2RA.HOT"));
    EXPECT_EQ(written, HotPositionText(name, {{12.5f, -3.25f, 7, 0x4000, 21.5f}, {-100, 0, 0.5f, 0xFFFF, 0}}));

    SavedHotPosition read[kMaxHotPositions];
    ASSERT_EQ(ReadHotPositionScript(name, read, kMaxHotPositions), 2);
    EXPECT_FLOAT_EQ(read[0].Position.y, -3.25f);
    EXPECT_EQ(read[0].Angle, 0x4000);
    EXPECT_FLOAT_EQ(read[0].Speed, 21.5f);
    EXPECT_EQ(read[1].Angle, 0xFFFF);
    EXPECT_FLOAT_EQ(read[2].Position.x, 0.0f); // cleared past the count

    ASSERT_EQ(Parse(HotPositionText("x", {{1, 2, 3, 0x1234, 0, false}, {4, 5, 6, 0x10, 3}}), read), 2);
    EXPECT_FLOAT_EQ(read[0].Speed, 0.0f);
    EXPECT_EQ(read[0].Angle, 0x1234);
    EXPECT_FLOAT_EQ(read[1].Speed, 3.0f);
}

TEST_F(DebugWorldTest, AtMostFiveSlotsAreReadAndAMissingFileReadsNone)
{
    // Seven lines with x from 0 to 6: index 4 holds x 4, so the first five are kept in file order.
    std::vector<HotLine> lines;
    for (int i = 0; i < 7; ++i)
        lines.push_back({static_cast<float>(i), 0, 0, 0, 0});
    SavedHotPosition read[kMaxHotPositions];
    EXPECT_EQ(Parse(HotPositionText("x", lines), read), 5);
    EXPECT_FLOAT_EQ(read[4].Position.x, 4.0f);
    EXPECT_EQ(ReadHotPositionScript("TRACKS\\HotPositionNONE.HOT", read, kMaxHotPositions), 0);
}

TEST_F(DebugWorldTest, RegionNameEntersTheFileNameAsLettersAndDigitsOnly)
{
    char name[64];
    // The dots, both separators and the colon are dropped, leaving ab, so a region name cannot
    // lead the path out of TRACKS.
    SetRegion("..\\a/b:", 7);
    ASSERT_TRUE(GetHotPositionFileName(name, sizeof(name)));
    EXPECT_STREQ(name, "TRACKS\\HotPositionab.HOT");
    SetRegion("ABCDEFGH", 8); // unterminated: bounded by its 8 bytes
    ASSERT_TRUE(GetHotPositionFileName(name, sizeof(name)));
    EXPECT_STREQ(name, "TRACKS\\HotPositionABCDEFGH.HOT");
    TrackInfo::LoadedTrackInfo = nullptr;
    EXPECT_FALSE(GetHotPositionFileName(name, sizeof(name)));
}

// The first player vehicle: a car with a settable position, forward vector and speed, that
// records where it was put.
class HotVehicle : public aitest::TestVehicle
{
  public:
    explicit HotVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    // Counts the calls besides keeping the arguments, so a case can tell no placement from one at
    // the origin.
    bool SetVehicleOnGround(const UMath::Vector3 &position, const UMath::Vector3 &forward) override
    {
        ++placed, placedAt = position, placedFacing = forward;
        return true;
    }
    float GetSpeed() const override { return speed; }
    void SetSpeed(float s) override { speed = s; }

    int placed = 0;
    UMath::Vector3 placedAt = {}, placedFacing = {};
    float speed = 0.0f;
};

class HotBody : public simtest::FakeICollisionBody
{
  public:
    HotBody(UTL::COM::Object *owner, aitest::TestCar &car) : simtest::FakeICollisionBody(owner), mCar(car) {}
    const UMath::Vector3 &GetForwardVector() const override { return mCar.forward; }

  private:
    aitest::TestCar &mCar;
};

// Puts a car into the player list, without which Service acts on neither setting. mCar is declared
// before the body and the vehicle built on it, so it is destroyed after them.
class HotPositionTest : public DebugWorldTest
{
  protected:
    void SetUp() override
    {
        DebugWorldTest::SetUp();
        mBody = std::make_unique<HotBody>(&mCar, mCar);
        mVehicle = std::make_unique<HotVehicle>(mCar);
        ASSERT_TRUE(mVehicle->AddToList(VEHICLE_PLAYERS));
    }
    void TearDown() override
    {
        mVehicle.reset();
        mBody.reset();
        DebugWorldTest::TearDown();
    }
    void PutFile(const std::vector<HotLine> &lines)
    {
        const std::string text = HotPositionText("f", lines);
        mem.Put("TRACKS/HotPositionL2RA.HOT", std::vector<unsigned char>(text.begin(), text.end()));
    }
    std::string File() { return Text(mem.Get("TRACKS/HotPositionL2RA.HOT")); }

    aitest::TestCar mCar;
    std::unique_ptr<HotBody> mBody;
    std::unique_ptr<HotVehicle> mVehicle;
};

TEST_F(HotPositionTest, JumpPastTheSlotsReadMovesNothingAndClearsTheSetting)
{
    PutFile({{1, 2, 3, 0, 0}, {4, 5, 6, 0, 0}});
    // Slots count from 1, so 3 is the first past the two lines. The setting is cleared all the
    // same, or the jump would be tried again each frame.
    JumpToHotPosition = 3;
    DebugWorld::Service();
    EXPECT_EQ(mVehicle->placed, 0);
    EXPECT_EQ(JumpToHotPosition, 0);
    JumpToHotPosition = -1; // below 1: no slot
    DebugWorld::Service();
    EXPECT_EQ(mVehicle->placed, 0);
    EXPECT_EQ(JumpToHotPosition, 0);
}

// Simulation x is minus the file's y, y is its z and z is its x, so (10, 20, 30) lands at (-20,
// 30, 10). The angle becomes a facing with x of -bSin and z of bCos.
TEST_F(HotPositionTest, JumpPutsTheCarOnTheSlotInSimulationAxesWithItsSpeed)
{
    PutFile({{1, 2, 3, 0, 0}, {10, 20, 30, 0x4000, 12.5f}});
    JumpToHotPosition = 2;
    DebugWorld::Service();
    ASSERT_EQ(mVehicle->placed, 1);
    EXPECT_FLOAT_EQ(mVehicle->placedAt.x, -20.0f);
    EXPECT_FLOAT_EQ(mVehicle->placedAt.y, 30.0f);
    EXPECT_FLOAT_EQ(mVehicle->placedAt.z, 10.0f);
    EXPECT_FLOAT_EQ(mVehicle->placedFacing.x, -bSin(static_cast<unsigned short>(0x4000)));
    EXPECT_FLOAT_EQ(mVehicle->placedFacing.z, bCos(static_cast<unsigned short>(0x4000)));
    EXPECT_FLOAT_EQ(mVehicle->speed, 12.5f);
    EXPECT_EQ(JumpToHotPosition, 0);
}

TEST_F(HotPositionTest, SavingPastTheFileFillsTheGapWithZeroLines)
{
    PutFile({{1, 2, 3, 0x10, 4}});
    // Saving turns the axes back: (7, 8, 9) is written as (9, -7, 8), which a jump would turn into
    // (7, 8, 9) again.
    mCar.position = {7, 8, 9};
    mCar.forward = {0, 0, 1};
    mVehicle->speed = 33;
    SaveHotPosition = 4;
    DebugWorld::Service();
    EXPECT_EQ(SaveHotPosition, 0);
    // The angle comes from forward z and minus forward x; -0.0f is what negating the zero x gives.
    const SavedHotPosition slot4 = {bVector3(9, -7, 8), bATan(1.0f, -0.0f), 33};
    // A slot's number is its line's place in the file, so slots 2 and 3 must be written for slot 4
    // to be the fourth.
    EXPECT_EQ(File(), HotPositionText("TRACKS\\HotPositionL2RA.HOT",
                                      {{1, 2, 3, 0x10, 4},
                                       {0, 0, 0, 0, 0},
                                       {0, 0, 0, 0, 0},
                                       {slot4.Position.x, slot4.Position.y, slot4.Position.z, slot4.Angle, 33}}));
}

TEST_F(HotPositionTest, ASaveAboveFiveGoesIntoSlotFiveAndBelowOneIsCleared)
{
    // No file exists yet: 9 is taken as 5 and the four slots before it are written too, hence five
    // lines read.
    SaveHotPosition = 9;
    DebugWorld::Service();
    SavedHotPosition read[kMaxHotPositions];
    EXPECT_EQ(ReadHotPositionScript("TRACKS\\HotPositionL2RA.HOT", read, kMaxHotPositions), 5);
    EXPECT_EQ(SaveHotPosition, 0);
    mem.Put("TRACKS/HotPositionL2RA.HOT", {});
    SaveHotPosition = -2;
    DebugWorld::Service();
    EXPECT_EQ(SaveHotPosition, 0);
    EXPECT_TRUE(File().empty());
}

TEST_F(DebugWorldTest, WithoutAPlayerVehicleBothSettingsStayForTheNextFrame)
{
    // This fixture lists no player vehicle, so both requests stay pending, unlike a bad slot
    // number, which is dropped.
    SaveHotPosition = 2;
    JumpToHotPosition = 3;
    DebugWorld::Service();
    EXPECT_EQ(SaveHotPosition, 2);
    EXPECT_EQ(JumpToHotPosition, 3);
}

TEST_F(DebugWorldTest, StartLocationFollowsTheRegionTable)
{
    struct Row
    {
        const char *region;
        UMath::Vector3 position, direction;
    } rows[] = {
        {"L2RE", {16, 457, 43}, {0, 0, 1}},
        {"l2rd",
         {16, 457, 43},
         {std::sin(2.0f * static_cast<float>(M_PI) * 0.63f), 0, std::cos(2.0f * static_cast<float>(M_PI) * 0.63f)}},
        {"NONE", {5, 6, 7}, {0, 0, 1}}, // no match keeps the caller's position
    };
    for (const Row &r : rows)
    {
        SetRegion(r.region);
        // The direction starts at nines, so the row without a match shows that it is still set to
        // (0, 0, 1).
        UMath::Vector3 position = {5, 6, 7}, direction = {9, 9, 9};
        World_DEBUGStartLocation(position, direction);
        EXPECT_FLOAT_EQ(position.x, r.position.x) << r.region;
        EXPECT_FLOAT_EQ(position.y, r.position.y) << r.region;
        EXPECT_FLOAT_EQ(position.z, r.position.z) << r.region;
        EXPECT_FLOAT_EQ(direction.x, r.direction.x) << r.region;
        EXPECT_FLOAT_EQ(direction.z, r.direction.z) << r.region;
    }
    // The region is still NONE, so this position comes from the override, turned as in a jump: (1,
    // 2, 3) gives (-2, 3, 1).
    bVector3 skip(1, 2, 3);
    SkipFEOverrideStartPosition = &skip;
    UMath::Vector3 position = {}, direction = {};
    World_DEBUGStartLocation(position, direction);
    EXPECT_FLOAT_EQ(position.x, -2.0f);
    EXPECT_FLOAT_EQ(position.y, 3.0f);
    EXPECT_FLOAT_EQ(position.z, 1.0f);
}

TEST(DebugVehicleSelection, AnEmptyListOrNoPlayerClearsTheFlagAndChangesNothing)
{
    DebugVehicleSelection selection;
    EXPECT_EQ(DebugVehicleSelection::mOnOff, 1);
    EXPECT_STREQ(selection.GetCacheName(), "DebugVehicleSelection");
    EXPECT_EQ(selection.OnQueryVehicleCache(nullptr, nullptr), VCR_DONTCARE);
    selection.mSelectionList.clear();
    ChangePlayerVehicle = 1;
    selection.Service();
    EXPECT_EQ(ChangePlayerVehicle, 0);
    EXPECT_EQ(selection.mSelectionIndex, 0u);

    selection.mSelectionList = {"a", "b", "c"};
    ChangePlayerVehicle = 1;
    selection.Service(); // no local player: nothing to switch
    EXPECT_EQ(ChangePlayerVehicle, 0);
    // The index has moved from 0 to 1 although no car was switched: stepping through the list does
    // not depend on a player.
    EXPECT_EQ(selection.mSelectionIndex, 1u);
    EXPECT_FALSE(selection.SwitchPlayerVehicle("a"));
}
} // namespace
