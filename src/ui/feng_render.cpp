#include "ui/feng_render.h"

cFEngRender *cFEngRender::Get()
{
    static cFEngRender *render = new cFEngRender;
    return render;
}

void cFEngRender::PrepForPackage(FEPackage *pPackage)
{
    mCurrentPackage = pPackage;
    mNumListed = 0;
}

void cFEngRender::PackageFinished(FEPackage *) {}

void cFEngRender::AddToRenderList(FEObject *pObject)
{
    if (mNumListed < kMaxListed)
        mListed[mNumListed++] = pObject;
    ++mNumAdded;
}

void cFEngRender::GenerateRenderContext(uint16_t, FEObject *) {}

bool cFEngRender::GetContextMatrix(uint16_t, FEMatrix4 &) const
{
    return false;
}

void cFEngRender::RemoveCachedRender(FEObject *) {}
