#pragma once
// Solids as the renderer's start-up reaches them.
// TODO: the solids work completes this (the solid lists, their loading and the two streaming-pack
// loaders); until then start-up has nothing to set up.

inline void eInitSolids() {}
