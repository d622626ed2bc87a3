#pragma once
// The vault pack file: several vaults' ".bin" and ".vlt" images behind a little-endian header and
// entry table and a block of vault names. Open converts the header and entries to the processor's
// order in place (once per buffer) and checks every entry against the pack's size; the images are
// used as they stand. A pack comes from disc: a bad one is refused with an error naming the file,
// the entry and the offset. Main thread only.
#include <cstdint>

namespace Attrib
{
class Vault;
struct VaultError;
} // namespace Attrib

struct AttribVaultPackHeader
{
    uint8_t mMagic[4]; // not converted, not tested
    uint32_t mNumEntries;
    uint32_t mStringBlockOffset; // from the start of the pack
    uint32_t mStringBlockSize;
};
static_assert(sizeof(AttribVaultPackHeader) == 16, "AttribVaultPackHeader is 16 bytes");

struct AttribVaultPackEntry
{
    uint32_t mVaultNameOffset; // into the string block
    uint32_t mBinSize;
    uint32_t mVltSize;
    uint32_t mBinOffset; // from the start of the pack
    uint32_t mVltOffset;
};
static_assert(sizeof(AttribVaultPackEntry) == 20, "AttribVaultPackEntry is 20 bytes");

class AttribVaultPackImage
{
  public:
    // pack must stay in place while its vaults load (the ".vlt" images are used in it).
    bool Open(void *pack, unsigned int bytes, const char *fileName, Attrib::VaultError *error = nullptr);

    unsigned int GetNumEntries() const { return mHeader ? mHeader->mNumEntries : 0; }
    // Index of the entry with exactly that name, or -1.
    int FindEntry(const char *vaultName) const;
    const AttribVaultPackEntry &GetEntry(unsigned int index) const { return mEntries[index]; }
    const char *GetVaultName(unsigned int index) const;
    const void *GetBinData(unsigned int index) const;
    void *GetVltData(unsigned int index) const;
    const char *GetFileName() const { return mFileName; }

  private:
    bool CheckEntry(unsigned int index, Attrib::VaultError &error) const;

    unsigned char *mPack = nullptr;
    unsigned int mBytes = 0;
    const char *mFileName = "";
    AttribVaultPackHeader *mHeader = nullptr;
    AttribVaultPackEntry *mEntries = nullptr;
};

// Registers the vault of that name: its ".bin" image copied into binCopy (the entry's mBinSize
// bytes, kept by the caller for as long as the vault lives) as "%s.bin", its ".vlt" image in
// place as "%s.vlt". Null when the name is missing or the vault is refused (nothing left
// registered). The pack may be freed once this returns.
Attrib::Vault *AddPackedVault(const AttribVaultPackImage &pack, const char *vaultName, void *binCopy,
                              Attrib::VaultError *error = nullptr);
