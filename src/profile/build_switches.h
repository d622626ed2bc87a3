#pragma once
// Build switches of the profile layer.

// The limited-build setting: 0 restricts nothing; the screens restrict different quick-race
// content for 1 and 2, and a created vehicle gets nitrous at its maximum level while it is set.
extern int TobrinBuild;
int GetTobrinBuild();

// Development switch, off in every build: makes every race available in every context.
extern int UnlockAllThings;
