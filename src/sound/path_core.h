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
    PATHEVENT_DONE = 0,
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

// ms of music queued on the track: the implementation's TimeRemaining(0, 1, ...) up to the
// first negative answer.
int PATHI_timeremaining(PATHTRACK *t);
// Chooses the master track of the current project.
void PATHI_getmastertrack();
// TODO: the node graph walk (branches, routers, repeats, synchronisation, play requests) of the
// next music issue completes this; until then a due track takes no branch and queues nothing.
int PATHI_seeknextnode(int slot);
// TODO: the event queue of the next music issue completes these; until then no event is queued
// and a pass services no action.
int PATHI_serviceevents();
void PATHI_clearevents(WAYLOOMSTATE *project);
// TODO: sub-bank loading of the next music issue completes this; no load is started before then.
int PATHI_subbankready(PATHTRACK *t, int n);

// Host only: the library back to its start (between tests; nothing may be left allocated).
void PATH_hostreset();
