#pragma once
// What the layers below ask of the renderer's display: the display system chosen at start-up, the
// boot dialogs' video choices, and one frame opened and closed around a front-end-only render.
// TODO: the renderer work completes this (the video modes, the scene's begin and end on the
// graphics layer); until then it keeps the display system and counts the scenes.

extern unsigned char bProgressiveScan; // progressive scan chosen in the boot dialog
extern unsigned char bEURGB60;         // the 60-Hz mode chosen on a European console

void eSetDisplaySystem(int mode);
int eGetDisplaySystem();
void eBeginScene();
void eEndScene();
// Scenes opened and closed.
int eGetNumScenes();
