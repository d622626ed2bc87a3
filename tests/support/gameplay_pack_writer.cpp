/*
 * Collects a schema and a list of vaults in memory, and turns them into bytes only when a pack is
 * asked for. The constructor declares the base classes and puts the templates in "gpcore"; the
 * later calls add collections under those templates, nearly all through Vault and Collection.
 * Images, Pack and ClassPack compile afresh from the current state on each call, so what is
 * described afterwards is absent from bytes already taken. Images and ClassPack share one schema,
 * so fields must be declared before either is built.
 */
#include "support/gameplay_pack_writer.h"

#include "attrib/attrib_key.h"
#include "data/compressed_container.h"

#include <algorithm>

namespace testsupport
{
AttribValue CollectionKey(const char *collectionName)
{
    return AttribValue(Attrib::StringToKey(collectionName));
}

GameplayPackWriter::GameplayPackWriter(const GameplayPackOptions &options)
{
    mSchema.AddCommonTypes();
    mSchema.Type("GCollectionKey", 4);
    mSchema.Class("gameplay")
        .Array("Children", "GCollectionKey")
        .Field("CollectionName", "const char*")
        .Field("gameplayvault", "const char*")
        .Field("AutoStart", "bool")
        .Field("FreeRoamOnly", "bool")
        .Field("Template", "bool")
        .CollectionReserve(64);
    mSchema.Class("milestonetypes")
        .Field("Type", "int")
        .Field("MilestoneType", "int")
        .Field("ResetWhenPursuitStarts", "bool")
        .Field("LocalizationTag", "unsigned int")
        .Field("CollectionName", "const char*");
    // These calls also create "gpcore", which is therefore the first entry of mVaults in every
    // writer.
    for (const char *name : {"activity", "character", "messagehandler", "marker", "state", "trigger"})
        Template(name, nullptr);
    Template("race_bin", options.binsAreActivities ? "activity" : nullptr);
    Template("race", "activity");
}

// The record is two words, an address and a count. The address is left 0 and the bytes are
// attached as a string at offset 0, the place of that word. Building the string from a range keeps
// zero bytes: {1, 0, 2} gives the record {0, 3} and a three-byte string.
AttribValue Blob(const std::vector<uint8_t> &bytes)
{
    AttribValue v;
    const uint32_t record[2] = {0, static_cast<uint32_t>(bytes.size())};
    v.Put(record);
    v.strings.push_back({0, std::string(bytes.begin(), bytes.end())});
    return v;
}

// Finds by a linear search on the name, so naming a vault twice yields the same description. A
// caller may hold the reference while others are added, because growing a deque at its end does
// not move its elements.
VaultDesc &GameplayPackWriter::Vault(const char *name)
{
    for (VaultDesc &v : mVaults)
    {
        if (v.Name() == name)
            return v;
    }
    mVaults.emplace_back(name);
    return mVaults.back();
}

CollectionDesc &GameplayPackWriter::Collection(const char *vault, const char *name, const char *parent)
{
    // The name is stored twice: as the collection's own name and as an attribute that can be read
    // back from it.
    CollectionDesc &c =
        Vault(vault).Collection("gameplay", name, parent).Set("CollectionName", AttribValue::String(name));
    // "Template" is inherited like any attribute: a collection below a template says it is none.
    return parent ? c.Set("Template", 0) : c;
}

CollectionDesc &GameplayPackWriter::Template(const char *name, const char *parent)
{
    return Vault("gpcore")
        .Collection("gameplay", name, parent)
        .Set("CollectionName", AttribValue::String(name))
        .Set("Template", 1);
}

// The first declaration wins: after a call with type 1, a second call for the same name with type
// 2 returns the record still holding 1, and its resetOnPursuit is ignored too.
CollectionDesc &GameplayPackWriter::MilestoneType(const char *name, int type, bool resetOnPursuit)
{
    // A type that a race kind and the career both count is one record.
    if (CollectionDesc *declared = Vault("gpcore").Find("milestonetypes", name))
        return *declared;
    return Vault("gpcore")
        .Collection("milestonetypes", name)
        .Set("CollectionName", AttribValue::String(name))
        .Set("MilestoneType", type)
        .Set("ResetWhenPursuitStarts", resetOnPursuit ? 1 : 0);
}

CollectionDesc &GameplayPackWriter::Bin(const char *name, const char *childVault)
{
    // Named for its side effect: the child vault then exists, and is packed, even if no collection
    // is ever put in it.
    Vault(childVault);
    return Collection("gpcore", name, "race_bin").Set("gameplayvault", AttribValue::String(childVault));
}

CollectionDesc &GameplayPackWriter::Race(const char *vault, const char *name, const char *childVault)
{
    if (childVault == nullptr)
        return Collection(vault, name, "race");
    // Naming the child first puts it ahead of the race's own vault in Vaults() when both are new.
    Vault(childVault);
    return Collection(vault, name, "race").Set("gameplayvault", AttribValue::String(childVault));
}

void GameplayPackWriter::DeclareScriptFields()
{
    // Eight bytes match the two 32-bit words that Blob writes.
    mSchema.Type("Attrib::Blob", 8);
    // Adds to the class the constructor declared. State and Handler set attributes that are
    // declared only here.
    mSchema.Class("gameplay")
        .Field("Name", "const char*")
        .Field("templateref", "GCollectionKey")
        .Field("stateref", "GCollectionKey")
        .Field("handler_owner", "GCollectionKey")
        .Field("message_id", "unsigned int")
        .Field("bytecode", "Attrib::Blob")
        .Array("FilterBlocks", "Attrib::Blob")
        .Field("FilterModePassAll", "bool")
        .Field("Persistent", "bool");
}

CollectionDesc &GameplayPackWriter::State(const char *vault, const char *name, const char *stateName,
                                          const char *activityTemplate)
{
    return Collection(vault, name, "state")
        .Set("Name", AttribValue::String(stateName))
        .Set("templateref", CollectionKey(activityTemplate));
}

CollectionDesc &GameplayPackWriter::Handler(const char *vault, const char *name, const char *state, const char *owner,
                                            uint32_t messageKind, const std::vector<uint8_t> &bytecode)
{
    CollectionDesc &c = Collection(vault, name, "messagehandler")
                            .Set("stateref", CollectionKey(state))
                            .Set("handler_owner", CollectionKey(owner))
                            .Set("message_id", messageKind);
    return bytecode.empty() ? c : c.Set("bytecode", Blob(bytecode));
}

std::vector<VaultImages> GameplayPackWriter::Images() const
{
    std::vector<VaultImages> images;
    for (const VaultDesc &v : mVaults)
        images.push_back(BuildVaultImages(mSchema, v));
    // mVaults keeps the order of naming, "gpcore" first, while the pack's entries go by name:
    // "gpcore", "race_a", "bin1" come out as "bin1", "gpcore", "race_a".
    std::sort(images.begin(), images.end(), [](const VaultImages &a, const VaultImages &b) { return a.name < b.name; });
    return images;
}

std::vector<uint8_t> GameplayPackWriter::Pack() const
{
    return BuildVaultPack(Images());
}

std::vector<uint8_t> GameplayPackWriter::Lzc(const std::vector<uint8_t> &pack, bool jdlz)
{
    // Sized for the worst case, then cut to the length the compressor returns. A result of zero or
    // less gives an empty vector, which is how a caller sees a failure.
    std::vector<uint8_t> out(LZGetMaxCompressedSize(static_cast<unsigned>(pack.size())));
    const int n = jdlz ? JLZCompress(pack.data(), static_cast<unsigned>(pack.size()), out.data(),
                                     static_cast<unsigned>(out.size()))
                       : RAWCompress(pack.data(), static_cast<unsigned>(pack.size()), out.data(),
                                     static_cast<unsigned>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::vector<uint8_t> GameplayPackWriter::ClassPack() const
{
    // This description is local and never joins mVaults, so "db" does not appear among the
    // gameplay pack's vaults.
    VaultDesc db("db");
    db.ExportDatabase().ExportClass("gameplay").ExportClass("milestonetypes");
    return BuildVaultPack(mSchema, {db});
}
} // namespace testsupport
