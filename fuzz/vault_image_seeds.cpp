// Seeds: the database vault's images, as the target reads them (".vlt" size, ".vlt", ".bin").
#include "seeds.h"
#include "vault_pack_seeds.h"

#include <algorithm>

namespace vault_image_seeds
{
// Turns the front vault of each shared seed pack into one input: a four-byte size, then its two
// images back to back.
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const testsupport::VaultSchema schema = fuzz::VaultSeedSchema();
    for (const auto &vaults : fuzz::VaultSeedPacks())
    {
        const testsupport::VaultImages images = testsupport::BuildVaultImages(schema, vaults.front());
        std::vector<uint8_t> input;
        const uint32_t vltSize = static_cast<uint32_t>(images.vlt.size());
        // Lowest byte first, whatever the host's byte order: a size of 0x1234 is stored as 34 12
        // 00 00.
        for (int i = 0; i < 4; ++i)
            input.push_back(static_cast<uint8_t>(vltSize >> (8 * i)));
        input.insert(input.end(), images.vlt.begin(), images.vlt.end());
        input.insert(input.end(), images.bin.begin(), images.bin.end());
        // The first two packs share the same front vault, so three packs yield two inputs.
        if (std::find(seeds.begin(), seeds.end(), input) == seeds.end())
            seeds.push_back(input);
    }
}

fuzz::SeedRegistration reg("vault_image", &WriteSeeds);
} // namespace vault_image_seeds
