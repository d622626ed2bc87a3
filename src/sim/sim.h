#pragma once
// The free functions through which the program reaches the running simulation.
// TODO: the simulation-system work completes this (Sim::Init, Update, the system itself); until
// then no simulation ever exists.

namespace Sim
{
// Simulated seconds of the running simulation; 0 when none exists.
float GetTime();
// Simulation speed: 1 at normal speed, below 1 in slow motion.
float GetSpeed();
} // namespace Sim
