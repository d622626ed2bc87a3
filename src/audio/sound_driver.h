#pragma once
// The game's sound start-up: called once during start-up, after the memory pools exist. Starts the
// sound library on the console driver, so that the audio output runs from then on.
void InitializeSoundDriver();
