/*
 * Advances the simulation by one step per UpdateFrame: it destroys what was released earlier, asks
 * the kernel activity for speed and state, and when active runs the tasks with the scaled step.
 * The system handles some tasks itself, moving bodies, triggers, events, player input and models
 * on in OnTask. The constructor starts the subsystems and adds these tasks, and Start creates the
 * kernel. The clock and frame counters are shared through Sim::Internal.
 */
#include "sim/sim_system.h"

#include "ai/ai_target.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "gameplay/iplayer.h"
#include "input/action_queue.h"
#include "input/ifeedback.h"
#include "main/event_sequencer.h"
#include "main/scheduler.h"
#include "physics/physics_object.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"
#include "render/eview.h"
#include "render/display_frame.h"
#include "sim/iactivity.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/istate_manager.h"
#include "sim/itime_manager.h"
#include "sim/sim_activity.h"
#include "sim/sim_entity.h"
#include "sim/sim_model.h"
#include "sim/sim_subsystem.h"
#include "sim/sim_surface.h"
#include "sim/sim_task.h"
#include "vehicle/iinput.h"
#include "vehicle/iinput_player.h"
#include "world/wgrid.h"
#include "world/wtrigger_manager.h"

#include <cmath>

namespace Sim
{
namespace Internal
{
SimSystem *mSystem = nullptr;
eUserMode mUserMode = USER_SINGLE;
float mTime = 0.0f;
unsigned int mTick = 0;
// Simulated time gathered since a drawn frame was last noticed; UpdateFrame hands it to the
// variable-rate tasks and starts again.
float mFrameTime = 0.0f;
int mRenderFrame = 0;
float mProfileTime = 0.0f;
int mCallCount = 0;
} // namespace Internal

SubSystem *SubSystem::mHead = nullptr;

const SubSystem *SubSystem::FindInit(unsigned int key)
{
    // Records are pushed on the front, so of two with the same key the one constructed last is
    // found.
    for (const SubSystem *s = mHead; s != nullptr; s = s->mNext)
        if (s->mSig.GetValue() == key && s->mInit != nullptr)
            return s;
    return nullptr;
}

const SubSystem *SubSystem::FindRestore(unsigned int key)
{
    for (const SubSystem *s = mHead; s != nullptr; s = s->mNext)
        if (s->mSig.GetValue() == key && s->mRestore != nullptr)
            return s;
    return nullptr;
}
} // namespace Sim

namespace
{
// The standard simulation step, for a system made before the scheduler exists.
constexpr float kStandardStep = 1.0f / 60.0f;

float SchedulerStep()
{
    return Scheduler::fgScheduler != nullptr ? Scheduler::fgScheduler->GetTimeStep() : kStandardStep;
}

const unsigned int kESimulateID = stringhash32("ESimulate");

// A queue follows the pause only when its "controller" collection says it is "Pauseable".
bool IsPauseable(const ActionQueue &queue)
{
    // A queue without a controller collection, or whose collection lacks the attribute, counts as
    // not pauseable and is left alone.
    const Attrib::Collection *controller =
        Attrib::FindCollection(Attrib::Gen::controller::ClassKey(), queue.GetConfig());
    const void *pauseable = controller != nullptr ? controller->GetData(Attrib::Gen::Hash32("Pauseable"), 0) : nullptr;
    return pauseable != nullptr && *static_cast<const unsigned char *>(pauseable) != 0;
}
} // namespace

void *SimSystem::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SimSystem");
}

void SimSystem::operator delete(void *system, std::size_t size)
{
    gFastMem.Free(system, static_cast<unsigned>(size), "SimSystem");
}

SimSystem::SimSystem()
    : UTL::COM::Object(3), Sim::ITaskable(this), mScheduleStep(SchedulerStep()), mTimeStep(mScheduleStep),
      mTargetSpeed(1.0f), mSpeed(1.0f), mEvent(-1), mState(Sim::STATE_NONE), mEventData(), mKernel(nullptr),
      mKernelHandle(nullptr), mInputPaused(false), mWorldUpdate(nullptr), mSimStart(nullptr), mSimEnd(nullptr),
      mSimFrameEnd(nullptr), mAttribs(Attrib::kDefaultCollectionKey), mCameras(), mCameraTargets(),
      mTasksProfile(nullptr)
{
    mEventData.fEventID = kESimulateID;
    mEventData.fSystem = this;
    if (Scheduler::fgScheduler != nullptr)
        mEvent = Scheduler::fgScheduler->fSchedule_SimRate->AddTask(static_cast<int>(kESimulateID), &mEventData, 0,
                                                                    false, 0, 0);
    else
        bReleasePrintf("SimSystem: no scheduler, ESimulate not scheduled\n");
    StartSubSystems();
    mSimStart = AddTask("SimStart", 1.0f, this, 0.0f, Sim::TASK_FRAME_FIXED);
    mWorldUpdate = AddTask("WorldUpdate", 1.0f, this, 0.0f, Sim::TASK_FRAME_FIXED);
    // Shares the "SimEnd" entry, and so its priority, with the fixed task below. The modes differ,
    // and OnTask tells the two apart by handle.
    mSimFrameEnd = AddTask("SimEnd", 1.0f, this, 0.0f, Sim::TASK_FRAME_VARIABLE);
    mSimEnd = AddTask("SimEnd", 1.0f, this, 0.0f, Sim::TASK_FRAME_FIXED);
}

SimSystem::~SimSystem()
{
    if (mKernel != nullptr)
    {
        mKernel->Release();
        mKernel = nullptr;
    }
    RemoveTask(mSimStart);
    RemoveTask(mWorldUpdate);
    RemoveTask(mSimFrameEnd);
    RemoveTask(mSimEnd);
    // Runs before the tasks are destroyed, so that a destructor can still remove its own, and
    // before the subsystems stop.
    CollectGarbage();
    FlushGarbage();
    SimTask::DestroyAll();
    StopSubSystems();
    if (mEvent != -1 && Scheduler::fgScheduler != nullptr)
        Scheduler::fgScheduler->fSchedule_SimRate->RemoveTask(mEvent);
}

void SimSystem::Start(UCrc32 kernel)
{
    mKernel = Sim::IActivity::CreateInstance(kernel, Sim::Param(UCrc32(), UCrc32(), nullptr));
    // Kept so that UpdateFrame can notice a destroyed kernel by lookup, without touching the
    // object.
    mKernelHandle = mKernel != nullptr ? mKernel->GetInstanceHandle() : nullptr;
}

void SimSystem::StartSubSystems()
{
    for (unsigned int i = 0; i < mAttribs.Num_SimSubSystems(); ++i)
        if (const Sim::SubSystem *s = Sim::SubSystem::FindInit(mAttribs.SimSubSystems(i).GetHash32()))
            s->mInit();
}

void SimSystem::StopSubSystems()
{
    // Stops in the reverse of the starting order: entries 0, 1, 2 are stopped as 2, 1, 0. Testing
    // before the decrement keeps the unsigned index right for an empty list too.
    for (unsigned int i = mAttribs.Num_SimSubSystems(); i-- != 0;)
        if (const Sim::SubSystem *s = Sim::SubSystem::FindRestore(mAttribs.SimSubSystems(i).GetHash32()))
            s->mRestore();
}

void SimSystem::UpdateFrame()
{
    using namespace Sim::Internal;
    CollectGarbage();
    // A kernel released by the game mode itself is gone now; it is never consulted after that.
    if (mKernel != nullptr && Sim::IActivity::FindInstance(mKernelHandle) != mKernel)
        mKernel = nullptr;
    if (mKernel != nullptr)
    {
        Sim::ITimeManager *time = nullptr;
        if (mKernel->QueryInterface(&time))
            mSpeed = time->OnManageTime(mScheduleStep, mSpeed);
        Sim::IStateManager *state = nullptr;
        if (mKernel->QueryInterface(&state))
        {
            SetState(state->OnManageState(mState));
            PauseInput(state->ShouldPauseInput());
        }
    }
    else
    {
        mState = Sim::STATE_NONE;
        mSpeed = 1.0f;
    }
    // At a step of 1/60 a speed of 0.5 gives 1/120. A speed that brings the step to kMinTimeStep
    // or below halts the tasks just as a state other than STATE_ACTIVE does.
    mTimeStep = mScheduleStep * mSpeed;
    if (mState == Sim::STATE_ACTIVE && mTimeStep > kMinTimeStep)
    {
        unsigned int start = bGetTicker();
        mTime += mTimeStep;
        ++mTick;
        // Stays 0 in a step that sees no new frame. With steps of 1/60 and a new frame at every
        // second one, it runs 1/30, 0, 1/30, 0.
        float variableTime = 0.0f;
        // The frames drawn, not the retraces seen: those follow the wall clock, and an input
        // recording's replay must give the tasks their variable time at the same steps.
        if (eFrameCounter != mRenderFrame)
        {
            mRenderFrame = eFrameCounter;
            variableTime = mFrameTime;
            mFrameTime = 0.0f;
        }
        mFrameTime += mTimeStep;
        RunAllTasks(variableTime);
        mProfileTime += bGetTickerDifference(start);
        ++mCallCount;
    }
    else
    {
        // Keeps up with frames drawn during a halt and drops the gathered time, so that the first
        // step afterwards hands over nothing stale.
        mRenderFrame = eFrameCounter;
        mFrameTime = 0.0f;
    }
}

HSIMTASK__ *SimSystem::AddTask(const UCrc32 &name, float rate, Sim::ITaskable *handler, float phase, Sim::TaskMode mode)
{
    if (SimTask::Count() >= SimTask::kMaxTasks)
        return nullptr;
    // The position in SimTasks is the task's priority: a name at entry 3 gets priority 3. A name
    // that is not listed gets no task, and the caller gets null.
    for (unsigned int i = 0; i < mAttribs.Num_SimTasks(); ++i)
    {
        const Attrib::StringKey &key = mAttribs.SimTasks(i);
        if (key.GetHash32() == name.GetValue() && key.GetString() != nullptr)
            return (new SimTask(rate, handler, phase, i, mode))->GetHandle();
    }
    return nullptr;
}

const char *SimSystem::GetTaskName(unsigned int priority) const
{
    if (priority >= mAttribs.Num_SimTasks())
        return nullptr;
    return mAttribs.SimTasks(priority).GetString();
}

void SimSystem::RemoveTask(HSIMTASK__ *task)
{
    // Only marked here and left to CollectRemoved at the start of the next step, so a handler may
    // remove a task, its own included, while the tasks are being run.
    if (SimTask *t = SimTask::Find(task))
        t->MarkDirty();
}

void SimSystem::ModifyTask(HSIMTASK__ *task, float rate)
{
    if (SimTask *t = SimTask::Find(task))
        t->SetRate(rate);
}

void SimSystem::RunAllTasks(float variableTime)
{
    SimTask::UpdateAll(mTimeStep, variableTime);
}

bool SimSystem::OnTask(HSIMTASK__ *task, float dT)
{
    if (task == nullptr)
        return false;
    if (task == mSimStart)
    {
        // Taken first, so that later DistanceToCamera calls in this step measure from the same
        // points.
        FetchCameras();
        SimpleRigidBody::Update(dT, nullptr);
        // Matched by the PopSP in the mSimEnd task. Both tasks have the same rate and mode, which
        // keeps pushes and pops paired.
        RigidBody::PushSP(nullptr);
        RigidBody::Update(dT);
        AITarget::TrackAll();
        return true;
    }
    if (task == mWorldUpdate)
    {
        if (WTriggerManager::Exists())
            WTriggerManager::Get().Update(dT);
        WGridManagedDynamicElem::UpdateElems();
        EventSequencer::UpdateDelta(dT);
        for (IInputPlayer *player : IInputPlayer::GetList())
            player->FetchInput();
        SimSurface::UpdateSystem();
        return true;
    }
    if (task == mSimFrameEnd)
    {
        // dT is the time gathered between drawn frames, not the step, as this task was added with
        // TASK_FRAME_VARIABLE.
        for (IModel *model : IModel::GetList())
            model->OnProcessFrame(dT);
        return true;
    }
    if (task == mSimEnd)
    {
        RigidBody::PopSP();
        return true;
    }
    return false;
}

// Physics objects, activities, models, entities, then removed tasks: a destructor's release into a
// class collected earlier waits for the next step.
void SimSystem::CollectGarbage()
{
    // A model released by an activity's destructor goes in this same pass, while one released by
    // an entity's destructor stays until the next, as models are collected before entities.
    PhysicsObject::GetGC().Collect();
    Sim::Activity::GetGC().Collect();
    Sim::Model::GetGC().Collect();
    Sim::Entity::GetGC().Collect();
    SimTask::CollectRemoved();
}

// Collects twice, because destructors run in the first pass may release further objects of the
// class.
template <typename T>
static void FlushCollector()
{
    T::GetGC().Collect();
    T::GetGC().Shutdown();
    T::GetGC().Collect();
}

void SimSystem::FlushGarbage()
{
    FlushCollector<PhysicsObject>();
    FlushCollector<Sim::Activity>();
    FlushCollector<Sim::Model>();
    FlushCollector<Sim::Entity>();
}

void SimSystem::SetState(Sim::State state)
{
    if (state != mState)
        mState = state;
}

void SimSystem::PauseInput(bool pause)
{
    if (pause == mInputPaused)
        return;
    mInputPaused = pause;
    const auto &players = IPlayer::GetList(PLAYER_LOCAL);
    if (pause)
    {
        for (unsigned int i = 0; i < players.size(); ++i)
        {
            IFeedback *feedback = players[i]->GetFFB();
            if (feedback != nullptr)
            {
                feedback->PauseEffects();
                feedback->ResetEffects();
            }
        }
    }
    for (ActionQueue *queue : ActionQueue::GetList())
    {
        // Picks queues whose state is the opposite of the one wanted: pausing touches enabled
        // queues, resuming disabled ones.
        if (queue->IsEnabled() == pause && IsPauseable(*queue))
            queue->Enable(!pause);
    }
    for (unsigned int i = 0; i < players.size(); ++i)
    {
        IPlayer *player = players[i];
        if (!player->IsLocal() || player->GetSimable() == nullptr)
            continue;
        // Cleared on pause and on resume alike, so that a control held at the change does not stay
        // applied.
        IInput *input = nullptr;
        if (player->GetSimable()->QueryInterface(&input))
            input->ClearInput();
    }
}

void SimSystem::FetchCameras()
{
    for (int i = 0; i < 2; ++i)
    {
        // w records whether a camera was found, 1 or 0, and a target of 0 means none.
        mCameras[i] = UMath::Vector4{0.0f, 0.0f, 0.0f, 0.0f};
        mCameraTargets[i] = 0;
    }
    const EVIEW_ID views[2] = {EVIEW_PLAYER1, EVIEW_PLAYER2};
    for (int i = 0; i < 2; ++i)
    {
        CameraMover *mover = eGetView(views[i])->GetCameraMover();
        if (!mover)
        {
            // One player: the second camera stands where the first does.
            if (i == 1)
                mCameras[1] = mCameras[0];
            continue;
        }
        if (mover->pCamera)
        {
            const bVector3 &p = mover->pCamera->CurrentKey.Position; // render axes
            // Turns render axes into simulation axes: a render position (1, 2, 3) becomes (-2, 3,
            // 1).
            mCameras[i] = UMath::Vector4{-p.y, p.z, p.x, 1.0f};
        }
        if (CameraAnchor *anchor = mover->GetAnchor())
            mCameraTargets[i] = anchor->mWorldID;
    }
}

float SimSystem::DistanceToCamera(const UMath::Vector3 &p) const
{
    float d[2];
    for (int i = 0; i < 2; ++i)
    {
        float x = p.x - mCameras[i].x, y = p.y - mCameras[i].y, z = p.z - mCameras[i].z;
        d[i] = std::sqrt(x * x + y * y + z * z);
    }
    // The smaller distance wins: for a point at (3, 4, 0) with cameras at the origin and at (10,
    // 0, 0), 5 beats about 8.06. Without a first camera its w is 0, which makes the answer 0.
    float first = mCameras[0].w * d[0];
    return first < d[1] ? first : d[1];
}
