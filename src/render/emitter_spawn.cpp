// Spawning particles, moving them each frame, texture animation cells and constraint axes.
#include "attrib/collection.h"
#include "base/bmath.h"
#include "render/ematrix.h"
#include "render/emitter_system.h"

namespace
{
// The per-call values of one spawn, derived from the emitter data.
struct SpawnParams
{
    const Attrib::Gen::emitterdata *d;
    // A working copy of the emitter's seed; SpawnParticles writes it back after the last draw, so
    // the next call continues the sequence.
    unsigned int seed;
    float lifeBase, lifeSpread;
    float speedBase, speedSpread;
    float inheritBase, inheritSpread;
    float angleRange; // 16-bit angle units
};

// Scales before dividing, so 90 degrees gives exactly 16384. Negative angles wrap: -90 gives
// 49152.
uint16_t ToAngle(float degrees)
{
    return static_cast<uint16_t>(static_cast<int>(degrees * 65536.0f) / 360);
}

// Two 16-bit fractions with u in the upper half: (0.5, 0.25) becomes 32767 and 16383. Inputs must
// lie in 0 to 1.
uint32_t PackUV(float u, float v)
{
    return (static_cast<uint32_t>(u * 65535.0f) << 16) | (static_cast<uint32_t>(v * 65535.0f) & 0xFFFF);
}

int Clamp255(float v)
{
    return v < 0.0f ? 0 : (v > 255.0f ? 255 : static_cast<int>(v));
}

// The channels are clamped because a cubic can leave 0 to 1 between its keys, and the excess would
// spill into the neighbouring byte.
uint32_t PackColour(const bVector4 &c)
{
    return (static_cast<uint32_t>(Clamp255(c.x * 255.0f)) << 24) |
           (static_cast<uint32_t>(Clamp255(c.y * 255.0f)) << 16) |
           (static_cast<uint32_t>(Clamp255(c.z * 255.0f)) << 8) | static_cast<uint32_t>(Clamp255(c.w * 255.0f));
}

bVector3 Row(const bMatrix4 &m, int i)
{
    return bVector3(m[i].x, m[i].y, m[i].z);
}

// A direction in the emitter's own XY plane at a random angle b, with the plane tilted about Y by
// up to half the spread either way. The w of 0 keeps the emitter's position out of the result.
bVector3 DiscDirection(const Emitter &e, SpawnParams &p)
{
    float spread = p.d->SpreadAngle();
    uint16_t a = ToAngle(bRandom(spread, &p.seed) - spread * 0.5f);
    uint16_t b = ToAngle(bRandom(360.0f, &p.seed) - 180.0f);
    bMatrix4 turn;
    bIdentity(&turn);
    eRotateY(&turn, &turn, a);
    bVector4 dir(bCos(b), bSin(b), 0.0f, 0.0f);
    eMulVector(&dir, &turn, &dir);
    eMulVector(&dir, &e.mLocalWorld, &dir);
    return bVector3(dir.x, dir.y, dir.z);
}

// Starts from the emitter's Z axis in world space and turns it about X, Y and Z in turn, each by
// up to half the spread either way: a spread of 30 gives -15 to 15 degrees.
bVector3 ConeDirection(const Emitter &e, SpawnParams &p)
{
    float spread = p.d->SpreadAngle();
    uint16_t ax = ToAngle(bRandom(spread, &p.seed) - spread * 0.5f);
    uint16_t ay = ToAngle(bRandom(spread, &p.seed) - spread * 0.5f);
    uint16_t az = ToAngle(bRandom(spread, &p.seed) - spread * 0.5f);
    bMatrix4 turn;
    bIdentity(&turn);
    eRotateX(&turn, &turn, ax);
    eRotateY(&turn, &turn, ay);
    eRotateZ(&turn, &turn, az);
    bVector4 forward = e.mLocalWorld[2];
    forward.w = 0.0f;
    eMulVector(&forward, &turn, &forward);
    return bVector3(forward.x, forward.y, forward.z);
}

// Per axis start - delta + 2 random(delta).
float Spread(float start, float delta, unsigned int *seed)
{
    return start - delta + 2.0f * bRandom(delta, seed);
}

// Picks one of three sources. A nonzero base speed wins and leaves the acceleration at 0;
// otherwise the start and delta vectors are used, either as they stand or, in the last case, with
// the velocity turned into the emitter's axes.
void Motion(const Emitter &e, SpawnParams &p, bVector3 &vel, bVector3 &acc)
{
    const Attrib::Gen::emitterdata &d = *p.d;
    vel = bVector3(0.0f, 0.0f, 0.0f);
    acc = bVector3(0.0f, 0.0f, 0.0f);
    if (p.speedBase != 0.0f)
    {
        float speed = p.speedBase + bRandom(p.speedSpread, &p.seed);
        vel = (d.SpreadAsDisc() ? DiscDirection(e, p) : ConeDirection(e, p)) * speed;
        return;
    }
    const UMath::Vector4 &vs = d.VelocityStart();
    const UMath::Vector4 &vd = d.VelocityDelta();
    const UMath::Vector4 &as = d.AccelStart();
    const UMath::Vector4 &ad = d.AccelDelta();
    if (d.EliminateUnnecessaryRandomness())
    {
        for (int i = 0; i < 3; ++i)
            vel[i] = vs[i] + bRandom(vd[i], &p.seed);
        for (int i = 0; i < 3; ++i)
            acc[i] = as[i] + bRandom(ad[i], &p.seed);
        return;
    }
    // Drawn z, y, x; another order would give different particles for the same seed.
    float vz = Spread(vs.z, vd.z, &p.seed);
    float vy = Spread(vs.y, vd.y, &p.seed);
    float vx = Spread(vs.x, vd.x, &p.seed);
    vel = Row(e.mLocalWorld, 2) * vz + Row(e.mLocalWorld, 1) * vy + Row(e.mLocalWorld, 0) * vx;
    for (int i = 0; i < 3; ++i)
        acc[i] = Spread(as[i], ad[i], &p.seed);
}

// The box is centred on VolumeCenter: an extent of 4 around 10 gives 8 to 12 in the emitter's
// space. The matrix then turns the point and adds the emitter's position.
bVector3 SpawnPosition(const Emitter &e, SpawnParams &p)
{
    const UMath::Vector4 &c = p.d->VolumeCenter();
    const UMath::Vector4 &x = p.d->VolumeExtent();
    bVector3 local;
    for (int i = 0; i < 3; ++i)
        local[i] = c[i] + bRandom(x[i], &p.seed) - x[i] * 0.5f;
    bVector3 world;
    eMulVector(&world, &e.mLocalWorld, &local);
    return world;
}

// Gives a new particle the size, angle and colour of the curves' start, before Age has run on it.
// An odd mAngle turns backwards, an even one forwards.
void SetCurvesAtStart(EmitterParticle *particle, const EmitterDataAttribWrapper &w)
{
    bVector4 extra;
    hermite_parameter(&extra, &w.mExtraBasis, 0.0f);
    particle->mSize = extra.x;
    uint16_t turn = static_cast<uint16_t>(static_cast<int>(extra.y));
    particle->mAngle = (particle->mAngle & 1) ? static_cast<uint16_t>(particle->mAngle - turn)
                                              : static_cast<uint16_t>(particle->mAngle + turn);
    bVector4 colour;
    hermite_parameter(&colour, &w.mColourBasis, 0.0f);
    particle->mColour = PackColour(colour);
}

// Random start frames come from a seed of their own: particles spawn once a drawn frame, and the
// default seed's sequence is the simulation's (the traffic draws from it).
unsigned int ParticleStartFrameSeed = 0x12345678;

void SetStartFrame(EmitterParticle *particle, int n, bool randomStart)
{
    particle->mUVStart = PackUV(0.0f, 0.0f);
    particle->mUVEnd = PackUV(1.0f, 1.0f);
    if (n <= 0)
        return;
    // The index of the last cell, not the number of cells: n = 4 gives 15. Start frame 5 is stored
    // as 5 / 15 * 65535 = 21845, which the index formula in Animate maps back to cell 5.
    int frames = n * n - 1;
    int start = randomStart && frames > 0 ? bRandom(frames, &ParticleStartFrameSeed) : 0;
    particle->mAnimFrame = frames > 0 ? static_cast<uint16_t>(static_cast<float>(start) / frames * 65535.0f) : 0;
    GetAnimatedUVs(n, start, particle->mUVStart, particle->mUVEnd);
}
} // namespace

// Narrows a UV rectangle to one cell of an n by n sheet, numbered row by row. The incoming corners
// are read as the whole sheet, so callers reset them first. With n = 4, frame 6 is column 2, row
// 1: about (0.5, 0.25) to (0.75, 0.5). The cell height is taken from the width.
void GetAnimatedUVs(int n, int frame, uint32_t &uvStart, uint32_t &uvEnd)
{
    if (n <= 0)
        return;
    float su = static_cast<float>(uvStart >> 16) / 65535.0f;
    float sv = static_cast<float>(uvStart & 0xFFFF) / 65535.0f;
    float eu = static_cast<float>(uvEnd >> 16) / 65535.0f;
    float cell = (eu - su) / static_cast<float>(n);
    int column = frame % n;
    int row = frame / n;
    uvStart = PackUV(su + column * cell, sv + row * cell);
    uvEnd = PackUV(su + (column + 1) * cell, sv + (row + 1) * cell);
}

// The plane cases turn a pair of world axes by angle; the camera case starts from the matrix's
// first two columns. With a null camera there, or an unknown constraint, it returns false and
// leaves a and b as they were.
bool GetConstraintBasis(int constraint, bVector4 *a, bVector4 *b, uint16_t angle, const bMatrix4 *camera)
{
    // An angle of 0 keeps the axes exact (the sine table's 0 is not quite 1).
    float c = angle == 0 ? 1.0f : bCos(angle);
    float s = angle == 0 ? 0.0f : bSin(angle);
    switch (constraint)
    {
        case CONSTRAIN_PARTICLE_XY_AXIS:
            *a = bVector4(c, s, 0.0f, 0.0f);
            *b = bVector4(-s, c, 0.0f, 0.0f);
            return true;
        case CONSTRAIN_PARTICLE_XZ_AXIS:
            *a = bVector4(c, 0.0f, -s, 0.0f);
            *b = bVector4(s, 0.0f, c, 0.0f);
            return true;
        case CONSTRAIN_PARTICLE_YZ_AXIS:
            *a = bVector4(0.0f, c, s, 0.0f);
            *b = bVector4(0.0f, -s, c, 0.0f);
            return true;
        case CONSTRAIN_PARTICLE_CAMERA:
        {
            if (!camera)
                return false;
            const bMatrix4 &m = *camera;
            bVector4 colX(m[0].x, m[1].x, m[2].x, 0.0f);
            bVector4 colY(m[0].y, m[1].y, m[2].y, 0.0f);
            bMatrix4 turn;
            bIdentity(&turn);
            if (angle != 0)
                eRotateZ(&turn, &turn, angle);
            eMulVector(a, &turn, &colX);
            eMulVector(b, &turn, &colY);
            return true;
        }
        default:
            return false;
    }
}

// --- Spawning

namespace
{
// A one-shot with no on time has no period to spread its output over, so it emits rate times base
// life whatever the frame time; the others emit rate times time.
int SpawnCount(Emitter &e, const SpawnParams &p, float rate, float time)
{
    const Attrib::Gen::emitterdata &d = *p.d;
    bool oneShot = (e.mFlags & (static_cast<uint32_t>(Emitter::ONE_SHOT) | FORCED_ALL_TO_ONESHOT)) != 0;
    bool noOnTime = d.OnCycle() == 0.0f && d.OnCycleVariance() == 0.0f;
    float count = oneShot && noOnTime ? rate * p.lifeBase : rate * time;
    int whole = count > 0.0f ? static_cast<int>(count) : 0;
    // Only counts below one are saved up. At 0.5 a call the sum runs 0.5, 1.0, 1.5, so the third
    // call spawns one and 0.5 stays.
    if (whole == 0 && count > 0.0f)
    {
        // The accumulation must pass 1.0, not reach it.
        e.mParticleAccumulation += count;
        if (e.mParticleAccumulation > 1.0f)
        {
            e.mParticleAccumulation -= 1.0f;
            whole = 1;
        }
    }
    return whole;
}

void SpawnOne(Emitter &e, SpawnParams &p)
{
    const Attrib::Gen::emitterdata &d = *p.d;
    bVector3 vel, acc;
    Motion(e, p, vel, acc);
    bVector3 pos = SpawnPosition(e, p);
    float life = p.lifeBase + bRandom(p.lifeSpread, &p.seed);
    // A negative life would not fit the 16-bit count.
    life = life > kMaxParticleLife ? kMaxParticleLife : (life < 0.0f ? 0.0f : life);
    float angle = -p.angleRange * 0.5f + bRandom(p.angleRange, &p.seed);
    if (p.inheritBase != 0.0f)
    {
        float inherit = p.inheritBase + bRandom(p.inheritSpread, &p.seed);
        inherit = inherit < 0.0f ? 0.0f : (inherit > 1.0f ? 1.0f : inherit);
        // inherit is drawn even with MotionLive set, so that flag does not shift the later random
        // values.
        if (!d.MotionLive())
            vel += e.mInheritVelocity * inherit;
    }
    // The low bit is cleared to make room for the direction bit below. A negative angle wraps:
    // -100 becomes 65436, whose 8-bit form is 65436 / 257 = 254.
    uint16_t angle16 = static_cast<uint16_t>(static_cast<int>(angle) & ~1);
    uint8_t initialAngle = static_cast<uint8_t>(angle16 / 257);
    if (d.RandomRotationDirection())
        angle16 = static_cast<uint16_t>(angle16 | (p.seed & 1));
    // The limit does not apply while IsInNIS is set. Returning here comes after the draws above,
    // so the seed has already moved on.
    if (!IsInNIS && gEmitterSystem.NumParticles() > kMaxParticles - 1)
        return;
    EmitterParticle *particle = gEmitterSystem.GetNewParticle(&e);
    if (!particle)
        return;
    particle->mPosX = pos.x;
    particle->mPosY = pos.y;
    particle->mPosZ = pos.z;
    CompressVector(particle->mVel, vel);
    CompressVector(particle->mAcc, acc);
    particle->mInitialAngle = initialAngle;
    particle->mAngle = angle16;
    // Life is kept in units of 1/1024 second, the unit Age counts down in: 2 seconds give 2048.
    particle->mLife = static_cast<uint16_t>(life * 1024.0f);
    float rot = bRandom(d.RotationVariance(), &p.seed);
    particle->mRotOffset = static_cast<uint8_t>(255.0f * (rot < 0.0f ? 0.0f : (rot > 1.0f ? 1.0f : rot)));
    const ParticleAnimationInfo &anim = d.TextureAnimation();
    SetStartFrame(particle, anim.AnimType, anim.RandomStartFrame != 0);
    // Must follow the mAngle assignment, as it adds the curve's first turn to that value.
    SetCurvesAtStart(particle, *e.mDynamicData);
    e.mNumParticles += 1;
}

// Runs for each spawn call that passes the intensity test, even if no particle was due. References
// that do not resolve are skipped.
void StartSparkEffects(Emitter &e)
{
    const Attrib::Gen::emitterdata &d = e.Data();
    unsigned int n = d.Get(kSparkEffectRefsKey).GetLength();
    for (unsigned int i = 0; i < n; ++i)
    {
        const Attrib::RefSpec *ref = static_cast<const Attrib::RefSpec *>(
            Attrib::Gen::ReadAttribute(d, kSparkEffectRefsKey, i, sizeof(Attrib::RefSpec)));
        const Attrib::Collection *effect = ref->GetCollection();
        if (effect)
            AddSparkEffect(e.mGroup, effect, &e.mLocalWorld, &e.mInheritVelocity);
    }
}
} // namespace

void Emitter::SpawnParticles(float time, float intensity)
{
    // Returning here leaves the seed and the accumulation unchanged.
    if (intensity <= 0.0f || intensity > mMaxIntensity || intensity < mMinIntensity)
        return;
    const Attrib::Gen::emitterdata &d = Data();
    SpawnParams p;
    p.d = &d;
    p.seed = mRandomSeed;
    float rate = intensity * d.NumParticles() * (1.0f - d.NumParticlesVariance());
    // The variance moves a share of the value from the fixed to the random part: Life 2 with
    // variance 0.25 makes base 1.5 and spread 0.5.
    p.lifeBase = d.Life() * (1.0f - d.LifeVariance());
    p.lifeSpread = d.Life() * d.LifeVariance();
    p.speedBase = d.Speed() * (1.0f - d.SpeedVariance());
    p.speedSpread = d.Speed() * d.SpeedVariance();
    p.inheritBase = d.MotionInherit() * (1.0f - d.MotionInheritVariance());
    p.inheritSpread = d.MotionInherit() * d.MotionInheritVariance();
    p.angleRange = d.InitialAngleRange() * (65536.0f / 360.0f);
    int count = SpawnCount(*this, p, rate, time);
    for (int i = 0; i < count; ++i)
        SpawnOne(*this, p);
    mRandomSeed = p.seed;
    StartSparkEffects(*this);
}

// --- Moving particles

namespace
{
void Animate(EmitterParticle *p, int n, float dt, int fps)
{
    int frames = n * n;
    // 65535 stands for one whole cycle, so a 4 by 4 sheet at 16 FPS advances by about 65535 in a
    // second.
    int step = static_cast<int>(dt * static_cast<float>(fps) / static_cast<float>(frames) * 65535.0f);
    int frame = p->mAnimFrame + step;
    if (frame + step > 65535)
        frame -= 65535;
    // A step past the end would wrap below the first frame; start the cycle again instead.
    if (frame < 0)
        frame = 0;
    p->mAnimFrame = static_cast<uint16_t>(frame);
    // Position 21845 in a 4 by 4 sheet gives 21845 * 15 / 65535 = cell 5. The 64-bit product
    // leaves room for large sheets.
    int index = static_cast<int>(static_cast<int64_t>(frame) * (frames - 1) / 65535);
    p->mUVStart = PackUV(0.0f, 0.0f);
    p->mUVEnd = PackUV(1.0f, 1.0f);
    GetAnimatedUVs(n, index, p->mUVStart, p->mUVEnd);
}

void Move(EmitterParticle *p, const Attrib::Gen::emitterdata &d, float dt)
{
    bVector3 v = ExpandVector(p->mVel);
    bVector3 a = ExpandVector(p->mAcc);
    float drag = d.Drag();
    if (drag > 0.0f)
    {
        float sq = v.x * v.x + v.y * v.y + v.z * v.z;
        float s = sq <= 5e-11f ? 0.0f : bSqrt(sq);
        float k = dt * drag * s;
        // Limiting k to 1 lets drag stop a particle but not reverse it: dt 0.05, drag 0.5 and
        // speed 10 give k = 0.25 and leave a speed of 7.5.
        v *= 1.0f - (k < 1.0f ? k : 1.0f);
    }
    // A nonzero gravity replaces the stored acceleration, and a positive one pulls towards -z. The
    // position below then moves by the new velocity.
    if (d.Gravity() != 0.0f)
        v.z -= d.Gravity() * dt;
    else
        v += a * dt;
    p->mPosX += v.x * dt;
    p->mPosY += v.y * dt;
    p->mPosZ += v.z * dt;
    CompressVector(p->mVel, v);
    CompressVector(p->mAcc, a);
}

// Sets size, angle and colour from the curves at the new age. dec must be below mLife, which
// UpdateOne checks first, or the 16-bit subtraction would wrap to a long life.
void Age(EmitterParticle *p, const EmitterDataAttribWrapper &w, int dec)
{
    const Attrib::Gen::emitterdata &d = w.mAttributes;
    p->mLife = static_cast<uint16_t>(p->mLife - dec);
    // t nears 1 as life runs out: Life 2 with 512 units left gives 1 - 512 / 2048 = 0.75.
    float t = 1.0f - static_cast<float>(p->mLife) / (d.Life() * 1024.0f);
    bVector4 extra;
    hermite_parameter(&extra, &w.mExtraBasis, t);
    p->mSize = extra.x;
    // The angle is rebuilt from the start angle each frame, so rounding does not build up.
    // Multiplying by 257 widens the byte to 16 bits: 255 becomes 65535.
    int initial = p->mInitialAngle * 257;
    int turn = static_cast<int>(extra.y * (1.0f + p->mRotOffset / 255.0f));
    p->mAngle = static_cast<uint16_t>((initial & 1) ? initial - turn : initial + turn);
    bVector4 colour;
    hermite_parameter(&colour, &w.mColourBasis, t);
    p->mColour = PackColour(colour);
}

// Whether the particle lives on after this frame.
bool UpdateOne(EmitterParticle *p, const EmitterDataAttribWrapper &w, float dt, int dec)
{
    const Attrib::Gen::emitterdata &d = w.mAttributes;
    if (p->mLife <= dec)
        return false;
    int n = d.TextureAnimation().AnimType;
    if (n > 0)
        Animate(p, n, dt, d.TextureAnimation().FPS);
    Move(p, d, dt);
    Age(p, w, dec);
    if (d.NoKillAtAlpha())
        return true;
    // The threshold is sign-extended: a negative one kills every particle, as the data expects.
    uint32_t threshold = static_cast<uint32_t>(static_cast<int32_t>(d.AlphaToKillAt()));
    // Alpha is the low byte and was just set by Age, so the particle goes in the same frame in
    // which it fades to the threshold.
    return (p->mColour & 0xFF) > threshold;
}
} // namespace

// Moves and ages the particles of every group. Those of a group that is not close enough are
// killed, not paused.
void EmitterSystem::UpdateParticles(float dt)
{
    if (!EnableParticleSystem || mTotalNumParticles == 0)
        return;
    // Whole steps of 1/1024 second, rounded down: 1/60 second gives 17, and a frame shorter than
    // one step ages nothing.
    int dec = static_cast<int>(dt * 1024.0f);
    for (EmitterGroup *g = mEmitterGroups.GetHead(); !mEmitterGroups.EndOfList(g); g = g->GetNext())
    {
        bool near = IsCloseEnough(g, false, 0.0f);
        for (Emitter *e = g->mEmitters.GetHead(); !g->mEmitters.EndOfList(e); e = e->GetNext())
        {
            for (EmitterParticle *p = e->mParticles.GetHead(); !e->mParticles.EndOfList(p);)
            {
                // Fetched first, since p may be killed below and its link can then no longer be
                // followed.
                EmitterParticle *next = p->GetNext();
                if (!near || !UpdateOne(p, *e->mDynamicData, dt, dec))
                    KillParticle(e, p);
                p = next;
            }
        }
    }
}
