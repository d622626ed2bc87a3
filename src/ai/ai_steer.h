#pragma once
// Steering and interception helpers of the AI actions. AISteer builds desired-velocity vectors
// (seek, pursue or ram a target, push away from neighbours) and closing speeds; AI::Math answers
// prediction questions. Stateless; vectors in world space (metres, m/s), y up, the ground plane
// x-z. Main thread, as their callers.
class AvoidableList;
class IBody;
class IVehicle;

namespace UMath
{
struct Vector3;
}

namespace AISteer
{
// target - position; the velocity is not used.
void Seek(UMath::Vector3 &result, const UMath::Vector3 &position, const UMath::Vector3 &velocity,
          const UMath::Vector3 &target);
// Seek towards where the target will be in one second.
void Pursuit(UMath::Vector3 &result, const UMath::Vector3 &position, const UMath::Vector3 &velocity,
             const UMath::Vector3 &targetPosition, const UMath::Vector3 &targetVelocity);
// A velocity of magnitude speed (m/s) towards the point where a car at that speed meets the
// target; zero when already there.
void Ram(UMath::Vector3 &result, const UMath::Vector3 &position, float speed, const UMath::Vector3 &targetPosition,
         const UMath::Vector3 &targetVelocity);
// Adds the push of capsule a0-a1 (radius radiusA) away from capsule b0-b1: it falls off with the
// square of their distance and is capped where they nearly meet.
void Separation(UMath::Vector3 &result, const UMath::Vector3 &a0, const UMath::Vector3 &a1, float radiusA,
                const UMath::Vector3 &b0, const UMath::Vector3 &b1, float radiusB);
// A capsule along the body's longer horizontal axis whose end spheres pass through the corners
// of its footprint.
void SetupCapsule(const IBody &body, UMath::Vector3 &end0, UMath::Vector3 &end1, float &radius);
// Adds the capsule push of me away from other, scaled by gain and, while they close on each
// other, by an approach term; the result is then limited to 44.4 m/s (160 km/h).
void Seperation(UMath::Vector3 &result, const IBody &me, const IBody &other, float gain, float closingGain);
// Adds the push of the vehicle away from every neighbour that is a vehicle with a body.
void VehicleSeperation(UMath::Vector3 &result, const IVehicle &vehicle, const AvoidableList &neighbours, float gain,
                       float closingGain);
// Speed (m/s) at which to close on a target going targetSpeed whose aim point lies
// distanceAhead metres ahead along its direction (negative: behind).
float GetDesiredSpeedToTarget(float distanceAhead, float targetSpeed);
} // namespace AISteer

// The vector from the closest point of segment q0-q1 to the closest point of segment p0-p1.
void LineSegSeperation(UMath::Vector3 &result, const UMath::Vector3 &p0, const UMath::Vector3 &p1,
                       const UMath::Vector3 &q0, const UMath::Vector3 &q1);

namespace AI
{
namespace Math
{
// The angle between forward and the direction from from to to, in turns (0 to 0.5).
float AngleTo(const UMath::Vector3 &from, const UMath::Vector3 &forward, const UMath::Vector3 &to);
// Seconds until A reaches B at their current closing speed; 0 when they do not close.
float TimeToIntercept(const UMath::Vector3 &posA, const UMath::Vector3 &velA, const UMath::Vector3 &posB,
                      const UMath::Vector3 &velB);
// Seconds until two discs in the ground plane touch; 0 when they never do.
float TimeToImpactXZ(const UMath::Vector3 &posA, const UMath::Vector3 &velA, float radiusA, const UMath::Vector3 &posB,
                     const UMath::Vector3 &velB, float radiusB);
// Position after time seconds on a constant turn: heading in radians from +z towards +x, yawRate
// in rad/s, the speed along forward, climbing with velocity.y.
void PredictPosition(float time, const UMath::Vector3 &position, const UMath::Vector3 &forward, float heading,
                     const UMath::Vector3 &velocity, float yawRate, UMath::Vector3 &out);
// The first point of segment p0-p1 on the sphere; false when the segment does not enter it.
bool SegmentSphereIntersect(const UMath::Vector3 &p0, const UMath::Vector3 &p1, const UMath::Vector3 &centre,
                            float radius, UMath::Vector3 &out);
} // namespace Math
} // namespace AI
