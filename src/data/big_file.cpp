/*
 * Serves files packed inside numbered data files as a device of the core file system. Create loads
 * the directory, swaps it and opens the data files; lookups then rely on the table being sorted by
 * hash. Open turns a path into a slot number and hands back the data file's handle through parent,
 * and the later calls find their record again by that number. Read works through the parent driver
 * and positions it first, so several open files can share one data file handle. It also moves
 * CurrentSector, which Open uses to choose among copies of the same name.
 */
#include "data/big_file.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "core/file_sync.h"
#include "core/filesys.h"
#include "data/bfile.h"

#include <cstdlib>
#include <cstring>
#include <new>

PlatterixDriver *sPlatterixDriver = nullptr;

namespace
{
constexpr char kDeviceName[] = "platx:";
constexpr int kDeviceNameLength = 6;

// Widened before subtracting: 2000000000 and -2000000000 lie further apart than an int can hold.
int64_t Distance(int a, int b)
{
    return std::llabs(int64_t(a) - int64_t(b));
}
} // namespace

// --- The directory ---

bool bFileDirectoryEntryUsable(const bFileDirectoryEntry &e)
{
    // Open uses FileNumber as an index into GiantDataFileHandle and casts Size to unsigned, where
    // a negative value would become an enormous file.
    return e.FileNumber >= 0 && e.FileNumber < BIGFILE_MAX_DATA_FILES && e.LocalSectorOffset >= 0 &&
           e.TotalSectorOffset >= 0 && e.Size >= 0;
}

int bFileSwapDirectory(void *image, int imageSize, const char *name)
{
    if (!image || imageSize <= 0)
        return 0;
    int count = imageSize / static_cast<int>(sizeof(bFileDirectoryEntry));
    bFileDirectoryEntry *table = static_cast<bFileDirectoryEntry *>(image);
    for (int i = 0; i < count; ++i)
    {
        bFileDirectoryEntry &e = table[i];
        bPlatEndianSwap(&e.Hash);
        bPlatEndianSwap(reinterpret_cast<int *>(&e.FileNumber));
        bPlatEndianSwap(reinterpret_cast<int *>(&e.LocalSectorOffset));
        bPlatEndianSwap(reinterpret_cast<int *>(&e.TotalSectorOffset));
        bPlatEndianSwap(reinterpret_cast<int *>(&e.Size));
        bPlatEndianSwap(&e.Checksum);
        // Checked after the swap, since the ranges only make sense in host order. A refused entry
        // stays in the table, so the positions and the sort order the search needs do not change.
        if (!bFileDirectoryEntryUsable(e))
            bReleasePrintf("%s: entry %d at byte %d names data file %d, sector %d, %d bytes: it will not open\n", name,
                           i, i * static_cast<int>(sizeof(bFileDirectoryEntry)), e.FileNumber, e.LocalSectorOffset,
                           e.Size);
    }
    return count;
}

const bFileDirectoryEntry *bFileFindDirectoryEntry(const bFileDirectoryEntry *table, int count, uint32_t hash,
                                                   int currentSector)
{
    if (!table || count <= 0)
        return nullptr;
    // The first entry of the run of equal hashes.
    int lo = 0;
    // One past the last entry, so a hash above all others leaves lo equal to count, which is
    // tested before the table is indexed.
    int hi = count;
    while (lo < hi)
    {
        // An equal hash moves hi, not lo, so the search ends on the first duplicate. For hash 9 in
        // 5, 9, 9, 12: mid 2 sets hi to 2, mid 1 sets hi to 1, mid 0 sets lo to 1.
        int mid = lo + (hi - lo) / 2;
        if (table[mid].Hash < hash)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= count || table[lo].Hash != hash)
        return nullptr;
    const bFileDirectoryEntry *best = &table[lo];
    for (int i = lo + 1; i < count && table[i].Hash == hash; ++i)
    {
        // Strictly nearer, so a tie keeps the earlier entry: from sector 100, copies at 90 and 110
        // give whichever comes first in the table.
        if (Distance(table[i].TotalSectorOffset, currentSector) < Distance(best->TotalSectorOffset, currentSector))
            best = &table[i];
    }
    return best;
}

// --- The driver ---

PlatterixDriver::PlatterixDriver() : DeviceDriver(kDeviceName)
{
    // The member initializer leaves zeros, but Open recognises an absent data file by -1.
    for (int &h : GiantDataFileHandle)
        h = -1;
}

// Create also deletes a driver whose load failed, so the handles may still be -1 and the pool null
// here.
PlatterixDriver::~PlatterixDriver()
{
    for (int &h : GiantDataFileHandle)
    {
        if (h > 0)
            FILESYS_closesync(h, FPRI_NORMAL);
        h = -1;
    }
    bFree(pDirectoryEntryTable);
    pDirectoryEntryTable = nullptr;
    if (OpenPlatterixFileSlotPool)
        bDeleteSlotPool(OpenPlatterixFileSlotPool);
    if (sPlatterixDriver == this)
        sPlatterixDriver = nullptr;
}

PlatterixDriver *PlatterixDriver::Create(const char *directoryName, const char *dataBaseName)
{
    if (sPlatterixDriver)
        return nullptr;
    PlatterixDriver *driver = new PlatterixDriver();
    // Set before the load: if that fails, the destructor clears it again and a later Create can
    // try once more.
    sPlatterixDriver = driver;
    if (!driver->LoadGiantFiles(directoryName, dataBaseName))
    {
        delete driver;
        return nullptr;
    }
    return driver;
}

// False when the directory cannot be read or the record pool cannot be made. Missing data files
// are no failure here; the entries that name them fail in Open.
bool PlatterixDriver::LoadGiantFiles(const char *directoryName, const char *dataBaseName)
{
    // Read whole, waiting with the disc-error handler; a partial record at the end is ignored.
    int size = 0;
    void *table = bGetFile(directoryName, &size, MAIN_MEMORY_POOL);
    if (!table)
        return false;
    // Rounded down to whole entries: 100 bytes give 96, which is 4 entries.
    int wanted = size / static_cast<int>(sizeof(bFileDirectoryEntry)) * static_cast<int>(sizeof(bFileDirectoryEntry));
    // The driver owns the block from here on, and its destructor frees it even if a later step
    // fails.
    pDirectoryEntryTable = static_cast<bFileDirectoryEntry *>(table);
    NumDirectoryEntries = bFileSwapDirectory(table, wanted, directoryName);

    // A base name too long for the name table opens no data file: a cut name would open another.
    constexpr int kLongestBaseName = BIGFILE_DATA_NAME_SIZE - 7; // two digits, ".BIN" and the end
    // The limit is 57 characters; two digits, four for the extension and the terminator then fill
    // the 64 bytes exactly.
    bool fits = bStrLen(dataBaseName) <= kLongestBaseName;
    if (!fits)
        bReleasePrintf("%s: data-file name %.64s is too long\n", directoryName, dataBaseName);
    for (int i = 0; i < BIGFILE_MAX_DATA_FILES; ++i)
    {
        GiantDataFileName[i][0] = 0;
        if (fits)
            bSNPrintf(GiantDataFileName[i], BIGFILE_DATA_NAME_SIZE, "%s%d.BIN", dataBaseName, i);
        GiantDataFileHandle[i] = -1;
    }
    for (int i = 0; i < BIGFILE_MAX_DATA_FILES; ++i)
    {
        // The first empty name or missing file ends the loop: with files 0, 1 and 3 on disc, 3 is
        // not opened.
        if (!GiantDataFileName[i][0] || !FILESYS_existssync(GiantDataFileName[i], FPRI_NORMAL))
            break;
        int h = FILESYS_opensync(GiantDataFileName[i], FOPEN_READONLY, FPRI_NORMAL);
        // A zero handle becomes -1, the value Open tests. A file that exists but does not open
        // does not stop the loop.
        GiantDataFileHandle[i] = h != 0 ? h : -1;
    }
    // The driver's records are made here, on the main thread, rather than when its device starts
    // on a command thread: the slot-pool manager is not shared between threads.
    OpenPlatterixFileSlotPool = bNewSlotPool(static_cast<int>(sizeof(OpenPlatterixFile)), BIGFILE_NUM_OPEN_FILES,
                                             "OpenPlatterixFileSlotPool", MAIN_MEMORY_POOL);
    return OpenPlatterixFileSlotPool != nullptr;
}

int PlatterixDriver::Init()
{
    // Until a read moves it, copies are chosen by their distance from sector 0.
    CurrentSector = 0;
    TotalDeltaSector = 0;
    return 1;
}

void PlatterixDriver::Restore() {}

OpenPlatterixFile *PlatterixDriver::RecordOf(int handle)
{
    if (!OpenPlatterixFileSlotPool)
        return nullptr;
    return static_cast<OpenPlatterixFile *>(OpenPlatterixFileSlotPool->GetSlot(handle));
}

int PlatterixDriver::Open(const char *path, int, int *parent)
{
    const char *name = path ? path : "";
    if (bStrNICmp(name, kDeviceName, kDeviceNameLength) == 0)
        name += kDeviceNameLength;
    while (*name == '\\' || *name == '/')
        ++name;
    const bFileDirectoryEntry *e =
        bFileFindDirectoryEntry(pDirectoryEntryTable, NumDirectoryEntries, bFileGetFilenameHash(name), CurrentSector);
    // The usability test must come before FileNumber indexes the handle table.
    if (!e || !bFileDirectoryEntryUsable(*e) || GiantDataFileHandle[e->FileNumber] == -1)
        return -1;
    void *slot = OpenPlatterixFileSlotPool ? bOMalloc(OpenPlatterixFileSlotPool) : nullptr;
    if (!slot)
        return -1;
    OpenPlatterixFile *f = new (slot) OpenPlatterixFile{};
    f->filename = bAllocateSharedString(name);
    f->nameHash = e->Hash;
    f->giantFileNum = e->FileNumber;
    f->localSectorOffset = e->LocalSectorOffset;
    f->totalSectorOffset = e->TotalSectorOffset;
    f->size = static_cast<uint64_t>(e->Size);
    f->seekPos = 0;
    *parent = GiantDataFileHandle[e->FileNumber];
    return OpenPlatterixFileSlotPool->GetSlotNumber(f);
}

// Frees the name and the record only. The data file's handle may serve other open files and stays
// open until the driver is destroyed.
void PlatterixDriver::Close(int handle)
{
    OpenPlatterixFile *f = RecordOf(handle);
    if (!f)
        return;
    bFreeSharedString(f->filename);
    bFree(OpenPlatterixFileSlotPool, f);
}

int PlatterixDriver::Read(int handle, void *buffer, unsigned bytes, DeviceDriver *parentDriver, int parentHandle)
{
    OpenPlatterixFile *f = RecordOf(handle);
    if (!f || !parentDriver)
        return -1;
    // The bytes left, or 0 at the end: at position 3000 of 5000, a request for 4096 becomes 2000.
    uint64_t n = f->seekPos < f->size ? f->size - f->seekPos : 0;
    if (bytes < n)
        n = bytes;
    // Continuing that example with totalSectorOffset 100, start is 101 and end is 102. Both follow
    // from the clamped request, not from what the parent delivers.
    int64_t start = f->totalSectorOffset + static_cast<int64_t>(f->seekPos / BIGFILE_SECTOR_SIZE);
    int64_t end = f->totalSectorOffset + static_cast<int64_t>((f->seekPos + n) / BIGFILE_SECTOR_SIZE);
    TotalDeltaSector += static_cast<int>(std::llabs(start - CurrentSector));
    CurrentSector = static_cast<int>(end);
    // The data file is addressed by the local offset, while the total offset serves only
    // distances. The cast comes before the multiplication because sector 2000000 already starts at
    // byte 4096000000.
    uint64_t at = static_cast<uint64_t>(f->localSectorOffset) * BIGFILE_SECTOR_SIZE + f->seekPos;
    // Needed before each read: another record on the same handle may have moved its position.
    parentDriver->Seek(parentHandle, at, 0, nullptr, -1);
    int got = parentDriver->Read(parentHandle, buffer, static_cast<unsigned>(n), nullptr, -1);
    // An error or an empty read leaves the position where it was, so the same range can be read
    // again.
    if (got > 0)
        f->seekPos += static_cast<uint64_t>(got);
    return got;
}

int PlatterixDriver::Write(int, const void *, unsigned, DeviceDriver *, int)
{
    return 0;
}

uint64_t PlatterixDriver::Seek(int handle, uint64_t offset, int, DeviceDriver *, int)
{
    OpenPlatterixFile *f = RecordOf(handle);
    if (!f)
        return 0;
    // Offsets count from the file's start. One equal to the size is accepted and the next read
    // asks for 0 bytes; a larger one leaves the position unchanged, and the answer shows where it
    // stands.
    if (offset <= f->size)
        f->seekPos = offset;
    return f->seekPos;
}

uint64_t PlatterixDriver::Getsize(int handle)
{
    OpenPlatterixFile *f = RecordOf(handle);
    // 0 stands for an unknown handle as well as for an empty file.
    return f ? f->size : 0;
}

uint64_t PlatterixDriver::QueryLocation(int handle)
{
    OpenPlatterixFile *f = RecordOf(handle);
    return f ? f->seekPos : 0;
}

bool PlatterixDriver::Remove(const char *)
{
    return false;
}

uint64_t PlatterixDriver::Getspace()
{
    return 0;
}
