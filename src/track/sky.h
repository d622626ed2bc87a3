#pragma once
// The sky's layers as the display frame draws them: the layer's colour modulation and the layer
// stuffed into the view.
// TODO: the sky work completes this (the sky models, their modulation by time of day and
// weather, the specular dome); until then a layer's modulation is its entry of SkyLayerMods (all
// 0 unless a test sets them) and nothing is drawn.
class eView;

enum SKY_LAYER
{
    SKY_LAYER_BLUE = 0,
    SKY_LAYER_CLOUDS = 1,
    SKY_LAYER_OVERCAST = 2,
    SKY_LAYER_LOWREZ = 3,
};

struct SkyLayerMod
{
    float r, g, b, a;
};
inline SkyLayerMod SkyLayerMods[4] = {};

inline void GetLayerMod(eView *, SKY_LAYER layer, float *r, float *g, float *b, float *a)
{
    const SkyLayerMod &mod = SkyLayerMods[layer];
    *r = mod.r;
    *g = mod.g;
    *b = mod.b;
    *a = mod.a;
}
inline void StuffSkyLayer(eView *, SKY_LAYER) {}
inline void StuffSpecular(eView *) {}
