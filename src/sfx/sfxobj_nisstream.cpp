/*
 * Selects, queues and starts the sound stream of a cut-scene, then reports the stream's time back
 * to the scene. Queueing looks the scene up in the name table, passes a start, blacklist or end
 * selection to the speech system and asks the speech module for the stream. Two flags must then
 * come up, one from StartNIS and one from the PlayNISStream callback; StartNIS starts playback if
 * the stream was ready first, UpdateParams if the animation was. After that UpdateParams feeds the
 * clock until NISActivityDone drops the callback. The stream flag and both times are static, as
 * the module's callback runs without an object.
 */
#include "sfx/sfxobj_nisstream.h"

#include "audio/jvx_sound.h"
#include "audio/nis_scene_names.h"
#include "audio/snd_stream_manager.h"
#include "audio/sound_control.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "sound/snd_sys.h"
#include "speech/sed_nissfx.h"

SndBase::TypeInfo SFXObj_NISStream::s_TypeInfo = {SndID::Type(eMM_MAIN, SFXOBJ_NISPROJ_STRMS), "SFXObj_NISStream",
                                                  &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_NISStream>};

namespace
{
constexpr int kQ15Full = 32767;
constexpr int kNumSelectableTracks = 13;
constexpr int kAnyTrack = 0x2000;
// NIS_Section of a start or blacklist selection: the scene as it plays, or skipped into.
constexpr int kSectionPlay = 1;
constexpr int kSectionButtonThrough = 4;
constexpr int kPlayStreamNIS = 2;

void Register(SFX_Base *object)
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetSFXBaseObject(object, eMM_MAIN, SFXOBJ_NISPROJ_STRMS, 0);
}

JVXS_StreamChannel *ModuleStream()
{
    const Speech::SED_NISSFX *module = Speech::NISSFX();
    return module != nullptr ? module->m_strm : nullptr;
}

int StreamTimeRemaining()
{
    JVXS_StreamChannel *strm = ModuleStream();
    // A missing stream also gives 0, and StartStream and FeedClock both read a stored length of 0
    // as one still to be measured, so they ask again later.
    return strm != nullptr ? strm->GetTimeRemaining() : 0;
}

void ClearNISControlStates()
{
    for (eSNDCTLSTATE state :
         {SNDSTATE_NIS_STORY, SNDSTATE_NIS_INTRO, SNDSTATE_NIS_321, SNDSTATE_NIS_BLK, SNDSTATE_NIS_ARREST})
        SetSoundControlState(false, state, "Clear NIS");
}
} // namespace

SFXObj_NISStream::SFXObj_NISStream()
{
    // The flag is static, so a value left by an earlier object would otherwise carry over to this
    // one.
    m_bNISAudioStreamReady = false;
}

SFXObj_NISStream::~SFXObj_NISStream()
{
    Register(nullptr);
}

void SFXObj_NISStream::InitSFX()
{
    CARSFX::InitSFX();
    GenerateNISAnimHashMap();
    m_bNISAnimationReady = false;
    m_bNISAudioStreamReady = false;
    m_bBackupStreamCleared = true;
    Register(this);
}

int SFXObj_NISStream::TrackSelector(int track)
{
    // Track 1 gives 0x1 and track 13 gives 0x1000, while 0, 14 or a negative track gives 0x2000.
    // The range test comes first, which keeps the shift count within 0 to 12.
    return track >= 1 && track <= kNumSelectableTracks ? 1 << (track - 1) : kAnyTrack;
}

void SFXObj_NISStream::QueueNISStream(unsigned int anim, int track, ElapsedTimeCallback cb, bool buttonThrough)
{
    m_mselapsedtimecb = cb;
    m_mstimeelapsed = 0;
    // keepCallback is true because the callback was stored just above; with false the other
    // overload would wipe it before the first frame.
    QueueNISStream(anim, track, buttonThrough, true);
}

bool SFXObj_NISStream::QueueNISStream(unsigned int anim, int track, bool buttonThrough, bool keepCallback)
{
    m_bNISAnimationReady = false;
    m_animid = anim;
    if (!keepCallback)
        m_mselapsedtimecb = nullptr;
    m_bIsButtonThrough = buttonThrough;
    Speech::SED_NISSFX *module = Speech::NISSFX();
    if (module != nullptr && (buttonThrough || (module->m_strm != nullptr && module->m_strm->IsPlaying())))
        module->PurgeSpeech();

    const int index = GetPlexoEventIndex(anim);
    if (index < 0)
    {
        // An unknown scene runs silent rather than wait for a stream that will not come.
        m_bNISAudioStreamReady = true;
        ClearNISControlStates();
        return false;
    }
    // The track chooses the section only for the generic start.
    const int tracks = index == 0 ? TrackSelector(track) : kAnyTrack;
    // The tests below rely on the order of the table: start scenes come before kFirstBlacklistNIS,
    // blacklist scenes from there up to kFirstEndNIS, and end scenes from that index on. A new
    // entry has to go into its own group.
    const int value = static_cast<int>(uNIS_STRINGHASHMAP[index].value);
    const bool end = index >= kFirstEndNIS;
    const int section = buttonThrough ? kSectionButtonThrough : kSectionPlay;
    if (!end)
    {
        g_laststartanimid = anim;
        g_bWasLastNISaStart = true;
        if (buttonThrough)
            SetSoundControlState(false, SNDSTATE_NIS_321, "NIS 321");
        if (index < kFirstBlacklistNIS)
        {
            Plexo::NIS_Select_StartStruct args = {value, tracks, section};
            Speech::NIS_Select_Start(args);
        }
        else
        {
            // The scene value comes last here but first in the start selection. All three are
            // ints, so a mix-up would still compile.
            Plexo::NIS_Select_BlacklistStruct args = {tracks, section, value};
            Speech::NIS_Select_Blacklist(args);
        }
    }
    else
    {
        g_bWasLastNISaStart = false;
        Plexo::NIS_Select_EndStruct args = {value, kAnyTrack, kSectionPlay};
        Speech::NIS_Select_End(args);
    }

    // A flag left set by an earlier scene would let this one start before its stream is buffered.
    m_bNISAudioStreamReady = false;
    const int type = end ? Speech::STRM_NIS_BUSTED : Speech::STRM_NIS_RACE_START;
    const bool queued = module != nullptr && module->QueStream(type, &SFXObj_NISStream::PlayNISStream, false) != 0;

    // Set even for a stream the module refused, as the system does: the scene's end clears them.
    if (!end)
    {
        SetOutputValue(eTRG_NISPLAYTOGGLE, buttonThrough ? 0 : kQ15Full);
        SetMusicNISPlaying(!buttonThrough);
    }
    else
    {
        SetOutputValue(eTRG_END_NIS, kQ15Full);
        SetMusicNISPlaying(true);
    }
    // The cut-scene does not wait for a stream the module refused.
    if (!queued)
        m_bNISAudioStreamReady = true;
    return queued;
}

void SFXObj_NISStream::StopStream()
{
    if (Speech::SED_NISSFX *module = Speech::NISSFX())
        module->PurgeSpeech();
}

void SFXObj_NISStream::PlayNISStream()
{
    // Plays nothing itself: it marks the stream as buffered and measures its length, and the
    // actual start is left to StartNIS or UpdateParams.
    m_bNISAudioStreamReady = true;
    m_mstimeelapsed = 0;
    m_mslengthofstream = StreamTimeRemaining();
}

void SFXObj_NISStream::StartNIS()
{
    // If the stream is not buffered yet, this flag is all that is recorded, and UpdateParams
    // starts playback in the first frame that finds both flags set.
    m_bNISAnimationReady = true;
    if (!m_bNISAudioStreamReady)
        return;
    if (Speech::SED_NISSFX *module = Speech::NISSFX())
        module->PlayStream(kPlayStreamNIS);
    SNDSYS_service();
    m_bNISAudioStreamReady = false;
}

void SFXObj_NISStream::UpdateParams(float)
{
    if (m_bNISAnimationReady && m_bNISAudioStreamReady)
        StartStream();
    else if (m_mselapsedtimecb != nullptr)
        FeedClock();
}

void SFXObj_NISStream::StartStream()
{
    Speech::SED_NISSFX *module = Speech::NISSFX();
    // When the module refuses to play, both flags stay set, so UpdateParams comes back here in the
    // next frame and tries again.
    const bool ok = module != nullptr && module->PlayStream(kPlayStreamNIS) != 0;
    if (m_mslengthofstream == 0)
    {
        SNDSYS_service();
        m_mslengthofstream = StreamTimeRemaining();
    }
    if (ok)
    {
        m_bNISAnimationReady = false;
        m_bNISAudioStreamReady = false;
        m_bBackupStreamCleared = false;
    }
}

void SFXObj_NISStream::FeedClock()
{
    if (JVXS_StreamChannel *strm = ModuleStream())
    {
        if (m_mslengthofstream == 0)
            m_mslengthofstream = strm->GetTimeRemaining();
        m_mstimeelapsed = strm->GetCurrentTime();
    }
    // Without a stream the last known time is passed again, so the scene still gets its call in
    // that frame.
    m_mselapsedtimecb(m_animid, m_mstimeelapsed);
}

void SFXObj_NISStream::NISActivityDone()
{
    SetOutputValue(eTRG_NISPLAYTOGGLE, 0);
    SetOutputValue(eTRG_END_NIS, 0);
    // With the callback gone, UpdateParams no longer reaches FeedClock, which calls the pointer
    // without testing it.
    m_mselapsedtimecb = nullptr;
    m_mstimeelapsed = -1;
    m_mslengthofstream = -1;
    SetMusicNISPlaying(false);
}

void SFXObj_NISStream::SetMusicNISPlaying(bool playing)
{
    SFXObj_WLMelvix *music = SFXObj_WLMelvix::Get();
    if (music == nullptr)
        return;
    // Only this one bit may change, since the music object keeps its own state in the same word.
    // Its StartLicensedMusic reads the bit to hold back music during a scene.
    if (playing)
        music->m_Flags |= NIS_ISPLAYING;
    else
        music->m_Flags &= ~static_cast<uint32_t>(NIS_ISPLAYING);
}
