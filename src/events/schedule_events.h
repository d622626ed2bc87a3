#pragma once
// The scheduling, simulation and system events: the length of the per-frame sound probe in front
// of each player's car. Main thread only.

namespace AudioWorldTest
{
constexpr float kProbeSecondsAhead = 0.4f;
constexpr float kMaxProbeLength = 20.0f; // m
constexpr float kMinProbeLength = 4.0f;  // m; shorter probes are not made
// Only hits facing the probe this much reflect.
constexpr float kMinFacing = 0.2f;
// The probe length (m) for a speed (m/s): speed x 0.4, at most 20; 0 when below 4.
float ProbeLength(float speed);
} // namespace AudioWorldTest
