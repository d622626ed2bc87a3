#pragma once
// Build switches of the profile layer.

// When true, every created vehicle gets nitrous at its maximum level.
// TODO: the profile work completes this with the build's own switch; this build has none, so it
// answers false.
bool GetTobrinBuild();

// Development switch, off in every build: makes every race available in every context.
extern int UnlockAllThings;
