/*
 * Gives the render packets their identity and starts, runs and stops the render services. The open
 * and service packets of one kind return the same class key, so both name one connection class,
 * yet each has its own type tag. InitServices comes first, UpdateServices then passes on the
 * frame's time step, and RestoreServices shuts the props down again.
 */
#include "render/render_conn.h"

#include "anim/world_anim_entry.h"
#include "cars/car_part_names.h"
#include "cars/smackable_render_conn.h"
#include "cars/vehicle_fragment_conn.h"
#include "cars/vehicle_render_conn.h"
#include "render/emitter_system.h"
#include "render/spark_effects.h"

namespace RenderConn
{
namespace
{
// Highest part id a car service may hide; 0 and the invalid id name no part.
constexpr int kLastHideablePart = 75;

// The function-local static is built at the first call, so another file's static initialisation
// cannot ask for the key too early.
UCrc32 CarConnectionClass()
{
    static const UCrc32 key("CarRenderConn");
    return key;
}

UCrc32 HeliConnectionClass()
{
    static const UCrc32 key("HeliRenderConn");
    return key;
}

UCrc32 FragmentConnectionClass()
{
    static const UCrc32 key("VehicleFragmentConn");
    return key;
}

void CarRender_Service(float dt)
{
    VehicleRenderConn::FetchData(dt);
    VehicleFragmentConn::FetchData(dt);
}
} // namespace

UCrc32 Pkt_Car_Open::ConnectionClass()
{
    return CarConnectionClass();
}

const void *Pkt_Car_Open::SType()
{
    // The caller gets the tag's address, which stays valid and the same from call to call because
    // the tag is static.
    static const UCrc32 type("Pkt_Car_Open");
    return &type;
}

// Starts as an intact car in neutral: health 1.0, no blown tyres, and zero in each wheel and
// steering entry.
Pkt_Car_Service::Pkt_Car_Service(bool inView, float distanceToView)
    : mCompressions{}, mWheelSpeed{}, mTireSkid{}, mTireSlip{}, mSteering{}, mGroundState(0), mDamageInfo(),
      mPartState(), mLights(0), mBrokenLights(0), mInView(inView), mDistanceToView(distanceToView), mFlashing(false),
      mNos(false), mEngineBlown(false), mShift(SHIFT_STATUS_NORMAL), mGear(G_NEUTRAL), mEnginePower(0.0f),
      mEngineSpeed(0.0f), mExtraBodyRoll(0.0f), mExtraBodyPitch(0.0f), mBlowOuts(0), mHealth(1.0f),
      mAnimatedCarPitch(0.0f), mAnimatedCarRoll(0.0f), mAnimatedCarShake(0.0f)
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

int Pkt_Car_Service::HidePart(const UCrc32 &name)
{
    const int id = GetCarPartIDFromCrc(name);
    // The part id is the bit number: id 75 sets the last of the 76 bits, and 76 would fall outside
    // the array. Ids out of range set nothing but are still returned.
    if (id >= 1 && id <= kLastHideablePart)
        mPartState.Set(static_cast<unsigned int>(id));
    return id;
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

UCrc32 Pkt_Heli_Service::ConnectionClass()
{
    return HeliConnectionClass();
}

const void *Pkt_Heli_Service::SType()
{
    static const UCrc32 type("Pkt_Heli_Service");
    return &type;
}

UCrc32 Pkt_VehicleFragment_Open::ConnectionClass()
{
    return FragmentConnectionClass();
}

const void *Pkt_VehicleFragment_Open::SType()
{
    static const UCrc32 type("Pkt_VehicleFragment_Open");
    return &type;
}

UCrc32 Pkt_VehicleFragment_Service::ConnectionClass()
{
    return FragmentConnectionClass();
}

const void *Pkt_VehicleFragment_Service::SType()
{
    static const UCrc32 type("Pkt_VehicleFragment_Service");
    return &type;
}

void InitServices()
{
    SmackableRender_Init();
}

void RestoreServices()
{
    SmackableRender_Shutdown();
    ClearSparkEmitters();
}

void UpdateLoading()
{
    VehicleRenderConn::UpdateLoading();
}

void UpdateServices(float dt)
{
    // One dt drives all four steps, so effects and animation advance by the same time as the
    // vehicles.
    SmackableRender_Service(dt);
    CarRender_Service(dt);
    gEmitterSystem.Update(dt);
    TheAnimPlayer.UpdateTime(dt);
}
} // namespace RenderConn
