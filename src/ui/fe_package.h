#pragma once
// A UI package: one screen or one library of shared objects, a tree of objects with their
// resources, buttons, mouse states, global responses and library references. The per-frame update
// advances every object's current script, issues its events to the engine's message queue,
// chains, loops or parks it, evaluates its tracks into the data block and keeps the dirty bits
// exact; uHoldDirtyFlags keeps dirty bits set while no render has seen them. FEPackageList keeps
// the active packages in ascending priority. A package owns everything it holds. Packages come
// from FEngMalloc. Main thread only.
#include "ui/fe_list.h"
#include "ui/fe_types.h"

#include <cstdint>

struct FEObject;
struct FEGroup;
struct FEScript;
struct FEKeyTrack;
struct FEMessageResponse;
struct FEMsgTargetList;
class FEGameInterface;
class FEMessageQueue;

enum FEResourceType
{
    RT_None = 0,
    RT_Image = 1,
    RT_Font = 2,
    RT_Model = 3,
    RT_Movie = 4,
    RT_Effect = 5,
    RT_AnimImage = 6,
    RT_MultiImage = 7,
};

enum FEResourceRequestFlags : uint32_t
{
    FR_UnnecessaryLoad = 0x80000000,
    FR_ShapeResource = 0x40000000,
};

// A resource the package needs; the game's LoadResources writes Handle and UserParam, which are
// pointer-sized as they may hold addresses on this host.
struct FEResourceRequest
{
    uint32_t ID = 0;
    const char *pFilename = nullptr; // in the package's resource names
    uint32_t Type = RT_None;         // FEResourceType
    uint32_t Flags = 0;              // FEResourceRequestFlags
    uintptr_t Handle = 0;
    uintptr_t UserParam = 0;
};

// An object of this package (ObjGUID) standing for object LibGUID of the library PackNameHash.
struct FELibraryRef
{
    uint32_t ObjGUID = 0;
    uint32_t PackNameHash = 0xFFFFFFFF;
    uint32_t LibGUID = 0;
};

// An authoring comment, kept and never read.
struct FEObjectComment : public FEMinNode
{
    uint32_t ObjectGUID = 0;
    char *pStr = nullptr; // owned (FEngMalloc)

    ~FEObjectComment() override;
};

// The package's buttons in file order.
struct FEButtonMap
{
    FEObject **pList = nullptr; // owned
    uint32_t Count = 0;

    FEButtonMap() = default;
    FEButtonMap(const FEButtonMap &) = delete;
    FEButtonMap &operator=(const FEButtonMap &) = delete;
    ~FEButtonMap() { SetCount(0); }

    // NewCount empty entries; 0 frees the array.
    void SetCount(uint32_t NewCount);
    uint32_t GetCount() const { return Count; }
    FEObject *GetButton(uint32_t i) const { return i < Count ? pList[i] : nullptr; }
    void SetButton(uint32_t i, FEObject *pButton)
    {
        if (i < Count)
            pList[i] = pButton;
    }
    // The button's position on screen: through its render context's transform when the game
    // has one, else its Pos.
    static void ComputeButtonLocation(FEObject *pButton, FEGameInterface *pInterface, FEVector2 &Dest);
    // The best button in an FEButtonMap_Directions direction, or null; WrapMode is an
    // FEButtonWrapMode.
    FEObject *GetButtonFrom(FEObject *pButton, long Direction, FEGameInterface *pInterface, uint32_t WrapMode) const;
};

// A walk over objects; returning false stops it.
class FEObjectCallback
{
  public:
    virtual ~FEObjectCallback() = default;
    virtual bool Callback(FEObject *pObj) = 0;
};

// The messages that move the button focus.
constexpr uint32_t FE_MSG_BUTTON_HIGHLIGHT = 0xABC08912;   // "BUTTON_HIGHLIGHT"
constexpr uint32_t FE_MSG_BUTTON_UNHIGHLIGHT = 0x55D1E635; // "BUTTON_UNHIGHLIGHT"

struct FEPackage : public FENode
{
    bool bExecuting = false;
    bool bUseIdleList = false;
    bool bIsLibrary = false;
    bool bStartEqualsAccept = false;
    bool bErrorScreen = false;
    int Priority = 0; // for a library, the number of packages that refer to it
    uint32_t Controllers = 0xFF;
    uint32_t OldControllers = 0xFF;
    bool bInputEnabled = false;
    uint32_t VersionNumber = 0;
    // The engine that last updated the package, through the queue its messages go to.
    FEMessageQueue *pEnginePtr = nullptr;
    int iTickIncrement = 0;
    char *pFilename = nullptr; // owned (FEngMalloc)
    FEPackage *pParentPackage = nullptr;
    // Pointer-sized, unlike the console's word: the package manager keeps the address of its own
    // record of the package here.
    uintptr_t UserParam = 0;
    FEMinList Objects;   // of FEObject, top level
    FEMinList Responses; // of FEMessageResponse
    uint32_t NumRequests = 0;
    FEResourceRequest *pRequests = nullptr; // owned (new[])
    uint32_t NumMsgTargets = 0;
    FEMsgTargetList *pMsgTargets = nullptr; // owned (new[])
    FEList LibrariesUsed;                   // of FENode, by library name
    uint32_t NumLibRefs = 0;
    FELibraryRef *pLibRefs = nullptr; // owned (new[])
    FEObject *pCurrentButton = nullptr;
    FEButtonMap ButtonMap;
    char *pResourceNames = nullptr;                  // owned (FEngMalloc)
    FEMinList Comments;                              // of FEObjectComment
    FEObjectMouseState *MouseObjectStates = nullptr; // owned (new[])
    int NumMouseObjects = 0;
    int NumMouseObjectsCounter = 0;

    // Clears only the dirty bits that are 0 here: while no render has happened since the last
    // update the engine sets it to 0xFFFFFFFF, so no render misses a change.
    static uint32_t uHoldDirtyFlags;

    FEPackage() = default;
    ~FEPackage() override;

    FEPackage *GetNext() const { return static_cast<FEPackage *>(next); }
    FEPackage *GetPrev() const { return static_cast<FEPackage *>(prev); }
    FEObject *GetFirstObject() const;

    // Has the game load the resources, connects them to the objects and builds the mouse states;
    // false when the game failed.
    bool Startup(FEGameInterface *pGameInterface);
    void Shutdown(FEGameInterface *pGameInterface);
    // Every object back to its "INIT" script at time 0, all dirty.
    void InitializePackage();
    bool ForAllObjects(FEObjectCallback &callback);
    bool ForAllChildren(FEGroup *pGroup, FEObjectCallback &callback);
    FEObject *FindObjectByHash(uint32_t NameHash);
    FEObject *FindObjectByGUID(uint32_t GUID);
    FEMessageResponse *FindResponse(uint32_t msg) const;
    // Queues the focus messages (when bSendMsgs) and moves the focus.
    void SetCurrentButton(FEObject *pNewButton, bool bSendMsgs);
    void Update(FEMessageQueue *pEngine, long tDeltaTicks);
    void SetFilename(const char *pNewName);
    void SetNumLibraryRefs(uint32_t NewCount);
    FELibraryRef *FindLibraryReference(uint32_t ObjGUID) const;
    FEMsgTargetList *GetMessageTargets(uint32_t MsgID) const;
    void ConnectObjectResources();
    void BuildMouseObjectStateList();
    void UpdateMouseObjectOffsets();

    // The script of one object: time, events, chaining, tracks (and the object's children).
    void UpdateObject(FEObject *pObject, long tDeltaTicks);
    void UpdateObjectTracks(FEObject *pObject, FEScript *pScript);
    void IssueScriptMessages(FEMessageQueue *pEngine, FEObject *pObjPtr, FEScript *pScript, long tFrom, long tTo);

  private:
    // Steps the current script; true when it stayed parked at its end through the step.
    bool AdvanceScript(FEObject *pObject, long tDeltaTicks);
    void EvaluateTrack(FEObject *pObject, FEKeyTrack &track, long tTime, bool fast);
    void ClearDirty(FEObject *pObject, uint32_t bits) const;
};

// Packages in ascending Priority from head to tail.
class FEPackageList
{
  public:
    // After the last package of lower or equal priority: the newest of equal ones nearest the tail.
    void AddPackage(FEPackage *pPack);
    bool RemovePackage(FEPackage *pPack);
    void ReplaceParentLinks(const FEPackage *from, const FEPackage *to);
    FEPackage *GetFirstPackage() const { return static_cast<FEPackage *>(Packages.GetHead()); }
    FEPackage *GetLastPackage() const { return static_cast<FEPackage *>(Packages.GetTail()); }
    uint32_t GetNumPackages() const { return Packages.GetNumElements(); }

    FEList Packages;
};
