/*
 * Tests how racers and cops share a small number of engine sound banks. The fixture loads an
 * engineaudio database; TestCar makes a connection whose audio state names an engine;
 * ResolveCarBanks then picks the final engines and points cars that got no bank of their own at
 * one they borrow. The results sit in static tables of CSTATEMGR_CarState: FinalEngines,
 * FinalCopV8Engines, FinalMapping from own to played engine, and EngineToCarMapping from played
 * engine to car. Because these tables, the random seed and the front-end database are global, the
 * fixture resets or restores them around each test.
 */
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_conn.h"
#include "audio/sound_framework.h"
#include "audio/sound_switches.h"
#include "profile/fe_database_entry.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace car_banks_test
{
using Banks = CSTATEMGR_CarState;

// The engines of the fixture database: name, group, priority, may take the cops' V8.
struct EngineDesc
{
    const char *name;
    eENGINE_GROUP type;
    float priority;
    // Such a V6 may borrow the cops' V8 instead of pairing with another V6.
    bool maybeV8;
};
// The named engines have distinct priorities from 9 down to 3, so each choice by priority has one
// right answer. Only v6m may take a V8, which lets a row switch that path on by including it.
const EngineDesc kEngines[] = {
    {"v8", eENGINE_V8, 9.0f, false},
    {"v6a", eENGINE_V6, 8.0f, false},
    {"v4a", eENGINE_V4, 7.0f, false},
    {"v6m", eENGINE_V6, 6.0f, true},
    {"v6b", eENGINE_V6, 5.0f, false},
    {"v8b", eENGINE_V8, 4.0f, false},
    {"v4b", eENGINE_V4, 3.0f, false},
    // The first stock cop V8; the other three are not in the database.
    {"#F6A7F776", eENGINE_V8, 0.0f, false},
};
// Seed 0 draws the first of these and seed 1 the second. The second has no collection, which gives
// the case of a cop V8 that cannot be read.
constexpr const char *kDrawnCopV8 = "#F6A7F776";   // V8CopEngines[0]
constexpr const char *kMissingCopV8 = "#6F1563C2"; // V8CopEngines[1]

// A name of "#" and 8 hex digits is the key itself, as the vault writer takes it.
unsigned int Key(const char *name)
{
    // The digits are read as hexadecimal and not hashed, so "#F6A7F776" gives 0xF6A7F776. Text
    // after "#" that does not start with a hex number makes std::stoul throw.
    if (name[0] == '#')
        return static_cast<unsigned int>(std::stoul(name + 1, nullptr, 16));
    return Attrib::StringToKey(name);
}

// A car connection not yet committed, with its audio state and engine. The state is the
// connection's own when the connection makes one, otherwise the test's.
class TestCar
{
  public:
    TestCar(Sound::Context context, const char *engine) : mOpen(nullptr, 0, context, true, nullptr)
    {
        // The connection data points at mOpen, so the open packet is a member and lives as long as
        // the car, not just as long as this constructor.
        Sim::ConnectionData data{nullptr, &mOpen, UCrc32(SoundConn::kSoundServer)};
        mConn = static_cast<CarSoundConn *>(CarSoundConn::Construct(data));
        if (mConn->mState == nullptr)
        {
            mOwnState.reset(new ("test: car state") JVX_CarState(context));
            mConn->mState = mOwnState.get();
        }
        // Replaces whatever engine the state began with. ResolveCarBanks reads this as the car's
        // own engine and may later overwrite it with the one it borrows.
        mConn->mState->mEngineInfo =
            Attrib::Instance(Attrib::FindCollection(Attrib::Gen::engineaudio::ClassKey(), Key(engine)), 0, nullptr);
    }
    // The body runs before the members are destroyed, so a state held by mOwnState still exists
    // while the connection closes.
    ~TestCar() { mConn->Close(); }
    TestCar(const TestCar &) = delete;
    TestCar &operator=(const TestCar &) = delete;

    JVX_CarState *State() { return mConn->mState; }
    CarSoundConn *Conn() { return mConn; }
    // Before a commit this is the car's own engine, afterwards the one it was given: a v6b that
    // borrows from v6a reports v6a.
    unsigned int Plays() { return State()->mEngineInfo.GetCollection(); }

  private:
    SoundConn::Pkt_Car_Open mOpen;
    CarSoundConn *mConn;
    std::unique_ptr<JVX_CarState> mOwnState;
};

struct CarDesc
{
    Sound::Context context;
    const char *engine;
};

class CarBanksTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        schema.Type("eENGINE_GROUP", 4);
        schema.Class("engineaudio")
            .Field("EngType", "eENGINE_GROUP")
            .Field("Priority", "float")
            .Field("MaybeV8", "bool");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("engineaudio");
        // The parent of all engines below. It is also what a car ends up playing when its final
        // engine is not in the database.
        db.Collection("engineaudio", "default").Set("EngType", 0).Set("Priority", 0.0f).Set("MaybeV8", 0);
        for (const EngineDesc &e : kEngines)
            db.Collection("engineaudio", e.name, "default")
                .Set("EngType", static_cast<int>(e.type))
                .Set("Priority", e.priority)
                .Set("MaybeV8", e.maybeV8 ? 1 : 0);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);

        Banks::ResetCarBanks();
        // Reading this after the reset loses nothing, because ResetCarBanks leaves LastV8Used
        // alone. Starting from 0 makes the rotation of cop V8s begin at the same place in each
        // test.
        mSavedLastV8 = Banks::LastV8Used;
        Banks::LastV8Used = 0;
        mSavedCops = Banks::CopsCanBeInGame;
        Banks::CopsCanBeInGame = true;
        mSavedSeed = SoundRandomSeed;
        mSavedDatabase = FEDatabase;
        // The global now points into the fixture, so TearDown has to put the old pointer back
        // before mDatabase goes away.
        FEDatabase = &mDatabase;
        mDatabase.FEGameMode = eFE_GAME_MODE_CAREER;
    }
    void TearDown() override
    {
        // The cars go first, while the tables and the loaded vault still exist; the loader goes
        // last because the cars' engine infos refer to collections it loaded.
        mCars.clear();
        Banks::ResetCarBanks();
        Banks::LastV8Used = mSavedLastV8;
        Banks::CopsCanBeInGame = mSavedCops;
        // Switched off here and not in SetUp's saved values, so a test that sets it does not leave
        // later tests without gathered engines.
        Banks::DEBUG_CAR_BANK_TEST_CASE = -1;
        SoundRandomSeed = mSavedSeed;
        FEDatabase = mSavedDatabase;
        mLoader.reset();
    }

    // The returned reference stays valid when more cars are added, since the vector moves only the
    // unique_ptrs and not the cars. Clearing mCars ends it.
    TestCar &AddCar(Sound::Context context, const char *engine)
    {
        mCars.push_back(std::make_unique<TestCar>(context, engine));
        return *mCars.back();
    }
    // The cars join, their assets are committed.
    void Commit(const std::vector<CarDesc> &cars)
    {
        for (const CarDesc &car : cars)
            AddCar(car.context, car.engine);
        // The resolve takes up the cars whose connections are not yet marked. Marking them first
        // would hide the new cars, and not marking them at all would have them gathered again by
        // the next commit.
        Banks::ResolveCarBanks();
        for (CarSoundConn *conn : CarSoundConn::GetList())
            conn->mConnected = true;
    }
    static std::vector<unsigned int> Keys(const std::vector<const char *> &names)
    {
        std::vector<unsigned int> keys;
        for (const char *name : names)
            keys.push_back(Key(name));
        return keys;
    }
    template <typename Table>
    static std::vector<unsigned int> Entries(const Table &table)
    {
        return std::vector<unsigned int>(table.begin(), table.end());
    }
    // The pair is ordered: first the car's own engine, then the one played for it. An engine that
    // plays itself appears as the same key twice.
    static bool Mapped(const char *start, const char *finish)
    {
        return Banks::FinalMapping.Contains({Key(start), Key(finish)});
    }
    // Counts by state pointer, so it tells two cars apart that play the same engine.
    static int CarEntries(JVX_CarState *car)
    {
        int n = 0;
        for (const Banks::EngToCarStruct &entry : Banks::EngineToCarMapping)
            n += entry.pCar == car ? 1 : 0;
        return n;
    }

    cFrontendDatabase mDatabase;
    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::vector<std::unique_ptr<TestCar>> mCars;
    unsigned int mSavedLastV8 = 0;
    bool mSavedCops = false;
    unsigned int mSavedSeed = 0;
    cFrontendDatabase *mSavedDatabase = nullptr;
};

constexpr Sound::Context kAI = Sound::CONTEXT_AIRACER;
constexpr Sound::Context kCop = Sound::CONTEXT_COP;

// Each row commits its cars in turns, then reads the final engines, the cops' V8 and the engine
// each car plays (in the order the cars joined).
TEST_F(CarBanksTest, NewCarsAreGivenEngineBanks)
{
    // Example with the second row: v6b, v4a, v8 and v6a join in career mode. v8 becomes the cops'
    // engine and heads the finals; v6a, with priority 8 against 5, stays and v6b borrows it; v4a
    // stays. The finals are v8, v6a, v4a and the cars play v6a, v4a, v8, v6a. In the fourth row
    // the drawn V8 makes five engines for four places, so v4b borrows v4a.
    const struct
    {
        const char *what;
        bool quickRace;
        // Matters where something is drawn: the stock cop V8, or the engine lent to a car whose
        // group has no final engine.
        unsigned int seed;
        // Each inner list is one commit. Cars of a later commit find the final engines of the
        // earlier ones already fixed and must make do with them.
        std::vector<std::vector<CarDesc>> commits;
        // Compared in order as well as content; where a cop V8 is taken, it comes first.
        std::vector<const char *> finals;
        std::vector<const char *> copV8;
        // Holds one name per car over all commits. Player and traffic cars are listed too, and
        // show their own engine unchanged.
        std::vector<const char *> plays;
    } rows[] = {
        {"quick race, four engines: each loaded for itself, no cop V8",
         true,
         0,
         {{{kAI, "v6b"}, {kAI, "v8"}, {kAI, "v4a"}, {kAI, "v6a"}}},
         {"v6b", "v8", "v4a", "v6a"},
         {},
         {"v6b", "v8", "v4a", "v6a"}},
        {"career with a V8 racer: it becomes the cop V8, the lower V6 borrows the higher",
         false,
         0,
         {{{kAI, "v6b"}, {kAI, "v4a"}, {kAI, "v8"}, {kAI, "v6a"}}},
         {"v8", "v6a", "v4a"},
         {"v8"},
         {"v6a", "v4a", "v8", "v6a"}},
        {"career with two V8 racers: the higher one is the cop V8, the other borrows it",
         false,
         0,
         {{{kAI, "v8b"}, {kAI, "v4a"}, {kAI, "v8"}, {kAI, "v6a"}}},
         {"v8", "v6a", "v4a"},
         {"v8"},
         {"v8", "v4a", "v8", "v6a"}},
        {"career without a V8: a stock cop V8 is drawn",
         false,
         0,
         {{{kAI, "v6a"}, {kAI, "v4a"}, {kAI, "v6b"}, {kAI, "v4b"}}},
         {kDrawnCopV8, "v4a", "v6a", "v6b"},
         {kDrawnCopV8},
         {"v6a", "v4a", "v6b", "v4a"}},
        {"a V6 that may take a V8 borrows the cop V8 before pairing with a V6",
         false,
         0,
         {{{kAI, "v6m"}, {kAI, "v4a"}, {kAI, "v8"}, {kAI, "v6b"}}},
         {"v8", "v4a", "v6b"},
         {"v8"},
         {"v8", "v4a", "v8", "v6b"}},
        {"a drawn cop V8 missing from the database: its borrower plays the class default",
         false,
         1,
         {{{kAI, "v6m"}, {kAI, "v4a"}, {kAI, "v6a"}, {kAI, "v4b"}}},
         {kMissingCopV8, "v6a", "v4a", "v4b"},
         {kMissingCopV8},
         {"default", "v4a", "v6a", "v4b"}},
        {"career, few engines: all fit and no cop V8 is taken",
         false,
         0,
         {{{kAI, "v6a"}, {kCop, "v4a"}, {Sound::CONTEXT_PLAYER, "v6b"}, {Sound::CONTEXT_TRAFFIC, "v4b"}}},
         {"v6a", "v4a"},
         {},
         {"v6a", "v4a", "v6b", "v4b"}},
        {"a fifth engine of a group no final engine has borrows a random one",
         true,
         2,
         {{{kAI, "v6a"}, {kAI, "v6b"}, {kAI, "v4a"}, {kAI, "v4b"}}, {{kCop, "v8"}}},
         {"v6a", "v6b", "v4a", "v4b"},
         {},
         {"v6a", "v6b", "v4a", "v4b", "v4a"}},
        {"a fifth engine borrows the first final engine of its group",
         true,
         0,
         {{{kAI, "v8"}, {kAI, "v6b"}, {kAI, "v4a"}, {kAI, "v6a"}}, {{kAI, "v6m"}}},
         {"v8", "v6b", "v4a", "v6a"},
         {},
         {"v8", "v6b", "v4a", "v6a", "v6b"}},
        {"a second commit of final engines only adds no engine",
         false,
         0,
         {{{kAI, "v8"}, {kAI, "v6a"}}, {{kCop, "v8"}, {kAI, "v6a"}}},
         {"v8", "v6a"},
         {},
         {"v8", "v6a", "v8", "v6a"}},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        mCars.clear();
        Banks::ResetCarBanks();
        // ResetCarBanks keeps this value, so without clearing it a row with two V8 racers could
        // get the lower one as cop V8, depending on the rows before it.
        Banks::LastV8Used = 0;
        // Set anew for each row, so a draw in one row cannot change the outcome of the next.
        SoundRandomSeed = row.seed;
        mDatabase.FEGameMode = row.quickRace ? eFE_GAME_MODE_QUICK_RACE : eFE_GAME_MODE_CAREER;
        for (const std::vector<CarDesc> &commit : row.commits)
            Commit(commit);
        EXPECT_EQ(Entries(Banks::FinalEngines), Keys(row.finals));
        EXPECT_EQ(Entries(Banks::FinalCopV8Engines), Keys(row.copV8));
        std::vector<unsigned int> plays;
        for (const auto &car : mCars)
            plays.push_back(car->Plays());
        EXPECT_EQ(plays, Keys(row.plays));
        // Every final engine plays itself.
        for (unsigned int final : Banks::FinalEngines)
            EXPECT_TRUE(Banks::FinalMapping.Contains({final, final})) << std::hex << final;
    }
}

TEST_F(CarBanksTest, BanksAreRecordedOncePerCarAndOnlyForRacersAndCops)
{
    Commit({{kAI, "v6b"}, {kAI, "v4a"}, {kAI, "v8"}, {kAI, "v6a"}, {Sound::CONTEXT_PLAYER, "v4b"}});
    // Five cars join but the player's is left out, which leaves four entries.
    ASSERT_EQ(Banks::EngineToCarMapping.size(), 4u);
    EXPECT_EQ(Banks::EngineToCarMapping[0].pCar, mCars[0]->State());
    EXPECT_EQ(Banks::EngineToCarMapping[0].EngineKey, Key("v6a")) << "the final engine, not its own";
    EXPECT_TRUE(Mapped("v6b", "v6a"));
    EXPECT_EQ(CarEntries(mCars[4]->State()), 0) << "the player's car keeps its own bank";
    // Kept to show that the next commit adds no pair: v8 already maps to itself.
    const unsigned int pairs = Banks::FinalMapping.size();

    // A car of an engine already final is listed as using it; nothing else changes, and the cars
    // committed before are not listed again.
    Commit({{kCop, "v8"}});
    EXPECT_EQ(Banks::FinalMapping.size(), pairs);
    EXPECT_EQ(Entries(Banks::FinalEngines), Keys({"v8", "v6a", "v4a"}));
    // The four earlier entries plus one for the new cop. A repeated gathering of the old cars
    // would give more.
    EXPECT_EQ(Banks::EngineToCarMapping.size(), 5u);
    EXPECT_EQ(CarEntries(mCars[5]->State()), 1);
}

// Cars go one by one: an engine is freed with its last player, the cops' V8 only while no cops
// can be in the game.
TEST_F(CarBanksTest, DestroyCarFreesAnEngineWithItsLastCar)
{
    Commit({{kAI, "v6b"}, {kAI, "v4a"}, {kAI, "v8"}, {kAI, "v6a"}});
    JVX_CarState *v6b = mCars[0]->State(); // plays v6a
    JVX_CarState *v4a = mCars[1]->State();
    JVX_CarState *v8 = mCars[2]->State();
    JVX_CarState *v6a = mCars[3]->State();
    Commit({{kCop, "v8"}});
    JVX_CarState *cop = mCars[4]->State();

    // Nobody else plays v4a, so both the engine and its mapping go with this car.
    Banks::DestroyCar(v4a);
    EXPECT_EQ(Entries(Banks::FinalEngines), Keys({"v8", "v6a"}));
    EXPECT_FALSE(Mapped("v4a", "v4a"));
    EXPECT_EQ(CarEntries(v4a), 0);
    EXPECT_EQ(v4a->mEngineInfo.GetCollection(), Key("v4a")) << "the state is left alone";

    // The car whose own engine is v6a leaves, but v6b was pointed at the same bank. What counts is
    // who plays an engine, not whose it is.
    Banks::DestroyCar(v6a);
    EXPECT_EQ(Entries(Banks::FinalEngines), Keys({"v8", "v6a"})) << "the V6 borrower still plays it";
    // The last player of v6a goes, and with it both pairs that end in v6a: the engine's own and
    // the borrower's.
    Banks::DestroyCar(v6b);
    EXPECT_EQ(Entries(Banks::FinalEngines), Keys({"v8"}));
    EXPECT_FALSE(Mapped("v6a", "v6a"));
    EXPECT_FALSE(Mapped("v6b", "v6a"));

    Banks::DestroyCar(v8);
    Banks::DestroyCar(cop);
    EXPECT_EQ(Entries(Banks::FinalEngines), Keys({"v8"})) << "the cop V8 stays";
    EXPECT_EQ(Entries(Banks::FinalCopV8Engines), Keys({"v8"}));
    EXPECT_TRUE(Banks::EngineToCarMapping.empty());

    // The cop has no entry left by now, yet the second call still tidies the tables. With cops
    // ruled out, the V8 kept for them has no reason to stay and everything empties.
    Banks::CopsCanBeInGame = false;
    Banks::DestroyCar(cop);
    EXPECT_TRUE(Banks::FinalEngines.empty());
    EXPECT_TRUE(Banks::FinalCopV8Engines.empty());
    EXPECT_TRUE(Banks::FinalMapping.empty());
}

TEST_F(CarBanksTest, DestroyCarKeepsAnEngineAnotherCarJoinedLater)
{
    // The same engine comes in through two separate commits, so the second car only adds itself as
    // a player. The first DestroyCar must see that later entry and keep the engine.
    Commit({{kAI, "v6a"}});
    Commit({{kCop, "v6a"}});
    Banks::DestroyCar(mCars[0]->State());
    EXPECT_EQ(Entries(Banks::FinalEngines), Keys({"v6a"}));
    Banks::DestroyCar(mCars[1]->State());
    EXPECT_TRUE(Banks::FinalEngines.empty());
}

TEST_F(CarBanksTest, DestroyCarIgnoresCarsWithoutEngineBanks)
{
    Commit({{kAI, "v6a"}});
    for (Sound::Context context : {Sound::CONTEXT_PLAYER, Sound::CONTEXT_TRAFFIC, Sound::CONTEXT_TRACTOR})
    {
        JVX_CarState car(context);
        // The state gets the racer's own engine, so matching by engine alone would wrongly hit
        // v6a. The context has to be what rules these cars out.
        car.mEngineInfo = mCars[0]->State()->mEngineInfo;
        Banks::DestroyCar(&car);
        EXPECT_EQ(Entries(Banks::FinalEngines), Keys({"v6a"})) << context;
    }
    // Null is accepted too, and the racer's single entry is still there after all four calls.
    Banks::DestroyCar(nullptr);
    EXPECT_EQ(Banks::EngineToCarMapping.size(), 1u);
}

// The choice among several V8 racers turns at each reset of the banks.
TEST_F(CarBanksTest, TheCopV8RotatesAmongTheV8Racers)
{
    std::vector<unsigned int> chosen;
    // LastV8Used starts at 0 and outlives each reset, so the same four cars give v8 first, then
    // v8b, and on the third turn wrap round to v8.
    for (int turn = 0; turn < 3; ++turn)
    {
        mCars.clear();
        Banks::ResetCarBanks();
        Commit({{kAI, "v8"}, {kAI, "v8b"}, {kAI, "v6a"}, {kAI, "v4a"}});
        ASSERT_EQ(Banks::FinalCopV8Engines.size(), 1u);
        chosen.push_back(Banks::FinalCopV8Engines[0]);
    }
    EXPECT_EQ(chosen, Keys({"v8", "v8b", "v8"}));
}

TEST_F(CarBanksTest, MappingsAreUniqueAndStopAtTheTableSize)
{
    Banks::AddMapping(1, 2);
    // The repeated pair is dropped, while {1, 3} counts as new although its first key is known.
    // That makes two entries.
    Banks::AddMapping(1, 2);
    Banks::AddMapping(1, 3);
    EXPECT_EQ(Banks::FinalMapping.size(), 2u);
    // Two places are already taken, so of these kMaxMappings pairs the last two find the table
    // full and are dropped without an error.
    for (unsigned int i = 0; i < Banks::kMaxMappings; ++i)
        Banks::AddMapping(100 + i, 100 + i);
    EXPECT_EQ(Banks::FinalMapping.size(), Banks::kMaxMappings);
    EXPECT_FALSE(Banks::FinalMapping.Contains({123, 123}));
}

TEST_F(CarBanksTest, PriorityOrdersEnginesAndAMissingEngineHasNone)
{
    // True means the first engine goes before the second, here 9 against 8. Comparing an engine
    // with itself must give false, as a sort needs a strict order.
    EXPECT_TRUE(Banks::sort_engine_priority(Key("v8"), Key("v6a")));
    EXPECT_FALSE(Banks::sort_engine_priority(Key("v6a"), Key("v8")));
    EXPECT_FALSE(Banks::sort_engine_priority(Key("v6a"), Key("v6a")));
    // A missing engine counts as priority 0, so v4b with 3 goes before it. Against the stock cop
    // V8, also 0, neither is higher and the answer is false.
    EXPECT_TRUE(Banks::sort_engine_priority(Key("v4b"), Key("nosuchengine")));
    EXPECT_FALSE(Banks::sort_engine_priority(Key("nosuchengine"), Key(kDrawnCopV8)));
    // Reading a key with no collection still gives usable values, a V4 that may not take a V8, so
    // callers need no separate check.
    const Attrib::Gen::engineaudio missing(Key("nosuchengine"));
    EXPECT_EQ(missing.EngType(), eENGINE_V4);
    EXPECT_FALSE(missing.MaybeV8());
}

// The sound manager resolves the banks of the new cars before it marks their connections
// committed; a resolve with nothing new changes nothing.
TEST_F(CarBanksTest, CommitAssetsResolvesTheNewCarsFirst)
{
    // Saved outside the inner scope, so the sound manager is destroyed while sound is still
    // enabled and the flag is put back afterwards.
    const int savedEnabled = IsSoundEnabled;
    IsSoundEnabled = 1;
    {
        JVXSound sound;
        TestCar &racer = AddCar(kAI, "v6a");
        TestCar &cop = AddCar(kCop, "v8");
        sound.CommitAssets();
        EXPECT_TRUE(racer.Conn()->mConnected);
        EXPECT_TRUE(cop.Conn()->mConnected);
        // Two engines fit without sharing, so the cop's v8 is an ordinary final engine and the
        // order is that of joining.
        EXPECT_EQ(Entries(Banks::FinalEngines), Keys({"v6a", "v8"}));
        // Both cars are marked by now, so a second commit finds nothing new and the count stays at
        // 2 instead of doubling.
        sound.CommitAssets();
        EXPECT_EQ(Banks::EngineToCarMapping.size(), 2u);

        // With a debug test case set the cars' engines are not gathered.
        Banks::DEBUG_CAR_BANK_TEST_CASE = 0;
        AddCar(kAI, "v4a");
        sound.CommitAssets();
        EXPECT_EQ(Entries(Banks::FinalEngines), Keys({"v6a", "v8"}));
    }
    IsSoundEnabled = savedEnabled;
}

TEST_F(CarBanksTest, ResetEmptiesEveryTableButKeepsTheV8Turn)
{
    Commit({{kAI, "v8"}, {kAI, "v8b"}, {kAI, "v6a"}, {kAI, "v4a"}});
    // Two V8 racers made the commit choose one and move the turn on. The check that it is no
    // longer 0 gives the comparison after the reset its meaning, as a cleared value would
    // otherwise pass.
    const unsigned int turn = Banks::LastV8Used;
    EXPECT_NE(turn, 0u);
    Banks::ResetCarBanks();
    EXPECT_TRUE(Banks::FinalMapping.empty());
    EXPECT_TRUE(Banks::FinalEngines.empty());
    EXPECT_TRUE(Banks::FinalCopV8Engines.empty());
    EXPECT_TRUE(Banks::EngineToCarMapping.empty());
    EXPECT_EQ(Banks::LastV8Used, turn);
}
} // namespace car_banks_test
