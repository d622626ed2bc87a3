#pragma once
// SimSystem: the one object that owns a running simulation, from Sim::Init to Sim::Shutdown. It
// holds the state, the clock and the speed, creates the kernel activity (which decides state and
// speed every step), starts and stops the subsystems that the "system" collection names, owns the
// task order and runs every task once per step, collects released objects, pauses the players'
// input and knows where the two player cameras are. It is the handler of its own four tasks.
// Allocated from the small-object allocator. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "main/event.h"
#include "sim/itaskable.h"
#include "sim/sim.h"

#include <cstddef>

struct HACTIVITY__;
struct HSIMPROFILE__;
struct HSIMTASK__;

namespace Sim
{
class IActivity;
}

// The record from which the scheduler makes ESimulate: its id and the system to step.
struct SimEventData : public Event::StaticData
{
    Sim::ITaskable *fSystem;
};

class SimSystem : public UTL::COM::Object, public Sim::ITaskable
{
  public:
    // Speed steps at or below this many seconds do not advance the clock.
    static constexpr float kMinTimeStep = 1e-6f;

    static void *operator new(std::size_t size);
    static void operator delete(void *system, std::size_t size);

    SimSystem();
    ~SimSystem() override;
    SimSystem(const SimSystem &) = delete;
    SimSystem &operator=(const SimSystem &) = delete;

    // Creates the kernel activity of that name through the activity factory.
    void Start(UCrc32 kernel);
    void UpdateFrame();

    HSIMTASK__ *AddTask(const UCrc32 &name, float rate, Sim::ITaskable *handler, float phase, Sim::TaskMode mode);
    void RemoveTask(HSIMTASK__ *task);
    void ModifyTask(HSIMTASK__ *task, float rate);
    const char *GetTaskName(unsigned int priority) const;
    bool OnTask(HSIMTASK__ *task, float dT) override;
    void RunAllTasks(float variableTime);
    void CollectGarbage();
    void PauseInput(bool pause);
    void SetState(Sim::State state);
    void FetchCameras();
    float DistanceToCamera(const UMath::Vector3 &p) const;

    Sim::State GetState() const { return mState; }
    float GetTimeStep() const { return mTimeStep; }
    float GetSpeed() const { return mSpeed; }
    bool IsInputPaused() const { return mInputPaused; }
    Sim::IActivity *GetKernel() const { return mKernel; }
    const UMath::Vector4 &GetCamera(int index) const { return mCameras[index]; }
    unsigned int GetCameraTarget(int index) const { return mCameraTargets[index]; }

  private:
    void StartSubSystems();
    void StopSubSystems();
    void FlushGarbage();

    const float mScheduleStep; // the scheduler's fixed step, seconds
    float mTimeStep;           // mScheduleStep x mSpeed
    float mTargetSpeed;
    float mSpeed;
    int mEvent; // the scheduler task that fires ESimulate; -1 when none
    Sim::State mState;
    SimEventData mEventData;
    Sim::IActivity *mKernel;
    HACTIVITY__ *mKernelHandle; // to notice a kernel that was released and collected
    bool mInputPaused;
    HSIMTASK__ *mWorldUpdate;
    HSIMTASK__ *mSimStart;
    HSIMTASK__ *mSimEnd;
    HSIMTASK__ *mSimFrameEnd;
    Attrib::Gen::system mAttribs;
    UMath::Vector4 mCameras[2];     // simulation axes; w is 1 once fetched
    unsigned int mCameraTargets[2]; // world ids of what the cameras follow; 0 for none
    HSIMPROFILE__ *mTasksProfile;   // unused
};

// Program-wide state of the simulation.
namespace Sim
{
namespace Internal
{
extern SimSystem *mSystem;  // null when no simulation exists
extern eUserMode mUserMode; // as given to Sim::Init
extern float mTime;         // simulated seconds since Sim::Init
extern unsigned int mTick;  // steps since Sim::Init
extern float mFrameTime;    // simulated seconds since the renderer's frame counter last changed
extern int mRenderFrame;    // the renderer's frame counter as last seen
extern float mProfileTime;  // milliseconds spent running tasks since Sim::StartProfile
extern int mCallCount;      // steps run since Sim::StartProfile
} // namespace Internal
} // namespace Sim
