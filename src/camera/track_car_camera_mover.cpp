/*
 * Picks one roadside eye position when the shot is made and then only turns, zooms and focuses
 * from it. Init settles the camera type first, since it indexes the tuning tables, then scores up
 * to four candidate spots and stores the winner in Eye and in the shared PreviousEye. Each Update
 * asks for slow motion, fits the lens to the distance, advances the focus pull and sends the new
 * view; when something blocks the line to the car it asks for the shot to end. The destructor
 * undoes the slow motion and the focus. Spots are worked out in simulation space, y up, and
 * converted back to world space.
 */
#include "camera/track_car_camera_mover.h"

#include "ai/iperpetrator.h"
#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_ai.h"
#include "camera/camera_axes.h"
#include "camera/camera_director.h"
#include "gameplay/iplayer.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "physics/ivehicle.h"
#include "render/render_maths.h"
#include "sim/isimable.h"
#include "world/road_nav.h"
#include "world/wcollision_mgr.h"

#include <cmath>

const float Tweak_JumpCamPositionSpeedMult[4] = {0.5f, 1.3f, 1.0f, 1.5f};
const float TrackCarEyeOffsetZ[4] = {0.1f, 3.0f, 3.5f, 2.0f};
const float TrackCarIsoZoomDistance[3] = {3.3f, 3.3f, 3.3f};
const float TrackCarLookOffsetX[3] = {1.2f, -4.0f, 1.2f};
const float TrackCarLookOffsetY[3] = {0.0f, 0.0f, 0.0f};
const float TrackCarLookOffsetZ[3] = {-0.2f, -0.2f, 1.0f};

bVector3 TrackCarCameraMover::PreviousEye(0.0f, 0.0f, 0.0f);

namespace
{
constexpr int kSideSpotType = 3;          // the tuning entry of the spots beside the path
constexpr float kCopNearDistance = 30.0f; // m
constexpr float kNearLead = 0.1f;         // s, where the navigator is placed
constexpr float kEdgeFraction = 0.9f;     // of the way from the road to each edge
constexpr float kMaxEdgeOffset = 10.0f;   // m, beyond it the fraction shrinks
constexpr float kSideSpotOffset = 4.0f;   // m beside the path
constexpr float kMinSpotChange = 3.0f;    // m from the previous spot
constexpr float kSideSpotWeight = 0.1f;
constexpr float kFallbackRaise = 2.0f; // m above the camera
constexpr float kEyeRaise = 0.5f;      // m
constexpr float kGroundSearchRaise = 4.0f;
constexpr unsigned short kMinFov = 800;
constexpr unsigned short kMaxFov = 13100;
constexpr float kFocusPullSeconds = 0.42f;
constexpr float kFocusPullRate = 6.27f;
// The focus pulls' own seed: cameras move once a drawn frame, and the default seed's sequence is
// the simulation's (the traffic draws from it).
unsigned int FocusPullSeed = 0x12345678;
constexpr float kMinFocus = 2.0f; // m
constexpr float kDepthOfField = 7.5f;

float HorizontalDistance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    // Simulation space has y up, so the ground plane is x and z.
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

UMath::Vector3 Lerp(const UMath::Vector3 &a, const UMath::Vector3 &b, float f)
{
    return UMath::Vector3{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

// 90 % of the way from the road point to an edge, never more than 9 m.
bVector3 EdgeSpot(const UMath::Vector3 &p, const UMath::Vector3 &edge, int type)
{
    const float w = HorizontalDistance(p, edge);
    // An edge 5 m away gives a spot 4.5 m out; one 20 m away gives f = 0.45 and so 9 m.
    const float f = w > kMaxEdgeOffset ? kEdgeFraction * kMaxEdgeOffset / w : kEdgeFraction;
    UMath::Vector3 spot = Lerp(p, edge, f);
    FixWorldHeight(&spot, type);
    return SimToWorldSpace(spot);
}

bVector3 SideSpot(const bVector3 &far, const bVector3 &left, float side)
{
    UMath::Vector3 spot = WorldToSimSpace(far + left * (kSideSpotOffset * side));
    FixWorldHeight(&spot, kSideSpotType);
    return SimToWorldSpace(spot);
}
} // namespace

bool IsAnyCopNear(CameraAnchor *car)
{
    if (car == nullptr)
        return false;
    const UMath::Vector3 at = WorldToSimSpace(*car->GetGeometryPosition());
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_AICOPS))
    {
        if (!vehicle->IsActive())
            continue;
        const UMath::Vector3 &p = vehicle->GetPosition();
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        // Compares squares, height difference included, which spares a square root per vehicle.
        if (dx * dx + dy * dy + dz * dz < kCopNearDistance * kCopNearDistance)
            return true;
    }
    return false;
}

bool IsBeingPursued(int view)
{
    IPlayer *player = CameraAI::FindPlayer(static_cast<EVIEW_ID>(view));
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    IPerpetrator *perp = nullptr;
    return simable != nullptr && simable->QueryInterface(&perp) && perp->IsBeingPursued();
}

// Probing from 4 m above the point also finds ground that lies a little over it. With ground 2 m
// above p, type 0 ends 2.1 m higher. With ground 1 m below, type 0 keeps its height and adds 0.1,
// while type 3 drops to the ground and adds 2.
void FixWorldHeight(UMath::Vector3 *p, int type)
{
    if (TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING)
        return;
    UMath::Vector3 probe = *p;
    probe.y += kGroundSearchRaise;
    float height = p->y;
    WCollisionMgr mgr(0, 3);
    const bool found = mgr.GetWorldHeightAtPointRigorous(probe, height, nullptr);
    if (type == kSideSpotType && found)
        p->y = height;
    if (p->y < height)
        p->y = height;
    p->y += TrackCarEyeOffsetZ[type];
}

void StartTrackFocusPull(tCubic1D *focalDist)
{
    focalDist->SetDuration(kFocusPullSeconds);
    focalDist->SetFlags(1);
    const float offset = static_cast<float>(26 + bRandom(19, &FocusPullSeed));
    // The sign is drawn separately, so the focus starts either beyond the car or in front of it.
    focalDist->SetVal(bRandom(2, &FocusPullSeed) != 0 ? -offset : offset);
    focalDist->SetValDesired(0.0f);
}

void UpdateTrackFocusPull(Camera *camera, tCubic1D *focalDist, float distance, bool focusEffects, float dt)
{
    // The wanted slope is set again each frame in proportion to the offset still left, so it
    // shrinks to zero together with the offset.
    focalDist->SetdValDesired(focalDist->Val * kFocusPullRate);
    focalDist->Update(dt, 0.0f, 0.0f);
    const float value = focalDist->Val;
    const float focus = std::fmax(distance + value, kMinFocus);
    // Returns only after the cubic has advanced, so the pull runs on time even when nothing is
    // written to the camera.
    if (!focusEffects || camera == nullptr)
        return;
    // The offset counts twice, as the pull was tuned.
    camera->SetFocalDistance(focus + value);
    camera->SetDepthOfField(kDepthOfField);
}

void RestoreTrackedCamera(Camera *camera)
{
    if (camera == nullptr)
        return;
    // Outside the StopUpdating test on purpose: the game must get its normal speed back even while
    // the camera's lens values are frozen.
    camera->SetSimTimeMultiplier(1.0f);
    if (Camera::StopUpdating == 0)
    {
        camera->SetFocalDistance(0.0f);
        camera->SetDepthOfField(0.0f);
    }
    camera->ClearVelocity();
    camera->LastDisparateTime = RealTimeFrames;
}

TrackCarCameraMover::TrackCarCameraMover(int view, CameraAnchor *car, bool focusEffects)
    : CameraMover(view, CM_TRACK_CAR), Eye(0.0f, 0.0f, 0.0f), Look(0.0f, 0.0f, 0.0f), CarToFollow(car),
      FocalDistCubic(0.0f, 1.0f), FocusEffects(focusEffects), CameraType(0)
{
    FocalDistCubic.SetFlags(1);
    // Init reads the followed car and the focus setting, so it has to run after the members are
    // set.
    Init();
}

TrackCarCameraMover::~TrackCarCameraMover()
{
    RestoreTrackedCamera(pCamera);
}

float TrackCarCameraMover::LeadTime(float lead, float speed)
{
    // At 150 m/s a lead of 1.3 s would be 195 m, so it is cut to 1 s. A standing car never reaches
    // the division, as 0 is not above the limit.
    if (speed * lead > kTrackCarMaxLeadDistance)
        return kTrackCarMaxLeadDistance / speed;
    return lead;
}

bVector3 *TrackCarCameraMover::GetTarget()
{
    if (CarToFollow != nullptr)
        return &CarToFollow->mGeomPos;
    return CameraMover::GetPosition();
}

int TrackCarCameraMover::ChooseCameraType()
{
    // The road block wins over a pursuit, and clearing the flag makes it count for one shot only.
    if (gCamCloseToRoadBlock != 0)
    {
        gCamCloseToRoadBlock = 0;
        return 2;
    }
    return IsBeingPursued(ViewID) && IsAnyCopNear(CarToFollow) ? 1 : 0;
}

bool TrackCarCameraMover::IsSpotVisible(const bVector3 &spot, const bVector3 &nearPoint) const
{
    // Dereferences the followed car without a test; ChooseSpot, its caller, is run by Init only
    // when there is a car.
    if (!IsSomethingInBetween(&spot, CarToFollow->GetGeometryPosition()))
        return true;
    return CameraType != 2 && !IsSomethingInBetween(&spot, &nearPoint);
}

bool TrackCarCameraMover::FindRoadSpots(const bVector3 &nearPoint, float lead, bVector3 *a, bVector3 *b) const
{
    WRoadNav nav;
    nav.SetCookieTrail(true);
    nav.SetPathType(WRoadNav::kPathCop);
    nav.SetNavType(WRoadNav::kTypeDirection);
    const UMath::Vector3 forward = WorldToSimSpace(*CarToFollow->GetForwardVector());
    // The navigator starts just ahead of the car and is then moved along the road by lead times
    // speed metres, so the spots follow the road's bends where a straight prediction would not. On
    // failure a and b are left unwritten.
    nav.InitAtPoint(WorldToSimSpace(nearPoint), forward, false, 0.0f);
    if (!nav.IsValid())
        return false;
    nav.IncNavPosition(lead * CarToFollow->GetVelocityMagnitude(), forward, 0.0f);
    if (!nav.IsValid())
        return false;
    *a = EdgeSpot(nav.GetPosition(), nav.GetLeftPosition(), CameraType);
    *b = EdgeSpot(nav.GetPosition(), nav.GetRightPosition(), CameraType);
    return true;
}

bVector3 TrackCarCameraMover::FallbackSpot() const
{
    // Without a camera this is whatever Eye holds, which is the origin during construction.
    // Otherwise the raised point is preferred, unless something hides the car from it.
    if (pCamera == nullptr)
        return Eye;
    const bVector3 camera = *pCamera->GetPosition();
    const bVector3 raised = camera + bVector3(0.0f, 0.0f, kFallbackRaise);
    if (CarToFollow != nullptr && IsSomethingInBetween(&raised, CarToFollow->GetGeometryPosition()))
        return camera;
    return raised;
}

bVector3 TrackCarCameraMover::ChooseSpot()
{
    const float speed = CarToFollow->GetVelocityMagnitude();
    const float lead = LeadTime(Tweak_JumpCamPositionSpeedMult[CameraType], speed);
    const float sideLead = LeadTime(Tweak_JumpCamPositionSpeedMult[kSideSpotType], speed);
    const bVector3 &car = *CarToFollow->GetGeometryPosition();
    const bVector3 &velocity = *CarToFollow->GetVelocity();
    const bVector3 nearPoint = car + velocity * kNearLead;
    const bVector3 ahead = car + velocity * lead;
    const bVector3 far = car + velocity * sideLead;

    // A and B beside the road ahead, C and D beside the car's path.
    bVector3 spots[4];
    const bool road = FindRoadSpots(nearPoint, lead, &spots[0], &spots[1]);
    spots[2] = SideSpot(far, *CarToFollow->GetLeftVector(), 1.0f);
    spots[3] = SideSpot(far, *CarToFollow->GetLeftVector(), -1.0f);
    float score[4] = {};
    // Without a road the first two spots were never filled in, so they are skipped and keep score
    // 0, which means rejected.
    for (int i = road ? 0 : 2; i < 4; ++i)
    {
        if (bDistBetween(&spots[i], &PreviousEye) <= kMinSpotChange || !IsSpotVisible(spots[i], nearPoint))
            continue;
        // A higher score is better, so spots farther from the predicted car position win. The
        // small weight makes the path spots mostly a reserve for when the road spots are rejected.
        score[i] = i < 2 ? bDistBetween(&spots[i], &ahead) : kSideSpotWeight * bDistBetween(&spots[i], &far);
    }
    if (score[0] <= 0.0f && score[1] <= 0.0f && score[2] <= 0.0f && score[3] <= 0.0f)
        return FallbackSpot();
    // Spots 0 and 2 are on the left, 1 and 3 on the right. The side with the larger sum wins, then
    // the better spot on it; ties go to the right and to the path spot. Scores of 9, 6, 0.4 and
    // 0.5 give 9.4 against 6.5, then spot 0. As not all scores are zero here, the spot returned is
    // never a rejected one.
    if (score[0] + score[2] <= score[1] + score[3])
        return score[1] <= score[3] ? spots[3] : spots[1];
    return score[0] <= score[2] ? spots[2] : spots[0];
}

void TrackCarCameraMover::Init()
{
    CameraType = ChooseCameraType();
    const bVector3 choice = CarToFollow != nullptr ? ChooseSpot() : FallbackSpot();
    Eye = choice + bVector3(0.0f, 0.0f, kEyeRaise);
    // Stored after the choice, which still compares against the previous shot. It includes the 0.5
    // m raise, so the same spot measures 0.5 m away next time and is refused by the 3 m limit.
    PreviousEye = Eye;
    StartTrackFocusPull(&FocalDistCubic);
    // With focus effects off the pull never writes to the camera, so values left by an earlier
    // shot are cleared once here.
    if (!FocusEffects && pCamera != nullptr)
    {
        pCamera->SetFocalDistance(0.0f);
        pCamera->SetDepthOfField(0.0f);
    }
}

void TrackCarCameraMover::Update(float dt)
{
    if (pCamera == nullptr || CarToFollow == nullptr || TheGameFlowManager.IsPaused())
        return;
    pCamera->SetSimTimeMultiplier(kTrackCarSimTimeMultiplier);
    const bVector3 &car = *CarToFollow->GetGeometryPosition();
    const float distance = bDistBetween(&Eye, &car);
    // Half the view angle: 3.3 m at 33 m has a tangent of 0.1, about 5.7 degrees, so the lens
    // opens to about 11.4. The angle narrows as the car moves away, and the 1 m floor keeps the
    // division sane when the car passes the eye.
    const unsigned short a = bATan(std::fmax(distance, 1.0f), TrackCarIsoZoomDistance[CameraType]);
    if ((a & 0x7FFF) != 0 && Camera::StopUpdating == 0)
    {
        // Doubled as an int, so the limits are applied to the full value before it is narrowed to
        // 16 bits.
        const int fov = 2 * static_cast<int>(a);
        pCamera->SetFieldOfView(static_cast<unsigned short>(fov < kMinFov ? kMinFov : (fov > kMaxFov ? kMaxFov : fov)));
    }
    const bMatrix4 &rot = *CarToFollow->GetGeometryOrientation();
    const bVector3 offset(TrackCarLookOffsetX[CameraType], TrackCarLookOffsetY[CameraType],
                          TrackCarLookOffsetZ[CameraType]);
    // The rows of the orientation are the car's axes, so the offset turns with it. Type 1 has x =
    // -4 and looks at a point 4 m behind the car's centre, where types 0 and 2 look 1.2 m ahead of
    // it.
    Look = car + bVector3(rot[0].x, rot[0].y, rot[0].z) * offset.x + bVector3(rot[1].x, rot[1].y, rot[1].z) * offset.y +
           bVector3(rot[2].x, rot[2].y, rot[2].z) * offset.z;
    bMatrix4 view;
    eCreateLookAtMatrix(&view, Eye, Look, bVector3(0.0f, 0.0f, 1.0f));
    if (Camera::StopUpdating == 0)
        pCamera->SetTargetDistance(distance);
    UpdateTrackFocusPull(pCamera, &FocalDistCubic, distance, FocusEffects, dt);
    pCamera->SetCameraMatrix(view, dt);
    // The view's player drives the followed car, so its world id finds the right director; a car
    // without one (lost) names no director.
    if (CarToFollow->GetWorldID() != 0 && IsSomethingInBetween(&Eye, &car))
        CameraAI::MaybeKillJumpCam(CarToFollow->GetWorldID());
}
