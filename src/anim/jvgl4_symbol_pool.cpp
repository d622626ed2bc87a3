/*
 * Hashes names into an array of entry pointers and walks forward from the home slot on a clash.
 * The two constructor pools each keep a pair of such tables, storing function pointers as void *
 * and casting them back on lookup. The array is allocated by the first Insert, and Clear returns a
 * table to that unallocated state, so it can be filled again. JVGL4Free is told the size of each
 * block, so every free has to work out the byte count its allocation used.
 */
#include "anim/jvgl4_symbol_pool.h"

#include "anim/jvgl4_alloc.h"

#include <cstddef>
#include <cstring>

using JVGL4Internal::JVGL4Free;
using JVGL4Internal::JVGL4Malloc;

namespace JVGL4
{
namespace
{
// The size runs from the entry's start to the name's terminating zero, without the struct's tail
// padding: with Name at offset 8, "car" takes 8 + 3 + 1 = 12 bytes. AddSymbol and Clear both use
// it, so the sizes agree.
unsigned int EntryBytes(const char *name)
{
    return static_cast<unsigned int>(offsetof(SymbolPool::SymbolEntry, Name) + strlen(name) + 1);
}

SymbolPool::SymbolEntry **NewTable(unsigned int length)
{
    unsigned int bytes = length * static_cast<unsigned int>(sizeof(SymbolPool::SymbolEntry *));
    auto **table = static_cast<SymbolPool::SymbolEntry **>(JVGL4Malloc(bytes, "JVGL4::SymbolPool::mpSymbolTable"));
    if (table != nullptr)
        memset(table, 0, bytes);
    return table;
}

// Needs at least one null slot, or the walk would never end; Insert and Rehash see to that. The
// walk wraps: with length 256, a taken slot 255 leads to slot 0.
void Place(SymbolPool::SymbolEntry **table, unsigned int length, unsigned int slot, SymbolPool::SymbolEntry *entry)
{
    while (table[slot] != nullptr)
        slot = (slot + 1) % length;
    table[slot] = entry;
}
} // namespace

unsigned int SymbolPool::HashFunction(const char *name) const
{
    // Characters are taken as signed, so a byte of 0x80 enters as 0xFFFFFF80. For "ab", h goes 97,
    // then 97 ^ 3104 ^ 98 = 3107, which is slot 35 in a table of 256. The slot depends on
    // mTableLength, so a new length means placing every entry again.
    unsigned int h = 0;
    for (const signed char *c = reinterpret_cast<const signed char *>(name); *c != 0; ++c)
        h = h ^ ((h << 5) ^ static_cast<unsigned int>(static_cast<int>(*c)));
    return h % mTableLength;
}

bool SymbolPool::Insert(const char *name, SymbolEntry *entry)
{
    if (mpSymbolTable == nullptr)
    {
        mpSymbolTable = NewTable(mTableLength);
        if (mpSymbolTable == nullptr)
            return false;
    }
    if (mTableSize >= mTableLength)
        Rehash(); // an earlier doubling ran out of memory
    if (mTableSize >= mTableLength)
        return false;
    Place(mpSymbolTable, mTableLength, HashFunction(name), entry);
    // The doubling comes as the last slot is taken: the 256th entry turns 256 slots into 512. The
    // entry is already stored by then, so the result is true even if the doubling fails.
    if (++mTableSize >= mTableLength)
        Rehash();
    return true;
}

void SymbolPool::Rehash()
{
    unsigned int oldLength = mTableLength;
    SymbolEntry **newTable = NewTable(oldLength * 2);
    if (newTable == nullptr)
        return; // stays full; Insert refuses until memory allows the doubling
    SymbolEntry **oldTable = mpSymbolTable;
    // The new array and length must be in place before the loop, because HashFunction divides by
    // mTableLength. Entries move by pointer, so names handed out by AddSymbol stay valid.
    mpSymbolTable = newTable;
    mTableLength = oldLength * 2;
    mTableSize = 0;
    for (unsigned int i = 0; i < oldLength; ++i)
    {
        if (oldTable[i] != nullptr)
        {
            Place(mpSymbolTable, mTableLength, HashFunction(oldTable[i]->Name), oldTable[i]);
            ++mTableSize;
        }
    }
    JVGL4Free(oldTable, oldLength * static_cast<unsigned int>(sizeof(SymbolEntry *)));
}

const char *SymbolPool::AddSymbol(const char *name, void *address)
{
    unsigned int bytes = EntryBytes(name);
    auto *entry = static_cast<SymbolEntry *>(JVGL4Malloc(bytes, "JVGL4::SymbolEntry"));
    if (entry == nullptr)
        return nullptr;
    // The table is keyed by the entry's own copy of the name, so the caller's string may go away
    // afterwards.
    entry->Address = address;
    memcpy(entry->Name, name, strlen(name) + 1);
    if (!Insert(entry->Name, entry))
    {
        JVGL4Free(entry, bytes);
        return nullptr;
    }
    return entry->Name;
}

void *SymbolPool::Search(const char *name, bool &found) const
{
    found = false;
    if (mpSymbolTable == nullptr)
        return nullptr;
    unsigned int slot = HashFunction(name);
    // The probe count bounds the search even when the table is full. An empty slot is stepped
    // over, so an absent name costs mTableLength probes.
    for (unsigned int probes = 0; probes < mTableLength; ++probes)
    {
        const SymbolEntry *entry = mpSymbolTable[slot];
        if (entry != nullptr && strcmp(entry->Name, name) == 0)
        {
            found = true;
            return entry->Address;
        }
        slot = (slot + 1) % mTableLength;
    }
    return nullptr;
}

void SymbolPool::Clear()
{
    if (mpSymbolTable != nullptr)
    {
        // The name gives the entry's size, so entries go before the array that leads to them.
        for (unsigned int i = 0; i < mTableLength; ++i)
            if (mpSymbolTable[i] != nullptr)
                JVGL4Free(mpSymbolTable[i], EntryBytes(mpSymbolTable[i]->Name));
        JVGL4Free(mpSymbolTable, mTableLength * static_cast<unsigned int>(sizeof(SymbolEntry *)));
    }
    mpSymbolTable = nullptr;
    mTableSize = 0;
    mTableLength = INIT_TABLE_SIZE;
}

namespace
{
template <typename F>
void *AsEntry(F fn)
{
    return reinterpret_cast<void *>(fn);
}

template <typename F>
F Find(const SymbolPool &pool, const char *type)
{
    bool found = false;
    void *address = pool.Search(type, found);
    return found ? reinterpret_cast<F>(address) : nullptr;
}
} // namespace

void ConstructorPool::AddType(const char *type, ObjectConstructor ctor, ObjectDestructor dtor)
{
    conspool.AddSymbol(type, AsEntry(ctor));
    despool.AddSymbol(type, AsEntry(dtor));
}

ObjectConstructor ConstructorPool::FindConstructor(const char *type) const
{
    return Find<ObjectConstructor>(conspool, type);
}

ObjectDestructor ConstructorPool::FindDestructor(const char *type) const
{
    return Find<ObjectDestructor>(despool, type);
}

void ConstructorPool::Clear()
{
    conspool.Clear();
    despool.Clear();
}

void RuntimeAllocConstructorPool::AddType(const char *type, RuntimeAllocConstructor ctor, RuntimeAllocDestructor dtor)
{
    conspool.AddSymbol(type, AsEntry(ctor));
    despool.AddSymbol(type, AsEntry(dtor));
}

RuntimeAllocConstructor RuntimeAllocConstructorPool::FindConstructor(const char *type) const
{
    return Find<RuntimeAllocConstructor>(conspool, type);
}

RuntimeAllocDestructor RuntimeAllocConstructorPool::FindDestructor(const char *type) const
{
    return Find<RuntimeAllocDestructor>(despool, type);
}

void RuntimeAllocConstructorPool::Clear()
{
    conspool.Clear();
    despool.Clear();
}
} // namespace JVGL4
