/*
 * Turns menu triggers, caller-filled records and one radar message into sound-bank instances, at
 * levels read from the mixer outputs of the attached HUD object. Triggers get their data from
 * Sample, records from PlayParams, and a sound that needs no later control goes through PlayOnce,
 * which keeps no record. The radar alert and the rap-sheet sound are held by pointer instead, so
 * that Update can notice the end of the first and Stop can find the second. A held record is
 * released before its successor is created, and in the destructor.
 */
#include "audio/sound_players.h"

#include "audio/plexo_handles.h"
#include "audio/sound_switches.h"
#include "base/message.h"
#include "gameplay/gmessages.h"

#include <algorithm>

// ---- interface sound players ----

namespace
{
constexpr int kQ15Full = 32767;
constexpr int kUnchangedPitch = 4096;
constexpr int kMaxAzimuth = 65535;
// HUD object mixer outputs and output words.
constexpr int kHudCommonVol = 1;
constexpr int kHudFrontEndVol = 2;
constexpr int kHudRadarVol = 3;
constexpr int kHudEnterTriggerWord = 4;

// A sound that plays to its end on its own: the game lets go of it at once.
void PlayOnce(Plexo::ClassHandle &handle, const Plexo::InterfaceId &id, const PlaySampleData &data)
{
    PlexoInstance<PlaySampleData> *record = CarSfx::CreatePlexo(handle, id, data);
    CarSfx::ReleasePlexo(record);
}

// An id out of range plays the nearest end rather than nothing: with maxID 2000, id 2500 becomes
// 2000.
PlaySampleData Sample(int id, int maxID, int volume)
{
    return {std::clamp(id, 0, maxID), std::clamp(volume, 0, kQ15Full), kUnchangedPitch, 0};
}

// Play(void *) of both players: the record's volume scales the mixer's level.
int PlayParams(const SFX_Base *hud, int mixOutput, const void *params, Plexo::ClassHandle &handle,
               const Plexo::InterfaceId &id)
{
    if (!IsSoundEnabled || hud == nullptr || params == nullptr)
        return -1;
    const auto &p = *static_cast<const PlaySampleParams *>(params);
    // Widened to 64 bits before multiplying, since the record's volume may be any 32-bit value. A
    // record at 16384 over a mixer level of 32767 gives 536854528, which the shift turns into
    // 16383. From 0x40000000 up the shift would give 32768 or more, so full level is used.
    const int64_t product = static_cast<int64_t>(p.volume) * hud->GetDMixOutput(mixOutput, DMX_VOL);
    const int volume = product < 0 ? 0 : (product >= 0x40000000 ? kQ15Full : static_cast<int>(product >> 15));
    const PlaySampleData data = {std::clamp(p.id, 0, JVXCommon::kMaxSampleID), volume,
                                 std::clamp(p.pitch, 0, JVXCommon::kMaxPitch), std::clamp(p.azimuth, 0, kMaxAzimuth)};
    PlayOnce(handle, id, data);
    return -1;
}
} // namespace

JVXCommon::JVXCommon()
{
    mMsgMiscSound = Vexil::Handler(this, &JVXCommon::MsgPlayMiscSound)._AddToPort(UCrc32("Snd"));
}

JVXCommon::~JVXCommon()
{
    // Unhooked first, so that no message reaches a player that is being torn down.
    Vexil::Handler::Destroy(mMsgMiscSound);
    CarSfx::ReleasePlexo(m_pRadar);
}

void JVXCommon::Play(eMenuSoundTriggers trigger)
{
    if (!IsSoundEnabled || Debug_Common_FE_OFF || m_pSFXOBJ_FEHUD == nullptr)
        return;
    int volume = m_pSFXOBJ_FEHUD->GetDMixOutput(kHudCommonVol, DMX_VOL);
    // A menu slider being moved scales the one sound that follows it.
    if (g_SliderValue > -1.0f)
    {
        // A slider at 0.5 gives the scale 16383, which takes a full level of 32767 down to 16382.
        // Values above 1 are capped before the conversion to int.
        const float scaled = g_SliderValue * static_cast<float>(kQ15Full);
        const int scale = scaled < 1.0f ? 0 : static_cast<int>(std::min(scaled, static_cast<float>(kQ15Full)));
        volume = (volume * scale) >> 15;
        // -1 means that no slider value is waiting. The early return above skips this reset, so a
        // value set while sound is off stays for the next sound that plays.
        g_SliderValue = -1.0f;
    }
    // The mixer ducks for it until the next Update. The HUD object's output update copies the
    // game-flow words over this word before the mixer reads it: kept as the system has it.
    if (trigger == UISND_ENTER_TRIGGER)
        m_pSFXOBJ_FEHUD->SetOutputValue(kHudEnterTriggerWord, kQ15Full);
    PlayOnce(Plexo::gPlayCommonSampleHandle, Plexo::PlayCommonSampleId, Sample(trigger, kMaxSampleID, volume));
}

int JVXCommon::Play(void *params)
{
    return PlayParams(m_pSFXOBJ_FEHUD, kHudCommonVol, params, Plexo::gPlayCommonSampleHandle,
                      Plexo::PlayCommonSampleId);
}

void JVXCommon::MsgPlayMiscSound(const MMiscSound &message)
{
    if (message.GetSoundID() != 0)
        return;
    CarSfx::ReleasePlexo(m_pRadar);
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("FE Radar");
    const int volume = m_pSFXOBJ_FEHUD != nullptr ? m_pSFXOBJ_FEHUD->GetDMixOutput(kHudRadarVol, DMX_VOL) : 0;
    const FX_RadarData data = {0, std::clamp(volume, 0, kQ15Full), 0, 0, 0};
    m_pRadar = CarSfx::CreatePlexo(Plexo::gFX_RadarHandle, Plexo::FX_RadarId, data);
}

void JVXCommon::Update(void *)
{
    // Only this player still holds it: the alert has finished.
    if (m_pRadar != nullptr && CarSfx::PlexoRefCount(*m_pRadar) <= 1)
        CarSfx::ReleasePlexo(m_pRadar);
    if (m_pSFXOBJ_FEHUD != nullptr)
        m_pSFXOBJ_FEHUD->SetOutputValue(kHudEnterTriggerWord, 0);
}

RUDAvaziDev::RUDAvaziDev()
{
    for (auto &side : DriveOnFadeOut)
        for (cInterpLine &line : side)
            line.Initialize(100.0f, 0.0f, 1, PARABOLIC);
}

RUDAvaziDev::~RUDAvaziDev()
{
    CarSfx::ReleasePlexo(m_pPlayRapSheet);
}

void RUDAvaziDev::Play(eMenuSoundTriggers id)
{
    if (!IsSoundEnabled || m_pSFXOBJ_FEHUD == nullptr)
        return;
    const int volume = m_pSFXOBJ_FEHUD->GetDMixOutput(kHudFrontEndVol, DMX_VOL);
    // Ids 87 and 88 lie inside 80 to 95 but go the one-shot way, so moving the bar does not
    // release the held sound.
    const bool rapSheet =
        id >= kFirstRapSheet && id <= kLastRapSheet && id != kRapSheetMoveBarUp && id != kRapSheetMoveBarDown;
    if (!rapSheet)
    {
        PlayOnce(Plexo::gPlayFrontEndSampleHandle, Plexo::PlayFrontEndSampleId, Sample(id, kMaxSampleID, volume));
        return;
    }
    CarSfx::ReleasePlexo(m_pPlayRapSheet);
    m_pPlayRapSheet = CarSfx::CreatePlexo(Plexo::gPlayFrontEndSample_RSHandle, Plexo::PlayFrontEndSample_RSId,
                                          Sample(id, kMaxRapSheetID, volume));
}

void RUDAvaziDev::Stop(eMenuSoundTriggers id)
{
    // A Stop that comes after another rap-sheet sound took over changes nothing: with 83 held,
    // Stop(81) finds a different id.
    if (m_pPlayRapSheet != nullptr && m_pPlayRapSheet->data.id == id)
        CarSfx::ReleasePlexo(m_pPlayRapSheet);
}

int RUDAvaziDev::Play(void *params)
{
    return PlayParams(m_pSFXOBJ_FEHUD, kHudFrontEndVol, params, Plexo::gPlayFrontEndSampleHandle,
                      Plexo::PlayFrontEndSampleId);
}
