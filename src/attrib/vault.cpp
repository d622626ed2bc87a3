/*
 * Turns a chunked image in memory into a live vault and takes it apart again. The constructor
 * finds and checks the chunks and sets up one block per dependency and export; the caller then
 * resolves the dependencies, and Initialize patches pointers, hands the records to the policies
 * for their types and releases the image. Policies call back into Export to store their object,
 * which lookups and other vaults' fix-ups then find. Unloading runs the policies again, last
 * export first, before the dependency blocks are released. The policy table must be filled and
 * sealed before the first Initialize and must outlive the vaults, which keep indices into it.
 */
#include "attrib/vault.h"

#include "attrib/attrib_alloc.h"
#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "base/bprintf.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace Attrib
{
namespace
{
// Every chunk starts with its id word and its size word; the size counts these 8 bytes too.
constexpr uint32_t kChunkHeaderBytes = 8;
// Must equal the default of DataBlock::mPolicyIndex, so that a fresh block reads as an export
// without a policy.
constexpr uint32_t kNoPolicy = 0xFFFFFFFFu;
constexpr uint64_t kMaxBlockArrayBytes = 0x10000000u;

// Copies the bytes because chunk sizes need not be multiples of 4: a 9-byte chunk puts the next
// header at offset 9, where a direct word read would be misaligned.
uint32_t ReadWord(const unsigned char *p)
{
    uint32_t value;
    memcpy(&value, p, 4);
    return value;
}

// Stores the pointer in its 4-byte bPtr32 form, so a patched slot takes one word whatever the
// width of a native pointer.
void WriteWord(unsigned char *p, const void *pointer)
{
    bPtr32<const void> word(pointer);
    memcpy(p, &word, 4);
}

// Whether a NUL ends the string at text within end.
bool Terminated(const unsigned char *text, const unsigned char *end)
{
    return text < end && memchr(text, 0, static_cast<size_t>(end - text)) != nullptr;
}

bool Aligned4(const void *p)
{
    return (reinterpret_cast<uintptr_t>(p) & 3u) == 0;
}
} // namespace

// The first fault wins, so a failure that merely follows from an earlier one cannot hide the
// cause. Text beyond the 191 characters that fit is cut off.
void VaultError::Set(VaultStatus status, uint32_t offset, const char *format, ...)
{
    if (mStatus != kVaultOk)
        return;
    mStatus = status;
    mOffset = offset;
    va_list args;
    va_start(args, format);
    vsnprintf(mText, sizeof(mText), format, args);
    va_end(args);
    bReleasePrintf("Attrib: %s\n", mText);
}

// Leaves mError alone, so the vault stays valid. The local buffer has the size of mFirstRefusal,
// which lets the whole of it be copied, terminator included.
void Vault::RefuseRecord(const char *format, ...)
{
    char text[sizeof(mFirstRefusal)];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    bReleasePrintf("Attrib: %s\n", text);
    if (mRefusedRecords++ == 0)
        memcpy(mFirstRefusal, text, sizeof(text));
}

// ExportManager --------------------------------------------------------------------------------

void *ExportManager::operator new(size_t bytes)
{
    return AttribAlloc::Allocate(static_cast<unsigned int>(bytes), nullptr);
}

void ExportManager::operator delete(void *pointer, size_t bytes)
{
    AttribAlloc::Free(pointer, static_cast<unsigned int>(bytes), nullptr);
}

ExportManager::ExportManager(unsigned int reserve) : mReserve(reserve)
{
    if (reserve)
        mExportPolicys =
            static_cast<ExportPolicyPair *>(AttribAlloc::Allocate(reserve * sizeof(ExportPolicyPair), nullptr));
}

// Frees the table only; the policies in it belong to whoever added them.
ExportManager::~ExportManager()
{
    AttribAlloc::Free(mExportPolicys, mReserve * sizeof(ExportPolicyPair), nullptr);
}

// Appends without keeping the order, so lookups are valid only after Seal. Vaults store indices
// into this table, so adding and sorting again while vaults are loaded would make their indices
// name other policies.
void ExportManager::AddExportPolicy(unsigned int type, IExportPolicy *policy)
{
    if (mCount == mReserve)
    {
        // Grows by half plus one, which also works from an empty table: 0, 1, 2, 4, 7.
        unsigned int reserve = mReserve + mReserve / 2 + 1;
        auto *grown =
            static_cast<ExportPolicyPair *>(AttribAlloc::Allocate(reserve * sizeof(ExportPolicyPair), nullptr));
        // With a reserve of 0 the old table is null, and memcpy must not be given a null pointer
        // even for 0 bytes.
        if (mCount)
            memcpy(grown, mExportPolicys, mCount * sizeof(ExportPolicyPair));
        // The allocator is told the old size, so mReserve may change only after this call.
        AttribAlloc::Free(mExportPolicys, mReserve * sizeof(ExportPolicyPair), nullptr);
        mExportPolicys = grown;
        mReserve = reserve;
    }
    mExportPolicys[mCount++] = ExportPolicyPair{type, policy};
}

// Gives the binary search its order. The sort is not stable: of two policies with one type, either
// may end up first and be the one found.
void ExportManager::Seal()
{
    std::sort(mExportPolicys, mExportPolicys + mCount,
              [](const ExportPolicyPair &a, const ExportPolicyPair &b) { return a.mType < b.mType; });
}

// Finds the first pair whose type is not below the wanted one, then checks for equality. With
// types 10 and 30, asking for 20 lands on 30 and gives -1.
int ExportManager::GetExportPolicyIndex(unsigned int type) const
{
    const ExportPolicyPair *begin = mExportPolicys;
    const ExportPolicyPair *end = begin + mCount;
    const ExportPolicyPair *it =
        std::lower_bound(begin, end, type, [](const ExportPolicyPair &p, unsigned int t) { return p.mType < t; });
    if (it == end || it->mType != type)
        return -1;
    return static_cast<int>(it - mExportPolicys);
}

IExportPolicy *ExportManager::GetExportPolicyByIndex(unsigned int index) const
{
    return index < mCount ? mExportPolicys[index].mPolicy : nullptr;
}

unsigned int ExportManager::GetExportPolicyTypeByIndex(unsigned int index) const
{
    return index < mCount ? mExportPolicys[index].mType : 0;
}

// Construction ---------------------------------------------------------------------------------

void *Vault::operator new(size_t bytes)
{
    return AttribAlloc::Allocate(static_cast<unsigned int>(bytes), nullptr);
}

void Vault::operator delete(void *pointer, size_t bytes)
{
    AttribAlloc::Free(pointer, static_cast<unsigned int>(bytes), nullptr);
}

Vault::Vault() = default;

Vault::Vault(ExportManager &exportManager, unsigned int assetId, void *image, unsigned int size,
             IGarbageCollector *collector)
    : mExportMgr(&exportManager), mAssetID(assetId)
{
    unsigned char *bytes = static_cast<unsigned char *>(image);
    // The alignment of the image underlies the later checks, which test offsets within it and not
    // final addresses.
    if (bytes == nullptr || !Aligned4(bytes))
    {
        mError.Set(kVaultBadImage, 0, "vault 0x%08x: image is missing or not on a 4-byte boundary", assetId);
        return;
    }
    mTransientData = bytes;
    mImageSize = size;
    // ReadChunks sets the chunk pointers that the other three use, so it comes first. Each reader
    // returns at once after an earlier failure, which is why one check after the last is enough.
    ReadChunks(bytes, size);
    ReadDependencies();
    ReadStrings();
    ReadExports();
    if (!IsValid())
    {
        DropImage();
        return;
    }
    // Counts are bounded by the image's size; their block arrays must still fit a 32-bit size.
    if ((uint64_t(mNumDependencies) + mNumExports) * sizeof(DataBlock) > kMaxBlockArrayBytes)
    {
        mError.Set(kVaultBadDependency, 0, "vault image: %u dependencies and %u exports are more than a vault holds",
                   mNumDependencies, mNumExports);
        DropImage();
        return;
    }
    // Dependencies and exports share one array of blocks and one of ids, dependencies first. With
    // 3 dependencies and 5 exports, 8 blocks are made and mExportData starts at block 3; only the
    // shared arrays are ever freed.
    const unsigned int total = mNumDependencies + mNumExports;
    mDepData = static_cast<DataBlock *>(AttribAlloc::Allocate(total * sizeof(DataBlock), nullptr));
    mDepIDs = static_cast<unsigned int *>(AttribAlloc::Allocate(total * sizeof(unsigned int), nullptr));
    // The allocator returns raw memory. Constructing the blocks makes their data null, which later
    // code takes as unresolved or not yet exported.
    for (unsigned int i = 0; i < total; ++i)
        new (&mDepData[i]) DataBlock();
    mExportData = mDepData + mNumDependencies;
    mExportIDs = mDepIDs + mNumDependencies;
    for (unsigned int i = 0; i < mNumDependencies; ++i)
        mDepIDs[i] = ReadWord(mDependencies + kChunkHeaderBytes + 4 + 4 * i);

    // Block 0 exists because ReadDependencies refuses an empty list. From here on the vault
    // releases the image through collector; a refused image never reaches this point and stays
    // with the caller.
    mDepData[0].mData = bytes;
    mDepData[0].mGC = collector;
    mDepData[0].mSize = size;
    mResolvedCount = 1;
}

// A refused image: nothing was allocated or taken, and the vault lists nothing.
void Vault::DropImage()
{
    mNumDependencies = 0;
    mNumExports = 0;
    mTransientData = nullptr;
    mDependencies = mPointers = mStrings = mExports = nullptr;
}

// Walks the chunks by their sizes and notes the four known kinds; unknown ids are skipped, and of
// two chunks with one id the later counts. An image of 0 bytes passes here and is refused by
// ReadDependencies for want of a DepN chunk.
void Vault::ReadChunks(unsigned char *image, unsigned int size)
{
    uint32_t offset = 0;
    while (size - offset >= kChunkHeaderBytes)
    {
        const uint32_t id = ReadWord(image + offset);
        const uint32_t bytes = ReadWord(image + offset + 4);
        // A size below 8 could stop the walk from advancing. Comparing with the bytes left, not
        // offset + bytes with size, avoids a wrapped sum and keeps offset at or below size.
        if (bytes < kChunkHeaderBytes || bytes > size - offset)
        {
            mError.Set(kVaultBadChunk, offset, "vault image: chunk 0x%08x at offset %u has size %u, image has %u bytes",
                       id, offset, bytes, size);
            return;
        }
        unsigned char *chunk = image + offset;
        switch (id)
        {
            case kVaultChunkDepN:
                mDependencies = chunk;
                mDependenciesSize = bytes;
                break;
            case kVaultChunkStrN:
                mStrings = chunk;
                mStringsSize = bytes;
                break;
            case kVaultChunkPtrN:
                mPointers = chunk;
                mPointersSize = bytes;
                break;
            case kVaultChunkExpN:
                mExports = chunk;
                mExportsSize = bytes;
                break;
            default:
                break;
        }
        offset += bytes;
    }
    // Chunks of 40 and 56 bytes in a 100-byte image leave 4 bytes, too few for a header, and the
    // image is refused.
    if (offset != size)
        mError.Set(kVaultBadChunk, offset, "vault image: %u bytes at offset %u are no whole chunk", size - offset,
                   offset);
}

void Vault::ReadDependencies()
{
    if (!IsValid())
        return;
    const uint32_t at = mDependencies ? static_cast<uint32_t>(mDependencies - mTransientData) : 0;
    if (mDependencies == nullptr || mDependenciesSize < kChunkHeaderBytes + 4)
    {
        mError.Set(kVaultBadDependency, at, "vault image: no dependency list (DepN)");
        return;
    }
    const uint32_t count = ReadWord(mDependencies + kChunkHeaderBytes);
    // Dividing the room avoids overflow in 4 * count: a 20-byte chunk has (20 - 8 - 4) / 4 = 2
    // ids, so a count of 3 is refused. Zero is refused because entry 0 stands for the image
    // itself.
    if (count == 0 || count > (mDependenciesSize - kChunkHeaderBytes - 4) / 4)
    {
        mError.Set(kVaultBadDependency, at, "vault image: DepN at offset %u lists %u dependencies in %u bytes", at,
                   count, mDependenciesSize);
        return;
    }
    mNumDependencies = count;
}

// Walks the strings twice, since PrepareToAddStrings wants the number before the first is
// registered. Terminated is tested before strlen, so a tail without a NUL is ignored: "ab", NUL,
// "c", NUL, "xy" registers two strings.
void Vault::ReadStrings()
{
    if (!IsValid() || mStrings == nullptr)
        return;
    const unsigned char *p = mStrings + kChunkHeaderBytes;
    const unsigned char *end = mStrings + mStringsSize;
    unsigned int count = 0;
    for (const unsigned char *s = p; Terminated(s, end); s += strlen(reinterpret_cast<const char *>(s)) + 1)
        ++count;
    PrepareToAddStrings(count);
    for (const unsigned char *s = p; Terminated(s, end); s += strlen(reinterpret_cast<const char *>(s)) + 1)
        RegisterString(reinterpret_cast<const char *>(s));
}

// Checks the whole list before mNumExports is set, so RunExports can use the entries unchecked.
// The chunk holds its header, a count, 20-byte entries from offset 12, then the names; with 2
// entries the names start at 12 + 40 = 52.
void Vault::ReadExports()
{
    if (!IsValid() || mExports == nullptr)
        return;
    const uint32_t at = static_cast<uint32_t>(mExports - mTransientData);
    if (mExportsSize < kChunkHeaderBytes + 4)
    {
        mError.Set(kVaultBadExport, at, "vault image: ExpN at offset %u has no count", at);
        return;
    }
    const uint32_t count = ReadWord(mExports + kChunkHeaderBytes);
    const uint32_t room = (mExportsSize - kChunkHeaderBytes - 4) / sizeof(ExportEntry);
    if (count > room)
    {
        mError.Set(kVaultBadExport, at, "vault image: ExpN at offset %u lists %u exports, room for %u", at, count,
                   room);
        return;
    }
    const uint32_t imageSize = mImageSize;
    const unsigned char *names = mExports + kChunkHeaderBytes + 4 + count * sizeof(ExportEntry);
    const unsigned char *namesEnd = mExports + mExportsSize;
    for (uint32_t i = 0; i < count; ++i)
    {
        ExportEntry e;
        memcpy(&e, mExports + kChunkHeaderBytes + 4 + i * sizeof(ExportEntry), sizeof(e));
        const uint32_t entryAt = at + kChunkHeaderBytes + 4 + i * sizeof(ExportEntry);
        // The count check above keeps names at or before namesEnd, so the difference is not
        // negative. The name must also end inside the chunk, since policies receive it as a C
        // string.
        if (e.mNameOffset >= static_cast<uint32_t>(namesEnd - names) || !Terminated(names + e.mNameOffset, namesEnd))
        {
            mError.Set(kVaultBadExport, entryAt,
                       "vault image: export %u (entry at offset %u) has its name outside ExpN", i, entryAt);
            return;
        }
        // The offset is tested first so that the subtraction cannot wrap. In a 100-byte image, 4
        // bytes at offset 96 pass and 8 do not; an empty record at offset 100 passes.
        if (e.mDataOffset > imageSize || e.mDataBytes > imageSize - e.mDataOffset || (e.mDataOffset & 3u) != 0)
        {
            mError.Set(kVaultBadExport, entryAt,
                       "vault image: export %u (entry at offset %u): record of %u bytes at offset %u lies outside the "
                       "%u-byte image or off a 4-byte boundary",
                       i, entryAt, e.mDataBytes, e.mDataOffset, imageSize);
            return;
        }
    }
    // Policies find their export by id: two exports with one id would share one block, and one
    // policy would then take the other's object for its own.
    std::vector<uint32_t> ids(count);
    // Copies the first word of each entry, which is mID.
    for (uint32_t i = 0; i < count; ++i)
        memcpy(&ids[i], mExports + kChunkHeaderBytes + 4 + i * sizeof(ExportEntry), 4);
    // adjacent_find sees only neighbours, so equal ids must first be brought together.
    std::sort(ids.begin(), ids.end());
    auto twice = std::adjacent_find(ids.begin(), ids.end());
    if (twice != ids.end())
    {
        mError.Set(kVaultBadExport, at, "vault image: ExpN at offset %u lists export id 0x%08x twice", at, *twice);
        return;
    }
    mNumExports = count;
}

// Uninitialising first empties the blocks it releases, so ReleaseDependencies finds nothing to
// release twice. The arrays go last because that call still reads them.
Vault::~Vault()
{
    if (mInited && !mDeinited)
        Deinitialize();
    // A vault that never initialised still holds its image and what it was resolved with.
    ReleaseDependencies(0);
    const unsigned int total = mNumDependencies + mNumExports;
    AttribAlloc::Free(mDepData, total * sizeof(DataBlock), nullptr);
    AttribAlloc::Free(mDepIDs, total * sizeof(unsigned int), nullptr);
}

// A new vault starts with one reference, held by its creator. During destruction the count is
// already 0, so a Release arriving then returns without a second delete. The caller must not touch
// the vault after its own last Release.
void Vault::Release()
{
    if (mRefCount == 0)
        return;
    if (--mRefCount == 0)
        delete this;
}

// Dependencies ---------------------------------------------------------------------------------

const unsigned int *Vault::GetDependencyList(unsigned int &count) const
{
    count = mNumDependencies ? mNumDependencies - 1 : 0;
    return mNumDependencies ? mDepIDs + 1 : nullptr;
}

bool Vault::IsAssetDependency(unsigned int i) const
{
    return i + 1 < mNumDependencies && mDepIDs[i + 1] != 0;
}

// Takes the full index, with 0 for the image, unlike IsAssetDependency and ResolveDependency,
// which add 1 to theirs.
unsigned int Vault::GetDependencyID(unsigned int index) const
{
    return index < mNumDependencies ? mDepIDs[index] : 0;
}

void Vault::ResolveDependency(unsigned int i, void *data, unsigned int size, IGarbageCollector *collector)
{
    if (i + 1 >= mNumDependencies)
        return;
    DataBlock &block = mDepData[i + 1];
    // The first call for a dependency counts even when data is null, so a missing one does not
    // keep HasUnresolvedDependency true. Replacing data that is already there does not count
    // again.
    if (block.mData == nullptr)
        ++mResolvedCount;
    block.mData = data;
    block.mGC = collector;
    block.mSize = size;
}

// Releases the blocks from first upward; Deinitialize passes 1 and the destructor 0. Export blocks
// lie beyond mNumDependencies and are not touched.
void Vault::ReleaseDependencies(unsigned int first)
{
    if (mDepData == nullptr)
        return;
    for (unsigned int i = first; i < mNumDependencies; ++i)
    {
        DataBlock &block = mDepData[i];
        if (block.mData == nullptr)
            continue;
        void *data = block.mData;
        IGarbageCollector *collector = block.mGC;
        const unsigned int size = block.mSize;
        // Emptied before the collector runs, so anything that comes back into this vault during
        // the release no longer sees the block.
        block = DataBlock();
        // The image goes back under mAssetID, not under the id that entry 0 of the list gives.
        if (collector)
            collector->ReleaseData(i == 0 ? mAssetID : mDepIDs[i], data, size);
    }
}

// The collector is the only mark of what a block holds, so a cast of mData to Vault is valid only
// when this is true.
bool Vault::IsVaultBlock(const DataBlock &block) const
{
    return block.mData != nullptr && block.mGC == GetVaultCollector();
}

size_t Vault::DataRoomAt(const void *data) const
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    // Dependency 0, the ".vlt" image, goes away after loading: what outlives the load cannot
    // point into it.
    for (unsigned int i = 1; p && mDepData && i < mNumDependencies; ++i)
    {
        const DataBlock &block = mDepData[i];
        // For a vault dependency mData is the Vault object itself, not record data that a pointer
        // could lie in.
        if (block.mData == nullptr || IsVaultBlock(block))
            continue;
        const unsigned char *start = static_cast<const unsigned char *>(block.mData);
        if (p >= start && p < start + block.mSize)
            return static_cast<size_t>(start + block.mSize - p);
    }
    return 0;
}

// Compares bytes with the room left, so a huge count cannot wrap an address. With 100 bytes left,
// 100 fits and 101 does not; a count of 0 still needs a pointer inside a block.
bool Vault::ContainsData(const void *data, size_t bytes) const
{
    const size_t room = DataRoomAt(data);
    return room != 0 && bytes <= room;
}

// Tests whether the 4-byte word at offset overlaps a chunk. For a chunk at 40 of 20 bytes, words
// at 36 and 60 are free and those from 40 to 56 are not; a chunk starting at 42 is also hit by the
// word at 40.
bool Vault::InKnownChunk(uint32_t offset) const
{
    const unsigned char *image = mTransientData;
    const unsigned char *chunks[] = {mDependencies, mStrings, mPointers, mExports};
    const uint32_t sizes[] = {mDependenciesSize, mStringsSize, mPointersSize, mExportsSize};
    for (int k = 0; k < 4; ++k)
    {
        if (chunks[k] == nullptr)
            continue;
        const uint32_t start = static_cast<uint32_t>(chunks[k] - image);
        if (offset + 4 > start && offset < start + sizes[k])
            return true;
    }
    return false;
}

// Initialisation -------------------------------------------------------------------------------

// One walk of the fix-up list; with apply false it only checks, so that a bad list patches
// nothing. Each record is checked against its block before anything is written.
bool Vault::RunFixups(bool apply)
{
    if (mPointers == nullptr)
        return true;
    const uint32_t listAt = static_cast<uint32_t>(mPointers - mTransientData);
    const uint32_t count = (mPointersSize - kChunkHeaderBytes) / sizeof(PtrRef);
    // The current target, set by a PtrSetFixupTarget record and used by the patches after it until
    // the next one. Starting at null makes a patch before any target an error.
    unsigned char *base = nullptr;
    uint32_t baseSize = 0;
    unsigned int baseIndex = 0;
    for (uint32_t r = 0; r < count; ++r)
    {
        const uint32_t at = listAt + kChunkHeaderBytes + r * sizeof(PtrRef);
        PtrRef ref;
        memcpy(&ref, mTransientData + at, sizeof(ref));
        // An unknown type above PtrString ends the list like PtrEnd does, and records after it are
        // not read.
        if (ref.mPtrType == PtrEnd || ref.mPtrType > PtrString)
            return true;
        // Null and string records do not use mIndex, so it is not checked for them.
        if (ref.mPtrType != PtrNull && ref.mPtrType != PtrString && ref.mIndex >= mNumDependencies)
        {
            mError.Set(kVaultBadDependency, at, "vault image: fix-up at offset %u names dependency %u of %u", at,
                       ref.mIndex, mNumDependencies);
            return false;
        }
        if (ref.mPtrType == PtrSetFixupTarget)
        {
            const DataBlock &target = mDepData[ref.mIndex];
            if (target.mData == nullptr || IsVaultBlock(target))
            {
                mError.Set(kVaultBadDependency, at, "vault image: fix-up target at offset %u: dependency %u is %s", at,
                           ref.mIndex, target.mData ? "a vault" : "missing");
                return false;
            }
            base = static_cast<unsigned char *>(target.mData);
            baseSize = target.mSize;
            baseIndex = ref.mIndex;
            continue;
        }
        // A word needs 4 bytes: in a 100-byte target, 96 is the last offset accepted. The base is
        // tested as well as the offset, since both decide the alignment of the final address.
        if (base == nullptr || ref.mFixupOffset > baseSize || baseSize - ref.mFixupOffset < 4 ||
            (ref.mFixupOffset & 3u) != 0 || !Aligned4(base))
        {
            mError.Set(kVaultBadFixup, at,
                       "vault image: fix-up at offset %u patches offset %u of a %u-byte target (or has none)", at,
                       ref.mFixupOffset, baseSize);
            return false;
        }
        // The chunks being read must not change under the reader.
        if (baseIndex == 0 && InKnownChunk(ref.mFixupOffset))
        {
            mError.Set(kVaultBadFixup, at, "vault image: fix-up at offset %u patches the vault's own chunk at %u", at,
                       ref.mFixupOffset);
            return false;
        }
        unsigned char *word = base + ref.mFixupOffset;
        const void *pointer = nullptr;
        switch (ref.mPtrType)
        {
            case PtrNull:
                break;
            case PtrDepRelative:
            {
                const DataBlock &dep = mDepData[ref.mIndex];
                // A value equal to the size is allowed and gives the address just past the block.
                // Unlike an export fix-up, this one fails when the dependency is missing.
                if (dep.mData == nullptr || IsVaultBlock(dep) || ref.mValue > dep.mSize)
                {
                    mError.Set(kVaultBadFixup, at,
                               "vault image: fix-up at offset %u points %u bytes into dependency %u of %u bytes%s", at,
                               ref.mValue, ref.mIndex, dep.mSize, dep.mData ? "" : " (missing)");
                    return false;
                }
                pointer = static_cast<unsigned char *>(dep.mData) + ref.mValue;
                break;
            }
            case PtrExport:
            {
                const DataBlock &dep = mDepData[ref.mIndex];
                if (dep.mData != nullptr && !IsVaultBlock(dep))
                {
                    mError.Set(kVaultBadDependency, at,
                               "vault image: export fix-up at offset %u: dependency %u is no vault", at, ref.mIndex);
                    return false;
                }
                // A missing vault, or one without that export, gives null.
                if (const Vault *other = static_cast<const Vault *>(dep.mData))
                {
                    // Only exports that the other vault's own Initialize has given a policy can be
                    // found, so that vault must be initialised before this one or the word becomes
                    // null.
                    const int index = other->FindExportID(ref.mValue);
                    pointer = index >= 0 ? other->GetExportData(static_cast<unsigned int>(index)) : nullptr;
                }
                break;
            }
            case PtrString:
            {
                if (mStrings == nullptr || ref.mValue >= mStringsSize - kChunkHeaderBytes ||
                    !Terminated(mStrings + kChunkHeaderBytes + ref.mValue, mStrings + mStringsSize))
                {
                    mError.Set(kVaultBadFixup, at,
                               "vault image: string fix-up at offset %u names string offset %u outside StrN", at,
                               ref.mValue);
                    return false;
                }
                const char *text = reinterpret_cast<const char *>(mStrings + kChunkHeaderBytes + ref.mValue);
                // The word gets the string that KeyToString returns, not the address of text,
                // because text lies in the image that Initialize releases.
                pointer = KeyToString(StringToKey(text));
                break;
            }
            default:
                break;
        }
        if (apply)
            WriteWord(word, pointer);
    }
    // Success is returned only from inside the loop, so a list that runs out of records, or has
    // none, ends here.
    mError.Set(kVaultBadFixup, listAt, "vault image: fix-up list (PtrN at offset %u) has no end record", listAt);
    return false;
}

void Vault::RunExports()
{
    unsigned char *chunk = mExports;
    mExports = nullptr; // detached: export types now come from the policies
    if (chunk == nullptr)
        return;
    const unsigned char *names = chunk + kChunkHeaderBytes + 4 + mNumExports * sizeof(ExportEntry);
    for (uint32_t i = 0; i < mNumExports; ++i)
    {
        ExportEntry e;
        memcpy(&e, chunk + kChunkHeaderBytes + 4 + i * sizeof(ExportEntry), sizeof(e));
        // An export of a type without a policy is passed over and the vault still loads; its block
        // keeps kNoPolicy, which the unloading loops skip.
        const int policyIndex = mExportMgr->GetExportPolicyIndex(e.mType);
        if (policyIndex < 0)
            continue;
        // Index and id must be set before the policy runs: it stores its object through Export,
        // which looks the export up by both and would otherwise drop the object.
        mExportData[i].mPolicyIndex = static_cast<uint32_t>(policyIndex);
        mExportIDs[i] = e.mID;
        IExportPolicy *policy = mExportMgr->GetExportPolicyByIndex(static_cast<unsigned int>(policyIndex));
        const unsigned int type = e.mType;
        const unsigned int id = e.mID;
        // Name and record lie in the image, so a policy must not keep either pointer once loading
        // is over.
        policy->Initialize(this, type, id, reinterpret_cast<const char *>(names + e.mNameOffset),
                           mTransientData + e.mDataOffset, e.mDataBytes);
    }
}

// Needs the dependencies resolved beforehand. A repeated call returns true without patching or
// exporting again.
bool Vault::Initialize()
{
    if (mInited)
        return true;
    if (!IsValid() || mExportMgr == nullptr)
    {
        // A vault made by the default constructor has no error but no policy table either; asking
        // it to load makes it invalid.
        if (IsValid())
            mError.Set(kVaultBadImage, 0, "vault: nothing to initialise");
        return false;
    }
    // The first walk only checks, so a fault in the last record leaves the earlier words
    // unpatched. The second repeats the same tests on an unchanged list, so its result is not
    // needed.
    if (!RunFixups(false))
        return false;
    RunFixups(true);
    RunExports();

    // The ".vlt" image is finished with: its records have been turned into objects.
    DataBlock &image = mDepData[0];
    if (image.mData)
    {
        void *data = image.mData;
        IGarbageCollector *collector = image.mGC;
        const unsigned int size = image.mSize;
        // Emptied here so that the destructor does not release the image a second time.
        image = DataBlock();
        // Released under the id the image was registered with, which the list's entry 0 names
        // too: a list that names another would leave the image counted as in use for good.
        if (collector)
            collector->ReleaseData(mAssetID, data, size);
    }
    mInited = true;
    mPointers = nullptr;
    mDependencies = nullptr;
    return true;
}

// Exports --------------------------------------------------------------------------------------

void Vault::Export(unsigned int id, void *data, unsigned int size)
{
    const int index = FindExportID(id);
    if (index < 0)
        return;
    mExportData[index].mData = data;
    // No collector: the vault does not release exported objects, that is left to their policies.
    mExportData[index].mGC = nullptr;
    mExportData[index].mSize = size;
}

// A linear search; ReadExports refused double ids, so the first match is the only one.
int Vault::FindExportID(unsigned int id) const
{
    for (uint32_t i = 0; i < mNumExports; ++i)
    {
        // Skipped exports (no policy) are not findable, whatever their id.
        if (mExportIDs[i] == id && mExportData[i].mPolicyIndex != kNoPolicy)
            return static_cast<int>(i);
    }
    return -1;
}

unsigned int Vault::GetExportType(unsigned int index) const
{
    if (index >= mNumExports)
        return 0;
    // Before RunExports the type comes from the entry itself, policy or not. Afterwards the
    // entries are gone, and an export without a policy reports 0.
    if (mExports)
    {
        ExportEntry e;
        memcpy(&e, mExports + kChunkHeaderBytes + 4 + index * sizeof(ExportEntry), sizeof(e));
        return e.mType;
    }
    const uint32_t policy = mExportData[index].mPolicyIndex;
    return policy == kNoPolicy ? 0 : mExportMgr->GetExportPolicyTypeByIndex(policy);
}

void *Vault::GetExportData(unsigned int index) const
{
    return index < mNumExports ? mExportData[index].mData : nullptr;
}

// Also true for a vault without exports, and before any policy has stored an object.
bool Vault::ExportsCleared() const
{
    for (uint32_t i = 0; i < mNumExports; ++i)
    {
        if (mExportData[i].mData != nullptr)
            return false;
    }
    return true;
}

// Unloading ------------------------------------------------------------------------------------

void Vault::Clean()
{
    // The decrement sits in the test so that the unsigned index stops after 0: 3 exports are
    // visited as 2, 1, 0, and none at all does not enter the loop.
    for (uint32_t i = mNumExports; i-- > 0;)
    {
        const uint32_t policy = mExportData[i].mPolicyIndex;
        if (policy == kNoPolicy)
            continue;
        const unsigned int type = mExportMgr->GetExportPolicyTypeByIndex(policy);
        const unsigned int id = mExportIDs[i];
        mExportMgr->GetExportPolicyByIndex(policy)->Clean(this, type, id);
    }
}

void Vault::Deinitialize()
{
    // Every policy gets its Clean call before the first Deinitialize call, so exports that refer
    // to each other can let go while all of them still exist.
    Clean();
    for (uint32_t i = mNumExports; i-- > 0;)
    {
        const uint32_t policy = mExportData[i].mPolicyIndex;
        if (policy == kNoPolicy)
            continue;
        const unsigned int type = mExportMgr->GetExportPolicyTypeByIndex(policy);
        const unsigned int id = mExportIDs[i];
        mExportMgr->GetExportPolicyByIndex(policy)->Deinitialize(this, type, id);
    }
    // Garbage is collected while the dependency blocks are still held, since patched pointers may
    // lead into them. There may be no database, hence the test.
    if (Database::sThis)
        Database::sThis->CollectGarbage();
    // Tells the destructor that the policies have been run, so it does not run them again.
    mDeinited = true;
    // Starts at 1 because Initialize has already released the image.
    ReleaseDependencies(1);
}
} // namespace Attrib
