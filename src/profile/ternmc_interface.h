#pragma once
// Ternmc::Interface: the console card interface as the library's upper layer sees it, with the
// worker's codes and its one message record. InterfaceImp is its reference-counted base: it keeps
// a copy of the system interface and references on its allocator, thread and mutex, and creates
// the interface's own mutex. BlockCalculatorImp adds up the card blocks a set of files needs.
// The single instance is gInterface; the last Release clears it.
#include "profile/ternmc_gc_driver.h"
#include "profile/ternmc_system.h"

#include <cstddef>
#include <cstdint>

namespace Ternmc
{
// The worker's task results; the same five values as the public ones.
enum TaskResult : int
{
    RESULT_SUCCESS = 0,
    RESULT_FAILED = 1,
    RESULT_CANCELLED = 2,
    RESULT_RETRY = 3,
    RESULT_UNKNOWN = 4,
};

// The worker's card statuses (not the public values).
enum CardStatus : int
{
    STATUS_OK = 0,
    STATUS_NO_CARD = 1,
    STATUS_CARD_CHANGED = 2,
    STATUS_CARD_UNFORMATTED = 3,
    STATUS_CARD_DAMAGED = 4,
    STATUS_WRONG_DEVICE = 5,
    STATUS_CARD_FULL = 6,
    STATUS_ACCESS_DENIED = 7,
    STATUS_INSUFFICIENT_SPACE = 8,
    STATUS_FILE_NOT_FOUND = 9,
    STATUS_ENTRY_NOT_FOUND = 10,
    STATUS_ENTRY_ALREADY_EXISTS = 11,
    STATUS_FILE_NOT_OPENED = 12,
    STATUS_FILE_CORRUPTED = 13,
    STATUS_DIRECTORY_NOT_FOUND = 14,
    STATUS_DIRECTORY_NOT_EMPTY = 15,
    STATUS_TOO_MANY_OPENED_FILES = 16,
    STATUS_CANNOTMOUNT = 17,
    STATUS_FILE_DELETED = 18,
    STATUS_RANGE_ERROR = 19,
    STATUS_CARD_REMOVED = 20,
    STATUS_INACCESSIBLE_CARD = 21,
    STATUS_EXIT_TO_CARD_MANAGER = 22,
    STATUS_FAILED = 23,
    STATUS_UNKNOWN = -1,
};

// The kinds of message the worker publishes.
enum LibMessage : int
{
    LMSG_NONE = 0,
    LMSG_TRC_STARTGAME_DONE = 1,
    LMSG_TRC_CARDEXISTS_DONE = 2,
    LMSG_TRC_GETCARDINFO_DONE = 3,
    LMSG_TRC_LOADFILE_DONE = 4,
    LMSG_TRC_SAVECHECK_DONE = 5,
    LMSG_TRC_SAVEFILE_DONE = 6,
    LMSG_TRC_DELETEFILE_DONE = 7,
    LMSG_TRC_LISTFILES_DONE = 8,
    LMSG_TRC_LIST_DONE = 9,
    LMSG_CARD_EXISTS_DONE = 10,
    LMSG_CARD_INFO_DONE = 11,
    LMSG_CREATE_DIRECTORY_DONE = 12,
    LMSG_DELETE_DIRECTORY_DONE = 13,
    LMSG_FIND_FILE_DONE = 14,
    LMSG_OPEN_FILE_DONE = 15,
    LMSG_CLOSE_FILE_DONE = 16,
    LMSG_DELETE_FILE_DONE = 17,
    LMSG_SET_ATTRIBUTE_DONE = 18,
    LMSG_SEEK_DONE = 19,
    LMSG_READ_DONE = 20,
    LMSG_WRITE_DONE = 21,
    LMSG_FLUSH_DONE = 22,
    LMSG_MOUNT_DONE = 23,
    LMSG_UNMOUNT_DONE = 24,
    LMSG_IS_IT_YOUR_FILE = 25,
    LMSG_TRC = 26, // a guideline message
    LMSG_FILE_INFO = 27,
    LMSG_READ_READY = 28,
    LMSG_WRITE_READY = 29,
    LMSG_CHECK_DATA_INTEGRITY = 30,
    LMSG_FORMAT_DONE = 31,
    LMSG_TASK_UNKNOWN = 32,
};

// The game thread's answers.
enum UserMessage : int
{
    UMSG_NONE = 0,
    UMSG_WRITE_COMPLETE = 1,
    UMSG_READ_COMPLETE = 2,
    UMSG_YES = 3,
    UMSG_NO = 4,
    UMSG_OK = 5,
    UMSG_DATA_OK = 6,
    UMSG_DATA_CORRUPT = 7,
    UMSG_EXPIRE_DELAY = 8,
    UMSG_SHOW_CARD_CHECKING_MSG = 9,
    UMSG_OPTION1 = 10,
    UMSG_OPTION2 = 11,
    UMSG_OPTION3 = 12,
    UMSG_OPTION4 = 13,
    UMSG_TOTAL = 14,
};

// What a guideline message's options mean, a bit each.
enum InputOptions : int
{
    IO_NONE = 0,
    IO_RETRY = 1,
    IO_FORMAT = 2,
    IO_CONTINUE = 4,
    IO_OVERWRITE = 8,
    IO_MANAGE = 16,
    IO_DELETE = 32,
    IO_NO = 64,
    IO_YES = 128,
    IO_A_BUTTON = 256,
};

constexpr int kMaxMessageOptions = 4;

// The detail records a message carries, one of them at a time.
namespace DetailInfo
{
struct TrcOption
{
    uint32_t mMsgId;
    const char16_t *mMsg;
};
struct Trc
{
    uint32_t mMsgId;
    const char16_t *mMsg;
    uint32_t mNumOptions;
    TrcOption mOptions[kMaxMessageOptions];
};
struct CardInfo
{
    CardID cardID;
    int freeSpace; // blocks
    int freeFiles; // directory entries
};
struct FileInfo
{
    const char *fileName;
    int fileSize;      // the allocated length
    uint32_t fileTime; // seconds since 1 January 2000
    uint32_t userDataOffset;
    char companyCode[2];
    char gameCode[4];
};
struct OpenResult
{
    OpenFileDescriptor *fileHandle;
    const char *fileName;
};
struct ReadResult
{
    int bytesRead;
};
struct WriteResult
{
    int bytesWritten;
};
struct SeekResult
{
    uint32_t filePosition;
};
struct DirectoryInfo
{
    const char *name;
};
} // namespace DetailInfo

// One message of the worker: its kind, outcome and the detail its kind names.
struct Message
{
    LibMessage mMsg;
    TaskResult mTaskResult;
    CardStatus mCardStatus;
    union Info
    {
        Info() : trc{} {}
        DetailInfo::Trc trc;
        DetailInfo::CardInfo cardInfo;
        DetailInfo::FileInfo fileInfo;
        DetailInfo::OpenResult openResult;
        DetailInfo::ReadResult readResult;
        DetailInfo::WriteResult writeResult;
        DetailInfo::SeekResult seekResult;
        DetailInfo::DirectoryInfo directoryInfo;
    } info;
};

class GCMessage : public Message
{
  public:
    GCMessage() { Clear(); }
    virtual void Init() { Clear(); }
    // Zeroes the whole record.
    virtual void Clear() { static_cast<Message &>(*this) = Message{}; }
    virtual ~GCMessage() = default;
    // One option a byte of packed, lowest byte first, each with its guideline text.
    void _SetMsgOptions(uint32_t packed);
    // "B" for slot 1, "A" for any other.
    static const char16_t *_LcGetSlotString(int slot);
};

// Adds up the card blocks of a set of files.
class BlockCalculator
{
  public:
    virtual void Clear() = 0;
    virtual uint32_t GetResult() = 0;
    virtual void SetFileInfo(CardID card, const FileInfo &fileInfo) = 0;
    virtual ~BlockCalculator() = default;
};

class BlockCalculatorImp : public BlockCalculator
{
  public:
    void Init(GCDriver *driver, uint32_t blockSize);
    void Clear() override;
    uint32_t GetResult() override { return mBlockCount; }
    void SetFileInfo(CardID card, const FileInfo &fileInfo) override;

    GCDriver *mDriver = nullptr;
    uint32_t mBlockCount = 0;
    uint32_t mFileCount = 0;
    uint32_t mBlockSize = 0;
    bool mFileInfoSet = false;
};

// What the start-game flow is given.
struct StartGameInfo
{
    FileInfo fileInfo; // its fileName is a name pattern
    uint32_t totalBlocksNeeded;
    CardID checkCardID; // the slot examined first
    bool checkAllSlots; // slot B as well, when slot A is examined first
    uint32_t totalFilesNeeded;
};

enum FileAttribute : int
{
    FA_NONE = 0,
    FA_PUBLIC = 4,
    FA_COPY_PROTECTED = 8,
    FA_NO_MOVE = 16,
    FA_COMPANY = 64,
};

enum SaveTaskType : int
{
    SAVETASK_CHECK = 0,
    SAVETASK_SAVE = 1,
};

enum ListTaskType : int
{
    LISTTASK_ENTRIES = 0,
    LISTTASK_FILES = 1,
};

class BaseInterface
{
  public:
    virtual ~BaseInterface() = default;
};

// The console card interface's operations, in slot order. Requests return at once; each reports
// through the messages GetMessage hands out.
class Interface
{
  public:
    // The first call builds the interface; later calls add a reference to it.
    static Interface *CreateInstance(const SystemInterface &system);

    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual void TrcStartGame(const StartGameInfo &info) = 0;
    virtual void TrcCardExists(CardID card) = 0;
    virtual void TrcGetCardInfo(CardID card) = 0;
    virtual void TrcLoadFile(CardID card, const FileInfo &fileInfo) = 0;
    virtual void TrcSaveFile(CardID card, const FileInfo &fileInfo, SaveTaskType type, uint32_t blocksNeeded,
                             uint32_t filesNeeded) = 0;
    virtual void TrcDeleteFile(CardID card, const FileInfo &fileInfo) = 0;
    virtual void TrcListFiles(CardID card, const FileInfo &fileInfo, ListTaskType type) = 0;
    virtual void CardExists(CardID card) = 0;
    virtual void GetCardInfo(CardID card) = 0;
    // Only the record's address is kept: it must live until the open's done message.
    virtual void OpenFile(CardID card, FileInfo *fileInfo, FileOpenMode mode) = 0;
    virtual void CloseFile(OpenFileDescriptor *handle) = 0;
    virtual void DeleteFile(CardID card, const char *directory, const char *fileName) = 0;
    virtual void Read(OpenFileDescriptor *handle, void *buffer, int size) = 0;
    virtual void Write(OpenFileDescriptor *handle, const void *buffer, int size) = 0;
    virtual void Seek(OpenFileDescriptor *handle, int offset, SeekFrom origin) = 0;
    virtual void Flush(OpenFileDescriptor *handle) = 0;
    virtual void SetFileAttribute(CardID card, const char *directory, const char *fileName,
                                  FileAttribute attribute) = 0;
    virtual void FindFile(CardID card, const char *directory, const char *pattern) = 0;
    // The next message, valid until the next call; null when none waits.
    virtual const Message *GetMessage(uint32_t elapsedMs) = 0;
    virtual void SendMessage(UserMessage answer, int option) = 0;
    virtual bool IsBusy() = 0;
    virtual const char16_t *GetCardName(CardID card) = 0;
    virtual int GetBlockSize(CardID card) = 0;
    virtual BlockCalculator *GetBlockCalculator() = 0;
    virtual ~Interface() = default;
    virtual void Mount(CardID card) = 0;
    virtual void Unmount(CardID card) = 0;
    virtual bool CheckForAutosaveCardRemoval() = 0;
    virtual void ResetAutosaveCardDetection() = 0;
    virtual void ClearTask() = 0;
};

// Reference-counted base of the console card interface. Construction references the allocator,
// the system mutex and the thread and creates mMutex; destruction releases them in reverse.
class InterfaceImp : public Interface, public BaseInterface
{
  public:
    explicit InterfaceImp(const SystemInterface &system);
    ~InterfaceImp() override;
    int AddRef() override;
    // Clears the task first; at 0 the interface clears gInterface (when it is this one) and
    // destroys itself.
    int Release() override;
    // Reads the version numbers of guideline texts 1 and 2; nothing depends on them.
    void CheckMessageCompatibility();

    // Placement-built from the library allocator; freed with it.
    static void operator delete(void *pointer, std::size_t size);

  protected:
    SystemInterface mSystem;
    IMutex *mMutex = nullptr;
    int mRefcount = 1;
};

extern Interface *gInterface;

// Skips spaces and full stops, then reads decimal digits; the cursor stays on the first non-digit.
int GetVersionNumber(const char16_t *&cursor);
} // namespace Ternmc
