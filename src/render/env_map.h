#pragma once
// The environment map as the renderer's start-up and frame reach it.
// TODO: the environment-map work completes this (the six face cameras and their schedule, the
// sphere-map binding); until then start-up sets nothing up and the debug display draws nothing.
class eView;

inline void eInitEnvMap() {}
// Debug display of the face targets; draws nothing on this platform.
inline void eDisplayEnvRenderTargets(eView *) {}
