/*
 * Loads a gameplay vault's two blobs, registers them with the attribute system and builds the
 * vault's gameplay objects in one block of memory. A transient vault passes through twice:
 * PreloadTransient registers it through a counting allocator and keeps the sizes and checksum,
 * then InitTransient registers it again inside a slot and refuses it if the figures differ. The
 * measured sizes survive Unload, and the slot layout is computed from them. While a transient
 * vault is registered or dropped its own allocator must be the current one, so those paths swap it
 * in and put the previous one back.
 */
#include "gameplay/gvault.h"

#include "attrib/asset.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/export_policy.h"
#include "attrib/instance.h"
#include "attrib/vault.h"
#include "attrib/vault_pack.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/memory_pool.h"
#include "gameplay/gactivity.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gcollection_refs.h"
#include "gameplay/gmanager.h"
#include "gameplay/gtrigger.h"
#include "gameplay/race_database_entry.h"
#include "world/wtrigger_manager.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// Rounds up to a multiple of 16: 33 becomes 48, while 0 and 16 stay as they are.
unsigned int RoundUp16(unsigned int bytes)
{
    return (bytes + 15u) & ~15u;
}

// The block record, then the objects on a 16-byte boundary.
const unsigned int kBlockRecordSize = RoundUp16(static_cast<unsigned int>(sizeof(GObjectBlock)));

// "%s.bin" / "%s.vlt" of a vault name; false when it does not fit.
bool ImageName(char (&out)[128], const char *vaultName, const char *extension)
{
    // snprintf returns the length the full text needs, so a result of 128 or more means it was
    // cut. With a four-character ending, a 123-character vault name still fits and a 124-character
    // one is refused.
    const int n = snprintf(out, sizeof(out), "%s.%s", vaultName, extension);
    return n > 0 && static_cast<size_t>(n) < sizeof(out);
}

const uint32_t kChildrenKey = Attrib::StringToKey("Children");
const uint32_t kTemplateKey = Attrib::StringToKey("Template");

// The gameplay class's collection table is sized so that a vault's collections fit it; one that
// grows while a vault's own allocator is current would be left in the vault's memory (the
// temporary pool or a slot). Such a table is moved out before the allocator is restored: through a
// fixed buffer (whose move frees the grown table to the vault's allocator), then into a table of
// the program's allocator. The vault has then used more than it was measured with and is refused.
class ClassTableGuard
{
  public:
    // Capacity() reads mClass, so mClass has to stay declared before mCapacity: members are
    // initialised in declaration order.
    ClassTableGuard() : mClass(Attrib::Gen::gameplay::GetClass()), mCapacity(Capacity()) {}
    // Call with the vault's allocator still current.
    bool Moved() const { return Capacity() != mCapacity; }
    void Restore(IAttribAllocator *previous)
    {
        // An unchanged capacity is taken to mean the table was not reallocated, so swapping the
        // allocator back is enough.
        if (!Moved())
        {
            AttribAlloc::OverrideAllocator(previous);
            return;
        }
        const unsigned int bytes = Capacity() * Attrib::Class::GetTableNodeSize();
        void *bridge = bMalloc(static_cast<int>(bytes), MAIN_MEMORY_POOL);
        // This move has to happen before the allocator changes, because the grown table must be
        // freed to the allocator that supplied it.
        mClass->SetTableBuffer(bridge, bytes);
        AttribAlloc::OverrideAllocator(previous);
        // A null buffer with the same byte size makes the class allocate its own table, now from
        // the restored allocator. The bridge can be freed once this has moved the nodes out of it.
        mClass->SetTableBuffer(nullptr, bytes);
        bFree(bridge);
    }

  private:
    unsigned int Capacity() const
    {
        // Without a class both samples are 0, so Moved() stays false and Restore never touches the
        // null pointer.
        return mClass ? static_cast<Attrib::ClassPrivate *>(mClass)->mCollections.Capacity() : 0;
    }

    Attrib::Class *mClass;
    unsigned int mCapacity;
};

// The 32-bit word of element index of an attribute; 0 when absent.
uint32_t ReadWord(const Attrib::Instance &instance, uint32_t key, unsigned int index)
{
    // The pointer is read without a check, so this relies on ReadAttribute giving four readable
    // bytes for an absent attribute too.
    return *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(instance, key, index, 4));
}
} // namespace

// FindInstances indexes this table with T::kType, so the entries must stay in the order of the
// GameplayObjType values.
const uint32_t kObjectTemplateKey[kGameplayObjType_Count] = {
    Attrib::StringToKey("activity"), Attrib::StringToKey("character"), Attrib::StringToKey("messagehandler"),
    Attrib::StringToKey("marker"),   Attrib::StringToKey("state"),     Attrib::StringToKey("trigger"),
};

// --- allocators ---

void *LoggingAttribAllocator::operator new(size_t bytes)
{
    return gFastMem.Alloc(static_cast<unsigned>(bytes), "LoggingAttribAllocator");
}

// Unload deletes through a LoggingAttribAllocator pointer. The virtual destructor makes the size
// passed here that of the derived object, which has to match the size given to operator new.
void LoggingAttribAllocator::operator delete(void *pointer, size_t bytes)
{
    gFastMem.Free(pointer, static_cast<unsigned>(bytes), "LoggingAttribAllocator");
}

// The multiplication after each XOR makes the checksum depend on order: 16 then 32 bytes gives
// another value than 32 then 16, though both add 48 to mAllocBytes. Requests of 20 and 30 bytes
// look alike, as both round to 32.
unsigned int LoggingAttribAllocator::LogAllocation(unsigned int bytes)
{
    const unsigned int rounded = RoundSize(bytes);
    ++mAllocCount;
    mAllocBytes += rounded;
    mChecksum = (mChecksum ^ rounded) * 0x01000193u;
    return rounded;
}

// Frees are counted but left out of the checksum, so a replay is compared by its allocations
// alone.
unsigned int LoggingAttribAllocator::LogFree(unsigned int bytes)
{
    const unsigned int rounded = RoundSize(bytes);
    ++mFreeCount;
    mFreeBytes += rounded;
    return rounded;
}

void *PreloadingAttribAllocator::Allocate(unsigned int bytes, const char *)
{
    const unsigned int rounded = LogAllocation(bytes);
    // Only the byte count matters here: what the temporary pool cannot hold comes from the main
    // pool (a pool that cannot serve a request stops the program).
    const int pool = mPoolNum & MEMORY_POOL_NUM_MASK;
    // The first test also keeps rounded + 64 within the range of int, so the cast in the second
    // cannot turn negative.
    const bool fits = rounded < 0x7FFFFF00u && bLargestMalloc(pool) >= static_cast<int>(rounded + 64);
    void *block = bMalloc(static_cast<int>(rounded), fits ? pool : MAIN_MEMORY_POOL);
    // Blocks are zeroed here as in the block-loading allocator, so objects start from the same
    // contents when measured and when replayed.
    if (block)
        memset(block, 0, rounded);
    return block;
}

void PreloadingAttribAllocator::Free(void *pointer, unsigned int bytes, const char *)
{
    LogFree(bytes);
    bFree(pointer);
}

// The start and end stay fixed while mAllocPtr advances; Free uses them to tell slot memory from
// blocks served outside.
BlockLoadingAttribAllocator::BlockLoadingAttribAllocator(unsigned char *block, unsigned int bytes,
                                                         uint32_t targetChecksum)
    : mAllocPtr(block), mAvailBytes(bytes), mTargetChecksum(targetChecksum), mBlockStart(block),
      mBlockEnd(block + bytes)
{
}

void *BlockLoadingAttribAllocator::Allocate(unsigned int bytes, const char *name)
{
    // Logging comes before the room check, so a request that does not fit still counts in the
    // totals and the checksum.
    const unsigned int rounded = LogAllocation(bytes);
    // A vault that needs more than it was measured at would write past its slot: it is served
    // outside and its load is refused afterwards.
    if (rounded > static_cast<size_t>(mBlockEnd - mAllocPtr))
    {
        // The report is printed for the first overrun; later ones are served silently.
        if (!mOverrun)
            bReleasePrintf("GVault: attribute objects pass the %u measured bytes\n",
                           static_cast<unsigned>(mBlockEnd - mBlockStart));
        mOverrun = true;
        // The unrounded size is passed because Free hands the same unrounded size back to gFastMem
        // for this block.
        return gFastMem.Alloc(bytes, name);
    }
    // With a 96-byte block, requests of 20 and 40 bytes start at offsets 0 and 32 and leave 16
    // bytes. A request of 17 then rounds to 32 and is served outside.
    void *block = mAllocPtr;
    memset(block, 0, rounded);
    mAllocPtr += rounded;
    // Clamped at 0 because the counter is unsigned. Free adds to it without moving mAllocPtr back,
    // so it can exceed the room really left; the check above therefore uses the pointers.
    mAvailBytes -= rounded < mAvailBytes ? rounded : mAvailBytes;
    return block;
}

void BlockLoadingAttribAllocator::Free(void *pointer, unsigned int bytes, const char *name)
{
    const unsigned char *p = static_cast<const unsigned char *>(pointer);
    // The address alone decides who owns the block. Outside blocks go back to gFastMem and are not
    // logged as frees.
    if (p < mBlockStart || p >= mBlockEnd)
    {
        gFastMem.Free(pointer, bytes, name);
        return;
    }
    mAvailBytes += LogFree(bytes);
}

// --- GVault ---

GVault::GVault(const AttribVaultPackEntry &entry, const char *name)
    : mVaultName(name), mBinOffset(entry.mBinOffset), mBinSize(RoundUp16(entry.mBinSize)), mVltOffset(entry.mVltOffset),
      mVltSize(RoundUp16(entry.mVltSize)), mBinBytes(entry.mBinSize), mVltBytes(entry.mVltSize)
{
}

// Unload runs only while an attribute vault is held, so a load that fails must release its own
// buffers before it returns.
GVault::~GVault()
{
    if (IsLoaded())
        Unload();
}

// Returns a vault the caller must later give up through DropVault. Both names are built and
// checked before anything is registered, so those early refusals have nothing to undo.
Attrib::Vault *GVault::Register(void *bin, void *vlt, Attrib::VaultError *error)
{
    char binName[128];
    char vltName[128];
    if (!ImageName(binName, mVaultName, "bin") || !ImageName(vltName, mVaultName, "vlt"))
    {
        error->Set(Attrib::kVaultMissing, 0, "vault \"%s\": name too long", mVaultName);
        return nullptr;
    }
    // A name registered already would hand back another owner's vault (without a reference).
    if (FindVault(vltName) || GetDepFileRefCount(binName) >= 0)
    {
        error->Set(Attrib::kVaultBadPack, 0, "vault \"%s\" is registered already", mVaultName);
        return nullptr;
    }
    // The exact byte counts from the pack are registered, not the sizes rounded up to 16.
    const bool addedBin = AddDepFile(binName, bin, mBinBytes);
    // The vault's blobs live in memory that is freed or reused when it goes: it may use no other
    // vault's data, and no other vault its.
    Attrib::Vault *vault = AddVault(vltName, vlt, mVltBytes, error, binName);
    // Removes the ".bin" name only if this call added it.
    if (vault == nullptr && addedBin)
        RemoveDepFile(binName);
    return vault;
}

// Needs a registered vault, since without one no exports are found. The count is cleared first
// because CalcSpaceRequired adds to it.
void GVault::MeasureGameObjects()
{
    mGameObjCount = 0;
    mGameObjSize = RoundUp16(GObjectBlock::CalcSpaceRequired(this, &mGameObjCount) + kBlockRecordSize);
}

// Measures and reserves the object memory but creates no objects; CreateGameplayObjects does that
// later.
bool GVault::LoadResident(const AttribVaultPackImage &pack, Attrib::VaultError *error)
{
    const int index = pack.FindEntry(mVaultName);
    if (index < 0)
    {
        error->Set(Attrib::kVaultMissing, 0, "%s: no vault \"%s\"", pack.GetFileName(), mVaultName);
        return false;
    }
    mBinResidentData = static_cast<unsigned char *>(bMalloc(static_cast<int>(mBinSize), GetVirtualMemoryAllocParams()));
    // A null result is accepted for an empty ".bin", where there is nothing to copy.
    if (mBinResidentData == nullptr && mBinSize)
    {
        error->Set(Attrib::kVaultBadImage, 0, "%s: no memory for the %u-byte bin of \"%s\"", pack.GetFileName(),
                   mBinSize, mVaultName);
        return false;
    }
    if (mBinSize)
    {
        // Clears the padding as well: a 100-byte ".bin" gets 112 bytes, and the last 12 stay zero.
        memset(mBinResidentData, 0, mBinSize);
        memcpy(mBinResidentData, pack.GetBinData(static_cast<unsigned int>(index)), mBinBytes);
    }
    mVault = Register(mBinResidentData, pack.GetVltData(static_cast<unsigned int>(index)), error);
    if (mVault == nullptr)
    {
        // The vault is not loaded at this point, so the destructor would not free this copy.
        bFree(mBinResidentData);
        mBinResidentData = nullptr;
        return false;
    }
    MeasureGameObjects();
    mGameObjData = static_cast<unsigned char *>(bMalloc(static_cast<int>(mGameObjSize), GetVirtualMemoryAllocParams()));
    // Set last, because Unload takes this flag as the sign that both buffers came from bMalloc and
    // must be freed.
    mFlags |= kFlag_Resident;
    return true;
}

// On success the vault stays registered in its measuring memory. It must be unloaded before
// InitTransient, whose Register refuses a name that is still in use.
bool GVault::PreloadTransient(const AttribVaultPackImage &pack, int poolNum, Attrib::VaultError *error)
{
    const int index = pack.FindEntry(mVaultName);
    if (index < 0)
    {
        error->Set(Attrib::kVaultMissing, 0, "%s: no vault \"%s\"", pack.GetFileName(), mVaultName);
        return false;
    }
    PreloadingAttribAllocator *allocator = new PreloadingAttribAllocator(poolNum);
    IAttribAllocator *previous = AttribAlloc::OverrideAllocator(allocator);
    ClassTableGuard table;
    // The ".bin" is measured where it lies in the image; the slot gets a fresh copy from the file.
    mVault = Register(const_cast<void *>(pack.GetBinData(static_cast<unsigned int>(index))),
                      pack.GetVltData(static_cast<unsigned int>(index)), error);
    mAttribAllocator = allocator;
    mAttribAllocChecksum = allocator->mChecksum;
    // This is the sum of all allocations, including blocks freed again meanwhile. The slot needs
    // that much because the replay never reuses freed bytes.
    mAttribObjSize = allocator->mAllocBytes;
    // Asked before Restore, while the growth is judged under the vault's own allocator.
    const bool grewTable = table.Moved();
    table.Restore(previous);
    if (mVault && grewTable)
    {
        error->Set(Attrib::kVaultBadImage, mVltOffset, "vault \"%s\" has more collections than the class table holds",
                   mVaultName);
        // Unload also deletes the allocator, which is already stored in mAttribAllocator.
        Unload();
        return false;
    }
    if (mVault == nullptr)
    {
        delete allocator;
        mAttribAllocator = nullptr;
        return false;
    }
    MeasureGameObjects();
    return true;
}

// The slot must be at least GetFootprint() bytes and already hold the ".bin". The attribute
// objects follow it, then the game objects: with a 112-byte ".bin" and 4096 bytes of attributes,
// the game objects start at offset 4208.
unsigned int GVault::InitTransient(unsigned char *slot, unsigned char *vlt, Attrib::VaultError *error)
{
    mAttribTransientData = slot + mBinSize;
    mGameObjData = mAttribTransientData + mAttribObjSize;
    BlockLoadingAttribAllocator *allocator =
        new BlockLoadingAttribAllocator(mAttribTransientData, mAttribObjSize, mAttribAllocChecksum);
    IAttribAllocator *previous = AttribAlloc::OverrideAllocator(allocator);
    ClassTableGuard table;
    mVault = Register(slot, vlt, error);
    mAttribAllocator = allocator;
    table.Restore(previous);
    // The checksum catches a replay that stays within the slot but allocates other sizes or in
    // another order.
    if (mVault && !allocator->ReplayedAsMeasured())
    {
        error->Set(Attrib::kVaultBadImage, mBinOffset,
                   "vault \"%s\" does not load as it was measured (%u bytes, checksum 0x%08x; now %u bytes, "
                   "checksum 0x%08x)",
                   mVaultName, mAttribObjSize, mAttribAllocChecksum, allocator->mAllocBytes, allocator->mChecksum);
        Unload();
        return 0;
    }
    if (mVault == nullptr)
    {
        delete allocator;
        mAttribAllocator = nullptr;
        mAttribTransientData = nullptr;
        mGameObjData = nullptr;
        return 0;
    }
    // Repeats the sum of MeasureGameObjects on the freshly loaded data. Size and count must both
    // match, since the object region of the slot was sized from the first measurement.
    unsigned int measured = 0;
    if (RoundUp16(GObjectBlock::CalcSpaceRequired(this, &measured) + kBlockRecordSize) != mGameObjSize ||
        measured != mGameObjCount)
    {
        error->Set(Attrib::kVaultBadImage, mBinOffset, "vault \"%s\" yields other objects than it was measured with",
                   mVaultName);
        Unload();
        return 0;
    }
    // Outside gameplay the memory is left reserved, and the objects are made by a later call to
    // CreateGameplayObjects.
    if (GManager::Exists() && GManager::Get()->GetInGameplay())
        CreateGameplayObjects();
    if (GRaceDatabase::mObj)
        GRaceDatabase::mObj->NotifyVaultLoaded(this);
    // Never 0 on success, because the game-object size includes the block record; callers can rely
    // on 0 meaning failure.
    return GetFootprint();
}

// Does nothing when the block exists already or no memory is reserved, so repeated calls are
// harmless.
void GVault::CreateGameplayObjects()
{
    if (mGameObjBlock || mGameObjData == nullptr)
        return;
    // The record sits at the start of the region and the objects follow it. The pointer is set
    // before Initialize, so GetObjectBlock() already returns the block while objects are being
    // constructed.
    mGameObjBlock = new (mGameObjData) GObjectBlock(this, mGameObjData + kBlockRecordSize);
    mGameObjBlock->Initialize(mGameObjSize - kBlockRecordSize);
}

void GVault::DestroyGameplayObjects()
{
    if (mGameObjBlock == nullptr)
        return;
    // The block was made with placement new, so its destructor is called by hand. The memory stays
    // reserved, and CreateGameplayObjects can build in it again.
    mGameObjBlock->~GObjectBlock();
    mGameObjBlock = nullptr;
}

bool GVault::LoadSyncTransient()
{
    return GManager::Exists() && GManager::Get()->LoadVaultSync(this);
}

// The caller ensures mVault is set and, for a transient vault, that its allocator is current, so
// that attribute memory released here returns to where it came from.
void GVault::DropVault()
{
    // Vaults loaded with this one may cache references into it.
    if (GManager::Exists())
        GManager::Get()->CleanVaultsOtherThan(this);
    mVault->Deinitialize();
    if (Attrib::Database::sThis)
        Attrib::Database::sThis->CollectGarbage();
    mVault->Release();
    mVault = nullptr;
    char binName[128];
    char vltName[128];
    if (ImageName(binName, mVaultName, "bin") && ImageName(vltName, mVaultName, "vlt"))
    {
        RemoveVault(vltName);
        // The blobs are about to be freed or overwritten: a record still in use is never handed
        // out again and goes with its last user.
        for (const char *file : {vltName, binName})
        {
            // A negative count means the name is no longer registered, so nothing is left to
            // retire.
            if (GetDepFileRefCount(file) >= 0 && !RetireDepFile(file))
                bReleasePrintf("GVault: \"%s\" is still in use as it goes\n", file);
        }
    }
}

// Tears down in the reverse order of loading: listeners are told while everything still exists,
// then the objects go, then the attribute vault, then the memory under them.
void GVault::Unload()
{
    if (GRaceDatabase::mObj)
        GRaceDatabase::mObj->NotifyVaultUnloading(this);
    IAttribAllocator *previous = nullptr;
    // Remembered now because the allocator pointer is cleared below.
    const bool transient = IsTransient() && mAttribAllocator;
    if (transient)
        previous = AttribAlloc::OverrideAllocator(mAttribAllocator);
    DestroyGameplayObjects();
    // A transient vault's object memory is part of the slot, so its pointer is just forgotten.
    if (IsResident())
        bFree(mGameObjData);
    mGameObjData = nullptr;
    if (mVault)
        DropVault();
    if (transient)
    {
        AttribAlloc::OverrideAllocator(previous);
        // Deleted only after DropVault, which may still free blocks through it, and after the
        // previous allocator is back in place.
        delete mAttribAllocator;
        mAttribAllocator = nullptr;
        mAttribTransientData = nullptr;
    }
    if (IsResident())
    {
        bFree(mBinResidentData);
        mBinResidentData = nullptr;
        // Cleared after both frees that depend on it. The race-bin flag is kept for the next load.
        mFlags &= ~static_cast<uint32_t>(kFlag_Resident);
    }
}

// --- GObjectBlock ---

GObjectBlock::GObjectBlock(GVault *vault, unsigned char *objectBuffer) : mVault(vault), mObjectBuffer(objectBuffer) {}

// Destroys the types in the exact reverse of the order used by Initialize, so handlers, created
// first, go last.
GObjectBlock::~GObjectBlock()
{
    DeleteObjects<GTrigger>();
    DeleteObjects<GMarker>();
    DeleteObjects<GCharacter>();
    DeleteObjects<GActivity>();
    DeleteObjects<GState>();
    DeleteObjects<GHandler>();
    mVault = nullptr;
    mObjectBuffer = nullptr;
    // The world triggers are members of the GTrigger objects destroyed above, so the manager's
    // fire-on-exit state is cleared along with them.
    if (WTriggerManager::Exists())
        WTriggerManager::Get().ClearAllFireOnExit();
}

// Each call returns the bytes it used, and the next type starts there. A type that does not fit
// returns 0, so the next one is tried at the same place.
void GObjectBlock::Initialize(unsigned int size)
{
    unsigned char *at = mObjectBuffer;
    unsigned char *end = mObjectBuffer + size;
    at += CreateObjects<GHandler>(at, static_cast<unsigned int>(end - at));
    at += CreateObjects<GState>(at, static_cast<unsigned int>(end - at));
    at += CreateObjects<GActivity>(at, static_cast<unsigned int>(end - at));
    at += CreateObjects<GCharacter>(at, static_cast<unsigned int>(end - at));
    at += CreateObjects<GMarker>(at, static_cast<unsigned int>(end - at));
    CreateObjects<GTrigger>(at, static_cast<unsigned int>(end - at));
}

// Each region is already a multiple of 16, so the sum is too, and every type's region starts
// aligned when laid out in turn.
unsigned int GObjectBlock::CalcSpaceRequired(const GVault *vault, unsigned int *count)
{
    unsigned int n = 0;
    unsigned int bytes = FindInstances<GHandler>(vault, nullptr, &n, nullptr);
    bytes += FindInstances<GState>(vault, nullptr, &n, nullptr);
    bytes += FindInstances<GActivity>(vault, nullptr, &n, nullptr);
    bytes += FindInstances<GCharacter>(vault, nullptr, &n, nullptr);
    bytes += FindInstances<GMarker>(vault, nullptr, &n, nullptr);
    bytes += FindInstances<GTrigger>(vault, nullptr, &n, nullptr);
    if (count)
        *count += n;
    return bytes;
}

// Used both for measuring and for creating, which keeps the two in step. Null outputs are skipped.
// If an object pads to 112 bytes and a connection record takes 12, three instances with five links
// need 336 + 60 = 396, rounded to 400.
template <typename T>
unsigned int GObjectBlock::FindInstances(const GVault *vault, std::vector<uint32_t> *keys, unsigned int *count,
                                         unsigned int *connections)
{
    const Attrib::Gen::gameplay templ(kObjectTemplateKey[T::kType]);
    const uint32_t templateKey = templ.GetCollection();
    unsigned int found = 0;
    unsigned int links = 0;
    const Attrib::Vault *attribVault = vault->GetAttribVault();
    const unsigned int exports = attribVault ? attribVault->CountExports() : 0;
    for (unsigned int i = 0; i < exports; ++i)
    {
        if (attribVault->GetExportType(i) != Attrib::kCollectionLoadDataType)
            continue;
        const Attrib::Collection *collection = static_cast<const Attrib::Collection *>(attribVault->GetExportData(i));
        if (collection == nullptr || !CollectionIsInstanceOfTemplate(collection, templateKey))
            continue;
        const uint32_t key = Attrib::GetCollectionKey(collection);
        if (keys)
            keys->push_back(key);
        ++found;
        links += CalcNumConnections(key);
    }
    if (count)
        *count += found;
    if (connections)
        *connections += links;
    return RoundUp16(found * GetPaddedObjectSize<T>() +
                     links * static_cast<unsigned int>(sizeof(GRuntimeInstance::ConnectedInstance)));
}

// A collection with a nonzero "Template" word is rejected outright. The search starts at the
// parent, so a template is not its own instance, but any more distant ancestor counts.
bool GObjectBlock::CollectionIsInstanceOfTemplate(const Attrib::Collection *collection, uint32_t templateKey)
{
    const Attrib::Instance instance(collection, 0, nullptr);
    if (ReadWord(instance, kTemplateKey, 0) != 0)
        return false;
    for (const Attrib::Collection *c = collection->GetParent(); c; c = c->GetParent())
    {
        if (c->GetKey() == templateKey)
            return true;
    }
    return false;
}

// Gives a capacity: the number of children plus the counts found at each level of the parent
// chain. Two children, three references on the object and one on its parent give 6. Repeats are
// not filtered out.
unsigned int GObjectBlock::CalcNumConnections(uint32_t collectionKey)
{
    const Attrib::Gen::gameplay object(collectionKey);
    unsigned int n = object.Get(kChildrenKey).GetLength();
    for (const Attrib::Collection *c = object.GetConstCollection(); c; c = c->GetParent())
        ForEachCollectionKeyAttribute(Attrib::Instance(c, 0, nullptr),
                                      [&n](uint32_t, unsigned int count) { n += count; });
    return n;
}

// Lays out one region as all objects side by side, then their connection tables in the same order.
// The tables add up to the link total in FindInstances, as both use CalcNumConnections.
template <typename T>
unsigned int GObjectBlock::CreateObjects(unsigned char *region, unsigned int room)
{
    std::vector<uint32_t> keys;
    unsigned int count = 0;
    const unsigned int bytes = FindInstances<T>(mVault, &keys, &count, nullptr);
    // The entry is made empty first, so a type refused for lack of room reads as having no
    // objects.
    mObjectCount[T::kType] = 0;
    mObjectSize[T::kType] = GetPaddedObjectSize<T>();
    mObjectList[T::kType] = nullptr;
    if (bytes > room)
    {
        bReleasePrintf("GObjectBlock: %s objects of type %d need %u bytes, %u left\n", mVault->GetName(), T::kType,
                       bytes, room);
        return 0;
    }
    auto *connections =
        reinterpret_cast<GRuntimeInstance::ConnectedInstance *>(region + count * GetPaddedObjectSize<T>());
    for (unsigned int i = 0; i < count; ++i)
    {
        T *object = ::new (region + i * GetPaddedObjectSize<T>()) T(keys[i]);
        const unsigned int capacity = CalcNumConnections(keys[i]);
        object->SetConnectionBuffer(capacity ? connections : nullptr, capacity);
        // Moves on by this object's capacity, so no two objects share table entries.
        connections += capacity;
        if (i == 0)
            mObjectList[T::kType] = object;
    }
    // Set after the loop, so GetObject returns null for this type while its objects are still
    // being constructed.
    mObjectCount[T::kType] = count;
    return bytes;
}

template <typename T>
void GObjectBlock::DeleteObjects()
{
    for (unsigned int i = 0; i < mObjectCount[T::kType]; ++i)
    {
        GRuntimeInstance *object = GetObject(T::kType, i);
        // The destructor is virtual, so this runs the one of the actual type. No memory is freed,
        // as the objects lie in the vault's region.
        object->~GRuntimeInstance();
    }
    mObjectCount[T::kType] = 0;
    mObjectSize[T::kType] = 0;
    mObjectList[T::kType] = nullptr;
}

// Steps from the first object by the padded size, not sizeof(GRuntimeInstance): with a size of
// 112, index 2 lies 224 bytes in. An index past the end gives null.
GRuntimeInstance *GObjectBlock::GetObject(GameplayObjType type, unsigned int index) const
{
    if (index >= mObjectCount[type] || mObjectList[type] == nullptr)
        return nullptr;
    unsigned char *first = reinterpret_cast<unsigned char *>(mObjectList[type]);
    return reinterpret_cast<GRuntimeInstance *>(first + index * mObjectSize[type]);
}
