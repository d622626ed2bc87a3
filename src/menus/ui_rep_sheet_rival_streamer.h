#pragma once
// uiRepSheetRivalStreamer: shows one blacklist rival (1 to 15) in up to three images of a UI
// package: the picture, the name tag and the background. Their textures come from the streaming
// pack "Global\Rivals.bin", loaded once; only the wanted rival's textures are streamed in (three at
// most), and a rival chosen while a load runs is picked up when it completes. In an in-game
// package the in-game textures are used and 0x30000 bytes of the track-streaming pool (7) are
// borrowed, with the track streamer's zone switching held while the streamer lives. Owned by its
// screen; main thread only, the callbacks arrive during the frame.
#include <cstdint>

struct FEImage;

class uiRepSheetRivalStreamer
{
  public:
    static constexpr const char *kPackName = "Global\\Rivals.bin";
    static constexpr int kInGamePoolBytes = 0x30000;
    static constexpr int kInGamePool = 7;
    static constexpr uint32_t kMsgRivalShown = 0xC0942E85;
    static constexpr uint32_t kMsgTagShown = 0x8C9D4547;
    static constexpr uint32_t kMsgBackgroundShown = 0xD22B95D0;

    uiRepSheetRivalStreamer(const char *package, bool inGame);
    virtual ~uiRepSheetRivalStreamer();
    uiRepSheetRivalStreamer(const uiRepSheetRivalStreamer &) = delete;
    uiRepSheetRivalStreamer &operator=(const uiRepSheetRivalStreamer &) = delete;

    // The rival and the images (any may be null); they stay hidden until their textures arrive.
    void Init(unsigned int bin, FEImage *rival, FEImage *tag, FEImage *bg);
    void LoadTextures();
    void UnloadTextures();
    // The hashes of the set images' textures, rival, tag, background; returns how many.
    int CalcTexturesToLoad(unsigned int *list, int bin) const;

    void MakeSpaceInPoolCallback();
    void TexturePackLoadedCallback();
    void TexturesLoadedCallback();
    static void MakeSpaceInPoolCallbackBridge(int handle);
    // The parameters are the streamer's handle, never its address.
    static void TexturePackLoadedCallbackBridge(void *handle);
    static void TexturesLoadedCallbackBridge(int handle);

    int MemPoolNum = 0;
    bool bInGame = false;
    bool bMakeSpaceInPoolComplete = false;
    const char *pkg_name = nullptr;
    int DesiredBin = -1;
    int LoadedBin = -1;
    bool LoadingInProgress = true;
    int NumLoadedTextures = 0;
    unsigned int LoadedTextures[3] = {};
    FEImage *Rival = nullptr;
    FEImage *Tag = nullptr;
    FEImage *BG = nullptr;

  private:
    void RequestPack();

    int mHandle = 0;
    bool mTearingDown = false;
};
