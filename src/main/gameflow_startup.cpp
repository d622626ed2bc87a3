/*
 * Loads the start-up attribute vaults and the global bundle, and ends the program with a report if
 * one cannot be loaded. LoadGlobalChunks brings in the database vault, the bundle and the
 * front-end vault in that order. Each vault comes from a pack that is read whole and then freed,
 * leaving its binary data in a separate block. The front-end vault can be dropped and loaded
 * again, so its pointer also serves as the loaded flag.
 */
#include "main/gameflow_startup.h"

#include "attrib/asset.h"
#include "attrib/database.h"
#include "attrib/vault.h"
#include "attrib/vault_pack.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "data/bfile.h"
#include "data/resource_file.h"
#include "host/os_report.h"

#include <cstdlib>

GameFlowManager TheGameFlowManager;
Attrib::Vault *gDatabaseVault = nullptr;

// Used by position: 0 is the database pack, 1 the bundle and 2 the front-end pack, so the order
// must not change.
const char *const kGlobalStartupFiles[4] = {"GLOBAL\\ATTRIBUTES.BIN", "GLOBAL\\GLOBALB.LZC", "GLOBAL\\FE_ATTRIB.BIN",
                                            "GLOBAL\\GAMEPLAY.BIN"};

namespace
{
Attrib::Vault *gFrontEndVault = nullptr;
void *gFrontEndVaultData = nullptr;
void *gDatabaseVaultData = nullptr;

// Start-up data the program cannot run without: the console stops on it too.
[[noreturn]] void MissingGlobalFile(const char *name, const char *what)
{
    OSReport("citydrive: cannot load \"%s\" from the disc: %s\n", name, what);
    exit(1);
}

// Reads the pack whole, makes the named vault from it with its ".bin" copied out, frees the pack.
Attrib::Vault *InitializeSingleAttributeVault(const char *packName, const char *vaultName, void **binData, int flags)
{
    int size = 0;
    void *pack = bGetFile(packName, &size, flags);
    if (pack == nullptr)
        MissingGlobalFile(packName, "no such file");
    AttribVaultPackImage image;
    Attrib::VaultError error;
    if (!image.Open(pack, static_cast<unsigned int>(size), packName, &error))
        MissingGlobalFile(packName, error.mText);
    int index = image.FindEntry(vaultName);
    // A name that is not in the pack gives index -1 and a size of 0, so GetEntry is not called
    // with a bad index and no block is allocated.
    unsigned int binBytes = index < 0 ? 0 : image.GetEntry(static_cast<unsigned int>(index)).mBinSize;
    void *bin = binBytes ? bMalloc(static_cast<int>(binBytes), 0x800) : nullptr;
    Attrib::Vault *vault = AddPackedVault(image, vaultName, bin, &error);
    // Freed ahead of the result check, so both outcomes release the pack.
    bFree(pack);
    if (vault == nullptr)
    {
        if (bin)
            bFree(bin);
        MissingGlobalFile(packName, error.mText);
    }
    *binData = bin;
    return vault;
}
} // namespace

void GameFlowManager::LoadFrontend()
{
    CurrentGameFlowState = GAMEFLOW_STATE_IN_FRONTEND;
}

void GameFlowManager::Service() {}

void GameFlowManager::CheckForDemoDiscTimeout() {}

void LoadGlobalAChunks()
{
    WaitForResourceLoadingComplete();
}

void BootLoadingScreen() {}

void LoadGlobalChunks()
{
    gDatabaseVault = InitializeSingleAttributeVault(kGlobalStartupFiles[0], "db", &gDatabaseVaultData, 0x1040);
    ResourceFile *globalB =
        LoadResourceFile(kGlobalStartupFiles[1], RESOURCE_FILE_GLOBAL,
                         RESOURCE_FILE_FLAG_HOTCHUNKABLE | RESOURCE_FILE_FLAG_LZCOMPRESSED, nullptr, nullptr, 0, 0);
    // The error field is tested only after this wait, when the load has run its course.
    WaitForResourceLoadingComplete();
    if (globalB == nullptr || globalB->LoadError != RESOURCE_FILE_ERROR_NONE)
        MissingGlobalFile(kGlobalStartupFiles[1], "the bundle did not load");
    LoadFrontEndVault(true);
}

// Does nothing when the vault is already loaded, so repeated calls neither leak nor reload; the
// argument has no effect.
void LoadFrontEndVault(bool)
{
    if (gFrontEndVault)
        return;
    gFrontEndVault = InitializeSingleAttributeVault(kGlobalStartupFiles[2], "frontend", &gFrontEndVaultData, 0x1040);
}

void UnloadFrontEndVault()
{
    if (gFrontEndVault == nullptr)
        return;
    // The database vault, if loaded, is cleaned before the front-end vault is deinitialized, and
    // garbage is collected before the last release.
    if (gDatabaseVault)
        gDatabaseVault->Clean();
    gFrontEndVault->Deinitialize();
    if (Attrib::Database::sThis)
        Attrib::Database::sThis->CollectGarbage();
    gFrontEndVault->Release();
    gFrontEndVault = nullptr;
    RemoveVault("frontend.vlt");
    RemoveDepFile("frontend.bin");
    // Freed last, after the vault that was built on this block has been released and its two names
    // removed.
    if (gFrontEndVaultData)
        bFree(gFrontEndVaultData);
    gFrontEndVaultData = nullptr;
}

void HandleTrackStreamerLoadingBar() {}

void MaybeDoMemoryProfile() {}
