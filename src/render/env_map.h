#pragma once
// The environment map: six cube-face views placed at the car, turned every frame to face front,
// right, back, left, up and down relative to the line from the viewer to the car, redrawn on a
// rotating schedule chosen by the view mode. The faces' views and targets are bound once at
// start-up (the second eInitEnvMap, after the graphics set-up); afterwards only the views' Active
// flags switch faces on and off, so a face not drawn this frame keeps its last picture. Main
// thread only.
#include "base/bvector.h"
#include "camera/camera.h"

class eView;

class eEnvMap
{
  public:
    static constexpr int kNumFaces = 6;

    // Places the six cameras at envmap_world_position, turned to the line from
    // viewer_world_position, and switches on the faces scheduled this frame.
    void UpdateCameras(bVector3 *viewer_world_position, bVector3 *envmap_world_position);

    eView *Views[kNumFaces] = {}; // front, right, back, left, up, down
    Camera Cameras[kNumFaces];
};

extern eEnvMap TheOnlyEnvMap;
inline eEnvMap *eGetEnvMap()
{
    return &TheOnlyEnvMap;
}

// The world up of the faces' look-at matrices.
extern bVector3 envmap_fakeup;
// The viewer's look-at rotation towards the car, replaced by the back face's matrix; read by the
// car drawing.
extern bMatrix4 hack_man_matrix;
// Each face's view direction and up in the map's own frame (x forward, y left, z up); the two sets
// are the same.
extern bVector3 HackDirArray[2][eEnvMap::kNumFaces];
extern bVector3 HackDirArrayUp[2][eEnvMap::kNumFaces];
// Schedule 0 (single view, with or without mirror) uses 4 steps, schedule 1 (every other mode) 6;
// row r, column i is 1 when face i is drawn on step r.
extern int EnableEnvMapFacesNum[2];
extern int EnableEnvMapFaces[2][6][eEnvMap::kNumFaces];

// 0 and nothing done before the graphics set-up; afterwards binds the six face views to their
// targets and cameras and returns 1.
int eInitEnvMap();
// Debug display of the face targets; draws nothing on this platform.
inline void eDisplayEnvRenderTargets(eView *) {}
