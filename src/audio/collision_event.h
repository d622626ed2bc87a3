#pragma once
// Sound::CollisionEvent: one impact or scrape as the collision sounds see it: what it hit (the
// description flags), how hard (intensity 0..127), when, and between which two objects. It is
// reference counted: its maker holds one reference and hands it to the collision state that plays
// it; Release drops one and deletes the event at none. From the main pool. Main thread only.
// TODO: the collision sound events complete this (the factory's impact and scrape creators, the
// description from the collection's keywords, the intensity from the magnitude, the stitch or
// effect chosen, the search for a collision state); until then an event carries what its maker
// sets.
#include "audio/audio_event.h"
#include "main/timer.h"

class CSTATE_Base;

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

class CollisionEvent : public AudioEvent
{
  public:
    CollisionEvent(const AudioEventParams &params, bool isImpact);
    ~CollisionEvent() override = default;

    void Update(const bVector3 &position, const bVector3 &direction, const bVector3 &velocity,
                float intensity) override;
    void Release() override;
    void AddRef() { ++mRefCount; }
    void SetOwner(CSTATE_Base *state) { Owner = state; }

    // s since the event was made or last updated, in world time.
    float GetAge() const { return (WorldTimer - CollisionTime).GetSeconds(); }
    int GetIntensity() const { return Intensity; }
    unsigned int GetDescription() const { return Description; }
    bool IsDescribed(unsigned int flags) const { return (Description & flags) != 0; }
    unsigned int GetActor() const { return mActor; }
    unsigned int GetActee() const { return mActee; }
    bool IsStillActive() const { return mActive; }

    Timer CollisionTime;
    bVector3 InitialContactPoint;
    bVector3 CurrentContactPoint;
    bVector3 CurrentVelocity;
    int mVolume = 0x7FFF; // Q15
    int Intensity = 0;    // 0..127
    unsigned int Description = 0;
    CSTATE_Base *Owner = nullptr;
    int mRefCount = 1;
    bool mActive = false;
    bool mIsImpact;
    unsigned int mActor;
    unsigned int mActee;
};
} // namespace Sound
