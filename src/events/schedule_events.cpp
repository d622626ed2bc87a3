// The work of the scheduling, simulation and system events.
#include "events/schedule_events.h"

#include "audio/snd_camera.h"
#include "audio/sound_control.h"
#include "base/fastmem.h"
#include "cars/car_loader_entry.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "main/scheduler.h"
#include "sim/sim.h"
#include "world/wcollision_mgr.h"

#include <cmath>

namespace
{
typedef EScheduleEventUpdate::StaticData DelayRecord;
constexpr const char *kDelayRecordName = "EScheduleEvent";

// Null while there is no scheduler, so both users test the result before touching a task.
Schedule *SimRateSchedule()
{
    return Scheduler::fgScheduler != nullptr ? Scheduler::fgScheduler->fSchedule_SimRate : nullptr;
}

// One player's probe: the segment ahead of the car against the static world.
void ProbePlayer(int player)
{
    const float length = AudioWorldTest::ProbeLength(SndCamera::m_WorldCarVel[player]);
    if (length <= 0.0f)
        return;
    const bVector3 &p = SndCamera::m_v3WorldCarPos[player];
    const bVector3 &d = SndCamera::m_v3WorldCarDir[player];
    // World (x, y, z) to simulation axes (-y, z, x).
    const UMath::Vector3 pos{-p.y, p.z, p.x};
    const UMath::Vector3 dir{-d.y, d.z, d.x};
    // The end point is length metres ahead only if the direction has unit length, which is taken
    // for granted here.
    const UMath::Vector4 segment[2] = {
        {pos.x, pos.y, pos.z, 1.0f},
        {pos.x + length * dir.x, pos.y + length * dir.y, pos.z + length * dir.z, 1.0f},
    };
    WCollisionMgr collision(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    if (!collision.CheckHitWorld(segment, info, WCollisionMgr::kHit_Barriers) || !info.HitSomething())
        return;
    // The dot product of travel and surface normal: near 1 or -1 for a wall met head-on, near 0
    // for one the car runs alongside. The absolute value makes the side the normal points to
    // irrelevant. With unit vectors, 0.2 drops walls met at less than about 11.5 degrees.
    const float facing = dir.x * info.fNormal.x + dir.y * info.fNormal.y + dir.z * info.fNormal.z;
    if (std::fabs(facing) < AudioWorldTest::kMinFacing)
        return;
    MAudioReflection reflection(player, info.fDist, false);
    reflection.SetPort(UCrc32(stringhash32("FRONT_BARRIER")));
    reflection.Deliver();
}
} // namespace

namespace AudioWorldTest
{
float ProbeLength(float speed)
{
    // The cap comes first, then the minimum: 60 m/s gives 24, cut to 20; 25 m/s gives 10; 5 m/s
    // gives 2, which becomes 0 and tells ProbePlayer to skip the probe.
    const float length = std::fmin(speed * kProbeSecondsAhead, kMaxProbeLength);
    return length < kMinProbeLength ? 0.0f : length;
}
} // namespace AudioWorldTest

void ESimulate::ActAtDrain()
{
    Sim::Update();
}

// Builds a record that outlives this event and hands it to a scheduler task as the data of
// EScheduleEventUpdate, which tests the time, fires the list and frees the record.
void EScheduleEvent::ActAtDrain()
{
    // Tested before the allocation, so no record is made without a task to carry it.
    Schedule *schedule = SimRateSchedule();
    if (schedule == nullptr)
        return;
    auto *record = static_cast<DelayRecord *>(gFastMem.Alloc(sizeof(DelayRecord), kDelayRecordName));
    record->fEventID = EScheduleEventUpdate::kEventID;
    // The record points to itself so that the update event can find the block it has to free.
    record->fStaticData = record;
    record->fEventList = fEventList;
    // Stored as an absolute time: a delay of 2 set at 12.5 is due at 14.5.
    record->fExecuteOnSimTime = Sim::GetTime() + fTimeDelay;
    record->fResetCount = 0;
    // The handle goes into the record after the task is added; the update needs it to remove that
    // task.
    record->fTaskHandle = schedule->AddTask(static_cast<int>(EScheduleEventUpdate::kEventID), record, 0, false, 0, 0);
}

void EScheduleEventUpdate::ActAtDrain()
{
    // Delays count simulation time only: nothing while the game is paused.
    if (Sim::GetState() == Sim::STATE_IDLE || Sim::GetTime() < fExecuteOnSimTime)
        return;
    new EFireEventList(fEventList, 0, 0);
    // The record goes with its task, once: a second update of the same record finds no task.
    Schedule *schedule = SimRateSchedule();
    // Only a successful removal allows the free, and the size and name must match those given to
    // Alloc.
    if (schedule != nullptr && schedule->RemoveTask(fTaskHandle))
        gFastMem.Free(fStaticData, sizeof(DelayRecord), kDelayRecordName);
}

void ECommitAudioAssets::ActAtDrain()
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->CommitAssets();
}

void ECommitRenderAssets::ActAtDrain()
{
    TheCarLoader.BeginLoading(nullptr, 0);
}

void EAudioWorldTest::ActAtDrain()
{
    if (TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING || !IsSoundEnabled)
        return;
    // The player number indexes SndCamera's per-player arrays, so the count is held to
    // kMaxPlayers.
    const int players = SndCamera::NumPlayers < SndCamera::kMaxPlayers ? SndCamera::NumPlayers : SndCamera::kMaxPlayers;
    for (int i = 0; i < players; ++i)
        ProbePlayer(i);
}
