#pragma once
// Builds gameplay vault packs for tests: the pack file ("GLOBAL\GAMEPLAY.BIN": little-endian
// header, 20-byte entries sorted by vault name, the name block, each vault's ".bin" and ".vlt"
// blobs) and its ".LZC" twin (the same pack in one RAWW or JDLZ container), from a description in
// code, on the vault writer.
//
//   testsupport::GameplayPackWriter pack;              // "gpcore" with the object templates
//   pack.Schema().Class("gameplay").Field("TargetActivity", "GCollectionKey");
//   pack.Collection("gpcore", "world/freeroam", "activity").Set("AutoStart", 1);
//   pack.Bin("bin_1", "bin1");                          // a race bin in "gpcore", its vault "bin1"
//   pack.Collection("bin1", "bin_1_act", "activity");
//   pack.Race("bin1", "race_a", "race_a");             // a race in "bin1", its vault "race_a"
//   testsupport::PackLoader classes(pack.ClassPack());  // the database and the classes
//   classes.Load("db");
//   mem.Put("GLOBAL/GAMEPLAY.BIN", pack.Pack());
//   mem.Put("GLOBAL/GAMEPLAY.LZC", pack.Lzc());
//
// Every gameplay collection gets "CollectionName" (its name), and "Template" 0 when it has a
// parent (the flag is inherited); the templates
// "activity", "character", "messagehandler", "marker", "state", "trigger", "race" (under
// "activity") and "race_bin" are "Template" collections of "gpcore". The gameplay class declares
// "Children" (GCollectionKey array), "CollectionName" and "gameplayvault" (const char*),
// "AutoStart", "FreeRoamOnly" and "Template" (bool); a collection key value is
// AttribValue(Attrib::StringToKey(name)) or Key(name) below. DeclareScriptFields adds what
// scripted activities read: "Name" (const char*), "templateref", "stateref" and "handler_owner" (GCollectionKey),
// "message_id" (unsigned int), "bytecode" and the array "FilterBlocks" ("Attrib::Blob": the
// 32-bit address of the bytes, then their count), "FilterModePassAll" and "Persistent" (bool).
#include "support/vault_writer.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace testsupport
{
// The value of a GCollectionKey attribute naming the collection.
AttribValue CollectionKey(const char *collectionName);

// The value of a blob attribute holding a copy of bytes.
AttribValue Blob(const std::vector<uint8_t> &bytes);

struct GameplayPackOptions
{
    // "race_bin" under "activity": each bin's collection is then an activity of "gpcore" too, the
    // one the race status starts as it enters the bin.
    bool binsAreActivities = false;
};

class GameplayPackWriter
{
  public:
    GameplayPackWriter() : GameplayPackWriter(GameplayPackOptions{}) {}
    explicit GameplayPackWriter(const GameplayPackOptions &options);

    VaultSchema &Schema() { return mSchema; }
    // The vault of that name (made empty, transient, when new).
    VaultDesc &Vault(const char *name);
    // A gameplay collection in a vault; parent may live in an earlier-described vault.
    CollectionDesc &Collection(const char *vault, const char *name, const char *parent = nullptr);
    // A "Template" collection in "gpcore".
    CollectionDesc &Template(const char *name, const char *parent = nullptr);
    // A tracked-value type: a "milestonetypes" collection in "gpcore" with its "CollectionName",
    // "MilestoneType" (1 counter, 2 time to beat, 3 time total) and "ResetWhenPursuitStarts";
    // a type declared before is that record, as it was declared.
    CollectionDesc &MilestoneType(const char *name, int type, bool resetOnPursuit = false);
    // A race bin collection in "gpcore" whose own vault is childVault.
    CollectionDesc &Bin(const char *name, const char *childVault);
    // A race collection in vault whose own vault is childVault (none when null).
    CollectionDesc &Race(const char *vault, const char *name, const char *childVault);
    // Declares the attributes of states, handlers and activities with variables (see the top).
    void DeclareScriptFields();
    // A state named stateName of the activities derived from activityTemplate.
    CollectionDesc &State(const char *vault, const char *name, const char *stateName, const char *activityTemplate);
    // A message handler of the state, owned by owner, answering messageKind with the chunk
    // (no "bytecode" when it is empty).
    CollectionDesc &Handler(const char *vault, const char *name, const char *state, const char *owner,
                            uint32_t messageKind, const std::vector<uint8_t> &bytecode);

    // The vaults described so far, in the order they were first named.
    const std::deque<VaultDesc> &Vaults() const { return mVaults; }
    // The vaults compiled, in name order.
    std::vector<VaultImages> Images() const;
    std::vector<uint8_t> Pack() const;
    static std::vector<uint8_t> Pack(const std::vector<VaultImages> &images) { return BuildVaultPack(images); }
    // The twin container of a pack.
    static std::vector<uint8_t> Lzc(const std::vector<uint8_t> &pack, bool jdlz = false);
    std::vector<uint8_t> Lzc(bool jdlz = false) const { return Lzc(Pack(), jdlz); }
    // The attribute vault "db": the database and the classes "gameplay" and "milestonetypes".
    std::vector<uint8_t> ClassPack() const;

  private:
    VaultSchema mSchema;
    std::deque<VaultDesc> mVaults; // references stay valid as vaults are added
};
} // namespace testsupport
