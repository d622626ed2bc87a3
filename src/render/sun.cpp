#include "render/sun.h"

#include "base/bmath.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "render/eview.h"
#include "render/lights.h"
#include "render/texture.h"
#include "track/loading_track_entry.h"
#include "track/rain.h"

SunChunkInfo *SunInfoTable = nullptr;
int NumSunInfo = 0;
SunChunkInfo *SunInfo = nullptr;
bVector3 SunPosition(0.0f, 0.0f, 0.0f);
bVector4 WorldLightDirectionVector(-0.627587f, -0.550515f, 0.364162f, 1.0f);
TextureInfo *SunTextures[NUM_SUN_TEXTURES] = {};

namespace
{
constexpr int kSunRecordAlignment = 16;
constexpr int kSunVersion = 2;

// Name hashes of the sun textures in SUN_TEXTURE order.
constexpr unsigned int kSunTextureHashes[NUM_SUN_TEXTURES] = {0x47BEB4B6, 0xD4D26C59, 0x1744B82D, 0xAD3C5239,
                                                              0xD4D80A65};

// Pool flares of the sun: the near copy is left out of views 1 to 5, so it glows in the
// environment-map faces; the far copy is left out of views 1, 2, 4, 5 and 16 to 21, so it glows in
// the rear-view mirror. The players' main views draw the sun sprite instead.
constexpr unsigned int kNearSunFlareExclude = 0x3E;
constexpr unsigned int kFarSunFlareExclude = 0x3F0036;
constexpr float kNearSunFlareDistance = 40.0f;
constexpr float kFarSunFlareDistance = 60.0f;

void SwapLayer(SunLayer *layer)
{
    bEndianSwap32(&layer->Texture);
    bEndianSwap32(&layer->AlphaType);
    bEndianSwap32(&layer->IntensityScale);
    bEndianSwap32(&layer->Size);
    bEndianSwap32(&layer->OffsetX);
    bEndianSwap32(&layer->OffsetY);
    bEndianSwap32(&layer->Angle);
    bEndianSwap32(&layer->SweepAngleAmount);
}

void SwapRecord(SunChunkInfo *info)
{
    bEndianSwap32(&info->Version);
    bEndianSwap32(&info->NameHash);
    bEndianSwap32(&info->PositionX);
    bEndianSwap32(&info->PositionY);
    bEndianSwap32(&info->PositionZ);
    bEndianSwap32(&info->CarShadowPositionX);
    bEndianSwap32(&info->CarShadowPositionY);
    bEndianSwap32(&info->CarShadowPositionZ);
    for (SunLayer &layer : info->SunLayers)
        SwapLayer(&layer);
}

SunChunkInfo *FindLastSunInfo(unsigned int hash)
{
    SunChunkInfo *found = nullptr;
    for (int i = 0; i < NumSunInfo; ++i)
        if (SunInfoTable[i].NameHash == hash)
            found = &SunInfoTable[i];
    return found;
}

void AddSunFlare(unsigned int exclude_views, const bVector3 &camera, const bVector3 &direction, float distance)
{
    eLightFlare *flare = eGetNextLightFlareInPool(exclude_views);
    if (flare == nullptr)
        return;
    flare->PositionX = camera.x + distance * direction.x;
    flare->PositionY = camera.y + distance * direction.y;
    flare->PositionZ = camera.z + distance * direction.z;
    flare->Type = ELF_SUN_FLARE;
    flare->Flags = ELF_N_DIRECTIONAL;
}
} // namespace

int LoaderSun(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SUN)
        return 0;
    // Records start at the first 16-byte boundary of the data; a chunk too short for that holds none.
    const int bytes = chunk->GetAlignedSize(kSunRecordAlignment);
    SunInfoTable = reinterpret_cast<SunChunkInfo *>(chunk->GetAlignedData(kSunRecordAlignment));
    NumSunInfo = bytes > 0 ? bytes / static_cast<int>(sizeof(SunChunkInfo)) : 0;
    for (int i = 0; i < NumSunInfo; ++i)
        SwapRecord(&SunInfoTable[i]);
    return 1;
}

int UnloaderSun(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SUN)
        return 0;
    SunInfoTable = nullptr;
    NumSunInfo = 0;
    // The current sun points into the table going away: leaving the world must not keep it.
    SunInfo = nullptr;
    return 1;
}

// A record of another version leaves no sun, and the light direction then points along x
// (the normalised zero vector); with no record the direction keeps its previous value.
void SetCurrentSunInfo(unsigned int hash)
{
    SunInfo = hash != 0 ? FindLastSunInfo(hash) : nullptr;
    SunPosition = bVector3(0.0f, 0.0f, 0.0f);
    if (SunInfo == nullptr)
        return;
    if (SunInfo->Version == kSunVersion)
        SunPosition = bVector3(SunInfo->PositionX, SunInfo->PositionY, SunInfo->PositionZ);
    else
        SunInfo = nullptr;
    bVector3 direction;
    bNormalize(&direction, &SunPosition);
    WorldLightDirectionVector = bVector4(direction.x, direction.y, direction.z, 0.0f);
}

void SetCurrentSunInfo()
{
    SetCurrentSunInfo(bStringHash(GetCurrentTimeOfDay() == eTOD_SUNSET ? "SUNSET" : "MIDDAY"));
}

void SunTrackLoader()
{
    SetCurrentSunInfo();
    for (int i = 0; i < NUM_SUN_TEXTURES; ++i)
        SunTextures[i] = GetTextureInfo(kSunTextureHashes[i], 1, 0);
}

void SunTrackUnloader()
{
    for (TextureInfo *&texture : SunTextures)
        texture = nullptr;
}

void GetSunPos(eView *view, float *x, float *y, float *z)
{
    if (SunInfo == nullptr)
        return;
    bVector3 position = SunPosition;
    if (view != nullptr && view->GetCamera() != nullptr)
        position += *view->GetCamera()->GetPosition();
    *x = position.x;
    *y = position.y;
    *z = position.z;
}

float GetSunIntensity(eView *view)
{
    if (AmIinATunnel(view, 1))
        return 0.0f;
    if (view->Precipitation != nullptr)
        return 1.0f - view->Precipitation->GetCloudIntensity();
    return 1.0f;
}

void RenderSunAsFlare()
{
    if (SunInfo == nullptr)
        return;
    eView *view = eGetView(EVIEW_PLAYER1);
    if (view->GetCamera() == nullptr)
        return;
    bVector3 direction;
    bNormalize(&direction, &SunPosition);
    const bVector3 camera = *view->GetCamera()->GetPosition();
    AddSunFlare(kNearSunFlareExclude, camera, direction, kNearSunFlareDistance);
    AddSunFlare(kFarSunFlareExclude, camera, direction, kFarSunFlareDistance);
}
