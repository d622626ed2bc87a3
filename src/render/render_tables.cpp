/*
 * Folds any number of solid and texture changes into one platform fix-up, run on demand.
 */
#include "render/render_tables.h"

#include "render/engine_plat.h"

int eDirtySolids = 0;
int eDirtyTextures = 0;
int eDisableFixUpTables = 0;

void eFixUpTables()
{
    if (eDisableFixUpTables || !(eDirtySolids || eDirtyTextures))
        return;
    eFixUpTablesPlat();
    eDirtySolids = 0;
    eDirtyTextures = 0;
}
