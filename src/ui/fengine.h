#pragma once
// The 2-D UI engine: the stack of active packages by priority, the idle list of packages kept
// loaded for reuse, the shared library packages, the per-pad input state, the message queue
// through which objects, packages, the game and the sound side talk, the queued package commands
// (push, pop, switch, pass control) and the render traversal into a depth-sorted list per package.
// Everything of the game goes through the FEGameInterface given with SetInterface. The engine owns
// every package on its lists, every queued message and command; they come from FEngMalloc.
// Message targets are an FEObject* or one of the values 0, -1 ... -6 in the same word: the engine
// holds them as intptr_t and compares them signed, so they keep their meaning with 8-byte pointers;
// the package handed to the game with a message (Param2, pPackagePtr) is pointer-sized too.
// Main thread only.
#include "ui/fe_joy_pad.h"
#include "ui/fe_list.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_object_sorter.h"
#include "ui/fe_package.h"
#include "ui/fe_type_lib.h"

#include <cstdint>

class FEGameInterface;
struct FEMessageResponse;

// The last current button of a package.
struct FEPackageButtonRec
{
    uint32_t PackageHash = 0;
    uint32_t ButtonGUID = 0;
};

// One queued message; pMsgTarget is an object or an FEMessageTarget value.
struct FEMessageNode : public FEMinNode
{
    FEObject *pMsgFrom = nullptr;
    intptr_t pMsgTarget = 0;
    FEPackage *pFromPackage = nullptr;
    uint32_t MsgID = 0;
    uint32_t ControlMask = 0;
};

enum FEPackageCommandBits
{
    FE_CMD_POP = 1,
    FE_CMD_PUSH = 2,
    FE_CMD_SWITCH = 3,
    FE_CMD_TO_PARENT = 4,
    FE_CMD_TO_CHILD = 8,
};

// A queued package command; the node's name is the package to push.
struct FEPackageCommand : public FENode
{
    int iCommand = 0; // FEPackageCommandBits
    uint32_t uControlMask = 0;
    FEPackage *pPackage = nullptr; // the package the command acts from
    FEPackageCommand *GetNext() const { return static_cast<FEPackageCommand *>(next); }
};

// The message that tells a package it was given control.
constexpr uint32_t FE_MSG_CONTROL_PASSED = 0x334C5493;
constexpr uint32_t FE_MSG_INPUT_ON = 0x59BED120;
constexpr uint32_t FE_MSG_INPUT_OFF = 0x5D4CE32D;

class FEngine : public FEMessageQueue
{
  public:
    static constexpr int kMaxPackageMarkers = 16;
    static constexpr int kMaxPackageMarkerLength = 256;
    static constexpr int kNumButtonRecords = 32;
    static constexpr uint32_t kRepeatDelay = 320;     // ticks before a held direction repeats
    static constexpr uint32_t kFastRepeatDelay = 120; // ticks between later repeats
    static constexpr int kMaxJoyPads = 8;

    // The GUID of the next object constructed; starts at 1.
    static uint32_t SysGUID;
    static uint32_t GetNextGUID() { return SysGUID++; }
    static uint32_t GetSysGUID() { return SysGUID; }
    static void SetSysGUID(uint32_t guid) { SysGUID = guid; }

    FEngine();
    ~FEngine() override;
    FEngine(const FEngine &) = delete;
    FEngine &operator=(const FEngine &) = delete;

    // ---- settings ----
    void SetInterface(FEGameInterface *pGameInterface) { pInterface = pGameInterface; }
    void SetNumJoyPads(unsigned char Count);
    uint32_t GetNumJoyPads() const { return NumJoyPads; }
    void SetExecution(bool bExecute);
    bool IsExecuting() const { return bExecuting; }
    // Every object of every active package to "INIT"; the pads (and the mouse when used) reset.
    void SetInitialState();
    void SetProcessInput(FEPackage *pkg, bool bProcess)
    {
        if (pkg)
            pkg->bInputEnabled = bProcess;
    }
    void SetUseMouse(bool bUse) { bMouseActive = bUse; }
    FEMouse &GetMouse() { return Mouse; }
    FEJoyPad *GetJoyPad(uint32_t i) { return i < NumJoyPads ? &pJoyPad[i] : nullptr; }
    void SetWrapMode(FEButtonWrapMode mode) { WrapMode = mode; }
    FEButtonWrapMode GetWrapMode() const { return WrapMode; }
    void SetLoadObjectNames(bool b) { bLoadObjectNames = b; }
    bool GetLoadObjectNames() const { return bLoadObjectNames; }
    void SetLoadScriptNames(bool b) { bLoadScriptNames = b; }
    bool GetLoadScriptNames() const { return bLoadScriptNames; }
    void ToggleErrorScreenMode() { bErrorScreenMode = !bErrorScreenMode; }
    bool IsErrorScreenMode() const { return bErrorScreenMode; }
    void DebugMessages(bool bOn) { bDebugMessages = bOn; }
    FEObjectSorter<1024> &GetSorter() { return Sorter; }
    FETypeLib &GetTypeLib() { return TypeLib; }
    FEPackageList &GetPackageList() { return PackList; }
    const char *GetPackageMarker(int i) const
    {
        return i >= 0 && i < CurrentPackageRecordIndex ? RecordedPackageNames[i] : nullptr;
    }

    // ---- packages ----
    // The reader with this engine's interface and name switches; size bounds every chunk. The
    // caller owns the started package, or gets null.
    FEPackage *LoadPackage(const void *pPackageData, uint32_t size, bool bLoadAsLibrary);
    // Level is the priority. The package revived from the idle list or loaded, or null.
    FEPackage *PushPackage(const char *pPackageName, unsigned char Level, uint32_t ControlMask);
    // False when the package is not active.
    bool UnloadPackage(FEPackage *pPackage);
    void UnloadLibraryPackage(FEPackage *pLibPack);
    void AddToLibraryList(FEPackage *pLibrary);
    void RemoveFromLibraryList(FEPackage *pLibrary);
    // The library whose file name, without its first two characters, has this FEHashUpper.
    FEPackage *FindLibraryPackage(uint32_t NameHash) const;
    FEPackage *GetFirstLibrary() const;
    void AddToIdleList(FEPackage *pPack);
    FEPackage *FindIdlePackage(const char *pName) const;
    FEList &GetIdleList() { return IdleList; }
    // The highest-priority active package whose Controllers is not 0, or null.
    FEPackage *FindPackageWithControl() const;
    // The same among the packages that are no error screens: the one a package command acts
    // from, so that a command queued under an error screen waits for it without taking its pads.
    FEPackage *FindScreenWithControl() const;
    bool ForAllObjects(FEObjectCallback &callback);

    // ---- messages and commands ----
    void QueueMessage(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, FEObject *pTo,
                      uint32_t ControlMask) override;
    void SendMessageToGame(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, uint32_t ControlMask) override;
    virtual void QueuePackagePush(const char *pPackageName, uint32_t ControlMask);
    virtual void QueuePackageSwitch(const char *pPackageName, uint32_t ControlMask);
    virtual void QueuePackagePop();
    virtual void QueuePackageUserTransfer(FEPackage *pFrom, bool bToChild, uint32_t ControlMask);
    void QueuePackageCommand(int command, uint32_t ControlMask, const char *pPackageName);
    // The newest queued command with the push bit, or null.
    FEPackageCommand *FindQueuedNodeWithControl() const;
    int GetNumPackagesBelowPriority(unsigned char Priority) const;
    // Delivers until the queue is empty, messages queued meanwhile included.
    void ProcessMessageQueue();
    void ProcessPackageCommands();
    bool IsMessageQueueEmpty() const { return MsgQ.IsListEmpty(); }
    uint32_t GetNumQueuedCommands() const { return PackageCommands.GetNumElements(); }

    // Messages delivered to an object, to a package's global responses, or run as responses.
    void ProcessObjectMessage(FEObject *pObj, FEPackage *pPack, uint32_t MsgID, uint32_t ControlMask);
    void ProcessGlobalMessage(FEPackage *pPack, uint32_t MsgID, uint32_t ControlMask);
    // The four scroll messages a list box takes itself; true when handled.
    bool ProcessListBoxResponses(FEObject *pObj, FEPackage *pPack, uint32_t MsgID);
    bool ProcessCodeListBoxResponses(FEObject *pObj, FEPackage *pPack, uint32_t MsgID);
    void ProcessResponses(FEMessageResponse *pRespList, FEObject *pObj, FEPackage *pPack, uint32_t ControlMask);

    // ---- records ----
    // The ring of last current buttons, per package.
    void RecordLastPackageButton(uint32_t PackageHash, uint32_t ButtonGUID);
    uint32_t RecallLastPackageButton(uint32_t PackageHash) const;
    // The marker stack of package names: false, with a warning to the game, when full (or the
    // name is too long).
    bool RecordPackageMarker(const char *pPackageName);
    // Pops the newest marker; null when none. The text stays valid until the next record.
    const char *RecallPackageMarker();
    void ClearPackageMarkers() { CurrentPackageRecordIndex = 0; }
    int GetNumPackageMarkers() const { return CurrentPackageRecordIndex; }

    // ---- per frame ----
    // tDeltaTicks in UI ticks (1200 a second); lock is not used.
    void Update(long tDeltaTicks, unsigned int lock);
    void Render();
    // While GenerateRenderContext runs: the world and view transform of the group being drawn.
    const FEMatrix4 &GetCurrentGroupTransform() const { return CurrentGroupTransform; }

    // ---- input ----
    void ProcessPadsForPackage(FEPackage *pPackage);
    // A screen may unload its own package while its input is being handled (an error screen pops
    // itself on the press that answers it): input stops at a package no longer listed.
    bool IsPackageListed(const FEPackage *pPackage) const;
    void ProcessMouseForPackage(FEPackage *pPackage);
    void UpdateMouseState(FEPackage *pkg, FEObjectMouseState *state, float mx, float my);
    FEObject *GetHeldButton(uint32_t bit) const { return bit < FEPAD_NUM_BITS ? HeldButtons[bit] : nullptr; }

    FEGameInterface *pInterface = nullptr;
    bool bLoadObjectNames = true;
    bool bLoadScriptNames = true;
    FEList LibraryList; // of FEPackage
    FETypeLib TypeLib;

  private:
    void DeliverMessage(FEMessageNode *node);
    void DeliverToPackage(FEPackage *pPack, uint32_t MsgID, uint32_t ControlMask);
    bool IsActive(const FEPackage *pPack) const;
    void UpdatePackages(long tDeltaTicks);
    void ProcessInput();
    void RunCommand(FEPackageCommand *command);
    // The package revived from the idle list or loaded, not yet active; null when it cannot be.
    FEPackage *FetchPackage(const char *pPackageName);
    void ActivatePackage(FEPackage *pPackage, unsigned char Level, uint32_t ControlMask);
    // A switch whose package cannot be loaded: the screen that asked keeps its pads, and the
    // game is told once, by name.
    void RefuseSwitch(FEPackage *pScreen, const char *pPackageName);
    void PassControl(FEPackage *from, FEPackage *to, uint32_t mask);
    void ReleaseLibraries(FEPackage *pPackage);
    void DropMessagesOf(const FEPackage *pPackage);
    void RenderPackage(FEPackage *pPackage, const FEMatrix4 &view);
    void RenderGroup(FEGroup *pGroup, const FEMatrix4 &stParent, const FEMatrix4 &stView, uint16_t uContext);
    void RenderObject(FEObject *pObj, const FEMatrix4 &stView, uint16_t uContext);
    // Input helpers.
    struct PadGather
    {
        uint32_t pressed = 0;  // pads that pressed the bit
        uint32_t released = 0; // pads that released it
        uint32_t held = 0;     // pads that hold it
        uint32_t heldFor = 0;  // the longest hold among the holding pads
    };
    PadGather GatherBit(uint32_t controllers, uint32_t bitMask) const;
    void SendToButton(FEPackage *pPackage, uint32_t MsgID, uint32_t ControlMask);
    void SendToGlobal(FEPackage *pPackage, uint32_t MsgID, uint32_t ControlMask);
    void ProcessPadButton(FEPackage *pPackage, uint32_t controllers, uint32_t bit);
    // True when a direction fired (input processing ends for the frame).
    bool ProcessPadDirection(FEPackage *pPackage, uint32_t controllers, uint32_t entry);
    void FireDirection(FEPackage *pPackage, uint32_t direction, uint32_t ControlMask);

    bool bExecuting = true;
    bool bMouseActive = false;
    FEJoyPad *pJoyPad = nullptr; // owned, NumJoyPads pads
    FEMouse Mouse;
    uint32_t FastRep = 0;
    uint32_t FastRepCache = 0;
    uint32_t PadHoldRegistered = 0;
    uint32_t HoldDecrement[FEPAD_NUM_BITS] = {};
    FEObject *HeldButtons[FEPAD_NUM_BITS] = {};
    FEButtonWrapMode WrapMode = Wrap_None;
    uint32_t NumJoyPads = 0;
    uint16_t uGroupContext = 0;
    FEPackageList PackList;
    FEList IdleList; // of FEPackage
    FEObjectSorter<1024> Sorter;
    FEMinList MsgQ;          // of FEMessageNode
    FEList PackageCommands;  // of FEPackageCommand
    FEMatrix4 CurrentGroupTransform{};
    int CurrentPackageRecordIndex = 0;
    char RecordedPackageNames[kMaxPackageMarkers][kMaxPackageMarkerLength] = {};
    int NextButtonRecordIndex = 0;
    FEPackageButtonRec RecordedPackageButtons[kNumButtonRecords];
    bool bErrorScreenMode = false;
    bool bRenderedRecently = false;
    bool bDebugMessages = false;
};
