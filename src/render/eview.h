#pragma once
// The 22 fixed render views, one per purpose (players, mirror, glow, specular, quadrants, shadow,
// environment-map faces), indexed by EVIEW_ID in eViews. A view holds its camera, rain, police
// counts, platform record and the render target it draws into.
// TODO: the views work completes this (camera movers, pixel sizes, z-sort bias, light contexts,
// screen effects, face pixelation, the scenery exclusion flags); until then a view is these
// fields, all cleared, inactive until something switches it on. Main thread only.
#include "base/bvector.h"

class Camera;
class Rain;
struct eRenderTarget;
struct eViewPlatInfo;
struct SceneryCullInfo;

enum EVIEW_ID
{
    EVIEW_NONE = -1,
    EVIEW_FLAILER = 0,
    EVIEW_PLAYER1 = 1,
    EVIEW_PLAYER2 = 2,
    EVIEW_PLAYER1_RVM = 3,
    EVIEW_PLAYER1_GLOW = 4,
    EVIEW_PLAYER2_GLOW = 5,
    EVIEW_PLAYER1_SPECULAR = 6,
    EVIEW_PLAYER2_SPECULAR = 7,
    EVIEW_QUADRANT_TOP_LEFT = 8,
    EVIEW_QUADRANT_TOP_RIGHT = 9,
    EVIEW_QUADRANT_BOTTOM_LEFT = 10,
    EVIEW_QUADRANT_BOTTOM_RIGHT = 11,
    EVIEW_HDR_SCENE = 12,
    EVIEW_SHADOWMAP1 = 13,
    EVIEW_SHADOWMAP2 = 14,
    EVIEW_SHADOWMATTE = 15,
    EVIEW_ENVMAP0F = 16,
    EVIEW_ENVMAP0R = 17,
    EVIEW_ENVMAP0B = 18,
    EVIEW_ENVMAP0L = 19,
    EVIEW_ENVMAP0U = 20,
    EVIEW_ENVMAP0D = 21,
    EVIEW_FIRST = 0,
    EVIEW_LAST = 21,
    EVIEW_FIRST_ENVMAP = 16,
    EVIEW_LAST_ENVMAP = 21,
    NUM_EVIEWS = 22,
};

class eView
{
  public:
    eViewPlatInfo *PlatInfo = nullptr;
    EVIEW_ID ID = EVIEW_NONE;
    signed char Active = 0;
    signed char LetterBox = 0;
    float NearZ = 0.0f;
    float FarZ = 0.0f;
    float FovBias = 1.0f;
    float FovDegrees = 0.0f;
    Camera *pCamera = nullptr;
    unsigned int NumCopsInView = 0;
    unsigned int NumCopsTotal = 0;
    unsigned int NumCopsCherry = 0; // police cars with their light bars on screen
    Rain *Precipitation = nullptr;
    eRenderTarget *RenderTarget = nullptr;

    eRenderTarget *GetRenderTarget() const { return RenderTarget; }
};

// Every view, its ID its index and PlatInfo its entry of ViewPlatInfoTable.
extern eView eViews[NUM_EVIEWS];

inline eView *eGetView(int id)
{
    return &eViews[id];
}

// Fills a scenery cull record for the view: the platform part, then the exclusion flags.
void SetupSceneryCullInfo(eView *view, SceneryCullInfo &info, int flags);
