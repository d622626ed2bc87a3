// The music library's core: projects and track handles, the lock, the public control calls,
// track creation and the two service passes.
#include "sound/path_core.h"

#include "core/jv_thread.h"
#include "sound/path_bind.h"
#include "sound/path_fade.h"
#include "sound/path_track.h"

#include <cctype>
#include <cstring>
#include <new>

namespace
{
// Keeps loaded music maps as project records in a fixed table, hangs track records on them and
// advances playback in periodic passes. A 32-bit handle selects by bits: tracks from bit 0,
// project ids from bit 24, instances from bit 28. A typical public call takes the lock without
// waiting, selects a project into the shared wlstate pointer, works on its tracks and unlocks,
// which clears wlstate again. PATH_addmapfile has to come first, since it creates the lock the
// other calls need. The task pass and the timer pass share one routine, and each moves on its own
// kind of track.
const uint32_t kSeed[6] = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};

PATHGLOBALS Initial()
{
    PATHGLOBALS g{};
    g.volscale = 100;
    g.bankservice = PATH_TASKSERVICE;
    memcpy(g.seedPATH, kSeed, sizeof(kSeed));
    return g;
}

int LowestBit(uint32_t bits)
{
    // The result is undefined for 0, so callers test that a bit is set before they call.
    return __builtin_ctz(bits);
}

// Tracks of every project slot whose bit (bit 24 + slot) is set in mask; the caller holds the
// lock or knows no pass runs.
int CountTracks(uint32_t mask)
{
    int n = 0;
    for (int slot = 0; slot < PATH_MAXPROJECTS; ++slot)
    {
        if (!(mask & (0x01000000u << slot)) || wlstates[slot] == nullptr)
            continue;
        for (PATHTRACK *t : wlstates[slot]->track)
            n += t != nullptr;
    }
    return n;
}

// Does not unlink the record: the caller clears the track slot first, so the table never points at
// freed memory. The implementation object goes before the record that holds its pointer.
void DestroyTrack(PATHTRACK *t)
{
    if (t->trackimp != nullptr)
        PATHI_destroyimp(t->trackimp);
    PATHI_memfree(t);
}

int Init()
{
    if (pathgs.pathsemaphore == nullptr)
    {
        void *mem = PATHI_memalloc(sizeof(PathSemaphore));
        if (mem == nullptr)
            return PATHERR_REFUSED;
        pathgs.pathsemaphore = new (mem) PathSemaphore(1);
    }
    uint8_t was = pathgs.inited;
    // PATHI_lock refuses while inited is 0, so the flag is raised before the lock is tried and put
    // back if the lock is busy.
    pathgs.inited = 1;
    if (!PATHI_lock())
    {
        pathgs.inited = was;
        return PATHERR_BUSY;
    }
    for (WAYLOOMSTATE *&p : wlstates)
        p = nullptr;
    pathgs.inited = 1;
    wlstate = nullptr;
    pathgs.paused = 0;
    PATHI_unlock();
    return PATHERR_OK;
}

// The short display name: the instance digit, then the file name after its directories, every
// character but letters and digits a space, 11 characters.
void TrackName(char *out, uint32_t idflags, const char *musicfile)
{
    // Instance bits start at bit 28, so 0x10000000 gives instance 0 and the digit '1'. With that
    // instance, "music/ab_cd.wav" becomes "1ab cd wav" padded with one space to 11 characters. out
    // needs room for 12.
    int instance = LowestBit(idflags & PATH_ALLINSTANCES) - 28;
    const char *name = musicfile;
    for (const char *c = musicfile; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':')
            name = c + 1;
    out[0] = "0123456789ABCDEF"[(instance + 1) & 15];
    int n = 1;
    for (; n < 11 && name[n - 1]; ++n)
        out[n] = isalnum(static_cast<unsigned char>(name[n - 1])) ? name[n - 1] : ' ';
    for (; n < 11; ++n)
        out[n] = ' ';
    out[11] = 0;
}

// Creates a track record in the project wlstate points at, so the caller must have selected one.
// Returns the track slot, or an error code. Only the lowest track bit counts: handle 0x11000004
// gives slot 2. An occupied slot is refused, not replaced.
int InitTrack(uint32_t handle, const char *musicfile)
{
    if (!(handle & PATH_ALLTRACKS) || !(handle & PATH_ALLPROJECTS) || !(handle & PATH_ALLINSTANCES))
        return PATHERR_BADARG;
    int slot = LowestBit(handle & PATH_ALLTRACKS);
    if (wlstate->track[slot] != nullptr)
        return PATHERR_NOSLOT;
    auto *t = static_cast<PATHTRACK *>(PATHI_memalloc(sizeof(PATHTRACK)));
    if (t == nullptr)
        return PATHERR_NOMEM;
    // Zero is the right start for most fields, and it leaves trackimp null, so the service passes
    // skip the track until it has an implementation. The fields set to -1 below are those where 0
    // is a real value, such as a node index or a fade target.
    memset(static_cast<void *>(t), 0, sizeof(PATHTRACK));
    t->trackID = static_cast<uint8_t>(slot);
    t->volume = 127;
    t->volscale = pathgs.volscale;
    t->node = t->repeatnode = -1;
    t->nodebeat = -1;
    t->sfxbus = static_cast<uint32_t>(pathgs.defaultfxbus) & 7;
    t->mainvoice = (handle & PATH_ALLINSTANCES) == 0x10000000u;
    for (PATHFADESTATS *f : {&t->volumefade, &t->sfxsendfade, &t->drylevelfade, &t->pitchfade, &t->stretchfade})
        f->fadenum = -1;
    t->volumefade.fadefrom = t->volumefade.fadeto = -1;
    t->sfxsendfade.fadefrom = t->sfxsendfade.fadeto = -1;
    t->status = PATHTRACK_STOPPED;
    t->loadingsubbank = -1;
    t->fileop = static_cast<int32_t>(PATH_NOFILEOP);
    t->newestrequesthandle = -1;
    if (musicfile != nullptr)
    {
        // The copy stops one byte short of the array, and the memset above has already zeroed that
        // byte, so a long name is cut but still terminated.
        strncpy(t->musicfilename, musicfile, sizeof(t->musicfilename) - 1);
        TrackName(t->trackname, wlstate->idflags, t->musicfilename);
    }
    else
        TrackName(t->trackname, wlstate->idflags, "");
    wlstate->track[slot] = t;
    return slot;
}

// Runs one pass over the selected project's tracks. Both passes step fades and carry out timed
// pauses; only the task pass handles events and sub-bank loads. The order inside the loop matters:
// pause and resume come before the node step, so a track paused in this pass does not move on in
// it.
void ServiceProject(char mode)
{
    const bool timer = mode == PATH_TIMERSERVICE;
    const uint32_t interval = timer ? wlstate->timerinterval : wlstate->taskinterval;
    const uint32_t now = pathgs.milliseconds;
    if (!timer)
        PATHI_serviceeventqueue();
    for (int slot = 0; slot < PATH_MAXTRACKS; ++slot)
    {
        PATHTRACK *t = wlstate->track[slot];
        if (t == nullptr || t->trackimp == nullptr)
            continue;
        Path::IPathTrack *imp = t->trackimp;
        const bool active = t->node >= 0 && t->entryinfo != nullptr;
        if (active)
        {
            if (t->volumefade.fadenum >= 0)
                PATHI_setfadevolume(t);
            if (t->sfxsendfade.fadenum >= 0)
                PATHI_setsfxfadevolume(t);
            if (t->drylevelfade.fadenum >= 0)
                PATHI_setdrylevelfadevolume(t);
            if (t->pitchfade.fadenum >= 0)
                PATHI_setpitchfadevolume(t);
            if (t->stretchfade.fadenum >= 0)
                PATHI_setstretchfadevolume(t);
        }
        // Half an interval of slack picks the pass nearest to the wanted time instead of the first
        // one after it. With the task interval of 50, a pause set for 1000 happens in the first
        // pass at 975 or later. Zero means no pause is pending.
        if (t->pauseat != 0 && t->pauseat <= now + interval / 2)
        {
            imp->Pause(1);
            t->pauseat = 0;
            t->paused = 1;
        }
        if (t->resumeat != 0 && t->resumeat <= now + interval / 2)
        {
            imp->Pause(0);
            t->resumeat = 0;
            t->paused = 0;
        }
        if (!timer && t->loadingsubbank >= 0)
            PATHI_subbankready(t, t->loadingsubbank);
        // ramtrack decides which pass owns the track: 1 for the timer pass, 0 for the task pass.
        // Without this test both passes could move the same track on.
        if (t->ramtrack == static_cast<uint32_t>(timer) && active && !t->paused)
        {
            bool ready = t->loadingsubbank < 0 && imp->ReadyForNewRequest();
            // A set beat time decides alone. Otherwise the next node is sought once less audio
            // remains than the track's latency: with a latency of 1500, 1400 left is due and 1600
            // is not.
            bool due = ready && ((t->nextbeattime != 0 && t->nextbeattime <= now) ||
                                 (t->nextbeattime == 0 && PATHI_timeremaining(t) < static_cast<int>(t->latency)));
            if (due)
            {
                if (t->volumefade.fadeto == 0 && imp->GetVolume() == 0)
                    t->volumefade.fadeto = -1; // the fade-out has ended
                PATHI_seeknextnode(slot);
            }
        }
    }
    // Events queued while the tracks were being served are handled in this same pass, until the
    // queue call reports nothing more.
    if (!timer)
        while (PATHI_serviceeventqueue() > 0)
        {
        }
}
} // namespace

PATHGLOBALS pathgs = Initial();
WAYLOOMSTATE *wlstates[PATH_MAXPROJECTS];
// The project being worked on. It holds only under the lock, since PATHI_unlock sets it back to
// null.
WAYLOOMSTATE *wlstate;

// ---- lock, memory, small services ----

int PATHI_lock()
{
    // Fails at once when the semaphore is taken, and callers then return PATHERR_BUSY or skip
    // their work. It cannot be taken twice, not even by the same thread, so a function that locks
    // must not be called with the lock held. That is why PATH_addmapfile runs Init before locking.
    if (!pathgs.inited || pathgs.pathsemaphore == nullptr)
        return 0;
    const unsigned noWait = 0;
    return pathgs.pathsemaphore->Wait(noWait) != JV::Thread::kSemaphoreTimedOut;
}

void PATHI_unlock()
{
    // Cleared while the lock is still held; after the Post another thread may already have
    // selected its own project, and this would wipe it.
    wlstate = nullptr;
    if (pathgs.pathsemaphore != nullptr)
        pathgs.pathsemaphore->Post(1);
}

void *PATHI_memalloc(int size)
{
    return pathgs.memalloc != nullptr ? pathgs.memalloc(size) : nullptr;
}

void PATHI_memfree(void *p)
{
    if (p != nullptr && pathgs.memfree != nullptr)
        pathgs.memfree(p);
}

void PATHI_printf(const char *, ...)
{
}

uint32_t PATHI_random()
{
    // The six words act as one long number with s[0] as the highest word. Each word adds the one
    // below it plus the carry, and then the whole number is incremented. In the first call from
    // the seed, 0x9E353F7D + 0x6FDF3B64 wraps to 0x0E147AE1, so a carry of 1 goes into s[3].
    uint32_t *s = pathgs.seedPATH;
    // A carry: the new value is below the old one.
    uint32_t old = s[4];
    s[4] += s[5];
    uint32_t c = s[4] < old;
    for (int i = 3; i >= 0; --i)
    {
        old = s[i];
        s[i] = s[i] + s[i + 1] + c;
        c = s[i] < old;
    }
    // The increment moves up a word only when the lower word has wrapped to 0.
    for (int i = 5; i >= 0; --i)
        if (++s[i] != 0)
            break;
    return s[0];
}

uint32_t PATH_milliseconds()
{
    return pathgs.ternimp != nullptr ? pathgs.ternimp->GetMilliseconds() : 0;
}

// ---- projects ----

uint32_t PATHI_switchproject(int slot, int handle)
{
    if (slot < 0 || slot >= PATH_MAXPROJECTS)
        return 0;
    WAYLOOMSTATE *p = wlstates[slot];
    if (p == nullptr || p->pmap == nullptr)
        return 0;
    uint32_t h = static_cast<uint32_t>(handle);
    if ((h & PATH_ALLINSTANCES) && !(h & PATH_ALLINSTANCES & p->idflags))
        return 0;
    if (!(h & PATH_ALLPROJECTS & p->idflags))
        return 0;
    wlstate = p;
    return p->idflags;
}

int PATHI_switchvoice(unsigned int handle)
{
    for (int slot = 0; slot < PATH_MAXPROJECTS; ++slot)
    {
        uint32_t h = handle;
        if (!(h & PATH_ALLPROJECTS))
            h |= 0x01000000u << slot;
        if (PATHI_switchproject(slot, static_cast<int>(h)))
            return 1;
    }
    return 0;
}

PATHTRACK *PATHI_gettrackptr(unsigned int handle)
{
    // All three bit groups are needed here, unlike in PATHI_switchproject. The search ends at the
    // first matching project, so an empty track slot there gives null even if a later project
    // would match as well.
    if (!(handle & PATH_ALLTRACKS))
        return nullptr;
    for (WAYLOOMSTATE *p : wlstates)
    {
        if (p == nullptr || !(p->idflags & handle & PATH_ALLINSTANCES) || !(p->idflags & handle & PATH_ALLPROJECTS))
            continue;
        return p->track[LowestBit(handle & PATH_ALLTRACKS)];
    }
    return nullptr;
}

// Registers a map and returns its project id, or an error code. The map is not copied: the record
// keeps pointers into it, and PATH_setnamedvalue writes into it, so the caller must keep it in
// place until the project has been destroyed.
int PATH_addmapfile(char *map)
{
    if (!pathgs.inited)
    {
        int r = Init();
        if (r < 0)
            return r;
    }
    if (!PATHI_lock())
        return PATHERR_BUSY;
    if (PATHMAP_check(map, 0) != 0)
    {
        PATHI_unlock();
        return PATHERR_REFUSED;
    }
    int free = -1, count = 0;
    for (int slot = 0; slot < PATH_MAXPROJECTS; ++slot)
    {
        WAYLOOMSTATE *p = wlstates[slot];
        if (p == nullptr)
        {
            if (free < 0)
                free = slot;
            continue;
        }
        if (PATHMAP_projectid(p->pmap) != PATHMAP_projectid(map))
            continue;
        // The same project id with another generate id is a different build of the project, and
        // the two are not allowed to be loaded together.
        if (PATHMAP_generateid(p->pmap) != PATHMAP_generateid(map))
        {
            PATHI_unlock();
            return PATHERR_REFUSED;
        }
        ++count;
    }
    auto *p = free >= 0 ? static_cast<WAYLOOMSTATE *>(PATHI_memalloc(sizeof(WAYLOOMSTATE))) : nullptr;
    if (p == nullptr)
    {
        PATHI_unlock();
        return PATHERR_REFUSED;
    }
    memset(static_cast<void *>(p), 0, sizeof(WAYLOOMSTATE));
    p->pmap = map;
    // The number of copies already loaded picks the instance bit. A second copy of project 2 gets
    // 0x20000000 | 0x04000000 = 0x24000000.
    p->idflags = (0x10000000u << count) | (0x01000000u << PATHMAP_projectid(map));
    wlstate = p;
    p->pnodeoffsets = reinterpret_cast<uint8_t *>(map + PATHMAP_u32(map, WLH_NODEOFFSETS));
    p->pnodes = reinterpret_cast<WAYLOOMNODE *>(map + PATHMAP_u32(map, WLH_NODEDATA));
    p->peventoffsets = reinterpret_cast<uint8_t *>(map + PATHMAP_u32(map, WLH_EVENTOFFSETS));
    p->pevents = reinterpret_cast<PATHEVENT *>(map + PATHMAP_u32(map, WLH_EVENTDATA));
    p->pnamedvars = reinterpret_cast<PATHNAMEDVAR *>(map + PATHMAP_u32(map, WLH_NAMEDVARS));
    p->prouters = reinterpret_cast<uint8_t *>(map + PATHMAP_u32(map, WLH_NODEROUTERS));
    p->ptrackoffsets = reinterpret_cast<uint8_t *>(map + PATHMAP_u32(map, WLH_TRACKOFFSETS));
    p->ptrackinfos = reinterpret_cast<PATHTRACKINFO *>(map + PATHMAP_u32(map, WLH_TRACKINFOS));
    p->psampleoffsets = reinterpret_cast<WAYLOOMSAMPLE *>(map + PATHMAP_u32(map, WLH_SAMPLEOFFSETS));
    p->mastertrack = -1;
    PATHI_clearevents(p);
    p->taskinterval = 50;
    p->timerinterval = 10;
    // Entered in the table last, once the record is fully set up.
    wlstates[free] = p;
    PATHI_unlock();
    return PATHMAP_projectid(map);
}

void PATHI_sortprojects()
{
    // The records stay where they are (queued event copies point into their heaps); only the
    // occupied slots' pointers are put in idflags order.
    int used[PATH_MAXPROJECTS], n = 0;
    // Instance bits lie above project bits, so all first instances sort before any second one, and
    // searches that take the first match find the lowest instance. Empty slots keep their place:
    // with slots 0 and 2 in use, only those two can swap.
    for (int slot = 0; slot < PATH_MAXPROJECTS; ++slot)
        if (wlstates[slot] != nullptr)
            used[n++] = slot;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (wlstates[used[j]]->idflags < wlstates[used[i]]->idflags)
            {
                WAYLOOMSTATE *swap = wlstates[used[i]];
                wlstates[used[i]] = wlstates[used[j]];
                wlstates[used[j]] = swap;
            }
}

// Destroys the tracks whose bits are set in every matching project and returns how many there
// were. A matching project left without tracks is freed too, even if it had none to begin with.
// Pointers from PATH_gettrackimp to these tracks are dead afterwards.
int PATH_destroy(int handle)
{
    if (!pathgs.inited)
        return 0;
    if (!PATHI_lock())
        return PATHERR_BUSY;
    int count = 0;
    for (int slot = 0; slot < PATH_MAXPROJECTS; ++slot)
    {
        if (!PATHI_switchproject(slot, handle))
            continue;
        for (int i = 0; i < PATH_MAXTRACKS; ++i)
        {
            PATHTRACK *t = wlstate->track[i];
            if (!(static_cast<uint32_t>(handle) >> i & 1) || t == nullptr)
                continue;
            wlstate->track[i] = nullptr;
            DestroyTrack(t);
            ++count;
        }
        if (CountTracks(0x01000000u << slot) == 0)
        {
            // Copies shared with other instances go with the heap that holds them.
            PATHI_dropheap(wlstates[slot]);
            PATHI_memfree(wlstates[slot]);
            wlstates[slot] = nullptr;
        }
    }
    PATHI_sortprojects();
    PATHI_unlock();
    return count;
}

bool PATH_shutdown()
{
    // Every track of every project and instance: the track bits too, so that no track is left.
    if (pathgs.inited)
        PATH_destroy(static_cast<int>(PATH_ALLPROJECTS | PATH_ALLTRACKS));
    // Tracks still counted here mean PATH_destroy could not get the lock. Giving up before
    // anything is torn down lets the caller try again later.
    if (CountTracks(PATH_ALLPROJECTS) != 0)
        return false;
    const bool inited = pathgs.inited;
    if (inited && !PATHI_lock())
        return false;
    // The object was built by placement new in hook memory, so the destructor is called by hand
    // and the memory goes back through the hook; delete would use the wrong allocator.
    if (pathgs.ternimp != nullptr)
    {
        pathgs.ternimp->~IPathToTern();
        PATHI_memfree(pathgs.ternimp);
        pathgs.ternimp = nullptr;
    }
    if (pathgs.sndimp != nullptr)
    {
        pathgs.sndimp->~IPathToSnd();
        PATHI_memfree(pathgs.sndimp);
        pathgs.sndimp = nullptr;
    }
    if (inited)
        PATHI_unlock();
    // Freed only after the unlock above, which still posts to it.
    if (pathgs.pathsemaphore != nullptr)
    {
        pathgs.pathsemaphore->~PathSemaphore();
        PATHI_memfree(pathgs.pathsemaphore);
        pathgs.pathsemaphore = nullptr;
    }
    pathgs.inited = 0;
    return true;
}

void PATH_callbacks(void (*songprogress)(int, int), void (*eventrelease)(void *, PATHEVENTRESULT),
                    void (*eventaction)(int, int, int))
{
    // Before the first map there is no lock yet, and no pass can run.
    const bool locked = pathgs.inited && PATHI_lock();
    // With the lock busy, the old callbacks stay in place and the caller is not told.
    if (pathgs.inited && !locked)
        return;
    pathgs.songprogress = songprogress;
    pathgs.eventrelease = eventrelease;
    pathgs.eventaction = eventaction;
    if (locked)
        PATHI_unlock();
}

int PATH_setnamedvalue(int handle, const char *name, int value)
{
    if (name == nullptr)
        return PATHERR_BADARG;
    if (!PATHI_lock())
        return PATHERR_BUSY;
    // Folded by OR 0x20 as the authoring tool stores names: lower-cases letters, and turns '_'
    // into 0x7F, so names with underscores never match (kept on purpose).
    char folded[PATH_NAMELEN] = {};
    // "Boss2" becomes "boss2", since digits already have the 0x20 bit. A name that fills all
    // PATH_NAMELEN characters has no terminator, which is why the comparison below is bounded.
    // Longer names are cut.
    for (int i = 0; i < PATH_NAMELEN && name[i]; ++i)
        folded[i] = static_cast<char>(name[i] | 0x20);
    bool set = false;
    // Goes by project bits alone, so every loaded instance of the project gets the value; track
    // and instance bits are ignored.
    for (WAYLOOMSTATE *p : wlstates)
    {
        if (p == nullptr || p->pmap == nullptr || !(p->idflags & static_cast<uint32_t>(handle) & PATH_ALLPROJECTS))
            continue;
        for (int i = 0; i < PATHMAP_numnamedvars(p->pmap); ++i)
        {
            PATHNAMEDVAR *v = PATHMAP_namedvar(p->pmap, i);
            if (v->name[0] != 0 && strncmp(v->name, folded, PATH_NAMELEN) == 0)
            {
                PATHNAMEDVAR_setvalue(v, value);
                set = true;
            }
        }
    }
    PATHI_unlock();
    return set ? PATHERR_OK : PATHERR_BADARG;
}

int PATH_control(int handle, unsigned int value)
{
    if (!PATHI_lock())
        return PATHERR_BUSY;
    int r = PATHERR_BADARG;
    if (value < 128)
        r = PATHI_fortracks(handle, [&](PATHTRACK *t) { t->control = static_cast<uint8_t>(value); });
    PATHI_unlock();
    return r;
}

int PATH_pause(int handle, unsigned char on)
{
    if (!PATHI_lock())
        return PATHERR_BUSY;
    // The global flag makes PATHI_service return before doing anything, for all projects. Pausing
    // or resuming single tracks does not touch it, so a global pause has to be lifted with handle
    // -1 as well.
    if (handle == -1)
        pathgs.paused = on;
    int r = PATHI_fortracks(handle, [&](PATHTRACK *t) {
        if (t->trackimp != nullptr)
            t->trackimp->Pause(on);
        t->paused = on & 1;
    });
    PATHI_unlock();
    return r;
}

int PATHI_stop(PATHTRACK *t)
{
    if (t->trackimp != nullptr)
        t->trackimp->Stop();
    // A negative node makes the track inactive for ServiceProject, so neither fades nor node steps
    // run on it until a node is set again.
    t->node = t->repeatnode = -1;
    t->nodebeat = -1;
    return 0;
}

int PATH_stop(int handle)
{
    if (!PATHI_lock())
        return PATHERR_BUSY;
    int r = PATHI_fortracks(handle, [](PATHTRACK *t) { PATHI_stop(t); });
    PATHI_unlock();
    return r;
}

int PATHI_status(PATHTRACK *t, PATHSTATUS *s)
{
    if (t->trackimp == nullptr)
        return PATHERR_NOTLOADED;
    return t->trackimp->GetPathStatus(s);
}

int PATH_status(int handle, PATHSTATUS *status)
{
    if (!PATHI_lock())
        return PATHERR_BUSY;
    PATHTRACK *t = PATHI_gettrackptr(static_cast<unsigned>(handle));
    int r = PATHERR_BADARG;
    if (t != nullptr && status != nullptr && PATHI_switchvoice(static_cast<unsigned>(handle)))
        r = PATHI_status(t, status);
    PATHI_unlock();
    return r;
}

int PATHI_timeremaining(PATHTRACK *t)
{
    if (t->trackimp == nullptr)
        return 0;
    int sum = 0;
    // Adds up the requests until the implementation reports a negative time: 1200, 300, -1 gives
    // 1500. The limit of 256 ends the loop even if no negative value ever comes.
    for (int i = 0; i < 256; ++i)
    {
        int r = t->trackimp->TimeRemaining(i);
        if (r < 0)
            break;
        sum += r;
    }
    return sum;
}

PATHTRACKPLAYSTATUS PATHI_trackstatus(PATHTRACK *t)
{
    if (t == nullptr)
        return PATHTRACK_INVALID;
    PATHTRACKPLAYSTATUS s;
    // The tests run by priority: paused hides everything else, and a track without a node or
    // implementation is stopped. For the rest, a pending fade target overrides ready, queueing and
    // playing. The result is also stored in the track.
    if (t->paused)
        s = PATHTRACK_PAUSED;
    else if (t->node < 0 || t->trackimp == nullptr)
        s = PATHTRACK_STOPPED;
    else
    {
        bool ready = t->loadingsubbank < 0 && t->trackimp->ReadyForNewRequest();
        if (ready && PATHI_timeremaining(t) <= static_cast<int>(t->latency))
            s = PATHTRACK_READYFORNEXT;
        else if (t->trackimp->TimeBuffered() < t->trackimp->TimeRemaining(-1))
            s = PATHTRACK_QUEUEING;
        else
            s = PATHTRACK_PLAYING;
        if (t->volumefade.fadeto >= 0)
            s = PATHTRACK_FADING;
    }
    t->status = s;
    return s;
}

PATHTRACKPLAYSTATUS PATH_trackstatus(unsigned int handle)
{
    if (!PATHI_lock())
        return PATHTRACK_INVALID;
    PATHTRACKPLAYSTATUS s = PATHI_trackstatus(PATHI_gettrackptr(handle));
    PATHI_unlock();
    return s;
}

// The pointer outlives the lock, so it is only good until the track is destroyed.
Path::IPathTrack *PATH_gettrackimp(int handle)
{
    if (!PATHI_lock())
        return nullptr;
    PATHTRACK *t = PATHI_gettrackptr(static_cast<unsigned>(handle));
    Path::IPathTrack *imp = t != nullptr ? t->trackimp : nullptr;
    PATHI_unlock();
    return imp;
}

int PATH_numtracks(unsigned int mask)
{
    if (!PATHI_lock())
        return PATHERR_BUSY;
    // The project bits of mask stand for table slots here, not for project ids as they do in
    // handles.
    int n = CountTracks(mask);
    PATHI_unlock();
    return n;
}

int PATH_createstreamtrack(int handle, const char *musicfile, int latency)
{
    if (!PATHI_lock())
        return PATHERR_BUSY;
    int r = PATHERR_BADARG;
    if (PATHI_switchvoice(static_cast<unsigned>(handle)))
        r = InitTrack(static_cast<uint32_t>(handle), musicfile);
    // The latency must be set before the unlock, which clears wlstate.
    if (r >= 0)
        wlstate->track[r]->latency = static_cast<uint32_t>(latency);
    PATHI_unlock();
    return r;
}

// Hands the main voice around among tracks with the same slot number in all projects. With on = 1,
// t takes it and the others lose it. With on = 0 the first other track found gets it, and if there
// is none, t keeps it.
void PATHI_mainvoice(PATHTRACK *t, int on)
{
    t->mainvoice = on != 0;
    bool first = true;
    for (WAYLOOMSTATE *p : wlstates)
    {
        if (p == nullptr)
            continue;
        PATHTRACK *other = p->track[t->trackID];
        if (other == nullptr || other == t)
            continue;
        other->mainvoice = first ? on <= 0 : 0;
        first = false;
    }
    if (on <= 0 && first)
        t->mainvoice = 1;
}

int PATHI_bytesperms(int trackslot)
{
    if (wlstate == nullptr || PATHMAP_trackinfo(wlstate->pmap, trackslot) == nullptr)
        return 0;
    uint32_t first, end;
    PATHMAP_tracksamples(wlstate->pmap, trackslot, &first, &end);
    float peak = 0;
    // Each sample's size is the distance to the next sample's offset, so the last one has nothing
    // to be measured against. Offsets 30 apart with a duration of 20 give 30 * 128 / 20 = 192. The
    // signed 64-bit difference keeps a falling offset negative, so it cannot become the peak.
    for (uint32_t i = first; i + 1 < end; ++i)
    {
        const WAYLOOMSAMPLE *s = PATHMAP_sample(wlstate->pmap, i), *next = PATHMAP_sample(wlstate->pmap, i + 1);
        uint32_t duration = PATHSAMPLE_duration(s);
        if (duration == 0)
            continue; // no time to spread it over
        float rate = static_cast<float>(static_cast<int64_t>(PATHSAMPLE_offset(next)) - PATHSAMPLE_offset(s)) * 128.0f /
                     static_cast<float>(duration);
        if (rate > peak)
            peak = rate;
    }
    return static_cast<int>(peak + 0.5f);
}

void PATHI_statusall(int after)
{
    // wlstate is pointed at each project while its tracks are called, then put back for the
    // caller.
    WAYLOOMSTATE *current = wlstate;
    for (WAYLOOMSTATE *p : wlstates)
    {
        if (p == nullptr)
            continue;
        wlstate = p;
        for (PATHTRACK *t : p->track)
        {
            if (t == nullptr || t->trackimp == nullptr)
                continue;
            if (after == 0)
                t->trackimp->CheckStatus();
            else
                t->trackimp->UpdateStatus();
        }
    }
    wlstate = current;
}

void PATHI_getmastertrack()
{
    wlstate->mastertrack = -1;
    wlstate->masterlatency = 0;
    wlstate->mastersection = 0;
    for (int slot = 0; slot < PATH_MAXTRACKS; ++slot)
    {
        PATHTRACK *t = wlstate->track[slot];
        // The playing track with the highest latency wins. Ties keep the lower slot, so latencies
        // 1500, 2000 and 2000 in slots 0 to 2 pick slot 1, and a latency of 0 is never chosen.
        // With no candidate, mastertrack stays -1.
        if (t == nullptr || t->paused || t->node < 0 || t->entryinfo == nullptr || t->latency <= wlstate->masterlatency)
            continue;
        wlstate->mastertrack = slot;
        wlstate->masterlatency = t->latency;
        wlstate->mastersection = static_cast<uint32_t>(PATHNODE_sectionid(t->entryinfo));
    }
}

void PATHI_service(char mode)
{
    // A busy lock just skips this pass. The next one reads the clock afresh, so due times that
    // have passed are still caught.
    if (pathgs.paused || !PATHI_lock())
        return;
    pathgs.bankservice = mode;
    // Read once per pass, so all tracks are compared with the same time.
    pathgs.milliseconds = PATH_milliseconds();
    PATHI_statusall(0);
    for (int slot = 0; slot < PATH_MAXPROJECTS; ++slot)
    {
        if (!PATHI_switchproject(slot, -1))
            continue;
        PATHI_getmastertrack();
        ServiceProject(mode);
    }
    PATHI_statusall(1);
    PATHI_unlock();
}

void PATHI_servicetask()
{
    PATHI_service(PATH_TASKSERVICE);
}

void PATHI_servicetimer()
{
    PATHI_service(PATH_TIMERSERVICE);
}

void PATH_hostreset()
{
    // The shutdown has to run while the hooks and the allocator are still set, because it frees
    // through them. Afterwards both are gone, and PATH_setallocator must be called again before
    // the library can allocate.
    PATH_shutdown();
    pathgs = Initial();
    for (WAYLOOMSTATE *&p : wlstates)
        p = nullptr;
    wlstate = nullptr;
    PathToIAllocator::memimp = nullptr;
    PathToIAllocator::memimptags = {0, 0, nullptr};
}
