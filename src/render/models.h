#pragma once
// Models as the renderer's start-up reaches them.
// TODO: the models work completes this (the model list, replacement textures); until then
// start-up has nothing to set up.

inline void eInitModels() {}
