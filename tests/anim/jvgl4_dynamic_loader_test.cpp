/*
 * Builds small 32-bit ELF images in memory, loads them with DynamicLoader and checks symbol
 * lookup, relocation, import resolution, object construction and the refusal of damaged input.
 * Loading patches the image bytes in place, so the tests compare words of the image at the offsets
 * that Elf32Writer::Layout reports, and build another image when they need unpatched bytes. Types,
 * creators and global symbols are registered in static pools before Load, and the fixture empties
 * those pools after each test. Each loader is deleted while its image still exists, because
 * destructors run on objects inside the image.
 */
#include "anim/jvgl4_dynamic_loader.h"

#include "anim/jvgl4_fixture.h"
#include "support/elf32_writer.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using JVGL4::DynamicLoader;
using testsupport::Elf32Writer;
using testsupport::ElfImage;

namespace
{
// Fixture for tests that share the loader's static pools. gtest runs TearDown before it destroys
// the fixture, so the pools are cleared while the allocation hooks held as a member still exist.
// Without the clearing, a type or symbol registered by one test would take part in the loads of
// the next.
class DynamicLoaderTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        DynamicLoader::gConsPool.Clear();
        DynamicLoader::gRuntimeAllocConsPool.Clear();
        DynamicLoader::gSymbolPool.Clear();
    }
    animtest::HookedAllocations hooks;
};

TEST_F(DynamicLoaderTest, DlsymGivesTheHigherOfTwoSymbolsOfOneName)
{
    Elf32Writer w;
    int data = w.Section(".data");
    w.Zeros(data, 16);
    w.Symbol("twice", data, 4);
    w.Symbol("twice", data, 12);
    ElfImage image(w.Build());
    DynamicLoader *loader = DynamicLoader::Load(image.Data(), image.Size(), nullptr);
    ASSERT_NE(loader, nullptr);
    // A second Build of the same writer is used just for its layout. The loaded image has its own
    // bytes, so this does not touch what the loader patched.
    Elf32Writer::Layout layout;
    w.Build(&layout);
    EXPECT_EQ(DynamicLoader::dlsym(loader->GetHandle(), "twice"), image.Data() + layout.offset[data] + 12);
    EXPECT_EQ(DynamicLoader::dlsym(loader->GetHandle(), "absent"), nullptr);
    delete loader;
}

TEST_F(DynamicLoaderTest, TypedNamesGiveNameAndType)
{
    Elf32Writer w;
    int data = w.Section(".data");
    w.Zeros(data, 8);
    w.Symbol(Elf32Writer::Typed("AnimationBank", "N"), data, 0);
    // The two leading underscores alone do not make a typed name: without colons the whole string
    // stays the name and the type is empty.
    w.Symbol("__NoColons", data, 4);
    w.Symbol("plain", data, 4);
    ElfImage image(w.Build());
    DynamicLoader *loader = DynamicLoader::Load(image.Data(), image.Size(), nullptr);
    ASSERT_NE(loader, nullptr);
    // The table has one entry more than the three symbols added, because ELF reserves symbol 0.
    // That is also why the loop below asks for i + 1.
    ASSERT_EQ(loader->GetCount(), 4);
    struct Expected
    {
        const char *name;
        const char *type;
    } expected[] = {{"N", "AnimationBank"}, {"__NoColons", ""}, {"plain", ""}};
    for (int i = 0; i < 3; ++i)
    {
        DynamicLoader::Symbol sym = loader->GetSymbol(i + 1);
        EXPECT_STREQ(sym.name, expected[i].name);
        EXPECT_STREQ(sym.type, expected[i].type);
        EXPECT_TRUE(sym.isInternalRef);
    }
    int index = 0;
    DynamicLoader::Symbol bank;
    // The index is both the starting point and the place to continue. The match at entry 1 leaves
    // it at 2, so the same call can be repeated; a search that finds nothing leaves it at the
    // symbol count.
    EXPECT_TRUE(loader->GetNextSymbol("AnimationBank", index, bank));
    EXPECT_EQ(index, 2);
    EXPECT_STREQ(bank.name, "N");
    EXPECT_FALSE(loader->GetNextSymbol("AnimationBank", index, bank));
    EXPECT_EQ(index, 4);
    index = 0;
    EXPECT_FALSE(loader->GetNextSymbol("Skeleton", index, bank));
    EXPECT_EQ(index, loader->GetCount());
    // The last valid index is 3. An index past the end or below 0 gives a symbol with null fields.
    EXPECT_EQ(loader->GetSymbol(4).name, nullptr);
    EXPECT_EQ(loader->GetSymbol(-1).data, nullptr);
    delete loader;
}

TEST_F(DynamicLoaderTest, RelocationTypesPatchTheConvertedWord)
{
    Elf32Writer w;
    int text = w.Section(".text");
    int data = w.Section(".data");
    int target = w.Section(".rodata"); // section 3
    ASSERT_EQ(target, 3);
    w.Zeros(target, 16);
    int sym = w.Symbol("object", target, 8);
    // The value already in the word is the addend, so each word starts with bits that show which
    // part of it the relocation keeps and which it changes.
    uint32_t word32 = w.LE32(data, 0x100);
    uint32_t none = w.LE32(data, 0x12345678);
    uint32_t jump = w.LE32(data, 0xAC000010);
    uint32_t high = w.LE32(data, 0x00011111);
    uint32_t low = w.LE32(data, 0x0001FFFF);
    w.Reloc(data, word32, sym, 2);
    w.Reloc(data, none, sym, 0);
    w.Reloc(data, jump, sym, 4);
    w.Reloc(data, high, sym, 5);
    w.Reloc(data, low, sym, 6);
    w.Zeros(text, 4);
    Elf32Writer::Layout layout;
    ElfImage image(w.Build(&layout));
    DynamicLoader *loader = DynamicLoader::Load(image.Data(), image.Size(), nullptr);
    ASSERT_NE(loader, nullptr);
    const uint32_t S = image.Address(layout.offset[target]) + 8;
    const uint32_t at = layout.offset[data];
    EXPECT_EQ(image.Word(at + word32), 0x100 + S);
    EXPECT_EQ(image.Word(at + none), 0x12345678u);
    // The low 26 bits count words, not bytes: 0x10 becomes the byte offset 0x40, S is added, and
    // the sum is shifted back. The top six bits, 0xAC000000, stay.
    EXPECT_EQ(image.Word(at + jump), 0xAC000000u | ((((0x10u << 2) + S) >> 2) & 0x03FFFFFFu));
    // The upper half becomes 1 + (S >> 16), and the lower half 0x1111 stays. No carry from the low
    // half of the address is added.
    EXPECT_EQ(image.Word(at + high), (0x1111u) | (((1u + (S >> 16)) & 0xFFFF) << 16));
    // The lower half wraps within 16 bits and the upper half stays 0x0001. With a low half of
    // 0x0018 in S, 0xFFFF + 0x0018 is 0x10017, and 0x0017 is stored.
    EXPECT_EQ(image.Word(at + low), 0x00010000u | ((0xFFFFu + (S & 0xFFFF)) & 0xFFFF));
    delete loader;
}

// Symbols of types 0 to 3 relocate with their address; a higher type relocates with the value 0.
TEST_F(DynamicLoaderTest, SymbolTypesAboveThreeRelocateWithZero)
{
    struct Row
    {
        uint8_t type;
        bool addressed;
    } rows[] = {{0, true}, {2, true}, {3, true}, {4, false}, {13, false}};
    for (const Row &r : rows)
    {
        // A uint8_t would be printed as a character, so it is widened to show the number.
        SCOPED_TRACE(static_cast<int>(r.type));
        Elf32Writer w;
        int text = w.Section(".text");
        int data = w.Section(".data");
        int target = w.Section(".rodata");
        w.Zeros(target, 16);
        int sym = w.Symbol("object", target, 8, r.type);
        uint32_t word = w.LE32(data, 0x100);
        w.Reloc(data, word, sym, 2);
        w.Zeros(text, 4);
        Elf32Writer::Layout layout;
        ElfImage image(w.Build(&layout));
        DynamicLoader *loader = DynamicLoader::Load(image.Data(), image.Size(), nullptr);
        ASSERT_NE(loader, nullptr);
        const uint32_t S = image.Address(layout.offset[target]) + 8;
        // With the value 0 the relocation still runs but adds nothing, which leaves the addend
        // 0x100.
        EXPECT_EQ(image.Word(layout.offset[data] + word), r.addressed ? 0x100 + S : 0x100u);
        delete loader;
    }
}

TEST_F(DynamicLoaderTest, ImportsResolveAgainstEarlierImagesAndAreNotExported)
{
    Elf32Writer a;
    int aData = a.Section(".data");
    a.Zeros(aData, 8);
    a.Symbol("shared", aData, 4);
    Elf32Writer::Layout aLayout;
    ElfImage imageA(a.Build(&aLayout));

    Elf32Writer b;
    int bData = b.Section(".data");
    // Section 0 means undefined in ELF, which turns the symbol into an import. The second import
    // carries the value 0x40, so that the fallback for an unresolved name can be told from a plain
    // 0.
    int import = b.Symbol("shared", 0, 0);
    int missing = b.Symbol("nowhere", 0, 0x40);
    uint32_t toShared = b.Pointer(bData, import, 0);
    uint32_t toMissing = b.Pointer(bData, missing, 0);
    Elf32Writer::Layout bLayout;
    ElfImage imageB(b.Build(&bLayout));

    // The exporting image has to be loaded first, because imports are resolved during Load.
    DynamicLoader *loaderA = DynamicLoader::Load(imageA.Data(), imageA.Size(), nullptr);
    ASSERT_NE(loaderA, nullptr);
    DynamicLoader *loaderB = DynamicLoader::Load(imageB.Data(), imageB.Size(), nullptr);
    ASSERT_NE(loaderB, nullptr);
    const uint32_t shared = imageA.Address(aLayout.offset[aData] + 4);
    EXPECT_EQ(imageB.Word(bLayout.offset[bData] + toShared), shared);
    EXPECT_EQ(imageB.Word(bLayout.offset[bData] + toMissing), 0x40u); // found nowhere: its own value
    // The import resolves inside the image and GetSymbol shows its address, but dlsym on this
    // handle does not offer it as a symbol of the image.
    EXPECT_EQ(DynamicLoader::dlsym(loaderB->GetHandle(), "shared"), nullptr);
    DynamicLoader::Symbol sym = loaderB->GetSymbol(import);
    EXPECT_FALSE(sym.isInternalRef);
    EXPECT_EQ(sym.data, imageA.Data() + aLayout.offset[aData] + 4);
    delete loaderB;

    // Once A is gone it no longer satisfies later images.
    delete loaderA;
    // The words of the first copy already hold addresses inside A, so a new copy with unpatched
    // bytes is needed. Its import now falls back to the symbol's own value, 0.
    ElfImage imageB2(b.Build());
    DynamicLoader *again = DynamicLoader::Load(imageB2.Data(), imageB2.Size(), nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(imageB2.Word(bLayout.offset[bData] + toShared), 0u);
    delete again;
}

TEST_F(DynamicLoaderTest, SearchFunctionAndGlobalPoolResolveInOrder)
{
    static int fromSearch;
    static int fromPool;
    // The name "both" is known to the pool and to the search function, and the expected address
    // below shows that the search function is asked first. "pooled" shows that the pool is asked
    // when the search function reports nothing found.
    DynamicLoader::gSymbolPool.AddSymbol("pooled", &fromPool);
    DynamicLoader::gSymbolPool.AddSymbol("both", &fromPool);
    // The lambda can return the address of fromSearch without capturing it because the variable is
    // static.
    auto search = [](const char *name, bool &found) -> void *
    {
        found = strcmp(name, "both") == 0 || strcmp(name, "searched") == 0;
        return found ? &fromSearch : nullptr;
    };
    Elf32Writer w;
    int data = w.Section(".data");
    uint32_t both = w.Pointer(data, w.Symbol("both", 0, 0));
    uint32_t pooled = w.Pointer(data, w.Symbol("pooled", 0, 0));
    uint32_t searched = w.Pointer(data, w.Symbol("searched", 0, 0));
    Elf32Writer::Layout layout;
    ElfImage image(w.Build(&layout));
    DynamicLoader *loader = DynamicLoader::Load(image.Data(), image.Size(), search);
    ASSERT_NE(loader, nullptr);
    // A word in the image has 32 bits, so the pointer is cut to its low 32 bits before the
    // comparison.
    auto addr = [](void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); };
    EXPECT_EQ(image.Word(layout.offset[data] + both), addr(&fromSearch));
    EXPECT_EQ(image.Word(layout.offset[data] + pooled), addr(&fromPool));
    EXPECT_EQ(image.Word(layout.offset[data] + searched), addr(&fromSearch));
    delete loader;
}

// Log of constructor and destructor calls. It sits behind a function so that lambdas without
// captures can reach it. The list lives for the whole run of the program, so a test clears it
// before it starts to record.
std::vector<int> &Order()
{
    static std::vector<int> order;
    return order;
}

TEST_F(DynamicLoaderTest, RuntimeAllocNamesCreateObjectsOnDemand)
{
    static int made[2];
    Order().clear();
    DynamicLoader::gRuntimeAllocConsPool.AddType(
        "Thing",
        [](const char *name, DynamicLoader *, int *aux, bool *created, const char *fullName) -> void *
        {
            // The creator receives the name without its RUNTIME_ALLOC:: prefix, together with the
            // full name that still has it.
            EXPECT_STREQ(fullName, (std::string("RUNTIME_ALLOC::") + name).c_str());
            const int which = strcmp(name, "b") == 0 ? 1 : 0;
            *aux = 10 + which;
            *created = true;
            return &made[which];
        },
        [](void *, int aux) { Order().push_back(aux); });
    Elf32Writer w;
    int data = w.Section(".data");
    uint32_t a = w.Pointer(data, w.Symbol(Elf32Writer::Typed("Thing", "RUNTIME_ALLOC::a"), 0, 0));
    uint32_t b = w.Pointer(data, w.Symbol(Elf32Writer::Typed("Thing", "RUNTIME_ALLOC::b"), 0, 0));
    // The prefix alone is not enough: the type in the name selects the creator, so this import
    // stays unresolved and its word keeps the value 0.
    uint32_t untyped = w.Pointer(data, w.Symbol("RUNTIME_ALLOC::c", 0, 0));
    Elf32Writer::Layout layout;
    ElfImage image(w.Build(&layout));
    DynamicLoader *loader = DynamicLoader::Load(image.Data(), image.Size(), nullptr);
    ASSERT_NE(loader, nullptr);
    auto addr = [](void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); };
    EXPECT_EQ(image.Word(layout.offset[data] + a), addr(&made[0]));
    EXPECT_EQ(image.Word(layout.offset[data] + b), addr(&made[1]));
    EXPECT_EQ(image.Word(layout.offset[data] + untyped), 0u) << "no type: nothing to create";
    // An object made on demand lives outside the image, so its symbol counts as external although
    // it has a valid address.
    EXPECT_FALSE(loader->GetSymbol(1).isInternalRef);
    delete loader;
    // The number the creator stored in aux comes back to the destroy function: a got 10, b got 11,
    // and b was created last and goes first.
    EXPECT_EQ(Order(), (std::vector<int>{11, 10})) << "newest first";
}

TEST_F(DynamicLoaderTest, TypedObjectsAreConstructedInOrderAndDestroyedInReverse)
{
    Order().clear();
    DynamicLoader::gConsPool.AddType(
        "Probe",
        [](void *data, DynamicLoader *loader, const char *)
        {
            EXPECT_TRUE(loader->Contains(data, 4));
            // The first byte of the object is its identity in the log: construction records it as
            // it is and destruction records it negated.
            Order().push_back(*static_cast<unsigned char *>(data));
            return true;
        },
        [](void *data) { Order().push_back(-*static_cast<unsigned char *>(data)); });
    Elf32Writer w;
    int data = w.Section(".data");
    for (uint8_t i = 1; i <= 3; ++i)
        w.Symbol(Elf32Writer::Typed("Probe", "p" + std::to_string(i)), data, w.Bytes(data, &i, 1));
    ElfImage image(w.Build());
    DynamicLoader *loader = DynamicLoader::Load(image.Data(), image.Size(), nullptr);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3}));
    delete loader;
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, -3, -2, -1}));

    // An object of a registered type that the image does not define itself is refused.
    Order().clear();
    // The writer still holds the three valid objects, so this image differs from the one above by
    // one undefined typed symbol. The empty log below shows that the load is refused before a
    // constructor runs, even for the objects listed earlier.
    w.Symbol(Elf32Writer::Typed("Probe", "imported"), 0, 0);
    ElfImage importing(w.Build());
    DynamicLoader::LoadError error;
    EXPECT_EQ(DynamicLoader::Load(importing.Data(), importing.Size(), nullptr, &error), nullptr);
    EXPECT_STREQ(error.what, "typed object is not defined in the image");
    EXPECT_TRUE(Order().empty());
}

TEST_F(DynamicLoaderTest, ARefusingConstructorRefusesTheImage)
{
    Order().clear();
    DynamicLoader::gConsPool.AddType(
        "Probe",
        [](void *data, DynamicLoader *, const char *)
        {
            Order().push_back(*static_cast<unsigned char *>(data));
            // The object whose byte is 2 is refused. The log then reads 1, 2, -1: object 3 is not
            // reached, object 2 gets no destructor call because its construction failed, and
            // object 1 is undone.
            return *static_cast<unsigned char *>(data) != 2;
        },
        [](void *data) { Order().push_back(-*static_cast<unsigned char *>(data)); });
    Elf32Writer w;
    int data = w.Section(".data");
    for (uint8_t i = 1; i <= 3; ++i)
        w.Symbol(Elf32Writer::Typed("Probe", "p" + std::to_string(i)), data, w.Bytes(data, &i, 1));
    w.Symbol("exported", data, 0);
    ElfImage image(w.Build());
    DynamicLoader::LoadError error;
    EXPECT_EQ(DynamicLoader::Load(image.Data(), image.Size(), nullptr, &error), nullptr);
    EXPECT_STREQ(error.what, "object does not fit the image");
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, -1}));
}

TEST_F(DynamicLoaderTest, FailedAllocationsFailTheLoadWithoutLeaks)
{
    DynamicLoader::gConsPool.AddType(
        "Probe", [](void *, DynamicLoader *, const char *) { return true; }, [](void *) {});
    Elf32Writer w;
    int data = w.Section(".data");
    w.Symbol(Elf32Writer::Typed("Probe", "p"), data, w.Zeros(data, 4));
    w.Pointer(data, w.Symbol("exported", data, 0));
    const std::vector<uint8_t> bytes = w.Build();
    // Registering the type may itself allocate, so the count is taken afterwards. Each failed load
    // has to return to this number and not to 0.
    const size_t registered = hooks.Count();
    // The loader itself, the image record, its two symbol tables and the destructor list.
    for (int budget = 0; budget < 5; ++budget)
    {
        // Each round gets its own image, because a load that fails late may already have patched
        // words.
        ElfImage image(bytes);
        hooks.FailAfter(budget);
        EXPECT_EQ(DynamicLoader::Load(image.Data(), image.Size(), nullptr), nullptr) << budget;
        // The failure is switched off before the checks, so it does not reach allocations outside
        // the load.
        hooks.FailAfter(-1);
        EXPECT_EQ(hooks.Count(), registered) << budget;
    }
    ElfImage image(bytes);
    // With five allocations permitted the load succeeds. Together with the loop, where budgets 0
    // to 4 fail, this pins the number of allocations at five; a change that adds one has to adjust
    // both numbers.
    hooks.FailAfter(5);
    DynamicLoader *loader = DynamicLoader::Load(image.Data(), image.Size(), nullptr);
    hooks.FailAfter(-1);
    EXPECT_NE(loader, nullptr);
    delete loader;

    // Without the application's hook nothing can load.
    JVGL4Internal::SetMallocOverride(nullptr);
    ElfImage again(bytes);
    EXPECT_EQ(DynamicLoader::Load(again.Data(), again.Size(), nullptr), nullptr);
    // The hook goes back in before TearDown clears the pools.
    hooks.Install();
}

TEST_F(DynamicLoaderTest, SymbolPoolDoublesOnThe256thInsert)
{
    JVGL4::SymbolPool pool;
    // The flag starts as true, so that the false expected below shows that Search wrote it.
    bool found = true;
    EXPECT_EQ(pool.Search("anything", found), nullptr);
    EXPECT_FALSE(found);
    static int values[300];
    // The name is a temporary string that is gone after the call, so the later lookups work only
    // if the pool keeps the names itself.
    for (int i = 0; i < 255; ++i)
        ASSERT_NE(pool.AddSymbol(("name" + std::to_string(i)).c_str(), &values[i]), nullptr);
    EXPECT_EQ(pool.TableLength(), 256u);
    pool.AddSymbol("name255", &values[255]);
    EXPECT_EQ(pool.TableLength(), 512u);
    EXPECT_EQ(pool.TableSize(), 256u);
    // Growing changes the table length from 256 to 512, so each earlier entry is looked up again
    // to show that none was lost on the way.
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(pool.Search(("name" + std::to_string(i)).c_str(), found), &values[i]);
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(pool.Search("name256", found), nullptr);
    EXPECT_FALSE(found);
    pool.Clear();
}

// Hashes a name with bytes above 0x7F, where signed and unsigned characters give different
// results. Worked through for 80 78 FF, the signed reading goes through 0x0FFFFF70 and 0x0FFFF788
// and ends with the low byte 0x8F. The unsigned one goes through 0x80 and 0x878 to 0x887F and ends
// with 0x7F. The loader's hash has to match the signed result, and the check that the two differ
// keeps the name useful if someone changes it.
TEST(ElfHash, TakesBytesAsSigned)
{
    const char name[] = {static_cast<char>(0x80), 'x', static_cast<char>(0xFF), 0};
    int32_t h = 0;
    for (const char *c = name; *c != 0; ++c)
    {
        h = static_cast<int32_t>((static_cast<uint32_t>(h) << 4) +
                                 static_cast<uint32_t>(int(static_cast<signed char>(*c))));
        uint32_t g = static_cast<uint32_t>(h) & 0xF0000000u;
        if (g != 0)
            h = static_cast<int32_t>(static_cast<uint32_t>(h) ^ (g >> 24));
        h = static_cast<int32_t>(static_cast<uint32_t>(h) & ~g);
    }
    uint32_t unsignedHash = 0;
    for (const char *c = name; *c != 0; ++c)
    {
        unsignedHash = (unsignedHash << 4) + static_cast<unsigned char>(*c);
        uint32_t g = unsignedHash & 0xF0000000u;
        if (g != 0)
            unsignedHash ^= g >> 24;
        unsignedHash &= ~g;
    }
    EXPECT_EQ(JVGL4::elfhash(name), h & 0xFF);
    EXPECT_NE(h & 0xFF, static_cast<int>(unsignedHash & 0xFF)) << "the name must tell the two readings apart";
    EXPECT_EQ(JVGL4::elfhash("abc"), (((('a' << 4) + 'b') << 4) + 'c') & 0xFF);
}

// A valid image with one exported symbol and one relocation, damaged one way per row.
struct Damage
{
    // The name becomes part of the gtest test name, so it has to be unique in the table and may
    // not contain spaces.
    const char *name;
    // The reason is compared as a whole string, so a row passes only if the image is refused by
    // the check it aims at and not by another one.
    const char *reason;
    void (*apply)(std::vector<uint8_t> &bytes, const Elf32Writer::Layout &layout);
};

// Builds the undamaged image the rows start from. Its data section has 8 zero bytes and one
// relocated word at offset 8, 12 bytes together. The symbol table has two entries, the reserved
// one and "exported" at offset 4. The rows rely on these numbers, so a symbol or word added here
// can make a row's damage valid.
std::vector<uint8_t> Victim(Elf32Writer::Layout &layout)
{
    Elf32Writer w;
    int data = w.Section(".data");
    w.Zeros(data, 8);
    int sym = w.Symbol("exported", data, 4);
    w.Pointer(data, sym);
    return w.Build(&layout);
}

// The plain numbers are ELF32 field offsets. In the file header, 32 is the position of the section
// table, 48 the number of sections and 50 the index of the section-name table. In a section
// header, 16 is the data offset, 20 the size, 24 the link and 28 the info field. A relocation
// entry has its offset at 0 and, at 4, the symbol index shifted left by 8 with the type below it.
const Damage kDamage[] = {
    {"SectionTablePastTheImage", "section table lies outside the image",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l) { Elf32Writer::Set32(b, 32, l.shoff + 8); }},
    {"SectionCountPastTheImage", "section table lies outside the image",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l) { Elf32Writer::Set16(b, 48, l.shnum + 1); }},
    {"SectionDataPastTheImage", "section data lies outside the image",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l)
     { Elf32Writer::Set32(b, l.SectionHeader(1) + 20, static_cast<uint32_t>(b.size())); }},
    {"RelocatedSectionBeyondCount", "relocated section is not a section",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l)
     { Elf32Writer::Set32(b, l.SectionHeader(l.relSection.at(1)) + 28, l.shnum); }},
    {"SymbolLinkBeyondCount", "section link is not a section",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l)
     { Elf32Writer::Set32(b, l.SectionHeader(l.symtab) + 24, 0xFFFF); }},
    {"SectionNamesBeyondCount", "section-name table is not a section",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l) { Elf32Writer::Set16(b, 50, l.shnum); }},
    {"NamePastTheStringTable", "symbol name lies outside the string table",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l)
     { Elf32Writer::Set32(b, l.SymbolAt(1), Elf32Writer::Get32(b, l.SectionHeader(l.strtab) + 20)); }},
    {"RelocationSymbolPastTheTable", "relocation symbol is not in the symbol table",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l)
     { Elf32Writer::Set32(b, l.offset[l.relSection.at(1)] + 4, (3u << 8) | 2); }},
    {"RelocatedWordPastItsSection", "relocated word lies outside its section",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l)
     {
         // A word at offset 10 needs bytes 10 to 13, while the last byte of the section is 11. The
         // start is inside and the end is not, so a check of the start alone would let it through.
         Elf32Writer::Set32(b, l.offset[l.relSection.at(1)], 10); // the section holds 12 bytes
     }},
    {"RelocationsPatchTheSectionTable", "relocated section overlaps the image structures",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &l)
     { Elf32Writer::Set32(b, l.SectionHeader(1) + 16, l.shoff); }},
    {"ShorterThanItsHeader", "image is shorter than its header",
     [](std::vector<uint8_t> &b, const Elf32Writer::Layout &) { b.resize(40); }},
};

// Combines the pool-clearing fixture with a Damage row as parameter, so that each row runs as its
// own test with empty pools and its own allocation count.
class DynamicLoaderRefusal : public DynamicLoaderTest, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(DynamicLoaderRefusal, RefusesAndRegistersNothing)
{
    Elf32Writer::Layout layout;
    std::vector<uint8_t> bytes = Victim(layout);
    GetParam().apply(bytes, layout);
    // Exactly the image's bytes, so the sanitizer stops any access past its end.
    std::vector<uint8_t> copy(bytes);
    // The block is allocated after the damage is applied, because a row may shorten the image; its
    // size then equals the size passed to Load.
    auto *exact = static_cast<unsigned char *>(::operator new(bytes.size()));
    memcpy(exact, bytes.data(), bytes.size());
    DynamicLoader::LoadError error;
    EXPECT_EQ(DynamicLoader::Load(exact, static_cast<unsigned int>(bytes.size()), nullptr, &error), nullptr);
    EXPECT_STREQ(error.what, GetParam().reason);
    // No type was registered here, so the count has to be 0 and not some earlier level: a refused
    // load gives back what it allocated.
    EXPECT_EQ(hooks.Count(), 0u);

    // Nothing of it stays registered: a later image finds no "exported" symbol.
    Elf32Writer w;
    int data = w.Section(".data");
    // This import has the same name as the symbol of the refused image. If that image were still
    // registered, the word would receive an address inside it; 0 shows that the name was found
    // nowhere.
    uint32_t word = w.Pointer(data, w.Symbol("exported", 0, 0));
    Elf32Writer::Layout importerLayout;
    ElfImage importer(w.Build(&importerLayout));
    DynamicLoader *loader = DynamicLoader::Load(importer.Data(), importer.Size(), nullptr);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(importer.Word(importerLayout.offset[data] + word), 0u);
    delete loader;
    ::operator delete(exact);
}

// Naming the tests after the rows makes a failure show which damage was involved, instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Images, DynamicLoaderRefusal, ::testing::ValuesIn(kDamage),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
