/*
 * Runs the gameplay data from start-up through streaming to the begin, update and end of a
 * session. Init expands the compressed pack image, sorts its entries into a vault table, loads the
 * resident vault and preloads the others into a temporary pool. InitializeRaceStreaming then sizes
 * the two slots from the measured footprints and drops the start-up data; from there LoadVaultSync
 * reads vaults out of the pack file. BeginGameplay creates, connects and starts the objects of the
 * loaded vaults, and EndGameplay destroys them. A start-up step that fails sets the error and
 * returns, leaving the destructor to free what was acquired.
 */
#include "gameplay/gmanager.h"

#include "attrib/asset.h"
#include "attrib/database.h"
#include "attrib/export_policy.h"
#include "attrib/vault.h"
#include "attrib/vault_pack.h"
#include "base/bprintf.h"
#include "base/bptr32.h"
#include "base/memory_pool.h"
#include "core/platform.h"
#include "data/bfile.h"
#include "data/compressed_container.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmessages.h"
#include "gameplay/gvault.h"
#include "gameplay/race_database_entry.h"
#include "host/host_options.h"
#include "main/config_item.h"
#include "track/rain.h"
#include "track/world_service.h"
#include "world/wcollision_assets.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

GManager *GManager::mObj = nullptr;

namespace
{
constexpr int kPackImageAllocFlags = GManager::kPackImagePool | ALLOC_FLAG_TOP | (64 << ALLOC_ALIGNMENT_SHIFT);
constexpr int kSlotAllocFlags = MAIN_MEMORY_POOL | (16 << ALLOC_ALIGNMENT_SHIFT);
const uint32_t kAutoStartKey = Attrib::StringToKey("AutoStart");
const uint32_t kFreeRoamOnlyKey = Attrib::StringToKey("FreeRoamOnly");

// A pool that cannot serve a request stops the program: sizes that come from the pack are
// tried only where they fit.
void *MallocIfItFits(unsigned int bytes, int flags)
{
    constexpr unsigned int kMargin = 256; // header and alignment
    // The upper limit keeps bytes + kMargin inside an int, so the cast cannot turn negative and
    // pass the comparison: the largest request let through is 0x7FFFFEFF, which makes 0x7FFFFFFF
    // with the margin. Zero bytes give null as well.
    if (bytes == 0 || bytes > 0x7FFFFFFFu - kMargin || bLargestMalloc(flags) < static_cast<int>(bytes + kMargin))
        return nullptr;
    return bMalloc(static_cast<int>(bytes), flags);
}

// Pool 7 is lent by the track streamer; a block it cannot hold comes from the top of the main pool.
void *AllocateFromTrackPool(unsigned int bytes)
{
    void *block = MallocIfItFits(bytes, kPackImageAllocFlags);
    if (block == nullptr)
        block = MallocIfItFits(bytes, MAIN_MEMORY_POOL | ALLOC_FLAG_TOP | (64 << ALLOC_ALIGNMENT_SHIFT));
    return block;
}

uint32_t ReadWord(const Attrib::Instance &instance, uint32_t key)
{
    return *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(instance, key, 0, 4));
}
} // namespace

bool GManager::Init(const char *packFileName, Attrib::VaultError *error)
{
    Attrib::VaultError local;
    Attrib::VaultError &e = error ? *error : local;
    // A second call keeps the manager there is and ignores the new pack name.
    if (mObj)
        return true;
    // mObj is set before the vaults load, so code run by InitializeVaults can reach the manager
    // through Get(). The constructor itself still runs with mObj null.
    mObj = new GManager(packFileName);
    if (!mObj->InitializeVaults(&e))
    {
        Shutdown();
        return false;
    }
    return true;
}

void GManager::Shutdown()
{
    delete mObj;
    mObj = nullptr;
}

// The pack name is kept as a pointer, not copied, and is used again whenever a vault is streamed,
// so the caller's string must outlive the manager. A missing database or class is only noted as
// null here, since a constructor cannot report it; InitializeVaults refuses a null gameplay class.
GManager::GManager(const char *packFileName)
    : UTL::COM::Object(1), IVehicleCache(this), mVaultPackFileName(packFileName)
{
    mGameplayClass =
        Attrib::Database::sThis ? Attrib::Database::sThis->GetClass(Attrib::StringToKey("gameplay")) : nullptr;
    mMilestoneClass =
        Attrib::Database::sThis ? Attrib::Database::sThis->GetClass(Attrib::StringToKey("milestonetypes")) : nullptr;
    mActiveCharacters.reserve(16);
    AllocateObjectStateStorage();
    ResetAllGameplayData();
}

// Also runs on a half-built manager when InitializeVaults fails, which is why steps such as
// UnloadTransientVaults, ReleaseStartupData and DestroyVaults test their pointers and counts. The
// vault table goes after every unload, because the unload steps look their vaults up in it.
GManager::~GManager()
{
    mActiveCharacters.clear();
    ReleaseSpeedTraps();
    ReleaseMilestones();
    FreeAllIcons();
    ClearStockCars();
    // Streamed vaults keep their attribute objects in the slots: they go before the slots do.
    GetAvailableRaceSlot();
    GetAvailableBinSlot();
    UnloadTransientVaults();
    ReleaseStartupData(0);
    UnloadCoreVault();
    ReleaseIcons();
    ReleaseInstanceMap();
    ReleaseStreamingBuffers();
    ReleaseObjectStateStorage();
    DestroyVaults();
    if (mVaultPackFile)
        bClose(mVaultPackFile);
    mVaultPackFile = nullptr;
    if (mObj == this)
        mObj = nullptr;
}

// The error pointer must not be null; Init always passes one. The steps depend on each other: the
// image supplies the entries, the class needs its large table before collections are loaded into
// it, and the vault table must exist before a vault can be found by name.
bool GManager::InitializeVaults(Attrib::VaultError *error)
{
    Attrib::VaultError &e = *error;
    if (mGameplayClass == nullptr)
    {
        e.Set(Attrib::kVaultMissing, 0, "%s: the attribute database has no class \"gameplay\"", mVaultPackFileName);
        return false;
    }
    if (!ReadPackImage(e) || !CheckPackFile(e))
        return false;
    const unsigned int tableBytes = kClassTempTableNodes * Attrib::Class::GetTableNodeSize();
    mClassTempBuffer = bMalloc(static_cast<int>(tableBytes), MAIN_MEMORY_POOL | ALLOC_FLAG_TOP);
    if (mClassTempBuffer == nullptr)
    {
        e.Set(Attrib::kVaultBadImage, 0, "%s: no memory for the class table", mVaultPackFileName);
        return false;
    }
    mGameplayClass->SetTableBuffer(mClassTempBuffer, tableBytes);
    if (!BuildVaultTable(e) || !LoadCoreVault(e) || !PreloadTransientVaults(e))
        return false;
    // Records of the pack's vaults come from both files: the line names both.
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        if (const Attrib::Vault *vault = mVaults[i].GetAttribVault())
            ReportRefusedRecords(*vault, mVaultPackFileName, mPackImageName);
    }
    // This pass and those below run while the temporary pool is still open.
    // InitializeRaceStreaming unloads the transient vaults later, so work that needs the data of
    // the whole pack belongs before that call.
    FindKeyReductionShifts();
    AllocateIcons();
    // The milestones read from the tracked values which way is better.
    ResetMilestoneTrackingInfo();
    AllocateMilestones();
    AllocateSpeedTraps();
    FindBountySpawnPoints();
    RefreshZoneIcons();
    RefreshTrackMarkerIcons();
    return true;
}

bool GManager::ReadPackImage(Attrib::VaultError &e)
{
    const size_t length = strlen(mVaultPackFileName);
    // The name and its terminator must fit the 128-byte buffer, so 127 characters is the longest
    // accepted.
    if (length >= sizeof(mPackImageName))
    {
        e.Set(Attrib::kVaultBadPack, 0, "%s: pack name too long", mVaultPackFileName);
        return false;
    }
    memcpy(mPackImageName, mVaultPackFileName, length + 1);
    // Swaps the first ".BIN", in any case, for ".LZC" of the same length, so the buffer cannot
    // overflow. "GAMEPLAY.BIN" has 12 characters and matches at i = 8, the last position the bound
    // allows. A name without ".BIN" is read unchanged.
    for (size_t i = 0; i + 4 <= length; ++i)
    {
        if (strncasecmp(mPackImageName + i, ".BIN", 4) == 0)
        {
            memcpy(mPackImageName + i, ".LZC", 4);
            break;
        }
    }
    int size = 0;
    unsigned char *container = static_cast<unsigned char *>(bGetFile(mPackImageName, &size, 0));
    if (container == nullptr)
    {
        e.Set(Attrib::kVaultBadPack, 0, "%s: cannot be read", mPackImageName);
        return false;
    }
    LZHeader header;
    // Besides a valid container, the expanded size must hold at least a pack header. This also
    // means it is never 0, which the check after expansion relies on.
    if (!LZReadHeader(container, static_cast<unsigned>(size), &header) || !LZValidHeader(&header) ||
        header.UncompressedSize < sizeof(AttribVaultPackHeader))
    {
        e.Set(Attrib::kVaultBadPack, 0, "%s: no compressed vault pack", mPackImageName);
        bFree(container);
        return false;
    }
    mLoadingPackImage = static_cast<unsigned char *>(AllocateFromTrackPool(header.UncompressedSize));
    // Without memory the result is 0, which cannot equal the expected size, so a failed allocation
    // and a failed expansion share one error path. The container is freed before that test and so
    // needs no further release on either path.
    const int expanded = mLoadingPackImage ? LZDecompress(container, static_cast<unsigned>(size), mLoadingPackImage,
                                                          header.UncompressedSize)
                                           : 0;
    bFree(container);
    if (expanded != static_cast<int>(header.UncompressedSize))
    {
        e.Set(Attrib::kVaultBadPack, 0, "%s: the %u-byte pack does not expand (%d)", mPackImageName,
              header.UncompressedSize, expanded);
        return false;
    }
    // Stored in the member before Open is tried, so that ReleaseStartupData also deletes it when
    // the image is refused.
    mPackImage = new AttribVaultPackImage;
    return mPackImage->Open(mLoadingPackImage, header.UncompressedSize, mPackImageName, &e);
}

// The entries come from the expanded image, but their offsets are used later by StreamIntoSlot to
// seek in the pack file itself. Checking every range against the file's size here makes a
// mismatched pair of files fail at start-up and not in the middle of a session.
bool GManager::CheckPackFile(Attrib::VaultError &e) const
{
    const int fileSize = bFileSize(mVaultPackFileName);
    if (fileSize < 0)
    {
        e.Set(Attrib::kVaultBadPack, 0, "%s: missing", mVaultPackFileName);
        return false;
    }
    for (unsigned int i = 0; i < mPackImage->GetNumEntries(); ++i)
    {
        const AttribVaultPackEntry &entry = mPackImage->GetEntry(i);
        const uint32_t at = static_cast<uint32_t>(sizeof(AttribVaultPackHeader) + i * sizeof(AttribVaultPackEntry));
        // The sums are made in 64 bits because 32 would wrap: offset 0xFFFFFFF0 plus size 0x20
        // would give 0x10 and pass as inside the file.
        if (uint64_t(entry.mBinOffset) + entry.mBinSize > uint64_t(fileSize) ||
            uint64_t(entry.mVltOffset) + entry.mVltSize > uint64_t(fileSize))
        {
            e.Set(Attrib::kVaultBadPack, at, "%s: entry %u (\"%s\", offset %u): images lie outside the %d-byte file",
                  mVaultPackFileName, i, mPackImage->GetVaultName(i), at, fileSize);
            return false;
        }
    }
    return true;
}

bool GManager::BuildVaultTable(Attrib::VaultError &e)
{
    const AttribVaultPackHeader *header = reinterpret_cast<const AttribVaultPackHeader *>(mLoadingPackImage);
    const unsigned int namesSize = header->mStringBlockSize;
    // The names are copied because the image is freed after start-up, while each GVault is given a
    // pointer into this block. An empty string block still allocates one byte.
    mVaultNameStrings = static_cast<char *>(bMalloc(static_cast<int>(namesSize ? namesSize : 1), MAIN_MEMORY_POOL));
    if (namesSize)
        memcpy(mVaultNameStrings, mLoadingPackImage + header->mStringBlockOffset, namesSize);
    mVaultCount = mPackImage->GetNumEntries();
    // The look-up by name is a binary search: the table is kept in name order even when the pack
    // lists its entries otherwise.
    std::vector<unsigned int> order(mVaultCount);
    for (unsigned int i = 0; i < mVaultCount; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](unsigned int a, unsigned int b)
                     { return strcmp(mPackImage->GetVaultName(a), mPackImage->GetVaultName(b)) < 0; });
    for (unsigned int i = 1; i < mVaultCount; ++i)
    {
        // Sorting puts equal names side by side, so comparing neighbours is enough to find a
        // duplicate. Because the sort is stable, order[i] is the later of the two in the pack, and
        // that entry is the one reported.
        if (strcmp(mPackImage->GetVaultName(order[i - 1]), mPackImage->GetVaultName(order[i])) == 0)
        {
            const uint32_t at =
                static_cast<uint32_t>(sizeof(AttribVaultPackHeader) + order[i] * sizeof(AttribVaultPackEntry));
            e.Set(Attrib::kVaultBadPack, at, "%s: entry %u (offset %u) names vault \"%s\" a second time",
                  mPackImageName, order[i], at, mPackImage->GetVaultName(order[i]));
            // Back to 0 because mVaults is not allocated yet: the destructor that follows a failed
            // start-up walks the table up to this count.
            mVaultCount = 0;
            return false;
        }
    }
    // Raw memory filled by placement new, so DestroyVaults has to call each destructor by hand
    // before freeing the block. A pack without entries still gets room for one.
    mVaults = static_cast<GVault *>(
        bMalloc(static_cast<int>(std::max(mVaultCount, 1u) * sizeof(GVault)), GetVirtualMemoryAllocParams()));
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        const AttribVaultPackEntry &entry = mPackImage->GetEntry(order[i]);
        new (&mVaults[i]) GVault(entry, mVaultNameStrings + entry.mVaultNameOffset);
    }
    return true;
}

bool GManager::LoadCoreVault(Attrib::VaultError &e)
{
    GVault *core = FindVault("gpcore");
    if (core == nullptr)
    {
        e.Set(Attrib::kVaultMissing, 0, "%s: no vault \"gpcore\"", mPackImageName);
        return false;
    }
    return core->LoadResident(*mPackImage, &e);
}

void GManager::UnloadCoreVault()
{
    GVault *core = FindVault("gpcore");
    if (core && core->IsLoaded())
        core->Unload();
}

void GManager::DiscErrorTurn()
{
    if (!HostGetOptions().discDir.empty())
        DVDErrorTask(nullptr, 0);
}

bool GManager::PreloadTransientVaults(Attrib::VaultError &e)
{
    mTransientPoolMemory = AllocateFromTrackPool(kTransientPoolSize);
    const int pool = bGetFreeMemoryPoolNum();
    if (mTransientPoolMemory == nullptr || pool < 0)
    {
        e.Set(Attrib::kVaultBadImage, 0, "%s: no temporary pool to measure the vaults in", mPackImageName);
        return false;
    }
    // Recorded only once both the memory and a pool number were obtained. Until then it is 0,
    // which tells UnloadTransientVaults to free the memory without closing a pool.
    mTransientPoolNumber = pool;
    bInitMemoryPool(pool, mTransientPoolMemory, static_cast<int>(kTransientPoolSize), "GManager Temp");
    bSetMemoryPoolDebugTracing(pool, false);
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        DiscErrorTurn();
        // The resident vault is already loaded by now and is passed over here.
        if (!mVaults[i].IsLoaded() && !mVaults[i].PreloadTransient(*mPackImage, pool, &e))
            return false;
    }
    return true;
}

void GManager::UnloadTransientVaults()
{
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        if (mVaults[i].IsTransient() && mVaults[i].IsLoaded())
            mVaults[i].Unload();
    }
    // The order matters: vaults are unloaded while their pool is open, the pool is closed next,
    // and only then is the memory under it freed.
    if (mTransientPoolMemory)
    {
        if (mTransientPoolNumber > 0)
            bCloseMemoryPool(mTransientPoolNumber);
        bFree(mTransientPoolMemory);
    }
    mTransientPoolMemory = nullptr;
    mTransientPoolNumber = 0;
}

void GManager::ReleaseStartupData(unsigned int classTableNodes)
{
    if (mClassTempBuffer)
    {
        if (mGameplayClass)
        {
            // An argument of 0 derives the size from the collections present, with a floor of 16
            // nodes: 5 collections give 16, 100 give 200.
            const unsigned int nodes =
                classTableNodes ? classTableNodes : std::max(16u, 2 * mGameplayClass->GetNumCollections());
            // The class must leave the temporary table before that memory is freed, or it would go
            // on using a freed block.
            mGameplayClass->SetTableBuffer(nullptr, nodes * Attrib::Class::GetTableNodeSize());
        }
        bFree(mClassTempBuffer);
        mClassTempBuffer = nullptr;
    }
    // The image object was opened over the bytes of mLoadingPackImage, so it is deleted before
    // they are.
    delete mPackImage;
    mPackImage = nullptr;
    if (mLoadingPackImage)
        bFree(mLoadingPackImage);
    mLoadingPackImage = nullptr;
}

void GManager::InitializeRaceStreaming()
{
    // The pack image doubles as the sign that start-up data is still held, so a second call does
    // nothing. The race database should be filled by the first call: without it both slots get
    // size 0 and no transient vault can be streamed.
    if (mPackImage == nullptr)
        return;
    AllocateStreamingBuffers();
    AllocateInstanceMap();
    UnloadTransientVaults();
    // The lower limit of 1 keeps the argument from being 0, which would select the derived size.
    // With 500 objects the table gets 1500 nodes.
    ReleaseStartupData(std::max(1u, mMaxObjects * 3));
}

void GManager::AllocateStreamingBuffers()
{
    const GRaceDatabase *db = GRaceDatabase::mObj;
    for (unsigned int i = 0; db && i < db->GetBinCount(); ++i)
    {
        const GVault *v = db->GetBin(i)->GetChildVault();
        // The slot takes the largest footprint and not the sum, since it holds one vault at a
        // time: 40000, 65000 and 52000 bytes make a 65000-byte slot.
        if (v && !v->IsResident() && v->GetFootprint() > mBinSlotSize)
            mBinSlotSize = v->GetFootprint();
    }
    for (unsigned int i = 0; db && i < db->GetRaceCount(); ++i)
    {
        const GVault *v = db->GetRaceParameters(i)->GetChildVault();
        if (v && !v->IsResident() && v->GetFootprint() > mRaceSlotSize)
            mRaceSlotSize = v->GetFootprint();
    }
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        // Bins and races share a single load buffer, so its size is taken over all transient
        // vaults.
        if (mVaults[i].IsTransient())
            mTempLoadDataSize = std::max(mTempLoadDataSize, mVaults[i].GetLoadDataSize());
    }
    // A buffer that cannot be had serves nothing: LoadVaultSync refuses the vaults it would take.
    const auto allocate = [](unsigned int &bytes, const char *what)
    {
        unsigned char *block = static_cast<unsigned char *>(MallocIfItFits(bytes, kSlotAllocFlags));
        if (block == nullptr && bytes)
            bReleasePrintf("GManager: no memory for the %u-byte %s\n", bytes, what);
        if (block == nullptr)
            bytes = 0;
        return block;
    };
    mStreamedBinSlots = allocate(mBinSlotSize, "bin slot");
    mStreamedRaceSlots = allocate(mRaceSlotSize, "race slot");
    mTempLoadData = allocate(mTempLoadDataSize, "load buffer");
}

void GManager::ReleaseStreamingBuffers()
{
    bFree(mStreamedBinSlots);
    bFree(mStreamedRaceSlots);
    bFree(mTempLoadData);
    mStreamedBinSlots = mStreamedRaceSlots = mTempLoadData = nullptr;
    // With sizes of 0 StreamIntoSlot refuses every vault that has a footprint, and
    // AllocateStreamingBuffers, which only ever raises these values, can measure afresh.
    mBinSlotSize = mRaceSlotSize = mTempLoadDataSize = 0;
}

void GManager::DestroyVaults()
{
    for (unsigned int i = 0; i < mVaultCount; ++i)
        mVaults[i].~GVault();
    if (mVaults)
        bFree(mVaults);
    mVaults = nullptr;
    mVaultCount = 0;
    if (mVaultNameStrings)
        bFree(mVaultNameStrings);
    mVaultNameStrings = nullptr;
}

GVault *GManager::GetVault(unsigned int index) const
{
    return index < mVaultCount ? &mVaults[index] : nullptr;
}

GVault *GManager::FindVault(const char *name) const
{
    if (name == nullptr)
        return nullptr;
    // Searches the half-open range from low to high, relying on the strcmp order set by
    // BuildVaultTable; the match is case-sensitive. For index 3 of 5 vaults, mid is 2, then 4,
    // then 3. With an empty table the loop does not run and the result is null.
    unsigned int low = 0, high = mVaultCount;
    while (low < high)
    {
        const unsigned int mid = (low + high) / 2;
        const int order = strcmp(name, mVaults[mid].GetName());
        if (order == 0)
            return &mVaults[mid];
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return nullptr;
}

// Goes through the exports of each vault in turn and returns the first that holds the collection.
// A vault with no attribute data in memory is skipped, so null can also mean that the owner is not
// loaded.
GVault *GManager::FindVaultContaining(uint32_t collectionKey) const
{
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        const Attrib::Vault *vault = mVaults[i].GetAttribVault();
        for (unsigned int x = 0; vault && x < vault->CountExports(); ++x)
        {
            if (vault->GetExportType(x) != Attrib::kCollectionLoadDataType)
                continue;
            const auto *collection = static_cast<const Attrib::Collection *>(vault->GetExportData(x));
            if (collection && Attrib::GetCollectionKey(collection) == collectionKey)
                return &mVaults[i];
        }
    }
    return nullptr;
}

const char *GManager::ReadVaultText(const Attrib::Instance &record, uint32_t key, unsigned int index) const
{
    const char *text =
        static_cast<const bPtr32<const char> *>(Attrib::Gen::ReadAttribute(record, key, index, 4))->Get();
    for (unsigned int i = 0; text && i < mVaultCount; ++i)
    {
        const Attrib::Vault *vault = mVaults[i].GetAttribVault();
        const size_t room = vault ? vault->DataRoomAt(text) : 0;
        // The search for the terminator stops at the room left in that vault's data, so a text
        // that runs to the end without a zero gives null and is not read past the block.
        if (room && memchr(text, 0, room))
            return text;
    }
    return nullptr;
}

const unsigned char *GManager::ReadVaultBlob(const Attrib::Instance &record, uint32_t key, unsigned int index,
                                             unsigned int *size) const
{
    struct BlobRecord
    {
        bPtr32<const unsigned char> mData;
        uint32_t mSize;
    };
    static_assert(sizeof(BlobRecord) == 8, "a blob attribute is two 32-bit words");
    const auto *blob = static_cast<const BlobRecord *>(Attrib::Gen::ReadAttribute(record, key, index, 8));
    const unsigned char *data = blob->mData.Get();
    *size = 0;
    // A null address or a count of 0 skips the search, and bytes not contained in a single vault
    // match none; in each case the size stays 0.
    for (unsigned int i = 0; data && blob->mSize && i < mVaultCount; ++i)
    {
        const Attrib::Vault *vault = mVaults[i].GetAttribVault();
        if (vault && vault->ContainsData(data, blob->mSize))
        {
            *size = blob->mSize;
            return data;
        }
    }
    return nullptr;
}

void GManager::CleanVaultsOtherThan(const GVault *vault) const
{
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        // A null argument matches no table entry, so every loaded vault is cleaned.
        if (&mVaults[i] != vault && mVaults[i].GetAttribVault())
            mVaults[i].GetAttribVault()->Clean();
    }
}

// Asking for the slot empties it: the vault in it is unloaded first. The result is 0, the index of
// the only slot.
int GManager::GetAvailableBinSlot()
{
    if (mBinVaultInSlot[0])
        mBinVaultInSlot[0]->Unload();
    mBinVaultInSlot[0] = nullptr;
    return 0;
}

int GManager::GetAvailableRaceSlot()
{
    if (mRaceVaultInSlot[0])
        mRaceVaultInSlot[0]->Unload();
    mRaceVaultInSlot[0] = nullptr;
    return 0;
}

bool GManager::ReadBlob(int offset, unsigned int bytes, unsigned char *into, Attrib::VaultError &e)
{
    bSeek(mVaultPackFile, offset, BSEEK_FROM_START);
    const int read = bytes ? bRead(mVaultPackFile, into, static_cast<int>(bytes)) : 0;
    // The signed comparison makes a negative result count as a short read. A request for 0 bytes
    // succeeds without touching the file.
    if (read < static_cast<int>(bytes))
    {
        e.Set(Attrib::kVaultBadPack, static_cast<uint32_t>(offset), "%s: %u bytes at offset %d cannot be read",
              mVaultPackFileName, bytes, offset);
        return false;
    }
    return true;
}

bool GManager::LoadVaultSync(GVault *v, Attrib::VaultError *error)
{
    Attrib::VaultError local;
    Attrib::VaultError &e = error ? *error : local;
    // Nothing is streamed or evicted here: null gives false, a loaded vault gives true, and a
    // resident vault that is not loaded gives false. The error is left as it was, so a caller
    // cannot rely on it being set in these cases.
    if (v == nullptr || v->IsResident() || v->IsLoaded())
        return v && v->IsLoaded();
    const bool loaded = StreamIntoSlot(v, e);
    // The evicted vaults' objects are gone: whatever the outcome, the objects left are connected
    // again, so that none points into the freed blocks.
    if (mInGameplay)
        ConnectRuntimeInstances();
    return loaded;
}

bool GManager::StreamIntoSlot(GVault *v, Attrib::VaultError &e)
{
    // The race slot is emptied for every load and the bin slot only when a bin comes in. Loading a
    // race therefore leaves its bin in memory, while loading a bin drops both. This happens before
    // the size check, so even a refused vault costs the old contents.
    GetAvailableRaceSlot();
    unsigned char *slot = mStreamedRaceSlots;
    unsigned int room = mRaceSlotSize;
    if (v->IsRaceBin())
    {
        GetAvailableBinSlot();
        slot = mStreamedBinSlots;
        room = mBinSlotSize;
    }
    // Slots are sized from the measured footprints; anything larger would be written past them.
    if (slot == nullptr || v->GetFootprint() > room || v->GetLoadDataSize() > mTempLoadDataSize)
    {
        e.Set(Attrib::kVaultBadImage, 0, "%s: vault \"%s\" (%u bytes) does not fit its %u-byte slot",
              mVaultPackFileName, v->GetName(), v->GetFootprint(), room);
        return false;
    }
    mVaultPackFile = bOpen(mVaultPackFileName, BOPEN_MODE_READONLY);
    // Clears the full data size, although ReadBlob fills only GetDataBytes of it, so that a
    // remainder is zero and not left over from the vault that was here before.
    memset(slot, 0, v->GetDataSize());
    memset(mTempLoadData, 0, v->GetLoadDataSize());
    const bool read = mVaultPackFile && ReadBlob(static_cast<int>(v->GetDataOffset()), v->GetDataBytes(), slot, e) &&
                      ReadBlob(static_cast<int>(v->GetLoadDataOffset()), v->GetLoadDataBytes(), mTempLoadData, e);
    if (mVaultPackFile == nullptr)
        e.Set(Attrib::kVaultBadPack, 0, "%s: cannot be opened", mVaultPackFileName);
    if (mVaultPackFile)
        bClose(mVaultPackFile);
    mVaultPackFile = nullptr;
    // The slot entry is written only after this test. A failed load therefore leaves it null, and
    // the next eviction does not try to unload a vault that never arrived.
    if (!read || v->InitTransient(slot, mTempLoadData, &e) == 0)
        return false;
    (v->IsRaceBin() ? mBinVaultInSlot : mRaceVaultInSlot)[0] = v;
    return true;
}

// Turns the event queued by SetRestartEvent into the start-up race. It has to run before
// BeginGameplay, which creates the activity of whichever start-up race is set. The hash is cleared
// even without a race database, so a restart is tried once.
void GManager::PreBeginGameplay()
{
    if (mRestartEventHash == 0)
        return;
    if (GRaceDatabase *db = GRaceDatabase::mObj)
    {
        // The database keeps the freed copy as the start-up race.
        GRaceCustom *custom = db->AllocCustomRace(db->GetRaceFromHash(mRestartEventHash));
        db->SetStartupRace(custom, GRace::kRaceContext_Career);
        db->FreeCustomRace(custom);
    }
    mRestartEventHash = 0;
}

void GManager::BeginGameplay()
{
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        if (mVaults[i].IsLoaded())
            mVaults[i].CreateGameplayObjects();
    }
    GRaceDatabase *db = GRaceDatabase::mObj;
    if (GRaceCustom *startup = db ? db->GetStartupRace() : nullptr)
        startup->CreateRaceActivity();
    // Connecting comes after all objects exist, including the start-up race's activity, because
    // references may lead from one vault's objects to another's. Activities are started only once
    // those references are in place.
    ConnectRuntimeInstances();
    StartActivities();
    if (WCollisionAssets::Exists())
        mPackLoadCallbackAdded = WCollisionAssets::Get().AddPackLoadCallback(&GManager::NotifyCollisionPackLoaded);
    mPursuitBreakerIconsShown = mHidingSpotIconsShown = mEventIconsShown = false;
    mMenuGateIconsShown = mSpeedTrapIconsShown = mSpeedTrapRaceIconsShown = false;
    RefreshEngageTriggerIcons();
    RefreshSpeedTrapIcons();
    SpawnAllLoadedSectionIcons();
    if ((db == nullptr || db->GetStartupRace() == nullptr) && GRaceStatus::Exists())
        GRaceStatus::Get()->EnableBinBarriers();
    MEnteringGameplay().Post(UCrc32("Gameplay"));
    mStartFreeRoamFromSafeHouse = false;
    // From here on LoadVaultSync runs the connection pass itself after each load.
    mInGameplay = true;
}

// Without a start-up race, world activities and the current bin's activity start. A career race
// starts its own activity and also the world's, apart from the free-roam ones; a race of another
// context starts only its own. A non-zero SkipFE leaves out the world and bin activities in every
// case.
void GManager::StartActivities()
{
    bool startWorld = SkipFE == 0;
    bool otherBin = false;
    GRaceDatabase *db = GRaceDatabase::mObj;
    GRaceCustom *startup = db ? db->GetStartupRace() : nullptr;
    GRaceStatus *status = GRaceStatus::Get();
    if (startup)
    {
        if (GActivity *activity = startup->GetRaceActivity())
            activity->Run();
        const GRace::Context context = db->GetStartupRaceContext();
        if (status)
            status->SetRaceContext(context);
        if (context != GRace::kRaceContext_Career)
            startWorld = false;
        // The race belongs to another bin when its parent vault is not the current bin's child
        // vault. The current bin's activity then stays stopped, and for a career race the status
        // is told to refresh the bin afterwards.
        if (status && status->GetCurrentBin() && startup->GetParentVault() != status->GetCurrentBin()->GetChildVault())
        {
            otherBin = true;
            if (context == GRace::kRaceContext_Career)
                status->mRefreshBinAfterRace = true;
        }
    }
    if (!startWorld)
        return;
    StartWorldActivities(startup == nullptr);
    if (!otherBin)
        StartBinActivity(status ? status->GetCurrentBin() : nullptr);
}

void GManager::StartWorldActivities(bool freeRoam)
{
    for (GObjectIterator<GActivity> it(0xFFFFFFFFu); it.IsValid(); it.Advance())
    {
        GActivity *activity = it.GetInstance();
        if (ReadWord(*activity, kAutoStartKey) == 0)
            continue;
        // The flag is false while a start-up race is set, so activities marked FreeRoamOnly wait
        // even if they are also marked AutoStart.
        if (!freeRoam && ReadWord(*activity, kFreeRoamOnlyKey) != 0)
            continue;
        activity->Run();
    }
}

void GManager::StartBinActivity(GRaceBin *bin)
{
    if (bin == nullptr)
        return;
    GRuntimeInstance *instance = FindInstance(bin->GetCollectionKey());
    // The bin's key may have no object in the instance map, or one of another type; the type test
    // is what makes the cast below valid.
    if (instance == nullptr || instance->GetType() != kGameplayObjType_Activity)
        return;
    GActivity *activity = static_cast<GActivity *>(instance);
    // The bin's activity may already have been started by the AutoStart pass, and it must not be
    // run a second time.
    if (!activity->IsRunning())
        activity->Run();
}

void GManager::Update(float dt)
{
    if (GRaceStatus::Exists())
        GRaceStatus::Get()->Update(dt);
    UnspawnUselessCharacters();
    ServicePendingCharacters();
    UpdatePursuit();
    UpdateTimers(dt);
    UpdatePendingSMS();
    UpdateTriggerAvailability();
    // Last, so that visibility is judged after the race, pursuit and trigger steps of the same
    // tick.
    UpdateIconVisibility();
}

// Characters and stock cars go before the vault objects, and the session's state blocks are
// cleared only after those objects are destroyed. The vaults themselves stay loaded, so a later
// BeginGameplay can create the objects again.
void GManager::EndGameplay()
{
    UnspawnAllCharacters();
    ClearStockCars();
    for (unsigned int i = 0; i < mVaultCount; ++i)
    {
        if (mVaults[i].IsLoaded())
            mVaults[i].DestroyGameplayObjects();
    }
    UnspawnAllIcons();
    ClearAllSessionData();
    // Removed only if BeginGameplay added it, as the collision assets may not have existed then,
    // or may be gone by now.
    if (mPackLoadCallbackAdded && WCollisionAssets::Exists())
        WCollisionAssets::Get().RemovePackLoadCallback(&GManager::NotifyCollisionPackLoaded);
    mPackLoadCallbackAdded = false;
    if (GRaceDatabase::mObj)
        GRaceDatabase::mObj->ClearStartupRace();
    mInGameplay = false;
    // The limit on map probes starts over for the next session, now that the vaults' objects are
    // destroyed.
    mWorstHashCollision = 0;
    mOverrideFreeRoamStartMarker = 0;
    ApplyTimeOfDayTickOver();
    SetOverRideRainIntensity(0.0f);
}
