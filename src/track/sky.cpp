/*
 * Draws the sky as one dome model rendered once per layer, with the layer's textures swapped in,
 * plus two copies of a sun glint model. Textures and models arrive separately: InitSkyHash
 * requests the textures and SkyLoadCallback picks them up, while NotifySkyLoader sets up the
 * models and their base matrices once the solids are loaded. StuffSkyLayer and StuffSpecular then
 * build a matrix per draw in frame memory, centred on the view's camera, and do nothing while
 * their model has no solid. The replacement table, the base matrices and matAng are shared by all
 * views.
 */
#include "track/sky.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "main/timer.h"
#include "render/ematrix.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "render/models.h"
#include "render/sun.h"
#include "render/texture.h"
#include "track/loading_track_entry.h"
#include "track/rain.h"
#include "track/scenery.h"

// One row per layer, one column per texture type. SkyHashes passes it on as a flat array of
// kNumSkyTextures, so CurrentSkyTextures has the same order: layer times SKY_NUM_TEX_TYPES plus
// type.
unsigned int SkyHash[SKY_NUM_LAYERS][SKY_NUM_TEX_TYPES];
unsigned int BaseSkyHash[SKY_NUM_TEX_TYPES];
TextureInfo *CurrentSkyTextures[kNumSkyTextures];
bool bSkyTexturesLoaded = false;

namespace
{
// Built here: the globals below may be made before those of other files.
bMatrix4 Identity()
{
    bMatrix4 m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1.0f;
    return m;
}
} // namespace

eModel SkydomeModel;
eModel SkySpecularModel;
bMatrix4 SkydomeLocalWorld = Identity();
bMatrix4 SkydomeLocalReflectedWorld = Identity();
bMatrix4 SkySpecularLocalWorld = Identity();

SkyLayerModifier skylayer[SKY_NUM_LAYERS][4] = {
    {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, // blue
    {{1, 1}, {1, 1}, {1, 1}, {0, 1}}, // clouds: gone under overcast
    {{1, 1}, {1, 1}, {1, 1}, {1, 0}}, // overcast: gone under a clear sky
    {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, // low resolution
    {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, // reflection
};

// Replaces the weather's cloud intensity when above 0. Zero counts as off, so it cannot force a
// clear sky.
float SkyRenderForceOvercast = -1.0f;
int deblayer[SKY_NUM_LAYERS] = {1, 1, 1, 1, 1};
int DrawSky = 1;
int DrawSkyEnvMap = 1;
float MainSkyScale = 1.0f;
// In 65536ths of a turn, so 17500 is about 96 degrees.
unsigned short SpecularOffset = 17500;
// Shared turn of the rotating layers, in 65536ths of a turn; it wraps round by itself at a full
// turn.
unsigned short matAng = 0;

SkyLoadCallbackFn UserSkyLoadCallback = nullptr;
int UserSkyLoadCallbackParam = 0;

namespace
{
static_assert(kNumSkyTextures == static_cast<int>(SKY_NUM_LAYERS) * static_cast<int>(SKY_NUM_TEX_TYPES));
// Scenery rotations are stored as integers in which 8192 stands for 1.0.
constexpr float kSceneryRotationScale = 1.0f / 8192.0f;
constexpr float kMatAngPerSecond = 300.0f;
constexpr float kEnvMapSkyScale = 0.0065f;
constexpr float kMirrorSkyScale = 0.0095f;
constexpr float kSpecularScale = 0.035f;
constexpr float kSpecularHeight = 50.0f;

// The dome's replacement table: entry 0 stands for the base main texture, entry 1 the base cap.
eReplacementTextureTable SKYtextable[SKY_NUM_TEX_TYPES];

struct SkyLayerShape
{
    float Scale;
    float Height;  // added to the camera's z
    bool Rotating; // turned by matAng about z
    bool Reflected;
};
constexpr SkyLayerShape kLayerShapes[SKY_NUM_LAYERS] = {
    {1.1f, 0.0f, false, false},   // blue
    {1.0f, 0.0f, false, false},   // clouds
    {0.8f, 0.0f, true, false},    // overcast
    {1.0f, 0.0f, false, false},   // low resolution
    {0.035f, 130.0f, true, true}, // reflection
};

unsigned int *SkyHashes()
{
    return &SkyHash[0][0];
}

void SetPair(SKY_LAYER layer, const char *main, const char *cap)
{
    SkyHash[layer][TEX_MAIN] = main ? bStringHash(main) : 0;
    SkyHash[layer][TEX_CAP] = cap ? bStringHash(cap) : 0;
}

void FillSkyHash()
{
    // Every time of day takes the midday set.
    GetCurrentTimeOfDay();
    SetPair(SKY_LAYER_BLUE, "SKY_MIDDAY_A_GRADIENT_A", "SKY_MIDDAY_A_CAP_A");
    SetPair(SKY_LAYER_CLOUDS, "SKY_MIDDAY_A_CLOUDS_A", "SKY_MIDDAY_A_CAP_A");
    SetPair(SKY_LAYER_OVERCAST, nullptr, nullptr);
    SetPair(SKY_LAYER_LOWREZ, "SKY_MIDDAY_A_ENVIRONMENT_A", "SKY_MIDDAY_A_ENVIRONMENT_CAP_A_NATIVE");
    SetPair(SKY_LAYER_REFLECTION, "SKY_MIDDAY_A_REFLECTION", "SKY_MIDDAY_A_REFLECTION");
    BaseSkyHash[TEX_MAIN] = bStringHash("SKY_MIDDAY_A_CLOUDS_A");
    BaseSkyHash[TEX_CAP] = bStringHash("SKY_MIDDAY_A_CAP_A");
}

// The scenery's own models of the sky object, so that the scenery never draws the sky itself.
void ReleaseSceneryModels(unsigned int name_hash)
{
    SceneryInfo *info = FindSceneryInfo(name_hash);
    if (!info)
        return;
    for (int j = 0; j < NUM_SCENERY_DETAIL_LEVELS; ++j)
    {
        eModel *model = info->pModel[j];
        if (!model)
            continue;
        // Detail levels may share one model. Clearing every later slot that holds it, along with
        // this one, keeps the outer loop from deleting it twice.
        for (int k = j; k < NUM_SCENERY_DETAIL_LEVELS; ++k)
            if (info->pModel[k].Get() == model)
                info->pModel[k] = nullptr;
        model->UnInit();
        delete model;
    }
}

void MatrixFromInstance(bMatrix4 *matrix, const SceneryInstance &instance)
{
    *matrix = Identity();
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            (*matrix)[i][j] = static_cast<float>(instance.Rotation[i * 3 + j]) * kSceneryRotationScale;
        (*matrix)[3][i] = instance.Position[i];
    }
}

void RotationAboutZ(bMatrix4 *out, unsigned short angle)
{
    *out = Identity();
    eRotateZ(out, out, angle);
}

// out = rotation about z by angle, then m: the turn happens in the model's own frame.
void PreRotateZ(bMatrix4 *m, unsigned short angle)
{
    bMatrix4 rotation;
    RotationAboutZ(&rotation, angle);
    eMulMatrix(m, &rotation, m);
}

void ScaleDiagonal(bMatrix4 *m, float scale)
{
    for (int i = 0; i < 3; ++i)
        (*m)[i][i] *= scale;
}

// This test and the next compare id ranges, so they depend on the order of the view enum: a view
// inserted between the end values would be counted in.
bool IsEnvMapView(int id)
{
    return id >= EVIEW_ENVMAP0F && id <= EVIEW_ENVMAP0D;
}

bool IsPlayerOrMirrorView(int id)
{
    return id >= EVIEW_PLAYER1 && id <= EVIEW_PLAYER1_RVM;
}

// The layer's scale for the view, false when the view draws no sky.
bool LayerScaleForView(const eView *view, SKY_LAYER layer, float *scale)
{
    *scale = kLayerShapes[layer].Scale;
    // Environment map and mirror views use one scale for all layers in place of the layer's own.
    // DrawSkyEnvMap gates the former and DrawSky the player and mirror views; other views pass
    // with the layer's scale.
    if (IsEnvMapView(view->ID))
    {
        if (!DrawSkyEnvMap)
            return false;
        *scale = kEnvMapSkyScale;
    }
    else if (view->ID == EVIEW_PLAYER1_RVM)
        *scale = kMirrorSkyScale;
    return !IsPlayerOrMirrorView(view->ID) || DrawSky;
}

void PlaceLayer(bMatrix4 *m, const eView *view, SKY_LAYER layer, float scale)
{
    const SkyLayerShape &shape = kLayerShapes[layer];
    *m = shape.Reflected ? SkydomeLocalReflectedWorld : SkydomeLocalWorld;
    // The dome is centred on the camera, so it moves along with it and the viewer never gets
    // closer to the sky.
    const bVector3 &eye = *view->GetCamera()->GetPosition();
    (*m)[3] = bVector4(eye.x, eye.y, eye.z, 1.0f);
    // Views other than the player and mirror ones ignore MainSkyScale and the turn, and leave
    // matAng alone.
    if (!IsPlayerOrMirrorView(view->ID))
    {
        ScaleDiagonal(m, scale);
        (*m)[3][2] += shape.Height;
        return;
    }
    // Scaling comes before the turn because ScaleDiagonal touches just the diagonal terms; after a
    // rotation about z the off-diagonal ones would keep their old size.
    ScaleDiagonal(m, MainSkyScale * scale);
    (*m)[3][2] += shape.Height;
    if (shape.Rotating)
    {
        // About 1.6 degrees per second of world time, cut to whole units: 0.035 s gives 10.5, so
        // 10 is added. The angle moves on with each draw of a rotating layer here.
        matAng = static_cast<unsigned short>(matAng + TruncateToInt(WorldTimeElapsed * kMatAngPerSecond));
        PreRotateZ(m, matAng);
    }
}

bool IsSpecularView(int id)
{
    return id == EVIEW_PLAYER1 || id == EVIEW_PLAYER2 || id == EVIEW_PLAYER1_SPECULAR || id == EVIEW_PLAYER2_SPECULAR;
}

// The glint's heading: towards the sun across the ground, plus the offset.
unsigned short SpecularAngle(eView *view, const bVector3 &eye)
{
    float x = eye.x, y = eye.y, z = 0.0f;
    GetSunPos(view, &x, &y, &z);
    // Aims at ground level below the sun: the sun's height in z is not used, but the camera's
    // height is, and it shortens y once the vector is normalised.
    bVector3 to_sun(x - eye.x, y - eye.y, 0.0f - eye.z);
    bNormalize(&to_sun, &to_sun);
    // A quarter turn less the arcsine is the arccosine of y, and it is negated when y is negative.
    // With y at 0 the angle is 16384, and the default offset makes it 33884.
    int angle = 16384 - static_cast<short>(bASin(to_sun.y));
    if (to_sun.y < 0.0f)
        angle = -angle;
    return static_cast<unsigned short>(angle + SpecularOffset);
}

void StuffSpecularCopy(eView *view, const bVector3 &eye, float height, float z_scale, unsigned short angle)
{
    // Frame memory, so nothing is freed here; when there is none left, this copy is skipped.
    bMatrix4 *m = static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
    if (!m)
        return;
    *m = Identity();
    (*m)[0][0] = kSpecularScale;
    (*m)[1][1] = kSpecularScale;
    (*m)[2][2] = z_scale;
    (*m)[3] = bVector4(eye.x, eye.y, eye.z + height, 1.0f);
    PreRotateZ(m, angle);
    view->Render(&SkySpecularModel, m, nullptr, 0, nullptr);
}
} // namespace

void InitSkyHash(SkyLoadCallbackFn callback, int param)
{
    // A call made while the textures are loaded or on their way returns at once, and its callback
    // is not registered or called.
    if (bSkyTexturesLoaded)
        return;
    bSkyTexturesLoaded = true;
    // Stored before the load is requested, so that SkyLoadCallback finds it however soon it runs.
    UserSkyLoadCallback = callback;
    UserSkyLoadCallbackParam = param;
    FillSkyHash();
    eLoadStreamingTexture(SkyHashes(), kNumSkyTextures, SkyLoadCallback, 0, 0);
}

void SkyLoadCallback(int)
{
    RefreshCurrentSkyTextures();
    // Cleared before the call, so it runs once per load, and a callback that unloads the sky and
    // starts a new load can register another without it being wiped afterwards.
    SkyLoadCallbackFn callback = UserSkyLoadCallback;
    UserSkyLoadCallback = nullptr;
    if (callback)
        callback(UserSkyLoadCallbackParam);
}

void RefreshCurrentSkyTextures()
{
    for (int i = 0; i < kNumSkyTextures; ++i)
        CurrentSkyTextures[i] = GetTextureInfo(SkyHashes()[i], 1, 0);
}

void UnloadSkyTextures()
{
    if (!bSkyTexturesLoaded)
        return;
    eUnloadStreamingTexture(SkyHashes(), kNumSkyTextures);
    bSkyTexturesLoaded = false;
}

void NotifySkyLoader()
{
    SkyInitModel(&SkydomeModel, &SkydomeLocalWorld, kSkydomeNameHash);
    SkyInitModel(&SkySpecularModel, &SkySpecularLocalWorld, kSkySpecularNameHash);
    SkySpecularLocalWorld[2][2] = -1.0f;
    // Copied after the dome's matrix has been set, so the reflection shares its placement. The z
    // term is then assigned rather than negated, so calling this twice does not flip it back.
    SkydomeLocalReflectedWorld = SkydomeLocalWorld;
    SkydomeLocalReflectedWorld[2][2] = -1.0f;
}

void NotifySkyUnloader()
{
    SkydomeModel.UnInit();
    SkySpecularModel.UnInit();
    SkydomeLocalWorld = Identity();
    SkySpecularLocalWorld = Identity();
}

// Returns 1 when the model is ready and 0 when its solid is not loaded yet; in that case nothing
// has changed and the call can be repeated later. A model that already has its solid keeps its
// matrix.
int SkyInitModel(eModel *model, bMatrix4 *matrix, unsigned int name_hash)
{
    if (model->GetSolid())
        return 1;
    if (!eFindSolid(name_hash))
        return 0;
    model->Init(name_hash);
    if (const SceneryInstance *instance = FindSceneryInstance(name_hash))
        MatrixFromInstance(matrix, *instance);
    else
        *matrix = Identity();
    ReleaseSceneryModels(name_hash);
    return 1;
}

// The dome's mesh refers to the base textures; the table maps each of them to the layer's own,
// which lets a single model serve all layers.
void ReplaceSkyTextures(SKY_LAYER layer)
{
    for (int t = 0; t < SKY_NUM_TEX_TYPES; ++t)
    {
        SKYtextable[t].hOldNameHash = BaseSkyHash[t];
        SKYtextable[t].SetNewNameHash(SkyHash[layer][t]);
    }
    SkydomeModel.AttachReplacementTextureTable(SKYtextable, SKY_NUM_TEX_TYPES, 0);
}

void GetLayerMod(eView *view, SKY_LAYER layer, float *m0, float *m1, float *m2, float *m3)
{
    float overcast = view && view->Precipitation ? view->Precipitation->CloudIntensity : 0.0f;
    if (SkyRenderForceOvercast > 0.0f)
        overcast = SkyRenderForceOvercast;
    const float clear = 1.0f - overcast;
    float *out[4] = {m0, m1, m2, m3};
    // Blends linearly between the two weather weights. At an overcast of 0.25 the clouds' fourth
    // value is 0 x 0.25 + 1 x 0.75 = 0.75, and the overcast layer's is 0.25.
    for (int k = 0; k < 4; ++k)
        *out[k] = skylayer[layer][k].Overcast * overcast + skylayer[layer][k].Clear * clear;
}

void StuffSkyLayer(eView *view, SKY_LAYER layer)
{
    // Without the dome or a camera to centre it on there is nothing to place.
    if (!deblayer[layer] || !SkydomeModel.GetSolid() || !view->GetCamera())
        return;
    float scale;
    if (!LayerScaleForView(view, layer, &scale))
        return;
    bMatrix4 *m = static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
    if (!m)
        return;
    // The table is shared and rewritten per layer, so it has to be filled right before this
    // layer's Render. It comes after the checks above, so a layer that is not drawn leaves it
    // untouched.
    ReplaceSkyTextures(layer);
    PlaceLayer(m, view, layer, scale);
    view->Render(&SkydomeModel, m, nullptr, EMESH_SKY_LAYER, nullptr);
}

void StuffSpecular(eView *view)
{
    if (!IsSpecularView(view->ID) || !SkySpecularModel.GetSolid() || !view->GetCamera())
        return;
    const bVector3 eye = *view->GetCamera()->GetPosition();
    const unsigned short angle = SpecularAngle(view, eye);
    // Two copies with one heading: the one 50 units above the camera is flipped in z, the one 50
    // below is upright, so they mirror each other about the camera's height.
    StuffSpecularCopy(view, eye, kSpecularHeight, -kSpecularScale, angle);
    StuffSpecularCopy(view, eye, -kSpecularHeight, kSpecularScale, angle);
}
