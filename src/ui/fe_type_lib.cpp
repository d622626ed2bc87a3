/*
 * Builds, for each object type, an ordered list of named fields with sizes, offsets and default
 * values. Startup creates the type nodes from a table and hands each to FEAddTypeFields, whose
 * helpers append fields through AddField, which renews the offsets, and then store the defaults.
 * The order of these calls is the data layout: it has to match the records and track indices in
 * fe_types.h.
 */
#include "ui/fe_type_lib.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "ui/fe_memory.h"

FEFieldNode::~FEFieldNode()
{
    bFree(pDefault);
}

void FEFieldNode::SetDefault(const void *value)
{
    // Freeing first lets a default be replaced. The pointer stays null when there is nothing to
    // copy or the allocation fails.
    bFree(pDefault);
    pDefault = nullptr;
    if (Size == 0 || !value)
        return;
    pDefault = static_cast<uint8_t *>(FEngMalloc(Size, nullptr, 0));
    if (pDefault)
        FEngMemCpy(pDefault, value, Size);
}

FEFieldNode *FETypeNode::AddField(const char *fieldName, FEParamType type)
{
    FEFieldNode *field = new FEFieldNode;
    if (!field)
        return nullptr;
    field->SetName(fieldName);
    field->Type = type;
    // A type outside the table gets size 0: it takes no room in the offsets, and SetDefault stores
    // nothing for it.
    field->Size = type >= 0 && type < PT_ParamTypeCount ? FEKeyTypeSize[type] : 0;
    Fields.AddTail(field);
    UpdateOffsets();
    return field;
}

void FETypeNode::UpdateOffsets()
{
    uint32_t offset = 0;
    // The five base fields have sizes 16, 12, 12, 16 and 12, which gives offsets 0, 16, 28, 40 and
    // 56, as in FEObjData.
    for (FEFieldNode *field = GetFirstField(); field; field = field->GetNext())
    {
        field->Offset = offset;
        offset += field->Size;
    }
}

FEFieldNode *FETypeNode::GetField(const char *fieldName) const
{
    // A field without a name, or a null fieldName, matches nothing.
    for (FEFieldNode *field = GetFirstField(); field; field = field->GetNext())
        if (field->name && fieldName && FEngStrICmp(field->name, fieldName) == 0)
            return field;
    return nullptr;
}

FETypeNode *FETypeLib::FindType(uint32_t id) const
{
    for (FETypeNode *type = GetFirstType(); type; type = type->GetNext())
        if (type->TypeID == id)
            return type;
    return nullptr;
}

namespace
{
// T must be at least as large as the size listed for paramType, since SetDefault copies that many
// bytes from value. The value may be a temporary, because the field keeps its own copy.
template <class T>
void FEAddDefaultField(FETypeNode *type, const char *fieldName, FEParamType paramType, const T &value)
{
    if (FEFieldNode *field = type->AddField(fieldName, paramType))
        field->SetDefault(&value);
}

FEColor FEWhite()
{
    return FEColor(0xFFFFFFFFu);
}

void FEAddBaseFields(FETypeNode *type)
{
    FEAddDefaultField(type, "Color", PT_Color, FEWhite());
    FEAddDefaultField(type, "Pivot", PT_Vector3, FEVector3(0.0f, 0.0f, 0.0f));
    FEAddDefaultField(type, "Position", PT_Vector3, FEVector3(0.0f, 0.0f, 0.0f));
    // The identity rotation.
    FEAddDefaultField(type, "Rotation", PT_Quaternion, FEQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    FEAddDefaultField(type, "Size", PT_Vector3, FEVector3(1.0f, 1.0f, 1.0f));
}

void FEAddImageFields(FETypeNode *type)
{
    FEAddBaseFields(type);
    // These become tracks 5 and 6; the defaults span the texture from (0, 0) to (1, 1).
    FEAddDefaultField(type, "Upper Left", PT_Vector2, FEVector2(0.0f, 0.0f));
    FEAddDefaultField(type, "Lower Right", PT_Vector2, FEVector2(1.0f, 1.0f));
}

void FEAddMultiImageFields(FETypeNode *type)
{
    FEAddImageFields(type);
    char fieldName[32];
    // Two loops, because FEMultiImageData holds all top-left corners before the bottom-right ones:
    // offsets 84, 92, 100, then 108, 116, 124. A single loop would interleave them and break the
    // match.
    for (int layer = 1; layer <= FEMI_NUM_TEXTURES; ++layer)
    {
        bSNPrintf(fieldName, sizeof(fieldName), "Tex %d: Top Left", layer);
        FEAddDefaultField(type, fieldName, PT_Vector2, FEVector2(0.0f, 0.0f));
    }
    for (int layer = 1; layer <= FEMI_NUM_TEXTURES; ++layer)
    {
        bSNPrintf(fieldName, sizeof(fieldName), "Tex %d: Bottom Right", layer);
        FEAddDefaultField(type, fieldName, PT_Vector2, FEVector2(1.0f, 1.0f));
    }
    FEAddDefaultField(type, "Pivot Rot (Z)", PT_Vector3, FEVector3(0.0f, 0.0f, 0.0f));
}

void FEAddTypeFields(FETypeNode *type)
{
    switch (type->TypeID)
    {
        case FE_Image:
            FEAddImageFields(type);
            break;
        case FE_ColoredImage:
            FEAddImageFields(type);
            // The corners run clockwise from the top left, the order of VertexColors, and become
            // tracks 7 to 10.
            FEAddDefaultField(type, "Top Left", PT_Color, FEWhite());
            FEAddDefaultField(type, "Top Right", PT_Color, FEWhite());
            FEAddDefaultField(type, "Bottom Right", PT_Color, FEWhite());
            FEAddDefaultField(type, "Bottom Left", PT_Color, FEWhite());
            break;
        case FE_AnimImage:
            FEAddImageFields(type);
            FEAddDefaultField(type, "Frame Number", PT_Int, 0);
            break;
        case FE_MultiImage:
            FEAddMultiImageFields(type);
            break;
        // The remaining types get the five shared fields only.
        default:
            FEAddBaseFields(type);
            break;
    }
}

struct FETypeLibEntry
{
    const char *name;
    FEObjType id;
};

constexpr FETypeLibEntry kFETypeLibOrder[] = {
    {"Image", FE_Image},           {"CBV Image", FE_ColoredImage},
    {"Anim Image", FE_AnimImage},  {"Simple Image", FE_SimpleImage},
    {"MultiImage", FE_MultiImage}, {"String", FE_String},
    {"Model", FE_Model},           {"Movie", FE_Movie},
    {"Effect", FE_Effect},         {"List", FE_List},
    {"Group", FE_Group},           {"Code List", FE_CodeList},
};
} // namespace

void FETypeLib::Startup()
{
    // Clearing the list first keeps a repeated call from adding the types twice.
    List.Purge();
    for (const FETypeLibEntry &entry : kFETypeLibOrder)
    {
        FETypeNode *type = new FETypeNode;
        if (!type)
            return;
        type->SetName(entry.name);
        type->TypeID = entry.id;
        FEAddTypeFields(type);
        List.AddTail(type);
    }
}
