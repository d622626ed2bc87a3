/*
 * Ties a set of UI objects to a feature mask, so that one Toggle call shows or hides them
 * together. Derived elements register their objects by name hash, which looks them up in the
 * package, checks the type and appends them to the list that Toggle walks. The free functions at
 * the end are stateless helpers for scripts, world times and text.
 */
#include "hud/hud_element.h"

#include "base/bprintf.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/feng.h"

HudElement::HudElement(const char *package, unsigned long long mask) : pPackageName(package), Mask(mask) {}

// Frees the list nodes only; the UI objects they point to are left alone.
HudElement::~HudElement()
{
    while (!Objects.IsEmpty())
        Objects.RemoveHead();
}

FEObject *HudElement::FindObject(unsigned int hash) const
{
    return FEngFindObject(pPackageName, hash);
}

// The type is checked before the downcast, so a hash that names another kind of object gives null
// instead of a wrongly typed pointer.
FEString *HudElement::FindString(unsigned int hash) const
{
    FEObject *object = FindObject(hash);
    return object != nullptr && object->Type == FE_String ? static_cast<FEString *>(object) : nullptr;
}

FEImage *HudElement::FindImage(unsigned int hash) const
{
    FEObject *object = FindObject(hash);
    return object != nullptr && object->Type == FE_Image ? static_cast<FEImage *>(object) : nullptr;
}

FEMultiImage *HudElement::FindMultiImage(unsigned int hash) const
{
    FEObject *object = FindObject(hash);
    return object != nullptr && object->Type == FE_MultiImage ? static_cast<FEMultiImage *>(object) : nullptr;
}

FEString *HudElement::RegisterString(unsigned int hash)
{
    FEString *object = FindString(hash);
    if (object != nullptr)
        Objects.AddTail(object);
    return object;
}

FEImage *HudElement::RegisterImage(unsigned int hash)
{
    FEImage *object = FindImage(hash);
    if (object != nullptr)
        Objects.AddTail(object);
    return object;
}

FEMultiImage *HudElement::RegisterMultiImage(unsigned int hash)
{
    FEMultiImage *object = FindMultiImage(hash);
    if (object != nullptr)
        Objects.AddTail(object);
    return object;
}

FEObject *HudElement::RegisterObject(unsigned int hash)
{
    FEObject *object = FindObject(hash);
    if (object != nullptr)
        Objects.AddTail(object);
    return object;
}

// Nested groups go through the lookup again by name hash, so the hash must identify the group
// within the package. The group node is never listed itself; only its non-group descendants are
// toggled.
FEGroup *HudElement::RegisterGroup(unsigned int hash)
{
    FEObject *object = FindObject(hash);
    if (object == nullptr || object->Type != FE_Group)
        return nullptr;
    FEGroup *group = static_cast<FEGroup *>(object);
    for (FEObject *child = group->GetFirstChild(); child != nullptr; child = child->GetNext())
    {
        if (child->Type == FE_Group)
            RegisterGroup(child->NameHash);
        else
            Objects.AddTail(child);
    }
    return group;
}

// One shared bit is enough: with Mask 0x6, features 0x2 show the objects and features 0x8 hide
// them. An object registered later keeps its own visibility until the next call.
void HudElement::Toggle(unsigned long long features)
{
    CurrentHudFeatures = features;
    const bool on = (features & Mask) != 0;
    for (bPNode *n = Objects.GetHead(); !Objects.EndOfList(n); n = n->GetNext())
    {
        FEObject *object = static_cast<FEObject *>(n->Object);
        if (on)
            FEngSetVisible(object);
        else
            FEngSetInvisible(object);
    }
}

int HudElement::GetNumObjects() const
{
    int n = 0;
    for (const bPNode *node = Objects.GetHead(); !Objects.EndOfList(node); node = node->GetNext())
        ++n;
    return n;
}

void HudEnsureScript(FEObject *object, unsigned int script)
{
    if (object != nullptr && !FEngIsScriptSet(object, script))
        FEngSetScript(object, script, true);
}

void HudSetScript(FEObject *object, unsigned int script)
{
    FEngSetScript(object, script, true);
}

bool HudTimeValid(const Timer &t)
{
    return t.GetPackedTime() != 0 && t.GetPackedTime() != Timer::kNoTime;
}

// Packed time runs at 4000 ticks a second, so a difference of 6000 gives 1.5. Check t with
// HudTimeValid first, as the unset values are not filtered here.
float HudSecondsSince(const Timer &t)
{
    return static_cast<float>(WorldTimer.GetPackedTime() - t.GetPackedTime()) * 0.00025f;
}

void HudTwoLines(char *out, int size, const char *first, const char *second)
{
    bSNPrintf(out, size, "%s\n%s", first != nullptr ? first : "", second != nullptr ? second : "");
}
