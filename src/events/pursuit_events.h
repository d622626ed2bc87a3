#pragma once
// What the pursuit, infraction and milestone events share: the speed breaker's state that every
// EPursuitBreaker sees, and the text labels of the infractions. Main thread only.

namespace PursuitEvents
{
// The breaker flag (off at start) and the sound game mode saved when the breaker came on
// (SND_STREETRACE at start); both last for the whole run of the program.
struct BreakerState
{
    bool on;
    int savedSoundMode; // an eSndGameMode
};
extern BreakerState gBreaker;

// The text label of one infraction (a single GInfractionManager::InfractionType bit); 0 for any
// other value, so the text lookup gives its stand-in.
unsigned int InfractionTextLabel(int infraction);

// The generic-message labels and scripts of the milestone-at-stake and lost-route messages.
constexpr unsigned int kMilestoneAtStakeLabel = 0xFB197367u;
constexpr unsigned int kMilestoneAtStakeScript = 0x8AB83EDBu;
constexpr unsigned int kGPSLostLabel = 0xEE236ED9u;
constexpr unsigned int kGPSLostScript = 0x5230FAF6u;
// Pursuit-breaker icons this close to a breaker that came down are hidden.
constexpr float kBreakerIconRadius = 20.0f;
} // namespace PursuitEvents
