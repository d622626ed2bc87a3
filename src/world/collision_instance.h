#pragma once
// WCollisionInstance: the 64-byte record of one placed collision article, used in place inside a
// world chunk or a collision pack. It stores the instance's world-to-local transform (rotation rows
// 0 and 2 and the translation; row 1 is rebuilt on demand) with the bounds in the w words. Its
// article word holds the tag of the article's data item until resolving and the article's address
// afterwards. Only the query stamp is written at run time.
#include "base/bptr32.h"
#include "base/umath.h"

#include <cstddef>
#include <cstdint>

struct WCollisionArticle;

enum CollisionInstanceFlags
{
    kCollisionInstanceFlag_YVecNotUp = 1,
    kCollisionInstanceFlag_Dynamic = 2,
    kCollisionInstanceFlag_Disabled = 4,
    kCollisionInstanceFlag_kNoTrafficCollisionFlag = 64,
    kCollisionInstanceFlag_kNoCopFlag = 128,
    kCollisionInstanceFlag_ExclusionBits = 192,
};

struct WCollisionInstance
{
    UMath::Vector4 fInvMatRow0Width; // rotation row 0; w = half width along local x (m)
    uint16_t fIterStamp;             // query stamp, written at run time
    uint16_t fFlags;                 // CollisionInstanceFlags
    float fHeight;                   // height of the bounds (m)
    uint16_t fGroupNumber;           // scenery group; 0 = always present
    uint16_t fRenderInstanceInd;     // selects the article ('ca' + index; 0xFFFF: 'ca  ')
    bPtr32<const WCollisionArticle> fCollisionArticle;
    UMath::Vector4 fInvMatRow2Length; // rotation row 2; w = half length along local z (m)
    UMath::Vector4 fInvPosRadius;     // translation of the world-to-local transform; w = radius (m)

    // Upright instances rebuild row 1 as the world up.
    bool IsUpright() const
    {
        return (fFlags & (kCollisionInstanceFlag_YVecNotUp | kCollisionInstanceFlag_Dynamic)) == 0;
    }
    // The world-to-local transform (points are row vectors), with or without its translation.
    void MakeMatrix(UMath::Matrix4 &m, bool withPosition) const;
    // The instance's position in the world.
    void CalcPosition(UMath::Vector3 &out) const;
    float CalcSphericalRadius() const;
    float HalfWidth() const { return fInvMatRow0Width.w; }
    float HalfLength() const { return fInvMatRow2Length.w; }
    float Radius() const { return fInvPosRadius.w; }
};
static_assert(sizeof(WCollisionInstance) == 64, "WCollisionInstance is 64 bytes");
static_assert(offsetof(WCollisionInstance, fIterStamp) == 16, "fIterStamp at byte 16");
static_assert(offsetof(WCollisionInstance, fGroupNumber) == 24, "fGroupNumber at byte 24");
static_assert(offsetof(WCollisionInstance, fCollisionArticle) == 28, "fCollisionArticle at byte 28");
static_assert(offsetof(WCollisionInstance, fInvPosRadius) == 48, "fInvPosRadius at byte 48");
