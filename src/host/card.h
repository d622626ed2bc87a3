#pragma once
// The console's memory-card library over card images in a host folder (option --card DIR). Two
// slots (channels 0 and 1); each holds the image file kCardImageName[slot] of that folder, read
// at CARDInit. Slot A's image is created blank and formatted (HostOptions::cardBlocks blocks) when
// it is missing; slot B is empty unless its image exists; without --card both slots are empty.
// Card file names are keys inside the image and never become host paths. An open image is held
// with an exclusive flock; an image another program holds leaves its slot empty.
//
// Image format, version 1 (every integer little-endian), in 8192-byte sectors:
//   sector 0       header: "citydrive card\0\0", version, sector size (8192), user blocks (1 to
//                  2043), then the CRC-32 (reflected, 0xEDB88320) of those 28 bytes
//   sectors 1-2    directory copy 0 | each copy: serial, CRC-32 of the copy but this field,
//   sectors 3-4    directory copy 1 | entry count (127), block count, 127 entries of 64 bytes,
//                                   | then one u16 a user block (kCardBlockFree, kCardBlockLast or
//                                   | the file's next block)
//   sectors 5...   the user blocks
// A directory change writes the older copy with the next serial, so a cut during it leaves the
// newer copy valid; the valid copy with the later serial is the directory. An image whose header,
// size or both copies fail is a broken card (CARDCheck answers CARD_RESULT_BROKEN) and is never
// written unless it is formatted.
//
// Thread-safe: every call takes the card lock. The removal callback given to CARDMount runs on a
// thread of its own holding the interrupt lock, while the call that found the card pulled waits.
#include "host/os_types.h"

#include <string>

constexpr s32 CARD_RESULT_READY = 0;
constexpr s32 CARD_RESULT_BUSY = -1;
constexpr s32 CARD_RESULT_WRONGDEVICE = -2;
constexpr s32 CARD_RESULT_NOCARD = -3;
constexpr s32 CARD_RESULT_NOFILE = -4;
constexpr s32 CARD_RESULT_IOERROR = -5;
constexpr s32 CARD_RESULT_BROKEN = -6;
constexpr s32 CARD_RESULT_EXIST = -7;
constexpr s32 CARD_RESULT_NOENT = -8;
constexpr s32 CARD_RESULT_INSSPACE = -9;
constexpr s32 CARD_RESULT_NOPERM = -10;
constexpr s32 CARD_RESULT_LIMIT = -11;
constexpr s32 CARD_RESULT_NAMETOOLONG = -12;
constexpr s32 CARD_RESULT_ENCODING = -13;
constexpr s32 CARD_RESULT_CANCELED = -14;
constexpr s32 CARD_RESULT_FATAL_ERROR = -128;

constexpr s32 CARD_SLOT_A = 0;
constexpr s32 CARD_SLOT_B = 1;
constexpr s32 CARD_NUM_SLOTS = 2;
constexpr u32 CARD_SECTOR_SIZE = 8192;
constexpr s32 CARD_MAX_FILE = 127;
constexpr s32 CARD_FILENAME_MAX = 32; // the name and its terminator
constexpr u32 CARD_WORKAREA_SIZE = 40960;
constexpr u32 CARD_MAX_BLOCKS = 2043;
// Status byte: the banner format in bits 0-1, the back-and-forth animation in bit 2.
constexpr u8 CARD_STAT_BANNER_MASK = 0x03;
constexpr u8 CARD_STAT_ANIM_BOUNCE = 0x04;
constexpr u32 CARD_NO_ADDRESS = 0xFFFFFFFFu;

constexpr const char *kCardImageName[CARD_NUM_SLOTS] = {"slot-a.card", "slot-b.card"};

typedef void (*CARDCallback)(s32 chan, s32 result);

struct CARDFileInfo
{
    s32 chan = -1;
    s32 fileNo = -1;
    s32 offset = 0;
    s32 length = 0; // the allocated length in bytes
};

// A file's directory status.
struct CARDStat
{
    char fileName[CARD_FILENAME_MAX];
    u32 length; // allocated length in bytes
    u32 time;   // seconds since 1 January 2000
    u8 gameName[4];
    u8 company[2];
    u8 bannerFormat; // CARD_STAT_BANNER_MASK and CARD_STAT_ANIM_BOUNCE
    u8 attributes;
    u32 iconAddr;
    u16 iconFormat; // 2 bits a frame
    u16 iconSpeed;  // 2 bits a frame
    u32 commentAddr;
    u32 offsetData; // where the file's own data starts, past its comments, banner and icons
};

// Reads the card folder from the options; may be called again, as after a restart: open files
// and mounts are forgotten, faults are cleared and both images are read afresh.
void CARDInit();
s32 CARDProbeEx(s32 chan, s32 *memSize, s32 *sectorSize);
s32 CARDMount(s32 chan, void *workArea, CARDCallback detachCallback);
s32 CARDCheck(s32 chan);
s32 CARDUnmount(s32 chan);
s32 CARDGetSectorSize(s32 chan, u32 *size);
s32 CARDFormat(s32 chan);
s32 CARDFreeBlocks(s32 chan, s32 *bytesNotUsed, s32 *filesNotUsed);
s32 CARDCreate(s32 chan, const char *fileName, u32 size, CARDFileInfo *fileInfo);
s32 CARDOpen(s32 chan, const char *fileName, CARDFileInfo *fileInfo);
s32 CARDFastOpen(s32 chan, s32 fileNo, CARDFileInfo *fileInfo);
s32 CARDClose(CARDFileInfo *fileInfo);
// Transfers within the file's allocated length; a range past it answers CARD_RESULT_LIMIT.
s32 CARDRead(CARDFileInfo *fileInfo, void *addr, s32 length, s32 offset);
s32 CARDWrite(CARDFileInfo *fileInfo, const void *addr, s32 length, s32 offset);
s32 CARDDelete(s32 chan, const char *fileName);
s32 CARDFastDelete(s32 chan, s32 fileNo);
s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat *stat);
// Sets the status fields (banner format, icon and comment addresses, icon formats and speeds)
// and the file's time.
s32 CARDSetStatus(s32 chan, s32 fileNo, const CARDStat *stat);
s32 CARDSetAttributes(s32 chan, s32 fileNo, u8 attr);
// Renames one of this game's files in one directory change.
s32 CARDRename(s32 chan, const char *oldName, const char *newName);

// --- Host only: the image path and fault injection for tests ---

// The image path of a slot for the folder of the options.
std::string HostCardImagePath(s32 chan);

// Faults of one slot, set by HostCardSetFaults (which also restarts the slot's call count: a
// call number n is the n-th CARD call on the slot from then on, 1 the next one).
struct HostCardFaults
{
    int busyCalls = 0;        // the next n calls answer busy
    bool empty = false;       // no card in the slot
    bool wrongDevice = false; // probe and mount answer wrong device
    bool bigSectors = false;  // the card's sector size is 16384
    s32 checkResult = 0;      // CARD_RESULT_BROKEN or CARD_RESULT_ENCODING: the card answers so
    int ioErrorAtCall = 0;    // that call answers an I/O error
    int damagedBlock = -1;    // reads and writes of this user block answer an I/O error
    bool fullBlocks = false;  // no free block
    bool fullEntries = false; // no free directory entry
    int pullAtCall = 0;       // the card is pulled at that call: it and later calls answer no card
    // The image keeps the first N bytes of the writes from now on (every sector write and every
    // directory change counts its bytes); the write that passes N is torn there and everything
    // after it is lost: later calls answer no card until CARDInit reopens the image. -1: none.
    s64 powerCutAfterByte = -1;
    // At that power cut, of the writes since the image was last synced to the host's disk, those
    // whose bit is set (bit k: the k-th such write, from 0; writes past the 64th are kept) stay
    // and the others are lost, as a PC's page cache may lose any of them. All kept by default.
    u64 unsyncedKept = ~u64(0);
};
void HostCardSetFaults(s32 chan, const HostCardFaults &faults);
// Bytes written to the slot's image since its faults were set, and the running total at the end
// of each write since then (the write points a power cut may fall after), and at each sync of the
// image to the host's disk. Write points and syncs are recorded only once faults are set.
s64 HostCardBytesWritten(s32 chan);
int HostCardWritePoints(s32 chan, s64 *ends, int maxEnds);
int HostCardSyncPoints(s32 chan, s64 *at, int maxPoints);
bool HostCardPowerWasCut(s32 chan);
// The CARD calls on the slot since its faults were set.
int HostCardCalls(s32 chan);
// Puts another game's file on the card (the codes are 4 and 2 characters), as another game
// would; the card must be readable.
s32 HostCardAddForeignFile(s32 chan, const char *fileName, const char *gameName, const char *company, u32 blocks);
