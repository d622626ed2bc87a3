#pragma once
// An attribute vault: the object made from one loaded vault image, holding the data that its
// classes and collections point into. Classes, vault collections and dependent vaults each hold a
// reference; the vault is destroyed when the last one goes. Main thread only.
#include <cstdint>

namespace Attrib
{
// TODO: vault loading completes this: construction from an image, dependencies, pointer
// fix-ups, exports and their policies, clean and deinitialise before destruction.
class Vault
{
  public:
    Vault() = default;
    Vault(const Vault &) = delete;
    Vault &operator=(const Vault &) = delete;

    void AddRef() { ++mRefCount; }
    // Destroys the vault when the last reference goes.
    void Release();
    bool IsReferenced() const { return mRefCount != 0; }
    uint32_t GetRefCount() const { return mRefCount; }

  private:
    ~Vault() = default;

    uint32_t mRefCount = 1;
};
} // namespace Attrib
