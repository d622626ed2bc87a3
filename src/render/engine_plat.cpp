/*
 * Starts the renderer's subsystems in a fixed order, then answers small requests from the rest of
 * the renderer. Shared texture pointers are looked up by name hash and cached in globals, so they
 * go stale unless fetched again after the textures behind them change. The front end's environment
 * map passes through a load request, a callback that publishes the pointer and a removal that
 * clears it. Sky drawing hands its colour over in the global KColorSky, set before each layer is
 * stuffed.
 */
#include "render/engine_plat.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "camera/camera_startup.h"
#include "main/timer.h"
#include "render/env_map.h"
#include "render/eview.h"
#include "render/mesh_buckets.h"
#include "render/pixel_shading.h"
#include "render/render_target.h"
#include "render/sun.h"
#include "render/sun_render.h"
#include "render/texture.h"
#include "render/video_mode.h"
#include "track/scenery.h"
#include "track/sky.h"

#include <initializer_list>

SlotPool *eAnimTextureSlotPool = nullptr;
TextureInfo *pTextureInfoRVMMask = nullptr;
TextureInfo *pTextureInfoWhite16x16 = nullptr;
TextureInfo *pTextureInfoWhite16x16NoAlpha = nullptr;
TextureInfo *pTextureInfoCarSelectEnvMap = nullptr;
int EnableRainIn2P = 0;
ParticleSystemStats g_ParticleStats = {};

namespace
{
constexpr int kAnimTextureSlotSize = 8;
constexpr int kAnimTextureSlots = 256;
constexpr const char *kFEEnvMapSuffix = "CARSELECTENVMAP";
constexpr int kFEEnvMapNameSize = 64;
// cos 60 degrees: the sun must lie strictly inside this cone of the view direction in plan.
constexpr float kSunInViewCos = 0.5f;

// Rebuilds the name from the garage type, so no record of what was loaded is needed. A texture
// that GetTextureInfo does not find is left alone, which makes the call harmless for a type that
// has nothing loaded.
unsigned int UnloadFEEnvMap(eGarageType type)
{
    char name[kFEEnvMapNameSize];
    unsigned int hash = eGetFEEnvMapTextureName(type, name);
    if (GetTextureInfo(hash, 0, 0))
        eUnloadStreamingTexture(&hash, 1);
    return hash;
}

// Scales the colour channels by k and alpha by ka, dropping fractions: 0.5 at 255 gives 127. The
// inputs are expected in 0 to 1, because the narrowing to u8 wraps above 255 instead of clamping.
GXColor SkyColour(float r, float g, float b, float a, float k, float ka)
{
    return GXColor{static_cast<u8>(static_cast<int>(r * k)), static_cast<u8>(static_cast<int>(g * k)),
                   static_cast<u8>(static_cast<int>(b * k)), static_cast<u8>(static_cast<int>(a * ka))};
}
} // namespace

// The order matters: eInitEnvMap binds nothing while GxInitialized is unset, so it has to follow
// the graphics set-up. Its result is ignored, and 1 is returned whatever the steps report.
int eInitEnginePlat()
{
    eSetDisplaySystem(MODE_NTSC);
    eInitGX();
    eInitTexture();
    eExStartup();
    eDrawStartup();
    InitSlotPools();
    eInitEnvMap();
    SetScreenBuffers();
    eInitSunPat();
    return 1;
}

// Reserves 256 slots of 8 bytes, 2048 bytes of payload. The zeroing flag is cleared, so whoever
// takes a slot must fill it before reading it.
void InitSlotPools()
{
    eAnimTextureSlotPool = bNewSlotPool(kAnimTextureSlotSize, kAnimTextureSlots, "eAnimTextureSlotPool", 0);
    eAnimTextureSlotPool->ClearFlag(SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY);
    InitSlotPoolsEx();
}

void eFixUpTablesPlat()
{
    pTextureInfoRVMMask = GetTextureInfo(kRVMMaskTextureHash, 0, 0);
    pTextureInfoWhite16x16 = GetTextureInfo(bStringHash("WHITE16X16"), 0, 0);
    pTextureInfoWhite16x16NoAlpha = GetTextureInfo(bStringHash("WHITE16X16_NOALPHA"), 0, 0);
}

// The suffix, the underscore and the terminator take 17 characters, which leaves 47 for the prefix
// in a 64-byte buffer. The length is not checked here.
unsigned int eGetFEEnvMapTextureName(eGarageType type, char *name)
{
    bSPrintf(name, "%s_%s", FEManager::GetGaragePrefixFromType(type), kFEEnvMapSuffix);
    return bStringHash(name);
}

// Only requests the texture. pTextureInfoCarSelectEnvMap keeps its value until
// EnvMapTextureLoadedCallback runs, so readers must cope with null in between.
void eInitFEEnvMapPlat()
{
    char name[kFEEnvMapNameSize];
    unsigned int hash = eGetFEEnvMapTextureName(FEManager::Get()->GetGarageType(), name);
    eLoadStreamingTexture(&hash, 1, EnvMapTextureLoadedCallback, 0, 0);
}

// The parameter is unused: the name is built again from the garage type that is current when the
// callback runs.
void EnvMapTextureLoadedCallback(int)
{
    char name[kFEEnvMapNameSize];
    unsigned int hash = eGetFEEnvMapTextureName(FEManager::Get()->GetGarageType(), name);
    pTextureInfoCarSelectEnvMap = GetTextureInfo(hash, 0, 0);
}

// Covers the previous garage type as well as the current one, since either may have a texture
// loaded. The shared pointer is cleared last so that nothing keeps pointing at an unloaded
// texture.
void eRemoveFEEnvMapPlat()
{
    FEManager *manager = FEManager::Get();
    if (manager->mPreviousGarageType != GARAGETYPE_NONE)
        UnloadFEEnvMap(manager->mPreviousGarageType);
    UnloadFEEnvMap(manager->GetGarageType());
    pTextureInfoCarSelectEnvMap = nullptr;
}

// Reads through view->PlatInfo unchecked, so a view that is not in the eViews table must be given
// its PlatInfo before it comes here.
void SetupSceneryCullInfoPlat(eView *view, SceneryCullInfo &info)
{
    info.ClipMatrix = view->PlatInfo->WorldClipMatrix;
    info.pView = view;
}

void SetParticleSystemStats(int num_particles, int max_num_particles, int num_particle_textures,
                            int max_num_particle_textures, int num_emitters, int max_num_emitters, int num_groups,
                            int max_num_groups)
{
    // The values are matched to the fields by position, so this list must keep the order of
    // ParticleSystemStats.
    g_ParticleStats = {
        num_particles,    max_num_particles, num_particle_textures, max_num_particle_textures, num_emitters,
        max_num_emitters, num_groups,        max_num_groups};
}

void PrintParticleSystemStats() {}

bool IsRainDisabled()
{
    int mode = eGetCurrentViewMode();
    return !EnableRainIn2P && (mode == EVIEWMODE_TWOH || mode == EVIEWMODE_TWOV);
}

// Compares unit vectors in the x-y plane by their dot product. Looking along (1, 0) from the
// origin, a sun at (1, 1) gives 0.71 and passes, while one at (1, 2) gives 0.45 and fails. Without
// a sun or a camera the answer is false.
bool IsSunInFrustrum(eView *player_view)
{
    if (!SunInfo || !player_view->pCamera)
        return false;
    const CameraParams &key = player_view->pCamera->CurrentKey;
    bVector2 direction(key.Direction.x, key.Direction.y);
    bVector2 toSun(SunInfo->PositionX - key.Position.x, SunInfo->PositionY - key.Position.y);
    // Normalizing after z has been dropped keeps camera pitch from shortening the vector and
    // narrowing the cone.
    bNormalize(&direction, &direction);
    bNormalize(&toSun, &toSun);
    return direction.x * toSun.x + direction.y * toSun.y > kSunInViewCos;
}

void eRenderSky(eView *view)
{
    float r, g, b, a;
    if (view->ID == EVIEW_PLAYER1 || view->ID == EVIEW_PLAYER2)
    {
        // The layers go from back to front. Each is flushed before the next pass overwrites
        // KColorSky, so that its queued geometry is drawn with its own colour. Overcast uses
        // smaller scales: full intensity gives 64 for colour and 127 for alpha, against 255 for
        // the other two.
        for (SKY_LAYER layer : {SKY_LAYER_BLUE, SKY_LAYER_CLOUDS, SKY_LAYER_OVERCAST})
        {
            GetLayerMod(view, layer, &r, &g, &b, &a);
            bool overcast = layer == SKY_LAYER_OVERCAST;
            KColorSky = SkyColour(r, g, b, a, overcast ? 64.0f : 255.0f, overcast ? 127.0f : 255.0f);
            StuffSkyLayer(view, layer);
            eFlushTextureBucketList();
        }
        return;
    }
    // The specular views take neither a layer colour nor a flush here; KColorSky keeps its earlier
    // value.
    if (view->ID == EVIEW_PLAYER1_SPECULAR || view->ID == EVIEW_PLAYER2_SPECULAR)
    {
        StuffSpecular(view);
        return;
    }
    // Every remaining view gets the single low-resolution layer, with colour at half scale (127)
    // and alpha at full.
    GetLayerMod(view, SKY_LAYER_LOWREZ, &r, &g, &b, &a);
    KColorSky = SkyColour(r, g, b, a, 127.0f, 255.0f);
    StuffSkyLayer(view, SKY_LAYER_LOWREZ);
    eFlushTextureBucketList();
}

int eClampTopLeft(bool, int)
{
    return 0;
}

void eDisplaySafezone() {}
