/*
 * Drives two wind sounds for a player car. The wind noise gets its instance in InitSFX; its
 * UpdateParams turns the car's speed into one fraction that sets loudness, cross-fade and how near
 * two virtual sources sit to the left and right of the car, where the position controllers pick
 * them up. The wind weather creates its instance on the first update and scales its level by
 * speed. In both, ProcessUpdate combines the mixer levels with what UpdateParams stored and
 * commits the result.
 */
#include "sfx/carsfx_wind.h"

#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "render/eview.h"
#include "sfx/sfxctl_position.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kQ15Full = 32767;
constexpr int kAzimuthMax = 65535;
constexpr int kPitchMax = 16384;
constexpr float kMetresPerSecondToMPH = 2.23699f;

constexpr int kWindNeeds[] = {SFXCTL_3DRIGHTWIND, SFXCTL_3DLEFTWIND};

// The mixer's level v weighted by the Q15 weight w.
int Weighted(int v, int w)
{
    // With both values inside Q15 the product fits an int: 16384 by 16384 gives 8192.
    return std::clamp((v * w) >> 15, 0, kQ15Full);
}

// Where a source lies at angle a and distance r from the car heading (hx, hy).
bVector2 Offset(unsigned short a, float r, float hx, float hy)
{
    // Turns the heading by a and stretches it to r, so angle 0 lies straight ahead. r is a true
    // distance only if (hx, hy) has unit length.
    const float c = bCos(a);
    const float s = bSin(a);
    return {r * (c * hx - s * hy), r * (s * hx + c * hy)};
}
} // namespace

SndBase::TypeInfo CARSFX_WindNoise::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_WINDNZ), "CARSFX_WindNoise",
                                                  &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_WindNoise>};
SndBase::TypeInfo CARSFX_WindWeather::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_WINDWEATHER),
                                                    "CARSFX_WindWeather", &SFX_Base::s_TypeInfo,
                                                    &SndCreate<CARSFX_WindWeather>};

// Takes the speed in mph and returns the factor on the weather wind's mixer level.
Slope WeatherWindVolSlope(1.0f, 0.25f, 0.0f, 70.0f);

// ---- wind noise ----

CARSFX_WindNoise::~CARSFX_WindNoise()
{
    CARSFX_WindNoise::Destroy();
}

int CARSFX_WindNoise::GetController(int i)
{
    return SFXCTL::AskController(i, kWindNeeds);
}

void CARSFX_WindNoise::AttachController(SFXCTL *c)
{
    if (!SFXCTL::KeepController(c, SFXCTL_3DLEFTWIND, m_p3DLeftWindPos))
        SFXCTL::KeepController(c, SFXCTL_3DRIGHTWIND, m_p3DRightWindPos);
}

void CARSFX_WindNoise::SetupSFX(CSTATE_Base *pStateBase)
{
    CARSFX::SetupSFX(pStateBase);
    m_stWindParams[0].nCurrentChannel = 0;
    m_stWindParams[1].nCurrentChannel = 1;
}

void CARSFX_WindNoise::InitSFX()
{
    if (IsSoundEnabled == 0)
        return;
    SndBase::InitSFX();
    IsInitialized = true;
    m_nLastTickUpdate = bGetTicker();
    // A second start keeps one instance, not two.
    CarSfx::ReleasePlexo(m_pPlexoWind);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
    // The volumes start at zero, so the sound is silent until ProcessUpdate sets them. lowPass and
    // panning_Depth are not written again there and keep these values.
    FX_WINDStruct data{};
    data.pitch = 4096;
    data.lowPass = 25000;
    data.fX_Dry = kQ15Full;
    data.panning_Depth = 15;
    m_pPlexoWind = CarSfx::CreatePlexo(Plexo::gFX_WINDHandle, Plexo::FX_WINDId, data);
    // A missing controller leaves its source unplaced; the other still follows its own.
    if (m_p3DLeftWindPos != nullptr)
    {
        // The controller gets the address once; afterwards PlaceSources moves the source just by
        // writing the member, so this object has to stay in place while the controller uses it.
        m_p3DLeftWindPos->AssignPositionVector(&m_v3CarBaseLeftPos);
        m_p3DLeftWindPos->AssignDirectionVector(nullptr);
    }
    if (m_p3DRightWindPos != nullptr)
    {
        m_p3DRightWindPos->AssignPositionVector(&m_v3CarBaseRightPos);
        m_p3DRightWindPos->AssignDirectionVector(nullptr);
    }
    m_bIsEnabled = true;
}

void CARSFX_WindNoise::Destroy()
{
    CarSfx::ReleasePlexo(m_pPlexoWind);
}

void CARSFX_WindNoise::UpdateParams(float)
{
    if (!m_bIsEnabled)
        return;
    const unsigned int now = bGetTicker();
    m_fmsTickDiff = bGetTickerDifference(m_nLastTickUpdate, now);
    m_nLastTickUpdate = now;
    // Without the first player's camera the sources keep their places and the levels their weights.
    if (eGetView(EVIEW_PLAYER1)->pCamera == nullptr)
        return;
    const JVX_CarState *car = GetPhysCar();
    if (car != nullptr)
        PlaceSources(*car);
}

void CARSFX_WindNoise::PlaceSources(const JVX_CarState &car)
{
    const float v = Sound::ExactLength(car.mVel0);
    // Speeds below kMinSpeed or above 40 are replaced by a limit, which bounds t. With t at 0.25
    // the volume weight is 8191 and the radius three quarters of kMaxRadius: faster means louder
    // and closer.
    const float s = v < kMinSpeed ? kMinSpeed : (v > 40.0f ? kMaxSpeed : v);
    const float t = s * kSpeedToT;
    m_stWindParams[0].nCrossFadeWeight = static_cast<int>(t * kMaxIntensity);
    const auto a = static_cast<unsigned short>(kBaseAngle + static_cast<int>(t * kAngleSpan));
    m_nVelocityWeightedVolume = static_cast<int>(t * static_cast<double>(kQ15Full));
    m_fcurwindradius = (1.0f - t) * kMaxRadius;
    const float sphere = m_pJVXCar != nullptr ? m_pJVXCar->m_fSphereRadius : 0.0f;
    // As speed rises the radius could shrink into the car, so the car's sphere radius times
    // kSphereMargin replaces it. Without a car state the sphere is 0 and sets no such floor.
    if (m_fcurwindradius < sphere)
        m_fcurwindradius = sphere * kSphereMargin;

    const float hx = car.mMatrix.v0.x;
    const float hy = car.mMatrix.v0.y;
    const bVector4 &p = car.mMatrix.v3;
    // The mirror of a across the heading, relying on a 16-bit angle that wraps once a turn: 0x2000
    // gives 0xDFFF.
    const auto b = static_cast<unsigned short>(0xFFFF - a);
    const bVector2 left = Offset(a, m_fcurwindradius, hx, hy);
    const bVector2 right = Offset(b, m_fcurwindradius, hx, hy);
    for (const WindParams &params : m_stWindParams)
    {
        if (params.nCurrentChannel == 0)
            m_v3CarBaseLeftPos = {p.x + left.x, p.y + left.y, p.z};
        else
            m_v3CarBaseRightPos = {p.x + right.x, p.y + right.y, p.z};
    }
}

void CARSFX_WindNoise::ProcessUpdate()
{
    if (!m_bIsEnabled || m_pPlexoWind == nullptr)
        return;
    const int w = m_nVelocityWeightedVolume;
    FX_WINDStruct &wind = m_pPlexoWind->data;
    wind.volume_left = Weighted(GetDMixOutput(eVOL_WINDNOISE_LEFT_VOL, DMX_VOL), w);
    wind.volume_right = Weighted(GetDMixOutput(eVOL_WINDNOISE_RIGHT_VOL, DMX_VOL), w);
    wind.rumble_Volume = Weighted(GetDMixOutput(eVOL_WINDNOISE_RUMBLE, DMX_VOL), w);
    wind.pitch = std::clamp(GetDMixOutput(ePCH_WINDNOISE_PITCH, DMX_PITCH), 0, kPitchMax);
    wind.azimuth_left = std::clamp(GetDMixOutput(eAZI_WINDNOISE_LEFT_AZI, DMX_AZIM), 0, kAzimuthMax);
    wind.azimuth_right = std::clamp(GetDMixOutput(eAZI_WINDNOISE_RIGHT_AZI, DMX_AZIM), 0, kAzimuthMax);
    wind.intensity = std::clamp(m_stWindParams[0].nCrossFadeWeight, 0, static_cast<int>(kMaxIntensity));
    wind.fX_Dry = kQ15Full;
    CarSfx::CommitPlexo(*m_pPlexoWind);
}

// ---- wind weather ----

CARSFX_WindWeather::~CARSFX_WindWeather()
{
    CARSFX_WindWeather::Destroy();
}

void CARSFX_WindWeather::Destroy()
{
    CarSfx::ReleasePlexo(m_pPlexoWind);
}

void CARSFX_WindWeather::UpdateParams(float)
{
    // Made on the first update and tried again on each later one while creation yields null.
    if (m_pPlexoWind == nullptr)
        Play();
    const JVX_CarState *car = GetPhysCar();
    // Without a car the speed counts as 0, so the scale is the slope's value at rest. A speed of
    // 20 m/s goes in as about 44.7 mph.
    const float v = car != nullptr ? Sound::ExactLength(car->mVel0) : 0.0f;
    WeatherSpeedScale = WeatherWindVolSlope.GetValue(v * kMetresPerSecondToMPH);
}

void CARSFX_WindWeather::Play()
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("SND: Plexo WindWeather");
    m_pPlexoWind =
        CarSfx::CreatePlexo(Plexo::gFX_WIND_WeatherHandle, Plexo::FX_WIND_WeatherId, FX_WIND_WeatherStruct{});
    refCnt = m_pPlexoWind != nullptr ? CarSfx::PlexoRefCount(*m_pPlexoWind) : 0;
}

void CARSFX_WindWeather::ProcessUpdate()
{
    if (m_pPlexoWind == nullptr)
        return;
    FX_WIND_WeatherStruct &weather = m_pPlexoWind->data;
    const float level = static_cast<float>(GetDMixOutput(eVOL_WINDWEATHER_MAIN, DMX_VOL)) * WeatherSpeedScale;
    // A mixer level of 20000 at a scale of 0.25 gives 5000; the clamp holds the result to Q15.
    weather.volume = std::clamp(static_cast<int>(level), 0, kQ15Full);
    weather.width = kWidth;
    weather.intensity = 0;
    CarSfx::CommitPlexo(*m_pPlexoWind);
}
