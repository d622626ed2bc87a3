#pragma once
// WorldModel: one model placed in the world by a matrix (the floating gameplay icons), made from
// a solid's name hash. It carries its switches (enabled, visible, lit, casting shadows) and its
// matrix. Main thread only.
// TODO: the world data and effects work takes world models from their slot pool, binds them to the
// named solid and draws them with the scenery; until then they only keep their state.
#include "base/umath.h"

#include <cstdint>

class SpaceNode;

class WorldModel
{
  public:
    // matrix may be null (the identity until one is given).
    WorldModel(uint32_t nameHash, const UMath::Matrix4 *matrix, bool castShadow);
    // A model that follows a space node (not owned): its four level-of-detail solids, finest
    // first; the finest names the model.
    WorldModel(SpaceNode *node, const uint32_t lodNameHashes[4], bool castShadow);
    WorldModel(const WorldModel &) = delete;
    WorldModel &operator=(const WorldModel &) = delete;

    uint32_t GetNameHash() const { return mNameHash; }
    SpaceNode *GetSpaceNode() const { return mSpaceNode; }
    uint32_t GetLODNameHash(int lod) const { return lod >= 0 && lod < 4 ? mLODNameHash[lod] : 0; }
    void SetMatrix(const UMath::Matrix4 &matrix) { mMatrix = matrix; }
    const UMath::Matrix4 &GetMatrix() const { return mMatrix; }
    void SetEnabledFlag(bool on) { mEnabled = on; }
    bool IsEnabled() const { return mEnabled; }
    void SetVisibleFlag(bool on) { mVisible = on; }
    bool IsVisible() const { return mVisible; }
    void SetLightingFlag(bool on) { mLit = on; }
    bool IsLit() const { return mLit; }
    bool CastsShadow() const { return mCastShadow; }

  private:
    uint32_t mNameHash;
    UMath::Matrix4 mMatrix;
    bool mCastShadow;
    bool mEnabled = true;
    bool mVisible = true;
    bool mLit = false;
    SpaceNode *mSpaceNode = nullptr;
    uint32_t mLODNameHash[4] = {};
};
