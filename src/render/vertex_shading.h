#pragma once
// The vertex formats and descriptor sets of the renderer, with the set in force cached.
// Main thread only.
// TODO: the vertex shading work completes this (the seven attribute formats, the descriptor sets
// and the immediate strips); until then the descriptor cache is reset, texture coordinates are
// generated through the identity and format 0 carries float positions, colours and coordinates.

// Marks no descriptor set as loaded; returns 0.
int vsReset(int);
// Texture coordinate n = 2 x 4 transform of vertex coordinate n through the identity; returns 0.
int vsResetTexGen(int, int n);
// Loads the attribute formats into the hardware (the argument is ignored).
void vsVtxAttrFmt(int);
// The descriptor set in force: 4 after a reset.
int vsCurrentShader();
