// Sub-banks of bank tracks: numbered ".mus" files loaded through the platform binding and handed
// to the sound library's asynchronous bank loader within the track's memory budgets, unloaded by
// priority or by the time they were last played when the budgets run short.
#include "sound/path_bind.h"
#include "sound/path_core.h"
#include "sound/path_track.h"

#include <cstring>

namespace
{
// Checked before a slot lookup, because free slots carry the number -1 and a negative n would
// match one of them.
bool Numbered(Path::IPathTrack *imp, int n)
{
    return imp != nullptr && n >= 0 && n < imp->GetNumSubBanks();
}

// Gives a claimed slot back: its file, its share of the budgets and its number.
void Release(PATHTRACK *t, PATHSUBBANKSTATUS *s)
{
    // The sizes subtracted here come from the slot's own info, which stays zero until
    // PATHI_loadbank has charged the budgets. A load that fails before that point therefore takes
    // nothing off. Clearing loadingsubbank lets the next load begin.
    PATHI_memfree(s->filedata);
    s->filedata = nullptr;
    t->subbankaramuse -= PATHSUBBANKINFO_aramsize(&s->info);
    t->subbankmramuse -= PATHSUBBANKINFO_mramsize(&s->info);
    memset(&s->info, 0, sizeof(s->info));
    s->subbanknum = -1;
    s->ready = 0;
    s->filebytes = 0;
    t->loadingsubbank = -1;
    t->loadingfile = 0;
    t->fileop = static_cast<int32_t>(PATH_NOFILEOP);
}

// The sub-bank to give way under purge mode 2: lowest priority, then played longest ago.
int LowestPriority(Path::IPathTrack *imp)
{
    int best = -1;
    uint32_t priority = 0;
    int32_t played = 0;
    for (int i = 0; i < imp->GetNumSubBanks(); ++i)
    {
        const PATHSUBBANKSTATUS *s = imp->GetSubBankPtr(i);
        if (s == nullptr)
            continue;
        const uint32_t p = PATHSUBBANKINFO_priority(&s->info);
        // For priorities 5, 3 and 3, last played at 100, 900 and 400, the third sub-bank is
        // chosen: it shares the lowest priority and was played earlier.
        if (best < 0 || p < priority || (p == priority && s->lastplaytime < played))
        {
            best = i;
            priority = p;
            played = s->lastplaytime;
        }
    }
    return best;
}
} // namespace

// Starts a sub-bank load and charges it to the track's budgets. The budgets decide whether a
// loaded sub-bank gives way first; a missing slot is reported by PATHI_loadbankdata. A result of 0
// means the load has begun, and PATHI_subbankready tells when it is finished.
int PATHI_loadbank(PATHTRACK *t, int n)
{
    Path::IPathTrack *imp = t->trackimp;
    if (imp == nullptr)
    {
        PATHI_printf("( %.8s )  PATH_createbankimp not called yet\n", t->trackname);
        return PATHERR_NOIMP;
    }
    if (!Numbered(imp, n))
    {
        PATHI_printf("( %.8s )  PATH_loadbank no subbank %d\n", t->trackname, n);
        return PATHERR_BADARG;
    }
    if (imp->GetSubBankPtr(n) != nullptr)
    {
        PATHI_printf("( %.8s )  PATH_loadbank already loaded subbank %d\n", t->trackname, n);
        return PATHERR_ATTACHED;
    }
    const PATHTRACKINFO *info = PATHMAP_trackinfo(wlstate->pmap, t->trackID);
    const PATHSUBBANKINFO *sub =
        info != nullptr && n < PATHTRACKINFO_numsubbanks(info) ? PATHTRACKINFO_subbank(info, n) : nullptr;
    const uint32_t aram = sub != nullptr ? PATHSUBBANKINFO_aramsize(sub) : 0;
    const uint32_t mram = sub != nullptr ? PATHSUBBANKINFO_mramsize(sub) : 0;
    const bool purgeable = info != nullptr && PATHTRACKINFO_purgemode(info) != 0;
    bool shortofroom = imp->GetAvailSubBankPtr() == nullptr;
    // A maxaram of 0 turns off both budget checks, and a full slot table is then the one reason to
    // purge.
    if (info != nullptr && PATHTRACKINFO_maxaram(info) != 0 &&
        (t->subbankaramuse + aram > PATHTRACKINFO_maxaram(info) || t->subbankmramuse + mram > PATHTRACKINFO_maxmram(info)))
        shortofroom = true;
    if (purgeable && shortofroom)
    {
        if (PATHTRACKINFO_purgemode(info) == 2)
        {
            const int victim = LowestPriority(imp);
            if (victim == n)
                return PATHERR_NOSLOT;
            if (victim >= 0)
                PATHI_unloadbank(t, victim);
        }
        else if (PATHTRACKINFO_purgemode(info) == 1)
            PATHI_unloadmostneglectedsubbank(t);
    }
    // The map gives sizes in units of 1024 bytes: 24 and 8 ask for 32768 bytes. Without a map
    // entry the size is 0 and PATHI_loadbankdata asks for the file's own size.
    const int r = PATHI_loadbankdata(t, static_cast<int>((aram + mram) * 1024), n);
    if (r == 0)
    {
        t->subbankaramuse += aram;
        t->subbankmramuse += mram;
        // Filled in after the load call, because PATHI_loadbankdata clears the slot's info.
        // PATHI_unloadbank later subtracts these same figures, so they must match what was added
        // above.
        if (PATHSUBBANKSTATUS *s = imp->GetSubBankPtr(n); s != nullptr && sub != nullptr)
            s->info = *sub;
    }
    return r;
}

int PATHI_loadbankdata(PATHTRACK *t, int bytes, int n)
{
    Path::IPathTrack *imp = t->trackimp;
    if (!Numbered(imp, n))
        return PATHERR_BADARG;
    // A track loads one sub-bank at a time: fileop, loadingfile and freeable are kept once per
    // track and would be overwritten by a second load.
    if (t->loadingsubbank >= 0)
        return PATHERR_RETRY;
    if (imp->GetSubBankPtr(n) != nullptr)
        return PATHERR_ATTACHED;
    PATHSUBBANKSTATUS *s = imp->GetAvailSubBankPtr();
    if (s == nullptr)
        return PATHERR_NOSLOT;
    s->ready = 0;
    // Claims the slot. PATHI_subbankready finds it again by this number, so it must be set before
    // the first poll.
    s->subbanknum = n;
    memset(&s->info, 0, sizeof(s->info));
    char name[160];
    PATHMAP_subbankname(name, sizeof(name), t->musicfilename, n);
    t->fileop = static_cast<int32_t>(PATH_NOFILEOP);
    s->filedata = pathgs.ternimp != nullptr ? pathgs.ternimp->LoadFile(name, t->fileop, bytes) : nullptr;
    if (s->filedata == nullptr)
    {
        // The slot is given back, so that a later load of the sub-bank can succeed.
        Release(t, s);
        return PATHERR_NOTLOADED;
    }
    s->filebytes = static_cast<uint32_t>(bytes > 0 ? bytes : pathgs.ternimp->FileSize(name));
    t->loadingsubbank = n;
    t->loadingfile = 1;
    // The first poll may finish the load at once. A retry just means it is still running and
    // counts as success; a file that fails its check has already been released.
    const int r = PATHI_subbankready(t, n);
    return r == PATHERR_NOTLOADED ? r : PATHERR_OK;
}

// Advances a load by polling: wait for the file, check it, hand it to the library, wait for the
// library, then swap the file for its header. A step that is not done returns PATHERR_RETRY and
// the next call resumes there, guided by loadingfile and loadingsubbank.
int PATHI_subbankready(PATHTRACK *t, int n)
{
    Path::IPathTrack *imp = t->trackimp;
    PATHSUBBANKSTATUS *s = Numbered(imp, n) ? imp->GetSubBankPtr(n) : nullptr;
    if (s == nullptr || s->filedata == nullptr)
        return PATHERR_BADARG;
    if (t->loadingfile)
    {
        if (!pathgs.ternimp->LoadFileDone(t->fileop, s->filedata))
            return PATHERR_RETRY;
        t->fileop = static_cast<int32_t>(PATH_NOFILEOP);
        char name[160];
        PATHMAP_subbankname(name, sizeof(name), t->musicfilename, n);
        // The file is outside data: its bank is checked whole before the loader sees it.
        if (PATHMUS_bank(s->filedata, s->filebytes, name) == nullptr)
        {
            Release(t, s);
            return PATHERR_NOTLOADED;
        }
        // The result is kept for DetachSubBankHeader, which uses it to decide whether the file
        // memory can go.
        t->freeable = imp->AddSubBank(n, s->filedata);
        t->loadingfile = 0;
    }
    if (t->loadingsubbank >= 0)
    {
        if (!imp->AddSubBankDone(n))
            return PATHERR_RETRY;
        // A refusal is ignored: the slot then keeps the whole file and is still ready.
        imp->DetachSubBankHeader(n, t->freeable);
        t->loadingsubbank = -1;
        t->freeable = 0;
    }
    s->subbanknum = n;
    s->ready = 1;
    s->filebytes = 0;
    return PATHERR_OK;
}

int PATHI_unloadbank(PATHTRACK *t, int n)
{
    Path::IPathTrack *imp = t->trackimp;
    PATHSUBBANKSTATUS *s = Numbered(imp, n) ? imp->GetSubBankPtr(n) : nullptr;
    if (s == nullptr)
        return PATHERR_BADARG;
    // The upper 16 bits of a bank track's sample offset are its sub-bank number, as in
    // PathTrackSndBank::Play. The track is stopped before the bank it plays from is removed.
    if (t->node >= 0 && static_cast<int>(PATHI_sampleoffset(t->node) >> 16) == n)
        PATHI_stop(t);
    // The sizes are read first, since the next line wipes them and the budgets still need them
    // below.
    const uint32_t aram = PATHSUBBANKINFO_aramsize(&s->info), mram = PATHSUBBANKINFO_mramsize(&s->info);
    memset(&s->info, 0, sizeof(s->info));
    const int r = imp->RemoveSubBank(n);
    t->subbankaramuse -= aram;
    t->subbankmramuse -= mram;
    if (t->loadingsubbank == n)
        t->loadingsubbank = -1;
    return r;
}

// Unloads the sub-bank with the smallest play time. One that has never been played can still carry
// 0 and then goes first; a negative time keeps a sub-bank out of the choice.
int PATHI_unloadmostneglectedsubbank(PATHTRACK *t)
{
    Path::IPathTrack *imp = t->trackimp;
    if (imp == nullptr)
        return 0;
    const int32_t kNever = 0x7FFFFFF;
    int oldest = -1;
    int32_t when = kNever;
    for (int i = 0; i < imp->GetNumSubBanks(); ++i)
    {
        const PATHSUBBANKSTATUS *s = imp->GetSubBankPtr(i);
        if (s != nullptr && s->lastplaytime >= 0 && s->lastplaytime < when)
        {
            oldest = i;
            when = s->lastplaytime;
        }
    }
    return oldest >= 0 ? PATHI_unloadbank(t, oldest) : 0;
}
