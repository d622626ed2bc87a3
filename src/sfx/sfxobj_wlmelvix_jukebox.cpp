// The music object's decisions: which kind of music the settings and the pursuit ask for, when to
// move among licensed songs, the pursuit score and the zone ambience, and the jukebox that picks
// the next song from the player's playlist.
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "audio/sound_state.h"
#include "gameplay/race_parameters.h"
#include "hud/chyron.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "speech/sound_ai.h"
#include "track/parameter_map.h"
#include "ui/fe_manager.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr uint32_t kSongBits = ~WLMusic::kTraxMarkerBits;
// Seconds since the last interactive piece ended when none has.
constexpr float kNoPursuitYet = 65535.0f;
// Front-end ambient zones by screen.
constexpr int kZoneSafehouse = 9;
constexpr int kZoneCustomization = 10;
constexpr int kZoneOtherScreen = 11;
constexpr int kZoneCarLot = 12;
constexpr int kZoneRapSheet = 13;

// The jukebox bit of a song; songs from 32 on have none.
uint32_t SongBit(uint32_t songIndex)
{
    const uint32_t s = songIndex & 63;
    return s < 32 ? 1u << s : 0u;
}

const JukeboxEntry *Playlist()
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0)->Playlist : nullptr;
}

// Playlist positions that hold songs of the song list; the playlist itself holds at most 30.
int PlaylistLength()
{
    return Playlist() != nullptr ? std::clamp(g_MaxSongs, 0, kMaxPlaylistSongs) : 0;
}

bool IsPursuitOn()
{
    return SoundAI::Exists() && SoundAI::Get()->IsPursuitOn();
}

bool IsMusicFlowRunning()
{
    return SoundAI::Exists() && SoundAI::Get()->IsMusicActive();
}

// Licensed music never plays in these races.
bool IsLicensedMusicBarredRace()
{
    const GRaceParameters *race = JVXSound::CurrentRace();
    return race != nullptr && race->GetIsLoaded() &&
           (race->GetIsDDayRace() || race->GetRaceType() == GRace::kRaceType_Drag);
}

// The ambient zone the parameter map gives at the player car; 0 without a car or a map.
int InGameAmbientZone()
{
    if (AmbientAccessor.GetLayer() == nullptr || g_pJVXSound == nullptr)
        return 0;
    const CSTATE_Base *state = g_pJVXSound->GetPlayerTunerCar(0);
    const JVX_CarState *car = state != nullptr ? state->GetPhysCar() : nullptr;
    if (car == nullptr)
        return 0;
    const bVector4 &p = car->GetPosition();
    AmbientAccessor.CaptureData(p.x, p.y);
    return AmbientAccessor.GetDataInt(0);
}

int FrontEndAmbientZone()
{
    if (SFXObj_WLMelvix::IsRapSheetMode())
        return kZoneRapSheet;
    switch (FEManager::Get() != nullptr ? FEManager::Get()->GetGarageType() : GARAGETYPE_NONE)
    {
        case GARAGETYPE_CAREER_SAFEHOUSE:
            return kZoneSafehouse;
        case GARAGETYPE_CUSTOMIZATION_SHOP:
        case GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM:
            return kZoneCustomization;
        case GARAGETYPE_CAR_LOT:
            return kZoneCarLot;
        default:
            return kZoneOtherScreen;
    }
}

// The next cycle: every enabled song again.
void Refill(stMelvixParms &p)
{
    p.PlayBits = p.TraxMask & kSongBits;
}

// A new cycle that plays the playlist from its start.
void RestartCycle(stMelvixParms &p)
{
    Refill(p);
    p.LastPlaylistSong = -1;
}

// Takes the chosen song out of the cycle; when that ends the cycle the next one starts without it,
// so a new cycle never opens with the song just played.
// Kept on purpose: that song then sits out the whole new cycle.
void TakeFromCycle(stMelvixParms &p, uint32_t bit)
{
    p.PlayBits &= ~bit;
    if (p.PlayBits == 0)
    {
        Refill(p);
        p.PlayBits &= ~bit;
    }
}

// The playlist position after the last song played; -1 when none was.
int ScanStart(const stMelvixParms &p, const JukeboxEntry *list, int length)
{
    // The mark holds a song index: find its position, so a reordered playlist still plays in order.
    if (p.LastPlaylistSong < 0)
        return -1;
    for (int pos = 0; pos < length; ++pos)
        if (list[pos].SongIndex == static_cast<uint32_t>(p.LastPlaylistSong))
            return pos;
    return -1;
}

bool PickSequential(stMelvixParms &p)
{
    const JukeboxEntry *list = Playlist();
    const int length = PlaylistLength();
    for (int pos = ScanStart(p, list, length) + 1; pos < length; ++pos)
    {
        const uint32_t bit = SongBit(list[pos].SongIndex);
        if ((bit & p.PlayBits) != 0)
        {
            p.PlayTrackIndex = static_cast<int32_t>(list[pos].SongIndex);
            TakeFromCycle(p, bit);
            return true;
        }
    }
    return false;
}

void PickRandom(stMelvixParms &p)
{
    const int bits = std::clamp(g_MaxSongs, 0, 32);
    const uint32_t inList = bits < 32 ? (1u << bits) - 1u : ~0u;
    const int count = std::popcount(p.PlayBits & inList);
    if (count == 0)
        return;
    // The sound manager's generator, seeded with the game: a replay of the same input picks the
    // same songs (reseeding from the tick counter would not).
    int r = JVXSound::Random(count);
    for (int s = 0; s < bits; ++s)
    {
        if (((p.PlayBits >> s) & 1u) == 0 || r-- != 0)
            continue;
        p.PlayTrackIndex = s;
        TakeFromCycle(p, 1u << s);
        return;
    }
}
} // namespace

bool SFXObj_WLMelvix::IsInteractiveMusicOn()
{
    const AudioSettings *s = Settings();
    return s != nullptr && s->InteractiveMusicMode != 0;
}

int SFXObj_WLMelvix::MelvixMode()
{
    const AudioSettings *s = Settings();
    return s != nullptr ? s->MelvixMode : 0;
}

bool SFXObj_WLMelvix::IsRapSheetMode()
{
    return FEDatabase != nullptr && (FEDatabase->FEGameMode & eFE_GAME_MODE_RAP_SHEET) != 0;
}

uint32_t SFXObj_WLMelvix::AmbientEvent() const
{
    // The zone is -1 until first read; zone 0, the city's default, stands in for any zone outside
    // the table.
    const bool known = m_nAmbientZone >= 0 && m_nAmbientZone < WLMusic::kNumAmbientZones;
    return WLMusic::AmbientCrossMap[known ? m_nAmbientZone : 0];
}

eMELVIXSTATES SFXObj_WLMelvix::GenMelvixState() const
{
    const AudioSettings *s = Settings();
    if (s == nullptr || !(s->MasterVol > 0.0f))
        return MELVIX_OFF;
    return IsFrontEndMode() ? MELVIX_FE : MELVIX_IG;
}

eMUSIC_TYPE SFXObj_WLMelvix::GenMusicType() const
{
    const AudioSettings *s = Settings();
    const eMUSIC_TYPE quiet = IsUserTunes() ? eMUSIC_TYPE_LICENCED : eMUSIC_TYPE_AMBIENCE;
    switch (m_MelvixState)
    {
        case MELVIX_IG:
            if (s == nullptr || !(s->IGMusicVol > 0.0f))
                return quiet;
            if (IsUserTunes())
                return eMUSIC_TYPE_LICENCED;
            return IsPursuitOn() ? eMUSIC_TYPE_INTERACTIVE : eMUSIC_TYPE_LICENCED;
        case MELVIX_FE:
            if (s != nullptr && s->FEMusicVol > 0.0f)
                return eMUSIC_TYPE_LICENCED;
            return quiet;
        case MELVIX_OFF:
            return quiet;
        default:
            return eMUSIC_TYPE_AMBIENCE;
    }
}

void SFXObj_WLMelvix::UpdateAmbience(float)
{
    const int zone = IsFrontEndMode() ? FrontEndAmbientZone() : InGameAmbientZone();
    if (zone >= 0 && zone < WLMusic::kNumAmbientZones)
        m_nAmbientZone = zone;
}

bool SFXObj_WLMelvix::TestToPursuit()
{
    if (!IsInteractiveMusicOn() || MusicVolume() == 0.0f || IsUserTunes() || IsSplitScreen())
        return false;
    if (!IsPursuitOn())
        return false;
    m_CurPathEvent = 0;
    StartInteractiveMusic(WLMusic::kInteractiveStartEvent);
    return true;
}

bool SFXObj_WLMelvix::TestToLicensed(bool start)
{
    if (m_bSkipUpdate || IsUserTunes())
        return false;
    const float volume = MusicVolume();
    const stMelvixParms *mode = ModeParms(m_MelvixState);
    if (volume > 0.0f && MelvixMode() == 1 && mode != nullptr && mode->TraxMask != 0)
    {
        if (IsFrontEndMode())
        {
            if (IsRapSheetMode())
                return false;
            if (start)
            {
                StopActiveTrack();
                StartLicensedMusic(0);
            }
            return true;
        }
        if (IsLicensedMusicBarredRace())
            return false;
        if (m_MusicType == eMUSIC_TYPE_AMBIENCE)
        {
            const float since =
                mT_ambienceStart.GetPackedTime() == 0 ? kNoPursuitYet : (WorldTimer - mT_ambienceStart).GetSeconds();
            if (since < WLMusic::PURSUIT_TO_LIC_DELAY)
                return false;
            if (start)
                StartLicensedMusic(0);
            mT_ambienceStart = Timer();
            return true;
        }
        if (start)
            StartLicensedMusic(0);
        return true;
    }
    if (m_MusicType == eMUSIC_TYPE_INTERACTIVE && volume > 0.0f && !IsInteractiveMusicOn())
    {
        StopActiveTrack();
        if (MelvixMode() != 0)
        {
            m_CurPathEvent = 0;
            StartLicensedMusic(0);
            return true;
        }
    }
    return false;
}

bool SFXObj_WLMelvix::TestToAmbience()
{
    if (IsUserTunes())
        return false;
    UpdateAmbience(0.0f);
    const float volume = MusicVolume();
    switch (m_MusicType)
    {
        case eMUSIC_TYPE_INTERACTIVE:
            if (IsMusicFlowRunning() && volume > 0.0f && IsInteractiveMusicOn())
                return false;
            break;
        case eMUSIC_TYPE_LICENCED:
        {
            const bool frontEnd = IsFrontEndMode();
            const stMelvixParms &mode = m_Melvix[frontEnd ? MELVIX_FE : MELVIX_IG];
            if (volume == 0.0f || MelvixMode() == 0 || mode.TraxMask == 0)
            {
                StopActiveTrack();
                break;
            }
            if (!frontEnd || !IsRapSheetMode())
                return false;
            // The rap sheet's bed follows the interactive score the game is on: 1..3.
            int v = (m_InteractiveProj + 1) & 3;
            if (v == 3)
                v = 2;
            PATH_setnamedvalue(m_WLParms[WL_LICENSED_MUSIC].PATH_TRACK, "rapsheet", v + 1);
            break;
        }
        default:
            return false;
    }
    StartAmbience(AmbientEvent());
    return true;
}

void SFXObj_WLMelvix::UpdateInGame(float dt)
{
    if (m_bPathFAILED || (g_ActiveSFXStates & (1u << SFX_STATE_MUSIC)) != 0)
        return;
    const bool userTunes = IsUserTunes();
    if (!userTunes && ((m_Flags & IS_PATH_INITED) == 0 || (m_Flags & IS_PATH_PAUSED) != 0 ||
                       ActiveParms().track_status == PATHTRACK_PAUSED || m_bSkipUpdate))
        return;
    // A registered block is the controller's table entry at its projnum (InitWLParms and DestroyTrack
    // keep both in step).
    const stWLParms &active = ActiveParms();
    const bool stopped = active.projnum < 0 || active.track_status == PATHTRACK_STOPPED;
    switch (m_MusicType)
    {
        case eMUSIC_TYPE_LICENCED:
            if (TestToPursuit() || TestToAmbience())
                break;
            if (TestToLicensed(false))
            {
                if (stopped && !userTunes)
                {
                    // A song sent before has ended its walk with its last bars still queued: the
                    // next song queues behind them, and they are heard to their end.
                    const bool tail = m_ActiveProject == WL_LICENSED_MUSIC && active.projnum >= 0 &&
                                      m_CurPathEvent != 0 && m_CurPathEvent == m_PrevPathEvent;
                    StartLicensedMusic(0);
                    m_bSongTailPlays = tail && m_bSkipUpdate;
                }
            }
            else if (!userTunes)
                StartAmbience(AmbientEvent()); // TestToAmbience read the zone this frame
            break;
        case eMUSIC_TYPE_INTERACTIVE:
            if (!IsInteractiveMusicOn() || MusicVolume() == 0.0f)
            {
                StopActiveTrack();
                if (TestToLicensed(true))
                    break;
            }
            if (TestToAmbience() || !stopped)
                break;
            m_CurPathEvent = 0;
            if (SoundAI::Exists() && !SoundAI::Get()->IsMusicActive())
                StartInteractiveMusic(WLMusic::kInteractiveStartEvent);
            break;
        case eMUSIC_TYPE_AMBIENCE:
            if (TestToPursuit() || TestToLicensed(true) || userTunes)
                break;
            if (stopped)
            {
                if (m_CurPathEvent == m_PrevPathEvent)
                    m_CurPathEvent = 0;
                StartAmbience(AmbientEvent());
            }
            else
            {
                UpdateAmbience(dt);
                if (AmbientEvent() != m_CurPathEvent)
                    StartAmbience(AmbientEvent());
            }
            break;
        default:
            break;
    }
}

void SFXObj_WLMelvix::NotifyChyron()
{
    const stMelvixParms *mode = ModeParms(m_MelvixState);
    const int i = mode != nullptr ? mode->PlayTrackIndex : -1;
    if (i < 0 || i >= g_MaxSongs || Songs == nullptr || Songs[i] == nullptr)
        return;
    SummonChyron(Songs[i]->SongName, Songs[i]->Artist, Songs[i]->Album);
    m_Flags |= CHYRON_SERVICED;
}

void SFXObj_WLMelvix::GenNextMusicTrackID()
{
    stMelvixParms *mode = ModeParms(m_MelvixState);
    if (mode == nullptr)
        return;
    stMelvixParms &p = *mode;
    p.PlayTrackIndex = -1;
    p.TraxMask &= kSongBits;
    if (p.TraxMask == 0)
        return;
    if (p.PlayBits == 0 && p.NumEnabledSongs != 0)
        RestartCycle(p);
    if (p.PBMode == eRANDOM)
    {
        PickRandom(p);
        return;
    }
    if (PickSequential(p) || p.NumEnabledSongs == 0)
        return;
    // The scan ran off the end: start the playlist over, once.
    RestartCycle(p);
    PickSequential(p);
}

void InitializeMelvix(bool reset)
{
    const AudioSettings *settings =
        FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->GetOptions()->TheAudioSettings : nullptr;
    stMelvixParms &fe = SFXObj_WLMelvix::m_Melvix[MELVIX_FE];
    stMelvixParms &ig = SFXObj_WLMelvix::m_Melvix[MELVIX_IG];
    for (stMelvixParms *p : {&fe, &ig})
    {
        p->PBMode = settings != nullptr ? settings->PlayState : eSEQUENTIAL;
        p->TraxMask = 0;
        p->NumEnabledSongs = 0;
    }
    const JukeboxEntry *list = Playlist();
    const int length = PlaylistLength();
    for (int i = 0; i < length; ++i)
    {
        const uint32_t bit = SongBit(list[i].SongIndex);
        const uint8_t where = list[i].PlayabilityField;
        if (where == ePLAY_MENU || where == ePLAY_ALL)
        {
            fe.TraxMask |= bit;
            ++fe.NumEnabledSongs;
        }
        if (where == ePLAY_RACE || where == ePLAY_ALL)
        {
            ig.TraxMask |= bit;
            ++ig.NumEnabledSongs;
        }
    }
    for (stMelvixParms *p : {&fe, &ig})
    {
        p->PlayBits = p->TraxMask;
        if (reset)
            p->LastPlaylistSong = -1;
    }
}
