/*
 * Builds prop entities from scene data records and converts the byte order of such records in
 * place. The factory makes an empty entity from a type number; the prop's Init then reads a record
 * and puts a world model on a new space node. A record in the other byte order has to be swapped
 * once before Init, which reads the fields as they stand.
 */
#include "anim/anim_entity.h"
#include "base/bmath.h"
#include "track/space_node.h"
#include "track/world_model.h"

#include <cstring>

namespace
{
// The range must be a multiple of 4 bytes long, or the last swap reaches past endByte; (4, 12)
// swaps the words at offsets 4 and 8.
void SwapWords(void *record, int firstByte, int endByte)
{
    unsigned char *bytes = static_cast<unsigned char *>(record);
    for (int at = firstByte; at < endByte; at += 4)
        bEndianSwap32(bytes + at);
}
} // namespace

SpaceNode *CreateAnimEntityNode(unsigned int nameHash, const float localMatrix[16], SpaceNode *parent)
{
    SpaceNode *node = CreateSpaceNode(nullptr);
    node->SetParent(parent);
    node->NameHash = nameHash;
    memcpy(&node->LocalMatrix, localMatrix, sizeof(node->LocalMatrix));
    node->SetDirty();
    return node;
}

bool CPropAnimEntity::Init(void *record, SpaceNode *parent)
{
    // Lets an entity be initialised again without leaking its earlier model and node.
    Purge();
    const PropAnimEntityInfo &info = *static_cast<const PropAnimEntityInfo *>(record);
    mTypeID = info.mTypeID;
    mThisInstanceNameHash = info.mThisInstanceNameHash;
    mSpaceNode = CreateAnimEntityNode(info.mThisInstanceNameHash, info.mLocalMatrix, parent);
    mWorldModel = new WorldModel(mSpaceNode, info.mLODNameHash, true);
    return true;
}

void CPropAnimEntity::Purge()
{
    // The model was built on the node, so it goes first.
    delete mWorldModel;
    mWorldModel = nullptr;
    DeleteSpaceNode(mSpaceNode);
    mSpaceNode = nullptr;
}

IAnimEntity *CAnimEntityFactory::CreateAnimEntity(unsigned int type)
{
    switch (type)
    {
        case eAnimEntityType_BasicCharacter:
            return new CBasicCharacterAnimEntity;
        case eAnimEntityType_Prop:
            return new CPropAnimEntity;
        default:
            return nullptr;
    }
}

bool CAnimEntityFactory::EndianSwapEntityData(void *record, int size)
{
    if (record == nullptr || size < 4)
        return false;
    SwapWords(record, 0, 4);
    uint32_t type;
    memcpy(&type, record, 4);
    switch (type)
    {
        case eAnimEntityType_BasicCharacter:
            if (size < static_cast<int>(sizeof(BasicCharacterAnimEntityInfo)))
                return false;
            SwapWords(record, 4, static_cast<int>(sizeof(BasicCharacterAnimEntityInfo)));
            return true;
        case eAnimEntityType_Prop:
            if (size < static_cast<int>(sizeof(PropAnimEntityInfo)))
                return false;
            // The play flags word is left as it lies: props never read it.
            SwapWords(record, 4, 12);
            SwapWords(record, 16, static_cast<int>(sizeof(PropAnimEntityInfo)));
            return true;
        default:
            // A type not listed has only its type word swapped and still succeeds.
            return true;
    }
}
