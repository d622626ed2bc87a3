#pragma once
// Speech::Observer: turns what the player does into cop commentary. It queues observations (mostly
// collisions) and hands them to the cops that saw them, and every "Comment" task, while the pursuit
// is active, assesses the player's driving (busted meter and arrest, regained sight, rollover,
// U-turn, outcome of a manoeuvre, hard braking, outrunning, going off-road, a gas-station
// explosion's aftermath). It runs beside whichever flow has focus. Owned by the sound AI; listens
// on "BlewByCop", "MomentStrm", "Gameplay" and "TunnelUpdate". Main thread only.
#include "base/umath.h"
#include "main/timer.h"
#include "speech/pursuit_flow.h"
#include "speech/speech_interfaces.h"

#include <cstdint>
#include <vector>

class MGamePlayMoment;
class MMiscSound;
class MNotifySpeechStatus;
namespace Vexil
{
struct _h_HHANDLER__;
}

namespace Speech
{
enum SpeechObservations
{
    None = 0,
    Collision_Cop_Cop = 1,
    Collision_Cop_Traffic = 2,
    Collision_Cop_Suspect = 3,
    Collision_Cop_World = 4,
    Collision_Suspect_World = 5,
    Collision_Suspect_Suspect = 6,
    Collision_Suspect_Traffic = 7,
    Collision_Suspect_Structure = 8,
    Collision_Suspect_Tree = 9,
    Collision_Suspect_Guardrail = 10,
    Collision_Suspect_Train = 11,
    Collision_Suspect_Semi = 12,
    Collision_Suspect_GasStation = 13,
    Collision_Suspect_Spikebelt = 14,
    Behavior_Suspect_Spunout = 15,
    Behavior_Suspect_Airborne = 16,
    Behavior_Suspect_Rollover = 17,
    NUM_OBSERVATIONS = 18,
};

struct SpeechObservation
{
    SpeechObservations observation;
    Timer time;
    float force;
    int speakerID; // -1: whoever saw it
};

class Observer : public SpeechFlow
{
  public:
    // The bits of mTracking.
    enum TrackBehavior : uint32_t
    {
        UTurn = 1,
        Braking = 2,
        Outcome = 4,
        CarRam = 8,
        UTurnResult = 16,
        Lost = 32,
        Arrest = 64,
    };
    enum State
    {
        kTransition = -1,
        kCullCheck = 0,
    };

    // The moment key of a gas-station explosion.
    static constexpr uint32_t kGasStationMoment = 0xA1794C23;

    Observer();
    ~Observer() override;

    void Update() override;
    bool IsTransitionable() override { return true; }
    // Leaves the observation queue, the last event, the off-road id and the outcome intensity.
    void Reset() override;
    // Assesses while the pursuit is active.
    void CullCheck();
    void Process();

    // Queues an observation for an assessment; one of a kind already queued takes the new time and
    // speaker and the larger force. Ignored without a player pursuit or while the sound AI's focus
    // is the pursuit flow or terminal.
    void Observe(int observation, int speakerID, float force);
    // height in m above the road, time in s of hang time.
    void NotifyAirborne(float height, float time);
    // Dot product of the player car's and its road's forward vectors (both kept); -666.6 without
    // the player or its road navigator.
    float CalcFWVec_Road_Car();

    // A voice going away must not stay the ram cop: the outcome would ask the deleted voice.
    void OnCopRemoved(JVXCop *cop) override;
    JVXCop *GetRamCop() const { return mRamCop; }
    void DetachRamCop() { mRamCop = nullptr; }
    bool WeatherExists() const { return mWeather; }
    bool PlayerInTunnel() const { return mTunnel; }
    void SetMask(uint32_t mask) { mObserveMask = mask; }
    SpeechObservations GetLastEvent() const { return mLastEvent; }

    // The assessments of Process, in their order.
    void AssessArrest();
    void AssessLOS();
    void AssessFlippage();
    void Assess180();
    void AssessOutcome();
    void AssessBraking();
    void AssessOutrun();
    void AssessOffroad();
    void GasStationAftermath();

    // Message handlers.
    void MessageEventComplete(const MNotifySpeechStatus &message);
    void MessageBlewPastCop(const MGamePlayMoment &message);
    void MessageTunnelUpdate(const MMiscSound &message);
    void MessageGamePlayMoment(const MGamePlayMoment &message);

    std::vector<SpeechObservation> mObservations;
    uint32_t mObserveMask = 12; // not read
    SpeechObservations mLastEvent = None;
    int32_t mNumCopsWithLOS = 0;
    Timer mT_bullhorn;
    Timer mT_unstable;
    Timer mT_airborne;
    Timer mT_flipped;
    Timer mT_trackingOutcome;
    float mDotTrack = 0.0f;       // lowest heading dot product seen during a U-turn
    uint32_t mOffroadHistory = 0; // off-road moment bits already commented
    int32_t mCurrOffroadID = -1;
    uint32_t mTracking = 0; // TrackBehavior
    Timer mT_gasstationexpl;
    int32_t mPrevPursuitState = 2;
    bool mWeather = false;
    bool mTunnel = false;
    Type_intensity mOutcomeIntensity = static_cast<Type_intensity>(0);
    JVXCop *mRamCop = nullptr; // the voice that announced a ram
    float mAirborneHeight = 0.0f;
    float mAirborneLength = 0.0f;
    UMath::Vector3 mGasStationPos = {};
    UMath::Vector3 mFwPlayer = {};
    UMath::Vector3 mFwRoad = {};

    // The U-turn's start (road forward, player position) and its samples while turning; the
    // player speed (mph) when hard braking began; the speaker of the last 911 details. Members
    // rather than function statics, so that a second sound AI does not inherit the first one's.
    UMath::Vector3 mUTurnRoadFw = {};
    UMath::Vector3 mUTurnStartPos = {};
    uint8_t mUTurnSamples = 0;
    float mBrakeStartSpeed = 0.0f;
    int m911Speaker = 0;
    // Set by a gas-station explosion the player caused; the aftermath needs one.
    bool mGasStationExploded = false;

  private:
    void StartOutcomeTracking();
    void AbandonUTurn();

    Vexil::_h_HHANDLER__ *mMsgBlewPastCop = nullptr;
    Vexil::_h_HHANDLER__ *mMsgGamePlayMoment = nullptr;
    Vexil::_h_HHANDLER__ *mMsgEventComplete = nullptr;
    Vexil::_h_HHANDLER__ *mMsgTunnelUpdate = nullptr;
};
} // namespace Speech
