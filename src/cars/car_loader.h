#pragma once
// The car loader's memory pool, as the layers below it see it.
// TODO: the car loader completes this (the "Cars" pool it creates, sizes and defragments); until
// then no car pool exists and the number stays -1.

// Base-library pool number of the "Cars" pool; -1 before the first pool exists.
inline int CarLoaderMemoryPoolNumber = -1;

// TODO: skin compositing zeroes the cache record of a composite target here when the target loses
// its image; until then the cache holds nothing.
inline void FlushFromSkinCompositeCache(unsigned int) {}
