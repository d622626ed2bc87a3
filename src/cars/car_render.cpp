// Drawing one car in one view: visibility, level of detail by size on screen, lights, shadows,
// body parts, plates, spoiler, roof scoop, wheels and brakes. Every per-call matrix comes from the
// renderer's frame memory.
#include "cars/car_effect_positions.h"
#include "cars/car_info.h"
#include "cars/car_render_info.h"
#include "cars/ride_info.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/string_hash.h"
#include "main/timer.h"
#include "camera/camera.h"
#include "gameplay/inis.h"
#include "main/game_flow.h"
#include "render/display_frame.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/render_target.h"
#include "ui/fe_manager.h"

#include <cmath>
#include <cstring>

int DrawCars = 1;
int DrawCarShadow = 1;
// -1 leaves the level to the size on screen; other values are held to the car's own range in
// ChooseLodLevels.
int ForceCarLOD = -1;
int ForceTireLOD = -1;
int AlphaWritesEnabled = 1;
// Share of the scaled wheel width by which BuildWheelFrame shifts the pivot; 0.5 means half a
// width.
float WheelPivotTranslationAmount = 0.5f;
// Front and rear axle; a value other than 0 replaces the car's own brake marker.
float TweakBrakeMarkerY[2] = {0.0f, 0.0f};
int NISRaceDriverVisible = 1;
int NISCopCarDriverVisible = 0;
int TireFaceIt = 1;
float FaceCos = 0.0f;
// Weights of the wheel's x, y and z axes in TireFace; with these values the y axis alone counts.
float enX = 0.0f, enY = 1.0f, enZ = 0.0f;
int PrintQueryLightMat = 0;
// Pixel sizes below which the next level is tried. They must not rise along the table, because
// ChooseLodLevels stops at the first entry that is not above the size.
float CarBodyLodSwapSize[5] = {120.0f, 25.0f, 20.0f, 10.0f, 0.0f};
float TrafficCarBodyLodSwapSize[5] = {20.0f, 10.0f, 4.0f, 0.0f, 0.0f};
// Applied before the body matrix in PlaceCar; the identity leaves the car at its own size.
bMatrix4 CarScaleMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

void SetNISRaceDriverVisible(int visible)
{
    NISRaceDriverVisible = visible;
}

namespace
{
constexpr unsigned int kCarSkinMaterial = 0xD6D6080A;
constexpr unsigned int kWindshieldMaterial = 0x471A1DCA;
constexpr unsigned int kMagSilverMaterial = 0x22719FA9;
constexpr unsigned int kMagChromeMaterial = 0xFD102A92;
constexpr unsigned int kThirdRimMaterial = 0x12049251;
constexpr unsigned int kCaliperMaterial = 0xD6640DFF;
constexpr unsigned int kSecondCaliperMaterial = 0xA3186E2B;
constexpr unsigned int kFlagNoEnvMap = 0x1;
constexpr unsigned int kFlagNotRacer = 0x800;
constexpr unsigned int kFlagRacingBody = 0x8000;
constexpr unsigned int kFlagMirrored = 0x40000;
constexpr unsigned int kFlagTraffic = 0x80000;
constexpr unsigned short kWobbleAngle = 0x4FA; // about 7 degrees
// From this distance on, CameraInside answers no without testing the box.
constexpr float kInsideDistance = 4.0f;
constexpr float kEyeRaise = 0.5f;

bool InFrontEnd()
{
    return TheGameFlowManager.IsInFrontend();
}
bool Racing()
{
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
}
bool CutScenePlaying()
{
    return INIS::Exists();
}

// Racing wins over the garage type. ShaperLightsQRace is the fallback outside the front end,
// before its manager exists and for garage types not listed.
eShaperLightRig CarLightRig()
{
    if (Racing() || !InFrontEnd() || FEManager::Get() == nullptr)
        return Racing() ? ShaperLightsCarsInGame : ShaperLightsQRace;
    switch (FEManager::Get()->GetGarageType())
    {
    case GARAGETYPE_CAREER_SAFEHOUSE: return ShaperLightsSafehouse;
    case GARAGETYPE_CUSTOMIZATION_SHOP: return ShaperLightsCShop;
    case GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM: return ShaperLightsBackRoom;
    case GARAGETYPE_CAR_LOT: return ShaperLightsCarLot;
    default: return ShaperLightsQRace;
    }
}

// Gives null when frame memory runs out; the callers check for it and leave out the drawing that
// needed the matrix.
bMatrix4 *FrameMatrix()
{
    return static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
}

// out = a then b, as row vectors go.
void Then(bMatrix4 *out, const bMatrix4 &a, const bMatrix4 &b)
{
    // The arguments change places, as bMulMatrix takes the later transform first. No caller here
    // passes out as one of the inputs; they go through a temporary instead.
    bMulMatrix(out, &b, &a);
}

// A full turn is 65536: an angle of 0x4000 gives cosine 0 and sine 1, which carries the y axis
// onto z.
void RotateX(bMatrix4 *m, unsigned short angle)
{
    const float r = static_cast<float>(angle) * (6.2831855f / 65536.0f);
    const float c = std::cos(r), s = std::sin(r);
    bIdentity(m);
    m->v1.y = c, m->v1.z = s;
    m->v2.y = -s, m->v2.z = c;
}

// Expects a unit quaternion, since any other length would distort the rows. They are laid out for
// row vectors, the transpose of the column form.
void QuaternionToRotation(bMatrix4 *m, const bQuaternion &q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    bIdentity(m);
    m->v0 = bVector4(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0);
    m->v1 = bVector4(2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0);
    m->v2 = bVector4(2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0);
}

// Closed at 0, open at 1: rotations blended on the sphere, translations linearly.
void DoorMatrix(bMatrix4 *out, int door)
{
    // At the two ends the marker is copied exactly, without a trip through quaternions. In
    // between, an amount of 0.25 takes a quarter of the open position and three quarters of the
    // closed one.
    const float amount = NISCopCarDoorOpenAmount[door];
    const bMatrix4 &closed = NISCopCarDoorClosedMarkers[door];
    const bMatrix4 &open = NISCopCarDoorOpenMarkers[door];
    if (amount == 0.0f || amount == 1.0f)
    {
        *out = amount == 0.0f ? closed : open;
        return;
    }
    bQuaternion a, b, mixed;
    bMatrixToQuaternion(a, closed);
    bMatrixToQuaternion(b, open);
    a.Slerp(mixed, b, amount);
    QuaternionToRotation(out, mixed);
    out->v3 = open.v3 * amount + closed.v3 * (1.0f - amount);
    out->v3.w = 1.0f;
}

// The result indexes the door amounts and markers in DoorMatrix, in the order left, right, right
// rear, left rear; -1 means the slot is none of these.
int CopCarDoor(int slot)
{
    switch (slot)
    {
    case CARSLOTID_DAMAGE_LEFT_DOOR: return 0;
    case CARSLOTID_DAMAGE_RIGHT_DOOR: return 1;
    case CARSLOTID_DAMAGE_RIGHT_REAR_DOOR: return 2;
    case CARSLOTID_DAMAGE_LEFT_REAR_DOOR: return 3;
    default: return -1;
    }
}

bool IsWindowSlot(int slot)
{
    return slot == CARSLOTID_DAMAGE_FRONT_WINDOW ||
           (slot >= CARSLOTID_DAMAGE_REAR_LEFT_WINDOW && slot <= CARSLOTID_DAMAGE_REAR_RIGHT_WINDOW) ||
           slot == CARSLOTID_FRONT_LEFT_WINDOW || slot == CARSLOTID_FRONT_RIGHT_WINDOW ||
           slot == CARSLOTID_FRONT_WINDOW || slot == CARSLOTID_REAR_LEFT_WINDOW ||
           slot == CARSLOTID_REAR_RIGHT_WINDOW || slot == CARSLOTID_REAR_WINDOW;
}

// Slots drawn by their own steps after the body.
bool IsLaterSlot(int slot)
{
    return slot == CARSLOTID_FRONT_BRAKE || slot == CARSLOTID_REAR_BRAKE || slot == CARSLOTID_SPOILER ||
           slot == CARSLOTID_ROOF || slot == CARSLOTID_FRONT_WHEEL || slot == CARSLOTID_REAR_WHEEL ||
           slot == CARSLOTID_SPINNER || slot == CARSLOTID_LICENSE_PLATE;
}

bool IsMirrorSlot(int slot)
{
    return slot == CARSLOTID_LEFT_SIDE_MIRROR || slot == CARSLOTID_RIGHT_SIDE_MIRROR;
}

float ReadCarAttributeFloat(CarRenderInfo &c, const char *name)
{
    float value;
    std::memcpy(&value, Attrib::Gen::ReadAttribute(c.mAttributes, Attrib::StringToKey(name), 0, sizeof(value)),
                sizeof(value));
    return value;
}

// A signed 16-bit angle's size, 0x8000 at most.
int AngleSize(unsigned short angle)
{
    // 0xF000, which is a turn of -0x1000, gives 0x1000, so equal turns to either side compare as
    // equal.
    return angle > 0x8000 ? 0x10000 - angle : angle;
}
} // namespace

// Compares the wheel's weighted axis, in world space, with the camera's direction. The early
// result of 1 keeps TyreModel on the normal model as long as FaceCos is not above 1. With FaceCos
// at 0 the sign alone decides, so the wheel's scale does not matter.
float TireFace(bMatrix4 *wheel_matrix, eView *view)
{
    if (TireFaceIt == 0)
        return 1.0f;
    const bVector3 axis(enX * wheel_matrix->v0.x + enY * wheel_matrix->v1.x + enZ * wheel_matrix->v2.x,
                        enX * wheel_matrix->v0.y + enY * wheel_matrix->v1.y + enZ * wheel_matrix->v2.y,
                        enX * wheel_matrix->v0.z + enY * wheel_matrix->v1.z + enZ * wheel_matrix->v2.z);
    Camera *camera = view->GetCamera();
    if (camera == nullptr)
        return 1.0f;
    return bDot(&axis, camera->GetDirection());
}

// In that view mode, outside the front end, 101 pixels count as 70, so coarser levels start sooner
// and small cars are dropped earlier.
int CarRenderInfo::ScaleCarPixelSize(int pixel_size)
{
    if (eGetCurrentViewMode() == EVIEWMODE_TWOH && !InFrontEnd())
        return static_cast<int>(static_cast<float>(pixel_size) * 0.7f);
    return pixel_size;
}

// Counts the table entries above the size and adds them to mMinLodLevel. With CarBodyLodSwapSize,
// 22 pixels is below 120 and 25 but not below 20, so the level is two past the minimum, cut to
// mMaxLodLevel. A car whose levels begin at CARPART_LOD_C uses the traffic table as well.
void CarRenderInfo::ChooseLodLevels(int pixel_size, int *body_lod, int *tire_lod) const
{
    const float *table = mIsTraffic || mMinLodLevel == CARPART_LOD_C ? TrafficCarBodyLodSwapSize : CarBodyLodSwapSize;
    int index = 0;
    while (index < 5 && static_cast<float>(pixel_size) < table[index])
        ++index;
    int level = mMinLodLevel + index;
    if (level > mMaxLodLevel)
        level = mMaxLodLevel;
    *body_lod = *tire_lod = level;
    // Forced levels are clamped too, so they cannot pick a level outside the car's range.
    auto clamp = [this](int forced) { return forced < mMinLodLevel ? mMinLodLevel : (forced > mMaxLodLevel ? mMaxLodLevel : forced); };
    if (ForceCarLOD != -1)
        *body_lod = clamp(ForceCarLOD);
    if (ForceTireLOD != -1)
        *tire_lod = clamp(ForceTireLOD);
}

void CarRenderInfo::RenderPart(eView *view, CarPartModel *part, bMatrix4 *matrix, eLightContext *light_context,
                               unsigned int flags)
{
    if (part == nullptr)
        return;
    // A part without a model is drawn as the debug model if there is one. DrawBody and DrawMounted
    // therefore test for a model first, so that an empty slot draws nothing there.
    eModel *model = part->GetModel();
    if (model == nullptr)
        model = GetStandardDebugModel();
    if (model != nullptr)
        view->Render(model, matrix, light_context, flags, nullptr);
}

// Camber of the front and rear wheels, in units of 7 degrees (tweakables).
float CamberFront = 0.0f;
float CamberRear = 0.0f;

namespace
{
// What one Render call works with, passed between its steps.
struct CarDraw
{
    CarRenderInfo *car;
    eView *view;
    bVector3 position;
    bool frontEnd, racing, cutScene, reflexion;
    // After ScaleCarPixelSize, so already reduced in the split view.
    int pixelSize;
    int bodyLod, tireLod;
    unsigned int flags;     // every part
    unsigned int tireFlags; // the wheels and brakes
    // localWorld carries scale and position; copyLocalWorld leaves out the scale and serves the
    // car's light context; biasedLocalWorld places the parts; biasedIdentity goes to the shadows.
    bMatrix4 *localWorld, *copyLocalWorld, *biasedLocalWorld, *biasedIdentity;
    // The inverse of localWorld, which takes the camera into car space.
    bMatrix4 worldLocal;
    bVector3 eye;    // camera in car space
    bVector3 camera; // camera in world space, as the light contexts take it
    float distance;
    eLightContext *light;
    eShaperLightRig rig;
};

// Done before any drawing, so running out of memory here leaves out the whole car instead of a
// part of it.
bool AllocateScratch(CarDraw &d)
{
    d.localWorld = FrameMatrix();
    d.copyLocalWorld = FrameMatrix();
    d.biasedLocalWorld = FrameMatrix();
    d.biasedIdentity = FrameMatrix();
    return d.localWorld != nullptr && d.copyLocalWorld != nullptr && d.biasedLocalWorld != nullptr &&
           d.biasedIdentity != nullptr;
}

// A translation in body_matrix is not used: the position given to Render replaces it in both
// matrices.
void PlaceCar(CarDraw &d, const bMatrix4 *body_matrix)
{
    Then(d.localWorld, CarScaleMatrix, *body_matrix);
    d.localWorld->v3 = bVector4(d.position.x, d.position.y, d.position.z, 1.0f);
    *d.copyLocalWorld = *body_matrix;
    d.copyLocalWorld->v3 = d.localWorld->v3;
}

// Must follow PlaceCar, whose localWorld it inverts; CameraInside, BiasForDepth and CullParts then
// use its results. Without a camera the world origin stands in.
void FindCamera(CarDraw &d)
{
    bInvertMatrix(&d.worldLocal, d.localWorld);
    Camera *camera = d.view->GetCamera();
    const bVector3 world = camera != nullptr ? *camera->GetPosition() : bVector3(0, 0, 0);
    d.camera = world;
    bMulMatrix(&d.eye, &d.worldLocal, &world);
    const bVector3 to = world - d.position;
    d.distance = std::sqrt(bDot(&to, &to));
}

// The camera sits in the car: drawing it would fill the screen with its inside.
bool CameraInside(const CarDraw &d)
{
    // The box test is made for the first player's view, at the finest body level, within 4 units
    // and outside cut scenes.
    if (d.bodyLod != CARPART_LOD_A || d.distance >= kInsideDistance || d.view->ID != EVIEW_PLAYER1 || d.cutScene)
        return false;
    Camera *camera = d.view->GetCamera();
    if (camera == nullptr)
        return false;
    bVector3 raised = *camera->GetPosition();
    // Raised along world z before the change to car space, so the point tested lies half a unit
    // above the camera even when the car is tilted.
    raised.z += kEyeRaise;
    bVector3 local;
    bMulMatrix(&local, &d.worldLocal, &raised);
    return bBoundingBoxIsInside(&d.car->AABBMin, &d.car->AABBMax, &local, 0.0f);
}

void BiasForDepth(CarDraw &d)
{
    *d.biasedLocalWorld = *d.localWorld;
    bIdentity(d.biasedIdentity);
    d.biasedIdentity->v3 = d.localWorld->v3;
    // A reflexion gets no offsets. biasedIdentity then remains a plain translation that nothing
    // reads, because DrawShadows returns early for reflexions.
    if (d.reflexion)
        return;
    d.biasedLocalWorld->v3.z += 0.01f;
    // Stands for a quarter unit toward the camera at any range: the factor is 0.975 at 10 units
    // and 0.9975 at 100. The test avoids a division by zero.
    const float bias = d.distance > 0.0f ? (d.distance - 0.25f) / d.distance : 1.0f;
    if (d.frontEnd)
        d.view->BiasMatrixForZSorting(d.biasedLocalWorld, bias);
    d.view->BiasMatrixForZSorting(d.biasedIdentity, bias);
    bMatrix4 back;
    bIdentity(&back);
    // Takes the car's position out again, ahead of the biased matrix. Without a bias the product
    // would be the identity, so what remains is the effect of the bias.
    back.v3 = bVector4(-d.position.x, -d.position.y, -d.position.z, 1.0f);
    bMatrix4 out;
    Then(&out, back, *d.biasedIdentity);
    *d.biasedIdentity = out;
}

void CullParts(CarDraw &d)
{
    const CarRenderInfo &c = *d.car;
    // The wheel turned further to either side decides, the right one on a tie. Comparing raw
    // values would rank a slight negative turn such as 0xFF00 above any positive one.
    const unsigned short steer = AngleSize(c.mSteeringR) >= AngleSize(c.mSteeringL) ? c.mSteeringR : c.mSteeringL;
    d.car->TheCarPartCuller.CullParts(&d.eye, steer);
}

// Loose parts swing only in the players' views while world time runs; elsewhere they are placed.
void AnimateDamage(CarDraw &d)
{
    // Runs before DrawBody, because the matrices set here are what GetPartMatrix hands to
    // DrawBodyPart, used there in place of the car's matrix.
    IVehiclePartDamageBehaviour *damage = d.car->mDamageBehaviour;
    if (damage == nullptr)
        return;
    if ((d.view->ID == EVIEW_PLAYER1 || d.view->ID == EVIEW_PLAYER2) && WorldTimeElapsed > 0.0f)
        damage->Update(d.biasedLocalWorld);
    else
        damage->Pose(d.biasedLocalWorld);
}

void DrawShadows(CarDraw &d, float shadow_scale)
{
    if (DrawCarShadow == 0 || d.reflexion)
        return;
    CarRenderInfo *c = d.car;
    c->DrawAmbientShadow(d.view, &d.position, shadow_scale, d.localWorld, &d.worldLocal, d.biasedIdentity);
    // The projected shadow is left out in the front end, for CARTYPE_COPHELI and for traffic; the
    // ambient one has no such limits.
    if (!d.frontEnd && c->pRideInfo->Type != CARTYPE_COPHELI && !c->IsTraffic())
        c->DrawBrillProjShadow(d.view, &d.position, d.localWorld, &d.worldLocal, d.biasedIdentity, d.bodyLod);
}

// Whether the body step draws the slot at all, before its matrix is chosen.
bool DrawsBodySlot(const CarDraw &d, int slot)
{
    const CarRenderInfo &c = *d.car;
    if (IsLaterSlot(slot) || (IsWindowSlot(slot) && !AlphaWritesEnabled))
        return false;
    // The driver depends on one of two global switches, chosen by car type, and is not subject to
    // the damage and ride tests below.
    if (slot == CARSLOTID_DRIVER)
    {
        if (d.frontEnd)
            return false;
        return (c.pRideInfo->Type == CARTYPE_COPMIDSIZEINT ? NISCopCarDriverVisible : NISRaceDriverVisible) != 0;
    }
    // With damage behaviour, slots past CARSLOTID_BODY are refused and the others are drawn unless
    // the part is reported hidden. The ride's own setting is asked last.
    if (c.mDamageBehaviour != nullptr &&
        (slot > CARSLOTID_BODY || c.mDamageBehaviour->IsPartHidden(static_cast<unsigned int>(slot))))
        return false;
    return c.pRideInfo->IsPartEnabled(slot);
}

void DrawBodyPart(CarDraw &d, int slot, CarPartModel &part, unsigned int flags)
{
    CarRenderInfo &c = *d.car;
    eModel *model = part.GetModel();
    bMatrix4 *matrix = d.biasedLocalWorld;
    bMatrix4 placed;
    // Doors of CARTYPE_COPMIDSIZEINT follow their markers even if the car has damage behaviour.
    // Other parts except the driver take their damage matrix, or the car's matrix when they have
    // none.
    const int door = c.pRideInfo->Type == CARTYPE_COPMIDSIZEINT ? CopCarDoor(slot) : -1;
    if (door >= 0)
    {
        bMatrix4 marker;
        DoorMatrix(&marker, door);
        Then(&placed, marker, *d.biasedLocalWorld);
        matrix = &placed;
    }
    else if (c.mDamageBehaviour != nullptr && slot != CARSLOTID_DRIVER)
    {
        if (bMatrix4 *partMatrix = c.mDamageBehaviour->GetPartMatrix(static_cast<unsigned int>(slot)))
            matrix = partMatrix;
    }
    const bool carbon = slot == CARSLOTID_HOOD && c.CarbonHood;
    // The replacement is made on the model itself, so it is repeated before each draw with this
    // car's materials. The hood alone can take the carbon material.
    model->ReplaceLightMaterial(kCarSkinMaterial, carbon ? c.LightMaterial_Carbon : c.LightMaterial_CarSkin);
    model->ReplaceLightMaterial(kWindshieldMaterial, c.LightMaterial_WindowTint);
    c.RenderPart(d.view, &part, matrix, d.light, flags);
}

void DrawBody(CarDraw &d)
{
    CarRenderInfo &c = *d.car;
    const unsigned int bodyFlags =
        d.flags | (d.racing && d.view->ID != EVIEW_PLAYER1_RVM ? kFlagRacingBody : 0u);
    // With damage behaviour the loop ends at the driver slot, otherwise at CARSLOTID_MODEL_LAST.
    const int last = c.mDamageBehaviour != nullptr ? CARSLOTID_DRIVER : CARSLOTID_MODEL_LAST;
    for (int slot = 0; slot <= last; ++slot)
    {
        CarPartModel &part = c.mCarPartModels[slot][d.bodyLod];
        if (part.GetModel() == nullptr || part.IsHidden())
            continue;
        // Mirrors bypass DrawsBodySlot and the damage matrices: they stay at the car's matrix and
        // are missing from reflexions.
        if (IsMirrorSlot(slot))
        {
            if (d.reflexion)
                continue;
            part.GetModel()->ReplaceLightMaterial(kCarSkinMaterial, c.LightMaterial_CarSkin);
            c.RenderPart(d.view, &part, d.biasedLocalWorld, d.light, bodyFlags);
            continue;
        }
        if (DrawsBodySlot(d, slot))
            DrawBodyPart(d, slot, part, bodyFlags);
    }
}

void DrawPlates(CarDraw &d)
{
    CarRenderInfo &c = *d.car;
    // Plates have their own detail limit, which reflexions ignore. The model is the one of
    // mMinLodLevel whatever level the body has.
    if (d.bodyLod > c.pRideInfo->mMaxLicenseLodLevel && !d.reflexion)
        return;
    CarPartModel &plate = c.mCarPartModels[CARSLOTID_LICENSE_PLATE][c.mMinLodLevel];
    bMatrix4 quarter;
    bIdentity(&quarter);
    quarter.v0 = bVector4(0, 0, -1, 0); // a quarter turn about y
    quarter.v2 = bVector4(1, 0, 0, 0);
    // Counts through the markers until the lookup gives null, so a car can have no plate or
    // several.
    for (int n = 0;; ++n)
    {
        const bMatrix4 *marker = GetCarEffectPositionMatrix(&c, CARFXPOS_LICENSE_PLATE_REAR, n);
        if (marker == nullptr)
            break;
        bMatrix4 *m = FrameMatrix();
        if (m == nullptr)
            return;
        bMatrix4 turned;
        // Turned in the plate's own space first, then moved to the marker, then placed with the
        // car; another order would swing the plate about the wrong origin.
        Then(&turned, quarter, *marker);
        Then(m, turned, *d.biasedLocalWorld);
        c.RenderPart(d.view, &plate, m, d.light, d.flags);
    }
}

void DrawMounted(CarDraw &d, int slot, ePositionMarker *marker, bool useMarker, eLightMaterial *material)
{
    CarRenderInfo &c = *d.car;
    CarPartModel &part = c.mCarPartModels[slot][d.bodyLod];
    if (part.GetModel() == nullptr || part.IsHidden())
        return;
    // Without a marker, or with useMarker false, the part is drawn at the car's own matrix and
    // takes no frame memory.
    bMatrix4 *m = d.biasedLocalWorld;
    if (marker != nullptr && useMarker)
    {
        m = FrameMatrix();
        if (m == nullptr)
            return;
        Then(m, marker->Matrix, *d.biasedLocalWorld);
    }
    part.GetModel()->ReplaceLightMaterial(kCarSkinMaterial, material);
    c.RenderPart(d.view, &part, m, d.light, d.flags);
}

void DrawSpoilerAndRoof(CarDraw &d)
{
    CarRenderInfo &c = *d.car;
    const RideInfo &ride = *c.pRideInfo;
    eLightMaterial *skin = c.LightMaterial_CarSkin;
    if (d.bodyLod <= ride.mMaxSpoilerLodLevel)
    {
        const CarPart *spoiler = ride.GetPart(CARSLOTID_SPOILER);
        if (spoiler != nullptr && spoiler->GetAppliedAttributeUParam(bStringHash("USEMARKER2"), 0) != 0 &&
            c.SpoilerPositionMarker2 != nullptr)
            c.SpoilerPositionMarker = c.SpoilerPositionMarker2; // for good, as the garage expects
        // The spoiler goes to its marker when its group number is not 0, while the roof scoop uses
        // its marker whenever there is one. Both fall back to the body's skin material.
        DrawMounted(d, CARSLOTID_SPOILER, c.SpoilerPositionMarker, spoiler != nullptr && spoiler->GetGroupNumber() != 0,
                    c.LightMaterial_Spoiler != nullptr ? c.LightMaterial_Spoiler : skin);
    }
    if (d.bodyLod <= ride.mMaxRoofScoopLodLevel)
        DrawMounted(d, CARSLOTID_ROOF, c.RoofScoopPositionMarker, true,
                    c.LightMaterial_Roof != nullptr ? c.LightMaterial_Roof : skin);
}

// The frames that place one wheel and its brake on the axle.
struct WheelFrame
{
    bMatrix4 pivot, axle, brakePivot;
    unsigned short camber;
};

void BuildWheelFrame(const CarDraw &d, int i, WheelFrame *f)
{
    const CarRenderInfo &c = *d.car;
    // Wheels 0 and 1 are on the front axle, 2 and 3 on the rear.
    const int axle = i > 1 ? 1 : 0;
    // With a width of 0.3, a scale of 1 and the default factor of 0.5, h is 0.15.
    const float h = c.WheelWidths[axle] * c.WheelWidthScales[i] * WheelPivotTranslationAmount;
    const float marker = TweakBrakeMarkerY[axle] != 0.0f ? TweakBrakeMarkerY[axle] : c.WheelBrakeMarkerY[axle];
    float push = 0.0f;
    f->camber = 0;
    if (d.bodyLod <= CARPART_LOD_B)
    {
        const float camber = axle == 0 ? CamberFront : CamberRear;
        // Turns units of 7 degrees into 65536 to the turn: a camber of 1 gives 458752 / 360, cut
        // to 1274. A negative value goes through int and wraps, so -1 becomes 64262, the same turn
        // backwards.
        f->camber = static_cast<unsigned short>(static_cast<int>(camber * 7.0f * 65536.0f) / 360);
        push = camber * 0.03f;
    }
    bIdentity(&f->pivot);
    f->pivot.v0.x = c.WheelRadiusScales[i];
    f->pivot.v1.y = c.WheelWidthScales[i];
    f->pivot.v2.z = c.WheelRadiusScales[i];
    f->pivot.v3.y = -h;
    const float offset = c.WheelYRenderOffset[i];
    bIdentity(&f->axle);
    // The offset is negated and shortened by h, alike for both signs: with h at 0.15, an offset of
    // 0.8 gives -0.65 and one of -0.8 gives 0.65.
    f->axle.v3.y = offset >= 0.0f ? h - offset : -(offset + h);
    f->axle.v3.z = -push;
    bIdentity(&f->brakePivot);
    // The marker grows with the wheel's width scale and is measured from the shifted pivot: 0.1 at
    // scale 1 with h at 0.15 gives -0.05. A marker of 0 leaves the brake pivot at the identity.
    if (marker != 0.0f)
        f->brakePivot.v3.y = marker * c.WheelWidthScales[i] - h;
}

// first × (turned by the camber) wheel × axle × body.
void PlaceOnAxle(const CarDraw &d, bMatrix4 *out, const bMatrix4 &first, const bMatrix4 &wheel, const WheelFrame &f,
                 bool left, float extraX)
{
    bMatrix4 camber, turned, a, b;
    // One camber value has to lean the two sides in opposite directions; the negation wraps in 16
    // bits, 1274 becoming 64262.
    RotateX(&camber, left ? f.camber : static_cast<unsigned short>(-f.camber));
    Then(&turned, camber, wheel);
    Then(&a, first, turned);
    Then(&b, a, f.axle);
    // Added before the body matrix, so the shift runs along the car's own x axis and not the
    // world's.
    b.v3.x += extraX;
    Then(out, b, *d.biasedLocalWorld);
}

void ReplaceRimMaterials(CarRenderInfo &c, int lod)
{
    // Works on the wheel models of one level, so DrawTyres cuts tireLod to the ride's limit before
    // calling it.
    if (c.LightMaterial_WheelRim == nullptr)
        return;
    for (int slot : {CARSLOTID_FRONT_WHEEL, CARSLOTID_REAR_WHEEL})
        if (eModel *m = c.mCarPartModels[slot][lod].GetModel())
            for (unsigned int hash : {kMagSilverMaterial, kMagChromeMaterial, kThirdRimMaterial})
                m->ReplaceLightMaterial(hash, c.LightMaterial_WheelRim);
}

CarPartModel *TyreModel(const CarDraw &d, int i, const bMatrix4 &placed)
{
    CarRenderInfo &c = *d.car;
    const bool rear = i > 1;
    // The choice depends on the finished world matrix, so DrawTyres places the wheel before asking
    // for its model.
    CarPartModel *part = &c.mCarPartModels[rear ? CARSLOTID_REAR_WHEEL : CARSLOTID_FRONT_WHEEL][d.tireLod];
    // A rear wheel seen edge-on draws the next level when there is one.
    if (rear && !d.frontEnd && !d.cutScene && d.tireLod == c.mMinLodLevel && d.tireLod + 1 <= c.mMaxLodLevel &&
        TireFace(const_cast<bMatrix4 *>(&placed), d.view) < FaceCos &&
        c.mCarPartModels[CARSLOTID_REAR_WHEEL][d.tireLod + 1].GetModel() != nullptr)
        part = &c.mCarPartModels[CARSLOTID_REAR_WHEEL][d.tireLod + 1];
    return part;
}

void DrawTyres(CarDraw &d, const WheelFrame *frames, bMatrix4 *tire_matrices, eLightContext **lights, bool *drawn)
{
    CarRenderInfo &c = *d.car;
    const RideInfo &ride = *c.pRideInfo;
    // The body's level decides whether tyres are drawn at all; a tyre level beyond the limit is
    // then cut to it instead of dropping the wheels.
    if (ride.Type == CARTYPE_COPHELI || !ride.IsPartEnabled(CARSLOTID_FRONT_WHEEL) || d.bodyLod > ride.mMaxTireLodLevel)
        return;
    if (d.tireLod > ride.mMaxTireLodLevel)
        d.tireLod = ride.mMaxTireLodLevel;
    bMatrix4 *placed = static_cast<bMatrix4 *>(eFrameMalloc(4 * sizeof(bMatrix4)));
    if (placed == nullptr)
        return;
    ReplaceRimMaterials(c, d.tireLod);
    const float extra = ReadCarAttributeFloat(c, "ExtraRearTireOffset");
    for (int i = 0; i < 4; ++i)
    {
        if (!c.TheCarPartCuller.IsPartVisible(static_cast<eCullableCarParts>(CULLABLE_CAR_PART_TIRE_FL + i)))
            continue;
        // The wheels run front left, front right, rear right, rear left, so 0 and 3 are the left
        // ones.
        const bool left = i == 0 || i == 3;
        bMatrix4 first = frames[i].pivot, tmp;
        unsigned int flags = d.tireFlags;
        if (left)
        {
            // Left wheels use the same model as right ones, mirrored or turned round. A mirror
            // reverses the winding of the triangles and a rotation does not, so kFlagMirrored goes
            // with the mirror alone.
            Then(&tmp, first, c.mMirrorLeftWheels ? LeftTireMirrorMatrix : LeftTireRotateZMatrix);
            first = tmp;
            flags |= c.mMirrorLeftWheels ? kFlagMirrored : 0u;
        }
        if (c.mWheelWobbleEnabled[i])
        {
            // Put in ahead of the wheel's own matrix, so the tilt turns with the wheel.
            bMatrix4 wobble;
            RotateX(&wobble, kWobbleAngle);
            Then(&tmp, first, wobble);
            first = tmp;
        }
        PlaceOnAxle(d, &placed[i], first, tire_matrices[i], frames[i], left, 0.0f);
        // Kept by wheel number, since DrawBrakes can reuse it for the brake behind this wheel.
        lights[i] = elSetupCarLightContext(d.rig, &placed[i], &d.camera, d.view);
        CarPartModel *part = TyreModel(d, i, placed[i]);
        c.RenderPart(d.view, part, &placed[i], lights[i], flags);
        drawn[i] = true;
        // A nonzero ExtraRearTireOffset draws each visible rear tyre a second time, shifted along
        // the car's x axis, with the model and light of the first.
        if (i > 1 && extra != 0.0f)
        {
            bMatrix4 *again = FrameMatrix();
            if (again == nullptr)
                continue;
            PlaceOnAxle(d, again, first, tire_matrices[i], frames[i], left, extra);
            c.RenderPart(d.view, part, again, lights[i], flags);
        }
    }
}

void DrawBrakes(CarDraw &d, const WheelFrame *frames, bMatrix4 *brake_matrices, eLightContext **wheelLights,
                const bool *wheelDrawn)
{
    CarRenderInfo &c = *d.car;
    // The front brake's model decides for the four brakes. They are drawn at mMinLodLevel even
    // when the body uses a coarser level.
    if (d.bodyLod > c.pRideInfo->mMaxBrakeLodLevel || c.mCarPartModels[CARSLOTID_FRONT_BRAKE][c.mMinLodLevel].GetModel() == nullptr)
        return;
    // Saves taking frame memory when the culler hides the four brakes.
    bool any = false;
    for (int i = 0; i < 4; ++i)
        any = any || c.TheCarPartCuller.IsPartVisible(static_cast<eCullableCarParts>(CULLABLE_CAR_PART_BRAKE_FL + i));
    if (!any)
        return;
    bMatrix4 *placed = static_cast<bMatrix4 *>(eFrameMalloc(4 * sizeof(bMatrix4)));
    if (placed == nullptr)
        return;
    bMatrix4 mirror;
    bIdentity(&mirror);
    mirror.v1.y = -1.0f;
    for (int i = 0; i < 4; ++i)
    {
        if (!c.TheCarPartCuller.IsPartVisible(static_cast<eCullableCarParts>(CULLABLE_CAR_PART_BRAKE_FL + i)))
            continue;
        const bool left = i == 0 || i == 3;
        CarPartModel &part = c.mCarPartModels[i > 1 ? CARSLOTID_REAR_BRAKE : CARSLOTID_FRONT_BRAKE][c.mMinLodLevel];
        eModel *model = part.GetModel();
        if (model == nullptr)
            continue;
        if (c.LightMaterial_Caliper != nullptr)
            for (unsigned int hash : {kCaliperMaterial, kSecondCaliperMaterial})
                model->ReplaceLightMaterial(hash, c.LightMaterial_Caliper);
        bMatrix4 first = frames[i].brakePivot, tmp;
        if (left)
        {
            Then(&tmp, first, mirror);
            first = tmp;
        }
        PlaceOnAxle(d, &placed[i], first, brake_matrices[i], frames[i], left, 0.0f);
        // The left and right brake of an axle draw the same model, so its texture table has to be
        // set before each draw.
        model->AttachReplacementTextureTable(left ? c.BrakeLeftReplacementTextureTable : c.BrakeRightReplacementTextureTable,
                                             2, 0);
        // While racing, a brake shares the light context of its wheel. If that wheel was culled or
        // not drawn its entry is still null, so a context is made from the brake's own matrix.
        eLightContext *light = d.racing && wheelDrawn[i] ? wheelLights[i]
                                                         : elSetupCarLightContext(d.rig, &placed[i], &d.camera, d.view);
        c.RenderPart(d.view, &part, &placed[i], light, d.tireFlags | (left ? kFlagMirrored : 0u));
    }
}

void DrawWheels(CarDraw &d, bMatrix4 *tire_matrices, bMatrix4 *brake_matrices)
{
    WheelFrame frames[4];
    for (int i = 0; i < 4; ++i)
    {
        BuildWheelFrame(d, i, &frames[i]);
        // Changes the caller's matrices. The sideways position comes from WheelYRenderOffset
        // through the axle frame, and a y left here would be added to it.
        tire_matrices[i].v3.y = 0.0f;
        brake_matrices[i].v3.y = 0.0f;
    }
    eLightContext *lights[4] = {};
    bool drawn[4] = {};
    // Tyres come first because they fill lights and drawn, which DrawBrakes reads.
    DrawTyres(d, frames, tire_matrices, lights, drawn);
    DrawBrakes(d, frames, brake_matrices, lights, drawn);
}
} // namespace

int CarRenderInfo::Render(eView *view, const bVector3 *world_position, const bMatrix4 *body_matrix,
                          bMatrix4 *tire_matrices, bMatrix4 *brake_matrices, bMatrix4 *, unsigned int extra_render_flags,
                          int, int reflexion, float shadow_scale, CARPART_LOD, CARPART_LOD)
{
    // Counted before any test can reject the car; NumCopsInView further down counts those that
    // reach the drawing steps.
    const bool cop = pCarTypeInfo != nullptr && pCarTypeInfo->UsageType == CAR_USAGE_TYPE_COP;
    if (cop)
        ++view->NumCopsTotal;
    CarDraw d = {};
    d.car = this, d.view = view, d.position = *world_position;
    d.frontEnd = InFrontEnd(), d.racing = Racing(), d.cutScene = CutScenePlaying(), d.reflexion = reflexion != 0;
    d.pixelSize = ScaleCarPixelSize(view->GetPixelSize(world_position, mRadius));
    const bool shadowMap = view->ID == EVIEW_SHADOWMAP1 || view->ID == EVIEW_SHADOWMAP2;
    // Shadow map views are exempt from the minimum size, so a car too small to be drawn otherwise
    // can still enter them.
    if ((d.pixelSize < view->PixelMinSize && !shadowMap) || DrawCars == 0 || !AllocateScratch(d))
        return 0;
    PlaceCar(d, body_matrix);
    // The box is tested with localWorld, so this must follow PlaceCar; the light context is then
    // set up for cars that pass.
    if (view->GetVisibleState(&AABBMin, &AABBMax, d.localWorld) == EVISIBLESTATE_NOT)
        return 0;
    FindCamera(d);
    d.rig = CarLightRig();
    d.light = elSetupCarLightContext(d.rig, d.copyLocalWorld, &d.camera, view);
    CarFrame = static_cast<unsigned int>(eFrameCounter);
    UpdateLightStateTextures();
    const unsigned int noEnvMap = EnableEnvMap == 0 || d.pixelSize < 5 ? kFlagNoEnvMap : 0u;
    ChooseLodLevels(d.pixelSize, &d.bodyLod, &d.tireLod);
    if (d.bodyLod == CARPART_LOD_OFF && d.tireLod == CARPART_LOD_OFF)
        return 0;
    // Traffic drops the caller's extra flags. A car without type info counts as a racer and so
    // does not get kFlagNotRacer.
    d.flags = mIsTraffic ? kFlagTraffic : extra_render_flags;
    const bool racer = pCarTypeInfo == nullptr || pCarTypeInfo->UsageType == CAR_USAGE_TYPE_RACING;
    if (!racer)
        d.flags |= kFlagNotRacer | (d.cutScene ? kFlagTraffic : 0u);
    d.flags |= noEnvMap;
    d.tireFlags = d.flags;
    // Has to wait for ChooseLodLevels and FindCamera, as it uses the body level, the distance and
    // worldLocal.
    if (CameraInside(d))
        return 0;
    // Nothing is drawn during a flash, yet the result is 1, unlike the rejections above.
    if (mFlashing && mFlashInterval > 0.0f)
        return 1;
    // The biased matrices are made first because shadows, damage and the drawing steps use them;
    // culling comes before the wheels, which ask the culler about each tyre and brake.
    BiasForDepth(d);
    CullParts(d);
    DrawShadows(d, shadow_scale);
    AnimateDamage(d);
    if (cop)
        ++view->NumCopsInView;
    DrawBody(d);
    DrawPlates(d);
    DrawSpoilerAndRoof(d);
    DrawWheels(d, tire_matrices, brake_matrices);
    return 1;
}
