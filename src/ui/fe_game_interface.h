#pragma once
// Everything of the UI engine that depends on the game: package data, resources, drawing, pad
// masks and game messages, through one abstract interface that the game implements. The slots
// are in the engine's order. The package passed with a message is pointer-sized (the game reads
// it back as an FEPackage address). Main thread only.
#include <cstdint>

struct FEObject;
struct FEPackage;
struct FEResourceRequest;
struct FEMatrix4;
struct FEMouse;
struct FEMouseInfo;
class FECodeListBox;

// An object to draw and its depth key.
struct FEObjectListEntry
{
    FEObject *pObj;
    uint32_t uSortKey;
};

enum FEng_WarningLevel
{
    FEng_NonWarning = 0,
    FEng_SoftWarning = 1,
    FEng_HardWarning = 2,
};

class FEGameInterface
{
  public:
    // The package's data by name, or null; with deleteAfter set the engine deletes the buffer
    // stored through ppData once it is read.
    virtual unsigned char *GetPackageData(const char *pPackageName, unsigned char **ppData, bool &deleteAfter) = 0;
    // As GetPackageData, with the data's size in bytes: the package reader bounds every chunk by
    // it. The default knows no size and gives no data, so a library loads only through a game
    // interface that answers this.
    virtual unsigned char *GetPackageDataWithSize(const char *, unsigned char **ppData, bool &deleteAfter,
                                                  uint32_t &size)
    {
        *ppData = nullptr;
        deleteAfter = false;
        size = 0;
        return nullptr;
    }
    // Fills Handle and UserParam of every request; false on failure.
    virtual bool LoadResources(FEPackage *pPackage, long Count, FEResourceRequest *pList) = 0;
    virtual bool UnloadResources(FEPackage *pPackage, long Count, FEResourceRequest *pList) = 0;
    virtual void PackageWasLoaded(FEPackage *pPackage) = 0;
    // Whether the engine may delete the package object.
    virtual bool PackageWillUnload(FEPackage *pPackage) = 0;
    virtual bool UnloadUnreferencedLibrary(FEPackage *) { return false; }
    virtual void NotificationMessage(uint32_t MsgID, FEObject *pObj, uint32_t Param1, uintptr_t Param2) = 0;
    virtual void NotifySoundMessage(uint32_t MsgID, FEObject *pObj, uint32_t ControlMask, uintptr_t pPackagePtr) = 0;
    virtual void BeginPackageRendering(FEPackage *pPackage) = 0;
    virtual void EndPackageRendering(FEPackage *pPackage) = 0;
    virtual void GenerateRenderContext(uint16_t Context, FEObject *pObj) = 0;
    virtual bool GetContextTransform(uint16_t Context, FEMatrix4 &Matrix) = 0;
    // Draws from the last entry to the first: the largest depth first.
    virtual void RenderObjectList(FEObjectListEntry *pList, uint32_t Count)
    {
        for (uint32_t i = Count; i > 0; --i)
            RenderObject(pList[i - 1].pObj);
    }
    virtual void RenderObject(FEObject *pObj) = 0;
    virtual void DrawMousePointer(FEMouse &) {}
    virtual void GetViewTransformation(FEMatrix4 *pMatrix) = 0;
    // The pad's 19-bit button mask.
    virtual uint32_t GetJoyPadMask(unsigned char PadIndex) = 0;
    virtual void GetMouseInfo(FEMouseInfo &Info) = 0;
    virtual bool DoesPointTouchObject(float x, float y, FEObject *pObj) = 0;
    virtual bool SetCellData(FECodeListBox *, uint32_t, uint32_t) { return false; }
    virtual void OutputWarning(const char *, FEng_WarningLevel) {}
    virtual void DebugMessageQueued(uint32_t, FEObject *, FEPackage *, FEObject *, uint32_t) {}
    virtual void DebugMessageProcessed(uint32_t, FEObject *, FEObject *, FEPackage *, uint32_t) {}
    virtual void DebugMessageBeginUpdate() {}
    virtual void DebugMessageEndUpdate() {}
    virtual ~FEGameInterface() = default;
};
