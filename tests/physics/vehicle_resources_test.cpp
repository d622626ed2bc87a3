#include "cars/car_info.h"
#include "physics/ivehicle_cache.h"
#include "physics/pvehicle.h"
#include "physics/vehicle_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vehicle_resources_test
{

using testsupport::AttribValue;
using testsupport::CarDesc;
using vehtest::NothingLeft;
using vehtest::TestCar;
using vehtest::VehicleWorld;

namespace
{
constexpr unsigned int kCost = vehtest::CarInfoScope::kRacingCost; // every type's memory class

// Car types: "traffic" (a traffic type) and "cop" share their cost; "racer", "racer2" and "hauler"
// pay per vehicle; "hauler" pulls "trailer" (a traffic type). "racer2" takes a composited skin.
std::vector<CarDesc> Cars()
{
    std::vector<CarDesc> cars = {TestCar("traffic"), TestCar("cop"),    TestCar("racer"),
                                 TestCar("racer2"),  TestCar("hauler"), TestCar("trailer")};
    cars[4].Set("pvehicle", "Trailer", AttribValue::Ref("pvehicle", "trailer"));
    cars[5].Set("pvehicle", "CLASS", AttribValue::Key("TRAILER"));
    return cars;
}

// A cache that wants the vehicles it is told to want, keeps the vehicles it owns in a list of its
// own (as the traffic and cop managers do) and logs what it is asked and told.
class TestCache : public UTL::COM::Object, public IVehicleCache
{
  public:
    explicit TestCache(const char *name) : UTL::COM::Object(1), IVehicleCache(this), mName(name) {}

    const char *GetCacheName() const override { return mName.c_str(); }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *) const override
    {
        ++mQueries;
        return wantAll || std::find(wanted.begin(), wanted.end(), vehicle) != wanted.end() ? VCR_WANT
                                                                                               : VCR_DONTCARE;
    }
    void OnRemovedVehicleCache(IVehicle *vehicle) override
    {
        // Told before the vehicle goes: it is still whole and still listed.
        const PVehicle *pv = static_cast<const PVehicle *>(vehicle);
        bool listed = false;
        for (const PVehicle *v = PVehicle::FirstInstance(); v != nullptr; v = v->NextInstance())
            listed = listed || v == pv;
        removed.push_back(listed ? vehicle->GetVehicleKey() : 0u);
        owned.erase(std::remove(owned.begin(), owned.end(), vehicle), owned.end());
    }

    std::string mName;
    bool wantAll = false;
    std::vector<const IVehicle *> wanted;
    std::vector<IVehicle *> owned;
    std::vector<unsigned int> removed; // collection keys of the removed vehicles, 0 if already gone
    mutable int mQueries = 0;
};

class VehicleResourcesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        // The types added in car order: 0 traffic, 1 cop, 2 racer, 3 racer2, 4 hauler, 5 trailer.
        SetUsage(0, CAR_USAGE_TYPE_TRAFFIC);
        SetUsage(1, CAR_USAGE_TYPE_COP);
        SetUsage(5, CAR_USAGE_TYPE_TRAFFIC);
        world.info.SetPool(100 * kCost);
    }
    void TearDown() override
    {
        world.Clear();
        EXPECT_TRUE(NothingLeft());
    }

    static void SetUsage(int type, CarUsageType usage) { CarTypeInfoArray[type].UsageType = usage; }
    // Vehicles are told apart by a light bit of their own: a destroyed vehicle's memory may hold
    // the next one.
    static VehicleFX::ID Tag(unsigned int serial) { return static_cast<VehicleFX::ID>(1u << serial); }
    bool Exists(const PVehicle *vehicle) const
    {
        const auto found = mTags.find(vehicle);
        if (found == mTags.end())
            return false;
        for (const PVehicle *v = PVehicle::FirstInstance(); v != nullptr; v = v->NextInstance())
            if (v == vehicle && v->IsGlareOn(Tag(found->second)))
                return true;
        return false;
    }
    PVehicle *Tagged(PVehicle *vehicle)
    {
        if (vehicle != nullptr)
        {
            vehicle->GlareOn(Tag(mSerial));
            mTags[vehicle] = mSerial++;
        }
        return vehicle;
    }
    // count vehicles of the car, made for the cache.
    std::vector<PVehicle *> Fill(int count, const char *car, TestCache *cache = nullptr,
                                 DriverClass driver = DRIVER_TRAFFIC)
    {
        std::vector<PVehicle *> made;
        for (int i = 0; i < count; ++i)
        {
            PVehicle *vehicle = Tagged(world.Create(car, driver, cache));
            EXPECT_NE(vehicle, nullptr) << car << " " << i;
            made.push_back(vehicle);
            if (cache != nullptr && vehicle != nullptr)
                cache->owned.push_back(vehicle);
        }
        return made;
    }

    VehicleWorld world{Cars(), [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
                       { testsupport::AddSkinnedCarType(schema, vault, "racer2"); }};
    std::map<const PVehicle *, unsigned int> mTags;
    unsigned int mSerial = 0;
};
} // namespace

TEST_F(VehicleResourcesTest, EleventhVehicleIsRefusedUnlessACacheLetsOneGo)
{
    TestCache cache("traffic");
    std::vector<PVehicle *> ten = Fill(10, "traffic");
    EXPECT_EQ(IVehicle::Count(VEHICLE_ALL), 10u);
    EXPECT_EQ(world.Create("traffic"), nullptr); // nobody asked
    EXPECT_EQ(cache.mQueries, 0);
    cache.wantAll = true;
    EXPECT_EQ(world.Create("traffic", DRIVER_TRAFFIC, &cache), nullptr);
    EXPECT_EQ(IVehicle::Count(VEHICLE_ALL), 10u);

    cache.wantAll = false;
    cache.wanted = {ten[0], ten[2]};
    PVehicle *eleventh = world.Create("traffic", DRIVER_TRAFFIC, &cache);
    ASSERT_NE(eleventh, nullptr);
    EXPECT_EQ(IVehicle::Count(VEHICLE_ALL), 10u);
    // Equal candidates keep creation order: the first one nobody wants goes.
    EXPECT_TRUE(Exists(ten[0]));
    EXPECT_FALSE(Exists(ten[1]));
    EXPECT_TRUE(Exists(ten[2]));
    EXPECT_EQ(cache.removed, std::vector<unsigned int>{Attrib::StringToKey("traffic")});
}

TEST_F(VehicleResourcesTest, NoCacheIsAskedWhileThereIsRoom)
{
    TestCache cache("idle");
    TestCache requester("requester");
    Fill(9, "racer", &requester);
    EXPECT_EQ(cache.mQueries + requester.mQueries, 0);
    EXPECT_TRUE(cache.removed.empty());
}

TEST_F(VehicleResourcesTest, ATrailerCountsAsASecondVehicle)
{
    TestCache cache("tractors");
    Fill(9, "racer", &cache);
    cache.wantAll = true;
    EXPECT_EQ(world.Create("hauler", DRIVER_TRAFFIC, &cache), nullptr);
    EXPECT_NE(world.Create("racer2", DRIVER_TRAFFIC, &cache), nullptr); // one vehicle still fits
    world.Clear();

    Fill(8, "racer", &cache);
    EXPECT_NE(world.Create("hauler", DRIVER_TRAFFIC, &cache), nullptr);
    EXPECT_EQ(IVehicle::Count(VEHICLE_ALL), 9u); // the trailer itself is the gameplay's to create
}

TEST_F(VehicleResourcesTest, SharedTypesCostOncePerTypeRacersPerVehicle)
{
    world.info.SetPool(2 * kCost);
    Fill(1, "traffic");
    Fill(1, "cop");
    EXPECT_EQ(PVehicle::CountResources(), 2 * kCost);
    // Further cars of types present cost nothing.
    Fill(3, "traffic");
    Fill(2, "cop");
    EXPECT_EQ(PVehicle::CountResources(), 2 * kCost);
    world.Clear();

    Fill(2, "racer", nullptr, DRIVER_RACER);
    EXPECT_EQ(PVehicle::CountResources(), 2 * kCost);
    EXPECT_EQ(world.Create("racer", DRIVER_RACER), nullptr); // a third racer needs its own memory
    EXPECT_EQ(PVehicle::CountResources(), 2 * kCost);
}

TEST_F(VehicleResourcesTest, WantedVehiclesSurviveAFailedCreation)
{
    TestCache owner("owner");
    TestCache requester("requester");
    std::vector<PVehicle *> ten = Fill(10, "racer", &owner);
    owner.wantAll = true;
    EXPECT_EQ(world.Create("racer2", DRIVER_TRAFFIC, &requester), nullptr);
    for (PVehicle *vehicle : ten)
        EXPECT_TRUE(Exists(vehicle));
    EXPECT_TRUE(owner.removed.empty());
    EXPECT_GT(owner.mQueries, 0); // the requester lets them go; the owner keeps them

    // Memory short instead of slots: the same.
    world.Clear();
    owner.owned.clear();
    world.info.SetPool(3 * kCost);
    std::vector<PVehicle *> three = Fill(3, "racer", &owner);
    EXPECT_EQ(world.Create("racer2", DRIVER_TRAFFIC, &requester), nullptr);
    for (PVehicle *vehicle : three)
        EXPECT_TRUE(Exists(vehicle));
}

TEST_F(VehicleResourcesTest, TheRequestedTypeIsNotUnloadedForItself)
{
    TestCache cache("race");
    world.info.SetPool(3 * kCost);
    PVehicle *racer = Fill(1, "racer", &cache, DRIVER_RACER)[0];
    PVehicle *racer2a = Fill(1, "racer2", &cache, DRIVER_RACER)[0];
    PVehicle *racer2b = Fill(1, "racer2", &cache, DRIVER_RACER)[0];
    // A second "racer" needs one cost: not the "racer" already there, but "racer2" must go, and
    // since memory is short, all of it (its type's memory stays loaded while one remains).
    PVehicle *made = world.Create("racer", DRIVER_RACER, &cache);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(Exists(racer));
    EXPECT_FALSE(Exists(racer2a));
    EXPECT_FALSE(Exists(racer2b));
    EXPECT_EQ(cache.removed.size(), 2u);
}

TEST_F(VehicleResourcesTest, ATypeWhoseFirstVehicleIsWantedKeepsAllItsVehiclesWhenMemoryIsShort)
{
    TestCache cache("race");
    world.info.SetPool(4 * kCost);
    std::vector<PVehicle *> racers = Fill(2, "racer", &cache, DRIVER_RACER);
    PVehicle *other = Fill(1, "racer2", &cache, DRIVER_RACER)[0];
    cache.wanted = {racers[1]};
    // The hauler and its trailer need two costs, one more than is free.
    PVehicle *made = world.Create("hauler", DRIVER_RACER, &cache);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(Exists(racers[0])); // kept with the wanted one, though it would go first otherwise
    EXPECT_TRUE(Exists(racers[1]));
    EXPECT_FALSE(Exists(other));
    EXPECT_EQ(cache.removed, std::vector<unsigned int>{Attrib::StringToKey("racer2")});
}

TEST_F(VehicleResourcesTest, DeadVehiclesAreDestroyedBeforeCounting)
{
    TestCache cache("any");
    std::vector<PVehicle *> ten = Fill(10, "racer");
    ten[4]->Kill();
    EXPECT_EQ(PVehicle::CountResources(), 10 * kCost); // still held until it is destroyed
    EXPECT_NE(world.Create("racer"), nullptr); // no cache needed: the dead one went first
    EXPECT_EQ(cache.mQueries, 0);
    EXPECT_FALSE(Exists(ten[4]));
    EXPECT_EQ(IVehicle::Count(VEHICLE_ALL), 10u);
}

// Vehicles removed to make room are destroyed inside the creation, not at the next collection; a
// caller that keeps its vehicles in a list of its own hears of each removal first.
TEST_F(VehicleResourcesTest, ACallersVehicleListStaysValidAcrossACreationThatMakesRoom)
{
    TestCache cache("traffic");
    Fill(10, "traffic", &cache);
    std::vector<IVehicle *> mine = cache.owned;
    for (int i = 0; i < 3; ++i)
    {
        PVehicle *made = Tagged(world.Create("racer", DRIVER_TRAFFIC, &cache));
        ASSERT_NE(made, nullptr);
        cache.owned.push_back(made);
    }
    EXPECT_EQ(cache.removed.size(), 3u);
    for (unsigned int key : cache.removed)
        EXPECT_EQ(key, Attrib::StringToKey("traffic")); // every one still listed when told
    EXPECT_EQ(cache.owned.size(), 10u);
    for (IVehicle *vehicle : cache.owned)
        EXPECT_TRUE(Exists(static_cast<PVehicle *>(vehicle)));
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_ALL))
        EXPECT_TRUE(Exists(static_cast<PVehicle *>(vehicle)));
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_AITRAFFIC))
        EXPECT_TRUE(Exists(static_cast<PVehicle *>(vehicle)));
    EXPECT_EQ(IVehicle::Count(VEHICLE_AITRAFFIC), 10u);
}

TEST_F(VehicleResourcesTest, AResourceIsValidOnlyForARealCarTypeWithACost)
{
    Attrib::Gen::pvehicle racer(Attrib::StringToKey("racer"));
    PVehicle::Resource spooled(racer, true, false);
    EXPECT_EQ(spooled.Type, static_cast<CarType>(2));
    EXPECT_EQ(spooled.Cost, kCost);
    EXPECT_EQ(spooled.Flags, static_cast<unsigned int>(PVehicle::Resource::VALID | PVehicle::Resource::SPOOL));

    PVehicle::Resource player(racer, false, true);
    EXPECT_EQ(player.Cost, vehtest::CarInfoScope::kPlayerCost);
    EXPECT_EQ(player.Flags, static_cast<unsigned int>(PVehicle::Resource::VALID));
    Attrib::Gen::pvehicle racer2(Attrib::StringToKey("racer2"));
    PVehicle::Resource skinned(racer2, false, true);
    EXPECT_EQ(skinned.Flags,
              static_cast<unsigned int>(PVehicle::Resource::VALID | PVehicle::Resource::NEEDS_COMPOSITING));

    world.info.SetMemoryClass(static_cast<CarType>(2), "NoSuchClass");
    EXPECT_FALSE(PVehicle::Resource(racer, true, false).IsValid());
    PVehicle::Resource unknown(Attrib::Gen::pvehicle(), true, false);
    EXPECT_FALSE(unknown.IsValid());
    EXPECT_EQ(unknown.Cost, 0u);
}

TEST_F(VehicleResourcesTest, ACompositedSkinTakesNoBufferFromThePool)
{
    // This platform's compositing buffer is empty: a skinned car fits as any other.
    world.info.SetPool(3 * kCost);
    Fill(2, "racer", nullptr, DRIVER_RACER);
    EXPECT_NE(world.Create("racer2", DRIVER_RACER), nullptr);
    EXPECT_EQ(world.Create("racer", DRIVER_RACER), nullptr); // 4 do not
}

} // namespace vehicle_resources_test
