/*
 * Keeps music projects in a static table and takes each from map to stream track: InitWLParms
 * picks a slot and builds the handles, CreateTrack makes the track, DestroyTrack undoes both and
 * shuts the library down with the last project. InitSFX comes first, since it hands the library
 * its allocator and callbacks. The static callbacks bring control back, translating nodes through
 * WLXMAP under m_curinteractive and sending messages, while UpdateParams polls what each project's
 * procflags ask for.
 */
#include "sfx/sfxctl_wayloom.h"

#include "audio/audio_memory.h"
#include "audio/snd_stream_manager.h"
#include "audio/sorq_manager.h"
#include "audio/sound_switches.h"
#include "base/bprintf.h"
#include "gameplay/gmessages.h"
#include "sound/path_bind.h"
#include "sound/path_track.h"
#include "sound/snd_sys.h"

#include <cstdio>

SndBase::TypeInfo SFXCTL_Wayloom::s_TypeInfo = {SndID::Type(eMM_MUSIC, SFXCTL_WAYLOOM5, 1), "SFXCTL_Wayloom",
                                                &SFXCTL::s_TypeInfo, &SndCreate<SFXCTL_Wayloom>};

SFXCTL_Wayloom *g_pSFXCTL_Wayloom = nullptr;
// Static because the library's callbacks receive ids and no object, and look projects up here. A
// null entry is a free slot and gaps may stand between used ones, so loops test each entry.
stWLParms *SFXCTL_Wayloom::m_pWLParms[SFXCTL_Wayloom::kMaxProjects] = {};
int32_t SFXCTL_Wayloom::m_curinteractive = 0;

namespace
{
// Rows 9-20: the music events; the action rows differ per project, the others are shared.
constexpr int32_t kSplashClose = 0x02C3FA91, kToNeutral = 0x02C0DC6F, kToLose = 0x02E9222F, kToWin = 0x02518C15,
                  kToElude = 0x02B39639, kPursuitOver = 0x02E2814E, kBusted = 0x024C6876, kSwap = 0x0290B6DC;

// The map of one project: its part nodes 0-8 and its two action events.
constexpr int kNumParts = 9;
struct ProjectRows
{
    int32_t parts[kNumParts];
    int32_t action0, action1;
};
// A node number means something within one map: 345 is part 7 in the third project but part 8 in
// the fourth. Part 4 has node 0 in all four.
constexpr ProjectRows kProjects[kWLXMaps] = {
    {{409, 106, 306, 213, 0, 393, 383, 399, 412}, 0x01A74802, 0x01A0778D},
    {{310, 108, 236, 186, 0, 290, 278, 300, 313}, 0x01452198, 0x01421105},
    {{355, 73, 236, 134, 0, 335, 323, 345, 358}, 0x01CBFE19, 0x01CCCF04},
    {{342, 66, 272, 166, 0, 322, 312, 332, 345}, 0x01F0EBB3, 0x01F7DB5C},
};

constexpr int32_t Row(int map, int row)
{
    constexpr int32_t shared[] = {
        kSplashClose,        kToNeutral,          kToLose, kToWin, kToElude, kPursuitOver, kBusted,
        kWLXSplashOpenEvent, kWLXPieceStartEvent, kSwap};
    // The shared list is indexed by row - 9, so row 12 reads shared[3], kToWin, in every map. The
    // assertion pins both ends of the range but not the order inside it, which must follow the row
    // enum.
    static_assert(kWLXRowSplashClose == kNumParts && kWLXRowSwap + 1 == kWLXRowAction0);
    if (row < kNumParts)
        return kProjects[map].parts[row];
    if (row < kWLXRowAction0)
        return shared[row - kWLXRowSplashClose];
    return row == kWLXRowAction0 ? kProjects[map].action0 : kProjects[map].action1;
}

constexpr WLXMapRows MakeWLXMap()
{
    WLXMapRows t{};
    for (int m = 0; m < kWLXMaps; ++m)
        for (int r = 0; r < kWLXMapRows; ++r)
            t[m][r] = {Row(m, r), r};
    return t;
}

JVXS_StreamChannel *MusicChannel()
{
    return gpJVXS_StrmMgr != nullptr ? gpJVXS_StrmMgr->GetStreamChannel(STYPE_MUSIC) : nullptr;
}

// dynamic_cast answers null when the implementation is null or of another kind, so callers test
// the result before touching the stream.
Path::PathTrackSndStream *StreamImp(const stWLParms *parms)
{
    return dynamic_cast<Path::PathTrackSndStream *>(PATH_gettrackimp(parms->PATH_TRACK));
}

void DeliverWayloom(const char *port, uint32_t pathEvent, uint32_t partID)
{
    MControlWayloom m(false, pathEvent, 0, partID);
    m.SetPort(UCrc32(port));
    m.Deliver();
}

void DeliverFlow(const char *port, int32_t part)
{
    MNotifyMusicFlow m(part);
    m.SetPort(UCrc32(port));
    m.Deliver();
}
} // namespace

const WLXMapRows WLXMAP = MakeWLXMap();

SFXCTL_Wayloom::SFXCTL_Wayloom()
{
    g_pSFXCTL_Wayloom = nullptr;
}

SFXCTL_Wayloom::~SFXCTL_Wayloom()
{
    for (stWLParms *&parms : m_pWLParms)
        if (parms != nullptr)
            DestroyTrack(parms);
    // The global never outlives the controller it names.
    if (g_pSFXCTL_Wayloom == this)
        g_pSFXCTL_Wayloom = nullptr;
}

void SFXCTL_Wayloom::SetupSFX(CSTATE_Base *pStateBase)
{
    SFXCTL::SetupSFX(pStateBase);
    g_pSFXCTL_Wayloom = this;
}

void SFXCTL_Wayloom::InitSFX()
{
    PATH_setallocator(&gWL_MemoryAllocator, JV::TagValuePair{0, 0, nullptr});
    PATH_vectortotern6();
    PATH_vectortosnd();
    PATH_callbacks(&SongProgressCallback, &EventReleaseCallback, &EventActionCallback);
    SFXCTL::InitSFX();
}

// The slot is taken before the map is offered to the library, so a refused map still leaves the
// project registered and counted, with bdataloaded false and no track. With streaming disabled
// projnum is left alone, which tells that 0 from index 0.
int SFXCTL_Wayloom::InitWLParms(stWLParms *parms, int projshift, int trackshift)
{
    if (!IsAudioStreamingEnabled)
        return 0;
    // The lowest free index: a gap left by an earlier project's removal is filled first, so no
    // registered project is overwritten.
    int i = -1;
    for (int k = 0; k < kMaxProjects && i < 0; ++k)
        if (m_pWLParms[k] == nullptr)
            i = k;
    if (i < 0)
    {
        bReleasePrintf("SFXCTL_Wayloom: no room for music project \"%s\" (%d registered)\n",
                       parms->mapfile != nullptr ? parms->mapfile : "", m_projrefcnt);
        return -1;
    }
    m_pWLParms[i] = parms;
    parms->projnum = i;
    // With both shifts 0 the project is 0x01000000, the voice 0x11000000 (kLicensedVoice) and the
    // track 0x11000001. A projshift of 1 gives voice 0x12000000, which SongProgressCallback
    // handles as interactive.
    parms->PATH_PROJECT = static_cast<int32_t>(0x01000000u << projshift);
    parms->PATH_VOICE = parms->PATH_PROJECT | 0x10000000;
    parms->PATH_TRACK = parms->PATH_VOICE | static_cast<int32_t>(1u << trackshift);
    if (PATH_addmapfile(parms->pmapfile) >= 0)
    {
        parms->bdataloaded = true;
        CreateTrack(i);
    }
    ++m_projrefcnt;
    return i;
}

void SFXCTL_Wayloom::CreateTrack(int i)
{
    if (i < 0 || i >= kMaxProjects || m_pWLParms[i] == nullptr)
        return;
    stWLParms *parms = m_pWLParms[i];
    if (!parms->bdataloaded)
        return;
    // A name too long for the library's file name is refused whole: a cut one names another file.
    char path[sizeof(PATHTRACK::musicfilename)];
    int n = snprintf(path, sizeof(path), "%s%s", g_DataPaths[SNDPATH_WAYLOOM],
                     parms->musfile != nullptr ? parms->musfile : "");
    if (n < 0 || n >= static_cast<int>(sizeof(path)))
    {
        bReleasePrintf("SFXCTL_Wayloom: music bank name too long: \"%s\"\n", parms->musfile);
        return;
    }
    if (PATH_createstreamtrack(parms->PATH_TRACK, path, kStreamLatency) < 0)
        return;
    m_WLStrmImp[i] = PATH_createstreamimp(parms->PATH_TRACK, 3, 0.0f);
    // Slot 0 takes the music channel at once; a project in another slot gets it through a separate
    // AttachStreamInstance call.
    if (i == 0)
        AttachStreamInstance(parms);
}

void SFXCTL_Wayloom::AttachStreamInstance(stWLParms *parms)
{
    Path::PathTrackSndStream *imp = StreamImp(parms);
    JVXS_StreamChannel *channel = MusicChannel();
    if (imp != nullptr && channel != nullptr)
        imp->AttachStreamInstance(channel->m_handle, channel->m_buffer);
    parms->bAttached = true;
    PATH_clearallevents(static_cast<int>(PATH_ALLPROJECTS));
}

void SFXCTL_Wayloom::DetachStreamInstance(stWLParms *parms)
{
    Path::PathTrackSndStream *imp = StreamImp(parms);
    if (imp != nullptr)
    {
        // The buffer is the music channel's and stays with it.
        char *buffer = nullptr;
        imp->DetachStreamInstance(buffer);
    }
    parms->bAttached = false;
}

void SFXCTL_Wayloom::DestroyTrack(stWLParms *parms)
{
    // A project that was not registered, or was already destroyed (projnum -1), falls out here, so
    // a second call does not lower the count twice.
    const int i = parms != nullptr ? parms->projnum : -1;
    if (i < 0 || i >= kMaxProjects || m_pWLParms[i] != parms)
        return;
    // The stream is detached before PATH_destroy because StreamImp finds the implementation
    // through the track's handle.
    if (parms->bAttached)
    {
        PATH_stop(parms->PATH_TRACK);
        DetachStreamInstance(parms);
    }
    PATH_destroy(parms->PATH_TRACK);
    // The implementation went with its track.
    m_WLStrmImp[i] = nullptr;
    m_pWLParms[i] = nullptr;
    parms->projnum = -1;
    parms->bdataloaded = false;
    if (m_projrefcnt > 0)
        --m_projrefcnt;
    if (m_projrefcnt == 0)
    {
        {
            ScopedSndLock lock;
            PATH_shutdown();
        }
        for (Path::IPathTrack *&imp : m_WLStrmImp)
            imp = nullptr;
    }
}

int SFXCTL_Wayloom::GetHandle(int i) const
{
    if (i < 0 || i >= kMaxProjects || m_WLStrmImp[i] == nullptr)
        return -1;
    return m_WLStrmImp[i]->GetHandle();
}

void SFXCTL_Wayloom::UpdateParams(float)
{
    for (stWLParms *parms : m_pWLParms)
    {
        if (parms == nullptr)
            continue;
        if (parms->procflags & WLPROC_PATHSTATUS)
            PATH_status(parms->PATH_TRACK, &parms->pathstatus);
        if (parms->procflags & WLPROC_TRACKSTATUS)
            parms->track_status = PATH_trackstatus(static_cast<unsigned>(parms->PATH_TRACK));
    }
}

int SFXCTL_Wayloom::CrossMapNodeParam(int, int node)
{
    // The voice plays no part: m_curinteractive picks the map, and a value outside 1-3 falls back
    // to map 0. There node 306 answers 2, while 307 is in no row and answers -1.
    const int map = m_curinteractive >= 1 && m_curinteractive <= 3 ? m_curinteractive : 0;
    for (const WLXMAPROW &row : WLXMAP[map])
        if (row.value == node)
            return row.row;
    return -1;
}

// The licensed voice sends its raw node as partID; other voices send the mapped part to the music
// flow, and a node with no row sends nothing. The raw node is then recorded for either kind if
// procflags asks for it.
void SFXCTL_Wayloom::SongProgressCallback(int voice, int node)
{
    if (voice == kLicensedVoice)
        DeliverWayloom("PartUpdate", 0, static_cast<uint32_t>(node));
    else
    {
        int part = CrossMapNodeParam(voice, node);
        if (part != -1)
            DeliverFlow("PartUpdate", part);
    }
    for (stWLParms *parms : m_pWLParms)
        if (parms != nullptr && parms->PATH_VOICE == voice && (parms->procflags & WLPROC_NODES))
            parms->curnodeparm = node;
}

// Code 3 sends the row number, 19 or 20, and not the event value, which still depends on the
// project's map. Other codes and params are dropped.
void SFXCTL_Wayloom::EventActionCallback(int, int code, int param)
{
    if (code == 2)
    {
        DeliverWayloom("InteractiveDone", 0, 0);
        DeliverFlow("InteractiveDone", 0);
    }
    else if (code == 3 && (param == 0 || param == 1))
        DeliverWayloom("Event", param == 0 ? kWLXRowAction0 : kWLXRowAction1, 0);
}
