#pragma once
// WorldModel: one model placed in the world by a matrix (the floating gameplay icons), made from
// a solid's name hash. It carries its switches (enabled, visible, lit, casting shadows) and its
// matrix. Main thread only.
// TODO: the world data and effects work takes world models from their slot pool, binds them to the
// named solid and draws them with the scenery; until then they only keep their state.
#include "base/umath.h"

#include <cstdint>

class WorldModel
{
  public:
    // matrix may be null (the identity until one is given).
    WorldModel(uint32_t nameHash, const UMath::Matrix4 *matrix, bool castShadow);
    WorldModel(const WorldModel &) = delete;
    WorldModel &operator=(const WorldModel &) = delete;

    uint32_t GetNameHash() const { return mNameHash; }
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
};
