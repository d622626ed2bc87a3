#include "anim/anim_arrest.h"

#include "ai/iperpetrator.h"
#include "base/bmath.h"
#include "physics/ivehicle.h"

#include <cstring>

namespace
{
const char *const kArrestScenes[4][8] = {
    {"ArrestM01", "ArrestM16", "ArrestF02", "ArrestF18", "ArrestM01b", "ArrestM16b", "ArrestF02b", "ArrestF18b"},
    {"ArrestM04", "ArrestM04", "ArrestF23", "ArrestF23", "ArrestM04b", "ArrestM04b", "ArrestF23b", "ArrestF23b"},
    {"ArrestM07", "ArrestM14", "ArrestF14", "ArrestF14", "ArrestM07b", "ArrestM14b", "ArrestF14b", "ArrestF14b"},
    {"ArrestM06", "ArrestM19", "ArrestF06", "ArrestF07", "ArrestM06b", "ArrestM19b", "ArrestF06b", "ArrestF07b"},
};

int PlayerHeat()
{
    IVehicle *player = IVehicle::First(VEHICLE_PLAYERS);
    IPerpetrator *perp = nullptr;
    if (player == nullptr || !player->QueryInterface(&perp))
        return 0;
    return static_cast<int>(perp->GetHeat());
}
} // namespace

const char *ArrestSceneName(int heat, int r)
{
    const int row = heat == 0 || heat == 1 ? 0 : heat == 2 ? 1 : heat == 3 ? 2 : 3;
    return kArrestScenes[row][r < 0 ? 0 : r > 7 ? 7 : r];
}

void ChooseArrestAnimation(int *cameraTrack, char *name, int capacity)
{
    const int heat = PlayerHeat();
    const int r = static_cast<int>(bRandom(0.99f) * 8.0f);
    if (name != nullptr && capacity > 0)
    {
        strncpy(name, ArrestSceneName(heat, r), static_cast<size_t>(capacity) - 1);
        name[capacity - 1] = '\0';
    }
    if (cameraTrack != nullptr)
        *cameraTrack = 0;
}
