#pragma once
// The host program around the game's start-up and frame loop: reads the options, runs
// InitializeEverything and the outer loop, and (with --frames N) stops after N frames, prints the
// frame and scheduler step counts and shuts the platform down again. main is this and no more.

// The program's exit status: 0 after a clean stop, 2 for bad options.
int CitydriveMain(int argc, char **argv);
