#pragma once
// The data loaded once at start-up (the embedded bundle A, the global memory file, the global
// attribute vault, the global bundles and car packs), the loading screen shown meanwhile, and the
// front-end attribute vault, which is loaded with the front end and unloaded before a region
// loads. The global data stays loaded for the program's life. Main thread only; the loads block,
// servicing the file and resource layers while they wait.
#include "attrib/attrib_alloc.h"

namespace Attrib
{
class Vault;
}

// Bytes of the embedded bundle A, and of the chunks in it.
constexpr int GLOBAL_A_BUNDLE_SIZE = 89716;
constexpr int GLOBAL_A_CHUNKS_SIZE = 89588;
constexpr int HIGH_ATTRIB_ALLOC_SMALL_LIMIT = 1024;

void LoadGlobalAChunks();
void BootLoadingScreen();
void LoadGlobalChunks();

// The vault name in the pack (pack, packSize bytes, read from packName): its ".bin" copied into a
// block allocated with allocFlags (stored through binOut when given), both images registered,
// the vault made. Null, with a report and nothing left registered, when the pack is refused or
// holds no such vault. The caller frees the pack afterwards.
Attrib::Vault *InitializeSingleAttributeVault(void *pack, int packSize, const char *packName, const char *name,
                                              void **binOut, int allocFlags);
void LoadFrontEndVault(bool high);
// Gives a resource file the name it is known by once loaded (a container ".LZC" loads as ".BUN").
class ResourceFile;
void RenameResourceFile(ResourceFile *file, const char *filename);
void UnloadFrontEndVault();

// Attribute memory for the front-end vault loaded at start-up: small blocks from the small-object
// allocator, larger ones from the low end of pool 0, so the vault does not sit in the way of the
// blocks that stay.
class HighAttribAlloc : public IAttribAllocator
{
  public:
    void *Allocate(unsigned int bytes, const char *name) override;
    void Free(void *pointer, unsigned int bytes, const char *name) override;
};

extern Attrib::Vault *gDatabaseVault;
extern Attrib::Vault *sFrontEndVault;
extern void *sFrontEndVaultData;
extern bool sFrontEndVaultHigh;
extern bool FinishedLoadingGlobalSuccesful;
extern int CarLoaderPoolSizes[2]; // KB: one player, two players
extern const char *LoadingBootName;
extern const char *LoadingControllerScreenPackageName;
