#pragma once
// The sky: one dome model ("SKYDOME") drawn once per layer with that layer's two textures swapped
// in through a two-entry replacement table, scaled, raised and (for some layers) turned about the
// camera; and a sun-glint model ("SKY_SPECULAR") drawn twice, turned towards the sun. The ten sky
// textures stream in once per track load and the two models are taken over from the track's
// scenery when the streamer finishes a load. The models and matrices are globals of this file;
// the per-draw matrices come from frame memory. Main thread only.
#include "base/bvector.h"

class eModel;
class eView;
struct TextureInfo;

enum SKY_LAYER
{
    SKY_LAYER_BLUE = 0,
    SKY_LAYER_CLOUDS = 1,
    SKY_LAYER_OVERCAST = 2,
    SKY_LAYER_LOWREZ = 3,
    SKY_LAYER_REFLECTION = 4,
    SKY_NUM_LAYERS = 5,
};

enum SKY_TEX_TYPE
{
    TEX_MAIN = 0,
    TEX_CAP = 1,
    SKY_NUM_TEX_TYPES = 2,
};

constexpr int kNumSkyTextures = 10; // a (main, cap) pair for each layer
constexpr unsigned int kSkydomeNameHash = 0xBE43EDBBu;    // "SKYDOME"
constexpr unsigned int kSkySpecularNameHash = 0x90F70174u; // "SKY_SPECULAR"

// Texture name hashes: a (main, cap) pair per layer; the dome's own pair.
extern unsigned int SkyHash[SKY_NUM_LAYERS][SKY_NUM_TEX_TYPES];
extern unsigned int BaseSkyHash[SKY_NUM_TEX_TYPES];
extern TextureInfo *CurrentSkyTextures[kNumSkyTextures];
extern bool bSkyTexturesLoaded;

extern eModel SkydomeModel;
extern eModel SkySpecularModel;
extern bMatrix4 SkydomeLocalWorld;
extern bMatrix4 SkydomeLocalReflectedWorld; // the dome's matrix with its z scale -1
extern bMatrix4 SkySpecularLocalWorld;      // z scale -1

// One modifier of a layer: its value under full overcast and under a clear sky.
struct SkyLayerModifier
{
    float Overcast;
    float Clear;
};
extern SkyLayerModifier skylayer[SKY_NUM_LAYERS][4];

// Tweakables.
extern float SkyRenderForceOvercast; // above 0: the cloud cover used instead of the rain's; -1 off
extern int deblayer[SKY_NUM_LAYERS]; // per-layer enables
extern int DrawSky;                  // the player and mirror views
extern int DrawSkyEnvMap;            // the environment-map faces
extern float MainSkyScale;
extern unsigned short SpecularOffset; // 16-bit angle added to the glint's heading
extern unsigned short matAng;         // the rotating layers' angle, kept across frames

using SkyLoadCallbackFn = void (*)(int param);
extern SkyLoadCallbackFn UserSkyLoadCallback;
extern int UserSkyLoadCallbackParam;

// Once per track load: marks the textures loaded, keeps the callback and streams the ten sky
// textures; the callback runs with param once they are in. A second call before
// UnloadSkyTextures does nothing (the first callback stays).
void InitSkyHash(SkyLoadCallbackFn callback, int param);
// The streaming's completion: the ten textures looked up, then the user callback (forgotten).
void SkyLoadCallback(int param);
void RefreshCurrentSkyTextures();
void UnloadSkyTextures();

// The track streamer finished a load: both models taken over from the scenery.
void NotifySkyLoader();
// Both models released, both matrices back to the identity.
void NotifySkyUnloader();
// 1 at once when the model already has a solid; 0 when no solid of the name is loaded; otherwise
// binds the model, sets the matrix from the scenery instance of the name (identity when none),
// releases that scenery's own models, and returns 1.
int SkyInitModel(eModel *model, bMatrix4 *matrix, unsigned int name_hash);

// Points the dome's replacement table at the layer's pair and attaches it.
void ReplaceSkyTextures(SKY_LAYER layer);
// The layer's four modifiers for the view's cloud cover (0 without rain).
void GetLayerMod(eView *view, SKY_LAYER layer, float *m0, float *m1, float *m2, float *m3);
// Queues the dome for one layer through the view.
void StuffSkyLayer(eView *view, SKY_LAYER layer);
// Queues the two glint copies through a player's specular view.
void StuffSpecular(eView *view);
