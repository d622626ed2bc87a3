#pragma once
// Models as the renderer's start-up reaches them.
// TODO: the models work completes this (the model list, replacement textures); until then
// start-up has nothing to set up.

inline void eInitModels() {}

struct TextureInfo;
// TODO: the models work restores the replacement-texture tables that name the texture; until
// then no table exists.
inline void eFixupReplacementTexturesAfterUnloading(TextureInfo *) {}
