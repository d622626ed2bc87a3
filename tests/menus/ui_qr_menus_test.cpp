// The quick-race menus: the icon menus' options by build, the track options' rows and steps, the
// start-up race the track options make, press start's controller bit, and the brief's candidate
// lists, roulette and start record.
#include "menus/ui_qr_brief.h"
#include "menus/ui_qr_car_select.h"
#include "menus/ui_qr_menus.h"
#include "menus/ui_qr_track_select.h"
#include "ui/fe_hash.h"
#include "ui/language.h"
#include "ui/fe_screen_fixture.h"
#include "ui/screen_factory.h"
#include "menus/qr_race_fixture.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "profile/build_switches.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "support/profile_fixture.h"
#include "base/bmath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ui_qr_menus_test
{
// Reads only the first n entries. In calls such as Names(main, QRMainMenuEntries(0, main)) the
// inner call fills the array and returns n before this body runs, so the names are read after they
// are written.
std::vector<uint32_t> Names(const QRMenuEntry *entries, int n)
{
    std::vector<uint32_t> names;
    for (int i = 0; i < n; ++i)
        names.push_back(entries[i].name);
    return names;
}

constexpr uint32_t kQuickPlay = 0xB5E8F82F, kCustom = 0x25BBD4C3, kSplit = 0x841D518A;
constexpr uint32_t kCircuit = 0x034FA2C1, kSprint = 0xB94FD70E, kDrag = 0x6F547E4C, kKnockout = 0x4930F5FC,
                   kSpeedTrap = 0xEE1EDC76, kTollbooth = 0xA15E4505;

TEST(QRMenus, TheOptionsFollowTheBuildAndTheNumberOfPlayers)
{
    QRMenuEntry main[3];
    EXPECT_EQ(Names(main, QRMainMenuEntries(0, main)), (std::vector<uint32_t>{kQuickPlay, kCustom, kSplit}));
    // The value is what choosing the option stores: split screen leaves 2 in QRMode, as the next
    // test but one checks by activating it.
    EXPECT_EQ(main[2].value, 2);
    EXPECT_EQ(Names(main, QRMainMenuEntries(1, main)), (std::vector<uint32_t>{kCustom}));
    // An option's value is not its place in the list. With build flag 1 the custom race moves up
    // to entry 0 but must still carry 1, or choosing it would start another mode.
    EXPECT_EQ(main[0].value, 1) << "the one option still picks the custom race";

    // Split screen drops the knockout from the full list. Flag 1 has the tollbooth in place of the
    // knockout and the speed trap, and flag 2 leaves the circuit alone. The order counts too, as
    // whole vectors are compared.
    struct
    {
        int flag;
        bool split;
        std::vector<uint32_t> names;
    } modes[] = {
        {0, false, {kCircuit, kSprint, kDrag, kKnockout, kSpeedTrap}},
        {0, true, {kCircuit, kSprint, kDrag, kSpeedTrap}},
        {1, false, {kCircuit, kSprint, kDrag, kTollbooth}},
        {2, false, {kCircuit}},
    };
    for (const auto &m : modes)
    {
        // The builder writes into the caller's array and is given no size, so the array must hold
        // the longest list. The longest one expected here has five entries.
        QRMenuEntry entries[6];
        const int n = QRModeSelectEntries(m.flag, m.split, entries);
        EXPECT_EQ(Names(entries, n), m.names) << "flag " << m.flag << " split " << m.split;
        for (int i = 0; i < n; ++i)
            if (entries[i].name == kTollbooth)
                EXPECT_EQ(entries[i].value, GRace::kRaceType_Tollbooth);
            else if (entries[i].name == kSpeedTrap)
                EXPECT_EQ(entries[i].value, GRace::kRaceType_SpeedTrap);
    }
}

TEST(QRMenus, ChoosingAnOptionStoresItsValue)
{
    cFrontendDatabase db;
    cFrontendDatabase *saved = FEDatabase;
    // The options write through this global, so it points at a local database for the test. The
    // checks below are all EXPECT, which carry on after a failure, so the line that restores it is
    // reached.
    FEDatabase = &db;
    QuickPlay quick(0, kQuickPlay);
    SplitScreen split(0, kSplit);
    // This option carries a race type and stores it in the database's RaceMode, where the other
    // two store into the global QRMode.
    MSOption knockout(0, kKnockout, GRace::kRaceType_Knockout);
    // Split screen goes first so that QRMode holds 2. The quick race's value is 0, which would
    // look the same as an untouched global if it were chosen first.
    split.React(nullptr, FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(QRMode, 2);
    quick.React(nullptr, FE_MSG_PAD_ACCEPT, nullptr, 0, 0);
    EXPECT_EQ(QRMode, 2) << "only the activate message chooses";
    quick.React(nullptr, FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(QRMode, 0);
    knockout.React(nullptr, FE_MSG_BUTTON_PRESSED, nullptr, 0, 0);
    EXPECT_EQ(db.RaceMode, GRace::kRaceType_Knockout);
    FEDatabase = saved;
}

TEST(QRTrackOptions, RowsByRaceModeReversibleAndSplitScreen)
{
    using R = eQRTrackOptionRow;
    const R dir = QR_ROW_TRACK_DIRECTION, laps = QR_ROW_NUM_LAPS, traffic = QR_ROW_TRAFFIC_LEVEL,
            opp = QR_ROW_NUM_OPPONENTS, skill = QR_ROW_AI_SKILL, catchUp = QR_ROW_CATCH_UP;
    // Direction appears only for a reversible race. Split screen drops traffic, and outside the
    // knockout it drops opponents, skill and catch-up as well. The knockout lists opponents before
    // laps, and a tollbooth in split screen that cannot be reversed has no rows at all.
    struct
    {
        int mode;
        bool reversible, split;
        std::vector<R> rows;
    } cases[] = {
        {GRace::kRaceType_P2P, true, false, {dir, traffic, opp, skill, catchUp}},
        {GRace::kRaceType_P2P, true, true, {dir}},
        {GRace::kRaceType_P2P, false, false, {traffic, opp, skill, catchUp}},
        {GRace::kRaceType_Drag, true, false, {dir, opp, skill, catchUp}},
        {GRace::kRaceType_Drag, true, true, {dir}},
        {GRace::kRaceType_Knockout, false, false, {opp, laps, traffic, skill, catchUp}},
        {GRace::kRaceType_Knockout, true, true, {dir, opp, laps, skill, catchUp}},
        {GRace::kRaceType_Tollbooth, true, false, {dir, traffic}},
        {GRace::kRaceType_Tollbooth, false, true, {}},
        {GRace::kRaceType_SpeedTrap, false, true, {}},
        {GRace::kRaceType_SpeedTrap, true, false, {dir, traffic, opp, skill, catchUp}},
        {GRace::kRaceType_Circuit, true, false, {dir, laps, traffic, opp, skill, catchUp}},
        {GRace::kRaceType_Circuit, false, true, {laps}},
        {GRace::kRaceType_CashGrab, false, false, {laps, traffic, opp, skill, catchUp}},
    };
    for (const auto &c : cases)
    {
        R rows[6];
        // The return value is the number of rows written. With 0 the vector below is built from an
        // empty range and compares equal to the empty list.
        const int n = QRTrackOptionRows(c.mode, c.reversible, c.split, rows);
        EXPECT_EQ(std::vector<R>(rows, rows + n), c.rows) << "mode " << c.mode << " rev " << c.reversible
                                                         << " split " << c.split;
    }
}

TEST(QRTrackOptions, RowsStepAndWrapAtBothEnds)
{
    RaceSettings s;
    s.Default();
    auto press = [](QRTrackOptionWidget &w, int times, unsigned int msg) {
        for (int i = 0; i < times; ++i)
            w.Act(nullptr, msg);
    };
    // The second argument is the highest number of opponents and the third marks a knockout. The
    // row works on s through its pointer, so the value set on the next line is the one it steps
    // from.
    NumOpponents one(&s, 3, false);
    s.NumOpponents = 1;
    one.Act(nullptr, FE_MSG_PAD_UP);
    EXPECT_FALSE(one.MovedLastUpdate()) << "a row not stepped keeps the screen's left and right silent";
    std::vector<int> seen;
    // Four steps from 1 go 2, 3, back to 1 and on to 2, which covers the wrap and the step after
    // it.
    for (int i = 0; i < 4; ++i)
    {
        press(one, 1, FE_MSG_PAD_RIGHT);
        seen.push_back(s.NumOpponents);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2}));
    EXPECT_TRUE(one.bChanged);
    EXPECT_TRUE(one.MovedLastUpdate()) << "a step sounds";
    s.NumOpponents = 1;
    press(one, 1, FE_MSG_PAD_LEFT);
    EXPECT_EQ(s.NumOpponents, 3);
    // The setting is still 3 from the step above, over this row's limit of 2. One step right must
    // land on 1, so the wrap has to catch every value past the limit and not just the limit
    // itself.
    NumOpponents two(&s, 2, false);
    press(two, 1, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(s.NumOpponents, 1) << "two players leave room for two opponents";

    // The fields are all uint8_t, so one loop can reach them through a member pointer. Laps run
    // from 1 to 8, skill from 0 to 2, traffic from 0 to 3 and direction from 0 to 1. A step left
    // from 0 must give the top value; a plain decrement would give 255.
    struct
    {
        std::unique_ptr<QRTrackOptionWidget> row;
        uint8_t RaceSettings::*field;
        uint8_t from;
        unsigned int msg;
        uint8_t to;
    } steps[] = {
        {std::make_unique<NumLaps>(&s), &RaceSettings::NumLaps, 1, FE_MSG_PAD_LEFT, 8},
        {std::make_unique<NumLaps>(&s), &RaceSettings::NumLaps, 8, FE_MSG_PAD_RIGHT, 1},
        {std::make_unique<NumLaps>(&s), &RaceSettings::NumLaps, 4, FE_MSG_PAD_RIGHT, 5},
        {std::make_unique<AISkill>(&s), &RaceSettings::AISkill, 2, FE_MSG_PAD_RIGHT, 0},
        {std::make_unique<AISkill>(&s), &RaceSettings::AISkill, 0, FE_MSG_PAD_LEFT, 2},
        {std::make_unique<TrafficLevel>(&s), &RaceSettings::TrafficDensity, 3, FE_MSG_PAD_RIGHT, 0},
        {std::make_unique<TrafficLevel>(&s), &RaceSettings::TrafficDensity, 0, FE_MSG_PAD_LEFT, 3},
        {std::make_unique<TrackDirection>(&s), &RaceSettings::TrackDirection, 0, FE_MSG_PAD_LEFT, 1},
        {std::make_unique<TrackDirection>(&s), &RaceSettings::TrackDirection, 1, FE_MSG_PAD_RIGHT, 0},
    };
    for (auto &step : steps)
    {
        // The rows share one settings record, so the field is set again before each press. Several
        // entries step the same field and would otherwise start from what the one before left.
        s.*step.field = step.from;
        step.row->Act(nullptr, step.msg);
        EXPECT_EQ(s.*step.field, step.to) << "from " << int(step.from);
        step.row->Act(nullptr, FE_MSG_PAD_UP);
        EXPECT_EQ(s.*step.field, step.to) << "other messages leave the row alone";
    }
    // Catch-up is a bool and does not fit the table's member pointers, so it is stepped on its
    // own. Value answers through its two reference arguments.
    CatchUp catchUp(&s);
    s.CatchUp = true;
    catchUp.Act(nullptr, FE_MSG_PAD_RIGHT);
    EXPECT_FALSE(s.CatchUp);
    uint32_t label = 0;
    int number = 0;
    catchUp.Value(label, number);
    EXPECT_EQ(label, 0x70DFE5C2u) << "the Off label";
}

TEST(QRTrackOptions, KnockoutLapsFollowTheOpponents)
{
    RaceSettings s;
    s.Default();
    s.NumOpponents = 2;
    s.NumLaps = 5;
    // With the knockout flag set, a step also writes the laps. Opponents go from 2 to 3 and the
    // laps drop from 5 to 3 to match.
    NumOpponents knockout(&s, 3, true);
    knockout.Act(nullptr, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(s.NumOpponents, 3);
    EXPECT_EQ(s.NumLaps, 3);
    // Without the flag the opponents wrap from 3 to 1 while the laps stay at 3. A row that tied
    // laps to opponents here too would leave 1.
    NumOpponents circuit(&s, 3, false);
    circuit.Act(nullptr, FE_MSG_PAD_RIGHT);
    EXPECT_EQ(s.NumOpponents, 1);
    EXPECT_EQ(s.NumLaps, 3) << "other modes keep their laps";
}

TEST(QRMenus, TheScreenFactoryMakesTheQuickRaceScreens)
{
    cFrontendDatabase db;
    cFrontendDatabase *saved = FEDatabase;
    FEDatabase = &db;
    // The factory looks a screen up by the hash of its package name. The caller owns the result;
    // the temporary pointer lives to the end of the full expression, so the cast below is checked
    // before the screen is deleted.
    auto make = [](const char *package) {
        return std::unique_ptr<MenuScreen>(ScreenFactory(FEHashUpper(package), nullptr, 0));
    };
    EXPECT_NE(dynamic_cast<UIQRTrackSelect *>(make("Track_Select.fng").get()), nullptr);
    EXPECT_NE(dynamic_cast<UIQRTrackOptions *>(make("Track_Options.fng").get()), nullptr);
    EXPECT_NE(dynamic_cast<UIQRCarSelect *>(make("Car_Select.fng").get()), nullptr);
    EXPECT_NE(dynamic_cast<uiQRPressStart *>(make("PressStart.fng").get()), nullptr);
    EXPECT_NE(dynamic_cast<UIQRBrief *>(make("Quick_Race_Brief.fng").get()), nullptr);
    // Two screens share MainMenu_Sub.fng, and the database's game mode decides which one is made.
    // The mode must therefore be set before the factory is called.
    db.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
    EXPECT_NE(dynamic_cast<UIQRMainMenu *>(make("MainMenu_Sub.fng").get()), nullptr);
    db.SetGameMode(eFE_GAME_MODE_MODE_SELECT);
    EXPECT_NE(dynamic_cast<UIQRModeSelect *>(make("MainMenu_Sub.fng").get()), nullptr);
    FEDatabase = saved;
}

TEST(QRPressStart, TheControllerBitIsItsLowestPadBit)
{
    // Only the lowest set bit is kept: 0x6 is 0x4 and 0x2 and gives 0x2, 0x18 is 0x10 and 0x8 and
    // gives 0x8. With no bit set the answer is 0.
    const struct
    {
        int bit, kept;
    } rows[] = {{0x1, 0x1}, {0x6, 0x2}, {0xC, 0x4}, {0x8, 0x8}, {0x18, 0x8}, {0x10, 0x10}, {0, 0}};
    for (const auto &r : rows)
        EXPECT_EQ(uiQRPressStart::LowestControllerBit(r.bit), r.kept) << r.bit;
}

// The rival that unlocks a car, by its alias where the strings have one; a rival without one (no
// label, or an empty one) is named by its number alone, with no gap and not by the stand-in text
// of a missing label.
TEST(QRRivalUnlock, TheTextNamesTheRivalsAliasOrItsNumberAloneWithNoGap)
{
    // The table's texts on the heap: its records hold 32-bit pointers.
    const std::vector<std::string> texts = {"LOCKED: BEAT %s RIVAL %d", "VOSS", "", "MISSING", "%s RIVAL %d"};
    // The records below keep raw pointers into these strings, so texts must outlive the table and
    // must not be changed while it is in use.
    const std::string &format = texts[0], &voss = texts[1], &empty = texts[2], &missing = texts[3],
                      &opening = texts[4];
    // Rival 2 has an alias, rival 4 an empty one and rival 3 no record at all, which gives the
    // three cases of the rows below. The rival's number has two digits in the label.
    std::vector<StringRecord> records = {{FEHashUpper("blacklist_rival_02_aka"), voss.c_str()},
                                         {FEHashUpper("blacklist_rival_04_aka"), empty.c_str()},
                                         {kMissingStringLabel, missing.c_str()},
                                         {0x4EF2A115, format.c_str()}};
    // The records are listed by use, not by hash, so they are put in ascending order before the
    // global table is pointed at them.
    std::sort(records.begin(), records.end(),
              [](const StringRecord &a, const StringRecord &b) { return a.Hash < b.Hash; });
    RecordTable = records.data();
    NumStringRecords = static_cast<int>(records.size());
    // Putting an empty alias into "BEAT %s RIVAL %d" would leave two spaces before RIVAL. The
    // expected texts have one, so the spare space must be taken out. Rival 3 must not pick up the
    // "MISSING" text either.
    const struct
    {
        int rival;
        const char *text;
    } rows[] = {{2, "LOCKED: BEAT VOSS RIVAL 2"}, {3, "LOCKED: BEAT RIVAL 3"}, {4, "LOCKED: BEAT RIVAL 4"}};
    for (const auto &row : rows)
    {
        char text[64];
        QRRivalUnlockText(text, sizeof(text), row.rival);
        EXPECT_STREQ(text, row.text) << row.rival;
    }
    // A format that opens with the alias leaves no space at its start.
    for (StringRecord &record : records)
        if (record.Hash == 0x4EF2A115)
            record.PackedString = opening.c_str();
    // Only the record's text was swapped, not its hash, so the table is still in order. With no
    // alias "%s RIVAL %d" would begin with a space.
    char text[64];
    QRRivalUnlockText(text, sizeof(text), 3);
    // The table points at local records, so the globals are cleared before those go out of scope.
    // The last text is already in its own buffer and can be checked afterwards.
    RecordTable = nullptr;
    NumStringRecords = 0;
    EXPECT_STREQ(text, "RIVAL 3");
}

// ---- screens over a race catalogue ----

using qr_race_fixture::QRRaceScreensOwnProcessTest;
using qr_race_fixture::Race;

TEST_F(QRRaceScreensOwnProcessTest, TrackOptionsAcceptMakesTheStartupRaceFromTheSettingsOfItsType)
{
    Build({Race("r_sprint", "1.1.0", "p2p", true), Race("r_circuit", "1.2.0", "circuit"),
           Race("r_drag", "1.3.0", "drag"), Race("r_ko", "1.4.0", "knockout")});
    // The laps, direction and skill differ between the types, so a race built from another type's
    // settings would fail at least one check.
    struct
    {
        const char *id;
        int type;
        int laps;
        int direction;
        int skill;
    } cases[] = {
        {"1.1.0", GRace::kRaceType_P2P, 3, 1, 2},
        {"1.2.0", GRace::kRaceType_Circuit, 6, 0, 0},
        {"1.3.0", GRace::kRaceType_Drag, 1, 0, 1},
        {"1.4.0", GRace::kRaceType_Knockout, 4, 0, 2},
    };
    for (const auto &c : cases)
    {
        // Each type keeps its own settings in mDb, and the values written for one case would carry
        // into the next without this reset.
        mDb.DefaultRaceSettings();
        mDb.RaceMode = c.type;
        RaceSettings *s = mDb.GetQuickRaceSettings(c.type);
        s->EventHash = Attrib::StringHash32(c.id);
        s->NumLaps = static_cast<uint8_t>(c.laps);
        s->TrackDirection = static_cast<uint8_t>(c.direction);
        s->AISkill = static_cast<uint8_t>(c.skill);
        s->CopsOn = false;
        // Another type's settings must not be the ones used.
        mDb.GetQuickRaceSettings(c.type == GRace::kRaceType_Circuit ? 0 : 1)->NumLaps = 7;
        // The options screen finds its race while it is being built, from the event hash of the
        // current mode's settings. RaceMode and the settings must be filled in before this point.
        ScreenConstructorData data = Data("Track_Options.fng");
        UIQRTrackOptions options(&data);
        ASSERT_EQ(options.race, ByID(c.id));
        options.Accept();
        GRaceCustom *startup = GRaceDatabase::mObj->GetStartupRace();
        ASSERT_NE(startup, nullptr) << c.id;
        EXPECT_EQ(startup->GetEventHash(), Attrib::StringHash32(c.id));
        EXPECT_EQ(GRaceDatabase::mObj->GetStartupRaceContext(), GRace::kRaceContext_QuickRace);
        EXPECT_FALSE(startup->GetCopsEnabled()) << c.id;
        EXPECT_EQ(startup->GetNumLaps(), c.laps) << c.id;
        EXPECT_EQ(startup->GetReversed(), c.direction == 1) << c.id;
        EXPECT_EQ(startup->GetDifficulty(), c.skill) << c.id;
        EXPECT_EQ(options.GetNumWidgets() > 0, true);
        // The start-up race belongs to the shared database. Left in place, it would satisfy the
        // null check of the next case even if Accept made nothing.
        GRaceDatabase::mObj->ClearStartupRace();
    }
}

TEST_F(QRRaceScreensOwnProcessTest, TrackOptionsWithoutARaceMakeNoRace)
{
    Build({Race("r_circuit", "1.2.0", "circuit")});
    mDb.RaceMode = GRace::kRaceType_Circuit;
    // An event hash of 0 matches no race, although the catalogue holds a circuit. The screen must
    // not fall back to that circuit, and Accept must cope with a null race.
    mDb.GetQuickRaceSettings(GRace::kRaceType_Circuit)->EventHash = 0;
    ScreenConstructorData data = Data("Track_Options.fng");
    UIQRTrackOptions options(&data);
    EXPECT_EQ(options.race, nullptr);
    options.Accept();
    EXPECT_EQ(GRaceDatabase::mObj->GetStartupRace(), nullptr);
}

TEST_F(QRRaceScreensOwnProcessTest, TheBriefDrawsFromRacesOutsideTheExcludedTypesAndEvent)
{
    // While this global is set, a race not available for the quick race is still a candidate. The
    // second half of the test clears it to see that race drop out.
    UnlockAllThings = 1;
    testsupport::RaceDesc locked = Race("r_locked", "1.4.0", "p2p");
    locked.availableQR = false;
    // Two of the six races fall out: the tollbooth by its type, and 19.8.31 by its event, since it
    // is a p2p race like others that stay.
    Build({Race("r_sprint", "1.1.0", "p2p"), Race("r_toll", "1.5.0", "tollbooth"), Race("r_circuit", "1.2.0", "circuit"),
           Race("r_excluded", "19.8.31", "p2p"), Race("r_drag", "1.3.0", "drag"), locked});
    ScreenConstructorData data = Data("Quick_Race_Brief.fng");
    UIQRBrief brief(&data);
    std::vector<GRaceParameters *> races;
    for (SelectableTrack *t = brief.FilteredTracksList.GetHead(); !brief.FilteredTracksList.EndOfList(t);
         t = t->GetNext())
        races.push_back(t->pRaceParams);
    std::vector<GRaceParameters *> expected = {ByID("1.1.0"), ByID("1.2.0"), ByID("1.3.0"), ByID("1.4.0")};
    // Both vectors are sorted by address, so the check is about which races are listed and not
    // about their order.
    std::sort(races.begin(), races.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(races, expected);

    // The flag must change before the second brief is built, because the list is filled during
    // construction. Without it 1.4.0 goes and four candidates become three.
    UnlockAllThings = 0;
    UIQRBrief brief2(&data);
    EXPECT_EQ(brief2.FilteredTracksList.CountElements(), 3) << "a race not unlocked for the quick race is left out";
}


TEST_F(QRRaceScreensOwnProcessTest, TheRouletteRunsThirtyTicksAndTheStartTakesTheScratchRecord)
{
    UnlockAllThings = 1;
    Build({Race("r_sprint", "1.1.0", "p2p"), Race("r_circuit", "1.2.0", "circuit"), Race("r_drag", "1.3.0", "drag")});
    FEPlayerCarDB &stable = mDb.GetUserProfile(0)->PlayersCarStable;
    // The brief filters its cars by the career's bin, so the bin is set before any brief is built.
    mDb.GetUserProfile(0)->TheCareerSettings.SetCurrentBin(1);
    FECarRecord *scratch = stable.GetCarByIndex(0);
    scratch->Default();
    scratch->Handle = FEPlayerCarDB::kScratchHandle;
    scratch->FilterBits = 0xF0020;
    // The scratch record gets a customisation of its own so that the end of the test can tell
    // whether starting the race replaced it.
    FECustomizationRecord *record = stable.CreateNewCustomizationRecord();
    ASSERT_NE(record, nullptr);
    scratch->Customization = record->Handle;
    // The two cars differ in both keys, 0x101 and 0x201 against 0x102 and 0x202, so the keys
    // copied into the scratch record show which car was drawn.
    for (int i = 1; i <= 2; ++i)
    {
        FECarRecord *car = stable.GetCarByIndex(i);
        car->Default();
        car->Handle = static_cast<uint32_t>(i);
        car->FEKey = 0x100 + i;
        car->VehicleKey = 0x200 + i;
        car->FilterBits = 0xF0001;
    }
    ScreenConstructorData data = Data("Quick_Race_Brief.fng");
    {
        // This brief has its cars removed by hand. StartRoulette must leave the count at 0 and
        // CommitDraw must refuse. The inner scope ends it before the brief used for the real draw
        // is made.
        UIQRBrief empty(&data);
        DeleteSelectables(empty.FilteredCarsList);
        empty.StartRoulette();
        EXPECT_EQ(empty.randomCount, 0) << "no car: no draw";
        EXPECT_FALSE(empty.CommitDraw());
    }
    UIQRBrief brief(&data);
    // The remainders taken below, 2 for cars and 3 for races, rest on these two counts, so the
    // test stops here if either is wrong.
    ASSERT_EQ(brief.FilteredCarsList.CountElements(), 2) << "the scratch record is no candidate";
    ASSERT_EQ(brief.FilteredTracksList.CountElements(), 3);
    // A fixed seed makes the draw repeatable. The checks themselves are relative to the first pick
    // and hold for any draw.
    bSetRandomSeed(11, &bDefaultSeed);
    brief.StartRoulette();
    ASSERT_NE(brief.pSelectedCar, nullptr);
    // TraversebList gives a position that counts from 1. Taking 1 off makes it start at 0, as the
    // remainder below needs.
    const int car0 = brief.FilteredCarsList.TraversebList(brief.pSelectedCar) - 1;
    const int race0 = brief.FilteredTracksList.TraversebList(brief.pSelectedTrack) - 1;
    int ticks = 0;
    // The limit of 100 ends the loop if the count never falls, so that fault shows as a failed
    // check rather than a test that hangs.
    while (brief.randomCount > 0 && ticks < 100)
    {
        brief.StepRoulette();
        ++ticks;
        // Each tick moves one race along and wraps at the end: a first pick of 2 gives (2 + 1) % 3
        // = 0 on the first tick.
        EXPECT_EQ(brief.FilteredTracksList.TraversebList(brief.pSelectedTrack) - 1, (race0 + ticks) % 3);
    }
    EXPECT_EQ(ticks, UIQRBrief::kRouletteSteps);
    EXPECT_EQ(brief.FilteredCarsList.TraversebList(brief.pSelectedCar) - 1, (car0 + ticks) % 2);
    brief.StepRoulette();
    EXPECT_EQ(brief.FilteredTracksList.TraversebList(brief.pSelectedTrack) - 1, (race0 + ticks) % 3)
        << "no step once the count is out";

    brief.raceSettings.NumLaps = 5;
    brief.raceSettings.TrackDirection = 1;
    // The mode is set to circuit whatever race was drawn, so the test knows which type's settings
    // CommitDraw will write the car into.
    mDb.RaceMode = GRace::kRaceType_Circuit;
    ASSERT_TRUE(brief.CommitDraw());
    // The drawn car is looked up by its handle, since its place in the candidate list is not its
    // slot in the stable.
    const FECarRecord *drawn = stable.GetCarRecordByHandle(brief.pSelectedCar->mHandle);
    // The settings name the scratch record, not the drawn car: the drawn car's keys are copied
    // into that record and the race uses it.
    EXPECT_EQ(mDb.GetQuickRaceSettings(GRace::kRaceType_Circuit)->SelectedCar[0], FEPlayerCarDB::kScratchHandle);
    EXPECT_EQ(scratch->Handle, FEPlayerCarDB::kScratchHandle) << "the record keeps its own handle";
    EXPECT_EQ(scratch->Customization, record->Handle) << "and its own customisation";
    EXPECT_EQ(scratch->FEKey, drawn->FEKey);
    EXPECT_EQ(scratch->VehicleKey, drawn->VehicleKey);
    // The filter bits stay the scratch record's own. Had the drawn car's 0xF0001 been copied too,
    // the record could turn up as a candidate in the next brief.
    EXPECT_EQ(scratch->FilterBits, 0xF0020u);
    GRaceCustom *startup = GRaceDatabase::mObj->GetStartupRace();
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->GetEventHash(), brief.pSelectedTrack->pRaceParams->GetEventHash());
    // The laps and direction come from the brief's own settings, changed after the draw, so
    // CommitDraw has to read them when it is called and not when the roulette starts.
    EXPECT_EQ(startup->GetNumLaps(), 5);
    EXPECT_TRUE(startup->GetReversed());
    GRaceDatabase::mObj->ClearStartupRace();
}

// Without the scratch record (a stable of no preset cars) the start names the drawn car itself.
TEST_F(QRRaceScreensOwnProcessTest, TheStartWithoutAScratchRecordTakesTheDrawnCar)
{
    UnlockAllThings = 1;
    Build({Race("r_sprint", "1.1.0", "p2p")});
    FEPlayerCarDB &stable = mDb.GetUserProfile(0)->PlayersCarStable;
    mDb.GetUserProfile(0)->TheCareerSettings.SetCurrentBin(1);
    // Slot 1 is the only one filled. The check below makes sure that no record answers to the
    // scratch handle, which is what this test depends on.
    FECarRecord *car = stable.GetCarByIndex(1);
    car->Default();
    car->Handle = 7;
    car->FEKey = 0x107;
    car->VehicleKey = 0x207;
    car->FilterBits = 0xF0001;
    ASSERT_EQ(stable.GetCarRecordByHandle(FEPlayerCarDB::kScratchHandle), nullptr);
    ScreenConstructorData data = Data("Quick_Race_Brief.fng");
    UIQRBrief brief(&data);
    ASSERT_EQ(brief.FilteredCarsList.CountElements(), 1);
    // With one car and one race the draw can only go one way, so no seed is needed. StartRoulette
    // already sets the picks, and CommitDraw accepts them without a single step.
    brief.StartRoulette();
    mDb.RaceMode = GRace::kRaceType_P2P;
    ASSERT_TRUE(brief.CommitDraw());
    EXPECT_EQ(mDb.GetQuickRaceSettings(GRace::kRaceType_P2P)->SelectedCar[0], 7u);
    ASSERT_NE(GRaceDatabase::mObj->GetStartupRace(), nullptr);
    GRaceDatabase::mObj->ClearStartupRace();
}

// ---- the brief's cars ----

class QRBriefCars : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mProfile.IsLoaded());
        FEPlayerCarDB &stable = Stable();
        // The stable starts empty so that the candidates found are just the cars each test puts
        // in.
        stable.DeleteAllCars();
        stable.DeleteAllCustomizations();
        // The scratch record the brief writes its draw into, as a new stable has it.
        FECarRecord *scratch = stable.CreateNewPresetCar("HEROCAREERSTART");
        ASSERT_NE(scratch, nullptr);
        // The new car's handle is replaced by the scratch one, which is how CommitDraw finds the
        // record. Its filter bits differ from those of the stock cars, which keeps it out of the
        // draw.
        scratch->Handle = FEPlayerCarDB::kScratchHandle;
        scratch->FilterBits = 0xF0020;
    }
    FEPlayerCarDB &Stable() { return mProfile.Db().GetUserProfile(0)->PlayersCarStable; }
    // A car in slot index of the stable.
    void Put(int index, uint32_t handle, const char *frontend, const char *vehicle, uint32_t filter)
    {
        // Writes over the slot in place, after resetting it, so nothing from an earlier use
        // remains. A null frontend stands for the one collection the brief leaves out.
        FECarRecord *car = Stable().GetCarByIndex(index);
        car->Default();
        car->Handle = handle;
        car->FEKey = frontend ? Attrib::StringToKey(frontend) : 0xC1C32DAF;
        car->VehicleKey = Attrib::StringToKey(vehicle);
        car->FilterBits = filter;
    }
    std::vector<uint32_t> Handles(UIQRBrief &brief)
    {
        std::vector<uint32_t> handles;
        for (SelectableCar *c = brief.FilteredCarsList.GetHead(); !brief.FilteredCarsList.EndOfList(c);
             c = c->GetNext())
            handles.push_back(c->mHandle);
        return handles;
    }

    testsupport::ProfileDatabase mProfile;
};

TEST_F(QRBriefCars, CandidatesAreStockCarsAvailableNearTheCareersBin)
{
    // "fe_racer" is available from bin 16, "fe_late" from bin 2.
    Put(10, 1, "fe_racer", "pf_racer", 0xF0001);
    Put(11, 2, "fe_late", "pf_racer05", 0xF0001);
    Put(12, 3, "fe_racer", "pf_racer", 0xF0002);   // career list
    Put(13, 4, nullptr, "pf_racer", 0xF0001);      // the excluded collection
    CareerSettings &career = mProfile.Db().GetUserProfile(0)->TheCareerSettings;
    // The bins count down as the career goes on. The car of bin 16 is a candidate at 17, 16 and 13
    // but not at 18 or 12, so the window reaches from one bin before its own to three after. The
    // car of bin 2 follows suit: in at 3 and 1, out at 4. At 6 neither fits.
    const struct
    {
        int bin;
        std::vector<uint32_t> handles;
    } rows[] = {{16, {1}}, {17, {1}}, {18, {}}, {13, {1}}, {12, {}}, {3, {2}}, {4, {}}, {1, {2}}, {6, {}}};
    ScreenConstructorData data{"Quick_Race_Brief.fng", nullptr, 0};
    for (const auto &row : rows)
    {
        // The candidates are gathered when the brief is built, so the bin is set first and each
        // row makes a new brief.
        career.SetCurrentBin(static_cast<uint8_t>(row.bin));
        UIQRBrief brief(&data);
        EXPECT_EQ(Handles(brief), row.handles) << "bin " << row.bin;
    }
}

} // namespace ui_qr_menus_test

namespace ui_qr_menus_display_test
{
using namespace fe_screen_fixture;

class BriefStrings : public ScreenTest
{
  protected:
    void TearDown() override { mFE.Clear(); }
    uint32_t Label(uint32_t hash) { return FEngFindString(kPkg, hash)->GetLabelHash(); }
    static constexpr const char *kPkg = "Quick_Race_Brief.fng";
};

TEST_F(BriefStrings, AISkillAndCatchUpEachKeepAStringOfTheirOwn)
{
    ScreenPackageBuilder b(kPkg);
    // Four strings with consecutive hashes: the first takes the number of opponents and the second
    // the traffic label. Skill and catch-up must have one each of their own.
    for (uint32_t hash = 0xB515499C; hash <= 0xB515499F; ++hash)
        b.String(hash, 0, 0);
    ASSERT_NE(PushOver(kPkg, b.Write()), nullptr);
    RaceSettings s;
    s.Default();
    // Hard skill and catch-up off have different labels. If both were written to one string, the
    // later would replace the earlier and one of the two checks would fail.
    s.AISkill = 2;
    s.CatchUp = false;
    s.TrafficDensity = 3;
    s.NumOpponents = 2;
    // ShowSettings is static and writes straight to the named package, so no brief has to be built
    // here.
    UIQRBrief::ShowSettings(kPkg, GRace::kRaceType_Circuit, s);
    EXPECT_EQ(Label(UIQRBrief::kAISkillString), 0x6198E2EEu) << "the hard AI's label";
    EXPECT_EQ(Label(UIQRBrief::kCatchUpString), 0x70DFE5C2u) << "catch-up off";
    EXPECT_EQ(Label(0xB515499D), 0x61D1C5A5u) << "heavy traffic";
    EXPECT_EQ(mFE.Text(kPkg, 0xB515499C), "2");
    // The density in s is still 3, so the label must come from the race type here. The sprint
    // further down goes by the density again.
    UIQRBrief::ShowSettings(kPkg, GRace::kRaceType_Drag, s);
    EXPECT_EQ(Label(0xB515499D), 0x7F2F7AD6u) << "no traffic shown for a drag";
    s.TrafficDensity = 1;
    UIQRBrief::ShowSettings(kPkg, GRace::kRaceType_P2P, s);
    EXPECT_EQ(Label(0xB515499D), 0x73C615A3u) << "a sprint races the drawn traffic, light here";
}
} // namespace ui_qr_menus_display_test

namespace ui_qr_menus_leave_test
{
using namespace fe_screen_fixture;

class QRLeaves : public ScreenTest
{
  protected:
    void SetUp() override
    {
        mSaved = FEDatabase;
        FEDatabase = &mDb;
        mDb.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
        // Both packages are registered by name so that a switch from one screen to the other has
        // something to load.
        for (const char *name : {"Track_Select.fng", "Track_Options.fng"})
            mFE.rig.AddPackage(name, ScreenPackageBuilder(name).Write());
    }
    void TearDown() override
    {
        // The front end is cleared while FEDatabase still points at this fixture's database, and
        // only then is the old pointer put back.
        mFE.Clear();
        FEDatabase = mSaved;
    }
    bool Active(const char *name) { return mFE.feng.FindPackageActive(name) != nullptr; }

    cFrontendDatabase mDb;
    cFrontendDatabase *mSaved = nullptr;
};

TEST_F(QRLeaves, OptionsOfNoRaceGoBackAndAnEmptyTrackListNeverOpensThem)
{
    FEPackage *options = PushOver("Track_Options.fng", ScreenPackageBuilder("Track_Options.fng").Write());
    ASSERT_NE(options, nullptr);
    ScreenConstructorData data{"Track_Options.fng", options, 0};
    {
        // No message is sent to the screen: building it without a race is enough to ask for the
        // switch, and the Service call carries it out while the screen still exists.
        UIQRTrackOptions screen(&data);
        EXPECT_EQ(screen.race, nullptr);
        mFE.Service();
    }
    EXPECT_TRUE(Active("Track_Select.fng")) << "track options of no race leave at once";
    EXPECT_FALSE(Active("Track_Options.fng"));

    // This screen is built over the package that the switch above made active, so the second half
    // depends on the first having worked.
    ScreenConstructorData select{"Track_Select.fng", mFE.feng.FindPackageActive("Track_Select.fng"), 0};
    UIQRTrackSelect tracks(&select);
    ASSERT_EQ(tracks.pCurrentTrack, nullptr);
    tracks.NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    // A switch would only be queued by the message. Without servicing the front end, the checks
    // below would pass even if one had been asked for.
    mFE.Service();
    EXPECT_FALSE(Active("Track_Options.fng")) << "no switch with a null race";
    EXPECT_TRUE(Active("Track_Select.fng"));
}
} // namespace ui_qr_menus_leave_test
