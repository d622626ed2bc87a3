#pragma once
// CarRenderConn: the render connection of one simulated car. Once per simulation update it asks
// the car for its RenderConn::Pkt_Car_Service and turns that state into what the car drawing
// needs: part visibility, wheel and brake matrices (spin, steering, suspension, flat tyres, hop),
// the body's render matrix with animated roll, pitch, engine rock, vibration and road noise, skid
// marks and tyre effects, exhaust and engine effects and nitrous contrails. Each view that draws
// it reports back whether the car was seen and how near the closest camera was; the animation
// steps stop for cars beyond their distances (scaled by renderModifier). Owns its four tyre states
// and its effects. From the small-object allocator (the base's); main thread only.
// Render axes: x forward, y left, z up; wheels front left, front right, rear right, rear left.
#include "attrib/attrib_classes.h"
#include "base/bit_array.h"
#include "base/blist.h"
#include "base/bvector.h"
#include "base/umath.h"
#include "cars/vehicle_render_conn.h"

#include <cstdint>

class CameraAnchor;
class TireState;
namespace RenderConn
{
class Pkt_Car_Open;
class Pkt_Car_Service;
}

// A road surface's body shake ("simsurface" RenderNoise): Frequency Hz, Amplitude degrees, over
// the speed range MinSpeed..MaxSpeed m/s.
struct RoadNoiseRecord
{
    float Frequency;
    float Amplitude;
    float MinSpeed;
    float MaxSpeed;
};
static_assert(sizeof(RoadNoiseRecord) == 16, "RoadNoiseRecord is 16 bytes");

// One body motion of the "ecar" attributes (roll, squat, dive): degrees per g up to MaxGs g,
// moved at no more than DegPerSec.
struct CarBodyMotion
{
    float DegPerG;
    float MaxGs;
    float DegPerSec;
};
static_assert(sizeof(CarBodyMotion) == 12, "CarBodyMotion is 12 bytes");

// Non-zero: no car produces road noise (a cut-scene sets it).
extern int Tweak_DisableRoadNoise;
// The shake of a blown tyre on the ground.
extern RoadNoiseRecord Tweak_BlowOutNoise;
// Extra draws of the player's car per view, a load test; 0 by default.
extern int NumTimesRenderTestPlayerCar;
// The car the rear-view mirror's camera follows, set by the mirror view's draw; null for none.
extern CameraAnchor *RVManchor;

class CarRenderConn : public VehicleRenderConn
{
  public:
    enum eFlag : uint32_t
    {
        CF_HIDDEN = 1,
        CF_MISSSHIFT = 2,
        CF_ISPLAYER = 4,
        CF_ISRAINING = 8,
        CF_BLOWOFF = 16,
    };

    // The spin limit until a spoke count is known: 17 degrees.
    static constexpr float kDefaultMaxWheelRenderDeltaAngle = 0.296706f; // rad

    // Null for a packet that is not a Pkt_Car_Open, a model that names no car type, or a full
    // list of vehicle connections.
    static Sim::Connection *Construct(const Sim::ConnectionData &data);

    CarRenderConn(const Sim::ConnectionData &data, CarType type, const RenderConn::Pkt_Car_Open &open);
    ~CarRenderConn() override;

    void OnFetch(float dt) override;
    void OnRender(eView *view, int reflection) override;
    void OnLoaded(CarRenderInfo *info) override;
    void GetRenderMatrix(bMatrix4 *out) override { *out = mRenderMatrix; }

    void Hide(bool hide);
    // True in a cut-scene or for a car a player view follows; else only for a car seen in its
    // latest render frame no farther than distance m.
    bool TestVisibility(float distance) const;

    uint32_t GetFlags() const { return mFlags; }
    float GetAnimTime() const { return mAnimTime; }                            // s
    float GetMaxWheelRenderDeltaAngle() const { return mMaxWheelRenderDeltaAngle; } // rad
    float GetShiftPitchAngle() const { return mShiftPitchAngle; }              // rad
    float GetShifting() const { return mShifting; }
    const UMath::Vector3 &GetRoadNoise() const { return mRoadNoise; } // roll, pitch rad; lift m
    float GetExtraBodyRoll() const { return mExtraBodyAngle[0]; }   // rad
    float GetExtraBodyPitch() const { return mExtraBodyAngle[1]; }  // rad
    float GetSteering(int wheel) const { return mSteering[wheel]; } // rad
    float GetDistanceToView() const { return mDistanceToView; }     // m
    const bMatrix4 &GetTireMatrix(int wheel) const { return mTireMatrices[wheel]; }
    TireState *GetTireState(int wheel) const { return mTireState[wheel]; }
    const bTList<Effect> &GetPipeEffects() const { return mPipeEffects; }
    const bTList<Effect> &GetEngineEffects() const { return mEngineEffects; }
    bool DoesContrails() const { return mDoContrailEffect; }

  protected:
    void OnEvent(EventID id) override;

    // One answered service packet, dt s; in the order the steps build on each other.
    void Update(const RenderConn::Pkt_Car_Service &packet, float dt);
    void UpdateRenderInfo(const RenderConn::Pkt_Car_Service &packet, float dt);
    void UpdateParts(const RenderConn::Pkt_Car_Service &packet);
    void BuildRenderMatrix(float dt);
    void UpdateSteering(const RenderConn::Pkt_Car_Service &packet, float dt);
    // Rear wheel hop amplitudes, rad: roll, pitch and the lift angle of the rear axle.
    struct WheelHop
    {
        bool on = false;
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    void UpdateTires(const RenderConn::Pkt_Car_Service &packet, float dt, float speed);
    // Wheel i's spin, steering, suspension, flat tyre and hop into its tyre and brake matrices.
    void PlaceTire(const RenderConn::Pkt_Car_Service &packet, int i, float dt, bool nearTest, const WheelHop &hop);
    // Wheel i's road face, skid marks and tyre effects.
    void UpdateTireWorld(const RenderConn::Pkt_Car_Service &packet, int i, float dt, float speed);
    void UpdateRoadNoise(const RenderConn::Pkt_Car_Service &packet, float speed);
    // mask: the wheels the record shakes (bits 0-3).
    void AddRoadNoise(float speed, int mask, const RoadNoiseRecord &record);
    void UpdateBodyAnimation(const RenderConn::Pkt_Car_Service &packet, float dt);
    void UpdateEngineAnimation(const RenderConn::Pkt_Car_Service &packet, float dt);
    void UpdateShiftPitch(const RenderConn::Pkt_Car_Service &packet, float dt);
    void UpdateContrails(const RenderConn::Pkt_Car_Service &packet);
    void UpdateRenderMatrix();
    void ApplyWheelWell();
    // The car in the view at mRenderMatrix (the plain body matrix from the hood); true when drawn.
    bool DrawCar(eView *view, const CameraAnchor *anchor);
    void UpdateEffects(const RenderConn::Pkt_Car_Service &packet, float dt);
    void StopEffects();
    // Longitudinal g of the body's acceleration along the car's forward axis.
    float LongitudinalG() const;
    // The frame numbers show a player or mirror view drew the car in its latest render frame.
    bool WasSeen() const { return mLastVisibleFrame >= mLastRenderFrame && mLastVisibleFrame != 0; }

    const bMatrix4 &BodyMatrix() const;
    const bVector3 &BodyVelocity() const;    // m/s
    const bVector3 &BodyAcceleration() const; // m/s^2
    float BodySpeed() const;                  // m/s; 0 when barely moving

    TireState *mTireState[4] = {};  // owned
    bVector4 mTirePositions[4] = {}; // m, rest positions in car space; w 0
    float mTireRadius[4] = {};      // m, drawn radius
    float mPhysicsRadius[4] = {};   // m, the simulated tyre's radius
    Attrib::Gen::pvehicle mPhysics;
    Attrib::Gen::tires mTirePhysics;
    bMatrix4 mTireMatrices[4];  // car space
    bMatrix4 mBrakeMatrices[4]; // car space
    bMatrix4 mRenderMatrix;     // the body's final render matrix, world space
    float mExtraBodyAngle[2] = {}; // rad: roll, pitch
    UMath::Vector3 mFlatTireAngle = {}; // roll, pitch rad; drop m
    UMath::Vector3 mWheelHop = {};      // roll, pitch rad; lift m
    UMath::Vector3 mRoadNoise = {};     // roll, pitch rad; lift m
    float mEnginePower = 0.0f;          // 0..1
    float mAnimTime = 0.0f;             // s, wraps at 10
    float mShiftPitchAngle = 0.0f;      // rad
    float mEngineTorqueAngle = 0.0f;    // rad
    float mEngineVibrationAngle = 0.0f; // rad
    float mEnginePitchAngle = 0.0f;     // rad
    float mMaxWheelRenderDeltaAngle = kDefaultMaxWheelRenderDeltaAngle; // rad per update
    BitArray<unsigned int, 76> mPartState; // the part visibility last applied
    unsigned int mLastRenderFrame = 0;     // eFrameCounter of the latest view that asked to draw
    unsigned int mLastVisibleFrame = 0;    // eFrameCounter of the latest player or mirror draw
    float mDistanceToView = 0.0f;          // m, nearest camera of the current render frame
    float mShifting = 0.0f;                // 1 after an upshift, -1 after a downshift, decays to 0
    float mSteering[2] = {};               // rad, drawn front wheel angles
    bTList<Effect> mPipeEffects;           // owned
    bTList<Effect> mEngineEffects;         // owned
    bool mDoContrailEffect = false;
    int mUsage;     // CarRenderUsage
    uint32_t mFlags = 0; // eFlag
};
