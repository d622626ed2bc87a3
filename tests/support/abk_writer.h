#pragma once
// Builds module banks (".abk", big-endian) for the Sorq fixtures: the 92-byte header, the module
// table (each Module record followed by its player and class-controller offsets), each module's
// node program, template data and the bank's static data in the resident part, an embedded sample
// bank (BANKVER5 from the bank writer) and the fixup area (code, static-data and interface fixup
// tables, then the identifier records).
//
// Module code is a node program, the only form this library runs: {numcalls u16, pad u16}, then
// per call {fnhigh u16, numwires u8, pad u8, fnlow u16, pad u16, record u32} and numwires wires
// {dst u32, src u32} (src bit 31: an instance-data field, else the output of an earlier call). The
// writer names each call's node function as the code fixups do, by its byte offset in the node
// table split over fnhigh and fnlow, and lists a code fixup for it. This writer is the form's only
// producer until authored banks exist.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{
// Big-endian bytes written at offsets, growing as needed.
class BeBlock
{
  public:
    BeBlock &Put(uint32_t at, uint32_t v, int bytes)
    {
        if (bytes_.size() < at + bytes)
            bytes_.resize(at + bytes, 0);
        for (int i = bytes - 1; i >= 0; --i, v >>= 8)
            bytes_[at + i] = static_cast<uint8_t>(v);
        return *this;
    }
    BeBlock &U8(uint32_t at, uint32_t v) { return Put(at, v, 1); }
    BeBlock &U16(uint32_t at, uint32_t v) { return Put(at, v, 2); }
    BeBlock &I32(uint32_t at, int32_t v) { return Put(at, static_cast<uint32_t>(v), 4); }
    BeBlock &F32(uint32_t at, float f)
    {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        return Put(at, bits, 4);
    }
    BeBlock &Size(size_t n)
    {
        bytes_.resize(n, 0);
        return *this;
    }
    const std::vector<uint8_t> &Bytes() const { return bytes_; }
    std::vector<uint8_t> &Bytes() { return bytes_; }
    size_t size() const { return bytes_.size(); }

  private:
    std::vector<uint8_t> bytes_;
};

struct AbkWire
{
    uint32_t dst;       // instance-data offset of the input
    uint32_t src;       // earlier call, or a field offset when field
    bool field = false;
};

struct AbkCall
{
    int kind;
    uint32_t record; // instance-data offset
    std::vector<AbkWire> wires;
    bool fixup = true; // list a code fixup for it
};

// A registry handle slot of the bank to resolve by name.
struct AbkInterface
{
    std::string name;
    int16_t systemCrc = 0;
    int16_t interfaceCrc = 0;
    uint8_t type = 1; // 0 global variable, 1 class, 2 function
};

// A template word that holds the file offset of a static-data item of the bank.
struct AbkStaticRef
{
    uint32_t templateOffset;
    int item;
};

struct AbkModule
{
    uint32_t id = 1;
    uint16_t maxinstances = 4;
    uint16_t numGlobals = 0, numFunctions = 0;
    bool classDestructor = false, classData = false;
    std::vector<uint32_t> players, controllers; // template offsets
    uint32_t destroyoffset = 0;
    BeBlock templ;
    std::vector<AbkCall> calls;
    AbkInterface klass{"", 0, 0, 1};
    bool hasClass = true;
    std::vector<std::pair<uint32_t, AbkInterface>> handles; // template offset of the slot, its interface
    std::vector<AbkStaticRef> statics;
};

class AbkWriter
{
  public:
    std::vector<AbkModule> modules;
    std::vector<std::vector<uint8_t>> staticItems;
    std::vector<uint8_t> sfxbank;  // empty: none
    std::vector<uint8_t> midibank; // empty: none
    // Damage for the refusal cases: raw entries appended to the fixup tables.
    std::vector<uint32_t> extraCodeFixups, extraStaticFixups;
    std::vector<std::pair<uint32_t, uint32_t>> extraInterfaceFixups; // handleOffset, IDOffset

    int AddStatic(const std::vector<uint8_t> &item)
    {
        staticItems.push_back(item);
        return static_cast<int>(staticItems.size() - 1);
    }

    // Where things went, after Bytes().
    uint32_t ModuleAt(size_t i) const { return moduleAt_[i]; }
    uint32_t TemplateAt(size_t i) const { return templAt_[i]; }
    uint32_t ProgramAt(size_t i) const { return programAt_[i]; }
    uint32_t StaticAt(size_t i) const { return staticAt_[i]; }
    uint32_t ResidentSize() const { return resident_; }
    uint32_t FixupAt() const { return fixupAt_; }

    std::vector<uint8_t> Bytes()
    {
        BeBlock b;
        b.Size(92);
        // Module table.
        uint32_t at = 92;
        moduleAt_.clear();
        for (const AbkModule &m : modules)
        {
            moduleAt_.push_back(at);
            at += 60 + 4 * static_cast<uint32_t>(m.players.size() + m.controllers.size());
        }
        // Programs.
        programAt_.clear();
        std::vector<uint32_t> callAt;
        for (const AbkModule &m : modules)
        {
            programAt_.push_back(at);
            b.U16(at, static_cast<uint32_t>(m.calls.size()));
            at += 4;
            for (const AbkCall &c : m.calls)
            {
                uint32_t byteoffset = 4u * static_cast<uint32_t>(c.kind);
                b.U16(at, byteoffset >> 16).U8(at + 2, static_cast<uint32_t>(c.wires.size()));
                b.U16(at + 4, byteoffset & 0xFFFF).I32(at + 8, static_cast<int32_t>(c.record));
                if (c.fixup)
                    callAt.push_back(at);
                at += 12;
                for (const AbkWire &w : c.wires)
                {
                    b.I32(at, static_cast<int32_t>(w.dst));
                    b.I32(at + 4, static_cast<int32_t>(w.field ? (w.src | 0x80000000u) : w.src));
                    at += 8;
                }
            }
        }
        // Static items, then templates (which point at them).
        staticAt_.clear();
        for (const std::vector<uint8_t> &s : staticItems)
        {
            at = (at + 3) & ~3u;
            staticAt_.push_back(at);
            b.Size(at + s.size());
            memcpy(b.Bytes().data() + at, s.data(), s.size());
            at += static_cast<uint32_t>(s.size());
        }
        templAt_.clear();
        std::vector<uint32_t> staticFixups;
        std::vector<std::pair<uint32_t, AbkInterface>> interfaces; // handle slot file offset
        for (size_t i = 0; i < modules.size(); ++i)
        {
            const AbkModule &m = modules[i];
            at = (at + 3) & ~3u;
            templAt_.push_back(at);
            b.Size(at + m.templ.size());
            if (m.templ.size())
                memcpy(b.Bytes().data() + at, m.templ.Bytes().data(), m.templ.size());
            for (const AbkStaticRef &r : m.statics)
            {
                b.I32(at + r.templateOffset, static_cast<int32_t>(staticAt_[static_cast<size_t>(r.item)]));
                staticFixups.push_back(at + r.templateOffset);
            }
            for (const auto &[slot, iface] : m.handles)
                interfaces.push_back({at + slot, iface});
            if (m.hasClass)
                interfaces.push_back({moduleAt_[i] + 4, m.klass});
            at += static_cast<uint32_t>(m.templ.size());
        }
        at = (at + 31) & ~31u;
        resident_ = at;
        b.Size(at);
        // Module records.
        for (size_t i = 0; i < modules.size(); ++i)
        {
            const AbkModule &m = modules[i];
            uint32_t r = moduleAt_[i];
            b.I32(r, static_cast<int32_t>(m.id)).U16(r + 30, m.maxinstances);
            b.U16(r + 32, m.numGlobals).U16(r + 34, m.numFunctions);
            b.U8(r + 36, static_cast<uint32_t>(m.players.size())).U8(r + 37, m.classDestructor);
            b.U8(r + 38, m.classData).U8(r + 39, static_cast<uint32_t>(m.controllers.size()));
            b.I32(r + 40, static_cast<int32_t>(programAt_[i])).I32(r + 44, static_cast<int32_t>(templAt_[i]));
            b.I32(r + 48, static_cast<int32_t>(m.templ.size())).I32(r + 52, static_cast<int32_t>(m.destroyoffset));
            uint32_t k = r + 60;
            for (uint32_t p : m.players)
                b.I32(k, static_cast<int32_t>(p)), k += 4;
            for (uint32_t c : m.controllers)
                b.I32(k, static_cast<int32_t>(c)), k += 4;
        }
        // Sample banks.
        uint32_t sfxAt = 0, midiAt = 0;
        for (auto [bank, where] : {std::pair{&sfxbank, &sfxAt}, std::pair{&midibank, &midiAt}})
        {
            if (bank->empty())
                continue;
            *where = at;
            b.Size(at + bank->size());
            memcpy(b.Bytes().data() + at, bank->data(), bank->size());
            at = (at + static_cast<uint32_t>(bank->size()) + 31) & ~31u;
            b.Size(at);
        }
        // Fixup area.
        fixupAt_ = at;
        callAt.insert(callAt.end(), extraCodeFixups.begin(), extraCodeFixups.end());
        staticFixups.insert(staticFixups.end(), extraStaticFixups.begin(), extraStaticFixups.end());
        b.I32(at, static_cast<int32_t>(callAt.size()));
        at += 4;
        for (uint32_t c : callAt)
            b.I32(at, static_cast<int32_t>(c)), at += 4;
        uint32_t staticAt = at;
        b.I32(at, static_cast<int32_t>(staticFixups.size()));
        at += 4;
        for (uint32_t s : staticFixups)
            b.I32(at, static_cast<int32_t>(s)), at += 4;
        uint32_t interfaceAt = at;
        size_t n = interfaces.size() + extraInterfaceFixups.size();
        b.I32(at, static_cast<int32_t>(n));
        at += 4;
        uint32_t idAt = at + 12 * static_cast<uint32_t>(n);
        for (const auto &[slot, iface] : interfaces)
        {
            b.I32(at, static_cast<int32_t>(slot)).I32(at + 4, static_cast<int32_t>(idAt)).U8(at + 8, iface.type);
            at += 12;
            b.U16(idAt, static_cast<uint16_t>(iface.systemCrc)).U16(idAt + 2, static_cast<uint16_t>(iface.interfaceCrc));
            b.Size(idAt + 4 + iface.name.size() + 1);
            memcpy(b.Bytes().data() + idAt + 4, iface.name.c_str(), iface.name.size() + 1);
            idAt = (idAt + 4 + static_cast<uint32_t>(iface.name.size()) + 1 + 3) & ~3u;
            b.Size(idAt);
        }
        for (const auto &[slot, id] : extraInterfaceFixups)
        {
            b.I32(at, static_cast<int32_t>(slot)).I32(at + 4, static_cast<int32_t>(id)).U8(at + 8, 1);
            at += 12;
        }
        uint32_t total = static_cast<uint32_t>(b.size() > idAt ? b.size() : idAt);
        b.Size(total);
        // Header.
        memcpy(b.Bytes().data(), "ABKl", 4);
        b.U8(4, 5).U8(8, 4).U16(10, static_cast<uint32_t>(modules.size()));
        b.I32(20, static_cast<int32_t>(total)).I32(24, static_cast<int32_t>(resident_)).I32(28, 92);
        b.I32(32, static_cast<int32_t>(sfxAt)).I32(36, static_cast<int32_t>(sfxAt ? PaddedSize(sfxbank) : 0));
        b.I32(40, static_cast<int32_t>(midiAt)).I32(44, static_cast<int32_t>(midiAt ? PaddedSize(midibank) : 0));
        b.I32(48, static_cast<int32_t>(fixupAt_)).I32(52, static_cast<int32_t>(staticAt));
        b.I32(56, static_cast<int32_t>(interfaceAt));
        b.I32(64, -1).I32(68, -1);
        return b.Bytes();
    }

  private:
    static uint32_t PaddedSize(const std::vector<uint8_t> &bank) { return (static_cast<uint32_t>(bank.size()) + 31) & ~31u; }
    std::vector<uint32_t> moduleAt_, templAt_, programAt_, staticAt_;
    uint32_t resident_ = 0, fixupAt_ = 0;
};

// The smallest useful template: a creation trigger at 0 (set) and a destroy record at 4.
inline AbkModule AbkMinimalModule(const std::string &className, int16_t systemCrc, int16_t classCrc)
{
    AbkModule m;
    m.klass = AbkInterface{className, systemCrc, classCrc, 1};
    m.templ.I32(0, 1).Size(4 + 16);
    m.destroyoffset = 4;
    m.calls.push_back(AbkCall{3, 0, {}});
    m.calls.push_back(AbkCall{4, 4, {}});
    return m;
}
} // namespace testsupport
