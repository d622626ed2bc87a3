/*
 * Turns descriptions of classes and collections into the binary images of attribute vaults, packs
 * them and loads the packs in tests. ClassDesc, VaultSchema, CollectionDesc and VaultDesc gather
 * the description; VaultCompiler checks it against the schema, puts values into a ".bin" and
 * records into a VltImage, and notes each pointer as a fix-up. VltImage::Build then writes the
 * ".vlt" chunks, and BuildVaultPack joins the image pairs behind a directory. PackLoader opens a
 * pack and loads and unloads its vaults in an order that keeps their buffers alive while they are
 * in use.
 */
#include "support/vault_writer.h"

#include "attrib/asset.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "attrib/vault.h"
#include "attrib/vault_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace testsupport
{
namespace
{
// Writes in the host's byte order, as the vault images are; the pack's directory goes through
// PutLittle instead.
void PutWord(std::vector<uint8_t> &out, uint32_t value)
{
    const size_t at = out.size();
    out.resize(at + 4);
    memcpy(&out[at], &value, 4);
}

// Little-endian whatever the host.
void PutLittle(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Adds nothing when the size is already a multiple, so it may be called before and after a block.
// An alignment of 1 never pads.
void Pad(std::vector<uint8_t> &out, size_t alignment)
{
    while (out.size() % alignment)
        out.push_back(0);
}

// A name written "#" and eight hex digits stands for that raw key (attributes and collections the
// game knows only by hash).
uint32_t NameKey(const std::string &name)
{
    // The length test makes 9 characters the mark of a raw key: "#0000002A" gives 42, while a
    // shorter name that starts with "#" is hashed like any other.
    if (name.size() == 9 && name[0] == '#')
        return static_cast<uint32_t>(strtoul(name.c_str() + 1, nullptr, 16));
    return Attrib::StringToKey(name.c_str());
}

// Bit flags: the first line marks attribute definitions in a class record, the second marks how an
// entry of a collection holds its data.
constexpr uint8_t kDefArray = 1, kDefInLayout = 2, kDefNotSearchable = 8;
constexpr uint8_t kNodeArray = 2, kNodeByValue = 32;
} // namespace

// Values ---------------------------------------------------------------------------------------

AttribValue AttribValue::Bytes(const void *data, size_t size)
{
    // Copies the bytes and records no string pointers, so a pointer inside data would be written
    // as a plain number.
    AttribValue v;
    v.bytes.assign(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size);
    return v;
}

// A text is four zero bytes plus a note that offset 0 points to it. The compiler later stores the
// characters in the ".bin" and adds the fix-up that fills the word.
AttribValue AttribValue::String(const char *text)
{
    AttribValue v;
    v.Put(uint32_t(0));
    v.strings.push_back({0, text});
    return v;
}

// The 16 bytes are the 64-bit hash at 0, the 32-bit hash at 8 and a pointer to the text at 12,
// which stays zero until it is fixed up. The total matches the size registered for
// Attrib::StringKey.
AttribValue AttribValue::Key(const char *text)
{
    AttribValue v;
    v.bytes.assign(16, 0);
    const uint64_t h64 = Attrib::StringHash64(text);
    const uint32_t h32 = Attrib::StringHash32(text);
    memcpy(&v.bytes[0], &h64, 8);
    memcpy(&v.bytes[8], &h32, 4);
    v.strings.push_back({12, text});
    return v;
}

// Twelve bytes: class key, collection key and a zero word. The collection may be given in the "#"
// form, the class may not.
AttribValue AttribValue::Ref(const char *className, const char *collectionName)
{
    const uint32_t words[3] = {Attrib::StringToKey(className), NameKey(collectionName), 0};
    return Bytes(words, sizeof(words));
}

// Schema ---------------------------------------------------------------------------------------

std::string DatabaseTypeName(const std::string &name)
{
    static const std::pair<const char *, const char *> kShortNames[] = {
        {"float", "JV::Reflection::Float"}, {"double", "JV::Reflection::Double"},
        {"int", "JV::Reflection::Int32"},   {"unsigned int", "JV::Reflection::UInt32"},
        {"short", "JV::Reflection::Int16"}, {"unsigned short", "JV::Reflection::UInt16"},
        {"char", "JV::Reflection::Char"},   {"unsigned char", "JV::Reflection::UInt8"},
        {"bool", "JV::Reflection::Bool"},   {"const char*", "JV::Reflection::Text"},
    };
    for (const auto &[shortName, reflected] : kShortNames)
    {
        if (name == shortName)
            return reflected;
    }
    // A name outside the table comes back unchanged, and so does a name already translated.
    // Definitions store the translated name and lookups translate again, which depends on this.
    return name;
}

// The three flags in the definition are laid out, array and not searchable, in that order; the
// methods below differ only in these, the offset and the room.
ClassDesc &ClassDesc::Laid(const char *name, const char *type, uint16_t offset)
{
    mDefs.push_back({name, DatabaseTypeName(type), true, false, false, offset, 1});
    return *this;
}

ClassDesc &ClassDesc::LaidArray(const char *name, const char *type, uint16_t offset, uint16_t maxCount)
{
    mDefs.push_back({name, DatabaseTypeName(type), true, true, false, offset, maxCount});
    return *this;
}

ClassDesc &ClassDesc::Hidden(const char *name, const char *type, uint16_t offset)
{
    mDefs.push_back({name, DatabaseTypeName(type), true, false, true, offset, 1});
    return *this;
}

ClassDesc &ClassDesc::HiddenArray(const char *name, const char *type, uint16_t offset, uint16_t maxCount)
{
    mDefs.push_back({name, DatabaseTypeName(type), true, true, true, offset, maxCount});
    return *this;
}

ClassDesc &ClassDesc::Field(const char *name, const char *type)
{
    mDefs.push_back({name, DatabaseTypeName(type), false, false, false, 0, 1});
    return *this;
}

// Lives in an entry of the collection and not in the layout, so no room is stated: each
// collection's block is sized by the values it sets.
ClassDesc &ClassDesc::Array(const char *name, const char *type)
{
    mDefs.push_back({name, DatabaseTypeName(type), false, true, false, 0, 0});
    return *this;
}

// Replaces the size computed from the attributes. Attributes laid out after this call do not
// enlarge it.
ClassDesc &ClassDesc::LayoutSize(uint16_t bytes)
{
    mLayoutSize = bytes;
    return *this;
}

ClassDesc &ClassDesc::CollectionReserve(uint32_t count)
{
    mCollectionReserve = count;
    return *this;
}

// Applies to the definition added last, so it must directly follow the call that added it. It
// changes only the size written in the class record; values are still checked against the type's
// own size.
ClassDesc &ClassDesc::DefinitionSize(uint16_t bytes)
{
    if (!mDefs.empty())
        mDefs.back().size = bytes;
    return *this;
}

ClassDesc &ClassDesc::KeepDefinitionOrder()
{
    mKeepOrder = true;
    return *this;
}

const AttribDefDesc *ClassDesc::Find(const std::string &name) const
{
    for (const AttribDefDesc &d : mDefs)
    {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

// Without a set size, the layout ends where its furthest attribute ends, rounded up to 4 bytes. An
// array takes an 8-byte header plus its full room: three shorts at offset 4 end at 4 + 8 + 6 = 18,
// which gives 20. An array element of unknown size counts as 4 bytes.
unsigned int ClassDesc::GetLayoutSize(const VaultSchema &schema) const
{
    if (mLayoutSize >= 0)
        return static_cast<unsigned int>(mLayoutSize);
    unsigned int end = 0;
    for (const AttribDefDesc &d : mDefs)
    {
        if (!d.laidOut)
            continue;
        const unsigned int size = schema.TypeSize(d.type);
        const unsigned int bytes = d.array ? 8 + d.maxCount * (size ? size : 4) : size;
        end = std::max(end, d.offset + bytes);
    }
    return (end + 3) & ~3u;
}

// The first registration of a name wins; a later one with another size changes nothing. The order
// of registration matters too, since arrays refer to a type by its position in this list.
VaultSchema &VaultSchema::Type(const char *name, uint32_t size)
{
    if (!HasType(name))
        mTypes.emplace_back(DatabaseTypeName(name), size);
    return *this;
}

// Can be called by several writers on one schema, because types already present are skipped.
VaultSchema &VaultSchema::AddCommonTypes()
{
    return Type("float", 4)
        .Type("int", 4)
        .Type("unsigned int", 4)
        .Type("short", 2)
        .Type("unsigned short", 2)
        .Type("char", 1)
        .Type("unsigned char", 1)
        .Type("bool", 4)
        .Type("const char*", 4)
        .Type("Attrib::StringKey", 16)
        .Type("Attrib::RefSpec", 12)
        .Type("UMath::Vector4", 16)
        .Type("UMath::Matrix4", 64);
}

// Finds the class or creates it empty, so writers that share a class add to the same description.
ClassDesc &VaultSchema::Class(const char *name)
{
    auto it = mClasses.find(name);
    if (it == mClasses.end())
        it = mClasses.emplace(name, ClassDesc(name)).first;
    return it->second;
}

// Raises a class's layout to the generated size when the description comes out smaller, and never
// shrinks it. Call it once the attributes are declared, since the raised size is then fixed and
// further ones would not extend it. Classes the schema lacks are passed over.
VaultSchema &VaultSchema::LayOutAsGenerated()
{
    for (unsigned int i = 0; i < Attrib::Gen::kNumClasses; ++i)
    {
        const Attrib::Gen::ClassInfo &info = Attrib::Gen::kClassInfo[i];
        auto it = mClasses.find(info.mName);
        if (it != mClasses.end() && it->second.GetLayoutSize(*this) < info.mLayoutSize)
            it->second.LayoutSize(static_cast<uint16_t>(info.mLayoutSize));
    }
    return *this;
}

const ClassDesc *VaultSchema::FindClass(const std::string &name) const
{
    auto it = mClasses.find(name);
    return it == mClasses.end() ? nullptr : &it->second;
}

bool VaultSchema::HasType(const std::string &name) const
{
    const std::string reflected = DatabaseTypeName(name);
    for (const auto &t : mTypes)
    {
        if (t.first == reflected)
            return true;
    }
    return false;
}

// Returns 0 for an unknown type, which is also what a type registered with size 0 gives; HasType
// tells them apart.
uint32_t VaultSchema::TypeSize(const std::string &name) const
{
    const std::string reflected = DatabaseTypeName(name);
    for (const auto &t : mTypes)
    {
        if (t.first == reflected)
            return t.second;
    }
    return 0;
}

namespace
{
// Index of the type in the database record (1-based; 0 for unknown).
uint32_t TypeIndex(const VaultSchema &schema, const std::string &name)
{
    const auto &types = schema.Types();
    const std::string reflected = DatabaseTypeName(name);
    for (size_t i = 0; i < types.size(); ++i)
    {
        if (types[i].first == reflected)
            return static_cast<uint32_t>(i + 1);
    }
    return 0;
}
} // namespace

// Vault descriptions ---------------------------------------------------------------------------

CollectionDesc &CollectionDesc::Set(const char *attribute, const AttribValue &value)
{
    // Settings are kept in call order and checked only when the vault is compiled. For a laid-out
    // attribute set twice, the later value overwrites the earlier.
    mSettings.push_back({attribute, false, {value}});
    return *this;
}

CollectionDesc &CollectionDesc::SetArray(const char *attribute, const std::vector<AttribValue> &values)
{
    mSettings.push_back({attribute, true, values});
    return *this;
}

CollectionDesc &CollectionDesc::SetArray(const char *attribute, std::initializer_list<int> values)
{
    std::vector<AttribValue> v(values.begin(), values.end());
    return SetArray(attribute, v);
}

CollectionDesc &CollectionDesc::SetArray(const char *attribute, std::initializer_list<float> values)
{
    std::vector<AttribValue> v(values.begin(), values.end());
    return SetArray(attribute, v);
}

CollectionDesc &CollectionDesc::TableReserve(uint32_t slots)
{
    // Fixes the number of table slots in the record; without it the compiler derives one from the
    // number of entries.
    mTableReserve = static_cast<int>(slots);
    return *this;
}

// Puts the data word and flags into the entry as given, without a check of value or size. The
// attribute must still be declared in the class, which supplies the type.
CollectionDesc &CollectionDesc::RawEntry(const char *attribute, uint32_t data, uint8_t nodeFlags)
{
    mRaw.push_back({attribute, data, nodeFlags});
    return *this;
}

// Moves the target of an attribute's pointer by bytes when the collection is compiled. It affects
// only attributes stored in their own ".bin" block, not by-value, laid-out or raw ones. A second
// call for the same attribute replaces the first.
CollectionDesc &CollectionDesc::ShiftPointer(const char *attribute, uint32_t bytes)
{
    mShifts[attribute] = bytes;
    return *this;
}

VaultDesc &VaultDesc::ExportDatabase()
{
    mDatabase = true;
    return *this;
}

VaultDesc &VaultDesc::ExportClass(const char *className)
{
    // Writers that add to one vault may each export the class they fill.
    if (std::find(mClasses.begin(), mClasses.end(), className) == mClasses.end())
        mClasses.push_back(className);
    return *this;
}

// Adds a new collection on each call, even for a name already used; Find returns the first match.
// A null parent is stored as an empty name, meaning none.
CollectionDesc &VaultDesc::Collection(const char *className, const char *name, const char *parent)
{
    mCollections.emplace_back(className, name, parent ? parent : "");
    return mCollections.back();
}

CollectionDesc *VaultDesc::Find(const char *className, const char *name)
{
    for (CollectionDesc &c : mCollections)
        if (c.ClassName() == className && c.Name() == name)
            return &c;
    return nullptr;
}

VaultDesc &VaultDesc::DependOn(const char *vaultName)
{
    mDeps.push_back(vaultName);
    return *this;
}

VaultDesc &VaultDesc::BinFileName(const char *fileName)
{
    mBinFile = fileName;
    return *this;
}

// The id is the hash of a prefixed name: "database", "class:trafficpattern" or
// "collection:trafficpattern:default". A collection name in the "#" form is hashed here as plain
// text, unlike the keys inside the records.
uint32_t VaultExportId(const char *className, const char *collectionName)
{
    std::string name = className ? std::string("class:") + className : std::string("database");
    if (className && collectionName)
        name = std::string("collection:") + className + ":" + collectionName;
    return Attrib::StringToKey(name.c_str());
}

uint32_t DatabaseExportType()
{
    return Attrib::StringToTypeID("Attrib::DatabaseLoadData");
}

uint32_t ClassExportType()
{
    return Attrib::StringToTypeID("Attrib::ClassLoadData");
}

uint32_t CollectionExportType()
{
    return Attrib::StringToTypeID("Attrib::CollectionLoadData");
}

// The low-level image ---------------------------------------------------------------------------

VltImage &VltImage::Dependency(uint32_t assetId, const std::string &name)
{
    mDeps.push_back({assetId, name});
    return *this;
}

// Derives the asset id from the file name. Fix-ups name a dependency by its position, so the order
// of these calls matters.
VltImage &VltImage::Dependency(const std::string &fileName)
{
    return Dependency(Attrib::StringToAssetID(fileName.c_str()), fileName);
}

// Returns the text's offset within the string chunk's contents. Equal texts are stored again each
// time.
uint32_t VltImage::String(const std::string &text)
{
    const uint32_t at = static_cast<uint32_t>(mStrings.size());
    mStrings.insert(mStrings.end(), text.begin(), text.end());
    mStrings.push_back(0);
    return at;
}

// Returns the offset from the start of the record contents, not of the file. Build adds the base
// once the sizes of the chunks in front are known, and padding on both sides keeps each record on
// 4 bytes.
uint32_t VltImage::Record(const void *data, size_t size)
{
    Pad(mRecords, 4);
    const uint32_t at = static_cast<uint32_t>(mRecords.size());
    const uint8_t *p = static_cast<const uint8_t *>(data);
    mRecords.insert(mRecords.end(), p, p + size);
    Pad(mRecords, 4);
    return at;
}

VltImage &VltImage::AddExport(uint32_t id, uint32_t type, const std::string &name, uint32_t recordOffset,
                              uint32_t bytes)
{
    mExports.push_back({id, type, name, bytes, recordOffset});
    return *this;
}

// The offset is written as given. mFixupInRecords runs parallel to mFixups, so each added fix-up
// must push to both or Build would rebase the wrong ones.
VltImage &VltImage::AddFixup(uint16_t type, uint16_t index, uint32_t offset, uint32_t value)
{
    mFixups.push_back({offset, type, index, value});
    mFixupInRecords.push_back(false);
    return *this;
}

// Takes an offset as Record returns it; Build turns it into a file offset.
VltImage &VltImage::AddRecordFixup(uint16_t type, uint16_t index, uint32_t recordOffset, uint32_t value)
{
    mFixups.push_back({recordOffset, type, index, value});
    mFixupInRecords.push_back(true);
    return *this;
}

VltImage &VltImage::ExtraChunk(uint32_t id, const std::vector<uint8_t> &contents)
{
    mExtra.emplace_back(id, contents);
    return *this;
}

namespace
{
// Rounds up to 4: 5 gives 8, and 8 stays 8.
size_t Padded(size_t n)
{
    return (n + 3) & ~size_t(3);
}
} // namespace

// Computes where Build will place each chunk, without writing anything. It must follow the same
// order and sizes as Build: extra chunks, dependencies, strings, records, exports, fix-ups. Each
// takes 8 header bytes plus its padded contents. Rounding the names alone is enough, as the words
// in front of them are multiples of 4.
VltImage::Offsets VltImage::GetOffsets() const
{
    Offsets o{};
    uint32_t at = 0;
    for (const auto &extra : mExtra)
        at += static_cast<uint32_t>(8 + Padded(extra.second.size()));
    o.depN = at;
    size_t names = 0;
    for (const Dep &d : mDeps)
        names += d.name.size() + 1;
    at += static_cast<uint32_t>(8 + 4 + 8 * mDeps.size() + Padded(names));
    o.strN = at;
    at += static_cast<uint32_t>(8 + Padded(mStrings.size()));
    o.datN = at;
    at += static_cast<uint32_t>(8 + Padded(mRecords.size()));
    o.expN = at;
    size_t exportNames = 0;
    for (const Export &e : mExports)
        exportNames += e.name.size() + 1;
    at += static_cast<uint32_t>(8 + 4 + 20 * mExports.size() + Padded(exportNames));
    o.ptrN = at;
    at += static_cast<uint32_t>(8 + 12 * (mFixups.size() + (mOmitEnd ? 0 : 1)));
    o.size = at;
    return o;
}

std::vector<uint8_t> VltImage::Build() const
{
    const Offsets o = GetOffsets();
    // Records start after their chunk's 8-byte header. This base must be known before the exports
    // and fix-ups are written, which is why the offsets are computed first.
    const uint32_t recordBase = o.datN + 8;
    std::vector<uint8_t> out;
    // The size word counts the 8-byte header and the padding, so the code after each call must pad
    // its contents to 4 bytes to match.
    auto chunk = [&out](uint32_t id, size_t contentBytes)
    {
        PutWord(out, id);
        PutWord(out, static_cast<uint32_t>(8 + Padded(contentBytes)));
    };
    for (const auto &extra : mExtra)
    {
        chunk(extra.first, extra.second.size());
        out.insert(out.end(), extra.second.begin(), extra.second.end());
        Pad(out, 4);
    }
    // DepN: count, ids, name offsets, names.
    size_t names = 0;
    for (const Dep &d : mDeps)
        names += d.name.size() + 1;
    chunk(Attrib::kVaultChunkDepN, 4 + 8 * mDeps.size() + names);
    PutWord(out, static_cast<uint32_t>(mDeps.size()));
    for (const Dep &d : mDeps)
        PutWord(out, d.id);
    // Name offsets count from the first name: "a.vlt" and "a.bin" get 0 and 6, each name taking
    // its terminating zero with it.
    uint32_t nameAt = 0;
    for (const Dep &d : mDeps)
    {
        PutWord(out, nameAt);
        nameAt += static_cast<uint32_t>(d.name.size() + 1);
    }
    for (const Dep &d : mDeps)
    {
        out.insert(out.end(), d.name.begin(), d.name.end());
        out.push_back(0);
    }
    Pad(out, 4);
    // StrN.
    chunk(Attrib::kVaultChunkStrN, mStrings.size());
    out.insert(out.end(), mStrings.begin(), mStrings.end());
    Pad(out, 4);
    // Records.
    chunk(0x4461744Eu, mRecords.size()); // "DatN"
    out.insert(out.end(), mRecords.begin(), mRecords.end());
    Pad(out, 4);
    // ExpN.
    size_t exportNames = 0;
    for (const Export &e : mExports)
        exportNames += e.name.size() + 1;
    chunk(Attrib::kVaultChunkExpN, 4 + 20 * mExports.size() + exportNames);
    PutWord(out, static_cast<uint32_t>(mExports.size()));
    uint32_t exportNameAt = 0;
    for (const Export &e : mExports)
    {
        // Each export is five words, the 20 bytes counted in the chunk size. The data offset
        // becomes a file offset here.
        PutWord(out, e.id);
        PutWord(out, e.type);
        PutWord(out, exportNameAt);
        PutWord(out, e.dataBytes);
        PutWord(out, e.dataOffset + recordBase);
        exportNameAt += static_cast<uint32_t>(e.name.size() + 1);
    }
    for (const Export &e : mExports)
    {
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.push_back(0);
    }
    Pad(out, 4);
    // PtrN.
    PutWord(out, Attrib::kVaultChunkPtrN);
    PutWord(out, static_cast<uint32_t>(8 + 12 * (mFixups.size() + (mOmitEnd ? 0 : 1))));
    for (size_t i = 0; i < mFixups.size(); ++i)
    {
        const Fixup &f = mFixups[i];
        PutWord(out, f.offset + (mFixupInRecords[i] ? recordBase : 0));
        // The type takes the low half and the index the high half: type 2 with index 1 gives
        // 0x00010002.
        PutWord(out, uint32_t(f.type) | (uint32_t(f.index) << 16));
        PutWord(out, f.value);
    }
    // An all-zero fix-up closes the list. The chunk size above counts it under the same condition,
    // so the two must change together.
    if (!mOmitEnd)
    {
        PutWord(out, 0);
        PutWord(out, 0);
        PutWord(out, 0);
    }
    // Fails the test if GetOffsets and the writing above disagree, since the record offsets
    // already written would then be wrong.
    EXPECT_EQ(out.size(), o.size);
    return out;
}

// Compiling a description -----------------------------------------------------------------------

namespace
{
// A layout block with the places in it that point to strings.
struct LayoutImage
{
    std::vector<uint8_t> bytes;
    std::vector<AttribValue::StringPtr> strings;

    // Overwrites part of the block and forgets the string pointers that started in that part.
    // Without this, a child that replaces a text copied from its parent would keep both fix-ups
    // for one word.
    void Write(uint32_t at, const AttribValue &value)
    {
        const uint32_t end = at + static_cast<uint32_t>(value.bytes.size());
        strings.erase(std::remove_if(strings.begin(), strings.end(),
                                     [&](const AttribValue::StringPtr &s) { return s.offset >= at && s.offset < end; }),
                      strings.end());
        memcpy(&bytes[at], value.bytes.data(), value.bytes.size());
        for (const AttribValue::StringPtr &s : value.strings)
            strings.push_back({at + s.offset, s.text});
    }
    // Goes through Write, so string pointers in the cleared range are dropped along with the
    // bytes.
    void Clear(uint32_t at, uint32_t size)
    {
        Write(at, AttribValue::Bytes(std::vector<uint8_t>(size, 0).data(), size));
    }
};

// Compiles vaults one after another against one schema. The output buffers start afresh for each
// vault, but mLayouts lives on, so a collection can inherit the layout of a parent compiled
// earlier, even in another vault. The schema is held by reference and must outlive the compiler.
class VaultCompiler
{
  public:
    explicit VaultCompiler(const VaultSchema &schema) : mSchema(schema) {}

    VaultImages Compile(const VaultDesc &vault)
    {
        mBin.clear();
        mImage = VltImage();
        mVltFixups.clear();
        mBinFixups.clear();
        mOk = true;
        VaultImages out;
        out.name = vault.Name();
        // The order fixes the indices used by the fix-ups: 0 is the vault's own ".vlt" and 1 its
        // ".bin". Further dependencies follow from 2.
        mImage.Dependency(vault.Name() + ".vlt").Dependency(vault.GetBinFileName());
        for (const std::string &dep : vault.Dependencies())
            mImage.Dependency(dep + ".vlt");
        if (vault.ExportsDatabase())
            CompileDatabase();
        for (const std::string &name : vault.Classes())
            CompileClass(name);
        for (const CollectionDesc &c : vault.Collections())
            CompileCollection(c);
        // After a failure the result has its name but empty images, so half-compiled data never
        // leaves the compiler.
        if (!mOk)
            return out;
        // Fix-ups: records in the ".vlt" first, then words of the ".bin".
        if (!mVltFixups.empty())
            mImage.AddFixup(VltImage::kPtrSetFixupTarget, 0, 0, 0);
        // The fix-up before these selects dependency 0 as the file to patch. Index 1 here says
        // that the values are offsets into the ".bin".
        for (const auto &f : mVltFixups)
            mImage.AddRecordFixup(f.type, 1, f.at, f.value);
        if (!mBinFixups.empty())
            mImage.AddFixup(VltImage::kPtrSetFixupTarget, 1, 0, 0);
        for (const auto &f : mBinFixups)
            mImage.AddFixup(f.type, 1, f.at, f.value);
        out.vlt = mImage.Build();
        out.bin = mBin;
        return out;
    }

  private:
    // The place at counts from the start of the records in mVltFixups and from the start of the
    // ".bin" in mBinFixups. For a relative pointer, value is the target's ".bin" offset.
    struct PendingFixup
    {
        uint32_t at;
        uint16_t type;
        uint32_t value;
    };

    // Marks the test as failed without stopping it, so one run can report problems in several
    // classes and collections. It returns false so that a check can return its result directly.
    bool Fail(const std::string &what)
    {
        ADD_FAILURE() << "vault writer: " << what;
        mOk = false;
        return false;
    }

    // Reserves zeroed bytes and returns their offset. Callers keep offsets, not pointers, because
    // a later allocation may move the buffer.
    uint32_t BinAlloc(size_t bytes, size_t alignment)
    {
        Pad(mBin, alignment);
        const uint32_t at = static_cast<uint32_t>(mBin.size());
        mBin.resize(mBin.size() + bytes, 0);
        return at;
    }

    uint32_t BinString(const std::string &text)
    {
        const uint32_t at = BinAlloc(text.size() + 1, 1);
        memcpy(&mBin[at], text.c_str(), text.size() + 1);
        return at;
    }

    // Writes value's bytes at bin offset at, with its string pointers fixed up.
    void BinValue(uint32_t at, const AttribValue &value)
    {
        // The block at this offset must already be allocated. The bytes go in first, since each
        // BinString below grows the buffer and puts its text behind what is there.
        memcpy(&mBin[at], value.bytes.data(), value.bytes.size());
        for (const AttribValue::StringPtr &s : value.strings)
            mBinFixups.push_back({at + s.offset, VltImage::kPtrDepRelative, BinString(s.text)});
    }

    // Writes the type names one after another into the ".bin" and their sizes into the record.
    // Both follow the schema's order, so the n-th name belongs to the n-th size.
    void CompileDatabase()
    {
        std::vector<uint8_t> names;
        for (const auto &t : mSchema.Types())
        {
            names.insert(names.end(), t.first.begin(), t.first.end());
            names.push_back(0);
        }
        const uint32_t namesAt = BinAlloc(names.size(), 4);
        if (!names.empty())
            memcpy(&mBin[namesAt], names.data(), names.size());
        std::vector<uint8_t> record;
        PutWord(record, 64); // class table room
        PutWord(record, 2048);
        PutWord(record, static_cast<uint32_t>(mSchema.Types().size()));
        PutWord(record, 0); // type names, fixed up
        for (const auto &t : mSchema.Types())
            PutWord(record, t.second);
        const uint32_t at = mImage.Record(record.data(), record.size());
        // Byte 12 is the record's fourth word, the pointer to the names.
        mVltFixups.push_back({at + 12, VltImage::kPtrDepRelative, namesAt});
        mImage.AddExport(VaultExportId(nullptr, nullptr), DatabaseExportType(), "database", at,
                         static_cast<uint32_t>(record.size()));
    }

    // Writes the definitions as a block in the ".bin" and a seven-word record that points to it.
    // An attribute with an unregistered type ends the class before anything is written.
    void CompileClass(const std::string &name)
    {
        const ClassDesc *cls = mSchema.FindClass(name);
        if (cls == nullptr)
        {
            Fail("unknown class " + name);
            return;
        }
        // The fields add up to 16 bytes with no gaps, 4 + 4 + 3 * 2 + 2 * 1, and are copied to the
        // image as they lie in memory. Adding or reordering members changes the file format.
        struct Def
        {
            uint32_t key, type;
            uint16_t offset, size, maxCount;
            uint8_t flags, alignment;
        };
        std::vector<Def> defs;
        uint32_t searchable = 0;
        for (const AttribDefDesc &d : cls->Definitions())
        {
            if (!mSchema.HasType(d.type))
            {
                Fail("unknown type " + d.type + " of " + name + "." + d.name);
                return;
            }
            uint8_t flags = static_cast<uint8_t>((d.array ? kDefArray : 0) | (d.laidOut ? kDefInLayout : 0) |
                                                 (d.notSearchable ? kDefNotSearchable : 0));
            // A negative size means that DefinitionSize was not used, and the type's own size
            // applies.
            const uint32_t size = d.size >= 0 ? static_cast<uint32_t>(d.size) : mSchema.TypeSize(d.type);
            defs.push_back({NameKey(d.name), Attrib::StringToTypeID(d.type.c_str()), d.offset, static_cast<uint16_t>(size),
                            d.maxCount, flags, 4});
            if (d.laidOut && !d.notSearchable)
                ++searchable;
        }
        // Definitions go out in ascending key order unless the class asks to keep its own. The
        // stable sort leaves equal keys as declared.
        if (!cls->KeepsDefinitionOrder())
            std::stable_sort(defs.begin(), defs.end(), [](const Def &a, const Def &b) { return a.key < b.key; });
        const uint32_t defsAt = BinAlloc(defs.size() * sizeof(Def), 4);
        if (!defs.empty())
            memcpy(&mBin[defsAt], defs.data(), defs.size() * sizeof(Def));
        // The last word leaves a quarter more room than there are searchable attributes, plus one:
        // 8 give 8 + 2 + 1 = 11, and none give 0. Word 3 is the pointer to the definitions, fixed
        // up below at byte 12.
        const uint32_t record[7] = {NameKey(name),
                                    cls->GetCollectionReserve(),
                                    static_cast<uint32_t>(defs.size()),
                                    0,
                                    cls->GetLayoutSize(mSchema),
                                    0,
                                    searchable ? searchable + searchable / 4 + 1 : 0};
        const uint32_t at = mImage.Record(record, sizeof(record));
        if (defs.empty())
            mVltFixups.push_back({at + 12, VltImage::kPtrNull, 0});
        else
            mVltFixups.push_back({at + 12, VltImage::kPtrDepRelative, defsAt});
        mImage.AddExport(VaultExportId(name.c_str(), nullptr), ClassExportType(), name, at, sizeof(record));
    }

    // The size must match exactly, so a short value is refused as well as a long one.
    bool CheckValue(const std::string &what, const AttribValue &value, uint32_t size)
    {
        if (value.bytes.size() != size)
            return Fail(what + ": value of " + std::to_string(value.bytes.size()) + " bytes for a " +
                        std::to_string(size) + "-byte type");
        return true;
    }

    // Sorts the settings into two places: laid-out attributes go into the layout block, the others
    // become entries that hold a value or point to a block in the ".bin". The record is written
    // last, when the entries and the positions of their blocks are known; fix-ups for it wait
    // until then as entry indices.
    void CompileCollection(const CollectionDesc &c)
    {
        const ClassDesc *cls = mSchema.FindClass(c.ClassName());
        if (cls == nullptr)
        {
            Fail("unknown class " + c.ClassName());
            return;
        }
        const unsigned int layoutSize = cls->GetLayoutSize(mSchema);
        LayoutImage layout;
        // Finds only parents that this compiler has already handled, so a parent must come before
        // its children. Otherwise the layout starts from zeros, though the record still names the
        // parent.
        auto parent = mLayouts.find(c.ClassName() + "/" + c.Parent());
        if (!c.Parent().empty() && parent != mLayouts.end())
            layout = parent->second;
        else
            layout.bytes.assign(layoutSize, 0);
        layout.bytes.resize(layoutSize, 0);
        // Laid-out arrays start empty with their room (a parent's copy keeps its elements).
        if (c.Parent().empty() || parent == mLayouts.end())
        {
            for (const AttribDefDesc &d : cls->Definitions())
            {
                if (d.laidOut && d.array)
                    WriteArrayHeader(layout, d, 0);
            }
        }

        // Written out field by field below as 12 bytes, the stride used for the fix-ups.
        struct Entry
        {
            uint32_t key, data;
            uint16_t type;
            uint8_t nodeFlags, entryFlags;
        };
        std::vector<Entry> entries;
        std::vector<uint32_t> typeIds;
        std::vector<std::pair<size_t, AttribValue::StringPtr>> byValueStrings; // entry index, string
        std::vector<std::pair<size_t, uint32_t>> pointerEntries;               // entry index, bin offset
        for (const CollectionDesc::Setting &s : c.Settings())
        {
            const AttribDefDesc *d = cls->Find(s.attribute);
            const std::string what = c.ClassName() + "/" + c.Name() + "." + s.attribute;
            if (d == nullptr)
            {
                Fail("unknown attribute " + what);
                return;
            }
            if (d->array != s.array)
            {
                Fail(what + (d->array ? " is an array" : " is no array"));
                return;
            }
            const uint32_t size = mSchema.TypeSize(d->type);
            // A type registered with size 0 is stored as one 4-byte word per element.
            const uint32_t elem = size ? size : 4;
            for (const AttribValue &v : s.values)
            {
                if (!CheckValue(what, v, elem))
                    return;
            }
            if (d->laidOut)
            {
                if (!d->array)
                {
                    layout.Write(d->offset, s.values[0]);
                    continue;
                }
                if (s.values.size() > d->maxCount)
                {
                    Fail(what + ": more elements than the laid-out room");
                    return;
                }
                // Empties the full room first. If the parent had four elements and this collection
                // sets two, the last two would otherwise keep the parent's bytes and string
                // pointers.
                layout.Clear(d->offset + 8, d->maxCount * elem);
                WriteArrayHeader(layout, *d, static_cast<uint16_t>(s.values.size()));
                for (size_t i = 0; i < s.values.size(); ++i)
                    layout.Write(static_cast<uint32_t>(d->offset + 8 + i * elem), s.values[i]);
                continue;
            }
            const uint32_t typeId = Attrib::StringToTypeID(d->type.c_str());
            // Entries name their type by position in a list that belongs to this collection and
            // grows in order of first use. It is separate from the 1-based index into the
            // database's types.
            auto slot = std::find(typeIds.begin(), typeIds.end(), typeId);
            if (slot == typeIds.end())
                slot = typeIds.insert(typeIds.end(), typeId);
            Entry e{NameKey(s.attribute), 0, static_cast<uint16_t>(slot - typeIds.begin()), 0, 0};
            // A single value of up to 4 bytes sits in the entry itself. Shorter ones fill the
            // first bytes of the word and leave the rest zero. A text is also stored this way, so
            // its fix-up has to patch the entry.
            if (!d->array && elem <= 4)
            {
                e.nodeFlags = kNodeByValue;
                memcpy(&e.data, s.values[0].bytes.data(), s.values[0].bytes.size());
                for (const AttribValue::StringPtr &sp : s.values[0].strings)
                    byValueStrings.emplace_back(entries.size(), sp);
            }
            else if (!d->array)
            {
                // Alignment follows the size: 16 bytes or more get 16, other multiples of 8 get 8,
                // the rest 4. A 12-byte reference therefore lies on 4.
                const uint32_t at = BinAlloc(elem, elem >= 16 ? 16 : (elem % 8 == 0 ? 8 : 4));
                BinValue(at, s.values[0]);
                pointerEntries.emplace_back(entries.size(), at);
            }
            else
            {
                // The header is 8 bytes, so elements of 16 bytes or more get 8 more to start on a
                // 16-byte boundary, and the top bit of the type index records it. Three 16-byte
                // vectors take 8 + 8 + 48 = 64 bytes.
                const uint32_t pad = elem >= 16 ? 8 : 0;
                const uint32_t at = BinAlloc(8 + pad + s.values.size() * elem, 16);
                const uint16_t header[4] = {static_cast<uint16_t>(s.values.size()),
                                            static_cast<uint16_t>(s.values.size()), static_cast<uint16_t>(size),
                                            static_cast<uint16_t>((pad ? 0x8000u : 0) | TypeIndex(mSchema, d->type))};
                memcpy(&mBin[at], header, 8);
                for (size_t i = 0; i < s.values.size(); ++i)
                    BinValue(static_cast<uint32_t>(at + 8 + pad + i * elem), s.values[i]);
                e.nodeFlags = kNodeArray;
                pointerEntries.emplace_back(entries.size(), at);
            }
            entries.push_back(e);
        }
        // Raw entries follow the ordinary ones and get no fix-up, so their data word reaches the
        // file unchanged.
        for (const CollectionDesc::Raw &raw : c.RawEntries())
        {
            const AttribDefDesc *d = cls->Find(raw.attribute);
            if (d == nullptr)
            {
                Fail("unknown attribute " + c.ClassName() + "/" + c.Name() + "." + raw.attribute);
                return;
            }
            const uint32_t typeId = Attrib::StringToTypeID(d->type.c_str());
            auto slot = std::find(typeIds.begin(), typeIds.end(), typeId);
            if (slot == typeIds.end())
                slot = typeIds.insert(typeIds.end(), typeId);
            entries.push_back(
                {NameKey(raw.attribute), raw.data, static_cast<uint16_t>(slot - typeIds.begin()), raw.nodeFlags, 0});
        }
        for (auto &pe : pointerEntries)
        {
            for (const auto &shift : c.PointerShifts())
            {
                // Compares keys, not names, so a shift given in the "#" form also finds an
                // attribute that was set by name.
                if (entries[pe.first].key == NameKey(shift.first))
                    pe.second += shift.second;
            }
        }

        uint32_t layoutAt = 0;
        if (layoutSize)
        {
            layoutAt = BinAlloc(layoutSize, 16);
            memcpy(&mBin[layoutAt], layout.bytes.data(), layoutSize);
            for (const AttribValue::StringPtr &s : layout.strings)
                mBinFixups.push_back({layoutAt + s.offset, VltImage::kPtrDepRelative, BinString(s.text)});
        }
        // Kept for children compiled later. The copy holds the texts themselves and not their
        // offsets, so a child in another vault writes them into its own ".bin".
        mLayouts[c.ClassName() + "/" + c.Name()] = layout;

        const uint32_t n = static_cast<uint32_t>(entries.size());
        // Without a set number, the table gets a quarter more slots than entries plus one, but at
        // least 4: 2 entries give 4, and 8 give 11. A collection without entries gets 0.
        const uint32_t reserve = c.GetTableReserve() >= 0 ? static_cast<uint32_t>(c.GetTableReserve())
                                                          : (n ? std::max<uint32_t>(4, n + n / 4 + 1) : 0);
        std::vector<uint8_t> record;
        // Eight words come first, so the layout pointer is at byte 28 and the type ids start at
        // byte 32, followed by the entries.
        PutWord(record, NameKey(c.Name()));
        PutWord(record, NameKey(c.ClassName()));
        PutWord(record, c.Parent().empty() ? 0 : NameKey(c.Parent()));
        PutWord(record, reserve);
        PutWord(record, 0);
        PutWord(record, n);
        PutWord(record, static_cast<uint32_t>(typeIds.size()));
        PutWord(record, 0); // layout, fixed up
        for (uint32_t t : typeIds)
            PutWord(record, t);
        const size_t entriesAt = record.size();
        for (const Entry &e : entries)
        {
            PutWord(record, e.key);
            PutWord(record, e.data);
            record.push_back(static_cast<uint8_t>(e.type));
            record.push_back(static_cast<uint8_t>(e.type >> 8));
            record.push_back(e.nodeFlags);
            record.push_back(e.entryFlags);
        }
        const uint32_t at = mImage.Record(record.data(), record.size());
        if (layoutSize)
            mVltFixups.push_back({at + 28, VltImage::kPtrDepRelative, layoutAt});
        else
            mVltFixups.push_back({at + 28, VltImage::kPtrNull, 0});
        // The pointer is an entry's second word. With two type ids the entries start at byte 40,
        // so entry 1 is patched at 40 + 12 + 4 = 56 from the record's start.
        for (const auto &pe : pointerEntries)
            mVltFixups.push_back(
                {static_cast<uint32_t>(at + entriesAt + 12 * pe.first + 4), VltImage::kPtrDepRelative, pe.second});
        for (const auto &bs : byValueStrings)
            mVltFixups.push_back({static_cast<uint32_t>(at + entriesAt + 12 * bs.first + 4 + bs.second.offset),
                                  VltImage::kPtrDepRelative, BinString(bs.second.text)});
        mImage.AddExport(VaultExportId(c.ClassName().c_str(), c.Name().c_str()), CollectionExportType(), c.Name(), at,
                         static_cast<uint32_t>(record.size()));
    }

    // The header gives the room first and then the count in use; node arrays write the same number
    // for both. Going through Write also drops stale string pointers at that place.
    void WriteArrayHeader(LayoutImage &layout, const AttribDefDesc &d, uint16_t count)
    {
        const uint16_t header[4] = {d.maxCount, count, static_cast<uint16_t>(mSchema.TypeSize(d.type)),
                                    static_cast<uint16_t>(TypeIndex(mSchema, d.type))};
        layout.Write(d.offset, AttribValue::Bytes(header, sizeof(header)));
    }

    const VaultSchema &mSchema;
    std::vector<uint8_t> mBin;
    VltImage mImage;
    std::vector<PendingFixup> mVltFixups;
    std::vector<PendingFixup> mBinFixups;
    std::map<std::string, LayoutImage> mLayouts; // "class/collection", across the vaults of a pack
    bool mOk = true;
};
} // namespace

// Uses a new compiler for each call, so parents are found only within this one vault.
VaultImages BuildVaultImages(const VaultSchema &schema, const VaultDesc &vault)
{
    VaultCompiler compiler(schema);
    return compiler.Compile(vault);
}

std::vector<uint8_t> BuildVaultPack(const std::vector<VaultImages> &vaults)
{
    std::vector<uint8_t> names;
    std::vector<uint32_t> nameOffsets;
    for (const VaultImages &v : vaults)
    {
        nameOffsets.push_back(static_cast<uint32_t>(names.size()));
        names.insert(names.end(), v.name.begin(), v.name.end());
        names.push_back(0);
    }
    // The directory has a 16-byte header and 20 bytes per vault, and the names follow. A single
    // vault named "db" has its names at 36, ending at 39, so its ".bin" starts at 48.
    const uint32_t namesAt = static_cast<uint32_t>(16 + 20 * vaults.size());
    uint32_t at = static_cast<uint32_t>(namesAt + names.size());
    std::vector<uint32_t> binAt, vltAt;
    for (const VaultImages &v : vaults)
    {
        // Each image starts on 16 bytes, which the alignments inside a ".bin" count on. The
        // positions are settled here because the directory precedes the data.
        at = (at + 15) & ~15u;
        binAt.push_back(at);
        at += static_cast<uint32_t>(v.bin.size());
        at = (at + 15) & ~15u;
        vltAt.push_back(at);
        at += static_cast<uint32_t>(v.vlt.size());
    }
    std::vector<uint8_t> out = {'V', 'P', 'A', 'K'};
    PutLittle(out, static_cast<uint32_t>(vaults.size()));
    PutLittle(out, namesAt);
    PutLittle(out, static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < vaults.size(); ++i)
    {
        PutLittle(out, nameOffsets[i]);
        PutLittle(out, static_cast<uint32_t>(vaults[i].bin.size()));
        PutLittle(out, static_cast<uint32_t>(vaults[i].vlt.size()));
        PutLittle(out, binAt[i]);
        PutLittle(out, vltAt[i]);
    }
    out.insert(out.end(), names.begin(), names.end());
    for (size_t i = 0; i < vaults.size(); ++i)
    {
        // Fills with zeros up to the position worked out above. Images must be appended in the
        // same order as there, ".bin" before ".vlt".
        out.resize(binAt[i], 0);
        out.insert(out.end(), vaults[i].bin.begin(), vaults[i].bin.end());
        out.resize(vltAt[i], 0);
        out.insert(out.end(), vaults[i].vlt.begin(), vaults[i].vlt.end());
    }
    return out;
}

// One compiler serves the whole list, so a vault can inherit layouts from those before it. List a
// parent's vault first.
std::vector<uint8_t> BuildVaultPack(const VaultSchema &schema, const std::vector<VaultDesc> &vaults)
{
    VaultCompiler compiler(schema);
    std::vector<VaultImages> images;
    for (const VaultDesc &v : vaults)
        images.push_back(compiler.Compile(v));
    return BuildVaultPack(images);
}

// Loading ----------------------------------------------------------------------------------------

PackLoader::PackLoader(const std::vector<uint8_t> &pack, const char *fileName) : mPack(pack), mFileName(fileName)
{
    mImage = new AttribVaultPackImage();
    Attrib::VaultError error;
    mOpen = mImage->Open(mPack.data(), static_cast<unsigned int>(mPack.size()), mFileName.c_str(), &error);
    // A refused pack fails the test here once; later calls to Load then return null without
    // another message.
    if (!mOpen)
        ADD_FAILURE() << "pack refused: " << error.mText;
}

PackLoader::~PackLoader()
{
    // The vaults must go before the pack image they were loaded from.
    UnloadAll();
    delete mImage;
}

Attrib::Vault *PackLoader::Load(const char *vaultName, bool expectFailure)
{
    if (!mOpen)
        return nullptr;
    const int index = mImage->FindEntry(vaultName);
    // An unknown name gives no buffer, and AddPackedVault is still called so that it reports the
    // error.
    const unsigned int binBytes = index < 0 ? 0 : mImage->GetEntry(static_cast<unsigned int>(index)).mBinSize;
    // Aligned to 16 to keep the alignments inside the ".bin". Memory obtained this way must be
    // freed with the same alignment argument, as is done below and in UnloadAt.
    void *bin = binBytes ? ::operator new(binBytes, std::align_val_t(16)) : nullptr;
    Attrib::VaultError error;
    Attrib::Vault *vault = AddPackedVault(*mImage, vaultName, bin, &error);
    if (vault == nullptr)
    {
        if (bin)
            ::operator delete(bin, std::align_val_t(16));
        // An expected failure only silences the message; the caller gets null either way.
        if (!expectFailure)
            ADD_FAILURE() << "vault \"" << vaultName << "\" refused: " << error.mText;
        return nullptr;
    }
    mLoaded.push_back({vaultName, vault, bin, binBytes});
    return vault;
}

// Unloads the first loaded vault with this name and does nothing when there is none.
void PackLoader::Unload(const char *vaultName)
{
    for (size_t i = 0; i < mLoaded.size(); ++i)
    {
        if (mLoaded[i].name == vaultName)
        {
            UnloadAt(i);
            return;
        }
    }
}

void PackLoader::UnloadAll()
{
    // Goes from the last loaded to the first, so vaults that depend on earlier ones leave before
    // them.
    while (!mLoaded.empty())
        UnloadAt(mLoaded.size() - 1);
}

void PackLoader::UnloadAt(size_t index)
{
    // Copied out and erased first, so the loop below reaches only the vaults that stay.
    Loaded loaded = mLoaded[index];
    mLoaded.erase(mLoaded.begin() + static_cast<std::ptrdiff_t>(index));
    // Vaults loaded earlier may hold cached references into this one.
    for (const Loaded &other : mLoaded)
        other.vault->Clean();
    // The order matters: the vault is deinitialised, garbage is collected if a database exists,
    // and only then is the reference released and the names removed.
    loaded.vault->Deinitialize();
    if (Attrib::Database::sThis)
        Attrib::Database::sThis->CollectGarbage();
    loaded.vault->Release();
    const std::string vlt = loaded.name + ".vlt";
    const std::string bin = loaded.name + ".bin";
    EXPECT_TRUE(RemoveVault(vlt.c_str())) << vlt;
    EXPECT_TRUE(RemoveDepFile(bin.c_str())) << bin;
    // Freed last, because the vault was loaded with this buffer and may use it until it is gone.
    if (loaded.bin)
        ::operator delete(loaded.bin, std::align_val_t(16));
}
} // namespace testsupport
