/*
 * Picks the arrest scene to play and the place to play it. The player's heat selects a row of
 * scene names and a random draw a column, and the chosen name is copied into the caller's buffer.
 * The location starts from the player's car and is moved to the middle of the road by a navigator.
 */
#include "anim/anim_arrest.h"

#include "ai/iperpetrator.h"
#include "base/bmath.h"
#include "base/umath.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "world/road_nav.h"

#include <cstring>

CAnimChooser TheAnimChooser;

namespace
{
// Rows go by heat, columns by the draw. A name listed twice in a row, such as ArrestF14, comes up
// twice as often.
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
    // Truncates, so a heat of 2.9 counts as 2.
    return static_cast<int>(perp->GetHeat());
}
} // namespace

const char *ArrestSceneName(int heat, int r)
{
    // Anything other than 0 to 3 uses the last row, negative heat included.
    const int row = heat == 0 || heat == 1 ? 0 : heat == 2 ? 1 : heat == 3 ? 2 : 3;
    return kArrestScenes[row][r < 0 ? 0 : r > 7 ? 7 : r];
}

void ChooseArrestAnimation(int *cameraTrack, char *name, int capacity)
{
    const int heat = PlayerHeat();
    // A draw of at most 0.99 gives at most 7.92, so the index stays within 0 to 7.
    const int r = static_cast<int>(bRandom(0.99f) * 8.0f);
    if (name != nullptr && capacity > 0)
    {
        strncpy(name, ArrestSceneName(heat, r), static_cast<size_t>(capacity) - 1);
        // strncpy adds no terminator when the name fills the space.
        name[capacity - 1] = '\0';
    }
    if (cameraTrack != nullptr)
        *cameraTrack = 0;
}

bool ChooseArrestLocation(UMath::Vector3 &position, float &heading)
{
    IVehicle *player = IVehicle::First(VEHICLE_PLAYERS);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    if (simable == nullptr)
        return false;
    UMath::Matrix4 transform;
    simable->GetTransform(transform);
    const UMath::Vector3 direction = {transform.v0.x, transform.v0.y, transform.v0.z};
    position = {transform.v3.x, transform.v3.y, transform.v3.z};
    heading = 1.25f - VU0_Atan2(direction.x, direction.z);
    WRoadNav nav;
    nav.SetCookieTrail(true);
    nav.SetPathType(WRoadNav::kPathCop);
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.InitAtPoint(position, direction, true, 0.0f);
    // Failing here leaves the car's own position and the heading in the outputs.
    if (!nav.IsValid())
        return false;
    const UMath::Vector3 &left = nav.GetLeftPosition();
    const UMath::Vector3 &right = nav.GetRightPosition();
    position = {(left.x + right.x) * 0.5f, (left.y + right.y) * 0.5f, (left.z + right.z) * 0.5f};
    return true;
}
