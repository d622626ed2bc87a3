#pragma once
// The attribute asset registry: every loaded ".vlt" and ".bin" image by asset id (the hash of its
// file name), with the number of vaults using it, and every loaded vault by the asset id of its
// ".vlt" image, so that a new vault's dependency list resolves to memory. The registry does not
// own the images; their owners free them after removing the names. Main thread only.
#include "attrib/vault.h"

// Registers data (not owned) under name; false, changing nothing, when the name is registered.
bool AddDepFile(const char *name, void *data, unsigned int bytes);
// False when the name is not registered or a vault still uses the image.
bool RemoveDepFile(const char *name);
// For an owner about to free the data: removes the record at once when no vault uses the image
// (true); else the record is never handed to a vault again and goes when its last user lets go.
bool RetireDepFile(const char *name);
// Makes, resolves and initialises the vault of the image; the registered vault when the name is
// taken (image unused, no reference added). Null for a refused image, with error set when given
// and nothing left registered. The caller holds the vault's first reference. With privateFile
// (the vault's own data file), the vault may depend on no other registered vault or image: one
// that does would read and patch another vault's data, and is refused.
Attrib::Vault *AddVault(const char *name, void *image, unsigned int bytes, Attrib::VaultError *error = nullptr,
                        const char *privateFile = nullptr);
// Drops the vault's entry (without releasing it) and the record of its image.
bool RemoveVault(const char *name);
// A vault that loaded without some of its records (its export policies refused them) is said once
// (DiscReportFileLeftOut), naming the file it came from and the first refused record; the game goes
// on without them. Nothing when the vault took every record.
// A pack whose vault images lie in another file than their data names that index file too.
void ReportRefusedRecords(const Attrib::Vault &vault, const char *fileName, const char *indexFile = nullptr);

// Image records and vault entries registered, retired ones included.
unsigned int CountAssetRecords();
// Number of vaults using the image of that name; -1 when it is not registered.
int GetDepFileRefCount(const char *name);
Attrib::Vault *FindVault(const char *name);

// Counts an image's use down; frees nothing.
class FileGarbageCollector : public Attrib::IGarbageCollector
{
  public:
    void ReleaseData(unsigned int assetId, void *data, unsigned int size) override;
};

// Releases one reference to the vault given as data.
class VaultGarbageCollector : public Attrib::IGarbageCollector
{
  public:
    void ReleaseData(unsigned int assetId, void *data, unsigned int size) override;
};

extern FileGarbageCollector gFileCollector;
extern VaultGarbageCollector gVaultCollector;
