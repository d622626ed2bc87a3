#pragma once
// SFXObj_MomentStrm (type 6 of the main state): decides which gameplay moment streams on the
// stream of speech module 0. It hears MGamePlayMoment on "MomentStrm" and starts the moment's
// stream by priority, interruption rule and a 2-s retrigger delay; holds the stream of a world set
// piece while a player's car is within 20 units of its track marker, so that it starts at once
// when the set piece happens, and drops it when the players leave; turns pursuit-breaker starts
// and ends into moments and stings; and keeps the stream's position (fixed, following a car, or
// the player's car) for its position controller. Moments are aud_moment_strm collections keyed by
// their name's attribute key. The marker list holds at most 64 set pieces; markers beyond that are
// dropped with a report. One object at a time (g_MomentStream). Main thread only.
#include "base/bvector.h"
#include "base/umath.h"
#include "base/utl_vector.h"
#include "sfx/carsfx.h"

#include <cstdint>

namespace Vexil
{
struct _h_HHANDLER__;
}
class MGamePlayMoment;
class MPursuitBreaker;
class SFXCTL_3DObjPos;

class SFXObj_MomentStrm : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr unsigned int kMaxMomentPositions = 64;
    static constexpr int kNumMomentMappings = 15;
    static constexpr float kRetriggerDelay = 2.0f; // s
    static constexpr float kApproachDist = 20.0f;  // world units, on each horizontal axis
    static constexpr float kUnpauseDist = 25.0f;   // world units, on each horizontal axis
    static constexpr float kDropDist = 120.0f;     // world units from the nearest player's car
    static constexpr int kOutBreakerTrigger = 5;   // output word: a pursuit-breaker stream starts
    static constexpr int kDefaultVolSlot = 3;

    // Moments with handling of their own.
    static constexpr uint32_t kTollbooth = 0x5AEFC6A8;             // "tollbooth": restarts at will
    static constexpr uint32_t kWindow = 0xA80F0E08;                // "window": restarts at will
    static constexpr uint32_t kCar2Car = 0x0D6D4198;               // "car2car": follows its car
    static constexpr uint32_t kCollision = 0xA6E3EF3E;             // "collision": follows its car
    static constexpr uint32_t kBreakerInteractive = 0x2DF96F7D;    // breaker start under interactive music
    static constexpr uint32_t kBreakerOther = 0x14D32C41;          // breaker start under other music
    static constexpr uint32_t kPursuitBreakerMoments = 0x5A3E90B0; // "pursuit_breaker_moments"
    static const uint32_t kUnpause;                                // "unpause": the nearest set piece

    // A world set piece: its marker (simulation axes: (-y, z, x, 1) of the world position).
    struct stMomentDecription
    {
        UMath::Vector4 vPos;
        uint32_t key;
    };
    // A moment marker type (of the cut-scene candidate data's name table) and its moment.
    struct MomentMapping
    {
        int32_t markerType;
        uint32_t key;
    };
    static const MomentMapping g_MomentMappings[kNumMomentMappings];

    // Registers the two handlers and becomes g_MomentStream; the destructor undoes both and
    // withdraws the object from speech module 0.
    SFXObj_MomentStrm();
    ~SFXObj_MomentStrm() override;

    int GetController(int n) override;
    void AttachController(SFXCTL *c) override;
    // Registers with speech module 0 and collects the set-piece markers of the loaded track.
    void InitSFX() override;
    void Destroy() override {}
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;

    void ReceiveMoment(const MGamePlayMoment &msg);
    void ReceivePursuitBreaker(const MPursuitBreaker &msg);
    // Whether the moment may take the stream now. positional: asked by a player's approach, whose
    // squared horizontal distance to the set piece is distSq.
    bool ShouldStreamPlay(uint32_t key, bool positional, float distSq);
    // Selects the moment's stream and queues it on module 0; pos in simulation axes, (0, 0, 0)
    // for the player's car.
    void CommitStreamReq(const UMath::Vector4 &pos, uint32_t key);
    // Module 0's stream-ready callback: starts the stream unless it is held.
    static void CBPlayMomentStream();

    Vexil::_h_HHANDLER__ *mMsgReceiveMoment = nullptr;
    Vexil::_h_HHANDLER__ *mMsgPursuitBreaker = nullptr;
    UTL::FixedVector<stMomentDecription, kMaxMomentPositions, 16> mMomentPositonsList;
    SFXCTL_3DObjPos *m_p3DPos = nullptr;
    // Read by speech module 0 while it plays the stream: its volume's mixer output (eVOL_MOMENT)
    // and whether output 0 places it.
    int VolSlot = kDefaultVolSlot;
    bool m_IsPositioned = false;
    bVector3 fPosition = {0.0f, 0.0f, 0.0f}; // world axes
    bVector3 fVector = {0.0f, 0.0f, 0.0f};
    bVector3 fVelocity = {0.0f, 0.0f, 0.0f};
    uint32_t m_CurMoment = 0; // 0: none
    stMomentDecription *mHeldMoment = nullptr;
    bool UseUserPos = false; // the stream sits at the player's car
    uint32_t mCarsID = 0;    // world id of the car the stream follows, 0 when none

    static inline bool bHoldStream = false;           // a stream is queued but held back
    static inline float m_TimeBeforeRetrigger = 0.0f; // s during which the current moment may not restart

  private:
    void CollectMarkers();
    void FollowSource();
    void UpdateCurrentMoment();
    void Approach();
    // The moment goes and module 0's stream is purged.
    void DropMoment();
};

// The one moment stream object, null when none.
inline SFXObj_MomentStrm *g_MomentStream = nullptr;
