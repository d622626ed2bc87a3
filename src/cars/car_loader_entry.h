#pragma once
// CarLoader (the one instance TheCarLoader): brings cars into memory for drawing. A caller hands
// it a RideInfo and gets a handle (from 1, never reused), polls IsLoaded and releases it with
// Unload. Each handle has a LoadedRideInfo record (at most 20, from a slot pool that never grows)
// with its car, wheel and skin; solid packs, texture packs and skin layers are shared records,
// counted by their users. Reads run one at a time through the streaming pack loaders and the
// resource loader; each completion runs ServiceLoading again. Everything lands in the loader's
// own "Cars" pool, carved from the track-streaming pool, where cars nobody uses stay cached
// (oldest first) until their room is needed. Main thread only.
#include "cars/car_effect_positions.h" // InitCarEffects, CloseCarEffects
#include "cars/car_loader.h"
#include "cars/car_loader_records.h"

class eStreamPackLoader;

class CarLoader
{
  public:
    enum eLoadingMode
    {
        MODE_FRONT_END = 0,
        MODE_LOADING_GAME = 1,
        MODE_IN_GAME = 2,
    };

    CarLoader() = default;
    CarLoader(const CarLoader &) = delete;
    CarLoader &operator=(const CarLoader &) = delete;

    // Loading modes and the pool.
    void SetLoadingMode(eLoadingMode mode, int twoPlayer);
    // bytes; 0 closes the pool. A pool that still holds cars in use is kept.
    void SetMemoryPoolSize(int bytes);

    // Callers' handles.
    // The handle of a new record for a copy of the ride; 0 (reported) when it cannot be made.
    int Load(RideInfo *ride);
    bool IsLoaded(int handle);
    void Unload(int handle);
    void BeginLoading(void (*callback)(unsigned int), unsigned int param);
    void UnloadEverything();
    void UnloadOverflowedResources();
    void UnloadAllSkinTemporaries();

    LoadedRideInfo *FindLoadedRideInfo(int handle);
    // Every Load makes a record of its own.
    LoadedRideInfo *FindLoadedRideInfo(RideInfo *) { return nullptr; }
    LoadedSolidPack *FindLoadedSolidPack(const char *filename);
    LoadedTexturePack *FindLoadedTexturePack(const char *filename);
    LoadedSkinLayer *FindLoadedSkinLayer(unsigned int nameHash);

    // Completions of the reads, through the bridges.
    void LoadedSolidPackCallback(LoadedSolidPack *pack);
    void LoadedTexturePackCallback(LoadedTexturePack *pack);
    void LoadedCarCallback();
    void LoadedWheelModelsCallback();
    void LoadedWheelTexturesCallback();
    void LoadedAllTexturesFromPackCallback();
    void LoadedSkinCallback();
    void LoadingDoneCallback();
    static void CallUserCallback(void *loader);

    // The loading state machine: runs until it starts a read or everything queued is loaded.
    void ServiceLoading();

    // Space in the "Cars" pool (car_loader_pool.cpp).
    // size bytes, wantedFree bytes free in total (0: size); true when a block of size fits.
    bool MakeSpaceInCarMemoryPool(int size, int wantedFree, bool fragmentationCheck);
    // For borrowers of the pool: waits for the car reads, then makes the space.
    bool MakeSpaceInPool(int size);
    // Frees one thing, the drastic steps allowed when asked; true when something was freed.
    bool RemoveSomethingFromCarMemoryPool(bool drastic);
    void UnloadUnallocatedRideInfos(int keep);
    bool DefragmentPool();
    bool DefragmentAllocation(void *block);
    bool AllocateDefragmentStorage();
    void FreeDefragmentStorage();
    // Gathers each car's blocks against its resource cost; prints nothing.
    void PrintMemoryUsage(bool force);
    int GetMemoryEntries(LoadedRideInfo *record, void **out, int max);

    // Records.
    LoadedRideInfo *AllocateRideInfo(RideInfo *ride, int isPlayerSkin);
    bool UnloadRideInfo(LoadedRideInfo *record, bool keepComplete);
    bool IsLoaded(LoadedRideInfo *record);
    LoadedSolidPack *AllocateSolidPack(const char *filename);
    LoadedTexturePack *AllocateTexturePack(const char *filename, int maxHeaderSize);
    LoadedSkinLayer *AllocateSkinLayer(unsigned int nameHash);
    // The shared layers of the hashes (0s skipped) into layers; returns how many it holds.
    int AllocateSkinLayers(LoadedSkinLayer **layers, int maxLayers, const unsigned int *hashes, int count);
    // Gives back one use of each layer; writes the hashes of loaded layers left without users (to
    // unload) and returns their number.
    int UnloadSkinLayers(LoadedSkinLayer **layers, int count, unsigned int *unloadHashes);
    void UnloadSolidPack(LoadedSolidPack *pack);
    void UnloadTexturePack(LoadedTexturePack *pack);
    int UnloadSkinPerms(LoadedSkin *skin);
    int UnloadSkinTemporaries(LoadedSkin *skin, bool force);
    void UnloadSkin(LoadedSkin *skin);
    void UnloadWheel(LoadedWheel *wheel);
    void UnloadCar(LoadedCar *car);

    // Steps of ServiceLoading.
    // Each true when a read started.
    bool LoadSolidPack(LoadedSolidPack *pack, bool streaming);
    bool LoadCar(LoadedCar *car);
    bool LoadTexturePack(LoadedTexturePack *pack, bool carPool);
    bool LoadSkin(LoadedSkin *skin, bool perm);
    int CompositeSkin(LoadedSkin *skin);

    void (*pCallback)(unsigned int) = nullptr;
    unsigned int Param = 0;
    eLoadingMode LoadingMode = MODE_FRONT_END;
    int InFrontEndFlag = 0;
    int TwoPlayerFlag = 0;
    int LoadingInProgress = 0;     // 1: a read is outstanding; 2: the user callback is queued
    float StartLoadingTime = 0.0f; // s, debug real time
    int NumLoadedRideInfos = 0;
    int NumAllocatedRideInfos = 0;
    int MayNeedDefragmentation = 0; // frees since the last defragmentation
    bTList<LoadedSolidPack> LoadedSolidPackList;
    bTList<LoadedTexturePack> LoadedTexturePackList;
    bTList<LoadedSkinLayer> LoadedSkinLayerList;
    bTList<LoadedRideInfo> LoadedRideInfoList; // least recently used first
    void *MemoryPoolMem = nullptr;
    int MemoryPoolSize = 0; // bytes asked for
    int NumLoadingSkinLayers = 0;
    LoadedSkinLayer *LoadingSkinLayers[kMaxLoadingSkinLayers] = {};

  private:
    // The pool the car's reads go to: "Cars", or the main pool while there is none.
    static int CarPool();
    void OpenMemoryPool(int bytes);
    void CloseMemoryPool();
    void WaitForLoadingToFinish();
    void MakeRoomForEntries(eStreamPackLoader &loader, unsigned int *hashes, int count);
    bool LoadWheelModels();
    bool LoadWheelTextures();
    bool LoadSharedCarTextures();
    bool ServiceRideInfo(LoadedRideInfo *record);
    void FinishSharedCarTextures();
    bool GiveUpPermanentSkins(bool skipHighPriority);
    // Permanent textures given up for room are asked again.
    void RefillSkinPerms(LoadedSkin *skin);
    void MoveBlocks(void **blocks, int count, uintptr_t probe);
};

extern CarLoader TheCarLoader;

// Run once the global car packs are loaded (with the ride info).
void GenerateMissingCarParts();
