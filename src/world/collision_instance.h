#pragma once
// CollisionInstance: the 64-byte record of a placed collision object in the world's compiled
// collision data (data items of type "ci"). Its article word holds the tag of the collision
// article's data item in the same group until tag references are resolved, a pointer after.
// TODO: the world collision data completes this record (the placement transform, bounds and
// flags around the article word); only the article word is laid out so far.
#include "base/bptr32.h"

#include <cstddef>
#include <cstdint>

struct CollisionInstance
{
    uint32_t fUnresolved[7];
    bPtr32<const void> fCollisionArticle;
    uint32_t fUnresolvedTail[8];
};
static_assert(sizeof(CollisionInstance) == 64, "CollisionInstance is 64 bytes");
static_assert(offsetof(CollisionInstance, fCollisionArticle) == 28, "fCollisionArticle at byte 28");
