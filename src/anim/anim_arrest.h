#pragma once
// The arrest cut-scene choice: one of the arrest scenes by the player's heat level and a draw of
// the shared default generator. Main thread only.

// The scene of a heat level (truncated) and a draw r from 0 to 7: heats 0 and 1 share the first
// row, 2 and 3 have their own, every other heat (higher or negative) the last.
const char *ArrestSceneName(int heat, int r);
// Copies the chosen scene name (at most capacity bytes, always terminated when capacity > 0)
// and gives camera track 0. The heat is the first player car's, 0 without one.
void ChooseArrestAnimation(int *cameraTrack, char *name, int capacity);
