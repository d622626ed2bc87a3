/*
 * Forwards the engine's drawing callbacks to the cFEngRender singleton, while the base rig goes on
 * keeping its own records. Because the singleton outlives any rig, cached renders are removed both
 * when a package unloads and when the rig itself is destroyed.
 */
#include "support/fe_render_rig.h"

#include "base/string_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/feng_game_interface.h"

#include <cctype>

namespace testsupport
{
namespace
{
// Walks the siblings in a loop and recurses only into groups, so depth follows group nesting. A
// null list does nothing.
void RemoveCachedRenders(FEObject *object)
{
    for (; object; object = object->GetNext())
    {
        cFEngRender::Get()->RemoveCachedRender(object);
        if (object->Type == FE_Group)
            RemoveCachedRenders(static_cast<FEGroup *>(object)->GetFirstChild());
    }
}
} // namespace

// This body runs before the base class is destroyed, while the packages are still listed. Once
// base destruction starts, virtual calls no longer reach this class's PackageWillUnload.
FERenderRig::~FERenderRig()
{
    for (FEPackage *package = engine.GetPackageList().GetFirstPackage(); package; package = package->GetNext())
        RemoveCachedRenders(package);
}

void FERenderRig::RemoveCachedRenders(FEPackage *pPackage)
{
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function.
    testsupport::RemoveCachedRenders(pPackage->GetFirstObject());
}

bool FERenderRig::LoadResources(FEPackage *, long Count, FEResourceRequest *pList)
{
    // As the game's interface names them: the hash of the upper-case base name.
    for (long i = 0; i < Count; ++i)
    {
        char name[FE_BASE_NAME_SIZE];
        GetBaseName(name, pList[i].pFilename);
        // toupper is undefined for negative values, hence the cast through unsigned char.
        for (char *c = name; *c; ++c)
            *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
        pList[i].Handle = bStringHash(name);
        pList[i].UserParam = 0;
    }
    return true;
}

bool FERenderRig::PackageWillUnload(FEPackage *pPackage)
{
    RemoveCachedRenders(pPackage);
    return FERig::PackageWillUnload(pPackage);
}

void FERenderRig::BeginPackageRendering(FEPackage *pPackage)
{
    FERig::BeginPackageRendering(pPackage);
    cFEngRender::Get()->PrepForPackage(pPackage);
}

void FERenderRig::EndPackageRendering(FEPackage *pPackage)
{
    cFEngRender::Get()->PackageFinished(pPackage);
}

void FERenderRig::GenerateRenderContext(uint16_t Context, FEObject *pObj)
{
    FERig::GenerateRenderContext(Context, pObj);
    cFEngRender::Get()->GenerateRenderContext(Context, pObj);
}

bool FERenderRig::GetContextTransform(uint16_t Context, FEMatrix4 &Matrix)
{
    // A context unknown to the back end yields the identity and still succeeds, where the base rig
    // returns false.
    Matrix.Identify();
    FEMatrix4 context;
    if (cFEngRender::Get()->GetContextMatrix(Context, context))
        Matrix = context;
    return true;
}

void FERenderRig::RenderObject(FEObject *pObj)
{
    FERig::RenderObject(pObj);
    // The base rig is told of hidden objects too; only visible ones join the render list.
    if (!(pObj->Flags & FEOBJ_HIDDEN))
        cFEngRender::Get()->AddToRenderList(pObj);
}
} // namespace testsupport
