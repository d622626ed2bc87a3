/*
 * Turns a reported contact into a sound event for the collision states. The two factory functions
 * check that the contact can be heard, build an event and offer it to the collision state manager.
 * The constructor works out what was hit and how hard, then looks up either a stitch or an effect
 * name. A missing stitch or effect is its only sign of failure, and the factories delete such an
 * event. A scrape lives on through Update until Release; an impact belongs wholly to its state.
 */
#include "audio/collision_event.h"

#include "audio/jvx_sound.h"
#include "audio/snd_base.h"
#include "audio/sound_framework.h"
#include "audio/sound_state.h"
#include "audio/sound_switches.h"
#include "audio/sound_utils.h"
#include "audio/stitch_collision_types.h"
#include "audio/stitch_playback.h"

namespace Sound
{
namespace
{
using Factory = UTL::COM::Factory<const AudioEventParams &, AudioEvent, unsigned int>;

// The header writes both keys as literals, so a changed class key stops the build here instead of
// leaving a prototype registered under a stale one.
static_assert(Attrib::Gen::audioscrape::ClassKey() == kAudioScrapeKey, "the scrape key is audioscrape's");
static_assert(Attrib::Gen::audioimpact::ClassKey() == kAudioImpactKey, "the impact key is audioimpact's");

// The scrape first: the impact's prototype becomes the head of the list.
Factory::Prototype gScrapePrototype(kAudioScrapeKey, &CollisionEvent::PlayScrape);
Factory::Prototype gImpactPrototype(kAudioImpactKey, &CollisionEvent::Play);

constexpr int kMaxIntensity = 127;
// A smokable wall touched at this intensity or less makes no sound.
constexpr int kSilentSmokableWall = 9;
// Tied to the level switches and the four volumes: a fifth level would fall into their default
// case and read past the volume array.
constexpr int kNumLevels = 4;

float Clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

unsigned int LevelLength(const Attrib::Gen::audioimpact &impact, int level)
{
    switch (level)
    {
        case 0:
            return impact.Num_STITCH_LEVEL_0();
        case 1:
            return impact.Num_STITCH_LEVEL_1();
        case 2:
            return impact.Num_STITCH_LEVEL_2();
        default:
            return impact.Num_STITCH_LEVEL_3();
    }
}

int LevelStitch(const Attrib::Gen::audioimpact &impact, int level, unsigned int index)
{
    switch (level)
    {
        case 0:
            return impact.STITCH_LEVEL_0(index);
        case 1:
            return impact.STITCH_LEVEL_1(index);
        case 2:
            return impact.STITCH_LEVEL_2(index);
        default:
            return impact.STITCH_LEVEL_3(index);
    }
}

int LevelVolume(const StitchCollisionVol &v, int level)
{
    const int16_t vols[kNumLevels] = {v.Vol1, v.Vol2, v.Vol3, v.Vol4};
    return vols[level];
}

CSTATEMGR_Base *CollisionManager()
{
    return g_pJVXSound != nullptr ? g_pJVXSound->m_pStateMgr[eMM_COLLISION] : nullptr;
}
} // namespace

unsigned int CollisionEvent::sImpactCounter = 0;

int CollisionIntensity(float magnitude)
{
    // The cast truncates: a magnitude of 0.5 gives 63.5 and so 63, and only 1.0 or more reaches
    // 127.
    return static_cast<int>(Clamp01(magnitude) * static_cast<float>(kMaxIntensity));
}

bool CollisionEvent::PassesGates(const AudioEventParams &params)
{
    return IsSoundEnabled != 0 && DistanceToView(&params.mPosition) <= kCollisionAudibleDistance &&
           params.mAttributes != nullptr;
}

CSTATE_Base *CollisionEvent::Attach(CollisionEvent *event)
{
    CSTATEMGR_Base *manager = CollisionManager();
    if (manager == nullptr)
        return nullptr;
    CSTATE_Base *state = manager->GetFreeState(event);
    if (state != nullptr)
        state->Attach(event);
    return state;
}

AudioEvent *CollisionEvent::Play(const AudioEventParams &params)
{
    if (!PassesGates(params))
        return nullptr;
    auto *event = new CollisionEvent(params, true);
    // The stitch is tested first, so a silent event never takes a state. On either failure no
    // state holds the event, so it is deleted directly and not through Release.
    if (event->ImpactStich == nullptr || Attach(event) == nullptr)
        delete event;
    return nullptr;
}

AudioEvent *CollisionEvent::PlayScrape(const AudioEventParams &params)
{
    if (!PassesGates(params))
        return nullptr;
    auto *event = new CollisionEvent(params, false);
    if (event->mPlexoEffect == nullptr || Attach(event) == nullptr)
    {
        delete event;
        return nullptr;
    }
    // The count starts at 1, which is the state's reference; this makes it 2, so the caller must
    // Release its own.
    event->AddRef();
    return event;
}

CollisionEvent::CollisionEvent(const AudioEventParams &params, bool isImpact)
    : mParams(params), mAttributes(params.mAttributes, 0, nullptr), CollisionTime(WorldTimer),
      InitialContactPoint(params.mPosition), CurrentContactPoint(params.mPosition), CurrentVelocity(params.mVelocity),
      ImpulseNormal(params.mDirection), mTarget(0), mIsImpact(isImpact), mActor(params.mObject),
      mActee(params.mOtherObject)
{
    if (params.mObject != 0)
        mTarget.Set(params.mObject);
    // This and the later early returns leave ImpactStich and mPlexoEffect null, which is how Play
    // and PlayScrape know to drop the event.
    if (!mTarget.IsLocked() || mAttributes.GetCollection() == 0)
        return;
    // Both classes keep their keywords under the same key.
    constexpr uint32_t kDescriptionKey = Attrib::Gen::audioimpact::kKey_DESCRIPTION;
    const unsigned int keywords = mAttributes.Get(kDescriptionKey).GetLength();
    for (unsigned int i = 0; i < keywords; ++i)
        Description |= GetCollisionDescription(*static_cast<const Attrib::StringKey *>(
            Attrib::Gen::ReadAttribute(mAttributes, kDescriptionKey, i, sizeof(Attrib::StringKey))));
    // Other object 0 is no object: a view following nothing in the world must not mark every
    // contact with a wall as its own.
    if (IsPrimaryTarget(params.mObject) || (params.mOtherObject != 0 && IsPrimaryTarget(params.mOtherObject)))
        Description |= kCollidePrimaryTarget;
    Intensity = CollisionIntensity(params.mIntensity);
    // Needs the keyword flags and the intensity from above. A magnitude of 0.078 scales to 9 and
    // is silent; 0.079 scales to 10 and sounds.
    if ((Description & kCollideSmokable) && (Description & kCollideWall) && Intensity <= kSilentSmokableWall)
        return;
    if (isImpact)
        InitAsImpact(Attrib::Gen::audioimpact(mAttributes));
    else
        InitAsScrape(Attrib::Gen::audioscrape(mAttributes));
}

void CollisionEvent::InitAsImpact(const Attrib::Gen::audioimpact &impact)
{
    mAudioFX = impact.GetCollection();
    int levels = 0;
    // Counting stops at the first empty level, so any filled level after a gap is not used.
    while (levels < kNumLevels && LevelLength(impact, levels) > 0)
        ++levels;
    if (levels == 0)
        return;
    const float x = Clamp01(mParams.mIntensity);
    // Rounds to the nearest filled level. With four levels, 0.5 gives 1.5 + 0.5 = 2, the third
    // level; with one level the result is 0.
    int level = static_cast<int>(x * static_cast<float>(levels - 1) + 0.5f);
    level = level < 0 ? 0 : (level > levels - 1 ? levels - 1 : level);
    // The chosen level is one of those counted above, so its length is not zero. The counter is
    // raised first: from 0, three impacts on a level of three stitches pick 1, 2 and 0. Impacts on
    // other levels advance it too.
    const unsigned int index = ++sImpactCounter % LevelLength(impact, level);
    const int stitch = LevelStitch(impact, level, index);
    mVolume = LevelVolume(impact.Volumes(0), level);
    cSTICH_PlayBack *playback = g_pJVXSound != nullptr ? g_pJVXSound->m_pSTICH_Playback : nullptr;
    ImpactStich = playback != nullptr ? playback->GetStich(STICH_TYPE_COLLISION, stitch) : nullptr;
}

void CollisionEvent::InitAsScrape(const Attrib::Gen::audioscrape &scrape)
{
    const char *effect = scrape.PLEXO_EFFECT();
    if (effect == nullptr || effect[0] == '\0')
        return;
    mActive = true;
    // Only the pointer is kept, so the text must outlive the event.
    mPlexoEffect = effect;
    Description |= kCollideScrape;
}

// Refreshes a contact that goes on. InitialContactPoint, ImpulseNormal and the description keep
// their values from the first contact, and the new CollisionTime sets GetAge back to zero.
void CollisionEvent::Update(const bVector3 &position, const bVector3 &direction, const bVector3 &velocity,
                            float intensity)
{
    mParams.mPosition = position;
    mParams.mDirection = direction;
    mParams.mVelocity = velocity;
    mParams.mIntensity = intensity;
    Intensity = CollisionIntensity(intensity);
    CurrentContactPoint = position;
    CurrentVelocity = velocity;
    CollisionTime = WorldTimer;
}

void CollisionEvent::Release()
{
    // Whichever holder lets go, the event turns inactive and its state is told to detach before
    // the count drops.
    mActive = false;
    if (Owner != nullptr)
        Owner->Detach();
    // The event may be gone after this, so a caller must not touch it once Release returns.
    if (--mRefCount <= 0)
        delete this;
}
} // namespace Sound
