// Seeds: packs of one and of two vaults (the second inheriting from the first).
#include "vault_pack_seeds.h"

#include "attrib/attrib_key.h"
#include "seeds.h"

#include <array>

namespace fuzz
{
using testsupport::AttribValue;

// Describes one schema and three packs of vaults, which WriteSeeds builds into whole pack files.
// Collections name classes and fields that VaultSeedSchema declares, so a rename has to be made in
// both functions. The single-image seeds draw on the same two functions, so a change here alters
// both sets.
testsupport::VaultSchema VaultSeedSchema()
{
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    schema.Class("pvehicle")
        .Laid("MASS", "float", 0)
        .LaidArray("GEARS", "int", 4, 6)
        .Hidden("SECRET", "int", 36)
        .Laid("LREF", "Attrib::RefSpec", 40)
        .Field("MODEL", "Attrib::StringKey")
        .Field("NAME", "const char*")
        .Field("TOP", "int")
        .Field("SMALL", "short")
        .Field("ENGINE", "Attrib::RefSpec")
        .Array("TAGS", "int")
        .Array("REFS", "Attrib::RefSpec")
        .Array("TINTS", "UMath::Vector4");
    schema.Class("engine").Laid("POWER", "float", 0).Field("TORQUE", "float");
    return schema;
}

std::vector<std::vector<testsupport::VaultDesc>> VaultSeedPacks()
{
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("pvehicle").ExportClass("engine");
    db.Collection("engine", "default").Set("POWER", 100.0f);
    db.Collection("engine", "v10", "default").Set("TORQUE", 500.0f);
    db.Collection("pvehicle", "default").Set("MASS", 1000.0f).SetArray("GEARS", {1, 2, 3}).Set("TOP", 5);
    // Sets no MASS, GEARS or TOP, so these come from its parent: 1000, {1, 2, 3} and 5.
    db.Collection("pvehicle", "viper", "default")
        .Set("MODEL", AttribValue::Key("viper"))
        .Set("NAME", AttribValue::String("Viper GTS"))
        .Set("SECRET", 77)
        .Set("SMALL", AttribValue::Of(uint16_t(3)))
        .Set("ENGINE", AttribValue::Ref("engine", "v10"))
        .Set("LREF", AttribValue::Ref("engine", "default"))
        .SetArray("TAGS", {4, 5})
        .SetArray("REFS", std::vector<AttribValue>{AttribValue::Ref("engine", "v10")})
        .SetArray("TINTS", std::vector<AttribValue>{AttribValue::Of(std::array<float, 4>{1, 2, 3, 4})});
    testsupport::VaultDesc fe("frontend");
    fe.DependOn("db");
    // Both parents live in db, hence the dependency. fe_car overrides TOP and GEARS, inherits NAME
    // from viper and MASS from viper's own parent.
    fe.Collection("pvehicle", "fe_car", "viper").Set("TOP", 9).SetArray("GEARS", {7});
    fe.Collection("engine", "fe_engine", "v10").Set("POWER", 1.0f);

    // Named db as well, because the single-image target registers every input as db.vlt and
    // db.bin.
    testsupport::VaultDesc small("db");
    small.ExportDatabase().ExportClass("engine");
    small.Collection("engine", "default").Set("POWER", 1.0f);
    // Order matters: db stands before the vault that depends on it, and the image seeds take only
    // the front vault of each list.
    return {{db}, {db, fe}, {small}};
}
} // namespace fuzz

namespace vault_pack_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const testsupport::VaultSchema schema = fuzz::VaultSeedSchema();
    for (const auto &vaults : fuzz::VaultSeedPacks())
        seeds.push_back(testsupport::BuildVaultPack(schema, vaults));
}

fuzz::SeedRegistration reg("vault_pack", &WriteSeeds);
} // namespace vault_pack_seeds
