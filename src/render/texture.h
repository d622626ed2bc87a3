#pragma once
// Textures as the renderer's start-up, frame and platform code reach them: the look-up by name
// hash, streaming single textures in and out, the texture animations, and the last texture bound
// to the graphics processor.
// TODO: the texture work completes this (texture packs, their streaming, the platform texture
// objects, the animations); until then no texture is ever loaded: every look-up answers null and
// a streaming load completes at once.

struct TextureInfo;

// The texture of that name hash, or null when it is not loaded.
inline TextureInfo *GetTextureInfo(unsigned int, int, int)
{
    return nullptr;
}

using eStreamingPackCallback = void (*)(void *param);
using eStreamingTextureCallback = void (*)(int param);

inline void eLoadStreamingTexture(unsigned int *, int, eStreamingPackCallback callback, void *param, int)
{
    if (callback)
        callback(param);
}
inline void eLoadStreamingTexture(unsigned int *, int, eStreamingTextureCallback callback, int param, int)
{
    if (callback)
        callback(param);
}
inline void eUnloadStreamingTexture(unsigned int *, int) {}

inline void eInitTextures() {}
// The platform's texture objects (the texture cache and the default texture).
inline void eInitTexture() {}
inline void UpdateTextureAnimations() {}

// The texture last bound; null forgets it so the next draw binds again.
inline TextureInfo *pTexPrev = nullptr;
