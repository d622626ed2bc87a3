/*
 * Flies the police helicopter: it follows the player, counts down fuel, judges sight, and turns a
 * destination into a velocity and a facing for the chopper physics. Goals and road helpers set
 * destination, look-at point and drive speed; OnDriving then reads them, keeps clear of the camera
 * and above the heli sheet, brakes, and passes on the result. Most steering works on predicted
 * positions, not the present one. The camera and sheet corrections may also write the body's
 * velocity directly, beside the command given to the chopper.
 */
#include "police/ai_vehicle_helicopter.h"

#include "ai/ai_goal.h"
#include "ai/ai_steer.h"
#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "attrib/attrib_classes.h"
#include "camera/camera.h"
#include "camera/camera_axes.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "physics/physics_object.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "track/tunnel.h"
#include "vehicle/isimple_chopper.h"
#include "vehicle/simple_chopper.h"
#include "world/road_nav.h"
#include "world/wcollision_mgr.h"
#include "world/world_pos.h"

#include <algorithm>
#include <cmath>

// Set by SetFuelFull and not by the constructor, so a helicopter that was merely built does not
// count as active.
AIVehicleHelicopter *gHeliVehicle = nullptr;
float kHeliVisualSphere = 75.0f;
// Non-zero skips the sheet tests in CheckHeliSheet and makes Brake request maximum deceleration in
// every step.
int bIgnoreHeliSheet = 0;
int NeverIgnoreHeliSheet = 1;
float Exit_Height = 25.0f;

namespace
{
Behavior::Prototype gAIVehicleHelicopterPrototype(UCrc32("AIVehicleHelicopter"), &AIVehicleHelicopter::Construct);

const UCrc32 kHeliExitGoal("AIGoalHeliExit");
const UMath::Vector3 kZero = {0.0f, 0.0f, 0.0f};

constexpr uint32_t kHeliFuelTimeKey = Attrib::Gen::Hash32("HeliFuelTime");
constexpr uint32_t kHeliLOSDistanceKey = Attrib::Gen::Hash32("heliLOSdistance");

constexpr float kWorkingAhead = 0.45f;     // s of flight to the working position
constexpr float kLookAhead = 0.65f;        // s of flight to the sheet look-ahead position
constexpr float kCameraAhead = 0.2f;       // s of flight tested against the camera's sphere
constexpr float kCameraSphereAhead = 4.0f; // m along the camera's view to the sphere's centre
constexpr float kCameraRadius = 7.0f;      // m
constexpr float kCameraInside = 2.0f;      // m: closer than this the full radius holds
constexpr float kCameraShrink = 0.5f;      // m inside the helicopter's distance a shrunk sphere keeps
constexpr float kBrakeClosing = 3.0f;      // m/s of closing speed from which braking is judged
constexpr float kBrakeAccelPerSpeed = 0.2f;
constexpr float kBrakeMargin = 1.55f;
constexpr float kBrakeSpeedCut = 0.4f;
constexpr float kOvershootSpeed = -1.0f; // m/s: moving away from a destination this near
constexpr float kOvershootRange = 15.0f; // m
constexpr float kArriveRange = 2.0f;     // m within which the offset itself is the velocity
constexpr float kSmoothingMin = 0.1f;
constexpr float kSmoothingShare = 0.3f; // of the drive speed
constexpr float kSteeringShare = 0.7f;
constexpr float kSheetSlide = 0.4f;   // look-ahead: slide along the sheet's slope
constexpr float kSheetCorrect = 0.3f; // working position: slide of the direct correction
constexpr float kSheetPush = 0.2f;    // m beyond which the raised working position is pushed out
constexpr float kShadowLift = 5.0f;   // m over the ground where the shadow is full size
constexpr float kShadowFade = 0.025f; // per m above that

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector3 Add(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

UMath::Vector3 Sub(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

UMath::Vector3 Scaled(const UMath::Vector3 &v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

float Length(const UMath::Vector3 &v)
{
    return std::sqrt(Dot(v, v));
}

// A zero vector yields zero instead of a division by zero, so coincident points simply contribute
// no direction.
UMath::Vector3 Unit(const UMath::Vector3 &v)
{
    const float l = Length(v);
    return l > 0.0f ? Scaled(v, 1.0f / l) : kZero;
}

// The heli sheet is indexed by render ground coordinates: a simulation point's (z, -x).
bVector2 SheetPoint(const UMath::Vector3 &p)
{
    return bVector2(p.z, -p.x);
}

// The horizontal part of a render-axes sheet normal, in simulation axes.
UMath::Vector3 SheetSlope(const bVector3 &n)
{
    return {-n.y, 0.0f, n.x};
}

IPerpetrator *PerpetratorOf(ISimable *simable)
{
    IPerpetrator *iperp = nullptr;
    if (simable != nullptr)
        simable->QueryInterface(&iperp);
    return iperp;
}

ISimable *PlayerOneSimable()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}

// Reads a float attribute by its hashed key; the attribute has to hold a float, since the raw data
// is cast.
float LevelFloat(const Attrib::Gen::pursuitlevels &level, uint32_t key)
{
    return *static_cast<const float *>(Attrib::Gen::ReadAttribute(level, key, 0, sizeof(float)));
}
} // namespace

bool HeliVehicleActive()
{
    return gHeliVehicle != nullptr;
}

Behavior *AIVehicleHelicopter::Construct(const BehaviorParams &params)
{
    return new AIVehicleHelicopter(params);
}

AIVehicleHelicopter::AIVehicleHelicopter(const BehaviorParams &params)
    : AIVehiclePursuit(params), IAIHelicopter(params.fowner), mDestinationVelocity(kZero), mLookAtPosition(kZero),
      mLastPlaceHeliSawPerp(kZero), mHeight(0.0f), mStrafeToDest(false), mPerpHiddenFromMe(false),
      mHeliFuelTimeRemaining(kFuelAtConstruction), mShadowScale(0.0f), mDustStormIntensity(0.0f),
      mISimpleChopper(nullptr)
{
    // Each coordinate serves one probe point: the destination, the working position and the
    // look-ahead position. They carry state from one query to the next, so sharing one would mix
    // the histories of distant points.
    for (HeliSheetCoordinate *coord : {&mHeliSheetCoord, &mSecondaryHeliSheetCoord, &mThirdHeliSheetCoord})
    {
        coord->PreviousElevation = kSheetStartElevation;
        coord->VertexValid = false;
    }
    mISimpleChopper = mOwner->Find<ISimpleChopper>();
}

// Only this helicopter's own registration is cleared: destroying a second helicopter must not
// unregister the one that flies.
AIVehicleHelicopter::~AIVehicleHelicopter()
{
    if (gHeliVehicle == this)
        gHeliVehicle = nullptr;
}

void AIVehicleHelicopter::OnBehaviorChange(const UCrc32 &mechanic)
{
    AIVehiclePursuit::OnBehaviorChange(mechanic);
    // The interface belongs to the engine behaviour, so the pointer is looked up again whenever
    // that one is replaced. If none is found, OnDriving does nothing.
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_ENGINE))
        mISimpleChopper = mOwner->Find<ISimpleChopper>();
}

// ---- Think ----

void AIVehicleHelicopter::Update(float dT)
{
    AIVehiclePursuit::Update(dT);
    // The target is taken anew from the local player in each think; without a player the previous
    // target stays.
    if (ISimable *player = PlayerOneSimable())
        mTarget->Aquire(player);
    mLastSpawnTime += dT;
    UpdateTargeting();
    // Fuel comes before the goal, so the exit goal is requested in the same think in which the
    // fuel runs out.
    UpdateFuel(dT);
    if (mCurrentGoal != nullptr)
        mCurrentGoal->Update(dT);
    UpdateShadow();
}

void AIVehicleHelicopter::UpdateFuel(float dT)
{
    mHeliFuelTimeRemaining -= dT;
    if (mHeliFuelTimeRemaining >= 0.0f)
        return;
    // Clamped to zero, the time turns negative again in the next think, so the exit goal is
    // requested again if another goal has taken its place.
    mHeliFuelTimeRemaining = 0.0f;
    if (!IsCurrentGoal(kHeliExitGoal))
        SetGoal(kHeliExitGoal);
}

void AIVehicleHelicopter::UpdateShadow()
{
    const IRigidBody *body = Body();
    if (body == nullptr || mIOwner == nullptr)
        return;
    const WWorldPos ground = mIOwner->GetWPos();
    const UMath::Vector3 &position = body->GetPosition();
    const float h = ground.HeightAtPoint(position);
    // A height of exactly 0 is taken as no ground found, and the last shadow scale is kept.
    if (h == 0.0f)
        return;
    // Kept unclamped on purpose: the renderer clamps the scale to 0..1 where it uses it.
    SetShadowScale(1.0f - (position.y - (h + kShadowLift)) * kShadowFade);
}

void AIVehicleHelicopter::SetFuelFull()
{
    gHeliVehicle = this;
    const IPerpetrator *iperp = PerpetratorOf(PlayerOneSimable());
    const Attrib::Gen::pursuitlevels *level = iperp != nullptr ? iperp->GetPursuitLevelAttrib() : nullptr;
    // Without a perpetrator or a pursuit level the fuel stays as it was, though the helicopter is
    // registered all the same.
    if (level != nullptr)
        mHeliFuelTimeRemaining = LevelFloat(*level, kHeliFuelTimeKey);
}

// ---- Sight ----

// A level that names no range (or a negative one) gives the default; a range of 0 leaves only
// the visual sphere.
float AIVehicleHelicopter::SightRange(const IPerpetrator *iperp) const
{
    float range = -1.0f;
    const Attrib::Gen::pursuitlevels *level =
        mPursuit != nullptr && iperp != nullptr ? iperp->GetPursuitLevelAttrib() : nullptr;
    if (level != nullptr && level->Contains(kHeliLOSDistanceKey))
        range = LevelFloat(*level, kHeliLOSDistanceKey);
    return range < 0.0f ? kDefaultLOSDistance : range;
}

bool AIVehicleHelicopter::IsSightBlocked(const UMath::Vector3 &from, const UMath::Vector3 &to) const
{
    // While the first player's view is in a tunnel every sight line counts as blocked, and the
    // world test is saved.
    if (AmIinATunnel(EVIEW_PLAYER1, 1))
        return true;
    // Only the target's end is raised, to keep the line off the ground the target stands on; the
    // helicopter's end is used as it is.
    const UMath::Vector4 segment[2] = {{from.x, from.y, from.z, 1.0f}, {to.x, to.y + kSightLift, to.z, 1.0f}};
    WCollisionMgr world(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    return world.CheckHitWorld(segment, info, WCollisionMgr::kHit_Faces);
}

// Sight has three stages: all round within the visual sphere, ahead only up to the level's range,
// and a short memory of where the target was last seen. A hidden target gets no memory; once lost,
// it stays lost until it stops hiding.
bool AIVehicleHelicopter::CanSeeTarget(AITarget *target)
{
    if (target == nullptr || Body() == nullptr)
        return false;
    const IPerpetrator *iperp = PerpetratorOf(target->GetSimable());
    const bool hidden = iperp != nullptr && iperp->IsHiddenFromHelicopters();
    if (hidden && mPerpHiddenFromMe)
        return false;
    mPerpHiddenFromMe = false;
    const float range = SightRange(iperp);
    const UMath::Vector3 &from = GetPosition();
    const UMath::Vector3 &to = target->GetPosition();
    const UMath::Vector3 toTarget = Sub(to, from);
    const float d = Length(toTarget);
    // Only the sign matters here, so the vector need not be normalised; ahead means the whole
    // half-space in front of the helicopter.
    const bool ahead = d > 0.0f && Dot(GetForwardVector(), toTarget) > 0.0f;
    const bool candidate = d <= kHeliVisualSphere || (d < range && ahead);
    if (candidate && !IsSightBlocked(from, to))
    {
        // Recorded only on a real sighting. The memory below does not refresh it, so it cannot
        // prolong itself while the target moves away.
        mLastPlaceHeliSawPerp = to;
        return true;
    }
    if (hidden)
    {
        mPerpHiddenFromMe = true;
        return false;
    }
    const UMath::Vector3 sinceSeen = Sub(to, mLastPlaceHeliSawPerp);
    // With the visual sphere at 75 m, a target out of sight still counts as seen within 150 m,
    // provided it has stayed near the place of the last sighting.
    return d < 2.0f * kHeliVisualSphere && Dot(sinceSeen, sinceSeen) < kLastSeenRadius * kLastSeenRadius;
}

// ---- Flight steering ----

float AIVehicleHelicopter::VerticalCommand(float dy, float vy)
{
    // The steps at 7 m and -5 m are the system's own: far errors are flown at their own size.
    if (dy >= 7.0f)
        return dy;
    if (dy >= 0.0f)
        return 5.0f * dy + (vy > 0.0f ? 2.0f * vy : 0.0f);
    if (dy > -5.0f)
        return 3.0f * dy + (vy < 0.0f ? vy : 0.0f);
    return dy;
}

void AIVehicleHelicopter::OnDriving(float)
{
    IRigidBody *body = Body();
    if (body == nullptr || mISimpleChopper == nullptr)
        return;
    // Velocity and position are copied before the corrections, so the rest of the step works on
    // one consistent state even if AvoidCamera or CheckHeliSheet changes the body's velocity.
    const UMath::Vector3 V = body->GetLinearVelocity();
    const UMath::Vector3 P = body->GetPosition();
    const float s = body->GetSpeed();
    const UMath::Vector3 W = Add(P, Scaled(V, kWorkingAhead));
    const UMath::Vector3 L = Add(P, Scaled(V, kLookAhead));
    const UMath::Vector3 C = {mDestinationVelocity.x, 0.0f, mDestinationVelocity.z};
    // The destination is moved ahead by the same 0.45 s as the helicopter, so both are compared at
    // the same moment. Its vertical speed is left to VerticalCommand.
    UMath::Vector3 D = Add(mDest, Scaled(C, kWorkingAhead));

    // The order matters: avoiding the camera may replace the destination, and the sheet test then
    // lifts the new one if it lies too low.
    AvoidCamera(D);
    UMath::Vector3 S = kZero;
    CheckHeliSheet(P, L, W, s, D, S);

    UMath::Vector3 M = Sub(D, W);
    // Measured before the vertical part is removed, so m is the full distance while U and the
    // command built from M are horizontal.
    const float m = Length(M);
    const float dy = M.y;
    M.y = 0.0f;
    const UMath::Vector3 U = Unit(M);
    // Has to run before the command is scaled, as it may cut mDriveSpeed. The first speed is
    // relative to the moving destination, the second is the helicopter's own.
    Brake(m, Dot(Sub(V, C), U), Dot(V, U), s);

    // Because m includes the height error, a steep approach slows the horizontal flight: 30 m
    // ahead and 40 m up at drive speed 20 gives 20 * 30 / 50 = 12 m/s. Within 2 m the offset
    // itself serves as the velocity, so the helicopter eases in and the division by a tiny m is
    // avoided.
    if (m > kArriveRange)
        M = Scaled(M, mDriveSpeed / m);
    M.y = VerticalCommand(dy, mDestinationVelocity.y);
    const float smoothing = Length(S);
    // S is brought to 0.3 of the drive speed whatever its length, and the steering keeps 0.7. A
    // near-zero S is ignored, which also protects the division.
    if (smoothing > kSmoothingMin)
        M = Add(Scaled(M, kSteeringShare), Scaled(S, kSmoothingShare * mDriveSpeed / smoothing));

    mISimpleChopper->SetDesiredVelocity(M);
    mISimpleChopper->SetDesiredFacingVector(Sub(mLookAtPosition, P));
}

void AIVehicleHelicopter::Brake(float m, float c, float c0, float speed)
{
    // Cleared in every step, so full deceleration lasts only as long as one of the conditions
    // below holds.
    mISimpleChopper->MaxDeceleration(false);
    if (c > kBrakeClosing)
    {
        const float capability = std::min(speed * kBrakeAccelPerSpeed + Min_Chopper_Accel, Max_Chopper_Accel);
        const float b = std::min(c * Chopper_Ratio, capability);
        // Plain stopping distance would be c * c / (2 * b); the smaller divisor starts braking
        // earlier. Closing at 20 m/s with b = 10, it begins at 400 / 15.5, about 25.8 m, instead
        // of 20 m.
        if (m <= c * c / (kBrakeMargin * b))
        {
            // Stays cut until an action asks for a new drive speed.
            mDriveSpeed *= kBrakeSpeedCut;
            mISimpleChopper->MaxDeceleration(true);
        }
    }
    else if (c0 < kOvershootSpeed && m < kOvershootRange)
        mISimpleChopper->MaxDeceleration(true);
    if (bIgnoreHeliSheet)
        mISimpleChopper->MaxDeceleration(true);
}

// Keeps the flight path above the heli sheet. The look-ahead point only yields a smoothing
// direction S, while the nearer working position forces a correction. The result tells whether a
// sheet was found under the working position, not whether anything was corrected.
bool AIVehicleHelicopter::CheckHeliSheet(const UMath::Vector3 &P, const UMath::Vector3 &L, const UMath::Vector3 &W,
                                         float speed, UMath::Vector3 &D, UMath::Vector3 &S)
{
    if (bIgnoreHeliSheet)
        return false;
    FilterHeliAltitude(D);

    bVector3 n(0.0f, 0.0f, 0.0f);
    bool found = false;
    const float e = mThirdHeliSheetCoord.GetElevation(SheetPoint(L), &n, &found);
    if (found && e > L.y)
    {
        const UMath::Vector3 u = Unit(Sub({L.x, e, L.z}, P));
        const UMath::Vector3 h = SheetSlope(n);
        // The cross product on the ground plane is 0 when flying straight along the slope
        // direction and grows as the path runs across it, so the sideways slide is strongest along
        // a slope.
        const float k = std::fabs(h.x * u.z - h.z * u.x);
        S = Add(u, Scaled(h, kSheetSlide * k));
    }

    bVector3 g0(0.0f, 0.0f, 0.0f);
    bool foundW = false;
    const float f = mSecondaryHeliSheetCoord.GetElevation(SheetPoint(W), &g0, &foundW);
    if (foundW && f > W.y)
    {
        const UMath::Vector3 raised = {W.x, f, W.z};
        UMath::Vector3 pushed = raised;
        const float out = Length(Sub(raised, P));
        // Extends the climb from P through the raised point out to the distance of the
        // destination. If that point is 10 m away and 2 m up and D is 50 m away, D ends up at
        // least 10 m above P. Tiny distances skip this, as dividing by them would throw the point
        // far off.
        if (out > kSheetPush)
            pushed = Add(P, Scaled(Sub(raised, P), Length(Sub(D, P)) / out));
        D.y = std::max(D.y, pushed.y);
        UMath::Vector3 q = Unit(Sub(raised, P));
        const UMath::Vector3 g = SheetSlope(g0);
        q = Add(q, Scaled(g, kSheetCorrect * std::fabs(g.x * q.z - g.z * q.x)));
        // Redirects the body at once at its present speed, as the path would be below the sheet
        // within 0.45 s and the chopper's own response may come too late.
        if (IRigidBody *body = Body())
            body->SetLinearVelocity(Scaled(q, speed));
    }
    return foundW;
}

// Only ever raises the point. Where no sheet is found, the point stays unchanged and the result is
// false.
bool AIVehicleHelicopter::FilterHeliAltitude(UMath::Vector3 &point)
{
    bool found = false;
    const float elevation = mHeliSheetCoord.GetElevation(SheetPoint(point), nullptr, &found);
    if (!found)
        return false;
    point.y = std::max(point.y, elevation);
    return true;
}

// Keeps the helicopter from flying through the first player's view. If the next 0.2 s of flight
// meets a sphere in front of the camera, the destination is moved out and the body is pushed away.
void AIVehicleHelicopter::AvoidCamera(UMath::Vector3 &dest)
{
    IRigidBody *body = Body();
    Camera *camera = eGetView(EVIEW_PLAYER1)->GetCamera();
    if (body == nullptr || camera == nullptr)
        return;
    const UMath::Vector3 P = body->GetPosition();
    const UMath::Vector3 V = body->GetLinearVelocity();
    const UMath::Vector3 W = Add(P, Scaled(V, kCameraAhead));
    const UMath::Vector3 K =
        Add(camera->GetPositionSimSpace(), Scaled(WorldToSimSpace(*camera->GetDirection()), kCameraSphereAhead));
    float r = kCameraRadius;
    const float distance = Length(Sub(P, K));
    // Between 2 and 7 m the sphere shrinks so that the helicopter is just outside it and can still
    // leave: at 5 m the radius is 4.5 m.
    if (distance > kCameraInside && distance < kCameraRadius)
        r = distance - kCameraShrink;
    UMath::Vector3 hit;
    if (!AI::Math::SegmentSphereIntersect(P, W, K, r, hit))
        return;
    const UMath::Vector3 N = Unit(Sub(hit, K));
    // Shifts the predicted position along the normal onto the plane touching the sphere at the
    // hit, so sideways motion is kept and only the way inwards is removed.
    dest = Add(W, Scaled(N, Dot(Sub(hit, W), N)));
    // At full radius the factor is 1.2: flying in at 10 m/s, a push of 12 leaves 2 m/s outwards. A
    // shrunk sphere pushes harder, with a factor of 2.45 at radius 4.5.
    const float push = std::fabs(Dot(V, N)) * ((kCameraRadius - r) * 0.5f + 1.2f);
    body->SetLinearVelocity(Add(V, Scaled(N, push)));
}

// ---- Road helpers ----

void AIVehicleHelicopter::SteerToNav(WRoadNav *navigator, float height, float speed, bool stopAtDestination)
{
    if (navigator == nullptr)
        return;
    const UMath::Vector3 &position = navigator->GetPosition();
    // The helicopter flies above the road point but looks at the point itself.
    SetDriveTarget({position.x, position.y + height, position.z});
    SetLookAtPosition(position);
    SetDriveSpeed(speed);
    // Reset first, so that the early return leaves a destination at rest and no speed from an
    // earlier call.
    mDestinationVelocity = kZero;
    if (stopAtDestination || !navigator->IsValid() || Body() == nullptr)
        return;
    const UMath::Vector3 F = Unit(navigator->GetForwardVector());
    const float p = Dot(F, GetLinearVelocity());
    // The destination moves with the helicopter's own speed along the road; at 20 m/s OnDriving
    // leads it by 9 m. When flying against the road direction it stays at rest.
    if (p >= 0.0f)
        mDestinationVelocity = Scaled(F, p);
}

bool AIVehicleHelicopter::StartPathToPoint(UMath::Vector3 &point)
{
    // The navigator is reset first, so that the search does not start from its previous state; the
    // result is that of the path search.
    ResetDriveToNav(SELECT_CENTER_LANE);
    return mDriveToNav->FindPath(point, nullptr, nullptr);
}

void AIVehicleHelicopter::RestrictPointToRoadNet(UMath::Vector3 &point)
{
    ISimable *player = PlayerOneSimable();
    const IRigidBody *playerBody = player != nullptr ? player->GetRigidBody() : nullptr;
    if (playerBody == nullptr)
        return; // no player to face: the point stays where it is
    UMath::Vector3 forward;
    playerBody->GetForwardVector(forward);
    mDriveToNav->SetNavType(WRoadNav::kTypeTraffic);
    mDriveToNav->SetLaneType(WRoadNav::kLaneTraffic);
    // This places the helicopter's own drive navigator anew, so a path followed with it must be
    // started again afterwards. The player's forward vector serves as the direction of travel.
    mDriveToNav->InitAtPoint(point, forward, false, 0.0f);
    if (!mDriveToNav->IsValid())
        return;
    // Only the ground position is moved onto the road; the caller's height is kept. If no road is
    // found, the point does not change.
    point.x = mDriveToNav->GetPosition().x;
    point.z = mDriveToNav->GetPosition().z;
}
