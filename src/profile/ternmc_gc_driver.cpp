/*
 * Drives GameCube memory cards through the CARD library and keeps files in two ways. A
 * library-format file holds a 16-byte header, two comments, an optional banner and icon, then the
 * user data, and goes through a sector buffer; other files pass their bytes straight to the card
 * calls. Replacing a library file writes a marked companion beside it, and closing the handle
 * checks the companion, deletes the old file and renames the companion; mounting completes a
 * replace that was cut short. All descriptors share one buffer, so the transfers of two library
 * files must not be interleaved.
 */
#include "profile/ternmc_gc_driver.h"

#include "base/memory_pool.h"
#include "core/threads.h"
#include "host/dvd.h"
#include "profile/ternmc_utilities.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Ternmc
{
// The card state is static because CardRemovalCallback has no driver object to work on, and atomic
// because that callback can come in the middle of other driver code.
std::atomic<int> GCDriver::mMounted{0};
std::atomic<int> GCDriver::mIsCardPresent{0};
std::atomic<int> GCDriver::mWasCardPresent{0};

namespace
{
// The CARD library requires buffers aligned to 32 bytes for its transfers, so both allocations ask
// for it.
constexpr unsigned int kBufferAlignment = 32;
constexpr unsigned int kTagName = 1;
constexpr int kCommentsSize = 2 * MAX_COMMENT_LENGTH;
// These addresses go into the card's directory entry and must match what WriteHeaderData lays out:
// the comments follow the 16 header bytes, and the image data follows the 64 bytes of comments, 16
// + 64 = 80.
constexpr uint32_t kCommentAddress = 16;
constexpr uint32_t kIconAddress = 80;

// Stores the high byte first whatever the byte order of the processor, so 0x01020304 becomes 01 02
// 03 04. GetBE32 is its inverse.
void PutBE32(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

uint32_t GetBE32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Adds the bytes as signed values, so 0x01 and 0xFF add up to 0, not 256. Writing and checking
// both use this function and must agree on the sign. Null data or a size of zero or less gives 0.
int32_t SignedSum(const void *data, int size)
{
    int32_t sum = 0;
    const int8_t *bytes = static_cast<const int8_t *>(data);
    for (int i = 0; data != nullptr && i < size; ++i)
        sum += bytes[i];
    return sum;
}

// The frame count comes from the caller and sizes the image data as well as the loop over
// animationPause, so it is limited here once for both.
int IconFrames(const FileInfo &fileInfo)
{
    return fileInfo.gcIconDataInfo ? std::clamp(fileInfo.gcIconDataInfo->numIconFrames, 0, kMaxIconFrames) : 0;
}

// A card whose file system is corrupt or in another encoding can still be mounted, which
// formatting it requires. CR_DAMAGED, the result of an I/O error, is not among these.
bool IsSuccessOrDamagedCard(ICardResult r)
{
    return r == CR_SUCCESS || r == CR_CORRUPT || r == CR_ENCODINGERROR;
}

// The companion of a name: its first byte with the top bit set.
void CompanionOf(const char *name, char *out)
{
    // Clearing all the bytes and copying one fewer than the maximum leaves a terminator at the
    // end. As an example of the mark, a first byte of 0x53 becomes 0xD3.
    memset(out, 0, CARD_FILENAME_MAX);
    strncpy(out, name, CARD_FILENAME_MAX - 1);
    out[0] = static_cast<char>(static_cast<unsigned char>(out[0]) | kCompanionMark);
}

bool IsCompanionName(const char *name)
{
    return (static_cast<unsigned char>(name[0]) & kCompanionMark) != 0;
}

void *AllocNamed(JV::Allocator::IAllocator *allocator, const char *name, unsigned int size)
{
    // The tags form a linked list on the stack: the alignment points to the name, and the name
    // ends the list. They exist only for the duration of the Alloc call.
    JV::TagValuePair tags[2];
    tags[0] = {JV::ATT_ALIGNMENT, kBufferAlignment, &tags[1]};
    tags[1] = {kTagName, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)), nullptr};
    return allocator ? allocator->Alloc(size, tags) : nullptr;
}
} // namespace

// --- The game-save record ---

void WriteSaveRecord(unsigned char *out, uint32_t allocatedLength, const void *header, int headerSize, const void *body,
                     int bodySize)
{
    // Fills only the record itself, seven big-endian words or 28 bytes; the header and body are
    // summed here but not copied. VerifySaveRecord compares allocatedLength with the file's length
    // on the card, so it has to be the size in whole sectors, not the number of user bytes.
    PutBE32(out, kFileHeaderVersion);
    PutBE32(out + 4, allocatedLength);
    PutBE32(out + 8, uint32_t(headerSize));
    PutBE32(out + 12, uint32_t(bodySize));
    PutBE32(out + 16, TernmcUtils::Crc32(header, headerSize));
    PutBE32(out + 20, TernmcUtils::Crc32(body, bodySize));
    // This sum covers the first 24 bytes, including the two sums before it, so it has to be
    // computed last.
    PutBE32(out + 24, TernmcUtils::Crc32(out, 24));
}

// Accepts data only if version, length, sizes and all three checksums agree. On failure the
// outputs are left untouched. On success header and body point into data, so they last no longer
// than data does. Each output may be null, as VerifySaveRecord passes them.
bool CheckSaveRecord(const unsigned char *data, int size, uint32_t allocatedLength, SaveRecordHeader *record,
                     const unsigned char **header, const unsigned char **body)
{
    if (data == nullptr || size < kFileHeaderRecordSize)
        return false;
    SaveRecordHeader r;
    r.mFileHeaderVersion = GetBE32(data);
    r.mFileSize = GetBE32(data + 4);
    r.mUserHeaderSize = GetBE32(data + 8);
    r.mUserBodySize = GetBE32(data + 12);
    r.mUserHeaderSignature = GetBE32(data + 16);
    r.mUserBodySignature = GetBE32(data + 20);
    r.mFileHeaderSignature = GetBE32(data + 24);
    // The record's own checksum is tested before its sizes are used to locate the two parts.
    if (r.mFileHeaderVersion != kFileHeaderVersion || r.mFileSize != allocatedLength ||
        r.mFileHeaderSignature != TernmcUtils::Crc32(data, 24))
        return false;
    // The sizes are outside data: both parts must lie within the bytes given.
    uint64_t room = uint64_t(size - kFileHeaderRecordSize);
    // The sum is taken in 64 bits because it could wrap in 32: sizes of 0xFFFFFFFF and 2 would add
    // up to 1 and seem to fit. The limits of 0x7FFFFFFF keep the later casts to int from turning
    // negative.
    if (uint64_t(r.mUserHeaderSize) + r.mUserBodySize > room || r.mUserHeaderSize > 0x7FFFFFFFu ||
        r.mUserBodySize > 0x7FFFFFFFu)
        return false;
    const unsigned char *h = data + kFileHeaderRecordSize;
    const unsigned char *b = h + r.mUserHeaderSize;
    if (TernmcUtils::Crc32(h, int(r.mUserHeaderSize)) != r.mUserHeaderSignature ||
        TernmcUtils::Crc32(b, int(r.mUserBodySize)) != r.mUserBodySignature)
        return false;
    if (record)
        *record = r;
    if (header)
        *header = h;
    if (body)
        *body = b;
    return true;
}

// --- Descriptors ---

void CmnFileDescriptor::Clear()
{
    mFileInfo = FileInfo{};
    mOpen = false;
    mMode = FOM_READ;
    fileNumber = 0;
}

// Leaves the descriptor closed. OpenFile sets mOpen only once the card call has succeeded, so an
// attempt that fails before that leaves the slot free.
void CmnFileDescriptor::Init(CardID cardID, const FileInfo &fileInfo, FileOpenMode mode)
{
    Clear();
    mCardID = cardID;
    mFileInfo = fileInfo;
    mMode = mode;
    mOpen = false;
}

// Resets the transfer and replace state for a new file. mSignature is not touched, because the
// constructor sets it once and ConvertFileHandleToDescriptor relies on it for as long as the
// driver lives.
void GcFileDescriptor::Clear()
{
    CmnFileDescriptor::Clear();
    mFileHeader = GcFileHeader{};
    mGcFileInfo = CARDFileInfo{};
    mGcCardStat = CARDStat{};
    // True means that the buffer does not hold the current sector, so the first read has to load
    // it.
    readNextSector = true;
    mBufferOffset = 0;
    mFileSectorOffset = 0;
    mNeedFlush = 0;
    mErrorCode = 0;
    mWriteSystemData = false;
    mReplacing = false;
    mBytesWritten = 0;
    mWriteFailure = CR_SUCCESS;
    memset(mCompanionName, 0, sizeof mCompanionName);
}

void GcFileDescriptor::Init(CardID cardID, const FileInfo &fileInfo, FileOpenMode mode)
{
    Clear();
    CmnFileDescriptor::Init(cardID, fileInfo, mode);
}

// --- The driver ---

GCDriver::GCDriver(const SystemInterface &system)
{
    for (GcFileDescriptor &d : mFileDescriptors)
    {
        // The signature is set on every slot of the pool, open or not. Whether a slot is in use is
        // told by mOpen alone.
        d.Clear();
        d.mSignature = kDescriptorSignature;
    }
    mSectorSize = MEMCARD_SECTOR_SIZE;
    mAllocator = system.mAllocator;
    mThread = system.mThread;
    mpWorkArea = static_cast<unsigned char *>(AllocNamed(mAllocator, "Memcard Work Area", kMemcardWorkAreaSize));
    mpIOBuffer = static_cast<unsigned char *>(AllocNamed(mAllocator, "Memcard I/O Buffer", MEMCARD_SECTOR_SIZE));
    if (mpWorkArea)
        memset(mpWorkArea, 0, kMemcardWorkAreaSize);
    if (mpIOBuffer)
        memset(mpIOBuffer, 0, MEMCARD_SECTOR_SIZE);
    mMounted = 0;
    mIsCardPresent = 0;
    mWasCardPresent = 0;
    mMountedCardID = CardID{};
    // CARDInit has to run before any other call to the card library.
    CARDInit();
    const DVDDiskID *id = DVDGetCurrentDiskID();
    // Both codes are copied without a terminator, so they are compared by length in IsOurFile and
    // must not be used as C strings.
    memcpy(mDiskIDGameName, id->gameName, 4);
    memcpy(mDiskIDCompany, id->company, 2);
}

GCDriver::~GCDriver()
{
    if (mAllocator)
    {
        if (mpWorkArea)
            mAllocator->Free(mpWorkArea, kMemcardWorkAreaSize);
        if (mpIOBuffer)
            mAllocator->Free(mpIOBuffer, MEMCARD_SECTOR_SIZE);
    }
}

// Maps each library result to the driver's own; a value not listed becomes CR_OTHERERROR.
// RetryWhileBusy tests the raw CARD_RESULT_BUSY, so it has to wrap the card call inside this
// conversion, not the other way round.
ICardResult GCDriver::ConvertCardResult(int32_t cardResult)
{
    switch (cardResult)
    {
        case CARD_RESULT_READY:
            return CR_SUCCESS;
        case CARD_RESULT_BUSY:
            return CR_BUSY;
        case CARD_RESULT_WRONGDEVICE:
            return CR_WRONGDEVICE;
        case CARD_RESULT_NOCARD:
            return CR_NOCARD;
        case CARD_RESULT_NOFILE:
            return CR_NOFILE;
        case CARD_RESULT_IOERROR:
            return CR_DAMAGED;
        case CARD_RESULT_BROKEN:
            return CR_CORRUPT;
        case CARD_RESULT_EXIST:
            return CR_FILE_EXIST;
        case CARD_RESULT_NOENT:
            return CR_ENTRY_FULL;
        case CARD_RESULT_INSSPACE:
            return CR_INSUFFICIENT_SPACE;
        case CARD_RESULT_NOPERM:
            return CR_NOPERM;
        case CARD_RESULT_LIMIT:
            return CR_RANGE_ERROR;
        case CARD_RESULT_NAMETOOLONG:
            return CR_NAMETOOLONG;
        case CARD_RESULT_ENCODING:
            return CR_ENCODINGERROR;
        case CARD_RESULT_CANCELED:
            return CR_CANCELLED;
        case CARD_RESULT_FATAL_ERROR:
            return CR_ERROR;
        default:
            return CR_OTHERERROR;
    }
}

void GCDriver::SleepOneMs()
{
    if (mThread)
        mThread->Sleep(1);
    else
        THREAD_yield(1);
}

// Makes the call again until it returns something other than busy, with a pause between tries and
// no limit on their number. The call must therefore be one that can be repeated, and the current
// thread is held until the card answers.
template <typename Call>
int32_t GCDriver::RetryWhileBusy(Call call)
{
    int32_t r;
    while ((r = call()) == CARD_RESULT_BUSY)
        SleepOneMs();
    return r;
}

// Finds a slot but does not reserve it: until the caller sets mOpen, a second search returns the
// same one. Null means that all slots are open.
GcFileDescriptor *GCDriver::FindFreeFileDescriptor()
{
    for (GcFileDescriptor &d : mFileDescriptors)
        if (!d.mOpen)
            return &d;
    return nullptr;
}

// Compares the handle with the addresses of the pool before anything is read through it, so a null
// or foreign pointer gives null without being followed.
GcFileDescriptor *GCDriver::ConvertFileHandleToDescriptor(OpenFileDescriptor *handle)
{
    for (GcFileDescriptor &d : mFileDescriptors)
        if (&d == handle && d.mSignature == kDescriptorSignature)
            return &d;
    return nullptr;
}

ICardResult GCDriver::CardExists(CardID card)
{
    s32 memSize = 0;
    s32 sectorSize = 0;
    ICardResult r = ConvertCardResult(RetryWhileBusy([&] { return CARDProbeEx(card.slot, &memSize, &sectorSize); }));
    // The I/O buffer and all the offset arithmetic are built on mSectorSize, so a card with
    // sectors of another size is refused.
    if (r == CR_SUCCESS && sectorSize != mSectorSize)
        return CR_WRONGDEVICE;
    return r;
}

// The size follows from the image format alone, since banners have fixed dimensions. No banner
// counts as 0 bytes, and the icon then follows the comments directly.
int GCDriver::GetBannerSize(const FileInfo &fileInfo)
{
    if (fileInfo.gcBannerDataInfo == nullptr)
        return 0;
    return fileInfo.gcBannerDataInfo->imageFormat == GCIF_CI8 ? kBannerSizeCI8 : kBannerSizeRGB5A3;
}

int GCDriver::GetIconSize(const FileInfo &fileInfo)
{
    if (fileInfo.gcIconDataInfo == nullptr)
        return 0;
    int frame = fileInfo.gcIconDataInfo->imageFormat == GCIF_CI8 ? kIconFrameSizeCI8 : kIconFrameSizeRGB5A3;
    return IconFrames(fileInfo) * frame;
}

// Gives the number of sectors to allocate, rounded up: with sectors of 8192 bytes, 8192 bytes take
// 1 block and 8193 take 2. Only the library format adds the header and the comment and image data.
// iplSize, if given, receives the size of that data in either case.
int GCDriver::GetFileBlocks(CardID card, const FileInfo &fileInfo, int *iplSize)
{
    int ipl = kCommentsSize + GetBannerSize(fileInfo) + GetIconSize(fileInfo);
    if (iplSize)
        *iplSize = ipl;
    long long bytes = fileInfo.fileByteSize;
    if (card.systemData == NGCSD_LIBRARY)
        bytes += kGcFileHeaderSize + ipl;
    return int((bytes + mSectorSize - 1) / mSectorSize);
}

// The card has to be mounted to be asked, and only one card is mounted at a time because there is
// one work area. A card that is not mounted is mounted just for the question; if the other slot is
// in use, that card is unmounted first and mounted again afterwards. Since Mount also finishes
// interrupted replaces, this query can change the card's contents.
int GCDriver::GetSectorSize(CardID card)
{
    // Starts from the driver's own value, which is returned if the query fails for a reason other
    // than a missing card.
    u32 size = u32(mSectorSize);
    auto ask = [&]
    {
        s32 r = RetryWhileBusy([&] { return CARDGetSectorSize(card.slot, &size); });
        if (r == CARD_RESULT_NOCARD)
            size = u32(MEMCARD_SECTOR_SIZE);
    };
    if (!IsMounted())
    {
        Mount(card);
        ask();
        Unmount(card);
    }
    else if (mMountedCardID.slot != card.slot)
    {
        CardID first = mMountedCardID;
        Unmount(first);
        Mount(card);
        ask();
        Unmount(card);
        Mount(first);
    }
    else
        ask();
    return int(size);
}

// Probes, mounts and then checks the card, stopping at the first step that rules it out. A corrupt
// card or one in another encoding counts as mounted while its result is still returned, so callers
// must look at the result and not only at IsMounted. The library goes on using mpWorkArea for as
// long as the card is mounted.
ICardResult GCDriver::Mount(CardID card)
{
    mMounted = 0;
    ICardResult r = ConvertCardResult(RetryWhileBusy([&] { return CARDProbeEx(card.slot, nullptr, nullptr); }));
    if (r != CR_SUCCESS)
        return r;
    r = ConvertCardResult(RetryWhileBusy([&] { return CARDMount(card.slot, mpWorkArea, CardRemovalCallback); }));
    if (!IsSuccessOrDamagedCard(r))
        return r;
    r = ConvertCardResult(RetryWhileBusy([&] { return CARDCheck(card.slot); }));
    if (IsSuccessOrDamagedCard(r))
    {
        mMounted = 1;
        mMountedCardID = card;
    }
    if (r != CR_NOCARD)
        mIsCardPresent = 1;
    // Only a card that passed the check is repaired, because the repair deletes and renames files.
    if (r == CR_SUCCESS)
        FinishInterruptedReplaces(card);
    return r;
}

ICardResult GCDriver::Unmount(CardID card)
{
    // Unmounting when nothing is mounted succeeds without a call to the library.
    if (!IsMounted())
        return CR_SUCCESS;
    mIsCardPresent = 0;
    mWasCardPresent = 1;
    mMounted = 0;
    return ConvertCardResult(CARDUnmount(card.slot));
}

// A replace that a cut interrupted: a companion beside its original never finished (the original
// stays); a companion alone was complete before the original went, and takes its place.
void GCDriver::FinishInterruptedReplaces(CardID card)
{
    for (int fileNo = 0; fileNo <= kLastFileNumber; ++fileNo)
    {
        CARDStat stat;
        s32 r = RetryWhileBusy([&] { return CARDGetStatus(card.slot, fileNo, &stat); });
        if (r == CARD_RESULT_NOFILE)
            continue;
        if (r != CARD_RESULT_READY)
            return;
        // The card's name field may be full with no terminator, and the name is used as a C string
        // below.
        stat.fileName[CARD_FILENAME_MAX - 1] = '\0';
        // Another game's file name may also begin with a byte whose top bit is set, so the game
        // and company codes must match before the entry is renamed or deleted.
        if (!IsCompanionName(stat.fileName) ||
            !IsOurFile(reinterpret_cast<const char *>(stat.gameName), reinterpret_cast<const char *>(stat.company)))
            continue;
        char original[CARD_FILENAME_MAX];
        memcpy(original, stat.fileName, CARD_FILENAME_MAX);
        // Undoes CompanionOf: 0xD3 becomes 0x53 again. This is exact because OpenFile refuses to
        // create a name that already carries the mark.
        original[0] = static_cast<char>(static_cast<unsigned char>(original[0]) & ~kCompanionMark);
        CARDFileInfo probe;
        // Opening is used as the test for whether the original still exists; the probe is closed
        // at once.
        r = RetryWhileBusy([&] { return CARDOpen(card.slot, original, &probe); });
        if (r == CARD_RESULT_READY)
        {
            CARDClose(&probe);
            r = RetryWhileBusy([&] { return CARDFastDelete(card.slot, fileNo); });
        }
        else if (r == CARD_RESULT_NOFILE)
            r = RetryWhileBusy([&] { return CARDRename(card.slot, stat.fileName, original); });
        if (r != CARD_RESULT_READY)
            return;
    }
}

ICardResult GCDriver::CreateLibraryFile(GcFileDescriptor *d, const char *name, int blocks)
{
    // The size passed is a whole number of sectors, as CARDCreate requires. This is the length
    // that later appears in mGcFileInfo.length and bounds reads and seeks.
    return ConvertCardResult(RetryWhileBusy(
        [&] { return CARDCreate(d->mCardID.slot, name, u32(blocks) * u32(mSectorSize), &d->mGcFileInfo); }));
}

// Opens or creates a file and gives out a handle only when everything has succeeded; past the
// first checks, a failure leaves *handle null. A library file is positioned at its user data on
// return, since its header has by then been written or read. On a create over an existing file the
// handle belongs to the companion, and the old file stays as it was until CloseFile.
ICardResult GCDriver::OpenFile(CardID card, const FileInfo &fileInfo, FileOpenMode mode, OpenFileDescriptor **handle)
{
    GcFileDescriptor *d = FindFreeFileDescriptor();
    if (d == nullptr || handle == nullptr || fileInfo.fileName == nullptr)
        return CR_ERROR;
    *handle = nullptr;
    d->Init(card, fileInfo, mode);
    const char *name = fileInfo.fileName;
    const bool create = (mode & FOM_CREATE) != 0;
    const bool library = card.systemData == NGCSD_LIBRARY;
    ICardResult r;
    // Marking a name that is already marked would not change it, so its companion would be the
    // file itself, and the next mount would take it for a leftover.
    if (create && IsCompanionName(name))
        return CR_ERROR;
    if (create && library)
    {
        int ipl = 0;
        int blocks = GetFileBlocks(card, fileInfo, &ipl);
        // The total covers header, comments, images and user data: with 64 bytes of comments, no
        // images and 1000 user bytes it is 16 + 64 + 1000 = 1080. The checksum stays 0 until
        // WriteHeaderData fills it in.
        d->mFileHeader = {uint32_t(kGcFileHeaderSize + ipl + fileInfo.fileByteSize), uint32_t(fileInfo.fileByteSize),
                          uint32_t(ipl), 0};
        // Over an existing file the new one is made beside it; the old one stays until the new one
        // is complete.
        CARDFileInfo existing;
        s32 found = RetryWhileBusy([&] { return CARDOpen(card.slot, name, &existing); });
        if (found == CARD_RESULT_READY)
        {
            CARDClose(&existing);
            d->mReplacing = true;
            CompanionOf(name, d->mCompanionName);
            // A companion left by an earlier attempt would make the create fail because the name
            // exists, so it is removed first. Finding none is the usual case and not an error.
            ICardResult stale =
                ConvertCardResult(RetryWhileBusy([&] { return CARDDelete(card.slot, d->mCompanionName); }));
            if (stale != CR_SUCCESS && stale != CR_NOFILE)
                return stale;
        }
        else if (found != CARD_RESULT_NOFILE)
            return ConvertCardResult(found);
        r = CreateLibraryFile(d, d->mReplacing ? d->mCompanionName : name, blocks);
    }
    else if (create)
        r = ConvertCardResult(NGCLaurelCreate(d));
    else if (library)
        r = ConvertCardResult(RetryWhileBusy([&] { return CARDOpen(card.slot, name, &d->mGcFileInfo); }));
    else
    {
        s32 opened;
        do
        {
            // The number is looked up again on each try, so the open does not rely on one found
            // before the pause.
            int number = -1;
            r = FindFileNumber(card, name, &number);
            if (r != CR_SUCCESS)
                return r;
            opened = CARDFastOpen(card.slot, number, &d->mGcFileInfo);
            if (opened == CARD_RESULT_BUSY)
                SleepOneMs();
        } while (opened == CARD_RESULT_BUSY);
        r = ConvertCardResult(opened);
    }
    if (r != CR_SUCCESS)
        return r;

    // Has to be set before the header is written or read, since WriteFile and ReadFile refuse a
    // descriptor that is not open. mWriteSystemData below likewise selects their buffered path.
    d->mOpen = true;
    d->fileNumber = d->mGcFileInfo.fileNo;
    RetryWhileBusy([&] { return CARDGetStatus(card.slot, d->mGcFileInfo.fileNo, &d->mGcCardStat); });
    if (!library)
    {
        d->mWriteSystemData = false;
        *handle = d;
        return CR_SUCCESS;
    }
    d->mWriteSystemData = true;
    if (create)
        r = WriteHeaderData(d) == 0 ? CR_SUCCESS : CR_ERROR;
    else
        r = OpenLibraryFile(d, name);
    if (r == CR_SUCCESS)
    {
        *handle = d;
        return CR_SUCCESS;
    }
    CARDClose(&d->mGcFileInfo);
    d->mOpen = false;
    // The old file has not been touched so far, so removing the companion restores the card to
    // what it was.
    if (d->mReplacing)
        RetryWhileBusy([&] { return CARDDelete(card.slot, d->mCompanionName); });
    return r;
}

// Reads the header of a library-format file just opened and checks it against the file and the
// IPL data's sum.
ICardResult GCDriver::OpenLibraryFile(GcFileDescriptor *d, const char *)
{
    unsigned char bytes[kGcFileHeaderSize];
    int read = 0;
    // Leaves the position at byte 16, where VerifyIplDataChecksum has to start.
    ICardResult r = ReadFile(d, bytes, kGcFileHeaderSize, &read);
    if (r != CR_SUCCESS)
        return r;
    d->mFileHeader.mFileSize = GetBE32(bytes);
    d->mFileHeader.mUserDataSize = GetBE32(bytes + 4);
    d->mFileHeader.mIplDataSize = GetBE32(bytes + 8);
    d->mFileHeader.mIplDataChecksum = int32_t(GetBE32(bytes + 12));
    // The words come from the card: they must describe a file that fits the space it has.
    const GcFileHeader &h = d->mFileHeader;
    // Added in 64 bits, so large words from the card cannot wrap round to a total that seems to
    // match.
    uint64_t total = uint64_t(kGcFileHeaderSize) + h.mIplDataSize + h.mUserDataSize;
    if (h.mIplDataSize < uint32_t(kCommentsSize) || total != h.mFileSize ||
        total > uint64_t(uint32_t(d->mGcFileInfo.length)))
        return CR_CORRUPT;
    return VerifyIplDataChecksum(d);
}

// Writes the parts in the order of the file's layout, through WriteFile, so they are counted in
// mBytesWritten and may still be in the buffer on return. The first failure skips the rest.
ICardResult GCDriver::WriteHeaderData(GcFileDescriptor *d)
{
    // Has to come first: the sum is stored in the header, which is written before the data it
    // covers.
    RecordIplDataChecksum(d);
    const FileInfo &info = d->mFileInfo;
    unsigned char header[kGcFileHeaderSize];
    PutBE32(header, d->mFileHeader.mFileSize);
    PutBE32(header + 4, d->mFileHeader.mUserDataSize);
    PutBE32(header + 8, d->mFileHeader.mIplDataSize);
    PutBE32(header + 12, uint32_t(d->mFileHeader.mIplDataChecksum));
    bool ok = WriteFile(d, header, kGcFileHeaderSize) == CR_SUCCESS;
    char comment[MAX_COMMENT_LENGTH];
    // Each comment takes its full fixed length on the card, padded with zeros, so that the images
    // begin at the address given to the directory entry.
    memset(comment, 0, sizeof comment);
    if (info.comment1)
        memcpy(comment, info.comment1, size_t(std::clamp(info.sizeofcomment1, 0, MAX_COMMENT_LENGTH)));
    ok = ok && WriteFile(d, comment, MAX_COMMENT_LENGTH) == CR_SUCCESS;
    memset(comment, 0, sizeof comment);
    if (info.comment2)
        memcpy(comment, info.comment2, size_t(std::clamp(info.sizeofcomment2, 0, MAX_COMMENT_LENGTH)));
    ok = ok && WriteFile(d, comment, MAX_COMMENT_LENGTH) == CR_SUCCESS;
    if (ok && info.gcBannerDataInfo)
        ok = WriteFile(d, info.gcBannerDataInfo->imageData, GetBannerSize(info)) == CR_SUCCESS;
    if (ok && info.gcIconDataInfo)
        ok = WriteFile(d, info.gcIconDataInfo->imageData, GetIconSize(info)) == CR_SUCCESS;
    return ok ? CR_SUCCESS : CR_ERROR;
}

void GCDriver::RecordIplDataChecksum(GcFileDescriptor *d)
{
    // Sums only the bytes supplied, while VerifyIplDataChecksum sums the full length of the
    // comments. The two agree because the padding is zeros and adds nothing.
    const FileInfo &info = d->mFileInfo;
    int32_t sum = SignedSum(info.comment1, std::clamp(info.sizeofcomment1, 0, MAX_COMMENT_LENGTH));
    sum += SignedSum(info.comment2, std::clamp(info.sizeofcomment2, 0, MAX_COMMENT_LENGTH));
    if (info.gcBannerDataInfo)
        sum += SignedSum(info.gcBannerDataInfo->imageData, GetBannerSize(info));
    if (info.gcIconDataInfo)
        sum += SignedSum(info.gcIconDataInfo->imageData, GetIconSize(info));
    d->mFileHeader.mIplDataChecksum = sum;
}

// Sends the whole buffer to mFileSectorOffset and leaves that offset as it is. WriteFile moves it
// on only after success.
ICardResult GCDriver::WriteSector(GcFileDescriptor *d)
{
    return ConvertCardResult(
        RetryWhileBusy([&] { return CARDWrite(&d->mGcFileInfo, mpIOBuffer, mSectorSize, s32(d->mFileSectorOffset)); }));
}

// Replaces what the buffer holds, which is why ReadFile and Seek flush pending bytes first.
ICardResult GCDriver::ReadSector(GcFileDescriptor *d)
{
    return ConvertCardResult(
        RetryWhileBusy([&] { return CARDRead(&d->mGcFileInfo, mpIOBuffer, mSectorSize, s32(d->mFileSectorOffset)); }));
}

// Collects bytes in the sector buffer and sends each sector as it fills. With sectors of 8192
// bytes and 8000 already buffered, a write of 500 puts in 192, sends the sector and keeps 308 for
// later. Success therefore means accepted, not yet on the card; FlushWriteBuffer sends the rest.
ICardResult GCDriver::WriteFile(OpenFileDescriptor *handle, const void *data, int length, int *written)
{
    GcFileDescriptor *d = ConvertFileHandleToDescriptor(handle);
    if (written)
        *written = 0;
    if (d == nullptr || !d->mOpen || length < 0 || (data == nullptr && length > 0))
        return CR_ERROR;
    if (!d->mWriteSystemData)
        return NGCLaurelWrite(d, data, length, written);
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    int consumed = 0;
    // The bytes of this call that a failed sector held are not written.
    int sectorStart = 0;
    while (consumed < length)
    {
        int n = std::min(length - consumed, mSectorSize - int(d->mBufferOffset));
        memcpy(mpIOBuffer + d->mBufferOffset, bytes + consumed, size_t(n));
        d->mBufferOffset += n;
        consumed += n;
        d->mNeedFlush = 1;
        if (d->mBufferOffset < mSectorSize)
            break;
        ICardResult r = WriteSector(d);
        if (r != CR_SUCCESS)
        {
            // Reports only the bytes of this call that went out with earlier sectors: if the first
            // sector it fills fails, that is 0, though some bytes were already copied into the
            // buffer.
            if (written)
                *written = sectorStart;
            d->mBytesWritten += sectorStart;
            // The first failure is kept, and later writes that succeed do not clear it. CloseFile
            // returns it, so a caller who ignores the result here still learns of it.
            if (d->mWriteFailure == CR_SUCCESS)
                d->mWriteFailure = r;
            return r;
        }
        d->mNeedFlush = 0;
        d->mBufferOffset = 0;
        d->mFileSectorOffset += mSectorSize;
        // The next sector starts from zeros, so if it is only partly filled it carries nothing
        // over from this one.
        memset(mpIOBuffer, 0, size_t(mSectorSize));
        sectorStart = consumed;
    }
    if (written)
        *written = consumed;
    d->mBytesWritten += consumed;
    return CR_SUCCESS;
}

// Sends a partly filled sector but keeps the buffer and both offsets, so a following write goes on
// filling the same sector and sends it again. With nothing in the buffer it succeeds at once.
ICardResult GCDriver::FlushWriteBuffer(OpenFileDescriptor *handle)
{
    GcFileDescriptor *d = ConvertFileHandleToDescriptor(handle);
    if (d == nullptr)
        return CR_ERROR;
    if (d->mBufferOffset == 0)
        return CR_SUCCESS;
    ICardResult r = WriteSector(d);
    if (r == CR_SUCCESS)
        d->mNeedFlush = 0;
    return r;
}

// Sets the directory entry that tells the console where the comments and images are and how to
// show them. It works by file number, so CloseFile can call it after the file is closed. Returns
// 0, or -1 if the card call fails.
int GCDriver::SetHeaderInfo(GcFileDescriptor *d)
{
    const FileInfo &info = d->mFileInfo;
    CARDStat stat{};
    stat.commentAddr = kCommentAddress;
    stat.iconAddr = kIconAddress;
    u8 banner = 0;
    if (info.gcBannerDataInfo)
        banner = info.gcBannerDataInfo->imageFormat == GCIF_CI8 ? 1 : 2;
    stat.bannerFormat = u8((stat.bannerFormat & ~CARD_STAT_BANNER_MASK) | banner);
    if (const GCIconDataInfo *icon = info.gcIconDataInfo)
    {
        if (icon->animationLoop == GCIL_BACK_AND_FORTH)
            stat.bannerFormat |= CARD_STAT_ANIM_BOUNCE;
        else if (icon->animationLoop == GCIL_REPEAT)
            stat.bannerFormat &= u8(~CARD_STAT_ANIM_BOUNCE);
        int frames = IconFrames(info);
        // Format and speed take two bits per frame, the first frame lowest. Three CI8 frames give
        // a format of 1 + 4 + 16 = 0x15; pauses of 12 and then 4 frames give a speed of 3 + (1 <<
        // 2) = 7. The zero bits after the last frame end the animation.
        for (int i = 0; i < frames; ++i)
        {
            u16 format = icon->imageFormat == GCIF_RGB5A3 ? 2 : 1;
            u16 speed = 2;
            if (icon->animationPause[i] == GCIS_12FRAMES)
                speed = 3;
            else if (icon->animationPause[i] == GCIS_4FRAMES)
                speed = 1;
            stat.iconFormat = u16(stat.iconFormat | format << (2 * i));
            stat.iconSpeed = u16(stat.iconSpeed | speed << (2 * i));
        }
        // The end of the animation.
        if (frames < kMaxIconFrames)
        {
            stat.iconFormat = u16(stat.iconFormat & ~(3u << (2 * frames)));
            stat.iconSpeed = u16(stat.iconSpeed & ~(3u << (2 * frames)));
        }
    }
    s32 r = RetryWhileBusy([&] { return CARDSetStatus(d->mCardID.slot, d->mGcFileInfo.fileNo, &stat); });
    return r == CARD_RESULT_READY ? 0 : -1;
}

// Reads through the sector buffer from the current position. A null destination moves the position
// and loads the sectors without copying. On an error, read holds the bytes obtained before it. The
// limit is the file's length on the card, which is whole sectors and so can lie beyond the end of
// the user data.
ICardResult GCDriver::ReadFile(OpenFileDescriptor *handle, void *destination, int length, int *read)
{
    GcFileDescriptor *d = ConvertFileHandleToDescriptor(handle);
    if (read)
        *read = 0;
    if (d == nullptr || !d->mOpen || length < 0)
        return CR_ERROR;
    if (!d->mWriteSystemData)
        return NGCLaurelRead(d, destination, length, read);
    if (d->mNeedFlush)
    {
        ICardResult r = FlushWriteBuffer(d);
        if (r != CR_SUCCESS)
            return r;
    }
    unsigned char *out = static_cast<unsigned char *>(destination);
    int consumed = 0;
    ICardResult r = CR_SUCCESS;
    while (consumed < length)
    {
        // Once a sector is loaded, mFileSectorOffset already points to the next one, so a sector
        // is taken off. With sectors of 8192 bytes, after the first 16 bytes the offsets are 8192
        // and 16, and the position is 8192 - 8192 + 16 = 16.
        long position =
            (d->readNextSector ? d->mFileSectorOffset : d->mFileSectorOffset - mSectorSize) + d->mBufferOffset;
        if (position < 0 || position >= long(d->mGcFileInfo.length))
        {
            r = CR_RANGE_ERROR;
            break;
        }
        if (d->readNextSector)
        {
            r = ReadSector(d);
            if (r != CR_SUCCESS)
                break;
            d->readNextSector = false;
            d->mFileSectorOffset += mSectorSize;
        }
        int n = std::min(length - consumed, mSectorSize - int(d->mBufferOffset));
        if (out)
            memcpy(out + consumed, mpIOBuffer + d->mBufferOffset, size_t(n));
        d->mBufferOffset += n;
        consumed += n;
        if (d->mBufferOffset == mSectorSize)
        {
            // The next sector is loaded only when more bytes are asked for, so reading exactly to
            // the end of the file does not fail, and the buffer still holds the sector just
            // finished.
            d->readNextSector = true;
            d->mBufferOffset = 0;
        }
    }
    if (read)
        *read = consumed;
    return r;
}

// Expects the position right after the header and leaves it at the first byte of user data.
ICardResult GCDriver::VerifyIplDataChecksum(GcFileDescriptor *d)
{
    int32_t sum = 0;
    long remaining = long(d->mFileHeader.mIplDataSize);
    while (remaining > 0)
    {
        // One step never passes the end of the buffered sector, so the bytes are summed in place.
        int step = int(std::min<long>(remaining, mSectorSize - d->mBufferOffset));
        // Taken before the read, which moves mBufferOffset on and sets it back to 0 at the end of
        // a sector.
        long at = d->mBufferOffset;
        int read = 0;
        ICardResult r = ReadFile(d, nullptr, step, &read);
        if (r != CR_SUCCESS)
            return r;
        sum += SignedSum(mpIOBuffer + at, step);
        remaining -= step;
    }
    return sum == d->mFileHeader.mIplDataChecksum ? CR_SUCCESS : CR_CORRUPT;
}

// Moves within the file without reading. SF_SET counts from the start of the user data: with 64
// bytes of comments and no images, offset 0 is byte 16 + 64 = 80. The remaining origin counts back
// from the end of the file as recorded in its header. A target out of range leaves the position
// unchanged.
ICardResult GCDriver::Seek(OpenFileDescriptor *handle, long offset, SeekFrom origin)
{
    GcFileDescriptor *d = ConvertFileHandleToDescriptor(handle);
    if (d == nullptr || !d->mOpen)
        return CR_ERROR;
    if (!d->mWriteSystemData)
        return NGCLaurelSeek(d, offset, origin);
    if (d->mNeedFlush)
    {
        ICardResult r = FlushWriteBuffer(d);
        if (r != CR_SUCCESS)
            return r;
    }
    long current = (d->readNextSector ? d->mFileSectorOffset : d->mFileSectorOffset - mSectorSize) + d->mBufferOffset;
    long target;
    if (origin == SF_SET)
        target = long(kGcFileHeaderSize) + long(d->mFileHeader.mIplDataSize) + offset;
    else if (origin == SF_CUR)
        target = current + offset;
    else
        target = long(d->mFileHeader.mFileSize) - offset;
    if (target < 0 || target >= long(d->mGcFileInfo.length))
        return CR_RANGE_ERROR;
    d->mFileSectorOffset = target - target % mSectorSize;
    d->mBufferOffset = target % mSectorSize;
    // The sector is loaded again even if the target lies in the one already buffered.
    d->readNextSector = true;
    return CR_SUCCESS;
}

// Opens the file afresh in a free descriptor and tests it from its bytes on the card: header,
// comment and image sum, user data size and save record. Both the test and the close must succeed.
ICardResult GCDriver::VerifyClosedFile(CardID card, const char *name, const FileInfo &fileInfo)
{
    GcFileDescriptor *d = FindFreeFileDescriptor();
    if (d == nullptr)
        return CR_ERROR;
    FileInfo check = fileInfo;
    check.fileName = name;
    d->Init(card, check, FOM_READ);
    ICardResult r = ConvertCardResult(RetryWhileBusy([&] { return CARDOpen(card.slot, name, &d->mGcFileInfo); }));
    if (r != CR_SUCCESS)
        return r;
    d->mOpen = true;
    d->mWriteSystemData = true;
    r = OpenLibraryFile(d, name);
    if (r == CR_SUCCESS && d->mFileHeader.mUserDataSize != uint32_t(fileInfo.fileByteSize))
        r = CR_CORRUPT;
    if (r == CR_SUCCESS)
        r = VerifySaveRecord(d);
    ICardResult closed = ConvertCardResult(CARDClose(&d->mGcFileInfo));
    d->mOpen = false;
    return r != CR_SUCCESS ? r : closed;
}

// The user data read back as a load reads it: its "MC02" record and both parts' checksums.
ICardResult GCDriver::VerifySaveRecord(GcFileDescriptor *d)
{
    // OpenLibraryFile has already limited this size to the file's length. A replace therefore
    // succeeds only if the user data begins with a valid save record made for this allocated
    // length; empty user data fails too.
    const uint32_t size = d->mFileHeader.mUserDataSize;
    std::vector<unsigned char> user(size);
    int read = 0;
    ICardResult r = Seek(d, 0, SF_SET);
    if (r == CR_SUCCESS)
        r = ReadFile(d, user.data(), int(size), &read);
    if (r != CR_SUCCESS)
        return r;
    if (read != int(size) || !CheckSaveRecord(user.data(), int(size), uint32_t(d->mGcFileInfo.length), nullptr,
                                              nullptr, nullptr))
        return CR_CORRUPT;
    return CR_SUCCESS;
}

// The companion is complete: it is read back, then the old file goes and the companion takes its
// name. Until the old file is gone a failure removes the companion; after that the companion is
// the only copy, and a mount finishes the rename.
ICardResult GCDriver::FinishReplace(GcFileDescriptor *d)
{
    // Everything needed is copied first: the descriptor is already marked closed, so
    // VerifyClosedFile may pick this same slot and clear it.
    CardID card = d->mCardID;
    FileInfo info = d->mFileInfo;
    char companion[CARD_FILENAME_MAX];
    memcpy(companion, d->mCompanionName, sizeof companion);
    ICardResult r = VerifyClosedFile(card, companion, info);
    if (r == CR_SUCCESS)
        r = DeleteFile(card, info);
    if (r != CR_SUCCESS)
    {
        RetryWhileBusy([&] { return CARDDelete(card.slot, companion); });
        return r;
    }
    return ConvertCardResult(RetryWhileBusy([&] { return CARDRename(card.slot, companion, info.fileName); }));
}

// Files opened for reading and files without the library format are just closed. A created library
// file is flushed, closed, given its directory entry and, when replacing, put in the old file's
// place. The result counts: a save is complete only if this returns CR_SUCCESS.
ICardResult GCDriver::CloseFile(OpenFileDescriptor *handle)
{
    GcFileDescriptor *d = ConvertFileHandleToDescriptor(handle);
    if (d == nullptr || !d->mOpen)
        return CR_ERROR;
    if (!d->mWriteSystemData)
    {
        ICardResult r = NGCLaurelClose(d);
        d->mOpen = false;
        return r;
    }
    if ((d->mMode & FOM_CREATE) == 0)
    {
        ICardResult r = ConvertCardResult(RetryWhileBusy([&] { return CARDClose(&d->mGcFileInfo); }));
        d->mOpen = false;
        return r;
    }
    // After a failed write nothing more is flushed, but the file is closed all the same, and the
    // write's error takes precedence over the result of the close.
    ICardResult flushed = d->mWriteFailure != CR_SUCCESS ? d->mWriteFailure : FlushWriteBuffer(d);
    ICardResult r = ConvertCardResult(RetryWhileBusy([&] { return CARDClose(&d->mGcFileInfo); }));
    if (flushed != CR_SUCCESS)
        r = flushed;
    // Both numbers include the header, comments and images, so in the example of 1080 bytes a
    // caller who wrote only 900 of the 1000 user bytes has 980. The replace is then dropped and
    // the old file stays.
    if (r == CR_SUCCESS && d->mReplacing && d->mBytesWritten < long(d->mFileHeader.mFileSize))
        r = CR_ERROR;
    if (r == CR_SUCCESS && SetHeaderInfo(d) != 0)
        r = CR_ERROR;
    // Frees the slot before FinishReplace, whose check needs a free descriptor.
    d->mOpen = false;
    if (!d->mReplacing)
        return r;
    if (r != CR_SUCCESS)
    {
        RetryWhileBusy([&] { return CARDDelete(d->mCardID.slot, d->mCompanionName); });
        return r;
    }
    return FinishReplace(d);
}

// Gives up a library file being created: buffered bytes are dropped and the file is deleted. When
// replacing, that is the companion, and the old file remains. Other handles are closed as usual.
ICardResult GCDriver::AbandonFile(OpenFileDescriptor *handle)
{
    GcFileDescriptor *d = ConvertFileHandleToDescriptor(handle);
    if (d == nullptr || !d->mOpen)
        return CR_ERROR;
    if (!d->mWriteSystemData || (d->mMode & FOM_CREATE) == 0)
        return CloseFile(handle);
    RetryWhileBusy([&] { return CARDClose(&d->mGcFileInfo); });
    d->mOpen = false;
    const char *made = d->mReplacing ? d->mCompanionName : d->mFileInfo.fileName;
    return ConvertCardResult(RetryWhileBusy([&] { return CARDDelete(d->mCardID.slot, made); }));
}

// Returns the size passed in when the file was opened, not one read from the card, and -1 for a
// handle that is not from the pool.
int GCDriver::GetOpenFileSize(OpenFileDescriptor *handle)
{
    GcFileDescriptor *d = ConvertFileHandleToDescriptor(handle);
    return d ? d->mFileInfo.fileByteSize : -1;
}

// The library counts free space in bytes, which is turned into sectors here. A busy card is not
// retried and gives CR_ERROR like other failures.
ICardResult GCDriver::GetFreeCardSpace(CardID card, int *freeBlocks, int *freeFiles)
{
    s32 bytes = 0;
    s32 files = 0;
    if (CARDFreeBlocks(card.slot, &bytes, &files) != CARD_RESULT_READY)
        return CR_ERROR;
    if (freeBlocks)
        *freeBlocks = bytes / mSectorSize;
    if (freeFiles)
        *freeFiles = files;
    return CR_SUCCESS;
}

// Library files are deleted by name, others by number, which is looked up again on each try. The
// pause comes before the test, so even a delete that succeeds at once waits one step.
ICardResult GCDriver::DeleteFile(CardID card, const FileInfo &fileInfo)
{
    ICardResult r;
    do
    {
        if (card.systemData == NGCSD_LIBRARY)
            r = ConvertCardResult(CARDDelete(card.slot, fileInfo.fileName));
        else
        {
            int number = -1;
            r = FindFileNumber(card, fileInfo.fileName, &number);
            if (r == CR_SUCCESS)
                r = ConvertCardResult(CARDFastDelete(card.slot, number));
        }
        SleepOneMs();
    } while (r == CR_BUSY);
    return r;
}

ICardResult GCDriver::FormatCard(CardID card)
{
    return ConvertCardResult(RetryWhileBusy([&] { return CARDFormat(card.slot); }));
}

bool GCDriver::IsOurFile(const char *gameName, const char *company) const
{
    return memcmp(gameName, mDiskIDGameName, 4) == 0 && memcmp(company, mDiskIDCompany, 2) == 0;
}

// Starts a listing and returns its first file. The driver keeps the pointer, so findInfo must stay
// alive for as long as FindNext is called.
ICardResult GCDriver::FindFirst(CardID card, FindInfoStruct *findInfo)
{
    if (findInfo == nullptr)
        return CR_ERROR;
    *findInfo = FindInfoStruct{};
    findInfo->cardID = card;
    findInfo->fileID = 0;
    mpFindInfo = findInfo;
    return FindNext();
}

// Returns the next file of the listing, or CR_NOFILE at the end. fileName points into mFindStat,
// so the next call overwrites the name; a caller who needs it longer must copy it.
ICardResult GCDriver::FindNext()
{
    FindInfoStruct *f = mpFindInfo;
    if (f == nullptr)
        return CR_ERROR;
    while (f->fileID <= kLastFileNumber)
    {
        // The number moves on before the entry is examined, so an entry that is skipped or cannot
        // be read is not visited again.
        int fileNo = f->fileID++;
        s32 r = RetryWhileBusy([&] { return CARDGetStatus(f->cardID.slot, fileNo, &mFindStat); });
        if (r != CARD_RESULT_READY)
            continue;
        mFindStat.fileName[CARD_FILENAME_MAX - 1] = '\0';
        const char *game = reinterpret_cast<const char *>(mFindStat.gameName);
        const char *company = reinterpret_cast<const char *>(mFindStat.company);
        // Companions of this game are unfinished replaces and are kept out of the listing. A
        // marked name from another game is listed.
        if (IsCompanionName(mFindStat.fileName) && IsOurFile(game, company))
            continue;
        f->fileName = mFindStat.fileName;
        f->fileSize = int(mFindStat.length);
        f->userDataOffset = mFindStat.offsetData;
        f->time = int(mFindStat.time);
        memcpy(f->gameName, game, 4);
        memcpy(f->company, company, 2);
        return CR_SUCCESS;
    }
    return CR_NOFILE;
}

ICardResult GCDriver::SetAttributes(CardID card, const char *fileName, uint8_t attribute)
{
    int number = -1;
    ICardResult r = FindFileNumber(card, fileName, &number);
    if (r != CR_SUCCESS)
        return r;
    s32 set;
    // Repeated while busy without a sleep, as the library always did.
    while ((set = CARDSetAttributes(card.slot, number, attribute)) == CARD_RESULT_BUSY)
    {
    }
    return ConvertCardResult(set);
}

// Searches the directory for the name; *number stays -1 unless it is found. Empty entries and ones
// without permission are passed over, while other errors end the search, so a removed card is not
// reported as a missing file.
ICardResult GCDriver::FindFileNumber(CardID card, const char *fileName, int *number)
{
    *number = -1;
    if (fileName == nullptr)
        return CR_NOFILE;
    for (int fileNo = 0; fileNo <= kLastFileNumber; ++fileNo)
    {
        CARDStat stat;
        s32 r = RetryWhileBusy([&] { return CARDGetStatus(card.slot, fileNo, &stat); });
        if (r == CARD_RESULT_READY)
        {
            // The length limit is needed because a name that fills its field has no terminator.
            if (strncmp(stat.fileName, fileName, CARD_FILENAME_MAX) == 0)
            {
                *number = fileNo;
                return CR_SUCCESS;
            }
        }
        else if (r != CARD_RESULT_NOFILE && r != CARD_RESULT_NOPERM)
            return ConvertCardResult(r);
    }
    return CR_NOFILE;
}

// Creates a file without header or images. The byte size goes to the card unrounded, so it must
// already be a whole number of sectors. mErrorCode records the outcome as 0 or a negative code,
// with -10 for results not listed, while OpenFile converts the returned card result.
int32_t GCDriver::NGCLaurelCreate(GcFileDescriptor *d)
{
    s32 r = RetryWhileBusy(
        [&] {
            return CARDCreate(d->mCardID.slot, d->mFileInfo.fileName, u32(d->mFileInfo.fileByteSize), &d->mGcFileInfo);
        });
    switch (r)
    {
        case CARD_RESULT_READY:
            d->mErrorCode = 0;
            d->mWriteSystemData = false;
            break;
        case CARD_RESULT_FATAL_ERROR:
            d->mErrorCode = -1;
            break;
        case CARD_RESULT_NOCARD:
            d->mErrorCode = -2;
            break;
        case CARD_RESULT_EXIST:
            d->mErrorCode = -4;
            break;
        case CARD_RESULT_NOENT:
            d->mErrorCode = -5;
            break;
        case CARD_RESULT_INSSPACE:
            d->mErrorCode = -6;
            break;
        case CARD_RESULT_NAMETOOLONG:
            d->mErrorCode = -7;
            break;
        case CARD_RESULT_IOERROR:
            d->mErrorCode = -8;
            break;
        default:
            d->mErrorCode = -10;
            break;
    }
    return r;
}

// Reads straight into the caller's memory, with mFileSectorOffset as a plain byte position. The
// address, length and position must therefore meet CARDRead's own rules, such as the 32-byte
// alignment. The position moves only on success.
ICardResult GCDriver::NGCLaurelRead(GcFileDescriptor *d, void *destination, int length, int *read)
{
    s32 r = RetryWhileBusy([&] { return CARDRead(&d->mGcFileInfo, destination, length, s32(d->mFileSectorOffset)); });
    if (r != CARD_RESULT_READY)
        return ConvertCardResult(r);
    d->mFileSectorOffset += length;
    if (read)
        *read = length;
    return CR_SUCCESS;
}

// The counterpart of NGCLaurelRead: nothing is buffered, so length and position must be whole
// sectors, as CARDWrite requires.
ICardResult GCDriver::NGCLaurelWrite(GcFileDescriptor *d, const void *data, int length, int *written)
{
    s32 r = RetryWhileBusy([&] { return CARDWrite(&d->mGcFileInfo, data, length, s32(d->mFileSectorOffset)); });
    if (r != CARD_RESULT_READY)
        return ConvertCardResult(r);
    d->mFileSectorOffset += length;
    if (written)
        *written = length;
    return CR_SUCCESS;
}

// Offset 0 is the first byte of the file here, since there is no header to step over as in Seek.
ICardResult GCDriver::NGCLaurelSeek(GcFileDescriptor *d, long offset, SeekFrom origin)
{
    if (origin == SF_SET)
        d->mFileSectorOffset = offset;
    else if (origin == SF_CUR)
        d->mFileSectorOffset += offset;
    if (d->mFileSectorOffset < 0 || d->mFileSectorOffset >= long(d->mGcFileInfo.length))
        return CR_RANGE_ERROR;
    return CR_SUCCESS;
}

ICardResult GCDriver::NGCLaurelClose(GcFileDescriptor *d)
{
    ICardResult r = ConvertCardResult(RetryWhileBusy([&] { return CARDClose(&d->mGcFileInfo); }));
    if (r == CR_SUCCESS)
        d->mOpen = false;
    return r;
}

// Given to CARDMount and called by the library when the card is pulled out. It clears only the
// presence flag; mMounted stays set until Unmount or the next Mount.
void GCDriver::CardRemovalCallback(int32_t, int32_t)
{
    mIsCardPresent = 0;
}
} // namespace Ternmc
