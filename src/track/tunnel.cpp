/*
 * Rejects view ids outside the table before asking the view-pointer overload.
 */
#include "track/tunnel.h"

#include "render/eview.h"
#include "track/rain.h"

bool AmIinATunnel(int view, int include_overpass)
{
    if (view < EVIEW_FIRST || view > EVIEW_LAST)
        return false;
    return AmIinATunnel(eGetView(view), include_overpass) != 0;
}
