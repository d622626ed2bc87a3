/*
 * Runs the one simulation through free functions that forward to the SimSystem in
 * Internal::mSystem. Init creates and starts it, Update advances it by a frame and Shutdown
 * destroys it. Without a system the forwarding calls do nothing or answer with STATE_NONE, zero or
 * null, so callers need no check of their own. The rest steers the track streamer and keeps the
 * number of physics bodies within limits by killing disposable props.
 */
#include "sim/sim.h"

#include "base/bprintf.h"
#include "base/sim_random.h"
#include "base/umath.h"
#include "main/event_sequencer.h"
#include "physics/icollision_body.h"
#include "physics/idisposable.h"
#include "physics/irigidbody.h"
#include "physics/rigid_body.h"
#include "physics/simple_rigid_body.h"
#include "render/display_frame.h"
#include "sim/isimable.h"
#include "sim/sim_collision.h"
#include "sim/sim_system.h"
#include "track/track_streamer.h"

namespace
{
// Bodies beyond which a spawn must first dispose of idle props.
constexpr unsigned int kRigidBodyLimit = 52;
constexpr unsigned int kRigidBodyLimitForced = 64;
constexpr int kSimpleBodyLimit = 72;
constexpr int kSimpleBodyLimitForced = 96;

// The simable of a disposable that may go; null when it must be kept or has no simable.
ISimable *DisposableSimable(IDisposable *disposable)
{
    if (disposable->IsRequired())
        return nullptr;
    ISimable *simable = nullptr;
    // simable starts as null, so a query that leaves it unset yields the null result promised
    // above.
    disposable->QueryInterface(&simable);
    return simable;
}
} // namespace

namespace Sim
{
void Init(UCrc32 kernel, eUserMode mode)
{
    using namespace Internal;
    // A second Init changes nothing: the running simulation stays, and the new kernel and mode are
    // dropped.
    if (mSystem != nullptr)
    {
        bReleasePrintf("Sim::Init: a simulation already exists\n");
        return;
    }
    mRenderFrame = eFrameCounter;
    mTime = 0.0f;
    mTick = 0;
    mFrameTime = 0.0f;
    CreateCollisionDispatcher();
    mUserMode = mode;
    GetRandom().Reset();
    // Stored before Start runs, so Sim functions called during Start already reach the system;
    // those called from its constructor still find none.
    mSystem = new SimSystem();
    mSystem->Start(kernel);
    EventSequencer::Reset(mTime);
}

void Shutdown()
{
    using namespace Internal;
    if (mSystem != nullptr)
    {
        // The pointer is cleared only after the delete, so Exists is still true while the
        // destructor runs.
        delete mSystem;
        mSystem = nullptr;
    }
    // After the system, whose last collection destroys the physics objects that take part.
    DestroyCollisionDispatcher();
    GetRandom().Reset();
    mTime = 0.0f;
}

bool Exists()
{
    return Internal::mSystem != nullptr;
}

State GetState()
{
    return Internal::mSystem != nullptr ? Internal::mSystem->GetState() : STATE_NONE;
}

void Update()
{
    if (Internal::mSystem != nullptr)
        Internal::mSystem->UpdateFrame();
}

void Suspend()
{
    if (Internal::mSystem != nullptr)
        Internal::mSystem->PauseInput(true);
}

float GetTime()
{
    // Read without a check for a system; Init and Shutdown both set it to zero.
    return Internal::mTime;
}

unsigned int GetTick()
{
    return Internal::mTick;
}

float GetTimeStep()
{
    return Internal::mSystem != nullptr ? Internal::mSystem->GetTimeStep() : 0.0f;
}

float GetSpeed()
{
    return Internal::mSystem != nullptr ? Internal::mSystem->GetSpeed() : 0.0f;
}

float GetFrameTimeElapsed()
{
    return Internal::mSystem != nullptr ? Internal::mFrameTime : 0.0f;
}

eUserMode GetUserMode()
{
    return Internal::mUserMode;
}

SimRandom &GetRandom()
{
    // Built on first use and shared by all callers, so each draw affects the numbers that the
    // others get.
    static SimRandom random;
    return random;
}

void StartProfile()
{
    Internal::mProfileTime = 0.0f;
    Internal::mCallCount = 0;
}

float DistanceToCamera(const UMath::Vector3 &p)
{
    // Zero also means a point at the camera; a caller that must tell the two apart asks Exists
    // first.
    return Internal::mSystem != nullptr ? Internal::mSystem->DistanceToCamera(p) : 0.0f;
}

void SetStream(const UMath::Vector3 &p, bool blocking)
{
    if (Internal::mSystem == nullptr)
        return;
    // For example, p = (1, 2, 3) becomes (3, -1, 2).
    const bVector3 position(p.z, -p.x, p.y); // the streamer works in the renderer's axes
    TheTrackStreamer.ClearStreamingPositions();
    TheTrackStreamer.SetStreamingPosition(0, &position);
    if (!blocking)
    {
        TheTrackStreamer.ServiceGameState();
        TheTrackStreamer.ServiceNonGameState();
        return;
    }
    // The blocking path pauses input and does not resume it here. The position is set again once
    // loading is complete, before the game-state service runs.
    Internal::mSystem->PauseInput(true);
    TheTrackStreamer.ServiceNonGameState();
    TheTrackStreamer.BlockUntilLoadingComplete();
    TheTrackStreamer.SetStreamingPosition(0, &position);
    TheTrackStreamer.ServiceGameState();
}

// A kill takes effect at the next collection, so a call that had to dispose of a body still
// answers false.
bool CanSpawnRigidBody(const UMath::Vector3 &p, bool forced)
{
    // Unforced, 51 bodies pass and 52 or more do not; disposal starts at 53. Forcing moves both
    // thresholds up to 64.
    const unsigned int limit = forced ? kRigidBodyLimitForced : kRigidBodyLimit;
    if (RigidBody::mCount > limit)
    {
        ISimable *farthest = nullptr;
        float best = 0.0f;
        for (IDisposable *disposable : IDisposable::GetList())
        {
            ISimable *simable = DisposableSimable(disposable);
            ICollisionBody *body = nullptr;
            // Only sleeping bodies may go, so a prop that is still moving does not vanish.
            if (simable == nullptr || !simable->QueryInterface(&body) || !body->IsSleeping())
                continue;
            const IRigidBody *rigid = simable->GetRigidBody();
            if (rigid == nullptr)
                continue;
            const UMath::Vector3 &q = rigid->GetPosition();
            float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
            // Squared distances are enough to find the farthest. As best starts at zero and the
            // test is strict, a body exactly at p is not chosen.
            float distance = dx * dx + dy * dy + dz * dz;
            if (distance > best)
            {
                best = distance;
                farthest = simable;
            }
        }
        if (farthest != nullptr)
            farthest->Kill();
    }
    return RigidBody::mCount < limit;
}

// One pass over the disposables: a prop killed earlier and not yet collected is killed (and
// counted) again, as the count it still adds to goes at the next collection too.
bool CanSpawnSimpleRigidBody(const UMath::Vector3 &, bool forced)
{
    const int limit = forced ? kSimpleBodyLimitForced : kSimpleBodyLimit;
    // The cast keeps the subtraction signed: 71 bodies give -1 and skip the loop, where unsigned
    // arithmetic would wrap. The lower limit applies even when forced: 80 bodies give 8, so up to
    // nine props are killed, and the answer is yes because 80 is below 96.
    int excess = static_cast<int>(SimpleRigidBody::mCount) - kSimpleBodyLimit;
    const auto &disposables = IDisposable::GetList();
    for (unsigned int i = 0; i < disposables.size() && excess >= 0; ++i)
    {
        ISimable *simable = DisposableSimable(disposables[i]);
        if (simable == nullptr || !simable->IsRigidBodySimple())
            continue;
        simable->Kill();
        --excess;
    }
    return static_cast<int>(SimpleRigidBody::mCount) < limit;
}

// The handle is what RemoveTask and ModifyTask need later; null means no system existed and
// nothing was added.
HSIMTASK__ *AddTask(const UCrc32 &name, float rate, ITaskable *handler, float phase, TaskMode mode)
{
    return Internal::mSystem != nullptr ? Internal::mSystem->AddTask(name, rate, handler, phase, mode) : nullptr;
}

// The task is found by its handle alone; the handler argument is ignored.
void RemoveTask(HSIMTASK__ *task, ITaskable *)
{
    if (Internal::mSystem != nullptr)
        Internal::mSystem->RemoveTask(task);
}

void ModifyTask(HSIMTASK__ *task, float rate)
{
    if (Internal::mSystem != nullptr)
        Internal::mSystem->ModifyTask(task, rate);
}

// Accepts the call and has no effect.
void ProfileTask(HSIMTASK__ *, const char *) {}

const char *GetTaskName(unsigned int priority)
{
    return Internal::mSystem != nullptr ? Internal::mSystem->GetTaskName(priority) : nullptr;
}
} // namespace Sim
