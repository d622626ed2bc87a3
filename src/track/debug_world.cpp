/*
 * Saves and restores places for the player's car and picks where a quick game starts. Service
 * polls two request numbers: a save reads the region's file into an array, replaces one slot and
 * rewrites the file, while a jump reads the same file and moves the car. The file keeps render
 * axes and the vehicle works in simulation axes, so positions and headings are converted at each
 * crossing. World_DEBUGStartLocation stands apart: it layers a region table, a race or respawn
 * start and an override, the later ones winning.
 */
#include "track/debug_world.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/umath.h"
#include "base/vell_script.h"
#include "data/bfile.h"
#include "gameplay/gmanager.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "physics/icollision_body.h"
#include "physics/ivehicle.h"
#include "sim/sim.h"
#include "track/track_info.h"

#include <cmath>
#include <cstring>
#include <strings.h>

DebugWorld *DebugWorld::mThis = nullptr;
int DebugWorld::mOnOff = 0;
int SaveHotPosition = 0;
int JumpToHotPosition = 0;
bVector3 *SkipFEOverrideStartPosition = nullptr;

namespace
{
// The longest name takes 31 bytes: 18 for the folder and prefix, 8 for the region, 4 for the
// extension and the terminator.
constexpr int kHotPositionNameSize = 64;

bool IsLetterOrDigit(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

IVehicle *FirstPlayerVehicle()
{
    return IVehicle::First(VEHICLE_PLAYERS);
}

void ClearSetting(int &setting)
{
    setting = 0;
    bRefreshTweaker();
}

struct StartLocation
{
    const char *Region;
    float X, Y, Z; // simulation axes
    // Fraction of a full turn from +z towards +x; 0 means straight along +z.
    float Turns;
};

constexpr StartLocation kStartLocations[] = {
    {"L2RA", -2510.0f, 151.0f, 1767.0f, 0.15f}, {"L2RB", 0.0f, 21.0f, 0.0f, 0.0f},
    {"L2RC", 0.0f, 21.0f, 0.0f, 0.0f},          {"L2RD", 16.0f, 457.0f, 43.0f, 0.63f},
    {"L2RE", 16.0f, 457.0f, 43.0f, 0.0f},       {"L2RG", 2036.0f, 70.0f, -2010.0f, 0.0f},
    {"L4RA", 30.0f, 20.0f, 40.0f, 0.0f},        {"L5RD", -20.0f, 2.0f, 100.0f, 0.0f},
    {"L2RX", -2510.0f, 151.0f, 1773.0f, 0.63f},
};

// A startup race's start replaces the debug one; without one, the gameplay manager's respawn place.
void StartFromRace(UMath::Vector3 &position, UMath::Vector3 &direction)
{
    // With neither a race nor a manager both values stay as the caller set them.
    const GRaceDatabase *races = GRaceDatabase::mObj;
    const GRaceCustom *race = races != nullptr ? races->GetStartupRace() : nullptr;
    if (race != nullptr)
    {
        race->GetStartPosition(position);
        race->GetStartDirection(direction);
    }
    else if (GManager *manager = GManager::Get())
        manager->GetRespawnLocation(position, direction);
}

// The loaded region's name, bounded to its 8 bytes.
void LoadedRegionName(char *out)
{
    out[0] = 0;
    const TrackInfo *track = TrackInfo::LoadedTrackInfo;
    if (track == nullptr)
        return;
    // The name may fill its field with no terminator, so out needs one byte more than the field.
    const size_t n = strnlen(track->RegionName, sizeof(track->RegionName));
    std::memcpy(out, track->RegionName, n);
    out[n] = 0;
}
} // namespace

void DebugWorld::Init()
{
    if (mThis != nullptr)
        return;
    static DebugWorld instance;
    mThis = &instance;
    mOnOff = 1;
}

void DebugWorld::Service()
{
    // The save goes first, so a jump requested in the same frame reads the file just written.
    HandleSaveHotPosition();
    HandleJumpToHotPosition();
}

bool GetHotPositionFileName(char *out, int size)
{
    const TrackInfo *track = TrackInfo::LoadedTrackInfo;
    if (track == nullptr)
        return false;
    char region[sizeof(track->RegionName) + 1];
    int kept = 0;
    for (size_t i = 0; i < sizeof(track->RegionName) && track->RegionName[i] != 0; ++i)
        if (IsLetterOrDigit(static_cast<unsigned char>(track->RegionName[i])))
            region[kept++] = track->RegionName[i];
    region[kept] = 0;
    bSNPrintf(out, size, "TRACKS\\HotPosition%s.HOT", region);
    return true;
}

int ParseHotPositionScript(const char *name, const char *text, int length, SavedHotPosition *items, int max)
{
    VellScript script;
    script.Init(name, text, length);
    int count = 0;
    // The bound is tested before a command is fetched, so a further line in the file writes
    // nothing past the array.
    while (count < max && script.GetNextCommand("HOTPOSITION:") != nullptr)
    {
        SavedHotPosition &item = items[count++];
        script.GetNextArgumentVector3(item.Position);
        script.GetNextArgumentString(); // "Angle"
        // The cast maps a heading read as a negative short back to the unsigned range: -16384
        // becomes 49152, or 0xC000.
        item.Angle = static_cast<uint16_t>(script.GetNextArgumentShort());
        item.Speed = 0.0f;
        if (script.IsAnotherArgument())
        {
            script.GetNextArgumentString(); // "Speed"
            item.Speed = script.GetNextArgumentFloat();
        }
    }
    return count;
}

int ReadHotPositionScript(const char *name, SavedHotPosition *items, int max)
{
    // Slots the file lacks stay zero, which lets a save write them as fillers.
    for (int i = 0; i < max; ++i)
        items[i] = SavedHotPosition{bVector3(0.0f, 0.0f, 0.0f), 0, 0.0f};
    if (!bFileExists(name))
        return 0;
    int size = 0;
    char *text = static_cast<char *>(bGetFile(name, &size, 0));
    if (text == nullptr)
        return 0;
    const int count = ParseHotPositionScript(name, text, size, items, max);
    bFree(text);
    return count;
}

void SaveHotPositionScript(const char *name, SavedHotPosition *items, int count)
{
    bFile *file = bOpen(name, BOPEN_MODE_WRITE);
    if (file == nullptr)
        return;
    bFPrintf(file, "//\r\n// HotPosition - %s\r\n//\r\n\r\n", name);
    for (int i = 0; i < count && i < kMaxHotPositions; ++i)
        bFPrintf(file, "HOTPOSITION: %8.2f,%8.2f,%8.2f  Angle = 0x%04x  Speed = %.2f\r\n", items[i].Position.x,
                 items[i].Position.y, items[i].Position.z, static_cast<unsigned int>(items[i].Angle), items[i].Speed);
    bClose(file);
}

void DebugWorld::HandleSaveHotPosition()
{
    if (SaveHotPosition == 0)
        return;
    IVehicle *vehicle = FirstPlayerVehicle();
    ICollisionBody *body = nullptr;
    if (vehicle == nullptr || !vehicle->QueryInterface(&body))
        return; // retried next frame
    char name[kHotPositionNameSize];
    // A negative number or an absent track drops the request instead of keeping it for the next
    // frame.
    if (SaveHotPosition < 1 || !GetHotPositionFileName(name, sizeof(name)))
        return ClearSetting(SaveHotPosition);
    SavedHotPosition items[kMaxHotPositions];
    const int read = ReadHotPositionScript(name, items, kMaxHotPositions);
    if (SaveHotPosition > kMaxHotPositions)
        SaveHotPosition = kMaxHotPositions;
    const int n = SaveHotPosition;
    // Keeps the slots already read: saving slot 4 over two read slots writes four lines, the third
    // all zeros; saving slot 1 over three keeps three.
    const int count = read > n ? read : n;
    const UMath::Vector3 &f = body->GetForwardVector();
    const UMath::Vector3 &p = vehicle->GetPosition();
    SavedHotPosition &slot = items[n - 1];
    // Forward +x in simulation axes has cosine 0 and sine -1, so it is stored as 0xC000; the
    // jump's direction {-s, 0, c} turns that back into +x.
    slot.Angle = bATan(f.z, -f.x);
    // Simulation (10, 2, 30) is stored as (30, -10, 2).
    slot.Position = bVector3(p.z, -p.x, p.y);
    slot.Speed = vehicle->GetSpeed();
    SaveHotPositionScript(name, items, count);
    ClearSetting(SaveHotPosition);
}

void DebugWorld::HandleJumpToHotPosition()
{
    if (JumpToHotPosition == 0)
        return;
    IVehicle *vehicle = FirstPlayerVehicle();
    if (vehicle == nullptr)
        return; // retried next frame
    char name[kHotPositionNameSize];
    SavedHotPosition items[kMaxHotPositions];
    const int read =
        GetHotPositionFileName(name, sizeof(name)) ? ReadHotPositionScript(name, items, kMaxHotPositions) : 0;
    const int n = JumpToHotPosition;
    // A number past the last slot read moves nothing, yet the request is still cleared.
    if (n >= 1 && n <= read)
    {
        const SavedHotPosition &slot = items[n - 1];
        const float c = bCos(slot.Angle);
        const float s = bSin(slot.Angle);
        const UMath::Vector3 position = {-slot.Position.y, slot.Position.z, slot.Position.x};
        const UMath::Vector3 direction = {-s, 0.0f, c};
        vehicle->SetVehicleOnGround(position, direction);
        Sim::SetStream(position, true);
        vehicle->SetSpeed(slot.Speed);
    }
    ClearSetting(JumpToHotPosition);
}

void World_DEBUGStartLocation(UMath::Vector3 &position, UMath::Vector3 &direction)
{
    char region[16];
    LoadedRegionName(region);
    float turns = 0.0f;
    // The position is left alone when no row matches; the case of the name is ignored.
    for (const StartLocation &l : kStartLocations)
        if (strcasecmp(region, l.Region) == 0)
        {
            position = UMath::Vector3{l.X, l.Y, l.Z};
            turns = l.Turns;
            break;
        }
    direction = UMath::Vector3{0.0f, 0.0f, 1.0f};
    if (turns != 0.0f)
    {
        // 0.15 turns is 54 degrees, giving a direction of about (0.81, 0, 0.59).
        const float a = 2.0f * static_cast<float>(M_PI) * turns;
        direction = UMath::Vector3{std::sin(a), 0.0f, std::cos(a)};
    }
    StartFromRace(position, direction);
    // Applied last, so it beats the table and the race, but only for the position; the direction
    // stays as chosen above.
    if (SkipFEOverrideStartPosition != nullptr)
    {
        const bVector3 &v = *SkipFEOverrideStartPosition;
        position = UMath::Vector3{-v.y, v.z, v.x};
    }
}
