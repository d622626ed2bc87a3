// Vault packs as they arrive from disc: the pack is opened, every vault in it is loaded as the
// game's loaders do (its ".bin" image copied into memory of its own, both images registered, the
// vault made, resolved and initialised), then every vault is unloaded in the game's order and
// the attribute runtime must hold no memory afterwards.
#include "attrib/asset.h"
#include "attrib/attrib_alloc.h"
#include "attrib/database.h"
#include "attrib/vault.h"
#include "attrib/vault_pack.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
// Entries past this are not loaded: more vaults only repeat what the first ones reach.
constexpr unsigned kMostVaults = 8;

struct Loaded
{
    std::string name;
    Attrib::Vault *vault;
    void *bin;
};

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "vault_pack", what);
}

void *NewBuffer(size_t bytes)
{
    return bytes ? ::operator new(bytes, std::align_val_t(16)) : nullptr;
}

void FreeBuffer(void *block)
{
    if (block)
        ::operator delete(block, std::align_val_t(16));
}

void Unload(std::vector<Loaded> &loaded)
{
    while (!loaded.empty())
    {
        Loaded last = loaded.back();
        loaded.pop_back();
        // Vaults loaded earlier may hold cached references into this one.
        for (const Loaded &other : loaded)
            other.vault->Clean();
        last.vault->Deinitialize();
        if (Attrib::Database::sThis)
            Attrib::Database::sThis->CollectGarbage();
        last.vault->Release();
        RemoveVault((last.name + ".vlt").c_str());
        RemoveDepFile((last.name + ".bin").c_str());
        FreeBuffer(last.bin);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Attrib::Database::GetExportPolicies();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    const uint32_t baseline = Attrib::gCurrMemory;
    // As read from disc: a buffer of exactly the file's size, aligned as file buffers are.
    void *file = NewBuffer(size ? size : 1);
    memcpy(file, data, size);

    AttribVaultPackImage pack;
    std::vector<Loaded> loaded;
    if (pack.Open(file, static_cast<unsigned int>(size), "GLOBAL\\ATTRIBUTES.BIN"))
    {
        for (unsigned i = 0; i < pack.GetNumEntries() && i < kMostVaults; ++i)
        {
            const std::string name = pack.GetVaultName(i);
            // A name given twice names the first entry, already loaded.
            if (FindVault((name + ".vlt").c_str()) || GetDepFileRefCount((name + ".bin").c_str()) >= 0)
                continue;
            // The loader copies the bin image of the first entry of this name, as the game's callers size it.
            const int found = pack.FindEntry(name.c_str());
            void *bin = NewBuffer(pack.GetEntry(static_cast<unsigned int>(found)).mBinSize);
            Attrib::VaultError error;
            Attrib::Vault *vault = AddPackedVault(pack, name.c_str(), bin, &error);
            if (vault == nullptr)
            {
                Check(error.mStatus != Attrib::kVaultOk, "a refused vault without a reason");
                FreeBuffer(bin);
                continue;
            }
            loaded.push_back({name, vault, bin});
        }
    }
    // The ".vlt" images are finished with once their vaults are made.
    FreeBuffer(file);
    Unload(loaded);
    Check(Attrib::Database::sThis == nullptr, "the database outlived its vault");
    Check(Attrib::gCurrMemory == baseline, "attribute memory left behind");
    return 0;
}
