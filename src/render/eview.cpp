/*
 * Holds the table of views and the shared cameras, and gives views their size estimates, depth
 * bias and scenery exclusion flags. The table is numbered during static initialization, and later
 * code tells views apart by that ID. The size estimates and the bias read the position in the
 * attached camera's CurrentKey, so they follow whatever was last written there.
 */
#include "render/eview.h"

#include "camera/camera.h"
#include "gameplay/g_race_status.h"
#include "render/engine_plat.h"
#include "render/render_target.h"
#include "track/scenery.h"

#include <cmath>

eView eViews[NUM_EVIEWS];
Camera FlailerCamera;
Camera Player1Camera;
Camera Player2Camera;
Camera Player1RVMCamera;

namespace
{
// Scenery exclusion bits of a view.
constexpr int kExcludeAlways = 0x10;
constexpr int kExcludePlayerView = 0x2;
constexpr int kExcludeSplitScreen = 0x1;
constexpr int kExcludeEnvMapView = 0x100;
constexpr int kExcludeRacing = 0x4;
constexpr int kExcludeRVMView = 0x20;
// Covers 0x1000 and 0x800. The first is also kCallerPlayerBit, so a caller passing 0x1000 triggers
// both rules.
constexpr int kCallerReflectionBits = 0x1800;
constexpr int kExcludeReflection = 0x40;
constexpr int kCallerPlayerBit = 0x1000;

// Numbers the table once it is built; views made elsewhere (copies, scratch views) stay unnumbered.
struct ViewTable
{
    ViewTable()
    {
        for (int i = 0; i < NUM_EVIEWS; ++i)
        {
            eViews[i].ID = EVIEW_ID(i);
            eViews[i].PlatInfo = eViewPlatInterface::GimmeMyViewPlatInfo(i);
        }
    }
};
// Must stay below eViews: objects in one source file are constructed in order of definition, so
// the views exist before they are numbered.
ViewTable sViewTable;

int Truncate(float size)
{
    return static_cast<int>(size);
}
} // namespace

eView::eView() = default;

// The list is changed first, so that the view mode is updated with the new mover already in place.
void eView::AttachCameraMover(CameraMover *camera_mover)
{
    CameraMoverList.AddHead(camera_mover);
    eUpdateViewMode();
}

void eView::UnattachCameraMover(CameraMover *camera_mover)
{
    CameraMoverList.Remove(camera_mover);
    eUpdateViewMode();
}

// Projected size is radius x H / distance: with H 480, radius 2 and distance 10 it is 96. From
// half a radius inwards the result is held at 2 x H, the value the formula reaches there, which
// also avoids dividing by zero.
int eView::GetPixelSize(float radius, float distance) const
{
    if (distance <= radius * 0.5f)
        return Truncate(2.0f * H);
    return Truncate(radius * H / distance);
}

// Needs a camera. A sphere lying wholly behind the camera plane gives 0, a test that assumes
// Direction has unit length. The distance is measured to the sphere's near surface: a centre 12
// away with radius 2 counts as 10.
int eView::GetPixelSize(const bVector3 *centre, float radius) const
{
    const CameraParams &key = pCamera->CurrentKey;
    const bVector3 v = *centre - key.Position;
    if (bDot(&v, &key.Direction) < -radius)
        return 0;
    const float d = std::sqrt(bDot(&v, &v)) - radius;
    if (d <= radius * 0.5f)
        return Truncate(2.0f * H);
    return Truncate(radius * H / d);
}

// Treats the box as the sphere through its corners. Half extents of (1, 2, 2) give radius 3, so
// with its centre 15 away and H 480 the result is 3 x 480 / 12 = 120.
int eView::GetPixelSize(const bVector3 *min, const bVector3 *max) const
{
    const CameraParams &key = pCamera->CurrentKey;
    const bVector3 centre = (*min + *max) * 0.5f;
    const bVector3 half = *max - centre;
    const float radius = std::sqrt(bDot(&half, &half));
    const bVector3 v = centre - key.Position;
    if (bDot(&v, &key.Direction) < -radius)
        return 0;
    const float d = std::sqrt(bDot(&v, &v)) - radius;
    // H, not 2 x H, near or inside the box: kept as the system has it, level-of-detail tables
    // are tuned to it.
    if (d <= radius)
        return Truncate(H);
    return Truncate(radius * H / d);
}

// Scales the object about the camera position, which changes its depth but not its place or size
// on screen. A bias below 1 brings it nearer: with the camera at x = 10 and the object at x = 20,
// 0.9 moves it to 19. Without a camera the matrix is untouched.
void eView::BiasMatrixForZSorting(bMatrix4 *matrix, float bias) const
{
    if (!pCamera)
        return;
    const bVector3 &camera = pCamera->CurrentKey.Position;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3; ++i)
            (*matrix)[row][i] *= bias;
    for (int i = 0; i < 3; ++i)
        (*matrix)[3][i] = camera[i] + ((*matrix)[3][i] - camera[i]) * bias;
}

// Adds exclusion bits to the caller's flags and never removes any. With no other condition met,
// 0x800 becomes 0x850 and 0x1000 becomes 0x1052.
void SetupSceneryCullInfo(eView *view, SceneryCullInfo &info, int flags)
{
    SetupSceneryCullInfoPlat(view, info);
    flags |= kExcludeAlways;
    if (view->ID == EVIEW_PLAYER1 || view->ID == EVIEW_PLAYER2)
        flags |= kExcludePlayerView;
    const int mode = eGetCurrentViewMode();
    if (mode == EVIEWMODE_TWOH || mode == EVIEWMODE_TWOV)
        flags |= kExcludeSplitScreen;
    if (view->ID >= EVIEW_FIRST_ENVMAP && view->ID <= EVIEW_LAST_ENVMAP)
        flags |= kExcludeEnvMapView;
    // There may be no race status, in which case the racing bit is not added.
    const GRaceStatus *race = GRaceStatus::Get();
    if (race && race->mPlayMode == GRaceStatus::kPlayMode_Racing)
        flags |= kExcludeRacing;
    // None of the bits added above overlap the caller bits, so this test and the next still see
    // just what the caller passed.
    if (flags & kCallerReflectionBits)
        flags |= kExcludeReflection;
    if (flags & kCallerPlayerBit)
        flags |= kExcludePlayerView;
    if (view->ID == EVIEW_PLAYER1_RVM)
        flags |= kExcludeRVMView;
    info.ExcludeFlags = flags;
}
