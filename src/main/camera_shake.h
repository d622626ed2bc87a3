#pragma once
// Camera shakes: two shakers (one per player view) give the driving cameras a short, decaying
// jolt when the car is hit hard or an event asks for one. A shaker holds a direction and
// strength, an amplitude envelope over normalised time and a switching frequency; the camera
// movers rotate their camera matrix by the current shake. Main thread (camera update).
#include "base/bvector.h"

struct sEnvelopePoint
{
    float time;
    float value;
};

// A piecewise-linear curve over points of ascending time; 0 outside [first, last).
struct tEnvelope
{
    int GetIndex(float t) const;
    bool OutOfRange(float t) const;
    float GetSlope(int i) const;
    float GetValue(float t) const;

    const sEnvelopePoint *pPoints;
    int nPoints;
};

struct tShaker
{
    static constexpr float kDefaultFrequency = 11.74265f;

    void Reset();
    // Shakes along -v for duration seconds, switching on and off frequency times over it.
    void StartShaking(const bVector3 *v, float duration, float frequency);
    void Update(float dt);
    float GetAmplitude() const;
    void GetValue(bVector3 *out) const;
    bool IsShaking() const { return pAmplitude != nullptr; }

    bVector3 vShake;
    const tEnvelope *pAmplitude; // null = not shaking
    float fTime;                 // normalised, 0..1 through the shake
    float fDuration;             // seconds
    float fFrequency;
};

extern tShaker CameraShakers[2]; // 0: the first player's views, 1: the second player's
extern const tEnvelope ShakeAmplitudeEnvelope;
extern bVector3 vShakeRotation;  // angle units (65536 to a turn) per unit of shake
extern bVector3 vShakeAccelBias; // weights of a car's acceleration before it is judged

void ResetCameraShakers();
void UpdateCameraShakers(float dt);
void GetShake(int index, bVector3 *out);
void ForceCameraShake(int index, bVector3 *v);
// Starts a shake from a car's acceleration when it is strong enough and stronger than the
// running shake has become.
void MaybeCameraShake(int index, bVector3 *acceleration);
// Rotates a camera matrix of the given render view by its shaker's current shake; nothing in
// slow motion.
void ApplyCameraShake(int view, bMatrix4 *cameraMatrix);
