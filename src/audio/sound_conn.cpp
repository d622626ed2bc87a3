/*
 * Turns the simulation's opening packets into live sound connections and, once a frame, copies
 * each car's or helicopter's answer into its audio state. Two factory prototypes tie the
 * class-name hashes that the packets report to the Construct functions, which check the packet's
 * type before building anything. A car connection exchanges nothing until mConnected and the
 * state's mAssetsLoaded are both set, in that order; a helicopter has no such gate and attaches to
 * the sound manager in its constructor. On the way out, the sound manager lets go of the state
 * before it is deleted.
 */
#include "audio/sound_conn.h"

#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_switches.h"
#include "events/event_catalogue.h"

#include "base/fastmem.h"
#include "vehicle/itransmission.h"

namespace
{
// The string must stay equal to the one gCarSoundConn is registered with below, since its hash is
// how a packet names its connection class.
UCrc32 CarConnectionClass()
{
    static const UCrc32 key("CarSoundConn");
    return key;
}

UCrc32 HeliConnectionClass()
{
    static const UCrc32 key("HeliSoundConn");
    return key;
}

UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype
    gCarSoundConn(UCrc32("CarSoundConn"), &CarSoundConn::Construct);
UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype
    gHeliSoundConn(UCrc32("HeliSoundConn"), &HeliSoundConn::Construct);

// The sound side's idea of a car before the simulation has said anything.
constexpr float kDefaultTraction = 1.0f;
constexpr float kDefaultHealth = 1.0f;
} // namespace

namespace SoundConn
{
UCrc32 Pkt_Car_Open::ConnectionClass()
{
    return CarConnectionClass();
}

const void *Pkt_Car_Open::SType()
{
    // A packet's type is the address of this static, not the hash inside it. Construct compares
    // pointers, so there must be exactly one such object per packet class.
    static const UCrc32 type("Pkt_Car_Open");
    return &type;
}

UCrc32 Pkt_Heli_Open::ConnectionClass()
{
    return HeliConnectionClass();
}

const void *Pkt_Heli_Open::SType()
{
    static const UCrc32 type("Pkt_Heli_Open");
    return &type;
}

// Fields the simulation leaves alone describe an undamaged car in neutral with full traction. The
// empty braces zero mWheelOnGround, so a wheel counts as off the ground until the simulation says
// otherwise.
Pkt_Car_Service::Pkt_Car_Service(float audibleRPMPct, bool played)
    : mRPMPercent(0.0f), mThrottlePercent(0.0f), mBrakePercent(0.0f), mEBrakePercent(0.0f), mSteering(0.0f),
      mGear(G_NEUTRAL), mTractionPct{kDefaultTraction, kDefaultTraction, kDefaultTraction, kDefaultTraction},
      mSirenState(SIREN_OFF), mHotPursuit(false), mOversteer(0.0f), mUndersteer(0.0f), mSlipAngle(0.0f),
      mHealth(kDefaultHealth), mWheelTerrain{SimSurface::kNull, SimSurface::kNull, SimSurface::kNull,
                                             SimSurface::kNull},
      mAudibleRPMPct(audibleRPMPct),
      mAudibleRPMPlayed(played), mWheelSlip{}, mWheelLoad{}, mWheelZforce{}, mWheelOnGround{}, mEngineBlown(0),
      mNOSFlag(false), mNOSCapacity(0.0f), mTrailer(0), mBlownTires{}, mTimeSinceSeen(0.0f), mDesiredSpeed(0.0f),
      mControlSource(CONTROL_NONE)
{
}

UCrc32 Pkt_Car_Service::ConnectionClass()
{
    return CarConnectionClass();
}

const void *Pkt_Car_Service::SType()
{
    static const UCrc32 type("Pkt_Car_Service");
    return &type;
}

UCrc32 Pkt_Heli_Service::ConnectionClass()
{
    return HeliConnectionClass();
}

const void *Pkt_Heli_Service::SType()
{
    static const UCrc32 type("Pkt_Heli_Service");
    return &type;
}
} // namespace SoundConn

// ---- Car connections ----

namespace
{
// Without a sound manager, or with sound off, no car's audio assets are ever committed or loaded:
// nothing is waited for.
bool SoundIsOn()
{
    return g_pJVXSound != nullptr && IsSoundEnabled;
}
} // namespace

// Because this is noexcept, a null from the allocator makes the new-expression skip the
// constructor and yield null, which Construct then returns.
void *CarSoundConn::operator new(std::size_t size) noexcept
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "CarSoundConn");
}

// The destructor is virtual, so the size passed here is that of the complete object, the same as
// was given to Alloc.
void CarSoundConn::operator delete(void *conn, std::size_t size)
{
    gFastMem.Free(conn, static_cast<unsigned int>(size), "CarSoundConn");
}

Sim::Connection *CarSoundConn::Construct(const Sim::ConnectionData &data)
{
    // The static_cast below is valid only after this test; a missing packet or one of another type
    // gives null.
    if (data.pkt == nullptr || data.pkt->Type() != SoundConn::Pkt_Car_Open::SType())
        return nullptr;
    return new CarSoundConn(data, *static_cast<const SoundConn::Pkt_Car_Open *>(data.pkt));
}

CarSoundConn::CarSoundConn(const Sim::ConnectionData &data, const SoundConn::Pkt_Car_Open &open)
    : Sim::Connection(data), UTL::Collections::Listable<CarSoundConn, UTL::Limits::kCarSoundConns>(this),
      mTarget(open.mWorldID), mSpoolLoad(open.mSpoolLoad)
{
    mState = new ("JVX_CarState") JVX_CarState(open.m_VehicleSpec, open.mCarContext, open.mWorldID, open.mHandle);
    // The commit resolves the engine banks of every new car at once; a spooled car's comes later.
    // Without a sound manager the commit would do nothing.
    if (!open.mSpoolLoad && SoundIsOn())
        new ECommitAudioAssets();
}

CarSoundConn::~CarSoundConn()
{
    mTarget.Set(0);
    // Anything that reaches this connection during DestroyJVXCar finds no state, while the local
    // pointer keeps it for the delete.
    JVX_CarState *state = mState;
    mState = nullptr;
    if (state == nullptr)
        return;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->DestroyJVXCar(state);
    delete state;
}

const Attrib::Collection *CarSoundConn::GetVehicleSpec() const
{
    return mState != nullptr ? mState->mAttributes.GetConstCollection() : nullptr;
}

// CONTEXT_MAX means there is no state, so the result must be checked before it indexes a table of
// contexts.
Sound::Context CarSoundConn::GetContext() const
{
    return mState != nullptr ? mState->mContext : Sound::CONTEXT_MAX;
}

HSIMABLE__ *CarSoundConn::GetSimHandle() const
{
    return mState != nullptr ? mState->mHandle : nullptr;
}

bool CarSoundConn::IsSimUpdating() const
{
    return mState != nullptr && mState->mSimUpdating;
}

CarSoundConn *CarSoundConn::Find(unsigned int worldID)
{
    // Should two connections share a world id, the older one is found, as the list is in creation
    // order.
    for (CarSoundConn *conn : GetList())
        if (conn->GetWorldID() == worldID)
            return conn;
    return nullptr;
}

void CarSoundConn::UpdateAll(float dt)
{
    for (CarSoundConn *conn : GetList())
        conn->UpdateState(dt);
}

void CarSoundConn::UpdateState(float dt)
{
    // The lock test must come before the matrix and velocity are dereferenced. A car turned away
    // here keeps its state untouched, including mSimUpdating from its last exchange.
    if (g_pJVXSound == nullptr || !mTarget.IsLocked() || !mConnected || mState == nullptr || !mState->mAssetsLoaded)
        return;
    // Built anew each frame, so a value the simulation omits falls back to its preset and does not
    // linger from the frame before.
    SoundConn::Pkt_Car_Service service(mState->mVisualRPM, mState->mVisualRPMPlayed);
    // Copied before the exchange, so the state follows the body even on a frame when the
    // simulation does not answer.
    mState->mMatrix = *mTarget.GetMatrix();
    if (Service(&service))
        mState->OnServiced(service, *mTarget.GetVelocity(), dt);
    else
        mState->OnServiceFailed();
}

// A call made before mConnected is set is dropped, not remembered, so the commit has to come
// first.
void CarSoundConn::SetAssetsLoaded(CarSoundConn *conn)
{
    if (conn != nullptr && conn->mConnected && conn->mState != nullptr)
        conn->mState->mAssetsLoaded = true;
}

// With mConnected true but mAssetsLoaded false the answer is still CONNECTING. The sound switch is
// read on each check, so turning sound off ends the wait at the next one.
Sim::ConnStatus CarSoundConn::OnStatusCheck()
{
    if (!SoundIsOn())
        return Sim::CONNSTATUS_READY;
    const bool ready = mConnected && mState != nullptr && mState->mAssetsLoaded;
    return ready ? Sim::CONNSTATUS_READY : Sim::CONNSTATUS_CONNECTING;
}

// ---- Helicopter connections ----

void *HeliSoundConn::operator new(std::size_t size) noexcept
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "HeliSoundConn");
}

void HeliSoundConn::operator delete(void *conn, std::size_t size)
{
    gFastMem.Free(conn, static_cast<unsigned int>(size), "HeliSoundConn");
}

Sim::Connection *HeliSoundConn::Construct(const Sim::ConnectionData &data)
{
    if (data.pkt == nullptr || data.pkt->Type() != SoundConn::Pkt_Heli_Open::SType())
        return nullptr;
    return new HeliSoundConn(data, *static_cast<const SoundConn::Pkt_Heli_Open *>(data.pkt));
}

HeliSoundConn::HeliSoundConn(const Sim::ConnectionData &data, const SoundConn::Pkt_Heli_Open &open)
    : Sim::Connection(data), UTL::Collections::Listable<HeliSoundConn, UTL::Limits::kHeliSoundConns>(this),
      mTarget(open.mWorldID)
{
    mState = new ("JVX_HeliState") JVX_HeliState(open.m_VehicleSpec, open.mWorldID);
    // The connection lives on without a state: it still reports ready, and the null tests
    // elsewhere turn its updates into no-ops.
    if (mState == nullptr)
        return;
    // Simulated while its sound state attaches; then not until the helicopter first answers.
    mState->mSimUpdating = true;
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SpawnHelicopter(mState);
    mState->mSimUpdating = false;
}

HeliSoundConn::~HeliSoundConn()
{
    mTarget.Set(0);
    if (mState == nullptr)
        return;
    // Here mState stays set during the call, unlike in the car's destructor.
    if (g_pJVXSound != nullptr)
        g_pJVXSound->DestroyJVXHeli(mState);
    delete mState;
    mState = nullptr;
}

const Attrib::Collection *HeliSoundConn::GetVehicleSpec() const
{
    return mState != nullptr ? mState->mAttributes.GetConstCollection() : nullptr;
}

bool HeliSoundConn::IsSimUpdating() const
{
    return mState != nullptr && mState->mSimUpdating;
}

HeliSoundConn *HeliSoundConn::Find(unsigned int worldID)
{
    for (HeliSoundConn *conn : GetList())
        if (conn->GetWorldID() == worldID)
            return conn;
    return nullptr;
}

void HeliSoundConn::UpdateAll(float dt)
{
    for (HeliSoundConn *conn : GetList())
        conn->UpdateState(dt);
}

void HeliSoundConn::UpdateState(float dt)
{
    // No asset flag is tested, so exchanges can start as soon as the body is locked.
    if (g_pJVXSound == nullptr || !mTarget.IsLocked() || mState == nullptr)
        return;
    SoundConn::Pkt_Heli_Service service;
    // The packet's own two values are not read; motion comes from the published body, and a failed
    // exchange only clears mSimUpdating.
    if (Service(&service))
        mState->OnServiced(*mTarget.GetMatrix(), *mTarget.GetVelocity(), dt);
    else
        mState->mSimUpdating = false;
}
