// The race elements on the written race HUD: the countdown's timeline, the message slot's
// priorities and one-frame messages, the finish labels, the leaderboard's splits and laps and its
// name/gap toggle, the toll-booth warnings and the wrong-way delays.
#include "gameplay/gmessages.h"
#include "hud/hud_race_elements.h"
#include "sim/sim_fakes.h"
#include "support/player_fake.h"
#include "support/event_queue.h"
#include "support/language_writer.h"
#include "ui/feng_chunk_loaders.h"
#include "hud_fixture.h"

#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace hudtest;
using testsupport::HudLayout;

// The handler below is a plain function, so its tally has to live at file scope. Each test that
// listens sets it back to 0 first, which keeps one test's count out of the next.
int gCountdownsDone = 0;
void HearCountdownDone(const MCountdownDone &)
{
    ++gCountdownsDone;
}

class RaceElements : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        Build();
        hud->SetHudFeatures(FEngHud::kAlwaysOn | 0x18 | 0x20 | 0x2000000);
    }
    // Looks the element up by its interface. Tests that need Update or other members of the
    // concrete class cast the result down, and the casts here don't test for null, so the features
    // set in SetUp must include the element a test asks for.
    template <typename T>
    T *Element()
    {
        return hud->GetCOMObject()->Find<T>();
    }
    std::string Text(const char *name) { return mFE.Text(HudLayout::kPackage, FEHashUpper(name)); }
    bool Script(const char *object, unsigned int script) { return FEngIsScriptSet(Object(object), script); }
    // Four racers, the player leading; the leader passes a quarter of the race at 10 s, the
    // racer behind at 12.5 s.
    LeaderBoard *BoardPastAQuarter(GRace::Type type, int laps)
    {
        auto *board = static_cast<LeaderBoard *>(Element<ILeaderBoard>());
        // The race kind is set before any progress is fed, because it decides where the split
        // points lie.
        Race(type, true);
        board->SetNumRacers(4);
        board->SetNumLaps(laps);
        board->SetPlayerIndex(0);
        // Each racer is put at 20 % first and then at exactly 25 %, so that the second call is a
        // crossing. The two crossings are 12.5 - 10.0 = 2.5 s apart, the gap the split tests look
        // for.
        board->SetRacerPercentComplete(0, 20.0f, 9.0f, &player);
        board->SetRacerPercentComplete(0, 25.0f, 10.0f, &player);
        board->SetRacerPercentComplete(1, 20.0f, 11.0f, &player);
        board->SetRacerPercentComplete(1, 25.0f, 12.5f, &player);
        return board;
    }
    // A two-racer board, the player in row 1, turned from the names to the racers' gaps.
    LeaderBoard *BoardShowingGaps()
    {
        auto *board = static_cast<LeaderBoard *>(Element<ILeaderBoard>());
        board->SetNumRacers(2);
        board->SetNumLaps(1);
        board->SetPlayerIndex(1);
        // Ninety updates are what it takes for the rows to start leaving. No animation time passes
        // in the loop, so the leave script has only started when it ends.
        for (int i = 0; i < 90; ++i)
            board->Update(&player);
        mFE.rig.Step(1, 700); // past the leave script's end
        // The rows change over on the first update that finds the leave script finished, so the
        // callers' checks of IsShowingRacerTimes() rely on this last call.
        board->Update(&player);
        return board;
    }
};

// The language table holds these labels while it lives.
struct Labels
{
    // Builds a language chunk in memory from the hash and text pairs and hands it to the loader,
    // so that a test can choose the words the HUD prints.
    explicit Labels(std::initializer_list<std::pair<uint32_t, const char *>> labels)
    {
        testsupport::LanguageChunkWriter writer;
        for (const auto &[hash, text] : labels)
            writer.Add(hash, text);
        bytes = testsupport::LanguageChunkWriter::Chunk(writer.Data());
        // The chunk points into the vector's own storage, 8 bytes in. The vector must not grow or
        // be freed while the chunk is loaded.
        chunk = reinterpret_cast<bChunk *>(bytes.data() + 8);
        // The result is kept so that the destructor unloads only a chunk the loader took. A test
        // can also assert on it before it relies on the words.
        loaded = LoaderLanguage(chunk) == 1;
    }
    // A copy would hold a chunk pointer into the first object's bytes and would unload the same
    // chunk a second time.
    Labels(const Labels &) = delete;
    Labels &operator=(const Labels &) = delete;
    ~Labels()
    {
        if (loaded)
            UnloaderLanguage(chunk);
    }
    std::vector<uint8_t> bytes;
    bChunk *chunk = nullptr;
    bool loaded = false;
};

TEST_F(RaceElements, TheCountdownShowsThreeTwoOneGoASecondApartAndPostsItsEnd)
{
    gCountdownsDone = 0;
    // The handler listens on the port for the rest of the test and is destroyed on the last line.
    // Left behind, it would go on counting the countdowns of later tests.
    Vexil::_h_HHANDLER__ *handler = Vexil::Handler(&HearCountdownDone)._AddToPort(UCrc32("Gameplay"));
    auto *countdown = static_cast<Countdown *>(Element<ICountdown>());
    EXPECT_FALSE(countdown->IsActive());
    countdown->BeginCountdown();
    EXPECT_TRUE(countdown->IsActive());
    // The full three seconds stand before the first update. The texts and scripts are checked only
    // after Update has run.
    EXPECT_EQ(countdown->GetSecondsBeforeRaceStart(), 3.0f);
    countdown->Update(&player);
    EXPECT_EQ(Text("321_GO"), "3");
    EXPECT_EQ(Text("321_GO_SHADOW"), "3");
    EXPECT_TRUE(Script("321_GO_GROUP", HudScripts::THREE));
    EXPECT_EQ(testsupport::CountQueuedEvents("ENISWorldAnimTrigger"), 4) << "the four toll-booth arms";
    // Half a second off three leaves 2.5 s, but the figure shown changes on whole seconds, so the
    // 3 stays.
    Advance(0.5f);
    EXPECT_NEAR(countdown->GetSecondsBeforeRaceStart(), 2.5f, 0.01f);
    countdown->Update(&player);
    EXPECT_EQ(Text("321_GO"), "3") << "not a second yet";
    const struct
    {
        // The times add to the half second already gone: 0.5 + 0.5 = 1.0 s brings the 2, and one
        // more second brings the 1.
        float after;
        const char *text;
        unsigned int script;
    } steps[] = {{0.5f, "2", HudScripts::TWO}, {1.0f, "1", HudScripts::ONE}};
    for (const auto &step : steps)
    {
        Advance(step.after);
        countdown->Update(&player);
        EXPECT_EQ(Text("321_GO"), step.text);
        EXPECT_TRUE(Script("321_GO_GROUP", step.script)) << step.text;
    }
    // Two seconds in, with the 1 on screen, the end must not have been posted yet.
    EXPECT_EQ(gCountdownsDone, 0);
    Advance(1.0f);
    countdown->Update(&player);
    EXPECT_TRUE(Script("321_GO_GROUP", HudScripts::GO));
    EXPECT_FALSE(countdown->IsActive());
    // Nothing has run the queue since the start, so the count is a running total: four events from
    // the first update and four more at GO.
    EXPECT_EQ(testsupport::CountQueuedEvents("ENISWorldAnimTrigger"), 8) << "and the arms again at GO";
    // The end is a posted message. The handler hears it when the events are run, not inside
    // Update.
    EventManager::RunEvents();
    EXPECT_EQ(gCountdownsDone, 1);
    // The countdown is no longer active at GO, yet it still needs its updates: they take the word
    // away once 5.9 + 0.1 = 6.0 s have passed.
    Advance(5.9f);
    countdown->Update(&player);
    EXPECT_TRUE(Script("321_GO_GROUP", HudScripts::GO)) << "GO stays six seconds";
    Advance(0.1f);
    countdown->Update(&player);
    EXPECT_TRUE(Script("321_GO_GROUP", HudScripts::HIDE));
    // The number is 0 while GO is up and drops to -1 once it is hidden, so 0 and "nothing to show"
    // stay apart.
    EXPECT_EQ(countdown->GetCountdownNumber(), -1);
    Vexil::Handler::Destroy(handler);
}

// A HUD whose package lacks the countdown's objects (here one that is not loaded at all) shows
// no count, but the race it holds at the start still gets its GO.
TEST_F(RaceElements, ACountdownWithoutItsObjectsStillPostsItsEnd)
{
    gCountdownsDone = 0;
    Vexil::_h_HHANDLER__ *handler = Vexil::Handler(&HearCountdownDone)._AddToPort(UCrc32("Gameplay"));
    // A second HUD beside the fixture's own, for the same player. This test creates it and has to
    // give it up with Release() at the end.
    FEngHud *bare = new FEngHud(PHT_SPLIT2, "HUD_NotOnThisDisc.fng", &player, 1);
    bare->SetHudFeatures(FEngHud::kAlwaysOn);
    auto *countdown = static_cast<Countdown *>(bare->GetCOMObject()->Find<ICountdown>());
    // The element exists even when its package does not. The assertion stops the test before the
    // calls below would go through a null pointer.
    ASSERT_NE(countdown, nullptr);
    countdown->BeginCountdown();
    countdown->Update(&player);
    EXPECT_EQ(countdown->GetCountdownNumber(), 3);
    // Three one-second steps take the count from 3 to 0, the same timeline as with the objects
    // present. The timing must therefore not depend on finding anything to draw.
    for (int second = 0; second < 3; ++second)
    {
        Advance(1.0f);
        countdown->Update(&player);
    }
    EXPECT_EQ(countdown->GetCountdownNumber(), 0);
    EventManager::RunEvents();
    EXPECT_EQ(gCountdownsDone, 1);
    bare->Release();
    Vexil::Handler::Destroy(handler);
}

TEST_F(RaceElements, TheMessageSlotTakesEqualOrHigherPrioritiesAndOneFrameMessagesLastAFrame)
{
    auto *message = static_cast<GenericMessage *>(Element<IGenericMessage>());
    EXPECT_TRUE(message->RequestGenericMessage("race over", false, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_1));
    // A smaller number is a higher priority. 3 may not displace 1, and a refused request returns
    // false and leaves the text and the priority as they were.
    EXPECT_FALSE(message->RequestGenericMessage("split", false, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_3));
    EXPECT_STREQ(message->GetText(), "race over");
    EXPECT_EQ(message->GetCurrentGenericMessagePriority(), GenericMessage_Priority_1);
    EXPECT_EQ(Text("GENERICMESSAGE_TEXT"), "race over");
    // An equal priority does replace the message, so the newest of two equals is the one on
    // screen.
    EXPECT_TRUE(message->RequestGenericMessage("again", false, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_1));
    EXPECT_STREQ(message->GetText(), "again");

    // A one-frame message goes on the update after its request unless it is asked again.
    EXPECT_TRUE(message->RequestGenericMessage("warning", true, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_1));
    // Each pass updates first and asks again afterwards, as a warning that holds for several
    // frames does. The message therefore survives every update of the loop.
    for (int frame = 0; frame < 3; ++frame)
    {
        message->Update(&player);
        EXPECT_TRUE(message->IsGenericMessageShowing()) << frame;
        message->RequestGenericMessage("warning", true, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_1);
    }
    // The loop ended on a request, so this update uses up that last frame and the next one clears
    // the slot, text included.
    message->Update(&player);
    message->Update(&player);
    EXPECT_FALSE(message->IsGenericMessageShowing());
    EXPECT_STREQ(message->GetText(), "");
    // The lowest priority ends the same way.
    message->RequestGenericMessage("low", true, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_5);
    message->Update(&player);
    message->Update(&player);
    EXPECT_FALSE(message->IsGenericMessageShowing()) << "a priority-5 message";

    const std::string longText(100, 'x');
    // The slot was emptied just above, so even the lowest priority gets in. It then gives way to
    // the priority-1 requests below.
    message->RequestGenericMessage(longText.c_str(), false, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_5);
    EXPECT_EQ(std::string(message->GetText()), longText.substr(0, 63)) << "63 characters and the terminator";

    // A one-frame request leaves its running animation alone; any other starts it again.
    FEObject *group = Object("GENERICMESSAGE");
    ASSERT_NE(group, nullptr);
    message->RequestGenericMessage("zoom", false, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_1);
    // Lets the animation run a little, so that a kept script can be told from a restarted one by
    // its time. At 0 both would look alike.
    mFE.rig.Step(1, 10, false);
    ASSERT_NE(group->pCurrentScript, nullptr);
    const int played = group->pCurrentScript->CurTime;
    ASSERT_GT(played, 0);
    // A warning is asked for again every frame. If each request restarted the script, the
    // animation would never get past its beginning.
    message->RequestGenericMessage("zoom", true, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_1);
    EXPECT_EQ(group->pCurrentScript->CurTime, played) << "one frame: kept";
    message->RequestGenericMessage("zoom", false, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_1);
    EXPECT_EQ(group->pCurrentScript->CurTime, 0) << "a normal request: restarted";
}

// The player's car in the race: only whether it is the player's is asked.
class RacingCar : public UTL::COM::Object, public simtest::FakeISimable
{
  public:
    RacingCar() : UTL::COM::Object(1), simtest::FakeISimable(this) {}
    bool IsPlayer() const override { return true; }
    IPlayer *GetPlayer() const override { return nullptr; }
};

// Joins the car and the fixture's HUD in one player, so that code given only the player can reach
// both.
class RacingPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    RacingPlayer(ISimable *car, IHud *hud) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, car), mHud(hud) {}
    IHud *GetHud() const override { return mHud; }
    int GetRenderPort() const override { return EVIEW_PLAYER1; }

  private:
    // Borrowed, not owned: the fixture's HUD is passed in and nothing here releases it.
    IHud *mHud;
};

TEST_F(RaceElements, TheFinishTextTakesTheTopPriority)
{
    const Labels labels({{0xE815BC6D, "1ST"}, {0xC2878EBC, "TIME %s"}});
    RacingCar car;
    RacingPlayer racing(&car, hud);
    GRacerInfo *racer = Race(GRace::kRaceType_P2P, true).AddSimablePlayer(&car);
    ASSERT_NE(racer, nullptr);
    // The ranking picks the place label, so 1 gives the "1ST" that the text must begin with.
    racer->SetRanking(1);
    // A finishing time for the "TIME %s" label. The check further down compares only the place and
    // its line break, so the format of the time is left open.
    racer->mRaceTimer.SetTime(60.0f);
    auto *over = static_cast<RaceOverMessage *>(Element<IRaceOverMessage>());
    // The element doesn't draw the text itself. It asks the message slot for it, which is why the
    // slot is read next.
    over->RequestRaceOverMessage(&racing);
    const IGenericMessage *message = Element<IGenericMessage>();
    EXPECT_TRUE(over->ShouldShowRaceOverMessage());
    EXPECT_EQ(message->GetCurrentGenericMessagePriority(), GenericMessage_Priority_1);
    EXPECT_EQ(std::string(static_cast<const GenericMessage *>(message)->GetText()).substr(0, 4), "1ST\n");
    race.reset(); // before the car it holds
}

TEST(RaceOverLabels, PlacesPastTheTableTakeTheLastPlaceLabel)
{
    constexpr unsigned int kLast = 0xEAC720D3;
    const struct
    {
        // The last finisher gets the last-place label whatever the number, as 3 of 3 shows, and so
        // does any place from 8 of 10 on. First place is decided before last: a lone racer, 1 of
        // 1, is first.
        int place, racers;
        unsigned int label;
    } rows[] = {{1, 10, 0xE815BC6D}, {2, 10, 0xC9A64EFB}, {8, 10, kLast}, {9, 10, kLast},
                {10, 10, kLast},     {3, 3, kLast},       {2, 3, 0xC9A64EFB}, {1, 1, 0xE815BC6D}};
    for (const auto &row : rows)
        EXPECT_EQ(RaceOverMessage::FinishLabel(row.place, row.racers), row.label) << row.place << " of " << row.racers;
}

TEST_F(RaceElements, SplitsAreRecordedAtTheirPointsAndNeverPastTheTable)
{
    Race(GRace::kRaceType_P2P, true);
    auto *board = static_cast<LeaderBoard *>(Element<ILeaderBoard>());
    board->SetNumRacers(2);
    board->SetNumLaps(1);
    board->SetPlayerIndex(0);
    // 24 % lies just short of the first quarter, so the next call crosses it. Over one lap the
    // quarter's number is its index in the table: 25 % is segment 1, 50 % is segment 2.
    board->SetRacerPercentComplete(0, 24.0f, 9.0f, &player);
    board->SetRacerPercentComplete(0, 25.0f, 10.0f, &player);
    EXPECT_EQ(board->Row(0).mRaceTimeOfSegment[1], 10.0f);
    EXPECT_FALSE(board->IsSplitTimeQueued()) << "the leader's own crossing shows nothing";
    board->SetRacerPercentComplete(1, 20.0f, 11.0f, &player);
    board->SetRacerPercentComplete(1, 25.0f, 12.0f, &player);
    EXPECT_EQ(board->Row(1).mRaceTimeOfSegment[1], 12.0f);
    EXPECT_TRUE(board->IsSplitTimeQueued()) << "the second-placed racer's crossing";
    // Crossing a point only queues the split. Update then takes it from the queue and puts it in
    // the message slot.
    board->Update(&player);
    EXPECT_FALSE(board->IsSplitTimeQueued());
    EXPECT_TRUE(Element<IGenericMessage>()->IsGenericMessageShowing());
    board->SetRacerPercentComplete(0, 50.0f, 20.0f, &player);
    EXPECT_EQ(board->Row(0).mRaceTimeOfSegment[2], 20.0f);
    // From 50 % to 51 % no quarter is crossed, so segment 3 keeps its 0, the value of a point not
    // reached.
    board->SetRacerPercentComplete(0, 51.0f, 21.0f, &player);
    EXPECT_EQ(board->Row(0).mRaceTimeOfSegment[3], 0.0f) << "not a split point";

    // A circuit of twelve laps: its split past the twentieth half lap is not recorded.
    Race(GRace::kRaceType_Circuit, true);
    // Twelve laps have 24 half laps. 80 % of the race is 19.2 of them and 1000/12 = 83.33 % is 20,
    // so the second call crosses the twentieth. The added 0.001 keeps rounding from leaving it
    // just short.
    board->SetNumLaps(12);
    board->SetRacerPercentComplete(1, 80.0f, 1.0f, &player);
    board->SetRacerPercentComplete(1, 1000.0f / 12.0f + 0.001f, 99.0f, &player);
    // The whole table is searched for the odd time 99, so a split stored under a wrong index shows
    // up too. The row after it is checked for a write that ran over.
    for (float t : board->Row(1).mRaceTimeOfSegment)
        EXPECT_NE(t, 99.0f);
    EXPECT_EQ(board->Row(2).mPercentComplete, 0.0f) << "the next row is untouched";
    board->SetRacerPercentComplete(7, 50.0f, 1.0f, &player); // not a row: ignored
}

// A circuit's split points are its half laps, a point-to-point race's its quarters; a point is
// recorded once, when first crossed, and the finish is none. The leader's split message shows the
// gap to the racer behind at the point that racer crossed.
TEST_F(RaceElements, SplitPointsByRaceKindRecordedOnceAndNotAtTheFinish)
{
    LeaderBoard *board = BoardPastAQuarter(GRace::kRaceType_P2P, 1);
    ASSERT_TRUE(board->IsSplitTimeQueued());
    board->Update(&player);
    const std::string shown = static_cast<GenericMessage *>(Element<IGenericMessage>())->GetText();
    // The racer behind crossed at 12.5 s and the leader at 10.0 s, so the message must carry "+
    // 2.50".
    EXPECT_NE(shown.find("+ 2.50"), std::string::npos) << shown;
    // From 90 % to 100 % the only point reached is the finish. It would be segment 4, which has to
    // stay 0.
    board->SetRacerPercentComplete(1, 90.0f, 15.0f, &player);
    board->SetRacerPercentComplete(1, 100.0f, 16.0f, &player);
    EXPECT_EQ(board->Row(1).mRaceTimeOfSegment[4], 0.0f) << "the finish";

    Race(GRace::kRaceType_Circuit, true);
    // The board keeps its one lap, so the circuit's only split before the finish is at 50 %. Row 2
    // has no times yet and starts clean.
    board->SetRacerPercentComplete(2, 20.0f, 1.0f, &player);
    board->SetRacerPercentComplete(2, 25.0f, 2.0f, &player);
    EXPECT_EQ(board->Row(2).mRaceTimeOfSegment[1], 0.0f) << "a quarter is no split of a circuit";
    board->SetRacerPercentComplete(2, 50.0f, 3.0f, &player);
    // The same progress a second later. If standing on the point counted, the 3.0 would become
    // 4.0.
    board->SetRacerPercentComplete(2, 50.0f, 4.0f, &player);
    EXPECT_EQ(board->Row(2).mRaceTimeOfSegment[1], 3.0f) << "half a lap, recorded when first crossed";
    // Falling back to 45 % makes the next call a true crossing. The time already held in the
    // segment is what keeps 5.0 out.
    board->SetRacerPercentComplete(2, 45.0f, 4.5f, &player);
    board->SetRacerPercentComplete(2, 50.0f, 5.0f, &player);
    EXPECT_EQ(board->Row(2).mRaceTimeOfSegment[1], 3.0f) << "crossed again after falling back";
    // A point crossed at race time 0 stays unrecorded: standing on it is no crossing.
    board->SetRacerPercentComplete(3, 40.0f, 0.0f, &player);
    board->SetRacerPercentComplete(3, 50.0f, 0.0f, &player);
    // A recorded time of 0 looks the same as no record, so the stored time can't stop a second
    // entry here. Only the rule that progress must come from before the point keeps 5.0 out.
    board->SetRacerPercentComplete(3, 50.0f, 5.0f, &player);
    EXPECT_EQ(board->Row(3).mRaceTimeOfSegment[1], 0.0f);

    // A knockout splits every half lap as a circuit does; a speed-trap race never.
    board->SetNumLaps(2);
    const struct
    {
        GRace::Type type;
        int row;
        float recorded;
    } kinds[] = {{GRace::kRaceType_Knockout, 0, 7.0f}, {GRace::kRaceType_SpeedTrap, 1, 0.0f}};
    for (const auto &kind : kinds)
    {
        Race(kind.type, true);
        // Puts the row back to the start, since it may stand at or past 50 % from the steps above
        // and would then cross nothing.
        board->SetRacerPercentComplete(kind.row, 0.0f, 6.0f, &player);
        board->SetRacerPercentComplete(kind.row, 50.0f, 7.0f, &player); // the end of lap 1
        EXPECT_EQ(board->Row(kind.row).mRaceTimeOfSegment[2], kind.recorded) << kind.type;
    }
}

TEST_F(RaceElements, ACircuitSplitComparesHalfLapTimesAndSplitsOffShowNone)
{
    // Two laps put the first half lap at 25 % of the race, so the helper's quarter is a split
    // here. With one lap it would not be.
    LeaderBoard *board = BoardPastAQuarter(GRace::kRaceType_Circuit, 2); // half of the first lap
    ASSERT_TRUE(board->IsSplitTimeQueued());
    board->Update(&player);
    const auto *message = static_cast<GenericMessage *>(Element<IGenericMessage>());
    const std::string shown = message->GetText();
    EXPECT_NE(shown.find("+ 2.50"), std::string::npos) << shown;
    EXPECT_EQ(message->GetCurrentGenericMessagePriority(), GenericMessage_Priority_3);
    EXPECT_TRUE(Script("GENERICMESSAGE", 0xA19BB14C)) << "the leader's animation";

    Settings().SplitTimeType = 4; // off
    // The crossing is still queued with splits off. The setting is applied in Update, which drops
    // the split instead of showing it.
    board->SetRacerPercentComplete(1, 50.0f, 20.0f, &player);
    ASSERT_TRUE(board->IsSplitTimeQueued());
    board->Update(&player);
    EXPECT_FALSE(board->IsSplitTimeQueued()) << "dropped, not kept for a free slot";
}

// A speed-trap race's rows show the points in the speed unit: as stored in kilometres per hour,
// converted to miles per hour otherwise.
TEST_F(RaceElements, SpeedTrapPointsShowInTheSpeedUnit)
{
    const Labels labels({{0x8569A25F, "KPH"}, {0x8569AB44, "MPH"}});
    ASSERT_TRUE(labels.loaded);
    Race(GRace::kRaceType_SpeedTrap, true);
    // The helper makes row 1 the player's, so the points below go to the other racer, whose row is
    // LBData_1.
    LeaderBoard *board = BoardShowingGaps();
    ASSERT_TRUE(board->IsShowingRacerTimes());
    board->SetRacerTotalPoints(0, 200.0f);
    // The stored 200 is printed unchanged for units 1. For units 0 it is 200 x 0.6214 = 124.3,
    // printed as 124.
    for (int units : {1, 0})
    {
        // The unit is read on each update, so a change in the options shows at once, without
        // another toggle of the rows.
        database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.SpeedoUnits = units;
        board->Update(&player);
        EXPECT_EQ(Text("LBData_1"), units == 1 ? "200 KPH" : "124 MPH") << units;
    }
}

TEST_F(RaceElements, SplitsTakeALapCountPastAnySplitAndAProgressThatIsNotANumber)
{
    Race(GRace::kRaceType_Circuit, true);
    auto *board = static_cast<LeaderBoard *>(Element<ILeaderBoard>());
    board->SetNumRacers(2);
    board->SetPlayerIndex(0);
    // Half of a race of 2,147,483,647 laps is 2,147,483,647 half laps in. Doubling the lap count
    // in an int would overflow, and the split lies far past the table, so it must be neither
    // stored nor queued.
    board->SetNumLaps(std::numeric_limits<int>::max());
    board->SetRacerPercentComplete(1, 50.0f, 77.0f, &player);
    for (float t : board->Row(1).mRaceTimeOfSegment)
        EXPECT_NE(t, 77.0f) << "a split past the table";
    EXPECT_FALSE(board->IsSplitTimeQueued());
    board->SetNumLaps(2);
    // Takes the row back from 50 % to the start, so that 75 %, the third half lap of two laps, is
    // a crossing.
    board->SetRacerPercentComplete(1, 0.0f, 0.0f, &player);
    board->SetRacerPercentComplete(1, 75.0f, 30.0f, &player);
    ASSERT_TRUE(board->IsSplitTimeQueued());
    // Comparisons with a NaN are false, and converting one to an int is undefined. The split
    // queued before it must still be shown by the next update.
    board->SetRacerPercentComplete(1, std::numeric_limits<float>::quiet_NaN(), 31.0f, &player);
    board->Update(&player);
    EXPECT_FALSE(board->IsSplitTimeQueued()) << "shown";
    EXPECT_TRUE(Element<IGenericMessage>()->IsGenericMessageShowing());
}

TEST_F(RaceElements, LapTimesShowForEveryLapButTheLast)
{
    Race(GRace::kRaceType_Circuit, true);
    auto *board = static_cast<LeaderBoard *>(Element<ILeaderBoard>());
    IGenericMessage *message = Element<IGenericMessage>();
    board->SetNumRacers(2);
    board->SetNumLaps(3);
    board->SetPlayerIndex(0);
    // The player's third lap of three: the race is over, and the finish text has the slot to
    // itself.
    board->SetRacerNumLapsCompleted(0, 3, 30.0f, &player);
    EXPECT_FALSE(message->IsGenericMessageShowing()) << "no lap message after the last lap";
    board->SetRacerNumLapsCompleted(1, 1, 30.0f, &player);
    EXPECT_FALSE(message->IsGenericMessageShowing()) << "another racer's lap";
    // The player is now row 1, which has one lap behind it. Its second of three laps is a change
    // in the count and not the last, so the message shows.
    board->SetPlayerIndex(1);
    board->SetRacerNumLapsCompleted(1, 2, 31.0f, &player);
    EXPECT_TRUE(message->IsGenericMessageShowing());
    EXPECT_EQ(message->GetCurrentGenericMessagePriority(), GenericMessage_Priority_3);
    // A one-frame message in its place frees the slot two updates on.
    message->RequestGenericMessage("", true, HudScripts::ZOOMIN, 0, 0, GenericMessage_Priority_1);
    static_cast<GenericMessage *>(message)->Update(&player);
    static_cast<GenericMessage *>(message)->Update(&player);
    ASSERT_FALSE(message->IsGenericMessageShowing());
    // The count is fed every frame, so the message must follow a change in it, not the call. The
    // slot was emptied first, so a second message would be seen.
    board->SetRacerNumLapsCompleted(1, 2, 32.0f, &player);
    EXPECT_FALSE(message->IsGenericMessageShowing()) << "the same lap count the next frame";
}

TEST_F(RaceElements, RowsToggleBetweenNamesAndGapsAfterNinetyUpdates)
{
    Race(GRace::kRaceType_Circuit, true);
    auto *board = static_cast<LeaderBoard *>(Element<ILeaderBoard>());
    board->SetNumRacers(2);
    board->SetNumLaps(1);
    // Fifteen characters are kept, the space after the second "a" being the last of them. The row
    // holds its own cut copy of the name.
    board->SetRacerName(0, "A racer with a very long name");
    EXPECT_STREQ(board->Row(0).mRacerName, "A racer with a ") << "cut to fit";
    // One update short of the toggle, so the next one must start the leave animation, not merely
    // come after it.
    for (int i = 0; i < 89; ++i)
        board->Update(&player);
    EXPECT_FALSE(Script("LBData_1", HudScripts::LEAVE));
    board->Update(&player);
    EXPECT_TRUE(Script("LBData_1", HudScripts::LEAVE));
    // The switch waits for the animation. Changing the text now would swap it while the names are
    // still leaving.
    board->Update(&player);
    EXPECT_FALSE(board->IsShowingRacerTimes()) << "the leave animation still runs";
    mFE.rig.Step(1, 700); // past the leave script's end
    board->Update(&player);
    EXPECT_TRUE(Script("LBData_1", HudScripts::APPEAR));
    EXPECT_TRUE(board->IsShowingRacerTimes());
}

// Gaps in feet from the player (row 1) over a 1000 m race: a car ahead or level shows a plus, one
// behind a minus, and one that prints as 0 feet shows no sign at all.
TEST_F(RaceElements, GapsCarrySignsOnlyWhenTheyPrintAboveZero)
{
    const Labels labels({{0x2E8496B1, "FT"}, {0xE2078322, "M"}});
    ASSERT_TRUE(labels.loaded);
    Race(GRace::kRaceType_Circuit, true).fRaceLength = 1000.0f;
    LeaderBoard *board = BoardShowingGaps();
    ASSERT_TRUE(board->IsShowingRacerTimes());
    const struct
    {
        // One percent of 1000 m is 10 m or 32.8 ft, printed as 33. 0.01 % is 0.33 ft and prints as
        // 0, so it has no sign, while 0.02 % is 0.66 ft and prints as 1 with its sign. The sign
        // must follow the rounded figure.
        float other; // percent of the race, the player at 50
        const char *gap;
    } cases[] = {
        {51.0f, "+33 FT"}, {49.0f, "-33 FT"}, {50.0f, "0 FT"}, {49.99f, "0 FT"}, {50.01f, "0 FT"}, {49.98f, "-1 FT"},
    };
    // The player's progress is set first, since the other row's gap is measured from it.
    board->SetRacerPercentComplete(1, 50.0f, 0.0f, &player);
    for (const auto &c : cases)
    {
        board->SetRacerPercentComplete(0, c.other, 0.0f, &player);
        board->Update(&player);
        EXPECT_EQ(Text("LBData_1"), c.gap) << c.other;
    }
    EXPECT_EQ(Text("LBData_2"), "-----") << "the player's own row";
    // The length is read from the race on each update. Ten percent of 10,000 m is 1000 m or 3280.8
    // ft, which also brings in the thousands separator.
    race->fRaceLength = 10000.0f;
    board->SetRacerPercentComplete(0, 60.0f, 0.0f, &player);
    board->Update(&player);
    EXPECT_EQ(Text("LBData_1"), "+3,281 FT") << "1,000 m";

    // Two racers fill two rows.
    for (const char *row : {"LBData_1", "LBData_2"})
        EXPECT_TRUE(Shown(Object(row))) << row;
    for (const char *row : {"LBData_3", "LBData_4"})
        EXPECT_FALSE(Shown(Object(row))) << row;
}

// Checkpoint and cash-grab races have no laps: the completion is the share of the clock gone and
// the points or the cash collected show below the time; every other race hides that line.
TEST_F(RaceElements, CheckpointAndCashGrabRacesShowTheirCompletionAndWhatThePlayerCollected)
{
    testsupport::LanguageChunkWriter writer;
    writer.Add(0x7540FB04, "POINTS").Add(0xB7F2B3C8, "CASH");
    std::vector<uint8_t> bytes = testsupport::LanguageChunkWriter::Chunk(writer.Data());
    bChunk *chunk = reinterpret_cast<bChunk *>(bytes.data() + 8);
    ASSERT_EQ(LoaderLanguage(chunk), 1);
    // Unloads on every way out, including a failed ASSERT in the loop. It is declared after the
    // bytes and so destroyed before them: the chunk is unloaded while its memory still exists.
    const std::unique_ptr<bChunk, int (*)(bChunk *)> unload(chunk, UnloaderLanguage);
    const struct
    {
        // 38.6 % prints as "38 %", cut and not rounded. The circuit shows its lap over the lap
        // count instead. A null in the last column means that the line must be hidden.
        GRace::Type type;
        uint32_t completion;
        const char *figure, *collected;
    } cases[] = {
        {GRace::kRaceType_Checkpoint, 0x59BB1918, "38 %", "POINTS 1,200"},
        {GRace::kRaceType_CashGrab, 0x59BB1918, "38 %", "CASH 1,200"},
        {GRace::kRaceType_P2P, 0x59BB1918, "38 %", nullptr},
        {GRace::kRaceType_SpeedTrap, 0x59BB1918, "38 %", nullptr},
        {GRace::kRaceType_Tollbooth, 0x59BB1918, "38 %", nullptr},
        {GRace::kRaceType_Circuit, 0xBF9C, "1/2", nullptr},
    };
    auto *info = static_cast<RaceInformation *>(Element<IRaceInformation>());
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.type);
        Race(c.type, true);
        // Every kind gets the same laps, percentage and points, so the race type alone decides
        // which of them are shown.
        info->SetNumLaps(2);
        info->SetPlayerLapNumber(1);
        info->SetPlayerPercentComplete(38.6f);
        info->SetPlayerPointTotal(1200.0f);
        info->Update(&player);
        // The heading is compared by its label hash, not its text, so this check needs no entry in
        // the language table.
        const auto *complete = static_cast<const FEString *>(Object("Complete_Text"));
        ASSERT_NE(complete, nullptr);
        EXPECT_EQ(complete->GetLabelHash(), c.completion);
        EXPECT_EQ(Text("PERCENTAGE"), c.figure);
        EXPECT_EQ(Shown(Object("POINT_TOTAL")), c.collected != nullptr);
        if (c.collected != nullptr)
            EXPECT_EQ(Text("POINT_TOTAL"), c.collected);
    }
}

TEST_F(RaceElements, OnlyATollBoothRaceShowsItsBoothsInThePlacesStead)
{
    auto *info = static_cast<RaceInformation *>(Element<IRaceInformation>());
    // The four figures are all different, 4 racers, place 2, booth 1 of 3, so one printed in
    // another's field is caught.
    info->SetNumRacers(4);
    info->SetPlayerPosition(2);
    info->SetPlayerTollboothsCrossed(1);
    info->SetNumTollbooths(3);
    // The toll-booth race comes first on purpose: the same element must then take the booths away
    // and bring the place back for the other two.
    for (const GRace::Type type : {GRace::kRaceType_Tollbooth, GRace::kRaceType_SpeedTrap, GRace::kRaceType_P2P})
    {
        SCOPED_TRACE(type);
        const bool booths = type == GRace::kRaceType_Tollbooth;
        Race(type, true);
        info->Update(&player);
        EXPECT_EQ(Script("Milestone_TollBooth", HudScripts::APPEAR), booths);
        EXPECT_EQ(Script("POSITION_GROUP", HudScripts::HIDE), booths);
        if (booths)
        {
            EXPECT_EQ(mFE.Text(HudLayout::kPackage, 0x1CDDD8D0), "1");
            EXPECT_EQ(mFE.Text(HudLayout::kPackage, 0x18A7ACD2), "3");
        }
        else
        {
            EXPECT_EQ(mFE.Text(HudLayout::kPackage, 0x9C183BF8), "2");
            EXPECT_EQ(mFE.Text(HudLayout::kPackage, 0x3BBD6268), "4");
        }
    }
}

TEST_F(RaceElements, TheTollBoothWarningShowsFromTenSecondsAndSwitchesItsAnimationAtFive)
{
    Race(GRace::kRaceType_Tollbooth, true);
    auto *extension = static_cast<TimeExtension *>(Element<ITimeExtension>());
    // In this race the time fed is the time left, so it runs down towards the two limits. A script
    // hash of 0 means that no warning is up.
    extension->SetPlayerLapTime(10.5f);
    extension->Update(&player);
    EXPECT_EQ(extension->GetScriptHash(), 0u);
    EXPECT_FALSE(Element<IGenericMessage>()->IsGenericMessageShowing()) << "more than ten seconds left";
    extension->SetPlayerLapTime(10.0f);
    extension->Update(&player);
    EXPECT_EQ(extension->GetScriptHash(), TimeExtension::kWarningScript) << "exactly ten seconds left";
    EXPECT_TRUE(Element<IGenericMessage>()->IsGenericMessageShowing());
    extension->SetPlayerLapTime(7.0f);
    extension->Update(&player);
    EXPECT_EQ(extension->GetScriptHash(), TimeExtension::kWarningScript);
    EXPECT_TRUE(Element<IGenericMessage>()->IsGenericMessageShowing());
    // The lowest priority, so that any other message can take the slot from the warning.
    EXPECT_EQ(Element<IGenericMessage>()->GetCurrentGenericMessagePriority(), GenericMessage_Priority_5);
    extension->SetPlayerLapTime(5.0f);
    extension->Update(&player);
    EXPECT_EQ(extension->GetScriptHash(), TimeExtension::kLastSecondsScript) << "exactly five seconds left";
    extension->SetPlayerLapTime(4.0f);
    extension->Update(&player);
    EXPECT_EQ(extension->GetScriptHash(), TimeExtension::kLastSecondsScript);
    // The clock can go up again when a booth adds time. The warning has to end then, not only when
    // the time runs out.
    extension->SetPlayerLapTime(20.0f);
    extension->Update(&player);
    EXPECT_EQ(extension->GetScriptHash(), 0u);
}

// A booth's extension shows the seconds it added, not the clock less them (the time left at the
// booth); the clock is read after the bonus is added, as the race status feeds it.
TEST_F(RaceElements, TheTollBoothTimeBonusShowsTheSecondsAdded)
{
    Race(GRace::kRaceType_Tollbooth, true);
    auto *extension = static_cast<TimeExtension *>(Element<ITimeExtension>());
    // The clock after 4 s were added. Less the bonus it is 12.28, the figure the message must not
    // contain.
    extension->SetPlayerLapTime(16.28f);
    extension->RequestTimeExtensionMessage(&player, 4.0f);
    extension->Update(&player);
    ASSERT_TRUE(Element<IGenericMessage>()->IsGenericMessageShowing());
    const std::string text = Text("GENERICMESSAGE_TEXT");
    EXPECT_NE(text.find("+ 4.00"), std::string::npos) << text;
    EXPECT_EQ(text.find("12.28"), std::string::npos) << text;

    // Two seconds on, the time left takes its place for two seconds.
    const struct
    {
        // The updates fall at 1.9, 2.0, 2.0, 3.9 and 4.0 s. The one that reaches 2.0 s ends the
        // bonus and still reports 0, and the next one, with no time gone, puts up the time left.
        // That goes in turn at 4.0 s, two seconds later.
        float after;
        unsigned int script;
    } steps[] = {{1.9f, 0u}, {0.1f, 0u}, {0.0f, HudScripts::ZOOMIN}, {1.9f, HudScripts::ZOOMIN}, {0.1f, 0u}};
    float at = 0.0f;
    for (const auto &step : steps)
    {
        Advance(step.after);
        at += step.after;
        extension->Update(&player);
        EXPECT_EQ(extension->GetScriptHash(), step.script) << at << " s";
    }
}

TEST_F(RaceElements, WrongWayShowsAndGoesOnlyAfterTwoSeconds)
{
    // The direction is set through the interface, while Update needs the concrete class. Both
    // pointers are the same element.
    IWrongWay *wrongWay = Element<IWrongWay>();
    auto *element = static_cast<WrongWIndi *>(wrongWay);
    wrongWay->SetWrongWay(true);
    Advance(1.5f);
    element->Update(&player);
    // The direction turns back before two seconds are up. Although 1.5 + 1.0 is more than two,
    // nothing may show: the wait counts from the last change of direction.
    wrongWay->SetWrongWay(false);
    Advance(1.0f);
    element->Update(&player);
    EXPECT_FALSE(Script("WRONGWAYIMAGE", WrongWIndi::kShowScript)) << "1.5 s the wrong way shows nothing";
    wrongWay->SetWrongWay(true);
    Advance(1.9f);
    element->Update(&player);
    EXPECT_FALSE(Script("WRONGWAYIMAGE", WrongWIndi::kShowScript));
    // 1.9 + 0.1 brings the wait to two seconds, and the image appears on reaching them, not after.
    Advance(0.1f);
    element->Update(&player);
    EXPECT_TRUE(Script("WRONGWAYIMAGE", WrongWIndi::kShowScript));
    wrongWay->SetWrongWay(false);
    // Hiding waits the same two seconds as showing, so a short turn the right way doesn't make the
    // image flicker.
    Advance(1.0f);
    element->Update(&player);
    EXPECT_TRUE(Script("WRONGWAYIMAGE", WrongWIndi::kShowScript)) << "still shown a second later";
    Advance(1.0f);
    element->Update(&player);
    EXPECT_TRUE(Script("WRONGWAYIMAGE", HudScripts::HIDE));
}
} // namespace
