#pragma once
// The 22 fixed render views, one per purpose (players, mirror, glow, specular, quadrants, shadow,
// environment-map faces), indexed by EVIEW_ID in eViews. A view holds its camera, the camera
// movers that drive it (the head of CameraMoverList is the current one), clip distances, the
// projection scale H used for pixel sizes, police counts, the platform record and the render
// target it draws into, and for the player views screen effects, rain and face pixelation (owned
// by the view set-up, never freed). Main thread only.
#include "base/blist.h"
#include "base/bvector.h"
#include "camera/camera_mover.h"

class Camera;
class FacePixelation;
class Rain;
class ScreenEffectDB;
struct TextureInfo;
struct eDynamicLightContext;
struct eRenderTarget;
struct eViewPlatInfo;
struct SceneryCullInfo;
struct eLightContext;
class eModel;
class ePoly;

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
    EVIEW_FIRST_RENDER = 1,
    EVIEW_LAST_RENDER = 21,
    EVIEW_FIRST_PLAYER = 1,
    EVIEW_LAST_PLAYER = 3,
    EVIEW_FIRST_RVM = 3,
    EVIEW_LAST_RVM = 3,
    EVIEW_FIRST_ENVMAP = 16,
    EVIEW_LAST_ENVMAP = 21,
    NUM_EVIEWS = 22,
    NUM_RENDER_VIEWS = 21,
    NUM_PLAYER_VIEWS = 3,
    NUM_RVM_VIEWS = 1,
};

// A view's camera movers. Copying a view (tests save and restore the table) carries its settings
// but never its links: a copy starts with an empty list and an assignment keeps the list it had.
class eCameraMoverList : public bTList<CameraMover>
{
  public:
    eCameraMoverList() = default;
    eCameraMoverList(const eCameraMoverList &) : bTList<CameraMover>() {}
    eCameraMoverList &operator=(const eCameraMoverList &) { return *this; }
};

enum eVisibleState
{
    EVISIBLESTATE_NOT = 0,
    EVISIBLESTATE_PARTIAL = 1,
    EVISIBLESTATE_FULL = 2,
};

// The platform half of a view: its entry of ViewPlatInfoTable (render_target.h).
class eViewPlatInterface
{
  public:
    eViewPlatInfo *PlatInfo = nullptr;

    static eViewPlatInfo *GimmeMyViewPlatInfo(int view_id);
    // A box (local_world, when given, places it in the world) against the view's six planes,
    // each widened by one unit; not visible with either corner null.
    eVisibleState GetVisibleStateSB(const bVector3 *aabb_min, const bVector3 *aabb_max,
                                    const bMatrix4 *local_world) const;
    // A world point: fully visible only when strictly inside all six planes; the matrix is unused.
    eVisibleState GetVisibleStateSB(const bVector3 *position, const bMatrix4 *local_world) const;
    // The view's target's scissor width in EFB pixels (0 without a target).
    int GetPixelWidth() const;

    // Drawing through the view (view_render.cpp). A model's strips are queued per texture for the
    // next bucket flush; flag 0x4 skips the box test.
    void Render(eModel *model, bMatrix4 *local_to_world, eLightContext *light_context, unsigned int flags,
                bMatrix4 *blending_matricies);
    // A quad in a poly mode (EPOLY_MODE_ID; any other number the default mode), drawn at once.
    void Render(ePoly *poly, TextureInfo *texture_info, int use_previous_data);
    // The same placed by local_to_world in this view; bbRad is not used.
    void Render(ePoly *poly, TextureInfo *texture_info, bMatrix4 *local_to_world, int use_previous_data, float bbRad);
    // Two textures: always the minimap mask mode, whatever mode is passed.
    void Render(ePoly *poly, TextureInfo *texture_info, TextureInfo *texture_info_mask, int use_previous_data);
    void FERender(ePoly *poly, TextureInfo *texture_info, TextureInfo *texture_info_mask, int use_previous_data);
    void FERender(ePoly *poly, TextureInfo *texture_info, int use_previous_data);
    // Around a batch of front-end polys: their shaders are programmed for every poly.
    void FEBeginBatchRender(int numPolys);
    void FEEndBatchRender();
    // Screen x, y in a 640 x 480 frame and depth 0 to 1, whatever the view's target.
    void GetScreenPosition(bVector3 *screen_position, const bVector3 *world_position) const;
};

class eView : public eViewPlatInterface
{
  public:
    // Cleared, FovBias 1 and PixelMinSize 4; the table's views get their ID and PlatInfo after.
    eView();

    EVIEW_ID ID = EVIEW_NONE;
    signed char Active = 0;
    signed char LetterBox = 0;
    float H = 0.0f; // projection scale of pixel sizes: larger is bigger on screen
    float NearZ = 0.0f;
    float FarZ = 0.0f;
    float FovBias = 1.0f;
    float FovDegrees = 0.0f;
    int BlackAndWhiteMode = 0;
    int PixelMinSize = 4; // the smallest pixel size level-of-detail code still draws
    bVector3 ViewDirection = bVector3(0.0f, 0.0f, 0.0f);
    Camera *pCamera = nullptr;
    eCameraMoverList CameraMoverList;
    unsigned int NumCopsInView = 0;
    unsigned int NumCopsTotal = 0;
    unsigned int NumCopsCherry = 0; // police cars with their light bars on screen
    TextureInfo *pBlendMask = nullptr;
    eDynamicLightContext *WorldLightContext = nullptr;
    eRenderTarget *RenderTarget = nullptr;
    ScreenEffectDB *ScreenEffects = nullptr;
    Rain *Precipitation = nullptr;
    FacePixelation *facePixelation = nullptr;

    eRenderTarget *GetRenderTarget() const { return RenderTarget; }
    Camera *GetCamera() const { return pCamera; }
    // The current mover, null when the list is empty.
    CameraMover *GetCameraMover() const { return CameraMoverList.IsEmpty() ? nullptr : CameraMoverList.GetHead(); }

    // Puts the mover at the head of the list (it becomes current), or unlinks it; both re-derive
    // the view mode.
    void AttachCameraMover(CameraMover *camera_mover);
    void UnattachCameraMover(CameraMover *camera_mover);

    // The platform box test; 0 (EVISIBLESTATE_NOT) is not visible.
    eVisibleState GetVisibleState(const bVector3 *min, const bVector3 *max, const bMatrix4 *matrix) const
    {
        return GetVisibleStateSB(min, max, matrix);
    }
    // The same for the model's bounding box: a zero box at its origin when it has no solid.
    eVisibleState GetVisibleState(const eModel *model, const bMatrix4 *matrix) const;

    // Pixel size of a sphere of the radius at the distance: 2 x H when the distance is at most
    // half the radius, else radius x H / distance, truncated.
    int GetPixelSize(float radius, float distance) const;
    // The same about the camera: 0 when the sphere lies wholly behind it.
    int GetPixelSize(const bVector3 *centre, float radius) const;
    // The sphere around the box: 0 when wholly behind; H (not 2 x H) when the camera is inside or
    // close to it.
    int GetPixelSize(const bVector3 *min, const bVector3 *max) const;
    // Scales the object by bias about the camera: it looks the same but lies bias times as far
    // away, which changes its depth order. Nothing without a camera.
    void BiasMatrixForZSorting(bMatrix4 *matrix, float bias) const;
};

// Every view, its ID its index and PlatInfo its entry of ViewPlatInfoTable.
extern eView eViews[NUM_EVIEWS];

inline eView *eGetView(int id)
{
    return &eViews[id];
}

// The cameras of the flailer, player and mirror views, given to views 0 to 3 by the view set-up.
extern Camera FlailerCamera;
extern Camera Player1Camera;
extern Camera Player2Camera;
extern Camera Player1RVMCamera;

// Fills a scenery cull record for the view: the platform part, then the exclusion flags.
void SetupSceneryCullInfo(eView *view, SceneryCullInfo &info, int flags);
