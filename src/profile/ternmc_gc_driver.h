#pragma once
// Ternmc::GCDriver: the card library's lowest layer over the console's card calls. It mounts and
// unmounts a card, creates, opens, reads, writes, seeks, closes, deletes and lists files, and
// answers every outcome as an ICardResult. It owns the layout of the library's files: a 16-byte
// big-endian header, the two 32-byte comments, the banner and the icons (the IPL data the
// console's card screen shows, signed by a sum of signed bytes), then the caller's data.
//
// A file created over an existing one never replaces it in place: the new file is written under a
// companion name (the first character with its top bit set, a byte the game's names never begin
// with) and only once it is closed and read back complete does it take the old one's place (one
// directory rename). Mount finishes a replace that a cut interrupted; listings never show
// companions.
//
// One 8192-byte sector buffer and one 40960-byte work area, allocated once through the system
// interface's allocator; three descriptors share the buffer, so one buffered file is read or
// written at a time. The card worker thread's alone, but for the presence flags, which the game
// thread reads and the removal callback clears.
#include "profile/ternmc_system.h"

#include "host/card.h"

#include <atomic>
#include <cstdint>

namespace Ternmc
{
constexpr int MEMCARD_SECTOR_SIZE = 8192;
constexpr int MAX_COMMENT_LENGTH = 32;
constexpr int kMemcardWorkAreaSize = 40960;
constexpr int kNumFileDescriptors = 3;
constexpr int kLastFileNumber = 126;
// The game-save record at the start of a save's user data ("MC02").
constexpr uint32_t kFileHeaderVersion = 0x4D433032u;
constexpr int kFileHeaderRecordSize = 28;
// The top bit of a companion name's first byte.
constexpr unsigned char kCompanionMark = 0x80;

enum ICardResult
{
    CR_SUCCESS = 0,
    CR_BUSY = 1,
    CR_WRONGDEVICE = 2,
    CR_NOCARD = 3,
    CR_NOFILE = 4,
    CR_DAMAGED = 5,
    CR_CORRUPT = 6,
    CR_FILE_EXIST = 7,
    CR_ENTRY_FULL = 8,
    CR_INSUFFICIENT_SPACE = 9,
    CR_NOPERM = 10,
    CR_RANGE_ERROR = 11,
    CR_NAMETOOLONG = 12,
    CR_ENCODINGERROR = 13,
    CR_CANCELLED = 14,
    CR_ERROR = 15,
    CR_OTHERERROR = 16,
};

enum SystemData : uint16_t
{
    NGCSD_LIBRARY = 0, // a library-format file: header and IPL data, then the caller's data
    NGCSD_USER = 1,    // a raw file the caller lays out itself
};

struct CardID
{
    uint16_t slot = 0;
    uint16_t systemData = NGCSD_LIBRARY;
};

enum GCImageFormat
{
    GCIF_RGB5A3 = 0,
    GCIF_CI8 = 1,
};
enum GCAnimationImageLoop
{
    GCIL_NONE = 0,
    GCIL_REPEAT = 1,
    GCIL_BACK_AND_FORTH = 2,
};
enum GCAnimationPause
{
    GCIS_NONE = 0,
    GCIS_12FRAMES = 1,
    GCIS_8FRAMES = 2,
    GCIS_4FRAMES = 3,
};

constexpr int kBannerSizeCI8 = 3584;
constexpr int kBannerSizeRGB5A3 = 6144;
constexpr int kIconFrameSizeCI8 = 1536;
constexpr int kIconFrameSizeRGB5A3 = 2048;
constexpr int kMaxIconFrames = 8;

struct GCIconDataInfo
{
    int numIconFrames;
    const char *imageData; // every frame, back to back
    GCAnimationPause animationPause[kMaxIconFrames];
    GCImageFormat imageFormat;
    GCAnimationImageLoop animationLoop;
};

struct GCBannerDataInfo
{
    GCImageFormat imageFormat;
    const char *imageData;
};

struct FileInfo
{
    const char *fileName;
    int fileByteSize; // the caller's data
    int *gameTitle;
    const char *comment1;
    int sizeofcomment1;
    const char *comment2;
    int sizeofcomment2;
    const GCIconDataInfo *gcIconDataInfo;
    const GCBannerDataInfo *gcBannerDataInfo; // may be null
    int *fileTypeName;
    int *fileContentName;
    bool usingMultipleSaves;
};

enum FileOpenMode
{
    FOM_UNKNOWN = 0,
    FOM_READ = 1,
    FOM_WRITE = 2,
    FOM_READ_WRITE = 3,
    FOM_CREATE = 512,
};

enum SeekFrom
{
    SF_SET = 0,
    SF_CUR = 1,
    SF_END = 2,
};

struct GcFileHeader
{
    uint32_t mFileSize; // 16 + IPL size + user data size
    uint32_t mUserDataSize;
    uint32_t mIplDataSize;    // 64 + banner + icons
    int32_t mIplDataChecksum; // the signed bytes of the comments, banner and icons, summed
};
constexpr int kGcFileHeaderSize = 16;

// The game-save record (TernmcIface::FileHeader), as it lies big-endian in the user data.
struct SaveRecordHeader
{
    uint32_t mFileHeaderVersion;
    uint32_t mFileSize; // the file's allocated length
    uint32_t mUserHeaderSize;
    uint32_t mUserBodySize;
    uint32_t mUserHeaderSignature;
    uint32_t mUserBodySignature;
    uint32_t mFileHeaderSignature; // of bytes 0 to 23
};
// Builds the 28 record bytes for a header part and a body part of a file of allocated length.
void WriteSaveRecord(unsigned char *out, uint32_t allocatedLength, const void *header, int headerSize, const void *body,
                     int bodySize);
// Reads and checks a record followed by its two parts in data (size bytes): the allocated length
// the card reports, "MC02", the record's own CRC and both parts' CRCs. The parts' places are
// set on success.
bool CheckSaveRecord(const unsigned char *data, int size, uint32_t allocatedLength, SaveRecordHeader *record,
                     const unsigned char **header, const unsigned char **body);

struct OpenFileDescriptor
{
    int fileNumber = -1;
};

struct CmnFileDescriptor : OpenFileDescriptor
{
    uint32_t mSignature = 0;
    CardID mCardID;
    FileInfo mFileInfo{};
    FileOpenMode mMode = FOM_READ;
    bool mOpen = false;

    virtual void Clear();
    virtual void Init(CardID cardID, const FileInfo &fileInfo, FileOpenMode mode);
    virtual ~CmnFileDescriptor() = default;
};

struct GcFileDescriptor : CmnFileDescriptor
{
    CARDFileInfo mGcFileInfo;
    CARDStat mGcCardStat{};
    long mBufferOffset = 0;
    long mFileSectorOffset = 0;
    GcFileHeader mFileHeader{};
    int mNeedFlush = 0;
    int mErrorCode = 0;
    bool readNextSector = true;
    bool mWriteSystemData = false;
    // A replace in progress: the descriptor writes the companion of mFileInfo's name.
    bool mReplacing = false;
    // The bytes a created file has accepted, and the first write failure: a file that failed or
    // was left short never takes an old file's place.
    long mBytesWritten = 0;
    ICardResult mWriteFailure = CR_SUCCESS;
    char mCompanionName[CARD_FILENAME_MAX] = {};

    void Clear() override;
    void Init(CardID cardID, const FileInfo &fileInfo, FileOpenMode mode) override;
};

struct FindInfoStruct
{
    CardID cardID;
    const char *fileName;
    int fileSize;
    uint32_t userDataOffset;
    int time;
    int fileID; // the next file number to examine
    char gameName[4];
    char company[2];
};

class DeviceDriver
{
  public:
    virtual ~DeviceDriver() = default;
};

class GCDriver : public DeviceDriver
{
  public:
    static constexpr uint32_t kDescriptorSignature = 0x47434644u; // "GCFD"

    explicit GCDriver(const SystemInterface &system);
    ~GCDriver() override;

    static ICardResult ConvertCardResult(int32_t cardResult);
    GcFileDescriptor *FindFreeFileDescriptor();
    GcFileDescriptor *ConvertFileHandleToDescriptor(OpenFileDescriptor *handle);

    ICardResult CardExists(CardID card);
    int GetFileBlocks(CardID card, const FileInfo &fileInfo, int *iplSize = nullptr);
    int GetSectorSize(CardID card);
    ICardResult Mount(CardID card);
    ICardResult Unmount(CardID card);
    ICardResult OpenFile(CardID card, const FileInfo &fileInfo, FileOpenMode mode, OpenFileDescriptor **handle);
    ICardResult WriteHeaderData(GcFileDescriptor *descriptor);
    static int GetBannerSize(const FileInfo &fileInfo);
    static int GetIconSize(const FileInfo &fileInfo);
    // The bytes actually accepted go to *written, also when the write fails part-way.
    ICardResult WriteFile(OpenFileDescriptor *handle, const void *data, int length, int *written = nullptr);
    ICardResult FlushWriteBuffer(OpenFileDescriptor *handle);
    int SetHeaderInfo(GcFileDescriptor *descriptor);
    ICardResult ReadFile(OpenFileDescriptor *handle, void *destination, int length, int *read = nullptr);
    // A created file's flush failure is the close's result; so is a replace that does not finish.
    ICardResult CloseFile(OpenFileDescriptor *handle);
    // Closes a file being created without keeping it: after a failed write the new data is
    // incomplete, so the file made for it goes and a replaced file stays as it was.
    ICardResult AbandonFile(OpenFileDescriptor *handle);
    int GetOpenFileSize(OpenFileDescriptor *handle);
    ICardResult GetFreeCardSpace(CardID card, int *freeBlocks, int *freeFiles);
    ICardResult DeleteFile(CardID card, const FileInfo &fileInfo);
    ICardResult FormatCard(CardID card);
    static bool IsCardPresent() { return mIsCardPresent.load() != 0; }
    static bool WasCardPresent() { return mWasCardPresent.load() != 0; }
    static void ResetWasCardPresent() { mWasCardPresent = 0; }
    bool IsOurFile(const char *gameName, const char *company) const;
    ICardResult FindFirst(CardID card, FindInfoStruct *findInfo);
    ICardResult FindNext();
    ICardResult Seek(OpenFileDescriptor *handle, long offset, SeekFrom origin);
    ICardResult SetAttributes(CardID card, const char *fileName, uint8_t attribute);
    ICardResult FindFileNumber(CardID card, const char *fileName, int *number);
    void RecordIplDataChecksum(GcFileDescriptor *descriptor);
    ICardResult VerifyIplDataChecksum(GcFileDescriptor *descriptor);
    int32_t NGCLaurelCreate(GcFileDescriptor *descriptor);
    ICardResult NGCLaurelRead(GcFileDescriptor *descriptor, void *destination, int length, int *read);
    ICardResult NGCLaurelWrite(GcFileDescriptor *descriptor, const void *data, int length, int *written);
    ICardResult NGCLaurelSeek(GcFileDescriptor *descriptor, long offset, SeekFrom origin);
    ICardResult NGCLaurelClose(GcFileDescriptor *descriptor);
    static void CardRemovalCallback(int32_t channel, int32_t result);

    bool IsMounted() const { return mMounted.load() != 0; }
    CardID GetMountedCardID() const { return mMountedCardID; }

  private:
    void SleepOneMs();
    template <typename Call>
    int32_t RetryWhileBusy(Call call);
    ICardResult CreateLibraryFile(GcFileDescriptor *d, const char *name, int blocks);
    ICardResult OpenLibraryFile(GcFileDescriptor *d, const char *name);
    ICardResult FinishReplace(GcFileDescriptor *d);
    ICardResult VerifyClosedFile(CardID card, const char *name, const FileInfo &fileInfo);
    ICardResult VerifySaveRecord(GcFileDescriptor *descriptor);
    void FinishInterruptedReplaces(CardID card);
    ICardResult ReadSector(GcFileDescriptor *d);
    ICardResult WriteSector(GcFileDescriptor *d);

    FindInfoStruct *mpFindInfo = nullptr;
    GcFileDescriptor mFileDescriptors[kNumFileDescriptors];
    int mSectorSize = MEMCARD_SECTOR_SIZE;
    JV::Allocator::IAllocator *mAllocator = nullptr;
    IThread *mThread = nullptr;
    unsigned char *mpWorkArea = nullptr;
    unsigned char *mpIOBuffer = nullptr;
    CardID mMountedCardID;
    char mDiskIDGameName[4] = {};
    char mDiskIDCompany[2] = {};
    CARDStat mFindStat{};

    static std::atomic<int> mMounted;
    static std::atomic<int> mIsCardPresent;
    static std::atomic<int> mWasCardPresent;
};
} // namespace Ternmc
