#pragma once
// The interactive music library's core: up to four projects (one map each) of up to 24 tracks,
// addressed by track handles; the lock; the task pass (main thread, a polled task) and the timer
// pass (sound thread, a 100-Hz client) that drive every track; the public control calls; track
// creation, names and the main voice; random numbers and milliseconds.
//
// Track handle: bits 0-23 track slots, bits 24-27 projects (bit 24 + projectID), bits 28-31 the
// instance of a project (bit 28 + n for the n-th map of the same project). 0x0F000000 selects
// every track of every project for the calls that ignore missing instance bits; -1 everything.
//
// The lock is a semaphore taken with a zero time-out: a public call made during a pass fails
// with -18, and a pass that finds the lock held is skipped, not deferred.
#include "sound/path_map.h"

#include <cstdint>

namespace JV
{
namespace Thread
{
class Semaphore;
}
} // namespace JV

namespace Path
{
class IPathTrack;
class IPathToTern;
class IPathToSnd;
} // namespace Path

using PathSemaphore = JV::Thread::Semaphore;

const int PATH_MAXPROJECTS = 4;
const int PATH_MAXTRACKS = 24;
const int PATH_MAXQUEUEDEVENTS = 16;
const int PATH_EVENTHEAPSIZE = 4096;
const uint32_t PATH_ALLTRACKS = 0x00FFFFFF;
const uint32_t PATH_ALLPROJECTS = 0x0F000000;
const uint32_t PATH_ALLINSTANCES = 0xF0000000;
const uint32_t PATH_NOFILEOP = 0xBEDFACED;

// Result codes.
enum
{
    PATHERR_OK = 0,
    PATHERR_REFUSED = -1,
    PATHERR_BADARG = -8,
    PATHERR_NOSLOT = -13,
    PATHERR_NOIMP = -14,
    PATHERR_BUSY = -18,
    PATHERR_NOTLOADED = -39,
    PATHERR_NOSTREAM = -43,
    PATHERR_NOMEM = -108,
    PATHERR_ATTACHED = -188,
    PATHERR_RETRY = -9999,
};

enum PATHTRACKPLAYSTATUS
{
    PATHTRACK_INVALID = 0,
    PATHTRACK_STOPPED = 1,
    PATHTRACK_QUEUEING = 2,
    PATHTRACK_PAUSED = 3,
    PATHTRACK_READYFORNEXT = 4,
    PATHTRACK_PLAYING = 5,
    PATHTRACK_FADING = 6,
};

enum PATHFADETYPE
{
    PATH_FADE_LINEAR = 1,
    PATH_FADE_EQPOWER = 2,
    PATH_FADE_EXPONENTIAL = 3,
    PATH_FADE_COSINE = 4,
};

enum PATHEVENTRESULT
{
    PATHEVENT_PENDING = 0,
    PATHEVENT_EXPIRED = 1,
    PATHEVENT_PURGED = 2,
    PATHEVENT_FINISHED = 3,
};

const char PATH_TASKSERVICE = 0x20;
const char PATH_TIMERSERVICE = 0x42;

struct PATHFADESTATS
{
    uint32_t fadestart; // pass time at the start (ms)
    uint32_t fadetime;  // ms; only the low 16 bits are used
    int16_t fadefrom;
    int16_t fadeto;
    int16_t fadenum; // the curve, -1 when no fade runs
};

// All times in ms.
struct PATHSTATUS
{
    int32_t playingnode, playingbar, playingbeat, currentnode, currentrequest, readyforrequest;
    uint32_t nodeduration, barduration, beatduration, timeleftinnode, timeleftinbar, timeleftinbeat;
    int32_t timebuffered, timeremaining;
};

struct PATHTRACK
{
    uint8_t trackID;
    uint8_t control;
    int8_t volscale;
    int8_t volume;
    int16_t node;
    int16_t repeatnode;
    uint32_t latency : 15;
    int32_t repeat : 5;
    int32_t nodebeat : 5;
    uint32_t paused : 1;
    uint32_t nobranch : 1;
    uint32_t ramtrack : 1;
    uint32_t sfxbus : 3;
    uint32_t mainvoice : 1;
    uint16_t sfxlevel;
    uint16_t drylevel;
    PATHFADESTATS volumefade, sfxsendfade, drylevelfade, pitchfade, stretchfade;
    WAYLOOMNODE *entryinfo;
    uint32_t beattime, bartime;
    uint32_t nextbeattime;
    uint32_t pauseat, resumeat;
    int32_t newestrequesthandle;
    char musicfilename[128];
    char trackname[32];
    int32_t loadingsubbank;
    int32_t fileop;
    int32_t loadingfile;
    int32_t freeable;
    Path::IPathTrack *trackimp;
    uint32_t subbankaramuse, subbankmramuse;
    PATHTRACKPLAYSTATUS status;
};

struct WAYLOOMSTATE
{
    int32_t mastertrack;
    uint32_t masterlatency;
    uint32_t mastersection;
    uint32_t taskinterval;
    uint32_t timerinterval;
    uint32_t idflags;
    char *pmap;
    uint8_t *pnodeoffsets;
    WAYLOOMNODE *pnodes;
    uint8_t *peventoffsets;
    PATHEVENT *pevents;
    PATHNAMEDVAR *pnamedvars;
    uint8_t *prouters;
    uint8_t *ptrackoffsets;
    PATHTRACKINFO *ptrackinfos;
    WAYLOOMSAMPLE *psampleoffsets;
    PATHTRACK *track[PATH_MAXTRACKS];
    PATHEVENT *eventqueue[PATH_MAXQUEUEDEVENTS];
    char eventheap[PATH_EVENTHEAPSIZE];
    int32_t eventindex;
};

// The library's state.
struct PATHGLOBALS
{
    uint8_t inited;
    uint8_t paused;
    int8_t volscale;
    char bankservice;
    uint32_t milliseconds;
    void (*songprogress)(int, int);
    void (*eventrelease)(void *, PATHEVENTRESULT);
    void (*eventaction)(int, int, int);
    void *(*memalloc)(int size);
    void (*memfree)(void *p);
    Path::IPathToTern *ternimp;
    Path::IPathToSnd *sndimp;
    PathSemaphore *pathsemaphore;
    int defaultfxbus;
    uint32_t seedPATH[6];
};

extern PATHGLOBALS pathgs;
extern WAYLOOMSTATE *wlstates[PATH_MAXPROJECTS];
extern WAYLOOMSTATE *wlstate;

// ---- public ----

int PATH_addmapfile(char *map);
int PATH_destroy(int handle);
bool PATH_shutdown();
void PATH_callbacks(void (*songprogress)(int, int), void (*eventrelease)(void *, PATHEVENTRESULT),
                    void (*eventaction)(int, int, int));
int PATH_setnamedvalue(int handle, const char *name, int value);
int PATH_control(int handle, unsigned int value);
int PATH_pause(int handle, unsigned char on);
int PATH_stop(int handle);
int PATH_status(int handle, PATHSTATUS *status);
PATHTRACKPLAYSTATUS PATH_trackstatus(unsigned int handle);
int PATH_createstreamtrack(int handle, const char *musicfile, int latency);
Path::IPathTrack *PATH_gettrackimp(int handle);
int PATH_numtracks(unsigned int mask);
uint32_t PATH_milliseconds();

// ---- internal ----

int PATHI_lock();
void PATHI_unlock();
uint32_t PATHI_switchproject(int slot, int handle);
// f(track) for each existing track selected by the handle in the projects it selects; 0 when
// one was reached, else -8. The caller holds the lock.
template <typename F> int PATHI_fortracks(int handle, F f)
{
    bool reached = false;
    for (int slot = 0; slot < PATH_MAXPROJECTS; ++slot)
    {
        if (!PATHI_switchproject(slot, handle))
            continue;
        for (int i = 0; i < PATH_MAXTRACKS; ++i)
        {
            PATHTRACK *t = wlstate->track[i];
            if ((static_cast<uint32_t>(handle) >> i & 1) && t != nullptr)
            {
                f(t);
                reached = true;
            }
        }
    }
    return reached ? PATHERR_OK : PATHERR_BADARG;
}
int PATHI_switchvoice(unsigned int handle);
PATHTRACK *PATHI_gettrackptr(unsigned int handle);
int PATHI_stop(PATHTRACK *t);
int PATHI_status(PATHTRACK *t, PATHSTATUS *s);
void *PATHI_memalloc(int size);
void PATHI_memfree(void *p);
uint32_t PATHI_random();
void PATHI_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void PATHI_statusall(int after);
void PATHI_mainvoice(PATHTRACK *t, int on);
int PATHI_bytesperms(int trackslot);
void PATHI_sortprojects();
PATHTRACKPLAYSTATUS PATHI_trackstatus(PATHTRACK *t);
void PATHI_service(char mode);
void PATHI_servicetask();
void PATHI_servicetimer();

// ---- node graph and queueing ----

struct PATHBEATINFO
{
    uint32_t beats, notes, playingbeat, beatduration, barduration, nodeduration;
    uint32_t timetonextbeat, timetonextbar, timetonextnode; // ms
};

// The destination `to` after the router of node `from`.
int PATHI_routenode(int from, int to);
// The branch whose control range lies nearest (first of equal distances); -1 without branches.
int PATHI_pickclosestbranch(int count, int control, const WAYLOOMBRANCH *branches);
// The branch destination of a node for a control value, -1 none. commit 0 previews: nothing
// is changed.
int PATHI_nextnode(int node, int control, int commit);
// The playable node reached from `from` towards `to` through the control nodes, -1 none.
int PATHI_enternode(int from, int to, int control, int commit);
// Advances the track in the slot and queues its next node; a failed request rolls back.
int PATHI_seeknextnode(int slot);
// The play request's result, 0 when nothing was played now, -9999 to wait for a later pass.
int PATHI_queuenode(PATHTRACK *t);
uint32_t PATHI_sampleoffset(int node);
// ms of music queued on the track: the implementation's TimeRemaining(0, 1, ...) up to the
// first negative answer.
int PATHI_timeremaining(PATHTRACK *t);
// The playing beat, -1 when the track has no node.
int PATHI_beatinfo(PATHTRACK *t, PATHBEATINFO *bi);
// ms to the next point of a beat grid: every `every` notes of value `note`, from `offset`.
int PATHI_calcwaitbeat(int every, int note, int offset, const PATHBEATINFO *bi);
// The beat to start a synchronised node at; `when` the pass time to start at.
int PATHI_choosesynchtime(int node, const WAYLOOMNODE &entry, const PATHBEATINFO &bi, unsigned int &when);
// Chooses the master track of the current project.
void PATHI_getmastertrack();

// ---- events ----

int PATH_event(int handle, unsigned int event);
int PATH_clearallevents(int handle);
// Queues a copy in every project whose whole idflags lies in mask: 0, -8 none, -13 queue full.
int PATHI_addevent(unsigned int mask, PATHEVENT *copy);
// The copy in the current project's heap, null when it does not fit.
PATHEVENT *PATHI_copyevent(const PATHEVENT *ev);
// The last map event whose eventID equals `id` under `match`, null none.
PATHEVENT *PATHI_findevent(int id, uint32_t match);
// Copies that map event and queues it for every instance of the current project.
int PATHI_queuemapevent(int id, uint32_t match);
PATHEVENT *PATHI_releaseevent(int slot, PATHEVENTRESULT result);
void PATHI_removeevent(PATHEVENT *copy);
void PATHI_moveevent(PATHEVENT *from, PATHEVENT *to);
void PATHI_seteventfilter(const PATHEVENT *ev, int on);
void PATHI_clearalleventfilters();
int PATHI_serviceeventqueue();
int PATHI_serviceevent(int slot);
int PATHI_eventtakespriority(int slot);
// Empties a project's queue (a new project).
void PATHI_clearevents(WAYLOOMSTATE *project);
// Takes every copy that lies in the project's heap out of every queue (the project is freed).
void PATHI_dropheap(WAYLOOMSTATE *project);

// ---- actions ----

// The action's done bit after running it on its tracks.
int PATHI_serviceaction(PATHEVENT *e, PATHACTION *a);
int PATHI_getvalue(int field, int valuetype, PATHTRACK *t, PATHEVENT *e);
void PATHI_setvalue(int field, int valuetype, int value, PATHTRACK *t, PATHEVENT *e);
void PATHI_conditiondone(PATHACTION *a, PATHACTION *last, int result);
int PATHI_restoretolastwhile(PATHACTION *a, PATHEVENT *e);

// ---- sub-banks of bank tracks ----

// 0 started, -8 no such sub-bank, -13 no room, -14 no implementation, -39 file not loaded,
// -188 already loaded, -9999 another load is running.
int PATHI_loadbank(PATHTRACK *t, int n);
int PATHI_loadbankdata(PATHTRACK *t, int bytes, int n);
// 0 ready, -9999 still loading, -8 no such slot, -39 the file was refused.
int PATHI_subbankready(PATHTRACK *t, int n);
int PATHI_unloadbank(PATHTRACK *t, int n);
int PATHI_unloadmostneglectedsubbank(PATHTRACK *t);

// Host only: the library back to its start (between tests; nothing may be left allocated).
void PATH_hostreset();
