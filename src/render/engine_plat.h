#pragma once
// The platform renderer's start-up and the small platform services the renderer core calls:
// texture pointers re-fetched after loading, the front end's environment-map texture, the sun's
// visibility, the sky's konstant colours, rain in split screen and particle statistics.
// Main thread only.
#include "ui/fe_manager.h"

class eView;
class SlotPool;
struct SceneryCullInfo;
struct TextureInfo;

extern SlotPool *eAnimTextureSlotPool;
extern TextureInfo *pTextureInfoRVMMask;
extern TextureInfo *pTextureInfoWhite16x16;
extern TextureInfo *pTextureInfoWhite16x16NoAlpha;
extern TextureInfo *pTextureInfoCarSelectEnvMap; // null while none is loaded
extern int EnableRainIn2P;

constexpr unsigned int kRVMMaskTextureHash = 0xCF29D0DF;

struct ParticleSystemStats
{
    int NumParticles;
    int MaxNumParticles;
    int NumActiveParticleTextures;
    int MaxNumParticleTextures;
    int NumEmitters;
    int MaxNumEmitters;
    int NumEmitterGroups;
    int MaxNumEmitterGroups;
};
extern ParticleSystemStats g_ParticleStats;

// Returns 1.
int eInitEnginePlat();
void InitSlotPools();
void eFixUpTablesPlat();

// The front end's environment texture of a garage type: writes "<prefix>_CARSELECTENVMAP" into
// name (at least 64 bytes) and returns its name hash.
unsigned int eGetFEEnvMapTextureName(eGarageType type, char *name);
void eInitFEEnvMapPlat();
void eRemoveFEEnvMapPlat();
void EnvMapTextureLoadedCallback(int param);

void SetupSceneryCullInfoPlat(eView *view, SceneryCullInfo &info);
void SetParticleSystemStats(int num_particles, int max_num_particles, int num_particle_textures,
                            int max_num_particle_textures, int num_emitters, int max_num_emitters, int num_groups,
                            int max_num_groups);
void PrintParticleSystemStats();
// True when rain is switched off in split screen.
bool IsRainDisabled();
// Whether the sun lies within 60 degrees of the view direction in plan (height ignored).
bool IsSunInFrustrum(eView *player_view);
// Writes KColorSky before each sky layer of the view and stuffs the layers.
void eRenderSky(eView *view);
int eClampTopLeft(bool, int);
void eDisplaySafezone();
