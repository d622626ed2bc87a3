#pragma once
// For writers that add to classes and vaults that other writers may have filled already: an
// attribute declared (a node field, or a node array) unless its class has it, a class exported
// unless the vault exports it.
#include "support/vault_writer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport
{
inline void DeclareOnce(ClassDesc &c, const char *name, const char *type, bool array = false)
{
    if (c.Find(name) != nullptr)
        return;
    if (array)
        c.Array(name, type);
    else
        c.Field(name, type);
}

inline void ExportOnce(VaultDesc &vault, const char *className)
{
    const std::vector<std::string> &classes = vault.Classes();
    if (std::find(classes.begin(), classes.end(), className) == classes.end())
        vault.ExportClass(className);
}
} // namespace testsupport
