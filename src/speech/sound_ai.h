#pragma once
// SoundAI ("SoundAI"): the activity that decides the police radio chatter. One reference-counted
// instance per simulation while sound is on, none in split-screen play. It watches the local
// player's car and pursuit, the AI cop cars and racers, keeps one voice actor per cop car (from its
// own ten-slot pool in the audio pool), owns the dispatcher voice and the five speech flows, and
// runs them on its tasks "Speech" (0.1) and "Comment" (0.25). The flows and voices ask it for the
// facts below. Allocated from FastMem. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/umath.h"
#include "base/utl_listable.h"
#include "main/timer.h"
#include "sim/icollision_listener.h"
#include "sim/sim_activity.h"
#include "speech/misc_speech.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_types.h"

#include <cstddef>
#include <cstdint>

class IPerpetrator;
class IRigidBody;
class IPursuit;
class IRoadBlock;
class IVehicle;
class JVXAirSupport;
class JVXCop;
class JVXDispatch;
class SlotPool;
class MPerpBusted;
class MRestartRace;
class MMiscSound;
class MUnspawnCop;
class MGamePlayMoment;
struct HSIMABLE__;
struct HSIMTASK__;
namespace Vexil
{
struct _h_HHANDLER__;
}
namespace Speech
{
class PursuitFlow;
class StrategyFlow;
class Observer;
class RoadblockFlow;
class MusicFlow;
} // namespace Speech

// Global switches of the voice actors, both 0 at start: remove (not deactivate) the voice of a car
// that goes inactive; have the next "Speech" task deal every voice anew.
extern int DESTROY_COPS_ON_INACTIVITY;
extern int FORCE_VOICE_RANDOMIZATION;
// The squared closing speed (m/s) below which a collision is not commented: 25 mph squared.
extern float CopMinClosingVelSq;

// A car's heading as the radio names it.
struct CarHeading
{
    uint32_t direction = 0; // a Type_direction bit, 0 for none
    RoadNames roadID = static_cast<RoadNames>(0);
};

// CarCustomFlags of CarCustomizations::flags.
enum CarCustomFlags : uint32_t
{
    VINYLS = 1,
    PAINT = 2,
    RACING_NUMS = 4,
    DECALS = 8,
};

struct CarCustomizations
{
    uint32_t color = 0; // a Type_car_color bit, 0 while unknown
    uint32_t flags = 0; // CarCustomFlags
};

struct HeatCutoffs
{
    float value;
    Type_heat_level heat_level;
};

// The last cop car the player blew past.
struct BlowByRecord
{
    float distance = 0.0f; // m from the player
    float speed = 0.0f;    // mph the player was faster
    Timer timestamp;
};

class SoundAI : public Sim::Activity, public Sim::Collision::IListener, public UTL::Collections::Singleton<SoundAI>
{
  public:
    enum PursuitState
    {
        kActive = 0,
        kSearching = 1,
        kInactive = 2,
        kOtherTarget = 3,
    };
    enum QuadrantState
    {
        kInitial = 0,
        kForming = 1,
        kFiction1 = 2,
        kFiction2 = 3,
        kExpired = 4,
        kReset = 5,
    };
    // The values of mFocus: the flow in focus.
    enum MachineState
    {
        kCullCheck = 0,
        kPursuitFlow = 1,
        kStrategyFlow = 2,
        kBackupFlow = 3,
        kOutcomeFlow = 4,
        kRoadblockFlow = 5,
        kSwarmingFlow = 6,
        kTransition = -1,
        kWaiting = 333,
        kLost = 666,
        kTerminal = 999,
    };
    enum BailoutType
    {
        kOutrunBail = 0,
        kForcedBail = 1,
    };
    enum SoundAIFlags : uint32_t
    {
        RB_ENABLED = 1,
        HELIRB_ENABLED = 2,
        SPIKES_ENABLED = 4,
        LOWSPEEDTIMER = 8,
        PATH_WAITING = 16,
        COPS_ARE_AHEAD = 32,
        HELI_INTRO_REQ = 64,
        BUSTED = 128,
        DISP911_ACTIVE = 256,
        SETUP_RESTARTED = 512,
        COPS_IMMUNE = 1024,
        RACERS_PROXIMAL = 2048,
        PURSUIT_EXPIRED = 4096,
    };
    // Who hit whom in a cop collision.
    enum VehicleImpactType
    {
        kCopREperp = 0,
        kPerpRECop = 1,
        kCopTBPerp = 2,
        kPerpTBCop = 3,
        kCopHOPerp = 4,
        kPerpHOCop = 5,
        kCopSSPerp = 6,
        kPerpSSCop = 7,
        kUnknown = 8,
    };

    static constexpr int kNumActorSlots = 10;
    static const HeatCutoffs heat_cutoffs[4];

    // Users of the instance; the release that brings it to 0 releases the activity.
    static inline int mRefCount = 0;

    SoundAI();
    ~SoundAI() override;

    // None without sound or in split-screen play; the existing instance (one more reference) when
    // there is one.
    static Sim::IActivity *Construct(Sim::Param params);
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    void Release() override;
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;

    // Collision commentary.
    // Listens for the car's collisions; removing it also forgets the observer's ram cop when that
    // is the car's voice.
    void OnVehicleAdded(IVehicle *vehicle);
    void OnVehicleRemoved(IVehicle *vehicle);
    // Turns a collision of a listened car into cop lines, observations, road-block outcomes, a
    // pursuit restart and the 911 counters.
    void OnCollision(const Sim::Collision::Info &info) override;
    // Who hit whom when the player's car meets a cop car, from both bodies, the contact arms and
    // the normal; atFault: the player did the hitting.
    static VehicleImpactType ClassifyImpact(const Sim::Collision::Info &info, const IRigidBody &player,
                                            const IRigidBody &cop, bool copIsA, bool &atFault);
    // 0 to 1 across PlayerSmashSpeedRange (mph) of the collision's summed impulses.
    float CollisionIntensity(const Sim::Collision::Info &info) const;
    void PlayerHitCop(const Sim::Collision::Info &info, JVXCop *cop, IVehicle *copCar, bool copIsA, float intensity);
    void CopHitTraffic(JVXCop *cop, float intensity);
    void SuspectCollision(const Sim::Collision::Info &info, bool playerIsA, float intensity);
    void WorldCollision(const Sim::Collision::Info &info, IVehicle *car, JVXCop *cop, int inView, float intensity);
    // The player's car slowed by more than CrashSlowdownPct since the impact.
    bool CrashSlowedPlayer(const Sim::Collision::Info &info, bool playerIsA) const;
    // End of collision commentary.

    // The per-"Speech" steps.
    void SyncPursuit();
    void AttemptReattachPursuit();
    void SyncPlayers();
    void UpdateStateMachines();
    void DealWithDeadAir();

    void TerminatePursuit(BailoutType type);
    // Forgets the pursuit, its voices and its flow states (the music flow's too with all).
    void ResetPursuit(bool all);
    // Has the observer's 911 report take effect with the cop manager and the perpetrator.
    void Force911State();
    // Fills custom from the car's paint and parts; always true.
    bool GetCustomized(IVehicle *vehicle, CarCustomizations &custom);

    bool IsMusicActive() const;
    bool IsHighIntensity() const;
    // Seconds since the latest ram of a cop voice; 65535 when none was rammed.
    float GetTimeLastNailedCop() const;
    IRoadBlock *GetRoadblock() const;
    bool IsHeadingValid() const;
    // The player's heading from the smoothed forward vector; 0 until it has held 3 s (unless force).
    Type_direction CalcPlayerDirection(bool force);

    // Voice actors.
    // Per "Speech" task: voices follow their cars (LOS, ahead, blow-by), new cars get voices.
    void SyncCarsToActors();
    void SyncFormations();
    // Drops duplicate speaker ids and picks a leader.
    void ShuffleActors();
    // A voice for the car: a farther voice taken over, else a new one; none without a voice or road.
    void AddNewCop(IVehicle *car);
    void AddNewHeli(IVehicle *car);
    void RemoveCop(HSIMABLE__ *handle);
    // Removes every voice; the next sync deals the speaker ids anew.
    void ForceGlobalVoiceChange();
    // The first free speaker id of the class (1: 3..5, 2: 6..8, 3: 9, other: 3..8), taken from
    // the free list; -1 when none.
    int GetVoice(int type);
    // The next call sign of the battalion's deck (refilled and shuffled when empty); -1 for a
    // battalion without a deck.
    int GetCallsign(Type_speaker_battalion battalion);
    // Fills deck with first, first * 2, ... up to last and shuffles it.
    static void RandomizeCallsign(Speech::VoiceList &deck, int first, int last);
    // The battalion of the cop vehicle key, or of the road's region; -1 when it gives none.
    static int GetBattalionFromKey(unsigned int key);
    static int GetBattalionFromRoadID(int road);
    // Look-ups of the flows (mode 0 any, 1 primary, 2 non-primary); null when none fits.
    JVXCop *GetRandomActiveCop(int mode, bool los);
    JVXCop *GetRandomCop(int mode);
    JVXCop *FindClosestCop(bool los, bool heli);
    JVXCop *FindFurthestCop(bool heli);
    JVXCop *GetCop(int speakerID);
    JVXCop *GetCopInRB();
    // Makes cop the leader, dealing it a primary id (swapped with another voice, or drawn from 3..5
    // when none has one; the id it gives up is free again). False for a voice not in the map.
    bool MakeLeader(JVXCop *cop);
    // Other primary units deny a formation cop's bail-out.
    void RandomBailoutDeny(JVXCop *cop);
    // The steps of the above.
    struct CopCarCounts;
    void SyncRacerProximity();
    // False when the car has no voice yet.
    bool SyncCopCar(IVehicle *car, IRoadBlock *roadblock, CopCarCounts &counts);
    void NoteBlowby(JVXCop *cop, bool ahead);
    void SyncHeliCar(IVehicle *car);
    void RemoveDeadVoice();
    void RemoveDuplicateVoices(Speech::copList &active);
    void ChooseLeader(const Speech::copList &active);
    // From the key, else the road's region, else at random; -1 for a car on no road.
    static int DeriveBattalion(unsigned int key, int road);
    JVXCop *TakeOverFartherVoice(IVehicle *car, HSIMABLE__ *handle, unsigned int key, int road, int battalion);
    JVXCop *CreateVoice(HSIMABLE__ *handle, int voiceType, int battalion);
    // Back to the free list unless another voice still speaks with it.
    void FreeVoice(int speaker);
    JVXCop *GetOtherCop(int speakerID, const JVXCop *notThis);
    // End of voice actors.

    const Speech::copMap &GetActors() const { return mActors; }
    JVXCop *GetLeader() const { return mLeader; }
    JVXAirSupport *GetHeli() const { return mHeli; }
    JVXDispatch *GetDispatch() const { return mDispatch; }
    IPursuit *GetPursuit() const { return mPursuit; }
    PursuitState GetPursuitState() const { return mPursuitState; }
    // A pursuit is on while it is active or the cops are searching.
    bool IsPursuitOn() const { return mPursuitState == kActive || mPursuitState == kSearching; }
    int GetHeat() const { return mPlayerHeat; }
    JVXCop *GetLatestCop() const { return mLatestCop; }
    const Speech::copList &GetCopsInFormation() const { return mCopsInFormation; }
    float GetPursuitDistance() const { return mPursuitDist; }
    float GetPlayerSpeed() const { return mPlayerSpeed; } // mph
    const UMath::Vector3 &GetPlayerPos() const { return mPlayerPos; }
    int NumCopsWithLOS() const { return mLOSCount; }
    int NumTrafficHits() const { return mTrafficHits911; }
    int NumRoadBlocks() const { return mNumRoadBlocks; }
    int NumPursuits() const { return mPursuitCount; }
    const Attrib::Gen::speechtune &GetTune() const { return mTune; }
    const Attrib::Gen::pursuitlevels &GetPursuitSpecs() const { return mPursuitLevel; }
    int GetHavoc() const { return mHavoc; }
    int GetFocus() const { return mFocus; }
    void SetFocus(int focus) { mFocus = focus; }
    Speech::Observer *GetObserver() const { return mObserver; }
    Speech::RoadblockFlow *GetRBFlow() const { return mRoadblockFlow; }
    Speech::PursuitFlow *GetPursuitFlow() const { return mPursuitFlow; }
    Speech::StrategyFlow *GetStrategyFlow() const { return mStrategyFlow; }
    Speech::MusicFlow *GetMusicFlow() const { return mMusicFlow; }
    RoadNames GetPlayerRoadID() const { return mPlayerCurrent[0].roadID; }
    uint32_t GetPlayerDirection() const { return mPlayerCurrent[0].direction; }
    uint32_t GetLastKnownDirection() const { return mLastKnown.direction; }
    RoadNames GetLastKnownRoad() const { return mLastKnown.roadID; }
    float GetPursuitDuration() const { return mPursuitDuration; } // s, -1 without a pursuit
    float GetPlayerStopTime() const;                              // s below MinSpeedConsideredStopped
    float GetTimeLastCrashed() const;                             // s since the last hard crash
    float GetTimeSinceLastChase() const { return mTimeSinceLastChase; }
    const BlowByRecord &GetRecentBlowby() const { return mRecentBlowby; }
    SlotPool *GetActorPool() const { return mActorPool; }
    int GetRacerCount() const { return mRacerCount; }
    bool RoadblocksEnabled() const { return (mFlags & RB_ENABLED) != 0; }
    bool HeliRoadblocksEnabled() const { return (mFlags & HELIRB_ENABLED) != 0; }
    bool SpikesEnabled() const { return (mFlags & SPIKES_ENABLED) != 0; }
    bool AreCopsAhead() const { return (mFlags & COPS_ARE_AHEAD) != 0; }
    bool Is911Active() const { return (mFlags & DISP911_ACTIVE) != 0; }
    bool AreRacersNearby() const { return (mFlags & RACERS_PROXIMAL) != 0; }
    void MakeCopsImmune() { mFlags |= COPS_IMMUNE; }
    void ClearImmunity() { mFlags &= ~static_cast<uint32_t>(COPS_IMMUNE); }
    int GetLastInfraction() const { return mInfraction; }
    int GetNumCopsInWave() const { return mNumCopsInWave; }
    int GetPlayerOffroadID() const { return mPlayerOffroadID; }
    uint32_t GetPlayerCarColor() const { return mPlayerCarCustom != nullptr ? mPlayerCarCustom->color : 0; }
    const CarCustomizations *GetPlayerCustom() const { return mPlayerCarCustom; }
    int GetNumCopsInView() const { return mCopsInView; }
    int GetNumActiveCopCars() const { return mNumActiveCopCars; }

    // Message handlers.
    void MessagePerpBusted(const MPerpBusted &message);
    void MessageAIPerpBusted(const MPerpBusted &message);
    void MessageRestart(const MRestartRace &message);
    void MessageInfraction(const MMiscSound &message);
    void MessageUnspawnCop(const MUnspawnCop &message);
    void MessageTireBlown(const MGamePlayMoment &message);

    // The state the flows, voices and tests read (and the tests script): the table of the activity.
    HSIMTASK__ *mMainUpdate = nullptr;          // "Speech"
    HSIMTASK__ *mProcessObservations = nullptr; // "Comment"
    uint32_t mFlags = 0;                        // SoundAIFlags
    Speech::copMap mActors;
    Speech::VoiceUsage mUsage;
    JVXDispatch *mDispatch = nullptr;
    JVXCop *mLeader = nullptr;
    JVXAirSupport *mHeli = nullptr;
    Speech::copList mCopsInFormation;
    float mDeadAir = 0.0f; // s since cop speech last ended, 0 while it plays
    JVXCop *mLastCopInFormation = nullptr;
    JVXCop *mLatestCop = nullptr;
    int32_t mPlayerHeat = 0;   // truncated
    float mPlayerSpeed = 0.0f; // mph
    UMath::Vector3 mPlayerPos = {};
    UMath::Vector3 mPlayerFW = {}; // the player car's forward vector, for the ahead test
    UMath::Vector3 mSmoothedFWRoad = {};
    IPursuit *mPursuit = nullptr;
    IPursuit *mAIPursuit = nullptr;
    int32_t mFocus = kPursuitFlow; // MachineState
    float mPursuitDist = 0.0f;     // m to the closest active cop car, 65535 when none
    float mPursuitDuration = 0.0f; // s, -1 when there is no pursuit
    Timer mT_PerpLastSeen;
    int16_t mLOSCount = 0;
    int32_t mTrafficHits911 = 0;
    int32_t mCTS911 = 0;
    int32_t mHavoc = 0;
    int32_t mPursuitCount = 0; // player pursuits attached so far
    int8_t mNumRoadBlocks = 0;
    int8_t mRacerCount = 0;
    float mClosestRacerDist = 0.0f;
    float mTimeSinceLastChase = 0.0f; // s between the last pursuit's end and this one's start
    Attrib::Gen::pvehicle mPVehicle;
    Attrib::Gen::speechtune mTune;
    Attrib::Gen::pursuitlevels mPursuitLevel;
    CarHeading mPlayerCurrent[2]; // now, last valid
    CarHeading mAICurrent[2];
    CarHeading mLastKnown;
    CarHeading mAILastKnown;
    PursuitState mPursuitState = kInactive;
    QuadrantState mQuadrantState = kReset;
    BlowByRecord mRecentBlowby;
    int32_t mInfraction = -1; // a GInfractionManager::InfractionType bit
    int32_t mNumCopsInWave = 0;
    int32_t mNumActiveCopCars = 0;
    int32_t mPlayerOffroadID = -1;
    uint8_t mCopsInView = 0;
    Speech::PursuitFlow *mPursuitFlow = nullptr;
    Speech::StrategyFlow *mStrategyFlow = nullptr;
    Speech::Observer *mObserver = nullptr;
    Speech::RoadblockFlow *mRoadblockFlow = nullptr;
    Speech::MusicFlow *mMusicFlow = nullptr;
    Timer mT_outofFormation;
    Timer mT_reallylowspeed;
    Timer mT_noLOS;
    Timer mT_LOS;
    Timer mT_lastCrashed;
    Timer mT_lastCopNailed;
    Timer mT_pursuitStart;
    Timer mT_sinceLastPursuit;
    CarCustomizations *mPlayerCarCustom = nullptr;
    CarCustomizations *mAICarCustom = nullptr;
    SlotPool *mActorPool = nullptr;
    Vexil::_h_HHANDLER__ *mMsgPerpBusted = nullptr;
    Vexil::_h_HHANDLER__ *mMsgAIPerpBusted = nullptr;
    Vexil::_h_HHANDLER__ *mMsgRestart = nullptr;
    Vexil::_h_HHANDLER__ *mMsgInfraction = nullptr;
    Vexil::_h_HHANDLER__ *mMsgUnspawnCop = nullptr;
    Vexil::_h_HHANDLER__ *mMsgForcePursuitStart = nullptr; // reserved, never registered
    Vexil::_h_HHANDLER__ *mMsgTireBlown = nullptr;

    // The heat-jump and direction memories: members (not statics) so that ResetPursuit re-arms
    // them for the next pursuit.
    float mPrevHeat = 1.0f;                 // the highest heat cutoff announced
    uint32_t mLastDirection = 0;            // the last non-zero direction seen
    Timer mT_directionChanged;              // when it changed
    CarCustomizations mPlayerCarCustomData; // what mPlayerCarCustom points to once known
    // The objects of mPursuit and mAIPursuit, to know them when they detach while being destroyed.
    UTL::COM::Object *mPursuitObject = nullptr;
    UTL::COM::Object *mAIPursuitObject = nullptr;

  private:
    void LostChatter(float t, float a, float b);
    void SyncHeading(IVehicle *car);
    void AnnounceHeatJump(float heat);
    void SayHeatJump(Type_heat_level level, float heat);
    void SyncPursuitLevel(const IPerpetrator &perp);
    void Report911IfDue();
    void SayLocationOrUpdate(JVXCop *cop);
};
