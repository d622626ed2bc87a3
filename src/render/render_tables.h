#pragma once
// The renderer's tables as the chunk dispatch sees them: the dirty marks that solid and texture
// loading set, the fix-up that re-resolves cached pointers after chunks load or unload, and the
// wait for drawing to finish before loaders free data the graphics processor may still read.
#include "render/draw_sync.h"

// Set by solid loading and unloading; cleared by eFixUpTables.
extern int eDirtySolids;
// Set by texture attaching, assignment and unassignment; cleared by eFixUpTables.
extern int eDirtyTextures;
// While nonzero eFixUpTables does nothing and the dirty marks stay.
extern int eDisableFixUpTables;

// With a dirty mark set (and fix-ups enabled): the platform fix-up, then both marks cleared.
void eFixUpTables();
// Looks up the three light-flare textures again by name hash.
void eLightUpdateTextures();
