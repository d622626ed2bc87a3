/*
 * Keeps a string object's label name and hash in step, marks the object dirty and notifies the
 * callback on each label change.
 */
#include "ui/fe_string.h"

#include "base/memory_pool.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"

FELabelCallback *FEString::pLabelCallback = nullptr;

FEString::FEString(const FEString &src, bool reference)
    : FEObject(src, reference), string(src.string), Format(src.Format), Leading(src.Leading), MaxWidth(src.MaxWidth)
{
    // Each copy needs its own name, because the destructor frees it.
    SetLabel(src.pLabelName);
    string.SetLength(src.string.mulBufferLength);
}

FEString::~FEString()
{
    bFree(pLabelName);
}

FEObject *FEString::Clone(bool reference)
{
    return new FEString(*this, reference);
}

void FEString::SetLabel(const char *name)
{
    // The old name is freed before the copy, so name must not be this string's own label.
    bFree(pLabelName);
    pLabelName = FEngStrDup(name);
    LabelHash = pLabelName ? FEHashUpper(pLabelName) : FE_NO_LABEL;
    LabelTouched();
}

void FEString::SetLabelHash(uint32_t hash)
{
    LabelHash = hash;
    LabelTouched();
}

void FEString::LabelTouched()
{
    Flags |= FF_DirtyCode;
    if (pLabelCallback)
        pLabelCallback->LabelChanged(this);
}
