#include "render/render_tables.h"

int eDirtyTextures = 0;
int eFixUpTablesDisabled = 0;

void eFixUpTables()
{
    if (eFixUpTablesDisabled || !eDirtyTextures)
        return;
    // TODO: the renderer's platform fix-up of the render tables runs here.
    eDirtyTextures = 0;
}

void eLightUpdateTextures()
{
    // TODO: the renderer looks up its light-flare textures here; none are loaded yet.
}

void eWaitUntilRenderingDone()
{
    // TODO: the renderer sets and waits for its draw-synchronisation token here; nothing draws yet.
}
