#include "attrib/asset.h"

#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "attrib/export_policy.h"
#include "base/bprintf.h"
#include "data/disc_report.h"

#include <map>

namespace
{
struct FileRecord
{
    uint32_t mRefCount;
    void *mData; // not owned
    uint32_t mBytes;
    // Its owner has let the data go while a vault still used it (a record in use is never handed
    // out): it is removed when the last user releases it, before anything could take it again.
    bool mDead = false;
};

using FileMap = std::map<unsigned int, FileRecord>;
using VaultMap = std::map<unsigned int, Attrib::Vault *>;

// Function-local so that vaults made during static initialisation find them.
FileMap &Files()
{
    static FileMap gFiles;
    return gFiles;
}

VaultMap &Vaults()
{
    static VaultMap gVaults;
    return gVaults;
}

// Takes back what AddVault registered for a refused image.
void ForgetImage(unsigned int id, bool created)
{
    FileMap::iterator it = Files().find(id);
    if (it == Files().end())
        return;
    if (created && it->second.mRefCount == 0)
        Files().erase(it);
}

// A private vault may use its own image and its one data file: whatever else of the registry it
// names belongs to another vault, whose data it would read and patch. The first such dependency.
int FindForeignDependency(const Attrib::Vault &vault, unsigned int imageId, unsigned int privateId)
{
    unsigned int count = 0;
    const unsigned int *ids = vault.GetDependencyList(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        if (!vault.IsAssetDependency(i) || ids[i] == imageId || ids[i] == privateId)
            continue;
        if (Vaults().count(ids[i]) != 0 || Files().count(ids[i]) != 0)
            return static_cast<int>(i);
    }
    return -1;
}

// imageId is the vault's own ".vlt" image, which is released once the vault is made: a list that
// names it again gets nothing for it, so that nothing lasting points into it. Nor does an image
// that another vault uses.
void ResolveDependencies(Attrib::Vault &vault, unsigned int imageId)
{
    unsigned int count = 0;
    const unsigned int *ids = vault.GetDependencyList(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        if (!vault.IsAssetDependency(i))
            continue;
        if (ids[i] == imageId)
        {
            vault.ResolveDependency(i, nullptr, 0, nullptr);
            continue;
        }
        VaultMap::iterator v = Vaults().find(ids[i]);
        if (v != Vaults().end())
        {
            v->second->AddRef();
            vault.ResolveDependency(i, v->second, 0, &gVaultCollector);
            continue;
        }
        FileMap::iterator f = Files().find(ids[i]);
        // An image another vault already uses is that vault's: its fix-ups would patch data the
        // other vault has checked and uses in place.
        if (f != Files().end() && f->second.mRefCount == 0)
        {
            ++f->second.mRefCount;
            vault.ResolveDependency(i, f->second.mData, f->second.mBytes, &gFileCollector);
            continue;
        }
        vault.ResolveDependency(i, nullptr, 0, nullptr);
    }
}
} // namespace

FileGarbageCollector gFileCollector;
VaultGarbageCollector gVaultCollector;

namespace Attrib
{
IGarbageCollector *GetVaultCollector()
{
    return &gVaultCollector;
}
} // namespace Attrib

void FileGarbageCollector::ReleaseData(unsigned int assetId, void *, unsigned int)
{
    FileMap::iterator it = Files().find(assetId);
    if (it != Files().end() && it->second.mRefCount != 0)
        --it->second.mRefCount;
    if (it != Files().end() && it->second.mDead && it->second.mRefCount == 0)
        Files().erase(it);
}

void VaultGarbageCollector::ReleaseData(unsigned int, void *data, unsigned int)
{
    if (data)
        static_cast<Attrib::Vault *>(data)->Release();
}

bool AddDepFile(const char *name, void *data, unsigned int bytes)
{
    const unsigned int id = Attrib::StringToAssetID(name);
    if (Files().count(id) != 0)
        return false;
    Files()[id] = FileRecord{0, data, bytes};
    return true;
}

bool RemoveDepFile(const char *name)
{
    FileMap::iterator it = Files().find(Attrib::StringToAssetID(name));
    if (it == Files().end() || it->second.mRefCount != 0)
        return false;
    Files().erase(it);
    return true;
}

bool RetireDepFile(const char *name)
{
    FileMap::iterator it = Files().find(Attrib::StringToAssetID(name));
    if (it == Files().end())
        return false;
    if (it->second.mRefCount == 0)
    {
        Files().erase(it);
        return true;
    }
    it->second.mDead = true;
    return false;
}

Attrib::Vault *AddVault(const char *name, void *image, unsigned int bytes, Attrib::VaultError *error,
                        const char *privateFile)
{
    const unsigned int id = Attrib::StringToAssetID(name);
    VaultMap::iterator existing = Vaults().find(id);
    if (existing != Vaults().end())
        return existing->second;

    FileMap::iterator file = Files().find(id);
    const bool created = file == Files().end();
    if (created)
        file = Files().emplace(id, FileRecord{0, image, bytes}).first;
    ++file->second.mRefCount;

    Attrib::Vault *vault = new Attrib::Vault(*Attrib::Database::GetExportPolicies(), id, image, bytes, &gFileCollector);
    if (!vault->IsValid())
    {
        // The vault never took the image: give its count back here.
        if (error)
            *error = vault->GetError();
        --file->second.mRefCount;
        vault->Release();
        ForgetImage(id, created);
        return nullptr;
    }
    const int foreign = privateFile ? FindForeignDependency(*vault, id, Attrib::StringToAssetID(privateFile)) : -1;
    if (foreign >= 0)
    {
        unsigned int count = 0;
        const unsigned int foreignId = vault->GetDependencyList(count)[foreign];
        if (error)
            error->Set(Attrib::kVaultBadDependency, 0,
                       "%s: dependency %d (asset 0x%08x) belongs to another vault", name, foreign + 1, foreignId);
        // Releasing the vault gives back the image it holds.
        vault->Release();
        ForgetImage(id, created);
        return nullptr;
    }
    ResolveDependencies(*vault, id);
    if (!vault->Initialize())
    {
        if (error)
            *error = vault->GetError();
        // Releasing the vault gives back the image and every dependency it was resolved with.
        vault->Release();
        ForgetImage(id, created);
        return nullptr;
    }
    Vaults()[id] = vault;
    return vault;
}

bool RemoveVault(const char *name)
{
    Vaults().erase(Attrib::StringToAssetID(name));
    return RemoveDepFile(name);
}

unsigned int CountAssetRecords()
{
    return static_cast<unsigned int>(Files().size() + Vaults().size());
}

int GetDepFileRefCount(const char *name)
{
    FileMap::iterator it = Files().find(Attrib::StringToAssetID(name));
    return it == Files().end() ? -1 : static_cast<int>(it->second.mRefCount);
}

void ReportRefusedRecords(const Attrib::Vault &vault, const char *fileName, const char *indexFile)
{
    const unsigned int count = vault.GetRefusedRecordCount();
    if (count == 0)
        return;
    char why[320];
    bSNPrintf(why, sizeof(why), "%s%s%s%s; %u record%s refused", indexFile ? "with its index \"" : "",
              indexFile ? indexFile : "", indexFile ? "\": " : "", vault.GetFirstRefusedRecord(), count,
              count == 1 ? "" : "s");
    DiscReportFileLeftOut(fileName, why);
}

Attrib::Vault *FindVault(const char *name)
{
    VaultMap::iterator it = Vaults().find(Attrib::StringToAssetID(name));
    return it == Vaults().end() ? nullptr : it->second;
}
