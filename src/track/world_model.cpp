#include "track/world_model.h"

WorldModel::WorldModel(uint32_t nameHash, const UMath::Matrix4 *matrix, bool castShadow)
    : mNameHash(nameHash), mMatrix(matrix != nullptr ? *matrix : UMath::Matrix4::kIdentity), mCastShadow(castShadow)
{
}
