#pragma once
// SFXObj_Wayloom / SFXObj_WLMelvix: the one music object. Every audio frame it decides which of
// licensed songs (the jukebox playlist), the interactive pursuit score, the zone ambience or the
// splash music plays on the music stream channel, and drives the path music library through the
// interactive music controller (SFXCTL_Wayloom). The front end, the sound manager, the sound AI
// and the music flow steer it by messages; it reports the song now playing to the caption.
// Main thread only; library calls that touch the stream run inside the sound system's critical
// section.
#include "audio/snd_base.h"
#include "main/timer.h"
#include "sfx/carsfx.h"
#include "sfx/sfxctl_wayloom.h"

#include <cstdint>

class cPathLine;
class JVXSound;
struct AudioSettings;
class MControlWayloom;
class MPerpBusted;
namespace Vexil
{
struct _h_HHANDLER__;
}

enum eMUSIC_FLAGS : uint32_t
{
    NIS321_SET = 0x1,           // the race countdown has begun
    IS_SPLITSCREEN = 0x2,       // two-player mix: no interactive project
    IS_PATH_INITED = 0x4,       // the projects are registered
    SWAP_INTERACTIVE = 0x8,     // a different interactive project is wanted
    LOAD_INTERACTIVE = 0x10,    // the next interactive project must be loaded
    MOVIE_ACTIVE = 0x20,        // (unused here)
    CHYRON_SERVICED = 0x40,     // the current song's caption was shown or is not wanted
    FADE_TRIGGERED = 0x80,      // (unused here)
    WAIT_4_COMPOSED = 0x100,    // interactive music started, its first part awaited
    NIS_ISPLAYING = 0x200,      // a cut-scene is playing
    IS_PATH_PAUSED = 0x400,     // no path updates
    USER_TUNES = 0x800,         // the player's own music replaces the game's
    SYSTEM_UIOVERRIDE = 0x1000, // (unused here)
    SYSTEM_UI_ISUP = 0x2000,    // a system overlay is up: no music decisions
};

enum eMUSIC_TYPE : int
{
    eMUSIC_TYPE_LICENCED = 0,
    eMUSIC_TYPE_INTERACTIVE = 1,
    eMUSIC_TYPE_AMBIENCE = 2,
    eMUSIC_TYPE_SPLASH = 3,
};

enum eMELVIXSTATES : int
{
    MELVIX_UNINIT = -2,
    MELVIX_OFF = -1,
    MELVIX_FE = 0,
    MELVIX_IG = 1,
};

enum eWAYLOOM_PROJ : int
{
    WL_PROJECTRESET = -1,
    WL_LICENSED_MUSIC = 0,
    WL_INTERACTIVE_MUSIC = 1,
};

enum eINTERACTIVE_PROJ_ID : int
{
    WL_INTERACTIVE_00 = 0,
    WL_INTERACTIVE_01 = 1,
    WL_INTERACTIVE_02 = 2,
    WL_INTERACTIVE_03 = 3,
};

// The music object's mixer words: volumes and the filter are inputs, the triggers outputs.
enum eWLMELVIX_MIX : int
{
    eVOL_FE_LICENSED = 0,
    eVOL_IG_LICENSED = 1,
    eVOL_IG_COMPOSED = 3,
    eVOL_FE_AMBIENCE = 4,
    eVOL_IG_AMBIENCE = 5,
    eTRG_LICENSED_PLAYING = 6,
    eTRG_COMPOSED_PLAYING = 7,
    eTRG_AMBIENCE_PLAYING = 8,
    eFLT_MUSIC_FILTER = 9,
};

// The jukebox record of one mode (front end, in game).
struct stMelvixParms
{
    uint32_t TraxMask; // bit s: song s may play; bits 28-31 are markers, never songs
    uint32_t PlayBits; // songs not yet played in this cycle
    uint32_t NumEnabledSongs;
    int32_t LastPlaylistSong; // playlist position the sequential scan continues after
    int32_t PlayTrackIndex;   // song index now chosen, -1 none
    int32_t PBMode;           // ePLAYSTATE
};

namespace WLMusic
{
constexpr int kNumAmbientZones = 14;
// The licensed-project event of each ambient zone (9..13: the front-end screens).
extern const uint32_t AmbientCrossMap[kNumAmbientZones];
constexpr uint32_t kSplashStartEvent = kWLXSplashOpenEvent;
constexpr uint32_t kSplashEndEvent = 0x01C3FA91;
constexpr uint32_t kInteractiveStartEvent = kWLXPieceStartEvent;
constexpr float PURSUIT_TO_LIC_DELAY = 40.0f; // s of ambience after a pursuit before a song
constexpr uint32_t kTraxMarkerBits = 0xF0000000u;
// Map and bank of each interactive project by eINTERACTIVE_PROJ_ID.
extern const char *const kInteractiveMaps[4];
extern const char *const kInteractiveBanks[4];
constexpr const char *kLicensedMap = "ZEPH_Music.mpf";
constexpr const char *kLicensedBank = "ZEPH_Music.mus";
} // namespace WLMusic

class SFXObj_Wayloom : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    ~SFXObj_Wayloom() override = default;

    stWLParms m_WLParms[2]; // by eWAYLOOM_PROJ
    SFXCTL_Wayloom *m_pSFXCTL_Wayloom = nullptr;
    uint32_t m_Flags = CHYRON_SERVICED; // eMUSIC_FLAGS
};

class SFXObj_WLMelvix : public SFXObj_Wayloom
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kObjectID = 0x40010010;

    // The sound manager's music object; null without a sound manager or without the object.
    static SFXObj_WLMelvix *Get();
    // The music object among `sound`'s objects, null when it has none.
    static SFXObj_WLMelvix *Get(JVXSound &sound);

    SFXObj_WLMelvix();
    // Removes the eight handlers and destroys.
    ~SFXObj_WLMelvix() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *state) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    virtual void Stop();
    virtual void StartAmbience(uint32_t event);
    virtual void StartInteractiveMusic(uint32_t event);
    virtual void StartLicensedMusic(uint32_t event);

    // Called by the sound manager when a race restarts.
    void RestartRace();

    // Message handlers.
    void MessageStartWayloom(const MControlWayloom &msg);
    void MessageInitSongsList(const MControlWayloom &msg);
    void MessageSendPathEvent(const MControlWayloom &msg);
    void MessageSendPathControl(const MControlWayloom &msg);
    void MessagePartUpdate(const MControlWayloom &msg);
    void MessageInteractiveDone(const MControlWayloom &msg);
    void MessageSwapInteractive(const MControlWayloom &msg);
    void MessagePerpBusted(const MPerpBusted &msg);

    // Decisions (sfxobj_wlmelvix_jukebox.cpp).
    eMELVIXSTATES GenMelvixState() const;
    eMUSIC_TYPE GenMusicType() const;
    void UpdateInGame(float dt);
    void UpdateAmbience(float dt);
    bool TestToPursuit();
    bool TestToLicensed(bool start);
    bool TestToAmbience();
    void GenNextMusicTrackID();
    void NotifyChyron();

    void SendPathEvent();
    // Sets SWAP_INTERACTIVE and LOAD_INTERACTIVE.
    void SwapInteractiveProjects();
    void UpdatePursuitBreaker(float dt);

    // The sound manager's audio settings (the profile's), null before there are any.
    static const AudioSettings *Settings();
    // The music volume of the current mode (master x front-end or in-game music), 0 without settings.
    static float MusicVolume();
    static bool IsFrontEndMode();
    // Defined with the decisions: settings and InteractiveMusicMode on; MelvixMode (0 without
    // settings); the rap-sheet front-end mode; the event of m_nAmbientZone (zone 0 outside 0..13).
    static bool IsInteractiveMusicOn();
    static int MelvixMode();
    static bool IsRapSheetMode();
    uint32_t AmbientEvent() const;
    static bool IsStreaming();
    bool IsUserTunes() const { return (m_Flags & USER_TUNES) != 0; }
    bool IsSplitScreen() const { return (m_Flags & IS_SPLITSCREEN) != 0; }
    // The music stream channel's volume, 0..127 at once.
    static void SetMusicChannelVolume(int vol);

    // The active project's block.
    stWLParms &ActiveParms() { return m_WLParms[m_ActiveProject == WL_INTERACTIVE_MUSIC ? 1 : 0]; }
    // The current mode's jukebox record, null outside MELVIX_FE/MELVIX_IG.
    static stMelvixParms *ModeParms(eMELVIXSTATES state);

    bool m_bSkipUpdate = false;      // a song or event is queued, its first part not reported
    bool m_bClearSkipUpdate = false; // a part report arrived: the next ProcessUpdate clears both
    bool m_bPathFAILED = false;      // the library refused the last event
    int32_t m_nAmbientZone = -1;     // 0..13
    // The pending song follows one whose walk ended by itself: that song's last bars are still
    // queued and play out, so the wait for the new song's first part does not silence them.
    bool m_bSongTailPlays = false;
    int32_t m_AmbZoneVol = 0;
    int32_t m_PrevAmbientZone = -1;
    uint32_t m_CurPathEvent = 0;
    uint32_t m_PrevPathEvent = 0xFFFFFFFFu;
    uint32_t m_FEPreviewEvent = 0;
    int32_t m_FEPreviewIndex = -1;
    signed char m_CurIntensity = 0;
    signed char m_PrevIntensity = 0;
    eWAYLOOM_PROJ m_ActiveProject = WL_LICENSED_MUSIC;
    eWAYLOOM_PROJ m_PrevActiveProject = WL_PROJECTRESET;
    eINTERACTIVE_PROJ_ID m_InteractiveProj = WL_INTERACTIVE_00;
    eMUSIC_TYPE m_MusicType = eMUSIC_TYPE_SPLASH;
    eMUSIC_TYPE m_PrevMusicType = eMUSIC_TYPE_SPLASH;
    eMELVIXSTATES m_MelvixState = MELVIX_OFF;
    cPathLine *m_FilterFade = nullptr;
    int32_t m_FilterFreq = 0xFFFF;
    int32_t m_Volume = 0;
    int32_t m_CurPart = -1;
    Timer m_PartStart;
    Timer mT_ambienceStart; // world time the last interactive piece ended

    Vexil::_h_HHANDLER__ *m_hStartWayloom = nullptr;
    Vexil::_h_HHANDLER__ *m_hInitSongsList = nullptr;
    Vexil::_h_HHANDLER__ *m_hSendPathEvent = nullptr;
    Vexil::_h_HHANDLER__ *m_hSendPathControl = nullptr;
    Vexil::_h_HHANDLER__ *m_hPartUpdate = nullptr;
    Vexil::_h_HHANDLER__ *m_hInteractiveDone = nullptr;
    Vexil::_h_HHANDLER__ *m_hSwapInteractive = nullptr;
    Vexil::_h_HHANDLER__ *m_hPerpBusted = nullptr;

    static inline stMelvixParms m_Melvix[2] = {{0, 0xFFFFFFFFu, 0, -1, -1, -1}, {0, 0xFFFFFFFFu, 0, -1, -1, -1}};

  private:
    // The pursuit-breaker mode as the last update saw it: the sweeps start on the change itself.
    bool m_bInPursuitBreaker = false;
    // Makes project p active: stops and detaches the other when attached, attaches p's stream.
    void MakeActive(eWAYLOOM_PROJ p);
    void StopActiveTrack();
    void ClearAllEvents();
    void UnpauseActiveTrack();
    // The music low-pass on the active track's stream, inside the critical section.
    void ApplyLowPass();
    // Registers a project whose map is resident (when a controller is attached); false when it
    // was registered already or its map is not resident.
    bool RegisterProject(stWLParms &block, int projshift);
    // Queues the interactive project's map into the music bank slot.
    void LoadInteractiveMap();
    // Destroys the interactive project's track and unloads its map.
    void ReleaseInteractive();
};

// Builds both modes' jukebox masks from the profile's playlist; reset also forgets the last song.
void InitializeMelvix(bool reset);
