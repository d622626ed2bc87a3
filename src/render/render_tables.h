#pragma once
// The renderer's tables as the chunk dispatch sees them: the dirty mark that texture loading sets,
// the fix-up that runs after chunks load or unload, and the wait for drawing to finish before
// loaders free data the graphics processor may still read.
// TODO: the renderer completes this (the platform fix-up of the solid and texture tables, the
// light-flare texture look-up, the draw-synchronisation token); until then there is nothing to
// fix up and nothing drawing, so only the dirty mark is kept.

// Set by texture loading; cleared by eFixUpTables.
extern int eDirtyTextures;
// While nonzero eFixUpTables does nothing.
extern int eFixUpTablesDisabled;

void eFixUpTables();
// Looks up the three light-flare textures again by name hash.
void eLightUpdateTextures();
void eWaitUntilRenderingDone();
