/*
 * Ties views to the rectangles they draw into and to the camera matrices they draw with.
 * SetScreenBuffers fills the target table from the screen size and the capture buffers, so those
 * buffers need their Init first; epInitViews binds views to targets and cameras. After that
 * MaybeChangeViewMode rewrites rectangles and Active flags for the view mode,
 * CalculateViewMatricies derives a view's matrices and points its target at them, and
 * eSetCurrentRenderTarget sends a target to the graphics processor. The matrices depend on the
 * target's frame size, so a layout change has to come before them.
 */
#include "render/render_target.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "host/gx_raster.h"
#include "host/mtx.h"
#include "render/display_frame.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "render/render_state.h"
#include "render/texture.h"
#include "track/face_pixelation.h"
#include "track/rain.h"
#include "track/screen_effects.h"

#include <cmath>
#include <cstring>

eRenderTarget RenderTargets[NUM_RENDER_TARGETS];
eRenderTarget *CurrentRenderTarget = nullptr;

namespace
{
// Never filled, so only a name hash of 0 finds a record (target 0's); texture look-ups skip
// hash 0 before they get here. Kept as the renderer has it.
TextureInfo RenderTargetTextureInfos[NUM_RENDER_TARGETS];
} // namespace

TextureInfo *eRenderTarget::GetTextureInfo()
{
    return &RenderTargetTextureInfos[ID];
}

TextureInfo *eGetRenderTargetTextureInfo(int name_hash)
{
    for (TextureInfo &texture : RenderTargetTextureInfos)
        if (texture.NameHash == static_cast<uint32_t>(name_hash))
            return &texture;
    return nullptr;
}
eViewPlatInfo ViewPlatInfoTable[22];
int CurrentViewMode = EVIEWMODE_NONE;
int RenderingViewMode = EVIEWMODE_NONE;
int TweakerViewMode = EVIEWMODE_NONE;
float Global3DAspectRatio = 0.8f;

namespace
{
// Fill indexes this by TARGET_ID, so the order must follow the enum up to TARGET_ENVMAP0F; the
// names from there on are in EnvmapTargetNames, indexed from 0 again.
const char *const TargetNames[TARGET_ENVMAP0F] = {"TARGET_FLAYER",
                                                  "TARGET_PLAYER1",
                                                  "TARGET_PLAYER2",
                                                  "TARGET_PLAYER1_RVM",
                                                  "TARGET_PLAYER1_SPECULAR",
                                                  "TARGET_PLAYER2_SPECULAR",
                                                  "TARGET_QUADRANT_TOP_LEFT",
                                                  "TARGET_QUADRANT_TOP_RIGHT",
                                                  "TARGET_QUADRANT_BOTTOM_LEFT",
                                                  "TARGET_QUADRANT_BOTTOM_RIGHT"};
const char *const EnvmapTargetNames[7] = {"TARGET_ENVMAP0F", "TARGET_ENVMAP0R", "TARGET_ENVMAP0B",    "TARGET_ENVMAP0L",
                                          "TARGET_ENVMAP0U", "TARGET_ENVMAP0D", "TARGET_ENVMAP0_FULL"};

constexpr GXColor kOpaqueBlack = {0, 0, 0, 255};
constexpr GXColor kClear = {0, 0, 0, 0};
// The quadrants' offsets are constants, not halves of the screen.
constexpr int kQuadrantX = 320;
constexpr int kQuadrantY = 240;
// The mirror's rectangle: the cube-face buffer 0 it is captured into.
constexpr int kMirrorSize = 64;
// Aspect factor of the views other than the player and specular views.
constexpr float kOtherAspectPal50 = 0.86f;
constexpr float kOtherAspect = 0.8f;
// Camera angles are 16-bit with 65536 to the full turn: 16384 * 360 / 65536 = 90 degrees.
constexpr float kAngleToDegrees = 0.0054931640625f; // 360 / 65536
constexpr float kHalfScreenUnits = 256.0f;
constexpr float kFlatH = 10.0f;

// The address is that of the TextureInfo, not of the pixels. It is 0 while the buffer has no
// texture, the same value the screen targets are given.
uintptr_t TextureAddress(const cCaptureBuffer &buffer)
{
    return reinterpret_cast<uintptr_t>(buffer.pCaptureTexture);
}

void SetRect(eRenderTarget &t, int x, int y, int w, int h)
{
    t.ScissorX = x;
    t.ScissorY = y;
    t.ScissorW = w;
    t.ScissorH = h;
}

// The frame size sets the viewport and the projection's shape, while the scissor only limits which
// pixels are written. They are kept apart so that one can change without the other.
void SetFrame(eRenderTarget &t, int w, int h)
{
    t.FrameWidth = w;
    t.FrameHeight = h;
}

// Rewrites the whole record, including the matrix pointers, which go back to the shared identity
// matrix. After a refill CalculateViewMatricies must run again before the target has its view's
// matrices. The identity is shared by the targets, so nothing may write through these pointers.
void Fill(TARGET_ID id, int active, int x, int y, int w, int h, int frameW, int frameH, uintptr_t address,
          FILTER_ID filter, GXColor background)
{
    eRenderTarget &t = RenderTargets[id];
    t.ID = id;
    t.Name = id < TARGET_ENVMAP0F ? TargetNames[id] : EnvmapTargetNames[id - TARGET_ENVMAP0F];
    t.Active = active;
    SetRect(t, x, y, w, h);
    SetFrame(t, frameW, frameH);
    t.FrameAddress = address;
    t.CopyFilterID = filter;
    t.BackgroundColour = background;
    t.ClearBackground = 1;
    t.WorldClip = &eMathIdentityMatrix;
    t.WorldView = &eMathIdentityMatrix;
    t.ViewScreen = &eMathIdentityMatrix;
}

// Takes the buffer's rectangle and texture as they are now. A later SetCaptureRegion, Init or
// Destroy on the buffer does not reach the target until it is filled again.
void FillFromBuffer(TARGET_ID id, int active, const cCaptureBuffer &buffer, FILTER_ID filter, GXColor background)
{
    Fill(id, active, buffer.xOrigin, buffer.yOrigin, buffer.width, buffer.height, buffer.width, buffer.height,
         TextureAddress(buffer), filter, background);
}

bool HasMover(int view)
{
    return !eGetView(view)->CameraMoverList.IsEmpty();
}

// The player-1 view's current mover looks from inside the car (bumper or hood camera).
bool Player1Inside()
{
    // With no current mover the answer is false, so the mirror is not turned on for a view that
    // has no camera behaviour.
    CameraMover *mover = eGetView(EVIEW_PLAYER1)->GetCameraMover();
    return mover && !mover->OutsidePOV();
}

// Off sets the view's and its target's Active flags to 0, on to 1.
void Switch(int view_id, bool on)
{
    eView *view = eGetView(view_id);
    view->Active = on ? 1 : 0;
    // A view without a target still gets its own flag changed.
    if (eRenderTarget *target = view->GetRenderTarget())
        target->Active = on ? 1 : 0;
}

// Leaves the view's own Active flag alone, unlike Switch; Quadrants relies on this to keep its
// views active while their targets are off.
void SwitchTarget(int view_id, bool on)
{
    if (eRenderTarget *target = eGetView(view_id)->GetRenderTarget())
        target->Active = on ? 1 : 0;
}

// Moves the scissor and with it the viewport's origin, but keeps the frame size, so the image is
// cropped rather than rescaled.
void Place(int view_id, int x, int y, int w, int h)
{
    if (eRenderTarget *target = eGetView(view_id)->GetRenderTarget())
        SetRect(*target, x, y, w, h);
}

// Also changes the frame, so the view's aspect and field of view follow at the next matrix
// calculation.
void Place(int view_id, int x, int y, int w, int h, int frameW, int frameH)
{
    if (eRenderTarget *target = eGetView(view_id)->GetRenderTarget())
    {
        SetRect(*target, x, y, w, h);
        SetFrame(*target, frameW, frameH);
    }
}

void Quadrants(bool targetsOn)
{
    // Needs the four quadrant view ids to be consecutive.
    for (int id = EVIEW_QUADRANT_TOP_LEFT; id <= EVIEW_QUADRANT_BOTTOM_RIGHT; ++id)
    {
        eGetView(id)->Active = 1;
        SwitchTarget(id, targetsOn);
    }
}

void SinglePlayer(int W, int H)
{
    Switch(EVIEW_PLAYER1, true);
    Place(EVIEW_PLAYER1, 0, 0, W, H, W, H);
    Switch(EVIEW_PLAYER2, false);
    // The zero frame height is allowed for: CreateViewMatricies then takes the screen's shape
    // instead of dividing by it.
    Place(EVIEW_PLAYER2, 0, 0, 0, 0, 0, 0);
}

// A case touches only the views it names; the others keep the state of the layout before. A mode
// without a case changes nothing.
void ApplyLayout(int mode)
{
    const int W = ScreenWidth;
    const int H = ScreenHeight;
    switch (mode)
    {
        case EVIEWMODE_NONE:
            SinglePlayer(W, H);
            Switch(EVIEW_PLAYER1_RVM, false);
            Place(EVIEW_PLAYER1_RVM, 0, 0, 0, 0);
            Switch(EVIEW_PLAYER2_SPECULAR, false);
            Quadrants(false);
            break;
        case EVIEWMODE_ONE:
            SinglePlayer(W, H);
            Switch(EVIEW_PLAYER1_RVM, false);
            Place(EVIEW_PLAYER1_RVM, 0, 0, 0, 0);
            Quadrants(true);
            break;
        case EVIEWMODE_ONE_RVM:
            SinglePlayer(W, H);
            Switch(EVIEW_PLAYER1_RVM, true);
            Place(EVIEW_PLAYER1_RVM, 0, 0, kMirrorSize, kMirrorSize, kMirrorSize, kMirrorSize);
            Quadrants(true);
            break;
        // On a 640 x 480 screen player 1 gets rows 0 to 239 and player 2 rows 240 to 479, each
        // with a 640 x 240 frame. Setting the frame too is what makes the projection fit the
        // half-height picture.
        case EVIEWMODE_TWOH:
            Switch(EVIEW_PLAYER1, true);
            Place(EVIEW_PLAYER1, 0, 0, W, H / 2, W, H / 2);
            Switch(EVIEW_PLAYER2, true);
            Place(EVIEW_PLAYER2, 0, H / 2, W, H / 2, W, H / 2);
            Switch(EVIEW_PLAYER1_RVM, false);
            Place(EVIEW_PLAYER1_RVM, 0, 0, 0, 0);
            Switch(EVIEW_PLAYER1_SPECULAR, true);
            Switch(EVIEW_PLAYER2_SPECULAR, true);
            Quadrants(true);
            break;
        case EVIEWMODE_TWOV:
            // Only the scissors change: the frame sizes stay those of the last layout.
            Switch(EVIEW_PLAYER1, true);
            Place(EVIEW_PLAYER1, 0, 0, W / 2, H);
            Switch(EVIEW_PLAYER2, true);
            Place(EVIEW_PLAYER2, W / 2, 0, W / 2, H);
            Switch(EVIEW_PLAYER1_RVM, false);
            Place(EVIEW_PLAYER1_RVM, 0, 0, 0, 0);
            Quadrants(false);
            break;
        default:
            break;
    }
}

// Sets only the view's Active flag; the target's own flag comes from Fill and later from the
// layout.
void Bind(int view_id, TARGET_ID target, int active, Camera *camera)
{
    eView *view = eGetView(view_id);
    view->RenderTarget = eGetRenderTarget(target);
    view->Active = static_cast<signed char>(active);
    view->pCamera = camera;
}

// Copies the elements in place without transposing, so the result keeps the library's
// column-vector form. CreateViewMatricies has to transpose it before multiplying it with the
// row-vector camera matrix.
void Copy4x4(bMatrix4 *dest, const Mtx44 src)
{
    std::memcpy(dest, src, sizeof(*dest));
}

// These views draw into small capture textures, whose own proportions would give the wrong picture
// shape; they take the screen's width and height instead.
bool UsesScreenAspect(int id)
{
    return id == EVIEW_PLAYER1_RVM || id == EVIEW_PLAYER1_SPECULAR || id == EVIEW_PLAYER2_SPECULAR ||
           (id >= EVIEW_FIRST_ENVMAP && id <= EVIEW_LAST_ENVMAP);
}

// The specular views are in both lists: the adjustable factor, but the screen's shape. The mirror
// takes the screen's shape with the fixed factor.
bool UsesGlobalAspect(int id)
{
    return id == EVIEW_PLAYER1 || id == EVIEW_PLAYER2 || id == EVIEW_PLAYER1_SPECULAR || id == EVIEW_PLAYER2_SPECULAR;
}

// Points are row vectors, so a clip coordinate is the point times a column and each plane is a sum
// of columns: c3 + c0 is w + x >= 0, the left side. Order: left, right, top, bottom, far, near.
// Clip depth runs from -w at the near plane to 0 at the far one, which is why far is -c2 alone and
// not c3 - c2.
void ExtractPlanes(eViewPlatInfo *info)
{
    const bMatrix4 &m = info->WorldClipMatrix;
    auto column = [&m](int j) { return bVector4(m[0][j], m[1][j], m[2][j], m[3][j]); };
    const bVector4 c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    const bVector4 planes[6] = {c3 + c0, c3 - c0, c3 - c1, c3 + c1, c2 * -1.0f, c3 + c2};
    for (int i = 0; i < 6; ++i)
    {
        const bVector4 &p = planes[i];
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // A degenerate plane (no camera matrix yet) is kept unscaled rather than divided by 0.
        const float scale = length > 0.0f ? 1.0f / length : 1.0f;
        // Scaling the fourth component along with the normal makes a point's product with the
        // plane its distance in world units, positive inside.
        info->ClippingPlanes[i] = p * scale;
    }
}
} // namespace

void eSetCurrentRenderTarget(eRenderTarget *render_target)
{
    CurrentRenderTarget = render_target;
    // Null only clears the current target; the viewport, scissor, background and filter last sent
    // stay in force.
    if (!render_target)
        return;
    const eRenderTarget &t = *render_target;
    const float x = static_cast<float>(t.ScissorX);
    const float y = static_cast<float>(t.ScissorY);
    // Origin from the scissor, size from the frame. A 64 x 64 cube face with its one-pixel inset
    // gets a viewport still 64 wide, starting at 1, and the scissor cuts it to 62.
    const float w = static_cast<float>(t.FrameWidth);
    const float h = static_cast<float>(t.FrameHeight);
    // With field rendering a 480-line frame is drawn as 240 lines, shifted according to the field
    // that comes next. Only these two targets are treated so; the others keep their full height.
    if (rmode->field_rendering && (t.ID == TARGET_FLAYER || t.ID == TARGET_PLAYER1))
        GXSetViewportJitter(x, y, w, h * 0.5f, 0.0f, 1.0f, VIGetNextField());
    else
        GXSetViewport(x, y, w, h, 0.0f, 1.0f);
    eSetScissor(t.ScissorX, t.ScissorY, t.ScissorW, t.ScissorH);
    eSetBackgroundColor(t.BackgroundColour);
    eSetCopyFilter(t.CopyFilterID, t.CopyFilterID == FILTER_OFF ? 0 : 1);
}

// No range check: view_id must be 0 to 21.
eViewPlatInfo *eViewPlatInterface::GimmeMyViewPlatInfo(int view_id)
{
    return &ViewPlatInfoTable[view_id];
}

int eViewPlatInterface::GetPixelWidth() const
{
    // The cast holds only because the object is the base part of an eView; a standalone
    // eViewPlatInterface must not call this. The width is the scissor's, so a view the layout has
    // placed at zero size reports 0.
    const eRenderTarget *target = static_cast<const eView *>(this)->GetRenderTarget();
    return target ? target->ScissorW : 0;
}

// Projection distance for a half-screen of 256 units: 256 / tan(alpha / 2). For alpha 16384 (90
// degrees) the half angle is 8192, its tangent 1 and the result 256. Alpha 0 or 1 halves to 0,
// which would divide by zero, so a fixed 10 is returned.
float CalculateH(unsigned short alpha)
{
    const unsigned short h = static_cast<unsigned short>(alpha >> 1);
    const float t = bSin(h) / bCos(h);
    if (t == 0.0f)
        return kFlatH;
    return kHalfScreenUnits / t;
}

void eViewPlatInfo::CreateViewMatricies(eView *view, float force_near_z, float force_far_z, float)
{
    eViewPlatInfo *info = view->PlatInfo;
    Camera *camera = view->pCamera;
    if (!camera)
    {
        // The clip matrix and planes keep their last values.
        info->WorldViewMatrix = eMathIdentityMatrix;
        info->ViewScreenMatrix = eMathIdentityMatrix;
        return;
    }
    const CameraParams &key = camera->CurrentKey;
    const int id = view->ID;
    float factor = Global3DAspectRatio;
    if (!UsesGlobalAspect(id))
        factor = IsPal50Mode ? kOtherAspectPal50 : kOtherAspect;
    // A forced distance of 0 means none is forced, and the camera's own value is used.
    const float nearZ = force_near_z != 0.0f ? force_near_z : key.NearZ;
    const float farZ = force_far_z != 0.0f ? force_far_z : key.FarZ;
    view->NearZ = nearZ;
    view->FarZ = farZ;
    // Uses the camera's unscaled angle, whereas FovDegrees below is scaled by fovscl.
    view->H = CalculateH(key.FieldOfView);

    const eRenderTarget *target = view->GetRenderTarget();
    // A view drawn without a target, or into a target of no height yet, takes the screen's shape
    // rather than dividing by a zero frame height.
    if (UsesScreenAspect(id) || !target || target->FrameHeight == 0)
    {
        info->fovscl = 1.0f;
        info->aspect = static_cast<float>(ScreenWidth) * factor / static_cast<float>(ScreenHeight);
    }
    else
    {
        // The angle shrinks with the target's height: 240 of 480 lines gives 0.5, so 90 degrees
        // become 45 before the PAL scale. The aspect grows to match: 640 * 0.8 / 240 = 2.13,
        // against 1.07 for the full height.
        info->fovscl =
            static_cast<float>(target->FrameHeight) / static_cast<float>(eGetScreenHeight()) * PALefbxfbFOVscl;
        info->aspect =
            static_cast<float>(target->FrameWidth) * factor / static_cast<float>(target->FrameHeight) * PALefbxfbAspect;
    }
    view->FovDegrees = static_cast<float>(key.FieldOfView) * kAngleToDegrees * info->fovscl;
    view->ViewDirection = key.Direction;

    Mtx44 projection;
    C_MTXPerspective(projection, view->FovDegrees, info->aspect, nearZ, farZ);
    Copy4x4(&info->ViewScreenMatrix, projection);

    // Camera x right, y down, z forward become the processor's x right, y up, z backward.
    info->WorldViewMatrix = key.Matrix;
    // Works on the copy, so the camera's key is unchanged. Negating two axes is a half turn, not a
    // mirroring, so triangle winding and culling stay as they were.
    for (int r = 0; r < 4; ++r)
    {
        info->WorldViewMatrix[r][1] = -info->WorldViewMatrix[r][1];
        info->WorldViewMatrix[r][2] = -info->WorldViewMatrix[r][2];
    }
    bMatrix4 screenRows;
    bTransposeMatrix(&screenRows, &info->ViewScreenMatrix);
    eMulMatrix(&info->WorldClipMatrix, &info->WorldViewMatrix, &screenRows);
    ExtractPlanes(info);
}

void eViewPlatInfo::CalculateViewMatricies(eView *view, float force_near_z, float force_far_z, float force_screen_far_z)
{
    CreateViewMatricies(view, force_near_z, force_far_z, force_screen_far_z);
    if (eRenderTarget *target = view->GetRenderTarget())
    {
        // The target holds pointers, not copies, so later recalculations for this view show
        // through. If views share a target, the one calculated last supplies its matrices.
        target->ViewScreen = &view->PlatInfo->ViewScreenMatrix;
        target->WorldClip = &view->PlatInfo->WorldClipMatrix;
        target->WorldView = &view->PlatInfo->WorldViewMatrix;
    }
}

void eUpdateViewMode()
{
    // The order decides: two players come before the mirror, and the mirror before the plain
    // single view, whose condition it also meets. A mover on player 2 alone gives EVIEWMODE_NONE.
    if (HasMover(EVIEW_PLAYER1) && HasMover(EVIEW_PLAYER2))
        CurrentViewMode = EVIEWMODE_TWOH;
    else if (HasMover(EVIEW_PLAYER1) && HasMover(EVIEW_PLAYER1_RVM) && Player1Inside())
        CurrentViewMode = EVIEWMODE_ONE_RVM;
    else if (HasMover(EVIEW_PLAYER1))
        CurrentViewMode = EVIEWMODE_ONE;
    else
        CurrentViewMode = EVIEWMODE_NONE;
}

void MaybeChangeViewMode()
{
    // Taken before CurrentViewMode is updated below, so switching the mirror on or off reaches the
    // layout on the next call. A nonzero TweakerViewMode overrides the layout but leaves
    // CurrentViewMode to go its own way.
    RenderingViewMode = TweakerViewMode != 0 ? TweakerViewMode : CurrentViewMode;
    if (CurrentViewMode == EVIEWMODE_ONE)
    {
        if (HasMover(EVIEW_PLAYER1) && HasMover(EVIEW_PLAYER1_RVM) && Player1Inside())
            CurrentViewMode = EVIEWMODE_ONE_RVM;
    }
    else if (CurrentViewMode == EVIEWMODE_ONE_RVM)
    {
        CameraMover *mover = eGetView(EVIEW_PLAYER1)->GetCameraMover();
        // A missing player-1 mover does not end the mirror mode here, although it would keep it
        // from starting.
        if (!HasMover(EVIEW_PLAYER1_RVM) || (mover && mover->OutsidePOV()))
            CurrentViewMode = EVIEWMODE_ONE;
    }
    ApplyLayout(RenderingViewMode);
}

void SetScreenBuffers()
{
    const int W = ScreenWidth;
    const int H = ScreenHeight;
    // The four quadrants have their own screen positions but share this one scratch texture.
    const cCaptureBuffer &scratch = QSizeScratchPad.quarterSizeBuffer;
    const int QW = scratch.width;
    const int QH = scratch.height;
    const uintptr_t scratchTexture = TextureAddress(scratch);
    Fill(TARGET_FLAYER, 1, 0, 0, W, H, W, H, 0, FILTER_DEFAULT, kOpaqueBlack);
    Fill(TARGET_PLAYER1, 1, 0, 0, W, H, W, H, 0, FILTER_DEFAULT, kOpaqueBlack);
    Fill(TARGET_PLAYER2, 0, 0, H / 2, W, H / 2, W, H / 2, 0, FILTER_DEFAULT, kOpaqueBlack);
    // The mirror uses the same buffer as the TARGET_ENVMAP0F face, so both refer to one texture.
    FillFromBuffer(TARGET_PLAYER1_RVM, 0, SphereMap.cubeBuffer[0], FILTER_DEFAULT, kOpaqueBlack);
    FillFromBuffer(TARGET_PLAYER1_SPECULAR, 1, SpecularMap.specBuffer[0], FILTER_REFLECTION, kClear);
    FillFromBuffer(TARGET_PLAYER2_SPECULAR, 0, SpecularMap.specBuffer[1], FILTER_DEFAULT, kClear);
    Fill(TARGET_QUADRANT_TOP_LEFT, 0, 0, 0, QW, QH, QW, QH, scratchTexture, FILTER_OFF, kClear);
    Fill(TARGET_QUADRANT_TOP_RIGHT, 0, kQuadrantX, 0, QW, QH, QW, QH, scratchTexture, FILTER_OFF, kClear);
    Fill(TARGET_QUADRANT_BOTTOM_LEFT, 0, 0, kQuadrantY, QW, QH, QW, QH, scratchTexture, FILTER_OFF, kClear);
    Fill(TARGET_QUADRANT_BOTTOM_RIGHT, 0, kQuadrantX, kQuadrantY, QW, QH, QW, QH, scratchTexture, FILTER_OFF, kClear);
    for (int i = 0; i < 6; ++i)
    {
        // Relies on cubeBuffer and the TARGET_ENVMAP0 ids having the same face order: F, R, B, L,
        // U, D.
        const cCaptureBuffer &face = SphereMap.cubeBuffer[i];
        // Inset by one pixel on every side.
        Fill(TARGET_ID(TARGET_ENVMAP0F + i), 1, face.xOrigin + 1, face.yOrigin + 1, face.width - 2, face.height - 2,
             face.width, face.height, TextureAddress(face), FILTER_CUBE_FACES, kClear);
    }
    // TARGET_ENVMAP0_FULL is not filled: it keeps its zero start values.
}

// Meant to run once, since each call allocates new effect objects. The player views come before
// the specular ones, which borrow their rain.
void epInitViews()
{
    Bind(EVIEW_FLAILER, TARGET_FLAYER, 1, &FlailerCamera);

    eView *player1 = eGetView(EVIEW_PLAYER1);
    Bind(EVIEW_PLAYER1, TARGET_PLAYER1, 1, &Player1Camera);
    player1->ScreenEffects = new ScreenEffectDB(player1);
    player1->Precipitation = new Rain(player1, RAIN);
    player1->facePixelation = new FacePixelation(player1);

    eView *player2 = eGetView(EVIEW_PLAYER2);
    Bind(EVIEW_PLAYER2, TARGET_PLAYER2, 0, &Player2Camera);
    player2->ScreenEffects = new ScreenEffectDB(player2);
    // May be null, and the player-2 specular view then copies the null; users of Precipitation
    // have to allow for it.
    player2->Precipitation = EnableRainIn2P ? new Rain(player2, RAIN) : nullptr;

    Bind(EVIEW_PLAYER1_RVM, TARGET_PLAYER1_RVM, 0, &Player1RVMCamera);

    eView *specular1 = eGetView(EVIEW_PLAYER1_SPECULAR);
    Bind(EVIEW_PLAYER1_SPECULAR, TARGET_PLAYER1_SPECULAR, 1, &Player1Camera);
    // Shared with player 1's view, not a second instance, so it must not be deleted through both.
    specular1->Precipitation = player1->Precipitation;
    specular1->PlatInfo->LightPerspectiveProjection = Player1SpecularProjection;

    eView *specular2 = eGetView(EVIEW_PLAYER2_SPECULAR);
    Bind(EVIEW_PLAYER2_SPECULAR, TARGET_PLAYER2_SPECULAR, 0, &Player2Camera);
    specular2->Precipitation = player2->Precipitation;
    specular2->PlatInfo->LightPerspectiveProjection = Player2SpecularProjection;

    // Needs quadrant view ids and target ids in the same consecutive order. All four look through
    // player 1's camera and start inactive until a layout turns them on.
    for (int i = 0; i < 4; ++i)
        Bind(EVIEW_QUADRANT_TOP_LEFT + i, TARGET_ID(TARGET_QUADRANT_TOP_LEFT + i), 0, &Player1Camera);
}
