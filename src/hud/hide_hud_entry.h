#pragma once
// The in-game interface as the cameras reach it: a camera shot that fills the screen hides the
// heads-up display.
// TODO: the in-game interface completes this (every HUD of every player hidden until its next
// show); until then there are no HUD widgets to hide and it does nothing.
inline void HideEverySingleHud() {}
