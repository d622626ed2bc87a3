#pragma once
// Spark effects: short bursts of streaks (sparks and contrails) on a ballistic path, drawn as
// quads from head to tail. Requests (at most 20 a frame) are queued by AddSparkEffect, turned into
// sparks by the next UpdateSparkEmitters, aged each frame and made into quads once a frame; every
// player view of the frame draws the same quads. Fixed arrays: 300 sparks (gParticleList) and 300
// quads (NGSpriteManager); the two request lists (gNGEffectList) reserve 20 entries each.
// Main thread only.
#include "attrib/attrib_classes.h"
#include "base/bvector.h"

#include <cstdint>
#include <vector>

class EmitterGroup;
class eView;
struct TextureInfo;
namespace Attrib
{
class Collection;
}

constexpr int kMaxSparkRequests = 20;
constexpr int kMaxSparks = 300;
constexpr int kMaxSparkQuads = 300;
constexpr float kSparkLifeUnits = 8191.0f;      // life units a second
constexpr float kSparkLengthUnits = 2048.0f;    // length units a second of travel, width units a world unit
constexpr float kSparkBurstTime = 0.033333335f; // seconds of spawning in one burst
// uv byte 0 of a contrail; any other value draws with the sparks texture.
constexpr uint8_t kContrailUV = 127;
// The two spark textures.
constexpr const char *kContrailTextureName = "FX_CONTRAIL";
constexpr const char *kSparksTextureName = "FX_SPARKS";

// One queued request.
struct SparkEffectDef
{
    UMath::Vector4 vel;             // the source's velocity, world units per second
    bMatrix4 mat;                   // identity rotation, row 3 the source's position
    const Attrib::Collection *spec; // the "fuelcell_effect" collection
    EmitterGroup *piggyback_effect; // the requesting group, or null
};

struct SparkEffectList
{
    std::vector<SparkEffectDef> mEffects;
};

// The requests of the current frame [0] and the list being processed [1].
extern SparkEffectList gNGEffectList[2];
// Seed of the spark bursts' random values.
extern unsigned int randomSeed;

struct NGParticle
{
    bVector3 initialPos; // world units (x, y, z; pad unused)
    uint32_t color;      // alpha in the top byte, then blue, green, red in the bottom
    bVector3 vel;        // world units per second
    float gravity;       // added to z times age squared, world units per second squared
    uint16_t life;       // remaining, 1/8191 s
    uint8_t length;      // 1/2048 s of travel
    uint8_t width;       // 1/2048 world units
    uint8_t uv[4];       // byte 0 selects the texture
    float padAlign;
    float age; // seconds since the start
};

class ParticleList
{
  public:
    // The next free spark slot, or null when all are in use.
    NGParticle *GetNextParticle();
    // Drops the sparks whose life runs out in dt seconds and ages the others, keeping their order.
    void AgeParticles(float dt);
    // Renews the frame's quads from the sparks.
    void GeneratePolys();

    NGParticle mParticles[kMaxSparks];
    uint32_t mNumParticles = 0;
    TextureInfo *mContrail_tex = nullptr;
    TextureInfo *mSparks_tex = nullptr;
    TextureInfo *mCurrentTexture = nullptr;
};
extern ParticleList gParticleList;

struct SparkSprite
{
    TextureInfo *texture;
    uint32_t colour; // the spark's colour with its bytes reversed: red on top
    float width;     // world units, along z
    bVector3 head;   // world units
    bVector3 tail;
};

class SparkSpriteManager
{
  public:
    // Nothing when the list is full.
    void AddSpark(const NGParticle &spark, TextureInfo *texture);
    // Draws the frame's quads into the view; the list is kept for the frame's other views.
    void RenderAll(eView *view);
    // Empties the list before the frame's quads are made.
    void Clear() { position = 0; }

    uint32_t position = 0; // entries in use
    SparkSprite mBuffer[kMaxSparkQuads];
};
extern SparkSpriteManager NGSpriteManager;

// One burst of one "fuelcell_emitter" collection for a request.
class CGEmitter
{
  public:
    CGEmitter(const Attrib::Collection *emitter, const SparkEffectDef &def);
    // time seconds of spawning at intensity (nothing at 0 or below).
    void SpawnParticles(float time, float intensity);

    Attrib::Gen::fuelcell_emitter mEmitterDef;
    Attrib::Gen::emitteruv mTextureUVs;
    UMath::Vector4 mVel;
    bMatrix4 mLocalWorld;
};

// The bursts of every emitter of a request's "fuelcell_effect" collection, made at construction.
class NGEffect
{
  public:
    explicit NGEffect(const SparkEffectDef &def);

    Attrib::Gen::fuelcell_effect mEffectDef;
};

// Empties both request lists; sparks and quads already made stay.
void ClearSparkEmitters();
