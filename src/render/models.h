#pragma once
// Models as the renderer's start-up reaches them.
// TODO: the models work completes this (the model list, replacement textures); until then
// start-up has nothing to set up.

inline void eInitModels() {}

struct TextureInfo;
// TODO: the models work restores the replacement-texture tables that name the texture; until
// then no table exists.
inline void eFixupReplacementTexturesAfterUnloading(TextureInfo *) {}

struct eSolidListHeader;
struct eSolid;
// TODO: the models work binds the waiting models to the header's solids and moves a solid's
// models away before it unloads; until then no model exists.
inline void NotifySolidLoader(eSolidListHeader *) {}
inline void NotifySolidUnloader(eSolid *) {}
