#pragma once
// The host program around the game's start-up and frame loop: reads the options (the host's, and
// --config NAME=VALUE for the development configuration items), runs InitializeEverything and the
// outer loop, and (with --frames N) stops after N frames, prints the frame and scheduler step
// counts and where the run stood (game flow, simulation, race), and shuts the platform down
// again. main checks the memory setting (MainLowMemoryAccepted) and runs this, no more.

// The program's exit status: 0 after a clean stop, 2 for bad options, 1 when the video cannot be
// opened or start-up data is missing.
int CitydriveMain(int argc, char **argv);
// The program's own process only (main, before anything else): false, with a message, when
// CITYDRIVE_LOW_MEMORY_MB is outside the sizes the program runs in. Tests that run CitydriveMain
// in their own small region do not ask.
bool MainLowMemoryAccepted();

// Start-up data the program cannot run without is missing or unusable: says which file and why,
// and stops the program with status 1.
[[noreturn]] void MainStopOnMissingDiscFile(const char *name, const char *what);
// How that stop ends the process: exit by default; a fuzz target that runs each input in a child
// process ends the child with a status of its own, so a refusal is told apart from a failure. It
// must not return.
extern void (*MainStopExit)(int status);

// A start-up file that is on the disc but that its loader refused: stops as above, naming it. A file
// that is absent is left to its caller (a partial disc runs on without it).
void MainStopOnRefusedDiscFile(const char *name, const char *what);

class GRacerInfo;
// The closing report's line for racer number (counted from 1): its name, place, whether it has
// finished, its race time and the distance it drove; written into out (at most size - 1
// characters and a terminator, as bSNPrintf writes). Gives the characters written.
int MainFormatRacerLine(const GRacerInfo &racer, unsigned int number, char *out, int size);
// What follows the racer's line in a race of that type (GRace::Type): how its race ended (engine
// blown, totalled, busted, did not finish), in every kind, and the kind's score: a knockout's best
// lap (bestLap, s) and the lap it was knocked out in, the time left at each toll booth, each speed
// trap's speed and placing with the point total, a checkpoint race's points, a cash grab's cash,
// whether a challenge was met; a sprint and a circuit add no score. Written and counted as MainFormatRacerLine.
int MainFormatRacerScore(const GRacerInfo &racer, int raceType, float bestLap, char *out, int size);

// How a car lies, from its body's up vector's height (upY, the world's y of the unit up vector):
// on its wheels while the roof faces up (upY > 0.7), on its roof while it faces down (upY < -0.7),
// on its side between. The closing report says it of the player's car and counts the cops and the
// traffic cars by it.
enum MainCarLie
{
    MAIN_ON_ITS_WHEELS = 0,
    MAIN_ON_ITS_SIDE = 1,
    MAIN_ON_ITS_ROOF = 2,
};
MainCarLie MainCarAttitude(float upY);
// "on its wheels", "on its side", "on its roof".
const char *MainCarLieName(MainCarLie lie);
