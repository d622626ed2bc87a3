/*
 * Reads the pieces of requested cars one after another, driven by completion callbacks.
 * ServiceLoading finds the next queued piece, marks it loading, starts its read and returns; when
 * the read ends, a bridge function calls the matching member, which turns loading states to loaded
 * and services again through LoadingDoneCallback. Progress is kept in the load states of records,
 * packs and skin layers, so a pass resumes where the last one stopped. LoadingInProgress is 1
 * during a read and 2 while the user callback waits. Batches shared by several cars go ahead of
 * the separate records.
 */
#include "cars/car_loader_entry.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "cars/car_info.h"
#include "data/bfile.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "render/solids.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "track/track_streamer.h"

namespace
{
const char kSharedCarTexturePack[] = "CARS\\TEXTURES.BIN";
constexpr int kCarLoaderQueuedFilePriority = 4;

// The queued-file priority of the car reads while ServiceLoading runs.
class QueuedFilePriorityHold
{
  public:
    // The old default is saved here and put back by the destructor, so the early returns in
    // ServiceLoading cannot leave the car priority in force for other reads.
    QueuedFilePriorityHold() : mSaved(QueuedFileDefaultPriority)
    {
        QueuedFileDefaultPriority = kCarLoaderQueuedFilePriority;
        ++sDepth;
    }
    ~QueuedFilePriorityHold()
    {
        --sDepth;
        QueuedFileDefaultPriority = mSaved;
    }
    // A copy would restore the saved default a second time, possibly over a value set in between.
    QueuedFilePriorityHold(const QueuedFilePriorityHold &) = delete;
    QueuedFilePriorityHold &operator=(const QueuedFilePriorityHold &) = delete;

  private:
    static inline int sDepth = 0;
    int mSaved;
};

// The completion bridges: each read's callback reaches the member of TheCarLoader.
void LoadedSolidPackCallbackBridge(void *pack)
{
    TheCarLoader.LoadedSolidPackCallback(static_cast<LoadedSolidPack *>(pack));
}
void LoadedTexturePackCallbackBridge(void *pack)
{
    TheCarLoader.LoadedTexturePackCallback(static_cast<LoadedTexturePack *>(pack));
}
void LoadedCarCallbackBridge(void *)
{
    TheCarLoader.LoadedCarCallback();
}
void LoadedWheelModelsCallbackBridge(void *)
{
    TheCarLoader.LoadedWheelModelsCallback();
}
void LoadedWheelTexturesCallbackBridge(void *)
{
    TheCarLoader.LoadedWheelTexturesCallback();
}
void LoadedAllTexturesFromPackCallbackBridge(void *)
{
    TheCarLoader.LoadedAllTexturesFromPackCallback();
}
void LoadedSkinCallbackBridge(void *)
{
    TheCarLoader.LoadedSkinCallback();
}

} // namespace

// --- Loading ---

void CarLoader::LoadingDoneCallback()
{
    // Cleared before servicing, because ServiceLoading may start the next read at once and set it
    // to 1 again.
    LoadingInProgress = 0;
    ServiceLoading();
}

void CarLoader::CallUserCallback(void *param)
{
    CarLoader *loader = static_cast<CarLoader *>(param);
    if (loader->LoadingInProgress == 1)
    {
        // Loading was asked again while the callback was queued: it reports once that is done.
        loader->LoadingDoneCallback();
        return;
    }
    void (*callback)(unsigned int) = loader->pCallback;
    const unsigned int userParam = loader->Param;
    // The pointer is taken and cleared before the call, so a callback that asks for another load
    // can register a new one without losing it on return.
    loader->pCallback = nullptr;
    loader->LoadingInProgress = 0;
    if (callback)
        callback(userParam);
}

// Evicts from the car pool until the asked entries fit. The loop ends when the test no longer
// gives a positive result or when nothing more can be removed; in the second case the caller still
// starts its read.
void CarLoader::MakeRoomForEntries(eStreamPackLoader &loader, unsigned int *hashes, int count)
{
    while (loader.TestLoadStreamingEntry(hashes, count, CarPool(), false) > 0 && RemoveSomethingFromCarMemoryPool(true))
    {
    }
}

// Needs no list of what was asked: the wheels found in the loading state are the ones
// LoadWheelModels put there for this read.
void CarLoader::LoadedWheelModelsCallback()
{
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
        if (r->TheLoadedWheel.LoadState == CARLOADSTATE_LOADING)
            r->TheLoadedWheel.LoadState = CARLOADSTATE_LOADED;
    LoadingDoneCallback();
}

// Moves a wheel and its layers to loaded together. Null entries are skipped, since a wheel need
// not fill its four places, and layers that were loaded earlier stay as they are.
void CarLoader::LoadedWheelTexturesCallback()
{
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        LoadedWheel &wheel = r->TheLoadedWheel;
        if (wheel.LoadStateSkinPerm != CARLOADSTATE_LOADING)
            continue;
        wheel.LoadStateSkinPerm = CARLOADSTATE_LOADED;
        for (LoadedSkinLayer *layer : wheel.LoadedSkinLayersPerm)
            if (layer && layer->LoadState == CARLOADSTATE_LOADING)
                layer->LoadState = CARLOADSTATE_LOADED;
    }
    LoadingDoneCallback();
}

void CarLoader::LoadedAllTexturesFromPackCallback()
{
    FinishSharedCarTextures();
    LoadingDoneCallback();
}

// Ends the shared texture step, after its read or when there was nothing to read. The layers are
// marked loaded first, then UnloadSkinLayers gives back what LoadSharedCarTextures took; the
// hashes it returns are unloaded from the streamer.
void CarLoader::FinishSharedCarTextures()
{
    for (int i = 0; i < NumLoadingSkinLayers; ++i)
        if (LoadingSkinLayers[i]->LoadState == CARLOADSTATE_LOADING)
            LoadingSkinLayers[i]->LoadState = CARLOADSTATE_LOADED;
    unsigned int hashes[kMaxLoadingSkinLayers];
    const int n = UnloadSkinLayers(LoadingSkinLayers, NumLoadingSkinLayers, hashes);
    // Back to 0, so that a later pass does not release the same layers twice.
    NumLoadingSkinLayers = 0;
    if (n > 0)
        eUnloadStreamingTexture(hashes, n);
}

// The layers of one skin may be shared with others, so the whole layer list is swept instead of
// one skin's arrays.
void CarLoader::LoadedSkinCallback()
{
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        LoadedSkin &skin = r->TheLoadedSkin;
        if (skin.LoadStatePerm == CARLOADSTATE_LOADING)
            skin.LoadStatePerm = CARLOADSTATE_LOADED;
        if (skin.LoadStateTemp == CARLOADSTATE_LOADING)
            skin.LoadStateTemp = CARLOADSTATE_LOADED;
    }
    for (LoadedSkinLayer *l = LoadedSkinLayerList.GetHead(); !LoadedSkinLayerList.EndOfList(l); l = l->GetNext())
        if (l->LoadState == CARLOADSTATE_LOADING)
            l->LoadState = CARLOADSTATE_LOADED;
    LoadingDoneCallback();
}

void CarLoader::LoadedSolidPackCallback(LoadedSolidPack *pack)
{
    pack->LoadState = CARLOADSTATE_LOADED;
    LoadingDoneCallback();
}

void CarLoader::LoadedTexturePackCallback(LoadedTexturePack *pack)
{
    pack->LoadState = CARLOADSTATE_LOADED;
    LoadingDoneCallback();
}

void CarLoader::LoadedCarCallback()
{
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
        if (r->TheLoadedCar.LoadState == CARLOADSTATE_LOADING)
            r->TheLoadedCar.LoadState = CARLOADSTATE_LOADED;
    LoadingDoneCallback();
}

// Gathers the models of the queued wheels into one read. The array has room for 20 records times
// the number of detail levels, the most the record pool can supply, so the inner loop needs no
// bounds check.
bool CarLoader::LoadWheelModels()
{
    unsigned int hashes[kNumCarLoadedRideInfoSlots * CARPART_LOD_NUM];
    int n = 0;
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        LoadedWheel &wheel = r->TheLoadedWheel;
        // Records without users can stay in the list as a cache and must not cause reads.
        if (r->NumInstances <= 0 || wheel.LoadState != CARLOADSTATE_QUEUED)
            continue;
        r->LoadState = CARLOADSTATE_LOADING;
        const int before = n;
        for (uint32_t hash : wheel.ModelNameHashes)
            if (hash != 0)
                hashes[n++] = hash;
        // A wheel without models has nothing to wait for.
        wheel.LoadState = n > before ? CARLOADSTATE_LOADING : CARLOADSTATE_LOADED;
    }
    if (n == 0)
        return false;
    MakeRoomForEntries(StreamingSolidPackLoader, hashes, n);
    // Set before the request: if it were set afterwards, a completion arriving inside the call
    // would have its 0 overwritten.
    LoadingInProgress = 1;
    eLoadStreamingSolid(hashes, n, LoadedWheelModelsCallbackBridge, this, CarPool());
    return true;
}

// A texture shared by several wheels is asked for once, since the first wheel turns its layer to
// loading and later ones pass over it. Twenty records of four layers make 80 hashes at most, below
// the 128 that fit.
bool CarLoader::LoadWheelTextures()
{
    unsigned int hashes[kMaxSkinTexturesAsked];
    int n = 0;
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        LoadedWheel &wheel = r->TheLoadedWheel;
        if (r->NumInstances <= 0 || wheel.LoadStateSkinPerm != CARLOADSTATE_QUEUED)
            continue;
        const int before = n;
        for (LoadedSkinLayer *layer : wheel.LoadedSkinLayersPerm)
            if (layer && layer->LoadState == CARLOADSTATE_QUEUED && n < kMaxSkinTexturesAsked)
            {
                layer->LoadState = CARLOADSTATE_LOADING;
                hashes[n++] = layer->NameHash;
            }
        wheel.LoadStateSkinPerm = n > before ? CARLOADSTATE_LOADING : CARLOADSTATE_LOADED;
        // No read is made here for temporary wheel textures; the state is closed so that nothing
        // waits for them.
        if (wheel.LoadStateSkinTemp == CARLOADSTATE_QUEUED)
            wheel.LoadStateSkinTemp = CARLOADSTATE_LOADED;
    }
    if (n == 0)
        return false;
    MakeRoomForEntries(StreamingTexturePackLoader, hashes, n);
    LoadingInProgress = 1;
    eLoadStreamingTexture(hashes, n, LoadedWheelTexturesCallbackBridge, static_cast<void *>(this), CarPool());
    return true;
}

// Reads in one request the textures that queued skins use from the shared pack. If the pack is not
// open it returns false at once, and the skins' own steps ask for whatever is still queued.
bool CarLoader::LoadSharedCarTextures()
{
    eStreamingPack *pack = StreamingTexturePackLoader.GetLoadedStreamingPack(kSharedCarTexturePack);
    if (!pack)
        return false;
    NumLoadingSkinLayers = 0;
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        if (r->NumInstances <= 0 || r->TheLoadedSkin.LoadStatePerm != CARLOADSTATE_QUEUED)
            continue;
        unsigned int hashes[kMaxSkinTexturesAsked];
        const int count = r->TheLoadedSkin.GetTextureHashes(hashes, kMaxSkinTexturesAsked, 1);
        int kept = 0;
        // Compacts the hashes in place, keeping those with an entry in the shared pack. kept
        // cannot run ahead of i, so no unread hash is overwritten; if the second and fourth of
        // five are found, kept ends at 2.
        for (int i = 0; i < count; ++i)
            if (StreamingTexturePackLoader.GetStreamingEntry(hashes[i], pack))
                hashes[kept++] = hashes[i];
        // Layers are appended behind those of the skins before, and the room left is passed along:
        // with 100 held, this call may add 412 at most.
        NumLoadingSkinLayers += AllocateSkinLayers(LoadingSkinLayers + NumLoadingSkinLayers,
                                                   kMaxLoadingSkinLayers - NumLoadingSkinLayers, hashes, kept);
    }
    unsigned int queued[kMaxLoadingSkinLayers];
    int n = 0;
    for (int i = 0; i < NumLoadingSkinLayers; ++i)
        if (LoadingSkinLayers[i]->LoadState == CARLOADSTATE_QUEUED)
        {
            LoadingSkinLayers[i]->LoadState = CARLOADSTATE_LOADING;
            queued[n++] = LoadingSkinLayers[i]->NameHash;
        }
    // Without a read there is no callback, so the layers are given back here and the caller goes
    // on to the records.
    if (n == 0)
    {
        FinishSharedCarTextures();
        return false;
    }
    MakeRoomForEntries(StreamingTexturePackLoader, queued, n);
    LoadingInProgress = 1;
    eLoadStreamingTexture(queued, n, LoadedAllTexturesFromPackCallbackBridge, static_cast<void *>(this), CarPool());
    return true;
}

// True means that a read is under way and its callback will resume the loading. False means that
// the pack is already marked loaded and the caller can take the next step at once.
bool CarLoader::LoadSolidPack(LoadedSolidPack *pack, bool streaming)
{
    if (streaming)
    {
        MakeSpaceInCarMemoryPool(kCarSolidPackHeaderSize, 0, true);
        pack->LoadState = CARLOADSTATE_LOADING;
        LoadingInProgress = 1;
        eLoadStreamingSolidPack(pack->Filename, LoadedSolidPackCallbackBridge, pack, CarPool());
        pack->pStreamingPack = StreamingSolidPackLoader.GetLoadedStreamingPack(pack->Filename);
        // A pack the streaming loader cannot provide (or had open already) calls back no more.
        if (pack->pStreamingPack && !pack->pStreamingPack->HeaderLoaded)
            return true;
        pack->LoadState = CARLOADSTATE_LOADED;
        LoadingInProgress = 0;
        return false;
    }
    ResourceFile *file = CreateResourceFile(pack->Filename, RESOURCE_FILE_CAR, 0, 0, 0);
    if (!file)
    {
        // A file that cannot be created counts as loaded, so one bad car does not hold up the
        // queue.
        pack->LoadState = CARLOADSTATE_LOADED;
        return false;
    }
    // If room for the file's full size cannot be made in the car pool, the main pool takes it.
    const int pool = MakeSpaceInCarMemoryPool(bFileSize(pack->Filename), 0, false) ? CarPool() : MAIN_MEMORY_POOL;
    file->SetAllocationParams(pool | 0x2000, pack->Filename);
    pack->pResourceFile = file;
    pack->LoadState = CARLOADSTATE_LOADING;
    LoadingInProgress = 1;
    file->BeginLoading(LoadedSolidPackCallbackBridge, pack);
    return true;
}

bool CarLoader::LoadCar(LoadedCar *car)
{
    if (IsTrafficType(GetCarTypeInfo(car->Type)))
    {
        // Its models came with the geometry's resource file.
        car->LoadState = CARLOADSTATE_LOADED;
        return false;
    }
    // Static keeps 800 hashes, 3200 bytes, off the stack; each call refills the array.
    static unsigned int hashes[kMaxCarModelHashes];
    const int n = car->GetModelHashes(hashes, kMaxCarModelHashes);
    MakeRoomForEntries(StreamingSolidPackLoader, hashes, n);
    car->LoadState = CARLOADSTATE_LOADING;
    LoadingInProgress = 1;
    eLoadStreamingSolid(hashes, n, LoadedCarCallbackBridge, this, CarPool());
    return true;
}

// Returns as LoadSolidPack does. With carPool set, room for the header is made first and the pack
// is opened in the car pool; otherwise it goes to the main pool and nothing is evicted.
bool CarLoader::LoadTexturePack(LoadedTexturePack *pack, bool carPool)
{
    int pool = MAIN_MEMORY_POOL;
    if (carPool)
    {
        MakeSpaceInCarMemoryPool(pack->MaxHeaderSize, 0, true);
        pool = CarPool();
    }
    pack->LoadState = CARLOADSTATE_LOADING;
    LoadingInProgress = 1;
    eLoadStreamingTexturePack(pack->Filename, LoadedTexturePackCallbackBridge, pack, pool);
    pack->pStreamingPack = StreamingTexturePackLoader.GetLoadedStreamingPack(pack->Filename);
    // A pack that cannot be read, or was open already, calls back no more.
    if (pack->pStreamingPack && !pack->pStreamingPack->HeaderLoaded)
        return true;
    pack->LoadState = CARLOADSTATE_LOADED;
    LoadingInProgress = 0;
    return false;
}

// Reads the permanent or the temporary textures of one skin. Layers already loaded for another
// skin are skipped; if nothing is left to ask for, the state goes straight to loaded and the
// record continues without a callback.
bool CarLoader::LoadSkin(LoadedSkin *skin, bool perm)
{
    if (perm && skin->NumLoadedSkinLayersPerm == 0)
    {
        // Permanent textures given up for room are read again.
        unsigned int list[kMaxSkinTexturesAsked];
        const int count = skin->GetTextureHashes(list, kMaxSkinTexturesAsked, 1);
        // Up to 128 hashes may be listed, but a skin holds at most 87 layers, which is also the
        // size of the hashes array below.
        skin->NumLoadedSkinLayersPerm = AllocateSkinLayers(skin->LoadedSkinLayersPerm, kMaxSkinLayersPerSkin, list, count);
    }
    LoadedSkinLayer **layers = perm ? skin->LoadedSkinLayersPerm : skin->LoadedSkinLayersTemp;
    const int count = perm ? skin->NumLoadedSkinLayersPerm : skin->NumLoadedSkinLayersTemp;
    // A reference, so the assignments below reach whichever state was selected.
    int8_t &state = perm ? skin->LoadStatePerm : skin->LoadStateTemp;
    unsigned int hashes[kMaxSkinLayersPerSkin];
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (layers[i]->LoadState == CARLOADSTATE_QUEUED)
        {
            layers[i]->LoadState = CARLOADSTATE_LOADING;
            hashes[n++] = layers[i]->NameHash;
        }
    if (n == 0)
    {
        state = CARLOADSTATE_LOADED;
        return false;
    }
    state = CARLOADSTATE_LOADING;
    // Permanent textures use the car pool. Temporary ones go to the track streamer's pool while a
    // game loads, to the main pool in the front end and to the car pool otherwise. Room is made
    // for the car pool alone, as that is the pool MakeRoomForEntries evicts from.
    int pool = CarPool();
    if (!perm && LoadingMode == MODE_LOADING_GAME)
        pool = TRACK_STREAMER_MEMORY_POOL;
    else if (!perm && LoadingMode == MODE_FRONT_END)
        pool = MAIN_MEMORY_POOL;
    if (pool == CarPool())
        MakeRoomForEntries(StreamingTexturePackLoader, hashes, n);
    LoadingInProgress = 1;
    eLoadStreamingTexture(hashes, n, LoadedSkinCallbackBridge, static_cast<void *>(this), pool);
    return true;
}

// A ride that does not use a composite skin counts as a success, with nothing done.
int CarLoader::CompositeSkin(LoadedSkin *skin)
{
    if (!skin->pRideInfo->IsUsingCompositeSkin())
        return 1;
    const int ok = ::CompositeSkin(skin->pRideInfo);
    if (!ok)
        bReleasePrintf("CarLoader: compositing the skin 0x%08X failed; the car is drawn with its textures\n",
                       skin->pRideInfo->GetCompositeSkinNameHash());
    return ok;
}

// One record's steps; true when a read started.
bool CarLoader::ServiceRideInfo(LoadedRideInfo *record)
{
    // The order is geometry pack, models, permanent textures, temporary textures, compositing.
    // After a read the function is entered again from the top, and finished steps are passed over
    // by their load states.
    record->LoadState = CARLOADSTATE_LOADING;
    record->PrintedLoading = 1;
    LoadedCar &car = record->TheLoadedCar;
    LoadedSkin &skin = record->TheLoadedSkin;
    if (car.pLoadedSolidPack && car.pLoadedSolidPack->LoadState == CARLOADSTATE_QUEUED)
    {
        if (LoadSolidPack(car.pLoadedSolidPack, !IsTrafficType(record->pCarTypeInfo)))
            return true;
    }
    if (car.LoadState == CARLOADSTATE_QUEUED && LoadCar(&car))
        return true;
    if (skin.LoadStatePerm == CARLOADSTATE_QUEUED)
    {
        // The pack comes before the textures that LoadSkin asks for.
        if (skin.pLoadedTexturesPack && skin.pLoadedTexturesPack->LoadState == CARLOADSTATE_QUEUED)
        {
            if (LoadTexturePack(skin.pLoadedTexturesPack, true))
                return true;
        }
        if (LoadSkin(&skin, true))
            return true;
    }
    if (skin.LoadStateTemp == CARLOADSTATE_QUEUED)
    {
        // The front end keeps temporaries after compositing, so they are dropped here before a new
        // set is read; in other modes the end of this function releases them.
        if (LoadingMode == MODE_FRONT_END)
            UnloadAllSkinTemporaries();
        if (skin.pLoadedVinylsPack && skin.pLoadedVinylsPack->LoadState == CARLOADSTATE_QUEUED)
        {
            if (LoadTexturePack(skin.pLoadedVinylsPack, LoadingMode == MODE_IN_GAME))
                return true;
        }
        if (LoadSkin(&skin, false))
            return true;
    }
    // Compositing follows both texture reads and must come before the release of the temporaries
    // below.
    if (!skin.DoneComposite)
    {
        CompositeSkin(&skin);
        // Marked done even when compositing failed, so the car still draws.
        skin.DoneComposite = 1;
    }
    if (LoadingMode != MODE_FRONT_END)
        UnloadSkinTemporaries(&skin, false);
    record->LoadState = CARLOADSTATE_LOADED;
    return false;
}

void CarLoader::ServiceLoading()
{
    // Frees record slots when fewer than 10 are left, as far as cached records without users
    // allow. With 7 free and 5 cached, k is 3 and 2 is passed on; with 4 free and 3 cached, k is 3
    // and 0 is passed on.
    const int cached = NumLoadedRideInfos - NumAllocatedRideInfos;
    const int freeSlots = CarLoadedRideInfoSlotPool ? bCountFreeSlots(CarLoadedRideInfoSlotPool) : 0;
    if (cached > 0 && freeSlots <= 9)
    {
        const int k = 10 - freeSlots < cached ? 10 - freeSlots : cached;
        UnloadUnallocatedRideInfos(cached - k);
    }
    // Lives until the function returns, so the reads started below are requested under the car
    // priority.
    QueuedFilePriorityHold priority;
    // The first batch that starts a read ends the pass; the remaining work waits for its callback.
    if (LoadWheelModels() || LoadWheelTextures() || LoadSharedCarTextures())
        return;
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        if (r->NumInstances <= 0 || r->LoadState == CARLOADSTATE_LOADED)
            continue;
        if (ServiceRideInfo(r))
            return;
    }
    if (pCallback)
    {
        // Nothing is left to read. The value 2 marks a waiting report, which CallUserCallback can
        // tell from a load begun in the meantime, marked 1.
        LoadingInProgress = 2;
        SetDelayedResourceCallback(CallUserCallback, this);
    }
}
