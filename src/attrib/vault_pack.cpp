/*
 * Turns a raw vault pack buffer into a checked entry table, then registers single vaults out of
 * it. Open converts and tests everything once; the lookups and getters after it do plain pointer
 * arithmetic with no tests of their own, so they rely on Open having returned true and on indices
 * below GetNumEntries. AddPackedVault finds an entry by name and hands its two images to the
 * attribute system, the bin as a copy and the vlt in place.
 */
#include "attrib/vault_pack.h"

#include "attrib/asset.h"
#include "attrib/vault.h"
#include "base/bmath.h"

#include <cstdio>
#include <cstring>

namespace
{
// "%s.bin" / "%s.vlt" of a vault name; false when it does not fit.
bool ImageName(char *out, size_t size, const char *vaultName, const char *extension)
{
    const int n = snprintf(out, size, "%s.%s", vaultName, extension);
    // snprintf returns the length it wanted to write, so a result equal to size already means a
    // cut name. With the 128-byte buffers below, a vault name of 123 characters still fits (123 +
    // 4 + terminator).
    return n > 0 && static_cast<size_t>(n) < size;
}
} // namespace

bool AttribVaultPackImage::Open(void *pack, unsigned int bytes, const char *fileName, Attrib::VaultError *error)
{
    Attrib::VaultError local;
    Attrib::VaultError &e = error ? *error : local;
    mPack = static_cast<unsigned char *>(pack);
    mBytes = bytes;
    // Only the pointer is kept, so the caller's string must outlive this image: later errors print
    // it through GetFileName.
    mFileName = fileName ? fileName : "";
    mHeader = nullptr;
    mEntries = nullptr;
    // The header and entries are accessed as 32-bit words in the buffer itself, hence the 4-byte
    // alignment test before the first access.
    if (mPack == nullptr || bytes < sizeof(AttribVaultPackHeader) || (reinterpret_cast<uintptr_t>(mPack) & 3u) != 0)
    {
        e.Set(Attrib::kVaultBadPack, 0, "%s: %u bytes are no vault pack", mFileName, bytes);
        return false;
    }
    AttribVaultPackHeader *header = reinterpret_cast<AttribVaultPackHeader *>(mPack);
    bEndianSwap32(&header->mNumEntries);
    bEndianSwap32(&header->mStringBlockOffset);
    bEndianSwap32(&header->mStringBlockSize);
    // Computed in 64 bits because the count comes from the file: 214748365 entries of 20 bytes are
    // 4294967300 bytes, which would wrap to 4 in 32 bits and pass the test. Three entries end at
    // 16 + 3 * 20 = 76.
    const uint64_t entriesEnd =
        sizeof(AttribVaultPackHeader) + uint64_t(header->mNumEntries) * sizeof(AttribVaultPackEntry);
    if (entriesEnd > bytes)
    {
        e.Set(Attrib::kVaultBadPack, 4, "%s: %u entries do not fit the %u-byte pack", mFileName, header->mNumEntries,
              bytes);
        return false;
    }
    // Widened for the same reason: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10. A block
    // ending exactly at the end of the pack is accepted.
    if (uint64_t(header->mStringBlockOffset) + header->mStringBlockSize > bytes)
    {
        e.Set(Attrib::kVaultBadPack, 8, "%s: name block of %u bytes at offset %u lies outside the %u-byte pack",
              mFileName, header->mStringBlockSize, header->mStringBlockOffset, bytes);
        return false;
    }
    AttribVaultPackEntry *entries = reinterpret_cast<AttribVaultPackEntry *>(mPack + sizeof(AttribVaultPackHeader));
    for (uint32_t i = 0; i < header->mNumEntries; ++i)
    {
        AttribVaultPackEntry &entry = entries[i];
        bEndianSwap32(&entry.mVaultNameOffset);
        bEndianSwap32(&entry.mBinSize);
        bEndianSwap32(&entry.mVltSize);
        bEndianSwap32(&entry.mBinOffset);
        bEndianSwap32(&entry.mVltOffset);
    }
    // CheckEntry and the getters read through these members, so they are set before the checks run
    // and cleared again on a bad entry. After a refusal GetNumEntries is 0 and FindEntry gives -1.
    mHeader = header;
    mEntries = entries;
    for (uint32_t i = 0; i < header->mNumEntries; ++i)
    {
        if (!CheckEntry(i, e))
        {
            mHeader = nullptr;
            mEntries = nullptr;
            return false;
        }
    }
    return true;
}

bool AttribVaultPackImage::CheckEntry(unsigned int index, Attrib::VaultError &error) const
{
    const AttribVaultPackEntry &entry = mEntries[index];
    // Byte offset of the entry in the pack, for the error report: entry 2 is at 16 + 2 * 20 = 56.
    const uint32_t at = static_cast<uint32_t>(sizeof(AttribVaultPackHeader) + index * sizeof(AttribVaultPackEntry));
    const unsigned char *names = mPack + mHeader->mStringBlockOffset;
    const uint32_t namesSize = mHeader->mStringBlockSize;
    // The range test comes first so that the length given to memchr cannot wrap below zero.
    // Finding a terminator inside the block is what lets FindEntry run strcmp on the name.
    if (entry.mVaultNameOffset >= namesSize ||
        memchr(names + entry.mVaultNameOffset, 0, namesSize - entry.mVaultNameOffset) == nullptr)
    {
        error.Set(Attrib::kVaultBadPack, at, "%s: entry %u (offset %u) has its name outside the name block", mFileName,
                  index, at);
        return false;
    }
    if (uint64_t(entry.mBinOffset) + entry.mBinSize > mBytes || uint64_t(entry.mVltOffset) + entry.mVltSize > mBytes)
    {
        error.Set(Attrib::kVaultBadPack, at,
                  "%s: entry %u (offset %u): images (bin %u bytes at %u, vlt %u bytes at %u) lie outside the %u-byte "
                  "pack",
                  mFileName, index, at, entry.mBinSize, entry.mBinOffset, entry.mVltSize, entry.mVltOffset, mBytes);
        return false;
    }
    // The ".vlt" image is used in place: its words must be aligned.
    if ((entry.mVltOffset & 3u) != 0)
    {
        error.Set(Attrib::kVaultBadPack, at, "%s: entry %u (offset %u): vlt image at %u is off a 4-byte boundary",
                  mFileName, index, at, entry.mVltOffset);
        return false;
    }
    return true;
}

// Linear search; the first of several equal names wins. A null name, or an image that is not open,
// gives -1.
int AttribVaultPackImage::FindEntry(const char *vaultName) const
{
    for (unsigned int i = 0; vaultName && i < GetNumEntries(); ++i)
    {
        if (strcmp(GetVaultName(i), vaultName) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

const char *AttribVaultPackImage::GetVaultName(unsigned int index) const
{
    return reinterpret_cast<const char *>(mPack + mHeader->mStringBlockOffset + mEntries[index].mVaultNameOffset);
}

const void *AttribVaultPackImage::GetBinData(unsigned int index) const
{
    return mPack + mEntries[index].mBinOffset;
}

void *AttribVaultPackImage::GetVltData(unsigned int index) const
{
    return mPack + mEntries[index].mVltOffset;
}

Attrib::Vault *AddPackedVault(const AttribVaultPackImage &pack, const char *vaultName, void *binCopy,
                              Attrib::VaultError *error)
{
    Attrib::VaultError local;
    Attrib::VaultError &e = error ? *error : local;
    const int index = pack.FindEntry(vaultName);
    if (index < 0)
    {
        e.Set(Attrib::kVaultMissing, 0, "%s: no vault \"%s\"", pack.GetFileName(), vaultName ? vaultName : "");
        return nullptr;
    }
    const AttribVaultPackEntry &entry = pack.GetEntry(static_cast<unsigned int>(index));
    char binName[128];
    char vltName[128];
    if (!ImageName(binName, sizeof(binName), vaultName, "bin") ||
        !ImageName(vltName, sizeof(vltName), vaultName, "vlt"))
    {
        e.Set(Attrib::kVaultMissing, 0, "%s: vault name \"%s\" is too long", pack.GetFileName(), vaultName);
        return nullptr;
    }
    // An entry with an empty bin image needs no memory, so a null binCopy is accepted for it and
    // the copy below is skipped.
    if (entry.mBinSize != 0 && binCopy == nullptr)
    {
        e.Set(Attrib::kVaultBadImage, 0, "%s: vault \"%s\" has no memory for its bin image", pack.GetFileName(),
              vaultName);
        return nullptr;
    }
    if (entry.mBinSize)
        memcpy(binCopy, pack.GetBinData(static_cast<unsigned int>(index)), entry.mBinSize);
    const bool addedBin = AddDepFile(binName, binCopy, entry.mBinSize);
    Attrib::Vault *vault = AddVault(vltName, pack.GetVltData(static_cast<unsigned int>(index)), entry.mVltSize, &e);
    // Undoes the bin registration only if this call made it, so a refused vault does not take away
    // a file that AddDepFile did not report as added here.
    if (vault == nullptr && addedBin)
        RemoveDepFile(binName);
    return vault;
}
