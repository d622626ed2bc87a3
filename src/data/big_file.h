#pragma once
// The big-file archive: a directory file of 24-byte entries sorted by name hash and up to 30
// numbered data files ("%s%d.BIN"). PlatterixDriver ("platx:") serves the archive's files as a
// device of the core file system; a name stored more than once opens the copy nearest the sector
// the last read ended on. One driver at most, created at start-up and kept for the program's
// life; its calls come from the core library's command threads, one at a time.
//
// The directory is outside input: entries whose data file number, offset or size cannot be
// served are reported when the directory loads and fail their open.
#include "core/file_driver.h"

#include <cstdint>

constexpr int BIGFILE_SECTOR_SIZE = 2048;
constexpr int BIGFILE_MAX_DATA_FILES = 30;
constexpr int BIGFILE_DATA_NAME_SIZE = 64;
constexpr int BIGFILE_NUM_OPEN_FILES = 68;

struct bFileDirectoryEntry
{
    uint32_t Hash;             // bFileGetFilenameHash of the name
    int32_t FileNumber;        // data file holding it
    int32_t LocalSectorOffset; // start inside that data file
    int32_t TotalSectorOffset; // start across all data files as one disc
    int32_t Size;              // bytes
    uint32_t Checksum;         // not read
};
static_assert(sizeof(bFileDirectoryEntry) == 24, "directory entries are 24 bytes");

// Swaps the whole entries of a directory image in place (a trailing partial entry is ignored) and
// answers their number; entries that cannot be served are reported, naming the entry and its
// byte offset, and kept (their opens fail).
int bFileSwapDirectory(void *image, int imageSize, const char *name);
// Whether an entry names a data file in the table and a non-negative range.
bool bFileDirectoryEntryUsable(const bFileDirectoryEntry &entry);
// The first of the run of entries with this hash whose TotalSectorOffset is nearest currentSector;
// null when no entry has the hash.
const bFileDirectoryEntry *bFileFindDirectoryEntry(const bFileDirectoryEntry *table, int count, uint32_t hash,
                                                   int currentSector);

struct OpenPlatterixFile
{
    const char *filename; // shared string
    uint32_t nameHash;
    int giantFileNum;
    int localSectorOffset;
    int totalSectorOffset;
    uint64_t size;
    uint64_t seekPos;
};

class SlotPool;

class PlatterixDriver : public TernFile::DeviceDriver
{
  public:
    // Null when a driver already exists or the directory cannot be loaded. The driver comes from
    // the game's new; the program keeps it, tests delete it once its device is removed.
    static PlatterixDriver *Create(const char *directoryName, const char *dataBaseName);

    ~PlatterixDriver() override;
    int Init() override;
    void Restore() override;
    // The handle is the record's slot number in OpenPlatterixFileSlotPool (the console hands out
    // the record's address, which does not fit the int here).
    int Open(const char *path, int flags, int *parent) override;
    void Close(int handle) override;
    int Read(int handle, void *buffer, unsigned bytes, DeviceDriver *parentDriver, int parentHandle) override;
    int Write(int handle, const void *buffer, unsigned bytes, DeviceDriver *parentDriver, int parentHandle) override;
    uint64_t Seek(int handle, uint64_t offset, int whence, DeviceDriver *parentDriver, int parentHandle) override;
    uint64_t Getsize(int handle) override;
    uint64_t QueryLocation(int handle) override;
    bool Remove(const char *path) override;
    uint64_t Getspace() override;

    bFileDirectoryEntry *pDirectoryEntryTable = nullptr;
    int NumDirectoryEntries = 0;
    char GiantDataFileName[BIGFILE_MAX_DATA_FILES][BIGFILE_DATA_NAME_SIZE] = {};
    int GiantDataFileHandle[BIGFILE_MAX_DATA_FILES] = {};
    int CurrentSector = 0;
    int TotalDeltaSector = 0;

  private:
    PlatterixDriver();
    bool LoadGiantFiles(const char *directoryName, const char *dataBaseName);
    OpenPlatterixFile *RecordOf(int handle);

    SlotPool *OpenPlatterixFileSlotPool = nullptr;
};

extern PlatterixDriver *sPlatterixDriver;
