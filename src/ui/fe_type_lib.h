#pragma once
// The type library: for each object type its name and the named fields of its data block, with
// their parameter types, byte offsets and defaults. A field's position in its type's list is its
// track index. Built once with the engine; owns its descriptions. Main thread only.
#include "ui/fe_list.h"
#include "ui/fe_types.h"

#include <cstdint>

struct FEFieldNode : public FENode
{
    FEParamType Type = PT_Bool;
    uint32_t Size = 0;           // FEKeyTypeSize of Type
    uint32_t Offset = 0;         // byte offset in the data block
    uint8_t *pDefault = nullptr; // owned, Size bytes

    ~FEFieldNode() override;
    FEFieldNode *GetNext() const { return static_cast<FEFieldNode *>(next); }
    // An owned copy of Size bytes of value (none when Size is 0).
    void SetDefault(const void *value);
};

struct FETypeNode : public FENode
{
    FEMinList Fields; // of FEFieldNode, in track-index order
    uint32_t TypeID = FE_None;

    FETypeNode *GetNext() const { return static_cast<FETypeNode *>(next); }
    FEFieldNode *GetFirstField() const { return static_cast<FEFieldNode *>(Fields.GetHead()); }
    // Appends a field and recomputes every offset.
    FEFieldNode *AddField(const char *fieldName, FEParamType type);
    // Each field's offset is the sum of the sizes before it.
    void UpdateOffsets();
    // The first field of that name, ignoring case, or null.
    FEFieldNode *GetField(const char *fieldName) const;
};

struct FETypeLib
{
    FEList List; // of FETypeNode
    bool bAutoCreateHideScripts = false;

    // The twelve type descriptions, in the engine's order.
    void Startup();
    FETypeNode *FindType(uint32_t id) const;
    FETypeNode *GetFirstType() const { return static_cast<FETypeNode *>(List.GetHead()); }
};
