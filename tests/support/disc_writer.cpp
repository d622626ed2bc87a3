#include "support/disc_writer.h"

#include "support/bundle_writer.h"
#include "support/vault_writer.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace testsupport
{
namespace
{
VaultSchema DiscSchema()
{
    VaultSchema schema;
    schema.AddCommonTypes();
    schema.Class("engine").Laid("POWER", "float", 0).Field("TORQUE", "float");
    schema.Class("gameplay").Field("LAPS", "int");
    return schema;
}

bool WriteFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && fclose(f) != 0)
        ok = false;
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}
} // namespace

std::vector<uint8_t> StartupVaultPack(const std::string &vault)
{
    VaultSchema schema = DiscSchema();
    VaultDesc desc(vault);
    if (vault == "db")
    {
        desc.ExportDatabase().ExportClass("engine").ExportClass("gameplay");
        desc.Collection("engine", "default").Set("POWER", 100.0f);
        desc.Collection("engine", "v10", "default").Set("TORQUE", 500.0f);
    }
    else if (vault == "frontend")
    {
        desc.DependOn("db");
        desc.Collection("engine", "fe_engine", "v10").Set("POWER", 1.0f);
    }
    else if (vault == "gameplay")
    {
        desc.DependOn("db");
        desc.Collection("gameplay", "default").Set("LAPS", 3);
    }
    else
        return {};
    return BuildVaultPack(schema, {desc});
}

bool WriteStartupDisc(const std::string &dir, std::string *error)
{
    const std::filesystem::path root(dir);
    LZBytes bundle = LZCFile(SampleBundle());
    return WriteFile(root / "GLOBAL" / "ATTRIBUTES.BIN", StartupVaultPack("db"), error) &&
           WriteFile(root / "GLOBAL" / "FE_ATTRIB.BIN", StartupVaultPack("frontend"), error) &&
           WriteFile(root / "GLOBAL" / "GAMEPLAY.BIN", StartupVaultPack("gameplay"), error) &&
           WriteFile(root / "GLOBAL" / "GLOBALB.LZC", std::vector<uint8_t>(bundle.begin(), bundle.end()), error);
}
} // namespace testsupport
