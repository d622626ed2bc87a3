#pragma once
// The attribute database: one object (Database::sThis) holding the class table, the table of
// attribute types and the queues of collections and classes waiting for the garbage pass. A
// class declares the attributes its records may carry (its definitions, sorted by key), the
// layout of the attributes stored at fixed offsets, and owns the table of its collections.
// The database, classes and their tables come from the attribute allocator. Main thread only.
#include "attrib/attrib_key.h"
#include "attrib/hash_map.h"
#include "base/bptr32.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <set>
#include <vector>

namespace Attrib
{
class Class;
class ClassPrivate;
class Collection;
class DatabasePrivate;
class ExportManager;
class Vault;

// Per-type handler of values that hold references; slot order is fixed.
class ITypeHandler
{
  public:
    virtual void *Retain(void *data) = 0;
    virtual void *Clone(void *data) = 0;
    virtual void Clean(void *data) = 0;
    virtual void Release(void *data) = 0;

  protected:
    ~ITypeHandler() = default;
};

// One attribute type. mSize 0: values are held by pointer.
struct TypeDesc
{
    uint32_t mType = 0;
    const char *mName = "";
    uint32_t mSize = 0;
    uint32_t mIndex = 0;
    ITypeHandler *mHandler = nullptr;

    static unsigned int NameToType(const char *name) { return StringToKey(name); }
    // The generated handler of the type, or null.
    static ITypeHandler *Lookup(unsigned int typeId);
    bool operator<(const TypeDesc &other) const { return mType < other.mType; }
};

// The generated handler table: an implicit binary search tree over the ids (entry i's children
// are entries 2i + 1, for smaller ids, and 2i + 2).
extern const unsigned int kTypeHandlerCount;
extern const unsigned int *const kTypeHandlerIds;
extern ITypeHandler *const *const kTypeHandlers;
ITypeHandler *LookupTypeHandler(const unsigned int *ids, ITypeHandler *const *handlers, unsigned int count,
                                unsigned int typeId);

// An attribute a class declares; read in place from vault data.
struct Definition
{
    enum Flags : uint8_t
    {
        kArray = 1,
        kInLayout = 2,
        kIsBound = 4,
        kIsNotSearchable = 8,
    };

    uint32_t mKey;
    uint32_t mType;
    uint16_t mOffset;   // in the layout block
    uint16_t mSize;     // of one value
    uint16_t mMaxCount; // capacity of a laid-out array
    uint8_t mFlags;
    uint8_t mAlignment;

    bool IsArray() const { return (mFlags & kArray) != 0; }
    bool InLayout() const { return (mFlags & kInLayout) != 0; }
    bool IsNotSearchable() const { return (mFlags & kIsNotSearchable) != 0; }
};
static_assert(sizeof(Definition) == 16, "Definition is 16 bytes");

// Alignment of a value of size bytes used in place (size 0: a pointer): the largest power of two
// dividing the size, at most 8. Data from files is checked against it before use.
inline unsigned int ValueAlignment(unsigned int size)
{
    if (size == 0)
        return 4;
    const unsigned int lowest = size & (0u - size);
    return lowest < 8 ? lowest : 8;
}

// Alignment of an array whose header is used in place: the header's, and its elements', which
// follow it directly.
inline unsigned int ArrayAlignment(unsigned int elementSize)
{
    const unsigned int element = ValueAlignment(elementSize);
    return element > alignof(Array) ? element : static_cast<unsigned int>(alignof(Array));
}

// Record of the database export: followed by mNumTypes u32 type sizes.
struct DatabaseLoadData
{
    uint32_t mNumClasses;
    uint32_t mDefaultDataSize;
    uint32_t mNumTypes;
    bPtr32<const char> mTypenames; // mNumTypes NUL-terminated names, one after the other
};
static_assert(sizeof(DatabaseLoadData) == 16, "DatabaseLoadData is 16 bytes");

// Record of a class export.
struct ClassLoadData
{
    uint32_t mClass;
    uint32_t mCollectionReserve;
    uint32_t mNumDefinitions;
    bPtr32<const Definition> mDefinitions; // sorted by key
    uint32_t mLayoutSize;                  // low 16 bits used
    uint32_t mLayoutKeyShift;
    uint32_t mLayoutCount; // layout table slots
};
static_assert(sizeof(ClassLoadData) == 28, "ClassLoadData is 28 bytes");

using ClassTable = VecHashMap<uint32_t, Class, DefaultTablePolicy<uint32_t>, false, 16>;
using TypeTable = std::set<TypeDesc>;
using TypeDescPtrVec = std::vector<const TypeDesc *>;
using CollectionList = std::list<Collection *>;
using ClassList = std::list<Class *>;

class Database
{
  public:
    virtual ~Database() = default;

    Class *GetClass(uint32_t classKey) const;
    // The empty type (index 0) when absent.
    const TypeDesc &GetTypeDesc(uint32_t typeId) const;
    const TypeDesc &GetIndexedTypeDesc(unsigned int index) const;
    unsigned int GetNumIndexedTypes() const;

    bool AddClass(Class *cls);
    void RemoveClass(Class *cls);

    // Queue an object whose last reference went; the garbage pass deletes it.
    void Delete(Collection *collection);
    void Delete(Class *cls);
    void CollectGarbage();

    void DumpContents(int) {}
    // The program's export manager with the database, class and collection policies.
    static ExportManager *GetExportPolicies();

    static Database *sThis;

  protected:
    explicit Database(DatabasePrivate &privates) : mPrivates(privates) {}

    DatabasePrivate &mPrivates;
};

class DatabasePrivate : public Database
{
  public:
    // The database of a vault's database record of bytes bytes; null (with a message) when the
    // type sizes do not fit the record. Becomes Database::sThis and holds a reference on vault.
    static DatabasePrivate *Create(const DatabaseLoadData &data, unsigned int bytes, Vault *vault);
    // Runs a last garbage pass and frees the database; sThis becomes null.
    static void Destroy();

    ~DatabasePrivate() override;

    ClassTable mClasses;
    unsigned int mNumCompiledTypes = 0;
    TypeDescPtrVec mCompiledTypes;
    TypeTable mTypes;
    CollectionList mGarbageCollections;
    ClassList mGarbageClasses;
    Vault *mSource = nullptr;

  private:
    DatabasePrivate();
};

// Set by the database export's deinitialisation: the next garbage pass destroys the database.
extern bool gDatabaseSelfDestruct;

class Class
{
  public:
    uint32_t GetKey() const { return mKey; }
    void AddRef() { ++mRefCount; }
    // The last reference queues the class for the garbage pass.
    void Release();
    bool IsReferenced() const { return mRefCount != 0; }
    uint32_t GetRefCount() const { return mRefCount; }

    unsigned int GetNumDefinitions() const;
    const Definition *GetDefinition(uint32_t attributeKey) const;
    uint32_t GetFirstDefinition() const;
    uint32_t GetNextDefinition(uint32_t attributeKey) const;

    Collection *GetCollection(uint32_t collectionKey) const;
    Collection *GetCollectionWithDefault(uint32_t collectionKey) const;
    unsigned int GetNumCollections() const;
    uint32_t GetFirstCollection() const;
    uint32_t GetNextCollection(uint32_t collectionKey) const;
    bool AddCollection(Collection *collection);
    void RemoveCollection(Collection *collection);

    void SetTableBuffer(void *buffer, unsigned int bytes);
    static unsigned int GetTableNodeSize();

    void *AllocLayout() const;
    void *CloneLayout(const void *source) const;
    void CopyLayout(const void *source, void *destination) const;
    void FreeLayout(void *block) const;
    unsigned int GetLayoutSize() const;
    const HashMap &GetLayoutTable() const;

    // Destroys the class (the garbage pass calls it once the count is 0).
    void Delete();

  protected:
    Class(uint32_t key, ClassPrivate &privates) : mKey(key), mRefCount(1), mPrivates(&privates) {}
    ~Class() = default;

    uint32_t mKey;
    uint32_t mRefCount;
    bPtr32<ClassPrivate> mPrivates; // the same object
};
static_assert(sizeof(Class) == 12, "Class is 12 bytes");

class ClassPrivate : public Class
{
  public:
    using CollectionHashMap = VecHashMap<uint32_t, Collection, DefaultTablePolicy<uint32_t>, true, 40>;

    // The class of a vault's class record, registered with the database and holding a
    // reference on vault; null when the database already has the key (the earlier class stays),
    // when there is no database, or when the record is unusable.
    static ClassPrivate *Create(const ClassLoadData &data, Vault *vault);

    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    HashMap mLayoutTable;
    CollectionHashMap mCollections;
    uint16_t mLayoutSize;
    uint16_t mNumDefinitions;
    bPtr32<const Definition> mDefinitions;
    bPtr32<Vault> mSource;
    bPtr32<const char> mNamePtr;

  private:
    friend class Class;
    ClassPrivate(const ClassLoadData &data, Vault *vault);
    ~ClassPrivate();
    void AddLayoutNodes();
};
static_assert(sizeof(ClassPrivate) == 60, "ClassPrivate is 60 bytes");

// The collection key of the "default" collection of every class.
constexpr uint32_t kDefaultCollectionKey = 0xEEC2271Au;

Collection *FindCollection(uint32_t classKey, uint32_t collectionKey);
Collection *FindCollectionWithDefault(uint32_t classKey, uint32_t collectionKey);
uint32_t GetCollectionKey(const Collection *collection);
const Collection *GetCollectionParent(const Collection *collection);
} // namespace Attrib
