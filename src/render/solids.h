#pragma once
// Solids as the renderer's start-up reaches them.
// TODO: the solids work completes this (the solid lists, their loading and the two streaming-pack
// loaders); until then start-up has nothing to set up.

inline void eInitSolids() {}

class TexturePack;
struct TextureInfo;
// TODO: the solids work re-points the solids' default-textured entries here; until then no
// solid holds a texture.
inline void eSolidNotifyTextureLoading(TexturePack *, TextureInfo *, bool) {}
