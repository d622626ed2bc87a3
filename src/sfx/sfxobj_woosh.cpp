/*
 * Turns a close pass into one short stitched sample: a speed becomes an intensity, intensity and
 * the kind of thing passed become a stitch index, and a heap-allocated wrapper plays that stitch.
 * The drive-by object starts its sample in InitSFX, while the traffic object decides in
 * UpdateParams whether one is due. In both, ProcessUpdate then feeds mixer levels to the wrapper
 * and drops the start words. The truck object reuses the traffic logic and swaps the distance test
 * and the choice of kind through virtual calls. Each object owns at most one wrapper, which Detach
 * deletes.
 */
#include "sfx/sfxobj_woosh.h"

#include "attrib/attrib_key.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/snd_camera.h"
#include "audio/sound_control.h"
#include "base/bmath.h"
#include "sfx/carsfx_engine.h"
#include "sfx/carsfx_traffic.h"
#include "sfx/sfxctl_position.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using EngineLevels::kQ15Full;

Slope g_WooshVol_vs_Vel(0.0f, 1.0f, 18.0f, 45.0f);

int SFXObj_Woosh::s_WooshCounter = 0;
int CARSFX_TrafficWoosh::s_WooshCounter = 0;

SndBase::TypeInfo SFXObj_Woosh::s_TypeInfo = {SndID::Type(eMM_DRIVEBY, eDRIVEBYSFX_WOOSH), "SFXObj_Woosh",
                                              &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_Woosh>};
SndBase::TypeInfo CARSFX_TrafficWoosh::s_TypeInfo = {SndID::Type(eMM_TRAFFIC, eTRAFFICSFX_WOOSH), "CARSFX_TrafficWoosh",
                                                     &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_TrafficWoosh>};
SndBase::TypeInfo CARSFX_TruckWoosh::s_TypeInfo = {SndID::Type(eMM_TRUCK, eCARSFX_DRIVEBY), "CARSFX_TruckWoosh",
                                                   &CARSFX_TrafficWoosh::s_TypeInfo, &SndCreate<CARSFX_TruckWoosh>};

namespace
{
constexpr int kUnchangedPitch = 4096;
constexpr int kIntensityScale = 256; // output word 12 per unit of intensity
constexpr int kWooshNeeds[] = {SFXCTL_3DWOOSH_POS};
constexpr int kTruckWooshNeeds[] = {SFXCTL_3DTRAILERPOS};
const uint32_t kWooshTypeKey = Attrib::StringHash32("WooshType");

bVector3 PositionOf(const JVX_CarState &car)
{
    const bVector4 &p = car.GetPosition();
    return bVector3(p.x, p.y, p.z);
}
} // namespace

// ---- the block table ----

void GetWooshBlockSizeParams(eDRIVE_BY_TYPE type, STICH_WHOOSH_TYPE &first, int &blocks, STICH_WHOOSH_TYPE &variants)
{
    struct Block
    {
        STICH_WHOOSH_TYPE first;
        int blocks;
        int variants;
    };
    // DRIVE_BY_OVERPASS_IN ends up here too, as does a number from a car's attributes that matches
    // no case below.
    Block block = {WHSH_Bridge_Slow_01, 3, 3}; // every type without blocks of its own
    switch (type)
    {
        case DRIVE_BY_TREE:
            block = {WHSH_Tree_Slow_01, 3, 6};
            break;
        case DRIVE_BY_LAMPPOST:
            block = {WHSH_Post_Slow_01, 3, 6};
            break;
        case DRIVE_BY_SMOKABLE:
            block = {WHSH_Smack_Med_01, 2, 6};
            break;
        case DRIVE_BY_TUNNEL_IN:
            block = {WHSH_Tunnel_Slow_01, 3, 3};
            break;
        case DRIVE_BY_TUNNEL_OUT:
        case DRIVE_BY_OVERPASS_OUT:
            block = {WHSH_TunOut_Med_01, 2, 3};
            break;
        case DRIVE_BY_AI_CAR:
        case DRIVE_BY_TRAFFIC:
            block = {WHSH_Traf_Med_01, 2, 6};
            break;
        case DRIVE_BY_PRE_COL:
            block = {WHSH_Pre_Med_01, 2, 3};
            break;
        case DRIVE_BY_CAMERA_BY:
            // This is the third block of the lamp post stitches (9 + 2 x 6 = 21), so a camera-by
            // plays from it whatever its intensity.
            block = {WHSH_Post_Fast_01, 1, 6};
            break;
        default:
            break;
    }
    first = block.first;
    blocks = block.blocks;
    // The enum type only carries a count here: 6 means six variants, not a stitch index.
    variants = static_cast<STICH_WHOOSH_TYPE>(block.variants);
}

namespace Woosh
{
float Intensity(float level)
{
    const float v = std::clamp(level, 0.0f, kMaxLevel);
    return std::clamp(v * kMaxIntensity, 0.0f, kMaxIntensity);
}

// The index is the first stitch, plus whole blocks skipped by intensity, plus the variant. A tree
// at intensity 56.4 with counter 8 gives k = 2 and block int(56.4 x 3 / 128) = 1, so 57 + 1 x 6 +
// 2 = 65. Dividing by 128 keeps the block below the block count even at 127, so the index never
// runs into the next kind's stitches.
int StitchIndex(eDRIVE_BY_TYPE type, float intensity, int &counter)
{
    STICH_WHOOSH_TYPE first;
    STICH_WHOOSH_TYPE variants;
    int blocks = 0;
    GetWooshBlockSizeParams(type, first, blocks, variants);
    // The counter is shared by kinds with 3 and 6 variants, so it is wrapped by the current kind
    // before use. A stored 6 gives variant 0 in either case.
    const int k = counter % variants;
    counter = k + 1;
    return first + static_cast<int>(intensity * static_cast<float>(blocks) / 128.0f) * variants + k;
}

const SND_Stich *Find(int index)
{
    cSTICH_PlayBack *playback = g_pJVXSound != nullptr ? g_pJVXSound->m_pSTICH_Playback : nullptr;
    return playback != nullptr ? playback->GetStich(STICH_TYPE_WOOSH, index) : nullptr;
}

// The caller owns the wrapper returned and must delete it; both woosh classes do so in Detach.
cStichWrapper *Start(const SND_Stich *stich, const SND_Params &params)
{
    if (stich == nullptr)
        return nullptr;
    cStichWrapper *woosh = new cStichWrapper(*stich);
    if (woosh != nullptr)
        woosh->Play(&params);
    return woosh;
}
} // namespace Woosh

// ---- the drive-by woosh ----

SFXObj_Woosh::SFXObj_Woosh() : m_SndParams{0, kQ15Full, kUnchangedPitch, 0, 0, 0} {}

SFXObj_Woosh::~SFXObj_Woosh()
{
    // Virtual calls in a destructor do not reach derived classes; the qualified name makes that
    // plain.
    SFXObj_Woosh::Detach();
}

int SFXObj_Woosh::GetController(int n)
{
    return SFXCTL::AskController(n, kWooshNeeds);
}

void SFXObj_Woosh::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_3DWOOSH_POS, m_p3DPos);
}

void SFXObj_Woosh::SetupSFX(CSTATE_Base *pStateBase)
{
    CARSFX::SetupSFX(pStateBase);
    // The result is null when the state is not a drive-by state, which is why the methods below
    // test it before use.
    m_pDriveByState = dynamic_cast<CSTATE_DriveBy *>(pStateBase);
}

int SFXObj_Woosh::VolumeOutput(eDRIVE_BY_TYPE type)
{
    switch (type)
    {
        case DRIVE_BY_LAMPPOST:
            return eVOL_WOOSH_LAMPPOST;
        case DRIVE_BY_SMOKABLE:
            return eVOL_WOOSH_SMOKABLE;
        case DRIVE_BY_TUNNEL_IN:
            return eVOL_WOOSH_TUNNEL_IN;
        case DRIVE_BY_TUNNEL_OUT:
            return eVOL_WOOSH_TUNNEL_OUT;
        case DRIVE_BY_OVERPASS_IN:
            return eVOL_WOOSH_OVERPASS_IN;
        case DRIVE_BY_OVERPASS_OUT:
            return eVOL_WOOSH_OVERPASS_OUT;
        case DRIVE_BY_AI_CAR:
            return eVOL_WOOSH_AI_CAR;
        case DRIVE_BY_BRIDGE:
            return eVOL_WOOSH_BRIDGE;
        case DRIVE_BY_CAMERA_BY:
            return eVOL_WOOSH_CAMERA_BY;
        default:
            // Traffic and pre-collision drive-bys play on the tree's volume: kept on purpose.
            return eVOL_WOOSH_TREE;
    }
}

// Starts the sample for the drive-by that the state describes. A closing speed of 31.5 m/s lies
// midway between 18 and 45, so the level is 0.5 and the intensity 63.5. Without a drive-by state
// nothing starts and no output word is raised.
void SFXObj_Woosh::InitSFX()
{
    CARSFX::InitSFX();
    // A second start keeps one woosh, not two.
    Detach();
    if (m_pDriveByState == nullptr)
        return;
    const stDriveByInfo &info = m_pDriveByState->m_DriveByInfo;
    if (m_p3DPos != nullptr)
    {
        m_p3DPos->AssignPositionVector(&m_pDriveByState->m_DriveByInfo.vLocation);
        m_p3DPos->AssignVelocityVector(nullptr);
    }
    // In pursuit breaker mode the fixed intensity below replaces this one, so closing speed no
    // longer matters there.
    float intensity = Woosh::Intensity(g_WooshVol_vs_Vel.GetValue(info.ClosingVelocity));
    if (g_pJVXSound != nullptr && g_pJVXSound->m_eSndGameMode == SND_PURSUITBREAKER)
        intensity = kPursuitBreakerIntensity;
    if (info.eDriveByType == DRIVE_BY_CAMERA_BY)
        SetOutputValue(TRIG_WOOSH_CAMERA_BY, kQ15Full);
    m_pStitchData = Woosh::Find(Woosh::StitchIndex(info.eDriveByType, intensity, s_WooshCounter));
    // The sample starts at volume 0 and gets its real levels from the mixer in the first
    // ProcessUpdate that finds it.
    m_SndParams.Vol = m_SndParams.Az = m_SndParams.Pitch = 0;
    m_pWooshStich = Woosh::Start(m_pStitchData, m_SndParams);
    SetOutputValue(TRIG_WOOSH_EVENT, kQ15Full);
    // The fraction is cut before scaling: 63.5 gives 63 x 256 = 16128. Unlike the two trigger
    // words, this one is not cleared in ProcessUpdate and keeps its value until the next start.
    SetOutputValue(TRIG_WOOSH_INTENSITY, std::clamp(static_cast<int>(intensity) * kIntensityScale, 0, kQ15Full));
}

// Only the state is released here; the wrapper itself is deleted by this object's own Detach.
void SFXObj_Woosh::UpdateParams(float)
{
    if (m_pDriveByState == nullptr || !m_pDriveByState->IsAttached())
        return;
    // A woosh that could not be had frees the state too; it would otherwise hold the drive-by (and
    // refuse every report near its place) until a drive-by of higher rank came.
    if (m_pWooshStich == nullptr || !m_pWooshStich->IsPlaying())
        m_pDriveByState->Detach();
}

void SFXObj_Woosh::ProcessUpdate()
{
    // Both words are cleared ahead of the early return, so a trigger ends even if no sample could
    // be started.
    SetOutputValue(TRIG_WOOSH_EVENT, 0);
    SetOutputValue(TRIG_WOOSH_CAMERA_BY, 0);
    if (m_pDriveByState == nullptr || !m_pDriveByState->IsAttached() || m_pWooshStich == nullptr)
        return;
    m_SndParams.Pitch = GetDMixOutput(ePCH_WOOSH, DMX_PITCH);
    m_SndParams.Az = GetDMixOutput(eAZI_WOOSH, DMX_AZIM);
    // The type is looked up on every update because each kind of drive-by has its volume on its
    // own mixer output, while pitch, azimuth and reverb are common to them.
    m_SndParams.Vol = GetDMixOutput(VolumeOutput(m_pDriveByState->m_DriveByInfo.eDriveByType), DMX_VOL);
    m_SndParams.RVerb = GetDMixOutput(eRVB_WOOSH, DMX_VOL);
    m_pWooshStich->Update(&m_SndParams);
}

void SFXObj_Woosh::Detach()
{
    // Deleting null does nothing, so Detach, Destroy and the destructor may follow one another in
    // any order.
    delete m_pWooshStich;
    m_pWooshStich = nullptr;
}

void SFXObj_Woosh::Destroy()
{
    Detach();
}

// ---- the traffic woosh ----

CARSFX_TrafficWoosh::~CARSFX_TrafficWoosh()
{
    CARSFX_TrafficWoosh::Detach();
}

void CARSFX_TrafficWoosh::Detach()
{
    delete m_DriveByWoosh;
    m_DriveByWoosh = nullptr;
}

void CARSFX_TrafficWoosh::Destroy()
{
    Detach();
}

bool CARSFX_TrafficWoosh::IsPlayerCarInRadius()
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return false;
    bVector3 position = PositionOf(*car);
    return GetPlayerCarInRadius(position, kPlayerRadius) != nullptr;
}

int CARSFX_TrafficWoosh::GetWooshSample()
{
    const JVX_CarState *car = GetPhysCar();
    return car != nullptr ? CarSfx::IntAttrib(car->mAttributes, kWooshTypeKey) : 0;
}

// Height is left out, and the result is a length, so it tells neither approach from departure nor
// side from front. Cars meeting head-on at 30 and 20 m/s give 50; side by side at equal speed they
// give 0.
float CARSFX_TrafficWoosh::GetPlayerSpeedRelativeToUs() const
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return 0.0f;
    const bVector3 position = PositionOf(*car);
    const JVX_CarState *player = GetClosestPlayerCar(&position);
    if (player == nullptr)
        return 0.0f;
    const bVector3 relative(car->mVel0.x - player->mVel0.x, car->mVel0.y - player->mVel0.y, 0.0f);
    return Sound::ExactLength(relative);
}

// Starts a woosh when the state is attached, the car is simulated, no woosh is held, a player is
// near and fast enough, and the spacing has passed. The radius test and the sample choice are
// virtual, so the truck class changes both without repeating these conditions.
void CARSFX_TrafficWoosh::UpdateParams(float)
{
    const JVX_CarState *car = GetPhysCar();
    if (m_pStateBase == nullptr || !m_pStateBase->IsAttached() || m_DriveByWoosh != nullptr || car == nullptr ||
        !car->mSimUpdating)
        return;
    if (!IsPlayerCarInRadius())
        return;
    const float relative = GetPlayerSpeedRelativeToUs();
    if (relative <= kMinRelativeSpeed)
        return;
    const float now = m_pStateBase->GetCurTime();
    // Despite its name the member holds a point in time, not a duration. Its initial -10 lets the
    // first woosh start at state time 0, as -10 + 3 is not above 0.
    if (tSinceLastWoosh + kSpacing > now)
        return;
    // At 40 m/s the level is 30 x 0.02 = 0.6 and the intensity 76.2, which picks the second of two
    // traffic blocks. The level reaches its cap at 59.5 m/s.
    const float intensity = Woosh::Intensity((relative - kMinRelativeSpeed) * kLevelPerSpeed);
    const int index = Woosh::StitchIndex(static_cast<eDRIVE_BY_TYPE>(GetWooshSample()), intensity, s_WooshCounter);
    const SND_Params params = {index, 0, 0, 0, 0, 0};
    m_DriveByWoosh = Woosh::Start(Woosh::Find(index), params);
    // The time and the start word are set even if Start returned null, so a failed start also
    // waits out the spacing instead of being tried again on every update.
    tSinceLastWoosh = now;
    SetOutputValue(kStartWord, kQ15Full);
}

void CARSFX_TrafficWoosh::ProcessUpdate()
{
    SetOutputValue(kStartWord, 0);
    if (m_DriveByWoosh == nullptr)
        return;
    const SND_Params params = {0,
                               GetDMixOutput(eVOL_TRAFFIC_WOOSH, DMX_VOL),
                               GetDMixOutput(ePCH_TRAFFIC_ENG, DMX_VOL), // the raw 15-bit value
                               GetDMixOutput(eAZI_TRAFFIC_ENG, DMX_AZIM),
                               0,
                               0};
    m_DriveByWoosh->Update(&params);
    // The woosh is dropped as soon as the speed difference falls to the minimum, the sample ends
    // or the game pauses. A paused woosh is not resumed; UpdateParams has to start a new one.
    if (!(GetPlayerSpeedRelativeToUs() > kMinRelativeSpeed && m_DriveByWoosh->IsPlaying() && !g_JVXIsPaused()))
        Detach();
}

// ---- the truck woosh ----

int CARSFX_TruckWoosh::GetController(int n)
{
    return SFXCTL::AskController(n, kTruckWooshNeeds);
}

void CARSFX_TruckWoosh::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_3DTRAILERPOS, m_p3DTrailerPos);
}

void CARSFX_TruckWoosh::InitSFX()
{
    CARSFX::InitSFX();
    if (m_p3DTrailerPos != nullptr)
    {
        // The controller gets the addresses of these members, and UpdateParams rewrites them in
        // place.
        m_p3DTrailerPos->AssignPositionVector(&m_vTrailerPos);
        m_p3DTrailerPos->AssignVelocityVector(&m_vTrailerVel);
    }
}

// The trailer's place must be refreshed before the base class runs, because the base calls this
// class's IsPlayerCarInRadius, which measures from m_vTrailerPos. If the trailer has no matrix,
// the last place and velocity stay.
void CARSFX_TruckWoosh::UpdateParams(float dt)
{
    const JVX_CarState *car = GetPhysCar();
    if (car != nullptr && car->mContext == Sound::CONTEXT_TRACTOR && car->mTrailerID != 0)
    {
        m_TrailerRef.Set(car->mTrailerID);
        if (const bMatrix4 *trailer = m_TrailerRef.GetMatrix())
        {
            m_vTrailerPos = bVector3(trailer->v3.x, trailer->v3.y, trailer->v3.z);
            m_vTrailerVel = car->mVel0;
        }
    }
    CARSFX_TrafficWoosh::UpdateParams(dt);
}

bool CARSFX_TruckWoosh::IsPlayerCarInRadius()
{
    return GetPlayerCarInRadius(m_vTrailerPos, kPlayerRadius) != nullptr;
}

// Besides choosing the kind, this sets the crossing word, so calling it has an effect on the mixer
// side. The base class calls it only once a woosh is due, and the word then holds until the next
// one.
int CARSFX_TruckWoosh::GetWooshSample()
{
    const JVX_CarState *car = GetPhysCar();
    const bVector3 position = car != nullptr ? PositionOf(*car) : m_vTrailerPos;
    const JVX_CarState *player = car != nullptr ? GetClosestPlayerCar(&position) : nullptr;
    if (player == nullptr)
        return DRIVE_BY_TREE;
    const bVector3 forward(player->mMatrix.v0.x, player->mMatrix.v0.y, player->mMatrix.v0.z);
    bVector3 along;
    bNormalize(&along, &m_vTrailerVel);
    // The absolute value treats the same and the opposite direction alike. At 60 degrees the
    // cosine is 0.5 and the pass counts as ordinary traffic; at 85 degrees it is about 0.09 and
    // counts as crossing.
    if (std::fabs(bDot(&forward, &along)) >= kCrossingCosine)
    {
        SetOutputValue(kBigWooshWord, 0);
        return DRIVE_BY_AI_CAR;
    }
    SetOutputValue(kBigWooshWord, kQ15Full);
    // The car cannot be null here, since a null car leaves player null and has already returned.
    return CarSfx::IntAttrib(car->mAttributes, kWooshTypeKey);
}
