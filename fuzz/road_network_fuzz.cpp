// The road network's group as it arrives inside a world chunk (0x3B800): the file's chunks are
// checked with bVerifyChunks, every world chunk goes to the registry's loader, and the network is
// brought up over the loaded tree as the simulation's start does (with one track barrier across
// the middle, so barrier set-up reads the segments too). Navigators are then placed and steered on
// a lattice of points, the segments' curves walked, and everything shut down and unloaded again.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "track/track_path.h"
#include "world/road_nav.h"
#include "world/road_network.h"
#include "world/wgrid.h"
#include "world/wworld.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr unsigned int kWorldChunk = 0x3B800u;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "road_network", what);
}

TrackPathBarrier gBarrier = {{bVector2(-60.0f, 0.0f), bVector2(60.0f, 0.0f)}, 1, 0, 0, 0, 0};

void Drive(WRoadNav &nav)
{
    nav.SnapToSelectableLane();
    nav.IncLane(1);
    nav.IncLane(-1);
    nav.ChangeLanes(nav.GetLaneOffset() + 2.0f, 10.0f);
    nav.UpdateLaneChange(5.0f);
    nav.ChangeDragLanes(1);
    nav.ChangeDragDecision(-1);
    nav.IsOnLegalRoad();
    nav.GetShortcutNumber();
    nav.GetRoadSpeechId();
    nav.CanTrafficSpawn();
    nav.Reverse();
}

void Query()
{
    WRoadNetwork &net = WRoadNetwork::Get();
    for (unsigned int i = 0; i < WRoadNetwork::GetNumSegments() && i < 64; ++i)
    {
        const WRoadSegment &s = WRoadNetwork::GetSegment(i);
        UMath::Vector3 p, v;
        net.GetPointAndVecOnSegment(s, 0.5f, p, v);
        const WRoadProfile *profiles[2];
        net.GetSegmentProfiles(s, profiles);
        net.GetSegmentNumTrafficLanes(s);
        net.GetSegmentTrafficLaneInd(s, 1);
        GetAttachedDirectionalSegment(WRoadNetwork::GetNode(s.fNodeIndex[1]), s.fIndex);
    }
    const WRoadNav::ELaneType types[] = {WRoadNav::kLaneRacing, WRoadNav::kLaneTraffic, WRoadNav::kLaneCop,
                                         WRoadNav::kLaneDrag};
    int k = 0;
    for (float x = -40.0f; x <= 40.0f; x += 20.0f)
    {
        for (float z = -40.0f; z <= 40.0f; z += 20.0f)
        {
            WRoadNavWithCookies nav;
            nav.SetLaneType(types[k % 4]);
            nav.SetNavType(k % 2 ? WRoadNav::kTypeTraffic : WRoadNav::kTypeDirection);
            ++k;
            nav.InitAtPoint({x, 0.0f, z}, {0.3f, 0.0f, 1.0f}, false, 1.0f);
            if (nav.IsValid())
                Drive(nav);
            WRoadNav lane;
            lane.InitAtSegment(static_cast<short>(k), static_cast<char>(k % 16), 0.5f);
            if (lane.IsValid())
                Drive(lane);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    WWorld::Init();
    TheTrackPathManager.SetBarriers(&gBarrier, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    for (bChunk *chunk : chunks)
        if (chunk->GetID() == kWorldChunk)
            bChunkLoader::FindLoader(kWorldChunk)->GetLoaderFunction()(chunk);
    WRoadNetwork::Init();
    if (WRoadNetwork::IsValid())
        Query();
    WRoadNetwork::Shutdown();
    for (size_t i = chunks.size(); i-- > 0;)
        if (chunks[i]->GetID() == kWorldChunk)
            bChunkLoader::FindLoader(kWorldChunk)->GetUnloaderFunction()(chunks[i]);
    Check(!WRoadNetwork::Exists() && !WRoadNetwork::IsValid(), "road network left behind");
    Check(WGrid::Get() == nullptr, "grid left behind");
    Check(!WWorld::Get()->IsValid(), "world left open");
    return 0;
}
