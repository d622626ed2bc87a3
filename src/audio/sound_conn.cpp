#include "audio/sound_conn.h"

#include "audio/sound_framework.h"

#include "base/fastmem.h"
#include "vehicle/itransmission.h"

namespace
{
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

Pkt_Car_Service::Pkt_Car_Service(float audibleRPMPct)
    : mRPMPercent(0.0f), mThrottlePercent(0.0f), mBrakePercent(0.0f), mEBrakePercent(0.0f), mSteering(0.0f),
      mGear(G_NEUTRAL), mTractionPct{kDefaultTraction, kDefaultTraction, kDefaultTraction, kDefaultTraction},
      mSirenState(SIREN_OFF), mHotPursuit(false), mOversteer(0.0f), mUndersteer(0.0f), mSlipAngle(0.0f),
      mHealth(kDefaultHealth), mWheelTerrain{SimSurface::kNull, SimSurface::kNull, SimSurface::kNull,
                                             SimSurface::kNull},
      mAudibleRPMPct(audibleRPMPct), mWheelSlip{}, mWheelLoad{}, mWheelZforce{}, mWheelOnGround{}, mEngineBlown(0),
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

void *CarSoundConn::operator new(std::size_t size) noexcept
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "CarSoundConn");
}

void CarSoundConn::operator delete(void *conn, std::size_t size)
{
    gFastMem.Free(conn, static_cast<unsigned int>(size), "CarSoundConn");
}

Sim::Connection *CarSoundConn::Construct(const Sim::ConnectionData &data)
{
    if (data.pkt == nullptr || data.pkt->Type() != SoundConn::Pkt_Car_Open::SType())
        return nullptr;
    return new CarSoundConn(data, *static_cast<const SoundConn::Pkt_Car_Open *>(data.pkt));
}

CarSoundConn::CarSoundConn(const Sim::ConnectionData &data, const SoundConn::Pkt_Car_Open &open)
    : Sim::Connection(data), UTL::Collections::Listable<CarSoundConn, UTL::Limits::kCarSoundConns>(this),
      mVehicleSpec(open.m_VehicleSpec), mWorldID(open.mWorldID), mContext(open.mCarContext),
      mSpoolLoad(open.mSpoolLoad), mHandle(open.mHandle)
{
}

CarSoundConn::~CarSoundConn() {}

CarSoundConn *CarSoundConn::Find(unsigned int worldID)
{
    for (CarSoundConn *conn : GetList())
        if (conn->mWorldID == worldID)
            return conn;
    return nullptr;
}

void CarSoundConn::UpdateAll(float dt)
{
    for (CarSoundConn *conn : GetList())
        conn->UpdateState(dt);
}

void CarSoundConn::UpdateState(float)
{
    SoundConn::Pkt_Car_Service service(mVisualRPM);
    mSimUpdating = Service(&service);
}

void CarSoundConn::SetAssetsLoaded(CarSoundConn *conn)
{
    if (conn != nullptr && conn->mConnected && conn->mState != nullptr)
        conn->mState->mAssetsLoaded = true;
}

// TODO: the game audio framework completes this: ready once the car's audio assets are committed
// and loaded (traffic, tractors and trailers at once); until then every car is ready at once.
Sim::ConnStatus CarSoundConn::OnStatusCheck()
{
    return Sim::CONNSTATUS_READY;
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
      mVehicleSpec(open.m_VehicleSpec), mWorldID(open.mWorldID)
{
}

HeliSoundConn::~HeliSoundConn() {}

HeliSoundConn *HeliSoundConn::Find(unsigned int worldID)
{
    for (HeliSoundConn *conn : GetList())
        if (conn->mWorldID == worldID)
            return conn;
    return nullptr;
}

void HeliSoundConn::UpdateAll(float dt)
{
    for (HeliSoundConn *conn : GetList())
        conn->UpdateState(dt);
}

void HeliSoundConn::UpdateState(float)
{
    SoundConn::Pkt_Heli_Service service;
    mSimUpdating = Service(&service);
}
