#pragma once
// The record of one loaded UI package chunk: the chunk's view of the package data (in place for a
// plain chunk, a decompressed copy while pushed for a compressed one), the screen object built
// for the package while it is loaded in the UI engine, and the forwarding of the engine's
// messages to that screen. The package manager owns the records; a record owns its screen and
// its decompressed copy, never the chunk. The chunk's name hash and container header are read
// from the chunk bytes once, at creation, and checked against the chunk (ReadChunk); a chunk that
// fails is never made into a record. Main thread only.
#include "base/blist.h"
#include "data/compressed_container.h"

#include <cstdint>

struct bChunk;
struct FEPackage;
struct FEObject;
class MenuScreen;
class SlotPool;
struct ScreenFactoryDatum;

// What the render back end keeps per package: the slot pool its render objects come from.
struct FEPackageRenderInfo
{
    SlotPool *EpolySlotPool = nullptr;
    bool AllowOverflows = false;
};

// A package chunk's fields as read and checked from its bytes.
struct FEPackageChunkInfo
{
    uint32_t NameHash = 0;
    LZHeader Header = {}; // compressed chunks only
};

class FEPackageData : public bTNode<FEPackageData>
{
  public:
    // The largest decompressed package taken: a header naming more is refused at load.
    static constexpr uint32_t kMaxPackageSize = 4u << 20;
    static constexpr int kCompressedHeaderOffset = 4; // the container, after the name hash

    // Reads and checks a package chunk; false with a reason for a chunk that is no package
    // chunk, is too short for its fields, or whose container header does not fit the chunk.
    static bool ReadChunk(const bChunk *chunk, FEPackageChunkInfo *info, const char **reason);

    FEPackageData(bChunk *chunk, const FEPackageChunkInfo &info);
    virtual ~FEPackageData();
    FEPackageData(const FEPackageData &) = delete;
    FEPackageData &operator=(const FEPackageData &) = delete;

    uint32_t GetNameHash() const { return mInfo.NameHash; }
    // The package data and its size, decompressing a compressed package anew (each push asks
    // once); null when the container is damaged or the memory cannot be had.
    unsigned char *GetDataChunk(unsigned int &size);

    // Binds the record and the package and builds the package's screen; false, with nothing
    // changed, when the record is bound already (its screen and buffer are kept, not leaked).
    bool Activate(FEPackage *package, intptr_t arg);
    // Destroys the screen, drops the binding and frees a decompressed copy.
    void UnActivate();
    // Frees the package's render objects, unloads it from the engine, then UnActivate.
    void Close();

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2);
    void NotifySoundMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2);

    bChunk *GetChunk() const { return MyChunk; }
    FEPackage *GetPackage() const { return pPackage; }
    bool IsCompressedChunk() const;
    bool IsActive() const { return pPackage != nullptr; }
    void SetPermanent(bool permanent) { IsPermanent = permanent ? 1 : 0; }
    bool GetPermanent() const { return IsPermanent != 0; }
    void SetArgument(intptr_t arg) { mArg = arg; }
    intptr_t GetArgument() const { return mArg; }
    void SetVisibility(bool visible) { IsVisible = visible ? 1 : 0; }
    bool GetVisibility() const { return IsVisible != 0; }
    int GetLastKnownControlMask() const { return LastKnownControlMask; }
    bool WasSetupForHotchunk() const { return bWasSetupForHotchunk != 0; }
    void SetupForHotchunk() { bWasSetupForHotchunk = 1; }
    void ClearHotchunk() { bWasSetupForHotchunk = 0; }
    MenuScreen *GetScreen() const { return pScreen; }
    FEPackageRenderInfo *GetRenderInfo() { return &RenderInfo; }
    ScreenFactoryDatum *GetCreateData() const { return CreateData; }
    static bool IsInScreenConstructor() { return mInScreenConstructor != 0; }

    static inline int mInScreenConstructor = 0;

  private:
    void FreeDecompressed();

    int LastKnownControlMask = 0;
    int bWasSetupForHotchunk = 0;
    unsigned char *DataChunk = nullptr;
    bChunk *MyChunk;
    MenuScreen *pScreen = nullptr;
    FEPackage *pPackage = nullptr;
    short IsPermanent = 0;
    short IsVisible = 1;
    ScreenFactoryDatum *CreateData = nullptr;
    FEPackageRenderInfo RenderInfo;
    intptr_t mArg = 0;
    FEPackageChunkInfo mInfo;
};
