#pragma once
// Builds attribute vault packs for tests: ".vlt" and ".bin" images in the host's byte order, and
// the pack file (little-endian header and entries) that holds them, from a description in code.
//
//   testsupport::VaultSchema schema;
//   schema.AddCommonTypes();                        // "float", "int", "Attrib::StringKey", ...
//   schema.Class("pvehicle")
//       .Laid("MASS", "float", 0)                   // laid out at offset 0 of the layout block
//       .LaidArray("GEARS", "int", 4, 6)            // laid-out array: header at 4, room for 6
//       .Hidden("SECRET", "int", 36)                // laid out, no layout-table node
//       .Field("MODEL", "Attrib::StringKey")        // held in a node (pointer into the ".bin")
//       .Field("TOP", "int")                        // held in a node by value (4 bytes or less)
//       .Field("ENGINE", "Attrib::RefSpec")         // a reference to another collection
//       .Field("NAME", "const char*")               // a string pointer (4 bytes, by value)
//       .Array("TAGS", "int")                       // array held in a node
//       .LayoutSize(40);                            // optional: else the last laid-out end
//
//   testsupport::VaultDesc db("db");
//   db.ExportDatabase().ExportClass("pvehicle");    // the database record, then the class
//   db.Collection("pvehicle", "default")
//       .Set("MASS", 1000.0f).SetArray("GEARS", {1, 2, 3});
//   db.Collection("pvehicle", "viper", "default")   // parent "default", described earlier
//   db.Collection("emittergroup", "#9E535570")       // a collection known only by its key
//       .Set("MODEL", testsupport::AttribValue::Key("viper"))
//       .Set("TOP", 7)
//       .Set("ENGINE", testsupport::AttribValue::Ref("engine", "v10"))   // an Attrib::RefSpec
//       .Set("NAME", testsupport::AttribValue::String("Viper"))          // a const char pointer
//       .SetArray("TAGS", {4, 5});
//   testsupport::VaultDesc fe("frontend");            // classes may come from another vault
//   fe.Collection("pvehicle", "fe_car", "viper");     // parent from "db"
//
//   std::vector<uint8_t> pack = testsupport::BuildVaultPack(schema, {db, fe});
//   testsupport::PackLoader loader(pack, "GLOBAL\\ATTRIBUTES.BIN");
//   loader.Load("db");                               // as the game's loaders do it
//   loader.Load("frontend");
//   ... Attrib::FindCollection(Attrib::StringToKey("pvehicle"), Attrib::StringToKey("viper")) ...
//   // the loader's destructor unloads in reverse order (or call Unload("frontend") yourself)
//
// An attribute or collection named "#" and 8 hex digits ("#4EFB950A") has that key instead of its
// name's hash.
// Type names are free: a type's id is StringToTypeID of its name, and the database record lists
// the schema's types in the order they were added (type index 1 is the first). The C names of the
// plain types ("float", "int", "bool", "const char*", ...) stand for the database's reflection
// types ("JV::Reflection::Float", "JV::Reflection::Int32", ...), the names a disc's database
// declares and the ones the scripts' attribute reader knows (DatabaseTypeName). Export ids come
// from VaultExportId. A description that does not fit its schema fails the test that builds it.
//
// A child collection's layout block starts as a copy of its parent's (as the data tools bake it),
// so inherited laid-out values read the same. Laid-out values go into the layout block; node values
// of 4 bytes or less are stored by value, larger ones and arrays in the ".bin". Every pointer is a
// fix-up: records in the ".vlt" are patched into the ".bin", strings of StringKey and const char
// pointer values are copied into the ".bin". Node arrays of 16-byte elements or more are padded.
// VltImage is the low-level builder under it, for tests that craft or damage images by hand.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class AttribVaultPackImage;
namespace Attrib
{
class Vault;
}

namespace testsupport
{
// The value of one attribute (or of one array element): its bytes in the host's order, and the
// places inside them that point to strings (the writer puts the strings into the ".bin").
struct AttribValue
{
    struct StringPtr
    {
        uint32_t offset; // of the 32-bit pointer within bytes
        std::string text;
    };

    AttribValue() = default;
    AttribValue(float value) { Put(value); }
    AttribValue(int value) { Put(static_cast<int32_t>(value)); }
    AttribValue(unsigned int value) { Put(static_cast<uint32_t>(value)); }

    // Raw bytes of any plain value (a vector, a record).
    template <typename T>
    static AttribValue Of(const T &value)
    {
        AttribValue v;
        v.Put(value);
        return v;
    }
    static AttribValue Bytes(const void *data, size_t size);
    // A const char pointer to a copy of text.
    static AttribValue String(const char *text);
    // An Attrib::StringKey: both hashes of text and a pointer to a copy of it.
    static AttribValue Key(const char *text);
    // An Attrib::RefSpec naming (class, collection); nothing cached.
    static AttribValue Ref(const char *className, const char *collectionName);

    template <typename T>
    void Put(const T &value)
    {
        bytes.resize(sizeof(T));
        memcpy(bytes.data(), &value, sizeof(T));
    }

    std::vector<uint8_t> bytes;
    std::vector<StringPtr> strings;
};

// One attribute a class declares.
struct AttribDefDesc
{
    std::string name;
    std::string type;
    bool laidOut = false;
    bool array = false;
    bool notSearchable = false;
    uint16_t offset = 0;   // laid out: in the layout block
    uint16_t maxCount = 0; // laid-out array: room for this many elements
    int size = -1;         // the size the definition declares; -1: its type's
};

class ClassDesc
{
  public:
    ClassDesc() = default;
    explicit ClassDesc(const std::string &name) : mName(name) {}

    ClassDesc &Laid(const char *name, const char *type, uint16_t offset);
    ClassDesc &LaidArray(const char *name, const char *type, uint16_t offset, uint16_t maxCount);
    ClassDesc &Hidden(const char *name, const char *type, uint16_t offset);
    ClassDesc &HiddenArray(const char *name, const char *type, uint16_t offset, uint16_t maxCount);
    ClassDesc &Field(const char *name, const char *type);
    ClassDesc &Array(const char *name, const char *type);
    ClassDesc &LayoutSize(uint16_t bytes);
    ClassDesc &CollectionReserve(uint32_t count);
    // Damage, for tests of refused records: the last definition declares bytes as its size; the
    // definitions are written in the order described instead of sorted by key (a name described
    // twice gives two definitions with one key).
    ClassDesc &DefinitionSize(uint16_t bytes);
    ClassDesc &KeepDefinitionOrder();

    const std::string &Name() const { return mName; }
    const std::vector<AttribDefDesc> &Definitions() const { return mDefs; }
    const AttribDefDesc *Find(const std::string &name) const;
    uint32_t GetCollectionReserve() const { return mCollectionReserve; }
    bool KeepsDefinitionOrder() const { return mKeepOrder; }
    // The explicit size, else the end of the last laid-out attribute rounded up to 4.
    unsigned int GetLayoutSize(const class VaultSchema &schema) const;

  private:
    std::string mName;
    std::vector<AttribDefDesc> mDefs;
    int mLayoutSize = -1;
    uint32_t mCollectionReserve = 16;
    bool mKeepOrder = false;
};

// The database's name of a type: the reflection type a plain C name stands for, any other name
// as it is.
std::string DatabaseTypeName(const std::string &name);

// The types (in database-record order) and classes shared by every vault of a pack.
class VaultSchema
{
  public:
    VaultSchema &Type(const char *name, uint32_t size);
    // "float" 4, "int" 4, "unsigned int" 4, "short" 2, "unsigned short" 2, "char" 1,
    // "unsigned char" 1, "bool" 4, "const char*" 4 (by their reflection names), "Attrib::StringKey" 16,
    // "Attrib::RefSpec" 12, "UMath::Vector4" 16, "UMath::Matrix4" 64.
    VaultSchema &AddCommonTypes();
    ClassDesc &Class(const char *name);
    // Gives every class of the schema named like a generated attribute class at least that
    // class's layout block, as the data tools lay the game's classes out (a disc's vaults).
    VaultSchema &LayOutAsGenerated();

    const ClassDesc *FindClass(const std::string &name) const;
    bool HasType(const std::string &name) const;
    uint32_t TypeSize(const std::string &name) const; // 0 when unknown
    const std::vector<std::pair<std::string, uint32_t>> &Types() const { return mTypes; }

  private:
    std::vector<std::pair<std::string, uint32_t>> mTypes;
    std::map<std::string, ClassDesc> mClasses;
};

class CollectionDesc
{
  public:
    CollectionDesc(const std::string &className, const std::string &name, const std::string &parent)
        : mClass(className), mName(name), mParent(parent)
    {
    }

    CollectionDesc &Set(const char *attribute, const AttribValue &value);
    CollectionDesc &SetArray(const char *attribute, const std::vector<AttribValue> &values);
    CollectionDesc &SetArray(const char *attribute, std::initializer_list<int> values);
    CollectionDesc &SetArray(const char *attribute, std::initializer_list<float> values);
    // Node-table slots (default: about 1.25 per node value, at least 4).
    CollectionDesc &TableReserve(uint32_t slots);
    // Damage, for tests of refused records: an entry of the attribute with this data word and
    // these node flags, written as it stands after the others; the pointer of the attribute's
    // entry (held in the ".bin") fixed up bytes further into the ".bin".
    CollectionDesc &RawEntry(const char *attribute, uint32_t data, uint8_t nodeFlags);
    CollectionDesc &ShiftPointer(const char *attribute, uint32_t bytes);

    struct Setting
    {
        std::string attribute;
        bool array = false;
        std::vector<AttribValue> values;
    };
    const std::string &ClassName() const { return mClass; }
    const std::string &Name() const { return mName; }
    const std::string &Parent() const { return mParent; }
    const std::vector<Setting> &Settings() const { return mSettings; }
    int GetTableReserve() const { return mTableReserve; }
    struct Raw
    {
        std::string attribute;
        uint32_t data;
        uint8_t nodeFlags;
    };
    const std::vector<Raw> &RawEntries() const { return mRaw; }
    const std::map<std::string, uint32_t> &PointerShifts() const { return mShifts; }

  private:
    std::string mClass, mName, mParent;
    std::vector<Setting> mSettings;
    std::vector<Raw> mRaw;
    std::map<std::string, uint32_t> mShifts;
    int mTableReserve = -1;
};

// One vault: what it exports, in order (the database first, then classes, then collections).
class VaultDesc
{
  public:
    explicit VaultDesc(const std::string &name) : mName(name) {}

    VaultDesc &ExportDatabase();
    VaultDesc &ExportClass(const char *className);
    // Parents must be described before their children (or live in an earlier vault).
    CollectionDesc &Collection(const char *className, const char *name, const char *parent = nullptr);
    // The collection described by that class and name, or null.
    CollectionDesc *Find(const char *className, const char *name);
    // Another vault (by vault name) that this one lists as a dependency, after its ".bin".
    VaultDesc &DependOn(const char *vaultName);
    // The file name its dependency list gives its ".bin" ("<name>.bin" unless set): another
    // vault's, for the cases where a list names what is not its own.
    VaultDesc &BinFileName(const char *fileName);
    std::string GetBinFileName() const { return mBinFile.empty() ? mName + ".bin" : mBinFile; }

    const std::string &Name() const { return mName; }
    bool ExportsDatabase() const { return mDatabase; }
    const std::vector<std::string> &Classes() const { return mClasses; }
    const std::vector<CollectionDesc> &Collections() const { return mCollections; }
    const std::vector<std::string> &Dependencies() const { return mDeps; }

  private:
    std::string mName;
    bool mDatabase = false;
    std::vector<std::string> mClasses;
    std::vector<CollectionDesc> mCollections;
    std::vector<std::string> mDeps;
    std::string mBinFile;
};

// The export id the writer gives a record: the database (both names null), a class (collection
// name null) or a collection.
uint32_t VaultExportId(const char *className, const char *collectionName);

// Export type ids of the three records.
uint32_t DatabaseExportType();   // StringToTypeID("Attrib::DatabaseLoadData")
uint32_t ClassExportType();      // StringToTypeID("Attrib::ClassLoadData")
uint32_t CollectionExportType(); // StringToTypeID("Attrib::CollectionLoadData")

// Low-level ".vlt" builder: the four known chunks (and optional extra ones) in the order DepN,
// StrN, data chunk "DatN" (records), ExpN, PtrN. Offsets handed out are from the image's start.
class VltImage
{
  public:
    enum PtrType : uint16_t
    {
        kPtrEnd = 0,
        kPtrNull = 1,
        kPtrSetFixupTarget = 2,
        kPtrDepRelative = 3,
        kPtrExport = 4,
        kPtrString = 5,
    };
    struct Fixup
    {
        uint32_t offset; // in the current target
        uint16_t type;
        uint16_t index; // dependency
        uint32_t value;
    };
    struct Export
    {
        uint32_t id;
        uint32_t type;
        std::string name;
        uint32_t dataBytes;
        uint32_t dataOffset; // in the record data (made absolute on Build)
    };

    // Dependency 0 is the vault's own ".vlt"; add it first.
    VltImage &Dependency(uint32_t assetId, const std::string &name);
    VltImage &Dependency(const std::string &fileName); // asset id of the name
    // Offset of the string's first byte within the StrN contents (for kPtrString).
    uint32_t String(const std::string &text);
    // Appends a record to the data chunk (4-byte aligned); its offset within the record data.
    uint32_t Record(const void *data, size_t size);
    VltImage &AddExport(uint32_t id, uint32_t type, const std::string &name, uint32_t recordOffset, uint32_t bytes);
    VltImage &AddFixup(uint16_t type, uint16_t index, uint32_t offset, uint32_t value);
    // A fix-up of a word of a record: the offset is made absolute on Build.
    VltImage &AddRecordFixup(uint16_t type, uint16_t index, uint32_t recordOffset, uint32_t value);
    // An extra chunk (skipped by readers) placed before DepN.
    VltImage &ExtraChunk(uint32_t id, const std::vector<uint8_t> &contents);
    // No PtrEnd record at the end of PtrN.
    VltImage &OmitPtrEnd()
    {
        mOmitEnd = true;
        return *this;
    }

    std::vector<uint8_t> Build() const;
    // Where each chunk starts in the built image (its 8-byte header), and the image's size.
    struct Offsets
    {
        uint32_t depN, strN, datN, expN, ptrN, size;
    };
    Offsets GetOffsets() const;
    // Where the records start in the built image (for absolute offsets).
    uint32_t RecordBase() const { return GetOffsets().datN + 8; }
    std::vector<Fixup> &Fixups() { return mFixups; }
    std::vector<Export> &Exports() { return mExports; }

  private:
    struct Dep
    {
        uint32_t id;
        std::string name;
    };
    std::vector<Dep> mDeps;
    std::vector<uint8_t> mStrings;
    std::vector<uint8_t> mRecords;
    std::vector<Export> mExports;
    std::vector<Fixup> mFixups;
    std::vector<bool> mFixupInRecords;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> mExtra;
    bool mOmitEnd = false;
};

// The two images of one vault.
struct VaultImages
{
    std::string name;
    std::vector<uint8_t> vlt;
    std::vector<uint8_t> bin;
};

// Compiles a vault description; a description that does not fit the schema (unknown class,
// attribute or type, a value of the wrong size) fails the current test and yields empty images.
VaultImages BuildVaultImages(const VaultSchema &schema, const VaultDesc &vault);

// Pack file: header (magic "VPAK"), entries, string block, then each vault's ".bin" and ".vlt"
// on 16-byte boundaries. The byte offsets of every field are fixed, so tests can damage a pack:
// entry i starts at 16 + 20 * i.
std::vector<uint8_t> BuildVaultPack(const std::vector<VaultImages> &vaults);
std::vector<uint8_t> BuildVaultPack(const VaultSchema &schema, const std::vector<VaultDesc> &vaults);

// Loads vaults from a pack buffer as the game's loaders do (the ".bin" copied out, both images
// registered, the vault made) and unloads them in the game's order (clean the first-loaded vault,
// deinitialise, garbage pass, release, remove the names, free the ".bin" copy). The destructor
// unloads whatever is still loaded, last first.
class PackLoader
{
  public:
    PackLoader(const std::vector<uint8_t> &pack, const char *fileName = "GLOBAL\\ATTRIBUTES.BIN");
    ~PackLoader();
    PackLoader(const PackLoader &) = delete;
    PackLoader &operator=(const PackLoader &) = delete;

    // False when the pack itself is refused.
    bool IsOpen() const { return mOpen; }
    // Null (and a test failure unless expectFailure) when the vault is refused.
    Attrib::Vault *Load(const char *vaultName, bool expectFailure = false);
    void Unload(const char *vaultName);
    void UnloadAll();

  private:
    struct Loaded
    {
        std::string name;
        Attrib::Vault *vault;
        void *bin;
        unsigned int binBytes;
    };
    void UnloadAt(size_t index);

    std::vector<uint8_t> mPack;
    std::string mFileName;
    AttribVaultPackImage *mImage = nullptr;
    bool mOpen = false;
    std::vector<Loaded> mLoaded;
};
} // namespace testsupport
