#pragma once
// Builds animation object images for tests: little-endian ELF32 relocatable objects with data
// sections, ".symtab", ".strtab", ".shstrtab" and one ".rel" section per relocated section.
// As the tools write them, ELF structures and the words that relocations patch are
// little-endian, and every other field of the data sections is big-endian (BE16/BE32/BEFloat).
// Typed symbols are named "__Type:::Name" (Typed). ElfImage copies a built image into game
// memory (below 4 GB), word-aligned, where the loader can patch it.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testsupport
{
constexpr uint8_t STT_NOTYPE = 0;
constexpr uint8_t STT_OBJECT = 1;
constexpr uint8_t STT_FUNC = 2;
constexpr uint8_t STT_SECTION = 3;

class Elf32Writer
{
  public:
    // File offsets of the last Build, for tests that damage an image.
    struct Layout
    {
        uint32_t shoff = 0;
        uint16_t shnum = 0;
        int symtab = 0;
        int strtab = 0;
        int shstrtab = 0;
        std::vector<uint32_t> offset;  // per section: file offset of its data
        std::map<int, int> relSection; // relocated section -> its ".rel" section
        uint32_t SectionHeader(int index) const { return shoff + 40u * static_cast<uint32_t>(index); }
        uint32_t SymbolAt(int symbol) const { return offset[symtab] + 16u * static_cast<uint32_t>(symbol); }
    };

    Elf32Writer() { mSymbols.push_back(Sym{}); }

    static std::string Typed(const std::string &type, const std::string &name) { return "__" + type + ":::" + name; }

    // A data section; gives its index (index 0 is the null section).
    int Section(const std::string &name, uint32_t type = 1)
    {
        mSections.push_back(Sec{name, type, {}});
        return static_cast<int>(mSections.size());
    }

    uint32_t Size(int section) const { return static_cast<uint32_t>(Data(section).size()); }

    uint32_t Bytes(int section, const void *data, size_t size)
    {
        std::vector<uint8_t> &d = Data(section);
        uint32_t at = static_cast<uint32_t>(d.size());
        d.insert(d.end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size);
        return at;
    }
    uint32_t Zeros(int section, size_t size)
    {
        std::vector<uint8_t> zero(size, 0);
        return Bytes(section, zero.data(), size);
    }
    uint32_t Text(int section, const std::string &text) { return Bytes(section, text.c_str(), text.size() + 1); }
    void Align(int section, size_t alignment)
    {
        while (Size(section) % alignment != 0)
            Data(section).push_back(0);
    }
    uint32_t LE32(int section, uint32_t v)
    {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return Bytes(section, b, 4);
    }
    uint32_t BE16(int section, uint16_t v)
    {
        uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
        return Bytes(section, b, 2);
    }
    uint32_t BE32(int section, uint32_t v)
    {
        uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        return Bytes(section, b, 4);
    }
    uint32_t BEFloat(int section, float f)
    {
        uint32_t v;
        memcpy(&v, &f, 4);
        return BE32(section, v);
    }
    // Overwrites a little-endian word already written.
    void PatchLE32(int section, uint32_t offset, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            Data(section)[offset + i] = uint8_t(v >> (8 * i));
    }

    // A symbol defined at `value` in `section`, or undefined (an import) with section 0.
    int Symbol(const std::string &name, int section, uint32_t value, uint8_t type = STT_OBJECT, uint8_t other = 0)
    {
        mSymbols.push_back(Sym{name, section, value, type, other});
        return static_cast<int>(mSymbols.size() - 1);
    }
    // The section's own symbol (value 0), made once.
    int SectionSymbol(int section)
    {
        auto found = mSectionSymbols.find(section);
        if (found != mSectionSymbols.end())
            return found->second;
        int index = Symbol("", section, 0, STT_SECTION);
        mSectionSymbols[section] = index;
        return index;
    }
    void Reloc(int section, uint32_t offset, int symbol, uint8_t type)
    {
        mRelocs[section].push_back(Rel{offset, (static_cast<uint32_t>(symbol) << 8) | type});
    }
    // A word relocated with type 2: holds the addend, becomes symbol address + addend.
    uint32_t Pointer(int section, int symbol, uint32_t addend = 0)
    {
        uint32_t at = LE32(section, addend);
        Reloc(section, at, symbol, 2);
        return at;
    }
    // A pointer to an offset of a section (through its section symbol).
    uint32_t PointerTo(int section, int targetSection, uint32_t targetOffset)
    {
        return Pointer(section, SectionSymbol(targetSection), targetOffset);
    }

    std::vector<uint8_t> Build(Layout *layoutOut = nullptr) const
    {
        Layout layout;
        std::vector<uint8_t> out(52, 0);
        const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0};
        memcpy(out.data(), ident, 16);
        // Section list: null, data sections, .symtab, .strtab, .shstrtab, .rel sections.
        struct Out
        {
            std::string name;
            uint32_t type;
            std::vector<uint8_t> data;
            uint32_t link = 0, info = 0, entsize = 0;
        };
        std::vector<Out> all(1);
        for (const Sec &s : mSections)
            all.push_back(Out{s.name, s.type, s.data});
        std::vector<uint8_t> strtab(1, 0);
        std::vector<uint8_t> symtab;
        for (const Sym &sym : mSymbols)
        {
            uint32_t name = 0;
            if (!sym.name.empty())
            {
                name = static_cast<uint32_t>(strtab.size());
                strtab.insert(strtab.end(), sym.name.begin(), sym.name.end());
                strtab.push_back(0);
            }
            Put32(symtab, name);
            Put32(symtab, sym.value);
            Put32(symtab, 0);
            symtab.push_back(static_cast<uint8_t>(0x10 | sym.type));
            symtab.push_back(sym.other);
            symtab.push_back(uint8_t(sym.section));
            symtab.push_back(uint8_t(sym.section >> 8));
        }
        layout.symtab = static_cast<int>(all.size());
        layout.strtab = layout.symtab + 1;
        layout.shstrtab = layout.symtab + 2;
        all.push_back(Out{".symtab", 2, symtab, static_cast<uint32_t>(layout.strtab), 0, 16});
        all.push_back(Out{".strtab", 3, strtab});
        all.push_back(Out{".shstrtab", 3, {}});
        for (const auto &[section, relocs] : mRelocs)
        {
            std::vector<uint8_t> data;
            for (const Rel &r : relocs)
            {
                Put32(data, r.offset);
                Put32(data, r.info);
            }
            layout.relSection[section] = static_cast<int>(all.size());
            all.push_back(Out{".rel" + all[section].name, 9, data, static_cast<uint32_t>(layout.symtab),
                              static_cast<uint32_t>(section), 8});
        }
        std::vector<uint8_t> names(1, 0);
        std::vector<uint32_t> nameAt(all.size(), 0);
        for (size_t i = 1; i < all.size(); ++i)
        {
            nameAt[i] = static_cast<uint32_t>(names.size());
            names.insert(names.end(), all[i].name.begin(), all[i].name.end());
            names.push_back(0);
        }
        all[layout.shstrtab].data = names;
        layout.offset.assign(all.size(), 0);
        for (size_t i = 1; i < all.size(); ++i)
        {
            while (out.size() % 4 != 0)
                out.push_back(0);
            layout.offset[i] = static_cast<uint32_t>(out.size());
            out.insert(out.end(), all[i].data.begin(), all[i].data.end());
        }
        while (out.size() % 4 != 0)
            out.push_back(0);
        layout.shoff = static_cast<uint32_t>(out.size());
        layout.shnum = static_cast<uint16_t>(all.size());
        for (size_t i = 0; i < all.size(); ++i)
        {
            const Out &s = all[i];
            uint32_t fields[10] = {
                nameAt[i], s.type, 0, 0,        i == 0 ? 0 : layout.offset[i], static_cast<uint32_t>(s.data.size()),
                s.link,    s.info, 4, s.entsize};
            for (uint32_t f : fields)
                Put32(out, f);
        }
        Set16(out, 16, 1); // ET_REL
        Set16(out, 18, 8); // the MIPS machine number
        Set32(out, 20, 1);
        Set32(out, 32, layout.shoff);
        Set16(out, 40, 52);
        Set16(out, 46, 40);
        Set16(out, 48, layout.shnum);
        Set16(out, 50, static_cast<uint16_t>(layout.shstrtab));
        if (layoutOut != nullptr)
            *layoutOut = layout;
        return out;
    }

    static void Set16(std::vector<uint8_t> &b, size_t at, uint16_t v)
    {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    }
    static void Set32(std::vector<uint8_t> &b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    }
    static uint32_t Get32(const std::vector<uint8_t> &b, size_t at)
    {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    }

  private:
    struct Sec
    {
        std::string name;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    struct Sym
    {
        std::string name;
        int section = 0;
        uint32_t value = 0;
        uint8_t type = STT_NOTYPE;
        uint8_t other = 0;
    };
    struct Rel
    {
        uint32_t offset;
        uint32_t info;
    };

    static void Put32(std::vector<uint8_t> &b, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> &Data(int section) { return mSections[section - 1].data; }
    const std::vector<uint8_t> &Data(int section) const { return mSections[section - 1].data; }

    std::vector<Sec> mSections;
    std::vector<Sym> mSymbols;
    std::map<int, int> mSectionSymbols;
    std::map<int, std::vector<Rel>> mRelocs;
};

// A built image copied into game memory (the global new serves game memory, 16-byte aligned).
class ElfImage
{
  public:
    explicit ElfImage(const std::vector<uint8_t> &bytes)
        : mSize(bytes.size()), mBytes(new unsigned char[bytes.size() + 1])
    {
        memcpy(mBytes, bytes.data(), bytes.size());
    }
    ~ElfImage() { delete[] mBytes; }
    ElfImage(const ElfImage &) = delete;
    ElfImage &operator=(const ElfImage &) = delete;

    unsigned char *Data() { return mBytes; }
    unsigned int Size() const { return static_cast<unsigned int>(mSize); }
    // The address of a file offset, as the loaded image holds it.
    uint32_t Address(uint32_t offset) const
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mBytes + offset));
    }
    uint32_t Word(uint32_t offset) const
    {
        uint32_t v;
        memcpy(&v, mBytes + offset, 4);
        return v;
    }

  private:
    size_t mSize;
    unsigned char *mBytes;
};
} // namespace testsupport
