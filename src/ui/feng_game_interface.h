#pragma once
// The game's one implementation of the UI engine's interface: package data and screens through
// the package manager, drawing through the rendering back end, pad masks through the front end's
// pad input; of its own it names resources, decides which packages are drawn (only the disc-error
// screen during a disc error, one package under the debug switch, none whose record is invisible),
// colours code-coloured objects with the theme of the game mode, and runs the load and unload
// sequences over a package. Resource handles are name hashes, except a movie's, which is the
// address of a 256-byte copy of its name (pointer-sized) that UnloadResources frees. One instance,
// made by the front-end manager before the engine and never destroyed. Main thread only.
#include "ui/fe_game_interface.h"
#include "ui/fe_types.h"

#include <cstdint>

class FEngine;
class FEObjectCallback;

// The theme colours of code-coloured objects, by game mode: normal, in game, rap sheet.
extern FEColor gNormal;
extern FEColor gTint;
extern FEColor gRapsheet;

// Debug: while set to a package name, only that package is drawn.
extern const char *FEngPleaseRenderSinglePackage;

constexpr uint32_t FE_DISC_ERROR_PACKAGE_HASH = 0x942C98B5; // "DiscError.fng"
constexpr uint32_t FE_MSG_DISABLE_INPUTS = 0x05922615;
constexpr uint32_t FE_MSG_ENABLE_INPUTS = 0x7E4D1288;
constexpr int FE_BASE_NAME_SIZE = 256;

// The part of src after its last '\' or '/', up to its last '.' (a '.' as the first character
// starts no extension); at most FE_BASE_NAME_SIZE - 1 characters and always terminated.
void GetBaseName(char *dst, const char *src);

class cFEngGameInterface : public FEGameInterface
{
  public:
    static cFEngGameInterface *pInstance;

    cFEngGameInterface() = default;
    ~cFEngGameInterface() override = default;

    // The engine whose packages this interface serves (for the zero-tick update at load).
    void SetEngine(FEngine *pEngine) { mEngine = pEngine; }
    FEngine *GetEngine() const { return mEngine; }
    int GetGameMode() const { return iGameMode; }
    bool IsRenderingThisPackage() const { return RenderThisPackage; }
    static void HackClearCache(FEPackage *pkg);

    unsigned char *GetPackageData(const char *pPackageName, unsigned char **pBlockStart, bool &bDeleteBlock) override;
    unsigned char *GetPackageDataWithSize(const char *pPackageName, unsigned char **pBlockStart, bool &bDeleteBlock,
                                          uint32_t &size) override;
    bool LoadResources(FEPackage *pPackage, long Count, FEResourceRequest *pList) override;
    bool UnloadResources(FEPackage *pPackage, long Count, FEResourceRequest *pList) override;
    void PackageWasLoaded(FEPackage *pPackage) override;
    bool PackageWillUnload(FEPackage *pPackage) override;
    void NotificationMessage(uint32_t Message, FEObject *pObject, uint32_t Param1, uintptr_t Param2) override;
    void NotifySoundMessage(uint32_t Message, FEObject *pObject, uint32_t ControlMask, uintptr_t pPackagePtr) override;
    void BeginPackageRendering(FEPackage *pPackage) override;
    void EndPackageRendering(FEPackage *pPackage) override;
    void GenerateRenderContext(uint16_t uContext, FEObject *pObject) override;
    bool GetContextTransform(uint16_t uContext, FEMatrix4 &Matrix) override;
    void RenderObject(FEObject *pObject) override;
    void GetViewTransformation(FEMatrix4 *pView) override;
    uint32_t GetJoyPadMask(unsigned char feng_pad_index) override;
    void GetMouseInfo(FEMouseInfo &) override {}
    bool DoesPointTouchObject(float xPos, float yPos, FEObject *pButton) override;
    // Into the program's log, so that a refused switch or marker is seen once.
    void OutputWarning(const char *pString, FEng_WarningLevel level) override;

  protected:
    // The steps of the load and unload sequences that reach other parts of the front end, in the
    // order the sequences run them.
    virtual void NotifyPackageManagerLoaded(FEPackage *pPackage);
    virtual void NotifyPackageManagerUnloading(FEPackage *pPackage);
    virtual void RunVisitor(const char *pName, FEObjectCallback &visitor, FEPackage *pPackage);

  private:
    bool RenderThisPackage = true;
    int iGameMode = 0; // 0 normal, 1 in game, 2 rap sheet
    FEngine *mEngine = nullptr;
};
