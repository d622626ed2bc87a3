/*
 * Plays an engine from one or two synthesised recordings, with a CAR instance and, for some player
 * cars, a CAR_TRANNY instance alongside. InitSFX binds the loaded recordings to synthesisers,
 * starts their voices, makes the instances and enables the object. Each update takes the scaled
 * RPM from the hybrid motor controller, drives the voices with it and replaces it with the RPM the
 * synthesiser reached, which is what the CAR instance is then sent. Voice settings go out under
 * the sound lock. Detach mutes the voices, while the synthesisers live until destruction.
 */
#include "sfx/carsfx_mandolo.h"

#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/plexo_handles.h"
#include "audio/sorq_manager.h"
#include "sfx/mandolo.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_shifting.h"
#include "sfx/sfxctl_tunnel.h"
#include "sound/snd_sys.h"
#include "sound/snd_voice.h"

#include <algorithm>
#include <climits>
#include <cstdint>

using namespace EngineLevels;

namespace
{
constexpr int kMaxTrannyClass = 60;
constexpr int kVoiceMax = 127;
constexpr float kTrannyMagnitudePerMS = 15.0f; // forward speed, m/s
constexpr int kMaxTrannyMagnitude = 10000;

// AttachController has a place for each of these; the last two base-class ones, engine and car
// position, are kept by CARSFX_EngineBase.
constexpr int kMandoloNeeds[] = {SFXCTL_ENGINE, SFXCTL_HYBRID_MOTOR, SFXCTL_TUNNEL, SFXCTL_3DCARPOS, SFXCTL_SHIFT};

// The reverb gains (Q15) the tunnel controller gives the engines.
struct TunnelLevels
{
    int mandoloDry;
    int mandoloWet;
    int sorqDry;
    int sorqWet;
};

// The tunnel controller's levels; a car without one sounds as in the open: all dry.
TunnelLevels GetTunnelLevels(const SFXCTL_Tunnel *tunnel)
{
    if (tunnel == nullptr)
        return {kQ15Full, 0, kQ15Full, 0};
    return {tunnel->m_MandoloDryVol, tunnel->m_MandoloWetVol, tunnel->m_SORQDryVol, tunnel->m_SORQWetVol};
}
} // namespace

SndBase::TypeInfo CARSFX_SingleMandoloEng::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_SINGLE_MANDOLO),
                                                         "CARSFX_SingleMandoloEng", &SFX_Base::s_TypeInfo,
                                                         &SndCreate<CARSFX_SingleMandoloEng>};
SndBase::TypeInfo CARSFX_DualMandoloEng::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_DUAL_MANDOLO),
                                                       "CARSFX_DualMandoloEng", &SFX_Base::s_TypeInfo,
                                                       &SndCreate<CARSFX_DualMandoloEng>};

CARSFX_MandoloEngine::~CARSFX_MandoloEngine()
{
    // The order matters: synthesis stops first, and the synthesiser goes before the data its
    // release handler reads and before the workspace it was built on.
    for (stMandoloData &slot : m_MandoloData)
    {
        if (slot.mSynth != nullptr)
            slot.mSynth->StopSynthesis();
        delete slot.mSynth;
        delete slot.mSynthData;
        gAudioMemoryManager.FreeMemory(slot.mSynthBlock);
        slot = stMandoloData{};
    }
}

int CARSFX_MandoloEngine::GetController(int i)
{
    return SFXCTL::AskController(i, kMandoloNeeds);
}

void CARSFX_MandoloEngine::AttachController(SFXCTL *c)
{
    if (SFXCTL::KeepController(c, SFXCTL_SHIFT, m_pShiftingCtl) ||
        SFXCTL::KeepController(c, SFXCTL_HYBRID_MOTOR, m_pHybridEngCtl))
        return;
    if (!SFXCTL::KeepController(c, SFXCTL_TUNNEL, m_pTunnelCtl))
        CARSFX_EngineBase::AttachController(c);
}

void CARSFX_MandoloEngine::InitSFX()
{
    CARSFX_EngineBase::InitSFX();
    InitializeEngine();
    // Enabled last, since SetEngineParams does nothing until then.
    Enable();
}

void CARSFX_MandoloEngine::Detach()
{
    {
        ScopedSndLock lock;
        // Only the volume drops to 0 here; handles and synthesisers stay in their slots for the
        // destructor. A negative handle means that no voice was started.
        for (const stMandoloData &slot : m_MandoloData)
            if (slot.mSNDhandle >= 0)
                SNDvol(slot.mSNDhandle, 0);
    }
    CARSFX_EngineBase::Detach();
}

void CARSFX_MandoloEngine::InitializeEngine()
{
    StartupMandolo();
    CreateCarInstance();
    const Attrib::Gen::engineaudio *engine = EngineAttributes();
    const JVX_CarState *car = GetPhysCar();
    // Released before the checks, so running this again on a car that does not qualify does not
    // keep the earlier whine.
    CarSfx::ReleasePlexo(m_pTranny);
    if (car == nullptr || car->mContext != Sound::CONTEXT_PLAYER || engine == nullptr ||
        !CarSfx::BoolAttrib(*engine, EngineAudioKeys::kTranny))
        return;
    // Starts with the filter open and the sound dry; volume and magnitude stay 0 until SendTranny
    // fills them in.
    CAR_TRANNYData data{};
    data.car_class = CarClass(kMaxTrannyClass);
    data.rEVERB_AND_FILTERS_LoPass = kLowPassMax;
    data.rEVERB_AND_FILTERS_Dry = kQ15Full;
    m_pTranny = CarSfx::CreatePlexo(Plexo::gCAR_TRANNYHandle, Plexo::CAR_TRANNYId, data);
}

uint32_t CARSFX_MandoloEngine::RecordingKey(int slot)
{
    return slot == 0 ? EngineAudioKeys::kFilename_MandoloAccel : EngineAudioKeys::kFilename_MandoloDecel;
}

// The number of recordings the engine type needs. Other engine types, or no car state, give 0, and
// StartupMandolo then touches no slot.
int CARSFX_MandoloEngine::SlotCount() const
{
    if (m_pJVXCar == nullptr)
        return 0;
    switch (m_pJVXCar->m_EngineType)
    {
        case eMANDOLO_ENG_SINGLE:
            return 1;
        case eMANDOLO_ENG_DUAL:
            return 2;
        default:
            return 0;
    }
}

const void *CARSFX_MandoloEngine::GetMandoloData(const Attrib::StringKey &name, int &size)
{
    return LoadedAssetBytes(gSORQMgr.IsAssetInList(name), size);
}

// Makes just the parts the slot lacks, so a second call reuses the first one's objects. False
// means that an object could not be made. A recording that does not bind still returns true, so
// the caller goes on to the next slot.
bool CARSFX_MandoloEngine::StartSlot(stMandoloData &slot, const void *data, int size)
{
    if (slot.mSynthData == nullptr)
        slot.mSynthData = new ("AUD: Mandolo synth data") MandoloSynthData;
    if (slot.mSynthBlock == nullptr)
        slot.mSynthBlock = gAudioMemoryManager.AllocateMemory(MandoloSynthesis::GetMemblockSize(),
                                                              "AUD: Mandolo synth workspace", false);
    if (slot.mSynth == nullptr && slot.mSynthBlock != nullptr)
        slot.mSynth =
            new ("AUD: Mandolo synth object") MandoloSynthesis(slot.mSynthBlock, MandoloSynthesis::GetMemblockSize());
    if (slot.mSynthData == nullptr || slot.mSynth == nullptr)
        return false;
    bool bound;
    {
        // A playing synthesiser's release handler reads the data object.
        ScopedSndLock lock;
        bound = slot.mSynthData->BindToData(const_cast<void *>(data), size);
    }
    if (!bound || !slot.mSynth->SetSynthData(*slot.mSynthData))
        return true;
    slot.mMaxFrequency = slot.mSynthData->GetMaxFrequency();
    slot.mMinFrequency = slot.mSynthData->GetMinFrequency();
    // A slot that already has a voice keeps it; a second start would lose the first handle.
    if (slot.mSNDhandle < 0)
        slot.mSNDhandle = slot.mSynth->StartSynthesis(slot.mMinFrequency);
    return true;
}

void CARSFX_MandoloEngine::StartupMandolo()
{
    const Attrib::Gen::engineaudio *engine = EngineAttributes();
    // Without a car state this is 0, so the loop, which dereferences engine, is not entered when
    // engine is null.
    const int slots = SlotCount();
    for (int i = 0; i < slots; ++i)
    {
        const uint32_t key = RecordingKey(i);
        int size = 0;
        const void *data = GetMandoloData(CarSfx::StringKeyAttrib(*engine, key), size);
        // A missing recording or a failed slot returns before the flag is set, so a dual engine
        // needs to get through both slots before SetMandoloParams drives either voice.
        if (data == nullptr || !StartSlot(m_MandoloData[i], data, size))
            return;
    }
    MandoloInitialized = true;
}

void CARSFX_MandoloEngine::SetEngineParams()
{
    // SendCar and SetMandoloParams use the hybrid motor controller without testing it and rely on
    // this check.
    if (!IsEnabled() || m_pHybridEngCtl == nullptr)
        return;
    m_MandoloRPM = m_pHybridEngCtl->m_MandoloScaledRPM;
    PitchMultipli = static_cast<float>(Input(eENGINE_IN_PITCH, DMX_PITCH)) / kMixerPitchUnit;
    // Has to run before SendCar, because it overwrites m_MandoloRPM with the RPM the synthesiser
    // reached. PitchMultipli must be set before both.
    SetMandoloParams();
    SendCar();
    SendTranny();
}

void CARSFX_MandoloEngine::SendCar()
{
    if (m_pplexoCarCtrl == nullptr)
        return;
    const int v = Input(eENGINE_IN_ENGINE_VOL, DMX_VOL);
    CARData &car = m_pplexoCarCtrl->data;
    car.vOL_ENG = car.vOL_EXH = Attenuation(v, m_pHybridEngCtl->m_EngVolSORQ);
    const int64_t redline = static_cast<int64_t>(v) * m_pHybridEngCtl->m_EngVolRedLine;
    // This member carries a Q15 level here, not an RPM: full mixer volume with a redline level of
    // 16384 gives 16383.
    car.mAX_RPM = redline < 0 ? 0 : static_cast<int>(std::min<int64_t>(redline >> 15, kQ15Full));
    car.rPM = ClampToInt(m_MandoloRPM, 0, kMaxCarRPM);
    // The multiplier is centred on 1.0, which gives offset 0. A multiplier of 0 gives -16383, 1.5
    // gives 8191, and 2.0 or more gives 16383.
    car.cOMMON_PARAMETERS_PITCH_OFFSET =
        ClampToInt(PitchMultipli * static_cast<float>(kPitchOffsetMax), 0, 2 * kPitchOffsetMax) - kPitchOffsetMax;
    car.tORQUE = CarTorque();
    car.cOMMON_PARAMETERS_ROTATION = CarRotation();
    car.cOMMON_PARAMETERS_AZIMUTH = std::clamp(Input(eENGINE_IN_AZIMUTH, DMX_AZIM), 0, kAzimuthMax);
    CarSfx::CommitPlexo(*m_pplexoCarCtrl);
}

void CARSFX_MandoloEngine::SendTranny()
{
    if (m_pTranny == nullptr)
        return;
    const JVX_CarState *car = GetPhysCar();
    const float speed = car != nullptr ? car->mFWSpeed : 0.0f;
    const TunnelLevels tunnel = GetTunnelLevels(m_pTunnelCtl);
    CAR_TRANNYData &tranny = m_pTranny->data;
    // 40 m/s gives 600. Reversing, a negative speed, clamps to 0, as does a missing car state.
    tranny.magnitude = ClampToInt(speed * kTrannyMagnitudePerMS, 0, kMaxTrannyMagnitude);
    tranny.vOL = std::clamp(Input(eENGINE_IN_TRANNY_VOL, DMX_VOL), 0, kQ15Full);
    tranny.aZIMUTH = std::clamp(Input(eENGINE_IN_AZIMUTH, DMX_AZIM), 0, kAzimuthMax);
    // Kept as the system sends it: the mixer's multiplier itself (4096 unchanged) as the offset.
    tranny.pITCH_OFFSET = std::clamp(Input(eENGINE_IN_PITCH, DMX_PITCH), -kPitchOffsetMax, kPitchOffsetMax);
    tranny.rEVERB_AND_FILTERS_LoPass = std::clamp(Input(eENGINE_IN_LOWPASS, DMX_FREQ), 0, kLowPassMax);
    // The whine takes the tunnel's Sorq gains; the Mandolo gains go to the synthesised voices in
    // FrameLevels.
    tranny.rEVERB_AND_FILTERS_Wet = std::clamp(tunnel.sorqWet, 0, kQ15Full);
    tranny.rEVERB_AND_FILTERS_Dry = std::clamp(tunnel.sorqDry, 0, kQ15Full);
    tranny.single_Shot = m_pShiftingCtl != nullptr && m_pShiftingCtl->IsShifting() ? 1 : 0;
    CarSfx::CommitPlexo(*m_pTranny);
}

bool CARSFX_MandoloEngine::IsSlotPlaying(int slot) const
{
    const stMandoloData &data = m_MandoloData[slot];
    // The minimum frequency must be above 0 because FrameLevels divides by slot 0's.
    return data.mSynth != nullptr && data.mSNDhandle >= 0 && data.mMinFrequency > 0.0f;
}

int CARSFX_MandoloEngine::VoiceVolume(int level) const
{
    const int64_t v = Input(eENGINE_IN_SYNTH_VOL, DMX_VOL);
    // The first shift brings the product of two Q15 levels back to Q15, the second reduces it to
    // the voice's 0..127. Full times full gives 127, and a level of 16384 at full volume gives 63.
    return static_cast<int>(std::clamp<int64_t>(((level * v) >> 15) >> 8, 0, kVoiceMax));
}

CARSFX_MandoloEngine::VoiceLevels CARSFX_MandoloEngine::FrameLevels(int lowpass) const
{
    VoiceLevels levels;
    // Slot 0's minimum serves both voices, so the two share one frequency and pitch factor. With a
    // minimum of 50, a request of 40 gives f = 50 and k = 0.8.
    const float minimum = m_MandoloData[0].mMinFrequency;
    levels.f = m_MandoloRPM;
    if (levels.f < minimum)
    {
        // The synthesiser goes no lower; the voice's pitch does the rest.
        levels.k = levels.f / minimum;
        levels.f = minimum;
    }
    const TunnelLevels tunnel = GetTunnelLevels(m_pTunnelCtl);
    const int64_t v = Input(eENGINE_IN_SYNTH_VOL, DMX_VOL);
    levels.azimuth = Input(eENGINE_IN_AZIMUTH, DMX_AZIM);
    levels.lowpass = lowpass;
    levels.dry = std::clamp(tunnel.mandoloDry >> 8, 0, kVoiceMax);
    // The shift by 23 is the 15 of the Q15 product and the 8 down to voice range in one step. The
    // effect level follows the mixer volume, unlike the dry level above.
    levels.effect = static_cast<int>(std::clamp<int64_t>((tunnel.mandoloWet * v) >> 23, 0, kVoiceMax));
    return levels;
}

// Callers hold the sound lock, so the voice's settings change together.
void CARSFX_MandoloEngine::SetVoice(const stMandoloData &slot, int volume, const VoiceLevels &levels) const
{
    const int h = slot.mSNDhandle;
    SNDvol(h, volume);
    // The cast keeps the low 16 bits, so an azimuth of 65536, one full turn, wraps to 0 instead of
    // being clamped.
    SND3dpos(h, static_cast<uint16_t>(levels.azimuth), 0);
    // Combines the part of the pitch the synthesiser could not reach with the mixer's pitch: k =
    // 0.8 at an unchanged 1.0 gives 3276.
    SNDpitchmult(h, ClampToInt(levels.k * PitchMultipli * kMixerPitchUnit, 0, INT_MAX));
    SNDCTRL_lowpass(h, levels.lowpass);
    SNDCTRL_drylevel(h, levels.dry);
    SNDfxlevel(h, 0, levels.effect);
}

void CARSFX_SingleMandoloEng::SetMandoloParams()
{
    if (!MandoloInitialized || !IsSlotPlaying(0))
        return;
    stMandoloData &accel = m_MandoloData[0];
    const VoiceLevels levels = FrameLevels(ClampToInt(m_pHybridEngCtl->m_MandoloLPFVal, 0, kLowPassMax));
    m_MandoloAccelVol = VoiceVolume(m_pHybridEngCtl->m_EngVolAccelMandolo);
    {
        ScopedSndLock lock;
        SetVoice(accel, m_MandoloAccelVol, levels);
    }
    accel.mSynth->UpdateFrequency(levels.f, kTargetTime);
    // Multiplying by k puts back the share of the pitch made by the voice, so the RPM matches what
    // is heard even below the synthesiser's minimum.
    m_MandoloRPM = accel.mSynth->GetCurrentPitch() * levels.k * kRPMPerHz;
}

void CARSFX_DualMandoloEng::SetMandoloParams()
{
    if (!MandoloInitialized || !IsSlotPlaying(0))
        return;
    stMandoloData &accel = m_MandoloData[0];
    stMandoloData &decel = m_MandoloData[1];
    // The lower cutoff of controller and mixer wins: 8000 and 12000 give 8000. The single engine
    // takes the controller's alone.
    const int lowpass = std::min(ClampToInt(m_pHybridEngCtl->m_MandoloLPFVal, 0, kLowPassMax),
                                 std::clamp(Input(eENGINE_IN_LOWPASS, DMX_FREQ), 0, kLowPassMax));
    const VoiceLevels levels = FrameLevels(lowpass);
    m_MandoloAccelVol = VoiceVolume(m_pHybridEngCtl->m_EngVolAccelMandolo);
    // Held to the end of the method, so both voices and their frequency updates fall under one
    // lock.
    ScopedSndLock lock;
    SetVoice(accel, m_MandoloAccelVol, levels);
    accel.mSynth->UpdateFrequency(levels.f, kTargetTime);
    m_MandoloRPM = accel.mSynth->GetCurrentPitch() * levels.k * kRPMPerHz;
    // Checked after the acceleration voice and m_MandoloRPM are done, so an engine whose second
    // recording did not start still sounds and reports its RPM.
    if (!IsSlotPlaying(1))
        return;
    // The deceleration sweep plays at the acceleration's frequency; only its volume differs.
    m_MandoloDecelVol = VoiceVolume(m_pHybridEngCtl->m_EngVolDecelMandolo);
    SetVoice(decel, m_MandoloDecelVol, levels);
    decel.mSynth->UpdateFrequency(levels.f, kTargetTime);
}
