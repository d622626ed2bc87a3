// The UI engine's render traversal: per package, group matrices down the tree, the visible
// objects with their depth keys, sorted and handed to the game's list renderer.
#include "ui/fe_game_interface.h"
#include "ui/fe_object.h"
#include "ui/fengine.h"

#include <cstring>

namespace
{
FEMatrix4 FERenderIdentity()
{
    FEMatrix4 m;
    m.Identify();
    return m;
}

FEGroup *FERenderAsGroup(FEObject *object)
{
    return object && object->Type == FE_Group ? dynamic_cast<FEGroup *>(object) : nullptr;
}
} // namespace

void FEngine::Render()
{
    FEMatrix4 view = FERenderIdentity();
    if (pInterface)
        pInterface->GetViewTransformation(&view);
    // Off the list and back in the same order: ascending priority again after priorities changed.
    FEList taken;
    while (FENode *package = PackList.Packages.RemHead())
        taken.AddTail(package);
    while (auto *package = static_cast<FEPackage *>(taken.RemHead()))
        PackList.AddPackage(package);
    uGroupContext = 0;
    for (FEPackage *package = PackList.GetFirstPackage(); package; package = package->GetNext())
        RenderPackage(package, view);
    bRenderedRecently = bExecuting;
}

void FEngine::RenderPackage(FEPackage *pPackage, const FEMatrix4 &view)
{
    if (pInterface)
        pInterface->BeginPackageRendering(pPackage);
    Sorter.Reset();
    const FEMatrix4 identity = FERenderIdentity();
    for (FEObject *object = pPackage->GetFirstObject(); object; object = object->GetNext())
    {
        if (FEGroup *group = FERenderAsGroup(object))
            RenderGroup(group, identity, view, 0);
        else
            RenderObject(object, view, 0);
    }
    Sorter.SortObjects();
    if (pInterface)
    {
        pInterface->RenderObjectList(Sorter.GetList(), Sorter.GetNumObjects());
        pInterface->EndPackageRendering(pPackage);
    }
}

void FEngine::RenderGroup(FEGroup *pGroup, const FEMatrix4 &stParent, const FEMatrix4 &stView, uint16_t uContext)
{
    const FEObjData *data = pGroup->GetObjData();
    if (!data || data->Col.a == 0 || (!bExecuting && (pGroup->Flags & FF_HideInEdit)))
        return;
    // About the pivot, then to the position; a group's Size is not applied.
    FEMatrix4 local;
    data->Rot.GetMatrix(&local);
    const FEVector3 negPivot(-data->Pivot.x, -data->Pivot.y, -data->Pivot.z);
    FEVector3 moved;
    FEMultMatrix(&moved, &local, &negPivot);
    local.m41 = moved.x + data->Pivot.x + data->Pos.x;
    local.m42 = moved.y + data->Pivot.y + data->Pos.y;
    local.m43 = moved.z + data->Pivot.z + data->Pos.z;
    // The group's own transform first, then its parent's, then the view.
    FEMatrix4 world;
    FEMultMatrix(&world, &stParent, &local);
    FEMatrix4 worldView;
    FEMultMatrix(&worldView, &stView, &world);
    ++uGroupContext;
    const uint16_t context = uGroupContext;
    pGroup->RenderContext = uContext;
    CurrentGroupTransform = worldView;
    if (pInterface)
        pInterface->GenerateRenderContext(context, pGroup);
    for (FEObject *child = pGroup->GetFirstChild(); child; child = child->GetNext())
    {
        if (FEGroup *group = FERenderAsGroup(child))
            RenderGroup(group, world, stView, context);
        else
            RenderObject(child, worldView, context);
    }
}

void FEngine::RenderObject(FEObject *pObj, const FEMatrix4 &stView, uint16_t uContext)
{
    const FEObjData *data = pObj->GetObjData();
    if (!data || data->Col.a == 0)
        return;
    const FEVector3 point = data->Pivot + data->Pos;
    FEVector3 out;
    FEMultMatrix(&out, &stView, &point);
    pObj->RenderContext = uContext;
    // Objects at or behind z = 0 are not drawn; positive floats order like their bit patterns.
    if (out.z > 0.0f)
    {
        uint32_t key;
        memcpy(&key, &out.z, sizeof(key));
        Sorter.AddObject(pObj, key);
    }
}
