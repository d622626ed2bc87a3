#pragma once
// The in-game interface as the cameras and the package queue reach it: a camera shot that fills
// the screen, or a screen pushed in a race, hides every HUD until its next frame's features.
void HideEverySingleHud();
