#pragma once
// The decisions of the cut-scene start and moment events, apart from the objects they act on:
// the kind of scene a type text names, which movies play on the tutorial screen, and how near a
// pursuing cop must be for a moment.
namespace UMath
{
struct Vector3;
}

// A moment skips all its conditions while this is not 0.
extern int Tweak_TriggerMomentAlways;
// Simulated time at which the player last armed a moment.
extern float g_TriggerMomentNISTime;

namespace NISEventRules
{
// The single-precision value of 1/360: degrees to a fraction of a turn.
constexpr float kTurnsPerDegree = 0.00277778f;
// Seconds after arming during which a moment may start.
constexpr float kMomentArmSeconds = 2.0f;
// Racers handed to a cut-scene, as "car1" to "car8".
constexpr int kMaxSceneRacers = 8;
// Metres a cop behind a fleeing player may be away; straight ahead a quarter of it.
constexpr float kMomentCopRange = 80.0f;

// The cut-scene kind (a CAnimChooser::eType) that a scene type names, compared without regard to
// case: "Outro" an ending, "Arrest", "Moment", "Intro" or none at all an intro; false for any
// other type.
bool SceneKindOf(const char *type, int &kind);
// The five race-type tutorial movies, compared without regard to case.
bool IsTutorialMovie(const char *name);
// Whether a cop at copPos is near enough to the player at playerPos (horizontal distance) given
// the player's forward vector; without a body (hasBody false) the full range counts.
bool CopNearEnough(const UMath::Vector3 &copPos, const UMath::Vector3 &playerPos, const UMath::Vector3 &forward,
                   bool hasBody);
} // namespace NISEventRules
