#pragma once
// Simulation objects for the sim tests: a task handler that logs its runs, and one object of each
// collected class that logs its destruction.
#include "attrib/instance.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "sim/sim.h"
#include "sim/sim_activity.h"
#include "sim/sim_entity.h"
#include "sim/sim_model.h"
#include "sim/sim_object.h"
#include "support/physics_fixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace simtest
{
struct Run
{
    std::string label;
    unsigned int tick; // Sim::GetTick() when it ran
    float dT;
};

// Logs each run of its tasks under its label; OnRun, when set, runs inside the task.
class Recorder : public Sim::Object
{
  public:
    Recorder(std::vector<Run> &log, const char *label) : Sim::Object(0), mLog(log), mLabel(label) {}
    ~Recorder() override
    {
        for (HSIMTASK__ *task : mTasks)
            RemoveTask(task);
    }

    HSIMTASK__ *Add(const char *name, float rate = 1.0f, float phase = 0.0f, Sim::TaskMode mode = Sim::TASK_FRAME_FIXED)
    {
        HSIMTASK__ *task = AddTask(UCrc32(name), rate, phase, mode);
        if (task != nullptr)
            mTasks.push_back(task);
        return task;
    }

    void Remove(HSIMTASK__ *task)
    {
        for (size_t i = 0; i < mTasks.size(); ++i)
            if (mTasks[i] == task)
            {
                mTasks.erase(mTasks.begin() + static_cast<long>(i));
                RemoveTask(task);
                return;
            }
    }

    bool OnTask(HSIMTASK__ *, float dT) override
    {
        mLog.push_back({mLabel, Sim::GetTick(), dT});
        if (OnRun)
            OnRun();
        return true;
    }

    std::function<void()> OnRun;

  private:
    std::vector<Run> &mLog;
    std::string mLabel;
    std::vector<HSIMTASK__ *> mTasks;
};

inline std::vector<unsigned int> Ticks(const std::vector<Run> &log, const std::string &label)
{
    std::vector<unsigned int> ticks;
    for (const Run &run : log)
        if (run.label == label)
            ticks.push_back(run.tick);
    return ticks;
}

// The least concrete model: no attributes, an identity transform, and draws that log nothing.
class TestModel : public Sim::Model
{
  public:
    explicit TestModel(unsigned int extraInterfaces) : Sim::Model(nullptr, nullptr, UCrc32(), extraInterfaces) {}
    TestModel(IModel *parent, const char *name, const CollisionGeometry::Bounds *geometry = nullptr)
        : Sim::Model(parent, geometry, UCrc32(name), 0)
    {
    }
    void OnProcessFrame(float) override {}
    void GetTransform(UMath::Matrix4 &transform) const override { transform = UMath::Matrix4::kIdentity; }
    const Attrib::Instance &GetAttributes() const override { return mAttributes; }

  protected:
    bool OnDraw(Sim::Packet *) override { return true; }

  private:
    Attrib::Instance mAttributes;
};

// The least concrete entity: SetPosition goes to the simable's body.
class TestEntity : public Sim::Entity
{
  public:
    explicit TestEntity(unsigned int extraInterfaces) : Sim::Entity(extraInterfaces) {}
    bool SetPosition(const UMath::Vector3 &position) override
    {
        return std::as_const(*this).Sim::Entity::SetPosition(position);
    }
    using Sim::Entity::SetPosition;
};

// Appends its label to the log when destroyed; OnDestroy, when set, runs in the destructor.
template <typename Base>
class Logged : public Base
{
  public:
    Logged(std::vector<std::string> &log, const char *label) : Base(0), mLog(log), mLabel(label) {}
    ~Logged() override
    {
        mLog.push_back(mLabel);
        if (OnDestroy)
            OnDestroy();
    }
    std::function<void()> OnDestroy;

  private:
    std::vector<std::string> &mLog;
    std::string mLabel;
};

using LoggedPhysics = Logged<testsupport::TestPhysicsObject>;
using LoggedActivity = Logged<Sim::Activity>;
using LoggedModel = Logged<TestModel>;
using LoggedEntity = Logged<TestEntity>;
} // namespace simtest
