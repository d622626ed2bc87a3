// The sound AI's voice actors: speaker ids and call signs dealt and given back, voices following
// their cars (sight, ahead, blow-by, activity), new cars taking over farther voices, the Cross unit
// and road-block voices, duplicates shuffled out, the leader, and the look-ups of the flows.
#include "speech/sound_ai.h"

#include "base/bmath.h"
#include "base/slot_pool.h"
#include "sound_ai_fixture.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using soundaitest::ScriptedDriver;
using soundaitest::ScriptedPursuit;
using soundaitest::ScriptedRenderable;
using soundaitest::ScriptedRoadBlock;
using soundaitest::SoundAIWorld;
using soundaitest::WorldCar;

// The order of the free list depends on how ids were dealt and given back, so tests that care only
// about which ids are free compare a sorted copy.
std::vector<int> Sorted(const Speech::VoiceList &list)
{
    std::vector<int> out(list.begin(), list.end());
    std::sort(out.begin(), out.end());
    return out;
}

class ActorsTest : public ::testing::Test
{
  protected:
    // The player stands at the origin facing along +z, so the z of a car placed by Cop() is both
    // its distance and, by its sign, whether it is ahead.
    ActorsTest() : ai(*world.ai)
    {
        ai.mPlayerPos = {0.0f, 0.0f, 0.0f};
        ai.mPlayerFW = {0.0f, 0.0f, 1.0f};
    }
    ~ActorsTest() override
    {
        // Both are globals that outlive the fixture, so they are put back for the tests that
        // follow.
        DESTROY_COPS_ON_INACTIVITY = 0;
        bDefaultSeed = mSavedSeed;
    }

    // A cop car at distance d ahead of (d > 0) or behind the player; "copsport" has a battalion of
    // its own, so it needs no road.
    WorldCar &Cop(float d, const char *key = "copsport", bool sees = true)
    {
        return world.AddCop({0.0f, 0.0f, d}, key, sees);
    }
    // Null when the car has no voice, which many tests use as their check.
    JVXCop *VoiceOf(WorldCar &car) { return ai.mActors.Find(car.GetInstanceHandle()); }

    // A voice without a car, under a made-up handle, taking its id from the free list as dealt.
    JVXCop *LooseVoice(int speaker, bool active = true, bool los = true)
    {
        // Voices are looked up by handle, so each loose voice gets one of its own: 0x70000, then
        // 0x70001 and so on. No car answers to it, so a sync removes such a voice if it is active.
        HSIMABLE__ *h = reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(0x70000 + mLoose++));
        // Without this the id would be both free and spoken, and ExpectVoicesConserved would count
        // it twice. Nothing happens if the id was already taken.
        ai.mUsage.voices.remove(speaker);
        JVXCop *cop = new JVXCop(speaker, h, Type_speaker_battalion_City, Type_speaker_call_sign_id_CallSign01);
        cop->SetActive(active);
        cop->SetLOS(los);
        ai.mActors.Add(h, cop);
        return cop;
    }

    // Every car speaker id is either free (once) or spoken by exactly one voice.
    void ExpectVoicesConserved()
    {
        // A multiset keeps duplicates, so an id that is both free and spoken, or spoken twice,
        // makes the list too long, and a lost id makes it too short. The helicopter's id 2 lies
        // below Primary1 and is left out.
        std::multiset<int> ids(ai.mUsage.voices.begin(), ai.mUsage.voices.end());
        for (const Speech::copPair &pair : ai.mActors)
            if (pair.cop->GetSpeakerID() >= Primary1)
                ids.insert(pair.cop->GetSpeakerID());
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
    }

    // A player pursuit whose road block holds the given cars.
    ScriptedRoadBlock &RoadBlockOf(std::vector<WorldCar *> members)
    {
        ScriptedPursuit &pursuit = world.AddPursuit(true);
        // The fixture owns the road block because the pursuit holds only a raw pointer to it. A
        // second call replaces the block, so a test should keep no reference to the first one.
        mRoadBlock = std::make_unique<ScriptedRoadBlock>();
        mRoadBlock->members = std::move(members);
        mRoadBlock->pursuit = &pursuit;
        pursuit.roadBlock = mRoadBlock.get();
        ai.mPursuit = &pursuit;
        return *mRoadBlock;
    }

    // The same draws in every run, whatever ran before; put back after.
    unsigned int mSavedSeed = std::exchange(bDefaultSeed, 0x12345678u);
    // Members are built in the order they are declared: the fixed seed comes first, so whatever
    // the world draws while being built is repeatable, and ai, a reference into the world, has to
    // come after it.
    SoundAIWorld world;
    SoundAI &ai;
    std::unique_ptr<ScriptedRoadBlock> mRoadBlock;
    int mLoose = 0;
};

// ---- speaker ids and call signs ----

TEST_F(ActorsTest, GetVoiceTakesTheFirstFreeIdOfItsClass)
{
    struct Row
    {
        // The class passed to GetVoice: 1 to 3 name one group of ids each, while 0 and 7 both take
        // any id except 9.
        int type;
        std::vector<int> taken; // in order, then -1
    };
    const Row rows[] = {
        {1, {5, 4, 3}},          // primary
        {2, {8, 7, 6}},          // road block
        {3, {9}},                // the Cross unit
        {0, {8, 7, 6, 5, 4, 3}}, // any car but the Cross unit
        {7, {8, 7, 6, 5, 4, 3}},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.type);
        ai.mUsage.voices.clear();
        // The list is rebuilt in falling order, and GetVoice takes the first match from the front.
        // For primary it passes over 9 to 6 and deals 5, 4 and 3.
        for (int id : {9, 8, 7, 6, 5, 4, 3})
            ai.mUsage.voices.push_back(id);
        for (int id : row.taken)
            EXPECT_EQ(ai.GetVoice(row.type), id);
        EXPECT_EQ(ai.GetVoice(row.type), -1);
        // A failed request must not use up an id. Primary, for example, deals three of the seven
        // and leaves four after its -1.
        EXPECT_EQ(ai.mUsage.voices.size(), 7u - row.taken.size());
    }
}

TEST_F(ActorsTest, AnEmptyDeckIsRefilledWithEveryCallSignOfTheBattalionShuffled)
{
    struct Row
    {
        Type_speaker_battalion battalion;
        // Call signs are single bits, so a battalion with five has 1, 2, 4, 8 and 16.
        int count; // call signs 1, 2, 4 ... 1 << (count - 1)
    };
    const Row rows[] = {
        {Type_speaker_battalion_Rosewood, 10},     {Type_speaker_battalion_Coastal, 10},
        {Type_speaker_battalion_City, 20},         {Type_speaker_battalion_Alpine, 10},
        {Type_speaker_battalion_Super_Pursuit, 5}, {Type_speaker_battalion_Rhino_Units, 6},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.battalion);
        for (int round = 0; round < 2; ++round) // the second round refills the emptied deck
        {
            std::vector<int> dealt;
            // Drawing exactly as many as the battalion has empties the deck, so one round must
            // give each call sign once, without repeats.
            for (int i = 0; i < row.count; ++i)
                dealt.push_back(ai.GetCallsign(row.battalion));
            std::vector<int> sorted = dealt;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> every;
            for (int i = 0; i < row.count; ++i)
                every.push_back(1 << i);
            EXPECT_EQ(sorted, every);
            // A shuffle could by chance come out in ascending order. The fixed seed makes the
            // outcome the same in every run.
            EXPECT_NE(dealt, every) << "dealt in ascending order: not shuffled";
        }
    }
    // Air support and an unknown battalion have no deck to refill, so they give -1.
    EXPECT_EQ(ai.GetCallsign(Type_speaker_battalion_Air_Support), -1);
    EXPECT_EQ(ai.GetCallsign(static_cast<Type_speaker_battalion>(0)), -1);
}

TEST(SoundAIActorsBattalion, FromTheVehicleKeyOrTheRoadsRegion)
{
    for (const char *key : {"copsuvpatrol", "copsuv", "copsuvl"})
        EXPECT_EQ(SoundAI::GetBattalionFromKey(stringhash32(key)), Type_speaker_battalion_Rhino_Units) << key;
    for (const char *key : {"copsport", "copsportghost", "copsporthench", "copcross"})
        EXPECT_EQ(SoundAI::GetBattalionFromKey(stringhash32(key)), Type_speaker_battalion_Super_Pursuit) << key;
    // A key that names no battalion gives -1; such a car has to find its battalion through its
    // road.
    EXPECT_EQ(SoundAI::GetBattalionFromKey(stringhash32("copmidsize")), -1);

    // The rows sit at the edges of the ranges: 30 is still Rosewood while 31 is already Coastal.
    // 83, 85 and 86 are single roads outside the main runs, and 84 between them belongs to no
    // region.
    const struct
    {
        int road;
        int battalion;
    } roads[] = {
        {1, Type_speaker_battalion_Rosewood},
        {30, Type_speaker_battalion_Rosewood},
        {83, Type_speaker_battalion_Rosewood},
        {31, Type_speaker_battalion_Coastal},
        {62, Type_speaker_battalion_Coastal},
        {85, Type_speaker_battalion_Coastal},
        {64, Type_speaker_battalion_City},
        {86, Type_speaker_battalion_City},
        {0, -1},
        {84, -1},
        {106, -1},
    };
    for (const auto &row : roads)
        EXPECT_EQ(SoundAI::GetBattalionFromRoadID(row.road), row.battalion) << row.road;
}

// ---- new cars ----

TEST_F(ActorsTest, ANearerNewCarTakesOverAFartherVoiceEvenWithVoicesFree)
{
    WorldCar &far = Cop(100.0f);
    ai.SyncCarsToActors();
    JVXCop *voice = VoiceOf(far);
    ASSERT_NE(voice, nullptr);
    // Remembered because a takeover moves the voice object to another car: the handle, battalion
    // and distance change, while the object and its speaker id stay.
    const int speaker = voice->GetSpeakerID();

    WorldCar &near = Cop(30.0f, "copsuv");
    ai.SyncCarsToActors();
    EXPECT_EQ(VoiceOf(near), voice);
    EXPECT_EQ(VoiceOf(far), nullptr);
    EXPECT_EQ(voice->GetHandle(), near.GetInstanceHandle());
    EXPECT_EQ(voice->GetSpeakerID(), speaker);
    // The battalion is that of the new car: the first car's key, copsport, belongs to Super
    // Pursuit, while copsuv belongs to the Rhino units.
    EXPECT_EQ(voice->GetCallsign(), Type_speaker_battalion_Rhino_Units);
    EXPECT_NEAR(voice->GetDistance(), 30.0f, 1e-3f);
    EXPECT_EQ(ai.mLatestCop, voice);
    // One voice moved and none was added, so still only one of the seven ids is in use.
    EXPECT_EQ(ai.mUsage.voices.size(), 6u);

    // The farther car finds no voice farther than itself: a new one.
    ai.SyncCarsToActors();
    ASSERT_NE(VoiceOf(far), nullptr);
    EXPECT_NE(VoiceOf(far), voice);
    EXPECT_EQ(ai.mActors.size(), 2u);
    ExpectVoicesConserved();
}

TEST_F(ActorsTest, TheCrossUnitGetsId9OnlyAndNeverTakesAnotherVoice)
{
    WorldCar &far = Cop(100.0f);
    ai.SyncCarsToActors();
    JVXCop *farVoice = VoiceOf(far);
    ASSERT_NE(farVoice, nullptr);
    ai.mUsage.voices.remove(Cross);
    ai.mUsage.voices.push_back(Cross); // last in the list: only the Cross class takes it

    WorldCar &cross = Cop(20.0f, "copcross");
    ai.SyncCarsToActors();
    ASSERT_NE(VoiceOf(cross), nullptr);
    EXPECT_EQ(VoiceOf(cross)->GetSpeakerID(), Cross);
    EXPECT_TRUE(VoiceOf(cross)->IsCross());
    // At 20 the Cross unit is nearer than the voice at 100, which would be enough for any other
    // car to take it over.
    EXPECT_EQ(VoiceOf(far), farVoice);

    // With 9 taken a second Cross unit gets nothing, though other voices are free.
    WorldCar &second = Cop(10.0f, "copcross");
    ai.SyncCarsToActors();
    EXPECT_EQ(VoiceOf(second), nullptr);
    EXPECT_EQ(ai.mActors.size(), 2u);
    // Seven ids less the far car's and the Cross unit's.
    EXPECT_EQ(ai.mUsage.voices.size(), 5u);
}

TEST_F(ActorsTest, RoadBlockCarsGetIds6To8AndNeverCallTheBackupLines)
{
    ai.mPursuitState = SoundAI::kActive;
    ai.mFocus = SoundAI::kStrategyFlow;
    // The distances rise in the order the cars are added, so none of the later cars is nearer than
    // an earlier one and takes its voice over.
    std::vector<WorldCar *> blockers = {&Cop(60.0f), &Cop(70.0f), &Cop(80.0f), &Cop(90.0f)};
    // The road block must be in place before the sync, because the sync decides there which class
    // of voice a new car gets.
    RoadBlockOf(blockers);
    world.log.Clear();
    ai.SyncCarsToActors();
    std::set<int> ids;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(VoiceOf(*blockers[i]), nullptr) << i;
        ids.insert(VoiceOf(*blockers[i])->GetSpeakerID());
    }
    EXPECT_EQ(ids, (std::set<int>{6, 7, 8}));
    EXPECT_EQ(VoiceOf(*blockers[3]), nullptr) << "a fourth road-block car finds no road-block voice";
    // Arriving units have two possible lines, so the counts are added: zero for road-block cars,
    // and one in total for the car that joins below.
    EXPECT_EQ(world.log.Count("Backup_BUArrives") + world.log.Count("Backup_UnitBUReply"), 0);

    // A car joining the pursuit (not in the road block) announces itself.
    Cop(200.0f);
    // This also shows that the silence above came from the road block, since the same state and
    // focus do let an arriving car speak.
    ai.SyncCarsToActors();
    EXPECT_EQ(world.log.Count("Backup_BUArrives") + world.log.Count("Backup_UnitBUReply"), 1);
}

TEST_F(ActorsTest, ACarWithoutBattalionOrRoadGetsNoVoiceAndOneOnAnUnnamedRoadARandomBattalion)
{
    // The key copmidsize names no battalion and the car has no driver to ask for a road, so there
    // is nothing to deal a call sign from.
    WorldCar &nowhere = Cop(50.0f, "copmidsize");
    ai.SyncCarsToActors();
    EXPECT_EQ(VoiceOf(nowhere), nullptr);

    WorldCar &unnamed = Cop(60.0f, "copmidsize");
    // A driver on road 0 is enough for a voice: the road has no region, so the battalion is drawn
    // from the four regional ones.
    unnamed.Add<ScriptedDriver>(); // road 0: no region
    ai.SyncCarsToActors();
    ASSERT_NE(VoiceOf(unnamed), nullptr);
    const int battalion = VoiceOf(unnamed)->GetCallsign();
    EXPECT_TRUE(battalion == Type_speaker_battalion_Rosewood || battalion == Type_speaker_battalion_Coastal ||
                battalion == Type_speaker_battalion_City || battalion == Type_speaker_battalion_Alpine)
        << battalion;
    EXPECT_NE(VoiceOf(unnamed)->GetUnitNumber(), -1);
}

TEST_F(ActorsTest, WithTheActorPoolFullACarGoesWithoutAVoiceAndItsIdStaysFree)
{
    std::vector<void *> slots;
    // Takes every slot until the pool returns null, so the next voice cannot be allocated.
    while (void *slot = bOMalloc(ai.GetActorPool()))
        slots.push_back(slot);
    WorldCar &car = Cop(30.0f);
    ai.SyncCarsToActors();
    EXPECT_EQ(VoiceOf(car), nullptr);
    // The id is chosen for a voice that then cannot be made, so it has to be back in the list;
    // otherwise each failed sync would use up another one.
    EXPECT_EQ(Sorted(ai.mUsage.voices), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));

    // One free slot is enough for the car to get its voice on the next sync, so the earlier
    // failure leaves nothing behind that blocks it.
    bFree(ai.GetActorPool(), slots.back());
    slots.pop_back();
    ai.SyncCarsToActors();
    EXPECT_NE(VoiceOf(car), nullptr);
    for (void *slot : slots)
        bFree(ai.GetActorPool(), slot);
}

// ---- following the cars ----

TEST_F(ActorsTest, SyncCountsSightAheadAndTheClosestActiveCar)
{
    ai.SyncCarsToActors();
    // 65535 stands for no distance while there is no active car.
    EXPECT_EQ(ai.mPursuitDist, 65535.0f);
    EXPECT_EQ(ai.mNumActiveCopCars, 0);
    EXPECT_TRUE(ai.AreCopsAhead()); // no active car: all of none are ahead

    WorldCar &ahead = Cop(20.0f);
    WorldCar &behind = Cop(-40.0f, "copsport", false);
    // Only this car can be drawn, so it alone counts as in view, although it does not see the
    // player. Sight and view are counted separately.
    behind.Add<ScriptedRenderable>();
    WorldCar &justSeen = Cop(-60.0f);
    // Sight lasts a moment after the player was last seen: 0.049 still counts and 0.05 does not,
    // so the limit itself is already too late.
    justSeen.pursuitAI->sinceSeen = 0.049f;
    WorldCar &lateSeen = Cop(-70.0f);
    lateSeen.pursuitAI->sinceSeen = 0.05f;
    ai.SyncCarsToActors();
    ai.SyncCarsToActors(); // the voices made in the first sync follow their cars in the second

    EXPECT_EQ(ai.mNumActiveCopCars, 4);
    EXPECT_NEAR(ai.mPursuitDist, 20.0f, 1e-3f);
    // The car ahead and the one that saw the player 0.049 ago; the other two do not see him.
    EXPECT_EQ(ai.NumCopsWithLOS(), 2);
    EXPECT_EQ(ai.GetNumCopsInView(), 1);
    // One active car behind the player is enough to make this false.
    EXPECT_FALSE(ai.AreCopsAhead());
    EXPECT_TRUE(VoiceOf(ahead)->HasLOS());
    EXPECT_EQ(VoiceOf(ahead)->IsAhead(), 1.0f);
    EXPECT_FALSE(VoiceOf(behind)->HasLOS());
    EXPECT_EQ(VoiceOf(behind)->IsAhead(), 0.0f);
    EXPECT_TRUE(VoiceOf(justSeen)->HasLOS());
    EXPECT_FALSE(VoiceOf(lateSeen)->HasLOS());

    // All active cars ahead of the player.
    ai.mPlayerPos = {0.0f, 0.0f, -100.0f};
    ai.SyncCarsToActors();
    EXPECT_TRUE(ai.AreCopsAhead());
}

TEST_F(ActorsTest, ANearbyRacerMarksSeveralSuspectsAndACopSaysSoWhenItDrawsAway)
{
    Cop(20.0f);
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    WorldCar &racer = world.AddCar(DRIVER_RACER, "CAR", nullptr, VEHICLE_AIRACERS);
    ScriptedRenderable &seen = racer.Add<ScriptedRenderable>();
    // Exactly at the limit still counts as near.
    seen.distance = 50.0f; // AIRacerProximity
    world.log.Clear();
    ai.SyncCarsToActors();
    EXPECT_EQ(ai.GetRacerCount(), 1);
    EXPECT_TRUE(ai.AreRacersNearby());
    EXPECT_EQ(world.log.Count("AnytimeEvents_FocusChange"), 0);

    // The distance stays at 50, so only the racer no longer being drawn can turn the flag off. The
    // line belongs to that change from near to away, which is why the next sync, with no change,
    // adds none.
    seen.renderable = false; // not drawn: its distance does not count
    ai.SyncCarsToActors();
    EXPECT_FALSE(ai.AreRacersNearby());
    EXPECT_EQ(world.log.Count("AnytimeEvents_FocusChange"), 1);
    ai.SyncCarsToActors();
    EXPECT_EQ(world.log.Count("AnytimeEvents_FocusChange"), 1) << "said once, when the racer went";
}

TEST_F(ActorsTest, ARoadBlockCarInViewSeesThePlayerWithoutItsPursuitAI)
{
    // The car's own pursuit AI does not see the player, so its sight can come only from being in
    // the road block and drawn.
    WorldCar &blocker = Cop(40.0f, "copsport", false);
    blocker.Add<ScriptedRenderable>();
    RoadBlockOf({&blocker});
    ai.SyncCarsToActors();
    ai.SyncCarsToActors(); // the voice made in the first sync follows the car in the second
    ASSERT_NE(VoiceOf(blocker), nullptr);
    EXPECT_TRUE(VoiceOf(blocker)->HasLOS());
    EXPECT_EQ(ai.NumCopsWithLOS(), 1);
}

TEST_F(ActorsTest, AnInactiveCarDeactivatesItsVoiceOrRemovesItWhenConfigured)
{
    WorldCar &car = Cop(30.0f);
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    ASSERT_TRUE(VoiceOf(car)->IsActive());

    car.vehicle->active = false;
    ai.SyncCarsToActors();
    // By default the voice survives with its id and is only marked inactive, so the same car can
    // wake it when it becomes active again.
    ASSERT_NE(VoiceOf(car), nullptr);
    EXPECT_FALSE(VoiceOf(car)->IsActive());
    car.vehicle->active = true;
    ai.SyncCarsToActors();
    EXPECT_TRUE(VoiceOf(car)->IsActive());

    DESTROY_COPS_ON_INACTIVITY = 1;
    car.vehicle->active = false;
    ai.SyncCarsToActors();
    EXPECT_EQ(VoiceOf(car), nullptr);
    // With the option on, the voice is removed as soon as its car is inactive, and its id goes
    // back: all seven are free.
    EXPECT_EQ(ai.mUsage.voices.size(), 7u);
}

TEST_F(ActorsTest, AnActiveVoiceWhoseCarIsGoneIsRemovedOnePerSync)
{
    // Both voices are active under handles that no car has. A sync removes one of them, so it
    // takes two to clear the list.
    LooseVoice(3);
    LooseVoice(4);
    ai.SyncCarsToActors();
    EXPECT_EQ(ai.mActors.size(), 1u);
    ai.SyncCarsToActors();
    EXPECT_TRUE(ai.mActors.empty());
    ExpectVoicesConserved();
}

TEST_F(ActorsTest, BlowByRecordsACopThePlayerPassesFasterThanIt)
{
    ai.mPlayerSpeed = 60.0f;              // mph
    // The empty record is stamped 0, so moving the clock past the interval lets the first real
    // blow-by replace it on the ordinary terms.
    WorldTimer += Timer().SetTime(10.0f); // past the interval since the empty record at 0
    WorldCar &ahead = Cop(10.0f);
    ahead.vehicle->speed = 5.0f; // m/s
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    // 32767 is the distance of the empty record, so finding it means that nothing has been
    // recorded yet.
    EXPECT_EQ(ai.GetRecentBlowby().distance, 32767.0f) << "a cop ahead is not blown by";

    WorldCar &passed = Cop(-50.0f);
    passed.vehicle->speed = 10.0f; // 22.4 mph
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    EXPECT_NEAR(ai.GetRecentBlowby().distance, 50.0f, 1e-3f);
    // The recorded speed is the difference in mph: 10 m/s is 22.37 mph, and 60 less that leaves
    // 37.63.
    EXPECT_NEAR(ai.GetRecentBlowby().speed, 60.0f - 22.3699f, 1e-3f);
    EXPECT_EQ(ai.GetRecentBlowby().timestamp.GetPackedTime(), WorldTimer.GetPackedTime());

    // Within the interval only a closer cop passed by more than 3/4 of the player's speed counts.
    WorldTimer += Timer().SetTime(1.0f);
    // At 30 this cop is closer than the recorded 50, but its difference of 37.6 mph is below 45,
    // which is 3/4 of 60.
    WorldCar &slowClose = Cop(-30.0f);
    slowClose.vehicle->speed = 10.0f; // 37.6 mph slower: not enough
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    EXPECT_NEAR(ai.GetRecentBlowby().distance, 50.0f, 1e-3f);
    WorldCar &parked = Cop(-20.0f);
    // 1 m/s is 2.24 mph, so the difference of 57.8 is above 45, and at 20 the cop is closer than
    // 50. Both conditions hold and the record is replaced.
    parked.vehicle->speed = 1.0f; // 57.8 mph slower
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    EXPECT_NEAR(ai.GetRecentBlowby().distance, 20.0f, 1e-3f);
}

TEST_F(ActorsTest, TheHelicopterGetsSpeaker2AndItsIntroByFocus)
{
    struct Row
    {
        int focus;
        // In the pursuit flow the intro is only requested by a flag; in the strategy flow it is
        // spoken at once. In the other two focuses neither happens.
        bool introRequested;
        int linesNow;
    };
    const Row rows[] = {
        {SoundAI::kPursuitFlow, true, 0},
        {SoundAI::kStrategyFlow, false, 1},
        {SoundAI::kCullCheck, false, 0},
        {SoundAI::kTerminal, false, 0},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.focus);
        // Removes the helicopter voice of the row before, so that this row's helicopter is new and
        // its intro is decided again.
        ai.ForceGlobalVoiceChange();
        // Clears the request left by an earlier row, which would otherwise be read as this row's
        // result.
        ai.mFlags = 0;
        ai.mFocus = row.focus;
        WorldCar &heli = world.AddHeli({0.0f, 50.0f, 10.0f});
        world.log.Clear();
        ai.SyncCarsToActors();
        ASSERT_NE(ai.mHeli, nullptr);
        EXPECT_EQ(VoiceOf(heli), ai.mHeli);
        EXPECT_EQ(ai.mHeli->GetSpeakerID(), Heli);
        EXPECT_EQ(ai.mHeli->GetCallsign(), Type_speaker_battalion_Air_Support);
        EXPECT_EQ(ai.mHeli->GetUnitNumber(), Type_speaker_call_sign_id_CallSign01);
        EXPECT_EQ((ai.mFlags & SoundAI::HELI_INTRO_REQ) != 0, row.introRequested);
        EXPECT_EQ(world.log.Count("Backup_BUArrives"), row.linesNow);
        // Takes this helicopter out of the world's list so that the next row's is the only one
        // found.
        heli.vehicle->UnList();
    }
}

TEST_F(ActorsTest, TheHelicopterVoiceFollowsANewHelicopterUnderItsHandle)
{
    WorldCar &first = world.AddHeli({0.0f, 50.0f, 10.0f});
    ai.SyncCarsToActors();
    JVXAirSupport *voice = ai.mHeli;
    ASSERT_NE(voice, nullptr);

    first.vehicle->UnList();
    WorldCar &second = world.AddHeli({0.0f, 50.0f, 30.0f});
    ai.SyncCarsToActors();
    EXPECT_EQ(ai.mHeli, voice);
    // The voice has to be filed under the new handle as well as store it: a look-up by the old
    // handle finds nothing, and RemoveCop could not find the voice if only one of the two were
    // changed.
    EXPECT_EQ(voice->GetHandle(), second.GetInstanceHandle());
    EXPECT_EQ(VoiceOf(second), voice);
    EXPECT_EQ(VoiceOf(first), nullptr);
    // So the unspawn of the new helicopter finds and removes it.
    ai.RemoveCop(second.GetInstanceHandle());
    EXPECT_EQ(ai.mHeli, nullptr);
    EXPECT_TRUE(ai.mActors.empty());
    ExpectVoicesConserved();
}

TEST_F(ActorsTest, FormationListFollowsTheVoicesInFormation)
{
    WorldCar &a = Cop(10.0f);
    WorldCar &b = Cop(20.0f);
    WorldCar &heli = world.AddHeli({0.0f, 50.0f, 10.0f});
    // The helicopter flies in formation too, yet the list below holds one voice only, since it
    // counts cars alone.
    heli.pursuitAI->inFormation = true;
    ai.SyncCarsToActors();
    // Set after the first sync has made the voices; the next sync copies the flag to the voice,
    // and SyncFormations reads it from there.
    a.pursuitAI->inFormation = true;
    ai.SyncCarsToActors();
    ai.SyncFormations();
    ASSERT_EQ(ai.mCopsInFormation.size(), 1u);
    EXPECT_EQ(ai.mCopsInFormation[0], VoiceOf(a));
    EXPECT_EQ(ai.mLastCopInFormation, VoiceOf(a));
    // The out-of-formation time is kept at the current time while a car is in formation.
    EXPECT_EQ(ai.mT_outofFormation.GetPackedTime(), WorldTimer.GetPackedTime());

    b.pursuitAI->inFormation = true;
    ai.SyncCarsToActors();
    ai.SyncFormations();
    ai.SyncFormations(); // listed once
    EXPECT_EQ(ai.mCopsInFormation.size(), 2u);
    // A second car joining does not change the last cop in formation. That moves to b below, when
    // a leaves.
    EXPECT_EQ(ai.mLastCopInFormation, VoiceOf(a));

    a.pursuitAI->inFormation = false;
    ai.SyncCarsToActors();
    ai.SyncFormations();
    ASSERT_EQ(ai.mCopsInFormation.size(), 1u);
    EXPECT_EQ(ai.mLastCopInFormation, VoiceOf(b));
}

// ---- shuffling and the leader ----

TEST_F(ActorsTest, ShuffleRemovesDuplicateIdsKeepingTheNearestVoice)
{
    WorldCar &mid = Cop(-30.0f);
    WorldCar &nearest = Cop(-10.0f);
    WorldCar &farthest = Cop(-50.0f);
    WorldCar &other = Cop(-40.0f);
    ai.SyncCarsToActors();
    for (WorldCar *car : {&mid, &nearest, &farthest, &other})
        ASSERT_NE(VoiceOf(*car), nullptr);
    ai.SyncCarsToActors();
    const int shared = VoiceOf(nearest)->GetSpeakerID();
    VoiceOf(mid)->SetSpeakerID(shared);
    VoiceOf(farthest)->SetSpeakerID(shared);
    const int otherID = VoiceOf(other)->GetSpeakerID();
    // An inactive voice with the same id as the other car's. GetCop looks up by id, so the check
    // below would be ambiguous if the duplicate stayed.
    LooseVoice(otherID, false);
    // Taken after the ids were changed and the loose voice was added, so the comparison at the end
    // measures only what ShuffleActors does.
    const unsigned freeBefore = ai.mUsage.voices.size();

    ai.ShuffleActors();
    EXPECT_EQ(VoiceOf(mid), nullptr);
    EXPECT_EQ(VoiceOf(farthest), nullptr);
    ASSERT_NE(VoiceOf(nearest), nullptr);
    EXPECT_NE(VoiceOf(other), nullptr);
    EXPECT_EQ(ai.GetCop(otherID), VoiceOf(other)) << "the inactive duplicate is gone";
    EXPECT_EQ(ai.mActors.size(), 2u);
    // The ids of the removed duplicates are still spoken: none is free again.
    EXPECT_EQ(ai.mUsage.voices.size(), freeBefore);
    EXPECT_FALSE(ai.mUsage.voices.Contains(shared));
}

TEST_F(ActorsTest, ShuffleOnATieRemovesTheEarlierVoice)
{
    WorldCar &first = Cop(-30.0f);
    // 30 to the side is as far from the player as 30 behind, so distance cannot decide between the
    // two.
    WorldCar &second = world.AddCop({30.0f, 0.0f, 0.0f}, "copsport");
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    // Earlier means the lower handle, the order in which the voices are gone through. The check
    // makes sure that the cars were created in that order, on which the result depends.
    ASSERT_LT(reinterpret_cast<uintptr_t>(first.GetInstanceHandle()),
              reinterpret_cast<uintptr_t>(second.GetInstanceHandle()));
    VoiceOf(first)->SetSpeakerID(VoiceOf(second)->GetSpeakerID());
    ai.ShuffleActors();
    EXPECT_EQ(VoiceOf(first), nullptr);
    EXPECT_NE(VoiceOf(second), nullptr);
}

TEST_F(ActorsTest, ShuffleMakesTheFirstSeeingPrimaryVoiceTheLeader)
{
    ai.mFocus = SoundAI::kStrategyFlow;
    // Voice 3 is primary but does not see the player, and 6 sees him but is not primary. Both come
    // before 4, so the choice must skip them for different reasons.
    LooseVoice(3, true, false);
    LooseVoice(6);
    JVXCop *primary = LooseVoice(4);
    world.log.Clear();
    ai.ShuffleActors();
    EXPECT_EQ(ai.mLeader, primary);
    ASSERT_EQ(world.log.Count("Setup_PrimaryEngage"), 1);
    EXPECT_EQ(world.log.Find("Setup_PrimaryEngage")->speaker, 4);

    ai.ShuffleActors(); // an active leader stays, silently
    EXPECT_EQ(ai.mLeader, primary);
    EXPECT_EQ(world.log.Count("Setup_PrimaryEngage"), 1);
}

TEST_F(ActorsTest, AHundredMakeLeaderCallsLeaveTheFreeVoicesUnchanged)
{
    for (int i = 0; i < 100; ++i)
    {
        SCOPED_TRACE(i);
        // Drawn by class, so the id is one of 6 to 8 and the voice has to change its id in order
        // to lead. GetVoice has already taken it off the free list.
        const int id = ai.GetVoice(2); // a road-block voice: not primary
        ASSERT_GE(id, Secondary1);
        JVXCop *cop = LooseVoice(id);
        ASSERT_TRUE(ai.MakeLeader(cop));
        EXPECT_EQ(ai.mLeader, cop);
        EXPECT_TRUE(cop->IsPrimary());
        // Becoming leader trades a secondary id for a primary one. The old id must go back and the
        // new one come off the list, or a small loss in each round would run the list dry.
        ExpectVoicesConserved();
        // Gives the primary id back so that each round starts with all seven free.
        ai.RemoveCop(cop->GetHandle());
    }
    EXPECT_EQ(Sorted(ai.mUsage.voices), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(ActorsTest, MakeLeaderSwapsIdsWithAPrimaryVoiceAndKeepsAnInactiveOnesIdFree)
{
    JVXCop *secondary = LooseVoice(7);
    JVXCop *primary = LooseVoice(4, false);
    // Voice 4 is held by another voice, though an inactive one, so the two exchange ids and the
    // free list is left as it was.
    ASSERT_TRUE(ai.MakeLeader(secondary));
    EXPECT_EQ(secondary->GetSpeakerID(), 4);
    EXPECT_EQ(primary->GetSpeakerID(), 7);
    EXPECT_EQ(ai.mLeader, secondary);
    EXPECT_TRUE(ai.MakeLeader(secondary)); // already leads
    ExpectVoicesConserved();

    // An inactive primary alone draws an id of 3..5, maybe its own again: either way no id ends
    // up both spoken and free.
    ai.ForceGlobalVoiceChange();
    bool kept = false;
    bool changed = false;
    // The id is drawn at random, so the loop goes on until both outcomes have been seen, the same
    // id again and a different one, with 60 rounds as the limit.
    for (int i = 0; i < 60 && !(kept && changed); ++i)
    {
        SCOPED_TRACE(i);
        JVXCop *asleep = LooseVoice(3, false);
        ASSERT_TRUE(ai.MakeLeader(asleep));
        (asleep->GetSpeakerID() == 3 ? kept : changed) = true;
        ExpectVoicesConserved();
        ai.RemoveCop(asleep->GetHandle());
    }
    EXPECT_TRUE(kept && changed);

    // This voice is not in mActors. It is refused although its id is primary, so being registered
    // is checked besides the id.
    JVXCop stranger(3, nullptr, Type_speaker_battalion_City, Type_speaker_call_sign_id_CallSign01);
    EXPECT_FALSE(ai.MakeLeader(&stranger)) << "not one of the sound AI's voices";
}

TEST_F(ActorsTest, RemovingEveryVoiceClearsTheirRolesAndFreesTheirIds)
{
    WorldCar &heli = world.AddHeli({0.0f, 50.0f, 10.0f});
    WorldCar &cop = Cop(10.0f);
    cop.pursuitAI->inFormation = true;
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    ai.SyncFormations();
    // Set by hand so that the one voice holds all the roles at once: leader, latest cop and last
    // in formation. Removing it has to clear each pointer, because the object is gone afterwards.
    ai.mLeader = VoiceOf(cop);
    ASSERT_NE(ai.mHeli, nullptr);
    ASSERT_EQ(ai.mLastCopInFormation, VoiceOf(cop));
    ASSERT_EQ(ai.mLatestCop, VoiceOf(cop));
    (void)heli;

    ai.ForceGlobalVoiceChange();
    EXPECT_TRUE(ai.mActors.empty());
    EXPECT_TRUE(ai.mCopsInFormation.empty());
    EXPECT_EQ(ai.mLeader, nullptr);
    EXPECT_EQ(ai.mHeli, nullptr);
    EXPECT_EQ(ai.mLatestCop, nullptr);
    EXPECT_EQ(ai.mLastCopInFormation, nullptr);
    EXPECT_EQ(Sorted(ai.mUsage.voices), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}))
        << "the helicopter's 2 is no car voice";

    ai.RemoveCop(cop.GetInstanceHandle()); // nothing left to remove
    EXPECT_EQ(ai.mUsage.voices.size(), 7u);
}

// ---- look-ups ----

TEST_F(ActorsTest, RandomCopByModeAmongTheCandidates)
{
    struct Row
    {
        std::vector<int> active; // speaker ids of active, seeing voices
        // Mode 1 takes primary voices, with 9 counted among them, mode 2 the others and mode 0
        // any. Mode 4 finds nobody here, even with 3 and 6 both present.
        int mode;
        std::set<int> possible; // empty: null
    };
    const Row rows[] = {
        {{6}, 1, {}},    {{6}, 2, {6}},    {{6}, 0, {6}},          {{3}, 1, {3}},       {{3}, 2, {}},
        {{3}, 4, {}},    {{3, 6}, 1, {3}}, {{3, 6}, 2, {6}},       {{3, 6}, 0, {3, 6}}, {{3, 6}, 4, {}},
        {{6, 7}, 1, {}}, {{}, 0, {}},      {{4, 9, 7}, 1, {4, 9}},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(::testing::PrintToString(row.active) + " mode " + std::to_string(row.mode));
        ai.ForceGlobalVoiceChange();
        for (int id : row.active)
            LooseVoice(id);
        // The pick is random, so several draws are made; each must fall inside the possible set,
        // but not every member has to turn up.
        for (int draw = 0; draw < 8; ++draw)
        {
            JVXCop *cop = ai.GetRandomActiveCop(row.mode, false);
            if (row.possible.empty())
                EXPECT_EQ(cop, nullptr);
            else
            {
                ASSERT_NE(cop, nullptr);
                EXPECT_EQ(row.possible.count(cop->GetSpeakerID()), 1u) << cop->GetSpeakerID();
            }
            // All loose voices of a row are active and seeing, so the look-up without those
            // filters must agree on whether there is a candidate at all.
            EXPECT_EQ(ai.GetRandomCop(row.mode) == nullptr, row.possible.empty());
        }
    }

    // Sight and activity filter the active look-up; the other looks at every voice.
    ai.ForceGlobalVoiceChange();
    // Each voice differs in one respect: 3 is active but does not see, 6 is active and sees, and 4
    // sees but is inactive. Asking for sight removes 3, and asking for activity removes 4.
    LooseVoice(3, true, false);
    LooseVoice(6, true, true);
    LooseVoice(4, false, true);
    EXPECT_EQ(ai.GetRandomActiveCop(1, true), nullptr); // only 6 is left: not primary
    EXPECT_EQ(ai.GetRandomActiveCop(0, true)->GetSpeakerID(), 6);
    EXPECT_EQ(ai.GetRandomActiveCop(1, false)->GetSpeakerID(), 3);
    // This look-up ignores sight and activity, so it may pick 3 or 4, but not 6, which is not
    // primary.
    for (int draw = 0; draw < 8; ++draw)
        EXPECT_NE(ai.GetRandomCop(1)->GetSpeakerID(), 6);
}

TEST_F(ActorsTest, ClosestFurthestAndRoadBlockLookUps)
{
    // With no voices at all, each look-up returns null, so callers have to check for it.
    EXPECT_EQ(ai.FindClosestCop(false, true), nullptr);
    EXPECT_EQ(ai.FindFurthestCop(true), nullptr);
    EXPECT_EQ(ai.GetCop(3), nullptr);
    EXPECT_EQ(ai.GetCopInRB(), nullptr);

    WorldCar &heli = world.AddHeli({0.0f, 0.0f, 5.0f});
    WorldCar &blind = Cop(10.0f, "copsport", false);
    WorldCar &seeing = Cop(20.0f);
    WorldCar &far = Cop(-90.0f);
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    ASSERT_NE(ai.mHeli, nullptr);
    // The first argument asks for sight and the second lets the helicopter count. It wins at 5;
    // without it the seeing car at 20 is chosen, and without the need for sight the blind one at
    // 10.
    EXPECT_EQ(ai.FindClosestCop(true, true), ai.mHeli);
    EXPECT_EQ(ai.FindClosestCop(true, false), VoiceOf(seeing));
    EXPECT_EQ(ai.FindClosestCop(false, false), VoiceOf(blind));
    EXPECT_EQ(ai.FindFurthestCop(false), VoiceOf(far));
    // Now the farthest of all, so the flag alone decides whether the helicopter or the car at 90
    // is returned.
    heli.Place({0.0f, 0.0f, 500.0f});
    ai.SyncCarsToActors();
    EXPECT_EQ(ai.FindFurthestCop(true), ai.mHeli);
    EXPECT_EQ(ai.FindFurthestCop(false), VoiceOf(far));
    EXPECT_EQ(ai.GetCop(VoiceOf(seeing)->GetSpeakerID()), VoiceOf(seeing));

    // The road block's first active non-primary voice.
    RoadBlockOf({&blind, &seeing});
    // The blind car comes first in the road block but is primary with id 3, so the search passes
    // on to the second, which has 7. Once that one gets 5, no voice is left that qualifies.
    VoiceOf(blind)->SetSpeakerID(3);
    VoiceOf(seeing)->SetSpeakerID(7);
    EXPECT_EQ(ai.GetCopInRB(), VoiceOf(seeing));
    VoiceOf(seeing)->SetSpeakerID(5);
    EXPECT_EQ(ai.GetCopInRB(), nullptr);
}

TEST_F(ActorsTest, OtherPrimaryUnitsDenyAFormationCopsBailout)
{
    WorldCar &leaving = Cop(10.0f);
    leaving.pursuitAI->inFormation = true;
    ai.SyncCarsToActors();
    ai.SyncCarsToActors();
    JVXCop *cop = VoiceOf(leaving);
    ASSERT_TRUE(cop->GetInFormation());
    // The leaving cop is given a primary id itself and still must not answer its own bailout.
    cop->SetSpeakerID(3);
    LooseVoice(4);
    // 6 is not primary and stays silent, while 9, the Cross unit, counts as primary and denies.
    LooseVoice(6);
    LooseVoice(9);

    const auto denials = [&]
    {
        world.log.Clear();
        ai.RandomBailoutDeny(cop);
        // A multiset would show a voice that speaks twice, so the expected {4, 9} also means one
        // line from each.
        std::multiset<int> speakers;
        for (const auto &e : world.log.Entries())
            if (e.interface == "AnytimeEvents_BailoutDeny")
                speakers.insert(e.speaker);
        return speakers;
    };
    ai.mPursuitState = SoundAI::kActive;
    EXPECT_EQ(denials(), (std::multiset<int>{4, 9}));
    ai.mPursuitState = SoundAI::kInactive;
    EXPECT_TRUE(denials().empty());
    ai.mPursuitState = SoundAI::kSearching;
    leaving.pursuitAI->inFormation = false;
    // The sync copies the flag to the voice and also drops one loose voice, whose handle no car
    // has. Another primary is still left, so the silence is not for want of a speaker.
    ai.SyncCarsToActors();
    EXPECT_TRUE(denials().empty()) << "not in formation";
}
} // namespace
