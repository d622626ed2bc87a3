#pragma once
// The 2-D UI engine: its active, idle and library packages, the message queue through which
// objects, packages, the game and the sound side talk, the package commands, pad input and the
// render traversal. Every object takes its GUID from the process-wide counter SysGUID.
// TODO: the UI engine completes this class (package lists and commands, the message queue and its
// delivery, input, rendering); until then it holds the GUID counter and names the queue it serves,
// the library list and package loading, the message-response interpreter with the button and
// marker records it keeps, and the package commands that responses queue.
// Main thread only.
#include "ui/fe_list.h"
#include "ui/fe_message_queue.h"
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

class FEngine : public FEMessageQueue
{
  public:
    static constexpr int kMaxPackageMarkers = 16;
    static constexpr int kMaxPackageMarkerLength = 256;
    static constexpr int kNumButtonRecords = 32;

    // The GUID of the next object constructed; starts at 1.
    static uint32_t SysGUID;
    static uint32_t GetNextGUID() { return SysGUID++; }
    static uint32_t GetSysGUID() { return SysGUID; }
    static void SetSysGUID(uint32_t guid) { SysGUID = guid; }

    FEngine() { TypeLib.Startup(); }

    // Packages: the reader with this engine's interface and name switches; size bounds every
    // chunk. The caller owns the started package, or gets null.
    FEPackage *LoadPackage(const void *pPackageData, uint32_t size, bool bLoadAsLibrary);
    void AddToLibraryList(FEPackage *pLibrary);
    // The library whose file name, without its first two characters, has this FEHashUpper.
    FEPackage *FindLibraryPackage(uint32_t NameHash) const;
    FEPackage *GetFirstLibrary() const;

    // Messages delivered to an object, to a package's global responses, or run as responses.
    void ProcessObjectMessage(FEObject *pObj, FEPackage *pPack, uint32_t MsgID, uint32_t ControlMask);
    void ProcessGlobalMessage(FEPackage *pPack, uint32_t MsgID, uint32_t ControlMask);
    // The four scroll messages a list box takes itself; true when handled.
    bool ProcessListBoxResponses(FEObject *pObj, FEPackage *pPack, uint32_t MsgID);
    bool ProcessCodeListBoxResponses(FEObject *pObj, FEPackage *pPack, uint32_t MsgID);
    void ProcessResponses(FEMessageResponse *pRespList, FEObject *pObj, FEPackage *pPack, uint32_t ControlMask);

    // Package commands that responses queue. TODO: the UI engine queues and services them;
    // until then they do nothing here.
    virtual void QueuePackagePush(const char *pPackageName, uint32_t ControlMask);
    virtual void QueuePackageSwitch(const char *pPackageName, uint32_t ControlMask);
    virtual void QueuePackagePop();
    virtual void QueuePackageUserTransfer(FEPackage *pFrom, bool bToChild, uint32_t ControlMask);

    // The ring of last current buttons, per package.
    void RecordLastPackageButton(uint32_t PackageHash, uint32_t ButtonGUID);
    uint32_t RecallLastPackageButton(uint32_t PackageHash) const;
    // The marker stack of package names: false when full (or the name is too long).
    bool RecordPackageMarker(const char *pPackageName);
    // Pops the newest marker; null when none. The text stays valid until the next record.
    const char *RecallPackageMarker();
    void ClearPackageMarkers() { CurrentPackageRecordIndex = 0; }
    int GetNumPackageMarkers() const { return CurrentPackageRecordIndex; }

    FEGameInterface *pInterface = nullptr;
    bool bLoadObjectNames = true;
    bool bLoadScriptNames = true;
    FEList LibraryList; // of FEPackage
    FETypeLib TypeLib;

  private:
    int CurrentPackageRecordIndex = 0;
    char RecordedPackageNames[kMaxPackageMarkers][kMaxPackageMarkerLength] = {};
    int NextButtonRecordIndex = 0;
    FEPackageButtonRec RecordedPackageButtons[kNumButtonRecords];
};
