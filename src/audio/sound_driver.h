#pragma once
// The game's sound start-up: called once during start-up, after the memory pools exist. Opens the
// audio pool and starts the sound library through its set-up wrapper, so that the audio output
// runs from then on; a library that cannot start turns sound off for the run.
void InitializeSoundDriver();
