#pragma once
// The animation engine's start-up as the renderer's start-up calls it.
// TODO: the animation work completes this; until then it does nothing.

inline void InitKRZAnimEngine() {}
