/*
 * Edits one bit per map cell from script commands that give a region, an operation and a position.
 * Commands for regions other than the loaded track's are skipped; each remaining position becomes
 * a cell number whose bit is set or cleared. Commands run in script order, so the last one for a
 * cell wins.
 */
#include "track/scenery.h"

#include "base/bstring.h"
#include "base/vell_script.h"
#include "track/loading_track_entry.h"

#include <climits>
#include <cstring>

PrecullerBooBooManager gPrecullerBooBooManager;

namespace
{
constexpr char kBooBooCommand[] = "BOOBOO:";

// (int)v, or 0 for a value no int holds (such a cell lies off the grid anyway).
int ToInt(float v)
{
    return v > static_cast<float>(INT_MIN) && v < static_cast<float>(INT_MAX) ? static_cast<int>(v) : 0;
}
} // namespace

void PrecullerBooBooManager::Reset()
{
    memset(BitField, 0, sizeof(BitField));
}

int PrecullerBooBooManager::GetSectionNumber(const bVector3 &position)
{
    // Cells are 32 units wide in a 128 x 128 grid, y giving the row: x = 100, y = 70 is row 2,
    // column 3, cell 2 * 128 + 3 = 259. The masks make the numbering repeat every 4096 units.
    return ((ToInt(position.y) << 2) & 0x3F80) | ((ToInt(position.x) >> 5) & 0x7F);
}

void PrecullerBooBooManager::Set(int cell, bool on)
{
    if (on)
        BitField[GetByte(cell)] |= static_cast<unsigned char>(GetBit(cell));
    else
        BitField[GetByte(cell)] &= static_cast<unsigned char>(~GetBit(cell));
}

void ApplyPrecullerBooBooScript(VellScript &script, bool reset)
{
    if (reset)
        gPrecullerBooBooManager.Reset();
    const TrackInfo *track = TrackInfo::LoadedTrackInfo;
    if (track == nullptr)
        return; // no region to match
    script.Rewind();
    while (script.GetNextCommand(kBooBooCommand) != nullptr)
    {
        const char *region = script.GetNextArgument();
        if (region == nullptr || bStrICmp(region, track->RegionName) != 0)
            continue; // another region's fix-up
        // Arguments are taken by position, so the unused ones on either side of the operation must
        // still be read to reach the vector.
        script.GetNextArgument();
        const char *operation = script.GetNextArgument();
        script.GetNextArgument();
        if (operation == nullptr || !script.IsAnotherArgument())
            continue;
        const bool set = bStrICmp(operation, "SET") == 0;
        if (!set && bStrICmp(operation, "CLR") != 0)
            continue;
        bVector3 position;
        script.GetNextArgumentVector3(position);
        gPrecullerBooBooManager.Set(PrecullerBooBooManager::GetSectionNumber(position), set);
    }
}

void LoadPrecullerBooBooScript(const char *filename, bool reset)
{
    VellScript script(filename, 0);
    ApplyPrecullerBooBooScript(script, reset);
}

void LoadPrecullerBooBooScripts()
{
    LoadPrecullerBooBooScript(kPrecullerBooBooScriptName, true);
}
