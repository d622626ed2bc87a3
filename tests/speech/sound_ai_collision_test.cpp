// The sound AI's collision commentary, fed collision records built with arms, normals and
// velocities: who hit whom, the ram lines by intensity, what keeps a cop quiet, the closing-speed
// floor, the pursuit restart, traffic, semi, world and road-block hits, and the 911 counters.
#include "speech/sound_ai.h"

#include "attrib/attrib_classes.h"
#include "base/bmath.h"
#include "physics/iplaceable_scenery.h"
#include "sim/sim_collision.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"
#include "sound_ai_fixture.h"
#include "speech/jvx_cop.h"
#include "speech/pursuit_flow.h"
#include "speech/roadblock_flow.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "speech/speech_observer.h"
#include "support/smackable_vault.h"
#include "vehicle/input_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using soundaitest::ScriptedRoadBlock;
using soundaitest::SoundAIWorld;
using soundaitest::WorldCar;
using Info = Sim::Collision::Info;

// Headings in world axes, x to the east and z to the north, all of unit length. The tests use them
// as contact normals too.
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};
const UMath::Vector3 kSouth = {0.0f, 0.0f, -1.0f};
const UMath::Vector3 kEast = {1.0f, 0.0f, 0.0f};

// Magnitude only, so the sign of a direction is lost: a cop moving at {0, 0, -10} gets a speed of
// 10.
float Length(const UMath::Vector3 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The fixture's PlayerSmashSpeedRange, in m/s of summed impulse.
float SmashRange()
{
    // Each limit is converted from mph to m/s before the subtraction. The ram band test compares
    // two intensities exactly, so a rearranged formula that rounds differently can fail it.
    const soundaitest::TuneDesc tune;
    return tune.PlayerSmashSpeedRange[1] * 0.44703f - tune.PlayerSmashSpeedRange[0] * 0.44703f;
}

// The props the suspect may hit: a spike strip and a crate that costs the state 300.
void Props(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    // The cost field has to be in the schema before a collection can set it. The strip sets no
    // cost of its own, and the two names are the ones that Prop's constructor looks up.
    testsupport::AddSmackableClass(schema).Field("COST_TO_STATE", "int");
    vault.ExportClass("smackable");
    testsupport::SmackableDesc strip;
    strip.name = "spikestrip";
    testsupport::AddSmackableCollection(vault, strip);
    testsupport::SmackableDesc crate;
    crate.name = "crate";
    testsupport::AddSmackableCollection(vault, crate).Set("COST_TO_STATE", 300);
}

// A placed prop with a root model and its "smackable" collection.
class Prop : public cartest::TestCar, public IPlaceableScenery
{
  public:
    // The collection name must be one that Props() has put in the vault, so a Prop can only be
    // built once the fixture's world exists.
    Prop(cartest::Log &log, const char *collection)
        : cartest::TestCar(log, 77, SIMABLE_SMACKABLE), IPlaceableScenery(this), model(new simtest::TestModel(0))
    {
        attributes = Attrib::Instance(
            Attrib::FindCollection(Attrib::Gen::smackable::ClassKey(), Attrib::StringToKey(collection)), 0, nullptr);
    }
    // The model is given up through ReleaseModel() instead of a delete, so nothing may use the
    // model pointer after the prop is gone.
    ~Prop() override { model->ReleaseModel(); }
    HSIMABLE__ *GetOwnerHandle() const override { return GetInstanceHandle(); }
    IModel *GetModel() override { return model; }
    const IModel *GetModel() const override { return model; }
    // Nothing in these tests should move or destroy a prop. Aborting here and in the two methods
    // below makes such a call stop the run instead of passing unnoticed.
    void PickUp() override { std::abort(); }
    bool Place(const UMath::Matrix4 &, bool) override { std::abort(); }
    void Destroy() override { std::abort(); }

    simtest::TestModel *model;
};

// A cop car's pedals.
class Pedals : public simtest::FakeIInput
{
  public:
    // Attached to a cop through Add<Pedals>(). The test keeps the returned reference and changes
    // the controls between collisions.
    explicit Pedals(cartest::TestCar &car) : simtest::FakeIInput(&car) {}
    const InputControls &GetControls() const override { return controls; }

    // Starts zeroed, so no pedal or brake is applied until a test writes a value.
    InputControls controls{};
};

// The cop speech module, counting the releases of its speech.
struct CountingGameSpeech : Speech::GameSpeech
{
    // Counts the call without passing it on to the base class, so the number of releases is the
    // only effect a test sees.
    void ReleaseResource() override { ++releases; }
    int releases = 0;
};

// Starts each test in an active pursuit with the player driving north at 30, the state in which a
// ram gets a spoken line. Tests then change one condition at a time and read the result from the
// speech log, the observer's list or the counters.
class CollisionTest : public ::testing::Test
{
  protected:
    CollisionTest()
        : world(soundaitest::TuneDesc(), testsupport::StandardPursuitFixture(), &Props), ai(*world.ai),
          pursuit(world.AddPursuit(true))
    {
        // A test that needs another situation overrides these fields after construction, such as
        // mFocus for the pursuit opening or mPursuitState for the cost of props.
        ai.mPursuit = &pursuit;
        ai.mPursuitState = SoundAI::kActive;
        ai.mPursuitDuration = 30.0f;
        ai.mFocus = SoundAI::kStrategyFlow;
        world.playerCar->Drive(kNorth, 30.0f);
    }
    // SeedExpletive() overwrites the global seed, so it is put back here; otherwise the draws of
    // later tests would depend on which tests ran before them.
    ~CollisionTest() override { bDefaultSeed = mSavedSeed; }

    // A cop car heading d at speed with an active voice (speaker) that sees the player.
    WorldCar &Cop(const UMath::Vector3 &d, float speed, const char *key = "copsport", int speaker = Primary1)
    {
        // Every cop is placed at the same spot. That does no harm here, because the records state
        // the contact through arms and normals, but a test with several cops must give each its
        // own speaker.
        WorldCar &car = world.AddCop({0.0f, 0.0f, 5.0f}, key);
        car.Drive(d, speed);
        HSIMABLE__ *h = car.GetInstanceHandle();
        JVXCop *cop =
            new JVXCop(speaker, h, Type_speaker_battalion_Super_Pursuit, Type_speaker_call_sign_id_CallSign01);
        // The speaker is taken off the list of voices because this cop now holds it. The actor is
        // filed under the car's handle, which is how Voice() finds it again.
        ai.mUsage.voices.remove(speaker);
        ai.mActors.Add(h, cop);
        cop->SetActive(true);
        cop->SetLOS(true);
        // Cleared last, so that whatever the set-up logged is not counted. It also means that
        // adding a second cop halfway through a test wipes the lines logged so far.
        world.log.Clear();
        return car;
    }
    // Dereferences the lookup without a check, so the car must come from Cop() and still have its
    // actor.
    JVXCop &Voice(WorldCar &car) { return *ai.mActors.Find(car.GetInstanceHandle()); }

    // The whole impulse goes into impulseA, so the sum of both is intensity times the smash range,
    // and an intensity of 0.3 reads back as 0.3. The default closing speed of 12 m/s lies above
    // the 25 mph floor (about 11.2 m/s), so a test that is not about that floor need not set it.
    // Velocities such as objAVel stay zero.
    static Info Record(Info::CollisionType type, HSIMABLE__ *a, const UMath::Vector3 &armA, HSIMABLE__ *b,
                       const UMath::Vector3 &armB, const UMath::Vector3 &normal, float intensity, float closing = 12.0f)
    {
        Info info{};
        info.SetType(type);
        info.objA = a;
        info.armA = armA;
        info.objB = b;
        info.armB = armB;
        info.normal = normal;
        info.closingVel = {closing, 0.0f, 0.0f};
        info.impulseA = intensity * SmashRange();
        info.impulseB = 0.0f;
        return info;
    }
    // The player's nose into the cop's tail, both heading north, the player the faster.
    Info RearEnd(WorldCar &cop, float intensity)
    {
        // The record holds no car speeds. Who is faster depends on the cars themselves: the
        // player's 30 from the fixture against the speed given to Cop(), so a cop at 40 turns this
        // into a ram by the slower car.
        return Record(Info::OBJECT, world.playerCar->GetInstanceHandle(), {0.0f, 0.0f, 2.4f}, cop.GetInstanceHandle(),
                      {0.0f, 0.0f, -2.4f}, kNorth, intensity);
    }

    // Returns the first observation of that kind, or null if there is none. The pointer leads into
    // the observer's own list, so it must be fetched again after the list is cleared.
    const Speech::SpeechObservation *Observed(Speech::SpeechObservations kind) const
    {
        for (const Speech::SpeechObservation &o : ai.GetObserver()->mObservations)
            if (o.observation == kind)
                return &o;
        return nullptr;
    }
    // A seed whose next bRandom(1.0) is at least (or below) the expletive chance.
    void SeedExpletive(bool expletive)
    {
        // Tries seeds until one gives the wanted draw; the multiplication may wrap, which is well
        // defined for unsigned. Call it right before the collision, since any other draw from the
        // default seed in between would use up the chosen number.
        for (unsigned i = 1;; ++i)
        {
            const unsigned seed = i * 0x9E3779B9u;
            // The trial draw runs on a copy, so the seed stored below is still the one from before
            // the draw, and the code under test gets the same number.
            unsigned s = seed;
            // With expletive true a draw of 0.8 is accepted and 0.2 is passed over; with false it
            // is the other way round.
            if ((bRandom(1.0f, &s) >= 0.67f) == expletive)
            {
                bDefaultSeed = seed;
                return;
            }
        }
    }

    // Must stay declared before ai and pursuit: members are initialised in this order, and both
    // references are obtained from the world.
    SoundAIWorld world;
    SoundAI &ai;
    soundaitest::ScriptedPursuit &pursuit;
    unsigned mSavedSeed = bDefaultSeed;
};

// Heading and velocity are separate, so that a car can slide sideways: a player facing north with
// velocity {4, 0, 30} drifts east into the cop beside it.
struct ImpactCase
{
    const char *name;
    UMath::Vector3 playerDir;
    UMath::Vector3 playerVel;
    UMath::Vector3 copDir;
    UMath::Vector3 copVel;
    UMath::Vector3 playerArm; // world axes, from the car's centre
    UMath::Vector3 copArm;
    UMath::Vector3 normal;
    SoundAI::VehicleImpactType type;
    // Whether the player is to blame, which the impact type alone does not settle. In "noses meet
    // crossing" the type is the cop's T-bone, yet the player is at fault.
    bool atFault;
};

TEST_F(CollisionTest, ClassifiesWhoHitWhomFromArmsNormalsAndVelocities)
{
    // The first two rows differ only in speed, 30 against 20 and then 20 against 30: the type
    // stays a rear-end by the player, but the fault goes away when the cop is the faster. The last
    // row touches away from nose, tail and flank centre and has to come out as unknown.
    const ImpactCase cases[] = {
        {"player rear-ends a slower cop",
         kNorth,
         {0, 0, 30},
         kNorth,
         {0, 0, 20},
         {0, 0, 2.4f},
         {0, 0, -2.4f},
         kNorth,
         SoundAI::kPerpRECop,
         true},
        {"player rear-ends a faster cop",
         kNorth,
         {0, 0, 20},
         kNorth,
         {0, 0, 30},
         {0, 0, 2.4f},
         {0, 0, -2.4f},
         kNorth,
         SoundAI::kPerpRECop,
         false},
        {"cop rear-ends the player",
         kNorth,
         {0, 0, 20},
         kNorth,
         {0, 0, 30},
         {0, 0, -2.4f},
         {0, 0, 2.4f},
         kNorth,
         SoundAI::kCopREperp,
         false},
        {"player side-swipes",
         kNorth,
         {4, 0, 30},
         kNorth,
         {0, 0, 30},
         {1, 0, 0},
         {-1, 0, 0},
         kEast,
         SoundAI::kPerpSSCop,
         true},
        {"cop side-swipes",
         kNorth,
         {0, 0, 30},
         kNorth,
         {-4, 0, 30},
         {1, 0, 0},
         {-1, 0, 0},
         kEast,
         SoundAI::kCopSSPerp,
         false},
        {"player hits head-on",
         kNorth,
         {0, 0, 30},
         kSouth,
         {0, 0, -10},
         {0, 0, 2.4f},
         {0, 0, -2.4f},
         kNorth,
         SoundAI::kPerpHOCop,
         true},
        {"cop hits head-on",
         kNorth,
         {0, 0, 10},
         kSouth,
         {0, 0, -30},
         {0, 0, 2.4f},
         {0, 0, -2.4f},
         kNorth,
         SoundAI::kCopHOPerp,
         false},
        {"player T-bones",
         kNorth,
         {0, 0, 30},
         kEast,
         {10, 0, 0},
         {0, 0, 2.4f},
         {0, 0, -1},
         kNorth,
         SoundAI::kPerpTBCop,
         true},
        {"cop T-bones",
         kNorth,
         {0, 0, 30},
         kEast,
         {10, 0, 0},
         {-1, 0, 0},
         {2.4f, 0, 0},
         kEast,
         SoundAI::kCopTBPerp,
         false},
        {"noses meet crossing",
         kNorth,
         {0, 0, 30},
         kEast,
         {10, 0, 0},
         {0, 0, 2.4f},
         {2.4f, 0, 0},
         kEast,
         SoundAI::kCopTBPerp,
         true},
        {"same heading, mid-body touch",
         kNorth,
         {0, 0, 30},
         kNorth,
         {0, 0, 20},
         {0.5f, 0, 0.5f},
         {-0.5f, 0, -0.5f},
         kEast,
         SoundAI::kUnknown,
         false},
    };
    WorldCar &cop = Cop(kNorth, 20.0f);
    WorldCar &player = *world.playerCar;
    // Each of the rows runs twice with the cars' roles as A and B swapped. The arms change places,
    // but the normal and the expected answer stay the same, so the result may not depend on the
    // order in which the record names the cars.
    for (const ImpactCase &c : cases)
        for (bool copIsA : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (copIsA ? ", cop is A" : ", cop is B"));
            // Drive() at speed 0 sets the heading, and velocity and speed are then written
            // directly, because the motion need not follow the heading. For {4, 0, 30} the speed
            // is the square root of 916, about 30.3. Keep Drive() first, or it could overwrite
            // these values.
            player.Drive(c.playerDir, 0.0f);
            player.velocity = c.playerVel;
            player.vehicle->speed = Length(c.playerVel);
            cop.Drive(c.copDir, 0.0f);
            cop.velocity = c.copVel;
            cop.vehicle->speed = Length(c.copVel);
            Info info{};
            info.normal = c.normal;
            info.armA = copIsA ? c.copArm : c.playerArm;
            info.armB = copIsA ? c.playerArm : c.copArm;
            // Starts as the opposite of the expected value, so a call that returns without writing
            // the flag fails the check, even where false is expected.
            bool atFault = !c.atFault;
            EXPECT_EQ(SoundAI::ClassifyImpact(info, player, cop, copIsA, atFault), c.type);
            EXPECT_EQ(atFault, c.atFault);
        }
}

// One row per intensity, with the edges of the bands included. The level is compared only for the
// rear-end line, so in the other rows it has no effect.
struct BandCase
{
    float intensity;
    bool expletiveDraw;
    const char *line; // null: nothing said
    Type_intensity level;
};

TEST_F(CollisionTest, RamLinesFollowTheIntensityBands)
{
    // Both edges belong to the band below: 0.15 is still silent, and 0.75 still gets the rear-end
    // line where 0.76 gets the high one. The level turns from normal to high somewhere between 0.5
    // and 0.6; these rows don't pin the point. The two rows at 0.6 differ only in the draw, which
    // swaps the rear-end line for the general one.
    const BandCase cases[] = {
        {0.15f, false, nullptr, Type_intensity_Normal},
        {0.16f, false, "Interrupts_InterruptRam_RE", Type_intensity_Normal},
        {0.5f, false, "Interrupts_InterruptRam_RE", Type_intensity_Normal},
        {0.6f, false, "Interrupts_InterruptRam_RE", Type_intensity_High},
        {0.6f, true, "Interrupts_InterruptRam", Type_intensity_High},
        {0.75f, false, "Interrupts_InterruptRam_RE", Type_intensity_High},
        {0.76f, false, "Interrupts_InterruptRamHigh", Type_intensity_High},
    };
    // One cop serves all rows, so its ram count adds up until the check after the loop.
    WorldCar &cop = Cop(kNorth, 20.0f);
    for (const BandCase &c : cases)
    {
        SCOPED_TRACE(c.intensity);
        world.log.Clear();
        SeedExpletive(c.expletiveDraw);
        const Info info = RearEnd(cop, c.intensity);
        // Confirms that the impulse built by Record() reads back as the intended intensity, within
        // a few float steps.
        ASSERT_FLOAT_EQ(ai.CollisionIntensity(info), c.intensity);
        if (c.intensity == 0.15f || c.intensity == 0.75f)
        {
            // At an edge those few steps matter: a value one step above 0.15 would already fall
            // into the next band, so equality must be exact here.
            ASSERT_EQ(ai.CollisionIntensity(info), c.intensity) << "the band's edge itself";
        }
        ai.OnCollision(info);
        if (c.line == nullptr)
        {
            EXPECT_TRUE(world.log.Empty());
            continue;
        }
        // Compares the whole log, so a second line spoken for the same ram fails too.
        ASSERT_EQ(world.log.Names(), std::vector<std::string>{c.line});
        EXPECT_EQ(world.log.Last().speaker, Primary1);
        if (std::string(c.line) == "Interrupts_InterruptRam_RE")
        {
            EXPECT_EQ(world.log.Last().As<Plexo::Interrupts_InterruptRam_REStruct>().intensity, c.level);
        }
    }
    // The silent ram at 0.15 is counted as well: seven rows, seven rams.
    EXPECT_EQ(Voice(cop).GetTimesRammed(), static_cast<int>(std::size(cases)));
}

TEST_F(CollisionTest, EachKindOfRamHasItsLine)
{
    // The contact geometry decides the line: side against side, nose to nose, and the player's
    // nose into the flank of a cop that stands across.
    struct
    {
        UMath::Vector3 copDir;
        UMath::Vector3 playerArm, copArm, normal;
        UMath::Vector3 playerVel;
        const char *line;
    } cases[] = {
        {kNorth, {1, 0, 0}, {-1, 0, 0}, kEast, {4, 0, 30}, "Interrupts_InterruptRam_SS"},
        {kSouth, {0, 0, 2.4f}, {0, 0, -2.4f}, kNorth, {0, 0, 30}, "Interrupts_InterruptRam_HO"},
        {kEast, {0, 0, 2.4f}, {0, 0, -1}, kNorth, {0, 0, 30}, "Interrupts_InterruptRam_TB"},
    };
    // The cop stands still in all rows, so the player is the one who brings the speed into the
    // contact.
    WorldCar &cop = Cop(kNorth, 0.0f);
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.line);
        world.log.Clear();
        cop.Drive(c.copDir, 0.0f);
        world.playerCar->velocity = c.playerVel;
        // The cop is A this time.
        ai.OnCollision(Record(Info::OBJECT, cop.GetInstanceHandle(), c.copArm, world.playerCar->GetInstanceHandle(),
                              c.playerArm, c.normal, 0.3f));
        // Equality with a one-element list also shows that no line of another ram type was spoken.
        EXPECT_EQ(world.log.Names(), std::vector<std::string>{c.line});
    }
}

TEST_F(CollisionTest, ARamTheCopCannotAnswerIsOnlyTimed)
{
    // A heavy SUV rammed by the player: the ram is timed, the voice says nothing and is not rammed.
    WorldCar &suv = Cop(kNorth, 20.0f, "copsuv");
    // Moves the clock on, so that a ram time equal to the current time can only come from the
    // collision that follows.
    WorldTimer += Timer().SetTime(5.0f);
    ai.OnCollision(RearEnd(suv, 0.3f));
    EXPECT_EQ(ai.mT_lastCopNailed.GetPackedTime(), WorldTimer.GetPackedTime());
    EXPECT_TRUE(world.log.Empty());
    EXPECT_EQ(Voice(suv).GetTimesRammed(), 0);
    // The collision is still observed, although the cop itself says nothing.
    ASSERT_NE(Observed(Speech::Collision_Cop_Suspect), nullptr);

    // A rear-end by a player no faster than the cop: neither a line nor a ram time.
    WorldCar &fast = Cop(kNorth, 40.0f, "copsport", Primary2);
    // The clock moves again. The ram time left by the SUV is now 5 seconds old, so the inequality
    // below proves that this hit did not renew it.
    WorldTimer += Timer().SetTime(5.0f);
    ai.OnCollision(RearEnd(fast, 0.3f));
    EXPECT_NE(ai.mT_lastCopNailed.GetPackedTime(), WorldTimer.GetPackedTime());
    EXPECT_TRUE(world.log.Empty());

    // A braking cop, immune cops, and a cop in focus of the pursuit flow stay quiet.
    WorldCar &cop = Cop(kNorth, 20.0f, "copsport", Primary3);
    // From here each step sets one obstacle and removes it before the next, so every silence has a
    // single cause.
    Pedals &pedals = cop.Add<Pedals>();
    pedals.controls.fHandBrake = 1.0f;
    ai.OnCollision(RearEnd(cop, 0.3f));
    EXPECT_EQ(Voice(cop).GetTimesRammed(), 0);
    pedals.controls.fHandBrake = 0.0f;
    ai.MakeCopsImmune();
    ai.OnCollision(RearEnd(cop, 0.3f));
    EXPECT_EQ(Voice(cop).GetTimesRammed(), 0);
    ai.ClearImmunity();
    ai.mFocus = SoundAI::kTerminal;
    ai.OnCollision(RearEnd(cop, 0.3f));
    // The earlier hits under brake and immunity did not count, so this is the first ram recorded
    // for the voice.
    EXPECT_EQ(Voice(cop).GetTimesRammed(), 1) << "rammed, but no line out of focus";
    EXPECT_TRUE(world.log.Empty());
    ai.mFocus = SoundAI::kStrategyFlow;
    // The same record with all obstacles gone does get its line, which shows that the silences
    // above came from the obstacles and not from the record.
    ai.OnCollision(RearEnd(cop, 0.3f));
    EXPECT_EQ(world.log.Count("Interrupts_InterruptRam_RE"), 1);
}

TEST_F(CollisionTest, ARoadBlockCarRammedIsNailedNotObserved)
{
    WorldCar &cop = Cop(kNorth, 20.0f);
    ScriptedRoadBlock block;
    // Membership of the pursuit's road block is the only difference from an ordinary ram at 0.3,
    // which would be spoken and observed.
    block.members.push_back(&cop);
    pursuit.roadBlock = &block;
    ai.OnCollision(RearEnd(cop, 0.3f));
    EXPECT_NE(ai.GetRBFlow()->mFlags & Speech::RoadblockFlow::NAILED_VEHICLE, 0u);
    EXPECT_EQ(Observed(Speech::Collision_Cop_Suspect), nullptr);
    EXPECT_TRUE(world.log.Empty());
    // The block is a local while the pursuit belongs to the fixture, so the pointer is cleared
    // before the block goes out of scope.
    pursuit.roadBlock = nullptr;
}

TEST_F(CollisionTest, OnlyAClosingSpeedOf25MphIsCommented)
{
    // 25 mph is about 11.18 m/s, and its square about 124.9. The floor is kept squared, so a
    // squared length can be compared without a root.
    EXPECT_NEAR(CopMinClosingVelSq, 124.9f, 0.05f);
    WorldCar &cop = Cop(kNorth, 20.0f);
    const struct
    {
        float closing; // m/s
        bool commented;
    } cases[] = {{4.0f, false}, {11.1f, false}, {11.2f, true}};
    // 11.1 squared is 123.2 and stays below the floor; 11.2 squared is 125.4 and passes it.
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.closing);
        world.log.Clear();
        Info info = RearEnd(cop, 0.3f);
        // The factors 0.6 and 0.8 keep the length at c.closing, since 0.36 + 0.64 = 1. At 11.2 the
        // parts are 6.72 and 8.96, each below the floor on its own, so only the full length of the
        // vector can pass it.
        info.closingVel = {0.0f, c.closing * 0.6f, c.closing * 0.8f};
        ai.OnCollision(info);
        EXPECT_EQ(world.log.Count("Interrupts_InterruptRam_RE"), c.commented ? 1 : 0);
    }
}

TEST_F(CollisionTest, ARamDuringTheOpeningRestartsThePursuitFlowOnce)
{
    // Stands in for the cop speech module while the test runs. The module table is static and
    // outlives the test, so the previous entry is saved for the end.
    CountingGameSpeech *speech = new ("test: cop speech") CountingGameSpeech;
    Speech::Module *saved = Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE];
    Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = speech;
    WorldCar &cop = Cop(kNorth, 20.0f);
    ai.mFocus = SoundAI::kPursuitFlow;
    Speech::PursuitFlow &flow = *ai.GetPursuitFlow();

    // The cause of the pursuit decides here: with a scripted one the ram leaves the opening alone,
    // and the restart flag stays clear for the next step.
    flow.SetPursuitCause(Speech::PursuitFlow::kScripted);
    ai.OnCollision(RearEnd(cop, 0.3f));
    EXPECT_EQ(speech->releases, 0) << "a scripted pursuit keeps its opening";
    EXPECT_EQ(ai.mFlags & SoundAI::SETUP_RESTARTED, 0u);

    flow.SetPursuitCause(Speech::PursuitFlow::kSpotted);
    ai.OnCollision(RearEnd(cop, 0.3f));
    // The restart shows in four places: the current speech is released, the flag is set, the cause
    // becomes an assault on a cop, and the ram is timed.
    EXPECT_EQ(speech->releases, 1);
    EXPECT_NE(ai.mFlags & SoundAI::SETUP_RESTARTED, 0u);
    EXPECT_EQ(flow.GetPursuitCause(), Speech::PursuitFlow::kCopAssaulted);
    EXPECT_EQ(ai.mT_lastCopNailed.GetPackedTime(), WorldTimer.GetPackedTime());

    // The restart changed the cause, so it is set back to spotted. That leaves the restart flag as
    // the difference from the previous step.
    flow.SetPursuitCause(Speech::PursuitFlow::kSpotted);
    ai.OnCollision(RearEnd(cop, 0.3f));
    EXPECT_EQ(speech->releases, 1) << "restarted once only";

    // The table entry is restored before the delete, so that it never points at a destroyed
    // module.
    Speech::Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = saved;
    delete speech;
}

TEST_F(CollisionTest, SuspectHitsOnTrafficAndSemisAreObservedAndCounted)
{
    WorldCar &cop = Cop(kNorth, 20.0f);
    Voice(cop).SetLOS(true);
    // A hit at 0.3 does not reach the 911 count, while 0.4 and 0.5 do.
    const struct
    {
        const char *vclass;
        float intensity;
        Speech::SpeechObservations observed; // with the cop's speaker id
        int hits911;
    } cases[] = {
        {"CAR", 0.3f, Speech::Collision_Suspect_Traffic, 0},
        {"CAR", 0.4f, Speech::Collision_Suspect_Traffic, 1},
        {"TRACTOR", 0.3f, Speech::None, 0},
        {"TRAILER", 0.5f, Speech::Collision_Suspect_Semi, 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.vclass) + " " + std::to_string(c.intensity));
        // The list and the counter are reset for each row; otherwise Observed() would return the
        // first row's entry and the hits would add up.
        ai.GetObserver()->mObservations.clear();
        ai.mTrafficHits911 = 0;
        WorldCar &other = world.AddCar(DRIVER_TRAFFIC, c.vclass, nullptr, VEHICLE_AITRAFFIC);
        ai.OnCollision(Record(Info::OBJECT, world.playerCar->GetInstanceHandle(), {}, other.GetInstanceHandle(), {},
                              kNorth, c.intensity));
        EXPECT_EQ(ai.NumTrafficHits(), c.hits911);
        const Speech::SpeechObservation *semi = Observed(Speech::Collision_Suspect_Semi);
        const Speech::SpeechObservation *traffic = Observed(Speech::Collision_Suspect_Traffic);
        // A traffic observation is expected in every row, also for the tractor and the trailer.
        // What differs is its speaker, checked at the end of the loop: the cop for a car, -1 for
        // the other two.
        ASSERT_NE(traffic, nullptr);
        if (c.observed == Speech::Collision_Suspect_Semi)
        {
            ASSERT_NE(semi, nullptr);
            EXPECT_EQ(semi->speakerID, Primary1);
            EXPECT_FLOAT_EQ(semi->force, c.intensity);
        }
        else
            EXPECT_EQ(semi, nullptr);
        EXPECT_EQ(traffic->speakerID, c.observed == Speech::Collision_Suspect_Traffic ? Primary1 : -1);
    }

    WorldCar &racer = world.AddCar(DRIVER_HUMAN, "CAR", nullptr, VEHICLE_PLAYERS);
    // The player is B here, so the suspect is recognised in either place. No cop is named as
    // speaker for this kind, although one with sight of the player exists.
    ai.OnCollision(
        Record(Info::OBJECT, racer.GetInstanceHandle(), {}, world.playerCar->GetInstanceHandle(), {}, kNorth, 0.2f));
    ASSERT_NE(Observed(Speech::Collision_Suspect_Suspect), nullptr);
    EXPECT_EQ(Observed(Speech::Collision_Suspect_Suspect)->speakerID, -1);
}

TEST_F(CollisionTest, PropsCostTheStateOutsideAPursuitAndRoadBlockPropsAreNailed)
{
    WorldCar &cop = Cop(kNorth, 20.0f);
    Voice(cop).SetLOS(false); // the spike strip needs no sight
    Prop crate(world.carLog, "crate");
    Prop strip(world.carLog, "spikestrip");
    HSIMABLE__ *player = world.playerCar->GetInstanceHandle();

    // An active pursuit keeps the cost at zero. The next hit, with the pursuit inactive and the
    // crate named first, adds the full 300.
    ai.OnCollision(Record(Info::OBJECT, player, {}, crate.GetInstanceHandle(), {}, kNorth, 0.3f));
    EXPECT_EQ(ai.mCTS911, 0) << "no cost while pursued";
    ai.mPursuitState = SoundAI::kInactive;
    ai.OnCollision(Record(Info::OBJECT, crate.GetInstanceHandle(), {}, player, {}, kNorth, 0.3f));
    EXPECT_EQ(ai.mCTS911, 300);
    // Back to an active pursuit for the road-block half of the test.
    ai.mPursuitState = SoundAI::kActive;

    ScriptedRoadBlock block;
    block.smackables.push_back(&crate);
    block.smackables.push_back(&strip);
    pursuit.roadBlock = &block;
    ai.OnCollision(Record(Info::OBJECT, player, {}, crate.GetInstanceHandle(), {}, kNorth, 0.3f));
    // Masks both flags and expects only one, so a crate wrongly taken for spikes would fail here.
    EXPECT_EQ(ai.GetRBFlow()->mFlags & (Speech::RoadblockFlow::NAILED_OTHEROBJ | Speech::RoadblockFlow::NAILED_SPIKES),
              Speech::RoadblockFlow::NAILED_OTHEROBJ);
    ai.OnCollision(Record(Info::OBJECT, player, {}, strip.GetInstanceHandle(), {}, kNorth, 0.3f));
    EXPECT_TRUE(ai.GetRBFlow()->HasNailedSpikes());
    const Speech::SpeechObservation *spikes = Observed(Speech::Collision_Suspect_Spikebelt);
    ASSERT_NE(spikes, nullptr);
    // The cop is named as speaker although its line of sight was switched off at the start.
    EXPECT_EQ(spikes->speakerID, Primary1);
    pursuit.roadBlock = nullptr;
}

TEST_F(CollisionTest, ACopHittingTrafficBailsOutAndIsDenied)
{
    WorldCar &cop = Cop(kNorth, 20.0f);
    // A second voice is needed so that someone can answer the first cop's bailout.
    WorldCar &partner = Cop(kNorth, 20.0f, "copsport", Primary2);
    // Formation is set both on the car's pursuit AI and on its voice, so the two agree before the
    // hit.
    cop.pursuitAI->inFormation = true;
    Voice(cop).SetInFormation(true);
    WorldCar &traffic = world.AddCar(DRIVER_TRAFFIC, "CAR", nullptr, VEHICLE_AITRAFFIC);
    ai.OnCollision(Record(Info::OBJECT, traffic.GetInstanceHandle(), {}, cop.GetInstanceHandle(), {}, kNorth, 0.3f));
    EXPECT_EQ(Voice(cop).GetTrafficHitCount(), 1);
    ASSERT_NE(Observed(Speech::Collision_Cop_Traffic), nullptr);
    // The order matters: the cop calls the bailout first, and the partner's denial follows as
    // entry 1.
    EXPECT_EQ(world.log.Names(), (std::vector<std::string>{"AnytimeEvents_Bailout", "AnytimeEvents_BailoutDeny"}));
    EXPECT_EQ(world.log[0].As<Plexo::AnytimeEvents_BailoutStruct>().bailout_type, Type_bailout_type_Heavy_traffic);
    EXPECT_EQ(world.log[1].speaker, Primary2);

    // Two cop voices meeting: nothing at all.
    world.log.Clear();
    ai.GetObserver()->mObservations.clear();
    // The intensity of 0.9 is far above the silent band, so the quiet cannot come from a weak hit.
    ai.OnCollision(Record(Info::OBJECT, partner.GetInstanceHandle(), {0, 0, 2.4f}, cop.GetInstanceHandle(),
                          {0, 0, -2.4f}, kNorth, 0.9f));
    EXPECT_TRUE(world.log.Empty());
    EXPECT_TRUE(ai.GetObserver()->mObservations.empty());
}

TEST_F(CollisionTest, WorldHitsOfCopsAndOfThePlayer)
{
    WorldCar &cop = Cop(kNorth, 20.0f);
    cop.Add<soundaitest::ScriptedRenderable>();
    // The lowest hit is observed but brings no bailout, so the type in that row is not compared.
    // In the last row the weather flag changes the reason from damage to road conditions.
    const struct
    {
        float intensity;
        bool weather;
        const char *line;
        Type_bailout_type type;
    } cases[] = {
        {0.3f, false, nullptr, Type_bailout_type_Damage_Sustained},
        {0.4f, false, "AnytimeEvents_Bailout", Type_bailout_type_Damage_Sustained},
        {0.9f, true, "AnytimeEvents_Bailout", Type_bailout_type_Road_conditions},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.intensity);
        world.log.Clear();
        ai.GetObserver()->mObservations.clear();
        ai.GetObserver()->mWeather = c.weather;
        // A world hit has no second object, so objB is null.
        ai.OnCollision(Record(Info::WORLD, cop.GetInstanceHandle(), {}, nullptr, {}, kNorth, c.intensity));
        const Speech::SpeechObservation *o = Observed(Speech::Collision_Cop_World);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->speakerID, Primary1);
        EXPECT_EQ(world.log.Count("AnytimeEvents_Bailout"), c.line != nullptr ? 1 : 0);
        if (c.line != nullptr)
        {
            EXPECT_EQ(world.log.Last().As<Plexo::AnytimeEvents_BailoutStruct>().bailout_type, c.type);
        }
    }

    // The player's crash counts when it cost half the impact speed.
    HSIMABLE__ *player = world.playerCar->GetInstanceHandle();
    Info crash = Record(Info::WORLD, player, {}, nullptr, {}, kNorth, 0.5f);
    // objAVel is the speed at impact and vehicle->speed what is left of it. From 30 to 20 a third
    // is lost, under the required half; from 30 to 10 two thirds are lost, and the hit counts.
    crash.objAVel = {0.0f, 0.0f, 30.0f};
    world.playerCar->vehicle->speed = 20.0f;
    // Puts 3 seconds between the start and the hit, so the time since the last crash stays above 2
    // unless this hit resets it.
    WorldTimer += Timer().SetTime(3.0f);
    ai.GetObserver()->mObservations.clear();
    ai.OnCollision(crash);
    EXPECT_GT(ai.GetTimeLastCrashed(), 2.0f) << "a third of the speed lost is no crash";
    EXPECT_EQ(Observed(Speech::Collision_Suspect_World), nullptr);
    world.playerCar->vehicle->speed = 10.0f;
    ai.OnCollision(crash);
    // The clock has not moved since the hit, so the elapsed time is exactly zero.
    EXPECT_EQ(ai.GetTimeLastCrashed(), 0.0f);
    ASSERT_NE(Observed(Speech::Collision_Suspect_World), nullptr);
    EXPECT_EQ(Observed(Speech::Collision_Suspect_World)->speakerID, Primary1);
}

TEST_F(CollisionTest, AListenedCarIsCommentedUntilRemoved)
{
    WorldCar &cop = Cop(kNorth, 20.0f);
    // This test goes through Sim::Collision::Respond() instead of calling OnCollision() directly,
    // so the cop must be a participant and the sound AI must have been told of the vehicle.
    Sim::Collision::AddParticipant(cop.GetInstanceHandle());
    ai.OnVehicleAdded(cop.vehicle);
    Sim::Collision::Respond(RearEnd(cop, 0.3f));
    EXPECT_EQ(world.log.Count("Interrupts_InterruptRam_RE"), 1);

    // Set by hand, so that the two removals can show that only the ram cop's own car clears it.
    ai.GetObserver()->mRamCop = &Voice(cop);
    ai.OnVehicleRemoved(world.playerCar->vehicle);
    EXPECT_EQ(ai.GetObserver()->GetRamCop(), &Voice(cop)) << "another car's removal keeps the ram cop";
    ai.OnVehicleRemoved(cop.vehicle);
    EXPECT_EQ(ai.GetObserver()->GetRamCop(), nullptr);
    Sim::Collision::Respond(RearEnd(cop, 0.3f));
    // The log was not cleared, so a count still at 1 means that the second collision no longer
    // reached the sound AI.
    EXPECT_EQ(world.log.Count("Interrupts_InterruptRam_RE"), 1);
    // Undoes the registration made above, which is held outside the fixture.
    Sim::Collision::RemoveParticipant(cop.GetInstanceHandle());
}
} // namespace
