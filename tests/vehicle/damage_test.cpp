/*
 * Exercises the vehicle damage mechanics by feeding hand-built collision records to
 * Sim::Collision::Respond, then checking health, zone levels, shock, tyres and queued events. A
 * fixture runs a simulation holding one car per damage setup and loads a sequence whose systems
 * fire a marker event for the stimuli they receive. The marker's handler appends to the global
 * gMarks, which StimuliOf filters by zone, while Queued counts events still waiting in the event
 * buffer. Both are shared between tests, so a test clears the marks or runs the events before the
 * action it wants to measure.
 */
#include "vehicle/damage_vehicle.h"

#include "vehicle/damage_racer.h"

#include "base/chunk.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "events/event_dynamic_data.h"
#include "events/event_registry.h"
#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "physics/rigid_body_fixture.h"
#include "physics/vehicle_fixture.h"
#include "profile/fe_database_entry.h"
#include "support/car_damage_writer.h"
#include "support/event_seq_writer.h"
#include "support/udata_writer.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char *kEngineName = "DamageTestSeq";

// What the zone systems fired: the system, the stimulus and the context's velocity.
struct Mark
{
    // Hash of the zone system's name, comparable with ZoneKey.
    unsigned int system;
    // Hash of a stimulus name, comparable with Impact, Damage and the DamageVehicle constants.
    unsigned int stimulus;
    UMath::Vector4 velocity;
};
// Filled by MakeMark during a collision or repair and global because the event callback has no
// access to the fixture; SetUp and TearDown empty it.
std::vector<Mark> gMarks;
Event *MakeMark(const void *data)
{
    // The stimulus is the second 32-bit word of the event's static data, while the system and
    // velocity come from the global dynamic data, so they must be copied now, before another event
    // overwrites them.
    gMarks.push_back(
        {gEventDynamicData.fEventSeqSystem, static_cast<const uint32_t *>(data)[1], gEventDynamicData.fVelocity});
    // No event object is made: the entry in gMarks is the whole effect, so marks never show up in
    // Queued.
    return nullptr;
}
// Registered during static initialisation, so the handler is in place before a fixture loads the
// sequence that refers to it.
RegisterEvent gRegisterMark(testsupport::DamageMarkEventId(), MakeMark, nullptr, nullptr);

unsigned int ZoneKey(const char *zone)
{
    return Attrib::StringKey(zone).GetHash32();
}

// Numbered from 1 like the names, whereas DamageZone::GetImpactStimulus counts from 0: Impact(1)
// hashes IMPACT_1, which is the stimulus at index 0.
unsigned int Impact(int n)
{
    return stringhash32(("IMPACT_" + std::to_string(n)).c_str());
}

unsigned int Damage(int n)
{
    return stringhash32(("DAMAGE_" + std::to_string(n)).c_str());
}

// The stimuli one zone's system received, in order.
std::vector<unsigned int> StimuliOf(const char *zone)
{
    // Marks are told apart by zone and not by car, so a test that hits two cars must strike them
    // in different zones to separate their stimuli.
    std::vector<unsigned int> out;
    for (const Mark &m : gMarks)
        if (m.system == ZoneKey(zone))
            out.push_back(m.stimulus);
    return out;
}

// Queued events of class T.
template <typename T>
int Queued()
{
    int n = 0;
    // Pending events lie end to end between the deletion and creation points, and differ in size,
    // so the walk is over bytes and not over an array of Event.
    for (unsigned char *at = EventManager::gDeletionPoint; at < EventManager::gCreationPoint;)
    {
        Event *event = reinterpret_cast<Event *>(at);
        // The cast also accepts classes derived from T.
        if (dynamic_cast<T *>(event) != nullptr)
            ++n;
        // Each event carries its own size in bytes; stepping by anything else would land inside an
        // object and make the next cast read garbage.
        at += event->fEventSize;
    }
    return n;
}

// FORCE 1.4 makes r (the impact's relative force) equal the impulse of a world hit on the
// 1400-kg racer; every zone's scales are 1 unless a test says otherwise.
testsupport::DamageSpecsDesc Specs(const char *name)
{
    // With 10 hit points and scales of 1, a hit of relative force 2 costs 0.2 of the health.
    // Callers change single values on the returned copy.
    testsupport::DamageSpecsDesc specs(name);
    for (const std::string &zone : testsupport::DamageZoneNames())
        specs.Zone(zone.c_str(), 1.0f, 1.0f);
    specs.Set("FORCE", 1.4f).Set("HIT_POINTS", 10.0f).Set("SHOCK_TIME", 0.5f).Set("SHOCK_FORCE", 10.0f);
    return specs;
}

testsupport::CarDesc DamageCar(const char *name, const char *damage, const char *specs)
{
    testsupport::CarDesc car = racertest::TestRacer(name);
    car.Mechanic("BEHAVIOR_MECHANIC_DAMAGE", damage)
        .Set("pvehicle", "EventSequencer", testsupport::AttribValue::Key(kEngineName));
    // Null specs leave the attribute unset, which is how "plain" comes to look itself up by its
    // own key.
    if (specs != nullptr)
        car.Set("pvehicle", "damagespecs", testsupport::AttribValue::Ref("damagespecs", specs));
    return car;
}

testsupport::SimHarness::Extra Both(testsupport::SimHarness::Extra a, testsupport::SimHarness::Extra b)
{
    // Captured by value, since the harness runs the returned function after the arguments, often
    // temporaries, may be gone.
    return [a, b](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        a(schema, vault);
        b(schema, vault);
    };
}

// Damage cars in a running simulation with the zone sequencer loaded. "racer" names its specs,
// "plain" finds "plain" by its own key, "stray" names none and falls back to "default".
class DamageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testsupport::DamageSpecsDesc weak = Specs("weak");
        // Replaces the front's scales set by Specs: the visual scale stays 1 while the hit-point
        // scale halves, so front hits cost half of what rear hits do.
        weak.Zone("DZ_FRONT", 1.0f, 0.5f).Set("HP_THRESHOLD", 1.5f);
        testsupport::DamageSpecsDesc plain = Specs("plain");
        plain.Set("HIT_POINTS", 20.0f);
        // Built without Specs on purpose of coverage: it has no zone records, which lets a test
        // read a missing zone as zero.
        testsupport::DamageSpecsDesc fallback("default");
        fallback.Set("HIT_POINTS", 30.0f);
        // All three specs collections are defined beside the cars that refer to them, and nothing
        // defines "missing". The last list gives the smackable props their car effect value: 1 for
        // the cone, 0 for the crate.
        world = std::make_unique<vehtest::VehicleWorld>(
            std::vector<testsupport::CarDesc>{
                DamageCar("racer", "DamageVehicle", "weak"), DamageCar("plain", "DamageVehicle", nullptr),
                DamageCar("stray", "DamageVehicle", "missing"), DamageCar("spiky", "DamageRacer", "plain"),
                DamageCar("bare", "DamageRacer", "plain").Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", ""),
                DamageCar("drag", "DamageDragster", "plain"), DamageCar("cop", "DamageCopCar", "plain"),
                DamageCar("heli", "DamageHeli", "plain")},
            Both(racertest::Surfaces(),
                 testsupport::DamageAttributes({weak, plain, fallback}, {}, {{"cone", 1}, {"crate", 0}})));
        // A fatal failure here skips the test body but still runs TearDown, which therefore has to
        // cope with a null loader and sequence.
        ASSERT_TRUE(world->IsReady());
        EventManager::Init();
        testsupport::ChunkWriter c;
        testsupport::WriteSequenceChunk(c, testsupport::DamageSequenceBlock(kEngineName));
        // The block owns the bytes handed to the loader and is kept as a member, because the
        // unloader needs the same chunk again in TearDown.
        sequence = std::make_unique<testsupport::UBlock>(c.Bytes());
        loader = bChunkLoader::FindLoader(0x3B811);
        ASSERT_NE(loader, nullptr);
        ASSERT_EQ(loader->GetLoaderFunction()(Chunk()), 1);
        // Events and marks left over from loading are flushed so that every test starts from an
        // empty record.
        EventManager::RunEvents();
        gMarks.clear();
    }

    void TearDown() override
    {
        // The order matters: the world is cleared and its last events run while the sequence is
        // still loaded, then the sequence is unloaded, and the world itself goes last.
        world->Clear();
        EventManager::RunEvents();
        if (loader != nullptr && sequence != nullptr)
            loader->GetUnloaderFunction()(Chunk());
        world.reset();
        gMarks.clear();
    }

    // Points into the sequence block, so it may be called only while that block exists.
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(sequence->Data()); }

    PVehicle *Create(const char *name)
    {
        // Checked with EXPECT because a fatal assertion cannot be used in a function that returns
        // a value; the pointer is returned even when the check fails.
        PVehicle *car = world->Create(name);
        EXPECT_NE(car, nullptr);
        return car;
    }

    // T is the damage class given to the car in SetUp; the default fits "racer", "plain" and
    // "stray".
    template <typename T = DamageVehicle>
    static T *DamageOf(PVehicle *car)
    {
        return vehtest::BehaviorAs<T>(car, BEHAVIOR_MECHANIC_DAMAGE);
    }

    // A world hit on car at arm (body frame; the car faces +z unturned) with this impulse.
    static Sim::Collision::Info WorldHit(PVehicle *car, const UMath::Vector3 &arm, float impulse,
                                         const UMath::Vector3 &normal = {0.0f, 0.0f, -1.0f})
    {
        // Everything not set below stays zero, including party B. The closing speed of 5 m/s is
        // high enough to count as a collision, and a test lowers it when it wants the hit ignored.
        Sim::Collision::Info info{};
        info.SetType(Sim::Collision::Info::WORLD);
        info.objA = car->GetInstanceHandle();
        info.armA = arm;
        // The default normal points backwards, from an obstacle ahead towards the car; a rear hit
        // needs the opposite sign.
        info.normal = normal;
        info.closingVel = {0.0f, 0.0f, 5.0f};
        // The car's velocity at the collision, separate from what its body reports now. The marks
        // carry it, and the dragster compares the two.
        info.objAVel = {0.0f, 1.0f, 20.0f};
        // On a 1400 kg car with FORCE 1.4 this number is the relative force itself: an impulse of
        // 4 gives r = 4.
        info.impulseA = impulse;
        return info;
    }

    std::unique_ptr<vehtest::VehicleWorld> world;
    std::unique_ptr<testsupport::UBlock> sequence;
    // Stays null until SetUp finds the loader, which tells TearDown whether there is anything to
    // unload.
    bChunkLoader *loader = nullptr;
};

// Arms long enough to fall beyond the middle section of the test cars, on the centre line so that
// no corner zone is chosen.
constexpr UMath::Vector3 kFront = {0.0f, 0.0f, 2.5f};
constexpr UMath::Vector3 kRear = {0.0f, 0.0f, -2.5f};
} // namespace

// ---- Zones ----

struct ZoneRow
{
    UMath::Vector3 arm;
    UMath::Vector3 normal; // body frame
    DamageZone::ID zone;
};

// An arm must lie beyond a boundary, not on it, and a corner, the top or the bottom also needs a
// normal steeper than 0.8 along that axis.
TEST(DamageZones, StrictBoundariesPickTheZone)
{
    // Dimension (2, 2, 4): the boundaries are x ±1, y ±1, z ±2.
    const UMath::Vector3 d = {2.0f, 2.0f, 4.0f};
    // Rows come in near pairs that differ in one value. At arm (1.01, 0, 2.01) a normal x of -0.81
    // gives the corner DZ_RFRONT, while -0.8 falls back to DZ_FRONT. A top hit that fails its test
    // falls through to the sides, where x = 0 counts as left.
    const ZoneRow rows[] = {
        {{0.0f, 0.0f, 2.01f}, {0.0f, 0.0f, -1.0f}, DamageZone::DZ_FRONT},
        {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, -1.0f}, DamageZone::DZ_LEFT}, // z on the line: middle, x 0: left
        {{1.01f, 0.0f, 2.01f}, {-0.81f, 0.0f, 0.0f}, DamageZone::DZ_RFRONT},
        {{1.01f, 0.0f, 2.01f}, {-0.8f, 0.0f, 0.0f}, DamageZone::DZ_FRONT},
        {{1.0f, 0.0f, 2.01f}, {-0.81f, 0.0f, 0.0f}, DamageZone::DZ_FRONT},
        {{-1.01f, 0.0f, 2.01f}, {0.81f, 0.0f, 0.0f}, DamageZone::DZ_LFRONT},
        {{0.0f, 0.0f, -2.01f}, {0.0f, 0.0f, 1.0f}, DamageZone::DZ_REAR},
        {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 1.0f}, DamageZone::DZ_LEFT},
        {{1.01f, 0.0f, -2.01f}, {-0.81f, 0.0f, 0.0f}, DamageZone::DZ_RREAR},
        {{-1.01f, 0.0f, -2.01f}, {0.81f, 0.0f, 0.0f}, DamageZone::DZ_LREAR},
        {{0.0f, 1.01f, 0.0f}, {0.0f, -0.81f, 0.0f}, DamageZone::DZ_TOP},
        {{0.0f, 1.01f, 0.0f}, {0.0f, -0.8f, 0.0f}, DamageZone::DZ_LEFT},
        {{0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, DamageZone::DZ_LEFT},
        {{0.0f, -1.01f, 0.0f}, {0.0f, 0.81f, 0.0f}, DamageZone::DZ_BOTTOM},
        {{0.01f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, DamageZone::DZ_RIGHT},
        {{-0.01f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, DamageZone::DZ_LEFT},
    };
    for (const ZoneRow &row : rows)
        EXPECT_EQ(DamageVehicle::ZoneOf(row.arm, row.normal, d), row.zone)
            << "arm " << row.arm.x << " " << row.arm.y << " " << row.arm.z;
}

TEST(DamageZones, KeysAreTheZoneAndLevelNames)
{
    EXPECT_EQ(DamageZone::GetSystemName(DamageZone::DZ_BOTTOM).GetHash32(), ZoneKey("DZ_BOTTOM"));
    EXPECT_EQ(DamageZone::GetImpactStimulus(0), Impact(1));
    EXPECT_EQ(DamageZone::GetDamageStimulus(6), Damage(7));
    // Index 6 is the last level; past it the lookup gives 0 instead of reading on.
    EXPECT_EQ(DamageZone::GetDamageStimulus(7), 0u);
    EXPECT_EQ(DamageVehicle::COLLISION, stringhash32("COLLISION"));
    EXPECT_EQ(DamageVehicle::RESET_DAMAGE, stringhash32("RESET_DAMAGE"));
    DamageZone::Info info;
    info.Set(DamageZone::DZ_RREAR, 6);
    // The zones' levels are packed into one integer, with DZ_RREAR starting at bit 21. A Value of
    // 0 therefore means that no zone has a level, which later tests rely on.
    EXPECT_EQ(info.Value, 6u << 21);
    EXPECT_EQ(info.Get(DamageZone::DZ_RREAR), 6u);
    EXPECT_EQ(info.Get(DamageZone::DZ_TOP), 0u);
}

// ---- Impacts ----

TEST_F(DamageTest, SlowCollisionChangesNothing)
{
    PVehicle *car = Create("racer");
    DamageVehicle *damage = DamageOf(car);
    ASSERT_NE(damage, nullptr);
    Sim::Collision::Info info = WorldHit(car, kFront, 5.0f);
    // The impulse alone would do damage, as 5 is well above one level; the closing speed just
    // under 1 m/s is what makes the hit be ignored, down to the COLLISION stimulus.
    info.closingVel = {0.0f, 0.0f, 0.99f};
    Sim::Collision::Respond(info);
    EXPECT_TRUE(gMarks.empty());
    EXPECT_EQ(damage->GetHealth(), 1.0f);
    EXPECT_EQ(damage->GetZoneDamage().Value, 0u);
}

TEST_F(DamageTest, ImpactLevelsSendImpactAndDamageStimuliOnce)
{
    PVehicle *car = Create("racer");
    DamageVehicle *damage = DamageOf(car);
    ASSERT_NE(damage, nullptr);
    const unsigned int collision = DamageVehicle::COLLISION;

    // A relative force of 1.9 contains one whole level, so it sends one impact and raises the zone
    // from 0 to 1.
    Sim::Collision::Respond(WorldHit(car, kFront, 1.9f));
    EXPECT_EQ(StimuliOf("DZ_FRONT"), (std::vector<unsigned int>{collision, Impact(1), Damage(1)}));
    EXPECT_EQ(damage->GetZoneDamage().Get(DamageZone::DZ_FRONT), 1u);
    ASSERT_FALSE(gMarks.empty());
    // The context gives the sequencer the car's velocity of the collision.
    EXPECT_EQ(gMarks[0].velocity.z, 20.0f);
    // The record's velocity has three components; w is filled with 1.
    EXPECT_EQ(gMarks[0].velocity.w, 1.0f);

    gMarks.clear();
    // Impacts are sent again for every hit, but damage stimuli mark a rise in the zone's level,
    // and 1.5 does not get past the level 1 already reached.
    Sim::Collision::Respond(WorldHit(car, kFront, 1.5f));
    EXPECT_EQ(StimuliOf("DZ_FRONT"), (std::vector<unsigned int>{collision, Impact(1)}));

    gMarks.clear();
    // Two whole levels now: both impacts are sent, yet only Damage(2), because level 1 was
    // announced by the first hit.
    Sim::Collision::Respond(WorldHit(car, kFront, 2.5f));
    EXPECT_EQ(StimuliOf("DZ_FRONT"), (std::vector<unsigned int>{collision, Impact(1), Impact(2), Damage(2)}));

    gMarks.clear();
    // Impacts stop at 6 even though 7.5 holds seven whole levels, and this one hit takes the
    // untouched rear no further than level 2.
    Sim::Collision::Respond(WorldHit(car, kRear, 7.5f, {0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(StimuliOf("DZ_REAR"), (std::vector<unsigned int>{collision, Impact(1), Impact(2), Impact(3), Impact(4),
                                                               Impact(5), Impact(6), Damage(1), Damage(2)}));
    EXPECT_EQ(damage->GetZoneDamage().Get(DamageZone::DZ_REAR), 2u);
    EXPECT_TRUE(StimuliOf("DZ_FRONT").empty());
}

TEST_F(DamageTest, ObjectHitIsTheCarsOwnSideOfTheRecord)
{
    PVehicle *car = Create("racer");
    PVehicle *other = Create("plain");
    ASSERT_NE(other, nullptr);
    gMarks.clear();
    // car is party B: its arm and impulse, the normal turned towards it; the force is doubled.
    Sim::Collision::Info info{};
    info.SetType(Sim::Collision::Info::OBJECT);
    info.objA = other->GetInstanceHandle();
    info.objB = car->GetInstanceHandle();
    info.armA = kFront;
    // The two arms point to opposite ends, so using the wrong party's arm would put the stimuli in
    // the wrong zone.
    info.armB = kRear;
    info.normal = {0.0f, 0.0f, -1.0f};
    info.closingVel = {0.0f, 0.0f, 5.0f};
    info.impulseA = 0.1f;
    info.impulseB = 1.25f;
    Sim::Collision::Respond(info);
    // r = 1.25 * 2 = 2.5 on car's rear: two impact levels, and the other party is a vehicle.
    EXPECT_EQ(StimuliOf("DZ_REAR"),
              (std::vector<unsigned int>{DamageVehicle::COLLISION, DamageVehicle::COLLISION_VEHICLE, Impact(1),
                                         Impact(2), Damage(1), Damage(2)}));
    // other, party A, took 0.1 * 2: below one level.
    EXPECT_EQ(StimuliOf("DZ_FRONT"),
              (std::vector<unsigned int>{DamageVehicle::COLLISION, DamageVehicle::COLLISION_VEHICLE}));
}

// ---- Hit points ----

TEST_F(DamageTest, TotalOfExactlyOneDestroysOnce)
{
    PVehicle *car = Create("plain"); // 20 hit points, scales 1
    DamageVehicle *damage = DamageOf(car);
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->GetSpecs().HIT_POINTS(), 20.0f);
    // Drops whatever creating the car queued, so that the counts below are about destruction
    // alone.
    EventManager::RunEvents();
    // 10 of 20 hit points is exactly one half, which floats hold without rounding; the second
    // equal hit then reaches 1.0 exactly and shows that the limit itself destroys.
    Sim::Collision::Respond(WorldHit(car, kFront, 10.0f));
    EXPECT_EQ(damage->GetHealth(), 0.5f);
    EXPECT_FALSE(damage->IsDestroyed());
    EXPECT_EQ(Queued<EVehicleDestroyed>(), 0);
    Sim::Collision::Respond(WorldHit(car, kFront, 10.0f));
    EXPECT_EQ(damage->GetDamageTotal(), 1.0f);
    EXPECT_TRUE(damage->IsDestroyed());
    EXPECT_EQ(damage->GetHealth(), 0.0f);
    EXPECT_EQ(Queued<EVehicleDestroyed>(), 1);
    // Once the car is destroyed, neither another hit nor a direct Destroy may raise the total
    // above 1 or queue a second event.
    Sim::Collision::Respond(WorldHit(car, kFront, 10.0f));
    damage->Destroy();
    EXPECT_EQ(damage->GetDamageTotal(), 1.0f);
    EXPECT_EQ(Queued<EVehicleDestroyed>(), 1);
}

TEST_F(DamageTest, LossMustExceedTheThresholdAndTakesTheZoneScale)
{
    PVehicle *car = Create("racer"); // "weak": 10 hit points, threshold 1.5, front scale 0.5
    DamageVehicle *damage = DamageOf(car);
    ASSERT_NE(damage, nullptr);
    // 4 times the front scale of 0.5 is 2 points, above the threshold of 1.5, and 2 of 10 leaves
    // 0.8.
    Sim::Collision::Respond(WorldHit(car, kFront, 4.0f));
    EXPECT_FLOAT_EQ(damage->GetHealth(), 0.8f);
    Sim::Collision::Respond(WorldHit(car, kRear, 1.5f, {0.0f, 0.0f, 1.0f})); // exactly the threshold
    EXPECT_FLOAT_EQ(damage->GetHealth(), 0.8f);
    // The whole 2 points are lost, not just the part above the threshold, taking 0.8 to 0.6.
    Sim::Collision::Respond(WorldHit(car, kRear, 2.0f, {0.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(damage->GetHealth(), 0.6f);
}

TEST_F(DamageTest, SpecsComeFromTheReferenceTheOwnKeyOrDefault)
{
    // Three ways to find specs, told apart by hit points: the named reference gives 10, the car's
    // own key 20, and a reference to a collection that does not exist ends at "default" with 30.
    EXPECT_EQ(DamageOf(Create("racer"))->GetSpecs().HIT_POINTS(), 10.0f);
    EXPECT_EQ(DamageOf(Create("plain"))->GetSpecs().HIT_POINTS(), 20.0f);
    DamageVehicle *stray = DamageOf(Create("stray"));
    EXPECT_EQ(stray->GetSpecs().HIT_POINTS(), 30.0f);
    // A zone record the collection lacks reads zero: no level, no loss.
    EXPECT_EQ(stray->GetSpecs().DZ_TOP().VisualScale, 0.0f);
}

TEST_F(DamageTest, DestroyAndResetDamage)
{
    PVehicle *car = Create("racer");
    DamageVehicle *damage = DamageOf(car);
    ASSERT_NE(damage, nullptr);
    const auto headlight = static_cast<VehicleFX::ID>(1u);
    const auto brakelight = static_cast<VehicleFX::ID>(4u);
    damage->DamageLight(headlight, true);
    EXPECT_TRUE(damage->IsLightDamaged(headlight));
    EXPECT_FALSE(damage->IsLightDamaged(brakelight));
    EventManager::RunEvents();
    damage->Destroy();
    EXPECT_EQ(Queued<EVehicleDestroyed>(), 1);
    EXPECT_EQ(damage->GetHealth(), 0.0f);
    // This light was never damaged by itself; destruction makes it read as broken.
    EXPECT_TRUE(damage->IsLightDamaged(brakelight));
    // Destroy puts every zone at level 6, the highest that the tests expect a zone to hold.
    for (int zone = 0; zone < DamageZone::DZ_MAX; ++zone)
        EXPECT_EQ(damage->GetZoneDamage().Get(static_cast<DamageZone::ID>(zone)), 6u);

    gMarks.clear();
    // Sets a shock first, so that the zero after ResetDamage proves that the repair clears it.
    damage->SetInShock(0.9f);
    damage->ResetDamage();
    EXPECT_EQ(damage->GetHealth(), 1.0f);
    EXPECT_EQ(damage->InShock(), 0.0f);
    EXPECT_EQ(damage->GetZoneDamage().Value, 0u);
    EXPECT_FALSE(damage->IsLightDamaged(headlight));
    // The repair reaches every system of the car's sequencer.
    ASSERT_EQ(gMarks.size(), 10u);
    for (const Mark &m : gMarks)
        EXPECT_EQ(m.stimulus, DamageVehicle::RESET_DAMAGE);
}

// ---- Shock ----

TEST_F(DamageTest, ShockIsIgnoredAtTwoTenthsCappedAtOneAndDecays)
{
    PVehicle *car = Create("racer");
    DamageVehicle *damage = DamageOf(car);
    ASSERT_NE(damage, nullptr);
    // 0.2 itself is still ignored; a shock has to be greater to register.
    damage->SetInShock(0.2f);
    EXPECT_EQ(damage->InShock(), 0.0f);
    damage->SetInShock(5.0f);
    EXPECT_EQ(damage->InShock(), 1.0f);
    damage->SetInShock(0.5f); // never lowers it
    EXPECT_EQ(damage->InShock(), 1.0f);
    // The shock runs from 1 to 0 over SHOCK_TIME, so 0.25 s of 0.5 s takes off one half.
    damage->OnTaskSimulate(0.25f); // SHOCK_TIME 0.5
    EXPECT_EQ(damage->InShock(), 0.5f);
    // This step would take off a full 1.0 from the remaining 0.5; the result stops at zero.
    damage->OnTaskSimulate(0.5f);
    EXPECT_EQ(damage->InShock(), 0.0f);
    // 1 / SHOCK_FORCE of the force per kilogram: 14000 N on 1400 kg gives 1.
    damage->SetShockForce(7000.0f);
    // 7000 N on 1400 kg is 5 N per kilogram, and divided by SHOCK_FORCE 10 that is 0.5.
    EXPECT_EQ(damage->InShock(), 0.5f);
    damage->SetInShock(0.9f);
    damage->Reset(); // a car reset clears the shock, not the damage
    EXPECT_EQ(damage->InShock(), 0.0f);
}

// ---- Racer tyres and the damage option ----

TEST_F(DamageTest, PunctureBlowsOutOnTheStepThatEndsItsTimer)
{
    PVehicle *car = Create("spiky");
    DamageRacer *damage = DamageOf<DamageRacer>(car);
    ASSERT_NE(damage, nullptr);
    ISpikeable *spikeable = car->Find<ISpikeable>();
    // The interface found on the car is the damage mechanic itself, so calls through either
    // pointer act on the same tyres.
    ASSERT_EQ(spikeable, static_cast<ISpikeable *>(damage));
    EventManager::RunEvents();
    spikeable->Puncture(1);
    EXPECT_EQ(spikeable->GetTireDamage(1), TIRE_DAMAGE_PUNCTURED);
    EXPECT_EQ(damage->GetBlowOutTime(1), DamageRacer::kBlowOutTime);
    EXPECT_EQ(Queued<ETirePunctured>(), 1);
    // Steps the mechanic directly, which gives exact control of the time. The timer starts at 0.5
    // s, so 0.25 s remain.
    damage->OnTaskSimulate(0.25f);
    spikeable->Puncture(1); // no restart, no second event
    EXPECT_EQ(damage->GetBlowOutTime(1), 0.25f);
    EXPECT_EQ(Queued<ETirePunctured>(), 1);
    EXPECT_EQ(spikeable->GetNumBlowouts(), 0u);
    // The timer reaches zero in this step, and the tyre blows now and not one step later.
    damage->OnTaskSimulate(0.25f);
    EXPECT_EQ(spikeable->GetTireDamage(1), TIRE_DAMAGE_BLOWN);
    EXPECT_EQ(spikeable->GetNumBlowouts(), 1u);
    EXPECT_EQ(Queued<ETireBlown>(), 1);
    // A blown tyre cannot be punctured again, so the event count stays at 1.
    spikeable->Puncture(1);
    EXPECT_EQ(Queued<ETirePunctured>(), 1);
    EXPECT_EQ(spikeable->GetTireDamage(0), TIRE_DAMAGE_NONE);
    // 7 is no wheel of this car: reading it gives an undamaged tyre, and puncturing it below does
    // nothing.
    EXPECT_EQ(spikeable->GetTireDamage(7), TIRE_DAMAGE_NONE);
    spikeable->Puncture(7);
    EXPECT_EQ(Queued<ETirePunctured>(), 1);

    damage->ResetDamage();
    EXPECT_EQ(spikeable->GetTireDamage(1), TIRE_DAMAGE_NONE);
    EXPECT_EQ(damage->GetBlowOutTime(1), 0.0f);
}

TEST_F(DamageTest, WithoutSuspensionPuncturedTyresNeverBlow)
{
    PVehicle *car = Create("bare");
    DamageRacer *damage = DamageOf<DamageRacer>(car);
    ASSERT_NE(damage, nullptr);
    damage->Puncture(2);
    // 2.5 seconds in all, five times the blow-out time, yet the timer does not even start to run
    // down without a suspension.
    for (int i = 0; i < 10; ++i)
        damage->OnTaskSimulate(0.25f);
    EXPECT_EQ(damage->GetTireDamage(2), TIRE_DAMAGE_PUNCTURED);
    EXPECT_EQ(damage->GetBlowOutTime(2), DamageRacer::kBlowOutTime);
}

TEST_F(DamageTest, DamageOptionOffHidesVisualsOnly)
{
    cFrontendDatabase database;
    database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.Damage = false;
    // Clears the global pointer on the way out, including the early return of a failed ASSERT.
    // Declared after the database, it is destroyed first, so FEDatabase never points at a dead
    // object.
    struct Restore
    {
        ~Restore() { FEDatabase = nullptr; }
    } restore;
    PVehicle *car = Create("spiky"); // 20 hit points
    DamageRacer *damage = DamageOf<DamageRacer>(car);
    ASSERT_NE(damage, nullptr);
    EXPECT_TRUE(damage->CanDamageVisuals()); // no database: on
    // Set only after the car exists, so that the same mechanic is seen both without a database and
    // with the option off.
    FEDatabase = &database;
    EXPECT_FALSE(damage->CanDamageVisuals());

    Sim::Collision::Respond(WorldHit(car, kFront, 2.0f));
    // Impacts and the loss of health go on as usual, 2 of 20 points leaving 0.9, but no damage
    // stimulus follows and no zone level is kept.
    EXPECT_EQ(StimuliOf("DZ_FRONT"), (std::vector<unsigned int>{DamageVehicle::COLLISION, Impact(1), Impact(2)}));
    EXPECT_EQ(damage->GetZoneDamage().Value, 0u);
    EXPECT_FLOAT_EQ(damage->GetHealth(), 0.9f);
    const auto light = static_cast<VehicleFX::ID>(1u);
    damage->DamageLight(light, true);
    damage->Destroy();
    EXPECT_TRUE(damage->IsDestroyed());
    EXPECT_FALSE(damage->IsLightDamaged(light));
    EXPECT_EQ(damage->GetZoneDamage().Value, 0u);

    // Turned back on, nothing was stored meanwhile but the destruction.
    database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.Damage = true;
    EXPECT_EQ(damage->GetZoneDamage().Value, 0u);
    // The earlier DamageLight call was dropped while the option was off; the light reads as broken
    // because the car is destroyed.
    EXPECT_TRUE(damage->IsLightDamaged(light));
}

// ---- Dragster, helicopter, cop car ----

TEST_F(DamageTest, DragsterIsTotalledByAHardHitAtSpeed)
{
    PVehicle *car = Create("drag");
    DamageDragster *damage = DamageOf<DamageDragster>(car);
    ASSERT_NE(damage, nullptr);
    IRigidBody *body = car->Find<IRigidBody>();
    ASSERT_NE(body, nullptr);
    // Zero impulse and a closing speed below 1 m/s keep ordinary damage out, so a destruction can
    // come only from the dragster's own rule.
    Sim::Collision::Info info = WorldHit(car, kFront, 0.0f);
    info.closingVel = {0.0f, 0.0f, 0.5f}; // no vehicle damage from the hit itself
    info.objAVel = {0.0f, 0.0f, 45.0f};

    // The body's present velocity is the speed after the hit and objAVel the speed before it: 45 -
    // 30 = 15 m/s lost.
    body->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 30.0f}); // 15 m/s lost: survives
    Sim::Collision::Respond(info);
    EXPECT_FALSE(damage->IsDestroyed());

    // Now 25 m/s are lost, the amount that destroys the car at the end of the test, so what spares
    // it here is the ground type and then the immobile flag.
    body->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 20.0f});
    Sim::Collision::Info ground = info;
    ground.SetType(Sim::Collision::Info::GROUND);
    Sim::Collision::Respond(ground);
    Sim::Collision::Info immobile = info;
    immobile.flags |= Sim::Collision::Info::kObjAImmobile;
    Sim::Collision::Respond(immobile);
    Sim::Collision::Info slower = info;
    // 100 mph is 44.704 m/s, so 44.7 is just short of it. The body is stopped to make the loss as
    // large as possible, leaving the entry speed as the one reason to survive.
    slower.objAVel = {0.0f, 0.0f, 44.7f}; // not above 100 mph
    body->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 0.0f});
    Sim::Collision::Respond(slower);
    EXPECT_FALSE(damage->IsDestroyed());

    body->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 20.0f}); // 25 m/s lost
    Sim::Collision::Respond(info);
    EXPECT_TRUE(damage->IsDestroyed());
}

TEST_F(DamageTest, HelicopterTakesPlainVehicleDamage)
{
    PVehicle *car = Create("heli");
    DamageHeli *damage = DamageOf<DamageHeli>(car);
    ASSERT_NE(damage, nullptr);
    Sim::Collision::Respond(WorldHit(car, kFront, 4.0f));
    // 4 of 20 hit points gives 0.8, the same sum as for a car.
    EXPECT_FLOAT_EQ(damage->GetHealth(), 0.8f);
    EXPECT_EQ(damage->GetZoneDamage().Get(DamageZone::DZ_FRONT), 2u);
}

TEST_F(DamageTest, CopCarLyingOnItsRoofIsDestroyedPastSixSeconds)
{
    PVehicle *car = Create("cop");
    DamageCopCar *damage = DamageOf<DamageCopCar>(car);
    ASSERT_NE(damage, nullptr);
    ASSERT_NE(damage->GetThinkTask(), nullptr);
    IRigidBody *body = car->Find<IRigidBody>();
    UMath::Matrix4 roof = UMath::Matrix4::kIdentity;
    // Negating the x and y axes is a half turn about z: the car lies on its roof, still facing
    // forwards, and the matrix remains a proper rotation.
    roof[0] = UMath::Vector4{-1.0f, 0.0f, 0.0f, 0.0f};
    roof[1] = UMath::Vector4{0.0f, -1.0f, 0.0f, 0.0f};
    body->SetOrientation(roof);

    // The think task is called by hand with its time step, so three calls add up to exactly 1.5 s.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(damage->OnTask(damage->GetThinkTask(), 0.5f));
    EXPECT_EQ(damage->GetFlippedOver(), 1.5f);
    body->SetOrientation(UMath::Matrix4::kIdentity); // upright: the timer starts again
    damage->OnTask(damage->GetThinkTask(), 0.5f);
    EXPECT_EQ(damage->GetFlippedOver(), 0.0f);

    body->SetOrientation(roof);
    // Twelve steps of 0.5 s make exactly 6.0, which floats hold exactly; the car must survive the
    // limit and be destroyed by the next step.
    for (int i = 0; i < 12; ++i)
        damage->OnTask(damage->GetThinkTask(), 0.5f);
    EXPECT_EQ(damage->GetFlippedOver(), 6.0f);
    EXPECT_FALSE(damage->IsDestroyed());
    damage->OnTask(damage->GetThinkTask(), 0.5f);
    EXPECT_TRUE(damage->IsDestroyed());

    damage->ResetDamage();
    EXPECT_EQ(damage->GetFlippedOver(), 0.0f);
    EXPECT_FALSE(damage->IsDestroyed());
}

TEST_F(DamageTest, CopCarCountsOnlyHeavyOrImmobileProps)
{
    PVehicle *car = Create("cop"); // 20 hit points
    DamageCopCar *damage = DamageOf<DamageCopCar>(car);
    ASSERT_NE(damage, nullptr);
    auto prop = []() {
        return new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "plain"), 0,
                                                  SIMABLE_SMACKABLE);
    };
    rbtest::BodyStart light;
    light.position = {10.0f, 0.0f, 0.0f};
    // Light and heavy props differ in mass and place alone, so the mass decides which of them
    // counts.
    light.mass = 100.0f;
    rbtest::BodyStart heavy = light;
    heavy.position = {-10.0f, 0.0f, 0.0f};
    heavy.mass = 2500.0f;
    RigidBody *lightBody = rbtest::RigidBodyWorld::MakeOn(prop(), light);
    RigidBody *heavyBody = rbtest::RigidBodyWorld::MakeOn(prop(), heavy);
    ASSERT_NE(lightBody, nullptr);
    ASSERT_NE(heavyBody, nullptr);
    // Has no rigid body and so no mass to judge by; the cop car treats it like the light prop.
    testsupport::TestPhysicsObject *bodiless = prop();
    // Sends the same blow whatever the other party is. An object hit doubles the force, so each
    // one that counts costs 4 of 20 points.
    auto hitBy = [&](ISimable *other)
    {
        Sim::Collision::Info info = WorldHit(car, kFront, 2.0f); // doubled: r 4, 0.2 of the health
        info.SetType(Sim::Collision::Info::OBJECT);
        info.objB = other->GetInstanceHandle();
        Sim::Collision::Respond(info);
    };
    hitBy(lightBody->GetOwner());
    hitBy(bodiless);
    EXPECT_EQ(damage->GetHealth(), 1.0f);
    hitBy(heavyBody->GetOwner());
    EXPECT_FLOAT_EQ(damage->GetHealth(), 0.8f);
    hitBy(Create("plain")); // a vehicle always counts
    EXPECT_FLOAT_EQ(damage->GetHealth(), 0.6f);
    // The test made these props itself, so it kills them and steps the simulation once before the
    // fixture tears the world down.
    lightBody->GetOwner()->Kill();
    heavyBody->GetOwner()->Kill();
    bodiless->Kill();
    world->Sim().Step(1);
}

TEST_F(DamageTest, PropWithNoCarEffectSparesTheCar)
{
    PVehicle *car = Create("plain"); // 20 hit points
    DamageVehicle *damage = DamageOf(car);
    ASSERT_NE(damage, nullptr);
    auto *cone =
        new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("smackable", "cone"), 0, SIMABLE_SMACKABLE);
    auto *crate =
        new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("smackable", "crate"), 0, SIMABLE_SMACKABLE);
    Sim::Collision::Info info = WorldHit(car, kFront, 2.0f); // doubled: 0.2 of the health
    info.SetType(Sim::Collision::Info::OBJECT);
    // The same record serves both props with objB alone swapped, so the difference in outcome
    // comes from their attributes.
    info.objB = cone->GetInstanceHandle();
    Sim::Collision::Respond(info);
    EXPECT_EQ(damage->GetHealth(), 1.0f);
    // A cone hit is dropped before anything is sent: not even COLLISION reaches the zone.
    EXPECT_TRUE(StimuliOf("DZ_FRONT").empty());
    info.objB = crate->GetInstanceHandle();
    Sim::Collision::Respond(info);
    EXPECT_FLOAT_EQ(damage->GetHealth(), 0.8f);
    cone->Kill();
    crate->Kill();
    world->Sim().Step(1);
}
