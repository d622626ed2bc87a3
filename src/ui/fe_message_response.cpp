/*
 * Stores and copies the commands run for a message, and finds where their conditionals jump. A
 * response owns its command array and a command owns its string argument, so copying is deep at
 * both levels: the response sizes a new array and each command's assignment duplicates its own
 * string. The command ID alone tells a string from a number, so the ID and the argument must
 * change in step.
 */
#include "ui/fe_message_response.h"

#include "base/memory_pool.h"
#include "ui/fe_memory.h"

ObjectPool<FEMessageResponse, 64> FEMessageResponse::NodePool;

bool FEResponse::SpawnsPackage(uint32_t id)
{
    return id == MR_SwitchToPackage || id == MR_PushPackageGlobal || id == MR_PushPackageCurrent ||
           id == MR_PushPackageNone;
}

FEResponse &FEResponse::operator=(const FEResponse &src)
{
    if (this == &src)
        return *this;
    // Must come before the ID changes: the old ID decides whether the old argument is a string to
    // free.
    ReleaseParam();
    ResponseID = src.ResponseID;
    if (src.HasString())
        ResponseParam = reinterpret_cast<uintptr_t>(FEngStrDup(src.GetParamString()));
    else
        ResponseParam = src.ResponseParam;
    ResponseTarget = src.ResponseTarget;
    return *this;
}

void FEResponse::SetParam(const char *text)
{
    if (!text)
        return;
    ReleaseParam();
    ResponseParam = reinterpret_cast<uintptr_t>(FEngStrDup(text));
}

void FEResponse::ReleaseParam()
{
    if (HasString())
        bFree(reinterpret_cast<void *>(ResponseParam));
    ResponseParam = 0;
}

FEMessageResponse &FEMessageResponse::operator=(const FEMessageResponse &src)
{
    if (this == &src)
        return *this;
    MsgID = src.MsgID;
    // Emptying first means that SetCount has no old commands to copy.
    PurgeResponses();
    SetCount(src.Count);
    for (uint32_t i = 0; i < Count; ++i)
        pResponseList[i] = src.pResponseList[i];
    return *this;
}

void FEMessageResponse::SetCount(uint32_t NewCount)
{
    if (NewCount == Count)
        return;
    if (NewCount == 0)
    {
        PurgeResponses();
        return;
    }
    FEResponse *list = new FEResponse[NewCount];
    // Strings are duplicated here before the old array frees its own, so pointers from GetResponse
    // or GetParamString do not survive a resize.
    for (uint32_t i = 0; i < NewCount && i < Count; ++i)
        list[i] = pResponseList[i];
    delete[] pResponseList;
    pResponseList = list;
    Count = NewCount;
}

void FEMessageResponse::PurgeResponses()
{
    delete[] pResponseList;
    pResponseList = nullptr;
    Count = 0;
}

int FEMessageResponse::FindResponse(uint32_t CommandID) const
{
    for (uint32_t i = 0; i < Count; ++i)
        if (pResponseList[i].ResponseID == CommandID)
            return static_cast<int>(i);
    return -1;
}

uint32_t FEMessageResponse::FindConditionBranchTarget(uint32_t Index) const
{
    if (Index + 1 >= Count)
        return Count;
    int depth = 1;
    // In If, A, If, Else, EndIf, Else, B, EndIf (0 to 7), a start at 0 passes the inner Else at
    // depth 2 and returns 5; a start at 5 returns 7.
    for (uint32_t i = Index + 1; i < Count; ++i)
    {
        switch (pResponseList[i].ResponseID)
        {
            case MR_IfScriptEquals:
            case MR_IfScriptNotEquals:
                ++depth;
                break;
            case MR_Else:
                if (depth == 1)
                    depth = 0;
                break;
            case MR_EndIf:
                --depth;
                break;
            default:
                break;
        }
        if (depth == 0)
            return i;
    }
    return Count;
}

void FEMsgTargetList::Allocate(uint32_t NewAlloc)
{
    if (NewAlloc == 0)
    {
        delete[] pTargets;
        pTargets = nullptr;
        Alloc = 0;
        Count = 0;
        return;
    }
    FEObject **targets = new FEObject *[NewAlloc]();
    for (uint32_t i = 0; i < NewAlloc && i < Alloc; ++i)
        targets[i] = pTargets[i];
    delete[] pTargets;
    pTargets = targets;
    Alloc = NewAlloc;
    // Shrinking drops the targets past the end; the objects themselves are not owned and are left
    // alone.
    if (Count > Alloc)
        Count = Alloc;
}

void FEMsgTargetList::AppendTarget(FEObject *pObject)
{
    if (Count == Alloc)
        Allocate(Alloc + 1);
    pTargets[Count++] = pObject;
}
