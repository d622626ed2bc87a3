#pragma once
// The vaults both vault targets start from (defined in vault_pack_seeds.cpp), built with the test writer: a database,
// classes with laid-out and node attributes of every kind (arrays, strings, keys, references), parents, and a second
// vault that inherits from the first.
#include "support/vault_writer.h"

#include <vector>

namespace fuzz
{
testsupport::VaultSchema VaultSeedSchema();
// Each list is one pack: the database vault first.
std::vector<std::vector<testsupport::VaultDesc>> VaultSeedPacks();
} // namespace fuzz
