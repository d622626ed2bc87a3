// One vault's images as they arrive from disc, without a pack around them: the input is a
// little-endian u32 ".vlt" size, the ".vlt" image, then the ".bin" image. The ".bin" is
// registered as "db.bin" and the vault made from "db.vlt" (the names the seeds' dependency lists
// use), then the vault is unloaded in the game's order and the attribute runtime must hold no
// memory afterwards.
#include "attrib/asset.h"
#include "attrib/attrib_alloc.h"
#include "attrib/database.h"
#include "attrib/vault.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "vault_image", what);
}

// Exactly sized, so the sanitizer sees a byte read past the end; aligned as images are.
void *CopyBlock(const uint8_t *data, size_t bytes)
{
    void *block = ::operator new(bytes ? bytes : 1, std::align_val_t(16));
    if (bytes)
        memcpy(block, data, bytes);
    return block;
}

void FreeBuffer(void *block)
{
    ::operator delete(block, std::align_val_t(16));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Attrib::Database::GetExportPolicies();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 1u << 20)
        return 0;
    uint32_t vltSize = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    if (vltSize > size - 4)
        vltSize = static_cast<uint32_t>(size - 4);
    const uint32_t baseline = Attrib::gCurrMemory;
    void *vlt = CopyBlock(data + 4, vltSize);
    const size_t binSize = size - 4 - vltSize;
    void *bin = CopyBlock(data + 4 + vltSize, binSize);

    Check(AddDepFile("db.bin", bin, static_cast<unsigned int>(binSize)), "the image name is taken");
    Attrib::VaultError error;
    Attrib::Vault *vault = AddVault("db.vlt", vlt, vltSize, &error);
    // The ".vlt" image is finished with once the vault is made.
    FreeBuffer(vlt);
    if (vault == nullptr)
    {
        Check(error.mStatus != Attrib::kVaultOk, "a refused vault without a reason");
    }
    else
    {
        vault->Deinitialize();
        if (Attrib::Database::sThis)
            Attrib::Database::sThis->CollectGarbage();
        vault->Release();
        Check(RemoveVault("db.vlt"), "the vault was not registered");
    }
    Check(RemoveDepFile("db.bin"), "the image is still in use");
    FreeBuffer(bin);
    Check(Attrib::Database::sThis == nullptr, "the database outlived its vault");
    Check(Attrib::gCurrMemory == baseline, "attribute memory left behind");
    return 0;
}
