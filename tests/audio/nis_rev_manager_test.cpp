/*
 * Follows cut-scene engine-rev data from a scene name's hash to a table index, then from a file to
 * sixteen curves in memory, and at last to the slot each car state is given. The fixture tests run
 * a rev manager over file images built in memory and compare the messages it sends, in order, with
 * what they expect. The plain tests call the reader, the path builder and the pattern table
 * directly, with no manager. Loading and closing go through the same data block, so several tests
 * check that no curve outlives the block it points into.
 */
#include "audio/car_state.h"
#include "audio/nis_rev_manager.h"
#include "audio/nis_scene_names.h"
#include "base/message.h"
#include "base/message_system.h"
#include "base/string_hash.h"
#include "data/file_fixture.h"
#include "events/event_dynamic_data.h"
#include "gameplay/gmessages.h"
#include "sfx/nis_rev_patterns.h"
#include "support/file_writers.h"
#include "support/nis_car_fake.h"
#include "support/nis_fake.h"
#include "support/rev_data_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using testsupport::MemoryFileImageWriter;
using testsupport::RevDataPath;
using testsupport::RevPoint;
using testsupport::RevSlots;
using testsupport::WriteRevData;

// The rev messages in the order they were sent.
std::vector<std::string> gRevMessages;
// The handlers are plain functions with no fixture to reach, so both record into one
// namespace-level list, which keeps the order between the two messages.
void OnQRev(const MAIEngineRev &)
{
    gRevMessages.push_back("QRev");
}
void OnRevOff(const MAIEngineRev &)
{
    gRevMessages.push_back("RevOFF");
}

// The rev manager over the file layer, listening to its messages.
class RevManagerTest : public testsupport::FileLayerTest
{
  protected:
    // The file layer and the message system come up before anything uses them, and the manager is
    // made last, with both listeners already in place. The list is global, so it is cleared here
    // to drop what an earlier test recorded.
    void SetUp() override
    {
        FileLayerTest::SetUp();
        gRevMessages.clear();
        Vexil::System::Init();
        // The port is chosen by the hash of the message name; the returned handle is kept because
        // TearDown needs it to destroy the handler.
        mQRev = Vexil::Handler(&OnQRev)._AddToPort(UCrc32("QRev"));
        mRevOff = Vexil::Handler(&OnRevOff)._AddToPort(UCrc32("RevOFF"));
        mRevs.reset(new ("test: rev manager") NIS_RevManager);
    }
    // Runs SetUp backwards: the manager goes first, while the listeners and the file layer it was
    // built on still exist.
    void TearDown() override
    {
        mRevs.reset();
        Vexil::Handler::Destroy(mQRev);
        Vexil::Handler::Destroy(mRevOff);
        FileLayerTest::TearDown();
    }
    // The file is stored under the path built from the scene name, so a test names only the scene.
    // A failed ASSERT here leaves just this helper; the calling test goes on.
    void AddRevFile(const char *scene, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(AddImage(MemoryFileImageWriter().Add(RevDataPath(scene), bytes).Image()));
    }
    // An empty list of points stands for a slot without a curve, which must have both a zero count
    // and a null pointer. The count is asserted before the loop, so a short curve is never read
    // past its end.
    static void ExpectCurve(const EngRevDataSet &set, const std::vector<RevPoint> &points)
    {
        ASSERT_EQ(set.NumPoints, static_cast<int>(points.size()));
        if (points.empty())
        {
            EXPECT_EQ(set.DataPoints, nullptr);
            return;
        }
        ASSERT_NE(set.DataPoints, nullptr);
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_FLOAT_EQ(set.DataPoints[i].time, points[i].time) << i;
            EXPECT_EQ(set.DataPoints[i].RPM, points[i].rpm) << i;
            EXPECT_EQ(set.DataPoints[i].Trq, points[i].trq) << i;
        }
    }

    // Held by pointer so that TearDown can destroy it at a chosen moment instead of after the
    // whole tear-down.
    std::unique_ptr<NIS_RevManager> mRevs;
    Vexil::_h_HHANDLER__ *mQRev = nullptr;
    Vexil::_h_HHANDLER__ *mRevOff = nullptr;
};

// The three points differ in time and RPM, and just the middle one has torque, so a swapped field
// or point shows up in ExpectCurve.
const std::vector<RevPoint> kThreePoints = {{0.0f, 1000, 0}, {0.5f, 4000, 100}, {1.25f, 2500, 0}};

TEST(NISSceneNames, FindsEachSceneByItsNameHash)
{
    // The index is the row's place in the table, while the value is a separate number that does
    // not follow it: GenericStart is row 0 with 0x40000, IntroNis10 is row 10 with 512.
    const struct
    {
        const char *name;
        int index;
        unsigned int value;
    } rows[] = {{"GenericStart", 0, 0x40000},    {"IntroNis01", 1, 1},          {"IntroNis10", 10, 512},
                {"GarageExit", 16, 0x2000},      {"IntroNisBL06End", 24, 0x20}, {"IntroNisBL16", 35, 0x8000},
                {"ArrestF02", 36, 0x80},         {"ArrestM23b", 63, 0x40},      {"EndingNis04", 67, 0x100000}};
    for (const auto &row : rows)
    {
        // Asserted, because the index subscripts the table next and a -1 would read in front of
        // it.
        ASSERT_EQ(GetPlexoEventIndex(bStringHash(row.name)), row.index) << row.name;
        EXPECT_STREQ(uNIS_STRINGHASHMAP[row.index].name, row.name);
        EXPECT_EQ(uNIS_STRINGHASHMAP[row.index].value, row.value) << row.name;
    }
    // A name outside the table and a hash of zero both give -1, which no row can have as its
    // index.
    EXPECT_EQ(GetPlexoEventIndex(bStringHash("NoSuchNis")), -1);
    EXPECT_EQ(GetPlexoEventIndex(0), -1);
}

// Slot 0 of three points and fifteen empty slots make a 100-byte file, read whole.
TEST_F(RevManagerTest, TheHundredByteFileLoadsItsOneCurve)
{
    // Each slot is a 4-byte count followed by 12 bytes for each point, so 16 counts and 3 points
    // make 64 + 36 = 100 bytes.
    const std::vector<uint8_t> file = WriteRevData({kThreePoints});
    ASSERT_EQ(file.size(), 100u);
    AddRevFile("IntroNis01", file);
    EXPECT_EQ(mRevs->OpenNISRevData(bStringHash("IntroNis01")), 1);
    EXPECT_TRUE(mRevs->IsInitialized);
    ASSERT_NE(mRevs->pRevData, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mRevs->pRevData) % 64, 0u) << "64-byte aligned";
    EXPECT_EQ(bGetMallocPool(mRevs->pRevData), MAIN_MEMORY_POOL);
    ExpectCurve(mRevs->GetDataSet(0), kThreePoints);
    for (int slot = 1; slot < kNumNISRevSlots; ++slot)
        ExpectCurve(mRevs->GetDataSet(slot), {});
}

// An unknown scene answers -1, a missing file 0; neither loads anything.
TEST_F(RevManagerTest, UnknownScenesAndMissingFilesLoadNothing)
{
    EXPECT_EQ(mRevs->OpenNISRevData(bStringHash("NoSuchNis")), -1);
    EXPECT_FALSE(mRevs->IsInitialized);
    // This scene is in the table but has no file in the image, so the lookup succeeds and the open
    // fails one step later, with 0 instead of -1.
    EXPECT_EQ(mRevs->OpenNISRevData(bStringHash("IntroNis02")), 0);
    EXPECT_FALSE(mRevs->IsInitialized);
    EXPECT_EQ(mRevs->pRevData, nullptr);
}

// A new file replaces the last: its empty slots have no curve, whatever the last file held, and
// cars on the old curve are told to let go of it before it is freed.
TEST_F(RevManagerTest, ANewFileLeavesNoSlotPointingIntoTheOldOne)
{
    // The first file fills slots 1 and 2, which the second leaves empty, so a pointer kept from
    // the first load would show there.
    AddRevFile("IntroNis01", WriteRevData({{}, kThreePoints, kThreePoints}));
    AddRevFile("IntroNis03", WriteRevData({kThreePoints}));
    ASSERT_EQ(mRevs->OpenNISRevData(bStringHash("IntroNis01")), 1);
    ExpectCurve(mRevs->GetDataSet(1), kThreePoints);
    // The first open has nothing to replace and so sends no message.
    EXPECT_TRUE(gRevMessages.empty());

    ASSERT_EQ(mRevs->OpenNISRevData(bStringHash("IntroNis03")), 1);
    EXPECT_EQ(gRevMessages, (std::vector<std::string>{"RevOFF"}));
    ExpectCurve(mRevs->GetDataSet(0), kThreePoints);
    ExpectCurve(mRevs->GetDataSet(1), {});
    ExpectCurve(mRevs->GetDataSet(2), {});
}

// A file whose counts run past its end is read as far as it goes: the slot that does not fit and
// every later one are ignored.
TEST(NISRevData, CountsPastTheEndAreReadOnlyAsFarAsTheFileGoes)
{
    const std::vector<RevPoint> two = {{0.0f, 1000, 0}, {1.0f, 2000, 50}};
    // The file is 112 bytes: slot 0's count at byte 0 and its points at 4, slot 1's count at 28,
    // slot 2's count at 32 and its points at 36, then thirteen zero counts from byte 60.
    const std::vector<uint8_t> whole = WriteRevData({two, {}, two});
    // Patches a copy, so the rows stay independent of each other; the position is a byte offset, 0
    // for slot 0's count and 28 for slot 1's.
    auto counted = [&](size_t at, uint32_t count) {
        std::vector<uint8_t> bytes = whole;
        testsupport::PatchWord(bytes, at, count);
        return bytes;
    };
    auto cut = [&](size_t size) { return std::vector<uint8_t>(whole.begin(), whole.begin() + size); };
    const size_t slot2 = 4 + 24 + 4; // the third slot's count
    // Cutting at byte 48 leaves slot 2 with 12 of its 24 bytes of points, so two slots fit;
    // cutting at 60 keeps slot 2 but loses slot 3's count, so three fit. The two-billion count
    // times 12 would wrap to -12 in 32 bits and seem to fit, so that row catches a size check done
    // in 32 bits.
    const struct
    {
        const char *what;
        std::vector<uint8_t> bytes;
        int fitting;
    } rows[] = {
        {"whole", whole, 16},
        {"slot 2 cut in its points", cut(slot2 + 4 + 12), 2},
        {"cut after slot 2", cut(slot2 + 4 + 24), 3},
        {"slot 1 counts past the end", counted(28, 1000), 1},
        {"slot 1 counts two billion", counted(28, 0x7FFFFFFF), 1},
        {"slot 0 counts negative", counted(0, 0xFFFFFFFF), 0},
        {"three bytes", cut(3), 0},
        {"empty", {}, 0},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        // The reader takes a pointer to words but a size in bytes, which lets the three-byte row
        // offer less than one whole count.
        const std::vector<uint32_t> words = testsupport::RevDataWords(row.bytes);
        EngRevDataSet sets[kNumNISRevSlots];
        // Every set starts with a count and a non-null pointer, so a slot the reader merely
        // skipped would fail the checks for 0 and null below.
        for (EngRevDataSet &set : sets)
            set = {5, reinterpret_cast<const EngRevDataPoint *>(&row)}; // a previous file's
        EXPECT_EQ(ReadNISRevData(words.data(), static_cast<int>(row.bytes.size()), sets, row.what), row.fitting);
        for (int slot = 0; slot < kNumNISRevSlots; ++slot)
        {
            // Slot 1 fits but is empty, so it never has a curve. With two fitting slots just slot
            // 0 has one; with three, slots 0 and 2 do.
            const bool curve = slot < row.fitting && (slot == 0 || slot == 2);
            EXPECT_EQ(sets[slot].NumPoints, curve ? 2 : 0) << slot;
            EXPECT_EQ(sets[slot].DataPoints != nullptr, curve) << slot;
            if (curve)
            {
                EXPECT_EQ(sets[slot].DataPoints[1].Trq, 50) << slot;
            }
        }
    }
}

// The path is bounded: a scene name that would not fit fails rather than running over.
TEST(NISRevData, PathsAreBounded)
{
    char path[NIS_RevManager::kMaxPathLength];
    ASSERT_TRUE(NIS_RevManager::MakeRevDataPath(path, sizeof(path), "IntroNis01"));
    EXPECT_STREQ(path, "sound\\NISRevData\\IntroNis01.bin");
    const std::string name = "sound\\NISRevData\\IntroNis01.bin";
    // The path has 31 characters, and with its terminator it fills this buffer exactly.
    char exact[32];
    ASSERT_EQ(name.size() + 1, sizeof(exact));
    EXPECT_TRUE(NIS_RevManager::MakeRevDataPath(exact, sizeof(exact), "IntroNis01"));
    // One byte less has no room for the terminator; the call must then fail and leave an empty
    // string, not a shortened path.
    char small[31];
    EXPECT_FALSE(NIS_RevManager::MakeRevDataPath(small, sizeof(small), "IntroNis01"));
    EXPECT_STREQ(small, "");
}

// Closing frees the data and sends "RevOFF"; the countdown start closes, then sends "QRev".
TEST_F(RevManagerTest, CountdownStartClosesThenQueuesTheRevs)
{
    AddRevFile("IntroNis01", WriteRevData({kThreePoints}));
    ASSERT_EQ(mRevs->OpenNISRevData(bStringHash("IntroNis01")), 1);
    mRevs->Start321Reving();
    EXPECT_EQ(gRevMessages, (std::vector<std::string>{"RevOFF", "QRev"}));
    EXPECT_FALSE(mRevs->IsInitialized);
    EXPECT_EQ(mRevs->pRevData, nullptr);
    ExpectCurve(mRevs->GetDataSet(0), {});
    gRevMessages.clear();
    // Closing again with nothing loaded still sends the message, unlike a first open, which sends
    // none.
    mRevs->CloseNIS();
    EXPECT_EQ(gRevMessages, (std::vector<std::string>{"RevOFF"}));
}

// While a cut-scene plays, each car state sounding for a cut-scene car gets its slot.
TEST_F(RevManagerTest, UpdateGivesEachCutSceneCarItsSlot)
{
    class CarsNIS : public nistest::PlayingNISFake
    {
      public:
        // Finds a car by the hash of its channel name and answers null for a channel the test did
        // not list.
        IVehicle *GetCar(UCrc32 channel) override
        {
            for (auto &entry : mCars)
                if (UCrc32(entry.first) == channel)
                    return entry.second->Vehicle();
            return nullptr;
        }
        bool IsPlaying() const override { return mPlaying; }
        std::vector<std::pair<const char *, nistest::NISCarFake *>> mCars;
        bool mPlaying = true;
    };
    // Cars and car states are matched by world ID: 21 and 22 have both, 23 is a car without a
    // state, and 24 below is a state without a car.
    nistest::NISCarFake second, cop, stranger;
    second.mWorldID = 21;
    cop.mWorldID = 22;
    stranger.mWorldID = 23;
    JVX_CarState secondState(Sound::CONTEXT_AIRACER, 21);
    JVX_CarState copState(Sound::CONTEXT_COP, 22);
    JVX_CarState otherState(Sound::CONTEXT_PLAYER, 24);
    // A leftover slot number, which tells a state that was left alone (5) from one that was reset
    // (-1).
    otherState.mNISCarID = 5;
    CarsNIS nis;
    nis.mCars = {{"car2", &second}, {"cop1", &cop}, {"truck", &stranger}};

    nis.mPlaying = false;
    mRevs->Update(0.1f);
    EXPECT_EQ(otherState.mNISCarID, 5) << "nothing while no cut-scene plays";

    nis.mPlaying = true;
    mRevs->Update(0.1f);
    // Slots count from 0, so "car2" gets slot 1. The state that matches no cut-scene car loses its
    // old 5 and gets -1.
    EXPECT_EQ(secondState.mNISCarID, 1);
    EXPECT_EQ(copState.mNISCarID, 8);
    EXPECT_EQ(otherState.mNISCarID, -1);
}

// The built-in patterns: the table's point counts and first rows, 0.3 s apart, within the audio
// scale, each rise after the given rows under full torque and each fall with it released.
TEST(RevPatterns, HoldTheirTablesCountsFirstRowsAndShape)
{
    const struct
    {
        int number;
        int points;
        std::vector<RevPoint> first;
        RevPoint last;
    } rows[] = {
        {5, 28, {{0, 1000, 0}, {0.3f, 1631, 83}, {0.6f, 2833, 100}, {0.9f, 4250, 100}, {1.2f, 5856, 100},
                 {1.5f, 6746, 70}, {1.8f, 6098, 0}}, {8.1f, 1657, 0}},
        {6, 23, {{0, 1000, 0}, {0.3f, 1052, 10}, {0.6f, 2010, 96}}, {6.6f, 2193, 0}},
        {7, 20, {{0, 1037, 47}, {0.3f, 1192, 54}}, {5.7f, 1822, 0}},
        {8, 68, {{0, 2476, 100}, {0.3f, 2714, 100}}, {20.1f, 2106, 0}},
        {9, 57, {{0, 1588, 0}, {0.3f, 1546, 49}}, {16.8f, 1004, 0}},
        {10, 35, {{0, 1864, 96}, {0.3f, 3111, 100}}, {10.2f, 1227, 0}},
        {11, 31, {{0, 1148, 30}, {0.3f, 2207, 100}}, {9.0f, 2776, 0}},
        {12, 30, {{0, 1220, 30}, {0.3f, 2300, 100}}, {8.7f, 4210, 0}},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.number);
        const RevPattern pattern = GetRevPattern(row.number);
        // Asserted, because the count bounds the reads below, the last point's included.
        ASSERT_EQ(pattern.count, row.points);
        for (size_t i = 0; i < row.first.size(); ++i)
        {
            // The times in the listed rows are not compared here; the loop over the whole pattern
            // checks them as multiples of 0.3.
            EXPECT_EQ(pattern.points[i].RPM, row.first[i].rpm) << i;
            EXPECT_EQ(pattern.points[i].Trq, row.first[i].trq) << i;
        }
        const EngRevDataPoint &last = pattern.points[pattern.count - 1];
        EXPECT_NEAR(last.time, row.last.time, 1e-5f);
        EXPECT_EQ(last.RPM, row.last.rpm);
        EXPECT_EQ(last.Trq, 0);
        for (int i = 0; i < pattern.count; ++i)
        {
            EXPECT_FLOAT_EQ(pattern.points[i].time, static_cast<float>(i) * 0.3f) << i;
            EXPECT_GE(pattern.points[i].RPM, 1000) << i;
            EXPECT_LE(pattern.points[i].RPM, 10000) << i;
            // The listed points were compared one by one and the last must have no torque, so the
            // rule starts after them. Each row lists at least two points, so the point before
            // always exists.
            if (i < static_cast<int>(row.first.size()) || i == pattern.count - 1)
                continue;
            // An unchanged RPM counts as a fall and so expects zero torque.
            const bool rising = pattern.points[i].RPM > pattern.points[i - 1].RPM;
            EXPECT_EQ(pattern.points[i].Trq, rising ? 100 : 0) << i;
        }
    }
    // 4 and 13 lie just outside the two ends of the range 5 to 12.
    EXPECT_EQ(GetRevPattern(4).points, RevPat5.data()) << "any other number plays the first";
    EXPECT_EQ(GetRevPattern(13).points, RevPat5.data());
}
} // namespace
