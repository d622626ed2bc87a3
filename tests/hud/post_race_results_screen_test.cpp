// The post-race results: the table per race type, the statistics in the profile's units, the lap
// rows with the knock-out rule, racer browsing without a player, the boss-race quit confirm and
// where leaving goes.
#include "hud/end_of_race_fixture.h"

#include "audio/jvx_sound.h"
#include "base/message.h"
#include "events/e_deliver_message.h"
#include "gameplay/gmessages.h"
#include "support/hud_disc_writer.h"
#include "ui/language.h"

namespace post_race_results_screen_test
{
using namespace end_of_race_fixture;

// These go straight into NotificationMessage through Send, so a test presses a button without any
// pad input behind it.
constexpr uint32_t kPadAccept = 0x406415E3;
constexpr uint32_t kPadLTrigger = 0x5073EF13;
constexpr uint32_t kPadRTrigger = 0xD9FEEC59;
constexpr uint32_t kPadButton4 = 0xC519BFC3;
constexpr uint32_t kConfirmCancelled = 0xB4623F67;
// Label hashes with two uses here: Unit turns them into the text after a number, and the UnitsHash
// of a statistic is compared with them directly.
constexpr uint32_t kKmh = 0x8569A25F, kMph = 0x8569AB44;

// Builds the name of a table cell's string. Both numbers count from 1, so Col(3, 2) is
// "COLUMN3_DATA2", the third column of the second row.
std::string Col(int column, int line)
{
    return "COLUMN" + std::to_string(column) + "_DATA" + std::to_string(line);
}

class ResultsTest : public EndOfRaceTest
{
  protected:
    // Reads the finished text, for cells holding names and formatted numbers. Cells that show a
    // fixed label, such as a blown engine or a knock-out, are checked by hash through CellLabel
    // instead.
    std::string Cell(int column, int line) { return Text(kResults, Col(column, line)); }
    uint32_t CellLabel(int column, int line) { return LabelOf(kResults, Col(column, line)); }
    // Gives the script playing on the row's group: FE_SCRIPT_INIT for a row in use, kHide for one
    // without data. Cell text alone would not tell whether the row can be seen.
    uint32_t Line(int line) { return Playing(kResults, ("LINE" + std::to_string(line) + "_GROUP").c_str()); }
    // Columns count from 1 like the cells, while kHeaders counts from 0, so Header(3) reads
    // kHeaders[2]. A missing string gives 0, which fails the comparison instead of dereferencing
    // null.
    uint32_t Header(int column)
    {
        const FEString *s = FEngFindString(kResults, PostRaceResultsScreen::kHeaders[column - 1]);
        return s != nullptr ? s->GetLabelHash() : 0;
    }
    // Calls the screen directly, so MakeResults must have run first and results must not have been
    // reset since.
    void Send(uint32_t msg) { results->NotificationMessage(msg, nullptr, 0, 0); }
    // The leading space is part of the expected text: "112" + Unit(kMph) is the number, one space
    // and the localized unit.
    std::string Unit(uint32_t label) { return std::string(" ") + Loc(label); }
};

TEST_F(ResultsTest, TheTableListsTheRacersByPlaceWithTheRaceTypesRows)
{
    // The last argument is the player's slot in the list of names, here 1 for "ME"; -1 gives a
    // race without a player.
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"FIRST_IN_SLOT", "ME", "THIRD"}, 1);
    // Slots 0, 1 and 2 get places 3, 1 and 2, so the table must read ME, THIRD, FIRST_IN_SLOT.
    // Places equal to the slot order would let a table that ignored the ranking pass.
    Racer(0).SetRanking(3);
    Racer(1).SetRanking(1);
    Racer(2).SetRanking(2);
    // An unfinished racer has a reason in the time column instead of a time; the blown engine
    // selects which label that is.
    Racer(0).mFinishedRacing = false;
    Racer(0).mEngineBlown = true;
    MakeResults();
    EXPECT_EQ(results->mPostRaceScreenMode, POSTRACESCREENMODE_RESULTS);
    EXPECT_EQ(results->RaceResults.GetNumStats(), 3);
    EXPECT_EQ(Cell(2, 1), "ME");
    EXPECT_EQ(Cell(1, 1), "1");
    // No time is set in this test, so the 65 seconds come from the fixture.
    EXPECT_EQ(Cell(3, 1), TimeText(65.0f));
    EXPECT_EQ(Cell(2, 2), "THIRD");
    EXPECT_EQ(Cell(2, 3), "FIRST_IN_SLOT");
    EXPECT_EQ(CellLabel(3, 3), 0x01E66364u) << "a blown engine";
    EXPECT_EQ(Line(1), FE_SCRIPT_INIT);
    EXPECT_EQ(Line(4), kHide) << "lines past the racers stay hidden";
    EXPECT_EQ(Header(3), 0xB67DA102u);
    // The screen is destroyed before its packages are cleared. Keep this order wherever a test
    // builds a second screen.
    results.reset();
    mFE.Clear();

    // A speed-trap race lists the point totals in the speed unit; a race kind without a score of
    // its own lists no rows.
    Metric(false);
    Race(GRace::kRaceType_SpeedTrap, GRace::kRaceContext_QuickRace, {"ME", "RIVAL"}, 0);
    // The total is already in km/h, unlike mTopSpeed, which is in metres per second. 180 / 1.609
    // is 111.9, shown rounded as 112 mph.
    Racer(0).mPointTotal = 180.0f; // km/h
    MakeResults();
    EXPECT_EQ(Cell(3, 1), "112" + Unit(kMph));
    EXPECT_EQ(Header(3), 0x7540FB04u);
    results.reset();
    mFE.Clear();
    Race(GRace::kRaceType_Challenge, GRace::kRaceContext_QuickRace, {"ME"}, 0);
    MakeResults();
    EXPECT_EQ(results->RaceResults.GetNumStats(), 0);
}

// Checkpoint and cash-grab racers are listed by place with what they collected, points or cash,
// as plain numbers in any speed unit; a racer that did not finish has none to show. The view
// button goes between the table and the racer's statistics, these races having no lap rows.
TEST_F(ResultsTest, CheckpointAndCashGrabRacesListWhatEachRacerCollected)
{
    // Each kind pairs the header of the third column with a total and its expected text. 12500
    // also covers the thousands separator, which 300 is too small to need.
    const struct
    {
        GRace::Type type;
        uint32_t header;
        float collected;
        const char *shown;
    } kinds[] = {
        {GRace::kRaceType_Checkpoint, 0x7540FB04, 300.0f, "300"},    // "POINTS"
        {GRace::kRaceType_CashGrab, 0xB7F2B3C8, 12500.0f, "12,500"}, // "CASH"
    };
    for (const auto &kind : kinds)
    {
        SCOPED_TRACE(kind.shown);
        // Metric units are set so that both rules show in one pass: the collected total stays a
        // bare number, while the top speed further down carries its unit.
        Metric(true);
        Race(kind.type, GRace::kRaceContext_QuickRace, {"OUT", "ME"}, 1);
        Racer(0).SetRanking(2);
        Racer(0).mFinishedRacing = false;
        // The unfinished racer does hold 100 points, so the not-available label in its row must
        // come from the finish flag and not from an empty total.
        Racer(0).mPointTotal = 100.0f;
        Racer(1).SetRanking(1);
        Racer(1).mPointTotal = kind.collected;
        Racer(1).mTopSpeed = 50.0f;
        MakeResults();
        EXPECT_EQ(results->RaceResults.GetNumStats(), 2);
        EXPECT_EQ(Header(1), 0x96B05F47u);
        EXPECT_EQ(Header(3), kind.header);
        EXPECT_EQ(Cell(1, 1), "1");
        EXPECT_EQ(Cell(2, 1), "ME");
        EXPECT_EQ(Cell(3, 1), kind.shown) << "no speed unit";
        EXPECT_EQ(Cell(2, 2), "OUT");
        EXPECT_EQ(CellLabel(3, 2), kNotAvailable) << "not finished";

        Send(kPadButton4);
        ASSERT_EQ(results->mPostRaceScreenMode, POSTRACESCREENMODE_STATS);
        // RacerStats is indexed by slot, not by place: ME won but sits in slot 1.
        EXPECT_EQ(results->RacerStats[1].GetNumStats(), 3) << "top, average, traffic";
        EXPECT_EQ(CellLabel(1, 1), 0x0EF34382u);
        // 50 m/s times 3.6 is 180 km/h. The statistics reuse the cells of the table, so this cell
        // held the collected total a moment ago.
        EXPECT_EQ(Cell(3, 1), "180" + Unit(kKmh));
        const FEString *button = FEngFindString(kResults, PostRaceResultsScreen::kViewButton);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLabelHash(), 0x8159A0B2u)
            << "the button leads back to the table";
        Send(kPadButton4);
        EXPECT_EQ(results->mPostRaceScreenMode, POSTRACESCREENMODE_RESULTS) << "no empty lap view";
        // The shared cell has to be written again on the way back, or it would still show the top
        // speed.
        EXPECT_EQ(Cell(3, 1), kind.shown);
        results.reset();
        mFE.Clear();
    }
}

TEST_F(ResultsTest, StatisticsFollowTheSpeedUnitAndTheOnlineSet)
{
    // Nitrous is stored in pounds and converted for metric: 10 lb is 4.54 kg, shown as 5, and 20
    // lb is 9.07 kg, shown as 9. One rounds up and the other down, so neither truncating nor
    // rounding up throughout would pass.
    const struct
    {
        bool metric;
        float pounds;
        std::string top, nos;
    } cases[] = {{true, 10.0f, "180", "5"}, {false, 10.0f, "112", "10"}, {true, 20.0f, "180", "9"}};
    for (const auto &c : cases)
    {
        Metric(c.metric);
        // The second half of each pass leaves the online mode set, so it is put back before the
        // next pass checks the offline statistics.
        mDatabase.FEGameMode = 0;
        Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"ME", "RIVAL"}, 0);
        Racer(0).mTopSpeed = 50.0f;
        Racer(0).mPoundsNOSUsed = c.pounds;
        MakeResults();
        Send(kPadButton4);
        ASSERT_EQ(results->mPostRaceScreenMode, POSTRACESCREENMODE_STATS);
        EXPECT_EQ(results->RacerStats[0].GetNumStats(), 4) << "top, average, behind, traffic";
        EXPECT_EQ(CellLabel(1, 1), 0x0EF34382u);
        // The same 50 m/s gives 180 km/h or, divided by 1.609, 112 mph.
        EXPECT_EQ(Cell(3, 1), c.top + Unit(c.metric ? kKmh : kMph));
        // Relies on the top speed being the first statistic and a GenericStat; a change to the
        // order in which statistics are added must be followed here.
        const auto *top = static_cast<const GenericStat *>(results->RacerStats[0].TheStats.GetHead());
        EXPECT_EQ(top->UnitsHash, c.metric ? kKmh : kMph);
        EXPECT_EQ(CellLabel(3, 3), kNotAvailable) << "the winner is behind nobody";
        EXPECT_EQ(Text(kResults, PostRaceResultsScreen::kRacerName), "ME");
        results.reset();
        mFE.Clear();

        // Race is not called again: the same racers feed a second screen, so the different set of
        // statistics comes from the game mode alone.
        mDatabase.FEGameMode = eFE_GAME_MODE_ONLINE;
        MakeResults();
        Send(kPadButton4);
        EXPECT_EQ(results->RacerStats[0].GetNumStats(), 3) << "online: top, average, nitrous";
        // Row 3 held the time behind the winner offline; online the nitrous takes it, as the third
        // and last statistic.
        EXPECT_EQ(Cell(3, 3), c.nos + Unit(c.metric ? 0xC173DE1F : 0xC173E1BB));
        const auto *nos = static_cast<const GenericStat *>(results->RacerStats[0].TheStats.GetTail());
        EXPECT_EQ(nos->UnitsHash, c.metric ? 0xC173DE1Fu : 0xC173E1BBu) << "kilograms or pounds";
        results.reset();
        mFE.Clear();
    }
}

TEST_F(ResultsTest, ASprintsLapViewTitlesItsSplitsByFifthsOfTheRace)
{
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"ME", "RIVAL"}, 0);
    MakeResults();
    // The first press goes from the table to the statistics, the second from there to the laps.
    Send(kPadButton4);
    Send(kPadButton4);
    ASSERT_EQ(results->mPostRaceScreenMode, POSTRACESCREENMODE_LAPSTATS);
    ASSERT_EQ(results->RacerStats[0].GetNumStats(), GRacerInfo::kNumSplits + 1) << "the splits and the finish";
    // Row titles are shares of the whole race, counted from row 1: row 1 reads 20%, row 3 reads
    // 60%.
    for (int row = 1; row <= GRacerInfo::kNumSplits + 1; ++row)
        EXPECT_EQ(Cell(1, row), std::to_string(20 * row) + "%") << row;
}

TEST_F(ResultsTest, AKnockedOutRacersUntimedLapsShowTheKnockOut)
{
    // Three laps must give three rows for ME, although only the first of them gets a time.
    mIndex.mNumLaps = 3;
    Race(GRace::kRaceType_Knockout, GRace::kRaceContext_QuickRace, {"RIVAL", "ME"}, 1);
    // The arguments are lap, racer slot and seconds, with laps counted from 0. RIVAL gets 25 and
    // 26 seconds for two laps and ME gets 30 for one, which makes ME second on lap 1.
    mStatus->SetLapTime(0, 0, 25.0f);
    mStatus->SetLapTime(1, 0, 26.0f);
    mStatus->SetLapTime(0, 1, 30.0f);
    Racer(1).mKnockedOut = true;
    Racer(1).mFinishedRacing = false;
    MakeResults();
    Send(kPadButton4);
    Send(kPadButton4);
    ASSERT_EQ(results->mPostRaceScreenMode, POSTRACESCREENMODE_LAPSTATS);
    EXPECT_EQ(results->RacerStats[1].GetNumStats(), 3);
    EXPECT_EQ(Cell(1, 1), "1");
    EXPECT_EQ(Cell(2, 1), "2") << "second on the first lap";
    EXPECT_EQ(Cell(3, 1), TimeText(30.0f));
    // Both the position and the time of an untimed lap carry the label, so neither column is left
    // blank or filled with a zero.
    for (int lap = 2; lap <= 3; ++lap)
    {
        EXPECT_EQ(CellLabel(2, lap), kKnockedOut) << lap;
        EXPECT_EQ(CellLabel(3, lap), kKnockedOut) << lap;
    }
    // The rival's untimed third lap is not knocked out, only not available.
    Send(kPadLTrigger);
    // The trigger steps from slot 1 to slot 0 and stays in the lap view, so the same cells now
    // describe RIVAL.
    EXPECT_EQ(results->mIndexOfCurrentRacer, 0);
    EXPECT_EQ(Cell(3, 2), TimeText(26.0f));
    EXPECT_EQ(CellLabel(3, 3), kNotAvailable);
    EXPECT_EQ(Text(kResults, PostRaceResultsScreen::kRacerName), "RIVAL");
}

// Each trap's placings follow the speeds there, not the places the racers held as they passed it.
TEST_F(ResultsTest, ASpeedTrapRacesLapViewPlacesEachTrapBySpeed)
{
    Metric(true);
    Race(GRace::kRaceType_SpeedTrap, GRace::kRaceContext_QuickRace, {"ME", "RIVAL", "THIRD"}, 0);
    mStatus->nSpeedTraps = 2;
    // One row per racer, one column per trap. At the second trap 42.5, 39.0 and 39.5 give places
    // 1, 3 and 2, so the order of RIVAL and THIRD changes between traps.
    const float speeds[3][2] = {{40.0f, 42.5f}, {39.0f, 39.0f}, {38.0f, 39.5f}}; // m/s
    // Chosen to disagree with the speeds: ME passes the traps in third and second place yet is
    // fastest at both, so showing these numbers would fail.
    const int crossedInPlace[3][2] = {{3, 2}, {2, 3}, {3, 3}};
    for (unsigned int i = 0; i < 3; ++i)
        for (int t = 0; t < 2; ++t)
        {
            Racer(i).mSpeedTrapSpeed[t] = speeds[i][t];
            Racer(i).mSpeedTrapPosition[t] = crossedInPlace[i][t];
        }
    MakeResults();
    Send(kPadButton4);
    Send(kPadButton4);
    ASSERT_EQ(results->mPostRaceScreenMode, POSTRACESCREENMODE_LAPSTATS);
    const char *placings[3][2] = {{"1", "1"}, {"2", "3"}, {"3", "2"}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // The right trigger at the end of each pass brings up the next slot, so the loop index is
        // also the racer expected on screen.
        EXPECT_EQ(results->mIndexOfCurrentRacer, i);
        ASSERT_EQ(results->RacerStats[i].GetNumStats(), 2);
        EXPECT_EQ(Cell(2, 1), placings[i][0]);
        EXPECT_EQ(Cell(2, 2), placings[i][1]);
        Send(kPadRTrigger);
    }
    // The third trigger press wrapped from slot 2 to slot 0, so this is ME at the second trap:
    // 42.5 times 3.6 is 153.
    EXPECT_EQ(Cell(3, 2), "153") << "42.5 m/s in km/h";
}

TEST_F(ResultsTest, ATollBoothRaceOpensOnItsLapsAndNeverShowsTheTable)
{
    Race(GRace::kRaceType_Tollbooth, GRace::kRaceContext_QuickRace, {"ME"}, 0);
    MakeResults();
    EXPECT_EQ(results->mPostRaceScreenMode, POSTRACESCREENMODE_LAPSTATS);
    EXPECT_EQ(results->RacerStats[0].GetNumStats(), 1) << "no booths: the time left at the finish";
    // The column is hidden through the object's flag, so the object must still be found in the
    // package before the flag can be tested.
    const FEObject *position = FEngFindObject(kResults, FEHashUpper("COLUMN2_DATA1"));
    ASSERT_NE(position, nullptr);
    EXPECT_NE(position->Flags & FEOBJ_HIDDEN, 0u) << "no position column";
    EXPECT_EQ(Playing(kResults, PostRaceResultsScreen::kRacerNameGroup), kHide) << "a single racer has no name";
    // Starting from the laps, the button alternates between two views. Three presses go once round
    // the cycle and one step further, so a table slipped in at either change would be caught.
    for (PostRaceScreenMode expected :
         {POSTRACESCREENMODE_STATS, POSTRACESCREENMODE_LAPSTATS, POSTRACESCREENMODE_STATS})
    {
        Send(kPadButton4);
        EXPECT_EQ(results->mPostRaceScreenMode, expected);
    }
    // The screen answers with the sound to play, and UISND_NONE in place of the sound passed in
    // means silence.
    EXPECT_EQ(results->NotifySoundMessage(0x4A805994, UISND_COMMON_LEFT), UISND_NONE)
        << "one racer: the triggers are silent";
}

TEST_F(ResultsTest, WithoutAPlayerTheRacerViewsStayEmptyUntilATriggerPicksOne)
{
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"A", "B", "C"}, -1);
    MakeResults();
    EXPECT_EQ(results->mIndexOfCurrentRacer, -1);
    EXPECT_EQ(results->mPlayerRacerInfo, nullptr);
    // Sent while the table is up, where the triggers must leave the racer index alone.
    Send(kPadLTrigger);
    EXPECT_EQ(results->mIndexOfCurrentRacer, -1) << "no browsing in the table";
    Send(kPadButton4);
    // With no racer chosen, changing the view must not fill the panel of any slot.
    for (const StatsPanel &panel : results->RacerStats)
        EXPECT_EQ(panel.GetNumStats(), 0);
    EXPECT_EQ(Line(1), kHide);
    // The same trigger now works because the view has changed. Stepping left from -1 lands on the
    // last slot, 2, and not on -2.
    Send(kPadLTrigger);
    EXPECT_EQ(results->mIndexOfCurrentRacer, 2) << "the left trigger brings the last racer";
    EXPECT_EQ(Line(1), FE_SCRIPT_INIT);
    EXPECT_EQ(Text(kResults, PostRaceResultsScreen::kRacerName), "C");
    Send(kPadRTrigger);
    EXPECT_EQ(results->mIndexOfCurrentRacer, 0) << "and wraps";
    results.reset();
    mFE.Clear();

    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {}, -1);
    MakeResults();
    // With no racers there is no slot to wrap to. The sequence mixes view changes with both
    // triggers, and the index must still be -1 at the end.
    for (uint32_t msg : {kPadButton4, kPadRTrigger, kPadLTrigger, kPadButton4, kPadLTrigger})
        Send(msg);
    EXPECT_EQ(results->mIndexOfCurrentRacer, -1) << "no racers: nothing to pick";
}

TEST_F(ResultsTest, LosingABossRaceAsksBeforeQuittingAndCancellingKeepsTheScreen)
{
    mIndex.mFlags = GRaceIndexData::kFlag_IsBossRace;
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_Career, {"RIVAL", "ME"}, 1);
    MakeResults();
    // For the loser of a boss race, accept only opens the question. The continue script is the
    // sign of leaving, so it must not be playing yet.
    Send(kPadAccept);
    EXPECT_EQ(DialogInterface::GetCurrentConfig().Button1PressedMessage, PostRaceResultsScreen::kMsgConfirmQuit);
    EXPECT_NE(Playing(kResults, PostRaceResultsScreen::kContinueButton),
              testsupport::PostRaceLayout::kResultsContinueScript);
    Send(kConfirmCancelled);
    EXPECT_NE(Playing(kResults, PostRaceResultsScreen::kContinueButton),
              testsupport::PostRaceLayout::kResultsContinueScript);
    // Sends the message of the dialog's first button by hand, as if the player had confirmed.
    Send(PostRaceResultsScreen::kMsgConfirmQuit);
    EXPECT_EQ(Playing(kResults, PostRaceResultsScreen::kContinueButton),
              testsupport::PostRaceLayout::kResultsContinueScript);
    // The answers went straight to the screen and not through the dialog, so the test closes it
    // itself before the second part.
    DialogInterface::DismissDialog(DialogInterface::GetCurrentConfig().DialogHandle);
    results.reset();
    mFE.Clear();

    // The winner leaves at once.
    Racer(0).SetRanking(2);
    // Race is not called again, so the boss flag and career context still hold and only the
    // swapped places differ: the winner gets no question.
    Racer(1).SetRanking(1);
    MakeResults();
    Send(kPadAccept);
    EXPECT_EQ(Playing(kResults, PostRaceResultsScreen::kContinueButton),
              testsupport::PostRaceLayout::kResultsContinueScript);
}

TEST_F(ResultsTest, LeavingGoesBackToThePhotoOrOnByRaceContext)
{
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"ME"}, 0);
    MakeResults();
    results->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    ASSERT_EQ(Queued("EQuitToFE"), 1) << "a finished quick race";
    EventManager::Reset();

    // The context is changed under a screen that already exists, so the choice of event must be
    // made on leaving and not when the screen is built.
    mStatus->SetRaceContext(GRace::kRaceContext_Career);
    results->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(Queued("EUnPause"), 1);
    EXPECT_EQ(Queued("EQuitToFE"), 0);
    EventManager::Reset();

    // Over the photo finish: back to it.
    MakePhoto(FERESULTTYPE_RACE);
    // Counted with the photo already pushed, so a difference of 1 means that leaving removes a
    // single package.
    const int packages = mFE.NumPackages();
    results->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
    EXPECT_EQ(Queued("EUnPause"), 0);
    EXPECT_EQ(packages - mFE.NumPackages(), 1);
}
// A racer still in the race is handed back to it; one whose clock ran out has ended as surely as
// one that crossed the line, and leaving ends the race for it (the quick race to the front end,
// the career event abandoned back to free roam).
// Race-abandoned notices posted to the game, still queued.
int QueuedAbandons()
{
    // Looks only at what is still queued, so it must be called before EventManager::Reset empties
    // the queue.
    int n = 0;
    for (const Event *e : testsupport::QueuedEvents("EDeliverMessage"))
    {
        const Vexil::Message *m = static_cast<const EDeliverMessage *>(e)->fMessage;
        // EDeliverMessage can carry messages of other kinds, so the event name is not enough and
        // the kind is compared; an event without a message counts as 0.
        n += m != nullptr && m->GetKind() == MNotifyRaceAbandoned::_GetKind() ? 1 : 0;
    }
    return n;
}

TEST_F(ResultsTest, LeavingEndsTheRaceOfARacerOutOfTime)
{
    const struct
    {
        GRace::Context context;
        bool outOfTime;
        const char *ends;  // the event leaving queues
        const char *keeps; // the one it does not
        // Needed because both career cases queue EUnPause: only this notice tells a racer out of
        // time from one that goes on racing.
        bool abandoned;
    } cases[] = {
        {GRace::kRaceContext_QuickRace, false, "EUnPause", "EQuitToFE", false},
        {GRace::kRaceContext_QuickRace, true, "EQuitToFE", "EUnPause", false},
        {GRace::kRaceContext_Career, false, "EUnPause", "EQuitToFE", false},
        {GRace::kRaceContext_Career, true, "EUnPause", "EQuitToFE", true},
    };
    for (const auto &c : cases)
    {
        Race(GRace::kRaceType_Tollbooth, c.context, {"ME"}, 0);
        // No case has crossed the line, so the running-out of the clock is the only thing that can
        // end the race here.
        Racer(0).mFinishedRacing = false;
        Racer(0).mOutOfTime = c.outOfTime;
        MakeResults();
        results->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
        EXPECT_EQ(Queued(c.ends), 1) << c.context << " " << c.outOfTime;
        EXPECT_EQ(Queued(c.keeps), 0) << c.context << " " << c.outOfTime;
        EXPECT_EQ(QueuedAbandons(), c.abandoned ? 1 : 0) << c.context << " " << c.outOfTime;
        // Queued counts everything since the last reset, so events left from one case would spoil
        // the counts of 1 and 0 in the next.
        EventManager::Reset();
    }
}

// Back to the card from the results its Y opened: the results go, and the backdrop the button
// brought between them; a backdrop under the card (its push brought one) stays with the card.
TEST_F(ResultsTest, BackToTheCardTakesOnlyTheBackdropAboveIt)
{
    Race(GRace::kRaceType_P2P, GRace::kRaceContext_QuickRace, {"ME"}, 0);
    for (const bool under : {false, true})
    {
        SCOPED_TRACE(under ? "backdrop under the card" : "backdrop over the card");
        mFE.rig.AddPackage(cFEng::kInGameBackground, testsupport::InGameBackgroundPackage().Write());
        // The order of the pushes sets the stacking: a backdrop pushed before the card lies under
        // it, one pushed after lies between card and results.
        if (under)
            mFE.feng.QueuePackagePush(cFEng::kInGameBackground, 0, 0, true);
        MakePhoto(FERESULTTYPE_RACE);
        if (!under)
            mFE.feng.QueuePackagePush(cFEng::kInGameBackground, 0, 0, true);
        MakeResults();
        results->NotificationMessage(FE_MSG_EXIT_COMPLETE, nullptr, 0, 0);
        EXPECT_EQ(mFE.Top(), kPhoto);
        // The card is on top in both cases, so the count is what shows whether a backdrop was
        // wrongly kept or wrongly taken.
        EXPECT_EQ(mFE.Count(cFEng::kInGameBackground), under ? 1 : 0);
        results.reset();
        photo.reset();
        mFE.Clear();
        EventManager::Reset();
    }
}
} // namespace post_race_results_screen_test
