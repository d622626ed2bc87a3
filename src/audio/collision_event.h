#pragma once
// Sound::CollisionEvent: one impact or scrape as the collision sounds see it: what it hit (the
// description flags from its collection's keywords), how hard (intensity 0..127), the stitch an
// impact plays or the PLEXO effect a scrape runs, when, and between which two objects. The audio
// event factory makes them for the audioimpact and audioscrape classes (Play, PlayScrape); a
// contact far from every player view, or one no collision state takes, is deleted at once. It is
// reference counted: a state holds one reference, a scrape's world effect another; Release drops
// one and deletes the event at none. From the main pool. Main thread only.
#include "attrib/attrib_classes.h"
#include "audio/audio_event.h"
#include "main/timer.h"
#include "track/world_conn.h"

class CSTATE_Base;
struct SND_Stich;

namespace Sound
{
// Description flags.
enum CollisionDescription : unsigned int
{
    kCollidePrimaryTarget = 0x1, // an object a player view follows is one of the two
    kCollideSmokable = 0x2,
    kCollideWall = 0x4,
    kCollideWorld = 0x8, // counted with the wall by the priorities
    kCollideCar = 0x10,
    kCollideRollover = 0x20,
    kCollideBottomOut = 0x40,
    kCollideFront = 0x80,
    kCollideSide = 0x100,
    kCollideScrape = 0x200,
    kCollideEvent = 0x400,
};

// The factory keys: the class keys of audioscrape and audioimpact.
constexpr unsigned int kAudioScrapeKey = 0x11B47832;
constexpr unsigned int kAudioImpactKey = 0xFBFFB107;
// m: a contact farther than this from every player view makes no sound.
constexpr float kCollisionAudibleDistance = 100.0f;

class CollisionEvent : public AudioEvent
{
  public:
    // An impact: null always (a state that took the event owns it).
    static AudioEvent *Play(const AudioEventParams &params);
    // A scrape: the event with a reference for the caller when a state took it, else null.
    static AudioEvent *PlayScrape(const AudioEventParams &params);

    CollisionEvent(const AudioEventParams &params, bool isImpact);
    ~CollisionEvent() override = default;

    void Update(const bVector3 &position, const bVector3 &direction, const bVector3 &velocity,
                float intensity) override;
    void Release() override;
    void Pause(bool) {}
    void AddRef() { ++mRefCount; }
    void SetOwner(CSTATE_Base *state) { Owner = state; }

    // s since the event was made or last updated, in world time.
    float GetAge() const { return (WorldTimer - CollisionTime).GetSeconds(); }
    const bVector3 &GetInitialContactPoint() const { return InitialContactPoint; }
    const bVector3 &GetCurrentContactPoint() const { return CurrentContactPoint; }
    const bVector3 &GetImpulseNormal() const { return ImpulseNormal; }
    const bVector3 &GetCurrentVelocity() const { return CurrentVelocity; }
    SND_Stich *GetImpactStich() const { return ImpactStich; }
    const char *GetPlexoEffect() const { return mPlexoEffect; }
    int GetIntensity() const { return Intensity; }
    int GetVolume() const { return mVolume; }
    unsigned int GetDescription() const { return Description; }
    bool IsDescribed(unsigned int flags) const { return (Description & flags) != 0; }
    unsigned int GetAudioFX() const { return mAudioFX; }
    unsigned int GetActor() const { return mActor; }
    unsigned int GetActee() const { return mActee; }
    bool IsStillActive() const { return mActive; }

    // The count shared by every impact, which walks each level's stitches in turn.
    static unsigned int sImpactCounter;

    AudioEventParams mParams;
    Attrib::Instance mAttributes;
    Timer CollisionTime;
    bVector3 InitialContactPoint;
    bVector3 CurrentContactPoint;
    bVector3 CurrentVelocity;
    bVector3 ImpulseNormal;
    int mVolume = 0x7FFF; // Q15
    int Intensity = 0;    // 0..127
    SND_Stich *ImpactStich = nullptr;
    WorldConn::Reference mTarget;
    unsigned int Description = 0;
    CSTATE_Base *Owner = nullptr;
    int mRefCount = 1;
    const char *mPlexoEffect = nullptr;
    bool mActive = false;
    bool mIsImpact;
    unsigned int mAudioFX = 0;
    unsigned int mActor;
    unsigned int mActee;

  private:
    void InitAsImpact(const Attrib::Gen::audioimpact &impact);
    void InitAsScrape(const Attrib::Gen::audioscrape &scrape);
    // The collision state that took the event, or null.
    static CSTATE_Base *Attach(CollisionEvent *event);
    static bool PassesGates(const AudioEventParams &params);
};

// The intensity of a contact's magnitude: 0 to 127.
int CollisionIntensity(float magnitude);
} // namespace Sound
