/*
 * Serves reads of files in a host folder through four priority queues and one worker thread. A
 * path becomes an interned entry number, opening an entry gives a file info with a host
 * descriptor, and a read links that file info's own command block into a queue. The worker pops a
 * block, transfers with the mutex released, then publishes the state and runs the callback under
 * the interrupt lock. Under the stepped clock it parks the result instead, and
 * HostDiscDeliverCompleted publishes it. One mutex guards the queues, entry table and drive state.
 * Path lookups fail until DVDInit has set a root.
 */
#include "host/dvd.h"

#include "host/host_options.h"
#include "host/os_internal.h"
#include "host/os_interrupt.h"
#include "host/os_report.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{
struct Entry
{
    // The path as the lookup built it: below the resolved root, but with any links inside the
    // folder left unresolved.
    std::string hostPath;
    bool isDir;
};

// The queues link blocks that live inside the callers' file infos and own none of them, so a file
// info must stay in place until its request is done or cancelled.
struct Disc
{
    std::mutex mutex;
    std::condition_variable wake; // the disc thread, and the callers that wait for a request
    std::string root;             // the disc folder, resolved; empty: no disc
    std::vector<Entry> entries;   // entry 0 is the root
    // Maps a host path to its index in entries, so that looking a path up twice gives the same
    // number.
    std::unordered_map<std::string, s32> entryOf;
    // One doubly linked queue per priority; head and tail are both null when it is empty.
    DVDCommandBlock *head[DVD_PRIO_COUNT] = {};
    DVDCommandBlock *tail[DVD_PRIO_COUNT] = {};
    // Cleared before the callback runs, while working stays set through it: the drive may report
    // idle to a callback that HostDiscIdle still counts as work.
    DVDCommandBlock *current = nullptr;
    bool working = false; // a request taken by the disc thread, until its callback has returned
    // Under the stepped clock, transfers done and not yet completed (HostDiscDeliverCompleted).
    static constexpr int kMaxParked = 64;
    DVDCommandBlock *parked[kMaxParked] = {};
    s32 parkedResult[kMaxParked] = {};
    int numParked = 0;
    // Any value but DVD_STATE_END keeps the worker from taking a request; a transfer already begun
    // still completes.
    s32 scriptedState = DVD_STATE_END;
    bool threadStarted = false;
    DVDDiskID id{};
};

// Never destroyed: the disc thread may still wait on it while the program exits.
Disc &TheDisc()
{
    static Disc *disc = new Disc;
    return *disc;
}

// Lets DVDReadPrio refuse a wait on the worker thread, which would be waiting for itself.
thread_local bool tOnDiscThread = false;

DVDFileInfo *FileOf(DVDCommandBlock *block)
{
    // Valid only for a block embedded in a DVDFileInfo, as every queued block is.
    return reinterpret_cast<DVDFileInfo *>(block);
}

// A parked block is still DVD_STATE_BUSY, so it counts as in flight until its result is delivered.
bool InFlight(const DVDCommandBlock *block)
{
    return block->state == DVD_STATE_WAITING || block->state == DVD_STATE_BUSY;
}

// DVD_STATE_BUSY is not among these: scripting it holds the transfers but leaves each request's
// own status visible.
bool IsErrorState(s32 state)
{
    return state == DVD_STATE_NO_DISK || state == DVD_STATE_COVER_OPEN || state == DVD_STATE_WRONG_DISK ||
           state == DVD_STATE_RETRY || state == DVD_STATE_FATAL_ERROR;
}

// --- Paths ---

bool SameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only ASCII letters fold; bytes from 0x80 up must be equal, so accented UTF-8 letters
        // match exactly or not at all.
        if (x != y && !(x < 0x80 && y < 0x80 && tolower(x) == tolower(y)))
            return false;
    }
    return true;
}

// The name in dir that stands for part: the exact name when it exists, else the first (in byte
// order, so the choice repeats) that matches without regard to case.
bool FindName(const std::string &dir, const std::string &part, std::string *name)
{
    struct stat st;
    if (stat((dir + "/" + part).c_str(), &st) == 0)
    {
        *name = part;
        return true;
    }
    DIR *d = opendir(dir.c_str());
    if (!d)
        return false;
    name->clear();
    while (dirent *e = readdir(d))
    {
        std::string_view candidate = e->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        // readdir gives no fixed order, so the smallest match is kept: for "map", a folder with
        // "Map" and "MAP" gives "MAP" whichever comes first.
        if (SameNameNoCase(candidate, part) && (name->empty() || candidate < *name))
            *name = candidate;
    }
    closedir(d);
    return !name->empty();
}

// Splits a disc path into its parts; false for a path that would climb out of the disc.
bool SplitPath(std::string_view path, std::vector<std::string> *parts)
{
    // Empty and "." parts are dropped, so "/a//./b/" gives "a" and "b", and "/" gives no parts,
    // which stands for the root.
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        // Refused wherever it appears, even in "a/../b", which would stay inside.
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts->emplace_back(part);
        start = end + 1;
    }
    return true;
}

bool Inside(const std::string &root, const std::string &path)
{
    // The character after the prefix must be a separator, or "/disc2/x" would pass as inside
    // "/disc". A root of "/" already ends in one. The test is textual, so both paths must come
    // from realpath.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root.back() == '/' || path[root.size()] == '/'));
}

// The caller holds the mutex. Entries are only appended, so a number stays valid until DVDInit
// clears the table.
s32 InternEntry(Disc &disc, const std::string &hostPath, bool isDir)
{
    auto found = disc.entryOf.find(hostPath);
    if (found != disc.entryOf.end())
        return found->second;
    s32 entry = static_cast<s32>(disc.entries.size());
    disc.entries.push_back(Entry{hostPath, isDir});
    disc.entryOf.emplace(hostPath, entry);
    return entry;
}

// --- Transfers ---

u64 RoundUp32(u64 n)
{
    // 33 gives 64, while 32 and 0 stay as they are. The 64-bit type keeps the addition from
    // wrapping for lengths near the top of u32.
    return (n + DVD_MIN_TRANSFER_SIZE - 1) & ~u64(DVD_MIN_TRANSFER_SIZE - 1);
}

// Reads [offset, offset + length) of a file of fileLength bytes, zeros past its end.
s32 Transfer(int fd, u32 fileLength, u8 *addr, u32 offset, u32 length)
{
    // For a 100-byte file the limit is 128: 32 bytes at 96 are accepted, 33 are not. At 100 only
    // an empty read passes. The sum is taken in 64 bits so that it cannot wrap past the test.
    bool inRange =
        offset <= fileLength && (length == 0 || offset < fileLength) && u64(offset) + length <= RoundUp32(fileLength);
    if (!inRange)
    {
        OSReport("DVD: read of %u bytes at %u is outside the file (%u bytes)\n", length, offset, fileLength);
        return DVD_RESULT_FATAL_ERROR;
    }
    // The bytes really in the file: 4 for 32 bytes at 96 of a 100-byte file. The range check above
    // keeps the subtraction from going below zero.
    u32 wanted = length < fileLength - offset ? length : fileLength - offset;
    u32 done = 0;
    while (done < wanted)
    {
        // pread may return fewer bytes than asked, so the loop goes on from done.
        ssize_t n = pread(fd, addr + done, wanted - done, off_t(offset) + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            OSReport("DVD: read failed: %s\n", strerror(errno));
            return DVD_RESULT_FATAL_ERROR;
        }
        if (n == 0)
            break; // the file shrank since it was opened: the rest reads as padding
        done += static_cast<u32>(n);
    }
    // Zeroes whatever the file did not supply; the result counts this padding too, so the read of
    // 32 bytes at 96 returns 32, not 4.
    memset(addr + done, 0, length - done);
    return static_cast<s32>(length);
}

// The caller holds the mutex. Lower priority numbers are emptied first, so a steady flow of
// priority 0 requests keeps the others waiting.
DVDCommandBlock *PopNext(Disc &disc)
{
    for (s32 prio = 0; prio < DVD_PRIO_COUNT; ++prio)
    {
        DVDCommandBlock *block = disc.head[prio];
        if (!block)
            continue;
        disc.head[prio] = block->next;
        if (block->next)
            block->next->prev = nullptr;
        else
            disc.tail[prio] = nullptr;
        block->next = block->prev = nullptr;
        return block;
    }
    return nullptr;
}

bool AnyWaiting(const Disc &disc)
{
    for (const DVDCommandBlock *block : disc.head)
        if (block)
            return true;
    return false;
}

// Only for a block still in its queue. A popped block has null links and would be taken for the
// sole element, which would empty the queue's head and tail.
void Unlink(Disc &disc, DVDCommandBlock *block)
{
    if (block->prev)
        block->prev->next = block->next;
    else
        disc.head[block->prio] = block->next;
    if (block->next)
        block->next->prev = block->prev;
    else
        disc.tail[block->prio] = block->prev;
    block->next = block->prev = nullptr;
}

void DiscThread()
{
    tOnDiscThread = true;
    Disc &disc = TheDisc();
    for (;;)
    {
        std::unique_lock<std::mutex> lock(disc.mutex);
        // This condition also guarantees that PopNext finds a block, as only this thread pops and
        // the mutex is held from here until after the pop.
        disc.wake.wait(lock, [&disc] { return disc.scriptedState == DVD_STATE_END && AnyWaiting(disc); });
        DVDCommandBlock *block = PopNext(disc);
        block->state = DVD_STATE_BUSY;
        disc.current = block;
        disc.working = true;
        DVDFileInfo *file = FileOf(block);
        // Copied under the mutex because Transfer runs without it, leaving other threads free to
        // queue requests and ask for status.
        int fd = file->hostFd;
        u32 fileLength = file->length;
        u8 *addr = static_cast<u8 *>(block->addr);
        u32 offset = block->offset;
        u32 length = block->length;
        lock.unlock();

        s32 result = Transfer(fd, fileLength, addr, offset, length);

        // Stepped, the completion waits for the program's next quiet point, so that it lands at
        // the same place in every run whatever the host's disc took.
        if (HostSteppedOn())
        {
            lock.lock();
            // The block's state stays DVD_STATE_BUSY, so DVDClose and DVDReadPrio go on waiting
            // for it. working is cleared before the wait for a free slot, so that a full array
            // does not make the disc look active.
            disc.current = nullptr;
            disc.working = false;
            HostBlockOn(disc.wake, lock, [&disc] { return disc.numParked < Disc::kMaxParked; });
            disc.parked[disc.numParked] = block;
            disc.parkedResult[disc.numParked] = result;
            ++disc.numParked;
            lock.unlock();
            HostSteppedKick(); // the disc is idle: the program may be quiet now
            continue;
        }

        // Completion and callback form one section under the interrupt lock, so that a caller that
        // sees the request done (with interrupts disabled) also sees its callback finished.
        BOOL level = OSDisableInterrupts();
        DVDCallback callback;
        // The interrupt lock is taken before the mutex, the order DVDClose and
        // HostDiscDeliverCompleted also use; the reverse order here could deadlock with them.
        lock.lock();
        // A result of 0 is a successful empty read, so only negative results are failures.
        block->state = result >= 0 ? DVD_STATE_END : DVD_STATE_FATAL_ERROR;
        block->transferredSize = result >= 0 ? static_cast<u32>(result) : 0;
        disc.current = nullptr;
        // Read before the mutex is released: the block is no longer in flight, so another thread
        // may then queue a new read that replaces the callback.
        callback = file->callback;
        HostWakeNotify(disc.wake);
        // Released before the callback, which may itself queue the next read and so take this
        // mutex.
        lock.unlock();
        if (callback)
            callback(result, file);
        lock.lock();
        // Cleared only now, so that HostDiscIdle does not report idle while the callback may still
        // be queuing work.
        disc.working = false;
        lock.unlock();
        OSRestoreInterrupts(level);
    }
}

void StartDiscThread(Disc &disc)
{
    // Both callers hold the mutex, so the thread is started once, by DVDInit or by the first
    // queued read.
    if (!disc.threadStarted)
    {
        std::thread(DiscThread).detach();
        disc.threadStarted = true;
    }
}

void ReadDiskID(DVDDiskID *id)
{
    *id = DVDDiskID{};
    const char *text = getenv("CITYDRIVE_DISK_ID");
    bool usable = text && strlen(text) == 6;
    // Accepts 0x21 to 0x7E, so a space is refused. The exact length was checked first, which keeps
    // the loop and the copies below within the text.
    for (int i = 0; usable && i < 6; ++i)
        usable = text[i] > 0x20 && text[i] < 0x7F;
    if (text && !usable)
        OSReport("DVDInit: ignoring CITYDRIVE_DISK_ID=%s (six printable characters)\n", text);
    const char *code = usable ? text : kHostDefaultDiskID;
    memcpy(id->gameName, code, 4);
    memcpy(id->company, code + 4, 2);
}
} // namespace

void DVDInit()
{
    Disc &disc = TheDisc();
    const std::string &dir = HostGetOptions().discDir;
    std::string root;
    if (dir.empty())
        OSReport("DVDInit: no disc folder given (--disc DIR): the drive is empty\n");
    else if (char *resolved = realpath(dir.c_str(), nullptr))
    {
        struct stat st;
        if (stat(resolved, &st) == 0 && S_ISDIR(st.st_mode))
            root = resolved;
        else
            OSReport("DVDInit: %s is not a folder: the drive is empty\n", dir.c_str());
        free(resolved);
    }
    else
        OSReport("DVDInit: cannot open the disc folder %s: %s\n", dir.c_str(), strerror(errno));

    // The root and the table change under one lock, so no lookup mixes the old folder with the new
    // one. Open files keep their descriptors.
    std::lock_guard<std::mutex> lock(disc.mutex);
    disc.root = root;
    disc.entries.clear();
    disc.entryOf.clear();
    // Goes into a table just cleared, which is what makes the root entry 0.
    if (!root.empty())
        InternEntry(disc, root, true);
    ReadDiskID(&disc.id);
    StartDiscThread(disc);
}

s32 DVDConvertPathToEntrynum(const char *path)
{
    std::vector<std::string> parts;
    if (!path || !SplitPath(path, &parts))
        return -1;
    Disc &disc = TheDisc();
    // Held for the whole walk, so DVDInit cannot change the root between two parts.
    std::lock_guard<std::mutex> lock(disc.mutex);
    if (disc.root.empty())
        return -1;
    std::string hostPath = disc.root;
    std::string name;
    for (const std::string &part : parts)
    {
        if (!FindName(hostPath, part, &name))
            return -1;
        // Appends the name as the folder spells it, so "DATA/map" and "data/MAP" normally reach
        // the same entry.
        hostPath += "/" + name;
    }
    // A link inside the disc folder must not lead out of it.
    char *resolved = realpath(hostPath.c_str(), nullptr);
    if (!resolved)
        return -1;
    bool inside = Inside(disc.root, resolved);
    free(resolved);
    struct stat st;
    if (!inside || stat(hostPath.c_str(), &st) != 0)
        return -1;
    return InternEntry(disc, hostPath, S_ISDIR(st.st_mode));
}

BOOL DVDFastOpen(s32 entrynum, DVDFileInfo *fileInfo)
{
    Disc &disc = TheDisc();
    std::string hostPath;
    {
        std::lock_guard<std::mutex> lock(disc.mutex);
        if (entrynum < 0 || entrynum >= static_cast<s32>(disc.entries.size()) || disc.entries[entrynum].isDir)
            return 0;
        // Copied so that the file is opened without the mutex, even if DVDInit clears the table
        // meanwhile.
        hostPath = disc.entries[entrynum].hostPath;
    }
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st;
    // Offsets of the disc library are signed 32-bit.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX)
    {
        close(fd);
        return 0;
    }
    *fileInfo = DVDFileInfo{};
    fileInfo->cb.state = DVD_STATE_END;
    // Fixed at opening: later reads are checked against this length even if the host file grows.
    fileInfo->length = static_cast<u32>(st.st_size);
    fileInfo->hostFd = fd;
    fileInfo->hostEntry = entrynum;
    return 1;
}

BOOL DVDOpen(const char *path, DVDFileInfo *fileInfo)
{
    s32 entry = DVDConvertPathToEntrynum(path);
    return entry >= 0 && DVDFastOpen(entry, fileInfo);
}

BOOL DVDClose(DVDFileInfo *fileInfo)
{
    if (!fileInfo || fileInfo->hostFd < 0)
        return 0;
    Disc &disc = TheDisc();
    BOOL level = OSDisableInterrupts();
    DVDCallback cancelled = nullptr;
    {
        std::unique_lock<std::mutex> lock(disc.mutex);
        // Still queued, so the worker has not touched it; unlinking under the mutex keeps it from
        // being taken.
        if (fileInfo->cb.state == DVD_STATE_WAITING)
        {
            Unlink(disc, &fileInfo->cb);
            fileInfo->cb.state = DVD_STATE_CANCELED;
            cancelled = fileInfo->callback;
            // Wakes a DVDReadPrio on another thread that waits for this request; it then returns
            // DVD_RESULT_CANCELED.
            HostWakeNotify(disc.wake);
        }
        // The worker reads through the descriptor without the mutex. Closing it during the
        // transfer could let the host reuse the number for another file.
        HostBlockOn(disc.wake, lock, [fileInfo] { return fileInfo->cb.state != DVD_STATE_BUSY; });
        close(fileInfo->hostFd);
        fileInfo->hostFd = -1;
    }
    // Runs after the mutex is released, so the callback may call the library; it sees the file
    // already closed.
    if (cancelled)
        cancelled(DVD_RESULT_CANCELED, fileInfo);
    OSRestoreInterrupts(level);
    return 1;
}

BOOL DVDReadAsyncPrio(DVDFileInfo *fileInfo, void *addr, s32 length, s32 offset, DVDCallback callback, s32 prio)
{
    if (!fileInfo || !addr || length < 0 || offset < 0 || prio < 0 || prio >= DVD_PRIO_COUNT)
        return 0;
    Disc &disc = TheDisc();
    std::lock_guard<std::mutex> lock(disc.mutex);
    DVDCommandBlock *block = &fileInfo->cb;
    // The block has a single pair of links, so queuing it again while in flight would corrupt the
    // queue.
    if (fileInfo->hostFd < 0 || InFlight(block))
        return 0;
    block->state = DVD_STATE_WAITING;
    block->prio = prio;
    block->offset = static_cast<u32>(offset);
    block->length = static_cast<u32>(length);
    block->addr = addr;
    block->transferredSize = 0;
    fileInfo->callback = callback;
    block->next = nullptr;
    // Joins at the tail while PopNext takes from the head, which gives first come, first served
    // within a priority.
    block->prev = disc.tail[prio];
    if (block->prev)
        block->prev->next = block;
    else
        disc.head[prio] = block;
    disc.tail[prio] = block;
    StartDiscThread(disc);
    HostWakeNotify(disc.wake);
    return 1;
}

s32 DVDReadPrio(DVDFileInfo *fileInfo, void *addr, s32 length, s32 offset, s32 prio)
{
    if (tOnDiscThread)
    {
        OSReport("DVDReadPrio: a disc callback cannot wait for the disc\n");
        return DVD_RESULT_FATAL_ERROR;
    }
    if (!DVDReadAsyncPrio(fileInfo, addr, length, offset, nullptr, prio))
        return DVD_RESULT_FATAL_ERROR;
    Disc &disc = TheDisc();
    std::unique_lock<std::mutex> lock(disc.mutex);
    // Ends on completion, failure or a DVDClose from another thread; the state left in the block
    // tells which.
    HostBlockOn(disc.wake, lock, [fileInfo] { return !InFlight(&fileInfo->cb); });
    switch (fileInfo->cb.state)
    {
        case DVD_STATE_END:
            return static_cast<s32>(fileInfo->cb.transferredSize);
        case DVD_STATE_CANCELED:
            return DVD_RESULT_CANCELED;
        default:
            return DVD_RESULT_FATAL_ERROR;
    }
}

s32 DVDGetDriveStatus()
{
    Disc &disc = TheDisc();
    std::lock_guard<std::mutex> lock(disc.mutex);
    // The scripted state comes first, so it is reported even when there is no disc folder.
    if (disc.scriptedState != DVD_STATE_END)
        return disc.scriptedState;
    if (disc.root.empty())
        return DVD_STATE_NO_DISK;
    return disc.current || AnyWaiting(disc) ? DVD_STATE_BUSY : DVD_STATE_END;
}

s32 DVDGetCommandBlockStatus(const DVDCommandBlock *block)
{
    Disc &disc = TheDisc();
    std::lock_guard<std::mutex> lock(disc.mutex);
    // A finished request keeps its own result; only waiting or busy ones show the drive's error.
    if (InFlight(block) && IsErrorState(disc.scriptedState))
        return disc.scriptedState;
    return block->state;
}

DVDDiskID *DVDGetCurrentDiskID()
{
    Disc &disc = TheDisc();
    std::lock_guard<std::mutex> lock(disc.mutex);
    // An empty code means DVDInit has not run yet, so the identity is read on first use. The
    // pointer returned stays valid for the whole run, and a later DVDInit rewrites the record in
    // place.
    if (disc.id.gameName[0] == 0)
        ReadDiskID(&disc.id);
    return &disc.id;
}

BOOL DVDCheckDisk()
{
    Disc &disc = TheDisc();
    std::lock_guard<std::mutex> lock(disc.mutex);
    if (disc.root.empty() || IsErrorState(disc.scriptedState))
        return 0;
    struct stat st;
    // Asks the host each time, so a folder removed after DVDInit counts as no disc.
    return stat(disc.root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

void HostDVDSetDriveStatus(s32 state)
{
    if (state != DVD_STATE_END && state != DVD_STATE_BUSY && !IsErrorState(state))
    {
        OSReport("HostDVDSetDriveStatus: %d is not a drive state the host scripts\n", static_cast<int>(state));
        return;
    }
    Disc &disc = TheDisc();
    std::lock_guard<std::mutex> lock(disc.mutex);
    disc.scriptedState = state;
    // The worker sleeps on a condition that includes the scripted state; without this, requests
    // held by an error would not start when the drive is set back to DVD_STATE_END.
    HostWakeNotify(disc.wake);
    HostSteppedKick();
}

bool HostDiscIdle()
{
    Disc &disc = TheDisc();
    std::lock_guard<std::mutex> lock(disc.mutex);
    // Requests held back by a scripted state count as idle, since none can move until that state
    // changes.
    return !disc.working && !(disc.scriptedState == DVD_STATE_END && AnyWaiting(disc));
}

bool HostDiscDeliverCompleted()
{
    Disc &disc = TheDisc();
    DVDCommandBlock *done[Disc::kMaxParked];
    s32 results[Disc::kMaxParked];
    int count;
    {
        std::lock_guard<std::mutex> lock(disc.mutex);
        // The parked results are copied out and the array emptied in one step, so callbacks run
        // without the mutex and the worker can park again. What it parks meanwhile waits for the
        // next call.
        count = disc.numParked;
        for (int i = 0; i < count; ++i)
        {
            done[i] = disc.parked[i];
            results[i] = disc.parkedResult[i];
        }
        disc.numParked = 0;
        if (count > 0)
            HostWakeNotify(disc.wake);
    }
    if (count == 0)
        return false;
    BOOL level = OSDisableInterrupts();
    // Delivers in the order the transfers finished, publishing each state just before its own
    // callback; later blocks still read as busy during it.
    for (int i = 0; i < count; ++i)
    {
        DVDCommandBlock *block = done[i];
        DVDFileInfo *file = FileOf(block);
        DVDCallback callback;
        {
            std::lock_guard<std::mutex> lock(disc.mutex);
            block->state = results[i] >= 0 ? DVD_STATE_END : DVD_STATE_FATAL_ERROR;
            block->transferredSize = results[i] >= 0 ? static_cast<u32>(results[i]) : 0;
            callback = file->callback;
            HostWakeNotify(disc.wake);
        }
        if (callback)
            callback(results[i], file);
    }
    OSRestoreInterrupts(level);
    return true;
}
