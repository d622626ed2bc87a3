/*
 * Loads the start-up data in a fixed order and manages a second attribute vault that comes and
 * goes with the front end. During start-up LoadGlobalAChunks, BootLoadingScreen and
 * LoadGlobalChunks run in that order; the last one starts loads in groups and waits between
 * groups. Both attribute vaults are made by InitializeSingleAttributeVault from a pack that its
 * caller reads and frees, and LoadGlobalChunks stops the program when either cannot be made.
 * LoadFrontEndVault leaves the vault, its data block and the allocator choice in three globals,
 * from which UnloadFrontEndVault undoes the load.
 */
#include "main/global_load.h"
#include "main/main_program.h"

#include "attrib/asset.h"
#include "attrib/database.h"
#include "attrib/vault.h"
#include "attrib/vault_pack.h"
#include "audio/loading_sound_entry.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/fastmem.h"
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "cars/car_loader_entry.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "data/vm_file.h"
#include "input/joylog.h"
#include "main/build_region.h"
#include "main/config_item.h"
#include "main/game_flow.h"
#include "main/loading_trace.h"
#include "main/region_load.h"
#include "render/loading_render_entry.h"
#include "render/stream_pack.h"
#include "track/track_streamer.h"
#include "ui/loading_fe_entry.h"

#include <cstdint>
#include <cstring>

Attrib::Vault *gDatabaseVault = nullptr;
Attrib::Vault *sFrontEndVault = nullptr;
// The block InitializeSingleAttributeVault allocated for the vault. It is owned here until
// UnloadFrontEndVault frees it, and is null for a vault whose binary part is empty.
void *sFrontEndVaultData = nullptr;
bool sFrontEndVaultHigh = false;
bool FinishedLoadingGlobalSuccesful = false;
int CarLoaderPoolSizes[2] = {3500, 1750};
const char *LoadingBootName = "loading_boot.fng";
const char *LoadingControllerScreenPackageName = "Loading_Controller.fng";

namespace
{
// The data build puts the bundle's chunks here; until it does the bundle is one padding chunk.
struct EmbeddedGlobalA
{
    // Writes a chunk header of id 0 whose size leaves out the header itself: 89588 - 8 = 89580. A
    // walk over GLOBAL_A_CHUNKS_SIZE bytes therefore ends exactly at the end of this one chunk.
    EmbeddedGlobalA()
    {
        uint32_t header[2] = {0, GLOBAL_A_CHUNKS_SIZE - static_cast<uint32_t>(sizeof(header))};
        memcpy(Bytes, header, sizeof(header));
    }
    // The array is 128 bytes longer than the chunks (89716 - 89588), which leaves room for
    // LoadGlobalAChunks to shift them by up to 127 bytes.
    unsigned char Bytes[GLOBAL_A_BUNDLE_SIZE] = {};
};
EmbeddedGlobalA sGlobalABundle;

constexpr int kPackAllocFlags = 0x1040;
constexpr unsigned int kLoadingTextureHash = 0xAB0E817D;
constexpr unsigned int kBootAmericaObjectHash = 0x855F83BA;
constexpr int kEmergencyTrackPoolSaving = 0x80000;
constexpr int kEmergencyCarPoolSaving = 0x40000;
constexpr int kTrackStreamerPoolExtra = 0x4CF400;
constexpr int kTrackStreamerPoolAlignment = 0x2000; // the block's flags: pool 0, 128-byte alignment

const char *const kGlobalCarTexturePacks[] = {"CARS\\TEXTURES.BIN", "CARS\\WHEELS\\TEXTURES.BIN"};
const char *const kGlobalCarSolidPacks[] = {
    "CARS\\WHEELS\\GEOMETRY.BIN",
    "CARS\\SPOILER\\GEOMETRY.BIN",
    "CARS\\SPOILER_WIDE\\GEOMETRY.BIN",
    "CARS\\SPOILER_HATCH\\GEOMETRY.BIN",
    "CARS\\SPOILER_REARENGINE\\GEOMETRY.BIN",
    "CARS\\ROOF\\GEOMETRY.BIN",
};

HighAttribAlloc TheHighAttribAlloc;

// Callers follow this with WaitForResourceLoadingComplete before they depend on the contents, so
// several files can be requested together. The result can be null, which LoadGlobalChunks checks
// before touching the file.
ResourceFile *LoadNamedResourceFile(const char *filename, ResourceFileType type, int flags)
{
    LoadingTrace("LoadResourceFile", filename);
    return LoadResourceFile(filename, type, flags, nullptr, nullptr, 0, 0);
}

// Recorded on the input recording's configuration channel: a replay made with other disc contents
// cannot be followed, so it ends and the game goes on live.
void CheckDiscMatchesRecording()
{
    const unsigned int present = bFileExists("TRACKS/L2RA_Sunset.BUN") ? 1 : 0;
    if (!Joylog::IsCapturing() && !Joylog::IsReplaying())
        return;
    // A capture and a replay must both reach this call, with the same width and channel, or the
    // later reads of that channel would be out of step.
    const unsigned int recorded = Joylog::AddOrGetData(present, 8, JOYLOG_CHANNEL_CONFIG);
    if (Joylog::IsReplaying() && recorded != present)
    {
        bReleasePrintf("LoadGlobalChunks: the replay was recorded from other disc contents; replay ends\n");
        Joylog::BreakOffReplay();
    }
}
} // namespace

// The new name is allocated before the old one is released, so filename may point at the file's
// own current name. A null file is ignored.
void RenameResourceFile(ResourceFile *file, const char *filename)
{
    if (!file)
        return;
    const char *old = file->Filename;
    file->Filename = bAllocateSharedString(filename);
    bFreeSharedString(old);
}

// Rounds the array's address up to a multiple of 128 and moves the chunks there: an address ending
// in 0x10 becomes one ending in 0x80, a shift of 112 bytes. The two ranges overlap, hence memmove.
// Call it once, because after a shift the array's start no longer holds the chunks in their
// original places.
void LoadGlobalAChunks()
{
    unsigned char *start = sGlobalABundle.Bytes;
    unsigned char *aligned =
        reinterpret_cast<unsigned char *>((reinterpret_cast<uintptr_t>(start) + 127) & ~static_cast<uintptr_t>(127));
    memmove(aligned, start, GLOBAL_A_CHUNKS_SIZE);
    LoadEmbeddedChunks(reinterpret_cast<bChunk *>(aligned), GLOBAL_A_CHUNKS_SIZE, "Embedded GlobalA.bun");
    WaitForResourceLoadingComplete();
}

void BootLoadingScreen()
{
    if (cFEng::mInstance && !cFEng::mInstance->IsPackagePushed(LoadingBootName))
        LOADING_CALL(cFEng::mInstance->QueuePackageSwitch(LoadingBootName, 0, 0, false));
    if (!BuildRegion::IsAmerica())
        LOADING_CALL(FEngSetInvisible(FEngFindObject(LoadingBootName, kBootAmericaObjectHash)));
    // The main loop is not running yet, so the screen gets its one update and its one drawn frame
    // here.
    LOADING_CALL(FEManager::Get()->Update());
    LOADING_CALL(eDisplayFrame());
}

// Runs to the end before start-up goes on. The global memory file is loaded first and released
// only after the queued file reads have finished, so it is present during the loads in between.
void LoadGlobalChunks()
{
    LoadingTrace("LoadMemoryFile", "Global\\GlobalMemoryFile.bin");
    GlobalMemoryFile = LoadMemoryFile("Global\\GlobalMemoryFile.bin");
    BlockUntilMemoryFileLoaded(GlobalMemoryFile);
    LOADING_CALL(InitLocalization());

    const char *attributes = "GLOBAL\\ATTRIBUTES.BIN";
    LoadingTrace("bGetFile", attributes);
    int packSize = 0;
    if (void *pack = bGetFile(attributes, &packSize, kPackAllocFlags))
    {
        // No binOut is passed because this vault stays for the program's life, so its block is
        // never handed back.
        gDatabaseVault =
            InitializeSingleAttributeVault(pack, packSize, attributes, "db", nullptr, GetVirtualMemoryAllocParams());
        bFree(pack);
        if (!gDatabaseVault)
            MainStopOnMissingDiscFile(attributes, "no usable \"db\" vault in it");
    }
    else
        MainStopOnMissingDiscFile(attributes, "no such file");

    ResourceFile *globalB = LoadNamedResourceFile("GLOBAL\\GLOBALB.LZC", RESOURCE_FILE_GLOBAL, 9);
    if (globalB)
        globalB->SetRequired();
    // The file goes by the .BUN name from here on, which is why the error report below spells out
    // the .LZC name that is on the disc.
    RenameResourceFile(globalB, "GLOBAL\\GLOBALB.BUN");
    LoadingTrace("LoadFileIntoVirtualMemory", "GLOBAL\\GLOBALB_VM_NGC.LZC");
    TheRegionLoader.pResourceGlobalB_VM = LoadFileIntoVirtualMemory("GLOBAL\\GLOBALB_VM_NGC.LZC", true, false);

    LoadNamedResourceFile("CARS\\BRAKES\\GEOMETRY.BIN", RESOURCE_FILE_CAR, 0);
    LoadNamedResourceFile("CARS\\BRAKES\\TEXTURES.BIN", RESOURCE_FILE_CAR, 0);
    WaitForResourceLoadingComplete();
    // LoadError is looked at only after the wait, when the load has had its chance to fail.
    if (globalB && globalB->LoadError != RESOURCE_FILE_ERROR_NONE)
        MainStopOnRefusedDiscFile("GLOBAL\\GLOBALB.LZC", ResourceFileErrorText(globalB->LoadError));

    LoadingTrace("eLoadStreamingTexturePack", "GLOBAL\\DYNTEX.BIN");
    eLoadStreamingTexturePack("GLOBAL\\DYNTEX.BIN", nullptr, nullptr, 0);
    LOADING_CALL(eWaitForStreamingTexturePackLoading("GLOBAL\\DYNTEX.BIN"));
    LOADING_CALL(LoadCurrentLanguage());

    LoadNamedResourceFile(eIsWidescreen() ? "GLOBAL\\WIDESCREEN_GLOBAL.BUN" : "GLOBAL\\THINSCREEN_GLOBAL.BUN",
                          RESOURCE_FILE_GLOBAL, 0);

    // Streams the loading texture only if it cannot be found already. The call takes an array of
    // hashes, so the single one is passed by address with a count of 1.
    if (!GetTextureInfo(kLoadingTextureHash, 0, 0))
    {
        unsigned int hash = kLoadingTextureHash;
        LOADING_CALL(eLoadStreamingTexture(&hash, 1, nullptr, nullptr, 0));
    }
    WaitForResourceLoadingComplete();
    LOADING_CALL(eDisplayFrame());

    for (const char *pack : kGlobalCarTexturePacks)
    {
        LoadingTrace("eLoadStreamingTexturePack", pack);
        eLoadStreamingTexturePack(pack, nullptr, nullptr, 0);
    }
    for (const char *pack : kGlobalCarSolidPacks)
    {
        LoadingTrace("eLoadStreamingSolidPack", pack);
        eLoadStreamingSolidPack(pack, nullptr, nullptr, 0);
    }
    // Two texture packs and six solid packs have been requested by now. These waits name no pack,
    // unlike the one for DYNTEX.BIN above.
    LOADING_CALL(eWaitForStreamingTexturePackLoading(nullptr));
    LOADING_CALL(eWaitForStreamingSolidPackLoading(nullptr));
    WaitForResourceLoadingComplete();

    // Set before the car parts, the pools, the sound load and the front-end vault are dealt with,
    // so true does not mean that LoadGlobalChunks has returned.
    FinishedLoadingGlobalSuccesful = true;
    LOADING_CALL(GenerateMissingCarParts());

    // Sizes are in bytes, from the one-player entry in KB: the car pool is 3500 * 1024 = 3584000
    // and the streaming pool is that plus 0x4CF400, 8627200.
    int trackPool = CarLoaderPoolSizes[0] * 1024 + kTrackStreamerPoolExtra;
    int carPool = CarLoaderPoolSizes[0] * 1024;
    // With the savings taken off, the streaming pool is 8102912 bytes and the car pool 3321856.
    if (EmergencySaveMemory)
    {
        trackPool -= kEmergencyTrackPoolSaving;
        carPool -= kEmergencyCarPoolSaving;
    }
    // A main pool too small for the streaming block (a reduced-memory run) leaves the streamer
    // without a pool, reported, instead of halting in bMalloc: nothing streams, lending uses pool 0.
    if (bLargestMalloc(kTrackStreamerPoolAlignment) >= trackPool)
        LOADING_CALL(TheTrackStreamer.InitMemoryPool(trackPool));
    else
        bReleasePrintf("LoadGlobalChunks: no room for the %d-byte streaming pool\n", trackPool);
    AllowCompressedStreamingTexturesInThisPoolNum = TRACK_STREAMER_MEMORY_POOL;
    LOADING_CALL(TheCarLoader.SetMemoryPoolSize(carPool));

    LOADING_CALL(InitializeSoundLoad());
    BlockWhileQueuedFileBusy();
    UnloadMemoryFile(GlobalMemoryFile);
    GlobalMemoryFile = nullptr;

    CheckDiscMatchesRecording();
    LoadFrontEndVault(true);
    // LoadFrontEndVault only reports a failure and returns, so the global pointer is what tells
    // whether it worked.
    if (!sFrontEndVault)
        MainStopOnRefusedDiscFile("GLOBAL\\FE_ATTRIB.BIN", "no usable \"frontend\" vault in it");
}

Attrib::Vault *InitializeSingleAttributeVault(void *pack, int packSize, const char *packName, const char *name,
                                              void **binOut, int allocFlags)
{
    AttribVaultPackImage image;
    Attrib::VaultError error;
    if (packSize <= 0 || !image.Open(pack, static_cast<unsigned int>(packSize), packName, &error))
    {
        bReleasePrintf("InitializeSingleAttributeVault: %s refused: %s\n", packName, error.mText);
        return nullptr;
    }
    int index = image.FindEntry(name);
    if (index < 0)
    {
        bReleasePrintf("InitializeSingleAttributeVault: %s holds no vault \"%s\"\n", packName, name);
        return nullptr;
    }
    // A vault with an empty binary part gets no block, and a null pointer is passed on for it.
    // Null is therefore a failed allocation only when binSize is not zero.
    unsigned int binSize = image.GetEntry(static_cast<unsigned int>(index)).mBinSize;
    void *bin = binSize ? bMalloc(static_cast<int>(binSize), allocFlags) : nullptr;
    Attrib::Vault *vault = AddPackedVault(image, name, bin, &error);
    if (!vault)
    {
        bReleasePrintf("InitializeSingleAttributeVault: %s: %s\n", packName, error.mText);
        // Nothing took the block over, so it is released here. binOut is left untouched on
        // failure, so the caller's variable has to hold null beforehand.
        if (bin)
            bFree(bin);
        return nullptr;
    }
    // Refused records are reported but do not fail the load; the vault is still returned.
    ReportRefusedRecords(*vault, packName);
    if (binOut)
        *binOut = bin;
    return vault;
}

// Does nothing while a front-end vault is loaded, even if high differs from the earlier call. A
// failed load leaves sFrontEndVault null, so a later call tries again.
void LoadFrontEndVault(bool high)
{
    if (sFrontEndVault)
        return;
    const char *packName = "GLOBAL\\FE_ATTRIB.BIN";
    LoadingTrace("bGetFile", packName);
    int packSize = 0;
    void *pack = bGetFile(packName, &packSize, high ? 0x1000 : kPackAllocFlags);
    if (!pack)
    {
        bReleasePrintf("LoadFrontEndVault: cannot read %s\n", packName);
        return;
    }
    // Kept for UnloadFrontEndVault, which has to select the same allocator again.
    sFrontEndVaultHigh = high;
    // The override covers only the making of the vault and is put back whether or not that worked,
    // so later attribute allocations do not land in TheHighAttribAlloc.
    IAttribAllocator *previous = high ? AttribAlloc::OverrideAllocator(&TheHighAttribAlloc) : nullptr;
    sFrontEndVault = InitializeSingleAttributeVault(pack, packSize, packName, "frontend", &sFrontEndVaultData,
                                                    GetVirtualMemoryAllocParams() | (high ? ALLOC_FLAG_TOP : 0));
    if (high)
        AttribAlloc::OverrideAllocator(previous);
    bFree(pack);
}

void UnloadFrontEndVault()
{
    if (!sFrontEndVault)
        return;
    // What was allocated through TheHighAttribAlloc has to be freed through it, so the override
    // stays in place until the teardown is finished.
    IAttribAllocator *previous = sFrontEndVaultHigh ? AttribAlloc::OverrideAllocator(&TheHighAttribAlloc) : nullptr;
    if (gDatabaseVault)
        gDatabaseVault->Clean();
    sFrontEndVault->Deinitialize();
    if (Attrib::Database::sThis)
        Attrib::Database::sThis->CollectGarbage();
    sFrontEndVault->Release();
    // Both registrations go before the data block is freed, so neither is left behind for memory
    // that is gone.
    RemoveVault("frontend.vlt");
    RemoveDepFile("frontend.bin");
    if (sFrontEndVaultData)
        bFree(sFrontEndVaultData);
    if (sFrontEndVaultHigh)
        AttribAlloc::OverrideAllocator(previous);
    sFrontEndVaultHigh = false;
    sFrontEndVault = nullptr;
    // Must be null again, since a load that fails later does not write it.
    sFrontEndVaultData = nullptr;
}

// A request of 1024 bytes goes to gFastMem, one of 1025 to bMalloc. Only the larger kind is
// cleared here, and it returns null when bMalloc does.
void *HighAttribAlloc::Allocate(unsigned int bytes, const char *name)
{
    if (bytes <= HIGH_ATTRIB_ALLOC_SMALL_LIMIT)
        return gFastMem.Alloc(bytes, name);
    void *block = bMalloc(static_cast<int>(bytes), ALLOC_FLAG_TOP);
    if (block)
        memset(block, 0, bytes);
    return block;
}

// The size alone decides which allocator gets the block back, so bytes must be the figure given to
// Allocate. Passing 1000 for a block of 2000 would hand a bMalloc block to gFastMem.
void HighAttribAlloc::Free(void *pointer, unsigned int bytes, const char *name)
{
    if (bytes <= HIGH_ATTRIB_ALLOC_SMALL_LIMIT)
        gFastMem.Free(pointer, bytes, name);
    else
        bFree(pointer);
}
