/*
 * Builds the small world the vehicle tests run in: car types and a memory pool, behaviours that
 * log their own life, and a simulation that creates vehicles from them. Creating a vehicle looks
 * up the prototypes named by TestCar, and Make builds each behaviour, which writes to the one
 * current Journal. That journal is a shared global pointer, and without it the prototypes yield
 * nothing. VehicleWorld ties the parts together and has to fill in the car types before it starts
 * the simulation.
 */
#include "physics/vehicle_fixture.h"

#include "ai/ai_target.h"
#include "camera/camera_ai.h"
#include "cars/car_loader_entry.h"
#include "physics/ivehicle.h"
#include "sim/sim_param.h"

#include <cstdio>
#include <cstring>

namespace vehtest
{
namespace
{
// Points at the living Journal without owning it. A second Journal would take over, and the end of
// either one clears it, so only one should exist at a time.
Journal *gJournal = nullptr;

const char *const kNames[] = {"VTBody", "VTInput", "VTEngine", "VTEngine2", "VTDamage", "VTDraw", "VTAudio", "VTPlain"};

// The signature is a hash, so the name is found by hashing each known name again. A prototype
// missing from kNames is logged as "?".
std::string NameOf(const UCrc32 &signature)
{
    for (const char *name : kNames)
        if (UCrc32(name) == signature)
            return name;
    return "?";
}

// The prototypes are registered for the whole test program, so the null return keeps them from
// creating anything in tests that have no Journal.
template <typename T>
Behavior *Make(const BehaviorParams &params)
{
    return gJournal != nullptr ? new T(params) : nullptr;
}

Behavior::Prototype gBody(UCrc32("VTBody"), &Make<VTBody>);
Behavior::Prototype gInput(UCrc32("VTInput"), &Make<VTInput>);
Behavior::Prototype gEngine(UCrc32("VTEngine"), &Make<VTEngine>);
// The same class as VTEngine; only the signature differs, and with it the name in the journal.
Behavior::Prototype gEngine2(UCrc32("VTEngine2"), &Make<VTEngine>);
Behavior::Prototype gDamage(UCrc32("VTDamage"), &Make<VTDamage>);
Behavior::Prototype gDraw(UCrc32("VTDraw"), &Make<VTDraw>);
Behavior::Prototype gAudio(UCrc32("VTAudio"), &Make<VTAudio>);
Behavior::Prototype gPlain(UCrc32("VTPlain"), &Make<VTBehavior>);
} // namespace

CarInfoScope::CarInfoScope() : mSavedPool(TheCarLoader.MemoryPoolSize)
{
    std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
    // Every type gets a placeholder name, so a model is known only once Add has named a slot for
    // it. The remainder keeps the number to two digits: index 103 would give UNUSED03.
    for (int i = 0; i < NUM_CARTYPES; ++i)
        snprintf(types[i].BaseModelName, sizeof(types[i].BaseModelName), "UNUSED%02u", static_cast<unsigned int>(i) % 100u);
    testsupport::ChunkWriter w;
    testsupport::WriteCarTypeChunk(w, types);
    mTypes = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
}

CarInfoScope::~CarInfoScope()
{
    mTypes.reset();
    TheCarLoader.SetMemoryPoolSize(mSavedPool);
}

// Fills the slots in order of calls, so the first model added is type 0, the second type 1.
CarType CarInfoScope::Add(const char *model, CarUsageType usage, const char *memoryClass)
{
    CarTypeInfo &info = CarTypeInfoArray[mCount];
    // Clearing first and copying one byte less than the size keeps the name terminated; a longer
    // model name is cut off.
    memset(info.BaseModelName, 0, sizeof(info.BaseModelName));
    strncpy(info.BaseModelName, model, sizeof(info.BaseModelName) - 1);
    memset(info.CarTypeName, 0, sizeof(info.CarTypeName));
    strncpy(info.CarTypeName, model, sizeof(info.CarTypeName) - 1);
    info.UsageType = usage;
    SetMemoryClass(static_cast<CarType>(mCount), memoryClass);
    return static_cast<CarType>(mCount++);
}

void CarInfoScope::SetMemoryClass(CarType type, const char *memoryClass)
{
    CarTypeInfoArray[type].CarMemTypeHash = bStringHash(memoryClass);
}

void CarInfoScope::SetPool(unsigned int bytes)
{
    TheCarLoader.SetMemoryPoolSize(static_cast<int>(bytes));
}

Journal::Journal()
{
    gJournal = this;
}

Journal::~Journal()
{
    gJournal = nullptr;
}

Journal *Journal::Current()
{
    return gJournal;
}

// The tail includes the space, so "load" matches "VTBody load" but would not match an entry ending
// in "unload". For that entry the last 5 of 11 characters are dropped and "VTBody" is returned.
// Repeated entries stay repeated.
std::vector<std::string> Journal::Of(const std::string &what) const
{
    std::vector<std::string> names;
    const std::string tail = " " + what;
    for (const std::string &entry : log)
        if (entry.size() > tail.size() && entry.compare(entry.size() - tail.size(), tail.size(), tail) == 0)
            names.push_back(entry.substr(0, entry.size() - tail.size()));
    return names;
}

// Runs before the constructor of a derived class such as VTBody, so "load" is logged before that
// class reads its parameters.
VTBehavior::VTBehavior(const BehaviorParams &params) : Behavior(params, 2), mName(NameOf(params.fSig))
{
    if (gJournal != nullptr)
        gJournal->log.push_back(mName + " load");
}

VTBehavior::~VTBehavior()
{
    // A behaviour may outlive the journal, in which case its release goes unlogged.
    if (gJournal != nullptr)
        gJournal->log.push_back(mName + " release");
}

void VTBehavior::Reset()
{
    if (gJournal != nullptr)
        gJournal->log.push_back(mName + " reset");
}

VTBody::VTBody(const BehaviorParams &params)
    : VTBehavior(params), simtest::FakeICollisionBody(params.fowner), simtest::FakeIRigidBody(params.fowner)
{
    const RBComplexParams *rb = Behavior::FetchParams<RBComplexParams>(params.fparams);
    // Without rigid body parameters the defaults of the header stay, and mHadParams remains false
    // so a test can tell.
    if (rb == nullptr)
        return;
    mHadParams = true;
    mMass = rb->finitMass;
    mInertia = rb->finitMoment;
    mDimension = rb->fdimension;
    mMask = rb->fCollisionMask;
    mGeoms = rb->fgeoms;
    mPosition = rb->finitPos;
    mMatrix = rb->finitMat;
    mForward = UMath::Vector3{mMatrix[2].x, mMatrix[2].y, mMatrix[2].z};
}

float VTBody::GetSpeed() const
{
    return v3length(mVelocity);
}

// The forward vector is a copy of the matrix's third row and must change with it, because
// ConvertWorldToLocal uses it as the z axis.
void VTBody::PlaceObject(const UMath::Matrix4 &matrix, const UMath::Vector3 &position)
{
    mMatrix = matrix;
    mPosition = position;
    mForward = UMath::Vector3{matrix[2].x, matrix[2].y, matrix[2].z};
}

// Only a point is taken relative to the body's position; a direction is just rotated. With an
// identity matrix and the body at (10, 0, 5), the point (12, 0, 9) becomes (2, 0, 4), while the
// same values as a direction stay as they are.
void VTBody::ConvertWorldToLocal(UMath::Vector3 &vector, bool isPoint) const
{
    UMath::Vector3 v = vector;
    if (isPoint)
        VU0_v3sub(v, mPosition, v);
    const UMath::Vector3 x = {mMatrix[0].x, mMatrix[0].y, mMatrix[0].z};
    const UMath::Vector3 y = {mMatrix[1].x, mMatrix[1].y, mMatrix[1].z};
    vector = UMath::Vector3{VU0_v3dotprod(v, x), VU0_v3dotprod(v, y), VU0_v3dotprod(v, mForward)};
}

VTEngine::VTEngine(const BehaviorParams &params)
    : VTBehavior(params), IEngine(params.fowner), ITransmission(params.fowner), mNos(0.0f)
{
}

// Suspension, effects and reset all name VTPlain, so their journal entries cannot be told apart.
testsupport::CarDesc TestCar(const std::string &name)
{
    testsupport::CarDesc car(name);
    car.Set("pvehicle", "CLASS", testsupport::AttribValue::Key("CAR"));
    const char *const mechanics[][2] = {
        {"BEHAVIOR_MECHANIC_RIGIDBODY", "VTBody"},  {"BEHAVIOR_MECHANIC_INPUT", "VTInput"},
        {"BEHAVIOR_MECHANIC_ENGINE", "VTEngine"},   {"BEHAVIOR_MECHANIC_SUSPENSION", "VTPlain"},
        {"BEHAVIOR_MECHANIC_DAMAGE", "VTDamage"},   {"BEHAVIOR_MECHANIC_DRAW", "VTDraw"},
        {"BEHAVIOR_MECHANIC_AUDIO", "VTAudio"},     {"BEHAVIOR_MECHANIC_EFFECTS", "VTPlain"},
        {"BEHAVIOR_MECHANIC_RESET", "VTPlain"},
    };
    for (const auto &m : mechanics)
        car.Mechanic(m[0], m[1]);
    return car;
}

VehicleWorld::VehicleWorld(const std::vector<testsupport::CarDesc> &cars, const testsupport::SimHarness::Extra &more)
    : mSim({}, testsupport::CarAttributes(cars, more)), mBounds(new testsupport::CarBoundsChunk(cars))
{
    // Types are added in the order of the cars, so a car's index in the list is also its CarType;
    // tests that set usages by number rely on this.
    for (const testsupport::CarDesc &car : cars)
        info.Add(car.ModelName().c_str(), CAR_USAGE_TYPE_RACING);
    // Room for 100 player cars, so memory does not limit creation until a test sets a smaller
    // pool.
    info.SetPool(100 * CarInfoScope::kPlayerCost);
    mSim.Init();
}

VehicleWorld::~VehicleWorld()
{
    // Vehicles go while the simulation is still up. The journal is declared before mSim and so
    // outlives it, which lets late releases still be logged.
    Clear();
    mSim.Shutdown();
}

void VehicleWorld::Clear()
{
    // Deleting a vehicle takes it off the instance list, so the head is read afresh each time
    // instead of stepping on from a deleted one.
    while (PVehicle::FirstInstance() != nullptr)
        delete PVehicle::FirstInstance();
}

PVehicle *VehicleWorld::Create(const char *car, DriverClass driverClass, IVehicleCache *cache, unsigned int flags,
                               const FECustomizationRecord *customization, const Physics::Info::Performance *matched)
{
    static const UMath::Vector3 position = {0.0f, 0.0f, 0.0f};
    static const UMath::Vector3 forward = {0.0f, 0.0f, 1.0f};
    VehicleParams params(driverClass, Attrib::StringToKey(car), forward, position, customization, cache, matched,
                         flags);
    // A refused creation comes back as null and is passed on, so callers can test for refusal.
    ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    return simable != nullptr ? static_cast<PVehicle *>(simable) : nullptr;
}

::testing::AssertionResult NothingLeft()
{
    // Reports the first leftover it meets. The vehicle lists are checked separately from the
    // instances, since an entry could remain in one after its vehicle is gone.
    if (!PVehicle::mInstances.IsEmpty())
        return ::testing::AssertionFailure() << "a vehicle is left";
    for (unsigned int list = 0; list < VEHICLE_MAX; ++list)
        if (IVehicle::Count(static_cast<eVehicleList>(list)) != 0)
            return ::testing::AssertionFailure() << "vehicle list " << list << " is not empty";
    if (AITarget::TheValidTargets.size() != 0)
        return ::testing::AssertionFailure() << "an AI target is left";
    return ::testing::AssertionSuccess();
}
} // namespace vehtest
