#pragma once
// The data of message responses: per message ID a short list of commands that an object or a
// package runs when the message reaches it, and a package's per-message lists of target objects.
// Responses come from ObjectPool<FEMessageResponse, 64>. The commands' interpreter belongs to the
// engine. Main thread only.
#include "ui/fe_list.h"
#include "ui/fe_pool.h"

#include <cstdint>

struct FEObject;

enum FEMessageResponseCommands
{
    MR_SetScript = 0,
    MR_PostMessageToFEng = 1,
    MR_PostMessageToGame = 2,
    MR_PostMessageToSound = 3,
    MR_SetActiveButton = 256,
    MR_SetInputProcessing = 257,
    MR_RecordCurrentButton = 258,
    MR_RecallRecordedButton = 259,
    MR_DontNavigate = 260,
    MR_PassControlToChildCurrent = 261,
    MR_PassControlToChildGlobal = 262,
    MR_PassControlToParentCurrent = 263,
    MR_PassControlToParentGlobal = 264,
    MR_SwitchToPackage = 512,
    MR_PushPackageGlobal = 513,
    MR_PushPackageCurrent = 514,
    MR_PopPackage = 515,
    MR_PushPackageNone = 516,
    MR_RecordPackageMarker = 704,
    MR_SwitchToPackageMarker = 705,
    MR_ClearPackageMarkers = 706,
    MR_IfScriptEquals = 768,
    MR_IfScriptNotEquals = 769,
    MR_Else = 1280,
    MR_EndIf = 1281,
};

// One command. The argument is a 32-bit value, or for the commands that name a package an owned
// string: pointer-sized to hold either on this host.
struct FEResponse
{
    uint32_t ResponseID = 0;
    uintptr_t ResponseParam = 0;
    uint32_t ResponseTarget = 0;

    FEResponse() = default;
    FEResponse(const FEResponse &src) { *this = src; }
    // Copies the command; a string argument is duplicated.
    FEResponse &operator=(const FEResponse &src);
    ~FEResponse() { ReleaseParam(); }

    // The commands whose argument is a package name.
    static bool HasString(uint32_t id) { return SpawnsPackage(id); }
    static bool SpawnsPackage(uint32_t id);
    bool HasString() const { return HasString(ResponseID); }

    // Replaces the argument by an owned copy of text (nothing for null).
    void SetParam(const char *text);
    // Frees a string argument; the argument becomes 0.
    void ReleaseParam();
    void SetParam(uint32_t value)
    {
        ReleaseParam();
        ResponseParam = value;
    }
    uint32_t GetParam() const { return static_cast<uint32_t>(ResponseParam); }
    const char *GetParamString() const { return HasString() ? reinterpret_cast<const char *>(ResponseParam) : nullptr; }
};

struct FEMessageResponse : public FEMinNode
{
    uint32_t MsgID = 0;
    uint32_t Count = 0;
    FEResponse *pResponseList = nullptr; // owned, Count commands

    FEMessageResponse() = default;
    FEMessageResponse(const FEMessageResponse &src) : FEMinNode() { *this = src; }
    FEMessageResponse &operator=(const FEMessageResponse &src);
    ~FEMessageResponse() override { PurgeResponses(); }

    static void *operator new(std::size_t) noexcept { return NodePool.AllocSingle(); }
    static void operator delete(void *p) noexcept { NodePool.Release(p); }
    static ObjectPool<FEMessageResponse, 64> NodePool;

    FEMessageResponse *GetNext() const { return static_cast<FEMessageResponse *>(next); }
    // A new array of NewCount zeroed commands keeping the first min(old, NewCount); 0 empties.
    void SetCount(uint32_t NewCount);
    void PurgeResponses();
    // The index of the first command with that ID, or -1.
    int FindResponse(uint32_t CommandID) const;
    // Where a conditional or an MR_Else at Index jumps to: its matching MR_Else or MR_EndIf (the
    // commands after it run next), or Count when there is none.
    uint32_t FindConditionBranchTarget(uint32_t Index) const;
    FEResponse *GetResponse(uint32_t i) const { return i < Count ? &pResponseList[i] : nullptr; }
};

// The objects of a package that a package-wide message is delivered to.
struct FEMsgTargetList
{
    uint32_t MsgID = 0;
    uint32_t Alloc = 0; // capacity
    uint32_t Count = 0;
    FEObject **pTargets = nullptr; // owned

    FEMsgTargetList() = default;
    FEMsgTargetList(const FEMsgTargetList &) = delete;
    FEMsgTargetList &operator=(const FEMsgTargetList &) = delete;
    ~FEMsgTargetList() { Allocate(0); }

    // 0 frees the array; another size keeps the first min(NewAlloc, Alloc) entries.
    void Allocate(uint32_t NewAlloc);
    // Grows the capacity by exactly one when full, then appends.
    void AppendTarget(FEObject *pObject);
};
