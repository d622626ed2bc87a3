// The race status's route and tables: the checkpoint list and its beacon, the route measured
// along the road network with its shortcuts, and the lap, checkpoint and speed-trap tables.
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/bprintf.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gtrigger.h"
#include "render/emitter_system.h"
#include "track/world_model.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const uint32_t kOpenWorldSpeedTrapKey = Attrib::StringToKey("OpenWorldSpeedTrap");

// A road's 16-bit length field spans 0 to 4000 m.
constexpr float kRoadLengthUnit = 4000.0f / 65535.0f;
// Steps of at least this much drive a navigator off its starting segment (m).
constexpr float kMinLeaveStep = 0.01f;
// More steps than any segment needs: a navigator that cannot leave (a dead end) gives up.
constexpr int kMaxLeaveSteps = 10000;
// How far from the finish the route is marked, in 1-m steps.
constexpr int kFinishMarkSteps = 100;

// Every number a road can carry as its shortcut (255 is "none"); the path finder reads the
// allowance of each shortcut it meets, so the table covers them all.
constexpr unsigned int kShortcutTableSize = WRoad::kNoShortcut + 1u;

// Straight-line distance, used as the length of a stretch when no route along the roads can be
// had.
float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// One path found for a stretch: its length and the roads it uses (ascending, once each).
struct RoutePath
{
    float mLength; // m
    std::vector<int> mRoads;
};

// Reduces the navigator's current path to the roads it runs on. The result must stay sorted and
// free of duplicates: ScaleShortcut feeds it to std::set_difference, which needs sorted input, and
// a road listed twice would add its length twice.
std::vector<int> PathRoads(const WRoadNav &nav)
{
    std::vector<int> roads;
    for (int i = 0; i < nav.GetNumPathSegments(); ++i)
    {
        const unsigned int index = nav.GetPathSegment(i);
        if (index >= WRoadNetwork::GetNumSegments())
            continue;
        const WRoadSegment &segment = WRoadNetwork::GetSegment(index);
        // Decision segments join roads and belong to none of them.
        if ((segment.fFlags & WRoadSegment::kDecision) != 0 || segment.fRoadID < 0 ||
            static_cast<unsigned int>(segment.fRoadID) >= WRoadNetwork::GetNumRoads())
            continue;
        roads.push_back(segment.fRoadID);
    }
    std::sort(roads.begin(), roads.end());
    roads.erase(std::unique(roads.begin(), roads.end()), roads.end());
    return roads;
}

// The shorter path's own roads count (l - s + R) / R times their length, so that taking the
// shortcut measures as long as the way round.
void ScaleShortcut(const RoutePath &shorter, const RoutePath &longer)
{
    // Roads that both paths share are left out, because scaling them would lengthen the longer
    // path as well and the gap between the two would remain.
    std::vector<int> own;
    std::set_difference(shorter.mRoads.begin(), shorter.mRoads.end(), longer.mRoads.begin(), longer.mRoads.end(),
                        std::back_inserter(own));
    float total = 0.0f;
    for (int road : own)
        total += static_cast<float>(WRoadNetwork::GetRoad(static_cast<unsigned int>(road)).nLength) * kRoadLengthUnit;
    // With no road of its own, or only roads of zero length, the shorter path has nothing to
    // stretch, and the division below would be by zero.
    if (total <= 0.0f)
        return;
    // Fixed point with 256 as factor 1. Example: paths of 800 and 1000 m, the shorter with 400 m
    // of its own roads, give (200 + 400) / 400 = 1.5, stored as 384. Those 400 m then count as
    // 600, which brings 800 up to 1000. The caller must pass the paths in order of length, or the
    // factor could fall below 1 or even below zero.
    const float scale = (longer.mLength - shorter.mLength + total) / total * 256.0f;
    // The field holds 16 bits; a larger factor saturates instead of wrapping to a small one.
    const uint16_t fixed = static_cast<uint16_t>(std::min(scale, 65535.0f));
    for (int road : own)
        WRoadNetwork::GetRoad(static_cast<unsigned int>(road)).nScale = fixed;
}

// Metres driven until the navigator stands on another segment.
float LeaveStartingSegment(WRoadNav &nav)
{
    // Advances in jumps to the end of the current segment until the segment index changes. The
    // loop also ends when the navigator turns invalid or the step limit is reached, and then the
    // distance asked for so far is returned.
    const int start = nav.GetSegmentInd();
    const UMath::Vector3 straight = {0.0f, 0.0f, 0.0f};
    float driven = 0.0f;
    for (int i = 0; i < kMaxLeaveSteps && nav.IsValid() && nav.GetSegmentInd() == start; ++i)
    {
        const WRoadSegment &segment = WRoadNetwork::GetSegment(static_cast<unsigned int>(nav.GetSegmentInd()));
        const float t = nav.GetSegmentTime();
        // The remaining part depends on the heading: towards node 1 the segment time grows to 1,
        // otherwise it falls to 0. On a 50 m segment at time 0.2 that leaves 40 m towards node 1
        // and 10 m the other way.
        const float left = (nav.GetNodeInd() == 1 ? 1.0f - t : t) * segment.GetLength();
        // At the very end of a segment the remainder is zero, and a zero step would never carry
        // the navigator across.
        const float step = std::max(kMinLeaveStep, left);
        nav.IncNavPosition(step, straight, 0.0f);
        driven += step;
    }
    return driven;
}

void MarkSegment(const WRoadNav &nav)
{
    // The cast to unsigned turns a negative segment index into a huge one, so this single
    // comparison rejects both ends of the range.
    if (!nav.IsValid() || static_cast<unsigned int>(nav.GetSegmentInd()) >= WRoadNetwork::GetNumSegments())
        return;
    WRoadSegment &segment = WRoadNetwork::GetSegment(static_cast<unsigned int>(nav.GetSegmentInd()));
    segment.SetFlag(WRoadSegment::kInRace, true);
    // The direction flag is written on each marking, so a segment marked again in the other
    // direction keeps the latest one.
    segment.SetFlag(WRoadSegment::kRaceRouteForward, nav.GetNodeInd() == 1);
}

// Common set-up for measuring a stretch and for marking the finish, so both move over the network
// with the same navigation and path types. Placement can fail, and both callers test IsValid
// afterwards.
void PlaceRaceRouteNav(WRoadNav &nav, const UMath::Vector3 &point, const UMath::Vector3 &direction)
{
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.SetPathType(WRoadNav::kPathRaceRoute);
    nav.InitAtPoint(point, direction, true, 1.0f);
}
} // namespace

// Checkpoints -------------------------------------------------------------------------------------

void GRaceStatus::SetNextCheckpointPos(GTrigger *trigger)
{
    // The trigger is remembered even when no beacon is shown. A null trigger, no race, or a race
    // with hidden checkpoints all remove the beacon left from the previous checkpoint.
    mNextCheckpoint = trigger;
    if (trigger != nullptr && mRaceParms != nullptr && mRaceParms->GetCheckpointsVisible())
        PlaceCheckpointBeacon(*trigger);
    else
        DestroyCheckpointBeacon();
}

void GRaceStatus::PlaceCheckpointBeacon(const GTrigger &trigger)
{
    // The model is created at the first visible checkpoint and then only moved, until
    // DestroyCheckpointBeacon deletes it.
    if (mCheckpointModel == nullptr)
        mCheckpointModel = new WorldModel(kCheckpointModelHash, nullptr, false);
    UMath::Vector3 position;
    trigger.GetPosition(position);
    // Triggers keep their position in another coordinate frame than the renderer's world, so it is
    // converted before it goes into the matrix.
    const UMath::Vector3 world = GTriggerMath::ToWorld(position);
    UMath::Matrix4 matrix = UMath::Matrix4::kIdentity;
    matrix.v3 = {world.x, world.y, world.z, 1.0f};
    mCheckpointModel->SetMatrix(matrix);
    mCheckpointModel->SetEnabledFlag(true);
    if (mCheckpointEmitter != nullptr)
        mCheckpointEmitter->SetLocalWorld(matrix);
}

void GRaceStatus::DestroyCheckpointBeacon()
{
    // Both pointers are cleared after deletion, so the call can be repeated, as happens when the
    // destructor follows a null checkpoint, and PlaceCheckpointBeacon can build a new model later.
    delete mCheckpointModel;
    mCheckpointModel = nullptr;
    if (mCheckpointEmitter != nullptr)
    {
        mCheckpointEmitter->UnSubscribe();
        delete mCheckpointEmitter;
        mCheckpointEmitter = nullptr;
    }
}

// Route -------------------------------------------------------------------------------------------

void GRaceStatus::DetermineRaceLength()
{
    // Results of the previous race are cleared before anything is tested, so a race without a
    // finish line ends up with zero lengths and no route error. Speed traps are collected in
    // either case.
    nSpeedTraps = 0;
    fRaceLength = fFirstLapLength = fSubsequentLapLength = 0.0f;
    std::fill(std::begin(mSegmentLengths), std::end(mSegmentLengths), 0.0f);
    bRaceRouteError = false;
    if (WRoadNetwork::Exists())
        WRoadNetwork::Get().ResolveShortcuts();
    if (mRaceParms != nullptr && mRaceParms->HasFinishLine())
    {
        WRoadNetwork::SetRaceFilterValid(true);
        // Point 0 is the start, 1 to n are the checkpoints and n + 1 is the finish. The arrays
        // therefore need n + 2 entries, which means kMaxSegments has to be at least
        // kMaxCheckpoints + 2 if either constant is changed.
        unsigned int n = mRaceParms->GetNumCheckpoints();
        if (n > kMaxCheckpoints)
        {
            bReleasePrintf("GRaceStatus: race %s has %u checkpoints; the route keeps the first %u\n",
                           mRaceParms->GetEventID(), n, kMaxCheckpoints);
            n = kMaxCheckpoints;
        }
        UMath::Vector3 points[kMaxSegments], directions[kMaxSegments];
        mRaceParms->GetStartPosition(points[0]);
        mRaceParms->GetStartDirection(directions[0]);
        for (unsigned int i = 0; i < n; ++i)
        {
            mRaceParms->GetCheckpointPosition(i, points[i + 1]);
            mRaceParms->GetCheckpointDirection(i, directions[i + 1]);
        }
        mRaceParms->GetFinishPosition(points[n + 1]);
        mRaceParms->GetFinishDirection(directions[n + 1]);

        const bool circuit = mRaceParms->GetIsLoopingRace();
        // A circuit has one more stretch, from the finish back to the first checkpoint, driven at
        // the start of each lap after the first.
        const unsigned int stretches = circuit ? n + 2 : n + 1;
        float total = 0.0f;
        for (unsigned int i = 0; i < stretches; ++i)
        {
            // The remainder wraps only the circuit's extra stretch. With 3 checkpoints the targets
            // are 1, 2, 3, 4 and then 1 again. With none, that last stretch leads from the finish
            // to itself.
            const int to = static_cast<int>(i % (n + 1) + 1);
            mSegmentLengths[i] = DetermineRaceSegmentLength(points, directions, static_cast<int>(i), to);
            total += mSegmentLengths[i];
        }
        if (circuit)
        {
            // Later laps skip the start stretch, and the first lap skips the one that leaves the
            // finish. Example with one checkpoint and stretches of 100, 900 and 300 m: the total
            // is 1300, a later lap 1200, the first lap 1000, and three laps make 1200 * 2 + 1000 =
            // 3400 m.
            fSubsequentLapLength = total - mSegmentLengths[0];
            fFirstLapLength = total - mSegmentLengths[n + 1];
            fRaceLength = fSubsequentLapLength * static_cast<float>(mRaceParms->GetNumLaps() - 1) + fFirstLapLength;
        }
        else
            fRaceLength = fFirstLapLength = fSubsequentLapLength = total;
        MarkRouteFromFinish(points[n + 1], directions[n + 1]);
    }
    FindRaceSpeedTraps();
}

// Measures one stretch by searching repeatedly, each time forbidding the first shortcut of the
// path just found, until a path without shortcuts remains. That path's length is the result. If
// none is found, the straight-line distance stands in and bRaceRouteError is raised for the whole
// race.
float GRaceStatus::DetermineRaceSegmentLength(const UMath::Vector3 *points, const UMath::Vector3 *directions, int from,
                                              int to)
{
    const float fallback = Distance(points[from], points[to]);
    WRoadNav nav;
    PlaceRaceRouteNav(nav, points[from], directions[from]);
    if (!nav.IsValid())
    {
        bRaceRouteError = true;
        return fallback;
    }
    // On a lap without checkpoints the stretch begins and ends at the same point, where a path
    // would have no length. The navigator is first driven off the segment so that the search goes
    // round the lap, and the metres driven are added back at the end.
    const float leaving = from == to ? LeaveStartingSegment(nav) : 0.0f;

    unsigned char allowed[kShortcutTableSize];
    std::fill(std::begin(allowed), std::end(allowed), static_cast<unsigned char>(1));
    std::vector<RoutePath> paths;
    bool shortcutFree = false;
    // Each round forbids one more shortcut, so the rounds end.
    while (nav.FindPathNow(points[to], &directions[to], allowed))
    {
        // Segments are added for each path found, so the alternatives through shortcuts belong to
        // the race as well as the way round.
        if (WRoadNetwork::Exists())
            WRoadNetwork::Get().AddRaceSegments(nav);
        paths.push_back({nav.GetPathDistanceRemaining(), PathRoads(nav)});
        const unsigned int shortcut = nav.FirstShortcutInPath();
        // The first test ends the search at a path without a shortcut. The second catches a path
        // that still uses a forbidden one, which would otherwise repeat forever, and it leaves the
        // stretch without a valid length.
        if (shortcut >= kShortcutTableSize - 1u || allowed[shortcut] == 0)
        {
            shortcutFree = shortcut == WRoadNav::kNoShortcut;
            break;
        }
        allowed[shortcut] = 0;
    }
    float length = fallback;
    // This has to be read before the sort below: the shortcut-free path is the last one found, but
    // not necessarily the longest.
    if (shortcutFree)
        length = paths.back().mLength;
    else
        bRaceRouteError = true;

    // Ascending order guarantees ScaleShortcut a difference that is not negative. Each path is
    // matched to its next longer neighbour: with 700, 800 and 1000 m, the first is stretched
    // towards 800 and the second towards 1000.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const RoutePath &a, const RoutePath &b) { return a.mLength < b.mLength; });
    for (size_t i = 1; i < paths.size(); ++i)
        ScaleShortcut(paths[i - 1], paths[i]);
    return length + leaving;
}

// Marks the finish's own segment and those met in the 100 m beyond it in the finish direction. The
// walk ends early if the navigator becomes invalid.
void GRaceStatus::MarkRouteFromFinish(const UMath::Vector3 &position, const UMath::Vector3 &direction)
{
    WRoadNav nav;
    PlaceRaceRouteNav(nav, position, direction);
    if (!nav.IsValid())
        return;
    const UMath::Vector3 straight = {0.0f, 0.0f, 0.0f};
    MarkSegment(nav);
    for (int i = 0; i < kFinishMarkSteps && nav.IsValid(); ++i)
    {
        nav.IncNavPosition(1.0f, straight, 0.0f);
        MarkSegment(nav);
    }
}

// Appends to the list without clearing it; DetermineRaceLength sets the count to zero first.
// Calling this alone a second time would enter the same traps twice.
void GRaceStatus::FindRaceSpeedTraps()
{
    for (GObjectIterator<GTrigger> it(GRuntimeInstance::kFlag_TriggerSpeedTrap); it.IsValid(); it.Advance())
    {
        const GTrigger *trigger = it.GetInstance();
        const uint32_t openWorld =
            *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(*trigger, kOpenWorldSpeedTrapKey, 0, 4));
        if (openWorld != 0)
            continue;
        // Tested after the open-world filter, so those traps take no slot and a race with exactly
        // the maximum gives no message.
        if (nSpeedTraps >= kMaxSpeedTraps)
        {
            bReleasePrintf("GRaceStatus: more than %u race speed traps; the rest are ignored\n", kMaxSpeedTraps);
            break;
        }
        aSpeedTraps[nSpeedTraps++] = it.GetInstance();
    }
}

float GRaceStatus::GetSegmentLength(unsigned int i, int lap) const
{
    if (i >= kMaxSegments)
        return 0.0f;
    // From the second lap on, stretch 0 stands for the way from the finish to the first
    // checkpoint. With the stretches 100, 900 and 300 m this gives 100 + 1200 - 1000 = 300. In a
    // race that is no circuit both lap lengths are equal, so the stored value comes out unchanged.
    if (lap >= 1 && i == 0)
        return mSegmentLengths[0] + fSubsequentLapLength - fFirstLapLength;
    return mSegmentLengths[i];
}

// Time tables -------------------------------------------------------------------------------------

bool GRaceStatus::ValidTableIndex(unsigned int lap, unsigned int racer, const char *what) const
{
    if (lap < kMaxLaps && racer < kMaxRacers)
        return true;
    bReleasePrintf("GRaceStatus: %s for lap %u of racer %u is beyond the table; ignored\n", what, lap, racer);
    return false;
}

void GRaceStatus::SetLapTime(unsigned int lap, unsigned int racer, float time)
{
    if (ValidTableIndex(lap, racer, "lap time"))
        mLapTimes[lap][racer] = time;
}

void GRaceStatus::SetCheckpointTime(unsigned int lap, unsigned int checkpoint, unsigned int racer, float time)
{
    if (!ValidTableIndex(lap, racer, "checkpoint time"))
        return;
    if (checkpoint >= kMaxCheckpoints)
    {
        bReleasePrintf("GRaceStatus: checkpoint %u is beyond the table; its time is ignored\n", checkpoint);
        return;
    }
    mCheckTimes[lap][checkpoint][racer] = time;
}

float GRaceStatus::GetCheckpointTime(unsigned int lap, unsigned int checkpoint, unsigned int racer) const
{
    if (lap >= kMaxLaps || checkpoint >= kMaxCheckpoints || racer >= kMaxRacers)
        return 0.0f;
    return mCheckTimes[lap][checkpoint][racer];
}

// Zero means that no time is known. A cumulative time is given only if each lap up to this one has
// been timed, as a sum with a gap would look like a very fast race.
float GRaceStatus::GetLapTime(unsigned int lap, unsigned int racer, bool cumulative) const
{
    if (lap >= kMaxLaps || racer >= kMaxRacers)
        return 0.0f;
    if (!cumulative)
        return mLapTimes[lap][racer];
    float total = 0.0f;
    for (unsigned int i = 0; i <= lap; ++i)
    {
        if (mLapTimes[i][racer] <= 0.0f)
            return 0.0f;
        total += mLapTimes[i][racer];
    }
    return total;
}

// Counts the racers with a strictly smaller time, so equal times share a place: 60, 62, 62 and 65
// s give 1, 2, 2 and 4. Racers without a time are not counted, and a racer without one gets 1.
int GRaceStatus::GetLapPosition(unsigned int lap, unsigned int racer, bool cumulative) const
{
    const float mine = GetLapTime(lap, racer, cumulative);
    if (mine <= 0.0f)
        return 1;
    int position = 1;
    for (unsigned int other = 0; other < mRacerCount; ++other)
    {
        const float time = GetLapTime(lap, other, cumulative);
        if (other != racer && time > 0.0f && time < mine)
            ++position;
    }
    return position;
}

// The first lap is the starting value, and later laps replace it only with a positive, smaller
// time. Until the first lap has a time the result therefore stays 0. Without a race only that lap
// is looked at.
float GRaceStatus::GetBestLapTime(const GRacerInfo *racer) const
{
    const int index = racer ? racer->GetIndex() : -1;
    if (index < 0 || index >= static_cast<int>(kMaxRacers))
        return 0.0f;
    const int laps = mRaceParms ? mRaceParms->GetNumLaps() : 1;
    float best = mLapTimes[0][index];
    for (int lap = 1; lap < laps && lap < static_cast<int>(kMaxLaps); ++lap)
    {
        const float time = mLapTimes[lap][index];
        if (time > 0.0f && time < best)
            best = time;
    }
    return best;
}

float GRaceStatus::GetWorstLapTime(const GRacerInfo *racer) const
{
    const int index = racer ? racer->GetIndex() : -1;
    if (index < 0 || index >= static_cast<int>(kMaxRacers))
        return 0.0f;
    const int laps = mRaceParms ? mRaceParms->GetNumLaps() : 1;
    float worst = mLapTimes[0][index];
    for (int lap = 1; lap < laps && lap < static_cast<int>(kMaxLaps); ++lap)
    {
        const float time = mLapTimes[lap][index];
        if (time > 0.0f && time > worst)
            worst = time;
    }
    return worst;
}

float GRaceStatus::GetRaceSpeedTrapSpeed(unsigned int trap, unsigned int racer) const
{
    return trap < kMaxSpeedTraps && racer < mRacerCount ? mRacerInfo[racer].mSpeedTrapSpeed[trap] : 0.0f;
}

int GRaceStatus::GetRaceSpeedTrapPosition(unsigned int trap, unsigned int racer) const
{
    return trap < kMaxSpeedTraps && racer < mRacerCount ? mRacerInfo[racer].mSpeedTrapPosition[trap] : 0;
}

float GRaceStatus::GetRaceTollboothTime(unsigned int booth, unsigned int racer) const
{
    return booth < kMaxTollbooths && racer < mRacerCount ? mRacerInfo[racer].mTimeRemainingToBooth[booth] : 0.0f;
}

// The lowest positive speed is the best: the post-race screen shows worst minus best as the
// racer's speed variance.
float GRaceStatus::GetBestSpeedTrapSpeed(const GRacerInfo *racer) const
{
    if (racer == nullptr)
        return 0.0f;
    float best = racer->mSpeedTrapSpeed[0];
    for (unsigned int i = 1; i < nSpeedTraps && i < kMaxSpeedTraps; ++i)
    {
        const float speed = racer->mSpeedTrapSpeed[i];
        if (speed > 0.0f && speed < best)
            best = speed;
    }
    return best;
}

float GRaceStatus::GetWorstSpeedTrapSpeed(const GRacerInfo *racer) const
{
    if (racer == nullptr)
        return 0.0f;
    float worst = racer->mSpeedTrapSpeed[0];
    for (unsigned int i = 1; i < nSpeedTraps && i < kMaxSpeedTraps; ++i)
        worst = std::max(worst, racer->mSpeedTrapSpeed[i]);
    return worst;
}

// Ranks each trap by speed, fastest first. Only pointers are exchanged, because a racer's place in
// mRacerInfo is also its column in the time tables. A racer with no speed at a trap has 0 and
// falls behind those who have one; equal speeds still get different positions.
void GRaceStatus::SortCheckPointRankings()
{
    for (unsigned int trap = 0; trap < kMaxSpeedTraps; ++trap)
    {
        GRacerInfo *order[kMaxRacers];
        for (unsigned int i = 0; i < mRacerCount; ++i)
            order[i] = &mRacerInfo[i];
        for (unsigned int i = 0; i < mRacerCount; ++i)
            for (unsigned int j = i + 1; j < mRacerCount; ++j)
                if (order[i]->mSpeedTrapSpeed[trap] < order[j]->mSpeedTrapSpeed[trap])
                    std::swap(order[i], order[j]);
        for (unsigned int i = 0; i < mRacerCount; ++i)
            order[i]->mSpeedTrapPosition[trap] = static_cast<int>(i) + 1;
    }
}
