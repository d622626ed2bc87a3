/*
 * Serves the console's memory-card calls from one image file per slot: a header sector, two copies
 * of the directory, then the user blocks that hold file data. CARDInit opens the images and keeps
 * the newer valid directory in memory; the CARD calls then run through Call, which takes the one
 * card mutex, applies the test faults and checks the mount before the call's own body. File data
 * goes to the image through Transfer, and a directory change is made on a copy that
 * CommitDirectory writes over the older image copy and then adopts. Image writes pass through
 * Persist and Sync, so a test can cut the power at a chosen byte and see what a reopened card
 * still holds.
 */
#include "host/card.h"

#include "host/dvd.h"
#include "host/host_options.h"
#include "host/os_interrupt.h"
#include "host/os_report.h"
#include "host/os_time.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr char kImageMagic[16] = {'c', 'i', 't', 'y', 'd', 'r', 'i', 'v', 'e', ' ', 'c', 'a', 'r', 'd', 0, 0};
// LoadImage refuses an image with any other number, so a changed layout needs a new one, or old
// images would be read by the wrong rules.
constexpr u32 kImageVersion = 1;
constexpr u32 kHeaderBytes = 28; // magic, version, sector size, blocks; then their CRC
constexpr u32 kDirSectors = 2;
constexpr u32 kDirBytes = kDirSectors * CARD_SECTOR_SIZE;
// Sector 0 is the header, sectors 1 and 2 the first directory copy, 3 and 4 the second, so user
// block 0 is sector 5. Block numbers in the directory count from here.
constexpr u32 kFirstUserSector = 1 + 2 * kDirSectors;
constexpr u32 kEntryBytes = 64;
// The first 16 bytes of a directory copy are four 32-bit fields: serial, checksum, entry count and
// block count.
constexpr u32 kEntriesAt = 16;
constexpr u32 kTableAt = kEntriesAt + CARD_MAX_FILE * kEntryBytes;
// Marks in the block table beside real block numbers: a block no file uses, and the last block of
// a file's chain.
constexpr u16 kCardBlockFree = 0xFFFE;
constexpr u16 kCardBlockLast = 0xFFFF;
// Only reported to callers while the `bigSectors` fault is set; the image itself is still laid out
// in CARD_SECTOR_SIZE.
constexpr u32 kBigSectorSize = 16384;
static_assert(kTableAt + 2 * CARD_MAX_BLOCKS <= kDirBytes, "a directory copy holds the block table");

// One file of the directory in host form. EncodeEntry and DecodeEntry turn it into its 64 bytes on
// the image, so a field added here must be added to both.
struct Entry
{
    char name[CARD_FILENAME_MAX] = {}; // empty: a free entry
    u8 gameName[4] = {};
    u8 company[2] = {};
    u8 attributes = 0;
    u8 bannerFormat = 0;
    u32 time = 0;
    u32 iconAddr = CARD_NO_ADDRESS;
    u32 commentAddr = CARD_NO_ADDRESS;
    u16 iconFormat = 0;
    u16 iconSpeed = 0;
    u16 firstBlock = 0;
    u16 blocks = 0;

    bool Used() const { return name[0] != '\0'; }
};

// For each user block the table holds the number of the next block of the same file, or one of the
// two marks. Changes are made on a copy of the whole structure, so a failed write leaves the one
// in memory as it was.
struct Directory
{
    u32 serial = 0;
    Entry entries[CARD_MAX_FILE];
    std::vector<u16> table; // one a user block
};

// Everything known of one slot. CloseSlot replaces it as a whole, so faults, counters, the mount
// and a cut of the power all last until the slot is next opened.
struct Slot
{
    std::string path;
    int fd = -1;
    bool present = false; // an image is in the slot
    bool broken = false;  // the image is unreadable: only a format writes it
    // User blocks only; the five sectors before them are not counted.
    u32 blocks = 0;
    // Which of the two copies on the image `dir` matches. The next commit writes the other one.
    int activeCopy = 0;
    Directory dir;
    bool mounted = false;
    CARDCallback detach = nullptr;
    HostCardFaults faults;
    // Calls since the faults were last set, counted from 1 by EnterCall; the faults that strike at
    // a given call compare against it.
    int calls = 0;
    // Bytes written through Persist since the faults were last set, the scale on which
    // `powerCutAfterByte` is measured.
    s64 written = 0;
    // Kept only while a test's faults are set, so a long run records nothing.
    bool recording = false;
    // The value of `written` after each full write and at each sync, so a test can put its power
    // cut exactly on, or just beside, such a point.
    std::vector<s64> writeEnds;
    std::vector<s64> syncPoints;
    // The writes since the last sync, with the bytes each replaced: what a power cut may lose.
    struct Pending
    {
        off_t offset;
        std::vector<u8> before;
        std::vector<u8> after;
    };
    std::vector<Pending> pending;
    bool unsynced = false; // written since the last sync
    // The power is gone: Persist and Sync refuse from here on and Call answers that there is no
    // card, until the slot is opened again.
    bool cut = false;
};

// The mutex guards both slots, and it is not recursive: code that runs under it must not make
// another card call.
struct Card
{
    std::mutex mutex;
    Slot slots[CARD_NUM_SLOTS];
};

Card &TheCard()
{
    // Allocated once and never destroyed, so a thread still running while the program exits does
    // not find the mutex gone.
    static Card *card = new Card;
    return *card;
}

// --- Bytes ---

u32 Crc32(const u8 *data, size_t size, u32 crc = 0)
{
    static u32 table[256];
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       for (u32 i = 0; i < 256; ++i)
                       {
                           u32 c = i;
                           for (int k = 0; k < 8; ++k)
                               c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                           table[i] = c;
                       }
                   });
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Numbers are stored low byte first whatever the host's own order: 0x1234 becomes 34 12. An image
// can therefore move between machines.
void Put16(u8 *p, u16 v)
{
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}
void Put32(u8 *p, u32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = u8(v >> (8 * i));
}
u16 Get16(const u8 *p)
{
    return u16(p[0] | p[1] << 8);
}
u32 Get32(const u8 *p)
{
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

// The fixed offsets leave 32 bytes for the name, and the fields end at byte 60 of 64. DecodeEntry
// must mirror every offset, and changing one needs a new image version.
void EncodeEntry(const Entry &e, u8 *p)
{
    memcpy(p, e.name, CARD_FILENAME_MAX);
    memcpy(p + 32, e.gameName, 4);
    memcpy(p + 36, e.company, 2);
    p[38] = e.attributes;
    p[39] = e.bannerFormat;
    Put32(p + 40, e.time);
    Put32(p + 44, e.iconAddr);
    Put32(p + 48, e.commentAddr);
    Put16(p + 52, e.iconFormat);
    Put16(p + 54, e.iconSpeed);
    Put16(p + 56, e.firstBlock);
    Put16(p + 58, e.blocks);
}

void DecodeEntry(const u8 *p, Entry *e)
{
    memcpy(e->name, p, CARD_FILENAME_MAX);
    memcpy(e->gameName, p + 32, 4);
    memcpy(e->company, p + 36, 2);
    e->attributes = p[38];
    e->bannerFormat = p[39];
    e->time = Get32(p + 40);
    e->iconAddr = Get32(p + 44);
    e->commentAddr = Get32(p + 48);
    e->iconFormat = Get16(p + 52);
    e->iconSpeed = Get16(p + 54);
    e->firstBlock = Get16(p + 56);
    e->blocks = Get16(p + 58);
}

// Over the whole copy but its own field: a copy torn anywhere, its serial too, fails.
u32 DirectoryChecksum(const u8 *copy)
{
    // Bytes 4 to 7 hold the sum itself, so the first four bytes are summed and the result carried
    // on from byte 8.
    return Crc32(copy + 8, kDirBytes - 8, Crc32(copy, 4));
}

// Lays out one directory copy: the serial at 0, the sum at 4, the two counts at 8 and 12, the
// entries, then the block table. Bytes not used are zero but still covered by the sum.
std::vector<u8> EncodeDirectory(const Directory &dir, u32 blocks)
{
    std::vector<u8> bytes(kDirBytes, 0);
    Put32(&bytes[0], dir.serial);
    Put32(&bytes[8], CARD_MAX_FILE);
    Put32(&bytes[12], blocks);
    for (int i = 0; i < CARD_MAX_FILE; ++i)
        EncodeEntry(dir.entries[i], &bytes[kEntriesAt + i * kEntryBytes]);
    for (u32 b = 0; b < blocks; ++b)
        Put16(&bytes[kTableAt + 2 * b], dir.table[b]);
    // Must come last, since the sum covers everything put in before it.
    Put32(&bytes[4], DirectoryChecksum(bytes.data()));
    return bytes;
}

// Every used entry's chain runs through its own blocks to a last mark, and no block is claimed
// twice or marked used without a file.
const char *CheckChains(const Directory &dir, u32 blocks)
{
    // Doubles as the guard against loops: a chain that comes back to one of its own blocks finds
    // it claimed already. For example, a file of 3 blocks starting at 2 passes with table[2] = 5,
    // table[5] = 6 and table[6] the last mark; with table[5] = 2 it fails at the third step.
    std::vector<bool> claimed(blocks, false);
    for (const Entry &e : dir.entries)
    {
        if (!e.Used())
            continue;
        // The name is later printed and compared as a C string, so its last byte has to be zero.
        if (e.name[CARD_FILENAME_MAX - 1] != '\0')
            return "a file name is not terminated";
        if (e.blocks == 0)
            return "a file has no blocks";
        u32 b = e.firstBlock;
        for (u32 n = 0; n < e.blocks; ++n)
        {
            if (b >= blocks || claimed[b])
                return "a file's blocks run outside the card or into another file";
            claimed[b] = true;
            u16 next = dir.table[b];
            if (n + 1 == e.blocks)
            {
                if (next != kCardBlockLast)
                    return "a file's block chain does not end with its length";
            }
            else
                b = next;
        }
    }
    // A block neither claimed nor marked free would be lost for good, as FreeBlocks and
    // CreateEntry go by the mark alone.
    for (u32 b = 0; b < blocks; ++b)
        if (!claimed[b] && dir.table[b] != kCardBlockFree)
            return "a block is used by no file";
    return nullptr;
}

// Returns null when the copy can be used, else the reason. `dir` is filled in before the chains
// are checked, so after a refusal its content must not be used.
const char *DecodeDirectory(const u8 *bytes, u32 blocks, Directory *dir)
{
    // Checked before any other field, so that nothing is taken from a half-written copy.
    if (Get32(bytes + 4) != DirectoryChecksum(bytes))
        return "checksum";
    if (Get32(bytes + 8) != CARD_MAX_FILE || Get32(bytes + 12) != blocks)
        return "entry or block count";
    dir->serial = Get32(bytes);
    for (int i = 0; i < CARD_MAX_FILE; ++i)
        DecodeEntry(bytes + kEntriesAt + i * kEntryBytes, &dir->entries[i]);
    dir->table.assign(blocks, kCardBlockFree);
    for (u32 b = 0; b < blocks; ++b)
        dir->table[b] = Get16(bytes + kTableAt + 2 * b);
    return CheckChains(*dir, blocks);
}

// --- The image file ---

bool ReadAt(int fd, void *buf, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = pread(fd, static_cast<u8 *>(buf) + done, size - done, offset + off_t(done));
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// The counterpart of ReadAt: after a failure the first part of the data may already be in the
// file.
bool WriteAt(int fd, const void *buf, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size)
    {
        ssize_t n = pwrite(fd, static_cast<const u8 *>(buf) + done, size - done, offset + off_t(done));
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// Under a sweep, notes a write not yet synced with the bytes it replaces.
void NotePending(Slot &s, const void *data, size_t size, off_t offset)
{
    Slot::Pending p{offset, std::vector<u8>(size, 0), std::vector<u8>(static_cast<const u8 *>(data),
                                                                      static_cast<const u8 *>(data) + size)};
    // Has to run before the new bytes are written, or it would record them as the old ones. Where
    // the file ends short, the bytes not read stay zero.
    ReadAt(s.fd, p.before.data(), size, offset);
    s.pending.push_back(std::move(p));
}

// The power cut of the PC under the card: of the writes since the last sync, those the faults
// keep stay and the others are lost, in whatever order the host's cache would have written them.
void LoseUnsyncedWrites(Slot &s)
{
    // Undone newest first, so that where two writes overlap the oldest content comes back in the
    // end. The kept ones are then laid down again in their first order.
    for (size_t i = s.pending.size(); i-- > 0;)
        WriteAt(s.fd, s.pending[i].before.data(), s.pending[i].before.size(), s.pending[i].offset);
    // Bit i of `unsyncedKept` stands for the i-th write since the last sync: a value of 5 keeps
    // writes 0 and 2 and loses write 1. The mask has no bits for writes from the 64th on, and
    // these are kept.
    for (size_t i = 0; i < s.pending.size(); ++i)
        if (i >= 64 || (s.faults.unsyncedKept >> i) & 1)
            WriteAt(s.fd, s.pending[i].after.data(), s.pending[i].after.size(), s.pending[i].offset);
    s.pending.clear();
}

// One write to the image, through the power-cut gate: false when the power is gone (the write
// then kept only the bytes before the cut) or the host refused it.
bool Persist(Slot &s, const void *data, size_t size, off_t offset)
{
    if (s.cut)
        return false;
    // A negative limit means no cut. With a limit of 100 and 60 bytes written, a write of 64 keeps
    // its first 40 bytes, and the power is off from then on; a write that ends exactly at the
    // limit still goes through whole.
    s64 limit = s.faults.powerCutAfterByte;
    if (limit >= 0 && s.written + s64(size) > limit)
    {
        size_t kept = size_t(limit - s.written);
        if (kept > 0)
        {
            if (s.recording)
                NotePending(s, data, kept, offset);
            WriteAt(s.fd, data, kept, offset);
        }
        s.written = limit;
        s.cut = true;
        // Runs after the cut write was noted, so its kept part may be lost as well.
        if (s.recording)
            LoseUnsyncedWrites(s);
        return false;
    }
    if (s.recording)
        NotePending(s, data, size, offset);
    bool ok = WriteAt(s.fd, data, size, offset);
    s.unsynced = true;
    s.written += s64(size);
    if (s.recording)
        s.writeEnds.push_back(s.written);
    return ok;
}

// Puts the image's written bytes on the host's disk: a save's data before the directory change
// that makes it the save, and that change before the save is reported done.
bool Sync(Slot &s)
{
    if (s.cut)
        return false;
    // A commit right after a file's synced sectors has nothing new to put on the disk.
    if (s.unsynced)
    {
        if (fdatasync(s.fd) != 0)
            return false;
        // Cleared only after the disk has accepted the data: a failed sync leaves the writes
        // counted as unsynced. Once synced they can no longer be lost, so the pending list is
        // dropped.
        s.unsynced = false;
        s.pending.clear();
    }
    // Noted even when there was nothing to flush, since the caller still relies on this point in
    // the order of writes.
    if (s.recording)
        s.syncPoints.push_back(s.written);
    return true;
}

off_t BlockOffset(u32 block)
{
    return off_t(kFirstUserSector + block) * CARD_SECTOR_SIZE;
}

// Reads the slot's image into its state; a refusal marks the card broken, with its reason.
const char *LoadImage(Slot &s)
{
    struct stat st;
    if (fstat(s.fd, &st) != 0)
        return "cannot be read";
    // The 28 summed bytes and the 4 bytes of their sum.
    u8 header[kHeaderBytes + 4];
    if (st.st_size < off_t(kFirstUserSector * CARD_SECTOR_SIZE) || !ReadAt(s.fd, header, sizeof header, 0))
        return "too short for a card image";
    if (memcmp(header, kImageMagic, sizeof kImageMagic) != 0)
        return "not a card image";
    if (Get32(header + 28) != Crc32(header, kHeaderBytes))
        return "its header's checksum fails";
    if (Get32(header + 16) != kImageVersion)
        return "an image version this program does not read";
    u32 blocks = Get32(header + 24);
    if (Get32(header + 20) != CARD_SECTOR_SIZE || blocks == 0 || blocks > CARD_MAX_BLOCKS)
        return "its sector size or block count is not a card's";
    if (st.st_size != off_t(kFirstUserSector + blocks) * CARD_SECTOR_SIZE)
        return "its size does not match its block count";
    s.blocks = blocks;
    std::vector<u8> bytes(kDirBytes);
    Directory copies[2];
    bool valid[2] = {false, false};
    // Both copies are read every time. One bad copy is expected after a power cut in the middle of
    // a commit, and the other then still describes the card as it was before.
    for (int k = 0; k < 2; ++k)
        valid[k] = ReadAt(s.fd, bytes.data(), kDirBytes, off_t(1 + k * kDirSectors) * CARD_SECTOR_SIZE) &&
                   DecodeDirectory(bytes.data(), blocks, &copies[k]) == nullptr;
    if (!valid[0] && !valid[1])
        return "neither directory copy is valid";
    // With both valid, the higher serial wins. The difference is taken as signed so that the order
    // survives the wrap: serial 0 counts as newer than 0xFFFFFFFF, their difference being 1. Equal
    // serials pick copy 0.
    int pick = !valid[1] ? 0 : !valid[0] ? 1 : (s32(copies[1].serial - copies[0].serial) > 0 ? 1 : 0);
    s.dir = copies[pick];
    s.activeCopy = pick;
    return nullptr;
}

// Writes a fresh image of the given blocks: the header and two empty directory copies.
bool WriteBlankImage(Slot &s, u32 blocks)
{
    if (ftruncate(s.fd, off_t(kFirstUserSector + blocks) * CARD_SECTOR_SIZE) != 0)
        return false;
    std::vector<u8> header(CARD_SECTOR_SIZE, 0);
    memcpy(header.data(), kImageMagic, sizeof kImageMagic);
    Put32(&header[16], kImageVersion);
    Put32(&header[20], CARD_SECTOR_SIZE);
    Put32(&header[24], blocks);
    Put32(&header[28], Crc32(header.data(), kHeaderBytes));
    if (!Persist(s, header.data(), header.size(), 0))
        return false;
    Directory dir;
    dir.table.assign(blocks, kCardBlockFree);
    // The copies get serials 0 and 1, so the second is the newer one. That is why copy 1 becomes
    // active below, and the first commit goes to copy 0 with serial 2.
    for (int k = 0; k < 2; ++k)
    {
        dir.serial = u32(k);
        std::vector<u8> bytes = EncodeDirectory(dir, blocks);
        if (!Persist(s, bytes.data(), bytes.size(), off_t(1 + k * kDirSectors) * CARD_SECTOR_SIZE))
            return false;
    }
    if (!Sync(s))
        return false;
    s.blocks = blocks;
    s.dir = dir;
    s.activeCopy = 1;
    s.broken = false;
    return true;
}

// A new image's name in its folder reaches the disk with the image.
bool SyncFolder(const std::string &dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

// Closing the descriptor also releases its lock on the image.
void CloseSlot(Slot &s)
{
    if (s.fd >= 0)
        close(s.fd);
    s = Slot{};
}

// Opens one slot from the card folder. A missing image is created for slot A only; a missing one
// for slot B means no card there, as does an empty folder name for both.
void OpenSlot(s32 chan, const std::string &dir, int blocksIfNew)
{
    Slot &s = TheCard().slots[chan];
    // Must come before the image is opened again: the lock belongs to the open descriptor, so one
    // still held from an earlier CARDInit would make the program's own image look as if another
    // program had it.
    CloseSlot(s);
    if (dir.empty())
        return;
    s.path = dir + "/" + kCardImageName[chan];
    bool exists = access(s.path.c_str(), F_OK) == 0;
    if (!exists && chan != CARD_SLOT_A)
        return;
    // The result is not looked at, because the folder usually exists; if it cannot be made, the
    // open below fails and reports why.
    if (!exists)
        mkdir(dir.c_str(), 0777);
    // A new image must not exist yet at this moment, so a file that another program made since the
    // check is not taken for a new one and overwritten.
    s.fd = open(s.path.c_str(), O_RDWR | O_CLOEXEC | (exists ? 0 : O_CREAT | O_EXCL), 0666);
    if (s.fd < 0)
    {
        OSReport("CARDInit: slot %c: cannot open \"%s\": %s: the slot is empty\n", 'A' + chan, s.path.c_str(),
                 strerror(errno));
        return;
    }
    // Two programs on one image would each write their own directory over the other's saves: an
    // image another program holds is left alone, as a slot without a card.
    if (flock(s.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    {
        OSReport("CARDInit: slot %c: \"%s\" is in use by another program: the slot is empty\n", 'A' + chan,
                 s.path.c_str());
        close(s.fd);
        s.fd = -1;
        return;
    }
    s.present = true;
    if (!exists)
    {
        if (!WriteBlankImage(s, u32(blocksIfNew)) || !SyncFolder(dir))
            s.broken = true;
        // The bytes of the blank image do not count towards a later power-cut limit.
        s.written = 0;
        return;
    }
    if (const char *why = LoadImage(s))
    {
        s.broken = true;
        OSReport("CARDInit: slot %c: \"%s\": %s: the card reads as broken\n", 'A' + chan, s.path.c_str(), why);
    }
}

// --- Calls ---

bool OurCodes(const Entry &e)
{
    const DVDDiskID *id = DVDGetCurrentDiskID();
    return memcmp(e.gameName, id->gameName, 4) == 0 && memcmp(e.company, id->company, 2) == 0;
}

// The outcome of a call's start: whether it goes on, and with the removal to announce.
struct Gate
{
    s32 result = CARD_RESULT_READY;
    CARDCallback pulled = nullptr;
};

// Counts the call and applies the slot's faults; a pulled card's callback is fired by the caller
// once the lock is let go.
Gate EnterCall(Slot &s)
{
    Gate g;
    HostCardFaults &f = s.faults;
    // Counted before the faults are looked at, so a call that is refused still uses up its number.
    ++s.calls;
    if (s.cut || !s.present || f.empty)
    {
        g.result = CARD_RESULT_NOCARD;
        return g;
    }
    // The order of the checks matters. A pull strikes even while busy answers are left; but with
    // `busyCalls` 2 and `ioErrorAtCall` 3, calls 1 and 2 are busy and the third fails, whereas an
    // error set for call 1 or 2 would pass unseen behind the busy answer.
    if (f.pullAtCall != 0 && s.calls == f.pullAtCall)
    {
        s.present = false;
        // Only a mounted card has someone to tell. The mount is dropped at once, so later calls
        // find no card and the callback runs a single time.
        g.pulled = s.mounted ? s.detach : nullptr;
        s.mounted = false;
        g.result = CARD_RESULT_NOCARD;
        return g;
    }
    if (f.busyCalls > 0)
    {
        --f.busyCalls;
        g.result = CARD_RESULT_BUSY;
        return g;
    }
    if (f.ioErrorAtCall != 0 && s.calls == f.ioErrorAtCall)
        g.result = CARD_RESULT_IOERROR;
    return g;
}

// Runs the removal callback on a thread of its own with interrupts disabled, as an interrupt
// handler would run, and waits for it, so it has finished by the time the card call returns.
void FirePulled(s32 chan, CARDCallback callback)
{
    if (callback == nullptr)
        return;
    std::thread(
        [chan, callback]
        {
            BOOL level = OSDisableInterrupts();
            callback(chan, CARD_RESULT_NOCARD);
            OSRestoreInterrupts(level);
        })
        .join();
}

// Runs one call on a slot under the card lock: the faults first, then the body (unless the
// slot must be mounted and is not, or must be readable and is broken).
enum Needs
{
    kNeedsCard,
    kNeedsMount,
    kNeedsFiles, // mounted and readable
};

// `body` gets the slot with the mutex held and runs only when no fault and no missing condition
// has settled the result before. A slot number out of range is a fatal error and is not counted as
// a call.
template <typename Body>
s32 Call(s32 chan, Needs needs, Body body)
{
    if (chan < 0 || chan >= CARD_NUM_SLOTS)
        return CARD_RESULT_FATAL_ERROR;
    Card &card = TheCard();
    Gate g;
    s32 result;
    {
        std::lock_guard<std::mutex> lock(card.mutex);
        Slot &s = card.slots[chan];
        g = EnterCall(s);
        result = g.result;
        if (result == CARD_RESULT_READY)
        {
            // A missing mount is reported before a broken card. A broken image also takes
            // precedence over the `checkResult` a test has set.
            if (needs != kNeedsCard && !s.mounted)
                result = CARD_RESULT_NOCARD;
            else if (needs == kNeedsFiles && (s.broken || s.faults.checkResult != 0))
                result = s.broken ? CARD_RESULT_BROKEN : s.faults.checkResult;
            else
                result = body(s);
        }
        // Whatever the body made of its failed write, a card whose power was cut during the call
        // reads as gone.
        if (s.cut)
            result = CARD_RESULT_NOCARD;
    }
    // Outside the lock on purpose: this thread waits for the callback, so a callback that made a
    // card call would otherwise wait for a mutex that is never released.
    FirePulled(chan, g.pulled);
    return result;
}

// Sets `result` only on refusal. A null or empty name is a fatal error, and a name with no
// terminator within CARD_FILENAME_MAX bytes is too long; the search for the end never reads beyond
// that many bytes.
bool ValidName(const char *name, s32 *result)
{
    size_t len = name ? strnlen(name, CARD_FILENAME_MAX) : 0;
    if (len == 0)
        *result = CARD_RESULT_FATAL_ERROR;
    else if (len >= size_t(CARD_FILENAME_MAX))
        *result = CARD_RESULT_NAMETOOLONG;
    else
        return true;
    return false;
}

// Only the current game's files are compared, so another game's file of the same name neither
// matches nor stands in the way of a new one.
int FindOurs(const Slot &s, const char *name)
{
    for (int i = 0; i < CARD_MAX_FILE; ++i)
    {
        const Entry &e = s.dir.entries[i];
        if (e.Used() && OurCodes(e) && strncmp(e.name, name, CARD_FILENAME_MAX) == 0)
            return i;
    }
    return -1;
}

// The `fullBlocks` fault makes the card look full here, which CreateEntry and CARDFreeBlocks then
// both see; FreeEntries does the same for the directory.
u32 FreeBlocks(const Slot &s)
{
    if (s.faults.fullBlocks)
        return 0;
    u32 n = 0;
    for (u16 t : s.dir.table)
        n += t == kCardBlockFree;
    return n;
}

int FreeEntries(const Slot &s)
{
    if (s.faults.fullEntries)
        return 0;
    int n = 0;
    for (const Entry &e : s.dir.entries)
        n += !e.Used();
    return n;
}

// Writes the changed directory over the older copy; the change stands only once it is written.
s32 CommitDirectory(Slot &s, const Directory &changed)
{
    Directory next = changed;
    next.serial = s.dir.serial + 1;
    int target = 1 - s.activeCopy;
    std::vector<u8> bytes = EncodeDirectory(next, s.blocks);
    // The first sync puts file data on the disk ahead of the directory that refers to it, and the
    // second puts the directory there before the call reports success. Without them the host could
    // write the two in either order.
    if (!Sync(s) || !Persist(s, bytes.data(), bytes.size(), off_t(1 + target * kDirSectors) * CARD_SECTOR_SIZE) ||
        !Sync(s))
        return s.cut ? CARD_RESULT_NOCARD : CARD_RESULT_IOERROR;
    // Reached only after both syncs. On failure the memory keeps the old directory, and the next
    // commit aims at the same copy again, never at the good one.
    s.dir = next;
    s.activeCopy = target;
    return CARD_RESULT_READY;
}

// Walks the chain by the entry's block count and frees as it goes, so the next number must be read
// before the mark overwrites it. The bound on `b` keeps a bad link from leaving the table.
void FreeChain(Directory &dir, const Entry &e)
{
    u32 b = e.firstBlock;
    for (u32 n = 0; n < e.blocks && b < dir.table.size(); ++n)
    {
        u16 next = dir.table[b];
        dir.table[b] = kCardBlockFree;
        b = next;
    }
}

s32 DeleteEntry(Slot &s, int fileNo)
{
    Directory changed = s.dir;
    // The chain starts from the entry's first block, so it has to be freed before the entry is
    // cleared. The data in the blocks is not wiped.
    FreeChain(changed, changed.entries[fileNo]);
    changed.entries[fileNo] = Entry{};
    return CommitDirectory(s, changed);
}

u32 NowSeconds()
{
    OSTime t = OSGetTime();
    return t > 0 ? u32(OSTicksToSeconds(t)) : 0;
}

// Reads the slot's current directory, so for a new file it may only be called once the commit has
// succeeded. The length is in whole blocks, not the size asked for at creation.
void FillInfo(s32 chan, int fileNo, const Slot &s, CARDFileInfo *fileInfo)
{
    fileInfo->chan = chan;
    fileInfo->fileNo = fileNo;
    fileInfo->offset = 0;
    fileInfo->length = s32(s.dir.entries[fileNo].blocks * CARD_SECTOR_SIZE);
}

// Where a file's own data starts, past the comments, banner and icons its status declares.
u32 DataOffset(const Entry &e)
{
    u32 offset = e.iconAddr == CARD_NO_ADDRESS ? 0 : e.iconAddr;
    switch (e.bannerFormat & CARD_STAT_BANNER_MASK)
    {
        case 1:
            offset += 3072 + 512;
            break;
        case 2:
            offset += 6144;
            break;
        default:
            break;
    }
    bool palette = false;
    for (int i = 0; i < 8; ++i)
    {
        int format = (e.iconFormat >> (2 * i)) & 3;
        // The first icon without a format ends the list, even if later bits are set.
        if (format == 0)
            break;
        offset += format == 2 ? 2048 : 1024;
        palette |= format == 1;
    }
    if (palette)
        offset += 512;
    // The comment takes 64 bytes and may lie before or after the pictures, so whichever ends last
    // counts.
    if (e.commentAddr != CARD_NO_ADDRESS)
        offset = std::max(offset, e.commentAddr + 64);
    return offset;
}

// Checks an open file's handle against the directory; the file's entry number, or -1.
int OpenEntry(const Slot &s, const CARDFileInfo *fileInfo)
{
    if (fileInfo->fileNo < 0 || fileInfo->fileNo >= CARD_MAX_FILE)
        return -1;
    const Entry &e = s.dir.entries[fileInfo->fileNo];
    return e.Used() && OurCodes(e) && s32(e.blocks * CARD_SECTOR_SIZE) == fileInfo->length ? fileInfo->fileNo : -1;
}

// The image block of a file's n-th block.
u32 NthBlock(const Slot &s, const Entry &e, u32 n)
{
    u32 b = e.firstBlock;
    for (u32 i = 0; i < n; ++i)
        b = s.dir.table[b];
    return b;
}

// Splits a read or write into pieces that stay within one block, since a file's neighbouring
// blocks can lie apart on the image. `piece` gets the position in the image, the bytes done so far
// and the size: one sector's length starting half a sector in makes two pieces of half a sector.
// Pieces done before a failure stay done.
template <typename Piece>
s32 Transfer(Slot &s, const CARDFileInfo *fileInfo, s32 length, s32 offset, Piece piece)
{
    int fileNo = OpenEntry(s, fileInfo);
    if (fileNo < 0)
        return CARD_RESULT_NOFILE;
    if (length < 0 || offset < 0)
        return CARD_RESULT_FATAL_ERROR;
    // Added in 64 bits, so that a large offset and length cannot wrap around and pass the check.
    if (s64(offset) + length > s64(fileInfo->length))
        return CARD_RESULT_LIMIT;
    const Entry &e = s.dir.entries[fileNo];
    s32 done = 0;
    while (done < length)
    {
        u32 at = u32(offset + done);
        u32 block = NthBlock(s, e, at / CARD_SECTOR_SIZE);
        u32 inBlock = at % CARD_SECTOR_SIZE;
        s32 size = std::min<s32>(length - done, s32(CARD_SECTOR_SIZE - inBlock));
        // `damagedBlock` is a user block of the image, not the n-th block of the file.
        if (s32(block) == s.faults.damagedBlock)
            return CARD_RESULT_IOERROR;
        if (!piece(BlockOffset(block) + inBlock, done, size))
            return s.cut ? CARD_RESULT_NOCARD : CARD_RESULT_IOERROR;
        done += size;
    }
    return CARD_RESULT_READY;
}

// Makes a new file of the given codes in one directory change: the lowest free entry and the
// lowest free blocks, chained in order.
s32 CreateEntry(Slot &s, const char *name, const void *gameName, const void *company, u32 blocks, int *fileNoOut)
{
    int fileNo = -1;
    // FreeEntries is asked as well as the entry itself, so that the `fullEntries` fault refuses a
    // new file while entries are in fact free.
    for (int i = 0; i < CARD_MAX_FILE && fileNo < 0 && FreeEntries(s) > 0; ++i)
        if (!s.dir.entries[i].Used())
            fileNo = i;
    if (fileNo < 0)
        return CARD_RESULT_NOENT;
    // Also guarantees that the loop below finds enough free blocks before the table ends.
    if (FreeBlocks(s) < blocks)
        return CARD_RESULT_INSSPACE;
    Directory changed = s.dir;
    Entry &e = changed.entries[fileNo];
    e = Entry{};
    strncpy(e.name, name, CARD_FILENAME_MAX - 1);
    memcpy(e.gameName, gameName, 4);
    memcpy(e.company, company, 2);
    e.time = NowSeconds();
    e.blocks = u16(blocks);
    int previous = -1;
    // Each block taken becomes the end of the chain and the one before it is linked to it. With
    // blocks 3, 4 and 7 free, a file of 3 blocks gets `firstBlock` 3, table[3] = 4, table[4] = 7
    // and table[7] the last mark.
    for (u32 b = 0, taken = 0; taken < blocks; ++b)
    {
        if (changed.table[b] != kCardBlockFree)
            continue;
        if (previous < 0)
            e.firstBlock = u16(b);
        else
            changed.table[size_t(previous)] = u16(b);
        changed.table[b] = kCardBlockLast;
        previous = int(b);
        ++taken;
    }
    *fileNoOut = fileNo;
    // The entry number is handed out before the commit, so callers may use it only when this
    // returns ready.
    return CommitDirectory(s, changed);
}
} // namespace

// Gives the path whether or not an image is there; the string is empty without a card folder or
// for a slot number out of range.
std::string HostCardImagePath(s32 chan)
{
    const std::string &dir = HostGetOptions().cardDir;
    if (dir.empty() || chan < 0 || chan >= CARD_NUM_SLOTS)
        return std::string();
    return dir + "/" + kCardImageName[chan];
}

// Opens both slots afresh. A second call drops mounts, faults and counters and reads the images
// again, which is how a test sees a card after a power cut; faults must therefore be set after
// this call.
void CARDInit()
{
    Card &card = TheCard();
    std::lock_guard<std::mutex> lock(card.mutex);
    const HostOptions &options = HostGetOptions();
    for (s32 chan = 0; chan < CARD_NUM_SLOTS; ++chan)
        OpenSlot(chan, options.cardDir, options.cardBlocks);
}

s32 CARDProbeEx(s32 chan, s32 *memSize, s32 *sectorSize)
{
    return Call(chan, kNeedsCard,
                [&](Slot &s)
                {
                    if (s.faults.wrongDevice)
                        return CARD_RESULT_WRONGDEVICE;
                    // The card's size in megabits with the system sectors included: an image of 2
                    // MiB gives 16.
                    if (memSize)
                        *memSize = s32((u64(kFirstUserSector + s.blocks) * CARD_SECTOR_SIZE * 8) >> 20);
                    if (sectorSize)
                        *sectorSize = s32(s.faults.bigSectors ? kBigSectorSize : CARD_SECTOR_SIZE);
                    return CARD_RESULT_READY;
                });
}

s32 CARDMount(s32 chan, void *workArea, CARDCallback detachCallback)
{
    if (workArea == nullptr)
        return CARD_RESULT_FATAL_ERROR;
    return Call(chan, kNeedsCard,
                [&](Slot &s)
                {
                    if (s.faults.wrongDevice)
                        return CARD_RESULT_WRONGDEVICE;
                    // Recorded even when the card turns out to be broken, since CARDFormat needs a
                    // mounted card and is the way to repair one.
                    s.mounted = true;
                    s.detach = detachCallback;
                    if (s.broken)
                        return CARD_RESULT_BROKEN;
                    return s.faults.checkResult != 0 ? s.faults.checkResult : CARD_RESULT_READY;
                });
}

s32 CARDCheck(s32 chan)
{
    // No work of its own: Call already returns the broken or test-set result for a call that needs
    // readable files.
    return Call(chan, kNeedsFiles, [](Slot &) { return CARD_RESULT_READY; });
}

s32 CARDUnmount(s32 chan)
{
    return Call(chan, kNeedsMount,
                [](Slot &s)
                {
                    s.mounted = false;
                    s.detach = nullptr;
                    return CARD_RESULT_READY;
                });
}

s32 CARDGetSectorSize(s32 chan, u32 *size)
{
    return Call(chan, kNeedsMount,
                [&](Slot &s)
                {
                    *size = s.faults.bigSectors ? kBigSectorSize : CARD_SECTOR_SIZE;
                    return CARD_RESULT_READY;
                });
}

s32 CARDFormat(s32 chan)
{
    return Call(chan, kNeedsMount,
                [&](Slot &s)
                {
                    // A broken image's own block count cannot be relied on, so the configured size
                    // is used; a readable card keeps its size.
                    u32 blocks = s.broken ? u32(HostGetOptions().cardBlocks) : s.blocks;
                    if (!WriteBlankImage(s, blocks))
                    {
                        s.broken = true;
                        return s.cut ? CARD_RESULT_NOCARD : CARD_RESULT_IOERROR;
                    }
                    // A formatted card is sound again, so a check failure set by a test ends here
                    // and the file calls work.
                    s.faults.checkResult = 0;
                    return CARD_RESULT_READY;
                });
}

s32 CARDFreeBlocks(s32 chan, s32 *bytesNotUsed, s32 *filesNotUsed)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    if (bytesNotUsed)
                        *bytesNotUsed = s32(FreeBlocks(s) * CARD_SECTOR_SIZE);
                    if (filesNotUsed)
                        *filesNotUsed = FreeEntries(s);
                    return CARD_RESULT_READY;
                });
}

s32 CARDCreate(s32 chan, const char *fileName, u32 size, CARDFileInfo *fileInfo)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    s32 result = CARD_RESULT_READY;
                    if (!ValidName(fileName, &result))
                        return result;
                    if (FindOurs(s, fileName) >= 0)
                        return CARD_RESULT_EXIST;
                    // Rounded up to whole blocks: one byte more than a sector takes 2 blocks. A
                    // size of 0 is refused, as CheckChains does not accept a file without blocks.
                    u32 blocks = (size + CARD_SECTOR_SIZE - 1) / CARD_SECTOR_SIZE;
                    if (size == 0 || blocks > CARD_MAX_BLOCKS)
                        return CARD_RESULT_FATAL_ERROR;
                    const DVDDiskID *id = DVDGetCurrentDiskID();
                    int fileNo = -1;
                    result = CreateEntry(s, fileName, id->gameName, id->company, blocks, &fileNo);
                    if (result == CARD_RESULT_READY && fileInfo)
                        FillInfo(chan, fileNo, s, fileInfo);
                    return result;
                });
}

s32 CARDOpen(s32 chan, const char *fileName, CARDFileInfo *fileInfo)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    s32 result = CARD_RESULT_READY;
                    if (!ValidName(fileName, &result))
                        return result;
                    int fileNo = FindOurs(s, fileName);
                    if (fileNo < 0)
                        return CARD_RESULT_NOFILE;
                    FillInfo(chan, fileNo, s, fileInfo);
                    return CARD_RESULT_READY;
                });
}

// Opens by directory entry number. Unlike CARDOpen, which does not see other games' files at all,
// it answers that there is no permission for one.
s32 CARDFastOpen(s32 chan, s32 fileNo, CARDFileInfo *fileInfo)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    if (fileNo < 0 || fileNo >= CARD_MAX_FILE)
                        return CARD_RESULT_FATAL_ERROR;
                    const Entry &e = s.dir.entries[fileNo];
                    if (!e.Used())
                        return CARD_RESULT_NOFILE;
                    if (!OurCodes(e))
                        return CARD_RESULT_NOPERM;
                    FillInfo(chan, fileNo, s, fileInfo);
                    return CARD_RESULT_READY;
                });
}

s32 CARDClose(CARDFileInfo *fileInfo)
{
    if (fileInfo == nullptr)
        return CARD_RESULT_FATAL_ERROR;
    s32 chan = fileInfo->chan;
    s32 result = Call(chan, kNeedsCard, [](Slot &) { return CARD_RESULT_READY; });
    // A busy card leaves the handle as it is, so the close can be tried again. After any other
    // result the slot number is -1, and a later read or write through the handle ends in a fatal
    // error.
    if (result != CARD_RESULT_BUSY)
        fileInfo->chan = -1;
    return result;
}

s32 CARDRead(CARDFileInfo *fileInfo, void *addr, s32 length, s32 offset)
{
    if (fileInfo == nullptr || addr == nullptr)
        return CARD_RESULT_FATAL_ERROR;
    return Call(fileInfo->chan, kNeedsFiles,
                [&](Slot &s)
                {
                    return Transfer(s, fileInfo, length, offset,
                                    [&](off_t at, s32 done, s32 size)
                                    { return ReadAt(s.fd, static_cast<u8 *>(addr) + done, size_t(size), at); });
                });
}

s32 CARDWrite(CARDFileInfo *fileInfo, const void *addr, s32 length, s32 offset)
{
    if (fileInfo == nullptr || addr == nullptr)
        return CARD_RESULT_FATAL_ERROR;
    return Call(fileInfo->chan, kNeedsFiles,
                [&](Slot &s)
                {
                    s32 result = Transfer(s, fileInfo, length, offset,
                                          [&](off_t at, s32 done, s32 size) {
                                              return Persist(s, static_cast<const u8 *>(addr) + done, size_t(size), at);
                                          });
                    // The data goes straight into the file's blocks and has no second copy; the
                    // sync makes sure it is on the disk before the call reports success. The
                    // directory, with the file's time, is not touched.
                    if (result == CARD_RESULT_READY && !Sync(s))
                        return s.cut ? CARD_RESULT_NOCARD : CARD_RESULT_IOERROR;
                    return result;
                });
}

s32 CARDDelete(s32 chan, const char *fileName)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    s32 result = CARD_RESULT_READY;
                    if (!ValidName(fileName, &result))
                        return result;
                    int fileNo = FindOurs(s, fileName);
                    return fileNo < 0 ? CARD_RESULT_NOFILE : DeleteEntry(s, fileNo);
                });
}

s32 CARDFastDelete(s32 chan, s32 fileNo)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    if (fileNo < 0 || fileNo >= CARD_MAX_FILE)
                        return CARD_RESULT_FATAL_ERROR;
                    const Entry &e = s.dir.entries[fileNo];
                    if (!e.Used())
                        return CARD_RESULT_NOFILE;
                    return OurCodes(e) ? DeleteEntry(s, fileNo) : CARD_RESULT_NOPERM;
                });
}

// Works on any game's files, so a caller can list the whole card. `offsetData` is worked out from
// the other fields and not stored.
s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat *stat)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    if (fileNo < 0 || fileNo >= CARD_MAX_FILE || stat == nullptr)
                        return CARD_RESULT_FATAL_ERROR;
                    const Entry &e = s.dir.entries[fileNo];
                    if (!e.Used())
                        return CARD_RESULT_NOFILE;
                    *stat = CARDStat{};
                    memcpy(stat->fileName, e.name, CARD_FILENAME_MAX);
                    stat->length = e.blocks * CARD_SECTOR_SIZE;
                    stat->time = e.time;
                    memcpy(stat->gameName, e.gameName, 4);
                    memcpy(stat->company, e.company, 2);
                    stat->bannerFormat = e.bannerFormat;
                    stat->attributes = e.attributes;
                    stat->iconAddr = e.iconAddr;
                    stat->iconFormat = e.iconFormat;
                    stat->iconSpeed = e.iconSpeed;
                    stat->commentAddr = e.commentAddr;
                    stat->offsetData = DataOffset(e);
                    return CARD_RESULT_READY;
                });
}

s32 CARDSetStatus(s32 chan, s32 fileNo, const CARDStat *stat)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    if (fileNo < 0 || fileNo >= CARD_MAX_FILE || stat == nullptr)
                        return CARD_RESULT_FATAL_ERROR;
                    if (!s.dir.entries[fileNo].Used())
                        return CARD_RESULT_NOFILE;
                    if (!OurCodes(s.dir.entries[fileNo]))
                        return CARD_RESULT_NOPERM;
                    // Only the banner, icon and comment fields are taken from `stat`; its name,
                    // length, codes and attributes are ignored. The time is set to now, which
                    // CARDSetAttributes and CARDRename do not do.
                    Directory changed = s.dir;
                    Entry &e = changed.entries[fileNo];
                    e.bannerFormat = stat->bannerFormat;
                    e.iconAddr = stat->iconAddr;
                    e.iconFormat = stat->iconFormat;
                    e.iconSpeed = stat->iconSpeed;
                    e.commentAddr = stat->commentAddr;
                    e.time = NowSeconds();
                    return CommitDirectory(s, changed);
                });
}

s32 CARDSetAttributes(s32 chan, s32 fileNo, u8 attr)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    if (fileNo < 0 || fileNo >= CARD_MAX_FILE)
                        return CARD_RESULT_FATAL_ERROR;
                    if (!s.dir.entries[fileNo].Used())
                        return CARD_RESULT_NOFILE;
                    if (!OurCodes(s.dir.entries[fileNo]))
                        return CARD_RESULT_NOPERM;
                    Directory changed = s.dir;
                    changed.entries[fileNo].attributes = attr;
                    return CommitDirectory(s, changed);
                });
}

s32 CARDRename(s32 chan, const char *oldName, const char *newName)
{
    return Call(chan, kNeedsFiles,
                [&](Slot &s)
                {
                    s32 result = CARD_RESULT_READY;
                    if (!ValidName(oldName, &result) || !ValidName(newName, &result))
                        return result;
                    int fileNo = FindOurs(s, oldName);
                    if (fileNo < 0)
                        return CARD_RESULT_NOFILE;
                    // This also finds the file itself, so renaming a file to its present name
                    // reports that it exists.
                    if (FindOurs(s, newName) >= 0)
                        return CARD_RESULT_EXIST;
                    Directory changed = s.dir;
                    Entry &e = changed.entries[fileNo];
                    // Clears the old name first; the copy below leaves the last byte alone, so it
                    // stays zero and ends the name.
                    memset(e.name, 0, sizeof e.name);
                    strncpy(e.name, newName, CARD_FILENAME_MAX - 1);
                    return CommitDirectory(s, changed);
                });
}

// Starts a new test run on the slot: call and byte counts begin at 0 and recording is switched on,
// until the slot is next opened. It does not bring back a pulled card or a cut power; CARDInit
// does.
void HostCardSetFaults(s32 chan, const HostCardFaults &faults)
{
    if (chan < 0 || chan >= CARD_NUM_SLOTS)
        return;
    Card &card = TheCard();
    std::lock_guard<std::mutex> lock(card.mutex);
    Slot &s = card.slots[chan];
    s.faults = faults;
    s.calls = 0;
    s.written = 0;
    s.recording = true;
    s.writeEnds.clear();
    s.syncPoints.clear();
    s.pending.clear();
}

int HostCardCalls(s32 chan)
{
    Card &card = TheCard();
    std::lock_guard<std::mutex> lock(card.mutex);
    return chan >= 0 && chan < CARD_NUM_SLOTS ? card.slots[chan].calls : 0;
}

s64 HostCardBytesWritten(s32 chan)
{
    Card &card = TheCard();
    std::lock_guard<std::mutex> lock(card.mutex);
    return chan >= 0 && chan < CARD_NUM_SLOTS ? card.slots[chan].written : 0;
}

// Copies at most `maxEnds` values but returns how many there are, so a caller can ask with 0 first
// to learn the size. A write stopped by the power cut is not among them.
int HostCardWritePoints(s32 chan, s64 *ends, int maxEnds)
{
    Card &card = TheCard();
    std::lock_guard<std::mutex> lock(card.mutex);
    if (chan < 0 || chan >= CARD_NUM_SLOTS)
        return 0;
    const std::vector<s64> &all = card.slots[chan].writeEnds;
    int n = std::min<int>(maxEnds, int(all.size()));
    for (int i = 0; i < n; ++i)
        ends[i] = all[size_t(i)];
    return int(all.size());
}

int HostCardSyncPoints(s32 chan, s64 *at, int maxPoints)
{
    Card &card = TheCard();
    std::lock_guard<std::mutex> lock(card.mutex);
    if (chan < 0 || chan >= CARD_NUM_SLOTS)
        return 0;
    const std::vector<s64> &all = card.slots[chan].syncPoints;
    int n = std::min<int>(maxPoints, int(all.size()));
    for (int i = 0; i < n; ++i)
        at[i] = all[size_t(i)];
    return int(all.size());
}

bool HostCardPowerWasCut(s32 chan)
{
    Card &card = TheCard();
    std::lock_guard<std::mutex> lock(card.mutex);
    return chan >= 0 && chan < CARD_NUM_SLOTS && card.slots[chan].cut;
}

// Puts another game's file on the card for tests. It does not go through Call, so it needs no
// mount and uses up no call number, but its writes count towards a power cut. `gameName` must have
// 4 bytes and `company` 2, and a name already in use is not refused.
s32 HostCardAddForeignFile(s32 chan, const char *fileName, const char *gameName, const char *company, u32 blocks)
{
    if (chan < 0 || chan >= CARD_NUM_SLOTS)
        return CARD_RESULT_FATAL_ERROR;
    Card &card = TheCard();
    std::lock_guard<std::mutex> lock(card.mutex);
    Slot &s = card.slots[chan];
    s32 result = CARD_RESULT_READY;
    if (!s.present || s.cut)
        return CARD_RESULT_NOCARD;
    if (s.broken)
        return CARD_RESULT_BROKEN;
    if (!ValidName(fileName, &result))
        return result;
    if (blocks == 0 || blocks > s.blocks)
        return CARD_RESULT_INSSPACE;
    int fileNo = -1;
    return CreateEntry(s, fileName, gameName, company, blocks, &fileNo);
}
