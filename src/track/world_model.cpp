#include "track/world_model.h"

WorldModel::WorldModel(uint32_t nameHash, const UMath::Matrix4 *matrix, bool castShadow)
    : mNameHash(nameHash), mMatrix(matrix != nullptr ? *matrix : UMath::Matrix4::kIdentity), mCastShadow(castShadow)
{
}

WorldModel::WorldModel(SpaceNode *node, const uint32_t lodNameHashes[4], bool castShadow)
    : mNameHash(lodNameHashes[0]), mMatrix(UMath::Matrix4::kIdentity), mCastShadow(castShadow), mSpaceNode(node)
{
    for (int i = 0; i < 4; ++i)
        mLODNameHash[i] = lodNameHashes[i];
}
