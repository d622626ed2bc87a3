// Free roam across the synthesised city, in the program as it runs: the streamer's zones and
// sections sampled at the start of every frame, and where the player's car is.
#include "main/main_loop.h"
#include "main/main_program.h"

#include "attrib/collection.h"
#include "attrib/attrib_key.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "render/lights.h"
#include "render/sun.h"
#include "base/string_hash.h"
#include "sim/isimable.h"
#include "support/city_writer.h"
#include "support/disc_writer.h"
#include "support/own_process.h"
#include "support/scratch_folder.h"
#include "track/track_marker.h"
#include "track/track_streamer.h"
#include "track/weather_region.h"
#include "world/world_pos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using C = testsupport::CityLayout;

struct Sample
{
    int zone = 0;
    int status[C::kRows][C::kColumns] = {};
    int jettisoned = 0;
    int outOfMemory = 0;
    bool hasCar = false;
    UMath::Vector3 car = {};
    float speed = 0.0f;
    bool onFace = false;
    float ground = 0.0f;
    unsigned int surface = 0; // the key of the face's "simsurface" collection
    // The region's look and markers, and the lit sections (a light pack a section in memory).
    bool midday = false;
    int fogRegions = 0;
    int crossings = 0;
    std::vector<int> litSections;
};
std::vector<Sample> gSamples;

void SampleFrame(const char *call, float)
{
    if (std::string(call) != "MainLoopBreakpoint")
        return;
    TrackStreamer &ts = TheTrackStreamer;
    Sample s;
    s.zone = ts.StreamingPositionEntries[0].CurrentZone;
    for (int row = 0; row < C::kRows; ++row)
        for (int column = 0; column < C::kColumns; ++column)
        {
            const TrackStreamingSection *section = ts.FindSection(C::Section(row, column));
            s.status[row][column] = section != nullptr ? section->Status : -1;
        }
    s.jettisoned = ts.AmountJettisoned;
    s.outOfMemory = ts.NumSectionsOutOfMemory;
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    const ISimable *car = player != nullptr ? player->GetSimable() : nullptr;
    if (car != nullptr && car->GetRigidBody() != nullptr)
    {
        s.hasCar = true;
        s.car = car->GetPosition();
        s.speed = car->GetRigidBody()->GetSpeed();
        WWorldPos below;
        const UMath::Vector3 probe = {s.car.x, s.car.y + 1.0f, s.car.z};
        below.FindClosestFace(probe, false);
        s.onFace = below.OnValidFace();
        s.ground = below.HeightAtPoint(probe);
        s.surface = below.GetSurface() != nullptr ? below.GetSurface()->GetKey() : 0;
    }
    s.midday = SunInfo != nullptr && SunInfo->NameHash == bStringHash("MIDDAY");
    s.fogRegions = RegionCount[REGION_FOG];
    s.crossings = GetNumTrackPositionMarkers(C::kTrack, bStringHash("CityCrossing"));
    // The list is empty (no head yet) until the lights are first set up.
    for (eNode32 *node = LightPackList.GetHead(); node != nullptr && !LightPackList.EndOfList(node);
         node = node->Next.Get())
    {
        const eLightPack *pack = reinterpret_cast<const eLightPack *>(node);
        if (pack->NumLights == 4)
            s.litSections.push_back(pack->ScenerySectionNumber);
    }
    gSamples.push_back(s);
}

int RowOf(int section)
{
    return section / 100 - 1;
}
int ColumnOf(int section)
{
    return section % 100 - 1;
}

// How far the point lies inside a building's footprint (negative: outside), m.
float DepthInsideBuildings(const UMath::Vector3 &p)
{
    float deepest = -1e9f;
    for (int row = 0; row < C::kRows; ++row)
        for (int column = 0; column < C::kColumns; ++column)
            for (float sx : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f})
                {
                    const float cx = C::CentreX(column), cz = C::CentreZ(row);
                    const float x0 = cx + std::fmin(sx * C::kBuildingNear, sx * C::kBuildingFar);
                    const float x1 = cx + std::fmax(sx * C::kBuildingNear, sx * C::kBuildingFar);
                    const float z0 = cz + std::fmin(sz * C::kBuildingNear, sz * C::kBuildingFar);
                    const float z1 = cz + std::fmax(sz * C::kBuildingNear, sz * C::kBuildingFar);
                    const float depth = std::fmin(std::fmin(p.x - x0, x1 - p.x), std::fmin(p.z - z0, z1 - p.z));
                    deepest = std::fmax(deepest, depth);
                }
    return deepest;
}

// The route: from the crossing at the origin up the avenue (A3) at a steady part throttle, through
// the dense zone B3 into C3, where the car is steered left across the pavement and the east-west
// street into the south wall of C3's north-west building (z = 215), and left against it off the
// gas (B there would be reverse, backing the car away).
const char kRoute[] = "0 0 plug pad\n"
                      "2 0 triggers 0 66\n"
                      "555 0 stick -127 0\n"
                      "570 0 stick 0 0\n"
                      "715 0 triggers 0 0\n";
constexpr int kFrames = 825;
constexpr float kWallZ = 215.0f; // C3's north-west building, its south side

// Start-up runs once a process: the whole drive is one test in its own process.
TEST(CityDriveOwnProcessTest, FreeRoamStreamsTheZonesOfTheRouteAndTheWallsHold)
{
    SKIP_IN_A_SHARED_PROCESS();
    testsupport::ScratchFolder folder("citydrive_city_drive");
    std::string error;
    const std::string disc = folder.Path() + "/disc";
    ASSERT_TRUE(testsupport::WriteQuickRaceStartupDisc(disc, &error)) << error;
    const std::string pads = folder.Path() + "/pads.txt";
    std::ofstream(pads) << kRoute;
    const std::string frames = std::to_string(kFrames);
    const char *argv[] = {"citydrive", "--disc",   disc.c_str(),         "--headless", "--frames",
                          frames.c_str(), "--video", "none",             "--clock",    "stepped",
                          "--input",      pads.c_str(), "--config",      "SkipFE=1",   "--config",
                          "SkipFEDisableCops=1",    "--config", "SkipFEDisableTraffic=1", nullptr};
    MainSetCallLog(&SampleFrame);
    testing::internal::CaptureStderr();
    const int status = CitydriveMain(18, const_cast<char **>(argv));
    const std::string report = testing::internal::GetCapturedStderr();
    MainSetCallLog(nullptr);
    ASSERT_EQ(status, 0) << report;
    ASSERT_EQ(gSamples.size(), size_t(kFrames));

    // The zones in the route's order, each once.
    std::vector<int> zones;
    for (const Sample &s : gSamples)
        if (s.zone > 0 && (zones.empty() || zones.back() != s.zone))
            zones.push_back(s.zone);
    const std::vector<int> route = {C::Section(0, 2), C::kDenseZone, C::Section(2, 2)};
    ASSERT_EQ(zones, route);
    EXPECT_NE(report.find("citydrive: streamer zone C3, "), std::string::npos) << report;

    for (int zone : route)
    {
        // Every section around the zone's street activated while the zone held.
        bool activated[C::kRows][C::kColumns] = {};
        bool jettisoned = false, unloadedBehind = false;
        for (const Sample &s : gSamples)
        {
            if (s.zone != zone)
                continue;
            for (int row = 0; row < C::kRows; ++row)
                for (int column = 0; column < C::kColumns; ++column)
                    activated[row][column] |= s.status[row][column] == ACTIVATED;
            jettisoned |= s.jettisoned > 0;
            if (zone == C::Section(2, 2))
                unloadedBehind |= s.status[0][1] == UNLOADED && s.status[0][2] == UNLOADED && s.status[0][3] == UNLOADED;
            if (zone == C::kDenseZone)
                continue;
            EXPECT_EQ(s.jettisoned, 0) << "zone " << zone;
            EXPECT_EQ(s.outOfMemory, 0) << "zone " << zone;
        }
        for (int row = RowOf(zone) - 1; row <= RowOf(zone) + 1; ++row)
            for (int column = ColumnOf(zone) - 1; column <= ColumnOf(zone) + 1; ++column)
                if (row >= 0 && row < C::kRows && column >= 0 && column < C::kColumns)
                {
                    EXPECT_TRUE(activated[row][column]) << "zone " << zone << ", section " << C::Section(row, column);
                }
        // The dense zone lists the whole city, more than the pool holds: it jettisons.
        EXPECT_EQ(jettisoned, zone == C::kDenseZone) << "zone " << zone;
        if (zone == C::Section(2, 2))
        {
            EXPECT_TRUE(unloadedBehind) << "A2 to A4, two rows behind the car, unloaded";
        }
    }

    // The region's midday sun, its haze and a marker at each crossing; each activated tile's lamp
    // lights in memory with it, the lights of the sections let go gone with them.
    const Sample &end = gSamples.back();
    EXPECT_TRUE(end.midday);
    EXPECT_EQ(end.fogRegions, 1);
    EXPECT_EQ(end.crossings, C::kRows * C::kColumns);
    for (int row = 0; row < C::kRows; ++row)
        for (int column = 0; column < C::kColumns; ++column)
        {
            const bool lit = std::count(end.litSections.begin(), end.litSections.end(), C::Section(row, column)) == 1;
            EXPECT_EQ(lit, end.status[row][column] == ACTIVATED) << "section " << C::Section(row, column);
        }

    // On the avenue the car rides the road: its height and its "asphalt".
    int onAvenue = 0;
    for (const Sample &s : gSamples)
    {
        if (!s.hasCar || std::fabs(s.car.x) > C::kStreetHalf - 2.0f || s.car.z < 5.0f || s.car.z > 140.0f)
            continue;
        ++onAvenue;
        EXPECT_TRUE(s.onFace) << "at z " << s.car.z;
        EXPECT_NEAR(s.ground, 0.0f, 0.01f) << "at z " << s.car.z;
        EXPECT_EQ(s.surface, Attrib::StringToKey("asphalt")) << "at z " << s.car.z;
    }
    EXPECT_GT(onAvenue, 200);

    // Into the wall: no frame finds the car inside a building, and it ends stopped against the
    // wall, its body between the wall and its centre.
    for (size_t f = 0; f < gSamples.size(); ++f)
        if (gSamples[f].hasCar)
        {
            EXPECT_LT(DepthInsideBuildings(gSamples[f].car), 0.0f)
                << "frame " << f << " at (" << gSamples[f].car.x << ", " << gSamples[f].car.z << ")";
        }
    const Sample &last = gSamples.back();
    EXPECT_LT(last.speed, 1.0f);
    EXPECT_LT(last.car.z, kWallZ - 0.8f);
    EXPECT_GT(last.car.z, kWallZ - 3.0f);
    EXPECT_LT(last.car.x, -C::kBuildingNear);
}
} // namespace
