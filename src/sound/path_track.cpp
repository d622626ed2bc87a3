// Music tracks over the sound library: the stream track, the bank track and the sound binding.
#include "sound/path_track.h"

#include "sound/path_bind.h"
#include "sound/snd_bank.h"
#include "sound/snd_strm.h"
#include "sound/snd_sys.h"
#include "sound/snd_voice.h"

#include <cstring>
#include <new>

namespace
{
// The sound library's lock for the length of a scope.
struct SoundLock
{
    // Holding the lock by scope releases it on early returns too. Copying is forbidden because a
    // second destructor would leave the critical section twice.
    SoundLock() { SNDSYS_entercritical(); }
    ~SoundLock() { SNDSYS_leavecritical(); }
    SoundLock(const SoundLock &) = delete;
    SoundLock &operator=(const SoundLock &) = delete;
};

template <typename T, typename... Args> T *Make(Args... args)
{
    void *mem = PATHI_memalloc(sizeof(T));
    // The object is built in memory from PATHI_memalloc, so it must end with an explicit
    // destructor call and PATHI_memfree, as in PATHI_destroyimp, and not with delete.
    return mem != nullptr ? new (mem) T(args...) : nullptr;
}

// The map node of a status or request, from the project the core is working on.
const WAYLOOMNODE *MapNode(int node)
{
    return wlstate != nullptr ? PATHMAP_node(wlstate->pmap, node) : nullptr;
}
} // namespace

namespace Path
{
int IPathTrack::GetNumSubBanks()
{
    // This is the count in the map, 0 until track info is set. The number of slots a bank track
    // can fill at once is a separate figure, mMaxSubBanks.
    return mTrackInfo != nullptr ? PATHTRACKINFO_numsubbanks(mTrackInfo) : 0;
}

// ---- common ----

PathTrackSnd::PathTrackSnd()
{
    // The options hold the current pitch, stretch and volume, and bank tracks pass them to each
    // play call. If the allocation fails the pointer stays null, and the getters answer 4096,
    // which is normal speed.
    mSndPlayOpts = static_cast<SNDPLAYOPTS *>(PATHI_memalloc(sizeof(SNDPLAYOPTS)));
    if (mSndPlayOpts != nullptr)
    {
        if (pathgs.sndimp != nullptr)
            pathgs.sndimp->GetDefaultPlayOpts(mSndPlayOpts);
        else
            SNDplaysetdef(mSndPlayOpts);
        mPitchMult = mSndPlayOpts->pitchmult;
    }
    mPlayOpts = mSndPlayOpts;
    mHandle = -1;
}

PathTrackSnd::~PathTrackSnd()
{
    PATHI_memfree(mSndPlayOpts);
}

int PathTrackSnd::GetPitchMult()
{
    return mSndPlayOpts != nullptr ? mSndPlayOpts->pitchmult : 4096;
}

int PathTrackSnd::GetStretchMult()
{
    return mSndPlayOpts != nullptr ? mSndPlayOpts->timemult : 4096;
}

void PathTrackSnd::SetName(const char *name)
{
    memset(mName, 0, sizeof(mName));
    if (name != nullptr)
        memcpy(mName, name, strnlen(name, sizeof(mName))); // 16 bytes, unterminated when full
}

// The three checks share one scheme: an error for a value out of range, -1 when there is nothing
// to do, 0 to go ahead. The setters return 0 for both of the first two, so their callers cannot
// tell a refused value from an unchanged one.
int PathTrackSnd::CheckVolume(int v)
{
    if (v < 0 || v > 127)
        return PATHERR_BADARG;
    return v == GetVolume() || GetVolume() < 0 ? -1 : 0;
}

int PathTrackSnd::CheckPitchMult(int p)
{
    // 0 is allowed because Pause relies on it; the upper end, 16384, is four times normal speed.
    if (p < 0 || p > 0x4000)
        return PATHERR_BADARG;
    return p == GetPitchMult() ? -1 : 0;
}

int PathTrackSnd::CheckStretchMult(int m)
{
    // The range runs from half to double the normal length of 4096.
    if (m < 2048 || m > 8192)
        return PATHERR_BADARG;
    return m == GetStretchMult() ? -1 : 0;
}

int PathTrackSnd::Pause(int on)
{
    // A pause is a pitch multiplier of 0; the pitch to come back to is kept.
    if (on)
    {
        // If a pause comes while already paused, mPitchMult still holds the pitch from before the
        // first one, so that is kept and not the current 0.
        int remembered = mPitchMult > 0 ? mPitchMult : GetPitchMult();
        SetPitchMult(0);
        // Must follow SetPitchMult, which overwrites mPitchMult with 0. Resuming reads it back.
        mPitchMult = remembered;
    }
    else
        SetPitchMult(mPitchMult);
    return 0;
}

int PathTrackSnd::ReadyForNewRequest()
{
    // The library is asked again only when the cached status is marked as out of date.
    if (mUpdateStatus)
        CheckStatus();
    return mStatus.readyforrequest;
}

// Adds bar and beat figures to the cached status. A node of 8000 with 2 bars of 4 beats has bars
// of 4000 and beats of 1000; with 2800 left, 5200 has passed, so beat 6 plays, with 2800 left in
// the bar and 800 in the beat.
int PathTrackSnd::GetPathStatus(PATHSTATUS *out)
{
    if (mUpdateStatus)
        CheckStatus();
    PATHSTATUS &s = mStatus;
    uint32_t barlen = s.nodeduration, beatlen = s.nodeduration;
    const WAYLOOMNODE *n = MapNode(s.playingnode);
    if (n != nullptr && PATHNODE_bars(n) > 0)
    {
        s.barduration = s.nodeduration / static_cast<uint32_t>(PATHNODE_bars(n));
        barlen = s.barduration;
        if (PATHNODE_beats(n) > 0)
        {
            s.beatduration = s.nodeduration / static_cast<uint32_t>(PATHNODE_beats(n) * PATHNODE_bars(n));
            beatlen = s.beatduration;
        }
    }
    // Beats count from 1 across the whole node, not per bar. A beat duration of 0 gives beat 0 and
    // avoids the division.
    s.playingbeat = s.beatduration != 0 ? static_cast<int32_t>((s.nodeduration - s.timeleftinnode) / s.beatduration) + 1 : 0;
    s.timeleftinbar = barlen != 0 ? s.timeleftinnode % barlen : 0;
    s.timeleftinbeat = beatlen != 0 ? s.timeleftinnode % beatlen : 0;
    if (out != nullptr)
        *out = s;
    return 1;
}

// ---- stream track ----

PathTrackSndStream::PathTrackSndStream(int requests)
{
    // At least one request is kept, and none if the allocation fails, in which case the loops over
    // the list do nothing and Play reports PATHERR_NOMEM.
    mMaxRequests = requests > 1 ? requests : 1;
    mRequests = static_cast<PATHQUEUEINFO *>(PATHI_memalloc(static_cast<int>(sizeof(PATHQUEUEINFO)) * mMaxRequests));
    if (mRequests == nullptr)
        mMaxRequests = 0;
    for (int i = 0; i < mMaxRequests; ++i)
        mRequests[i] = PATHQUEUEINFO{0, -1, 0, -1, 0};
    mBuffer = nullptr;
    mCacheMem = nullptr;
    mCacheSize = 0;
}

PathTrackSndStream::~PathTrackSndStream()
{
    if (mHandle >= 0)
    {
        SoundLock lock;
        // The stream lives inside mBuffer, so it is destroyed before that memory is freed.
        SNDSTRM_destroy(mHandle);
    }
    PATHI_memfree(mBuffer);
    PATHI_memfree(mRequests);
}

// Takes over the stream and its buffer; the destructor frees both. A failed handle may be passed
// as well: it counts as no stream, but the buffer is still recorded and freed.
int PathTrackSndStream::AttachStreamInstance(int handle, char *buffer)
{
    if (mHandle >= 0)
        return PATHERR_ATTACHED;
    mBuffer = buffer;
    mHandle = handle;
    mUpdateStatus = 1;
    return 0;
}

// Passes stream and buffer back to the caller, who must now destroy the one and free the other,
// because the track forgets both.
int PathTrackSndStream::DetachStreamInstance(char *&buffer)
{
    if (mHandle < 0)
        return PATHERR_NOSTREAM;
    int h = mHandle;
    mHandle = -1;
    buffer = mBuffer;
    mBuffer = nullptr;
    return h;
}

void PathTrackSndStream::SetFilePath(char *path)
{
    memset(mPath, 0, sizeof(mPath));
    // The last byte stays zero from the memset, so a path that is too long is cut but still
    // terminated.
    if (path != nullptr)
        strncpy(mPath, path, sizeof(mPath) - 1);
}

void PathTrackSndStream::StreamCache(char *memory, int size)
{
    // The cache memory stays with the caller; the track does not free it.
    mCacheMem = memory;
    mCacheSize = memory != nullptr ? size : 0;
}

int PathTrackSndStream::ModifyHold(int n)
{
    if (mRequests == nullptr)
        return -1;
    SoundLock lock;
    // Entry 0 is the newest request, since Play inserts at the front.
    return SNDSTRM_modifyhold(mRequests[0].requesthandle, n);
}

int PathTrackSndStream::Play(int node, unsigned int sample, int beat, int flags, unsigned int duration)
{
    mUpdateStatus = 1;
    if (mRequests == nullptr)
        return PATHERR_NOMEM;
    // Stream samples are addressed in blocks of 128 bytes. The product is taken in 64 bits,
    // because block 0x2000000 is already 2 to the power of 32 and would read as offset 0 in 32
    // bits, inside the cache.
    const uint64_t offset = uint64_t(sample) * 128;
    int r;
    {
        SoundLock lock;
        if (mCacheMem != nullptr && offset < static_cast<uint64_t>(mCacheSize))
            r = SNDSTRM_queuemem(mHandle, flags, mCacheMem, static_cast<int>(offset));
        else
            r = SNDSTRM_queuefile(mHandle, flags, mPath, static_cast<int>(offset));
    }
    if (r >= 0)
    {
        // Makes room at the front, and the oldest entry drops off the end. With a single entry
        // nothing is moved. A failed request leaves the list untouched.
        memmove(mRequests + 1, mRequests, sizeof(PATHQUEUEINFO) * static_cast<size_t>(mMaxRequests - 1));
        mRequests[0] = PATHQUEUEINFO{static_cast<int32_t>(duration), r, 0, node, beat - 1};
        // Blocks further requests until CheckStatus has seen how the library took this one.
        mStatus.readyforrequest = 0;
    }
    return r;
}

int PathTrackSndStream::Stop()
{
    int r;
    {
        SoundLock lock;
        r = SNDSTRM_purge(mHandle);
    }
    mStatus.readyforrequest = 1;
    UpdateStatus();
    return r;
}

// A negative index gives the total over the queue, others one request with 0 as the newest. The
// figures are those of the last CheckStatus.
int PathTrackSndStream::TimeRemaining(int i)
{
    if (i < 0)
        return mStatus.timeremaining;
    if (i < mMaxRequests && mRequests[i].requesthandle >= 0)
        return mRequests[i].timeremaining;
    return PATHERR_BADARG;
}

// Rebuilds the status from the library's view of each queued request. The list runs from newest to
// oldest and later entries overwrite playingnode, so it ends up naming the oldest request still
// alive, while currentnode and nodeduration come from the newest.
int PathTrackSndStream::CheckStatus()
{
    mStatus = PATHSTATUS{};
    mStatus.playingnode = mStatus.currentnode = mStatus.currentrequest = -1;
    if (mHandle < 0)
        return 0;
    mStatus.readyforrequest = 1;
    mUpdateStatus = 1;
    SoundLock lock;
    SNDSTREAMSTATUS st{};
    SNDSTRM_status(mHandle, &st);
    if (st.outstandingrequests >= mMaxRequests)
        mStatus.readyforrequest = 0;
    for (int i = 0; i < mMaxRequests; ++i)
    {
        PATHQUEUEINFO &e = mRequests[i];
        e.timeremaining = 0;
        if (e.requesthandle < 0)
            continue;
        SNDREQUESTSTATUS rs{};
        int state = SNDSTRM_requeststatus(e.requesthandle, &rs) < 0 ? -1 : rs.state;
        if (state == 1)
        {
            // State 1 counts with its full duration and keeps the track from taking another
            // request.
            e.timeremaining = e.duration;
            mStatus.timeremaining += e.timeremaining;
            mStatus.timebuffered += rs.timebuffered;
            mStatus.readyforrequest = 0;
        }
        else if (state == 0 || state == 2)
        {
            // Both times at zero mean the library has no figures yet, so the queued duration
            // stands in for them.
            e.timeremaining = rs.currenttime == 0 && rs.timetoend == 0 ? e.duration : rs.timetoend;
            mStatus.timeremaining += e.timeremaining;
            mStatus.timebuffered += rs.timebuffered;
            mStatus.timeleftinnode = static_cast<uint32_t>(e.timeremaining);
            // While part of the request is not yet buffered, a new one has to wait.
            if (rs.timebuffered < rs.timetoend)
                mStatus.readyforrequest = 0;
        }
        else
        {
            // A request the library no longer knows, or reports in another state, is cleared here
            // so that later passes skip it.
            e.requesthandle = -1;
            e.node = -1;
            continue;
        }
        if (e.node >= 0)
        {
            mStatus.playingnode = e.node;
            mStatus.playingbeat = e.beat;
        }
    }
    if (mMaxRequests > 0)
    {
        mStatus.currentnode = mRequests[0].node;
        mStatus.currentrequest = mRequests[0].requesthandle;
        mStatus.nodeduration = static_cast<uint32_t>(mRequests[0].duration);
    }
    mVolume = SNDSTRM_getprogvol(mHandle);
    mUpdateStatus = 0;
    return 0;
}

int PathTrackSndStream::GetPathStatus(PATHSTATUS *out)
{
    PATHSTATUS copy;
    // Works on a copy, since scaling the cached status would multiply the factor in again on each
    // call.
    PathTrackSnd::GetPathStatus(&copy);
    const int pitch = GetPitchMult(), time = GetStretchMult();
    if (pitch != 4096 || time != 4096)
    {
        // Durations as heard: a lower pitch or a longer stretch plays the same music for longer.
        float factor = pitch == 0 || time == 0 ? 0.0f : (4096.0f / static_cast<float>(pitch)) * (static_cast<float>(time) / 4096.0f);
        uint32_t *u[] = {&copy.nodeduration, &copy.barduration, &copy.beatduration,
                         &copy.timeleftinnode, &copy.timeleftinbar, &copy.timeleftinbeat};
        // A paused track has a pitch of 0. Its times then become the largest signed value in place
        // of a division by zero. At half pitch, 2048, the factor is 2 and 1000 is reported as
        // 2000.
        for (uint32_t *f : u)
            *f = factor == 0.0f ? 0x7FFFFFFFu : static_cast<uint32_t>(static_cast<float>(*f) * factor);
        for (int32_t *f : {&copy.timebuffered, &copy.timeremaining})
            *f = factor == 0.0f ? 0x7FFFFFFF : static_cast<int32_t>(static_cast<float>(*f) * factor);
    }
    if (out != nullptr)
        *out = copy;
    return 1;
}

int PathTrackSndStream::SetVolume(int v)
{
    if (CheckVolume(v) != 0)
        return 0;
    int r;
    {
        SoundLock lock;
        // The library takes the stream volume as a fraction, so 127 becomes 1.0.
        r = SNDSTRM_setvol(mHandle, Snd::CHANNEL_ALL, static_cast<float>(v) / 127.0f);
    }
    mVolume = v;
    if (mSndPlayOpts != nullptr)
        mSndPlayOpts->vol = static_cast<int8_t>(v);
    return r;
}

int PathTrackSndStream::SetDryLevel(int v)
{
    SoundLock lock;
    int r = SNDSTRM_drylevel(mHandle, v);
    mDryLevel = v;
    return r;
}

int PathTrackSndStream::SetFXSendLevel(int bus, int level)
{
    SoundLock lock;
    int r = SNDSTRM_fxlevel(mHandle, bus, level);
    mFXSendLevel = level;
    return r;
}

int PathTrackSndStream::SetPitchMult(int p)
{
    if (CheckPitchMult(p) != 0)
        return 0;
    int r;
    {
        SoundLock lock;
        r = SNDSTRM_pitchmult(mHandle, p);
    }
    if (mSndPlayOpts != nullptr)
        mSndPlayOpts->pitchmult = static_cast<uint16_t>(p);
    // Also records the 0 that Pause sends, which is why Pause restores its remembered value
    // afterwards.
    mPitchMult = p;
    return r;
}

int PathTrackSndStream::SetStretchMult(int m)
{
    if (CheckStretchMult(m) != 0)
        return 0;
    int r;
    {
        SoundLock lock;
        r = SNDSTRM_timemult(mHandle, m);
    }
    if (mSndPlayOpts != nullptr)
        mSndPlayOpts->timemult = static_cast<uint16_t>(m);
    return r;
}

// ---- bank track ----

PathTrackSndBank::PathTrackSndBank(int subbanks)
{
    mPatchNum = -1;
    mFXBus = 0;
    mRequest = PATHQUEUEINFO{0, -1, 0, 0, 0};
    int n = subbanks > 0 ? subbanks : 0;
    mSubBanks = n ? static_cast<PATHSUBBANKSTATUS *>(PATHI_memalloc(static_cast<int>(sizeof(PATHSUBBANKSTATUS)) * n)) : nullptr;
    // If the slots cannot be allocated the track has none, and a load then ends with
    // PATHERR_NOSLOT.
    mMaxSubBanks = mSubBanks != nullptr ? n : 0;
    for (int i = 0; i < mMaxSubBanks; ++i)
    {
        memset(static_cast<void *>(&mSubBanks[i]), 0, sizeof(PATHSUBBANKSTATUS));
        // -1 marks a free slot and a missing bank; both are needed because the memset leaves 0, a
        // valid number for each.
        mSubBanks[i].subbanknum = -1;
        mSubBanks[i].bankhandle = -1;
    }
}

PathTrackSndBank::~PathTrackSndBank()
{
    // Every slot in use, not only the map's numbered sub-banks, so no bank or file is left behind.
    for (int i = 0; i < mMaxSubBanks; ++i)
        if (mSubBanks[i].subbanknum >= 0)
            RemoveSubBank(mSubBanks[i].subbanknum);
    PATHI_memfree(mSubBanks);
}

// Searches by sub-bank number, as a sub-bank may sit in any slot. A free slot would match -1, so
// several callers reject negative numbers first.
PATHSUBBANKSTATUS *PathTrackSndBank::GetSubBankPtr(int n)
{
    for (int i = 0; i < GetMaxSubBanks(); ++i)
        if (mSubBanks[i].subbanknum == n)
            return &mSubBanks[i];
    return nullptr;
}

PATHSUBBANKSTATUS *PathTrackSndBank::GetAvailSubBankPtr()
{
    for (int i = 0; i < mMaxSubBanks; ++i)
        if (mSubBanks[i].subbanknum < 0)
            return &mSubBanks[i];
    return nullptr;
}

int PathTrackSndBank::AddSubBank(int n, void *file)
{
    PATHSUBBANKSTATUS *s = n >= 0 ? GetSubBankPtr(n) : nullptr;
    if (s == nullptr || file == nullptr)
        return PATHERR_BADARG;
    s->filedata = static_cast<char *>(file);
    SoundLock lock;
    // The bank starts behind the file's own header. Loading goes on after this returns, so the
    // file memory must stay until AddSubBankDone reports the end.
    return SNDBANK_asyncloadmem(&s->bankhandle, reinterpret_cast<BANKVER5 *>(static_cast<char *>(file) + PATH_MUSHEADERSIZE));
}

int PathTrackSndBank::AddSubBankDone(int n)
{
    if (n < 0 || GetSubBankPtr(n) == nullptr)
        return 0;
    SoundLock lock;
    // The loader is asked without naming a bank; n merely has to belong to a claimed slot.
    return SNDBANK_asyncloadmemdone();
}

// Replaces the loaded file with a small copy of the bank header once the library no longer needs
// the rest, which is taken to be so for a load result of 7. If memory for the copy is lacking, the
// file stays in place and the bank keeps working.
int PathTrackSndBank::DetachSubBankHeader(int n, int loadresult)
{
    PATHSUBBANKSTATUS *s = n >= 0 ? GetSubBankPtr(n) : nullptr;
    if (s == nullptr || s->bankhandle < 0 || loadresult != 7)
        return PATHERR_BADARG;
    SoundLock lock;
    int size = SNDbankheadersize(s->bankhandle);
    char *copy = size > 0 ? static_cast<char *>(PATHI_memalloc(size)) : nullptr;
    if (copy == nullptr)
        return PATHERR_NOMEM;
    SNDbankheadercopy(copy, s->bankhandle);
    PATHI_memfree(s->filedata);
    s->filedata = copy;
    return 0;
}

int PathTrackSndBank::RemoveSubBank(int n)
{
    PATHSUBBANKSTATUS *s = n >= 0 ? GetSubBankPtr(n) : nullptr;
    // A slot without a bank handle is left as it is.
    if (s == nullptr || s->bankhandle < 0)
        return 0;
    int r = 0;
    // A bank attached from outside belongs to its owner: it is neither removed from the library
    // nor freed, and the slot just forgets it. For the track's own banks the library lets go
    // before the memory is freed.
    if (!s->external)
    {
        {
            SoundLock lock;
            r = SNDbankremove(s->bankhandle);
        }
        PATHI_memfree(s->filedata);
    }
    s->filedata = nullptr;
    s->subbanknum = -1;
    s->bankhandle = -1;
    s->external = 0;
    s->ready = 0;
    return r;
}

int PathTrackSndBank::AttachSubBank(int n, int bank)
{
    if (GetSubBankPtr(n) != nullptr)
        return PATHERR_ATTACHED;
    PATHSUBBANKSTATUS *s = GetAvailSubBankPtr();
    if (s == nullptr)
        return PATHERR_NOSLOT;
    // Gives an attached bank a priority for LowestPriority to compare, so sub-banks below 100 give
    // way before it.
    PATHSUBBANKINFO_setpriority(&s->info, 100);
    s->subbanknum = n;
    s->bankhandle = bank;
    s->external = 1;
    s->ready = 1;
    return 0;
}

int PathTrackSndBank::DetachSubBank(int n)
{
    PATHSUBBANKSTATUS *s = GetSubBankPtr(n);
    if (s == nullptr)
        return PATHERR_BADARG;
    // Read before RemoveSubBank resets it. For an attached bank the handle remains usable by the
    // caller.
    int bank = s->bankhandle;
    RemoveSubBank(n);
    return bank;
}

// Plays one patch. The sample value packs the sub-bank above bit 16 and the patch below, and the
// beat moves on through consecutive patches: 0x20010 with beat 3 means sub-bank 2 and patch 16 + 2
// = 18.
int PathTrackSndBank::Play(int node, unsigned int sample, int beat, int, unsigned int duration)
{
    PATHSUBBANKSTATUS *s = GetSubBankPtr(static_cast<int>(sample >> 16));
    if (s == nullptr || s->bankhandle < 0)
        return -1;
    mPatchNum = static_cast<int>(sample & 0xFFFF) + beat - 1;
    int r;
    {
        SoundLock lock;
        // A bank track sounds one patch at a time, so the old one is stopped first. If the new one
        // then fails, the track is silent and the request is cleared.
        if (mRequest.requesthandle >= 0)
            SNDstop(mRequest.requesthandle);
        r = SNDBANK_play(s->bankhandle, mPatchNum, mSndPlayOpts);
        if (r >= 0)
            SNDfxlevel(r, mFXBus, mFXSendLevel);
        // For bank tracks mHandle is the bank being played, not the voice; CheckStatus needs it to
        // look up the patch.
        mHandle = s->bankhandle;
    }
    if (r < 0)
        mRequest.requesthandle = -1;
    else
    {
        mRequest = PATHQUEUEINFO{static_cast<int32_t>(duration), r, 0, node, beat - 1};
        // Purging by age and the tie-break in LowestPriority both rest on this time.
        s->lastplaytime = static_cast<int32_t>(pathgs.milliseconds);
        mUpdateStatus = 1;
    }
    return r;
}

int PathTrackSndBank::Stop()
{
    int r;
    {
        SoundLock lock;
        r = SNDstop(mRequest.requesthandle);
    }
    mStatus.readyforrequest = 1;
    // With no handle the next CheckStatus reports an idle track. The sub-bank itself stays loaded
    // in its slot.
    mHandle = -1;
    mRequest.requesthandle = -1;
    UpdateStatus();
    return r;
}

int PathTrackSndBank::TimeRemaining(int i)
{
    return i == 0 ? mStatus.timeremaining : -1;
}

int PathTrackSndBank::CheckStatus()
{
    mStatus = PATHSTATUS{};
    mStatus.playingnode = mStatus.currentnode = mStatus.currentrequest = mStatus.timeremaining = -1;
    // Stays 1 even during playback, because Play replaces the running patch and needs no queue.
    mStatus.readyforrequest = 1;
    if (mHandle < 0)
        return 0;
    mUpdateStatus = 1;
    int info = 0;
    {
        SoundLock lock;
        if (mPatchNum >= 0 && mRequest.requesthandle >= 0)
        {
            SNDSAMPLEFORMAT sf{};
            SNDSAMPLEATTR sa{};
            SNDSAMPLEDESC sd{};
            info = SNDBANK_patchinfo(mHandle, mPatchNum, &sf, &sa, &sd);
            int left = info < 0 ? -1 : SNDtimeremaining(mRequest.requesthandle);
            if (info < 0)
            {
                mRequest.requesthandle = -1;
                mRequest.node = -1;
                mHandle = -1;
            }
            else if (left < 0)
            {
                // The patch has run out, so the track falls idle; the status keeps the -1 values
                // set at the top.
                mRequest.requesthandle = -1;
                mHandle = -1;
            }
            else
            {
                // The library counts in hundredths of a second, while the status is in
                // milliseconds.
                const int remaining = left * 10;
                // 44100 frames at a rate of 22050 make 2000 ms. The 64-bit product keeps long
                // samples from overflowing, which 32 bits would do beyond about 2.1 million
                // frames.
                const int length = sf.samplerate != 0 ? static_cast<int>(int64_t(sd.totalframes) * 1000 / sf.samplerate) : 0;
                int tocome = 0;
                const WAYLOOMNODE *n = MapNode(mRequest.node);
                if (n != nullptr && PATHNODE_playbeats(n))
                {
                    mStatus.nodeduration = static_cast<uint32_t>(length * PATHNODE_beats(n));
                    // When beats are separate patches, the node is longer than the one now
                    // playing. With 4 beats of 500 ms, the second playing and 200 ms left in it, 2
                    // are to come, so the node has 1200 ms left.
                    tocome = PATHNODE_beats(n) - 1 - mRequest.beat;
                }
                else
                    mStatus.nodeduration = static_cast<uint32_t>(length);
                int prog = SNDCTRL_getprogvol(mRequest.requesthandle);
                if (prog < 0)
                    mVolume = prog;
                mStatus.playingbeat = mRequest.beat;
                mStatus.currentnode = mStatus.playingnode = mRequest.node;
                mStatus.timeleftinnode = static_cast<uint32_t>(length * tocome + remaining);
                mStatus.timebuffered = length;
                mStatus.currentrequest = mRequest.requesthandle;
                mRequest.duration = length;
                mRequest.timeremaining = mStatus.timeremaining = remaining;
            }
        }
    }
    mStatusCode = info;
    mUpdateStatus = 0;
    return 0;
}

int PathTrackSndBank::SetVolume(int v)
{
    if (CheckVolume(v) != 0)
        return 0;
    SoundLock lock;
    int r = SNDvol(mRequest.requesthandle, v);
    mVolume = v;
    // The option carries the volume over to the next patch, which starts with these options;
    // SNDvol reaches just the current one.
    if (mSndPlayOpts != nullptr)
        mSndPlayOpts->vol = static_cast<int8_t>(v);
    return r;
}

int PathTrackSndBank::SetDryLevel(int v)
{
    SoundLock lock;
    int r = SNDCTRL_drylevel(mRequest.requesthandle, v);
    mDryLevel = v;
    if (mSndPlayOpts != nullptr)
        mSndPlayOpts->drylevel = static_cast<int8_t>(v);
    return r;
}

int PathTrackSndBank::SetFXSendLevel(int bus, int level)
{
    SoundLock lock;
    int r = SNDfxlevel(mRequest.requesthandle, bus, level);
    // Bus and level are kept because Play has to apply them again to each new voice.
    mFXBus = bus;
    mFXSendLevel = level;
    return r;
}

int PathTrackSndBank::SetPitchMult(int p)
{
    if (CheckPitchMult(p) != 0)
        return 0;
    SoundLock lock;
    int r = SNDpitchmult(mRequest.requesthandle, p);
    mPitchMult = p;
    // As with the volume, the next patch takes its pitch from the options.
    if (mSndPlayOpts != nullptr)
        mSndPlayOpts->pitchmult = static_cast<uint16_t>(p);
    return r;
}

int PathTrackSndBank::SetStretchMult(int m)
{
    if (CheckStretchMult(m) != 0)
        return 0;
    SoundLock lock;
    int r = SNDCTRL_timemult(mRequest.requesthandle, m);
    if (mSndPlayOpts != nullptr)
        mSndPlayOpts->timemult = static_cast<uint16_t>(m);
    return r;
}

// ---- the sound binding ----

PathToSnd::PathToSnd()
{
    // Drives the path system from the sound library's 100 Hz timer, so the service runs about
    // every 10 ms while this object exists.
    SNDSYS_add100hzclient(PATHI_servicetimer);
}

PathToSnd::~PathToSnd()
{
    SNDSYS_remove100hzclient(PATHI_servicetimer);
}

void PathToSnd::GetDefaultPlayOpts(void *opts)
{
    SNDplaysetdef(static_cast<SNDPLAYOPTS *>(opts));
}

int PathToSnd::CreateBankTrack(IPathTrack **out, int subbanks)
{
    *out = Make<PathTrackSndBank>(subbanks);
    return *out != nullptr ? 0 : PATHERR_NOMEM;
}

// Creates a stream track and, unless seconds is 0, its stream. With 0 the track comes without one
// and can be given a stream through AttachStreamInstance.
int PathToSnd::CreateStreamTrack(IPathTrack **out, int requests, float seconds, int bytespermillisecond)
{
    PathTrackSndStream *t = Make<PathTrackSndStream>(requests);
    *out = t;
    if (t == nullptr)
        return PATHERR_NOMEM;
    if (seconds != 0.0f)
    {
        int rate = bytespermillisecond != 0 ? bytespermillisecond : 48;
        // Two seconds at the default rate of 48 bytes per millisecond give 31 buffers and 96000
        // bytes. The platform's minimum may raise the size, and the library's overhead is added on
        // top.
        int buffers = static_cast<int>(seconds * 15.0f) + 1;
        int size = static_cast<int>(static_cast<double>(seconds) * rate * 1000.0);
        int least = pathgs.ternimp != nullptr ? pathgs.ternimp->GetMinStreamBufferSize(requests) : 0;
        if (size < least)
            size = least;
        int total = size + SNDSTRM_overhead(requests, buffers);
        char *memory = static_cast<char *>(PATHI_memalloc(total));
        // Still returns 0: the track exists, and its negative handle shows that it has no stream.
        if (memory == nullptr)
            t->mHandle = PATHERR_NOMEM;
        else
        {
            int handle;
            {
                SoundLock lock;
                handle = SNDSTRM_create(t->mSndPlayOpts, requests, buffers, memory, total);
            }
            t->AttachStreamInstance(handle, memory);
        }
    }
    return 0;
}
} // namespace Path

void PATHI_destroyimp(Path::IPathTrack *imp)
{
    if (imp == nullptr)
        return;
    // Counterpart of Make: the destructor runs by hand and the memory goes back to the allocator
    // it came from.
    imp->~IPathTrack();
    PATHI_memfree(imp);
}

void PATH_vectortosnd()
{
    if (pathgs.sndimp != nullptr)
    {
        // The old binding goes first. Both register the same timer function, so building the new
        // one earlier would leave the old destructor to take out a registration still in use.
        pathgs.sndimp->~IPathToSnd();
        PATHI_memfree(pathgs.sndimp);
        pathgs.sndimp = nullptr;
    }
    pathgs.sndimp = Make<Path::PathToSnd>();
}

Path::IPathTrack *PATH_createstreamimp(int handle, int requests, float seconds)
{
    if (!PATHI_lock())
        return nullptr;
    Path::IPathTrack *imp = nullptr;
    const uint32_t tracks = static_cast<uint32_t>(handle) & PATH_ALLTRACKS;
    // The zero test also protects __builtin_ctz, whose result is undefined for 0.
    if (PATHI_switchvoice(static_cast<unsigned>(handle)) && tracks != 0 && pathgs.sndimp != nullptr)
    {
        // A handle may name several tracks; the lowest bit decides, so a mask of 12 selects track
        // 2.
        PATHTRACK *t = wlstate->track[__builtin_ctz(tracks)];
        if (t != nullptr)
        {
            int rate = PATHI_bytesperms(t->trackID);
            int r = pathgs.sndimp->CreateStreamTrack(&imp, requests, seconds, rate);
            if (imp != nullptr && r >= 0)
            {
                // A second implementation replaces the first, which would otherwise be lost.
                PATHI_destroyimp(t->trackimp);
                t->trackimp = imp;
                imp->SetName(t->trackname);
                imp->SetFilePath(t->musicfilename);
                imp->SetTrackInfo(PATHMAP_trackinfo(wlstate->pmap, t->trackID));
                // The scale is a percentage: volume 100 with a scale of 50 sets 50.
                imp->SetVolume(t->volume * t->volscale / 100);
            }
            else
            {
                // Clears away a half-made track, so the caller gets null and the lock is still
                // released below.
                PATHI_destroyimp(imp);
                imp = nullptr;
            }
        }
    }
    PATHI_unlock();
    return imp;
}
