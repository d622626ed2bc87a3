/*
 * Keeps a registry of data blocks that publish named functions, classes and global variables, and
 * connects callers to subscribers through them. A block is checked, its name offsets become
 * pointers, its descriptions get keys and it joins a linked list; a lookup by name then fills a
 * handle, which is validated again whenever it is used. Calls, instance creation and value changes
 * walk the client lists held by a description or an instance and run the clients' callbacks. One
 * mutex guards this shared state: methods ending in Fast take no lock and rely on the caller
 * holding it. An allocator must be set before Init, and Shutdown is refused while a block is still
 * published.
 */
#include "sound/plexo.h"

#include "core/debug.h"
#include "host/os_mutex.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

namespace Plexo
{
// The registry's own record of a published block. Records live until the registry's shutdown (a
// handle may keep pointing at one, and checks the registry's start first); a withdrawn block's
// record is reused with a new generation.
struct BlockRecord
{
    SystemDesc *block;
    uint32_t size;
    // Raised by one at each withdrawal and not reset on reuse. A handle resolved at generation 0
    // therefore fails once the record serves another block at generation 1, even if the new block
    // sits at the same address.
    uint32_t generation;
    bool live;
    BlockRecord *next;
};

namespace
{
SystemDesc *gSystems = nullptr; // published blocks, newest first (through their linkNode)
BlockRecord *gRecords = nullptr;
OSMutex gMutexHandle;
// The last key handed out. Shutdown sets it back to 0, so keys repeat from one registry run to the
// next and gRegistryStart has to tell those handles apart.
uint16_t gUniqueKeyId = 0;
// Counts the registry's shutdowns (never reset): the handles resolved before one are stale.
uint32_t gRegistryStart = 0;
JV::Allocator::ICoreAllocator *gpCoreAllocator = nullptr;
JV::Allocator::IAllocator *gpAllocator = nullptr;
bool gIsAllocSet = false;
bool gIsAllocatorCreated = false;
bool gIsCoreAllocatorCreated = false;
bool gIsInited = false;

const unsigned kMemPerm = 1;
const char kAllocName[] = "PlexoAlloc";

class ScopedLock
{
  public:
    ScopedLock() { System::Lock(); }
    ~ScopedLock() { System::Unlock(); }
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;
};

// ---- client lists: reserved[0] next, reserved[1] previous ----

template <typename Client>
Client *Next(Client *c)
{
    return static_cast<Client *>(c->reserved[0]);
}

// The client's own memory holds the links, so it must stay allocated while subscribed and can be
// on one list at a time. The newest client comes first and is called first.
template <typename Head, typename Client>
void LinkAtHead(Head &head, Client *client)
{
    // The cast goes through void * because the head may be a plain void * in an instance or a
    // pointer wrapper in a block.
    auto *old = static_cast<Client *>(static_cast<void *>(head));
    client->reserved[0] = old;
    client->reserved[1] = nullptr;
    if (old)
        old->reserved[1] = client;
    head = client;
}

// Unlinks client; the head is fixed only when given (an expired block's head is not touched).
template <typename Head, typename Client>
void Unlink(Head *head, Client *client)
{
    // The neighbours are patched even when no head is given: they are other subscribers' memory,
    // and their links must stop naming this client before its owner frees it.
    auto *next = static_cast<Client *>(client->reserved[0]);
    auto *prev = static_cast<Client *>(client->reserved[1]);
    if (prev)
        prev->reserved[0] = next;
    else if (head && static_cast<void *>(*head) == client)
        *head = next;
    if (next)
        next->reserved[1] = prev;
    // With both links null, unlinking the same client again changes no list: it has no neighbours
    // and is no longer the head.
    client->reserved[0] = client->reserved[1] = nullptr;
}

// ---- blocks ----

FunctionDesc *Functions(SystemDesc *b)
{
    return b->pFunctionDesc;
}
FunctionDesc *Classes(SystemDesc *b)
{
    return b->pClassDesc;
}
GlobalVariableDesc *Globals(SystemDesc *b)
{
    return b->pGlobalVariableDesc;
}

// Compares addresses without reading the block, so it can be asked about memory that was never
// published. Withdrawn records are skipped.
BlockRecord *FindRecord(const void *block)
{
    for (BlockRecord *r = gRecords; r; r = r->next)
        if (r->live && r->block == block)
            return r;
    return nullptr;
}

BlockRecord *RecordOf(const SystemDesc *block)
{
    return FindRecord(block);
}

// Returns a record still marked not live; the caller fills it in and sets live last. Reuse is
// tried first, so the list grows only when every record is in use. Null means the allocation
// failed.
BlockRecord *NewRecord()
{
    for (BlockRecord *r = gRecords; r; r = r->next)
        if (!r->live)
            return r;
    auto *r = static_cast<BlockRecord *>(System::AllocFast(sizeof(BlockRecord)));
    if (r == nullptr)
        return nullptr;
    *r = {nullptr, 0, 0, false, gRecords};
    gRecords = r;
    return r;
}

// Keys run from 1 to 0x7FFF: after 0x7FFF the sum is 0x8000, its top bit is set, and the key wraps
// to 1. A long run can thus repeat a key, and the record's generation still separates the blocks.
uint16_t NextKey()
{
    uint16_t key = static_cast<uint16_t>(gUniqueKeyId + 1);
    if (key & 0x8000)
        key = 1;
    gUniqueKeyId = key;
    return key;
}

class BlockChecker
{
  public:
    BlockChecker(const unsigned char *bytes, uint32_t size, BlockError *error)
        : mBytes(bytes), mSize(size), mError(error)
    {
    }

    // The format attribute counts the hidden this pointer as argument 1, which makes the format
    // string 3 and its values 4. The result is false every time, so a check can return it
    // directly.
    bool Fail(uint32_t offset, const char *format, ...) __attribute__((format(printf, 3, 4)))
    {
        // The caller may pass no error object; the text is then built locally so that the alert is
        // still printed.
        BlockError local;
        BlockError &e = mError ? *mError : local;
        e.mOffset = offset;
        va_list args;
        va_start(args, format);
        vsnprintf(e.mText, sizeof(e.mText), format, args);
        va_end(args);
        PRINT_string(PRINT_ALERT, "Plexo: block refused at offset %u: %s\n", offset, e.mText);
        return false;
    }

    // A description at offset: empty client list, a name inside the block, a 15-bit check value.
    bool Description(uint32_t at, uint32_t clientsAt, uint32_t nameAt, uint32_t crcAt, const char *kind, int index)
    {
        uint32_t clients, name;
        uint16_t crc;
        memcpy(&clients, mBytes + at + clientsAt, 4);
        memcpy(&name, mBytes + at + nameAt, 4);
        memcpy(&crc, mBytes + at + crcAt, 2);
        // Publication keeps this field as the head of the client list, so a value from the file
        // would later be followed as a pointer and called through.
        if (clients != 0)
            return Fail(at + clientsAt, "%s %d has a client list in the file", kind, index);
        // The check value becomes the upper half of a handle's signed key word. Above 0x7FFF the
        // word would be negative, which Valid reads as a stored error code.
        if (crc > 0x7FFF)
            return Fail(at + crcAt, "%s %d check value 0x%X is above 0x7FFF", kind, index, crc);
        // This test has to precede the terminator search below, where mSize - name would wrap
        // around for an offset past the end.
        if (name >= mSize)
            return Fail(at + nameAt, "%s %d name offset %u is past the block's end (%u)", kind, index, name, mSize);
        // Publication writes the header and the descriptions: a name there would change under it.
        if (name < mNamesAt)
            return Fail(at + nameAt, "%s %d name offset %u lies inside the header or descriptions (up to %u)", kind,
                        index, name, mNamesAt);
        if (memchr(mBytes + name, 0, mSize - name) == nullptr)
            return Fail(at + nameAt, "%s %d name at %u runs past the block's end", kind, index, name);
        return true;
    }

    bool Check()
    {
        if (reinterpret_cast<uintptr_t>(mBytes) & 3)
            return Fail(0, "block is not 4-byte aligned");
        if (mSize < sizeof(SystemDesc))
            return Fail(0, "block of %u bytes is shorter than its 40-byte header", mSize);
        SystemDesc header;
        memcpy(&header, mBytes, sizeof(header));
        // The three arrays follow the header without gaps, in 12-byte and 16-byte strides. With 2
        // functions, 1 class and 1 global the end is 40 + 36 + 16 = 92. It is held in 64 bits for
        // the comparison with the block's size.
        uint64_t end =
            sizeof(SystemDesc) + 12ull * (header.numFunctions + header.numClasses) + 16ull * header.numGlobalVariables;
        if (end > mSize)
            return Fail(10, "%u functions, %u classes and %u globals need %llu bytes, the block has %u",
                        header.numFunctions, header.numClasses, header.numGlobalVariables,
                        static_cast<unsigned long long>(end), mSize);
        // Must be set before the first description is checked. In the example of 92 bytes, a name
        // offset of 91 is refused and 92 is the lowest one allowed.
        mNamesAt = static_cast<uint32_t>(end);
        uint32_t at = sizeof(SystemDesc);
        for (int i = 0; i < header.numFunctions; ++i, at += 12)
            if (!Description(at, 0, 4, 8, "function", i))
                return false;
        for (int i = 0; i < header.numClasses; ++i, at += 12)
            if (!Description(at, 0, 4, 8, "class", i))
                return false;
        // A global's description is four bytes longer: its name offset is at 8 and its check value
        // at 12, against 4 and 8 for functions and classes.
        for (int i = 0; i < header.numGlobalVariables; ++i, at += 16)
            if (!Description(at, 0, 8, 12, "global variable", i))
                return false;
        return true;
    }

  private:
    const unsigned char *mBytes;
    uint32_t mSize;
    BlockError *mError;
    uint32_t mNamesAt = 0;
};

// Turns each name's offset from the block's start into an address, so offset 92 becomes block +
// 92, and gives each description a fresh key. The offsets must have passed BlockChecker, as
// nothing is checked here.
template <typename Desc>
void Relocate(SystemDesc *block, Desc *d, int count)
{
    uintptr_t base = reinterpret_cast<uintptr_t>(block);
    for (int i = 0; i < count; ++i)
    {
        d[i].pStringId = reinterpret_cast<const char *>(base + d[i].pStringId.Raw());
        d[i].key = NextKey();
    }
}

// The pair 0xFFFF, 0xFFFF reads as the key word -1, which no resolved handle holds. It also makes
// BlockChecker refuse the same memory if it is published again without being reloaded, when its
// names are already addresses.
template <typename Desc>
void Withdraw(Desc *d, int count)
{
    for (int i = 0; i < count; ++i)
        d[i].crc = d[i].key = 0xFFFF;
}

// ---- resolution ----

template <typename Desc>
Desc *Match(Desc *d, int count, const InterfaceId *id)
{
    // The 16-bit check value is compared first to spare most string compares; the name decides,
    // since two names can share a check value.
    for (int i = 0; i < count; ++i)
        if (d[i].crc == static_cast<uint16_t>(id->interfaceCrc) && strcmp(d[i].pStringId.Get(), id->pString) == 0)
            return &d[i];
    return nullptr;
}

// Fills the handle only on a match; on failure its previous contents stay as they were. The search
// runs newest block first, so of two equally good matches the later publication wins.
template <typename Desc>
int Resolve(InterfaceHandleData *h, const InterfaceId *id, Desc *(*array)(SystemDesc *), int (*count)(SystemDesc *))
{
    if (id == nullptr || id->pString == nullptr)
        return RESULT_ERR_NOTFOUND;
    // The first pass takes only blocks whose system check value agrees with the id. The second
    // accepts any block, so an interface is still found when it was published under another
    // system.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (SystemDesc *b = gSystems; b; b = static_cast<SystemDesc *>(b->linkNode.next.Get()))
        {
            if (pass == 0 && b->crc != static_cast<uint16_t>(id->systemCrc))
                continue;
            if (Desc *d = Match(array(b), count(b), id))
            {
                BlockRecord *r = RecordOf(b);
                h->mpPrivate = d;
                h->mKey = d->KeyWord();
                h->mpRecord = r;
                h->mGeneration = r ? r->generation : 0;
                h->mRegistryStart = gRegistryStart;
                // Functions and globals keep the check value at different offsets. Storing the
                // offset lets Valid read it without knowing which kind of description the handle
                // names.
                h->mKeyAt = static_cast<uint32_t>(offsetof(Desc, crc));
                return RESULT_OK;
            }
        }
    }
    return RESULT_ERR_NOTFOUND;
}

int FunctionCount(SystemDesc *b)
{
    return b->numFunctions;
}
int ClassCount(SystemDesc *b)
{
    return b->numClasses;
}
int GlobalCount(SystemDesc *b)
{
    return b->numGlobalVariables;
}

// The description a valid handle points at, or null with *result set.
template <typename Desc>
Desc *DescOf(InterfaceHandleData *h, int *result)
{
    *result = h->Valid();
    return *result == RESULT_OK ? static_cast<Desc *>(h->mpPrivate) : nullptr;
}

FunctionDesc *FunctionOf(InterfaceHandleData *h, int *result)
{
    return DescOf<FunctionDesc>(h, result);
}

// Subscribes client to the function or class a handle names.
template <typename Client>
int LinkClient(InterfaceHandleData *handle, Client *client)
{
    // Functions and classes share one description type, so this one path serves function clients
    // and constructor clients alike.
    int result;
    FunctionDesc *d = FunctionOf(handle, &result);
    if (d == nullptr)
        return result;
    LinkAtHead(d->clients, client);
    return RESULT_OK;
}

// Unsubscribes client; an expired handle's list head is not touched.
template <typename Client>
int UnlinkClient(InterfaceHandleData *handle, Client *client)
{
    // The client is unlinked even when the handle is invalid, and the handle's error is still
    // returned. An error here therefore does not mean that the client is still on a list.
    int result;
    FunctionDesc *d = FunctionOf(handle, &result);
    Unlink(d ? &d->clients : nullptr, client);
    return result;
}

// Calls call(c) for each client from head, reading the next link first: a client may unsubscribe
// itself.
template <typename Client, typename Call>
void ForEachClient(void *head, Call call)
{
    // Saving the link covers removal of the client being called, whose own links are nulled by
    // Unlink. A client added at the head during the walk is not visited.
    for (auto *c = static_cast<Client *>(head); c;)
    {
        Client *next = Next(c);
        call(c);
        c = next;
    }
}

void FreeInstance(ClassData *instance)
{
    System::FreeFast(instance);
}

int DropReference(ClassData *instance)
{
    // The instance may be gone when this returns, so callers must not touch it afterwards.
    instance->mRefCount -= 1;
    if (instance->mRefCount <= 0)
        FreeInstance(instance);
    return RESULT_OK;
}

ClassData *Data(Class *c)
{
    return static_cast<ClassData *>(c);
}

// An instance's destructor or member-data client holds a reference to it.
template <typename Client>
int AddInstanceClient(ClassData *instance, void *&head, Client *client)
{
    LinkAtHead(head, client);
    instance->mRefCount += 1;
    return RESULT_OK;
}

// Unlinks the client and drops its reference: the last one frees the instance.
template <typename Client>
int DropInstanceClient(ClassData *instance, void *&head, Client *client)
{
    // The client must be subscribed to this instance: the reference is dropped whether or not a
    // link was found, and would otherwise be one that belongs to someone else.
    Unlink(&head, client);
    return DropReference(instance);
}
} // namespace

// ---- handles ----

int InterfaceHandleData::Valid()
{
    // A negative key is an earlier failure kept in the handle. It is returned at once, and the
    // handle stays invalid until it is set again.
    if (mKey < 0)
        return mKey;
    if (mpPrivate == nullptr)
        return RESULT_ERR_UNINITIALIZED;
    // The registry's record says whether the block is still published before its memory is read.
    bool live = mpRecord && mRegistryStart == gRegistryStart && mpRecord->live && mpRecord->generation == mGeneration;
    // The registry start is compared before the record is read, because Shutdown frees the
    // records. Only a live record of the right generation then allows the block's own memory to be
    // read.
    if (live)
    {
        // The word is rebuilt as check value above key: 0x1234 and 5 give 0x12340005, which must
        // equal the word stored when the handle was resolved.
        uint16_t crc, key;
        const unsigned char *at = static_cast<const unsigned char *>(mpPrivate) + mKeyAt;
        memcpy(&crc, at, 2);
        memcpy(&key, at + 2, 2);
        if (static_cast<int32_t>((uint32_t(crc) << 16) | key) == mKey)
            return RESULT_OK;
    }
    mpPrivate = nullptr;
    mKey = RESULT_ERR_HANDLEEXPIRED;
    mpRecord = nullptr;
    return RESULT_ERR_HANDLEEXPIRED;
}

int FunctionHandle::SetFast(const InterfaceId *id)
{
    return Resolve<FunctionDesc>(this, id, Functions, FunctionCount);
}
int FunctionHandle::Set(const InterfaceId *id)
{
    ScopedLock lock;
    return SetFast(id);
}
int ClassHandle::SetFast(const InterfaceId *id)
{
    return Resolve<FunctionDesc>(this, id, Classes, ClassCount);
}
int ClassHandle::Set(const InterfaceId *id)
{
    ScopedLock lock;
    return SetFast(id);
}
int GlobalVariableHandle::SetFast(const InterfaceId *id)
{
    return Resolve<GlobalVariableDesc>(this, id, Globals, GlobalCount);
}

// ---- system ----

int System::SetAllocator(JV::Allocator::ICoreAllocator *allocator)
{
    // The allocator cannot change once Init has run, since memory handed out by the old one would
    // later be freed through the new one.
    if (gIsInited)
        return RESULT_ERR_ILLEGALOP;
    // Clearing the other kind tells Init which interface is real and which one it has to supply
    // through an adaptor.
    gpAllocator = nullptr;
    gpCoreAllocator = allocator;
    gIsAllocSet = true;
    return RESULT_OK;
}

int System::SetAllocator(JV::Allocator::IAllocator *allocator)
{
    if (gIsInited)
        return RESULT_ERR_ILLEGALOP;
    gpCoreAllocator = nullptr;
    gpAllocator = allocator;
    gIsAllocSet = true;
    return RESULT_OK;
}

int System::Init()
{
    if (gIsInited)
        return RESULT_OK;
    // The registry needs both allocator interfaces, and the missing one is built in memory taken
    // from the one that was given. With neither set, Init fails and can be tried again after
    // SetAllocator.
    if (gpCoreAllocator == nullptr)
    {
        if (gpAllocator == nullptr)
            return RESULT_ERR_ALLOCATE;
        JV::TagValuePair none = {0, 0, nullptr};
        void *p = gpAllocator->Alloc(sizeof(ICoreToIAllocatorAdaptor), &none);
        if (p == nullptr)
            return RESULT_ERR_ALLOCATE;
        gpCoreAllocator = new (p) ICoreToIAllocatorAdaptor;
        gIsCoreAllocatorCreated = true;
    }
    else if (gpAllocator == nullptr)
    {
        void *p = gpCoreAllocator->Alloc(sizeof(IAllocatorToICoreAdaptor), kAllocName, kMemPerm);
        if (p == nullptr)
            return RESULT_ERR_ALLOCATE;
        gpAllocator = new (p) IAllocatorToICoreAdaptor;
        gIsAllocatorCreated = true;
    }
    OSInitMutex(&gMutexHandle);
    gSystems = nullptr;
    gIsInited = true;
    return RESULT_OK;
}

int System::Shutdown()
{
    if (gSystems != nullptr)
        return RESULT_ERR_ILLEGALOP;
    // The records go first: FreeFast needs the allocator pointers that are torn down below.
    while (gRecords)
    {
        BlockRecord *next = gRecords->next;
        FreeFast(gRecords);
        gRecords = next;
    }
    // The adaptor releases itself through gpCoreAllocator, so that pointer has to stay set until
    // after this call.
    if (gIsAllocatorCreated)
        gpAllocator->Release();
    else if (gIsCoreAllocatorCreated)
    {
        // This adaptor's memory came from gpAllocator, so it is destroyed by hand and returned
        // there, not through itself.
        auto *adaptor = static_cast<ICoreToIAllocatorAdaptor *>(gpCoreAllocator);
        adaptor->~ICoreToIAllocatorAdaptor();
        gpAllocator->Free(adaptor, 0);
    }
    gpAllocator = nullptr;
    gpCoreAllocator = nullptr;
    gIsAllocSet = gIsAllocatorCreated = gIsCoreAllocatorCreated = gIsInited = false;
    gUniqueKeyId = 0;
    // Makes every handle resolved so far stale without visiting it, which matters because such
    // handles still point at the freed records.
    gRegistryStart += 1;
    return RESULT_OK;
}

void System::Lock()
{
    OSLockMutex(&gMutexHandle);
}
void System::Unlock()
{
    OSUnlockMutex(&gMutexHandle);
}

void *System::AllocFast(int size)
{
    if (gpCoreAllocator == nullptr || size < 0)
        return nullptr;
    return gpCoreAllocator->Alloc(static_cast<unsigned>(size), kAllocName, kMemPerm);
}
void *System::Alloc(int size)
{
    ScopedLock lock;
    return AllocFast(size);
}
void System::FreeFast(void *pointer)
{
    if (pointer == nullptr)
        return;
    if (gpCoreAllocator)
        gpCoreAllocator->Free(pointer, 0);
    else if (gpAllocator)
        gpAllocator->Free(pointer, 0);
}
void System::Free(void *pointer)
{
    ScopedLock lock;
    FreeFast(pointer);
}

int System::Subscribe(void *block, unsigned int size, BlockError *error)
{
    // Under the lock: the sound thread walks the same lists.
    ScopedLock lock;
    // Built before the first test because the early refusals also report through it. In those
    // returns the comma operator drops Fail's false and passes on the error code.
    BlockChecker checker(static_cast<const unsigned char *>(block), size, error);
    if (!gIsInited)
        return checker.Fail(0, "the registry is not initialised"), RESULT_ERR_UNINITIALIZED;
    if (block == nullptr)
        return checker.Fail(0, "no block"), RESULT_ERR_ILLEGALOP;
    // Publishing twice would relocate the names twice.
    if (FindRecord(block))
        return checker.Fail(0, "block is already published"), RESULT_ERR_ILLEGALOP;
    if (!checker.Check())
        return RESULT_ERR_ILLEGALOP;
    // The record is obtained before the block is modified, so running out of memory leaves the
    // block as it was loaded and it can be submitted again.
    BlockRecord *record = NewRecord();
    if (record == nullptr)
        return checker.Fail(0, "no memory for the block's record"), RESULT_ERR_MEM;
    auto *b = static_cast<SystemDesc *>(block);
    // Each array starts where the previous one ends. With 2 functions and 1 class, the functions
    // are at byte 40, the classes at 64 and the globals at 76, matching the layout that the
    // checker measured.
    b->pFunctionDesc = reinterpret_cast<FunctionDesc *>(b + 1);
    b->pClassDesc = b->pFunctionDesc.Get() + b->numFunctions;
    b->pGlobalVariableDesc = reinterpret_cast<GlobalVariableDesc *>(b->pClassDesc.Get() + b->numClasses);
    Relocate(b, Functions(b), b->numFunctions);
    Relocate(b, Classes(b), b->numClasses);
    Relocate(b, Globals(b), b->numGlobalVariables);
    b->linkNode.prev = nullptr;
    b->linkNode.next = gSystems;
    if (gSystems)
        gSystems->linkNode.prev = b;
    gSystems = b;
    record->block = b;
    record->size = size;
    record->live = true;
    return RESULT_OK;
}

int System::Unsubscribe(void *block)
{
    ScopedLock lock;
    BlockRecord *record = FindRecord(block);
    if (record == nullptr)
        return RESULT_ERR_NOTFOUND;
    auto *b = static_cast<SystemDesc *>(block);
    // The block stays the caller's memory and is not freed here. The descriptions are invalidated
    // while it is still readable, and the caller can release it once this returns.
    Withdraw(Functions(b), b->numFunctions);
    Withdraw(Classes(b), b->numClasses);
    Withdraw(Globals(b), b->numGlobalVariables);
    auto *prev = static_cast<SystemDesc *>(b->linkNode.prev.Get());
    auto *next = static_cast<SystemDesc *>(b->linkNode.next.Get());
    if (prev)
        prev->linkNode.next = next;
    else
        gSystems = next;
    if (next)
        next->linkNode.prev = prev;
    b->linkNode.next = b->linkNode.prev = nullptr;
    record->live = false;
    record->block = nullptr;
    // A handle that still points at this record fails from now on, including after NewRecord gives
    // the record to another block.
    record->generation += 1;
    return RESULT_OK;
}

// ---- functions ----

int Function::CallFast(FunctionHandle *handle, void *data)
{
    int result;
    FunctionDesc *d = FunctionOf(handle, &result);
    if (d == nullptr)
        return result;
    // A valid handle without subscribers returns RESULT_ERR_UNUSED, so the caller can tell that
    // nobody listened from a handle that failed.
    auto *c = static_cast<FunctionClient *>(d->clients.Get());
    if (c == nullptr)
        return RESULT_ERR_UNUSED;
    // The next link is read after each call, as the system always has.
    for (; c; c = Next(c))
        c->pClientFunc(static_cast<Parameter *>(data), c->pClientData);
    return RESULT_OK;
}
int Function::Call(FunctionHandle *handle, void *data)
{
    ScopedLock lock;
    return CallFast(handle, data);
}
int Function::SubscribeFast(FunctionHandle *handle, FunctionClient *client)
{
    return LinkClient(handle, client);
}
int Function::Subscribe(FunctionHandle *handle, FunctionClient *client)
{
    ScopedLock lock;
    return SubscribeFast(handle, client);
}
int Function::UnsubscribeFast(FunctionHandle *handle, FunctionClient *client)
{
    return UnlinkClient(handle, client);
}

// ---- classes ----

int Class::CreateInstanceFast(ClassHandle *handle, void *data, Class **out)
{
    *out = nullptr;
    // The output was nulled first and is set only at the end, so every failure leaves the caller
    // with a null instance.
    int result;
    FunctionDesc *d = FunctionOf(handle, &result);
    if (d == nullptr)
        return result;
    void *p = System::AllocFast(sizeof(ClassData));
    if (p == nullptr)
        return RESULT_ERR_MEM;
    auto *instance = new (p) ClassData;
    instance->mpClassDesc = d;
    // This first reference belongs to the creator and is given up through Release.
    instance->mRefCount = 1;
    instance->mUpdateClients = nullptr;
    instance->mDestroyClients = nullptr;
    ForEachClient<ClassConstructorClient>(
        d->clients.Get(),
        [&](ClassConstructorClient *c) { c->pClientFunc(instance, static_cast<Parameter *>(data), c->pClientData); });
    // Sent after the constructor clients have run, so those that subscribed to member data in
    // their callback receive the creation values too.
    instance->SendParameters(static_cast<Parameter *>(data));
    *out = instance;
    return RESULT_OK;
}
int Class::CreateInstance(ClassHandle *handle, void *data, Class **out)
{
    ScopedLock lock;
    return CreateInstanceFast(handle, data, out);
}
int Class::SubscribeConstructorFast(ClassHandle *handle, ClassConstructorClient *client)
{
    return LinkClient(handle, client);
}
int Class::UnsubscribeConstructorFast(ClassHandle *handle, ClassConstructorClient *client)
{
    return UnlinkClient(handle, client);
}
int Class::UnsubscribeConstructor(ClassHandle *handle, ClassConstructorClient *client)
{
    ScopedLock lock;
    return UnsubscribeConstructorFast(handle, client);
}

int Class::ReleaseFast()
{
    // The caller's reference is held until the callbacks are done. With one destructor and one
    // member-data client the count is 3; if the destructor callback unsubscribes both it falls to
    // 1, and the final drop frees the instance. Clients that stay subscribed keep it alive.
    ClassData *self = Data(this);
    ForEachClient<ClassDestructorClient>(self->mDestroyClients,
                                         [this](ClassDestructorClient *c) { c->pClientFunc(this, c->pClientData); });
    return DropReference(self);
}
int Class::Release()
{
    ScopedLock lock;
    return ReleaseFast();
}
int Class::GetRefCount(int *out)
{
    *out = Data(this)->mRefCount;
    return RESULT_OK;
}
int Class::SetMemberDataFast(void *data)
{
    Data(this)->SendParameters(static_cast<Parameter *>(data));
    return RESULT_OK;
}
int Class::SetMemberData(void *data)
{
    ScopedLock lock;
    return SetMemberDataFast(data);
}
int Class::SubscribeDestructorFast(ClassDestructorClient *client)
{
    return AddInstanceClient(Data(this), Data(this)->mDestroyClients, client);
}
int Class::SubscribeDestructor(ClassDestructorClient *client)
{
    ScopedLock lock;
    return SubscribeDestructorFast(client);
}
int Class::UnsubscribeDestructorFast(ClassDestructorClient *client)
{
    return DropInstanceClient(Data(this), Data(this)->mDestroyClients, client);
}
int Class::UnsubscribeDestructor(ClassDestructorClient *client)
{
    ScopedLock lock;
    return UnsubscribeDestructorFast(client);
}
int Class::SubscribeMemberDataFast(FunctionClient *client)
{
    return AddInstanceClient(Data(this), Data(this)->mUpdateClients, client);
}
int Class::SubscribeMemberData(FunctionClient *client)
{
    ScopedLock lock;
    return SubscribeMemberDataFast(client);
}
int Class::UnsubscribeMemberDataFast(FunctionClient *client)
{
    return DropInstanceClient(Data(this), Data(this)->mUpdateClients, client);
}
int Class::UnsubscribeMemberData(FunctionClient *client)
{
    ScopedLock lock;
    return UnsubscribeMemberDataFast(client);
}

// Passes the same data pointer to each member-data client in turn and stores nothing in the
// instance, so later subscribers do not see earlier values.
void ClassData::SendParameters(Parameter *data)
{
    ForEachClient<FunctionClient>(mUpdateClients, [data](FunctionClient *c) { c->pClientFunc(data, c->pClientData); });
}

// ---- global variables ----

namespace
{
GlobalVariableDesc *GlobalOf(GlobalVariableHandle *h, int *result)
{
    return DescOf<GlobalVariableDesc>(h, result);
}
} // namespace

int GlobalVariable::SetFast(GlobalVariableHandle *handle, void *value)
{
    int result;
    GlobalVariableDesc *d = GlobalOf(handle, &result);
    if (d == nullptr)
        return result;
    Parameter v;
    memcpy(&v, value, sizeof(v));
    // Compares the integer view of the value, so setting the same bits again calls no client.
    if (v.iVal == d->curVal.iVal)
        return RESULT_OK;
    // Stored before the clients are told: a callback that sets the same value again returns at the
    // test above instead of looping.
    d->curVal = v;
    ForEachClient<FunctionClient>(d->clients.Get(),
                                  [d](FunctionClient *c) { c->pClientFunc(&d->curVal, c->pClientData); });
    return RESULT_OK;
}
int GlobalVariable::SubscribeFast(GlobalVariableHandle *handle, FunctionClient *client)
{
    int result;
    GlobalVariableDesc *d = GlobalOf(handle, &result);
    if (d == nullptr)
        return result;
    LinkAtHead(d->clients, client);
    // The new client is called at once with the current value, so it starts in step without
    // waiting for the next change. The pointer leads into the block and is good only while that is
    // published.
    client->pClientFunc(&d->curVal, client->pClientData);
    return RESULT_OK;
}
int GlobalVariable::UnsubscribeFast(GlobalVariableHandle *handle, FunctionClient *client)
{
    int result;
    GlobalVariableDesc *d = GlobalOf(handle, &result);
    // As with functions, the client leaves its neighbours even when the handle has expired, and
    // only the head in the block is left alone.
    Unlink(d ? &d->clients : nullptr, client);
    return result;
}

// ---- allocator adaptors ----

void *IAllocatorToICoreAdaptor::Alloc(unsigned int size, const JV::TagValuePair *)
{
    // Here gpCoreAllocator must be the allocator that the program supplied. Init creates at most
    // one adaptor; with both in place, each would forward to the other without end.
    return gpCoreAllocator->Alloc(size, kAllocName, kMemPerm);
}
void IAllocatorToICoreAdaptor::Free(void *pointer, unsigned int)
{
    gpCoreAllocator->Free(pointer, 0);
}
int IAllocatorToICoreAdaptor::AddRef()
{
    return 0;
}
// References are not counted, so the first Release destroys the adaptor. Shutdown is the one place
// here that calls it.
int IAllocatorToICoreAdaptor::Release()
{
    this->~IAllocatorToICoreAdaptor();
    gpCoreAllocator->Free(this, 0);
    return 0;
}

void *ICoreToIAllocatorAdaptor::Alloc(unsigned int size, const char *, unsigned int)
{
    // The other interface takes tags instead of a name and flags, so an empty tag is passed and
    // the name and flags are dropped.
    JV::TagValuePair none = {0, 0, nullptr};
    return gpAllocator->Alloc(size, &none);
}
void *ICoreToIAllocatorAdaptor::Alloc(unsigned int size, const char *name, unsigned int flags, unsigned int,
                                      unsigned int)
{
    return Alloc(size, name, flags);
}
void ICoreToIAllocatorAdaptor::Free(void *pointer, unsigned int)
{
    gpAllocator->Free(pointer, 0);
}
} // namespace Plexo
