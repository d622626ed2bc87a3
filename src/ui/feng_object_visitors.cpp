#include "ui/feng_object_visitors.h"

#include "ui/fe_object.h"
#include "ui/feng_render.h"

bool FEngMovieStarter::Callback(FEObject *)
{
    return true;
}

bool FEngMovieStopper::Callback(FEObject *)
{
    return true;
}

bool FEngHidePCObjects::Callback(FEObject *pObj)
{
    if (pObj->Flags & FEOBJ_NOT_ON_PLATFORM)
        pObj->Flags = (pObj->Flags | FEOBJ_HIDDEN | FF_DirtyCode) & ~FF_IsButton;
    return true;
}

bool FEngTransferFlagsToChildren::Callback(FEObject *pObj)
{
    auto *group = pObj->Type == FE_Group ? dynamic_cast<FEGroup *>(pObj) : nullptr;
    if (!group || !(group->Flags & FlagToTransfer))
        return true;
    for (FEObject *child = group->GetFirstChild(); child; child = child->GetNext())
    {
        child->Flags |= FlagToTransfer;
        Callback(child);
    }
    return true;
}

bool RenderObjectDisconnect::Callback(FEObject *pObj)
{
    cFEngRender::Get()->RemoveCachedRender(pObj);
    return true;
}
