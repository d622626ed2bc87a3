/*
 * Runs the game's music: licensed songs, interactive pursuit music, ambience and the splash piece,
 * all played as events on one of two path projects. Messages and the Start methods only choose a
 * music type, an event and the active project, and mark the event as queued. SendPathEvent hands
 * it to the path library, either at once from MessageSendPathEvent or from ProcessUpdate, which
 * also mutes the channel until the first part is reported and then sets the volume. UpdateParams
 * sets the mixer triggers, brings in the next interactive project after a swap and drives the
 * low-pass sweep. The flags word ties these steps together, so a path event is sent only once the
 * projects are registered.
 */
#include "sfx/sfxobj_wlmelvix.h"

#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/snd_stream_manager.h"
#include "audio/sorq_manager.h"
#include "audio/sound_control.h"
#include "audio/sound_switches.h"
#include "audio/sound_utils.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "data/disc_report.h"
#include "gameplay/gmessages.h"
#include "menus/movie_player.h"
#include "profile/jukebox.h"
#include "sound/path_fade.h"
#include "sound/path_map.h"
#include "sound/snd_strm.h"
#include "sound/snd_sys.h"

#include <new>

SndBase::TypeInfo SFXObj_Wayloom::s_TypeInfo = {SndID::Type(eMM_MUSIC, SFXOBJ_WAYLOOM, 1), "SFXObj_Wayloom",
                                                &SndBase::s_TypeInfo, &SndCreate<SFXObj_Wayloom>};
SndBase::TypeInfo SFXObj_WLMelvix::s_TypeInfo = {SndID::Type(eMM_MUSIC, SFXOBJ_WLMELVIX, 1), "SFXObj_WLMelvix",
                                                 &SFXObj_Wayloom::s_TypeInfo, &SndCreate<SFXObj_WLMelvix>};

namespace WLMusic
{
const uint32_t AmbientCrossMap[kNumAmbientZones] = {
    0x011BBC15, 0x01E40616, 0x01919B1B, 0x01C505B7, 0x0134209F, 0x012F7671, 0x0127205F,
    0x01B2D374, 0x019509F2, 0x0146EDA3, 0x0196E300, 0x017690D2, 0x01E6FF17, 0x01E45B3F,
};
const char *const kInteractiveMaps[4] = {"ZEPH_Mus_1.mpf", "ZEPH_Mus_2.mpf", "ZEPH_Mus_3.mpf", "ZEPH_Mus_4.mpf"};
const char *const kInteractiveBanks[4] = {"ZEPH_Mus_1.mus", "ZEPH_Mus_2.mus", "ZEPH_Mus_3.mus", "ZEPH_Mus_4.mus"};
} // namespace WLMusic

namespace
{
// MessageStartWayloom takes this value as a request to stop, and MessageInitSongsList takes it as
// a request to stop the track before the list is set up.
constexpr uint32_t kNoEvent = 0xFFFFFFFFu;
constexpr int kBytesPerSec = 36216;
constexpr int kFilterOpen = 0xFFFF;
constexpr float kFilterDown = 630.0f;
constexpr float kFilterHold = 1800.0f;
constexpr int kFilterStageMs = 1000;
constexpr int kTriggerOn = 0x7FFF;
constexpr int kLastPartReport = 8; // parts -1..8 end the wait for the score
constexpr int kRowSwap = 18;
constexpr int kRowSplashEnd = 9;
constexpr int kRowSplashStart = 16;
constexpr int kRowSwapFirst = 19;
constexpr int kRowSwapSecond = 20;

void SetupBlock(stWLParms &block, const char *map, const char *bank, int32_t track)
{
    // A projnum of -1 marks the block as unregistered: RegisterProject refuses any block with 0 or
    // more, and ReleaseInteractive skips DestroyTrack for a negative one.
    block.projnum = -1;
    block.mapfile = map;
    block.musfile = bank;
    block.ramfile = nullptr;
    block.PATH_TRACK = track;
    block.PATH_VOICE = -1;
    block.PATH_TRACKID = -1; // addresses every project
    block.PATH_TRACK_BYTESPERSEC = kBytesPerSec;
    block.procflags = WLPROC_TRACKSTATUS;
    block.curnodeparm = -1;
    block.bAttached = false;
    block.bdataloaded = false;
    block.pmapfile = nullptr;
}

// The loaded data of a map asset and its size, null when the asset is not resident or its tables
// do not lie within what was loaded.
char *LoadedMap(const char *name)
{
    if (name == nullptr)
        return nullptr;
    int size = 0;
    void *data = LoadedAssetBytes(gSORQMgr.IsAssetLoaded(Attrib::StringKey(name)), size);
    if (data == nullptr)
        return nullptr;
    char *map = static_cast<char *>(data);
    // The check runs before the pointer is handed out, so a truncated or damaged map never reaches
    // InitWLParms. The caller sees the same null as for a map that is not resident.
    if (PATHMAP_check(map, static_cast<uint32_t>(size)) != 0)
    {
        bReleasePrintf("SFXObj_WLMelvix: music map \"%s\" refused: its tables run past its %d bytes\n", name, size);
        // The maps are loaded from the music folder: the music plays without this one.
        char file[128];
        bSNPrintf(file, sizeof(file), "%s%s", g_DataPaths[SNDPATH_WAYLOOM], name);
        DiscReportFileLeftOut(file, "the music map is refused");
        return nullptr;
    }
    return map;
}

bool IsSplashEvent(uint32_t event)
{
    return event == WLMusic::kSplashStartEvent || event == WLMusic::kSplashEndEvent;
}
} // namespace

// ---- construction ----

SFXObj_WLMelvix::SFXObj_WLMelvix()
{
    // The mask keeps the project within 0 to 3, the range of the map and bank tables: a draw of 3
    // gives 4 & 3, which is 0.
    m_InteractiveProj = static_cast<eINTERACTIVE_PROJ_ID>((bRandom(4) + 1) & 3);
    m_hStartWayloom = Vexil::Handler(this, &SFXObj_WLMelvix::MessageStartWayloom)._AddToPort(UCrc32("Wayloom5"));
    m_hInitSongsList = Vexil::Handler(this, &SFXObj_WLMelvix::MessageInitSongsList)._AddToPort(UCrc32("MelvixInit"));
    m_hSendPathEvent = Vexil::Handler(this, &SFXObj_WLMelvix::MessageSendPathEvent)._AddToPort(UCrc32("Event"));
    m_hSendPathControl = Vexil::Handler(this, &SFXObj_WLMelvix::MessageSendPathControl)._AddToPort(UCrc32("Control"));
    m_hPartUpdate = Vexil::Handler(this, &SFXObj_WLMelvix::MessagePartUpdate)._AddToPort(UCrc32("PartUpdate"));
    m_hInteractiveDone =
        Vexil::Handler(this, &SFXObj_WLMelvix::MessageInteractiveDone)._AddToPort(UCrc32("InteractiveDone"));
    m_hSwapInteractive = Vexil::Handler(this, &SFXObj_WLMelvix::MessageSwapInteractive)._AddToPort(UCrc32("Swap"));
    m_hPerpBusted = Vexil::Handler(this, &SFXObj_WLMelvix::MessagePerpBusted)._AddToPort(UCrc32("Gameplay"));
}

SFXObj_WLMelvix::~SFXObj_WLMelvix()
{
    // The handlers hold a pointer to this object, so they go first; a message delivered after this
    // point would otherwise reach an object being torn down.
    for (Vexil::_h_HHANDLER__ **handler : {&m_hStartWayloom, &m_hInitSongsList, &m_hSendPathEvent, &m_hSendPathControl,
                                           &m_hPartUpdate, &m_hInteractiveDone, &m_hSwapInteractive, &m_hPerpBusted})
    {
        Vexil::Handler::Destroy(*handler);
        *handler = nullptr;
    }
    // The class is named because a virtual call made in a destructor does not reach derived
    // classes. Destroy returns early if it has already run.
    SFXObj_WLMelvix::Destroy();
}

int SFXObj_WLMelvix::GetController(int i)
{
    return i == 0 ? 0 : -1;
}

void SFXObj_WLMelvix::AttachController(SFXCTL *c)
{
    // An id with any of bits 4 to 15 set is refused: one ending in 0x0010 is turned away, while
    // one ending in 0x000F goes on to the cast. The cast then makes sure of the type before the
    // pointer is kept.
    if (c == nullptr || (c->GetTypeInfo()->ObjectID & 0xFFF0) != 0)
        return;
    if (auto *wayloom = dynamic_cast<SFXCTL_Wayloom *>(c))
        m_pSFXCTL_Wayloom = wayloom;
}

// ---- small services ----

SFXObj_WLMelvix *SFXObj_WLMelvix::Get()
{
    return g_pJVXSound != nullptr ? Get(*g_pJVXSound) : nullptr;
}

SFXObj_WLMelvix *SFXObj_WLMelvix::Get(JVXSound &sound)
{
    // The cast is unchecked and relies on kObjectID being registered only for this class. The
    // result may be null, which SetMusicNISPlaying in the cut-scene object tests for.
    return static_cast<SFXObj_WLMelvix *>(sound.GetSFXBase_Object(kObjectID));
}

const AudioSettings *SFXObj_WLMelvix::Settings()
{
    return g_pJVXSound != nullptr ? g_pJVXSound->m_pCurAudioSettings : nullptr;
}

float SFXObj_WLMelvix::MusicVolume()
{
    return g_pJVXSound != nullptr ? g_pJVXSound->GetCurMusicVolume() : 0.0f;
}

bool SFXObj_WLMelvix::IsFrontEndMode()
{
    return g_pJVXSound != nullptr && g_pJVXSound->m_eSndGameMode == SND_FRONTEND;
}

bool SFXObj_WLMelvix::IsStreaming()
{
    return IsAudioStreamingEnabled != 0;
}

void SFXObj_WLMelvix::SetMusicChannelVolume(int vol)
{
    if (gpJVXS_StrmMgr == nullptr)
        return;
    if (JVXS_StreamChannel *channel = gpJVXS_StrmMgr->GetStreamChannel(STYPE_MUSIC))
        channel->SetVol(vol, false);
}

stMelvixParms *SFXObj_WLMelvix::ModeParms(eMELVIXSTATES state)
{
    // Only these two states have an entry in m_Melvix. For MELVIX_OFF or MELVIX_UNINIT the callers
    // get null and must test for it.
    if (state != MELVIX_FE && state != MELVIX_IG)
        return nullptr;
    return &m_Melvix[state];
}

void SFXObj_WLMelvix::StopActiveTrack()
{
    if (IsStreaming())
        PATH_stop(ActiveParms().PATH_TRACK);
}

void SFXObj_WLMelvix::ClearAllEvents()
{
    if (IsStreaming())
        PATH_clearallevents(static_cast<int>(PATH_ALLPROJECTS));
}

void SFXObj_WLMelvix::UnpauseActiveTrack()
{
    stWLParms &active = ActiveParms();
    // Only a paused track is resumed; in any other state the call is skipped. It acts on the
    // active project, so its place before or after MakeActive decides which track is resumed.
    if (IsStreaming() && active.track_status == PATHTRACK_PAUSED)
        PATH_pause(active.PATH_TRACK, 0);
}

void SFXObj_WLMelvix::MakeActive(eWAYLOOM_PROJ p)
{
    // Only one project holds the stream at a time, so the other is stopped and detached before the
    // wanted one is attached. Without a controller or streaming only the two project fields
    // change.
    stWLParms &other = m_WLParms[p == WL_INTERACTIVE_MUSIC ? WL_LICENSED_MUSIC : WL_INTERACTIVE_MUSIC];
    stWLParms &wanted = m_WLParms[p];
    if (m_pSFXCTL_Wayloom != nullptr && IsStreaming())
    {
        if (other.bAttached)
        {
            PATH_stop(other.PATH_TRACK);
            m_pSFXCTL_Wayloom->DetachStreamInstance(&other);
        }
        if (!wanted.bAttached)
            m_pSFXCTL_Wayloom->AttachStreamInstance(&wanted);
    }
    m_ActiveProject = p;
    // The project whose stream was attached last.
    m_PrevActiveProject = p;
}

void SFXObj_WLMelvix::ApplyLowPass()
{
    if (m_pSFXCTL_Wayloom == nullptr || !IsStreaming())
        return;
    const int handle = m_pSFXCTL_Wayloom->GetHandle(ActiveParms().projnum);
    if (handle < 0)
        return;
    // The lock is taken after the handle test and held until the function returns, so it covers
    // the filter call.
    ScopedSndLock lock;
    SNDSTRM_lowpass(handle, GetDMixOutput(eFLT_MUSIC_FILTER, DMX_FREQ));
}

// ---- set-up and teardown ----

void SFXObj_WLMelvix::SetupSFX(CSTATE_Base *state)
{
    CARSFX::SetupSFX(state);
    SetupBlock(m_WLParms[WL_LICENSED_MUSIC], WLMusic::kLicensedMap, WLMusic::kLicensedBank, 0x11000001);
    // Named by the project the row maps follow, so the first pursuit's parts read the right map.
    SetupBlock(m_WLParms[WL_INTERACTIVE_MUSIC], WLMusic::kInteractiveMaps[m_InteractiveProj & 3],
               WLMusic::kInteractiveBanks[m_InteractiveProj & 3], 0x12000001);
    // Leaving MELVIX_UNINIT is what makes a later Destroy do its work and lets SendPathEvent send.
    m_MelvixState = GenMelvixState();
    m_Flags &= ~SWAP_INTERACTIVE;
}

void SFXObj_WLMelvix::SetupLoadData()
{
    bool queued = false;
    if (IsStreaming())
    {
        LoadAsset(Attrib::StringKey(m_WLParms[WL_LICENSED_MUSIC].mapfile), SNDPATH_WAYLOOM, SDT_GENERIC_DATA,
                  eBANK_SLOT_NONE, false);
        queued = true;
        if (g_pJVXSound != nullptr && g_pJVXSound->m_ePlayerMixMode == JVXS3D_TWO_PLAYER_MIX)
            m_Flags |= IS_SPLITSCREEN;
        else
        {
            // The interactive map goes into its own bank slot, as it is replaced during play,
            // while the licensed map is loaded without one and stays. Split screen does without
            // the interactive project.
            LoadInteractiveMap();
            m_Flags &= ~IS_SPLITSCREEN;
        }
    }
    CarSfx::FinishLoadData(*this, queued);
}

void SFXObj_WLMelvix::InitSFX()
{
    if (IsMixInConnected())
        SetDMIX_Input(kConnectedWord, 1);
    SFXCTL_Wayloom::m_curinteractive = m_InteractiveProj;
    if (!IsStreaming())
        return;
    // Registered once: the manager re-initialises its objects whenever assets arrive.
    if ((m_Flags & SWAP_INTERACTIVE) == 0)
        RegisterProject(m_WLParms[WL_LICENSED_MUSIC], 0);
    // These modes need only the licensed project, so events may be sent from here on without
    // waiting for the interactive map.
    if (IsFrontEndMode() || IsSplitScreen())
    {
        if (IsSplitScreen())
            m_MusicType = eMUSIC_TYPE_LICENCED;
        m_Flags |= IS_PATH_INITED;
        return;
    }
    m_MusicType = eMUSIC_TYPE_LICENCED;
    // False means either that the map is not resident yet or that the project is already
    // registered. A repeated InitSFX therefore changes no flags, while the first one after a
    // swapped map has arrived registers it and ends the swap.
    if (!RegisterProject(m_WLParms[WL_INTERACTIVE_MUSIC], 1))
        return;
    m_Flags |= IS_PATH_INITED;
    m_Flags &= ~SWAP_INTERACTIVE;
}

bool SFXObj_WLMelvix::RegisterProject(stWLParms &block, int projshift)
{
    if (block.projnum >= 0)
        return false;
    char *map = LoadedMap(block.mapfile);
    if (map == nullptr)
        return false;
    // Stored before InitWLParms, which receives the block and has to find the map in it.
    block.pmapfile = map;
    if (m_pSFXCTL_Wayloom != nullptr)
        m_pSFXCTL_Wayloom->InitWLParms(&block, projshift, 0);
    return true;
}

void SFXObj_WLMelvix::LoadInteractiveMap()
{
    LoadAsset(Attrib::StringKey(m_WLParms[WL_INTERACTIVE_MUSIC].mapfile), SNDPATH_WAYLOOM, SDT_GENERIC_DATA,
              eBANK_SLOT_WAYLOOM, false);
}

void SFXObj_WLMelvix::ReleaseInteractive()
{
    stWLParms &interactive = m_WLParms[WL_INTERACTIVE_MUSIC];
    // The library lets go of the map before its memory goes. While the object is destroyed the
    // controller may already be gone; its destructor left projnum -1, which keeps the call out.
    if (m_pSFXCTL_Wayloom != nullptr && interactive.projnum >= 0)
        m_pSFXCTL_Wayloom->DestroyTrack(&interactive);
    // DestroyTrack also cleared bdataloaded, which is never set on an unregistered project.
    interactive.pmapfile = nullptr;
    // The asset is found by the name still in the block, so a caller changing to another project
    // must call this before it writes the new names.
    if (interactive.mapfile != nullptr)
        gSORQMgr.UnloadSndData(Attrib::StringKey(interactive.mapfile));
}

void SFXObj_WLMelvix::Destroy()
{
    // A second call finds the state unset and no fade left, and returns at once. A remaining fade
    // alone is enough to run the cleanup, so it is not leaked.
    if (m_MelvixState == MELVIX_UNINIT && m_FilterFade == nullptr)
        return;
    StopActiveTrack();
    ActiveParms().queue_next = 0;
    m_MelvixState = MELVIX_UNINIT;
    if (!IsSplitScreen() && !IsFrontEndMode())
        ReleaseInteractive();
    delete m_FilterFade;
    m_FilterFade = nullptr;
    if (IsStreaming())
        SNDSYS_service();
}

void SFXObj_WLMelvix::Stop()
{
    // UpdateParams leaves this state by itself once streaming is on, the system UI is down and no
    // cut-scene, movie or menu state holds the music back.
    m_MelvixState = MELVIX_OFF;
    ClearAllEvents();
    StopActiveTrack();
    ActiveParms().queue_next = 0;
}

void SFXObj_WLMelvix::RestartRace()
{
    if (m_MusicType == eMUSIC_TYPE_LICENCED || m_MusicType == eMUSIC_TYPE_INTERACTIVE)
    {
        StopActiveTrack();
        ClearAllEvents();
        // Going back to the licensed type takes the music out of the interactive state. A splash
        // or ambience piece is not stopped here.
        m_MusicType = eMUSIC_TYPE_LICENCED;
    }
    // Whatever was playing: a refused ambience event would otherwise stop the music for good.
    m_bPathFAILED = false;
    mT_ambienceStart = Timer(0);
}

// ---- messages ----

void SFXObj_WLMelvix::MessageStartWayloom(const MControlWayloom &msg)
{
    // The event carries the request: 0 only picks a new music type, kNoEvent stops the licensed
    // song if the conditions below hold, and any other value starts that event. While the splash
    // piece is on, a stop request is ignored.
    const uint32_t e = msg.GetPathEvent();
    if (m_MelvixState == MELVIX_OFF)
    {
        Stop();
        return;
    }
    if (!IsStreaming())
        return;
    if (m_MusicType == eMUSIC_TYPE_SPLASH && e == kNoEvent)
        return;
    if (e == 0)
    {
        m_MusicType = GenMusicType();
        return;
    }
    if (e == kNoEvent)
    {
        const stMelvixParms *mode = ModeParms(m_MelvixState);
        if (MusicVolume() > 0.0f && !IsUserTunes() && MelvixMode() != 0 && mode != nullptr && mode->TraxMask != 0 &&
            m_MusicType == eMUSIC_TYPE_LICENCED && !m_bSkipUpdate)
        {
            ClearAllEvents();
            StopActiveTrack();
        }
        return;
    }
    // An empty track mask would make the stop branch above ignore its request in the front end, so
    // one bit is set before the event starts.
    if (m_Melvix[MELVIX_FE].TraxMask == 0)
        m_Melvix[MELVIX_FE].TraxMask = 0x80000000u;
    ClearAllEvents();
    m_MusicType = GenMusicType();
    // Both fields get the same value, so if StartLicensedMusic returns early, SendPathEvent sees
    // no change and sends nothing. When a song matches, that method sets the previous event to 0
    // and the event goes out.
    m_CurPathEvent = m_PrevPathEvent = e;
    StartLicensedMusic(e);
    m_bClearSkipUpdate = false;
    // Normal volume updates stay suspended until a part is reported; with m_bSongTailPlays false
    // the channel is muted meanwhile.
    m_bSkipUpdate = true;
    m_bSongTailPlays = false;
}

void SFXObj_WLMelvix::MessageInitSongsList(const MControlWayloom &msg)
{
    if (msg.GetPathEvent() == kNoEvent)
    {
        StopActiveTrack();
        InitializeMelvix(true);
    }
    else
        InitializeMelvix(false);
}

void SFXObj_WLMelvix::MessageSendPathEvent(const MControlWayloom &msg)
{
    if (!IsStreaming())
        return;
    const uint32_t i = msg.GetPathEvent();
    // Starts as the current event, so outside interactive music the rows 0 to 8 change nothing and
    // end at the comparison below. Row 9 gives the splash end, row 16 the splash start, and the
    // other rows above 9 are dropped.
    uint32_t wanted = m_CurPathEvent;
    if (m_MusicType == eMUSIC_TYPE_INTERACTIVE)
    {
        // Scripts may post any index.
        if (i >= static_cast<uint32_t>(kWLXMapRows) ||
            static_cast<uint32_t>(m_InteractiveProj) >= static_cast<uint32_t>(kWLXMaps))
            return;
        wanted = static_cast<uint32_t>(WLXMAP[m_InteractiveProj][i].value);
    }
    else if (i == kRowSplashEnd)
        wanted = WLMusic::kSplashEndEvent;
    else if (i == kRowSplashStart)
        wanted = WLMusic::kSplashStartEvent;
    else if (i > kRowSplashEnd)
        return;
    if (wanted == m_CurPathEvent)
        return;
    m_PrevPathEvent = m_CurPathEvent;
    m_CurPathEvent = wanted;
    // Queued first and then sent at once. If the library takes the event, SendPathEvent clears the
    // mark; if it does not, ProcessUpdate sends it again in a later frame.
    ActiveParms().queue_next = 1;
    if (m_MusicType == eMUSIC_TYPE_AMBIENCE)
        UnpauseActiveTrack();
    SendPathEvent();
    // Only interactive music gets this far with row 19 or 20, since other types returned above.
    // The event of the row has already been sent when the next project is requested.
    if (i == kRowSwapFirst || i == kRowSwapSecond)
        SwapInteractiveProjects();
}

void SFXObj_WLMelvix::MessageSendPathControl(const MControlWayloom &msg)
{
    if (m_MusicType != eMUSIC_TYPE_INTERACTIVE || !IsStreaming())
        return;
    // Narrowed before the comparison, so that it is held against a stored value of the same width:
    // 200 becomes -56 and reaches the library sign-extended as 0xFFFFFFC8.
    const auto value = static_cast<signed char>(msg.GetPathControl());
    if (value == m_CurIntensity)
        return;
    m_PrevIntensity = m_CurIntensity;
    m_CurIntensity = value;
    PATH_control(ActiveParms().PATH_TRACKID, static_cast<unsigned int>(static_cast<int>(value)));
}

void SFXObj_WLMelvix::MessagePartUpdate(const MControlWayloom &msg)
{
    // The report only leaves a mark. ProcessUpdate lifts the mute at its next run, so the volume
    // changes in one place.
    m_bClearSkipUpdate = true;
    m_CurPart = static_cast<int32_t>(msg.GetPartID());
    if (m_CurPart >= -1 && m_CurPart <= kLastPartReport)
        m_Flags &= ~WAIT_4_COMPOSED;
}

void SFXObj_WLMelvix::MessageInteractiveDone(const MControlWayloom &)
{
    mT_ambienceStart = WorldTimer;
}

void SFXObj_WLMelvix::MessageSwapInteractive(const MControlWayloom &)
{
    // With the previous event at 0, SendPathEvent takes the swap row as new even if the same event
    // was the last one sent.
    m_PrevPathEvent = 0;
    m_CurPathEvent = static_cast<uint32_t>(WLXMAP[m_InteractiveProj & 3][kRowSwap].value);
    ActiveParms().queue_next = 1;
}

void SFXObj_WLMelvix::MessagePerpBusted(const MPerpBusted &) {}

// ---- starting music ----

void SFXObj_WLMelvix::StartLicensedMusic(uint32_t e)
{
    if (!IsUserTunes())
    {
        // When interactive music is active, this call only stops it and moves the active project
        // over. m_PrevActiveProject still names the interactive one, so the next call enters the
        // block below, attaches the licensed stream and requests the next interactive project.
        if (m_ActiveProject == WL_INTERACTIVE_MUSIC)
        {
            StopActiveTrack();
            m_ActiveProject = WL_LICENSED_MUSIC;
            return;
        }
        if (m_PrevActiveProject != WL_LICENSED_MUSIC)
        {
            MakeActive(WL_LICENSED_MUSIC);
            if (!IsSplitScreen())
                SwapInteractiveProjects();
        }
    }
    const eSndGameMode mode = g_pJVXSound != nullptr ? g_pJVXSound->m_eSndGameMode : SND_MODE_NONE;
    if (mode == SND_CHALLENGERACE)
    {
        if (IsInteractiveMusicOn())
            return;
    }
    else if (mode != SND_FRONTEND && mode != SND_FREEROAM)
    {
        // Outside the front end, free roam and challenge races, a song may start only after
        // NIS321_SET is up and while no cut-scene plays. The second bit is set and cleared by the
        // cut-scene stream object.
        if ((m_Flags & NIS321_SET) == 0 || (m_Flags & NIS_ISPLAYING) != 0)
            return;
    }
    m_PrevMusicType = m_MusicType;
    m_MusicType = eMUSIC_TYPE_LICENCED;
    if (IsUserTunes())
        return;
    ClearAllEvents();
    m_PrevPathEvent = m_CurPathEvent;
    stMelvixParms *jukebox = ModeParms(m_MelvixState);
    // Saved before a new index is chosen below, as the old one would be lost. An index of -1 means
    // no song has been chosen and leaves the last one unchanged.
    if (jukebox != nullptr && jukebox->PlayTrackIndex != -1)
        jukebox->LastPlaylistSong = jukebox->PlayTrackIndex;
    uint32_t event = e;
    if (e != 0)
    {
        int song = -1;
        // The first song with a matching event wins, and a null list or null entries are passed
        // over. An event of 0 skips the search and lets the jukebox choose.
        for (int s = 0; Songs != nullptr && s < g_MaxSongs; ++s)
        {
            if (Songs[s] != nullptr && static_cast<uint32_t>(Songs[s]->PathEvent) == e)
            {
                song = s;
                break;
            }
        }
        if (song >= 0)
        {
            if (jukebox != nullptr)
                jukebox->PlayTrackIndex = song;
            // Clearing the bit makes ProcessUpdate announce the song, which it does once the first
            // part has been reported. The previous event is set to 0 so that the same song can be
            // started again.
            m_Flags &= ~CHYRON_SERVICED;
            m_PrevPathEvent = 0;
        }
        else if (jukebox != nullptr)
        {
            // Kept on purpose: an event of no song marks song 0 and flips its bit.
            jukebox->PlayTrackIndex = 0;
            jukebox->PlayBits ^= 1u;
        }
    }
    else
    {
        GenNextMusicTrackID();
        // The chosen index is tested before it is used. With no valid song the method leaves here,
        // before anything new is queued.
        if (jukebox == nullptr || jukebox->PlayTrackIndex < 0 || jukebox->PlayTrackIndex >= g_MaxSongs ||
            Songs == nullptr || Songs[jukebox->PlayTrackIndex] == nullptr)
            return;
        event = static_cast<uint32_t>(Songs[jukebox->PlayTrackIndex]->PathEvent);
        m_Flags &= ~CHYRON_SERVICED;
        m_PrevPathEvent = 0;
    }
    m_CurPathEvent = event;
    m_WLParms[WL_LICENSED_MUSIC].queue_next = 1;
    UnpauseActiveTrack();
    if (event != m_PrevPathEvent)
    {
        m_bSkipUpdate = true;
        m_bClearSkipUpdate = false;
        m_bSongTailPlays = false;
    }
}

void SFXObj_WLMelvix::StartInteractiveMusic(uint32_t e)
{
    // During a swap the map may be gone or not yet registered, so interactive music must wait for
    // InitSFX to clear SWAP_INTERACTIVE. The player's own tunes also keep it from starting.
    if ((m_Flags & IS_PATH_INITED) == 0 || (m_Flags & (SWAP_INTERACTIVE | LOAD_INTERACTIVE | USER_TUNES)) != 0)
        return;
    m_PrevMusicType = m_MusicType;
    m_MusicType = eMUSIC_TYPE_INTERACTIVE;
    ClearAllEvents();
    // Runs before MakeActive, so it resumes the track that was active until now.
    UnpauseActiveTrack();
    MakeActive(WL_INTERACTIVE_MUSIC);
    MNotifyMusicFlow init(static_cast<int>(e));
    init.SetPort(UCrc32("Init"));
    init.Deliver();
    m_Flags |= WAIT_4_COMPOSED;
}

void SFXObj_WLMelvix::StartAmbience(uint32_t e)
{
    m_PrevMusicType = m_MusicType;
    m_MusicType = eMUSIC_TYPE_AMBIENCE;
    ClearAllEvents();
    // Ambience events belong to the licensed project, so this comes before the unpause, which then
    // acts on the licensed track.
    MakeActive(WL_LICENSED_MUSIC);
    UnpauseActiveTrack();
    m_PrevPathEvent = m_CurPathEvent;
    m_CurPathEvent = e;
    m_bClearSkipUpdate = false;
    m_bSkipUpdate = true;
    m_bSongTailPlays = false;
    m_WLParms[WL_LICENSED_MUSIC].queue_next = 1;
    SetMusicChannelVolume(0);
}

void SFXObj_WLMelvix::SendPathEvent()
{
    // Equal events mean that nothing new is wanted. Code that needs to repeat an event therefore
    // sets m_PrevPathEvent to 0 first.
    if (m_MelvixState == MELVIX_UNINIT || (m_Flags & IS_PATH_INITED) == 0 || m_CurPathEvent == m_PrevPathEvent ||
        IsUserTunes() || !IsStreaming())
        return;
    m_bPathFAILED = false;
    m_PrevPathEvent = m_CurPathEvent;
    stWLParms &active = ActiveParms();
    if (PATH_event(active.PATH_TRACK, m_CurPathEvent) == 0)
    {
        // The new event starts silent, and ProcessUpdate raises the volume once the hold is
        // lifted. A song tail that is still playing keeps its level.
        if (!m_bSongTailPlays)
            PATH_volume(active.PATH_TRACK, 0);
        ApplyLowPass();
        active.queue_next = 0;
        if (m_CurPathEvent == WLMusic::kSplashStartEvent)
        {
            m_PrevMusicType = m_MusicType;
            m_MusicType = eMUSIC_TYPE_SPLASH;
        }
    }
    else
    {
        m_bPathFAILED = true;
        // queue_next is left as it was and the previous event no longer equals the current one, so
        // a queued event is tried again at the next ProcessUpdate.
        m_PrevPathEvent = 0;
        // A refused event reports no first part: nothing is pending once the race restarts.
        m_bSkipUpdate = false;
        m_bClearSkipUpdate = false;
        m_bSongTailPlays = false;
    }
}

void SFXObj_WLMelvix::SwapInteractiveProjects()
{
    // The two flags end at different times: LOAD_INTERACTIVE when UpdateParams picks the next
    // project and asks for its map, SWAP_INTERACTIVE when InitSFX has registered that map.
    // StartInteractiveMusic refuses while either is set.
    m_Flags |= SWAP_INTERACTIVE | LOAD_INTERACTIVE;
}

// ---- per frame ----

void SFXObj_WLMelvix::UpdateParams(float dt)
{
    stWLParms &active = ActiveParms();
    const int status = IsUserTunes() ? -1 : active.track_status;
    const bool playing = status == PATHTRACK_QUEUEING || status == PATHTRACK_PLAYING || status == PATHTRACK_FADING;
    // While paused, the triggers, a pending swap and the filter sweep all stay as they are.
    if (status == PATHTRACK_PAUSED)
        return;

    if ((m_Flags & LOAD_INTERACTIVE) != 0 && !IsFrontEndMode() && !IsUserTunes() && !IsSplitScreen() &&
        g_pJVXSound != nullptr && !g_pJVXSound->AreResourceLoadsPending())
    {
        // The next project is taken once per swap, when its load can start.
        m_Flags &= ~LOAD_INTERACTIVE;
        // The projects are used in turn and wrap around: after 3 comes (3 + 1) & 3, which is 0.
        m_InteractiveProj = static_cast<eINTERACTIVE_PROJ_ID>((m_InteractiveProj + 1) & 3);
        SFXCTL_Wayloom::m_curinteractive = m_InteractiveProj;
        // Must come before the new names are written, since the old map is unloaded by the name in
        // the block.
        ReleaseInteractive();
        stWLParms &interactive = m_WLParms[WL_INTERACTIVE_MUSIC];
        interactive.mapfile = WLMusic::kInteractiveMaps[m_InteractiveProj];
        interactive.musfile = WLMusic::kInteractiveBanks[m_InteractiveProj];
        LoadInteractiveMap();
    }

    // At most one of the three triggers is on, and none unless the track is queueing, playing or
    // fading. The splash piece shares the trigger of the composed music.
    int licensed = 0, composed = 0, ambience = 0;
    if (playing)
    {
        switch (m_MusicType)
        {
            case eMUSIC_TYPE_LICENCED:
                licensed = kTriggerOn;
                break;
            case eMUSIC_TYPE_INTERACTIVE:
            case eMUSIC_TYPE_SPLASH:
                composed = kTriggerOn;
                break;
            case eMUSIC_TYPE_AMBIENCE:
                ambience = kTriggerOn;
                break;
        }
    }
    SetOutputValue(eTRG_LICENSED_PLAYING, licensed);
    SetOutputValue(eTRG_COMPOSED_PLAYING, composed);
    SetOutputValue(eTRG_AMBIENCE_PLAYING, ambience);

    if (IsStreaming() && (m_Flags & SYSTEM_UI_ISUP) == 0)
    {
        const bool held = IsSoundControlStateOn(SNDSTATE_FE_UPSCREEN) ||
                          IsSoundControlStateOn(SNDSTATE_FE_SMS_MESSAGE) || IsSoundControlStateOn(SNDSTATE_NIS_STORY) ||
                          IsSoundControlStateOn(SNDSTATE_NIS_INTRO) || IsSoundControlStateOn(SNDSTATE_FMV);
        if (m_MelvixState == MELVIX_OFF && !held)
            m_MelvixState = GenMelvixState();
        else
            UpdateInGame(dt);
    }
    UpdatePursuitBreaker(dt);
}

void SFXObj_WLMelvix::ProcessUpdate()
{
    if (!IsStreaming())
        return;
    // Handled before anything is sent, so a report for the last event cannot lift the mute of one
    // sent further down in the same call.
    if (m_bClearSkipUpdate)
    {
        m_bClearSkipUpdate = false;
        m_bSkipUpdate = false;
        m_bSongTailPlays = false;
    }
    if (!IsUserTunes() && (m_Flags & IS_PATH_INITED) != 0 && (m_Flags & IS_PATH_PAUSED) == 0)
    {
        if (ActiveParms().queue_next == 1)
        {
            SendPathEvent();
            SNDSYS_service();
            if (!m_bSongTailPlays)
                SetMusicChannelVolume(0);
        }
        if (m_MusicType == eMUSIC_TYPE_LICENCED && (m_Flags & CHYRON_SERVICED) == 0 && !m_bSkipUpdate &&
            !IsSplashEvent(m_CurPathEvent) && !GiveTheMoviePlayerBandwidth())
            NotifyChyron();
    }
    // Until the first part is reported the channel is kept at 0 in every frame, and the method
    // leaves before the mixer volume could make it audible.
    if (m_bSkipUpdate)
    {
        if (!m_bSongTailPlays)
            SetMusicChannelVolume(0);
        return;
    }
    stWLParms &active = ActiveParms();
    if (active.track_status != PATHTRACK_QUEUEING && active.track_status != PATHTRACK_PLAYING)
        return;
    // An output of -1 means silence, which is what interactive music gets in the front end.
    int output = -1;
    const bool frontEnd = IsFrontEndMode();
    switch (m_MusicType)
    {
        case eMUSIC_TYPE_LICENCED:
        case eMUSIC_TYPE_SPLASH:
            output = frontEnd ? eVOL_FE_LICENSED : eVOL_IG_LICENSED;
            break;
        case eMUSIC_TYPE_INTERACTIVE:
            output = frontEnd ? -1 : eVOL_IG_COMPOSED;
            break;
        case eMUSIC_TYPE_AMBIENCE:
            output = frontEnd ? eVOL_FE_AMBIENCE : eVOL_IG_AMBIENCE;
            break;
    }
    // Turns the Q15 mixer level into a percentage by integer division: 16384 gives 50, and the
    // full 32767 gives 99. The result fits the signed char passed on.
    const int v = output < 0 ? 0 : GetDMixOutput(output, DMX_VOL) * 100 / 32768;
    m_Volume = v;
    PATH_volume(active.PATH_TRACK, static_cast<signed char>(v));
    ApplyLowPass();
}

void SFXObj_WLMelvix::UpdatePursuitBreaker(float dt)
{
    // The sound manager keeps its previous mode until the next change, which would restart the
    // sweep back every frame; the change is the one this object sees between two updates.
    const bool inBreaker = g_pJVXSound != nullptr && g_pJVXSound->m_eSndGameMode == SND_PURSUITBREAKER;
    const bool wasBreaker = m_bInPursuitBreaker;
    m_bInPursuitBreaker = inBreaker;
    // Acts only on the change into the mode, and a fade that is still running is not replaced.
    if (inBreaker && !wasBreaker && m_FilterFade == nullptr)
    {
        m_FilterFade = new (std::nothrow) cPathLine;
        if (m_FilterFade != nullptr)
        {
            // The filter falls from 65535 to 630 in the first 1000 ms, and the linked stage then
            // takes it to 1800 in another 1000.
            m_FilterFade->AddStage(static_cast<float>(kFilterOpen), kFilterDown, kFilterStageMs, EQ_PWR_SQ);
            m_FilterFade->AddLinkedStage(kFilterHold, kFilterStageMs, EQ_PWR_SQ);
        }
    }
    else if (!inBreaker && wasBreaker)
    {
        // The way back starts from the present value, so leaving the mode in the middle of the
        // sweep causes no jump. If no fade could be allocated, 1800 is used.
        const float start = m_FilterFade != nullptr ? m_FilterFade->CurValue : kFilterHold;
        if (m_FilterFade == nullptr)
            m_FilterFade = new (std::nothrow) cPathLine;
        if (m_FilterFade != nullptr)
        {
            m_FilterFade->ClearStages();
            m_FilterFade->AddStage(start, static_cast<float>(kFilterOpen), kFilterStageMs, EQ_PWR_SQ);
        }
    }
    if (m_FilterFade != nullptr)
    {
        // A finished fade is kept while the mode lasts, because its CurValue is what holds the
        // filter down. It is deleted once the way back is complete, and the frequency then falls
        // back to 0xFFFF.
        if (m_FilterFade->bComplete && !inBreaker)
        {
            delete m_FilterFade;
            m_FilterFade = nullptr;
        }
        else
            m_FilterFade->Update(dt);
    }
    m_FilterFreq = m_FilterFade != nullptr ? static_cast<int32_t>(m_FilterFade->CurValue) : kFilterOpen;
}
