#pragma once
// JVGL4::SymbolPool: a name-to-address table with open addressing and linear probing, doubling
// when it fills. Entries are single allocations (address, then the name) and are never removed
// while the library runs; Clear gives everything back when the library shuts down.
// ConstructorPool and RuntimeAllocConstructorPool map a type name to the constructor and the
// destructor of the objects of that type. Main thread only.

namespace JVGL4
{
class DynamicLoader;

class SymbolPool
{
  public:
    static constexpr unsigned int INIT_TABLE_SIZE = 256;

    struct SymbolEntry
    {
        void *Address;
        char Name[1]; // the name's characters and terminating zero follow
    };

    // Stores a copy of the name with the address; gives the copy, or null when memory ran out.
    const char *AddSymbol(const char *name, void *address);
    // Stores an entry under the name; false when the slot array could not be allocated.
    bool Insert(const char *name, SymbolEntry *entry);
    // The address stored under the name; null and found = false when absent.
    void *Search(const char *name, bool &found) const;
    unsigned int HashFunction(const char *name) const;
    // Frees every entry and the slot array.
    void Clear();

    unsigned int TableSize() const { return mTableSize; }
    unsigned int TableLength() const { return mTableLength; }

  private:
    void Rehash();

    unsigned int mTableSize = 0;
    unsigned int mTableLength = INIT_TABLE_SIZE;
    SymbolEntry **mpSymbolTable = nullptr;
    unsigned int mSymbolTableCRC32 = 0; // not used
    void *mpFunctions = nullptr;        // not used
};

using ObjectConstructor = bool (*)(void *data, DynamicLoader *loader, const char *name);
using ObjectDestructor = void (*)(void *data);

// Type name to the constructor and destructor of a loaded object. A constructor that gives false
// refuses the object's image (its data does not fit the image).
class ConstructorPool
{
  public:
    void AddType(const char *type, ObjectConstructor ctor, ObjectDestructor dtor);
    ObjectConstructor FindConstructor(const char *type) const;
    ObjectDestructor FindDestructor(const char *type) const;
    void Clear();

  private:
    SymbolPool conspool;
    SymbolPool despool;
};

// Objects created on demand while relocating ("RUNTIME_ALLOC::" names).
using RuntimeAllocConstructor = void *(*)(const char *name, DynamicLoader *loader, int *auxData, bool *created,
                                          const char *fullName);
using RuntimeAllocDestructor = void (*)(void *data, int auxData);

class RuntimeAllocConstructorPool
{
  public:
    void AddType(const char *type, RuntimeAllocConstructor ctor, RuntimeAllocDestructor dtor);
    RuntimeAllocConstructor FindConstructor(const char *type) const;
    RuntimeAllocDestructor FindDestructor(const char *type) const;
    void Clear();

  private:
    SymbolPool conspool;
    SymbolPool despool;
};
} // namespace JVGL4
