#pragma once
// Car shadows: the ambient shadow, a soft dark patch on a 4 x 4 grid that follows the ground and
// fades as the car rises, and the projected shadow, the car's silhouette cast along the sun onto
// the ground plane under the car as a convex polygon with a soft edge. Both read the ground
// through the car's world position cache and draw immediate strips in world space. The scratch
// state is shared by all cars: each shadow is drawn whole before the next car's; the projected
// shadow relies on the same car's ambient shadow just before it. Main thread only.
#include "base/bvector.h"
#include "cars/car_part_names.h"

class eView;
class WCollider;
class WWorldPos;
struct TextureInfo;

// What the shadows read and write of the car drawn; the car's render info fills it.
struct CarShadowCar
{
    const WCollider *mWCollider = nullptr;
    WWorldPos *mWorldPos = nullptr;              // the car's ground query cache
    float *mCar_elevation = nullptr;             // written: ground height under the car centre (render z)
    bVector3 AABBMin{0, 0, 0}, AABBMax{0, 0, 0}; // car space
    TextureInfo *ShadowTexture = nullptr;
    TextureInfo *ShadowRampTexture = nullptr;
    bool IsPoliceHelicopter = false; // CARTYPE_COPHELI
    CARPART_LOD mMinLodLevel = CARPART_LOD_A;
};

inline bVector3 hull_Origin{0, 0, 0};    // position of the car drawn last
inline bVector3 hull_Normal{0, 0, 1};    // ground normal under it, render axes
inline bVector4 hullVertArray1[16];      // silhouette points on the ground plane
inline bVector4 hullVertArray2[16];      // their convex hull with ground heights
inline bVector4 hullVertArray3[48];      // the hull with rounded corners
inline bVector3 cs_lightV{0, 0, -1};     // from the sun to the car
inline float cs_OneOverZ = 0.0f;         // 1 / cs_lightV.z, 0 when z is 0
inline float car_elevation = 0.0f;       // height of the car above the ground under its centre
inline float car_elevation_scale = 0.0f; // 0 on the ground to 1 at 8 units up
inline float FancyCarShadowEdgeMult = 1.1f;

inline int dshad = 1; // projected shadow on
inline float heliScale = 0.43f;
extern const bVector3 PointCloud[16]; // car space before scaling by (1.75, 0.75, 1.0)

// cs_lightV and cs_OneOverZ for a car at car_pos; a sun lower than about 22 degrees (or below the
// horizon) is lowered onto that limit.
void sh_Setup(bVector3 *car_pos);

// shadow_scale has no effect.
void DrawAmbientShadow(CarShadowCar &car, eView *view, const bVector3 *position, float shadow_scale,
                       bMatrix4 *localWorld, bMatrix4 *worldLocal, bMatrix4 *biasedIdentity);
// Nothing at levels below CARPART_LOD_C.
void DrawBrillProjShadow(CarShadowCar &car, eView *view, const bVector3 *position, bMatrix4 *localWorld,
                         bMatrix4 *worldLocal, bMatrix4 *biasedIdentity, int body_lod);

// Hull of the n points in p (x and y read), into hullVertArray2 with ground heights; n becomes the
// hull size. Points 20 or more from the ground plane under the car are dropped. zBias has no effect.
void convex_hull(WWorldPos *worldPos, bVector4 *p, const WCollider *wcoll, int &n, float Z, float zBias, int fast);

// The 2-D monotone-chain hull of the n points P points at (P has n + 1 entries); the hull is
// P[0 .. result - 1].
int ch2d(float **P, int n);
int make_chain(float **V, int n, int (*cmp)(const void *, const void *));
int cmpl(const void *a, const void *b);
int cmph(const void *a, const void *b);
// Rounds the corners of the nVerts points of hullVertArray2 into hullVertArray3; returns 3 x nVerts.
int smooth_shadow_corners(int nVerts);
