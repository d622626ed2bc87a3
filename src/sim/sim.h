#pragma once
// The free functions through which the program reaches the running simulation. A simulation
// exists from Sim::Init (a world load begins) to Sim::Shutdown (the track unloads); each
// Sim::Update is one fixed step, run by the scheduler's ESimulate event. Without a simulation the
// queries read 0 (or STATE_NONE) and the operations do nothing. Main thread only.
#include "sim/istate_manager.h"

class SimRandom;
class UCrc32;
struct HSIMTASK__;

namespace UMath
{
struct Vector3;
}

namespace Sim
{
class ITaskable;

enum eUserMode
{
    USER_SINGLE = 0,
    USER_SPLIT_SCREEN = 1,
    USER_ONLINE = 2,
};

// How a task is run: on every simulation step with the fixed step, or once per rendered frame
// with the simulated time of that frame.
enum TaskMode
{
    TASK_FRAME_FIXED = 0,
    TASK_FRAME_VARIABLE = 1,
};

// Creates the simulation with the kernel activity of that name (none when no prototype has it).
void Init(UCrc32 kernel, eUserMode mode);
void Shutdown();
bool Exists();
State GetState();
// One simulation step.
void Update();
// Pauses player input; called every frame of the reduced loop.
void Suspend();
// Simulated seconds since Sim::Init; 0 when none exists.
float GetTime();
// Steps taken since Sim::Init; kept after Shutdown until the next Init.
unsigned int GetTick();
// Simulated seconds of the current step: the scheduler's step times the speed.
float GetTimeStep();
// Simulation speed: 1 at normal speed, below 1 in slow motion, 0 when stopped or none exists.
float GetSpeed();
// Simulated seconds since the renderer's frame counter last changed.
float GetFrameTimeElapsed();
eUserMode GetUserMode();
// The simulation's replayable generator; reset by Init and Shutdown.
SimRandom &GetRandom();
void StartProfile();
// Metres from p to the nearer player camera; 0 before the cameras are first fetched.
float DistanceToCamera(const UMath::Vector3 &p);
// Moves the world-streaming focus to p (simulation axes).
void SetStream(const UMath::Vector3 &p, bool blocking);
// Whether one more rigid (or simple rigid) body may be spawned near p; may dispose of idle props
// to make room for a later call.
bool CanSpawnRigidBody(const UMath::Vector3 &p, bool forced);
bool CanSpawnSimpleRigidBody(const UMath::Vector3 &p, bool forced);

// Tasks: null when refused (no simulation, a name missing from the task order, or 1000 tasks).
HSIMTASK__ *AddTask(const UCrc32 &name, float rate, ITaskable *handler, float phase, TaskMode mode);
void RemoveTask(HSIMTASK__ *task, ITaskable *handler);
void ModifyTask(HSIMTASK__ *task, float rate);
void ProfileTask(HSIMTASK__ *task, const char *name);
// The name at that place of the task order; null without a simulation or past the order's end.
const char *GetTaskName(unsigned int priority);
} // namespace Sim
