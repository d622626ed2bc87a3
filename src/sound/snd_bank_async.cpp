// Asynchronous bank loads. From memory: a 100-Hz client downloads the sample data 65536 bytes a
// tick. From a file: the main-thread service opens the file and reads the first block; a 100-Hz
// client then runs four read buffers in a ring, copying the header part out of them into memory
// from the caller's allocator and downloading the sample part into auxiliary RAM, until the file
// is closed and the bank enters the table. One load of each kind runs at a time.
#include "sound/snd_bank_async.h"
#include "core/filesys_c.h"
#include "sound/snd_aram.h"
#include "sound/snd_bank.h"
#include "sound/snd_platform.h"

#include <cstring>

// pi is set while a file load runs and is null otherwise. SNDBANK_asyncload sets it, FileService
// and then FilePump carry the load on through it, and Finish clears it. lasterror is 0 during a
// load, 1 after success and negative after a failure.
SNDBANKASYNCSTATE sndbas = {nullptr, 100, 0};
SNDBANKASYNCMEMSTATE sndbams = {};

namespace
{
const int kMemPiece = 65536;
// Also keeps the buffer size within the 16-bit loadbufsize field of the instance.
const int kReadBufMax = 0x6000;

// One block is enough here, as MemPump has at most one download in flight.
alignas(32) uint8_t gMemStage[32];
// One block per ring buffer, because downloads from several buffers can be in flight together.
alignas(32) uint8_t gFileStage[4][32];

uint8_t *Buffer(SNDBANKASYNCINSTANCE *pi, int i)
{
    // The read buffers share the caller's load buffer with the instance at its start.
    return reinterpret_cast<uint8_t *>(pi) + SNDBANKI_asyncbufoffset(pi, pi->loadbufsize, i);
}

// Posts a piece of at most bytes; a piece shorter than a DMA block goes through stage, so that no
// transfer reads past its source. The bytes posted.
uint32_t PostPiece(const uint8_t *src, uint32_t dst, uint32_t bytes, uint8_t *stage, int *handle)
{
    // Rounding down means fewer bytes may be posted than asked for, and the caller must post the
    // rest. With 32-byte blocks, 100 bytes give 96, and a second call sends the last 4 through
    // stage.
    if (bytes >= SNDARAM_BLOCK)
        bytes -= bytes % SNDARAM_BLOCK;
    else
    {
        memset(stage, 0, SNDARAM_BLOCK);
        memcpy(stage, src, bytes);
        src = stage;
    }
    *handle = SNDPLATFORM_download(512, src, static_cast<int>(dst), static_cast<int>(bytes));
    return bytes;
}

// ---- from memory ----

void MemPump()
{
    SNDBANKASYNCMEMSTATE &m = sndbams;
    // Waits for the piece posted on an earlier tick. This also guards the end: the bank is not
    // unlocked before its last piece has arrived.
    if (m.dlhandle >= 0 && !SNDPLATFORM_downloadcomplete(m.dlhandle))
        return;
    m.dlhandle = -1;
    BANKLIST &e = sndgs.banklist[m.bhandle];
    uint32_t spu = SNDBANKI_spusize(e.phdr);
    uint32_t done = static_cast<uint32_t>(m.spudownloaded);
    if (done < spu)
    {
        const auto *data =
            reinterpret_cast<const uint8_t *>(e.phdr) + SNDBANKI_hdrsize(e.phdr) + SNDBANKI_iopcpusize(e.phdr) + done;
        uint32_t n = spu - done < static_cast<uint32_t>(kMemPiece) ? spu - done : kMemPiece;
        // Counts posted bytes, not arrived ones. With 32-byte blocks, 131172 bytes go as 65536,
        // 65536, 96 and 4, one piece a tick, and a later tick finishes the load.
        m.spudownloaded += static_cast<int32_t>(PostPiece(data, e.pspuram + done, n, gMemStage, &m.dlhandle));
        return;
    }
    if (e.pspuram != 0)
        SNDBANKI_resolve(e.phdr, e.pspuram, true);
    // Unlocked only after resolving, so that no sound starts on addresses not yet filled in.
    e.locked = 0;
    m.loading = 0;
    SNDSYS_remove100hzclient(MemPump);
}

// ---- from a file ----

void FileService();
void FilePump();

void Finish(SNDBANKASYNCINSTANCE *pi, int result)
{
    // FileService has already removed itself if the load got as far as FilePump.
    if (pi->synctaskadded)
        iSNDserverremoveclient(FileService);
    pi->synctaskadded = false;
    SNDSYS_remove100hzclient(FilePump);
    // Written before pi is cleared: SNDBANK_asyncdone reads lasterror as soon as it sees pi null,
    // and would otherwise report 0 for a finished load.
    sndbas.lasterror = result;
    sndbas.pi = nullptr;
}

// Only marks the load; ContinueAbort does the cleaning up over as many ticks as it takes. The
// first error is kept and later ones are ignored.
void Abort(SNDBANKASYNCINSTANCE *pi, int error)
{
    if (!pi->aborting)
    {
        pi->aborting = true;
        pi->error = error;
    }
}

// Collects whatever is still in flight; true once nothing is.
bool Drain(SNDBANKASYNCINSTANCE *pi)
{
    bool busy = false;
    // Buffer states are 0 free, 1 reading, 2 read but not processed, 3 downloading. All four are
    // polled even after a busy one, and state 2 needs no wait because nothing is in flight for it.
    for (SNDASYNCLOADBUFFER &b : pi->salb)
    {
        if (b.state == 1)
        {
            if (TernC::FILESYS_opstatus(b.fileop) == 0)
                busy = true;
            else
            {
                TernC::FILESYS_completeop(b.fileop);
                b.state = 0;
            }
        }
        else if (b.state == 3)
        {
            if (!SNDPLATFORM_downloadcomplete(b.dlhandle) || !SNDPLATFORM_downloadcomplete(b.dlhandle2))
                busy = true;
            else
                b.state = 0;
        }
    }
    return !busy;
}

// 1 when the close is done (or there was no file), 0 while it runs.
int CloseFile(SNDBANKASYNCINSTANCE *pi)
{
    // Called again on each tick until it returns 1. Clearing fileopen at once makes sure the close
    // is issued a single time.
    if (pi->fileopen)
    {
        pi->closeop = TernC::FILESYS_close(pi->fhandle, sndbas.readpriority, nullptr);
        pi->fileopen = false;
        // Looked at from the next service on: the device may finish a close before this thread
        // looks, or not, and the load must end on the same tick either way.
        if (pi->closeop != 0)
            return 0;
    }
    if (pi->closeop == 0)
        return 1;
    if (TernC::FILESYS_opstatus(pi->closeop) == 0)
        return 0;
    TernC::FILESYS_completeop(pi->closeop);
    pi->closeop = 0;
    return 1;
}

// Run once a tick by whichever client is active. The order matters: reads must end before the file
// is closed, and downloads before the auxiliary RAM they write to is freed.
void ContinueAbort(SNDBANKASYNCINSTANCE *pi)
{
    if (pi->openop != 0)
    {
        if (TernC::FILESYS_opstatus(pi->openop) == 0)
            return;
        int h = TernC::FILESYS_completeop(pi->openop);
        pi->openop = 0;
        // An open that succeeds after the abort began still leaves a file to be closed.
        if (h > 0 && !pi->opened)
        {
            pi->fhandle = h;
            pi->fileopen = true;
        }
    }
    if (!Drain(pi) || !CloseFile(pi))
        return;
    if (pi->pspuram != 0)
        SNDPLATFORM_memfree(512, static_cast<uint32_t>(pi->pspuram));
    pi->pspuram = 0;
    if (BANKLIST *e = SNDBANKI_entry(pi->bhandle))
        *e = BANKLIST{};
    Finish(pi, pi->error);
}

// Read number index goes into buffer index % 4, which must be free. With 4096-byte buffers and a
// bank of 10000 bytes, the reads start at 0, 4096 and 8192, and the last takes 1808 bytes.
void IssueRead(SNDBANKASYNCINSTANCE *pi)
{
    int index = pi->readsissued;
    SNDASYNCLOADBUFFER &b = pi->salb[index % 4];
    int64_t pos = int64_t(index) * pi->loadbufsize;
    int64_t left = pi->totalbanksize - pos;
    int bytes = static_cast<int>(left < pi->loadbufsize ? left : pi->loadbufsize);
    // Counts from the bank's start, not the file's; fileoffset is added for the read alone.
    b.pos = static_cast<int32_t>(pos);
    b.len = bytes;
    b.fileop = TernC::FILESYS_read(pi->fhandle, pi->fileoffset + static_cast<int>(pos), Buffer(pi, index % 4), bytes,
                                   sndbas.readpriority, nullptr);
    b.state = 1;
    pi->readsissued = static_cast<uint16_t>(pi->readsissued + 1);
}

bool ReadsLeft(const SNDBANKASYNCINSTANCE *pi)
{
    return int64_t(pi->readsissued) * pi->loadbufsize < pi->totalbanksize;
}

void FileService()
{
    SNDBANKASYNCINSTANCE *pi = sndbas.pi;
    if (pi == nullptr)
        return;
    SNDSYS_entercritical();
    if (pi->aborting)
    {
        ContinueAbort(pi);
        SNDSYS_leavecritical();
        return;
    }
    if (!pi->opened)
    {
        int st = TernC::FILESYS_opstatus(pi->openop);
        if (st != 0)
        {
            int h = TernC::FILESYS_completeop(pi->openop);
            pi->openop = 0;
            // Status 0 means still running and 1 success; anything else is a failure.
            if (st != 1 || h <= 0)
                Abort(pi, SNDERR_FILE);
            else
            {
                pi->opened = true;
                pi->fileopen = true;
                pi->fhandle = h;
                pi->totalbanksize = pi->loadbufsize;
                IssueRead(pi);
            }
        }
        SNDSYS_leavecritical();
        return;
    }
    SNDASYNCLOADBUFFER &b = pi->salb[0];
    int st = TernC::FILESYS_opstatus(b.fileop);
    if (st == 0)
    {
        SNDSYS_leavecritical();
        return;
    }
    int n = TernC::FILESYS_completeop(b.fileop);
    b.state = 0;
    pi->readscompleted = 1;
    // A short read is accepted here because the whole bank may be smaller than a block. Whether
    // enough arrived is settled below, once the total is known.
    if (st != 1 || n < SNDBANK_HEADERSIZE)
    {
        Abort(pi, st != 1 ? SNDERR_FILE : SNDERR_INVDATAFORMAT);
        SNDSYS_leavecritical();
        return;
    }
    const auto *bank = reinterpret_cast<const BANKVER5 *>(Buffer(pi, 0));
    uint32_t hdrsize = SNDBANKI_hdrsize(bank);
    uint32_t iop = SNDBANKI_iopcpusize(bank);
    uint32_t spu = SNDBANKI_spusize(bank);
    uint64_t total = uint64_t(hdrsize) + iop + spu;
    // Only the sizes can be judged now; the full check waits in Process for the last header byte.
    if (hdrsize < SNDBANK_HEADERSIZE || total > 0x7FFFFFFF)
    {
        Abort(pi, SNDERR_INVDATAFORMAT);
        SNDSYS_leavecritical();
        return;
    }
    pi->hdrxferremaining = static_cast<int32_t>(hdrsize);
    pi->spuxferremaining = static_cast<int32_t>(spu);
    pi->totalbanksize = static_cast<int32_t>(total);
    // The iopcpusize bytes between header and samples are read with the rest, but Process neither
    // copies nor downloads them.
    pi->spustart = static_cast<int32_t>(hdrsize + iop);
    pi->hdrsize = static_cast<int32_t>(hdrsize);
    // The caller's allocator runs inside the critical section.
    pi->pbank = static_cast<BANKVER5 *>(pi->mallocfn(static_cast<int>(hdrsize)));
    if (pi->pbank == nullptr)
    {
        Abort(pi, SNDERR_MEM);
        SNDSYS_leavecritical();
        return;
    }
    if (spu > 0)
    {
        // Kept in the instance rather than the table entry until the load succeeds, so
        // ContinueAbort frees it from there.
        pi->pspuram = static_cast<int32_t>(SNDPLATFORM_memalloc(512, static_cast<int>(spu + 64)));
        if (pi->pspuram == 0)
        {
            Abort(pi, SNDERR_MEM);
            SNDSYS_leavecritical();
            return;
        }
    }
    // The block already read is the ring's first buffer.
    int want = pi->totalbanksize < pi->loadbufsize ? pi->totalbanksize : pi->loadbufsize;
    // The file may go on after the bank, so n can be larger than want, and just want bytes are
    // used.
    if (n < want)
    {
        Abort(pi, SNDERR_INVDATAFORMAT);
        SNDSYS_leavecritical();
        return;
    }
    b.pos = 0;
    b.len = want;
    b.state = 2;
    // Added before FileService is removed: if this fails, FileService is still there to carry out
    // the abort.
    if (SNDSYS_add100hzclient(FilePump) < 0)
    {
        Abort(pi, SNDERR_NOVOICEORMEM);
        SNDSYS_leavecritical();
        return;
    }
    iSNDserverremoveclient(FileService);
    pi->synctaskadded = false;
    SNDSYS_leavecritical();
}

// Copies the header bytes of a read buffer out and starts the download of its sample bytes.
void Process(SNDBANKASYNCINSTANCE *pi, int i)
{
    SNDASYNCLOADBUFFER &b = pi->salb[i];
    const uint8_t *buffer = Buffer(pi, i);
    // The range of bank bytes in this buffer, with to exclusive.
    int32_t from = b.pos, to = b.pos + b.len;
    if (pi->hdrxferremaining > 0 && from < pi->hdrsize)
    {
        int32_t end = to < pi->hdrsize ? to : pi->hdrsize;
        memcpy(reinterpret_cast<uint8_t *>(pi->pbank) + from, buffer, static_cast<size_t>(end - from));
        pi->hdrxferremaining -= end - from;
        // Runs once, when the header is complete. Buffers are processed in file order and samples
        // lie behind the header, so nothing is downloaded before the check has passed.
        if (pi->hdrxferremaining == 0 && SNDBANKI_check(pi->pbank, static_cast<uint32_t>(pi->hdrsize), true) < 0)
        {
            b.state = 0;
            Abort(pi, SNDERR_INVDATAFORMAT);
            return;
        }
    }
    // With a 5000-byte header directly followed by samples and 4096-byte buffers, the second
    // buffer gives 904 bytes to the header and its other 3192 to the download.
    int32_t s0 = from > pi->spustart ? from : pi->spustart;
    int32_t s1 = to;
    if (s1 <= s0 || pi->spuxferremaining <= 0)
    {
        b.state = 0;
        return;
    }
    b.dlhandle = b.dlhandle2 = -1;
    const uint8_t *src = buffer + (s0 - from);
    // The place follows from the bytes posted so far, not from b.pos, so buffers have to be
    // processed in order.
    uint32_t dst = static_cast<uint32_t>(pi->pspuram + pi->spudownloaded);
    uint32_t bytes = static_cast<uint32_t>(s1 - s0);
    // At most one of the two calls uses the staging block: the first when there is less than a
    // block in all, otherwise the second for the tail.
    uint32_t first = PostPiece(src, dst, bytes, gFileStage[i], &b.dlhandle);
    if (first < bytes)
        PostPiece(src + first, dst + first, bytes - first, gFileStage[i], &b.dlhandle2);
    pi->spudownloaded += static_cast<int32_t>(bytes);
    pi->spuxferremaining -= static_cast<int32_t>(bytes);
    b.state = 3;
    pi->processesissued = static_cast<uint16_t>(pi->processesissued + 1);
}

void FilePump()
{
    SNDBANKASYNCINSTANCE *pi = sndbas.pi;
    if (pi == nullptr)
        return;
    if (pi->aborting)
    {
        ContinueAbort(pi);
        return;
    }
    // Ring order: the buffer of the oldest read first.
    for (int k = 0; k < 4 && !pi->aborting; ++k)
    {
        int index = pi->processed + k;
        if (index >= pi->readsissued)
            break;
        SNDASYNCLOADBUFFER &b = pi->salb[index % 4];
        if (b.state == 1)
        {
            int st = TernC::FILESYS_opstatus(b.fileop);
            // Later reads may be done already, but they wait for this one to keep the order.
            if (st == 0)
                break;
            int n = TernC::FILESYS_completeop(b.fileop);
            pi->readscompleted = static_cast<uint16_t>(pi->readscompleted + 1);
            // The bank's size is known by now, so a short read means the file ends too early.
            if (st != 1 || n != b.len)
            {
                b.state = 0;
                Abort(pi, st != 1 ? SNDERR_FILE : SNDERR_INVDATAFORMAT);
                break;
            }
            b.state = 2;
        }
        if (b.state == 2)
            Process(pi, index % 4);
    }
    // Buffers leave the ring in order once their downloads are done.
    while (!pi->aborting && pi->processed < pi->readsissued)
    {
        SNDASYNCLOADBUFFER &b = pi->salb[pi->processed % 4];
        if (b.state == 3)
        {
            if (!SNDPLATFORM_downloadcomplete(b.dlhandle) || !SNDPLATFORM_downloadcomplete(b.dlhandle2))
                break;
            b.state = 0;
            pi->processescompleted = static_cast<uint16_t>(pi->processescompleted + 1);
        }
        // State 0 means the buffer held no sample bytes or its download is done; any other state
        // holds up the buffers behind it.
        if (b.state != 0)
            break;
        ++pi->processed;
    }
    if (pi->aborting)
    {
        ContinueAbort(pi);
        return;
    }
    // The limit of four keeps a read from landing in a buffer still in use.
    while (ReadsLeft(pi) && pi->readsissued - pi->processed < 4)
        IssueRead(pi);
    if (pi->hdrxferremaining > 0 || pi->spuxferremaining > 0 || pi->processed < pi->readsissued)
        return;
    // The bank is published only after the file is closed, which can take further ticks; the
    // conditions above still hold on each of them.
    if (!CloseFile(pi))
        return;
    BANKLIST *e = SNDBANKI_entry(pi->bhandle);
    // Replaces the placeholder that has held the entry since SNDBANK_asyncload.
    e->phdr = pi->pbank;
    e->pspuram = static_cast<uint32_t>(pi->pspuram);
    if (e->pspuram != 0)
        SNDBANKI_resolve(pi->pbank, e->pspuram, true);
    e->locked = 0;
    Finish(pi, 1);
}
} // namespace

int SNDBANKI_asyncbufsize(int loadbufsize)
{
    // The last buffer can end as far as 268 + 3 * 64 + 4 * size bytes in, and 268 + 192 is the 460
    // taken off. A load buffer of 16844 bytes gives 4096; one of 1000 gives 135, rounded down to
    // 128.
    int size = (loadbufsize - 460) / 4;
    size = size > kReadBufMax ? kReadBufMax : size;
    return size < 0 ? 0 : size & ~63;
}

int SNDBANKI_asyncbufoffset(const void *loadbuf, int bufsize, int i)
{
    uintptr_t base = reinterpret_cast<uintptr_t>(loadbuf);
    // The address is rounded, not the offset, so buffers start on 64-byte boundaries wherever
    // loadbuf lies. With loadbuf at 4096 and 4096-byte buffers, buffers 0 and 1 start at offsets
    // 256 and 4416.
    uintptr_t at = (base + static_cast<uintptr_t>(i) * static_cast<uintptr_t>(bufsize + 64) + 268) & ~uintptr_t(63);
    return static_cast<int>(at - base);
}

int SNDBANK_asyncloadmem(int *handle, BANKVER5 *bank)
{
    sndgs.bankremove = SNDbankremove;
    if (sndbams.loading)
        return SNDERR_INUSE;
    if (SNDBANKI_check(bank, 0) < 0)
        return SNDERR_INVDATAFORMAT;
    SNDSYS_entercritical();
    int h = SNDBANKI_alloc();
    if (h < 0)
    {
        SNDSYS_leavecritical();
        return h;
    }
    *handle = h;
    BANKLIST &e = sndgs.banklist[h];
    // Later ticks download straight from this memory, so the caller must leave it in place after
    // the call returns.
    e.phdr = bank;
    e.pspuram = 0;
    e.locked = 1;
    uint32_t spu = SNDBANKI_spusize(bank);
    uint32_t iop = SNDBANKI_iopcpusize(bank);
    sndbams.bhandle = static_cast<uint16_t>(h);
    sndbams.dlhandle = -1;
    sndbams.spudownloaded = 0;
    int result = (spu > 0 || iop > 0) ? 7 : 8;
    if (spu > 0)
    {
        e.pspuram = SNDPLATFORM_memalloc(512, static_cast<int>(spu + 48));
        if (e.pspuram == 0)
        {
            e = BANKLIST{};
            SNDSYS_leavecritical();
            return SNDERR_MEM;
        }
    }
    // A bank with only a further data part also takes this way; MemPump then finds nothing to
    // download and finishes on its first run.
    if (spu > 0 || iop > 0)
    {
        sndbams.loading = 1;
        if (SNDSYS_add100hzclient(MemPump) < 0)
        {
            // Undoes the allocation, the table entry and the loading flag, so a later load can
            // start afresh.
            if (e.pspuram != 0)
                SNDPLATFORM_memfree(512, e.pspuram);
            e = BANKLIST{};
            sndbams.loading = 0;
            result = SNDERR_NOVOICEORMEM;
        }
    }
    else
    {
        SNDBANKI_resolve(bank, 0, true);
        e.locked = 0;
    }
    SNDSYS_leavecritical();
    return result;
}

int SNDBANK_asyncloadmemdone()
{
    // Also 1 when no load was ever started.
    return sndbams.loading ? 0 : 1;
}

int SNDBANK_asyncload(const char *file, int offset, void *loadbuf, int loadbufsize, void *(*alloc)(int))
{
    sndgs.bankremove = SNDbankremove;
    if (sndbas.pi != nullptr)
        return SNDERR_INUSE;
    int bufsize = SNDBANKI_asyncbufsize(loadbufsize);
    // The alignment is needed because the instance is placed at the very start of loadbuf.
    if (loadbuf == nullptr || alloc == nullptr || bufsize < 64 || reinterpret_cast<uintptr_t>(loadbuf) % 8 != 0)
        return SNDERR_INVPARAM;
    SNDSYS_entercritical();
    int h = SNDBANKI_alloc();
    if (h < 0)
    {
        SNDSYS_leavecritical();
        return h;
    }
    // From here the load buffer belongs to the load, until SNDBANK_asyncdone returns something
    // other than 0.
    auto *pi = static_cast<SNDBANKASYNCINSTANCE *>(loadbuf);
    memset(pi, 0, sizeof(*pi));
    pi->mallocfn = alloc;
    pi->fileoffset = offset;
    pi->loadbufsize = static_cast<uint16_t>(bufsize);
    pi->bhandle = static_cast<uint16_t>(h);
    // Reserved and locked until the load ends; the header is not there yet.
    BANKLIST &e = sndgs.banklist[h];
    static BANKVER5 placeholder;
    // A non-null phdr keeps SNDBANKI_alloc from giving the entry away, and being zero-filled it
    // reads as a bank without patches.
    e.phdr = &placeholder;
    e.pspuram = 0;
    e.locked = 1;
    // Cleared so that the test at the end cannot pick up the error of an earlier load.
    sndbas.lasterror = 0;
    sndbas.pi = pi;
    pi->openop = TernC::FILESYS_open(file, 1, sndbas.readpriority, nullptr);
    if (pi->openop <= 0 || iSNDserveraddclient(FileService) < 0)
    {
        e = BANKLIST{};
        sndbas.pi = nullptr;
        SNDSYS_leavecritical();
        return SNDERR_FILE;
    }
    pi->synctaskadded = true;
    SNDSYS_leavecritical();
    // Run once at once, so an open that has already completed leads to the first read without
    // waiting for the service. It enters the critical section itself.
    FileService();
    int error = sndbas.lasterror;
    return error < 0 ? error : h;
}

int SNDBANK_asyncdone()
{
    // 0 also when no load has been started yet, since lasterror begins at 0.
    return sndbas.pi != nullptr ? 0 : sndbas.lasterror;
}

// Resets the variables only: it removes no client, closes no file and frees no memory.
void SNDBANK_hostreset()
{
    sndbas.pi = nullptr;
    sndbas.readpriority = 100;
    sndbas.lasterror = 0;
    sndbams = SNDBANKASYNCMEMSTATE{};
}
