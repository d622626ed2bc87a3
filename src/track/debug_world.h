#pragma once
// DebugWorld: the world's development aids. Hot positions: up to five saved places per region,
// kept in "TRACKS\HotPosition<region>.HOT" (CR LF text), written and jumped to through the two
// debug settings SaveHotPosition and JumpToHotPosition (1 to 5, 0 idle), polled every frame by
// Service. And the debug start location of a quick game. One instance, no fields; main thread.
#include "base/bvector.h"
#include "track/world_start_location.h"

#include <cstdint>

constexpr int kMaxHotPositions = 5;

struct SavedHotPosition
{
    bVector3 Position; // render axes (x forward, y left, z up)
    uint16_t Angle;    // heading in the ground plane, 65536 to a turn
    float Speed;       // as IVehicle::GetSpeed
};

class DebugWorld
{
  public:
    // Creates the instance once.
    static void Init();
    // The save, then the jump, of the debug settings.
    static void Service();

    static DebugWorld *mThis;
    static int mOnOff; // 1 once the instance exists

  private:
    static void HandleSaveHotPosition();
    static void HandleJumpToHotPosition();
};

// Debug settings; each set back to 0 once handled.
extern int SaveHotPosition;
extern int JumpToHotPosition;
// Render-axes position a quick game starts from when set; null by default.
extern bVector3 *SkipFEOverrideStartPosition;

// The slots read (at most max; every item cleared first); 0 without the file.
int ReadHotPositionScript(const char *name, SavedHotPosition *items, int max);
// Slots parsed from the text of a hot-position file, as ReadHotPositionScript.
int ParseHotPositionScript(const char *name, const char *text, int length, SavedHotPosition *items, int max);
// Writes the header and count slot lines; nothing when the file cannot be opened.
void SaveHotPositionScript(const char *name, SavedHotPosition *items, int count);
// The loaded region's hot-position file name, or false without a loaded track. The region name
// (8 bytes, maybe unterminated) is cut at its end and kept to letters and digits, so the name
// never leaves the TRACKS folder.
bool GetHotPositionFileName(char *out, int size);
