/*
 * Checks the query hooks against live gameplay objects: racer and player numbers, speed, distance,
 * random numbers, game modes, triggers and speed traps. The fixture writes a small attribute pack,
 * starts gameplay on it and makes a GRaceStatus; its helpers then add cars, racers and players,
 * which it owns in vectors. Racers, vehicles and players refer to those cars, so they are taken
 * down before them. A derived fixture also starts the Lua runtime and runs a compiled chunk, so
 * that some hooks are called through their script bindings too.
 */
#include "gameplay/lua_hooks.h"

#include "base/bmath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_attrib.h"
#include "gameplay/lua_bindery.h"
#include "gameplay/lua_bindery_thunks.h"
#include "gameplay/lua_runtime.h"
#include "hud/photo_finish_screen.h"
#include "profile/fe_database_entry.h"
#include "sim/sim_fakes.h"
#include "sim/sim_system.h"
#include "support/ai_fixture.h"
#include "support/lua_chunks.h"
#include "support/pursuit_fake.h"
#include "world/road_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace
{
using testsupport::GameplayPackWriter;

UMath::Vector3 V(float x, float y, float z)
{
    return {x, y, z};
}

// Differs from its base only in reporting a human driver; Car(true) picks it. It is built on a car
// and is destroyed before that car.
class HumanVehicle : public aitest::TestVehicle
{
  public:
    explicit HumanVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    DriverClass GetDriverClass() const override { return DRIVER_HUMAN; }
};

// Joins the PLAYER_LOCAL list as it is constructed, so making one is enough for the hooks to see
// it, and the order of creation decides who is first and last. It does not own its simable.
class LocalPlayer : public UTL::COM::Object, public simtest::FakeIPlayer
{
  public:
    explicit LocalPlayer(ISimable *simable) : UTL::COM::Object(1), simtest::FakeIPlayer(this), mSimable(simable)
    {
        AddToList(PLAYER_LOCAL);
    }
    ISimable *GetSimable() const override { return mSimable; }

  private:
    ISimable *mSimable;
};

class Pursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    Pursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
};

// The AI of a car, in a pursuit or not.
class ChasedAI : public roadtest::TestVehicleAI
{
  public:
    ChasedAI(aitest::TestCar &car, IVehicle *vehicle) : roadtest::TestVehicleAI(car, vehicle) {}
    IPursuit *GetPursuit() override { return pursuit; }
    // Not owned, and null means not chased. A test that points it at a local Pursuit must clear it
    // before that object goes out of scope.
    IPursuit *pursuit = nullptr;
};

// A gameplay pack with a marker (at (-2, 3, 1) facing -x in simulation axes) and triggers, a race
// status over no race (roaming), and the racers and players a test adds.
class HookQueriesTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // Time and random seed are globals that tests overwrite, so both are kept here and put
        // back in TearDown.
        mSavedTime = Sim::Internal::mTime;
        mSavedSeed = bDefaultSeed;
        GameplayPackWriter pack;
        pack.Schema().Type("UMath::Vector3", 12);
        pack.Schema()
            .Class("gameplay")
            .Field("Position", "UMath::Vector3")
            .Field("Rotation", "float")
            .Field("BinIndex", "int")
            .Field("ThreshholdSpeed", "float")
            .Field("CameraModelMarker", "GCollectionKey")
            .Field("Bounty", "int");
        // Pack axes differ from simulation axes: a position (x, y, z) is read as (-y, z, x), so
        // (1, 2, 3) becomes (-2, 3, 1). The rotation of 90 gives the direction (-1, 0, 0).
        pack.Collection("gpcore", "mark", "marker")
            .Set("Position", testsupport::AttribValue::Of(UMath::Vector3{1, 2, 3}))
            .Set("Rotation", 90.0f);
        pack.Collection("gpcore", "gate", "trigger");
        pack.Collection("gpcore", "char_a", "character");
        pack.Collection("gpcore", "char_b", "character");
        // Speed traps of bins 3 and 4; a trigger under the root that is no speed trap.
        pack.Template("speedtrap", "trigger");
        pack.Collection("gpcore", "trap_a", "speedtrap")
            .Set("BinIndex", 3)
            .Set("ThreshholdSpeed", 100.0f)
            .Set("CameraModelMarker", testsupport::CollectionKey("mark"));
        pack.Collection("gpcore", "trap_b", "speedtrap").Set("BinIndex", 4).Set("Bounty", 2500);
        // The order of the children is the order in which speed traps are walked. The plain
        // trigger sits between the two traps to show that it is skipped without ending the walk.
        pack.Collection("gpcore", "speedtraps")
            .SetArray("Children", std::vector<testsupport::AttribValue>{testsupport::CollectionKey("trap_a"),
                                                                        testsupport::CollectionKey("gate"),
                                                                        testsupport::CollectionKey("trap_b")});
        // The pack is in place before StartUp and BeginGameplay, so that the instances Find looks
        // up come from it.
        PutPack(pack);
        StartUp();
        GManager::Get()->BeginGameplay();
        mStatus = std::make_unique<GRaceStatus>(nullptr);
    }
    void TearDown() override
    {
        // The order matters: racer records and players point at cars, and an AI is built on a car
        // and its vehicle. Users go first and the cars last.
        mStatus.reset();
        mPlayers.clear();
        mAIs.clear();
        mVehicles.clear();
        mCars.clear();
        if (GManager::Get()->GetInGameplay())
            GManager::Get()->EndGameplay();
        Sim::Internal::mTime = mSavedTime;
        bDefaultSeed = mSavedSeed;
        GameplayTest::TearDown();
    }

    template <typename T>
    T *Find(const char *name)
    {
        // The lookup is by key alone and may return an instance of another type, so the type is
        // compared before the cast. Find<GMarker>("gate"), for instance, gives null because gate
        // is a trigger.
        GRuntimeInstance *i = GManager::Get()->FindInstance(Attrib::StringToKey(name));
        return i != nullptr && i->GetType() == T::kType ? static_cast<T *>(i) : nullptr;
    }
    // Adds one car and one vehicle, so both vectors stay in step and share an index, which Destroy
    // relies on. The returned reference survives later calls, because growing the vector moves
    // only the pointers.
    aitest::TestCar &Car(bool human = false)
    {
        mCars.push_back(std::make_unique<aitest::TestCar>());
        aitest::TestCar &car = *mCars.back();
        if (human)
            mVehicles.push_back(std::make_unique<HumanVehicle>(car));
        else
            mVehicles.push_back(std::make_unique<aitest::TestVehicle>(car));
        return car;
    }
    // Racers are numbered in the order in which Human and AI are called.
    void Human(aitest::TestCar &car) { mStatus->AddSimablePlayer(&car); }
    void AI(aitest::TestCar &car, const char *character)
    {
        mStatus->AddRacer(Find<GCharacter>(character))->SetSimable(&car);
    }
    LocalPlayer &Player(ISimable *simable)
    {
        mPlayers.push_back(std::make_unique<LocalPlayer>(simable));
        return *mPlayers.back();
    }
    // Destroys a car, leaving its racer record behind.
    void Destroy(aitest::TestCar &car)
    {
        for (size_t i = 0; i < mCars.size(); ++i)
        {
            if (mCars[i].get() == &car)
            {
                // mAIs does not share the index of the cars, so all of them are dropped rather
                // than searching for the one that uses this car.
                mAIs.clear();
                // The vehicle was built on the car, so it must be erased first.
                mVehicles.erase(mVehicles.begin() + static_cast<long>(i));
                mCars.erase(mCars.begin() + static_cast<long>(i));
                return;
            }
        }
    }

    std::unique_ptr<GRaceStatus> mStatus;
    std::vector<std::unique_ptr<aitest::TestCar>> mCars;
    std::vector<std::unique_ptr<aitest::TestVehicle>> mVehicles;
    std::vector<std::unique_ptr<ChasedAI>> mAIs;
    std::vector<std::unique_ptr<LocalPlayer>> mPlayers;
    float mSavedTime = 0.0f;
    unsigned int mSavedSeed = 0;
};

TEST_F(HookQueriesTest, RacersAreNumberedFromOneAndOtherNumbersFindNothing)
{
    aitest::TestCar &human = Car(true);
    aitest::TestCar &ai = Car();
    aitest::TestCar &gone = Car();
    aitest::TestCar &stranger = Car();
    Human(human);
    AI(ai, "char_a");
    AI(gone, "char_b");
    // The reference is dead after this call. Racer 3 keeps its record, which is why the count
    // below is still three.
    Destroy(gone);

    EXPECT_EQ(Game_GetNumRacers(), 3);
    EXPECT_EQ(Game_GetRacerIndex(&human), 1);
    EXPECT_EQ(Game_GetRacerIndex(&ai), 2);
    EXPECT_EQ(Game_GetRacerIndex(&stranger), -1) << "not in the race";
    EXPECT_EQ(Game_GetRacerIndex(nullptr), -1) << "nil matches no racer, not the one whose car is gone";

    EXPECT_EQ(Game_GetRacerElement(1), &human);
    EXPECT_EQ(Game_GetRacerElement(2), &ai);
    EXPECT_EQ(Game_GetRacerCharacter(2), Find<GCharacter>("char_a"));
    EXPECT_EQ(Game_GetRacerCharacter(1), nullptr) << "a human racer has no character";
    EXPECT_EQ(Game_GetRacerElement(3), nullptr) << "its car was destroyed";
    EXPECT_EQ(Game_GetRacerCharacter(3), Find<GCharacter>("char_b")) << "the record outlives its car";
    EXPECT_TRUE(Game_RacerIsHuman(1));
    EXPECT_FALSE(Game_RacerIsHuman(2));
    EXPECT_FALSE(Game_RacerIsHuman(3)) << "no live object";
    // 0 and 4 lie just outside the valid numbers 1 to 3. INT_MIN would overflow if one were
    // subtracted to get a zero-based index before the range was checked.
    for (int outside : {0, -1, 4, 17, INT_MIN, INT_MAX})
    {
        EXPECT_EQ(Game_GetRacerElement(outside), nullptr) << outside;
        EXPECT_EQ(Game_GetRacerCharacter(outside), nullptr) << outside;
        EXPECT_FALSE(Game_RacerIsHuman(outside)) << outside;
    }

    mStatus.reset();
    EXPECT_EQ(Game_GetNumRacers(), 0) << "without a race status";
    EXPECT_EQ(Game_GetRacerIndex(&human), -1);
    EXPECT_EQ(Game_GetRacerElement(1), nullptr);
}

TEST_F(HookQueriesTest, PlayerZeroIsTheFirstLocalPlayerAndAnyOtherNumberTheLast)
{
    aitest::TestCar &first = Car(true);
    aitest::TestCar &second = Car(true);
    aitest::TestCar &other = Car();
    EXPECT_EQ(Game_GetPlayerElement(0), nullptr) << "no local player";
    Player(&first);
    // With a single player, the first and the last are the same one.
    EXPECT_EQ(Game_GetPlayerElement(5), Game_GetPlayerElement(0)) << "one player answers every number";
    EXPECT_EQ(Game_GetPlayerElement(0), &first);
    Player(&second);
    EXPECT_EQ(Game_GetPlayerElement(0), &first);
    // These numbers are not checked against the number of players: even 5 and -1 give the last
    // one.
    for (int index : {1, 5, -1})
        EXPECT_EQ(Game_GetPlayerElement(index), &second) << index;
    EXPECT_TRUE(Game_PlayerIsLocal(&first));
    EXPECT_TRUE(Game_PlayerIsLocal(&second));
    EXPECT_FALSE(Game_PlayerIsLocal(&other));
    EXPECT_FALSE(Game_PlayerIsLocal(nullptr));
}

TEST_F(HookQueriesTest, SpeedIsTheBodysInKilometresPerHour)
{
    aitest::TestCar &car = Car();
    car.velocity = V(3, 0, 4);
    // The length of (3, 0, 4) is 5 m/s, and 5 * 3.6 = 18 km/h.
    EXPECT_FLOAT_EQ(Game_GetSimableSpeedKmh(&car), 18.0f);
    car.hasBody = false;
    EXPECT_EQ(Game_GetSimableSpeedKmh(&car), 0.0f);
    EXPECT_EQ(Game_GetSimableSpeedKmh(nullptr), 0.0f);
}

TEST_F(HookQueriesTest, DistanceAndAngleToAMarker)
{
    GMarker *marker = Find<GMarker>("mark");
    ASSERT_NE(marker, nullptr);
    aitest::TestCar &car = Car();
    // The marker is at (-2, 3, 1), so the two points differ only in z, by 5 - 1 = 4.
    car.position = V(-2, 3, 5);
    EXPECT_FLOAT_EQ(Game_SimableDistance(&car, marker), 4.0f);

    struct Row
    {
        UMath::Vector3 forward;
        float angle;
    };
    // A dot product with the marker's direction (-1, 0, 0), not an angle.
    for (const Row &row : {Row{V(-1, 0, 0), 1.0f}, Row{V(1, 0, 0), -1.0f}, Row{V(0, 0, 1), 0.0f},
                           Row{V(-0.6f, 0, 0.8f), 0.6f}})
    {
        // Only the heading changes and the car stays where it is. The last row gives (-0.6)(-1) +
        // 0 + (0.8)(0) = 0.6.
        car.forward = row.forward;
        EXPECT_NEAR(Game_SimableAngle(&car, marker), row.angle, 1e-6f) << row.forward.x << " " << row.forward.z;
    }

    GActivity nowhere(0x77);
    EXPECT_EQ(Game_SimableDistance(&car, &nowhere), 0.0f) << "an activity has no position";
    EXPECT_EQ(Game_SimableAngle(&car, &nowhere), 0.0f);
    EXPECT_EQ(Game_SimableDistance(nullptr, marker), 0.0f);
    EXPECT_EQ(Game_SimableDistance(&car, nullptr), 0.0f);
    EXPECT_EQ(Game_SimableAngle(nullptr, marker), 0.0f);
    EXPECT_EQ(Game_SimableAngle(&car, nullptr), 0.0f);
    car.hasBody = false;
    EXPECT_EQ(Game_SimableAngle(&car, marker), 0.0f) << "no rigid body";
}

TEST_F(HookQueriesTest, RandomIntRunsFromOneToTheRange)
{
    // A fixed seed makes the draws repeatable, so expecting all six values within 200 draws does
    // not depend on luck.
    bDefaultSeed = 0x13579BDFu;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
    {
        const int value = Math_RandomInt(6);
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 6);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 6u);
    // A range of 1 leaves only one possible value, and ranges below 1 give 1 as well. For those
    // the seed must also stay as it was, so that such a call does not shift later random numbers.
    for (int range : {1, 0, -3})
    {
        const unsigned int seed = bDefaultSeed;
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(Math_RandomInt(range), 1) << range;
        if (range < 1)
        {
            EXPECT_EQ(bDefaultSeed, seed) << "nothing is drawn for " << range;
        }
    }
    EXPECT_FALSE(Platform_IsNextGen());
}

TEST_F(HookQueriesTest, GameModesAndTime)
{
    EXPECT_FALSE(Game_IsOnlineGame()) << "no front-end database";
    cFrontendDatabase database;
    // FEDatabase points at this local, so it has to be set back to null before the test ends.
    FEDatabase = &database;
    // Two mode bits are set at once, so the hook must test the online bit and not compare the
    // whole value.
    database.FEGameMode = eFE_GAME_MODE_ONLINE | eFE_GAME_MODE_QUICK_RACE;
    EXPECT_TRUE(Game_IsOnlineGame());
    EXPECT_FALSE(Game_IsLANGame());
    database.FEGameMode = eFE_GAME_MODE_LAN;
    EXPECT_FALSE(Game_IsOnlineGame());
    EXPECT_TRUE(Game_IsLANGame());
    // From here on there is no database, so the career answer can only come from the race status.
    FEDatabase = nullptr;

    EXPECT_FALSE(Game_IsCareerMode()) << "the race status runs a quick race";
    mStatus->SetRaceContext(GRace::kRaceContext_Career);
    EXPECT_TRUE(Game_IsCareerMode());
    Sim::Internal::mTime = 42.5f;
    EXPECT_EQ(Game_GetSimTime(), 42.5f);
    // The fixture does not save the user mode, so this test keeps it and puts it back itself.
    const Sim::eUserMode savedMode = Sim::Internal::mUserMode;
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    EXPECT_TRUE(Game_IsSplitScreen());
    Sim::Internal::mUserMode = Sim::USER_ONLINE;
    EXPECT_FALSE(Game_IsSplitScreen());
    Sim::Internal::mUserMode = savedMode;
    EXPECT_FALSE(Game_AllowEngageEvents()) << "engage rules start closed";
    EXPECT_FALSE(Game_AllowMenuGates());
    EXPECT_FALSE(Game_AllowEngageSafehouse());
}

TEST_F(HookQueriesTest, AMenuGateIsActiveOnlyWithAVisibleIcon)
{
    GTrigger *gate = Find<GTrigger>("gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(Game_IsActiveMenuGate(gate)) << "a trigger that is no menu gate";
    // The hook also accepts instances that are not triggers, and answers false for them.
    EXPECT_FALSE(Game_IsActiveMenuGate(Find<GMarker>("mark")));
    EXPECT_FALSE(Game_IsActiveMenuGate(nullptr));
}

TEST_F(HookQueriesTest, SpeedTrapRecordsComeFromTheVaultInOrder)
{
    GManager &manager = *GManager::Get();
    // This stops the test if the count is wrong, since the steps below walk exactly two records.
    ASSERT_EQ(manager.GetNumSpeedTraps(), 2u) << "the trigger that is no speed trap is left out";
    GSpeedTrap *a = manager.GetFirstSpeedTrap(false, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetSpeedTrapKey(), Find<GTrigger>("trap_a")->GetCollection());
    EXPECT_EQ(a->GetBinNumber(), 3u);
    // The pack holds km/h and the record metres per second: 100 / 3.6 = 27.778.
    EXPECT_NEAR(a->GetTriggerSpeed(), 27.778f, 1e-3f) << "100 km/h";
    EXPECT_EQ(a->GetCameraMarkerKey(), Find<GMarker>("mark")->GetCollection());
    EXPECT_TRUE(a->GetIsLocked());
    // The search goes on after the record passed in. With false, traps that are not active count
    // too, and bin 0 matches every bin, since it finds both bin 3 and bin 4.
    GSpeedTrap *b = manager.GetNextSpeedTrap(a, false, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBinNumber(), 4u);
    EXPECT_EQ(manager.GetNextSpeedTrap(b, false, 0), nullptr);
    EXPECT_EQ(manager.GetFirstSpeedTrap(false, 4), b);
    EXPECT_EQ(manager.GetFirstSpeedTrap(true, 0), nullptr) << "none active yet";
    // Only bin 4 is enabled, so trap_b becomes the first active trap, although trap_a comes before
    // it in the list.
    manager.EnableBinSpeedTraps(4);
    EXPECT_EQ(manager.GetFirstSpeedTrap(true, 0), b);
    EXPECT_TRUE(b->GetIsUnlocked());
    EXPECT_EQ(manager.GetNextSpeedTrap(b, true, 0), nullptr);
}

// A speed trap passed while roaming shows the pass screen with the bounty of the trap passed.
TEST_F(HookQueriesTest, ASpeedTrapPassedWhileRoamingShowsItsBounty)
{
    GManager::Get()->EnableBinSpeedTraps(4);
    aitest::TestCar &car = Car(true);
    Human(car);
    mStatus->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    Game_NotifySpeedTrapTriggered(nullptr, Find<GTrigger>("trap_b"), &car, 150.0f);
    EXPECT_EQ(PhotoFinishScreen::mSpeedtrapBounty, 2500);
    // This fixture does not reset the screen's statics, so the test clears the flag and the bounty
    // itself.
    PhotoFinishScreen::SetActive(0);
    PhotoFinishScreen::SetTrapBounty(0);
}

TEST_F(HookQueriesTest, ASpeedTrapIsActiveOnlyWhileRoamingAndNotChased)
{
    GTrigger *trap = Find<GTrigger>("trap_a");
    ASSERT_NE(trap, nullptr);
    aitest::TestCar &car = Car(true);
    Player(&car);
    // The last vehicle belongs to this car only because no other call to Car has been made since.
    mAIs.push_back(std::make_unique<ChasedAI>(car, mVehicles.back().get()));
    // The trap needs an enabled bin, roaming mode and a player who is not chased. The steps change
    // one condition at a time, so each false answer has a single cause.
    EXPECT_FALSE(Game_IsActiveSpeedTrap(trap)) << "its bin is not enabled";
    GManager::Get()->EnableBinSpeedTraps(3);
    EXPECT_TRUE(Game_IsActiveSpeedTrap(trap)) << "roaming, not chased, active";
    EXPECT_FALSE(Game_IsActiveSpeedTrap(Find<GTrigger>("trap_b")));
    EXPECT_FALSE(Game_IsActiveSpeedTrap(nullptr));

    Pursuit pursuit;
    mAIs.back()->pursuit = &pursuit;
    EXPECT_FALSE(Game_IsActiveSpeedTrap(trap)) << "while chased";
    mAIs.back()->pursuit = nullptr;
    mStatus->mPlayMode = GRaceStatus::kPlayMode_Racing;
    EXPECT_FALSE(Game_IsActiveSpeedTrap(trap)) << "while racing";
    mStatus->mPlayMode = GRaceStatus::kPlayMode_Roaming;
    // Once the conditions hold again the trap is active again: neither the chase nor the race
    // leaves a lasting mark.
    EXPECT_TRUE(Game_IsActiveSpeedTrap(trap));
}

// Scripts compiled by luac, run on the bound queries.
class HookQueriesScriptTest : public HookQueriesTest
{
  protected:
    void SetUp() override
    {
        HookQueriesTest::SetUp();
        // The three services are created before anything is bound to the Lua state, and the chunk
        // runs last, so that the hooks are already bound when its code runs.
        LuaRuntime::Init();
        LuaBindery::Init();
        LuaAttributes::Init();
        L = LuaRuntime::Get()->GetState();
        LuaBindery::Get()->BindToGameCode(L);
        LuaAttributes::Get()->BindAccessors(L);
        std::vector<uint8_t> chunk = testsupport::LuaChunk("hooks_queries");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test calls
        // functions of a chunk that did not run.
        ASSERT_TRUE(LuaRuntime::Get()->RunChunk(chunk.data(), chunk.size(), "hooks_queries"));
    }
    void TearDown() override
    {
        // The services are shut down in the reverse order of their creation, before the base
        // fixture ends gameplay.
        LuaAttributes::Shutdown();
        LuaBindery::Shutdown();
        LuaRuntime::Shutdown();
        HookQueriesTest::TearDown();
    }
    void Call(const char *function, int nargs, int nresults)
    {
        lua_getglobal(L, function);
        // The caller has already pushed the arguments, but Lua wants the function below them. With
        // one argument the stack is [arg, function]; inserting at -2 turns it into [function,
        // arg].
        lua_insert(L, -1 - nargs);
        // A failure here returns from Call only; the test that called it goes on.
        ASSERT_TRUE(LuaRuntime::ProtectedCall(L, nargs, nresults, function)) << function;
    }

    lua_State *L = nullptr;
};

// Each lookup pushes a new userdata for the same character, and only the __eq metamethod makes
// them equal. Lua table keys are compared raw, so the two would be different keys.
TEST_F(HookQueriesScriptTest, TwoLookUpsOfACharacterAreTwoUserdataEqualUnderEq)
{
    aitest::TestCar &ai = Car();
    AI(ai, "char_a");
    lua_pushnumber(L, 1);
    Call("TwoCharacters", 1, 2);
    EXPECT_TRUE(lua_equal(L, -2, -1)) << "equal by __eq";
    EXPECT_FALSE(lua_rawequal(L, -2, -1)) << "yet two userdata";
    EXPECT_EQ(LuaAttributes::ToRuntimeInstance(L, -1), Find<GCharacter>("char_a"));
    lua_pop(L, 2);
}

TEST_F(HookQueriesScriptTest, PlayerAndRacerNumbersFromAScript)
{
    aitest::TestCar &human = Car(true);
    aitest::TestCar &ai = Car();
    Human(human);
    AI(ai, "char_a");
    Player(&human);
    Call("PlayerElements", 0, 3);
    // Results are on the stack in order, so with three of them the first is at -3 and the last at
    // -1.
    EXPECT_EQ(LuaBinding::ToSimable(L, -3), &human);
    EXPECT_EQ(LuaBinding::ToSimable(L, -2), &human) << "GetPlayerElement(5) is GetPlayerElement(0) with one player";
    EXPECT_EQ(lua_tonumber(L, -1), 1.0);
    lua_pop(L, 3);

    Call("RacerNumbers", 0, 4);
    // The fraction is cut off, not rounded: 2.9 gives 2, the AI car, which was added after the
    // human. Rounding would give 3, and there is no such racer.
    EXPECT_EQ(LuaBinding::ToSimable(L, -4), &ai) << "2.9 is racer 2";
    EXPECT_TRUE(lua_isnil(L, -3));
    EXPECT_TRUE(lua_isnil(L, -2));
    EXPECT_TRUE(lua_isnil(L, -1));
    // Popping as many values as Call was asked for leaves the stack balanced.
    lua_pop(L, 4);
}
} // namespace
