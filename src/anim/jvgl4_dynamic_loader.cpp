/*
 * Loads a big-endian ELF object image in place and links it into the running game. The constructor
 * checks and byte-swaps the headers and tables, turns section offsets into 32-bit addresses,
 * indexes the symbols by hash, patches the relocated words and then runs the registered
 * constructors on the image's typed objects. All loaded images hang in one global list, through
 * which later images find symbols of earlier ones. The first failure is kept as the error and
 * everything done so far is taken down, though the image bytes stay changed. The loader never
 * frees the image, which must outlive it.
 */
#include "anim/jvgl4_dynamic_loader.h"

#include "anim/jvgl4_alloc.h"
#include "base/bmath.h"

#include <algorithm>
#include <cstring>

using JVGL4Internal::JVGL4Free;
using JVGL4Internal::JVGL4Malloc;

namespace JVGL4
{
const char *const AnimBankType = "AnimationBank";
const char *const SkeletonType = "Skeleton";

// Shared by all loaders. Types must be registered before an image that uses them is loaded,
// because constructors run once, during the load.
SymbolPool DynamicLoader::gSymbolPool;
ConstructorPool DynamicLoader::gConsPool;
RuntimeAllocConstructorPool DynamicLoader::gRuntimeAllocConsPool;

namespace
{
// The image loaded last comes first, so its symbols win over those of the same name in earlier
// images.
DynamicLoader::HashPointer *hashhead = nullptr;

constexpr unsigned char kTypeMarker = 0x7F;
constexpr char kRuntimeAllocPrefix[] = "RUNTIME_ALLOC::";

// Keeps the low 32 bits. Nothing is lost for addresses inside an image, as Initialize refuses one
// that reaches past 4 GiB.
uint32_t Addr32(const void *p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

template <typename T>
T *FromAddr32(uint32_t address)
{
    return reinterpret_cast<T *>(static_cast<uintptr_t>(address));
}

struct Range
{
    uint32_t begin;
    uint32_t size;
};

// Ranges are half-open, so neighbours that touch do not overlap, and an empty range overlaps
// nothing. The sums cannot wrap, because the ranges passed in were found to lie inside the image.
bool Overlap(Range a, Range b)
{
    if (a.size == 0 || b.size == 0)
        return false;
    return a.begin < b.begin + b.size && b.begin < a.begin + a.size;
}

// Subtracts instead of adding, since a sum could wrap: offset 0xFFFFFFFC with size 8 would add up
// to 4 and seem to fit.
bool Fits(uint32_t offset, uint32_t size, uint32_t total)
{
    return offset <= total && size <= total - offset;
}

// Returns the type that RewriteTypedNames left behind the name, as in hero, 0, marker, Skeleton. A
// name without a type gives the address of its own terminator, an empty string and not null.
const char *TypeAfter(const char *name, const char *strtab, unsigned int strtabSize)
{
    const char *end = name + strlen(name);
    if (end + 1 < strtab + strtabSize && static_cast<unsigned char>(end[1]) == kTypeMarker)
        return end + 2;
    return end;
}

// Null for zero bytes is not a failure, so callers must look at the size as well.
void *Allocate(unsigned int bytes, const char *label)
{
    return bytes == 0 ? nullptr : JVGL4Malloc(bytes, label);
}
} // namespace

// Gives a bucket from 0 to 255. For "ab", h goes from 0x61 to 0x610 + 0x62 = 0x672, and the bucket
// is 0x72. Bytes from 0x80 up count as negative. Building the table and searching it must both use
// this function.
int elfhash(const char *name)
{
    uint32_t h = 0;
    for (const signed char *c = reinterpret_cast<const signed char *>(name); *c != 0; ++c)
    {
        h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(*c));
        uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return static_cast<int>(h & 0xFF);
}

// Being noexcept, it may return null: the new expression then skips the constructor and yields
// null, which Load tests.
void *DynamicLoader::operator new(size_t size) noexcept
{
    return JVGL4Malloc(static_cast<unsigned int>(size), nullptr);
}

// The allocator wants the size back, which the sized form supplies.
void DynamicLoader::operator delete(void *p, size_t size)
{
    JVGL4Free(p, static_cast<unsigned int>(size));
}

DynamicLoader::DynamicLoader(void *data, unsigned int length, SearchFunction search)
    : handle(nullptr), nDestructors(0), destructors(nullptr), mDestructorCapacity(0), RuntimeAllocDestructors(nullptr),
      mpData(static_cast<char *>(data)), mDataLen(length), mpReloc(nullptr), mSearchCallback(search),
      mNumPatchAddresses(0), mMaxPatchAddresses(0), mpPatchAddresses32(nullptr), mIsResolved(false)
{
    // The order is fixed: Resolve needs the tables that Initialize sets up, and the version check
    // comes after linking.
    if (Initialize(search) && Resolve() && DoVersionCheck())
        return;
    // Refused: nothing of the image stays registered or constructed.
    Release();
    RunDestructors();
}

DynamicLoader::~DynamicLoader()
{
    // The image leaves the list before its objects are destroyed, so no look-up finds it
    // meanwhile. Destructors must not ask this loader for symbols, because its count is already 0.
    // After a refused load both calls find nothing left to do.
    Release();
    RunDestructors();
    if (mpPatchAddresses32 != nullptr)
        JVGL4Free(mpPatchAddresses32, static_cast<unsigned int>(mMaxPatchAddresses));
}

DynamicLoader *DynamicLoader::Load(void *data, unsigned int length, SearchFunction search, LoadError *error)
{
    // The caller owns the loader returned and ends the load by deleting it.
    DynamicLoader *loader = new DynamicLoader(data, length, search);
    if (loader == nullptr)
    {
        if (error != nullptr)
            *error = LoadError{"out of memory", 0};
        return nullptr;
    }
    if (!loader->IsLoaded())
    {
        // Copied before the delete, since the error lives in the loader. On success the caller's
        // error is left untouched.
        if (error != nullptr)
            *error = loader->mError;
        delete loader;
        return nullptr;
    }
    return loader;
}

bool DynamicLoader::Fail(const char *what, unsigned int offset)
{
    // The first failure wins, so a caller further up cannot hide the cause. Returning false lets
    // checks end with a plain return of this call.
    if (mError.what == nullptr)
        mError = LoadError{what, offset};
    return false;
}

// Needs a loaded image and an index below the section count; neither is tested. After Initialize,
// sh_offset holds an address.
void *DynamicLoader::SectionAddress(unsigned int index) const
{
    return FromAddr32<void>(handle->sections[index].sh_offset);
}

bool DynamicLoader::Contains(const void *p, size_t size) const
{
    const char *at = static_cast<const char *>(p);
    // The address just past the image passes this test, but then only a size of 0 fits.
    if (mpData == nullptr || at < mpData || at > mpData + mDataLen)
        return false;
    return size <= static_cast<size_t>(mpData + mDataLen - at);
}

const DynamicLoader *DynamicLoader::FindImage(const void *p)
{
    for (const HashPointer *image = hashhead; image != nullptr; image = image->next)
        if (image->mpDynamicLoader != nullptr && image->mpDynamicLoader->Contains(p, 1))
            return image->mpDynamicLoader;
    return nullptr;
}

// Checks the section table and finds ".symtab" and ".strtab" (the last of each name counts).
bool DynamicLoader::CheckSections(const Elf32_Ehdr &e, Elf32_Shdr *sections, int &symtabIndex, int &strtabIndex)
{
    symtabIndex = -1;
    strtabIndex = -1;
    const unsigned int shnum = e.e_shnum;
    for (unsigned int i = 0; i < shnum; ++i)
    {
        Elf32_Shdr &s = sections[i];
        // Walks the ten words of a section header in memory order, from sh_name to sh_entsize. All
        // headers are swapped in this first loop because the name table used below may be any of
        // them.
        for (uint32_t *w = &s.sh_name; w <= &s.sh_entsize; ++w)
            bEndianSwap32(w);
        const uint32_t at = e.e_shoff + i * 40;
        // No section type is exempt, so a section of zeroed data must have its bytes in the image
        // too. The numbers 16, 24 and 28 added for errors are the places of the offset, link and
        // info fields in the header.
        if (!Fits(s.sh_offset, s.sh_size, mDataLen))
            return Fail("section data lies outside the image", at + 16);
        if ((s.sh_type == SHT_SYMTAB || s.sh_type == SHT_REL) && s.sh_link >= shnum)
            return Fail("section link is not a section", at + 24);
        if (s.sh_type == SHT_REL && s.sh_info >= shnum)
            return Fail("relocated section is not a section", at + 28);
    }
    if (shnum == 0)
        return true;
    if (e.e_shstrndx >= shnum)
        return Fail("section-name table is not a section", 50);
    const Elf32_Shdr &names = sections[e.e_shstrndx];
    // With a zero as its last byte, any name that starts inside the table also ends inside it, and
    // strcmp cannot run out.
    if (names.sh_size == 0 || mpData[names.sh_offset + names.sh_size - 1] != 0)
        return Fail("section-name table is not terminated", names.sh_offset);
    for (unsigned int i = 0; i < shnum; ++i)
    {
        const Elf32_Shdr &s = sections[i];
        if (s.sh_name >= names.sh_size)
            return Fail("section name lies outside the section-name table", e.e_shoff + i * 40);
        const char *name = mpData + names.sh_offset + s.sh_name;
        if (s.sh_type == SHT_SYMTAB && strcmp(name, ".symtab") == 0)
            symtabIndex = static_cast<int>(i);
        if (s.sh_type == SHT_STRTAB && strcmp(name, ".strtab") == 0)
            strtabIndex = static_cast<int>(i);
    }
    return true;
}

bool DynamicLoader::CheckSymbols(const Elf32_Shdr &symtab, const Elf32_Shdr *strtab)
{
    if (symtab.sh_offset % 4 != 0)
        return Fail("symbol table is not word-aligned", symtab.sh_offset);
    // An entry takes 16 bytes; a shorter remainder at the end is ignored.
    const unsigned int count = symtab.sh_size / 16;
    if (count == 0)
        return true;
    if (strtab == nullptr)
        return Fail("symbols without a string table", symtab.sh_offset);
    if (strtab->sh_size == 0 || mpData[strtab->sh_offset + strtab->sh_size - 1] != 0)
        return Fail("string table is not terminated", strtab->sh_offset);
    auto *symbols = reinterpret_cast<Elf32_Sym *>(mpData + symtab.sh_offset);
    for (unsigned int i = 0; i < count; ++i)
    {
        Elf32_Sym &sym = symbols[i];
        // The info and other fields are single bytes and need no swap.
        bEndianSwap32(&sym.st_name);
        bEndianSwap32(&sym.st_value);
        bEndianSwap32(&sym.st_size);
        bEndianSwap16(&sym.st_shndx);
        if (sym.st_name >= strtab->sh_size)
            return Fail("symbol name lies outside the string table", symtab.sh_offset + i * 16);
    }
    return true;
}

// Relocation sections must name ".symtab", lie word-aligned, and patch words of a section that
// holds none of the structures the loader reads after patching.
bool DynamicLoader::CheckRelocations(const Elf32_Ehdr &e, Elf32_Shdr *sections, int symtabIndex, int strtabIndex)
{
    // The header, section table, symbols and strings. They are read throughout linking and later,
    // so no relocation may write to them, and none may share bytes with another.
    Range kept[4] = {{0, 52}, {e.e_shoff, static_cast<uint32_t>(e.e_shnum) * 40}, {0, 0}, {0, 0}};
    if (symtabIndex >= 0)
        kept[2] = {sections[symtabIndex].sh_offset, sections[symtabIndex].sh_size};
    if (strtabIndex >= 0)
        kept[3] = {sections[strtabIndex].sh_offset, sections[strtabIndex].sh_size};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (Overlap(kept[a], kept[b]))
                return Fail("image structures overlap", kept[b].begin);
    const unsigned int symbols = symtabIndex >= 0 ? sections[symtabIndex].sh_size / 16 : 0;
    for (unsigned int i = 0; i < e.e_shnum; ++i)
    {
        const Elf32_Shdr &s = sections[i];
        const unsigned int count = s.sh_size / 8;
        if (s.sh_type != SHT_REL || count == 0)
            continue;
        const uint32_t at = e.e_shoff + i * 40;
        // An image without a symbol table has index -1, which no link equals, so its relocations
        // are refused here.
        if (static_cast<int>(s.sh_link) != symtabIndex)
            return Fail("relocations do not use the symbol table", at + 24);
        if (s.sh_offset % 4 != 0)
            return Fail("relocations are not word-aligned", s.sh_offset);
        const Elf32_Shdr &target = sections[s.sh_info];
        // Tested for the whole target section, not for each word, so a section that merely touches
        // one of these ranges with a single byte is refused.
        for (const Range &r : kept)
            if (Overlap(r, Range{target.sh_offset, target.sh_size}))
                return Fail("relocated section overlaps the image structures", at + 28);
        auto *rel = reinterpret_cast<Elf32_Rel *>(mpData + s.sh_offset);
        for (unsigned int k = 0; k < count; ++k)
        {
            bEndianSwap32(&rel[k].r_offset);
            bEndianSwap32(&rel[k].r_info);
            // The upper 24 bits of r_info are the symbol index, the low 8 the kind of patch.
            if ((rel[k].r_info >> 8) >= symbols)
                return Fail("relocation symbol is not in the symbol table", s.sh_offset + k * 8 + 4);
            // r_offset counts from the start of the target section, and all four bytes of the word
            // must fit.
            if (!Fits(rel[k].r_offset, 4, target.sh_size))
                return Fail("relocated word lies outside its section", s.sh_offset + k * 8);
        }
    }
    return true;
}

// "__" type ":::" name becomes name, 0, the marker, type, 0; the three bytes freed at the end
// keep what they held.
void DynamicLoader::RewriteTypedNames(char *strtab, unsigned int size)
{
    unsigned int at = 0;
    while (at < size)
    {
        char *s = strtab + at;
        const unsigned int length = static_cast<unsigned int>(strlen(s));
        const char *colons = length > 2 && s[0] == '_' && s[1] == '_' ? strstr(s + 2, ":::") : nullptr;
        if (colons != nullptr)
        {
            // For "__Skeleton:::hero" the length is 17, the type takes 8 and the name 17 - 8 - 5 =
            // 4. The first ":::" splits, so a name may itself contain one.
            const unsigned int typeLength = static_cast<unsigned int>(colons - (s + 2));
            const unsigned int nameLength = length - typeLength - 5;
            char tail[3];
            memcpy(tail, s + nameLength + typeLength + 3, 3);
            // Moves the name to the front, giving "hero__Skeleton:::". The name now starts where
            // the whole string did, so st_name still leads to it. The first underscore becomes the
            // terminator, the second the marker, and the first colon ends the type.
            std::rotate(s, s + typeLength + 5, s + length);
            // Now: name, "__", type, ":::".
            s[nameLength] = 0;
            s[nameLength + 1] = static_cast<char>(kTypeMarker);
            s[nameLength + 2 + typeLength] = 0;
            memcpy(s + nameLength + typeLength + 3, tail, 3);
        }
        // Steps by the old length, past the whole original string, although the rewritten one now
        // has zeros inside it.
        at += length + 1;
    }
}

bool DynamicLoader::Initialize(SearchFunction search)
{
    if (mpData == nullptr || mDataLen < sizeof(Elf32_Ehdr))
        return Fail("image is shorter than its header", 0);
    if (reinterpret_cast<uintptr_t>(mpData) % 4 != 0)
        return Fail("image is not word-aligned", 0);
    // Addresses are kept in 32-bit fields of the image itself, so all of it must lie below 4 GiB.
    if (reinterpret_cast<uintptr_t>(mpData) + mDataLen > 0xFFFFFFFFull)
        return Fail("image lies outside game memory", 0);

    // Swapping happens in the caller's buffer. The same bytes cannot be loaded a second time,
    // since that would swap them back; each load needs a fresh copy.
    auto *e = reinterpret_cast<Elf32_Ehdr *>(mpData);
    bEndianSwap16(&e->e_type);
    bEndianSwap16(&e->e_machine);
    for (uint32_t *w : {&e->e_version, &e->e_entry, &e->e_phoff, &e->e_shoff, &e->e_flags})
        bEndianSwap32(w);
    for (uint16_t *h : {&e->e_ehsize, &e->e_phentsize, &e->e_phnum, &e->e_shentsize, &e->e_shnum, &e->e_shstrndx})
        bEndianSwap16(h);
    if (e->e_shoff % 4 != 0)
        return Fail("section table is not word-aligned", 32);
    if (!Fits(e->e_shoff, static_cast<uint32_t>(e->e_shnum) * 40, mDataLen))
        return Fail("section table lies outside the image", 32);

    auto *sections = reinterpret_cast<Elf32_Shdr *>(mpData + e->e_shoff);
    int symtabIndex = -1;
    int strtabIndex = -1;
    if (!CheckSections(*e, sections, symtabIndex, strtabIndex))
        return false;
    const Elf32_Shdr *strtabSection = strtabIndex >= 0 ? &sections[strtabIndex] : nullptr;
    if (symtabIndex >= 0 && !CheckSymbols(sections[symtabIndex], strtabSection))
        return false;
    if (!CheckRelocations(*e, sections, symtabIndex, strtabIndex))
        return false;

    const int symbolCount = symtabIndex >= 0 ? static_cast<int>(sections[symtabIndex].sh_size / 16) : 0;
    auto *record = static_cast<HashPointer *>(JVGL4Malloc(sizeof(HashPointer), nullptr));
    if (record == nullptr)
        return Fail("out of memory", 0);
    memset(record, 0, sizeof(HashPointer));
    const unsigned int tableBytes = static_cast<unsigned int>(symbolCount) * 4;
    record->chain = static_cast<int *>(Allocate(tableBytes, "JVGL4::dynamic symbols"));
    record->isOriginal = static_cast<int *>(Allocate(tableBytes, "JVGL4::dynamic symbols 2"));
    record->symbols_num = symbolCount; // Release frees the tables by it
    // Set before the tables are tested, so that Release frees whichever of the two was obtained.
    handle = record;
    if (symbolCount > 0 && (record->chain == nullptr || record->isOriginal == nullptr))
        return Fail("out of memory", 0);

    record->e = e;
    record->sections = sections;
    // Offsets become addresses: every one was checked to lie inside the image.
    for (unsigned int i = 0; i < e->e_shnum; ++i)
    {
        // From here on sh_offset is an address and no longer an offset, and links are addresses of
        // section headers. The checks above work with offsets and must stay before this loop.
        Elf32_Shdr &s = sections[i];
        s.sh_offset = Addr32(mpData + s.sh_offset);
        if (s.sh_type == SHT_SYMTAB || s.sh_type == SHT_REL)
            s.sh_link = Addr32(&sections[s.sh_link]);
        if (s.sh_type == SHT_REL)
            s.sh_info = Addr32(&sections[s.sh_info]);
    }
    if (strtabSection != nullptr)
    {
        record->strtab = FromAddr32<char>(strtabSection->sh_offset);
        record->strtabSize = strtabSection->sh_size;
        // Must precede the hashing below, which has to see the bare name and not the form with its
        // type in front.
        RewriteTypedNames(FromAddr32<char>(strtabSection->sh_offset), strtabSection->sh_size);
    }
    if (symtabIndex >= 0)
        record->symtab = FromAddr32<Elf32_Sym>(sections[symtabIndex].sh_offset);
    record->pSearchFunction = search;
    record->mpDynamicLoader = this;
    for (int &bucket : record->hash)
        bucket = -1;
    for (int i = 0; i < symbolCount; ++i)
    {
        // Each symbol goes to the head of its chain, so of two with the same name the later one is
        // found first. -1 ends a chain.
        const Elf32_Sym &sym = record->symtab[i];
        int bucket = elfhash(record->strtab + sym.st_name);
        record->chain[i] = record->hash[bucket];
        record->hash[bucket] = i;
        // Remembered now because SymbolValue later rewrites outside symbols to look as if section
        // 1 defined them.
        record->isOriginal[i] = sym.st_shndx > 0 && sym.st_shndx < e->e_shnum ? 1 : 0;
    }
    // Registered as the last step, so a failure above leaves the list as it was.
    record->next = hashhead;
    if (hashhead != nullptr)
        hashhead->prev = record;
    hashhead = record;
    return true;
}

void *DynamicLoader::dlsym(void *image, const char *name)
{
    auto *record = static_cast<HashPointer *>(image);
    if (record == nullptr || record->symbols_num == 0)
        return nullptr;
    // Only symbols the image defined itself are given out. One it took from elsewhere is not
    // passed on, even though its entry now names a section.
    for (int i = record->hash[elfhash(name)]; i >= 0; i = record->chain[i])
    {
        const Elf32_Sym &sym = record->symtab[i];
        if (record->isOriginal[i] && sym.st_shndx > 0 && sym.st_shndx < record->e->e_shnum &&
            strcmp(record->strtab + sym.st_name, name) == 0)
            return FromAddr32<char>(record->sections[sym.st_shndx].sh_offset + sym.st_value);
    }
    return nullptr;
}

bool DynamicLoader::LookUpOutside(const char *name, void *&address, unsigned char &how)
{
    // Sources are tried in a fixed order: other images, this load's search function, the global
    // pool, and last a runtime constructor. The first hit ends the search, and how records where
    // it came from.
    for (HashPointer *image = hashhead; image != nullptr; image = image->next)
    {
        if (image == handle)
            continue; // an image never resolves against itself through the list
        address = dlsym(image, name);
        if (address != nullptr)
        {
            how = SYMBOL_FROM_IMAGE;
            return true;
        }
    }
    bool found = false;
    if (handle->pSearchFunction != nullptr)
    {
        address = handle->pSearchFunction(name, found);
        if (found)
        {
            how = SYMBOL_FROM_SEARCH;
            return true;
        }
    }
    address = gSymbolPool.Search(name, found);
    if (found)
    {
        how = SYMBOL_FROM_POOL;
        return true;
    }
    const size_t prefix = sizeof(kRuntimeAllocPrefix) - 1;
    if (strncmp(name, kRuntimeAllocPrefix, prefix) != 0)
        return false;
    // The string table form is "__", the type, ":::", then the prefix and the name. The type picks
    // the constructor, which gets the name without the prefix and also in full.
    const char *type = TypeAfter(name, handle->strtab, handle->strtabSize);
    RuntimeAllocConstructor ctor = gRuntimeAllocConsPool.FindConstructor(type);
    if (ctor == nullptr)
        return false;
    RuntimeAllocDestructor dtor = gRuntimeAllocConsPool.FindDestructor(type);
    bool created = false;
    int auxData = 0;
    address = ctor(name + prefix, this, &auxData, &created, name);
    // An object the constructor did not create belongs to someone else and gets no destructor
    // entry.
    if (created && address != nullptr)
    {
        auto *entry =
            static_cast<RuntimeAllocDestructorEntry *>(JVGL4Malloc(sizeof(RuntimeAllocDestructorEntry), nullptr));
        if (entry == nullptr)
        {
            // Without an entry nothing would destroy the object later, so it goes at once. Resolve
            // notices the failure through mError.
            if (dtor != nullptr)
                dtor(address, auxData);
            return Fail("out of memory", 0);
        }
        *entry = RuntimeAllocDestructorEntry{dtor, address, auxData, RuntimeAllocDestructors};
        // Added at the head, so the newest object is destroyed first.
        RuntimeAllocDestructors = entry;
    }
    how = SYMBOL_RUNTIME_ALLOC;
    return true;
}

uint32_t DynamicLoader::SymbolValue(Elf32_Sym &sym)
{
    const unsigned int shnum = handle->e->e_shnum;
    // Kinds above 3, such as file names, have no address and relocate with 0.
    if ((sym.st_info & 0xF) > 3)
        return 0;
    if (sym.st_shndx > 0 && sym.st_shndx < shnum)
        return handle->sections[sym.st_shndx].sh_offset + sym.st_value;
    void *address = nullptr;
    unsigned char how = 0;
    if (!LookUpOutside(handle->strtab + sym.st_name, address, how))
        return sym.st_value; // found nowhere: relocates with its own value, as the tools expect
    // Rewritten as defined in section 1, so later relocations against it need no look-up.
    const uint32_t value = Addr32(address);
    sym.st_other = how;
    if (shnum > 1)
    {
        // Stored relative to section 1, so that the usual sum gives the address again. With
        // section 1 at 0x1000, the value 0x3000 is stored as 0x2000. An address below the section
        // wraps and wraps back: 0x0800 is stored as 0xFFFFF800.
        sym.st_shndx = 1;
        sym.st_value = value - handle->sections[1].sh_offset;
    }
    return value;
}

bool DynamicLoader::Resolve()
{
    if (handle == nullptr || handle->resolved)
        return handle != nullptr;
    // Set before any patching. The words hold their addends, so a second pass would add the symbol
    // values twice.
    handle->resolved = true;
    Elf32_Ehdr *e = handle->e;
    for (unsigned int i = 0; i < e->e_shnum; ++i)
    {
        const Elf32_Shdr &s = handle->sections[i];
        if (s.sh_type != SHT_REL)
            continue;
        const Elf32_Shdr &target = *FromAddr32<Elf32_Shdr>(s.sh_info);
        auto *rel = FromAddr32<Elf32_Rel>(s.sh_offset);
        for (unsigned int k = 0; k < s.sh_size / 8; ++k)
        {
            // Read again: relocation records may share bytes with data that patching changes.
            const uint32_t offset = rel[k].r_offset;
            const uint32_t info = rel[k].r_info;
            if (static_cast<int>(info >> 8) >= handle->symbols_num || !Fits(offset, 4, target.sh_size))
                return Fail("relocation changed while patching", s.sh_offset - Addr32(mpData) + k * 8);
            const uint32_t S = SymbolValue(handle->symtab[info >> 8]);
            // SymbolValue returns a number and cannot report failure itself; running out of memory
            // for a runtime object shows up here.
            if (mError.what != nullptr)
                return false;
            unsigned char *P = FromAddr32<unsigned char>(target.sh_offset + offset);
            uint32_t W;
            // Copied bytewise, as r_offset need not be a multiple of 4. The word is swapped,
            // patched and stored without swapping back, so relocated words end up swapped while
            // other data keeps the order it was stored in.
            memcpy(&W, P, 4);
            bEndianSwap32(&W);
            switch (info & 0xFF)
            {
                case RELOC_WORD32:
                    // The stored word is the addend, for instance an offset into the section the
                    // symbol stands for.
                    W += S;
                    break;
                case RELOC_JUMP26:
                    // The low 26 bits are a target in words, the top 6 the instruction, which is
                    // kept. For W = 0x0C000010 and S = 0x00400000 the target is 0x40 + S =
                    // 0x00400040, and W becomes 0x0C100010.
                    W = (W & 0xFC000000u) | ((((W << 2) & 0x0FFFFFFCu) + S) >> 2 & 0x03FFFFFFu);
                    break;
                case RELOC_HIGH16:
                    // Adds the upper half of S to the upper half of the word: 0x00100004 with S =
                    // 0x12348000 becomes 0x12440004.
                    W = (W & 0x0000FFFFu) | (((W >> 16) + (S >> 16)) << 16);
                    break;
                case RELOC_LOW16:
                    // Adds the lower half of S and drops the carry: a low half of 0xFFF0 with
                    // 0x0020 becomes 0x0010, the upper half unchanged.
                    W = (W & 0xFFFF0000u) | ((W + (S & 0xFFFFu)) & 0xFFFFu);
                    break;
                // Other kinds leave the value as it is, but the word is still stored swapped.
                default:
                    break;
            }
            memcpy(P, &W, 4);
        }
    }
    // Runs after all words are patched, since constructors may follow pointers inside the objects.
    if (!RunConstructors())
        return false;
    mIsResolved = true;
    return true;
}

// Typed objects of a registered type must be the image's own: their users take every object of
// the type the image lists, and only constructed objects were checked to fit the image.
bool DynamicLoader::RunConstructors()
{
    int count = 0;
    // The first pass counts and refuses before any constructor has run. Symbols without a type
    // have an empty string here and match no type unless one is registered under it.
    for (int i = 0; i < GetCount(); ++i)
    {
        Symbol sym = GetSymbol(i);
        if (gConsPool.FindConstructor(sym.type) == nullptr)
            continue;
        if (!sym.isInternalRef || !handle->isOriginal[i] || sym.data == nullptr ||
            handle->symtab[i].st_other == SYMBOL_ABSOLUTE)
            return Fail("typed object is not defined in the image", handle->e->e_shoff);
        ++count;
    }
    if (count == 0)
        return true;
    destructors = static_cast<DestructorEntry *>(
        JVGL4Malloc(static_cast<unsigned int>(count * sizeof(DestructorEntry)), "JVGL4::dynamic destructor list"));
    if (destructors == nullptr)
        return Fail("out of memory", 0);
    mDestructorCapacity = count;
    // Objects are built in symbol order. The limit keeps the list within its size even if a
    // constructor registers another type.
    for (int i = 0; i < GetCount() && nDestructors < count; ++i)
    {
        Symbol sym = GetSymbol(i);
        ObjectConstructor ctor = gConsPool.FindConstructor(sym.type);
        if (ctor == nullptr)
            continue;
        // The refused object gets no entry, so its destructor does not run; those built before it
        // are destroyed when the load is taken down.
        if (!ctor(sym.data, this, sym.name))
            return Fail("object does not fit the image",
                        static_cast<unsigned int>(static_cast<char *>(sym.data) - mpData));
        destructors[nDestructors++] = DestructorEntry{gConsPool.FindDestructor(sym.type), sym.data};
    }
    return true;
}

void DynamicLoader::RunDestructors()
{
    // Typed objects go in reverse order of construction and before the runtime objects, which they
    // may point to.
    for (int i = nDestructors - 1; i >= 0; --i)
        if (destructors[i].d != nullptr)
            destructors[i].d(destructors[i].data);
    if (destructors != nullptr)
        JVGL4Free(destructors, static_cast<unsigned int>(mDestructorCapacity * sizeof(DestructorEntry)));
    destructors = nullptr;
    nDestructors = 0;
    mDestructorCapacity = 0;
    // The entry is unlinked before its destructor is called, so the list is whole at that moment.
    // Ending with empty lists makes a second call harmless.
    while (RuntimeAllocDestructors != nullptr)
    {
        RuntimeAllocDestructorEntry *entry = RuntimeAllocDestructors;
        RuntimeAllocDestructors = entry->next;
        if (entry->d != nullptr)
            entry->d(entry->data, entry->auxData);
        JVGL4Free(entry, sizeof(RuntimeAllocDestructorEntry));
    }
}

void DynamicLoader::Release()
{
    HashPointer *record = handle;
    if (record != nullptr)
    {
        // A record that failed before registration has no neighbours and is not the head, so the
        // list stays untouched.
        if (record->prev != nullptr)
            record->prev->next = record->next;
        else if (hashhead == record)
            hashhead = record->next;
        if (record->next != nullptr)
            record->next->prev = record->prev;
        // Must match the sizes used in Initialize, as the allocator is told them again.
        const unsigned int tableBytes = static_cast<unsigned int>(record->symbols_num) * 4;
        if (record->chain != nullptr)
            JVGL4Free(record->chain, tableBytes);
        if (record->isOriginal != nullptr)
            JVGL4Free(record->isOriginal, tableBytes);
        JVGL4Free(record, sizeof(HashPointer));
    }
    // Patched words are not restored, and images linked to this one keep its addresses, so those
    // should be unloaded first.
    handle = nullptr;
    mIsResolved = false;
}

int DynamicLoader::GetCount() const
{
    return handle != nullptr ? handle->symbols_num : 0;
}

DynamicLoader::Symbol DynamicLoader::GetSymbol(int index) const
{
    // A bad index gives a symbol whose name and type are null, unlike a valid untyped one, whose
    // type is an empty string.
    if (handle == nullptr || index < 0 || index >= handle->symbols_num)
        return Symbol{nullptr, nullptr, nullptr, false};
    const Elf32_Sym &sym = handle->symtab[index];
    Symbol out;
    out.name = handle->strtab + sym.st_name;
    out.type = TypeAfter(out.name, handle->strtab, handle->strtabSize);
    if (sym.st_other == SYMBOL_ABSOLUTE)
        out.data = FromAddr32<void>(sym.st_value);
    else if (sym.st_shndx > 0 && sym.st_shndx < handle->e->e_shnum)
        out.data = FromAddr32<char>(handle->sections[sym.st_shndx].sh_offset + sym.st_value);
    else
        out.data = nullptr;
    // Relies on the source codes lying in one run from SYMBOL_FROM_IMAGE to SYMBOL_RUNTIME_ALLOC.
    // A symbol found nowhere also counts as internal, with null data.
    out.isInternalRef = sym.st_other < SYMBOL_FROM_IMAGE || sym.st_other > SYMBOL_RUNTIME_ALLOC;
    return out;
}

bool DynamicLoader::GetNextSymbol(const char *type, int &index, Symbol &out) const
{
    const int count = GetCount();
    // index is the caller's cursor: start at 0 and pass it back unchanged. After a hit at 3 it is
    // 4, so the next call continues behind the hit.
    if (index < 0)
        index = 0;
    for (; index < count; ++index)
    {
        Symbol sym = GetSymbol(index);
        if (strcmp(sym.type, type) == 0)
        {
            out = sym;
            ++index;
            return true;
        }
    }
    // Leaves the cursor at the end, so further calls keep returning false; out is not written.
    index = count;
    return false;
}

bool DynamicLoader::GetNextAddr(const char *type, int &index, void *&address) const
{
    Symbol sym;
    if (!GetNextSymbol(type, index, sym))
        return false;
    // May be null for a symbol that was found nowhere, so true means a listed symbol and not a
    // usable address.
    address = sym.data;
    return true;
}
} // namespace JVGL4
