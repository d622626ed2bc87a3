#pragma once
// The sound side of the simulation's services: the packets with which a simulated car or
// helicopter opens its sound connection ("CarSoundConn", "HeliSoundConn") and the state the
// connection pulls from it once a frame, and the sound service's key. Packets live in memory only:
// pointer fields are native and Size() is the host size of the class. ConnectionClass() and the
// packet type are hashes of the class names, made on first use. Live connections are listed in
// creation order (room for 10 of each kind) and come from the small-object allocator. Main thread
// only.
#include "base/bvector.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "police/ipursuit_ai.h"
#include "sim/sim_service.h"
#include "sim/sim_surface.h"
#include "track/world_conn.h"

#include <cstddef>

struct HSIMABLE__;

namespace Attrib
{
class Collection;
}

namespace Sound
{
// What kind of car the sound side builds for a connection.
enum Context
{
    CONTEXT_PLAYER = 0,
    CONTEXT_AIRACER = 1,
    CONTEXT_COP = 2,
    CONTEXT_TRAFFIC = 3,
    CONTEXT_ONLINE = 4,
    CONTEXT_TRACTOR = 5,
    CONTEXT_TRAILER = 6,
    CONTEXT_MAX = 7,
};

// The wheel slots of the car service, clockwise from front left.
enum WheelConfig
{
    JVX4WD_FL = 0,
    JVX4WD_FR = 1,
    JVX4WD_RR = 2,
    JVX4WD_RL = 3,
};
} // namespace Sound

// Who drives a car, as its sound hears it.
enum ControlSource
{
    CONTROL_NONE = 0,
    CONTROL_HUMAN = 1,
    CONTROL_AI = 2,
    CONTROL_NIS = 3,
    CONTROL_ONLINE = 4,
};

namespace SoundConn
{
// The sound service's key, under which vehicles open their sound connections.
constexpr unsigned int kSoundServer = 0xA3F44E2E;
constexpr unsigned int kNumWheelSlots = 4;

class Pkt_Car_Open : public Sim::Packet
{
  public:
    Pkt_Car_Open(const Attrib::Collection *vehicleSpec, unsigned int worldID, Sound::Context context, bool spoolLoad,
                 HSIMABLE__ *handle)
        : m_VehicleSpec(vehicleSpec), mWorldID(worldID), mCarContext(context), mSpoolLoad(spoolLoad), mHandle(handle)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    const Attrib::Collection *m_VehicleSpec; // the car's "pvehicle" collection
    unsigned int mWorldID;                   // world id of the car's body
    Sound::Context mCarContext;
    bool mSpoolLoad; // the car is spooled in: its audio assets are committed later
    HSIMABLE__ *mHandle;
};

class Pkt_Heli_Open : public Sim::Packet
{
  public:
    Pkt_Heli_Open(const Attrib::Collection *vehicleSpec, unsigned int worldID)
        : m_VehicleSpec(vehicleSpec), mWorldID(worldID)
    {
    }
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    const Attrib::Collection *m_VehicleSpec;
    unsigned int mWorldID;
};

// The sound side presets every field before each exchange; the simulation overwrites what it
// knows. mAudibleRPMPct goes the other way: the share of the engine range the sound is playing.
// Per-wheel arrays are indexed by Sound::WheelConfig slot.
class Pkt_Car_Service : public Sim::Packet
{
  public:
    // played false: no engine sound plays the car (a silent game), mAudibleRPMPct means nothing.
    explicit Pkt_Car_Service(float audibleRPMPct, bool played = true);
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    float mRPMPercent;      // 0 at IDLE to 1 at RED_LINE
    float mThrottlePercent; // 0 to 1
    float mBrakePercent;    // 0 to 1
    float mEBrakePercent;   // 0 to 1
    float mSteering;        // steering input, -1 to 1
    int mGear;              // a GearID
    float mTractionPct[kNumWheelSlots];
    SirenState mSirenState;
    bool mHotPursuit; // the cop is in formation
    float mOversteer;
    float mUndersteer;
    float mSlipAngle; // rad
    float mHealth;    // 0 to 1; 0 when destroyed
    SimSurface mWheelTerrain[kNumWheelSlots];
    float mAudibleRPMPct;                // in: 0 to 1 of the engine range
    bool mAudibleRPMPlayed;              // in: an engine sound plays it
    bVector2 mWheelSlip[kNumWheelSlots]; // x longitudinal slip beyond the dead zone, y skid negated
    float mWheelLoad[kNumWheelSlots];    // N
    float mWheelZforce[kNumWheelSlots];  // suspension compression, m
    int mWheelOnGround[kNumWheelSlots];  // non-zero: on the ground
    int mEngineBlown;                    // 1 blown, 2 sabotaged
    bool mNOSFlag;
    float mNOSCapacity;                        // 0 to 1
    unsigned int mTrailer;                     // world id of the pulled trailer; 0 when none
    unsigned char mBlownTires[kNumWheelSlots]; // eTireDamage
    float mTimeSinceSeen;                      // s since the cop last saw its target
    float mDesiredSpeed;                       // m/s the AI drives for
    ControlSource mControlSource;
};

// Only whether the helicopter answers matters: the sound side derives both values itself.
class Pkt_Heli_Service : public Sim::Packet
{
  public:
    Pkt_Heli_Service() : mVelocity(0.0f), mAcceleration(0.0f) {}
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    float mVelocity;
    float mAcceleration;
};

} // namespace SoundConn

class JVX_CarState;
class JVX_HeliState;

// The sound connection of one car. It builds the car's audio state and binds the car's published
// body; it stays inert (no exchanges) until the sound manager has committed the car's audio assets
// (mConnected) and the state's assets have loaded. A car opened while it spools in waits for a
// later commit; others post one at once. Going, it lets the sound manager release the car and
// deletes the state.
class CarSoundConn : public Sim::Connection,
                     public UTL::Collections::Listable<CarSoundConn, UTL::Limits::kCarSoundConns>
{
  public:
    // Null unless the packet is a Pkt_Car_Open.
    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    ~CarSoundConn() override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *conn, std::size_t size);

    // The first listed connection of the world id, or null.
    static CarSoundConn *Find(unsigned int worldID);
    static void UpdateAll(float dt);
    // The frame's exchange, dt s: the car's service packet and published body copied into its
    // state.
    void UpdateState(float dt);

    // Null without a state.
    const Attrib::Collection *GetVehicleSpec() const;
    unsigned int GetWorldID() const { return mTarget.GetWorldID(); }
    Sound::Context GetContext() const;
    bool IsSpoolLoad() const { return mSpoolLoad; }
    HSIMABLE__ *GetSimHandle() const;
    // The last exchange was answered (false without a state).
    bool IsSimUpdating() const;
    // A connected connection with a car state: the state's assets count as loaded.
    static void SetAssetsLoaded(CarSoundConn *conn);

    bool mConnected = false;        // the car's audio assets are committed
    JVX_CarState *mState = nullptr; // the car's audio state, when it has one

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override;

  private:
    CarSoundConn(const Sim::ConnectionData &data, const SoundConn::Pkt_Car_Open &open);

    WorldConn::Reference mTarget; // the car's published body
    bool mSpoolLoad;
};

// The sound connection of the police helicopter: its audio state, spawned into the helicopter's
// sound state while the connection lives.
class HeliSoundConn : public Sim::Connection,
                      public UTL::Collections::Listable<HeliSoundConn, UTL::Limits::kHeliSoundConns>
{
  public:
    // Null unless the packet is a Pkt_Heli_Open.
    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    ~HeliSoundConn() override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *conn, std::size_t size);

    static HeliSoundConn *Find(unsigned int worldID);
    static void UpdateAll(float dt);
    void UpdateState(float dt);

    // Null without a state.
    const Attrib::Collection *GetVehicleSpec() const;
    unsigned int GetWorldID() const { return mTarget.GetWorldID(); }
    bool IsSimUpdating() const;

    JVX_HeliState *mState = nullptr;

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }

  private:
    HeliSoundConn(const Sim::ConnectionData &data, const SoundConn::Pkt_Heli_Open &open);

    WorldConn::Reference mTarget; // the helicopter's published body
};
