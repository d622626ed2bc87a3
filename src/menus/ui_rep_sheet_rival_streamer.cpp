/*
 * Streams one rival's textures and shows them once they have arrived. The constructor asks for the
 * texture pack, in game only after pool space has been made; the pack's callback leads to
 * LoadTextures, and the textures' callback reveals the images. Init may come at any point in this
 * chain, because DesiredBin holds the wish, LoadedBin holds the bin last requested, and
 * LoadingInProgress keeps a second load from starting.
 */
#include "menus/ui_rep_sheet_rival_streamer.h"

#include "menus/ui_streamer_handles.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "track/track_streamer.h"
#include "ui/fe_object.h"
#include "ui/feng.h"

#include <cstdint>

namespace
{
// Callbacks name the streamer by its handle: one that arrives after the streamer has gone (a
// completion the loader delays to the next frame) finds none.
UIStreamerHandles<uiRepSheetRivalStreamer, 8> sHandles;

void Hide(FEImage *image)
{
    if (image)
        FEngSetInvisible(image);
}
} // namespace

uiRepSheetRivalStreamer::uiRepSheetRivalStreamer(const char *package, bool inGame)
    : bInGame(inGame), pkg_name(package)
{
    // Registered before any request goes out, since both the pool and the pack request carry this
    // handle.
    mHandle = sHandles.Add(this);
    if (!bInGame)
    {
        RequestPack();
        return;
    }
    // LoadTextures passes this pool number on, so it is set before the request that can lead
    // there; outside the game it stays 0.
    MemPoolNum = kInGamePool;
    TheTrackStreamer.DisableZoneSwitching();
    TheTrackStreamer.MakeSpaceInPool(kInGamePoolBytes, MakeSpaceInPoolCallbackBridge, mHandle);
}

uiRepSheetRivalStreamer::~uiRepSheetRivalStreamer()
{
    // Set first, because a callback may still find this streamer during the wait below and must
    // not start another texture load.
    mTearingDown = true;
    if (bInGame)
    {
        if (!bMakeSpaceInPoolComplete)
            TheTrackStreamer.WaitForCurrentLoadingToComplete();
        TheTrackStreamer.EnableZoneSwitching();
        TheTrackStreamer.RefreshLoading();
    }
    // From here on a late callback finds no streamer. The wait then lets the pack finish, and the
    // textures are released before the pack they came from.
    sHandles.Remove(this);
    eWaitForStreamingTexturePackLoading(kPackName);
    UnloadTextures();
    eUnloadStreamingTexturePack(kPackName);
}

void uiRepSheetRivalStreamer::RequestPack()
{
    eLoadStreamingTexturePack(kPackName, TexturePackLoadedCallbackBridge, sHandles.Param(mHandle), 0);
}

void uiRepSheetRivalStreamer::MakeSpaceInPoolCallback()
{
    bMakeSpaceInPoolComplete = true;
    RequestPack();
}

void uiRepSheetRivalStreamer::MakeSpaceInPoolCallbackBridge(int handle)
{
    if (uiRepSheetRivalStreamer *streamer = sHandles.Find(handle))
        streamer->MakeSpaceInPoolCallback();
}

void uiRepSheetRivalStreamer::TexturePackLoadedCallbackBridge(void *handle)
{
    if (uiRepSheetRivalStreamer *streamer = sHandles.Find(handle))
        streamer->TexturePackLoadedCallback();
}

void uiRepSheetRivalStreamer::TexturesLoadedCallbackBridge(int handle)
{
    if (uiRepSheetRivalStreamer *streamer = sHandles.Find(handle))
        streamer->TexturesLoadedCallback();
}

void uiRepSheetRivalStreamer::TexturePackLoadedCallback()
{
    LoadingInProgress = false;
    if (!mTearingDown)
        LoadTextures();
}

void uiRepSheetRivalStreamer::Init(unsigned int bin, FEImage *rival, FEImage *tag, FEImage *bg)
{
    DesiredBin = static_cast<int>(bin);
    Rival = rival;
    Tag = tag;
    BG = bg;
    Hide(Rival);
    Hide(Tag);
    Hide(BG);
    // During a load only the wish is recorded, and the callback that ends the load acts on it.
    if (!LoadingInProgress)
        LoadTextures();
}

// The list is packed, with no gap for a null image, and needs room for three. In game, bin 5
// without a tag gives "RIVAL_05_IG" and "RIVAL_05_IG_BG" and returns 2.
int uiRepSheetRivalStreamer::CalcTexturesToLoad(unsigned int *list, int bin) const
{
    int n = 0;
    if (Rival)
        list[n++] = FEngHashString(bInGame ? "RIVAL_%02d_IG" : "RIVAL_%02d", bin);
    if (Tag)
        list[n++] = FEngHashString(bInGame ? "RIVAL_%02d_IG_GRAF" : "RIVAL_%02d_GRAF", bin);
    if (BG)
        list[n++] = FEngHashString(bInGame ? "RIVAL_%02d_IG_BG" : "RIVAL_%02d_BG", bin);
    return n;
}

void uiRepSheetRivalStreamer::LoadTextures()
{
    // If the pack arrives before Init, both bins are still -1 and nothing is loaded; Init then
    // starts the load itself.
    if (LoadedBin == DesiredBin)
        return;
    // The old textures go first, because their hashes are about to be overwritten and could not be
    // released afterwards.
    if (NumLoadedTextures != 0)
        UnloadTextures();
    LoadingInProgress = true;
    LoadedBin = DesiredBin;
    NumLoadedTextures = CalcTexturesToLoad(LoadedTextures, DesiredBin);
    eLoadStreamingTexture(LoadedTextures, NumLoadedTextures, TexturesLoadedCallbackBridge, mHandle, MemPoolNum);
}

void uiRepSheetRivalStreamer::UnloadTextures()
{
    if (NumLoadedTextures > 0)
        eUnloadStreamingTexture(LoadedTextures, NumLoadedTextures);
    LoadedBin = -1;
    NumLoadedTextures = 0;
}

void uiRepSheetRivalStreamer::TexturesLoadedCallback()
{
    LoadingInProgress = false;
    if (mTearingDown)
        return;
    if (LoadedBin != DesiredBin)
    {
        // Another rival was chosen meanwhile: these textures go and the wanted ones come.
        LoadTextures();
        return;
    }
    int index = 0;
    const struct
    {
        FEImage *image;
        uint32_t message;
    } shown[3] = {{Rival, kMsgRivalShown}, {Tag, kMsgTagShown}, {BG, kMsgBackgroundShown}};
    for (const auto &entry : shown)
    {
        // The order here must match CalcTexturesToLoad. index moves only for an image that is set,
        // so without a tag the rival takes hash 0 and the background hash 1.
        if (entry.image == nullptr || index >= NumLoadedTextures)
            continue;
        if (cFEng::mInstance)
            cFEng::mInstance->QueuePackageMessage(entry.message, pkg_name, nullptr);
        FEngSetTextureHash(entry.image, LoadedTextures[index++]);
        FEngSetVisible(entry.image);
    }
}
