#pragma once
// Sound::AudioEvent: one playing sound event of the game audio, made by class key through its
// factory from AudioEventParams and ended by Release (which stops and frees it); the owner feeds
// it position, direction, velocity and intensity while it plays. DistanceToView gives the distance
// from the nearest player view's camera to a point, IsPrimaryTarget whether a player view's camera
// follows an object. Positions and directions are in render axes (z up).
// Main thread only.
#include "base/bvector.h"
#include "base/utl_com.h"

namespace Attrib
{
class Collection;
}

namespace Sound
{
struct AudioEventParams
{
    bVector3 mPosition;
    bVector3 mDirection; // unit, or zero
    bVector3 mVelocity;  // m/s
    float mIntensity;    // 0 to 1
    const Attrib::Collection *mAttributes; // the audio attribute collection; may be null
    unsigned int mObject;                  // world id of the owner
    unsigned int mOtherObject;             // world id of the other object involved
};

class AudioEvent : public UTL::COM::Factory<const AudioEventParams &, AudioEvent, unsigned int>
{
  public:
    virtual ~AudioEvent() {}
    virtual void Update(const bVector3 &position, const bVector3 &direction, const bVector3 &velocity,
                        float intensity) = 0;
    // Stops the sound and frees the event; the pointer is not used after.
    virtual void Release() = 0;
};

// The distance reported when no player view has a camera.
constexpr float kNoListenerDistance = 100000.0f;

// m from the camera of the nearest player view (views 1 and 2, through each view's current camera
// mover) to position (render axes).
float DistanceToView(const bVector3 *position);
// Whether the current camera mover of player view 1 or 2 follows the object with this world id.
bool IsPrimaryTarget(unsigned int worldId);
} // namespace Sound
