/*
 * Refreshes the main state's output words on each update from globals that other systems set.
 * SFXCTL_MasterVol writes the player's volumes first, then the pause, movie, pursuit breaker, jump
 * camera and radar words. Flags are written as 0 or kOn, so they share one scale with the levels.
 * SFXCTL_GameState fills its own words the same way from the bits of g_ActiveSFXStates, but in the
 * mixer step.
 */
#include "sfx/sfxctl_mastervol.h"

#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/snd_camera.h"
#include "audio/sound_control.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "hud/radar_detector.h"
#include "main/timer.h"
#include "menus/movie_player.h"

namespace
{
constexpr int kOn = KRZMixShape::kQ15One;

int Flag(bool on)
{
    return on ? kOn : 0;
}
} // namespace

// ---- SFXCTL_MasterVol ----

SFXCTL_MasterVol::SFXCTL_MasterVol()
{
    for (int &word : GameFlowSndState)
        word = 0;
}

int SFXCTL_MasterVol::Attenuation(const AudioSettings &s, float setting)
{
    const int master = TruncateToInt(s.MasterVol * static_cast<float>(kOn));
    const float curve = static_cast<float>(KRZMixShape::GetCurveOutput(SHAPE_UP_EQPWR, master, false)) / kOn;
    return TruncateToInt(static_cast<float>(kOn) * (1.0f - s.MasterVol * setting * curve));
}

void SFXCTL_MasterVol::UpdateParams(float)
{
    UpdateVolumes();
    SetOutputValue(eCTLOUT_PAUSE, Flag(g_JVXIsPaused()));
    SetOutputValue(eCTLOUT_MOVIE_TRIG,
                   Flag(gMoviePlayer != nullptr && gMoviePlayer->GetStatus() == MOVIEPLAYER_PLAYING));
    UpdatePursuitBreaker();
    SetOutputValue(eCTLOUT_JUMPCAM_TRIGGER, Flag(SndCamera::m_CurCamState[0] == DMIX_KRZ_JUMP_CAM));
    SetOutputValue(eCTLOUT_RADAR_INTENSITY, TruncateToInt(static_cast<float>(kOn) * RadarDetector::mStaticRange));
}

void SFXCTL_MasterVol::UpdateVolumes()
{
    const AudioSettings *s = g_pJVXSound != nullptr ? g_pJVXSound->m_pCurAudioSettings : nullptr;
    // Without settings the six volume words keep what was last written.
    if (s == nullptr)
        return;
    SetOutputValue(eCTLOUT_FE_MUSIC_VOL, Attenuation(*s, s->FEMusicVol));
    SetOutputValue(eCTLOUT_GAME_MUSIC_VOL, Attenuation(*s, s->IGMusicVol));
    SetOutputValue(eCTLOUT_SPEECH_MOVIE_VOL, Attenuation(*s, s->SpeechVol));
    SetOutputValue(eCTLOUT_SFX_VOL, Attenuation(*s, s->SoundEffectsVol));
    // The options' car volume rules the tyres and the engine alike; the engine-volume setting has
    // no row on the options screen and moves no word.
    SetOutputValue(eCTLOUT_TIRE_VOL, Attenuation(*s, s->CarVol));
    SetOutputValue(eCTLOUT_ENGINE_VOL, Attenuation(*s, s->CarVol));
}

void SFXCTL_MasterVol::UpdatePursuitBreaker()
{
    const bool on = g_pJVXSound != nullptr && g_pJVXSound->m_eSndGameMode == SND_PURSUITBREAKER;
    const bool wasOn = g_pJVXSound != nullptr && g_pJVXSound->m_prevSndGameMode == SND_PURSUITBREAKER;
    SetOutputValue(eCTLOUT_PURSUIT_BREAKER, Flag(on));
    // Posted on every update until the sound manager records the mode as its previous one.
    if (on != wasOn)
        MPursuitBreaker(on).Post(UCrc32("PursuitBreaker"));
}

// ---- SFXCTL_GameState ----

void SFXCTL_GameState::UpdateMixerOutputs()
{
    // Bit i becomes word i: a mask of 9 raises words 0 and 3 and clears the other twelve.
    for (int i = 0; i < kNumStateWords; ++i)
        SetOutputValue(i, Flag(((g_ActiveSFXStates >> i) & 1u) != 0u));
}
