/*
 * Stands in for the cars that gameplay asks for and records what the characters do to them. A
 * spawn request goes through the factory to MakeCar, which notes the parameters in made, has
 * NewCar create a CharCar and returns it to the game, while the fixture keeps ownership until
 * tear-down. Static callbacks reach the running test through sFixture, so only one fixture can be
 * active at a time. A test calls Build first, sets refused, addAI, addTraffic or loading before
 * cars are requested, and then reads the counters, made and speeds.
 */
#pragma once
// Gameplay characters over test cars: a gameplay pack with characters, markers and two races (a
// drag race and a circuit race), the attribute database with their "pvehicle" cars, flat ground
// over x and z -20..20, and a "PVehicle" factory that makes attachable test cars (and can be told
// to refuse a car type). The traffic speeds posted on "AIAction" are kept. Tear-down unspawns the
// characters and empties the stock-car pool before the cars go.
#include "ai/ai_target.h"
#include "ai/itraffic_ai.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/message.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/race_database_entry.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/pvehicle.h"
#include "physics/rigid_body_world_fixture.h"
#include "sim/iattachable.h"
#include "sim/sim_attachments.h"
#include "support/ai_fixture.h"
#include "support/race_writer.h"
#include "world/road_fixture.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace chartest
{
// The vehicle side of a test car: what the character sets and reads.
class CharVehicle : public aitest::TestVehicle
{
  public:
    explicit CharVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    void SetDriverClass(DriverClass c) override { driverClass = c; }
    DriverClass GetDriverClass() const override { return driverClass; }
    bool IsLoading() const override { return loading; }
    float GetOffscreenTime() const override { return offscreen; }
    void Activate() override { active = true; }
    void Deactivate() override { active = false; }
    bool IsActive() const override { return active; }
    // Only records the placement and reports success; the car's own position stays as it was, so
    // tests look at ground and heading.
    bool SetVehicleOnGround(const UMath::Vector3 &p, const UMath::Vector3 &d) override
    {
        ground = p;
        heading = d;
        ++placed;
        return true;
    }
    void SetSpeed(float s) override
    {
        speed = s;
        // Counted, because a speed of 0 set by the character would otherwise look the same as one
        // that was never set.
        ++speedsSet;
    }
    IVehicleAI *GetAIVehiclePtr() const override { return ai; }

    DriverClass driverClass = DRIVER_RACER;
    bool loading = false;
    float offscreen = 0.0f; // s
    bool active = true;
    UMath::Vector3 ground{}, heading{};
    int placed = 0;
    float speed = 0.0f;
    int speedsSet = 0;
    // Borrowed from the CharAI that AddAI makes; null for a car without an AI.
    IVehicleAI *ai = nullptr;
};

// A car's AI: its target and drive-to navigator.
class CharAI : public roadtest::TestVehicleAI
{
  public:
    CharAI(aitest::TestCar &car, IVehicle *vehicle) : roadtest::TestVehicleAI(car, vehicle), target(&car) {}
    AITarget *GetTarget() const override { return &target; }
    WRoadNav *GetDriveToNav() override { return &nav; }
    // Mutable because the const getter hands out a pointer through which the target can be
    // changed.
    mutable AITarget target;
    WRoadNav nav;
};

// A traffic car's driving start.
class CharTraffic : public ITrafficAI
{
  public:
    explicit CharTraffic(UTL::COM::Object *owner) : ITrafficAI(owner) {}
    void StartDriving(float s) override { started.push_back(s); }
    std::vector<float> started;
};

// A tractor's hitch.
class CharHitch : public IArticulatedVehicle
{
  public:
    explicit CharHitch(UTL::COM::Object *owner) : IArticulatedVehicle(owner) {}
    IVehicle *GetTrailer() const override { return trailer; }
    void SetHitch(bool) override {}
    void Pose() override {}
    // Follows the trailer pointer alone; SetHitch is ignored, so a test hitches and unhitches by
    // setting trailer.
    bool IsHitched() const override { return trailer != nullptr; }
    IVehicle *trailer = nullptr;
};

// A car of a "pvehicle" type that characters can attach: a stock car's key is its type's.
class CharCar : public aitest::TestCar, public IAttachable
{
  public:
    CharCar(uint32_t typeKey, unsigned int worldID)
        : IAttachable(this), vehicle(*this), attributes(typeKey), mWorldID(worldID),
          mAttachments(new Sim::Attachments(this))
    {
    }
    // Runs before the members and bases are destroyed, so the attachments go while the vehicle,
    // the AI and the interfaces still exist.
    ~CharCar() override { delete mAttachments; }

    // The AI refers to the vehicle and the vehicle to the AI. mAI is declared after vehicle and so
    // destroyed first, which keeps the AI's pointer valid for its whole life.
    void AddAI()
    {
        mAI = std::make_unique<CharAI>(*this, &vehicle);
        vehicle.ai = mAI.get();
    }
    void AddTraffic() { mTraffic = std::make_unique<CharTraffic>(this); }
    // The trailer is borrowed: its car must live as long as the hitch is used.
    void AddHitch(IVehicle *trailer)
    {
        mHitch = std::make_unique<CharHitch>(this);
        mHitch->trailer = trailer;
    }
    CharAI *AI() const { return mAI.get(); }
    CharTraffic *Traffic() const { return mTraffic.get(); }

    // ISimable and IAttachable
    void Kill() override { ++kills; }
    bool Attach(UTL::COM::IUnknown *other) override { return mAttachments->Attach(other); }
    bool Detach(UTL::COM::IUnknown *other) override { return mAttachments->Detach(other); }
    bool IsAttached(const UTL::COM::IUnknown *other) const override { return mAttachments->IsAttached(other); }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return mAttachments; }
    const Attrib::Instance &GetAttributes() const override { return attributes; }
    unsigned int GetWorldID() const override { return mWorldID; }
    EventSequencer::IEngine *GetEventSequencer() override { return sequencer; }

    CharVehicle vehicle;
    Attrib::Gen::pvehicle attributes;
    // Kill only counts here; the object stays in the fixture's list, so a test can still inspect a
    // killed car.
    int kills = 0;
    EventSequencer::IEngine *sequencer = nullptr;

  private:
    unsigned int mWorldID;
    Sim::Attachments *mAttachments;
    std::unique_ptr<CharAI> mAI;
    std::unique_ptr<CharTraffic> mTraffic;
    std::unique_ptr<CharHitch> mHitch;
};

inline uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

class CharacterTest : public testsupport::GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        // MakeCar returns null and OnTrafficSpeed drops the message while this is null, so it is
        // set before the game can call either.
        sFixture = this;
        mSpeedHandler = Vexil::Handler(&OnTrafficSpeed)._AddToPort(UCrc32("AIAction"));
        Vexil::Handler::SetIDFilter(mSpeedHandler, false); // every car's
    }
    void TearDown() override
    {
        if (GManager::Exists())
        {
            GManager::Get()->UnspawnAllCharacters();
            GManager::Get()->ClearStockCars();
        }
        mStatus.reset();
        GameplayTest::TearDown();
        // Removed after the game's own tear-down, so speeds posted during it still arrive;
        // sFixture is cleared later still for the same reason.
        Vexil::Handler::Destroy(mSpeedHandler);
        mGround.reset();
        mCars.clear();
        sFixture = nullptr;
    }

    // Characters (CarType, CarTypeLowMem, ForcePreload, AllowInvisibleSpawn), the markers "spawn"
    // at the origin and "goal", and the bin's drag race "race_d" ("6.1.0") and circuit race
    // "race_c" ("7.1.0") whose children are characters and a group of one more.
    void Build()
    {
        using namespace testsupport;
        GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        ClassDesc &gameplay = pack.Schema().Class("gameplay");
        gameplay.Field("CarType", "const char*").Field("CarTypeLowMem", "const char*");
        gameplay.Field("ForcePreload", "bool").Field("AllowInvisibleSpawn", "bool");
        pack.Schema().Class("pvehicle").Field("RandomOpponent", "int").LayoutSize(80);
        // Returns the new collection by reference, so a further attribute can be set on the same
        // character in one statement.
        auto character = [&](const char *name, const char *carType) -> CollectionDesc &
        { return pack.Collection("gpcore", name, "character").Set("CarType", AttribValue::String(carType)); };
        character("char_a", "car_a");
        character("char_b", "car_b");
        character("char_forced", "car_f").Set("ForcePreload", 1);
        // Its two car types differ, so a test can tell which one was chosen.
        character("char_low", "car_a").Set("CarTypeLowMem", AttribValue::String("car_b"));
        character("char_low_empty", "car_a").Set("CarTypeLowMem", AttribValue::String(""));
        character("char_cop", "copmidsize");
        character("char_truck", "truck");
        character("char_invisible", "car_a").Set("AllowInvisibleSpawn", 1);
        // A marker that holds a character as its child: char_b is reached from the races only
        // through this group.
        pack.Collection("gpcore", "group", "marker").SetArray("Children", {testsupport::CollectionKey("char_b")});
        pack.Collection("gpcore", "spawn", "marker").Set("Position", AttribValue::Of(UMath::Vector3{0, 0, 0}));
        pack.Collection("gpcore", "goal", "marker")
            .Set("Position", AttribValue::Of(UMath::Vector3{10.0f, 20.0f, 0.0f}))
            .Set("Rotation", 90.0f);
        RaceDesc drag("race_d", "6.1.0");
        drag.type = "drag";
        // char_a is listed twice, so a walk over the children has to cope with a duplicate.
        drag.children = {"char_a", "char_forced", "group", "char_a"};
        RaceDesc circuit("race_c", "7.1.0");
        circuit.type = "circuit";
        circuit.children = drag.children;
        RaceBinDesc bin;
        bin.name = "bin_1";
        bin.vault = "bin1";
        bin.binIndex = 1;
        bin.races = {drag, circuit};
        testsupport::AddRaceBin(pack, bin);
        PutFiles(pack.Pack(), pack.Lzc());
        testsupport::VaultDesc db("db");
        // The attribute database is a second pack but uses the schema filled in above, so the
        // fields of gameplay and pvehicle must be declared before this point.
        db.ExportDatabase().ExportClass("gameplay").ExportClass("milestonetypes").ExportClass("pvehicle");
        for (const char *car : {"car_a", "car_b", "car_f", "copmidsize", "truck"})
            db.Collection("pvehicle", car);
        mClasses = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(pack.Schema(), {db}));
        // A failed assertion leaves Build only, not the calling test; a test that depends on it
        // can ask HasFatalFailure.
        ASSERT_NE(mClasses->Load("db"), nullptr);
        StartUp();
        ASSERT_TRUE(Load("bin1"));
        GManager::Get()->BeginGameplay();
        rbtest::Scenery scenery = rbtest::GroundPatch();
        mGround = std::make_unique<rbtest::LoadedWorld>(scenery.world, scenery.pack);
        ASSERT_TRUE(mGround->IsLoaded());
    }

    GRuntimeInstance *Find(const char *name) const { return GManager::Get()->FindInstance(Key(name)); }
    // Null both for an unknown name and for an instance of another type: kType is checked before
    // the static_cast, which itself would not notice a mismatch.
    template <typename T>
    T *Find(const char *name) const
    {
        GRuntimeInstance *instance = Find(name);
        return instance != nullptr && instance->GetType() == T::kType ? static_cast<T *>(instance) : nullptr;
    }
    GCharacter &Character(const char *name)
    {
        GCharacter *c = Find<GCharacter>(name);
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    GMarker *Goal() const { return Find<GMarker>("goal"); }
    GManager &Manager() const { return *GManager::Get(); }

    CharCar &NewCar(const char *type) { return NewCar(Key(type)); }
    CharCar &NewCar(uint32_t typeKey)
    {
        // World ids run from 100 in order of creation, so the first car is 100 and the second 101.
        // Holding the cars by unique_ptr keeps returned references valid when the vector grows.
        mCars.push_back(std::make_unique<CharCar>(typeKey, static_cast<unsigned int>(100 + mCars.size())));
        return *mCars.back();
    }
    // A car of that type parked in the pool, as a reservation leaves it.
    CharCar &Pooled(const char *type)
    {
        CharCar &car = NewCar(type);
        car.vehicle.active = false;
        Manager().ReleaseStockCar(&car);
        return car;
    }
    // The car the factory made last.
    CharCar *Made() const { return mMade.empty() ? nullptr : mMade.back(); }
    // A human racer at position facing forward.
    CharCar &Human(const UMath::Vector3 &position, const UMath::Vector3 &forward)
    {
        CharCar &car = NewCar("car_a");
        car.position = position;
        car.forward = forward;
        car.vehicle.driverClass = DRIVER_HUMAN;
        car.vehicle.AddToList(VEHICLE_RACERS);
        return car;
    }
    GRaceStatus &Race(const char *eventID)
    {
        // A second call replaces the status, so a reference from the first must not be used
        // afterwards.
        mStatus = std::make_unique<GRaceStatus>(GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(eventID)));
        return *mStatus;
    }

    static ISimable *MakeCar(Sim::Param param)
    {
        // Refused types leave before anything is recorded, so made counts only cars that were
        // really built.
        const VehicleParams *params = Behavior::FetchParams<VehicleParams>(param);
        if (sFixture == nullptr || params == nullptr || sFixture->refused.count(params->carType) != 0)
            return nullptr;
        sFixture->made.push_back({params->carType, params->carClass, params->initialPos, params->initialVec,
                                  params->VehicleCache, params->Flags});
        CharCar &car = sFixture->NewCar(params->carType);
        if (sFixture->addAI)
            car.AddAI();
        if (sFixture->addTraffic)
            car.AddTraffic();
        // Set before the car is handed back, so the caller already sees a model still loading.
        car.vehicle.loading = sFixture->loading;
        sFixture->mMade.push_back(&car);
        // The game gets a plain pointer; mCars keeps the car alive until tear-down, even when the
        // game kills it.
        return &car;
    }
    static void OnTrafficSpeed(const MSetTrafficSpeed &m)
    {
        if (sFixture != nullptr)
            sFixture->speeds.push_back({m.GetID(), m.GetSpeedDefault(), m.GetSpeedHighway(), m.GetFixSpeed()});
    }

    struct MadeCar
    {
        uint32_t type;
        DriverClass driverClass;
        UMath::Vector3 position, direction;
        IVehicleCache *cache;
        unsigned int flags;
    };
    struct Speeds
    {
        unsigned int id;
        float speedDefault, speedHighway;
        unsigned int fix;
    };

    // What the factory does: refuses these types; gives its cars an AI, a traffic AI, a model
    // still loading.
    std::set<uint32_t> refused;
    bool addAI = false, addTraffic = false, loading = false;
    std::vector<MadeCar> made;
    std::vector<Speeds> speeds;

  private:
    // Inline, so the header can define it without a source file; static, because the callbacks are
    // static functions with no object of their own.
    static inline CharacterTest *sFixture = nullptr;
    std::vector<std::unique_ptr<CharCar>> mCars;
    // Borrowed pointers to the cars that the factory made, in order; cars a test makes with NewCar
    // are in mCars alone.
    std::vector<CharCar *> mMade;
    std::unique_ptr<rbtest::LoadedWorld> mGround;
    std::unique_ptr<GRaceStatus> mStatus;
    Vexil::_h_HHANDLER__ *mSpeedHandler = nullptr;
    // Registers MakeCar under "PVehicle" as the fixture is constructed, before SetUp runs.
    UTL::COM::Factory<Sim::Param, ISimable, UCrc32>::Prototype mFactory{UCrc32("PVehicle"), &MakeCar};
};
} // namespace chartest
