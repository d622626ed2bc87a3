/*
 * Keeps one rain bed in step with the view's rain intensity and asks for thunder in heavier rain.
 * UpdateParams reads the intensity, then starts the bed, begins its fade or counts the fade down
 * to Destroy; ProcessUpdate sets the levels of a held bed, also while it fades. Stop needs a bed
 * and Destroy clears bFadingOut, so that flag is true only while a record is held.
 */
#include "sfx/carsfx_rain.h"

#include "audio/car_sound_state.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/world_data_streaming.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "render/eview.h"
#include "sfx/sfxctl_tunnel.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "track/rain.h"

#include <algorithm>

SndBase::TypeInfo CARSFX_Rain::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_RAIN), "CARSFX_Rain",
                                             &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_Rain>};

namespace
{
constexpr int kRainNeeds[] = {SFXCTL_TUNNEL};
constexpr int kQ15Max = 32767;
constexpr int kLowPassOpen = 25000; // Hz
} // namespace

float CurrentRainIntensity()
{
    const Rain *rain = eGetView(EVIEW_PLAYER1)->Precipitation;
    return rain != nullptr ? rain->GetRainIntensity() : 0.0f;
}

CARSFX_Rain::~CARSFX_Rain()
{
    CARSFX_Rain::Destroy();
}

int CARSFX_Rain::GetController(int i)
{
    return SFXCTL::AskController(i, kRainNeeds);
}

void CARSFX_Rain::AttachController(SFXCTL *c)
{
    SFXCTL::KeepController(c, SFXCTL_TUNNEL, m_pTunnelCtl);
}

void CARSFX_Rain::Destroy()
{
    CarSfx::ReleasePlexo(m_pPlexoRain);
    bFadingOut = false;
}

void CARSFX_Rain::Play()
{
    // A call while a bed is held ends it at once, without a fade; UpdateParams avoids this by
    // calling only when there is none.
    if (m_pPlexoRain != nullptr)
    {
        Destroy();
        return;
    }
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName(this, GetTypeName(), GetUniqueID());
    FX_WeatherStruct data{};
    data.filter_Effects_LoPass = kLowPassOpen;
    data.filter_Effects_Dry_FX = kQ15Max;
    m_pPlexoRain = CarSfx::CreatePlexo(Plexo::gFX_WeatherHandle, Plexo::FX_WeatherId, data);
    bFadingOut = false;
}

void CARSFX_Rain::Stop()
{
    if (m_pPlexoRain == nullptr)
        return;
    bFadingOut = true;
    m_fTimeLeftToFadeOut = kFadeOutTime;
    m_pPlexoRain->data.rain_on_off = 1;
    CarSfx::CommitPlexo(*m_pPlexoRain);
}

void CARSFX_Rain::UpdateParams(float dt)
{
    m_fPrevWeatherIntensity = m_fWeatherIntensity;
    m_fWeatherIntensity = CurrentRainIntensity();
    // Rain that returns during the fade does not revive the bed: it fades to the end, and the
    // update after Destroy starts a new one.
    if (m_fWeatherIntensity <= kRainThreshold)
    {
        if (m_pPlexoRain != nullptr && !bFadingOut)
            Stop();
    }
    else if (m_pPlexoRain == nullptr)
        Play();
    // Counts in dry weather too, so after a long dry spell the wait may already be over when heavy
    // rain begins.
    m_fThunderTime += dt;
    UpdateThunder(dt);
    if (bFadingOut)
    {
        m_fTimeLeftToFadeOut -= dt;
        if (m_fTimeLeftToFadeOut < 0.0f)
            Destroy();
    }
}

void CARSFX_Rain::UpdateThunder(float)
{
    if (m_fWeatherIntensity <= kThunderThreshold || IsWorldDataStreaming(0) || m_fThunderTime <= m_fThunderDeltaTime)
        return;
    // After a request the next qualifying updates only count the block down.
    if (m_BlockStrmTest != 0)
    {
        // The request leaves 1 here, so 31 calls raise it to 32 and the 32nd, reaching 33, clears
        // it; the call after that may ask again. Only calls past the thunder wait get this far, so
        // the block adds to the wait.
        if (++m_BlockStrmTest > kThunderBlockUpdates)
            m_BlockStrmTest = 0;
        return;
    }
    // The wait restarts even when QueueWeatherStream sends nothing because the module is missing
    // or busy, so that thunder is passed over, not retried.
    m_fThunderTime = 0.0f;
    m_bWeatherStreamQueued = false;
    QueueWeatherStream();
    ++m_BlockStrmTest;
    m_fThunderDeltaTime = static_cast<float>(JVXSound::Random(kThunderDelaySpan) + kThunderDelayFirst);
}

void CARSFX_Rain::QueueWeatherStream()
{
    if (m_bWeatherStreamQueued)
        return;
    // Thunder plays on speech module 0's stream: none without the module, none while it plays.
    Speech::Module *module = Speech::Manager::GetSpeechModule(Speech::NISSFX_MODULE);
    if (module == nullptr || !module->DonePlaying())
        return;
    const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    MGamePlayMoment moment(zero, zero, zero, 0,
                           m_fWeatherIntensity >= kCloseThunder ? kThunderCloseKey : kThunderDistantKey);
    moment.SetPort(UCrc32("MomentStrm"));
    moment.Deliver();
    m_bWeatherStreamQueued = true;
}

void CARSFX_Rain::ProcessUpdate()
{
    if (m_pPlexoRain == nullptr)
        return;
    const bool inside = m_pJVXCar != nullptr && (m_pJVXCar->IsHoodCameraOn() || m_pJVXCar->IsBumperCameraOn());
    FX_WeatherStruct &rain = m_pPlexoRain->data;
    rain.volume = std::clamp(GetDMixOutput(inside ? eVOL_RAIN_INSIDE : eVOL_RAIN_OUTSIDE, DMX_VOL), 0, kQ15Max);
    rain.hood_Rain = inside ? 1 : 0;
    rain.hood_Rain_Vol_Substract = 0;
    rain.width = kWidth;
    rain.pitch_Offset = 0;
    CarSfx::CommitPlexo(*m_pPlexoRain);
}

void CARSFX_Rain::UpdateMixerOutputs()
{
    // Drops to 0 as soon as the fade begins, about ten seconds before the bed itself is released.
    SetOutputValue(eTRG_RAINING_TRG, m_pPlexoRain != nullptr && !bFadingOut ? kQ15Max : 0);
}
