/*
 * Turns a simulated car's service packet into the matrices, wheel poses, skids and effects it is
 * drawn with. OnFetch asks for a packet and either hides the car or runs Update, whose steps first
 * rebuild the rigid body matrix, then pose the wheels, then collect small roll, pitch and lift
 * offsets. UpdateRenderMatrix adds those offsets to the body last and re-expresses the wheels so
 * they stay put on the road. OnRender works per view: it measures the camera distance that
 * TestVisibility later uses to skip costly steps, and draws through DrawCar. mRenderMatrix is
 * shared throughout, so the order of the steps in Update matters.
 */
#include "cars/car_render_conn.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "cars/car_effect_positions.h"
#include "cars/car_info.h"
#include "cars/tire_state.h"
#include "gameplay/inis.h"
#include "main/timer.h"
#include "render/display_frame.h"
#include "render/e_init_engine.h"
#include "render/ematrix.h"
#include "render/emitter_system.h"
#include "render/eview.h"
#include "render/render_conn.h"
#include "vehicle/performance_info.h"
#include "vehicle/upgrades.h"

#include <cmath>

int Tweak_DisableRoadNoise = 0;
// Noise added for wheels that are both blown and on the ground, on top of the noise of the road
// surface.
RoadNoiseRecord Tweak_BlowOutNoise = {4.0f, 1.0f, 0.0f, 10.0f};
// Number of extra times DrawCar repeats the draw of the player's car; 0 gives the normal single
// draw.
int NumTimesRenderTestPlayerCar = 0;
// Anchor of the rear-view camera, set in OnRender. It is a borrowed pointer and is null when that
// view has no mover or no anchor.
CameraAnchor *RVManchor = nullptr;

namespace
{
constexpr float kDegToRad = 0.017453f;
constexpr float kRadToAngle = 10430.378f; // 16-bit angle units per radian
constexpr float kTwoPi = 6.2831855f;
constexpr float kGravity = 9.8f;     // m/s^2 per g
constexpr float kInchToMetre = 0.0254f;
constexpr float kAnimTimeWrap = 10.0f; // s
// The flash counter runs up to 0.05 and then drops by 0.12, so it cycles between about -0.07 and
// 0.05.
constexpr float kFlashOn = 0.05f, kFlashPeriod = 0.12f; // s
// Compared with a squared speed, so it corresponds to roughly 0.000007 m/s.
constexpr float kStillSpeedSq = 5e-11f;
// Floor for the drawn radius, which PlaceTire divides by.
constexpr float kMinTireRadius = 0.1f;  // m
constexpr float kFlatTireDrop = 0.12f;  // m
constexpr float kFlatTireLift = 0.03f;  // m of the body lowered by a flat tyre
constexpr float kContrailSpeed = 44.0f; // m/s
constexpr float kNoShiftPitchSpeed = 10.0f; // m/s
constexpr float kNoViewDistance = 999999.0f;
// Highest car type accepted by Construct, inclusive.
constexpr int kLastCarType = 83;
// Car part attribute: the wheel's spoke count, a signed byte.
constexpr unsigned int kSpokeCountKey = 0x1B0EA1A9u;
constexpr int kNumPartBits = 76;

// Distances of the update steps, m, before renderModifier.
constexpr float kSteeringDistance = 100.0f;
constexpr float kNearDistance = 30.0f; // road noise, engine animation, tyre wobble
constexpr float kFarDistance = 80.0f;  // body animation, effects, render matrix, skids

// The "contrail" collection of "fuelcell_effect".
constexpr uint32_t kFuelcellEffectClass = 0x6F5943F1u;
constexpr uint32_t kContrailCollection = 0x16AFDE7Bu;

// The cast through int lets negative angles wrap into the 16-bit circle: -1 radian becomes -10430,
// stored as 55106, which is the same direction.
unsigned short ToAngle(float radians)
{
    return static_cast<unsigned short>(static_cast<int>(radians * kRadToAngle));
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Moves value toward target by at most step, without overshooting.
float Approach(float value, float target, float step)
{
    if (value < target)
        return value + step < target ? value + step : target;
    return value - step > target ? value - step : target;
}

// Hands back a reference to the memory ReadAttribute returns, without a copy or a conversion. Just
// the size of T is passed on, so T must match the attribute's real layout.
template <typename T>
const T &ReadAttr(const Attrib::Instance &instance, const char *name, unsigned int index = 0)
{
    return *static_cast<const T *>(Attrib::Gen::ReadAttribute(instance, Attrib::StringToKey(name), index, sizeof(T)));
}

float ReadFloat(const Attrib::Instance &instance, const char *name, unsigned int index = 0)
{
    return ReadAttr<float>(instance, name, index);
}

uint32_t ReadEffectKey(const Attrib::Instance &instance, const char *name)
{
    return ReadAttr<Attrib::RefSpec>(instance, name).GetCollectionKey();
}

// ramp(v) = clamp((v + maxGs) / (2 maxGs), 0, 1); 0 without a range.
float Ramp(float v, float maxGs)
{
    // Guards the division below. Without a range the result is 0 and not the midpoint 0.5, so a
    // caller that subtracts 0.5 gets -0.5 even at rest.
    if (2.0f * maxGs <= 1e-6f)
        return 0.0f;
    return Clamp((v + maxGs) / (2.0f * maxGs), 0.0f, 1.0f);
}

const bMatrix4 kIdentity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
const bVector3 kZero(0.0f, 0.0f, 0.0f);

// A range test on the view ids: it depends on the enum order and takes in whatever lies between
// the two ends.
bool IsPlayerView(int id)
{
    return id >= EVIEW_PLAYER1 && id <= EVIEW_PLAYER1_RVM;
}

UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype
    gCarRenderConn(UCrc32("CarRenderConn"), &CarRenderConn::Construct);
} // namespace

// Checks the packet type before the cast, since the cast itself verifies nothing. A null result
// means no connection was made: wrong packet, unknown or too high car type, or no room in the
// list.
Sim::Connection *CarRenderConn::Construct(const Sim::ConnectionData &data)
{
    if (data.pkt == nullptr || data.pkt->Type() != RenderConn::Pkt_Car_Open::SType())
        return nullptr;
    const auto &open = *static_cast<const RenderConn::Pkt_Car_Open *>(data.pkt);
    const CarType type = CarPartDB.GetCarType(open.mModelHash);
    if (type == CARTYPE_NONE || type > kLastCarType || !ListHasRoom())
        return nullptr;
    return new CarRenderConn(data, type, open);
}

// mTirePhysics is read out of mPhysics, and members initialise in declaration order, so mPhysics
// has to be declared first in the class. The tyre arrays are filled before Load is called.
CarRenderConn::CarRenderConn(const Sim::ConnectionData &data, CarType type, const RenderConn::Pkt_Car_Open &open)
    : VehicleRenderConn(data, type), mPhysics(open.mPhysicsKey),
      mTirePhysics(ReadAttr<Attrib::RefSpec>(mPhysics, "tires")), mUsage(open.mUsage)
{
    mRenderMatrix = kIdentity;
    for (int i = 0; i < 4; ++i)
    {
        mTireMatrices[i] = mBrakeMatrices[i] = kIdentity;
        mTireState[i] = new TireState();
        if (mTireState[i] != nullptr)
            mTireState[i]->mPrevTirePos = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        const UMath::Vector4 &offset = ReadAttr<UMath::Vector4>(mAttributes, "TireOffsets", static_cast<unsigned int>(i));
        mTirePositions[i] = bVector4(offset.x, offset.y, offset.z, 0.0f);
        mTireRadius[i] = offset.w > kMinTireRadius ? offset.w : kMinTireRadius;
        // Wheels 0 and 1 are the front axle and 2 and 3 the rear; the same split is used for
        // steering, slip effects and the wheel bit masks.
        mPhysicsRadius[i] = 0.5f * Physics::Info::WheelDiameter(mTirePhysics, i < 2);
    }
    Load(open.mWorldID, open.mUsage, !open.mSpoolLoad, open.mCustomizations);
    if (open.mUsage == CarRenderUsage_Player)
        mFlags |= CF_ISPLAYER;
    if (open.mUsage == CarRenderUsage_Player || open.mUsage == CarRenderUsage_AIRacer)
    {
        // The blow-off flag goes to cars with an upgraded engine, and also to cars whose maximum
        // engine level is 0, which could never earn it by upgrading.
        const int level = Physics::Upgrades::GetLevel(mPhysics, Physics::Upgrades::PUT_ENGINE);
        if (level != 0 || Physics::Upgrades::GetMaxLevel(mPhysics, Physics::Upgrades::PUT_ENGINE) == 0)
            mFlags |= CF_BLOWOFF;
    }
}

// The connection owns its effects and tyre states: the effects are created in OnLoaded, the tyre
// states in the constructor.
CarRenderConn::~CarRenderConn()
{
    mPipeEffects.DeleteAllElements();
    mEngineEffects.DeleteAllElements();
    for (TireState *&state : mTireState)
    {
        delete state;
        state = nullptr;
    }
}

// Events just leave a mark for the next Update. mShifting carries direction in its sign and
// progress in its size: it starts at 1 or -1 and UpdateShiftPitch runs it down to 0.
void CarRenderConn::OnEvent(EventID id)
{
    if (id == E_MISS_SHIFT)
        mFlags |= CF_MISSSHIFT;
    else if (id == E_UPSHIFT)
        mShifting = 1.0f;
    else if (id == E_DOWNSHIFT)
        mShifting = -1.0f;
}

const bMatrix4 &CarRenderConn::BodyMatrix() const
{
    const bMatrix4 *m = mWorldRef.GetMatrix();
    return m != nullptr ? *m : kIdentity;
}

const bVector3 &CarRenderConn::BodyVelocity() const
{
    const bVector3 *v = mWorldRef.GetVelocity();
    return v != nullptr ? *v : kZero;
}

const bVector3 &CarRenderConn::BodyAcceleration() const
{
    const bVector3 *a = mWorldRef.GetAcceleration();
    return a != nullptr ? *a : kZero;
}

float CarRenderConn::BodySpeed() const
{
    const bVector3 &v = BodyVelocity();
    const float sq = bDot(&v, &v);
    return sq > kStillSpeedSq ? bSqrt(sq) : 0.0f;
}

// Projects the acceleration on the body's forward axis, so it is positive when speeding up and
// negative when braking. It reads mRenderMatrix, which BuildRenderMatrix must have refreshed in
// this update.
float CarRenderConn::LongitudinalG() const
{
    const bVector3 &a = BodyAcceleration();
    const bVector3 forward(mRenderMatrix.v0.x, mRenderMatrix.v0.y, mRenderMatrix.v0.z);
    return bDot(&a, &forward) / kGravity;
}

// During an INIS, or when a view is anchored to this car, distance is ignored. Otherwise the car
// must have been seen and mDistanceToView, gathered in OnRender, must be within the limit, which
// is inclusive.
bool CarRenderConn::TestVisibility(float distance) const
{
    if (INIS::Exists() || IsViewAnchor())
        return true;
    return WasSeen() && mDistanceToView <= distance;
}

void CarRenderConn::Hide(bool hide)
{
    // Acts on a change of state alone, so repeated failed fetches do not kill skids and stop
    // effects again.
    if (((mFlags & CF_HIDDEN) != 0) == hide)
        return;
    if (!hide)
    {
        mFlags &= ~CF_HIDDEN;
        return;
    }
    mFlags |= CF_HIDDEN;
    mAnimTime = 0.0f;
    for (TireState *state : mTireState)
        if (state != nullptr)
            state->KillSkids();
    mHide = true;
    StopEffects();
}

void CarRenderConn::StopEffects()
{
    for (Effect *e = mEngineEffects.GetHead(); !mEngineEffects.EndOfList(e); e = e->GetNext())
        e->Stop();
    for (Effect *e = mPipeEffects.GetHead(); !mPipeEffects.EndOfList(e); e = e->GetNext())
        e->Stop();
}

// Visibility and distance travel out in the packet, and the car's state comes back in the same
// object. A failed Service call hides the car and skips the update.
void CarRenderConn::OnFetch(float dt)
{
    const bool inView = WasSeen() || IsViewAnchor();
    RenderConn::Pkt_Car_Service packet(inView, mDistanceToView);
    if (Service(&packet))
    {
        Hide(false);
        Update(packet, dt);
    }
    else
        Hide(true);
}

void CarRenderConn::Update(const RenderConn::Pkt_Car_Service &packet, float dt)
{
    if (!CanUpdate() || mRenderInfo == nullptr)
        return;
    UpdateRenderInfo(packet, dt);
    const float speed = BodySpeed();
    mAnimTime += dt;
    // One subtraction keeps the clock below 10 s as long as dt is under 10 s. The road noise and
    // vibration sines run on this clock.
    if (mAnimTime >= kAnimTimeWrap)
        mAnimTime -= kAnimTimeWrap;
    mRenderInfo->SetAnimationTime(mAnimTime);
    UpdateParts(packet);
    // Everything after this works from the fresh rigid matrix. Moving it later would make the tyre
    // positions and g forces use last update's matrix, with the body animation still in it.
    BuildRenderMatrix(dt);
    if (CheckForRain())
        mFlags |= CF_ISRAINING;
    else
        mFlags &= ~CF_ISRAINING;
    // Steering comes before the tyres because PlaceTire turns the front wheels by mSteering.
    UpdateSteering(packet, dt);
    UpdateTires(packet, dt, speed);
    UpdateRoadNoise(packet, speed);
    UpdateBodyAnimation(packet, dt);
    UpdateEngineAnimation(packet, dt);
    if ((mFlags & CF_ISPLAYER) != 0)
        UpdateContrails(packet);
    // Has to follow the steps that fill the angle and lift offsets, and precede UpdateEffects,
    // which places its effects with the finished matrix.
    UpdateRenderMatrix();
    UpdateEffects(packet, dt);
    VehicleRenderConn::Update(dt);
}

void CarRenderConn::UpdateRenderInfo(const RenderConn::Pkt_Car_Service &packet, float dt)
{
    CarRenderInfo &info = *mRenderInfo;
    info.SetDamageInfo(packet.mDamageInfo);
    info.SetDeltaTime(dt);
    info.SetLights(packet.mLights);
    info.SetBrokenLights(packet.mBrokenLights);
    info.SetFlashing(packet.mFlashing);
    if (packet.mFlashing)
    {
        // The flash pattern runs on real time.
        float interval = info.mFlashInterval + RealTimeElapsed;
        // Example: 0.04 plus 0.02 elapsed gives 0.06, above 0.05, so the counter becomes -0.06 and
        // climbs again.
        if (interval > kFlashOn)
            interval -= kFlashPeriod;
        info.UpdateFlashing(interval);
    }
    info.NOSstate = packet.mNos ? 1 : 0;
    // The angles of the previous update, as the drawing expects.
    info.mSteeringR = ToAngle(mSteering[0]);
    info.mSteeringL = ToAngle(mSteering[1]);
}

// Compares the packet's part bits with those of the last update and touches just the parts that
// changed. A set bit means hidden.
void CarRenderConn::UpdateParts(const RenderConn::Pkt_Car_Service &packet)
{
    for (int id = 0; id < kNumPartBits; ++id)
    {
        const unsigned int bit = static_cast<unsigned int>(id);
        const bool hidden = packet.mPartState.Test(bit);
        if (hidden == mPartState.Test(bit))
            continue;
        if (hidden)
            HidePart(id);
        else
            ShowPart(id);
    }
    mPartState = packet.mPartState;
}

// Derives angular velocity and acceleration by differencing against the last update, then replaces
// the matrix. A dt of 0 skips the differences, which would divide by it, but the matrix is still
// rebuilt.
void CarRenderConn::BuildRenderMatrix(float dt)
{
    const bMatrix4 &body = BodyMatrix();
    if (dt > 0.0f)
    {
        UMath::Vector3 now, before;
        VU0_Matrix4ToEuler(*reinterpret_cast<const UMath::Matrix4 *>(&body), now);
        VU0_Matrix4ToEuler(*reinterpret_cast<const UMath::Matrix4 *>(&mRenderMatrix), before);
        // The Euler angles are treated as fractions of a turn, so 2 pi converts them to radians
        // and dt to a rate.
        const float k = kTwoPi / dt;
        mRenderInfo->mAngularVelocity = bVector3((now.x - before.x) * k, (now.y - before.y) * k, (now.z - before.z) * k);
        const bVector3 &v = BodyVelocity();
        // The difference must be taken before mVelocity is overwritten on the next line.
        mRenderInfo->mAcceleration = (v - mRenderInfo->mVelocity) * (1.0f / dt);
        mRenderInfo->mVelocity = v;
    }
    // Until this call mRenderMatrix still holds the previous update's matrix, which the code above
    // needs as its "before" value.
    VehicleRenderConn::GetRenderMatrix(&mRenderMatrix);
}

void CarRenderConn::UpdateSteering(const RenderConn::Pkt_Car_Service &packet, float dt)
{
    if (!TestVisibility(renderModifier * kSteeringDistance))
    {
        // A car out of range restarts from straight wheels when it comes back.
        mSteering[0] = mSteering[1] = 0.0f;
        return;
    }
    const float max = ReadFloat(mAttributes, "MaxTireSteer") * kDegToRad;
    const float step = ReadFloat(mAttributes, "SteerSpeed") * kDegToRad * dt;
    for (int i = 0; i < 2; ++i)
    {
        const float target = packet.mSteering[i];
        float &angle = mSteering[i];
        // Steps at a fixed rate and snaps once the target is within one step, so the angle does
        // not oscillate. With a step of 0.063 and a target of 0.2 it goes 0.063, 0.126, 0.189,
        // 0.2. The clamp below applies after the snap, so a target beyond MaxTireSteer is not
        // reached.
        if (angle < target - step)
            angle += step;
        else if (angle > target + step)
            angle -= step;
        else
            angle = target;
        angle = Clamp(angle, -max, max);
    }
}

void CarRenderConn::UpdateTires(const RenderConn::Pkt_Car_Service &packet, float dt, float speed)
{
    const bool nearTest = TestVisibility(renderModifier * kNearDistance);
    const float hopScale = ReadFloat(mAttributes, "WheelHopScale");
    mFlatTireAngle = {0.0f, 0.0f, 0.0f};
    WheelHop hop;
    if (nearTest && hopScale > 0.0f && packet.mExtraBodyPitch > 0.0f)
    {
        const float w = hopScale * hopScale * packet.mExtraBodyPitch;
        const float t = mAnimTime;
        hop.x = w * 0.15f * kDegToRad * std::fabs(bSin(t + 37.699112f));
        hop.y = w * 0.2f * kDegToRad * std::fabs(bSin(150.79645f * t));
        hop.z = w * 0.3f * kDegToRad * std::fabs(bSin(150.79645f * (t + 0.5f)));
        hop.on = true;
    }
    // Cleared for each update because PlaceTire keeps the largest lift seen so far; a stale value
    // would hold the body up.
    mWheelHop = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        PlaceTire(packet, i, dt, nearTest, hop);
        UpdateTireWorld(packet, i, dt, speed);
    }
}

// Builds one wheel's matrices in body space and adds its share of flat-tyre and hop movement to
// the body offsets. The tyre rolls and steers, while the brake just steers.
void CarRenderConn::PlaceTire(const RenderConn::Pkt_Car_Service &packet, int i, float dt, bool nearTest,
                              const WheelHop &hop)
{
    const bool onGround = (packet.mGroundState >> i & 1) != 0;
    const bool blown = (packet.mBlowOuts >> i & 1) != 0;
    bMatrix4 &tyre = mTireMatrices[i];
    bMatrix4 &brake = mBrakeMatrices[i];
    tyre = brake = kIdentity;

    float delta = packet.mWheelSpeed[i] / mTireRadius[i] * dt;
    // Limits how far a wheel may appear to turn in one update. At 30 m/s, radius 0.3 and dt 0.02
    // the true turn is 2 radians; with five spokes the limit set in OnLoaded is 35 degrees, so
    // 0.61 is used.
    delta = Clamp(delta, -mMaxWheelRenderDeltaAngle, mMaxWheelRenderDeltaAngle);
    float roll = 0.0f;
    if (TireState *state = mTireState[i])
    {
        state->mRoll += delta;
        // Keeps the stored roll within one turn either way, so the value stays precise and fits
        // the angle conversion.
        if (state->mRoll >= kTwoPi)
            state->mRoll -= kTwoPi;
        else if (state->mRoll <= -kTwoPi)
            state->mRoll += kTwoPi;
        roll = state->mRoll;
    }
    eRotateY(&tyre, &tyre, ToAngle(roll));
    if (i < 2)
    {
        eRotateZ(&tyre, &tyre, ToAngle(mSteering[i]));
        eRotateZ(&brake, &brake, ToAngle(mSteering[i]));
    }

    const bVector4 &p = mTirePositions[i];
    // Compression raises the wheel, and the radius difference keeps the drawn tyre's bottom where
    // the physics tyre touches. A drawn radius of 0.35 against a physics radius of 0.33 lifts the
    // centre by 0.02.
    float off = packet.mCompressions[i] + (mTireRadius[i] - mPhysicsRadius[i]);
    if (blown && nearTest)
    {
        // A blown tyre sinks by 0.12 m and tilts the body by half the angle that drop spans over
        // the wheel's distance from the centre line. The signs follow the wheel's side and end,
        // and several flat tyres add up.
        off -= kFlatTireDrop;
        const float ax = -0.5f * kTwoPi * VU0_Atan2(kFlatTireDrop, std::fabs(p.y));
        const float ay = 0.5f * kTwoPi * VU0_Atan2(kFlatTireDrop, std::fabs(p.x));
        mFlatTireAngle.x += p.y < 0.0f ? -ax : ax;
        mFlatTireAngle.y += p.x < 0.0f ? -ay : ay;
        mFlatTireAngle.z -= kFlatTireLift;
    }
    if (i >= 2 && onGround && hop.on)
    {
        const float s = packet.mTireSlip[i];
        // Scales hop from 0 to 1 by slip, with separate ranges per sign: positive slip works from
        // 1 to 5, negative from -5 to -20. So 3 and -12.5 both give 0.5, and small slip gives
        // none.
        const float k = Clamp(s > 0.0f ? (s - 1.0f) / 4.0f : (-s - 5.0f) / 15.0f, 0.0f, 1.0f);
        const float x0 = mTirePositions[0].x;
        mWheelHop.y = hop.y * k;
        const float lift = x0 * bSin(mWheelHop.y);
        mWheelHop.z = mWheelHop.z > lift ? mWheelHop.z : lift;
        mWheelHop.x = hop.x * k;
        // The rear wheel rises by the sine of the hop angle times its distance behind the front
        // axle, as if the car pivoted there.
        off += bSin(hop.z * k) * (x0 - p.x);
    }
    tyre.v3 = brake.v3 = bVector4(p.x, p.y, p.z + off, 1.0f);
    if (TestVisibility(renderModifier * kFarDistance))
        mRenderInfo->SetWheelWobble(i, blown ? 1 : 0);
}

// Must run before the body offsets are applied: the wheel's world position is taken from the rigid
// matrix, so body roll and shake do not move skid marks.
void CarRenderConn::UpdateTireWorld(const RenderConn::Pkt_Car_Service &packet, int i, float dt, float speed)
{
    TireState *state = mTireState[i];
    if (state == nullptr)
        return;
    const bool onGround = (packet.mGroundState >> i & 1) != 0;
    const bool blown = (packet.mBlowOuts >> i & 1) != 0;
    const bMatrix4 &tyre = mTireMatrices[i];
    bVector3 local(tyre.v3.x, tyre.v3.y, tyre.v3.z), world;
    eMulVector(&world, &mRenderMatrix, &local);
    state->mTirePos = bVector4(world.x, world.y, world.z, 1.0f);
    state->UpdateWorld(mWCollider, (mFlags & CF_ISRAINING) != 0, blown);
    // Skids and tyre effects keep their own distance, whatever the work reduction.
    if (onGround && TestVisibility(kFarDistance))
    {
        // Each part has a dead zone: sideways skid counts above 2 and slip above 0.5. For example,
        // skid 10 gives 0.4 and slip 2 gives 0.3, which combine to a strength of 0.5.
        const float a = std::fabs(0.05f * packet.mTireSkid[i]) - 0.1f;
        const float b = std::fabs(0.2f * packet.mTireSlip[i]) - 0.1f;
        const float sa = a > 0.0f ? a : 0.0f, sb = b > 0.0f ? b : 0.0f;
        const float skid = bSqrt(sa * sa + sb * sb);
        if (skid > 0.0f)
        {
            const bVector4 d4 = state->mTirePos - state->mPrevTirePos;
            const bVector3 d(d4.x, d4.y, d4.z);
            state->DoSkids(skid, &d, &tyre, &mRenderMatrix, ReadFloat(mAttributes, "TireSkidWidth", i));
        }
        else
            state->KillSkids();
        const AxlePair &slipFX = ReadAttr<AxlePair>(mAttributes, "SlipFX");
        const AxlePair &skidFX = ReadAttr<AxlePair>(mAttributes, "SkidFX");
        const bool front = i < 2;
        state->DoFX(packet.mTireSlip[i] * (front ? slipFX.Front : slipFX.Rear),
                    packet.mTireSkid[i] * (front ? skidFX.Front : skidFX.Rear), speed, &BodyVelocity(),
                    &mRenderMatrix, dt);
    }
    else
        state->KillSkids();
    // Stored whether or not the tyre skids, so a skid starting on the next pass measures its
    // travel from this one.
    state->mPrevTirePos = state->mTirePos;
}

// Picks the strongest surface under the grounded wheels by frequency times amplitude, instead of
// summing four surfaces, then adds the blow-out noise. With no wheel on the ground the record
// stays zero and AddRoadNoise adds nothing.
void CarRenderConn::UpdateRoadNoise(const RenderConn::Pkt_Car_Service &packet, float speed)
{
    mRoadNoise = {0.0f, 0.0f, 0.0f};
    if (!TestVisibility(renderModifier * kNearDistance) || Tweak_DisableRoadNoise != 0)
        return;
    RoadNoiseRecord loudest = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        if ((packet.mGroundState >> i & 1) == 0 || mTireState[i] == nullptr)
            continue;
        const RoadNoiseRecord &r = ReadAttr<RoadNoiseRecord>(mTireState[i]->mSurface, "RenderNoise");
        if (r.Frequency * r.Amplitude > loudest.Frequency * loudest.Amplitude)
            loudest = r;
    }
    AddRoadNoise(speed, packet.mGroundState, loudest);
    AddRoadNoise(speed, packet.mGroundState & packet.mBlowOuts, Tweak_BlowOutNoise);
    // Lift that keeps the lowest corner on the road.
    const float sp = bSin(mRoadNoise.y), sr = bSin(mRoadNoise.x);
    // Starts at 0, so the result can raise the body but not lower it.
    float lift = 0.0f;
    for (float v : {mTirePositions[0].x * sp, mTirePositions[3].x * sp, mTirePositions[0].y * sr,
                    mTirePositions[1].y * sr})
        lift = v > lift ? v : lift;
    mRoadNoise.z = lift;
}

// Adds one pitch and one roll wave to mRoadNoise. Mask bits 0 and 1 are the front wheels, 2 and 3
// the rear; bits 0 and 3 lie on one side, 1 and 2 on the other.
void CarRenderConn::AddRoadNoise(float speed, int mask, const RoadNoiseRecord &record)
{
    if (record.Frequency * record.Amplitude * record.MaxSpeed <= 0.0f)
        return;
    const float range = record.MaxSpeed - record.MinSpeed;
    // Speed drives both frequency and amplitude. Between 0 and 10 m/s, a speed of 5 gives t = 0.5
    // and halves both. An empty speed range gives 0 instead of a division by zero.
    const float t = range <= 1e-6f ? 0.0f : Clamp((speed - record.MinSpeed) / range, 0.0f, 1.0f);
    const float f = record.Frequency * t;
    const float a = ReadFloat(mAttributes, "RoadNoise") * record.Amplitude * kDegToRad * t;
    if ((mask & 0xF) == 0)
        return;
    float p = a * bSin(kTwoPi * f * mAnimTime) * 0.5f;
    // With no shaking wheel at one end, the wave is folded to one sign, so the body rocks from the
    // other end alone. The roll below does the same for the two sides.
    if ((mask & 0x3) == 0)
        p = std::fabs(p);
    if ((mask & 0xC) == 0)
        p = -std::fabs(p);
    // The 0.33 s offset shifts roll against pitch, so the two waves do not generally peak
    // together.
    float r = a * bSin(kTwoPi * f * (mAnimTime + 0.33f));
    if ((mask & 0x9) == 0)
        r = std::fabs(r);
    if ((mask & 0x6) == 0)
        r = -std::fabs(r);
    mRoadNoise.y += p;
    mRoadNoise.x += r;
}

// Leans the body against the measured g forces and lets the two angles follow their targets at a
// limited rate.
void CarRenderConn::UpdateBodyAnimation(const RenderConn::Pkt_Car_Service &packet, float dt)
{
    if (!TestVisibility(renderModifier * kFarDistance))
    {
        mExtraBodyAngle[0] = mExtraBodyAngle[1] = 0.0f;
        return;
    }
    const bVector3 &a = BodyAcceleration();
    const bVector3 left(mRenderMatrix.v1.x, mRenderMatrix.v1.y, mRenderMatrix.v1.z);
    float ax = LongitudinalG();
    float ay = bDot(&a, &left) / kGravity;
    // Chosen before the dead zone clears ax, so light braking still returns to level at the
    // BodyDive rate.
    const CarBodyMotion &pitch = ReadAttr<CarBodyMotion>(mAttributes, ax >= 0.0f ? "BodySquat" : "BodyDive");
    const CarBodyMotion &roll = ReadAttr<CarBodyMotion>(mAttributes, "BodyRoll");
    if (std::fabs(ay) < 0.2f)
        ay = 0.0f;
    if (std::fabs(ax) < 0.2f)
        ax = 0.0f;
    // Ramp gives 0.5 at rest, so subtracting 0.5 and doubling yields -1 to 1. With MaxGs 1, a pull
    // of 0.5 g gives 0.75 and thus half of DegPerG; beyond MaxGs the lean stops growing.
    float rollTarget = 2.0f * packet.mExtraBodyRoll * roll.DegPerG * kDegToRad * (Ramp(ay, roll.MaxGs) - 0.5f);
    // ax is already in g: it is not divided by g a second time, which left almost no pitch.
    float pitchTarget = 2.0f * packet.mExtraBodyPitch * pitch.DegPerG * kDegToRad * (Ramp(-ax, pitch.MaxGs) - 0.5f);
    // Below 1 m/s the targets are zero, but the body still settles through Approach and does not
    // snap.
    if (BodySpeed() < 1.0f)
        rollTarget = pitchTarget = 0.0f;
    mExtraBodyAngle[0] = Approach(mExtraBodyAngle[0], rollTarget, roll.DegPerSec * kDegToRad * dt);
    mExtraBodyAngle[1] = Approach(mExtraBodyAngle[1], pitchTarget, pitch.DegPerSec * kDegToRad * dt);
}

// Plays one half sine of pitch per gear change: mShifting runs from 1 or -1 to 0, giving no pitch
// at either end and the peak at 0.5.
void CarRenderConn::UpdateShiftPitch(const RenderConn::Pkt_Car_Service &packet, float dt)
{
    if (mShifting == 0.0f)
    {
        mShiftPitchAngle = 0.0f;
        return;
    }
    const float rate = ReadFloat(mAttributes, "ShiftSpeed");
    const float amp = ReadFloat(mAttributes, "ShiftAngle");
    const int g = static_cast<int>(packet.mGear) - static_cast<int>(G_FIRST);
    // Also protects the division by amp below. Cancelling clears mShifting, which ends the
    // blow-off flame in UpdateEffects too.
    if (rate <= 0.0f || amp <= 0.0f || g < 0 || BodySpeed() <= kNoShiftPitchSpeed)
    {
        mShiftPitchAngle = 0.0f;
        mShifting = 0.0f;
        return;
    }
    // No kick below 0.1 g and full kick from 0.5 g; 0.3 g gives half. The gear factor takes off 5
    // percent per gear above first, so two gears up leaves about 0.90.
    const float k = Clamp((std::fabs(LongitudinalG()) - 0.1f) / 0.4f, 0.0f, 1.0f);
    mShiftPitchAngle = bSin(3.1415927f * std::fabs(mShifting)) * amp * kDegToRad *
                       std::pow(0.95f, static_cast<float>(g)) * k;
    // The shift lasts amp / rate seconds: an angle of 2 at a speed of 8 takes 0.25 s.
    const float step = dt * rate / amp;
    if (mShifting > 0.0f)
        mShifting = mShifting - step > 0.0f ? mShifting - step : 0.0f;
    else
    {
        mShifting = mShifting + step < 0.0f ? mShifting + step : 0.0f;
        // Downshifts kick with a quarter of the strength.
        mShiftPitchAngle *= 0.25f;
    }
}

void CarRenderConn::UpdateEngineAnimation(const RenderConn::Pkt_Car_Service &packet, float dt)
{
    if (!TestVisibility(renderModifier * kNearDistance))
    {
        mEnginePitchAngle = mEnginePower = mEngineVibrationAngle = mEngineTorqueAngle = 0.0f;
        // Dropping mShifting here means a shift made beyond this distance shows no blow-off flame,
        // though UpdateEffects itself reaches further.
        mShiftPitchAngle = mShifting = 0.0f;
        return;
    }
    UpdateShiftPitch(packet, dt);
    float d = packet.mEnginePower - mEnginePower;
    // Power changes under 0.005 are not stored, so slow drift builds up against the old value
    // until it counts as a change.
    if (std::fabs(d) < 0.005f)
        d = 0.0f;
    mEnginePower = Clamp(mEnginePower + d, 0.0f, 1.0f);
    const float rate = dt > 0.0f ? d / dt : 0.0f;
    mEnginePitchAngle = packet.mAnimatedCarPitch;

    // A nonzero value from the packet takes over, and zero means compute the angle here. The shake
    // below follows the same rule.
    if (packet.mAnimatedCarRoll != 0.0f)
        mEngineTorqueAngle = packet.mAnimatedCarRoll;
    else
    {
        const float max = packet.mEnginePower * packet.mEngineSpeed * ReadFloat(mAttributes, "EngineRevAngle") * kDegToRad;
        // Torque twist reacts to rising power: steady or falling power gives a target of 0, and
        // the twist grows until rate times EngineRev reaches 0.2.
        const float target = max * Clamp(rate * ReadFloat(mAttributes, "EngineRev") / 0.2f, 0.0f, 1.0f);
        const float step = ReadFloat(mAttributes, "EngineRevSpeed") * kDegToRad * dt;
        // The outer clamp follows max at once, so when power or engine speed drops the twist
        // cannot stay above the new limit.
        mEngineTorqueAngle = Clamp(Approach(mEngineTorqueAngle, target, step), 0.0f, max > 0.0f ? max : 0.0f);
    }

    if (packet.mAnimatedCarShake != 0.0f)
        mEngineVibrationAngle = packet.mAnimatedCarShake;
    else
    {
        const float e = packet.mEngineSpeed;
        const float freq = ReadFloat(mAttributes, "EngineVibrationFreq");
        const float vmax = ReadFloat(mAttributes, "EngineVibrationMax") * kDegToRad;
        const float vmin = ReadFloat(mAttributes, "EngineVibrationMin") * kDegToRad;
        // The size grows with engine speed and is 0 at e = 0. With a maximum of 0.4 and a minimum
        // of 0.2 degrees, e = 0.5 gives a peak of 0.5 * (0.2 + 0.2) = 0.2 degrees.
        mEngineVibrationAngle = e * bSin(kTwoPi * freq * mAnimTime) * (vmax * e + vmin);
    }
}

void CarRenderConn::UpdateContrails(const RenderConn::Pkt_Car_Service &packet)
{
    // Just decides; OnRender spawns the effect for the views that show it.
    mDoContrailEffect = (packet.mNos || BodySpeed() >= kContrailSpeed) && !INIS::Exists();
}

// Moves the body while the wheels keep their world pose. Out of range the rigid matrix and wheel
// matrices stay as they were built.
void CarRenderConn::UpdateRenderMatrix()
{
    if (!TestVisibility(renderModifier * kFarDistance))
        return;
    // World poses have to be saved before mRenderMatrix changes. They are turned back into body
    // space below with the inverse of the moved matrix, so a body lift of 0.05 shows up as wheels
    // 0.05 lower in the body.
    bMatrix4 tyreWorld[4], brakeWorld[4];
    for (int i = 0; i < 4; ++i)
    {
        eMulMatrix(&tyreWorld[i], &mTireMatrices[i], &mRenderMatrix);
        eMulMatrix(&brakeWorld[i], &mBrakeMatrices[i], &mRenderMatrix);
    }
    const float roll = mExtraBodyAngle[0] + mWheelHop.x + mFlatTireAngle.x + mRoadNoise.x + mEngineTorqueAngle +
                       mEngineVibrationAngle;
    const float pitch = mExtraBodyAngle[1] + mWheelHop.y + mFlatTireAngle.y + mRoadNoise.y + mEnginePitchAngle +
                        mShiftPitchAngle + ReadFloat(mAttributes, "ExtraPitch") * kDegToRad;
    const float lift = ReadFloat(mAttributes, "RideHeight") * kInchToMetre + mWheelHop.z + mRoadNoise.z +
                       mFlatTireAngle.z;
    bMatrix4 r;
    eRotateX(&r, &kIdentity, ToAngle(roll));
    eRotateY(&r, &r, ToAngle(pitch));
    // The extra rotation is the left factor, so it acts about the body's own axes and origin, and
    // the car's position is kept.
    eMulMatrix(&mRenderMatrix, &r, &mRenderMatrix);
    // The lift follows the body's up axis, not the world's; w is then restored because the vector
    // sum covers it as well.
    mRenderMatrix.v3 = mRenderMatrix.v3 + mRenderMatrix.v2 * lift;
    mRenderMatrix.v3.w = 1.0f;

    bMatrix4 inverse;
    if (!eInvertMatrix(&inverse, &mRenderMatrix))
        return;
    for (int i = 0; i < 4; ++i)
    {
        eMulMatrix(&mTireMatrices[i], &tyreWorld[i], &inverse);
        eMulMatrix(&mBrakeMatrices[i], &brakeWorld[i], &inverse);
    }

    ApplyWheelWell();
}

void CarRenderConn::ApplyWheelWell()
{
    // The body rises so the highest tyre stays inside its well.
    const float ww = ReadFloat(mAttributes, "WheelWell") * kInchToMetre;
    if (ww <= 0.0f)
        return;
    // Highest tyre top in body space, centre height plus drawn radius. With a well of 0.80 and a
    // tyre at 0.50 with radius 0.35, the top is 0.85 and the body rises by 0.05.
    float top = mTireMatrices[0].v3.z + mTireRadius[0];
    for (int i = 1; i < 4; ++i)
        top = mTireMatrices[i].v3.z + mTireRadius[i] > top ? mTireMatrices[i].v3.z + mTireRadius[i] : top;
    if (top <= ww)
        return;
    const float e = top - ww;
    mRenderMatrix.v3 = mRenderMatrix.v3 + mRenderMatrix.v2 * e;
    mRenderMatrix.v3.w = 1.0f;
    for (int i = 0; i < 4; ++i)
    {
        // Lowering the wheels in body space by the same amount cancels the body's rise, so they do
        // not leave the road.
        mTireMatrices[i].v3.z -= e;
        mBrakeMatrices[i].v3.z -= e;
    }
}

// Chooses one effect per emitter by priority, first match wins.
void CarRenderConn::UpdateEffects(const RenderConn::Pkt_Car_Service &packet, float dt)
{
    if (!TestVisibility(renderModifier * kFarDistance))
    {
        StopEffects();
        return;
    }
    const bVector3 *velocity = &BodyVelocity();
    const uint32_t nos = ReadEffectKey(mAttributes, "NOSEffect");
    const uint32_t missShift = ReadEffectKey(mAttributes, "MissShiftEffect");
    for (Effect *e = mPipeEffects.GetHead(); !mPipeEffects.EndOfList(e); e = e->GetNext())
    {
        // Nitrous beats a missed shift, which beats blow-off. Blow-off borrows the nitrous effect
        // and lasts as long as mShifting is nonzero, while the missed shift uses Fire, not the
        // per-frame Update.
        if (packet.mNos)
            e->Update(&mRenderMatrix, nos, dt, 1.0f, velocity);
        else if ((mFlags & CF_MISSSHIFT) != 0)
            e->Fire(&mRenderMatrix, missShift, 1.0f, velocity);
        else if ((mFlags & CF_BLOWOFF) != 0 && mShifting != 0.0f)
            e->Update(&mRenderMatrix, nos, dt, 1.0f, velocity);
        else
            e->Stop();
    }
    const uint32_t death = ReadEffectKey(mAttributes, "DeathEffect");
    const uint32_t damage = ReadEffectKey(mAttributes, "DamageEffect");
    const uint32_t blown = ReadEffectKey(mAttributes, "EngineBlownEffect");
    for (Effect *e = mEngineEffects.GetHead(); !mEngineEffects.EndOfList(e); e = e->GetNext())
    {
        // A zero key means the car has no such effect, so a dead car without a death effect falls
        // through to the damage effect, and from there to the blown engine test.
        if (death != 0 && packet.mHealth <= 0.0f)
            e->Update(&mRenderMatrix, death, dt, 1.0f, velocity);
        else if (damage != 0 && packet.mHealth <= 0.5f)
            e->Update(&mRenderMatrix, damage, dt, 1.0f, velocity);
        else if (packet.mEngineBlown)
            e->Update(&mRenderMatrix, blown, dt, 1.0f, velocity);
        else
            e->Stop();
    }
    // Cleared after the loop so that each pipe sees it. The early return above leaves it set, so a
    // missed shift out of range stays pending.
    mFlags &= ~CF_MISSSHIFT;
}

// Sets up what depends on the loaded model: the wheel turn limit and the emitters.
void CarRenderConn::OnLoaded(CarRenderInfo *info)
{
    VehicleRenderConn::OnLoaded(info);
    if (mRenderInfo == nullptr)
        return;
    CarPart *wheel = mRideInfo != nullptr ? mRideInfo->GetPart(CARSLOTID_FRONT_WHEEL) : nullptr;
    if (wheel != nullptr)
    {
        int n = std::abs(static_cast<int>(static_cast<signed char>(wheel->GetAppliedAttributeIParam(kSpokeCountKey, 0))));
        // The fitted wheel's own count comes first and the car's attribute is the fallback. If
        // both are 0 the existing turn limit stays.
        if (n == 0)
            n = std::abs(ReadAttr<int>(mAttributes, "WheelSpokeCount"));
        // Below half a spoke gap per update, so the wheels never strobe backwards.
        if (n != 0)
            mMaxWheelRenderDeltaAngle = (360.0f / static_cast<float>(2 * n) - 1.0f) * kDegToRad;
    }
    InitCarEmitterPositions(mRenderInfo, mTirePositions);
    const struct
    {
        CarEffectPosition list;
        bTList<Effect> *effects;
    } lists[] = {{CARFXPOS_EXHAUST, &mPipeEffects}, {CARFXPOS_ENGINE, &mEngineEffects}};
    for (const auto &l : lists)
    {
        // A list that is already filled is kept, so a second load does not duplicate its emitters.
        if (!l.effects->IsEmpty())
            continue;
        bMatrix4 local;
        for (int n = 0; GetCarEffectPlacement(mRenderInfo, l.list, n, &local); ++n)
        {
            Effect *effect = new Effect(&local);
            if (effect != nullptr)
                l.effects->AddTail(effect);
        }
    }
}

// Runs once per view, possibly several times a frame. The early exits skip drawing, but the
// distance bookkeeping and contrails sit between them, so their order matters.
void CarRenderConn::OnRender(eView *view, int reflection)
{
    if (!CanRender())
        return;
    const unsigned int frame = static_cast<unsigned int>(eFrameCounter);
    if (mLastRenderFrame != frame)
    {
        // The first view of a frame resets the distance, and the player views then lower it to the
        // nearest camera. Resetting on later views would lose the minimum.
        mDistanceToView = kNoViewDistance;
        mLastRenderFrame = frame;
    }
    CameraMover *m = view->GetCameraMover();
    CameraAnchor *anchor = m != nullptr ? m->GetAnchor() : nullptr;
    const bool anchoredHere = anchor != nullptr && anchor->GetWorldID() == GetWorldID();
    // Leaves before the distance is measured; TestVisibility does not need the distance for a car
    // that is a view anchor.
    if (m != nullptr && !m->RenderCarPOV() && anchoredHere)
        return;
    const int id = view->ID;
    // The environment map views leave out the car that player 1's camera is attached to, so it
    // does not appear in its own reflections.
    if (id >= EVIEW_ENVMAP0F && id <= EVIEW_ENVMAP0D)
    {
        CameraMover *p1 = eGetView(EVIEW_PLAYER1)->GetCameraMover();
        CameraAnchor *a1 = p1 != nullptr ? p1->GetAnchor() : nullptr;
        if (a1 != nullptr && a1->GetWorldID() == GetWorldID())
            return;
    }
    if (mDoContrailEffect && m != nullptr && m->OutsidePOV() && (id == EVIEW_PLAYER1 || id == EVIEW_PLAYER2))
    {
        const Attrib::Collection *contrail = Attrib::FindCollection(kFuelcellEffectClass, kContrailCollection);
        if (contrail != nullptr)
            AddSparkEffect(nullptr, contrail, &BodyMatrix(), &BodyVelocity());
    }
    if (id == EVIEW_PLAYER1_RVM)
    {
        // Recorded before the return below, so it is also set when the mirror belongs to this car.
        RVManchor = anchor;
        if (anchoredHere)
            return;
    }
    if (m != nullptr && IsPlayerView(id))
    {
        const bVector3 *camera = m->GetPosition();
        if (camera != nullptr)
        {
            const bVector3 here(mRenderMatrix.v3.x, mRenderMatrix.v3.y, mRenderMatrix.v3.z);
            const float d = bDistBetween(camera, &here);
            mDistanceToView = d < mDistanceToView ? d : mDistanceToView;
        }
    }
    // Reflection passes stop here, after their camera has been allowed to update the distance.
    if (mRenderInfo == nullptr || reflection != 0)
        return;
    // DrawCar must stay first in the condition: with the operands swapped, views other than the
    // player's would not draw the car.
    if (DrawCar(view, anchor) && IsPlayerView(id))
        mLastVisibleFrame = frame;
}

bool CarRenderConn::DrawCar(eView *view, const CameraAnchor *anchor)
{
    bMatrix4 matrix = mRenderMatrix;
    // No body animation from the hood.
    if (IsViewAnchor(view) && anchor != nullptr && anchor->GetPOVType() == POV_HOOD)
        VehicleRenderConn::GetRenderMatrix(&matrix);
    // The position is passed separately and removed from the matrix, which then holds rotation
    // alone.
    const bVector3 position(matrix.v3.x, matrix.v3.y, matrix.v3.z);
    matrix.v3 = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    const CARPART_LOD lod = mRenderInfo->GetMinLodLevel();
    int drawn = mRenderInfo->Render(view, &position, &matrix, mTireMatrices, mBrakeMatrices, mTireMatrices, 0, 0,
                                    0, 1.0f, lod, lod);
    // The result of the last repeat replaces the first one.
    if ((mFlags & CF_ISPLAYER) != 0)
        for (int n = 0; n < NumTimesRenderTestPlayerCar; ++n)
            drawn = mRenderInfo->Render(view, &position, &matrix, mTireMatrices, mBrakeMatrices, mTireMatrices, 0, 0,
                                        0, 1.0f, lod, lod);
    return drawn != 0;
}
