/*
 * Turns car physics and mixer levels into the data of two sounds, the tyre skids and an engine
 * sputter, and reports levels back to the mixer. For both, InitSFX creates the instance,
 * ProcessUpdate rewrites and commits its data, and UpdateMixerOutputs publishes. The skid levels
 * are derived from the slips that ProcessUpdate last stored in the instance, so that step has to
 * run first for them to be current. The sputter also follows an output instance that carries its
 * own id: callbacks store the volume reported there, and that volume is what it publishes.
 */
#include "sfx/carsfx_skids.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/sound_utils.h"
#include "camera/cubic_camera_mover.h"
#include "sfx/carsfx_engine.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_shifting.h"
#include "sfx/sfxctl_wheel.h"
#include "track/world_service.h"

#include <algorithm>
#include <cstdlib>

using EngineLevels::ClampToInt;

namespace
{
constexpr int kQ15Full = 32767;
constexpr int kAzimuthMax = 65535;
constexpr int kPitchOffsetMax = 16384;
constexpr int kMaxSkidType = 3;
constexpr int kMaxSurface = 5;
constexpr int kMaxSpeed = 1000; // mph
constexpr int kMaxSteer = 1023;
constexpr int kMaxSlip = 1023;
constexpr int kMaxLoad = 1023;
constexpr int kMaxRPM = 10000;
constexpr int kMaxTorque = 1024;
constexpr int kLowPass = 25000; // Hz: open
constexpr float kMetresPerSecondToMPH = 2.23699f;

constexpr uint32_t kAud_Skid_Type = Attrib::Gen::Hash32("Aud_Skid_Type");
constexpr uint32_t kVol_Sputters = Attrib::Gen::Hash32("Vol_Sputters");

// The wheel controller has to stay first, because AttachController takes the side positions from
// it.
constexpr int kSkidNeeds[] = {SFXCTL_WHEEL, SFXCTL_3DRIGHTWHEEL, SFXCTL_3DLEFTWHEEL};
constexpr int kTrafficSkidNeeds[] = {SFXCTL_WHEEL};
constexpr int kSparkChatterNeeds[] = {SFXCTL_SHIFT, SFXCTL_3DCARPOS};

// A surface's skid sound type; 0 for a surface without one.
unsigned int SkidSurface(const SimSurface &surface)
{
    return static_cast<unsigned int>(CarSfx::IntAttrib(surface, kAud_Skid_Type));
}

// The mean of two wheels' values, truncated and clamped.
int Mean(float a, float b, int lo, int hi)
{
    // The sum is made in double, and opposite values cancel: 600 and -600 give 0, while 200 and
    // 301 give 250.5 and so 250.
    return ClampToInt((static_cast<double>(a) + b) / 2.0, lo, hi);
}

// Follows a side controller to one of the wheel controller's points beside the car.
template <typename T>
void PlaceAtWheel(T *pos, SFXCTL_Wheel *wheel, bool right)
{
    // With no wheel controller the side is given a null position.
    pos->AssignPositionVector(wheel != nullptr ? wheel->GetWheelPos(right, SFXCTL_Wheel::kTirePosType) : nullptr);
    pos->AssignVelocityVector(nullptr);
}

int32_t NextSparkChatterID()
{
    // One counter for all objects, without a lock, so construction has to stay on one thread. The
    // first id is 1, so a car_id left at zero matches no object.
    static int32_t sLastID = 0;
    if (++sLastID <= 0)
        sLastID = 1;
    return sLastID;
}
} // namespace

SndBase::TypeInfo CARSFX_Skids::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_SKIDS), "CARSFX_Skids",
                                              &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Skids>};
SndBase::TypeInfo CARSFX_TrafficSkids::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_SKIDS), "CARSFX_TrafficSkids",
                                                     &CARSFX_Skids::s_TypeInfo, &SndCreate<CARSFX_TrafficSkids>};
SndBase::TypeInfo CARSFX_SparkChatter::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_SPRKCH), "CARSFX_SparkChatter",
                                                     &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_SparkChatter>};

// ---- skids ----

CARSFX_Skids::~CARSFX_Skids()
{
    CARSFX_Skids::Destroy();
}

int CARSFX_Skids::GetController(int i)
{
    return SFXCTL::AskController(i, kSkidNeeds);
}

int CARSFX_TrafficSkids::GetController(int i)
{
    // Only the wheel controller is requested, so both side pointers stay null for traffic.
    return SFXCTL::AskController(i, kTrafficSkidNeeds);
}

void CARSFX_Skids::AttachController(SFXCTL *c)
{
    // The wheel controller comes first in the request order, so the sides find its points.
    if (SFXCTL::KeepController(c, SFXCTL_WHEEL, m_pWheelCtl))
        return;
    // A true result means the member has just been set, which is why PlaceAtWheel can use it
    // unchecked.
    if (SFXCTL::KeepController(c, SFXCTL_3DRIGHTWHEEL, m_pRightWheelPos))
        PlaceAtWheel(m_pRightWheelPos, m_pWheelCtl, true);
    else if (SFXCTL::KeepController(c, SFXCTL_3DLEFTWHEEL, m_pLeftWheelPos))
        PlaceAtWheel(m_pLeftWheelPos, m_pWheelCtl, false);
}

void CARSFX_Skids::InitSFX()
{
    // Without a car nothing is started: no base set-up, no instance, and the enabled flag is not
    // raised here.
    if (GetPhysCar() == nullptr)
        return;
    SndBase::InitSFX();
    // The conditional binds more loosely than the or, so either flag gives 1.
    SkidType = TheRaceParameters.bDriftRaceFlag || g_tweakIsDriftRace ? 1 : 0;
    // Released before the new one is made, so a repeated start does not leave two instances.
    CarSfx::ReleasePlexo(m_pSkidControl);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
    // Zeroed first: words this class never writes, such as hOP and oPPOS_Side, go out as 0.
    FX_SKIDStruct data{};
    data.tYPE = std::clamp(SkidType, 0, kMaxSkidType);
    data.filter_Effects_LoPass = kLowPass;
    data.filter_Effects_Dry_FX = kQ15Full;
    m_pSkidControl = CarSfx::CreatePlexo(Plexo::gFX_SKIDHandle, Plexo::FX_SKIDId, data);
    // Raised even if no instance could be made, so the pointer has to be tested along with the
    // flag.
    m_bIsEnabled = true;
}

void CARSFX_Skids::ProcessUpdate()
{
    if (!m_bIsEnabled || m_pSkidControl == nullptr)
        return;
    FX_SKIDStruct &skid = m_pSkidControl->data;
    skid.vOL_Fwd = std::clamp(GetDMixOutput(eVOL_SKIDS_LEFT_FWD, DMX_VOL), 0, kQ15Full);
    skid.vOL_Side = std::clamp(GetDMixOutput(eVOL_SKIDS_LEFT_SIDE, DMX_VOL), 0, kQ15Full);
    skid.vOL_Back = std::clamp(GetDMixOutput(eVOL_SKIDS_LEFT_BACK, DMX_VOL), 0, kQ15Full);
    skid.filter_Effects_Wet_FX = std::clamp(GetDMixOutput(eVOL_SKIDS_REVERB, DMX_VOL), 0, kQ15Full);
    skid.pITCH_OFFSET = std::clamp(GetDMixOutput(ePCH_SKIDS, DMX_PITCH), -kPitchOffsetMax, kPitchOffsetMax);
    skid.azimuth = std::clamp(GetDMixOutput(eAZI_SKIDS_LEFT, DMX_AZIM), 0, kAzimuthMax);
    const JVX_CarState *car = GetPhysCar();
    // Without a car, speed and steer keep the values of the last update.
    if (car != nullptr)
    {
        // The length has no sign, so reversing counts as speed too: 20 m/s is 44.7 mph and is
        // stored as 44.
        skid.sPEED = ClampToInt(Sound::ExactLength(car->mVel0) * kMetresPerSecondToMPH, 0, kMaxSpeed);
        skid.uNDERSTEER = ClampToInt(car->mUndersteer, 0, kMaxSteer);
        skid.oVERSTEER = ClampToInt(car->mOversteer, 0, kMaxSteer);
    }
    SetWheelParams(skid);
    CarSfx::CommitPlexo(*m_pSkidControl);
}

// Writes only to the struct passed in and leaves the commit to the caller, so wheel data and
// levels go out together.
void CARSFX_Skids::SetWheelParams(FX_SKIDStruct &skid) const
{
    const SFXCTL_Wheel *wheel = m_pWheelCtl;
    skid.surface = 0;
    if (wheel != nullptr)
    {
        // The side with the higher type wins: 2 and 4 give 4. The cap is applied while the value
        // is still unsigned, so a huge one becomes 5 before the conversion to int and cannot turn
        // negative.
        const unsigned int type = std::max(SkidSurface(wheel->LeftSideTerrain), SkidSurface(wheel->RightSideTerrain));
        skid.surface = static_cast<int>(std::min(type, static_cast<unsigned int>(kMaxSurface)));
    }
    // With both sides in the air the slips and loads are cleared, or the last skid would go on
    // sounding through a jump. The surface found above is kept.
    if (wheel == nullptr || !(wheel->RightSideTouchingGround || wheel->LeftSideTouchingGround))
    {
        skid.front_FB = skid.front_LR = skid.front_Load = 0;
        skid.back_FB = skid.back_LR = skid.back_Load = 0;
        return;
    }
    // Wheels 0 and 1 are the front pair, 2 and 3 the back pair; x is the slip along the car and y
    // the slip across it.
    const bVector2 *slip = wheel->m_NormWheelSlip;
    skid.front_FB = Mean(slip[0].x, slip[1].x, -kMaxSlip, kMaxSlip);
    skid.front_LR = Mean(slip[0].y, slip[1].y, -kMaxSlip, kMaxSlip);
    skid.back_FB = Mean(slip[2].x, slip[3].x, -kMaxSlip, kMaxSlip);
    skid.back_LR = Mean(slip[2].y, slip[3].y, -kMaxSlip, kMaxSlip);
    skid.front_Load = Mean(wheel->m_fLoad[0], wheel->m_fLoad[1], 0, kMaxLoad);
    skid.back_Load = Mean(wheel->m_fLoad[2], wheel->m_fLoad[3], 0, kMaxLoad);
}

void CARSFX_Skids::UpdateMixerOutputs()
{
    // Without an instance the output words keep what was last written.
    if (m_pSkidControl == nullptr || m_pOutPutBlock == nullptr)
        return;
    const FX_SKIDStruct &skid = m_pSkidControl->data;
    // The stronger axle counts, whatever its sign: -512 in front and 300 at the back give 512 * 32
    // = 16384. Full slip, 1023, gives 32736, just inside the Q15 range.
    const int f = std::clamp(kSlipToLevel * std::max(std::abs(skid.front_FB), std::abs(skid.back_FB)), 0, kQ15Full);
    const int l = std::clamp(kSlipToLevel * std::max(std::abs(skid.front_LR), std::abs(skid.back_LR)), 0, kQ15Full);
    SetOutputValue(0, f);
    SetOutputValue(2, f);
    // The word last published is also the starting point of the smoothing, so nothing else may
    // write words 1 and 3. Words 0 and 2 above take the new level at once.
    SetOutputValue(1, smooth(m_pOutPutBlock[1], l, kSideLevelStep));
    SetOutputValue(3, smooth(m_pOutPutBlock[3], std::max(f, l), kOverallLevelStep));
}

void CARSFX_Skids::Detach()
{
    // The enabled flag stays set here, unlike in Destroy; the pointer test in ProcessUpdate is
    // what keeps a detached object idle.
    CarSfx::ReleasePlexo(m_pSkidControl);
}

void CARSFX_Skids::Destroy()
{
    CarSfx::ReleasePlexo(m_pSkidControl);
    m_bIsEnabled = false;
}

// ---- spark chatter ----

CARSFX_SparkChatter::CARSFX_SparkChatter() : m_CarID(NextSparkChatterID())
{
    // Each client gets the same block as its data, since the callbacks are static and reach the
    // object through m_pThis.
    SparkChatOutputInstance &clients = SparkChatOutputClients;
    clients.m_pThis = this;
    clients.CreateClient.pClientFunc = &SparkChatCreateCallBack;
    clients.CreateClient.pClientData = &clients;
    // No function is set yet; SparkChatCreateCallBack fills it in once it has found the matching
    // output instance.
    clients.UpdateClient.pClientData = &clients;
    clients.DestroyClient.pClientFunc = &SparkChatDestroyCallBack;
    clients.DestroyClient.pClientData = &clients;
}

CARSFX_SparkChatter::~CARSFX_SparkChatter()
{
    CARSFX_SparkChatter::Destroy();
}

int CARSFX_SparkChatter::GetController(int i)
{
    return SFXCTL::AskController(i, kSparkChatterNeeds);
}

void CARSFX_SparkChatter::AttachController(SFXCTL *c)
{
    if (!SFXCTL::KeepController(c, SFXCTL_SHIFT, m_pShiftingCTL))
        SFXCTL::KeepController(c, SFXCTL_3DCARPOS, m_p3DCarPosCtl);
}

void CARSFX_SparkChatter::SetupSFX(CSTATE_Base *pStateBase)
{
    CARSFX::SetupSFX(pStateBase);
    // Without a car the engine description is not set, and the users of that pointer fall back to
    // 0 when it is null.
    if (m_pJVXCar == nullptr)
        return;
    m_UGL = m_pJVXCar->GetEngineUpgradeLevel();
    // Points into the car's own data, so the car has to outlive its use here.
    m_pSweetnersData = &m_pJVXCar->mEngineInfo;
}

void CARSFX_SparkChatter::InitSFX()
{
    SndBase::InitSFX();
    // A second start keeps one instance, not two.
    CarSfx::ReleasePlexo(m_pSparkChatterControl);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
    CAR_SputterStruct data{};
    const int carID = m_pSweetnersData != nullptr ? CarSfx::IntAttrib(*m_pSweetnersData, EngineAudioKeys::kCarID) : 0;
    data.car_class = std::clamp(carID, 0, kMaxCarClass);
    // The key by which SparkChatCreateCallBack recognises the output that belongs to this sputter.
    data.car_id = m_CarID;
    m_pSparkChatterControl = CarSfx::CreatePlexo(Plexo::gCAR_SputterHandle, Plexo::CAR_SputterId, data);
    // Left disabled on purpose: nothing raises the back-fire request the enabled object answers.
}

void CARSFX_SparkChatter::UpdateParams(float)
{
    if (!m_bIsEnabled || m_pSparkChatterControl == nullptr || m_pStateBase == nullptr ||
        m_pStateBase->m_eStateType != eMM_PLAYERCAR)
        return;
    auto *tuner = dynamic_cast<JVXTunerCar *>(m_pStateBase);
    // In a gear other than neutral or first the request is left standing, so it can still be
    // answered after a change down.
    if (tuner == nullptr || !tuner->PlayBackFire || (tuner->CurGear != G_NEUTRAL && tuner->CurGear != G_FIRST))
        return;
    CAR_SputterStruct &sputter = m_pSparkChatterControl->data;
    // The trigger has to fall before it can rise again. If it is still 1, this call only lowers it
    // and keeps the request, and the next call clears the request and raises it.
    if (sputter.force_Trigger == 1)
        sputter.force_Trigger = 0;
    else
    {
        tuner->PlayBackFire = false;
        sputter.force_Trigger = 1;
    }
    CarSfx::CommitPlexo(*m_pSparkChatterControl);
}

void CARSFX_SparkChatter::ProcessUpdate()
{
    if (m_pSparkChatterControl == nullptr)
        return;
    CAR_SputterStruct &sputter = m_pSparkChatterControl->data;
    sputter.cOMMON_PARAMETERS_AZIMUTH = std::clamp(GetDMixOutput(eAZI_SPARKCHATTER, DMX_AZIM), 0, kAzimuthMax);
    sputter.cOMMON_PARAMETERS_PITCH_OFFSET = 0;
    sputter.cOMMON_PARAMETERS_ROTATION = 0;
    // Ends a trigger raised in UpdateParams, so it does not last beyond this commit.
    sputter.force_Trigger = 0;
    const JVXCar *car = m_pJVXCar;
    sputter.rPM = car != nullptr ? ClampToInt(car->PhysRPM, 0, kMaxRPM) : 0;
    // A torque of 50 gives 512.
    sputter.tORQUE = car != nullptr ? ClampToInt(car->PhysTRQ * kTorqueScale, 0, kMaxTorque) : 0;
    const int64_t level = m_pSweetnersData != nullptr ? CarSfx::IntAttrib(*m_pSweetnersData, kVol_Sputters) : 0;
    // A Q15 product: 16384 times a level of 16384, shifted by 15, is 8192. The level is 64 bits
    // wide, so the product cannot overflow before the shift. Without an engine description the
    // level is 0 and the sputter is silent.
    const int64_t volume = (GetDMixOutput(eVOL_SPARKCHATTER_MAIN, DMX_VOL) * level) >> 15;
    sputter.vOL = static_cast<int32_t>(std::clamp<int64_t>(volume, 0, kQ15Full));
    sputter.accel_true = car != nullptr && car->bIsAccelerating ? 1 : 0;
    sputter.shifting_true = m_pShiftingCTL != nullptr && m_pShiftingCTL->eShiftState != SHFT_NONE ? 1 : 0;
    CarSfx::CommitPlexo(*m_pSparkChatterControl);
}

void CARSFX_SparkChatter::UpdateMixerOutputs()
{
    // Word 2 tells whether there is a volume at all. At zero only that word drops; word 0 keeps
    // the last volume written.
    if (BlipVol != 0)
    {
        SetOutputValue(2, kQ15Full);
        SetOutputValue(0, BlipVol);
    }
    else
        SetOutputValue(2, 0);
}

void CARSFX_SparkChatter::Destroy()
{
    // The output's clients come off before the sputter goes, so that the release cannot reach this
    // object through them.
    UnsubscribeOutput();
    CarSfx::ReleasePlexo(m_pSparkChatterControl);
    m_pShiftingCTL = nullptr;
}

void CARSFX_SparkChatter::ReceiveSparkChatterInputs(const Plexo::Parameter *data)
{
    BlipVol = data[0].iVal; // CAR_SputOutputStruct::volume
}

void CARSFX_SparkChatter::SparkChatCreateCallBack(Plexo::Class *instance, Plexo::Parameter *data, void *client)
{
    auto *clients = static_cast<SparkChatOutputInstance *>(client);
    const auto *output = reinterpret_cast<const CAR_SputOutputStruct *>(data);
    // Other cars' outputs arrive here too; only the one with this object's id is followed.
    if (instance == nullptr || output == nullptr || output->car_id != clients->m_pThis->m_CarID)
        return;
    // Once matched, the object stops listening for new instances and so follows one output at a
    // time.
    Plexo::Class::UnsubscribeConstructor(&Plexo::gCAR_SputOutputHandle, &clients->CreateClient);
    clients->UpdateClient.pClientFunc = &SparkChatUpdateCallBack;
    instance->SubscribeMemberData(&clients->UpdateClient);
    instance->SubscribeDestructor(&clients->DestroyClient);
    // Remembered so that UnsubscribeOutput knows which instance to take the clients off.
    clients->m_pOutput = instance;
}

void CARSFX_SparkChatter::SparkChatUpdateCallBack(Plexo::Parameter *data, void *client)
{
    static_cast<SparkChatOutputInstance *>(client)->m_pThis->ReceiveSparkChatterInputs(data);
}

void CARSFX_SparkChatter::SparkChatDestroyCallBack(Plexo::Class *, void *client)
{
    auto *clients = static_cast<SparkChatOutputInstance *>(client);
    // Runs before the clients are dropped, so the last reported volume is published once more.
    clients->m_pThis->UpdateMixerOutputs();
    clients->m_pThis->UnsubscribeOutput();
}

void CARSFX_SparkChatter::UnsubscribeOutput()
{
    SparkChatOutputInstance &clients = SparkChatOutputClients;
    // The clients live in this object: none may stay on an output instance that outlives it.
    if (clients.m_pOutput != nullptr)
    {
        Plexo::Class *output = clients.m_pOutput;
        // Cleared before the clients come off. Destroy, the destructor and the destroy callback
        // can all lead here, and each later call finds null and does nothing.
        clients.m_pOutput = nullptr;
        output->UnsubscribeMemberData(&clients.UpdateClient);
        output->UnsubscribeDestructor(&clients.DestroyClient);
    }
}
