#pragma once
// Skin compositing as the car loader and the texture system reach it.
// TODO: skin compositing completes these (paint, vinyl, mask and remap colours into the composite
// targets, the rim tint, the four-target cache); until then a ride's skin is left as its textures
// were loaded, which draws, and the cache holds nothing.
struct RideInfo;

// Composites the ride's skin and rim; non-zero on success.
inline int CompositeSkin(RideInfo *)
{
    return 1;
}

// Zeroes the cache record of a composite target that lost its image.
inline void FlushFromSkinCompositeCache(unsigned int) {}
