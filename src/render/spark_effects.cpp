/*
 * Queues spark requests, turns them into short bursts of moving sparks and rebuilds one quad per
 * spark each update. AddSparkEffect fills list 0; UpdateSparkEmitters ages the existing sparks,
 * moves the requests to list 1, spawns through NGEffect and CGEmitter into gParticleList, then has
 * GeneratePolys fill NGSpriteManager. RenderAll reads those quads without changing them, so it
 * belongs after the update. All of this state is global and has no locking.
 */
#include "render/spark_effects.h"

#include "attrib/refspec.h"
#include "base/bmath.h"
#include "base/string_hash.h"
#include "render/emitter_system.h"
#include "render/eview.h"
#include "render/texture.h"
#include "render/view_render.h"

SparkEffectList gNGEffectList[2];
unsigned int randomSeed = 0xDEADBEEF;
ParticleList gParticleList;
SparkSpriteManager NGSpriteManager;

namespace
{
float Random(float range)
{
    return bRandom(range, &randomSeed);
}

uint32_t PackColour(const UMath::Vector4 &c)
{
    // Goes through int because converting a negative float straight to unsigned is undefined. The
    // mask wraps rather than clamps, so 2.0 gives 510 and then 254. The colour (1, 0.5, 0, 1)
    // packs to 0xFF007FFF.
    auto byte = [](float f) { return static_cast<uint32_t>(static_cast<int>(f * 255.0f)) & 0xFF; };
    return byte(c.w) << 24 | byte(c.z) << 16 | byte(c.y) << 8 | byte(c.x);
}

uint32_t ReverseBytes(uint32_t c)
{
    return (c >> 24) | ((c >> 8) & 0xFF00) | ((c << 8) & 0xFF0000) | (c << 24);
}

// The point where a spark is after t seconds.
bVector3 SparkPoint(const NGParticle &p, float t)
{
    // The gravity term has no factor of one half, so the stored gravity is half the acceleration.
    return bVector3(p.initialPos.x + p.vel.x * t, p.initialPos.y + p.vel.y * t,
                    p.initialPos.z + p.vel.z * t + p.gravity * t * t);
}

// v as a direction (rotation only) or, with w 1, as a point placed by m.
bVector3 Transform(const bMatrix4 &m, float x, float y, float z, float w)
{
    return bVector3(x * m.v0.x + y * m.v1.x + z * m.v2.x + w * m.v3.x,
                    x * m.v0.y + y * m.v1.y + z * m.v2.y + w * m.v3.y,
                    x * m.v0.z + y * m.v1.z + z * m.v2.z + w * m.v3.z);
}

void ProcessRequest(const SparkEffectDef &def)
{
    // The group is asked when the request is processed, not when it is queued, so its pointer must
    // still be valid at the next update.
    if (def.piggyback_effect && !def.piggyback_effect->IsEnabled())
        return;
    // The constructor does all the work; the sparks outlive this object in gParticleList.
    NGEffect effect(def);
}
} // namespace

// --- Requests

void AddSparkEffect(EmitterGroup *group, const Attrib::Collection *effect, const bMatrix4 *localWorld,
                    const bVector3 *velocity)
{
    // Reserving both lists up front means neither the push below nor the copy in
    // UpdateSparkEmitters has to reallocate.
    for (SparkEffectList &list : gNGEffectList)
    {
        if (list.mEffects.capacity() < kMaxSparkRequests)
            list.mEffects.reserve(kMaxSparkRequests);
    }
    std::vector<SparkEffectDef> &current = gNGEffectList[0].mEffects;
    if (current.size() >= kMaxSparkRequests)
        return;
    SparkEffectDef def;
    def.vel = UMath::Vector4{velocity->x, velocity->y, velocity->z, 0.0f};
    // Just the position of localWorld is taken, so an emitter's start velocity and volume stay
    // aligned with the world axes however the source is turned.
    bIdentity(&def.mat);
    def.mat.v3 = (*localWorld)[3];
    def.spec = effect;
    def.piggyback_effect = group;
    current.push_back(def);
}

void ClearSparkEmitters()
{
    gNGEffectList[0].mEffects.clear();
    gNGEffectList[1].mEffects.clear();
}

void UpdateSparkEmitters(float dt)
{
    // Ageing comes first: expired sparks free their slots for the new bursts, and new sparks lose
    // no life in the update that makes them.
    gParticleList.AgeParticles(dt);
    std::vector<SparkEffectDef> &current = gNGEffectList[0].mEffects;
    std::vector<SparkEffectDef> &processing = gNGEffectList[1].mEffects;
    // With the requests moved out, one added during the loop below lands in list 0 and waits for
    // the next update.
    processing.insert(processing.end(), current.begin(), current.end());
    current.clear();
    for (const SparkEffectDef &def : processing)
        ProcessRequest(def);
    processing.clear();
    gParticleList.GeneratePolys();
}

// The quads are drawn by the display frame through NGSpriteManager.RenderAll.
void DrawSparkEmitters(eView *) {}

// --- Bursts

NGEffect::NGEffect(const SparkEffectDef &def) : mEffectDef(def.spec)
{
    if (!def.spec)
        return;
    unsigned int n = mEffectDef.Num_NGEmitter();
    for (unsigned int i = 0; i < n; ++i)
    {
        CGEmitter emitter(mEffectDef.NGEmitter(i).GetCollection(), def);
        emitter.SpawnParticles(kSparkBurstTime, 1.0f);
    }
}

CGEmitter::CGEmitter(const Attrib::Collection *emitter, const SparkEffectDef &def)
    : mEmitterDef(emitter), mTextureUVs(nullptr), mVel(def.vel), mLocalWorld(def.mat)
{
    mTextureUVs = Attrib::Gen::emitteruv(mEmitterDef.emitteruv().GetCollection());
}

void CGEmitter::SpawnParticles(float time, float intensity)
{
    // Written as a negated test so that NaN is refused too; the count test below does the same.
    if (!(intensity > 0.0f))
        return;
    const Attrib::Gen::fuelcell_emitter &d = mEmitterDef;
    float n = intensity * d.NumParticles();
    float count = n - n * d.NumParticlesVariance() * 100.0f;
    // Only the whole part spawns: counting down a fraction never meets 0 and would fill the list.
    if (!(count >= 1.0f))
        return;
    // The comparison comes before the conversion, since a float too large for int has no defined
    // result.
    int whole = count < static_cast<float>(kMaxSparks) ? static_cast<int>(count) : kMaxSparks;
    // Spreads the sparks over the burst: a count of 40 gives steps of about 0.00083 s, so the last
    // spark gets an offset of about 0.0325 s.
    float step = time / count;
    float lifeBase = d.Life() - d.Life() * d.LifeVariance();
    uint32_t colour = PackColour(d.Colour1());
    // A StartV of 0.5 gives 127.5, cut to 127, which is kContrailUV and so selects the contrail
    // texture.
    uint8_t uv = static_cast<uint8_t>(static_cast<int>(mTextureUVs.StartV() * 255.0f));
    const UMath::Vector4 &start = d.VelocityStart();
    bVector3 turned = Transform(mLocalWorld, start.x, start.y, start.z, 0.0f);
    float offset = 0.0f;
    for (int i = 0; i < whole; ++i)
    {
        NGParticle *p = gParticleList.GetNextParticle();
        if (!p)
            break;
        float length = d.LengthStart() + Random(d.LengthDelta());
        // A negative length ends the whole burst, not just this spark. Lowering the count works
        // because the slot just taken is the last one.
        if (length < 0.0f)
        {
            gParticleList.mNumParticles -= 1; // the slot taken is given back, not left unset
            break;
        }
        float factor[3];
        // Centres the factor on 1: a delta of 0.2 and a draw of 0.05 give 0.9.
        for (int a = 0; a < 3; ++a)
            factor[a] = 1.0f - d.VelocityDelta()[a] + 2.0f * Random(d.VelocityDelta()[a]);
        bVector3 v((d.VelocityInherit().x * mVel.x + turned.x) * factor[0],
                   (d.VelocityInherit().y * mVel.y + turned.y) * factor[1],
                   (d.VelocityInherit().z * mVel.z + turned.z) * factor[2]);
        float gravity = d.GravityStart() - d.GravityDelta() + 2.0f * Random(d.GravityDelta());
        float local[3];
        for (int a = 0; a < 3; ++a)
            local[a] = d.VolumeCenter()[a] + Random(d.VolumeExtent()[a]) - d.VolumeExtent()[a] * 0.5f;
        bVector3 pos = Transform(mLocalWorld, local[0], local[1], local[2], 1.0f);
        p->initialPos =
            bVector3(pos.x + v.x * offset, pos.y + v.y * offset, pos.z + v.z * offset + gravity * offset * offset);
        // One second is 8191 units, so the 16 bits hold about 8 seconds; lifeBase has to stay
        // within that.
        p->life = static_cast<uint16_t>(static_cast<int>(lifeBase * kSparkLifeUnits));
        p->vel = v;
        p->gravity = gravity;
        p->age = offset;
        p->width = static_cast<uint8_t>(static_cast<int>(d.HeightStart()));
        p->length = static_cast<uint8_t>(length > 255.0f ? 255 : static_cast<int>(length));
        p->uv[0] = uv;
        p->uv[1] = p->uv[2] = p->uv[3] = 0;
        p->padAlign = 0.0f;
        p->color = colour;
        offset += step;
    }
}

// --- Sparks

NGParticle *ParticleList::GetNextParticle()
{
    if (mNumParticles >= kMaxSparks)
        return nullptr;
    // The slot counts as used at once and may hold an old spark's values, so the caller must fill
    // each field or give the slot back.
    return &mParticles[mNumParticles++];
}

void ParticleList::AgeParticles(float dt)
{
    float used = dt * kSparkLifeUnits;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < mNumParticles; ++i)
    {
        NGParticle &p = mParticles[i];
        // A spark whose life exactly equals the time used stays for one more frame with life 0.
        if (!(static_cast<float>(p.life) >= used))
            continue;
        p.age += dt;
        p.life = static_cast<uint16_t>(static_cast<int>(static_cast<float>(p.life) - used));
        // kept never passes i, so the copy overwrites only sparks that were already handled.
        if (kept != i)
            mParticles[kept] = p;
        ++kept;
    }
    mNumParticles = kept;
}

void ParticleList::GeneratePolys()
{
    // Cleared before the early return, or the last sparks' quads would go on being drawn after
    // they expire.
    NGSpriteManager.Clear();
    if (mNumParticles == 0)
        return;
    // Looked up when the first sparks appear; while the contrail lookup gives null, both are
    // repeated on each call that has sparks.
    if (!mContrail_tex)
    {
        mContrail_tex = GetTextureInfo(bStringHash(kContrailTextureName), 0, 0);
        mSparks_tex = GetTextureInfo(bStringHash(kSparksTextureName), 0, 0);
    }
    for (uint32_t i = 0; i < mNumParticles; ++i)
    {
        const NGParticle &p = mParticles[i];
        NGSpriteManager.AddSpark(p, p.uv[0] == kContrailUV ? mContrail_tex : mSparks_tex);
    }
}

// --- Quads

void SparkSpriteManager::AddSpark(const NGParticle &spark, TextureInfo *texture)
{
    if (position >= kMaxSparkQuads)
        return;
    SparkSprite &s = mBuffer[position++];
    s.texture = texture;
    s.colour = ReverseBytes(spark.color);
    s.width = static_cast<float>(spark.width) / kSparkLengthUnits;
    s.head = SparkPoint(spark, spark.age);
    // The tail is where the spark will be length/2048 seconds later, so it lies ahead of the head
    // in time: a length of 204 is about 0.1 s.
    s.tail = SparkPoint(spark, spark.age + static_cast<float>(spark.length) / kSparkLengthUnits);
}

void SparkSpriteManager::RenderAll(eView *view)
{
    bMatrix4 identity;
    bIdentity(&identity);
    for (uint32_t i = 0; i < position; ++i)
    {
        const SparkSprite &s = mBuffer[i];
        ePoly poly;
        // The corners run round the quad, two at the head and two at the tail, with the width
        // going up z. They are already world positions, hence the identity matrix.
        poly.Vertices[0] = s.head;
        poly.Vertices[1] = bVector3(s.head.x, s.head.y, s.head.z + s.width);
        poly.Vertices[2] = bVector3(s.tail.x, s.tail.y, s.tail.z + s.width);
        poly.Vertices[3] = s.tail;
        for (uint32_t &c : poly.Colours)
            c = s.colour;
        view->Render(&poly, s.texture, &identity, 0, 0.0f);
    }
}
