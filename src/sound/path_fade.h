#pragma once
// Track volumes and fades: the track volume (0-127, set and faded by the music) times the volume
// scale (0-100 %, set by the game) is what the sound library receives. Volume, effects send, dry
// level, pitch and time-stretch fade on the pass clock with a linear, equal-power or exponential
// curve; any other curve holds the old value until the fade's time is over.
#include "sound/path_core.h"

int PATH_volume(int handle, signed char scale);
void PATHI_volume(PATHTRACK *t, signed char volume);
void PATHI_fade(PATHTRACK *t, int tovol, int ms, int curve);
void PATHI_customsfxfade(PATHTRACK *t, int tovol, int ms, int curve);
void PATHI_customdrylevelfade(PATHTRACK *t, int tovol, int ms, int curve);
void PATHI_custompitchfade(PATHTRACK *t, int tovol, int ms, int curve);
void PATHI_customstretchfade(PATHTRACK *t, int tovol, int ms, int curve);
void PATHI_setfadevolume(PATHTRACK *t);
void PATHI_setsfxfadevolume(PATHTRACK *t);
void PATHI_setdrylevelfadevolume(PATHTRACK *t);
void PATHI_setpitchfadevolume(PATHTRACK *t);
void PATHI_setstretchfadevolume(PATHTRACK *t);
// Ends a fade: start 0, from, to and curve -1.
void PATHI_endfade(PATHFADESTATS *f);
