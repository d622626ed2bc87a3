#pragma once
// JVXCop: the radio voice of one police car. It follows the car's pursuit role (formation,
// position, target offset), wheels, damage and road, says the lines a patrol car says (spotting,
// backup, strategies, road blocks, bail-outs, collisions, arrests) and bails out of the pursuit
// with a fitting line when the sound AI deactivates it. Made, re-used and destroyed by the sound
// AI; its destructor detaches it from every queued speech event. The helicopter voice derives
// from it. Main thread only (the sound AI's tasks).
#include "main/timer.h"
#include "speech/jvx_character.h"
#include "speech/misc_speech.h"

class SoundAI;

class JVXCop : public JVXCharacter
{
  public:
    JVXCop(int speakerID, HSIMABLE__ *handle, int callsign, int unitNumber);
    ~JVXCop() override;

    // The car's pursuit role, wheels, damage and road.
    void Update() override;
    // on: the voice announces itself (only while the focus is lost or the strategy flow); off:
    // it bails out with a line fitting how the car left, at most once in 2 s.
    void SetActive(bool on) override;
    void Reset() override;

    virtual void AttemptVehicleStop();
    virtual void VehicleReport();
    virtual void InitiatePursuit();
    virtual void LocationReport();
    // type: the pursuit's formation type (1 ram-like, 2, 3, 6 rolling); others say nothing.
    virtual void SelfStrategy(int type);
    virtual void InitialCallForBackup();
    // t: the dispatcher's backup type (a Type_disp_backup_type bit).
    virtual void CallForBackup(int t);
    virtual void UnitBackupReply();
    // type: 1 pit, 2 box, 3 rolling road block, 6 herding; others say nothing.
    virtual void InitiateStrategy(int type);
    // Calls cop into this voice's formation place.
    virtual void CallToPosition(JVXCop *cop);
    virtual void CallToPositionReminder();
    virtual void StrategyExecute();
    // observation: a Speech observation; intensity 0 to 1 (above 0.75 high).
    virtual void Collision(int observation, float intensity, JVXCop *other);
    virtual void AnticipateSuccess();
    virtual void AnticipateFail();
    // i: a Type_intensity, or below 0 for the sound AI's.
    virtual void OutcomeFail(short i);
    virtual void StrategyReset(bool isNew);
    virtual void SuspectBehavior();
    virtual void SuspectOutrun();
    virtual void SuspectUTurn();
    virtual void LostSuspect();
    virtual void LostVisual();
    virtual void RegainVisual();
    virtual void SwarmingReply();
    virtual void Arrest();
    virtual void PursuitUpdateReply();
    virtual void ReinitiatePursuit();
    virtual void NegativeBackupReply();
    virtual void BackupReminder(int t);
    virtual void BackupArrives();
    virtual void IntentToRam();
    // t: a Type_ev_type, or 0 for the one the pursuit calls for.
    virtual void CallforEV(int t);
    // other: the line is about another unit, else about this one.
    virtual void UnitDisabled(bool other);
    virtual void Bailout();
    virtual void LoBailout();
    virtual void HiBailout();
    virtual void BailoutTraffic();
    virtual void BailoutBadRoad();
    virtual void Spotter();
    virtual void SpotterReply();
    virtual void Reply911();
    virtual void DenyBailout();
    virtual void PrimaryEngage();
    virtual void Bullhorn();
    virtual void PreBullhorn();
    virtual void BullhornArrest();
    virtual void SuspectConfirmed();
    virtual void FocusChange();
    virtual void Spotted();
    virtual void DirectionChange();
    virtual void CallForSwarming();
    virtual void SpotterWanted();
    virtual void Offroad(Type_offroad_moment_id id, bool again);
    virtual void WeatherReport();
    virtual void CallForRB();
    virtual void RBReminder();
    virtual void NegRBReply();
    virtual void RBApproach();
    virtual void RBEngage(bool spikes);
    virtual void PursuitApproaching();
    virtual void RBAverted();
    virtual void CallForSubRB();
    virtual void RearEnded(Type_intensity intensity);
    virtual void HeadOn(Type_intensity intensity);
    virtual void SideSwiped(Type_intensity intensity);
    virtual void TBoned(Type_intensity intensity);
    virtual void SuspectRollover(Type_intensity intensity);
    virtual void SuspectAirborne(Type_intensity intensity);
    virtual void SuspectSpunout(Type_intensity intensity);
    virtual void SuspectBrake();
    // Exchanges speaker id, battalion and call sign with other.
    virtual void SwapVoices(JVXCop *other);
    virtual bool IsPrimary() const; // may lead: speaker 2..5 or 9
    virtual bool IsHeli() const { return false; }
    virtual bool IsCross() const { return mSpeakerID == Cross; }
    virtual void SetInFormation(bool on) { mInFormation = on; }
    virtual bool GetInFormation() const { return mInFormation; }
    virtual void SetInPosition(bool on) { mInPosition = on; }
    virtual bool GetInPosition() const { return mInPosition; }
    virtual void SetTgtOffset(const UMath::Vector3 &offset) { mTgtOffset = offset; }
    virtual const UMath::Vector3 &GetTgtOffset() const { return mTgtOffset; }
    // A voice that stops leading (r 0 after a positive rank) hands over with its engage line and
    // is reset; then true.
    virtual bool SetRank(int r);
    virtual int GetRank() const { return mRank != 0 ? 1 : 0; }
    virtual void JustHitTraffic() { ++mTrafficHitCount; }
    virtual void WasRammed();
    virtual int GetTimesRammed() const { return mNumRammed; }
    // Seconds since the car last saw the player, had its wheels down, was rammed, closed in.
    virtual float GetTimeLastSeen() const;
    virtual float GetTimeAirborne() const;
    virtual float GetTimeLastRammed() const;
    virtual float GetTimeLastClosing() const;
    virtual float IsAhead() const { return mAhead ? 1.0f : 0.0f; }
    virtual void SetAhead(bool ahead) { mAhead = ahead; }
    virtual void Impact_Suspect_World();
    virtual void Impact_Suspect_Semi();
    virtual void Impact_Suspect_Train();
    virtual void Impact_Suspect_Guardrail();
    virtual void Impact_Suspect_GasStation();
    virtual void Impact_Suspect_Spikebelt();
    virtual void Impact_Suspect_Traffic(Type_intensity intensity);

    // The road the car started on and the road it is on.
    RoadNames GetOrigin() const { return mOrigin; }
    RoadNames GetCurrRoad() const { return mCurrRoad; }
    float GetPctTractiveTires() const { return mPctTractiveTires; }
    int GetTrafficHitCount() const { return mTrafficHitCount; }

  protected:
    // The three generic bail-out lines share one payload.
    void SayBailout(Type_bailout_type type);
    // The world-collision lines share one payload.
    void SayCollisionWorld(Type_world_object_type type, bool alwaysOneUnit);
    // The bail-out chosen when the car leaves the pursuit.
    void BailoutLine();
    // The closest other active voice that sees the player (the helicopter too), or null.
    JVXCop *ClosestWitness(const SoundAI &ai) const;
    // Another primary unit may deny this voice's bail-out.
    void DenyBailoutOf(SoundAI &ai);

    int32_t mRank = 0; // non-zero while the voice leads
    bool mInFormation = false;
    bool mInPosition = false;
    bool mAhead = false;
    float mPctTractiveTires = 1.0f; // share of the wheels on the ground
    Timer mTimeAirborne;            // last time more than a quarter of the wheels were down
    int32_t mTrafficHitCount = 0;
    Timer mTimeNoLOS; // last time it saw the player
    int32_t mNumRammed = 0;
    Timer mLastRammedTime;
    Timer mT_lastactivity; // last bail-out line
    Timer mT_closingDist;
    RoadNames mOrigin = MAX_ROADNAMES;
    RoadNames mCurrRoad = MAX_ROADNAMES;
    UMath::Vector3 mTgtOffset{}; // the car's offset target in its formation
};

// The voice backup type of the dispatcher's backup type t.
Type_backup_type GetBackupTypeFromDispatch(int t);

namespace Speech
{
// The road speech id under the drive-to navigator of the car's vehicle AI; MAX_ROADNAMES for a
// car without one (or on a road id past the named roads).
RoadNames GetCarRoad(HSIMABLE__ *handle);
} // namespace Speech
