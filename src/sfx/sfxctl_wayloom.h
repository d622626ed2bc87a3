#pragma once
// SFXCTL_Wayloom: the music state's owner of the path music library. It registers up to four music
// projects (a map and a streamed bank each), makes and destroys their stream tracks, attaches a
// track's stream to the music stream channel, polls the tracks each frame, and turns the library's
// callbacks into messages: the part playing ("PartUpdate"), the end of an interactive piece
// ("InteractiveDone") and score-driven events ("Event"), all delivered at once. Its one client is
// the music object; the music flow hears what it sends. Main thread only.
#include "sfx/sfxctl.h"
#include "sound/path_core.h"

#include <array>
#include <cstdint>

// One music project.
struct stWLParms
{
    int32_t projnum = -1; // index among the registered projects; -1 until registered
    bool bAttached = false;
    bool bdataloaded = false; // the library accepted the map
    uint32_t procflags = 0;   // WLPROC_* bits
    int32_t queue_next = 0;   // 1 while an event waits to be sent
    const char *mapfile = nullptr;
    const char *musfile = nullptr;
    const char *ramfile = nullptr; // read by nothing
    char *pmapfile = nullptr;      // the loaded map handed to the library
    int32_t PATH_PROJECT = 0;
    int32_t PATH_TRACK = 0;
    int32_t PATH_VOICE = 0;
    int32_t PATH_TRACKID = 0;
    int32_t PATH_TRACK_BYTESPERSEC = 0;
    int32_t curnodeparm = -1; // last song-progress node (WLPROC_NODES)
    int32_t track_status = PATHTRACK_INVALID;
    PATHSTATUS pathstatus = {};
};

// stWLParms::procflags
enum : uint32_t
{
    WLPROC_PATHSTATUS = 1,  // poll the full path status each frame
    WLPROC_TRACKSTATUS = 2, // poll the track's play status each frame
    WLPROC_NODES = 4,       // record song-progress nodes in curnodeparm
};

// Per interactive project: 21 rows of {value, row}. Rows 0-8 are the score nodes marking parts
// 0-8; rows 9-20 the music events the game sends by index.
struct WLXMAPROW
{
    int32_t value;
    int32_t row;
};
inline constexpr int kWLXMapRows = 21;
inline constexpr int kWLXMaps = 4;
// The event rows.
enum : int
{
    kWLXRowSplashClose = 9,
    kWLXRowToNeutral = 10, // the moods' rows: neutral, lose, win, elude, in the music flow's state order
    kWLXRowToLose = 11,
    kWLXRowToWin = 12,
    kWLXRowToElude = 13,
    kWLXRowPursuitOver = 14,
    kWLXRowBusted = 15,
    kWLXRowSplashOpen = 16,
    kWLXRowPieceStart = 17,
    kWLXRowSwap = 18,
    kWLXRowAction0 = 19, // the project's own action events, sent for the library's action 0 and 1
    kWLXRowAction1 = 20,
};
// Two shared events the music object also sends itself: the splash screen's music and the start
// of an interactive piece.
inline constexpr int32_t kWLXSplashOpenEvent = 0x01C53FC7;
inline constexpr int32_t kWLXPieceStartEvent = 0x026E7282;
using WLXMapRows = std::array<std::array<WLXMAPROW, kWLXMapRows>, kWLXMaps>;
extern const WLXMapRows WLXMAP;

class SFXCTL_Wayloom : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kMaxProjects = 4;
    static constexpr int32_t kLicensedVoice = 0x11000000;
    static constexpr int kStreamLatency = 2500;

    SFXCTL_Wayloom();
    ~SFXCTL_Wayloom() override;

    int GetController(int) override { return -1; }
    void AttachController(SFXCTL *) override {}
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override {}

    // Registers a project under the lowest free index with handles from its shifts; answers the
    // index, 0 and nothing registered with streaming disabled, -1 (reported) when the table is full.
    int InitWLParms(stWLParms *parms, int projshift, int trackshift);
    // Makes project i's stream track when its map was accepted; the first project is attached.
    void CreateTrack(int i);
    void AttachStreamInstance(stWLParms *parms);
    void DetachStreamInstance(stWLParms *parms);
    // Stops, detaches and unregisters a project; the library shuts down when none is left.
    void DestroyTrack(stWLParms *parms);
    // The sound-stream handle of project i's stream, -1 when it has none.
    int GetHandle(int i) const;
    // The row of the current interactive map whose value is node, -1 none.
    static int CrossMapNodeParam(int voice, int node);

    // The library's callbacks.
    static void SongProgressCallback(int voice, int node);
    static void EventReleaseCallback(void *, PATHEVENTRESULT) {}
    static void EventActionCallback(int, int code, int param);

    Path::IPathTrack *m_WLStrmImp[kMaxProjects] = {}; // stream implementation per registered project
    int32_t m_numprojects = 0;                        // not used
    int32_t m_projrefcnt = 0;                         // registered projects

    static stWLParms *m_pWLParms[kMaxProjects];
    static int32_t m_curinteractive; // the WLXMAP map in use (the music object's interactive project)
};

// The controller set up last, null when none.
extern SFXCTL_Wayloom *g_pSFXCTL_Wayloom;
