#pragma once
// JVGL4::DynamicLoader: loads one animation object image (a little-endian ELF32 relocatable
// object) where it lies. The constructor converts the ELF structures in place, indexes the
// symbols in 256 buckets, resolves every relocation (against the image itself, earlier images,
// the search function, the global symbol pool and on-demand objects, in that order) and runs the
// registered constructor of every typed object the image defines. The image can be loaded once
// only and belongs to the caller, who frees it after the loader is gone. How the image's words
// work on this host is told in anim/jvgl4_image_words.h.
//
// Every offset, size, index and name of the ELF structures is checked against the image before
// use: a bad image is refused (nothing converted past the check, nothing registered or
// constructed; Load gives null and the error says what and where). Main thread only.
#include "anim/jvgl4_symbol_pool.h"

#include <cstddef>
#include <cstdint>

namespace JVGL4
{
struct Elf32_Ehdr
{
    unsigned char e_ident[16];
    uint16_t e_type;
    uint16_t e_machine;
    uint32_t e_version;
    uint32_t e_entry;
    uint32_t e_phoff;
    uint32_t e_shoff;
    uint32_t e_flags;
    uint16_t e_ehsize;
    uint16_t e_phentsize;
    uint16_t e_phnum;
    uint16_t e_shentsize;
    uint16_t e_shnum;
    uint16_t e_shstrndx;
};
static_assert(sizeof(Elf32_Ehdr) == 52, "ELF32 header is 52 bytes");

// After loading, sh_offset holds the section data's address, and sh_link / sh_info of symbol
// and relocation sections hold the addresses of the sections they name (32-bit addresses).
struct Elf32_Shdr
{
    uint32_t sh_name;
    uint32_t sh_type;
    uint32_t sh_flags;
    uint32_t sh_addr;
    uint32_t sh_offset;
    uint32_t sh_size;
    uint32_t sh_link;
    uint32_t sh_info;
    uint32_t sh_addralign;
    uint32_t sh_entsize;
};
static_assert(sizeof(Elf32_Shdr) == 40, "ELF32 section header is 40 bytes");

struct Elf32_Sym
{
    uint32_t st_name;
    uint32_t st_value;
    uint32_t st_size;
    unsigned char st_info;
    unsigned char st_other;
    uint16_t st_shndx;
};
static_assert(sizeof(Elf32_Sym) == 16, "ELF32 symbol is 16 bytes");

struct Elf32_Rel
{
    uint32_t r_offset;
    uint32_t r_info;
};
static_assert(sizeof(Elf32_Rel) == 8, "ELF32 relocation is 8 bytes");

enum : uint32_t
{
    SHT_SYMTAB = 2,
    SHT_STRTAB = 3,
    SHT_REL = 9,
};

// Relocation types (the numbering of the MIPS processor supplement).
enum : unsigned int
{
    RELOC_WORD32 = 2, // the word plus the symbol's address
    RELOC_JUMP26 = 4, // the 26-bit jump field
    RELOC_HIGH16 = 5, // the high half plus the address's high half
    RELOC_LOW16 = 6,  // the low half plus the address's low half
};

// How an outside symbol was found (st_other after resolution); 1 marks an absolute value.
enum : unsigned char
{
    SYMBOL_ABSOLUTE = 1,
    SYMBOL_FROM_IMAGE = 2,
    SYMBOL_FROM_SEARCH = 3,
    SYMBOL_FROM_POOL = 4,
    SYMBOL_RUNTIME_ALLOC = 5,
};

// The bucket of a name, 0 to 255 (bytes taken as signed).
int elfhash(const char *name);

extern const char *const AnimBankType; // "AnimationBank"
extern const char *const SkeletonType; // "Skeleton"

class DynamicLoader
{
  public:
    using SearchFunction = void *(*)(const char *name, bool &found);

    struct Symbol
    {
        const char *name;
        const char *type;
        void *data;
        bool isInternalRef;
    };

    struct DestructorEntry
    {
        ObjectDestructor d;
        void *data;
    };

    struct RuntimeAllocDestructorEntry
    {
        RuntimeAllocDestructor d;
        void *data;
        int auxData;
        RuntimeAllocDestructorEntry *next;
    };

    // The image record: one per loaded image, linked into the global list (newest first).
    struct HashPointer
    {
        HashPointer *next;
        HashPointer *prev;
        const char *strtab;
        bool resolved;
        int symbols_num;
        Elf32_Sym *symtab;
        Elf32_Shdr *sections;
        Elf32_Ehdr *e;
        int hash[256];
        int *chain;
        int *isOriginal;
        DynamicLoader *mpDynamicLoader;
        SearchFunction pSearchFunction;
        unsigned int strtabSize; // bytes of ".strtab", for the type look-up after a name
    };

    // Why an image was refused, and the byte offset in the image where.
    struct LoadError
    {
        const char *what = nullptr;
        unsigned int offset = 0;
    };

    DynamicLoader(void *data, unsigned int length, SearchFunction search);
    ~DynamicLoader();
    DynamicLoader(const DynamicLoader &) = delete;
    DynamicLoader &operator=(const DynamicLoader &) = delete;

    // The loader's own memory comes through the library's hooks; null when they fail.
    static void *operator new(size_t size) noexcept;
    static void operator delete(void *p, size_t size);

    // Loads an image; null when memory ran out or the image was refused (then `error`, when
    // given, says why).
    static DynamicLoader *Load(void *data, unsigned int length, SearchFunction search, LoadError *error = nullptr);

    bool IsLoaded() const { return handle != nullptr && mIsResolved; }
    const LoadError &Error() const { return mError; }

    int GetCount() const;
    Symbol GetSymbol(int index) const;
    bool GetNextSymbol(const char *type, int &index, Symbol &out) const;
    bool GetNextAddr(const char *type, int &index, void *&address) const;
    void *GetHandle() const { return handle; }
    // True when [p, p + size) lies inside the image: the typed objects' constructors check
    // their records with it.
    bool Contains(const void *p, size_t size) const;
    // The loaded image that holds the byte at `p`, or null: records read after loading are
    // checked against the image they lie in.
    static const DynamicLoader *FindImage(const void *p);
    const unsigned char *ImageBegin() const { return reinterpret_cast<const unsigned char *>(mpData); }
    unsigned int ImageLength() const { return mDataLen; }

    static void *dlsym(void *handle, const char *name);

    // Unlinks the image from the global list and frees its record; the loader then has no symbols.
    void Release();

    static SymbolPool gSymbolPool;
    static ConstructorPool gConsPool;
    static RuntimeAllocConstructorPool gRuntimeAllocConsPool;

  private:
    bool Initialize(SearchFunction search);
    bool Resolve();
    bool DoVersionCheck() const { return true; }
    bool RunConstructors();
    void RunDestructors();
    bool Fail(const char *what, unsigned int offset);

    bool CheckSections(const Elf32_Ehdr &e, Elf32_Shdr *sections, int &symtabIndex, int &strtabIndex);
    bool CheckSymbols(const Elf32_Shdr &symtab, const Elf32_Shdr *strtab);
    bool CheckRelocations(const Elf32_Ehdr &e, Elf32_Shdr *sections, int symtabIndex, int strtabIndex);
    void RewriteTypedNames(char *strtab, unsigned int size);
    uint32_t SymbolValue(Elf32_Sym &sym);
    bool LookUpOutside(const char *name, void *&address, unsigned char &how);
    void *SectionAddress(unsigned int index) const;

    HashPointer *handle;
    int nDestructors;
    DestructorEntry *destructors;
    int mDestructorCapacity; // entries allocated (more than recorded when a constructor refused)
    RuntimeAllocDestructorEntry *RuntimeAllocDestructors;
    char *mpData;
    unsigned int mDataLen;
    char *mpReloc; // always null: images are loaded whole
    SearchFunction mSearchCallback;
    int mNumPatchAddresses;
    int mMaxPatchAddresses;
    uint32_t **mpPatchAddresses32; // nothing fills it; freed when set
    bool mIsResolved;
    LoadError mError;
};
} // namespace JVGL4
