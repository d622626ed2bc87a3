/*
 * Builds an in-memory vault with the system class and its default collection, then runs the
 * simulation on it with a scheduler and kernel of its own. The harness constructor writes and
 * loads the vault and installs the scheduler; Init starts the simulation by kernel name, matching
 * the prototype registered here, and Step drives it. Teardown begins with the simulation.
 */
#include "support/sim_fixture.h"

#include "base/string_hash.h"
#include "main/scheduler.h"
#include "sim/sim.h"

namespace testsupport
{
const std::vector<std::string> &SimTaskOrder()
{
    // Thirteen names, which leaves one of the 14 places laid out by AddSystemClass free.
    static const std::vector<std::string> order = {
        "SimStart",         "WorldUpdate", "AITrafficManager", "AICopManager", "AIPursuit",
        "AvoidableManager", "AIVehicle",   "GameplayActivity", "Physics",      "FX",
        "Speech",           "Comment",     "SimEnd",
    };
    return order;
}

const std::vector<std::string> &SimSubSystemNames()
{
    static const std::vector<std::string> names = {"World",        "WRoadNetwork",  "RigidBody",
                                                   "SceneryModel", "VehicleSystem", "CameraAI"};
    return names;
}

void AddSystemClass(VaultSchema &schema)
{
    schema.Class("system")
        .LaidArray("SimTasks", "Attrib::StringKey", 0, 14)
        .Array("SimSubSystems", "Attrib::StringKey")
        .LayoutSize(232);
}

namespace
{
std::vector<AttribValue> Keys(const std::vector<std::string> &names)
{
    std::vector<AttribValue> keys;
    for (const std::string &name : names)
        keys.push_back(AttribValue::Key(name.c_str()));
    return keys;
}

Sim::IActivity *ConstructTestKernel(Sim::Param)
{
    return new SimTestKernel();
}

Sim::IActivity::Prototype gTestKernelPrototype(UCrc32(SimTestKernel::Name()), &ConstructTestKernel);
} // namespace

CollectionDesc &AddSystemCollection(VaultDesc &vault, const std::vector<std::string> &tasks,
                                    const std::vector<std::string> &subsystems)
{
    return vault.Collection("system", "default")
        .SetArray("SimTasks", Keys(tasks))
        .SetArray("SimSubSystems", Keys(subsystems));
}

SimTestKernel *SimTestKernel::sCurrent = nullptr;

SimTestKernel::SimTestKernel() : Sim::Activity(2), Sim::ITimeManager(this), Sim::IStateManager(this)
{
    sCurrent = this;
}

SimTestKernel::~SimTestKernel()
{
    // Of two kernels, destroying the older leaves the newer current; destroying the newer leaves
    // none, even while the older lives.
    if (sCurrent == this)
        sCurrent = nullptr;
}

SimHarness::SimHarness(const std::vector<std::string> &tasks, const std::vector<std::string> &subsystems,
                       const Extra &extra)
{
    VaultSchema schema;
    schema.AddCommonTypes();
    AddSystemClass(schema);
    VaultDesc db("db");
    db.ExportDatabase().ExportClass("system");
    // Must run before BuildVaultPack, which writes the schema and vault as they stand at that
    // point.
    if (extra)
        extra(schema, db);
    AddSystemCollection(db, tasks, subsystems);
    std::vector<uint8_t> pack = BuildVaultPack(schema, {db});
    mLoader = std::make_unique<PackLoader>(pack);
    mLoaded = mLoader->IsOpen() && mLoader->Load("db") != nullptr;
    mPrevious = Scheduler::fgScheduler;
    mScheduler = new Scheduler(StepTime());
    Scheduler::fgScheduler = mScheduler;
}

SimHarness::~SimHarness()
{
    // The simulation ends while its scheduler and vault still exist. The global gets the previous
    // scheduler back before this one is deleted, so it never points at freed memory.
    Shutdown();
    Scheduler::fgScheduler = mPrevious;
    delete mScheduler;
    mLoader.reset();
}

void SimHarness::Init(const char *kernel, Sim::eUserMode mode)
{
    Sim::Init(UCrc32(kernel), mode);
}

void SimHarness::Shutdown()
{
    // Lets the destructor call this again after a test's own Shutdown.
    if (Sim::Exists())
        Sim::Shutdown();
}

void SimHarness::Step(int count)
{
    for (int i = 0; i < count; ++i)
        Sim::Update();
}
} // namespace testsupport
